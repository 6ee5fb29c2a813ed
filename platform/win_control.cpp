#include <windows.h>

#include "platform/win_control.h"

#include "platform/application.h"
#include "platform/forms.h"
#include "platform/message_params.h"
#include "syslib/win_handles.h"

#include <algorithm>

namespace platform {

namespace {

const wchar_t* const ControlClassName = L"PlatformControl";

// Keeps the sign of coordinates outside the control, as they occur while the mouse is captured:
// -20 becomes the word 0xFFEC, which reads back as -20 when taken as a short.
LPARAM LParamOf(TPoint p) {
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(p.X)),
                      static_cast<WORD>(static_cast<short>(p.Y)));
}

} // namespace

void RegisterControlClass(const wchar_t* ClassName, UINT ClassStyle) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // A name already registered keeps its first registration, so a different ClassStyle passed
    // later has no effect.
    if (GetClassInfoExW(GetModuleHandleW(nullptr), ClassName, &wc))
        return;
    // No background brush is set: WMEraseBkgnd fills the background with the control's own colour.
    wc.style = ClassStyle;
    wc.lpfnWndProc = ControlWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.lpszClassName = ClassName;
    RegisterClassExW(&wc);
}

// ---- TWinControl ----

LRESULT CALLBACK ControlWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    // CreateWnd passes the control as the creation parameter. Storing the handle here, not after
    // CreateWindowExW returns, lets handlers of messages sent during creation already use FHandle.
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        auto* control = static_cast<TWinControl*>(cs->lpCreateParams);
        SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
        control->FHandle = wnd;
    }
    auto* control = reinterpret_cast<TWinControl*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
    // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE, when no control is
    // attached yet.
    if (!control)
        return DefWindowProcW(wnd, msg, wp, lp);
    TMessage m{msg, wp, lp, 0};
    bool failed = false;
    if (control->Departing()) {
        // Destroying a window sends focus changes and paints; the control no longer serves them.
        m.Result = DefWindowProcW(wnd, msg, wp, lp);
    } else {
        // An exception must not unwind through the system code that called this procedure, so it
        // ends here and is reported by the application object. The result then stays what the
        // handler had set, 0 at first.
        try {
            control->WndProc(m);
        } catch (...) {
            failed = true;
            Application().HandleException(std::current_exception());
        }
    }
    // The last message a window receives. Cutting both links here also covers windows that Windows
    // destroys along with their parent, for which DestroyWnd is not called.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
        control->FHandle = nullptr;
    }
    if (failed && msg == WM_PAINT) {
        // A paint that threw would be asked for again at once.
        ValidateRect(wnd, nullptr);
    }
    return m.Result;
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
    FControlStyle |= csAcceptsControls;
}

// The order matters. Destroying comes first, so that Realign does nothing during the teardown. The
// window goes next, while the members its messages may reach still exist. DestroyHandle runs this
// class's DestroyWnd, since overrides in derived classes no longer apply inside a base destructor.
TWinControl::~TWinControl() {
    Destroying();
    DestroyHandle();
    DestroyComponents();
    // Children that others own stay alive, without a parent.
    while (!FControls.empty()) {
        // RemoveControl erases the control from FControls, which is what ends the loop.
        TControl* c = FControls.back();
        RemoveControl(c);
        c->FParent = nullptr;
    }
}

// Climbs from a window to the nearest one that belongs to a control, so a foreign window nested in
// a control yields that control. The procedure is compared first because the user data of a
// foreign window may hold something other than a control pointer. Returns null when the climb ends
// without a match.
TWinControl* TWinControl::FromHandle(HWND Wnd) {
    while (Wnd) {
        auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(Wnd, GWLP_WNDPROC));
        if (proc == ControlWindowProc)
            if (auto* c = reinterpret_cast<TWinControl*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA)))
                return c;
        Wnd = ::GetParent(Wnd);
    }
    return nullptr;
}

void TWinControl::InsertControl(TControl* AControl) {
    // The list order is also the stacking order: PaintControls paints later controls over earlier
    // ones and ControlAtPos searches from the end.
    FControls.push_back(AControl);
    AControl->FParent = this;
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
        FTabList.push_back(w);
        // A child still loading gets its window, and so its first frame, from its Loaded.
        if (HandleAllocated() && !w->IsLoading())
            w->HandleNeeded();
    } else {
        // A control without a window is painted by its parent, so asking for a repaint is enough
        // to show it.
        AControl->Invalidate();
    }
    if (AControl->FAlign != TAlign::alNone)
        Realign();
}

// Undoes InsertControl and drops the other pointers this parent holds to the control. A control
// that is not in the list is ignored, so a second call does nothing.
void TWinControl::RemoveControl(TControl* AControl) {
    auto it = std::find(FControls.begin(), FControls.end(), AControl);
    if (it == FControls.end())
        return;
    // The parent repaints the place itself: the leaving control may be half destroyed.
    if (HandleAllocated() && AControl->FVisible && !Departing()) {
        RECT r{AControl->FLeft, AControl->FTop, AControl->FLeft + AControl->FWidth,
               AControl->FTop + AControl->FHeight};
        InvalidateRect(FHandle, &r, FALSE);
    }
    FControls.erase(it);
    std::erase(FTabList, AControl);
    // Both pointers would dangle if the control is being freed, and the next mouse move or loss of
    // capture would use them.
    if (FMouseControl == AControl)
        FMouseControl = nullptr;
    if (FCaptureControl == AControl)
        FCaptureControl = nullptr;
    // The window was created inside this parent's window and cannot outlive the link.
    if (auto* w = dynamic_cast<TWinControl*>(AControl))
        w->DestroyHandle();
    AControl->FParent = nullptr;
    // The space the control took goes to the remaining aligned ones. During destruction there is
    // nothing left to lay out.
    if (AControl->FAlign != TAlign::alNone && !IsDestroying())
        Realign();
}

void TWinControl::Loaded() {
    TControl::Loaded();
    if (FParent && FParent->HandleAllocated() && !FHandle)
        HandleNeeded();
}

void TWinControl::Invalidate() {
    if (FHandle && !Departing())
        InvalidateRect(FHandle, nullptr, FALSE);
}

void TWinControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent)
        return;
    // The parent window is fixed when a window is created, so the old window is destroyed before
    // the parent changes. A new one is made later under the new parent.
    DestroyHandle();
    TControl::SetParent(AParent);
}

// Turns the current fields into creation parameters. Changes made to visibility, the enabled state
// or the bounds before the window exists therefore take effect here.
void TWinControl::CreateParams(TCreateParams& P) {
    P.Style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    if (GetVisible())
        P.Style |= WS_VISIBLE;
    if (!GetEnabled())
        P.Style |= WS_DISABLED;
    if (FTabStop)
        P.Style |= WS_TABSTOP;
    P.WndParent = FParent ? FParent->Handle() : nullptr;
    P.X = FLeft;
    P.Y = FTop;
    P.Width = FWidth;
    P.Height = FHeight;
    P.ClassName = ControlClassName;
}

// Returns the window and creates it when needed, along with those of the parents above it. It
// throws when a control that needs a parent has none.
HWND TWinControl::Handle() {
    if (!FHandle) {
        if (FParent && !FParent->HandleAllocated())
            FParent->Handle(); // creates this one too
        // The parent's CreateWnd skips hidden children and children still loading, so this window
        // may still be missing after the parent has got its own.
        if (!FHandle)
            CreateWnd();
    }
    return FHandle;
}

// Creates this window and then those of the visible children. FHandle is not assigned here:
// ControlWindowProc sets it during CreateWindowExW, which receives this as its last argument.
void TWinControl::CreateWnd() {
    TCreateParams p;
    CreateParams(p);
    // A top-level pop-up (a hint window) needs no parent; other controls do.
    if (!FParent && !dynamic_cast<TForm*>(this) && !(p.Style & WS_POPUP))
        throw EConvertError("Control has no parent window");
    // Without CS_DBLCLKS the system would send a second press instead of WM_LBUTTONDBLCLK.
    RegisterControlClass(p.ClassName, CS_DBLCLKS);
    HWND wnd =
        CreateWindowExW(p.ExStyle, p.ClassName, GetCaption().c_str(), p.Style, p.X, p.Y, p.Width,
                        p.Height, p.WndParent, nullptr, GetModuleHandleW(nullptr), this);
    if (!wnd)
        throw EConvertError("Cannot create a window");
    // Later controls lie above earlier ones, as in the control list, also when a window
    // comes late: it goes just below the next sibling in the list that has one.
    if (p.Style & WS_CHILD) {
        // With siblings A, B and C in the list, where A and C have windows, B coming late finds C
        // and is placed just below it, which leaves it above A. If no later sibling has a window,
        // HWND_TOP stays and the window goes on top.
        HWND after = HWND_TOP;
        if (FParent) {
            const auto& list = FParent->FControls;
            auto it = std::find(list.begin(), list.end(), this);
            if (it != list.end())
                for (++it; it != list.end() && after == HWND_TOP; ++it)
                    if (auto* w = dynamic_cast<TWinControl*>(*it); w && w->FHandle)
                        after = w->FHandle;
        }
        SetWindowPos(wnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // Children still being loaded get their windows when the loading bracket closes, hidden
    // ones when they are first shown: creating windows is slow, and a hidden page of a wizard
    // may never be seen.
    for (TControl* c : std::vector<TControl*>(FControls))
        if (auto* w = dynamic_cast<TWinControl*>(c);
            w && !w->HandleAllocated() && !w->IsLoading() && w->FVisible)
            w->CreateWnd();
}

// DestroyWindow works synchronously: the WM_NCDESTROY it sends clears FHandle before the call
// returns, and child windows are destroyed and detached in the same way.
void TWinControl::DestroyWnd() {
    if (FHandle)
        DestroyWindow(FHandle);
}

void TWinControl::DestroyHandle() {
    if (FHandle)
        DestroyWnd();
    // Makes a null handle certain after this call, whatever an override of DestroyWnd does.
    FHandle = nullptr;
}

void TWinControl::SetCaption(const std::wstring& Value) {
    TControl::SetCaption(Value);
    if (FHandle)
        SetWindowTextW(FHandle, Value.c_str());
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // The size is constrained before the comparison, so a request that the limits turn back into
    // the present size costs nothing.
    TSize size = ConstrainSize(AWidth, AHeight, GetConstraints()->Values());
    if (ALeft == FLeft && ATop == FTop && size.cx == FWidth && size.cy == FHeight)
        return;
    bool resized = size.cx != FWidth || size.cy != FHeight;
    // The fields are updated before the window moves. SetWindowPos sends WM_WINDOWPOSCHANGED at
    // once, and WMWindowPosChanged then finds no difference and does not align and resize a second
    // time.
    UpdateBoundsFields(ALeft, ATop, size.cx, size.cy);
    if (FHandle)
        SetWindowPos(FHandle, nullptr, ALeft, ATop, size.cx, size.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    RequestAlign();
    if (resized) {
        Realign();
        Resize();
    }
}

// Calls nest: after two DisableAlign calls the first EnableAlign only lowers the level from 2 to 1
// and the second one aligns. A call without a matching DisableAlign is ignored.
void TWinControl::EnableAlign() {
    if (FAlignLevel > 0 && --FAlignLevel == 0)
        Realign();
}

void TWinControl::Realign() {
    if (FAlignLevel > 0 || FAligning || IsDestroying())
        return;
    const tesk::TRestoreOnExit Aligning(FAligning, true);
    TRect r = GetClientRect();
    AlignControls(r);
}

void TWinControl::AlignControls(TRect& Rect) {
    TRect client = GetClientRect();
    TSize clientSize{client.Width(), client.Height()};
    // The items are built in list order, one for each child, hidden ones included, so that
    // items[i] and controls[i] describe the same control. AlignRects works on these copies and the
    // results are applied afterwards.
    std::vector<TAlignItem> items;
    items.reserve(FControls.size());
    for (TControl* c : FControls)
        items.push_back({c->FAlign, c->BoundsRect(), c->FVisible, c->FAlignWithMargins,
                         c->FMargins->Values(), c->FConstraints->Values()});
    AlignRects(Rect, items);
    // Placing a control can run code that changes FControls. The copy keeps the loop and its
    // indexes valid.
    std::vector<TControl*> controls(FControls);
    for (size_t i = 0; i < controls.size(); ++i) {
        TControl* c = controls[i];
        // Aligned controls take the computed bounds if visible. Others move only when their
        // anchors differ from the default and the client size differs from the one their base
        // bounds were taken at. Starting from FAnchorBase, not the present bounds, keeps rounding
        // errors from adding up over many resizes.
        if (c->FAlign != TAlign::alNone) {
            if (c->FVisible)
                c->PlaceByParent(items[i].Bounds);
        } else if (c->FAnchors != DefaultAnchors && !(c->FAnchorParentSize == clientSize) &&
                   c->FAnchorParentSize.cx > 0 && c->FAnchorParentSize.cy > 0) {
            c->PlaceByParent(
                AnchorRect(c->FAnchorBase, c->FAnchors, c->FAnchorParentSize, clientSize));
        }
    }
}

void TWinControl::ChangeScale(int M, int D) {
    // Scaling changes the bounds of this control and its children one after another. Alignment
    // waits until the last one has its new size, so it does not work on a mix of old and new
    // sizes.
    TDeferredAlign deferred(*this);
    TControl::ChangeScale(M, D);
    for (TControl* c : std::vector<TControl*>(FControls))
        c->ChangeScale(M, D);
    deferred.Run();
}

// The position counts windowed siblings only. It is -1 without a parent.
int TWinControl::GetTabOrder() const {
    if (!FParent)
        return -1;
    auto& list = FParent->FTabList;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int Value) {
    if (!FParent)
        return;
    auto& list = FParent->FTabList;
    std::erase(list, this);
    // The control is already out of the list here, so the largest valid position is the new size:
    // in a list of three, a value of 9 becomes 2, the last place. Negative values become 0.
    Value = std::clamp(Value, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + Value, this);
}

std::vector<TWinControl*> TWinControl::TabList() const {
    return FTabList;
}

// A hidden or disabled parent blocks the focus too, so the whole chain up to the top is checked.
bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->GetVisible() || !c->GetEnabled())
            return false;
    return true;
}

bool TWinControl::Focused() const {
    return FHandle && GetFocus() == FHandle;
}

void TWinControl::SetFocus() {
    if (CanFocus())
        ::SetFocus(Handle());
}

void TWinControl::ReleaseFocusToForm() {
    HWND focus = GetFocus();
    if (!FHandle || !focus || (focus != FHandle && !IsChild(FHandle, focus)))
        return;
    TForm* form = GetParentForm();
    if (!form || form == this || !form->HandleAllocated())
        return;
    if (TWinControl* active = form->FActiveControl;
        active && active->FHandle && (active == this || IsChild(FHandle, active->FHandle)))
        form->FActiveControl = nullptr;
    ::SetFocus(form->FHandle);
}

// Windowed children are skipped, as they paint in their own WM_PAINT. The others are painted in
// list order.
void TWinControl::PaintControls(HDC DC, const RECT& Area) {
    for (TControl* c : FControls) {
        if (dynamic_cast<TWinControl*>(c) || !c->GetVisible() || c->FWidth <= 0 || c->FHeight <= 0)
            continue;
        RECT b{c->FLeft, c->FTop, c->FLeft + c->FWidth, c->FTop + c->FHeight};
        RECT x;
        if (!IntersectRect(&x, &b, &Area))
            continue;
        int saved = SaveDC(DC);
        // The origin moves first because the clip rectangle is given relative to it. The child
        // then paints from 0,0 and cannot draw outside its bounds; RestoreDC undoes both settings
        // before the next child.
        SetViewportOrgEx(DC, c->FLeft, c->FTop, nullptr);
        IntersectClipRect(DC, 0, 0, c->FWidth, c->FHeight);
        c->Paint(DC);
        RestoreDC(DC, saved);
    }
}

TControl* TWinControl::ControlAtPos(TPoint P) {
    // Searches backwards so that the control painted last, which lies on top, is found first.
    // Disabled controls let the point through to what lies below them.
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* c = *it;
        if (dynamic_cast<TWinControl*>(c) || !c->GetVisible() || !c->GetEnabled())
            continue;
        if (c->BoundsRect().Contains(P))
            return c;
    }
    return this;
}

void TWinControl::ChildMouseTracking(TControl* Over) {
    if (Over == FMouseControl)
        return;
    TControl* old = FMouseControl;
    // The new control is stored before the messages go out, so a handler that leads back here sees
    // the current state.
    FMouseControl = Over;
    // This control is left out: its own enter and leave messages come from RouteMouse and
    // WMMouseLeave.
    if (old && old != this)
        old->Perform(CM_MOUSELEAVE);
    if (Over && Over != this)
        Over->Perform(CM_MOUSEENTER);
}

void TWinControl::RouteMouse(TMessage& m) {
    TPoint p = PointOf(m.LParam);
    // During a capture the input stays with the control the mouse was over when it began, even
    // when the mouse leaves its bounds, because tracking below is suspended for that time.
    TControl* target = GetCapture() == FHandle && FMouseControl ? FMouseControl : ControlAtPos(p);
    if (m.Msg == WM_MOUSEMOVE) {
        // TrackMouseEvent reports a single leave and then stops. WMMouseLeave clears the flag, so
        // the next move asks again.
        if (!FTrackingMouse) {
            TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, FHandle, 0};
            TrackMouseEvent(&t);
            FTrackingMouse = true;
            if (!FMouseInControl)
                Perform(CM_MOUSEENTER);
        }
        if (GetCapture() != FHandle)
            ChildMouseTracking(target);
    }
    bool down = m.Msg == WM_LBUTTONDOWN || m.Msg == WM_RBUTTONDOWN || m.Msg == WM_MBUTTONDOWN ||
                m.Msg == WM_LBUTTONDBLCLK;
    bool up = m.Msg == WM_LBUTTONUP || m.Msg == WM_RBUTTONUP || m.Msg == WM_MBUTTONUP;
    if (down && (FControlStyle & csCaptureMouse)) {
        SetCapture(FHandle);
        FCaptureControl = target;
    }
    // A click handler may free the control (or this one); nothing freed is touched after it.
    const TLiveness alive = Liveness();
    if (target != this) {
        // A point at 120,45 over a child placed at 100,40 reaches the child as 20,5.
        TPoint q{p.X - target->FLeft, p.Y - target->FTop};
        target->Perform(m.Msg, m.WParam, LParamOf(q));
    } else {
        TControl::WndProc(m);
    }
    if (!alive.Alive())
        return;
    // WParam tells which buttons are still down after this release. If the right button is held
    // while the left one comes up, the capture stays until the right one is released.
    if (up && GetCapture() == FHandle && !(m.WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) {
        // The press ended normally: the control is not told of a lost capture.
        FCaptureControl = nullptr;
        FReleasingCapture = true;
        ReleaseCapture();
        FReleasingCapture = false;
    }
}

// Ends a press that was cut short, for instance when another window takes the capture. Taking it
// again for the same window is no loss, and the release in RouteMouse, during which Windows sends
// this message, is filtered by the flag.
void TWinControl::CaptureLost(HWND NewCapture) {
    if (NewCapture == FHandle || FReleasingCapture)
        return;
    TControl* c = FCaptureControl ? FCaptureControl : this;
    FCaptureControl = nullptr;
    // The pressed state is cleared before the notification, so that its handler sees the press as
    // over.
    c->FPressed = false;
    c->MouseCaptureLost();
}

void TWinControl::RouteMouseWheel(TMessage& m) {
    // Wheel messages carry screen coordinates, unlike other mouse messages, and arrive at the
    // focused window, so the receiver has to be looked up.
    TPoint screen = PointOf(m.LParam);
    TControl* target = nullptr;
    // The control under the mouse when it lies on the same top-level window, else the focus.
    HWND root = GetAncestor(FHandle, GA_ROOT);
    POINT pt{screen.X, screen.Y};
    if (TWinControl* w = FromHandle(WindowFromPoint(pt));
        w && w->FHandle && GetAncestor(w->FHandle, GA_ROOT) == root)
        target = w->ControlAtPos(w->ScreenToClient(screen));
    else if (TWinControl* f = FromHandle(GetFocus());
             f && f->FHandle && GetAncestor(f->FHandle, GA_ROOT) == root)
        target = f;
    else
        target = this;
    TShiftState shift = MouseShiftState(GET_KEYSTATE_WPARAM(m.WParam));
    target->MouseWheelHandler(m.Msg == WM_MOUSEHWHEEL, shift, GET_WHEEL_DELTA_WPARAM(m.WParam),
                              screen);
    // Not passed on to the system: it would hand the turn to the parent window, which
    // routes it again.
    m.Result = 0;
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(wchar_t& Key) {
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

bool TWinControl::DialogKey(WORD Key, TShiftState Shift) {
    if (Shift & (ssCtrl | ssAlt))
        return false;
    TForm* form = GetParentForm();
    if (!form)
        return false;
    switch (Key) {
    case VK_RETURN:
        return !IsButton() && form->PressDefaultButton();
    case VK_ESCAPE:
        return form->PressCancel();
    default:
        break;
    }
    if (form == this) {
        // Nothing inside has the focus yet: Tab enters at the first control, Shift+Tab at the
        // last.
        if (Key != VK_TAB)
            return false;
        form->SelectNext(nullptr, !(Shift & ssShift));
        return true;
    }
    switch (Key) {
    case VK_TAB:
        form->SelectNext(this, !(Shift & ssShift));
        return true;
    case VK_LEFT:
    case VK_UP:
        form->SelectNext(this, false);
        return true;
    case VK_RIGHT:
    case VK_DOWN:
        form->SelectNext(this, true);
        return true;
    default:
        return false;
    }
}

void TWinControl::DefaultHandler(TMessage& m) {
    // The library's own notifications end here, as they mean nothing to Windows.
    if (m.Msg >= CM_BASE && m.Msg <= CN_KEYUP)
        return;
    if (FHandle)
        m.Result = DefWindowProcW(FHandle, m.Msg, m.WParam, m.LParam);
}

// One handler per message; what has none goes to the base control.
TWinControl::TMessageHandler TWinControl::HandlerFor(UINT Msg) {
    using C = TWinControl;
    static constexpr TMessageRoute<TMessageHandler> Routes[] = {
        {WM_PAINT, &C::WMPaint},
        {WM_ERASEBKGND, &C::WMEraseBkgnd},
        {WM_NCPAINT, &C::WMNcPaint},
        {WM_MOUSEWHEEL, &C::RouteMouseWheel},
        {WM_MOUSEHWHEEL, &C::RouteMouseWheel},
        {WM_CAPTURECHANGED, &C::WMCaptureChanged},
        {WM_WINDOWPOSCHANGED, &C::WMWindowPosChanged},
        {WM_MOUSEMOVE, &C::RouteMouse},
        {WM_LBUTTONDOWN, &C::RouteMouse},
        {WM_LBUTTONUP, &C::RouteMouse},
        {WM_LBUTTONDBLCLK, &C::RouteMouse},
        {WM_RBUTTONDOWN, &C::RouteMouse},
        {WM_RBUTTONUP, &C::RouteMouse},
        {WM_RBUTTONDBLCLK, &C::RouteMouse},
        {WM_MBUTTONDOWN, &C::RouteMouse},
        {WM_MBUTTONUP, &C::RouteMouse},
        {WM_MOUSELEAVE, &C::WMMouseLeave},
        {WM_SETFOCUS, &C::WMSetFocus},
        {WM_KILLFOCUS, &C::WMKillFocus},
        {WM_KEYDOWN, &C::WMKeyDown},
        {WM_SYSKEYDOWN, &C::WMKeyDown},
        {WM_KEYUP, &C::WMKeyUp},
        {WM_SYSKEYUP, &C::WMKeyUp},
        {WM_CHAR, &C::WMChar},
        {CN_KEYDOWN, &C::CNKeyDown},
        {CN_KEYUP, &C::CNKeyUp},
        {WM_SETCURSOR, &C::WMSetCursor},
    };
    return RouteFor(Routes, Msg);
}

void TWinControl::WndProc(TMessage& m) {
    if (TMessageHandler handler = HandlerFor(m.Msg))
        (this->*handler)(m);
    else
        TControl::WndProc(m);
}

void TWinControl::WMPaint(TMessage&) {
    tesk::TPaintDc paint(FHandle);
    // The control paints itself first and its children without windows go on top.
    Paint(paint.Dc());
    PaintControls(paint.Dc(), paint.Paint().rcPaint);
}

void TWinControl::WMEraseBkgnd(TMessage& m) {
    if (!(FControlStyle & csOpaque)) {
        RECT r;
        ::GetClientRect(FHandle, &r);
        tesk::TGdiObject<HBRUSH> brush(CreateSolidBrush(GetColor()));
        FillRect(reinterpret_cast<HDC>(m.WParam), &r, brush.Get());
    }
    // A nonzero result tells Windows that the background is done. An opaque control returns it
    // too, without filling, since it covers the whole area in its own painting.
    m.Result = 1;
}

// A window whose client area is the whole window has no frame to paint, and the system's
// frame painting takes two device contexts of the window for nothing.
void TWinControl::WMNcPaint(TMessage& m) {
    RECT window, client;
    // The client rectangle starts at 0,0, so its right and bottom are its width and height: a
    // window 200 by 50 whose client area is also 200 by 50 has no frame.
    if (GetWindowRect(FHandle, &window) && ::GetClientRect(FHandle, &client) &&
        window.right - window.left == client.right && window.bottom - window.top == client.bottom) {
        m.Result = 0;
        return;
    }
    DefaultHandler(m);
}

void TWinControl::WMCaptureChanged(TMessage& m) {
    CaptureLost(reinterpret_cast<HWND>(m.LParam));
    DefaultHandler(m);
}

// Takes over moves and sizes that did not come through SetBounds, such as the user dragging a
// form's border.
void TWinControl::WMWindowPosChanged(TMessage& m) {
    RECT r;
    GetWindowRect(FHandle, &r);
    // GetWindowRect gives screen coordinates, while a child stores its position relative to its
    // parent. Top-level windows keep the screen position.
    if (HWND parent = ::GetParent(FHandle);
        parent && (GetWindowLongW(FHandle, GWL_STYLE) & WS_CHILD))
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    bool resized = r.right - r.left != FWidth || r.bottom - r.top != FHeight;
    bool changed = resized || r.left != FLeft || r.top != FTop;
    // A minimized window reports a placeholder position and size, which must not replace the real
    // bounds.
    if (changed && !IsIconic(FHandle))
        UpdateBoundsFields(r.left, r.top, r.right - r.left, r.bottom - r.top);
    DefaultHandler(m); // sends WM_SIZE and WM_MOVE
    if (resized && !IsIconic(FHandle)) {
        Realign();
        Resize();
    }
}

void TWinControl::WMMouseLeave(TMessage&) {
    FTrackingMouse = false;
    ChildMouseTracking(nullptr);
    if (FMouseInControl)
        Perform(CM_MOUSELEAVE);
}

void TWinControl::WMSetFocus(TMessage& m) {
    // The form remembers which of its controls has the focus. This happens before the events run,
    // so their handlers find it up to date.
    if (TForm* form = GetParentForm(); form && form != this)
        form->FActiveControl = this;
    DefaultHandler(m);
    DoEnter();
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::WMKillFocus(TMessage& m) {
    DefaultHandler(m);
    DoExit();
    if (OnExit)
        OnExit(this);
}

// A key handler that clears the key keeps it from the system.
void TWinControl::WMKeyDown(TMessage& m) {
    WORD key = static_cast<WORD>(m.WParam);
    // The handler may free this control, so the members are used afterwards only if it is still
    // alive.
    const TLiveness alive = Liveness();
    KeyDown(key, KeyboardShiftState());
    if (alive.Alive() && key != 0)
        DefaultHandler(m);
}

void TWinControl::WMKeyUp(TMessage& m) {
    WORD key = static_cast<WORD>(m.WParam);
    const TLiveness alive = Liveness();
    KeyUp(key, KeyboardShiftState());
    if (alive.Alive() && key != 0)
        DefaultHandler(m);
}

void TWinControl::WMChar(TMessage& m) {
    wchar_t ch = static_cast<wchar_t>(m.WParam);
    const TLiveness alive = Liveness();
    KeyPress(ch);
    if (alive.Alive() && ch != 0)
        DefaultHandler(m);
}

void TWinControl::CNKeyDown(TMessage& m) {
    // The result tells the sender whether the key moved the focus and is used up.
    m.Result = DialogKey(static_cast<WORD>(m.WParam), KeyboardShiftState()) ? 1 : 0;
}

void TWinControl::CNKeyUp(TMessage& m) {
    m.Result = 0;
}

void TWinControl::WMSetCursor(TMessage& m) {
    // The system offers this message to parent windows before the child under the mouse. Comparing
    // the window keeps a parent from forcing its cursor on its children, and HTCLIENT leaves the
    // frame with its sizing arrows.
    if (GetCursor() != 0 && LOWORD(m.LParam) == HTCLIENT &&
        reinterpret_cast<HWND>(m.WParam) == FHandle) {
        ::SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(GetCursor())));
        m.Result = TRUE;
        return;
    }
    TControl::WndProc(m);
}

} // namespace platform

namespace platform {

const TPropertyTable& TWinControl::ClassProperties() {
    using C = TWinControl;
    // Built on the first call and linked to the base table, so inherited properties are found as
    // well.
    static const TPropertyTable table(&TControl::ClassProperties(),
                                      {Property(L"TabStop", &C::GetTabStop, &C::SetTabStop)});
    return table;
}

} // namespace platform
