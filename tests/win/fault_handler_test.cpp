/*
 * Installs the fault handler with exit code 7, takes out the process-wide hooks it set, then calls
 * the captured hooks by hand with made-up exception records. The hooks come out before the first
 * expectation, so that a real failure in the test program does not end in the code under test.
 */
#include "syslib/fault_handler.h"
#include "test_boundary.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <csignal>
#include <exception>

namespace {

using testing_support::ExitCodeOf;
using testing_support::TRecordingBoundary;

// The result points at the caller's record and context, so both must outlive it. Clearing the
// record lets one be reused for several codes.
EXCEPTION_POINTERS FaultOf(EXCEPTION_RECORD& record, CONTEXT& context, DWORD code) {
    record = EXCEPTION_RECORD{};
    record.ExceptionCode = code;
    return EXCEPTION_POINTERS{&record, &context};
}

TEST(FaultHandler, EveryCrashPathEndsAtOnceWithTheChosenCode) {
    const UINT previousMode = GetErrorMode();
    tesk::InstallFaultHandler(7);
    // Setting a hook returns the one it replaces, so this call and the next both read what was
    // installed and remove it.
    LPTOP_LEVEL_EXCEPTION_FILTER installed = SetUnhandledExceptionFilter(nullptr);
    std::terminate_handler terminate = std::set_terminate(nullptr);
    std::signal(SIGABRT, SIG_DFL);
    const UINT mode = GetErrorMode();
    SetErrorMode(previousMode);
    EXPECT_EQ(mode & (SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX),
              UINT(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX));
    EXPECT_EQ(installed, &tesk::UnhandledFaultFilter);
    EXPECT_EQ(terminate, &tesk::TerminateHandler);

    TRecordingBoundary boundary(L"u.exe", L"C:\\u.exe");
    EXCEPTION_RECORD record;
    CONTEXT context{};
    EXCEPTION_POINTERS fault = FaultOf(record, context, EXCEPTION_ACCESS_VIOLATION);
    EXPECT_EQ(ExitCodeOf([&] { installed(&fault); }), 7);
    EXPECT_TRUE(boundary.Aborted) << "no clean-up after a fault";
    EXPECT_EQ(ExitCodeOf([&] { terminate(); }), 7);

    // Before any handler: only what no handler could recover from ends the run.
    for (DWORD code : {DWORD(EXCEPTION_STACK_OVERFLOW), DWORD(STATUS_STACK_BUFFER_OVERRUN)}) {
        fault = FaultOf(record, context, code);
        EXPECT_EQ(ExitCodeOf([&] { tesk::FirstChanceFaultHandler(&fault); }), 7) << code;
    }
    // The code that ended the run through the top-level filter has to pass here.
    fault = FaultOf(record, context, EXCEPTION_ACCESS_VIOLATION);
    EXPECT_EQ(tesk::FirstChanceFaultHandler(&fault), EXCEPTION_CONTINUE_SEARCH)
        << "a fault some handler may still catch";
}

} // namespace
