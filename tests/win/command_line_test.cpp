#include "app/app_state.h"
#include "app/command_line.h"
#include "app/wizard_window.h"
#include "message_box_answerer.h"
#include "piped_output.h"
#include "platform/application.h"
#include "test_boundary.h"
#include "uninstall_record.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace uninstaller;
using testing_support::MessageBoxAnswerer;
using testing_support::PipedOutput;
using testing_support::TRecordingBoundary;
using testing_support::UninstallRecord;
using testing_support::UninstallRecordPath;

void RemoveRecords() {
    RegDeleteKeyExW(HKEY_CURRENT_USER, UninstallRecordPath, KEY_WOW64_64KEY, 0);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, UninstallRecordPath, KEY_WOW64_64KEY, 0);
}

std::wstring SystemFolder() {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    return system;
}

// Runs the whole program with its output on a pipe, with nothing installed,
// as a deployment agent that is no command prompt would.
struct TPipedRun {
    int ExitCode;
    std::string Output;
    std::vector<std::wstring> CurrentFolders;
};

TPipedRun RunPiped(const wchar_t* commandLine) {
    RemoveRecords();
    TRecordingBoundary boundary(commandLine, L"C:\\Temp\\u.exe");
    PipedOutput output;
    std::wstring shown; // a box instead of lines is answered, and the lines are missing
    int code = -1;
    {
        MessageBoxAnswerer answerer(GetCurrentThreadId(), shown);
        code = RunProgram();
    }
    return {code, output.Received(), boundary.CurrentFolders};
}

TEST(CommandLine, HelpShowsTheOptionsAndEndsWithZeroWhateverIsInstalled) {
    for (const wchar_t* commandLine : {L"u.exe -help", L"u.exe /HELP -silent", L"u.exe --help"}) {
        const TPipedRun run = RunPiped(commandLine);
        EXPECT_EQ(run.ExitCode, ExitRemoved) << commandLine;
        EXPECT_EQ(run.Output.rfind("Available parameters", 0), 0u) << run.Output;
        EXPECT_NE(run.Output.find("-keep-app-data -> "), std::string::npos) << run.Output;
        EXPECT_EQ(run.Output.find("There is no version"), std::string::npos) << run.Output;
    }
}

TEST(CommandLine, AnErrorLineStartsWithTheErrorMarkAndTheFolderIsLeftFirst) {
    const TPipedRun run = RunPiped(L"u.exe --silent");
    EXPECT_EQ(run.ExitCode, ExitNotInstalled);
    EXPECT_EQ(run.Output, "<!> There is no version of this software installed.\r\n");
    // Before anything else, so no later step runs with the start folder held.
    EXPECT_EQ(run.CurrentFolders, std::vector<std::wstring>{SystemFolder()});
}

// Keeps what the output held when an elevated start was asked for: the
// restart's line must come before it.
class TRestartWatchingBoundary : public TRecordingBoundary {
public:
    using TRecordingBoundary::TRecordingBoundary;
    void Launch(const tesk::TLaunchRequest& request) override {
        TRecordingBoundary::Launch(request);
        if (request.AsAdministrator && Output)
            OutputBeforeRestart += Output->Received();
    }
    PipedOutput* Output = nullptr;
    std::string OutputBeforeRestart;
};

// The whole program run by a script on an installed product, with the
// product's folder and record real in the test prefix.
class ConsoleLines : public ::testing::Test {
protected:
    struct TConsoleRun {
        int ExitCode;
        std::string Output;
        std::string OutputBeforeRestart;
        std::vector<tesk::TLaunchRequest> Launches;
        std::vector<unsigned> Sleeps;
        std::wstring Box;
        bool RecordKept;
        bool FolderKept;
    };

    void SetUp() override { RemoveRecords(); }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(FFolder, ignored);
    }

    TConsoleRun Run(const wchar_t* commandLine, HKEY hive, bool administrator) {
        std::filesystem::create_directories(FFolder);
        std::ofstream(FFolder / L"VelPrint.exe") << "image";
        UninstallRecord record(hive, FFolder.wstring() + L"\\");
        TRestartWatchingBoundary boundary(commandLine, L"C:\\Temp\\u.exe");
        boundary.RunsAsAdministrator = administrator;
        PipedOutput output;
        boundary.Output = &output;
        // A wizard that opens is closed before its first removal tick, with all
        // lines written by then; a call no wizard took is served after the run.
        platform::Application().Initialize();
        platform::Application().PostCall([] { CloseWizard(); });
        std::wstring shown;
        int code = -1;
        {
            MessageBoxAnswerer answerer(GetCurrentThreadId(), shown);
            code = RunProgram();
        }
        platform::Application().ProcessMessages();
        const std::string rest = output.Received();
        return {code,
                boundary.OutputBeforeRestart + rest,
                boundary.OutputBeforeRestart,
                boundary.Launches,
                boundary.Sleeps,
                shown,
                record.Exists(),
                std::filesystem::exists(FFolder / L"VelPrint.exe")};
    }

    const std::filesystem::path FFolder =
        std::filesystem::temp_directory_path() / L"Velmar Console Lines";
};

TEST_F(ConsoleLines, InstallTypeAndModeLinesFollowTheRecordAndTheRights) {
    const struct {
        const wchar_t* CommandLine;
        HKEY Hive;
        bool Administrator;
        const char* Output;
        int ExitCode;
    } cases[] = {
        {L"u.exe -silent", HKEY_CURRENT_USER, false,
         "\r\n(!) User Install Type: true\r\n(!) Uninstall type: silent\r\n"
         "(!) Successfully uninstalled!\r\n",
         ExitRemoved},
        // An elevated run names no install type, whichever the record.
        {L"u.exe -silent", HKEY_CURRENT_USER, true,
         "\r\n(!) Uninstall type: silent\r\n(!) Successfully uninstalled!\r\n", ExitRemoved},
        {L"u.exe /SILENT", HKEY_LOCAL_MACHINE, true,
         "\r\n(!) Uninstall type: silent\r\n(!) Successfully uninstalled!\r\n", ExitRemoved},
        {L"u.exe -start", HKEY_CURRENT_USER, false,
         "\r\n(!) User Install Type: true\r\n(!) Uninstall type: normal\r\n", ExitNotRemoved},
        {L"u.exe -start", HKEY_LOCAL_MACHINE, true, "\r\n(!) Uninstall type: normal\r\n",
         ExitNotRemoved},
        // The plain wizard start names no install type.
        {L"u.exe", HKEY_CURRENT_USER, false, "\r\n", ExitNotRemoved},
    };
    for (const auto& c : cases) {
        const TConsoleRun run = Run(c.CommandLine, c.Hive, c.Administrator);
        const std::wstring what = std::wstring(c.CommandLine) +
                                  (c.Hive == HKEY_CURRENT_USER ? L" per user" : L" per machine") +
                                  (c.Administrator ? L", elevated" : L"");
        EXPECT_EQ(run.Output, c.Output) << what;
        EXPECT_EQ(run.ExitCode, c.ExitCode) << what;
        EXPECT_TRUE(run.Launches.empty()) << what << ": no restart";
        EXPECT_EQ(run.Box, L"") << what;
    }
}

TEST_F(ConsoleLines, NotElevatedPerMachineRunSaysItRestartsAsksForRunasAndEndsWith3) {
    const struct {
        const wchar_t* CommandLine;
        const wchar_t* Parameters;
    } cases[] = {
        {L"u.exe -silent /ad \"a b\"", L"-alluser -force -silent -ad \"a b\""},
        {L"u.exe /start", L"-alluser -force -start"},
        // Every mode checks the rights, the plain wizard start too.
        {L"u.exe", L"-alluser -force "},
    };
    for (const auto& c : cases) {
        // The elevated copy never runs here, as when the prompt is refused.
        const TConsoleRun run = Run(c.CommandLine, HKEY_LOCAL_MACHINE, false);
        EXPECT_EQ(run.Output, "\r\n(!) Restarting as administrator\r\n") << c.CommandLine;
        EXPECT_EQ(run.OutputBeforeRestart, run.Output) << "nothing after the hand-over";
        EXPECT_EQ(run.ExitCode, ExitElevatedCopy) << c.CommandLine;
        ASSERT_EQ(run.Launches.size(), 1u) << c.CommandLine;
        const tesk::TLaunchRequest& launch = run.Launches[0];
        EXPECT_EQ(launch.FileName, L"C:\\Temp\\u.exe");
        EXPECT_EQ(launch.Parameters, c.Parameters);
        EXPECT_TRUE(launch.AsAdministrator);
        EXPECT_TRUE(launch.Visible);
        EXPECT_EQ(launch.WorkingFolder, L"");
        EXPECT_EQ(run.Sleeps, std::vector<unsigned>{500}) << c.CommandLine;
        // The removal is the elevated copy's alone.
        EXPECT_TRUE(run.RecordKept) << c.CommandLine;
        EXPECT_TRUE(run.FolderKept) << c.CommandLine;
        EXPECT_EQ(run.Box, L"") << c.CommandLine;
    }
}

// When the prompt gives no rights (a standard user with it switched off), the
// copy it started must not restart again and again.
TEST_F(ConsoleLines, ACopyTheRestartLeftWithoutRightsRefusesAndRestartsNoMore) {
    const TConsoleRun run = Run(L"u.exe -alluser -force -silent", HKEY_LOCAL_MACHINE, false);
    EXPECT_EQ(run.Output.find("Restarting"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("<!> Removing Velmar Printing needs administrator rights"),
              std::string::npos)
        << run.Output;
    EXPECT_EQ(run.ExitCode, ExitNotRemoved);
    EXPECT_TRUE(run.Launches.empty());
    EXPECT_TRUE(run.RecordKept);
    EXPECT_TRUE(run.FolderKept);
}

TEST_F(ConsoleLines, HelpNeverRestarts) {
    const TConsoleRun run = Run(L"u.exe -help", HKEY_LOCAL_MACHINE, false);
    EXPECT_EQ(run.ExitCode, ExitRemoved);
    EXPECT_EQ(run.Output.rfind("Available parameters", 0), 0u) << run.Output;
    EXPECT_EQ(run.Output.find("(!)"), std::string::npos) << run.Output;
    EXPECT_TRUE(run.Launches.empty());
}

} // namespace
