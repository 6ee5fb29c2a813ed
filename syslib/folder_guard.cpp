#include "syslib/folder_guard.h"

#include "syslib/case_fold.h"
#include "syslib/files.h"
#include "syslib/filled_buffer.h"
#include "syslib/paths.h"
#include "syslib/win_handles.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>
#include <thread>

namespace tesk {

namespace {

// Unlike the others, the call counts the terminator also when it fits.
std::wstring ExpandedText(const std::wstring& text) {
    // FilledBuffer takes a length below the buffer size as a fit, so the terminator has to come
    // off. With the first 261 characters of room, a text of 260 reports 261 and becomes 260, a
    // fit; a text of 261 reports 262 and becomes 261, which asks for a larger buffer. 0 stays 0,
    // the sign of failure.
    return FilledBuffer([&text](wchar_t* buffer, DWORD size) -> DWORD {
        const DWORD written = ExpandEnvironmentStringsW(text.c_str(), buffer, size);
        return written == 0 ? 0 : written - 1;
    });
}

// Looks at the entry itself, so a link whose target is gone still counts as existing.
bool Exists(const std::wstring& normalized) {
    return GetFileAttributesW(ExtendedPath(normalized).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Where the path really is, with every link along the way resolved; the
// last part is resolved too only when asked (a delete removes a link there
// and leaves its target alone). Empty when it cannot be told.
std::wstring FinalPath(const std::wstring& normalized, bool followLastLink) {
    // Without FILE_FLAG_BACKUP_SEMANTICS CreateFileW does not open folders.
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (followLastLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    // Access 0 asks for no right to the contents, and sharing everything keeps the open from
    // getting in the way of other programs that use the folder.
    const TFileHandle file(CreateFileW(ExtendedPath(normalized).c_str(), 0,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, flags, nullptr));
    if (!file)
        return {};
    // The call returns the length without the terminator when the text fits and the size needed
    // with it otherwise, which is what FilledBuffer expects. The answer begins with "\\?\", so its
    // spelling differs from a plain path to the same folder.
    return FilledBuffer([&file](wchar_t* buffer, DWORD size) {
        return GetFinalPathNameByHandleW(file.Get(), buffer, size,
                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    });
}

// A folder on a network drive, a CD or a drive that is not there is not the
// local disk an install lives on.
std::wstring DriveRefusal(const std::wstring& folder, const std::wstring& normalized) {
    // GetDriveTypeW wants the root with its backslash: "D:\Apps\Tool" gives "D:\" here, and the
    // messages cut that to "D:".
    const std::wstring root = normalized.substr(0, 3);
    switch (GetDriveTypeW(root.c_str())) {
    case DRIVE_FIXED:
    case DRIVE_REMOVABLE:
    case DRIVE_RAMDISK:
        return {};
    case DRIVE_REMOTE:
        return QuotedPath(folder) + L" is on the network drive " + root.substr(0, 2) + L".";
    default:
        return QuotedPath(folder) + L" is on the drive " + root.substr(0, 2) +
               L", which is not a local disk.";
    }
}

// The drive is looked at again for an alias, since a link can lead from a local disk to another
// drive. The guard's reason goes first when both would object.
std::wstring LocationRefusal(const std::wstring& folder, const TRemovalGuard& guard) {
    std::wstring refusal = guard.Refusal(folder);
    if (refusal.empty())
        refusal = DriveRefusal(folder, NormalizeAbsolutePath(folder));
    return refusal;
}

// The same folder under another name: judged as that name, and said so.
std::wstring AliasRefusal(const std::wstring& folder, const std::wstring& alias,
                          const TRemovalGuard& guard) {
    // An empty alias means the lookup gave nothing, and the caller has already judged the folder's
    // own spelling. For a refused "C:\PROGRA~1" the text becomes: "C:\PROGRA~1" leads to
    // "C:\Program Files", followed by the refusal of the long name.
    if (alias.empty() || EqualIgnoringCase(alias, folder))
        return {};
    const std::wstring refusal = LocationRefusal(alias, guard);
    if (refusal.empty())
        return {};
    return QuotedPath(folder) + L" leads to " + QuotedPath(alias) + L". " + refusal;
}

// Each lookup of the gathering is a few calls to the system; the lookups are independent,
// and on two threads they take about half the time of one. Under Wine every further thread
// adds about a megabyte to the working set while it lives, for a few milliseconds less.
constexpr unsigned GatheringThreads = 2;

// Result i := lookup(i) for i below count, on up to GatheringThreads threads, each in a
// multi-threaded apartment of its own (the shell's lookups may need COM).
std::vector<std::wstring> GatherInParallel(std::size_t count,
                                           const std::function<std::wstring(std::size_t)>& lookup) {
    std::vector<std::wstring> results(count);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        for (std::size_t i; (i = next++) < count;)
            results[i] = lookup(i);
        if (SUCCEEDED(com))
            CoUninitialize();
    };
    std::vector<std::thread> threads;
    const std::size_t helpers = std::min<std::size_t>(GatheringThreads, count);
    for (std::size_t t = 1; t < helpers; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    return results;
}

// Gives "" when the system has no path for the id. KF_FLAG_DONT_VERIFY returns the path without
// checking that the folder is there.
std::wstring KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path)
        result = path;
    CoTaskMemFree(path);
    return result;
}

// The known folders the system lists, its own and those that programs have
// added. Empty when the known folder manager is not there.
std::vector<std::wstring> ListedKnownFolders() {
    std::vector<KNOWNFOLDERID> listed;
    {
        const TComScope com;
        TComPtr<IKnownFolderManager> manager;
        if (SUCCEEDED(CoCreateInstance(CLSID_KnownFolderManager, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_PPV_ARGS(manager.Put())))) {
            KNOWNFOLDERID* ids = nullptr;
            UINT count = 0;
            if (SUCCEEDED(manager->GetFolderIds(&ids, &count)) && ids) {
                listed.assign(ids, ids + count);
                CoTaskMemFree(ids);
            }
        }
    }
    // Each path by the shell's own lookup, which gives what the folder's object gives, and
    // under Wine also the paths of folders whose object has none.
    std::vector<std::wstring> paths = GatherInParallel(
        listed.size(), [&listed](std::size_t i) { return KnownFolder(listed[i]); });
    std::erase_if(paths, [](const std::wstring& path) { return path.empty(); });
    return paths;
}

// For a system without the known folder manager.
std::vector<std::wstring> CommonKnownFolders() {
    // Several ids can give the same path, such as the Program Files ones in a 64-bit program;
    // IsNew keeps one of them.
    static const KNOWNFOLDERID* const known[] = {
        &FOLDERID_Windows,
        &FOLDERID_System,
        &FOLDERID_SystemX86,
        &FOLDERID_ProgramFiles,
        &FOLDERID_ProgramFilesX86,
        &FOLDERID_ProgramFilesX64,
        &FOLDERID_ProgramFilesCommon,
        &FOLDERID_ProgramFilesCommonX86,
        &FOLDERID_ProgramFilesCommonX64,
        &FOLDERID_ProgramData,
        &FOLDERID_UserProfiles,
        &FOLDERID_Profile,
        &FOLDERID_Public,
        &FOLDERID_Desktop,
        &FOLDERID_PublicDesktop,
        &FOLDERID_Documents,
        &FOLDERID_PublicDocuments,
        &FOLDERID_Downloads,
        &FOLDERID_PublicDownloads,
        &FOLDERID_Music,
        &FOLDERID_Pictures,
        &FOLDERID_Videos,
        &FOLDERID_Favorites,
        &FOLDERID_RoamingAppData,
        &FOLDERID_LocalAppData,
        &FOLDERID_LocalAppDataLow,
        &FOLDERID_StartMenu,
        &FOLDERID_CommonStartMenu,
        &FOLDERID_Programs,
        &FOLDERID_CommonPrograms,
        &FOLDERID_Startup,
        &FOLDERID_CommonStartup,
        &FOLDERID_SendTo,
        &FOLDERID_Templates,
        &FOLDERID_CommonTemplates,
        &FOLDERID_Recent,
        &FOLDERID_Fonts,
        &FOLDERID_Links,
        &FOLDERID_SavedGames,
        &FOLDERID_Contacts,
        &FOLDERID_NetHood,
        &FOLDERID_PrintHood,
        &FOLDERID_Cookies,
        &FOLDERID_History,
        &FOLDERID_InternetCache,
        &FOLDERID_AdminTools,
        &FOLDERID_CommonAdminTools,
        &FOLDERID_CDBurning,
        &FOLDERID_UserProgramFiles,
    };
    std::vector<std::wstring> paths;
    for (const KNOWNFOLDERID* id : known)
        paths.push_back(KnownFolder(*id));
    return paths;
}

// The variables can point elsewhere than the known folders do, so both are gathered. Values that
// do not normalize to a path are dropped later, in IsNew.
std::vector<std::wstring> EnvironmentFolders() {
    static const wchar_t* const variables[] = {
        L"ProgramFiles",
        L"ProgramFiles(x86)",
        L"ProgramW6432",
        L"CommonProgramFiles",
        L"CommonProgramFiles(x86)",
        L"CommonProgramW6432",
        L"ProgramData",
        L"ALLUSERSPROFILE",
        L"PUBLIC",
        L"USERPROFILE",
        L"APPDATA",
        L"LOCALAPPDATA",
        L"TEMP",
        L"TMP",
    };
    std::vector<std::wstring> paths;
    for (const wchar_t* name : variables)
        paths.push_back(EnvironmentValue(name));
    // Neither half is a full path alone: "C:" and "\Users\Me" make "C:\Users\Me".
    paths.push_back(EnvironmentValue(L"HOMEDRIVE") + EnvironmentValue(L"HOMEPATH"));
    // GetTempPathW takes the size before the buffer, the reverse of FilledBuffer's order.
    paths.push_back(
        FilledBuffer([](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); }));
    // Per-user installs go below it; some systems do not list it as a known folder.
    const std::wstring localAppData = KnownFolder(FOLDERID_LocalAppData);
    // Without this check a missing folder would turn into the path "\Programs".
    if (!localAppData.empty())
        paths.push_back(localAppData + L"\\Programs");
    return paths;
}

// On a terminal server GetWindowsDirectoryW can return a folder private to the user, while
// GetSystemWindowsDirectoryW returns the shared one, so both are asked.
std::vector<std::wstring> WindowsFolders() {
    return {
        FilledBuffer(
            [](wchar_t* buffer, DWORD size) { return GetWindowsDirectoryW(buffer, size); }),
        FilledBuffer(
            [](wchar_t* buffer, DWORD size) { return GetSystemWindowsDirectoryW(buffer, size); }),
        KnownFolder(FOLDERID_Windows),
        EnvironmentValue(L"SystemRoot"),
        EnvironmentValue(L"windir"),
    };
}

const wchar_t ProfileListKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

// A text value of the profile list, with variables expanded.
std::wstring ProfileListText(HKEY key, const wchar_t* subKey, const wchar_t* name) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        // Set again on each pass, because RegGetValueW overwrites it with the bytes used or
        // needed.
        DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        const LSTATUS status =
            RegGetValueW(key, subKey, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                         nullptr, buffer.data(), &bytes);
        // The need comes in bytes: 600 bytes are 300 characters, so the buffer grows from 260 to
        // 301. A value at or beyond the limit ends as "" below.
        if (status == ERROR_MORE_DATA && bytes / sizeof(wchar_t) < FilledBufferLimit) {
            buffer.resize(bytes / sizeof(wchar_t) + 1);
            continue;
        }
        if (status != ERROR_SUCCESS)
            return {};
        // The byte count includes the terminator: "C:\Users" comes back as 18 bytes, 9 characters,
        // and the loop trims it to 8.
        buffer.resize(bytes / sizeof(wchar_t));
        while (!buffer.empty() && buffer.back() == L'\0')
            buffer.pop_back();
        // Expanded here also when written as plain text, as the system does.
        return ExpandedText(buffer);
    }
}

// What the registry says about profiles; a value that could not be read is "". ProgramData is kept
// apart from Shared as well, because AddSharedData builds a subfolder path from it.
struct TProfileList {
    std::vector<std::wstring> Profiles;
    std::vector<std::wstring> Shared; // the profiles root, Public, ProgramData
    std::wstring Default;
    std::wstring ProgramData;
};

TProfileList ReadProfileList() {
    TProfileList list;
    TRegKey opened;
    // KEY_WOW64_64KEY makes a 32-bit program read the 64-bit view too. If the key does not open,
    // the list stays empty and the other sources have to do.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, ProfileListKey, 0, KEY_READ | KEY_WOW64_64KEY,
                      opened.Put()) != ERROR_SUCCESS)
        return list;
    const HKEY key = opened.Get();
    for (const wchar_t* name : {L"ProfilesDirectory", L"Public", L"ProgramData"})
        list.Shared.push_back(ProfileListText(key, nullptr, name));
    list.Default = ProfileListText(key, nullptr, L"Default");
    list.ProgramData = ProfileListText(key, nullptr, L"ProgramData");
    wchar_t child[256];
    for (DWORD index = 0;; ++index) {
        // RegEnumKeyExW replaces the length with that of the name it found, so it is set afresh
        // for each key. Key names have at most 255 characters, which leaves one for the
        // terminator.
        DWORD length = 256;
        const LSTATUS status =
            RegEnumKeyExW(key, index, child, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA)
            continue; // no user's key has such a name
        if (status != ERROR_SUCCESS)
            break;
        list.Profiles.push_back(ProfileListText(key, child, L"ProfileImagePath"));
    }
    return list;
}

// The question is whether this user's folder lies in the listed profile, not the reverse. A
// profile that does not normalize matches nothing, and IsNew then drops it.
bool HoldsThisUsersProfile(const std::wstring& profile, const std::vector<std::wstring>& mine) {
    const std::wstring normalized = NormalizeAbsolutePath(profile);
    for (const std::wstring& each : mine)
        if (!normalized.empty() && PathIsWithin(NormalizeAbsolutePath(each), normalized))
            return true;
    return false;
}

// The locations as they are found, each one once whatever its spelling.
struct TGathered {
    TProtectedLocations Locations;
    std::set<std::wstring> Seen;

    // The normalized, upper-cased path serves as the key alone; the lists keep the path as it was
    // spelled. The kind goes in front, so "C:\Windows" can stand once as a folder ("FC:\WINDOWS")
    // and once as a tree ("TC:\WINDOWS").
    bool IsNew(const std::wstring& path, wchar_t kind) {
        const std::wstring normalized = NormalizeAbsolutePath(path);
        if (normalized.empty())
            return false;
        std::wstring key(1, kind);
        for (wchar_t c : normalized)
            key += SimpleUpperCase(c);
        return Seen.insert(key).second;
    }
};

void AddFolder(TGathered& gathered, const std::wstring& path) {
    if (gathered.IsNew(path, L'F'))
        gathered.Locations.Folders.push_back(path);
}

// A tree found again keeps the label it was first given, so the order of the calls decides which
// one the user reads.
void AddTree(TGathered& gathered, const std::wstring& path, const std::wstring& label) {
    if (gathered.IsNew(path, L'T'))
        gathered.Locations.Trees.push_back({path, label});
}

void AddProfiles(TGathered& locations, const TProfileList& list) {
    const std::vector<std::wstring> mine = {KnownFolder(FOLDERID_Profile),
                                            EnvironmentValue(L"USERPROFILE")};
    for (const std::wstring& profile : list.Profiles) {
        // This user's own profile only as a folder: per-user installs live in it.
        if (HoldsThisUsersProfile(profile, mine))
            AddFolder(locations, profile);
        else
            AddTree(locations, profile, L"another user's profile");
    }
    AddTree(locations, list.Default, L"the profile for new users");
    for (const std::wstring& shared : list.Shared)
        AddFolder(locations, shared);
}

void AddSharedData(TGathered& locations, const TProfileList& list) {
    const std::wstring programData[] = {KnownFolder(FOLDERID_ProgramData),
                                        EnvironmentValue(L"ProgramData"),
                                        EnvironmentValue(L"ALLUSERSPROFILE"), list.ProgramData};
    // The tree is the Microsoft subfolder, not the whole of ProgramData, which AddProfiles adds as
    // a folder through Shared. An empty value would otherwise become "\Microsoft".
    for (const std::wstring& folder : programData)
        if (!folder.empty())
            AddTree(locations, folder + L"\\Microsoft", L"Windows' shared data folder");
}

// A local path under its long name, or where it really is; a network one is
// left alone, as asking a server could take long.
std::wstring OtherName(const std::wstring& path, bool resolved) {
    if (ClassifyPath(path) != TPathKind::Local)
        return {};
    const std::wstring normalized = NormalizeAbsolutePath(path);
    return resolved ? FinalPath(normalized, true) : LongPathName(normalized);
}

void AddOtherNames(TGathered& gathered) {
    const std::vector<std::wstring> folders = gathered.Locations.Folders;
    const std::vector<TProtectedTree> trees = gathered.Locations.Trees;
    // Two names for each folder, then two for each tree.
    const std::vector<std::wstring> names =
        GatherInParallel(2 * (folders.size() + trees.size()), [&folders, &trees](std::size_t i) {
            const std::size_t at = i / 2;
            const std::wstring& path =
                at < folders.size() ? folders[at] : trees[at - folders.size()].Path;
            return OtherName(path, i % 2 == 1);
        });
    for (std::size_t at = 0; at < folders.size(); ++at)
        for (std::size_t which = 0; which < 2; ++which)
            AddFolder(gathered, names[2 * at + which]);
    for (std::size_t at = 0; at < trees.size(); ++at)
        for (std::size_t which = 0; which < 2; ++which)
            AddTree(gathered, names[2 * (folders.size() + at) + which], trees[at].Label);
}

} // namespace

TProtectedLocations MachineProtectedLocations() {
    TGathered locations;
    std::vector<std::wstring> known = ListedKnownFolders();
    if (known.empty())
        known = CommonKnownFolders();
    for (const std::wstring& folder : known)
        AddFolder(locations, folder);
    for (const std::wstring& folder : EnvironmentFolders())
        AddFolder(locations, folder);
    for (const std::wstring& folder : WindowsFolders())
        AddTree(locations, folder, L"the Windows folder");
    const TProfileList profiles = ReadProfileList();
    AddSharedData(locations, profiles);
    AddProfiles(locations, profiles);
    // Has to come last: it looks up other names for what has been gathered by then.
    AddOtherNames(locations);
    return locations.Locations;
}

// Returns "" when nothing speaks against removing the folder. The checks run from the name as
// given to the place it resolves to, and each later one relies on the earlier ones having passed.
std::wstring MachineFolderRemovalRefusal(const std::wstring& folder, const TRemovalGuard& guard) {
    std::wstring refusal = guard.Refusal(folder);
    if (!refusal.empty())
        return refusal;
    // The delete works on the system's full path of the folder.
    const std::wstring full = FullPathName(folder);
    // The system may read a name differently from how it is written: it drops a trailing dot, for
    // example, so "C:\Windows." becomes "C:\Windows".
    refusal = AliasRefusal(folder, full, guard);
    if (!refusal.empty())
        return refusal;
    const std::wstring normalized = NormalizeAbsolutePath(full.empty() ? folder : full);
    // Comes before the long name and the final path, so that a network drive is refused without
    // its server being asked for either.
    refusal = DriveRefusal(folder, normalized);
    if (!refusal.empty())
        return refusal;
    refusal = AliasRefusal(folder, LongPathName(normalized), guard);
    if (!refusal.empty())
        return refusal;
    const std::wstring finalPath = FinalPath(normalized, false);
    refusal = AliasRefusal(folder, finalPath, guard);
    if (!refusal.empty())
        return refusal;
    // AliasRefusal passes over an empty final path, so without this test a failed lookup would
    // count as consent. A folder that does not exist is let through, as there is nothing to
    // remove.
    if (finalPath.empty() && Exists(normalized))
        return L"Where " + QuotedPath(folder) + L" really is cannot be told.";
    return {};
}

std::wstring FolderRemovalRefusal(const std::wstring& folder) {
    // Gathered once: the shell's folder lookups are slow, and they do not move during a run.
    static const TRemovalGuard guard(MachineProtectedLocations());
    // The guard is built by the first call, and the language makes other threads wait until it is
    // ready. Changes to the environment or the registry after that are not seen.
    return MachineFolderRemovalRefusal(folder, guard);
}

} // namespace tesk
