#pragma once
// Finding the product's installation through its uninstall record.

#include "syslib/version.h"

#include <string>

namespace uninstaller {

enum class TInstallSupport { Both, AllUser, ThisUser };

struct TPreviousInstall {
    bool Exists = false;
    std::wstring InstallPath;
    // "InstallLocation" is of the kind whose variables are expanded on use (REG_EXPAND_SZ).
    bool InstallPathExpandable = false;
    // Where the record was looked for last.
    TInstallSupport Kind = TInstallSupport::Both;
    // Zero when "DisplayVersion" is missing or is no version number.
    tesk::TVersion Version;

    bool UserInstall() const { return Kind == TInstallSupport::ThisUser; }
};

// A per-user record wins over a per-machine one of the same name.
TPreviousInstall ReadPreviousInstall(const std::wstring& productName, TInstallSupport accepted);

void GetUninstallRecord(std::wstring& keyPath, std::wstring& hiveName,
                        const std::wstring& productName, bool userInstall);

} // namespace uninstaller
