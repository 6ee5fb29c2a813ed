#pragma once
// A standard handle (output by default) replaced by one end of a pipe for the
// object's life, so that a test reads what the program wrote there.

#include "syslib/console.h"

#include <windows.h>

#include <string>

namespace testing_support {

class PipedOutput {
public:
    explicit PipedOutput(DWORD kind = STD_OUTPUT_HANDLE) : FKind(kind) {
        CreatePipe(&FRead, &FWrite, nullptr, 0);
        FPrevious = GetStdHandle(kind);
        SetStdHandle(kind, FWrite);
    }
    ~PipedOutput() {
        tesk::sysconsole::Disconnect();
        SetStdHandle(FKind, FPrevious);
        CloseReader();
        CloseHandle(FWrite);
    }
    PipedOutput(const PipedOutput&) = delete;
    PipedOutput& operator=(const PipedOutput&) = delete;

    void CloseReader() {
        if (FRead)
            CloseHandle(FRead);
        FRead = nullptr;
    }
    std::string Received() {
        DWORD available = 0;
        PeekNamedPipe(FRead, nullptr, 0, nullptr, &available, nullptr);
        std::string text(available, '\0');
        DWORD read = 0;
        if (available)
            ReadFile(FRead, text.data(), available, &read, nullptr);
        return text;
    }

private:
    DWORD FKind;
    HANDLE FRead = nullptr;
    HANDLE FWrite = nullptr;
    HANDLE FPrevious = nullptr;
};

} // namespace testing_support
