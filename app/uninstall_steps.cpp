#include "app/uninstall_steps.h"

#include "app/app_state.h"
#include "syslib/app_registration.h"
#include "syslib/folder_delete.h"
#include "syslib/folder_guard.h"
#include "syslib/paths.h"
#include "syslib/registry.h"

#include <windows.h>

#include <exception>
#include <stdexcept>
#include <vector>

namespace uninstaller {

namespace {

// Full access in the 64-bit view: the record is never looked for among 32-bit keys.
constexpr REGSAM RecordAccess = KEY_ALL_ACCESS | KEY_WOW64_64KEY;
static_assert(RecordAccess == 0xF013F);

constexpr int RetryPasses = 6;
constexpr DWORD RetryPause = 500;

bool FileExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Anything at all still at the path: a folder that stays, even emptied, is not removed.
bool Remains(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void RemoveShortcutAndIdentity() {
    const std::wstring desktop = tesk::GetUserShellFolder(tesk::ufDesktop);
    // Without a desktop folder the name alone would point at the current drive's root.
    if (!desktop.empty()) {
        const std::wstring shortcut = desktop + L"\\" + AppInfo.AppName + L".lnk";
        if (FileExists(shortcut) && !DeleteFileW(shortcut.c_str()))
            throw std::runtime_error("The desktop shortcut cannot be deleted.");
    }
    if (!AppInfo.AppModelID.empty() && AppInfo.AppModelUninstallUnregister) {
        tesk::TAppRegistration registration;
        registration.SetAppUserModelID(AppInfo.AppModelID);
        registration.SetAppName(AppInfo.AppName);
        if (AppInfo.UserInstall)
            registration.UnRegisterApp(false);
        else
            registration.UnRegisterAll();
    }
}

void RemoveFolders() {
    // The install folder comes from the record, which anyone may have written:
    // both folders are judged before anything is deleted.
    std::vector<std::wstring> folders{AppInfo.InstallPath};
    if (AppInfo.RemoveProgramData)
        folders.push_back(AppInfo.AppDataPath);
    for (const std::wstring& folder : folders)
        if (!tesk::FolderRemovalRefusal(folder).empty())
            throw std::invalid_argument("refused to delete an unsafe folder");

    // A file may be in use only for a moment: the uninstaller that handed over
    // to this copy ends half a second after starting it, and until then its
    // executable in the install folder cannot be deleted. So what is left gets
    // a few more passes before it counts.
    for (int pass = 0;; ++pass) {
        bool remains = false;
        for (const std::wstring& folder : folders) {
            if (FolderExists(folder))
                tesk::DeleteFolderTree(folder);
            remains = remains || Remains(folder);
        }
        if (!remains)
            return;
        if (pass == RetryPasses)
            throw std::runtime_error("files remain");
        Sleep(RetryPause);
    }
}

void DeleteKeyTree(HKEY parent, const std::wstring& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, name.c_str(), 0, RecordAccess, &key) == ERROR_SUCCESS) {
        std::vector<std::wstring> children;
        wchar_t child[256];
        for (DWORD index = 0;; ++index) {
            DWORD length = 256;
            if (RegEnumKeyExW(key, index, child, &length, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            children.emplace_back(child, length);
        }
        for (const std::wstring& each : children)
            DeleteKeyTree(key, each);
        RegCloseKey(key);
    }
    RegDeleteKeyExW(parent, name.c_str(), KEY_WOW64_64KEY, 0);
}

} // namespace

void DeleteUninstallRecord() {
    tesk::TRegistry registry;
    registry.Access = RecordAccess;
    registry.RootKey = tesk::TWinRegistry::StringToHive(AppInfo.RegistryHIVE, HKEY_CURRENT_USER);
    if (AppInfo.RegistryRecord.empty())
        return; // the hive's root is no record
    const bool exists = registry.OpenKey(AppInfo.RegistryRecord, false);
    registry.CloseKey();
    if (exists)
        DeleteKeyTree(registry.RootKey, AppInfo.RegistryRecord);
}

void UninstallStep(int step) {
    switch (step) {
    case 1:
        // A shortcut or identity that cannot be removed fails the step, not the run.
        try {
            RemoveShortcutAndIdentity();
        } catch (const std::exception&) {
            UninstallError = true;
        }
        break;
    case 2:
        try {
            RemoveFolders();
        } catch (const std::exception&) {
            UninstallError = true;
        }
        break;
    case 3:
        // After a failed step the record stays, so the product stays listed and
        // the removal can be run again once the files are free.
        if (!UninstallError) {
            try {
                DeleteUninstallRecord();
            } catch (const std::exception&) {
                UninstallError = true;
            }
        }
        if (!UninstallError)
            UninstallSuccess = true;
        break;
    default:
        break;
    }
}

} // namespace uninstaller
