#include <windows.h>

#include "platform/application.h"
#include "platform/thread.h"
#include "tests/win/ui_test_support.h"
#include "toolkit/motion/async_anim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

using namespace quill;
using platform::Application;
using platform::TThread;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point From) {
    return std::chrono::duration<double, std::milli>(Clock::now() - From).count();
}

// Collects what the callbacks report. The callbacks keep a pointer to this log and a reference to
// the animation, so both must stay in place for as long as the animation can run.
struct Log {
    std::vector<std::string> Events;
    std::vector<int> Values;
    std::vector<double> Percents;

    void Attach(FXAsyncIntAnim& A) {
        A.OnStart = [this] { Events.push_back("start"); };
        A.OnValue = [this](int V) { Values.push_back(V); };
        A.OnStep = [this, &A] {
            Percents.push_back(A.GetPercent());
            // A wrong status is added as an extra event, so comparing Events with the expected
            // list also checks the status at each step and at the finish.
            if (A.GetStatus() != FXTaskStatus::Running)
                Events.push_back("step while not running");
        };
        A.OnFinish = [this, &A] {
            Events.push_back(A.GetStatus() == FXTaskStatus::Stopped ? "finish" : "finish running");
        };
    }
};

} // namespace

TEST(AsyncAnim, RunsInsideStartFromStartToEnd) {
    Application().Initialize();
    for (bool inverse : {false, true}) {
        SCOPED_TRACE(inverse ? "inverse" : "forward");
        FXAsyncIntAnim a;
        a.SetDuration(0.1f);
        a.SetStartValue(10);
        a.SetEndValue(110);
        a.SetInverse(inverse);
        Log log;
        log.Attach(a);
        a.Start();
        // Everything happened before Start returned.
        EXPECT_EQ(log.Events, (std::vector<std::string>{"start", "finish"}));
        // 0.1 s on a 10 ms grid makes 10 values. The first is the start and the last the end,
        // which leaves nine intervals between them.
        ASSERT_EQ(log.Values.size(), 10u);
        EXPECT_EQ(log.Values.front(), inverse ? 110 : 10);
        EXPECT_EQ(log.Values.back(), inverse ? 10 : 110);
        EXPECT_EQ(log.Values[3], inverse ? 110 - 33 : 10 + 33); // trunc(3 / 9 * 100)
        // The percentage is counted over the ten steps, 5 / 10 = 0.5, whereas the values divide by
        // nine.
        EXPECT_DOUBLE_EQ(log.Percents[5], 0.5);
        EXPECT_EQ(a.GetStatus(), FXTaskStatus::Stopped);
        EXPECT_DOUBLE_EQ(a.GetPercent(), 1.0);
        EXPECT_EQ(a.GetCurrentValue(), log.Values.back());
    }
}

TEST(AsyncAnim, SettersIgnoreInvalidValues) {
    FXAsyncAnim a;
    a.SetDuration(-1);
    a.SetSteps(0);
    a.SetDelayMaxSegment(-3);
    EXPECT_EQ(a.GetDuration(), 2.0f);
    EXPECT_EQ(a.GetSteps(), 0);
    EXPECT_EQ(a.GetDelayMaxSegment(), 2);
    a.SetSteps(7);
    a.SetSteps(-2);
    EXPECT_EQ(a.GetSteps(), 7);
    a.SetSteps(0); // back to a count derived from the duration
    EXPECT_EQ(a.GetSteps(), 0);
    a.SetDelay(-5); // would be a near-endless sleep
    EXPECT_EQ(a.GetDelay(), 0.0f);
}

TEST(AsyncAnimTiming, DelayAndStepTiming) {
    Application().Initialize();
    // The lower bound leaves out the sleep of the last step: 4 steps of 50 ms need at least 3 * 50
    // = 150 ms. The upper bound leaves room for late wake-ups. A duration of zero still delivers
    // two values.
    const struct {
        float Delay;
        float Duration;
        int Steps;
        int Values;
        double MinMs, MaxMs;
    } Cases[] = {
        {0.05f, 0.0f, 0, 2, 50, 90},   // two steps 1 ms apart, after the delay
        {-1.0f, 0.0f, 0, 2, 0, 40},    // a negative delay is none
        {0.0f, 0.5f, 0, 50, 485, 560}, // 50 steps on a 10 ms grid
        {0.0f, 0.2f, 4, 4, 150, 220},  // 4 steps of 50 ms
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Delay) + " s, " + std::to_string(C.Duration) + " s");
        FXAsyncIntAnim a;
        a.SetDelay(C.Delay);
        a.SetDuration(C.Duration);
        a.SetSteps(C.Steps);
        a.SetEndValue(100);
        int values = 0;
        a.OnValue = [&](int) { ++values; };
        const auto start = Clock::now();
        a.Start();
        const double ms = MsSince(start);
        EXPECT_EQ(values, C.Values);
        EXPECT_GE(ms, C.MinMs);
        EXPECT_LE(ms, C.MaxMs);
    }
}

TEST(AsyncAnim, ACancelledRunEndsStoppedWithoutFinishAndCanRunAgain) {
    Application().Initialize();
    FXAsyncIntAnim a;
    a.SetDuration(0.2f);
    a.SetEndValue(100);
    Log log;
    log.Attach(a);
    // Replaces the step callback that Attach installed, so the log records no percentages from
    // here on.
    a.OnStep = [&] {
        if (log.Values.size() == 3)
            a.Stop();
    };
    a.Start();
    EXPECT_EQ(log.Values.size(), 3u);
    EXPECT_EQ(log.Events, std::vector<std::string>{"start"});
    EXPECT_EQ(a.GetStatus(), FXTaskStatus::Stopped);

    // Without the callback the second run goes to its end: 0.2 s in 10 ms steps adds 20 values to
    // the 3 already logged.
    a.OnStep = nullptr;
    a.Start();
    EXPECT_EQ(log.Values.size(), 3u + 20u);
    EXPECT_EQ(log.Events.back(), "finish");

    // A nested Start while running does nothing.
    int nestedValues = 0;
    a.OnValue = [&](int) { ++nestedValues; };
    // Asks for a start at every step. If one took effect, more than 20 values would be counted.
    a.OnStep = [&] { a.Start(); };
    a.Start();
    EXPECT_EQ(nestedValues, 20);
}

TEST(AsyncAnim, FreesItselfWhenFinishedOrCancelled) {
    Application().Initialize();
    // Reports its destruction through a flag outside the object, because after Start the object
    // itself can no longer be asked.
    struct TWatched : FXAsyncIntAnim {
        bool& Freed;
        explicit TWatched(bool& F) : Freed(F) {}
        ~TWatched() override { Freed = true; }
    };
    for (bool cancel : {false, true}) {
        bool freed = false;
        auto* a = new TWatched(freed);
        a->SetFreeOnFinish(true);
        a->SetDuration(0.05f);
        a->OnStep = [a, cancel] {
            if (cancel)
                a->Stop();
        };
        // The animation deletes itself within this call, so the pointer must not be used
        // afterwards.
        a->Start();
        EXPECT_TRUE(freed) << cancel;
    }
}

TEST(AsyncAnim, APausedRunOnTheUIThreadServesTheWorkerThatResumesIt) {
    Application().Initialize();
    FXAsyncIntAnim a;
    a.SetDuration(0.1f);
    a.SetEndValue(100);
    std::atomic<int> servedWhilePaused{0};
    std::vector<int> values;
    a.OnValue = [&](int V) { values.push_back(V); };
    // The worker needs the UI thread once before it can resume the run.
    TThread resumer([&](TThread&) {
        // The worker is started just after the pause was set, so this loop is only a guard against
        // running ahead of it.
        while (!a.GetPaused())
            Sleep(1);
        // Synchronize waits until the UI thread has run the function. If the paused Start did not
        // serve such calls, the worker would never reach SetPaused(false) and both would hang.
        TThread::Synchronize([&] { servedWhilePaused += a.GetPaused() ? 1 : 0; });
        Sleep(30);
        a.SetPaused(false);
    });
    a.OnStep = [&] {
        // Pauses once, at the fourth value. The counter keeps the worker from being started again
        // after it was served.
        if (values.size() == 4 && servedWhilePaused == 0) {
            a.SetPaused(true);
            resumer.Start();
        }
    };
    // The least time expected is nine steps of 10 ms, 90 ms, plus the 30 ms pause less 10 ms of
    // overlap, 110 ms in all.
    const auto start = Clock::now();
    a.Start();
    EXPECT_TRUE(resumer.WaitFor(3000));
    EXPECT_EQ(servedWhilePaused.load(), 1);
    EXPECT_EQ(values.size(), 10u);
    EXPECT_EQ(values.back(), 100);
    // The pause may begin during the last step's sleep, so up to 10 ms of it overlap.
    EXPECT_GE(MsSince(start), 90 + 20) << "the pause moves the rest of the run back";
}
