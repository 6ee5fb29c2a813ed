/*
 * Paints on a GDI device context whose font, brush and pen are selected only when a drawing call
 * needs them. Drawing methods ask Required for the DC; it selects what is missing and keeps the
 * DC's original object in FOldFont, FOldBrush or FOldPen, so a non-null field means that the
 * canvas's own object is in the DC. That field then drives the way back: the original returns
 * before the object changes, before another DC is set and when the canvas is destroyed. Calls that
 * paint are bracketed by Changing and Changed, while measuring and reading are not.
 */
#include <windows.h>

#include "platform/canvas.h"

#include "platform/picture.h"

#include <vector>

namespace platform {

namespace {

std::vector<POINT> ToPoints(std::span<const TPoint> points) {
    std::vector<POINT> result;
    result.reserve(points.size());
    for (const TPoint& p : points) {
        result.push_back({p.X, p.Y});
    }
    return result;
}

RECT ToRECT(const TRect& r) {
    return {r.Left, r.Top, r.Right, r.Bottom};
}

} // namespace

TCanvas::TCanvas() {
    // GDI does not delete a pen, brush or font properly while a DC still holds it, so the original
    // must be back before a new handle replaces the old. The hooks capture this and therefore
    // depend on the canvas staying at one address.
    FFont.FBeforeChange = [this] { DeselectFont(); };
    FBrush.FBeforeChange = [this] { DeselectBrush(); };
    FPen.FBeforeChange = [this] { DeselectPen(); };
}

TCanvas::TCanvas(HDC dc) : TCanvas() {
    FHandle = dc;
}

// Only deselects; the DC is not freed. A subclass that frees its own DC calls DeselectObjects
// before that, which leaves the three fields null, so this call then touches no DC.
TCanvas::~TCanvas() {
    DeselectObjects();
}

void TCanvas::DeselectFont() {
    if (FOldFont != nullptr) {
        SelectObject(FHandle, FOldFont);
        FOldFont = nullptr;
    }
}

void TCanvas::DeselectBrush() {
    if (FOldBrush != nullptr) {
        SelectObject(FHandle, FOldBrush);
        FOldBrush = nullptr;
    }
}

void TCanvas::DeselectPen() {
    if (FOldPen != nullptr) {
        SelectObject(FHandle, FOldPen);
        FOldPen = nullptr;
    }
}

void TCanvas::DeselectObjects() {
    if (FHandle != nullptr) {
        DeselectFont();
        DeselectBrush();
        DeselectPen();
    }
}

// Works on the bits of state: csPen | csBrush is 6 and leaves the font alone, csHandle is 0 and
// only makes sure that there is a DC.
HDC TCanvas::Required(unsigned state) {
    if (FHandle == nullptr) {
        // The base CreateHandle does nothing, so a plain canvas without a DC ends in the
        // exception.
        CreateHandle();
        if (FHandle == nullptr) {
            throw ECanvasError("Canvas does not allow drawing");
        }
    }
    if ((state & csFont) != 0) {
        if (FOldFont == nullptr) {
            FOldFont = SelectObject(FHandle, FFont.GetHandle());
        }
        // Set on every request, even with the font already selected: the text colour belongs to
        // the DC, not to the font object, and direct GDI calls may have altered it.
        SetTextColor(FHandle, ColorToRGB(FFont.GetColor()));
    }
    if ((state & csBrush) != 0) {
        if (FOldBrush == nullptr) {
            FOldBrush = SelectObject(FHandle, FBrush.GetHandle());
        }
        SetBkColor(FHandle, ColorToRGB(FBrush.GetColor()));
        // The background mode also governs the gaps of styled pens and hatched brushes, which is
        // why line drawing asks for the brush too.
        SetBkMode(FHandle, FBrush.GetStyle() == TBrushStyle::bsClear ? TRANSPARENT : OPAQUE);
    }
    if ((state & csPen) != 0 && FOldPen == nullptr) {
        FOldPen = SelectObject(FHandle, FPen.GetHandle());
    }
    return FHandle;
}

// Direct GDI calls made with this DC do not fire OnChanging or OnChange.
HDC TCanvas::GetHandle() {
    return Required(csFont | csBrush | csPen);
}

void TCanvas::SetHandle(HDC dc) {
    if (dc == FHandle) {
        return;
    }
    // Must run while FHandle is still the old DC, since the saved originals belong to that one. A
    // null dc is accepted and merely detaches the canvas.
    DeselectObjects();
    FHandle = dc;
}

void TCanvas::Changing() {
    if (OnChanging) {
        OnChanging();
    }
}

void TCanvas::Changed() {
    if (OnChange) {
        OnChange();
    }
}

TPoint TCanvas::GetPenPos() {
    POINT p{};
    GetCurrentPositionEx(Required(csHandle), &p);
    return {p.x, p.y};
}

// Paints nothing, so no change is reported.
void TCanvas::MoveTo(int x, int y) {
    MoveToEx(Required(csHandle), x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
    // GDI leaves out the end point: from (0, 0) to (5, 0) pixels 0 to 4 are drawn, and the pen
    // position becomes (5, 0).
    Changing();
    ::LineTo(Required(csPen | csBrush), x, y);
    Changed();
}

void TCanvas::Polyline(std::span<const TPoint> points) {
    const std::vector<POINT> p = ToPoints(points);
    Changing();
    ::Polyline(Required(csPen | csBrush), p.data(), static_cast<int>(p.size()));
    Changed();
}

// GDI closes the figure from the last point to the first, unlike Polyline, and fills it with the
// brush.
void TCanvas::Polygon(std::span<const TPoint> points) {
    const std::vector<POINT> p = ToPoints(points);
    Changing();
    ::Polygon(Required(csPen | csBrush), p.data(), static_cast<int>(p.size()));
    Changed();
}

void TCanvas::FillRect(const TRect& rect) {
    const RECT r = ToRECT(rect);
    // The brush is passed explicitly, yet Required is still needed for the DC and for the
    // background colour behind a hatched brush.
    Changing();
    ::FillRect(Required(csBrush), &r, FBrush.GetHandle());
    Changed();
}

void TCanvas::FrameRect(const TRect& rect) {
    const RECT r = ToRECT(rect);
    Changing();
    ::FrameRect(Required(csBrush), &r, FBrush.GetHandle());
    Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    Changing();
    ::Rectangle(Required(csPen | csBrush), x1, y1, x2, y2);
    Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) {
    Changing();
    ::RoundRect(Required(csPen | csBrush), x1, y1, x2, y2, cornerWidth, cornerHeight);
    Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    Changing();
    ::Ellipse(Required(csPen | csBrush), x1, y1, x2, y2);
    Changed();
}

void TCanvas::TextOut(int x, int y, const std::wstring& text) {
    Changing();
    HDC dc = Required(csFont | csBrush);
    ::TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
    // GDI does not move the pen position by default, so the width is measured and added: text 40
    // wide written at x = 10 leaves the pen at (50, y).
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    MoveToEx(dc, x + extent.cx, y, nullptr);
    Changed();
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const std::wstring& text) {
    const RECT r = ToRECT(rect);
    Changing();
    HDC dc = Required(csFont | csBrush);
    UINT options = ETO_CLIPPED;
    // The opaque option fills the rectangle with the background colour, which Required has just
    // taken from the brush.
    if (FBrush.GetStyle() != TBrushStyle::bsClear) {
        options |= ETO_OPAQUE;
    }
    ::ExtTextOutW(dc, x, y, options, &r, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    Changed();
}

int TCanvas::TextRect(TRect& rect, const std::wstring& text, TTextFormat format) {
    RECT r = ToRECT(rect);
    // Measuring leaves the surface untouched, so it fires no events; only then is the caller's
    // rect overwritten, as a drawing call works on the copy r.
    const bool draws = (format & tfCalcRect) == 0;
    if (draws) {
        Changing();
    }
    const int height = ::DrawTextW(Required(csFont | csBrush), text.c_str(),
                                   static_cast<int>(text.size()), &r, format);
    if (draws) {
        Changed();
    } else {
        rect = {r.left, r.top, r.right, r.bottom};
    }
    return height;
}

TSize TCanvas::TextExtent(const std::wstring& text) {
    SIZE extent{};
    GetTextExtentPoint32W(Required(csFont), text.c_str(), static_cast<int>(text.size()), &extent);
    return {extent.cx, extent.cy};
}

// The events come from StretchDraw; firing them here as well would report one drawing twice.
void TCanvas::Draw(int x, int y, TGraphic& graphic) {
    if (graphic.GetEmpty()) {
        return;
    }
    StretchDraw(TRect::Bounds(x, y, graphic.GetWidth(), graphic.GetHeight()), graphic);
}

void TCanvas::Draw(int x, int y, TGraphic& graphic, std::uint8_t opacity) {
    if (graphic.GetEmpty()) {
        return;
    }
    // This path bypasses StretchDraw and therefore needs its own pair of events.
    Changing();
    graphic.DrawTransparent(*this, TRect::Bounds(x, y, graphic.GetWidth(), graphic.GetHeight()),
                            opacity);
    Changed();
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic& graphic) {
    if (graphic.GetEmpty()) {
        return;
    }
    Changing();
    graphic.Draw(*this, rect);
    Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect) {
    Changing();
    HDC target = Required(csBrush);
    HDC from = source.Required(csBrush);
    // COLORONCOLOR drops surplus rows and columns when shrinking instead of combining them
    // bitwise, which would spoil colours. The previous mode goes back afterwards because the DC
    // may be the caller's.
    const int oldMode = SetStretchBltMode(target, COLORONCOLOR);
    ::StretchBlt(target, dest.Left, dest.Top, dest.Width(), dest.Height(), from, sourceRect.Left,
                 sourceRect.Top, sourceRect.Width(), sourceRect.Height(), FCopyMode);
    SetStretchBltMode(target, oldMode);
    Changed();
}

TColor TCanvas::GetPixel(int x, int y) {
    return ::GetPixel(Required(csHandle), x, y);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    Changing();
    ::SetPixel(Required(csHandle), x, y, ColorToRGB(color));
    Changed();
}

// In logical coordinates; the rectangle stays all zero if GDI fails.
TRect TCanvas::GetClipRect() {
    RECT r{};
    ::GetClipBox(Required(csHandle), &r);
    return {r.left, r.top, r.right, r.bottom};
}

} // namespace platform
