#pragma once
// What a process receives from and hands to the outside world: its command
// line, launching another program, sleeping and ending. The only seam of the
// program: in-process tests install their own boundary to observe hand-overs
// and exit codes of runs that would otherwise end the test process.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tesk {

struct TLaunchRequest {
    std::wstring FileName;
    bool Visible = true;
    std::wstring Parameters;
    bool AsAdministrator = false;
    std::wstring WorkingFolder;
    // Variables the program finds in its environment besides this process's own.
    std::vector<std::pair<std::wstring, std::wstring>> Environment = {};
};

class TProcessBoundary {
public:
    virtual ~TProcessBoundary() = default;
    virtual std::wstring CommandLine() = 0;
    virtual std::wstring ModuleFileName() = 0;
    // The shell's answer to whether the process runs with administrator rights.
    virtual bool IsAdministrator() = 0;
    virtual void Launch(const TLaunchRequest& request) = 0;
    // Runs the program to its end, sharing this process's standard handles;
    // its exit code, or nothing when it could not be started.
    virtual std::optional<int> LaunchAndWait(const TLaunchRequest& request) = 0;
    virtual void SetCurrentFolder(const std::wstring& folder) = 0;
    virtual void Sleep(unsigned milliseconds) = 0;
    [[noreturn]] virtual void Exit(int exitCode) = 0;
    // Ends at once, without the clean-up of Exit: for a process whose state a
    // fault has left unknown.
    [[noreturn]] virtual void Abort(int exitCode) = 0;
};

// The boundary in effect: the system's own unless a test installed another.
TProcessBoundary& ProcessBoundary();
// Installs a boundary (nullptr restores the system's); returns the previous one.
TProcessBoundary* SetProcessBoundary(TProcessBoundary* boundary);

// Makes the system folder this process's current folder: one the process
// keeps open, and that a folder it is to delete must therefore not hold.
void LeaveStartFolder();

// Ends this process (or the test's stand-in for it) with the code.
[[noreturn]] void EndProcess(int exitCode);
// The same without clean-up, for a process a fault has left in an unknown state.
[[noreturn]] void AbortProcess(int exitCode);

// Starts a program, hidden and detached when not visible, with its path, its
// parameters and its folder exactly as given (the shell only for "runas");
// failures go unreported, as no caller could act on them.
void LaunchProgram(const std::wstring& fileName, bool visible, const std::wstring& parameters,
                   bool asAdministrator, const std::wstring& workingFolder);
void LaunchProgram(const TLaunchRequest& request);
std::optional<int> LaunchProgramAndWait(const TLaunchRequest& request);

} // namespace tesk
