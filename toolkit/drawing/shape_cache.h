#pragma once
// Smoothed shapes kept for reuse. Where GDI+ draws shapes aliased (as under Wine), the
// drawing helpers smooth them by supersampling, which costs a millisecond for a control-sized
// shape; the result depends only on the shape's kind, size and geometry relative to its
// bitmap and on how it is filled and outlined, so a control repainting the same shape gets a
// copy of the pixels instead. The cache is bounded in bytes and drops the least recently
// used shapes first.

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <vector>

namespace quill {

// How a solid brush or pen paints (Present false: there is none).
struct TShapePaint {
    bool Present = false;
    std::uint32_t Color = 0; // ARGB
    float Width = 0;
    int Alignment = 0, Join = 0, StartCap = 0, EndCap = 0;
    float MiterLimit = 0;
    bool operator==(const TShapePaint&) const = default;
};

enum class TShapeKind { RoundRect, Ellipse, Line };

struct TShapeKey {
    TShapeKind Kind = TShapeKind::RoundRect;
    int Width = 0, Height = 0;     // of the shape's bitmap
    std::array<int, 6> Geometry{}; // in the bitmap's coordinates
    TShapePaint Fill, Outline;
    bool operator==(const TShapeKey&) const = default;
};

class TShapeCache {
public:
    static constexpr std::size_t DefaultLimit = 4 << 20;

    explicit TShapeCache(std::size_t LimitBytes = DefaultLimit) : FLimit(LimitBytes) {}

    // Copies the kept pixels of Key (Width x Height, premultiplied ARGB) into Pixels.
    bool Find(const TShapeKey& Key, std::uint32_t* Pixels);
    // Keeps a copy of Key's pixels; a shape larger than a quarter of the limit is not kept.
    void Store(const TShapeKey& Key, const std::uint32_t* Pixels);
    // 0 switches the cache off; shapes that no longer fit are dropped.
    void SetLimit(std::size_t Bytes);
    void Clear();

    std::size_t Limit() const;
    std::size_t Bytes() const;
    std::size_t Count() const;
    long Hits() const;
    long Misses() const;

private:
    struct TEntry {
        TShapeKey Key;
        std::vector<std::uint32_t> Pixels;
    };
    static std::size_t PixelCount(const TShapeKey& Key);
    void Trim();

    mutable std::mutex FLock;
    std::list<TEntry> FEntries; // most recently used first
    std::size_t FLimit;
    std::size_t FBytes = 0;
    long FHits = 0;
    long FMisses = 0;
};

} // namespace quill
