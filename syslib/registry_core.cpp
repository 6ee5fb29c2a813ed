#include "syslib/registry_core.h"

namespace tesk {

namespace {

// Closes a key handle on every way out.
struct TKeyHandle {
    HKEY Handle = nullptr;
    TKeyHandle() = default;
    TKeyHandle(const TKeyHandle&) = delete;
    TKeyHandle& operator=(const TKeyHandle&) = delete;
    ~TKeyHandle() {
        if (Handle)
            RegCloseKey(Handle);
    }
};

bool IsMissing(LSTATUS status) {
    return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND;
}

[[noreturn]] void Fail(LSTATUS status) {
    throw ERegistryException(SystemErrorText(status), status);
}

void Check(LSTATUS status) {
    if (status != ERROR_SUCCESS)
        Fail(status);
}

std::vector<std::wstring> EnumNames(HKEY key, bool values) {
    DWORD count = 0, longest = 0;
    if (values)
        Check(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                               &longest, nullptr, nullptr, nullptr));
    else
        Check(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr));
    std::vector<std::wstring> names;
    std::wstring buffer(longest + 1, L'\0');
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(buffer.size());
        LSTATUS status = values ? RegEnumValueW(key, index, buffer.data(), &length, nullptr,
                                                nullptr, nullptr, nullptr)
                                : RegEnumKeyExW(key, index, buffer.data(), &length, nullptr,
                                                nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status == ERROR_MORE_DATA) {
            // Something grew since the query: retry this index with more room.
            buffer.resize(buffer.size() * 2 + 256);
            --index;
            continue;
        }
        Check(status);
        names.emplace_back(buffer.data(), length);
    }
    return names;
}

bool ReadRaw(HKEY key, const std::wstring& name, std::uint32_t& kind, TBytes& data) {
    for (;;) {
        DWORD type = 0, size = 0;
        LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
        if (IsMissing(status))
            return false;
        Check(status);
        data.assign(size, 0);
        status = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
        if (status == ERROR_MORE_DATA)
            continue;
        if (IsMissing(status))
            return false;
        Check(status);
        data.resize(size);
        kind = type;
        return true;
    }
}

void WriteRaw(HKEY key, const std::wstring& name, std::uint32_t kind, const TBytes& data) {
    Check(RegSetValueExW(key, name.c_str(), 0, kind, data.empty() ? nullptr : data.data(),
                         static_cast<DWORD>(data.size())));
}

// Depth first: the sub-keys from the last enumerated to the first, then the key.
void DeleteTree(HKEY parent, const std::wstring& name, REGSAM view) {
    {
        TKeyHandle key;
        Check(RegOpenKeyExW(parent, name.c_str(), 0, KEY_ALL_ACCESS | view, &key.Handle));
        std::vector<std::wstring> children = EnumNames(key.Handle, false);
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            DeleteTree(key.Handle, *child, view);
    }
    Check(view ? RegDeleteKeyExW(parent, name.c_str(), view, 0)
               : RegDeleteKeyW(parent, name.c_str()));
}

TKeyHandle* CreateChild(HKEY parent, const std::wstring& name, REGSAM view, TKeyHandle& key) {
    Check(RegCreateKeyExW(parent, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr,
                          &key.Handle, nullptr));
    return &key;
}

// Values with their kinds and raw bytes, then every sub-key tree.
void CopyTree(HKEY source, HKEY destination, REGSAM view) {
    for (const std::wstring& value : EnumNames(source, true)) {
        std::uint32_t kind = 0;
        TBytes data;
        if (ReadRaw(source, value, kind, data))
            WriteRaw(destination, value, kind, data);
    }
    for (const std::wstring& child : EnumNames(source, false)) {
        TKeyHandle from, to;
        Check(RegOpenKeyExW(source, child.c_str(), 0, KEY_READ | view, &from.Handle));
        CreateChild(destination, child, view, to);
        CopyTree(from.Handle, to.Handle, view);
    }
}

} // namespace

HKEY ToHandle(THive hive) {
    return reinterpret_cast<HKEY>(hive);
}
THive FromHandle(HKEY hive) {
    return reinterpret_cast<THive>(hive);
}

std::wstring SystemErrorText(long errorCode) {
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(errorCode), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    if (text.empty())
        text = L"Registry error " + std::to_wstring(errorCode);
    return text;
}

bool TRegistry::OpenKey(const std::wstring& path, bool canCreate) {
    CloseKey();
    HKEY key = nullptr;
    LastStatus = canCreate ? RegCreateKeyExW(RootKey, path.c_str(), 0, nullptr, 0, Access, nullptr,
                                             &key, nullptr)
                           : RegOpenKeyExW(RootKey, path.c_str(), 0, Access, &key);
    if (LastStatus != ERROR_SUCCESS)
        return false;
    FCurrentKey = key;
    FCurrentPath = path;
    return true;
}

void TRegistry::CloseKey() {
    if (FCurrentKey)
        RegCloseKey(FCurrentKey);
    FCurrentKey = nullptr;
    FCurrentPath.clear();
}

void TRegistryCore::ResetRegistryMode() {
    using TIsWow64Process = BOOL(WINAPI*)(HANDLE, PBOOL);
    BOOL underWow64 = FALSE;
    if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll"))
        if (auto query = reinterpret_cast<TIsWow64Process>(
                reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process"))))
            query(GetCurrentProcess(), &underWow64);
    // A 32-bit process on 32-bit Windows has no other view than its own.
    FRegistryMode =
        underWow64 || sizeof(void*) == 8 ? TRegistryMode::Windows64 : TRegistryMode::Windows32;
}

bool TRegistryCore::WinModeLoaded() {
    if (FRegistryMode == TRegistryMode::Unloaded)
        ResetRegistryMode();
    return true;
}

std::wstring TRegistryCore::Resolve(const std::wstring& location) {
    TResolvedKey key = ResolveKeyPath(location, FromHandle(FDefaultHive), FAutoHive, FHiveNames);
    FHive = ToHandle(key.Hive);
    return key.SubKey;
}

REGSAM TRegistryCore::Mask(REGSAM access) const {
    return access | ViewFlag(FRegistryMode);
}

bool TRegistryCore::OpenValueKey(const std::wstring& location, REGSAM access, bool missingIsError) {
    const std::wstring subKey = Resolve(location);
    FRegistry.RootKey = FHive;
    FRegistry.Access = Mask(access);
    if (FRegistry.OpenKey(OpenablePath(subKey), false))
        return true;
    if (IsMissing(FRegistry.LastStatus) && !missingIsError)
        return false;
    Fail(FRegistry.LastStatus);
}

bool TRegistryCore::OpenParent(const std::wstring& location, REGSAM access, std::wstring& name) {
    std::wstring parent;
    SplitKeyPath(Resolve(location), parent, name);
    FRegistry.RootKey = FHive;
    FRegistry.Access = Mask(access);
    return FRegistry.OpenKey(parent, false);
}

bool TRegistryCore::ChildExists(const std::wstring& name) {
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(FRegistry.CurrentKey(), name.c_str(), 0, Mask(KEY_READ), &key);
    if (status == ERROR_SUCCESS)
        RegCloseKey(key);
    // A key we may not read still exists.
    return status == ERROR_SUCCESS || status == ERROR_ACCESS_DENIED;
}

bool TRegistryCore::CoreKeyExists(const std::wstring& location) {
    std::wstring name;
    bool exists = OpenParent(location, KEY_READ, name) && ChildExists(name);
    FRegistry.CloseKey();
    return exists;
}

bool TRegistryCore::CoreCreateKey(const std::wstring& location) {
    std::wstring name;
    if (!OpenParent(location, KEY_WRITE, name))
        return false;
    TKeyHandle key;
    LSTATUS status = RegCreateKeyExW(FRegistry.CurrentKey(), name.c_str(), 0, nullptr, 0,
                                     Mask(KEY_WRITE), nullptr, &key.Handle, nullptr);
    FRegistry.CloseKey();
    Check(status);
    return true;
}

bool TRegistryCore::CoreDeleteKey(const std::wstring& location) {
    std::wstring name;
    // An empty name would be the hive root itself: never wiped.
    if (!OpenParent(location, FDeleteParentAccess, name) || name.empty()) {
        FRegistry.CloseKey();
        return false;
    }
    bool deleted = false;
    try {
        if (ChildExists(name)) {
            DeleteTree(FRegistry.CurrentKey(), name, ViewFlag(FRegistryMode));
            deleted = true;
        }
    } catch (...) {
        FRegistry.CloseKey();
        throw;
    }
    FRegistry.CloseKey();
    return deleted;
}

bool TRegistryCore::CoreRenameKey(const std::wstring& location, const std::wstring& newName) {
    std::wstring name;
    if (!OpenParent(location, KEY_ALL_ACCESS, name)) {
        FRegistry.CloseKey();
        return false;
    }
    const REGSAM view = ViewFlag(FRegistryMode);
    HKEY parent = FRegistry.CurrentKey();
    bool result = false;
    try {
        if (!name.empty() && ChildExists(name) && !ChildExists(newName)) {
            {
                TKeyHandle from, to;
                Check(RegOpenKeyExW(parent, name.c_str(), 0, KEY_READ | view, &from.Handle));
                CreateChild(parent, newName, view, to);
                CopyTree(from.Handle, to.Handle, view);
            }
            DeleteTree(parent, name, view);
        }
        result = ChildExists(newName);
    } catch (...) {
        FRegistry.CloseKey();
        throw;
    }
    FRegistry.CloseKey();
    return result;
}

std::wstring TRegistryCore::CoreCloneKey(const std::wstring& location) {
    std::wstring name;
    if (!OpenParent(location, KEY_ALL_ACCESS, name) || name.empty()) {
        FRegistry.CloseKey();
        return L"";
    }
    const REGSAM view = ViewFlag(FRegistryMode);
    HKEY parent = FRegistry.CurrentKey();
    std::wstring cloneName;
    try {
        if (ChildExists(name)) {
            int number = 2;
            do
                cloneName = name + L"(" + std::to_wstring(number++) + L")";
            while (ChildExists(cloneName));
            TKeyHandle from, to;
            Check(RegOpenKeyExW(parent, name.c_str(), 0, KEY_READ | view, &from.Handle));
            CreateChild(parent, cloneName, view, to);
            CopyTree(from.Handle, to.Handle, view);
        }
    } catch (...) {
        FRegistry.CloseKey();
        throw;
    }
    FRegistry.CloseKey();
    return cloneName;
}

bool TRegistryCore::CoreMoveKey(const std::wstring& location, const std::wstring& newLocation,
                                bool alsoDelete) {
    std::wstring name;
    // Moving the hive root would copy the whole hive and then delete it.
    if (!OpenParent(location, KEY_ALL_ACCESS, name) || name.empty()) {
        FRegistry.CloseKey();
        return false;
    }
    const REGSAM view = ViewFlag(FRegistryMode);
    HKEY parent = FRegistry.CurrentKey();
    try {
        TKeyHandle from, to;
        LSTATUS status = RegOpenKeyExW(parent, name.c_str(), 0, KEY_READ | view, &from.Handle);
        if (status != ERROR_SUCCESS && !IsMissing(status))
            Fail(status);
        CreateChild(FHive, OpenablePath(newLocation), view, to);
        if (from.Handle) {
            CopyTree(from.Handle, to.Handle, view);
            RegCloseKey(from.Handle);
            from.Handle = nullptr;
            if (alsoDelete)
                DeleteTree(parent, name, view);
        }
    } catch (...) {
        FRegistry.CloseKey();
        throw;
    }
    FRegistry.CloseKey();
    return true;
}

std::vector<std::wstring> TRegistryCore::CoreGetKeyNames(const std::wstring& location) {
    if (!OpenValueKey(location, KEY_READ, false))
        return {};
    std::vector<std::wstring> names;
    try {
        names = EnumNames(FRegistry.CurrentKey(), false);
    } catch (...) {
        FRegistry.CloseKey();
        throw;
    }
    FRegistry.CloseKey();
    return names;
}

std::vector<std::wstring> TRegistryCore::CoreGetValueNames(const std::wstring& location) {
    if (!OpenValueKey(location, KEY_READ, false))
        return {};
    std::vector<std::wstring> names;
    try {
        names = EnumNames(FRegistry.CurrentKey(), true);
    } catch (...) {
        FRegistry.CloseKey();
        throw;
    }
    FRegistry.CloseKey();
    return names;
}

bool TRegistryCore::CoreGetValueExists(const std::wstring& location,
                                       const std::wstring& valueName) {
    if (!OpenValueKey(location, KEY_READ, false))
        return false;
    LSTATUS status = RegQueryValueExW(FRegistry.CurrentKey(), valueName.c_str(), nullptr, nullptr,
                                      nullptr, nullptr);
    FRegistry.CloseKey();
    if (IsMissing(status))
        return false;
    Check(status);
    return true;
}

bool TRegistryCore::CoreDeleteValue(const std::wstring& location, const std::wstring& valueName) {
    if (!OpenValueKey(location, KEY_WRITE, false))
        return false;
    LSTATUS status = RegDeleteValueW(FRegistry.CurrentKey(), valueName.c_str());
    FRegistry.CloseKey();
    if (IsMissing(status))
        return false;
    Check(status);
    return true;
}

TRegDataType TRegistryCore::CoreGetValueType(const std::wstring& location,
                                             const std::wstring& valueName) {
    if (!OpenValueKey(location, KEY_READ, false))
        return TRegDataType::rdUnknown;
    DWORD type = REG_NONE;
    LSTATUS status = RegQueryValueExW(FRegistry.CurrentKey(), valueName.c_str(), nullptr, &type,
                                      nullptr, nullptr);
    FRegistry.CloseKey();
    if (IsMissing(status))
        return TRegDataType::rdUnknown;
    Check(status);
    return DataTypeOfKind(type);
}

bool TRegistryCore::CoreReadValue(const std::wstring& location, const std::wstring& valueName,
                                  std::uint32_t& kind, TBytes& data) {
    if (!OpenValueKey(location, KEY_READ, false))
        return false;
    bool found = false;
    try {
        found = ReadRaw(FRegistry.CurrentKey(), valueName, kind, data);
    } catch (...) {
        FRegistry.CloseKey();
        throw;
    }
    FRegistry.CloseKey();
    return found;
}

void TRegistryCore::CoreWriteValue(const std::wstring& location, const std::wstring& valueName,
                                   std::uint32_t kind, const TBytes& data) {
    OpenValueKey(location, KEY_WRITE, true);
    LSTATUS status =
        RegSetValueExW(FRegistry.CurrentKey(), valueName.c_str(), 0, kind,
                       data.empty() ? nullptr : data.data(), static_cast<DWORD>(data.size()));
    FRegistry.CloseKey();
    Check(status);
}

std::wstring TRegistryCore::CoreGetStringValue(const std::wstring& location,
                                               const std::wstring& valueName) {
    std::uint32_t kind = 0;
    TBytes data;
    if (!CoreReadValue(location, valueName, kind, data))
        return L"";
    return DecodeString(kind, data, valueName);
}

std::int32_t TRegistryCore::CoreGetIntValue(const std::wstring& location,
                                            const std::wstring& valueName) {
    std::uint32_t kind = 0;
    TBytes data;
    if (!CoreReadValue(location, valueName, kind, data))
        return 0;
    return DecodeInteger(kind, data, valueName);
}

double TRegistryCore::CoreGetBinaryDouble(const std::wstring& location,
                                          const std::wstring& valueName) {
    std::uint32_t kind = 0;
    TBytes data;
    if (!CoreReadValue(location, valueName, kind, data))
        return 0.0;
    return DecodeDouble(kind, data, valueName);
}

TCurrency TRegistryCore::CoreGetCurrencyValue(const std::wstring& location,
                                              const std::wstring& valueName) {
    std::uint32_t kind = 0;
    TBytes data;
    if (!CoreReadValue(location, valueName, kind, data))
        return TCurrency{};
    return DecodeCurrency(kind, data, valueName);
}

std::wstring TRegistryCore::CoreGetValueAsString(const std::wstring& location,
                                                 const std::wstring& valueName) {
    switch (CoreGetValueType(location, valueName)) {
    case TRegDataType::rdString:
    case TRegDataType::rdExpandString:
    case TRegDataType::rdUnknown:
        return CoreGetStringValue(location, valueName);
    case TRegDataType::rdInteger:
        return std::to_wstring(CoreGetIntValue(location, valueName));
    default:
        return L"";
    }
}

std::wstring TRegistryCore::CoreGetValueAsStringEx(const std::wstring& location,
                                                   const std::wstring& valueName) {
    std::uint32_t kind = 0;
    TBytes data;
    if (!CoreReadValue(location, valueName, kind, data))
        return L"";
    return ValueAsText(kind, data);
}

} // namespace tesk
