#pragma once
// Step planning and the step loop shared by the animations: how many steps a run takes,
// how long the start delay waits and in which segments, and the loop that delivers the steps
// on a fixed grid of deadlines. The clock is given, so the loop runs on any thread and on
// any time source.

#include "toolkit/motion/easing.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

namespace quill {

enum class FXTaskStatus { Stopped, Running, Paused };

struct FXStepPlan {
    int TotalStep = 2;
    int SleepStep = 1; // ms
};
// Steps 0 derives the count from the duration: one step per 10 ms.
FXStepPlan PlanSteps(float DurationSeconds, int Steps);

struct FXDelayPlan {
    int SegmentMs = 0;
    int Segments = 0;
};
// The largest segment (10 ^ MaxSegment ms) that divides the delay; a negative delay is none.
FXDelayPlan PlanDelay(float DelaySeconds, int MaxSegment);

// The integer animation thread's plan: Step steps of StepTime ms, the i-th at
// Percent(i) = i * StepTime / Duration. That overshoots 1 when the step time rounds up.
struct FXIntAniPlan {
    int Steps = 1;
    unsigned StepTime = 0; // ms
    unsigned Duration = 0; // ms; 0 delivers the end value at once
    double Percent(int I) const;
};
// A step count of 0 counts as one step.
FXIntAniPlan PlanIntAni(unsigned DurationMs, int Step);

// The settings both step mechanisms publish, with one rule for each value. Steps 0 is the
// default and derives the count from the duration, so it can be set back; only negative
// counts are ignored.
class FXStepSettings {
public:
    float GetDelay() const { return FDelay; }
    void SetDelay(float Value);
    int GetDelayMaxSegment() const { return FDelayMaxSegment; }
    void SetDelayMaxSegment(int Value);
    float GetDuration() const { return FDuration; }
    void SetDuration(float Value);
    FXAnimationKind GetKind() const { return FKind; }
    void SetKind(FXAnimationKind Value) { FKind = Value; }
    bool GetInverse() const { return FInverse; }
    void SetInverse(bool Value) { FInverse = Value; }
    int GetSteps() const { return FSteps; }
    void SetSteps(int Value);
    bool GetLatencyAdjustments() const { return FLatencyAdjust; }
    void SetLatencyAdjustments(bool Value) { FLatencyAdjust = Value; }
    bool GetLatencyCanSkipSteps() const { return FLatencyCanSkipSteps; }
    void SetLatencyCanSkipSteps(bool Value) { FLatencyCanSkipSteps = Value; }

    FXStepPlan PlanRunSteps() const { return PlanSteps(FDuration, FSteps); }
    FXDelayPlan PlanStartDelay() const { return PlanDelay(FDelay, FDelayMaxSegment); }

protected:
    FXStepSettings() = default;
    ~FXStepSettings() = default;

private:
    FXAnimationKind FKind = FXAnimationKind::Linear;
    float FDelay = 0;
    int FDelayMaxSegment = 2;
    float FDuration = 2;
    bool FInverse = false;
    int FSteps = 0;
    bool FLatencyAdjust = false;
    bool FLatencyCanSkipSteps = true;
};

// Where a run of either step mechanism is: its status and its steps. The status and the step
// are read across threads.
class FXStepState {
public:
    bool GetRunning() const { return FStatus == FXTaskStatus::Running; }
    bool GetPaused() const { return FStatus == FXTaskStatus::Paused; }
    FXTaskStatus GetStatus() const { return FStatus; }
    int GetStepValue() const { return FStepValue; }
    int GetTotalStep() const { return FTotalStep; }
    int GetSleepStep() const { return FSleepStep; }

protected:
    FXStepState() = default;
    ~FXStepState() = default;

    std::atomic<FXTaskStatus> FStatus{FXTaskStatus::Stopped};
    std::atomic<int> FStepValue{0};
    std::atomic<int> FTotalStep{0};
    int FSleepStep = 0;
};

class IFXStepClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~IFXStepClock() = default;
    virtual TimePoint Now() = 0;
    // Returns once Deadline has passed, or earlier when the run is being cancelled.
    virtual void SleepUntil(TimePoint Deadline) = 0;
};

using FXCancelCheck = std::function<bool()>;

// Sleeps the plan's segments to their deadlines, checking for cancellation after each.
// False when cancelled.
bool WaitDelay(const FXDelayPlan& Plan, IFXStepClock& Clock, const FXCancelCheck& Cancelled);

struct FXStepLoop {
    FXStepPlan Plan;
    bool LatencyAdjust = false;
    bool CanSkipSteps = true;
    FXCancelCheck Cancelled;
    std::function<bool()> Paused;           // may be empty
    std::function<void(int Step)> Deliver;  // computes and hands over the step's value
    std::function<void(int Step)> StepDone; // the step handler, whose time may be subtracted
};
// How often a paused loop looks whether it may go on.
constexpr std::chrono::milliseconds FXPausePoll{5};

// Delivers steps 0 to TotalStep - 1. Steps are due on a grid of SleepStep ms from the first;
// time spent delivering and oversleeping is absorbed by the grid, pauses move it back, and so
// does the step handler's time unless LatencyAdjust. With LatencyAdjust and CanSkipSteps a
// handler that took two intervals or more skips steps, never the last. False when cancelled.
bool RunSteps(const FXStepLoop& Loop, IFXStepClock& Clock);

// The step index that a handler taking ElapsedMs leaves the loop at (before its increment).
int StepAfterSlowHandler(int Step, int TotalStep, long long ElapsedMs, int SleepStep);

struct FXIntAniRun {
    FXIntAniPlan Plan;
    unsigned DelayMs = 0;
    int StartValue = 0;
    int DeltaValue = 0;
    TAniFunction Function;
    FXCancelCheck Cancelled;
    // Hands over one step's value; false ends the run.
    std::function<bool(int Value, double Percent)> Deliver;
};
// The value of step I: the eased, clamped progress applied to the delta.
int IntAniValue(const FXIntAniRun& Run, double Percent);
// Delay, then the steps, each followed by a sleep to its deadline. Returns the value to
// hand over last (the end value at once for a zero duration), or nothing when cancelled.
std::optional<int> RunIntAni(const FXIntAniRun& Run, IFXStepClock& Clock);

} // namespace quill
