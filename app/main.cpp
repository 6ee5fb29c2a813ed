#include "app/app_state.h"
#include "app/command_line.h"
#include "app/run_log.h"
#include "syslib/console.h"
#include "syslib/fault_handler.h"
#include "syslib/utf8.h"

#include <windows.h>

#include <exception>
#include <string>

namespace {

// An error nothing else caught: said where the user looks, and the run fails.
int ReportUnhandled(const std::wstring& message) {
    if (tesk::sysconsole::ConsoleCalled())
        tesk::sysconsole::QuickOutput(L"<!> Error: " + message);
    else if (!uninstaller::SilentMode()) {
        try {
            uninstaller::ShowMessageDialog(L"Error", message, platform::TMsgDlgBtn::mbOK);
        } catch (...) {
            // The toolkit itself may be what failed.
            MessageBoxW(nullptr, message.c_str(), L"Error", MB_OK | MB_ICONERROR);
        }
    }
    return uninstaller::ExitNotRemoved;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    tesk::InstallFaultHandler(uninstaller::ExitNotRemoved);
    // Nothing is started before main; COM and the toolkit start with the run's first need.
    int code = uninstaller::ExitNotRemoved;
    try {
        code = uninstaller::RunProgram();
    } catch (const std::exception& error) {
        uninstaller::Log(L"Error: " + tesk::Widen(error.what()));
        code = ReportUnhandled(tesk::Widen(error.what()));
    } catch (...) {
        code = ReportUnhandled(L"an unexpected error occurred");
    }
    uninstaller::EndRunLog(code);
    uninstaller::EndUserInterface();
    return code;
}
