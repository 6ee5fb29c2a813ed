#include "syslib/app_registration.h"

#include "syslib/files.h"
#include "syslib/icon_location.h"
#include "syslib/path_expansion.h"
#include "syslib/paths.h"
#include "syslib/processes.h"
#include "syslib/registry.h"
#include "syslib/win_handles.h"

#include <windows.h>

#include <objbase.h>
#include <propkey.h>
#include <propvarutil.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace tesk {

namespace {

// Placed between the root name and the ID, which gives for example
// HKEY_CURRENT_USER\Software\Classes\AppUserModelId\My.App.
constexpr wchar_t ClassKeyBase[] = L"\\Software\\Classes\\AppUserModelId\\";

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// A root name (a drive, or a \\server name) followed by a separator.
bool IsAbsolutePath(const std::wstring& path) {
    if (path.size() > 2 && path[1] == L':')
        return IsSeparator(path[2]);
    if (path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]))
        return path.find_first_of(L"\\/", 3) != std::wstring::npos;
    return false;
}

// Each missing folder along an absolute path; what fails shows when a file is written there.
void CreateFolders(const std::wstring& folder) {
    for (size_t slash = folder.find_first_of(L"\\/", 3);;
         slash = folder.find_first_of(L"\\/", slash + 1)) {
        CreateDirectoryW(folder.substr(0, slash).c_str(), nullptr);
        if (slash == std::wstring::npos)
            return;
    }
}

// Cuts after the last separator, so C:\Apps\tool.exe gives tool.exe. A path without one is
// returned whole.
std::wstring FileNamePart(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/:");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The counterpart of FileNamePart: C:\Apps\tool.exe gives C:\Apps, and a bare file name gives an
// empty string.
std::wstring FolderPart(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/:");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// The identity names the icon file, so one that could leave the icon folder
// is refused before any part is touched.
void RequireUsableIdentity(const std::wstring& id) {
    if (id.empty())
        throw EAppRegistrationError("App User Model ID is empty.");
    if (!IsPlainFileName(id))
        throw EAppRegistrationError("App User Model ID is not valid.");
}

// The HRESULT travels as the code of the exception, so a caller can still read the cause.
[[noreturn]] void RaiseComError(HRESULT result) {
    throw std::system_error(static_cast<int>(result), std::system_category(),
                            "The shell link object is not available");
}

void SaveShortcut(TAppRegistration& registration, const std::wstring& shortcut) {
    std::wstring iconFile;
    int iconIndex = 0;
    ResolveIconLocation(registration.GetAppIconPath(), iconFile, iconIndex);
    const std::wstring target = registration.GetAppExecutable();

    TComPtr<IShellLinkW> link;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IShellLinkW, reinterpret_cast<void**>(link.Put()));
    if (FAILED(result))
        RaiseComError(result);
    link->SetPath(target.c_str());
    link->SetWorkingDirectory(FolderPart(target).c_str());
    link->SetArguments(registration.GetAppLaunchArguments().c_str());
    link->SetDescription(registration.GetAppDescription().c_str());
    if (!iconFile.empty())
        link->SetIconLocation(iconFile.c_str(), iconIndex);

    const EAppRegistrationError failed("Failed to register application in start menu.");
    TComPtr<IPropertyStore> properties;
    result = link->QueryInterface(IID_IPropertyStore, reinterpret_cast<void**>(properties.Put()));
    if (FAILED(result))
        RaiseComError(result);
    PROPVARIANT value;
    if (FAILED(InitPropVariantFromString(registration.GetAppUserModelID().c_str(), &value)))
        throw failed;
    result = properties->SetValue(PKEY_AppUserModel_ID, value);
    PropVariantClear(&value);
    if (FAILED(result) || FAILED(properties->Commit()))
        throw failed;

    TComPtr<IPersistFile> file;
    result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Put()));
    if (FAILED(result))
        RaiseComError(result);
    if (FAILED(file->Save(shortcut.c_str(), TRUE)))
        throw failed;
}

} // namespace

// A missing file, a file without an icon and a failed extraction all give null, so a registration
// does not fail for want of an icon.
std::unique_ptr<TIcon> TAppRegistration::GetAppIcon() {
    const std::wstring executable = GetAppExecutable();
    if (!FileExists(executable))
        return nullptr;
    auto icon = std::make_unique<TIcon>();
    try {
        if (!ExtractIconFromLocation(executable, *icon) || icon->Empty())
            return nullptr;
    } catch (...) {
        return nullptr;
    }
    return icon;
}

std::wstring TAppRegistration::GetAppName() {
    // Without a set name the file name stands in, extension included, such as tool.exe.
    return FAppName.empty() ? FileNamePart(GetAppExecutable()) : FAppName;
}

std::wstring TAppRegistration::GetAppUserModelID() {
    return FAppUserModelID;
}

std::wstring TAppRegistration::GetAppExecutable() {
    return FAppExecutable;
}

void TAppRegistration::SetAppName(const std::wstring& value) {
    FAppName = value;
}

void TAppRegistration::SetAppUserModelID(const std::wstring& value) {
    FAppUserModelID = value;
}

void TAppRegistration::SetAppExecutable(const std::wstring& value) {
    FAppExecutable = value;
}

// A path that was set wins. Otherwise, if an icon path is wanted, the application's icon is
// written to a file and that path is returned. It is not remembered, so each such call extracts
// and saves the icon again.
std::wstring TAppRegistration::GetAppIconPath() {
    if (!FAppIconPath.empty() || !FWantsAppIconPath)
        return FAppIconPath;
    std::unique_ptr<TIcon> icon = GetAppIcon();
    if (!icon)
        return {};
    const std::wstring path = IconFilePath();
    if (path.empty())
        return {};
    icon->SaveToFile(path);
    return path;
}

std::wstring TAppRegistration::RegistryClassKey(bool Global) {
    const std::wstring id = GetAppUserModelID();
    // Without this check the result would be the key that holds the classes of other applications
    // as well, and UnRegisterApp deletes the key it gets.
    if (id.empty())
        return {};
    return (Global ? L"HKEY_LOCAL_MACHINE" : L"HKEY_CURRENT_USER") + std::wstring(ClassKeyBase) +
           id;
}

std::wstring TAppRegistration::ShortcutPath(bool Global) {
    const std::wstring name = ReplaceForbiddenChars(GetAppName()) + L".lnk";
    std::wstring folder = ReplacePathVariables(
        Global ? L"%systemdrive%\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\"
               : L"shell:Start Menu");
    // A token left unresolved would make the path relative to the working folder.
    if (!IsAbsolutePath(folder))
        return {};
    if (Global)
        return folder + name;
    if (folder.back() != L'\\')
        folder += L'\\';
    return folder + L"Programs\\" + name;
}

std::wstring TAppRegistration::IconFilePath() {
    const std::wstring id = GetAppUserModelID();
    std::wstring folder = ReplaceEnvironmentVariables(L"%localappdata%");
    // An unset variable leaves its token, which like any relative path would
    // put the folder below the working folder.
    if (!IsPlainFileName(id) || !IsAbsolutePath(folder))
        return {};
    if (folder.back() != L'\\')
        folder += L'\\';
    folder += L"Microsoft\\Windows\\Notifications\\ActionCenter";
    CreateFolders(folder);
    return folder + L"\\" + id + L".ico";
}

// Checks the ID before anything is written. Global selects the machine-wide places, which normally
// need administrator rights. An existing registration is updated in place.
void TAppRegistration::RegisterApp(bool Global) {
    RequireUsableIdentity(GetAppUserModelID());
    if (FRegOptions.Contains(TRegistrationOption::StartMenu)) {
        const std::wstring shortcut = ShortcutPath(Global);
        if (shortcut.empty())
            throw EAppRegistrationError("Failed to register application in start menu.");
        SaveShortcut(*this, shortcut);
    }
    if (FRegOptions.Contains(TRegistrationOption::Registry)) {
        TWinRegistry registry;
        // The loop starts at the second backslash, past the root name. For
        // HKEY_CURRENT_USER\Software\Classes\AppUserModelId\My.App it checks the key ending in
        // Software, then Classes, then AppUserModelId, and creates those missing. The full key is
        // handled after the loop.
        const std::wstring key = RegistryClassKey(Global);
        // Parents such as "Software\\Classes" may be missing from a fresh profile.
        for (size_t slash = key.find(L'\\', key.find(L'\\') + 1); slash != std::wstring::npos;
             slash = key.find(L'\\', slash + 1))
            if (!registry.KeyExists(key.substr(0, slash)))
                registry.CreateKey(key.substr(0, slash));
        if (!registry.KeyExists(key) && !registry.CreateKey(key))
            throw EAppRegistrationError("Could not create registry class.");
        registry.WriteStringValue(key, L"DisplayName", GetAppName());
        const std::wstring iconPath = FWantsAppIconPath ? GetAppIconPath() : std::wstring();
        // If there is no icon now, a value from an earlier registration is removed, so it cannot
        // point to a missing file.
        if (!iconPath.empty() && FileExists(iconPath))
            registry.WriteStringValue(key, L"IconUri", iconPath);
        else
            registry.DeleteValue(key, L"IconUri");
        // With the default setting nothing is written, and a value already there stays as it is.
        if (FAppShowInSettings != TWinBoolean::WinDefault)
            registry.WriteIntValue(key, L"ShowInSettings",
                                   FAppShowInSettings == TWinBoolean::WinTrue ? 1 : 0);
    }
}

// Removes both parts whatever the options say, since they may have changed since registration.
// Parts that do not exist are skipped, so a repeated call does no harm.
void TAppRegistration::UnRegisterApp(bool Global) {
    RequireUsableIdentity(GetAppUserModelID());
    const std::wstring shortcut = ShortcutPath(Global);
    if (!shortcut.empty() && FileExists(shortcut) && !DeleteFileW(shortcut.c_str()))
        throw EAppRegistrationError("Failed to unregister application in start menu.");
    TWinRegistry registry;
    const std::wstring key = RegistryClassKey(Global);
    if (registry.KeyExists(key) && !registry.DeleteKey(key))
        throw EAppRegistrationError("Could not delete registry class.");
    // The icon file comes last and its deletion is not checked: a leftover picture does not keep
    // the application registered.
    const std::wstring icon = IconFilePath();
    if (!icon.empty() && FileExists(icon))
        DeleteFileW(icon.c_str());
}

void TAppRegistration::UnRegisterAll() {
    TWinRegistry registry;
    // One part found is enough to clean up a scope, which also catches a registration made with a
    // single option. The user's scope goes first, and an exception there ends the loop.
    for (bool global : {false, true})
        if (FileExists(ShortcutPath(global)) || registry.KeyExists(RegistryClassKey(global)))
            UnRegisterApp(global);
}

bool TAppRegistration::Registered(bool Global) {
    TWinRegistry registry;
    // Both parts must be present, so a registration made with only one of the options gives false.
    return FileExists(ShortcutPath(Global)) && registry.KeyExists(RegistryClassKey(Global));
}

bool TAppRegistration::RegisteredAny() {
    return Registered(false) || Registered(true);
}

std::unique_ptr<TIcon> TCurrentAppRegistration::GetAppIcon() {
    HICON main = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
    // An icon from LoadIconW is shared and must not be destroyed by its user, so the TIcon
    // receives a copy. If the resource is missing or the copy fails, the icon is taken from the
    // executable file.
    HICON copy = main ? CopyIcon(main) : nullptr;
    if (!copy)
        return TAppRegistration::GetAppIcon();
    auto icon = std::make_unique<TIcon>();
    icon->SetHandle(copy);
    return icon;
}

std::wstring TCurrentAppRegistration::GetAppUserModelID() {
    PWSTR id = nullptr;
    std::wstring result;
    if (SUCCEEDED(GetCurrentProcessExplicitAppUserModelID(&id)) && id)
        result = id;
    // The string was allocated by the system and is freed here once copied; a null pointer is
    // allowed. A process without an explicit ID is known by its file name.
    CoTaskMemFree(id);
    return result.empty() ? FileNamePart(ExecutablePath()) : result;
}

std::wstring TCurrentAppRegistration::GetAppExecutable() {
    return ExecutablePath();
}

void TCurrentAppRegistration::SetAppUserModelID(const std::wstring& value) {
    // The value is stored in the process, not in the inherited field, and GetAppUserModelID reads
    // it back from there.
    SetCurrentProcessExplicitAppUserModelID(value.c_str());
}

TCurrentAppRegistration& CurrentAppRegistration() {
    // Made at its first use, which is after main has begun.
    static TCurrentAppRegistration registration;
    return registration;
}

} // namespace tesk
