/*
 * Wraps GDI fonts, brushes and pens as objects whose properties can change at any time. Setters
 * compare the new value with the old and, when it affects the GDI object, drop the cached handle
 * through Changed; GetHandle builds a new one on the next request. The handle belongs to the
 * wrapper, so callers must not delete it or keep it across a property change. Creation failures
 * throw and leave nothing cached, so a later call tries again.
 */
#include <windows.h>

#include "platform/graphics_objects.h"

#include "platform/font_stand_in.h"

#include <algorithm>

namespace platform {

// A colour whose top byte matches clSystemColor carries a system colour index in its low byte:
// index 5 returns GetSysColor(5), the window background. For other values the top byte is dropped.
COLORREF ColorToRGB(TColor color) {
    if ((color & 0xFF000000u) == clSystemColor) {
        return GetSysColor(static_cast<int>(color & 0xFF));
    }
    return color & 0x00FFFFFFu;
}

// Neither FBeforeChange nor OnChange is called on destruction.
TGraphicsObject::~TGraphicsObject() {
    if (FHandle != nullptr) {
        DeleteObject(FHandle);
    }
}

// FBeforeChange must run before the deletion: GDI refuses to delete a pen or brush that is still
// selected into a device context, so this is the chance to deselect it.
void TGraphicsObject::ReleaseHandle() {
    if (FBeforeChange) {
        FBeforeChange();
    }
    if (FHandle != nullptr) {
        DeleteObject(FHandle);
        FHandle = nullptr;
    }
}

// The old handle is gone before OnChange runs, so a listener that calls GetHandle gets one made
// from the new values.
void TGraphicsObject::Changed() {
    ReleaseHandle();
    if (OnChange) {
        OnChange();
    }
}

// ---- TFont

namespace {

// Tells whether the field really changed, so that setting an equal value neither drops a handle
// nor raises an event.
template <typename T>
bool Store(T& field, const T& value) {
    if (field == value) {
        return false;
    }
    field = value;
    return true;
}

BYTE QualityValue(TFontQuality quality) {
    switch (quality) {
    case TFontQuality::fqDraft:
        return DRAFT_QUALITY;
    case TFontQuality::fqProof:
        return PROOF_QUALITY;
    case TFontQuality::fqNonAntialiased:
        return NONANTIALIASED_QUALITY;
    case TFontQuality::fqAntialiased:
        return ANTIALIASED_QUALITY;
    case TFontQuality::fqClearType:
        return CLEARTYPE_QUALITY;
    case TFontQuality::fqClearTypeNatural:
        return CLEARTYPE_NATURAL_QUALITY;
    case TFontQuality::fqDefault:
        break;
    }
    return DEFAULT_QUALITY;
}

} // namespace

void TFont::Assign(const TFont& source) {
    if (&source == this) {
        return;
    }
    bool changed = Store(FName, source.FName);
    // Store stands before the || on purpose. Written the other way round, the first difference
    // would short-circuit the rest and leave those fields uncopied. Gathering the results also
    // means a single Changed for the whole copy.
    changed = Store(FHeight, source.FHeight) || changed;
    changed = Store(FPixelsPerInch, source.FPixelsPerInch) || changed;
    changed = Store(FColor, source.FColor) || changed;
    changed = Store(FStyle, source.FStyle) || changed;
    changed = Store(FQuality, source.FQuality) || changed;
    changed = Store(FPitch, source.FPitch) || changed;
    changed = Store(FOrientation, source.FOrientation) || changed;
    changed = Store(FCharset, source.FCharset) || changed;
    if (changed) {
        Changed();
    }
}

// Anything that is not a TFont, a null pointer included, goes to the base class.
void TFont::Assign(const TPersistent* source) {
    if (auto* font = dynamic_cast<const TFont*>(source)) {
        Assign(*font);
        return;
    }
    TPersistent::Assign(source);
}

void TFont::SetName(const std::wstring& name) {
    if (Store(FName, name)) {
        Changed();
    }
}

void TFont::SetHeight(int height) {
    if (Store(FHeight, height)) {
        Changed();
    }
}

// A negative height means character height and gives a positive size: -12 at 96 pixels per inch is
// 9 points. A positive height, which GDI takes as cell height, comes out as a negative size.
int TFont::GetSize() const {
    return -MulDiv(FHeight, 72, FPixelsPerInch);
}

// Rounded to whole pixels: 10 points at 96 pixels per inch is 13.33, stored as -13, which GetSize
// turns back into 10.
void TFont::SetSize(int points) {
    SetHeight(-MulDiv(points, FPixelsPerInch, 72));
}

// Values of 0 or less are ignored, since GetSize divides by this one. The height in pixels stays
// as it is, so the size in points shifts: -12 is 9 points at 96 but 6 at 144.
void TFont::SetPixelsPerInch(int ppi) {
    if (ppi > 0 && Store(FPixelsPerInch, ppi)) {
        Changed();
    }
}

void TFont::SetColor(TColor color) {
    // The colour is not part of the GDI font: no new handle, only the event.
    if (Store(FColor, color) && OnChange) {
        OnChange();
    }
}

void TFont::SetStyle(TFontStyles style) {
    if (Store(FStyle, style)) {
        Changed();
    }
}

void TFont::SetQuality(TFontQuality quality) {
    if (Store(FQuality, quality)) {
        Changed();
    }
}

void TFont::SetPitch(TFontPitch pitch) {
    if (Store(FPitch, pitch)) {
        Changed();
    }
}

void TFont::SetOrientation(int orientation) {
    if (Store(FOrientation, orientation)) {
        Changed();
    }
}

void TFont::SetCharset(BYTE charset) {
    if (Store(FCharset, charset)) {
        Changed();
    }
}

namespace {

constexpr TFontStyle AllStyles[] = {TFontStyle::fsBold, TFontStyle::fsItalic,
                                    TFontStyle::fsUnderline, TFontStyle::fsStrikeOut};

} // namespace

// The enumerators' own values serve as the bits, which lets the style travel through the property
// table as a plain number.
unsigned TFont::GetStyleBits() const {
    unsigned bits = 0;
    for (TFontStyle style : AllStyles) {
        if (FStyle.Contains(style)) {
            bits |= static_cast<unsigned>(style);
        }
    }
    return bits;
}

// Starts from an empty set, so styles whose bit is missing are switched off; bits that match no
// style are ignored.
void TFont::SetStyleBits(unsigned bits) {
    TFontStyles styles;
    for (TFontStyle style : AllStyles) {
        if ((bits & static_cast<unsigned>(style)) != 0) {
            styles = styles | style;
        }
    }
    SetStyle(styles);
}

// The table is built on the first call and shared by all fonts afterwards.
const TPropertyTable& TFont::ClassProperties() {
    using C = TFont;
    // Size before Height: a copy by name ends with the exact height, not one rounded
    // through points.
    static const TPropertyTable table(
        &TPersistent::ClassProperties(),
        {Property(L"Charset", &C::GetCharset, &C::SetCharset),
         Property(L"Color", &C::GetColor, &C::SetColor),
         Property(L"Size", &C::GetSize, &C::SetSize),
         Property(L"Height", &C::GetHeight, &C::SetHeight),
         Property(L"Name", &C::GetName, &C::SetName),
         Property(L"Orientation", &C::GetOrientation, &C::SetOrientation),
         Property(L"Pitch", &C::GetPitch, &C::SetPitch),
         Property(L"Quality", &C::GetQuality, &C::SetQuality),
         Property(L"Style", &C::GetStyleBits, &C::SetStyleBits)});
    return table;
}

HFONT TFont::GetHandle() {
    if (CachedHandle() == nullptr) {
        LOGFONTW lf{};
        lf.lfHeight = FHeight;
        // Escapement and orientation are in tenths of a degree, so 900 makes text run upwards.
        // Both get the same value because GDI's default graphics mode expects them to be equal.
        lf.lfEscapement = FOrientation;
        lf.lfOrientation = FOrientation;
        lf.lfWeight = FStyle.Contains(TFontStyle::fsBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = FStyle.Contains(TFontStyle::fsItalic) ? TRUE : FALSE;
        lf.lfUnderline = FStyle.Contains(TFontStyle::fsUnderline) ? TRUE : FALSE;
        lf.lfStrikeOut = FStyle.Contains(TFontStyle::fsStrikeOut) ? TRUE : FALSE;
        lf.lfCharSet = FCharset;
        lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
        lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        lf.lfQuality = QualityValue(FQuality);
        lf.lfPitchAndFamily = FPitch == TFontPitch::fpFixed      ? FIXED_PITCH
                              : FPitch == TFontPitch::fpVariable ? VARIABLE_PITCH
                                                                 : DEFAULT_PITCH;
        // At most LF_FACESIZE - 1 = 31 characters are copied. The structure was zeroed, so the
        // terminator is already in place, even for a name that gets cut.
        const std::size_t length = std::min<std::size_t>(FName.size(), LF_FACESIZE - 1);
        std::copy_n(FName.c_str(), length, lf.lfFaceName);
        // Comes last because it may change the height and weight, judging by the face name filled
        // in above.
        UseStandInMetrics(lf);
        HFONT font = CreateFontIndirectW(&lf);
        if (font == nullptr) {
            throw EOutOfResources("Out of system resources: no font could be created");
        }
        SetCachedHandle(font);
    }
    return static_cast<HFONT>(CachedHandle());
}

// ---- TBrush

void TBrush::Assign(const TBrush& source) {
    if (&source == this) {
        return;
    }
    const bool changed = Store(FColor, source.FColor);
    // The style is stored even if the colour already differed, again because Store comes before
    // the ||.
    if (Store(FStyle, source.FStyle) || changed) {
        Changed();
    }
}

// Giving a clear brush a colour also makes it solid, even if the colour is the same as before;
// hatched styles are kept. Both changes raise one notification.
void TBrush::SetColor(TColor color) {
    const bool changed = Store(FColor, color);
    if (Store(FStyle, FStyle == TBrushStyle::bsClear ? TBrushStyle::bsSolid : FStyle) || changed) {
        Changed();
    }
}

void TBrush::SetStyle(TBrushStyle style) {
    if (Store(FStyle, style)) {
        Changed();
    }
}

HBRUSH TBrush::GetHandle() {
    // The stock brush is returned without being cached, so the wrapper never tries to delete it.
    if (FStyle == TBrushStyle::bsClear) {
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    if (CachedHandle() == nullptr) {
        // A system colour is resolved when the brush is made. If the user changes the system
        // colours later, the cached brush keeps the old one until a property change drops it.
        const COLORREF rgb = ColorToRGB(FColor);
        HBRUSH brush = nullptr;
        switch (FStyle) {
        case TBrushStyle::bsHorizontal:
            brush = CreateHatchBrush(HS_HORIZONTAL, rgb);
            break;
        case TBrushStyle::bsVertical:
            brush = CreateHatchBrush(HS_VERTICAL, rgb);
            break;
        case TBrushStyle::bsFDiagonal:
            brush = CreateHatchBrush(HS_FDIAGONAL, rgb);
            break;
        case TBrushStyle::bsBDiagonal:
            brush = CreateHatchBrush(HS_BDIAGONAL, rgb);
            break;
        case TBrushStyle::bsCross:
            brush = CreateHatchBrush(HS_CROSS, rgb);
            break;
        case TBrushStyle::bsDiagCross:
            brush = CreateHatchBrush(HS_DIAGCROSS, rgb);
            break;
        default:
            brush = CreateSolidBrush(rgb);
            break;
        }
        if (brush == nullptr) {
            throw EOutOfResources("Out of system resources: no brush could be created");
        }
        SetCachedHandle(brush);
    }
    return static_cast<HBRUSH>(CachedHandle());
}

// ---- TPen

void TPen::Assign(const TPen& source) {
    if (&source == this) {
        return;
    }
    bool changed = Store(FColor, source.FColor);
    changed = Store(FWidth, source.FWidth) || changed;
    if (Store(FStyle, source.FStyle) || changed) {
        Changed();
    }
}

void TPen::SetColor(TColor color) {
    if (Store(FColor, color)) {
        Changed();
    }
}

// Widths below 1 are stored as 1, so setting 0 on a pen of width 1 changes nothing and raises no
// event.
void TPen::SetWidth(int width) {
    if (Store(FWidth, std::max(width, 1))) {
        Changed();
    }
}

void TPen::SetStyle(TPenStyle style) {
    if (Store(FStyle, style)) {
        Changed();
    }
}

HPEN TPen::GetHandle() {
    if (CachedHandle() == nullptr) {
        int style = PS_SOLID;
        switch (FStyle) {
        case TPenStyle::psDash:
            style = PS_DASH;
            break;
        case TPenStyle::psDot:
            style = PS_DOT;
            break;
        case TPenStyle::psDashDot:
            style = PS_DASHDOT;
            break;
        case TPenStyle::psDashDotDot:
            style = PS_DASHDOTDOT;
            break;
        case TPenStyle::psClear:
            style = PS_NULL;
            break;
        case TPenStyle::psInsideFrame:
            style = PS_INSIDEFRAME;
            break;
        case TPenStyle::psSolid:
            break;
        }
        // GDI draws the dash and dot styles only at width 1; a wider pen made by CreatePen with
        // such a style draws a solid line.
        HPEN pen = CreatePen(style, FWidth, ColorToRGB(FColor));
        if (pen == nullptr) {
            throw EOutOfResources("Out of system resources: no pen could be created");
        }
        SetCachedHandle(pen);
    }
    return static_cast<HPEN>(CachedHandle());
}

} // namespace platform
