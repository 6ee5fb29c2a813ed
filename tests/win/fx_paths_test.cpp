/*
 * Checks how the toolkit expands shell: folder names and %NAME% variables in paths, and compares
 * its user folders with the system library's. The test puts its own value into the current user's
 * Shell Folders key and sets two environment variables, then removes them again.
 */
#include <windows.h>

#include "syslib/paths.h"
#include "toolkit/adapters/fx_paths.h"

#include <gtest/gtest.h>

namespace {

const wchar_t UserFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

TEST(ToolkitPaths, ExpandLikeTheSystemLibrary) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, UserFolders, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    const wchar_t folder[] = L"C:\\Toolkit\\%TOOLKIT_PATHS_VAR%";
    RegSetValueExW(key, L"Toolkit Test", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder),
                   sizeof folder);
    SetEnvironmentVariableW(L"TOOLKIT_PATHS_VAR", L"v");

    // The folder is replaced first, since the variable to expand stands inside the folder's value.
    EXPECT_EQ(quill::ReplacePathVariables(L"shell:toolkit test\\x"), L"C:\\Toolkit\\v\\x");
    EXPECT_EQ(quill::ReplaceShellFolders(L"shell:Toolkit Test"),
              L"C:\\Toolkit\\%TOOLKIT_PATHS_VAR%");
    // The name matches in either case, and a percent sign without a partner stays.
    EXPECT_EQ(quill::ReplaceEnvironmentVariables(L"%toolkit_paths_var%%"), L"v%");
    SetEnvironmentVariableW(L"TOOLKIT_PATHS_PCT", L"%TOOLKIT_PATHS_VAR%");
    // One pass only: a variable's value that itself looks like a variable isn't expanded again.
    EXPECT_EQ(quill::ReplaceEnvironmentVariables(L"%TOOLKIT_PATHS_PCT%\\%toolkit_paths_var%"),
              L"%TOOLKIT_PATHS_VAR%\\v");
    SetEnvironmentVariableW(L"TOOLKIT_PATHS_PCT", nullptr);
    // The shell: prefix must be lower case, though the folder name after it may differ in case.
    EXPECT_EQ(quill::ReplaceShellFolders(L"SHELL:Toolkit Test"), L"SHELL:Toolkit Test");
    for (int i = 0; i < 15; ++i) {
        auto folderIndex = static_cast<quill::TUserFolder>(i);
        EXPECT_EQ(quill::GetUserShellFolder(folderIndex), tesk::GetUserShellFolder(folderIndex))
            << i;
    }
    EXPECT_FALSE(quill::GetUserShellFolder(quill::ufAppData).empty());

    RegDeleteValueW(key, L"Toolkit Test");
    RegCloseKey(key);
    SetEnvironmentVariableW(L"TOOLKIT_PATHS_VAR", nullptr);
}

} // namespace
