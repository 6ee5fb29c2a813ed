#include "syslib/folder_delete.h"

#include <windows.h>

#include <stdexcept>
#include <vector>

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

} // namespace tesk
