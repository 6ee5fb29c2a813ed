#include "app/app_state.h"
#include "app/command_line.h"
#include "app/wizard_window.h"
#include "message_box_answerer.h"
#include "platform/application.h"
#include "test_boundary.h"
#include "uninstall_record.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

using namespace uninstaller;
using testing_support::MessageBoxAnswerer;
using testing_support::TRecordingBoundary;
using testing_support::UninstallRecord;

class ProgramStart : public ::testing::Test {
protected:
    TRun FRun;
};

TEST_F(ProgramStart, PerMachineInstallWithoutRightsRestartsElevatedWithExitCode3) {
    UninstallRecord record(HKEY_LOCAL_MACHINE, L"C:\\Program Files\\Velmar Printing\\");
    TRecordingBoundary boundary(L"u.exe -silent /ad \"a b\"", L"C:\\Temp\\u.exe");
    ASSERT_EQ(LoadAppInfo(FRun), std::nullopt);
    ASSERT_FALSE(FRun.AppInfo.UserInstall);
    FRun.IsElevated = false;

    EXPECT_EQ(ProcessCommandLine(FRun), TEnding(ExitElevatedCopy));
    ASSERT_EQ(boundary.Launches.size(), 1u);
    const tesk::TLaunchRequest& launch = boundary.Launches[0];
    EXPECT_EQ(launch.FileName, L"C:\\Temp\\u.exe");
    EXPECT_EQ(launch.Parameters, L"-alluser -force -silent -ad \"a b\"");
    EXPECT_TRUE(launch.AsAdministrator);
    EXPECT_TRUE(launch.Visible);
    EXPECT_EQ(launch.WorkingFolder, L"");
    EXPECT_EQ(boundary.Sleeps, std::vector<unsigned>{500});
}

// A deployment agent or scheduler starts it without a console: a box would wait for ever.
TEST_F(ProgramStart, SilentRunsWithoutAConsoleNeverOpenAWindow) {
    const struct {
        const wchar_t* CommandLine;
        bool Installed;
        int ExitCode;
        const wchar_t* Box;
    } cases[] = {
        {L"u.exe", false, ExitNotInstalled, NotInstalledMessage},
        {L"u.exe -SILENT", false, ExitNotInstalled, L""},
        {L"u.exe /silent -start", false, ExitNotInstalled, L""},
        {L"u.exe -help -silent", true, ExitRemoved, L""},
    };
    for (const auto& c : cases) {
        TRun run;
        std::optional<UninstallRecord> record;
        if (c.Installed)
            record.emplace(HKEY_CURRENT_USER, L"C:\\Nowhere\\");
        TRecordingBoundary boundary(c.CommandLine, L"C:\\Temp\\u.exe");
        std::wstring shown;
        TEnding code;
        {
            MessageBoxAnswerer answerer(GetCurrentThreadId(), shown);
            code = LoadAppInfo(run);
            if (!code)
                code = ProcessCommandLine(run);
        }
        EXPECT_EQ(code, TEnding(c.ExitCode)) << c.CommandLine;
        EXPECT_EQ(shown, c.Box) << c.CommandLine;
    }
}

TEST_F(ProgramStart, PerUserRecordWinsAndNeedsNoElevation) {
    UninstallRecord machine(HKEY_LOCAL_MACHINE, L"C:\\Machine\\");
    UninstallRecord user(HKEY_CURRENT_USER, L"C:\\User\\");
    TRecordingBoundary boundary(L"u.exe -start -keep-app-data -r x.txt -alluser -force",
                                L"C:\\Temp\\u.exe");
    LoadAppInfo(FRun);
    FRun.IsElevated = false;
    EXPECT_EQ(ProcessCommandLine(FRun), std::nullopt) << "the wizard opens";
    EXPECT_TRUE(FRun.AppInfo.UserInstall);
    EXPECT_EQ(FRun.AppInfo.InstallPath, L"C:\\User\\");
    EXPECT_EQ(FRun.AppInfo.ExeLocation, L"C:\\User\\VelPrint.exe");
    EXPECT_EQ(FRun.AppInfo.RegistryHIVE, L"HKEY_CURRENT_USER");
    EXPECT_EQ(FRun.StartPage, TPage::Uninstall);
    EXPECT_FALSE(FRun.AppInfo.RemoveProgramData);
    EXPECT_TRUE(boundary.Launches.empty());
}

TEST_F(ProgramStart, ProductExecutableIsFoundWithOrWithoutTheFinalBackslash) {
    for (const wchar_t* stored : {L"C:\\User", L"C:\\User\\"}) {
        UninstallRecord user(HKEY_CURRENT_USER, stored);
        TRecordingBoundary boundary(L"u.exe", L"C:\\Temp\\u.exe");
        LoadAppInfo(FRun);
        EXPECT_EQ(FRun.AppInfo.ExeLocation, L"C:\\User\\VelPrint.exe") << stored;
        EXPECT_EQ(FRun.AppInfo.InstallPath, stored) << "the stored path itself is kept as it is";
    }
}

TEST_F(ProgramStart, SilentRunEndsThroughFinishAndStartsSelfDeletion) {
    UninstallRecord user(HKEY_CURRENT_USER, L"C:\\User\\");
    TRecordingBoundary boundary(L"u.exe /SILENT -start -AD", L"C:\\Temp\\u.exe");
    LoadAppInfo(FRun);
    const TEnding code = ProcessCommandLine(FRun);
    EXPECT_EQ(code, TEnding(FRun.UninstallSuccess ? ExitRemoved : ExitNotRemoved));
    EXPECT_TRUE(FRun.Finishing);
    EXPECT_TRUE(FRun.CloseAfterFinish);
    EXPECT_EQ(FRun.StartPage, TPage::Welcome) << "silent wins over start";
    ASSERT_EQ(boundary.Launches.size(), 1u);
    const tesk::TLaunchRequest& launch = boundary.Launches[0];
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    // System programs by full path: none planted beside the executable runs instead.
    EXPECT_EQ(launch.FileName, std::wstring(system) + L"\\cmd.exe");
    EXPECT_FALSE(launch.Visible);
    EXPECT_FALSE(launch.AsAdministrator);
    EXPECT_EQ(launch.Parameters,
              L"/c \"\"" + std::wstring(system) + L"\\timeout.exe\" /t 3 && del \"u.exe\"\"");
    EXPECT_EQ(launch.WorkingFolder, L"C:\\Temp\\");
}

TEST_F(ProgramStart, RelocatesFromTheInstallFolderWhateverTheCaseAndSeparator) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / L"Velmar Reloc";
    fs::create_directories(folder);
    const fs::path self = folder / L"uninstaller.exe";
    std::ofstream(self) << "image";
    std::wstring stored = folder.wstring();
    for (wchar_t& c : stored)
        c = towupper(c);
    UninstallRecord user(HKEY_CURRENT_USER, stored); // no trailing backslash

    TRecordingBoundary boundary(L"u.exe /start \"x y\"", self.wstring());
    EXPECT_EQ(RunProgram(), ExitRemoved);
    ASSERT_EQ(boundary.Launches.size(), 1u);
    const fs::path copy = fs::temp_directory_path() / L"uninstaller_temp.exe";
    EXPECT_TRUE(fs::equivalent(boundary.Launches[0].FileName, copy));
    EXPECT_EQ(boundary.Launches[0].Parameters, L"-auto-delete -start \"x y\"");
    EXPECT_FALSE(boundary.Launches[0].AsAdministrator);
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_EQ(boundary.Sleeps, std::vector<unsigned>{500});
    fs::remove(copy);
    fs::remove_all(folder);
}

TEST_F(ProgramStart, OutsideTheInstallFolderNothingIsCopiedOrLaunched) {
    UninstallRecord user(HKEY_CURRENT_USER, L"C:\\Somewhere\\Else\\");
    TRecordingBoundary boundary(L"u.exe -start", L"C:\\Temp\\u.exe");
    // The wizard opens; closed before its first removal tick, the run removed nothing.
    platform::Application().Initialize();
    ASSERT_TRUE(platform::Application().PostCall([] { CloseWizard(); }));
    EXPECT_EQ(RunProgram(), ExitNotRemoved);
    EXPECT_TRUE(boundary.Launches.empty());
}

} // namespace
