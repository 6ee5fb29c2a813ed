#pragma once
// The product's own program while it runs from its install folder: the wizard
// asks the user to end it, and a removal does not start while it runs.

#include "app/app_state.h"
#include "syslib/processes.h"

#include <string>
#include <vector>

namespace uninstaller {

// The file name of the product's executable, "VelPrint.exe"; "" when the
// install location gives none.
std::wstring ProductExecutableName(const TAppInfo& info);

// The running copies of the product's executable, in snapshot order: its file
// name in any letter case, run from inside the install folder or from where
// that cannot be told. None while the executable is not there.
std::vector<tesk::TProcess> RunningProductCopies(const TAppInfo& info);

// Refused while these copies run: nothing may be removed; Ok for none.
TStepOutcome RunningProductRefusal(const TAppInfo& info, const std::vector<tesk::TProcess>& copies);

} // namespace uninstaller
