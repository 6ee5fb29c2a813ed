// Where the wizard's start goes: the program's own start sequence, run in this process on the
// installation the prefix holds, with the time of each stage counted from the process's
// creation, up to the end of the window's first frame, with the working set after each.
// With -handover, the work of a start from the install folder up to the start of its copy,
// done piecewise so that nothing ends the process: the copy of the install folder's
// uninstaller.exe and the start of a program (the bare window); such a start makes no
// window and starts neither COM nor the toolkit.
//   wizard_start_bench [-windows | -handover]

#include <windows.h>

#include "bench/bench_clock.h"

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/relaunch.h"
#include "app/wizard_window.h"
#include "platform/application.h"
#include "platform/win_control.h"
#include "syslib/install_location.h"
#include "syslib/parameters.h"
#include "syslib/paths.h"
#include "syslib/process_boundary.h"
#include "syslib/windows_runtime.h"
#include "toolkit/forms/dialogs.h"
#include "toolkit/theme/theme_manager.h"

#include <psapi.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

using namespace uninstaller;

namespace {

double SinceCreationMs() {
    FILETIME Created, Exited, Kernel, User, Now;
    GetProcessTimes(GetCurrentProcess(), &Created, &Exited, &Kernel, &User);
    GetSystemTimePreciseAsFileTime(&Now);
    const auto Ticks = [](FILETIME T) {
        return (static_cast<unsigned long long>(T.dwHighDateTime) << 32) | T.dwLowDateTime;
    };
    return double(Ticks(Now) - Ticks(Created)) / 10000.0;
}

double WorkingSetMb() {
    PROCESS_MEMORY_COUNTERS Counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &Counters, sizeof(Counters));
    return double(Counters.WorkingSetSize) / (1024.0 * 1024.0);
}

double Stage(const char* Name, const std::function<void()>& Run) {
    const double T0 = NowMs();
    Run();
    const double Took = NowMs() - T0;
    std::printf("%-28s %7.1f ms   (at %7.1f ms, working set %5.1f MB)\n", Name, Took,
                SinceCreationMs(), WorkingSetMb());
    std::fflush(stdout);
    return Took;
}

// With -windows, each window's creation is listed with the time since the previous one, which
// holds the work of the control that asked for it, and the working set's growth since then. Lines
// are flushed as they are written, so that a system-call trace can be cut at them.
double LastCreation = 0;
double LastWorkingSet = 0;

LRESULT CALLBACK CreationHook(int Code, WPARAM W, LPARAM L) {
    if (Code == HCBT_CREATEWND) {
        const auto* Create = reinterpret_cast<CBT_CREATEWNDW*>(L)->lpcs;
        const auto* Control = static_cast<platform::TWinControl*>(Create->lpCreateParams);
        const double Now = NowMs();
        wchar_t Class[64] = L"";
        if (!IS_INTRESOURCE(Create->lpszClass))
            lstrcpynW(Class, Create->lpszClass, 64);
        const double WorkingSet = WorkingSetMb();
        std::printf("  window %-28ls %-16ls +%5.1f ms  %+5.2f MB\n",
                    Control && !Control->GetName().empty() ? Control->GetName().c_str() : L"?",
                    Class, LastCreation ? Now - LastCreation : 0.0,
                    LastWorkingSet ? WorkingSet - LastWorkingSet : 0.0);
        LastCreation = Now;
        LastWorkingSet = WorkingSet;
    }
    return CallNextHookEx(nullptr, Code, W, L);
}

void PrintEntry() {
    std::printf("%-28s %7s      (at %7.1f ms, working set %5.1f MB)\n", "entry of main", "",
                SinceCreationMs(), WorkingSetMb());
    std::fflush(stdout);
}

int HandOverStages() {
    TRun Run;
    Stage("install record", [&] { LoadAppInfo(Run); });
    const std::wstring Copy = tesk::ReplacePathVariables(L"%TEMP%\\start_bench_copy.exe");
    Stage("copy of uninstaller.exe", [&] {
        CopyFileW(tesk::PathInFolder(Run.AppInfo.InstallPath, L"uninstaller.exe").c_str(),
                  Copy.c_str(), FALSE);
    });
    DeleteFileW(Copy.c_str());
    const std::wstring Self = tesk::ParameterAt(0);
    const std::wstring Bare = Self.substr(0, Self.rfind(L'\\') + 1) + L"bare_window.exe";
    Stage("start of a program", [&] { tesk::LaunchProgram(Bare, true, L"-close", false, L""); });
    return 0;
}

} // namespace

int main(int Count, char** Arguments) {
    const std::string Option = Count > 1 ? Arguments[1] : "";
    if (Option == "-windows")
        SetWindowsHookExW(WH_CBT, CreationHook, nullptr, GetCurrentThreadId());
    PrintEntry();
    if (Option == "-handover")
        return HandOverStages();
    std::optional<tesk::TWindowsRuntimeScope> Runtime;
    std::optional<quill::FXToolkitScope> Toolkit;
    Stage("windows runtime", [&] { Runtime.emplace(); });
    Stage("toolkit", [&] { Toolkit.emplace(); });
    Stage("error dialogs", [] { quill::UseToolkitErrorDialogs(); });
    TRun Run;
    Stage("administrator check", [&] { Run.IsElevated = tesk::IsAdministrator(); });
    Stage("install record", [&] { LoadAppInfo(Run); });
    Stage("install folder check", [&] { MoveOutOfInstallFolder(Run); });
    Stage("command line", [&] { ProcessCommandLine(Run); });
    platform::TApplication& App = platform::Application();
    Stage("application", [&] { App.Initialize(); });
    TUninstaller* Form = nullptr;
    Stage("components", [&] {
        platform::TLoadingScope Loading(App);
        Form = platform::Create<TUninstaller>(&App, Run);
    });
    Stage("FormCreate", [&] { Form->FormCreate(Form); });
    Stage("window handles", [&] { Form->HandleNeeded(); });
    Stage("Show", [&] { Form->Show(); });
    // The paints the window and every child have pending, served now.
    Stage("first frame",
          [&] { RedrawWindow(Form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); });
    Form->UninstallTick->SetEnabled(false);
    Form->PanelAnimate->Stop();
    Form->Hide();
    Form->Release();
    App.ProcessMessages();
    return 0;
}
