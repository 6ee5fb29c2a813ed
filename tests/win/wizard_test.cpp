/*
 * Drives the uninstaller's wizard window through its pages with real windows, files and registry
 * keys, and checks what a user would see and what stays on disk. The fixture builds a small
 * install in the temp folder, creates the form on a shared TRun, and takes both down again after
 * the test. Tests set fields of that TRun, call the form or send it input, then serve messages
 * themselves, because slides, timer ticks and the end of a worker's step show up while messages
 * are pumped. A slide disables the Next button, so most checks wait for it to settle first.
 * Showing the Uninstall page arms the removal timer; tests that want the page alone switch the
 * timer off right after.
 */
#include "app/app_state.h"
#include "app/command_line.h"
#include "app/wizard_window.h"
#include "platform/application.h"
#include "syslib/files.h"
#include "syslib/paths.h"
#include "test_boundary.h"
#include "toolkit/controls/text_box.h"
#include "waiting_program.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

using namespace uninstaller;
using testing_support::TRecordingBoundary;

namespace {

namespace fs = std::filesystem;

// Gives a path that differs from its source in letter case alone, for the check that the running
// product is found regardless of case.
std::wstring Upper(std::wstring Text) {
    for (wchar_t& C : Text)
        C = towupper(C);
    return Text;
}

// Created under HKEY_CURRENT_USER by the tests that need a product record. TearDown deletes it
// whether or not it exists, so a test that fails early leaves no key behind.
constexpr wchar_t TestRecord[] = L"Software\\Velmar Wizard Test Record";

// Opens the key with the same 64-bit view flag that the tests create it with. Failure of any kind
// to open it counts as absent.
bool TestRecordExists() {
    HKEY Key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, TestRecord, 0, KEY_READ | KEY_WOW64_64KEY, &Key) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(Key);
    return true;
}

// An install of `Count` files in folders of a hundred, beside the product's executable.
void FillInstall(const fs::path& Install, int Count) {
    for (int I = 0; I < Count; ++I) {
        const fs::path Sub = Install / (L"component " + std::to_wstring(I / 100));
        if (I % 100 == 0)
            fs::create_directories(Sub);
        std::ofstream(Sub / (std::to_wstring(I) + L".dat")) << "component";
    }
}

// A folder that cannot be opened gives the end iterator at once, so a missing folder counts as 0
// files.
std::size_t FilesBelow(const fs::path& Folder) {
    std::error_code Ignored;
    return static_cast<std::size_t>(std::count_if(
        fs::recursive_directory_iterator(Folder, Ignored), fs::recursive_directory_iterator(),
        [](const fs::directory_entry& Entry) { return Entry.is_regular_file(); }));
}

// Another thread asks the window for an answer again and again, as the system
// does to tell whether a window still responds; the longest wait is kept.
class Pinger {
public:
    explicit Pinger(HWND Window)
        : FThread([this, Window] {
              while (!FStop) {
                  const auto Start = std::chrono::steady_clock::now();
                  DWORD_PTR Result = 0;
                  // A message sent from another thread is answered when the window's thread next
                  // looks for messages, so the time this call takes is the time the window was
                  // deaf. A return of 0 means no answer within 2000 ms or a failed send.
                  if (!SendMessageTimeoutW(Window, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &Result))
                      ++Unanswered;
                  const auto Waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - Start)
                                          .count();
                  // An unanswered ping is measured too, so a hang shows both here and in
                  // Unanswered.
                  Longest = std::max<long long>(Longest, Waited);
                  ++Pings;
                  Sleep(5);
              }
          }) {}
    ~Pinger() { Stop(); }
    // A second call does nothing more, as the thread is no longer joinable; the destructor can
    // therefore follow an explicit Stop. After the join the counters no longer change and can be
    // read as a final result.
    void Stop() {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
    }
    std::atomic<long long> Longest{0};
    std::atomic<int> Pings{0}, Unanswered{0};

private:
    // Members are initialized in the order of their declaration, and the thread starts running as
    // soon as it is constructed. The flag and the counters must stay declared before FThread, or
    // the loop would use them before they are set.
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

std::wstring ThisProgram() {
    wchar_t Path[MAX_PATH];
    GetModuleFileNameW(nullptr, Path, MAX_PATH);
    return Path;
}

class WizardWindow : public ::testing::Test {
protected:
    // Also called by hand in the middle of a test to get a second window, so it must work from
    // whatever TearDown leaves.
    void SetUp() override {
        Folder = fs::temp_directory_path() / L"Velmar Wizard";
        // Clears what an aborted run may have left; a folder that does not exist is no error here.
        fs::remove_all(Folder);
        fs::create_directories(Folder / L"install");
        std::ofstream(Folder / L"install" / L"kept.dll") << "data";
        std::ofstream(Folder / L"install" / L"VelPrint.exe") << "program";
        Run.AppInfo.AppName = ProductName;
        Run.AppInfo.InstallPath = (Folder / L"install").wstring();
        Run.AppInfo.ExeLocation = (Folder / L"install" / L"VelPrint.exe").wstring();
        // This folder is not created. With it absent the welcome page is expected to hide the data
        // box, though RemoveProgramData is true; tests that need the box make it visible
        // themselves.
        Run.AppInfo.AppDataPath = (Folder / L"no data").wstring();
        Run.AppInfo.RemoveProgramData = true;
        platform::TApplication& App = platform::Application();
        App.Initialize();
        {
            // The braces end the loading scope before FormCreate runs, which is called by hand
            // here.
            platform::TLoadingScope Loading(App);
            Form = platform::Create<TUninstaller>(&App, Run);
        }
        Form->FormCreate(Form);
        Form->Show();
        // The first page slides in as well; without this wait a test would start with the Next
        // button disabled.
        Settle();
    }

    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, TestRecord);
        // Stopped before messages are served again below, so no tick can start a removal step on a
        // form that is going away.
        Form->UninstallTick->SetEnabled(false);
        Form->Hide();
        Form->Release();
        // Serves what is still queued after the release, before the files under the test folder
        // are deleted.
        Pump(100);
        fs::remove_all(Folder);
    }

    // Runs for the full time even when nothing is left to do, which is what a test needs to show
    // that something does not happen.
    void Pump(DWORD Ms) {
        const ULONGLONG End = GetTickCount64() + Ms;
        while (GetTickCount64() < End) {
            platform::Application().ProcessMessages();
            Sleep(5);
        }
    }

    // Serving messages as the program's loop does, until `done` or the time is up.
    bool PumpUntil(const std::function<bool()>& done, DWORD Ms) {
        // The condition is tested before the first message is served and once more on return, so
        // one that turns true in the last round still counts. It may thus be called again after it
        // was true and must bear that.
        const ULONGLONG End = GetTickCount64() + Ms;
        while (!done() && GetTickCount64() < End) {
            platform::Application().ProcessMessages();
            // Wakes for a message of any kind, including one sent by another thread, and after 5
            // ms at the latest. A plain sleep would add its own delay to the answers that Pinger
            // measures.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        }
        return done();
    }

    // Until the slide has ended.
    void Settle() {
        // Gives up silently after 3 seconds; the caller's own checks then show that the page is
        // not in place.
        const ULONGLONG End = GetTickCount64() + 3000;
        while (Form->PanelAnimate->GetRunning() && GetTickCount64() < End) {
            platform::Application().ProcessMessages();
            Sleep(5);
        }
    }

    // A key as the keyboard sends it: to the focus window, through the message loop.
    void Key(WORD Code, bool Shift = false) {
        BYTE State[256];
        GetKeyboardState(State);
        // A posted key message does not change the thread's key table, so Shift has to be written
        // there for the code that asks whether it is down. The high bit, 0x80, means pressed.
        State[VK_SHIFT] = Shift ? 0x80 : 0;
        SetKeyboardState(State);
        HWND Target = GetFocus() ? GetFocus() : Form->Handle();
        // The low word of the parameter is the repeat count, 1, and the scan code sits from bit 16
        // up. With scan code 0x0F for Tab the key-down value is 0x000F0001.
        const LPARAM Scan = static_cast<LPARAM>(MapVirtualKeyW(Code, MAPVK_VK_TO_VSC)) << 16;
        PostMessageW(Target, WM_KEYDOWN, Code, 1 | Scan);
        // Bits 30 and 31 say that the key was down before and is now released: 0xC00F0001 for Tab.
        PostMessageW(Target, WM_KEYUP, Code, 1 | Scan | (3LL << 30));
        // The messages are only posted, so they must be served before Shift is lifted again below;
        // otherwise Shift+Tab would arrive as a plain Tab.
        Pump(50);
        State[VK_SHIFT] = 0;
        SetKeyboardState(State);
    }

    // The name of the control that has the focus; "form" for the form itself.
    std::wstring FocusName() {
        // Asked first, because the lookup below would answer with the form's component name if it
        // knows the form's handle. A focus that belongs to no known control gives "none".
        if (GetFocus() == Form->Handle())
            return L"form";
        platform::TWinControl* Focused = platform::TWinControl::FromHandle(GetFocus());
        return Focused ? Focused->GetName() : L"none";
    }

    // Sent straight to the control's own window, at its centre in client coordinates, so what lies
    // above it on the screen plays no part. Unlike Key, the handlers have run by the time this
    // returns.
    void Click(platform::TWinControl& Control) {
        const LPARAM At = MAKELPARAM(Control.GetWidth() / 2, Control.GetHeight() / 2);
        SendMessageW(Control.Handle(), WM_MOUSEMOVE, 0, At);
        SendMessageW(Control.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At);
        SendMessageW(Control.Handle(), WM_LBUTTONUP, 0, At);
    }

    // Pages are told apart by their tag among the container's direct children. Callers use the
    // result unchecked, so a page without its tag ends in a null pointer.
    platform::TControl* Page(TPage Shown) {
        for (platform::TControl* Child : Form->Panels_Container->ControlList())
            if (Child->GetTag() == PageTag(Shown))
                return Child;
        return nullptr;
    }

    // The same object the form works on: what a test writes here the form sees, and the form's
    // page, step and exit code are read back from it.
    TRun Run;
    // As a member it is in place before SetUp runs and outlives TearDown, so the form exists
    // within its lifetime.
    TRecordingBoundary Boundary{L"u.exe", L"C:\\Temp\\u.exe"};
    fs::path Folder;
    // Ended with Release in TearDown, not with delete.
    TUninstaller* Form = nullptr;
};

TEST_F(WizardWindow, OpensOnTheWelcomePageWithTheProductNameAndNoDataBox) {
    EXPECT_EQ(Run.CurrentPage, TPage::Welcome);
    EXPECT_EQ(Form->GetCaption(), L"Velmar Printing Uninstaller");
    EXPECT_TRUE(Page(TPage::Welcome)->GetVisible());
    EXPECT_EQ(Page(TPage::Welcome)->GetLeft(), 0) << "the slide ended in place";
    EXPECT_EQ(Page(TPage::Welcome)->GetAlign(), platform::TAlign::alClient);
    EXPECT_FALSE(Form->Option_RemoveProgramData->GetVisible());
    EXPECT_TRUE(Form->Navigation_Next->GetEnabled());
}

// The order of the rows matters. The form opens on Welcome, and showing the page already shown
// starts no slide, so Welcome comes last; as the first row it would find the button still enabled.
// Uninstall is left out because showing it starts the removal.
TEST_F(WizardWindow, ButtonFollowsThePageTable) {
    const struct {
        TPage Page;
        bool Visible;
        const wchar_t* Caption;
    } Cases[] = {{TPage::Processes, true, L"Next"},
                 {TPage::Success, true, L"Close"},
                 {TPage::Error, true, L"Close"},
                 {TPage::Welcome, true, L"Uninstall"}};
    for (const auto& Case : Cases) {
        Form->ShowPage(Case.Page);
        EXPECT_FALSE(Form->Navigation_Next->GetEnabled()) << "disabled as the slide starts";
        Settle();
        EXPECT_EQ(Run.CurrentPage, Case.Page);
        EXPECT_EQ(Form->Navigation_Next->GetVisible(), Case.Visible) << int(Case.Page);
        EXPECT_EQ(Form->Navigation_Next->GetText(), Case.Caption) << int(Case.Page);
        for (TPage Other :
             {TPage::Welcome, TPage::Processes, TPage::Uninstall, TPage::Success, TPage::Error})
            EXPECT_EQ(Page(Other)->GetVisible(), Other == Case.Page) << int(Other);
    }
}

TEST_F(WizardWindow, TheShownPageAgainChangesNothingAndStartsNoSlide) {
    Form->ShowPage(TPage::Welcome);
    EXPECT_FALSE(Form->PanelAnimate->GetRunning());
    EXPECT_TRUE(Form->Navigation_Next->GetEnabled());
    EXPECT_EQ(Page(TPage::Welcome)->GetLeft(), 0);
}

// Asking for the page after Success has side effects: it marks the run to close and puts the form
// into closing, hence its place at the end, after the check that nothing is closing yet.
TEST_F(WizardWindow, NextPageTable) {
    EXPECT_EQ(Form->NextPage(TPage::Welcome), TPage::Uninstall);
    EXPECT_EQ(Form->NextPage(TPage::Processes), TPage::Uninstall) << "the product is not running";
    EXPECT_EQ(Form->NextPage(TPage::None), TPage::Welcome);
    EXPECT_EQ(Form->NextPage(TPage::Uninstall), TPage::Success);
    // A number without a page of its own simply moves on by one.
    EXPECT_EQ(Form->NextPage(TPage{6}), TPage{7});
    EXPECT_FALSE(Form->Closing());
    EXPECT_EQ(Form->NextPage(TPage::Success), TPage::None);
    EXPECT_TRUE(Run.CloseAfterFinish);
    EXPECT_TRUE(Form->Closing()) << "closed later, not inside the click";
    EXPECT_TRUE(Form->GetVisible());
}

// Starts the run in the middle: the first step has already failed, the files' step is due. The
// record must outlive a failure, so its step ends as skipped rather than done.
TEST_F(WizardWindow, AFailedStepStillLetsTheFilesGoAndEndsOnTheErrorPageKeepingTheRecord) {
    Run.CurrentPage = TPage::Uninstall;
    Run.StepIndex = 1;
    Run.Record(TStep::ShortcutAndIdentity, TStepOutcome::Failed(L"the shortcut is in use"));
    Form->UninstallTick->SetEnabled(true);
    // Called directly, so the effects of one tick can be checked before any message is served. The
    // bar shows the steps finished, 1 of 3 or 33, while StepIndex has already moved on to 2.
    Form->UninstallTickTimer(Form->UninstallTick);
    EXPECT_FLOAT_EQ(Form->Uninstall_Progress->GetValue(), 33);
    EXPECT_EQ(Run.StepIndex, 2);
    EXPECT_FALSE(Form->UninstallTick->GetEnabled()) << "no tick while the step runs";
    ASSERT_TRUE(PumpUntil([&] { return Run.CurrentPage == TPage::Error; }, 10000));
    EXPECT_FALSE(fs::exists(Folder / L"install")) << "the files went all the same";
    ASSERT_TRUE(Run.OutcomeOf(TStep::Record).has_value());
    EXPECT_EQ(Run.OutcomeOf(TStep::Record)->Kind, TStepOutcome::TKind::Skipped);
    EXPECT_FLOAT_EQ(Form->Uninstall_Progress->GetValue(), 100);
    Settle();
}

// Two of three steps are 66.67 percent, which has to show as 67 and not be cut to 66. The bar is
// read before messages are served, so no later tick can have moved it.
TEST_F(WizardWindow, ProgressIsRoundedFromTheStepIndex) {
    Run.CurrentPage = TPage::Uninstall;
    Run.StepIndex = 2;
    Run.Record(TStep::Folders, TStepOutcome::Failed(L"files remain"));
    Form->UninstallTickTimer(Form->UninstallTick);
    EXPECT_FLOAT_EQ(Form->Uninstall_Progress->GetValue(), 67);
    Settle();
}

// Each row shows another page than the row before it, since the shown page again would start no
// slide and set no new focus. Welcome and Success come up twice, to see the data box join the
// round and leave it again.
TEST_F(WizardWindow, OnlyControlsAUserActsOnTakeTheFocusInReadingOrder) {
    const struct {
        TPage Page;
        bool DataBox;
        const wchar_t* Starts; // the focus once the page has slid in
        std::vector<std::wstring> Stops;
    } Cases[] = {
        {TPage::Processes,
         false,
         L"Navigation_Next",
         {L"Process_Names", L"Navigation_Terminate", L"Navigation_Next"}},
        {TPage::Uninstall, false, L"form", {}},
        {TPage::Success, false, L"Navigation_Next", {L"Navigation_Next"}},
        {TPage::Error, false, L"Navigation_Next", {L"Navigation_Next"}},
        {TPage::Welcome,
         true,
         L"Navigation_Next",
         {L"Option_RemoveProgramData", L"Navigation_Next"}},
        {TPage::Success, false, L"Navigation_Next", {L"Navigation_Next"}},
        {TPage::Welcome, false, L"Navigation_Next", {L"Navigation_Next"}},
    };
    for (const auto& Case : Cases) {
        Form->Option_RemoveProgramData->SetVisible(Case.DataBox);
        Form->ShowPage(Case.Page);
        Form->UninstallTick->SetEnabled(false); // the page alone, no removal
        Settle();
        EXPECT_EQ(FocusName(), Case.Starts) << static_cast<int>(Case.Page);
        // From the form, Tab visits every stop once and comes round again; Shift+Tab goes back.
        SetFocus(Form->Handle());
        std::vector<std::wstring> Forward, Back;
        // One Tab more than there are stops, to see the round close. On Processes this gives
        // names, terminate, next, names. A page without stops gets a single Tab, which must leave
        // the focus on the form.
        for (size_t I = 0; I <= Case.Stops.size(); ++I) {
            Key(VK_TAB);
            Forward.push_back(FocusName());
        }
        // Begins at the first stop, where the forward round ended. On Processes three steps back
        // give next, terminate, names, the stops in reverse.
        for (size_t I = 0; I < Case.Stops.size(); ++I) {
            Key(VK_TAB, true);
            Back.push_back(FocusName());
        }
        std::vector<std::wstring> Round = Case.Stops;
        Round.push_back(Case.Stops.empty() ? L"form" : Case.Stops.front());
        EXPECT_EQ(Forward, Round) << static_cast<int>(Case.Page);
        // From the first stop: the last, then on back to the first.
        EXPECT_EQ(Back, std::vector<std::wstring>(Case.Stops.rbegin(), Case.Stops.rend()))
            << static_cast<int>(Case.Page);
    }
}

TEST_F(WizardWindow, ClicksOnPicturesTextsAndContainersLeaveTheFocusWhereItWas) {
    Form->Option_RemoveProgramData->SetVisible(true);
    Form->Option_RemoveProgramData->SetFocus();
    for (const wchar_t* Name : {L"Page_Welcome", L"FXLayout1", L"Program_title",
                                L"Program_Install_Description", L"Buttons_Container"}) {
        // The result of the cast is used unchecked, so each name in the list must stay a windowed
        // control of the form.
        Click(*dynamic_cast<platform::TWinControl*>(Form->FindComponent(Name)));
        EXPECT_EQ(FocusName(), L"Option_RemoveProgramData") << Name;
    }
    // This click leaves the page and disables the focused button as the slide starts, so the focus
    // has to go elsewhere; the button's own container would be a wrong place for it.
    Click(*Form->Navigation_Next);
    EXPECT_NE(FocusName(), L"Buttons_Container") << "the focus never rests on a container";
}

// SetUp asks for the data to be removed, so the box starts checked and one click clears it. Return
// then goes to the box, which has the focus, and must still act as the Uninstall button.
TEST_F(WizardWindow, AfterAClickOnTheCheckBoxReturnStillPressesUninstall) {
    Form->Option_RemoveProgramData->SetVisible(true);
    Click(*Form->Option_RemoveProgramData);
    EXPECT_FALSE(Form->Option_RemoveProgramData->GetChecked());
    EXPECT_EQ(FocusName(), L"Option_RemoveProgramData");
    Key(VK_RETURN);
    Form->UninstallTick->SetEnabled(false);
    EXPECT_EQ(Run.CurrentPage, TPage::Uninstall);
    EXPECT_FALSE(Run.AppInfo.RemoveProgramData) << "the box kept the click's choice";
    Settle();
    EXPECT_EQ(FocusName(), L"form") << "the hidden button's focus went to the form";
    Form->ShowPage(TPage::Success);
    Settle();
    EXPECT_EQ(FocusName(), L"Navigation_Next");
}

TEST_F(WizardWindow, EscapeClosesAsTheCloseBoxWithItsExitCode) {
    const struct {
        TPage Page;
        bool Removed;
        int Exit;
    } Cases[] = {{TPage::Welcome, false, 1}, {TPage::Success, true, 0}};
    for (const auto& Case : Cases) {
        // The first row's page is already shown; the second needs the move to Success.
        if (Case.Page != Run.CurrentPage)
            Form->ShowPage(Case.Page);
        Settle();
        Run.UninstallSuccess = Case.Removed;
        Key(VK_ESCAPE);
        EXPECT_TRUE(Form->Closed()) << static_cast<int>(Case.Page);
        EXPECT_EQ(Run.ExitCode, Case.Exit) << static_cast<int>(Case.Page);
        // A closed form cannot serve the next row, so the fixture is rebuilt. The run is reset
        // between the two calls: after the old form is gone, and before SetUp, which fills in only
        // AppInfo and would leave the old page and exit code standing.
        TearDown();
        Run = TRun{}; // a new run, as a new process would have
        SetUp();
    }
}

TEST_F(WizardWindow, ProductRunningIgnoresLetterCaseButNotTheFolder) {
    const fs::path Self(ThisProgram());
    // The test program itself plays the product, as a process that is certain to be running and
    // whose number is known.
    Run.AppInfo.InstallPath = Upper(Self.parent_path().wstring());
    Run.AppInfo.ExeLocation = Run.AppInfo.InstallPath + L"\\" + Upper(Self.filename().wstring());
    EXPECT_TRUE(Form->ProductRunning());
    EXPECT_EQ(Run.RunningProcess.PID, static_cast<int>(GetCurrentProcessId()));

    // A file of the same name in another folder: this process is not that product.
    std::ofstream(Folder / L"install" / Self.filename()) << "image";
    // The file was really created there, so the answer turns on the folder and not on a missing
    // file; that case follows below.
    Run.AppInfo.InstallPath = (Folder / L"install").wstring();
    Run.AppInfo.ExeLocation = (Folder / L"install" / Self.filename()).wstring();
    EXPECT_FALSE(Form->ProductRunning());

    Run.AppInfo.ExeLocation = (Folder / L"install" / L"missing.exe").wstring();
    EXPECT_FALSE(Form->ProductRunning());
}

// The files go on a worker: the window answers every ping at once meanwhile,
// and the bar moves between the marks of the steps beside the files' one.
TEST_F(WizardWindow, ALargeRemovalRunsOnAWorkerWhileTheWindowAnswersAndTheBarFollowsTheFiles) {
    // Enough files to keep the worker busy while the bar is sampled and the window pinged; they
    // come on top of the two files from SetUp.
    FillInstall(Folder / L"install", 10000);
    Pinger Ping(Form->Handle());
    Form->ShowPage(TPage::Uninstall);
    std::vector<float> Between;
    bool WorkerSeen = false;
    ASSERT_TRUE(PumpUntil(
        [&] {
            const float Value = Form->Uninstall_Progress->GetValue();
            // Keeps changes strictly between the marks of one and two finished steps. Samples of
            // 33, 40, 40, 52, 67 would leave 40 and 52, so the three values asked for below must
            // come from the files' progress, not from the step marks.
            if (Value > 33 && Value < 67 && (Between.empty() || Between.back() != Value))
                Between.push_back(Value);
            // Latched, because the worker is done again by the time the loop ends.
            WorkerSeen = WorkerSeen || (Form->StepRunning() && Run.StepIndex == 2);
            return Run.CurrentPage == TPage::Success;
        },
        90000))
        << int(Run.CurrentPage) << " " << Run.UninstallErrorReason();
    Ping.Stop();
    EXPECT_FALSE(fs::exists(Folder / L"install"));
    EXPECT_TRUE(WorkerSeen);
    EXPECT_GE(Between.size(), 3u) << "the bar moved as the files went";
    EXPECT_TRUE(std::is_sorted(Between.begin(), Between.end())) << "never backwards";
    EXPECT_FLOAT_EQ(Form->Uninstall_Progress->GetValue(), 100);
    // Makes the next two checks mean something: with few or no pings, none unanswered would prove
    // nothing.
    EXPECT_GT(Ping.Pings.load(), 20);
    EXPECT_EQ(Ping.Unanswered.load(), 0);
    EXPECT_LT(Ping.Longest.load(), 100) << "ms for one answer";
}

// Closed while the files go: the delete stops after the files in hand, the
// record stays, the run ends with 1, and nothing goes after the window.
TEST_F(WizardWindow, ClosingDuringTheRemovalStopsItKeepsTheRecordAndEndsWithOne) {
    constexpr int Count = 10000;
    FillInstall(Folder / L"install", Count);
    HKEY Key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, TestRecord, 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &Key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(Key);
    Run.AppInfo.RegistryRecord = TestRecord;
    Run.AppInfo.RegistryHIVE = L"HKEY_CURRENT_USER";
    Form->ShowPage(TPage::Uninstall);
    // The files' step starts at 33, so a value above 34 shows that it is under way and not just
    // begun.
    ASSERT_TRUE(PumpUntil([&] { return Form->Uninstall_Progress->GetValue() > 34; }, 60000))
        << "the files began to go";
    Form->Close();
    EXPECT_FALSE(Form->StepRunning()) << "the close waited for the worker";
    const std::size_t AtClose = FilesBelow(Folder / L"install");
    // Time for a late deletion to show, with messages served as usual; the count taken right after
    // the close must still hold.
    Pump(1500);
    EXPECT_EQ(FilesBelow(Folder / L"install"), AtClose) << "nothing deleted after the close";
    EXPECT_GT(AtClose, 0u);
    // With the two files from SetUp the folder held 10002, so fewer than 10000 means at least
    // three had gone. Together with the check above, the delete stopped part of the way.
    EXPECT_LT(AtClose, std::size_t(Count));
    EXPECT_EQ(Run.ExitCode, ExitNotRemoved);
    EXPECT_TRUE(Run.UninstallError);
    EXPECT_TRUE(TestRecordExists());
    EXPECT_NE(Run.UninstallErrorReason().find(L"stopped"), std::wstring::npos)
        << Run.UninstallErrorReason();
}

// Both modes, the same rule: a first step that fails does not keep the files,
// but the record stays and the run ends with 1.
TEST_F(WizardWindow, AFailedFirstStepRemovesTheFilesAndKeepsTheRecordInBothModes) {
    const std::wstring Shortcut =
        tesk::GetUserShellFolder(tesk::ufDesktop) + L"\\" + ProductName + L".lnk";
    for (const bool Silent : {false, true}) {
        const char* Mode = Silent ? "silent" : "wizard";
        // Needed in each round, since the round before removed the whole install folder.
        FillInstall(Folder / L"install", 50);
        std::ofstream(Folder / L"install" / L"VelPrint.exe") << "program";
        std::ofstream(fs::path(Shortcut)) << "shortcut";
        HKEY Key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, TestRecord, 0, nullptr, 0,
                                  KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &Key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(Key);
        // Held open, the shortcut cannot be deleted.
        const HANDLE Held = CreateFileW(Shortcut.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
        // The handle shares reading but not deletion, so Windows refuses to delete the file while
        // it is open. It must stay open until the run has ended.
        ASSERT_NE(Held, INVALID_HANDLE_VALUE);
        TRun SilentRun;
        // The wizard round comes first and leaves its failures in the fixture's Run, so the silent
        // round gets a fresh one and takes over just the install data.
        TRun& Used = Silent ? SilentRun : Run;
        Used.AppInfo = Run.AppInfo;
        Used.AppInfo.RegistryRecord = TestRecord;
        Used.AppInfo.RegistryHIVE = L"HKEY_CURRENT_USER";
        Used.AppInfo.UserInstall = true;
        int Exit = -1;
        if (Silent) {
            TRecordingBoundary SilentCommand{L"u.exe -silent", L"C:\\Temp\\u.exe"};
            // A value means that the command line ended the program without a window, and it is
            // the exit code; without one there would be nothing to compare.
            const TEnding Ending = ProcessCommandLine(Used);
            ASSERT_TRUE(Ending.has_value()) << Mode;
            Exit = *Ending;
        } else {
            Form->ShowPage(TPage::Uninstall);
            EXPECT_TRUE(PumpUntil([&] { return Run.CurrentPage == TPage::Error; }, 20000));
            Form->Close();
            Exit = Run.ExitCode;
        }
        CloseHandle(Held);
        EXPECT_EQ(Exit, ExitNotRemoved) << Mode;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the reason begins with these words: the first failure is the one reported.
        EXPECT_EQ(Used.UninstallErrorReason().rfind(L"The desktop shortcut", 0), 0u)
            << Mode << ": " << Used.UninstallErrorReason();
        EXPECT_FALSE(fs::exists(Folder / L"install")) << Mode << ": the files went";
        EXPECT_TRUE(TestRecordExists()) << Mode << ": the record stayed";
        std::error_code Ignored;
        // Works only after the handle above is closed. The record goes too, so the next round's
        // check cannot be met by the key of this one.
        fs::remove(Shortcut, Ignored);
        RegDeleteTreeW(HKEY_CURRENT_USER, TestRecord);
    }
}

TEST_F(WizardWindow, TheErrorPageShowsTheFirstFailuresReasonWithLongPathsShortened) {
    // The path has 9 + 300 + 11 = 320 characters. The shown form keeps 48 at the front and 49 at
    // the end around three dots, 100 in all without the quotes, so drive and file name stay
    // readable.
    const std::wstring Held = L"C:\\Users\\" + std::wstring(300, L'x') + L"\\file 3.dll";
    const struct {
        std::wstring Reason;
        std::wstring Shown;
    } Cases[] = {
        {L"Files remain in \"C:\\Apps\\Velmar\".", L"Files remain in \"C:\\Apps\\Velmar\"."},
        {tesk::QuotedPath(Held) + L" could not be deleted.",
         L"\"C:\\Users\\" + std::wstring(39, L'x') + L"..." + std::wstring(38, L'x') +
             L"\\file 3.dll\" could not be deleted."},
    };
    const TAppInfo Info = Run.AppInfo;
    for (const auto& Case : Cases) {
        // A fresh run drops the failures of the row before, whose first one would otherwise be
        // shown again. Setting the page back to Uninstall lets ShowPage act, as it does nothing
        // for the page already shown.
        Run = TRun{};
        Run.AppInfo = Info;
        Run.CurrentPage = TPage::Uninstall;
        Run.Record(TStep::Folders, TStepOutcome::Failed(Case.Reason));
        Run.Record(TStep::Record, TStepOutcome::Failed(L"A later failure."));
        Form->ShowPage(TPage::Error);
        Settle();
        EXPECT_EQ(Form->Error_Reason->GetText(), Case.Shown);
    }
}

TEST_F(WizardWindow, TheErrorPageReasonFitsBelowTheFixedTextAndAboveTheButton) {
    auto* Fixed = dynamic_cast<quill::FXTextBox*>(Form->FindComponent(L"FXTextBox14"));
    ASSERT_NE(Fixed, nullptr);
    EXPECT_NE(Fixed->GetText().find(L"Then retry"), std::wstring::npos);
    // Two paths of 403 characters each in one reason, to see that the text still fits after both
    // are shortened.
    Run.Record(TStep::Folders,
               TStepOutcome::Failed(tesk::QuotedPath(L"C:\\" + std::wstring(400, L'y')) + L" and " +
                                    tesk::QuotedPath(L"D:\\" + std::wstring(400, L'z')) +
                                    L" could not be deleted: the process cannot access the file."));
    Form->ShowPage(TPage::Error);
    Settle();
    quill::FXTextBox* Reason = Form->Error_Reason;
    EXPECT_GE(Reason->GetTop(), Fixed->GetTop() + Fixed->GetHeight());
    EXPECT_LE(Reason->GetTop() + Reason->GetHeight(), Page(TPage::Error)->GetHeight());
    EXPECT_EQ(Reason->GetWidth(), Fixed->GetWidth()) << "word-wrapped in the page's width";
    EXPECT_TRUE(Reason->GetWordWrap());
}

TEST_F(WizardWindow, NextSaysWhatStillRunsAndTerminateAllRefreshesTheList) {
    // Runs from the product's own location, because a process of the same name in another folder
    // is not taken for the product.
    testing_support::RunningCopy Product(Run.AppInfo.ExeLocation);
    ASSERT_TRUE(Product.Running());
    // Asks for the removal but lands on the process list, as the product is running.
    Form->ShowPage(TPage::Uninstall);
    Settle();
    ASSERT_EQ(Run.CurrentPage, TPage::Processes);
    EXPECT_EQ(Form->Process_Names->GetItems(), std::vector<std::wstring>{L"VelPrint.exe"});
    EXPECT_EQ(Form->Process_Status->GetText(), L"");

    Form->NavigateNext();
    EXPECT_EQ(Run.CurrentPage, TPage::Processes);
    EXPECT_NE(Form->Process_Status->GetText().find(L"VelPrint.exe is still running"),
              std::wstring::npos);

    Form->Navigation_TerminateClick(Form->Navigation_Terminate);
    const ULONGLONG End = GetTickCount64() + 8000;
    // The refresh timer stays enabled while the form waits for the processes to end, so its stop
    // marks the finished list. After 8 seconds the checks below decide.
    while (Form->ProcessRefresh->GetEnabled() && GetTickCount64() < End)
        Pump(50);
    EXPECT_FALSE(Product.Running());
    EXPECT_TRUE(Form->Process_Names->GetItems().empty()) << "the list refreshed";
    EXPECT_NE(Form->Process_Status->GetText().find(L"press Next"), std::wstring::npos);

    Form->NavigateNext();
    EXPECT_EQ(Run.CurrentPage, TPage::Uninstall);
    Form->UninstallTick->SetEnabled(false);
    Settle();
}

} // namespace

// The box's design height is 69. Setting the text resizes it at once, with no messages served in
// between: a short text falls back to 69 and not lower, and three copies of the long one must pass
// 138.
TEST_F(WizardWindow, ADescriptionGrowsToItsTextAndNeverBelowItsDesignHeight) {
    auto* Box = dynamic_cast<quill::FXTextBox*>(Form->FindComponent(L"FXTextBox14"));
    ASSERT_NE(Box, nullptr);
    const std::wstring Text = Box->GetText();
    Form->ShowPage(TPage::Error);
    Settle();
    EXPECT_GT(Box->GetHeight(), 69) << "its four lines, once the page is shown";
    const int Width = Box->GetWidth();
    Box->SetText(L"Short.");
    EXPECT_EQ(Box->GetHeight(), 69);
    Box->SetText(Text + L" " + Text + L" " + Text);
    EXPECT_GT(Box->GetHeight(), 2 * 69) << "as many lines as three texts take";
    EXPECT_EQ(Box->GetWidth(), Width) << "it keeps the page's width";
}
