#include "app/app_state.h"
#include "app/command_line.h"
#include "message_box_answerer.h"
#include "piped_output.h"
#include "test_boundary.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace uninstaller;
using testing_support::MessageBoxAnswerer;
using testing_support::PipedOutput;
using testing_support::TRecordingBoundary;

const wchar_t RecordPath[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmar Printing";

void RemoveRecords() {
    RegDeleteKeyExW(HKEY_CURRENT_USER, RecordPath, KEY_WOW64_64KEY, 0);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, RecordPath, KEY_WOW64_64KEY, 0);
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

} // namespace
