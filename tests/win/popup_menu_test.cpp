/*
 * Drives popup menus through real windows and checks their size, placement, keys, mouse, checks,
 * closing, animation and painting. TMenuScene supplies a shown form and a menu with a fixed set of
 * items, and records the clicks that arrive. Input goes in either as mouse messages to a level's
 * surface or by direct calls such as HandleKey. Effects that need the message loop are awaited
 * with PumpUntil or Serve, so checks made before them concern what happens at once. Painting is
 * judged by pixels of the surface, and the form must be on the screen first because menus take
 * their background from there.
 */
#include <windows.h>

#include "platform/application.h"
#include "platform/forms.h"
#include "platform/plain_panel.h"
#include "tests/win/ui_test_support.h"
#include "toolkit/controls/button.h"
#include "toolkit/menus/popup_menu.h"
#include "toolkit/theme/theme_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quill;
using platform::Create;
using platform::TComponent;
using platform::TForm;
using testing_support::Distance;
using testing_support::PumpUntil;

namespace {

// A shown form with a menu: Open (OnClick), Check (AutoCheck), a separator, two radio items,
// More (two sub-items), Disabled.
struct TMenuScene {
    // Must stay the first member: the initializers of Form and Menu run in this order, and the
    // form is created with Owner.
    TComponent Owner{nullptr};
    TForm* Form = Create<TForm>(&Owner);
    FXPopupMenu* Menu = Create<FXPopupMenu>(Form);
    std::vector<std::wstring> Clicks;

    TMenuScene() {
        ThemeManager->SetDarkThemeMode(FXDarkSetting::ForceLight);
        Form->SetBounds(100, 100, 500, 400);
        Form->SetColor(0x3C3CC8);
        Form->Show();
        // Positions used throughout the tests: 0 Open, 1 Check, 2 the separator, 3 Small, 4 Large,
        // 5 More, 6 Off.
        for (const wchar_t* Text : {L"Open", L"Check", L"-", L"Small", L"Large", L"More", L"Off"})
            Add(Menu, Text);
        Item(0)->OnClick = Note(L"Open");
        Item(1)->SetAutoCheck(true);
        for (int i : {3, 4}) {
            Item(i)->SetRadioItem(true);
            Item(i)->SetAutoCheck(true);
        }
        Item(3)->SetChecked(true);
        Add(Item(5), L"Sub one")->OnClick = Note(L"Sub one");
        Add(Item(5), L"Sub two");
        Item(6)->SetEnabled(false);
        // The disabled item gets a handler too, so that running it by mistake would show up in
        // Clicks.
        Item(6)->OnClick = Note(L"Off");
        Menu->SetAnimationType(FXAnimateSelection::Instant);
        // The condition is never true, so this simply serves messages for 50 ms and lets the form
        // appear.
        PumpUntil([] { return false; }, 50);
    }
    FXPopupItem* Add(FXPopupComponent* Parent, const wchar_t* Text) {
        FXPopupItem* I = Parent->GetItems()->AddNew();
        I->SetText(Text);
        return I;
    }
    // The name is copied into the handler, which outlives this call. The scene is held by pointer,
    // so handlers must not run after it is gone.
    platform::TNotifyEvent Note(std::wstring Name) {
        return [this, Name](platform::TPersistent*) { Clicks.push_back(Name); };
    }
    FXPopupItem* Item(int i) const { return Menu->GetMenuItem(i); }
    // Waits until the opening animation is over, so positions and pixels are final. A failed
    // ASSERT leaves only this function, not the test that called it.
    void Open(TPoint At = {200, 200}) {
        Menu->PopupAtPoint(At);
        ASSERT_TRUE(Menu->IsOpen());
        PumpUntil([&] { return !Menu->Animating(); }, 2000);
    }
    // Mouse messages to a level's surface, at the middle of an item.
    static void Send(FXPopupComponent* Level, UINT Msg, int Index) {
        // Item bounds are in the surface's own coordinates, which is what the message expects. A
        // separator has empty bounds and so no middle to aim at.
        const TRect& B = Level->GetMenuItem(Index)->Bounds();
        SendMessageW(Level->Surface()->Handle(), Msg, Msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                     MAKELPARAM((B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2));
    }
    // The move comes first, as with a real mouse, so the item is lit before the button goes down.
    static void Click(FXPopupComponent* Level, int Index) {
        Send(Level, WM_MOUSEMOVE, Index);
        Send(Level, WM_LBUTTONDOWN, Index);
        Send(Level, WM_LBUTTONUP, Index);
    }
    // Gives the message loop 30 ms. Tests call it before they look for an OnClick or for a chain
    // that an item has closed.
    static void Serve() {
        PumpUntil([] { return false; }, 30);
    }
    // The form in a new colour, on the screen (where the menu takes its picture from).
    void Repaint(TColor Colour) {
        Form->SetColor(Colour);
        RedrawWindow(Form->Handle(), nullptr, nullptr,
                     RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        HDC Screen = GetDC(nullptr);
        // The form covers 100 to 600 across and 100 to 500 down, so (350, 300) is its centre. The
        // wait ends when the screen itself shows the colour, since painting the window does not
        // mean that the screen has it yet.
        PumpUntil([&] { return (GetPixel(Screen, 350, 300) & 0xFFFFFF) == Colour; }, 2000);
        ReleaseDC(nullptr, Screen);
    }
    // In screen coordinates, unlike the item bounds.
    static TRect WindowRect(FXPopupComponent* Level) {
        RECT R{};
        GetWindowRect(Level->Window()->Handle(), &R);
        return {R.left, R.top, R.right, R.bottom};
    }
};

// The monitor's area without the taskbar. cbSize has to be set before the call, or GetMonitorInfoW
// fails.
TRect WorkArea(TPoint P) {
    MONITORINFO Info{};
    Info.cbSize = sizeof(Info);
    GetMonitorInfoW(MonitorFromPoint({P.X, P.Y}, MONITOR_DEFAULTTONEAREST), &Info);
    return {Info.rcWork.left, Info.rcWork.top, Info.rcWork.right, Info.rcWork.bottom};
}

} // namespace

TEST(PopupMenu, ThreeItemsAndASeparatorMeasure116AndTheCaptionMovesForTheCheckColumn) {
    TMenuScene S;
    auto* Small = Create<FXPopupMenu>(S.Form);
    for (const wchar_t* Text : {L"Copy", L"Paste", L"-", L"Delete"})
        S.Add(Small, Text);
    Small->SetFlatMenu(true);
    Small->SetAnimationType(FXAnimateSelection::Instant);
    // The caption's first ink in the first row.
    auto FirstInk = [&] {
        // The background is sampled left of the search area. Columns are tried from the left, so
        // the first hit is the caption's left edge; the threshold of 60 passes over faint edge
        // pixels. With no ink the result is -1, which fails the checks on it.
        const TColor Back = Small->Surface()->Pixel(5, 22);
        for (int X = 12; X < 120; ++X)
            for (int Y = 12; Y < 33; ++Y)
                if (Distance(Small->Surface()->Pixel(X, Y), Back) > 60)
                    return X;
        return -1;
    };
    Small->PopupAtPoint({150, 150});
    ASSERT_TRUE(Small->IsOpen());
    // Three rows of 35, one pixel for the separator and 5 above and below: 105 + 1 + 10 = 116.
    EXPECT_EQ(Small->Window()->GetHeight(), 116);
    EXPECT_GE(Small->Window()->GetWidth(), 215);
    EXPECT_EQ(Small->GetMenuItem(1)->Bounds(), (TRect{10, 40, Small->NormalSize().cx, 75}));
    EXPECT_EQ(Small->GetMenuItem(3)->Bounds().Top, 76) << "a separator takes one row of pixels";
    EXPECT_TRUE(Small->GetMenuItem(2)->Bounds().IsEmpty());
    const int Plain = FirstInk();
    EXPECT_GE(Plain, 20);
    EXPECT_LE(Plain, 23);
    Small->CloseMenu(false);

    // One item that can be checked is enough to make room for the mark, even while it is
    // unchecked. The caption starts about 35 pixels further right, at 55 instead of 20.
    Small->GetMenuItem(0)->SetAutoCheck(true);
    Small->PopupAtPoint({150, 150});
    const int Checked = FirstInk();
    EXPECT_GE(Checked, 55) << "no check mark on an unchecked item; the caption moved";
    EXPECT_LE(Checked, 58);
    Small->CloseMenu(false);
}

TEST(PopupMenu, BeforePopupCanCancelOrMoveTheMenu) {
    TMenuScene S;
    int Popups = 0;
    S.Menu->OnPopup = [&](platform::TPersistent*) { ++Popups; };
    // Refusing must stop the opening before OnPopup, which the count of 0 below confirms.
    S.Menu->OnBeforePopup = [](platform::TPersistent*, bool& Can, TPoint&) { Can = false; };
    S.Menu->PopupAtPoint({200, 200});
    EXPECT_FALSE(S.Menu->IsOpen());
    EXPECT_EQ(Popups, 0);
    EXPECT_EQ(FXPopupMenu::OpenMenu(), nullptr) << "no hooks left behind";

    // The point is passed by reference, so the handler's value replaces the (200, 200) that Open
    // asks for.
    S.Menu->OnBeforePopup = [](platform::TPersistent*, bool&, TPoint& P) { P = {260, 240}; };
    S.Open();
    EXPECT_EQ(Popups, 1);
    EXPECT_EQ(S.WindowRect(S.Menu).TopLeft(), (TPoint{260, 240}));
    S.Menu->CloseMenu(false);
}

TEST(PopupMenu, KeyboardNeverReachesSeparatorsOrDisabledItems) {
    TMenuScene S;
    S.Open();
    auto Key = [&](WORD K) { return S.Menu->HandleKey(K); };
    EXPECT_EQ(S.Menu->HoverIndex(), -1);
    Key(VK_DOWN);
    EXPECT_EQ(S.Menu->HoverIndex(), 0);
    // Two steps from Open: the first reaches Check at 1, the second passes over the separator at 2
    // and lands on 3.
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(S.Menu->HoverIndex(), 3) << "over the separator";
    Key(VK_END);
    EXPECT_EQ(S.Menu->HoverIndex(), 5) << "the disabled last item is not reached";
    Key(VK_DOWN);
    EXPECT_EQ(S.Menu->HoverIndex(), 5) << "no wrap-around";
    // Home goes to the first item, and Up from there stays put, as Down does at the other end.
    Key(VK_HOME);
    Key(VK_UP);
    EXPECT_EQ(S.Menu->HoverIndex(), 0);
    // The key counts as handled although nothing changes.
    EXPECT_TRUE(Key(VK_LEFT));
    EXPECT_TRUE(S.Menu->IsOpen()) << "Left does nothing on the root";

    // Right opens the sub-menu with its first item lit; the keys then go to it.
    Key(VK_END);
    Key(VK_RIGHT);
    FXPopupItem* More = S.Item(5);
    ASSERT_TRUE(More->IsOpen());
    EXPECT_EQ(S.Menu->DeepestOpenLevel(), More);
    EXPECT_EQ(More->HoverIndex(), 0);
    // Keys have to be given to the deepest open level; the root would act on its own lit item.
    S.Menu->DeepestOpenLevel()->HandleKey(VK_RETURN);
    S.Serve();
    EXPECT_EQ(S.Clicks, (std::vector<std::wstring>{L"Sub one"}));
    EXPECT_FALSE(S.Menu->IsOpen()) << "an item with OnClick closes the whole chain";

    // A disabled item runs nothing, by any way it is asked.
    S.Open();
    // Three ways to run the disabled item are tried: directly by position, by pointing at it, and
    // by Return.
    S.Menu->ExecuteItem(6);
    S.Menu->MouseMoveAt({50, S.Item(6)->Bounds().Top + 10});
    EXPECT_EQ(S.Menu->HoverIndex(), -1) << "the mouse does not light it either";
    S.Menu->HandleKey(VK_RETURN);
    S.Serve();
    // The one entry is still "Sub one" from the first half of the test.
    EXPECT_EQ(S.Clicks.size(), 1u);
    EXPECT_TRUE(S.Menu->IsOpen());

    // Escape closes the deepest level only.
    S.Click(S.Menu, 5);
    ASSERT_TRUE(More->IsOpen());
    S.Menu->DeepestOpenLevel()->HandleKey(VK_ESCAPE);
    EXPECT_FALSE(More->IsOpen());
    EXPECT_TRUE(S.Menu->IsOpen());
    S.Menu->HandleKey(VK_ESCAPE);
    EXPECT_FALSE(S.Menu->IsOpen());
    EXPECT_EQ(FXPopupMenu::OpenMenu(), nullptr);
}

TEST(PopupMenu, ChecksRadioGroupsAndWhatKeepsTheMenuOpen) {
    TMenuScene S;
    S.Open();
    S.Click(S.Menu, 1);
    S.Serve();
    EXPECT_TRUE(S.Item(1)->GetChecked());
    EXPECT_TRUE(S.Menu->IsOpen()) << "a check without OnClick keeps the menu open";

    // Small is checked from the start. In an auto-check item outside a group the click would
    // toggle, but here it must not leave the group without a choice.
    S.Click(S.Menu, 3);
    S.Serve();
    EXPECT_TRUE(S.Item(3)->GetChecked()) << "the checked radio item stays checked";
    S.Click(S.Menu, 4);
    S.Serve();
    EXPECT_TRUE(S.Item(4)->GetChecked());
    EXPECT_FALSE(S.Item(3)->GetChecked()) << "its neighbour in the group";
    EXPECT_TRUE(S.Item(1)->GetChecked()) << "beyond the group nothing changes";

    int ItemClicks = 0;
    // The handler on the menu is told the menu, the item and its position. It runs in addition to
    // the item's own OnClick, which the entry in Clicks shows.
    S.Menu->OnItemClick = [&](platform::TPersistent* Sender, FXPopupComponent* Item, int Index) {
        EXPECT_EQ(Sender, S.Menu);
        EXPECT_EQ(Item, S.Item(0));
        EXPECT_EQ(Index, 0);
        ++ItemClicks;
    };
    S.Click(S.Menu, 0);
    S.Serve();
    EXPECT_EQ(ItemClicks, 1);
    EXPECT_EQ(S.Clicks, (std::vector<std::wstring>{L"Open"}));
    EXPECT_FALSE(S.Menu->IsOpen());
}

TEST(PopupMenu, AClickOutsideOrTheOwnerLosingActivationClosesTheChain) {
    TMenuScene S;
    S.Open();
    S.Click(S.Menu, 5);
    ASSERT_TRUE(S.Item(5)->IsOpen());
    const TRect Sub = S.WindowRect(S.Item(5));
    // The point is in screen coordinates and lies in the sub-menu, outside the item that opened
    // it. A press has to be compared with every open level, not only the root.
    S.Menu->PressedAt({Sub.Left + 20, Sub.Top + 20});
    EXPECT_TRUE(S.Item(5)->IsOpen()) << "a press inside a level";
    S.Menu->PressedAt({Sub.Right + 40, Sub.Bottom + 40});
    EXPECT_FALSE(S.Item(5)->IsOpen());
    EXPECT_FALSE(S.Menu->IsOpen());

    // No window manager tells the menu here: it watches the window active when it opened.
    SetActiveWindow(S.Form->Handle());
    // The second half depends on the form being active when the menu opens, so the test stops here
    // if activation did not work.
    ASSERT_EQ(GetActiveWindow(), S.Form->Handle());
    S.Open();
    TForm* Other = Create<TForm>(&S.Owner);
    Other->SetBounds(700, 100, 200, 200);
    Other->Show();
    SetActiveWindow(Other->Handle());
    // Closing is not immediate: the menu notices the new active window while messages are served.
    EXPECT_TRUE(PumpUntil([&] { return !S.Menu->IsOpen(); }, 2000));
}

TEST(PopupMenu, HoverAndClicksLeaveTheFocusOnTheForm) {
    TMenuScene S;
    auto* Field = Create<FXButton>(S.Form);
    Field->SetParent(S.Form);
    Field->SetBounds(10, 10, 100, 30);
    SetActiveWindow(S.Form->Handle());
    Field->SetFocus();
    // Without the focus on the button at the start, the later check would prove nothing.
    ASSERT_EQ(GetFocus(), Field->Handle());
    S.Open();
    S.Send(S.Menu, WM_MOUSEMOVE, 0);
    EXPECT_EQ(S.Menu->HoverIndex(), 0);
    S.Send(S.Menu, WM_MOUSEMOVE, 5); // opens the sub-menu
    S.Send(S.Item(5), WM_MOUSEMOVE, 1);
    // The button goes down but not up, so no item runs and the menu is still open when the focus
    // is checked.
    S.Send(S.Item(5), WM_LBUTTONDOWN, 1);
    EXPECT_EQ(GetFocus(), Field->Handle());
    EXPECT_EQ(GetActiveWindow(), S.Form->Handle());
    S.Menu->CloseWindowsForward(true);
}

TEST(PopupMenu, PlacedNearTheEdgesItStaysOnTheWorkAreaAndSubmenusFlip) {
    TMenuScene S;
    S.Menu->SetAnimationType(FXAnimateSelection::Linear);
    const TRect Work = WorkArea({200, 200});
    // The cursor at the point asked, as for a right click there.
    SetCursorPos(Work.Right - 5, Work.Bottom - 5);
    // Asks for a point 5 pixels from the corner of the work area, where the menu cannot fit below
    // or to the right and must be moved.
    S.Open({Work.Right - 5, Work.Bottom - 5});
    const TRect Root = S.WindowRect(S.Menu);
    EXPECT_GE(Root.Left, Work.Left);
    EXPECT_GE(Root.Top, Work.Top);
    EXPECT_LE(Root.Right, Work.Right);
    EXPECT_LE(Root.Bottom, Work.Bottom);
    // Open has waited for the growing animation, so a smaller height would mean that it stopped
    // short.
    EXPECT_EQ(Root.Height(), S.Menu->NormalSize().cy) << "the opening has grown to full size";

    S.Click(S.Menu, 5);
    ASSERT_TRUE(S.Item(5)->IsOpen());
    PumpUntil([&] { return !S.Item(5)->Animating(); }, 2000);
    const TRect Sub = S.WindowRect(S.Item(5));
    // The root stands at the right edge and leaves no room there, so the sub-menu goes to the
    // other side, with its right edge 10 pixels inside the root.
    EXPECT_EQ(Sub.Right, Root.Left + 10) << "opened to the left, overlapping by 10";
    EXPECT_LE(Sub.Bottom, Work.Bottom);
    S.Menu->CloseWindowsForward(true);
}

TEST(PopupMenu, ClosingOrFreeingInsideAHandlerFreesNothingInUse) {
    TMenuScene S;
    // A handler that frees the window of the level whose mouse message is being served.
    S.Item(0)->OnHover = [&](platform::TPersistent*) { S.Menu->CloseMenu(true); };
    S.Open();
    // The handle is saved because the menu gives up its window later in the test.
    const HWND Window = S.Menu->Window()->Handle();
    S.Send(S.Menu, WM_MOUSEMOVE, 0);
    // The menu counts as closed as soon as the handler returns; freeing the window waits for the
    // message loop.
    EXPECT_FALSE(S.Menu->IsOpen());
    EXPECT_TRUE(IsWindow(Window)) << "not freed under its own window procedure";
    EXPECT_TRUE(PumpUntil([&] { return S.Menu->Window() == nullptr; }, 1000));
    EXPECT_FALSE(IsWindow(Window));
    // The handler would otherwise close the menu again on any later hover.
    S.Item(0)->OnHover = nullptr;

    // An item's OnClick that frees the whole menu, its window and the item.
    for (int Round = 0; Round < 5; ++Round) {
        auto* Menu = Create<FXPopupMenu>(S.Form);
        Menu->SetAnimationType(FXAnimateSelection::Instant);
        FXPopupItem* Gone = S.Add(Menu, L"Gone");
        S.Add(Menu, L"Stays");
        // The handler frees Menu, so from then on its state can be asked only through this object.
        const auto Life = Menu->Liveness();
        Gone->OnClick = [&S, Menu](platform::TPersistent*) { S.Form->FreeComponent(Menu); };
        Menu->PopupAtPoint({220, 220});
        S.Click(Menu, 0);
        // The menu is freed while its own click is being served, so the wait covers any part of
        // the work put off until the mouse message has returned.
        EXPECT_TRUE(PumpUntil([&] { return !Life.Alive(); }, 1000));
        EXPECT_EQ(FXPopupMenu::OpenMenu(), nullptr);
    }
}

TEST(PopupMenu, TheOpeningStopsWhenTheMenuClosesOrGoes) {
    TMenuScene S;
    S.Menu->SetAnimationType(FXAnimateSelection::Opacity); // 400 ms by default
    // A window has the layered style only while it fades; once it is fully opaque the style is
    // removed again.
    auto Layered = [&] {
        return (GetWindowLongPtrW(S.Menu->Window()->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    };
    // Calls PopupAtPoint and not Open, which would wait until the fade is over.
    S.Menu->PopupAtPoint({200, 200});
    EXPECT_TRUE(Layered()) << "fading in";
    ASSERT_TRUE(PumpUntil([&] { return !S.Menu->Animating(); }, 3000));
    EXPECT_FALSE(Layered()) << "a plain window once faded in";
    S.Menu->CloseMenu(false);

    S.Menu->PopupAtPoint({200, 200});
    EXPECT_TRUE(S.Menu->Animating());
    S.Menu->CloseMenu(false);
    EXPECT_FALSE(S.Menu->Animating());
    const TRect Closed = S.WindowRect(S.Menu);
    // 150 ms is enough for a leftover animation step to move or reopen the window if closing had
    // not stopped it.
    PumpUntil([] { return false; }, 150);
    EXPECT_FALSE(S.Menu->IsOpen());
    EXPECT_EQ(S.WindowRect(S.Menu), Closed);

    // Frees the menu at different moments of the opening: messages are served for 0 to 9 ms, and
    // the two animations take turns.
    for (int Round = 0; Round < 10; ++Round) {
        auto* Menu = Create<FXPopupMenu>(S.Form);
        Menu->SetAnimationType(Round % 2 ? FXAnimateSelection::Square
                                         : FXAnimateSelection::Opacity);
        S.Add(Menu, L"One");
        Menu->PopupAtPoint({200, 200});
        PumpUntil([] { return false; }, Round);
        S.Form->FreeComponent(Menu);
    }
    // Serves messages once more, so that a step still waiting for a freed menu would run inside
    // this test.
    S.Serve();
}

TEST(PopupMenu, CornersShowWhatLayBehindWithNoBlendOfIt) {
    TMenuScene S;
    constexpr TColor Behind = 0xFF0000; // blue
    S.Repaint(Behind);
    // Background and border get the same pure green, so red or blue in a pixel can come only from
    // the form behind.
    S.Menu->GetCustomColors()->SetEnabled(true);
    S.Menu->GetCustomColors()->SetLightBackGround(0x00A000);
    S.Menu->GetCustomColors()->SetAccent(0x00A000);
    S.Menu->UpdateTheme(false);
    S.Menu->SetFlatMenu(true);
    S.Open({250, 200});
    FXPopupSurface* Surface = S.Menu->Surface();
    const int W = Surface->GetWidth(), H = Surface->GetHeight();
    int Shown = 0;
    // Sixteen rows at the top and three near the bottom, which take in the curves of all four
    // corners.
    for (int Y : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, H - 1, H - 5, H - 12})
        for (int X = 0; X < W; ++X) {
            // Leaves 17 columns on each side, 0 to 16 and W - 17 to W - 1; the straight part
            // between them has no corner in it.
            if (X > 16 && X < W - 17)
                continue;
            const TColor C = Surface->Pixel(X, Y);
            // The comparison is exact: a corner pixel must be the form's colour unchanged and
            // neither tinted nor blurred.
            if (C == Behind) {
                ++Shown;
                continue;
            }
            // Background and border are green: any red or blue is a blend with what is behind.
            EXPECT_EQ(C & 0xFF00FF, 0u) << "fringe at " << X << "," << Y << ": " << std::hex << C;
        }
    EXPECT_GT(Shown, 90) << "the corners show the form behind";
    EXPECT_EQ(Surface->Pixel(W / 2, 1) & 0xFF00FF, 0u) << "the top edge does not";
    S.Menu->CloseMenu(false);
}

TEST(PopupMenu, TheBorderRunsRoundAllFourSides) {
    TMenuScene S;
    // Red against a green background, so that the border and the pixel next to it are far apart in
    // colour.
    constexpr TColor Accent = 0x0000E0;
    S.Menu->GetCustomColors()->SetEnabled(true);
    S.Menu->GetCustomColors()->SetLightBackGround(0x00A000);
    S.Menu->GetCustomColors()->SetAccent(Accent);
    S.Menu->UpdateTheme(false);
    S.Menu->SetFlatMenu(true);
    S.Open({250, 200});
    FXPopupSurface* Surface = S.Menu->Surface();
    const int W = Surface->GetWidth(), H = Surface->GetHeight();
    // Both points of a pair lie at the middle of their side, away from the rounded corners. Edge
    // must be the accent and Inside, one pixel further in, must not.
    const struct {
        const char* Side;
        TPoint Edge, Inside;
    } Sides[] = {{"top", {W / 2, 0}, {W / 2, 1}},
                 {"bottom", {W / 2, H - 1}, {W / 2, H - 2}},
                 {"left", {0, H / 2}, {1, H / 2}},
                 {"right", {W - 1, H / 2}, {W - 2, H / 2}}};
    for (const auto& Side : Sides) {
        EXPECT_LE(Distance(Surface->Pixel(Side.Edge.X, Side.Edge.Y), Accent), 30) << Side.Side;
        EXPECT_GT(Distance(Surface->Pixel(Side.Inside.X, Side.Inside.Y), Accent), 100)
            << Side.Side << ": one pixel wide";
    }
    S.Menu->CloseMenu(false);
}

TEST(PopupMenu, TheBackgroundIsTakenAnewAtEachOpening) {
    TMenuScene S;
    // A spot of the first row that no text covers.
    auto Spot = [&] { return S.Menu->Surface()->Pixel(S.Menu->Surface()->GetWidth() - 14, 22); };
    // Over a flat colour the blur keeps the colour; the light tint is white at 200 of 255.
    auto Tinted = [](TColor Under) {
        // Each channel is mixed separately: 255 stays 255 and 0 becomes 255 * 200 / 255 = 200. Red
        // 0x0000FF therefore gives 0xC8C8FF, and blue 0xFF0000 gives 0xFFC8C8.
        TColor Out = 0;
        for (int Shift : {0, 8, 16})
            Out |= TColor((((Under >> Shift) & 0xFF) * 55 + 255 * 200) / 255) << Shift;
        return Out;
    };
    S.Repaint(0x0000FF);
    S.Open({250, 200});
    EXPECT_TRUE(S.Menu->Surface()->HasCapture());
    EXPECT_LE(Distance(Spot(), Tinted(0x0000FF)), 6) << std::hex << Spot();
    S.Menu->CloseMenu(false);

    // A picture kept from the first opening would still give the red tint.
    S.Repaint(0xFF0000);
    S.Open({250, 200});
    EXPECT_LE(Distance(Spot(), Tinted(0xFF0000)), 6) << std::hex << Spot();

    // A sub-menu takes its own picture; the open level keeps the one of the form behind it.
    S.Send(S.Menu, WM_MOUSEMOVE, 5);
    ASSERT_TRUE(S.Item(5)->IsOpen());
    // Painting again must use the stored picture; taking a new one now would catch the menu itself
    // and its open sub-menu.
    S.Menu->Surface()->Redraw();
    EXPECT_LE(Distance(Spot(), Tinted(0xFF0000)), 6) << std::hex << Spot();
    S.Menu->CloseMenu(false);
}

TEST(PopupMenu, RightClickAndDropDownButtonsOpenTheirMenus) {
    TMenuScene S;
    auto* Target = Create<FXButton>(S.Form);
    Target->SetParent(S.Form);
    Target->SetBounds(20, 20, 150, 60);
    Target->SetPopupMenu(S.Menu);
    Target->HandleNeeded();
    SendMessageW(Target->Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, 40));
    SendMessageW(Target->Handle(), WM_RBUTTONUP, 0, MAKELPARAM(30, 40));
    ASSERT_TRUE(S.Menu->IsOpen());
    // The menu's corner belongs exactly where the button was released, converted from the button's
    // coordinates to the screen's.
    POINT P{30, 40};
    ClientToScreen(Target->Handle(), &P);
    EXPECT_EQ(S.WindowRect(S.Menu).TopLeft(), (TPoint{P.x, P.y}));
    S.Menu->CloseMenu(false);

    // A freed menu is forgotten, not opened.
    auto* Short = Create<FXPopupMenu>(S.Form);
    Target->SetPopupMenu(Short);
    S.Form->FreeComponent(Short);
    // The button holds a reference it does not own, which has to be cleared when the menu is freed
    // elsewhere.
    EXPECT_EQ(Target->GetPopupMenu(), nullptr);
    SendMessageW(Target->Handle(), WM_RBUTTONUP, 0, MAKELPARAM(30, 40));
    EXPECT_EQ(FXPopupMenu::OpenMenu(), nullptr);

    auto* Drop = Create<FXButton>(S.Form);
    Drop->SetParent(S.Form);
    Drop->SetBounds(200, 20, 140, 35);
    Drop->SetButtonKind(FXButtonKind::Dropdown);
    // Set by name as a property. The cast gives the value the general object type that the
    // property system stores.
    ASSERT_TRUE(
        platform::SetPropValue(*Drop, L"DropDown", static_cast<platform::TPersistent*>(S.Menu)));
    EXPECT_EQ(Drop->GetDropDown(), S.Menu);
    Drop->HandleNeeded();
    SendMessageW(Drop->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    SendMessageW(Drop->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    SendMessageW(Drop->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    ASSERT_TRUE(S.Menu->IsOpen());
    // The button is 35 high and the menu opens 5 pixels below it, level with its left edge.
    POINT Below{0, 35 + 5};
    ClientToScreen(Drop->Handle(), &Below);
    EXPECT_EQ(S.WindowRect(S.Menu).TopLeft(), (TPoint{Below.x, Below.y}));
    S.Menu->CloseMenu(false);
}

TEST(PopupMenu, TheBackgroundBehindIsBlurred) {
    TMenuScene S;
    S.Form->SetColor(0x000000);
    auto* White = Create<platform::TPanel>(S.Form);
    White->SetParent(S.Form);
    // The panel must use its own white and not take over the form's black.
    White->SetParentBackground(false);
    White->SetBevelOuter(platform::TPanelBevel::bvNone);
    White->SetColor(0xFFFFFF);
    White->SetBounds(0, 0, 200, 400);
    RedrawWindow(S.Form->Handle(), nullptr, nullptr,
                 RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The menu copies what is on the screen, so the new colours get 300 ms to arrive there.
    PumpUntil([] { return false; }, 300);
    // The menu spans the white panel's right edge (client x 200).
    POINT Edge{200, 100};
    ClientToScreen(S.Form->Handle(), &Edge);
    // Starts 100 pixels left of the edge, so the change from white to black falls well inside the
    // menu.
    S.Open({Edge.x - 100, Edge.y});
    FXPopupSurface* Surface = S.Menu->Surface();
    const int Y = Surface->GetHeight() - 3; // the margin below the last item
    int Between = 0;
    // Leaves out 30 pixels at each end, away from the menu's border and corners.
    for (int X = 30; X < Surface->GetWidth() - 30; ++X) {
        // Red alone is enough, since all colours here are grays. A half-mixed 128 under the tint
        // becomes (128 * 55 + 51000) / 255, about 227, and counts as between.
        const int Red = Surface->Pixel(X, Y) & 0xFF;
        // White under the tint is 255, black 200: a sharp edge would have nothing between.
        Between += Red > 205 && Red < 250;
    }
    EXPECT_GE(Between, 6) << "the edge is spread over several pixels";
    S.Menu->CloseMenu(false);
}
