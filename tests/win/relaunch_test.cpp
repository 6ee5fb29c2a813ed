#include "app/app_state.h"
#include "app/relaunch.h"
#include "message_box_answerer.h"
#include "test_boundary.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace uninstaller;
using testing_support::MessageBoxAnswerer;
using testing_support::TRecordingBoundary;

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string, so a
// comparison fails instead of throwing.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Relaunch : public ::testing::Test {
protected:
    void SetUp() override {
        FFolder = fs::temp_directory_path() / L"Velmar Relaunch";
        fs::create_directories(FFolder);
        FSelf = FFolder / L"uninstaller.exe";
        std::ofstream(FSelf) << "new image";
        FCopy = fs::temp_directory_path() / L"uninstaller_temp.exe";
        FRun.AppInfo.InstallPath = FFolder.wstring();
    }
    void TearDown() override {
        std::error_code ignored;
        SetFileAttributesW(FCopy.c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(FCopy, ignored);
        fs::remove_all(FFolder, ignored);
    }
    TRun FRun;
    fs::path FFolder, FSelf, FCopy;
};

TEST_F(Relaunch, SilentRunMovesItselfOutAndEndsWithTheCopysExitCode) {
    for (const std::optional<int> copyCode : {std::optional<int>(0), std::optional<int>(1),
                                              std::optional<int>(3), std::optional<int>()}) {
        std::ofstream(FSelf) << "new image";
        std::ofstream(FCopy) << "old image";
        // Left read-only, an old copy is no sign of a running one.
        SetFileAttributesW(FCopy.c_str(), FILE_ATTRIBUTE_READONLY);
        TRecordingBoundary boundary(L"u.exe -silent", FSelf.wstring());
        boundary.WaitedExitCode = copyCode;
        EXPECT_EQ(MoveOutOfInstallFolder(FRun), TEnding(copyCode.value_or(ExitNotRemoved)));
        EXPECT_TRUE(boundary.Launches.empty());
        EXPECT_TRUE(boundary.Sleeps.empty()) << "waits for the copy, not a fixed pause";
        ASSERT_EQ(boundary.WaitedLaunches.size(), 1u);
        const tesk::TLaunchRequest& launch = boundary.WaitedLaunches[0];
        EXPECT_EQ(launch.Parameters, L"-auto-delete -silent");
        EXPECT_EQ(launch.WorkingFolder + L"uninstaller_temp.exe", launch.FileName);
        if (copyCode == ExitRemoved || copyCode == ExitElevatedCopy) {
            EXPECT_TRUE(fs::equivalent(launch.FileName, FCopy));
            // Nothing of it stays in use in the install folder while it waits.
            EXPECT_FALSE(fs::exists(FSelf));
            EXPECT_EQ(ReadAll(FCopy), "new image");
        } else {
            EXPECT_EQ(ReadAll(FSelf), "new image") << "back for another try";
            EXPECT_FALSE(fs::exists(FCopy));
        }
    }
}

TEST_F(Relaunch, WizardRunCopiesItselfAndHandsOverAfterAPause) {
    TRecordingBoundary boundary(L"u.exe -start", FSelf.wstring());
    EXPECT_EQ(MoveOutOfInstallFolder(FRun), TEnding(ExitRemoved));
    EXPECT_TRUE(boundary.WaitedLaunches.empty());
    ASSERT_EQ(boundary.Launches.size(), 1u);
    EXPECT_EQ(boundary.Launches[0].Parameters, L"-auto-delete -start");
    EXPECT_EQ(boundary.Sleeps, std::vector<unsigned>{500});
    EXPECT_EQ(ReadAll(FSelf), "new image");
    EXPECT_EQ(ReadAll(FCopy), "new image");
}

TEST_F(Relaunch, NoRelocationWhereTheCopyWouldNotLeaveTheInstallFolder) {
    wchar_t temp[MAX_PATH] = L"";
    GetEnvironmentVariableW(L"TEMP", temp, MAX_PATH);
    const fs::path inner = FFolder / L"Temp";
    fs::create_directories(inner);
    // An empty path, a root that holds the temporary folder, and a temporary folder inside
    // the install folder: a copy there would hold the folder just the same and hand over again.
    const struct {
        std::wstring InstallPath, Temp;
    } cases[] = {{L"", temp}, {L"C:\\", temp}, {FFolder.wstring(), inner.wstring()}};
    for (const auto& c : cases) {
        FRun.AppInfo.InstallPath = c.InstallPath;
        SetEnvironmentVariableW(L"TEMP", c.Temp.c_str());
        TRecordingBoundary boundary(L"u.exe -silent", FSelf.wstring());
        EXPECT_EQ(MoveOutOfInstallFolder(FRun), std::nullopt) << c.InstallPath;
        EXPECT_TRUE(boundary.Launches.empty()) << c.InstallPath;
        EXPECT_TRUE(boundary.WaitedLaunches.empty()) << c.InstallPath;
        EXPECT_TRUE(fs::exists(FSelf));
        EXPECT_FALSE(fs::exists(inner / L"uninstaller_temp.exe")) << c.InstallPath;
    }
    SetEnvironmentVariableW(L"TEMP", temp);
}

TEST_F(Relaunch, ATemporaryCopyStillInUseEndsWithCode1AndABoxOnlyOutsideSilentMode) {
    std::ofstream(FCopy) << "running image";
    HANDLE running = CreateFileW(FCopy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(running, INVALID_HANDLE_VALUE);
    for (const wchar_t* commandLine : {L"u.exe", L"u.exe -silent"}) {
        TRecordingBoundary boundary(commandLine, FSelf.wstring());
        TEnding code;
        std::wstring shown;
        {
            MessageBoxAnswerer answerer(GetCurrentThreadId(), shown);
            code = MoveOutOfInstallFolder(FRun);
        }
        EXPECT_EQ(code, TEnding(ExitNotRemoved)) << commandLine;
        if (std::wstring(commandLine) == L"u.exe")
            EXPECT_NE(shown.find(L"Another uninstaller is still running"), std::wstring::npos)
                << shown;
        else
            EXPECT_EQ(shown, L"") << "-silent never opens a window";
        EXPECT_TRUE(boundary.Launches.empty());
        EXPECT_TRUE(boundary.WaitedLaunches.empty());
        EXPECT_TRUE(fs::exists(FSelf));
    }
    CloseHandle(running);
    EXPECT_EQ(ReadAll(FCopy), "running image");
}

TEST_F(Relaunch, AFolderNamedLikeTheCopyGoesWhenEmptyAndIsNamedAsAFolderOtherwise) {
    // The temporary folder given with the long-path prefix: no message shows it.
    wchar_t temp[MAX_PATH] = L"";
    GetEnvironmentVariableW(L"TEMP", temp, MAX_PATH);
    const std::wstring folder = FCopy.parent_path().wstring();
    SetEnvironmentVariableW(L"TEMP", (L"\\\\?\\" + folder).c_str());
    for (const bool empty : {true, false}) {
        fs::create_directories(FCopy);
        if (!empty)
            std::ofstream(FCopy / L"kept.txt") << "someone's";
        TRecordingBoundary boundary(L"u.exe", FSelf.wstring());
        std::wstring shown;
        TEnding code;
        {
            MessageBoxAnswerer answerer(GetCurrentThreadId(), shown);
            code = MoveOutOfInstallFolder(FRun);
        }
        if (empty) {
            EXPECT_EQ(code, TEnding(ExitRemoved));
            EXPECT_EQ(boundary.Launches.size(), 1u);
            EXPECT_EQ(ReadAll(FCopy), "new image");
            fs::remove(FCopy);
        } else {
            EXPECT_EQ(code, TEnding(ExitNotRemoved));
            EXPECT_TRUE(boundary.Launches.empty());
            EXPECT_NE(shown.find(L"\"" + folder + L"\\uninstaller_temp.exe\" is a folder"),
                      std::wstring::npos)
                << shown;
            EXPECT_EQ(shown.find(L"Another uninstaller"), std::wstring::npos) << shown;
            EXPECT_EQ(shown.find(L"\\\\?\\"), std::wstring::npos) << shown;
            EXPECT_TRUE(fs::exists(FCopy / L"kept.txt"));
        }
    }
    SetEnvironmentVariableW(L"TEMP", temp);
}

// Launches for real, through the system's boundary, and records like the test boundary.
class LaunchingBoundary : public TRecordingBoundary {
public:
    using TRecordingBoundary::TRecordingBoundary;
    void Launch(const tesk::TLaunchRequest& request) override {
        TRecordingBoundary::Launch(request);
        tesk::TProcessBoundary* self = tesk::SetProcessBoundary(nullptr);
        tesk::LaunchProgram(request);
        tesk::SetProcessBoundary(self);
    }
};

TEST_F(Relaunch, ElevatedRestartWithoutExtraParameterStartsWithForce) {
    TRecordingBoundary boundary(L"u.exe /silent \"x y\"", L"C:\\Temp\\u.exe");
    EXPECT_EQ(RestartAsAdministrator(L""), ExitElevatedCopy);
    ASSERT_EQ(boundary.Launches.size(), 1u);
    EXPECT_EQ(boundary.Launches[0].Parameters, L"-force -silent \"x y\"");
    EXPECT_TRUE(boundary.Launches[0].AsAdministrator);
    EXPECT_EQ(boundary.Sleeps, std::vector<unsigned>{500});
}

TEST_F(Relaunch, AnElevatedCopyThatCannotStartStillEndsWithCode3AndAsksNobody) {
    // As after a refused prompt: no copy runs, and a script must not wait on a box.
    LaunchingBoundary boundary(L"u.exe -silent", (FFolder / L"gone.exe").wstring());
    std::wstring shown;
    int code = -1;
    {
        MessageBoxAnswerer answerer(GetCurrentThreadId(), shown);
        code = RestartAsAdministrator(L"-alluser");
    }
    EXPECT_EQ(code, ExitElevatedCopy);
    ASSERT_EQ(boundary.Launches.size(), 1u);
    EXPECT_TRUE(boundary.Launches[0].AsAdministrator);
    EXPECT_EQ(shown, L"");
}

fs::path SystemFolder() {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    return system;
}

// Wine has no "timeout" command; the build makes one beside the tests.
void EnsureTimeoutCommand() {
    const fs::path installed = SystemFolder() / L"timeout.exe";
    if (fs::exists(installed))
        return;
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // This overload throws on failure, so a missing tool fails the test here and not later as a
    // file that was never deleted.
    fs::copy_file(fs::path(self).parent_path() / L"tools" / L"timeout.exe", installed);
}

TEST_F(Relaunch, SelfDeletionRemovesExactlyTheExecutableAfterThreeSeconds) {
    EnsureTimeoutCommand();
    wchar_t user[64] = L"";
    GetEnvironmentVariableW(L"USERNAME", user, 64);
    ASSERT_NE(user[0], L'\0');
    // cmd would turn the second name into the decoy's, had it seen it.
    const fs::path plain = FFolder / L"uninstaller copy.exe";
    const fs::path odd = FFolder / L"un%USERNAME%!x!inst (2).exe";
    // With the user name "ann", an expanded odd name would become "unann!x!inst (2).exe", exactly
    // this file. Its survival proves that the percent signs were taken literally.
    const fs::path decoy = FFolder / (L"un" + std::wstring(user) + L"!x!inst (2).exe");
    for (const fs::path& file : {plain, odd, decoy})
        std::ofstream(file) << "image";
    // Taken before the first launch, so the elapsed time covers the full wait. The two deletions
    // run side by side.
    const DWORD start = GetTickCount();
    for (const fs::path& doomed : {plain, odd}) {
        LaunchingBoundary boundary(L"u.exe", doomed.wstring());
        LaunchSelfDeletion();
        ASSERT_EQ(boundary.Launches.size(), 1u);
        EXPECT_EQ(
            _wcsicmp(boundary.Launches[0].FileName.c_str(), (SystemFolder() / L"cmd.exe").c_str()),
            0)
            << "never a cmd.exe found elsewhere";
    }
    // About half of the three seconds, early enough that the file must still be there.
    Sleep(1500);
    EXPECT_TRUE(fs::exists(plain)) << "the command waits before it deletes";
    // A running program can be renamed though not deleted: the odd name goes first.
    const fs::path renamed =
        FFolder / (L"uninstaller-" + std::to_wstring(GetCurrentProcessId()) + L".exe");
    // Polls for up to 15 seconds from the start, then lets the checks below report what is left.
    // Unsigned subtraction stays right if the tick count wraps.
    while ((fs::exists(plain) || fs::exists(renamed)) && GetTickCount() - start < 15000)
        Sleep(100);
    EXPECT_FALSE(fs::exists(plain));
    EXPECT_FALSE(fs::exists(renamed));
    EXPECT_FALSE(fs::exists(odd));
    EXPECT_TRUE(fs::exists(decoy));
    // The limit sits 100 ms under three seconds to allow for coarse timer steps.
    EXPECT_GE(GetTickCount() - start, 2900u);
}

} // namespace
