#include "syslib/folder_delete.h"

#include "syslib/files.h"
#include "syslib/protected_folders.h"
#include "syslib/win_handles.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

// The few native calls that open a name relative to a folder handle and list
// a folder through its handle. MinGW's headers lack some of the types, so the
// declarations are made here, as small as they can be.
namespace tesk::nt {

using TStatus = LONG;

struct TUnicodeString {
    USHORT Length;
    USHORT MaximumLength;
    PWSTR Buffer;
};

struct TObjectAttributes {
    ULONG Length;
    HANDLE RootDirectory;
    TUnicodeString* ObjectName;
    ULONG Attributes;
    PVOID SecurityDescriptor;
    PVOID SecurityQualityOfService;
};

struct TIoStatusBlock {
    union {
        TStatus Status;
        PVOID Pointer;
    };
    ULONG_PTR Information;
};

// FILE_ID_FULL_DIR_INFORMATION
struct TListedEntry {
    ULONG NextEntryOffset;
    ULONG FileIndex;
    LARGE_INTEGER Times[4];
    LARGE_INTEGER EndOfFile;
    LARGE_INTEGER AllocationSize;
    ULONG FileAttributes;
    ULONG FileNameLength;
    ULONG EaSize;
    LARGE_INTEGER FileId;
    WCHAR FileName[1];
};

constexpr ULONG FileIdFullDirectoryInformation = 38;
constexpr ULONG FileInternalInformation = 6;

constexpr ULONG OpenExisting = 1;
constexpr ULONG DirectoryFile = 0x1;
constexpr ULONG SynchronousIo = 0x20;
constexpr ULONG NonDirectoryFile = 0x40;
constexpr ULONG DeleteOnClose = 0x1000;
constexpr ULONG OpenForBackupIntent = 0x4000;
constexpr ULONG OpenReparsePoint = 0x200000;

constexpr TStatus Success = 0;
constexpr TStatus NameInvalid = static_cast<TStatus>(0xC0000033);
constexpr TStatus CannotDelete = static_cast<TStatus>(0xC0000121);

} // namespace tesk::nt

extern "C" {
tesk::nt::TStatus NTAPI NtCreateFile(PHANDLE, ACCESS_MASK, tesk::nt::TObjectAttributes*,
                                     tesk::nt::TIoStatusBlock*, PLARGE_INTEGER, ULONG, ULONG, ULONG,
                                     ULONG, PVOID, ULONG);
tesk::nt::TStatus NTAPI NtQueryDirectoryFile(HANDLE, HANDLE, PVOID, PVOID,
                                             tesk::nt::TIoStatusBlock*, PVOID, ULONG, ULONG,
                                             BOOLEAN, tesk::nt::TUnicodeString*, BOOLEAN);
tesk::nt::TStatus NTAPI NtQueryInformationFile(HANDLE, tesk::nt::TIoStatusBlock*, PVOID, ULONG,
                                               ULONG);
}

namespace tesk {

namespace {

void CheckUsablePath(const std::wstring& folder) {
    if (folder.empty())
        throw std::invalid_argument("The folder path is empty.");
    const size_t forbidden = ForbiddenCharacterAt(folder);
    if (forbidden == std::wstring::npos)
        return;
    if (folder[forbidden] == L':')
        throw std::invalid_argument("The folder path has a format paths may not have.");
    throw std::invalid_argument("The folder path holds characters paths may not have.");
}

constexpr ACCESS_MASK FolderAccess =
    FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | DELETE | SYNCHRONIZE;
// For a folder that others hold open without sharing its deletion (a
// process working in it, say): its contents can still go.
constexpr ACCESS_MASK ListAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

constexpr DWORD SettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                     FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                     FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Opens the entry itself: a link in its place is opened as the link, never
// as what it points to. A relative name is taken in the folder of the handle,
// so no path is parsed again and no length limit applies.
// The handle holds the entry when the status is success, and nothing otherwise.
nt::TStatus OpenEntry(THandle& handle, HANDLE folder, std::wstring_view name, ACCESS_MASK access,
                      ULONG options) {
    handle.Reset();
    if (name.size() > 0x7FFF)
        return nt::NameInvalid;
    const USHORT bytes = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    nt::TUnicodeString text{bytes, bytes, const_cast<PWSTR>(name.data())};
    nt::TObjectAttributes object{sizeof(object), folder, &text, 0, nullptr, nullptr};
    nt::TIoStatusBlock status{};
    HANDLE opened = nullptr;
    const nt::TStatus result = NtCreateFile(
        &opened, access, &object, &status, nullptr, 0,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nt::OpenExisting,
        options | nt::OpenReparsePoint | nt::SynchronousIo | nt::OpenForBackupIntent, nullptr, 0);
    if (result == nt::Success)
        handle.Reset(opened);
    return result;
}

bool QueryFileId(HANDLE handle, LONGLONG& id) {
    nt::TIoStatusBlock status{};
    LARGE_INTEGER index{};
    if (NtQueryInformationFile(handle, &status, &index, sizeof(index),
                               nt::FileInternalInformation) != nt::Success)
        return false;
    id = index.QuadPart;
    return true;
}

// Junctions, directory and file links and mount points stand for another
// name; other reparse points (cloud placeholders, say) are the item itself.
bool IsLink(const FILE_ATTRIBUTE_TAG_INFO& tag) {
    return (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           IsReparseTagNameSurrogate(tag.ReparseTag);
}

// A read-only item refuses its deletion.
void MakeWritable(HANDLE handle, DWORD attributes) {
    if (!(attributes & FILE_ATTRIBUTE_READONLY))
        return;
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes & SettableAttributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
    if (basic.FileAttributes == 0)
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof(basic));
}

// The item goes when the handle is closed; one still in use stays.
void MarkForDeletion(HANDLE handle, DWORD attributes) {
    MakeWritable(handle, attributes);
    FILE_DISPOSITION_INFO disposition{TRUE};
    SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition));
}

// Deletes a file, or a file link as the link itself. A folder put in its
// place since the listing is left to a later pass.
void RemoveFile(HANDLE folder, std::wstring_view name, DWORD listed) {
    THandle handle;
    nt::TStatus status = nt::CannotDelete;
    if (!(listed & FILE_ATTRIBUTE_READONLY)) {
        status = OpenEntry(handle, folder, name, DELETE | SYNCHRONIZE,
                           nt::NonDirectoryFile | nt::DeleteOnClose);
        if (status == nt::Success)
            return; // closing the handle deletes the file
    }
    if (status == nt::CannotDelete) {
        status = OpenEntry(handle, folder, name,
                           DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                           nt::NonDirectoryFile);
        if (status == nt::Success)
            MarkForDeletion(handle.Get(), FILE_ATTRIBUTE_READONLY);
    }
}

// Empties and removes a tree with an explicit stack, so that no depth can
// exhaust the thread's stack. Every folder is opened relative to the handle
// of the one above it and checked by its own handle, so a folder swapped for
// a link after it was listed is not followed: the folder checked is the
// folder emptied.
class TTreeDeleter {
public:
    TTreeDeleter() : FBuffer(ListingBytes / sizeof(LONGLONG)) {}

    // `listed`: the attributes the path showed before it was opened.
    void Run(const std::wstring& ntPath, DWORD listed) {
        Enter(nullptr, ntPath, {listed, 0});
        while (!FLevels.empty()) {
            TLevel& level = FLevels.back();
            if (level.Next == level.Folders.size()) {
                Leave();
                continue;
            }
            const TFolder folder = std::move(level.Folders[level.Next++]);
            Enter(level.Handle.Get(), folder.Name, folder.Listed);
        }
    }

private:
    // Handles kept open below the top: every Window-th level, and the
    // Window deepest ones. The others are reopened when the delete returns
    // to them.
    static constexpr size_t Window = 64;
    static constexpr size_t ListingBytes = 64 * 1024;

    // What the listing showed of a folder. Its Id is the same 8-byte file
    // reference the handle gives; 0 when not known.
    struct TListed {
        DWORD Attributes;
        LONGLONG Id;
    };

    struct TFolder {
        std::wstring Name;
        TListed Listed;
    };

    struct TLevel {
        THandle Handle; // empty while parked, or once lost
        std::wstring Name;
        DWORD Attributes;
        LONGLONG Id;
        bool Deletable;
        std::vector<TFolder> Folders;
        size_t Next;
    };

    // Opens what was listed as a folder and deals with what the handle
    // shows: a link or a file is removed, a plain folder is listed.
    void Enter(HANDLE parent, const std::wstring& name, TListed listed) {
        THandle handle;
        bool deletable = true;
        if (OpenEntry(handle, parent, name, FolderAccess, nt::DirectoryFile) != nt::Success) {
            deletable = false;
            if (OpenEntry(handle, parent, name, ListAccess, nt::DirectoryFile) != nt::Success)
                return;
        }
        FILE_ATTRIBUTE_TAG_INFO tag{};
        LONGLONG id = 0;
        if (!GetFileInformationByHandleEx(handle.Get(), FileAttributeTagInfo, &tag, sizeof(tag)) ||
            !QueryFileId(handle.Get(), id))
            return;
        if (IsLink(tag)) {
            if (deletable)
                MarkForDeletion(handle.Get(), tag.FileAttributes); // gone when the handle closes
            return;
        }
        // A plain folder where a link was listed, or another folder than the
        // one listed: a file system that resolves links on open has handed
        // over the target, which is none of this tree's business.
        const bool resolved = (listed.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                              !(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
        if (!(tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) || resolved ||
            (listed.Id != 0 && listed.Id != id))
            return;
        ParkOutsideWindow();
        FLevels.push_back({std::move(handle), name, tag.FileAttributes, id, deletable, {}, 0});
        List(FLevels.back());
    }

    // Deletes the files of the folder at once; its folders wait, so that
    // the listing is done before anything below is opened.
    void List(TLevel& level) {
        for (BOOLEAN restart = TRUE;; restart = FALSE) {
            nt::TIoStatusBlock status{};
            if (NtQueryDirectoryFile(level.Handle.Get(), nullptr, nullptr, nullptr, &status,
                                     FBuffer.data(), ListingBytes,
                                     nt::FileIdFullDirectoryInformation, FALSE, nullptr,
                                     restart) != nt::Success)
                return; // no more entries, or the listing failed: both end it
            const char* at = reinterpret_cast<const char*>(FBuffer.data());
            for (;;) {
                const auto* entry = reinterpret_cast<const nt::TListedEntry*>(at);
                Take(level, *entry);
                if (entry->NextEntryOffset == 0)
                    break;
                at += entry->NextEntryOffset;
            }
        }
    }

    void Take(TLevel& level, const nt::TListedEntry& entry) {
        const std::wstring_view name(entry.FileName, entry.FileNameLength / sizeof(wchar_t));
        if (name == L"." || name == L"..")
            return;
        const DWORD attributes = entry.FileAttributes;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            level.Folders.push_back({std::wstring(name), {attributes, entry.FileId.QuadPart}});
        else
            RemoveFile(level.Handle.Get(), name, attributes);
    }

    // Removes the emptied folder and makes sure the one above has a handle.
    void Leave() {
        TLevel& level = FLevels.back();
        if (level.Handle && level.Deletable)
            MarkForDeletion(level.Handle.Get(), level.Attributes);
        FLevels.pop_back(); // closing the handle removes the folder
        if (!FLevels.empty() && !FLevels.back().Handle)
            Reopen(FLevels.size() - 1);
    }

    void ParkOutsideWindow() {
        const size_t depth = FLevels.size();
        if (depth <= Window || (depth - Window) % Window == 0)
            return;
        FLevels[depth - Window].Handle.Reset();
    }

    // Opens a parked level again from the nearest level kept open. Links on
    // the way may lead anywhere, so only the very folder that was parked is
    // taken; anything else loses the level, which then stays.
    void Reopen(size_t index) {
        TLevel& level = FLevels[index];
        const size_t anchor = index - index % Window;
        std::wstring path;
        for (size_t i = anchor + 1; i <= index; ++i) {
            if (!path.empty())
                path += L'\\';
            path += FLevels[i].Name;
        }
        THandle handle;
        if (OpenEntry(handle, FLevels[anchor].Handle.Get(), path,
                      level.Deletable ? FolderAccess : ListAccess,
                      nt::DirectoryFile) != nt::Success)
            return Lose(level);
        FILE_ATTRIBUTE_TAG_INFO tag{};
        LONGLONG id = 0;
        if (!GetFileInformationByHandleEx(handle.Get(), FileAttributeTagInfo, &tag, sizeof(tag)) ||
            !QueryFileId(handle.Get(), id) || IsLink(tag) || id != level.Id)
            return Lose(level);
        level.Handle = std::move(handle);
    }

    static void Lose(TLevel& level) {
        level.Folders.clear();
        level.Next = 0;
    }

    std::vector<LONGLONG> FBuffer; // aligned for the listing's 64-bit fields
    std::vector<TLevel> FLevels;
};

} // namespace

void DeleteFolderTree(const std::wstring& folder) {
    CheckUsablePath(folder);
    const std::wstring full = FullPathName(folder);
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
    // "\\?\" and "\??\" name the same, the latter without the Win32 layer.
    TTreeDeleter().Run(L"\\??\\" + path.substr(4), attributes);
}

} // namespace tesk
