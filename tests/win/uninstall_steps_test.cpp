#include "app/app_state.h"
#include "app/uninstall_steps.h"
#include "syslib/app_registration.h"
#include "syslib/paths.h"

#include <windows.h>

#include <objbase.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace uninstaller;

const wchar_t RecordPath[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmar Printing Steps Test";

void WriteFile(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "data";
}

bool KeyExists(HKEY hive, const std::wstring& path, REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void CreateKey(HKEY hive, const std::wstring& path) {
    HKEY key = nullptr;
    RegCreateKeyExW(hive, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr,
                    &key, nullptr);
    RegCloseKey(key);
}

void RunSteps() {
    for (int step = 0; step <= 4; ++step)
        UninstallStep(step);
}

// An installation in the test prefix: folders, data, desktop shortcut and a
// record with sub-keys.
class UninstallSteps : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppState();
        FBase = fs::temp_directory_path() / L"velmar steps";
        Clear();
        FInstall = FBase / L"Velmar Printing";
        FData = FBase / L"AppData" / L"Velmar Printing";
        for (int i = 0; i < 30; ++i)
            WriteFile(FInstall / (L"sub" + std::to_wstring(i % 4)) /
                      (std::to_wstring(i) + L".dll"));
        WriteFile(FInstall / L"VelPrint.exe");
        SetFileAttributesW((FInstall / L"VelPrint.exe").c_str(), FILE_ATTRIBUTE_READONLY);
        WriteFile(FData / L"settings.ini");
        FShortcut = tesk::GetUserShellFolder(tesk::ufDesktop) + L"\\Velmar Printing.lnk";
        ASSERT_FALSE(FShortcut.empty());
        WriteFile(FShortcut);
        CreateKey(HKEY_CURRENT_USER, std::wstring(RecordPath) + L"\\Sub\\Deeper");

        AppInfo.AppName = L"Velmar Printing";
        AppInfo.InstallPath = FInstall.wstring() + L"\\";
        AppInfo.AppDataPath = FData.wstring();
        AppInfo.UserInstall = true;
        AppInfo.AppModelUninstallUnregister = true;
        AppInfo.RegistryRecord = RecordPath;
        AppInfo.RegistryHIVE = L"HKEY_CURRENT_USER";
        AppInfo.RemoveProgramData = true;
    }
    void TearDown() override { Clear(); }
    void Clear() {
        std::error_code ignored;
        fs::remove(FShortcut, ignored);
        for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
            RegDeleteTreeW(hive, RecordPath);
        if (fs::exists(FBase))
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(FBase))
                SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(FBase, ignored);
    }
    fs::path FBase, FInstall, FData;
    std::wstring FShortcut;
};

TEST_F(UninstallSteps, RemoveShortcutFoldersAndRecordWithItsSubKeys) {
    RunSteps();
    EXPECT_FALSE(UninstallError);
    EXPECT_TRUE(UninstallSuccess);
    EXPECT_FALSE(fs::exists(FShortcut));
    EXPECT_FALSE(fs::exists(FInstall));
    EXPECT_FALSE(fs::exists(FData));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, RecordPath, KEY_WOW64_64KEY));
}

TEST_F(UninstallSteps, KeepingProgramDataLeavesTheDataFolder) {
    AppInfo.RemoveProgramData = false;
    AppInfo.InstallPath = FInstall.wstring(); // stored without the trailing backslash
    RunSteps();
    EXPECT_TRUE(UninstallSuccess);
    EXPECT_FALSE(fs::exists(FInstall));
    EXPECT_TRUE(fs::exists(FData / L"settings.ini"));
}

TEST_F(UninstallSteps, MachineRecordIsDeletedFromThe64BitView) {
    CreateKey(HKEY_LOCAL_MACHINE, std::wstring(RecordPath) + L"\\Sub");
    AppInfo.UserInstall = false;
    AppInfo.RegistryHIVE = L"HKEY_LOCAL_MACHINE";
    RunSteps();
    EXPECT_TRUE(UninstallSuccess);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, RecordPath, KEY_WOW64_64KEY));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, RecordPath, KEY_WOW64_64KEY)) << "other hive kept";
}

TEST_F(UninstallSteps, FileInUseFailsTheRunAndKeepsTheRecordForARetry) {
    const fs::path held = FInstall / L"sub1" / L"1.dll";
    HANDLE handle = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    RunSteps();
    EXPECT_TRUE(UninstallError);
    EXPECT_FALSE(UninstallSuccess);
    EXPECT_TRUE(fs::exists(held));
    EXPECT_FALSE(fs::exists(FInstall / L"VelPrint.exe"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, RecordPath, KEY_WOW64_64KEY));
    CloseHandle(handle);

    ResetAppState();
    SetUp();
    RunSteps();
    EXPECT_TRUE(UninstallSuccess);
    EXPECT_FALSE(fs::exists(FInstall));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, RecordPath, KEY_WOW64_64KEY));
}

TEST_F(UninstallSteps, FileFreedShortlyAfterwardsIsStillRemoved) {
    // As the executable of the uninstaller that has just handed over to this copy.
    const fs::path held = FInstall / L"uninstaller.exe";
    WriteFile(held);
    HANDLE handle = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    std::thread release([handle] {
        Sleep(700);
        CloseHandle(handle);
    });
    UninstallStep(2);
    release.join();
    EXPECT_FALSE(UninstallError);
    EXPECT_FALSE(fs::exists(FInstall));
}

TEST_F(UninstallSteps, UnsafeInstallLocationsDeleteNothing) {
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring profile = tesk::EnvironmentValue(L"USERPROFILE");
    const std::wstring locations[] = {
        L"",
        L"C:\\",
        windows,
        profile,
        fs::path(profile).parent_path().wstring(),
        L"Velmar Printing",
        L"\\\\server\\share\\",
        FBase.wstring() + L"\\..\\..",
    };
    for (const std::wstring& location : locations) {
        ResetAppState();
        SetUp();
        AppInfo.InstallPath = location;
        RunSteps();
        EXPECT_TRUE(UninstallError) << location;
        EXPECT_FALSE(UninstallSuccess) << location;
        EXPECT_TRUE(fs::exists(FData / L"settings.ini")) << location;
        EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, RecordPath, KEY_WOW64_64KEY)) << location;
    }
}

TEST_F(UninstallSteps, ShortcutThatCannotBeDeletedFailsTheRun) {
    HANDLE handle = CreateFileW(FShortcut.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_NO_THROW(UninstallStep(1));
    CloseHandle(handle);
    EXPECT_TRUE(UninstallError);
    UninstallStep(2);
    UninstallStep(3);
    EXPECT_FALSE(UninstallSuccess);
    EXPECT_FALSE(fs::exists(FInstall)) << "later steps still run";
}

TEST_F(UninstallSteps, IdentityRegistrationOfAPerUserInstallIsRemoved) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    tesk::TAppRegistration registration;
    registration.SetAppUserModelID(L"Velmar.Tests.Steps");
    registration.SetAppName(AppInfo.AppName);
    registration.SetAppExecutable(L"C:\\windows\\system32\\notepad.exe");
    registration.RegisterApp(false);
    ASSERT_TRUE(registration.Registered(false));

    AppInfo.AppModelID = L"Velmar.Tests.Steps";
    UninstallStep(1);
    EXPECT_FALSE(UninstallError);
    EXPECT_FALSE(registration.RegisteredAny());
    EXPECT_FALSE(fs::exists(registration.ShortcutPath(false)));
    CoUninitialize();
}

} // namespace
