#pragma once
// The product's own program while it runs from its install folder: the wizard
// asks the user to end it, and a removal does not start while it runs.

#include "syslib/processes.h"

#include <string>
#include <vector>

namespace uninstaller {

// The file name of the product's executable, "VelPrint.exe"; "" when the
// install location gives none.
std::wstring ProductExecutableName();

// The running copies of the product's executable, in snapshot order: its file
// name in any letter case, run from inside the install folder or from where
// that cannot be told. None while the executable is not there.
std::vector<tesk::TProcess> RunningProductCopies();

// Why nothing may be removed while these copies run; "" for none.
std::wstring RunningProductRefusal(const std::vector<tesk::TProcess>& copies);

} // namespace uninstaller
