#pragma once
// The three removal steps: shortcut and identity, folders, uninstall record.

#include "app/app_state.h"

#include <atomic>
#include <cstddef>
#include <functional>

namespace uninstaller {

// Where the uninstaller that hands over to its copy tells the copy its own
// executable, which the install folder keeps until everything else is gone.
inline constexpr wchar_t UninstallerOriginVariable[] = L"VELMAR_UNINSTALLER_ORIGIN";

// How a step that runs on a worker is followed and stopped; both are used from
// the step's threads.
struct TStepControl {
    // Files removed so far out of those counted when the step began.
    std::function<void(std::size_t removed, std::size_t counted)> Progress;
    // Once set, the step stops after the files in hand and fails.
    const std::atomic<bool>* Cancel = nullptr;
};

// Skip: the step does nothing, the run goes on; End: nothing more is done.
enum class TStepAction { Run, Skip, End };
// What the outcomes so far leave the step to do, in every mode: a removal that
// must be refused is refused by the first step, before anything is deleted, and
// then ends; a failed step does not stop the files from going, but after any
// failure the record stays.
TStepAction StepAction(const TRun& run, TStep step);
// Does the step on any thread: it reads only the product, never the run.
TStepOutcome PerformStep(const TAppInfo& info, TStep step, const TStepControl& control = {});
// Runs one step by the rule above and records its outcome in the run.
TStepOutcome RunStep(TRun& run, TStep step);
// The step by its number, 1 to StepCount as the wizard counts them; other numbers do nothing.
void UninstallStep(TRun& run, int number);

// Deletes the product's uninstall record with all its sub-keys, in the 64-bit
// view. Failed when the record is there afterwards.
TStepOutcome DeleteUninstallRecord(const TAppInfo& info);

} // namespace uninstaller
