#pragma once
// Handing the run over to another copy of the uninstaller, and the copy's end.

#include "app/app_state.h"

#include <string>

namespace uninstaller {

// Nothing when the executable does not lie in the install folder; otherwise the exit
// code the run ends with once a copy elsewhere has taken it over (or could not).
TEnding MoveOutOfInstallFolder(const TRun& run);
// Starts the elevated copy; the result is the exit code this run ends with.
int RestartAsAdministrator(std::wstring extraParameter);
// Deletes the running executable a few seconds after this process has ended.
void LaunchSelfDeletion();

} // namespace uninstaller
