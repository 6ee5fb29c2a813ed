#pragma once
// A frosted surface: the control shows the part of the blurred wallpaper, the plain wallpaper
// or the blurred screen that lies behind it, tinted with the theme's background. The images
// are shared by every blur control of the process (blur_images); painting only copies a part.

#include <windows.h>

#include "platform/timer.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/material/blur_images.h"
#include "toolkit/theme/colors.h"

#include <memory>

namespace quill {

enum class FXGlassRefreshMode { Automatic, Manual, Timer };

class FXBlurMaterial : public FXWindowsControl {
public:
    explicit FXBlurMaterial(platform::TComponent* AOwner);
    ~FXBlurMaterial() override;

    // Published.
    FXBlurVersion GetVersion() const { return FVersion; }
    void SetVersion(FXBlurVersion Value);
    FXGlassRefreshMode GetRefreshMode() const { return FRefreshMode; }
    void SetRefreshMode(FXGlassRefreshMode Value);
    bool GetEnableTinting() const { return FEnableTinting; }
    void SetEnableTinting(bool Value);
    int GetDarkTintOpacity() const { return FDarkTintOpacity; }
    void SetDarkTintOpacity(int Value);
    int GetWhiteTintOpacity() const { return FWhiteTintOpacity; }
    void SetWhiteTintOpacity(int Value);
    FXColorSets* GetCustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value);

    // Rebuilds the shared image of the version when it is stale, then redraws.
    void SyncroniseImage();
    void RebuildImage();
    // For a control about to show over ScreenArea (screen coordinates): the screenshot is
    // taken anew there at once; the other versions synchronise. Then redraws. Kept: windows
    // that stay in the picture though they show a screenshot (those the control lies over).
    void SyncroniseArea(const TRect& ScreenArea, const std::vector<HWND>& Kept = {});
    TColor Background() override { return FDrawColors->GetBackGround(); }
    const FXColorSet& DrawColors() const { return *FDrawColors; }
    bool TimerEnabled() const { return Tick->GetEnabled(); }

    void WndProc(platform::TMessage& Message) override;

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void PaintBuffer() override;
    void UpdateColors() override;
    void ComponentCreated() override;
    void InteractionStateChanged(FXControlState) override {}

private:
    void TimerTick();
    bool PaintImage(HDC DC, platform::TBitmap& Image);
    TPoint ScreenOrigin();
    static bool HighContrast();

    FXGlassRefreshMode FRefreshMode = FXGlassRefreshMode::Automatic;
    std::unique_ptr<platform::TTimer> Tick;
    FXBlurVersion FVersion = FXBlurVersion::WallpaperBlurred;
    int FDarkTintOpacity = 75;
    int FWhiteTintOpacity = 200;
    std::unique_ptr<FXColorSets> FCustomColors;
    std::unique_ptr<FXColorSet> FDrawColors;
    bool FEnableTinting = true;
    // Where the last frame's client area lay on the screen, to see a move under the timer.
    TPoint FPaintedAt{INT_MIN, INT_MIN};
};

// The screen rectangles of the windows that hold blur controls showing the screenshot, but
// for those in Kept.
std::vector<TRect> BlurHostWindows(const std::vector<HWND>& Kept = {});

} // namespace quill
