// Menus and tooltips: a button whose right click opens a menu with a shortcut, a check item,
// a radio group, a sub-menu and a disabled item; a drop-down button with a short menu; a
// button with a hint. Each executed item paints the swatch in a colour of its own.

#include <windows.h>

#include "platform/plain_panel.h"
#include "tests/gallery/gallery_page.h"
#include "toolkit/controls/button.h"
#include "toolkit/controls/text_box.h"
#include "toolkit/forms/tooltip.h"
#include "toolkit/menus/popup_menu.h"

#include <string>

using namespace quill;
using platform::Create;

namespace {

// The swatch's colour until an item with a handler is clicked. TColor is 0xBBGGRR, so 0x3C3CC8 has
// its high byte C8 in red. Each colour below belongs to one item, so the swatch tells which of
// them ran last.
constexpr TColor SwatchIdle = 0x808080;
constexpr TColor OpenColour = 0x3C3CC8;  // red
constexpr TColor SmallColour = 0x3CA03C; // green
constexpr TColor LargeColour = 0xC8783C; // blue
constexpr TColor SubColour = 0x3CC8C8;   // yellow
constexpr TColor CopyColour = 0xC83CC8;  // magenta

// Menu may be a whole menu or an item, as both are passed here as FXPopupComponent. That is how
// the same helper fills the sub-menu under "More".
FXPopupItem* AddItem(FXPopupComponent* Menu, const std::wstring& Text) {
    FXPopupItem* Item = Menu->GetItems()->AddNew();
    Item->SetText(Text);
    return Item;
}

// Sets the item's click handler, replacing one set earlier. It captures the bare Swatch pointer,
// so the swatch must exist for as long as the item can be clicked. Items that do not go through
// here leave the swatch as it is.
void Paints(FXPopupItem* Item, platform::TPanel* Swatch, TColor Colour) {
    Item->OnClick = [Swatch, Colour](platform::TPersistent*) { Swatch->SetColor(Colour); };
}

FXPopupMenu* ContextMenu(gallery::TPageContext& Context, platform::TPanel* Swatch) {
    auto* Menu = Create<FXPopupMenu>(Context.Form);
    FXPopupItem* Open = AddItem(Menu, L"Open");
    Open->SetShortcut(L"Ctrl+O");
    Paints(Open, Swatch, OpenColour);
    FXPopupItem* Grid = AddItem(Menu, L"Show grid");
    // Starts checked and changes its mark by itself on a click, so it needs no handler.
    Grid->SetAutoCheck(true);
    Grid->SetChecked(true);
    AddItem(Menu, L"-");
    // The first pair spells out its type and the second, in bare braces, takes the same one.
    for (auto [Text, Colour] : {std::pair{L"Small", SmallColour}, {L"Large", LargeColour}}) {
        FXPopupItem* Radio = AddItem(Menu, Text);
        Radio->SetRadioItem(true);
        Radio->SetAutoCheck(true);
        Paints(Radio, Swatch, Colour);
    }
    // Counts from 0 with the separator included: Open 0, Show grid 1, the separator 2, Small 3. An
    // item inserted before Small must change this number, or the group starts with the wrong mark.
    Menu->GetItems()->Item(3)->SetChecked(true);
    // Becomes a sub-menu by getting items of its own; no other setting is needed.
    FXPopupItem* More = AddItem(Menu, L"More");
    Paints(AddItem(More, L"Sub one"), Swatch, SubColour);
    AddItem(More, L"Sub two")->SetIsDefault(true);
    AddItem(Menu, L"Disabled")->SetEnabled(false);
    return Menu;
}

// Just "Copy" gets a handler, so a changed swatch proves that a click in this menu arrived.
FXPopupMenu* DropDownMenu(gallery::TPageContext& Context, platform::TPanel* Swatch) {
    auto* Menu = Create<FXPopupMenu>(Context.Form);
    Paints(AddItem(Menu, L"Copy"), Swatch, CopyColour);
    AddItem(Menu, L"Paste");
    AddItem(Menu, L"-");
    AddItem(Menu, L"Delete");
    return Menu;
}

FXButton* AddButton(gallery::TPageContext& Context, int Left, int Top, int Width, int Height,
                    const std::wstring& Text) {
    auto* Button = Create<FXButton>(Context.Form);
    Button->SetParent(Context.Host);
    Button->SetBounds(Left, Top, Width, Height);
    Button->SetText(Text);
    return Button;
}

void Build(gallery::TPageContext& Context) {
    auto* Heading = Create<FXTextBox>(Context.Form);
    Heading->SetParent(Context.Host);
    Heading->SetText(L"Menus and tooltips");
    Heading->SetLeft(20);
    Heading->SetTop(14);
    Heading->TextFont().SetHeight(-28);

    // Created before the two menus, because their handlers capture the pointer.
    auto* Swatch = Create<platform::TPanel>(Context.Form);
    Swatch->SetParent(Context.Host);
    Swatch->SetBevelOuter(platform::TPanelBevel::bvNone);
    Swatch->SetShowCaption(false);
    // With the parent's background on, a themed panel can show what lies behind it in place of its
    // own colour, and the clicks would leave no visible trace.
    Swatch->SetParentBackground(false);
    Swatch->SetColor(SwatchIdle);
    Swatch->SetBounds(20, 400, 140, 20);

    AddButton(Context, 20, 80, 240, 120, L"Right-click here")
        ->SetPopupMenu(ContextMenu(Context, Swatch));
    FXButton* Drop = AddButton(Context, 300, 80, 160, 35, L"Edit");
    // The kind makes it a drop-down button, and the next line gives it the menu to open. The first
    // button has its menu as a popup menu instead, for the right click.
    Drop->SetButtonKind(FXButtonKind::Dropdown);
    Drop->SetDropDown(DropDownMenu(Context, Swatch));
    FXButton* Hinted = AddButton(Context, 300, 165, 160, 35, L"Hover for a hint");
    Hinted->SetHint(L"A themed tooltip: its text wraps when it is longer than the room it has.");
    // The hint text alone is not enough: hints must be switched on for the control as well.
    Hinted->SetShowHint(true);
    // The gallery's form is a plain one, which does not pick the tooltip on re-theme.
    UseThemeTooltip(Context.Dark);
}

gallery::TPageRegistration Registration("menus", Build);

} // namespace
