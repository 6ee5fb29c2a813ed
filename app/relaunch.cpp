#include "app/relaunch.h"

#include "app/app_state.h"
#include "app/command_line.h"
#include "syslib/parameters.h"
#include "syslib/paths.h"
#include "syslib/process_boundary.h"

#include <windows.h>

namespace uninstaller {

namespace {

constexpr unsigned HandOverPause = 500;
constexpr wchar_t TemporaryCopyName[] = L"uninstaller_temp.exe";
const std::wstring TemporaryCopyInUseMessage =
    L"Another uninstaller is still running. Close it and try again. It runs from: ";
const std::wstring TemporaryCopyFailedMessage =
    L"The uninstaller could not copy itself to the temporary folder: ";

std::wstring FolderKey(std::wstring folder) {
    if (folder.empty() || folder.back() != L'\\')
        folder += L'\\';
    for (wchar_t& c : folder)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c + (L'a' - L'A'));
    return folder;
}

std::wstring FolderOf(const std::wstring& path) {
    size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

} // namespace

void MoveOutOfInstallFolder() {
    const std::wstring self = tesk::ParameterAt(0);
    if (FolderKey(FolderOf(self)) != FolderKey(AppInfo.InstallPath))
        return;
    const std::wstring temporary = tesk::ReplacePathVariables(L"%TEMP%\\");
    const std::wstring copy = temporary + TemporaryCopyName;
    // Another uninstaller still running from the copy keeps it from being replaced.
    if (GetFileAttributesW(copy.c_str()) != INVALID_FILE_ATTRIBUTES && !DeleteFileW(copy.c_str()))
        FatalError(TemporaryCopyInUseMessage + copy, ExitNotRemoved);
    if (!CopyFileW(self.c_str(), copy.c_str(), TRUE))
        FatalError(TemporaryCopyFailedMessage + copy, ExitNotRemoved);
    tesk::LaunchProgram(copy, true, L"-auto-delete " + tesk::JoinedParameters(), false, temporary);
    tesk::ProcessBoundary().Sleep(HandOverPause);
    tesk::EndProcess(ExitRemoved);
}

void RestartAsAdministrator(std::wstring extraParameter) {
    if (!extraParameter.empty())
        extraParameter += L' ';
    const std::wstring parameters = extraParameter + L"-force " + tesk::JoinedParameters();
    tesk::LaunchProgram(tesk::ParameterAt(0), true, parameters, true, L"");
    tesk::ProcessBoundary().Sleep(HandOverPause);
    tesk::EndProcess(ExitElevatedCopy);
}

void LaunchSelfDeletion() {
    const std::wstring parameters = L"/c \"timeout /t 3 && del \"" + tesk::ParameterAt(0) + L"\"\"";
    tesk::LaunchProgram(L"cmd", false, parameters, false,
                        tesk::ReplacePathVariables(L"%SYSTEMROOT%"));
}

} // namespace uninstaller
