/*
 * Looks up the product's uninstall record in the registry, under the current user before the local
 * machine, and reads the install folder and version from it. GetUninstallRecord names the same
 * record again for its later deletion, with the hive kept apart from the key path.
 */
#include "app/install_discovery.h"

#include "syslib/registry.h"

namespace uninstaller {

namespace {

const wchar_t UninstallKeys[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

} // namespace

TPreviousInstall ReadPreviousInstall(const std::wstring& productName, TInstallSupport accepted) {
    TPreviousInstall result;
    tesk::TWinRegistry registry;
    std::wstring key;
    if (accepted != TInstallSupport::AllUser) {
        key = L"HKEY_CURRENT_USER\\" + std::wstring(UninstallKeys) + productName;
        result.Exists = registry.KeyExists(key);
        result.Kind = TInstallSupport::ThisUser;
    }
    // When both kinds are accepted and neither hive has a record, Kind ends as AllUser and Exists
    // stays false, so Exists must be tested first.
    if (!result.Exists && accepted != TInstallSupport::ThisUser) {
        key = L"HKEY_LOCAL_MACHINE\\" + std::wstring(UninstallKeys) + productName;
        result.Exists = registry.KeyExists(key);
        result.Kind = TInstallSupport::AllUser;
    }
    if (registry.GetValueExists(key, L"InstallLocation")) {
        result.InstallPath = registry.GetStringValue(key, L"InstallLocation");
        result.InstallPathExpandable =
            registry.GetValueType(key, L"InstallLocation") == tesk::TRegDataType::rdExpandString;
    }
    if (registry.GetValueExists(key, L"DisplayVersion")) {
        // The uninstaller never needs the version: an odd one such as
        // "2.0.1-beta" must not end the run.
        try {
            result.Version.Parse(registry.GetStringValue(key, L"DisplayVersion"));
        } catch (const tesk::EConvertError&) {
            result.Version.Clear();
        }
    }
    return result;
}

void GetUninstallRecord(std::wstring& keyPath, std::wstring& hiveName,
                        const std::wstring& productName, bool userInstall) {
    keyPath = UninstallKeys + productName;
    // For a per-user product called Demo the hive is HKEY_CURRENT_USER and the path ends in
    // Uninstall\Demo.
    hiveName = userInstall ? L"HKEY_CURRENT_USER" : L"HKEY_LOCAL_MACHINE";
}

} // namespace uninstaller
