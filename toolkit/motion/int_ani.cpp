/*
 * Runs one integer animation on a worker thread. The setters fill plain fields, which Execute
 * copies into a run description for RunIntAni; values come back through Deliver, and Hand carries
 * them to the UI thread. Stopping is cooperative, through the Terminated flag that the clock, the
 * run and Hand all consult.
 */
#include "toolkit/motion/int_ani.h"

#include "toolkit/motion/animation_clock.h"
#include "toolkit/motion/animation_steps.h"

namespace quill {

TIntAni::TIntAni() {
    UpdateFunction();
}

TIntAni::TIntAni(bool FreeOnFinish, TAniKind AAniKind, TAniFunctionKind AAniFunctionKind,
                 int AStartValue, int ADeltaValue, TAniSyncProc ASyncProc, TAniDoneProc ADoneProc)
    : OnSync(std::move(ASyncProc)), OnDone(std::move(ADoneProc)), FAniKind(AAniKind),
      FAniFunctionKind(AAniFunctionKind), FStartValue(AStartValue), FDeltaValue(ADeltaValue) {
    SetFreeOnTerminate(FreeOnFinish);
    UpdateFunction();
}

TIntAni::~TIntAni() {
    // A self-freeing one is deleted by its own worker once the run is over.
    if (GetFreeOnTerminate())
        return;
    // The flag has to be set first, or WaitFor would sit through the rest of the animation.
    Terminate();
    WaitFor();
}

void TIntAni::SetAniKind(TAniKind Value) {
    FAniKind = Value;
    UpdateFunction();
}

void TIntAni::SetAniFunctionKind(TAniFunctionKind Value) {
    FAniFunctionKind = Value;
    UpdateFunction();
}

void TIntAni::SetEndValue(int Value) {
    // Subtracts in 64 bits so that distant ends cannot overflow. Only the delta is stored, so a
    // later SetStartValue moves the end too.
    FDeltaValue = static_cast<int>(static_cast<long long>(Value) - FStartValue);
}

void TIntAni::SetTarget(const platform::TLiveness& Target) {
    FTarget = Target;
    FHasTarget = true;
}

void TIntAni::UpdateFunction() {
    if (TAniFunctionPtr f = SelectAniFunction(FAniFunctionKind, FAniKind))
        AniFunction = f;
    else
        AniFunction = nullptr;
}

bool TIntAni::Hand(const std::function<void()>& Call) {
    bool ran = false;
    // Terminated is read on the UI thread, so a stop made there before the call is served
    // keeps the call from running.
    auto guarded = [&] {
        if (Terminated())
            return;
        ran = true;
        Call();
    };
    if (FHasTarget)
        Synchronize(FTarget, guarded);
    else
        Synchronize(guarded);
    // Checked again because Call itself may have terminated the run.
    return ran && !Terminated();
}

void TIntAni::Execute() {
    UpdateFunction();
    if (!AniFunction)
        return;
    FXAnimationClock clock([this] { return Terminated(); });
    FXIntAniRun run;
    run.Plan = PlanIntAni(FDuration, FStep);
    run.DelayMs = FDelayStartTime;
    run.StartValue = FStartValue;
    run.DeltaValue = FDeltaValue;
    run.Function = AniFunction;
    run.Cancelled = [this] { return Terminated(); };
    run.Deliver = [this](int Value, double Percent) {
        // Stored before the hand-over, so OnSync already sees the new value and percentage.
        CurrentValue = Value;
        FPercent = Percent;
        return Hand([&] {
            if (OnSync)
                OnSync(Value);
        });
    };
    const auto last = RunIntAni(run, clock);
    if (!last)
        return;
    CurrentValue = *last;
    if (run.Plan.Duration == 0)
        FPercent = 1;
    // The last value and OnDone share one call; OnDone is skipped if that OnSync terminates the
    // run.
    Hand([&] {
        if (OnSync)
            OnSync(*last);
        if (OnDone && !Terminated())
            OnDone();
    });
}

} // namespace quill
