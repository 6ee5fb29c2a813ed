#include "app/command_line.h"

#include "app/force_close.h"
#include "app/relaunch.h"
#include "app/run_log.h"
#include "app/uninstall_steps.h"
#include "syslib/console.h"
#include "syslib/parameters.h"

namespace uninstaller {

namespace {

enum class TUninstallMode { None, Normal, Silent };

int ShowHelp(bool fromConsole) {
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
    return ExitRemoved;
}

TUninstallMode ReadMode() {
    TUninstallMode mode = TUninstallMode::None;
    if (tesk::ParameterGiven(L"start"))
        mode = TUninstallMode::Normal;
    // Checked second, so -silent wins when -start is given as well.
    if (SilentMode())
        mode = TUninstallMode::Silent;
    return mode;
}

int RunSilentRemoval(TRun& run) {
    ConsoleOutput(L"(!) Uninstall type: silent");
    // Copies that would not end refuse the removal: then no step touches anything.
    const TStepOutcome closed =
        ForceCloseRequested() ? CloseRunningProduct(run.AppInfo) : TStepOutcome::Ok();
    for (TStep step : Steps) {
        if (closed.Succeeded())
            RunStep(run, step);
        else
            run.Record(step, step == Steps.front() ? closed : TStepOutcome::Skipped());
    }
    ConsoleOutput(run.UninstallSuccess ? L"(!) Successfully uninstalled!"
                                       : L"<!> Error: an error occured");
    if (!run.UninstallErrorReason().empty())
        ConsoleOutput(L"<!> " + run.UninstallErrorReason());
    run.CloseAfterFinish = true;
    FinishIfCloseRequested(run);
    return run.ExitCode;
}

// The restart's own words on a copy that still lacks the rights: the prompt
// gave none (a standard user with the prompt switched off), and another
// restart would start copies without end.
bool StartedByElevatedRestart() {
    return tesk::ParameterGiven(L"alluser") && tesk::ParameterGiven(L"force");
}

} // namespace

void ConsoleOutput(const std::wstring& text) {
    if (!text.empty())
        Log(text);
    if (tesk::sysconsole::ConsoleCalled())
        tesk::sysconsole::QuickOutput(text);
}

TEnding CheckElevation(const TRun& run) {
    if (run.AppInfo.UserInstall || run.IsElevated)
        return std::nullopt;
    if (StartedByElevatedRestart())
        return FatalError(L"Removing Velmar Printing needs administrator rights, and the "
                          L"restart as administrator did not get them. Nothing was removed.",
                          ExitNotRemoved);
    ConsoleOutput(L"(!) Restarting as administrator");
    return RestartAsAdministrator(L"-alluser");
}

bool SilentMode() {
    return tesk::ParameterGiven(L"silent");
}

int FatalError(const std::wstring& message, int exitCode) {
    Log(L"<!> " + message);
    if (tesk::sysconsole::ConsoleCalled())
        tesk::sysconsole::QuickOutput(L"<!> " + message);
    else if (!SilentMode())
        ShowMessageDialog(L"Error", message, platform::TMsgDlgBtn::mbOK);
    return exitCode;
}

TEnding ShowHelpIfAsked() {
    if (tesk::ParameterGiven(L"help"))
        return ShowHelp(tesk::sysconsole::ConsoleCalled());
    return std::nullopt;
}

TEnding ProcessCommandLine(TRun& run) {
    if (const TEnding help = ShowHelpIfAsked())
        return help;
    ConsoleOutput(L"");
    run.AutoDelete = tesk::ParameterGiven(L"auto-delete") || tesk::ParameterGiven(L"ad");
    if (tesk::ParameterGiven(L"auto-close") || tesk::ParameterGiven(L"closeafterfinish"))
        run.CloseAfterFinish = true;
    const TUninstallMode mode = ReadMode();
    run.AppInfo.RemoveProgramData = !tesk::ParameterGiven(L"keep-app-data");
    if (const TEnding restart = CheckElevation(run))
        return restart;
    if (mode == TUninstallMode::None)
        return std::nullopt;
    if (run.AppInfo.UserInstall && !run.IsElevated)
        ConsoleOutput(L"(!) User Install Type: true");
    if (mode == TUninstallMode::Normal) {
        ConsoleOutput(L"(!) Uninstall type: normal");
        run.StartPage = TPage::Uninstall;
        return std::nullopt;
    }
    return RunSilentRemoval(run);
}

} // namespace uninstaller
