/*
 * Turns mouse, key and timer input into a 64-bit position and paints track, thumb and arrows from
 * it. Input goes through UserPosition to SetPosition, which clamps, lays out again and raises
 * OnChangeValue; OnChange follows. UpdateRects fills FRects, which serves both the painting and
 * the drag's way back from pixel to position. A left press either steps through a button, which
 * the repeater then continues, or starts a drag marked by FPressInitiated, which holds off
 * automatic shrinking until EndDrag. Shrinking changes the thumb at once, while FAnim fades the
 * track.
 */
#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

#include "toolkit/controls/scrollbar.h"

#include "toolkit/drawing/graphics.h"
#include "toolkit/theme/theme_manager.h"

#include <algorithm>
#include <cmath>

namespace quill {

using platform::Property;
using platform::TPropertyTable;

namespace {

// The timer interval before a held button first repeats; RepeaterTick then switches to the shorter
// NextRepeat.
constexpr unsigned FirstRepeat = 500;
constexpr unsigned NextRepeat = 50;

void FillTriangle(HDC DC, const Gdiplus::Point (&Points)[3], TColor Color) {
    Gdiplus::Graphics Graphics(DC);
    Graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    auto Brush = NewARGBBrush(ColorToARGB(Color));
    Graphics.FillPolygon(Brush.get(), Points, 3);
}

TRect Shrunk(TRect R, int By) {
    return {R.Left + By, R.Top + By, R.Right - By, R.Bottom - By};
}

} // namespace

FXScrollbar::FXScrollbar(platform::TComponent* AOwner) : FXWindowsControl(AOwner) {
    FScrollBarHeight = 90;
    FSliderSpacing = 3;
    FAutoFocusLine = true;
    FRepeater = platform::Create<platform::TTimer>(this);
    FRepeater->SetEnabled(false);
    FRepeater->SetInterval(FirstRepeat);
    FRepeater->OnTimer = [this](platform::TPersistent*) { RepeaterTick(); };
    FAnim = platform::Create<FXIntAnim>(this);
    FAnim->SetStartValue(0);
    FAnim->SetEndValue(255);
    FAnim->SetKind(FXAnimationKind::ReverseExpo);
    FAnim->SetLatencyAdjustments(true);
    FAnim->OnStep = [this](platform::TPersistent*, int, int) { StandardUpdateDraw(); };
    FCustomColors = std::make_unique<FXCompleteColorSets>(this);
    FDrawColors = std::make_unique<FXCompleteColorSet>(this);
    // Reads FCustomColors and writes FDrawColors, so both must exist by now.
    UpdateColors();
    SetTabStop(true);
    SetHeight(225);
    SetWidth(12);
}

// Base destructors run only after this class's members are gone, yet the timer's and animation's
// handlers capture this and reach those members. The teardown is therefore called here, while they
// still exist.
FXScrollbar::~FXScrollbar() {
    Destroying();
    DestroyHandle();
    DestroyComponents();
}

double FXScrollbar::GetPercentageCustom(std::int64_t Value) const {
    return quill::GetPercentageCustom(Value, FMin, FMax);
}

// FSliderSize is half the thumb's thickness. In a bar 12 wide with spacing 3 the thumb spans 3 to
// 9, and minimised it is painted from 6 to 9, or from 3 to 6 with FPreferLeftSide. On a horizontal
// bar that flag picks the top half instead. SliderRect itself stays whole.
TRect FXScrollbar::PaintedThumb() const {
    TRect Thumb = SliderRect;
    if (!FMinimised)
        return Thumb;
    if (FOrientation == FXOrientation::Vertical) {
        Thumb.Right = Thumb.Left + FSliderSize;
        if (!FPreferLeftSide)
            Thumb = Thumb.Offset(FSliderSize, 0);
    } else {
        Thumb.Bottom = Thumb.Top + FSliderSize;
        if (!FPreferLeftSide)
            Thumb = Thumb.Offset(0, FSliderSize);
    }
    return Thumb;
}

// ---- setters ----

void FXScrollbar::SetPosition(std::int64_t Value) {
    if (Value == FPosition)
        return;
    FPosition = Value;
    // While loading, the value is kept as given, because the range it belongs to may not have been
    // read yet. Afterwards std::max keeps the clamp's upper bound from falling below its lower
    // one, which std::clamp requires.
    if (!IsLoading()) {
        FPosition = std::clamp(FPosition, FMin, std::max(FMin, FMax));
        // A parent that repaints on the change paints this bar with its thumb in place.
        UpdateRects();
        if (OnChangeValue)
            OnChangeValue(this);
    }
    StandardUpdateLayout();
}

// The way in for drags, buttons and keys. OnChange is raised on every call, even when the clamp
// leaves the position where it was, whereas a position set from code raises OnChangeValue alone.
void FXScrollbar::UserPosition(std::int64_t Value) {
    SetPosition(Value);
    if (OnChange)
        OnChange(this);
}

// Raising the minimum pushes the other two up: 150 on a range of 0 to 100 leaves position, minimum
// and maximum all at 150. Neither change event is raised for a position moved this way.
void FXScrollbar::SetMin(std::int64_t Value) {
    if (Value == FMin)
        return;
    FMin = Value;
    if (!IsLoading()) {
        FPosition = std::max(FPosition, FMin);
        FMax = std::max(FMax, FMin);
    }
    StandardUpdateLayout();
}

void FXScrollbar::SetMax(std::int64_t Value) {
    if (Value == FMax)
        return;
    FMax = Value;
    if (!IsLoading()) {
        // A maximum below the minimum takes the minimum along, so the range stays a range.
        FMin = std::min(FMin, FMax);
        FPosition = std::min(FPosition, FMax);
    }
    StandardUpdateLayout();
}

// Steps of zero or less are ignored, so the direction of a step is decided by the caller's sign
// alone.
void FXScrollbar::SetSmallChange(int Value) {
    if (Value != FSmallChange && Value > 0)
        FSmallChange = Value;
}

// A page of 1 gives a fixed thumb of 40 pixels. From 2 on the thumb takes the page's share of the
// range, at least 20: a page of 25 on 0 to 100 with a track of 189 gives 47. A positive custom
// size overrides both.
void FXScrollbar::SetPageSize(int Value) {
    if (Value == FPageSize || Value <= 0)
        return;
    FPageSize = Value;
    StandardUpdateLayout();
}

void FXScrollbar::SetCustomScrollbarSize(int Value) {
    if (Value == FCustomScrollBarHeight || Value >= GetHeight())
        return;
    FCustomScrollBarHeight = Value;
    StandardUpdateLayout();
}

void FXScrollbar::SetEnableButtons(bool Value) {
    if (Value == FEnableButtons)
        return;
    FEnableButtons = Value;
    StandardUpdateLayout();
}

void FXScrollbar::SetPreferLeftSide(bool Value) {
    if (Value == FPreferLeftSide)
        return;
    FPreferLeftSide = Value;
    // A redraw is enough, because the layout does not depend on the side; PaintedThumb reads it at
    // paint time.
    StandardUpdateDraw();
}

void FXScrollbar::SetOrientation(FXOrientation Value) {
    if (Value == FOrientation ||
        (Value != FXOrientation::Horizontal && Value != FXOrientation::Vertical))
        return;
    FOrientation = Value;
    // Loading leaves the bounds alone. Otherwise width and height change places below, so a bar of
    // 12 by 225 becomes 225 by 12.
    if (IsLoading()) {
        StandardUpdateLayout();
        return;
    }
    SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
    // Also when the bounds stayed: a square bar, or one its alignment holds in place.
    UpdateRects();
    StandardUpdateDraw();
}

void FXScrollbar::SetMinimised(bool Value) {
    if (Value == FMinimised)
        return;
    FMinimised = Value;
    if (!IsDesigning()) {
        // One fade at a time: the one running is ended before the next begins.
        FAnim->Stop();
        // Opening runs the fade from 0 to 255 and minimising runs it backwards. Only the track's
        // colour follows it; the thumb's thickness and the arrows test FMinimised and change with
        // the next paint.
        FAnim->SetDuration(FAnimation ? 1 : 0);
        FAnim->SetInverse(FMinimised);
        FAnim->Start();
    }
    StandardUpdateLayout();
}

// ---- hooks ----

void FXScrollbar::UpdateColors() {
    // Copying the theme's colours first keeps the shifts made below from adding up over repeated
    // calls.
    if (ThemeManager)
        FDrawColors->Assign(*ThemeManager->SystemColor);
    const bool Dark = ThemeManager && ThemeManager->GetDarkTheme();
    // High contrast returns early, so neither custom colours nor the disabled lightening can alter
    // the system's contrast colours.
    if (ThemeManager && ThemeManager->GetHighContrast()) {
        // The thumb and arrows in the button text on the window colour.
        const FXHighContrastColors& C = ThemeManager->HighContrastColors();
        FDrawColors->SetForeGround(GetEnabled() ? C.ButtonText : C.GrayText);
        FDrawColors->SetAccent(GetEnabled() ? C.Highlight : C.GrayText);
        return;
    }
    if (FCustomColors->GetEnabled())
        FDrawColors->LoadFrom(*FCustomColors, Dark);
    else
        FDrawColors->SetForeGround(
            ChangeColorLight(FDrawColors->GetBackGroundInterior(), Dark ? 75 : -75));
    if (!GetEnabled()) {
        FDrawColors->SetAccent(ChangeColorLight(FDrawColors->GetBackGround(), 20));
        FDrawColors->SetBackGround(ChangeColorLight(FDrawColors->GetBackGround(), 20));
    }
}

// Has to run after anything that changes the bounds, range, position or sizes, since painting, hit
// tests and drags read its results. With a client of 12 by 225, spacing 3, buttons shown and a
// 40-pixel thumb, the track starts at 15 and the thumb can travel 149 pixels.
void FXScrollbar::UpdateRects() {
    FXScrollbarLayout L;
    L.Client = ClientRect();
    L.Orientation = FOrientation;
    L.EnableButtons = FEnableButtons;
    L.SliderSpacing = FSliderSpacing;
    L.CustomSize = FCustomScrollBarHeight;
    L.PageSize = FPageSize;
    L.Min = FMin;
    L.Max = FMax;
    L.Position = FPosition;
    FRects = ScrollbarRects(L);
    DrawRect = FRects.DrawRect;
    Button1 = FRects.Button1;
    Button2 = FRects.Button2;
    SliderRect = FRects.SliderRect;
    FScrollBarHeight =
        FOrientation == FXOrientation::Vertical ? SliderRect.Height() : SliderRect.Width();
    FRoundness = FRects.Roundness;
    FSliderSize = FRects.SliderSize;
}

// A custom size of 0 stays 0 at any scale, so the thumb's length still comes from the page size.
void FXScrollbar::ScaleChanged(float Scaling) {
    SetCustomScrollbarSize(static_cast<int>(std::round(FCustomScrollBarHeight * Scaling)));
    FXWindowsControl::ScaleChanged(Scaling);
}

void FXScrollbar::InteractionStateChanged(FXControlState AState) {
    // A drag keeps the bar open while the mouse strays off it.
    if (FAutoMinimise && !(FPressInitiated && AState == FXControlState::None))
        SetMinimised(AState == FXControlState::None);
    else
        UpdateRects();
    FXWindowsControl::InteractionStateChanged(AState);
}

void FXScrollbar::PaintBuffer() {
    SetColor(FDrawColors->GetBackGround());
    PaintBackground(false);
    HDC DC = Buffer().GetHandle();
    // At fade 0 the track has the background's colour and vanishes into it, leaving the thumb
    // alone visible.
    const TColor Track =
        ColorBlend(FDrawColors->GetBackGround(), FDrawColors->GetBackGroundInterior(), FadeValue());
    auto TrackBrush = NewARGBBrush(ColorToARGB(ColorToRGB(Track)));
    GDIRoundRect(DC, RoundedRect(DrawRect, 2 * FRoundness), TrackBrush.get(), nullptr);
    auto ThumbBrush = NewARGBBrush(ColorToARGB(ColorToRGB(FDrawColors->GetForeGround())));
    GDIRoundRect(DC, RoundedRect(PaintedThumb(), FRoundness), ThumbBrush.get(), nullptr);
    if (FEnableButtons && !FMinimised)
        DrawArrows(DC);
    FXWindowsControl::PaintBuffer();
}

// Each arrow is a triangle inside its button, cut by S at the outer end and then inset on all
// sides. With S at 3 the resting inset is 2 (1.5 rounded to even) and the pressed one 3, so a held
// arrow shrinks by a pixel on each side. Button1 at 0 to 12 puts the resting tip at 6, 5 and the
// base at height 10, from 2 to 10.
void FXScrollbar::DrawArrows(HDC DC) {
    const int S = FSliderSpacing;
    const int Rest = static_cast<int>(std::nearbyint(S / 2.0));
    const bool Pressed = GetInteractionState() == FXControlState::Press;
    const TColor Color = ColorToRGB(FDrawColors->GetForeGround());
    const int Inset1 = Pressed && Contains1 ? S : Rest;
    const int Inset2 = Pressed && Contains2 ? S : Rest;
    if (FOrientation == FXOrientation::Vertical) {
        TRect A = Button1;
        A.Top += S;
        A = Shrunk(A, Inset1);
        const Gdiplus::Point Up[3] = {
            {A.Left + A.Width() / 2, A.Top}, {A.Right, A.Bottom}, {A.Left, A.Bottom}};
        FillTriangle(DC, Up, Color);
        TRect B = Button2;
        B.Bottom -= S;
        B = Shrunk(B, Inset2);
        const Gdiplus::Point Down[3] = {
            {B.Left + B.Width() / 2, B.Bottom}, {B.Right, B.Top}, {B.Left, B.Top}};
        FillTriangle(DC, Down, Color);
        return;
    }
    TRect A = Button1;
    A.Left += S;
    A = Shrunk(A, Inset1);
    const Gdiplus::Point Left[3] = {
        {A.Left, A.Top + A.Height() / 2}, {A.Right, A.Top}, {A.Right, A.Bottom}};
    FillTriangle(DC, Left, Color);
    TRect B = Button2;
    B.Right -= S;
    B = Shrunk(B, Inset2);
    const Gdiplus::Point Right[3] = {
        {B.Right, B.Top + B.Height() / 2}, {B.Left, B.Top}, {B.Left, B.Bottom}};
    FillTriangle(DC, Right, Color);
}

// ---- mouse and keys ----

int FXScrollbar::AlongTrack(int X, int Y) const {
    return FOrientation == FXOrientation::Vertical ? Y : X;
}

void FXScrollbar::MouseMove(platform::TShiftState Shift, int X, int Y) {
    FXWindowsControl::MouseMove(Shift, X, Y);
    TrackMouse(X, Y);
}

void FXScrollbar::TrackMouse(int X, int Y) {
    const bool Was1 = Contains1, Was2 = Contains2;
    // Both flags stay false during a drag, so passing over a button neither marks it nor lets the
    // repeater step.
    Contains1 = Contains2 = false;
    if (FEnableButtons && !FPressInitiated) {
        Contains1 = Button1.Contains({X, Y});
        Contains2 = Button2.Contains({X, Y});
    }
    // Taking off the grab offset gives the thumb edge wanted. With the track starting at 15, a
    // travel of 149 and a range of 0 to 100, a mouse at 99 holding the thumb 10 pixels in asks for
    // edge 89. That gives position 50, whose thumb starts at 89 again.
    if (FPressInitiated)
        UserPosition(DragPosition(FRects, AlongTrack(X, Y) - FGrabOffset, FMin, FMax));
    else if (Was1 != Contains1 || Was2 != Contains2)
        StandardUpdateDraw();
}

void FXScrollbar::MouseDown(platform::TMouseButton Button, platform::TShiftState Shift, int X,
                            int Y) {
    FXWindowsControl::MouseDown(Button, Shift, X, Y);
    if (Button != platform::TMouseButton::mbLeft)
        return;
    // Brings the button flags up to date with the press point before they decide between a step
    // and a drag.
    TrackMouse(X, Y);
    if (Contains1 || Contains2) {
        StepButton(Contains2);
        // The first step has already been made; the long wait is set anew because an earlier hold
        // leaves the interval at NextRepeat.
        FRepeater->SetInterval(FirstRepeat);
        RestartTimer(*FRepeater);
        return;
    }
    // A press on the thumb keeps its spot under the mouse; one beside it brings the thumb's
    // middle there at the first move.
    const int Edge = ThumbStart(FRects, FOrientation);
    const int At = AlongTrack(X, Y);
    // With a 40-pixel thumb starting at 89, a press at 99 stores 10 and one at 150 stores 20.
    // Neither moves the thumb yet.
    FGrabOffset = At >= Edge && At < Edge + FScrollBarHeight ? At - Edge : FScrollBarHeight / 2;
    FPressInitiated = true;
}

void FXScrollbar::MouseUp(platform::TMouseButton Button, platform::TShiftState Shift, int X,
                          int Y) {
    FXWindowsControl::MouseUp(Button, Shift, X, Y);
    // The drag must end first: while FPressInitiated is set, InteractionStateChanged does not
    // minimise on a change to None.
    EndDrag();
    ShrinkIfLeft(GetClientRect().Contains({X, Y}));
}

// There is no mouse point to test here, so the mouse counts as outside.
void FXScrollbar::MouseCaptureLost() {
    EndDrag();
    ShrinkIfLeft(false);
}

// Leaving a hover or press state lets InteractionStateChanged do the shrinking. If the state is
// already None, as when the mouse left during the drag, the bar is minimised directly.
void FXScrollbar::ShrinkIfLeft(bool Inside) {
    // The drag kept the bar open while the mouse was off it; now it may shrink.
    if (!Inside && GetInteractionState() != FXControlState::None)
        SetInteractionState(FXControlState::None);
    else if (!Inside && FAutoMinimise)
        SetMinimised(true);
}

// Ends a held button as well as a drag; the redraw gives a pressed arrow its resting size back.
void FXScrollbar::EndDrag() {
    FPressInitiated = false;
    FRepeater->SetEnabled(false);
    if (FEnableButtons)
        StandardUpdateDraw();
}

void FXScrollbar::StepButton(bool Increase) {
    UserPosition(FPosition + (Increase ? FSmallChange : -FSmallChange));
}

// The timer keeps running when the mouse slides off a held button, but steps only while one of the
// flags is set. Repeating thus pauses outside and resumes on return, until EndDrag stops it.
void FXScrollbar::RepeaterTick() {
    FRepeater->SetInterval(NextRepeat);
    if (Contains1 || Contains2)
        StepButton(Contains2);
}

void FXScrollbar::KeyPress(wchar_t& Key) {
    // Key is passed by reference, so the tests below see whatever the base class leaves in it.
    FXWindowsControl::KeyPress(Key);
    if (Key == L'-')
        UserPosition(FPosition - FSmallChange);
    else if (Key == L'+')
        UserPosition(FPosition + FSmallChange);
}

const TPropertyTable& FXScrollbar::ClassProperties() {
    using C = FXScrollbar;
    // Built on the first call and shared by every scrollbar, with the base class's table as its
    // parent. Values written through it pass through the setters and their checks.
    static const TPropertyTable table(
        &FXWindowsControl::ClassProperties(),
        {Property(L"CustomColors", &C::GetCustomColors, &C::SetCustomColors),
         Property(L"Orientation", &C::GetOrientation, &C::SetOrientation),
         Property(L"Position", &C::GetPosition, &C::SetPosition),
         Property(L"SmallChange", &C::GetSmallChange, &C::SetSmallChange),
         Property(L"Min", &C::GetMin, &C::SetMin), Property(L"Max", &C::GetMax, &C::SetMax),
         Property(L"Animation", &C::GetAnimation, &C::SetAnimation),
         Property(L"Minimised", &C::GetMinimised, &C::SetMinimised),
         Property(L"CustomScrollbarSize", &C::GetCustomScrollbarSize, &C::SetCustomScrollbarSize),
         Property(L"PageSize", &C::GetPageSize, &C::SetPageSize),
         Property(L"EnableButtons", &C::GetEnableButtons, &C::SetEnableButtons),
         Property(L"AutoMinimise", &C::GetAutoMinimise, &C::SetAutoMinimise),
         Property(L"PreferLeftSide", &C::GetPreferLeftSide, &C::SetPreferLeftSide)});
    return table;
}

} // namespace quill
