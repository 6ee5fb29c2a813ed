/*
 * Checks that a popup menu written to a stream comes back the same, that damaged bytes leave a
 * menu untouched, and that loading works while the menu is open. Fill builds a menu with many
 * settings changed, and Saved turns a menu or an item into bytes. Menus are compared in two ways:
 * as text made by Describe from the getters, which shows what differs, and as saved bytes, which
 * also cover what the text leaves out. A stream must be set back to position 0 between saving and
 * loading.
 */
#include <windows.h>

#include "platform/component_stream.h"
#include "platform/forms.h"
#include "tests/unit/stream_test_bytes.h"
#include "tests/win/ui_test_support.h"
#include "toolkit/menus/popup_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace quill;
using platform::TComponent;
using platform::TMemoryStream;
using namespace stream_test;

namespace {

// One digit for each flag, in the order listed. An item that is enabled and visible and nothing
// else gives 1000010.
std::wstring Flags(const FXPopupContainer& I) {
    std::wstring S;
    for (bool F : {I.GetEnabled(), I.GetChecked(), I.GetAutoCheck(), I.GetRadioItem(),
                   I.GetIsDefault(), I.GetVisible(), I.GetIsSeparator()})
        S += F ? L'1' : L'0';
    return S;
}

// An entry and all below it, read through the getters.
std::wstring Describe(const FXPopupContainer& I) {
    const FXIconSelect& Icon = *I.GetImage();
    std::wstring S = I.GetName() + L"|" + I.GetText() + L"|" + I.GetHint() + L"|" +
                     I.GetShortcut() + L"|" + Flags(I) + L"|" + std::to_wstring(I.GetTag()) +
                     L"|icon " + std::to_wstring(static_cast<int>(Icon.GetIconType())) +
                     Icon.GetSelectSegoe() + std::to_wstring(Icon.GetSelectImageIndex()) + L"[";
    // Sub-items are described by recursion inside the brackets, so two menus with the same items
    // nested differently give different texts.
    for (const FXPopupItem* Sub : I.GetItems()->List())
        S += Describe(*Sub) + L";";
    return S + L"]";
}

// A menu is a container too, so Describe covers its items and shared properties, and the settings
// that only a menu has are added after it.
std::wstring DescribeMenu(const FXPopupMenu& M) {
    const FXColorSets& C = *M.GetCustomColors();
    return Describe(M) + L" flat " + std::to_wstring(M.GetFlatMenu()) + L" anim " +
           std::to_wstring(static_cast<int>(M.GetAnimationType())) + L" border " +
           std::to_wstring(M.GetEnableBorder()) + L" radius " +
           std::to_wstring(M.GetEnableRadius()) + L" close " +
           std::to_wstring(M.GetCloseOnCheck()) + std::to_wstring(M.GetCloseOnExecute()) +
           std::to_wstring(M.GetCloseOnNoExecuteClick()) + L" colors " +
           std::to_wstring(C.GetEnabled()) + L" " + std::to_wstring(C.GetAccent()) + L" " +
           std::to_wstring(C.GetDarkBackGround());
}

// The parent's list creates the item, and the pointer returned is only for setting it up. The text
// "-" makes a separator.
FXPopupItem* Add(FXPopupContainer* Parent, const wchar_t* Text) {
    FXPopupItem* I = Parent->GetItems()->AddNew();
    I->SetText(Text);
    return I;
}

// A menu away from the defaults everywhere: a default item with a shortcut and an icon, a
// checked auto-check item, a separator, a radio group whose second item is checked, a
// sub-menu with a sub-menu of its own, a disabled item and a hidden one.
void Fill(FXPopupMenu& M) {
    // The tests below use the positions this gives: 0 Open, 1 Check, 2 the separator, 3 to 5 the
    // radio items, 6 More, 7 Off and 8 Hidden, nine in all.
    M.SetName(L"Context");
    M.SetFlatMenu(true);
    M.SetAnimationType(FXAnimateSelection::Square);
    M.SetEnableBorder(false);
    M.SetCloseOnCheck(true);
    M.SetCloseOnExecute(false);
    M.GetCustomColors()->SetEnabled(true);
    M.GetCustomColors()->SetAccent(0x123456);
    M.GetCustomColors()->SetDarkBackGround(0x202020);
    FXPopupItem* Open = Add(&M, L"Open");
    Open->SetName(L"OpenItem");
    Open->SetShortcut(L"Ctrl+O");
    Open->SetIsDefault(true);
    Open->SetHint(L"Opens the file");
    Open->GetImage()->SetSelectSegoe(L"\uE8E5");
    Open->GetImage()->SetEnabled(true);
    FXPopupItem* Check = Add(&M, L"Check");
    Check->SetAutoCheck(true);
    Check->SetChecked(true);
    Add(&M, L"-");
    for (const wchar_t* Text : {L"Small", L"Large", L"Huge"}) {
        FXPopupItem* R = Add(&M, Text);
        R->SetRadioItem(true);
        R->SetAutoCheck(true);
    }
    // Position 4 is Large, the second of the radio items.
    M.GetMenuItem(4)->SetChecked(true);
    // The text mixes characters of different encoded lengths; the last one takes two UTF-16 units,
    // so a length counted in the wrong unit would spoil the text.
    FXPopupItem* More = Add(&M, L"More \u00e9\u20ac \U0001F600");
    // A negative tag shows whether the sign survives the stream.
    Add(More, L"Sub one")->SetTag(-5);
    FXPopupItem* Deeper = Add(More, L"Deeper");
    Add(Deeper, L"Leaf")->GetImage()->SetTo(FXIconType::ImageList, true);
    Deeper->GetMenuItem(0)->GetImage()->SetSelectImageIndex(3);
    Add(&M, L"Off")->SetEnabled(false);
    Add(&M, L"Hidden")->SetVisible(false);
}

TBytes Saved(const FXPopupContainer& C) {
    TMemoryStream S;
    C.SaveToStream(S);
    return S.Bytes();
}

} // namespace

TEST(PopupMenuStream, AMenuComesBackWholeInPlaceOfWhatItHeld) {
    TComponent Owner(nullptr);
    auto* Source = platform::Create<FXPopupMenu>(&Owner);
    Fill(*Source);
    auto* Target = platform::Create<FXPopupMenu>(&Owner);
    FXPopupItem* Old = Add(Target, L"Old");
    Add(Old, L"Old sub");
    // Tells later whether the old item still exists, without touching the pointer, which loading
    // makes invalid.
    const platform::TLiveness OldLife = Old->Liveness();
    Target->OnItemClick = [](platform::TPersistent*, FXPopupComponent*, int) {};

    TMemoryStream S;
    Source->SaveToStream(S);
    S.SetPosition(0);
    Target->LoadFromStream(S);

    // Loading must use up exactly what was saved; a remainder would mean that reader and writer
    // disagree.
    EXPECT_EQ(S.GetPosition(), S.GetSize());
    EXPECT_EQ(DescribeMenu(*Target), DescribeMenu(*Source));
    EXPECT_EQ(Saved(*Target), S.Bytes());
    EXPECT_FALSE(OldLife.Alive()) << "the items it held are freed";
    EXPECT_TRUE(Target->OnItemClick) << "events are no properties";
    // The items read are the target's own, each sub-item its parent's.
    ASSERT_EQ(Target->GetMenuItemCount(), 9);
    FXPopupItem* More = Target->GetMenuItem(6);
    // A top-level item is owned by the menu, a nested one by the item above it.
    EXPECT_EQ(More->GetOwner(), Target);
    EXPECT_EQ(More->GetMenuIndex(), 6);
    EXPECT_EQ(More->GetMenuItem(1)->GetMenuItem(0)->GetOwner(), More->GetMenuItem(1));
    EXPECT_FALSE(More->GetMenuItem(1)->GetMenuItem(0)->IsLoading());
    // The radio group is one group again: checking its first item unchecks the second.
    Target->GetMenuItem(3)->SetChecked(true);
    EXPECT_FALSE(Target->GetMenuItem(4)->GetChecked());
    // Check stands before the separator, outside the radio group, so the change in the group
    // leaves it checked.
    EXPECT_TRUE(Target->GetMenuItem(1)->GetChecked());

    // An item's stream carries its sub-menu into another item.
    TMemoryStream ItemStream;
    // Position 6 is More with two levels below it. Loading it into Off replaces the contents of
    // Off, but Off remains the same object at position 7.
    Source->GetMenuItem(6)->SaveToStream(ItemStream);
    ItemStream.SetPosition(0);
    FXPopupItem* Off = Target->GetMenuItem(7);
    Off->LoadFromStream(ItemStream);
    EXPECT_EQ(Describe(*Off), Describe(*Source->GetMenuItem(6)));
    EXPECT_EQ(Off->GetMenuItem(1)->GetOwner(), Off);
    EXPECT_EQ(Off->GetMenuIndex(), 7);
}

TEST(PopupMenuStream, ADamagedStreamIsRefusedAndTheMenuStaysAsItWas) {
    TComponent Owner(nullptr);
    auto* Source = platform::Create<FXPopupMenu>(&Owner);
    Fill(*Source);
    const TBytes Good = Saved(*Source);
    const TBytes AnItem = Saved(*Source->GetMenuItem(0));
    // Offsets of names within the good bytes. The cases aim at them, so the damage falls on a
    // known part of the stream.
    const std::size_t Shortcut = Find(Good, "Shortcut");
    const std::size_t Items = Find(Good, "Item");
    // Shortens the stream to at most Length bytes; the minimum keeps it from growing when Length
    // is larger.
    const auto Cut = [](std::size_t Length) {
        return [Length](TBytes& B) { B.resize(std::min(Length, B.size())); };
    };
    // Each case has a name, the damage done and a part of the expected message. The name Shortcut
    // has 8 letters, so the byte at Shortcut + 8 follows it and holds the property's kind; 0xEE is
    // the 238 in the message. The last case is a sound stream of the wrong class, not a broken
    // one.
    const TDamage Cases[] = {
        {"empty", Cut(0), "the signature runs past the end of the stream"},
        {"cut in the signature", Cut(3), "the signature runs past"},
        {"cut in the menu's properties", Cut(Shortcut), "runs past the end"},
        {"cut in the items", Cut(Items + 40), "runs past the end"},
        {"cut before the last byte", Cut(Good.size() - 1), "runs past the end"},
        {"wrong magic", [](TBytes& B) { B[0] = 'M'; }, "no component stream signature"},
        {"other version", [](TBytes& B) { B[4] = 0; }, "format version 0"},
        {"length past the end", [](TBytes& B) { B[9] = 0x7F; }, "of a component runs past"},
        {"unknown property kind", [=](TBytes& B) { B[Shortcut + 8] = 0xEE; },
         "unknown property kind 238 of 'FXPopupMenu.Shortcut'"},
        {"an item where a menu belongs", [&](TBytes& B) { B = AnItem; },
         "a component of class 'FXPopupItem' where it has no place"},
    };

    auto* Menu = platform::Create<FXPopupMenu>(&Owner);
    Add(Menu, L"Keep")->SetShortcut(L"F5");
    Add(Menu->GetMenuItem(0), L"Keep too");
    Menu->SetFlatMenu(true);
    const TBytes Before = Saved(*Menu);
    // Kept for comparing the object itself: equal bytes alone would also pass if the item had been
    // replaced by a copy.
    FXPopupItem* Kept = Menu->GetMenuItem(0);
    for (const TDamage& C : Cases) {
        ExpectRefused(Good, C, [&](platform::TStream& S) { Menu->LoadFromStream(S); });
        EXPECT_EQ(Saved(*Menu), Before);
        ASSERT_EQ(Menu->GetMenuItemCount(), 1);
        EXPECT_EQ(Menu->GetMenuItem(0), Kept);
        // The menu owns its top-level items and "Keep too" belongs to its parent item, so one
        // component is the right number. An item left from a failed load would raise it.
        EXPECT_EQ(Menu->ComponentCount(), 1) << "nothing half-read is left behind";
    }
}

TEST(PopupMenuStream, LoadedIntoAnOpenMenuTheLevelsBelowCloseAndTheNewItemsShow) {
    TComponent Owner(nullptr);
    auto* Source = platform::Create<FXPopupMenu>(&Owner);
    Add(Source, L"New one");
    Add(Source, L"New two");
    // The stream is made ready before the menu opens, so that only the load itself happens while
    // it is open.
    TMemoryStream S;
    Source->SaveToStream(S);
    S.SetPosition(0);

    auto* Form = platform::Create<platform::TForm>(&Owner);
    Form->SetBounds(100, 100, 400, 300);
    Form->Show();
    auto* Menu = platform::Create<FXPopupMenu>(Form);
    Menu->SetAnimationType(FXAnimateSelection::Instant);
    for (const wchar_t* Text : {L"One", L"Two", L"Three", L"More"})
        Add(Menu, Text);
    Add(Menu->GetMenuItem(3), L"Sub");
    Menu->PopupAtPoint({150, 150});
    // Moving over More opens its sub-menu, which may take a moment, so the wait allows up to two
    // seconds.
    Menu->MouseMoveAt({50, Menu->GetMenuItem(3)->Bounds().Top + 10});
    testing_support::PumpUntil([&] { return Menu->OpenSubmenu() != nullptr; }, 2000);
    ASSERT_EQ(Menu->OpenSubmenu(), Menu->GetMenuItem(3));
    ASSERT_EQ(Menu->HoverIndex(), 3);
    // The handle is saved now, because loading replaces the item through which the window is
    // reached.
    HWND SubWindow = Menu->GetMenuItem(3)->Window()->Handle();

    Menu->LoadFromStream(S);
    EXPECT_TRUE(Menu->IsOpen());
    // Either outcome will do: the sub-menu's window may be destroyed or merely hidden.
    EXPECT_FALSE(IsWindow(SubWindow) && IsWindowVisible(SubWindow));
    // Position 3 was lit, and the loaded menu has only positions 0 and 1.
    EXPECT_EQ(Menu->HoverIndex(), -1);
    ASSERT_EQ(Menu->GetMenuItemCount(), 2);
    EXPECT_FALSE(Menu->GetMenuItem(1)->Bounds().IsEmpty()) << "the new items are painted";
    Menu->CloseMenu(false);
}
