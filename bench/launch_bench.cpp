// Starts a program and watches it from outside, as a user's desktop sees it:
//   launch_bench paint TITLE X Y RRGGBB PROGRAM [ARGS...]
//     the milliseconds from CreateProcess until the window named TITLE shows the colour
//     RRGGBB at its client point X,Y on the screen (its first painted frame), then closes it
//     the way its close box does;
//   launch_bench handover TITLE X Y RRGGBB PROGRAM [ARGS...]
//     the same for a program that hands over to a successor: the window must belong to
//     another process; also when the first process ended and its exit code, then, after the
//     window is closed, the successor's exit code and whether its executable is gone within
//     GiveUpMs (a successor that deletes itself);
//   launch_bench peak PROGRAM [ARGS...]
//     the peak working set of the whole run, its length and its exit code;
//   launch_bench trace PROGRAM [ARGS...]
//     the same, after a line on standard error for each change of the working set by more
//     than TraceStepMb: the milliseconds since the start, the working set and the peak so far.
// One line of "name=value" figures, for scripts to collect.

#include <windows.h>

#include "bench/bench_clock.h"

#include <psapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

constexpr DWORD GiveUpMs = 30000;
constexpr int ColourTolerance = 24;

std::wstring Quoted(const wchar_t* Argument) {
    std::wstring Out = L"\"";
    for (const wchar_t* C = Argument; *C; ++C) {
        if (*C == L'"')
            Out += L'\\';
        Out += *C;
    }
    return Out + L"\"";
}

struct TChild {
    PROCESS_INFORMATION Info{};
    double StartMs = 0;
    bool Started = false;
};

TChild Launch(int Count, wchar_t** Arguments) {
    std::wstring CommandLine;
    for (int I = 0; I < Count; ++I)
        CommandLine += (I ? L" " : L"") + Quoted(Arguments[I]);
    STARTUPINFOW Startup{};
    Startup.cb = sizeof(Startup);
    TChild Child;
    Child.StartMs = NowMs();
    Child.Started = CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &Startup, &Child.Info) != FALSE;
    if (!Child.Started)
        std::fprintf(stderr, "cannot start %ls (error %lu)\n", Arguments[0], GetLastError());
    return Child;
}

DWORD EndOf(const TChild& Child, DWORD WaitMs) {
    if (WaitForSingleObject(Child.Info.hProcess, WaitMs) != WAIT_OBJECT_0) {
        TerminateProcess(Child.Info.hProcess, 255);
        WaitForSingleObject(Child.Info.hProcess, INFINITE);
    }
    DWORD Code = 0;
    GetExitCodeProcess(Child.Info.hProcess, &Code);
    CloseHandle(Child.Info.hThread);
    CloseHandle(Child.Info.hProcess);
    return Code;
}

bool Near(COLORREF Got, unsigned Want) {
    const int R = int(Want >> 16 & 0xFF), G = int(Want >> 8 & 0xFF), B = int(Want & 0xFF);
    return Got != CLR_INVALID && std::abs(int(GetRValue(Got)) - R) <= ColourTolerance &&
           std::abs(int(GetGValue(Got)) - G) <= ColourTolerance &&
           std::abs(int(GetBValue(Got)) - B) <= ColourTolerance;
}

// The window of the child, or of a process other than the child, once it is on the screen.
HWND ShownWindow(const TChild& Child, const wchar_t* Title, bool OfSuccessor) {
    HWND Window = FindWindowW(nullptr, Title);
    DWORD Owner = 0;
    if (Window)
        GetWindowThreadProcessId(Window, &Owner);
    const bool Whose =
        OfSuccessor ? Owner != Child.Info.dwProcessId : Owner == Child.Info.dwProcessId;
    return Window && Whose && IsWindowVisible(Window) ? Window : nullptr;
}

// What shows the first frame: the window's title, a client point and the colour it turns.
struct TWatch {
    const wchar_t* Title;
    POINT Client;
    unsigned Colour;
};

TWatch ReadWatch(wchar_t** Arguments) {
    return {Arguments[0],
            {_wtoi(Arguments[1]), _wtoi(Arguments[2])},
            unsigned(std::wcstoul(Arguments[3], nullptr, 16))};
}

struct TFrame {
    HWND Window = nullptr;
    double ShownMs = -1, PaintedMs = -1;
    COLORREF Last = CLR_INVALID;
};

// Polls until the window named Title shows Colour at its client point; a child that has
// handed over may end meanwhile, one that has not ends the wait.
TFrame WaitForFrame(const TChild& Child, const TWatch& Watch, bool OfSuccessor) {
    HDC Screen = GetDC(nullptr);
    TFrame Frame;
    while (NowMs() - Child.StartMs < GiveUpMs &&
           (OfSuccessor || WaitForSingleObject(Child.Info.hProcess, 0) == WAIT_TIMEOUT)) {
        if (!Frame.Window &&
            (Frame.Window = ShownWindow(Child, Watch.Title, OfSuccessor)) != nullptr)
            Frame.ShownMs = NowMs() - Child.StartMs;
        if (Frame.Window) {
            POINT At = Watch.Client;
            ClientToScreen(Frame.Window, &At);
            Frame.Last = GetPixel(Screen, At.x, At.y);
            if (Near(Frame.Last, Watch.Colour)) {
                Frame.PaintedMs = NowMs() - Child.StartMs;
                break;
            }
        }
        Sleep(1);
    }
    ReleaseDC(nullptr, Screen);
    return Frame;
}

bool ReportMissedFrame(const TFrame& Frame, const TWatch& Watch) {
    if (Frame.PaintedMs >= 0)
        return false;
    std::fprintf(stderr, "no frame with %06X at %ld,%ld (last %06lX, window %s)\n", Watch.Colour,
                 Watch.Client.x, Watch.Client.y, static_cast<unsigned long>(Frame.Last),
                 Frame.Window ? "shown" : "not found");
    return true;
}

int FirstPaint(int Count, wchar_t** Arguments) {
    const TWatch Watch = ReadWatch(Arguments);
    TChild Child = Launch(Count - 4, Arguments + 4);
    if (!Child.Started)
        return 2;
    const TFrame Frame = WaitForFrame(Child, Watch, false);
    if (Frame.Window)
        PostMessageW(Frame.Window, WM_CLOSE, 0, 0);
    const DWORD Code = EndOf(Child, 15000);
    if (ReportMissedFrame(Frame, Watch))
        return 1;
    std::printf("first_paint_ms=%.1f window_shown_ms=%.1f exit_code=%lu\n", Frame.PaintedMs,
                Frame.ShownMs, Code);
    return 0;
}

// The successor's end, and whether its executable is gone by GiveUpMs after it.
struct TSuccessorEnd {
    DWORD Code = 255;
    bool FileGone = false;
};

TSuccessorEnd EndOfSuccessor(HWND Window) {
    DWORD Id = 0;
    GetWindowThreadProcessId(Window, &Id);
    HANDLE Process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, Id);
    TSuccessorEnd End;
    if (!Process)
        return End;
    wchar_t File[MAX_PATH] = L"";
    DWORD Size = MAX_PATH;
    QueryFullProcessImageNameW(Process, 0, File, &Size);
    PostMessageW(Window, WM_CLOSE, 0, 0);
    WaitForSingleObject(Process, 15000);
    GetExitCodeProcess(Process, &End.Code);
    CloseHandle(Process);
    const double Ended = NowMs();
    while (!(End.FileGone = GetFileAttributesW(File) == INVALID_FILE_ATTRIBUTES) &&
           NowMs() - Ended < GiveUpMs)
        Sleep(20);
    return End;
}

int HandOverPaint(int Count, wchar_t** Arguments) {
    const TWatch Watch = ReadWatch(Arguments);
    TChild Child = Launch(Count - 4, Arguments + 4);
    if (!Child.Started)
        return 2;
    const TFrame Frame = WaitForFrame(Child, Watch, true);
    const DWORD FirstCode = EndOf(Child, 15000);
    const double FirstEndedMs = NowMs() - Child.StartMs;
    const TSuccessorEnd Successor = Frame.Window ? EndOfSuccessor(Frame.Window) : TSuccessorEnd{};
    if (ReportMissedFrame(Frame, Watch))
        return 1;
    std::printf("first_paint_ms=%.1f window_shown_ms=%.1f first_ended_by_ms=%.0f "
                "exit_code=%lu successor_code=%lu successor_file_gone=%d\n",
                Frame.PaintedMs, Frame.ShownMs, FirstEndedMs, FirstCode, Successor.Code,
                Successor.FileGone ? 1 : 0);
    return 0;
}

constexpr double TraceStepMb = 0.15;

double Mb(SIZE_T Bytes) {
    return double(Bytes) / (1024.0 * 1024.0);
}

int Peak(int Count, wchar_t** Arguments, bool Trace) {
    TChild Child = Launch(Count, Arguments);
    if (!Child.Started)
        return 2;
    // The counters of a process that has ended are gone (Wine reads them from the running
    // process), so they are sampled while it runs; its own peak follows every sample.
    SIZE_T PeakBytes = 0;
    double TracedMb = 0;
    do {
        PROCESS_MEMORY_COUNTERS Counters{};
        if (GetProcessMemoryInfo(Child.Info.hProcess, &Counters, sizeof(Counters))) {
            PeakBytes = std::max({PeakBytes, Counters.PeakWorkingSetSize, Counters.WorkingSetSize});
            if (Trace && std::abs(Mb(Counters.WorkingSetSize) - TracedMb) > TraceStepMb) {
                TracedMb = Mb(Counters.WorkingSetSize);
                std::fprintf(stderr, "%8.1f ms  working set %5.1f MB  peak %5.1f MB\n",
                             NowMs() - Child.StartMs, TracedMb, Mb(PeakBytes));
            }
        }
    } while (WaitForSingleObject(Child.Info.hProcess, 2) == WAIT_TIMEOUT &&
             NowMs() - Child.StartMs < GiveUpMs);
    const double RunMs = NowMs() - Child.StartMs;
    const DWORD Code = EndOf(Child, 0);
    if (PeakBytes == 0) {
        std::fprintf(stderr, "no memory counters for the child\n");
        return 1;
    }
    std::printf("peak_working_set_mb=%.1f run_ms=%.0f exit_code=%lu\n", Mb(PeakBytes), RunMs, Code);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 7 && std::wcscmp(argv[1], L"paint") == 0)
        return FirstPaint(argc - 2, argv + 2);
    if (argc >= 7 && std::wcscmp(argv[1], L"handover") == 0)
        return HandOverPaint(argc - 2, argv + 2);
    if (argc >= 3 && std::wcscmp(argv[1], L"peak") == 0)
        return Peak(argc - 2, argv + 2, false);
    if (argc >= 3 && std::wcscmp(argv[1], L"trace") == 0)
        return Peak(argc - 2, argv + 2, true);
    std::fprintf(stderr, "usage: launch_bench paint TITLE X Y RRGGBB PROGRAM [ARGS...]\n"
                         "       launch_bench handover TITLE X Y RRGGBB PROGRAM [ARGS...]\n"
                         "       launch_bench peak PROGRAM [ARGS...]\n"
                         "       launch_bench trace PROGRAM [ARGS...]\n");
    return 2;
}
