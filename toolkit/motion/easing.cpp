/*
 * Turns a linear position in an animation into an eased one, by two routes that share the
 * constants and small helpers at the top. SelectAniFunction picks a progress curve by family and
 * direction; the curves calculate in double and narrow to float only in their result.
 * CalculateAnimationValue starts from a step number instead and returns an offset scaled by the
 * total change, with Spring and RandomBelow serving that route alone. ClampPercent brings a
 * progress into 0..1 for the curves, and RoundToEven brings a result into the int range. Nothing
 * is kept between calls except the random engine, one per thread.
 */
#include "toolkit/motion/easing.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <numbers>
#include <random>

namespace quill {

namespace {

constexpr double Pi = std::numbers::pi;
// The overshoot constant is a single in the curves' definition; its rounding shows.
const double C1 = static_cast<double>(1.70158f);
const double C2 = C1 * 1.525;
// One more than C1, so that Back_In ends at C3 - C1 = 1 and Back_Out starts at 1 - C3 + C1 = 0.
const double C3 = C1 + 1;

float Single(double Value) {
    return static_cast<float>(Value);
}

// Four parabolas that meet at height 1. N is D squared, so the first reaches N / (D * D) = 1 at X
// = 1 / D; the second starts there half a unit of 1 / D from its centre, giving 0.25 + 0.75 = 1.
// N, D, the centres and the added heights must change together or the curve jumps.
double BounceOut(double X) {
    constexpr double N = 7.5625, D = 2.75;
    if (X < 1 / D)
        return N * X * X;
    if (X < 2 / D) {
        X -= 1.5 / D;
        return N * X * X + 0.75;
    }
    if (X < 2.5 / D) {
        X -= 2.25 / D;
        return N * X * X + 0.9375;
    }
    X -= 2.625 / D;
    return N * X * X + 0.984375;
}

// The distribution includes both bounds, hence Count - 1; Count must be at least 1.
int RandomBelow(int Count) {
    thread_local std::mt19937 engine(
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return std::uniform_int_distribution<int>(0, Count - 1)(engine);
}

double Sign(double Value) {
    return (Value > 0) - (Value < 0);
}

// Pulls back by a fifth of D during the first fifth of the steps, then swings towards D. With T =
// 11 and D = 100, u is 2 and t is 20: step 0 gives -20 + 20 = 0 and step 2 gives -20 + (120 - 120)
// = -20. T must be at least 2, or u is 0 and S / u has no meaning.
double Spring(int S, int T, double D) {
    const double u = (T - 1) / 5.0, t = D / 5, m = 1.2 * std::abs(D), sg = Sign(D);
    if (S < u)
        return -t + sg * std::pow(std::abs(t), 1 - S / u);
    return -t + sg * (m - std::pow(m, 1 - (S - u) / (T - u)));
}

} // namespace

float TIntAniCollection::Linear(float P) {
    return P;
}

float TIntAniCollection::Quadratic_In(float P) {
    return Single(double(P) * P);
}

float TIntAniCollection::Quadratic_Out(float P) {
    return Single(1 - std::pow(1 - double(P), 2));
}

float TIntAniCollection::Quadratic_InOut(float P) {
    // Both halves give 0.5 at the middle. The even powers subtract their second half from 1, while
    // the odd ones add it, because (P - 1) cubed is already negative.
    return P < 0.5f ? Single(2 * std::pow(P, 2)) : Single(1 - 2 * std::pow(double(P) - 1, 2));
}

float TIntAniCollection::Cubic_In(float P) {
    return Single(std::pow(double(P), 3));
}

float TIntAniCollection::Cubic_Out(float P) {
    return Single(1 - std::pow(1 - double(P), 3));
}

float TIntAniCollection::Cubic_InOut(float P) {
    return P < 0.5f ? Single(4 * std::pow(double(P), 3))
                    : Single(4 * std::pow(double(P) - 1, 3) + 1);
}

float TIntAniCollection::Quartic_In(float P) {
    return Single(std::pow(double(P), 4));
}

float TIntAniCollection::Quartic_Out(float P) {
    return Single(1 - std::pow(1 - double(P), 4));
}

float TIntAniCollection::Quartic_InOut(float P) {
    return P < 0.5f ? Single(8 * std::pow(double(P), 4))
                    : Single(1 - 8 * std::pow(double(P) - 1, 4));
}

float TIntAniCollection::Quintic_In(float P) {
    return Single(std::pow(double(P), 5));
}

float TIntAniCollection::Quintic_Out(float P) {
    return Single(1 - std::pow(1 - double(P), 5));
}

float TIntAniCollection::Quintic_InOut(float P) {
    return P < 0.5f ? Single(16 * std::pow(double(P), 5))
                    : Single(16 * std::pow(double(P) - 1, 5) + 1);
}

float TIntAniCollection::Back_In(float P) {
    // Negative while P is below C1 / C3, about 0.63, so the animated value first moves backwards.
    // Receivers must accept progress outside 0..1.
    return Single(double(P) * P * (C3 * P - C1));
}

float TIntAniCollection::Back_Out(float P) {
    const double q = double(P) - 1;
    return Single(1 + q * q * (C3 * q + C1));
}

float TIntAniCollection::Back_InOut(float P) {
    const double a = 2 * double(P);
    if (P < 0.5f)
        return Single(a * a / 2 * ((C2 + 1) * a - C2));
    const double b = a - 2;
    // At P = 0.5, b is -1 and this gives (C2 - (C2 + 1)) / 2 + 1 = 0.5, the value the first half
    // arrives at.
    return Single(b * b / 2 * ((C2 + 1) * b + C2) + 1);
}

float TIntAniCollection::Bounce_In(float P) {
    return Single(1 - BounceOut(1 - double(P)));
}

float TIntAniCollection::Bounce_Out(float P) {
    return Single(BounceOut(P));
}

float TIntAniCollection::Bounce_InOut(float P) {
    const double a = 2 * double(P);
    return P < 0.5f ? Single((1 - BounceOut(1 - a)) / 2) : Single((BounceOut(a - 1) + 1) / 2);
}

float TIntAniCollection::Expo_In(float P) {
    // Starts at 2^-10, about 0.001, not at exactly 0; Expo_Out likewise ends about 0.001 below 1.
    return Single(std::pow(2, 10 * (double(P) - 1)));
}

float TIntAniCollection::Expo_Out(float P) {
    return Single(1 - std::pow(2, -10 * double(P)));
}

float TIntAniCollection::Expo_InOut(float P) {
    const double a = 2 * double(P);
    return P < 0.5f ? Single(std::pow(2, 10 * (a - 1)) / 2)
                    : Single((2 - std::pow(2, -10 * (a - 1))) / 2);
}

float TIntAniCollection::Sine_In(float P) {
    return Single(1 - std::cos(P * Pi / 2));
}

float TIntAniCollection::Sine_Out(float P) {
    return Single(std::sin(P * Pi / 2));
}

float TIntAniCollection::Sine_InOut(float P) {
    return Single((1 - std::cos(P * Pi)) / 2);
}

float TIntAniCollection::Circle_In(float P) {
    // A P above 1 makes the root's argument negative and the result NaN, so P must be clamped
    // beforehand.
    return Single(1 - std::sqrt(1 - double(P) * P));
}

float TIntAniCollection::Circle_Out(float P) {
    return Single(std::sqrt(1 - std::pow(double(P) - 1, 2)));
}

float TIntAniCollection::Circle_InOut(float P) {
    const double a = 2 * double(P);
    return P < 0.5f ? Single((1 - std::sqrt(1 - a * a)) / 2)
                    : Single((std::sqrt(1 - std::pow(a - 2, 2)) + 1) / 2);
}

TAniFunctionPtr SelectAniFunction(TAniFunctionKind Family, TAniKind Kind) {
    using C = TIntAniCollection;
    // Rows follow the order of TAniFunctionKind and columns that of TAniKind; a new family needs
    // its row at the same position.
    static constexpr TAniFunctionPtr Table[][3] = {
        {C::Linear, C::Linear, C::Linear},
        {C::Quadratic_In, C::Quadratic_Out, C::Quadratic_InOut},
        {C::Cubic_In, C::Cubic_Out, C::Cubic_InOut},
        {C::Quartic_In, C::Quartic_Out, C::Quartic_InOut},
        {C::Quintic_In, C::Quintic_Out, C::Quintic_InOut},
        {C::Back_In, C::Back_Out, C::Back_InOut},
        {C::Bounce_In, C::Bounce_Out, C::Bounce_InOut},
        {C::Expo_In, C::Expo_Out, C::Expo_InOut},
        {C::Sine_In, C::Sine_Out, C::Sine_InOut},
        {C::Circle_In, C::Circle_Out, C::Circle_InOut},
    };
    // As unsigned, a negative value becomes a huge one, so the single upper check below rejects
    // both sides.
    const auto family = static_cast<unsigned>(Family);
    const auto kind = static_cast<unsigned>(Kind);
    if (family >= std::size(Table) || kind >= 3)
        return nullptr;
    return Table[family][kind];
}

float ClampPercent(double Percent) {
    // Written as a negation so that NaN, which fails every comparison, also ends at 0.
    if (!(Percent > 0))
        return 0;
    return Percent < 1 ? static_cast<float>(Percent) : 1.0f;
}

int RoundToEven(double Value) {
    if (std::isnan(Value))
        return 0;
    // The bounds are tested before the cast, since converting an out-of-range double to int is
    // undefined. In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    if (Value >= INT_MAX)
        return INT_MAX;
    if (Value <= INT_MIN)
        return INT_MIN;
    return static_cast<int>(std::nearbyint(Value));
}

double CalculateAnimationValue(FXAnimationKind Kind, int Step, int StepCount, double Delta) {
    if (StepCount < 2) {
        Step = 1;
        StepCount = 2;
    }
    // Steps count from 0, so step 3 of 5 gives 3 / 4 = 0.75 and step 4 gives 1.
    const double A = static_cast<double>(Step) / (StepCount - 1);
    const double sg = Sign(Delta), mag = std::abs(Delta);
    switch (Kind) {
    case FXAnimationKind::Linear:
        return A * Delta;
    case FXAnimationKind::Exponential:
        // Works on the magnitude and puts the sign back: for Delta = -99 the halfway value is
        // -(100^0.5 - 1) = -9. ReverseExpo mirrors this, giving -90 there.
        return sg * (std::pow(mag + 1, A) - 1);
    case FXAnimationKind::ReverseExpo:
        return Delta - sg * (std::pow(mag + 1, 1 - A) - 1);
    case FXAnimationKind::Random:
        // Ignores Step, and the fraction stays below 1, so the full Delta is not reached.
        return static_cast<double>(RandomBelow(StepCount)) / StepCount * Delta;
    case FXAnimationKind::Spring:
        return Spring(Step, StepCount, Delta);
    case FXAnimationKind::Sinus:
        return std::sin(A * Pi / 2) * Delta;
    case FXAnimationKind::SinusArc:
        // sin((A + 1)pi) written as -sin((1 - A)pi), which is exactly 0 at the end, so the
        // truncated last step reaches Delta instead of one short of it.
        return A <= 0.5 ? std::sin(A * Pi) / 2 * Delta : Delta - std::sin((1 - A) * Pi) / 2 * Delta;
    case FXAnimationKind::Wobbly:
        // A whole sine period, out to both sides and back to about 0; Pulse below takes half a
        // period, peaking at Delta midway.
        return std::sin(2 * Pi * A) * Delta;
    case FXAnimationKind::Pulse:
        return std::sin(Pi * A) * Delta;
    }
    return A * Delta;
}

} // namespace quill
