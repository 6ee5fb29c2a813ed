#pragma once
// Options, help, elevation and the silent removal of a run from a console.

#include <string>

namespace uninstaller {

// Returns only when the wizard is to be shown; every other path ends the process.
void ProcessCommandLine();
// Writes one line when the program was started from a command prompt.
void ConsoleOutput(const std::wstring& text);
void CheckElevation();
// The -silent option: no window ever opens, messages go to a console or nowhere.
bool SilentMode();
// On the console when there is one, else in a dialog unless the run is silent.
[[noreturn]] void FatalError(const std::wstring& message, int exitCode);

} // namespace uninstaller
