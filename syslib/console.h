#pragma once
// Lines to the console of the command prompt that started this windowed
// program, which has no console of its own.

#include <string>
#include <utility>

namespace tesk {

class sysconsole {
public:
    // The parent process is "cmd.exe", "powershell.exe" or "pwsh.exe", or a
    // process that handed its console to this one; asked afresh each time.
    static bool ConsoleCalled();
    static std::wstring GetParentProcessName();
    // The environment entry that makes a child of this process count it as
    // its console parent, writing to this process's console and output.
    static std::pair<std::wstring, std::wstring> ConsoleHandOver();
    // True when this call attached to the parent's console.
    static bool Connect(bool force);
    static void Disconnect();
    // One line, ended by CR LF; dropped when no console could be attached.
    // A line that cannot be written (output closed, reader gone) is dropped,
    // and so are the lines after it: output never decides a run's outcome.
    static void QuickOutput(const std::wstring& text);

private:
    static inline bool ConsoleConnected = false;
};

} // namespace tesk
