#pragma once
// Lines for whoever reads this windowed program's output, which has no
// console of its own: the pipe, file or console it inherited as standard
// output (or error), else the console of the command prompt that started it.

#include <string>
#include <utility>

namespace tesk {

class sysconsole {
public:
    // Lines written now would reach a reader: an inherited output has one,
    // or the parent has a console; asked afresh each time.
    static bool ConsoleCalled();
    // The parent process is "cmd.exe", "powershell.exe" or "pwsh.exe", or a
    // process that handed its console to this one.
    static bool ParentHasConsole();
    static std::wstring GetParentProcessName();
    // The environment entry that makes a child of this process count it as
    // its console parent, writing to this process's console and output.
    static std::pair<std::wstring, std::wstring> ConsoleHandOver();
    // True when this call connected: to the inherited output when it has a
    // reader, else (with force, or a parent with a console) to the parent's console.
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
