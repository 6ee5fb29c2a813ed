/*
 * Checks the drawing helpers by painting onto in-memory bitmaps and reading pixels back. A test
 * typically fills a canvas with a known colour, calls a helper on its DC or bitmap, and compares
 * channels: exactly where the colour is certain, within a tolerance where blending or smoothing
 * rounds. A canvas's bitmap is released before its handle goes to a helper, and reselected before
 * the canvas is painted through its DC again. The text tests reduce pixels to ink, meaning red
 * below 128, and the picture test builds its own PNG in memory. The shape cache is reached through
 * a global accessor, so the test that changes its limit puts it back.
 */
#include <windows.h>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/png_picture.h"
#include "tests/win/text_ink.h"
#include "toolkit/drawing/graphics.h"

#include <objidl.h>

#include <gdiplus.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <functional>
#include <limits>
#include <vector>

using namespace quill;

namespace {

// A 32- or 24-bit top-down DIB selected into a memory DC, for reading pixels back.
class Canvas {
public:
    // The negative height makes the rows run from the top down, so that At can find row Y at Y *
    // Stride without flipping.
    Canvas(int W, int H, int Bits = 32) : Width(W), Height(H), BitCount(Bits) {
        BITMAPINFO Info{};
        Info.bmiHeader = {
            sizeof(BITMAPINFOHEADER), W, -H, 1, static_cast<WORD>(Bits), BI_RGB, 0, 0, 0, 0, 0};
        Bitmap = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Pixels, nullptr, 0);
        DC = CreateCompatibleDC(nullptr);
        Old = SelectObject(DC, Bitmap);
    }
    // GDI does not delete a bitmap that is still selected into a DC, so the old object goes back
    // in first. This also holds after Release, when selecting Old again changes nothing.
    ~Canvas() {
        SelectObject(DC, Old);
        DeleteDC(DC);
        DeleteObject(Bitmap);
    }
    // Color has red in its lowest byte, as in a COLORREF. The flush finishes batched GDI work, so
    // code that reads Pixels directly sees the fill.
    void Fill(TColor Color) {
        HBRUSH Brush = CreateSolidBrush(Color);
        RECT R{0, 0, Width, Height};
        FillRect(DC, &R, Brush);
        DeleteObject(Brush);
        GdiFlush();
    }
    // Red, green, blue of a pixel.
    std::array<int, 3> At(int X, int Y) const {
        GdiFlush();
        // DIB rows are padded to a multiple of four bytes: 21 pixels at 24 bits take 63 bytes, and
        // (63 + 3) & ~3 gives 64. At 32 bits no padding arises.
        const int Stride = ((Width * BitCount / 8) + 3) & ~3;
        const auto* P = static_cast<const std::uint8_t*>(Pixels) + Y * Stride + X * BitCount / 8;
        // A DIB stores blue first, so the bytes are returned in reverse. X and Y are not checked
        // against the size.
        return {P[2], P[1], P[0]};
    }
    // Detaches the bitmap from the DC (for routines that select it themselves).
    HBITMAP Release() {
        // The canvas still owns the returned handle, so the caller must not delete it. Pixels
        // stays valid and At keeps working, but Fill and other drawing through DC miss this bitmap
        // until Reselect.
        SelectObject(DC, Old);
        return Bitmap;
    }
    void Reselect() { SelectObject(DC, Bitmap); }

    int Width, Height, BitCount;
    HBITMAP Bitmap = nullptr;
    HDC DC = nullptr;
    HGDIOBJ Old = nullptr;
    // Points into memory owned by Bitmap, and dies with it.
    void* Pixels = nullptr;
};

using RGB3 = std::array<int, 3>;
// Written blue, green, red from the high byte down, so it reads back from At as {0, 0, 255}.
constexpr TColor Blue = 0xFF0000;

} // namespace

// Red blended over blue with coverage a gives 255a red and 255(1 - a) blue, which add up to 255 at
// any coverage. An edge blended against black instead of the canvas would fall short of that sum.
TEST(GraphicsShapes, AntiAliasedRoundRectBlendsOntoColouredCanvas) {
    Canvas C(60, 60);
    C.Fill(Blue);
    auto Red = NewARGBBrush(ColorToARGB(0x0000FF));
    GDIRoundRect(C.DC, RoundedRect(TRect{10, 10, 50, 50}, 20), Red.get(), nullptr);

    EXPECT_EQ(C.At(30, 30), (RGB3{255, 0, 0}));
    EXPECT_EQ(C.At(2, 2), (RGB3{0, 0, 255}))
        << "the transparent rest of the bitmap left the canvas alone";
    EXPECT_EQ(C.At(10, 10), (RGB3{0, 0, 255})) << "the corner is rounded off";
    EXPECT_EQ(C.At(30, 10), (RGB3{255, 0, 0}));
    // In the rounded corner some pixels mix both colors; none turns dark.
    int Blended = 0;
    // A roundness of 20 curves the first 10 pixels from each side, so this 10 by 10 block holds
    // the whole top left corner.
    for (int Y = 10; Y < 20; ++Y)
        for (int X = 10; X < 20; ++X) {
            const RGB3 P = C.At(X, Y);
            EXPECT_NEAR(P[0] + P[2], 255, 6) << X << "," << Y;
            if (P[0] > 20 && P[0] < 235)
                ++Blended;
        }
    EXPECT_GE(Blended, 4) << "no anti-aliased edge";
}

// A rounded shape mirrors both ways: its smoothed right and bottom ends once lost their last
// half pixel, so a bar's right end was blended on its top row only.
TEST(GraphicsShapes, RoundedShapesAreSmoothedAlikeAtEveryEnd) {
    // The rectangles sit in the middle of the 60 by 20 canvas, which is why column X mirrors to 59
    // - X and row Y to 19 - Y. The blue canvas has no red, so the red channel measures coverage.
    // The tolerance of 72 is about 4.5 of sixteen samples, well under the 128 or so of a lost half
    // pixel.
    const struct {
        TRect Rect;
        int Diameter;
    } Cases[] = {{{10, 8, 50, 12}, 4}, {{10, 5, 50, 15}, 10}, {{10, 2, 50, 18}, 9}};
    auto Red = NewARGBBrush(ColorToARGB(0x0000FF));
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Diameter);
        Canvas C(60, 20);
        C.Fill(Blue);
        GDIRoundRect(C.DC, RoundedRect(Case.Rect, Case.Diameter), Red.get(), nullptr);
        EXPECT_EQ(C.At(30, 10), (RGB3{255, 0, 0}));
        for (int Y = 0; Y < 20; ++Y)
            for (int X = 0; X < 60; ++X) {
                // The renderer's arcs may differ by a few of the sixteen samples of a pixel; a
                // lost half pixel differs by half its coverage or more.
                EXPECT_NEAR(C.At(X, Y)[0], C.At(59 - X, Y)[0], 72) << X << "," << Y;
                EXPECT_NEAR(C.At(X, Y)[0], C.At(X, 19 - Y)[0], 72) << X << "," << Y;
            }
    }
}

TEST(GraphicsShapes, SquareCornersAndTranslucentFill) {
    Canvas C(60, 60);
    C.Fill(Blue);
    auto Red = NewARGBBrush(ColorToARGB(0x0000FF));
    // A filled rectangle leaves out its right and bottom coordinates: with 50 as the limit, pixel
    // 49 is red and pixel 50 is still blue.
    GDIRoundRect(C.DC, RoundedRect(TRect{10, 10, 50, 50}, 0), Red.get(), nullptr);
    EXPECT_EQ(C.At(10, 10), (RGB3{255, 0, 0}));
    EXPECT_EQ(C.At(49, 49), (RGB3{255, 0, 0}));
    EXPECT_EQ(C.At(9, 9), (RGB3{0, 0, 255}));
    EXPECT_EQ(C.At(50, 50), (RGB3{0, 0, 255}));

    C.Fill(Blue);
    // Opacity 128 of 255 leaves 128 of the red and 255 - 128 = 127 of the blue beneath it.
    GDIFillRect(C.DC, {0, 0, 20, 20}, 0x0000FF, 128);
    const RGB3 Mixed = C.At(5, 5);
    EXPECT_NEAR(Mixed[0], 128, 2);
    EXPECT_NEAR(Mixed[2], 127, 2);
    EXPECT_EQ(C.At(25, 25), (RGB3{0, 0, 255}));

    // The pen straddles the outline: a width-2 pen paints one pixel outside the rectangle.
    C.Fill(Blue);
    auto Pen = NewARGBPen(ColorToARGB(0x00FF00), 2);
    // With a null brush only the outline is painted, so the middle must stay blue.
    GDIRoundRect(C.DC, RoundedRect(TRect{10, 10, 50, 50}, 0), nullptr, Pen.get());
    EXPECT_GT(C.At(9, 30)[1], 100);
    EXPECT_EQ(C.At(30, 30), (RGB3{0, 0, 255}));
}

// The shape is 40 by 20, so a roundness of 80 already exceeds both sides. Larger values must give
// the same picture, pixel for pixel. The largest int is included because adding anything to it
// overflows.
TEST(GraphicsShapes, CornersUpToTheIntegerLimitsDrawAsTheLargestThatShows) {
    // A Roundness set from outside; arcs this large once brought the renderer down.
    auto Red = NewARGBBrush(ColorToARGB(0x0000FF));
    auto Pen = NewARGBPen(ColorToARGB(0x00FF00), 1);
    // The cast gives both list elements the same type; a bare nullptr beside a Pen pointer would
    // not let the loop deduce one.
    for (Gdiplus::Pen* P : {static_cast<Gdiplus::Pen*>(nullptr), Pen.get()}) {
        Canvas Largest(60, 40), Huge(60, 40);
        Largest.Fill(Blue);
        GDIRoundRect(Largest.DC, RoundedRect(TRect{10, 10, 50, 30}, 80), Red.get(), P);
        for (const int D : {std::numeric_limits<int>::max() / 2, std::numeric_limits<int>::max()}) {
            Huge.Fill(Blue);
            GDIRoundRect(Huge.DC, RoundedRect(TRect{10, 10, 50, 30}, D), Red.get(), P);
            EXPECT_EQ(Huge.At(30, 20), (RGB3{255, 0, 0})) << D;
            // The assertion ends the test at the first difference, where an expectation could
            // report up to 2400 pixels for each roundness.
            for (int Y = 0; Y < 40; ++Y)
                for (int X = 0; X < 60; ++X)
                    ASSERT_EQ(Huge.At(X, Y), Largest.At(X, Y)) << X << "," << Y << " D " << D;
        }
    }
}

TEST(GraphicsShapes, EllipseAndLine) {
    Canvas C(40, 40);
    C.Fill(Blue);
    auto Red = NewARGBBrush(ColorToARGB(0x0000FF));
    GDIEllipse(C.DC, {0, 0, 40, 40}, Red.get(), nullptr);
    EXPECT_EQ(C.At(20, 20), (RGB3{255, 0, 0}));
    // Pixel (1, 1) lies inside the bounding square but about 26 pixels from the centre of a circle
    // with radius 20, so it must stay untouched.
    EXPECT_EQ(C.At(1, 1), (RGB3{0, 0, 255}));
    auto Pen = NewARGBPen(ColorToARGB(0x00FF00), 3);
    // The line runs from right to left, so the order of its end points must not matter. At width 3
    // it covers row 5 completely, and the green there is exactly 255.
    GDILine(C.DC, {{35, 5}, {5, 5}}, Pen.get());
    EXPECT_EQ(C.At(20, 5)[1], 255);
}

// A 1 px pen on whole coordinates must cover whole pixels: button borders and menu corners
// would otherwise come out as two half-tone rows.
TEST(GraphicsShapes, OnePixelPenIsCrisp) {
    Canvas C(20, 20);
    auto Pen = NewARGBPen(ColorToARGB(0x0000FF), 1);
    C.Fill(Blue);
    GDILine(C.DC, {{2, 5}, {17, 5}}, Pen.get());
    // The checked columns stay clear of the ends at 2 and 17, so the result does not depend on how
    // the pen finishes a line.
    for (int X = 4; X < 16; ++X) {
        EXPECT_EQ(C.At(X, 5), (RGB3{255, 0, 0})) << "line at " << X;
        EXPECT_EQ(C.At(X, 4), (RGB3{0, 0, 255})) << "above the line at " << X;
        EXPECT_EQ(C.At(X, 6), (RGB3{0, 0, 255})) << "below the line at " << X;
    }
    // The rounded-rectangle outline goes through the supersampled path on renderers that
    // do not smooth; a square one must still land on the same whole pixels.
    C.Fill(Blue);
    // The pen follows the coordinates themselves, so the bottom edge lands on row 13. A fill of
    // the same rectangle would stop at row 12.
    GDIRoundRect(C.DC, RoundedRect(TRect{3, 3, 15, 13}, 0), nullptr, Pen.get());
    for (int X = 5; X < 14; ++X) {
        EXPECT_EQ(C.At(X, 3), (RGB3{255, 0, 0})) << "top edge at " << X;
        EXPECT_EQ(C.At(X, 2), (RGB3{0, 0, 255})) << "outside the top edge at " << X;
        EXPECT_EQ(C.At(X, 4), (RGB3{0, 0, 255})) << "inside the top edge at " << X;
        EXPECT_EQ(C.At(X, 13), (RGB3{255, 0, 0})) << "bottom edge at " << X;
    }
    for (int Y = 5; Y < 12; ++Y) {
        EXPECT_EQ(C.At(3, Y), (RGB3{255, 0, 0})) << "left edge at " << Y;
        EXPECT_EQ(C.At(2, Y), (RGB3{0, 0, 255})) << "outside the left edge at " << Y;
        EXPECT_EQ(C.At(4, Y), (RGB3{0, 0, 255})) << "inside the left edge at " << Y;
    }
}

// A smoothed shape copied from the cache must be the shape rendered anew, wherever it lands.
TEST(GraphicsShapes, CachedShapesMatchFreshlyRenderedOnes) {
    TShapeCache& Cache = SmoothedShapes();
    // Puts the limit back however the test ends, including the early return of the skip below.
    // Cache must stay declared before Limit, because members are initialised in that order and
    // Limit is read through it.
    struct TRestore {
        TShapeCache& Cache;
        std::size_t Limit = Cache.Limit();
        ~TRestore() { Cache.SetLimit(Limit); }
    } Restore{Cache};
    auto Fill = NewARGBBrush(ColorToARGB(0xD77800, 200));
    auto Thin = NewARGBPen(ColorToARGB(0x00FF00, 230), 1);
    auto Thick = NewARGBPen(ColorToARGB(0x2020FF), 2.5f);
    auto Dashed = NewARGBPen(ColorToARGB(0x00FF00), 2);
    Dashed->SetDashStyle(Gdiplus::DashStyleDash);
    Gdiplus::LinearGradientBrush Gradient(Gdiplus::Point(0, 0), Gdiplus::Point(30, 0),
                                          Gdiplus::Color(0xFFFF0000), Gdiplus::Color(0xFF00FF00));
    struct Case {
        const char* Name;
        // Takes the place to draw at, so the same shape can be put down in several spots.
        std::function<void(HDC, int, int)> Draw;
        bool Kept; // a solid brush and a plain pen: the shape can be cached
    } Cases[] = {
        {"round fill",
         [&](HDC DC, int X, int Y) {
             GDIRoundRect(DC, RoundedRect(TRect::Bounds(X, Y, 41, 33), 10), Fill.get(), nullptr);
         },
         true},
        {"mixed corners, fill and thin pen",
         [&](HDC DC, int X, int Y) {
             // Two corners get different roundings and two stay square, so a cached copy that
             // mixed up its corners would show.
             RoundedRect Shape(TRect::Bounds(X, Y, 40, 30), 0);
             Shape.RoundTR = 12;
             Shape.RoundBL = 5;
             GDIRoundRect(DC, Shape, Fill.get(), Thin.get());
         },
         true},
        {"thick pen",
         [&](HDC DC, int X, int Y) {
             GDIRoundRect(DC, RoundedRect(TRect::Bounds(X, Y, 30, 30), 8), nullptr, Thick.get());
         },
         true},
        {"ellipse",
         [&](HDC DC, int X, int Y) {
             GDIEllipse(DC, TRect::Bounds(X, Y, 27, 19), Fill.get(), Thin.get());
         },
         true},
        {"line",
         [&](HDC DC, int X, int Y) {
             GDILine(DC, {{X, Y + 20}, {X + 30, Y}}, Thick.get());
         },
         true},
        {"dashed pen",
         [&](HDC DC, int X, int Y) {
             GDIRoundRect(DC, RoundedRect(TRect::Bounds(X, Y, 30, 30), 8), nullptr, Dashed.get());
         },
         false},
        {"gradient brush",
         [&](HDC DC, int X, int Y) {
             GDIEllipse(DC, TRect::Bounds(X, Y, 30, 20), &Gradient, nullptr);
         },
         false},
    };
    // Draws one case on a new canvas and copies out whole 32-bit pixels, fourth byte included. The
    // copy is needed because the pixel memory goes away with the canvas. At 32 bits the rows have
    // no padding, so Width * Height words are the entire picture.
    auto Picture = [](const Case& K, int X, int Y) {
        Canvas C(80, 70);
        C.Fill(0x30A0C0);
        K.Draw(C.DC, X, Y);
        GdiFlush();
        const auto* P = static_cast<const std::uint32_t*>(C.Pixels);
        return std::vector<std::uint32_t>(P, P + C.Width * C.Height);
    };
    // The repeated first place asks for an exact repeat, the third for a move, and the last for a
    // shape cut off by the canvas's left edge.
    const struct { int X, Y; } Places[] = {{3, 4}, {3, 4}, {29, 17}, {-6, 30}};
    const long Misses = Cache.Misses();
    // A trial draw of a shape that can be cached: if it leaves the miss counter where it was, the
    // rest of the test is skipped.
    Picture(Cases[0], 0, 0);
    if (Cache.Misses() == Misses)
        GTEST_SKIP() << "the renderer smooths by itself: nothing to cache";
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        // With a limit of 0 nothing is kept, so these pictures are rendered anew and serve as the
        // reference. The count checked below also relies on this step dropping the shape left by
        // the previous case.
        Cache.SetLimit(0);
        std::vector<std::vector<std::uint32_t>> Fresh;
        for (const auto& At : Places)
            Fresh.push_back(Picture(K, At.X, At.Y));
        Cache.SetLimit(TShapeCache::DefaultLimit);
        // The hit counter keeps running from case to case, so only its growth is compared.
        const long Hits = Cache.Hits();
        for (std::size_t I = 0; I < std::size(Places); ++I)
            EXPECT_EQ(Picture(K, Places[I].X, Places[I].Y), Fresh[I]) << "place " << I;
        // Of the four draws the first has to render and store the shape, and the other three are
        // hits. One entry for three different places means that the position is not part of what
        // identifies a shape. A dashed pen or a gradient must leave neither an entry nor a hit.
        EXPECT_EQ(Cache.Count(), K.Kept ? 1u : 0u);
        EXPECT_EQ(Cache.Hits() - Hits, K.Kept ? 3 : 0);
    }

    // Shapes that differ only in their colour or pen width are other shapes.
    auto Green = NewARGBBrush(ColorToARGB(0x00A000, 200));
    // Widths 2.5 and 2.9 both become 2 when cut to an integer, so a cache that compared whole
    // widths would confuse these pens.
    auto Wider = NewARGBPen(ColorToARGB(0x2020FF), 2.9f);
    const Case Twins[][2] = {
        {Cases[0],
         {"green fill",
          [&](HDC DC, int X, int Y) {
              GDIRoundRect(DC, RoundedRect(TRect::Bounds(X, Y, 41, 33), 10), Green.get(), nullptr);
          },
          true}},
        {Cases[2],
         {"wider pen",
          [&](HDC DC, int X, int Y) {
              GDIRoundRect(DC, RoundedRect(TRect::Bounds(X, Y, 30, 30), 8), nullptr, Wider.get());
          },
          true}},
    };
    for (const auto& Twin : Twins) {
        SCOPED_TRACE(Twin[1].Name);
        Cache.SetLimit(0);
        const auto Fresh = Picture(Twin[1], 3, 4);
        Cache.SetLimit(TShapeCache::DefaultLimit);
        // Puts the near twin into the cache just before the real draw. If the differing colour or
        // width were ignored, the next call would return this picture instead of its own.
        Picture(Twin[0], 3, 4);
        EXPECT_EQ(Picture(Twin[1], 3, 4), Fresh);
    }
}

TEST(GraphicsCopy, GdiPaintedBitmapDrawsItsColours) {
    // GDI leaves the fourth byte 0; read as alpha, the picture would vanish.
    platform::TBitmap Painted(4, 4, platform::TPixelFormat::pf32bit);
    {
        HBRUSH Brush = CreateSolidBrush(0x0000FF);
        RECT R{0, 0, 4, 4};
        FillRect(Painted.GetCanvas().GetHandle(), &R, Brush);
        DeleteObject(Brush);
    }
    // Confirms the condition the test depends on: with any other fourth byte the draws below would
    // prove nothing about bitmaps painted by GDI.
    ASSERT_EQ(Painted.ScanLine(0)[3], 0);
    Canvas Dest(20, 20);
    Dest.Fill(Blue);
    platform::TCanvas Target(Dest.DC);
    DrawHighQuality(Target, {0, 0, 20, 20}, Painted, 255, true);
    EXPECT_EQ(Dest.At(10, 10), (RGB3{255, 0, 0}));
    Dest.Fill(Blue);
    DrawHighQuality(Target, {0, 0, 20, 20}, Painted, 128, false);
    EXPECT_NEAR(Dest.At(10, 10)[0], 128, 3);
    EXPECT_NEAR(Dest.At(10, 10)[2], 127, 3);
}

TEST(GraphicsCopy, ConstantOpacityAndScaledDrawing) {
    Canvas Dest(20, 20), Source(10, 10);
    Dest.Fill(Blue);
    Source.Fill(0x0000FF);
    // The source is 10 by 10 and the target twice that, so pixel (15, 15) is only reached if the
    // copy is stretched.
    CopyRectWithOpacity(Dest.DC, {0, 0, 20, 20}, Source.DC, {0, 0, 10, 10}, 128);
    EXPECT_NEAR(Dest.At(15, 15)[0], 128, 2);
    EXPECT_NEAR(Dest.At(15, 15)[2], 127, 2);

    Dest.Fill(Blue);
    Canvas Opaque(4, 4);
    // Premultiplied opaque red, read with its alpha.
    for (int I = 0; I < 16; ++I)
        static_cast<std::uint32_t*>(Opaque.Pixels)[I] = 0xFFFF0000;
    // A bitmap can be selected into only one DC at a time, so it leaves its own before the helper
    // gets the handle.
    HBITMAP Picture = Opaque.Release();
    DrawHighQuality(Dest.DC, {0, 0, 20, 20}, Picture, 255, true, false,
                    platform::TAlphaFormat::afPremultiplied);
    EXPECT_EQ(Dest.At(10, 10), (RGB3{255, 0, 0}));
    Dest.Fill(Blue);
    DrawHighQuality(Dest.DC, {0, 0, 20, 20}, Picture, 128, false, false,
                    platform::TAlphaFormat::afPremultiplied);
    EXPECT_NEAR(Dest.At(10, 10)[0], 128, 3);
    EXPECT_NEAR(Dest.At(10, 10)[2], 127, 3);
    Opaque.Reselect();

    // Compatible with the screen, not with the DIB in Dest (that would give a DIB section).
    HDC Screen = GetDC(nullptr);
    // A device-dependent bitmap has no pixel memory the program can address directly, and it must
    // be refused with an exception.
    HBITMAP Device = CreateCompatibleBitmap(Screen, 4, 4);
    ReleaseDC(nullptr, Screen);
    BITMAP Info{};
    GetObjectW(Device, sizeof(Info), &Info);
    // The refusal is checked only where the screen gives the bitmap 24 or 32 bits per pixel; at
    // other depths this part is passed over.
    if (Info.bmBitsPixel == 32 || Info.bmBitsPixel == 24) {
        EXPECT_THROW(DrawHighQuality(Dest.DC, {0, 0, 8, 8}, Device), EAssertionFailed);
    }
    DeleteObject(Device);
}

TEST(GraphicsFrame, BorderFromTheOrigin) {
    Canvas C(40, 30);
    C.Fill(Blue);
    // A new DC starts with a white brush. With the null brush selected, a shape call that fills
    // with the DC's brush leaves the middle blue.
    SelectObject(C.DC, GetStockObject(NULL_BRUSH));
    // Only the size of the rectangle counts: 100..140 by 100..130 is 40 by 30, drawn from (0, 0),
    // so its last pixel is (39, 29).
    DrawFrameBorder(C.DC, {100, 100, 140, 130}, 0x0000FF, 1, 0);
    EXPECT_EQ(C.At(0, 0), (RGB3{255, 0, 0}));
    EXPECT_EQ(C.At(39, 29), (RGB3{255, 0, 0}));
    EXPECT_EQ(C.At(20, 15), (RGB3{0, 0, 255}));
    C.Fill(Blue);
    DrawFrameBorder(C.DC, {0, 0, 40, 30}, 0x0000FF, 0, 0);
    EXPECT_EQ(C.At(0, 0), (RGB3{0, 0, 255})) << "thickness 0 draws nothing";
}

TEST(GraphicsBlur, OnlyTwentyFourBitDibs) {
    Canvas Wide(8, 8, 32);
    HBITMAP Bitmap = Wide.Release();
    try {
        GaussianBlur(Bitmap, 2);
        // Reached only when the blur returns normally, so a missing exception fails the test.
        ADD_FAILURE() << "no exception";
    } catch (const EGaussianBlur& E) {
        EXPECT_STREQ(E.what(), "GaussianBlur only works for 24-bit bitmaps");
    }
    Wide.Reselect();

    // An odd size gives the dot an exact centre at (10, 10). It also gives rows of 63 bytes padded
    // to 64, so a blur that ignored the padding would slide sideways from row to row.
    Canvas Narrow(21, 21, 24);
    Narrow.Fill(0);
    SetPixel(Narrow.DC, 10, 10, 0xFFFFFF);
    // The blur may read the pixel memory directly, so the batched SetPixel has to be carried out
    // first.
    GdiFlush();
    HBITMAP Dot = Narrow.Release();
    GaussianBlur(Dot, 2);
    Narrow.Reselect();
    // The dot must spread: the centre loses brightness, its diagonal neighbour gains some, and the
    // corner ten pixels away in both directions gets none.
    EXPECT_LT(Narrow.At(10, 10)[0], 255);
    EXPECT_GT(Narrow.At(11, 11)[0], 0);
    EXPECT_EQ(Narrow.At(0, 0)[0], 0);
}

TEST(GraphicsBlur, FastBlurSoftensAnEdgeWithoutDarkeningTheBorder) {
    Canvas C(64, 64, 24);
    C.Fill(0xFFFFFF);
    // Columns 0 to 31 turn black, so column 32 is the first white one and must come out grey after
    // the blur.
    RECT Left{0, 0, 32, 64};
    FillRect(C.DC, &Left, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    GdiFlush();
    HBITMAP Bitmap = C.Release();
    FastBlur(Bitmap, 2, 4, true);
    C.Reselect();
    const int Edge = C.At(32, 32)[0];
    EXPECT_GT(Edge, 20);
    EXPECT_LT(Edge, 235);
    // Treating the neighbours beyond the bitmap as black would pull this corner down, so a high
    // value shows that they are not counted that way.
    EXPECT_GE(C.At(63, 63)[0], 230) << "the border stays white";
    EXPECT_LE(C.At(0, 0)[0], 25);
}

namespace {

// The rightmost column with ink, -1 for none.
int InkRight(const Canvas& C) {
    for (int X = C.Width - 1; X >= 0; --X)
        for (int Y = 0; Y < C.Height; ++Y)
            if (C.At(X, Y)[0] < 128)
                return X;
    return -1;
}

} // namespace

TEST(GraphicsText, AmpersandsAndAutoWrap) {
    Canvas C(200, 40);
    HFONT Font =
        CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    SelectObject(C.DC, Font);
    SetBkMode(C.DC, TRANSPARENT);
    SetTextColor(C.DC, 0);
    C.Fill(0xFFFFFF);
    // Without flags an ampersand is an ordinary character. With ShowAccelChar a pair stands for
    // one, so the same string comes out half as long.
    DrawTextRect(C.DC, {0, 0, 200, 40}, L"&&&&", {});
    const int Plain = InkRight(C);
    C.Fill(0xFFFFFF);
    DrawTextRect(C.DC, {0, 0, 200, 40}, L"&&&&", FXTextFlag::ShowAccelChar);
    const int Prefixed = InkRight(C);
    EXPECT_GT(Plain, Prefixed + 5) << "four ampersands drawn, or two when they are prefixes";
    C.Fill(0xFFFFFF);
    DrawTextRect(C.DC, {0, 0, 200, 40}, L"", {});
    EXPECT_EQ(InkRight(C), -1);

    const TRect Box{0, 0, 120, 200};
    const int Line = TextLineHeight(C.DC, L"Short");
    EXPECT_GT(Line, 0);
    EXPECT_EQ(TextLineHeight(C.DC, L""), Line) << "an empty line is as high as a bar";
    // Auto leaves a text that fits as a single line and returns the box unchanged. The long
    // sentence further down does not fit in 120 pixels, so it wraps to at least two lines starting
    // at the top.
    EXPECT_EQ(MeasureTextRect(C.DC, Box, L"Short", FXTextFlag::Auto), Box)
        << "no wrap: the box itself";
    const TRect Long =
        MeasureTextRect(C.DC, Box, L"A rather long sentence that cannot fit", FXTextFlag::Auto);
    EXPECT_GE(Long.Height(), 2 * Line);
    EXPECT_EQ(Long.Top, 0);
    // A carriage return alone breaks a line. With a line height of 19, the three lines are 57 high
    // and start at 100 - 57 / 2 = 72 in the box of 200, give or take one for rounding.
    const TRect Centred = MeasureTextRect(C.DC, Box, L"one\rtwo\rthree",
                                          {FXTextFlag::WordWrap, FXTextFlag::VerticalCenter});
    EXPECT_EQ(Centred.Height(), 3 * Line);
    EXPECT_NEAR(Centred.Top, 100 - 3 * Line / 2, 1);

    // The result is a negative font height, which GDI takes as the height of the characters
    // without internal leading. It can therefore go straight into lfHeight, where a lower number
    // means a larger font.
    const int Height = FontHeightToFit(C.DC, L"Fit me", 100, 30);
    EXPECT_LT(Height, 0);
    EXPECT_LE(Height, 1);
    LOGFONTW Trial{};
    GetObjectW(Font, sizeof(Trial), &Trial);
    Trial.lfHeight = Height;
    HFONT Fitted = CreateFontIndirectW(&Trial);
    SelectObject(C.DC, Fitted);
    SIZE Size;
    GetTextExtentPoint32W(C.DC, L"Fit me", 6, &Size);
    EXPECT_LE(Size.cx, 100);
    EXPECT_LE(Size.cy, 30);
    // Subtracting 2 makes the font two units larger. Reaching a limit at that size shows that the
    // fitted height is not needlessly small.
    Trial.lfHeight = Height - 2;
    HFONT Larger = CreateFontIndirectW(&Trial);
    SelectObject(C.DC, Larger);
    GetTextExtentPoint32W(C.DC, L"Fit me", 6, &Size);
    EXPECT_TRUE(Size.cx >= 100 || Size.cy >= 30) << "two sizes larger no longer fits";
    EXPECT_EQ(FontHeightToFit(C.DC, L"", 100, 30), 0);
    // The stock font takes the place of the last one, because a font must not be deleted while it
    // is selected into a DC.
    SelectObject(C.DC, GetStockObject(SYSTEM_FONT));
    DeleteObject(Larger);
    DeleteObject(Fitted);
    DeleteObject(Font);
}

namespace {

// Black Tahoma text drawn on white and read back as ink.
class TextCanvas : public Canvas {
public:
    TextCanvas(int W, int H) : Canvas(W, H) {
        Font =
            CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
        OldFont = SelectObject(DC, Font);
        SetBkMode(DC, TRANSPARENT);
        SetTextColor(DC, 0);
    }
    // Runs before the base destructor, so the DC still exists when the font is taken out of it and
    // deleted.
    ~TextCanvas() {
        SelectObject(DC, OldFont);
        DeleteObject(Font);
    }
    // Clears the canvas first, so each result shows one drawing only. The pixel test captures this
    // canvas and must not be called after it is gone.
    testing_support::TInk Draw(const TRect& Box, const std::wstring& Text, FXTextFlags Flags) {
        Fill(0xFFFFFF);
        DrawTextRect(DC, Box, Text, Flags);
        return testing_support::TInk(Width, Height,
                                     [this](int X, int Y) { return At(X, Y)[0] < 128; });
    }
    // Four bytes per pixel is correct because the constructor takes the default depth of 32 bits.
    // Bytes from two snapshots can be compared directly, without any ink threshold.
    std::vector<std::uint8_t> Snapshot() const {
        GdiFlush();
        const auto* Bytes = static_cast<const std::uint8_t*>(Pixels);
        return {Bytes, Bytes + Width * Height * 4};
    }
    // Measures with the selected font and counts an ampersand as a visible character, so prefixes
    // have to be left out of the text passed in.
    int TextWidth(const std::wstring& Text) const {
        SIZE Size{};
        GetTextExtentPoint32W(DC, Text.c_str(), static_cast<int>(Text.size()), &Size);
        return Size.cx;
    }

private:
    HFONT Font;
    HGDIOBJ OldFont;
};

using F = FXTextFlag;
const FXTextFlag TrimFlags[] = {F::TrimCutoff, F::TrimDots, F::TrimCharacter, F::TrimWord,
                                F::TrimPath};

} // namespace

TEST(GraphicsTrimming, TextThatFitsIsDrawnAsItIs) {
    TextCanvas C(240, 80);
    const TRect Box{4, 4, 236, 76};
    for (FXTextFlags Layout : {FXTextFlags{}, FXTextFlags{F::WordWrap, F::VerticalCenter}}) {
        // The box is 232 by 72, room enough for both lines, and the second is a path so that
        // TrimPath has something it could shorten.
        C.Draw(Box, L"Fits well\rC:\\Folder\\File.txt", Layout);
        const std::vector<std::uint8_t> Plain = C.Snapshot();
        for (FXTextFlag Trim : TrimFlags) {
            // Starts from the plain layout each time, so the trim flags are tried one by one and
            // do not pile up.
            FXTextFlags Flags = Layout;
            Flags.Include(Trim);
            C.Draw(Box, L"Fits well\rC:\\Folder\\File.txt", Flags);
            EXPECT_TRUE(C.Snapshot() == Plain)
                << static_cast<int>(Trim) << (Layout.Contains(F::WordWrap) ? " wrapped" : "");
        }
    }
}

TEST(GraphicsTrimming, OneLineEndsInDotsOrAtAWholeCharacter) {
    TextCanvas C(240, 24);
    // The box takes the left half of the canvas, leaving 120 empty columns in which ink that runs
    // over would be seen.
    const TRect Box{0, 0, 120, 24};
    const std::wstring Long = L"Wandering far beyond its narrow box";
    EXPECT_FALSE(C.Draw(Box, Long, {}).EndsInDots(0, 24)) << "plain text is only clipped";
    for (FXTextFlag Trim : {F::TrimDots, F::TrimCutoff, F::TrimWord}) {
        const testing_support::TInk Ink = C.Draw(Box, Long, Trim);
        EXPECT_TRUE(Ink.EndsInDots(0, 24)) << static_cast<int>(Trim);
        EXPECT_FALSE(Ink.Outside(Box)) << static_cast<int>(Trim);
    }
    for (FXTextFlag Align : {F::Center, F::Right})
        EXPECT_TRUE(C.Draw(Box, Long, {F::TrimDots, Align}).EndsInDots(0, 24));

    // A prefix takes no room: the text fits a box as wide as its letters.
    const TRect Letters{0, 0, C.TextWidth(L"File"), 24};
    EXPECT_FALSE(C.Draw(Letters, L"&File", {F::ShowAccelChar, F::TrimDots}).EndsInDots(0, 24));

    // Half a glyph more room than five of them: clipping shows part of the sixth.
    const int W = C.TextWidth(L"W");
    // With W = 15 the box is 5 * 15 + 7 = 82 wide and the sixth letter begins at 75. Clipped text
    // has ink at 75 or beyond, while TrimCharacter must end between 61 and 74, inside the fifth
    // letter.
    const TRect Narrow{0, 0, 5 * W + W / 2, 24};
    EXPECT_GE(C.Draw(Narrow, L"WWWWWWWW", {}).Right(), 5 * W);
    const testing_support::TInk Cut = C.Draw(Narrow, L"WWWWWWWW", F::TrimCharacter);
    EXPECT_LT(Cut.Right(), 5 * W) << "no part of the sixth";
    EXPECT_GT(Cut.Right(), 4 * W) << "the fifth is whole";
    EXPECT_FALSE(Cut.EndsInDots(0, 24));

    const std::wstring Path = L"C:\\Folder\\Deeper\\Deepest\\File.txt";
    const testing_support::TInk Shortened = C.Draw({0, 0, 170, 24}, Path, F::TrimPath);
    EXPECT_FALSE(Shortened.Outside({0, 0, 170, 24}));
    EXPECT_FALSE(Shortened.EndsInDots(0, 24)) << "the file name stays at the end";
    EXPECT_GE(Shortened.DotsAt(0, 24, false), 0) << "the folders give way to dots";
}

TEST(GraphicsTrimming, WrappedLinesStopAtTheBoxAndTheLastShownEndsInDots) {
    TextCanvas C(200, 120);
    const int Line = TextLineHeight(C.DC, L"Line");
    // Two and a half lines high. With Line = 20 the box runs from 30 to 80 and Middle is 55. Four
    // centred lines need 80 and cover 15 to 95, past both edges. The two that fit cover 35 to 75
    // and meet exactly at Middle, so each half of the box holds one line.
    const TRect Box{0, 30, 200, 30 + 2 * Line + Line / 2};
    const int Middle = Box.Top + Box.Height() / 2;
    const std::wstring Four = L"first line\rsecond line\rthird line\rfourth line";
    const FXTextFlags Centred{F::WordWrap, F::VerticalCenter};
    EXPECT_TRUE(C.Draw(Box, Four, Centred).Outside(Box)) << "plain lines run over the box";
    EXPECT_EQ(MeasureTextRect(C.DC, Box, Four, Centred).Height(), 4 * Line);

    for (FXTextFlag Trim : {F::TrimDots, F::TrimCharacter}) {
        FXTextFlags Flags = Centred;
        Flags.Include(Trim);
        const testing_support::TInk Ink = C.Draw(Box, Four, Flags);
        EXPECT_FALSE(Ink.Outside(Box)) << static_cast<int>(Trim);
        EXPECT_GE(Ink.Right(Middle, Box.Bottom), 0) << "the second line is shown";
        EXPECT_FALSE(Ink.EndsInDots(Box.Top, Middle));
        // Both flags drop the lines that do not fit, but only TrimDots marks the last one shown.
        EXPECT_EQ(Ink.EndsInDots(Middle, Box.Bottom), Trim == F::TrimDots);
        EXPECT_EQ(MeasureTextRect(C.DC, Box, Four, Flags).Height(), 2 * Line)
            << "measured as drawn";
    }

    // A word wider than the box ends in dots inside it.
    const TRect Thin{10, 0, 70, 120};
    const testing_support::TInk Word =
        C.Draw(Thin, L"Extraordinarily long", {F::WordWrap, F::TrimDots});
    EXPECT_FALSE(Word.Outside(Thin));
    EXPECT_TRUE(Word.EndsInDots(Line, 2 * Line));
}

namespace {

// A PNG of 8-bit RGBA pixels (straight alpha), rows unfiltered.
std::vector<std::uint8_t> MakePng(int W, int H,
                                  const std::vector<std::array<std::uint8_t, 4>>& Pixels) {
    std::vector<std::uint8_t> Out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // PNG stores its integers with the highest byte first, so a width of 2 becomes 0, 0, 0, 2.
    auto Be32 = [](std::vector<std::uint8_t>& V, std::uint32_t X) {
        for (int S = 24; S >= 0; S -= 8)
            V.push_back(static_cast<std::uint8_t>(X >> S));
    };
    // The length counts the data alone, while the checksum covers type and data. The two are
    // therefore joined in Body before the sum is taken.
    auto Chunk = [&](const char* Type, const std::vector<std::uint8_t>& Data) {
        Be32(Out, static_cast<std::uint32_t>(Data.size()));
        std::vector<std::uint8_t> Body(Type, Type + 4);
        Body.insert(Body.end(), Data.begin(), Data.end());
        Out.insert(Out.end(), Body.begin(), Body.end());
        Be32(Out,
             static_cast<std::uint32_t>(crc32(0, Body.data(), static_cast<uInt>(Body.size()))));
    };
    std::vector<std::uint8_t> Header;
    Be32(Header, W);
    Be32(Header, H);
    // Eight bits per channel, colour type 6 for RGBA, then the standard compression and filter
    // methods and no interlacing.
    Header.insert(Header.end(), {8, 6, 0, 0, 0});
    Chunk("IHDR", Header);
    std::vector<std::uint8_t> Raw;
    for (int Y = 0; Y < H; ++Y) {
        // Each row begins with its filter type, 0 for none, so the 2 by 1 picture has 1 + 2 * 4 =
        // 9 raw bytes.
        Raw.push_back(0);
        for (int X = 0; X < W; ++X)
            Raw.insert(Raw.end(), Pixels[Y * W + X].begin(), Pixels[Y * W + X].end());
    }
    // The buffer starts at the largest size the packed data can need. compress then writes the
    // real length into Size, and the resize keeps unused bytes out of the chunk.
    uLongf Size = compressBound(static_cast<uLong>(Raw.size()));
    std::vector<std::uint8_t> Packed(Size);
    compress(Packed.data(), &Size, Raw.data(), static_cast<uLong>(Raw.size()));
    Packed.resize(Size);
    Chunk("IDAT", Packed);
    Chunk("IEND", {});
    return Out;
}

} // namespace

TEST(GraphicsPictures, PngToBitmap32AndDrawGraphic) {
    platform::TPngImage Png;
    // One red pixel at alpha 128 beside one opaque green pixel.
    Png.LoadFromBuffer(MakePng(2, 1, {{255, 0, 0, 128}, {0, 255, 0, 255}}));
    platform::TBitmap Bitmap;
    PngToBitmap32(Bitmap, Png, true);
    ASSERT_EQ(Bitmap.GetPixelFormat(), platform::TPixelFormat::pf32bit);
    EXPECT_EQ(Bitmap.GetAlphaFormat(), platform::TAlphaFormat::afPremultiplied);
    const std::uint8_t* Row = Bitmap.ScanLine(0);
    // The bytes are blue, green, red, alpha. Premultiplied, the red becomes 255 * 128 / 255 = 128,
    // and the opaque pixel keeps its values.
    EXPECT_EQ((std::array<int, 4>{Row[0], Row[1], Row[2], Row[3]}),
              (std::array<int, 4>{0, 0, 128, 128}));
    EXPECT_EQ((std::array<int, 4>{Row[4], Row[5], Row[6], Row[7]}),
              (std::array<int, 4>{0, 255, 0, 255}));
    PngToBitmap32(Bitmap, Png, false);
    EXPECT_EQ(Bitmap.ScanLine(0)[2], 255) << "straight alpha keeps the color";
    EXPECT_EQ(Bitmap.GetAlphaFormat(), platform::TAlphaFormat::afDefined);

    platform::TPngImage Empty;
    // The bitmap still holds the previous picture, so a width of 0 shows that an empty PNG
    // replaces it.
    PngToBitmap32(Bitmap, Empty, true);
    EXPECT_EQ(Bitmap.GetWidth(), 0);

    // The half-transparent red pixel, at half opacity, over white.
    Canvas C(20, 10);
    C.Fill(0xFFFFFF);
    platform::TCanvas Target(C.DC);
    int Changes = 0;
    Target.OnChange = [&] { ++Changes; };
    // Each source pixel is stretched over ten columns, and columns 2 and 17 keep clear of the seam
    // at 10. On the left the two opacities multiply, 128 / 255 * 128 / 255, or about a quarter,
    // which takes 64 from white's green. On the right the opaque green at half opacity leaves 127
    // of white's red.
    DrawGraphic(Target, {0, 0, 20, 10}, &Png, 128);
    const RGB3 Left = C.At(2, 5);
    EXPECT_NEAR(Left[0], 255, 2);
    EXPECT_NEAR(Left[1], 255 - 64, 4);
    EXPECT_NEAR(C.At(17, 5)[1], 255, 2);
    EXPECT_NEAR(C.At(17, 5)[0], 127, 4);
    EXPECT_GE(Changes, 1);
    // A null graphic is allowed; the call only has to return.
    DrawGraphic(Target, {0, 0, 20, 10}, nullptr, 128);

    // Both alpha formats a PNG gives still blend through DrawHighQuality.
    for (const bool Premultiply : {true, false}) {
        PngToBitmap32(Bitmap, Png, Premultiply);
        C.Fill(0xFFFFFF);
        // Unscaled, so that no edge is resampled.
        DrawHighQuality(Target, {0, 5, 2, 6}, Bitmap, 255, false);
        const RGB3 Half = C.At(0, 5);
        EXPECT_NEAR(Half[0], 255, 2) << Premultiply;
        EXPECT_NEAR(Half[1], 127, 4) << Premultiply;
        EXPECT_NEAR(Half[2], 127, 4) << Premultiply;
        EXPECT_EQ(C.At(1, 5), (RGB3{0, 255, 0})) << Premultiply;
    }

    // Tiles two pixels wide cover a width of 5 in three steps, starting at 0, 2 and 4.
    const auto Tiles = GetDrawModeRects({0, 0, 5, 1}, &Png, TDrawMode::Tile, 0);
    EXPECT_EQ(Tiles.size(), 3u);
}

TEST(GraphicsCanvas, FontKeepsTheFittedHeight) {
    Canvas C(10, 10);
    platform::TCanvas Target(C.DC);
    Target.GetFont().SetName(L"Tahoma");
    // Given a canvas instead of a DC, the call also leaves the height it found in the canvas's
    // font, so TextExtent below measures with it. The 10 by 10 bitmap is no limit, because nothing
    // is drawn.
    const int Height = FontHeightToFit(Target, L"Fit me", 100, 30);
    EXPECT_EQ(Target.GetFont().GetHeight(), Height);
    const platform::TSize Size = Target.TextExtent(L"Fit me");
    EXPECT_LE(Size.cx, 100);
    EXPECT_LE(Size.cy, 30);
    EXPECT_LT(Height, -10) << "grown beyond the starting size";
}
