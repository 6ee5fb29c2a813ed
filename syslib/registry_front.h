#pragma once
// The public operations shared by both copies of the registry layer, written
// once over an error policy. The policy's
//     TResult Trap(TResult fallback, TAction action, TRegOperation kind)
// runs the action and decides what an ERegistryException from it becomes:
// raised again, or swallowed for the fallback. The core closes its open key
// on every way out, so a policy needs nothing more than that.

#include <windows.h>

#include "syslib/registry_core.h"

#include <string>
#include <utility>
#include <vector>

namespace tesk {

// What kind of operation failed, for policies that report it.
enum class TRegOperation {
    Probe,  // KeyExists
    Read,   // reading names, values and types
    Change, // creating, deleting, copying, moving and writing
    Rename, // RenameKey
};

template <typename TErrorPolicy>
class TRegistryFront : protected TRegistryCore {
public:
    ~TRegistryFront() override = default;

    using TRegistryCore::GetAutomaticHive;
    using TRegistryCore::GetDefaultHive;
    using TRegistryCore::GetManualHive;
    using TRegistryCore::ResetRegistryMode;
    using TRegistryCore::SetAutomaticHive;
    using TRegistryCore::SetDefaultHive;
    using TRegistryCore::SetManualHive;
    using TRegistryCore::WinModeLoaded;

    bool KeyExists(const std::wstring& keyLocation) {
        return Trap(
            false, [&] { return CoreKeyExists(keyLocation); }, TRegOperation::Probe);
    }
    // Creates the last component only; true if it exists afterwards.
    bool CreateKey(const std::wstring& keyLocation) {
        return Trap(
            false, [&] { return CoreCreateKey(keyLocation); }, TRegOperation::Change);
    }
    // With all its sub-keys. The root of a hive is never deleted. Registry
    // links, the key itself or any below it, are deleted as links: their
    // targets stay. A sub-key left undeleted is a failure, never a success.
    bool DeleteKey(const std::wstring& keyLocation) {
        return Trap(
            false, [&] { return CoreDeleteKey(keyLocation); }, TRegOperation::Change);
    }
    // NewName must be one key name, neither "" nor holding "\"; other names
    // are refused as failures. A name equal to the old one, in any letter
    // case, changes nothing and gives true.
    bool RenameKey(const std::wstring& keyLocation, const std::wstring& newName) {
        return Trap(
            false, [&] { return CoreRenameKey(keyLocation, newName); }, TRegOperation::Rename);
    }
    // Copies the key beside itself as Name(2), Name(3)...; the new name.
    std::wstring CloneKey(const std::wstring& keyLocation) {
        return Trap(
            std::wstring(), [&] { return CoreCloneKey(keyLocation); }, TRegOperation::Change);
    }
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
    bool MoveKey(const std::wstring& keyLocation, const std::wstring& newLocation,
                 bool alsoDelete) {
        return Trap(
            false, [&] { return CoreMoveKey(keyLocation, newLocation, alsoDelete); },
            TRegOperation::Change);
    }
    bool CopyKey(const std::wstring& keyLocation, const std::wstring& newLocation) {
        return MoveKey(keyLocation, newLocation, false);
    }

    std::vector<std::wstring> GetKeyNames(const std::wstring& keyLocation) {
        return Read(std::vector<std::wstring>(), [&] { return CoreGetKeyNames(keyLocation); });
    }
    std::vector<std::wstring> GetValueNames(const std::wstring& keyLocation) {
        return Read(std::vector<std::wstring>(), [&] { return CoreGetValueNames(keyLocation); });
    }
    bool GetValueExists(const std::wstring& keyLocation, const std::wstring& valueName) {
        return Read(false, [&] { return CoreGetValueExists(keyLocation, valueName); });
    }
    bool DeleteValue(const std::wstring& keyLocation, const std::wstring& valueName) {
        return Trap(
            false, [&] { return CoreDeleteValue(keyLocation, valueName); }, TRegOperation::Change);
    }
    TRegDataType GetValueType(const std::wstring& keyLocation, const std::wstring& valueName) {
        return Read(TRegDataType::rdUnknown,
                    [&] { return CoreGetValueType(keyLocation, valueName); });
    }

    std::wstring GetStringValue(const std::wstring& keyLocation, const std::wstring& valueName) {
        return Read(std::wstring(), [&] { return CoreGetStringValue(keyLocation, valueName); });
    }
    std::int32_t GetIntValue(const std::wstring& keyLocation, const std::wstring& valueName) {
        return Read(std::int32_t{0}, [&] { return CoreGetIntValue(keyLocation, valueName); });
    }
    bool GetBooleanValue(const std::wstring& keyLocation, const std::wstring& valueName) {
        return Read(false, [&] { return CoreGetIntValue(keyLocation, valueName) != 0; });
    }
    double GetFloatValue(const std::wstring& keyLocation, const std::wstring& valueName) {
        return Read(0.0, [&] { return CoreGetBinaryDouble(keyLocation, valueName); });
    }
    TDateTime GetDateTimeValue(const std::wstring& keyLocation, const std::wstring& valueName) {
        return Read(TDateTime(),
                    [&] { return TDateTime(CoreGetBinaryDouble(keyLocation, valueName)); });
    }
    TDate GetDateValue(const std::wstring& keyLocation, const std::wstring& valueName) {
        return Read(TDate(), [&] { return TDate(CoreGetBinaryDouble(keyLocation, valueName)); });
    }
    TTime GetTimeValue(const std::wstring& keyLocation, const std::wstring& valueName) {
        return Read(TTime(), [&] { return TTime(CoreGetBinaryDouble(keyLocation, valueName)); });
    }
    TCurrency GetCurrencyValue(const std::wstring& keyLocation, const std::wstring& valueName) {
        return Read(TCurrency(), [&] { return CoreGetCurrencyValue(keyLocation, valueName); });
    }
    std::wstring GetValueAsString(const std::wstring& keyLocation, const std::wstring& valueName) {
        return Read(std::wstring(), [&] { return CoreGetValueAsString(keyLocation, valueName); });
    }
    std::wstring GetValueAsStringEx(const std::wstring& keyLocation,
                                    const std::wstring& valueName) {
        return Read(std::wstring(), [&] { return CoreGetValueAsStringEx(keyLocation, valueName); });
    }

    // Writers never create the key.
    void WriteStringValue(const std::wstring& keyLocation, const std::wstring& itemName,
                          const std::wstring& value) {
        Write(keyLocation, itemName, KindString, EncodeString(value));
    }
    void WriteIntValue(const std::wstring& keyLocation, const std::wstring& itemName,
                       std::int32_t value) {
        Write(keyLocation, itemName, KindDword, EncodeInteger(value));
    }
    void WriteBooleanValue(const std::wstring& keyLocation, const std::wstring& itemName,
                           bool value) {
        WriteIntValue(keyLocation, itemName, value ? 1 : 0);
    }
    void WriteFloatValue(const std::wstring& keyLocation, const std::wstring& itemName,
                         double value) {
        Write(keyLocation, itemName, KindBinary, EncodeDouble(value));
    }
    void WriteDateTimeValue(const std::wstring& keyLocation, const std::wstring& itemName,
                            TDateTime value) {
        WriteFloatValue(keyLocation, itemName, value.Value);
    }
    void WriteDate(const std::wstring& keyLocation, const std::wstring& itemName, TDate value) {
        WriteFloatValue(keyLocation, itemName, value.Value);
    }
    void WriteTime(const std::wstring& keyLocation, const std::wstring& itemName, TTime value) {
        WriteFloatValue(keyLocation, itemName, value.Value);
    }
    void WriteCurrency(const std::wstring& keyLocation, const std::wstring& itemName,
                       TCurrency value) {
        Write(keyLocation, itemName, KindBinary, EncodeCurrency(value));
    }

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

protected:
    TRegistryFront(THiveNames names, REGSAM deleteParentAccess)
        : TRegistryCore(names, deleteParentAccess) {}

    TErrorPolicy FErrors;

private:
    template <typename TResult, typename TAction>
    TResult Trap(TResult fallback, TAction action, TRegOperation kind) {
        return FErrors.Trap(std::move(fallback), action, kind);
    }
    template <typename TResult, typename TAction>
    TResult Read(TResult fallback, TAction action) {
        return Trap(std::move(fallback), action, TRegOperation::Read);
    }
    void Write(const std::wstring& keyLocation, const std::wstring& itemName, std::uint32_t kind,
               const TBytes& data) {
        Trap(
            true,
            [&] {
                CoreWriteValue(keyLocation, itemName, kind, data);
                return true;
            },
            TRegOperation::Change);
    }
};

} // namespace tesk
