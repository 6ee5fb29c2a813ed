#pragma once
// Easing curves: the thirty progress functions of the integer animation thread, and the nine
// step curves of the step animations. Pure arithmetic, usable on any thread.

#include <functional>

namespace quill {

enum class TAniKind { akIn, akOut, akInOut };

enum class TAniFunctionKind {
    afkLinear,
    afkQuadratic,
    afkCubic,
    afkQuartic,
    afkQuintic,
    afkBack,
    afkBounce,
    afkExpo,
    afkSine,
    afkCircle,
};

using TAniFunction = std::function<float(float P)>;

// Each maps a linear progress P (0 to 1) to an eased progress.
class TIntAniCollection {
public:
    static float Linear(float P);
    static float Quadratic_In(float P);
    static float Quadratic_Out(float P);
    static float Quadratic_InOut(float P);
    static float Cubic_In(float P);
    static float Cubic_Out(float P);
    static float Cubic_InOut(float P);
    static float Quartic_In(float P);
    static float Quartic_Out(float P);
    static float Quartic_InOut(float P);
    static float Quintic_In(float P);
    static float Quintic_Out(float P);
    static float Quintic_InOut(float P);
    static float Back_In(float P);
    static float Back_Out(float P);
    static float Back_InOut(float P);
    static float Bounce_In(float P);
    static float Bounce_Out(float P);
    static float Bounce_InOut(float P);
    static float Expo_In(float P);
    static float Expo_Out(float P);
    static float Expo_InOut(float P);
    static float Sine_In(float P);
    static float Sine_Out(float P);
    static float Sine_InOut(float P);
    static float Circle_In(float P);
    static float Circle_Out(float P);
    static float Circle_InOut(float P);
};

using TAniFunctionPtr = float (*)(float);
// The family's function for the direction; null when either value is outside its enumeration.
TAniFunctionPtr SelectAniFunction(TAniFunctionKind Family, TAniKind Kind);

// Progress outside 0..1 (a step time rounded up overshoots) would leave some curves' domain.
float ClampPercent(double Percent);

enum class FXAnimationKind {
    Linear,
    Exponential,
    ReverseExpo,
    Random,
    Spring,
    Sinus,
    SinusArc,
    Wobbly,
    Pulse,
};

// The offset from the start value at step Step of StepCount, for a total change of Delta.
// Fewer than two steps count as the last step of two.
double CalculateAnimationValue(FXAnimationKind Kind, int Step, int StepCount, double Delta);

// Rounds to the nearest integer, ties to even, saturating at the int range (NaN gives 0).
int RoundToEven(double Value);

} // namespace quill
