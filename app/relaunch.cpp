#include "app/relaunch.h"

#include "app/command_line.h"
#include "app/run_log.h"
#include "app/uninstall_steps.h"
#include "syslib/case_fold.h"
#include "syslib/console.h"
#include "syslib/files.h"
#include "syslib/parameters.h"
#include "syslib/path_containment.h"
#include "syslib/paths.h"
#include "syslib/process_boundary.h"
#include "syslib/processes.h"

#include <windows.h>

namespace uninstaller {

namespace {

constexpr unsigned HandOverPause = 500;
constexpr wchar_t TemporaryCopyName[] = L"uninstaller_temp.exe";
// cmd rewrites "%..%" and "!..!" in its command, and some versions do so in
// the values of variables too: it only ever sees a name with none of these.
constexpr wchar_t CommandSpecials[] = L"%!^&|<>()\"";
const std::wstring TemporaryCopyInUseMessage =
    L"Another uninstaller is still running. Close it and try again. It runs from: ";
const std::wstring TemporaryCopyIsFolderMessage =
    L" is a folder, not a copy of the uninstaller, and has the name its temporary copy needs. "
    L"Remove or rename it and try again.";
const std::wstring OldCopyNotDeletedMessage =
    L"The uninstaller could not delete its old temporary copy: ";
const std::wstring TemporaryCopyFailedMessage =
    L"The uninstaller could not copy itself to the temporary folder: ";
const std::wstring TemporaryCopyNotStartedMessage =
    L"The uninstaller could not start its copy in the temporary folder: ";

// A path as the user knows it: without the long-path prefix.
std::wstring ShownPath(const std::wstring& path) {
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
        return L"\\\\" + path.substr(8);
    if (path.rfind(L"\\\\?\\", 0) == 0)
        return path.substr(4);
    return path;
}

bool SomeProcessRunsFrom(const std::wstring& file) {
    const std::wstring shown = ShownPath(file);
    for (const tesk::TProcess& process : tesk::GetProcessList())
        if (tesk::EqualIgnoringCase(ShownPath(process.FileName), shown))
            return true;
    return false;
}

// What stands where the copy goes is cleared, or named for what it is: only
// a copy that some process runs or holds open means another uninstaller.
// Nothing when it is out of the way, else the exit code of the run.
TEnding RemoveOldCopy(const std::wstring& copy) {
    const DWORD attributes = GetFileAttributesW(copy.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (!RemoveDirectoryW(copy.c_str()))
            return FatalError(tesk::QuotedPath(ShownPath(copy)) + TemporaryCopyIsFolderMessage,
                              ExitNotRemoved);
        return std::nullopt;
    }
    // Left read-only, a copy is merely old.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(copy.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    if (DeleteFileW(copy.c_str()))
        return std::nullopt;
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION || SomeProcessRunsFrom(copy))
        return FatalError(TemporaryCopyInUseMessage + ShownPath(copy), ExitNotRemoved);
    return FatalError(OldCopyNotDeletedMessage + ShownPath(copy) + L" (error " +
                          std::to_wstring(error) + L")",
                      ExitNotRemoved);
}

// A script waits for the outcome: the copy's lines reach its console or
// redirected output, and its exit code becomes this process's. A moved
// executable goes back when the copy never ran or failed, ready for another
// try; not after an elevated restart, whose copy still runs from it.
int HandOverAndWait(tesk::TLaunchRequest request, const std::wstring& movedFrom) {
    if (tesk::sysconsole::ConsoleCalled()) {
        tesk::sysconsole::Connect(false);
        request.Environment.push_back(tesk::sysconsole::ConsoleHandOver());
    }
    Log(L"Handing over to " + ShownPath(request.FileName) + L" and waiting for it");
    // The copy writes to the log meanwhile.
    SuspendRunLog();
    const std::optional<int> code = tesk::LaunchProgramAndWait(request);
    ResumeRunLog();
    if (code)
        Log(L"The copy ended with exit code " + std::to_wstring(*code));
    const bool failed = !code || (*code != ExitRemoved && *code != ExitElevatedCopy);
    if (failed && !movedFrom.empty())
        MoveFileW(request.FileName.c_str(), movedFrom.c_str());
    if (!code)
        return FatalError(TemporaryCopyNotStartedMessage + ShownPath(request.FileName),
                          ExitNotRemoved);
    return *code;
}

} // namespace

TEnding MoveOutOfInstallFolder(const TRun& run) {
    const std::wstring self = tesk::ParameterAt(0);
    const std::wstring& install = run.AppInfo.InstallPath;
    if (!tesk::PathLiesInside(self, install))
        return std::nullopt;
    const std::wstring temporary = tesk::ReplacePathVariables(L"%TEMP%\\");
    const std::wstring copy = temporary + TemporaryCopyName;
    // A copy inside the folder would hold it just the same, and hand over again. Whether
    // the folder may go at all is judged by the copy before it deletes anything: judged
    // here too, the slow gathering of the guard would come twice before the first frame.
    if (tesk::PathLiesInside(copy, install))
        return std::nullopt;
    if (const TEnding failed = RemoveOldCopy(copy))
        return failed;
    const bool waiting = SilentMode();
    // A process that waits keeps its executable in use: moved out (a running
    // program may be moved, though not deleted), it no longer holds the folder.
    const bool moved = waiting && MoveFileW(self.c_str(), copy.c_str());
    if (!moved && !CopyFileW(self.c_str(), copy.c_str(), TRUE))
        return FatalError(TemporaryCopyFailedMessage + ShownPath(copy), ExitNotRemoved);
    const tesk::TLaunchRequest request{copy,  true,      L"-auto-delete " + HandedOnParameters(),
                                       false, temporary, {{UninstallerOriginVariable, self}}};
    if (waiting)
        return HandOverAndWait(request, moved ? self : std::wstring());
    // This process's last line comes before the copy's first.
    Log(L"Handing over to " + ShownPath(copy));
    EndRunLog(ExitRemoved);
    tesk::LaunchProgram(request);
    tesk::ProcessBoundary().Sleep(HandOverPause);
    return ExitRemoved;
}

int RestartAsAdministrator(std::wstring extraParameter) {
    if (!extraParameter.empty())
        extraParameter += L' ';
    const std::wstring parameters = extraParameter + L"-force " + HandedOnParameters();
    Log(L"Starting " + tesk::ParameterAt(0) + L" elevated");
    EndRunLog(ExitElevatedCopy);
    tesk::LaunchProgram(tesk::ParameterAt(0), true, parameters, true, L"");
    tesk::ProcessBoundary().Sleep(HandOverPause);
    return ExitElevatedCopy;
}

void LaunchSelfDeletion() {
    const std::wstring self = tesk::ParameterAt(0);
    const size_t slash = self.rfind(L'\\');
    if (slash == std::wstring::npos)
        return;
    const std::wstring folder = self.substr(0, slash + 1);
    std::wstring name = self.substr(slash + 1);
    if (name.find_first_of(CommandSpecials) != std::wstring::npos) {
        // A running program may be renamed, though not deleted.
        const std::wstring plain =
            L"uninstaller-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
        if (!MoveFileW(self.c_str(), (folder + plain).c_str()))
            return; // rather leave the file than hand cmd a name it would change
        name = plain;
    }
    // The command runs in the executable's folder, so the programs it starts
    // are named by full path: none planted there runs instead.
    const std::wstring parameters = L"/c \"\"" + tesk::SystemProgramPath(L"timeout.exe") +
                                    L"\" /t 3 && del \"" + name + L"\"\"";
    tesk::LaunchProgram(tesk::SystemProgramPath(L"cmd.exe"), false, parameters, false, folder);
}

} // namespace uninstaller
