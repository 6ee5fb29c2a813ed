#pragma once
// Running processes, ending them, their icons, and the rights of the current user.

#include "syslib/icon.h"

#include <memory>
#include <string>
#include <vector>

namespace tesk {

struct TProcess {
    std::wstring Module;
    std::wstring FileName;
    std::wstring Command; // not read: left empty
    int PID = 0;
    int ParentPID = 0;
    int Modules = 0;
    int Threads = 0;
    int Priority = 0;
    int Flags = 0;

    // Both hand the PID to "taskkill" and return at once; a new list tells
    // whether the process ended.
    void CloseProcess() const;
    void KillProcess() const;
    // The icon of FileName; empty when that file does not exist.
    std::unique_ptr<TIcon> GetIcon() const;
};

// A program of the system folder by its full path, so that a file of the same
// name beside this program or in the current folder never runs in its place.
std::wstring SystemProgramPath(const std::wstring& fileName);

// The parameters "taskkill" receives for a PID.
std::wstring TaskKillParameters(int pid, bool force);

// The file the process runs from; "" when it cannot be read.
std::wstring ProcessFileName(int pid);

// The processes of the machine in snapshot order; empty when no snapshot can be taken.
std::vector<TProcess> GetProcessList();

// The shell's answer to whether the user runs with administrator rights.
bool IsAdministrator();

// Loads the icon of "file,index" (index below 0 means 0) into the object;
// false, and the object untouched, when the file does not exist.
bool ExtractIconFromLocation(const std::wstring& location, TIcon& icon);

} // namespace tesk
