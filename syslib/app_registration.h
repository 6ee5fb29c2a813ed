#pragma once
// Registering an application identity (AppUserModelID) for notifications: a
// start-menu shortcut carrying the identity, a registry class key with the
// display name and icon, and the icon as an .ico file the system can read.

#include "syslib/icon.h"
#include "syslib/set.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace tesk {

enum class TRegistrationOption : std::uint8_t { StartMenu, Registry };

using TRegistrationOptions = TSet<TRegistrationOption>;

enum class TWinBoolean : std::uint8_t { WinDefault, WinFalse, WinTrue };

// Raised with the fixed texts of the registration's failures.
class EAppRegistrationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TAppRegistration {
public:
    TAppRegistration() = default;
    virtual ~TAppRegistration() = default;

    // A new icon owned by the caller, or none.
    virtual std::unique_ptr<TIcon> GetAppIcon();
    virtual std::wstring GetAppName();
    virtual std::wstring GetAppUserModelID();
    virtual std::wstring GetAppExecutable();
    virtual void SetAppName(const std::wstring& value);
    virtual void SetAppUserModelID(const std::wstring& value);
    virtual void SetAppExecutable(const std::wstring& value);

    TRegistrationOptions GetRegistrationOptions() const { return FRegOptions; }
    void SetRegistrationOptions(TRegistrationOptions value) { FRegOptions = value; }
    bool GetWantsAppIconPath() const { return FWantsAppIconPath; }
    void SetWantsAppIconPath(bool value) { FWantsAppIconPath = value; }
    // With no explicit path, writes the icon file and returns its path.
    std::wstring GetAppIconPath();
    void SetAppIconPath(const std::wstring& value) { FAppIconPath = value; }
    std::wstring GetAppDescription() const { return FAppDescription; }
    void SetAppDescription(const std::wstring& value) { FAppDescription = value; }
    std::wstring GetAppLaunchArguments() const { return FAppLaunchArguments; }
    void SetAppLaunchArguments(const std::wstring& value) { FAppLaunchArguments = value; }
    TWinBoolean GetAppShowInSettings() const { return FAppShowInSettings; }
    void SetAppShowInSettings(TWinBoolean value) { FAppShowInSettings = value; }

    // Both raise "App User Model ID is not valid." for an identity that is
    // no plain file name, before anything is created or deleted.
    void RegisterApp(bool Global);
    void UnRegisterApp(bool Global);
    void UnRegisterAll();
    bool Registered(bool Global);
    bool RegisteredAny();

    // Where the parts of the registration lie. The shortcut path is empty
    // when its folder's token cannot be resolved.
    std::wstring RegistryClassKey(bool Global);
    std::wstring ShortcutPath(bool Global);
    // Creates the icon folder when it is missing. Empty, creating nothing,
    // when the identity is no plain file name (IsPlainFileName) or the local
    // application data folder is unknown; then no icon file is written.
    std::wstring IconFilePath();

protected:
    std::wstring FAppUserModelID;
    std::wstring FAppName;
    bool FWantsAppIconPath = true;
    std::wstring FAppIconPath;
    std::wstring FAppDescription;
    std::wstring FAppLaunchArguments;
    std::wstring FAppExecutable;
    TWinBoolean FAppShowInSettings = TWinBoolean::WinDefault;
    TRegistrationOptions FRegOptions{TRegistrationOption::StartMenu, TRegistrationOption::Registry};
};

// The registration of the running process: its executable, its main icon
// and the identity the shell reports for it.
class TCurrentAppRegistration : public TAppRegistration {
public:
    std::unique_ptr<TIcon> GetAppIcon() override;
    std::wstring GetAppUserModelID() override;
    std::wstring GetAppExecutable() override;
    void SetAppUserModelID(const std::wstring& value) override;
    void SetAppExecutable(const std::wstring&) override {} // read-only
};

// The one instance for this process, made at its first use and kept until exit.
TCurrentAppRegistration& CurrentAppRegistration();

} // namespace tesk
