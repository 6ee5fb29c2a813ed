#pragma once
// An integer stepped from a start value by a delta over a duration, shaped by an easing
// curve, on a thread of its own; every value reaches OnSync on the UI thread through a
// synchronous call. Controls use it for their state transitions.

#include "platform/thread.h"
#include "toolkit/motion/easing.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace quill {

using TAniSyncProc = std::function<void(int Value)>;
using TAniDoneProc = std::function<void()>;

// Settings are made before Start. Once started, only Terminate, Terminated, Running and the
// values (CurrentValue, GetPercent) may be used from another thread; a self-freeing one may
// be touched only from inside its own callbacks. A callback that wants the run over calls
// Terminate; deleting the object there would wait for the very worker that waits for it.
class TIntAni : public platform::TThread {
public:
    TIntAni();
    TIntAni(bool FreeOnFinish, TAniKind AAniKind, TAniFunctionKind AAniFunctionKind,
            int AStartValue, int ADeltaValue, TAniSyncProc ASyncProc, TAniDoneProc ADoneProc);
    // Asks the run to end and waits for it (serving its calls), while this class's members
    // still exist for the worker.
    ~TIntAni() override;

    // The value of the last step.
    std::atomic<int> CurrentValue{0};
    TAniFunction AniFunction;
    TAniSyncProc OnSync;
    TAniDoneProc OnDone;

    bool GetRunning() const { return Started() && !Finished(); }
    std::uint8_t GetStep() const { return FStep; }
    void SetStep(std::uint8_t Value) { FStep = Value; }
    TAniKind GetAniKind() const { return FAniKind; }
    void SetAniKind(TAniKind Value);
    TAniFunctionKind GetAniFunctionKind() const { return FAniFunctionKind; }
    void SetAniFunctionKind(TAniFunctionKind Value);
    std::uint32_t GetDelayStartTime() const { return FDelayStartTime; }
    void SetDelayStartTime(std::uint32_t Value) { FDelayStartTime = Value; }
    std::uint32_t GetDuration() const { return FDuration; }
    void SetDuration(std::uint32_t Value) { FDuration = Value; }
    int GetStartValue() const { return FStartValue; }
    void SetStartValue(int Value) { FStartValue = Value; }
    int GetEndValue() const {
        return static_cast<int>(static_cast<long long>(FStartValue) + FDeltaValue);
    }
    void SetEndValue(int Value);
    int GetDeltaValue() const { return FDeltaValue; }
    void SetDeltaValue(int Value) { FDeltaValue = Value; }
    // The linear progress of the last step; above 1 when the step time was rounded up.
    double GetPercent() const { return FPercent.load(); }

    // The object whose callbacks these are (a control): once it dies no callback runs and
    // the run ends at its next step. Set before Start.
    void SetTarget(const platform::TLiveness& Target);

protected:
    void Execute() override;

private:
    void UpdateFunction();
    // Runs Call on the UI thread unless the run was stopped or the target died meanwhile.
    bool Hand(const std::function<void()>& Call);

    std::uint8_t FStep = 25;
    TAniKind FAniKind = TAniKind::akIn;
    TAniFunctionKind FAniFunctionKind = TAniFunctionKind::afkLinear;
    std::uint32_t FDelayStartTime = 0;
    std::uint32_t FDuration = 400;
    int FStartValue = 0;
    int FDeltaValue = 0;
    std::atomic<double> FPercent{0};
    platform::TLiveness FTarget;
    bool FHasTarget = false;
};

} // namespace quill
