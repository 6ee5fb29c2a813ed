#pragma once
// The three removal steps: shortcut and identity, folders, uninstall record.

namespace uninstaller {

// Where the uninstaller that hands over to its copy tells the copy its own
// executable, which the install folder keeps until everything else is gone.
inline constexpr wchar_t UninstallerOriginVariable[] = L"VELMAR_UNINSTALLER_ORIGIN";

// Runs one step (1 to 3; other numbers do nothing). Failures only set
// UninstallError and its reason. A removal that must be refused is refused by
// step 1, before anything is deleted, and then steps 2 and 3 delete nothing.
void UninstallStep(int step);

// Deletes the product's uninstall record with all its sub-keys, in the 64-bit
// view. Raises tesk::ERegistryException when the record is there afterwards.
void DeleteUninstallRecord();

} // namespace uninstaller
