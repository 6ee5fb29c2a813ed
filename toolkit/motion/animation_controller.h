#pragma once
// A non-visual component that animates an integer published property of another component,
// named by a property path ("Left", "MarginsFill.Left"), on a worker thread.
//
// The worker never touches the controller or the component: it plans and times the steps,
// and every value, property read and event reaches the UI thread through a synchronous call
// that first checks that this run is still the current one. Stop, Restart and destruction end
// the run's generation on the UI thread, so an old worker's late calls are dropped and two
// workers never step one controller. Stop does not wait; destruction waits while serving the
// worker's calls, or, when it happens inside one of them, leaves the waiting to a posted call.

#include "platform/component.h"
#include "platform/thread.h"
#include "syslib/set.h"
#include "toolkit/motion/animation_steps.h"
#include "toolkit/motion/easing.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quill {

class FXAnimationController;

using TAniStepEvent = std::function<void(platform::TPersistent* Sender, int Step, int TotalSteps)>;

// What a run needs that does not change while it lasts; taken at Start.
struct FXAnimationRunPlan {
    FXStepPlan Steps;
    FXDelayPlan Delay;
    bool LatencyAdjust = false;
    bool CanSkipSteps = true;
};

class TAnimationThread : public platform::TThread {
public:
    TAnimationThread(FXAnimationController* AAnimation, platform::TLiveness ARun,
                     const FXAnimationRunPlan& APlan);
    // Waits here, while this class's members still exist for the worker.
    ~TAnimationThread() override;
    // Holds or releases the worker at its next step boundary.
    void SetPaused(bool Value) { FPaused = Value; }

protected:
    void Execute() override;

private:
    void Run(IFXStepClock& Clock);
    // Runs Call on the UI thread if this run is still current; false when it is not, or the
    // worker was asked to end.
    bool Call(const std::function<void(FXAnimationController&)>& Call);

    FXAnimationController* FAnimation; // reached only inside Call, after the check
    platform::TLiveness FRun;
    FXAnimationRunPlan FPlan;
    std::atomic<bool> FPaused{false};
};

class FXAnimationController : public platform::TComponent,
                              public FXStepSettings,
                              public FXStepState {
public:
    explicit FXAnimationController(platform::TComponent* AOwner);
    ~FXAnimationController() override;

    // Published.
    // Published, beside the step settings.
    bool GetStartFromCurrent() const { return FStartFromCurrent; }
    void SetStartFromCurrent(bool Value) { FStartFromCurrent = Value; }
    bool GetLoop() const { return FLoop; }
    void SetLoop(bool Value) { FLoop = Value; }
    bool GetLoopInverse() const { return FLoopInverse; }
    void SetLoopInverse(bool Value) { FLoopInverse = Value; }
    bool GetLoopDelay() const { return FLoopDelay; }
    void SetLoopDelay(bool Value) { FLoopDelay = Value; }
    const std::wstring& GetPropertyName() const { return FPropertyName; }
    void SetPropertyName(const std::wstring& Value) { FPropertyName = Value; }
    // Null once the component has been freed.
    platform::TComponent* GetComponent() const;
    void SetComponent(platform::TComponent* Value);
    // StepValue / (TotalStep - 1) while a run is on, else 1.
    double GetPercent() const;

    void SetRunning(bool Value);
    void SetPaused(bool Value);
    bool IsComponentBased() const { return FComponentBased; }

    platform::TNotifyEvent OnStart;
    platform::TNotifyEvent OnFinish;
    platform::TNotifyEvent OnLoop;
    TAniStepEvent OnStep;

    void Start();
    void StartInverse();
    // Ends the run at once, without OnFinish.
    void Stop();
    void Restart();

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    // The published property kinds this class can animate.
    tesk::TSet<platform::TPropKind> ValueKinds;

    // Both run on the UI thread, inside the worker's synchronous calls: PrepareRun before the
    // start delay, DoStepValue for each step (StepValue holds its index).
    virtual void PrepareRun() {}
    virtual void DoStepValue() {}
    bool PropertyIsAnimatable() const;

private:
    friend class TAnimationThread;
    // The end of a pass, on the UI thread: whether to go round again, and after which delay.
    bool EndOfPass(FXDelayPlan& LoopDelay);
    void NextPass();
    void RunFailed(std::exception_ptr Error);
    void RetireWorker();
    void FreeFinishedWorkers();

    bool FComponentBased = false;
    bool FLoop = false;
    bool FLoopInverse = false;
    bool FLoopDelay = false;
    bool FStartFromCurrent = false;
    std::wstring FPropertyName;
    std::unique_ptr<TAnimationThread> FThread;
    // Workers of earlier runs that may still be finishing a step; their calls are dropped.
    std::vector<std::unique_ptr<TAnimationThread>> FRetired;
    platform::TComponent* FComponent = nullptr;
    platform::TLiveness FComponentLife;
    // The current run's generation; renewed at Start, ended by Stop and destruction.
    platform::TLifeToken FRun;
    // Synchronous calls of workers being served now (UI thread only).
    int FInCall = 0;
};

class FXIntAnim : public FXAnimationController {
public:
    explicit FXIntAnim(platform::TComponent* AOwner);

    int GetStartValue() const { return FStartValue; }
    void SetStartValue(int Value) { FStartValue = Value; }
    int GetEndValue() const { return FEndValue; }
    void SetEndValue(int Value) { FEndValue = Value; }
    int GetCurrentValue() const { return FCurrentValue; }

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void PrepareRun() override;
    void DoStepValue() override;

private:
    int FStartValue = 0;
    int FEndValue = 0;
    int FDelta = 0;
    int FCurrentValue = 0;
};

} // namespace quill
