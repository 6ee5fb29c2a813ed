#pragma once
// The three removal steps: shortcut and identity, folders, uninstall record.

namespace uninstaller {

// Runs one step (1 to 3; other numbers do nothing). Failures only set UninstallError.
void UninstallStep(int step);

// Deletes the product's uninstall record with all its sub-keys, in the 64-bit view.
void DeleteUninstallRecord();

} // namespace uninstaller
