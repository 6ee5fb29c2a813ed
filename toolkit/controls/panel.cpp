/*
 * Colours panels from the theme and passes theme changes and toolkit messages down to their child
 * controls. In FXPanel, LoadColors turns the custom or theme set into the font and panel colours;
 * it runs at construction, after loading, on a theme change and when another background is chosen.
 * The accent bar is drawn on top once the base has painted.
 */
#include "toolkit/controls/panel.h"

#include "toolkit/core/theme_propagation.h"
#include "toolkit/theme/theme_manager.h"

#include <vector>

namespace quill {

using platform::Property;
using platform::TPropertyTable;

// ---- FXPanelBase ----

void FXPanelBase::UpdateTheme(bool UpdateChildren) {
    FXThemeWalk Walk(this);
    Invalidate();
    // Owned components are not visited: a panel hands the change on to what it shows.
    if (UpdateChildren && IsContainer())
        Walk.HandOn(*this);
}

void FXPanelBase::WndProc(platform::TMessage& m) {
    if (m.Msg == WM_GETOBJECT && AnswerGetObject(m, *this))
        return;
    platform::TPanel::WndProc(m);
    // The children get the message after the panel's own handling, and their results are dropped.
    // The loop walks a copy, so a handler that changes the child list does not upset the
    // iteration.
    if (m.Msg >= platform::WM_TOOLKIT_FIRST && m.Msg <= platform::WM_TOOLKIT_LAST)
        for (platform::TControl* c : std::vector<platform::TControl*>(ControlList()))
            c->Perform(m.Msg, m.WParam, m.LParam);
}

// ---- FXPanel ----

FXPanel::FXPanel(platform::TComponent* AOwner) : FXPanelBase(AOwner) {
    SetFullRepaint(false);
    SetParentBackground(false);
    SetParentColor(true);
    SetShowCaption(false);
    if (ThemeManager)
        GetFont().SetName(ThemeManager->GetFormFont());
    FCustomColors = std::make_unique<FXCompleteColorSets>(this);
    FDrawColors = std::make_unique<FXCompleteColorSet>();
    if (ThemeManager)
        FDrawColors->LoadFrom(*ThemeManager->SystemColorSet, ThemeManager->GetDarkTheme());
    FLineWidth = 8;
    FBackground = FXBackgroundColor::Background;
    SetBevelInner(platform::TPanelBevel::bvNone);
    SetBevelOuter(platform::TPanelBevel::bvNone);
    // LoadColors reads both colour sets and FBackground, so it comes after they are set up.
    LoadColors();
}

FXPanel::~FXPanel() {
    // The color sets must outlive the children that ask for this panel's background.
    Destroying();
    DestroyHandle();
    DestroyComponents();
}

TColor FXPanel::ChosenColor() const {
    switch (FBackground) {
    case FXBackgroundColor::Background:
        return FDrawColors->GetBackGround();
    case FXBackgroundColor::Content:
        return FDrawColors->GetBackGroundInterior();
    }
    return 0;
}

// An enabled custom set wins over the theme. With neither, FDrawColors keeps what it held, and the
// font and panel colours are still set from it.
void FXPanel::LoadColors() {
    if (FCustomColors->GetEnabled())
        FDrawColors->LoadFrom(*FCustomColors, ThemeManager && ThemeManager->GetDarkTheme());
    else if (ThemeManager)
        ThemeManager->LoadColorSet(*FDrawColors);
    GetFont().SetColor(FDrawColors->GetForeGround());
    SetColor(ChosenColor());
}

TColor FXPanel::Background() {
    return ChosenColor();
}

void FXPanel::UpdateTheme(bool UpdateChildren) {
    // Done before the base call hands the change to the children, so that a child asking for
    // Background() meanwhile gets the new colour.
    LoadColors();
    FXPanelBase::UpdateTheme(UpdateChildren);
}

void FXPanel::DrawAccentLine() {
    if (!FAccentLine)
        return;
    DrawOnWindow([this](platform::TCanvas& Canvas) {
        Canvas.GetBrush().SetColor(FDrawColors->GetAccent());
        Canvas.GetBrush().SetStyle(platform::TBrushStyle::bsSolid);
        Canvas.GetPen().SetStyle(platform::TPenStyle::psClear);
        // The bar starts 10 in from the left and top and ends 10 above the bottom: a width of 8 in
        // a panel 100 high gives the corners (10, 10) and (18, 90).
        Canvas.RoundRect(10, 10, FLineWidth + 10, GetHeight() - 10, 8, 8);
    });
}

void FXPanel::Paint(HDC DC) {
    FXPanelBase::Paint(DC);
    DrawAccentLine();
}

void FXPanel::Loaded() {
    FXPanelBase::Loaded();
    LoadColors();
}

void FXPanel::Resized() {
    // Without a full repaint a resize need not repaint the bar's area, so the bar is drawn here at
    // the new height.
    if (!GetFullRepaint())
        DrawAccentLine();
}

void FXPanel::SetAccentLine(bool Value) {
    FAccentLine = Value;
    if (IsLoading())
        return;
    Repaint();
    DrawAccentLine();
}

void FXPanel::SetAccentLineWidth(int Value) {
    FLineWidth = Value;
    Repaint();
}

void FXPanel::SetBackgroundColor(FXBackgroundColor Value) {
    if (Value == FBackground)
        return;
    FBackground = Value;
    Invalidate();
    // While loading only the choice is stored; Loaded calls LoadColors, which then uses it.
    if (IsLoading())
        return;
    SetParentColor(false);
    LoadColors();
}

const TPropertyTable& FXPanel::ClassProperties() {
    using C = FXPanel;
    static const TPropertyTable table(
        &platform::TCustomPanel::ClassProperties(),
        {Property(L"CustomColors", &C::GetCustomColors, &C::SetCustomColors),
         Property(L"BackgroundColor", &C::GetBackgroundColor, &C::SetBackgroundColor),
         Property(L"AccentLine", &C::GetAccentLine, &C::SetAccentLine),
         Property(L"AccentLineWidth", &C::GetAccentLineWidth, &C::SetAccentLineWidth)});
    return table;
}

} // namespace quill
