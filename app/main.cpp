#include "app/app_state.h"
#include "app/command_line.h"
#include "syslib/console.h"
#include "syslib/fault_handler.h"

#include <windows.h>

#include <exception>
#include <string>

namespace {

std::wstring Widen(const char* text) {
    int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring result(size > 0 ? size - 1 : 0, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), size);
    return result;
}

// An error nothing else caught: said where the user looks, and the run fails.
int ReportUnhandled(const std::wstring& message) {
    if (tesk::sysconsole::ConsoleCalled())
        tesk::sysconsole::QuickOutput(L"<!> Error: " + message);
    else if (!uninstaller::SilentMode())
        MessageBoxW(nullptr, message.c_str(), L"Error", MB_OK | MB_ICONERROR);
    return uninstaller::ExitNotRemoved;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    tesk::InstallFaultHandler(uninstaller::ExitNotRemoved);
    try {
        return uninstaller::RunProgram();
    } catch (const std::exception& error) {
        return ReportUnhandled(Widen(error.what()));
    } catch (...) {
        return ReportUnhandled(L"an unexpected error occurred");
    }
}
