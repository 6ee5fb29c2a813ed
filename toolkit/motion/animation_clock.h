#pragma once
// The clock the animations sleep on. While one lives the system timer runs at a 1 ms period,
// so a 10 ms step is not stretched to the default tick; sleeps wake at least every 10 ms to
// look for cancellation, and on the UI thread they serve the synchronous calls of workers.

#include <windows.h>

#include "platform/thread.h"
#include "toolkit/motion/animation_steps.h"

namespace quill {

class FXAnimationClock : public IFXStepClock {
public:
    explicit FXAnimationClock(FXCancelCheck Cancelled = nullptr);
    ~FXAnimationClock() override;
    FXAnimationClock(const FXAnimationClock&) = delete;
    FXAnimationClock& operator=(const FXAnimationClock&) = delete;

    TimePoint Now() override;
    void SleepUntil(TimePoint Deadline) override;

private:
    FXCancelCheck FCancelled;
    platform::TEvent FNeverSet; // something to wait on that only the time ends
    bool FPeriodSet = false;
};

} // namespace quill
