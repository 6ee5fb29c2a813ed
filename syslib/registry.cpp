/*
 * Implements the hive conversions of TWinRegistry and the one-shot calls of TQuickReg. The
 * conversions pass between HKEY and THive and leave the naming to the functions of the same names
 * in the namespace. A TQuickReg call builds its own TWinRegistry, so no state or settings carry
 * over from one call to the next.
 */
#include "syslib/registry.h"

namespace tesk {

// Matches the extern template declaration in the header: units that include it rely on this one
// instantiation when linking.
template class TRegistryFront<TWinErrorPolicy>;

std::wstring TWinRegistry::HiveToString(HKEY hive) {
    // The tesk:: prefix is needed, as the member of the same name would otherwise hide the
    // namespace function.
    return tesk::HiveToString(FromHandle(hive));
}

bool TWinRegistry::StringToHiveEx(const std::wstring& text, HKEY& hive) {
    // The result goes through a local, so hive keeps its old value when the text names no hive.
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
    // One registry object serves both steps. The answer comes from looking the value up again and
    // tells of its presence, without comparing data.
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
    // The explicit std::int32_t selects the integer overload; passing the bool on would call this
    // same function without end. True is stored as 1, false as 0.
    return WriteValue(keyLocation, valueName, std::int32_t{value ? 1 : 0});
}

} // namespace tesk
