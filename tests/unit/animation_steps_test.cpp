#include "toolkit/motion/animation_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace quill;

namespace {

using Ms = std::chrono::milliseconds;

// Time moves only when the loop sleeps or a handler says it spent some; every sleep
// overshoots like a coarse system timer.
struct FakeClock : IFXStepClock {
    TimePoint T{};
    Ms Oversleep{0};
    std::vector<long long> Deadlines; // ms since the start
    TimePoint Now() override { return T; }
    // Notes each requested deadline, even one that has passed, but moves time only forwards. With
    // an oversleep of 5, a sleep at 3 until 10 ends at 15, while a deadline already behind costs
    // nothing.
    void SleepUntil(TimePoint Deadline) override {
        Deadlines.push_back(At(Deadline));
        if (Deadline > T)
            T = Deadline + Oversleep;
    }
    void Spend(long long ms) { T += Ms(ms); }
    long long At(TimePoint P) const {
        return std::chrono::duration_cast<Ms>(P - TimePoint{}).count();
    }
    long long Elapsed() const { return At(T); }
};

// The two lists run in parallel: Steps[i] was delivered at Times[i], in milliseconds since the
// start.
struct Recorded {
    std::vector<int> Steps;
    std::vector<long long> Times;
};

// The returned loop refers to Clock and R, so both must outlive it; the plan is copied.
FXStepLoop Recording(FakeClock& Clock, Recorded& R, FXStepPlan Plan) {
    FXStepLoop loop;
    loop.Plan = Plan;
    loop.Deliver = [&](int Step) {
        R.Steps.push_back(Step);
        R.Times.push_back(Clock.Elapsed());
    };
    return loop;
}

} // namespace

// A step count of 0 lets the plan choose, at 10 ms a step: 0.5 s gives 50 steps. A given count
// divides the duration instead, so 0.1 s in 3 steps sleeps 33 ms. There are at least 2 steps and a
// sleep of at least 1 ms, NaN is treated like no duration, and a count too large for int is
// capped.
TEST(StepPlan, StepsAndIntervals) {
    const struct {
        float Duration;
        int Steps;
        int Total, Sleep;
    } Cases[] = {
        {0.5f, 0, 50, 10}, // the wizard's slide
        {2.0f, 0, 200, 10},
        {0.0f, 0, 2, 1},
        {0.01f, 0, 2, 10},
        {0.5f, 1, 2, 250},
        {0.1f, 3, 3, 33},
        {0.001f, 5, 5, 1},
        {0.0f, 4, 4, 1},
        {0.125f, 0, 12, 10},
        {std::numeric_limits<float>::quiet_NaN(), 0, 2, 1},
        {std::numeric_limits<float>::infinity(), 3, 3, 1},
        {1e9f, 0, std::numeric_limits<int>::max(), 10},
    };
    for (const auto& C : Cases) {
        const FXStepPlan p = PlanSteps(C.Duration, C.Steps);
        EXPECT_EQ(p.TotalStep, C.Total) << C.Duration << " s, " << C.Steps << " steps";
        EXPECT_EQ(p.SleepStep, C.Sleep) << C.Duration << " s, " << C.Steps << " steps";
    }
}

// In these cases the segment is a power of ten that divides the delay without remainder, and
// MaxSegment limits the exponent: 2 s is 20 segments of 100 ms with a limit of 2, but 2 of 1000 ms
// with 3. A zero, negative or NaN delay has no segments.
TEST(StepPlan, DelaySegments) {
    const struct {
        float Delay;
        int MaxSegment;
        int Segment, Count;
    } Cases[] = {
        {0.25f, 2, 10, 25}, {0.3f, 2, 100, 3},  {0.123f, 2, 1, 123},
        {2.0f, 2, 100, 20}, {2.0f, 3, 1000, 2}, {0.25f, 0, 1, 250},
        {0.0f, 2, 0, 0},    {-1.0f, 2, 0, 0},   {std::numeric_limits<float>::quiet_NaN(), 2, 0, 0},
    };
    for (const auto& C : Cases) {
        const FXDelayPlan p = PlanDelay(C.Delay, C.MaxSegment);
        EXPECT_EQ(p.Segments, C.Count) << C.Delay;
        // Without segments the length of one has no effect, so it is left unchecked.
        if (C.Count) {
            EXPECT_EQ(p.SegmentMs, C.Segment) << C.Delay;
        }
    }
}

// The step time is rounded to whole milliseconds, and the percentage counts these rounded steps.
// 500 ms in 40 steps gives 40 * 12 / 500 = 0.96, while 30 steps give 30 * 17 / 500 = 1.02, past
// the end.
TEST(StepPlan, IntAniStepTimeAndPercent) {
    const struct {
        unsigned Duration;
        int Step;
        int Steps;
        unsigned StepTime;
        double LastPercent;
    } Cases[] = {
        {500, 40, 40, 12, 0.96}, // 12.5 rounds to even, so the run stops short
        {500, 30, 30, 17, 1.02}, {10, 10, 10, 1, 1.0},
        {100, 10, 10, 10, 1.0},  {300, 0, 1, 300, 1.0}, // no steps would divide by zero
    };
    for (const auto& C : Cases) {
        const FXIntAniPlan p = PlanIntAni(C.Duration, C.Step);
        EXPECT_EQ(p.Steps, C.Steps) << C.Duration << "/" << C.Step;
        EXPECT_EQ(p.StepTime, C.StepTime) << C.Duration << "/" << C.Step;
        EXPECT_NEAR(p.Percent(p.Steps), C.LastPercent, 1e-12) << C.Duration << "/" << C.Step;
    }
    EXPECT_NEAR(PlanIntAni(10, 10).Percent(1), 0.1, 1e-12) << "P = 0 is never evaluated";
    // With no duration the fraction has no divisor, so the plan reports the end at once.
    EXPECT_EQ(PlanIntAni(0, 5).Percent(1), 1.0);
}

TEST(StepLoop, TheSlideKeepsItsGridDespiteCoarseSleepsAndSlowDelivery) {
    for (bool latency : {false, true}) {
        SCOPED_TRACE(latency ? "latency adjusted" : "plain");
        FakeClock clock;
        clock.Oversleep = Ms(5); // a sleep ends up to a tick late
        Recorded r;
        FXStepLoop loop = Recording(clock, r, PlanSteps(0.5f, 0));
        loop.LatencyAdjust = latency;
        // Taken as a copy before the member is replaced; a lambda that called loop.Deliver itself
        // would call itself without end.
        auto deliver = loop.Deliver;
        loop.Deliver = [&, deliver](int Step) {
            deliver(Step);
            clock.Spend(3); // the property write repaints
        };
        ASSERT_TRUE(RunSteps(loop, clock));
        ASSERT_EQ(r.Steps.size(), 50u);
        // Step i is due at i * 10 and may come up to 5 ms late, after which the delivery takes 3
        // ms. That still ends before the next deadline, so lateness must not carry over from one
        // step to the next.
        for (int i = 0; i < 50; ++i) {
            EXPECT_EQ(r.Steps[i], i);
            EXPECT_GE(r.Times[i], i * 10LL) << i;
            EXPECT_LE(r.Times[i], i * 10LL + 5) << i;
        }
        EXPECT_LE(clock.Elapsed(), 500);
    }
}

// Time spent in StepDone, unlike time spent in Deliver above, is added to each interval unless
// LatencyAdjust is set. Step 9 then comes at 9 * 14 = 126 ms instead of 90.
TEST(StepLoop, HandlerTimeStretchesTheRunUnlessLatencyIsAdjusted) {
    for (bool latency : {false, true}) {
        FakeClock clock;
        Recorded r;
        FXStepLoop loop = Recording(clock, r, {10, 10});
        loop.LatencyAdjust = latency;
        loop.StepDone = [&](int) { clock.Spend(4); };
        ASSERT_TRUE(RunSteps(loop, clock));
        ASSERT_EQ(r.Times.size(), 10u);
        EXPECT_EQ(r.Times[9], latency ? 90 : 9 * 14) << latency;
    }
}

// After 35 ms in the handler of step 3, steps 4 and 5 are passed over and step 6 comes next. A
// delay of 1000 ms would lead far beyond the end, so the skip stops where the last step can still
// follow.
TEST(StepLoop, ASlowHandlerSkipsStepsButNeverTheLast) {
    const struct {
        bool CanSkip;
        std::vector<long long> HandlerMs; // per delivered step, 0 after the list
        std::vector<int> Delivered;
    } Cases[] = {
        {true, {0, 0, 0, 35}, {0, 1, 2, 3, 6, 7, 8, 9}},
        {true, {19}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, // under two intervals: no skip
        {true, {1000}, {0, 9}},
        {false, {1000}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const auto& C : Cases) {
        FakeClock clock;
        Recorded r;
        FXStepLoop loop = Recording(clock, r, {10, 10});
        loop.LatencyAdjust = true;
        loop.CanSkipSteps = C.CanSkip;
        size_t calls = 0;
        // Counts deliveries, not step numbers, because the two differ once steps have been
        // skipped.
        loop.StepDone = [&](int) {
            if (calls < C.HandlerMs.size())
                clock.Spend(C.HandlerMs[calls]);
            ++calls;
        };
        ASSERT_TRUE(RunSteps(loop, clock));
        EXPECT_EQ(r.Steps, C.Delivered) << C.HandlerMs.front();
    }
    // The result is the step before the next one to deliver, since the loop still advances by one.
    // 35 ms is three whole intervals, one of them the normal wait, so 3 becomes 5. From 7 the same
    // sum gives 9, which is held at 8 to leave step 9 to come.
    EXPECT_EQ(StepAfterSlowHandler(3, 10, 35, 10), 5);
    EXPECT_EQ(StepAfterSlowHandler(7, 10, 35, 10), 8);
    EXPECT_EQ(StepAfterSlowHandler(3, 10, 19, 10), 3);
}

TEST(StepLoop, CancelEndsAfterTheHandlerAndPauseMovesTheGrid) {
    FakeClock clock;
    Recorded r;
    bool cancel = false;
    FXStepLoop loop = Recording(clock, r, {10, 10});
    loop.Cancelled = [&] { return cancel; };
    // True for step 5 alone. That step is still recorded, but step 6 must not be.
    loop.StepDone = [&](int Step) { cancel = Step == 5; };
    EXPECT_FALSE(RunSteps(loop, clock));
    EXPECT_EQ(r.Steps, (std::vector<int>{0, 1, 2, 3, 4, 5}));

    FakeClock pausedClock;
    Recorded p;
    int polls = 0;
    FXStepLoop paused = Recording(pausedClock, p, {5, 10});
    // Once three steps are out, this answers true eight times and then false for good. The
    // expected times allow for seven poll intervals.
    paused.Paused = [&] {
        if (p.Steps.size() != 3 || polls == 8)
            return false;
        ++polls;
        return true;
    };
    ASSERT_TRUE(RunSteps(paused, pausedClock));
    EXPECT_EQ(p.Steps, (std::vector<int>{0, 1, 2, 3, 4}));
    // Paused before step 3 for the polls in between; the steps after keep their spacing.
    const long long pause = 7 * FXPausePoll.count();
    EXPECT_EQ(p.Times, (std::vector<long long>{0, 10, 20, 30 + pause, 40 + pause}));

    // A cancel while paused ends the wait.
    FakeClock stuckClock;
    Recorded s;
    int pausedPolls = 0;
    FXStepLoop stuck = Recording(stuckClock, s, {5, 10});
    // This pause never ends by itself: once two steps are out, each poll is counted and answered
    // with true. The test can finish only if the waiting loop also asks Cancelled.
    stuck.Paused = [&] { return s.Steps.size() == 2 && ++pausedPolls > 0; };
    stuck.Cancelled = [&] { return pausedPolls >= 4; };
    EXPECT_FALSE(RunSteps(stuck, stuckClock));
    EXPECT_EQ(s.Steps.size(), 2u);
}

TEST(StepLoop, DelayWaitsItsSegmentsUntilCancelled) {
    FakeClock clock;
    clock.Oversleep = Ms(3);
    // The empty callback means that nothing can cancel the wait. The second deadline is 20 and not
    // 23, although the first sleep ended at 13, so the last sleep ends at 250 + 3.
    EXPECT_TRUE(WaitDelay(PlanDelay(0.25f, 2), clock, nullptr));
    ASSERT_EQ(clock.Deadlines.size(), 25u);
    EXPECT_EQ(clock.Deadlines[1], 20);
    EXPECT_LE(clock.Elapsed(), 253) << "segments sleep to deadlines, oversleeps do not add up";

    FakeClock cancelled;
    int segments = 0;
    // The second question is answered with true, yet two sleeps are recorded, so the question
    // comes after each segment.
    EXPECT_FALSE(WaitDelay(PlanDelay(0.3f, 2), cancelled, [&] { return ++segments == 2; }));
    EXPECT_EQ(cancelled.Deadlines, (std::vector<long long>{100, 200}));
}

// The plan for 30 steps reaches 1.02, and the delivered percentage shows that, but the value must
// still end at exactly 100. The plan for 40 steps ends at 96, and the run does not make up the
// rest.
TEST(IntAniRun, ValuesPercentAndDeadlines) {
    const struct {
        unsigned Duration;
        int Steps;
        TAniFunctionPtr F;
        int Last;
        double LastPercent;
    } Cases[] = {
        {500, 40, TIntAniCollection::Linear, 96, 0.96}, // stops short, as planned
        {500, 30, TIntAniCollection::Circle_In, 100, 1.02},
        {500, 30, TIntAniCollection::Expo_Out, 100, 1.02},
        {10, 10, TIntAniCollection::Quadratic_Out, 100, 1.0},
    };
    for (const auto& C : Cases) {
        FakeClock clock;
        clock.Oversleep = Ms(2);
        FXIntAniRun run;
        run.Plan = PlanIntAni(C.Duration, C.Steps);
        run.DelayMs = 30;
        run.DeltaValue = 100;
        run.Function = C.F;
        std::vector<int> values;
        std::vector<long long> times;
        double percent = 0;
        run.Deliver = [&](int V, double P) {
            values.push_back(V);
            times.push_back(clock.Elapsed());
            percent = P;
            return true;
        };
        const auto last = RunIntAni(run, clock);
        // Stops the test here if the run gave no value, since the next line reads it.
        ASSERT_TRUE(last);
        EXPECT_EQ(*last, C.Last);
        ASSERT_EQ(values.size(), static_cast<size_t>(C.Steps));
        EXPECT_EQ(values.back(), C.Last);
        EXPECT_NEAR(percent, C.LastPercent, 1e-12);
        EXPECT_GE(times.front(), 30) << "after the delay";
        const long long step = run.Plan.StepTime;
        // Measured from the first delivery, so the delay drops out. For 40 steps of 12 ms the
        // limit is 39 * 12 + 2 = 470 ms, which leaves room for one oversleep, not for a sum of
        // them.
        EXPECT_LE(times.back() - times.front(), (C.Steps - 1) * step + 2) << "no drift";
    }
}

TEST(IntAniRun, ZeroDurationCancelAndRefusedDelivery) {
    FakeClock clock;
    FXIntAniRun run;
    run.Plan = PlanIntAni(0, 25);
    run.StartValue = 10;
    run.DeltaValue = -30;
    run.Function = TIntAniCollection::Expo_Out; // would miss the end at P = 1
    int deliveries = 0;
    run.Deliver = [&](int, double) { return ++deliveries < 3; };
    // A run without duration returns 10 - 30 = -20 directly and never calls Deliver.
    EXPECT_EQ(RunIntAni(run, clock), std::optional<int>(-20));
    EXPECT_EQ(deliveries, 0) << "the end value is delivered once, by the caller";

    run.Plan = PlanIntAni(100, 10);
    // The third delivery returns false, which ends the run without a value, just as a cancel does.
    EXPECT_EQ(RunIntAni(run, clock), std::nullopt);
    EXPECT_EQ(deliveries, 3);

    // Deliver still counts on from 3, so one more call would show in the counter.
    bool cancel = true;
    run.Cancelled = [&] { return cancel; };
    EXPECT_EQ(RunIntAni(run, clock), std::nullopt);
    EXPECT_EQ(deliveries, 3) << "cancelled during the delay";
}

namespace {
struct Settings : FXStepSettings {};
} // namespace

// Both step mechanisms take these settings; each rule holds for either.
TEST(StepSettings, SettersKeepOnlyUsableValues) {
    Settings s;
    s.SetSteps(7);
    s.SetSteps(-2);
    EXPECT_EQ(s.GetSteps(), 7);
    // Back to the default: the count is derived from the duration again.
    s.SetSteps(0);
    EXPECT_EQ(s.GetSteps(), 0);
    s.SetDuration(0.5f);
    EXPECT_EQ(s.PlanRunSteps().TotalStep, 50);
    EXPECT_EQ(s.PlanRunSteps().SleepStep, 10);

    s.SetDuration(-1);
    s.SetDuration(std::numeric_limits<float>::infinity());
    EXPECT_EQ(s.GetDuration(), 0.5f);
    s.SetDelayMaxSegment(-3);
    EXPECT_EQ(s.GetDelayMaxSegment(), 2);
    s.SetDelayMaxSegment(0);
    EXPECT_EQ(s.GetDelayMaxSegment(), 0);
    s.SetDelay(0.25f);
    s.SetDelay(-5); // would be a near-endless sleep
    EXPECT_EQ(s.GetDelay(), 0.0f);
    s.SetDelay(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(s.GetDelay(), 0.0f);
}
