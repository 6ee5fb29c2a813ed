#include "app/app_state.h"

#include "app/command_line.h"
#include "app/install_discovery.h"
#include "app/relaunch.h"
#include "app/run_log.h"
#include "app/wizard_window.h"
#include "platform/application.h"
#include "syslib/install_location.h"
#include "syslib/paths.h"
#include "syslib/process_boundary.h"
#include "toolkit/forms/dialogs.h"

#include <windows.h>

namespace uninstaller {

TAppInfo AppInfo;
bool IsElevated = false;
bool AutoDelete = false;
bool CloseAfterFinish = false;
std::uint8_t StartPage = 1;
std::uint8_t CurrentPage = 0;
std::int32_t StepIndex = 0;
bool UninstallError = false;
std::wstring UninstallErrorReason;
bool RemovalRefused = false;
bool UninstallSuccess = false;
bool Finishing = false;
tesk::TProcess RunningProcess;
int ExitCode = ExitNotRemoved;

const std::wstring HelpText =
    L"Available parameters (\"/\" works like \"-\"):\r"
    L"\r"
    L"------------------------\r"
    L"-help -> Shows this information\r"
    L"-silent -> Uninstalls the program in the background, with no window\r"
    L"-start -> Starts the uninstallation as soon as the program opens\r"
    L"-auto-close or -closeafterfinish -> Closes the uninstaller when "
    L"the uninstallation has finished\r"
    L"-keep-app-data -> Keeps the program's data folder\r"
    L"-auto-delete or -ad -> Deletes the uninstaller itself when it "
    L"closes\r"
    L"-log <file> -> Writes a log of the run to the file (overwritten)\r"
    L"-force-close -> With -silent, first ends the running program\r";

void ResetAppState() {
    AppInfo = TAppInfo{};
    IsElevated = false;
    AutoDelete = false;
    CloseAfterFinish = false;
    StartPage = 1;
    CurrentPage = 0;
    StepIndex = 0;
    UninstallError = false;
    UninstallErrorReason.clear();
    RemovalRefused = false;
    UninstallSuccess = false;
    Finishing = false;
    RunningProcess = tesk::TProcess{};
    ExitCode = ExitNotRemoved;
}

void RecordUninstallError(const std::wstring& reason) {
    if (UninstallErrorReason.empty())
        UninstallErrorReason = reason;
    UninstallError = true;
}

void LoadAppInfo() {
    TPreviousInstall install = ReadPreviousInstall(ProductName, TInstallSupport::Both);
    if (!install.Exists) {
        LogNoInstallRecord();
        FatalError(NotInstalledMessage, ExitNotInstalled);
    }
    AppInfo.AppName = ProductName;
    // The folder itself, as later steps and the relocation check must see it.
    AppInfo.InstallPath = tesk::CleanInstallLocation(
        install.InstallPath, install.InstallPathExpandable, tesk::EnvironmentValue);
    AppInfo.AppDataPath = tesk::ReplacePathVariables(ProductDataFolder);
    AppInfo.ExeLocation = tesk::PathInFolder(AppInfo.InstallPath, ProductExecutable);
    AppInfo.AppModelID.clear();
    AppInfo.AppModelUninstallUnregister = true;
    AppInfo.UserInstall = install.UserInstall();
    GetUninstallRecord(AppInfo.RegistryRecord, AppInfo.RegistryHIVE, AppInfo.AppName,
                       AppInfo.UserInstall);
    AppInfo.RemoveProgramData = true;
    LogInstallRecord(AppInfo.RegistryHIVE + L"\\" + AppInfo.RegistryRecord, install.InstallPath,
                     AppInfo.InstallPath);
}

void FinishApplication() {
    Finishing = true;
    if (AutoDelete)
        LaunchSelfDeletion();
    ExitCode = UninstallSuccess ? ExitRemoved : ExitNotRemoved;
    if (WizardShown())
        CloseWizard();
    else
        tesk::EndProcess(ExitCode);
}

void FinishIfCloseRequested() {
    if (CloseAfterFinish)
        FinishApplication();
}

platform::TModalResult ShowMessageDialog(const std::wstring& title, const std::wstring& text,
                                         platform::TMsgDlgButtons buttons) {
    platform::Application().Initialize();
    quill::FXModalDialog dialog;
    dialog.SetTitle(title);
    dialog.SetText(text);
    dialog.SetButtons(buttons);
    const int answer = dialog.Execute();
    return answer < 0 ? platform::mrCancel : static_cast<platform::TModalResult>(answer);
}

int RunProgram() {
    // A relative log path means the folder the user started in.
    PrepareRunLog();
    // Started in the install folder (a shortcut's "Start in"), the process would hold it.
    tesk::LeaveStartFolder();
    quill::UseToolkitErrorDialogs();
    IsElevated = tesk::IsAdministrator();
    ShowHelpIfAsked();
    LoadAppInfo();
    if (const std::wstring refusal = OpenRunLog(); !refusal.empty())
        FatalError(refusal, ExitNotRemoved);
    MoveOutOfInstallFolder();
    ProcessCommandLine();
    RunWizard();
    return ExitCode;
}

} // namespace uninstaller
