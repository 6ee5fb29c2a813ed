/*
 * Checks the platform's own forms and controls on real windows: the tests change properties or
 * send and post messages, then compare what the controls recorded with what Windows reports. Small
 * subclasses note the messages, presses and paints that reach them. A component on the stack owns
 * the forms and controls of a test, so they go when it returns. Sent messages have taken effect
 * when the call returns; where a message is posted, or painting has to settle, the test pumps the
 * queue first.
 */
#include <windows.h>

#include "platform/application.h"
#include "platform/forms.h"
#include "platform/thread.h"
#include "tests/win/ui_test_support.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::TErrorCatcher;

namespace {

class TRecorder : public TWinControl {
public:
    using TWinControl::TWinControl;
    std::vector<UINT> Toolkit;
    void WndProc(TMessage& m) override {
        // The range is wider than the one that forms pass on, so a message passed on by mistake
        // would be noted too.
        if (m.Msg >= 1500 && m.Msg <= 2100)
            Toolkit.push_back(m.Msg);
        TWinControl::WndProc(m);
    }
};

} // namespace

TEST(Form, ModalLoopServesWorkersAndHonoursTheCloseQuery) {
    Application().Initialize();
    TComponent owner(nullptr);
    auto* form = Create<TForm>(&owner);
    int queries = 0;
    // The first result is refused and the second accepted. A refused result has to leave the modal
    // loop running, or ShowModal would return early.
    form->OnCloseQuery = [&](TPersistent*, bool& canClose) { canClose = ++queries > 1; };
    TThread worker([&](TThread&) {
        Sleep(50);
        // The worker's calls run on the thread that shows the form, which is inside ShowModal;
        // they get through because the modal loop serves them. The sleep before gives the loop
        // time to start.
        TThread::Synchronize([&] { form->SetModalResult(mrOk); }); // refused
        Sleep(20);
        TThread::Synchronize([&] { form->SetModalResult(mrYes); });
    });
    worker.Start();
    TModalResult result = form->ShowModal();
    EXPECT_EQ(result, mrYes);
    EXPECT_EQ(queries, 2);
    EXPECT_FALSE(form->GetVisible());
    EXPECT_TRUE(worker.WaitFor(3000));
}

TEST(Form, ToolkitMessagesReachEveryChildAndNoOthers) {
    TComponent owner(nullptr);
    auto* form = Create<TForm>(&owner);
    auto* a = Create<TRecorder>(&owner);
    auto* b = Create<TRecorder>(&owner);
    a->SetParent(form);
    b->SetParent(form);
    // Sent to the form alone: 1536 and 2036 are the ends of what it passes to its children, 1535
    // and 2037 lie just outside.
    for (UINT msg : {1535u, 1536u, 1800u, 2036u, 2037u})
        SendMessageW(form->Handle(), msg, 0, 0);
    std::vector<UINT> expected{1536, 1800, 2036};
    EXPECT_EQ(GetTopWindow(form->Handle()), b->Handle()); // the later control lies above
    EXPECT_EQ(a->Toolkit, expected);
    EXPECT_EQ(b->Toolkit, expected);
}

TEST(Form, AnErrorInAWindowProcedureGoesToTheHandlerAndTheWindowLivesOn) {
    // Declared first, so the error handler is in place before the first window and outlives the
    // last.
    TErrorCatcher errors;
    TComponent owner(nullptr);
    auto* form = Create<TForm>(&owner);
    auto* child = Create<TRecorder>(&owner);
    child->SetParent(form);
    child->SetBounds(0, 0, 50, 50);
    int clicks = 0;
    // An exception must not run through the Windows code that called the window procedure, so it
    // has to be caught there and handed to the handler. The second click shows that the control
    // still works.
    child->OnClick = [&](TPersistent*) {
        if (++clicks == 1)
            throw std::runtime_error("click failed");
    };
    for (int i = 0; i < 2; ++i) {
        SendMessageW(child->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(child->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(errors.Messages, std::vector<std::wstring>{L"click failed"});
    EXPECT_TRUE(IsWindow(child->Handle()));
}

TEST(Form, ChildrenAreAlignedInsideTheClientAreaAndFollowResizes) {
    TComponent owner(nullptr);
    auto* form = Create<TForm>(&owner);
    form->SetClientSize(300, 200);
    auto* top = Create<TRecorder>(&owner);
    auto* client = Create<TRecorder>(&owner);
    auto* corner = Create<TRecorder>(&owner);
    top->SetHeight(40);
    top->SetAlign(TAlign::alTop);
    client->SetAlign(TAlign::alClient);
    client->SetAlignWithMargins(true);
    client->GetMargins()->SetBounds(10, 5, 10, 5);
    corner->SetBounds(250, 150, 40, 40);
    // Keeps its distance to the right and bottom edges: when the form grows by 100 and 60, it goes
    // from 250, 150 to 350, 210.
    corner->SetAnchors({TAnchorKind::akRight, TAnchorKind::akBottom});
    for (TControl* c : std::initializer_list<TControl*>{top, client, corner})
        c->SetParent(form);
    form->HandleNeeded();
    EXPECT_EQ(top->BoundsRect(), (TRect{0, 0, 300, 40}));
    // The top control takes 40, and the margins go off the rest: 0 + 10, 40 + 5, 300 - 10 and 200
    // - 5.
    EXPECT_EQ(client->BoundsRect(), (TRect{10, 45, 290, 195}));

    form->SetClientSize(400, 260);
    EXPECT_EQ(client->BoundsRect(), (TRect{10, 45, 390, 255}));
    EXPECT_EQ(corner->BoundsRect(), TRect::Bounds(350, 210, 40, 40));
    RECT r;
    GetWindowRect(client->Handle(), &r);
    MapWindowPoints(nullptr, form->Handle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.right - r.left, 380); // the window follows the bounds

    top->Hide();
    // A hidden control gives up its strip, so the client control starts at its own top margin of
    // 5.
    EXPECT_EQ(client->BoundsRect(), (TRect{10, 5, 390, 255}));
}

namespace {

// A graphic control has no window, so its parent has to find it under the mouse and turn the point
// into its coordinates. It notes what arrives.
class TDot : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    std::vector<TPoint> Downs;

protected:
    void MouseDown(TMouseButton, TShiftState, int X, int Y) override { Downs.push_back({X, Y}); }
};

} // namespace

TEST(Form, MouseOverAGraphicChildReachesItInItsOwnCoordinates) {
    TComponent owner(nullptr);
    auto* form = Create<TForm>(&owner);
    auto* host = Create<TRecorder>(&owner);
    host->SetParent(form);
    host->SetBounds(0, 0, 200, 100);
    auto* dot = Create<TDot>(&owner);
    dot->SetParent(host);
    dot->SetBounds(50, 20, 30, 30);
    int hostClicks = 0, dotClicks = 0;
    host->OnClick = [&](TPersistent*) { ++hostClicks; };
    dot->OnClick = [&](TPersistent*) { ++dotClicks; };
    auto click = [&](int x, int y) {
        SendMessageW(host->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(host->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    };
    click(60, 25);
    click(10, 10);
    // 60, 25 less the dot's corner at 50, 20 gives 10, 5. The click at 10, 10 misses the dot and
    // goes to the host.
    EXPECT_EQ(dot->Downs, (std::vector<TPoint>{{10, 5}}));
    EXPECT_EQ(dotClicks, 1);
    EXPECT_EQ(hostClicks, 1);
    dot->Hide();
    click(60, 25);
    EXPECT_EQ(hostClicks, 2);
}

TEST(Form, TabMovesTheFocusInTabOrderSkippingWhatCannotTakeIt) {
    TComponent owner(nullptr);
    auto* form = Create<TForm>(&owner);
    std::vector<TRecorder*> c;
    for (int i = 0; i < 4; ++i) {
        c.push_back(Create<TRecorder>(&owner));
        c[i]->SetParent(form);
        c[i]->SetBounds(10, 10 + 30 * i, 100, 25);
        c[i]->SetTabStop(true);
    }
    c[3]->SetTabOrder(0); // now 3, 0, 1, 2
    c[1]->SetEnabled(false);
    form->Show();
    // The disabled control keeps its place in the order; it is passed over when the focus moves.
    EXPECT_EQ(form->FocusOrder(), (std::vector<TWinControl*>{c[3], c[0], c[1], c[2]}));
    c[3]->SetFocus();
    ASSERT_TRUE(c[3]->Focused());
    std::vector<TWinControl*> visited;
    for (int i = 0; i < 4; ++i) {
        form->SelectNext(form->GetActiveControl(), true);
        visited.push_back(form->GetActiveControl());
    }
    // From c[3] the steps go to c[0], past the disabled c[1] to c[2], then around the end to c[3]
    // and c[0].
    EXPECT_EQ(visited, (std::vector<TWinControl*>{c[0], c[2], c[3], c[0]}));
    form->SelectNext(c[0], false);
    EXPECT_TRUE(c[3]->Focused());
    form->Hide();
}

TEST(Form, TabOnTheFormItselfEntersItsFirstFocusableControl) {
    TComponent owner(nullptr);
    auto* form = Create<TForm>(&owner);
    std::vector<TRecorder*> c;
    for (int i = 0; i < 3; ++i) {
        c.push_back(Create<TRecorder>(&owner));
        c[i]->SetParent(form);
        c[i]->SetBounds(10, 10 + 30 * i, 100, 25);
        c[i]->SetTabStop(true);
    }
    c[0]->SetEnabled(false);
    form->Show();
    // Showing the form may have given a control the focus already, so it is put on the form's own
    // window.
    SetFocus(form->Handle());
    ASSERT_EQ(GetFocus(), form->Handle());
    // Through the message loop, as a key typed on the window arrives.
    PostMessageW(form->Handle(), WM_KEYDOWN, VK_TAB, 1 | (0x0F << 16));
    testing_support::PumpUntil([&] { return c[1]->Focused(); }, 1000);
    EXPECT_TRUE(c[1]->Focused()) << "the first control that can take the focus";
    form->Hide();
}

TEST(Form, BorderIconsDecideTheCaptionButtonsAlsoOnALiveWindow) {
    struct TCase {
        TFormBorderStyle Style;
        TBorderIcons Icons;
        DWORD Expected; // of WS_SYSMENU, WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_THICKFRAME
    };
    const TCase cases[] = {
        {TFormBorderStyle::bsSizeable, biSystemMenu | biMinimize | biMaximize,
         WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME},
        {TFormBorderStyle::bsSingle, biSystemMenu | biMaximize, WS_SYSMENU | WS_MAXIMIZEBOX},
        {TFormBorderStyle::bsSingle, biSystemMenu, WS_SYSMENU},
        {TFormBorderStyle::bsSizeable, biMinimize | biMaximize, WS_THICKFRAME}, // no menu, no box
        {TFormBorderStyle::bsDialog, biSystemMenu | biMinimize, WS_SYSMENU},
        {TFormBorderStyle::bsNone, biSystemMenu, 0},
    };
    const DWORD mask = WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME;
    TComponent owner(nullptr);
    // This form has its window already and goes through the cases one after another, so bits of
    // the case before have to be taken away as well. Its handle is read after the changes, in case
    // the window was made again.
    auto* live = Create<TForm>(&owner);
    live->HandleNeeded();
    for (const TCase& c : cases) {
        auto* fresh = Create<TForm>(&owner);
        fresh->SetBorderStyle(c.Style);
        fresh->SetBorderIcons(c.Icons);
        EXPECT_EQ(GetWindowLongW(fresh->Handle(), GWL_STYLE) & mask, c.Expected);
        live->SetBorderStyle(c.Style);
        live->SetBorderIcons(c.Icons);
        EXPECT_EQ(GetWindowLongW(live->Handle(), GWL_STYLE) & mask, c.Expected);
    }
}

TEST(Form, WindowStateIsAppliedOnShowAndFollowsTheWindow) {
    TComponent owner(nullptr);
    auto* form = Create<TForm>(&owner);
    form->SetWindowState(TWindowState::wsMaximized);
    form->Show();
    EXPECT_TRUE(IsZoomed(form->Handle()));
    form->SetWindowState(TWindowState::wsMinimized);
    EXPECT_TRUE(IsIconic(form->Handle()));
    EXPECT_EQ(form->GetWindowState(), TWindowState::wsMinimized);
    // Windows' own restore would bring a window minimised from maximised back to maximised, so the
    // form has to ask for the normal size explicitly.
    form->SetWindowState(TWindowState::wsNormal); // not back to maximised
    EXPECT_EQ(form->GetWindowState(), TWindowState::wsNormal);
    ShowWindow(form->Handle(), SW_MAXIMIZE); // changed outside the form's own calls
    EXPECT_EQ(form->GetWindowState(), TWindowState::wsMaximized);
    form->Hide();
}

TEST(Form, ConstraintsBoundTheTrackingSize) {
    TComponent owner(nullptr);
    auto* form = Create<TForm>(&owner);
    form->HandleNeeded();
    // Fills in limits as Windows does before it asks, so the answer shows which of them the form
    // replaced.
    auto ask = [&] {
        MINMAXINFO info{};
        info.ptMinTrackSize = {100, 50};
        info.ptMaxTrackSize = {3000, 2000};
        SendMessageW(form->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        return info;
    };
    MINMAXINFO free = ask();
    TSizeConstraints* c = form->GetConstraints();
    c->SetMinWidth(500);
    c->SetMinHeight(325);
    c->SetMaxWidth(900);
    MINMAXINFO bound = ask();
    EXPECT_EQ(bound.ptMinTrackSize.x, 500);
    EXPECT_EQ(bound.ptMinTrackSize.y, 325);
    EXPECT_EQ(bound.ptMaxTrackSize.x, 900);
    EXPECT_EQ(bound.ptMaxTrackSize.y, free.ptMaxTrackSize.y); // 0 leaves the system's value
    c->SetMaxWidth(400); // a maximum below the minimum gives way to it
    EXPECT_EQ(ask().ptMaxTrackSize.x, 500);
}

TEST(Form, ActivationFiresOnActivateAndOnDeactivate) {
    TComponent owner(nullptr);
    auto* a = Create<TForm>(&owner);
    auto* b = Create<TForm>(&owner);
    std::vector<std::string> events;
    a->OnActivate = [&](TPersistent*) { events.push_back("a+"); };
    a->OnDeactivate = [&](TPersistent*) { events.push_back("a-"); };
    b->OnActivate = [&](TPersistent*) { events.push_back("b+"); };
    b->OnDeactivate = [&](TPersistent*) { events.push_back("b-"); };
    a->Show();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "a+");
    events.clear();
    b->Show();
    // The form losing the activation hears of it first, and both events have come by the time Show
    // returns.
    EXPECT_EQ(events, (std::vector<std::string>{"a-", "b+"}));
    events.clear();
    SetActiveWindow(a->Handle());
    EXPECT_EQ(events, (std::vector<std::string>{"b-", "a+"}));
    a->Hide();
    b->Hide();
}

namespace {

class TRedrawForm : public TForm {
public:
    using TForm::TForm;
    std::vector<WPARAM> Redraws;
    void WndProc(TMessage& m) override {
        if (m.Msg == WM_SETREDRAW)
            Redraws.push_back(m.WParam);
        TForm::WndProc(m);
    }
};

class TPaintCounter : public TWinControl {
public:
    using TWinControl::TWinControl;
    int Paints = 0;

protected:
    void Paint(HDC) override { ++Paints; }
};

} // namespace

TEST(Form, PaintSuspensionNestsRepaintsOnceAndIsReleasedWhenTheCodeThrows) {
    TComponent owner(nullptr);
    auto* form = Create<TRedrawForm>(&owner);
    auto* child = Create<TPaintCounter>(&owner);
    child->SetParent(form);
    child->SetBounds(10, 10, 50, 50);
    form->Show();
    testing_support::PumpUntil([] { return false; }, 100);
    int paints = child->Paints;

    form->BeginUpdate();
    form->BeginUpdate();
    // Together these two would paint at once on a form that is not suspended.
    child->Invalidate();
    UpdateWindow(child->Handle());
    // The count goes from 2 to 1, so nothing is sent; the outer call alone sends FALSE, and TRUE
    // follows at 0.
    form->EndUpdate();
    EXPECT_TRUE(form->UpdatesSuspended());
    EXPECT_EQ(child->Paints, paints);
    EXPECT_EQ(form->Redraws, std::vector<WPARAM>{FALSE});
    form->EndUpdate();
    EXPECT_FALSE(form->UpdatesSuspended());
    EXPECT_EQ(form->Redraws, (std::vector<WPARAM>{FALSE, TRUE}));
    EXPECT_EQ(child->Paints, paints + 1); // painted at once, and once
    form->EndUpdate();                    // unbalanced: ignored
    EXPECT_FALSE(form->UpdatesSuspended());

    form->Redraws.clear();
    EXPECT_THROW(
        {
            TPaintSuspend outer(*form);
            TPaintSuspend inner(*form);
            throw std::runtime_error("step failed");
        },
        std::runtime_error);
    // Both guards have been unwound by the exception; one pair of messages shows that the inner
    // one sent nothing.
    EXPECT_FALSE(form->UpdatesSuspended());
    EXPECT_EQ(form->Redraws, (std::vector<WPARAM>{FALSE, TRUE}));
    EXPECT_TRUE(IsWindowVisible(form->Handle()));

    form->Hide(); // a hidden form stays hidden: WM_SETREDRAW would make it visible
    form->Redraws.clear();
    { TPaintSuspend s(*form); }
    EXPECT_TRUE(form->Redraws.empty());
    EXPECT_FALSE(IsWindowVisible(form->Handle()));
}

TEST(Form, AFailingModalShowEnablesTheOtherWindowsAgain) {
    TComponent owner(nullptr);
    auto* other = Create<TForm>(&owner);
    other->Show();
    auto* modal = Create<TForm>(&owner);
    // ShowModal disables the other windows while the form is up. The handler fails on the way in,
    // and without the undoing the program would be left with windows that take no input.
    modal->OnShow = [](TPersistent*) { throw std::runtime_error("show failed"); };
    EXPECT_THROW(modal->ShowModal(), std::runtime_error);
    EXPECT_TRUE(IsWindowEnabled(other->Handle()));
    EXPECT_FALSE(modal->IsModal());
    other->Hide();
}
