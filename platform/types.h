#pragma once
// Geometry and colours shared by the component layer and its users; plain values, OS-free.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace platform {

// 0x00BBGGRR. A top byte of 0xFF names a system colour (GetSysColor index in
// the low byte); ColorToRGB resolves it.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;

// Geometry summed in 64 bits and brought back to the nearest int, so rectangles near the
// integer limits end at them instead of wrapping round.
constexpr int Saturate(long long v) {
    return static_cast<int>(
        std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

struct TPoint {
    int X = 0;
    int Y = 0;
    constexpr bool operator==(const TPoint&) const = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    constexpr bool operator==(const TSize&) const = default;
};

// Right and Bottom are exclusive, as in Win32 RECT. Sizes, centres, insets and moves saturate
// (see Saturate), since rectangles come from outside too.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr int Width() const { return Saturate(static_cast<long long>(Right) - Left); }
    constexpr int Height() const { return Saturate(static_cast<long long>(Bottom) - Top); }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr TPoint TopLeft() const { return {Left, Top}; }
    constexpr TPoint CenterPoint() const {
        return {Saturate(Left + (static_cast<long long>(Right) - Left) / 2),
                Saturate(Top + (static_cast<long long>(Bottom) - Top) / 2)};
    }
    constexpr TRect Inflated(int Delta) const {
        const long long D = Delta;
        return {Saturate(Left - D), Saturate(Top - D), Saturate(Right + D), Saturate(Bottom + D)};
    }
    constexpr TRect Offset(int dx, int dy) const {
        const long long X = dx, Y = dy;
        return {Saturate(Left + X), Saturate(Top + Y), Saturate(Right + X), Saturate(Bottom + Y)};
    }
    constexpr bool Contains(TPoint p) const {
        return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom;
    }
    constexpr bool operator==(const TRect&) const = default;

    static constexpr TRect Bounds(int left, int top, int width, int height) {
        return {left, top, Saturate(static_cast<long long>(left) + width),
                Saturate(static_cast<long long>(top) + height)};
    }
};

constexpr bool IntersectRect(TRect& out, const TRect& a, const TRect& b) {
    out = {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
           std::min(a.Bottom, b.Bottom)};
    if (out.IsEmpty()) {
        out = {};
        return false;
    }
    return true;
}

constexpr bool RectsIntersect(const TRect& a, const TRect& b) {
    TRect r;
    return IntersectRect(r, a, b);
}

} // namespace platform
