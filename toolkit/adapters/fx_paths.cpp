#include <windows.h>

#include "toolkit/adapters/fx_paths.h"

#include "syslib/paths.h"
#include "toolkit/adapters/fx_registry.h"

namespace quill {

namespace {

tesk::TShellFolderSource ShellFolders() {
    tesk::TShellFolderSource source;
    source.ValueNames = [](int key) {
        return FXRegistry().GetValueNames(tesk::ShellFolderKeys[key]);
    };
    source.ReadValue = [](int key, const std::wstring& name) {
        return FXQuickReg::GetStringValue(tesk::ShellFolderKeys[key], name);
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
    if (folder == ufUserProfile)
        return ReplacePathVariables(L"%USERPROFILE%");
    return ReplacePathVariables(
        FXQuickReg::GetStringValue(tesk::UserShellFoldersKey, tesk::UserFolderValueName(folder)));
}

} // namespace quill
