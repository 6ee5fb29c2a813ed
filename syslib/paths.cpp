/*
 * Connects token replacement to the live system. The short forms pass the registry's shell folder
 * keys and this process's environment to overloads that take their sources as parameters, and
 * GetUserShellFolder runs a registry value through the same replacement.
 */
#include <windows.h>

#include "syslib/paths.h"

#include "syslib/filled_buffer.h"
#include "syslib/registry.h"

namespace tesk {

std::wstring EnvironmentValue(const std::wstring& name) {
    return FilledBuffer([&name](wchar_t* buffer, DWORD size) {
        return GetEnvironmentVariableW(name.c_str(), buffer, size);
    });
}

TShellFolderSource RegistryShellFolders() {
    TShellFolderSource source;
    // Both lambdas capture nothing, so the source can outlive this function; the registry is read
    // when they are called.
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
    // The profile folder is taken from the environment, not from a registry value.
    if (folder == ufUserProfile)
        return ReplacePathVariables(L"%USERPROFILE%");
    return ReplacePathVariables(
        TWinRegistry().GetStringValue(UserShellFoldersKey, UserFolderValueName(folder)));
}

} // namespace tesk
