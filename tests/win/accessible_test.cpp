// What assistive tools read of the toolkit's controls under Wine: roles, names, states, values
// and default actions through each window's accessible object, list items as simple children,
// window texts that follow the captions, the events that announce changes, objects that
// outlive their control, and a whole removal run through the wizard's objects alone.

#include <windows.h>

#include <oleacc.h>

#include "app/app_state.h"
#include "app/wizard_window.h"
#include "platform/application.h"
#include "test_boundary.h"
#include "tests/win/ui_test_support.h"
#include "toolkit/controls/button.h"
#include "toolkit/controls/check_box.h"
#include "toolkit/controls/icon_view.h"
#include "toolkit/controls/image.h"
#include "toolkit/controls/layout.h"
#include "toolkit/controls/linear_strings_list.h"
#include "toolkit/controls/progress_bar.h"
#include "toolkit/controls/text_box.h"
#include "toolkit/forms/form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace quill;
using platform::Create;
using testing_support::PumpUntil;

namespace {

namespace fs = std::filesystem;

// Accessible calls address their target by a number in a VARIANT. CHILDID_SELF is the object
// itself, and children count from 1.
VARIANT Child(long Id = CHILDID_SELF) {
    VARIANT V;
    VariantInit(&V);
    V.vt = VT_I4;
    V.lVal = Id;
    return V;
}

// One reference to an accessible object.
class TAccessible {
public:
    // An empty holder. The accessors below use the pointer unchecked, so test the holder with the
    // bool conversion first.
    TAccessible() = default;
    // Takes over the caller's reference without adding one, so the caller must own it and must not
    // release it afterwards.
    explicit TAccessible(IAccessible* P) : FP(P) {}
    // The source is emptied so that the reference is released once. Declaring the moves also rules
    // out copies, which would release it twice.
    TAccessible(TAccessible&& Other) noexcept : FP(std::exchange(Other.FP, nullptr)) {}
    TAccessible& operator=(TAccessible&& Other) noexcept {
        // The old reference goes to Other and is released when that is destroyed, so repeated
        // assignment in a polling loop leaks nothing.
        std::swap(FP, Other.FP);
        return *this;
    }
    ~TAccessible() {
        if (FP)
            FP->Release();
    }
    // Asks for the object of the window's client area, which stands for the control itself and not
    // its frame. When no object comes back the pointer stays null and the result is empty.
    static TAccessible Of(HWND Window) {
        IAccessible* P = nullptr;
        AccessibleObjectFromWindow(Window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&P));
        return TAccessible(P);
    }
    explicit operator bool() const { return FP != nullptr; }
    IAccessible* operator->() const { return FP; }

    long Role(long Id = CHILDID_SELF) const { return Number(&IAccessible::get_accRole, Id); }
    long State(long Id = CHILDID_SELF) const { return Number(&IAccessible::get_accState, Id); }
    std::wstring Name(long Id = CHILDID_SELF) const { return Text(&IAccessible::get_accName, Id); }
    std::wstring Value(long Id = CHILDID_SELF) const {
        return Text(&IAccessible::get_accValue, Id);
    }
    std::wstring Action(long Id = CHILDID_SELF) const {
        return Text(&IAccessible::get_accDefaultAction, Id);
    }
    long ChildCount() const {
        // Stays -1 when the call fails, which no real count can equal. A loop from 1 up to it then
        // simply does not run.
        long Count = -1;
        FP->get_accChildCount(&Count);
        return Count;
    }
    // The child's own object, or none for a simple element.
    TAccessible ChildObject(long Id) const {
        IDispatch* Dispatch = nullptr;
        // A simple element answers S_FALSE without an object, so the comparison is with S_OK and
        // not just with success.
        if (FP->get_accChild(Child(Id), &Dispatch) != S_OK || !Dispatch)
            return {};
        IAccessible* P = nullptr;
        Dispatch->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&P));
        // QueryInterface added a reference of its own, so the one from get_accChild is given back
        // here and the holder keeps the other.
        Dispatch->Release();
        return TAccessible(P);
    }
    RECT Location(long Id = CHILDID_SELF) const {
        long L = 0, T = 0, W = 0, H = 0;
        FP->accLocation(&L, &T, &W, &H, Child(Id));
        // accLocation reports a position and a size in screen pixels, while RECT wants edges: left
        // 10 and width 300 become right 310.
        return {L, T, L + W, T + H};
    }

private:
    using TTextGetter = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, BSTR*);
    using TNumberGetter = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, VARIANT*);
    // The name, value and default action getters share one signature, so a member pointer selects
    // which of them to call.
    std::wstring Text(TTextGetter Get, long Id) const {
        BSTR S = nullptr;
        (FP->*Get)(Child(Id), &S);
        // A property the object does not have leaves S null and reads as an empty text. This is
        // why the tables can write L"" for a missing value or action.
        std::wstring Result = S ? std::wstring(S, SysStringLen(S)) : L"";
        // The caller owns the returned string. Freeing a null one does nothing.
        SysFreeString(S);
        return Result;
    }
    long Number(TNumberGetter Get, long Id) const {
        VARIANT V;
        VariantInit(&V);
        // An answer that is not a plain number counts as a failure and gives -1.
        if ((FP->*Get)(Child(Id), &V) != S_OK || V.vt != VT_I4)
            return -1;
        return V.lVal;
    }
    IAccessible* FP = nullptr;
};

std::wstring WindowText(HWND Window) {
    // Holds up to 255 characters, and longer texts are cut. It starts empty, so a window without
    // text gives an empty string.
    wchar_t Text[256] = L"";
    GetWindowTextW(Window, Text, 256);
    return Text;
}

// The events this process announces, as a tool listening from outside receives them.
class TEventRecorder {
public:
    TEventRecorder() {
        // The hook callback gets no user pointer, so it finds the recorder through this static.
        // Two recorders must therefore not be alive at the same time.
        Current = this;
        // The range runs from alerts up to value changes and so includes the focus, state and name
        // events the tests wait for. Out of context delivery calls Record on this thread while it
        // handles messages, so events appear only after pumping, and the list needs no lock.
        FHook = SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_OBJECT_VALUECHANGE, nullptr, &Record,
                                GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    }
    ~TEventRecorder() {
        // Unhooks first, so that no further event is delivered once the recorder is gone.
        UnhookWinEvent(FHook);
        Current = nullptr;
    }
    // A copy would unhook the same hook a second time and clear Current for the original.
    TEventRecorder(const TEventRecorder&) = delete;
    TEventRecorder& operator=(const TEventRecorder&) = delete;

    bool Saw(DWORD Event, HWND Window) const {
        for (const auto& E : Events)
            if (E.first == Event && E.second == Window)
                return true;
        return false;
    }
    // Kept in order of arrival, which the wizard test relies on when it compares the sequence of
    // page headings.
    std::vector<std::pair<DWORD, HWND>> Events;

private:
    static void CALLBACK Record(HWINEVENTHOOK, DWORD Event, HWND Window, LONG Object, LONG, DWORD,
                                DWORD) {
        // Keeps events about a control's client object. Those for carets, window frames and other
        // parts of a window are dropped.
        if (Current && Object == OBJID_CLIENT)
            Current->Events.emplace_back(Event, Window);
    }
    static inline TEventRecorder* Current = nullptr;
    HWINEVENTHOOK FHook = nullptr;
};

// The condition is never met, so this handles messages until the time runs out. Posted actions and
// hook events get their turn here.
void Pump(DWORD Ms) {
    PumpUntil([] { return false; }, Ms);
}

class AccessibleControls : public ::testing::Test {
protected:
    // Builds one control of each kind on a page inside a form, then shows the form and pumps so
    // that windows exist before a test asks for their objects. The states set here, such as the
    // check marks and the bar's 40, are the starting values the tests compare with.
    void SetUp() override {
        platform::Application().Initialize();
        Form = Create<FXForm>(&Owner);
        Form->SetBounds(60, 60, 640, 420);
        Page = Create<layout::FXLayout>(&Owner);
        Page->SetParent(Form);
        Page->SetBounds(0, 40, 640, 380);
        Checked = Add<FXCheckBox>(10);
        Checked->SetText(L"Remove data");
        Checked->SetChecked(true);
        Unchecked = Add<FXCheckBox>(45);
        Unchecked->SetText(L"Keep logs");
        Unchecked->SetChecked(false);
        Enabled = Add<FXButton>(80);
        Enabled->SetText(L"Uninstall");
        Disabled = Add<FXButton>(120);
        Disabled->SetText(L"Terminate All");
        Disabled->SetEnabled(false);
        Hidden = Add<FXButton>(160);
        Hidden->SetText(L"Retry");
        // Hidden before the form is shown, so this button gets no window. The child count of the
        // page depends on that.
        Hidden->SetVisible(false);
        Bar = Add<FXProgress>(200);
        Bar->SetAnimations(false);
        Bar->SetValue(40);
        Label = Add<FXTextBox>(230);
        Label->SetText(L"Uninstalling....");
        Icon = Add<FXIconView>(260);
        List = Add<FXLinearStringsList>(290);
        List->SetHeight(80);
        List->SetItems({L"VelPrint.exe", L"helper.exe"});
        Picture = Create<CImage>(&Owner);
        Picture->SetParent(Page);
        Picture->SetBounds(400, 10, 75, 75);
        Form->Show();
        Pump(150);
    }

    // Places a control in a column 10 pixels from the left, 300 wide and 30 high, so callers
    // choose only the top. Owner owns the control, and the returned pointer is just for access.
    template <class T>
    T* Add(int Top) {
        auto* C = Create<T>(&Owner);
        C->SetParent(Page);
        C->SetBounds(10, Top, 300, 30);
        return C;
    }

    platform::TComponent Owner{nullptr};
    FXForm* Form = nullptr;
    layout::FXLayout* Page = nullptr;
    FXCheckBox *Checked = nullptr, *Unchecked = nullptr;
    FXButton *Enabled = nullptr, *Disabled = nullptr, *Hidden = nullptr;
    FXProgress* Bar = nullptr;
    FXTextBox* Label = nullptr;
    FXIconView* Icon = nullptr;
    FXLinearStringsList* List = nullptr;
    // The one control here without a window of its own, so the page reports it as a simple
    // element.
    CImage* Picture = nullptr;
};

} // namespace

TEST_F(AccessibleControls, EachControlTellsItsRoleNameStateValueActionAndPlace) {
    const struct {
        const char* Label;
        FXWindowsControl* Control;
        long Role;
        const wchar_t* Name;
        // The bits of Has must all be set and those of HasNot all clear. A zero checks nothing.
        long Has, HasNot;
        const wchar_t* Value;
        const wchar_t* Action;
    } Cases[] = {
        {"checked box", Checked, ROLE_SYSTEM_CHECKBUTTON, L"Remove data",
         STATE_SYSTEM_CHECKED | STATE_SYSTEM_FOCUSABLE, STATE_SYSTEM_UNAVAILABLE, L"", L"Uncheck"},
        {"unchecked box", Unchecked, ROLE_SYSTEM_CHECKBUTTON, L"Keep logs", STATE_SYSTEM_FOCUSABLE,
         STATE_SYSTEM_CHECKED, L"", L"Check"},
        {"button", Enabled, ROLE_SYSTEM_PUSHBUTTON, L"Uninstall", STATE_SYSTEM_FOCUSABLE,
         STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_INVISIBLE, L"", L"Press"},
        {"disabled button", Disabled, ROLE_SYSTEM_PUSHBUTTON, L"Terminate All",
         STATE_SYSTEM_UNAVAILABLE, STATE_SYSTEM_FOCUSABLE, L"", L"Press"},
        {"hidden button", Hidden, ROLE_SYSTEM_PUSHBUTTON, L"Retry", STATE_SYSTEM_INVISIBLE, 0, L"",
         L"Press"},
        {"progress", Bar, ROLE_SYSTEM_PROGRESSBAR, L"", 0, STATE_SYSTEM_INVISIBLE, L"40%", L""},
        {"text", Label, ROLE_SYSTEM_STATICTEXT, L"Uninstalling....", STATE_SYSTEM_READONLY, 0, L"",
         L""},
        {"icon", Icon, ROLE_SYSTEM_GRAPHIC, L"", 0, 0, L"", L""},
        {"list", List, ROLE_SYSTEM_LIST, L"", 0, 0, L"", L""},
        {"layout", Page, ROLE_SYSTEM_GROUPING, L"", 0, 0, L"", L""},
    };
    for (const auto& C : Cases) {
        const TAccessible A = TAccessible::Of(C.Control->Handle());
        ASSERT_TRUE(A) << C.Label;
        EXPECT_EQ(A.Role(), C.Role) << C.Label;
        EXPECT_EQ(A.Name(), C.Name) << C.Label;
        EXPECT_EQ(A.State() & C.Has, C.Has) << C.Label;
        EXPECT_EQ(A.State() & C.HasNot, 0) << C.Label;
        EXPECT_EQ(A.Value(), C.Value) << C.Label;
        EXPECT_EQ(A.Action(), C.Action) << C.Label;
        RECT Window{};
        // Both rectangles are in screen coordinates, so they can be compared directly.
        GetWindowRect(C.Control->Handle(), &Window);
        const RECT Place = A.Location();
        EXPECT_TRUE(EqualRect(&Window, &Place)) << C.Label;
    }
    Enabled->SetFocus();
    Pump(50);
    EXPECT_NE(TAccessible::Of(Enabled->Handle()).State() & STATE_SYSTEM_FOCUSED, 0);
    // The text is rounded, not cut: 66.7 reads as 67%.
    Bar->SetValue(66.7f);
    EXPECT_EQ(TAccessible::Of(Bar->Handle()).Value(), L"67%");
}

TEST_F(AccessibleControls, ListItemsAndPicturesAreSimpleChildrenOfTheirParent) {
    // List indexes start at 0 and child numbers at 1, so index 1 is child 2. The state checks
    // below expect just that one to be selected.
    List->SetItemSelected(1, true);
    const TAccessible A = TAccessible::Of(List->Handle());
    ASSERT_EQ(A.ChildCount(), 2);
    EXPECT_FALSE(A.ChildObject(1)) << "an item has no object of its own";
    EXPECT_EQ(A.Name(1), L"VelPrint.exe");
    EXPECT_EQ(A.Name(2), L"helper.exe");
    EXPECT_EQ(A.Role(1), ROLE_SYSTEM_LISTITEM);
    EXPECT_EQ(A.State(1) & STATE_SYSTEM_SELECTED, 0);
    EXPECT_NE(A.State(2) & STATE_SYSTEM_SELECTED, 0);
    RECT ListRect{}, Item = A.Location(1), Both{};
    GetWindowRect(List->Handle(), &ListRect);
    // The intersection equals the item only when no part of the item sticks out of the list. The
    // height check that follows rules out an empty item, for which this would prove little.
    IntersectRect(&Both, &ListRect, &Item);
    EXPECT_TRUE(EqualRect(&Both, &Item)) << "the item lies inside its list";
    EXPECT_GT(Item.bottom - Item.top, 0);
    VARIANT None;
    // Asked directly because Role would turn the error code into -1. With two items, 3 is the
    // first number out of range.
    EXPECT_EQ(A->get_accRole(Child(3), &None), E_INVALIDARG);

    // The layout lists its windowed controls as objects and its picture as a simple element;
    // the button never shown has no window yet, and nothing to show.
    const TAccessible Container = TAccessible::Of(Page->Handle());
    ASSERT_FALSE(Hidden->HandleAllocated());
    // One less than the page's controls, because the hidden button has no window.
    ASSERT_EQ(Container.ChildCount(), static_cast<long>(Page->ControlList().size()) - 1);
    int Pictures = 0, Buttons = 0;
    for (long Id = 1; Id <= Container.ChildCount(); ++Id) {
        if (const TAccessible Object = Container.ChildObject(Id)) {
            EXPECT_EQ(Object.Role(), Container.Role(Id)) << "asked of the parent or the child";
            // Adds one for each push button found. The enabled and the disabled button count, the
            // hidden one is not listed.
            Buttons += Object.Role() == ROLE_SYSTEM_PUSHBUTTON;
        } else {
            EXPECT_EQ(Container.Role(Id), ROLE_SYSTEM_GRAPHIC);
            ++Pictures;
        }
    }
    EXPECT_EQ(Pictures, 1);
    EXPECT_EQ(Buttons, 2);
}

TEST_F(AccessibleControls, DefaultActionsRunTheClickPathLaterAndNeverOnADisabledControl) {
    int Changes = 0, EnabledClicks = 0, DisabledClicks = 0;
    Unchecked->OnChange = [&](platform::TPersistent*) { ++Changes; };
    Enabled->OnClick = [&](platform::TPersistent*) { ++EnabledClicks; };
    Disabled->OnClick = [&](platform::TPersistent*) { ++DisabledClicks; };
    const TAccessible Box = TAccessible::Of(Unchecked->Handle());
    // The call only queues the click and returns, so the tool is not held up by whatever the
    // handler does. The box changes once messages are pumped.
    EXPECT_EQ(Box->accDoDefaultAction(Child()), S_OK);
    EXPECT_FALSE(Unchecked->GetChecked()) << "not inside the tool's call";
    Pump(100);
    EXPECT_TRUE(Unchecked->GetChecked());
    EXPECT_EQ(Changes, 1);
    // The object held since before the click gives the new action, so it reads the control anew
    // instead of keeping its first answer.
    EXPECT_EQ(Box.Action(), L"Uncheck");
    EXPECT_EQ(TAccessible::Of(Enabled->Handle())->accDoDefaultAction(Child()), S_OK);
    // A disabled control refuses at once with an error, and the count below confirms that nothing
    // was queued either. A text has no action at all, which is a different error.
    EXPECT_TRUE(FAILED(TAccessible::Of(Disabled->Handle())->accDoDefaultAction(Child())));
    EXPECT_EQ(TAccessible::Of(Label->Handle())->accDoDefaultAction(Child()), DISP_E_MEMBERNOTFOUND);
    Pump(100);
    EXPECT_EQ(EnabledClicks, 1);
    EXPECT_EQ(DisabledClicks, 0);
}

TEST_F(AccessibleControls, WindowTextsFollowTheCaptionsAndChangesAreAnnounced) {
    // The rows run in order and build on each other: the second expects the "Close" that the first
    // one set.
    const struct {
        const char* Label;
        FXWindowsControl* Control;
        const wchar_t* Before;
        std::function<void()> Rename;
        const wchar_t* After;
    } Renames[] = {
        {"button", Enabled, L"Uninstall", [this] { Enabled->SetText(L"Close"); }, L"Close"},
        {"button state", Enabled, L"Close",
         [this] {
             Enabled->SetStateText(L"Done");
             // With the state switched on, its text takes the place of the caption in both the
             // window text and the name.
             Enabled->SetStateEnabled(true);
         },
         L"Done"},
        {"check box", Checked, L"Remove data", [this] { Checked->SetText(L"Remove all"); },
         L"Remove all"},
        {"text", Label, L"Uninstalling....", [this] { Label->SetText(L"Finished"); }, L"Finished"},
    };
    for (const auto& R : Renames) {
        EXPECT_EQ(WindowText(R.Control->Handle()), R.Before) << R.Label;
        // A new recorder for each row. The button is renamed in two rows, and a shared one would
        // let the first event satisfy the second.
        TEventRecorder Events;
        R.Rename();
        EXPECT_EQ(WindowText(R.Control->Handle()), R.After) << R.Label;
        EXPECT_EQ(TAccessible::Of(R.Control->Handle()).Name(), R.After) << R.Label;
        // Window text and name are right immediately, but the event arrives through the message
        // loop and has to be waited for.
        EXPECT_TRUE(PumpUntil(
            [&] { return Events.Saw(EVENT_OBJECT_NAMECHANGE, R.Control->Handle()); }, 1000))
            << R.Label;
    }

    // Each row moves away from the value SetUp left, for example 40 to 70 for the bar, as an event
    // is expected only for a real change.
    const struct {
        const char* Label;
        std::function<void()> Change;
        DWORD Event;
        FXWindowsControl* Control;
    } Changes[] = {
        {"check", [this] { Checked->SetChecked(false); }, EVENT_OBJECT_STATECHANGE, Checked},
        {"disable", [this] { Enabled->SetEnabled(false); }, EVENT_OBJECT_STATECHANGE, Enabled},
        {"value", [this] { Bar->SetValue(70); }, EVENT_OBJECT_VALUECHANGE, Bar},
        {"focus", [this] { Unchecked->SetFocus(); }, EVENT_OBJECT_FOCUS, Unchecked},
    };
    for (const auto& C : Changes) {
        TEventRecorder Events;
        C.Change();
        EXPECT_TRUE(PumpUntil([&] { return Events.Saw(C.Event, C.Control->Handle()); }, 1000))
            << C.Label;
    }
}

TEST_F(AccessibleControls, AnObjectOutlivingItsControlIsDisconnected) {
    int Clicks = 0;
    Enabled->OnClick = [&](platform::TPersistent*) { ++Clicks; };
    // The references taken here keep the accessible objects alive after their controls are freed.
    TAccessible Button = TAccessible::Of(Enabled->Handle());
    const TAccessible Bar = TAccessible::Of(this->Bar->Handle());
    // The click is accepted but still waiting, as nothing is pumped before the button is freed.
    // Pumping earlier would run it and spoil the check.
    ASSERT_EQ(Button->accDoDefaultAction(Child()), S_OK);
    Owner.FreeComponent(Enabled);
    Owner.FreeComponent(this->Bar);
    Pump(100);
    EXPECT_EQ(Clicks, 0) << "the action waiting for a freed button is dropped";
    BSTR Name = nullptr;
    VARIANT Role;
    long L, T, W, H;
    EXPECT_EQ(Button->get_accName(Child(), &Name), RPC_E_DISCONNECTED);
    EXPECT_EQ(Button->get_accRole(Child(), &Role), RPC_E_DISCONNECTED);
    EXPECT_EQ(Button->accDoDefaultAction(Child()), RPC_E_DISCONNECTED);
    EXPECT_EQ(Bar->accLocation(&L, &T, &W, &H, Child()), RPC_E_DISCONNECTED);
    // The refused call left the string untouched, so there is nothing to free.
    EXPECT_EQ(Name, nullptr);
}

namespace {

const wchar_t DemoRecord[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmar Printing Accessible Test";

bool DemoRecordExists() {
    HKEY Key = nullptr;
    // Opens the same 64-bit registry view that SetUp creates the key in. With different views a
    // 32-bit build could look in another place.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, DemoRecord, 0, KEY_READ | KEY_WOW64_64KEY, &Key) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(Key);
    return true;
}

// A product installed for the current user: its folder, its data and its record.
class AccessibleWizard : public ::testing::Test {
protected:
    void SetUp() override {
        Base = fs::temp_directory_path() / L"velmar accessible";
        // Clears what an interrupted run may have left, so the test starts from known files.
        fs::remove_all(Base);
        Install = Base / L"Velmar Printing";
        Data = Base / L"AppData" / L"Velmar Printing";
        // One file lies in a subfolder, so removing the product has to go deeper than the top
        // folder. The data folder is separate and must disappear as well.
        for (const fs::path& File :
             {Install / L"VelPrint.exe", Install / L"bin" / L"core.dll", Data / L"settings.ini"}) {
            fs::create_directories(File.parent_path());
            std::ofstream(File) << "data";
        }
        HKEY Key = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, DemoRecord, 0, nullptr, 0,
                        KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &Key, nullptr);
        // The key stays empty, since the details of the product are filled into the run's AppInfo
        // below.
        RegCloseKey(Key);
        uninstaller::TAppInfo& App = Run.AppInfo;
        App.AppName = L"Velmar Printing";
        App.InstallPath = Install.wstring() + L"\\";
        App.ExeLocation = (Install / L"VelPrint.exe").wstring();
        App.AppDataPath = Data.wstring();
        App.UserInstall = true;
        App.AppModelUninstallUnregister = true;
        App.RegistryRecord = DemoRecord;
        App.RegistryHIVE = L"HKEY_CURRENT_USER";
        // Asks for the data folder to go too, which the test confirms at its end.
        App.RemoveProgramData = true;
    }
    // Also runs when an assertion ended the test early, so key and files may or may not still
    // exist. The error code overload keeps a failed deletion from throwing.
    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, DemoRecord);
        std::error_code Ignored;
        fs::remove_all(Base, Ignored);
    }

    // Depth first through the objects' children, as a screen reader's review walks them.
    static TAccessible FindVisible(const TAccessible& From, long Role, const std::wstring& Name) {
        // From must not be empty, because ChildCount uses its pointer. The test asserts the
        // window's object before searching.
        for (long Id = 1; Id <= From.ChildCount(); ++Id) {
            TAccessible Object = From.ChildObject(Id);
            // Skips simple elements, and invisible objects together with everything below them. A
            // state that could not be read is -1, which has the invisible bit set, so such an
            // object is skipped too.
            if (!Object || (Object.State() & STATE_SYSTEM_INVISIBLE) != 0)
                continue;
            if (Object.Role() == Role && Object.Name() == Name)
                return Object;
            if (TAccessible Found = FindVisible(Object, Role, Name))
                return Found;
        }
        return {};
    }

    testing_support::TRecordingBoundary Boundary{L"u.exe", L"C:\\Temp\\u.exe"};
    // Belongs to the fixture and so outlives the form. The test reads the outcome from it after
    // the form has closed.
    uninstaller::TRun Run;
    fs::path Base, Install, Data;
};

} // namespace

TEST_F(AccessibleWizard, RemovesTheProductThroughDefaultActionsAlone) {
    platform::TApplication& App = platform::Application();
    App.Initialize();
    uninstaller::TUninstaller* Form = nullptr;
    {
        // The scope covers only the form's construction. It ends before FormCreate is called by
        // hand below.
        platform::TLoadingScope Loading(App);
        Form = Create<uninstaller::TUninstaller>(&App, Run);
    }
    // Started before FormCreate and Show, so that page alerts are caught from the beginning.
    TEventRecorder Events;
    Form->FormCreate(Form);
    Form->Show();
    const TAccessible Window = TAccessible::Of(Form->Handle());
    ASSERT_TRUE(Window);
    EXPECT_EQ(Window.Name(), L"Velmar Printing Uninstaller");

    // Kept for the whole test: the same button object first says "Uninstall", later "Close", and
    // is asked once more after the form is gone.
    TAccessible Next;
    ASSERT_TRUE(PumpUntil(
        [&] {
            // Searches again on each poll, since the button may be missing or still disabled while
            // the form starts up.
            Next = FindVisible(Window, ROLE_SYSTEM_PUSHBUTTON, L"Uninstall");
            return Next && (Next.State() & STATE_SYSTEM_UNAVAILABLE) == 0;
        },
        5000))
        << "an available Uninstall button among the form's children";
    EXPECT_EQ(Next.Action(), L"Press");
    EXPECT_TRUE(FindVisible(Window, ROLE_SYSTEM_CHECKBUTTON, L"Remove leftover program data"));
    // Only queues the click. The removal proceeds while the wait below pumps messages.
    ASSERT_EQ(Next->accDoDefaultAction(Child()), S_OK);
    ASSERT_TRUE(PumpUntil(
        [&] { return Next.Name() == L"Close" && (Next.State() & STATE_SYSTEM_UNAVAILABLE) == 0; },
        20000))
        << "the success page's Close button";
    // The first page comes with the window, which the system announces itself.
    std::vector<std::wstring> Headings;
    // The texts are read now and not when the alerts came, so the page windows must still exist.
    // The expected headings are in the order the pages appeared.
    for (const auto& [Event, Page] : Events.Events)
        if (Event == EVENT_SYSTEM_ALERT)
            Headings.push_back(WindowText(Page));
    EXPECT_EQ(Headings, (std::vector<std::wstring>{
                            L"Uninstalling....", L"The application was successfully uninstalled"}));
    // The same object now stands for Close, so this second action ends the wizard.
    ASSERT_EQ(Next->accDoDefaultAction(Child()), S_OK);
    EXPECT_TRUE(PumpUntil([&] { return Form->Closed(); }, 5000));
    EXPECT_TRUE(Run.UninstallSuccess) << Run.UninstallErrorReason();
    EXPECT_EQ(Run.ExitCode, uninstaller::ExitRemoved);
    EXPECT_FALSE(fs::exists(Install));
    EXPECT_FALSE(fs::exists(Data));
    EXPECT_FALSE(DemoRecordExists());
    Form->Release();
    // Messages are pumped after Release before the button's object is expected to report that its
    // control is gone.
    Pump(100);
    BSTR Name = nullptr;
    EXPECT_EQ(Next->get_accName(Child(), &Name), RPC_E_DISCONNECTED);
}
