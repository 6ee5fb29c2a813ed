#include "syslib/process_boundary.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include "syslib/files.h"
#include "syslib/filled_buffer.h"
#include "syslib/win_handles.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>
#endif

namespace tesk {

namespace {

#ifdef _WIN32
// The request's variables, set in this process's environment while a child
// is created from it, since a shell launch takes no environment of its own.
class TLaunchEnvironment {
public:
    explicit TLaunchEnvironment(const TLaunchRequest& request) {
        for (const auto& [name, value] : request.Environment) {
            // Stays without a value when the variable does not exist, so that the destructor can
            // tell "absent" from "empty".
            std::optional<std::wstring> previous;
            // Set but empty counts as set: the size asked for has room for the terminator.
            if (GetEnvironmentVariableW(name.c_str(), nullptr, 0) > 0)
                previous = FilledBuffer([&name](wchar_t* buffer, DWORD size) {
                    return GetEnvironmentVariableW(name.c_str(), buffer, size);
                });
            // The old value has to be read and stored before the next call overwrites it.
            FSaved.emplace_back(name, previous);
            SetEnvironmentVariableW(name.c_str(), value.c_str());
        }
    }
    ~TLaunchEnvironment() {
        // A null value makes SetEnvironmentVariableW delete the variable, which is how one that
        // was absent before becomes absent again.
        for (const auto& [name, previous] : FSaved)
            SetEnvironmentVariableW(name.c_str(), previous ? previous->c_str() : nullptr);
    }
    // A copy would restore the same variables a second time, perhaps after someone had changed
    // them.
    TLaunchEnvironment(const TLaunchEnvironment&) = delete;
    TLaunchEnvironment& operator=(const TLaunchEnvironment&) = delete;

private:
    std::vector<std::pair<std::wstring, std::optional<std::wstring>>> FSaved;
};

// This process's standard handles, as inheritable copies for one child.
class TInheritedHandles {
public:
    TInheritedHandles() {
        const DWORD kinds[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
        for (int i = 0; i < 3; ++i) {
            HANDLE own = GetStdHandle(kinds[i]);
            // Null means the process has no such handle, as in a program without a console, and
            // INVALID_HANDLE_VALUE means the query failed. The slot then stays empty and the
            // others are still tried.
            if (own == nullptr || own == INVALID_HANDLE_VALUE)
                continue;
            HANDLE copy = nullptr;
            // The TRUE makes the copy inheritable while the process's own handle keeps its
            // setting.
            if (DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                                DUPLICATE_SAME_ACCESS)) {
                FHandles[i].Reset(copy);
                FAny = true;
            }
        }
    }

    bool Any() const { return FAny; }
    HANDLE Input() const { return FHandles[0].Get(); }
    HANDLE Output() const { return FHandles[1].Get(); }
    HANDLE Error() const { return FHandles[2].Get(); }

private:
    THandle FHandles[3];
    bool FAny = false;
};

// Blocks without a time limit. Codes above the int range come out negative: 0xC0000005 becomes
// -1073741819.
std::optional<int> WaitForExitCode(const THandle& process) {
    WaitForSingleObject(process.Get(), INFINITE);
    DWORD code = 0;
    if (!GetExitCodeProcess(process.Get(), &code))
        return std::nullopt;
    return static_cast<int>(code);
}

// Some implementations (Wine) copy the standard handles into a child even
// when it inherits nothing, and start the host of a child's new console with
// every inheritable handle of ours; while the child is created, there are
// none to copy and ours are not inheritable, so no caller's pipe stays open
// behind this process.
class TNoStandardHandles {
public:
    TNoStandardHandles() {
        for (int i = 0; i < 3; ++i) {
            FSaved[i] = GetStdHandle(Kinds[i]);
            DWORD flags = 0;
            FWasInheritable[i] = Usable(FSaved[i]) && GetHandleInformation(FSaved[i], &flags) &&
                                 (flags & HANDLE_FLAG_INHERIT);
            if (FWasInheritable[i])
                SetHandleInformation(FSaved[i], HANDLE_FLAG_INHERIT, 0);
            SetStdHandle(Kinds[i], nullptr);
        }
    }
    ~TNoStandardHandles() {
        for (int i = 0; i < 3; ++i) {
            SetStdHandle(Kinds[i], FSaved[i]);
            if (FWasInheritable[i])
                SetHandleInformation(FSaved[i], HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        }
    }
    TNoStandardHandles(const TNoStandardHandles&) = delete;
    TNoStandardHandles& operator=(const TNoStandardHandles&) = delete;

private:
    static bool Usable(HANDLE handle) {
        return handle != nullptr && handle != INVALID_HANDLE_VALUE;
    }

    static constexpr DWORD Kinds[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    bool FWasInheritable[3] = {};
    HANDLE FSaved[3] = {};
};

const wchar_t* FolderOrNull(const TLaunchRequest& request) {
    return request.WorkingFolder.empty() ? nullptr : request.WorkingFolder.c_str();
}

// Given to CreateProcessW with the program's path apart: nothing searches for
// the program or expands a variable in the line or the folder, as the shell
// does with the folder under some implementations.
std::wstring CommandLineFor(const TLaunchRequest& request) {
    std::wstring commandLine = L"\"" + request.FileName + L"\"";
    if (!request.Parameters.empty())
        commandLine += L" " + request.Parameters;
    return commandLine;
}

STARTUPINFOW StartupFor(const TLaunchRequest& request) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = request.Visible ? SW_SHOWNORMAL : SW_HIDE;
    return startup;
}

std::optional<int> ElevatedAndWait(const TLaunchRequest& request) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NO_CONSOLE | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"runas";
    info.lpFile = request.FileName.c_str();
    info.lpParameters = request.Parameters.c_str();
    info.lpDirectory = FolderOrNull(request);
    info.nShow = request.Visible ? SW_SHOWNORMAL : SW_HIDE;
    if (!ShellExecuteExW(&info) || !info.hProcess)
        return std::nullopt;
    return WaitForExitCode(THandle(info.hProcess));
}
#endif

class TSystemBoundary final : public TProcessBoundary {
public:
    std::wstring CommandLine() override {
#ifdef _WIN32
        return GetCommandLineW();
#else
        return {};
#endif
    }

    std::wstring ModuleFileName() override {
#ifdef _WIN32
        return ExecutablePath();
#else
        return {};
#endif
    }

    bool IsAdministrator() override {
#ifdef _WIN32
        return IsUserAnAdmin() != FALSE;
#else
        return false;
#endif
    }

    void Launch(const TLaunchRequest& request) override {
#ifdef _WIN32
        TLaunchEnvironment environment(request);
        if (request.AsAdministrator) {
            // Elevation is the shell's alone; the request has no folder for it to rewrite.
            ShellExecuteW(nullptr, L"runas", request.FileName.c_str(), request.Parameters.c_str(),
                          FolderOrNull(request), request.Visible ? SW_SHOWNORMAL : SW_HIDE);
            return;
        }
        // No handle of ours goes along, so none keeps a caller's pipe open
        // after this process has ended: a hidden (console) program gets a
        // console of its own, out of sight; a visible one no standard handles.
        STARTUPINFOW startup = StartupFor(request);
        if (request.Visible)
            startup.dwFlags |= STARTF_USESTDHANDLES;
        std::wstring commandLine = CommandLineFor(request);
        const DWORD flags = request.Visible ? 0 : CREATE_NO_WINDOW;
        PROCESS_INFORMATION process{};
        BOOL started = FALSE;
        {
            const TNoStandardHandles none;
            started = CreateProcessW(request.FileName.c_str(), commandLine.data(), nullptr, nullptr,
                                     FALSE, flags | CREATE_NEW_PROCESS_GROUP, nullptr,
                                     FolderOrNull(request), &startup, &process);
        }
        if (started) {
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
#else
        (void)request;
        throw std::logic_error("launching programs needs Windows");
#endif
    }

    std::optional<int> LaunchAndWait(const TLaunchRequest& request) override {
#ifdef _WIN32
        TLaunchEnvironment environment(request);
        if (request.AsAdministrator)
            return ElevatedAndWait(request);
        std::wstring commandLine = CommandLineFor(request);
        TInheritedHandles handles;
        STARTUPINFOW startup = StartupFor(request);
        if (handles.Any()) {
            startup.dwFlags |= STARTF_USESTDHANDLES;
            startup.hStdInput = handles.Input();
            startup.hStdOutput = handles.Output();
            startup.hStdError = handles.Error();
        }
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(request.FileName.c_str(), commandLine.data(), nullptr, nullptr,
                            handles.Any() ? TRUE : FALSE, 0, nullptr, FolderOrNull(request),
                            &startup, &process))
            return std::nullopt;
        const THandle thread(process.hThread);
        return WaitForExitCode(THandle(process.hProcess));
#else
        (void)request;
        throw std::logic_error("launching programs needs Windows");
#endif
    }

    void SetCurrentFolder(const std::wstring& folder) override {
#ifdef _WIN32
        SetCurrentDirectoryW(folder.c_str());
#else
        (void)folder;
#endif
    }

    void Sleep(unsigned milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    [[noreturn]] void Exit(int exitCode) override {
#ifdef _WIN32
        ExitProcess(static_cast<UINT>(exitCode));
#else
        std::exit(exitCode);
#endif
    }

    [[noreturn]] void Abort(int exitCode) override {
#ifdef _WIN32
        // Skips the detach code of loaded DLLs, which ExitProcess would run.
        TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
#endif
        std::_Exit(exitCode);
    }
};

TSystemBoundary SystemBoundary;
// Not owned, and never null: an installed boundary must outlive its use here.
TProcessBoundary* Current = &SystemBoundary;

} // namespace

TProcessBoundary& ProcessBoundary() {
    return *Current;
}

// The returned pointer can be passed back in later to undo the change, also when it is the
// system's own.
TProcessBoundary* SetProcessBoundary(TProcessBoundary* boundary) {
    TProcessBoundary* previous = Current;
    Current = boundary ? boundary : &SystemBoundary;
    return previous;
}

void LeaveStartFolder() {
#ifdef _WIN32
    const std::wstring system =
        FilledBuffer([](wchar_t* buffer, DWORD size) { return GetSystemDirectoryW(buffer, size); });
    if (!system.empty())
        ProcessBoundary().SetCurrentFolder(system);
#endif
}

void EndProcess(int exitCode) {
    Current->Exit(exitCode);
    std::abort(); // a boundary's Exit never returns
}

void AbortProcess(int exitCode) {
    Current->Abort(exitCode);
    std::_Exit(exitCode);
}

void LaunchProgram(const std::wstring& fileName, bool visible, const std::wstring& parameters,
                   bool asAdministrator, const std::wstring& workingFolder) {
    // The braces fill TLaunchRequest by position, so this order must match its field order.
    // Environment is left empty.
    LaunchProgram({fileName, visible, parameters, asAdministrator, workingFolder});
}

void LaunchProgram(const TLaunchRequest& request) {
    ProcessBoundary().Launch(request);
}

std::optional<int> LaunchProgramAndWait(const TLaunchRequest& request) {
    return ProcessBoundary().LaunchAndWait(request);
}

} // namespace tesk
