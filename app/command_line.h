#pragma once
// Options, help, elevation and the silent removal of a run from a console.

#include "app/app_state.h"

#include <string>

namespace uninstaller {

// Reads the options into the run. Nothing when the wizard is to be shown; otherwise the
// exit code the run ends with (an elevated restart, a silent removal).
TEnding ProcessCommandLine(TRun& run);
// -help shows the options and ends with exit code 0, whatever is installed.
TEnding ShowHelpIfAsked();
// Writes one line when a reader gets it (an inherited output, a parent console).
void ConsoleOutput(const std::wstring& text);
// Nothing, or the exit code of the restart with administrator rights.
TEnding CheckElevation(const TRun& run);
// The -silent option: no window ever opens, messages go to a console or nowhere.
bool SilentMode();
// On the console or inherited output as an error line ("<!> ") when it has a
// reader, else in a dialog as plain text unless the run is silent. The result is
// the exit code, for the run to end with.
int FatalError(const std::wstring& message, int exitCode);

} // namespace uninstaller
