/*
 * Checks a check box in a live form: its layout rectangles, the events of mouse and keyboard, the
 * timed drawing of its mark, its colours and its named properties. A probe subclass reads pixels
 * of the last frame and can advance the animation by hand, so paint tests need not wait for
 * timers. The scene makes no window until Show is called, so tests that send messages or read
 * pixels show it first. Expected rectangles come from the measured width of the box glyph, while
 * the mark's points are computed from the box's band by the same proportions as it is drawn.
 */
#include <windows.h>

#include "platform/application.h"
#include "platform/forms.h"
#include "tests/win/control_scene.h"
#include "tests/win/ui_test_support.h"
#include "toolkit/controls/check_box.h"
#include "toolkit/drawing/glyphs.h"
#include "toolkit/theme/theme_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

using namespace quill;
using platform::Create;
using platform::TComponent;
using platform::TForm;
using testing_support::PumpUntil;

namespace {

// Red goes into the low byte, as in a Windows COLORREF: Rgb(50, 170, 255) is 0xFFAA32. A channel
// above 255 would spill into its neighbour.
constexpr TColor Rgb(int R, int G, int B) {
    return TColor(R | (G << 8) | (B << 16));
}

// Adds up the differences of the three channels, so the result runs from 0 to 765. From (50, 170,
// 255) to (75, 195, 255) it is 25 + 25 + 0 = 50.
int Distance(TColor A, TColor B) {
    int Sum = 0;
    for (int Shift : {0, 8, 16})
        Sum += std::abs(int((A >> Shift) & 0xFF) - int((B >> Shift) & 0xFF));
    return Sum;
}

// A check box that reads its last frame, counts its paints and can be ticked by hand.
class TProbeBox : public FXCheckBox {
public:
    using FXCheckBox::AnimationStep;
    using FXCheckBox::FocusLineVisible;
    using FXCheckBox::FXCheckBox;
    using FXCheckBox::ScaleChanged;
    // Raised once per call of PaintBuffer; a test sets it to 0 before the span it wants to
    // measure.
    int Paints = 0;

    TColor Pixel(int X, int Y) {
        return GetPixel(FrontBuffer().GetCanvas().GetHandle(), X, Y) & 0xFFFFFF;
    }
    // How many pixels of a rectangle lie within Tolerance of a colour.
    int Count(const TRect& R, TColor Colour, int Tolerance = 24) {
        // Right and Bottom are not part of the rectangle, and an empty one gives 0. The tolerance
        // is compared with the sum over the channels, so 24 allows about 8 for each.
        int N = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X)
                N += Distance(Pixel(X, Y), Colour) <= Tolerance;
        return N;
    }
    // The pixel of a rectangle farthest from the background: the colour something is drawn in.
    TColor InkIn(const TRect& R) {
        // Starting from the background means that a rectangle with nothing drawn returns the
        // background itself. Of equally distant pixels the first in reading order wins.
        TColor Best = Background();
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X)
                if (Distance(Pixel(X, Y), Background()) > Distance(Best, Background()))
                    Best = Pixel(X, Y);
        return Best;
    }
    void Send(UINT Msg, WPARAM W = 0, LPARAM L = 0) { SendMessageW(Handle(), Msg, W, L); }
    // The move comes first, as with a real mouse, so the box already knows where the pointer is
    // when the button goes down.
    void ClickAt(int X, int Y) {
        Send(WM_MOUSEMOVE, 0, MAKELPARAM(X, Y));
        Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(X, Y));
        Send(WM_LBUTTONUP, 0, MAKELPARAM(X, Y));
    }
    // Sends the character message alone, with no key down or up. Repeat sets bit 30 of lParam, the
    // mark of a key that was already held.
    void Type(wchar_t Key, bool Repeat = false) {
        Send(WM_CHAR, Key, Repeat ? (LPARAM(1) << 30) | 1 : 1);
    }
    // Runs the remaining ticks at once with no messages pumped; it does nothing if no animation is
    // running. A full run takes 20 steps.
    void FinishAnimation() {
        while (Animating())
            AnimationStep();
    }

protected:
    void PaintBuffer() override {
        ++Paints;
        FXCheckBox::PaintBuffer();
    }
};

// No window exists until Show, so a test can set up a box before its first paint.
struct TScene : testing_support::TControlScene {
    explicit TScene(bool Dark = false)
        : TControlScene({.Dark = Dark, .HostColor = THostColor::Theme, .MakeWindow = false}) {}
    // Only the position is set, and the size stays at its default of 180 x 30. Tops of 10, 50 and
    // 90 therefore put several boxes below each other without overlap.
    TProbeBox* Add(int Top = 10) {
        auto* Box = Create<TProbeBox>(&Owner);
        Box->SetParent(Host);
        Box->SetLeft(10);
        Box->SetTop(Top);
        return Box;
    }
    void Show() { Form->Show(); }
};

// The width of the box glyph at the icon font's size.
int BoxWidth(FXCheckBox& Box) {
    // Measured with the box's own icon font, so the expected sizes follow the fonts of the
    // machine. The result is out of date once that font changes.
    return MeasureGlyph(glyph::Checkbox, Box.IconFont().GetHeight(), Box.IconFont().GetName()).cx;
}

// The corners of the check mark of a box band, as the mark is drawn.
struct TMark {
    // P1 is the start of the short stroke, P2 the corner and P3 the end of the long stroke.
    TPoint P1, P2, P3;
};
// The mark sits in a square as wide as the band and centred on its height, with whole-number
// division. A band of 30 x 30 has its centre at (15, 15), which gives P1 (10, 14), P2 (13, 18) and
// P3 (20, 11).
TMark MarkOf(const TRect& Icon) {
    const int W = Icon.Width();
    const int Top = Icon.Top + Icon.Height() / 2 - W / 2;
    const TPoint C{Icon.Left + W / 2, Top + W / 2};
    return {{C.X - W / 6, C.Y - W / 18}, {C.X - W / 12, C.Y + W / 10}, {C.X + W / 6, C.Y - W / 7}};
}
// The extra 1 makes up for the excluded right and bottom edges: R = 1 covers 3 x 3 pixels, and R =
// 0 just the point itself.
TRect Around(TPoint P, int R = 1) {
    return {P.X - R, P.Y - R, P.X + R + 1, P.Y + R + 1};
}
// Rounds down for positive points: between (13, 18) and (20, 11) it gives (16, 14).
TPoint Middle(TPoint A, TPoint B) {
    return {(A.X + B.X) / 2, (A.Y + B.Y) / 2};
}

} // namespace

TEST(CheckBoxLayout, BoxBandAndCaptionInEachLayout) {
    TScene S;
    TProbeBox* Box = S.Add();
    S.Show();
    const int g = BoxWidth(*Box);
    ASSERT_GT(g, 10);
    EXPECT_EQ(Box->IconFont().GetSize(), 16);
    // The band is the glyph plus the default spacing of 6 on both sides, g + 12. The caption
    // starts one more spacing further on, at g + 18.
    EXPECT_EQ(Box->IconRect, (TRect{0, 0, g + 12, 30})) << "the size after construction";
    EXPECT_EQ(Box->TextRect, (TRect{g + 18, 0, 180, 30}));
    EXPECT_EQ(Box->TextLayout(), FXLayout::Beginning);

    struct Case {
        FXDrawLayout Layout;
        TRect Icon, Text;
        FXLayout Align;
    };
    Box->SetBounds(10, 10, 200, 100);
    // Centres the box across the control for the two layouts that stack it with the caption.
    const int x = (200 - g) / 2;
    // With g = 20 the four bands are: left 0 to 32 with the caption from 38; right 174 to 200 with
    // the caption up to 162; top 0 to 20 with the caption from 38; bottom 80 to 100 with the
    // caption up to 62.
    const Case Cases[] = {
        {FXDrawLayout::Left, {0, 0, g + 12, 100}, {g + 18, 0, 200, 100}, FXLayout::Beginning},
        // The band is g + 6 wide, and the caption ends 12 before it.
        {FXDrawLayout::Right,
         {200 - g - 6, 0, 200, 100},
         {0, 0, 200 - g - 18, 100},
         FXLayout::Beginning},
        {FXDrawLayout::Top, {x, 0, x + g, g}, {0, g + 18, 200, 100}, FXLayout::Center},
        // The caption ends above the box and its spacing.
        {FXDrawLayout::Bottom,
         {x, 100 - g, x + g, 100},
         {0, 0, 200, 100 - g - 18},
         FXLayout::Center},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(int(C.Layout));
        Box->SetLayout(C.Layout);
        EXPECT_EQ(Box->IconRect, C.Icon);
        EXPECT_EQ(Box->TextRect, C.Text);
        EXPECT_EQ(Box->TextLayout(), C.Align);
    }
    // The loop ended on the bottom layout, so these rectangles still belong to it.
    EXPECT_LE(Box->TextRect.Bottom, 100 - g - 12) << "the caption never reaches the band";
    // A value outside the enumeration must be ignored, leaving the layout set last.
    Box->SetLayout(static_cast<FXDrawLayout>(9));
    EXPECT_EQ(Box->GetLayout(), FXDrawLayout::Bottom) << "no such layout";
}

TEST(CheckBoxLayout, AnIconSitsBetweenBoxAndCaptionAndScalesWithTheFont) {
    TScene S;
    TProbeBox* Box = S.Add();
    Box->SetBounds(10, 10, 300, 120);
    // A spacing other than the default shows which distances depend on it: here the band is g + 8,
    // and the icon follows 4 later at g + 12.
    Box->SetTextSpacing(4);
    Box->GetImage()->SetEnabled(true);
    S.Show();
    const int g = BoxWidth(*Box);
    // Measures a text line independently of the box, in a memory device context. The old font is
    // selected back before the context is deleted, so the box's font is no longer in use there.
    HDC DC = CreateCompatibleDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, Box->TextFont().GetHandle());
    SIZE Line{};
    GetTextExtentPoint32W(DC, L"ABC...", 6, &Line);
    SelectObject(DC, Old);
    DeleteDC(DC);
    // The icon's side is the line height times the default scale of 1.5. A half is rounded to the
    // even number in the default rounding mode: 15 gives 22.5 and so 22.
    const int s = static_cast<int>(std::nearbyint(Line.cy * 1.5));

    EXPECT_EQ(Box->ImageRect, (TRect{g + 12, 0, g + 12 + s, 120}));
    // One spacing of 4 after the icon: g + 12 + s + 4.
    EXPECT_EQ(Box->TextRect.Left, g + 16 + s);
    Box->SetLayout(FXDrawLayout::Top);
    // The same distances as before, now counted downwards, with the icon's band as wide as the
    // control.
    EXPECT_EQ(Box->ImageRect, (TRect{0, g + 12, 300, g + 12 + s}));
    EXPECT_EQ(Box->TextRect.Top, g + 16 + s);
    Box->GetImage()->SetEnabled(false);
    EXPECT_EQ(Box->ImageRect, TRect{});
    // With the icon gone the caption moves up to three spacings after the glyph, g + 3 x 4, though
    // only the image descriptor was touched.
    EXPECT_EQ(Box->TextRect.Top, g + 12) << "the descriptor's change lays the box out";

    // Twice the pixels per inch: the font, the spacing and the icon double, once each.
    Box->GetImage()->SetEnabled(true);
    Box->SetLayout(FXDrawLayout::Left);
    // Taken before the rescale, so that a font scaled twice would show as four times the height.
    const int Height = Box->IconFont().GetHeight();
    Box->ScaleChanged(2.0f);
    EXPECT_EQ(Box->IconFont().GetHeight(), 2 * Height);
    EXPECT_EQ(Box->GetTextSpacing(), 8);
    // The spacing is now 8, so the band is the newly measured glyph plus 2 x 8.
    EXPECT_EQ(Box->IconRect.Width(), BoxWidth(*Box) + 16);
    // Glyph and line sizes do not double exactly when a font does, so the icon's side is allowed
    // to differ by 3.
    EXPECT_NEAR(Box->ImageRect.Width(), 2 * s, 3);
}

TEST(CheckBoxInput, ClickKeysAndTheirEventsInOrder) {
    TScene S;
    TProbeBox* Box = S.Add();
    // Collects the events of one step as text. The state is read inside the handlers, so
    // "click:unchecked value:checked" proves that OnClick runs before the toggle and OnChangeValue
    // after it.
    std::wstring Log;
    auto Name = [&] {
        switch (Box->GetState()) {
        case FXCheckBoxState::Checked:
            return L"checked";
        case FXCheckBoxState::Unchecked:
            return L"unchecked";
        case FXCheckBoxState::Grayed:
            return L"grayed";
        }
        return L"?";
    };
    Box->OnClick = [&](platform::TPersistent*) { Log += std::wstring(L"click:") + Name() + L" "; };
    Box->OnChangeValue = [&](platform::TPersistent*) {
        Log += std::wstring(L"value:") + Name() + L" ";
    };
    // OnChange marks a change made by the user; a state set from code raises only OnChangeValue.
    Box->OnChange = [&](platform::TPersistent*) { Log += L"change "; };
    S.Show();

    struct Step {
        const wchar_t* Name;
        void (*Act)(TProbeBox&);
        const wchar_t* Expected;
    };
    // The steps share one box and run in order, so each starts from the state the one before left.
    // The first two toggle to checked and back, space and enter do the same again, and the box
    // reaches the gray step unchecked.
    const Step Steps[] = {
        {L"click", [](TProbeBox& B) { B.ClickAt(5, 5); }, L"click:unchecked value:checked change "},
        {L"click on the caption", [](TProbeBox& B) { B.ClickAt(120, 15); },
         L"click:checked value:unchecked change "},
        {L"space", [](TProbeBox& B) { B.Type(L' '); }, L"value:checked change "},
        {L"enter", [](TProbeBox& B) { B.Type(L'\r'); }, L"value:unchecked change "},
        {L"a held space repeats nothing", [](TProbeBox& B) { B.Type(L' ', true); }, L""},
        {L"another key", [](TProbeBox& B) { B.Type(L'x'); }, L""},
        {L"grayed in the cycle",
         [](TProbeBox& B) {
             // With gray allowed the cycle has three states: unchecked, checked, grayed and back,
             // hence three characters.
             B.SetAllowGrayed(true);
             B.Type(L' ');
             B.Type(L' ');
             B.Type(L' ');
         },
         L"value:checked change value:grayed change value:unchecked change "},
        {L"set from code: no user change", [](TProbeBox& B) { B.SetChecked(true); },
         L"value:checked "},
        {L"the same state again", [](TProbeBox& B) { B.SetState(FXCheckBoxState::Checked); }, L""},
        {L"disabled: no toggle by click or key",
         [](TProbeBox& B) {
             // The messages are sent straight to the window, so they arrive although it is
             // disabled. OnClick still runs, but the state stays checked, which the last line of
             // the test confirms.
             B.SetEnabled(false);
             B.ClickAt(5, 5);
             B.Type(L' ');
             B.Type(L'\r');
         },
         L"click:checked "},
    };
    for (const Step& St : Steps) {
        SCOPED_TRACE(St.Name);
        Log.clear();
        St.Act(*Box);
        EXPECT_EQ(Log, St.Expected);
    }
    EXPECT_TRUE(Box->GetChecked());
}

// A handler may free the box (a page that closes on a choice): the events after it do not run,
// by click or by key.
TEST(CheckBoxInput, AHandlerThatFreesTheBoxEndsTheClick) {
    TScene S;
    S.Show();
    enum class TFreer { Click, Value, Change };
    // Covers five cases, three events by mouse and two by key, each with a box of its own, as the
    // box does not survive its round.
    for (const TFreer Freer : {TFreer::Click, TFreer::Value, TFreer::Change}) {
        for (const bool ByKey : {false, true}) {
            if (ByKey && Freer == TFreer::Click)
                continue; // a key toggles without a click
            // Gives each case its own number in a failure message: Change by key is 2 x 2 + 1 = 5.
            SCOPED_TRACE(int(Freer) * 2 + ByKey);
            TProbeBox* Box = S.Add();
            bool Freed = false, RanAfter = false;
            // Builds one handler per event. The one whose turn it is frees the box, and a handler
            // that runs after that records the mistake.
            auto FreeIf = [&](TFreer When) {
                // When is captured by value because it is a parameter and gone once FreeIf
                // returns; the other names live in the loop's body until the round is over.
                return [&, When](platform::TPersistent*) {
                    if (Freed)
                        RanAfter = true;
                    else if (When == Freer)
                        Freed = true, S.Owner.FreeComponent(Box);
                };
            };
            Box->OnClick = FreeIf(TFreer::Click);
            Box->OnChangeValue = FreeIf(TFreer::Value);
            Box->OnChange = FreeIf(TFreer::Change);
            if (ByKey) {
                Box->SetFocus();
                // Only the handle is used for the call, and the message itself may destroy the
                // box, so Box must not be touched after this.
                SendMessageW(Box->Handle(), WM_CHAR, L' ', 1);
            } else {
                Box->ClickAt(5, 5);
            }
            // Pumps for a moment, so that anything still queued for the freed box would come up
            // before the flags are checked.
            PumpUntil([] { return false; }, 20);
            EXPECT_FALSE(RanAfter);
            ASSERT_TRUE(Freed); // else its handlers would outlive what they refer to
        }
    }
}

TEST(CheckBoxInput, TabSkipsADisabledBoxAndSpaceTogglesTheFocusedOne) {
    TScene S;
    TProbeBox* First = S.Add(10);
    TProbeBox* Disabled = S.Add(50);
    TProbeBox* Last = S.Add(90);
    Disabled->SetEnabled(false);
    // Chosen before the form is shown, so that the form gives this box the focus when it opens.
    S.Form->SetActiveControl(First);
    S.Show();
    ASSERT_TRUE(PumpUntil([&] { return First->Focused(); }, 2000));

    // Posts the keys where other tests send them, because moving by Tab and turning Space into a
    // character are done in the message loop, which a sent message would bypass.
    auto Key = [](HWND To, WORD Code, UINT Scan) {
        // The low word is the repeat count and the scan code starts at bit 16, so Tab gives
        // 0x000F0001. The release adds bits 30 and 31, giving 0xC00F0001.
        PostMessageW(To, WM_KEYDOWN, Code, 1 | (Scan << 16));
        PostMessageW(To, WM_KEYUP, Code, 1 | (Scan << 16) | (3u << 30));
        testing_support::PumpUntil([] { return false; }, 50);
    };
    Key(First->Handle(), VK_TAB, 0x0F);
    EXPECT_TRUE(Last->Focused()) << "the disabled box takes no focus";
    EXPECT_TRUE(Last->FocusLineVisible());
    // Space goes to the box that has just taken the focus; the other two are checked to have
    // stayed as they were.
    Key(Last->Handle(), VK_SPACE, 0x39);
    EXPECT_TRUE(Last->GetChecked());
    EXPECT_FALSE(First->GetChecked());
    EXPECT_FALSE(Disabled->GetChecked());

    Last->ClickAt(5, 5);
    EXPECT_FALSE(Last->GetChecked());
    EXPECT_FALSE(Last->FocusLineVisible()) << "a mouse press hides the focus line";
}

TEST(CheckBoxInput, TheHandShowsOnlyOverTheBoxAndOnlyWhenAutomatic) {
    TScene S;
    TProbeBox* Box = S.Add();
    S.Show();
    constexpr int Hand = 32649;
    // The hand belongs to the box's band alone. Its right edge is excluded, so the last column
    // inside and the first one outside are both tried.
    const struct {
        int X;
        bool Automatic;
        int Expected;
    } Cases[] = {{5, true, Hand},
                 {100, true, 0},
                 {Box->IconRect.Right - 1, true, Hand},
                 {Box->IconRect.Right, true, 0},
                 {5, false, 0}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.X << (C.Automatic ? " automatic" : ""));
        // Clears the hand left by an earlier case, which would otherwise pass for a fresh one.
        Box->SetCursor(0);
        Box->SetAutomaticCursorPointer(C.Automatic);
        Box->Send(WM_MOUSEMOVE, 0, MAKELPARAM(C.X, 15));
        EXPECT_EQ(Box->GetCursor(), C.Expected);
    }
}

TEST(CheckBoxState, GrayedAllowAndCheckedRules) {
    TScene S;
    TProbeBox* Box = S.Add();
    int Values = 0;
    Box->OnChangeValue = [&](platform::TPersistent*) { ++Values; };
    S.Show();
    // Gray can be set from code while AllowGrayed still has its default of false; that setting
    // governs the user's cycle.
    Box->SetState(FXCheckBoxState::Grayed);
    EXPECT_TRUE(Box->GetChecked()) << "grayed reads as checked";
    EXPECT_FALSE(Box->Animating()) << "grayed never animates";
    Box->SetAllowGrayed(true);
    // The change to gray above has already been counted, so the counter starts again here.
    Values = 0;
    Box->SetAllowGrayed(false);
    EXPECT_EQ(Box->GetState(), FXCheckBoxState::Unchecked);
    EXPECT_EQ(Values, 0) << "no value event when AllowGrayed drops the grayed state";
    Box->SetState(static_cast<FXCheckBoxState>(5));
    EXPECT_EQ(Box->GetState(), FXCheckBoxState::Unchecked) << "no such state";
    EXPECT_EQ(Values, 0);
}

// The mark is animated only where it newly appears, from unchecked to checked. Any other change, a
// switched-off animation or a form being read shows the final look, status 100, at once.
TEST(CheckBoxAnimation, OnlyALiveUncheckedToCheckedChangeAnimatesAndItTakesTwentyTicks) {
    TScene S;
    TProbeBox* Box = S.Add();
    S.Show();
    Box->SetChecked(true);
    EXPECT_TRUE(Box->Animating());
    // No message has been pumped yet, so no tick can have run.
    EXPECT_EQ(Box->AnimationStatus(), 0);
    Box->Paints = 0;
    ASSERT_TRUE(PumpUntil([&] { return !Box->Animating(); }, 5000));
    EXPECT_EQ(Box->AnimationStatus(), 100);
    // The status rises by 5 per tick, so 100 / 5 = 20 ticks, and each must paint exactly once.
    EXPECT_EQ(Box->Paints, 20) << "one frame per tick";

    const struct {
        const wchar_t* Name;
        void (*Setup)(TProbeBox&);
        FXCheckBoxState From, To;
    } Still[] = {
        {L"grayed to checked", [](TProbeBox&) {}, FXCheckBoxState::Grayed,
         FXCheckBoxState::Checked},
        {L"checked to unchecked", [](TProbeBox&) {}, FXCheckBoxState::Checked,
         FXCheckBoxState::Unchecked},
        {L"animation off", [](TProbeBox& B) { B.SetAnimationEnabled(false); },
         FXCheckBoxState::Unchecked, FXCheckBoxState::Checked},
    };
    for (const auto& C : Still) {
        SCOPED_TRACE(C.Name);
        TProbeBox* Other = S.Add(60);
        S.Show();
        // Runs before the starting state is set, on a fresh box for each case.
        C.Setup(*Other);
        Other->SetState(C.From);
        // Reaching the starting state may itself animate, as it does for checked. That run is
        // completed first, so that only the change under test can leave an animation behind.
        Other->FinishAnimation();
        Other->SetState(C.To);
        EXPECT_FALSE(Other->Animating());
        EXPECT_EQ(Other->AnimationStatus(), 100);
        S.Owner.FreeComponent(Other);
    }

    // While the form is read, the box shows its final look at once.
    TComponent Owner(nullptr);
    TProbeBox* Loaded = nullptr;
    {
        // The box is created and checked while its owner counts as loading. The checks follow
        // after the scope has ended, so an animation merely put off until then would be noticed
        // too.
        platform::TLoadingScope Loading(Owner);
        Loaded = Create<TProbeBox>(&Owner);
        Loaded->SetChecked(true);
    }
    EXPECT_FALSE(Loaded->Animating());
    EXPECT_EQ(Loaded->AnimationStatus(), 100);
}

TEST(CheckBoxAnimation, ABoxFreedWhileItAnimatesTakesItsTimerAlong) {
    TScene S;
    S.Show();
    // The count is compared with this starting value and not with zero, so timers that belong to
    // others do not matter.
    const int Timers = platform::Application().TimerCount();
    for (int i = 0; i < 20; ++i) {
        TProbeBox* Box = S.Add();
        Box->SetChecked(true);
        ASSERT_EQ(platform::Application().TimerCount(), Timers + 1);
        // Pumps for 0, 5, 10 or 15 in turn, so the box is freed both before a first tick and at
        // several points around later ones.
        PumpUntil([] { return false; }, i % 4 * 5);
        S.Owner.FreeComponent(Box);
        EXPECT_EQ(platform::Application().TimerCount(), Timers);
    }
    PumpUntil([] { return false; }, 100); // a stale tick would run into freed memory here
}

TEST(CheckBoxPaint, BoxColoursForEachStateAndInteraction) {
    TScene S;
    TProbeBox* Box = S.Add();
    Box->SetAllowGrayed(true);
    S.Show();
    const TColor Back = Rgb(243, 243, 243);
    const TColor Accent = Rgb(50, 170, 255);
    ASSERT_EQ(Box->Background(), Back);
    ASSERT_EQ(ThemeManager->SystemColor->GetAccent(), Accent) << "the prefix's accent";
    const TRect Icon = Box->IconRect;
    const TMark M = MarkOf(Icon);
    // A point in the filled box that the tick does not cover: the middle column, 4 rows above the
    // mark's highest end.
    const TPoint Fill{Icon.Left + Icon.Width() / 2, M.P3.Y - 4}; // above the mark

    EXPECT_EQ(Distance(Box->InkIn(Icon), ThemeManager->SystemColor->GetForeGround()), 0)
        << "unchecked: the outline in the text colour";
    EXPECT_EQ(Box->Pixel(Fill.X, Fill.Y), Back) << "and nothing inside";

    Box->SetChecked(true);
    Box->FinishAnimation();
    // Hover adds 25 to each channel and press takes 25 away, within 0 to 255: 50, 170, 255 becomes
    // 75, 195, 255 and 25, 145, 230.
    const struct {
        FXControlState State;
        TColor Box;
    } Cases[] = {{FXControlState::None, Accent},
                 {FXControlState::Hover, Rgb(75, 195, 255)},
                 {FXControlState::Press, Rgb(25, 145, 230)}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(int(C.State));
        Box->SetInteractionState(C.State);
        EXPECT_EQ(Box->Pixel(Fill.X, Fill.Y), C.Box);
        // The tick is drawn in the background's colour on the accent, so background pixels near
        // its ends, its corner and its long stroke prove it is there.
        for (TPoint P : {M.P1, M.P2, M.P3, Middle(M.P2, M.P3)})
            EXPECT_GT(Box->Count(Around(P), Back), 0) << "the tick at " << P.X << "," << P.Y;
    }
    Box->SetInteractionState(FXControlState::None);
    EXPECT_EQ(Box->IconFont().GetSize(), 16) << "painting leaves the icon font's size alone";

    Box->SetState(FXCheckBoxState::Grayed);
    // The gray bar runs along the band's middle row. The search leaves out 12 columns on both
    // sides, so it cannot mistake the surroundings of the box for the bar.
    const int Y = Icon.Top + Icon.Height() / 2;
    EXPECT_GT(Box->Count({Icon.Left + 12, Y, Icon.Right - 12, Y + 1}, Back, 12), 0) << "the bar";
    EXPECT_EQ(Box->Pixel(Fill.X, Fill.Y), Accent);
    EXPECT_EQ(Box->Count(Around(M.P2), Back), 0) << "no tick";

    // With the animation off, bar and tick are glyphs of the icon font and may sit a pixel or so
    // elsewhere. The next checks therefore search more rows, a wider area and with more tolerance.
    Box->SetAnimationEnabled(false);
    EXPECT_GT(Box->Count({Icon.Left + 12, Y - 1, Icon.Right - 12, Y + 2}, Back, 12), 0)
        << "the bar glyph";
    Box->SetState(FXCheckBoxState::Checked);
    EXPECT_GT(Box->Count(Around(M.P2, 2), Back, 40), 0) << "the ticked box glyph";
    EXPECT_EQ(Box->Pixel(Fill.X, Fill.Y), Accent);
}

TEST(CheckBoxPaint, TheUncheckedBoxAnswersThePointerAndCheckingKeepsItsSize) {
    TScene S;
    TProbeBox* Box = S.Add();
    S.Show();
    const TRect Icon = Box->IconRect;
    // Finds the smallest rectangle around the clearly drawn pixels. It starts inside out, so the
    // first pixel found sets all four sides, and X + 1 and Y + 1 keep the right and bottom edges
    // excluded. Pixels within 60 of the background are left out, so faint edges do not count.
    auto Extent = [&] {
        TRect B{Icon.Right, Icon.Bottom, Icon.Left, Icon.Top};
        for (int Y = Icon.Top; Y < Icon.Bottom; ++Y)
            for (int X = Icon.Left; X < Icon.Right; ++X)
                if (Distance(Box->Pixel(X, Y), Box->Background()) > 60)
                    B = {std::min(B.Left, X), std::min(B.Top, Y), std::max(B.Right, X + 1),
                         std::max(B.Bottom, Y + 1)};
        return B;
    };
    const TRect Unchecked = Extent();
    TColor Seen[3];
    const FXControlState States[] = {FXControlState::None, FXControlState::Hover,
                                     FXControlState::Press};
    for (int i = 0; i < 3; ++i) {
        Box->SetInteractionState(States[i]);
        // Keeps the strongest colour of each state, so the three can be compared pairwise without
        // naming the exact shades.
        Seen[i] = Box->InkIn(Icon);
    }
    EXPECT_NE(Seen[1], Seen[0]) << "hover shows on the unchecked box";
    EXPECT_NE(Seen[2], Seen[0]) << "and so does a press";
    EXPECT_NE(Seen[2], Seen[1]);
    Box->SetInteractionState(FXControlState::None);
    Box->SetChecked(true);
    Box->FinishAnimation();
    // Measured only after the animation has finished, in the resting state like the first
    // measurement, so that the two sizes are comparable.
    const TRect Checked = Extent();
    EXPECT_EQ(Checked.Width(), Unchecked.Width()) << "the filled box is the outline's size";
    EXPECT_EQ(Checked.Height(), Unchecked.Height());
}

TEST(CheckBoxPaint, TheMarkIsDrawnStrokeByStroke) {
    TScene S;
    TProbeBox* Box = S.Add();
    S.Show();
    const TColor Back = Box->Background();
    const TMark M = MarkOf(Box->IconRect);
    Box->SetChecked(true); // no messages are served: the test ticks by hand
    // Ticks counts from the start of the animation, not from the previous row. After 5 ticks the
    // first stroke has begun, after 10 it has reached the corner, and by 20 the second stroke is
    // complete.
    const struct {
        int Ticks;
        bool Near, Joint, Far;
    } Frames[] = {{0, false, false, false},
                  {5, true, false, false},
                  {10, true, true, false},
                  {20, true, true, true}};
    // Carries over between rows, so going from 5 to 10 runs just the 5 missing ticks.
    int Done = 0;
    for (const auto& F : Frames) {
        SCOPED_TRACE(F.Ticks);
        for (; Done < F.Ticks; ++Done)
            Box->AnimationStep();
        EXPECT_EQ(Box->AnimationStatus(), 5 * F.Ticks);
        EXPECT_EQ(Box->Count(Around(M.P1), Back) > 0, F.Near) << "the first stroke's start";
        // Looks at a single pixel, as a larger area could catch another part of the mark, and
        // accepts a softened stroke with a tolerance of 60.
        EXPECT_EQ(Box->Count(Around(Middle(M.P2, M.P3), 0), Back, 60) > 0, F.Far)
            << "the second stroke";
        // The corner is checked only where it must be drawn; the rows before it make no claim
        // about that spot.
        if (F.Joint) {
            EXPECT_GT(Box->Count(Around(M.P2), Back), 0) << "the corner";
        }
    }
    EXPECT_FALSE(Box->Animating());
}

TEST(CheckBoxPaint, DisabledAndDarkColours) {
    const TColor Gray = Rgb(128, 128, 128);
    {
        // The light scene lives in its own block, so it is torn down before the dark one sets up
        // the same shared theme.
        TScene S;
        TProbeBox* Box = S.Add();
        Box->SetText(L"IIII");
        Box->SetEnabled(false);
        S.Show();
        // Small letters may have no pixel of the pure colour, so the caption gets a tolerance of
        // 12, while the box must match exactly.
        EXPECT_LE(Distance(Box->InkIn(Box->TextRect), Gray), 12) << "caption";
        EXPECT_EQ(Box->InkIn(Box->IconRect), Gray) << "unchecked box";
        Box->SetChecked(true);
        Box->FinishAnimation();
        const TRect& I = Box->IconRect;
        EXPECT_GT(Box->Count(I, Gray, 0), 40) << "the filled box";
        // The usual step of 25 applied to the disabled gray: 128 + 25 = 153 for hover and 128 - 25
        // = 103 for press.
        EXPECT_EQ(Box->IconAccentColors().GetHover(), Rgb(153, 153, 153));
        EXPECT_EQ(Box->IconAccentColors().GetPress(), Rgb(103, 103, 103));
        Box->SetEnabled(true);
        EXPECT_EQ(Box->Count(I, Gray, 0), 0) << "enabled again: the accent";
    }
    TScene Dark(true);
    Dark.Host->SetColor(ThemeManager->SystemColor->GetBackGround());
    TProbeBox* Box = Dark.Add();
    Box->SetText(L"IIII");
    Dark.Show();
    // A point near the top edge and right of the box, clear of the caption's letters, so it shows
    // the plain dark background.
    EXPECT_EQ(Box->Pixel(100, 2), Rgb(32, 32, 32));
    EXPECT_LE(Distance(Box->InkIn(Box->TextRect), Rgb(255, 255, 255)), 12);
    // The colours are filled in before they are enabled, and UpdateTheme then makes the box take
    // them over.
    Box->GetCustomColors()->SetAccent(Rgb(200, 40, 40));
    Box->GetCustomColors()->SetDarkBackGround(Rgb(32, 32, 32));
    Box->GetCustomColors()->SetDarkForeGround(Rgb(255, 255, 255));
    Box->GetCustomColors()->SetEnabled(true);
    Box->UpdateTheme(false);
    Box->SetChecked(true);
    Box->FinishAnimation();
    EXPECT_GT(Box->Count(Box->IconRect, Rgb(200, 40, 40), 0), 40) << "a custom accent";
}

TEST(CheckBoxProperties, DefaultsAndNamedAccess) {
    TComponent Owner(nullptr);
    auto* Box = Create<FXCheckBox>(&Owner);
    using platform::GetPropValue;
    using platform::SetPropValue;
    EXPECT_EQ(Box->GetWidth(), 180);
    EXPECT_EQ(Box->GetHeight(), 30);
    // Reads through the type the property is expected to hold; std::get throws if the value is of
    // another type.
    EXPECT_EQ(std::get<std::wstring>(*GetPropValue(*Box, L"Text")), L"Tidal Checkbox");
    // Enumerations appear as integers, so a state of 1 is unchecked, and a dotted name reaches
    // into an object the box holds.
    const struct {
        const wchar_t* Name;
        platform::TPropValue Value;
    } Defaults[] = {
        {L"TabStop", true},          {L"AllowGrayed", false},   {L"State", 1LL},
        {L"Checked", false},         {L"TextSpacing", 6LL},     {L"AutomaticCursorPointer", true},
        {L"WordWrap", true},         {L"ImageScale", 1.5},      {L"Layout", 0LL},
        {L"AnimationEnabled", true}, {L"Image.Enabled", false}, {L"CustomColors.Enabled", false},
    };
    for (const auto& D : Defaults)
        EXPECT_EQ(*GetPropValue(*Box, D.Name), D.Value) << D.Name;

    // State and Checked are two views of one value: gray, written as 2, reads as checked, and
    // writing false to Checked takes the box from gray to unchecked.
    EXPECT_TRUE(SetPropValue(*Box, L"State", 2LL));
    EXPECT_EQ(Box->GetState(), FXCheckBoxState::Grayed);
    EXPECT_TRUE(std::get<bool>(*GetPropValue(*Box, L"Checked")));
    EXPECT_TRUE(SetPropValue(*Box, L"Checked", false));
    EXPECT_EQ(Box->GetState(), FXCheckBoxState::Unchecked);
    EXPECT_TRUE(SetPropValue(*Box, L"Layout", 2LL));
    EXPECT_EQ(Box->GetLayout(), FXDrawLayout::Right);
    EXPECT_TRUE(SetPropValue(*Box, L"Text", std::wstring(L"Remove leftover program data")));
    EXPECT_EQ(Box->GetText(), L"Remove leftover program data");
    EXPECT_TRUE(SetPropValue(*Box, L"Image.SelectSegoe", std::wstring(1, glyph::Shield)));
    EXPECT_EQ(Box->GetImage()->GetSelectSegoe(), std::wstring(1, glyph::Shield));
}

TEST(CheckBoxProperties, TheIconFontAndEachSettingByNameAndAssign) {
    TScene S;
    TProbeBox* Box = S.Add();
    S.Show();
    using platform::GetPropValue;
    using platform::SetPropValue;
    using platform::TPropValue;
    EXPECT_EQ(GetPropValue(*Box, L"IconFont.Size"), TPropValue(16LL));
    EXPECT_EQ(GetPropValue(*Box, L"IconFont.Name"), TPropValue(ThemeManager->GetIconFont()));
    // Remembered so that the wider band can be compared with the one for size 16; setting the font
    // by name has to lay the box out again.
    const int Band = Box->IconRect.Width();
    EXPECT_TRUE(SetPropValue(*Box, L"IconFont.Size", 32LL));
    EXPECT_EQ(Box->IconFont().GetSize(), 32);
    EXPECT_GT(Box->IconRect.Width(), Band) << "a bigger box glyph widens the band";

    // Each setting lands in its own field and leaves the others alone.
    EXPECT_TRUE(SetPropValue(*Box, L"TextSpacing", 9LL));
    EXPECT_EQ(Box->GetTextSpacing(), 9);
    EXPECT_TRUE(Box->GetAnimationEnabled());
    EXPECT_TRUE(SetPropValue(*Box, L"AnimationEnabled", false));
    EXPECT_FALSE(Box->GetAnimationEnabled());
    EXPECT_EQ(Box->GetTextSpacing(), 9);
    // With no icon the caption starts one spacing after the band, so the new 9 has reached the
    // layout and not only the field.
    EXPECT_EQ(Box->TextRect.Left, Box->IconRect.Right + 9);

    platform::TFont Glyphs;
    Glyphs.SetName(L"Marlett");
    Glyphs.SetHeight(-18);
    // Hands over a whole font object in one property, where the lines above changed a single part
    // of the font through a dotted name.
    EXPECT_TRUE(SetPropValue(*Box, L"IconFont", static_cast<platform::TPersistent*>(&Glyphs)));
    EXPECT_EQ(Box->IconFont().GetName(), L"Marlett");
    EXPECT_EQ(Box->IconFont().GetHeight(), -18);

    TProbeBox* Copy = S.Add(50);
    // Set before the copy, so that a text font that is left out would show as a different height
    // in Copy.
    Box->TextFont().SetHeight(-19);
    // The target comes first and the source second; the checks below cover values that differ from
    // a new box's defaults.
    platform::AssignPublished(*Copy, *Box);
    EXPECT_EQ(Copy->IconFont().GetName(), L"Marlett");
    EXPECT_EQ(Copy->IconFont().GetHeight(), -18);
    EXPECT_EQ(Copy->TextFont().GetHeight(), -19);
    EXPECT_EQ(Copy->GetTextSpacing(), 9);
    EXPECT_FALSE(Copy->GetAnimationEnabled());
}
