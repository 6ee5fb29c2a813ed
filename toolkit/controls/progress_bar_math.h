#pragma once
// The arithmetic of the progress bar that needs no window: where the track and the fill lie,
// the steps of the value glide and of the running indeterminate segment.

#include "toolkit/base/types.h"

namespace quill {

// A value the bar takes: a number from 0 to 100 (NaN is none).
bool IsProgressValue(float Value);

// Value percent of Length, rounded halves to even; values outside 0..100 count as their end.
int FilledLength(double Value, int Length);

struct FXProgressRects {
    TRect DrawRect;
    TRect FilledRect;
    TRect LineRect;
};

struct FXProgressLayout {
    TRect Client;
    FXOrientation Orientation = FXOrientation::Horizontal;
    int ActiveLineSize = 4;
    int LineSize = 2;
    // The value shown, glide offset included.
    double Value = 0;
    // The running segment replaces the fill.
    bool Indeterminate = false;
    int Offset = 0;
    int InterSize = 0;
};

FXProgressRects ProgressRects(const FXProgressLayout& Layout);

// The length of the track along the orientation, which the running segment travels.
int TrackLength(const TRect& DrawRect, FXOrientation Orientation);

// The running segment: a third of the track moving a thirtieth per step, then 1/2.2 of it
// moving a twentieth, each entering from before the start once the previous one has left.
struct FXSegmentState {
    int Offset = 0;
    int InterSize = 0;
    int LengthState = 0;
};
// Every step moves at least one pixel, so that a segment on a short track still leaves it.
FXSegmentState NextSegment(FXSegmentState State, int Length);

constexpr int GlideSteps = 25;

// A change of the value shown as an offset that shrinks to 0 in GlideSteps steps. A new
// target set meanwhile restarts the glide from the previous target.
struct FXValueGlide {
    float Target = 0;
    float Add = 0;
    float AddMax = 0;
    int Pos = GlideSteps;
    bool Running = false;

    void Start(float From, float To);
    // One step towards Value, the value now set; false once the glide has ended (its offset
    // is then 0).
    bool Step(float Value);
    // Ends the glide where it is going: no offset is left.
    void Finish();
};

} // namespace quill
