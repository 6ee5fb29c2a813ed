#include "syslib/console.h"

#include "piped_output.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using tesk::sysconsole;
using testing_support::PipedOutput;

// Both standard outputs set for the test's life; nullptr for none.
class StandardOutputs {
public:
    StandardOutputs(HANDLE output, HANDLE error) {
        FSaved[0] = GetStdHandle(STD_OUTPUT_HANDLE);
        FSaved[1] = GetStdHandle(STD_ERROR_HANDLE);
        SetStdHandle(STD_OUTPUT_HANDLE, output);
        SetStdHandle(STD_ERROR_HANDLE, error);
    }
    ~StandardOutputs() {
        sysconsole::Disconnect();
        SetStdHandle(STD_OUTPUT_HANDLE, FSaved[0]);
        SetStdHandle(STD_ERROR_HANDLE, FSaved[1]);
    }

private:
    HANDLE FSaved[2];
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

// A deployment agent reads a pipe or a file, whatever program it is.
TEST(Console, AnInheritedPipeOrFileGetsTheLinesWhateverTheParent) {
    for (const DWORD kind : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const StandardOutputs none(nullptr, nullptr);
        PipedOutput output(kind);
        EXPECT_TRUE(sysconsole::ConsoleCalled()) << kind;
        sysconsole::QuickOutput(L"line");
        EXPECT_EQ(output.Received(), "line\r\n") << kind;
    }
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"console test output.txt";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    {
        const StandardOutputs toFile(file, nullptr);
        sysconsole::QuickOutput(L"to the file");
    }
    CloseHandle(file);
    char text[64] = {};
    DWORD read = 0;
    file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                       FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ReadFile(file, text, sizeof(text) - 1, &read, nullptr);
    CloseHandle(file);
    EXPECT_STREQ(text, "to the file\r\n");
}

TEST(Console, NoOutputOrTheNulDeviceIsNoReader) {
    if (sysconsole::ParentHasConsole())
        GTEST_SKIP() << "started from a prompt, whose console is a reader";
    HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(nul, INVALID_HANDLE_VALUE);
    for (const HANDLE output : {HANDLE(nullptr), INVALID_HANDLE_VALUE, nul}) {
        const StandardOutputs outputs(output, output);
        EXPECT_FALSE(sysconsole::ConsoleCalled());
        EXPECT_FALSE(sysconsole::Connect(false));
    }
    CloseHandle(nul);
}

} // namespace
