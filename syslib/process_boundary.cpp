#include "syslib/process_boundary.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#endif

namespace tesk {

namespace {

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
        std::wstring path(32768, L'\0');
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        path.resize(length);
        return path;
#else
        return {};
#endif
    }

    void Launch(const TLaunchRequest& request) override {
#ifdef _WIN32
        const wchar_t* folder =
            request.WorkingFolder.empty() ? nullptr : request.WorkingFolder.c_str();
        ShellExecuteW(nullptr, request.AsAdministrator ? L"runas" : L"open",
                      request.FileName.c_str(), request.Parameters.c_str(), folder,
                      request.Visible ? SW_SHOWNORMAL : SW_HIDE);
#else
        (void)request;
        throw std::logic_error("launching programs needs Windows");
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
};

TSystemBoundary SystemBoundary;
TProcessBoundary* Current = &SystemBoundary;

} // namespace

TProcessBoundary& ProcessBoundary() {
    return *Current;
}

TProcessBoundary* SetProcessBoundary(TProcessBoundary* boundary) {
    TProcessBoundary* previous = Current;
    Current = boundary ? boundary : &SystemBoundary;
    return previous;
}

void EndProcess(int exitCode) {
    Current->Exit(exitCode);
    std::abort(); // a boundary's Exit never returns
}

void LaunchProgram(const std::wstring& fileName, bool visible, const std::wstring& parameters,
                   bool asAdministrator, const std::wstring& workingFolder) {
    ProcessBoundary().Launch({fileName, visible, parameters, asAdministrator, workingFolder});
}

} // namespace tesk
