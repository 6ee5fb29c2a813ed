/*
 * Exercises an integer animation controller against real controls and a recording target, checking
 * when it starts, which values it writes, how it is timed and how it ends. The steps are paced by
 * a worker thread, but each write and event must land on the UI thread through a synchronous call.
 * The test thread therefore has to keep processing messages, through PumpUntil or ServeUntil, or a
 * run makes no progress. Most tests create the objects under a local owner, set them up before
 * Start, pump until the run is stopped or a condition holds, and then compare the recorded writes
 * and events.
 */
#include <windows.h>

#include "platform/application.h"
#include "platform/forms.h"
#include "tests/win/ui_test_support.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/motion/animation_controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quill;
using platform::Application;
using platform::Create;
using platform::IsUIThread;
using platform::TComponent;
using platform::TPersistent;
using platform::TPropertyTable;
using testing_support::PumpUntil;

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock is unaffected by changes to the system time, and the result keeps fractions of
// a millisecond.
double MsSince(Clock::time_point From) {
    return std::chrono::duration<double, std::milli>(Clock::now() - From).count();
}

// The object at the far end of the dotted path "Inner.Value", giving path lookup a second table to
// search after TTarget's own.
struct TInner : TPersistent {
    int Value = 0;
    int GetValue() const { return Value; }
    void SetValue(int V) { Value = V; }
    static const TPropertyTable& ClassProperties() {
        // Built on the first call and shared by all instances. The base class table is passed as
        // parent, so inherited properties stay reachable.
        static const TPropertyTable t(
            &TPersistent::ClassProperties(),
            {platform::Property(L"Value", &TInner::GetValue, &TInner::SetValue)});
        return t;
    }
    const TPropertyTable& Properties() const override { return ClassProperties(); }
};

// A component with one property of each kind the controller has to tell apart.
struct TTarget : TComponent {
    using TComponent::TComponent;
    // Keeps every value written, in order, so a test can compare the whole run and not just where
    // it ended.
    std::vector<int> Writes;
    // Sticky: a single write from another thread leaves it true for the rest of the test.
    bool OffTheUIThread = false;
    TInner InnerObject;

    // The current value is the last one written, or Initial before any write, so clearing Writes
    // also puts the property back to Initial.
    int GetValue() const { return Writes.empty() ? Initial : Writes.back(); }
    void SetValue(int V) {
        OffTheUIThread |= !IsUIThread();
        Writes.push_back(V);
    }
    int Initial = 0;
    // Text and Ratio can be read and written but are not integers, which is the one reason an
    // integer animation has to refuse them.
    std::wstring GetText() const { return L""; }
    void SetText(const std::wstring&) {}
    double GetRatio() const { return 0; }
    void SetRatio(double) {}
    // Registered below without a setter, so it has the right type but cannot be written.
    int GetLocked() const { return 0; }
    // Returns the embedded object itself, so a write through "Inner.Value" changes this target's
    // own InnerObject. The cast is needed because the getter is const while the property type is a
    // plain pointer.
    TInner* GetInner() const { return const_cast<TInner*>(&InnerObject); }
    void SetInner(TInner*) {}
    // Makes the walk along "Broken.Value" fail while reading its first part, so Start has to turn
    // an exception into a refusal.
    TInner* GetBroken() const { throw std::runtime_error("no such object now"); }
    void SetBroken(TInner*) {}

    static const TPropertyTable& ClassProperties() {
        using C = TTarget;
        using platform::Property;
        static const TPropertyTable t(&TComponent::ClassProperties(),
                                      {Property(L"Value", &C::GetValue, &C::SetValue),
                                       Property(L"Text", &C::GetText, &C::SetText),
                                       Property(L"Ratio", &C::GetRatio, &C::SetRatio),
                                       Property(L"Locked", &C::GetLocked),
                                       Property(L"Inner", &C::GetInner, &C::SetInner),
                                       Property(L"Broken", &C::GetBroken, &C::SetBroken)});
        return t;
    }
    const TPropertyTable& Properties() const override { return ClassProperties(); }
};

// Writes that arrive once destruction has begun would touch a freed control.
struct TDyingProbe : FXWindowsControl {
    using FXWindowsControl::FXWindowsControl;
    // Points to a counter that belongs to the test, because the count must still be readable once
    // this control is gone.
    int* WritesAfterDeath = nullptr;
    bool Dying = false;
    // This body runs before the base destructors, so the flag is already set while they take the
    // window apart.
    ~TDyingProbe() override { Dying = true; }
    void SetBounds(int L, int T, int W, int H) override {
        if (Dying && WritesAfterDeath)
            ++*WritesAfterDeath;
        FXWindowsControl::SetBounds(L, T, W, H);
    }
};

// Records what a controller reports. The handlers keep the address of this object, so it must stay
// in place for as long as the controller can still call them.
struct Events {
    std::vector<std::string> Names;
    std::vector<int> Steps;
    int Totals = 0;
    bool OffTheUIThread = false;
    void Attach(FXAnimationController& A) {
        // Builds a handler that remembers its own label, so several events can share one recording
        // routine.
        auto note = [this](const char* N) {
            return [this, N](TPersistent*) {
                Names.push_back(N);
                OffTheUIThread |= !IsUIThread();
            };
        };
        A.OnStart = note("start");
        // The label depends on the status seen inside the handler. A controller that reported its
        // end before being stopped would record "finish running" and fail the comparisons with
        // "finish".
        A.OnFinish = [this, &A](TPersistent*) {
            Names.push_back(A.GetStatus() == FXTaskStatus::Stopped ? "finish" : "finish running");
        };
        A.OnLoop = note("loop");
        A.OnStep = [this](TPersistent*, int Step, int Total) {
            Steps.push_back(Step);
            Totals = Total;
            OffTheUIThread |= !IsUIThread();
        };
    }
    // Matches whole names, so "finish running" is not counted as "finish".
    int Count(const std::string& N) const {
        return static_cast<int>(std::count(Names.begin(), Names.end(), N));
    }
};

// Like PumpUntil, but wakes as soon as a worker's synchronous call arrives, so a worker
// is not held up by the test's own sleeps.
template <class F>
bool ServeUntil(F Done, DWORD Ms) {
    // Unsigned subtraction keeps the elapsed time right even if the tick counter wraps to zero
    // during the wait.
    const DWORD start = GetTickCount();
    while (!Done()) {
        if (GetTickCount() - start > Ms)
            return false;
        // With no handles to wait for, this returns when a message or a sent call arrives, or
        // after 1 ms, so Done and the time limit are still checked regularly when nothing happens.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        Application().ProcessMessages();
    }
    return true;
}

// Polls the status while serving messages. Merely sleeping here would leave the worker's calls
// unanswered and the run could not reach its end. The result is false if the time runs out first.
bool StoppedWithin(FXAnimationController& A, DWORD Ms) {
    return PumpUntil([&] { return A.GetStatus() == FXTaskStatus::Stopped; }, Ms);
}

} // namespace

TEST(AnimationControllerTiming, TheWizardsPageSlide) {
    Application().Initialize();
    TComponent owner(nullptr);
    auto* form = Create<platform::TForm>(&owner);
    form->SetClientSize(600, 400);
    auto* page = Create<FXWindowsControl>(&owner);
    page->SetParent(form);
    // The page begins at 458, which the run must pick up as its start value, since only the end
    // value is set below.
    page->SetBounds(458, 0, 458, 359);
    form->Show();
    auto* slide = Create<FXIntAnim>(&owner);
    slide->SetComponent(page);
    slide->SetPropertyName(L"Left");
    slide->SetDuration(0.5f);
    // Zero leaves the step count to the controller: 0.5 s at 10 ms a step gives the 50 steps
    // expected below.
    slide->SetSteps(0);
    slide->SetKind(FXAnimationKind::ReverseExpo);
    slide->SetStartFromCurrent(true);
    slide->SetLatencyAdjustments(true);
    slide->SetEndValue(0);
    Events events;
    events.Attach(*slide);
    std::vector<int> lefts;
    std::vector<double> times;
    auto start = Clock::now();
    // The capture copies the handler installed by Attach before the assignment replaces it, so
    // events still receives every step. Left is read inside the handler, after that step's write:
    // the first reading is 458 and the last is 0.
    slide->OnStep = [&, inner = slide->OnStep](TPersistent* S, int Step, int Total) {
        lefts.push_back(page->GetLeft());
        times.push_back(MsSince(start));
        inner(S, Step, Total);
    };
    slide->Start();
    EXPECT_EQ(slide->GetStatus(), FXTaskStatus::Running);
    ASSERT_TRUE(StoppedWithin(*slide, 5000));
    EXPECT_EQ(events.Names, (std::vector<std::string>{"start", "finish"}));
    EXPECT_FALSE(events.OffTheUIThread);
    EXPECT_EQ(events.Totals, 50);
    ASSERT_EQ(lefts.size(), 50u);
    EXPECT_EQ(slide->GetStartValue(), 458);
    EXPECT_EQ(lefts.front(), 458);
    EXPECT_EQ(lefts.back(), 0);
    // Neighbours may be equal, because near the slow end of the curve a step can move less than
    // one whole pixel.
    for (size_t i = 1; i < lefts.size(); ++i)
        EXPECT_LE(lefts[i], lefts[i - 1]) << i;
    EXPECT_GT(lefts[0] - lefts[1], lefts[24] - lefts[25]) << "fastest at the start";
    // 49 intervals of 10 ms on a fixed grid.
    EXPECT_GE(times.back() - times.front(), 480);
    // The 49 intervals add up to 490 ms. The bounds leave 10 ms below that for timer rounding and
    // 70 ms above it for a busy machine.
    EXPECT_LE(times.back() - times.front(), 560);
    EXPECT_DOUBLE_EQ(slide->GetPercent(), 1.0);
}

TEST(AnimationController, StartRefusesWhatItCannotAnimate) {
    Application().Initialize();
    TComponent owner(nullptr);
    auto* target = Create<TTarget>(&owner);
    // Each row pairs a property path with whether the run may start. The last row has neither
    // component nor path and still runs, as a bare timer with events, while having just one of the
    // two is refused.
    const struct {
        const wchar_t* Path;
        bool WithComponent;
        bool FromCurrent;
        bool Runs;
    } Cases[] = {
        {L"Value", true, false, true},
        {L"Inner.Value", true, true, true},
        {L"", true, false, false},
        {L"Nope", true, false, false},
        {L"Text", true, false, false},
        {L"Ratio", true, false, false},
        {L"Locked", true, false, false},
        {L"Inner", true, false, false},
        {L"Broken.Value", true, false, false},
        {L"Inner.Nope", true, false, false},
        {L"Value", false, true, false},
        {L"", false, false, true},
    };
    for (const auto& C : Cases) {
        // Narrowing character by character is enough here, since the paths are plain ASCII.
        SCOPED_TRACE(std::string(C.Path, C.Path + wcslen(C.Path)) +
                     (C.WithComponent ? " on a component" : " alone"));
        auto* anim = Create<FXIntAnim>(&owner);
        anim->SetComponent(C.WithComponent ? target : nullptr);
        anim->SetPropertyName(C.Path);
        anim->SetStartFromCurrent(C.FromCurrent);
        anim->SetDuration(0.02f);
        Events events;
        events.Attach(*anim);
        anim->Start();
        // Read straight after Start, before any messages are pumped, so a refusal has to show at
        // once and not through a later stop.
        EXPECT_EQ(anim->GetRunning(), C.Runs);
        EXPECT_TRUE(StoppedWithin(*anim, 3000));
        EXPECT_EQ(events.Count("finish"), C.Runs ? 1 : 0);
        EXPECT_EQ(anim->IsComponentBased(), C.WithComponent);
        // Freed inside the loop because events goes out of scope with each pass and the
        // controller's handlers point to it.
        owner.FreeComponent(anim);
    }
    EXPECT_FALSE(target->OffTheUIThread);
}

TEST(AnimationControllerTiming, StepPlansAndDelays) {
    Application().Initialize();
    TComponent owner(nullptr);
    auto* target = Create<TTarget>(&owner);
    // An interval is the duration divided by the step count, and a run has one interval fewer than
    // steps. In the first row one step becomes two, so 0.3 s / 2 gives a single wait of 150 ms. In
    // the last row 0.04 s / 4 is 10 ms, and three waits make 30 ms. Its values drop the fraction:
    // 100 * 2 / 3 is written as 66.
    const struct {
        float Duration;
        int Steps;
        float Delay;
        std::vector<int> Writes;
        double MinMs, MaxMs;
    } Cases[] = {
        {0.3f, 1, 0, {0, 100}, 150, 260},        // one step is two: start and end
        {0.0f, 0, 0, {0, 100}, 0, 40},           // two steps 1 ms apart
        {0.0f, 0, 0.1f, {0, 100}, 100, 160},     // after the delay
        {0.0f, 0, -3, {0, 100}, 0, 40},          // a negative delay is none
        {0.04f, 4, 0, {0, 33, 66, 100}, 25, 90}, // 10 ms apart
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Duration) + " s in " + std::to_string(C.Steps));
        // The target is shared by all rows, so the previous row's writes must go before the next
        // comparison.
        target->Writes.clear();
        auto* anim = Create<FXIntAnim>(&owner);
        anim->SetComponent(target);
        anim->SetPropertyName(L"Value");
        anim->SetDuration(C.Duration);
        anim->SetSteps(C.Steps);
        anim->SetDelay(C.Delay);
        anim->SetEndValue(100);
        const auto start = Clock::now();
        anim->Start();
        ASSERT_TRUE(StoppedWithin(*anim, 3000));
        const double ms = MsSince(start);
        EXPECT_EQ(target->Writes, C.Writes);
        EXPECT_GE(ms, C.MinMs);
        EXPECT_LE(ms, C.MaxMs);
        owner.FreeComponent(anim);
    }
}

TEST(AnimationController, StopPauseAndPercent) {
    Application().Initialize();
    TComponent owner(nullptr);
    auto* target = Create<TTarget>(&owner);
    auto* anim = Create<FXIntAnim>(&owner);
    anim->SetComponent(target);
    anim->SetPropertyName(L"Value");
    // With the step count left at its default, 0.5 s makes 50 steps of 10 ms.
    anim->SetDuration(0.5f);
    anim->SetEndValue(1000);
    Events events;
    events.Attach(*anim);

    anim->Start();
    ASSERT_TRUE(PumpUntil([&] { return target->Writes.size() >= 5; }, 3000));
    anim->SetPaused(true);
    EXPECT_EQ(anim->GetStatus(), FXTaskStatus::Paused);
    PumpUntil([] { return false; }, 30); // a step under way may still land
    const size_t held = target->Writes.size();
    const double percent = anim->GetPercent();
    // A condition that is never true turns PumpUntil into a plain wait that still serves messages.
    // At 10 ms a step, 120 ms would let about twelve more steps through if the pause did not hold.
    PumpUntil([] { return false; }, 120);
    EXPECT_EQ(target->Writes.size(), held) << "no step while paused";
    EXPECT_GT(percent, 0.0);
    EXPECT_LT(percent, 0.5);
    EXPECT_DOUBLE_EQ(anim->GetPercent(), percent);
    anim->SetPaused(false);
    EXPECT_EQ(anim->GetStatus(), FXTaskStatus::Running);
    ASSERT_TRUE(StoppedWithin(*anim, 3000));
    EXPECT_EQ(target->Writes.back(), 1000);
    // The writes from before and after the pause add up to exactly one full run, so pausing
    // neither drops a step nor repeats one.
    EXPECT_EQ(target->Writes.size(), 50u);
    EXPECT_EQ(events.Count("finish"), 1);

    // Stop, running or paused, ends at once and never finishes, even with a step's call
    // already waiting (no step handler, so the waiting call is a write).
    anim->OnStep = nullptr;
    for (bool paused : {false, true}) {
        target->Writes.clear();
        anim->Start();
        ASSERT_TRUE(PumpUntil([&] { return target->Writes.size() >= 3; }, 3000));
        anim->SetPaused(paused);
        Sleep(30); // serving nothing, so the next step's call is already waiting
        anim->Stop();
        EXPECT_EQ(anim->GetStatus(), FXTaskStatus::Stopped);
        // A stopped controller reports 1.0 wherever the run was cut off.
        EXPECT_DOUBLE_EQ(anim->GetPercent(), 1.0);
        const size_t at = target->Writes.size();
        // Gives the abandoned call time to arrive. The count taken just before must not change,
        // and the single "finish" is still the one from the completed run above.
        PumpUntil([] { return false; }, 100);
        EXPECT_EQ(target->Writes.size(), at) << paused;
        EXPECT_EQ(events.Count("finish"), 1) << paused;
    }
}

TEST(AnimationController, LoopInverseRunsForthAndBackUntilStop) {
    Application().Initialize();
    TComponent owner(nullptr);
    auto* target = Create<TTarget>(&owner);
    auto* anim = Create<FXIntAnim>(&owner);
    anim->SetComponent(target);
    anim->SetPropertyName(L"Value");
    anim->SetDuration(0.03f);
    anim->SetSteps(3);
    anim->SetEndValue(100);
    anim->SetLoop(true);
    anim->SetLoopInverse(true);
    anim->SetLoopDelay(true);
    // The delay is short, so that repeating it between passes does not slow the test much.
    anim->SetDelay(0.02f);
    Events events;
    events.Attach(*anim);
    anim->Start();
    ASSERT_TRUE(PumpUntil([&] { return target->Writes.size() >= 9; }, 3000));
    anim->Stop();
    PumpUntil([] { return false; }, 50);
    // More steps may have landed between the ninth write and Stop, so only the first nine are
    // compared.
    const std::vector<int> firstNine(target->Writes.begin(), target->Writes.begin() + 9);
    // Three passes of three steps. Each pass writes both of its ends, so the turning points appear
    // twice: 0, 50, 100, then 100, 50, 0, then forward again.
    EXPECT_EQ(firstNine, (std::vector<int>{0, 50, 100, 100, 50, 0, 0, 50, 100}));
    EXPECT_GE(events.Count("loop"), 2);
    EXPECT_EQ(events.Count("finish"), 0);
    EXPECT_EQ(events.Names.front(), "start");
}

// StartInverse runs the curve back from the end value, and only from a stopped controller.
TEST(AnimationController, StartInverseRunsBackOnlyWhenStopped) {
    Application().Initialize();
    TComponent owner(nullptr);
    auto* target = Create<TTarget>(&owner);
    auto* anim = Create<FXIntAnim>(&owner);
    anim->SetComponent(target);
    anim->SetPropertyName(L"Value");
    anim->SetDuration(0.2f);
    anim->SetSteps(3);
    anim->SetStartValue(10);
    anim->SetEndValue(70);
    // Flips the direction flag and starts. It was false, so this run goes backwards; the call
    // after the run has stopped flips it again and goes forwards.
    anim->StartInverse();
    EXPECT_TRUE(anim->GetInverse());
    anim->StartInverse(); // running: neither flipped nor restarted
    EXPECT_TRUE(anim->GetInverse());
    ASSERT_TRUE(StoppedWithin(*anim, 3000));
    // Three steps between 10 and 70 are 30 apart, which puts the middle one at 40 in both
    // directions.
    EXPECT_EQ(target->Writes, (std::vector<int>{70, 40, 10}));
    target->Writes.clear();
    anim->StartInverse();
    EXPECT_FALSE(anim->GetInverse());
    ASSERT_TRUE(StoppedWithin(*anim, 3000));
    EXPECT_EQ(target->Writes, (std::vector<int>{10, 40, 70}));
}

TEST(AnimationController, RestartedRunsNeverOverlap) {
    Application().Initialize();
    TComponent owner(nullptr);
    auto* target = Create<TTarget>(&owner);
    auto* anim = Create<FXIntAnim>(&owner);
    anim->SetComponent(target);
    anim->SetPropertyName(L"Value");
    anim->SetDuration(0.2f);
    anim->SetEndValue(1000);
    Events events;
    events.Attach(*anim);
    anim->Start();
    for (int i = 0; i < 30; ++i) {
        // Waits of 0, 1 and 2 ms in turn interrupt the run at different moments, including before
        // it has delivered anything.
        PumpUntil([] { return false; }, i % 3);
        if (i % 2)
            anim->Restart();
        else {
            anim->Stop();
            anim->Start();
        }
        // Cleared after the new run has been started, so a late step from an abandoned run would
        // show up as an extra entry. The new run's step 0 is not lost, because it is only
        // delivered once messages are pumped again.
        events.Steps.clear();
        target->Writes.clear();
    }
    ASSERT_TRUE(StoppedWithin(*anim, 3000));
    // Only the last run reached the target, each of its steps once and in order.
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i)
        expected[i] = i;
    EXPECT_EQ(events.Steps, expected);
    ASSERT_EQ(target->Writes.size(), 20u);
    for (size_t i = 1; i < target->Writes.size(); ++i)
        EXPECT_GT(target->Writes[i], target->Writes[i - 1]) << i;
    // Of the 31 runs started so far, only the one left to complete may report a finish.
    EXPECT_EQ(events.Count("finish"), 1);

    // A restart from inside the run's own step call, and a new start from its finish.
    events = {};
    events.Attach(*anim);
    target->Writes.clear();
    int restarts = 0;
    anim->OnStep = [&, inner = anim->OnStep](TPersistent* S, int Step, int Total) {
        inner(S, Step, Total);
        // The counter is touched only at step 3, so the first run restarts there and later runs
        // pass through. The step is recorded before the restart, which is why the cut-off run
        // contributes four steps, 0 to 3.
        if (Step == 3 && restarts++ == 0)
            anim->Restart();
    };
    int finishes = 0;
    anim->OnFinish = [&](TPersistent*) {
        if (++finishes == 1)
            anim->Start();
    };
    anim->Start();
    ASSERT_TRUE(PumpUntil([&] { return finishes == 2; }, 5000));
    // Four steps before the restart, 20 from the restarted run and 20 from the run started by the
    // first finish.
    EXPECT_EQ(events.Steps.size(), 4u + 20u + 20u);
    EXPECT_EQ(target->Writes.back(), 1000);
}

// Each step is on the screen before the next: right after a control is moved, neither the
// place it left nor the control itself waits for a paint.
TEST(AnimationController, AMovedControlIsPaintedWithinItsStep) {
    Application().Initialize();
    TComponent owner(nullptr);
    auto* form = Create<platform::TForm>(&owner);
    form->SetClientSize(300, 100);
    form->Show();
    auto* square = Create<FXWindowsControl>(&owner);
    square->SetParent(form);
    square->SetBounds(0, 20, 30, 30);
    struct TWatchedAnim : FXIntAnim {
        using FXIntAnim::FXIntAnim;
        platform::TWinControl* Host = nullptr;
        int Steps = 0, LeftUnpainted = 0;
        // Checks the host directly after the base class has written the value, before the message
        // loop has a chance to paint and hide a leftover.
        void DoStepValue() override {
            FXIntAnim::DoStepValue();
            ++Steps;
            // Returns nonzero when part of the window still waits for painting. Passing FALSE
            // leaves the background unerased, so the check does not disturb what it measures.
            LeftUnpainted += GetUpdateRect(Host->Handle(), nullptr, FALSE) ? 1 : 0;
        }
    };
    auto* anim = Create<TWatchedAnim>(&owner);
    anim->Host = form;
    anim->SetComponent(square);
    anim->SetPropertyName(L"Left");
    anim->SetDuration(0.2f);
    anim->SetSteps(10);
    anim->SetEndValue(250);
    // Lets the form's first paint finish, so that it is not counted against the first step.
    PumpUntil([] { return false; }, 50);
    anim->Start();
    ASSERT_TRUE(StoppedWithin(*anim, 3000));
    // Shows that the override really ran at each step; without this, a zero count of unpainted
    // steps would prove nothing.
    EXPECT_EQ(anim->Steps, 10);
    EXPECT_EQ(anim->LeftUnpainted, 0);
    EXPECT_EQ(square->GetLeft(), 250);
}

// Repeats the two possible orders of destruction many times, because a clash between the worker
// and the freeing thread depends on timing and may not appear in a single round.
TEST(AnimationController, FreeingTheControlOrTheControllerMidRunNeverCrashes) {
    Application().Initialize();
    TComponent owner(nullptr);
    auto* form = Create<platform::TForm>(&owner);
    form->SetClientSize(300, 200);
    form->Show();
    int writesAfterDeath = 0, rounds = 0;
    constexpr int Rounds = 1000;
    for (int round = 0; round < Rounds; ++round) {
        auto* control = Create<TDyingProbe>(&owner);
        control->WritesAfterDeath = &writesAfterDeath;
        control->SetParent(form);
        control->SetBounds(0, 0, 40, 40);
        auto* anim = Create<FXIntAnim>(&owner);
        anim->SetComponent(control);
        anim->SetPropertyName(L"Left");
        anim->SetDuration(1);
        anim->SetSteps(1000); // a step every millisecond, each one moving it
        anim->SetEndValue(5000);
        anim->Start();
        // Left is still 0 at the first step, so a positive value means that a run is truly under
        // way when the objects are freed.
        ASSERT_TRUE(ServeUntil([&] { return control->GetLeft() > 0; }, 3000)) << round;
        if (round % 2 == 0) {
            owner.FreeComponent(control);
            // Serves messages for 2 ms, about two steps, while the controller runs on with its
            // control gone. A call already on its way has to arrive and do nothing.
            ServeUntil([] { return false; }, 2);
            owner.FreeComponent(anim);
        } else {
            // The opposite order: the controller goes in the middle of a run while its control is
            // alive, so its worker must be finished with the control before that is freed too.
            owner.FreeComponent(anim);
            owner.FreeComponent(control);
        }
        ++rounds;
    }
    EXPECT_EQ(rounds, Rounds);
    EXPECT_EQ(writesAfterDeath, 0);
}

TEST(AnimationController, FreedFromInsideItsOwnStepCall) {
    Application().Initialize();
    TComponent owner(nullptr);
    auto* target = Create<TTarget>(&owner);
    auto* anim = Create<FXIntAnim>(&owner);
    anim->SetComponent(target);
    anim->SetPropertyName(L"Value");
    anim->SetDuration(0.5f);
    anim->SetEndValue(100);
    int steps = 0;
    anim->OnStep = [&](TPersistent*, int, int) {
        if (++steps == 3)
            owner.FreeComponent(anim); // the worker waits for this very call
    };
    anim->Start();
    ASSERT_TRUE(PumpUntil([&] { return steps >= 3; }, 3000));
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(steps, 3);
    // The write comes before the step event, so the third value is in place when the handler frees
    // the controller, and no fourth may follow.
    EXPECT_EQ(target->Writes.size(), 3u);
}

TEST(AnimationController, PublishedProperties) {
    TComponent owner(nullptr);
    auto* target = Create<TTarget>(&owner);
    auto* anim = Create<FXIntAnim>(&owner);
    EXPECT_TRUE(platform::SetPropValue(*anim, L"Duration", 0.5));
    EXPECT_TRUE(platform::SetPropValue(*anim, L"Kind", 4LL));
    // Passed as the base pointer, the form in which a property value carries an object.
    EXPECT_TRUE(platform::SetPropValue(*anim, L"Component", static_cast<TPersistent*>(target)));
    EXPECT_TRUE(platform::SetPropValue(*anim, L"PropertyName", std::wstring(L"Value")));
    EXPECT_TRUE(platform::SetPropValue(*anim, L"EndValue", 7LL));
    EXPECT_FALSE(platform::SetPropValue(*anim, L"Percent", 0.5)) << "read-only";
    EXPECT_FALSE(platform::SetPropValue(*anim, L"CurrentValue", 1LL)) << "read-only";
    EXPECT_EQ(anim->GetDuration(), 0.5f);
    EXPECT_EQ(anim->GetKind(), FXAnimationKind::Spring);
    EXPECT_EQ(anim->GetComponent(), target);
    EXPECT_EQ(anim->GetEndValue(), 7);
    // A controller that has never run reports the same 1.0 as one that has stopped.
    EXPECT_EQ(platform::GetPropValue(*anim, L"Percent"), platform::TPropValue(1.0));

    const auto defaults = {std::pair{L"DelayMaxSegment", 2LL},
                           {L"Steps", 0LL},
                           {L"LatencyCanSkipSteps", 1LL},
                           {L"Loop", 0LL}};
    for (auto [name, value] : defaults)
        EXPECT_EQ(platform::detail::NumberOf(*platform::GetPropValue(*anim, name)), value) << name;
    // Out-of-range values must not get through: the duration keeps the 0.5 set earlier, the
    // segment limit keeps its default of 2, and a negative delay reads back as zero.
    anim->SetSteps(-1);
    anim->SetDuration(-1);
    anim->SetDelayMaxSegment(-1);
    anim->SetDelay(-2);
    EXPECT_EQ(anim->GetSteps(), 0);
    EXPECT_EQ(anim->GetDuration(), 0.5f);
    EXPECT_EQ(anim->GetDelayMaxSegment(), 2);
    EXPECT_EQ(anim->GetDelay(), 0.0f);

    // The controller does not own its component, but it has to notice when it is freed, or the
    // pointer would be left dangling.
    owner.FreeComponent(target);
    EXPECT_EQ(anim->GetComponent(), nullptr) << "a freed component is no longer named";
}
