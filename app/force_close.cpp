#include "app/force_close.h"

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/run_log.h"
#include "app/running_product.h"
#include "syslib/files.h"
#include "syslib/parameters.h"
#include "syslib/process_boundary.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace uninstaller {

namespace {

// A copy with a window gets this long to close by itself before it is ended.
constexpr ULONGLONG CloseGrace = 3000;
constexpr ULONGLONG EndLimit = 10000;
constexpr unsigned PollPause = 200;

std::vector<int> Ids(const std::vector<tesk::TProcess>& copies) {
    std::vector<int> ids;
    for (const tesk::TProcess& copy : copies)
        ids.push_back(copy.PID);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The copies still running of those asked to end; a new copy started meanwhile
// is found by the removal's own check.
std::vector<tesk::TProcess> StillRunning(const TAppInfo& info, const std::vector<int>& asked) {
    std::vector<tesk::TProcess> running;
    for (const tesk::TProcess& copy : RunningProductCopies(info))
        if (std::binary_search(asked.begin(), asked.end(), copy.PID))
            running.push_back(copy);
    return running;
}

std::vector<tesk::TProcess> WaitUntil(const TAppInfo& info, const std::vector<int>& asked,
                                      ULONGLONG started, ULONGLONG limit) {
    std::vector<tesk::TProcess> running = StillRunning(info, asked);
    while (!running.empty() && GetTickCount64() - started < limit) {
        tesk::ProcessBoundary().Sleep(PollPause);
        running = StillRunning(info, asked);
    }
    return running;
}

} // namespace

bool ForceCloseRequested() {
    return tesk::ParameterGiven(L"force-close");
}

TStepOutcome CloseRunningProduct(const TAppInfo& info) {
    const std::vector<tesk::TProcess> copies = RunningProductCopies(info);
    if (copies.empty())
        return TStepOutcome::Ok();
    const std::vector<int> asked = Ids(copies);
    const ULONGLONG started = GetTickCount64();
    for (const tesk::TProcess& copy : copies) {
        ConsoleOutput(L"(!) Closing " + tesk::QuotedPath(info.ExeLocation) + L" (process " +
                      std::to_wstring(copy.PID) + L")");
        copy.CloseProcess();
    }
    for (const tesk::TProcess& copy : WaitUntil(info, asked, started, CloseGrace)) {
        Log(L"Ending process " + std::to_wstring(copy.PID) + L", which did not close");
        copy.KillProcess();
    }
    const std::vector<tesk::TProcess> left = WaitUntil(info, asked, started, EndLimit);
    if (left.empty()) {
        Log(L"Every running copy of the product has ended");
        return TStepOutcome::Ok();
    }
    std::wstring listed;
    for (int id : Ids(left))
        listed += (listed.empty() ? L"" : L", ") + std::to_wstring(id);
    return TStepOutcome::Refused(
        tesk::QuotedPath(info.ExeLocation) + L" did not end within 10 seconds (" +
        (left.size() == 1 ? L"process " : L"processes ") + listed + L"). Nothing was removed.");
}

} // namespace uninstaller
