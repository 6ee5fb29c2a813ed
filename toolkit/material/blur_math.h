#pragma once
// The pixel work and the bookkeeping behind the blur material: the frosted blur of a whole
// desktop image, the tint's alpha, where the wallpaper comes from and when the shared images
// are stale. Nothing here touches the operating system, so a worker thread may run the blur.

#include "toolkit/base/types.h"
#include "toolkit/drawing/graphics_math.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quill {

// Rows of 32-bit pixels, top row first, 0xAARRGGBB (blue in the lowest byte in memory).
struct TPixelImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;

    TPixelImage() = default;
    TPixelImage(int AWidth, int AHeight, std::uint32_t Fill = 0);
    bool Empty() const { return Width <= 0 || Height <= 0; }
    std::uint32_t At(int X, int Y) const { return Pixels[std::size_t(Y) * Width + X]; }
    std::uint32_t& At(int X, int Y) { return Pixels[std::size_t(Y) * Width + X]; }
    // Copies Source's pixels into Area (clipped to both images), from the same place of Source
    // moved by SourceOffset.
    void CopyArea(const TPixelImage& Source, const TRect& Area, TPoint SourceOffset = {});
    void FillArea(const TRect& Area, std::uint32_t Pixel);
};

// Shrinks the image Downscale times (each small pixel the mean of its block), blurs that with
// the Gaussian kernel of Radius and stretches it back bilinearly. Pixels come out opaque.
void FastBlurPixels(TPixelImage& Image, double Radius, int Downscale);

// The part of an image of Bounds to blur again so that Area comes out as the blur of the
// whole image gives it: Area grown by the blur's reach and aligned to its blocks.
TRect BlurPatchArea(const TRect& Area, const TRect& Bounds, double Radius, int Downscale);

// The alpha of the tint for an opacity setting: the whole value, clamped to a byte.
std::uint8_t TintAlpha(int Opacity);
// Tint over Base at Alpha, each channel rounded to nearest, as the panel shows it.
TColor TintedColor(TColor Base, TColor Tint, std::uint8_t Alpha);

// The wallpaper files the system keeps for the current wallpaper, in the order to look for
// them, below the roaming application data folder.
std::vector<std::wstring> TranscodedWallpaperCandidates(const std::wstring& AppData,
                                                        float WindowsVersion);

// How the desktop places its wallpaper, from the "WallpaperStyle" and "TileWallpaper" values.
TDrawMode WallpaperDrawMode(const std::wstring& Style, const std::wstring& Tile);

// What identifies one wallpaper: a changed picture keeps its path and often its size, but
// not its write time.
struct TWallpaperStamp {
    std::wstring Path;
    std::int64_t WriteTime = 0;
    std::int64_t Size = -1; // -1: no file
    bool operator==(const TWallpaperStamp&) const = default;
};

using TBlurClock = std::chrono::steady_clock;

// When the shared images are built and whether they are stale. Every build runs through
// Build, so the building flag cannot stay up after a failed one.
class TBlurBuildState {
public:
    // No shared image may be rebuilt more often than this.
    static constexpr std::chrono::seconds MinRebuildPeriod{2};

    bool Building() const { return FBuilding; }
    // Runs Steps with the building flag up; the flag comes down however Steps ends, and the
    // build time is kept only when Steps succeeds.
    void Build(const std::function<void()>& Steps, TBlurClock::time_point Now);
    std::optional<TBlurClock::time_point> BuildTime() const { return FBuildTime; }

    // Never built, or built from another wallpaper.
    bool WallpaperStale(const TWallpaperStamp& Current) const;
    void WallpaperBuilt(const TWallpaperStamp& Stamp) { FStamp = Stamp; }
    // Without a screenshot, or one two or more whole seconds old.
    bool ScreenshotStale(bool HasScreenshot, TBlurClock::time_point Now) const;
    // For repeated checks (a timer): true at most once per MinRebuildPeriod.
    bool CheckDue(TBlurClock::time_point Now);

private:
    bool FBuilding = false;
    std::optional<TBlurClock::time_point> FBuildTime;
    std::optional<TWallpaperStamp> FStamp;
    std::optional<TBlurClock::time_point> FLastCheck;
};

} // namespace quill
