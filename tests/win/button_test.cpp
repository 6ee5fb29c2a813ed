/*
 * Drives real button windows with window messages, property calls and direct clicks, then checks
 * pixels of the last drawn frame, the logged events and the state the button reports. Most tests
 * start from a scene that holds a themed form with a host, put probe buttons on it and read what
 * those recorded. Sent messages are handled before the call returns, while timers and animation
 * advance only as the test pumps messages, so timing tests wait through PumpUntil or Settle. The
 * theme manager and the shell hooks are shared by the whole process, so a test that changes one
 * puts it back before it ends.
 */
#include <windows.h>

#include "platform/application.h"
#include "platform/forms.h"
#include "platform/timer.h"
#include "tests/win/control_scene.h"
#include "tests/win/ui_test_support.h"
#include "toolkit/controls/button.h"
#include "toolkit/theme/theme_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace quill;
using platform::Create;
using platform::TComponent;
using platform::TForm;
using testing_support::Distance;
using testing_support::PumpUntil;

namespace {

using TClock = std::chrono::steady_clock;

// Takes one value for the three channels, so Grey(245) is MakeColor(245, 245, 245); V is meant to
// lie in 0 to 255.
TColor Grey(int V) {
    return MakeColor(V, V, V);
}

// A button that reads its last frame, notes its clicks and where its menu would open.
class TProbeButton : public FXButton {
public:
    // The probe takes the OnClick slot for itself. A test that assigns its own OnClick replaces
    // this handler, and from then on neither Events nor ClickTimes notes a click.
    explicit TProbeButton(TComponent* AOwner) : FXButton(AOwner) {
        OnClick = [this](platform::TPersistent*) {
            Events.push_back("OnClick");
            ClickTimes.push_back(TClock::now());
        };
    }
    using FXButton::ScaleChanged;
    // Handlers set by the tests push into this same list, so one comparison proves both which
    // events fired and their order.
    std::vector<std::string> Events;
    // Gets one entry per logged click, taken from a steady clock, so the differences between
    // entries cannot be upset by a change of the system time.
    std::vector<TClock::time_point> ClickTimes;
    TColor Pixel(int X, int Y) {
        // The mask leaves the three colour bytes. GetPixel answers CLR_INVALID outside the bitmap,
        // which the mask turns into 0xFFFFFF, so a coordinate must lie in the frame or it reads as
        // white.
        return GetPixel(FrontBuffer().GetCanvas().GetHandle(), X, Y) & 0xFFFFFF;
    }
    // Pixels of the caption rectangle in exactly this colour.
    int CaptionPixels(TColor Colour) {
        // Each comparison adds 0 or 1. The tolerance of 1 allows for rounding but leaves out the
        // blended edges of the letters, which is why callers ask for more than 5 pixels and not
        // for an exact number.
        int N = 0;
        for (int Y = TextRect.Top; Y < TextRect.Bottom; ++Y)
            for (int X = TextRect.Left; X < TextRect.Right; ++X)
                N += Distance(Pixel(X, Y), Colour) <= 1;
        return N;
    }
    // Calls the window procedure directly and returns once the message is handled, so a state can
    // be checked on the next line without pumping.
    LRESULT Send(UINT Msg, WPARAM W = 0, LPARAM L = 0) { return SendMessageW(Handle(), Msg, W, L); }
    // The point (20, 20) lies inside the 140 x 35 button. Press and Release use the same point, so
    // a release counts as inside.
    void Hover() { Send(WM_MOUSEMOVE, 0, MAKELPARAM(20, 20)); }
    void Press() { Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20)); }
    void Release() { Send(WM_LBUTTONUP, 0, MAKELPARAM(20, 20)); }

protected:
};

// Tests read Owner, Host and Form from the base. Buttons belong to Owner, so a test does not
// delete them itself.
struct TScene : testing_support::TControlScene {
    explicit TScene(bool Dark = false) : TControlScene({.Dark = Dark, .Height = 200}) {}
    TProbeButton* Add(FXButtonKind Kind = FXButtonKind::Normal) {
        // Buttons of one scene get the same bounds and lie on top of each other. That does no harm
        // here, because messages are sent to a button's own handle and not routed by position.
        auto* B = Create<TProbeButton>(&Owner);
        B->SetBounds(10, 10, 140, 35);
        B->SetParent(Host);
        B->SetButtonKind(Kind);
        // Makes the window at once, after bounds, parent and kind are set, so a test can send
        // messages and read pixels without showing the form.
        B->HandleNeeded();
        return B;
    }
};

// Waits for a running transition to finish and gives false if it still runs when the limit of 2000
// is reached. Callers assert the result, since colours and offsets read half way would be blends.
bool Settle(FXCustomButton& B) {
    return PumpUntil([&] { return !B.AnimationRunning(); }, 2000);
}

// Replaces the shell and the elevation check for a scope, noting what would have opened.
struct TLinkShell {
    // Addresses in the order they were asked for; nothing is really started while this object
    // lives.
    std::vector<std::wstring> Opened;
    bool Elevated = false;
    // Member initialisers run before the constructor's body, so the two old hooks are saved before
    // the body replaces them.
    std::function<void(const std::wstring&)> OldOpen = FXCustomButton::ShellOpen;
    std::function<bool()> OldElevated = FXCustomButton::ProcessElevated;
    TLinkShell() {
        // Both hooks hold a pointer to this object, so it must stay where it is and must not be
        // copied while they are installed.
        FXCustomButton::ShellOpen = [this](const std::wstring& URL) { Opened.push_back(URL); };
        FXCustomButton::ProcessElevated = [this] { return Elevated; };
    }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT.
    ~TLinkShell() {
        FXCustomButton::ShellOpen = OldOpen;
        FXCustomButton::ProcessElevated = OldElevated;
    }
};

} // namespace

// Works on a button without parent or window, so these values come from construction alone and not
// from a scene or a layout.
TEST(Button, DefaultsAndPublishedProperties) {
    TComponent Owner(nullptr);
    auto* B = Create<FXButton>(&Owner);
    EXPECT_EQ(B->GetWidth(), 140);
    EXPECT_EQ(B->GetHeight(), 35);
    EXPECT_TRUE(B->GetTabStop());
    EXPECT_FALSE(B->RepeatTimer().GetEnabled());
    EXPECT_FALSE(B->StateTimer().GetEnabled());
    EXPECT_EQ(B->StateTimer().GetInterval(), 1000u);
    struct {
        const wchar_t* Name;
        // The comparison covers the type as well as the value: enumerations and integers are
        // written as 0LL, floating values as 3.0, texts as std::wstring. A plain number of another
        // type would not match.
        platform::TPropValue Value;
    } const Defaults[] = {
        {L"Text", std::wstring(L"Button")},
        {L"ButtonKind", 0LL},
        {L"WordWrap", true},
        {L"AutomaticCursorPointer", true},
        {L"Roundness", 10LL},
        {L"HyperLinkURL", std::wstring()},
        {L"Animation", true},
        {L"Detail", 0LL},
        {L"Margin", 0LL},
        {L"LeftAccentPill", false},
        {L"RepeatWhenPressed", false},
        {L"LineWidth", 3.0},
        {L"AutomaticCheck", true},
        {L"Checked", false},
        {L"StateText", std::wstring()},
        {L"ShowText", true},
        {L"StateEnabled", false},
        {L"ImageScale", 1.25},
        {L"StateDuration", 1000LL},
        {L"ImageLayout", 0LL},
        {L"AutoStateToggle", false},
        {L"LayoutHorizontal", 1LL},
        {L"LayoutVertical", 1LL},
        {L"Default", false},
        {L"Cancel", false},
        {L"ModalResult", 0LL},
        {L"TabStop", true},
    };
    // The lookup is asserted, not just expected, because P is dereferenced on the next line.
    for (const auto& D : Defaults) {
        const platform::TPropInfo* P = B->Properties().Find(D.Name);
        ASSERT_NE(P, nullptr) << testing::PrintToString(std::wstring(D.Name));
        EXPECT_EQ(P->Get(*B), D.Value) << testing::PrintToString(std::wstring(D.Name));
    }
    // These are checked for presence only, as no default value is compared for them.
    for (const wchar_t* Name : {L"Image", L"StateImage", L"CustomColors", L"CustomButtonColors",
                                L"PaddingFill", L"Opacity"})
        EXPECT_NE(B->Properties().Find(Name), nullptr)
            << testing::PrintToString(std::wstring(Name));
    EXPECT_FALSE(B->GetImage()->GetEnabled());
    EXPECT_FALSE(B->GetStateImage()->GetEnabled());
}

// For each look, walks one button through rest, hover and press, then disabled and enabled again,
// and compares a body pixel and the caption's colour at nearly every step.
TEST(Button, BodyAndCaptionColoursThroughHoverPressAndDisabled) {
    // The table is not const: the accent row depends on the theme's current accent and is filled
    // in inside the loop.
    struct {
        const char* Name;
        bool Dark;
        FXButtonKind Kind;
        TColor Body[3]; // none, hover, press; 0 for the accent row, filled in below
        TColor Caption[2];
    } Cases[] = {
        {"normal light",
         false,
         FXButtonKind::Normal,
         {Grey(255), Grey(245), Grey(255)},
         {MakeColor(26, 27, 27), MakeColor(115, 116, 116)}},
        {"normal dark",
         true,
         FXButtonKind::Normal,
         {Grey(38), Grey(48), Grey(33)},
         {Grey(255), Grey(170)}},
        {"accent light", false, FXButtonKind::Accent, {}, {Grey(243), 0}},
    };
    for (auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TScene Scene(C.Dark);
        // The accent is read after the scene for this row has been set up, so the expected colours
        // follow the theme the button is drawn with.
        if (C.Kind == FXButtonKind::Accent) {
            const TColor A = ThemeManager->SystemColor->GetAccent();
            C.Body[0] = A;
            C.Body[1] = ChangeColorLight(A, 10);
            C.Body[2] = ChangeColorLight(A, 15);
            C.Caption[1] = ColorBlend(Grey(243), A, 100);
        }
        TProbeButton* B = Scene.Add(C.Kind);
        // Without this a state change would start a transition, and the pixel read right after it
        // would be a blend of two states.
        B->SetAnimation(false);
        B->SetText(L"OK OK");
        // The caption keeps 8 from each edge of the 140 x 35 button: 140 - 8 = 132 and 35 - 8 =
        // 27.
        EXPECT_EQ(B->CaptionRect, (TRect{8, 8, 132, 27}));
        B->Redraw();
        const FXControlState States[] = {FXControlState::None, FXControlState::Hover,
                                         FXControlState::Press};
        for (int S = 0; S < 3; ++S) {
            B->SetInteractionState(States[S]);
            // Row 4 lies above the caption, which starts at row 8, so no letter can cover the
            // pixel at (70, 4).
            EXPECT_LE(Distance(B->Pixel(70, 4), C.Body[S]), 1) << "body of state " << S;
            EXPECT_LE(Distance(B->Pixel(139, 17), Scene.Host->GetColor()), 1)
                << "the column right of the body is the background";
            // Only rest and press have an expected caption colour, and S / 2 maps them to it: 0
            // gives entry 0, 2 gives entry 1. Hover, S = 1, is skipped.
            if (S != 1) {
                EXPECT_GT(B->CaptionPixels(C.Caption[S / 2]), 5) << "caption of state " << S;
            }
        }
        // Goes back to rest first, so that the grey colours below are derived from the resting
        // body, C.Body[0].
        B->SetInteractionState(FXControlState::None);
        B->SetEnabled(false);
        // The expected disabled look is built from the enabled one: the body turned to grey, and
        // the caption's grey blended with that body.
        const TColor Body = ColorToGrayscale(C.Body[0]);
        EXPECT_LE(Distance(B->Pixel(70, 4), Body), 1) << "grey body";
        EXPECT_GT(B->CaptionPixels(ColorBlend(Body, ColorToGrayscale(C.Caption[0]), 100)), 5);
        B->SetEnabled(true);
        EXPECT_LE(Distance(B->Pixel(70, 4), C.Body[0]), 1) << "the kind's body again";
    }
}

// A page change disables the button under a resting pointer and enables it again; the first
// move after that must show the hover, whether or not the pointer left in between.
TEST(Button, TheFirstMoveAfterTheButtonWasDisabledShowsTheHover) {
    // The pointer never moves between the two messages: both carry the same position, so the hover
    // must not depend on a change of coordinates.
    TScene S;
    TProbeButton* B = S.Add();
    const LPARAM Over = MAKELPARAM(20, 10);
    SendMessageW(B->Handle(), WM_MOUSEMOVE, 0, Over);
    ASSERT_EQ(B->GetInteractionState(), FXControlState::Hover);
    // Disabling has to drop the hover by itself, as no leave message is sent here.
    B->SetEnabled(false);
    EXPECT_EQ(B->GetInteractionState(), FXControlState::None);
    B->SetEnabled(true);
    SendMessageW(B->Handle(), WM_MOUSEMOVE, 0, Over);
    EXPECT_EQ(B->GetInteractionState(), FXControlState::Hover);
}

// Grey(158) is the mean of the accent's channels, (50 + 170 + 255) / 3 = 158.3. Grey(191) lies
// 100/255 of the way from there to the light caption's 243: 158 + 85 x 100 / 255 = 191.3.
TEST(Button, DisabledAccentIsGreyWithADimCaption) {
    TScene Scene;
    ThemeManager->SetAccentColor(MakeColor(50, 170, 255));
    TProbeButton* B = Scene.Add(FXButtonKind::Accent);
    B->SetEnabled(false);
    EXPECT_LE(Distance(B->Pixel(70, 4), Grey(158)), 1);
    EXPECT_GT(B->CaptionPixels(Grey(191)), 5);
    // The accent is set for the whole process, so it must return to automatic for later tests. The
    // checks above are EXPECTs, which do not leave the test, so a failed one still reaches this
    // line.
    ThemeManager->SetAutoAccentColor(true);
}

TEST(Button, DetailsAndPill) {
    TScene Scene;
    TProbeButton* B = Scene.Add();
    B->SetAnimation(false);
    const TColor Accent = B->DrawColors().GetAccent();
    B->SetDetail(FXDetailType::Underline);
    // The accent fill shows below the body, moved up by the line width.
    EXPECT_LE(Distance(B->Pixel(70, 32), Accent), 1);
    // With the default line width of 3 the body ends at 35 - 3 = 32, the row checked above; row 28
    // is still the white body.
    EXPECT_LE(Distance(B->Pixel(70, 28), Grey(255)), 1);
    // The underline is taken away first, so accent found in the next check can only come from the
    // pill.
    B->SetDetail(FXDetailType::None);
    B->SetLeftAccentPill(true);
    // 0.6 x 35 = 21 rows from (35 - 21) div 2 = 7.
    EXPECT_LE(Distance(B->Pixel(1, 17), Accent), 1);
    // Row 3 lies above the pill's first row, 7, in the same column, so the colour there has to
    // differ clearly from the accent.
    EXPECT_GT(Distance(B->Pixel(1, 3), Accent), 20);
}

// One click on a toggle runs a fixed sequence: the check changes and OnCheck fires, the state
// flips, OnBeforeModalResult may veto the result, and OnClick comes last.
TEST(Button, ClickOrderOfEventsAndModalResult) {
    TScene Scene;
    TProbeButton* B = Scene.Add(FXButtonKind::Toggle);
    B->SetAutoStateToggle(true);
    B->SetModalResult(6);
    // The handlers read the button's state at the moment they run, so the log shows which changes
    // had already happened and not just the order of the calls.
    B->OnCheck = [B](platform::TPersistent*) {
        B->Events.push_back(B->GetChecked() ? "OnCheck checked" : "OnCheck unchecked");
    };
    B->OnBeforeModalResult = [B](platform::TPersistent*, bool&) {
        B->Events.push_back(B->GetStateEnabled() ? "OnBeforeModalResult, state on"
                                                 : "OnBeforeModalResult, state off");
    };
    B->Click();
    EXPECT_EQ(B->Events, (std::vector<std::string>{"OnCheck checked",
                                                   "OnBeforeModalResult, state on", "OnClick"}));
    EXPECT_EQ(Scene.Form->GetModalResult(), 6);
    EXPECT_EQ(B->ButtonColors().GetColor(false, FXControlState::None),
              ThemeManager->SystemColor->GetAccent())
        << "a checked toggle looks like the accent kind";

    // A handler that clears SendModal leaves the form's result alone.
    Scene.Form->SetModalResult(platform::mrNone);
    // This replaces the logging handler, so the next expected list has no OnBeforeModalResult
    // entry. The form's result was cleared just before, as the 6 of the first click would hide a
    // missing veto.
    B->OnBeforeModalResult = [](platform::TPersistent*, bool& Send) { Send = false; };
    // The toggle is still checked from the first click. With the automatic check off it stays so,
    // and OnCheck therefore logs "checked" a second time.
    B->SetAutomaticCheck(false);
    B->Events.clear();
    B->Click();
    EXPECT_EQ(B->Events, (std::vector<std::string>{"OnCheck checked", "OnClick"}))
        << "no automatic check: OnCheck fires, Checked stays";
    EXPECT_EQ(Scene.Form->GetModalResult(), platform::mrNone);

    // Without a form (no parent at all) the click still fires.
    TComponent Owner(nullptr);
    // This button has an owner but neither parent nor form, so its modal result of 2 has nowhere
    // to go; the click must still run to OnClick.
    auto* Alone = Create<TProbeButton>(&Owner);
    Alone->SetModalResult(2);
    Alone->Click();
    EXPECT_EQ(Alone->Events, (std::vector<std::string>{"OnClick"}));
}

// A menu that only notes where it was opened.
struct TNotedMenu : FXContextMenu {
    // Exists only so that MenuComponent has a component to return; it lives as long as the menu
    // itself.
    TComponent Component{nullptr};
    std::vector<TPoint> Points;
    // Returns at once and opens nothing, so a click in the test does not wait for a menu to close.
    void PopupAtPoint(TPoint Point) override { Points.push_back(Point); }
    TComponent& MenuComponent() override { return Component; }
};

TEST(Button, DropDownAndLinkKinds) {
    TScene Scene;
    TProbeButton* Drop = Scene.Add(FXButtonKind::Dropdown);
    // OnDropDown writes to the probe's own log, which shows that it runs ahead of OnClick.
    Drop->OnDropDown = [Drop](platform::TPersistent*) { Drop->Events.push_back("OnDropDown"); };
    Drop->Click();
    EXPECT_EQ(Drop->Events, (std::vector<std::string>{"OnDropDown", "OnClick"}))
        << "fires without a menu too";
    TNotedMenu Menu;
    Drop->SetDropDown(&Menu);
    Drop->Click();
    ASSERT_EQ(Menu.Points.size(), 1u);
    // The menu opens in screen coordinates at the button's left edge, 5 below its bottom: 35 + 5 =
    // 40.
    EXPECT_EQ(Menu.Points[0], Drop->ClientToScreen({0, 40}));
    // Menu is destroyed before Scene, being declared later, so the button must let go of it while
    // both still exist.
    Drop->SetDropDown(nullptr);

    // Has to be in place before the first click on the link, or that click would reach the real
    // shell.
    TLinkShell Shell;
    TProbeButton* Link = Scene.Add(FXButtonKind::Link);
    EXPECT_EQ(Link->GetCursor(), 32649) << "the hand over a link";
    EXPECT_EQ(Drop->GetCursor(), 0);
    int Links = 0;
    Link->OnOpenLink = [&](platform::TPersistent*) { ++Links; };
    // Of these four only the https address may open. The file address, the plain path and the
    // empty text are refused, yet each click still counts for OnOpenLink.
    for (const wchar_t* URL : {L"https://example.org/", L"file:///C:/Windows/notepad.exe",
                               L"C:\\Windows\\notepad.exe", L""}) {
        Link->SetHyperLinkURL(URL);
        Link->Click();
    }
    // From here the process counts as elevated, so even a web address must not be opened.
    Shell.Elevated = true;
    Link->SetHyperLinkURL(L"http://example.org/");
    Link->Click();
    EXPECT_EQ(Shell.Opened, (std::vector<std::wstring>{L"https://example.org/"}))
        << "only a web address, and never elevated";
    // Four clicks in the loop and the elevated one make 5, though a single address was opened.
    EXPECT_EQ(Links, 5) << "OnOpenLink fires for every click";
}

TEST(Button, CheckedTagOfTheSiblings) {
    TScene Scene;
    TProbeButton* A = Scene.Add(FXButtonKind::Toggle);
    TProbeButton* B = Scene.Add(FXButtonKind::Toggle);
    TProbeButton* C = Scene.Add(FXButtonKind::Toggle);
    A->SetTag(1);
    // The tag is 2^32 + 2, so its low 32 bits are 2. The value shows that the checked tag is cut
    // to 32 bits while the tag itself is wider.
    B->SetTag(0x100000002LL);
    C->SetTag(3);
    EXPECT_EQ(C->GetCheckedTag(), 3) << "none checked: its own tag";
    // Both B and C are checked, as toggles do not switch each other off. The question goes to A,
    // which is unchecked, and the answer comes from B, added before C.
    B->SetChecked(true);
    C->SetChecked(true);
    EXPECT_EQ(A->GetCheckedTag(), 2) << "the first checked, low 32 bits";
    // A button without a parent has no siblings to search and falls back to its own tag.
    TComponent Owner(nullptr);
    auto* Alone = Create<FXButton>(&Owner);
    Alone->SetTag(9);
    EXPECT_EQ(Alone->GetCheckedTag(), 9);
}

TEST(ButtonTiming, StateCaptionRevertsAfterItsDuration) {
    TScene Scene;
    TProbeButton* B = Scene.Add();
    B->SetText(L"Copy");
    B->SetStateText(L"Copied");
    const auto Start = TClock::now();
    B->SetStateEnabled(true);
    EXPECT_EQ(B->CurrentText(), L"Copied");
    // Set again half way: the full duration starts over.
    PumpUntil([&] { return TClock::now() - Start > std::chrono::milliseconds(500); }, 1000);
    // Enabling a state that is already on must restart the timer. Were the first timer left
    // running, it would end about 500 ms from here, well below the 950 checked later.
    B->SetStateEnabled(true);
    const auto Again = TClock::now();
    ASSERT_TRUE(PumpUntil([&] { return !B->GetStateEnabled(); }, 3000));
    const auto After = TClock::now() - Again;
    // The bounds surround the duration of 1000: a little slack below for the timer's grain, more
    // above for a busy machine.
    EXPECT_GE(After, std::chrono::milliseconds(950));
    EXPECT_LE(After, std::chrono::milliseconds(1400));
    EXPECT_EQ(B->CurrentText(), L"Copy");
    EXPECT_FALSE(B->StateTimer().GetEnabled());

    // Duration 0: the state stays until a click turns it off.
    B->SetStateDuration(0);
    B->SetAutoStateToggle(true);
    // The click turns the state on through AutoStateToggle; with a duration of 0 no timer may
    // start, so only the second click ends it.
    B->Click();
    EXPECT_TRUE(B->GetStateEnabled());
    EXPECT_FALSE(B->StateTimer().GetEnabled());
    B->Click();
    EXPECT_FALSE(B->GetStateEnabled());
}

// A key press goes through three messages: key down shows the press, the character comes next, and
// key up ends the press. Whatever repeats come between them, one click must result.
TEST(Button, KeysPressAndClickOnceAndNotWhenDisabled) {
    TScene Scene;
    TProbeButton* B = Scene.Add();
    B->SetAnimation(false);
    // Bit 30 of lParam says that the key was already down, which marks a message as the keyboard's
    // repeat.
    constexpr LPARAM Held = LPARAM{1} << 30;
    for (WPARAM Key : {WPARAM{VK_SPACE}, WPARAM{VK_RETURN}}) {
        B->Events.clear();
        // The messages are sent directly, so no message loop turns the key into a character; the
        // test has to supply the matching one.
        const WPARAM Char = Key == VK_SPACE ? L' ' : L'\r';
        B->Send(WM_KEYDOWN, Key, 1);
        EXPECT_EQ(B->GetInteractionState(), FXControlState::Press);
        B->Send(WM_CHAR, Char, 1);
        // The system's repeats while the key is held.
        for (int i = 0; i < 3; ++i) {
            B->Send(WM_KEYDOWN, Key, Held | 1);
            B->Send(WM_CHAR, Char, Held | 1);
        }
        // Bits 31 and 30 are set, as the system does for a key being released, with a repeat count
        // of 1.
        B->Send(WM_KEYUP, Key, 0xC0000001);
        EXPECT_EQ(B->GetInteractionState(), FXControlState::None);
        EXPECT_EQ(B->Events, (std::vector<std::string>{"OnClick"}));
    }
    B->Events.clear();
    B->SetEnabled(false);
    EXPECT_FALSE(B->CanFocus());
    // The system would not send keys to a button without the focus. These are forced on it to show
    // that the button itself refuses them.
    B->Send(WM_KEYDOWN, VK_SPACE, 1);
    B->Send(WM_CHAR, L' ', 1);
    EXPECT_EQ(B->GetInteractionState(), FXControlState::None);
    EXPECT_TRUE(B->Events.empty());
}

TEST(Button, ReturnPressesTheDefaultWhereNoOtherButtonHasTheFocusEscapeTheCancel) {
    TScene Scene;
    TProbeButton* Default = Scene.Add();
    TProbeButton* Cancel = Scene.Add();
    TProbeButton* Other = Scene.Add();
    Default->SetDefault(true);
    Cancel->SetCancel(true);
    // The host takes the focus in several cases, and the form has to be shown, since a hidden
    // window cannot get it.
    Scene.Host->SetTabStop(true); // a control that is no button
    Scene.Form->Show();
    struct TCase {
        platform::TWinControl* Focused;
        WORD Key;
        TProbeButton* Pressed; // by the form; none: the key goes on to the focused control
    };
    // Return goes to the default button only while no button has the focus: with Other or Default
    // focused the form leaves the key alone. Escape reaches the cancel button even then, and Space
    // is never taken by the form.
    const TCase Cases[] = {
        {Scene.Host, VK_RETURN, Default}, {Other, VK_RETURN, nullptr},
        {Default, VK_RETURN, nullptr},    {Scene.Host, VK_ESCAPE, Cancel},
        {Other, VK_ESCAPE, Cancel},       {Scene.Host, VK_SPACE, nullptr},
    };
    for (const TCase& Case : Cases) {
        for (TProbeButton* B : {Default, Cancel, Other})
            B->Events.clear();
        Case.Focused->SetFocus();
        // A result of 1 says that the form used the key, 0 that the focused control still has to
        // handle it.
        EXPECT_EQ(Case.Focused->Perform(platform::CN_KEYDOWN, Case.Key), Case.Pressed ? 1 : 0)
            << Case.Focused->GetName() << " " << Case.Key;
        for (TProbeButton* B : {Default, Cancel, Other})
            EXPECT_EQ(B->Events.size(), B == Case.Pressed ? 1u : 0u) << Case.Key;
    }

    // A button that cannot take the focus is pressed by no key; Escape without a cancel
    // button closes the form only when asked to.
    Default->SetEnabled(false);
    // One button is disabled and the other hidden, which covers both ways of being unable to take
    // the focus.
    Cancel->Hide();
    EXPECT_EQ(Scene.Host->Perform(platform::CN_KEYDOWN, VK_RETURN), 0);
    EXPECT_EQ(Scene.Host->Perform(platform::CN_KEYDOWN, VK_ESCAPE), 0);
    int Closes = 0;
    // The handler counts the question and refuses it, so the scene's form stays open for the rest
    // of the test.
    Scene.Form->OnCloseQuery = [&](platform::TPersistent*, bool& CanClose) {
        ++Closes;
        CanClose = false;
    };
    Scene.Form->SetCloseOnEscape(true);
    EXPECT_EQ(Scene.Host->Perform(platform::CN_KEYDOWN, VK_ESCAPE), 1);
    // The close question may arrive only through the message loop after the key has been answered,
    // so the test pumps for it.
    EXPECT_TRUE(PumpUntil([&] { return Closes == 1; }, 1000)) << "as the close box closes";
    EXPECT_TRUE(Default->Events.empty());
    Scene.Form->Hide();
}

TEST(Button, AFocusedButtonThatHidesOrTurnsDisabledHandsTheFocusToItsForm) {
    TScene Scene;
    TProbeButton* B = Scene.Add();
    Scene.Form->Show();
    // Three ways for the button to lose its place: hidden itself, disabled, or hidden along with
    // its container.
    const std::function<void()> Leaves[] = {
        [&] { B->Hide(); }, [&] { B->SetEnabled(false); },
        [&] { Scene.Host->Hide(); }, // the container it lies in
    };
    for (const auto& Leave : Leaves) {
        // Undoes whatever the previous round did, in full, before the button can take the focus
        // again.
        B->Show();
        B->SetEnabled(true);
        Scene.Host->Show();
        B->SetFocus();
        ASSERT_TRUE(B->Focused());
        Leave();
        // Asks the system who has the focus; the next check asks the form for its own record. The
        // two must agree that no control holds it.
        EXPECT_EQ(GetFocus(), Scene.Form->Handle()) << "keys still reach the form";
        EXPECT_EQ(Scene.Form->GetActiveControl(), nullptr);
    }
    Scene.Form->Hide();
}

TEST(Button, AKeyPressEndsWhenTheFocusLeavesBeforeTheKeyIsReleased) {
    TScene Scene;
    TProbeButton* B = Scene.Add();
    B->SetAnimation(false);
    // Space held, then Tab, or a window the click opened, takes the focus: the key-up goes
    // elsewhere, and the button must not stay pressed.
    B->Send(WM_KEYDOWN, VK_SPACE, 1);
    ASSERT_EQ(B->GetInteractionState(), FXControlState::Press);
    // Sent by hand, with no other window involved, so the button can learn of the end of the press
    // from this message alone.
    B->Send(WM_KILLFOCUS);
    EXPECT_EQ(B->GetInteractionState(), FXControlState::None);
    EXPECT_EQ(B->PaintBackColor(), Grey(255)) << "the body at rest";

    // A press of the mouse, which holds the capture, is not ended by the focus.
    B->Hover();
    B->Press();
    ASSERT_EQ(B->GetInteractionState(), FXControlState::Press);
    // The same message as before, now during a mouse press: the capture still guarantees a
    // release, so the press has to last.
    B->Send(WM_KILLFOCUS);
    EXPECT_EQ(B->GetInteractionState(), FXControlState::Press);
    B->Release();
}

TEST(Button, MouseClickFiresOnReleaseInside) {
    TScene Scene;
    TProbeButton* B = Scene.Add();
    B->Hover();
    EXPECT_EQ(B->GetInteractionState(), FXControlState::Hover);
    B->Press();
    EXPECT_EQ(B->GetInteractionState(), FXControlState::Press);
    // Without RepeatWhenPressed the press alone fires nothing.
    EXPECT_TRUE(B->Events.empty());
    B->Release();
    EXPECT_EQ(B->Events, (std::vector<std::string>{"OnClick"}));
    // The pointer is still over the button after the release, so the state falls back to hover and
    // not to rest.
    EXPECT_EQ(B->GetInteractionState(), FXControlState::Hover);
}

TEST(ButtonTiming, AutoRepeatTimingAndItsEnds) {
    TScene Scene;
    TProbeButton* B = Scene.Add();
    // With repeat on, the click fires while the mouse is held: once after a longer first delay,
    // then at short intervals, and once more on release.
    B->SetRepeatWhenPressed(true);
    B->Hover();
    const auto Start = TClock::now();
    B->Press();
    ASSERT_TRUE(PumpUntil([&] { return B->ClickTimes.size() >= 5; }, 3000));
    const auto First = B->ClickTimes[0] - Start;
    EXPECT_GE(First, std::chrono::milliseconds(480));
    EXPECT_LE(First, std::chrono::milliseconds(800));
    // Five clicks have four gaps between them. Their mean is tested, so one late tick on a busy
    // machine does not fail the test.
    const auto Next = (B->ClickTimes[4] - B->ClickTimes[0]) / 4;
    EXPECT_GE(Next, std::chrono::milliseconds(40));
    EXPECT_LE(Next, std::chrono::milliseconds(120));
    B->Release(); // the release's own click
    // Counted after the release, whose own click is already in the list; a later entry could only
    // come from a repeat.
    const size_t AtRelease = B->ClickTimes.size();
    // The condition is never met, so this simply pumps for the whole time, long enough for several
    // repeats at the mean of at most 120 ms allowed above.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(B->ClickTimes.size(), AtRelease) << "release stops it";

    // A capture taken away ends the press and the repeat.
    B->ClickTimes.clear();
    B->Press();
    ASSERT_TRUE(PumpUntil([&] { return !B->ClickTimes.empty(); }, 2000));
    // Takes the capture away with no mouse release, as another window might.
    ReleaseCapture();
    const size_t AtLoss = B->ClickTimes.size();
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(B->ClickTimes.size(), AtLoss) << "capture loss stops it";
    EXPECT_NE(B->GetInteractionState(), FXControlState::Press);
}

TEST(Button, AutoRepeatStopsWhenAClickOpensAModalWindow) {
    TScene Scene;
    TProbeButton* B = Scene.Add();
    B->SetRepeatWhenPressed(true);
    TComponent Owner(nullptr);
    // Depth counts the handlers running at this moment and Deepest its peak; a repeat that fired
    // inside the dialog's message loop would raise Deepest to 2.
    int Modals = 0, Depth = 0, Deepest = 0;
    B->OnClick = [&](platform::TPersistent*) {
        ++Modals;
        Deepest = std::max(Deepest, ++Depth);
        auto* Dialog = Create<TForm>(&Owner);
        auto* Closer = Create<platform::TTimer>(&Owner);
        Closer->SetInterval(300);
        // Ends the dialog from within its own message loop. The timer switches itself off first,
        // so it acts once.
        Closer->OnTimer = [Dialog, Closer](platform::TPersistent*) {
            Closer->SetEnabled(false);
            Dialog->SetModalResult(platform::mrOk);
        };
        Dialog->ShowModal();
        --Depth;
    };
    B->Hover();
    B->Press();
    // Depth returning to 0 shows that ShowModal has come back and the click handler is done.
    ASSERT_TRUE(PumpUntil([&] { return Modals > 0 && Depth == 0; }, 3000));
    PumpUntil([] { return false; }, 700);
    EXPECT_EQ(Modals, 1) << "no repeat after a modal window";
    EXPECT_EQ(Deepest, 1) << "never entered again";
    B->Release();
}

TEST(Button, TransitionBlendsAndEndsWithoutParentOrButton) {
    TScene Scene;
    TProbeButton* B = Scene.Add();
    std::vector<int> Positions;
    // Records the position only on frames painted during a transition; a frame painted at rest
    // would add a value that has no place in the sequence.
    B->OnPaintBuffer = [&](platform::TPersistent*) {
        if (B->AnimationRunning())
            Positions.push_back(B->AnimationPosition());
    };
    B->Hover();
    EXPECT_TRUE(B->AnimationRunning());
    ASSERT_TRUE(Settle(*B));
    ASSERT_FALSE(Positions.empty());
    EXPECT_TRUE(std::is_sorted(Positions.begin(), Positions.end())) << "blends forward";
    EXPECT_EQ(B->PaintBackColor(), Grey(245));

    // Taken off its parent mid-way: the running mark still clears, and it animates again.
    B->Perform(platform::CM_MOUSELEAVE);
    ASSERT_TRUE(B->AnimationRunning());
    B->SetParent(nullptr);
    ASSERT_TRUE(Settle(*B)) << "the mark clears without a parent";
    B->SetParent(Scene.Host);
    B->Perform(platform::CM_MOUSEENTER);
    // Were the running mark left set by the lost parent, a new transition could not be told from
    // the old one; the Settle before and this check cover both halves.
    EXPECT_TRUE(B->AnimationRunning());
    ASSERT_TRUE(Settle(*B));

    // Freed mid-way: the transition ends without touching it. The button lives in storage
    // that is filled with a pattern once it is destroyed, so any write to it shows (and any
    // call through it crashes).
    alignas(TProbeButton) static unsigned char Storage[sizeof(TProbeButton)];
    for (int i = 0; i < 5; ++i) {
        // There is no owner, so nothing else tries to free this button; the test ends its life by
        // calling the destructor itself.
        auto* Doomed = new (Storage) TProbeButton(nullptr);
        Doomed->SetParent(Scene.Host);
        Doomed->SetButtonKind(FXButtonKind::Dropdown);
        Doomed->HandleNeeded();
        Doomed->Perform(platform::CM_MOUSEENTER);
        ASSERT_TRUE(Doomed->AnimationRunning());
        Doomed->~TProbeButton();
        std::memset(Storage, 0xA5, sizeof(Storage));
        // Gives whatever the transition left behind time to run against the filled storage before
        // the bytes are compared.
        PumpUntil([] { return false; }, 60);
        EXPECT_TRUE(std::all_of(std::begin(Storage), std::end(Storage), [](unsigned char C) {
            return C == 0xA5;
        })) << "the freed button was written to";
    }
}

TEST(Button, DropDownChevronSinksOnPress) {
    TScene Scene;
    TProbeButton* B = Scene.Add(FXButtonKind::Dropdown);
    B->Hover();
    // The hover has to settle first, so that the offset measured later comes from the press and
    // not from a running transition.
    ASSERT_TRUE(Settle(*B));
    B->Press();
    ASSERT_TRUE(Settle(*B));
    EXPECT_GT(B->ArrowOffset(), 0) << "sunk by up to an eighth of a line";
    B->Release();
    ASSERT_TRUE(Settle(*B));
    EXPECT_EQ(B->ArrowOffset(), 0) << "back up";
}

TEST(Button, LineWidthAndImageScaleFromOutsideStopAtWhatAScreenShows) {
    TScene Scene;
    TProbeButton* B = Scene.Add();
    B->SetAnimation(false);
    B->SetDetail(FXDetailType::Outline);
    // The outline and the image make both values take part in painting, so the Repaint below
    // really tries the extreme sizes.
    B->GetImage()->SetEnabled(true);
    const double Inf = std::numeric_limits<double>::infinity();
    const struct {
        // Set goes to both properties; the other two are what each should read back. The rows
        // depend on their order, as the refused -1 expects the maximum left by the row before it.
        double Set, LineWidth, ImageScale;
    } Cases[] = {
        {4.5, 4.5, 4.5},
        {1e10, MaxButtonLineWidth, MaxButtonImageScale},
        {Inf, MaxButtonLineWidth, MaxButtonImageScale},
        {-1, MaxButtonLineWidth, MaxButtonImageScale}, // refused: the last value stays
    };
    for (const auto& C : Cases) {
        // The call reports success even for the refused -1, so a refusal can be seen only by
        // reading the value back.
        ASSERT_TRUE(platform::SetPropValue(*B, L"LineWidth", C.Set));
        ASSERT_TRUE(platform::SetPropValue(*B, L"ImageScale", C.Set));
        EXPECT_EQ(B->GetLineWidth(), C.LineWidth) << C.Set;
        EXPECT_EQ(B->GetImageScale(), C.ImageScale) << C.Set;
        EXPECT_NO_THROW(B->Repaint()) << C.Set;
    }
    // A rescale keeps the width within the same bound.
    B->ScaleChanged(2.0f);
    EXPECT_EQ(B->GetLineWidth(), MaxButtonLineWidth);
}
