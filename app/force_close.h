#pragma once
// The -force-close option of a silent run: running copies of the product are
// asked to close, then ended, before the removal touches anything.

#include "app/app_state.h"

namespace uninstaller {

bool ForceCloseRequested();

// Ends every running copy of the product, each announced with its process id;
// Ok once none runs, else refused: the removal must not start.
TStepOutcome CloseRunningProduct(const TAppInfo& info);

} // namespace uninstaller
