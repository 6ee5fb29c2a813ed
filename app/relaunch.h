#pragma once
// Handing the run over to another copy of the uninstaller, and the copy's end.

#include <string>

namespace uninstaller {

// Returns only when the executable does not lie in the install folder.
void MoveOutOfInstallFolder();
[[noreturn]] void RestartAsAdministrator(std::wstring extraParameter);
// Deletes the running executable a few seconds after this process has ended.
void LaunchSelfDeletion();

} // namespace uninstaller
