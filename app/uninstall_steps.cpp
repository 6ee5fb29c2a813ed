#include "app/uninstall_steps.h"

namespace uninstaller {

// The removal steps arrive with the file and registry services; until then
// no step succeeds, so no run reports a removal it did not make.
void UninstallStep(int) {}

} // namespace uninstaller
