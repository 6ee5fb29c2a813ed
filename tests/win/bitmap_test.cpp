/*
 * Tests platform::TBitmap at the level of its bytes and through its canvas: row layout, resizing,
 * format changes, blending, transparency, copying and change reports. Fill paints through the
 * canvas and PutBGRA writes straight into the rows, so most tests put pixels in one way and read
 * them back the other way. ScanLine works on DIB sections and turns a device bitmap into one,
 * which is why a test of device bitmaps reads through the canvas first.
 */
#include <windows.h>

#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

using namespace platform;

// Compares channel by channel. The default tolerance of 2 takes up rounding in blends, and callers
// pass 0 where the colour must be exact. A failure prints the colour in hex with blue in the
// highest byte.
void ExpectColor(TColor got, int r, int g, int b, int tolerance = 2) {
    EXPECT_LE(std::abs(GetRValue(got) - r), tolerance) << std::hex << got;
    EXPECT_LE(std::abs(GetGValue(got) - g), tolerance) << std::hex << got;
    EXPECT_LE(std::abs(GetBValue(got) - b), tolerance) << std::hex << got;
}

void Fill(TBitmap& bitmap, TColor color) {
    bitmap.GetCanvas().GetBrush().SetColor(color);
    bitmap.GetCanvas().FillRect({0, 0, bitmap.GetWidth(), bitmap.GetHeight()});
}

// Writes one pixel directly, because drawing with GDI does not set a chosen alpha. It steps 4
// bytes per pixel, so the bitmap must be pf32bit.
void PutBGRA(TBitmap& bitmap, int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r,
             std::uint8_t a) {
    std::uint8_t* p = bitmap.ScanLine(y) + 4 * x;
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = a;
}

TEST(Bitmap, DibSectionsStoreRowsBottomUpWithRowsPaddedToFourBytes) {
    TBitmap bitmap(3, 2, TPixelFormat::pf24bit);
    EXPECT_EQ(bitmap.GetHandleType(), TBitmapHandleType::bmDIB);
    // 3 pixels of 3 bytes make 9, padded to the next multiple of four, 12.
    EXPECT_EQ(bitmap.BytesPerScanLine(), 12);
    EXPECT_EQ(bitmap.ScanLine(1) - bitmap.ScanLine(0), bitmap.ScanLineStride());
    // The stride is negative because the top row lies last in memory, so going one row down moves
    // 12 bytes back.
    EXPECT_EQ(bitmap.ScanLineStride(), -12);

    bitmap.GetCanvas().GetBrush().SetColor(clRed);
    bitmap.GetCanvas().FillRect({0, 0, 3, 1});
    const std::uint8_t* top = bitmap.ScanLine(0);
    EXPECT_EQ(top[0], 0);   // blue
    EXPECT_EQ(top[2], 255); // red
    // Byte 8 is 2 * 3 + 2, the red of the third pixel.
    EXPECT_EQ(top[8], 255);
    // The fill ended before row 1, as the bottom edge of a rectangle is not included.
    EXPECT_EQ(bitmap.ScanLine(1)[2], 0);

    TBitmap wide(5, 1, TPixelFormat::pf32bit);
    EXPECT_EQ(wide.BytesPerScanLine(), 20);
    PutBGRA(wide, 4, 0, 30, 20, 10, 255);
    ExpectColor(wide.GetCanvas().GetPixel(4, 0), 10, 20, 30, 0);
    EXPECT_THROW(wide.ScanLine(1), std::out_of_range);
}

TEST(Bitmap, SizeChangesKeepTheTopLeftPixelsAndTheSameSizeAllocatesNothing) {
    TBitmap bitmap(4, 4, TPixelFormat::pf32bit);
    TCanvas& canvas = bitmap.GetCanvas();
    canvas.GetHandle(); // a DC holding the bitmap while it is remade
    PutBGRA(bitmap, 1, 1, 10, 20, 30, 40);
    PutBGRA(bitmap, 3, 3, 1, 2, 3, 4);

    // Wider but lower: the pixel at (1, 1) stays, the one at (3, 3) is cut off, and the new
    // columns are zero. Offset 20 in row 0 is column 5, one of the new ones.
    bitmap.SetSize(6, 2);
    EXPECT_EQ(bitmap.GetWidth(), 6);
    EXPECT_EQ(bitmap.GetHeight(), 2);
    EXPECT_EQ(std::memcmp(bitmap.ScanLine(1) + 4, "\x0a\x14\x1e\x28", 4), 0); // alpha kept too
    EXPECT_EQ(std::memcmp(bitmap.ScanLine(0) + 20, "\0\0\0\0", 4), 0);

    const long allocations = TBitmap::AllocationCount();
    const HBITMAP handle = bitmap.GetHandle();
    bitmap.SetSize(6, 2);
    // Neither call changes the size, so the count of allocations and the handle must stay as they
    // are.
    bitmap.SetWidth(6);
    EXPECT_EQ(TBitmap::AllocationCount(), allocations);
    EXPECT_EQ(bitmap.GetHandle(), handle);

    // The canvas draws into the new bitmap, not the freed one.
    canvas.GetBrush().SetColor(clLime);
    canvas.FillRect({5, 1, 6, 2});
    EXPECT_EQ(bitmap.ScanLine(1)[4 * 5 + 1], 255);

    // A negative width makes the bitmap empty with no handle, and does not raise an error. The
    // same canvas reference works again after the next resize.
    bitmap.SetSize(-3, 2);
    EXPECT_TRUE(bitmap.GetEmpty());
    EXPECT_EQ(bitmap.GetHandle(), nullptr);
    bitmap.SetSize(2, 2);
    Fill(bitmap, clBlue);
    ExpectColor(canvas.GetPixel(1, 1), 0, 0, 255, 0);
}

TEST(Bitmap, SizesWhosePixelsNoThirtyTwoBitCountHoldsAreRefusedAndTheOldPixelsStay) {
    // Wine would make some of these with a size wrapped round, and writing them would crash.
    const struct {
        int Width, Height;
        TPixelFormat Format;
    } Cases[] = {{32767, 32767, TPixelFormat::pf32bit},
                 {65536, 8192, TPixelFormat::pf32bit},
                 {30000, 30000, TPixelFormat::pf24bit},
                 {std::numeric_limits<int>::max(), 1, TPixelFormat::pf32bit},
                 {32767, 32767, TPixelFormat::pfDevice}};
    // Each size needs more bytes than a signed 32-bit count can hold, 2,147,483,647. The closest
    // is 65536 * 8192 * 4 = 2,147,483,648, just one over. The refused call must leave the old 2 x
    // 2 bitmap intact.
    for (const auto& C : Cases) {
        TBitmap bitmap(2, 2, C.Format);
        EXPECT_THROW(bitmap.SetSize(C.Width, C.Height), EOutOfResources) << C.Width;
        EXPECT_EQ(bitmap.GetWidth(), 2);
        EXPECT_NE(bitmap.GetHandle(), nullptr);
    }
}

TEST(Bitmap, PixelFormatChangesConvertThePixels) {
    TBitmap bitmap(3, 3, TPixelFormat::pf32bit);
    Fill(bitmap, RGB(10, 200, 30));
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    EXPECT_EQ(bitmap.BytesPerScanLine(), 12);
    // Offset 3 * 2 + 1 is the green byte of the last pixel in the last row.
    EXPECT_EQ(bitmap.ScanLine(2)[3 * 2 + 1], 200);

    bitmap.SetPixelFormat(TPixelFormat::pfDevice);
    EXPECT_EQ(bitmap.GetHandleType(), TBitmapHandleType::bmDDB);
    // Read through the canvas first, because the ScanLine call below ends the bitmap's life as a
    // device bitmap.
    ExpectColor(bitmap.GetCanvas().GetPixel(2, 2), 10, 200, 30, 0);
    // Direct access turns it into a 32-bit section with the same pixels.
    EXPECT_EQ(bitmap.ScanLine(0)[1], 200);
    EXPECT_EQ(bitmap.GetPixelFormat(), TPixelFormat::pf32bit);
}

TEST(Bitmap, DrawBlendsThirtyTwoBitPixelsByTheirAlphaFormat) {
    struct Case {
        TAlphaFormat format;
        std::uint8_t red, alpha; // the one source pixel, blue and green 0
        int expectRed, expectBlue;
    };
    const Case cases[] = {
        {TAlphaFormat::afPremultiplied, 128, 128, 128, 127},
        {TAlphaFormat::afDefined, 255, 128, 128, 127}, // straight alpha premultiplied on the way
        {TAlphaFormat::afIgnored, 255, 0, 255, 0},     // the fourth byte is not read
    };
    // A premultiplied red of 128 at alpha 128 is added to blue * (255 - 128) / 255 = 127. Straight
    // red becomes 255 * 128 / 255 = 128 and gives the same result. With the alpha ignored, red
    // covers all although its fourth byte is 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        TBitmap target(4, 4, TPixelFormat::pf24bit);
        Fill(target, clBlue);
        TBitmap source(1, 1, TPixelFormat::pf32bit);
        source.SetAlphaFormat(c.format);
        PutBGRA(source, 0, 0, 0, 0, c.red, c.alpha);
        // Stretches the single pixel over columns and rows 1 and 2. The corners at (0, 0) and (3,
        // 3) lie outside and must stay blue.
        target.GetCanvas().StretchDraw({1, 1, 3, 3}, source);
        ExpectColor(target.GetCanvas().GetPixel(2, 2), c.expectRed, 0, c.expectBlue);
        ExpectColor(target.GetCanvas().GetPixel(0, 0), 0, 0, 255, 0);
        ExpectColor(target.GetCanvas().GetPixel(3, 3), 0, 0, 255, 0);
    }
}

TEST(Bitmap, ConstantOpacityCombinesWithPixelAlpha) {
    TBitmap target(2, 2, TPixelFormat::pf24bit);
    Fill(target, clBlack);
    TBitmap white(2, 2, TPixelFormat::pf24bit);
    Fill(white, clWhite);
    // White over black at opacity 128 gives 255 * 128 / 255 = 128.
    target.GetCanvas().Draw(0, 0, white, 128);
    ExpectColor(target.GetCanvas().GetPixel(1, 1), 128, 128, 128);

    Fill(target, clBlack);
    TBitmap half(1, 1, TPixelFormat::pf32bit);
    half.SetAlphaFormat(TAlphaFormat::afPremultiplied);
    PutBGRA(half, 0, 0, 128, 128, 128, 128); // white at alpha 128
    // Both factors apply: the premultiplied 128 times 128 / 255 gives about 64.
    target.GetCanvas().Draw(0, 0, half, 128);
    ExpectColor(target.GetCanvas().GetPixel(0, 0), 64, 64, 64);
}

TEST(Bitmap, TransparentBitmapLeavesOutItsBottomLeftColour) {
    TBitmap source(2, 2, TPixelFormat::pf24bit);
    Fill(source, clRed);
    // (0, 1) is the bottom left pixel, so lime becomes the transparent colour by default. Red
    // remains at (0, 0) and (1, 1).
    source.GetCanvas().SetPixel(0, 1, clLime);
    source.GetCanvas().SetPixel(1, 0, clLime);
    source.SetTransparent(true);
    EXPECT_EQ(source.GetTransparentColor(), clLime);

    TBitmap target(2, 2, TPixelFormat::pf24bit);
    Fill(target, clBlue);
    target.GetCanvas().Draw(0, 0, source);
    ExpectColor(target.GetCanvas().GetPixel(0, 0), 255, 0, 0, 0);
    ExpectColor(target.GetCanvas().GetPixel(1, 0), 0, 0, 255, 0);
    ExpectColor(target.GetCanvas().GetPixel(0, 1), 0, 0, 255, 0);

    // An explicit colour takes the place of the one from the corner. Now the red pixels are left
    // out and the lime ones are drawn.
    source.SetTransparentColor(clRed);
    Fill(target, clBlue);
    target.GetCanvas().Draw(0, 0, source);
    ExpectColor(target.GetCanvas().GetPixel(0, 0), 0, 0, 255, 0);
    ExpectColor(target.GetCanvas().GetPixel(1, 0), 0, 255, 0, 0);
}

TEST(Bitmap, AssignAndCloneCopyPixelsAndFormatIndependently) {
    TBitmap source(3, 2, TPixelFormat::pf32bit);
    source.SetAlphaFormat(TAlphaFormat::afPremultiplied);
    PutBGRA(source, 2, 1, 5, 6, 7, 8);
    TBitmap copy;
    copy.Assign(source);
    EXPECT_EQ(copy.GetWidth(), 3);
    EXPECT_EQ(copy.GetPixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(copy.GetAlphaFormat(), TAlphaFormat::afPremultiplied);
    EXPECT_EQ(std::memcmp(copy.ScanLine(1) + 8, "\x05\x06\x07\x08", 4), 0);
    // Clears the source after the copy was made. The copy still holds 5, so the two do not share
    // pixels.
    PutBGRA(source, 2, 1, 0, 0, 0, 0);
    EXPECT_EQ(copy.ScanLine(1)[8], 5);

    TBitmap device(2, 2, TPixelFormat::pfDevice);
    Fill(device, clLime);
    const auto clone = device.Clone();
    // Clone returns the base type. Casting to a reference throws if the clone were of another
    // class, which fails the test.
    auto& cloned = dynamic_cast<TBitmap&>(*clone);
    EXPECT_EQ(cloned.GetHandleType(), TBitmapHandleType::bmDDB);
    ExpectColor(cloned.GetCanvas().GetPixel(1, 1), 0, 255, 0, 0);
}

TEST(Bitmap, DrawingOnItsCanvasAndResizingReportAChange) {
    TBitmap bitmap(2, 2, TPixelFormat::pf24bit);
    int changes = 0;
    bitmap.OnChange = [&] { ++changes; };
    bitmap.GetCanvas().FillRect({0, 0, 1, 1});
    EXPECT_EQ(changes, 1);
    bitmap.SetSize(3, 3);
    EXPECT_EQ(changes, 2);
    // The same size again is no change, so the count stays at 2.
    bitmap.SetSize(3, 3);
    EXPECT_EQ(changes, 2);
}

} // namespace
