#pragma once
// A drawing surface over a device context, with the font, brush and pen it
// draws with. The canvas selects its objects into the DC when it draws and
// takes them out again before they change or the DC goes.

#include <windows.h>

#include "platform/graphics_objects.h"
#include "platform/types.h"

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>

namespace platform {

class TGraphic;

// Flags of TextRect with a format, the DrawText flags by their platform names.
using TTextFormat = unsigned;
inline constexpr TTextFormat tfBottom = DT_BOTTOM;
inline constexpr TTextFormat tfCalcRect = DT_CALCRECT;
inline constexpr TTextFormat tfCenter = DT_CENTER;
inline constexpr TTextFormat tfEditControl = DT_EDITCONTROL;
inline constexpr TTextFormat tfEndEllipsis = DT_END_ELLIPSIS;
inline constexpr TTextFormat tfPathEllipsis = DT_PATH_ELLIPSIS;
inline constexpr TTextFormat tfExpandTabs = DT_EXPANDTABS;
inline constexpr TTextFormat tfExternalLeading = DT_EXTERNALLEADING;
inline constexpr TTextFormat tfLeft = DT_LEFT;
inline constexpr TTextFormat tfNoClip = DT_NOCLIP;
inline constexpr TTextFormat tfNoPrefix = DT_NOPREFIX;
inline constexpr TTextFormat tfRight = DT_RIGHT;
inline constexpr TTextFormat tfRtlReading = DT_RTLREADING;
inline constexpr TTextFormat tfSingleLine = DT_SINGLELINE;
inline constexpr TTextFormat tfTop = DT_TOP;
inline constexpr TTextFormat tfVerticalCenter = DT_VCENTER;
inline constexpr TTextFormat tfWordBreak = DT_WORDBREAK;
inline constexpr TTextFormat tfHidePrefix = DT_HIDEPREFIX;
inline constexpr TTextFormat tfWordEllipsis = DT_WORD_ELLIPSIS;

// Drawing on a canvas that has no device context.
class ECanvasError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TCanvas {
public:
    TCanvas();
    // Draws on dc, which stays the caller's.
    explicit TCanvas(HDC dc);
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    virtual ~TCanvas();

    // The device context with font, brush and pen selected, ready for direct GDI calls.
    HDC GetHandle();
    // Takes the objects out of the previous DC first. The DC is not owned.
    void SetHandle(HDC dc);
    bool HandleAllocated() const { return FHandle != nullptr; }

    TFont& GetFont() { return FFont; }
    void SetFont(const TFont& font) { FFont.Assign(font); }
    TBrush& GetBrush() { return FBrush; }
    void SetBrush(const TBrush& brush) { FBrush.Assign(brush); }
    TPen& GetPen() { return FPen; }
    void SetPen(const TPen& pen) { FPen.Assign(pen); }
    TPoint GetPenPos();
    void SetPenPos(TPoint position) { MoveTo(position.X, position.Y); }
    // Raster operation of CopyRect (SRCCOPY by default).
    DWORD GetCopyMode() const { return FCopyMode; }
    void SetCopyMode(DWORD mode) { FCopyMode = mode; }

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(std::span<const TPoint> points);
    void Polygon(std::span<const TPoint> points);
    // Fills with the brush only; no outline.
    void FillRect(const TRect& rect);
    // Outlines with the brush colour, one pixel wide.
    void FrameRect(const TRect& rect);
    // Outlined with the pen, filled with the brush.
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& rect) { Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight);
    void RoundRect(const TRect& rect, int cornerWidth, int cornerHeight) {
        RoundRect(rect.Left, rect.Top, rect.Right, rect.Bottom, cornerWidth, cornerHeight);
    }
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& rect) { Ellipse(rect.Left, rect.Top, rect.Right, rect.Bottom); }

    // Text in the font colour; the background is painted with the brush unless
    // the brush is clear. TextOut leaves the pen position after the text.
    void TextOut(int x, int y, const std::wstring& text);
    // Text at (x, y) clipped to rect, whose background is filled with the brush
    // unless the brush is clear.
    void TextRect(const TRect& rect, int x, int y, const std::wstring& text);
    // Text laid out in rect by the format; with tfCalcRect nothing is drawn and
    // rect receives the size the text needs. Returns the height of the text.
    int TextRect(TRect& rect, const std::wstring& text, TTextFormat format);
    TSize TextExtent(const std::wstring& text);
    int TextWidth(const std::wstring& text) { return TextExtent(text).cx; }
    int TextHeight(const std::wstring& text) { return TextExtent(text).cy; }

    // The graphic at its own size with its top-left corner at (x, y).
    void Draw(int x, int y, TGraphic& graphic);
    // The same, blended with one constant opacity for the whole graphic.
    void Draw(int x, int y, TGraphic& graphic, std::uint8_t opacity);
    void StretchDraw(const TRect& rect, TGraphic& graphic);
    // Copies (stretching when the sizes differ) with the copy mode.
    void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect);

    TColor GetPixel(int x, int y);
    void SetPixel(int x, int y, TColor color);
    TRect GetClipRect();

    // Fired around every drawing operation of the canvas.
    std::function<void()> OnChanging;
    std::function<void()> OnChange;
    virtual void Changing();
    virtual void Changed();

protected:
    // Subclasses that own a DC make it here on first use.
    virtual void CreateHandle() {}
    // Puts the original objects back into the DC; needed before the DC is freed.
    void DeselectObjects();
    void SetHandleRaw(HDC dc) { FHandle = dc; }

private:
    enum TState : unsigned { csHandle = 0, csFont = 1, csBrush = 2, csPen = 4 };
    HDC Required(unsigned state);
    void DeselectFont();
    void DeselectBrush();
    void DeselectPen();

    HDC FHandle = nullptr;
    TFont FFont;
    TBrush FBrush;
    TPen FPen;
    DWORD FCopyMode = SRCCOPY;
    HGDIOBJ FOldFont = nullptr;
    HGDIOBJ FOldBrush = nullptr;
    HGDIOBJ FOldPen = nullptr;
};

} // namespace platform
