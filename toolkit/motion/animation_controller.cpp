/*
 * Animates a component's property from a worker thread that keeps the time, while each touch of
 * the controller is handed to the UI thread through TAnimationThread::Call. Start fixes a plan,
 * renews FRun and launches a worker, which prepares, waits out the delay, delivers steps and asks
 * after each pass whether to loop. FRun stands for the current run: expiring it cuts off calls
 * from a worker that is still winding down. Replaced workers are parked in FRetired until they
 * finish, so the UI thread need not wait for them. FXIntAnim supplies the values for integer
 * properties.
 */
#include "toolkit/motion/animation_controller.h"

#include "platform/application.h"
#include "platform/win_control.h"
#include "syslib/win_handles.h"
#include "toolkit/motion/animation_clock.h"

#include <climits>
#include <cmath>

namespace quill {

using platform::TComponent;
using platform::TLiveness;
using platform::TPropKind;

namespace {

// A step shows before the next one: what a moved control uncovered and what it must repaint
// are painted now, not when a message loop busy with animations gets round to it (a square
// moving ten times a second was seen twice, at its old place and its new, about one frame
// in eight).
void PaintStepNow(TComponent* Component) {
    auto* control = dynamic_cast<platform::TControl*>(Component);
    if (!control)
        return;
    // The parent is redrawn because it owns the area a moved control uncovers, and RDW_ALLCHILDREN
    // reaches the control itself. A control without a parent is redrawn alone if it is a window.
    platform::TWinControl* host = control->GetParent();
    if (!host)
        host = dynamic_cast<platform::TWinControl*>(control);
    // Nothing is invalidated here; only areas already marked for painting are brought up to date.
    if (host && host->HandleAllocated())
        RedrawWindow(host->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

} // namespace

TAnimationThread::TAnimationThread(FXAnimationController* AAnimation, TLiveness ARun,
                                   const FXAnimationRunPlan& APlan)
    : FAnimation(AAnimation), FRun(std::move(ARun)), FPlan(APlan) {}

TAnimationThread::~TAnimationThread() {
    // The wait belongs in this destructor: Execute uses members such as FPlan and FPaused, which
    // are gone by the time a base destructor runs.
    Terminate();
    WaitFor();
}

// Runs a function on the UI thread and waits for it. False means the run has expired or the worker
// was told to end, and Run takes it as the signal to leave.
bool TAnimationThread::Call(const std::function<void(FXAnimationController&)>& Call) {
    bool ran = false;
    Synchronize(FRun, [&] {
        FXAnimationController& a = *FAnimation;
        // The call may free the controller; its own life tells whether it is still there.
        const tesk::TRestoreOnExit InCall(a.FInCall, a.FInCall + 1, a.Liveness());
        Call(a);
        ran = true;
    });
    return ran && !Terminated();
}

void TAnimationThread::Execute() {
    FXAnimationClock clock([this] { return Terminated(); });
    std::exception_ptr error;
    try {
        Run(clock);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        Call([&](FXAnimationController& a) { a.RunFailed(error); });
}

// PrepareRun comes before the start delay, so a start value taken from the component is the one it
// had when the run began. Neither it nor OnStart is repeated for later passes.
void TAnimationThread::Run(IFXStepClock& Clock) {
    const FXCancelCheck cancelled = [this] { return Terminated(); };
    if (!Call([](FXAnimationController& a) { a.PrepareRun(); }))
        return;
    if (!WaitDelay(FPlan.Delay, Clock, cancelled))
        return;
    if (!Call([](FXAnimationController& a) {
            if (a.OnStart)
                a.OnStart(&a);
        }))
        return;
    const int total = FPlan.Steps.TotalStep;
    FXStepLoop loop;
    loop.Plan = FPlan.Steps;
    loop.LatencyAdjust = FPlan.LatencyAdjust;
    loop.CanSkipSteps = FPlan.CanSkipSteps;
    loop.Cancelled = cancelled;
    loop.Paused = [this] { return FPaused.load(); };
    // Each call is a round trip to the UI thread; without a step handler the second is saved.
    bool stepHandler = true;
    loop.Deliver = [&](int Step) {
        Call([&](FXAnimationController& a) {
            // Set before DoStepValue, which computes the value from it.
            a.FStepValue = Step;
            a.DoStepValue();
            // Looked up again at each step, so a handler assigned or removed during the run is
            // noticed.
            stepHandler = static_cast<bool>(a.OnStep);
        });
    };
    loop.StepDone = [&](int Step) {
        if (!stepHandler)
            return;
        Call([&](FXAnimationController& a) {
            // Tested again because the handler may have been removed between the two round trips.
            if (a.OnStep)
                a.OnStep(&a, Step, total);
        });
    };
    for (;;) {
        if (!RunSteps(loop, Clock) || Terminated())
            return;
        bool again = false;
        FXDelayPlan loopDelay;
        if (!Call([&](FXAnimationController& a) { again = a.EndOfPass(loopDelay); }) || !again)
            return;
        if (!WaitDelay(loopDelay, Clock, cancelled))
            return;
        // The direction turns only after the loop delay, so the end of the finished pass stays in
        // view while waiting.
        if (!Call([](FXAnimationController& a) { a.NextPass(); }))
            return;
    }
}

FXAnimationController::FXAnimationController(TComponent* AOwner) : TComponent(AOwner) {
    // No run exists until Start renews this.
    FRun.Expire();
}

FXAnimationController::~FXAnimationController() {
    // Ends this object's life for the calls in flight before anything else goes.
    Destroying();
    FRun.Expire();
    std::vector<std::unique_ptr<TAnimationThread>> workers = std::move(FRetired);
    if (FThread)
        workers.push_back(std::move(FThread));
    // All are told to end before any is waited for, so the waits overlap instead of adding up.
    for (auto& w : workers)
        w->Terminate();
    if (FInCall == 0 || workers.empty())
        return; // the workers' destructors wait, serving their calls
    // Freed from inside a worker's call: that worker waits for this very call to return, so
    // waiting for it here would never end. A posted call waits once it has.
    auto later =
        std::make_shared<std::vector<std::unique_ptr<TAnimationThread>>>(std::move(workers));
    platform::TApplication* app = platform::TApplication::Current();
    if (!app || !app->PostCall([later] { later->clear(); }))
        for (auto& w : *later)
            w.release(); // nowhere to wait: leave the ended worker be
}

// The component may be freed while it is set here; its liveness turns the stale pointer into null,
// so callers need only test for null.
TComponent* FXAnimationController::GetComponent() const {
    return FComponentLife.Alive() ? FComponent : nullptr;
}

void FXAnimationController::SetComponent(TComponent* Value) {
    FComponent = Value;
    FComponentLife = Value ? Value->Liveness() : TLiveness();
}

double FXAnimationController::GetPercent() const {
    const int total = FTotalStep;
    // A single step would divide by zero below. Otherwise 11 steps at step value 5 give 5 / 10 =
    // 0.5.
    if (FStatus == FXTaskStatus::Stopped || total <= 1)
        return 1;
    return static_cast<double>(FStepValue) / (total - 1);
}

void FXAnimationController::SetRunning(bool Value) {
    if (Value == GetRunning())
        return;
    if (Value)
        Start();
    else
        Stop();
}

void FXAnimationController::SetPaused(bool Value) {
    if (FStatus == FXTaskStatus::Stopped || !FThread)
        return;
    // The worker passes this flag to the step loop only. WaitDelay gets just the cancel check, so
    // a pause does not hold up a running delay.
    FThread->SetPaused(Value);
    FStatus = Value ? FXTaskStatus::Paused : FXTaskStatus::Running;
}

bool FXAnimationController::PropertyIsAnimatable() const {
    TComponent* c = GetComponent();
    if (!c || FPropertyName.empty())
        return false;
    try {
        const platform::TPropInfo* info = platform::FindPropInfo(*c, FPropertyName);
        // The property must be both readable and writable, and of a kind the derived class listed
        // in ValueKinds.
        return info && info->Get && info->Set && ValueKinds.Contains(info->Kind);
    } catch (...) {
        return false; // a getter on the path failed
    }
}

void FXAnimationController::FreeFinishedWorkers() {
    // Destroying a worker waits for its thread, so only those already finished are dropped.
    std::erase_if(FRetired, [](const auto& w) { return w->Finished(); });
}

void FXAnimationController::RetireWorker() {
    if (!FThread)
        return;
    FThread->Terminate();
    // Parked rather than destroyed: Start may be called from a handler that this very worker is
    // waiting on, and waiting for the worker there would never end.
    FRetired.push_back(std::move(FThread));
}

void FXAnimationController::Start() {
    if (FStatus != FXTaskStatus::Stopped)
        return;
    FComponentBased = GetComponent() != nullptr;
    // Without a component there is no current value to start from.
    if (!FComponentBased && FStartFromCurrent)
        return;
    if (FComponentBased && !PropertyIsAnimatable())
        return;
    // Steps, start delay and latency settings are fixed here for the whole run. Loop, Inverse and
    // Kind are read as it goes, so changing those affects a run in progress.
    FXAnimationRunPlan plan;
    plan.Steps = PlanRunSteps();
    plan.Delay = PlanStartDelay();
    plan.LatencyAdjust = GetLatencyAdjustments();
    plan.CanSkipSteps = GetLatencyCanSkipSteps();
    FStepValue = 0;
    FTotalStep = plan.Steps.TotalStep;
    FSleepStep = plan.Steps.SleepStep;
    RetireWorker();
    FreeFinishedWorkers();
    // Renewed before Watch, so that the new worker is tied to this run and not to the one that
    // ended.
    FRun.Renew();
    FThread = std::make_unique<TAnimationThread>(this, FRun.Watch(), plan);
    FStatus = FXTaskStatus::Running;
    // Last, once the status, counters and FThread that its calls and SetPaused rely on are in
    // place.
    FThread->Start();
}

void FXAnimationController::StartInverse() {
    if (FStatus != FXTaskStatus::Stopped)
        return;
    // The flip is kept after the run, so repeated calls play alternately forwards and backwards.
    SetInverse(!GetInverse());
    Start();
}

void FXAnimationController::Stop() {
    if (FStatus == FXTaskStatus::Stopped)
        return;
    // Calls still under way from this run are cut off first. OnFinish is not raised, the property
    // keeps its last value, and the worker stays in FThread until the next Start retires it.
    FRun.Expire();
    if (FThread)
        FThread->Terminate();
    FStatus = FXTaskStatus::Stopped;
}

void FXAnimationController::Restart() {
    // A stopped animation is left stopped; a running one begins again at step 0 with a newly made
    // plan.
    if (FStatus == FXTaskStatus::Stopped)
        return;
    Stop();
    Start();
}

bool FXAnimationController::EndOfPass(FXDelayPlan& LoopDelay) {
    if (FLoop) {
        // The pause between passes uses the same settings as the start delay.
        LoopDelay = FLoopDelay ? PlanStartDelay() : FXDelayPlan{};
        return true;
    }
    // The status changes before OnFinish so that the handler can call Start again. Nothing of this
    // object is touched after the handler, which may free it.
    FStatus = FXTaskStatus::Stopped;
    FRun.Expire(); // the run is over: nothing of it may reach this object any more
    if (OnFinish)
        OnFinish(this);
    return false;
}

void FXAnimationController::NextPass() {
    // Turned before OnLoop, so the handler sees the direction of the coming pass.
    if (FLoopInverse)
        SetInverse(!GetInverse());
    if (OnLoop)
        OnLoop(this);
}

void FXAnimationController::RunFailed(std::exception_ptr Error) {
    FStatus = FXTaskStatus::Stopped;
    FRun.Expire();
    // Posted so that the error is raised from the application's queue, not inside the worker's
    // call. Without an application it is dropped.
    if (platform::TApplication* app = platform::TApplication::Current())
        app->PostCall([Error] { std::rethrow_exception(Error); });
}

const platform::TPropertyTable& FXAnimationController::ClassProperties() {
    using C = FXAnimationController;
    using platform::Property;
    static const platform::TPropertyTable table(
        &TComponent::ClassProperties(),
        {
            Property(L"Delay", &C::GetDelay, &C::SetDelay),
            Property(L"DelayMaxSegment", &C::GetDelayMaxSegment, &C::SetDelayMaxSegment),
            Property(L"Duration", &C::GetDuration, &C::SetDuration),
            Property(L"Kind", &C::GetKind, &C::SetKind),
            Property(L"Inverse", &C::GetInverse, &C::SetInverse),
            Property(L"Steps", &C::GetSteps, &C::SetSteps),
            Property(L"LatencyAdjustments", &C::GetLatencyAdjustments, &C::SetLatencyAdjustments),
            Property(L"LatencyCanSkipSteps", &C::GetLatencyCanSkipSteps,
                     &C::SetLatencyCanSkipSteps),
            Property(L"StartFromCurrent", &C::GetStartFromCurrent, &C::SetStartFromCurrent),
            Property(L"Loop", &C::GetLoop, &C::SetLoop),
            Property(L"LoopInverse", &C::GetLoopInverse, &C::SetLoopInverse),
            Property(L"LoopDelay", &C::GetLoopDelay, &C::SetLoopDelay),
            Property(L"PropertyName", &C::GetPropertyName, &C::SetPropertyName),
            Property(L"Component", &C::GetComponent, &C::SetComponent),
            Property(L"Percent", &C::GetPercent),
        });
    return table;
}

FXIntAnim::FXIntAnim(TComponent* AOwner) : FXAnimationController(AOwner) {
    // Integers of every width travel as one kind.
    ValueKinds = {TPropKind::Integer};
}

void FXIntAnim::PrepareRun() {
    // If the component or its value is unavailable, the StartValue set earlier stands.
    if (GetStartFromCurrent())
        if (TComponent* c = GetComponent())
            if (auto v = platform::GetPropValue(*c, GetPropertyName()))
                FStartValue = RoundToEven(platform::detail::NumberOf(*v));
    FDelta = static_cast<int>(static_cast<long long>(FEndValue) - FStartValue);
}

void FXIntAnim::DoStepValue() {
    // An inverse pass starts at the end value and runs the difference backwards. From 100 to 200,
    // an offset of 33.7 gives 133 forwards; inverse, -33.7 gives 167, as trunc drops the fraction
    // towards the base both ways.
    const int base = GetInverse() ? FEndValue : FStartValue;
    const double delta = GetInverse() ? -double(FDelta) : double(FDelta);
    const double offset =
        std::trunc(CalculateAnimationValue(GetKind(), GetStepValue(), GetTotalStep(), delta));
    // Stored even without a component, so OnStep can read CurrentValue and apply it itself.
    FCurrentValue = static_cast<int>(base + static_cast<long long>(offset));
    if (TComponent* c = GetComponent()) {
        // Taken before the write, because a property setter may free the component and the
        // painting would then use a dead pointer.
        const platform::TLiveness target = c->Liveness();
        platform::SetPropValue(*c, GetPropertyName(), static_cast<long long>(FCurrentValue));
        if (target.Alive())
            PaintStepNow(c);
    }
}

const platform::TPropertyTable& FXIntAnim::ClassProperties() {
    using C = FXIntAnim;
    using platform::Property;
    static const platform::TPropertyTable table(
        &FXAnimationController::ClassProperties(),
        {
            Property(L"StartValue", &C::GetStartValue, &C::SetStartValue),
            Property(L"EndValue", &C::GetEndValue, &C::SetEndValue),
            Property(L"CurrentValue", &C::GetCurrentValue),
        });
    return table;
}

} // namespace quill
