#pragma once
// The wizard window of an interactive run.

#include <windows.h>

namespace uninstaller {

bool WizardShown();
void CloseWizard();
// The owner for messages shown while the wizard is up; none before.
HWND WizardWindowHandle();
// Shows the wizard and runs its message loop until it closes.
void RunWizard();

} // namespace uninstaller
