#pragma once
// Running processes and the rights of the current user.

#include <string>

namespace tesk {

struct TProcess {
    std::wstring Module;
    std::wstring FileName;
    std::wstring Command;
    int PID = 0;
    int ParentPID = 0;
    int Modules = 0;
    int Threads = 0;
    int Priority = 0;
    int Flags = 0;
};

// The shell's answer to whether the user runs with administrator rights.
bool IsAdministrator();

} // namespace tesk
