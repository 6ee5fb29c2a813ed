#include "toolkit/motion/animation_steps.h"

#include "platform/types.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace quill {

namespace {

using Ms = std::chrono::milliseconds;

bool Stop(const FXCancelCheck& Cancelled) {
    return Cancelled && Cancelled();
}

long long WholeMsSince(IFXStepClock& Clock, IFXStepClock::TimePoint From) {
    return std::chrono::duration_cast<Ms>(Clock.Now() - From).count();
}

} // namespace

FXStepPlan PlanSteps(float DurationSeconds, int Steps) {
    const double duration =
        std::isfinite(DurationSeconds) ? std::max(0.0, double(DurationSeconds)) : 0;
    if (Steps >= 1) {
        const int total = std::max(Steps, 2);
        const double sleep = std::trunc(duration * 1000 / total);
        return {total, std::max(sleep < INT_MAX ? static_cast<int>(sleep) : INT_MAX, 1)};
    }
    if (duration != 0)
        return {std::max(RoundToEven(duration * 100), 2), 10};
    return {2, 1};
}

FXDelayPlan PlanDelay(float DelaySeconds, int MaxSegment) {
    const int ms = DelaySeconds > 0 ? RoundToEven(double(DelaySeconds) * 1000) : 0;
    if (ms <= 0)
        return {};
    int segment = 1;
    for (int k = 1; k <= std::min(MaxSegment, 9); ++k) {
        const int larger = segment * 10;
        if (ms % larger != 0)
            break;
        segment = larger;
    }
    return {segment, ms / segment};
}

void FXStepSettings::SetDelay(float Value) {
    // A negative delay would turn into a near-endless sleep.
    FDelay = Value > 0 && std::isfinite(Value) ? Value : 0;
}

void FXStepSettings::SetDelayMaxSegment(int Value) {
    if (Value >= 0)
        FDelayMaxSegment = Value;
}

void FXStepSettings::SetDuration(float Value) {
    if (Value >= 0 && std::isfinite(Value))
        FDuration = Value;
}

void FXStepSettings::SetSteps(int Value) {
    if (Value >= 0)
        FSteps = Value;
}

double FXIntAniPlan::Percent(int I) const {
    return Duration == 0 ? 1.0 : double(I) * StepTime / Duration;
}

FXIntAniPlan PlanIntAni(unsigned DurationMs, int Step) {
    const int steps = std::max(Step, 1);
    const auto stepTime = static_cast<unsigned>(std::nearbyint(double(DurationMs) / steps));
    return {steps, stepTime, DurationMs};
}

bool WaitDelay(const FXDelayPlan& Plan, IFXStepClock& Clock, const FXCancelCheck& Cancelled) {
    const auto origin = Clock.Now();
    for (int i = 1; i <= Plan.Segments; ++i) {
        Clock.SleepUntil(origin + Ms(static_cast<long long>(i) * Plan.SegmentMs));
        if (Stop(Cancelled))
            return false;
    }
    return true;
}

int StepAfterSlowHandler(int Step, int TotalStep, long long ElapsedMs, int SleepStep) {
    if (SleepStep <= 0 || ElapsedMs < 2LL * SleepStep)
        return Step;
    // Steps skipped beyond the last one count as that many; no sum leaves 64 bits.
    const long long skipped = Step + std::min(ElapsedMs / SleepStep, 1LL << 40) - 1;
    return platform::Saturate(std::min<long long>(skipped, TotalStep - 2LL));
}

bool RunSteps(const FXStepLoop& Loop, IFXStepClock& Clock) {
    const int total = Loop.Plan.TotalStep, sleep = Loop.Plan.SleepStep;
    const auto origin = Clock.Now();
    IFXStepClock::TimePoint::duration shift{};
    int step = 0;
    while (step < total) {
        if (Stop(Loop.Cancelled))
            return false;
        if (Loop.Paused && Loop.Paused()) {
            const auto pausedAt = Clock.Now();
            while (Loop.Paused() && !Stop(Loop.Cancelled))
                Clock.SleepUntil(Clock.Now() + FXPausePoll);
            shift += Clock.Now() - pausedAt;
            continue;
        }
        if (Loop.Deliver)
            Loop.Deliver(step);
        const auto handlerStart = Clock.Now();
        if (Loop.StepDone)
            Loop.StepDone(step);
        if (Stop(Loop.Cancelled))
            return false;
        if (step < total - 1 && sleep > 0) {
            if (!Loop.LatencyAdjust)
                shift += Clock.Now() - handlerStart;
            else if (Loop.CanSkipSteps)
                step = StepAfterSlowHandler(step, total, WholeMsSince(Clock, handlerStart), sleep);
            Clock.SleepUntil(origin + shift + Ms(static_cast<long long>(step + 1) * sleep));
        }
        ++step;
    }
    return true;
}

int IntAniValue(const FXIntAniRun& Run, double Percent) {
    const float eased = Run.Function ? Run.Function(ClampPercent(Percent)) : ClampPercent(Percent);
    // The sum ends at the int limits rather than wrapping to the other end.
    return platform::Saturate(Run.StartValue +
                              static_cast<long long>(RoundToEven(double(Run.DeltaValue) * eased)));
}

std::optional<int> RunIntAni(const FXIntAniRun& Run, IFXStepClock& Clock) {
    const auto delayStart = Clock.Now();
    Clock.SleepUntil(delayStart + Ms(Run.DelayMs));
    if (Stop(Run.Cancelled))
        return std::nullopt;
    if (Run.Plan.Duration == 0)
        return platform::Saturate(static_cast<long long>(Run.StartValue) + Run.DeltaValue);
    const auto origin = Clock.Now();
    int value = Run.StartValue;
    for (int i = 1; i <= Run.Plan.Steps; ++i) {
        const double percent = Run.Plan.Percent(i);
        value = IntAniValue(Run, percent);
        if (Run.Deliver && !Run.Deliver(value, percent))
            return std::nullopt;
        Clock.SleepUntil(origin + Ms(static_cast<long long>(i) * Run.Plan.StepTime));
        if (Stop(Run.Cancelled))
            return std::nullopt;
    }
    return value;
}

} // namespace quill
