#include "app/wizard_window.h"

#include "app/app_state.h"

namespace uninstaller {

// The wizard form arrives with the toolkit; until then an interactive run
// ends at once, as a wizard closed before any removal would.
bool WizardShown() {
    return false;
}
void CloseWizard() {}
HWND WizardWindowHandle() {
    return nullptr;
}
void RunWizard() {
    FinishApplication();
}

} // namespace uninstaller
