/*
 * Answers accessibility tools for a control through a COM object that reads an FXAccessibleSource.
 * AnswerGetObject makes the object when the client object is asked for, and the tool may then hold
 * it longer than the control lives, so the methods that use the source first ask FAlive and
 * otherwise return RPC_E_DISCONNECTED. Children are numbered from 1 in the order of
 * AccessibleChildren, and that list is built anew for each question. A child with a window answers
 * through its own object, while a simple element is answered from its FXAccessibleChild record.
 */
#include "toolkit/core/accessible.h"

#include "platform/application.h"

namespace quill {

// Interface ids come from __uuidof: a static link finds IID_IAccessible in two system
// libraries at once.

namespace {

// Null stands for a control that has no window yet; Handle is asked for only once one is
// allocated.
HWND WindowOf(platform::TWinControl& Control) {
    return Control.HandleAllocated() ? Control.Handle() : nullptr;
}

// Empty text is reported as S_FALSE with a null string, which means there is nothing to tell.
// Otherwise the caller owns the new string and has to free it.
HRESULT ReturnText(const std::wstring& Text, BSTR* Out) {
    if (!Out)
        return E_POINTER;
    *Out = nullptr;
    if (Text.empty())
        return S_FALSE;
    *Out = SysAllocStringLen(Text.data(), static_cast<UINT>(Text.size()));
    return *Out ? S_OK : E_OUTOFMEMORY;
}

// VariantInit overwrites without freeing, so Out must not hold a string or an interface when it
// gets here.
void SetLong(VARIANT* Out, long Value) {
    VariantInit(Out);
    Out->vt = VT_I4;
    Out->lVal = Value;
}

// A child's place on the screen; Parent is the window whose client area holds it.
RECT ScreenRect(HWND Parent, const FXAccessibleChild& Child) {
    RECT R{};
    // A windowed child is placed by its window, since AccessibleChildren leaves its Bounds empty.
    // For a simple element, a client origin at (100, 200) moves bounds of 10, 10, 50, 30 to 110,
    // 210, 150, 230.
    if (Child.Window) {
        GetWindowRect(Child.Window, &R);
        return R;
    }
    POINT Origin{0, 0};
    ClientToScreen(Parent, &Origin);
    return {Child.Bounds.Left + Origin.x, Child.Bounds.Top + Origin.y,
            Child.Bounds.Right + Origin.x, Child.Bounds.Bottom + Origin.y};
}

// IsWindowVisible also takes the parent windows into account; a simple element has just its own
// state bit.
bool Shown(const FXAccessibleChild& Child) {
    return Child.Window ? IsWindowVisible(Child.Window) != FALSE
                        : (Child.State & STATE_SYSTEM_INVISIBLE) == 0;
}

// The client object of a child window, as its own window procedure gives it.
IDispatch* ChildDispatch(HWND Window) {
    // The pointer comes with a reference that passes to the caller, who has to release it.
    IDispatch* Child = nullptr;
    if (FAILED(AccessibleObjectFromWindow(Window, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IDispatch), reinterpret_cast<void**>(&Child))))
        return nullptr;
    return Child;
}

// One object serves the control and its simple elements, told apart by the id in each call. It
// lives by its reference count and not by the control's lifetime, so holding it does not keep the
// control alive.
class TAccessibleObject final : public IAccessible {
public:
    explicit TAccessibleObject(FXAccessibleSource& Source)
        : FSource(&Source), FAlive(Source.AccessibleControl().Liveness()) {}
    TAccessibleObject(const TAccessibleObject&) = delete;
    TAccessibleObject& operator=(const TAccessibleObject&) = delete;

    // ---- IUnknown ----
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Iid, void** Out) override {
        if (!Out)
            return E_POINTER;
        // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all
        // three ids. The reference is added for the caller.
        if (IsEqualIID(Iid, __uuidof(IUnknown)) || IsEqualIID(Iid, __uuidof(IDispatch)) ||
            IsEqualIID(Iid, __uuidof(IAccessible))) {
            *Out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *Out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&FRefs); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because FRefs is gone once the object has deleted itself.
        const LONG Left = InterlockedDecrement(&FRefs);
        if (Left == 0)
            delete this;
        return static_cast<ULONG>(Left);
    }

    // ---- IDispatch: tools call the methods directly, so there is no type information ----
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* Count) override {
        if (!Count)
            return E_POINTER;
        *Count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** Info) override {
        if (Info)
            *Info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // ---- IAccessible ----
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** Parent) override {
        if (!Parent)
            return E_POINTER;
        *Parent = nullptr;
        if (!FAlive.Alive())
            return RPC_E_DISCONNECTED;
        // The control can be alive and still have no window, in which case there is no parent to
        // name.
        HWND Window = WindowOf(Control());
        if (!Window)
            return S_FALSE;
        // The client object's parent is the window object of the same window.
        return AccessibleObjectFromWindow(Window, static_cast<DWORD>(OBJID_WINDOW),
                                          __uuidof(IDispatch), reinterpret_cast<void**>(Parent));
    }

    HRESULT STDMETHODCALLTYPE get_accChildCount(long* Count) override {
        if (!Count)
            return E_POINTER;
        if (!FAlive.Alive())
            return RPC_E_DISCONNECTED;
        *Count = static_cast<long>(FSource->AccessibleChildren().size());
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT Id, IDispatch** Child) override {
        if (!Child)
            return E_POINTER;
        *Child = nullptr;
        if (!FAlive.Alive())
            return RPC_E_DISCONNECTED;
        FXAccessibleChild Found;
        const HRESULT Hr = FindChild(Id, Found);
        // FindChild gives S_FALSE for CHILDID_SELF. The object is not its own child, so that
        // becomes an invalid argument here.
        if (Hr != S_OK)
            return Hr == S_FALSE ? E_INVALIDARG : Hr;
        if (!Found.Window)
            return S_FALSE; // a simple element: its parent answers for it
        *Child = ChildDispatch(Found.Window);
        return *Child ? S_OK : S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT Id, BSTR* Name) override {
        // The three members name who can answer: the source for the object itself, the record for
        // a simple element, and the child's own object for a windowed one.
        return TextOf(Id, Name, &FXAccessibleSource::AccessibleName, &FXAccessibleChild::Name,
                      &IAccessible::get_accName);
    }

    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT Id, BSTR* Value) override {
        // The null member says that simple elements have no value, so they answer S_FALSE.
        return TextOf(Id, Value, &FXAccessibleSource::AccessibleValue, nullptr,
                      &IAccessible::get_accValue);
    }

    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT Id, BSTR* Text) override {
        return NoText(Id, Text);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT Id, BSTR* Text) override {
        return NoText(Id, Text);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT Id, BSTR* Text) override {
        return NoText(Id, Text);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* File, VARIANT, long* Topic) override {
        if (File)
            *File = nullptr;
        if (Topic)
            *Topic = 0;
        return FAlive.Alive() ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
    }

    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT Id, VARIANT* Role) override {
        return NumberOf(Id, Role, &FXAccessibleSource::AccessibleRole, &FXAccessibleChild::Role,
                        &IAccessible::get_accRole);
    }

    HRESULT STDMETHODCALLTYPE get_accState(VARIANT Id, VARIANT* State) override {
        return NumberOf(Id, State, &FXAccessibleSource::AccessibleState, &FXAccessibleChild::State,
                        &IAccessible::get_accState);
    }

    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* Focus) override {
        if (const HRESULT Hr = StartAnswer(Focus); Hr != S_OK)
            return Hr;
        const HWND Window = WindowOf(Control());
        // GetFocus sees only windows attached to the calling thread's input, so focus in another
        // program counts as none.
        const HWND Focused = GetFocus();
        if (!Window || !Focused)
            return S_FALSE;
        if (Focused == Window) {
            SetLong(Focus, CHILDID_SELF);
            return S_OK;
        }
        // The focus may lie deeper than a direct child. The child that contains it is returned,
        // and the tool can put the same question to that one.
        for (const FXAccessibleChild& Child : FSource->AccessibleChildren())
            if (Child.Window && (Child.Window == Focused || IsChild(Child.Window, Focused)))
                return ReturnDispatch(Child.Window, Focus);
        return S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* Selection) override {
        if (Selection)
            VariantInit(Selection);
        return FAlive.Alive() ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
    }

    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT Id, BSTR* Action) override {
        return TextOf(Id, Action, &FXAccessibleSource::AccessibleDefaultAction, nullptr,
                      &IAccessible::get_accDefaultAction);
    }

    HRESULT STDMETHODCALLTYPE accSelect(long Flags, VARIANT Id) override {
        if (!FAlive.Alive())
            return RPC_E_DISCONNECTED;
        // Taking the focus is the one selection supported, and only for the object itself. The
        // flags are compared whole, so a combination with another flag is refused.
        if (!IsSelf(Id) || Flags != SELFLAG_TAKEFOCUS)
            return DISP_E_MEMBERNOTFOUND;
        platform::TWinControl& C = Control();
        if (!C.CanFocus())
            return S_FALSE;
        C.SetFocus();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE accLocation(long* Left, long* Top, long* Width, long* Height,
                                          VARIANT Id) override {
        // All four results are required, and they are zeroed before the checks below so that a
        // failure leaves no stray values.
        if (!Left || !Top || !Width || !Height)
            return E_POINTER;
        *Left = *Top = *Width = *Height = 0;
        if (!FAlive.Alive())
            return RPC_E_DISCONNECTED;
        const HWND Window = WindowOf(Control());
        if (!Window)
            return S_FALSE;
        RECT R{};
        if (IsSelf(Id)) {
            // The whole window counts, its non-client frame included, and accHitTest tests against
            // the same rectangle.
            GetWindowRect(Window, &R);
        } else {
            FXAccessibleChild Child;
            const HRESULT Hr = FindChild(Id, Child);
            if (Hr != S_OK)
                return Hr == S_FALSE ? E_INVALIDARG : Hr;
            R = ScreenRect(Window, Child);
        }
        *Left = R.left;
        *Top = R.top;
        *Width = R.right - R.left;
        *Height = R.bottom - R.top;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT* End) override {
        if (End)
            VariantInit(End);
        return FAlive.Alive() ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
    }

    HRESULT STDMETHODCALLTYPE accHitTest(long X, long Y, VARIANT* Hit) override {
        if (const HRESULT Hr = StartAnswer(Hit); Hr != S_OK)
            return Hr;
        const HWND Window = WindowOf(Control());
        RECT Own{};
        // A point outside the window leaves Hit empty and returns S_FALSE.
        if (!Window || !GetWindowRect(Window, &Own) || !PtInRect(&Own, POINT{X, Y}))
            return S_FALSE;
        const std::vector<FXAccessibleChild> Children = FSource->AccessibleChildren();
        // Topmost first: the last in stacking order lies above the others.
        for (auto It = Children.rbegin(); It != Children.rend(); ++It) {
            const RECT R = ScreenRect(Window, *It);
            // Hidden children are passed over, so the point goes to what lies beneath them.
            if (!Shown(*It) || !PtInRect(&R, POINT{X, Y}))
                continue;
            if (It->Window)
                return ReturnDispatch(It->Window, Hit);
            // The distance to rend is the child's number counted from 1, as FindChild expects. Of
            // three children the last in the list gives 3 and the first gives 1.
            SetLong(Hit, static_cast<long>(Children.rend() - It));
            return S_OK;
        }
        // Inside the window but on no child, the point belongs to the control itself.
        SetLong(Hit, CHILDID_SELF);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT Id) override {
        if (!FAlive.Alive())
            return RPC_E_DISCONNECTED;
        // A windowed child carries out its own action; a simple element has none and ends in
        // DISP_E_MEMBERNOTFOUND.
        if (!IsSelf(Id))
            return DelegateToWindowChild(Id, [](IAccessible& Child, VARIANT Self) {
                return Child.accDoDefaultAction(Self);
            });
        if (FSource->AccessibleDefaultAction().empty())
            return DISP_E_MEMBERNOTFOUND;
        if ((FSource->AccessibleState() & STATE_SYSTEM_UNAVAILABLE) != 0)
            return E_FAIL;
        // The action is posted, not run, so the tool's call returns without waiting for it, and
        // S_OK means only that it was queued. The lambda copies the source pointer and the
        // liveness token and not this object, which may be released before the call runs. Alive is
        // asked again at that point because the control may have gone in the meantime.
        FXAccessibleSource* Source = FSource;
        const platform::TLiveness Alive = FAlive;
        const bool Posted = platform::Application().PostCall([Source, Alive] {
            if (Alive.Alive())
                Source->DoAccessibleDefaultAction();
        });
        return Posted ? S_OK : E_FAIL;
    }

    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override {
        return FAlive.Alive() ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override {
        return FAlive.Alive() ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
    }

private:
    // Private, so that the object cannot be put on the stack or deleted from outside; Release is
    // the one that destroys it.
    ~TAccessibleObject() = default;

    platform::TWinControl& Control() { return FSource->AccessibleControl(); }

    // Clears the answer; S_OK when the control lives to give one.
    HRESULT StartAnswer(VARIANT* Out) const {
        if (!Out)
            return E_POINTER;
        VariantInit(Out);
        return FAlive.Alive() ? S_OK : RPC_E_DISCONNECTED;
    }

    // An id of another variant type is not the object itself, and FindChild then turns it down as
    // invalid.
    static bool IsSelf(const VARIANT& Id) { return Id.vt == VT_I4 && Id.lVal == CHILDID_SELF; }

    // S_OK with the child Id names, S_FALSE for the object itself, E_INVALIDARG otherwise.
    HRESULT FindChild(const VARIANT& Id, FXAccessibleChild& Child) {
        if (Id.vt != VT_I4)
            return E_INVALIDARG;
        if (Id.lVal == CHILDID_SELF)
            return S_FALSE;
        // The number is a position in the list as it is now. When children come or go between two
        // calls, the same number can name a different child.
        const std::vector<FXAccessibleChild> Children = FSource->AccessibleChildren();
        // With three children the ids 1 to 3 are valid and id 3 reads index 2; 0 was dealt with
        // above as the object itself.
        if (Id.lVal < 1 || Id.lVal > static_cast<long>(Children.size()))
            return E_INVALIDARG;
        Child = Children[static_cast<std::size_t>(Id.lVal - 1)];
        return S_OK;
    }

    // Out must already be initialised, because it stays untouched when the child gives no object.
    // On success the reference passes to the caller inside the variant.
    static HRESULT ReturnDispatch(HWND Window, VARIANT* Out) {
        IDispatch* Child = ChildDispatch(Window);
        if (!Child)
            return S_FALSE;
        Out->vt = VT_DISPATCH;
        Out->pdispVal = Child;
        return S_OK;
    }

    // A question about a windowed child asked of its parent goes to the child's own object.
    template <class Ask>
    HRESULT DelegateToWindowChild(const VARIANT& Id, Ask AskChild) {
        FXAccessibleChild Child;
        const HRESULT Hr = FindChild(Id, Child);
        // S_FALSE, the object itself, fails here too: only a real child can be delegated to.
        if (Hr != S_OK)
            return E_INVALIDARG;
        if (!Child.Window)
            return DISP_E_MEMBERNOTFOUND;
        IAccessible* Object = nullptr;
        if (FAILED(AccessibleObjectFromWindow(Child.Window, static_cast<DWORD>(OBJID_CLIENT),
                                              __uuidof(IAccessible),
                                              reinterpret_cast<void**>(&Object))))
            return E_FAIL;
        // The child's object does not know its number in the parent, so it is asked about itself.
        VARIANT Self;
        SetLong(&Self, CHILDID_SELF);
        const HRESULT Result = AskChild(*Object, Self);
        // The reference was needed just for this one question; what the child wrote into the
        // result stays with the caller.
        Object->Release();
        return Result;
    }

    // The child Id names answers: a windowed one through its own object (OfWindow into Out),
    // a simple element through OfItem.
    template <class TOut, class TItemAnswer>
    HRESULT AskChild(const VARIANT& Id,
                     HRESULT (STDMETHODCALLTYPE IAccessible::*OfWindow)(VARIANT, TOut*), TOut* Out,
                     TItemAnswer OfItem) {
        FXAccessibleChild Child;
        // TextOf and NumberOf answer for the object itself before they come here, so anything but
        // a found child is invalid.
        if (FindChild(Id, Child) != S_OK)
            return E_INVALIDARG;
        if (!Child.Window)
            return OfItem(Child);
        return DelegateToWindowChild(Id, [OfWindow, Out](IAccessible& Object, VARIANT Self) {
            return (Object.*OfWindow)(Self, Out);
        });
    }

    using TTextGetter = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, BSTR*);
    using TNumberGetter = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, VARIANT*);

    HRESULT TextOf(const VARIANT& Id, BSTR* Out, std::wstring (FXAccessibleSource::*Own)(),
                   std::wstring FXAccessibleChild::*OfItem, TTextGetter OfWindow) {
        if (!Out)
            return E_POINTER;
        *Out = nullptr;
        if (!FAlive.Alive())
            return RPC_E_DISCONNECTED;
        // Own is called through a member pointer to a virtual method, so an override in the
        // control's class supplies the text.
        if (IsSelf(Id))
            return ReturnText((FSource->*Own)(), Out);
        return AskChild(Id, OfWindow, Out, [&](const FXAccessibleChild& Item) {
            // A null OfItem means that simple elements lack this text; the empty string then
            // becomes S_FALSE.
            return ReturnText(OfItem ? Item.*OfItem : std::wstring(), Out);
        });
    }

    // The id is not checked, since the answer is the same for the object and its children.
    HRESULT NoText(const VARIANT&, BSTR* Out) {
        if (!Out)
            return E_POINTER;
        *Out = nullptr;
        return FAlive.Alive() ? S_FALSE : RPC_E_DISCONNECTED;
    }

    HRESULT NumberOf(const VARIANT& Id, VARIANT* Out, long (FXAccessibleSource::*Own)(),
                     long FXAccessibleChild::*OfItem, TNumberGetter OfWindow) {
        if (const HRESULT Hr = StartAnswer(Out); Hr != S_OK)
            return Hr;
        if (IsSelf(Id)) {
            SetLong(Out, (FSource->*Own)());
            return S_OK;
        }
        // StartAnswer has already emptied Out, so an invalid id leaves an empty variant behind.
        return AskChild(Id, OfWindow, Out, [&](const FXAccessibleChild& Item) {
            SetLong(Out, Item.*OfItem);
            return S_OK;
        });
    }

    // The count starts at 1 for the creator, and AnswerGetObject gives that reference up after
    // handing the object on.
    LONG FRefs = 1;
    // Not owned, and left dangling once the control is gone, so it may be followed only after
    // FAlive has said yes.
    FXAccessibleSource* FSource;
    platform::TLiveness FAlive;
};

} // namespace

std::wstring FXAccessibleSource::AccessibleName() {
    return AccessibleControl().GetCaption();
}

long FXAccessibleSource::AccessibleState() {
    return WindowAccessibleState(AccessibleControl());
}

std::vector<FXAccessibleChild> FXAccessibleSource::AccessibleChildren() {
    std::vector<FXAccessibleChild> Children;
    for (platform::TControl* C : AccessibleControl().ControlList()) {
        FXAccessibleChild Child;
        if (auto* Windowed = dynamic_cast<platform::TWinControl*>(C)) {
            // A windowed child gets only its window, because name, role and state come from its
            // own object. One without a window is left out and takes no number: if the second of
            // three is skipped, the third control becomes child 2.
            Child.Window = WindowOf(*Windowed);
            if (!Child.Window)
                continue;
        } else {
            Child.Name = C->GetCaption();
            Child.Bounds = C->BoundsRect();
            // A hidden simple element stays in the list and keeps its number, marked so that
            // accHitTest passes over it.
            if (!C->GetVisible())
                Child.State = STATE_SYSTEM_INVISIBLE;
        }
        Children.push_back(std::move(Child));
    }
    return Children;
}

long WindowAccessibleState(platform::TWinControl& Control) {
    const HWND Window = WindowOf(Control);
    long State = 0;
    // A control without a window is reported as invisible, whatever its own properties say.
    if (!Window || !IsWindowVisible(Window))
        State |= STATE_SYSTEM_INVISIBLE;
    // A disabled control is never reported as focusable. An enabled one has to be a tab stop as
    // well as able to take the focus.
    if (!Control.GetEnabled())
        State |= STATE_SYSTEM_UNAVAILABLE;
    else if (Control.GetTabStop() && Control.CanFocus())
        State |= STATE_SYSTEM_FOCUSABLE;
    if (Window && GetFocus() == Window)
        State |= STATE_SYSTEM_FOCUSED;
    return State;
}

bool AnswerGetObject(platform::TMessage& Message, FXAccessibleSource& Source) {
    // The object id comes as a 32-bit value, sign-extended or not.
    const auto Object = static_cast<LONG>(static_cast<DWORD>(Message.LParam));
    // OBJID_CLIENT is -4, and the narrowing above turns both 0xFFFFFFFC and its 64-bit
    // sign-extended form into that value. False leaves a request for another object to the caller.
    if (Object != OBJID_CLIENT)
        return false;
    auto* Accessible = new TAccessibleObject(Source);
    // WParam is passed on as it came, since LresultFromObject needs it to prepare the object for
    // the asking process. The result goes back as the message's answer.
    Message.Result = LresultFromObject(__uuidof(IAccessible), Message.WParam, Accessible);
    // Gives up the creator's reference. From here the object lives as long as others hold it, and
    // goes at once if nobody does.
    Accessible->Release();
    return true;
}

// Without a window there is nothing a tool could ask about, so the event is dropped. Child is
// CHILDID_SELF or a number as FindChild counts them.
void AnnounceAccessible(platform::TWinControl& Control, DWORD Event, LONG Child) {
    if (const HWND Window = WindowOf(Control))
        NotifyWinEvent(Event, Window, OBJID_CLIENT, Child);
}

} // namespace quill
