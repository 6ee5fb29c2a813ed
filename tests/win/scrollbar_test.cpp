/*
 * Drives a real scrollbar window with mouse and keyboard messages and checks its geometry, painted
 * pixels, events, dragging, button repeat and fade. TScene puts a 12 by 225 bar in a host window,
 * and TProbeBar reads the bar's last painted frame and sends it mouse input. A bar added open has
 * shrinking and animation switched off, while the tests that study shrinking keep the defaults.
 * Where time has to pass, for a repeat or a fade, the tests pump messages with a limit on the
 * wait.
 */
#include <windows.h>

#include "platform/application.h"
#include "platform/forms.h"
#include "tests/win/control_scene.h"
#include "tests/win/ui_test_support.h"
#include "toolkit/controls/scrollbar.h"
#include "toolkit/theme/theme_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace quill;
using platform::Create;
using platform::TComponent;
using platform::TForm;
using testing_support::Distance;
using testing_support::PumpUntil;

namespace {

class TProbeBar : public FXScrollbar {
public:
    using FXScrollbar::FXScrollbar;
    TColor Pixel(int X, int Y) {
        return GetPixel(FrontBuffer().GetCanvas().GetHandle(), X, Y) & 0xFFFFFF;
    }
    // SendMessageW returns only after the bar has handled the message, so a test can check the
    // result on its next line without pumping. X and Y are client coordinates and may lie off the
    // bar, as they do under a mouse capture.
    void Send(UINT Msg, WPARAM W, int X, int Y) {
        SendMessageW(Handle(), Msg, W, MAKELPARAM(X, Y));
    }
    void Press(int X, int Y) { Send(WM_LBUTTONDOWN, MK_LBUTTON, X, Y); }
    void MoveTo(int X, int Y) { Send(WM_MOUSEMOVE, MK_LBUTTON, X, Y); }
    void Release(int X, int Y) { Send(WM_LBUTTONUP, 0, X, Y); }
};

struct TScene : testing_support::TControlScene {
    explicit TScene(bool Dark = false)
        : TControlScene({.Dark = Dark, .HostColor = THostColor::Own}) {}
    // An open bar (no shrinking), so that its buttons and track show.
    TProbeBar* Add(bool Open = true) {
        auto* Bar = Create<TProbeBar>(&Owner);
        Bar->SetBounds(10, 10, 12, 225);
        Bar->SetParent(Host);
        if (Open) {
            Bar->SetAutoMinimise(false);
            Bar->SetAnimation(false);
            Bar->SetMinimised(false);
        }
        return Bar;
    }
};

} // namespace

TEST(Scrollbar, DefaultsAndTheThumbAtBothEnds) {
    TScene Scene;
    TProbeBar* Bar = Scene.Add(false);
    EXPECT_EQ(Bar->GetWidth(), 12);
    EXPECT_EQ(Bar->GetHeight(), 225);
    EXPECT_EQ(Bar->GetOrientation(), FXOrientation::Vertical);
    EXPECT_TRUE(Bar->GetMinimised());
    EXPECT_TRUE(Bar->GetAutoMinimise());
    EXPECT_TRUE(Bar->GetTabStop());
    EXPECT_EQ(Bar->GetMax(), 100);
    // The thumb is 40 long and starts at 15, below the up button. At the maximum it ends at 204,
    // so its top travels from 15 to 164: 149 pixels for 100 positions, about 1.5 pixels a step.
    EXPECT_EQ(Bar->SliderRect, (TRect{3, 15, 9, 55}));
    Bar->SetPosition(100);
    EXPECT_EQ(Bar->SliderRect, (TRect{3, 164, 9, 204}));
    Bar->SetPageSize(10);
    EXPECT_EQ(Bar->ThumbLength(), 20);
    EXPECT_DOUBLE_EQ(Bar->GetPercentage(), 1.0);
}

TEST(Scrollbar, PaintsTrackThumbAndArrowsLightAndDark) {
    for (bool Dark : {false, true}) {
        SCOPED_TRACE(Dark ? "dark" : "light");
        TScene Scene(Dark);
        TProbeBar* Bar = Scene.Add();
        ASSERT_TRUE(PumpUntil([&] { return Bar->FadeValue() == 255; }, 2000));
        Bar->Redraw();
        const TColor Interior = Dark ? 0x2B2B2B : 0xFBFBFB;
        const TColor Thumb = Dark ? MakeColor(118, 118, 118) : MakeColor(176, 176, 176);
        EXPECT_EQ(Bar->DrawColors().GetForeGround(), Thumb);
        for (int Y : {17, 35, 53})
            EXPECT_LE(Distance(Bar->Pixel(6, Y), Thumb), 2) << "thumb row " << Y;
        for (int Y : {12, 58, 150})
            EXPECT_LE(Distance(Bar->Pixel(6, Y), Interior), 2) << "track row " << Y;
        EXPECT_LE(Distance(Bar->Pixel(1, 35), Interior), 2) << "the track spans the width";
        // The arrows' middles: the up arrow points up from row 5, the down one from row 219.
        EXPECT_LE(Distance(Bar->Pixel(6, 8), Thumb), 40);
        EXPECT_LE(Distance(Bar->Pixel(6, 216), Thumb), 40);
        EXPECT_LE(Distance(Bar->Pixel(6, 3), Interior), 2) << "above the up arrow";
    }
}

TEST(Scrollbar, MinimisedBarShowsAThinThumbOnItsFarSideAndNoArrows) {
    TScene Scene;
    TProbeBar* Bar = Scene.Add(false);
    Bar->Redraw();
    const TColor Back = Bar->DrawColors().GetBackGround();
    const TColor Thumb = Bar->DrawColors().GetForeGround();
    // SliderRect spans columns 3 to 8 even on a minimised bar, but only half of them are painted:
    // 6 to 8 by default, and 3 to 5 when the left side is preferred.
    EXPECT_EQ(Bar->PaintedThumb(), (TRect{6, 15, 9, 55}));
    EXPECT_LE(Distance(Bar->Pixel(7, 35), Thumb), 2);
    EXPECT_LE(Distance(Bar->Pixel(4, 35), Back), 2) << "the near half stays empty";
    EXPECT_LE(Distance(Bar->Pixel(6, 8), Back), 2) << "no arrow";
    Bar->SetPreferLeftSide(true);
    EXPECT_EQ(Bar->PaintedThumb(), (TRect{3, 15, 6, 55}));
}

TEST(Scrollbar, PositionRangeAndEvents) {
    TScene Scene;
    TProbeBar* Bar = Scene.Add();
    int Values = 0, Changes = 0;
    Bar->OnChangeValue = [&](platform::TPersistent*) { ++Values; };
    Bar->OnChange = [&](platform::TPersistent*) { ++Changes; };
    // 150 is clamped to 100, yet the setter compares the raw value with the current position: the
    // second 150 differs from 100 and counts again, while a plain 100 does not.
    Bar->SetPosition(150);
    EXPECT_EQ(Bar->GetPosition(), 100);
    Bar->SetPosition(150);
    EXPECT_EQ(Values, 2) << "compared before clamping";
    Bar->SetPosition(100);
    EXPECT_EQ(Values, 2);
    EXPECT_EQ(Changes, 0) << "code is no user";

    Bar->SetMax(20);
    Bar->SetPosition(10);
    Values = 0;
    // A minimum above the maximum pushes it up: 50 over a maximum of 20 lifts both the maximum and
    // the position to 50, and this forced move of the position raises no OnChangeValue.
    Bar->SetMin(50);
    EXPECT_EQ(Bar->GetPosition(), 50);
    EXPECT_EQ(Bar->GetMax(), 50);
    EXPECT_EQ(Values, 0);
    Bar->SetMax(30);
    EXPECT_EQ(Bar->GetMin(), 30) << "a maximum below the minimum takes it along";
    EXPECT_EQ(Bar->GetPosition(), 30);

    Bar->SetCustomScrollbarSize(225);
    EXPECT_EQ(Bar->GetCustomScrollbarSize(), 0);
    Bar->SetSmallChange(0);
    EXPECT_EQ(Bar->GetSmallChange(), 1);
    Bar->SetOrientation(FXOrientation::Horizontal);
    EXPECT_EQ(Bar->GetWidth(), 225);
    EXPECT_EQ(Bar->GetHeight(), 12);
}

TEST(Scrollbar, DragFollowsTheMouseHoldsTheCaptureAndLandsOnTheEnd) {
    for (bool Buttons : {true, false}) {
        SCOPED_TRACE(Buttons ? "buttons" : "no buttons");
        TScene Scene;
        TProbeBar* Bar = Scene.Add();
        Bar->SetEnableButtons(Buttons);
        int Changes = 0;
        Bar->OnChange = [&](platform::TPersistent*) { ++Changes; };
        const TRect Start = Bar->SliderRect;
        const int Middle = (Start.Top + Start.Bottom) / 2;
        Bar->Press(6, Middle);
        EXPECT_TRUE(Bar->Dragging());
        EXPECT_EQ(GetCapture(), Bar->Handle());
        EXPECT_EQ(Bar->GetPosition(), 0) << "a press alone moves nothing";
        // Each move keeps the grabbed spot of the thumb under the mouse, within the pixel that
        // a whole position step spans here (more pixels than positions), and never behind.
        for (int Dy : {1, 30, 77, 120}) {
            // With buttons, a Dy of 30 should bring the top from 15 to 45. Positions are whole and
            // one step is about 1.5 pixels, so the top may land a pixel further, but not short.
            Bar->MoveTo(6, Middle + Dy);
            const int Off = Bar->SliderRect.Top - (Start.Top + Dy);
            EXPECT_TRUE(Off == 0 || Off == 1) << Dy << ": " << Off;
        }
        // With buttons, the grabbed spot is 20 below the thumb's top, so row 204 asks for a top of
        // 184; the last place is 164, and the position stops at 100.
        Bar->MoveTo(6, Buttons ? 204 : 216);
        EXPECT_EQ(Bar->GetPosition(), 100);
        Bar->MoveTo(6, 400);
        EXPECT_EQ(Bar->GetPosition(), 100);
        EXPECT_GT(Changes, 0);
        Bar->Release(6, 400);
        EXPECT_FALSE(Bar->Dragging());
        EXPECT_NE(GetCapture(), Bar->Handle());
    }
}

TEST(Scrollbar, LostCaptureEndsTheDragAndAShortBarDividesByNothing) {
    TScene Scene;
    TProbeBar* Bar = Scene.Add();
    Bar->Press(6, 30);
    ASSERT_TRUE(Bar->Dragging());
    // ReleaseCapture sends WM_CAPTURECHANGED to the bar before it returns, so the drag must
    // already be over on the next line, and a later move must leave the position at 0 although it
    // still carries the left button.
    ReleaseCapture();
    EXPECT_FALSE(Bar->Dragging());
    Bar->MoveTo(6, 150);
    EXPECT_EQ(Bar->GetPosition(), 0);

    Bar->SetEnableButtons(false);
    // A 30-pixel bar leaves the thumb no travel, so turning a mouse row into a position would
    // divide by zero; the drag has to take the position from 40 to the minimum instead.
    Bar->SetBounds(10, 10, 12, 30);
    Bar->SetPosition(40);
    EXPECT_GE(Bar->SliderRect.Top, 0);
    Bar->Press(6, 10);
    Bar->MoveTo(6, 25);
    EXPECT_EQ(Bar->GetPosition(), 0) << "no room to move: the minimum";
    Bar->Release(6, 25);
}

TEST(Scrollbar, ButtonsStepAndRepeatUntilReleased) {
    TScene Scene;
    TProbeBar* Bar = Scene.Add();
    Bar->SetPosition(50);
    Bar->Press(6, 220);
    EXPECT_EQ(Bar->GetPosition(), 51);
    EXPECT_FALSE(Bar->Dragging());
    Sleep(300);
    platform::Application().ProcessMessages();
    EXPECT_EQ(Bar->GetPosition(), 51) << "no repeat before 500 ms";
    ASSERT_TRUE(PumpUntil([&] { return Bar->GetPosition() >= 55; }, 2000));
    Bar->Release(6, 220);
    const std::int64_t Stopped = Bar->GetPosition();
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(Bar->GetPosition(), Stopped);
    Bar->Press(6, 5);
    EXPECT_EQ(Bar->GetPosition(), Stopped - 1);
    Bar->Release(6, 5);

    // From Stopped - 1, one plus adds 5 and two minuses take off 10: with Stopped at 55 the
    // position goes 54, 59, 49.
    Bar->SetSmallChange(5);
    SendMessageW(Bar->Handle(), WM_CHAR, L'+', 0);
    EXPECT_EQ(Bar->GetPosition(), Stopped + 4);
    SendMessageW(Bar->Handle(), WM_CHAR, L'-', 0);
    SendMessageW(Bar->Handle(), WM_CHAR, L'-', 0);
    EXPECT_EQ(Bar->GetPosition(), Stopped - 6);
}

TEST(Scrollbar, FadeFollowsTheMouseOneRunAtATime) {
    TScene Scene;
    TProbeBar* Bar = Scene.Add(false);
    Bar->SetInteractionState(FXControlState::Hover);
    EXPECT_FALSE(Bar->GetMinimised());
    EXPECT_TRUE(Bar->FadeAnimation().GetRunning());
    // Back and forth quickly: each change ends the fade before it, and the last one holds.
    for (int i = 0; i < 20; ++i)
        Bar->SetMinimised(i % 2 == 0);
    // The last pass has i = 19, which is odd and so opens the bar; the fade must then settle at
    // 255, not at the end value of an earlier run.
    EXPECT_FALSE(Bar->GetMinimised());
    ASSERT_TRUE(PumpUntil([&] { return !Bar->FadeAnimation().GetRunning(); }, 3000));
    EXPECT_EQ(Bar->FadeValue(), 255);
    Bar->SetInteractionState(FXControlState::None);
    EXPECT_TRUE(Bar->GetMinimised());
    ASSERT_TRUE(PumpUntil([&] { return !Bar->FadeAnimation().GetRunning(); }, 3000));
    EXPECT_EQ(Bar->FadeValue(), 0);
}

TEST(Scrollbar, DisabledBarLightensItsBackground) {
    TScene Scene;
    TProbeBar* Bar = Scene.Add();
    const TColor Back = Bar->DrawColors().GetBackGround();
    Bar->SetEnabled(false);
    EXPECT_EQ(Bar->DrawColors().GetBackGround(), ChangeColorLight(Back, 20));
    EXPECT_EQ(Bar->DrawColors().GetAccent(), ChangeColorLight(Back, 20));
}

TEST(Scrollbar, PropertiesArePublishedByName) {
    TScene Scene;
    TProbeBar* Bar = Scene.Add();
    EXPECT_TRUE(platform::SetPropValue(*Bar, L"Position", 40LL));
    EXPECT_EQ(Bar->GetPosition(), 40);
    EXPECT_TRUE(platform::SetPropValue(*Bar, L"PageSize", 10LL));
    EXPECT_EQ(Bar->ThumbLength(), 20);
    for (const wchar_t* Name : {L"CustomColors", L"Orientation", L"SmallChange", L"Min", L"Max",
                                L"Animation", L"Minimised", L"CustomScrollbarSize",
                                L"EnableButtons", L"AutoMinimise", L"PreferLeftSide", L"TabStop"})
        EXPECT_TRUE(platform::GetPropValue(*Bar, Name).has_value()) << Name;
    EXPECT_EQ(std::get<long long>(*platform::GetPropValue(*Bar, L"Max")), 100);
}

TEST(Scrollbar, ADragKeepsTheBarOpenOffItAndItShrinksOnRelease) {
    TScene Scene;
    TProbeBar* Bar = Scene.Add(false);
    Bar->Perform(platform::CM_MOUSEENTER);
    ASSERT_FALSE(Bar->GetMinimised());
    Bar->Press(6, 30);
    // The leave arrives while the drag holds the capture, so shrinking is put off until the
    // release. That comes at x 60, off the 12-pixel bar, and has to shrink it without a second
    // leave message.
    Bar->Perform(platform::CM_MOUSELEAVE);
    EXPECT_FALSE(Bar->GetMinimised()) << "the mouse left during the drag";
    Bar->MoveTo(60, 120);
    EXPECT_GT(Bar->GetPosition(), 0) << "the drag goes on off the bar";
    Bar->Release(60, 120);
    EXPECT_TRUE(Bar->GetMinimised());
    EXPECT_FALSE(Bar->Dragging());
}
