// Check boxes: the three states, hover and press shown as they stay, disabled ones, the four
// layouts, an icon beside the caption, the look without the animation, a wrapped caption, and
// boxes to drive by mouse and keyboard (one focused, the next in tab order after it).

#include <windows.h>

#include "tests/gallery/gallery_page.h"
#include "toolkit/controls/check_box.h"
#include "toolkit/controls/text_box.h"
#include "toolkit/drawing/glyphs.h"

using namespace quill;
using platform::Create;

namespace {

// The form is the owner passed to Create, the host is the parent, and the returned box lets
// callers chain a further setting. The height is fixed at 30, so a caller that needs more calls
// SetBounds again.
FXCheckBox* Add(gallery::TPageContext& Context, const std::wstring& Text, int Left, int Top,
                FXCheckBoxState State = FXCheckBoxState::Unchecked, int Width = 200) {
    auto* Box = Create<FXCheckBox>(Context.Form);
    Box->SetParent(Context.Host);
    Box->SetText(Text);
    Box->SetBounds(Left, Top, Width, 30);
    // Gray is allowed just for a box that starts Grayed, and before SetState, so that the
    // permission is there when the state arrives.
    Box->SetAllowGrayed(State == FXCheckBoxState::Grayed);
    Box->SetState(State);
    return Box;
}

void AddStates(gallery::TPageContext& Context) {
    Add(Context, L"Unchecked", 20, 70);
    Add(Context, L"Checked", 20, 110, FXCheckBoxState::Checked);
    Add(Context, L"Grayed", 20, 150, FXCheckBoxState::Grayed);
    Add(Context, L"Hover", 20, 190, FXCheckBoxState::Checked)
        ->SetInteractionState(FXControlState::Hover);
    Add(Context, L"Pressed", 20, 230, FXCheckBoxState::Checked)
        ->SetInteractionState(FXControlState::Press);
    Add(Context, L"Disabled", 20, 270)->SetEnabled(false);
    Add(Context, L"Disabled checked", 20, 310, FXCheckBoxState::Checked)->SetEnabled(false);
    Add(Context, L"Disabled grayed", 20, 350, FXCheckBoxState::Grayed)->SetEnabled(false);
}

// A column at 250 whose rows must not overlap: the box on top covers 110 to 180 and the next
// starts at 190.
void AddLayouts(gallery::TPageContext& Context) {
    FXCheckBox* Right = Add(Context, L"Box on the right", 250, 70, FXCheckBoxState::Checked, 250);
    Right->SetLayout(FXDrawLayout::Right);
    FXCheckBox* Top = Add(Context, L"Box on top", 250, 110, FXCheckBoxState::Checked);
    // Replaces the 200 x 30 that Add gave, since box and caption stacked need more height than
    // side by side.
    Top->SetBounds(250, 110, 250, 70);
    Top->SetLayout(FXDrawLayout::Top);
    FXCheckBox* Bottom = Add(Context, L"Box below", 250, 190);
    Bottom->SetBounds(250, 190, 250, 70);
    Bottom->SetLayout(FXDrawLayout::Bottom);

    FXCheckBox* Icon = Add(Context, L"With an icon", 250, 270, FXCheckBoxState::Checked, 250);
    Icon->GetImage()->SetSelectSegoe(std::wstring(1, glyph::FavoriteStar));
    Icon->GetImage()->SetEnabled(true);

    // Added Unchecked and changed afterwards, so that the step to Checked happens with the
    // animation already off; passing Checked to Add would make that step before the setting.
    FXCheckBox* Still =
        Add(Context, L"Checked, no animation", 250, 310, FXCheckBoxState::Unchecked, 250);
    Still->SetAnimationEnabled(false);
    Still->SetState(FXCheckBoxState::Checked);
    FXCheckBox* StillGrayed =
        Add(Context, L"Grayed, no animation", 250, 350, FXCheckBoxState::Unchecked, 250);
    StillGrayed->SetAnimationEnabled(false);
    StillGrayed->SetState(FXCheckBoxState::Grayed);

    FXCheckBox* Wrapped = Add(Context,
                              L"Remove leftover program data: a caption that wraps onto more "
                              L"than one line",
                              250, 390);
    Wrapped->SetBounds(250, 390, 250, 90);
}

// The last two in tab order: the first has the focus when the form opens.
void AddInputTargets(gallery::TPageContext& Context) {
    Add(Context, L"Click me", 530, 70);
    Add(Context, L"Disabled, click me", 530, 110)->SetEnabled(false);
    FXCheckBox* Focused = Add(Context, L"Focused: Space", 530, 150);
    Add(Context, L"Next: Tab, Space", 530, 190);
    Context.Form->SetActiveControl(Focused);
}

void Build(gallery::TPageContext& Context) {
    auto* Heading = Create<FXTextBox>(Context.Form);
    Heading->SetParent(Context.Host);
    Heading->SetText(L"Check boxes");
    Heading->SetLeft(20);
    Heading->SetTop(14);
    Heading->TextFont().SetHeight(-28);
    AddStates(Context);
    AddLayouts(Context);
    // Comes last because its boxes rely on being created after the others for their place in the
    // tab order.
    AddInputTargets(Context);
}

// Constructed during static initialisation, which hands over the page's name and Build; nothing in
// this namespace calls Build itself.
gallery::TPageRegistration Registration("check_box", Build);

} // namespace
