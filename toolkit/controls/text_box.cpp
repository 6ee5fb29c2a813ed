/*
 * Measures, sizes and paints one string. A change that may alter the text's extent goes through
 * TextExtentChanged to ApplyAutoSize, which measures the text, lets AutoSizeTarget choose a size
 * and calls SetBounds; other changes only ask for a new layout or redraw. TextFlags serves both
 * the wrapped measurement and the painting, so that lines break alike in both. A resize can come
 * back through Sized, and FAutoSizing ends that loop.
 */
#include <windows.h>

#include "toolkit/controls/text_box.h"

#include "syslib/win_handles.h"
#include "toolkit/drawing/graphics.h"
#include "toolkit/theme/theme_manager.h"

namespace quill {

using platform::Property;
using platform::TPropertyTable;

namespace {

constexpr TColor DisabledForeground = 0x808080;

// The layout setters accept these three values and ignore any other, leaving the property as it
// was.
bool IsLayout(FXLayout Value) {
    return Value == FXLayout::Beginning || Value == FXLayout::Center || Value == FXLayout::Ending;
}

} // namespace

FXCustomTextBox::FXCustomTextBox(platform::TComponent* AOwner) : FXWindowsControl(AOwner) {
    SetTabStop(false);
    FAutoFocusLine = true;
    FBufferedComponent = true;
    FHorzLayout = FXLayout::Beginning;
    FVertLayout = FXLayout::Center;
    FWordWrap = false;
    FAutoSize = true;
    FCustomColors = std::make_unique<FXColorSets>(this, false);
    FDrawColors = std::make_unique<FXCompleteColorSet>(this);
    // Loaded now as well, so that a frame drawn while the window is being made (a resize
    // from auto size) is already in the theme's colours.
    UpdateColors();
    // Set through the setter so that the caption follows. The colour sets are already made,
    // because a redraw started here would dereference them.
    SetText(L"Hello World");
    SetHeight(30);
    SetWidth(180);
}

FXCustomTextBox::~FXCustomTextBox() {
    // The window is taken down while the colour sets still exist, since Background and PaintBuffer
    // dereference FDrawColors and could be called during the teardown. Resetting the sets first
    // would leave them a null pointer.
    Destroying();
    DestroyHandle();
    DestroyComponents();
    FCustomColors.reset();
    FDrawColors.reset();
}

TColor FXCustomTextBox::Background() {
    return FDrawColors->GetBackGround();
}

FXTextFlags FXCustomTextBox::TextFlags() const {
    return TextBoxFlags(FWordWrap, FEllipsis, FShowAccelChar, FHorzLayout, FVertLayout);
}

// ---- setters ----

void FXCustomTextBox::SetText(const std::wstring& Value) {
    if (Value == FText)
        return;
    FText = Value;
    // The caption carries the same string; FXAccessibleSource::AccessibleName reports the caption
    // unless overridden.
    SetCaption(Value);
    TextExtentChanged();
}

void FXCustomTextBox::SetAutoSize(bool Value) {
    if (Value == FAutoSize)
        return;
    FAutoSize = Value;
    // With auto size off, the control not ready, or the size already right, nothing was resized,
    // so the layout has to be asked for here.
    if (!(FAutoSize && IsReadyForUpdate() && ApplyAutoSize()))
        StandardUpdateLayout();
}

void FXCustomTextBox::SetWordWrap(bool Value) {
    if (Value == FWordWrap)
        return;
    FWordWrap = Value;
    TextExtentChanged();
}

void FXCustomTextBox::SetInnerMargin(int Value) {
    if (Value == FInnerMargin)
        return;
    FInnerMargin = Value;
    TextExtentChanged();
}

void FXCustomTextBox::TextExtentChanged() {
    // A resize has laid the control out and redrawn it already.
    if (!(FAutoSize && IsReadyForUpdate() && ApplyAutoSize()))
        StandardUpdateLayout();
}

void FXCustomTextBox::SetElipsis(bool Value) {
    if (Value == FEllipsis)
        return;
    FEllipsis = Value;
    StandardUpdateLayout();
}

void FXCustomTextBox::SetShowAccelChar(bool Value) {
    if (Value == FShowAccelChar)
        return;
    FShowAccelChar = Value;
    StandardUpdateLayout();
}

void FXCustomTextBox::SetLayoutHorizontal(FXLayout Value) {
    if (Value == FHorzLayout || !IsLayout(Value))
        return;
    FHorzLayout = Value;
    // Alignment moves the text within the bounds and does not change its extent, so no auto size
    // is tried.
    StandardUpdateLayout();
}

void FXCustomTextBox::SetLayoutVertical(FXLayout Value) {
    if (Value == FVertLayout || !IsLayout(Value))
        return;
    FVertLayout = Value;
    StandardUpdateLayout();
}

void FXCustomTextBox::SetUseAccentAsForeground(bool Value) {
    if (Value == FUseAccentAsForeground)
        return;
    FUseAccentAsForeground = Value;
    // Only the ink changes, so a redraw is enough and the layout stands.
    StandardUpdateDraw();
}

// ---- auto size ----

platform::TSize FXCustomTextBox::MeasureText(HDC DC, const TRect& Box) const {
    // The margin narrows the area the lines are wrapped in, but the result leaves it out, because
    // AutoSizeTarget adds it again.
    if (FWordWrap) {
        // An empty text keeps the width it is wrapped in and has no height.
        const TRect Area = InsetRect(Box, FInnerMargin);
        if (FText.empty())
            return {Area.Width(), 0};
        const TRect Lines = MeasureTextRect(DC, Area, FText, TextFlags(), 0);
        return {Lines.Width(), Lines.Height()};
    }
    if (FText.empty())
        return {};
    // Unwrapped text is measured as one line, whatever the width of Box.
    SIZE Extent{};
    GetTextExtentPoint32W(DC, FText.c_str(), static_cast<int>(FText.size()), &Extent);
    return {Extent.cx, Extent.cy};
}

bool FXCustomTextBox::ApplyAutoSize() {
    // SetBounds below can lead through Sized back to this method. The inner call returns false at
    // once, so one change makes one resize.
    if (FAutoSizing)
        return false;
    FAutoSizing = true;
    // Clears the flag on each way out, the early return below included. A flag left set would turn
    // auto size off for good.
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } Reset{FAutoSizing};

    // The back buffer's memory DC measures as the screen does, with or without a window.
    HDC DC = Buffer().GetHandle();
    // The extent depends on the selected font, so it must be the one PaintBuffer draws with.
    const tesk::TSelectObject Font(DC, FTextFont.GetHandle());
    // The frame is what lies around the content rectangle, so the text is measured there too:
    // the size found is the one at which the next pass measures the same again.
    const TRect Content = ContentRect();
    FXAutoSizeInput Input;
    Input.Size = {GetWidth(), GetHeight()};
    Input.Measured = Content;
    Input.Text = MeasureText(DC, Content);
    Input.Margin = FInnerMargin;
    Input.Align = GetAlign();
    Input.Constraints = GetConstraints()->Values();
    const std::optional<platform::TSize> Target = AutoSizeTarget(Input);
    // No target means the present size stays. False tells the caller that no layout or redraw has
    // happened.
    if (!Target)
        return false;
    SetBounds(GetLeft(), GetTop(), Target->cx, Target->cy);
    return true;
}

void FXCustomTextBox::UpdateAutoSize() {
    // FAutoSize is not tested here, so a direct call resizes even with the property off; the hooks
    // below test it first.
    ApplyAutoSize();
}

// ---- hooks ----

void FXCustomTextBox::UpdateRects() {
    // The inner margin is not taken off here; PaintBuffer does that when it draws.
    TextRect = ClientRect();
}

void FXCustomTextBox::UpdateColors() {
    // The system colours are the base for what follows. A disabled control then turns grey
    // whatever its custom colours say, and high contrast keeps custom colours out altogether.
    if (ThemeManager)
        FDrawColors->Assign(*ThemeManager->SystemColor);
    const bool Dark = ThemeManager && ThemeManager->GetDarkTheme();
    const bool HighContrast = ThemeManager && ThemeManager->GetHighContrast();
    if (!GetEnabled()) {
        // HighContrast can be true only when there is a ThemeManager, so the pointer needs no
        // second test.
        const TColor Grey =
            HighContrast ? ThemeManager->HighContrastColors().GrayText : DisabledForeground;
        FDrawColors->SetForeGround(Grey);
        // The accent turns grey too, as it is the ink when FUseAccentAsForeground is set.
        FDrawColors->SetAccent(Grey);
    } else if (FCustomColors->GetEnabled() && !HighContrast) {
        FDrawColors->LoadFrom(*FCustomColors, Dark);
    }
}

void FXCustomTextBox::Sized() {
    FXWindowsControl::Sized();
    // A new width can wrap the text into a different number of lines, so the height is worked out
    // again.
    if (FAutoSize && !IsLoading() && GetParent())
        UpdateAutoSize();
}

void FXCustomTextBox::InnerMarginsUpdated() {
    FXWindowsControl::InnerMarginsUpdated();
    if (FAutoSize && !IsLoading())
        UpdateAutoSize();
}

void FXCustomTextBox::PaddingUpdated() {
    FXWindowsControl::PaddingUpdated();
    if (FAutoSize && !IsLoading())
        UpdateAutoSize();
}

void FXCustomTextBox::FontUpdate() {
    // The size comes first so that TextRect is taken from the new bounds. The redraw is needed
    // even when the size stays, as the glyphs have changed.
    if (FAutoSize && !IsLoading())
        UpdateAutoSize();
    UpdateRects();
    Redraw();
}

void FXCustomTextBox::PaintBuffer() {
    SetColor(FDrawColors->GetBackGround());
    PaintBackground(false);
    HDC DC = Buffer().GetHandle();
    {
        // The colour kept in the font is never used.
        const tesk::TSelectObject Font(DC, FTextFont.GetHandle());
        const TColor Ink =
            FUseAccentAsForeground ? FDrawColors->GetAccent() : FDrawColors->GetForeGround();
        SetTextColor(DC, ColorToRGB(Ink));
        // Transparent mode keeps the background just painted visible between the glyphs.
        const int OldMode = SetBkMode(DC, TRANSPARENT);
        DrawTextRect(DC, InsetRect(TextRect, FInnerMargin), FText, TextFlags(), 0);
        SetBkMode(DC, OldMode);
    }
    FXWindowsControl::PaintBuffer();
}

const TPropertyTable& FXCustomTextBox::ClassProperties() {
    using C = FXCustomTextBox;
    // Only the colours are published at this level; FXTextBox adds the text properties, and
    // another descendant can publish its own choice.
    static const TPropertyTable table(
        &FXWindowsControl::ClassProperties(),
        {Property(L"CustomColors", &C::GetCustomColors, &C::SetCustomColors)});
    return table;
}

// ---- FXTextBox ----

// HitTest and FocusFlags are the base control's, published here.
const TPropertyTable& FXTextBox::ClassProperties() {
    using C = FXTextBox;
    static const TPropertyTable table(
        &FXCustomTextBox::ClassProperties(),
        {Property(L"Text", &C::GetText, &C::SetText),
         Property(L"UseAccentAsForeground", &C::GetUseAccentAsForeground,
                  &C::SetUseAccentAsForeground),
         Property(L"LayoutHorizontal", &C::GetLayoutHorizontal, &C::SetLayoutHorizontal),
         Property(L"LayoutVertical", &C::GetLayoutVertical, &C::SetLayoutVertical),
         Property(L"AutoSize", &C::GetAutoSize, &C::SetAutoSize),
         Property(L"WordWrap", &C::GetWordWrap, &C::SetWordWrap),
         Property(L"ShowAccelChar", &C::GetShowAccelChar, &C::SetShowAccelChar),
         Property(L"Elipsis", &C::GetElipsis, &C::SetElipsis),
         Property(L"InnerMargin", &C::GetInnerMargin, &C::SetInnerMargin),
         Property(L"HitTest", &C::GetHitTest, &C::SetHitTest),
         Property(L"FocusFlags", &C::GetFocusFlags, &C::SetFocusFlags)});
    return table;
}

} // namespace quill
