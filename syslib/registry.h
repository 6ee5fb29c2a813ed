#pragma once
// Registry access by one textual key path, such as
// "HKEY_CURRENT_USER\Software\Classes\AppUserModelId\Id": "Computer\" may lead,
// short hive names work, and a path without a hive lies in DefaultHive.
// Failures give the operation's default unless SilenceErrors is turned off,
// in which case they raise ERegistryException.

#include <windows.h>

#include "syslib/registry_core.h"

#include <string>
#include <vector>

namespace tesk {

class TWinRegistry : public TRegistryCore {
public:
    TWinRegistry() : TRegistryCore(THiveNames::AllNames, KEY_ALL_ACCESS) {}
    ~TWinRegistry() override = default;

    bool GetSilenceErrors() const { return FSilenceErrors; }
    void SetSilenceErrors(bool value) { FSilenceErrors = value; }

    // Never raises: a key that cannot be looked at does not exist.
    bool KeyExists(const std::wstring& keyLocation);
    // Creates the last component only; true if it exists afterwards.
    bool CreateKey(const std::wstring& keyLocation);
    // With all its sub-keys. The root of a hive is never deleted. Registry
    // links, the key itself or any below it, are deleted as links: their
    // targets stay. A sub-key left undeleted is a failure, never a success.
    bool DeleteKey(const std::wstring& keyLocation);
    // NewName must be one key name, neither "" nor holding "\"; other names
    // are refused as failures. A name equal to the old one, in any letter
    // case, changes nothing and gives true.
    bool RenameKey(const std::wstring& keyLocation, const std::wstring& newName);
    // Copies the key beside itself as Name(2), Name(3)...; the new name.
    std::wstring CloneKey(const std::wstring& keyLocation);
    // NewLocation is a sub-key path in the source's hive, taken as it stands.
    // Refused as failures, before anything is written: an empty NewLocation,
    // the source itself (letter case and trailing "\" aside), a key inside
    // the source, and an ancestor of it where the copy would land on the
    // source.
    //
    // Registry links are never copied through, here and in RenameKey and
    // CloneKey: a source that is itself a link is refused, and a link below
    // it is left out of the copy. Where the source is deleted afterwards
    // (MoveKey with AlsoDelete, RenameKey), a source holding a link anywhere
    // is refused before anything is written, so no link is lost.
    bool MoveKey(const std::wstring& keyLocation, const std::wstring& newLocation, bool alsoDelete);
    bool CopyKey(const std::wstring& keyLocation, const std::wstring& newLocation) {
        return MoveKey(keyLocation, newLocation, false);
    }

    std::vector<std::wstring> GetKeyNames(const std::wstring& keyLocation);
    std::vector<std::wstring> GetValueNames(const std::wstring& keyLocation);
    bool GetValueExists(const std::wstring& keyLocation, const std::wstring& valueName);
    bool DeleteValue(const std::wstring& keyLocation, const std::wstring& valueName);
    TRegDataType GetValueType(const std::wstring& keyLocation, const std::wstring& valueName);

    std::wstring GetStringValue(const std::wstring& keyLocation, const std::wstring& valueName);
    std::int32_t GetIntValue(const std::wstring& keyLocation, const std::wstring& valueName);
    bool GetBooleanValue(const std::wstring& keyLocation, const std::wstring& valueName);
    double GetFloatValue(const std::wstring& keyLocation, const std::wstring& valueName);
    TDateTime GetDateTimeValue(const std::wstring& keyLocation, const std::wstring& valueName);
    TDate GetDateValue(const std::wstring& keyLocation, const std::wstring& valueName);
    TTime GetTimeValue(const std::wstring& keyLocation, const std::wstring& valueName);
    TCurrency GetCurrencyValue(const std::wstring& keyLocation, const std::wstring& valueName);
    std::wstring GetValueAsString(const std::wstring& keyLocation, const std::wstring& valueName);
    std::wstring GetValueAsStringEx(const std::wstring& keyLocation, const std::wstring& valueName);

    // Writers never create the key.
    void WriteStringValue(const std::wstring& keyLocation, const std::wstring& itemName,
                          const std::wstring& value);
    void WriteIntValue(const std::wstring& keyLocation, const std::wstring& itemName,
                       std::int32_t value);
    void WriteBooleanValue(const std::wstring& keyLocation, const std::wstring& itemName,
                           bool value);
    void WriteFloatValue(const std::wstring& keyLocation, const std::wstring& itemName,
                         double value);
    void WriteDateTimeValue(const std::wstring& keyLocation, const std::wstring& itemName,
                            TDateTime value);
    void WriteDate(const std::wstring& keyLocation, const std::wstring& itemName, TDate value);
    void WriteTime(const std::wstring& keyLocation, const std::wstring& itemName, TTime value);
    void WriteCurrency(const std::wstring& keyLocation, const std::wstring& itemName,
                       TCurrency value);

    void WriteValue(const std::wstring& keyLocation, const std::wstring& itemName,
                    const std::wstring& value) {
        WriteStringValue(keyLocation, itemName, value);
    }
    void WriteValue(const std::wstring& keyLocation, const std::wstring& itemName,
                    const wchar_t* value) {
        WriteStringValue(keyLocation, itemName, value);
    }
    void WriteValue(const std::wstring& keyLocation, const std::wstring& itemName,
                    std::int32_t value) {
        WriteIntValue(keyLocation, itemName, value);
    }
    void WriteValue(const std::wstring& keyLocation, const std::wstring& itemName, bool value) {
        WriteBooleanValue(keyLocation, itemName, value);
    }
    void WriteValue(const std::wstring& keyLocation, const std::wstring& itemName, double value) {
        WriteFloatValue(keyLocation, itemName, value);
    }
    void WriteValue(const std::wstring& keyLocation, const std::wstring& itemName,
                    TDateTime value) {
        WriteDateTimeValue(keyLocation, itemName, value);
    }
    void WriteValue(const std::wstring& keyLocation, const std::wstring& itemName, TDate value) {
        WriteDate(keyLocation, itemName, value);
    }
    void WriteValue(const std::wstring& keyLocation, const std::wstring& itemName, TTime value) {
        WriteTime(keyLocation, itemName, value);
    }

    static std::wstring HiveToString(HKEY hive);
    static bool StringToHiveEx(const std::wstring& text, HKEY& hive);
    static HKEY StringToHive(const std::wstring& text, HKEY defaultHive);

private:
    template <typename TResult, typename TAction>
    TResult Trap(TResult fallback, TAction action);

    bool FSilenceErrors = true;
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
