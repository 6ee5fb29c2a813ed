#pragma once
// Drawing helpers on a device context: text laid out in a rectangle, anti-aliased shapes
// blended through a transparent 32-bit bitmap, constant-alpha copies, scaled picture drawing
// and blurs.

#include <windows.h>

#include "platform/bitmap.h"
#include "syslib/win_handles.h"
#include "toolkit/drawing/graphics_math.h"
#include "toolkit/drawing/shape_cache.h"
#include "toolkit/theme/colors.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Gdiplus {
class Brush;
class Pen;
class SolidBrush;
} // namespace Gdiplus

namespace platform {
class TBitmap;
class TCanvas;
class TGraphic;
class TPngImage;
class TTimer;
} // namespace platform

namespace quill {

// Starts GDI+ once for the process, from whichever thread draws first with it.
void EnsureGdiplus();

// Text, in the device context's current font. Text that does not fit is shortened by the
// platform with TrimCutoff, TrimWord and TrimPath, and by the toolkit with TrimDots and
// TrimCharacter, which also keep wrapped text to the lines that fit the box's height.
void DrawTextRect(HDC DC, TRect Rect, const std::wstring& Text, FXTextFlags Flags, int Margin = 0);
// An empty text gives the rectangle shrunk by Margin.
TRect MeasureTextRect(HDC DC, TRect Rect, const std::wstring& Text, FXTextFlags Flags,
                      int Margin = 0);
std::vector<std::wstring> WrapTextLines(HDC DC, const std::wstring& Text, const TRect& Rect);
int TextLineHeight(HDC DC, const std::wstring& Line);
// The font height (negative: character pixels) at which Text fits Width x Height in the
// device context's current font face; the selected font itself is left as it was.
int FontHeightToFit(HDC DC, const std::wstring& Text, int Width, int Height);

// An opaque fill in a plain colour or a system colour, without making a brush; the device
// context's brush colour is left as it was.
void FillSolid(HDC DC, const TRect& Rect, TColor Color);
// A GDI brush of a plain colour or a system colour, for what needs one selected.
tesk::TGdiObject<HBRUSH> SolidBrush(TColor Color);

// GDI+ brushes and pens of ARGB colors; the caller owns them.
std::unique_ptr<Gdiplus::SolidBrush> NewARGBBrush(TARGB Color);
std::unique_ptr<Gdiplus::Pen> NewARGBPen(TARGB Color, float Width = 1);

struct TLine {
    TPoint Start;
    TPoint End;
};

// Shapes, anti-aliased and blended onto what is already there; Brush and Pen may be null.
void GDIFillRect(HDC DC, const TRect& Rect, TColor Color, std::uint8_t Alpha);
void GDIRoundRect(HDC DC, const RoundedRect& Shape, Gdiplus::Brush* Brush, Gdiplus::Pen* Pen);
void GDIEllipse(HDC DC, const TRect& Rect, Gdiplus::Brush* Brush, Gdiplus::Pen* Pen);
void GDILine(HDC DC, const TLine& Line, Gdiplus::Pen* Pen);

// Where GDI+ draws shapes aliased (as under Wine), the shapes above are smoothed by
// supersampling, and those with a solid brush and a plain pen are kept here for reuse. A
// limit of 0 bytes renders every shape anew.
TShapeCache& SmoothedShapes();

// A fully transparent, premultiplied 32-bit top-down DIB section (negative sizes count as 0);
// Bits receives its pixels. The caller owns the bitmap.
HBITMAP PrepareTransparentBitmap(int Width, int Height, void** Bits = nullptr);

void CopyRectWithOpacity(HDC Dest, const TRect& DestRect, HDC Source, const TRect& SourceRect,
                         std::uint8_t Opacity);
// Drawn from the device context's origin with Rect's size, with its current brush.
void DrawFrameBorder(HDC DC, const TRect& Rect, TColor Color, std::uint8_t Thickness,
                     int Roundness);

// A 24- or 32-bit DIB section scaled into Rect. Alpha tells how the fourth byte of a 32-bit
// bitmap is read: not at all (GDI leaves it 0), as straight alpha, or premultiplied. 24- and 32-bit
// bitmaps that are no DIB sections raise EAssertionFailed.
class EAssertionFailed : public std::logic_error {
public:
    using std::logic_error::logic_error;
};
void DrawHighQuality(HDC DC, const TRect& Rect, HBITMAP Bitmap, std::uint8_t Opacity = 255,
                     bool HighQuality = false, bool Tile = false,
                     platform::TAlphaFormat Alpha = platform::TAlphaFormat::afIgnored);

// Blurs a 24-bit DIB section in place; other bitmaps raise EGaussianBlur.
class EGaussianBlur : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
void GaussianBlur(HBITMAP Bitmap, double Radius);
// Blurs a reduced copy and scales it back over the whole bitmap.
void FastBlur(HBITMAP Bitmap, double Radius, int Downscale, bool HighQualityScale,
              platform::TAlphaFormat Alpha = platform::TAlphaFormat::afIgnored);

// The same helpers on a platform canvas (its font, brush and pen); drawing ones fire the
// canvas's change notifications.
void DrawTextRect(platform::TCanvas& Canvas, TRect Rect, const std::wstring& Text,
                  FXTextFlags Flags, int Margin = 0);
TRect MeasureTextRect(platform::TCanvas& Canvas, TRect Rect, const std::wstring& Text,
                      FXTextFlags Flags, int Margin = 0);
std::vector<std::wstring> WrapTextLines(platform::TCanvas& Canvas, const std::wstring& Text,
                                        const TRect& Rect);
int TextLineHeight(platform::TCanvas& Canvas, const std::wstring& Line);
// The canvas font keeps the height found.
int FontHeightToFit(platform::TCanvas& Canvas, const std::wstring& Text, int Width, int Height);
void GDIFillRect(platform::TCanvas& Canvas, const TRect& Rect, TColor Color, std::uint8_t Alpha);
void GDIRoundRect(platform::TCanvas& Canvas, const RoundedRect& Shape, Gdiplus::Brush* Brush,
                  Gdiplus::Pen* Pen);
void GDIEllipse(platform::TCanvas& Canvas, const TRect& Rect, Gdiplus::Brush* Brush,
                Gdiplus::Pen* Pen);
void GDILine(platform::TCanvas& Canvas, const TLine& Line, Gdiplus::Pen* Pen);
void CopyRectWithOpacity(platform::TCanvas& Canvas, const TRect& Dest, platform::TCanvas& Source,
                         const TRect& SourceRect, std::uint8_t Opacity);
void DrawFrameBorder(platform::TCanvas& Canvas, const TRect& Rect, TColor Color,
                     std::uint8_t Thickness, int Roundness);
// The bitmap's alpha format says how a 32-bit bitmap's fourth byte is read.
void DrawHighQuality(platform::TCanvas& Canvas, const TRect& Rect, platform::TBitmap& Bitmap,
                     std::uint8_t Opacity = 255, bool HighQuality = false, bool Tile = false);
void GaussianBlur(platform::TBitmap& Bitmap, double Radius);
void FastBlur(platform::TBitmap& Bitmap, double Radius, int Downscale, bool HighQualityScale);

// Pictures: a graphic stretched into Rect at an opacity, and a PNG as a 32-bit bitmap.
void DrawGraphic(platform::TCanvas& Canvas, const TRect& Rect, platform::TGraphic* Graphic,
                 std::uint8_t Opacity = 255);
void PngToBitmap32(platform::TBitmap& Bitmap, const platform::TPngImage& Png,
                   bool Premultiply = true);
std::vector<TRect> GetDrawModeRects(const TRect& Rect, platform::TGraphic* Graphic, TDrawMode Mode,
                                    int Inset);
void DrawGraphicInMode(platform::TCanvas& Canvas, const TRect& Rect, platform::TGraphic* Graphic,
                       TDrawMode Mode, int Inset);

// Disables and enables the timer, so that its interval starts over.
void RestartTimer(platform::TTimer& Timer);

} // namespace quill
