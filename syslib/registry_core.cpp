/*
 * Carries out the registry operations on top of the Win32 calls. An operation resolves its
 * location to a hive and a sub-key, then opens in FRegistry either the key itself, for work on its
 * values and lists, or the parent, for work on the key as a child. The free helpers do the
 * enumerating, reading, copying and deleting on plain handles, and turn failed calls into
 * ERegistryException. FHive is set by resolving, so it has to be read afterwards, and
 * FRegistryMode supplies the registry view for the access masks. Trees are copied and deleted key
 * by key, with links told apart before anything descends into them.
 */
#include "syslib/registry_core.h"

namespace tesk {

namespace {

// The accessor keeps at most one key open; every operation leaves it closed,
// however it ends.
class TCloseOnExit {
public:
    explicit TCloseOnExit(TRegistry& registry) : FRegistry(registry) {}
    TCloseOnExit(const TCloseOnExit&) = delete;
    TCloseOnExit& operator=(const TCloseOnExit&) = delete;
    // Also runs when the open failed or was never reached; CloseKey may be called with no key
    // open, as OpenKey itself does.
    ~TCloseOnExit() { FRegistry.CloseKey(); }

private:
    TRegistry& FRegistry;
};

// Callers use this to tell an ordinary "not there", answered with false or a default, from a real
// failure, which goes on to Check or Fail.
bool IsMissing(LSTATUS status) {
    return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND;
}

// Being noreturn, it can end a function that has a result, as in OpenValueKey, without a return
// after it.
[[noreturn]] void Fail(LSTATUS status) {
    throw ERegistryException(SystemErrorText(status), status);
}

void Check(LSTATUS status) {
    if (status != ERROR_SUCCESS)
        Fail(status);
}

// Collects the names of all values or all sub-keys before returning, so callers can delete or add
// entries while walking the list without shifting the indexes of a running enumeration.
std::vector<std::wstring> EnumNames(HKEY key, bool values) {
    DWORD count = 0, longest = 0;
    if (values)
        Check(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                               &longest, nullptr, nullptr, nullptr));
    else
        Check(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr));
    std::vector<std::wstring> names;
    // The reported longest length leaves out the terminating null, which the enumeration calls
    // need room for: a longest name of 5 characters takes a buffer of 6.
    std::wstring buffer(longest + 1, L'\0');
    for (DWORD index = 0;; ++index) {
        // Set anew on each pass, because the call takes the buffer size in this variable and
        // overwrites it with the length of the name it found.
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
            // Cancels the loop's increment. At index 0 the unsigned value wraps round and the
            // increment brings it back to 0. A buffer of 10 has by then grown to 276.
            --index;
            continue;
        }
        Check(status);
        // After a successful call length counts the characters without the terminator, so exactly
        // the name is taken from the larger buffer.
        names.emplace_back(buffer.data(), length);
    }
    return names;
}

// Asks for the size first and then reads into a buffer of that size. Another process may change
// the value in between: if it grew, the loop starts over with a new size; if it vanished, the
// result is false. On false kind is untouched, but data may already have been resized.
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
        // Cuts off what the second call did not fill: a value that shrank from 12 bytes to 8
        // between the calls would otherwise end in four stray zero bytes.
        data.resize(size);
        kind = type;
        return true;
    }
}

// The kind is passed on as it is, so CopyTree can reproduce kinds that nothing here decodes. Empty
// data is written as a value of zero length with a null pointer.
void WriteRaw(HKEY key, const std::wstring& name, std::uint32_t kind, const TBytes& data) {
    Check(RegSetValueExW(key, name.c_str(), 0, kind, data.empty() ? nullptr : data.data(),
                         static_cast<DWORD>(data.size())));
}

// For requests turned down by the rules of this layer, where no registry call has failed and so no
// status exists to report.
[[noreturn]] void Refuse(const wchar_t* reason) {
    throw ERegistryException(reason, ERROR_INVALID_PARAMETER);
}

[[noreturn]] void RefuseLink() {
    throw ERegistryException(L"The key is or holds a registry link; links are not copied",
                             ERROR_NOT_SUPPORTED);
}

// The registry calls of ntdll that Win32 lacks: deleting a key by its handle
// and asking a key for its flags.
struct TNtRegistry {
    using TDeleteKey = LONG(NTAPI*)(HANDLE);
    using TQueryKey = LONG(NTAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
    using TStatusToError = ULONG(NTAPI*)(LONG);
    // Each entry stays null when it cannot be found, and has to be tested before use: IsLink tests
    // QueryKey, DeleteLink the other two.
    TDeleteKey DeleteKey = nullptr;
    TQueryKey QueryKey = nullptr;
    TStatusToError StatusToError = nullptr;
};

template <typename T>
T NtEntry(HMODULE ntdll, const char* name) {
    return ntdll ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(ntdll, name)))
                 : nullptr;
}

const TNtRegistry& Nt() {
    // Filled once, on the first call; the language makes the initialisation of a local static safe
    // against concurrent first calls. GetModuleHandleW adds no reference, so there is nothing to
    // release.
    static const TNtRegistry nt = [] {
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        TNtRegistry entries;
        entries.DeleteKey = NtEntry<TNtRegistry::TDeleteKey>(ntdll, "NtDeleteKey");
        entries.QueryKey = NtEntry<TNtRegistry::TQueryKey>(ntdll, "NtQueryKey");
        entries.StatusToError =
            NtEntry<TNtRegistry::TStatusToError>(ntdll, "RtlNtStatusToDosError");
        return entries;
    }();
    return nt;
}

// Opens the named sub-key itself, also when it is a link, never its target.
LSTATUS OpenAsItself(HKEY parent, const std::wstring& name, REGSAM access, HKEY& key) {
    // The status is handed back unchecked because callers differ: most raise on any failure
    // through Check, while CoreMoveKey accepts a missing key.
    return RegOpenKeyExW(parent, name.c_str(), REG_OPTION_OPEN_LINK, access, &key);
}

// For a key opened as itself. A link has no sub-keys of its own. Windows
// flags a link as such; Wine cannot tell, so there its target value decides.
// A key without sub-keys taken for a link wrongly still goes the right way,
// as deleting it through its handle removes just that key.
bool IsLink(HKEY key) {
    DWORD subKeys = 0;
    Check(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr));
    if (subKeys != 0)
        return false;
    constexpr int KeyFlagsInformation = 5;
    constexpr ULONG RegFlagLink = 0x2;
    struct {
        ULONG Wow64Flags, KeyFlags, ControlFlags;
    } flags{};
    ULONG length = 0;
    // KeyFlags is the second ULONG, so it is read only when at least 8 bytes came back. A missing
    // entry, a negative status or a short answer leads on to the test of the value below.
    if (Nt().QueryKey &&
        Nt().QueryKey(key, KeyFlagsInformation, &flags, sizeof flags, &length) >= 0 &&
        length >= 2 * sizeof(ULONG) && (flags.KeyFlags & RegFlagLink))
        return true;
    // Only the type is asked for. The name alone proves nothing, as an ordinary key may hold a
    // value called that; it must also be of type REG_LINK. A failed query counts as no link.
    DWORD type = REG_NONE;
    return RegQueryValueExW(key, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) ==
               ERROR_SUCCESS &&
           type == REG_LINK;
}

// Deleting a link by name would follow it and delete its target instead.
void DeleteLink(HKEY link) {
    // Both entries are checked before the delete, since without StatusToError a failed delete
    // could not be reported as a Win32 code.
    if (!Nt().DeleteKey || !Nt().StatusToError)
        Fail(ERROR_PROC_NOT_FOUND);
    const LONG status = Nt().DeleteKey(link);
    if (status < 0)
        Fail(static_cast<LSTATUS>(Nt().StatusToError(status)));
}

// Depth first: the sub-keys from the last enumerated to the first, then the
// key. Links are deleted as links; their targets stay untouched.
void DeleteTree(HKEY parent, const std::wstring& name, REGSAM view) {
    {
        // The inner block closes this handle before the key is deleted by name. Windows keeps a
        // deleted key around until its last handle is closed, which could get in the way of
        // deleting the parent.
        TRegKey key;
        Check(OpenAsItself(parent, name, KEY_ALL_ACCESS | view, *key.Put()));
        if (IsLink(key.Get())) {
            DeleteLink(key.Get());
            return;
        }
        // The list is complete before the first child goes, so deleting does not disturb it. There
        // is no rollback: if a child raises, those deleted before it stay deleted.
        std::vector<std::wstring> children = EnumNames(key.Get(), false);
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            DeleteTree(key.Get(), *child, view);
    }
    // Both calls refuse a key that still has sub-keys, hence the children first. With a view flag
    // set, the Ex call is needed to delete in the same view the key was opened in.
    Check(view ? RegDeleteKeyExW(parent, name.c_str(), view, 0)
               : RegDeleteKeyW(parent, name.c_str()));
}

// For a key opened as itself: whether it or any key below it is a link.
bool HoldsLink(HKEY key, REGSAM view) {
    if (IsLink(key))
        return true;
    // Stops at the first link found. A sub-key that cannot be opened raises, so a false result
    // means that the whole tree was looked at.
    for (const std::wstring& child : EnumNames(key, false)) {
        TRegKey sub;
        Check(OpenAsItself(key, child, KEY_READ | view, *sub.Put()));
        if (HoldsLink(sub.Get(), view))
            return true;
    }
    return false;
}

// Opens the key if it already exists, in which case a copy merges into it: values of the same name
// are overwritten and others stay. The name may also be a path, whose missing keys are created on
// the way, as CoreMoveKey needs.
void CreateChild(HKEY parent, const std::wstring& name, REGSAM view, TRegKey& key) {
    Check(RegCreateKeyExW(parent, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr,
                          key.Put(), nullptr));
}

// Values with their kinds and raw bytes, then every sub-key tree. Link
// sub-keys are left out, neither followed nor reproduced; false if one was.
bool CopyTree(HKEY source, HKEY destination, REGSAM view) {
    for (const std::wstring& value : EnumNames(source, true)) {
        std::uint32_t kind = 0;
        TBytes data;
        // A value that has disappeared since the names were listed is passed over and does not
        // count as incomplete.
        if (ReadRaw(source, value, kind, data))
            WriteRaw(destination, value, kind, data);
    }
    bool complete = true;
    for (const std::wstring& child : EnumNames(source, false)) {
        TRegKey from, to;
        Check(OpenAsItself(source, child, KEY_READ | view, *from.Put()));
        if (IsLink(from.Get())) {
            complete = false;
            continue;
        }
        // Comes after the link test, so that a link left out does not leave an empty key in the
        // copy.
        CreateChild(destination, child, view, to);
        // The recursive call has to stand on the left of &&. The other way round, the first link
        // would set complete to false and the sub-keys after it would no longer be copied.
        complete = CopyTree(from.Get(), to.Get(), view) && complete;
    }
    return complete;
}

// For a key to be copied, opened as itself: one that is a link is refused,
// as only its target could be copied. With the whole tree to be deleted
// afterwards, any link inside is refused too, before anything is written.
void CheckCopySource(HKEY source, REGSAM view, bool deleteAfter) {
    if (deleteAfter ? HoldsLink(source, view) : IsLink(source))
        RefuseLink();
}

// Copies the parent's child key to a new child beside it, and closes both
// again; false when a link kept part of the tree from being copied.
bool CopyChild(HKEY parent, const std::wstring& name, const std::wstring& copyName, REGSAM view,
               bool deleteAfter) {
    TRegKey from, to;
    Check(OpenAsItself(parent, name, KEY_READ | view, *from.Put()));
    // Must precede CreateChild, or a refused copy would leave an empty key behind.
    CheckCopySource(from.Get(), view, deleteAfter);
    CreateChild(parent, copyName, view, to);
    return CopyTree(from.Get(), to.Get(), view);
}

} // namespace

// A plain cast in both directions, which opens, closes and owns nothing. It lets the key path code
// handle hives as THive values without the Windows types.
HKEY ToHandle(THive hive) {
    return reinterpret_cast<HKEY>(hive);
}
THive FromHandle(HKEY hive) {
    return reinterpret_cast<THive>(hive);
}

std::wstring SystemErrorText(long errorCode) {
    wchar_t* buffer = nullptr;
    // The system allocates the buffer, which is why its address is passed and LocalFree is called
    // later. Inserts are ignored because no arguments are supplied for them.
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(errorCode), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    if (buffer)
        LocalFree(buffer);
    // System messages end in a line break, which would disturb the text of an exception: "Access
    // is denied." arrives with CR and LF after it.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    // A code unknown to the system still gives a usable text, such as "Registry error 12345".
    if (text.empty())
        text = L"Registry error " + std::to_wstring(errorCode);
    return text;
}

// Closes the current key first, so after a failure no key is open and the path is empty. RootKey
// and Access are read at this moment; changing them later does not affect a key already open.
bool TRegistry::OpenKey(const std::wstring& path, bool canCreate) {
    CloseKey();
    HKEY key = nullptr;
    LastStatus = canCreate ? RegCreateKeyExW(RootKey, path.c_str(), 0, nullptr, 0, Access, nullptr,
                                             &key, nullptr)
                           : RegOpenKeyExW(RootKey, path.c_str(), 0, Access, &key);
    if (LastStatus != ERROR_SUCCESS)
        return false;
    FCurrentKey.Reset(key);
    FCurrentPath = path;
    return true;
}

void TRegistry::CloseKey() {
    FCurrentKey.Reset();
    FCurrentPath.clear();
}

void TRegistryCore::ResetRegistryMode() {
    using TIsWow64Process = BOOL(WINAPI*)(HANDLE, PBOOL);
    // Stays FALSE when the entry point is missing or the query fails, so a 32-bit process then
    // gets Windows32. A 64-bit process gets Windows64 by its pointer size, whatever the query
    // says.
    BOOL underWow64 = FALSE;
    if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll"))
        if (auto query = reinterpret_cast<TIsWow64Process>(
                reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process"))))
            query(GetCurrentProcess(), &underWow64);
    // A 32-bit process on 32-bit Windows has no other view than its own.
    FRegistryMode =
        underWow64 || sizeof(void*) == 8 ? TRegistryMode::Windows64 : TRegistryMode::Windows32;
}

// Determines the mode only while it is Unloaded, so one chosen with SetRegistryMode is kept. The
// result is true in either case. The Core operations do not call this and use FRegistryMode as it
// stands.
bool TRegistryCore::WinModeLoaded() {
    if (FRegistryMode == TRegistryMode::Unloaded)
        ResetRegistryMode();
    return true;
}

// Returns the sub-key and, as a side effect, stores the hive in FHive. Callers must therefore
// resolve before they read FHive, and a later call for another location replaces it.
std::wstring TRegistryCore::Resolve(const std::wstring& location) {
    TResolvedKey key = ResolveKeyPath(location, FromHandle(FDefaultHive), FAutoHive, FHiveNames);
    FHive = ToHandle(key.Hive);
    return key.SubKey;
}

// Adds the view to an access mask, so that opening, creating and probing keys all address the same
// view of the registry.
REGSAM TRegistryCore::Mask(REGSAM access) const {
    return access | ViewFlag(FRegistryMode);
}

// True means that the key is open in FRegistry. Denied access raises even for readers; only a
// missing key can give false, and only with missingIsError off.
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

// Leaves the parent open and returns the last part of the path in name. A key directly below the
// hive has the parent "", which opens the hive root. Unlike OpenValueKey, this gives false for any
// failure to open, denied access included.
bool TRegistryCore::OpenParent(const std::wstring& location, REGSAM access, std::wstring& name) {
    std::wstring parent;
    SplitKeyPath(Resolve(location), parent, name);
    FRegistry.RootKey = FHive;
    FRegistry.Access = Mask(access);
    return FRegistry.OpenKey(parent, false);
}

// Looks below the key open in FRegistry, so OpenParent must have succeeded before. With the
// default options a link is followed and counts only if its target can be reached.
bool TRegistryCore::ChildExists(const std::wstring& name, DWORD options) {
    TRegKey key;
    LSTATUS status =
        RegOpenKeyExW(FRegistry.CurrentKey(), name.c_str(), options, Mask(KEY_READ), key.Put());
    // A key we may not read still exists.
    return status == ERROR_SUCCESS || status == ERROR_ACCESS_DENIED;
}

bool TRegistryCore::CoreKeyExists(const std::wstring& location) {
    const TCloseOnExit close(FRegistry);
    std::wstring name;
    // The && keeps ChildExists from running without an open parent. For the hive root the name is
    // empty, and opening "" gives the parent key again, so the root counts as existing.
    return OpenParent(location, KEY_READ, name) && ChildExists(name);
}

bool TRegistryCore::CoreCreateKey(const std::wstring& location) {
    const TCloseOnExit close(FRegistry);
    std::wstring name;
    if (!OpenParent(location, KEY_WRITE, name))
        return false;
    TRegKey key;
    // Creates only the last key of the path, as a missing parent has already given false. An
    // existing key is simply opened, so that too is a success.
    Check(RegCreateKeyExW(FRegistry.CurrentKey(), name.c_str(), 0, nullptr, 0, Mask(KEY_WRITE),
                          nullptr, key.Put(), nullptr));
    return true;
}

bool TRegistryCore::CoreDeleteKey(const std::wstring& location) {
    const TCloseOnExit close(FRegistry);
    // The parent is opened with the access that the derived class passed to the constructor;
    // TWinRegistry asks for KEY_ALL_ACCESS.
    std::wstring name;
    // An empty name would be the hive root itself: never wiped.
    if (!OpenParent(location, FDeleteParentAccess, name) || name.empty())
        return false;
    // A link counts as itself, also when its target is gone.
    if (!ChildExists(name, REG_OPTION_OPEN_LINK))
        return false;
    // Returns only when the whole tree is gone; a failure inside raises and can leave part of the
    // tree deleted.
    DeleteTree(FRegistry.CurrentKey(), name, ViewFlag(FRegistryMode));
    return true;
}

bool TRegistryCore::CoreRenameKey(const std::wstring& location, const std::wstring& newName) {
    // "" would copy the key into its parent, "A\B" nest the copy in the key.
    if (!IsSiblingName(newName))
        Refuse(L"The new name of a key must be one key name");
    const TCloseOnExit close(FRegistry);
    std::wstring name;
    if (!OpenParent(location, KEY_ALL_ACCESS, name))
        return false;
    const REGSAM view = ViewFlag(FRegistryMode);
    HKEY parent = FRegistry.CurrentKey();
    // Renaming is done by copying to a sibling and deleting the original. The hive root, a missing
    // key and a new name already in use are all left alone, so an existing key is not merged into.
    if (!name.empty() && ChildExists(name) && !ChildExists(newName)) {
        // CopyChild has already refused any link it found before writing. False here means that
        // one appeared since, and raising keeps the original from being deleted after an
        // incomplete copy.
        if (!CopyChild(parent, name, newName, view, true))
            RefuseLink();
        DeleteTree(parent, name, view);
    }
    return ChildExists(newName);
}

std::wstring TRegistryCore::CoreCloneKey(const std::wstring& location) {
    const TCloseOnExit close(FRegistry);
    std::wstring name;
    if (!OpenParent(location, KEY_ALL_ACCESS, name) || name.empty())
        return L"";
    const REGSAM view = ViewFlag(FRegistryMode);
    HKEY parent = FRegistry.CurrentKey();
    if (!ChildExists(name))
        return L"";
    std::wstring cloneName;
    // Numbering starts at 2: for "App" with "App(2)" already present, the loop tries "App(2)",
    // then settles on "App(3)". A name whose key may not be read counts as taken.
    int number = 2;
    do
        cloneName = name + L"(" + std::to_wstring(number++) + L")";
    while (ChildExists(cloneName));
    // The result can be ignored because the original stays: links inside are merely left out of
    // the clone. Only a key that is itself a link is refused.
    CopyChild(parent, name, cloneName, view, false);
    return cloneName;
}

bool TRegistryCore::CoreMoveKey(const std::wstring& location, const std::wstring& newLocation,
                                bool alsoDelete) {
    // Resolving also sets FHive, which serves for the destination too: newLocation is taken as a
    // path below the hive of the source, and no hive name is looked for in it.
    const std::wstring source = OpenablePath(Resolve(location));
    const std::wstring destination = OpenablePath(newLocation);
    // Moving the hive root would copy the whole hive and then delete it.
    if (source.empty())
        return false;
    // Each of these would copy the key onto or into itself, and a move would
    // then delete what it copied.
    std::wstring rest;
    if (destination.empty())
        Refuse(L"No destination key given");
    if (SameKeyPath(source, destination))
        Refuse(L"The destination is the key itself");
    if (KeyPathBelow(destination, source, rest))
        Refuse(L"The destination lies inside the key");
    const TCloseOnExit close(FRegistry);
    std::wstring name;
    if (!OpenParent(location, KEY_ALL_ACCESS, name))
        return false;
    const REGSAM view = ViewFlag(FRegistryMode);
    HKEY parent = FRegistry.CurrentKey();
    TRegKey from, to;
    // A missing source is not an error: from stays empty, the destination key is still created and
    // the result is true. Other failures raise before anything is written.
    LSTATUS status = OpenAsItself(parent, name, KEY_READ | view, *from.Put());
    if (status != ERROR_SUCCESS && !IsMissing(status))
        Fail(status);
    if (from) {
        CheckCopySource(from.Get(), view, alsoDelete);
        // Into an ancestor, the copy of the sub-key on the way down from
        // there would land on the key itself.
        TRegKey overlap;
        // Take source "A\B\C" and destination "A": rest is "B\C". If the source holds a sub-key
        // "B\C" of its own, its copy would be written to "A\B\C", the very key being read.
        if (KeyPathBelow(source, destination, rest) &&
            OpenAsItself(from.Get(), rest, KEY_READ | view, *overlap.Put()) == ERROR_SUCCESS)
            Refuse(L"The copy would overwrite the key itself");
    }
    // The first write, placed after all the checks so that a refusal changes nothing. An existing
    // destination is opened and merged into.
    CreateChild(FHive, destination, view, to);
    if (from) {
        const bool complete = CopyTree(from.Get(), to.Get(), view);
        // The source handle is closed before the delete below, since an open handle would keep the
        // deleted key from disappearing.
        from.Reset();
        if (alsoDelete) {
            // Checked before DeleteTree, so a link that turned up during the copy leaves the
            // source in place.
            if (!complete)
                RefuseLink();
            DeleteTree(parent, name, view);
        }
    }
    return true;
}

std::vector<std::wstring> TRegistryCore::CoreGetKeyNames(const std::wstring& location) {
    const TCloseOnExit close(FRegistry);
    // A missing key gives an empty list, which looks the same as a key without sub-keys; other
    // failures to open raise.
    if (!OpenValueKey(location, KEY_READ, false))
        return {};
    return EnumNames(FRegistry.CurrentKey(), false);
}

std::vector<std::wstring> TRegistryCore::CoreGetValueNames(const std::wstring& location) {
    const TCloseOnExit close(FRegistry);
    if (!OpenValueKey(location, KEY_READ, false))
        return {};
    return EnumNames(FRegistry.CurrentKey(), true);
}

bool TRegistryCore::CoreGetValueExists(const std::wstring& location,
                                       const std::wstring& valueName) {
    const TCloseOnExit close(FRegistry);
    if (!OpenValueKey(location, KEY_READ, false))
        return false;
    // No type, data or size is requested, so only the presence of the value decides. An empty
    // valueName asks for the key's default value.
    LSTATUS status = RegQueryValueExW(FRegistry.CurrentKey(), valueName.c_str(), nullptr, nullptr,
                                      nullptr, nullptr);
    if (IsMissing(status))
        return false;
    Check(status);
    return true;
}

bool TRegistryCore::CoreDeleteValue(const std::wstring& location, const std::wstring& valueName) {
    const TCloseOnExit close(FRegistry);
    if (!OpenValueKey(location, KEY_WRITE, false))
        return false;
    LSTATUS status = RegDeleteValueW(FRegistry.CurrentKey(), valueName.c_str());
    // False says that there was nothing to delete, be it the key or the value that is missing.
    // Being refused the delete raises instead.
    if (IsMissing(status))
        return false;
    Check(status);
    return true;
}

TRegDataType TRegistryCore::CoreGetValueType(const std::wstring& location,
                                             const std::wstring& valueName) {
    const TCloseOnExit close(FRegistry);
    if (!OpenValueKey(location, KEY_READ, false))
        return TRegDataType::rdUnknown;
    DWORD type = REG_NONE;
    LSTATUS status = RegQueryValueExW(FRegistry.CurrentKey(), valueName.c_str(), nullptr, &type,
                                      nullptr, nullptr);
    if (IsMissing(status))
        return TRegDataType::rdUnknown;
    Check(status);
    return DataTypeOfKind(type);
}

bool TRegistryCore::CoreReadValue(const std::wstring& location, const std::wstring& valueName,
                                  std::uint32_t& kind, TBytes& data) {
    const TCloseOnExit close(FRegistry);
    if (!OpenValueKey(location, KEY_READ, false))
        return false;
    return ReadRaw(FRegistry.CurrentKey(), valueName, kind, data);
}

void TRegistryCore::CoreWriteValue(const std::wstring& location, const std::wstring& valueName,
                                   std::uint32_t kind, const TBytes& data) {
    const TCloseOnExit close(FRegistry);
    // With missingIsError on, this returns only when the key is open and raises otherwise, so its
    // result needs no test. The key is not created here.
    OpenValueKey(location, KEY_WRITE, true);
    WriteRaw(FRegistry.CurrentKey(), valueName, kind, data);
}

template <typename T>
T TRegistryCore::CoreReadDecoded(const std::wstring& location, const std::wstring& valueName,
                                 T missing,
                                 T (*decode)(std::uint32_t, const TBytes&, const std::wstring&)) {
    // Only a missing key or value gives the fallback. A value that exists goes to decode together
    // with its kind, so a kind that does not fit is for decode to deal with.
    std::uint32_t kind = 0;
    TBytes data;
    if (!CoreReadValue(location, valueName, kind, data))
        return missing;
    return decode(kind, data, valueName);
}

std::wstring TRegistryCore::CoreGetStringValue(const std::wstring& location,
                                               const std::wstring& valueName) {
    // The type must be spelled out: from L"" the compiler would deduce const wchar_t*, which
    // contradicts the std::wstring that DecodeString returns.
    return CoreReadDecoded<std::wstring>(location, valueName, L"", DecodeString);
}

std::int32_t TRegistryCore::CoreGetIntValue(const std::wstring& location,
                                            const std::wstring& valueName) {
    return CoreReadDecoded<std::int32_t>(location, valueName, 0, DecodeInteger);
}

double TRegistryCore::CoreGetBinaryDouble(const std::wstring& location,
                                          const std::wstring& valueName) {
    return CoreReadDecoded(location, valueName, 0.0, DecodeDouble);
}

TCurrency TRegistryCore::CoreGetCurrencyValue(const std::wstring& location,
                                              const std::wstring& valueName) {
    return CoreReadDecoded(location, valueName, TCurrency{}, DecodeCurrency);
}

std::wstring TRegistryCore::CoreGetValueAsString(const std::wstring& location,
                                                 const std::wstring& valueName) {
    // The type and the value are read by separate calls, each opening and closing the key, so no
    // guard is needed here. An integer 42 becomes "42". A missing value reports rdUnknown and ends
    // as the empty string through the string read; types not listed give "" as well.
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
    // A single read supplies both kind and data, so the text is formed from a matching pair even
    // if the value changes meanwhile.
    std::uint32_t kind = 0;
    TBytes data;
    if (!CoreReadValue(location, valueName, kind, data))
        return L"";
    return ValueAsText(kind, data);
}

} // namespace tesk
