#pragma once
// Options, help, elevation and the silent removal of a run from a console.

#include <string>

namespace uninstaller {

// Returns only when the wizard is to be shown; every other path ends the process.
void ProcessCommandLine();
// -help shows the options and ends with exit code 0, whatever is installed.
void ShowHelpIfAsked();
// Writes one line when a reader gets it (an inherited output, a parent console).
void ConsoleOutput(const std::wstring& text);
void CheckElevation();
// The -silent option: no window ever opens, messages go to a console or nowhere.
bool SilentMode();
// On the console or inherited output as an error line ("<!> ") when it has a
// reader, else in a dialog as plain text unless the run is silent.
[[noreturn]] void FatalError(const std::wstring& message, int exitCode);

} // namespace uninstaller
