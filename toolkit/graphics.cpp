/*
 * Draws and measures text, draws anti-aliased shapes, frames and scaled bitmaps, and blurs
 * bitmaps, first on a raw device context and then again on a platform canvas. Shapes take one
 * path: GDI+ renders them into a transparent 32-bit bitmap, which is blended onto the target, with
 * rough edges rendered larger and averaged down where GDI+ does not smooth. Text is measured and
 * drawn with the font the caller has selected, and drawing and measuring settle wrapping alike so
 * that their results agree. The canvas overloads mostly forward to the device context ones, with
 * change notifications around whatever draws. GDI+ starts on first use and must be running before
 * any of its objects is made.
 */
#include <windows.h>

#include "toolkit/graphics.h"

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/png_picture.h"
#include "platform/timer.h"

#include <algorithm>
#include <objidl.h>

#include <functional>
#include <gdiplus.h>
#include <mutex>

namespace quill {

namespace {

// Starts GDI+ once per process; threads that arrive during the start wait for it to finish.
// Brushes and pens are GDI+ objects too, so their makers call this as well as the renderer.
void EnsureGdiplus() {
    static std::once_flag Once;
    std::call_once(Once, [] {
        ULONG_PTR Token = 0;
        Gdiplus::GdiplusStartupInput Input;
        Gdiplus::GdiplusStartup(&Token, &Input, nullptr);
        // Shut down with the process: shapes may still be drawn by static destructors.
    });
}

// Measures Text as one unwrapped line in the font selected into DC. The size starts at 0 x 0,
// which is also what an empty text gives.
SIZE Extent(HDC DC, const std::wstring& Text) {
    SIZE Size{0, 0};
    GetTextExtentPoint32W(DC, Text.c_str(), static_cast<int>(Text.size()), &Size);
    return Size;
}

// Holds the flags that apply to single-line and wrapped drawing alike; alignment is left to the
// callers, which treat it differently. Without DT_NOPREFIX an ampersand would vanish and underline
// the character after it.
UINT CommonFormat(FXTextFlags Flags) {
    UINT Format = 0;
    if (!Flags.Contains(FXTextFlag::ShowAccelChar))
        Format |= DT_NOPREFIX;
    if (Flags.Contains(FXTextFlag::TrimWord))
        Format |= DT_WORD_ELLIPSIS;
    if (Flags.Contains(FXTextFlag::TrimPath))
        Format |= DT_PATH_ELLIPSIS;
    if (Flags.Contains(FXTextFlag::TrimCutoff))
        Format |= DT_END_ELLIPSIS;
    if (Flags.Contains(FXTextFlag::NoClip))
        Format |= DT_NOCLIP;
    return Format;
}

// Center wins when both Center and Right are set, the same order as in the single-line branch of
// DrawTextRect.
UINT HorizontalFormat(FXTextFlags Flags) {
    if (Flags.Contains(FXTextFlag::Center))
        return DT_CENTER;
    if (Flags.Contains(FXTextFlag::Right))
        return DT_RIGHT;
    return DT_LEFT;
}

RECT ToRECT(const TRect& R) {
    return {R.Left, R.Top, R.Right, R.Bottom};
}

void DrawLine(HDC DC, const std::wstring& Text, TRect Box, UINT Format) {
    RECT R = ToRECT(Box);
    DrawTextW(DC, Text.c_str(), static_cast<int>(Text.size()), &R, Format);
}

// Where the renderer does not smooth edges (Wine's GDI+ fills aliased), the parts of a shape
// that have slanted or fractional edges are rendered again at this many times the resolution
// and averaged down.
constexpr int SUPERSAMPLE = 4;

// Draws straight into the caller's memory, without a copy: Pixels must hold Area.Width() * Scale
// by Area.Height() * Scale premultiplied pixels and outlive the call. Render keeps using target
// coordinates; the transform maps them to this buffer.
void RenderInto(std::uint32_t* Pixels, const TRect& Area, int Scale,
                const std::function<void(Gdiplus::Graphics&)>& Render) {
    Gdiplus::Bitmap Surface(Area.Width() * Scale, Area.Height() * Scale, Area.Width() * Scale * 4,
                            PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(Pixels));
    Gdiplus::Graphics Graphics(&Surface);
    Graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    // No half-pixel offset: pixel centres sit on whole coordinates, so a 1 px pen on a whole
    // coordinate covers one pixel instead of half of two. Scaled up, each block of Scale
    // pixels is centred on its coordinate the same way.
    const auto Centre = static_cast<Gdiplus::REAL>(Scale - 1) / 2;
    // GDI+ puts each new transform in front of the earlier ones, so the last call acts first: x
    // becomes (x - Left) * Scale + Centre. With Left 10 and Scale 4, x = 12 lands on 2 * 4 + 1.5 =
    // 9.5, the middle of pixels 8 to 11. Reordering the three calls breaks this.
    Graphics.TranslateTransform(Centre, Centre);
    Graphics.ScaleTransform(static_cast<Gdiplus::REAL>(Scale), static_cast<Gdiplus::REAL>(Scale));
    Graphics.TranslateTransform(static_cast<Gdiplus::REAL>(-Area.Left),
                                static_cast<Gdiplus::REAL>(-Area.Top));
    Render(Graphics);
    // GDI+ may still hold drawing back; the caller reads the pixels right after this, so they must
    // be complete.
    Graphics.Flush(Gdiplus::FlushIntentionSync);
}

// Whether GDI+ itself anti-aliases: a small circle leaves partly covered pixels.
bool RendererSmooths() {
    // The probe runs once and its answer is kept for the process. GDI+ must already be running at
    // the first call, which RenderBlended sees to.
    static const bool Smooths = [] {
        std::vector<std::uint32_t> Pixels(16 * 16, 0);
        RenderInto(Pixels.data(), {0, 0, 16, 16}, 1, [](Gdiplus::Graphics& G) {
            Gdiplus::SolidBrush Brush(Gdiplus::Color(0xFFFFFFFF));
            G.FillEllipse(&Brush, 1, 1, 13, 13);
        });
        // Alpha is the top byte. An aliased white circle leaves only 0 and 255 there, so one value
        // in between proves smoothing.
        return std::any_of(Pixels.begin(), Pixels.end(), [](std::uint32_t P) {
            const std::uint32_t A = P >> 24;
            return A > 0 && A < 255;
        });
    }();
    return Smooths;
}

// Render draws with the coordinates of the target into a transparent bitmap of Bounds, which
// is then blended onto the target with per-pixel alpha. Rough lists the parts (in target
// coordinates) that need smoothing; the rest has only whole-pixel edges.
template <typename F>
void RenderBlended(HDC Target, const TRect& Bounds, const std::vector<TRect>& Rough, F&& Render) {
    if (Bounds.IsEmpty())
        return;
    EnsureGdiplus();
    const int Width = Bounds.Width();
    const int Height = Bounds.Height();
    void* Bits = nullptr;
    HBITMAP Bitmap = PrepareTransparentBitmap(Width, Height, &Bits);
    if (!Bitmap)
        return;
    auto* Pixels = static_cast<std::uint32_t*>(Bits);
    // Render can run several times, once for the whole shape and again for each rough part, so it
    // must draw the same thing on every call.
    const std::function<void(Gdiplus::Graphics&)> Draw = Render;
    RenderInto(Pixels, Bounds, 1, Draw);
    if (!RendererSmooths()) {
        std::vector<std::uint32_t> Large, Small;
        for (const TRect& Part : Rough) {
            // The part is cut to Bounds because its pixels are copied into the bitmap by offset; a
            // part reaching past the edge would write into other rows or outside the memory.
            TRect Area;
            Area.Left = std::max(Part.Left, Bounds.Left);
            Area.Top = std::max(Part.Top, Bounds.Top);
            Area.Right = std::min(Part.Right, Bounds.Right);
            Area.Bottom = std::min(Part.Bottom, Bounds.Bottom);
            if (Area.IsEmpty())
                continue;
            // The buffer is reused between parts and must be cleared each time, or the previous
            // part would show through. A 5 x 5 part takes 20 x 20 = 400 pixels.
            Large.assign(static_cast<std::size_t>(Area.Width()) * SUPERSAMPLE * Area.Height() *
                             SUPERSAMPLE,
                         0);
            RenderInto(Large.data(), Area, SUPERSAMPLE, Draw);
            Small.resize(static_cast<std::size_t>(Area.Width()) * Area.Height());
            DownsamplePixels(Large.data(), Area.Width(), Area.Height(), SUPERSAMPLE, Small.data());
            // The averaged pixels replace the aliased ones instead of being blended over them,
            // which would count the shape twice. With Bounds at (10, 10), 40 wide, and a part at
            // (12, 13), the first row goes to offset 3 * 40 + 2 = 122.
            for (int Y = 0; Y < Area.Height(); ++Y)
                std::copy_n(
                    Small.data() + static_cast<std::ptrdiff_t>(Y) * Area.Width(), Area.Width(),
                    Pixels + static_cast<std::ptrdiff_t>(Area.Top - Bounds.Top + Y) * Width +
                        (Area.Left - Bounds.Left));
        }
    }
    HDC Memory = CreateCompatibleDC(Target);
    HGDIOBJ Old = SelectObject(Memory, Bitmap);
    // A constant alpha of 255 leaves the per-pixel alpha alone in charge. AC_SRC_ALPHA expects
    // premultiplied colours, which is what the PARGB surface in RenderInto produces.
    BLENDFUNCTION Blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(Target, Bounds.Left, Bounds.Top, Width, Height, Memory, 0, 0, Width, Height, Blend);
    // The bitmap has to leave the memory context before it is deleted; GDI does not delete a
    // bitmap that is still selected.
    SelectObject(Memory, Old);
    DeleteDC(Memory);
    DeleteObject(Bitmap);
}

// A null pen, meaning no outline, counts as width 0, so the bounds can be worked out the same way
// for shapes that are only filled.
float PenWidth(Gdiplus::Pen* Pen) {
    return Pen ? Pen->GetWidth() : 0.0f;
}

// GDI+ rectangles hold width and height where TRect holds the right and bottom edges.
Gdiplus::Rect ToGdi(const TRect& R) {
    return {R.Left, R.Top, R.Width(), R.Height()};
}

// What the drawing and blurring code needs to know of a bitmap. IsDib is true only when the pixels
// can be reached through dsBm.bmBits; for a handle that cannot be read everything stays zero.
struct TDibInfo {
    DIBSECTION Section{};
    bool IsDib = false;
    int BitsPerPixel = 0;
};

TDibInfo InspectBitmap(HBITMAP Bitmap) {
    TDibInfo Info;
    // The returned size tells the kinds apart: a DIB section fills the whole DIBSECTION, a
    // device-dependent bitmap only the BITMAP at its head.
    if (GetObjectW(Bitmap, sizeof(Info.Section), &Info.Section) == sizeof(DIBSECTION)) {
        Info.IsDib = Info.Section.dsBm.bmBits != nullptr;
        Info.BitsPerPixel = Info.Section.dsBm.bmBitsPixel;
    } else {
        BITMAP Plain{};
        if (GetObjectW(Bitmap, sizeof(Plain), &Plain))
            Info.BitsPerPixel = Plain.bmBitsPixel;
    }
    return Info;
}

// The positive height makes the rows run bottom-up, each padded to four bytes. The pixel pointer
// is dropped because users get it back through InspectBitmap. The caller deletes the bitmap; the
// result is null on failure.
HBITMAP CreateDib24(int Width, int Height) {
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(Info.bmiHeader);
    Info.bmiHeader.biWidth = Width;
    Info.bmiHeader.biHeight = Height;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 24;
    Info.bmiHeader.biCompression = BI_RGB;
    void* Bits = nullptr;
    return CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
}

} // namespace

// Text

std::vector<std::wstring> WrapTextLines(HDC DC, const std::wstring& Text, const TRect& Rect) {
    // The line breaking itself knows no device context; it only gets a function that tells how
    // wide a string is in the font selected here.
    return WrapTextLines(
        [DC](const std::wstring& Word) { return static_cast<int>(Extent(DC, Word).cx); }, Text,
        Rect);
}

// A blank line would measure 0 and collapse, so it takes the height of a bar in the same font
// instead.
int TextLineHeight(HDC DC, const std::wstring& Line) {
    const int Height = Line.empty() ? 0 : Extent(DC, Line).cy;
    return Height != 0 ? Height : Extent(DC, L"|").cy;
}

// Text that does not wrap goes to DrawTextW in one call, which aligns it both ways. Wrapped text
// is split here and each line drawn in a box of its own. A positive Margin shrinks Rect on all
// sides before anything is measured.
void DrawTextRect(HDC DC, TRect Rect, const std::wstring& Text, FXTextFlags Flags, int Margin) {
    if (Margin != 0)
        Rect = Rect.Inflated(-Margin);
    if (Text.empty())
        return;
    // Whether automatic wrapping is needed is settled from the width of the whole text on one line
    // against the room left after the margin.
    Flags = ResolveAutoWrap(Flags, Extent(DC, Text).cx, Rect.Width());
    const UINT Common = CommonFormat(Flags);
    if (!Flags.Contains(FXTextFlag::WordWrap)) {
        // DrawTextW honours DT_VCENTER and DT_BOTTOM only together with DT_SINGLELINE; that is why
        // the wrapped branch places its lines vertically through TextLineBoxes.
        UINT Format = Common | DT_SINGLELINE;
        if (Flags.Contains(FXTextFlag::Center))
            Format |= DT_CENTER;
        else if (Flags.Contains(FXTextFlag::Right))
            Format |= DT_RIGHT;
        if (Flags.Contains(FXTextFlag::VerticalCenter))
            Format |= DT_VCENTER;
        else if (Flags.Contains(FXTextFlag::Bottom))
            Format |= DT_BOTTOM;
        DrawLine(DC, Text, Rect, Format);
        return;
    }
    const std::vector<std::wstring> Lines = WrapTextLines(DC, Text, Rect);
    std::vector<int> Heights;
    for (const std::wstring& Line : Lines)
        Heights.push_back(TextLineHeight(DC, Line));
    const std::vector<TRect> Boxes = TextLineBoxes(Rect, Flags, Heights);
    for (std::size_t Index = 0; Index < Lines.size(); ++Index)
        DrawLine(DC, Lines[Index], Boxes[Index], Common | HorizontalFormat(Flags));
}

// Repeats the margin and wrapping steps of DrawTextRect so that both arrive at the same lines; a
// change to one needs the same change in the other. Only the top and bottom are fitted to the
// text, and only when it wraps: otherwise the rectangle comes back merely inset by Margin.
TRect MeasureTextRect(HDC DC, TRect Rect, const std::wstring& Text, FXTextFlags Flags, int Margin) {
    if (Margin != 0)
        Rect = Rect.Inflated(-Margin);
    if (Text.empty())
        return Rect;
    Flags = ResolveAutoWrap(Flags, Extent(DC, Text).cx, Rect.Width());
    if (!Flags.Contains(FXTextFlag::WordWrap))
        return Rect;
    const std::vector<std::wstring> Lines = WrapTextLines(DC, Text, Rect);
    // Blank lines add nothing to Plain, which sets the top, but count in Sum, which sets the
    // height. Lines of 15, blank and 15 give Plain 30 and, with 15 for the blank one, Sum 45.
    int Plain = 0, Sum = 0;
    for (const std::wstring& Line : Lines) {
        Plain += Line.empty() ? 0 : Extent(DC, Line).cy;
        Sum += TextLineHeight(DC, Line);
    }
    TRect Result = Rect;
    Result.Top = Rect.Top + TextBlockOffset(Flags, Rect.Height(), Plain);
    Result.Bottom = Result.Top + Sum;
    return Result;
}

// Returns a height for the caller to build a font from; DC has its own font again afterwards. The
// trials copy every other attribute of the selected font, such as face and weight. Empty text
// gives 0.
int FontHeightToFit(HDC DC, const std::wstring& Text, int Width, int Height) {
    if (Text.empty())
        return 0;
    LOGFONTW Font{};
    GetObjectW(GetCurrentObject(DC, OBJ_FONT), sizeof(Font), &Font);
    HGDIOBJ Original = GetCurrentObject(DC, OBJ_FONT);
    const int Result = FindFontHeightToFit(
        [&](int FontHeight) {
            Font.lfHeight = FontHeight;
            HFONT Trial = CreateFontIndirectW(&Font);
            SelectObject(DC, Trial);
            const SIZE Size = Extent(DC, Text);
            // The original font goes back before the trial is deleted, since a font still selected
            // into a context must not be deleted. Each trial therefore cleans up after itself.
            SelectObject(DC, Original);
            DeleteObject(Trial);
            return TTextExtent{Size.cx, Size.cy};
        },
        Width, Height);
    return Result;
}

// Shapes

std::unique_ptr<Gdiplus::SolidBrush> NewARGBBrush(TARGB Color) {
    // GDI+ must be running before the brush is constructed, which can be long before the first
    // shape is drawn. The caller owns the brush.
    EnsureGdiplus();
    return std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(Color));
}

// The width is in drawing units and grows with the transform: a pen of width 1 covers 4 pixels in
// the enlarged rendering and comes back to 1 when averaged down.
std::unique_ptr<Gdiplus::Pen> NewARGBPen(TARGB Color, float Width) {
    EnsureGdiplus();
    return std::make_unique<Gdiplus::Pen>(Gdiplus::Color(Color), Width);
}

// The caller deletes the bitmap; the pixels belong to it and go with it. Negative sizes count as
// 0, Bits may be null when the pointer is not wanted, and the result is null when creation fails.
HBITMAP PrepareTransparentBitmap(int Width, int Height, void** Bits) {
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(Info.bmiHeader);
    Info.bmiHeader.biWidth = std::max(Width, 0);
    // A negative height puts the top row first in memory, so row Y starts at Y * Width.
    // RenderBlended relies on that for its surface and its copying.
    Info.bmiHeader.biHeight = -std::max(Height, 0);
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    Info.bmiHeader.biCompression = BI_RGB;
    void* Pixels = nullptr;
    HBITMAP Bitmap = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Pixels, nullptr, 0);
    // All zero bytes mean fully transparent pixels, so whatever the shape does not touch leaves
    // the target unchanged when blended.
    if (Bitmap && Pixels)
        ZeroMemory(Pixels, static_cast<SIZE_T>(std::max(Width, 0)) * std::max(Height, 0) * 4);
    if (Bits)
        *Bits = Pixels;
    return Bitmap;
}

// The list of rough parts is empty because a rectangle on whole coordinates has no partly covered
// pixels, so nothing is rendered a second time.
void GDIFillRect(HDC DC, const TRect& Rect, TColor Color, std::uint8_t Alpha) {
    RenderBlended(DC, ShapeBitmapBounds(Rect, 0), {}, [&](Gdiplus::Graphics& G) {
        Gdiplus::SolidBrush Brush(Gdiplus::Color(ColorToARGB(Color, Alpha)));
        G.FillRectangle(&Brush, ToGdi(Rect));
    });
}

// The Round values are used as the diameters of the corner arcs, not as radii, and each corner has
// its own. Brush and Pen may each be null to leave out the fill or the outline.
void GDIRoundRect(HDC DC, const RoundedRect& Shape, Gdiplus::Brush* Brush, Gdiplus::Pen* Pen) {
    const TRect& R = Shape.Rect;
    RenderBlended(DC, ShapeBitmapBounds(R, PenWidth(Pen)),
                  RoundRectRoughParts(Shape, PenWidth(Pen)), [&](Gdiplus::Graphics& G) {
                      Gdiplus::GraphicsPath Path;
                      // The corners are added clockwise from the top left. GDI+ joins each piece
                      // to the end of the one before with a straight line, so the sides need no
                      // code of their own, but the order of the calls matters.
                      auto Corner = [&Path](int X, int Y, int D, float StartAngle) {
                          // A corner without rounding is its point.
                          if (D <= 0) {
                              Path.AddLine(X, Y, X, Y);
                              return;
                          }
                          Path.AddArc(X, Y, D, D, StartAngle, 90);
                      };
                      // A negative diameter counts as 0, or the corner point would move outside
                      // the rectangle. With Right 100 and RoundTR 12 the arc's box runs from 88 to
                      // 100.
                      auto At = [](int D) { return std::max(D, 0); };
                      Corner(R.Left, R.Top, Shape.RoundTL, 180);
                      Corner(R.Right - At(Shape.RoundTR), R.Top, Shape.RoundTR, 270);
                      Corner(R.Right - At(Shape.RoundBR), R.Bottom - At(Shape.RoundBR),
                             Shape.RoundBR, 0);
                      Corner(R.Left, R.Bottom - At(Shape.RoundBL), Shape.RoundBL, 90);
                      Path.CloseFigure();
                      // The fill comes first so that the outline lies on top of its edge.
                      if (Brush)
                          G.FillPath(Brush, &Path);
                      if (Pen)
                          G.DrawPath(Pen, &Path);
                  });
}

void GDIEllipse(HDC DC, const TRect& Rect, Gdiplus::Brush* Brush, Gdiplus::Pen* Pen) {
    const TRect Bounds = ShapeBitmapBounds(Rect, PenWidth(Pen));
    // The edge curves all the way round, so the whole bounds are listed as rough.
    RenderBlended(DC, Bounds, {Bounds}, [&](Gdiplus::Graphics& G) {
        if (Brush)
            G.FillEllipse(Brush, ToGdi(Rect));
        if (Pen)
            G.DrawEllipse(Pen, ToGdi(Rect));
    });
}

void GDILine(HDC DC, const TLine& Line, Gdiplus::Pen* Pen) {
    if (!Pen)
        return;
    // The line may run in any direction, while the bounds need their edges in order: from (20, 5)
    // to (8, 15) the box is (8, 5, 20, 15).
    const TRect Box{std::min(Line.Start.X, Line.End.X), std::min(Line.Start.Y, Line.End.Y),
                    std::max(Line.Start.X, Line.End.X), std::max(Line.Start.Y, Line.End.Y)};
    const TRect Bounds = ShapeBitmapBounds(Box, PenWidth(Pen));
    RenderBlended(DC, Bounds, {Bounds}, [&](Gdiplus::Graphics& G) {
        G.DrawLine(Pen, Line.Start.X, Line.Start.Y, Line.End.X, Line.End.Y);
    });
}

// Other drawing

void CopyRectWithOpacity(HDC Dest, const TRect& DestRect, HDC Source, const TRect& SourceRect,
                         std::uint8_t Opacity) {
    // The last field, 0, ignores any alpha in the source: Opacity applies evenly to every pixel,
    // and 255 replaces the target. Rectangles of different sizes are stretched.
    BLENDFUNCTION Blend{AC_SRC_OVER, 0, Opacity, 0};
    AlphaBlend(Dest, DestRect.Left, DestRect.Top, DestRect.Width(), DestRect.Height(), Source,
               SourceRect.Left, SourceRect.Top, SourceRect.Width(), SourceRect.Height(), Blend);
}

void DrawFrameBorder(HDC DC, const TRect& Rect, TColor Color, std::uint8_t Thickness,
                     int Roundness) {
    // Thickness 0 has to stop here, because CreatePen turns a width of 0 into a line of one pixel.
    if (Thickness == 0)
        return;
    HPEN Pen = CreatePen(PS_SOLID, Thickness, ColorToRGB(Color));
    HGDIOBJ Old = SelectObject(DC, Pen);
    const TRect R = FrameBorderRect(Rect, Thickness);
    // Both calls also fill the inside with the brush selected into DC, so the caller has to select
    // the one it wants beforehand.
    if (Roundness > 0)
        RoundRect(DC, R.Left, R.Top, R.Right, R.Bottom, Roundness, Roundness);
    else
        Rectangle(DC, R.Left, R.Top, R.Right, R.Bottom);
    SelectObject(DC, Old);
    DeleteObject(Pen);
}

// Stretches the whole bitmap to Rect. Bitmaps of 24 and 32 bits are read in place from their own
// memory, and 32-bit ones according to Alpha; other depths are converted by GDI+ first.
void DrawHighQuality(HDC DC, const TRect& Rect, HBITMAP Bitmap, std::uint8_t Opacity,
                     bool HighQuality, bool Tile, platform::TAlphaFormat Alpha) {
    if (!Bitmap)
        return;
    const TDibInfo Info = InspectBitmap(Bitmap);
    const int Width = Info.Section.dsBm.bmWidth;
    const int Height = std::abs(Info.Section.dsBm.bmHeight);
    if (Width <= 0 || Height <= 0)
        return;
    EnsureGdiplus();

    std::unique_ptr<Gdiplus::Bitmap> Source;
    if (Info.BitsPerPixel == 32 || Info.BitsPerPixel == 24) {
        // The pixels are about to be read through a pointer, which a device-dependent bitmap does
        // not have, so one of 24 or 32 bits throws.
        if (!Info.IsDib)
            throw EAssertionFailed("DrawHighQuality needs a device-independent bitmap");
        const int Stride = Info.Section.dsBm.bmWidthBytes;
        BYTE* Bits = static_cast<BYTE*>(Info.Section.dsBm.bmBits);
        // Bottom-up rows are read from the last one with a negative stride.
        const bool BottomUp = Info.Section.dsBmih.biHeight > 0;
        // GDI+ wants the address of the top row, which a bottom-up bitmap stores last. With 3 rows
        // of 12 bytes, First is Bits + 24 and the stride is -12.
        BYTE* First = BottomUp ? Bits + static_cast<std::ptrdiff_t>(Height - 1) * Stride : Bits;
        Gdiplus::PixelFormat Format = PixelFormat24bppRGB;
        if (Info.BitsPerPixel == 32)
            Format = Alpha == platform::TAlphaFormat::afPremultiplied ? PixelFormat32bppPARGB
                     : Alpha == platform::TAlphaFormat::afDefined     ? PixelFormat32bppARGB
                                                                      : PixelFormat32bppRGB;
        Source = std::make_unique<Gdiplus::Bitmap>(Width, Height, BottomUp ? -Stride : Stride,
                                                   Format, First);
    } else {
        Source.reset(Gdiplus::Bitmap::FromHBITMAP(Bitmap, nullptr));
    }

    Gdiplus::Graphics Graphics(DC);
    // Pixels are sampled at their centres; otherwise an enlarged image would sit half a source
    // pixel too far up and left.
    Graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    Graphics.SetInterpolationMode(HighQuality ? Gdiplus::InterpolationModeHighQuality
                                              : Gdiplus::InterpolationModeHighQualityBilinear);
    // Only opacity and tiling need image attributes. The matrix multiplies alpha alone: Opacity
    // 128 scales it by about 0.5 and keeps the colours.
    if (Opacity < 255 || Tile) {
        Gdiplus::ColorMatrix Matrix = {{{1, 0, 0, 0, 0},
                                        {0, 1, 0, 0, 0},
                                        {0, 0, 1, 0, 0},
                                        {0, 0, 0, static_cast<Gdiplus::REAL>(Opacity) / 255.0f, 0},
                                        {0, 0, 0, 0, 1}}};
        Gdiplus::ImageAttributes Attributes;
        Attributes.SetColorMatrix(&Matrix);
        // Mirrored tiles keep the edges from fading into the border when scaling.
        if (Tile)
            Attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY, Gdiplus::Color(0xFF000000));
        Graphics.DrawImage(Source.get(), ToGdi(Rect), 0, 0, Width, Height, Gdiplus::UnitPixel,
                           &Attributes);
    } else {
        Graphics.DrawImage(Source.get(), ToGdi(Rect));
    }
}

// Blurs in place, on the bitmap's own memory, so it needs a DIB section with three bytes per pixel
// and throws for anything else.
void GaussianBlur(HBITMAP Bitmap, double Radius) {
    const TDibInfo Info = InspectBitmap(Bitmap);
    if (!Info.IsDib || Info.BitsPerPixel != 24)
        throw EGaussianBlur("GaussianBlur only works for 24-bit bitmaps");
    // GDI may still hold drawing calls for this bitmap in a batch; they must land before the
    // pixels are read and written directly. The row size passed below includes padding: 5 pixels
    // are 15 bytes in a row of 16.
    GdiFlush();
    GaussianBlurPixels(static_cast<std::uint8_t*>(Info.Section.dsBm.bmBits),
                       Info.Section.dsBm.bmWidth, std::abs(Info.Section.dsBm.bmHeight),
                       Info.Section.dsBm.bmWidthBytes, Radius);
}

// Shrinks the bitmap, blurs the small copy and stretches that back over the original. Radius
// counts pixels of the small copy, so Radius 4 with Downscale 8 spreads about as far as 32 in the
// original, at much less work.
void FastBlur(HBITMAP Bitmap, double Radius, int Downscale, bool HighQualityScale,
              platform::TAlphaFormat Alpha) {
    const TDibInfo Info = InspectBitmap(Bitmap);
    const int Width = Info.Section.dsBm.bmWidth;
    const int Height = std::abs(Info.Section.dsBm.bmHeight);
    if (Width <= 0 || Height <= 0)
        return;
    const int F = std::max(Downscale, 1);
    // At least 4 pixels remain each way, whatever the factor: 100 x 20 with Downscale 8 becomes 12
    // x 4, not 12 x 2. A Downscale below 1 counts as 1.
    const int SmallWidth = std::max(Width / F, 4);
    const int SmallHeight = std::max(Height / F, 4);
    HBITMAP Small = CreateDib24(SmallWidth, SmallHeight);
    if (!Small)
        return;
    HDC SourceDC = CreateCompatibleDC(nullptr);
    HDC SmallDC = CreateCompatibleDC(nullptr);
    HGDIOBJ OldSource = SelectObject(SourceDC, Bitmap);
    HGDIOBJ OldSmall = SelectObject(SmallDC, Small);
    try {
        if (HighQualityScale) {
            // DrawHighQuality may pass the bitmap to FromHBITMAP, which must not get one that is
            // selected into a context. It is selected again afterwards because the result is drawn
            // back through SourceDC.
            SelectObject(SourceDC, OldSource);
            DrawHighQuality(SmallDC, {0, 0, SmallWidth, SmallHeight}, Bitmap, 255, true, true,
                            Alpha);
            SelectObject(SourceDC, Bitmap);
        } else {
            // HALFTONE averages the source pixels that fall together; the default mode would drop
            // rows and columns and make the blur blotchy.
            SetStretchBltMode(SmallDC, HALFTONE);
            StretchBlt(SmallDC, 0, 0, SmallWidth, SmallHeight, SourceDC, 0, 0, Width, Height,
                       SRCCOPY);
        }
        // Small is taken out of its context before its pixels are blurred and read directly.
        SelectObject(SmallDC, OldSmall);
        GaussianBlur(Small, Radius);
        DrawHighQuality(SourceDC, {0, 0, Width, Height}, Small, 255, true, true);
    } catch (...) {
        // The drawing and the blur can throw, so the same clean-up is done here before passing the
        // exception on. The contexts go before Small, which may still be selected into SmallDC at
        // this point.
        SelectObject(SourceDC, OldSource);
        DeleteDC(SourceDC);
        DeleteDC(SmallDC);
        DeleteObject(Small);
        throw;
    }
    SelectObject(SourceDC, OldSource);
    DeleteDC(SourceDC);
    DeleteDC(SmallDC);
    DeleteObject(Small);
}

// On a platform canvas

namespace {

// Runs a drawing on the canvas's device context between its change notifications.
template <typename F>
void OnCanvas(platform::TCanvas& Canvas, F&& Draw) {
    // Draw works on the raw handle, past the canvas's own methods, so the notifications have to be
    // sent here.
    Canvas.Changing();
    Draw(Canvas.GetHandle());
    Canvas.Changed();
}

} // namespace

void DrawTextRect(platform::TCanvas& Canvas, TRect Rect, const std::wstring& Text,
                  FXTextFlags Flags, int Margin) {
    OnCanvas(Canvas, [&](HDC DC) { DrawTextRect(DC, Rect, Text, Flags, Margin); });
}

TRect MeasureTextRect(platform::TCanvas& Canvas, TRect Rect, const std::wstring& Text,
                      FXTextFlags Flags, int Margin) {
    // Measuring changes no pixels, so it goes without the change notifications.
    return MeasureTextRect(Canvas.GetHandle(), Rect, Text, Flags, Margin);
}

std::vector<std::wstring> WrapTextLines(platform::TCanvas& Canvas, const std::wstring& Text,
                                        const TRect& Rect) {
    return WrapTextLines(Canvas.GetHandle(), Text, Rect);
}

int TextLineHeight(platform::TCanvas& Canvas, const std::wstring& Line) {
    return TextLineHeight(Canvas.GetHandle(), Line);
}

// Unlike the device context version, this one leaves the canvas font at the height it found. Empty
// text returns 0 and leaves the font alone.
int FontHeightToFit(platform::TCanvas& Canvas, const std::wstring& Text, int Width, int Height) {
    if (Text.empty())
        return 0;
    const int Result = FindFontHeightToFit(
        [&](int FontHeight) {
            Canvas.GetFont().SetHeight(FontHeight);
            const platform::TSize Size = Canvas.TextExtent(Text);
            return TTextExtent{Size.cx, Size.cy};
        },
        Width, Height);
    // The last height tried need not be the one chosen, so the result is set once more.
    Canvas.GetFont().SetHeight(Result);
    return Result;
}

void GDIFillRect(platform::TCanvas& Canvas, const TRect& Rect, TColor Color, std::uint8_t Alpha) {
    OnCanvas(Canvas, [&](HDC DC) { GDIFillRect(DC, Rect, Color, Alpha); });
}

void GDIRoundRect(platform::TCanvas& Canvas, const RoundedRect& Shape, Gdiplus::Brush* Brush,
                  Gdiplus::Pen* Pen) {
    OnCanvas(Canvas, [&](HDC DC) { GDIRoundRect(DC, Shape, Brush, Pen); });
}

void GDIEllipse(platform::TCanvas& Canvas, const TRect& Rect, Gdiplus::Brush* Brush,
                Gdiplus::Pen* Pen) {
    OnCanvas(Canvas, [&](HDC DC) { GDIEllipse(DC, Rect, Brush, Pen); });
}

void GDILine(platform::TCanvas& Canvas, const TLine& Line, Gdiplus::Pen* Pen) {
    OnCanvas(Canvas, [&](HDC DC) { GDILine(DC, Line, Pen); });
}

void CopyRectWithOpacity(platform::TCanvas& Canvas, const TRect& Dest, platform::TCanvas& Source,
                         const TRect& SourceRect, std::uint8_t Opacity) {
    // Only the destination is notified; the source canvas is just read.
    OnCanvas(Canvas, [&](HDC DC) {
        CopyRectWithOpacity(DC, Dest, Source.GetHandle(), SourceRect, Opacity);
    });
}

void DrawFrameBorder(platform::TCanvas& Canvas, const TRect& Rect, TColor Color,
                     std::uint8_t Thickness, int Roundness) {
    OnCanvas(Canvas, [&](HDC DC) { DrawFrameBorder(DC, Rect, Color, Thickness, Roundness); });
}

void DrawHighQuality(platform::TCanvas& Canvas, const TRect& Rect, platform::TBitmap& Bitmap,
                     std::uint8_t Opacity, bool HighQuality, bool Tile) {
    if (Bitmap.GetEmpty())
        return;
    // GDI+ reads the bitmap's memory directly, so GDI drawing still waiting in the batch has to
    // reach it first.
    GdiFlush();
    OnCanvas(Canvas, [&](HDC DC) {
        DrawHighQuality(DC, Rect, Bitmap.GetHandle(), Opacity, HighQuality, Tile,
                        Bitmap.GetAlphaFormat());
    });
}

void GaussianBlur(platform::TBitmap& Bitmap, double Radius) {
    // A 24-bit bitmap without a handle has no pixels to blur and throws just like one of another
    // format.
    if (Bitmap.GetPixelFormat() != platform::TPixelFormat::pf24bit || !Bitmap.GetHandle())
        throw EGaussianBlur("GaussianBlur only works for 24-bit bitmaps");
    GaussianBlur(Bitmap.GetHandle(), Radius);
}

void FastBlur(platform::TBitmap& Bitmap, double Radius, int Downscale, bool HighQualityScale) {
    if (Bitmap.GetEmpty())
        return;
    GdiFlush();
    // The alpha format matters only for a 32-bit bitmap shrunk with HighQualityScale; the
    // StretchBlt way does not look at it.
    FastBlur(Bitmap.GetHandle(), Radius, Downscale, HighQualityScale, Bitmap.GetAlphaFormat());
}

// Converts a PNG with 8-bit partial transparency pixel by pixel, keeping its alpha either
// multiplied into the colours or separate. An empty PNG empties the bitmap.
void PngToBitmap32(platform::TBitmap& Bitmap, const platform::TPngImage& Png, bool Premultiply) {
    if (Png.GetEmpty()) {
        Bitmap.SetSize(0, 0);
        return;
    }
    // Any other PNG is left to its own AssignTo, and Premultiply has no effect on it.
    if (Png.GetTransparencyMode() != platform::TPngTransparencyMode::ptmPartial ||
        Png.GetHeader().BitDepth != 8) {
        Png.AssignTo(Bitmap);
        return;
    }
    const int Width = Png.GetWidth();
    const int Height = Png.GetHeight();
    // The bitmap is emptied before its format changes, so there are no old pixels to convert.
    Bitmap.SetSize(0, 0);
    Bitmap.SetPixelFormat(platform::TPixelFormat::pf32bit);
    Bitmap.SetSize(Width, Height);
    for (int Y = 0; Y < Height; ++Y) {
        std::uint8_t* Row = Bitmap.ScanLine(Y);
        for (int X = 0; X < Width; ++X) {
            const platform::TPngRGBA& P = Png.Pixel(X, Y);
            auto Channel = [&](std::uint8_t C) {
                // The division rounds down, so a colour never exceeds its alpha: 200 at alpha 128
                // gives 25600 / 255 = 100.
                return Premultiply ? static_cast<std::uint8_t>(C * P.A / 255) : C;
            };
            // A 32-bit bitmap stores blue first, then green, red and alpha.
            Row[X * 4 + 0] = Channel(P.B);
            Row[X * 4 + 1] = Channel(P.G);
            Row[X * 4 + 2] = Channel(P.R);
            Row[X * 4 + 3] = P.A;
        }
    }
    // The tag must match what was written above, since DrawHighQuality and the blending go by it
    // to read the colours.
    Bitmap.SetAlphaFormat(Premultiply ? platform::TAlphaFormat::afPremultiplied
                                      : platform::TAlphaFormat::afDefined);
}

// At full opacity the graphic draws itself. Below that a bitmap is blended directly, and anything
// else is first turned into a temporary 32-bit bitmap with premultiplied alpha. A null graphic
// draws nothing and sends no notifications.
void DrawGraphic(platform::TCanvas& Canvas, const TRect& Rect, platform::TGraphic* Graphic,
                 std::uint8_t Opacity) {
    if (!Graphic)
        return;
    Canvas.Changing();
    if (Opacity == 255) {
        Canvas.StretchDraw(Rect, *Graphic);
    } else if (auto* Bitmap = dynamic_cast<platform::TBitmap*>(Graphic)) {
        Bitmap->DrawTransparent(Canvas, Rect, Opacity);
    } else {
        platform::TBitmap Temporary;
        if (auto* Png = dynamic_cast<platform::TPngImage*>(Graphic)) {
            PngToBitmap32(Temporary, *Png, true);
        } else {
            // Any other graphic paints itself onto a transparent bitmap of its size.
            Temporary.SetPixelFormat(platform::TPixelFormat::pf32bit);
            Temporary.SetSize(Graphic->GetWidth(), Graphic->GetHeight());
            Temporary.SetAlphaFormat(platform::TAlphaFormat::afPremultiplied);
            Temporary.GetCanvas().StretchDraw({0, 0, Graphic->GetWidth(), Graphic->GetHeight()},
                                              *Graphic);
        }
        Temporary.DrawTransparent(Canvas, Rect, Opacity);
    }
    Canvas.Changed();
}

std::vector<TRect> GetDrawModeRects(const TRect& Rect, platform::TGraphic* Graphic, TDrawMode Mode,
                                    int Inset) {
    // A null or empty graphic has no size to place, and the empty list makes DrawGraphicInMode
    // draw nothing.
    if (!Graphic || Graphic->GetEmpty())
        return {};
    return GetDrawModeRects(Rect, Graphic->GetWidth(), Graphic->GetHeight(), Mode, Inset);
}

void DrawGraphicInMode(platform::TCanvas& Canvas, const TRect& Rect, platform::TGraphic* Graphic,
                       TDrawMode Mode, int Inset) {
    for (const TRect& Place : GetDrawModeRects(Rect, Graphic, Mode, Inset))
        DrawGraphic(Canvas, Place, Graphic, 255);
}

// Switching off first lets the interval begin anew instead of running on. A timer that was off is
// running afterwards.
void RestartTimer(platform::TTimer& Timer) {
    Timer.SetEnabled(false);
    Timer.SetEnabled(true);
}

} // namespace quill
