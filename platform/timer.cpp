/*
 * Keeps one application timer in step with the component's state: every change of Enabled or
 * Interval, and the end of loading, goes through UpdateTimer, which drops the old timer and starts
 * a new one if the state allows it. Each tick calls Timer, which fires OnTimer.
 */
#include <windows.h>

#include "platform/timer.h"

#include "platform/application.h"

namespace platform {

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    // While the owner is being loaded, Loaded starts it.
    if (!AOwner || !AOwner->IsLoading())
        UpdateTimer();
}

TTimer::~TTimer() {
    Destroying();
    if (TApplication* app = TApplication::Current())
        app->StopTimer(FId);
}

void TTimer::Loaded() {
    UpdateTimer();
}

void TTimer::SetEnabled(bool Value) {
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned Value) {
    if (Value == FInterval)
        return;
    FInterval = Value;
    UpdateTimer();
}

void TTimer::UpdateTimer() {
    Application().StopTimer(FId);
    FId = 0;
    // An interval of 0 leaves the timer off even while Enabled is true.
    if (FEnabled && FInterval > 0 && !IsLoading() && !IsDestroying())
        FId = Application().StartTimer(FInterval, [this, InHandler = FInHandler] {
            // A tick that arrives while the handler still runs, say from a message loop inside it,
            // is dropped.
            if (*InHandler)
                return;
            *InHandler = true;
            struct TReset {
                bool& Flag;
                ~TReset() { Flag = false; }
            } Reset{*InHandler};
            Timer();
        });
}

void TTimer::Timer() {
    if (OnTimer)
        OnTimer(this);
}

const TPropertyTable& TTimer::ClassProperties() {
    static const TPropertyTable table(
        &TComponent::ClassProperties(),
        {Property(L"Enabled", &TTimer::GetEnabled, &TTimer::SetEnabled),
         Property(L"Interval", &TTimer::GetInterval, &TTimer::SetInterval)});
    return table;
}

} // namespace platform
