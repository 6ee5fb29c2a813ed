#include "toolkit/motion/async_anim.h"

#include "syslib/win_handles.h"
#include "toolkit/motion/animation_clock.h"

#include <cmath>

namespace quill {

// Made before the depth's guard and so ended after it: it sees the depth the run leaves.
struct FXAsyncAnim::TStopWhenOutermost {
    FXAsyncAnim& Anim;
    ~TStopWhenOutermost() {
        if (Anim.FDepth == 0)
            Anim.FStatus = FXTaskStatus::Stopped;
    }
};

double FXAsyncAnim::GetPercent() const {
    const int total = FTotalStep;
    if (FStatus == FXTaskStatus::Stopped || total <= 0)
        return 1;
    return static_cast<double>(FStepValue) / total;
}

void FXAsyncAnim::SetRunning(bool Value) {
    if (Value == GetRunning())
        return;
    if (Value)
        Start();
    else
        Stop();
}

void FXAsyncAnim::SetPaused(bool Value) {
    FXTaskStatus expected = Value ? FXTaskStatus::Running : FXTaskStatus::Paused;
    FStatus.compare_exchange_strong(expected, Value ? FXTaskStatus::Paused : FXTaskStatus::Running);
}

void FXAsyncAnim::Start() {
    FXTaskStatus expected = FXTaskStatus::Stopped;
    if (!FStatus.compare_exchange_strong(expected, FXTaskStatus::Running))
        return;
    FCanceled = false;
    const FXStepPlan plan = PlanRunSteps();
    FStepValue = 0;
    FTotalStep = plan.TotalStep;
    FSleepStep = plan.SleepStep;
    {
        // OnFinish may start the next run inside this one; only the outermost frees the
        // object. A cancelled or failed run ends stopped too, so the object can run again.
        const TStopWhenOutermost Stop{*this};
        const tesk::TRestoreOnExit Depth(FDepth, FDepth + 1);
        ExecuteAnimation();
    }
    if (FDepth == 0 && FFreeOnFinish)
        delete this;
}

void FXAsyncAnim::ExecuteAnimation() {
    auto canceled = [this] { return Canceled(); };
    FXAnimationClock clock(canceled);
    if (!WaitDelay(PlanStartDelay(), clock, canceled))
        return;
    if (OnStart)
        OnStart();
    FXStepLoop loop;
    loop.Plan = {FTotalStep, FSleepStep};
    loop.LatencyAdjust = GetLatencyAdjustments();
    loop.CanSkipSteps = GetLatencyCanSkipSteps();
    loop.Cancelled = canceled;
    loop.Paused = [this] { return GetPaused(); };
    loop.Deliver = [this](int Step) {
        FStepValue = Step;
        DoStepValue();
    };
    loop.StepDone = [this](int) {
        if (OnStep)
            OnStep();
    };
    if (!RunSteps(loop, clock))
        return;
    FStatus = FXTaskStatus::Stopped;
    if (OnFinish)
        OnFinish();
}

void FXAsyncIntAnim::ExecuteAnimation() {
    FDelta = static_cast<int>(static_cast<long long>(FEndValue) - FStartValue);
    FXAsyncAnim::ExecuteAnimation();
}

void FXAsyncIntAnim::DoStepValue() {
    const int base = GetInverse() ? FEndValue : FStartValue;
    const double delta = GetInverse() ? -double(FDelta) : double(FDelta);
    const double offset =
        std::trunc(CalculateAnimationValue(GetKind(), GetStepValue(), GetTotalStep(), delta));
    FCurrentValue = static_cast<int>(base + static_cast<long long>(offset));
    if (OnValue)
        OnValue(FCurrentValue);
}

} // namespace quill
