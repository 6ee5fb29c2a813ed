#pragma once
// A program that waits for input on a pipe the test holds open, so it runs
// until it is ended: by the test, or by whatever the test checks.

#include <windows.h>

#include <filesystem>
#include <string>

namespace testing_support {

class WaitingProgram {
public:
    // The command interpreter; from `program` when given (a copy of it under
    // another name, say), else as the system finds "cmd.exe".
    explicit WaitingProgram(const std::wstring& program = L"") {
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        CreatePipe(&FRead, &FWrite, &inherit, 0);
        SetHandleInformation(FWrite, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = FRead;
        std::wstring command = (program.empty() ? L"cmd.exe" : L"\"" + program + L"\"") + L" /q /k";
        CreateProcessW(program.empty() ? nullptr : program.c_str(), command.data(), nullptr,
                       nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &FInfo);
    }
    ~WaitingProgram() {
        End();
        CloseHandle(FInfo.hProcess);
        CloseHandle(FInfo.hThread);
        CloseHandle(FRead);
        CloseHandle(FWrite);
    }
    WaitingProgram(const WaitingProgram&) = delete;
    WaitingProgram& operator=(const WaitingProgram&) = delete;

    int Pid() const { return static_cast<int>(FInfo.dwProcessId); }
    bool EndsWithin(DWORD milliseconds) const {
        return WaitForSingleObject(FInfo.hProcess, milliseconds) == WAIT_OBJECT_0;
    }
    bool Running() const { return FInfo.hProcess && !EndsWithin(0); }
    void End() {
        if (Running()) {
            TerminateProcess(FInfo.hProcess, 1);
            EndsWithin(10000);
        }
    }

private:
    HANDLE FRead = nullptr;
    HANDLE FWrite = nullptr;
    PROCESS_INFORMATION FInfo{};
};

// The command interpreter copied to the path and run from there until it is ended.
class RunningCopy : public WaitingProgram {
public:
    explicit RunningCopy(const std::filesystem::path& program) : WaitingProgram(Copied(program)) {}

private:
    static std::wstring Copied(const std::filesystem::path& program) {
        std::filesystem::create_directories(program.parent_path());
        SetFileAttributesW(program.c_str(), FILE_ATTRIBUTE_NORMAL);
        wchar_t system[MAX_PATH];
        GetSystemDirectoryW(system, MAX_PATH);
        CopyFileW((std::wstring(system) + L"\\cmd.exe").c_str(), program.c_str(), FALSE);
        return program.wstring();
    }
};

} // namespace testing_support
