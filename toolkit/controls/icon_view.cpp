#include <windows.h>

#include "toolkit/controls/icon_view.h"

#include "toolkit/theme/theme_manager.h"

#include <algorithm>
#include <cmath>

namespace quill {

namespace {

constexpr TColor MiddleGray = 0x808080;

// How far a square of Side moves into a span of Extent for a layout.
int LayoutOffset(FXLayout Layout, int Extent, int Side) {
    switch (Layout) {
    case FXLayout::Center:
        return (Extent - Side) / 2;
    case FXLayout::Ending:
        return Extent - Side;
    case FXLayout::Beginning:
        break;
    }
    return 0;
}

} // namespace

FXIconView::FXIconView(platform::TComponent* AOwner) : FXWindowsControl(AOwner) {
    // A picture takes no focus.
    SetTabStop(false);
    FScale = 1.0;
    FImage = std::make_unique<FXIconSelect>(this);
    FImage->SetEnabled(true);
    FImage->OnChange = [this](platform::TPersistent*) { StandardUpdateLayout(); };
    FHorizLayout = FXLayout::Center;
    FVertLayout = FXLayout::Center;
    FCustomColors = std::make_unique<FXColorSets>(this);
    FDrawColors = std::make_unique<FXCompleteColorSet>(this);
    SetHeight(60);
    SetWidth(60);
}

FXIconView::~FXIconView() {
    // The descriptor's change handler reaches back into this control.
    FImage->OnChange = nullptr;
}

void FXIconView::SetUseAccentAsForeground(bool Value) {
    if (Value == FUseAccentAsForeground)
        return;
    FUseAccentAsForeground = Value;
    StandardUpdateDraw();
}

void FXIconView::SetImage(FXIconSelect* Value) {
    if (Value)
        FImage->Assign(Value);
    StandardUpdateDraw();
}

void FXIconView::SetScale(double Value) {
    if (Value == FScale)
        return;
    FScale = Value;
    StandardUpdateLayout();
}

void FXIconView::SetLayoutHorizontal(FXLayout Value) {
    if (Value == FHorizLayout)
        return;
    FHorizLayout = Value;
    StandardUpdateLayout();
}

void FXIconView::SetLayoutVertical(FXLayout Value) {
    if (Value == FVertLayout)
        return;
    FVertLayout = Value;
    StandardUpdateLayout();
}

void FXIconView::UpdateColors() {
    ThemeManager->LoadColorSet(*FDrawColors);
    const bool HighContrast = ThemeManager->GetHighContrast();
    if (!GetEnabled())
        FDrawColors->SetForeGround(HighContrast ? ThemeManager->HighContrastColors().GrayText
                                                : MiddleGray);
    else if (FCustomColors->GetEnabled() && !HighContrast)
        FDrawColors->LoadFrom(*FCustomColors, ThemeManager->GetDarkTheme());
}

namespace {

// A scale set from outside may be anything. No icon for one that is not positive; beyond four
// times the control's longer side an icon shows no more than a sliver of one stroke, and its
// glyph would still be drawn whole.
double IconSide(int W, int H, double Scale) {
    const double Side = std::min(W, H) * Scale;
    if (!(Side > 0))
        return 0;
    return std::min(Side, 4.0 * std::max(W, H));
}

} // namespace

void FXIconView::UpdateRects() {
    DrawRect = GetClientRect();
    IconRect = DrawRect;
    const int W = DrawRect.Width(), H = DrawRect.Height();
    const int Side = static_cast<int>(std::nearbyint(IconSide(W, H, FScale)));
    const int X = DrawRect.Left + LayoutOffset(FHorizLayout, W, Side);
    const int Y = DrawRect.Top + LayoutOffset(FVertLayout, H, Side);
    IconRect = {X, Y, X + Side, Y + Side};
}

void FXIconView::PaintBuffer() {
    SetColor(FDrawColors->GetBackGround());
    PaintBackground(false);
    platform::TCanvas& Canvas = Buffer();
    Canvas.GetBrush().SetStyle(platform::TBrushStyle::bsClear);
    Canvas.GetFont().SetColor(FUseAccentAsForeground ? FDrawColors->GetAccent()
                                                     : FDrawColors->GetForeGround());
    FImage->DrawIcon(Canvas, IconRect);
    FXWindowsControl::PaintBuffer();
}

void FXIconView::ScaleChanged(float Scaling) {
    UpdateRects();
    FXWindowsControl::ScaleChanged(Scaling);
}

void FXIconView::InteractionStateChanged(FXControlState AState) {
    FXWindowsControl::InteractionStateChanged(AState);
    Redraw();
}

const platform::TPropertyTable& FXIconView::ClassProperties() {
    using platform::Property;
    using C = FXIconView;
    static const platform::TPropertyTable Table(
        &FXWindowsControl::ClassProperties(),
        {Property(L"CustomColors", &C::GetCustomColors, &C::SetCustomColors),
         Property(L"UseAccentAsForeground", &C::GetUseAccentAsForeground,
                  &C::SetUseAccentAsForeground),
         Property(L"Image", &C::GetImage, &C::SetImage),
         Property(L"Scale", &C::GetScale, &C::SetScale),
         Property(L"LayoutHorizontal", &C::GetLayoutHorizontal, &C::SetLayoutHorizontal),
         Property(L"LayoutVertical", &C::GetLayoutVertical, &C::SetLayoutVertical)});
    return Table;
}

} // namespace quill
