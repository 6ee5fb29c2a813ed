#pragma once
// Lines to the console of the command prompt that started this windowed
// program, which has no console of its own.

#include <string>

namespace tesk {

class sysconsole {
public:
    // The parent process is "cmd.exe" or "powershell.exe"; asked afresh each time.
    static bool ConsoleCalled();
    static std::wstring GetParentProcessName();
    // True when this call attached to the parent's console.
    static bool Connect(bool force);
    static void Disconnect();
    // One line, ended by CR LF; dropped when no console could be attached.
    static void QuickOutput(const std::wstring& text);

private:
    static inline bool ConsoleConnected = false;
};

} // namespace tesk
