#include <windows.h>

#include "syslib/paths.h"

#include "syslib/registry.h"

namespace tesk {

std::wstring EnvironmentValue(const std::wstring& name) {
    std::wstring value(256, L'\0');
    for (;;) {
        DWORD length =
            GetEnvironmentVariableW(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0)
            return L"";
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length); // the length asked for includes the terminating zero
    }
}

TShellFolderSource RegistryShellFolders() {
    TShellFolderSource source;
    source.ValueNames = [](int key) { return TWinRegistry().GetValueNames(ShellFolderKeys[key]); };
    source.ReadValue = [](int key, const std::wstring& name) {
        return TWinRegistry().GetStringValue(ShellFolderKeys[key], name);
    };
    return source;
}

std::wstring ReplaceShellFolders(const std::wstring& path) {
    return ReplaceShellFolders(path, RegistryShellFolders());
}

std::wstring ReplaceEnvironmentVariables(const std::wstring& path) {
    return ReplaceEnvironmentVariables(path, EnvironmentValue);
}

std::wstring ReplacePathVariables(const std::wstring& path) {
    return ReplacePathVariables(path, RegistryShellFolders(), EnvironmentValue);
}

std::wstring GetUserShellFolder(TUserFolder folder) {
    if (folder == ufUserProfile)
        return ReplacePathVariables(L"%USERPROFILE%");
    return ReplacePathVariables(
        TWinRegistry().GetStringValue(UserShellFoldersKey, UserFolderValueName(folder)));
}

} // namespace tesk
