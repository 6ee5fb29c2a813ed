#pragma once
// Finding the product's installation through its uninstall record.

#include <string>

namespace uninstaller {

enum class TInstallSupport { Both, AllUser, ThisUser };

struct TPreviousInstall {
    bool Exists = false;
    std::wstring InstallPath;
    TInstallSupport Kind = TInstallSupport::Both;

    bool UserInstall() const { return Kind == TInstallSupport::ThisUser; }
};

TPreviousInstall ReadPreviousInstall(const std::wstring& productName, TInstallSupport accepted);

void GetUninstallRecord(std::wstring& keyPath, std::wstring& hiveName,
                        const std::wstring& productName, bool userInstall);

} // namespace uninstaller
