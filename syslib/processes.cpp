#include "syslib/processes.h"

#include "syslib/files.h"
#include "syslib/filled_buffer.h"
#include "syslib/icon_location.h"
#include "syslib/process_boundary.h"
#include "syslib/win_handles.h"

#include <windows.h>

#include <psapi.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>

namespace tesk {

namespace {

// A 32-bit build stops here, where the entry takes 556 bytes. The size matters because dwSize
// tells the system which layout the caller uses.
static_assert(sizeof(PROCESSENTRY32W) == 568, "the 64-bit layout of the snapshot entry");

using TSnapshotFunction = HANDLE(WINAPI*)(DWORD, DWORD);
using TWalkFunction = BOOL(WINAPI*)(HANDLE, LPPROCESSENTRY32W);

struct TToolHelp {
    TSnapshotFunction CreateSnapshot = nullptr;
    TWalkFunction First = nullptr;
    TWalkFunction Next = nullptr;
};

// The lookup runs once, on the first call. A function that is not found stays null, so callers
// must test the members before use.
const TToolHelp& ToolHelp() {
    static const TToolHelp functions = [] {
        TToolHelp result;
        HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        if (!kernel)
            return result;
        result.CreateSnapshot = reinterpret_cast<TSnapshotFunction>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "CreateToolhelp32Snapshot")));
        result.First = reinterpret_cast<TWalkFunction>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "Process32FirstW")));
        result.Next = reinterpret_cast<TWalkFunction>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "Process32NextW")));
        return result;
    }();
    return functions;
}

// The shell may write an associated program's path back into the buffer it
// is given, so it gets a private copy with room for any path.
HICON AssociatedIcon(const std::wstring& path, int index) {
    // The zero fill ends the copied path. A path of 10 characters gets 261 elements, one of 300
    // gets 301.
    std::vector<wchar_t> buffer(std::max<size_t>(path.size() + 1, MAX_PATH + 1), L'\0');
    std::copy(path.begin(), path.end(), buffer.begin());
    // The shell may change the index as well, so it needs a variable of its own.
    WORD iconIndex = static_cast<WORD>(index);
    return ExtractAssociatedIconW(GetModuleHandleW(nullptr), buffer.data(), &iconIndex);
}

void StartTaskKill(int pid, bool force) {
    ShellExecuteW(nullptr, L"open", SystemProgramPath(L"taskkill.exe").c_str(),
                  TaskKillParameters(pid, force).c_str(), nullptr, SW_HIDE);
}

} // namespace

std::wstring SystemProgramPath(const std::wstring& fileName) {
    const std::wstring folder =
        FilledBuffer([](wchar_t* buffer, DWORD size) { return GetSystemDirectoryW(buffer, size); });
    if (folder.empty())
        return {}; // nothing at all runs rather than a program found elsewhere
    return folder + L"\\" + fileName;
}

// For PID 1234 with force the result is /PID "1234" /F. Without /F, taskkill asks the program to
// close instead of terminating it.
std::wstring TaskKillParameters(int pid, bool force) {
    std::wstring parameters = L"/PID \"" + std::to_wstring(pid) + L"\"";
    if (force)
        parameters += L" /F";
    return parameters;
}

void TProcess::CloseProcess() const {
    StartTaskKill(PID, false);
}

void TProcess::KillProcess() const {
    StartTaskKill(PID, true);
}

std::unique_ptr<TIcon> TProcess::GetIcon() const {
    if (!FileExists(FileName))
        return nullptr;
    auto icon = std::make_unique<TIcon>();
    icon->SetHandle(AssociatedIcon(FileName, 0));
    icon->Transparent = true;
    return icon;
}

std::wstring ProcessFileName(int pid) {
    // GetModuleFileNameExW needs both rights. Processes that refuse them to this user yield an
    // empty name.
    const THandle process(
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, static_cast<DWORD>(pid)));
    if (!process)
        return {};
    return FilledBuffer([&process](wchar_t* buffer, DWORD size) {
        // A null module stands for the executable itself.
        return GetModuleFileNameExW(process.Get(), nullptr, buffer, size);
    });
}

std::vector<TProcess> GetProcessList() {
    std::vector<TProcess> list;
    const TToolHelp& toolHelp = ToolHelp();
    if (!toolHelp.CreateSnapshot || !toolHelp.First || !toolHelp.Next)
        return list;
    // A failed snapshot is INVALID_HANDLE_VALUE, not null, so the choice of handle type matters
    // here.
    const TFileHandle snapshot(toolHelp.CreateSnapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return list;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = toolHelp.First(snapshot.Get(), &entry); more;
         more = toolHelp.Next(snapshot.Get(), &entry)) {
        // The reference is good until the next emplace_back, which may move the elements.
        TProcess& process = list.emplace_back();
        process.Module = entry.szExeFile;
        process.PID = static_cast<int>(entry.th32ProcessID);
        process.ParentPID = static_cast<int>(entry.th32ParentProcessID);
        process.Modules = static_cast<int>(entry.th32ModuleID);
        process.Threads = static_cast<int>(entry.cntThreads);
        process.Priority = static_cast<int>(entry.pcPriClassBase);
        process.Flags = static_cast<int>(entry.dwFlags);
        // The process may have ended since the snapshot or may refuse access; its entry then stays
        // in the list with an empty FileName.
        process.FileName = ProcessFileName(process.PID);
    }
    return list;
}

bool IsAdministrator() {
    return ProcessBoundary().IsAdministrator();
}

bool ExtractIconFromLocation(const std::wstring& location, TIcon& icon) {
    std::wstring fileName;
    int index = 0;
    ResolveIconLocation(location, fileName, index);
    if (!FileExists(fileName))
        return false;
    // A negative index has to be raised to 0 before AssociatedIcon narrows it to a WORD, where -3
    // would turn into 65533.
    icon.SetHandle(AssociatedIcon(fileName, std::max(index, 0)));
    icon.Transparent = true;
    return true;
}

} // namespace tesk
