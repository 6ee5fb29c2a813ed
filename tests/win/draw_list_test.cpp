/*
 * Drives a strings list in a real window with mouse, wheel and key messages and checks its layout,
 * colours, selection, scrolling and events. A scene supplies the host and owns the lists, and a
 * probe subclass sends the input and reads pixels back from the list's front buffer. Input is
 * delivered synchronously, so results can be checked on the next line; wheel glides are the
 * exception and need messages pumped until they end. Coordinates rest on rows 40 high with a gap
 * of 8, so row N starts at 48 * N while nothing is scrolled or hidden.
 */
#include <windows.h>

#include "platform/application.h"
#include "platform/forms.h"
#include "tests/win/control_scene.h"
#include "tests/win/ui_test_support.h"
#include "toolkit/controls/linear_strings_list.h"
#include "toolkit/theme/theme_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace quill;
using platform::Create;
using platform::TComponent;
using platform::TForm;
using testing_support::Distance;
using testing_support::PumpUntil;

namespace {

class TProbeList : public FXLinearStringsList {
public:
    using FXLinearStringsList::FXLinearStringsList;
    // Taken from the list's front buffer and not from the screen, so another window or list on top
    // does not matter.
    TColor Pixel(int X, int Y) {
        return GetPixel(FrontBuffer().GetCanvas().GetHandle(), X, Y) & 0xFFFFFF;
    }
    void Send(UINT Msg, WPARAM W, int X, int Y) {
        SendMessageW(Handle(), Msg, W, MAKELPARAM(X, Y));
    }
    void Hover(int X, int Y) { Send(WM_MOUSEMOVE, 0, X, Y); }
    // Moves first, as a real mouse would, so the row is hovered before the press. Keys carries
    // MK_CONTROL or MK_SHIFT and goes with both button messages.
    void ClickAt(int X, int Y, WPARAM Keys = 0) {
        Hover(X, Y);
        Send(WM_LBUTTONDOWN, MK_LBUTTON | Keys, X, Y);
        Send(WM_LBUTTONUP, Keys, X, Y);
    }
    // Hands the list the key notification directly, so neither keyboard focus nor a message loop
    // is needed.
    void Key(WORD Key) { Perform(platform::CN_KEYDOWN, Key, 0); }
    // Unlike the other mouse messages, the wheel message carries screen coordinates, hence the
    // conversion. The cast keeps the sign within 16 bits: -120 travels as 0xFF88.
    void Wheel(int Delta) {
        POINT P{20, 20};
        ::ClientToScreen(Handle(), &P);
        SendMessageW(Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(Delta)),
                     MAKELPARAM(P.x, P.y));
    }
    // The rightmost column of a row that holds text ink, or -1.
    int InkRight(int Row) {
        const TColor Back = Pixel(2, Row * 48 + 2);
        int Right = -1;
        for (int X = 0; X < 338; ++X)
            for (int Y = Row * 48 + 5; Y < Row * 48 + 35; ++Y)
                if (Distance(Pixel(X, Y), Back) > 60)
                    Right = X;
        return Right;
    }
};

struct TScene : testing_support::TControlScene {
    explicit TScene(bool Dark = false) : TControlScene({.Dark = Dark}) {}
    // The list belongs to the scene's Owner. Every list gets the same place of 350 by 250, so a
    // second one lies over the first.
    TProbeList* Add(int Count) {
        auto* List = Create<TProbeList>(&Owner);
        List->SetBounds(0, 0, 350, 250);
        List->SetParent(Host);
        std::vector<std::wstring> Items;
        for (int I = 0; I < Count; ++I)
            Items.push_back(L"Item " + std::to_wstring(I));
        List->SetItems(Items);
        return List;
    }
};

// Sets the user's wheel setting for as long as it lives, then removes it (3 lines).
struct TWheelLines {
    explicit TWheelLines(const wchar_t* Lines) {
        // The size is in bytes and includes the terminator: L"5" takes 4. No settings message is
        // broadcast, so the list has to notice the new value by itself.
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"WheelScrollLines", REG_SZ,
                        Lines, static_cast<DWORD>((wcslen(Lines) + 1) * sizeof(wchar_t)));
    }
    ~TWheelLines() {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"WheelScrollLines");
    }
};

} // namespace

TEST(DrawList, StringsListRowsAndScrollbars) {
    TScene Scene;
    TProbeList* List = Scene.Add(20);
    EXPECT_EQ(List->GetItemHeight(), 40);
    EXPECT_TRUE(List->GetFullLine());
    // The vertical bar takes 12 of the 350 pixels, leaving 338 for the rows.
    EXPECT_EQ(List->GetClientRect(), (TRect{0, 0, 338, 250})) << "no band for the hidden bar";
    for (int I : {0, 1, 7, 19})
        EXPECT_EQ(List->GetItemRect(I), TRect::Bounds(0, 48 * I, 338, 40)) << I;
    // The last row ends at 48 * 19 + 40 = 952. Less the 250 in view that is 702, and the range
    // runs 100 further, to 802.
    EXPECT_EQ(List->VertScroll().GetMax(), 48 * 19 + 40 - 250 + 100);
    EXPECT_TRUE(List->VertScroll().GetVisible());
    EXPECT_EQ(List->VertScroll().BoundsRect(), (TRect{338, 0, 350, 250}));
    EXPECT_FALSE(List->HorzScroll().GetVisible()) << "rows are as wide as the client";
    // Rows 0 to 5 start at 0 to 240, all above the lower edge at 250; row 6 would start at 288.
    EXPECT_EQ(List->VisibleList().size(), 6u);

    TProbeList* Few = Scene.Add(2);
    EXPECT_FALSE(Few->VertScroll().GetVisible());
    EXPECT_EQ(Few->GetClientRect(), (TRect{0, 0, 350, 250})) << "no bar, no band";
    EXPECT_EQ(Few->GetItemRect(1), TRect::Bounds(0, 48, 350, 40)) << "rows to the list's edge";
    // Going from 2 to 20 rows brings the bar back, so the rows must shrink from 350 to 338 without
    // causing a horizontal bar.
    Few->SetItems(std::vector<std::wstring>(20, L"More"));
    EXPECT_TRUE(Few->VertScroll().GetVisible());
    EXPECT_EQ(Few->GetItemRect(0), TRect::Bounds(0, 0, 338, 40)) << "the bar's band comes back";
    EXPECT_FALSE(Few->HorzScroll().GetVisible());
}

TEST(DrawList, HoverAndSelectionColoursLightAndDark) {
    for (bool Dark : {false, true}) {
        SCOPED_TRACE(Dark ? "dark" : "light");
        TScene Scene(Dark);
        TProbeList* List = Scene.Add(10);
        const TColor Interior = List->DrawColors().GetBackGroundInterior();
        const TColor Accent = List->DrawColors().GetAccent();
        const TColor Hover = Dark ? ColorBlend(Interior, Accent, 35) : MakeColor(224, 240, 251);
        const TColor Chosen = Dark ? ColorBlend(Interior, Accent, 75) : MakeColor(192, 228, 252);
        int Selects = 0, Clicks = 0;
        List->OnItemSelect = [&](platform::TPersistent*) { ++Selects; };
        List->OnItemClick = [&](platform::TPersistent*) { ++Clicks; };
        List->ClickAt(100, 48 * 2 + 20);
        EXPECT_EQ(List->GetItemIndex(), 2);
        EXPECT_EQ(Selects, 1);
        EXPECT_EQ(Clicks, 1);
        // Moves off the chosen row so that it shows the selection colour alone. Here y is 212 and
        // row 4 starts at 192, which gives the local position 20.
        List->Hover(100, 48 * 4 + 20);
        EXPECT_EQ(List->GetItemIndexHover(), 4);
        EXPECT_EQ(List->ItemHoverLocalPosition(), (TPoint{100, 20}));
        // x 300 lies right of the short text, and the tolerance of 1 allows for rounding in the
        // blend.
        EXPECT_LE(Distance(List->Pixel(300, 48 * 2 + 3), Chosen), 1);
        EXPECT_LE(Distance(List->Pixel(300, 48 * 4 + 3), Hover), 1);
        EXPECT_LE(Distance(List->Pixel(300, 48 * 3 + 3), Interior), 1);
        // Row 3 ends at 184 and row 4 starts at 192, so y 188 falls between them.
        EXPECT_LE(Distance(List->Pixel(300, 48 * 3 + 44), List->DrawColors().GetBackGround()), 1)
            << "the gap between rows";
        EXPECT_GT(List->InkRight(0), 10) << "the row's text";
    }
}

TEST(DrawList, CountChangesAndIndicesFromOutside) {
    TScene Scene;
    TProbeList* List = Scene.Add(10);
    int Selects = 0, Hovers = 0;
    List->OnItemSelect = [&](platform::TPersistent*) { ++Selects; };
    List->OnItemHover = [&](platform::TPersistent*) { ++Hovers; };
    List->SetItemIndex(3);
    List->Hover(10, 48 * 1 + 5);
    // Clears the event of the move above, so the count below belongs to the shrinking alone.
    // Selects is not cleared: its 1 covers both setting the index and losing it.
    Hovers = 0;
    List->SetItemCount(10);
    EXPECT_EQ(List->GetItemIndex(), 3) << "the same count keeps the selection";
    // Valid indices end at 9. The value -1 is left out because it means no selection and is not an
    // error.
    for (int Bad : {10, 11, -2})
        List->SetItemIndex(Bad);
    EXPECT_EQ(List->GetItemIndex(), 3);
    List->SetItemSelected(50, true);
    List->SetItemVisible(-7, false);
    EXPECT_FALSE(List->GetItemSelected(50));
    EXPECT_EQ(List->GetItemRect(99), TRect{});

    {
        // Shrunk while nothing paints: a hit test before the next paint finds no stale row.
        platform::TLoadingScope Quiet(Scene.Owner);
        List->SetItemCount(1);
        EXPECT_EQ(List->GetItemIndex(), -1);
        EXPECT_EQ(Selects, 1);
        EXPECT_EQ(Hovers, 1);
        // The point where row 1 stood before the shrink.
        List->Hover(10, 48 * 1 + 5);
        EXPECT_EQ(List->GetItemIndexHover(), -1);
        for (const auto& Shown : List->VisibleList())
            EXPECT_LT(Shown.Index, 1);
    }
}

TEST(DrawList, KeysMoveThroughVisibleItemsWithoutSelectEvents) {
    TScene Scene;
    TProbeList* List = Scene.Add(30);
    int Selects = 0;
    List->OnItemSelect = [&](platform::TPersistent*) { ++Selects; };
    List->SetItemVisible(0, false);
    List->Key(VK_UP);
    EXPECT_EQ(List->GetItemIndex(), -1);
    List->Key(VK_DOWN);
    EXPECT_EQ(List->GetItemIndex(), 1) << "the first visible item";
    List->SetItemVisible(2, false);
    List->Key(VK_DOWN);
    EXPECT_EQ(List->GetItemIndex(), 3);
    List->Key(VK_UP);
    EXPECT_EQ(List->GetItemIndex(), 1);
    List->Key(VK_UP);
    EXPECT_EQ(List->GetItemIndex(), 1);
    // Row 1 is at the top and 3, 4, 5, 6 and 7 follow 48 apart, so 7 starts at 240, the last start
    // within 250.
    List->Key(VK_NEXT);
    EXPECT_EQ(List->GetItemIndex(), 7) << "the last row of a page of 250 px, row 2 hidden";
    List->Key(VK_END);
    EXPECT_EQ(List->GetItemIndex(), 29);
    EXPECT_EQ(List->GetItemDisplayRect(29).Bottom, 250) << "scrolled into view";
    List->Key(VK_PRIOR);
    // Five rows up from 29, the same 240 pixels that the page down covered.
    EXPECT_EQ(List->GetItemIndex(), 24);
    List->Key(VK_HOME);
    EXPECT_EQ(List->GetItemIndex(), 1);
    EXPECT_EQ(List->GetItemDisplayRect(1).Top, 0);
    EXPECT_EQ(Selects, 0);

    List->SetMultiSelect(true);
    List->SelectAll();
    // Thirty items less the hidden 0 and 2.
    EXPECT_EQ(List->SelectedItemCount(), 28) << "every visible item";
    List->SetCanDeselect(true);
    // Escape clears a selection and keeps the key; with none left it is the form's.
    Scene.Form->SetCloseOnEscape(true);
    EXPECT_EQ(List->Perform(platform::CN_KEYDOWN, VK_ESCAPE), 0);
    EXPECT_EQ(List->GetItemIndex(), -1);
    EXPECT_EQ(List->SelectedItemCount(), 0);
    EXPECT_EQ(List->Perform(platform::CN_KEYDOWN, VK_ESCAPE), 1);
}

TEST(DrawList, CtrlTogglesAndShiftSelectsARange) {
    TScene Scene;
    TProbeList* List = Scene.Add(10);
    List->SetMultiSelect(true);
    List->ClickAt(10, 48 * 1 + 5);
    List->ClickAt(10, 48 * 3 + 5, MK_CONTROL);
    EXPECT_EQ(List->GetSelectedItems(), (std::vector<int>{1, 3}));
    List->ClickAt(10, 48 * 3 + 5, MK_CONTROL);
    EXPECT_EQ(List->GetSelectedItems(), (std::vector<int>{1}));
    List->SetItemVisible(2, false);
    // A plain click drops the other selections and makes row 1 the start of the Shift range. Item
    // 2 lies within that range but is hidden, so it stays unselected.
    List->ClickAt(10, 48 * 1 + 5);
    List->ClickAt(10, 48 * 4 + 5, MK_SHIFT);
    // Row 2 is hidden, so the rows close up: y 48 * 4 is item 5 now.
    EXPECT_EQ(List->GetItemIndex(), 5);
    EXPECT_EQ(List->GetSelectedItems(), (std::vector<int>{1, 3, 4, 5}));
}

TEST(DrawListTiming, WheelScrollsSeventyFivePixelsInAboutASecond) {
    TScene Scene;
    TProbeList* List = Scene.Add(50);
    // A call posted during a step must wait for the message loop: the step runs inside the
    // worker's synchronous call and pumps nothing there.
    bool InStep = false;
    int Steps = 0, PostedInStep = 0;
    // The list's own step handler does the scrolling, so it is kept and called from the wrapper;
    // replacing it outright would stop the glide from moving anything.
    auto Step = List->AnimY().OnStep;
    List->AnimY().OnStep = [&](platform::TPersistent* Sender, int Index, int Total) {
        ++Steps;
        // Posted just before the flag goes up: if the call ran during the step it would see true
        // and add 1.
        platform::Application().PostCall([&] { PostedInStep += InStep; });
        InStep = true;
        Step(Sender, Index, Total);
        InStep = false;
    };
    const DWORD Start = GetTickCount();
    List->Wheel(-120);
    EXPECT_TRUE(List->AnimY().GetRunning());
    ASSERT_TRUE(PumpUntil([&] { return !List->AnimY().GetRunning(); }, 3000));
    const DWORD Took = GetTickCount() - Start;
    // One notch is three lines of 25 pixels.
    EXPECT_EQ(List->VertScroll().GetPosition(), 75);
    EXPECT_GT(Steps, 10);
    EXPECT_EQ(PostedInStep, 0);
    EXPECT_GT(Took, 700u);
    EXPECT_LT(Took, 1600u);
    // At position 75 row 0 ends at -35 and is out of view, while row 1 reaches from -27 to 13.
    EXPECT_EQ(List->VisibleList().front().Index, 1) << "row 1 at y -27 after the paint";

    // Turns while a glide runs add up; the range end holds.
    List->Wheel(-120);
    List->Wheel(-120);
    // Both notches extend the target and not the current position: 75 + 75 + 75.
    EXPECT_EQ(List->AnimY().GetEndValue(), 225);
    // From here on a notch moves the position at once, so the checks below need no pumping.
    List->SetScrollAnimation(false);
    List->Wheel(120);
    EXPECT_LT(List->VertScroll().GetPosition(), 225);
    List->VertScroll().SetPosition(List->VertScroll().GetMax());
    List->Wheel(-120);
    EXPECT_EQ(List->VertScroll().GetPosition(), List->VertScroll().GetMax());

    // The user's setting: lines of 25 px, or a page (the client's height) a notch.
    List->VertScroll().SetPosition(0);
    {
        TWheelLines Five(L"5");
        List->Wheel(-120);
        EXPECT_EQ(List->VertScroll().GetPosition(), 125);
    }
    {
        TWheelLines Page(L"-1");
        List->Wheel(-120);
        EXPECT_EQ(List->VertScroll().GetPosition(), 125 + 250);
    }
    // With Ctrl held the list leaves the wheel to the control's own handler.
    bool Offered = false;
    List->OnMouseWheel = [&](platform::TPersistent*, platform::TShiftState, int, TPoint,
                             bool& Handled) { Offered = Handled = true; };
    POINT P{20, 20};
    ::ClientToScreen(List->Handle(), &P);
    SendMessageW(List->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-120)),
                 MAKELPARAM(P.x, P.y));
    EXPECT_TRUE(Offered);
    EXPECT_EQ(List->VertScroll().GetPosition(), 125 + 250);
}

TEST(DrawList, DrawsOnlyTheRowsInViewAndReportsDoubleClicks) {
    TScene Scene;
    TProbeList* List = Scene.Add(10000);
    std::vector<int> Before, Drawn;
    List->OnBeforeDrawItem = [&](platform::TPersistent*, int Index, TRect, platform::TCanvas&) {
        Before.push_back(Index);
    };
    List->OnDrawItem = [&](platform::TPersistent*, int Index, TRect R, platform::TCanvas&) {
        Drawn.push_back(Index);
        EXPECT_EQ(R, List->GetItemDisplayRect(Index));
    };
    // Row 5000 then reaches from -20 to 20 and row 5005 starts at 220, while 5006 would start at
    // 268, below the edge: six rows in all.
    List->VertScroll().SetPosition(48 * 5000 + 20);
    // Scrolling may already have painted, so the records are emptied and only the explicit redraw
    // counts.
    Before.clear();
    Drawn.clear();
    List->Redraw();
    EXPECT_EQ(Drawn, (std::vector<int>{5000, 5001, 5002, 5003, 5004, 5005}));
    EXPECT_EQ(Before, Drawn);
    List->SetNoOutOfBoundsDraw(false);
    Drawn.clear();
    List->Redraw();
    EXPECT_EQ(Drawn.size(), 10000u);
    EXPECT_EQ(List->VisibleList().size(), 6u) << "hit tests still hold the rows in view";

    int Doubles = 0;
    List->OnItemDoubleClick = [&](platform::TPersistent*) { ++Doubles; };
    // With this scroll position y 40 falls in row 5001, which spans 28 to 68.
    List->ClickAt(10, 40);
    // Windows sends the double click message in place of the second button down, so a plain click
    // comes first and a button up follows.
    List->Send(WM_LBUTTONDBLCLK, MK_LBUTTON, 10, 40);
    List->Send(WM_LBUTTONUP, 0, 10, 40);
    EXPECT_EQ(List->GetItemIndex(), 5001);
    EXPECT_EQ(Doubles, 1);
}

TEST(DrawList, AmpersandsShowAndAnEmptyListShowsItsText) {
    TScene Scene;
    TProbeList* List = Scene.Add(0);
    List->SetItems({L"&&&&"});
    List->Redraw();
    // Measured with the list's own font, so the widths match what the row draws; the previous font
    // goes back into the shared buffer afterwards.
    HDC DC = List->Buffer().GetHandle();
    HGDIOBJ Old = SelectObject(DC, List->TextFont().GetHandle());
    SIZE Four{}, Two{};
    GetTextExtentPoint32W(DC, L"&&&&", 4, &Four);
    GetTextExtentPoint32W(DC, L"&&", 2, &Two);
    SelectObject(DC, Old);
    // With accelerator processing the row would show two.
    EXPECT_GT(List->InkRight(0), (Four.cx + Two.cx) / 2);

    List->ClearItems();
    List->Redraw();
    const TColor Back = List->Pixel(5, 5);
    // Counts text pixels in a band 40 high around the middle of the list, where the replacement
    // text is expected.
    auto Ink = [&] {
        int Count = 0;
        for (int X = 0; X < 338; ++X)
            for (int Y = 100; Y < 140; ++Y)
                Count += Distance(List->Pixel(X, Y), Back) > 60;
        return Count;
    };
    EXPECT_EQ(Ink(), 0);
    // No Redraw follows, so the setter itself has to bring the text into the front buffer.
    List->SetNoItemsOutputText(L"No processes");
    EXPECT_GT(Ink(), 20);
}

TEST(DrawList, PropertiesArePublishedByName) {
    TScene Scene;
    TProbeList* List = Scene.Add(0);
    // The text is split at line breaks, and the break at the end adds no empty third item.
    EXPECT_TRUE(platform::SetPropValue(*List, L"Items", std::wstring(L"One\r\nTwo & three\r\n")));
    EXPECT_EQ(List->GetItems(), (std::vector<std::wstring>{L"One", L"Two & three"}));
    EXPECT_EQ(List->GetItemCount(), 2);
    // The dotted name reaches a property of the nested margins object.
    EXPECT_TRUE(platform::SetPropValue(*List, L"ItemMargins.Left", 12LL));
    EXPECT_EQ(List->GetItemMargins()->GetLeft(), 12);
    EXPECT_TRUE(platform::SetPropValue(*List, L"ItemHeight", 30LL));
    // Height 30 plus the gap of 8 puts the second row at 38.
    EXPECT_EQ(List->GetItemRect(1), TRect::Bounds(0, 38, 350, 30)) << "two rows: no bar";
    EXPECT_EQ(std::get<TPoint>(*platform::GetPropValue(*List, L"ActualSize")), (TPoint{350, 30}));
    // These names are checked only for being readable, not for their values.
    for (const wchar_t* Name : {L"CustomColors",      L"BackgroundColor", L"BackgroundColorItems",
                                L"NoItemsOutputText", L"ShowScrollbars",  L"NoOutOfBoundsDraw",
                                L"ScrollExtendX",     L"ScrollExtendY",   L"HandleScrolling",
                                L"ScrollAnimation",   L"OpacityHover",    L"OpacitySelected",
                                L"MultiSelect",       L"CanDeselect",     L"DefaultDraw",
                                L"Orientation",       L"ItemWidth",       L"Wrap",
                                L"SpacingRow",        L"SpacingColumn",   L"JustifyContent",
                                L"FullLine"})
        EXPECT_TRUE(platform::GetPropValue(*List, Name).has_value()) << Name;
}

TEST(DrawList, AListNarrowerThanItsScrollbarBandLaysOutWithoutAnError) {
    TScene Scene;
    testing_support::TErrorCatcher Errors;
    TProbeList* List = Scene.Add(20);
    // Rows of a fixed 180 are wider than the widths tried below, which is what brings up the
    // horizontal bar.
    List->SetFullLine(false);
    List->SetItemWidth(180);
    // The horizontal bar is shown, as wide as the list less the vertical one: nothing.
    for (int Width : {7, 0, 12, 60})
        List->SetBounds(0, Width, Width, 46);
    PumpUntil([] { return false; }, 50);
    EXPECT_TRUE(Errors.Messages.empty()) << testing::PrintToString(Errors.Messages);
    EXPECT_TRUE(List->HorzScroll().GetVisible());
}

TEST(DrawList, FreedWhileTheWheelGlidesTouchesNothing) {
    TScene Scene;
    testing_support::TErrorCatcher Errors;
    for (int Round = 0; Round < 5; ++Round) {
        TProbeList* List = Scene.Add(100);
        List->Wheel(-120);
        // Pauses of 30, 70, 110, 150 and 190 ms free the list at different points of a glide that
        // lasts about a second.
        PumpUntil([] { return false; }, 30 + 40 * Round);
        ASSERT_TRUE(List->AnimY().GetRunning());
        Scene.Owner.FreeComponent(List);
        // Gives steps or calls still queued for the freed list time to arrive, so that an error
        // they raise is caught in this round.
        PumpUntil([] { return false; }, 100);
    }
    EXPECT_TRUE(Errors.Messages.empty());
}
