#include <windows.h>

#include "platform/forms.h"

#include "platform/application.h"

#include <algorithm>

namespace platform {

namespace {

const wchar_t* const FormClassName = L"PlatformForm";

DWORD StyleOf(TFormBorderStyle b) {
    switch (b) {
    case TFormBorderStyle::bsNone:
        return WS_POPUP;
    case TFormBorderStyle::bsSingle:
        return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    case TFormBorderStyle::bsDialog:
        return WS_POPUP | WS_CAPTION | WS_SYSMENU;
    case TFormBorderStyle::bsSizeable:
        break;
    }
    return WS_OVERLAPPEDWINDOW;
}

DWORD ExStyleOf(TFormBorderStyle b) {
    return b == TFormBorderStyle::bsDialog ? WS_EX_DLGMODALFRAME : 0;
}

} // namespace

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
    SetVisible(false);
    SetBounds(100, 100, 640, 480);
    SetColor(0xFFFFFF);
    Application().AddForm(this);
}

TForm::~TForm() {
    Destroying();
    if (OnDestroy)
        Guarded([&] { OnDestroy(this); });
    if (TApplication* app = TApplication::Current()) {
        app->RemoveForm(this);
        if (app->GetMainForm() == this)
            app->SetMainForm(nullptr);
    }
}

void TForm::CreateParams(TCreateParams& P) {
    TWinControl::CreateParams(P);
    P.Style = StyleOf(FBorderStyle) | WS_CLIPCHILDREN;
    P.ExStyle = ExStyleOf(FBorderStyle);
    P.ClassName = FormClassName;
    P.WndParent = nullptr;
    TForm* main = Application().GetMainForm();
    if (main && main != this && main->HandleAllocated())
        P.WndParent = main->Handle();
    else if (!Application().MainFormOnTaskBar)
        P.ExStyle |= WS_EX_TOOLWINDOW;
    if (main == this)
        P.ExStyle |= WS_EX_APPWINDOW;
}

void TForm::CreateWnd() {
    if (FPosition != TPosition::poDesigned) {
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        TForm* main = Application().GetMainForm();
        if (FPosition == TPosition::poMainFormCenter && main && main != this &&
            main->HandleAllocated())
            GetWindowRect(main->Handle(), &area);
        UpdateBoundsFields(area.left + (area.right - area.left - FWidth) / 2,
                           area.top + (area.bottom - area.top - FHeight) / 2, FWidth, FHeight);
    }
    RegisterControlClass(FormClassName, CS_DBLCLKS);
    TWinControl::CreateWnd();
}

void TForm::SetCaption(const std::wstring& Value) {
    TWinControl::SetCaption(Value);
}

TRect TForm::GetClientRect() const {
    if (FHandle) {
        RECT r;
        ::GetClientRect(FHandle, &r);
        return {0, 0, r.right, r.bottom};
    }
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, StyleOf(FBorderStyle), FALSE, ExStyleOf(FBorderStyle));
    int w = FWidth - static_cast<int>(frame.right - frame.left);
    int h = FHeight - static_cast<int>(frame.bottom - frame.top);
    return {0, 0, std::max(0, w), std::max(0, h)};
}

void TForm::SetClientSize(int AWidth, int AHeight) {
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, StyleOf(FBorderStyle), FALSE, ExStyleOf(FBorderStyle));
    SetBounds(FLeft, FTop, AWidth + frame.right - frame.left, AHeight + frame.bottom - frame.top);
}

void TForm::Show() {
    HandleNeeded();
    bool was = GetVisible();
    SetVisible(true);
    ShowWindow(FHandle, SW_SHOW);
    SetForegroundWindow(FHandle);
    if (FActiveControl)
        FActiveControl->SetFocus();
    if (!was && OnShow)
        OnShow(this);
}

void TForm::Hide() {
    bool was = GetVisible();
    SetVisible(false);
    if (was && OnHide)
        OnHide(this);
}

bool TForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::Close() {
    if (!CloseQuery())
        return;
    bool isMain = Application().GetMainForm() == this;
    TCloseAction action = isMain ? TCloseAction::caFree : TCloseAction::caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == TCloseAction::caNone)
        return;
    if (FModal) {
        FClosedByClose = true;
        if (FModalResult == mrNone)
            FModalResult = mrCancel;
        return;
    }
    if (isMain) {
        Hide();
        Application().Terminate();
        return;
    }
    switch (action) {
    case TCloseAction::caHide:
        Hide();
        break;
    case TCloseAction::caMinimize:
        if (FHandle)
            ShowWindow(FHandle, SW_MINIMIZE);
        break;
    case TCloseAction::caFree:
        Release();
        break;
    case TCloseAction::caNone:
        break;
    }
}

void TForm::SetModalResult(TModalResult Value) {
    FModalResult = Value;
    if (FModal && FHandle)
        PostMessageW(FHandle, WM_NULL, 0, 0);
}

void TForm::Release() {
    if (FReleasing)
        return;
    FReleasing = true;
    Application().PostCall([life = Liveness(), this] {
        if (life.Alive() && GetOwner())
            GetOwner()->FreeComponent(this);
    });
}

namespace {

struct TDisabled {
    HWND Self;
    std::vector<HWND> List;
};

BOOL CALLBACK DisableOne(HWND wnd, LPARAM lp) {
    auto* d = reinterpret_cast<TDisabled*>(lp);
    if (wnd != d->Self && IsWindowVisible(wnd) && IsWindowEnabled(wnd)) {
        d->List.push_back(wnd);
        EnableWindow(wnd, FALSE);
    }
    return TRUE;
}

} // namespace

TModalResult TForm::ShowModal() {
    if (GetVisible() || FModal)
        throw EConvertError("Cannot make a visible window modal");
    HandleNeeded();
    TDisabled disabled{FHandle, {}};
    EnumThreadWindows(GetCurrentThreadId(), DisableOne, reinterpret_cast<LPARAM>(&disabled));
    FModal = true;
    FModalResult = mrNone;
    FClosedByClose = false;
    TLiveness life = Liveness();
    bool quit = false;
    try {
        Show();
        for (;;) {
            if (!Application().HandleMessage()) {
                quit = true;
                if (life.Alive() && FModalResult == mrNone)
                    FModalResult = mrCancel;
                break;
            }
            if (!life.Alive())
                break;
            if (Application().Terminated() && FModalResult == mrNone)
                FModalResult = mrCancel;
            if (FModalResult == mrNone)
                continue;
            if (FClosedByClose || Application().Terminated())
                break;
            // A result set by a button still passes the close query.
            TCloseAction action = TCloseAction::caHide;
            if (CloseQuery() &&
                (!OnClose || (OnClose(this, action), action != TCloseAction::caNone)))
                break;
            FModalResult = mrNone;
        }
    } catch (...) {
        for (HWND w : disabled.List)
            EnableWindow(w, TRUE);
        if (life.Alive()) {
            FModal = false;
            Hide();
        }
        throw;
    }
    for (HWND w : disabled.List)
        EnableWindow(w, TRUE);
    if (quit)
        PostQuitMessage(0);
    if (!life.Alive())
        return mrCancel;
    FModal = false;
    Hide();
    return FModalResult;
}

void TForm::SetActiveControl(TWinControl* Value) {
    FActiveControl = Value;
    if (Value && FHandle && GetVisible())
        Value->SetFocus();
}

std::vector<TWinControl*> TForm::FocusOrder() const {
    std::vector<TWinControl*> result;
    std::function<void(const TWinControl*)> walk = [&](const TWinControl* parent) {
        for (TWinControl* c : parent->TabList()) {
            result.push_back(c);
            walk(c);
        }
    };
    walk(this);
    return result;
}

void TForm::SelectNext(TWinControl* Current, bool GoForward) {
    std::vector<TWinControl*> order = FocusOrder();
    std::vector<TWinControl*> candidates;
    for (TWinControl* c : order)
        if (c == Current || (c->GetTabStop() && c->CanFocus()))
            candidates.push_back(c);
    if (candidates.empty())
        return;
    auto it = std::find(candidates.begin(), candidates.end(), Current);
    size_t n = candidates.size();
    size_t start =
        it == candidates.end() ? (GoForward ? n - 1 : 0) : size_t(it - candidates.begin());
    for (size_t step = 1; step <= n; ++step) {
        size_t i = GoForward ? (start + step) % n : (start + n - step) % n;
        TWinControl* c = candidates[i];
        if (c != Current || step == n) {
            if (c->GetTabStop() && c->CanFocus()) {
                FActiveControl = c;
                c->SetFocus();
            }
            return;
        }
    }
}

void TForm::WndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_CLOSE:
        Close();
        return;
    case WM_SETFOCUS:
        if (FActiveControl && FActiveControl != this && FActiveControl->CanFocus()) {
            FActiveControl->SetFocus();
            return;
        }
        break;
    default:
        break;
    }
    TWinControl::WndProc(m);
    if (m.Msg >= WM_TOOLKIT_FIRST && m.Msg <= WM_TOOLKIT_LAST) {
        for (TControl* c : std::vector<TControl*>(ControlList()))
            c->Perform(m.Msg, m.WParam, m.LParam);
    }
}

} // namespace platform
