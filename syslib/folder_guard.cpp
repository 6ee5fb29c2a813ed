#include "syslib/folder_guard.h"

#include "syslib/protected_folders.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace tesk {

namespace {

std::wstring FullPath(const std::wstring& path) {
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::wstring result(size, L'\0');
    size = GetFullPathNameW(path.c_str(), size, result.data(), nullptr);
    result.resize(size);
    return result;
}

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path)
        result = path;
    CoTaskMemFree(path);
    return result;
}

std::wstring Environment(const wchar_t* name) {
    wchar_t buffer[32768];
    const DWORD length = GetEnvironmentVariableW(name, buffer, 32768);
    return length > 0 && length < 32768 ? std::wstring(buffer, length) : std::wstring();
}

// The path with short names expanded, when it exists.
std::wstring LongPath(const std::wstring& path) {
    DWORD size = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (size == 0)
        return path;
    std::wstring result(size, L'\0');
    size = GetLongPathNameW(path.c_str(), result.data(), size);
    if (size == 0 || size >= result.size())
        return path;
    result.resize(size);
    return result;
}

// Where the path really is: every link along the way resolved, but the last
// part itself taken as it is (a link there is removed, not followed).
std::wstring FinalPath(const std::wstring& path) {
    HANDLE handle = CreateFileW(
        path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    std::wstring result(32768, L'\0');
    const DWORD length =
        GetFinalPathNameByHandleW(handle, result.data(), static_cast<DWORD>(result.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(handle);
    if (length == 0 || length >= result.size())
        return {};
    result.resize(length);
    return result;
}

} // namespace

std::vector<std::wstring> ProtectedFolders() {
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
    static const wchar_t* const variables[] = {
        L"SystemRoot",
        L"windir",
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
    std::vector<std::wstring> found;
    for (const KNOWNFOLDERID* id : known)
        found.push_back(KnownFolder(*id));
    for (const wchar_t* name : variables)
        found.push_back(Environment(name));
    found.push_back(Environment(L"HOMEDRIVE") + Environment(L"HOMEPATH"));
    wchar_t temporary[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
    if (length > 0 && length <= MAX_PATH)
        found.emplace_back(temporary, length);

    std::vector<std::wstring> folders;
    for (const std::wstring& folder : found) {
        if (NormalizeAbsolutePath(folder).empty())
            continue;
        folders.push_back(folder);
        const std::wstring longPath = LongPath(folder);
        if (longPath != folder)
            folders.push_back(longPath);
        const std::wstring finalPath = FinalPath(folder);
        if (!finalPath.empty())
            folders.push_back(finalPath);
    }
    return folders;
}

std::wstring FolderRemovalRefusal(const std::wstring& folder) {
    // Gathered once: the shell's folder lookups are slow, and they do not move during a run.
    static const std::vector<std::wstring> folders = ProtectedFolders();
    std::wstring refusal = tesk::FolderRemovalRefusal(folder, folders);
    if (!refusal.empty())
        return refusal;
    // The same folder under other names: short names, and links along the way.
    for (const std::wstring& alias : {LongPath(FullPath(folder)), FinalPath(folder)}) {
        if (alias.empty())
            continue;
        refusal = tesk::FolderRemovalRefusal(alias, folders);
        if (!refusal.empty())
            return refusal;
    }
    return {};
}

} // namespace tesk
