#pragma once
// Ends a run that crashed with a chosen exit code, at once: no crash dialog
// waits for a user who is not there, and no script reads a crash as success.

#include <windows.h>

namespace tesk {

// Sets the handlers below for the whole process; the code is the one they end with.
void InstallFaultHandler(int exitCode);

// The handlers; each ends the process through the boundary's Abort.
LONG WINAPI UnhandledFaultFilter(EXCEPTION_POINTERS* fault);
// Runs before any frame's handler: a fault that has overflowed the stack,
// or come from a smashed one, never reaches the filter above.
LONG WINAPI FirstChanceFaultHandler(EXCEPTION_POINTERS* fault);
[[noreturn]] void TerminateHandler();

} // namespace tesk
