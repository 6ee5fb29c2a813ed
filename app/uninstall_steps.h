#pragma once
// The three removal steps: shortcut and identity, folders, uninstall record.

namespace uninstaller {

void UninstallStep(int step);

} // namespace uninstaller
