#pragma once
// A process boundary for running the program in-process: it serves a chosen
// command line and records launches, pauses and the exit instead of making them.

#include "syslib/process_boundary.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct TProcessExited {
    int ExitCode;
};

class TRecordingBoundary : public tesk::TProcessBoundary {
public:
    TRecordingBoundary(std::wstring commandLine, std::wstring moduleFileName)
        : FCommandLine(std::move(commandLine)), FModuleFileName(std::move(moduleFileName)) {
        FPrevious = tesk::SetProcessBoundary(this);
        // A run as the desktop starts it: no output a reader waits on.
        for (int i = 0; i < 2; ++i) {
            FOutputs[i] = GetStdHandle(OutputKinds[i]);
            SetStdHandle(OutputKinds[i], nullptr);
        }
    }
    ~TRecordingBoundary() override {
        for (int i = 0; i < 2; ++i)
            SetStdHandle(OutputKinds[i], FOutputs[i]);
        tesk::SetProcessBoundary(FPrevious);
    }

    std::wstring CommandLine() override { return FCommandLine; }
    std::wstring ModuleFileName() override { return FModuleFileName; }
    bool IsAdministrator() override { return RunsAsAdministrator; }
    void Launch(const tesk::TLaunchRequest& request) override { Launches.push_back(request); }
    std::optional<int> LaunchAndWait(const tesk::TLaunchRequest& request) override {
        WaitedLaunches.push_back(request);
        return WaitedExitCode;
    }
    void SetCurrentFolder(const std::wstring& folder) override { CurrentFolders.push_back(folder); }
    void Sleep(unsigned milliseconds) override { Sleeps.push_back(milliseconds); }
    [[noreturn]] void Exit(int exitCode) override { throw TProcessExited{exitCode}; }
    [[noreturn]] void Abort(int exitCode) override {
        Aborted = true;
        throw TProcessExited{exitCode};
    }

    // A plain user's run unless a test says otherwise.
    bool RunsAsAdministrator = false;
    std::vector<tesk::TLaunchRequest> Launches;
    std::vector<tesk::TLaunchRequest> WaitedLaunches;
    // What a waited-for program ends with; nothing stands for one that never started.
    std::optional<int> WaitedExitCode = 0;
    std::vector<std::wstring> CurrentFolders;
    std::vector<unsigned> Sleeps;
    bool Aborted = false;

private:
    std::wstring FCommandLine;
    std::wstring FModuleFileName;
    tesk::TProcessBoundary* FPrevious;
    static constexpr DWORD OutputKinds[2] = {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE FOutputs[2] = {};
};

// Runs an action that must end the process; the exit code it ended with.
template <typename TAction>
int ExitCodeOf(TAction action) {
    try {
        action();
    } catch (const TProcessExited& exited) {
        return exited.ExitCode;
    }
    return -1;
}

} // namespace testing_support
