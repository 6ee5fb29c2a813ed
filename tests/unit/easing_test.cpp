#include "toolkit/motion/easing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

using namespace quill;

namespace {

using C = TIntAniCollection;

// Ties a family's enum value to its three functions, so the symmetry test can call them and the
// selection test can compare the very same pointers. Linear has one function in all three places,
// as it is its own mirror image.
struct Family {
    const char* Name;
    TAniFunctionKind Kind;
    TAniFunctionPtr In, Out, InOut;
};

const Family Families[] = {
    {"Linear", TAniFunctionKind::afkLinear, C::Linear, C::Linear, C::Linear},
    {"Quadratic", TAniFunctionKind::afkQuadratic, C::Quadratic_In, C::Quadratic_Out,
     C::Quadratic_InOut},
    {"Cubic", TAniFunctionKind::afkCubic, C::Cubic_In, C::Cubic_Out, C::Cubic_InOut},
    {"Quartic", TAniFunctionKind::afkQuartic, C::Quartic_In, C::Quartic_Out, C::Quartic_InOut},
    {"Quintic", TAniFunctionKind::afkQuintic, C::Quintic_In, C::Quintic_Out, C::Quintic_InOut},
    {"Back", TAniFunctionKind::afkBack, C::Back_In, C::Back_Out, C::Back_InOut},
    {"Bounce", TAniFunctionKind::afkBounce, C::Bounce_In, C::Bounce_Out, C::Bounce_InOut},
    {"Expo", TAniFunctionKind::afkExpo, C::Expo_In, C::Expo_Out, C::Expo_InOut},
    {"Sine", TAniFunctionKind::afkSine, C::Sine_In, C::Sine_Out, C::Sine_InOut},
    {"Circle", TAniFunctionKind::afkCircle, C::Circle_In, C::Circle_Out, C::Circle_InOut},
};

// Samples steps 0 to Steps - 1, so a curve has to arrive at step Steps - 1, not at Steps. Values
// are cut toward zero: 99.9 becomes 99 and -99.9 becomes -99, which is why exact end values below
// show that a curve really gets there.
std::vector<int> Offsets(FXAnimationKind Kind, int Steps, double Delta) {
    std::vector<int> result;
    for (int s = 0; s < Steps; ++s)
        result.push_back(
            static_cast<int>(std::trunc(CalculateAnimationValue(Kind, s, Steps, Delta))));
    return result;
}

} // namespace

// Each Out curve mirrors its In curve, and each InOut is the In curve squeezed into the
// first half and mirrored into the second: a wrong sign or exponent in any branch shows.
TEST(Easing, OutAndInOutMirrorTheInCurve) {
    for (const Family& F : Families) {
        SCOPED_TRACE(F.Name);
        // The points come in pairs that add up to 1, so each one in the upper half has its mirror
        // image tested as well.
        for (float P : {0.0f, 0.1f, 0.25f, 0.4f, 0.6f, 0.75f, 0.9f, 1.0f}) {
            EXPECT_NEAR(F.Out(P), 1 - F.In(1 - P), 1e-5) << P;
            // Back's InOut uses a stronger overshoot constant than its In curve.
            if (F.Kind == TAniFunctionKind::afkBack)
                continue;
            // The upper half is compared with InOut's own lower half, which the smaller points tie
            // to the In curve. For 0.75 the expected value is 1 - InOut(0.25), and InOut(0.25)
            // must itself be In(0.5) / 2.
            const float expected = P < 0.5f ? F.In(2 * P) / 2 : 1 - F.InOut(1 - P);
            EXPECT_NEAR(F.InOut(P), expected, 1e-5) << P;
        }
    }
}

TEST(Easing, KnownValues) {
    // Symmetry alone would accept a wrong curve that is mirrored consistently, so fixed values
    // anchor the shapes. Quartic_InOut at 0.25 is 0.5 to the fourth power, halved: 0.03125. The
    // three Bounce points fall into different arcs of the curve. Expo starts at 2 to the power
    // -10, not at 0, so a caller that needs exact ends has to set them itself.
    const struct {
        TAniFunctionPtr F;
        float P;
        double Expected;
    } Cases[] = {
        {C::Linear, 0.3f, 0.3},
        {C::Quadratic_In, 0.5f, 0.25},
        {C::Cubic_Out, 0.5f, 0.875},
        {C::Quartic_InOut, 0.25f, 0.03125},
        {C::Quintic_In, 0.5f, 0.03125},
        {C::Back_In, 0.5f, -0.0876975}, // overshoots below 0
        {C::Back_Out, 0.5f, 1.0876975}, // and above 1
        {C::Back_InOut, 0.25f, -0.0996818},
        {C::Bounce_Out, 0.5f, 0.765625},
        {C::Bounce_Out, 0.2f, 0.3025},
        {C::Bounce_Out, 0.95f, 0.98453125},
        {C::Expo_In, 0.0f, 1.0 / 1024}, // no special case at the ends
        {C::Expo_Out, 1.0f, 1 - 1.0 / 1024},
        {C::Expo_InOut, 0.5f, 0.5},
        {C::Sine_In, 1.0f, 1},
        {C::Sine_InOut, 0.5f, 0.5},
        {C::Circle_In, 0.6f, 0.2},
        {C::Circle_InOut, 0.75f, 0.9330127},
    };
    for (const auto& Case : Cases)
        EXPECT_NEAR(Case.F(Case.P), Case.Expected, 1e-6) << Case.P;
}

TEST(Easing, SelectsTheFamilysFunctionForTheDirection) {
    for (const Family& F : Families) {
        SCOPED_TRACE(F.Name);
        EXPECT_EQ(SelectAniFunction(F.Kind, TAniKind::akIn), F.In);
        EXPECT_EQ(SelectAniFunction(F.Kind, TAniKind::akOut), F.Out);
        EXPECT_EQ(SelectAniFunction(F.Kind, TAniKind::akInOut), F.InOut);
    }
    // Values outside the enums, on either side, give a null pointer rather than a neighbouring
    // entry, so a caller with an unchecked value must test the result before calling it.
    EXPECT_EQ(SelectAniFunction(static_cast<TAniFunctionKind>(10), TAniKind::akIn), nullptr);
    EXPECT_EQ(SelectAniFunction(TAniFunctionKind::afkSine, static_cast<TAniKind>(3)), nullptr);
    EXPECT_EQ(SelectAniFunction(static_cast<TAniFunctionKind>(-1), TAniKind::akOut), nullptr);
}

TEST(Easing, PercentIsClampedBeforeTheCurve) {
    EXPECT_EQ(ClampPercent(1.02), 1.0f);
    EXPECT_EQ(ClampPercent(-0.5), 0.0f);
    // NaN compares false with everything, so range checks alone need not catch it; it counts as no
    // progress.
    EXPECT_EQ(ClampPercent(std::numeric_limits<double>::quiet_NaN()), 0.0f);
    EXPECT_EQ(ClampPercent(0.96), 0.96f);
    // Unclamped, 1.02 is outside the circle's domain.
    EXPECT_TRUE(std::isnan(C::Circle_In(1.02f)));
    // At exactly 1 the root in the circle formula is 0, so the curve ends at 1 without error.
    EXPECT_EQ(C::Circle_In(ClampPercent(1.02)), 1.0f);
}

TEST(Easing, RoundsTiesToEvenAndSaturates) {
    // Ties go to the even neighbour: 12.5 gives 12 where rounding half up would give 13.
    // Converting 1e20 or NaN straight to int is undefined in C++, hence the fixed results for
    // them.
    const struct {
        double In;
        int Out;
    } Cases[] = {{12.5, 12},       {13.5, 14},
                 {-2.5, -2},       {16.67, 17},
                 {0.49, 0},        {1e20, INT_MAX},
                 {-1e20, INT_MIN}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& Case : Cases)
        EXPECT_EQ(RoundToEven(Case.In), Case.Out) << Case.In;
}

TEST(AnimationCurves, TheWizardsSlideRunsFromStartToEndFastestFirst) {
    // "Left" from 458 to 0 over 50 steps.
    std::vector<int> left;
    // The distance is negative because the slide runs downward; the curve returns offsets, and the
    // start value is added here.
    for (int offset : Offsets(FXAnimationKind::ReverseExpo, 50, -458))
        left.push_back(458 + offset);
    EXPECT_EQ(left.front(), 458);
    EXPECT_EQ(left.back(), 0);
    // Each move must be at least as large as the next. The 1 px allowance is for truncation, which
    // can shift single positions by a pixel. The bound stops early because the body reads left[i +
    // 1].
    for (size_t i = 1; i + 1 < left.size(); ++i) {
        EXPECT_LE(left[i], left[i - 1]) << i;
        EXPECT_GE(left[i - 1] - left[i], left[i] - left[i + 1] - 1) << "slows down: " << i;
    }
    // An even pace would cover 458 / 49, about 9 px per step.
    EXPECT_GT(left[0] - left[1], 40);

    const auto rising = Offsets(FXAnimationKind::Exponential, 50, 458);
    EXPECT_EQ(rising.front(), 0);
    EXPECT_EQ(rising.back(), 458);
    EXPECT_LT(rising[1] - rising[0], rising[49] - rising[48]) << "exponential speeds up";
}

TEST(AnimationCurves, EndsOfEachKind) {
    // Not each kind ends at the full distance. Spring stops at 98 of 100, so code that needs the
    // exact target must set it after the last step, and Wobbly and Pulse return to where they
    // began.
    const struct {
        FXAnimationKind Kind;
        int First, Last;
    } Cases[] = {
        {FXAnimationKind::Linear, 0, 100},      {FXAnimationKind::Exponential, 0, 100},
        {FXAnimationKind::ReverseExpo, 0, 100}, {FXAnimationKind::Spring, 0, 98},
        {FXAnimationKind::Sinus, 0, 100},       {FXAnimationKind::SinusArc, 0, 100},
        {FXAnimationKind::Wobbly, 0, 0},        {FXAnimationKind::Pulse, 0, 0},
    };
    for (const auto& Case : Cases) {
        const auto v = Offsets(Case.Kind, 50, 100);
        EXPECT_EQ(v.front(), Case.First) << static_cast<int>(Case.Kind);
        EXPECT_EQ(v.back(), Case.Last) << static_cast<int>(Case.Kind);
    }
    // Spring first moves about a fifth backwards; Pulse peaks at the middle.
    const auto spring = Offsets(FXAnimationKind::Spring, 50, 100);
    EXPECT_EQ(*std::min_element(spring.begin(), spring.end()), -18);
    // With 51 samples, step 25 is exactly halfway; 50 samples would have none at the middle. The
    // 41 samples for Wobbly likewise put one right on its lowest point, since a near miss would be
    // cut to -99.
    const auto pulse = Offsets(FXAnimationKind::Pulse, 51, 100);
    EXPECT_EQ(pulse[25], 100);
    const auto wobbly = Offsets(FXAnimationKind::Wobbly, 41, 100);
    EXPECT_EQ(*std::min_element(wobbly.begin(), wobbly.end()), -100);
}

TEST(AnimationCurves, RandomStaysBetweenStartAndTheLastFraction) {
    // For 50 steps the results lie between 0 and 49 / 50 of the distance, so 100 itself does not
    // occur. If the 50 fractions are equally likely, 2000 draws miss a given one with a chance of
    // 0.98 to the power 2000, so both flags get set in practice.
    bool sawZero = false, sawTop = false;
    for (int round = 0; round < 2000; ++round) {
        const double v = CalculateAnimationValue(FXAnimationKind::Random, round % 50, 50, 100);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 98.0);
        sawZero |= v == 0;
        sawTop |= v == 98.0;
    }
    EXPECT_TRUE(sawZero && sawTop);
}

TEST(AnimationCurves, ZeroDeltaAndShortPlansStayFinite) {
    // A property already at its target must not move at any step, and comparing with exactly 0
    // also fails on NaN.
    for (auto kind :
         {FXAnimationKind::Exponential, FXAnimationKind::ReverseExpo, FXAnimationKind::Spring})
        for (int s = 0; s < 50; ++s)
            EXPECT_EQ(CalculateAnimationValue(kind, s, 50, 0), 0.0) << static_cast<int>(kind);
    // A single step would divide by zero; it counts as the end of the shortest plan.
    for (int kind = 0; kind <= static_cast<int>(FXAnimationKind::Pulse); ++kind) {
        for (int count : {0, 1}) {
            const double v =
                CalculateAnimationValue(static_cast<FXAnimationKind>(kind), 0, count, 100);
            EXPECT_TRUE(std::isfinite(v)) << kind;
        }
    }
    // With one step the result is the full distance, not the start, so the shortest animation
    // jumps straight to its target.
    EXPECT_EQ(CalculateAnimationValue(FXAnimationKind::Linear, 0, 1, 100), 100.0);
}
