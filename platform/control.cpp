#include <windows.h>

#include "platform/control.h"

#include "platform/forms.h"
#include "platform/message_params.h"
#include "platform/win_control.h"
#include "syslib/win_handles.h"

#include <algorithm>
#include <limits>

namespace platform {

namespace {

// V * M / D rounded half away from zero, within the range of int; D is positive.
int ScaledBy(int V, int M, int D) {
    // The product of two ints fits in 64 bits, so only the final result can leave the range of
    // int, and the clamp catches that.
    const long long n = static_cast<long long>(V) * M;
    long long q = n / D;
    const long long r = n % D;
    // Division truncates toward zero and the remainder takes the sign of n, so twice its size is
    // compared with D. For 5 * 3 / 2, q is 7 and r is 1, and 2 >= 2 gives 8; for -5 the same steps
    // give -8.
    if (2 * (r < 0 ? -r : r) >= D)
        q += n < 0 ? -1 : 1;
    return static_cast<int>(
        std::clamp<long long>(q, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

TShiftState KeyboardShiftState() {
    TShiftState s = 0;
    // GetKeyState sets the high bit of its SHORT while the key is down, so a pressed key reads as
    // negative.
    if (GetKeyState(VK_SHIFT) < 0)
        s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        s |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        s |= ssAlt;
    return s;
}

TShiftState MouseShiftState(WPARAM wp) {
    TShiftState s = 0;
    if (wp & MK_SHIFT)
        s |= ssShift;
    if (wp & MK_CONTROL)
        s |= ssCtrl;
    if (wp & MK_LBUTTON)
        s |= ssLeft;
    if (wp & MK_RBUTTON)
        s |= ssRight;
    if (wp & MK_MBUTTON)
        s |= ssMiddle;
    // The WPARAM of a mouse message has no flag for Alt, so its state comes from the keyboard.
    if (GetKeyState(VK_MENU) < 0)
        s |= ssAlt;
    return s;
}

// ---- TMargins, TSizeConstraints ----

void TMargins::Change(TMarginValues v) {
    // The setters hand over all four sides at once, so SetBounds and Assign cause one notification
    // however many sides differ, and none if the values are equal.
    if (v == FValues)
        return;
    FValues = v;
    if (OnChange)
        OnChange(this);
    // FControl is null for margins that stand alone; those only fire OnChange.
    if (FControl)
        FControl->RequestAlignFromMargins();
}

void TMargins::Assign(const TPersistent* Source) {
    // A null Source also fails the cast and goes to the base class. Only the values are copied;
    // OnChange and the control link stay with this object.
    if (auto* m = dynamic_cast<const TMargins*>(Source)) {
        Change(m->FValues);
        return;
    }
    TPersistent::Assign(Source);
}

const TPropertyTable& TMargins::ClassProperties() {
    static const TPropertyTable table(
        &TPersistent::ClassProperties(),
        {Property(L"Left", &TMargins::GetLeft, &TMargins::SetLeft),
         Property(L"Top", &TMargins::GetTop, &TMargins::SetTop),
         Property(L"Right", &TMargins::GetRight, &TMargins::SetRight),
         Property(L"Bottom", &TMargins::GetBottom, &TMargins::SetBottom)});
    return table;
}

void TSizeConstraints::Set(int& field, int Value) {
    // field refers to one member of FValues, so listeners called below already see the new limit.
    if (field == Value)
        return;
    field = Value;
    if (OnChange)
        OnChange(this);
}

void TSizeConstraints::Assign(const TPersistent* Source) {
    if (auto* c = dynamic_cast<const TSizeConstraints*>(Source)) {
        // The comparison must come before the copy, which would make both sides equal. Four new
        // limits then raise a single OnChange.
        bool changed = !(FValues == c->FValues);
        FValues = c->FValues;
        if (changed && OnChange)
            OnChange(this);
        return;
    }
    TPersistent::Assign(Source);
}

const TPropertyTable& TSizeConstraints::ClassProperties() {
    static const TPropertyTable table(
        &TPersistent::ClassProperties(),
        {Property(L"MinWidth", &TSizeConstraints::GetMinWidth, &TSizeConstraints::SetMinWidth),
         Property(L"MinHeight", &TSizeConstraints::GetMinHeight, &TSizeConstraints::SetMinHeight),
         Property(L"MaxWidth", &TSizeConstraints::GetMaxWidth, &TSizeConstraints::SetMaxWidth),
         Property(L"MaxHeight", &TSizeConstraints::GetMaxHeight, &TSizeConstraints::SetMaxHeight)});
    return table;
}

// ---- TControl ----

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), FMargins(std::make_unique<TMargins>(this)),
      FConstraints(std::make_unique<TSizeConstraints>()) {
    // This reaches RequestAlignFromMargins on the control under construction, which does nothing
    // because FAlignWithMargins is still false.
    FMargins->SetBounds(3, 3, 3, 3);
    // New limits are applied by setting the present bounds again; SetBounds returns early if the
    // constrained size is still the same.
    FConstraints->OnChange = [this](TPersistent*) { SetBounds(FLeft, FTop, FWidth, FHeight); };
    FFont.OnChange = [this] { Perform(CM_FONTCHANGED); };
}

TControl::~TControl() {
    Destroying();
    if (FParent)
        FParent->RemoveControl(this);
}

void TControl::RequestAlignFromMargins() {
    if (FAlignWithMargins && FAlign != TAlign::alNone)
        RequestAlign();
}

void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent)
        return;
    if (AParent == this)
        throw EConvertError("A control cannot be its own parent");
    if (FParent)
        FParent->RemoveControl(this);
    if (AParent)
        AParent->InsertControl(this);
    // Anchoring must be measured against the new parent's client size. Without a parent only the
    // rectangle is refreshed.
    UpdateAnchorBase();
}

void TControl::UpdateAnchorBase() {
    FAnchorBase = BoundsRect();
    if (FParent) {
        TRect c = FParent->GetClientRect();
        FAnchorParentSize = {c.Width(), c.Height()};
    }
}

void TControl::PlaceByParent(const TRect& R) {
    const tesk::TRestoreOnExit Placing(FPlacedByParent, true);
    SetBounds(R.Left, R.Top, R.Width(), R.Height());
}

void TControl::UpdateBoundsFields(int ALeft, int ATop, int AWidth, int AHeight) {
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    if (!FPlacedByParent)
        UpdateAnchorBase();
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // The constrained size is what gets compared, so a request that the limits bring back to the
    // present size causes no repaint, layout or OnResize.
    TSize size = ConstrainSize(AWidth, AHeight, FConstraints->Values());
    if (ALeft == FLeft && ATop == FTop && size.cx == FWidth && size.cy == FHeight)
        return;
    // Invalidate works from the current fields, so the first call covers the old rectangle and the
    // second, after the update, the new one.
    Invalidate();
    UpdateBoundsFields(ALeft, ATop, size.cx, size.cy);
    Invalidate();
    RequestAlign();
    Resize();
}

void TControl::SetAnchors(TAnchors Value) {
    // Nothing moves here: the new anchors take effect from the present position at the parent's
    // next resize.
    FAnchors = Value;
    UpdateAnchorBase();
}

void TControl::RequestAlign() {
    // Placing a child during a layout leads back here through SetBounds; the FAligning test keeps
    // that from starting another layout inside the first.
    if (FParent && FAlign != TAlign::alNone && !FParent->FAligning)
        FParent->Realign();
}

void TControl::SetAlign(TAlign Value) {
    if (Value == FAlign)
        return;
    FAlign = Value;
    // RequestAlign would skip a change to alNone, yet the siblings must then be laid out again as
    // well, so the parent is called directly.
    if (FParent)
        FParent->Realign();
}

void TControl::SetAlignWithMargins(bool Value) {
    if (Value == FAlignWithMargins)
        return;
    FAlignWithMargins = Value;
    RequestAlign();
}

bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->FVisible)
            return false;
    return true;
}

void TControl::SetVisible(bool Value) {
    if (Value == FVisible)
        return;
    FVisible = Value;
    auto* w = dynamic_cast<TWinControl*>(this);
    if (w && Value && !w->HandleAllocated() && FParent && FParent->HandleAllocated() &&
        !IsLoading())
        w->HandleNeeded(); // its window waited for the first show
    else if (w && w->HandleAllocated()) {
        if (!Value)
            w->ReleaseFocusToForm();
        ShowWindow(w->FHandle, Value ? SW_SHOWNA : SW_HIDE);
    } else if (FParent && FParent->HandleAllocated()) {
        RECT r{FLeft, FTop, FLeft + FWidth, FTop + FHeight};
        InvalidateRect(FParent->FHandle, &r, FALSE);
    }
    if (FParent && FAlign != TAlign::alNone)
        FParent->Realign();
    Perform(CM_VISIBLECHANGED, Value);
}

void TControl::SetEnabled(bool Value) {
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated()) {
        if (!Value)
            w->ReleaseFocusToForm();
        EnableWindow(w->FHandle, Value);
        // A disabled window sees no mouse messages, its leaving either: it forgets the pointer,
        // so that the first move once it is enabled again enters it afresh.
        if (!Value && w->FTrackingMouse) {
            TRACKMOUSEEVENT Cancel{sizeof(Cancel), TME_CANCEL | TME_LEAVE, w->FHandle, 0};
            TrackMouseEvent(&Cancel);
            w->FTrackingMouse = false;
        }
        if (!Value)
            FMouseInControl = false;
    }
    Perform(CM_ENABLEDCHANGED, Value);
}

void TControl::SetColor(TColor Value) {
    if (Value == FColor)
        return;
    FColor = Value;
    // A colour of its own ends following the parent's. The message below leads to
    // CMAppearanceChanged, which repaints.
    FParentColor = false;
    Perform(CM_COLORCHANGED);
}

bool TControl::Departing() const {
    // Owner and parent can be different objects with different lifetimes, so both chains are
    // walked; the first starts at this control itself.
    for (const TComponent* o = this; o; o = o->GetOwner())
        if (o->IsDestroying())
            return true;
    for (const TControl* p = FParent; p; p = p->FParent)
        if (p->IsDestroying())
            return true;
    return false;
}

void TControl::Invalidate() {
    if (Departing())
        return;
    if (FParent && FParent->HandleAllocated() && FVisible) {
        RECT r{FLeft, FTop, FLeft + FWidth, FTop + FHeight};
        InvalidateRect(FParent->FHandle, &r, FALSE);
    }
}

void TControl::Repaint() {
    if (Departing())
        return;
    Invalidate();
    // The nearest window, the control's own or that of an ancestor, paints at once instead of
    // waiting for its paint message to come up in the queue.
    for (TControl* c = this; c; c = c->FParent)
        if (auto* w = dynamic_cast<TWinControl*>(c); w && w->HandleAllocated()) {
            UpdateWindow(w->FHandle);
            break;
        }
}

TPoint TControl::ClientToScreen(TPoint P) const {
    // A graphic control at 10, 20 turns its point 5, 5 into 15, 25 in the window that carries it,
    // and Win32 then adds that window's screen position. If that window does not exist yet, the
    // result stays relative to it.
    TPoint origin = WindowOrigin();
    POINT p{P.X + origin.X, P.Y + origin.Y};
    const TControl* c = this;
    while (c && !dynamic_cast<const TWinControl*>(c))
        c = c->FParent;
    if (auto* w = dynamic_cast<const TWinControl*>(c); w && w->HandleAllocated())
        ::ClientToScreen(w->FHandle, &p);
    return {p.x, p.y};
}

TPoint TControl::ScreenToClient(TPoint P) const {
    // The mapping is a pure shift, so the screen position of the control's origin is enough to
    // reverse it: with the origin at 300, 200, the point 310, 205 becomes 10, 5.
    TPoint origin = ClientToScreen({0, 0});
    return {P.X - origin.X, P.Y - origin.Y};
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    // Once destruction has begun the message is dropped and the result is 0, so setters called
    // during teardown reach no handlers.
    if (Departing())
        return 0;
    TMessage m{Msg, WParam, LParam, 0};
    WndProc(m);
    return m.Result;
}

TForm* TControl::GetParentForm() const {
    const TControl* c = this;
    // The climb ends at the topmost control, which may be this one; if that is not a form, the
    // cast gives null.
    while (c->FParent)
        c = c->FParent;
    return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

void TControl::BringToFront() {
    if (FParent) {
        auto& list = FParent->FControls;
        // The child list and the window order are changed together, so list order keeps matching
        // what lies on top.
        std::erase(list, this);
        list.push_back(this);
    }
    // The flags limit the call to the stacking order; the zero position and size are ignored and
    // the focus stays where it is.
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->FHandle)
        SetWindowPos(w->FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    else
        Invalidate(); // the parent paints its graphic children in list order
}

void TControl::SendToBack() {
    if (FParent) {
        auto& list = FParent->FControls;
        std::erase(list, this);
        list.insert(list.begin(), this);
    }
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->FHandle)
        SetWindowPos(w->FHandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    else
        Invalidate();
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    // Without a handler, or with one that leaves this untouched, the turn goes on to the parent.
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    return handled;
}

bool TControl::DoMouseHWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    bool handled = false;
    if (OnMouseHWheel)
        OnMouseHWheel(this, Shift, WheelDelta, MousePos, handled);
    return handled;
}

bool TControl::MouseWheelHandler(bool Horizontal, TShiftState Shift, int WheelDelta,
                                 TPoint MousePos) {
    // A handler may free controls of the chain; each is asked only while it lives.
    std::vector<std::pair<TControl*, TLiveness>> chain;
    // The whole chain is collected before the first handler runs, because a freed control could no
    // longer lead to its parent.
    for (TControl* c = this; c; c = c->FParent)
        chain.emplace_back(c, c->Liveness());
    for (auto& [c, life] : chain) {
        // Liveness has to be tested first: Departing reads the control, which may already be
        // freed.
        if (!life.Alive() || c->Departing())
            continue;
        if (Horizontal ? c->DoMouseHWheel(Shift, WheelDelta, MousePos)
                       : c->DoMouseWheel(Shift, WheelDelta, MousePos))
            return true;
    }
    return false;
}

void TControl::ChangeScale(int M, int D) {
    if (M <= 0 || D <= 0)
        return;
    auto scaled = [M, D](int v) { return ScaledBy(v, M, D); };
    if (!dynamic_cast<TForm*>(this)) {
        // The limits are gathered in a temporary so that Assign reports them in one OnChange;
        // setting them in place would run SetBounds after each.
        TSizeConstraints c;
        const TSizeConstraintValues& v = FConstraints->Values();
        c.SetMinWidth(scaled(v.MinWidth));
        c.SetMinHeight(scaled(v.MinHeight));
        c.SetMaxWidth(scaled(v.MaxWidth));
        c.SetMaxHeight(scaled(v.MaxHeight));
        FConstraints->Assign(&c);
        // The anchor base scales with the parent, so the parent's resize moves nothing twice.
        TRect base = FAnchorBase;
        TSize parentSize = FAnchorParentSize;
        // Going through PlaceByParent keeps UpdateBoundsFields from retaking the base against a
        // parent size that does not belong to it. At 144 / 96 a base left of 10 becomes 15 and a
        // parent width of 401 becomes 602, from 601.5.
        PlaceByParent(TRect::Bounds(scaled(FLeft), scaled(FTop), scaled(FWidth), scaled(FHeight)));
        FAnchorBase = {scaled(base.Left), scaled(base.Top), scaled(base.Right),
                       scaled(base.Bottom)};
        FAnchorParentSize = {scaled(parentSize.cx), scaled(parentSize.cy)};
    }
    ScaleFont(M, D);
    ScaleChanged(static_cast<float>(M) / static_cast<float>(D));
}

void TControl::ScaleFont(int M, int D) {
    // One change, so the control hears of it once.
    TFont font;
    font.Assign(FFont);
    // Rounding is the same for both signs: at 144 / 96 a height of -13 becomes -20, as 13 becomes
    // 20.
    font.SetHeight(ScaledBy(FFont.GetHeight(), M, D));
    font.SetPixelsPerInch(ScaledBy(FFont.GetPixelsPerInch(), M, D));
    FFont.Assign(font);
}

void TControl::Click() {
    if (OnClick && !Departing())
        OnClick(this);
}

void TControl::Resize() {
    if (OnResize && !Departing())
        OnResize(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TControl::DefaultHandler(TMessage&) {}

// One handler per message; every message then reaches DefaultHandler.
TControl::TMessageHandler TControl::HandlerFor(UINT Msg) {
    using C = TControl;
    static constexpr TMessageRoute<TMessageHandler> Routes[] = {
        {WM_LBUTTONDOWN, &C::WMLButtonDown},       {WM_LBUTTONDBLCLK, &C::WMLButtonDblClk},
        {WM_RBUTTONDOWN, &C::WMRButtonDown},       {WM_RBUTTONDBLCLK, &C::WMRButtonDown},
        {WM_MBUTTONDOWN, &C::WMMButtonDown},       {WM_LBUTTONUP, &C::WMLButtonUp},
        {WM_RBUTTONUP, &C::WMRButtonUp},           {WM_MBUTTONUP, &C::WMMButtonUp},
        {WM_MOUSEMOVE, &C::WMMouseMove},           {CM_MOUSEENTER, &C::CMMouseEnter},
        {CM_MOUSELEAVE, &C::CMMouseLeave},         {CM_COLORCHANGED, &C::CMAppearanceChanged},
        {CM_FONTCHANGED, &C::CMAppearanceChanged},
    };
    return RouteFor(Routes, Msg);
}

void TControl::WndProc(TMessage& m) {
    if (TMessageHandler handler = HandlerFor(m.Msg)) {
        // A handler may free the control (a click that closes its page).
        const TLiveness alive = Liveness();
        (this->*handler)(m);
        // After the control is freed, even the virtual call to DefaultHandler would touch dead
        // memory.
        if (!alive.Alive())
            return;
    }
    DefaultHandler(m);
}

void TControl::ButtonDown(const TMessage& m, TMouseButton Button) {
    TPoint p = PointOf(m.LParam);
    TShiftState shift = MouseShiftState(m.WParam);
    if (m.Msg == WM_LBUTTONDBLCLK || m.Msg == WM_RBUTTONDBLCLK)
        shift |= ssDouble;
    // Only the left button is remembered, because ButtonUp makes clicks from that button alone.
    if (Button == TMouseButton::mbLeft)
        FPressed = true;
    MouseDown(Button, shift, p.X, p.Y);
}

// A left release inside the control after its own press is a click.
void TControl::ButtonUp(const TMessage& m, TMouseButton Button) {
    TPoint p = PointOf(m.LParam);
    // The press is read before it is cleared, and cleared before MouseUp, so handlers see the
    // control as released.
    bool wasPressed = FPressed && Button == TMouseButton::mbLeft;
    if (Button == TMouseButton::mbLeft)
        FPressed = false;
    MouseUp(Button, MouseShiftState(m.WParam), p.X, p.Y);
    // A release can arrive from outside the bounds, even with negative coordinates, while the
    // mouse is captured. The right and bottom edges are excluded: a width of 100 accepts X from 0
    // to 99.
    if (wasPressed && (FControlStyle & csClickEvents) && p.X >= 0 && p.Y >= 0 && p.X < FWidth &&
        p.Y < FHeight)
        Click();
}

void TControl::WMLButtonDown(TMessage& m) {
    ButtonDown(m, TMouseButton::mbLeft);
}

void TControl::WMLButtonDblClk(TMessage& m) {
    // This counts as a press too, so the release after it can give another click. The order is
    // OnMouseDown with ssDouble, OnDblClick, then OnMouseUp and OnClick.
    ButtonDown(m, TMouseButton::mbLeft);
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::WMRButtonDown(TMessage& m) {
    ButtonDown(m, TMouseButton::mbRight);
}

void TControl::WMMButtonDown(TMessage& m) {
    ButtonDown(m, TMouseButton::mbMiddle);
}

void TControl::WMLButtonUp(TMessage& m) {
    ButtonUp(m, TMouseButton::mbLeft);
}

void TControl::WMRButtonUp(TMessage& m) {
    ButtonUp(m, TMouseButton::mbRight);
}

void TControl::WMMButtonUp(TMessage& m) {
    ButtonUp(m, TMouseButton::mbMiddle);
}

void TControl::WMMouseMove(TMessage& m) {
    TPoint p = PointOf(m.LParam);
    MouseMove(MouseShiftState(m.WParam), p.X, p.Y);
}

void TControl::CMMouseEnter(TMessage&) {
    FMouseInControl = true;
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage&) {
    FMouseInControl = false;
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TControl::CMAppearanceChanged(TMessage&) {
    Invalidate();
}

// ---- TGraphicControl ----

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Invalidate() {
    TControl::Invalidate();
}

} // namespace platform

namespace platform {

const TPropertyTable& TControl::ClassProperties() {
    using C = TControl;
    // Built on the first call and kept. Writes go through the ordinary setters, so they repaint
    // and realign as in code; Margins and Constraints copy values into the control's own objects,
    // and ClientRect has no setter.
    static const TPropertyTable table(
        &TComponent::ClassProperties(),
        {Property(L"Left", &C::GetLeft, &C::SetLeft), Property(L"Top", &C::GetTop, &C::SetTop),
         Property(L"Width", &C::GetWidth, &C::SetWidth),
         Property(L"Height", &C::GetHeight, &C::SetHeight),
         Property(L"Align", &C::GetAlign, &C::SetAlign),
         Property(L"AlignWithMargins", &C::GetAlignWithMargins, &C::SetAlignWithMargins),
         Property(L"Margins", &C::GetMargins, &C::SetMargins),
         Property(L"Constraints", &C::GetConstraints, &C::SetConstraints),
         Property(L"Anchors", &C::GetAnchors, &C::SetAnchors),
         Property(L"Visible", &C::GetVisible, &C::SetVisible),
         Property(L"Enabled", &C::GetEnabled, &C::SetEnabled),
         Property(L"Color", &C::GetColor, &C::SetColor),
         Property(L"Cursor", &C::GetCursor, &C::SetCursor),
         Property(L"Hint", &C::GetHint, &C::SetHint),
         Property(L"ShowHint", &C::GetShowHint, &C::SetShowHint),
         Property(L"ClientRect", &C::GetClientRect)});
    return table;
}

} // namespace platform
