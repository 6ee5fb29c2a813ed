/*
 * Runs top-level windows: their style and placement, showing and hiding, the modal loop, the close
 * sequence, keyboard focus and per-window paint suspension. Most settings live in fields and reach
 * the live window only if there is one; CreateParams, CreateWnd and Show pick them up later.
 * Window messages enter through WndProc, which sends WM_CLOSE to Close. Close asks CloseQuery and
 * OnClose, then hides, minimises or queues the freeing, or, for a modal form, just records a
 * result that ends the loop in ShowModal. Handlers may free the form while that loop runs, so it
 * checks a liveness token before touching members again.
 */
#include <windows.h>

#include "platform/forms.h"

#include <dwmapi.h>

#include "platform/application.h"
#include "syslib/win_handles.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

const wchar_t* const FormClassName = L"PlatformForm";

// The frame and caption bits a form sets; the rest of the style is left alone.
constexpr DWORD FrameStyles =
    WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// The minimise and maximise bits count only together with biSystemMenu: icons of biMinimize |
// biMaximize alone give no boxes at all. A dialog keeps just the system menu bit, so all three
// icons with bsDialog yield WS_POPUP | WS_CAPTION | WS_SYSMENU.
DWORD StyleOf(TFormBorderStyle b, TBorderIcons icons) {
    DWORD boxes = 0;
    if (icons & biSystemMenu) {
        boxes = WS_SYSMENU;
        if (icons & biMinimize)
            boxes |= WS_MINIMIZEBOX;
        if (icons & biMaximize)
            boxes |= WS_MAXIMIZEBOX;
    }
    switch (b) {
    case TFormBorderStyle::bsNone:
        return WS_POPUP;
    case TFormBorderStyle::bsSingle:
        return WS_OVERLAPPED | WS_CAPTION | boxes;
    case TFormBorderStyle::bsDialog:
        return WS_POPUP | WS_CAPTION | (boxes & WS_SYSMENU);
    case TFormBorderStyle::bsSizeable:
        break;
    }
    return WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | boxes;
}

DWORD ExStyleOf(TFormBorderStyle b) {
    return b == TFormBorderStyle::bsDialog ? WS_EX_DLGMODALFRAME : 0;
}

} // namespace

// A form starts hidden and registers itself with the application; the destructor takes it off that
// list again.
TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
    SetVisible(false);
    SetBounds(100, 100, 640, 480);
    SetColor(0xFFFFFF);
    Application().AddForm(this);
}

// OnDestroy runs while the form is still registered with the application. Current() is tested for
// null because a form can be destroyed when there is no application object. The main form pointer
// is cleared so that CreateParams and CreateWnd of other forms don't read a dead form.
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

// A form created once the main form has a window becomes owned by that window, so Windows keeps it
// above the main form and hides it when the main form is minimised. The owner is chosen at
// creation: a form whose window comes first has none.
void TForm::CreateParams(TCreateParams& P) {
    TWinControl::CreateParams(P);
    P.Style = StyleOf(FBorderStyle, FBorderIcons) | WS_CLIPCHILDREN;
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
    // Centring happens before the window is created, so that it appears in place. In a work area
    // of 1920 by 1040 a form of 640 by 480 gets left (1920 - 640) / 2 = 640 and top (1040 - 480) /
    // 2 = 280. poMainFormCenter falls back to the work area while the main form has no window, or
    // when this is the main form.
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
    tesk::TClientDc screen(nullptr);
    if (screen.Dc())
        FPixelsPerInch = GetDeviceCaps(screen.Dc(), LOGPIXELSY);
    // A BeginUpdate made before the window existed could only count; it takes effect here if the
    // new window is already visible.
    if (FUpdateCount > 0)
        SuspendRedraw();
    ApplyGlassFrame();
}

void TForm::SetGlassFrame(const TGlassFrame& Value) {
    if (Value == FGlassFrame)
        return;
    FGlassFrame = Value;
    ApplyGlassFrame();
    Invalidate();
}

void TForm::ApplyGlassFrame() {
    if (!FHandle)
        return;
    const TGlassFrame& G = FGlassFrame;
    // MARGINS is ordered left, right, top, bottom, unlike the fields of TGlassFrame. All zero, as
    // left for a disabled frame, takes an earlier extension back, and -1 asks for glass over the
    // whole client area.
    MARGINS Margins{};
    if (G.Enabled)
        Margins =
            G.SheetOfGlass ? MARGINS{-1, -1, -1, -1} : MARGINS{G.Left, G.Right, G.Top, G.Bottom};
    DwmExtendFrameIntoClientArea(FHandle, &Margins); // fails without composition: no glass
}

// Composition is asked for on every call, since it can change while the program runs; a failed
// query counts as no glass.
bool TForm::GlassFrameExtended() const {
    BOOL Composing = FALSE;
    return FGlassFrame.Enabled && SUCCEEDED(DwmIsCompositionEnabled(&Composing)) && Composing;
}

bool TForm::OnGlass(const TRect& Rect) const {
    if (!GlassFrameExtended() || Rect.IsEmpty())
        return false;
    if (FGlassFrame.SheetOfGlass)
        return true;
    const TRect Client = GetClientRect();
    // Inner is the part free of glass. With a client area of 640 by 480 and only Top = 40, a
    // rectangle starting at y = 30 touches the glass, while one from y = 40 down to 480 does not.
    const TRect Inner{Client.Left + FGlassFrame.Left, Client.Top + FGlassFrame.Top,
                      Client.Right - FGlassFrame.Right, Client.Bottom - FGlassFrame.Bottom};
    return Rect.Left < Inner.Left || Rect.Top < Inner.Top || Rect.Right > Inner.Right ||
           Rect.Bottom > Inner.Bottom;
}

// Restyles the live window instead of recreating it. Only the frame bits are replaced, so others
// such as WS_VISIBLE and WS_CLIPCHILDREN survive.
void TForm::ApplyWindowStyle() {
    if (!FHandle)
        return;
    auto style = static_cast<DWORD>(GetWindowLongPtrW(FHandle, GWL_STYLE));
    style = (style & ~FrameStyles) | StyleOf(FBorderStyle, FBorderIcons);
    SetWindowLongPtrW(FHandle, GWL_STYLE, static_cast<LONG_PTR>(style));
    auto ex = static_cast<DWORD>(GetWindowLongPtrW(FHandle, GWL_EXSTYLE));
    ex = (ex & ~DWORD(WS_EX_DLGMODALFRAME)) | ExStyleOf(FBorderStyle);
    SetWindowLongPtrW(FHandle, GWL_EXSTYLE, static_cast<LONG_PTR>(ex));
    // Windows keeps using the old frame until SWP_FRAMECHANGED makes it recalculate; the other
    // flags leave position, size, order and activation as they are.
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TForm::SetBorderStyle(TFormBorderStyle Value) {
    if (Value == FBorderStyle)
        return;
    FBorderStyle = Value;
    ApplyWindowStyle();
}

void TForm::SetBorderIcons(TBorderIcons Value) {
    if (Value == FBorderIcons)
        return;
    FBorderIcons = Value;
    ApplyWindowStyle();
}

TWindowState TForm::GetWindowState() const {
    if (!FHandle)
        return FWindowState;
    if (IsIconic(FHandle))
        return TWindowState::wsMinimized;
    if (IsZoomed(FHandle))
        return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}

namespace {

// Used when a hidden form appears, to apply the state that SetWindowState stored meanwhile.
int ShowCommandOf(TWindowState s) {
    switch (s) {
    case TWindowState::wsMinimized:
        return SW_SHOWMINIMIZED;
    case TWindowState::wsMaximized:
        return SW_SHOWMAXIMIZED;
    case TWindowState::wsNormal:
        break;
    }
    return SW_SHOW;
}

} // namespace

// For a hidden form the value is just stored, because ShowWindow would make it visible; Show
// applies it later.
void TForm::SetWindowState(TWindowState Value) {
    FWindowState = Value;
    if (!FHandle || !GetVisible())
        return;
    switch (Value) {
    case TWindowState::wsMinimized:
        ShowWindow(FHandle, SW_MINIMIZE);
        break;
    case TWindowState::wsMaximized:
        ShowWindow(FHandle, SW_MAXIMIZE);
        break;
    case TWindowState::wsNormal:
        // A minimised window that was maximised restores to maximised first.
        ShowWindow(FHandle, SW_RESTORE);
        if (IsZoomed(FHandle))
            ShowWindow(FHandle, SW_RESTORE);
        break;
    }
}

// FRedrawOff records that drawing really was turned off, so EndUpdate turns on only what was
// turned off here.
void TForm::SuspendRedraw() {
    // WM_SETREDRAW clears and sets WS_VISIBLE, so a hidden window is left alone; it would
    // come back visible.
    if (FRedrawOff || !FHandle || !IsWindowVisible(FHandle))
        return;
    SendMessageW(FHandle, WM_SETREDRAW, FALSE, 0);
    FRedrawOff = true;
}

void TForm::BeginUpdate() {
    if (FUpdateCount++ == 0)
        SuspendRedraw();
}

// Nested pairs count 1, 2, 1, 0 and only the last one repaints. A call without a matching
// BeginUpdate does nothing.
void TForm::EndUpdate() {
    if (FUpdateCount == 0 || --FUpdateCount > 0)
        return;
    // The flag is cleared even if the form was hidden meanwhile, but then WM_SETREDRAW is not
    // sent, as it would show the window. GetVisible is asked and not IsWindowVisible, which
    // reports false while redraw is off.
    if (!std::exchange(FRedrawOff, false) || !FHandle || !GetVisible())
        return;
    SendMessageW(FHandle, WM_SETREDRAW, TRUE, 0);
    // Nothing was invalidated while drawing was off, so everything is painted now, once.
    RedrawWindow(FHandle, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void TForm::Activate() {
    if (OnActivate)
        OnActivate(this);
}

void TForm::Deactivate() {
    if (OnDeactivate)
        OnDeactivate(this);
}

void TForm::DpiChanged(TMessage& m) {
    // The high word of WParam is the new vertical DPI. Going from 96 to 144 stores 144 and calls
    // ChangeScale(144, 96); after that the window takes the rectangle Windows suggests for the new
    // monitor.
    int dpi = HIWORD(m.WParam);
    const auto* suggested = reinterpret_cast<const RECT*>(m.LParam);
    // The alignment runs once, after the children and the window have their new sizes.
    TDeferredAlign deferred(*this);
    if (dpi > 0 && dpi != FPixelsPerInch) {
        int old = FPixelsPerInch;
        FPixelsPerInch = dpi;
        ChangeScale(dpi, old);
    }
    if (suggested)
        SetWindowPos(FHandle, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    deferred.Run();
    m.Result = 0;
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
    // Without a window the client size is worked out from the outer size. Adjusting an empty
    // rectangle yields the frame alone: {-8, -31, 8, 8} would be 16 wide and 39 high, leaving 624
    // by 441 of a 640 by 480 form. A form smaller than its frame gives 0, not a negative size.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, StyleOf(FBorderStyle, FBorderIcons), FALSE, ExStyleOf(FBorderStyle));
    int w = FWidth - static_cast<int>(frame.right - frame.left);
    int h = FHeight - static_cast<int>(frame.bottom - frame.top);
    return {0, 0, std::max(0, w), std::max(0, h)};
}

// The reverse of the estimate in GetClientRect. The frame depends on the border style and icons,
// so set those first: changing them later keeps the outer size and alters the client area.
void TForm::SetClientSize(int AWidth, int AHeight) {
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, StyleOf(FBorderStyle, FBorderIcons), FALSE, ExStyleOf(FBorderStyle));
    SetBounds(FLeft, FTop, AWidth + frame.right - frame.left, AHeight + frame.bottom - frame.top);
}

void TForm::Show() {
    HandleNeeded();
    bool was = GetVisible();
    SetVisible(true);
    // The stored state applies only when the form was hidden. A form already on screen gets
    // SW_SHOW, which keeps it maximised or normal as the user left it.
    ShowWindow(FHandle, was ? SW_SHOW : ShowCommandOf(FWindowState));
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

// The query comes first, then OnClose may change the action; refusing in either leaves the form
// open with nothing changed.
void TForm::Close() {
    if (!CloseQuery())
        return;
    bool isMain = Application().GetMainForm() == this;
    TCloseAction action = isMain ? TCloseAction::caFree : TCloseAction::caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == TCloseAction::caNone)
        return;
    // A modal form is not hidden or freed here. ShowModal sees the result, and FClosedByClose
    // tells it that the query has already been passed, so it is not asked twice.
    if (FModal) {
        FClosedByClose = true;
        if (FModalResult == mrNone)
            FModalResult = mrCancel;
        return;
    }
    // For the main form every action except caNone, even caMinimize, hides it and ends the
    // application.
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

// Freeing is put off because the caller may be running inside one of the form's own handlers. The
// liveness token is copied into the call and tested before the pointer is used, as the form may be
// gone by then. FReleasing keeps a second call from queuing another.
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

// Only windows that were visible and enabled are listed. With nested modal forms, the inner one
// therefore doesn't re-enable what the outer one had disabled.
BOOL CALLBACK DisableOne(HWND wnd, LPARAM lp) {
    auto* d = reinterpret_cast<TDisabled*>(lp);
    if (wnd != d->Self && IsWindowVisible(wnd) && IsWindowEnabled(wnd)) {
        d->List.push_back(wnd);
        EnableWindow(wnd, FALSE);
    }
    return TRUE;
}

// Enables the windows again on every way out of the modal loop.
struct TReenable {
    TDisabled& Disabled;
    explicit TReenable(TDisabled& D) : Disabled(D) {}
    TReenable(const TReenable&) = delete;
    TReenable& operator=(const TReenable&) = delete;
    ~TReenable() { Now(); }
    // Taking the list out first makes a second call harmless, so the destructor does nothing after
    // an explicit call.
    void Now() {
        for (HWND w : std::exchange(Disabled.List, {}))
            EnableWindow(w, TRUE);
    }
};

} // namespace

// Disables the thread's other windows, shows the form and serves messages until a result stands.
// The result is reset before Show, so one set in OnShow already ends the loop, though only after
// the next message has been handled.
TModalResult TForm::ShowModal() {
    if (GetVisible() || FModal)
        throw EConvertError("Cannot make a visible window modal");
    HandleNeeded();
    TDisabled disabled{FHandle, {}};
    TReenable reenable{disabled};
    EnumThreadWindows(GetCurrentThreadId(), DisableOne, reinterpret_cast<LPARAM>(&disabled));
    FModal = true;
    FModalResult = mrNone;
    FClosedByClose = false;
    TLiveness life = Liveness();
    bool quit = false;
    try {
        Show();
        for (;;) {
            // False means the application's message loop is to end. The quit message has been
            // consumed here, so it is posted again below for the loop that called this one.
            if (!Application().HandleMessage()) {
                quit = true;
                if (life.Alive() && FModalResult == mrNone)
                    FModalResult = mrCancel;
                break;
            }
            // From here on a member may be read only if the form outlived the message just
            // handled.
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
            // Refusal by the query, or caNone from OnClose, resets the result and the loop goes
            // on. Any other action ends it; here the form is hidden whichever it was.
            if (CloseQuery() &&
                (!OnClose || (OnClose(this, action), action != TCloseAction::caNone)))
                break;
            FModalResult = mrNone;
        }
    } catch (...) {
        reenable.Now(); // before the form hides, so the focus finds an enabled window
        if (life.Alive()) {
            FModal = false;
            Hide();
        }
        throw;
    }
    reenable.Now();
    if (quit)
        PostQuitMessage(0);
    if (!life.Alive())
        return mrCancel;
    FModal = false;
    Hide();
    return FModalResult;
}

// Before the form is shown the control is just remembered; Show then gives it the focus.
void TForm::SetActiveControl(TWinControl* Value) {
    FActiveControl = Value;
    if (Value && FHandle && GetVisible())
        Value->SetFocus();
}

// Walks depth first, each parent before its children: a panel P holding A and B, followed by C,
// gives P, A, B, C. Controls that can't take the focus are included, so callers filter.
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

TWinControl* TForm::FirstButton(bool (TWinControl::*Marked)() const) const {
    for (TWinControl* c : FocusOrder())
        if ((c->*Marked)() && c->CanFocus())
            return c;
    return nullptr;
}

TWinControl* TForm::DefaultButton() const {
    return FirstButton(&TWinControl::IsDefaultButton);
}

TWinControl* TForm::CancelButton() const {
    return FirstButton(&TWinControl::IsCancelButton);
}

bool TForm::PressDefaultButton() {
    TWinControl* button = DefaultButton();
    if (!button)
        return false;
    button->PressButton();
    return true;
}

bool TForm::PressCancel() {
    if (TWinControl* button = CancelButton()) {
        button->PressButton();
        return true;
    }
    if (!FCloseOnEscape || !FHandle)
        return false;
    // Posted, as the close box's own message is: the close may free controls whose key
    // handlers are still on the stack.
    PostMessageW(FHandle, WM_CLOSE, 0, 0);
    return true;
}

void TForm::SelectNext(TWinControl* Current, bool GoForward) {
    std::vector<TWinControl*> order = FocusOrder();
    std::vector<TWinControl*> candidates;
    // Current stays in the list even if it is no tab stop, because its place is where the search
    // starts.
    for (TWinControl* c : order)
        if (c == Current || (c->GetTabStop() && c->CanFocus()))
            candidates.push_back(c);
    if (candidates.empty())
        return;
    auto it = std::find(candidates.begin(), candidates.end(), Current);
    size_t n = candidates.size();
    // With no Current the start is chosen so that the first step lands on an end: forward from n -
    // 1 reaches 0, backward from 0 reaches n - 1. Of three candidates, going forward from index 2
    // gives (2 + 1) % 3 = 0. Adding n before subtracting keeps the unsigned value from wrapping.
    size_t start =
        it == candidates.end() ? (GoForward ? n - 1 : 0) : size_t(it - candidates.begin());
    for (size_t step = 1; step <= n; ++step) {
        size_t i = GoForward ? (start + step) % n : (start + n - step) % n;
        TWinControl* c = candidates[i];
        // Current itself is reached only when it is the sole candidate; it then has to pass the
        // tab stop test it was spared above.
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
    case WM_DWMCOMPOSITIONCHANGED: // the frame's extension is lost when composition stops
        ApplyGlassFrame();
        break;
    // Not passed on, because the default handling would destroy the window whatever the close
    // query said.
    case WM_CLOSE:
        Close();
        return;
    // When the form's own window gets the focus, it hands it to the active control. The test
    // against this prevents a form from handing it to itself endlessly.
    case WM_SETFOCUS:
        if (FActiveControl && FActiveControl != this && FActiveControl->CanFocus()) {
            FActiveControl->SetFocus();
            return;
        }
        break;
    case WM_ACTIVATE:
        DefaultHandler(m);
        if (LOWORD(m.WParam) == WA_INACTIVE)
            Deactivate();
        else
            Activate();
        return;
    // Windows fills in its limits first and the constraints then adjust them; 0 means no
    // constraint. The minimum wins over a smaller maximum: MinWidth 400 with MaxWidth 300 gives
    // 400 for both.
    case WM_GETMINMAXINFO: {
        DefaultHandler(m);
        auto* info = reinterpret_cast<MINMAXINFO*>(m.LParam);
        const TSizeConstraintValues& c = GetConstraints()->Values();
        if (c.MinWidth > 0)
            info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, c.MinWidth);
        if (c.MinHeight > 0)
            info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, c.MinHeight);
        if (c.MaxWidth > 0)
            info->ptMaxTrackSize.x = std::max<LONG>(c.MaxWidth, info->ptMinTrackSize.x);
        if (c.MaxHeight > 0)
            info->ptMaxTrackSize.y = std::max<LONG>(c.MaxHeight, info->ptMinTrackSize.y);
        m.Result = 0;
        return;
    }
    case WM_DPICHANGED:
        DpiChanged(m);
        return;
    default:
        break;
    }
    TWinControl::WndProc(m);
    // Toolkit messages are passed on to each child control after the form has handled them. The
    // list is copied because a handler may add or remove controls during the loop.
    if (m.Msg >= WM_TOOLKIT_FIRST && m.Msg <= WM_TOOLKIT_LAST) {
        for (TControl* c : std::vector<TControl*>(ControlList()))
            c->Perform(m.Msg, m.WParam, m.LParam);
    }
}

} // namespace platform
