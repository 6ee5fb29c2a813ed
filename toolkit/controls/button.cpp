#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>
#include <shellapi.h>

#include "toolkit/controls/button.h"

#include "platform/forms.h"
#include "platform/message_params.h"
#include "syslib/win_handles.h"
#include "toolkit/drawing/glyphs.h"
#include "toolkit/drawing/graphics.h"
#include "toolkit/motion/int_ani.h"
#include "toolkit/theme/theme_manager.h"

#include <algorithm>
#include <cmath>

namespace quill {

using platform::Property;
using platform::TPropertyTable;

namespace {

// Posted before a repeated click; served while the click still runs only when the click
// pumps messages itself, as a modal window does.
constexpr UINT WM_BUTTON_LOOP_PROBE = WM_APP + 0x0B70;
constexpr UINT FirstRepeat = 500;
constexpr UINT NextRepeat = 50;
constexpr int CursorHand = 32649; // IDC_HAND

bool IsLayout(FXLayout Value) {
    return Value == FXLayout::Beginning || Value == FXLayout::Center || Value == FXLayout::Ending;
}

bool IsPressKey(WORD Key) {
    return Key == VK_RETURN || Key == VK_SPACE;
}

bool IsPressChar(wchar_t Key) {
    return Key == L'\r' || Key == L' ';
}

bool TokenIsElevated() {
    HANDLE Token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &Token))
        return true; // unknown counts as elevated: nothing is opened then
    TOKEN_ELEVATION Elevation{};
    DWORD Size = 0;
    const bool Known =
        GetTokenInformation(Token, TokenElevation, &Elevation, sizeof(Elevation), &Size) != 0;
    CloseHandle(Token);
    return !Known || Elevation.TokenIsElevated != 0;
}

void ShellOpenURL(const std::wstring& URL) {
    ShellExecuteW(nullptr, L"open", URL.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace

std::function<void(const std::wstring&)> FXCustomButton::ShellOpen = ShellOpenURL;
std::function<bool()> FXCustomButton::ProcessElevated = TokenIsElevated;

FXCustomButton::FXCustomButton(platform::TComponent* AOwner) : FXWindowsControl(AOwner) {
    FAutoFocusLine = true;
    FBufferedComponent = true;
    SetTabStop(true);
    FCustomColors = std::make_unique<FXCompleteColorSets>(this);
    FCustomButtonColors = std::make_unique<FXColorStateSets>(this);
    FDrawColors = std::make_unique<FXCompleteColorSet>(this);
    FButtonColors = std::make_unique<FXColorStateSet>();
    FImage = std::make_unique<FXIconSelect>(this);
    FImage->OnChange = [this](platform::TPersistent*) { StandardUpdateLayout(); };
    FStateImage = std::make_unique<FXIconSelect>(this);
    FStateImage->OnChange = [this](platform::TPersistent*) { StandardUpdateLayout(); };
    FAutoStopState = std::make_unique<platform::TTimer>(nullptr);
    FAutoStopState->SetEnabled(false);
    FAutoStopState->SetInterval(static_cast<unsigned>(FStateDuration));
    FAutoStopState->OnTimer = [this](platform::TPersistent*) {
        SetStateEnabled(false);
        FAutoStopState->SetEnabled(false);
    };
    FAutoRepeat = std::make_unique<platform::TTimer>(nullptr);
    FAutoRepeat->SetEnabled(false);
    FAutoRepeat->OnTimer = [this](platform::TPersistent*) { RepeatTick(); };
    FText = L"Button";
    SetCaption(FText);
    UpdateColors();
    SetHeight(35);
    SetWidth(140);
}

FXCustomButton::~FXCustomButton() {
    // A transition still running sees the button dead from here on and ends untouched.
    Destroying();
    FAutoRepeat.reset();
    FAutoStopState.reset();
    DestroyHandle();
    DestroyComponents();
}

TColor FXCustomButton::Background() {
    return FDrawColors->GetBackGround();
}

int FXCustomButton::GetCheckedTag() const {
    if (platform::TWinControl* Parent = GetParent())
        for (platform::TControl* C : Parent->ControlList())
            if (auto* B = dynamic_cast<FXCustomButton*>(C); B && B->GetChecked())
                return static_cast<int>(B->GetTag());
    return static_cast<int>(GetTag());
}

// ---- setters ----

void FXCustomButton::SetText(const std::wstring& Value) {
    if (Value == FText)
        return;
    FText = Value;
    SetCaption(CurrentText());
    StandardUpdateLayout();
}

void FXCustomButton::SetChecked(bool Value) {
    if (Value == FChecked)
        return;
    FChecked = Value;
    AnnounceAccessible(*this, EVENT_OBJECT_STATECHANGE);
    UpdateColors();
    Redraw();
}

void FXCustomButton::SetWordWrap(bool Value) {
    if (Value == FWordWrap)
        return;
    FWordWrap = Value;
    StandardUpdateLayout();
}

void FXCustomButton::SetImage(FXIconSelect* Value) {
    if (Value && Value != FImage.get())
        FImage->Assign(Value);
    StandardUpdateLayout();
}

void FXCustomButton::SetStateImage(FXIconSelect* Value) {
    if (Value && Value != FStateImage.get())
        FStateImage->Assign(Value);
    StandardUpdateLayout();
}

void FXCustomButton::SetImageScale(double Value) {
    // Written so that NaN is refused too.
    if (!(Value >= 0))
        return;
    Value = std::min(Value, MaxButtonImageScale);
    if (Value == FImageScale)
        return;
    FImageScale = Value;
    StandardUpdateLayout();
}

void FXCustomButton::SetImageLayout(FXDrawLayout Value) {
    if (Value == FImageLayout || static_cast<unsigned>(Value) > 3)
        return;
    FImageLayout = Value;
    StandardUpdateLayout();
}

void FXCustomButton::SetLayoutVertical(FXLayout Value) {
    if (Value == FVertLayout || !IsLayout(Value))
        return;
    FVertLayout = Value;
    StandardUpdateLayout();
}

void FXCustomButton::SetLayoutHorizontal(FXLayout Value) {
    if (Value == FHorizLayout || !IsLayout(Value))
        return;
    FHorizLayout = Value;
    StandardUpdateLayout();
}

void FXCustomButton::SetButtonKind(FXButtonKind Value) {
    if (Value == FButtonKind || static_cast<unsigned>(Value) > 6)
        return;
    FButtonKind = Value;
    StandardUpdateComplete();
}

void FXCustomButton::SetRoundness(int Value) {
    if (Value == FRoundness)
        return;
    FRoundness = Value;
    StandardUpdateLayout();
}

void FXCustomButton::SetMargin(int Value) {
    if (Value == FMargin)
        return;
    FMargin = Value;
    StandardUpdateLayout();
}

void FXCustomButton::SetStateText(const std::wstring& Value) {
    if (Value == FStateText)
        return;
    FStateText = Value;
    SetCaption(CurrentText());
    StandardUpdateLayout();
}

void FXCustomButton::SetStateEnabled(bool Value) {
    if (Value == FStateEnabled) {
        // Once more on: the full duration begins again.
        if (Value && FStateDuration != 0)
            RestartTimer(*FAutoStopState);
        return;
    }
    FStateEnabled = Value;
    SetCaption(CurrentText());
    FAutoStopState->SetEnabled(false);
    if (Value && FStateDuration != 0)
        FAutoStopState->SetEnabled(true);
    StandardUpdateLayout();
}

void FXCustomButton::SetStateDuration(int Value) {
    if (Value < 0)
        return;
    FStateDuration = Value;
    if (Value != 0)
        FAutoStopState->SetInterval(static_cast<unsigned>(Value));
    else
        FAutoStopState->SetEnabled(false);
}

void FXCustomButton::SetLineWidth(double Value) {
    if (!(Value >= 0))
        return;
    Value = std::min(Value, MaxButtonLineWidth);
    if (Value == FLineWidth)
        return;
    FLineWidth = Value;
    StandardUpdateLayout();
}

void FXCustomButton::SetDetail(FXDetailType Value) {
    if (Value == FDetail || static_cast<unsigned>(Value) > 2)
        return;
    FDetail = Value;
    StandardUpdateDraw();
}

void FXCustomButton::SetLeftAccentPill(bool Value) {
    if (Value == FLeftAccentPill)
        return;
    FLeftAccentPill = Value;
    StandardUpdateDraw();
}

void FXCustomButton::SetShowText(bool Value) {
    if (Value == FShowText)
        return;
    FShowText = Value;
    StandardUpdateLayout();
}

// ---- colours and layout ----

void FXCustomButton::UpdateColors() {
    if (ThemeManager && ThemeManager->GetHighContrast()) {
        UpdateHighContrastColors();
        return;
    }
    const bool Dark = ThemeManager && ThemeManager->GetDarkTheme();
    if (ThemeManager)
        FDrawColors->Assign(*ThemeManager->SystemColor);
    if (FCustomColors->GetEnabled())
        FDrawColors->LoadFrom(*FCustomColors, Dark);
    FXButtonPalette P;
    const FXButtonKind Kind = EffectiveButtonKind(FButtonKind, FChecked);
    if (FCustomButtonColors->GetEnabled()) {
        FButtonColors->LoadFrom(*FCustomButtonColors, Dark);
        for (int i = 0; i < 3; ++i) {
            P.Back[i] = FButtonColors->GetStateColor(i);
            P.Fore[i] = FButtonColors->GetStateColor(3 + i);
        }
        P.BorderWidth = FBorderWidth;
    } else {
        P = ButtonPalette(Kind, Dark,
                          {FDrawColors->GetBackGroundInterior(), FDrawColors->GetBackGround(),
                           FDrawColors->GetForeGround(), FDrawColors->GetAccent()});
        FBorderWidth = P.BorderWidth;
        if (FAutomaticMouseCursor && !IsLoading())
            SetCursor(P.HandCursor ? CursorHand : 0);
    }
    if (!GetEnabled()) {
        TColor Accent = FDrawColors->GetAccent();
        DimDisabledPalette(P, Accent);
        FDrawColors->SetAccent(Accent);
    }
    for (int i = 0; i < 3; ++i) {
        FButtonColors->SetStateColor(i, P.Back[i]);
        FButtonColors->SetStateColor(3 + i, P.Fore[i]);
    }
}

// Custom colours give way to the system's: the user chose them for a reason.
void FXCustomButton::UpdateHighContrastColors() {
    FDrawColors->Assign(*ThemeManager->SystemColor);
    TColor Border = 0;
    const FXButtonPalette P =
        HighContrastButtonPalette(EffectiveButtonKind(FButtonKind, FChecked), GetEnabled(),
                                  ThemeManager->HighContrastColors(), Border);
    // The body's border is painted in the interior colour.
    FDrawColors->SetBackGroundInterior(Border);
    FBorderWidth = P.BorderWidth == 0 ? 0 : std::max(FBorderWidth, P.BorderWidth);
    if (FAutomaticMouseCursor && !IsLoading())
        SetCursor(P.HandCursor ? CursorHand : 0);
    for (int i = 0; i < 3; ++i) {
        FButtonColors->SetStateColor(i, P.Back[i]);
        FButtonColors->SetStateColor(3 + i, P.Fore[i]);
    }
}

// In high contrast the ring lies inside the body, so it takes the caption's colour.
TColor FXCustomButton::FocusLineColor() {
    if (ThemeManager && ThemeManager->GetHighContrast())
        return PaintForeColor();
    return FXWindowsControl::FocusLineColor();
}

int FXCustomButton::LineHeight() {
    HDC DC = Buffer().GetHandle();
    const tesk::TSelectObject Font(DC, FTextFont.GetHandle());
    return TextLineHeight(DC, L"ABC...");
}

int FXCustomButton::CaptionWidth() {
    const std::wstring& Text = CurrentText();
    if (!FShowText || Text.empty())
        return 0;
    HDC DC = Buffer().GetHandle();
    const tesk::TSelectObject Font(DC, FTextFont.GetHandle());
    SIZE Extent{};
    GetTextExtentPoint32W(DC, Text.c_str(), static_cast<int>(Text.size()), &Extent);
    return Extent.cx;
}

void FXCustomButton::UpdateRects() {
    DrawRect = ClientRect();
    MainRect = ContentRect();
    FXButtonLayoutInput In;
    In.Main = MainRect;
    In.Margin = FMargin;
    In.LineWidth = FLineWidth;
    In.Dropdown = FButtonKind == FXButtonKind::Dropdown;
    In.LineHeight = LineHeight();
    In.CaptionWidth = CaptionWidth();
    In.HasImage = FImage->GetEnabled();
    In.WordWrap = FWordWrap;
    In.ImageScale = FImageScale;
    In.ImageLayout = FImageLayout;
    In.Horizontal = FHorizLayout;
    In.Vertical = FVertLayout;
    const FXButtonLayout L = LayoutButton(In);
    CaptionRect = L.Caption;
    if (In.Dropdown)
        IndicatorRect = L.Indicator;
    if (In.HasImage)
        ImageRect = L.Image;
    TextRect = L.Text;
    FTextDrawFlags = L.Flags;
}

void FXCustomButton::FontUpdate() {
    UpdateRects();
    Redraw();
}

void FXCustomButton::ScaleChanged(float Scaling) {
    FLineWidth = std::min(FLineWidth * Scaling, MaxButtonLineWidth);
    FMargin = RoundToEven(FMargin * double(Scaling));
    FBorderWidth *= Scaling;
    FXWindowsControl::ScaleChanged(Scaling);
}

// ---- painting ----

TColor FXCustomButton::PaintBackColor() const {
    const TColor Now = FButtonColors->GetColor(false, FInteraction);
    if (!FAnimationRunning)
        return Now;
    return ColorBlend(FButtonColors->GetColor(false, FPreviousInteraction), Now, FAnimPos);
}

TColor FXCustomButton::PaintForeColor() const {
    const TColor Now = FButtonColors->GetColor(true, FInteraction);
    if (!FAnimationRunning)
        return Now;
    return ColorBlend(FButtonColors->GetColor(true, FPreviousInteraction), Now, FAnimPos);
}

FXCustomButton::TBodyShape FXCustomButton::BodyShape() const {
    return {GetWidth(), GetHeight(), DrawRect, FRoundness, FDetail, FBorderWidth, FLineWidth};
}

void FXCustomButton::BuildBodyMasks() {
    FBodyShape = BodyShape();
    FBodyBuilt = true;
    const int W = FBodyShape.Width, H = FBodyShape.Height;
    TRect R{DrawRect.Left, DrawRect.Top, DrawRect.Right - 1, DrawRect.Bottom - 1};
    const auto White = NewARGBBrush(0xFFFFFFFF);
    float PenWidth = 0;
    int Inset = 0;
    FUnderlineMask.Clear();
    FFillMask.Clear();
    FBorderMask.Clear();
    switch (FDetail) {
    case FXDetailType::Underline:
        FUnderlineMask.Build(W, H, [&](HDC DC) {
            GDIRoundRect(DC, RoundedRect(R, FRoundness), White.get(), nullptr);
        });
        R.Bottom = RoundToEven(R.Bottom - FLineWidth);
        break;
    case FXDetailType::Outline:
        PenWidth = static_cast<float>(FLineWidth);
        Inset = RoundToEven(FLineWidth);
        break;
    default:
        if (FBorderWidth != 0) {
            PenWidth = static_cast<float>(FBorderWidth);
            Inset = static_cast<int>(std::trunc(FBorderWidth));
        }
        break;
    }
    R = R.Inflated(-Inset);
    if (R.Width() <= 0)
        return;
    FFillMask.Build(
        W, H, [&](HDC DC) { GDIRoundRect(DC, RoundedRect(R, FRoundness), White.get(), nullptr); });
    if (PenWidth > 0) {
        const auto Pen = NewARGBPen(0xFFFFFFFF, PenWidth);
        FBorderMask.Build(W, H, [&](HDC DC) {
            GDIRoundRect(DC, RoundedRect(R, FRoundness), nullptr, Pen.get());
        });
    }
}

void FXCustomButton::DrawBody(TColor Back) {
    if (!FBodyBuilt || !(BodyShape() == FBodyShape))
        BuildBodyMasks();
    platform::TBitmap& Target = BackBuffer();
    FUnderlineMask.Paint(Target, FDrawColors->GetAccent());
    FFillMask.Paint(Target, Back);
    FBorderMask.Paint(Target, FDrawColors->GetBackGroundInterior());
}

void FXCustomButton::PaintBuffer() {
    SetColor(FDrawColors->GetBackGround());
    PaintBackground(false);
    const TColor Back = PaintBackColor();
    const TColor Fore = PaintForeColor();
    DrawBody(Back);
    HDC DC = Buffer().GetHandle();
    if (FShowText) {
        const tesk::TSelectObject Font(DC, FTextFont.GetHandle());
        SetTextColor(DC, ColorToRGB(Fore));
        const int OldMode = SetBkMode(DC, TRANSPARENT);
        DrawTextRect(DC, TextRect, CurrentText(), FTextDrawFlags, 0);
        SetBkMode(DC, OldMode);
    }
    if (FButtonKind == FXButtonKind::Dropdown) {
        const int Height = ThemeManager ? ThemeManager->GetFormFontHeight() : -15;
        DrawGlyph(DC, IndicatorRect.Offset(0, FArrowOffset), glyph::ChevronDown, Height, Fore);
    }
    if (FXIconSelect& Icon = CurrentImage(); Icon.GetEnabled()) {
        Buffer().GetFont().Assign(FTextFont);
        Buffer().GetFont().SetColor(Fore);
        Icon.DrawIcon(Buffer(), ImageRect);
    }
    if (FLeftAccentPill) {
        const int H = DrawRect.Height();
        const int Pill = static_cast<int>(std::nearbyint(0.6 * H));
        const int Top = DrawRect.Top + (H - Pill) / 2;
        auto Brush = NewARGBBrush(ColorToARGB(ColorToRGB(FDrawColors->GetAccent())));
        GDIRoundRect(DC, RoundedRect(TRect{DrawRect.Left, Top, DrawRect.Left + 3, Top + Pill}, 3),
                     Brush.get(), nullptr);
    }
    FXWindowsControl::PaintBuffer();
}

// ---- hover and press transition ----

void FXCustomButton::InteractionStateChanged(FXControlState AState) {
    FXWindowsControl::InteractionStateChanged(AState);
    // High contrast shows each state at once: a blend of two would be no system colour.
    if (FAnimation && !IsLoading() && !IsUnavailable() && !FAnimationRunning &&
        !(ThemeManager && ThemeManager->GetHighContrast()))
        StartTransition();
}

void FXCustomButton::StartTransition() {
    // Owned here until it runs; a started one frees itself when done.
    auto Owned = std::make_unique<TIntAni>(true, TAniKind::akIn, TAniFunctionKind::afkLinear, 0,
                                           255, nullptr, nullptr);
    TIntAni* Ani = Owned.get();
    Ani->SetDuration(10);
    Ani->SetStep(10);
    // Callbacks run only while the button lives: one freed meanwhile is never touched.
    Ani->SetTarget(Liveness());
    const double MaxArrowOffset = LineHeight() / 8.0;
    Ani->OnSync = [this, Ani, MaxArrowOffset](int) {
        const double Percent = std::clamp(Ani->GetPercent(), 0.0, 1.0);
        FAnimPos = static_cast<int>(Percent * 255);
        if (FButtonKind == FXButtonKind::Dropdown) {
            if (FPreviousInteraction == FXControlState::Hover &&
                FInteraction == FXControlState::Press)
                FArrowOffset = static_cast<int>(std::nearbyint(Percent * MaxArrowOffset));
            else if (FPreviousInteraction == FXControlState::Press)
                FArrowOffset =
                    static_cast<int>(std::nearbyint(MaxArrowOffset - Percent * MaxArrowOffset));
            else if (FPreviousInteraction == FXControlState::None)
                FArrowOffset = 0;
        }
        if (IsUnavailable()) {
            // Ended here no done call follows, so the mark is cleared now: the button
            // animates again once it has a parent.
            FAnimationRunning = false;
            Ani->Terminate();
            return;
        }
        Redraw();
    };
    Ani->OnDone = [this] { FAnimationRunning = false; };
    FAnimationRunning = true;
    FAnimPos = 0;
    Ani->Start();
    Owned.release();
}

// ---- click ----

long FXCustomButton::AccessibleState() {
    long State = FXWindowsControl::AccessibleState();
    const bool Toggles =
        FButtonKind == FXButtonKind::Toggle || FButtonKind == FXButtonKind::FlatToggle;
    if (Toggles && FChecked)
        State |= STATE_SYSTEM_CHECKED;
    if (FDefault)
        State |= STATE_SYSTEM_DEFAULT;
    return State;
}

void FXCustomButton::Click() {
    if (Departing())
        return;
    const platform::TLiveness Alive = Liveness();
    switch (FButtonKind) {
    case FXButtonKind::Toggle:
    case FXButtonKind::FlatToggle:
        if (FAutomaticCheck) {
            FChecked = !FChecked;
            AnnounceAccessible(*this, EVENT_OBJECT_STATECHANGE);
        }
        UpdateColors();
        Redraw();
        if (OnCheck)
            OnCheck(this);
        break;
    case FXButtonKind::Dropdown:
        if (FDropDown)
            OpenDropDownMenu(ClientToScreen({0, GetHeight() + 5}));
        if (OnDropDown)
            OnDropDown(this);
        break;
    case FXButtonKind::Link:
        if (!FHyperLinkURL.empty())
            OpenLink(FHyperLinkURL);
        if (OnOpenLink)
            OnOpenLink(this);
        break;
    default:
        break;
    }
    // An event handler may have freed the button.
    if (!Alive.Alive() || Departing())
        return;
    if (FAutoStateToggle)
        SetStateEnabled(FStateDuration != 0 ? true : !FStateEnabled);
    ApplyModalResult();
    if (!Alive.Alive() || Departing())
        return;
    FXWindowsControl::Click();
}

void FXCustomButton::ApplyModalResult() {
    platform::TForm* Form = GetParentForm();
    if (!Form)
        return;
    bool SendModal = true;
    if (OnBeforeModalResult)
        OnBeforeModalResult(this, SendModal);
    if (SendModal)
        Form->SetModalResult(static_cast<platform::TModalResult>(FModalResult));
}

void FXCustomButton::OpenDropDownMenu(TPoint ScreenPoint) {
    if (FDropDown)
        FDropDown->PopupAtPoint(ScreenPoint);
}

bool FXCustomButton::OpenLink(const std::wstring& URL) {
    if (!IsOpenableLink(URL) || !ProcessElevated || ProcessElevated() || !ShellOpen)
        return false;
    ShellOpen(URL);
    return true;
}

// ---- keyboard ----

void FXCustomButton::KeyDown(WORD& Key, platform::TShiftState Shift) {
    FXWindowsControl::KeyDown(Key, Shift);
    if (IsPressKey(Key) && GetEnabled())
        ChangeInteractionState(FXControlState::Press, false, false);
}

void FXCustomButton::KeyUp(WORD& Key, platform::TShiftState Shift) {
    FXWindowsControl::KeyUp(Key, Shift);
    if (IsPressKey(Key))
        ChangeInteractionState(FXControlState::None, true, false);
}

void FXCustomButton::KeyPress(wchar_t& Key) {
    FXWindowsControl::KeyPress(Key);
    if (IsPressChar(Key) && GetEnabled())
        Click();
}

// A held key presses once: the system's repeats of it are dropped.
void FXCustomButton::WMKeyDown(platform::TMessage& m) {
    if (platform::IsKeyRepeat(m.LParam) && IsPressKey(platform::KeyOf(m.WParam)))
        m.Result = 0;
    else
        FXWindowsControl::WndProc(m);
}

void FXCustomButton::WMChar(platform::TMessage& m) {
    if (platform::IsKeyRepeat(m.LParam) && IsPressChar(platform::CharOf(m.WParam)))
        m.Result = 0;
    else
        FXWindowsControl::WndProc(m);
}

void FXCustomButton::WMLoopProbe(platform::TMessage& m) {
    if (FRepeatClicking)
        FRepeatCancelled = true;
    m.Result = 0;
}

void FXCustomButton::WMKillFocus(platform::TMessage& m) {
    StopRepeat();
    // A key held as the focus leaves sends its key-up elsewhere: the key's press ends here.
    // A press of the mouse holds the capture and ends with its release.
    if (FInteraction == FXControlState::Press && GetCapture() != FHandle)
        ChangeInteractionState(FXControlState::None, true, false);
    FXWindowsControl::WndProc(m);
}

void FXCustomButton::CMEnabledChanged(platform::TMessage& m) {
    StopRepeat();
    FXWindowsControl::WndProc(m);
}

void FXCustomButton::WndProc(platform::TMessage& m) {
    using C = FXCustomButton;
    static constexpr platform::TMessageRoute<void (C::*)(platform::TMessage&)> Routes[] = {
        {WM_KEYDOWN, &C::WMKeyDown},
        {WM_CHAR, &C::WMChar},
        {WM_BUTTON_LOOP_PROBE, &C::WMLoopProbe},
        {WM_KILLFOCUS, &C::WMKillFocus},
        {platform::CM_ENABLEDCHANGED, &C::CMEnabledChanged},
    };
    if (!platform::RouteMessage(*this, Routes, m))
        FXWindowsControl::WndProc(m);
}

// ---- mouse and auto-repeat ----

void FXCustomButton::MouseDown(platform::TMouseButton Button, platform::TShiftState Shift, int X,
                               int Y) {
    FXWindowsControl::MouseDown(Button, Shift, X, Y);
    if (Button == platform::TMouseButton::mbLeft && FRepeatWhenPressed && GetEnabled() &&
        !Departing()) {
        FAutoRepeat->SetInterval(FirstRepeat);
        RestartTimer(*FAutoRepeat);
    }
}

void FXCustomButton::MouseUp(platform::TMouseButton Button, platform::TShiftState Shift, int X,
                             int Y) {
    if (Button == platform::TMouseButton::mbLeft)
        StopRepeat();
    FXWindowsControl::MouseUp(Button, Shift, X, Y);
}

void FXCustomButton::MouseCaptureLost() {
    StopRepeat();
    if (FInteraction == FXControlState::Press)
        SetInteractionState(FXControlState::None);
}

void FXCustomButton::StopRepeat() {
    if (FAutoRepeat)
        FAutoRepeat->SetEnabled(false);
    if (FRepeatClicking)
        FRepeatCancelled = true;
}

bool FXCustomButton::RepeatMayGoOn() const {
    return FRepeatWhenPressed && FInteraction == FXControlState::Press && GetEnabled() &&
           !Departing();
}

void FXCustomButton::RepeatTick() {
    // Off while the click runs: a click that pumps messages is never entered again.
    FAutoRepeat->SetEnabled(false);
    if (FRepeatClicking || !RepeatMayGoOn()) {
        Redraw();
        return;
    }
    const platform::TLiveness Alive = Liveness();
    FRepeatCancelled = false;
    {
        const tesk::TRestoreOnExit Clicking(FRepeatClicking, true, Alive);
        if (HandleAllocated())
            PostMessageW(FHandle, WM_BUTTON_LOOP_PROBE, 0, 0);
        Click();
    }
    if (!Alive.Alive())
        return;
    if (!FRepeatCancelled && RepeatMayGoOn()) {
        FAutoRepeat->SetInterval(NextRepeat);
        FAutoRepeat->SetEnabled(true);
    }
    Redraw();
}

// ---- published ----

const TPropertyTable& FXCustomButton::ClassProperties() {
    using C = FXCustomButton;
    static const TPropertyTable table(
        &FXWindowsControl::ClassProperties(),
        {Property(L"CustomColors", &C::GetCustomColors, &C::SetCustomColors),
         Property(L"CustomButtonColors", &C::GetCustomButtonColors, &C::SetCustomButtonColors)});
    return table;
}

const TPropertyTable& FXButton::ClassProperties() {
    using C = FXButton;
    static const TPropertyTable table(
        &FXCustomButton::ClassProperties(),
        {Property(L"PaddingFill", &C::GetPaddingFill, &C::SetPaddingFill),
         Property(L"Text", &C::GetText, &C::SetText),
         Property(L"ButtonKind", &C::GetButtonKind, &C::SetButtonKind),
         Property(L"DropDown", &C::GetDropDownProperty, &C::SetDropDownProperty),
         Property(L"WordWrap", &C::GetWordWrap, &C::SetWordWrap),
         Property(L"AutomaticCursorPointer", &C::GetAutomaticCursorPointer,
                  &C::SetAutomaticCursorPointer),
         Property(L"Roundness", &C::GetRoundness, &C::SetRoundness),
         Property(L"HyperLinkURL", &C::GetHyperLinkURL, &C::SetHyperLinkURL),
         Property(L"Animation", &C::GetAnimation, &C::SetAnimation),
         Property(L"Detail", &C::GetDetail, &C::SetDetail),
         Property(L"Margin", &C::GetMargin, &C::SetMargin),
         Property(L"LeftAccentPill", &C::GetLeftAccentPill, &C::SetLeftAccentPill),
         Property(L"RepeatWhenPressed", &C::GetRepeatWhenPressed, &C::SetRepeatWhenPressed),
         Property(L"LineWidth", &C::GetLineWidth, &C::SetLineWidth),
         Property(L"AutomaticCheck", &C::GetAutomaticCheck, &C::SetAutomaticCheck),
         Property(L"Checked", &C::GetChecked, &C::SetChecked),
         Property(L"StateText", &C::GetStateText, &C::SetStateText),
         Property(L"ShowText", &C::GetShowText, &C::SetShowText),
         Property(L"StateImage", &C::GetStateImage, &C::SetStateImage),
         Property(L"Image", &C::GetImage, &C::SetImage),
         Property(L"StateEnabled", &C::GetStateEnabled, &C::SetStateEnabled),
         Property(L"ImageScale", &C::GetImageScale, &C::SetImageScale),
         Property(L"StateDuration", &C::GetStateDuration, &C::SetStateDuration),
         Property(L"ImageLayout", &C::GetImageLayout, &C::SetImageLayout),
         Property(L"AutoStateToggle", &C::GetAutoStateToggle, &C::SetAutoStateToggle),
         Property(L"LayoutHorizontal", &C::GetLayoutHorizontal, &C::SetLayoutHorizontal),
         Property(L"LayoutVertical", &C::GetLayoutVertical, &C::SetLayoutVertical),
         Property(L"Default", &C::GetDefault, &C::SetDefault),
         Property(L"Cancel", &C::GetCancel, &C::SetCancel),
         Property(L"ModalResult", &C::GetModalResult, &C::SetModalResult),
         Property(L"CheckedTag", &C::GetCheckedTag)});
    return table;
}

} // namespace quill
