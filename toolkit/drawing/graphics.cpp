/*
 * Draws and measures text, shapes, pictures and blurs with GDI and GDI+, first on plain device
 * contexts and then on platform canvases through thin overloads. Filled rectangles, rounded
 * rectangles, ellipses and lines go through one path: GDI+ renders them into a premultiplied
 * 32-bit buffer, rough edges may be smoothed by supersampling, and the result is blended onto the
 * target. Wrapped text is split into lines, measured, optionally trimmed and then placed, and
 * measuring repeats the same steps as drawing so that both agree. GDI+ startup, the smoothing
 * test, the shape cache and one blending surface are shared for the life of the process. GDI+ has
 * to be started before its objects are made, and GDI flushed before bitmap memory is touched
 * directly.
 */
#include <windows.h>

#include "toolkit/drawing/graphics.h"

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/font_stand_in.h"
#include "platform/png_picture.h"
#include "platform/timer.h"
#include "syslib/win_handles.h"

#include <algorithm>
#include <objidl.h>

#include <array>
#include <functional>
#include <gdiplus.h>
#include <memory>
#include <mutex>
#include <optional>

namespace quill {

// Starts GDI+ on the first call and does nothing later; threads that arrive during the first call
// wait in call_once until it has finished. Code that creates GDI+ objects calls this first,
// because they cannot be built before startup. The token is dropped, since nothing here shuts GDI+
// down.
void EnsureGdiplus() {
    static std::once_flag Once;
    std::call_once(Once, [] {
        ULONG_PTR Token = 0;
        Gdiplus::GdiplusStartupInput Input;
        Gdiplus::GdiplusStartup(&Token, &Input, nullptr);
        // Shut down with the process: shapes may still be drawn by static destructors.
    });
}

namespace {

// Size of the text on one line in the font currently selected into DC. Size starts at zero, so a
// failed measurement yields 0 x 0.
SIZE Extent(HDC DC, const std::wstring& Text) {
    SIZE Size{0, 0};
    GetTextExtentPoint32W(DC, Text.c_str(), static_cast<int>(Text.size()), &Size);
    return Size;
}

// The returned function keeps the DC handle, not its font: it measures with whatever font is
// selected when it is called, and it must not be used after the DC is gone.
TTextWidthFunc TextWidthOn(HDC DC) {
    return [DC](const std::wstring& Text) { return static_cast<int>(Extent(DC, Text).cx); };
}

// Flags shared by the single-line and wrapped paths. Alignment is kept apart in HorizontalFormat,
// because vertical alignment goes to DrawTextW only for single lines, while wrapped lines get
// their position from their boxes.
UINT CommonFormat(FXTextFlags Flags) {
    UINT Format = 0;
    // Without DT_NOPREFIX, DrawTextW takes an ampersand as the mark for an underlined letter and
    // does not show it, so literal text needs the flag.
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

// Center wins when both Center and Right are set, and left is the fallback.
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

// The length is passed explicitly, so the text does not end at an embedded null character. R is a
// local copy because DrawTextW takes a rectangle it may modify.
void DrawLine(HDC DC, const std::wstring& Text, TRect Box, UINT Format) {
    RECT R = ToRECT(Box);
    DrawTextW(DC, Text.c_str(), static_cast<int>(Text.size()), &R, Format);
}

// Where the renderer does not smooth edges (Wine's GDI+ fills aliased), the parts of a shape
// that have slanted or fractional edges are rendered again at this many times the resolution
// and averaged down.
constexpr int SUPERSAMPLE = 4;

// Draws Area of a shape into Pixels at Scale times the size. Pixels must hold Width * Scale by
// Height * Scale values, rows packed from the top, and the caller zeroes them since nothing is
// cleared here. The bitmap wraps that memory instead of copying it, so the buffer has to outlive
// this call's GDI+ objects.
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
    // GDI+ puts each new transform in front of the earlier ones, so a point is first moved by
    // Area's origin, then scaled, then shifted by Centre. With Scale 4, Centre is 1.5: the
    // coordinate Area.Left lands on 1.5, the middle of sub-pixels 0 to 3. With Scale 1 the shift
    // is 0.
    Graphics.TranslateTransform(Centre, Centre);
    Graphics.ScaleTransform(static_cast<Gdiplus::REAL>(Scale), static_cast<Gdiplus::REAL>(Scale));
    Graphics.TranslateTransform(static_cast<Gdiplus::REAL>(-Area.Left),
                                static_cast<Gdiplus::REAL>(-Area.Top));
    Render(Graphics);
    // The drawing must be finished before the caller reads Pixels directly, so the flush waits for
    // it.
    Graphics.Flush(Gdiplus::FlushIntentionSync);
}

// Whether GDI+ itself anti-aliases: a small circle leaves partly covered pixels.
bool RendererSmooths() {
    // Tested once and kept for the process. The test renders through RenderInto, so GDI+ must
    // already be running at the first call; a test made earlier would fix a wrong answer for good.
    static const bool Smooths = [] {
        std::vector<std::uint32_t> Pixels(16 * 16, 0);
        RenderInto(Pixels.data(), {0, 0, 16, 16}, 1, [](Gdiplus::Graphics& G) {
            Gdiplus::SolidBrush Brush(Gdiplus::Color(0xFFFFFFFF));
            G.FillEllipse(&Brush, 1, 1, 13, 13);
        });
        // The circle is opaque white on transparent, so an aliased renderer leaves alpha at 0 or
        // 255 everywhere. One value in between is enough to show smoothing.
        return std::any_of(Pixels.begin(), Pixels.end(), [](std::uint32_t P) {
            const std::uint32_t A = P >> 24;
            return A > 0 && A < 255;
        });
    }();
    return Smooths;
}

using TRender = std::function<void(Gdiplus::Graphics&)>;

// The shape's pixels, rendered in its bitmap's coordinates (Width x Height): once, and again
// at SUPERSAMPLE times the resolution over the Rough parts (slanted or fractional edges)
// where the renderer does not smooth by itself.
void RenderShape(std::uint32_t* Pixels, int Width, int Height, const std::vector<TRect>& Rough,
                 const TRender& Render) {
    RenderInto(Pixels, {0, 0, Width, Height}, 1, Render);
    std::vector<std::uint32_t> Large, Small;
    for (const TRect& Part : Rough) {
        TRect Area;
        // Parts may reach beyond the bitmap, for instance when a pen is wide, and are cut to it so
        // the copy below stays inside Pixels. A part left without area is skipped.
        Area.Left = std::max(Part.Left, 0);
        Area.Top = std::max(Part.Top, 0);
        Area.Right = std::min(Part.Right, Width);
        Area.Bottom = std::min(Part.Bottom, Height);
        if (Area.IsEmpty())
            continue;
        // The buffer is zeroed again for each part, because RenderInto draws over what is there. A
        // 10 x 5 part needs 40 x 20 = 800 values, which DownsamplePixels reduces to 50.
        Large.assign(
            static_cast<std::size_t>(Area.Width()) * SUPERSAMPLE * Area.Height() * SUPERSAMPLE, 0);
        RenderInto(Large.data(), Area, SUPERSAMPLE, Render);
        Small.resize(static_cast<std::size_t>(Area.Width()) * Area.Height());
        DownsamplePixels(Large.data(), Area.Width(), Area.Height(), SUPERSAMPLE, Small.data());
        for (int Y = 0; Y < Area.Height(); ++Y)
            std::copy_n(Small.data() + static_cast<std::ptrdiff_t>(Y) * Area.Width(), Area.Width(),
                        Pixels + static_cast<std::ptrdiff_t>(Area.Top + Y) * Width + Area.Left);
    }
}

// A transparent 32-bit bitmap selected into a memory device context, from which shapes are
// blended onto their target. One is kept and grows to the largest shape up to KeptPixels, so
// that a shape costs no new bitmap or device context.
class TBlendSurface {
public:
    // The limit applies to the area, not to each side: 1000 x 200 is 200,000 pixels and stays
    // under 262,144, while 600 x 500 is 300,000 and gets a temporary surface.
    static constexpr long long KeptPixels = 512 * 512;

    TBlendSurface() = default;
    // The object owns its bitmap and device context, and a copy would release both a second time.
    TBlendSurface(const TBlendSurface&) = delete;
    TBlendSurface& operator=(const TBlendSurface&) = delete;
    ~TBlendSurface() { Free(); }

    // Room for Width x Height pixels at the top-left corner, rows Stride() pixels apart.
    bool Reserve(int Width, int Height) {
        // Both sides must fit for the surface to be reused. Old pixels are left in place, so the
        // caller has to overwrite the area it uses, as Load and BlendThrough do.
        if (FBitmap && Width <= FWidth && Height <= FHeight)
            return true;
        Free();
        void* Bits = nullptr;
        FBitmap = PrepareTransparentBitmap(Width, Height, &Bits);
        // After a failure the surface is empty rather than half built, so the next call starts
        // again from nothing.
        if (!FBitmap || !Bits) {
            Free();
            return false;
        }
        FBits = static_cast<std::uint32_t*>(Bits);
        FWidth = Width;
        FHeight = Height;
        FDC = CreateCompatibleDC(nullptr);
        // The bitmap selected before is remembered, since ours must be deselected before it can be
        // deleted.
        FOld = SelectObject(FDC, FBitmap);
        return true;
    }
    // Pixels is packed at Width values per row, but the surface's rows are FWidth apart, so the
    // copy goes row by row. With Width 20 on a surface 100 wide, row 2 is read at 40 and written
    // at 200. Reserve must have succeeded for at least this size.
    void Load(const std::uint32_t* Pixels, int Width, int Height) {
        // GDI may still have batched calls that use this bitmap, and they have to finish before
        // its memory is overwritten.
        GdiFlush();
        for (int Y = 0; Y < Height; ++Y)
            std::copy_n(Pixels + static_cast<std::ptrdiff_t>(Y) * Width, Width,
                        FBits + static_cast<std::ptrdiff_t>(Y) * FWidth);
    }
    // Blends Pixels (Place's size) over Place of a memory device context: the area is copied
    // here, blended in memory and copied back. Two plain copies and a blend cost a fraction
    // of AlphaBlend under Wine, and the copies leave clipping, origins and the target's row
    // order to GDI. False for targets that transform or are no memory device context.
    bool BlendThrough(HDC Target, const TRect& Place, const std::uint32_t* Pixels) {
        // The direct route assumes that one logical unit is one pixel and nothing is mirrored or
        // rotated. Other mapping modes, advanced graphics mode and right-to-left layouts are
        // turned away before anything is drawn, and the caller falls back to Load and BlendOnto.
        if (GetObjectType(Target) != OBJ_MEMDC || GetMapMode(Target) != MM_TEXT ||
            GetGraphicsMode(Target) != GM_COMPATIBLE || GetLayout(Target) != 0)
            return false;
        const int Width = Place.Width(), Height = Place.Height();
        if (!BitBlt(FDC, 0, 0, Width, Height, Target, Place.Left, Place.Top, SRCCOPY))
            return false;
        // The copy of the background must have reached the surface's memory before the rows are
        // blended over it.
        GdiFlush();
        for (int Y = 0; Y < Height; ++Y)
            BlendPremultipliedRow(Pixels + static_cast<std::ptrdiff_t>(Y) * Width,
                                  FBits + static_cast<std::ptrdiff_t>(Y) * FWidth, Width);
        // If this copy fails, the surface holds the blended background. The caller's fallback
        // still works, because Load replaces that area with the shape's own pixels.
        return BitBlt(Target, Place.Left, Place.Top, Width, Height, FDC, 0, 0, SRCCOPY) != FALSE;
    }
    void BlendOnto(HDC Target, const TRect& Place) const {
        // AC_SRC_ALPHA expects colours already multiplied by alpha, which is the format RenderInto
        // produces. The constant alpha of 255 leaves the per-pixel values as they are.
        BLENDFUNCTION Blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(Target, Place.Left, Place.Top, Place.Width(), Place.Height(), FDC, 0, 0,
                   Place.Width(), Place.Height(), Blend);
    }

private:
    // Tears down in the order GDI requires: deselect the bitmap, delete the device context, then
    // delete the bitmap. Resetting the fields lets Reserve call this on an empty surface and build
    // a new one afterwards.
    void Free() {
        if (FDC) {
            SelectObject(FDC, FOld);
            DeleteDC(FDC);
        }
        if (FBitmap)
            DeleteObject(FBitmap);
        FDC = nullptr;
        FBitmap = nullptr;
        FBits = nullptr;
        FWidth = FHeight = 0;
    }

    // FBitmap, FDC and FBits are set and cleared together. FBits points into the bitmap's own
    // memory and is never freed separately.
    HBITMAP FBitmap = nullptr;
    HDC FDC = nullptr;
    HGDIOBJ FOld = nullptr;
    std::uint32_t* FBits = nullptr;
    // The allocated size, which can exceed the shape being drawn. FWidth is also the row distance
    // in pixels.
    int FWidth = 0, FHeight = 0;
};

// Render draws the shape in the coordinates of a transparent bitmap of Bounds' size, which
// is then blended onto the target at Bounds with per-pixel alpha. Rough lists the parts (in
// the bitmap's coordinates) that need smoothing; the rest has only whole-pixel edges. A
// smoothed shape with a Key is rendered once and then copied from the cache.
void RenderBlended(HDC Target, const TRect& Bounds, const std::vector<TRect>& Rough,
                   std::optional<TShapeKey> Key, const TRender& Render) {
    if (Bounds.IsEmpty())
        return;
    EnsureGdiplus();
    const int Width = Bounds.Width();
    const int Height = Bounds.Height();
    const std::size_t Count = static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
    auto Pixels = std::make_unique_for_overwrite<std::uint32_t[]>(Count);
    // Supersampling needs both rough parts and a renderer that leaves edges aliased. Where GDI+
    // smooths by itself this is false, so neither the second pass nor the cache is used.
    const bool Smoothed = !Rough.empty() && !RendererSmooths();
    // Callers leave the bitmap size out of the key and it is filled in here, so Find and Store
    // refer to a buffer of exactly Width x Height values.
    if (Key) {
        Key->Width = Width;
        Key->Height = Height;
    }
    TShapeCache& Cache = SmoothedShapes();
    // Plain shapes are rendered anew, and a cache limit of zero turns caching off. The order
    // matters below: Key is dereferenced only once Cached has established that it holds a value.
    const bool Cached = Smoothed && Key && Cache.Limit() > 0;
    if (!Cached || !Cache.Find(*Key, Pixels.get())) {
        // The buffer was allocated uninitialised because a cache hit supplies its contents. On a
        // miss it must be cleared, or the untouched pixels around the shape would be blended as
        // rubbish.
        std::fill_n(Pixels.get(), Count, 0u);
        RenderShape(Pixels.get(), Width, Height, Smoothed ? Rough : std::vector<TRect>{}, Render);
        if (Cached)
            Cache.Store(*Key, Pixels.get());
    }
    // Kept to the end of the process, like the cache: static destructors may still draw.
    static auto* Kept = new TBlendSurface;
    static std::mutex KeptLock;
    TBlendSurface Large;
    const bool Small = static_cast<long long>(Width) * Height <= TBlendSurface::KeptPixels;
    // The lock is held until the function returns, as the kept surface is in use through the last
    // blend. Larger shapes have their own surface on the stack and need no lock.
    std::unique_lock<std::mutex> Guard(KeptLock, std::defer_lock);
    if (Small)
        Guard.lock();
    TBlendSurface& Surface = Small ? *Kept : Large;
    if (!Surface.Reserve(Width, Height))
        return;
    // Where GDI+ smooths by itself, the shapes keep being blended by the system.
    if (Smoothed && Surface.BlendThrough(Target, Bounds, Pixels.get()))
        return;
    Surface.Load(Pixels.get(), Width, Height);
    Surface.BlendOnto(Target, Bounds);
}

// What decides a solid brush's pixels; nothing for other brushes.
std::optional<TShapePaint> DescribeBrush(Gdiplus::Brush* Brush) {
    if (!Brush)
        return TShapePaint{};
    if (Brush->GetType() != Gdiplus::BrushTypeSolidColor)
        return std::nullopt;
    Gdiplus::Color Color;
    if (static_cast<Gdiplus::SolidBrush*>(Brush)->GetColor(&Color) != Gdiplus::Ok)
        return std::nullopt;
    TShapePaint Paint;
    Paint.Present = true;
    Paint.Color = Color.GetValue();
    return Paint;
}

// The same for a solid, undashed, untransformed pen with standard caps.
std::optional<TShapePaint> DescribePen(Gdiplus::Pen* Pen) {
    if (!Pen)
        return TShapePaint{};
    if (Pen->GetPenType() != Gdiplus::PenTypeSolidColor ||
        Pen->GetDashStyle() != Gdiplus::DashStyleSolid || Pen->GetCompoundArrayCount() > 0 ||
        Pen->GetStartCap() == Gdiplus::LineCapCustom || Pen->GetEndCap() == Gdiplus::LineCapCustom)
        return std::nullopt;
    Gdiplus::Matrix Transform;
    Gdiplus::Color Color;
    if (Pen->GetTransform(&Transform) != Gdiplus::Ok || !Transform.IsIdentity() ||
        Pen->GetColor(&Color) != Gdiplus::Ok)
        return std::nullopt;
    TShapePaint Paint;
    Paint.Present = true;
    Paint.Color = Color.GetValue();
    Paint.Width = Pen->GetWidth();
    Paint.Alignment = static_cast<int>(Pen->GetAlignment());
    Paint.Join = static_cast<int>(Pen->GetLineJoin());
    Paint.StartCap = static_cast<int>(Pen->GetStartCap());
    Paint.EndCap = static_cast<int>(Pen->GetEndCap());
    Paint.MiterLimit = Pen->GetMiterLimit();
    return Paint;
}

// Gives no key unless both brush and pen can be described; such a shape is still drawn, just
// rendered every time. Geometry holds values relative to the shape, so equal shapes at different
// places share an entry.
std::optional<TShapeKey> ShapeKey(TShapeKind Kind, const std::array<int, 6>& Geometry,
                                  Gdiplus::Brush* Brush, Gdiplus::Pen* Pen) {
    const std::optional<TShapePaint> Fill = DescribeBrush(Brush);
    const std::optional<TShapePaint> Outline = DescribePen(Pen);
    if (!Fill || !Outline)
        return std::nullopt;
    TShapeKey Key;
    Key.Kind = Kind;
    Key.Geometry = Geometry;
    Key.Fill = *Fill;
    Key.Outline = *Outline;
    return Key;
}

// A missing pen counts as width 0, so the bounds leave no room for an outline.
float PenWidth(Gdiplus::Pen* Pen) {
    return Pen ? Pen->GetWidth() : 0.0f;
}

Gdiplus::Rect ToGdi(const TRect& R) {
    return {R.Left, R.Top, R.Width(), R.Height()};
}

struct TDibInfo {
    DIBSECTION Section{};
    bool IsDib = false;
    int BitsPerPixel = 0;
};

// GetObjectW fills a whole DIBSECTION only for a device-independent bitmap. For a device-dependent
// one the second query supplies the colour depth and IsDib stays false, which tells callers that
// the pixels cannot be reached directly.
TDibInfo InspectBitmap(HBITMAP Bitmap) {
    TDibInfo Info;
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

// The positive height makes the rows bottom-up, which DrawHighQuality handles with a negative
// stride. Rows are padded to four bytes: 5 pixels take 15 bytes and occupy 16. The caller owns the
// handle, null on failure.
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
    return WrapTextLines(TextWidthOn(DC), Text, Rect);
}

// An empty line still takes up space, so it gets the height of a bar character in the same font.
// The same value stands in when measuring gives zero.
int TextLineHeight(HDC DC, const std::wstring& Line) {
    const int Height = Line.empty() ? 0 : Extent(DC, Line).cy;
    return Height != 0 ? Height : Extent(DC, L"|").cy;
}

namespace {

// The width of text as drawn, without the prefix characters it shows as underlines.
TTextWidthFunc DrawnWidthOn(HDC DC, FXTextFlags Flags) {
    // Only the prefix setting is taken from the caller's format. Ellipsis flags are dropped, since
    // they could shorten the very text whose full width is wanted.
    const UINT Format = (CommonFormat(Flags) & DT_NOPREFIX) | DT_SINGLELINE | DT_CALCRECT;
    return [DC, Format](const std::wstring& Text) {
        RECT R{0, 0, 0, 0};
        DrawTextW(DC, Text.c_str(), static_cast<int>(Text.size()), &R, Format);
        return static_cast<int>(R.right - R.left);
    };
}

// Heights[i] belongs to Lines[i], so both vectors must be shortened together.
struct TWrappedText {
    std::vector<std::wstring> Lines;
    std::vector<int> Heights;
};

// The lines as drawn: with the toolkit's own trimming only those that fit the box's height,
// each cut to its width, the last one ending in dots when lines are left out.
TWrappedText WrapToBox(HDC DC, const std::wstring& Text, const TRect& Box, FXTextFlags Flags) {
    TWrappedText Wrapped{WrapTextLines(DC, Text, Box), {}};
    // Heights are taken from the untrimmed lines, since they decide how many lines fit before any
    // line is cut.
    for (const std::wstring& Line : Wrapped.Lines)
        Wrapped.Heights.push_back(TextLineHeight(DC, Line));
    const TTextTrim Trim = TextTrimOf(Flags);
    if (Trim == TTextTrim::None)
        return Wrapped;
    const std::size_t Shown = FittingLineCount(Wrapped.Heights, Box.Height());
    // More must be computed before the resize, which would hide the difference. With three lines
    // and room for two, Shown is 2 and More is true, so the line at index 1 is marked as the one
    // that ends in dots.
    const bool More = Shown < Wrapped.Lines.size();
    Wrapped.Lines.resize(Shown);
    Wrapped.Heights.resize(Shown);
    for (std::size_t Index = 0; Index < Shown; ++Index)
        Wrapped.Lines[Index] = TrimTextLine(DrawnWidthOn(DC, Flags), Wrapped.Lines[Index],
                                            Box.Width(), Trim, More && Index + 1 == Shown);
    return Wrapped;
}

// Line boxes reach beyond the text's box when a line is higher than it; trimmed text
// promises to stay inside.
class TClipToBox {
public:
    // Clips only when the toolkit trims the text and NoClip is absent. Saved then holds SaveDC's
    // level, and 0 means that nothing was changed and nothing is to be restored.
    TClipToBox(HDC DC, const TRect& Box, FXTextFlags Flags)
        : DC(DC), Saved(TextTrimOf(Flags) != TTextTrim::None && !Flags.Contains(FXTextFlag::NoClip)
                            ? SaveDC(DC)
                            : 0) {
        if (Saved != 0)
            IntersectClipRect(DC, Box.Left, Box.Top, Box.Right, Box.Bottom);
    }
    ~TClipToBox() {
        // Restoring the saved state also undoes other changes made to the device context
        // meanwhile, such as a newly selected font, so lasting changes must not be made while this
        // object lives.
        if (Saved != 0)
            RestoreDC(DC, Saved);
    }
    // Two copies would restore the same saved level twice.
    TClipToBox(const TClipToBox&) = delete;
    TClipToBox& operator=(const TClipToBox&) = delete;

private:
    HDC DC;
    int Saved;
};

} // namespace

void DrawTextRect(HDC DC, TRect Rect, const std::wstring& Text, FXTextFlags Flags, int Margin) {
    if (Margin != 0)
        Rect = Rect.Inflated(-Margin);
    if (Text.empty())
        return;
    // Turns automatic wrapping into a definite choice by comparing the text's one-line width with
    // the box. It has to come after the margin is applied and before the flags are used, as the
    // rest looks only at WordWrap.
    Flags = ResolveAutoWrap(Flags, Extent(DC, Text).cx, Rect.Width());
    const UINT Common = CommonFormat(Flags);
    const TClipToBox Clip(DC, Rect, Flags);
    if (!Flags.Contains(FXTextFlag::WordWrap)) {
        UINT Format = Common | DT_SINGLELINE | HorizontalFormat(Flags);
        if (Flags.Contains(FXTextFlag::VerticalCenter))
            Format |= DT_VCENTER;
        else if (Flags.Contains(FXTextFlag::Bottom))
            Format |= DT_BOTTOM;
        // A single line is cut by TrimTextLine before it is drawn, using the same width that
        // DrawTextW will give it, prefix characters included.
        DrawLine(DC, TrimTextLine(DrawnWidthOn(DC, Flags), Text, Rect.Width(), TextTrimOf(Flags)),
                 Rect, Format);
        return;
    }
    const TWrappedText Wrapped = WrapToBox(DC, Text, Rect, Flags);
    // The boxes follow from the heights left after trimming, one for each line, so Lines and Boxes
    // are walked with the same index.
    const std::vector<TRect> Boxes = TextLineBoxes(Rect, Flags, Wrapped.Heights);
    for (std::size_t Index = 0; Index < Wrapped.Lines.size(); ++Index)
        DrawLine(DC, Wrapped.Lines[Index], Boxes[Index], Common | HorizontalFormat(Flags));
}

// Follows the same margin, wrapping and trimming steps as DrawTextRect without drawing; a change
// to one belongs in the other. Text that is empty or not wrapped returns the box after its margin,
// not the size of the text.
TRect MeasureTextRect(HDC DC, TRect Rect, const std::wstring& Text, FXTextFlags Flags, int Margin) {
    if (Margin != 0)
        Rect = Rect.Inflated(-Margin);
    if (Text.empty())
        return Rect;
    Flags = ResolveAutoWrap(Flags, Extent(DC, Text).cx, Rect.Width());
    if (!Flags.Contains(FXTextFlag::WordWrap))
        return Rect;
    const TWrappedText Wrapped = WrapToBox(DC, Text, Rect, Flags);
    int Plain = 0, Sum = 0;
    for (std::size_t Index = 0; Index < Wrapped.Lines.size(); ++Index) {
        const std::wstring& Line = Wrapped.Lines[Index];
        // Plain counts empty lines as zero while Sum gives them their line height. For a 16 pixel
        // line, an empty one and another 16 pixel line, Plain is 32 and Sum is 48. Plain feeds the
        // vertical offset, Sum the height of the result.
        Plain += Line.empty() ? 0 : Extent(DC, Line).cy;
        Sum += Wrapped.Heights[Index];
    }
    TRect Result = Rect;
    Result.Top = Rect.Top + TextBlockOffset(Flags, Rect.Height(), Plain);
    Result.Bottom = Result.Top + Sum;
    return Result;
}

// Finds a height by trying fonts on DC, and leaves DC with the font it came with. The caller has
// to create a font from the result; empty text gives 0. The canvas overload, by contrast, applies
// the height it finds.
int FontHeightToFit(HDC DC, const std::wstring& Text, int Width, int Height) {
    if (Text.empty())
        return 0;
    LOGFONTW Font{};
    GetObjectW(GetCurrentObject(DC, OBJ_FONT), sizeof(Font), &Font);
    HGDIOBJ Original = GetCurrentObject(DC, OBJ_FONT);
    const int Result = FindFontHeightToFit(
        [&](int FontHeight) {
            // Only the height varies between trials; face, weight and style stay those of the font
            // currently in DC.
            Font.lfHeight = FontHeight;
            platform::UseStandInMetrics(Font); // as the font made from the result will
            const tesk::TGdiObject<HFONT> Trial(CreateFontIndirectW(&Font));
            SelectObject(DC, Trial.Get());
            const SIZE Size = Extent(DC, Text);
            // The original font goes back before Trial is destroyed at the end of the lambda,
            // because a font must not be deleted while it is selected.
            SelectObject(DC, Original);
            return TTextExtent{Size.cx, Size.cy};
        },
        Width, Height);
    return Result;
}

// Shapes

void FillSolid(HDC DC, const TRect& Rect, TColor Color) {
    // Uses the stock DC brush, so no brush is created or deleted for a fill. The earlier colour is
    // put back for other users of the device context, unless setting the new one failed and there
    // is nothing valid to restore.
    const COLORREF Previous = SetDCBrushColor(DC, ColorToRGB(Color));
    const RECT Box{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
    FillRect(DC, &Box, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    if (Previous != CLR_INVALID)
        SetDCBrushColor(DC, Previous);
}

tesk::TGdiObject<HBRUSH> SolidBrush(TColor Color) {
    return tesk::TGdiObject<HBRUSH>(CreateSolidBrush(ColorToRGB(Color)));
}

// Starts GDI+ first, so callers may build a brush before anything has been drawn. The caller owns
// the result.
std::unique_ptr<Gdiplus::SolidBrush> NewARGBBrush(TARGB Color) {
    EnsureGdiplus();
    return std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(Color));
}

std::unique_ptr<Gdiplus::Pen> NewARGBPen(TARGB Color, float Width) {
    EnsureGdiplus();
    return std::make_unique<Gdiplus::Pen>(Gdiplus::Color(Color), Width);
}

// The caller owns the bitmap. Bits, if given, receives the address of its pixels, which stays
// valid as long as the bitmap exists and is null when creation fails.
HBITMAP PrepareTransparentBitmap(int Width, int Height, void** Bits) {
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(Info.bmiHeader);
    Info.bmiHeader.biWidth = std::max(Width, 0);
    // A negative height asks for top-down rows, so the first value in memory is the top-left
    // pixel. TBlendSurface relies on this when it copies rows in order.
    Info.bmiHeader.biHeight = -std::max(Height, 0);
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    Info.bmiHeader.biCompression = BI_RGB;
    void* Pixels = nullptr;
    HBITMAP Bitmap = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Pixels, nullptr, 0);
    if (Bitmap && Pixels)
        ZeroMemory(Pixels, static_cast<SIZE_T>(std::max(Width, 0)) * std::max(Height, 0) * 4);
    if (Bits)
        *Bits = Pixels;
    return Bitmap;
}

// The empty list of rough parts says that the edges lie on whole pixels, so there is no
// supersampling and no use for a cache key.
void GDIFillRect(HDC DC, const TRect& Rect, TColor Color, std::uint8_t Alpha) {
    const TRect Local = Rect.Offset(-Rect.Left, -Rect.Top);
    RenderBlended(DC, ShapeBitmapBounds(Rect, 0), {}, std::nullopt, [&](Gdiplus::Graphics& G) {
        Gdiplus::SolidBrush Brush(Gdiplus::Color(ColorToARGB(Color, Alpha)));
        G.FillRectangle(&Brush, ToGdi(Local));
    });
}

void GDIRoundRect(HDC DC, const RoundedRect& Shape, Gdiplus::Brush* Brush, Gdiplus::Pen* Pen) {
    // The bounds include room for the pen. The shape is then moved into bitmap coordinates, so its
    // position on the target affects neither the rendering nor the key, and the same button shape
    // elsewhere can come from the cache.
    const TRect Bounds = ShapeBitmapBounds(Shape.Rect, PenWidth(Pen));
    RoundedRect Local = VisibleCorners(Shape);
    Local.Rect = Shape.Rect.Offset(-Bounds.Left, -Bounds.Top);
    const TRect& R = Local.Rect;
    const auto Key = ShapeKey(
        TShapeKind::RoundRect,
        {R.Width(), R.Height(), Local.RoundTL, Local.RoundTR, Local.RoundBL, Local.RoundBR}, Brush,
        Pen);
    RenderBlended(
        DC, Bounds, RoundRectRoughParts(Local, PenWidth(Pen)), Key, [&](Gdiplus::Graphics& G) {
            Gdiplus::GraphicsPath Path;
            auto Corner = [&Path](int X, int Y, int D, float StartAngle) {
                // A corner without rounding is its point.
                if (D <= 0) {
                    // A zero-length line adds just the point, and the path joins it to its
                    // neighbours with straight edges.
                    Path.AddLine(X, Y, X, Y);
                    return;
                }
                // D is the diameter, as AddArc takes the bounding box of the full ellipse. Each
                // corner sweeps 90 degrees clockwise from its start angle.
                Path.AddArc(X, Y, D, D, StartAngle, 90);
            };
            auto At = [](int D) { return std::max(D, 0); };
            // The corners must be added clockwise, top left, top right, bottom right, bottom left,
            // because the path links each one to the one before. Another order would make the
            // sides cross.
            Corner(R.Left, R.Top, Local.RoundTL, 180);
            // The arc's box is placed by its top-left corner, so right and bottom corners step
            // back by the diameter. With R.Right 100 and RoundTR 10 it starts at 90. A negative
            // diameter counts as 0 and leaves the corner point on the edge.
            Corner(R.Right - At(Local.RoundTR), R.Top, Local.RoundTR, 270);
            Corner(R.Right - At(Local.RoundBR), R.Bottom - At(Local.RoundBR), Local.RoundBR, 0);
            Corner(R.Left, R.Bottom - At(Local.RoundBL), Local.RoundBL, 90);
            Path.CloseFigure();
            if (Brush) {
                // Pixel centres lie on whole coordinates: the fill's edges go half a pixel
                // out, so it covers exactly the rectangle's pixels and its smoothed right and
                // bottom ends stay inside the shape's bitmap.
                G.TranslateTransform(-0.5f, -0.5f);
                G.FillPath(Brush, &Path);
                // The shift is taken back so that the outline is drawn on whole coordinates, where
                // a 1 pixel pen covers one pixel.
                G.TranslateTransform(0.5f, 0.5f);
            }
            if (Pen)
                G.DrawPath(Pen, &Path);
        });
}

void GDIEllipse(HDC DC, const TRect& Rect, Gdiplus::Brush* Brush, Gdiplus::Pen* Pen) {
    const TRect Bounds = ShapeBitmapBounds(Rect, PenWidth(Pen));
    const TRect Local = Rect.Offset(-Bounds.Left, -Bounds.Top);
    // The two values fill the start of the geometry and the other four are zero. The kind keeps
    // such a key apart from those of other shapes with the same numbers.
    const auto Key = ShapeKey(TShapeKind::Ellipse, {Rect.Width(), Rect.Height()}, Brush, Pen);
    // The curve can pass anywhere, so the whole bitmap is named as rough. The fill comes before
    // the outline, which therefore stays on top.
    RenderBlended(DC, Bounds, {{0, 0, Bounds.Width(), Bounds.Height()}}, Key,
                  [&](Gdiplus::Graphics& G) {
                      if (Brush)
                          G.FillEllipse(Brush, ToGdi(Local));
                      if (Pen)
                          G.DrawEllipse(Pen, ToGdi(Local));
                  });
}

void GDILine(HDC DC, const TLine& Line, Gdiplus::Pen* Pen) {
    if (!Pen)
        return;
    // Sorts the ends so that the box is valid whichever way the line runs: from (10, 20) to (4, 5)
    // it is 4, 5, 10, 20. Start and End keep their direction, because the two caps of the pen may
    // differ.
    const TRect Box{std::min(Line.Start.X, Line.End.X), std::min(Line.Start.Y, Line.End.Y),
                    std::max(Line.Start.X, Line.End.X), std::max(Line.Start.Y, Line.End.Y)};
    const TRect Bounds = ShapeBitmapBounds(Box, PenWidth(Pen));
    const TPoint Start{Line.Start.X - Bounds.Left, Line.Start.Y - Bounds.Top};
    const TPoint End{Line.End.X - Bounds.Left, Line.End.Y - Bounds.Top};
    const auto Key = ShapeKey(TShapeKind::Line, {Start.X, Start.Y, End.X, End.Y}, nullptr, Pen);
    RenderBlended(DC, Bounds, {{0, 0, Bounds.Width(), Bounds.Height()}}, Key,
                  [&](Gdiplus::Graphics& G) { G.DrawLine(Pen, Start.X, Start.Y, End.X, End.Y); });
}

// Created on first use and never deleted, so that drawing from static destructors still finds it.
TShapeCache& SmoothedShapes() {
    static auto* Cache = new TShapeCache;
    return *Cache;
}

// Other drawing

void CopyRectWithOpacity(HDC Dest, const TRect& DestRect, HDC Source, const TRect& SourceRect,
                         std::uint8_t Opacity) {
    // The last field is 0, so alpha stored in the source is ignored and Opacity alone decides: 255
    // replaces the target, 0 leaves it unchanged. AlphaBlend scales when the two rectangles differ
    // in size.
    BLENDFUNCTION Blend{AC_SRC_OVER, 0, Opacity, 0};
    AlphaBlend(Dest, DestRect.Left, DestRect.Top, DestRect.Width(), DestRect.Height(), Source,
               SourceRect.Left, SourceRect.Top, SourceRect.Width(), SourceRect.Height(), Blend);
}

void DrawFrameBorder(HDC DC, const TRect& Rect, TColor Color, std::uint8_t Thickness,
                     int Roundness) {
    // CreatePen treats width 0 as a pen of one pixel, so no border has to be handled by leaving
    // early.
    if (Thickness == 0)
        return;
    const tesk::TGdiObject<HPEN> Pen(CreatePen(PS_SOLID, Thickness, ColorToRGB(Color)));
    // Declared after Pen so that it is destroyed first and the pen is no longer selected when it
    // is deleted. Only the pen is chosen here: the interior is filled with the brush already in
    // the device context.
    const tesk::TSelectObject Selected(DC, Pen.Get());
    const TRect R = FrameBorderRect(Rect, Thickness);
    if (Roundness > 0)
        RoundRect(DC, R.Left, R.Top, R.Right, R.Bottom, Roundness, Roundness);
    else
        Rectangle(DC, R.Left, R.Top, R.Right, R.Bottom);
}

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
    // For 24 and 32 bits the bitmap's own memory is wrapped, because FromHBITMAP would lose the
    // alpha channel. Source then merely points at the pixels, so the bitmap must stay alive and
    // unchanged while it is drawn. Other depths are converted by GDI+.
    if (Info.BitsPerPixel == 32 || Info.BitsPerPixel == 24) {
        if (!Info.IsDib)
            throw EAssertionFailed("DrawHighQuality needs a device-independent bitmap");
        const int Stride = Info.Section.dsBm.bmWidthBytes;
        BYTE* Bits = static_cast<BYTE*>(Info.Section.dsBm.bmBits);
        // Bottom-up rows are read from the last one with a negative stride.
        const bool BottomUp = Info.Section.dsBmih.biHeight > 0;
        // GDI+ wants the address of the top row. With 3 rows of 16 bytes stored bottom-up, that is
        // Bits + 32, and the stride of -16 leads down through the picture.
        BYTE* First = BottomUp ? Bits + static_cast<std::ptrdiff_t>(Height - 1) * Stride : Bits;
        Gdiplus::PixelFormat Format = PixelFormat24bppRGB;
        // The bytes are the same in all three cases; the format tells GDI+ whether the colours are
        // already multiplied by alpha, still to be multiplied, or opaque with the fourth byte
        // ignored.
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
    // Treats pixels as areas rather than points, so a scaled picture is not displaced by half a
    // pixel at its top and left edges.
    Graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    Graphics.SetInterpolationMode(HighQuality ? Gdiplus::InterpolationModeHighQuality
                                              : Gdiplus::InterpolationModeHighQualityBilinear);
    // Opacity and edge handling both need image attributes. The matrix scales alpha alone: 128
    // gives about 0.502, so an opaque pixel is drawn at half strength.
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
        // The source is the whole picture once, so Tile does not repeat it inside Rect; it decides
        // what interpolation reads just beyond the edges.
        Graphics.DrawImage(Source.get(), ToGdi(Rect), 0, 0, Width, Height, Gdiplus::UnitPixel,
                           &Attributes);
    } else {
        Graphics.DrawImage(Source.get(), ToGdi(Rect));
    }
}

// Blurs the bitmap in place. Anything but a 24-bit device-independent bitmap raises EGaussianBlur,
// as the pixel routine works directly on the bitmap's memory.
void GaussianBlur(HBITMAP Bitmap, double Radius) {
    const TDibInfo Info = InspectBitmap(Bitmap);
    if (!Info.IsDib || Info.BitsPerPixel != 24)
        throw EGaussianBlur("GaussianBlur only works for 24-bit bitmaps");
    // Pending GDI drawing must reach the memory before it is read and rewritten.
    GdiFlush();
    GaussianBlurPixels(static_cast<std::uint8_t*>(Info.Section.dsBm.bmBits),
                       Info.Section.dsBm.bmWidth, std::abs(Info.Section.dsBm.bmHeight),
                       Info.Section.dsBm.bmWidthBytes, Radius);
}

// Shrinks the picture, blurs the small copy and stretches it back over the original, so the cost
// falls with the square of Downscale. Radius counts pixels of the small copy: 3 with a Downscale
// of 4 spreads about as far as 12 in the full picture.
void FastBlur(HBITMAP Bitmap, double Radius, int Downscale, bool HighQualityScale,
              platform::TAlphaFormat Alpha) {
    const TDibInfo Info = InspectBitmap(Bitmap);
    const int Width = Info.Section.dsBm.bmWidth;
    const int Height = std::abs(Info.Section.dsBm.bmHeight);
    if (Width <= 0 || Height <= 0)
        return;
    // Factors below 1 count as 1, which also prevents a division by zero. Each side keeps at least
    // 4 pixels: 200 x 10 at a factor of 4 becomes 50 x 4, not 50 x 2.
    const int F = std::max(Downscale, 1);
    const int SmallWidth = std::max(Width / F, 4);
    const int SmallHeight = std::max(Height / F, 4);
    const tesk::TGdiObject<HBITMAP> Small(CreateDib24(SmallWidth, SmallHeight));
    if (!Small)
        return;
    const tesk::TMemoryDc SourceDC(nullptr);
    const tesk::TMemoryDc SmallDC(nullptr);
    {
        // The picture drawn from must not be selected, so each is selected only while drawn into.
        const tesk::TSelectObject SmallSelected(SmallDC.Dc(), Small.Get());
        if (HighQualityScale) {
            DrawHighQuality(SmallDC.Dc(), {0, 0, SmallWidth, SmallHeight}, Bitmap, 255, true, true,
                            Alpha);
        } else {
            const tesk::TSelectObject SourceSelected(SourceDC.Dc(), Bitmap);
            // HALFTONE averages source pixels while shrinking; the simpler modes drop them, and
            // the blur would then work on a coarse sample.
            SetStretchBltMode(SmallDC.Dc(), HALFTONE);
            StretchBlt(SmallDC.Dc(), 0, 0, SmallWidth, SmallHeight, SourceDC.Dc(), 0, 0, Width,
                       Height, SRCCOPY);
        }
    }
    GaussianBlur(Small.Get(), Radius);
    // The roles are now reversed: the original is selected as the target, and Small, released at
    // the end of the block above, is the picture drawn from.
    const tesk::TSelectObject SourceSelected(SourceDC.Dc(), Bitmap);
    DrawHighQuality(SourceDC.Dc(), {0, 0, Width, Height}, Small.Get(), 255, true, true);
}

// On a platform canvas

namespace {

// Runs a drawing on the canvas's device context between its change notifications.
template <typename F>
void OnCanvas(platform::TCanvas& Canvas, F&& Draw) {
    Canvas.Changing();
    Draw(Canvas.GetHandle());
    Canvas.Changed();
}

} // namespace

void DrawTextRect(platform::TCanvas& Canvas, TRect Rect, const std::wstring& Text,
                  FXTextFlags Flags, int Margin) {
    OnCanvas(Canvas, [&](HDC DC) { DrawTextRect(DC, Rect, Text, Flags, Margin); });
}

// Measuring changes no pixels, so the canvas gets no change notifications; the same holds for the
// wrapping and line height overloads.
TRect MeasureTextRect(platform::TCanvas& Canvas, TRect Rect, const std::wstring& Text,
                      FXTextFlags Flags, int Margin) {
    return MeasureTextRect(Canvas.GetHandle(), Rect, Text, Flags, Margin);
}

std::vector<std::wstring> WrapTextLines(platform::TCanvas& Canvas, const std::wstring& Text,
                                        const TRect& Rect) {
    return WrapTextLines(Canvas.GetHandle(), Text, Rect);
}

int TextLineHeight(platform::TCanvas& Canvas, const std::wstring& Line) {
    return TextLineHeight(Canvas.GetHandle(), Line);
}

// Unlike the device context version this changes the canvas: its font is left at the height found.
// With empty text it returns 0 and leaves the font alone.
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
    // The last height tried need not be the one chosen, so the result is set explicitly.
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

// Only the destination is notified of a change, since Source is merely read.
void CopyRectWithOpacity(platform::TCanvas& Canvas, const TRect& Dest, platform::TCanvas& Source,
                         const TRect& SourceRect, std::uint8_t Opacity) {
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
    // DrawHighQuality reads the bitmap's memory through GDI+, so drawing still queued for it has
    // to be completed first.
    GdiFlush();
    OnCanvas(Canvas, [&](HDC DC) {
        DrawHighQuality(DC, Rect, Bitmap.GetHandle(), Opacity, HighQuality, Tile,
                        Bitmap.GetAlphaFormat());
    });
}

void GaussianBlur(platform::TBitmap& Bitmap, double Radius) {
    // The format is checked before the handle is asked for, and both failures raise the same
    // exception as the handle version.
    if (Bitmap.GetPixelFormat() != platform::TPixelFormat::pf24bit || !Bitmap.GetHandle())
        throw EGaussianBlur("GaussianBlur only works for 24-bit bitmaps");
    GaussianBlur(Bitmap.GetHandle(), Radius);
}

void FastBlur(platform::TBitmap& Bitmap, double Radius, int Downscale, bool HighQualityScale) {
    if (Bitmap.GetEmpty())
        return;
    GdiFlush();
    FastBlur(Bitmap.GetHandle(), Radius, Downscale, HighQualityScale, Bitmap.GetAlphaFormat());
}

// Rebuilds Bitmap from the picture, replacing its size and contents. Pixels are converted here
// only for 8-bit images with partial transparency; others go through AssignTo, and then
// Premultiply has no effect. An empty picture gives a 0 x 0 bitmap.
void PngToBitmap32(platform::TBitmap& Bitmap, const platform::TPngImage& Png, bool Premultiply) {
    if (Png.GetEmpty()) {
        Bitmap.SetSize(0, 0);
        return;
    }
    if (Png.GetTransparencyMode() != platform::TPngTransparencyMode::ptmPartial ||
        Png.GetHeader().BitDepth != 8) {
        Png.AssignTo(Bitmap);
        return;
    }
    const int Width = Png.GetWidth();
    const int Height = Png.GetHeight();
    // Emptied first, so that the change of format has no old picture to convert.
    Bitmap.SetSize(0, 0);
    Bitmap.SetPixelFormat(platform::TPixelFormat::pf32bit);
    Bitmap.SetSize(Width, Height);
    for (int Y = 0; Y < Height; ++Y) {
        std::uint8_t* Row = Bitmap.ScanLine(Y);
        for (int X = 0; X < Width; ++X) {
            const platform::TPngRGBA& P = Png.Pixel(X, Y);
            auto Channel = [&](std::uint8_t C) {
                // The product is computed as int, so it cannot overflow a byte, and the division
                // rounds down: 200 at alpha 128 is 25600 / 255, stored as 100.
                return Premultiply ? static_cast<std::uint8_t>(C * P.A / 255) : C;
            };
            // Bytes lie in the order blue, green, red, alpha, as Windows expects in a 32-bit
            // bitmap. Alpha itself is stored unscaled.
            Row[X * 4 + 0] = Channel(P.B);
            Row[X * 4 + 1] = Channel(P.G);
            Row[X * 4 + 2] = Channel(P.R);
            Row[X * 4 + 3] = P.A;
        }
    }
    // The declared format has to match how the colours were written above, because DrawHighQuality
    // picks its GDI+ pixel format from it.
    Bitmap.SetAlphaFormat(Premultiply ? platform::TAlphaFormat::afPremultiplied
                                      : platform::TAlphaFormat::afDefined);
}

void DrawGraphic(platform::TCanvas& Canvas, const TRect& Rect, platform::TGraphic* Graphic,
                 std::uint8_t Opacity) {
    if (!Graphic)
        return;
    Canvas.Changing();
    // Full opacity needs no intermediate picture. Below that, a bitmap can be drawn with an
    // opacity directly, while any other graphic is first turned into a temporary bitmap that can.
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

// A missing or empty graphic yields no rectangles, so DrawGraphicInMode then draws nothing and
// needs no check of its own.
std::vector<TRect> GetDrawModeRects(const TRect& Rect, platform::TGraphic* Graphic, TDrawMode Mode,
                                    int Inset) {
    if (!Graphic || Graphic->GetEmpty())
        return {};
    return GetDrawModeRects(Rect, Graphic->GetWidth(), Graphic->GetHeight(), Mode, Inset);
}

void DrawGraphicInMode(platform::TCanvas& Canvas, const TRect& Rect, platform::TGraphic* Graphic,
                       TDrawMode Mode, int Inset) {
    for (const TRect& Place : GetDrawModeRects(Rect, Graphic, Mode, Inset))
        DrawGraphic(Canvas, Place, Graphic, 255);
}

// The timer ends up enabled even if it was switched off before the call.
void RestartTimer(platform::TTimer& Timer) {
    Timer.SetEnabled(false);
    Timer.SetEnabled(true);
}

} // namespace quill
