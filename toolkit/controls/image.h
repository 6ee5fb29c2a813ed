#pragma once
// The image control: a windowless control that shows a picture placed by a draw mode, with
// opacity, mirroring, an inflation margin, smoothing, an optional off-screen copy of what it
// draws, and the animation settings of GIF pictures.

#include <windows.h>

#include <uxtheme.h>

#include "platform/bitmap.h"
#include "platform/control.h"
#include "platform/picture.h"
#include "toolkit/drawing/graphics_math.h"

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace quill {

class CImage;

// How a GIF picture of the image control animates.
class CImageGif : public platform::TPersistent {
public:
    explicit CImageGif(CImage* AOwner = nullptr) : FOwner(AOwner) {}

    bool GetEnable() const { return FEnable; }
    void SetEnable(bool Value);
    // Percent of the file's speed; 0 or less holds the current frame.
    int GetAnimationSpeed() const { return FSpeed; }
    void SetAnimationSpeed(int Value);
    void Assign(const platform::TPersistent* Source) override;

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

private:
    CImage* FOwner;
    bool FEnable = false;
    int FSpeed = 100;
};

class CImage : public platform::TGraphicControl {
public:
    explicit CImage(platform::TComponent* AOwner);
    ~CImage() override;

    platform::TPicture& GetPicture() { return FPicture; }
    // Copies the picture's graphic.
    void SetPicture(const platform::TPicture& Value) { FPicture.Assign(Value); }
    TDrawMode GetDrawMode() const { return FDrawMode; }
    void SetDrawMode(TDrawMode Value);
    std::uint8_t GetOpacity() const { return FOpacity; }
    void SetOpacity(std::uint8_t Value);
    bool GetSmooth() const { return FSmoothPicture; }
    void SetSmooth(bool Value);
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool GetTransparentGraphic() const { return FTransparentGraphic; }
    void SetTransparentGraphic(bool Value);
    bool GetFlipX() const { return FFlipX; }
    void SetFlipX(bool Value);
    bool GetFlipY() const { return FFlipY; }
    void SetFlipY(bool Value);
    bool GetDrawCache() const { return FDrawCache; }
    void SetDrawCache(bool Value);
    int GetInflationValue() const { return FInflationValue; }
    void SetInflationValue(int Value);
    // Stored and repainted; the drawing does not rotate.
    int GetRotationAngle() const { return FRotationAngle; }
    void SetRotationAngle(int Value);
    // Paint at once whenever a loading picture reports new content to show.
    bool GetIncrementalDisplay() const { return FIncrementalDisplay; }
    void SetIncrementalDisplay(bool Value) { FIncrementalDisplay = Value; }
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    CImageGif* GetGifSettings() const { return FGifSettings.get(); }
    void SetGifSettings(CImageGif* Value);
    // Whether the control lies on its form's glass frame: a graphic without alpha of its own
    // is then painted opaque.
    bool PaintsOnGlass() const;

    // The canvas of the picture's bitmap (a picture without a graphic gets one of the
    // control's size); any other graphic raises EInvalidOperation.
    platform::TCanvas& GetCanvas();
    // The off-screen copy's canvas while DrawCache is on, else GetCanvas().
    platform::TCanvas& GetCachedCanvas();
    platform::TBitmap* CachedBitmap() const { return FCached.get(); }
    void InvalidateControl() { Repaint(); }
    // Grows the control by these amounts on its four sides.
    void Inflate(int Up, int Right, int Down, int Left);

    // Where the picture is drawn, inflated and with mirrored edges swapped; the control's
    // rectangle when there is nothing to place.
    std::vector<TRect> DrawRects() const;
    bool Opaque() const { return (FControlStyle & platform::csOpaque) != 0; }
    bool Drawing() const { return FDrawing; }
    // Whether a scaled copy is being made on a worker thread for the first paint.
    bool ScalingAhead() const { return !FAhead.empty(); }
    // Whether a bitmap of the graphic at its own size is kept besides the graphic: a PNG
    // painted at a kept size needs only its scaled copy.
    bool KeepsFullSizeCopy() const { return FConverted != nullptr; }

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

    // The steps of a picture loading into the control's picture (Sender is the graphic).
    platform::TProgressEvent OnProgress;
    // Asked for the kind of graphic of content the picture does not know.
    platform::TFindGraphicClassEvent OnFindGraphicClass;

protected:
    void Paint(HDC DC) override;
    void Resize() override;
    void Loaded() override;

private:
    friend class CImageGif;
    void PictureChanged();
    void Progress(platform::TGraphic* Sender, platform::TProgressStage Stage,
                  std::uint8_t PercentDone, bool RedrawNow, const TRect& Rect,
                  const std::wstring& Message);
    // Paints the graphic that is loading, which the picture does not hold yet.
    void ShowWhileLoading(platform::TGraphic& Loading);
    // What is painted: the loading graphic while it is shown, else the picture's.
    platform::TGraphic* Graphic() const { return FLoading ? FLoading : FPicture.GetGraphic(); }
    void DropCopies();
    void ApplyGifSettings();
    void UpdateOpaque();
    void UpdateCache();
    void AdjustSize();
    bool GifAnimated() const;
    void DrawPicture(platform::TCanvas& Canvas, const std::vector<TRect>& Rects,
                     std::uint8_t Opacity);
    // The graphic as a bitmap for the scaled drawing, mirrored as asked; made once per change.
    platform::TBitmap* SourceBitmap(bool MirrorX, bool MirrorY);
    // Source (the graphic mirrored as As says) scaled to one box size, kept while the
    // picture and the size stay, so that repeated paints and tiles blend a ready bitmap;
    // null for boxes too large to keep.
    platform::TBitmap* Scaled(platform::TBitmap& Source, int As, int Width, int Height);
    bool KeepsScaled(int Width, int Height) const;
    bool HasScaled(int As, int Width, int Height) const;
    // The high-quality scaling of a large PNG takes long under GDI+; once the control has
    // its box it is started on a worker thread, so that the first paint finds it made.
    void ScaleAhead();
    // Waits for the workers; keeps the copy that fits Source at that size, if one does.
    void FinishAhead(int As = -1, int Width = 0, int Height = 0);

    platform::TPicture FPicture;
    bool FIncrementalDisplay = false;
    bool FTransparent = true;
    bool FDrawing = false;
    TDrawMode FDrawMode = TDrawMode::CenterFit;
    std::unique_ptr<CImageGif> FGifSettings;
    std::uint8_t FOpacity = 255;
    bool FSmoothPicture = true;
    bool FTransparentGraphic = false;
    int FInflationValue = 0;
    int FRotationAngle = 0;
    bool FDrawCache = false;
    std::unique_ptr<platform::TBitmap> FCached;
    bool FFlipX = false;
    bool FFlipY = false;
    bool FAutoSize = false;
    platform::TGraphic* FLoading = nullptr;
    std::unique_ptr<platform::TBitmap> FConverted; // the graphic as a bitmap, when it is none
    std::unique_ptr<platform::TBitmap> FMirrored;
    int FMirroredAs = 0; // 1: X, 2: Y
    std::unique_ptr<platform::TBitmap> FScaled;
    int FScaledAs = 0; // the mirroring it was made with
    bool FScaledSmooth = false;
    struct TAhead {
        std::future<std::unique_ptr<platform::TBitmap>> Result;
        int Width, Height;
        bool Smooth;
    };
    // Workers read FConverted: it stays as it is until they are finished.
    std::vector<TAhead> FAhead;
    bool FPainted = false;
};

// Paints Draw over Area of DC with every pixel's alpha made opaque (on a glass surface GDI
// leaves it clear): through a buffered-paint surface, or, when BeginBufferedPaint fails, a
// plain back buffer. Either way what lies beneath shows through the drawing's clear parts.
using TBeginBufferedPaint = HPAINTBUFFER(WINAPI*)(HDC, const RECT*, BP_BUFFERFORMAT,
                                                  BP_PAINTPARAMS*, HDC*);
void PaintOpaqueOnGlass(HDC DC, const TRect& Area, const std::function<void(HDC)>& Draw,
                        TBeginBufferedPaint Begin = BeginBufferedPaint);

} // namespace quill
