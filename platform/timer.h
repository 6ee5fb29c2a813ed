#pragma once
// A timer of the UI thread: OnTimer runs from the message loop every Interval ms while
// Enabled.

#include <windows.h>

#include "platform/component.h"

#include <memory>

namespace platform {

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    unsigned GetInterval() const { return FInterval; }
    void SetInterval(unsigned Value);
    TNotifyEvent OnTimer;

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void Loaded() override;
    virtual void Timer();

private:
    void UpdateTimer();
    bool FEnabled = true;
    unsigned FInterval = 1000;
    UINT_PTR FId = 0;
    // Shared with every tick's closure, so a handler that restarts its own timer is still
    // not entered again by the new one, and a handler that frees the timer leaves it valid.
    std::shared_ptr<bool> FInHandler = std::make_shared<bool>(false);
};

} // namespace platform
