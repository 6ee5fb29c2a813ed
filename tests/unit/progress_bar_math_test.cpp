#include "toolkit/controls/progress_bar_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quill;

namespace {

// Leaves the line sizes and the orientation at their defaults, so the tests that use it pin those
// down too.
FXProgressRects Horizontal(int Width, int Height, double Value) {
    FXProgressLayout L;
    L.Client = {0, 0, Width, Height};
    L.Value = Value;
    return ProgressRects(L);
}

} // namespace

TEST(ProgressLayout, FillAndTrackOfAHorizontalBar) {
    struct {
        double Value;
        int Filled;
    } const Cases[] = {{0, 0}, {33, 139}, {67, 283}, {100, 422}};
    // The fill is a share of the width less one: 422 * 0.33 = 139.26 gives 139 and 422 * 0.67 =
    // 282.74 gives 283. A full bar therefore ends at 422, not 423.
    for (const auto& C : Cases) {
        const FXProgressRects R = Horizontal(423, 20, C.Value);
        SCOPED_TRACE(C.Value);
        EXPECT_EQ(R.DrawRect, (TRect{0, 0, 423, 20}));
        EXPECT_EQ(R.FilledRect, (TRect{0, 8, C.Filled, 12})) << "rows 8 to 11";
        EXPECT_EQ(R.LineRect, (TRect{0, 9, 423, 11})) << "rows 9 and 10, the whole width";
    }
}

TEST(ProgressLayout, LinesSetFromOutsideStayInsideTheBar) {
    // 21 is just above the bar's thickness of 20. The largest int would overflow if anything were
    // added to it before it is limited.
    for (const int Size : {21, 1000, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(Size);
        FXProgressLayout L;
        L.Client = {0, 0, 423, 20};
        L.Value = 50;
        L.ActiveLineSize = Size;
        L.LineSize = Size;
        FXProgressRects R = ProgressRects(L);
        EXPECT_EQ(R.FilledRect.Top, 0);
        EXPECT_EQ(R.FilledRect.Bottom, 20);
        EXPECT_EQ(R.LineRect, (TRect{0, 0, 423, 20}));
        L.Orientation = FXOrientation::Vertical;
        L.Client = {0, 0, 20, 423};
        R = ProgressRects(L);
        EXPECT_EQ(R.FilledRect.Left, 0);
        EXPECT_EQ(R.FilledRect.Right, 20);
        EXPECT_EQ(R.LineRect, (TRect{0, 0, 20, 423}));
    }
}

TEST(ProgressLayout, LengthsRoundHalvesToEvenAndStayInTheTrack) {
    // Rounding halves up would turn 2.5 into 3 and 0.5 into 1; rounding them down would turn 3.5
    // into 3 and 1.5 into 1. The remaining cases cover the limits: values outside 0 to 100, tracks
    // without length, and NaN, which fills nothing.
    struct {
        double Value;
        int Length;
        int Filled;
    } const Cases[] = {
        {50, 5, 2},
        {50, 7, 4},
        {10, 5, 0},
        {30, 5, 2}, // 2.5, 3.5, 0.5, 1.5
        {150, 9, 9},
        {-5, 9, 0},
        {100, 0, 0},
        {100, -3, 0},
        {std::numeric_limits<double>::quiet_NaN(), 9, 0},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(FilledLength(C.Value, C.Length), C.Filled) << C.Value << "% of " << C.Length;
}

TEST(ProgressLayout, VerticalBarFillsFromTheTopAcrossTheMiddle) {
    FXProgressLayout L;
    L.Client = {0, 0, 20, 200};
    L.Orientation = FXOrientation::Vertical;
    L.Value = 50;
    const FXProgressRects R = ProgressRects(L);
    EXPECT_EQ(R.FilledRect, (TRect{8, 0, 12, 100})) << "199 * 0.5 = 99.5, rounded to 100";
    EXPECT_EQ(R.LineRect, (TRect{9, 0, 11, 200}));
}

TEST(ProgressLayout, RunningSegmentReplacesTheFillAlongEitherAxis) {
    FXProgressLayout L;
    L.Client = {3, 2, 303, 22}; // inner margins move the client rectangle
    L.Value = 80;
    L.Indeterminate = true;
    L.Offset = -40;
    L.InterSize = 100;
    // The offset counts from the client's left edge: 3 - 40 = -37, and 100 further is 63. The
    // value of 80 has no effect, and the segment is not clipped to the client, as the vertical
    // case shows by ending at 350 on a height of 300.
    EXPECT_EQ(ProgressRects(L).FilledRect, (TRect{-37, 10, 63, 14}));
    L.Client = {0, 0, 20, 300};
    L.Orientation = FXOrientation::Vertical;
    L.Offset = 250;
    EXPECT_EQ(ProgressRects(L).FilledRect, (TRect{8, 250, 12, 350}));
}

TEST(ProgressValue, RefusesNaNAndValuesOutOfRange) {
    const float Inf = std::numeric_limits<float>::infinity();
    for (float V : {0.0f, 0.5f, 33.0f, 100.0f})
        EXPECT_TRUE(IsProgressValue(V)) << V;
    for (float V :
         {-1.0f, -0.001f, 100.001f, 150.0f, Inf, -Inf, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_FALSE(IsProgressValue(V)) << V;
}

TEST(ProgressSegment, AlternatesAShortSlowAndALongFastSegment) {
    FXSegmentState S;
    S = NextSegment(S, 300);
    EXPECT_EQ(S.Offset, 10);
    EXPECT_EQ(S.InterSize, 100);
    // Counts the call already made above. The limit of 1000 turns a segment that never switches
    // into a failure instead of an endless loop.
    int Steps = 1;
    while (S.LengthState == 0 && Steps < 1000) {
        S = NextSegment(S, 300);
        ++Steps;
    }
    EXPECT_EQ(Steps, 30) << "a thirtieth of the track per step";
    EXPECT_EQ(S.InterSize, 137) << "ceil(300 / 2.2)";
    EXPECT_EQ(S.Offset, -137) << "the new segment enters from before the start";
    S = NextSegment(S, 300);
    EXPECT_EQ(S.Offset, -122) << "a twentieth per step";
    Steps = 1;
    while (S.LengthState == 1 && Steps < 1000) {
        S = NextSegment(S, 300);
        ++Steps;
    }
    // The long segment travels from -137 to at least 300, that is 437 px at 15 per step: 29 steps
    // fall short. Then the short one of 100 px enters from -100.
    EXPECT_EQ(Steps, 30) << "(300 + 137) / 15, rounded up";
    EXPECT_EQ(S.Offset, -100);
}

TEST(ProgressSegment, ShortAndEmptyTracksStillCycle) {
    // In whole numbers a thirtieth of 29 and a twentieth of 19 are both 0, so a step without a
    // minimum would leave the segment standing still. Two changes of phase show that both kinds of
    // segment get to the end.
    for (int Length : {0, 1, 19, 29}) {
        FXSegmentState S;
        int Flips = 0;
        for (int Step = 0; Step < 200; ++Step) {
            const int Phase = S.LengthState;
            S = NextSegment(S, Length);
            Flips += S.LengthState != Phase;
            EXPECT_LE(S.Offset, Length);
            EXPECT_GE(S.Offset, -S.InterSize);
        }
        EXPECT_GE(Flips, 2) << "a segment on a track of " << Length << " px leaves it";
    }
}

TEST(ProgressGlide, ShrinksItsOffsetLinearlyInTwentyFiveSteps) {
    FXValueGlide G;
    // The offset starts at -50 and shrinks by 50 / 25 = 2 per step, so the shown values are 0, 2,
    // 4 up to 48. The call after those returns false and clears the offset.
    G.Start(0, 50);
    std::vector<float> Shown;
    while (G.Step(50))
        Shown.push_back(50 + G.Add);
    ASSERT_EQ(Shown.size(), 25u);
    EXPECT_FLOAT_EQ(Shown.front(), 0) << "starts where the old value was";
    EXPECT_FLOAT_EQ(Shown[1], 2);
    EXPECT_FLOAT_EQ(Shown.back(), 48);
    EXPECT_EQ(G.Add, 0) << "the last step leaves no offset";
    EXPECT_FALSE(G.Running);
    EXPECT_FALSE(G.Step(50)) << "an ended glide stays ended";
}

TEST(ProgressGlide, NewTargetRestartsFromThePreviousTarget) {
    FXValueGlide G;
    G.Start(0, 50);
    for (int I = 0; I < 10; ++I)
        ASSERT_TRUE(G.Step(50));
    // After ten steps the glide shows 18. A different target restarts it with an offset of 50 - 80
    // = -30, so the shown value jumps from 18 to 50.
    ASSERT_TRUE(G.Step(80));
    EXPECT_FLOAT_EQ(80 + G.Add, 50) << "jumps to the previous target";
    int Steps = 1;
    while (G.Step(80))
        ++Steps;
    EXPECT_EQ(Steps, 25) << "and glides from there in a full glide";
    EXPECT_EQ(G.Add, 0);
}

TEST(ProgressGlide, FinishEndsAtTheValueSet) {
    FXValueGlide G;
    G.Start(100, 20);
    ASSERT_TRUE(G.Step(20));
    G.Finish();
    EXPECT_EQ(G.Add, 0);
    // While a glide runs, a changed target restarts it, as in the test above. After Finish the
    // same change must have no effect until Start is called again.
    EXPECT_FALSE(G.Step(0)) << "a value set after the end starts no glide of its own";
    EXPECT_EQ(G.Add, 0);
}
