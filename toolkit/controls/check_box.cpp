/*
 * Implements a check box with three states, drawn from icon font glyphs with an optional image and
 * a caption. Clicks and key presses end in Toggle, which picks the next state and lets SetState
 * store it, start the animation and report the change. UpdateColors and UpdateRects prepare the
 * colours and rectangles that PaintBuffer and its helpers then only read. The animation is a
 * single number from 0 to 100, advanced by a timer and turned into stroke lengths when the check
 * mark is painted. Handlers may free the box, so methods that go on after calling one first take a
 * liveness token.
 */
#include <windows.h>

#include "toolkit/controls/check_box.h"

#include "platform/message_params.h"
#include "syslib/win_handles.h"
#include "toolkit/drawing/glyphs.h"
#include "toolkit/drawing/graphics.h"
#include "toolkit/theme/theme_manager.h"

#include <cmath>
#include <objidl.h>
#include <utility>

#include <gdiplus.h>

namespace quill {

using platform::Property;
using platform::TPropertyTable;

namespace {

// Stands in for both the accent and the caption colour of a disabled box outside high contrast.
constexpr TColor MiddleGray = 0x808080;
constexpr int HandCursor = 32649; // IDC_HAND
constexpr int DefaultCursor = 0;
constexpr float MarkPenWidth = 1.8f;
// Progress runs from 0 to 100, so a check mark is complete after 20 ticks.
constexpr int AnimationTickStep = 5;

// An enum class variable can hold a number that has no enumerator, for example after a cast.
// PaintBox would draw no box at all for such a state.
bool IsState(FXCheckBoxState Value) {
    return Value == FXCheckBoxState::Checked || Value == FXCheckBoxState::Unchecked ||
           Value == FXCheckBoxState::Grayed;
}

// UpdateRects has no default case, so an unknown layout would leave the icon and text rectangles
// of the previous pass in place.
bool IsDrawLayout(FXDrawLayout Value) {
    return Value == FXDrawLayout::Left || Value == FXDrawLayout::Top ||
           Value == FXDrawLayout::Right || Value == FXDrawLayout::Bottom;
}

// Halves go to the even neighbour under the default rounding mode. The conversion is undefined for
// NaN and infinity; SetImageScale keeps such values out of the image size.
int RoundEven(double Value) {
    return static_cast<int>(std::nearbyint(Value));
}

// The point a fraction of the way from A to B.
TPoint Along(TPoint A, TPoint B, double Fraction) {
    // The offset is rounded rather than the sum, so fraction 0 gives exactly A and 1 exactly B.
    return {A.X + RoundEven((B.X - A.X) * Fraction), A.Y + RoundEven((B.Y - A.Y) * Fraction)};
}

// The mark is cut out of the filled box, so its strokes join and end round.
std::unique_ptr<Gdiplus::Pen> MarkPen(TColor Color) {
    auto Pen = NewARGBPen(ColorToARGB(ColorToRGB(Color)), MarkPenWidth);
    // The check mark is drawn as two separate lines; their round caps overlap where they meet and
    // form the corner.
    Pen->SetLineCap(Gdiplus::LineCapRound, Gdiplus::LineCapRound, Gdiplus::DashCapRound);
    return Pen;
}

} // namespace

// Fields are set directly rather than through setters, and change handlers are attached only after
// their object has its first values, so that building the box does not trigger layouts.
// UpdateRects needs FImage, which does not exist yet while the icon font is being set up.
FXCheckBox::FXCheckBox(platform::TComponent* AOwner) : FXWindowsControl(AOwner) {
    FIconFont.SetName(ThemeManager ? ThemeManager->GetIconFont() : std::wstring());
    FIconFont.SetSize(16);
    FIconFont.OnChange = [this] { StandardUpdateLayout(); };
    FAnimationEnabled = true;
    // Created with the box as owner, so DestroyComponents in the destructor takes it down; the
    // field only refers to it.
    FAnimateTimer = platform::Create<platform::TTimer>(this);
    FAnimateTimer->SetEnabled(false);
    FAnimateTimer->SetInterval(1);
    FAnimateTimer->OnTimer = [this](platform::TPersistent*) { AnimationStep(); };
    FAllowGrayed = false;
    FState = FXCheckBoxState::Unchecked;
    FTextSpacing = 6;
    FAutomaticMouseCursor = true;
    FAutoFocusLine = true;
    FBufferedComponent = true;
    FWordWrap = true;
    FImage = std::make_unique<FXIconSelect>(this);
    FImage->OnChange = [this](platform::TPersistent*) { StandardUpdateLayout(); };
    FImageScale = 1.5f;
    FCustomColors = std::make_unique<FXColorSets>(this, false);
    FIconAccentColors = std::make_unique<FXSingleColorStateSet>();
    FDrawColors = std::make_unique<FXCompleteColorSet>(this);
    // Has to follow the creation of all three colour objects, since it uses each of them without a
    // null check.
    UpdateColors();
    FText = L"Tidal Checkbox";
    SetCaption(FText);
    SetHeight(30);
    SetWidth(180);
}

// The order matters: the window goes first, then the owned components, and last the handlers that
// capture this box, while the members they use still exist.
FXCheckBox::~FXCheckBox() {
    Destroying();
    DestroyHandle();
    DestroyComponents(); // the animation timer, before anything its tick reaches
    // SetState tests this pointer, so a late call would skip the timer instead of using a
    // destroyed one.
    FAnimateTimer = nullptr;
    // These handlers reach back into this control.
    FImage->OnChange = nullptr;
    FIconFont.OnChange = nullptr;
}

// ---- state ----

void FXCheckBox::SetState(FXCheckBoxState Value) {
    // Setting the current state again ends here, so OnChangeValue and the accessibility event
    // report real changes only.
    if (Value == FState || !IsState(Value))
        return;
    const bool Designing = ThemeManager && ThemeManager->GetDesigning();
    // Only the step from Unchecked to Checked is animated, and not while a form is loading or
    // being designed.
    const bool Animate = FAnimationEnabled && Value == FXCheckBoxState::Checked &&
                         FState == FXCheckBoxState::Unchecked && !Designing && !IsLoading();
    // 100 stands for the finished mark, so a change without animation paints complete at once.
    FAnimationStatus = Animate ? 0 : 100;
    if (FAnimateTimer) {
        if (Animate)
            RestartTimer(*FAnimateTimer);
        else
            FAnimateTimer->SetEnabled(false);
    }
    // Stored before anyone is told, so a screen reader or handler that asks for the state gets the
    // new one.
    FState = Value;
    AnnounceAccessible(*this, EVENT_OBJECT_STATECHANGE);
    // Each handler may free the box; nothing of it is touched after that.
    const platform::TLiveness Alive = Liveness();
    if (OnChangeValue)
        OnChangeValue(this);
    if (Alive.Alive())
        StandardUpdateDraw();
}

// Adds to the base's flags; an unchecked box adds nothing.
long FXCheckBox::AccessibleState() {
    long State = FXWindowsControl::AccessibleState();
    if (FState == FXCheckBoxState::Checked)
        State |= STATE_SYSTEM_CHECKED;
    else if (FState == FXCheckBoxState::Grayed)
        State |= STATE_SYSTEM_MIXED;
    return State;
}

// False also clears a grayed box, as it sets Unchecked whatever the state was.
void FXCheckBox::SetChecked(bool Value) {
    SetState(Value ? FXCheckBoxState::Checked : FXCheckBoxState::Unchecked);
}

void FXCheckBox::SetAllowGrayed(bool Value) {
    if (Value == FAllowGrayed)
        return;
    FAllowGrayed = Value;
    // Grayed may not outlast the permission for it. The field is written directly, so
    // OnChangeValue does not run for this change.
    if (!Value && FState == FXCheckBoxState::Grayed)
        FState = FXCheckBoxState::Unchecked;
    StandardUpdateLayout();
}

// Steps through Unchecked, Checked, Grayed if allowed, and back to Unchecked. OnChange is raised
// only here, after OnChangeValue from SetState, so it tells a toggle from a state set by code.
void FXCheckBox::Toggle() {
    const platform::TLiveness Alive = Liveness();
    switch (FState) {
    case FXCheckBoxState::Unchecked:
        SetState(FXCheckBoxState::Checked);
        break;
    case FXCheckBoxState::Checked:
        SetState(FAllowGrayed ? FXCheckBoxState::Grayed : FXCheckBoxState::Unchecked);
        break;
    case FXCheckBoxState::Grayed:
        SetState(FXCheckBoxState::Unchecked);
        break;
    }
    // The handler run by SetState may have freed the box, so even reading OnChange needs the check
    // first.
    if (Alive.Alive() && OnChange)
        OnChange(this);
}

// Runs on each timer tick. The timer stops itself at 100, and the redraw after that paints the
// finished mark.
void FXCheckBox::AnimationStep() {
    FAnimationStatus += AnimationTickStep;
    if (FAnimationStatus >= 100) {
        FAnimationStatus = 100;
        FAnimateTimer->SetEnabled(false);
    }
    StandardUpdateDraw();
}

// ---- other properties ----

void FXCheckBox::SetText(const std::wstring& Value) {
    if (Value == FText)
        return;
    FText = Value;
    // Keeps the control's caption equal to the text; painting uses FText.
    SetCaption(Value);
    StandardUpdateLayout();
}

void FXCheckBox::SetTextSpacing(int Value) {
    if (Value == FTextSpacing)
        return;
    FTextSpacing = Value;
    StandardUpdateLayout();
}

void FXCheckBox::SetWordWrap(bool Value) {
    if (Value == FWordWrap)
        return;
    FWordWrap = Value;
    StandardUpdateLayout();
}

void FXCheckBox::SetImage(FXIconSelect* Value) {
    // The box keeps its own image object and does not hold on to Value. Null leaves the image as
    // it is.
    if (Value)
        FImage->Assign(Value);
    StandardUpdateLayout();
}

void FXCheckBox::SetImageScale(float Value) {
    // NaN differs from everything, itself included, so the comparison alone would let it through.
    if (Value == FImageScale || !std::isfinite(Value))
        return;
    FImageScale = Value;
    StandardUpdateLayout();
}

void FXCheckBox::SetLayout(FXDrawLayout Value) {
    if (Value == FLayout || !IsDrawLayout(Value))
        return;
    FLayout = Value;
    StandardUpdateLayout();
}

void FXCheckBox::SetAnimationEnabled(bool Value) {
    if (Value == FAnimationEnabled)
        return;
    FAnimationEnabled = Value;
    // The checked and grayed boxes are drawn with different glyphs when animation is off, so the
    // switch shows at once.
    StandardUpdateDraw();
}

// ---- input ----

void FXCheckBox::Click() {
    // The base's Click may lead to a handler that frees, disables or closes things, so all of this
    // is tested again before the box toggles.
    const platform::TLiveness Alive = Liveness();
    FXWindowsControl::Click();
    if (Alive.Alive() && GetEnabled() && !Departing())
        Toggle();
}

void FXCheckBox::KeyPress(wchar_t& Key) {
    const platform::TLiveness Alive = Liveness();
    FXWindowsControl::KeyPress(Key);
    // Key is read after the base has had it by reference, so a handler that replaces the character
    // prevents the toggle.
    if (Alive.Alive() && (Key == L'\r' || Key == L' ') && GetEnabled() && !FKeyRepeating &&
        !Departing())
        Toggle();
}

void FXCheckBox::WndProc(platform::TMessage& Message) {
    if (Message.Msg != WM_CHAR) {
        FXWindowsControl::WndProc(Message);
        return;
    }
    // A held key repeats its character; the box toggles once per press.
    struct TReset {
        // Clears the flag on every way out, exceptions included, so that a KeyPress call outside
        // WM_CHAR is not taken for a repeat.
        bool& Flag;
        platform::TLiveness Box; // the key's handler may free the box
        ~TReset() {
            if (Box.Alive())
                Flag = false;
        }
    } Reset{FKeyRepeating, Liveness()};
    // KeyPress receives only the character, so the repeat information from the message is passed
    // to it through this field.
    FKeyRepeating = platform::IsKeyRepeat(Message.LParam);
    FXWindowsControl::WndProc(Message);
}

void FXCheckBox::MouseMove(platform::TShiftState Shift, int X, int Y) {
    FXWindowsControl::MouseMove(Shift, X, Y);
    // The hand shows over the box's band only, not over the image or caption, although a click
    // there toggles too.
    if (FAutomaticMouseCursor)
        ApplyCursor(IconRect.Contains({X, Y}) ? HandCursor : DefaultCursor);
}

// The cursor is asked for before the move is reported, so a change is shown at once.
void FXCheckBox::ApplyCursor(int Cursor) {
    // Without this test each mouse move would send another cursor message.
    if (Cursor == GetCursor())
        return;
    SetCursor(Cursor);
    if (HandleAllocated())
        Perform(WM_SETCURSOR, reinterpret_cast<WPARAM>(FHandle),
                MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

// ---- hooks ----

void FXCheckBox::UpdateColors() {
    // Starting again from the theme's colours removes the grey foreground that an earlier disabled
    // pass may have left.
    if (ThemeManager)
        FDrawColors->Assign(*ThemeManager->SystemColor);
    if (ThemeManager && ThemeManager->GetHighContrast()) {
        // The box in the highlight, or grey text when disabled, in every state.
        const FXHighContrastColors& C = ThemeManager->HighContrastColors();
        // High contrast is settled before the disabled and custom cases, so custom colours never
        // replace the system's.
        const TColor Box = GetEnabled() ? C.Highlight : C.GrayText;
        FIconAccentColors->LoadColors(Box, Box, Box);
        if (!GetEnabled())
            FDrawColors->SetForeGround(C.GrayText);
        return;
    }
    if (!GetEnabled()) {
        FIconAccentColors->LoadColors(MiddleGray, ChangeColorLight(MiddleGray, 25),
                                      ChangeColorLight(MiddleGray, -25));
        FDrawColors->SetForeGround(MiddleGray);
        return;
    }
    // Reached only by an enabled box outside high contrast.
    if (FCustomColors->GetEnabled())
        FDrawColors->LoadFrom(*FCustomColors, ThemeManager && ThemeManager->GetDarkTheme());
    // Read after the custom colours are loaded, so the two shades 25 lighter and darker follow a
    // custom accent.
    const TColor Accent = FDrawColors->GetAccent();
    FIconAccentColors->LoadColors(Accent, ChangeColorLight(Accent, 25),
                                  ChangeColorLight(Accent, -25));
}

// Measured in the icon font, so the box's rectangles grow with that font.
int FXCheckBox::BoxGlyphWidth() {
    return MeasureGlyph(glyph::Checkbox, FIconFont.GetHeight(), FIconFont.GetName()).cx;
}

int FXCheckBox::ImageSize() {
    if (!FImage->GetEnabled())
        return 0;
    HDC DC = Buffer().GetHandle();
    const tesk::TSelectObject Font(DC, FTextFont.GetHandle());
    SIZE Extent{};
    // Only the height is used, so the sample's letters do not matter; 6 is its length. A height of
    // 20 at scale 1.5 gives an image of 30.
    GetTextExtentPoint32W(DC, L"ABC...", 6, &Extent);
    return RoundEven(Extent.cy * static_cast<double>(FImageScale));
}

// Splits the client area into the box's band, the image and the caption, in that order, because
// the image takes its room from the text rectangle worked out first.
void FXCheckBox::UpdateRects() {
    DrawRect = ClientRect();
    const TRect& D = DrawRect;
    const int g = BoxGlyphWidth();
    const int sp = FTextSpacing;
    const int CenteredLeft = D.Left + (D.Width() - g) / 2;
    switch (FLayout) {
    case FXDrawLayout::Left:
        // For a width of 180, a glyph of 16 and spacing 6, the band runs from 0 to 28 and the text
        // from 34 to 180.
        IconRect = {D.Left, D.Top, D.Left + g + 2 * sp, D.Bottom};
        TextRect = {IconRect.Right + sp, D.Top, D.Right, D.Bottom};
        FTextLayout = FXLayout::Beginning;
        break;
    case FXDrawLayout::Right:
        // With the same numbers the band runs from 158 to 180 and the text ends at 146.
        IconRect = {D.Right - g - sp, D.Top, D.Right, D.Bottom};
        TextRect = {D.Left, D.Top, IconRect.Left - 2 * sp, D.Bottom};
        FTextLayout = FXLayout::Beginning;
        break;
    case FXDrawLayout::Top:
        IconRect = {CenteredLeft, D.Top, CenteredLeft + g, D.Top + g};
        TextRect = {D.Left, D.Top + g + 3 * sp, D.Right, D.Bottom};
        FTextLayout = FXLayout::Center;
        break;
    case FXDrawLayout::Bottom:
        IconRect = {CenteredLeft, D.Bottom - g, CenteredLeft + g, D.Bottom};
        // Mirrors Top, so the caption ends above the box and its spacing.
        TextRect = {D.Left, D.Top, D.Right, D.Bottom - g - 3 * sp};
        FTextLayout = FXLayout::Center;
        break;
    }
    // Emptied first, so that a disabled image leaves no old rectangle behind.
    ImageRect = {};
    if (!FImage->GetEnabled())
        return;
    const int s = ImageSize();
    if (FLayout == FXDrawLayout::Left || FLayout == FXDrawLayout::Right) {
        // Beside the box the image comes before the caption in both layouts. With text from 34 and
        // an image of 24, the image spans 34 to 58 and the text starts at 64.
        ImageRect = {TextRect.Left, D.Top, TextRect.Left + s, D.Bottom};
        TextRect.Left = ImageRect.Right + sp;
    } else {
        ImageRect = {D.Left, TextRect.Top, D.Right, TextRect.Top + s};
        TextRect.Top = ImageRect.Bottom + sp;
    }
}

// The text font is scaled by the base, and the image's size follows its height, so the
// image scale stays as it is.
void FXCheckBox::ScaleChanged(float Scaling) {
    // The base lays the control out once, after everything is scaled.
    auto Notify = std::exchange(FIconFont.OnChange, nullptr);
    FIconFont.SetHeight(RoundEven(FIconFont.GetHeight() * static_cast<double>(Scaling)));
    FIconFont.OnChange = std::move(Notify);
    // Rounded to whole pixels, halves to even: 6 at 1.25 becomes 8, and 6 at 1.75 becomes 10.
    FTextSpacing = RoundEven(FTextSpacing * static_cast<double>(Scaling));
    FXWindowsControl::ScaleChanged(Scaling);
}

// Paints from back to front: background, caption, image, box, and then whatever the base adds on
// top.
void FXCheckBox::PaintBuffer() {
    SetColor(FDrawColors->GetBackGround());
    PaintBackground(false);
    PaintCaption(Buffer().GetHandle());

    const TColor Accent = FIconAccentColors->GetColor(FInteraction);
    platform::TCanvas& Canvas = Buffer();
    // DrawIcon is given just the canvas and a rectangle, so font, colour and brush have to be set
    // on the canvas beforehand.
    Canvas.GetFont().Assign(FIconFont);
    Canvas.GetFont().SetColor(Accent);
    Canvas.GetBrush().SetStyle(platform::TBrushStyle::bsClear);
    if (FImage->GetEnabled())
        FImage->DrawIcon(Canvas, ImageRect);
    PaintBox(Canvas.GetHandle(), Accent);
    FXWindowsControl::PaintBuffer();
}

void FXCheckBox::PaintCaption(HDC DC) {
    // The horizontal alignment was chosen by UpdateRects together with the rectangle: centred
    // above or below the box, otherwise from the left.
    FXTextFlags Flags{FXTextFlag::VerticalCenter, HorizontalTextFlag(FTextLayout)};
    if (FWordWrap)
        Flags.Include(FXTextFlag::WordWrap);
    const tesk::TSelectObject Font(DC, FTextFont.GetHandle());
    SetTextColor(DC, ColorToRGB(FDrawColors->GetForeGround()));
    // A transparent mode keeps the painted background behind the letters; the old mode is put back
    // for later drawing on the same buffer.
    const int OldMode = SetBkMode(DC, TRANSPARENT);
    DrawTextRect(DC, TextRect, FText, Flags, 0);
    SetBkMode(DC, OldMode);
}

void FXCheckBox::PaintBox(HDC DC, TColor Accent) {
    const int Height = FIconFont.GetHeight();
    const std::wstring& Face = FIconFont.GetName();
    const TColor Back = FDrawColors->GetBackGround();
    switch (FState) {
    case FXCheckBoxState::Unchecked:
        // At rest in the text colour; under the pointer in the state's accent, so the box
        // shows it can be pressed before it is checked.
        DrawGlyph(DC, IconRect, glyph::Checkbox, Height,
                  FInteraction == FXControlState::None ? FDrawColors->GetForeGround() : Accent,
                  Face);
        break;
    case FXCheckBoxState::Grayed:
        // Outline and fill share the accent, and the bar goes over them in the background colour,
        // so it looks cut out.
        DrawGlyph(DC, IconRect, glyph::Checkbox, Height, Accent, Face);
        DrawGlyph(DC, IconRect, glyph::CheckboxFill, Height, Accent, Face);
        if (FAnimationEnabled)
            PaintGrayedBar(DC);
        else
            DrawGlyph(DC, IconRect, glyph::CheckboxIndeterminate, Height, Back, Face);
        break;
    case FXCheckBoxState::Checked:
        if (!FAnimationEnabled) {
            DrawGlyph(DC, IconRect, glyph::CheckboxCheckedFill, Height, Accent, Face);
            break;
        }
        // The fill at the outline's own size: a larger one made the box jump when checked.
        DrawGlyph(DC, IconRect, glyph::Checkbox, Height, Accent, Face);
        DrawGlyph(DC, IconRect, glyph::CheckboxFill, Height, Accent, Face);
        PaintCheckMark(DC);
        break;
    }
}

void FXCheckBox::PaintCheckMark(HDC DC) {
    // On a square as wide as the box band, centred on it down the band.
    TRect Q = IconRect;
    // A band of 28 by 30 at the origin gives a square from 1 to 29 down the band with its centre
    // at (14, 15). The mark then runs from (10, 14) down to (12, 17) and up to (18, 11).
    const int Side = IconRect.Width();
    Q.Top += IconRect.Height() / 2 - Side / 2;
    Q.Bottom = Q.Top + Side;
    const int W = Q.Width(), H = Q.Height();
    const TPoint C{Q.Left + W / 2, Q.Top + H / 2};
    const TPoint P1{C.X - W / 6, C.Y - H / 18};
    const TPoint P2{C.X - W / 12, C.Y + H / 10};
    const TPoint P3{C.X + W / 6, C.Y - H / 7};

    const auto Pen = MarkPen(FDrawColors->GetBackGround());
    // The first half of the progress draws the short stroke and the second half the long one. At
    // 75 the long stroke is half drawn and ends at (15, 14) in the example above.
    if (FAnimationStatus <= 50) {
        // At 0 nothing is drawn, since a line without length could still show its round caps as a
        // dot.
        if (FAnimationStatus > 0)
            GDILine(DC, {P1, Along(P1, P2, FAnimationStatus / 50.0)}, Pen.get());
        return;
    }
    GDILine(DC, {P1, P2}, Pen.get());
    GDILine(DC, {P2, Along(P2, P3, (FAnimationStatus - 50) / 50.0)}, Pen.get());
}

void FXCheckBox::PaintGrayedBar(HDC DC) {
    // A band 28 wide gives an inset of 8 and a bar from 8 to 19. The extra 1 on the right makes up
    // for Right lying one past the last pixel, so both margins are 8 pixels. The bar ignores the
    // animation progress.
    const int Inset = RoundEven(0.3 * IconRect.Width());
    const int Y = IconRect.Top + IconRect.Height() / 2;
    const auto Pen = MarkPen(FDrawColors->GetBackGround());
    GDILine(DC, {{IconRect.Left + Inset, Y}, {IconRect.Right - Inset - 1, Y}}, Pen.get());
}

// ---- published ----

const TPropertyTable& FXCheckBox::ClassProperties() {
    using C = FXCheckBox;
    // Built once, on the first call, and linked to the base's table. Values set through it pass
    // the same setters as code does, so their range checks and redraws apply here too.
    static const TPropertyTable Table(
        &FXWindowsControl::ClassProperties(),
        {Property(L"CustomColors", &C::GetCustomColors, &C::SetCustomColors),
         Property(L"IconFont", &C::GetIconFont, &C::SetIconFont),
         Property(L"AllowGrayed", &C::GetAllowGrayed, &C::SetAllowGrayed),
         Property(L"State", &C::GetState, &C::SetState),
         Property(L"TextSpacing", &C::GetTextSpacing, &C::SetTextSpacing),
         Property(L"Checked", &C::GetChecked, &C::SetChecked),
         Property(L"AutomaticCursorPointer", &C::GetAutomaticCursorPointer,
                  &C::SetAutomaticCursorPointer),
         Property(L"Text", &C::GetText, &C::SetText),
         Property(L"WordWrap", &C::GetWordWrap, &C::SetWordWrap),
         Property(L"Image", &C::GetImage, &C::SetImage),
         Property(L"ImageScale", &C::GetImageScale, &C::SetImageScale),
         Property(L"Layout", &C::GetLayout, &C::SetLayout),
         Property(L"AnimationEnabled", &C::GetAnimationEnabled, &C::SetAnimationEnabled)});
    return Table;
}

} // namespace quill
