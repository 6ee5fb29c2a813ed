/*
 * Draws a picture control: it works out the boxes its graphic fills, turns the graphic into a
 * bitmap GDI+ can scale, and blends the result onto the control. Paint picks the boxes and passes
 * them to DrawPicture, which reuses a scaled copy or builds one through SourceBitmap and Scaled.
 * Those copies belong to one graphic, so a changed picture must go through DropCopies before
 * anything draws again. A large PNG may be scaled on a worker thread before the first paint; the
 * worker reads FConverted, so FinishAhead has to run before that bitmap is released.
 */
#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

#include "toolkit/controls/image.h"

#include "platform/forms.h"
#include "platform/png_picture.h"
#include "platform/wic_picture.h"
#include "toolkit/drawing/graphics.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <system_error>
#include <utility>

namespace quill {

using platform::TBitmap;
using platform::TCanvas;
using platform::TGraphic;
using platform::TPixelFormat;

namespace {

// A copy of Source with its columns (rows) in reverse order, as a device-independent bitmap.
std::unique_ptr<TBitmap> Mirrored(const TBitmap& Source, bool MirrorX, bool MirrorY) {
    auto Copy = std::make_unique<TBitmap>();
    Copy->Assign(Source);
    // The swaps below work on whole bytes of a pixel, so a device-format copy is first given a
    // fixed layout of 4 bytes per pixel.
    if (Copy->GetPixelFormat() == TPixelFormat::pfDevice)
        Copy->SetPixelFormat(TPixelFormat::pf32bit);
    const int W = Copy->GetWidth();
    const int H = Copy->GetHeight();
    const int Bytes = Copy->GetPixelFormat() == TPixelFormat::pf24bit ? 3 : 4;
    if (MirrorX)
        for (int Y = 0; Y < H; ++Y) {
            std::uint8_t* Row = Copy->ScanLine(Y);
            // Whole pixels are swapped, not single bytes, so the colour order inside each one
            // survives. With W = 5 the pairs are columns 0 and 4, then 1 and 3; column 2 stays
            // where it is.
            for (int L = 0, R = W - 1; L < R; ++L, --R)
                std::swap_ranges(Row + L * Bytes, Row + (L + 1) * Bytes, Row + R * Bytes);
        }
    if (MirrorY)
        for (int T = 0, B = H - 1; T < B; ++T, --B)
            std::swap_ranges(Copy->ScanLine(T), Copy->ScanLine(T) + W * Bytes, Copy->ScanLine(B));
    return Copy;
}

// A bitmap drawn with a key colour, as premultiplied pixels with that colour clear.
std::unique_ptr<TBitmap> KeyedOut(TBitmap& Source) {
    const TColor Key = platform::ColorToRGB(Source.GetTransparentColor());
    auto Copy = std::make_unique<TBitmap>();
    Copy->Assign(Source);
    // From here on the alpha bytes carry the transparency, so the copy must not be keyed a second
    // time when it is drawn.
    Copy->SetTransparent(false);
    Copy->SetPixelFormat(TPixelFormat::pf32bit);
    for (int Y = 0; Y < Copy->GetHeight(); ++Y) {
        std::uint8_t* P = Copy->ScanLine(Y);
        for (int X = 0; X < Copy->GetWidth(); ++X, P += 4) {
            // Pixels lie in memory as blue, green, red, alpha, hence the reversed indexes. A
            // matching pixel also gets its colour zeroed, because premultiplied colour may not
            // exceed its alpha; a leftover colour would be added to the background when blended.
            const bool Clear = RGB(P[2], P[1], P[0]) == Key;
            P[3] = Clear ? 0 : 255;
            if (Clear)
                P[0] = P[1] = P[2] = 0;
        }
    }
    Copy->SetAlphaFormat(platform::TAlphaFormat::afPremultiplied);
    return Copy;
}

// Any graphic painted onto a clear premultiplied bitmap of its size.
std::unique_ptr<TBitmap> Rendered(TGraphic& Graphic) {
    auto Bitmap =
        std::make_unique<TBitmap>(Graphic.GetWidth(), Graphic.GetHeight(), TPixelFormat::pf32bit);
    Bitmap->SetAlphaFormat(platform::TAlphaFormat::afPremultiplied);
    Bitmap->GetCanvas().StretchDraw({0, 0, Graphic.GetWidth(), Graphic.GetHeight()}, Graphic);
    return Bitmap;
}

// Writes just the fourth byte of each 32-bit pixel and leaves the colours alone. Stride is in
// bytes and is not used for the first row, so a caller with a single row may pass 0.
void MakeOpaque(std::uint8_t* Pixels, int Width, int Height, std::ptrdiff_t Stride) {
    for (int Y = 0; Y < Height; ++Y) {
        std::uint8_t* P = Pixels + Y * Stride;
        for (int X = 0; X < Width; ++X)
            P[X * 4 + 3] = 255;
    }
}

// Source scaled to Dest's size with the interpolation of the scaled drawing routine, as
// premultiplied pixels; Dest is a clear 32-bit bitmap.
void ScaleInto(TBitmap& Dest, TBitmap& Source, bool Smooth) {
    EnsureGdiplus();
    // GDI batches its calls; what this thread has pending must reach the bitmaps before GDI+ works
    // on their memory directly.
    GdiFlush();
    // Target wraps Dest's own pixel memory, so DrawImage writes straight into Dest and nothing is
    // copied back. Dest must therefore outlive Target.
    Gdiplus::Bitmap Target(Dest.GetWidth(), Dest.GetHeight(), Dest.ScanLineStride(),
                           PixelFormat32bppPARGB, Dest.ScanLine(0));
    std::unique_ptr<Gdiplus::Bitmap> From;
    if (Source.GetPixelFormat() == TPixelFormat::pfDevice) {
        From.reset(Gdiplus::Bitmap::FromHBITMAP(Source.GetHandle(), nullptr));
    } else {
        // The alpha format decides how the fourth byte is read: premultiplied, straight, or
        // ignored. Ignoring it matters for bitmaps without declared alpha, whose fourth byte may
        // be 0 and would otherwise make the picture vanish.
        Gdiplus::PixelFormat Format = PixelFormat24bppRGB;
        if (Source.GetPixelFormat() == TPixelFormat::pf32bit)
            Format = Source.GetAlphaFormat() == platform::TAlphaFormat::afPremultiplied
                         ? PixelFormat32bppPARGB
                     : Source.GetAlphaFormat() == platform::TAlphaFormat::afDefined
                         ? PixelFormat32bppARGB
                         : PixelFormat32bppRGB;
        From =
            std::make_unique<Gdiplus::Bitmap>(Source.GetWidth(), Source.GetHeight(),
                                              Source.ScanLineStride(), Format, Source.ScanLine(0));
    }
    Gdiplus::Graphics Graphics(&Target);
    // Counts pixel centres at half positions, so the scaled image fills the box evenly instead of
    // being shifted by half a pixel towards the top left.
    Graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    // With Smooth off the scaling is still filtered, by the prefiltered bilinear mode, rather than
    // picking nearest pixels.
    Graphics.SetInterpolationMode(Smooth ? Gdiplus::InterpolationModeHighQuality
                                         : Gdiplus::InterpolationModeHighQualityBilinear);
    Graphics.DrawImage(From.get(), Gdiplus::RectF(0, 0, static_cast<Gdiplus::REAL>(Dest.GetWidth()),
                                                  static_cast<Gdiplus::REAL>(Dest.GetHeight())));
}

// Makes the scaled copy for paints and workers alike. It takes all it needs as parameters and
// reads no member of the control, so ScaleAhead can run it on another thread.
std::unique_ptr<TBitmap> NewScaled(TBitmap& Source, int Width, int Height, bool Smooth) {
    auto Result = std::make_unique<TBitmap>(Width, Height, TPixelFormat::pf32bit);
    Result->SetAlphaFormat(platform::TAlphaFormat::afPremultiplied);
    ScaleInto(*Result, Source, Smooth);
    return Result;
}

void ClearBitmap(TBitmap& Bitmap) {
    for (int Y = 0; Y < Bitmap.GetHeight(); ++Y)
        std::memset(Bitmap.ScanLine(Y), 0, static_cast<std::size_t>(Bitmap.BytesPerScanLine()));
}

// Rects must not be empty, as the first one seeds the result. Each is normalized first, because a
// mirrored box has its edges swapped and would spoil the minimum and maximum.
TRect Bounding(const std::vector<TRect>& Rects) {
    TRect B = NormalizedRect(Rects.front());
    for (const TRect& R : Rects) {
        const TRect N = NormalizedRect(R);
        B = {std::min(B.Left, N.Left), std::min(B.Top, N.Top), std::max(B.Right, N.Right),
             std::max(B.Bottom, N.Bottom)};
    }
    return B;
}

} // namespace

void PaintOpaqueOnGlass(HDC DC, const TRect& Area, const std::function<void(HDC)>& Draw,
                        TBeginBufferedPaint Begin) {
    if (Area.IsEmpty())
        return;
    const int W = Area.Width();
    const int H = Area.Height();
    const RECT R{Area.Left, Area.Top, Area.Right, Area.Bottom};
    BP_PAINTPARAMS Params{};
    Params.cbSize = sizeof(Params);
    HDC Buffer = nullptr;
    HPAINTBUFFER Paint = Begin ? Begin(DC, &R, BPBF_TOPDOWNDIB, &Params, &Buffer) : nullptr;
    if (Paint && Buffer) {
        // The buffer uses the same coordinates as DC, so Draw needs no offset here. What is
        // already on DC is copied in first, so that clear or half-clear parts of the drawing blend
        // with it.
        BitBlt(Buffer, Area.Left, Area.Top, W, H, DC, Area.Left, Area.Top, SRCCOPY);
        Draw(Buffer);
        // A null rectangle means the whole buffer. If the call fails, the alpha bytes are written
        // by hand.
        if (FAILED(BufferedPaintSetAlpha(Paint, nullptr, 255))) {
            RGBQUAD* Bits = nullptr;
            int RowPixels = 0;
            if (SUCCEEDED(GetBufferedPaintBits(Paint, &Bits, &RowPixels))) {
                GdiFlush();
                // GetBufferedPaintBits reports the row length in pixels, which may exceed W, so it
                // is multiplied by 4 to get the stride in bytes.
                MakeOpaque(reinterpret_cast<std::uint8_t*>(Bits), W, H,
                           std::ptrdiff_t{RowPixels} * 4);
            }
        }
        // TRUE copies the buffer to DC; the alpha has to be set before this.
        EndBufferedPaint(Paint, TRUE);
        return;
    }
    // Plain double buffering: the same steps through a bitmap of our own.
    TBitmap Back(W, H, TPixelFormat::pf32bit);
    HDC B = Back.GetCanvas().GetHandle();
    BitBlt(B, 0, 0, W, H, DC, Area.Left, Area.Top, SRCCOPY);
    POINT Old{};
    // Shifts the origin so that Draw can keep the coordinates of DC: with Area.Left = 30,
    // something drawn at x = 30 lands in column 0 of the bitmap. The old origin is put back before
    // the final copy, which reads from 0, 0.
    SetViewportOrgEx(B, -Area.Left, -Area.Top, &Old);
    Draw(B);
    SetViewportOrgEx(B, Old.x, Old.y, nullptr);
    // Each row is looked up by itself, so the order in which rows lie in memory does not matter
    // and the stride can be 0.
    for (int Y = 0; Y < H; ++Y)
        MakeOpaque(Back.ScanLine(Y), W, 1, 0);
    BitBlt(DC, Area.Left, Area.Top, W, H, B, 0, 0, SRCCOPY);
}

// ---- CImageGif ----

void CImageGif::SetEnable(bool Value) {
    if (Value == FEnable)
        return;
    FEnable = Value;
    // With another kind of graphic the value is just stored; PictureChanged hands it on when a GIF
    // arrives.
    if (FOwner && dynamic_cast<platform::TGifImage*>(FOwner->FPicture.GetGraphic()))
        FOwner->ApplyGifSettings();
}

// While animation is off the speed is just stored, and the next ApplyGifSettings passes it on.
void CImageGif::SetAnimationSpeed(int Value) {
    if (Value == FSpeed)
        return;
    FSpeed = Value;
    if (FOwner && FEnable && dynamic_cast<platform::TGifImage*>(FOwner->FPicture.GetGraphic())) {
        // Off and on again, so the animation restarts at the new speed.
        FEnable = false;
        FOwner->ApplyGifSettings();
        FEnable = true;
        FOwner->ApplyGifSettings();
    }
}

// Copies the two values but neither the owner nor their effect: a running GIF keeps its old
// settings until ApplyGifSettings is called, as SetGifSettings does right afterwards.
void CImageGif::Assign(const platform::TPersistent* Source) {
    if (auto* Other = dynamic_cast<const CImageGif*>(Source)) {
        FEnable = Other->FEnable;
        FSpeed = Other->FSpeed;
        return;
    }
    platform::TPersistent::Assign(Source);
}

const platform::TPropertyTable& CImageGif::ClassProperties() {
    static const platform::TPropertyTable Table(
        &platform::TPersistent::ClassProperties(),
        {platform::Property(L"Enable", &CImageGif::GetEnable, &CImageGif::SetEnable),
         platform::Property(L"AnimationSpeed", &CImageGif::GetAnimationSpeed,
                            &CImageGif::SetAnimationSpeed)});
    return Table;
}

// ---- CImage ----

CImage::CImage(platform::TComponent* AOwner)
    : platform::TGraphicControl(AOwner), FGifSettings(std::make_unique<CImageGif>(this)) {
    // The handlers capture this, so the control must not move and the destructor takes back those
    // for change and progress.
    FPicture.OnChange = [this] { PictureChanged(); };
    FPicture.OnProgress = [this](TGraphic* Sender, platform::TProgressStage Stage,
                                 std::uint8_t Percent, bool RedrawNow, const TRect& Rect,
                                 const std::wstring& Message) {
        Progress(Sender, Stage, Percent, RedrawNow, Rect, Message);
    };
    FPicture.OnFindGraphicClass = [this](platform::TPicture* Sender,
                                         const platform::TFindGraphicClassContext& Context,
                                         platform::TGraphicClass& GraphicClass) {
        // Looked up at each call, so a handler assigned after construction is still reached.
        if (OnFindGraphicClass)
            OnFindGraphicClass(Sender, Context, GraphicClass);
    };
    SetBounds(GetLeft(), GetTop(), 150, 100);
}

CImage::~CImage() {
    // Detached first, so that nothing done to the picture during teardown calls back into a
    // control that is partly gone. Then the workers are waited for, since they read FConverted.
    FPicture.OnChange = nullptr;
    FPicture.OnProgress = nullptr;
    FinishAhead();
}

// The result holds at least one box, which UpdateOpaque relies on when it takes the first.
// Inflation comes before flipping, while the edges are still in order; afterwards a left edge
// beyond the right one tells DrawPicture to mirror.
std::vector<TRect> CImage::DrawRects() const {
    const TRect Control{0, 0, GetWidth(), GetHeight()};
    const TGraphic* G = Graphic();
    std::vector<TRect> Rects;
    if (G && !G->GetEmpty())
        Rects = PlaceGraphic(Control, G->GetWidth(), G->GetHeight(), DrawModePlacement(FDrawMode));
    if (Rects.empty())
        Rects = {Control};
    for (TRect& R : Rects)
        R = FlipDrawRect(InflateDrawRect(R, FInflationValue), FFlipX, FFlipY);
    return Rects;
}

// Answers from the setting alone, whatever the graphic is. With it on, DrawPicture lets a PNG or
// bitmap draw itself too, and ScaleAhead starts nothing.
bool CImage::GifAnimated() const {
    return FGifSettings->GetEnable();
}

// The returned bitmap stays owned by the graphic, FConverted or FMirrored, so callers must not
// delete it or hold it past DropCopies. There must be a graphic: with none, the last branch would
// dereference null.
TBitmap* CImage::SourceBitmap(bool MirrorX, bool MirrorY) {
    TGraphic* G = Graphic();
    TBitmap* Plain = nullptr;
    if (auto* Bitmap = dynamic_cast<TBitmap*>(G)) {
        Plain = Bitmap;
        if (Bitmap->GetTransparent() && !Bitmap->SupportsPartialTransparency()) {
            if (!FConverted)
                FConverted = KeyedOut(*Bitmap);
            Plain = FConverted.get();
        }
    } else if (auto* Gif = dynamic_cast<platform::TGifImage*>(G)) {
        Plain = Gif->CurrentBitmap();
    } else if (auto* Jpeg = dynamic_cast<platform::TJpegImage*>(G)) {
        Plain = &Jpeg->GetBitmap();
    } else {
        if (!FConverted) {
            if (auto* Png = dynamic_cast<platform::TPngImage*>(G)) {
                FConverted = std::make_unique<TBitmap>();
                PngToBitmap32(*FConverted, *Png, true);
            } else {
                FConverted = Rendered(*G);
            }
        }
        Plain = FConverted.get();
    }
    if (!Plain || (!MirrorX && !MirrorY))
        return Plain;
    // One mirrored copy is kept at a time: 1 for X, 2 for Y, 3 for both. Asking for another
    // combination replaces it.
    const int As = (MirrorX ? 1 : 0) | (MirrorY ? 2 : 0);
    if (!FMirrored || FMirroredAs != As) {
        FMirrored = Mirrored(*Plain, MirrorX, MirrorY);
        FMirroredAs = As;
    }
    return FMirrored.get();
}

bool CImage::KeepsScaled(int Width, int Height) const {
    // Large boxes (a picture filled far past the control) are drawn directly instead.
    const long long Area = static_cast<long long>(Width) * Height;
    // A control of 150 by 100 has 15000 pixels, and four times that is below 65536, so the floor
    // applies: a 256 by 256 box is kept, a 300 by 300 one is not. Whatever the control's size, the
    // cap is 16777216 pixels, or 64 MB at 4 bytes each. The products are 64-bit because two large
    // int sides can overflow.
    const long long ControlArea = static_cast<long long>(GetWidth()) * GetHeight();
    return Area <= std::max(4 * ControlArea, 1LL << 16) && Area <= (1LL << 24);
}

// The match covers mirroring, smoothing and size but not which graphic was scaled, so a new
// graphic must drop FScaled first.
bool CImage::HasScaled(int As, int Width, int Height) const {
    return FScaled && FScaledAs == As && FScaledSmooth == FSmoothPicture &&
           FScaled->GetWidth() == Width && FScaled->GetHeight() == Height;
}

// Returns null for an empty source or a box too large to keep; the caller then draws directly. On
// success Source may already have been freed, so the caller must use the returned bitmap alone.
TBitmap* CImage::Scaled(TBitmap& Source, int As, int Width, int Height) {
    if (Source.GetEmpty() || !KeepsScaled(Width, Height))
        return nullptr;
    // Collects a worker's copy if one fits, and makes sure no worker still reads FConverted when
    // it is reset below.
    FinishAhead(As, Width, Height);
    if (!HasScaled(As, Width, Height)) {
        FScaled = NewScaled(Source, Width, Height, FSmoothPicture);
        FScaledAs = As;
        FScaledSmooth = FSmoothPicture;
    }
    // The PNG's own pixels remake the full-size bitmap should another size be asked for.
    if (&Source == FConverted.get() && dynamic_cast<platform::TPngImage*>(Graphic()))
        FConverted.reset();
    return FScaled.get();
}

void CImage::ScaleAhead() {
    // Only for the first paint, and a box or two before it (a form may rescale once after it
    // is made): an image resized step by step is scaled by its paints, as they come.
    constexpr std::size_t MostAhead = 2;
    if (FPainted || FAhead.size() >= MostAhead || IsLoading() || IsDestroying() || !GetVisible() ||
        GifAnimated() || !dynamic_cast<platform::TPngImage*>(FPicture.GetGraphic()))
        return;
    const std::vector<TRect> Rects = DrawRects();
    // Tiled layouts and mirrored boxes are left to the paint, since workers make one unmirrored
    // copy.
    if (Rects.size() != 1 || Rects[0].Left > Rects[0].Right || Rects[0].Top > Rects[0].Bottom)
        return;
    const int Width = Rects[0].Width(), Height = Rects[0].Height();
    TBitmap* Source = SourceBitmap(false, false);
    // Small pictures scale faster than a thread starts.
    constexpr long long WorthAThread = 1 << 16;
    // Source has to be FConverted itself, the bitmap that stays untouched until the workers are
    // done. The threshold is 65536 pixels, so a 256 by 256 box just qualifies.
    if (!Source || Source != FConverted.get() || Source->GetEmpty() ||
        static_cast<long long>(Width) * Height < WorthAThread || !KeepsScaled(Width, Height) ||
        HasScaled(0, Width, Height))
        return;
    // A second resize to the same box must not start the same work twice.
    for (const TAhead& A : FAhead)
        if (A.Width == Width && A.Height == Height && A.Smooth == FSmoothPicture)
            return;
    EnsureGdiplus();
    try {
        // The async policy asks for a real thread; a deferred task would run only inside get(), on
        // the painting thread. std::ref keeps the bitmap from being copied, which ties the worker
        // to FConverted's lifetime.
        FAhead.push_back({std::async(std::launch::async, NewScaled, std::ref(*Source), Width,
                                     Height, FSmoothPicture),
                          Width, Height, FSmoothPicture});
    } catch (const std::system_error&) {
        // No thread to be had: the paint scales it, as it always could.
    }
}

void CImage::FinishAhead(int As, int Width, int Height) {
    // The list is emptied before waiting, and every worker is waited for, even one with the wrong
    // size, since all read FConverted. With boxes of 800 by 600 and 1000 by 750 started, a paint
    // at the second size waits for both and keeps the second. The default As of -1 matches
    // nothing, so such a call waits and discards.
    for (TAhead& A : std::exchange(FAhead, {})) {
        std::unique_ptr<TBitmap> Made;
        try {
            // get() blocks until the worker ends and rethrows whatever it threw.
            Made = A.Result.get();
        } catch (...) {
            continue; // the paint makes it again and reports what fails
        }
        // Workers scale the unmirrored graphic.
        if (As == 0 && A.Width == Width && A.Height == Height && A.Smooth == FSmoothPicture) {
            FScaled = std::move(Made);
            FScaledAs = 0;
            FScaledSmooth = A.Smooth;
        }
    }
}

void CImage::DrawPicture(TCanvas& Canvas, const std::vector<TRect>& Rects, std::uint8_t Opacity) {
    TGraphic* G = Graphic();
    for (const TRect& R : Rects) {
        const TRect Box = NormalizedRect(R);
        if (Box.IsEmpty())
            continue;
        const bool MirrorX = R.Left > R.Right;
        const bool MirrorY = R.Top > R.Bottom;
        if (GifAnimated()) {
            // The graphic draws itself, so that an animated GIF shows its current frame.
            TGraphic* Drawn = G;
            // Mirroring needs pixels to swap, so a flipped graphic is drawn through its mirrored
            // bitmap instead of drawing itself.
            if (MirrorX || MirrorY)
                Drawn = SourceBitmap(MirrorX, MirrorY);
            if (!Drawn)
                continue;
            Canvas.Changing();
            if (Opacity == 255)
                Drawn->Draw(Canvas, Box);
            else
                Drawn->DrawTransparent(Canvas, Box, Opacity);
            Canvas.Changed();
        } else if (const int As = (MirrorX ? 1 : 0) | (MirrorY ? 2 : 0);
                   HasScaled(As, Box.Width(), Box.Height())) {
            // Checked before SourceBitmap is called, so repainting a PNG at a kept size does not
            // convert it again after Scaled has dropped the full-size bitmap.
            Canvas.Changing();
            FScaled->DrawTransparent(Canvas, Box, Opacity);
            Canvas.Changed();
        } else if (TBitmap* Source = SourceBitmap(MirrorX, MirrorY)) {
            if (TBitmap* Ready = Scaled(*Source, As, Box.Width(), Box.Height())) {
                Canvas.Changing();
                Ready->DrawTransparent(Canvas, Box, Opacity);
                Canvas.Changed();
            } else
                DrawHighQuality(Canvas, Box, *Source, Opacity, FSmoothPicture);
        }
    }
}

void CImage::Paint(HDC DC) {
    const TRect Control{0, 0, GetWidth(), GetHeight()};
    if (IsDesigning()) {
        TCanvas Frame(DC);
        Frame.GetPen().SetStyle(platform::TPenStyle::psDash);
        Frame.GetBrush().SetStyle(platform::TBrushStyle::bsClear);
        Frame.Rectangle(Control);
    }
    // While set, Progress does not start a nested paint and PictureChanged does not invalidate.
    // TDone clears it on every way out, including the early return and exceptions.
    FDrawing = true;
    // Set even when there is nothing to show: from now on ScaleAhead starts no more workers.
    FPainted = true;
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } Done{FDrawing};

    TGraphic* G = Graphic();
    // Cleared before the early return, so that a control without a graphic leaves an empty cache
    // rather than the old picture.
    if (FCached)
        ClearBitmap(*FCached);
    if (!G || G->GetEmpty())
        return;
    const std::vector<TRect> Rects = DrawRects();
    // Only what reaches the part being painted: a tiny tile over a large control would
    // otherwise draw thousands of pictures nobody sees.
    RECT Clip{};
    // Stays the whole control if the clip box cannot be read.
    TRect Area = Control;
    if (GetClipBox(DC, &Clip) != ERROR)
        IntersectRect(Area, Control, TRect{Clip.left, Clip.top, Clip.right, Clip.bottom});
    const std::vector<TRect> Visible = RectsReaching(Rects, Area);
    if (!Visible.empty()) {
        if (!G->SupportsPartialTransparency() && PaintsOnGlass()) {
            TRect Covered;
            // Limits the buffer to what is both drawn and being painted; the boxes themselves may
            // reach far beyond the control.
            IntersectRect(Covered, Bounding(Visible), Area);
            PaintOpaqueOnGlass(DC, Covered, [&](HDC Buffer) {
                TCanvas Canvas(Buffer);
                DrawPicture(Canvas, Visible, 255);
            });
        } else {
            TCanvas Canvas(DC);
            DrawPicture(Canvas, Visible, FOpacity);
        }
    }
    // The cache was cleared as a whole, so it gets all boxes that reach the control, not just
    // those inside the current clip.
    if (FCached)
        DrawPicture(FCached->GetCanvas(), RectsReaching(Rects, Control), FOpacity);
}

bool CImage::PaintsOnGlass() const {
    const platform::TForm* Form = GetParentForm();
    if (!Form)
        return false;
    TRect OnForm = TRect::Bounds(GetLeft(), GetTop(), GetWidth(), GetHeight());
    // Adds up parent offsets until the form is reached: an image at 10, 5 in a panel at 20, 40 is
    // tested at 30, 45.
    for (const platform::TControl* C = GetParent(); C && C != Form; C = C->GetParent())
        OnForm = TRect::Bounds(OnForm.Left + C->GetLeft(), OnForm.Top + C->GetTop(), OnForm.Width(),
                               OnForm.Height());
    return Form->OnGlass(OnForm);
}

void CImage::DropCopies() {
    // Has to come first, because a running worker may still be reading FConverted.
    FinishAhead();
    FScaled.reset();
    FConverted.reset();
    FMirrored.reset();
}

void CImage::Progress(TGraphic* Sender, platform::TProgressStage Stage, std::uint8_t PercentDone,
                      bool RedrawNow, const TRect& Rect, const std::wstring& Message) {
    if (FIncrementalDisplay && RedrawNow && Sender && !FDrawing)
        ShowWhileLoading(*Sender);
    if (OnProgress)
        OnProgress(Sender, Stage, PercentDone, RedrawNow, Rect, Message);
}

void CImage::ShowWhileLoading(TGraphic& Loading) {
    // The copies are made for one graphic: the loading one changes with every step.
    DropCopies();
    // Graphic() returns the loading graphic from here until Done runs, which also drops the copies
    // made of it, even if the paint throws.
    FLoading = &Loading;
    struct TDone {
        CImage& Image;
        ~TDone() {
            Image.FLoading = nullptr;
            Image.DropCopies();
        }
    } Done{*this};
    Repaint();
    // Whatever the load leaves in the picture, a paint shows it afterwards (a failed load
    // leaves the old picture, which no change would repaint).
    Invalidate();
}

void CImage::PictureChanged() {
    // Must precede AdjustSize: a resize can reach ScaleAhead, which would otherwise start from the
    // old graphic's bitmap.
    DropCopies();
    TGraphic* G = FPicture.GetGraphic();
    if (FAutoSize && FPicture.GetWidth() > 0 && FPicture.GetHeight() > 0)
        AdjustSize();
    if (G)
        G->SetTransparent(FTransparentGraphic);
    // Follows SetTransparent, because it reads the graphic's transparency.
    UpdateOpaque();
    if (!FDrawing)
        Invalidate();
    ApplyGifSettings();
}

void CImage::ApplyGifSettings() {
    if (auto* Gif = dynamic_cast<platform::TGifImage*>(FPicture.GetGraphic())) {
        Gif->SetAnimateLoop(platform::TGifLoop::glContinuously);
        Gif->SetAnimationSpeed(FGifSettings->GetAnimationSpeed());
        Gif->SetAnimate(FGifSettings->GetEnable());
    }
}

// Sets csOpaque when the picture hides all that lies beneath. It depends on graphic, size, draw
// mode, inflation and opacity, so a change to one of these must call it again.
void CImage::UpdateOpaque() {
    const TGraphic* G = FPicture.GetGraphic();
    bool Opaque = false;
    if (G && !G->GetEmpty()) {
        // A graphic counts as see-through when it says so, and a bitmap also when its
        // pixels carry alpha: then what lies beneath must be painted first.
        const auto* Bitmap = dynamic_cast<const TBitmap*>(G);
        const bool SeeThrough =
            G->GetTransparent() || (Bitmap && Bitmap->SupportsPartialTransparency());
        const TRect Control{0, 0, GetWidth(), GetHeight()};
        const std::vector<TRect> Rects = DrawRects();
        const TRect First = NormalizedRect(Rects.front());
        // In a 150 by 100 control, a box from -10, 0 to 160, 100 covers it. Tiles cover it
        // together unless a negative inflation opens gaps between them.
        const bool Covers = (First.Left <= 0 && First.Top <= 0 && First.Right >= Control.Right &&
                             First.Bottom >= Control.Bottom) ||
                            (FDrawMode == TDrawMode::Tile && FInflationValue >= 0);
        Opaque = !SeeThrough && Covers && FOpacity == 255;
    }
    if (Opaque)
        FControlStyle |= platform::csOpaque;
    else
        FControlStyle &= ~platform::csOpaque;
}

void CImage::UpdateCache() {
    if (!FDrawCache) {
        FCached.reset();
        return;
    }
    if (!FCached) {
        FCached = std::make_unique<TBitmap>(0, 0, TPixelFormat::pf32bit);
        FCached->SetAlphaFormat(platform::TAlphaFormat::afPremultiplied);
    }
    // Runs again on each resize while a cache exists. The picture itself is drawn into it by the
    // next Paint.
    FCached->SetSize(GetWidth(), GetHeight());
}

// An aligned control gets one side from its parent, so just the other follows the picture: a 600
// wide control aligned to the top with a 200 by 80 picture becomes 600 by 80.
void CImage::AdjustSize() {
    const platform::TAlign A = GetAlign();
    const bool KeepWidth = A == platform::TAlign::alTop || A == platform::TAlign::alBottom;
    const bool KeepHeight = A == platform::TAlign::alLeft || A == platform::TAlign::alRight;
    SetBounds(GetLeft(), GetTop(), KeepWidth ? GetWidth() : FPicture.GetWidth(),
              KeepHeight ? GetHeight() : FPicture.GetHeight());
}

void CImage::Resize() {
    platform::TGraphicControl::Resize();
    if (FCached)
        UpdateCache();
    UpdateOpaque();
    ScaleAhead();
}

void CImage::Loaded() {
    platform::TGraphicControl::Loaded();
    // ScaleAhead returns at once while the control is loading, so this is the first chance for a
    // control read from a form.
    ScaleAhead();
}

void CImage::SetDrawMode(TDrawMode Value) {
    if (Value == FDrawMode)
        return;
    FDrawMode = Value;
    // Updated before Repaint, so that the paint already runs with the right csOpaque flag.
    UpdateOpaque();
    Repaint();
}

void CImage::SetOpacity(std::uint8_t Value) {
    if (Value == FOpacity)
        return;
    // The scaled copy stays valid, since opacity is applied when it is blended.
    FOpacity = Value;
    UpdateOpaque();
    Repaint();
}

void CImage::SetSmooth(bool Value) {
    if (Value == FSmoothPicture)
        return;
    // No copy needs dropping: HasScaled compares the smoothing, so the next paint scales anew.
    FSmoothPicture = Value;
    Invalidate();
}

void CImage::SetTransparent(bool Value) {
    if (Value == FTransparent)
        return;
    FTransparent = Value;
    PictureChanged();
}

void CImage::SetTransparentGraphic(bool Value) {
    if (Value == FTransparentGraphic)
        return;
    FTransparentGraphic = Value;
    PictureChanged();
}

void CImage::SetFlipX(bool Value) {
    if (Value == FFlipX)
        return;
    // The mirroring is part of what HasScaled compares, so an unflipped copy is not reused.
    // Coverage stays the same, so UpdateOpaque is not needed.
    FFlipX = Value;
    Invalidate();
}

void CImage::SetFlipY(bool Value) {
    if (Value == FFlipY)
        return;
    FFlipY = Value;
    Invalidate();
}

void CImage::SetDrawCache(bool Value) {
    if (Value == FDrawCache)
        return;
    FDrawCache = Value;
    UpdateCache();
}

void CImage::SetInflationValue(int Value) {
    if (Value == FInflationValue)
        return;
    FInflationValue = Value;
    UpdateOpaque();
    Repaint();
}

void CImage::SetRotationAngle(int Value) {
    if (Value == FRotationAngle)
        return;
    FRotationAngle = Value;
    Repaint();
}

void CImage::SetAutoSize(bool Value) {
    if (Value == FAutoSize)
        return;
    FAutoSize = Value;
    // Switching it off leaves the control at its present size.
    if (FAutoSize && FPicture.GetWidth() > 0 && FPicture.GetHeight() > 0)
        AdjustSize();
}

void CImage::SetGifSettings(CImageGif* Value) {
    if (!Value)
        return;
    // Values are copied, so the object passed in stays the caller's.
    FGifSettings->Assign(Value);
    ApplyGifSettings();
}

TCanvas& CImage::GetCanvas() {
    TGraphic* G = FPicture.GetGraphic();
    if (!G) {
        TBitmap Blank(GetWidth(), GetHeight(), TPixelFormat::pf24bit);
        FPicture.SetGraphic(&Blank);
        // Fetched again from the picture, because Blank ends with this block.
        G = FPicture.GetGraphic();
    }
    if (auto* Bitmap = dynamic_cast<TBitmap*>(G))
        return Bitmap->GetCanvas();
    throw platform::EInvalidOperation("Can only modify an image if it contains a bitmap");
}

// With the cache on, whatever is drawn here lasts until the next Paint, which clears the cache
// first.
TCanvas& CImage::GetCachedCanvas() {
    return FCached ? FCached->GetCanvas() : GetCanvas();
}

// The arguments run clockwise from the top. For a 150 by 100 control at 50, 40, Inflate(1, 2, 3,
// 4) gives 156 by 104 at 46, 39.
void CImage::Inflate(int Up, int Right, int Down, int Left) {
    SetBounds(GetLeft() - Left, GetTop() - Up, GetWidth() + Right + Left, GetHeight() + Up + Down);
}

// The table is built on the first call and chained to the base control's. Values set through it
// pass through the setters, so their checks and repaints apply.
const platform::TPropertyTable& CImage::ClassProperties() {
    using C = CImage;
    using platform::Property;
    static const platform::TPropertyTable Table(
        &platform::TControl::ClassProperties(),
        {Property(L"DrawMode", &C::GetDrawMode, &C::SetDrawMode),
         Property(L"Opacity", &C::GetOpacity, &C::SetOpacity),
         Property(L"Smooth", &C::GetSmooth, &C::SetSmooth),
         Property(L"Transparent", &C::GetTransparent, &C::SetTransparent),
         Property(L"TransparentGraphic", &C::GetTransparentGraphic, &C::SetTransparentGraphic),
         Property(L"FlipX", &C::GetFlipX, &C::SetFlipX),
         Property(L"FlipY", &C::GetFlipY, &C::SetFlipY),
         Property(L"DrawCache", &C::GetDrawCache, &C::SetDrawCache),
         Property(L"InflationValue", &C::GetInflationValue, &C::SetInflationValue),
         Property(L"RotationAngle", &C::GetRotationAngle, &C::SetRotationAngle),
         Property(L"IncrementalDisplay", &C::GetIncrementalDisplay, &C::SetIncrementalDisplay),
         Property(L"AutoSize", &C::GetAutoSize, &C::SetAutoSize),
         Property(L"GifSettings", &C::GetGifSettings, &C::SetGifSettings)});
    return Table;
}

} // namespace quill
