// Toolkit forms under Wine: initialisation, default constraints, the move and size
// broadcasts, the move veto, the theme cross-fade and what waits for it, the paint lock,
// the smoke overlay's dimming and its count, full screen and the title bar's hit tests.

#include <windows.h>

#include "platform/application.h"
#include "platform/timer.h"
#include "tests/win/ui_test_support.h"
#include "toolkit/controls/layout.h"
#include "toolkit/drawing/glyphs.h"
#include "toolkit/forms/form.h"
#include "toolkit/theme/theme_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

using namespace quill;
using platform::Create;
using platform::TComponent;
using testing_support::PumpUntil;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point Start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - Start).count();
}

// Counts the toolkit messages that reach it, and the form colours its redraws saw.
class TProbe : public platform::TWinControl, public IFXControl {
public:
    using platform::TWinControl::TWinControl;
    int Moved = 0, Resized = 0;
    LPARAM LastParam = 0;
    std::vector<TColor> Seen;
    // The comma puts both assignments under the one if, so LastParam changes with a counted
    // message and with no other.
    void WndProc(platform::TMessage& m) override {
        if (m.Msg == WM_FX_FORM_MOVED)
            ++Moved, LastParam = m.LParam;
        if (m.Msg == WM_FX_FORM_RESIZED)
            ++Resized, LastParam = m.LParam;
        platform::TWinControl::WndProc(m);
    }
    bool IsContainer() override { return false; }
    TColor Background() override { return GetColor(); }
    // Stores the colour of the direct parent, not the probe's own. Parented to the form, the probe
    // lists the form's colours in the order a fade showed them; without a parent it stores
    // nothing.
    void Redraw() override {
        if (GetParent())
            Seen.push_back(GetParent()->GetColor());
    }
};

// Answers the form's question before a move with Allow and counts the questions, so a refused move
// can be told from one about which nobody asked.
class TVetoForm : public FXForm {
public:
    using FXForm::FXForm;
    bool Allow = true;
    int Asked = 0;

protected:
    bool CanMove(TPoint&) override {
        ++Asked;
        return Allow;
    }
};

// Reads the window's pixel, where GetColor would give the form's property. GetPixel returns
// CLR_INVALID for a clipped point, which the mask turns into 0xFFFFFF, so such a point reads as
// white.
COLORREF ClientPixel(HWND Wnd, int X, int Y) {
    HDC DC = GetDC(Wnd);
    COLORREF C = GetPixel(DC, X, Y);
    ReleaseDC(Wnd, DC);
    return C & 0xFFFFFF;
}

// Forces a theme, so results do not depend on the system's setting. Outside a running fade, live
// forms are re-themed before this returns.
void SetTheme(bool Dark) {
    ThemeManager->SetDarkThemeMode(Dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
}

class FormChrome : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Application().Initialize();
        SetTheme(false);
    }
    void TearDown() override {
        // The forms go before the theme is changed: a switch calls their theme handlers, and those
        // capture locals of a test body that has already returned.
        Owner.reset();
        SetTheme(false);
        ThemeManager->SetDarkThemeMode(FXDarkSetting::Auto);
    }
    template <class T = FXForm>
    T* NewForm(int W = 400, int H = 300) {
        T* F = Create<T>(Owner.get());
        F->SetBounds(60, 60, W, H);
        return F;
    }
    void ShowAndSettle(platform::TForm* F) {
        F->Show();
        // The condition is false throughout, so this pumps messages for the full 150 ms and the
        // show has settled before a test counts anything.
        PumpUntil([] { return false; }, 150);
    }
    std::unique_ptr<TComponent> Owner = std::make_unique<TComponent>(nullptr);
};

} // namespace

TEST_F(FormChrome, InitialisationOverridesStoredSwitchesAndMicaRemembersStoredBlending) {
    FXForm* Form = nullptr;
    {
        // Properties set inside the bracket are what a form file stores.
        platform::TLoadingScope Loading(*Owner);
        // Create runs inside the bracket, so the set-up waits until Loading goes out of scope at
        // the closing brace. The checks after it tell which stored values the set-up overwrites.
        Form = Create<FXForm>(Owner.get());
        Form->SetAllowThemeChangeAnimation(true);
        Form->SetDisableTitlebarAlign(true);
        Form->SetAlphaBlend(false);
        Form->SetAlphaBlendValue(200);
        EXPECT_EQ(Form->TitleBarControl(), nullptr) << "nothing is set up while loading";
    }
    EXPECT_FALSE(Form->GetAllowThemeChangeAnimation());
    EXPECT_FALSE(Form->GetDisableTitlebarAlign());
    EXPECT_TRUE(Form->GetMicaEffect());
    EXPECT_TRUE(Form->GetAlphaBlend());
    EXPECT_EQ(Form->GetAlphaBlendValue(), 251);
    EXPECT_EQ(Form->GetFont().GetName(), ThemeManager->GetFormFont());
    ASSERT_NE(Form->TitleBarControl(), nullptr);
    EXPECT_NE(dynamic_cast<FXTitleBarPanel*>(Form->TitleBarControl()), nullptr);
    EXPECT_EQ(Form->GetColor(), 0xF3F3F3);

    // Switching mica off gives back the stored pair, false and 200. A form that forgot them would
    // stay at true and 251.
    Form->SetMicaEffect(false);
    EXPECT_FALSE(Form->GetAlphaBlend());
    EXPECT_EQ(Form->GetAlphaBlendValue(), 200);

    // Layered where the system takes it; otherwise opaque, and the window still shows.
    Form->SetMicaEffect(true);
    ShowAndSettle(Form);
    const bool Layered = GetWindowLongPtrW(Form->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED;
    EXPECT_EQ(Layered, Form->LayeredAlphaApplied());
    EXPECT_TRUE(IsWindowVisible(Form->Handle()));
}

TEST_F(FormChrome, DefaultConstraintsOnlyWhenNoneAreSet) {
    struct Case {
        int MaxHeight;
        bool SetInFile;
        platform::TSizeConstraintValues Expected;
    };
    // A maximum height of 0 counts as no constraint, so the defaults of 500 by 325 come in as
    // minimums. With 700 set, asking for the defaults adds nothing. Both must hold whether the
    // values come while loading or later.
    for (const Case& C : {Case{0, true, {500, 325, 0, 0}}, Case{0, false, {500, 325, 0, 0}},
                          Case{700, true, {0, 0, 0, 700}}, Case{700, false, {0, 0, 0, 700}}}) {
        FXForm* Form = nullptr;
        if (C.SetInFile) {
            platform::TLoadingScope Loading(*Owner);
            Form = Create<FXForm>(Owner.get());
            Form->GetConstraints()->SetMaxHeight(C.MaxHeight);
            Form->SetDefaultConstraints(true);
        } else {
            Form = Create<FXForm>(Owner.get());
            Form->GetConstraints()->SetMaxHeight(C.MaxHeight);
            Form->SetDefaultConstraints(true);
        }
        EXPECT_EQ(Form->GetConstraints()->Values(), C.Expected)
            << "max height " << C.MaxHeight << (C.SetInFile ? ", from the file" : ", in code");
    }
    FXForm* Plain = NewForm();
    EXPECT_EQ(Plain->GetConstraints()->Values(), platform::TSizeConstraintValues{});
}

TEST_F(FormChrome, MovesAndResizesReachEveryGrandchildOnce) {
    FXForm* Form = NewForm();
    // Deep sits two layouts below the form, InTitle in the title bar and Direct on the form, so
    // the broadcast is tried at different depths.
    auto* Outer = Create<layout::FXLayout>(Form);
    Outer->SetParent(Form);
    Outer->SetAlign(platform::TAlign::alClient);
    auto* Inner = Create<layout::FXLayout>(Form);
    Inner->SetParent(Outer);
    auto* Deep = Create<TProbe>(Form);
    Deep->SetParent(Inner);
    auto* InTitle = Create<TProbe>(Form);
    InTitle->SetParent(Form->TitleBarControl());
    auto* Direct = Create<TProbe>(Form);
    Direct->SetParent(Form);
    int Moves = 0;
    Form->OnMove = [&](platform::TPersistent*) { ++Moves; };
    ShowAndSettle(Form);
    for (TProbe* P : {Deep, InTitle, Direct})
        P->Moved = P->Resized = 0;
    Moves = 0;

    // The size stays at 400 by 300 while the corner goes from 60, 60 to 90, 80: one move, no
    // resize. LParam tells the receiver which form moved.
    Form->SetBounds(90, 80, 400, 300);
    for (TProbe* P : {Deep, InTitle, Direct}) {
        EXPECT_EQ(P->Moved, 1);
        EXPECT_EQ(P->Resized, 0);
        EXPECT_EQ(P->LastParam, reinterpret_cast<LPARAM>(Form));
    }
    EXPECT_EQ(Moves, 1);
    Form->SetBounds(90, 80, 450, 320);
    for (TProbe* P : {Deep, InTitle, Direct}) {
        EXPECT_EQ(P->Moved, 1);
        EXPECT_EQ(P->Resized, 1);
    }
}

TEST_F(FormChrome, ARefusedMoveLeavesTheWindowInPlaceWithoutEvents) {
    auto* Form = NewForm<TVetoForm>();
    auto* Probe = Create<TProbe>(Form);
    Probe->SetParent(Form);
    int Moves = 0;
    Form->OnMove = [&](platform::TPersistent*) { ++Moves; };
    ShowAndSettle(Form);
    Probe->Moved = Moves = 0;
    Form->Allow = false;
    // The call goes to Windows directly, past the form's own setters, so the veto has to work on
    // the window's messages. SWP_NOSIZE makes Windows ignore the zero width and height.
    SetWindowPos(Form->Handle(), nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT R;
    GetWindowRect(Form->Handle(), &R);
    EXPECT_GT(Form->Asked, 0);
    EXPECT_EQ(R.left, 60);
    EXPECT_EQ(R.top, 60);
    EXPECT_EQ(Probe->Moved, 0);
    EXPECT_EQ(Moves, 0);
    Form->Allow = true;
    SetWindowPos(Form->Handle(), nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    GetWindowRect(Form->Handle(), &R);
    EXPECT_EQ(R.left, 300);
    EXPECT_EQ(Probe->Moved, 1);
}

// Wall-clock bounds: run alone, away from the other tests' load.
using FormChromeTiming = FormChrome;

TEST_F(FormChromeTiming,
       CrossFadeRunsEightStepsOfTwentyFiveMsAndIsSkippedForAnUnchangedBackground) {
    FXForm* Form = NewForm();
    auto* Probe = Create<TProbe>(Form);
    Probe->SetParent(Form);
    std::vector<FXThemeType> Changes;
    Form->OnThemeChange = [&](platform::TComponent*, FXThemeType T, bool, TColor) {
        Changes.push_back(T);
    };
    ShowAndSettle(Form);
    // Setting up a form turns the animation off, so it is turned on here.
    Form->SetAllowThemeChangeAnimation(true);
    Probe->Seen.clear();

    auto Start = Clock::now();
    // The fade runs inside this call and pumps messages as it goes, so the time around the call is
    // the length of the fade.
    SetTheme(true);
    const double Took = MsSince(Start);
    EXPECT_EQ(Form->LastFadeSteps(), 8);
    // Steps whose blend gives the colour the form has already change nothing.
    std::set<TColor> Colours(Probe->Seen.begin(), Probe->Seen.end());
    EXPECT_GE(Colours.size(), 4u) << "colours on the screen on the way";
    EXPECT_TRUE(Colours.count(0x202020));
    // Both ends are greys, so red stands for the whole colour on its way from 0xF3 down to 0x20.
    // Starting at 1 keeps I - 1 valid and skips an empty list.
    for (size_t I = 1; I < Probe->Seen.size(); ++I)
        EXPECT_LE(GetRValue(Probe->Seen[I]), GetRValue(Probe->Seen[I - 1])) << "step " << I;
    // Eight steps of 25 ms are 200 ms. The lower bound is seven waits, 175 ms, and the upper one
    // leaves room for painting.
    EXPECT_GE(Took, 175);
    EXPECT_LT(Took, 600);
    EXPECT_EQ(Form->GetColor(), 0x202020);
    EXPECT_EQ(ClientPixel(Form->Handle(), 5, 200), 0x202020u);
    ASSERT_FALSE(Changes.empty());
    EXPECT_EQ(Changes.back(), FXThemeType::AppTheme);

    Probe->Seen.clear();
    Start = Clock::now();
    // The theme is dark already, so start and end colour are equal and the blend is skipped. The
    // handler still hears of it, as Redraw instead of AppTheme.
    Form->UpdateTheme(true);
    EXPECT_LT(MsSince(Start), 100) << "nothing to blend, no fade";
    EXPECT_EQ(Changes.back(), FXThemeType::Redraw);
    EXPECT_FALSE(Form->UpdatesSuspended());

    // An accent change from the system re-themes the form too.
    const size_t Before = Changes.size();
    SendMessageW(Form->Handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    EXPECT_EQ(Changes.size(), Before + 1);
}

// A fade pumps messages, so a close or another theme switch can arrive in the middle of it. The
// order expected here is the fade to dark, the postponed fade to light, then the close. Freeing
// the form earlier would pull it away from under the running fade.
TEST_F(FormChrome, CloseReleaseAndReThemeWaitForTheFade) {
    FXForm* Form = NewForm();
    ShowAndSettle(Form);
    Form->SetAllowThemeChangeAnimation(true);
    std::vector<TColor> ColourAtClose;
    Form->OnClose = [&](platform::TPersistent*, platform::TCloseAction& Action) {
        ColourAtClose.push_back(Form->GetColor());
        // With caFree the form is deleted after the close and Form dangles. Life is taken
        // beforehand and answers without touching it.
        Action = platform::TCloseAction::caFree;
    };
    platform::TLiveness Life = Form->Liveness();
    // Arrives while the fade to dark pumps messages: a close, and a switch back to light.
    auto* Timer = Create<platform::TTimer>(Owner.get());
    Timer->SetInterval(40);
    int Ticks = 0;
    bool FadingAtTick = false;
    Timer->OnTimer = [&](platform::TPersistent*) {
        // The second fade pumps messages too and may bring more ticks; repeating the close and the
        // switch there would blur the result.
        if (++Ticks > 1)
            return;
        // The tick at 40 ms should fall within the fade of about 200 ms; otherwise the rest would
        // show nothing about waiting.
        FadingAtTick = Form->Fading();
        PostMessageW(Form->Handle(), WM_CLOSE, 0, 0);
        SetTheme(false);
    };
    SetTheme(true);
    Timer->SetEnabled(false);
    ASSERT_GE(Ticks, 1);
    EXPECT_TRUE(FadingAtTick);
    EXPECT_TRUE(PumpUntil([&] { return !Life.Alive(); }, 3000)) << "closed and freed at the end";
    ASSERT_EQ(ColourAtClose.size(), 1u);
    EXPECT_EQ(ColourAtClose[0], 0xF3F3F3) << "the deferred re-theme ran first, to its end";
}

TEST_F(FormChrome, TheRepaintLockIsReleasedOnEveryPathAndNests) {
    FXForm* Form = NewForm();
    ShowAndSettle(Form);
    // The exception leaves UpdateTheme halfway. It has to reach the caller with the repaint lock
    // undone, or the form would paint no more.
    Form->OnThemeChange = [](platform::TComponent*, FXThemeType, bool, TColor) {
        throw std::runtime_error("handler failed");
    };
    EXPECT_THROW(Form->UpdateTheme(true), std::runtime_error);
    EXPECT_FALSE(Form->UpdatesSuspended());
    Form->OnThemeChange = nullptr;

    // The lock counts. A re-theme may add its own and must take away no more than that, so
    // painting stays off until the caller lets go.
    Form->SetWindowUpdateLocked(true);
    Form->UpdateTheme(true);
    EXPECT_TRUE(Form->UpdatesSuspended()) << "a re-theme keeps the caller's lock";
    Form->SetWindowUpdateLocked(false);
    EXPECT_FALSE(Form->UpdatesSuspended());
    EXPECT_TRUE(IsWindowVisible(Form->Handle()));
}

TEST_F(FormChrome, SmokeDimsTheFormWhileAnOverlayFormIsUpAndCounts) {
    SetTheme(true);
    FXForm* Form = NewForm();
    auto* Probe = Create<TProbe>(Form);
    Probe->SetParent(Form);
    // The probe covers 100 to 150 in both directions: the point 110, 110 lies on it, and the
    // sampled point 20, 200 beside it.
    Probe->SetBounds(100, 100, 50, 50);
    ShowAndSettle(Form);
    HWND Wnd = Form->Handle();
    const COLORREF Bg = ClientPixel(Wnd, 20, 200);
    ASSERT_EQ(Bg, 0x202020u);

    // Samples of the form's pixel while the fades pump messages.
    std::vector<COLORREF> Samples;
    auto* Sampler = Create<platform::TTimer>(Owner.get());
    Sampler->SetInterval(10);
    // SetSmokeEffect returns after its fade, so the pixel is watched on the way from a timer that
    // the fade's message pump serves.
    Sampler->OnTimer = [&](platform::TPersistent*) {
        Samples.push_back(ClientPixel(Wnd, 20, 200));
    };

    auto Start = Clock::now();
    Form->SetSmokeEffect(true); // the second form comes up once the form is dimmed
    const double FadeIn = MsSince(Start);
    const COLORREF Dimmed = ClientPixel(Wnd, 20, 200);
    auto* Over = Create<platform::TForm>(Owner.get());
    Over->SetBounds(600, 450, 200, 120);
    Over->Show();

    EXPECT_NEAR(FadeIn, 100, 60);
    // An overlay of alpha 150 leaves 105 of 255 parts of the colour: 32 * 105 / 255 is 13. The
    // tolerance of 1 covers rounding in the blend.
    EXPECT_NEAR(int(GetRValue(Dimmed)), 0x20 * 105 / 255, 1);
    EXPECT_EQ(Form->Smoke()->GetAlphaBlendValue(), 150);
    POINT OverControl{110, 110};
    ClientToScreen(Wnd, &OverControl);
    EXPECT_EQ(WindowFromPoint(OverControl), Form->Smoke()->Handle()) << "the overlay takes clicks";
    SendMessageW(Wnd, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(GetFocus(), Form->Smoke()->Handle()) << "and the keys, once the form is active";
    MINMAXINFO Info{};
    SendMessageW(Wnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&Info));
    // The largest width and the smallest height are pinned to the present size, so the user cannot
    // drag them past it while the form is dimmed.
    EXPECT_EQ(Info.ptMaxTrackSize.x, Form->GetWidth());
    EXPECT_EQ(Info.ptMinTrackSize.y, Form->GetHeight());

    // A second dimming (a stacked dialog) ends first: the form stays dimmed.
    Form->SetSmokeEffect(true);
    // The count goes from 2 to 1 here; the overlay goes at 0, with the call further down.
    Form->SetSmokeEffect(false);
    EXPECT_TRUE(Form->GetSmokeEffect());
    EXPECT_TRUE(Form->Smoke()->GetVisible());

    Over->Hide();
    // The fade-in passed through the same shades, so its samples are dropped and the rest come
    // from the fade-out.
    Samples.clear();
    Start = Clock::now();
    Form->SetSmokeEffect(false);
    const double FadeOut = MsSince(Start);
    Sampler->SetEnabled(false);
    EXPECT_NEAR(FadeOut, 300, 100);
    EXPECT_FALSE(Form->Smoke()->GetVisible());
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(ClientPixel(Wnd, 20, 200), Bg);
    bool Between = false;
    // Both bounds are exclusive, so 15 to 30 counts: above the dimmed 13 with its tolerance, below
    // the clear 32.
    for (COLORREF C : Samples)
        Between = Between || (GetRValue(C) > 0x0E && GetRValue(C) < 0x1F);
    EXPECT_TRUE(Between) << "a frame between dimmed and clear was on the screen";
    EXPECT_EQ(WindowFromPoint(OverControl), Probe->Handle());
}

TEST_F(FormChrome, FullScreenTakesTheMonitorAndRestoresOnlyWhatWasThere) {
    // The round with false guards against a restore that switches the title bar on regardless of
    // what was there.
    for (bool TitleBarBefore : {true, false}) {
        FXForm* Form = NewForm();
        ShowAndSettle(Form);
        Form->SetCustomTitleBarEnabled(TitleBarBefore);
        const TRect Before = Form->BoundsRect();
        Form->SetFullScreen(true);
        MONITORINFO Info{};
        Info.cbSize = sizeof(Info);
        GetMonitorInfoW(MonitorFromWindow(Form->Handle(), MONITOR_DEFAULTTONEAREST), &Info);
        EXPECT_EQ(Form->GetWidth(), Info.rcMonitor.right - Info.rcMonitor.left);
        EXPECT_EQ(Form->GetBorderStyle(), platform::TFormBorderStyle::bsNone);
        EXPECT_FALSE(Form->CustomTitleBar().Enabled);
        EXPECT_FALSE(Form->TitleBarControl()->GetVisible());
        Form->SetFullScreen(false);
        EXPECT_EQ(Form->BoundsRect(), Before);
        EXPECT_EQ(Form->GetBorderStyle(), platform::TFormBorderStyle::bsSizeable);
        EXPECT_EQ(Form->CustomTitleBar().Enabled, TitleBarBefore);
        EXPECT_EQ(Form->TitleBarControl()->GetVisible(), TitleBarBefore);
    }
}

TEST_F(FormChrome, TheTitleBarIsTheCaptionAndItsCloseBoxCloses) {
    FXForm* Form = NewForm(200, 100);
    // The client size replaces the 200 by 100 given first. As the title bar lies inside the client
    // area, the window comes out at 400 by 300 too.
    Form->SetClientSize(400, 300);
    Form->SetCaption(L"Chrome");
    bool Closed = false;
    Form->OnClose = [&](platform::TPersistent*, platform::TCloseAction&) { Closed = true; };
    ShowAndSettle(Form);
    HWND Wnd = Form->Handle();
    RECT Window, Client;
    GetWindowRect(Wnd, &Window);
    GetClientRect(Wnd, &Client);
    EXPECT_EQ(Client.right, 400);
    EXPECT_EQ(Client.bottom, 300);
    EXPECT_EQ(Client.right, Window.right - Window.left) << "the client area is the window";
    EXPECT_EQ(Client.bottom, Window.bottom - Window.top);
    TCustomTitleBarPanel* Bar = Form->TitleBarControl();
    EXPECT_EQ(Bar->GetWidth(), 400);
    EXPECT_EQ(Bar->GetHeight(), Form->GetTitlebarHeight());
    EXPECT_EQ(Form->CustomTitleBar().Colors.BackgroundColor, 0xF3F3F3);

    // Asks the way the system does: first the window under the point, then, if that answers
    // HTTRANSPARENT, the form beneath. X and Y count from the window's corner and become the
    // screen coordinates that WM_NCHITTEST takes.
    auto HitAt = [&](int X, int Y) {
        POINT P{Window.left + X, Window.top + Y};
        HWND Target = WindowFromPoint(P);
        LRESULT R = SendMessageW(Target, WM_NCHITTEST, 0, MAKELPARAM(P.x, P.y));
        if (R == HTTRANSPARENT)
            R = SendMessageW(Wnd, WM_NCHITTEST, 0, MAKELPARAM(P.x, P.y));
        return R;
    };
    EXPECT_EQ(HitAt(150, 15), HTCAPTION);
    EXPECT_EQ(HitAt(150, 150), HTCLIENT);
    EXPECT_EQ(HitAt(1, 150), HTLEFT);
    const TRect Box = Bar->ButtonRect(TTitleBarButton::Close);
    EXPECT_EQ(Box.Right, 400);
    // The button has to answer HTCLIENT, or Windows would treat a press there as one on the
    // caption and the bar would miss the ordinary mouse messages.
    EXPECT_EQ(HitAt(Box.Left + 10, 10), HTCLIENT);

    const LPARAM At = MAKELPARAM(Box.Left + 10, 10);
    SendMessageW(Bar->Handle(), WM_MOUSEMOVE, 0, At);
    SendMessageW(Bar->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At);
    SendMessageW(Bar->Handle(), WM_LBUTTONUP, 0, At);
    EXPECT_TRUE(PumpUntil([&] { return Closed; }, 2000));
    // The handler leaves the action at its default, which hides the form, so Form is still valid
    // here.
    EXPECT_FALSE(Form->GetVisible());
}

TEST_F(FormChrome, TheCloseCrossIsTenPixelsAndHoverLiftsTheBoxFromTheBar) {
    for (bool Dark : {false, true}) {
        SCOPED_TRACE(Dark ? "dark" : "light");
        SetTheme(Dark);
        FXForm* Form = NewForm(200, 100);
        ShowAndSettle(Form);
        TCustomTitleBarPanel* Bar = Form->TitleBarControl();
        const TRect Box = Bar->ButtonRect(TTitleBarButton::Close);
        const COLORREF Back = ClientPixel(Bar->Handle(), Box.Left + 2, Box.Top + 2);
        auto Differs = [](COLORREF A, COLORREF B) { return testing_support::Distance(A, B) > 60; };
        TRect Ink{Box.Right, Box.Bottom, Box.Left, Box.Top};
        for (int Y = Box.Top; Y < Box.Bottom; ++Y)
            for (int X = Box.Left; X < Box.Right; ++X)
                if (Differs(ClientPixel(Bar->Handle(), X, Y), Back))
                    Ink = {std::min(Ink.Left, X), std::min(Ink.Top, Y), std::max(Ink.Right, X + 1),
                           std::max(Ink.Bottom, Y + 1)};
        EXPECT_NEAR(Ink.Width(), 10, 1) << "the cross";
        EXPECT_NEAR(Ink.Height(), 10, 1);

        SendMessageW(Bar->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(Box.Left + 4, Box.Top + 4));
        PumpUntil([] { return false; }, 100);
        const COLORREF Hot = ClientPixel(Bar->Handle(), Box.Left + 2, Box.Top + 2);
        EXPECT_NE(Hot, Back) << "hover shows";
        if (Dark) {
            EXPECT_GT(Hot & 0xFF, Back & 0xFF) << "a dark bar's box lightens under the pointer";
        }
        Owner = std::make_unique<TComponent>(nullptr);
    }
}

class TFrameCountingForm : public FXForm {
public:
    using FXForm::FXForm;
    int FrameChanges = 0;
    void WndProc(platform::TMessage& m) override {
        // Windows sends this message with a nonzero WParam when a window's size or frame changes,
        // which makes it a measure of frame work during a show.
        if (m.Msg == WM_NCCALCSIZE && m.WParam)
            ++FrameChanges;
        FXForm::WndProc(m);
    }
};

// The caption is the title bar's from the window's creation on, so the first show costs no
// frame change (and no repaint of the whole window).
TEST_F(FormChrome, TheWindowIsCreatedWithTheTitleBarAsItsCaption) {
    auto* Form = NewForm<TFrameCountingForm>(300, 200);
    HWND Wnd = Form->Handle();
    RECT Window, Client;
    GetWindowRect(Wnd, &Window);
    GetClientRect(Wnd, &Client);
    EXPECT_EQ(Client.right, Window.right - Window.left);
    EXPECT_EQ(Client.bottom, Window.bottom - Window.top);
    Form->FrameChanges = 0;
    ShowAndSettle(Form);
    EXPECT_EQ(Form->FrameChanges, 0);
    GetClientRect(Wnd, &Client);
    EXPECT_EQ(Client.right, 300);
    EXPECT_EQ(Client.bottom, 200);
}

TEST_F(FormChrome, AShownFormIsKeptOnTheWorkArea) {
    RECT Work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &Work, 0);
    const int WorkW = Work.right - Work.left, WorkH = Work.bottom - Work.top;
    // Asked is the rectangle given before the show, Expected the corner after it. A form 400 wide
    // that starts 100 before the right edge sticks out by 300 and is moved back to 400 before the
    // edge. One that is too large gets its top left corner on the work area and sticks out on the
    // far sides.
    const struct {
        const char* Name;
        TRect Asked;
        TPoint Expected;
    } Cases[] = {
        {"inside", TRect::Bounds(60, 60, 400, 300), {60, 60}},
        {"past the right and bottom",
         TRect::Bounds(Work.right - 100, Work.bottom - 50, 400, 300),
         {Work.right - 400, Work.bottom - 300}},
        {"past the left and top",
         TRect::Bounds(Work.left - 80, Work.top - 40, 400, 300),
         {Work.left, Work.top}},
        {"larger than the work area",
         TRect::Bounds(Work.left + 50, Work.top + 50, WorkW + 10, WorkH + 10),
         {Work.left, Work.top}},
    };
    for (const auto& C : Cases) {
        FXForm* Form = NewForm();
        Form->SetBoundsRect(C.Asked);
        ShowAndSettle(Form);
        RECT R;
        GetWindowRect(Form->Handle(), &R);
        EXPECT_EQ(R.left, C.Expected.X) << C.Name;
        EXPECT_EQ(R.top, C.Expected.Y) << C.Name;
        EXPECT_EQ(R.right - R.left, C.Asked.Width()) << C.Name << ": the size stays";
        Owner->FreeComponent(Form);
    }
}

TEST_F(FormChrome, AltSpaceOpensTheFormsOwnWindowMenuAndItsCloseCloses) {
    FXForm* Form = NewForm();
    ShowAndSettle(Form);
    HWND Wnd = Form->Handle();
    SetForegroundWindow(Wnd);
    bool Closed = false;
    Form->OnClose = [&](platform::TPersistent*, platform::TCloseAction&) { Closed = true; };
    std::vector<UINT> Items;
    RECT MenuRect{};
    auto* Timer = Create<platform::TTimer>(Owner.get());
    Timer->SetInterval(150);
    // The WM_SYSCHAR sent below does not return while the menu is open, since the menu runs its
    // own message loop. The timer fires inside that loop, which is how the test reads the menu and
    // types into it.
    Timer->OnTimer = [&](platform::TPersistent*) {
        Timer->SetEnabled(false);
        HWND Menu = FindWindowW(L"#32768", nullptr);
        if (!Menu || !IsWindowVisible(Menu))
            return;
        GetWindowRect(Menu, &MenuRect);
        auto* Handle = reinterpret_cast<HMENU>(SendMessageW(Menu, MN_GETHMENU, 0, 0));
        // A separator has the ID 0, hence the 0 among the expected commands.
        for (int I = 0; I < GetMenuItemCount(Handle); ++I)
            Items.push_back(GetMenuItemID(Handle, I));
        // Up from no selection reaches the last item, Close.
        PostMessageW(Wnd, WM_KEYDOWN, VK_UP, 0);
        PostMessageW(Wnd, WM_KEYDOWN, VK_RETURN, 0);
    };
    // What Alt+Space becomes once translated.
    SendMessageW(Wnd, WM_SYSCHAR, VK_SPACE, 1 << 29);
    PumpUntil([&] { return Closed; }, 3000);
    const std::vector<UINT> Sizeable{SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE};
    EXPECT_EQ(Items, Sizeable);
    EXPECT_EQ(MenuRect.left, Form->GetLeft()) << "at the title bar's left";
    EXPECT_EQ(MenuRect.top, Form->GetTop() + Form->GetTitlebarHeight());
    EXPECT_TRUE(Closed);

    // A dialog-like form: no size box, no minimise or maximise.
    FXForm* Fixed = NewForm();
    Fixed->SetBorderStyle(platform::TFormBorderStyle::bsSingle);
    Fixed->SetBorderIcons(platform::biSystemMenu);
    EXPECT_EQ(Fixed->WindowMenuCommands(), (std::vector<UINT>{SC_MOVE, 0, SC_CLOSE}));
    Fixed->SetBorderIcons(0);
    EXPECT_TRUE(Fixed->WindowMenuCommands().empty());
}

namespace {

// The strongest difference from the box's corner inside a caption button.
int InkContrast(HWND Bar, const TRect& Box) {
    const COLORREF Back = ClientPixel(Bar, Box.Left + 2, Box.Top + 2);
    int Most = 0;
    for (int Y = Box.Top; Y < Box.Bottom; ++Y)
        for (int X = Box.Left; X < Box.Right; ++X)
            Most = std::max(Most, testing_support::Distance(ClientPixel(Bar, X, Y), Back));
    return Most;
}

} // namespace

TEST_F(FormChrome, OwnCaptionButtonsStandLeftOfTheSystemOnesAreDrawnAndClick) {
    for (bool Dark : {false, true}) {
        SCOPED_TRACE(Dark ? "dark" : "light");
        SetTheme(Dark);
        FXForm* Form = NewForm(500, 300);
        TCustomTitleBarPanel* Bar = Form->TitleBarControl();
        TTitleBarButtons* Own = Bar->GetCustomButtons();
        std::vector<int> Clicked;
        auto Add = [&](const std::wstring& Caption, int Width, bool Visible, bool Enabled) {
            TTitleBarButtonItem* Item = Own->Add();
            Item->SetCaption(Caption);
            Item->SetWidth(Width);
            Item->SetVisible(Visible);
            Item->SetEnabled(Enabled);
            Item->OnClick = [&Clicked, Item](platform::TPersistent* Sender) {
                EXPECT_EQ(Sender, Item);
                Clicked.push_back(Item->Index());
            };
        };
        Add(std::wstring(1, glyph::FavoriteStar), 0, true, true);
        Add(L"Help", 60, true, true);
        Add(std::wstring(1, glyph::Copy), 0, false, true);
        Add(std::wstring(1, glyph::Delete), 0, true, false);
        ShowAndSettle(Form);
        HWND Wnd = Bar->Handle();

        // Left to right in their order, ending at the minimise box; the hidden one takes none.
        const int Wide = Bar->ScaledButtonWidth();
        const TRect Minimize = Bar->ButtonRect(TTitleBarButton::Minimize);
        ASSERT_GT(Minimize.Width(), 0);
        EXPECT_EQ(Bar->CustomButtonRect(3),
                  TRect::Bounds(Minimize.Left - Wide, 0, Wide, Bar->GetHeight()));
        EXPECT_TRUE(Bar->CustomButtonRect(2).IsEmpty());
        EXPECT_EQ(Bar->CustomButtonRect(1),
                  TRect::Bounds(Minimize.Left - Wide - 60, 0, 60, Bar->GetHeight()));
        EXPECT_EQ(Bar->CustomButtonRect(0).Right, Minimize.Left - Wide - 60);
        EXPECT_TRUE(Bar->CustomButtonRect(4).IsEmpty());

        // Over a button the form is no caption, so a press reaches the button, not a drag.
        for (int I : {0, 1, 3}) {
            const TRect R = Bar->CustomButtonRect(I);
            POINT P{R.Left + 5, 10};
            ClientToScreen(Wnd, &P);
            EXPECT_EQ(SendMessageW(Form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(P.x, P.y)),
                      HTCLIENT);
            EXPECT_EQ(Bar->CustomButtonAt({R.Left + 5, 10}), I);
        }

        // A glyph and a word in the caption's colour; the disabled glyph fainter.
        const int Star = InkContrast(Wnd, Bar->CustomButtonRect(0));
        const int Word = InkContrast(Wnd, Bar->CustomButtonRect(1));
        const int Off = InkContrast(Wnd, Bar->CustomButtonRect(3));
        EXPECT_GT(Star, 100);
        EXPECT_GT(Word, 100);
        EXPECT_GT(Off, 30) << "still there";
        EXPECT_LT(Off, Star - 40) << "but greyed";

        auto Press = [&](TPoint Down, TPoint Up) {
            SendMessageW(Wnd, WM_MOUSEMOVE, 0, MAKELPARAM(Down.X, Down.Y));
            SendMessageW(Wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Down.X, Down.Y));
            SendMessageW(Wnd, WM_LBUTTONUP, 0, MAKELPARAM(Up.X, Up.Y));
        };
        const TRect StarBox = Bar->CustomButtonRect(0), WordBox = Bar->CustomButtonRect(1);
        const COLORREF Rest = ClientPixel(Wnd, StarBox.Left + 2, 2);
        SendMessageW(Wnd, WM_MOUSEMOVE, 0, MAKELPARAM(StarBox.Left + 4, 4));
        PumpUntil([] { return false; }, 50);
        EXPECT_NE(ClientPixel(Wnd, StarBox.Left + 2, 2), Rest) << "hover shows";
        EXPECT_EQ(Bar->HotCustomButton(), 0);
        const TRect OffBox = Bar->CustomButtonRect(3);
        const COLORREF OffRest = ClientPixel(Wnd, OffBox.Left + 2, 2);
        SendMessageW(Wnd, WM_MOUSEMOVE, 0, MAKELPARAM(OffBox.Left + 4, 4));
        PumpUntil([] { return false; }, 50);
        EXPECT_EQ(ClientPixel(Wnd, OffBox.Left + 2, 2), OffRest) << "a disabled one stays still";
        EXPECT_EQ(Bar->HotCustomButton(), -1);

        Press({StarBox.Left + 5, 10}, {StarBox.Left + 6, 12});
        Press({WordBox.Left + 5, 10}, {WordBox.Left + 5, 10});
        Press({OffBox.Left + 5, 10}, {OffBox.Left + 5, 10});
        Press({StarBox.Left + 5, 10}, {WordBox.Left + 5, 10});
        EXPECT_EQ(Clicked, (std::vector<int>{0, 1})) << "released elsewhere, no click";
        EXPECT_TRUE(Form->GetVisible()) << "and no system command";

        // A button that deletes itself from its own click; the rest close up to the right.
        Own->Items(0)->OnClick = [Own](platform::TPersistent*) { Own->Delete(0); };
        Press({StarBox.Left + 5, 10}, {StarBox.Left + 5, 10});
        EXPECT_EQ(Own->Count(), 3);
        EXPECT_EQ(Bar->CustomButtonRect(0), WordBox);
        EXPECT_EQ(platform::GetPropValue(*Bar, L"CustomButtons.Count"),
                  std::optional<platform::TPropValue>(3LL));

        // The hover stays with its button when another goes, and leaves with its own.
        SendMessageW(Wnd, WM_MOUSEMOVE, 0, MAKELPARAM(WordBox.Left + 4, 4));
        EXPECT_EQ(Bar->HotCustomButton(), 0);
        Own->Insert(0)->SetCaption(L"New");
        EXPECT_EQ(Bar->HotCustomButton(), 1) << "the same button, one place on";
        Own->Delete(1);
        EXPECT_EQ(Bar->HotCustomButton(), -1);
        Owner = std::make_unique<TComponent>(nullptr);
    }
}

TEST_F(FormChrome, OwnCaptionButtonsCopyByNameIntoAnotherTitleBarAsTheirOwn) {
    FXForm* From = NewForm();
    FXForm* To = NewForm();
    TTitleBarButtons* Source = From->TitleBarControl()->GetCustomButtons();
    int Clicks = 0;
    Source->Add()->SetCaption(L"One");
    Source->Add()->SetWidth(60);
    Source->Items(1)->OnClick = [&](platform::TPersistent*) { ++Clicks; };
    ASSERT_TRUE(platform::SetPropValue(*To->TitleBarControl(), L"CustomButtons",
                                       static_cast<platform::TPersistent*>(Source)));
    TTitleBarButtons* Copy = To->TitleBarControl()->GetCustomButtons();
    ASSERT_EQ(Copy->Count(), 2);
    EXPECT_NE(Copy->Items(0), Source->Items(0)) << "items of its own";
    EXPECT_EQ(Copy->Items(0)->GetCaption(), L"One");
    EXPECT_EQ(Copy->Items(1)->Index(), 1);
    EXPECT_EQ(To->TitleBarControl()->CustomButtonRect(1).Width(), 60);
    Copy->Items(1)->OnClick(Copy->Items(1));
    EXPECT_EQ(Clicks, 1) << "the handler came along";
    Copy->Delete(0);
    EXPECT_EQ(Source->Count(), 2) << "the source keeps its buttons";
    EXPECT_EQ(Copy->Items(0)->Index(), 0);
    EXPECT_THROW(Copy->Delete(1), std::out_of_range);
    EXPECT_THROW(Copy->Insert(2), std::out_of_range);
}
