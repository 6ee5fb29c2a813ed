/*
 * Puts a pipe in the place of standard output and checks that console lines arrive in it, and that
 * writing with no reader left throws nothing.
 */
#include "syslib/console.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using tesk::sysconsole;

// Standard output replaced by one end of a pipe for the test's life.
class PipedOutput {
public:
    PipedOutput() {
        CreatePipe(&FRead, &FWrite, nullptr, 0);
        FPrevious = GetStdHandle(STD_OUTPUT_HANDLE);
        SetStdHandle(STD_OUTPUT_HANDLE, FWrite);
    }
    // Standard output gets its old handle back before the pipe's write end is closed, so it never
    // refers to a closed handle.
    ~PipedOutput() {
        sysconsole::Disconnect();
        SetStdHandle(STD_OUTPUT_HANDLE, FPrevious);
        CloseReader();
        CloseHandle(FWrite);
    }
    // Clearing the handle lets the destructor call this again without closing it twice.
    void CloseReader() {
        if (FRead)
            CloseHandle(FRead);
        FRead = nullptr;
    }
    std::string Received() {
        DWORD available = 0;
        // Asks for the waiting bytes first, because reading an empty pipe would block while its
        // write end is open.
        PeekNamedPipe(FRead, nullptr, 0, nullptr, &available, nullptr);
        std::string text(available, '\0');
        DWORD read = 0;
        if (available)
            ReadFile(FRead, text.data(), available, &read, nullptr);
        return text;
    }

private:
    HANDLE FRead = nullptr;
    HANDLE FWrite = nullptr;
    HANDLE FPrevious = nullptr;
};

TEST(Console, LinesGoToTheHandedOverOutputAndAFailedWriteChangesNothing) {
    PipedOutput output;
    ASSERT_TRUE(sysconsole::Connect(true));
    EXPECT_FALSE(sysconsole::Connect(true)) << "already attached";
    sysconsole::QuickOutput(L"first");
    EXPECT_EQ(output.Received(), "first\r\n");

    // From here on writes to the pipe fail.
    output.CloseReader();
    EXPECT_NO_THROW(sysconsole::QuickOutput(L"to nobody"));
    EXPECT_NO_THROW(sysconsole::QuickOutput(L"nor this"));
}

} // namespace
