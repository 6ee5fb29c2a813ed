#pragma once
// The toolkit's registry access: the same key paths and operations as the
// system library's TWinRegistry, except that only the five long hive names
// are recognised (exact case), and that a failure sets LastError and, while
// ErrorMessage is on, is shown in a message box before the default is returned.
// Moves, copies and renames that TWinRegistry refuses are such failures here,
// of their operation's kind: reKeyNoExist for RenameKey, reAccessDenied for
// MoveKey, CopyKey and CloneKey, each with its operation's message.

#include <windows.h>

#include "syslib/registry_front.h"

#include <string>
#include <type_traits>
#include <vector>

namespace quill {

using tesk::TCurrency;
using tesk::TDate;
using tesk::TDateTime;
using tesk::TRegDataType;
using tesk::TTime;

enum class TRegistryError { reNone, reAccessDenied, reKeyNoExist, reReadError };
using enum TRegistryError;

// The same values as the system library's modes, so either converts by a cast.
enum class TRegistryMode { rmUnloaded, rmWindows32, rmWindows64, rmAutomatic };
using enum TRegistryMode;

template <typename TMirror, typename TOriginal>
constexpr bool SameValue(TMirror mirror, TOriginal original) {
    return static_cast<std::underlying_type_t<TMirror>>(mirror) ==
           static_cast<std::underlying_type_t<TOriginal>>(original);
}
static_assert(SameValue(rmUnloaded, tesk::TRegistryMode::Unloaded));
static_assert(SameValue(rmWindows32, tesk::TRegistryMode::Windows32));
static_assert(SameValue(rmWindows64, tesk::TRegistryMode::Windows64));
static_assert(SameValue(rmAutomatic, tesk::TRegistryMode::Automatic));

// The error kind each operation reports.
constexpr TRegistryError ErrorOf(tesk::TRegOperation kind) {
    switch (kind) {
    case tesk::TRegOperation::Probe:
    case tesk::TRegOperation::Read:
        return reReadError;
    case tesk::TRegOperation::Rename:
        return reKeyNoExist;
    case tesk::TRegOperation::Change:
        break;
    }
    return reAccessDenied;
}
static_assert(ErrorOf(tesk::TRegOperation::Probe) == reReadError);
static_assert(ErrorOf(tesk::TRegOperation::Read) == reReadError);
static_assert(ErrorOf(tesk::TRegOperation::Change) == reAccessDenied);
static_assert(ErrorOf(tesk::TRegOperation::Rename) == reKeyNoExist);
// A value-initialised error is no error.
static_assert(TRegistryError{} == reNone);

// Records every failure in LastError, shown in a message box while ErrorMessage is on.
class FXErrorPolicy {
public:
    TRegistryError LastError = reNone;
    bool ErrorMessage = true;

    template <typename TResult, typename TAction>
    TResult Trap(TResult fallback, TAction action, tesk::TRegOperation kind) {
        LastError = reNone;
        try {
            return action();
        } catch (const tesk::ERegistryException&) {
            LastError = ErrorOf(kind);
            if (ErrorMessage)
                Show(LastError);
            return fallback;
        }
    }

private:
    static void Show(TRegistryError error);
};

} // namespace quill

namespace tesk {
extern template class TRegistryFront<quill::FXErrorPolicy>;
} // namespace tesk

namespace quill {

class FXRegistry : public tesk::TRegistryFront<FXErrorPolicy> {
public:
    FXRegistry() : TRegistryFront(tesk::THiveNames::CanonicalOnly, KEY_WRITE) {}
    ~FXRegistry() override = default;

    // The kind of the last operation's error; reNone after one that succeeded.
    TRegistryError GetLastError() const { return FErrors.LastError; }
    bool GetErrorMessage() const { return FErrors.ErrorMessage; }
    void SetErrorMessage(bool value) { FErrors.ErrorMessage = value; }
    TRegistryMode GetRegistryMode() const {
        return static_cast<TRegistryMode>(TRegistryCore::GetRegistryMode());
    }
    void SetRegistryMode(TRegistryMode mode) { SetNewRegistryMode(mode); }
    void SetNewRegistryMode(TRegistryMode mode) {
        TRegistryCore::SetRegistryMode(static_cast<tesk::TRegistryMode>(mode));
    }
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
