#include "syslib/registry.h"

namespace tesk {

template <typename TResult, typename TAction>
TResult TWinRegistry::Trap(TResult fallback, TAction action) {
    try {
        return action();
    } catch (const ERegistryException&) {
        FRegistry.CloseKey();
        if (!FSilenceErrors)
            throw;
        return fallback;
    }
}

bool TWinRegistry::KeyExists(const std::wstring& keyLocation) {
    return CoreKeyExists(keyLocation);
}

bool TWinRegistry::CreateKey(const std::wstring& keyLocation) {
    return Trap(false, [&] { return CoreCreateKey(keyLocation); });
}

bool TWinRegistry::DeleteKey(const std::wstring& keyLocation) {
    return Trap(false, [&] { return CoreDeleteKey(keyLocation); });
}

bool TWinRegistry::RenameKey(const std::wstring& keyLocation, const std::wstring& newName) {
    return Trap(false, [&] { return CoreRenameKey(keyLocation, newName); });
}

std::wstring TWinRegistry::CloneKey(const std::wstring& keyLocation) {
    return Trap(std::wstring(), [&] { return CoreCloneKey(keyLocation); });
}

bool TWinRegistry::MoveKey(const std::wstring& keyLocation, const std::wstring& newLocation,
                           bool alsoDelete) {
    return Trap(false, [&] { return CoreMoveKey(keyLocation, newLocation, alsoDelete); });
}

std::vector<std::wstring> TWinRegistry::GetKeyNames(const std::wstring& keyLocation) {
    return Trap(std::vector<std::wstring>(), [&] { return CoreGetKeyNames(keyLocation); });
}

std::vector<std::wstring> TWinRegistry::GetValueNames(const std::wstring& keyLocation) {
    return Trap(std::vector<std::wstring>(), [&] { return CoreGetValueNames(keyLocation); });
}

bool TWinRegistry::GetValueExists(const std::wstring& keyLocation, const std::wstring& valueName) {
    return Trap(false, [&] { return CoreGetValueExists(keyLocation, valueName); });
}

bool TWinRegistry::DeleteValue(const std::wstring& keyLocation, const std::wstring& valueName) {
    return Trap(false, [&] { return CoreDeleteValue(keyLocation, valueName); });
}

TRegDataType TWinRegistry::GetValueType(const std::wstring& keyLocation,
                                        const std::wstring& valueName) {
    return Trap(TRegDataType::rdUnknown, [&] { return CoreGetValueType(keyLocation, valueName); });
}

std::wstring TWinRegistry::GetStringValue(const std::wstring& keyLocation,
                                          const std::wstring& valueName) {
    return Trap(std::wstring(), [&] { return CoreGetStringValue(keyLocation, valueName); });
}

std::int32_t TWinRegistry::GetIntValue(const std::wstring& keyLocation,
                                       const std::wstring& valueName) {
    return Trap(std::int32_t{0}, [&] { return CoreGetIntValue(keyLocation, valueName); });
}

bool TWinRegistry::GetBooleanValue(const std::wstring& keyLocation, const std::wstring& valueName) {
    return Trap(false, [&] { return CoreGetIntValue(keyLocation, valueName) != 0; });
}

double TWinRegistry::GetFloatValue(const std::wstring& keyLocation, const std::wstring& valueName) {
    return Trap(0.0, [&] { return CoreGetBinaryDouble(keyLocation, valueName); });
}

TDateTime TWinRegistry::GetDateTimeValue(const std::wstring& keyLocation,
                                         const std::wstring& valueName) {
    return Trap(TDateTime(),
                [&] { return TDateTime(CoreGetBinaryDouble(keyLocation, valueName)); });
}

TDate TWinRegistry::GetDateValue(const std::wstring& keyLocation, const std::wstring& valueName) {
    return Trap(TDate(), [&] { return TDate(CoreGetBinaryDouble(keyLocation, valueName)); });
}

TTime TWinRegistry::GetTimeValue(const std::wstring& keyLocation, const std::wstring& valueName) {
    return Trap(TTime(), [&] { return TTime(CoreGetBinaryDouble(keyLocation, valueName)); });
}

TCurrency TWinRegistry::GetCurrencyValue(const std::wstring& keyLocation,
                                         const std::wstring& valueName) {
    return Trap(TCurrency(), [&] { return CoreGetCurrencyValue(keyLocation, valueName); });
}

std::wstring TWinRegistry::GetValueAsString(const std::wstring& keyLocation,
                                            const std::wstring& valueName) {
    return Trap(std::wstring(), [&] { return CoreGetValueAsString(keyLocation, valueName); });
}

std::wstring TWinRegistry::GetValueAsStringEx(const std::wstring& keyLocation,
                                              const std::wstring& valueName) {
    return Trap(std::wstring(), [&] { return CoreGetValueAsStringEx(keyLocation, valueName); });
}

void TWinRegistry::WriteStringValue(const std::wstring& keyLocation, const std::wstring& itemName,
                                    const std::wstring& value) {
    Trap(true, [&] {
        CoreWriteValue(keyLocation, itemName, KindString, EncodeString(value));
        return true;
    });
}

void TWinRegistry::WriteIntValue(const std::wstring& keyLocation, const std::wstring& itemName,
                                 std::int32_t value) {
    Trap(true, [&] {
        CoreWriteValue(keyLocation, itemName, KindDword, EncodeInteger(value));
        return true;
    });
}

void TWinRegistry::WriteBooleanValue(const std::wstring& keyLocation, const std::wstring& itemName,
                                     bool value) {
    WriteIntValue(keyLocation, itemName, value ? 1 : 0);
}

void TWinRegistry::WriteFloatValue(const std::wstring& keyLocation, const std::wstring& itemName,
                                   double value) {
    Trap(true, [&] {
        CoreWriteValue(keyLocation, itemName, KindBinary, EncodeDouble(value));
        return true;
    });
}

void TWinRegistry::WriteDateTimeValue(const std::wstring& keyLocation, const std::wstring& itemName,
                                      TDateTime value) {
    WriteFloatValue(keyLocation, itemName, value.Value);
}

void TWinRegistry::WriteDate(const std::wstring& keyLocation, const std::wstring& itemName,
                             TDate value) {
    WriteFloatValue(keyLocation, itemName, value.Value);
}

void TWinRegistry::WriteTime(const std::wstring& keyLocation, const std::wstring& itemName,
                             TTime value) {
    WriteFloatValue(keyLocation, itemName, value.Value);
}

void TWinRegistry::WriteCurrency(const std::wstring& keyLocation, const std::wstring& itemName,
                                 TCurrency value) {
    Trap(true, [&] {
        CoreWriteValue(keyLocation, itemName, KindBinary, EncodeCurrency(value));
        return true;
    });
}

std::wstring TWinRegistry::HiveToString(HKEY hive) {
    return tesk::HiveToString(FromHandle(hive));
}

bool TWinRegistry::StringToHiveEx(const std::wstring& text, HKEY& hive) {
    THive found = 0;
    if (!tesk::StringToHiveEx(text, found))
        return false;
    hive = ToHandle(found);
    return true;
}

HKEY TWinRegistry::StringToHive(const std::wstring& text, HKEY defaultHive) {
    return ToHandle(tesk::StringToHive(text, FromHandle(defaultHive)));
}

bool TQuickReg::CreateKey(const std::wstring& keyLocation) {
    return TWinRegistry().CreateKey(keyLocation);
}

bool TQuickReg::KeyExists(const std::wstring& keyLocation) {
    return TWinRegistry().KeyExists(keyLocation);
}

bool TQuickReg::DeleteKey(const std::wstring& keyLocation) {
    return TWinRegistry().DeleteKey(keyLocation);
}

bool TQuickReg::RenameKey(const std::wstring& keyLocation, const std::wstring& newName) {
    return TWinRegistry().RenameKey(keyLocation, newName);
}

std::wstring TQuickReg::GetStringValue(const std::wstring& keyLocation,
                                       const std::wstring& valueName) {
    return TWinRegistry().GetStringValue(keyLocation, valueName);
}

std::int32_t TQuickReg::GetIntValue(const std::wstring& keyLocation,
                                    const std::wstring& valueName) {
    return TWinRegistry().GetIntValue(keyLocation, valueName);
}

bool TQuickReg::GetBoolValue(const std::wstring& keyLocation, const std::wstring& valueName) {
    return GetIntValue(keyLocation, valueName) != 0;
}

bool TQuickReg::ValueExists(const std::wstring& keyLocation, const std::wstring& valueName) {
    return TWinRegistry().GetValueExists(keyLocation, valueName);
}

bool TQuickReg::DeleteValue(const std::wstring& keyLocation, const std::wstring& valueName) {
    return TWinRegistry().DeleteValue(keyLocation, valueName);
}

bool TQuickReg::WriteValue(const std::wstring& keyLocation, const std::wstring& valueName,
                           const std::wstring& value) {
    TWinRegistry registry;
    registry.WriteStringValue(keyLocation, valueName, value);
    return registry.GetValueExists(keyLocation, valueName);
}

bool TQuickReg::WriteValue(const std::wstring& keyLocation, const std::wstring& valueName,
                           std::int32_t value) {
    TWinRegistry registry;
    registry.WriteIntValue(keyLocation, valueName, value);
    return registry.GetValueExists(keyLocation, valueName);
}

bool TQuickReg::WriteValue(const std::wstring& keyLocation, const std::wstring& valueName,
                           bool value) {
    return WriteValue(keyLocation, valueName, std::int32_t{value ? 1 : 0});
}

} // namespace tesk
