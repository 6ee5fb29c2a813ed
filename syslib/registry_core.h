#pragma once
// The machinery under both copies of the registry layer: the open-key
// accessor and every operation, reporting failures as ERegistryException.
// The copies differ only in how they trap those errors and in a few settings.

#include <windows.h>

#include "syslib/registry_keys.h"
#include "syslib/win_handles.h"

#include <string>
#include <vector>

namespace tesk {

HKEY ToHandle(THive hive);
THive FromHandle(HKEY hive);

// The platform's text for a Win32 error code.
std::wstring SystemErrorText(long errorCode);

// The open-key accessor: one root key, one access mask, at most one open key.
class TRegistry {
public:
    TRegistry() = default;
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;
    ~TRegistry() = default;

    HKEY RootKey = HKEY_CURRENT_USER;
    REGSAM Access = KEY_ALL_ACCESS;

    // Opens (or creates) the key below RootKey; false, with LastStatus set,
    // when it cannot. "" opens the root key itself.
    bool OpenKey(const std::wstring& path, bool canCreate);
    void CloseKey();
    HKEY CurrentKey() const { return FCurrentKey.Get(); }
    const std::wstring& CurrentPath() const { return FCurrentPath; }
    LSTATUS LastStatus = ERROR_SUCCESS;

private:
    TRegKey FCurrentKey;
    std::wstring FCurrentPath;
};

class TRegistryCore {
public:
    TRegistryCore(const TRegistryCore&) = delete;
    TRegistryCore& operator=(const TRegistryCore&) = delete;
    virtual ~TRegistryCore() = default;

    TRegistryMode GetRegistryMode() const { return FRegistryMode; }
    void SetRegistryMode(TRegistryMode mode) { FRegistryMode = mode; }
    bool GetAutomaticHive() const { return FAutoHive; }
    void SetAutomaticHive(bool value) { FAutoHive = value; }
    HKEY GetDefaultHive() const { return FDefaultHive; }
    void SetDefaultHive(HKEY hive) { FDefaultHive = hive; }
    HKEY GetManualHive() const { return FDefaultHive; }
    void SetManualHive(HKEY hive) {
        FDefaultHive = hive;
        FAutoHive = false;
    }

    // Windows64 for every 64-bit process and every process under WOW64.
    void ResetRegistryMode();
    bool WinModeLoaded();

protected:
    TRegistryCore(THiveNames names, REGSAM deleteParentAccess)
        : FHiveNames(names), FDeleteParentAccess(deleteParentAccess) {}

    bool CoreKeyExists(const std::wstring& location);
    bool CoreCreateKey(const std::wstring& location);
    bool CoreDeleteKey(const std::wstring& location);
    bool CoreRenameKey(const std::wstring& location, const std::wstring& newName);
    std::wstring CoreCloneKey(const std::wstring& location);
    bool CoreMoveKey(const std::wstring& location, const std::wstring& newLocation,
                     bool alsoDelete);
    std::vector<std::wstring> CoreGetKeyNames(const std::wstring& location);
    std::vector<std::wstring> CoreGetValueNames(const std::wstring& location);
    bool CoreGetValueExists(const std::wstring& location, const std::wstring& valueName);
    bool CoreDeleteValue(const std::wstring& location, const std::wstring& valueName);
    TRegDataType CoreGetValueType(const std::wstring& location, const std::wstring& valueName);
    // False when the key or the value is missing.
    bool CoreReadValue(const std::wstring& location, const std::wstring& valueName,
                       std::uint32_t& kind, TBytes& data);
    // The value read and decoded; `missing` when the key or the value is not there.
    template <typename T>
    T CoreReadDecoded(const std::wstring& location, const std::wstring& valueName, T missing,
                      T (*decode)(std::uint32_t, const TBytes&, const std::wstring&));
    void CoreWriteValue(const std::wstring& location, const std::wstring& valueName,
                        std::uint32_t kind, const TBytes& data);
    std::wstring CoreGetStringValue(const std::wstring& location, const std::wstring& valueName);
    std::int32_t CoreGetIntValue(const std::wstring& location, const std::wstring& valueName);
    double CoreGetBinaryDouble(const std::wstring& location, const std::wstring& valueName);
    TCurrency CoreGetCurrencyValue(const std::wstring& location, const std::wstring& valueName);
    std::wstring CoreGetValueAsString(const std::wstring& location, const std::wstring& valueName);
    std::wstring CoreGetValueAsStringEx(const std::wstring& location,
                                        const std::wstring& valueName);

    TRegistry FRegistry;
    TRegistryMode FRegistryMode = TRegistryMode::Unloaded;
    HKEY FHive = HKEY_CURRENT_USER;
    HKEY FDefaultHive = HKEY_CURRENT_USER;
    bool FAutoHive = true;

private:
    std::wstring Resolve(const std::wstring& location);
    REGSAM Mask(REGSAM access) const;
    // Opens the resolved key itself; readers get false for a missing key,
    // everything else raises.
    bool OpenValueKey(const std::wstring& location, REGSAM access, bool missingIsError);
    // Opens the parent of the resolved key; false when it cannot be opened.
    bool OpenParent(const std::wstring& location, REGSAM access, std::wstring& name);
    // Options REG_OPTION_OPEN_LINK: a link counts, whether its target exists or not.
    bool ChildExists(const std::wstring& name, DWORD options = 0);

    THiveNames FHiveNames = THiveNames::AllNames;
    REGSAM FDeleteParentAccess = KEY_ALL_ACCESS;
};

} // namespace tesk
