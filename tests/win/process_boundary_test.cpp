#include "syslib/process_boundary.h"
#include "syslib/processes.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

fs::path TestFolder(const wchar_t* name) {
    const fs::path folder = fs::temp_directory_path() / name;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    return folder;
}

bool AppearsWithin(const fs::path& file, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (!fs::exists(file) && GetTickCount() - start < milliseconds)
        Sleep(50);
    Sleep(200); // written to its end
    return fs::exists(file);
}

std::wstring FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return fs::path(line).wstring();
}

TEST(Launch, TheProgramStartsInTheFolderAsWrittenWithoutExpandingIt) {
    SetEnvironmentVariableW(L"LAUNCH_TEST_VARIABLE", L"expanded");
    const fs::path literal = TestFolder(L"launch t%LAUNCH_TEST_VARIABLE%x");
    const fs::path expanded = TestFolder(L"launch texpandedx");
    tesk::LaunchProgram(tesk::SystemProgramPath(L"cmd.exe"), false, L"/c cd > here.txt", false,
                        literal.wstring() + L"\\");
    ASSERT_TRUE(AppearsWithin(literal / L"here.txt", 10000))
        << "the program did not run in " << literal;
    EXPECT_EQ(FirstLine(literal / L"here.txt"), literal.wstring());
    EXPECT_FALSE(fs::exists(expanded / L"here.txt"));
    fs::remove_all(literal);
    fs::remove_all(expanded);
    SetEnvironmentVariableW(L"LAUNCH_TEST_VARIABLE", nullptr);
}

// A caller that reads this process's output until its end must not wait for
// a program this process left running.
TEST(Launch, NoHandleOfOursOutlivesUsInTheProgram) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const fs::path waiter = fs::path(self).parent_path() / L"tools" / L"timeout.exe";
    ASSERT_TRUE(fs::exists(waiter));
    for (const bool visible : {false, true}) {
        SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
        HANDLE reader = nullptr, writer = nullptr;
        ASSERT_TRUE(CreatePipe(&reader, &writer, &inheritable, 0));
        const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
        const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
        SetStdHandle(STD_OUTPUT_HANDLE, writer);
        SetStdHandle(STD_ERROR_HANDLE, writer);
        tesk::LaunchProgram(waiter.wstring(), visible, L"/t 4", false, L"");
        SetStdHandle(STD_OUTPUT_HANDLE, output);
        SetStdHandle(STD_ERROR_HANDLE, error);
        Sleep(500); // started for sure
        CloseHandle(writer);
        const DWORD start = GetTickCount();
        char byte = 0;
        DWORD read = 0;
        while (ReadFile(reader, &byte, 1, &read, nullptr) && read > 0) {
        }
        EXPECT_LT(GetTickCount() - start, 2000u) << (visible ? "visible" : "hidden");
        CloseHandle(reader);
    }
}

} // namespace
