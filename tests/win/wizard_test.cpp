#include "app/app_state.h"
#include "app/wizard_window.h"
#include "platform/application.h"
#include "test_boundary.h"
#include "toolkit/controls/text_box.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
        Folder = fs::temp_directory_path() / L"Velmar Wizard";
        fs::remove_all(Folder);
        fs::create_directories(Folder / L"install");
        std::ofstream(Folder / L"install" / L"kept.dll") << "data";
        Run.AppInfo.AppName = ProductName;
        Run.AppInfo.InstallPath = (Folder / L"install").wstring();
        Run.AppInfo.ExeLocation = (Folder / L"install" / L"VelPrint.exe").wstring();
        Run.AppInfo.AppDataPath = (Folder / L"no data").wstring();
        Run.AppInfo.RemoveProgramData = true;
        platform::TApplication& App = platform::Application();
        App.Initialize();
        {
            platform::TLoadingScope Loading(App);
            Form = platform::Create<TUninstaller>(&App, Run);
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

    platform::TControl* Page(TPage Shown) {
        for (platform::TControl* Child : Form->Panels_Container->ControlList())
            if (Child->GetTag() == PageTag(Shown))
                return Child;
        return nullptr;
    }

    TRun Run;
    TRecordingBoundary Boundary{L"u.exe", L"C:\\Temp\\u.exe"};
    fs::path Folder;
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

TEST_F(WizardWindow, NextPageTable) {
    EXPECT_EQ(Form->NextPage(TPage::Welcome), TPage::Uninstall);
    EXPECT_EQ(Form->NextPage(TPage::Processes), TPage::Uninstall) << "the product is not running";
    EXPECT_EQ(Form->NextPage(TPage::None), TPage::Welcome);
    EXPECT_EQ(Form->NextPage(TPage::Uninstall), TPage::Success);
    EXPECT_EQ(Form->NextPage(TPage{6}), TPage{7});
    EXPECT_FALSE(Form->Closing());
    EXPECT_EQ(Form->NextPage(TPage::Success), TPage::None);
    EXPECT_TRUE(Run.CloseAfterFinish);
    EXPECT_TRUE(Form->Closing()) << "closed later, not inside the click";
    EXPECT_TRUE(Form->GetVisible());
}

TEST_F(WizardWindow, TicksShowTheProgressAndAFailedStepEndsOnTheErrorPageKeepingTheRest) {
    Run.CurrentPage = TPage::Uninstall;
    Run.StepIndex = 1;
    Run.Record(TStep::ShortcutAndIdentity, TStepOutcome::Failed(L"the shortcut is in use"));
    Form->UninstallTick->SetEnabled(true);
    Form->UninstallTickTimer(Form->UninstallTick);
    EXPECT_FLOAT_EQ(Form->Uninstall_Progress->GetValue(), 33);
    EXPECT_EQ(Run.StepIndex, 2);
    EXPECT_FALSE(Form->UninstallTick->GetEnabled());
    EXPECT_EQ(Run.CurrentPage, TPage::Error);
    EXPECT_TRUE(fs::exists(Folder / L"install" / L"kept.dll")) << "step 2 did not run";
    Settle();
}

TEST_F(WizardWindow, ProgressIsRoundedFromTheStepIndex) {
    Run.CurrentPage = TPage::Uninstall;
    Run.StepIndex = 2;
    Run.Record(TStep::Folders, TStepOutcome::Failed(L"files remain"));
    Form->UninstallTickTimer(Form->UninstallTick);
    EXPECT_FLOAT_EQ(Form->Uninstall_Progress->GetValue(), 67);
    Settle();
}

TEST_F(WizardWindow, ProductRunningIgnoresLetterCaseButNotTheFolder) {
    const fs::path Self(ThisProgram());
    Run.AppInfo.InstallPath = Upper(Self.parent_path().wstring());
    Run.AppInfo.ExeLocation = Run.AppInfo.InstallPath + L"\\" + Upper(Self.filename().wstring());
    EXPECT_TRUE(Form->ProductRunning());
    EXPECT_EQ(Run.RunningProcess.PID, static_cast<int>(GetCurrentProcessId()));

    // A file of the same name in another folder: this process is not that product.
    std::ofstream(Folder / L"install" / Self.filename()) << "image";
    Run.AppInfo.InstallPath = (Folder / L"install").wstring();
    Run.AppInfo.ExeLocation = (Folder / L"install" / Self.filename()).wstring();
    EXPECT_FALSE(Form->ProductRunning());

    Run.AppInfo.ExeLocation = (Folder / L"install" / L"missing.exe").wstring();
    EXPECT_FALSE(Form->ProductRunning());
}

} // namespace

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
