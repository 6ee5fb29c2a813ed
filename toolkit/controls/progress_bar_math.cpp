/*
 * Works out in plain arithmetic where the bar's track and fill lie and how its two motions
 * advance. ProgressRects turns a layout into rectangles, taking the fill's length from
 * FilledLength or, for the indeterminate kind, from the segment that NextSegment moves on.
 * FXValueGlide keeps the shrinking offset that is added to the value before it gets there. Sums of
 * coordinates are made in 64 bits and saturated, so extreme bounds stop at the int limits.
 */
#include "toolkit/controls/progress_bar_math.h"

#include <algorithm>
#include <cmath>

namespace quill {

bool IsProgressValue(float Value) {
    // Written so that NaN, which fails every comparison, is refused too.
    return Value >= 0 && Value <= 100;
}

// 50 percent of 199 is 99.5 and gives 100, while 50 percent of 197 is 98.5 and gives 98.
int FilledLength(double Value, int Length) {
    // The negated test also sends NaN to 0.
    if (!(Value > 0) || Length <= 0)
        return 0;
    const double Fraction = std::min(Value, 100.0) / 100.0;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return static_cast<int>(std::nearbyint(Fraction * Length));
}

int TrackLength(const TRect& DrawRect, FXOrientation Orientation) {
    return Orientation == FXOrientation::Horizontal ? DrawRect.Width() : DrawRect.Height();
}

namespace {

using platform::Saturate;

// The band of Thickness centred across [Low, High), in 64 bits and saturated.
void CentreAcross(int& Low, int& High, long long Room, long long Thickness) {
    // High is only written, never read: Low 10, Room 11 and Thickness 4 give 13 to 17, the odd
    // pixel falling after the band.
    const long long Start = Low + (Room - Thickness) / 2;
    Low = Saturate(Start);
    High = Saturate(Start + Thickness);
}

} // namespace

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
    const int Along = Horizontal ? L.Client.Width() : L.Client.Height();
    // A full fill stops one pixel short of the far edge: 100 percent of 200 pixels gives 199.
    const int Filled = FilledLength(L.Value, std::max(Along, 1) - 1);
    if (Horizontal) {
        CentreAcross(Fill.Top, Fill.Bottom, L.Client.Height(), ActiveLine);
        Fill.Right = Saturate(static_cast<long long>(Fill.Left) + Filled);
        CentreAcross(Line.Top, Line.Bottom, L.Client.Height(), TrackLine);
    } else {
        CentreAcross(Fill.Left, Fill.Right, L.Client.Width(), ActiveLine);
        Fill.Bottom = Saturate(static_cast<long long>(Fill.Top) + Filled);
        CentreAcross(Line.Left, Line.Right, L.Client.Width(), TrackLine);
    }
    // Only the ends along the track are replaced; the centring across it stays. Nothing is clipped
    // here, so a negative Offset starts the fill before the client.
    if (L.Indeterminate) {
        int& Low = Horizontal ? Fill.Left : Fill.Top;
        int& High = Horizontal ? Fill.Right : Fill.Bottom;
        const long long Start =
            static_cast<long long>(Horizontal ? L.Client.Left : L.Client.Top) + L.Offset;
        Low = Saturate(Start);
        High = Saturate(Start + L.InterSize);
    }
    R.FilledRect = Fill;
    R.LineRect = Line;
    return R;
}

// On a track of 300 the first kind is 100 long and moves by 10. Reaching 300 switches to a length
// of 137, placed at -137 and moving by 15.
FXSegmentState NextSegment(FXSegmentState S, int Length) {
    const int Length0 = std::max(Length, 0);
    const int Step = S.LengthState == 0 ? Length0 / 30 : Length0 / 20;
    S.Offset = Saturate(static_cast<long long>(S.Offset) + std::max(Step, 1));
    const bool Restart = S.Offset >= Length0;
    if (Restart)
        S.LengthState = S.LengthState == 0 ? 1 : 0;
    S.InterSize = static_cast<int>(std::ceil(S.LengthState == 0 ? Length0 / 3.0 : Length0 / 2.2));
    if (Restart)
        S.Offset = -S.InterSize;
    return S;
}

// From 20 to 80 Add starts at -60, so value plus offset still shows 20.
void FXValueGlide::Start(float From, float To) {
    Add = From - To;
    AddMax = Add;
    Pos = 0;
    Target = To;
    Running = true;
}

// Twenty-five calls return true, the first with the whole offset and the last with 1/25 of it; the
// next call finishes the glide.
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
