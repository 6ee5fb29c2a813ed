/*
 * Tests the canvas over GDI by drawing into small bitmaps and reading pixels back, and by asking
 * which objects are selected in its device context. Most tests start from a white bitmap, draw in
 * pure colours, then read single pixels or count exact matches inside and outside an expected
 * rectangle. Where the text's own colour is counted, smoothing is off, since blended edge pixels
 * would match no exact colour. Other tests cover font changes while a handle is in use, device
 * contexts that the canvas only borrows, and the size and weight of a font used in place of Segoe
 * UI.
 */
#include <windows.h>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/font_stand_in.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

// A white 24-bit bitmap.
struct White : TBitmap {
    // With 24 bits per pixel a colour reads back exactly as it was drawn. The brush stays solid
    // white afterwards, so a test that wants another fill or a clear text background has to set
    // it.
    White(int w, int h) : TBitmap(w, h, TPixelFormat::pf24bit) {
        GetCanvas().GetBrush().SetColor(clWhite);
        GetCanvas().FillRect({0, 0, w, h});
    }
};

// Pixels of the given colour inside and outside a rectangle.
struct TCount {
    int Inside = 0;
    int Outside = 0;
};

// Reads every pixel of the w by h bitmap and counts only exact matches, so w and h must be the
// bitmap's own size. Both counts are needed: one shows that something was drawn, the other that
// nothing was drawn elsewhere.
TCount CountColor(TCanvas& canvas, TRect area, int w, int h, TColor color) {
    TCount count;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (canvas.GetPixel(x, y) == color) {
                (area.Contains({x, y}) ? count.Inside : count.Outside)++;
            }
        }
    }
    return count;
}

TEST(Canvas, ShapesAreOutlinedWithThePenAndFilledWithTheBrush) {
    White bitmap(20, 20);
    TCanvas& c = bitmap.GetCanvas();
    c.GetPen().SetColor(clRed);
    c.GetBrush().SetColor(clLime);
    c.Rectangle(2, 2, 10, 10);
    EXPECT_EQ(c.GetPixel(2, 2), clRed);
    EXPECT_EQ(c.GetPixel(9, 9), clRed); // right and bottom are exclusive
    EXPECT_EQ(c.GetPixel(5, 5), clLime);
    EXPECT_EQ(c.GetPixel(10, 10), clWhite);

    c.GetBrush().SetStyle(TBrushStyle::bsClear);
    c.GetPen().SetColor(clBlue);
    c.Rectangle(11, 2, 18, 9);
    EXPECT_EQ(c.GetPixel(11, 2), clBlue);
    // The clear brush must leave the inside of the outline untouched, so the white of the bitmap
    // still shows.
    EXPECT_EQ(c.GetPixel(14, 5), clWhite);

    c.GetBrush().SetColor(clBlue); // a colour makes a clear brush solid again
    EXPECT_EQ(c.GetBrush().GetStyle(), TBrushStyle::bsSolid);
    c.FillRect({12, 12, 15, 15});
    EXPECT_EQ(c.GetPixel(12, 12), clBlue);
    EXPECT_EQ(c.GetPixel(15, 15), clWhite);

    c.GetPen().SetColor(clRed);
    c.GetPen().SetWidth(1);
    c.MoveTo(0, 19);
    c.LineTo(5, 19);
    EXPECT_EQ(c.GetPixel(0, 19), clRed);
    EXPECT_EQ(c.GetPixel(4, 19), clRed);
    // GDI's LineTo leaves out the end point, so a line from 0 to 5 paints columns 0 to 4, while
    // the pen position still moves to 5.
    EXPECT_EQ(c.GetPixel(5, 19), clWhite);
    EXPECT_EQ(c.GetPenPos(), (TPoint{5, 19}));

    c.GetBrush().SetColor(clBtnFace);
    c.FillRect({0, 0, 1, 1});
    // clBtnFace names a system colour instead of holding its value, so it has to be looked up
    // before drawing. The expected value comes from the running system, since it depends on the
    // user's settings.
    EXPECT_EQ(c.GetPixel(0, 0), GetSysColor(COLOR_BTNFACE));
}

TEST(Canvas, TextIsDrawnInTheFontColourWithinItsExtent) {
    White bitmap(120, 40);
    TCanvas& c = bitmap.GetCanvas();
    c.GetFont().SetHeight(-16);
    c.GetFont().SetColor(clRed);
    c.GetFont().SetQuality(TFontQuality::fqNonAntialiased);
    // A clear brush makes the text background transparent, so only the glyphs change pixels.
    c.GetBrush().SetStyle(TBrushStyle::bsClear);
    const TSize one = c.TextExtent(L"W");
    const TSize three = c.TextExtent(L"WWW");
    EXPECT_GT(one.cx, 0);
    EXPECT_GT(three.cx, 2 * one.cx);
    // A negative font height asks for characters of that size, and the cell adds its leading on
    // top, so 16 is a lower bound and not the exact height.
    EXPECT_GE(three.cy, 16);
    EXPECT_EQ(c.TextExtent(L"").cx, 0);

    c.TextOut(4, 3, L"WWW");
    const TCount red = CountColor(c, TRect::Bounds(4, 3, three.cx, three.cy), 120, 40, clRed);
    EXPECT_GT(red.Inside, 20);
    EXPECT_EQ(red.Outside, 0);
    EXPECT_EQ(c.GetPenPos(), (TPoint{4 + three.cx, 3}));

    // An opaque brush paints the text background.
    c.GetBrush().SetColor(clBlue);
    // Setting the colour made the brush solid again. The corner of the text cell is checked
    // because the background fills the whole cell there.
    c.TextOut(4, 22, L"W");
    EXPECT_EQ(c.GetPixel(4, 22), clBlue);
}

TEST(Canvas, FontChangesApplyEvenAfterTheHandleWasTaken) {
    White bitmap(10, 10);
    TCanvas& c = bitmap.GetCanvas();
    // Taking the handle selects the font, so the later changes have to replace an object that is
    // in use.
    HDC dc = c.GetHandle(); // font selected into the DC
    const HFONT before = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
    EXPECT_EQ(before, c.GetFont().GetHandle());
    const int small = c.TextHeight(L"Ag");

    c.GetFont().SetHeight(-40);
    EXPECT_GT(c.TextHeight(L"Ag"), small + 15);
    // The old font left the DC before it was deleted, so it is really gone.
    EXPECT_EQ(GetObjectType(before), 0u);
    EXPECT_EQ(GetCurrentObject(c.GetHandle(), OBJ_FONT), c.GetFont().GetHandle());

    const int regular = c.TextWidth(L"mmmm");
    c.GetFont().SetStyle(TFontStyle::fsBold);
    EXPECT_GT(c.TextWidth(L"mmmm"), regular);

    TFont other;
    other.SetHeight(-40);
    other.SetStyle(TFontStyle::fsBold);
    int changes = 0;
    // Attached only now, so the changes made above are not counted.
    c.GetFont().OnChange = [&] { ++changes; };
    c.SetFont(other); // equal in every attribute
    EXPECT_EQ(changes, 0);
    other.SetSize(9);
    c.SetFont(other);
    EXPECT_EQ(changes, 1);
    // A point is 1/72 inch, so 9 * 96 / 72 = 12, and the minus sign marks a character height.
    EXPECT_EQ(c.GetFont().GetHeight(), -12); // 9 pt at 96 dpi
}

TEST(Canvas, TextRectMeasuresWithoutDrawingAndAlignsWhenDrawing) {
    White bitmap(100, 30);
    TCanvas& c = bitmap.GetCanvas();
    c.GetFont().SetHeight(-14);
    c.GetFont().SetColor(clBlack);
    c.GetFont().SetQuality(TFontQuality::fqNonAntialiased);
    c.GetBrush().SetStyle(TBrushStyle::bsClear);

    TRect measured{0, 0, 100, 30};
    // tfCalcRect shrinks the rectangle to the size of the text and draws nothing, which the count
    // of black pixels confirms.
    c.TextRect(measured, L"Hi", tfCalcRect | tfSingleLine);
    EXPECT_EQ(measured.Width(), c.TextWidth(L"Hi"));
    EXPECT_EQ(CountColor(c, {0, 0, 100, 30}, 100, 30, clBlack).Inside, 0);

    // A fresh rectangle is needed, since the measured one has been shrunk and would leave no room
    // to centre in.
    TRect box{0, 0, 100, 30};
    c.TextRect(box, L"Hi", tfCenter | tfVerticalCenter | tfSingleLine);
    const int left = (100 - measured.Width()) / 2;
    const int top = (30 - measured.Height()) / 2;
    const TCount black = CountColor(
        c, TRect::Bounds(left, top, measured.Width(), measured.Height()), 100, 30, clBlack);
    EXPECT_GT(black.Inside, 5);
    EXPECT_EQ(black.Outside, 0);

    // The clipped variant does not paint outside its rectangle.
    White clipped(40, 20);
    clipped.GetCanvas().GetBrush().SetColor(clLime);
    // Six letters are far wider than the 10 pixel rectangle, so the text would run over its right
    // edge if it were not clipped. The rectangle covers 10 * 20 = 200 pixels, and the other 600
    // must all stay white.
    clipped.GetCanvas().TextRect({0, 0, 10, 20}, 0, 0, L"WWWWWW");
    EXPECT_EQ(clipped.GetCanvas().GetPixel(5, 10), clLime);
    EXPECT_EQ(CountColor(clipped.GetCanvas(), {0, 0, 10, 20}, 40, 20, clWhite).Outside,
              40 * 20 - 200);
}

TEST(Canvas, CopyRectCopiesAndStretches) {
    TBitmap source(2, 2, TPixelFormat::pf24bit);
    TCanvas& s = source.GetCanvas();
    s.SetPixel(0, 0, clRed);
    s.SetPixel(1, 0, clLime);
    s.SetPixel(0, 1, clBlue);
    s.SetPixel(1, 1, clWhite);
    White target(6, 6);
    // Two pixels are stretched over four each way, so every source pixel becomes a 2 by 2 block.
    // Source (1, 0) lands on columns 4 and 5 of rows 2 and 3, which is why (5, 2) is lime.
    target.GetCanvas().CopyRect({2, 2, 6, 6}, s, {0, 0, 2, 2});
    TCanvas& t = target.GetCanvas();
    EXPECT_EQ(t.GetPixel(1, 1), clWhite);
    EXPECT_EQ(t.GetPixel(2, 2), clRed);
    EXPECT_EQ(t.GetPixel(3, 3), clRed);
    EXPECT_EQ(t.GetPixel(5, 2), clLime);
    EXPECT_EQ(t.GetPixel(2, 5), clBlue);
    // Copies just the one source pixel at (1, 0), which shows that the offset of the source
    // rectangle is respected.
    target.GetCanvas().CopyRect({0, 0, 1, 1}, s, {1, 0, 2, 1});
    EXPECT_EQ(t.GetPixel(0, 0), clLime);
}

TEST(Canvas, ForeignDeviceContextsGetTheirObjectsBack) {
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    const HGDIOBJ originalFont = GetCurrentObject(first, OBJ_FONT);
    const HGDIOBJ originalBrush = GetCurrentObject(first, OBJ_BRUSH);
    {
        TCanvas canvas(first);
        canvas.GetBrush().SetColor(clRed);
        EXPECT_NE(GetCurrentObject(canvas.GetHandle(), OBJ_FONT), originalFont);
        // Moving to another device context must first give the old one back the objects it came
        // with, which the next two checks confirm.
        canvas.SetHandle(second);
        EXPECT_EQ(GetCurrentObject(first, OBJ_FONT), originalFont);
        EXPECT_EQ(GetCurrentObject(first, OBJ_BRUSH), originalBrush);
        EXPECT_EQ(GetCurrentObject(canvas.GetHandle(), OBJ_BRUSH), canvas.GetBrush().GetHandle());
    }
    // The canvas has been destroyed by now. A new device context starts with the stock white
    // brush, so finding it here shows that the destructor put it back.
    EXPECT_EQ(GetCurrentObject(second, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    // The canvas only borrowed both contexts, so the test deletes them itself.
    DeleteDC(first);
    DeleteDC(second);

    TCanvas none;
    EXPECT_THROW(none.FillRect({0, 0, 1, 1}), ECanvasError);
}

} // namespace

namespace {

TEXTMETRICW MetricsOf(platform::TFont& Font) {
    HDC Screen = GetDC(nullptr);
    HGDIOBJ Old = SelectObject(Screen, Font.GetHandle());
    TEXTMETRICW Metrics{};
    GetTextMetricsW(Screen, &Metrics);
    // The font must leave the device context before its owner deletes it, so the old object goes
    // back before the context is released.
    SelectObject(Screen, Old);
    ReleaseDC(nullptr, Screen);
    return Metrics;
}

} // namespace

TEST(Canvas, ASegoeStandInKeepsTheCharacterSizeAndWeightOfTheFace) {
    if (platform::FontIsItself(L"Segoe UI"))
        GTEST_SKIP() << "the face itself is installed";
    // A positive height is that of the whole cell and a negative one that of the character. In
    // Segoe UI the character takes about three quarters of the cell, so 24 gives 18 and 133 gives
    // 100. The lower-case name must be matched as well.
    struct Case {
        const wchar_t* Face;
        int Height;
        int CharacterHeight; // tmHeight - tmInternalLeading
        LONG Weight;
    } const Cases[] = {
        {L"Segoe UI", 24, 18, FW_NORMAL}, // a 24 px cell of Segoe UI holds an 18 px character
        {L"segoe ui", 133, 100, FW_NORMAL},
        {L"Segoe UI", -16, 16, FW_NORMAL}, // a character height stays as it is
        {L"Segoe UI Semibold", 24, 18, FW_SEMIBOLD},
    };
    for (const Case& C : Cases) {
        platform::TFont Font;
        Font.SetName(C.Face);
        Font.SetHeight(C.Height);
        const TEXTMETRICW M = MetricsOf(Font);
        EXPECT_NEAR(M.tmHeight - M.tmInternalLeading, C.CharacterHeight, 1)
            << static_cast<const void*>(C.Face) << " " << C.Height;
        EXPECT_GE(M.tmWeight, C.Weight) << C.Height; // Wine makes up semibold as bold
        // The upper limit tells the weights apart: normal is 400 and must stay below 600, while
        // semibold is 600 and may reach 700, which is bold.
        EXPECT_LT(M.tmWeight, C.Weight + 200) << C.Height;
    }
    platform::TFont Other; // any other face keeps the cell height it asks for
    Other.SetName(L"Arial");
    Other.SetHeight(24);
    EXPECT_NEAR(MetricsOf(Other).tmHeight, 24, 1);
}
