#pragma once
// Colours, fonts, brushes and pens: the values a canvas draws with, each
// owning the GDI handle made from them.

#include <windows.h>

#include "platform/component.h"
#include "platform/types.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace platform {

inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clSystemColor = 0xFF000000;
inline constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
inline constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
inline constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
inline constexpr TColor clBtnText = clSystemColor | COLOR_BTNTEXT;
inline constexpr TColor clHighlight = clSystemColor | COLOR_HIGHLIGHT;

COLORREF ColorToRGB(TColor color);

// Resource exhaustion (no bitmap, DC or font could be made).
class EOutOfResources : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Base of font, brush and pen: OnChange fires after every real change. The
// GDI handle is made on first use and remade after a change.
class TGraphicsObject {
public:
    TGraphicsObject() = default;
    TGraphicsObject(const TGraphicsObject&) = delete;
    TGraphicsObject& operator=(const TGraphicsObject&) = delete;
    virtual ~TGraphicsObject();

    std::function<void()> OnChange;

protected:
    void Changed();
    HGDIOBJ CachedHandle() const { return FHandle; }
    void SetCachedHandle(HGDIOBJ handle) { FHandle = handle; }

private:
    friend class TCanvas;
    void ReleaseHandle();
    HGDIOBJ FHandle = nullptr;
    // Set by the canvas that owns the object: called before every change, so
    // the canvas takes the old handle out of its device context before the
    // handle is deleted, and selects the new one when next drawing.
    std::function<void()> FBeforeChange;
};

enum class TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

class TFontStyles {
public:
    constexpr TFontStyles() = default;
    constexpr TFontStyles(TFontStyle style) : FBits(static_cast<unsigned>(style)) {}
    constexpr TFontStyles operator|(TFontStyles other) const {
        return FromBits(FBits | other.FBits);
    }
    constexpr TFontStyles Without(TFontStyles other) const {
        return FromBits(FBits & ~other.FBits);
    }
    constexpr bool Contains(TFontStyle style) const {
        return (FBits & static_cast<unsigned>(style)) != 0;
    }
    constexpr bool operator==(const TFontStyles&) const = default;

private:
    static constexpr TFontStyles FromBits(unsigned bits) {
        TFontStyles s;
        s.FBits = bits;
        return s;
    }
    unsigned FBits = 0;
};

constexpr TFontStyles operator|(TFontStyle a, TFontStyle b) {
    return TFontStyles(a) | TFontStyles(b);
}

enum class TFontQuality {
    fqDefault,
    fqDraft,
    fqProof,
    fqNonAntialiased,
    fqAntialiased,
    fqClearType,
    fqClearTypeNatural,
};

enum class TFontPitch { fpDefault, fpVariable, fpFixed };

// Also a persistent object, so a control's font is reached by name ("Font.Size").
class TFont : public TGraphicsObject, public TPersistent {
public:
    TFont() = default;

    // Copies every attribute except OnChange; fires OnChange once if any differs.
    void Assign(const TFont& source);
    // Another font as above; anything else (or nothing) fails with EConvertError.
    void Assign(const TPersistent* source) override;

    const std::wstring& GetName() const { return FName; }
    void SetName(const std::wstring& name);
    // Negative: character height in pixels; positive: cell height.
    int GetHeight() const { return FHeight; }
    void SetHeight(int height);
    // In points, through PixelsPerInch.
    int GetSize() const;
    void SetSize(int points);
    int GetPixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int ppi);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor color);
    TFontStyles GetStyle() const { return FStyle; }
    void SetStyle(TFontStyles style);
    TFontQuality GetQuality() const { return FQuality; }
    void SetQuality(TFontQuality quality);
    TFontPitch GetPitch() const { return FPitch; }
    void SetPitch(TFontPitch pitch);
    // Tenths of a degree, counter-clockwise.
    int GetOrientation() const { return FOrientation; }
    void SetOrientation(int orientation);
    BYTE GetCharset() const { return FCharset; }
    void SetCharset(BYTE charset);

    HFONT GetHandle();

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

private:
    // Styles travel by name as their bit mask.
    unsigned GetStyleBits() const;
    void SetStyleBits(unsigned bits);

    std::wstring FName = L"Segoe UI";
    int FHeight = -12;
    int FPixelsPerInch = 96;
    TColor FColor = clWindowText;
    TFontStyles FStyle;
    TFontQuality FQuality = TFontQuality::fqDefault;
    TFontPitch FPitch = TFontPitch::fpDefault;
    int FOrientation = 0;
    BYTE FCharset = DEFAULT_CHARSET;
};

enum class TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross,
};

class TBrush : public TGraphicsObject {
public:
    void Assign(const TBrush& source);

    TColor GetColor() const { return FColor; }
    // Also makes a clear brush solid again, as choosing a colour means painting with it.
    void SetColor(TColor color);
    TBrushStyle GetStyle() const { return FStyle; }
    void SetStyle(TBrushStyle style);

    // The stock null brush for bsClear.
    HBRUSH GetHandle();

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = TBrushStyle::bsSolid;
};

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

class TPen : public TGraphicsObject {
public:
    void Assign(const TPen& source);

    TColor GetColor() const { return FColor; }
    void SetColor(TColor color);
    int GetWidth() const { return FWidth; }
    void SetWidth(int width); // below 1 counts as 1
    TPenStyle GetStyle() const { return FStyle; }
    void SetStyle(TPenStyle style);

    HPEN GetHandle();

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = TPenStyle::psSolid;
};

} // namespace platform
