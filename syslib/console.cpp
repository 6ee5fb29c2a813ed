#include "syslib/console.h"

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <stdexcept>
#include <vector>

namespace tesk {

namespace {

// Where the lines go once attached: standard output when the parent handed
// one over (a script redirecting to a file or pipe), else the console itself.
HANDLE OutputHandle = nullptr;
bool OutputHandleOwned = false;

bool IsUsableHandle(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

HANDLE ChooseOutputHandle(HANDLE inherited) {
    OutputHandleOwned = false;
    if (IsUsableHandle(inherited))
        return inherited;
    HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return nullptr;
    OutputHandleOwned = true;
    return console;
}

void WriteLine(HANDLE handle, const std::wstring& text) {
    std::wstring line = text + L"\r\n";
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        DWORD written = 0;
        if (!WriteConsoleW(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr))
            throw std::runtime_error("console write failed");
        return;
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
        throw std::runtime_error("output write failed");
    FlushFileBuffers(handle);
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

std::wstring MainModulePath(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (!process)
        return {};
    std::wstring path(4096, L'\0');
    DWORD length = GetModuleFileNameExW(process, nullptr, path.data(), 4096);
    CloseHandle(process);
    path.resize(length);
    return path.substr(0, path.find(L'\0'));
}

} // namespace

std::wstring sysconsole::GetParentProcessName() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return {};
    std::wstring result;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == self) {
            result = MainModulePath(entry.th32ParentProcessID);
            break;
        }
    }
    CloseHandle(snapshot);
    return result;
}

bool sysconsole::ConsoleCalled() {
    std::wstring name = LowerCaseUser(GetParentProcessName());
    size_t slash = name.rfind(L'\\');
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    return name == L"cmd.exe" || name == L"powershell.exe";
}

bool sysconsole::Connect(bool force) {
    if (ConsoleConnected)
        return false;
    if (!force && !ConsoleCalled())
        return false;
    HANDLE inherited = GetStdHandle(STD_OUTPUT_HANDLE);
    AttachConsole(ATTACH_PARENT_PROCESS);
    OutputHandle = ChooseOutputHandle(inherited);
    ConsoleConnected = true;
    return true;
}

void sysconsole::Disconnect() {
    ConsoleConnected = false;
    if (OutputHandleOwned)
        CloseHandle(OutputHandle);
    OutputHandle = nullptr;
    OutputHandleOwned = false;
    FreeConsole();
}

void sysconsole::QuickOutput(const std::wstring& text) {
    if (!ConsoleConnected && !Connect(false))
        return;
    if (OutputHandle)
        WriteLine(OutputHandle, text);
}

} // namespace tesk
