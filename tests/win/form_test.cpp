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
    form->OnCloseQuery = [&](TPersistent*, bool& canClose) { canClose = ++queries > 1; };
    TThread worker([&](TThread&) {
        Sleep(50);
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
    for (UINT msg : {1535u, 1536u, 1800u, 2036u, 2037u})
        SendMessageW(form->Handle(), msg, 0, 0);
    std::vector<UINT> expected{1536, 1800, 2036};
    EXPECT_EQ(GetTopWindow(form->Handle()), b->Handle()); // the later control lies above
    EXPECT_EQ(a->Toolkit, expected);
    EXPECT_EQ(b->Toolkit, expected);
}

TEST(Form, AnErrorInAWindowProcedureGoesToTheHandlerAndTheWindowLivesOn) {
    TErrorCatcher errors;
    TComponent owner(nullptr);
    auto* form = Create<TForm>(&owner);
    auto* child = Create<TRecorder>(&owner);
    child->SetParent(form);
    child->SetBounds(0, 0, 50, 50);
    int clicks = 0;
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
    corner->SetAnchors(akRight | akBottom);
    for (TControl* c : std::initializer_list<TControl*>{top, client, corner})
        c->SetParent(form);
    form->HandleNeeded();
    EXPECT_EQ(top->BoundsRect(), (TRect{0, 0, 300, 40}));
    EXPECT_EQ(client->BoundsRect(), (TRect{10, 45, 290, 195}));

    form->SetClientSize(400, 260);
    EXPECT_EQ(client->BoundsRect(), (TRect{10, 45, 390, 255}));
    EXPECT_EQ(corner->BoundsRect(), TRect::Bounds(350, 210, 40, 40));
    RECT r;
    GetWindowRect(client->Handle(), &r);
    MapWindowPoints(nullptr, form->Handle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.right - r.left, 380); // the window follows the bounds

    top->Hide();
    EXPECT_EQ(client->BoundsRect(), (TRect{10, 5, 390, 255}));
}

namespace {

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
    EXPECT_EQ(form->FocusOrder(), (std::vector<TWinControl*>{c[3], c[0], c[1], c[2]}));
    c[3]->SetFocus();
    ASSERT_TRUE(c[3]->Focused());
    std::vector<TWinControl*> visited;
    for (int i = 0; i < 4; ++i) {
        form->SelectNext(form->GetActiveControl(), true);
        visited.push_back(form->GetActiveControl());
    }
    EXPECT_EQ(visited, (std::vector<TWinControl*>{c[0], c[2], c[3], c[0]}));
    form->SelectNext(c[0], false);
    EXPECT_TRUE(c[3]->Focused());
    form->Hide();
}
