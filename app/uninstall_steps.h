#pragma once
// The three removal steps: shortcut and identity, folders, uninstall record.

#include "app/app_state.h"

namespace uninstaller {

// Where the uninstaller that hands over to its copy tells the copy its own
// executable, which the install folder keeps until everything else is gone.
inline constexpr wchar_t UninstallerOriginVariable[] = L"VELMAR_UNINSTALLER_ORIGIN";

// Runs one step and records its outcome in the run. A removal that must be refused
// is refused by the first step, before anything is deleted; the later ones then
// touch nothing, and after any failure the record stays.
TStepOutcome RunStep(TRun& run, TStep step);
// The step by its number, 1 to StepCount as the wizard counts them; other numbers do nothing.
void UninstallStep(TRun& run, int number);

// Deletes the product's uninstall record with all its sub-keys, in the 64-bit
// view. Failed when the record is there afterwards.
TStepOutcome DeleteUninstallRecord(const TAppInfo& info);

} // namespace uninstaller
