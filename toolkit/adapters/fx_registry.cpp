#include "toolkit/adapters/fx_registry.h"

namespace quill {

namespace {

const wchar_t* MessageFor(TRegistryError kind) {
    switch (kind) {
    case reAccessDenied:
        return L"Windows Registry Error: Access Denied";
    case reKeyNoExist:
        return L"Windows Registry Error: The specified key does not exist";
    default:
        return L"Windows Registry Error: Cannot read from the Windows Registry";
    }
}

} // namespace

void FXErrorPolicy::Show(TRegistryError error) {
    MessageBoxW(nullptr, MessageFor(error), nullptr, MB_OK | MB_TASKMODAL | MB_SETFOREGROUND);
}

bool FXQuickReg::CreateKey(const std::wstring& keyLocation) {
    return FXRegistry().CreateKey(keyLocation);
}

bool FXQuickReg::KeyExists(const std::wstring& keyLocation) {
    return FXRegistry().KeyExists(keyLocation);
}

bool FXQuickReg::DeleteKey(const std::wstring& keyLocation) {
    return FXRegistry().DeleteKey(keyLocation);
}

bool FXQuickReg::RenameKey(const std::wstring& keyLocation, const std::wstring& newName) {
    return FXRegistry().RenameKey(keyLocation, newName);
}

std::wstring FXQuickReg::GetStringValue(const std::wstring& keyLocation,
                                        const std::wstring& valueName) {
    return FXRegistry().GetStringValue(keyLocation, valueName);
}

bool FXQuickReg::GetValueExists(const std::wstring& keyLocation, const std::wstring& valueName) {
    return FXRegistry().GetValueExists(keyLocation, valueName);
}

bool FXQuickReg::DeleteValue(const std::wstring& keyLocation, const std::wstring& valueName) {
    return FXRegistry().DeleteValue(keyLocation, valueName);
}

} // namespace quill

template class tesk::TRegistryFront<quill::FXErrorPolicy>;
