#include "syslib/folder_delete.h"

#include "syslib/protected_folders.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <stdexcept>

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

// The prefix that lifts the path length limit; it also turns off the
// parsing of "." and "..", so it goes on full paths only.
std::wstring ExtendedPath(const std::wstring& fullPath) {
    if (fullPath.rfind(L"\\\\?\\", 0) == 0)
        return fullPath;
    if (fullPath.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + fullPath.substr(2);
    return L"\\\\?\\" + fullPath;
}

void CheckUsablePath(const std::wstring& folder) {
    if (folder.empty())
        throw std::invalid_argument("The folder path is empty.");
    const size_t start = folder.rfind(L"\\\\?\\", 0) == 0 ? 4 : 0;
    for (size_t i = start; i < folder.size(); ++i) {
        const wchar_t c = folder[i];
        if (c < 32 || c == L'<' || c == L'>' || c == L'|' || c == L'"' || c == L'*' || c == L'?')
            throw std::invalid_argument("The folder path holds characters paths may not have.");
        if (c == L':' && i != start + 1)
            throw std::invalid_argument("The folder path has a format paths may not have.");
    }
}

bool IsLink(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Removes a junction, directory link or mount point as the link itself. The
// handle must show the link: a file system that resolves links on open
// hands over the target instead, and that stays untouched.
void RemoveLink(const std::wstring& path) {
    HANDLE handle =
        CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof(tag)) &&
        IsLink(tag.FileAttributes)) {
        if (tag.FileAttributes & FILE_ATTRIBUTE_READONLY) {
            FILE_BASIC_INFO basic{};
            basic.FileAttributes = tag.FileAttributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
            SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof(basic));
        }
        FILE_DISPOSITION_INFO disposition{TRUE};
        SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition));
    }
    CloseHandle(handle);
}

// Removes an emptied folder, or a link to one as the link itself.
void RemoveFolderEntry(const std::wstring& path, DWORD attributes) {
    if (IsLink(attributes)) {
        RemoveLink(path);
        return;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(path.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    RemoveDirectoryW(path.c_str());
}

void RemoveFileEntry(const std::wstring& path, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
}

// Walks the tree with an explicit stack, so that no nesting depth can
// exhaust the thread's stack, and one reused path buffer.
class TTreeDeleter {
public:
    explicit TTreeDeleter(std::wstring root) : FPath(std::move(root)) {}

    void DeleteContents() {
        if (!Open(0))
            return;
        while (!FLevels.empty()) {
            if (!FPending && !FindNextFileW(FLevels.back().Find, &FData)) {
                const TLevel done = FLevels.back();
                FLevels.pop_back();
                FindClose(done.Find);
                FPath.resize(done.Base);
                if (!FLevels.empty()) // the root folder is its caller's to remove
                    RemoveFolderEntry(FPath, done.Attributes);
                continue;
            }
            FPending = false;
            const wchar_t* name = FData.cFileName;
            if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)))
                continue;
            const size_t base = FLevels.back().Base;
            FPath.resize(base);
            FPath += L'\\';
            FPath += name;
            const DWORD attributes = FData.dwFileAttributes;
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                RemoveFileEntry(FPath, attributes);
            } else if (IsLink(attributes) || !Open(attributes)) {
                RemoveFolderEntry(FPath, attributes);
            }
        }
    }

private:
    struct TLevel {
        HANDLE Find;
        size_t Base;
        DWORD Attributes;
    };

    // Starts listing the folder at FPath; its first entry waits in FData.
    bool Open(DWORD attributes) {
        const size_t base = FPath.size();
        FPath += L"\\*";
        HANDLE find = FindFirstFileExW(FPath.c_str(), FindExInfoBasic, &FData,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        FPath.resize(base);
        if (find == INVALID_HANDLE_VALUE)
            return false;
        FLevels.push_back({find, base, attributes});
        FPending = true;
        return true;
    }

    std::wstring FPath;
    WIN32_FIND_DATAW FData{};
    bool FPending = false;
    std::vector<TLevel> FLevels;
};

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

void DeleteFolderTree(const std::wstring& folder) {
    CheckUsablePath(folder);
    const std::wstring full = FullPath(folder);
    if (full.empty())
        throw std::invalid_argument("The folder path has a format paths may not have.");
    std::wstring path = ExtendedPath(full);
    while (path.size() > 7 && path.back() == L'\\') // keep "\\?\C:\"
        path.pop_back();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        throw std::invalid_argument("The folder does not exist.");
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw std::invalid_argument("The path names a file, not a folder.");
    if (!IsLink(attributes))
        TTreeDeleter(path).DeleteContents();
    RemoveFolderEntry(path, attributes);
}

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
