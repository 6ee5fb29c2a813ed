#include <windows.h>

#include "toolkit/animation_clock.h"

#include <mmsystem.h>

#include <algorithm>

namespace quill {

namespace {

constexpr long long LongestSleepMs = 10;

} // namespace

FXAnimationClock::FXAnimationClock(FXCancelCheck Cancelled)
    : FCancelled(std::move(Cancelled)), FPeriodSet(timeBeginPeriod(1) == TIMERR_NOERROR) {}

FXAnimationClock::~FXAnimationClock() {
    if (FPeriodSet)
        timeEndPeriod(1);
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
