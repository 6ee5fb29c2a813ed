#include "toolkit/controls/progress_bar_math.h"

#include <algorithm>
#include <cmath>

namespace quill {

bool IsProgressValue(float Value) {
    // Written so that NaN, which fails every comparison, is refused too.
    return Value >= 0 && Value <= 100;
}

int FilledLength(double Value, int Length) {
    if (!(Value > 0) || Length <= 0)
        return 0;
    const double Fraction = std::min(Value, 100.0) / 100.0;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return static_cast<int>(std::nearbyint(Fraction * Length));
}

int TrackLength(const TRect& DrawRect, FXOrientation Orientation) {
    return Orientation == FXOrientation::Horizontal ? DrawRect.Width() : DrawRect.Height();
}

FXProgressRects ProgressRects(const FXProgressLayout& L) {
    FXProgressRects R;
    R.DrawRect = L.Client;
    TRect Fill = L.Client;
    TRect Line = L.Client;
    const bool Horizontal = L.Orientation == FXOrientation::Horizontal;
    // A line never grows past the bar: a huge size set from outside would otherwise ask
    // for a fill of that size on every paint.
    const int Across = std::max(Horizontal ? L.Client.Height() : L.Client.Width(), 0);
    const int ActiveLine = std::clamp(L.ActiveLineSize, 0, Across);
    const int TrackLine = std::clamp(L.LineSize, 0, Across);
    if (Horizontal) {
        const int Length = L.Client.Width() - 1;
        Fill.Top += (L.Client.Height() - ActiveLine) / 2;
        Fill.Bottom = Fill.Top + ActiveLine;
        Fill.Right = Fill.Left + FilledLength(L.Value, Length);
        Line.Top += (L.Client.Height() - TrackLine) / 2;
        Line.Bottom = Line.Top + TrackLine;
    } else {
        const int Length = L.Client.Height() - 1;
        Fill.Left += (L.Client.Width() - ActiveLine) / 2;
        Fill.Right = Fill.Left + ActiveLine;
        Fill.Bottom = Fill.Top + FilledLength(L.Value, Length);
        Line.Left += (L.Client.Width() - TrackLine) / 2;
        Line.Right = Line.Left + TrackLine;
    }
    if (L.Indeterminate) {
        if (Horizontal) {
            Fill.Left = L.Client.Left + L.Offset;
            Fill.Right = Fill.Left + L.InterSize;
        } else {
            Fill.Top = L.Client.Top + L.Offset;
            Fill.Bottom = Fill.Top + L.InterSize;
        }
    }
    R.FilledRect = Fill;
    R.LineRect = Line;
    return R;
}

FXSegmentState NextSegment(FXSegmentState S, int Length) {
    const int Length0 = std::max(Length, 0);
    const int Step = S.LengthState == 0 ? Length0 / 30 : Length0 / 20;
    S.Offset += std::max(Step, 1);
    const bool Restart = S.Offset >= Length0;
    if (Restart)
        S.LengthState = S.LengthState == 0 ? 1 : 0;
    S.InterSize = static_cast<int>(std::ceil(S.LengthState == 0 ? Length0 / 3.0 : Length0 / 2.2));
    if (Restart)
        S.Offset = -S.InterSize;
    return S;
}

void FXValueGlide::Start(float From, float To) {
    Add = From - To;
    AddMax = Add;
    Pos = 0;
    Target = To;
    Running = true;
}

bool FXValueGlide::Step(float Value) {
    if (!Running)
        return false;
    if (Value != Target)
        Start(Target, Value);
    if (Pos >= GlideSteps) {
        Finish();
        return false;
    }
    Add = static_cast<float>(GlideSteps - Pos) / GlideSteps * AddMax;
    ++Pos;
    return true;
}

void FXValueGlide::Finish() {
    Pos = GlideSteps;
    Add = 0;
    Running = false;
}

} // namespace quill
