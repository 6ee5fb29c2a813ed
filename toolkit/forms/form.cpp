/*
 * Runs a top-level window whose client area can cover the whole frame, with a panel acting as the
 * caption, and keeps its colours, alpha and dimming overlay in step with the theme. Window
 * messages enter through WndProc, which routes them to handlers that in turn ask overridable hooks
 * about moves and sizes. Theme changes go through UpdateTheme and dimming through RunSmokeFades;
 * both can run a fade that pumps messages, so the form may be re-entered or freed in the middle.
 * While the shared fade depth is above zero, theme updates, closes and releases are only noted as
 * flags, and RunDeferred works them off afterwards. InitForm has to run before the first show,
 * which completes the title bar settings.
 */
#include "toolkit/forms/form.h"

#include "platform/application.h"
#include "platform/message_params.h"
#include "toolkit/core/theme_propagation.h"
#include "toolkit/forms/tooltip.h"
#include "toolkit/motion/async_anim.h"
#include "toolkit/theme/theme_system.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quill {

using platform::TMessage;
using platform::TPaintSuspend;

namespace {

// CreateWnd scales by the real DPI over this one, so 100 pixels become 150 at 144 DPI.
constexpr int DesignDpi = USER_DEFAULT_SCREEN_DPI;
// Out of 255, so a window with the effect stays nearly opaque.
constexpr int MicaAlpha = 251;
// The overlay's alpha when fully shown; fades run between 0 and this value.
constexpr int SmokeAlpha = 150;
// Width in pixels of the band along each window edge that NcHitTest answers as a resize grip.
constexpr int ResizeBorder = 5;

} // namespace

// Counts a running fade for as long as the form lives; a form freed inside the fade (by
// something the fade's message pumping served) is left alone.
class FXCustomForm::TFadeScope {
public:
    // The liveness token is kept beside the reference, so the destructor can check that the form
    // still exists before it touches the counter.
    explicit TFadeScope(FXCustomForm& Form) : FForm(Form), FLife(Form.Liveness()) {
        ++FForm.FFadeDepth;
    }
    // A copy would lower the depth twice for a single increment.
    TFadeScope(const TFadeScope&) = delete;
    TFadeScope& operator=(const TFadeScope&) = delete;
    ~TFadeScope() {
        if (FLife.Alive())
            --FForm.FFadeDepth;
    }
    // To be asked after every message pump, before the form is touched again.
    bool Alive() const { return FLife.Alive(); }

private:
    FXCustomForm& FForm;
    platform::TLiveness FLife;
};

// ---- FXCustomForm ----

FXCustomForm::FXCustomForm(platform::TComponent* AOwner) : platform::TForm(AOwner) {
    FCustomColors = std::make_unique<FXColorSets>(this, false);
    FDrawColors = std::make_unique<FXColorSet>();
    if (ThemeManager)
        FDrawColors->LoadFrom(*ThemeManager->SystemColorSet, ThemeManager->GetDarkTheme());
    // Made inside a loading bracket, the form waits for its stored properties (Loaded).
    if (!IsLoading() && !(AOwner && AOwner->IsLoading()))
        InitForm();
}

FXCustomForm::~FXCustomForm() {
    // The colour sets must outlive the controls that ask the form for its background.
    Destroying();
    // Members are destroyed only after this body returns, so freeing the window and the child
    // components here is what puts them ahead of the colour sets.
    DestroyHandle();
    DestroyComponents();
}

// Finishes a form whose constructor skipped InitForm because it was being loaded; FInitialized
// keeps the setup from running a second time.
void FXCustomForm::Loaded() {
    platform::TForm::Loaded();
    if (!FInitialized)
        InitForm();
}

void FXCustomForm::InitForm() {
    FInitialized = true;
    // Recorded before the effect is switched on, because ApplyLayered reads it to decide whether
    // the window may be layered. UpdateTheme later compares against it to notice a change of
    // contrast mode.
    FMicaHidden = HighContrast();
    FDisableTitlebarAlign = false;
    if (ThemeManager) {
        GetFont().SetName(ThemeManager->GetFormFont());
        GetFont().SetHeight(ThemeManager->GetFormFontHeight());
    }
    // No window is needed yet: ApplyLayered returns without a handle, and CreateWnd calls it again
    // once there is one.
    SetMicaEffect(true);
    if (!FSmoke) {
        FSmoke = platform::Create<FXSmoke>(this);
        FSmoke->SetParent(this);
    }
    // Off for now, so the UpdateTheme at the end of this method applies the colours at once
    // instead of fading to them.
    FAllowThemeChangeAnim = false;
    FTitlebarInitialized = false;
    FEnableTitlebar = GetWindowsVersion() >= 6.0f;
    if (FEnableTitlebar) {
        FTitleBarControl = nullptr;
        // A title bar panel already among the children is adopted, the first one found; a new one
        // is made only when there is none.
        for (platform::TControl* Child : ControlList())
            if (auto* Panel = dynamic_cast<TCustomTitleBarPanel*>(Child)) {
                FTitleBarControl = Panel;
                break;
            }
        if (!FTitleBarControl) {
            auto* Panel = platform::Create<FXTitleBarPanel>(this);
            Panel->SetParent(this);
            Panel->SetVisible(!FDisableCustomTitlebar);
            FTitleBarControl = Panel;
        }
        if (!FCustomTitleBar.Control)
            FCustomTitleBar.Control = FTitleBarControl;
    } else {
        // Without title bar support nothing is left for the first show to do, and this makes
        // ShownFirstTime return at once.
        FTitlebarInitialized = true;
    }
    // Shows or hides the panel and realigns the children, so the panel has to be settled by now.
    SetCustomTitleBarEnabled(!FDisableCustomTitlebar);
    UpdateTheme(true);
}

// Called on every show, but FTitlebarInitialized lets the work happen only once.
void FXCustomForm::ShownFirstTime() {
    if (FTitlebarInitialized || FDisableCustomTitlebar)
        return;
    SetCustomTitleBarEnabled(true);
    // A form that manages its title bar by hand keeps the height and the flags it has set itself.
    if (!FManualCustomTitleBar) {
        FCustomTitleBar.ShowSystemButtons = false;
        FCustomTitleBar.SystemColors = false;
        FCustomTitleBar.SystemHeight = false;
        if (FTitleBarControl)
            FCustomTitleBar.Height = FTitleBarControl->GetHeight();
    }
    // From here on the panel's height comes from FCustomTitleBar.Height, which AlignControls
    // applies to it.
    FCustomTitleBar.Control = FTitleBarControl;
    FTitlebarInitialized = true;
    // InitForm has already themed the children, so here they are only redrawn.
    UpdateTheme(false);
}

// Being enabled is not enough: a borderless form has no title bar, whatever the setting says. The
// frame, hit test, client size and alignment code all depend on this answer, so a change of border
// style can switch them too.
bool FXCustomForm::TitleBarActive() const {
    return FEnableTitlebar && FCustomTitleBar.Enabled &&
           GetBorderStyle() != platform::TFormBorderStyle::bsNone;
}

void FXCustomForm::SetCustomTitleBarEnabled(bool Value) {
    FCustomTitleBar.Enabled = Value;
    ApplyCustomTitleBar();
}

// SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE, and NcCalcSize then updates
// FFrameHasTitleBar. That flag tells which state the present frame was calculated for, so repeated
// calls with the same state cost no frame change.
void FXCustomForm::ApplyCustomTitleBar() {
    if (FTitleBarControl)
        FTitleBarControl->SetVisible(TitleBarActive());
    // A frame change costs a repaint of the whole window; only a frame drawn for the other
    // state needs one.
    if (HandleAllocated() && TitleBarActive() != FFrameHasTitleBar)
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    Realign();
}

int FXCustomForm::GetTitlebarHeight() const {
    return TitleBarActive() ? FCustomTitleBar.Height : 0;
}

// Before the window exists, this answers what NcCalcSize will later produce: with the title bar
// active, an 800 by 600 form has an 800 by 600 client area.
platform::TRect FXCustomForm::GetClientRect() const {
    if (!HandleAllocated() && TitleBarActive())
        return {0, 0, FWidth, FHeight};
    return platform::TForm::GetClientRect();
}

// With the title bar active no frame surrounds the client area, so the client size is the window
// size.
void FXCustomForm::SetClientSize(int AWidth, int AHeight) {
    if (TitleBarActive())
        SetBounds(FLeft, FTop, AWidth, AHeight);
    else
        platform::TForm::SetClientSize(AWidth, AHeight);
}

void FXCustomForm::AlignControls(platform::TRect& Rect) {
    // The panel is placed by hand before the base aligns the other children in what remains. With
    // a client area 600 high and a title bar of 32, they get 32 to 600, or 0 to 600 when
    // FDisableTitlebarAlign is set.
    if (FTitleBarControl && FTitleBarControl->GetParent() == this &&
        FTitleBarControl->GetVisible()) {
        FTitleBarControl->SetBounds(0, 0, Rect.Width(), FCustomTitleBar.Height);
        // Children may reach under the title bar, which then stays above them.
        if (FDisableTitlebarAlign)
            FTitleBarControl->BringToFront();
        else
            Rect.Top += FCustomTitleBar.Height;
    }
    platform::TForm::AlignControls(Rect);
}

void FXCustomForm::ScaleChanged(float Scaling) {
    platform::TForm::ScaleChanged(Scaling);
    // Adding 0.5 rounds to the nearest pixel: 35 at a scaling of 1.25 gives 43.75, stored as 44.
    FCustomTitleBar.Height = static_cast<int>(FCustomTitleBar.Height * Scaling + 0.5f);
}

void FXCustomForm::CreateWnd() {
    platform::TForm::CreateWnd();
    // The layered style belongs to the window, not to the form, so each newly created window needs
    // it again.
    ApplyLayered();
    // Only the first window scales the form; for a later one the stored sizes have already grown
    // and would grow twice.
    if (std::exchange(FScaledAtCreation, true))
        return;
    // Forms are laid out for 96 DPI; on a monitor with another DPI, everything grows once now
    // and again whenever the window moves to a monitor with another DPI.
    const int Dpi = GetPixelsPerInch();
    if (Dpi == DesignDpi || Dpi <= 0)
        return;
    platform::TDeferredAlign Deferred(*this);
    ChangeScale(Dpi, DesignDpi);
    const int Width = MulDiv(FWidth, Dpi, DesignDpi), Height = MulDiv(FHeight, Dpi, DesignDpi);
    // A centred form was centred at its design size; it grows around the same centre.
    const bool Centred = GetPosition() != platform::TPosition::poDesigned;
    // At 144 DPI a form 800 wide at left 560 becomes 1200 wide. Centred, it moves to 560 - 200 =
    // 360, which keeps its middle at 960.
    SetBounds(Centred ? FLeft - (Width - FWidth) / 2 : FLeft,
              Centred ? FTop - (Height - FHeight) / 2 : FTop, Width, Height);
    Deferred.Run();
}

// Also decides whether NcHitTest offers edge grips and whether the window menu has Size and
// Maximize.
bool FXCustomForm::IsResizable() const {
    return GetBorderStyle() == platform::TFormBorderStyle::bsSizeable;
}

void FXCustomForm::SetBoundsRect(const TRect& Bounds) {
    SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
}

bool FXCustomForm::CloseQuery() {
    if (!platform::TForm::CloseQuery())
        return false;
    // Blending is dropped once the close is agreed; if the form is shown again later, WMShowWindow
    // turns it back on.
    if (FMicaEffect)
        SetAlphaBlend(false);
    return true;
}

// A release asked for during a fade waits, because the fade's code is still on the stack and uses
// the form. RunDeferred then calls the base method.
void FXCustomForm::Release() {
    if (Fading()) {
        FDeferredRelease = true;
        return;
    }
    platform::TForm::Release();
}

// ---- Alpha and Mica ----

void FXCustomForm::SetAlphaBlend(bool Value) {
    if (Value == FAlphaBlend)
        return;
    FAlphaBlend = Value;
    ApplyLayered();
}

void FXCustomForm::SetAlphaBlendValue(int Value) {
    // The value is later cast to a BYTE, where 300 would wrap to 44; clamping makes it 255.
    Value = std::clamp(Value, 0, 255);
    if (Value == FAlphaBlendValue)
        return;
    FAlphaBlendValue = Value;
    ApplyLayered();
}

// Brings the window's style in line with the alpha fields. Without a window it does nothing, since
// CreateWnd calls it again.
void FXCustomForm::ApplyLayered() {
    if (!HandleAllocated())
        return;
    HWND Window = Handle();
    const LONG_PTR Ex = GetWindowLongPtrW(Window, GWL_EXSTYLE);
    // High contrast takes layering away only together with the mica effect; a blend set without
    // the effect stays.
    if (!FAlphaBlend || (FMicaEffect && FMicaHidden)) {
        if (Ex & WS_EX_LAYERED)
            SetWindowLongPtrW(Window, GWL_EXSTYLE, Ex & ~LONG_PTR(WS_EX_LAYERED));
        return;
    }
    // The style has to come first, as Windows refuses layered attributes on a window without it.
    SetWindowLongPtrW(Window, GWL_EXSTYLE, Ex | WS_EX_LAYERED);
    // A layered window without its attributes shows nothing; opaque is the way out.
    if (!SetLayeredWindowAttributes(Window, 0, static_cast<BYTE>(FAlphaBlendValue), LWA_ALPHA))
        SetWindowLongPtrW(Window, GWL_EXSTYLE, Ex & ~LONG_PTR(WS_EX_LAYERED));
}

// Reads the alpha back from Windows instead of trusting the fields, so it also tells when
// ApplyLayered had to fall back to an opaque window.
bool FXCustomForm::LayeredAlphaApplied() const {
    if (!HandleAllocated())
        return false;
    HWND Window = const_cast<FXCustomForm*>(this)->Handle();
    BYTE Alpha = 0;
    DWORD Flags = 0;
    return (GetWindowLongPtrW(Window, GWL_EXSTYLE) & WS_EX_LAYERED) &&
           GetLayeredWindowAttributes(Window, nullptr, &Alpha, &Flags) && (Flags & LWA_ALPHA) &&
           Alpha == FAlphaBlendValue;
}

// Turning the effect on puts the current blend settings aside and forces blending at MicaAlpha;
// turning it off brings the saved settings back.
void FXCustomForm::SetMicaEffect(bool Value) {
    FMicaEffect = Value;
    if (Value) {
        FPostMicaBlend = FAlphaBlend;
        FPostMicaBlendValue = FAlphaBlendValue;
        SetAlphaBlend(true);
        SetAlphaBlendValue(MicaAlpha);
    } else {
        SetAlphaBlendValue(FPostMicaBlendValue);
        SetAlphaBlend(FPostMicaBlend);
    }
}

// ---- Theme ----

void FXCustomForm::LoadDrawColors() {
    // Role 1 is the foreground, 2 the background and 3 the interior colour used for Content. With
    // neither custom colours nor a theme manager, both colours stay 0, which is black.
    int Role = FBackground == FXBackgroundColor::Content ? 3 : 2;
    TColor Back = 0, Fore = 0;
    if (FCustomColors->GetEnabled()) {
        // A two-theme set of this kind has no interior colour; its background stands in.
        if (Role == 3 && !dynamic_cast<FXCompleteColorSets*>(FCustomColors.get()))
            Role = 2;
        Back = FCustomColors->GetRoleColor(Role);
        Fore = FCustomColors->GetRoleColor(1);
    } else if (ThemeManager) {
        Back = ThemeManager->SystemColor->GetRoleColor(Role);
        Fore = ThemeManager->SystemColor->GetRoleColor(1);
    }
    // The accent comes from the theme manager even when the form has custom colours.
    if (ThemeManager)
        FDrawColors->SetAccent(ThemeManager->GetAccentColor());
    FDrawColors->SetBackGround(Back);
    FDrawColors->SetForeGround(Fore);
}

void FXCustomForm::RedrawChildrenOnce() {
    // Loops over a copy, so a child list that changes during a redraw does not invalidate the
    // iteration.
    for (platform::TControl* Child : std::vector<platform::TControl*>(ControlList()))
        if (auto* Drawn = dynamic_cast<IFXControl*>(Child))
            Drawn->Redraw();
}

// Works in two locked steps with the fade between them: first the new colours are read and the
// destination set, then they are applied to the form, title bar and font. UpdateChildren hands the
// theme on to the children; without it they are only redrawn.
void FXCustomForm::UpdateTheme(bool UpdateChildren) {
    if (Fading()) {
        // Runs once the fade has ended, from the colour the form is heading for.
        FDeferredTheme = true;
        // Once one waiting request has asked for the children, a later one without them does not
        // cancel that.
        FDeferredThemeChildren = FDeferredThemeChildren || UpdateChildren;
        return;
    }
    platform::TLiveness Life = Liveness();
    TColor Previous;
    {
        // The lock ends with this block, because the fade that may follow has to paint.
        TPaintSuspend Lock(*this);
        LoadDrawColors();
        if (FMicaEffect && HighContrast() != FMicaHidden) {
            FMicaHidden = HighContrast();
            ApplyLayered();
        }
        // The previous destination, not the colour on screen, is where the fade starts and what
        // decides whether one is needed.
        Previous = FDestColor;
        UseThemeTooltip(ThemeManager && ThemeManager->GetDarkTheme());
        FDestColor = FDrawColors->GetBackGround();
    }
    const TColor Fore = FDrawColors->GetForeGround();
    // The fade is skipped when the background stays: there is nothing to blend.
    if (GetVisible() && FAllowThemeChangeAnim && Previous != FDestColor && HandleAllocated() &&
        !HighContrast()) {
        CrossFade(Previous, Fore);
        if (!Life.Alive())
            return;
    }
    {
        TPaintSuspend Lock(*this);
        FXThemeWalk Walk(this);
        SetColor(FDestColor);
        Invalidate();
        if (FEnableTitlebar)
            ApplyTitleBarColors(*this, FDestColor, Fore);
        GetFont().SetColor(Fore);
        if (UpdateChildren)
            Walk.HandOn(*this, this);
        else
            RedrawChildrenOnce();
        // Listeners get Redraw when the destination colour stayed the same and AppTheme when it
        // changed.
        if (OnThemeChange && ThemeManager)
            OnThemeChange(this,
                          Previous == FDestColor ? FXThemeType::Redraw : FXThemeType::AppTheme,
                          ThemeManager->GetDarkTheme(), ThemeManager->GetAccentColor());
    }
    // Picks up whatever arrived during the fade; inside an outer fade it returns at once and
    // leaves the flags for later.
    RunDeferred();
}

// Start has to play the whole animation before it returns, since the callback holds this method's
// locals by reference and the fade scope ends with the method. The caller must check that the form
// is still alive afterwards.
void FXCustomForm::CrossFade(TColor From, TColor Foreground) {
    TFadeScope Fade(*this);
    FXAsyncIntAnim Anim;
    Anim.SetDuration(0.2f);
    Anim.SetKind(FXAnimationKind::Exponential);
    Anim.SetSteps(8);
    Anim.SetStartValue(0);
    Anim.SetEndValue(255);
    FLastFadeSteps = 0;
    Anim.OnValue = [&](int Value) {
        if (!Fade.Alive()) {
            Anim.Stop();
            return;
        }
        ++FLastFadeSteps;
        const TColor C = ColorBlend(From, FDestColor, Value);
        // Neighbouring steps can blend to the same colour, and those cost no repaint.
        if (C != GetColor()) {
            TPaintSuspend Lock(*this);
            SetColor(C);
            if (FEnableTitlebar)
                ApplyTitleBarColors(*this, C, Foreground);
            RedrawChildrenOnce();
            Invalidate();
        }
        // Lets the step reach the screen, but also serves any waiting message, including one that
        // frees the form, hence the check right after it.
        platform::Application().ProcessMessages();
        if (!Fade.Alive())
            Anim.Stop();
    };
    Anim.Start();
}

// Works off the waiting requests in a fixed order: theme, close, release. Each flag is cleared
// before its action, so a nested call does not repeat it. Any step can free the form or start
// another fade, so both are checked in between; in a new fade the remaining flags wait for the
// next call.
void FXCustomForm::RunDeferred() {
    if (Fading())
        return;
    platform::TLiveness Life = Liveness();
    if (std::exchange(FDeferredTheme, false))
        UpdateTheme(std::exchange(FDeferredThemeChildren, false));
    if (!Life.Alive() || Fading())
        return;
    if (std::exchange(FDeferredClose, false))
        Close();
    if (!Life.Alive() || Fading())
        return;
    if (std::exchange(FDeferredRelease, false))
        platform::TForm::Release();
}

void FXCustomForm::SetBackgroundColor(FXBackgroundColor Value) {
    if (Value == FBackground)
        return;
    FBackground = Value;
    Invalidate();
    UpdateTheme(true);
}

void FXCustomForm::SetWindowUpdateLocked(bool Value) {
    // The early return keeps BeginUpdate and EndUpdate paired: locking twice still needs only one
    // unlock.
    if (Value == FWindowUpdateLock)
        return;
    FWindowUpdateLock = Value;
    if (Value)
        BeginUpdate();
    else
        EndUpdate();
}

// In high contrast the system's colours replace the two passed in. CrossFade calls this for each
// new blended colour, so the caption fades along with the form.
void ApplyTitleBarColors(FXCustomForm& Form, TColor Background, TColor Foreground) {
    Form.CustomTitleBar().Colors =
        ThemeManager && ThemeManager->GetHighContrast()
            ? GetHighContrastTitleBarColors(ThemeManager->HighContrastColors())
            : GetTitleBarColors(Background, Foreground);
    if (TCustomTitleBarPanel* Panel = Form.TitleBarControl())
        Panel->Invalidate();
}

// ---- Smoke ----

void FXCustomForm::SetSmokeEffect(bool Value) {
    // Requests are counted: after two calls with true, the form stays dimmed until the second call
    // with false. A surplus false is ignored.
    if (Value)
        ++FSmokeCount;
    else if (FSmokeCount > 0)
        --FSmokeCount;
    else
        return;
    RunSmokeFades();
}

void FXCustomForm::RunSmokeFades() {
    // A change that arrives during a fade is caught up with when the fade ends.
    platform::TLiveness Life = Liveness();
    // If smoke is switched off during the fade in, the count drops to 0 while FSmokeShown is still
    // true. The nested call returns because of the running fade, and this loop then makes a second
    // pass that fades the smoke out.
    while (Life.Alive() && !Fading() && FSmoke && FSmokeShown != (FSmokeCount > 0)) {
        FadeSmoke(FSmokeCount > 0);
        if (Life.Alive() && !Fading())
            RunDeferred();
    }
}

void FXCustomForm::FadeSmoke(bool TurningOn) {
    // Set before the fade, so the loop in RunSmokeFades compares the count with the state being
    // headed for.
    FSmokeShown = TurningOn;
    if (HighContrast()) {
        ShowPlainSmoke(TurningOn);
        return;
    }
    TFadeScope Fade(*this);
    FXSmoke* Overlay = FSmoke;
    if (TurningOn) {
        // The form is captured while the overlay is still hidden, before the first step shows it.
        Overlay->CaptureParent();
        Overlay->SetAlphaBlendValue(0);
    } else {
        Overlay->SetAlphaBlendValue(SmokeAlpha);
    }
    {
        FXAsyncIntAnim Anim;
        Anim.SetStartValue(0);
        Anim.SetEndValue(SmokeAlpha);
        Anim.SetKind(FXAnimationKind::Linear);
        // Fading out plays the same 0 to 150 range backwards.
        Anim.SetInverse(!TurningOn);
        Anim.SetDuration(TurningOn ? 0.1f : 0.3f);
        Anim.SetLatencyAdjustments(true);
        Anim.SetLatencyCanSkipSteps(true);
        Anim.OnValue = [&](int Value) {
            if (!Fade.Alive()) {
                Anim.Stop();
                return;
            }
            // Shown only at the first step, when its alpha is already 0, so it does not flash up
            // at an old value.
            if (!Overlay->GetVisible()) {
                Overlay->CoverParent();
                Overlay->SetVisible(true);
                Overlay->BringToFront();
            }
            Overlay->SetAlphaBlendValue(Value);
            platform::Application().ProcessMessages();
            if (!Fade.Alive())
                Anim.Stop();
        };
        try {
            Anim.Start();
        } catch (...) {
            // If the fade out fails, the overlay must still go, or it would keep taking the form's
            // clicks and focus.
            if (Fade.Alive() && !TurningOn)
                Overlay->SetVisible(false);
            throw;
        }
    }
    // From here on the overlay pointer is valid only if the form survived, since the form owns it.
    if (!Fade.Alive())
        return;
    if (TurningOn) {
        // Steps may be skipped under load, so the end state is set outright instead of relying on
        // the last step.
        Overlay->SetAlphaBlendValue(SmokeAlpha);
        if (!Overlay->GetVisible()) {
            Overlay->CoverParent();
            Overlay->SetVisible(true);
            Overlay->BringToFront();
        }
    } else {
        Overlay->SetVisible(false);
    }
}

// High contrast dims nothing: the overlay still takes the clicks and the focus, but shows
// the form as it is, and comes and goes at once.
void FXCustomForm::ShowPlainSmoke(bool TurningOn) {
    if (!TurningOn) {
        FSmoke->SetVisible(false);
        return;
    }
    FSmoke->CaptureParent();
    FSmoke->SetAlphaBlendValue(0);
    FSmoke->CoverParent();
    FSmoke->SetVisible(true);
    FSmoke->BringToFront();
}

bool FXCustomForm::HighContrast() {
    return ThemeManager && ThemeManager->GetHighContrast();
}

// ---- Events and messages ----

void FXCustomForm::DoMove() {
    if (OnMove)
        OnMove(this);
}

// WMSize calls this before the base class sees the size; values changed by an override are packed
// back into the message.
void FXCustomForm::SizeChanging(WORD&, WORD&) {}

// An override may adjust the position, or return false to refuse the move.
bool FXCustomForm::CanMove(TPoint&) {
    return true;
}

// An override may change the bounds, even their corner, or return false to refuse the new size
// while a move can still go ahead.
bool FXCustomForm::CanResize(TRect&) {
    return true;
}

void FXCustomForm::NcCalcSize(TMessage& m) {
    // Remembers which kind of frame is being calculated, so ApplyCustomTitleBar can tell whether
    // it needs a new one.
    FFrameHasTitleBar = TitleBarActive();
    if (!FFrameHasTitleBar) {
        platform::TForm::WndProc(m);
        return;
    }
    // The client area takes the whole window; the title bar panel is the caption. A
    // maximised window reaches over the screen's edge by its frame, which is taken off. The
    // first calculation, at creation, comes without positions (WParam 0) and is answered the
    // same way, so the first show needs no frame change.
    auto* Client = m.WParam ? &platform::PointeeOf<NCCALCSIZE_PARAMS>(m.LParam)->rgrc[0]
                            : platform::PointeeOf<RECT>(m.LParam);
    if (IsZoomed(Handle())) {
        const int X = GetSystemMetrics(SM_CXSIZEFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
        // Windows has a single padded border metric, which serves both directions.
        const int Y = GetSystemMetrics(SM_CYSIZEFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
        InflateRect(Client, -X, -Y);
    }
    m.Result = 0;
}

// With the client area covering the whole window, Windows finds no borders or caption by itself,
// so they are worked out here: resize edges first, then the caption, then plain client area.
void FXCustomForm::NcHitTest(TMessage& m) {
    if (!TitleBarActive()) {
        platform::TForm::WndProc(m);
        return;
    }
    const TPoint P = platform::PointOf(m.LParam);
    RECT Window;
    GetWindowRect(Handle(), &Window);
    const int X = P.X - Window.left, Y = P.Y - Window.top;
    const int W = Window.right - Window.left, H = Window.bottom - Window.top;
    if (IsResizable() && !IsZoomed(Handle())) {
        // In a window 800 wide, X from 0 to 4 is the left grip and 795 to 799 the right. Corners
        // are tested before sides because a corner point meets both conditions.
        const bool L = X < ResizeBorder, R = X >= W - ResizeBorder;
        const bool T = Y < ResizeBorder, B = Y >= H - ResizeBorder;
        if (T && L)
            m.Result = HTTOPLEFT;
        else if (T && R)
            m.Result = HTTOPRIGHT;
        else if (B && L)
            m.Result = HTBOTTOMLEFT;
        else if (B && R)
            m.Result = HTBOTTOMRIGHT;
        else if (L)
            m.Result = HTLEFT;
        else if (R)
            m.Result = HTRIGHT;
        else if (T)
            m.Result = HTTOP;
        else if (B)
            m.Result = HTBOTTOM;
        if (m.Result)
            return;
    }
    // Answering HTCAPTION lets Windows do the dragging. Points over a title bar button stay client
    // area, so the button gets the mouse.
    if (Y < GetTitlebarHeight() && FTitleBarControl && FTitleBarControl->GetVisible() &&
        FTitleBarControl->ButtonAt({X, Y}) == TTitleBarButton::None) {
        m.Result = HTCAPTION;
        return;
    }
    m.Result = HTCLIENT;
}

// Lets CanResize and CanMove adjust or refuse a change before Windows carries it out. The base
// class goes first, so the hooks see its corrections.
void FXCustomForm::PositionChanging(TMessage& m) {
    platform::TForm::WndProc(m);
    auto* Pos = platform::PointeeOf<WINDOWPOS>(m.LParam);
    // Calls that neither move nor size, such as the frame change from ApplyCustomTitleBar, do not
    // reach the hooks.
    if (!Pos || (Pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) == (SWP_NOMOVE | SWP_NOSIZE))
        return;
    RECT Now;
    GetWindowRect(Handle(), &Now);
    if (!(Pos->flags & SWP_NOSIZE) &&
        (Pos->cx != Now.right - Now.left || Pos->cy != Now.bottom - Now.top)) {
        const bool Moves = !(Pos->flags & SWP_NOMOVE);
        // With SWP_NOMOVE set, x and y carry no meaning, so the present corner is used.
        TRect Bounds =
            TRect::Bounds(Moves ? Pos->x : Now.left, Moves ? Pos->y : Now.top, Pos->cx, Pos->cy);
        const TRect Asked = Bounds;
        if (!CanResize(Bounds)) {
            Pos->flags |= SWP_NOSIZE;
        } else {
            Pos->cx = Bounds.Width();
            Pos->cy = Bounds.Height();
            // The form placed itself for its new size.
            if (Bounds.Left != Asked.Left || Bounds.Top != Asked.Top) {
                // Clearing the flag makes the new corner count even in a pure resize; CanMove is
                // not asked about it.
                Pos->flags &= ~UINT(SWP_NOMOVE);
                Pos->x = Bounds.Left;
                Pos->y = Bounds.Top;
                return;
            }
        }
    }
    if ((Pos->flags & SWP_NOMOVE) || (Pos->x == Now.left && Pos->y == Now.top))
        return;
    // Vetoed before the window moves, so it never shows at the refused place.
    TPoint Position{Pos->x, Pos->y};
    if (!CanMove(Position)) {
        Pos->flags |= SWP_NOMOVE;
        return;
    }
    Pos->x = Position.X;
    Pos->y = Position.Y;
}

// Lists the commands in menu order, with 0 for the separator. A normal sizeable window with both
// boxes gives Move, Size, Minimize, Maximize, 0, Close; maximised, it gives Restore, Minimize, 0,
// Close. Without a system menu the list is empty.
std::vector<UINT> FXCustomForm::WindowMenuCommands() {
    const platform::TBorderIcons Icons = GetBorderIcons();
    if (!(Icons & platform::biSystemMenu))
        return {};
    const bool Zoomed = HandleAllocated() && IsZoomed(Handle());
    const bool Iconic = HandleAllocated() && IsIconic(Handle());
    const bool Boxes = GetBorderStyle() == platform::TFormBorderStyle::bsSizeable ||
                       GetBorderStyle() == platform::TFormBorderStyle::bsSingle;
    std::vector<UINT> Commands;
    if ((Zoomed || Iconic) && Boxes)
        Commands.push_back(SC_RESTORE);
    if (!Zoomed)
        Commands.push_back(SC_MOVE);
    if (IsResizable() && !Zoomed && !Iconic)
        Commands.push_back(SC_SIZE);
    if (Boxes && (Icons & platform::biMinimize) && !Iconic)
        Commands.push_back(SC_MINIMIZE);
    if (Boxes && (Icons & platform::biMaximize) && IsResizable() && !Zoomed)
        Commands.push_back(SC_MAXIMIZE);
    Commands.push_back(0);
    Commands.push_back(SC_CLOSE);
    return Commands;
}

// Returns the chosen command, or 0 when there is no menu or it was dismissed.
UINT FXCustomForm::ShowWindowMenu() {
    const std::vector<UINT> Commands = WindowMenuCommands();
    if (Commands.empty() || !HandleAllocated())
        return 0;
    HMENU Menu = CreatePopupMenu();
    if (!Menu)
        return 0;
    for (UINT Command : Commands) {
        const wchar_t* Text = Command == SC_RESTORE    ? L"&Restore"
                              : Command == SC_MOVE     ? L"&Move"
                              : Command == SC_SIZE     ? L"&Size"
                              : Command == SC_MINIMIZE ? L"Mi&nimize"
                              : Command == SC_MAXIMIZE ? L"Ma&ximize"
                                                       : L"&Close\tAlt+F4";
        if (Command == 0)
            AppendMenuW(Menu, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuW(Menu, MF_STRING, Command, Text);
    }
    SetMenuDefaultItem(Menu, SC_CLOSE, FALSE);
    RECT Window;
    GetWindowRect(Handle(), &Window);
    // A popup menu closes on a click elsewhere only if its owner is the foreground window.
    SetForegroundWindow(Handle());
    const UINT Chosen = static_cast<UINT>(
        TrackPopupMenu(Menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_NONOTIFY,
                       Window.left, Window.top + GetTitlebarHeight(), 0, Handle(), nullptr));
    DestroyMenu(Menu);
    // TPM_RETURNCMD only reports the choice, so it is posted as the system command that the
    // standard menu would have sent.
    if (Chosen)
        PostMessageW(Handle(), WM_SYSCOMMAND, Chosen, 0);
    return Chosen;
}

void FXCustomForm::KeepOnWorkArea() {
    if (GetParent() || GetBorderStyle() == platform::TFormBorderStyle::bsNone ||
        (HandleAllocated() && (IsZoomed(Handle()) || IsIconic(Handle()))))
        return;
    RECT Bounds{FLeft, FTop, FLeft + FWidth, FTop + FHeight};
    MONITORINFO Info{};
    Info.cbSize = sizeof(Info);
    if (!GetMonitorInfoW(MonitorFromRect(&Bounds, MONITOR_DEFAULTTONEAREST), &Info))
        return;
    const RECT& Work = Info.rcWork;
    // An empty work area gives nothing to fit into, so the form stays where it is.
    if (Work.right <= Work.left || Work.bottom <= Work.top)
        return;
    // Pushed back from the right and bottom edges first, so a form larger than the work
    // area keeps its title bar and left edge on the screen.
    const int Left = std::max<int>(std::min<int>(FLeft, Work.right - FWidth), Work.left);
    // With a work area from 0 to 1040, a form 400 high at top 900 moves to 640. One 1200 high
    // would get -160, which the outer max lifts to 0.
    const int Top = std::max<int>(std::min<int>(FTop, Work.bottom - FHeight), Work.top);
    if (Left != FLeft || Top != FTop)
        SetBounds(Left, Top, FWidth, FHeight);
}

void FXCustomForm::MinMaxInfo(TMessage& m) {
    if (!GetSmokeEffect()) {
        platform::TForm::WndProc(m);
        return;
    }
    // While dimmed, the form keeps its size.
    auto* Info = platform::PointeeOf<MINMAXINFO>(m.LParam);
    Info->ptMinTrackSize = {GetWidth(), GetHeight()};
    Info->ptMaxTrackSize = {GetWidth(), GetHeight()};
    m.Result = 0;
}

void FXCustomForm::WMMove(TMessage& m) {
    platform::TForm::WndProc(m);
    DoMove();
    // Sent after the base class and OnMove are done, with the form's pointer in LParam.
    Perform(WM_FX_FORM_MOVED, 0, reinterpret_cast<LPARAM>(this));
}

void FXCustomForm::WMSize(TMessage& m) {
    platform::TPackedSize Size = platform::PackedSizeOf(m.LParam);
    SizeChanging(Size.Width, Size.Height);
    m.LParam = platform::PackSize(Size);
    platform::TForm::WndProc(m);
    // The overlay is not resized by itself, so it is fitted to the form's new size while it shows.
    if (FSmoke && FSmoke->GetVisible())
        FSmoke->CoverParent();
    Perform(WM_FX_FORM_RESIZED, 0, reinterpret_cast<LPARAM>(this));
}

void FXCustomForm::WMShowWindow(TMessage& m) {
    // WParam is nonzero when the window is being shown; its place is corrected before the base
    // class handles the show.
    if (m.WParam)
        KeepOnWorkArea();
    platform::TForm::WndProc(m);
    if (m.WParam)
        ShownFirstTime();
    // Undoes the switch-off in CloseQuery, so a form that was closed by hiding blends again.
    if (FMicaEffect)
        SetAlphaBlend(true);
}

void FXCustomForm::WMActivate(TMessage& m) {
    platform::TForm::WndProc(m);
    if (FTitleBarControl)
        FTitleBarControl->Invalidate();
    // While the form is dimmed, focus goes to the overlay on activation, so the controls beneath
    // do not get the keys.
    if (GetSmokeEffect() && FSmoke && FSmoke->GetVisible() && platform::IsActivation(m.WParam))
        FSmoke->SetFocus();
}

void FXCustomForm::WMColorizationChanged(TMessage& m) {
    DefaultHandler(m);
    // The manager goes first, because UpdateTheme reads the accent and colours from it.
    if (ThemeManager)
        ThemeManager->MeasuredUpdateSettings();
    UpdateTheme(true);
}

// The system tells every top-level window; the theme manager re-themes once.
void FXCustomForm::WMSettingChange(TMessage& m) {
    platform::TForm::WndProc(m);
    // This message comes for many settings, and WParam names the one that changed.
    if (m.WParam == SPI_SETHIGHCONTRAST && ThemeManager)
        ThemeManager->UpdateHighContrast();
}

void FXCustomForm::WMSysColorChange(TMessage& m) {
    platform::TForm::WndProc(m);
    if (ThemeManager)
        ThemeManager->UpdateHighContrast();
}

// With the custom title bar active, the form opens its own window menu under the caption;
// otherwise the key goes on to the base class.
void FXCustomForm::WMSysCommand(TMessage& m) {
    // Alt+Space.
    if (platform::SysCommandOf(m.WParam) == SC_KEYMENU && m.LParam == VK_SPACE &&
        TitleBarActive()) {
        ShowWindowMenu();
        m.Result = 0;
        return;
    }
    platform::TForm::WndProc(m);
}

// Closing during a fade is only noted, and the message counts as handled; RunDeferred calls Close
// once the fade is over.
void FXCustomForm::WMClose(TMessage& m) {
    if (Fading()) {
        FDeferredClose = true;
        m.Result = 0;
        return;
    }
    platform::TForm::WndProc(m);
}

void FXCustomForm::WMGetObject(TMessage& m) {
    if (!AnswerGetObject(m, *this))
        platform::TForm::WndProc(m);
}

std::wstring FXCustomForm::AccessibleName() {
    if (!HandleAllocated())
        return GetCaption();
    // One extra character leaves room for the terminator that GetWindowTextW writes. For "Save"
    // the buffer holds 5, and resizing to the copied count brings it back to 4.
    std::wstring Text(static_cast<std::size_t>(GetWindowTextLengthW(Handle())) + 1, L'\0');
    Text.resize(static_cast<std::size_t>(
        GetWindowTextW(Handle(), Text.data(), static_cast<int>(Text.size()))));
    return Text;
}

// Messages outside the table go to the base class. A routed message does not reach it by itself,
// so each handler passes it on where the base behaviour is wanted.
void FXCustomForm::WndProc(TMessage& m) {
    using C = FXCustomForm;
    static constexpr platform::TMessageRoute<void (C::*)(TMessage&)> Routes[] = {
        {WM_NCCALCSIZE, &C::NcCalcSize},
        {WM_NCHITTEST, &C::NcHitTest},
        {WM_WINDOWPOSCHANGING, &C::PositionChanging},
        {WM_MOVE, &C::WMMove},
        {WM_SIZE, &C::WMSize},
        {WM_GETMINMAXINFO, &C::MinMaxInfo},
        {WM_SHOWWINDOW, &C::WMShowWindow},
        {WM_ACTIVATE, &C::WMActivate},
        {WM_DWMCOLORIZATIONCOLORCHANGED, &C::WMColorizationChanged},
        {WM_SETTINGCHANGE, &C::WMSettingChange},
        {WM_SYSCOLORCHANGE, &C::WMSysColorChange},
        {WM_SYSCOMMAND, &C::WMSysCommand},
        {WM_CLOSE, &C::WMClose},
        {WM_GETOBJECT, &C::WMGetObject},
    };
    if (!platform::RouteMessage(*this, Routes, m))
        platform::TForm::WndProc(m);
}

const platform::TPropertyTable& FXCustomForm::ClassProperties() {
    using C = FXCustomForm;
    using platform::Property;
    // Built once, on the first call, and chained to the base class table. Setting a property by
    // name runs its setter with all its effects, such as the fades behind SmokeEffect.
    static const platform::TPropertyTable Table(
        &platform::TWinControl::ClassProperties(),
        {Property(L"MicaEffect", &C::GetMicaEffect, &C::SetMicaEffect),
         Property(L"SmokeEffect", &C::GetSmokeEffect, &C::SetSmokeEffect),
         Property(L"CustomColors", &C::GetCustomColors, &C::SetCustomColors),
         Property(L"AllowThemeChangeAnimation", &C::GetAllowThemeChangeAnimation,
                  &C::SetAllowThemeChangeAnimation),
         Property(L"WindowUpdateLocked", &C::GetWindowUpdateLocked, &C::SetWindowUpdateLocked),
         Property(L"DisableTitlebarAlign", &C::GetDisableTitlebarAlign,
                  &C::SetDisableTitlebarAlign),
         Property(L"DisableCustomTitlebar", &C::GetDisableCustomTitlebar,
                  &C::SetDisableCustomTitlebar),
         Property(L"ManualCustomTitleBar", &C::GetManualCustomTitleBar,
                  &C::SetManualCustomTitleBar),
         Property(L"BackgroundColor", &C::GetBackgroundColor, &C::SetBackgroundColor),
         Property(L"AlphaBlend", &C::GetAlphaBlend, &C::SetAlphaBlend),
         Property(L"AlphaBlendValue", &C::GetAlphaBlendValue, &C::SetAlphaBlendValue)});
    return Table;
}

// ---- FXForm ----

FXForm::FXForm(platform::TComponent* AOwner) : FXCustomForm(AOwner) {}

void FXForm::InitForm() {
    if (FDefaultConstraints)
        ApplyDefaultConstraints();
    FXCustomForm::InitForm();
}

// Applied only while every constraint still has its default; a form with even one of its own keeps
// them all as they are.
void FXForm::ApplyDefaultConstraints() {
    platform::TSizeConstraints* C = GetConstraints();
    if (C->Values() != platform::TSizeConstraintValues{})
        return;
    C->SetMinWidth(500);
    C->SetMinHeight(325);
}

// Before initialisation or during loading only the flag is stored, and InitForm acts on it later.
// Turning it off does not remove limits already set.
void FXForm::SetDefaultConstraints(bool Value) {
    FDefaultConstraints = Value;
    if (Value && FInitialized && !IsLoading())
        ApplyDefaultConstraints();
}

void FXForm::SetFullScreen(bool Value) {
    if (Value == FFullScreen)
        return;
    FFullScreen = Value;
    if (Value) {
        // Saved before anything changes, since the steps below alter the border, title bar and
        // bounds.
        FRestoredPosition = BoundsRect();
        FRestoredBorder = GetBorderStyle();
        FRestoredTitleBar = CustomTitleBar().Enabled;
        SetCustomTitleBarEnabled(false);
        SetBorderStyle(platform::TFormBorderStyle::bsNone);
        RECT Bounds{FLeft, FTop, FLeft + FWidth, FTop + FHeight};
        // Without a window yet, the monitor is found from the stored bounds.
        HMONITOR Monitor = HandleAllocated() ? MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST)
                                             : MonitorFromRect(&Bounds, MONITOR_DEFAULTTONEAREST);
        MONITORINFO Info{};
        Info.cbSize = sizeof(Info);
        // rcMonitor is the whole screen, taskbar included, unlike the work area used by
        // KeepOnWorkArea.
        if (GetMonitorInfoW(Monitor, &Info))
            SetBoundsRect({Info.rcMonitor.left, Info.rcMonitor.top, Info.rcMonitor.right,
                           Info.rcMonitor.bottom});
    } else {
        // The border comes back before the title bar, because TitleBarActive is false as long as
        // the form is borderless.
        SetBorderStyle(FRestoredBorder);
        // Only a title bar that was on before comes back.
        if (FRestoredTitleBar)
            SetCustomTitleBarEnabled(true);
        // Bounds come last, so that the border and title bar changes before them cannot alter the
        // restored size.
        SetBoundsRect(FRestoredPosition);
    }
}

const platform::TPropertyTable& FXForm::ClassProperties() {
    using C = FXForm;
    using platform::Property;
    static const platform::TPropertyTable Table(
        &FXCustomForm::ClassProperties(),
        {Property(L"FullScreen", &C::GetFullScreen, &C::SetFullScreen),
         Property(L"DefaultConstraints", &C::GetDefaultConstraints, &C::SetDefaultConstraints)});
    return Table;
}

} // namespace quill
