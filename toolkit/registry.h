/*
 * Declares a registry class whose operations report failure through a return value and a stored
 * error kind instead of a registry exception. Its operations are thin shells over the privately
 * inherited core, while the mode and hive settings are passed straight to that core. A set of
 * WriteValue overloads picks the storage format from the argument's type. Settings should be made
 * before the operations they are meant for, and the error read before the next operation resets
 * it.
 */
#pragma once
// The toolkit's registry access: the same key paths and operations as the
// system library's TWinRegistry, except that only the five long hive names
// are recognised (exact case), and that a failure sets LastError and, while
// ErrorMessage is on, is shown in a message box before the default is returned.
// Moves, copies and renames that TWinRegistry refuses are such failures here,
// of their operation's kind: reKeyNoExist for RenameKey, reAccessDenied for
// MoveKey, CopyKey and CloneKey, each with its operation's message.

#include <windows.h>

#include "syslib/registry_core.h"

#include <string>
#include <vector>

namespace quill {

using tesk::TCurrency;
using tesk::TDate;
using tesk::TDateTime;
using tesk::TRegDataType;
using tesk::TTime;

// Names the sort of operation that failed rather than the system's reason; the operation picks the
// kind before it runs.
enum class TRegistryError { reNone, reAccessDenied, reKeyNoExist, reReadError };
using enum TRegistryError;

// Converted to and from the library's enum by number, so the enumerators must keep the same order
// and values as tesk::TRegistryMode. A member inserted on one side alone would silently select
// another mode.
enum class TRegistryMode { rmUnloaded, rmWindows32, rmWindows64, rmAutomatic };
using enum TRegistryMode;

// The inheritance is private so that callers can't reach the core's throwing operations past the
// error handling. The using declarations below reopen chosen settings members; those don't go
// through Trap, so they leave the last error as it was, and an exception from one would reach the
// caller.
class FXRegistry : private tesk::TRegistryCore {
public:
    FXRegistry() : TRegistryCore(tesk::THiveNames::CanonicalOnly, KEY_WRITE) {}
    ~FXRegistry() override = default;

    // The kind of the last operation's error; reNone after one that succeeded.
    TRegistryError GetLastError() const { return FLastError; }
    bool GetErrorMessage() const { return FErrorMessage; }
    // Governs the message box alone. The error kind is recorded and the fallback returned either
    // way.
    void SetErrorMessage(bool value) { FErrorMessage = value; }
    TRegistryMode GetRegistryMode() const {
        return static_cast<TRegistryMode>(TRegistryCore::GetRegistryMode());
    }
    void SetRegistryMode(TRegistryMode mode) { SetNewRegistryMode(mode); }
    void SetNewRegistryMode(TRegistryMode mode) {
        TRegistryCore::SetRegistryMode(static_cast<tesk::TRegistryMode>(mode));
    }
    using TRegistryCore::GetAutomaticHive;
    using TRegistryCore::GetDefaultHive;
    using TRegistryCore::GetManualHive;
    using TRegistryCore::ResetRegistryMode;
    using TRegistryCore::SetAutomaticHive;
    using TRegistryCore::SetDefaultHive;
    using TRegistryCore::SetManualHive;
    using TRegistryCore::WinModeLoaded;

    bool KeyExists(const std::wstring& keyLocation);
    bool CreateKey(const std::wstring& keyLocation);
    bool DeleteKey(const std::wstring& keyLocation);
    bool RenameKey(const std::wstring& keyLocation, const std::wstring& newName);
    std::wstring CloneKey(const std::wstring& keyLocation);
    // With alsoDelete false this is a copy, which is how CopyKey uses it.
    bool MoveKey(const std::wstring& keyLocation, const std::wstring& newLocation, bool alsoDelete);
    bool CopyKey(const std::wstring& keyLocation, const std::wstring& newLocation);

    std::vector<std::wstring> GetKeyNames(const std::wstring& keyLocation);
    std::vector<std::wstring> GetValueNames(const std::wstring& keyLocation);
    bool GetValueExists(const std::wstring& keyLocation, const std::wstring& valueName);
    bool DeleteValue(const std::wstring& keyLocation, const std::wstring& valueName);
    TRegDataType GetValueType(const std::wstring& keyLocation, const std::wstring& valueName);

    // When a read fails, the getters return an empty string, 0, false or a default-constructed
    // value. Each of these may also be real data, so check GetLastError after a read that matters.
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

    // The overloads choose the format by argument type. TCurrency has none, so currency is written
    // by calling WriteCurrency by name.
    void WriteValue(const std::wstring& keyLocation, const std::wstring& itemName,
                    const std::wstring& value) {
        WriteStringValue(keyLocation, itemName, value);
    }
    // Needed for string literals: a pointer converts to bool by a standard conversion, which
    // overload resolution prefers to building a std::wstring. Without this overload, L"abc" would
    // be stored as the integer 1. The pointer must not be null, because a std::wstring is built
    // from it.
    void WriteValue(const std::wstring& keyLocation, const std::wstring& itemName,
                    const wchar_t* value) {
        WriteStringValue(keyLocation, itemName, value);
    }
    // An argument of another integer type, such as a DWORD or a 64-bit number, converts equally
    // well to int32, bool and double. The call is then ambiguous and needs a cast.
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

private:
    // Defined in registry.cpp, so only code in that file can instantiate it.
    template <typename TResult, typename TAction>
    TResult Trap(TRegistryError kind, TResult fallback, TAction action);
    void WriteTrapped(const std::wstring& keyLocation, const std::wstring& itemName,
                      std::uint32_t kind, const tesk::TBytes& data);

    // Holds the outcome of the latest trapped operation only. Inside this class an unqualified
    // GetLastError() means the member that returns this field, not the Windows function.
    TRegistryError FLastError = reNone;
    bool FErrorMessage = true;
};

// One operation each, on a fresh FXRegistry with default settings.
class FXQuickReg {
public:
    static bool CreateKey(const std::wstring& keyLocation);
    static bool KeyExists(const std::wstring& keyLocation);
    static bool DeleteKey(const std::wstring& keyLocation);
    static bool RenameKey(const std::wstring& keyLocation, const std::wstring& newName);
    static std::wstring GetStringValue(const std::wstring& keyLocation,
                                       const std::wstring& valueName);
    static bool GetValueExists(const std::wstring& keyLocation, const std::wstring& valueName);
    static bool DeleteValue(const std::wstring& keyLocation, const std::wstring& valueName);
};

} // namespace quill
