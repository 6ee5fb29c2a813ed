#include "app/app_state.h"
#include "app/relaunch.h"
#include "test_boundary.h"

#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace uninstaller;
using testing_support::ExitCodeOf;
using testing_support::TRecordingBoundary;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Answers the message boxes the thread shows, keeping the text of the last.
class MessageBoxAnswerer {
public:
    MessageBoxAnswerer(DWORD threadId, std::wstring& text)
        : FText(text), FThread([this, threadId] {
              while (!FStop) {
                  EnumThreadWindows(threadId, &MessageBoxAnswerer::Visit,
                                    reinterpret_cast<LPARAM>(this));
                  Sleep(20);
              }
          }) {}
    ~MessageBoxAnswerer() {
        FStop = true;
        FThread.join();
    }

private:
    static BOOL CALLBACK Visit(HWND window, LPARAM self) {
        wchar_t className[32] = L"";
        GetClassNameW(window, className, 32);
        if (std::wstring(className) != L"#32770")
            return TRUE;
        auto* answerer = reinterpret_cast<MessageBoxAnswerer*>(self);
        wchar_t text[1024] = L"";
        // The text control's identifier: Windows uses 0xFFFF, Wine 100.
        if (!GetDlgItemTextW(window, 0xFFFF, text, 1024))
            GetDlgItemTextW(window, 100, text, 1024);
        if (!text[0])
            return TRUE; // not filled in yet
        answerer->FText = text;
        PostMessageW(window, WM_COMMAND, IDOK, 0);
        return FALSE;
    }
    std::atomic<bool> FStop{false};
    std::wstring& FText; // written before the box is answered, read after the join
    std::thread FThread;
};

class Relaunch : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppState();
        FFolder = fs::temp_directory_path() / L"Velmar Relaunch";
        fs::create_directories(FFolder);
        FSelf = FFolder / L"uninstaller.exe";
        std::ofstream(FSelf) << "new image";
        FCopy = fs::temp_directory_path() / L"uninstaller_temp.exe";
        AppInfo.InstallPath = FFolder.wstring();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove(FCopy, ignored);
        fs::remove_all(FFolder, ignored);
    }
    fs::path FFolder, FSelf, FCopy;
};

TEST_F(Relaunch, AnOlderTemporaryCopyIsReplaced) {
    std::ofstream(FCopy) << "old image";
    TRecordingBoundary boundary(L"u.exe -silent", FSelf.wstring());
    EXPECT_EQ(ExitCodeOf([] { MoveOutOfInstallFolder(); }), ExitRemoved);
    EXPECT_EQ(ReadAll(FCopy), "new image");
    ASSERT_EQ(boundary.Launches.size(), 1u);
    EXPECT_EQ(boundary.Launches[0].Parameters, L"-auto-delete -silent");
    EXPECT_TRUE(fs::equivalent(boundary.Launches[0].FileName, FCopy));
    EXPECT_EQ(boundary.Launches[0].WorkingFolder + L"uninstaller_temp.exe",
              boundary.Launches[0].FileName);
}

TEST_F(Relaunch, ATemporaryCopyStillInUseEndsWithAMessageAndCode1) {
    std::ofstream(FCopy) << "running image";
    HANDLE running = CreateFileW(FCopy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(running, INVALID_HANDLE_VALUE);
    TRecordingBoundary boundary(L"u.exe", FSelf.wstring());
    int code = -1;
    std::wstring shown;
    {
        MessageBoxAnswerer answerer(GetCurrentThreadId(), shown);
        code = ExitCodeOf([] { MoveOutOfInstallFolder(); });
    }
    CloseHandle(running);
    EXPECT_EQ(code, ExitNotRemoved);
    EXPECT_NE(shown.find(L"Another uninstaller is still running"), std::wstring::npos) << shown;
    EXPECT_TRUE(boundary.Launches.empty());
    EXPECT_EQ(ReadAll(FCopy), "running image");
}

TEST_F(Relaunch, ElevatedRestartWithoutExtraParameterStartsWithForce) {
    TRecordingBoundary boundary(L"u.exe /silent \"x y\"", L"C:\\Temp\\u.exe");
    EXPECT_EQ(ExitCodeOf([] { RestartAsAdministrator(L""); }), ExitElevatedCopy);
    ASSERT_EQ(boundary.Launches.size(), 1u);
    EXPECT_EQ(boundary.Launches[0].Parameters, L"-force -silent \"x y\"");
    EXPECT_TRUE(boundary.Launches[0].AsAdministrator);
    EXPECT_EQ(boundary.Sleeps, std::vector<unsigned>{500});
}

// Launches for real, as the program does, and records like the test boundary.
class LaunchingBoundary : public TRecordingBoundary {
public:
    using TRecordingBoundary::TRecordingBoundary;
    void Launch(const tesk::TLaunchRequest& request) override {
        TRecordingBoundary::Launch(request);
        const wchar_t* folder =
            request.WorkingFolder.empty() ? nullptr : request.WorkingFolder.c_str();
        ShellExecuteW(nullptr, L"open", request.FileName.c_str(), request.Parameters.c_str(),
                      folder, request.Visible ? SW_SHOWNORMAL : SW_HIDE);
    }
};

// Wine has no "timeout" command; the build makes one beside the tests.
void EnsureTimeoutCommand() {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    const fs::path installed = fs::path(system) / L"timeout.exe";
    if (fs::exists(installed))
        return;
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    fs::copy_file(fs::path(self).parent_path() / L"tools" / L"timeout.exe", installed);
}

TEST_F(Relaunch, SelfDeletionRemovesTheExecutableAfterThreeSeconds) {
    EnsureTimeoutCommand();
    const fs::path doomed = FFolder / L"uninstaller copy.exe";
    std::ofstream(doomed) << "image";
    LaunchingBoundary boundary(L"u.exe", doomed.wstring());
    const DWORD start = GetTickCount();
    LaunchSelfDeletion();
    Sleep(1500);
    EXPECT_TRUE(fs::exists(doomed)) << "the command waits before it deletes";
    while (fs::exists(doomed) && GetTickCount() - start < 15000)
        Sleep(100);
    EXPECT_FALSE(fs::exists(doomed));
    EXPECT_GE(GetTickCount() - start, 2900u);
}

} // namespace
