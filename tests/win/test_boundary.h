#pragma once
// A process boundary for running the program in-process: it serves a chosen
// command line and records launches, pauses and the exit instead of making them.

#include "syslib/process_boundary.h"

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
    }
    ~TRecordingBoundary() override { tesk::SetProcessBoundary(FPrevious); }

    std::wstring CommandLine() override { return FCommandLine; }
    std::wstring ModuleFileName() override { return FModuleFileName; }
    void Launch(const tesk::TLaunchRequest& request) override { Launches.push_back(request); }
    std::optional<int> LaunchAndWait(const tesk::TLaunchRequest& request) override {
        WaitedLaunches.push_back(request);
        return WaitedExitCode;
    }
    void Sleep(unsigned milliseconds) override { Sleeps.push_back(milliseconds); }
    [[noreturn]] void Exit(int exitCode) override { throw TProcessExited{exitCode}; }
    [[noreturn]] void Abort(int exitCode) override {
        Aborted = true;
        throw TProcessExited{exitCode};
    }

    std::vector<tesk::TLaunchRequest> Launches;
    std::vector<tesk::TLaunchRequest> WaitedLaunches;
    // What a waited-for program ends with; nothing stands for one that never started.
    std::optional<int> WaitedExitCode = 0;
    std::vector<unsigned> Sleeps;
    bool Aborted = false;

private:
    std::wstring FCommandLine;
    std::wstring FModuleFileName;
    tesk::TProcessBoundary* FPrevious;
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
