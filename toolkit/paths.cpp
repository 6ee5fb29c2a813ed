/*
 * Expands shell folder names and environment variables in paths by giving the library's replacers
 * callbacks that read the registry and the environment. User folders are read from the registry
 * first and then go through the same expansion.
 */
#include <windows.h>

#include "toolkit/paths.h"

#include "syslib/paths.h"
#include "toolkit/registry.h"

namespace quill {

namespace {

// The position in this array is the key number the callbacks below receive, so the order matters:
// 0 is the machine's key, 1 the user's.
const wchar_t* const ShellFolderKeys[] = {
    L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\",
    L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\",
};

tesk::TShellFolderSource ShellFolders() {
    tesk::TShellFolderSource source;
    source.ValueNames = [](int key) { return FXRegistry().GetValueNames(ShellFolderKeys[key]); };
    source.ReadValue = [](int key, const std::wstring& name) {
        return FXQuickReg::GetStringValue(ShellFolderKeys[key], name);
    };
    return source;
}

} // namespace

std::wstring ReplaceShellFolders(const std::wstring& path) {
    return tesk::ReplaceShellFolders(path, ShellFolders());
}

std::wstring ReplaceEnvironmentVariables(const std::wstring& path) {
    return tesk::ReplaceEnvironmentVariables(path, tesk::EnvironmentValue);
}

std::wstring ReplacePathVariables(const std::wstring& path) {
    return tesk::ReplacePathVariables(path, ShellFolders(), tesk::EnvironmentValue);
}

std::wstring GetUserShellFolder(TUserFolder folder) {
    // The profile folder comes from the environment and not from a registry value like the others.
    if (folder == ufUserProfile)
        return ReplacePathVariables(L"%USERPROFILE%");
    return ReplacePathVariables(
        FXQuickReg::GetStringValue(tesk::UserShellFoldersKey, tesk::UserFolderValueName(folder)));
}

} // namespace quill
