/*
 * Paints a status symbol on a filled ellipse in the control's back buffer. The setters ignore an
 * unchanged value and otherwise ask for a new layout pass. UpdateRects stores the rectangles and
 * UpdateColors fills FDrawColors; PaintBuffer reads both, so they must have run before it.
 * PaintBuffer lays down background and disc, then PaintSymbol strokes the simple shapes itself and
 * leaves letters to PaintText and the star to PaintStar. The shapes are fractions of the content
 * rectangle, so they scale with the control.
 */
#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

#include "toolkit/controls/standard_icon.h"

#include "toolkit/drawing/glyphs.h"
#include "toolkit/drawing/graphics.h"
#include "toolkit/theme/theme_manager.h"

#include <algorithm>
#include <cmath>

namespace quill {

// None leaves the switch by its break and ends at clNone, as would a value outside the
// enumeration. PaintBuffer takes clNone as a sign to draw neither disc nor symbol.
TColor StandardIconDiscColor(FXStandardIconType Icon) {
    switch (Icon) {
    case FXStandardIconType::Checkmark:
        return 6277996;
    case FXStandardIconType::Error:
        return 10787327;
    case FXStandardIconType::Question:
    case FXStandardIconType::Information:
        return 14075312;
    case FXStandardIconType::Warning:
    case FXStandardIconType::Star:
        return 57852;
    case FXStandardIconType::None:
        break;
    }
    return clNone;
}

FXStandardIcon::FXStandardIcon(platform::TComponent* AOwner) : FXWindowsControl(AOwner) {
    SetTabStop(false); // a picture takes no focus
    FIcon = FXStandardIconType::Checkmark;
    FPenWidth = 10;
    FProportional = true;
    FUseAccentColor = false;
    // Both colour sets must exist before anything reaches UpdateColors, which dereferences them
    // without a test.
    FDrawColors = std::make_unique<FXColorSet>(this);
    FCustomColors = std::make_unique<FXColorSets>(this);
    SetWidth(60);
    SetHeight(60);
}

void FXStandardIcon::SetProportional(bool Value) {
    if (Value == FProportional)
        return;
    // The width is kept and the height follows it: 80 by 50 becomes 80 by 80. Turning the property
    // off leaves the size as it is.
    if (Value && GetHeight() != GetWidth())
        SetHeight(GetWidth());
    FProportional = Value;
    UpdateRects();
    StandardUpdateLayout();
}

void FXStandardIcon::SetUseAccentColor(bool Value) {
    if (Value == FUseAccentColor)
        return;
    FUseAccentColor = Value;
    StandardUpdateLayout();
}

void FXStandardIcon::SetSelectedIcon(FXStandardIconType Value) {
    if (Value == FIcon)
        return;
    FIcon = Value;
    StandardUpdateLayout();
}

void FXStandardIcon::SetPenWidth(int Value) {
    if (Value == FPenWidth)
        return;
    FPenWidth = Value;
    StandardUpdateLayout();
}

void FXStandardIcon::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // The comparison is with the present size, and the width is tested first. From 60 by 60, a
    // request for 80 by 70 gives 80 by 80, and one for 60 by 40 gives 40 by 40.
    if (FProportional) {
        if (AWidth != GetWidth())
            AHeight = AWidth;
        else if (AHeight != GetHeight())
            AWidth = AHeight;
    }
    FXWindowsControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void FXStandardIcon::UpdateColors() {
    // The theme is loaded first and the custom colours over it, so the custom ones win while they
    // are enabled.
    ThemeManager->LoadColorSet(*FDrawColors);
    if (FCustomColors->GetEnabled())
        FDrawColors->LoadFrom(*FCustomColors, ThemeManager->GetDarkTheme());
}

void FXStandardIcon::UpdateRects() {
    // The disc fills the client rectangle, while the symbol is scaled to the content rectangle.
    DrawRect = GetClientRect();
    MainRect = GetContentRect();
}

void FXStandardIcon::PaintBuffer() {
    SetColor(FDrawColors->GetBackGround());
    PaintBackground(false);
    // The accent does not depend on the icon, so with it None still gets a disc, on which
    // PaintSymbol then draws nothing.
    const TColor Disc = FUseAccentColor ? FDrawColors->GetAccent() : StandardIconDiscColor(FIcon);
    if (Disc == clNone)
        return;
    platform::TCanvas& Canvas = Buffer();
    auto Brush = NewARGBBrush(ColorToARGB(Disc));
    GDIEllipse(Canvas.GetHandle(), DrawRect, Brush.get(), nullptr);
    PaintSymbol(Canvas, MainRect);
    FXWindowsControl::PaintBuffer();
}

void FXStandardIcon::PaintSymbol(platform::TCanvas& Canvas, const TRect& Content) {
    const double w = Content.Width(), h = Content.Height();
    const int x0 = Content.Left, y0 = Content.Top;
    // X and Y take offsets from the content's corner, not absolute positions, and cut the sum to
    // whole pixels.
    auto X = [&](double v) { return static_cast<int>(x0 + v); };
    auto Y = [&](double v) { return static_cast<int>(y0 + v); };
    Canvas.GetBrush().SetStyle(platform::TBrushStyle::bsClear);
    platform::TPen& Pen = Canvas.GetPen();
    Pen.SetStyle(platform::TPenStyle::psSolid);
    Pen.SetColor(FDrawColors->GetForeGround());
    // A width set from outside may be anything; wider than the content shows nothing more.
    const long long Width = static_cast<long long>(Content.Width()) * FPenWidth / 100;
    // A content 60 wide at 10 percent gives a pen of 6, and a negative percentage gives 0. The
    // product is formed in long long so that a huge percentage cannot overflow, and the inner max
    // keeps the upper bound of the clamp from falling below the lower one.
    Pen.SetWidth(static_cast<int>(std::clamp<long long>(Width, 0, std::max(Content.Width(), 0))));
    switch (FIcon) {
    case FXStandardIconType::Checkmark: {
        // For a 60 by 60 content at the origin the corners are (12, 31), (24, 42) and (44, 16).
        const TPoint Points[] = {
            {X(w / 4.9), Y(h / 1.9)}, {X(w / 2.5), Y(h / 1.4)}, {X(w / 1.35), Y(h / 3.6)}};
        Canvas.Polyline(Points);
        break;
    }
    case FXStandardIconType::Error:
        // The two diagonals span the middle third: from 20 to 40 in a content of 60.
        Canvas.MoveTo(X(w / 3), Y(h / 3));
        Canvas.LineTo(X(w - w / 3), Y(h - h / 3));
        Canvas.MoveTo(X(w - w / 3), Y(h / 3));
        Canvas.LineTo(X(w / 3), Y(h - h / 3));
        break;
    case FXStandardIconType::Question:
        PaintText(Canvas.GetHandle(), Content, L"?");
        break;
    case FXStandardIconType::Information:
        PaintText(Canvas.GetHandle(), Content, L"i");
        break;
    case FXStandardIconType::Warning:
        PaintText(Canvas.GetHandle(), Content, L"!");
        break;
    case FXStandardIconType::Star:
        PaintStar(Canvas, Content);
        break;
    case FXStandardIconType::None:
        break;
    }
}

// Bold "Calibri" (or the default UI font where it is missing), sized to the content, centred
// on the content rectangle.
void FXStandardIcon::PaintText(HDC DC, const TRect& Content, const std::wstring& Text) {
    const int w = Content.Width(), h = Content.Height();
    const int Points = static_cast<int>(std::min(w, h) / 1.8);
    // A content of 60 gives 33 points and a height of 44. The negative sign asks for character
    // height rather than cell height. The fixed 96 ties the letter to the content's pixels and not
    // to the screen's resolution.
    HFONT Font = CachedFont(TextFontFace(L"Calibri"), -MulDiv(Points, 96, 72), FW_BOLD);
    HGDIOBJ Old = SelectObject(DC, Font);
    SIZE Extent{0, 0};
    // The extent depends on the selected font, so this has to follow SelectObject.
    GetTextExtentPoint32W(DC, Text.c_str(), static_cast<int>(Text.size()), &Extent);
    const COLORREF OldColor = SetTextColor(DC, ColorToRGB(FDrawColors->GetForeGround()));
    const int OldMode = SetBkMode(DC, TRANSPARENT);
    TextOutW(DC, Content.Left + w / 2 - Extent.cx / 2, Content.Top + h / 2 - Extent.cy / 2,
             Text.c_str(), static_cast<int>(Text.size()));
    // The device context belongs to the back buffer and is used again after this, so its mode,
    // colour and font are put back.
    SetBkMode(DC, OldMode);
    SetTextColor(DC, OldColor);
    SelectObject(DC, Old);
}

void FXStandardIcon::PaintStar(platform::TCanvas& Canvas, const TRect& Content) {
    const int w = Content.Width(), h = Content.Height();
    // c is the side of a regular pentagon whose corners are P0 to P4: 0.809 and 0.588 are the
    // cosine and sine of 36 degrees, and 3.078 / 2 is the height for side 1. A 60 by 60 content at
    // the origin gives c = 26, with the top at (30, 8) and the lower corners at (17, 48) and (43,
    // 48).
    const int c = static_cast<int>(w / 2.25);
    const int a = Content.Left + w / 2;
    const int b = Content.Top + static_cast<int>(std::nearbyint(h / 7.5));
    const int e = static_cast<int>(c * 0.809);
    const int f = static_cast<int>(c * 0.588);
    const int g = static_cast<int>(c * 3.078 / 2);
    const TPoint P0{a, b}, P1{a - e, b + f}, P2{a - c / 2, b + g}, P3{a + c / 2, b + g},
        P4{a + e, b + f};
    // Going to every second corner makes the edges cross into a five-pointed star.
    const TPoint Path[] = {P0, P2, P4, P1, P3};
    Canvas.GetBrush().SetColor(FDrawColors->GetForeGround());
    Canvas.GetPen().SetStyle(platform::TPenStyle::psClear);
    HDC DC = Canvas.GetHandle();
    // The crossing edges go round the middle twice. The alternate fill mode would leave a hole
    // there; winding fills it.
    const int OldMode = SetPolyFillMode(DC, WINDING);
    Canvas.Polygon(Path);
    SetPolyFillMode(DC, OldMode);
    // Back to the clear brush PaintSymbol chose. The pen stays clear, and the next PaintSymbol
    // makes it solid again.
    Canvas.GetBrush().SetStyle(platform::TBrushStyle::bsClear);
}

const platform::TPropertyTable& FXStandardIcon::ClassProperties() {
    using platform::Property;
    using C = FXStandardIcon;
    static const platform::TPropertyTable Table(
        &FXWindowsControl::ClassProperties(),
        {Property(L"CustomColors", &C::GetCustomColors, &C::SetCustomColors),
         Property(L"PaddingFill", &C::GetPaddingFill, &C::SetPaddingFill),
         Property(L"Proportional", &C::GetProportional, &C::SetProportional),
         Property(L"UseAccentColor", &C::GetUseAccentColor, &C::SetUseAccentColor),
         Property(L"SelectedIcon", &C::GetSelectedIcon, &C::SetSelectedIcon),
         Property(L"PenWidth", &C::GetPenWidth, &C::SetPenWidth)});
    return Table;
}

} // namespace quill
