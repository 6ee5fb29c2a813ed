#include "toolkit/material/blur_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace quill;
using namespace std::chrono_literals;

namespace {

// Pixels hold alpha in the top byte, then red, green and blue. ChannelOf therefore takes a shift
// of 24, 16, 8 or 0.
constexpr std::uint32_t Red = 0xFFFF0000, Blue = 0xFF0000FF;

int ChannelOf(std::uint32_t Pixel, int Shift) {
    return static_cast<int>((Pixel >> Shift) & 0xFF);
}

// Vertical stripes of Width pixels, red and blue in turn.
TPixelImage Stripes(int W, int H, int Width) {
    TPixelImage Image(W, H);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            Image.At(X, Y) = (X / Width) % 2 ? Blue : Red;
    return Image;
}

} // namespace

TEST(FastBlurPixels, SmoothsStripesIntoTheirMeanAndKeepsFlatAreas) {
    // Away from the sides, where the repeated edge stripe weighs in.
    TPixelImage Image = Stripes(1000, 60, 20);
    FastBlurPixels(Image, 8, 10);
    for (int Y = 0; Y < 60; Y += 7)
        for (int X = 300; X < 700; X += 3) {
            const std::uint32_t P = Image.At(X, Y);
            ASSERT_EQ(P >> 24, 0xFFu) << "opaque";
            // Red and blue stripes are equally wide, so both channels settle near 255 / 2, while
            // green, absent from the source, has to stay exactly 0.
            ASSERT_NEAR(ChannelOf(P, 16), 128, 6) << X << "," << Y;
            ASSERT_NEAR(ChannelOf(P, 0), 128, 6) << X << "," << Y;
            ASSERT_EQ(ChannelOf(P, 8), 0) << "channels stay apart";
        }

    // A flat image must come back bit for bit, so rounding may not shift any channel. Neither 123
    // nor 45 is a multiple of 8, which brings in partial blocks at the edges.
    TPixelImage Flat(123, 45, 0xFF3080C0);
    FastBlurPixels(Flat, 3, 8);
    for (std::uint32_t P : Flat.Pixels)
        ASSERT_EQ(P, 0xFF3080C0u);
}

TEST(FastBlurPixels, BlursAnEdgeWithoutDarkeningTheBorders) {
    // Left half black, right half white: a ramp across the middle, ends untouched.
    TPixelImage Image(300, 40);
    for (int Y = 0; Y < 40; ++Y)
        for (int X = 0; X < 300; ++X)
            Image.At(X, Y) = X < 150 ? 0xFF000000 : 0xFFFFFFFF;
    FastBlurPixels(Image, 3, 8);
    // Starts below the lowest channel value so that the first pixel passes. The image is grey, so
    // one channel stands for all three.
    int Previous = -1;
    for (int X = 0; X < 300; ++X) {
        const int V = ChannelOf(Image.At(X, 20), 8);
        ASSERT_GE(V, Previous) << "monotonic at " << X;
        Previous = V;
    }
    EXPECT_LE(ChannelOf(Image.At(0, 0), 8), 2);
    EXPECT_GE(ChannelOf(Image.At(299, 39), 8), 253);
    // Column 145 was black and column 155 white before, so each must have taken on some of the
    // other side.
    EXPECT_GT(ChannelOf(Image.At(145, 20), 8), 40) << "the edge is blurred";
    EXPECT_LT(ChannelOf(Image.At(155, 20), 8), 215) << "the edge is blurred";
}

TEST(FastBlurPixels, OddSizesStayInBounds) {
    // Smaller than the downscale, not a multiple of it, one pixel: no read or write outside.
    for (auto [W, H] : {std::pair{1, 1}, {7, 3}, {23, 11}, {1, 50}}) {
        TPixelImage Image = Stripes(W, H, 2);
        FastBlurPixels(Image, 8, 10);
        EXPECT_EQ(Image.Pixels.size(), std::size_t(W) * H);
        for (std::uint32_t P : Image.Pixels)
            ASSERT_EQ(P >> 24, 0xFFu) << W << "x" << H;
    }
    // An image without pixels has to pass through and remain empty.
    TPixelImage None;
    FastBlurPixels(None, 8, 10);
    EXPECT_TRUE(None.Empty());
}

TEST(PixelImage, CopyAndFillClipToTheImages) {
    TPixelImage Source(10, 10, 7), Target(6, 12, 1);
    // The area reaches beyond both images. Without an offset, source and target share coordinates,
    // so columns 0 to 5 and rows 4 to 9 are copied and the rest of the target keeps its 1.
    Target.CopyArea(Source, {-3, 4, 20, 30});
    EXPECT_EQ(Target.At(0, 3), 1u);
    EXPECT_EQ(Target.At(0, 4), 7u);
    EXPECT_EQ(Target.At(5, 9), 7u);
    EXPECT_EQ(Target.At(5, 10), 1u) << "the source ends at row 10";
    // Right and bottom are exclusive: only columns 4 and 5 of row 0 are filled.
    Target.FillArea({4, -2, 9, 1}, 9);
    EXPECT_EQ(Target.At(3, 0), 1u);
    EXPECT_EQ(Target.At(5, 0), 9u);
    EXPECT_EQ(Target.At(5, 1), 1u);

    // From another place of the source: the offset moves the read, and clips it too.
    TPixelImage Ramp(8, 8);
    // Each pixel holds its own index, so a copied value tells where it was read; 5, 6 holds 6 * 8
    // + 5 = 53.
    for (int I = 0; I < 64; ++I)
        Ramp.Pixels[I] = std::uint32_t(I);
    TPixelImage Moved(4, 4, 99);
    // Target 2, 1 reads the source's last pixel at 7, 7. One column further would read column 8,
    // and target row 2 would read row 8, so those pixels keep 99.
    Moved.CopyArea(Ramp, {0, 0, 4, 4}, {5, 6});
    EXPECT_EQ(Moved.At(0, 0), Ramp.At(5, 6));
    EXPECT_EQ(Moved.At(2, 1), Ramp.At(7, 7));
    EXPECT_EQ(Moved.At(3, 1), 99u) << "past the source's right edge";
    EXPECT_EQ(Moved.At(0, 2), 99u) << "past its bottom";
}

// Blurring only the patch around an area gives the area the pixels the whole image's blur
// gives it, so a part of a shared image can be taken anew on its own.
TEST(BlurPatch, TheAreaMatchesTheBlurOfTheWholeImage) {
    // Squares of 60 pixels, red and blue: edges the blur keeps and the blocks of 8 cut anywhere.
    TPixelImage Whole(320, 240);
    for (int Y = 0; Y < Whole.Height; ++Y)
        for (int X = 0; X < Whole.Width; ++X)
            Whole.At(X, Y) = (X / 60 + Y / 60) % 2 ? Blue : Red;
    TPixelImage Blurred = Whole;
    FastBlurPixels(Blurred, 3, 8);
    const TRect Bounds{0, 0, Whole.Width, Whole.Height};
    // An area in the middle, one in each of two opposite corners, and a strip a single row high
    // across almost the full width.
    for (const TRect& Area : {TRect{100, 60, 215, 176}, TRect{0, 0, 37, 50},
                              TRect{290, 200, 320, 240}, TRect{3, 101, 317, 102}}) {
        const TRect Patch = BlurPatchArea(Area, Bounds, 3, 8);
        ASSERT_TRUE(Patch.Left <= Area.Left && Patch.Top <= Area.Top && Patch.Right >= Area.Right &&
                    Patch.Bottom >= Area.Bottom);
        // The patch must start on a multiple of 8, so that its blocks cover the same pixels as
        // those of the whole image; shifted blocks would have other averages.
        EXPECT_EQ(Patch.Left % 8, 0);
        EXPECT_EQ(Patch.Top % 8, 0);
        TPixelImage Piece(Patch.Width(), Patch.Height());
        // The piece has its own origin, so the comparison below subtracts the patch's left and top
        // from the image coordinates.
        Piece.CopyArea(Whole, {0, 0, Piece.Width, Piece.Height}, Patch.TopLeft());
        FastBlurPixels(Piece, 3, 8);
        int Worst = 0;
        for (int Y = Area.Top; Y < Area.Bottom; ++Y)
            for (int X = Area.Left; X < Area.Right; ++X)
                for (int Shift : {0, 8, 16})
                    Worst = std::max(
                        Worst, std::abs(ChannelOf(Blurred.At(X, Y), Shift) -
                                        ChannelOf(Piece.At(X - Patch.Left, Y - Patch.Top), Shift)));
        // The two blurs may differ by one level in a channel, not more.
        EXPECT_LE(Worst, 1) << Area.Left << "," << Area.Top;
    }
    EXPECT_TRUE(BlurPatchArea({400, 0, 410, 10}, Bounds, 3, 8).IsEmpty()) << "off the image";
}

TEST(Tint, AlphaUsesTheWholeOpacityClampedToAByte) {
    // A low byte would turn 256 into 0 and 300 into 44.
    const std::pair<int, int> Cases[] = {{-5, 0},    {0, 0},     {75, 75},   {200, 200},
                                         {255, 255}, {256, 255}, {300, 255}, {100000, 255}};
    for (auto [Opacity, Alpha] : Cases)
        EXPECT_EQ(TintAlpha(Opacity), Alpha) << Opacity;
}

TEST(Tint, MixesEachChannelRoundedToNearest) {
    // Both ends must be exact: opacity 0 keeps the base colour and 255 gives the tint. These
    // colours have red in the low byte, unlike the pixels above.
    EXPECT_EQ(TintedColor(0x204080, 0xFFFFFF, 0), 0x204080u);
    EXPECT_EQ(TintedColor(0x204080, 0xFFFFFF, 255), 0xFFFFFFu);
    // Red channel 0x80 under white at 200: (255 * 200 + 128 * 55) / 255 = 227.6 -> 228.
    EXPECT_EQ(TintedColor(0x000080, 0xFFFFFF, 200) & 0xFF, 228u);
    // Under black at 75: 128 * 180 / 255 = 90.4 -> 90.
    EXPECT_EQ(TintedColor(0x800000, 0x000000, 75), 0x5A0000u);
}

TEST(WallpaperSource, TranscodedFilesByWindowsVersion) {
    const std::wstring Themes = L"C:\\AppData\\Microsoft\\Windows\\Themes\\";
    // Version 6.1 yields a single name with an extension. From 6.2 there are two without one, and
    // their order is part of the expected result.
    EXPECT_EQ(TranscodedWallpaperCandidates(L"C:\\AppData", 6.1f),
              std::vector<std::wstring>{Themes + L"TranscodedWallpaper.jpg"});
    EXPECT_EQ(
        TranscodedWallpaperCandidates(L"C:\\AppData", 6.2f),
        (std::vector<std::wstring>{Themes + L"Transcoded_999", Themes + L"TranscodedWallpaper"}));
}

TEST(WallpaperSource, PlacementFromTheDesktopSettings) {
    // The tile flag decides with style 0 but is ignored for 99, an unlisted style, which falls to
    // CenterFill. Empty settings give Center.
    const struct {
        const wchar_t *Style, *Tile;
        TDrawMode Mode;
    } Cases[] = {{L"0", L"0", TDrawMode::Center},      {L"0", L"1", TDrawMode::Tile},
                 {L"", L"", TDrawMode::Center},        {L"2", L"0", TDrawMode::Stretch},
                 {L"6", L"0", TDrawMode::CenterFit},   {L"10", L"0", TDrawMode::CenterFill},
                 {L"22", L"0", TDrawMode::CenterFill}, {L"99", L"1", TDrawMode::CenterFill}};
    for (const auto& C : Cases)
        EXPECT_EQ(WallpaperDrawMode(C.Style, C.Tile), C.Mode) << "style " << C.Style;
}

TEST(BlurBuildState, FlagComesDownAfterAFailedBuild) {
    TBlurBuildState State;
    const auto T0 = TBlurClock::time_point{} + 100s;
    bool SeenUp = false;
    EXPECT_THROW(State.Build(
                     [&] {
                         // The flag has to be read inside the build, because it is down again by
                         // the time the exception reaches the test.
                         SeenUp = State.Building();
                         throw std::runtime_error("capture failed");
                     },
                     T0),
                 std::runtime_error);
    EXPECT_TRUE(SeenUp);
    EXPECT_FALSE(State.Building());
    EXPECT_FALSE(State.BuildTime()) << "a failed build is no build";
    // A failure must not block the next attempt, which succeeds and records the time it was given.
    State.Build([] {}, T0);
    EXPECT_FALSE(State.Building());
    EXPECT_EQ(State.BuildTime(), T0);
}

TEST(BlurBuildState, WallpaperIsStaleWhenAnyPartOfItsStampChanges) {
    TBlurBuildState State;
    const TWallpaperStamp Built{L"C:\\w.bmp", 1000, 5000};
    EXPECT_TRUE(State.WallpaperStale(Built)) << "never built";
    // Stores the stamp that later ones are compared with. The cases below change the write time,
    // the path and the size one by one, and finally pass an empty stamp, which also counts as
    // stale.
    State.WallpaperBuilt(Built);
    EXPECT_FALSE(State.WallpaperStale(Built));
    // Another picture of the same size, written later: the old size-only check missed it.
    EXPECT_TRUE(State.WallpaperStale({L"C:\\w.bmp", 2000, 5000}));
    EXPECT_TRUE(State.WallpaperStale({L"C:\\other.bmp", 1000, 5000}));
    EXPECT_TRUE(State.WallpaperStale({L"C:\\w.bmp", 1000, 5001}));
    EXPECT_TRUE(State.WallpaperStale({}));
}

TEST(BlurBuildState, ScreenshotAndChecksAtMostEveryTwoSeconds) {
    TBlurBuildState State;
    const auto T0 = TBlurClock::time_point{} + 50s;
    EXPECT_TRUE(State.ScreenshotStale(true, T0)) << "never built";
    State.Build([] {}, T0);
    // The first argument tells whether a screenshot exists. Without one the answer is stale, even
    // at the very moment of the build.
    EXPECT_TRUE(State.ScreenshotStale(false, T0)) << "no screenshot yet";
    // Two seconds is the first stale moment: 1999 ms is still fresh.
    EXPECT_FALSE(State.ScreenshotStale(true, T0 + 1999ms));
    EXPECT_TRUE(State.ScreenshotStale(true, T0 + 2s));

    // Asking has a side effect: a true answer starts a new interval of two seconds, a false one
    // does not. The check at 2 s is therefore due despite the two refusals, and at 3 s only one
    // second has passed since.
    EXPECT_TRUE(State.CheckDue(T0));
    EXPECT_FALSE(State.CheckDue(T0 + 1ms));
    EXPECT_FALSE(State.CheckDue(T0 + 1999ms));
    EXPECT_TRUE(State.CheckDue(T0 + 2s));
    EXPECT_FALSE(State.CheckDue(T0 + 3s));
}
