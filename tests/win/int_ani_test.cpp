/*
 * Runs the integer animation in real time and checks which values arrive, when, and on which
 * thread. A worker keeps the time while the callbacks are served on the UI thread, so each test
 * has to keep that thread serving calls through WaitFor or PumpUntil, or hold it back on purpose.
 * The tests cover complete runs, odd settings, and runs ended early by Terminate, by the target's
 * death or by destruction.
 */
#include <windows.h>

#include "platform/application.h"
#include "tests/win/ui_test_support.h"
#include "toolkit/motion/int_ani.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

using namespace quill;
using platform::Application;
using platform::IsUIThread;
using testing_support::PumpUntil;

namespace {

struct Calls {
    std::vector<int> Values;
    std::vector<double> Times; // ms since the first value
    int Done = 0;
    // Once set it stays set, so a single call on a wrong thread shows at the end.
    bool OffTheUIThread = false;
    std::chrono::steady_clock::time_point First;

    // The callbacks hold this object's address, so it must stay in place until the run is over.
    // The vectors have no lock, which is right as long as the calls do come on the UI thread.
    void Attach(TIntAni& Ani) {
        Ani.OnSync = [this](int V) {
            const auto now = std::chrono::steady_clock::now();
            if (Values.empty())
                First = now;
            Times.push_back(std::chrono::duration<double, std::milli>(now - First).count());
            Values.push_back(V);
            OffTheUIThread |= !IsUIThread();
        };
        Ani.OnDone = [this] {
            ++Done;
            OffTheUIThread |= !IsUIThread();
        };
    }
};

// A control stand-in whose death is recorded where the callbacks can see it.
struct TTarget : platform::TComponent {
    using TComponent::TComponent;
};

} // namespace

TEST(IntAni, DeliversEveryStepThenTheLastAgainAndDoneOnTheUIThread) {
    Application().Initialize();
    TIntAni ani(false, TAniKind::akIn, TAniFunctionKind::afkLinear, 0, 100, nullptr, nullptr);
    ani.SetDuration(100);
    ani.SetStep(10);
    Calls calls;
    calls.Attach(ani);
    EXPECT_FALSE(ani.GetRunning());
    ani.Start();
    ASSERT_TRUE(ani.WaitFor(5000)); // serves the calls meanwhile
    // Ten steps of 10 ms each add a tenth of 100. The start value 0 isn't delivered and the end
    // value comes twice, which makes 11 values.
    EXPECT_EQ(calls.Values, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100}));
    EXPECT_EQ(calls.Done, 1);
    EXPECT_FALSE(calls.OffTheUIThread);
    EXPECT_EQ(ani.CurrentValue.load(), 100);
    EXPECT_DOUBLE_EQ(ani.GetPercent(), 1.0);
    EXPECT_FALSE(ani.GetRunning());
}

TEST(IntAniTiming, StepTimesFollowTheRoundedPlanWithoutDrift) {
    Application().Initialize();
    const struct {
        int Step;
        int LastValue;
        double LastPercent;
        double StepMs;
    } Cases[] = {{40, 72, 0.96, 12}, {30, 100, 1.02, 17}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Step);
        TIntAni ani;
        ani.SetDuration(500);
        ani.SetStep(static_cast<std::uint8_t>(C.Step));
        ani.SetEndValue(100);
        ani.SetAniFunctionKind(TAniFunctionKind::afkCircle); // sqrt(-x) beyond P = 1
        Calls calls;
        calls.Attach(ani);
        ani.Start();
        ASSERT_TRUE(ani.WaitFor(5000));
        ASSERT_EQ(calls.Values.size(), static_cast<size_t>(C.Step) + 1);
        EXPECT_EQ(calls.Values.back(), C.LastValue);
        EXPECT_NEAR(ani.GetPercent(), C.LastPercent, 1e-9);
        // Steps sleep to deadlines on a 1 ms timer, so the run is not stretched.
        const double span = calls.Times[C.Step - 1];
        // The last step's own value is at index Step - 1, after it comes the repeat. For 40 steps
        // the plan is 39 * 12 = 468 ms, so 448 to 528 passes.
        EXPECT_GE(span, (C.Step - 1) * C.StepMs - 20);
        EXPECT_LE(span, (C.Step - 1) * C.StepMs + 60);
    }
}

TEST(IntAni, DegenerateSettings) {
    Application().Initialize();
    const struct {
        const char* Name;
        std::uint32_t Duration;
        std::uint8_t Step;
        int KindValue;
        std::vector<int> Expected;
        int Done;
    } Cases[] = {
        {"no steps: one step", 60, 0, 0, {100, 100}, 1},
        {"no duration: the end value once", 0, 25, 0, {100}, 1},
        {"kind out of range: nothing at all", 60, 5, 7, {}, 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The cast lets the value 7 in, which no other case uses; such a run must still finish,
        // but without a value and without OnDone.
        TIntAni ani(false, static_cast<TAniKind>(C.KindValue), TAniFunctionKind::afkExpo, 0, 100,
                    nullptr, nullptr);
        ani.SetDuration(C.Duration);
        ani.SetStep(C.Step);
        Calls calls;
        calls.Attach(ani);
        ani.Start();
        ASSERT_TRUE(ani.WaitFor(5000));
        EXPECT_EQ(calls.Values, C.Expected);
        EXPECT_EQ(calls.Done, C.Done);
    }
}

TEST(IntAni, StopsOnTerminateAndWhenItsTargetDies) {
    Application().Initialize();
    for (bool freeTarget : {false, true}) {
        SCOPED_TRACE(freeTarget ? "target freed" : "terminated");
        platform::TComponent owner(nullptr);
        auto* target = platform::Create<TTarget>(&owner);
        bool targetGone = false;
        int callsAfterStop = 0;
        TIntAni ani;
        ani.SetDuration(10000);
        // 10000 / 200 makes a step of 50 ms, so the 120 ms sleep below spans at least two
        // deadlines.
        ani.SetStep(200);
        ani.SetEndValue(1000);
        ani.SetTarget(target->Liveness());
        Calls calls;
        calls.Attach(ani);
        // The capture takes the handler set by Attach before the assignment replaces it, so the
        // values are still recorded.
        ani.OnSync = [&, inner = ani.OnSync](int V) {
            if (targetGone)
                ++callsAfterStop; // a freed button would be touched here
            inner(V);
        };
        // Replaces the handler from Attach: a stopped run must not report that it is done, so any
        // call counts as a failure.
        ani.OnDone = [&] { ++callsAfterStop; };
        ani.Start();
        ASSERT_TRUE(PumpUntil([&] { return calls.Values.size() >= 2; }, 5000));
        Sleep(120); // serving nothing, so the next step's call is already waiting
        if (freeTarget)
            owner.FreeComponent(target);
        else
            ani.Terminate();
        targetGone = true;
        const auto stopped = std::chrono::steady_clock::now();
        ASSERT_TRUE(PumpUntil([&] { return ani.Finished(); }, 3000));
        // The full run would take 10 seconds, so an end within half a second can only come from
        // the stop.
        EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::milliseconds(500));
        EXPECT_EQ(callsAfterStop, 0);
    }
}

TEST(IntAni, DestroyedMidRunFromTheUIThread) {
    Application().Initialize();
    for (int round = 0; round < 50; ++round) {
        auto ani = std::make_unique<TIntAni>();
        ani->SetDuration(10000);
        ani->SetStep(250);
        ani->SetEndValue(1000);
        std::atomic<int> values{0};
        ani->OnSync = [&](int) { ++values; };
        ani->Start();
        // Waits for one, two or three values in turn, so the destruction meets the worker at
        // differing moments.
        ASSERT_TRUE(PumpUntil([&] { return values.load() >= 1 + round % 3; }, 5000));
        const auto before = std::chrono::steady_clock::now();
        // The UI thread is inside the destructor and serves no calls meanwhile, so a worker
        // waiting for its call must be released, or the two would wait for each other.
        ani.reset(); // its worker may be inside a call right now
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    }
}

TEST(IntAni, ASelfFreeingAnimationGoesAfterDone) {
    Application().Initialize();
    struct TWatched : TIntAni {
        std::atomic<bool>& Freed;
        TWatched(std::atomic<bool>& F, TAniSyncProc S, TAniDoneProc D)
            : TIntAni(true, TAniKind::akInOut, TAniFunctionKind::afkBounce, 50, -50, std::move(S),
                      std::move(D)),
              Freed(F) {}
        // The flag belongs to the test, so it can still be read when the object is gone.
        ~TWatched() override { Freed = true; }
    };
    std::atomic<bool> freed{false};
    std::vector<int> values;
    int done = 0;
    auto* ani = new TWatched(
        freed, [&](int V) { values.push_back(V); }, [&] { ++done; });
    ani->SetDuration(50);
    ani->SetStep(5);
    ani->Start();
    // After Start the animation frees itself at a time of its own choosing, so the pointer must
    // not be used again.
    ani = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return freed.load(); }, 5000));
    EXPECT_EQ(done, 1);
    ASSERT_EQ(values.size(), 6u);
    // The second number is the distance to go, not the value to reach: 50 + (-50) = 0. Five steps
    // and the repeated last value make six.
    EXPECT_EQ(values.back(), 0);
}
