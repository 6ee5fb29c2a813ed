#pragma once
// The product to remove, the state of the run and its end.

#include "platform/dialog_results.h"
#include "syslib/processes.h"

#include <cstdint>
#include <string>

namespace uninstaller {

struct TAppInfo {
    std::wstring AppName;
    std::wstring InstallPath;
    std::wstring AppDataPath;
    std::wstring ExeLocation;
    std::wstring AppModelID;
    bool AppModelUninstallUnregister = false;
    bool UserInstall = false;
    std::wstring RegistryRecord;
    std::wstring RegistryHIVE;
    bool RemoveProgramData = false;
};

// Exit codes: what scripts and installers read of a run.
constexpr int ExitRemoved = 0;
constexpr int ExitNotRemoved = 1;
constexpr int ExitElevatedCopy = 3;
constexpr int ExitNotInstalled = 10;

constexpr wchar_t ProductName[] = L"Velmar Printing";
constexpr wchar_t ProductDataFolder[] = L"%APPDATA%\\Velmar Software\\Velmar Printing";
constexpr wchar_t ProductExecutable[] = L"VelPrint.exe";
constexpr wchar_t NotInstalledMessage[] = L"There is no version of this software installed.";

extern TAppInfo AppInfo;
extern bool IsElevated;
extern bool AutoDelete;
extern bool CloseAfterFinish;
extern std::uint8_t StartPage;
extern std::uint8_t CurrentPage;
extern std::int32_t StepIndex;
extern bool UninstallError;
// Why the removal failed, for the user: the first failure's reason.
extern std::wstring UninstallErrorReason;
// The removal was refused before it touched anything: later steps touch nothing either.
extern bool RemovalRefused;
extern bool UninstallSuccess;
extern bool Finishing;
extern const std::wstring HelpText;
extern tesk::TProcess RunningProcess;
extern int ExitCode;

// The state of a process that has just started; one test process plays many runs.
void ResetAppState();

// Sets UninstallError; the reason is kept unless an earlier failure gave one.
void RecordUninstallError(const std::wstring& reason);

void LoadAppInfo();
void FinishApplication();
void FinishIfCloseRequested();
platform::TModalResult ShowMessageDialog(const std::wstring& title, const std::wstring& text,
                                         platform::TMsgDlgButtons buttons);

// The whole run from start to end; the result is the process exit code.
int RunProgram();

} // namespace uninstaller
