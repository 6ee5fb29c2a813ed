#include "syslib/console.h"

#include "syslib/processes.h"
#include "syslib/win_handles.h"

#include <windows.h>
#include <winternl.h>

#include <string>
#include <vector>

namespace tesk {

namespace {

// Where the lines go once connected: the output this process inherited, or
// the console of its parent.
HANDLE OutputHandle = nullptr;
bool OutputHandleOwned = false;
bool OutputFailed = false;
bool AttachedToParent = false;

constexpr wchar_t HandOverVariable[] = L"TESK_CONSOLE_PARENT";

// A pipe, a file or a console: a place a reader gets lines from. Not the
// "NUL" device or another character device, where lines would vanish.
bool HasReader(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return false;
    switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
    case FILE_TYPE_PIPE:
        return true;
    case FILE_TYPE_CHAR: {
        DWORD mode = 0;
        return GetConsoleMode(handle, &mode) != FALSE;
    }
    default:
        return false;
    }
}

// Standard output, else standard error, when a reader is behind it.
HANDLE InheritedOutput() {
    for (const DWORD kind : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE handle = GetStdHandle(kind);
        if (HasReader(handle))
            return handle;
    }
    return nullptr;
}

bool IsUsableHandle(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// After attaching: the handle the parent's console gave, else the console itself.
HANDLE ParentConsoleOutput(HANDLE before) {
    OutputHandleOwned = false;
    if (IsUsableHandle(before))
        return before;
    HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return nullptr;
    OutputHandleOwned = true;
    return console;
}

bool WriteLine(HANDLE handle, const std::wstring& text) {
    std::wstring line = text + L"\r\n";
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        DWORD written = 0;
        return WriteConsoleW(handle, line.data(), static_cast<DWORD>(line.size()), &written,
                             nullptr) != FALSE;
    }
    UINT codePage = GetConsoleOutputCP();
    if (codePage == 0)
        codePage = CP_UTF8;
    int size = WideCharToMultiByte(codePage, 0, line.data(), static_cast<int>(line.size()), nullptr,
                                   0, nullptr, nullptr);
    std::vector<char> bytes(size);
    WideCharToMultiByte(codePage, 0, line.data(), static_cast<int>(line.size()), bytes.data(), size,
                        nullptr, nullptr);
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size())
        return false;
    // Not flushed to disk: on a pipe that would wait for the reader, and a
    // reader that waits for this process to end would then wait for ever.
    return true;
}

std::wstring LowerCaseUser(const std::wstring& text) {
    if (text.empty())
        return text;
    int size = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING,
                            text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(size, L'\0');
    LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING, text.data(),
                 static_cast<int>(text.size()), result.data(), size);
    return result;
}

// 0 when the system does not tell. One question to the kernel, not a snapshot of every
// process (slow under Wine, and on the path of every start).
DWORD FindParentProcessId() {
    PROCESS_BASIC_INFORMATION info{};
    if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &info, sizeof(info),
                                  nullptr) != 0)
        return 0;
    return static_cast<DWORD>(info.InheritedFromUniqueProcessId);
}

// A process keeps its parent.
DWORD ParentProcessId() {
    static const DWORD parent = FindParentProcessId();
    return parent;
}

// Only the process named in the variable counts, not a later descendant
// that merely inherited the variable.
bool ParentHandedOverItsConsole(DWORD parent) {
    wchar_t value[16] = L"";
    const DWORD length = GetEnvironmentVariableW(HandOverVariable, value, 16);
    return parent != 0 && length > 0 && length < 16 && std::to_wstring(parent) == value;
}

} // namespace

std::wstring sysconsole::GetParentProcessName() {
    const DWORD parent = ParentProcessId();
    return parent == 0 ? std::wstring() : ProcessFileName(static_cast<int>(parent));
}

bool sysconsole::ConsoleCalled() {
    return InheritedOutput() != nullptr || ParentHasConsole();
}

bool sysconsole::ParentHasConsole() {
    const DWORD parent = ParentProcessId();
    if (parent == 0)
        return false;
    if (ParentHandedOverItsConsole(parent))
        return true;
    std::wstring name = LowerCaseUser(ProcessFileName(static_cast<int>(parent)));
    size_t slash = name.rfind(L'\\');
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    return name == L"cmd.exe" || name == L"powershell.exe" || name == L"pwsh.exe";
}

std::pair<std::wstring, std::wstring> sysconsole::ConsoleHandOver() {
    return {HandOverVariable, std::to_wstring(GetCurrentProcessId())};
}

bool sysconsole::Connect(bool force) {
    if (ConsoleConnected)
        return false;
    const HANDLE inherited = InheritedOutput();
    if (inherited) {
        OutputHandle = inherited;
        OutputHandleOwned = false;
    } else {
        if (!force && !ParentHasConsole())
            return false;
        const HANDLE before = GetStdHandle(STD_OUTPUT_HANDLE);
        AttachedToParent = AttachConsole(ATTACH_PARENT_PROCESS) != FALSE;
        OutputHandle = ParentConsoleOutput(before);
    }
    OutputFailed = false;
    ConsoleConnected = true;
    return true;
}

void sysconsole::Disconnect() {
    ConsoleConnected = false;
    if (OutputHandleOwned)
        CloseHandle(OutputHandle);
    OutputHandle = nullptr;
    OutputHandleOwned = false;
    if (AttachedToParent)
        FreeConsole();
    AttachedToParent = false;
}

void sysconsole::QuickOutput(const std::wstring& text) {
    if (!ConsoleConnected && !Connect(false))
        return;
    if (OutputHandle && !OutputFailed && !WriteLine(OutputHandle, text))
        OutputFailed = true;
}

} // namespace tesk
