#pragma once
// A step animation that runs inside the thread that starts it: Start returns when the last
// step is done or the run was cancelled. Forms use it for short colour and alpha fades; their
// step handlers keep the window alive by serving its messages. Waits between steps serve the
// synchronous calls of workers, so a worker that would resume or stop it is not blocked.

#include "toolkit/motion/animation_steps.h"
#include "toolkit/motion/easing.h"

#include <atomic>
#include <functional>

namespace quill {

class FXAsyncAnim : public FXStepSettings, public FXStepState {
public:
    using TCallback = std::function<void()>;

    FXAsyncAnim() = default;
    FXAsyncAnim(const FXAsyncAnim&) = delete;
    FXAsyncAnim& operator=(const FXAsyncAnim&) = delete;
    virtual ~FXAsyncAnim() = default;

    // The object deletes itself when its run ends; it must then come from new.
    bool GetFreeOnFinish() const { return FFreeOnFinish; }
    void SetFreeOnFinish(bool Value) { FFreeOnFinish = Value; }

    // StepValue / TotalStep while a run is on, else 1.
    double GetPercent() const;
    void SetRunning(bool Value);
    void SetPaused(bool Value);

    TCallback OnStart;
    TCallback OnStep;
    TCallback OnFinish;

    // Runs the whole animation unless one is on; may delete the object (FreeOnFinish).
    void Start();
    // Ends the run at its next check, without OnFinish; from a handler or another thread.
    void Stop() { FCanceled = true; }

protected:
    virtual void ExecuteAnimation();
    // Computes and hands over the value of step StepValue.
    virtual void DoStepValue() {}
    bool Canceled() const { return FCanceled; }

private:
    struct TStopWhenOutermost;

    bool FFreeOnFinish = false;
    std::atomic<bool> FCanceled{false};
    int FDepth = 0;
};

class FXAsyncIntAnim : public FXAsyncAnim {
public:
    using TValueCall = std::function<void(int Value)>;

    int GetStartValue() const { return FStartValue; }
    void SetStartValue(int Value) { FStartValue = Value; }
    int GetEndValue() const { return FEndValue; }
    void SetEndValue(int Value) { FEndValue = Value; }
    int GetCurrentValue() const { return FCurrentValue; }

    TValueCall OnValue;

protected:
    void ExecuteAnimation() override;
    void DoStepValue() override;

private:
    int FStartValue = 0;
    int FEndValue = 0;
    int FDelta = 0;
    std::atomic<int> FCurrentValue{0};
};

} // namespace quill
