#pragma once
// The product to remove, the state of one run and its end.

#include "platform/dialog_results.h"
#include "syslib/processes.h"

#include <array>
#include <cstdint>
#include <optional>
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

// A stage of the start lets the run go on (nothing) or ends it with an exit code.
using TEnding = std::optional<int>;

constexpr wchar_t ProductName[] = L"Velmar Printing";
constexpr wchar_t ProductDataFolder[] = L"%APPDATA%\\Velmar Software\\Velmar Printing";
constexpr wchar_t ProductExecutable[] = L"VelPrint.exe";
constexpr wchar_t NotInstalledMessage[] = L"There is no version of this software installed.";

// The wizard's pages, in the order the button leads through them.
enum class TPage : std::uint8_t { None, Welcome, Processes, Uninstall, Success, Error };

// The removal steps in the order they run; a run's StepIndex counts those begun.
enum class TStep { ShortcutAndIdentity, Folders, Record };
constexpr std::array<TStep, 3> Steps = {TStep::ShortcutAndIdentity, TStep::Folders, TStep::Record};
constexpr int StepCount = static_cast<int>(Steps.size());

// What one removal step came to.
struct TStepOutcome {
    enum class TKind {
        Ok,
        Failed,
        // Nothing may be removed at all: this step and the later ones touch nothing.
        Refused,
        // Not run, because of an earlier step's outcome.
        Skipped,
    };
    TKind Kind = TKind::Ok;
    std::wstring Reason;

    static TStepOutcome Ok() { return {}; }
    static TStepOutcome Failed(std::wstring reason) { return {TKind::Failed, std::move(reason)}; }
    static TStepOutcome Refused(std::wstring reason) { return {TKind::Refused, std::move(reason)}; }
    static TStepOutcome Skipped() { return {TKind::Skipped, {}}; }
    bool Succeeded() const { return Kind == TKind::Ok; }
    bool Fault() const { return Kind == TKind::Failed || Kind == TKind::Refused; }
};

// One run of the program, from the start to the exit code.
struct TRun {
    TAppInfo AppInfo;
    bool IsElevated = false;
    bool AutoDelete = false;
    bool CloseAfterFinish = false;
    TPage StartPage = TPage::Welcome;
    TPage CurrentPage = TPage::None;
    std::int32_t StepIndex = 0;
    // Both follow from the recorded outcomes, and only ever turn True.
    bool UninstallError = false;
    bool UninstallSuccess = false;
    bool Finishing = false;
    tesk::TProcess RunningProcess;
    int ExitCode = ExitNotRemoved;

    // The one place the outcome of a step enters the run.
    void Record(TStep step, const TStepOutcome& outcome);
    const std::optional<TStepOutcome>& OutcomeOf(TStep step) const;
    // The removal was refused before it touched anything.
    bool RemovalRefused() const;
    // Why the removal failed, for the user: the first failure's reason.
    const std::wstring& UninstallErrorReason() const { return FErrorReason; }

private:
    std::array<std::optional<TStepOutcome>, StepCount> FOutcomes;
    std::wstring FErrorReason;
};

extern const std::wstring HelpText;

// Fills the run's AppInfo; ends the run with ExitNotInstalled when there is nothing to remove.
TEnding LoadAppInfo(TRun& run);
// Ends the run with its exit code: the wizard closes, or the caller ends the process
// with run.ExitCode when there is none.
void FinishApplication(TRun& run);
void FinishIfCloseRequested(TRun& run);
platform::TModalResult ShowMessageDialog(const std::wstring& title, const std::wstring& text,
                                         platform::TMsgDlgButtons buttons);

// COM and the toolkit for this thread, started at the first window or shell call the run
// needs (a start that only hands over to its copy needs neither), ended at the end of main.
// A host that started the toolkit itself keeps its own.
void StartUserInterface();
void EndUserInterface();

// The whole run from start to end; the result is the process exit code.
int RunProgram();

} // namespace uninstaller
