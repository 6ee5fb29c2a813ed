#include <windows.h>

#include "platform/hint_window.h"

#include "platform/application.h"
#include "syslib/win_handles.h"

#include <algorithm>

namespace platform {

namespace {

const wchar_t* const HintClassShadow = L"PlatformHint";
const wchar_t* const HintClassFlat = L"PlatformHintFlat";
constexpr UINT HintPoll = 50;

// Window and Tracked are plain pointers to objects that others may destroy, so each is paired with
// a TLiveness that tells whether the object still exists. Cancelled suppresses the hint until the
// tracked control changes.
struct THintState {
    std::type_index Class = typeid(THintWindow);
    THintWindowFactory Factory = [](TComponent* Owner) { return Create<THintWindow>(Owner); };
    THintWindow* Window = nullptr;
    TLiveness WindowLife;
    TControl* Tracked = nullptr;
    TLiveness TrackedLife;
    DWORD TrackedSince = 0;
    DWORD ShownAt = 0;
    bool Shown = false;
    bool Cancelled = false;
    UINT_PTR Timer = 0;
};

THintState& State() {
    static THintState S;
    return S;
}

THintWindow* LiveWindow() {
    THintState& S = State();
    return S.Window && S.WindowLife.Alive() ? S.Window : nullptr;
}

// Clears Shown even if the window has been destroyed meanwhile, so the state never stays at shown
// without a window.
void HideShown() {
    THintState& S = State();
    if (THintWindow* W = LiveWindow())
        W->HideHint();
    S.Shown = false;
}

void StopPoll() {
    THintState& S = State();
    // The application object may already be gone; the id is cleared either way, so a later mouse
    // move can start a new timer.
    if (S.Timer)
        if (TApplication* App = TApplication::Current())
            App->StopTimer(S.Timer);
    S.Timer = 0;
}

THintWindow* WindowNeeded() {
    THintState& S = State();
    if (THintWindow* W = LiveWindow())
        return W;
    // The factory must return a window, since the result is used at once. Liveness is taken from
    // the new window so that LiveWindow notices when its owner destroys it.
    S.Window = S.Factory(&Application());
    S.WindowLife = S.Window->Liveness();
    return S.Window;
}

TRect WorkAreaAt(POINT P) {
    MONITORINFO Info{};
    Info.cbSize = sizeof(Info);
    // If the monitor cannot be queried, the primary screen's full size stands in for the work
    // area.
    if (!GetMonitorInfoW(MonitorFromPoint(P, MONITOR_DEFAULTTONEAREST), &Info))
        return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return {Info.rcWork.left, Info.rcWork.top, Info.rcWork.right, Info.rcWork.bottom};
}

void ShowFor(TControl* Control, POINT Cursor) {
    THintWindow* W = WindowNeeded();
    const TRect Work = WorkAreaAt(Cursor);
    // Text wraps at half the work area, so at 960 on a screen 1920 wide, and at no less than 100.
    // The rectangle starts at the origin, so only its size matters below.
    TRect R = W->CalcHintRect(std::max(Work.Width() / 2, 100), Control->GetHint(), nullptr);
    // Below the cursor's arrow, kept on the work area.
    int X = Cursor.x;
    int Y = Cursor.y + GetSystemMetrics(SM_CYCURSOR) * 2 / 3;
    // With a work area 1920 wide and a hint of 200, a cursor at 1850 gives X = 1720. The outer max
    // wins when the hint is wider than the work area, so its left edge stays visible.
    X = std::max(Work.Left, std::min(X, Work.Right - R.Width()));
    // When there is no room below, the hint goes above the cursor with a gap of 4: cursor 1030,
    // height 20 and bottom 1040 give Y = 1006.
    if (Y + R.Height() > Work.Bottom)
        Y = Cursor.y - R.Height() - 4;
    Y = std::max(Work.Top, Y);
    W->ActivateHint(TRect::Bounds(X, Y, R.Width(), R.Height()), Control->GetHint());
    State().Shown = true;
    State().ShownAt = GetTickCount();
}

void Poll() {
    THintState& S = State();
    POINT Cursor{};
    GetCursorPos(&Cursor);
    TControl* Over = HintControlAt(Cursor);
    // The liveness test matters even when the pointers are equal: a new control can occupy the
    // address of a destroyed one and must start its own wait.
    if (Over != S.Tracked || !S.TrackedLife.Alive()) {
        HideShown();
        S.Tracked = Over;
        S.TrackedLife = Over ? Over->Liveness() : TLiveness{};
        S.TrackedSince = GetTickCount();
        S.Cancelled = false;
    }
    if (!Over) {
        StopPoll();
        return;
    }
    const DWORD Now = GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100 is
    // 512 elapsed milliseconds, enough for the default pause of 500.
    if (!S.Shown && !S.Cancelled && Now - S.TrackedSince >= HintSettings().HintPause)
        ShowFor(Over, Cursor);
    else if (S.Shown && Now - S.ShownAt >= HintSettings().HintHidePause) {
        HideShown();
        // Without this the next tick would show the hint again, since the tracking time has long
        // passed the pause.
        S.Cancelled = true;
    }
}

} // namespace

// ---- THintWindow ----

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
    SetVisible(false);
    FFont.SetName(L"Segoe UI");
    FFont.SetSize(9);
}

void THintWindow::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style = WS_POPUP | WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    Params.WndParent = nullptr;
    // The drop shadow is a style of the window class, not of the window, so the two looks need
    // separately registered class names.
    Params.ClassName = DropShadow() ? HintClassShadow : HintClassFlat;
    RegisterControlClass(Params.ClassName,
                         DropShadow() ? CS_DROPSHADOW | CS_SAVEBITS : CS_SAVEBITS);
}

TRect THintWindow::CalcHintRect(int MaxWidth, const std::wstring& AHint, void*) {
    const tesk::TMemoryDc DC(nullptr);
    const tesk::TSelectObject Selected(DC.Dc(), FFont.GetHandle());
    RECT R{0, 0, MaxWidth, 0};
    DrawTextW(DC.Dc(), AHint.c_str(), static_cast<int>(AHint.size()), &R,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    return {0, 0, R.right + 8, R.bottom + 4};
}

void THintWindow::ActivateHint(const TRect& Rect, const std::wstring& AHint) {
    FHintText = AHint;
    SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    // The handle must exist before the direct window calls below, which use FHandle.
    HandleNeeded();
    SetWindowPos(FHandle, HWND_TOPMOST, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetVisible(true);
    // A new text may come with unchanged bounds, so the repaint is requested explicitly and
    // UpdateWindow carries it out at once.
    InvalidateRect(FHandle, nullptr, TRUE);
    UpdateWindow(FHandle);
}

void THintWindow::HideHint() {
    SetVisible(false);
}

void THintWindow::Paint(HDC DC) {
    RECT R{};
    ::GetClientRect(FHandle, &R);
    FillRect(DC, &R, GetSysColorBrush(COLOR_INFOBK));
    HGDIOBJ Old = SelectObject(DC, FFont.GetHandle());
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, GetSysColor(COLOR_INFOTEXT));
    InflateRect(&R, -4, -2);
    DrawTextW(DC, FHintText.c_str(), static_cast<int>(FHintText.size()), &R,
              DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(DC, Old);
}

void THintWindow::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_NCHITTEST:
        // Lets WindowFromPoint see through the hint to the application's window beneath. Otherwise
        // a hint lying under the cursor could be found instead of its control, and Poll would hide
        // it.
        Message.Result = HTTRANSPARENT;
        return;
    case WM_MOUSEACTIVATE:
        Message.Result = MA_NOACTIVATE;
        return;
    case WM_PAINT: {
        tesk::TPaintDc Dc(FHandle);
        Paint(Dc.Dc());
        return;
    }
    default:
        TCustomControl::WndProc(Message);
    }
}

// ---- the application's hints ----

THintSettings& HintSettings() {
    static THintSettings S;
    return S;
}

void SetHintWindowClass(std::type_index Class, THintWindowFactory Factory) {
    THintState& S = State();
    // The same class returns early, so a different factory for the class already set is not taken
    // over.
    if (S.Class == Class)
        return;
    HideShown();
    // Freed through the application, which owns it. The replacement is not created here but by
    // WindowNeeded at the next hint.
    if (THintWindow* W = LiveWindow())
        Application().FreeComponent(W);
    S.Window = nullptr;
    S.Class = Class;
    S.Factory = std::move(Factory);
}

std::type_index HintWindowClass() {
    return State().Class;
}

void HintMouseMoved() {
    THintState& S = State();
    if (!S.Timer)
        S.Timer = Application().StartTimer(HintPoll, [] { Poll(); });
}

void CancelHint() {
    THintState& S = State();
    // Also acts while a control is only being waited on, so a key press during the pause keeps the
    // hint from appearing until the cursor reaches another control.
    if (S.Shown || S.Tracked) {
        HideShown();
        S.Cancelled = true;
    }
}

THintWindow* ShownHintWindow() {
    return State().Shown ? LiveWindow() : nullptr;
}

TControl* HintControlAt(POINT ScreenPoint) {
    TWinControl* Win = TWinControl::FromHandle(WindowFromPoint(ScreenPoint));
    if (!Win || !Win->HandleAllocated())
        return nullptr;
    POINT Client = ScreenPoint;
    ScreenToClient(Win->Handle(), &Client);
    // A control without a usable hint passes the search to its parent, so a panel's hint also
    // serves the plain controls inside it.
    for (TControl* C = Win->ControlAtPos({Client.x, Client.y}); C; C = C->GetParent())
        if (C->GetShowHint() && !C->GetHint().empty())
            return C;
    return nullptr;
}

} // namespace platform
