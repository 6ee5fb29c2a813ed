/*
 * Wraps the throwing registry operations of the core class so that a registry failure becomes a
 * default return value plus a recorded error kind. Each public operation either hands a lambda
 * with the core call to Trap or forwards to another operation that does. Writes encode their value
 * to bytes first and meet in WriteTrapped. The quick class at the end runs single operations on
 * temporary objects, so nothing is carried from one call to the next.
 */
#include "toolkit/registry.h"

namespace quill {

namespace {

// The text follows the kind that the calling operation passed in, not the system's own error code.
// reReadError takes the default branch.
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

// Runs one operation and turns its registry exception into the fallback. TResult is deduced from
// the fallback alone, so its type decides what the action's result is converted to; this is why
// callers write 0.0 or std::int32_t{0}. Exceptions of other types pass through to the caller.
template <typename TResult, typename TAction>
TResult FXRegistry::Trap(TRegistryError kind, TResult fallback, TAction action) {
    // Cleared before the attempt, so an error left by an earlier operation can't be taken for one
    // of this operation.
    FLastError = reNone;
    try {
        return action();
    } catch (const tesk::ERegistryException&) {
        // The key is closed and the error recorded before the message box, which blocks until the
        // user dismisses it. Code that runs meanwhile already sees the new error kind.
        FRegistry.CloseKey();
        FLastError = kind;
        if (FErrorMessage)
            MessageBoxW(nullptr, MessageFor(kind), nullptr,
                        MB_OK | MB_TASKMODAL | MB_SETFOREGROUND);
        return fallback;
    }
}

void FXRegistry::WriteTrapped(const std::wstring& keyLocation, const std::wstring& itemName,
                              std::uint32_t kind, const tesk::TBytes& data) {
    // The result is dropped; true is there only to give Trap a type. The write methods return
    // nothing, so with the message box turned off a failed write shows only in GetLastError.
    Trap(reAccessDenied, true, [&] {
        CoreWriteValue(keyLocation, itemName, kind, data);
        return true;
    });
}

bool FXRegistry::KeyExists(const std::wstring& keyLocation) {
    // False is either the core's answer or the fallback after an exception. GetLastError tells
    // them apart: reNone means the core answered.
    return Trap(reReadError, false, [&] { return CoreKeyExists(keyLocation); });
}

bool FXRegistry::CreateKey(const std::wstring& keyLocation) {
    return Trap(reAccessDenied, false, [&] { return CoreCreateKey(keyLocation); });
}

bool FXRegistry::DeleteKey(const std::wstring& keyLocation) {
    return Trap(reAccessDenied, false, [&] { return CoreDeleteKey(keyLocation); });
}

bool FXRegistry::RenameKey(const std::wstring& keyLocation, const std::wstring& newName) {
    return Trap(reKeyNoExist, false, [&] { return CoreRenameKey(keyLocation, newName); });
}

std::wstring FXRegistry::CloneKey(const std::wstring& keyLocation) {
    // A failure gives an empty string in place of the core's result.
    return Trap(reAccessDenied, std::wstring(), [&] { return CoreCloneKey(keyLocation); });
}

bool FXRegistry::MoveKey(const std::wstring& keyLocation, const std::wstring& newLocation,
                         bool alsoDelete) {
    return Trap(reAccessDenied, false,
                [&] { return CoreMoveKey(keyLocation, newLocation, alsoDelete); });
}

bool FXRegistry::CopyKey(const std::wstring& keyLocation, const std::wstring& newLocation) {
    // Not wrapped in a Trap of its own: MoveKey has one, and a second would clear and set the
    // error twice.
    return MoveKey(keyLocation, newLocation, false);
}

std::vector<std::wstring> FXRegistry::GetKeyNames(const std::wstring& keyLocation) {
    // An empty list can also stand for a failed read, so a caller that must know the difference
    // has to check GetLastError.
    return Trap(reReadError, std::vector<std::wstring>(),
                [&] { return CoreGetKeyNames(keyLocation); });
}

std::vector<std::wstring> FXRegistry::GetValueNames(const std::wstring& keyLocation) {
    return Trap(reReadError, std::vector<std::wstring>(),
                [&] { return CoreGetValueNames(keyLocation); });
}

bool FXRegistry::GetValueExists(const std::wstring& keyLocation, const std::wstring& valueName) {
    return Trap(reReadError, false, [&] { return CoreGetValueExists(keyLocation, valueName); });
}

bool FXRegistry::DeleteValue(const std::wstring& keyLocation, const std::wstring& valueName) {
    return Trap(reAccessDenied, false, [&] { return CoreDeleteValue(keyLocation, valueName); });
}

TRegDataType FXRegistry::GetValueType(const std::wstring& keyLocation,
                                      const std::wstring& valueName) {
    // rdUnknown is the fallback here, so a failed read looks like a value of unknown type until
    // GetLastError is checked.
    return Trap(reReadError, TRegDataType::rdUnknown,
                [&] { return CoreGetValueType(keyLocation, valueName); });
}

std::wstring FXRegistry::GetStringValue(const std::wstring& keyLocation,
                                        const std::wstring& valueName) {
    return Trap(reReadError, std::wstring(),
                [&] { return CoreGetStringValue(keyLocation, valueName); });
}

std::int32_t FXRegistry::GetIntValue(const std::wstring& keyLocation,
                                     const std::wstring& valueName) {
    return Trap(reReadError, std::int32_t{0},
                [&] { return CoreGetIntValue(keyLocation, valueName); });
}

bool FXRegistry::GetBooleanValue(const std::wstring& keyLocation, const std::wstring& valueName) {
    // Any nonzero integer counts as true, so a stored 2 reads as true although WriteBooleanValue
    // stores just 1 or 0.
    return Trap(reReadError, false, [&] { return CoreGetIntValue(keyLocation, valueName) != 0; });
}

double FXRegistry::GetFloatValue(const std::wstring& keyLocation, const std::wstring& valueName) {
    // Expects the binary form that WriteFloatValue stores. The date and time readers below use the
    // same core call and merely wrap the double in their own type.
    return Trap(reReadError, 0.0, [&] { return CoreGetBinaryDouble(keyLocation, valueName); });
}

TDateTime FXRegistry::GetDateTimeValue(const std::wstring& keyLocation,
                                       const std::wstring& valueName) {
    // The conversion happens inside the lambda, so the fallback is a default-constructed TDateTime
    // and not one made from a failed read.
    return Trap(reReadError, TDateTime(),
                [&] { return TDateTime(CoreGetBinaryDouble(keyLocation, valueName)); });
}

TDate FXRegistry::GetDateValue(const std::wstring& keyLocation, const std::wstring& valueName) {
    return Trap(reReadError, TDate(),
                [&] { return TDate(CoreGetBinaryDouble(keyLocation, valueName)); });
}

TTime FXRegistry::GetTimeValue(const std::wstring& keyLocation, const std::wstring& valueName) {
    return Trap(reReadError, TTime(),
                [&] { return TTime(CoreGetBinaryDouble(keyLocation, valueName)); });
}

TCurrency FXRegistry::GetCurrencyValue(const std::wstring& keyLocation,
                                       const std::wstring& valueName) {
    return Trap(reReadError, TCurrency(),
                [&] { return CoreGetCurrencyValue(keyLocation, valueName); });
}

std::wstring FXRegistry::GetValueAsString(const std::wstring& keyLocation,
                                          const std::wstring& valueName) {
    return Trap(reReadError, std::wstring(),
                [&] { return CoreGetValueAsString(keyLocation, valueName); });
}

std::wstring FXRegistry::GetValueAsStringEx(const std::wstring& keyLocation,
                                            const std::wstring& valueName) {
    return Trap(reReadError, std::wstring(),
                [&] { return CoreGetValueAsStringEx(keyLocation, valueName); });
}

void FXRegistry::WriteStringValue(const std::wstring& keyLocation, const std::wstring& itemName,
                                  const std::wstring& value) {
    // The kind and the encoder have to match, since WriteTrapped passes both on without comparing
    // them.
    WriteTrapped(keyLocation, itemName, tesk::KindString, tesk::EncodeString(value));
}

void FXRegistry::WriteIntValue(const std::wstring& keyLocation, const std::wstring& itemName,
                               std::int32_t value) {
    WriteTrapped(keyLocation, itemName, tesk::KindDword, tesk::EncodeInteger(value));
}

void FXRegistry::WriteBooleanValue(const std::wstring& keyLocation, const std::wstring& itemName,
                                   bool value) {
    // Stored as an integer, which is what GetBooleanValue reads back.
    WriteIntValue(keyLocation, itemName, value ? 1 : 0);
}

void FXRegistry::WriteFloatValue(const std::wstring& keyLocation, const std::wstring& itemName,
                                 double value) {
    WriteTrapped(keyLocation, itemName, tesk::KindBinary, tesk::EncodeDouble(value));
}

void FXRegistry::WriteDateTimeValue(const std::wstring& keyLocation, const std::wstring& itemName,
                                    TDateTime value) {
    // Dates and times are stored as plain doubles. The data doesn't record which type was written,
    // so the reader has to call the matching getter.
    WriteFloatValue(keyLocation, itemName, value.Value);
}

void FXRegistry::WriteDate(const std::wstring& keyLocation, const std::wstring& itemName,
                           TDate value) {
    WriteFloatValue(keyLocation, itemName, value.Value);
}

void FXRegistry::WriteTime(const std::wstring& keyLocation, const std::wstring& itemName,
                           TTime value) {
    WriteFloatValue(keyLocation, itemName, value.Value);
}

void FXRegistry::WriteCurrency(const std::wstring& keyLocation, const std::wstring& itemName,
                               TCurrency value) {
    // Currency has its own encoder but shares the binary kind with doubles, so the kind alone
    // doesn't tell the two apart; read it with GetCurrencyValue.
    WriteTrapped(keyLocation, itemName, tesk::KindBinary, tesk::EncodeCurrency(value));
}

bool FXQuickReg::CreateKey(const std::wstring& keyLocation) {
    // The temporary object dies at the end of the statement and its error kind with it, so the
    // return value is all the caller gets. Error messages are on by default, so a failure here
    // also shows the message box.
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
    // An empty string may be the stored text or the fallback. Use an FXRegistry object where the
    // difference matters.
    return FXRegistry().GetStringValue(keyLocation, valueName);
}

bool FXQuickReg::GetValueExists(const std::wstring& keyLocation, const std::wstring& valueName) {
    return FXRegistry().GetValueExists(keyLocation, valueName);
}

bool FXQuickReg::DeleteValue(const std::wstring& keyLocation, const std::wstring& valueName) {
    return FXRegistry().DeleteValue(keyLocation, valueName);
}

} // namespace quill
