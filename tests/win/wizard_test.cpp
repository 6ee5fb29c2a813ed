#include "app/app_state.h"
#include "app/wizard_window.h"
#include "platform/application.h"
#include "test_boundary.h"
#include "toolkit/controls/text_box.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace uninstaller;
using testing_support::TRecordingBoundary;

namespace {

namespace fs = std::filesystem;

std::wstring Upper(std::wstring Text) {
    for (wchar_t& C : Text)
        C = towupper(C);
    return Text;
}

std::wstring ThisProgram() {
    wchar_t Path[MAX_PATH];
    GetModuleFileNameW(nullptr, Path, MAX_PATH);
    return Path;
}

class WizardWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppState();
        Folder = fs::temp_directory_path() / L"Velmar Wizard";
        fs::remove_all(Folder);
        fs::create_directories(Folder / L"install");
        std::ofstream(Folder / L"install" / L"kept.dll") << "data";
        AppInfo.AppName = ProductName;
        AppInfo.InstallPath = (Folder / L"install").wstring();
        AppInfo.ExeLocation = (Folder / L"install" / L"VelPrint.exe").wstring();
        AppInfo.AppDataPath = (Folder / L"no data").wstring();
        AppInfo.RemoveProgramData = true;
        platform::TApplication& App = platform::Application();
        App.Initialize();
        {
            platform::TLoadingScope Loading(App);
            Form = platform::Create<TUninstaller>(&App);
        }
        Form->FormCreate(Form);
        Form->Show();
        Settle();
    }

    void TearDown() override {
        Form->UninstallTick->SetEnabled(false);
        Form->Hide();
        Form->Release();
        Pump(100);
        fs::remove_all(Folder);
        ResetAppState();
    }

    void Pump(DWORD Ms) {
        const ULONGLONG End = GetTickCount64() + Ms;
        while (GetTickCount64() < End) {
            platform::Application().ProcessMessages();
            Sleep(5);
        }
    }

    // Until the slide has ended.
    void Settle() {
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
        State[VK_SHIFT] = Shift ? 0x80 : 0;
        SetKeyboardState(State);
        HWND Target = GetFocus() ? GetFocus() : Form->Handle();
        const LPARAM Scan = static_cast<LPARAM>(MapVirtualKeyW(Code, MAPVK_VK_TO_VSC)) << 16;
        PostMessageW(Target, WM_KEYDOWN, Code, 1 | Scan);
        PostMessageW(Target, WM_KEYUP, Code, 1 | Scan | (3LL << 30));
        Pump(50);
        State[VK_SHIFT] = 0;
        SetKeyboardState(State);
    }

    // The name of the control that has the focus; "form" for the form itself.
    std::wstring FocusName() {
        if (GetFocus() == Form->Handle())
            return L"form";
        platform::TWinControl* Focused = platform::TWinControl::FromHandle(GetFocus());
        return Focused ? Focused->GetName() : L"none";
    }

    void Click(platform::TWinControl& Control) {
        const LPARAM At = MAKELPARAM(Control.GetWidth() / 2, Control.GetHeight() / 2);
        SendMessageW(Control.Handle(), WM_MOUSEMOVE, 0, At);
        SendMessageW(Control.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At);
        SendMessageW(Control.Handle(), WM_LBUTTONUP, 0, At);
    }

    platform::TControl* Page(std::uint8_t Tag) {
        for (platform::TControl* Child : Form->Panels_Container->ControlList())
            if (Child->GetTag() == Tag)
                return Child;
        return nullptr;
    }

    TRecordingBoundary Boundary{L"u.exe", L"C:\\Temp\\u.exe"};
    fs::path Folder;
    TUninstaller* Form = nullptr;
};

TEST_F(WizardWindow, OpensOnTheWelcomePageWithTheProductNameAndNoDataBox) {
    EXPECT_EQ(CurrentPage, PageWelcome);
    EXPECT_EQ(Form->GetCaption(), L"Velmar Printing Uninstaller");
    EXPECT_TRUE(Page(PageWelcome)->GetVisible());
    EXPECT_EQ(Page(PageWelcome)->GetLeft(), 0) << "the slide ended in place";
    EXPECT_EQ(Page(PageWelcome)->GetAlign(), platform::TAlign::alClient);
    EXPECT_FALSE(Form->Option_RemoveProgramData->GetVisible());
    EXPECT_TRUE(Form->Navigation_Next->GetEnabled());
}

TEST_F(WizardWindow, ButtonFollowsThePageTable) {
    const struct {
        std::uint8_t Page;
        bool Visible;
        const wchar_t* Caption;
    } Cases[] = {{PageProcesses, true, L"Next"},
                 {PageSuccess, true, L"Close"},
                 {PageError, true, L"Close"},
                 {PageWelcome, true, L"Uninstall"}};
    for (const auto& Case : Cases) {
        Form->ShowPage(Case.Page);
        EXPECT_FALSE(Form->Navigation_Next->GetEnabled()) << "disabled as the slide starts";
        Settle();
        EXPECT_EQ(CurrentPage, Case.Page);
        EXPECT_EQ(Form->Navigation_Next->GetVisible(), Case.Visible) << int(Case.Page);
        EXPECT_EQ(Form->Navigation_Next->GetText(), Case.Caption) << int(Case.Page);
        for (std::uint8_t Other = 1; Other <= 5; ++Other)
            EXPECT_EQ(Page(Other)->GetVisible(), Other == Case.Page) << int(Other);
    }
}

TEST_F(WizardWindow, TheShownPageAgainChangesNothingAndStartsNoSlide) {
    Form->ShowPage(PageWelcome);
    EXPECT_FALSE(Form->PanelAnimate->GetRunning());
    EXPECT_TRUE(Form->Navigation_Next->GetEnabled());
    EXPECT_EQ(Page(PageWelcome)->GetLeft(), 0);
}

TEST_F(WizardWindow, NextPageTable) {
    EXPECT_EQ(Form->NextPage(PageWelcome), PageUninstall);
    EXPECT_EQ(Form->NextPage(PageProcesses), PageUninstall) << "the product is not running";
    EXPECT_EQ(Form->NextPage(PageNone), PageWelcome);
    EXPECT_EQ(Form->NextPage(PageUninstall), PageSuccess);
    EXPECT_EQ(Form->NextPage(6), 7);
    EXPECT_FALSE(Form->Closing());
    EXPECT_EQ(Form->NextPage(PageSuccess), PageNone);
    EXPECT_TRUE(CloseAfterFinish);
    EXPECT_TRUE(Form->Closing()) << "closed later, not inside the click";
    EXPECT_TRUE(Form->GetVisible());
}

TEST_F(WizardWindow, TicksShowTheProgressAndAFailedStepEndsOnTheErrorPageKeepingTheRest) {
    CurrentPage = PageUninstall;
    StepIndex = 1;
    UninstallError = true; // as step 1 leaves it when it fails
    Form->UninstallTick->SetEnabled(true);
    Form->UninstallTickTimer(Form->UninstallTick);
    EXPECT_FLOAT_EQ(Form->Uninstall_Progress->GetValue(), 33);
    EXPECT_EQ(StepIndex, 2);
    EXPECT_FALSE(Form->UninstallTick->GetEnabled());
    EXPECT_EQ(CurrentPage, PageError);
    EXPECT_TRUE(fs::exists(Folder / L"install" / L"kept.dll")) << "step 2 did not run";
    Settle();
}

TEST_F(WizardWindow, ProgressIsRoundedFromTheStepIndex) {
    CurrentPage = PageUninstall;
    StepIndex = 2;
    UninstallError = true;
    Form->UninstallTickTimer(Form->UninstallTick);
    EXPECT_FLOAT_EQ(Form->Uninstall_Progress->GetValue(), 67);
    Settle();
}

TEST_F(WizardWindow, OnlyControlsAUserActsOnTakeTheFocusInReadingOrder) {
    const struct {
        std::uint8_t Page;
        bool DataBox;
        const wchar_t* Starts; // the focus once the page has slid in
        std::vector<std::wstring> Stops;
    } Cases[] = {
        {PageProcesses,
         false,
         L"Navigation_Next",
         {L"Process_Names", L"Navigation_Terminate", L"Navigation_Next"}},
        {PageUninstall, false, L"form", {}},
        {PageSuccess, false, L"Navigation_Next", {L"Navigation_Next"}},
        {PageError, false, L"Navigation_Next", {L"Navigation_Next"}},
        {PageWelcome, true, L"Navigation_Next", {L"Option_RemoveProgramData", L"Navigation_Next"}},
        {PageSuccess, false, L"Navigation_Next", {L"Navigation_Next"}},
        {PageWelcome, false, L"Navigation_Next", {L"Navigation_Next"}},
    };
    for (const auto& Case : Cases) {
        Form->Option_RemoveProgramData->SetVisible(Case.DataBox);
        Form->ShowPage(Case.Page);
        Form->UninstallTick->SetEnabled(false); // the page alone, no removal
        Settle();
        EXPECT_EQ(FocusName(), Case.Starts) << int(Case.Page);
        // From the form, Tab visits every stop once and comes round again; Shift+Tab goes back.
        SetFocus(Form->Handle());
        std::vector<std::wstring> Forward, Back;
        for (size_t I = 0; I <= Case.Stops.size(); ++I) {
            Key(VK_TAB);
            Forward.push_back(FocusName());
        }
        for (size_t I = 0; I < Case.Stops.size(); ++I) {
            Key(VK_TAB, true);
            Back.push_back(FocusName());
        }
        std::vector<std::wstring> Round = Case.Stops;
        Round.push_back(Case.Stops.empty() ? L"form" : Case.Stops.front());
        EXPECT_EQ(Forward, Round) << int(Case.Page);
        // From the first stop: the last, then on back to the first.
        EXPECT_EQ(Back, std::vector<std::wstring>(Case.Stops.rbegin(), Case.Stops.rend()))
            << int(Case.Page);
    }
}

TEST_F(WizardWindow, ClicksOnPicturesTextsAndContainersLeaveTheFocusWhereItWas) {
    Form->Option_RemoveProgramData->SetVisible(true);
    Form->Option_RemoveProgramData->SetFocus();
    for (const wchar_t* Name : {L"Page_Welcome", L"FXLayout1", L"Program_title",
                                L"Program_Install_Description", L"Buttons_Container"}) {
        Click(*dynamic_cast<platform::TWinControl*>(Form->FindComponent(Name)));
        EXPECT_EQ(FocusName(), L"Option_RemoveProgramData") << Name;
    }
    Click(*Form->Navigation_Next);
    EXPECT_NE(FocusName(), L"Buttons_Container") << "the focus never rests on a container";
}

TEST_F(WizardWindow, AfterAClickOnTheCheckBoxReturnStillPressesUninstall) {
    Form->Option_RemoveProgramData->SetVisible(true);
    Click(*Form->Option_RemoveProgramData);
    EXPECT_FALSE(Form->Option_RemoveProgramData->GetChecked());
    EXPECT_EQ(FocusName(), L"Option_RemoveProgramData");
    Key(VK_RETURN);
    Form->UninstallTick->SetEnabled(false);
    EXPECT_EQ(CurrentPage, PageUninstall);
    EXPECT_FALSE(AppInfo.RemoveProgramData) << "the box kept the click's choice";
    Settle();
    EXPECT_EQ(FocusName(), L"form") << "the hidden button's focus went to the form";
    Form->ShowPage(PageSuccess);
    Settle();
    EXPECT_EQ(FocusName(), L"Navigation_Next");
}

TEST_F(WizardWindow, EscapeClosesAsTheCloseBoxWithItsExitCode) {
    const struct {
        std::uint8_t Page;
        bool Removed;
        int Exit;
    } Cases[] = {{PageWelcome, false, 1}, {PageSuccess, true, 0}};
    for (const auto& Case : Cases) {
        if (Case.Page != CurrentPage)
            Form->ShowPage(Case.Page);
        Settle();
        UninstallSuccess = Case.Removed;
        Key(VK_ESCAPE);
        EXPECT_TRUE(Form->Closed()) << int(Case.Page);
        EXPECT_EQ(ExitCode, Case.Exit) << int(Case.Page);
        TearDown();
        SetUp();
    }
}

TEST_F(WizardWindow, ProductRunningIgnoresLetterCaseButNotTheFolder) {
    const fs::path Self(ThisProgram());
    AppInfo.InstallPath = Upper(Self.parent_path().wstring());
    AppInfo.ExeLocation = AppInfo.InstallPath + L"\\" + Upper(Self.filename().wstring());
    EXPECT_TRUE(Form->ProductRunning());
    EXPECT_EQ(RunningProcess.PID, static_cast<int>(GetCurrentProcessId()));

    // A file of the same name in another folder: this process is not that product.
    std::ofstream(Folder / L"install" / Self.filename()) << "image";
    AppInfo.InstallPath = (Folder / L"install").wstring();
    AppInfo.ExeLocation = (Folder / L"install" / Self.filename()).wstring();
    EXPECT_FALSE(Form->ProductRunning());

    AppInfo.ExeLocation = (Folder / L"install" / L"missing.exe").wstring();
    EXPECT_FALSE(Form->ProductRunning());
}

} // namespace

TEST_F(WizardWindow, ADescriptionGrowsToItsTextAndNeverBelowItsDesignHeight) {
    auto* Box = dynamic_cast<quill::FXTextBox*>(Form->FindComponent(L"FXTextBox14"));
    ASSERT_NE(Box, nullptr);
    const std::wstring Text = Box->GetText();
    Form->ShowPage(PageError);
    Settle();
    EXPECT_GT(Box->GetHeight(), 69) << "its four lines, once the page is shown";
    const int Width = Box->GetWidth();
    Box->SetText(L"Short.");
    EXPECT_EQ(Box->GetHeight(), 69);
    Box->SetText(Text + L" " + Text + L" " + Text);
    EXPECT_GT(Box->GetHeight(), 2 * 69) << "as many lines as three texts take";
    EXPECT_EQ(Box->GetWidth(), Width) << "it keeps the page's width";
}
