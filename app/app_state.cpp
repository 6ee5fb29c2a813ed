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
#include "syslib/windows_runtime.h"
#include "toolkit/forms/dialogs.h"
#include "toolkit/theme/theme_manager.h"

#include <windows.h>

#include <algorithm>

namespace uninstaller {

namespace {

// COM first, single-threaded as the shell link, the known folders and the pictures want it,
// then the toolkit, before any message or form.
struct TUserInterface {
    tesk::TWindowsRuntimeScope Runtime;
    quill::FXToolkitScope Toolkit;
};

std::optional<TUserInterface> UserInterface;

} // namespace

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

void TRun::Record(TStep step, const TStepOutcome& outcome) {
    FOutcomes[static_cast<std::size_t>(step)] = outcome;
    LogStep(step, outcome);
    if (outcome.Fault()) {
        if (FErrorReason.empty())
            FErrorReason = outcome.Reason;
        UninstallError = true;
    }
    if (step == Steps.back() && outcome.Succeeded() && !UninstallError)
        UninstallSuccess = true;
}

const std::optional<TStepOutcome>& TRun::OutcomeOf(TStep step) const {
    return FOutcomes[static_cast<std::size_t>(step)];
}

bool TRun::RemovalRefused() const {
    return std::any_of(FOutcomes.begin(), FOutcomes.end(), [](const auto& outcome) {
        return outcome && outcome->Kind == TStepOutcome::TKind::Refused;
    });
}

TEnding LoadAppInfo(TRun& run) {
    TPreviousInstall install = ReadPreviousInstall(ProductName, TInstallSupport::Both);
    if (!install.Exists) {
        LogNoInstallRecord();
        return FatalError(NotInstalledMessage, ExitNotInstalled);
    }
    TAppInfo& info = run.AppInfo;
    info.AppName = ProductName;
    // The folder itself, as later steps and the relocation check must see it.
    info.InstallPath = tesk::CleanInstallLocation(
        install.InstallPath, install.InstallPathExpandable, tesk::EnvironmentValue);
    info.AppDataPath = tesk::ReplacePathVariables(ProductDataFolder);
    info.ExeLocation = tesk::PathInFolder(info.InstallPath, ProductExecutable);
    info.AppModelID.clear();
    info.AppModelUninstallUnregister = true;
    info.UserInstall = install.UserInstall();
    GetUninstallRecord(info.RegistryRecord, info.RegistryHIVE, info.AppName, info.UserInstall);
    info.RemoveProgramData = true;
    LogInstallRecord(info.RegistryHIVE + L"\\" + info.RegistryRecord, install.InstallPath, info);
    return std::nullopt;
}

void FinishApplication(TRun& run) {
    run.Finishing = true;
    if (run.AutoDelete)
        LaunchSelfDeletion();
    run.ExitCode = run.UninstallSuccess ? ExitRemoved : ExitNotRemoved;
    CloseWizard();
}

void FinishIfCloseRequested(TRun& run) {
    if (run.CloseAfterFinish)
        FinishApplication(run);
}

void StartUserInterface() {
    if (!UserInterface && !quill::ThemeManager)
        UserInterface.emplace();
    quill::UseToolkitErrorDialogs();
}

void EndUserInterface() {
    UserInterface.reset();
}

platform::TModalResult ShowMessageDialog(const std::wstring& title, const std::wstring& text,
                                         platform::TMsgDlgButtons buttons) {
    StartUserInterface();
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
    TRun run;
    run.IsElevated = tesk::IsAdministrator();
    TEnding ending = ShowHelpIfAsked();
    if (!ending)
        ending = LoadAppInfo(run);
    if (!ending)
        if (const std::wstring refusal = OpenRunLog(run.AppInfo); !refusal.empty())
            ending = FatalError(refusal, ExitNotRemoved);
    if (!ending)
        ending = MoveOutOfInstallFolder(run);
    if (ending)
        return *ending;
    StartUserInterface();
    if (const TEnding ended = ProcessCommandLine(run))
        return *ended;
    RunWizard(run);
    return run.ExitCode;
}

} // namespace uninstaller
