#pragma once
// Registry access by one textual key path, such as
// "HKEY_CURRENT_USER\Software\Classes\AppUserModelId\Id": "Computer\" may lead,
// short hive names work, and a path without a hive lies in DefaultHive.
// Failures give the operation's default unless SilenceErrors is turned off,
// in which case they raise ERegistryException.

#include <windows.h>

#include "syslib/registry_front.h"

#include <string>
#include <vector>

namespace tesk {

// Swallows a failure for the operation's default while SilenceErrors is on.
// KeyExists never raises: a key that cannot be looked at does not exist.
class TWinErrorPolicy {
public:
    bool SilenceErrors = true;

    template <typename TResult, typename TAction>
    TResult Trap(TResult fallback, TAction action, TRegOperation kind) {
        if (kind == TRegOperation::Probe)
            return action();
        try {
            return action();
        } catch (const ERegistryException&) {
            if (!SilenceErrors)
                throw;
            return fallback;
        }
    }
};

extern template class TRegistryFront<TWinErrorPolicy>;

class TWinRegistry : public TRegistryFront<TWinErrorPolicy> {
public:
    TWinRegistry() : TRegistryFront(THiveNames::AllNames, KEY_ALL_ACCESS) {}
    ~TWinRegistry() override = default;

    bool GetSilenceErrors() const { return FErrors.SilenceErrors; }
    void SetSilenceErrors(bool value) { FErrors.SilenceErrors = value; }
    using TRegistryCore::GetRegistryMode;
    using TRegistryCore::SetRegistryMode;

    static std::wstring HiveToString(HKEY hive);
    static bool StringToHiveEx(const std::wstring& text, HKEY& hive);
    static HKEY StringToHive(const std::wstring& text, HKEY defaultHive);
};

// One operation each, on a fresh TWinRegistry with default settings.
class TQuickReg {
public:
    static bool CreateKey(const std::wstring& keyLocation);
    static bool KeyExists(const std::wstring& keyLocation);
    static bool DeleteKey(const std::wstring& keyLocation);
    static bool RenameKey(const std::wstring& keyLocation, const std::wstring& newName);
    static std::wstring GetStringValue(const std::wstring& keyLocation,
                                       const std::wstring& valueName);
    static std::int32_t GetIntValue(const std::wstring& keyLocation, const std::wstring& valueName);
    static bool GetBoolValue(const std::wstring& keyLocation, const std::wstring& valueName);
    static bool ValueExists(const std::wstring& keyLocation, const std::wstring& valueName);
    static bool DeleteValue(const std::wstring& keyLocation, const std::wstring& valueName);
    // Each: whether the value exists after the write.
    static bool WriteValue(const std::wstring& keyLocation, const std::wstring& valueName,
                           const std::wstring& value);
    static bool WriteValue(const std::wstring& keyLocation, const std::wstring& valueName,
                           const wchar_t* value) {
        return WriteValue(keyLocation, valueName, std::wstring(value));
    }
    static bool WriteValue(const std::wstring& keyLocation, const std::wstring& valueName,
                           std::int32_t value);
    static bool WriteValue(const std::wstring& keyLocation, const std::wstring& valueName,
                           bool value);
};

} // namespace tesk
