#include "syslib/folder_guard.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(FolderRemovalGuard, RefusesSystemAndUserFoldersUnderAnyName) {
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    wchar_t profile[MAX_PATH];
    GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH);
    const fs::path temporary = fs::temp_directory_path();
    const fs::path programFiles = L"C:\\Program Files";
    wchar_t shortName[MAX_PATH] = L"";
    GetShortPathNameW(programFiles.c_str(), shortName, MAX_PATH);

    const std::wstring refused[] = {
        L"",
        L"Velmar Printing",
        L"C:\\",
        L"\\\\server\\share\\",
        windows,
        profile,
        fs::path(profile).parent_path().wstring(),
        programFiles.wstring(),
        shortName,
        temporary.wstring(),
        fs::path(profile).wstring() + L"\\Desktop",
        fs::path(profile).wstring() + L"\\AppData",
    };
    for (const std::wstring& folder : refused)
        EXPECT_NE(tesk::FolderRemovalRefusal(folder), L"") << folder;

    const std::wstring allowed[] = {
        (programFiles / L"Velmar Printing").wstring(),
        (temporary / L"Velmar Printing").wstring(),
        fs::path(profile).wstring() + L"\\AppData\\Roaming\\Velmar Software\\Velmar Printing",
    };
    for (const std::wstring& folder : allowed)
        EXPECT_EQ(tesk::FolderRemovalRefusal(folder), L"") << folder;
}

} // namespace
