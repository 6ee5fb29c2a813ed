#include "syslib/folder_delete.h"

#include "syslib/files.h"
#include "syslib/install_location.h"
#include "syslib/protected_folders.h"
#include "syslib/registry_core.h"
#include "syslib/win_handles.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string_view>
#include <thread>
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

constexpr ULONG ObjectNameInformation = 1;

constexpr TStatus Success = 0;
constexpr TStatus NameInvalid = static_cast<TStatus>(0xC0000033);
constexpr TStatus NameNotFound = static_cast<TStatus>(0xC0000034);
constexpr TStatus PathNotFound = static_cast<TStatus>(0xC000003A);
constexpr TStatus DeletePending = static_cast<TStatus>(0xC0000056);
constexpr TStatus BufferOverflow = static_cast<TStatus>(0x80000005);
constexpr TStatus InfoLengthMismatch = static_cast<TStatus>(0xC0000004);
constexpr TStatus BufferTooSmall = static_cast<TStatus>(0xC0000023);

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
tesk::nt::TStatus NTAPI NtQueryObject(HANDLE, ULONG, PVOID, ULONG, PULONG);
ULONG NTAPI RtlNtStatusToDosError(tesk::nt::TStatus);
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

constexpr size_t ListingBytes = 64 * 1024;

constexpr DWORD SettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                     FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                     FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Opens the entry itself: a link in its place is opened as the link, never
// as what it points to, where the file system allows. A relative name is
// taken in the folder of the handle, so no path is parsed again and no
// length limit applies. Never with delete-on-close: a file system that
// resolves links on open would delete the target when the handle closes,
// before anything could check where the handle leads.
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

// Gone since the listing: nothing left to report.
bool Vanished(nt::TStatus status) {
    return status == nt::NameNotFound || status == nt::PathNotFound || status == nt::DeletePending;
}

unsigned long SystemError(nt::TStatus status) {
    return RtlNtStatusToDosError(status);
}

nt::TStatus QueryFileId(HANDLE handle, LONGLONG& id) {
    nt::TIoStatusBlock status{};
    LARGE_INTEGER index{};
    const nt::TStatus result =
        NtQueryInformationFile(handle, &status, &index, sizeof(index), nt::FileInternalInformation);
    id = index.QuadPart;
    return result;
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

// The item goes when the handle is closed; one still in use stays. The
// system's error, or 0.
unsigned long MarkForDeletion(HANDLE handle, DWORD attributes) {
    MakeWritable(handle, attributes);
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition)))
        return 0;
    return GetLastError();
}

// The name of what a handle leads to, in the system's own form. One buffer
// serves every query: a file is checked before it goes.
class TFinalName {
public:
    TFinalName() : FBuffer(InitialBytes / sizeof(LONGLONG)) {}

    // Empty when the system cannot tell.
    std::wstring_view Of(HANDLE handle) {
        for (;;) {
            ULONG needed = 0;
            const ULONG bytes = static_cast<ULONG>(FBuffer.size() * sizeof(LONGLONG));
            const nt::TStatus status =
                NtQueryObject(handle, nt::ObjectNameInformation, FBuffer.data(), bytes, &needed);
            if (status == nt::Success) {
                const auto* name = reinterpret_cast<const nt::TUnicodeString*>(FBuffer.data());
                return {name->Buffer, name->Length / sizeof(wchar_t)};
            }
            // Not every system tells the size it needs: the buffer grows up
            // to what the longest name takes.
            const bool tooSmall = status == nt::InfoLengthMismatch ||
                                  status == nt::BufferOverflow || status == nt::BufferTooSmall;
            if (!tooSmall || bytes >= LongestNameBytes)
                return {};
            FBuffer.resize(std::max<size_t>(needed, 2 * size_t(bytes)) / sizeof(LONGLONG) + 1);
        }
    }

private:
    static constexpr size_t InitialBytes = 4096;
    static constexpr ULONG LongestNameBytes = 0x10000 + 64;
    std::vector<LONGLONG> FBuffer; // aligned for the name's header
};

// Whether the handle's name is the folder's name followed by the entry's:
// a file system that resolves a link on open hands over its target, whose
// name is another.
bool NamedAsListed(std::wstring_view actual, std::wstring_view folder, std::wstring_view entry) {
    if (folder.empty())
        return false;
    const size_t separator = folder.back() == L'\\' ? 0 : 1;
    return actual.size() == folder.size() + separator + entry.size() &&
           actual.substr(0, folder.size()) == folder &&
           (separator == 0 || actual[folder.size()] == L'\\') &&
           actual.substr(folder.size() + separator) == entry;
}

// What became of a file.
struct TFileOutcome {
    bool Left = false;
    bool Link = false;
    unsigned long Error = 0;
};

// Deletes a file, or a file link as the link itself, through a handle that
// shows the very entry listed in `folder`, named `folderName` by handle. A
// folder put in its place since the listing stays, and so does another file
// than the one listed (`listedId`, 0 when not known).
TFileOutcome RemoveFile(HANDLE folder, std::wstring_view folderName, std::wstring_view name,
                        DWORD listedAttributes, LONGLONG listedId, TFinalName& finalName) {
    const bool readOnly = listedAttributes & FILE_ATTRIBUTE_READONLY;
    THandle handle;
    const nt::TStatus status = OpenEntry(
        handle, folder, name,
        DELETE | SYNCHRONIZE | (readOnly ? FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES : 0),
        nt::NonDirectoryFile);
    if (status != nt::Success)
        return {!Vanished(status), false, Vanished(status) ? 0 : SystemError(status)};
    // Asking for the id also leaves the file's descriptor with this process
    // under Wine: its blocks are then freed when this thread closes it, not
    // by the one server thread that every request of every thread waits for.
    LONGLONG id = 0;
    if (const nt::TStatus queried = QueryFileId(handle.Get(), id); queried != nt::Success)
        return {true, false, SystemError(queried)};
    if ((listedId != 0 && id != listedId) ||
        !NamedAsListed(finalName.Of(handle.Get()), folderName, name))
        return {true, true, 0};
    const unsigned long error =
        MarkForDeletion(handle.Get(), readOnly ? FILE_ATTRIBUTE_READONLY : 0);
    return {error != 0, false, error};
}

// Calls `take` for every entry the folder lists, "." and ".." left out.
template <typename TTake>
void ForEachEntry(HANDLE folder, std::vector<LONGLONG>& buffer, TTake take) {
    const ULONG bytes = static_cast<ULONG>(buffer.size() * sizeof(LONGLONG));
    for (BOOLEAN restart = TRUE;; restart = FALSE) {
        nt::TIoStatusBlock status{};
        if (NtQueryDirectoryFile(folder, nullptr, nullptr, nullptr, &status, buffer.data(), bytes,
                                 nt::FileIdFullDirectoryInformation, FALSE, nullptr,
                                 restart) != nt::Success)
            return; // no more entries, or the listing failed: both end it
        const char* at = reinterpret_cast<const char*>(buffer.data());
        for (;;) {
            const auto* entry = reinterpret_cast<const nt::TListedEntry*>(at);
            const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..")
                take(name, *entry);
            if (entry->NextEntryOffset == 0)
                break;
            at += entry->NextEntryOffset;
        }
    }
}

// "\??\C:\x" for a usable path; "" when the path has no full form.
std::wstring NativePath(const std::wstring& folder, std::wstring& userPath) {
    userPath = FullPathName(folder);
    if (userPath.empty())
        return {};
    std::wstring path = ExtendedPath(userPath);
    while (path.size() > 7 && path.back() == L'\\') // keep "\\?\C:\"
        path.pop_back();
    while (userPath.size() > 3 && userPath.back() == L'\\')
        userPath.pop_back();
    // "\\?\" and "\??\" name the same, the latter without the Win32 layer.
    return L"\\??\\" + path.substr(4);
}

// Empties and removes a tree with an explicit stack, so that no depth can
// exhaust the thread's stack. Every folder is opened relative to the handle
// of the one above it and checked by its own handle, so a folder swapped for
// a link after it was listed is not followed: the folder checked is the
// folder emptied. Every file is checked the same way before it is marked.
// The caller's thread walks and lists while a few threads delete the files
// listed so far, of any folder: under Wine each request waits for the
// server, and the waits overlap. A folder goes once everything in it has
// gone, on whichever thread saw the last of it go.
class TTreeDeleter {
public:
    TTreeDeleter(std::wstring userPath, const std::vector<std::wstring>& lastFiles,
                 const TFolderDeleteControl& control)
        : FUserPath(std::move(userPath)), FLastFiles(lastFiles), FControl(control),
          FBuffer(ListingBytes / sizeof(LONGLONG)) {}

    ~TTreeDeleter() {
        {
            std::lock_guard lock(FMutex);
            FStop = true;
            FBatches.clear(); // what was not begun stays untouched
        }
        FWork.notify_all();
        for (std::thread& thread : FThreads)
            thread.join();
    }

    // `listed`: the attributes the path showed before it was opened.
    TFolderDeleteResult Run(const std::wstring& ntPath, DWORD listed) {
        Enter(ntPath, {listed, 0});
        while (!FLevels.empty()) {
            if (Cancelled()) {
                FResult.Cancelled = true;
                break;
            }
            TLevel& level = FLevels.back();
            if (level.Next == level.Folders.size()) {
                Leave();
                continue;
            }
            const TEntry folder = std::move(level.Folders[level.Next++]);
            Enter(folder.Name, folder.Listed);
        }
        // Cancelled, the files in hand are finished and every folder still
        // open closes unmarked, so it stays.
        WaitUntil([&] { return FInFlight == 0; });
        FLevels.clear();
        if (FControl.Progress)
            FControl.Progress(FRemoved.load());
        KeepFirstRecords();
        for (TRecord& record : FRecords)
            FResult.Left.push_back(std::move(record.Item));
        return std::move(FResult);
    }

private:
    // Files between two progress reports.
    static constexpr size_t ProgressEvery = 64;
    static constexpr size_t MaxThreads = 4;
    // A thread pays off only with enough files to share: each one costs about a
    // megabyte under Wine, and a small tree is gone before it has started.
    static constexpr size_t FilesPerThread = 32;
    // Files listed but not begun, past which the walk deletes files itself
    // instead of listing more: enough to keep every thread busy while the
    // next folder is listed, and few handles held for folders waiting.
    static constexpr size_t Ahead = 64;

    bool Cancelled() const { return FControl.Cancel && FControl.Cancel->load(); }

    // On a file's thread, once the file is gone.
    void CountRemoved() {
        const size_t removed = FRemoved.fetch_add(1) + 1;
        if (removed % ProgressEvery == 0 && FControl.Progress)
            FControl.Progress(removed);
    }

    // Handles kept open below the top: every Window-th level, and the
    // Window deepest ones. The others are reopened when the delete returns
    // to them.
    static constexpr size_t Window = 64;

    // What the listing showed of an entry. Its Id is the same 8-byte file
    // reference the handle gives; 0 when not known.
    struct TListed {
        DWORD Attributes;
        LONGLONG Id;
    };

    struct TEntry {
        std::wstring Name;
        TListed Listed;
    };

    // Where an item comes in the walk: the files of a folder share a step,
    // in the order listed.
    struct TOrder {
        unsigned long long Step = 0;
        size_t Index = 0;
        auto operator<=>(const TOrder&) const = default;
    };

    // A folder entered, until it has gone or stays.
    struct TNode {
        std::shared_ptr<TNode> Parent; // none for the tree's own folder
        std::wstring Name;
        THandle Handle; // empty while parked, once lost, or once closed
        std::wstring FinalName;
        DWORD Attributes = 0;
        unsigned long ListOnly = 0; // why the folder itself cannot go; 0 when it can
        std::vector<TEntry> Files;  // being deleted
        TOrder FilesOrder;
        // Guarded by the deleter's mutex:
        size_t Pending = 1; // the walk's stay, the files in hand, the folders not yet gone
        size_t FilesPending = 0;
        size_t Left = 0; // items left in it and below
        TOrder LeaveOrder;
    };

    struct TLevel {
        std::shared_ptr<TNode> Node;
        LONGLONG Id;
        std::vector<TEntry> Folders;
        size_t Next;
    };

    // The files of a folder not yet begun, from Next on.
    struct TBatch {
        std::shared_ptr<TNode> Node;
        size_t Next;
    };

    struct TRecord {
        TOrder Order;
        TLeftItem Item;
    };

    void Serve() {
        TFinalName finalName;
        std::unique_lock lock(FMutex);
        for (;;) {
            FWork.wait(lock, [&] { return FStop || !FBatches.empty(); });
            if (FStop)
                return;
            RunFile(lock, finalName);
        }
    }

    // Deletes the next file waiting. Called and returns with the lock held.
    void RunFile(std::unique_lock<std::mutex>& lock, TFinalName& finalName) {
        TBatch& batch = FBatches.front();
        std::shared_ptr<TNode> node = batch.Node;
        const size_t index = batch.Next++;
        if (batch.Next == node->Files.size())
            FBatches.pop_front();
        --FQueued;
        lock.unlock();
        const TFileOutcome outcome = DeleteListedFile(*node, index, finalName);
        lock.lock();
        if (outcome.Left)
            RecordIn(node.get(), {node->FilesOrder.Step, index}, node->Files[index].Name, false,
                     outcome.Link, outcome.Error);
        if (--node->FilesPending == 0)
            FQuiet.notify_all();
        Release(std::move(node), lock);
        if (--FInFlight == 0)
            FQuiet.notify_all();
    }

    TFileOutcome DeleteListedFile(const TNode& node, size_t index, TFinalName& finalName) {
        // Nothing may escape a thread; a file not checked stays.
        try {
            if (Cancelled())
                return {}; // not touched, so not listed as left
            const TEntry& file = node.Files[index];
            const TFileOutcome outcome =
                RemoveFile(node.Handle.Get(), node.FinalName, file.Name, file.Listed.Attributes,
                           file.Listed.Id, finalName);
            if (!outcome.Left)
                CountRemoved();
            return outcome;
        } catch (const std::bad_alloc&) {
            return {true, false, ERROR_NOT_ENOUGH_MEMORY};
        }
    }

    // Hands the folder's files to the threads. The folder's handle stays
    // open until every one is done.
    void Submit(const std::shared_ptr<TNode>& node, std::vector<TEntry>& files) {
        if (files.empty())
            return;
        {
            std::lock_guard lock(FMutex);
            FBatches.push_back({node, 0});
            node->Files = std::move(files);
            node->FilesOrder = {++FStep, 0};
            const size_t count = node->Files.size();
            node->FilesPending += count;
            node->Pending += count;
            FQueued += count;
            FInFlight += count;
            FSubmitted += count;
        }
        files.clear();
        AddThreads();
        FWork.notify_all();
    }

    // Only the walk's thread starts threads. Without any, it deletes every
    // file itself while it waits.
    void AddThreads() {
        const size_t wanted = std::min(
            {MaxThreads, size_t{std::thread::hardware_concurrency()}, FSubmitted / FilesPerThread});
        try {
            while (FThreads.size() < wanted)
                FThreads.emplace_back([this] { Serve(); });
        } catch (const std::exception&) {
        }
    }

    // Waits on the caller's thread, which deletes waiting files meanwhile.
    template <typename TReady>
    void WaitUntil(TReady ready) {
        std::unique_lock lock(FMutex);
        while (!ready()) {
            if (!FBatches.empty())
                RunFile(lock, FFinalName);
            else
                FQuiet.wait(lock);
        }
    }

    // One thing the folder waited for is done. An emptied folder goes, and
    // may be the last thing the one above waited for. Lock held.
    void Release(std::shared_ptr<TNode> node, std::unique_lock<std::mutex>& lock) {
        while (--node->Pending == 0 && node->Parent) {
            RemoveFolder(*node, lock);
            node->Parent->Left += node->Left;
            node = std::shared_ptr<TNode>(node->Parent);
        }
        if (!node->Parent)
            FQuiet.notify_all(); // the walk waits for the tree's own folder
    }

    // Marks the emptied folder; closing its handle removes it. Lock held,
    // and let go for the requests.
    void RemoveFolder(TNode& node, std::unique_lock<std::mutex>& lock) {
        const bool mark = node.Handle && !Cancelled();
        lock.unlock();
        unsigned long error = 0;
        if (mark)
            error =
                node.ListOnly ? node.ListOnly : MarkForDeletion(node.Handle.Get(), node.Attributes);
        node.Handle.Reset();
        lock.lock();
        // A folder that stays because of what it holds is told by that.
        if (error && node.Left == 0)
            RecordIn(&node, node.LeaveOrder, {}, true, false, error);
    }

    // The path of the item as the caller wrote the tree's: the folder's, or
    // the named entry's in it; the tree's own without a folder.
    std::wstring PathOf(const TNode* node, std::wstring_view name) const {
        if (!node)
            return FUserPath;
        std::vector<const TNode*> chain;
        for (; node->Parent; node = node->Parent.get())
            chain.push_back(node);
        std::wstring path = FUserPath;
        for (auto at = chain.rbegin(); at != chain.rend(); ++at)
            path.append(L"\\").append((*at)->Name);
        if (!name.empty())
            path.append(L"\\").append(name);
        return path;
    }

    // Something left in `node`, or the tree's own folder when there is none.
    // Lock held.
    void RecordIn(TNode* node, TOrder order, std::wstring_view name, bool folder, bool link,
                  unsigned long error) {
        if (node)
            ++node->Left;
        ++FResult.LeftCount;
        // Wanting memory, the item still counts; only its line is lost.
        try {
            FRecords.push_back({order, {PathOf(node, name), folder, link, error}});
            if (FRecords.size() >= 2 * TFolderDeleteResult::MaxListed)
                KeepFirstRecords();
        } catch (const std::bad_alloc&) {
        }
    }

    // The walk's own finds, in the order met.
    void RecordEntry(TNode* node, std::wstring_view name, bool folder, bool link,
                     unsigned long error) {
        std::lock_guard lock(FMutex);
        RecordIn(node, {++FStep, 0}, name, folder, link, error);
    }

    void KeepFirstRecords() {
        std::sort(FRecords.begin(), FRecords.end(),
                  [](const TRecord& a, const TRecord& b) { return a.Order < b.Order; });
        if (FRecords.size() > TFolderDeleteResult::MaxListed)
            FRecords.erase(FRecords.begin() + TFolderDeleteResult::MaxListed, FRecords.end());
    }

    // Opens what was listed as a folder and deals with what the handle
    // shows: a link is removed as the link, a plain folder is listed, and
    // anything that leads elsewhere is left.
    void Enter(const std::wstring& name, TListed listed) {
        const std::shared_ptr<TNode> parent = FLevels.empty() ? nullptr : FLevels.back().Node;
        const HANDLE parentHandle = parent ? parent->Handle.Get() : nullptr;
        THandle handle;
        unsigned long listOnly = 0;
        nt::TStatus status = OpenEntry(handle, parentHandle, name, FolderAccess, nt::DirectoryFile);
        if (status != nt::Success) {
            listOnly = SystemError(status);
            status = OpenEntry(handle, parentHandle, name, ListAccess, nt::DirectoryFile);
            if (status != nt::Success) {
                if (!Vanished(status))
                    RecordEntry(parent.get(), name, true, false, SystemError(status));
                return;
            }
        }
        FILE_ATTRIBUTE_TAG_INFO tag{};
        if (!GetFileInformationByHandleEx(handle.Get(), FileAttributeTagInfo, &tag, sizeof(tag)))
            return RecordEntry(parent.get(), name, true, false, GetLastError());
        LONGLONG id = 0;
        status = QueryFileId(handle.Get(), id);
        if (status != nt::Success)
            return RecordEntry(parent.get(), name, true, false, SystemError(status));
        if (IsLink(tag)) {
            const unsigned long error =
                listOnly ? listOnly : MarkForDeletion(handle.Get(), tag.FileAttributes);
            if (error)
                RecordEntry(parent.get(), name, true, false, error);
            return; // gone when the handle closes
        }
        // A plain folder where a link was listed, another folder than the one
        // listed, or one named otherwise than its place: a file system that
        // resolves links on open has handed over the target, which is none
        // of this tree's business.
        std::wstring finalName(FFinalName.Of(handle.Get()));
        const bool resolved = (listed.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                              !(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
        if (resolved || (listed.Id != 0 && listed.Id != id) || finalName.empty() ||
            (parent && !NamedAsListed(finalName, parent->FinalName, name)))
            return RecordEntry(parent.get(), name, true, true, 0);
        if (!(tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return RecordEntry(parent.get(), name, true, false, ERROR_DIRECTORY);
        ParkOutsideWindow();
        auto node = std::make_shared<TNode>();
        node->Parent = parent;
        node->Name = name;
        node->Handle = std::move(handle);
        node->FinalName = std::move(finalName);
        node->Attributes = tag.FileAttributes;
        node->ListOnly = listOnly;
        FLevels.push_back({node, id, {}, 0});
        if (parent) {
            std::lock_guard lock(FMutex);
            ++parent->Pending;
        }
        TLevel& level = FLevels.back();
        std::vector<TEntry> files;
        ForEachEntry(
            node->Handle.Get(), FBuffer,
            [&](std::wstring_view entryName, const nt::TListedEntry& entry) {
                Take(level, files, entryName, {entry.FileAttributes, entry.FileId.QuadPart});
            });
        Submit(node, files);
        WaitUntil([&] { return FQueued <= Ahead; });
    }

    // Sorts what the folder lists: its files go to the threads once the
    // listing is done, its folders wait their turn.
    void Take(TLevel& level, std::vector<TEntry>& files, std::wstring_view name, TListed listed) {
        if (listed.Attributes & FILE_ATTRIBUTE_DIRECTORY)
            level.Folders.push_back({std::wstring(name), listed});
        else if (FLevels.size() == 1 && IsLastFile(name))
            FDeferred.push_back({std::wstring(name), listed});
        else
            files.push_back({std::wstring(name), listed});
    }

    bool IsLastFile(std::wstring_view name) const {
        for (const std::wstring& last : FLastFiles)
            if (SameName(last, std::wstring(name)))
                return true;
        return false;
    }

    // The files kept for last go once nothing else is left in the folder.
    void RemoveDeferred(const std::shared_ptr<TNode>& tree) {
        {
            std::lock_guard lock(FMutex);
            if (tree->Left != 0)
                return;
        }
        bool others = false;
        ForEachEntry(tree->Handle.Get(), FBuffer,
                     [&](std::wstring_view name, const nt::TListedEntry&) {
                         others = others || !IsLastFile(name);
                     });
        if (others)
            return;
        Submit(tree, FDeferred);
        WaitUntil([&] { return tree->Pending == 1; });
    }

    // The walk is done with the folder: it goes once its files and folders
    // have gone, and the one above needs a handle again.
    void Leave() {
        if (FLevels.size() == 1)
            return LeaveTree();
        std::shared_ptr<TNode> node = std::move(FLevels.back().Node);
        FLevels.pop_back();
        {
            std::unique_lock lock(FMutex);
            node->LeaveOrder = {++FStep, 0};
            Release(std::move(node), lock);
        }
        if (!FLevels.back().Node->Handle)
            Reopen(FLevels.size() - 1);
    }

    void LeaveTree() {
        const std::shared_ptr<TNode> tree = FLevels.back().Node;
        WaitUntil([&] { return tree->Pending == 1; }); // all below has gone or stays
        if (!FDeferred.empty() && tree->Handle)
            RemoveDeferred(tree);
        {
            std::unique_lock lock(FMutex);
            tree->LeaveOrder = {++FStep, 0};
            RemoveFolder(*tree, lock);
            --tree->Pending;
        }
        FLevels.pop_back();
    }

    void ParkOutsideWindow() {
        const size_t depth = FLevels.size();
        if (depth <= Window || (depth - Window) % Window == 0)
            return;
        TNode& parked = *FLevels[depth - Window].Node;
        WaitUntil([&] { return parked.FilesPending == 0; }); // its files use the handle
        parked.Handle.Reset();
    }

    // Opens a parked level again from the nearest level kept open. Links on
    // the way may lead anywhere, so only the very folder that was parked is
    // taken; anything else loses the level, which then stays.
    void Reopen(size_t index) {
        TLevel& level = FLevels[index];
        TNode& node = *level.Node;
        const size_t anchor = index - index % Window;
        std::wstring path;
        for (size_t i = anchor + 1; i <= index; ++i) {
            if (!path.empty())
                path += L'\\';
            path += FLevels[i].Node->Name;
        }
        THandle handle;
        const nt::TStatus status =
            OpenEntry(handle, FLevels[anchor].Node->Handle.Get(), path,
                      node.ListOnly ? ListAccess : FolderAccess, nt::DirectoryFile);
        if (status != nt::Success)
            return Lose(index, false, SystemError(status));
        FILE_ATTRIBUTE_TAG_INFO tag{};
        LONGLONG id = 0;
        if (!GetFileInformationByHandleEx(handle.Get(), FileAttributeTagInfo, &tag, sizeof(tag)) ||
            QueryFileId(handle.Get(), id) != nt::Success || IsLink(tag) || id != level.Id ||
            FFinalName.Of(handle.Get()) != node.FinalName)
            return Lose(index, true, 0);
        node.Handle = std::move(handle);
    }

    void Lose(size_t index, bool link, unsigned long error) {
        TLevel& level = FLevels[index];
        level.Folders.clear();
        level.Next = 0;
        RecordEntry(level.Node.get(), {}, true, link, error);
    }

    std::wstring FUserPath;
    const std::vector<std::wstring>& FLastFiles;
    const TFolderDeleteControl& FControl;
    std::atomic<size_t> FRemoved{0};
    std::vector<TEntry> FDeferred;
    std::vector<LONGLONG> FBuffer; // aligned for the listing's 64-bit fields
    TFinalName FFinalName;         // the walk's
    std::vector<TLevel> FLevels;
    unsigned long long FStep = 0; // the walk's
    TFolderDeleteResult FResult;
    // Guarded by FMutex:
    std::vector<TRecord> FRecords; // the first ones, in no order until sorted
    std::deque<TBatch> FBatches;
    size_t FQueued = 0;    // files not begun
    size_t FInFlight = 0;  // files not finished
    size_t FSubmitted = 0; // files handed over so far
    bool FStop = false;
    std::mutex FMutex;
    std::condition_variable FWork, FQuiet;
    std::vector<std::thread> FThreads;
};

// The path as the delete takes it, after the checks that raise.
std::wstring UsableFolder(const std::wstring& folder, std::wstring& userPath, DWORD& attributes) {
    CheckUsablePath(folder);
    const std::wstring ntPath = NativePath(folder, userPath);
    if (ntPath.empty())
        throw std::invalid_argument("The folder path has a format paths may not have.");
    attributes = GetFileAttributesW((L"\\\\?\\" + ntPath.substr(4)).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        throw std::invalid_argument("The folder does not exist.");
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw std::invalid_argument("The path names a file, not a folder.");
    return ntPath;
}

} // namespace

std::wstring LeftItemText(const TLeftItem& item) {
    const std::wstring path = QuotedPath(item.Path);
    if (item.IsLink)
        return std::wstring(item.IsFolder ? L"The folder " : L"The file ") + path +
               L" is a link to another place and was left in place.";
    return path + L" could not be deleted: " + SystemErrorText(static_cast<long>(item.Error));
}

TFolderDeleteResult DeleteFolderTree(const std::wstring& folder,
                                     const std::vector<std::wstring>& lastFiles,
                                     const TFolderDeleteControl& control) {
    std::wstring userPath;
    DWORD attributes = 0;
    const std::wstring ntPath = UsableFolder(folder, userPath, attributes);
    return TTreeDeleter(userPath, lastFiles, control).Run(ntPath, attributes);
}

std::size_t CountFolderFiles(const std::wstring& folder) {
    const std::wstring full = FullPathName(folder);
    if (full.empty())
        return 0;
    std::size_t files = 0;
    std::vector<std::wstring> pending{ExtendedPath(full)};
    while (!pending.empty()) {
        const std::wstring at = std::move(pending.back());
        pending.pop_back();
        WIN32_FIND_DATAW found;
        const HANDLE search =
            FindFirstFileExW((at + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                             nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (search == INVALID_HANDLE_VALUE)
            continue;
        do {
            const std::wstring_view name(found.cFileName);
            if (name == L"." || name == L"..")
                continue;
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                ++files;
            else if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                pending.push_back(at + L"\\" + found.cFileName);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return files;
}

bool RemoveEmptyFolder(const std::wstring& folder) {
    std::wstring userPath;
    const std::wstring ntPath = NativePath(folder, userPath);
    const size_t slash = ntPath.rfind(L'\\');
    if (ntPath.empty() || slash + 1 >= ntPath.size() || ntPath.size() <= 7)
        return false;
    const std::wstring name = ntPath.substr(slash + 1);
    // The parent by its path, the folder by its bare name in it: only so can
    // the folder's own name show whether it was reached through a link.
    THandle parent;
    if (OpenEntry(parent, nullptr, ntPath.substr(0, slash == 6 ? 7 : slash), ListAccess,
                  nt::DirectoryFile) != nt::Success)
        return false;
    THandle handle;
    if (OpenEntry(handle, parent.Get(), name, FolderAccess, nt::DirectoryFile) != nt::Success)
        return false;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(handle.Get(), FileAttributeTagInfo, &tag, sizeof(tag)) ||
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        !(tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    TFinalName finalName;
    const std::wstring parentName(finalName.Of(parent.Get()));
    if (!NamedAsListed(finalName.Of(handle.Get()), parentName, name))
        return false;
    std::vector<LONGLONG> buffer(ListingBytes / sizeof(LONGLONG));
    bool empty = true;
    ForEachEntry(handle.Get(), buffer,
                 [&](std::wstring_view, const nt::TListedEntry&) { empty = false; });
    if (!empty || MarkForDeletion(handle.Get(), tag.FileAttributes) != 0)
        return false;
    handle.Reset();
    return GetFileAttributesW((L"\\\\?\\" + ntPath.substr(4)).c_str()) == INVALID_FILE_ATTRIBUTES;
}

} // namespace tesk
