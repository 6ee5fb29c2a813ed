/*
 * Routes crashes, std::terminate and abort() to AbortProcess with one shared exit code, which
 * InstallFaultHandler stores before it sets any handler.
 */
#include "syslib/fault_handler.h"

#include "syslib/process_boundary.h"

#include <csignal>
#include <exception>

namespace tesk {

namespace {

int FaultExitCode = 1;

void AbortSignal(int) {
    AbortProcess(FaultExitCode);
}

} // namespace

LONG WINAPI UnhandledFaultFilter(EXCEPTION_POINTERS*) {
    AbortProcess(FaultExitCode);
}

LONG WINAPI FirstChanceFaultHandler(EXCEPTION_POINTERS* fault) {
    // A missing record gives code 0, which matches none of the fatal codes.
    const DWORD code = fault && fault->ExceptionRecord ? fault->ExceptionRecord->ExceptionCode : 0;
    // No handler can recover from these; other faults may still be handled.
    if (code == EXCEPTION_STACK_OVERFLOW || code == STATUS_STACK_BUFFER_OVERRUN ||
        code == STATUS_HEAP_CORRUPTION)
        AbortProcess(FaultExitCode);
    // C++ exceptions pass through here as well, so ordinary throws must go on to their own catch
    // blocks.
    return EXCEPTION_CONTINUE_SEARCH;
}

void TerminateHandler() {
    AbortProcess(FaultExitCode);
}

void InstallFaultHandler(int exitCode) {
    FaultExitCode = exitCode;
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(UnhandledFaultFilter);
    // The 1 puts this handler ahead of vectored handlers already registered.
    AddVectoredExceptionHandler(1, FirstChanceFaultHandler);
    std::set_terminate(TerminateHandler);
    std::signal(SIGABRT, AbortSignal);
}

} // namespace tesk
