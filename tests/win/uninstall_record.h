#pragma once
// The product's uninstall record in the test prefix's registry, for the
// object's life.

#include <windows.h>

#include <string>

namespace testing_support {

inline const wchar_t UninstallRecordPath[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmar Printing";

class UninstallRecord {
public:
    UninstallRecord(HKEY hive, const std::wstring& installLocation) : FHive(hive) {
        HKEY key = nullptr;
        RegCreateKeyExW(hive, UninstallRecordPath, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                        nullptr, &key, nullptr);
        RegSetValueExW(key, L"InstallLocation", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(installLocation.c_str()),
                       static_cast<DWORD>((installLocation.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    ~UninstallRecord() { RegDeleteKeyExW(FHive, UninstallRecordPath, KEY_WOW64_64KEY, 0); }
    UninstallRecord(const UninstallRecord&) = delete;
    UninstallRecord& operator=(const UninstallRecord&) = delete;

    bool Exists() const {
        HKEY key = nullptr;
        if (RegOpenKeyExW(FHive, UninstallRecordPath, 0, KEY_READ | KEY_WOW64_64KEY, &key) !=
            ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

private:
    HKEY FHive;
};

} // namespace testing_support
