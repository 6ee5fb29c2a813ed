#pragma once
// Toolkit forms: FXCustomForm takes its font and colours from the theme manager, re-themes
// itself and what it owns (optionally with a short colour cross-fade), draws its own title
// bar in the theme's colours, is slightly translucent where the system can do it ("Mica"),
// dims its client area while a dialog is open ("smoke"), and tells its controls when it moved
// (1537) or was resized (1538). FXForm adds full screen and default minimum constraints.

#include <windows.h>

#include "platform/forms.h"
#include "toolkit/base/types.h"
#include "toolkit/core/accessible.h"
#include "toolkit/forms/smoke.h"
#include "toolkit/forms/title_bar_panel.h"
#include "toolkit/theme/colors.h"
#include "toolkit/theme/theme_manager.h"

#include <functional>
#include <memory>
#include <vector>

namespace quill {

using FXFormProcedure = std::function<void(platform::TPersistent* Sender)>;

// Toolkit messages of forms; WParam 0, LParam the form.
constexpr UINT WM_FX_FORM_MOVED = 1537;
constexpr UINT WM_FX_FORM_RESIZED = 1538;

class FXCustomForm : public platform::TForm,
                     public IFXControl,
                     public IFXComponent,
                     public ITitleBarHost,
                     public FXAccessibleSource {
public:
    explicit FXCustomForm(platform::TComponent* AOwner);
    ~FXCustomForm() override;

    bool GetMicaEffect() const { return FMicaEffect; }
    // Runs even when the value is unchanged.
    void SetMicaEffect(bool Value);
    // A count, so that stacked dialogs keep the form dimmed until the last one closes: true
    // adds one, false takes one away; the fade runs when it leaves or reaches 0.
    bool GetSmokeEffect() const { return FSmokeCount > 0; }
    void SetSmokeEffect(bool Value);
    int SmokeCount() const { return FSmokeCount; }
    FXColorSets* GetCustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    bool GetAllowThemeChangeAnimation() const { return FAllowThemeChangeAnim; }
    void SetAllowThemeChangeAnimation(bool Value) { FAllowThemeChangeAnim = Value; }
    // Holds one count of the form's paint suspension.
    bool GetWindowUpdateLocked() const { return FWindowUpdateLock; }
    void SetWindowUpdateLocked(bool Value);
    bool GetDisableTitlebarAlign() const { return FDisableTitlebarAlign; }
    void SetDisableTitlebarAlign(bool Value) { FDisableTitlebarAlign = Value; }
    bool GetDisableCustomTitlebar() const { return FDisableCustomTitlebar; }
    void SetDisableCustomTitlebar(bool Value) { FDisableCustomTitlebar = Value; }
    bool GetManualCustomTitleBar() const { return FManualCustomTitleBar; }
    void SetManualCustomTitleBar(bool Value) { FManualCustomTitleBar = Value; }
    FXBackgroundColor GetBackgroundColor() const { return FBackground; }
    void SetBackgroundColor(FXBackgroundColor Value);

    // Layered-window opacity; where the system refuses it the form stays opaque.
    bool GetAlphaBlend() const { return FAlphaBlend; }
    void SetAlphaBlend(bool Value);
    int GetAlphaBlendValue() const { return FAlphaBlendValue; }
    void SetAlphaBlendValue(int Value);
    // The window really is layered with the alpha (false where the system refused).
    bool LayeredAlphaApplied() const;

    TCustomTitleBar& CustomTitleBar() { return FCustomTitleBar; }
    const TCustomTitleBar& TitleBar() const override { return FCustomTitleBar; }
    void SetCustomTitleBarEnabled(bool Value);
    TCustomTitleBarPanel* TitleBarControl() const { return FTitleBarControl; }
    FXSmoke* Smoke() const { return FSmoke; }
    const FXColorSet& DrawColors() const { return *FDrawColors; }
    TColor DestColor() const { return FDestColor; }
    // A cross-fade or smoke fade is running; closing, releasing and re-theming wait for it.
    bool Fading() const { return FFadeDepth > 0; }
    // Steps the last theme cross-fade ran.
    int LastFadeSteps() const { return FLastFadeSteps; }

    void UpdateTheme(bool UpdateChildren) override;
    void Redraw() override { Invalidate(); }
    bool IsContainer() override { return true; }
    TColor Background() override { return GetColor(); }
    bool IsResizable() const;
    int GetTitlebarHeight() const;
    void SetBoundsRect(const TRect& Bounds);
    bool CloseQuery() override;
    // Waits for a running fade, like a close.
    void Release();
    platform::TRect GetClientRect() const override;
    // With the custom title bar the client area is the whole window.
    void SetClientSize(int AWidth, int AHeight);
    // The window menu (Alt+Space) at the title bar's left, drawn by the form itself, since
    // without a window manager no system would show one for a caption it does not draw.
    // Returns the command chosen, 0 when none was.
    UINT ShowWindowMenu();
    // The window menu's commands as they apply now, in their order (0 for a separator).
    std::vector<UINT> WindowMenuCommands();

    FXFormProcedure OnMove;
    FXThemeChange OnThemeChange;

    void WndProc(platform::TMessage& Message) override;
    platform::TWinControl& AccessibleControl() override { return *this; }
    // The window's title, which a dialog may set without a caption in its strip.
    std::wstring AccessibleName() override;

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    virtual void DoMove();
    // The new client size from the size message, before the platform handles it.
    virtual void SizeChanging(WORD& NewWidth, WORD& NewHeight);
    // Asked before the window moves (NewPosition: the window's new top-left corner); false
    // keeps it where it is.
    virtual bool CanMove(TPoint& NewPosition);
    // Asked before the window's size changes (NewBounds: where it will be, on the screen);
    // false keeps the old size. The bounds may be changed, the place too: a place given here
    // is not asked of CanMove again.
    virtual bool CanResize(TRect& NewBounds);
    // The toolkit's initialisation: at the end of construction, or once the loading bracket
    // the form was made in has ended (its stored properties are read by then).
    virtual void InitForm();
    void Loaded() override;
    void CreateWnd() override;
    void AlignControls(platform::TRect& Rect) override;
    void ScaleChanged(float Scaling) override;

    // Resets to false in InitForm whatever the form's settings said.
    bool FAllowThemeChangeAnim = false;
    bool FDisableTitlebarAlign = false;
    bool FInitialized = false;
    // Mica's see-through window has no place in high contrast.
    bool FMicaHidden = false;

private:
    friend class FXForm;
    class TFadeScope;
    void LoadDrawColors();
    void CrossFade(TColor From, TColor Foreground);
    void RunSmokeFades();
    void FadeSmoke(bool TurningOn);
    void ShowPlainSmoke(bool TurningOn);
    static bool HighContrast();
    void RunDeferred();
    void ShownFirstTime();
    void ApplyLayered();
    void ApplyCustomTitleBar();
    bool TitleBarActive() const;
    void RedrawChildrenOnce();
    void NcCalcSize(platform::TMessage& Message);
    void NcHitTest(platform::TMessage& Message);
    void PositionChanging(platform::TMessage& Message);
    void MinMaxInfo(platform::TMessage& Message);
    void WMMove(platform::TMessage& Message);
    void WMSize(platform::TMessage& Message);
    void WMShowWindow(platform::TMessage& Message);
    void WMActivate(platform::TMessage& Message);
    void WMColorizationChanged(platform::TMessage& Message);
    void WMSettingChange(platform::TMessage& Message);
    void WMSysColorChange(platform::TMessage& Message);
    void WMSysCommand(platform::TMessage& Message);
    void WMClose(platform::TMessage& Message);
    void WMGetObject(platform::TMessage& Message);
    void KeepOnWorkArea();

    std::unique_ptr<FXColorSets> FCustomColors;
    std::unique_ptr<FXColorSet> FDrawColors;
    bool FWindowUpdateLock = false;
    bool FMicaEffect = false;
    int FSmokeCount = 0;
    bool FSmokeShown = false;
    FXThemeChange FThemeChange;
    TColor FDestColor = 0;
    bool FTitlebarInitialized = false;
    bool FEnableTitlebar = false;
    TCustomTitleBarPanel* FTitleBarControl = nullptr;
    bool FDisableCustomTitlebar = false;
    bool FManualCustomTitleBar = false;
    FXBackgroundColor FBackground = FXBackgroundColor::Background;
    bool FPostMicaBlend = false;
    int FPostMicaBlendValue = 255;
    FXSmoke* FSmoke = nullptr;
    bool FAlphaBlend = false;
    int FAlphaBlendValue = 255;
    TCustomTitleBar FCustomTitleBar;
    bool FScaledAtCreation = false;
    // Whether the last frame calculation left the caption to the title bar panel.
    bool FFrameHasTitleBar = false;
    // What arrived while a fade ran.
    int FFadeDepth = 0;
    int FLastFadeSteps = 0;
    bool FDeferredTheme = false;
    bool FDeferredThemeChildren = false;
    bool FDeferredClose = false;
    bool FDeferredRelease = false;
};

class FXForm : public FXCustomForm {
public:
    explicit FXForm(platform::TComponent* AOwner);

    bool GetFullScreen() const { return FFullScreen; }
    void SetFullScreen(bool Value);
    // A minimum of 500 x 325 when no size constraint is set; applied when set after the
    // form's initialisation too, since forms built in code set it only then.
    bool GetDefaultConstraints() const { return FDefaultConstraints; }
    void SetDefaultConstraints(bool Value);

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void InitForm() override;

private:
    void ApplyDefaultConstraints();
    bool FFullScreen = false;
    bool FDefaultConstraints = false;
    TRect FRestoredPosition;
    platform::TFormBorderStyle FRestoredBorder = platform::TFormBorderStyle::bsSizeable;
    bool FRestoredTitleBar = false;
};

// Colours the form's custom title bar from its background and foreground.
void ApplyTitleBarColors(FXCustomForm& Form, TColor Background, TColor Foreground);

} // namespace quill
