#include "app/install_discovery.h"

#include <windows.h>

namespace uninstaller {

namespace {

const wchar_t UninstallKeys[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

bool KeyExists(HKEY hive, const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::wstring ReadString(HKEY hive, const std::wstring& path, const wchar_t* name) {
    DWORD size = 0;
    const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND | RRF_SUBKEY_WOW6464KEY;
    if (RegGetValueW(hive, path.c_str(), name, flags, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return {};
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegGetValueW(hive, path.c_str(), name, flags, nullptr, value.data(), &size) !=
        ERROR_SUCCESS)
        return {};
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

} // namespace

TPreviousInstall ReadPreviousInstall(const std::wstring& productName, TInstallSupport accepted) {
    TPreviousInstall result;
    const std::wstring path = UninstallKeys + productName;
    HKEY hive = HKEY_CURRENT_USER;
    if (accepted != TInstallSupport::AllUser) {
        result.Exists = KeyExists(hive, path);
        result.Kind = TInstallSupport::ThisUser;
    }
    if (!result.Exists && accepted != TInstallSupport::ThisUser) {
        hive = HKEY_LOCAL_MACHINE;
        result.Exists = KeyExists(hive, path);
        result.Kind = TInstallSupport::AllUser;
    }
    result.InstallPath = ReadString(hive, path, L"InstallLocation");
    return result;
}

void GetUninstallRecord(std::wstring& keyPath, std::wstring& hiveName,
                        const std::wstring& productName, bool userInstall) {
    keyPath = UninstallKeys + productName;
    hiveName = userInstall ? L"HKEY_CURRENT_USER" : L"HKEY_LOCAL_MACHINE";
}

} // namespace uninstaller
