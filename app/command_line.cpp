#include "app/command_line.h"

#include "app/app_state.h"
#include "app/force_close.h"
#include "app/relaunch.h"
#include "app/run_log.h"
#include "app/uninstall_steps.h"
#include "syslib/console.h"
#include "syslib/parameters.h"
#include "syslib/process_boundary.h"

namespace uninstaller {

namespace {

enum class TUninstallMode { None, Normal, Silent };

[[noreturn]] void ShowHelp(bool fromConsole) {
    if (fromConsole) {
        std::wstring line;
        for (wchar_t c : HelpText) {
            if (c == L'\r') {
                tesk::sysconsole::QuickOutput(line);
                line.clear();
            } else {
                line += c;
            }
        }
        tesk::sysconsole::QuickOutput(line);
        tesk::sysconsole::Disconnect();
    } else if (!SilentMode()) {
        ShowMessageDialog(L"Help", HelpText, platform::TMsgDlgBtn::mbOK);
    }
    tesk::EndProcess(ExitRemoved);
}

TUninstallMode ReadMode() {
    TUninstallMode mode = TUninstallMode::None;
    if (tesk::ParameterGiven(L"start"))
        mode = TUninstallMode::Normal;
    if (SilentMode())
        mode = TUninstallMode::Silent;
    return mode;
}

[[noreturn]] void RunSilentRemoval() {
    ConsoleOutput(L"(!) Uninstall type: silent");
    if (ForceCloseRequested()) {
        // The steps then touch nothing, as for any refusal.
        if (const std::wstring refusal = CloseRunningProduct(); !refusal.empty()) {
            RemovalRefused = true;
            RecordUninstallError(refusal);
        }
    }
    for (int step = 1; step <= 3; ++step)
        UninstallStep(step);
    ConsoleOutput(UninstallSuccess ? L"(!) Successfully uninstalled!"
                                   : L"<!> Error: an error occured");
    if (!UninstallErrorReason.empty())
        ConsoleOutput(L"<!> " + UninstallErrorReason);
    CloseAfterFinish = true;
    FinishIfCloseRequested();
    tesk::EndProcess(ExitCode); // only when a wizard was somehow up
}

} // namespace

void ConsoleOutput(const std::wstring& text) {
    if (!text.empty())
        Log(text);
    if (tesk::sysconsole::ConsoleCalled())
        tesk::sysconsole::QuickOutput(text);
}

void CheckElevation() {
    if (AppInfo.UserInstall || IsElevated)
        return;
    ConsoleOutput(L"(!) Restarting as administrator");
    RestartAsAdministrator(L"-alluser");
}

bool SilentMode() {
    return tesk::ParameterGiven(L"silent");
}

void FatalError(const std::wstring& message, int exitCode) {
    Log(L"<!> " + message);
    if (tesk::sysconsole::ConsoleCalled())
        tesk::sysconsole::QuickOutput(L"<!> " + message);
    else if (!SilentMode())
        ShowMessageDialog(L"Error", message, platform::TMsgDlgBtn::mbOK);
    tesk::EndProcess(exitCode);
}

void ShowHelpIfAsked() {
    if (tesk::ParameterGiven(L"help"))
        ShowHelp(tesk::sysconsole::ConsoleCalled());
}

void ProcessCommandLine() {
    ShowHelpIfAsked();
    ConsoleOutput(L"");
    AutoDelete = tesk::ParameterGiven(L"auto-delete") || tesk::ParameterGiven(L"ad");
    if (tesk::ParameterGiven(L"auto-close") || tesk::ParameterGiven(L"closeafterfinish"))
        CloseAfterFinish = true;
    const TUninstallMode mode = ReadMode();
    AppInfo.RemoveProgramData = !tesk::ParameterGiven(L"keep-app-data");
    CheckElevation();
    if (mode == TUninstallMode::None)
        return;
    if (AppInfo.UserInstall && !IsElevated)
        ConsoleOutput(L"(!) User Install Type: true");
    if (mode == TUninstallMode::Normal) {
        ConsoleOutput(L"(!) Uninstall type: normal");
        StartPage = 3;
        return;
    }
    RunSilentRemoval();
}

} // namespace uninstaller
