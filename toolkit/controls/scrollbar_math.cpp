#include "toolkit/controls/scrollbar_math.h"

#include <algorithm>
#include <cmath>

namespace quill {

namespace {

// Works on the vertical layout; a horizontal bar is laid out transposed and turned back.
TRect Transposed(const TRect& R) {
    return {R.Top, R.Left, R.Bottom, R.Right};
}

} // namespace

double GetPercentageCustom(std::int64_t Value, std::int64_t Min, std::int64_t Max) {
    double A = static_cast<double>(Value) - static_cast<double>(Min);
    double B = static_cast<double>(Max) - static_cast<double>(Min);
    if (A < 0) {
        B -= A;
        A = 0;
    }
    return B == 0 ? 0 : A / B;
}

int ThumbLength(int Track, int CustomSize, int PageSize, std::int64_t Min, std::int64_t Max) {
    if (CustomSize > 0)
        return CustomSize;
    if (PageSize < 2)
        return 40;
    // The page as a share of the range, in double so that no 64-bit range overflows.
    const double Range = static_cast<double>(Max) - static_cast<double>(Min);
    const double Length = Range <= 0 ? 0 : PageSize / Range * Track;
    return std::max(20, static_cast<int>(std::clamp(Length, 0.0, 1e9)));
}

FXScrollbarRects ScrollbarRects(const FXScrollbarLayout& L) {
    using platform::Saturate;
    using Wide = long long;
    const bool Horizontal = L.Orientation == FXOrientation::Horizontal;
    const TRect Client = Horizontal ? Transposed(L.Client) : L.Client;
    FXScrollbarRects R;
    const int Thickness = Client.Width();
    R.DrawRect = Client;
    R.Button1 = TRect::Bounds(Client.Left, Client.Top, Thickness, Thickness);
    R.Button2 = R.Button1.Offset(0, Saturate(Wide{Client.Height()} - Thickness));
    // In 64 bits: a client or spacing near the int limits ends there instead of wrapping.
    const Wide Buttons = L.EnableButtons ? 2 * Wide{Thickness} : 0;
    const Wide S = L.SliderSpacing;
    TRect Slider = {Saturate(Client.Left + S), Saturate(Client.Top + S), Saturate(Client.Right - S),
                    Saturate(Client.Bottom - S)};
    const int Track = Saturate(Slider.Height() - 2 * S - Buttons);
    const int Length = ThumbLength(Track, L.CustomSize, L.PageSize, L.Min, L.Max);
    // A track shorter than its thumb leaves the thumb at its start; a position outside the
    // range (while it is being read) leaves it at an end.
    R.TrackStart = Saturate(Slider.Top + Buttons / 2);
    R.Travel = Saturate(std::max<Wide>(0, Wide{Track} - Length));
    const double Fraction = std::clamp(GetPercentageCustom(L.Position, L.Min, L.Max), 0.0, 1.0);
    const Wide Top = R.TrackStart + static_cast<Wide>(Fraction * R.Travel);
    Slider.Top = Saturate(Top);
    Slider.Bottom = Saturate(Top + Length);
    R.SliderRect = Slider;
    R.Roundness = Thickness / 2;
    R.SliderSize = Slider.Width() / 2;
    if (Horizontal) {
        R.DrawRect = Transposed(R.DrawRect);
        R.Button1 = Transposed(R.Button1);
        R.Button2 = Transposed(R.Button2);
        R.SliderRect = Transposed(R.SliderRect);
    }
    return R;
}

int ThumbStart(const FXScrollbarRects& Rects, FXOrientation Orientation) {
    return Orientation == FXOrientation::Horizontal ? Rects.SliderRect.Left : Rects.SliderRect.Top;
}

std::int64_t DragPosition(const FXScrollbarRects& Rects, int ThumbEdge, std::int64_t Min,
                          std::int64_t Max) {
    if (Rects.Travel <= 0 || Max <= Min)
        return Min;
    const long double Fraction =
        std::clamp(((long double)ThumbEdge - Rects.TrackStart) / Rects.Travel, 0.0L, 1.0L);
    // In long double, so that no range of 64-bit ends overflows on the way.
    const long double Span = (long double)Max - (long double)Min;
    // The first position whose thumb (placed by truncation) reaches the edge, so that the thumb
    // lands on the pixel under the mouse; the small allowance keeps exact quotients exact.
    const long double Value = (long double)Min + std::ceil(Fraction * Span - 1e-9L);
    if (Value >= (long double)Max)
        return Max;
    if (Value <= (long double)Min)
        return Min;
    return static_cast<std::int64_t>(Value);
}

} // namespace quill
