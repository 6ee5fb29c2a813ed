// Buttons: every kind at rest, checked toggles, disabled ones, an icon with a state caption,
// the detail line, a focused one, hovered and pressed ones held still, and buttons whose clicks
// and key presses show: a click recolours a swatch and counts in the caption, a key press
// recolours another, and a held one repeats.

#include <windows.h>

#include "platform/plain_panel.h"
#include "platform/timer.h"
#include "tests/gallery/gallery_page.h"
#include "toolkit/controls/button.h"
#include "toolkit/controls/text_box.h"
#include "toolkit/drawing/glyphs.h"

#include <string>

using namespace quill;
using platform::Create;

namespace {

constexpr int Columns[] = {20, 180, 340, 500};
constexpr int FirstRow = 80;
constexpr int RowStep = 55;
constexpr TColor SwatchIdle = 0x808080;

FXButton* AddButton(gallery::TPageContext& Context, int Row, int Column, const std::wstring& Text,
                    FXButtonKind Kind = FXButtonKind::Normal) {
    auto* Button = Create<FXButton>(Context.Form);
    Button->SetParent(Context.Host);
    Button->SetBounds(Columns[Column], FirstRow + Row * RowStep, 140, 35);
    Button->SetText(Text);
    Button->SetButtonKind(Kind);
    return Button;
}

platform::TPanel* AddSwatch(gallery::TPageContext& Context, int Column) {
    auto* Swatch = Create<platform::TPanel>(Context.Form);
    Swatch->SetParent(Context.Host);
    Swatch->SetBevelOuter(platform::TPanelBevel::bvNone);
    Swatch->SetShowCaption(false);
    Swatch->SetParentBackground(false);
    Swatch->SetColor(SwatchIdle);
    Swatch->SetBounds(Columns[Column], FirstRow + 4 * RowStep, 140, 20);
    return Swatch;
}

void Build(gallery::TPageContext& Context) {
    auto* Heading = Create<FXTextBox>(Context.Form);
    Heading->SetParent(Context.Host);
    Heading->SetText(L"Buttons");
    Heading->SetLeft(20);
    Heading->SetTop(14);
    Heading->TextFont().SetHeight(-28);

    AddButton(Context, 0, 0, L"Normal");
    AddButton(Context, 0, 1, L"Accent", FXButtonKind::Accent);
    AddButton(Context, 0, 2, L"Toggle", FXButtonKind::Toggle);
    AddButton(Context, 0, 3, L"Toggle on", FXButtonKind::Toggle)->SetChecked(true);
    AddButton(Context, 1, 0, L"Flat toggle", FXButtonKind::FlatToggle)->SetChecked(true);
    AddButton(Context, 1, 1, L"Options", FXButtonKind::Dropdown);
    AddButton(Context, 1, 2, L"Link", FXButtonKind::Link);
    AddButton(Context, 1, 3, L"Flat", FXButtonKind::Flat);

    AddButton(Context, 2, 0, L"Disabled")->SetEnabled(false);
    AddButton(Context, 2, 1, L"Disabled", FXButtonKind::Accent)->SetEnabled(false);
    FXButton* Copy = AddButton(Context, 2, 2, L"Copy");
    Copy->GetImage()->SetIconType(FXIconType::SegoeIcon);
    Copy->GetImage()->SetSelectSegoe(std::wstring(1, glyph::Copy));
    Copy->GetStateImage()->SetIconType(FXIconType::SegoeIcon);
    Copy->GetStateImage()->SetSelectSegoe(std::wstring(1, glyph::CheckMark));
    Copy->SetStateText(L"Copied");
    Copy->SetAutoStateToggle(true);
    AddButton(Context, 2, 3, L"Underline")->SetDetail(FXDetailType::Underline);

    // Tab order is the order made: from the focused button, Tab reaches "Press me".
    FXButton* Focused = AddButton(Context, 3, 0, L"Focused");
    FXButton* Press = AddButton(Context, 3, 2, L"Press me", FXButtonKind::Accent);
    FXButton* Click = AddButton(Context, 3, 1, L"Click me");
    FXButton* Hold = AddButton(Context, 3, 3, L"Hold: 0");
    Hold->SetRepeatWhenPressed(true);

    platform::TPanel* ClickSwatch = AddSwatch(Context, 1);
    platform::TPanel* PressSwatch = AddSwatch(Context, 2);
    Click->OnClick = [Click, ClickSwatch, Count = 0](platform::TPersistent*) mutable {
        Click->SetText(L"Clicked " + std::to_wstring(++Count));
        ClickSwatch->SetColor(MakeColor(200, 60, 60));
        ClickSwatch->Invalidate();
    };
    Press->OnClick = [PressSwatch](platform::TPersistent*) {
        PressSwatch->SetColor(MakeColor(60, 160, 60));
        PressSwatch->Invalidate();
    };
    Hold->OnClick = [Hold, Count = 0](platform::TPersistent*) mutable {
        Hold->SetText(L"Hold: " + std::to_wstring(++Count));
    };

    // Hover and press held still, so that they can be seen without a mouse.
    AddButton(Context, 5, 0, L"Hover")->SetInteractionState(FXControlState::Hover);
    AddButton(Context, 5, 1, L"Pressed")->SetInteractionState(FXControlState::Press);
    AddButton(Context, 5, 2, L"Accent hover", FXButtonKind::Accent)
        ->SetInteractionState(FXControlState::Hover);
    AddButton(Context, 5, 3, L"Accent pressed", FXButtonKind::Accent)
        ->SetInteractionState(FXControlState::Press);

    // Focus once the window is up, so that the focus line shows.
    auto* Timer = Create<platform::TTimer>(Context.Form);
    Timer->SetInterval(200);
    Timer->OnTimer = [Timer, Focused](platform::TPersistent*) {
        Timer->SetEnabled(false);
        Focused->SetFocus();
    };
}

gallery::TPageRegistration Registration("button", Build);

} // namespace
