/*
 * Paints a plain surface behind child controls and, with AutoSize on, fits itself around them.
 * UpdateColors refills FDrawColors, and FillColor picks one of its two backgrounds for both
 * PaintBuffer and the children that ask for Background(). Sizing runs from AlignControls: the base
 * places the children, then AdjustSize measures them, sets the bounds and has them placed once
 * more. It waits until loading has ended.
 */
#include "toolkit/controls/layout.h"

#include "toolkit/drawing/graphics.h"
#include "toolkit/theme/theme_manager.h"

#include <algorithm>

namespace quill::layout {

using platform::Property;
using platform::TPropertyTable;

namespace {

constexpr TColor DisabledForeground = 0x808080;

} // namespace

// ---- FXCustomLayout ----

FXCustomLayout::FXCustomLayout(platform::TComponent* AOwner) : FXContainerWindowsControl(AOwner) {
    FKeepSolid = false;
    FCustomColors = std::make_unique<FXColorSets>(this, false);
    FDrawColors = std::make_unique<FXCompleteColorSet>();
    // Children asking for the background before the first theme load get the theme's.
    if (ThemeManager)
        ThemeManager->LoadColorSet(*FDrawColors);
    FBackground = FXBackgroundColor::Background;
    SetBounds(GetLeft(), GetTop(), 250, 200);
}

FXCustomLayout::~FXCustomLayout() {
    // Children still ask for this layout's background while they go.
    Destroying();
    DestroyHandle();
    // This has to happen in the body: FDrawColors, which Background() reads, is destroyed soon
    // after the body ends.
    DestroyComponents();
}

TColor FXCustomLayout::FillColor() const {
    return FBackground == FXBackgroundColor::Content ? FDrawColors->GetBackGroundInterior()
                                                     : FDrawColors->GetBackGround();
}

void FXCustomLayout::SetBackgroundColor(FXBackgroundColor Value) {
    if (Value == FBackground)
        return;
    FBackground = Value;
    Redraw();
}

void FXCustomLayout::SetKeepSolid(bool Value) {
    if (Value == FKeepSolid)
        return;
    FKeepSolid = Value;
    Redraw();
}

// Starts from the theme's set, or from the previous contents if there is no ThemeManager. A
// disabled layout returns before the custom set is looked at, so custom colours do not show on it.
void FXCustomLayout::UpdateColors() {
    if (ThemeManager)
        ThemeManager->LoadColorSet(*FDrawColors);
    if (!GetEnabled()) {
        FDrawColors->SetForeGround(DisabledForeground);
        return;
    }
    if (FCustomColors->GetEnabled())
        FDrawColors->LoadFrom(*FCustomColors, ThemeManager && ThemeManager->GetDarkTheme());
}

void FXCustomLayout::UpdateRects() {
    DrawRect = ClientRect();
}

void FXCustomLayout::PaintBuffer() {
    SetColor(FillColor());
    PaintBackground(FKeepSolid);
    // The solid fill comes after PaintBackground, so it lies over whatever that call drew.
    if (FKeepSolid) {
        FillSolid(Buffer().GetHandle(), GetAbsoluteRect(), GetColor());
    }
    FXContainerWindowsControl::PaintBuffer();
}

const TPropertyTable& FXCustomLayout::ClassProperties() {
    using C = FXCustomLayout;
    static const TPropertyTable table(
        &FXContainerWindowsControl::ClassProperties(),
        {Property(L"CustomColors", &C::GetCustomColors, &C::SetCustomColors),
         Property(L"BackgroundColor", &C::GetBackgroundColor, &C::SetBackgroundColor),
         Property(L"KeepSolid", &C::GetKeepSolid, &C::SetKeepSolid),
         Property<platform::TWinControl, int, int>(L"TabOrder", &platform::TWinControl::GetTabOrder,
                                                   &platform::TWinControl::SetTabOrder),
         Property(L"FocusFlags", &C::GetFocusFlags, &C::SetFocusFlags)});
    return table;
}

// ---- FXLayout ----

void FXLayout::SetAutoSize(bool Value) {
    if (Value == FAutoSize)
        return;
    FAutoSize = Value;
    if (FAutoSize)
        Realign();
}

void FXLayout::Loaded() {
    FXCustomLayout::Loaded();
    // AlignControls skips the sizing while the layout loads, so an AutoSize set during loading
    // takes effect here.
    if (FAutoSize)
        Realign();
}

void FXLayout::AlignControls(platform::TRect& Rect) {
    FXCustomLayout::AlignControls(Rect);
    // AdjustSize changes the bounds, which can lead back here; FAdjusting stops such a nested call
    // from measuring again.
    if (FAutoSize && !FAdjusting && !IsLoading())
        AdjustSize();
}

// Rows (top and bottom) stack up the height, columns (left and right) the width, and a
// child placed by hand must fit with its far edges; the client child takes what is left. A
// side that no child asks for keeps its size.
void FXLayout::AdjustSize() {
    const TRect Inner = ContentRect();
    int NeedW = 0, NeedH = 0, Rows = 0, Columns = 0;
    bool AskW = false, AskH = false;
    for (platform::TControl* Child : ControlList()) {
        if (!Child->GetVisible())
            continue;
        const TRect B = Child->BoundsRect();
        const platform::TMarginValues M = Child->GetAlignWithMargins()
                                              ? Child->GetMargins()->Values()
                                              : platform::TMarginValues{};
        switch (Child->GetAlign()) {
        case platform::TAlign::alNone:
            // Subtracting Inner.Left turns the far edge into the extent needed from the content's
            // left edge. Children placed by hand may overlap, so the largest extent counts and not
            // the sum.
            NeedW = std::max(NeedW, B.Right + M.Right - Inner.Left);
            NeedH = std::max(NeedH, B.Bottom + M.Bottom - Inner.Top);
            AskW = AskH = true;
            break;
        case platform::TAlign::alTop:
        case platform::TAlign::alBottom:
            Rows += M.Top + B.Height() + M.Bottom;
            AskH = true;
            break;
        case platform::TAlign::alLeft:
        case platform::TAlign::alRight:
            Columns += M.Left + B.Width() + M.Right;
            AskW = true;
            break;
        case platform::TAlign::alClient:
            break;
        }
    }
    // The larger demand wins, and the frame around the content is added back. With a width of 250
    // and an inner width of 240, left children of 100 and 50 need 150 and a hand-placed child
    // ending at 120 needs 120, so W becomes 150 + 10 = 160.
    const int W = AskW ? std::max(NeedW, Columns) + (GetWidth() - Inner.Width()) : GetWidth();
    const int H = AskH ? std::max(NeedH, Rows) + (GetHeight() - Inner.Height()) : GetHeight();
    if (W == GetWidth() && H == GetHeight())
        return;
    FAdjusting = true;
    // Clears the flag on every way out, an exception included; it stays set until the
    // AlignControls call below is done.
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } Done{FAdjusting};
    SetBounds(GetLeft(), GetTop(), W, H);
    // Children at the bottom or right follow the new size.
    TRect Client = GetClientRect();
    // The base version is called by name, so this pass places the children without measuring them.
    FXCustomLayout::AlignControls(Client);
}

const TPropertyTable& FXLayout::ClassProperties() {
    using C = FXLayout;
    static const TPropertyTable table(&FXCustomLayout::ClassProperties(),
                                      {Property(L"AutoSize", &C::GetAutoSize, &C::SetAutoSize)});
    return table;
}

} // namespace quill::layout
