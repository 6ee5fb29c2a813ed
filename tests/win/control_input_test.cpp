/*
 * Sends wheel, mouse and DPI messages to forms and checks what the controls make of them: who gets
 * an event and in whose coordinates, when a press ends without a click, how siblings are
 * restacked, and how a DPI change scales bounds and fonts. One probe template sits on top of a
 * windowed control, a graphic control or a form and records the hooks it overrides. Graphic
 * controls have no window, so their messages are sent to the parent's window. SendMessageW returns
 * after the handlers have run, so most checks can follow at once without serving messages.
 */
#include <windows.h>

#include "platform/application.h"
#include "platform/forms.h"
#include "tests/win/ui_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;
using testing_support::PumpUntil;

namespace {

// Counts lost captures, DPI scalings and paints; fills itself with Fill.
template <class Base>
class TInputProbe : public Base {
public:
    using Base::Base;
    int CaptureLosses = 0;
    std::vector<float> Scalings;
    int Paints = 0;
    COLORREF Fill = 0x808080;

protected:
    // Only counts and does not call the base class, so the base's own handling does not run in a
    // probe.
    void MouseCaptureLost() override { ++CaptureLosses; }
    void ScaleChanged(float Scaling) override { Scalings.push_back(Scaling); }
    void Paint(HDC DC) override {
        ++Paints;
        // The base class depends on the template parameter, so its members are found only through
        // this.
        RECT r{0, 0, this->GetWidth(), this->GetHeight()};
        SetDCBrushColor(DC, Fill);
        // The stock DC brush takes its colour from the DC, so there is no brush to create or free.
        FillRect(DC, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    }
};
using TWinProbe = TInputProbe<TWinControl>;
using TDotProbe = TInputProbe<TGraphicControl>;
using TFormProbe = TInputProbe<TForm>;

// Who got which wheel turn, as "name:delta" ("h" marks a horizontal one).
struct TWheelLog {
    std::vector<std::wstring> Entries;
    // Hooks both wheel events of a control. The handlers keep the address of this log, which must
    // live as long as turns can arrive. Handles goes back through Handled: false lets the turn go
    // on to the parent.
    void Watch(TControl* C, const std::wstring& Name, bool Handles) {
        auto record = [this, Name, Handles](const wchar_t* kind) {
            return [this, Name, Handles, kind](TPersistent*, TShiftState, int Delta, TPoint,
                                               bool& Handled) {
                Entries.push_back(Name + kind + std::to_wstring(Delta));
                Handled = Handles;
            };
        };
        C->OnMouseWheel = record(L":");
        C->OnMouseHWheel = record(L":h");
    }
};

// The turn goes into the high word of wParam. Narrowing it to 16 bits first keeps the sign: -120
// becomes 0xFF88. The position is in screen coordinates, unlike that of the other mouse messages.
void SendWheel(HWND To, UINT Msg, int Delta, TPoint Screen) {
    SendMessageW(To, Msg, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(Delta))),
                 MAKELPARAM(static_cast<WORD>(Screen.X), static_cast<WORD>(Screen.Y)));
}

void PumpPaints() {
    // The condition never holds, so this serves messages for the full 100 milliseconds and lets
    // pending paints through.
    PumpUntil([] { return false; }, 100);
}

} // namespace

TEST(ControlsInput, TheWheelGoesToTheControlUnderTheMouseElseTheFocusThenUpTheParents) {
    TComponent owner(nullptr);
    auto* form = Create<TForm>(&owner);
    form->SetClientSize(400, 300);
    auto* left = Create<TWinProbe>(&owner);
    left->SetParent(form);
    left->SetBounds(10, 10, 100, 80);
    auto* dot = Create<TDotProbe>(&owner);
    dot->SetParent(form);
    dot->SetBounds(200, 10, 60, 60);
    // Gets the turn but reports it as not handled, so the form must see the same turn after it.
    auto* deaf = Create<TDotProbe>(&owner);
    deaf->SetParent(form);
    deaf->SetBounds(300, 10, 60, 60);
    auto* focused = Create<TWinProbe>(&owner);
    focused->SetParent(form);
    focused->SetBounds(10, 150, 100, 60);
    TWheelLog log;
    log.Watch(form, L"form", true);
    log.Watch(left, L"left", true);
    log.Watch(dot, L"dot", true);
    log.Watch(deaf, L"deaf", false);
    log.Watch(focused, L"focused", true);
    form->Show();
    focused->SetFocus();
    ASSERT_TRUE(focused->Focused());
    PumpPaints();

    // Wheel messages carry screen positions, so the points below are offsets from the form's
    // client origin.
    TPoint origin = form->ClientToScreen({0, 0});
    auto at = [&](int x, int y) { return TPoint{origin.X + x, origin.Y + y}; };
    // Windows sends the turn to the focus window, wherever the mouse is.
    HWND to = focused->Handle();
    // Of the points used, (50, 50) lies in left, (220, 30) in dot and (320, 30) in deaf. The last
    // one is outside the form, so the turn stays with the focused control.
    SendWheel(to, WM_MOUSEWHEEL, 120, at(50, 50));
    SendWheel(to, WM_MOUSEWHEEL, -120, at(220, 30));
    SendWheel(to, WM_MOUSEWHEEL, 240, at(320, 30)); // unhandled: up to the form
    SendWheel(to, WM_MOUSEHWHEEL, 60, at(220, 30));
    SendWheel(to, WM_MOUSEWHEEL, 120, {origin.X - 50, origin.Y - 50}); // off the form
    EXPECT_EQ(log.Entries, (std::vector<std::wstring>{L"left:120", L"dot:-120", L"deaf:240",
                                                      L"form:240", L"dot:h60", L"focused:120"}));
    form->Hide();
}

// Each mouse message becomes its event, on the window or on the graphic child under it, in
// that child's coordinates; a left release inside after the control's own press clicks.
TEST(ControlsInput, MouseMessagesReachTheirEventsOnTheControlUnderTheMouse) {
    TComponent owner(nullptr);
    auto* form = Create<TForm>(&owner);
    auto* host = Create<TWinProbe>(&owner);
    host->SetParent(form);
    host->SetBounds(0, 0, 200, 100);
    auto* dot = Create<TDotProbe>(&owner);
    dot->SetParent(host);
    dot->SetBounds(100, 10, 50, 50);
    std::wstring log;
    // Gives a control handlers that write name, event, button and position to the log, with a 2 in
    // front of the position for a double click. The handlers copy name, button and where, which
    // end with this call, and refer only to the log.
    auto watch = [&](TControl* c, const std::wstring& name) {
        auto button = [](TMouseButton b) {
            return b == TMouseButton::mbLeft ? L"L" : b == TMouseButton::mbRight ? L"R" : L"M";
        };
        auto where = [](TShiftState shift, int x, int y) {
            return std::wstring(shift & ssDouble ? L"2" : L"") + L"@" + std::to_wstring(x) + L"," +
                   std::to_wstring(y) + L" ";
        };
        c->OnMouseDown = [&, name, button, where](TPersistent*, TMouseButton b, TShiftState s,
                                                  int x, int y) {
            log += name + L" down" + button(b) + where(s, x, y);
        };
        c->OnMouseUp = [&, name, button, where](TPersistent*, TMouseButton b, TShiftState s, int x,
                                                int y) {
            log += name + L" up" + button(b) + where(s, x, y);
        };
        c->OnMouseMove = [&, name, where](TPersistent*, TShiftState s, int x, int y) {
            log += name + L" move" + where(s, x, y);
        };
        c->OnClick = [&, name](TPersistent*) { log += name + L" click "; };
        c->OnDblClick = [&, name](TPersistent*) { log += name + L" dblclick "; };
    };
    watch(host, L"host");
    watch(dot, L"dot");
    form->Show();
    // The rows run in order on one form, and a release belongs to the press in the row before it.
    // The dot starts at (100, 10), so the host's (110, 20) is its (10, 10). The host is 200 wide,
    // so 500 is outside.
    const struct {
        UINT Msg;
        WPARAM Keys;
        int X, Y;
        const wchar_t* Expected;
    } cases[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON, 5, 6, L"host downL@5,6 "},
        {WM_LBUTTONUP, 0, 7, 8, L"host upL@7,8 host click "},
        {WM_LBUTTONDOWN, MK_LBUTTON, 5, 6, L"host downL@5,6 "},
        {WM_LBUTTONUP, 0, 500, 8, L"host upL@500,8 "}, // released outside: no click
        {WM_RBUTTONDOWN, MK_RBUTTON, 5, 6, L"host downR@5,6 "},
        {WM_RBUTTONUP, 0, 5, 6, L"host upR@5,6 "},
        {WM_MBUTTONDOWN, MK_MBUTTON, 5, 6, L"host downM@5,6 "},
        {WM_MBUTTONUP, 0, 5, 6, L"host upM@5,6 "},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, 5, 6, L"host downL2@5,6 host dblclick "},
        {WM_LBUTTONUP, 0, 5, 6, L"host upL@5,6 host click "},
        {WM_RBUTTONDBLCLK, MK_RBUTTON, 5, 6, L"host downR2@5,6 "},
        {WM_RBUTTONUP, 0, 5, 6, L"host upR@5,6 "},
        {WM_MOUSEMOVE, 0, 9, 9, L"host move@9,9 "},
        {WM_MOUSEMOVE, 0, 110, 20, L"dot move@10,10 "},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, 110, 20, L"dot downL2@10,10 dot dblclick "},
        {WM_LBUTTONUP, 0, 111, 21, L"dot upL@11,11 dot click "},
        {WM_MBUTTONDOWN, MK_MBUTTON, 120, 30, L"dot downM@20,20 "},
        {WM_MBUTTONUP, 0, 120, 30, L"dot upM@20,20 "},
    };
    for (const auto& c : cases) {
        log.clear();
        // Sent to the host in every case, which has to find the graphic child under the point
        // itself.
        SendMessageW(host->Handle(), c.Msg, c.Keys, MAKELPARAM(c.X, c.Y));
        EXPECT_EQ(log, c.Expected) << std::hex << c.Msg;
    }
    form->Hide();
}

TEST(ControlsInput, ALostCaptureEndsThePressOnceAndNoClickFollows) {
    TComponent owner(nullptr);
    auto* form = Create<TForm>(&owner);
    auto* host = Create<TWinProbe>(&owner);
    host->SetParent(form);
    host->SetBounds(0, 0, 200, 100);
    auto* dot = Create<TDotProbe>(&owner);
    dot->SetParent(host);
    dot->SetBounds(100, 10, 50, 50);
    auto* other = Create<TWinProbe>(&owner);
    other->SetParent(form);
    other->SetBounds(0, 120, 50, 50);
    int hostClicks = 0, dotClicks = 0;
    host->OnClick = [&](TPersistent*) { ++hostClicks; };
    dot->OnClick = [&](TPersistent*) { ++dotClicks; };
    form->Show();
    HWND h = host->Handle();
    auto press = [&](int x, int y) {
        SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    };
    auto release = [&](int x, int y) { SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); };

    press(5, 5);
    // A press takes the capture, which is what the rest of the test takes away again.
    ASSERT_EQ(GetCapture(), h);
    // Windows tells the old holder of its loss at once, so the press is over before the release
    // below arrives.
    SetCapture(other->Handle()); // taken by another window
    release(5, 5);
    EXPECT_EQ(host->CaptureLosses, 1);
    EXPECT_EQ(hostClicks, 0);
    ReleaseCapture(); // a capture taken without a press is lost too
    EXPECT_EQ(other->CaptureLosses, 1);

    press(5, 5); // a press that ends normally is no loss
    release(5, 5);
    EXPECT_EQ(host->CaptureLosses, 1);
    EXPECT_EQ(hostClicks, 1);

    press(110, 20); // the graphic child holds the press through its parent's capture
    ReleaseCapture();
    release(110, 20);
    // The dot learns of the loss because the press was its own. The host, whose window held the
    // capture, still has just the one loss from before.
    EXPECT_EQ(dot->CaptureLosses, 1);
    EXPECT_EQ(host->CaptureLosses, 1);
    EXPECT_EQ(dotClicks, 0);
    form->Hide();
}

TEST(ControlsInput, BringToFrontAndSendToBackReorderTheListAndTheWindows) {
    TComponent owner(nullptr);
    auto* form = Create<TForm>(&owner);
    std::vector<TWinProbe*> w;
    for (int i = 0; i < 3; ++i) {
        w.push_back(Create<TWinProbe>(&owner));
        w[i]->SetParent(form);
        w[i]->SetBounds(10 * i, 10 * i, 50, 50);
    }
    // The windows must exist for their order to be checked, but the form need not be shown.
    form->HandleNeeded();
    w[0]->BringToFront();
    // The list runs from back to front, the windows from top to bottom: {w1, w2, w0} in the list
    // means w0, w2, w1 on the screen.
    EXPECT_EQ(form->ControlList(), (std::vector<TControl*>{w[1], w[2], w[0]}));
    EXPECT_EQ(GetTopWindow(form->Handle()), w[0]->Handle());
    EXPECT_EQ(GetWindow(w[0]->Handle(), GW_HWNDNEXT), w[2]->Handle());
    EXPECT_EQ(GetWindow(w[2]->Handle(), GW_HWNDNEXT), w[1]->Handle());
    w[2]->SendToBack();
    EXPECT_EQ(form->ControlList(), (std::vector<TControl*>{w[2], w[1], w[0]}));
    EXPECT_EQ(GetWindow(w[1]->Handle(), GW_HWNDNEXT), w[2]->Handle());
    // GW_HWNDLAST gives the lowest sibling, whichever of them is asked.
    EXPECT_EQ(GetWindow(w[0]->Handle(), GW_HWNDLAST), w[2]->Handle());
}

TEST(ControlsInput, AGraphicControlBroughtToFrontPaintsAboveItsSiblings) {
    TComponent owner(nullptr);
    auto* form = Create<TForm>(&owner);
    auto* host = Create<TWinProbe>(&owner);
    host->SetParent(form);
    host->SetBounds(0, 0, 200, 100);
    auto* red = Create<TDotProbe>(&owner);
    red->Fill = 0x0000FF;
    red->SetParent(host);
    red->SetBounds(10, 10, 50, 50);
    auto* green = Create<TDotProbe>(&owner);
    green->Fill = 0x00FF00;
    green->SetParent(host);
    green->SetBounds(30, 30, 50, 50);
    form->Show();
    // UpdateWindow carries out a pending paint at once, so the pixel shows the new order. The
    // point (40, 40) lies in both squares, red from 10 to 60 and green from 30 to 80.
    auto pixel = [&] {
        UpdateWindow(host->Handle());
        HDC dc = GetDC(host->Handle());
        COLORREF c = GetPixel(dc, 40, 40);
        ReleaseDC(host->Handle(), dc);
        return c & 0xFFFFFF;
    };
    // Green was added last and therefore starts on top.
    ASSERT_EQ(pixel(), 0x00FF00u);
    red->BringToFront();
    EXPECT_EQ(pixel(), 0x0000FFu);
    EXPECT_EQ(host->ControlList().back(), red);
    form->Hide();
}

// Fails its scaling; from then on its resizes fail too, until Armed is cleared.
class TFailingScale : public TWinProbe {
public:
    using TWinProbe::TWinProbe;
    bool Armed = false;

protected:
    void ScaleChanged(float) override {
        // Set before the throw, so that any resize while the error is on its way out fails as
        // well.
        Armed = true;
        throw std::runtime_error("scale failed");
    }
    void Resize() override {
        TWinProbe::Resize();
        if (Armed)
            throw std::runtime_error("resize failed");
    }
};

// Aligning while the error leaves would fail a second time, out of a destructor, and end
// the program; the alignment must not stay switched off either.
TEST(ControlsInput, AFailedDpiChangeNeitherAlignsOnTheWayOutNorLeavesAlignmentOff) {
    testing_support::TErrorCatcher errors;
    TComponent owner(nullptr);
    auto* form = Create<TFormProbe>(&owner);
    form->SetClientSize(300, 200);
    auto* top = Create<TFailingScale>(&owner);
    top->SetParent(form);
    top->SetHeight(30);
    top->SetAlign(TAlign::alTop);
    form->HandleNeeded();
    const int dpi = form->GetPixelsPerInch() * 2;
    // The new DPI comes without a suggested rectangle, as lParam is 0.
    SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0);
    // Exactly one message: a resize during the way out would have added "resize failed".
    EXPECT_EQ(errors.Messages, std::vector<std::wstring>{L"scale failed"});

    top->Armed = false;
    // With the control disarmed, a wider form must stretch it to 400, which shows that alignment
    // works again. Its height is 60, twice the 30 it had, although its own hook threw.
    form->SetClientSize(400, 200);
    EXPECT_EQ(top->BoundsRect(), (TRect{0, 0, 400, 60}));
}

TEST(ControlsInput, ADpiChangeScalesEveryControlOnceAndTheFormTakesTheSuggestedRect) {
    TComponent owner(nullptr);
    auto* form = Create<TFormProbe>(&owner);
    form->SetClientSize(300, 200);
    auto* panel = Create<TWinProbe>(&owner);
    // The limit has to grow to 240 together with the panel; left at 120 it would cut the scaled
    // width of 200.
    panel->GetConstraints()->SetMaxWidth(120);
    panel->SetParent(form);
    panel->SetBounds(10, 20, 100, 50);
    auto* dot = Create<TDotProbe>(&owner);
    dot->SetParent(panel);
    dot->SetBounds(5, 5, 20, 10);
    auto* corner = Create<TWinProbe>(&owner);
    corner->SetParent(form);
    corner->SetBounds(250, 150, 40, 40);
    // Holds its distance to the right and bottom edges: 300 - 290 and 200 - 190, so 10 each before
    // the scaling.
    corner->SetAnchors({TAnchorKind::akRight, TAnchorKind::akBottom});
    auto* top = Create<TWinProbe>(&owner);
    top->SetParent(form);
    top->SetHeight(30);
    top->SetAlign(TAlign::alTop);
    form->HandleNeeded();

    RECT window;
    GetWindowRect(form->Handle(), &window);
    TRect client = form->GetClientRect();
    // The suggested rectangle covers the whole window, so the frame is added to the wanted client
    // size of 600 by 400.
    int frameX = window.right - window.left - client.Width();
    int frameY = window.bottom - window.top - client.Height();
    RECT suggested{window.left, window.top, window.left + 600 + frameX, window.top + 400 + frameY};
    int dpi = form->GetPixelsPerInch() * 2;
    SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));

    GetWindowRect(form->Handle(), &window);
    EXPECT_EQ(window.right - window.left, suggested.right - suggested.left);
    EXPECT_EQ(form->GetPixelsPerInch(), dpi);
    // A single entry of 2.0 each: a control reached both through its parent and directly would
    // have two.
    for (auto* s : std::initializer_list<std::vector<float>*>{
             &form->Scalings, &panel->Scalings, &dot->Scalings, &corner->Scalings, &top->Scalings})
        EXPECT_EQ(*s, std::vector<float>{2.0f});
    EXPECT_EQ(panel->BoundsRect(), TRect::Bounds(20, 40, 200, 100)); // its limit scaled too
    EXPECT_EQ(dot->BoundsRect(), TRect::Bounds(10, 10, 40, 20));
    EXPECT_EQ(corner->BoundsRect(), TRect::Bounds(500, 300, 80, 80)); // moved once, not twice
    EXPECT_EQ(top->BoundsRect(), (TRect{0, 0, 600, 60}));
    form->SetClientSize(700, 450); // the anchors work from the scaled place
    // The gap to the edges is now 20, so the corner moves to 700 - 20 - 80 = 600 and 450 - 20 - 80
    // = 350.
    EXPECT_EQ(corner->BoundsRect(), TRect::Bounds(600, 350, 80, 80));
}

TEST(ControlsInput, ADpiChangeScalesEveryFontOnceByTheRatioRoundedAndKeepsItsPointSize) {
    TComponent owner(nullptr);
    auto* form = Create<TForm>(&owner);
    auto* panel = Create<TWinControl>(&owner);
    panel->SetParent(form);
    auto* label = Create<TGraphicControl>(&owner);
    label->SetParent(panel);
    // A negative height is that of the characters, a positive one that of the cell. Both signs are
    // used because rounding has to work on either side of zero.
    form->GetFont().SetHeight(-16);
    panel->GetFont().SetHeight(-13);
    label->GetFont().SetHeight(11); // a cell height
    form->HandleNeeded();
    const int base = form->GetPixelsPerInch();
    // An even base makes base * 3 / 2 exact, so the ratio is really 1.5: 96 gives 144.
    ASSERT_EQ(base % 2, 0);
    const int points = form->GetFont().GetSize();
    auto heights = [&] {
        return std::vector<int>{form->GetFont().GetHeight(), panel->GetFont().GetHeight(),
                                label->GetFont().GetHeight()};
    };
    auto changeDpi = [&](int dpi) {
        SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0);
    };

    changeDpi(base * 3 / 2); // halves round away from zero: -19.5 and 16.5
    EXPECT_EQ(heights(), (std::vector<int>{-24, -20, 17}));
    // Height and DPI grow by the same ratio, so the point size stays: 16 pixels at 96 and 24 at
    // 144 are both 12 points.
    EXPECT_EQ(form->GetFont().GetSize(), points);
    // The way back multiplies the rounded heights by two thirds: -20 gives -13.3 and 17 gives
    // 11.3, which round to the starting values.
    changeDpi(base);
    EXPECT_EQ(heights(), (std::vector<int>{-16, -13, 11}));
    EXPECT_EQ(form->GetFont().GetSize(), points);
}
