#pragma once
// The benchmarks' one clock: milliseconds from the performance counter.

#include <windows.h>

inline double NowMs() {
    static const LARGE_INTEGER Freq = [] {
        LARGE_INTEGER F;
        QueryPerformanceFrequency(&F);
        return F;
    }();
    LARGE_INTEGER T;
    QueryPerformanceCounter(&T);
    return double(T.QuadPart) * 1000.0 / double(Freq.QuadPart);
}
