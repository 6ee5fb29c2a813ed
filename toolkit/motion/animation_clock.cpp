#include <windows.h>

#include "toolkit/motion/animation_clock.h"

#include <mmsystem.h>

#include <algorithm>

namespace quill {

namespace {

constexpr long long LongestSleepMs = 10;

// The multimedia timer library is loaded by the first animation, not at the start: the
// program's first frame does not wait for it.
using TPeriodCall = MMRESULT(WINAPI*)(UINT);
struct TTimerPeriod {
    TPeriodCall Begin = nullptr, End = nullptr;
    TTimerPeriod() {
        if (HMODULE Winmm = LoadLibraryExW(L"winmm.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
            Begin = reinterpret_cast<TPeriodCall>(
                reinterpret_cast<void*>(GetProcAddress(Winmm, "timeBeginPeriod")));
            End = reinterpret_cast<TPeriodCall>(
                reinterpret_cast<void*>(GetProcAddress(Winmm, "timeEndPeriod")));
        }
    }
};

const TTimerPeriod& TimerPeriod() {
    static const TTimerPeriod Period;
    return Period;
}

} // namespace

FXAnimationClock::FXAnimationClock(FXCancelCheck Cancelled)
    : FCancelled(std::move(Cancelled)), FPeriodSet(TimerPeriod().Begin && TimerPeriod().End &&
                                                   TimerPeriod().Begin(1) == TIMERR_NOERROR) {}

FXAnimationClock::~FXAnimationClock() {
    if (FPeriodSet)
        TimerPeriod().End(1);
}

IFXStepClock::TimePoint FXAnimationClock::Now() {
    return std::chrono::steady_clock::now();
}

void FXAnimationClock::SleepUntil(TimePoint Deadline) {
    for (;;) {
        const auto left = Deadline - Now();
        if (left <= TimePoint::duration::zero() || (FCancelled && FCancelled()))
            return;
        // Rounded up: a wait that ends a fraction early would spin through zero-length waits.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        platform::TThread::WaitServing(FNeverSet.Handle(),
                                       static_cast<DWORD>(std::min(ms, LongestSleepMs)));
    }
}

} // namespace quill
