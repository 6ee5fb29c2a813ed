#pragma once
// The three removal steps: shortcut and identity, folders, uninstall record.

namespace uninstaller {

// Runs one step (1 to 3; other numbers do nothing). Failures only set
// UninstallError and its reason. A removal that must be refused is refused by
// step 1, before anything is deleted, and then steps 2 and 3 delete nothing.
void UninstallStep(int step);

// Deletes the product's uninstall record with all its sub-keys, in the 64-bit
// view. Raises tesk::ERegistryException when the record is there afterwards.
void DeleteUninstallRecord();

} // namespace uninstaller
