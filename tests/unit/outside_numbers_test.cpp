// Numbers that arrive from outside (stream values, user settings, measured text) at the ends
// of their ranges: each is refused or clamped instead of reaching undefined behaviour.

#include "platform/component.h"
#include "syslib/registry_keys.h"
#include "toolkit/drawing/graphics_math.h"
#include "toolkit/theme/colors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quill;

namespace {

constexpr int IntMax = std::numeric_limits<int>::max();
constexpr int IntMin = std::numeric_limits<int>::min();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

} // namespace

TEST(OutsideNumbers, PercentToAlphaClampsAndTakesNaNAsOpaque) {
    const struct {
        float P;
        int Alpha;
    } Cases[] = {{std::numeric_limits<float>::quiet_NaN(), 255},
                 {std::numeric_limits<float>::infinity(), 255},
                 {-std::numeric_limits<float>::infinity(), 0},
                 {std::numeric_limits<float>::max(), 255},
                 {-std::numeric_limits<float>::max(), 0}};
    for (const auto& C : Cases)
        EXPECT_EQ(PercentToAlpha(C.P), C.Alpha) << C.P;
}

TEST(OutsideNumbers, ChangeColorLightAtTheIntegerLimits) {
    EXPECT_EQ(ChangeColorLight(0x102030, IntMax), 0xFFFFFFu);
    EXPECT_EQ(ChangeColorLight(0x102030, IntMin), 0u);
    EXPECT_EQ(ChangeColorLight(0x000000, 255), 0xFFFFFFu);
    EXPECT_EQ(ChangeColorLight(0xFFFFFF, -255), 0u);
}

TEST(OutsideNumbers, IntegerPropertyFromAnyDouble) {
    using platform::EConvertError;
    using platform::detail::FromPropValue;
    for (const double D : {1e300, -1e300, NaN, Inf, -Inf, 9223372036854775808.0})
        EXPECT_THROW(FromPropValue<TColor>(platform::TPropValue{D}), EConvertError) << D;
    EXPECT_EQ(FromPropValue<TColor>(platform::TPropValue{255.4}), 255u);
    EXPECT_EQ(FromPropValue<int>(platform::TPropValue{-2.5}), -3) << "halves away from zero";
    EXPECT_EQ(FromPropValue<long long>(platform::TPropValue{-9223372036854775808.0}),
              std::numeric_limits<long long>::min());
}

// Adding 0.5 in double arithmetic rounds twice: just below a half it gives the next integer,
// and from 2^52 on, where doubles are spaced 1 or 2 apart, it lands on an odd neighbour.
TEST(OutsideNumbers, IntegerPropertyRoundsExactlyHalfAwayFromZero) {
    using platform::detail::FromPropValue;
    const struct {
        double D;
        long long Expected;
    } Cases[] = {
        {0.49999999999999994, 0},
        {-0.49999999999999994, 0},
        {0.5, 1},
        {-0.5, -1},
        {1.5, 2},
        {4503599627370495.5, 4503599627370496}, // 2^52 - 0.5
        {4503599627370497.0, 4503599627370497}, // 2^52 + 1
        {-4503599627370497.0, -4503599627370497},
        {9007199254740991.0, 9007199254740991},       // 2^53 - 1
        {9223372036854774784.0, 9223372036854774784}, // the largest double below 2^63
    };
    for (const auto& C : Cases)
        EXPECT_EQ(FromPropValue<long long>(platform::TPropValue{C.D}), C.Expected) << C.D;
}

TEST(OutsideNumbers, CurrencyFromAnyAmount) {
    constexpr auto Max = std::numeric_limits<std::int64_t>::max();
    constexpr auto Min = std::numeric_limits<std::int64_t>::min();
    const struct {
        double Amount;
        std::int64_t Scaled;
    } Cases[] = {{NaN, 0},
                 {Inf, Max},
                 {-Inf, Min},
                 {1e300, Max},
                 {-1e300, Min},
                 {1e15, Max},
                 {-1e15, Min},
                 {9e14, 9000000000000000000},
                 {-9e14, -9000000000000000000}};
    for (const auto& C : Cases)
        EXPECT_EQ(tesk::TCurrency::FromAmount(C.Amount).Scaled, C.Scaled) << C.Amount;
}

TEST(OutsideNumbers, FontFitEndsWhenTheExtentLevelsOff) {
    // The renderer stops growing the font at 40 px; the box is never filled.
    int Calls = 0;
    auto Capped = [&](int FontHeight) {
        ++Calls;
        const int Size = std::min(-FontHeight, 40);
        return TTextExtent{Size, Size};
    };
    const int Height = FindFontHeightToFit(Capped, 1000, 1000);
    EXPECT_LE(Height, -40);
    EXPECT_LT(Calls, 200);
    // An extent that keeps growing still ends at the largest height GDI takes.
    auto Slow = [](int FontHeight) { return TTextExtent{-FontHeight, 1}; };
    EXPECT_EQ(FindFontHeightToFit(Slow, IntMax, IntMax), -32766);
}

TEST(OutsideNumbers, DrawModeRectsSaturateAtTheIntegerLimits) {
    const TRect Huge{IntMin, IntMin, IntMax, IntMax};
    const struct {
        TRect Rect;
        int W, H;
        TDrawMode Mode;
        int Inset;
        TRect Expected;
    } Cases[] = {
        {Huge, 1, 2, TDrawMode::Fill, 0, {IntMin, IntMin, IntMax, IntMax}},
        {Huge, 2, 1, TDrawMode::Fit, 0, {IntMin, IntMin, IntMax, -1}},
        {Huge, 1, 1, TDrawMode::Center, 0, {-1, -1, 0, 0}},
        {{0, 0, 10, 10}, IntMax, 1, TDrawMode::CenterFill, 0, {IntMin, 0, IntMax, 10}},
        {{IntMax - 5, 0, IntMax, 10},
         IntMax,
         IntMax,
         TDrawMode::Normal,
         0,
         {IntMax - 5, 0, IntMax, IntMax}},
        {{0, 0, 10, 10}, 5, 5, TDrawMode::Stretch, IntMin, {IntMin, IntMin, IntMax, IntMax}},
        {{0, 0, 10, 10},
         5,
         5,
         TDrawMode::Stretch,
         IntMax,
         {IntMax, IntMax, 10 - IntMax, 10 - IntMax}},
    };
    for (const auto& C : Cases) {
        const auto Rects = GetDrawModeRects(C.Rect, C.W, C.H, C.Mode, C.Inset);
        ASSERT_EQ(Rects.size(), 1u) << static_cast<int>(C.Mode);
        EXPECT_EQ(Rects[0], C.Expected) << static_cast<int>(C.Mode);
    }
    const auto Tiles = GetDrawModeRects(Huge, 1, 1, TDrawMode::Tile, 0);
    EXPECT_EQ(Tiles.size(), MAX_TILES);
    EXPECT_EQ(Tiles.back(),
              (TRect{IntMin + int{MAX_TILES} - 1, IntMin, IntMin + int{MAX_TILES}, IntMin + 1}));
}

TEST(OutsideNumbers, TextAlignmentSaturates) {
    const FXTextFlags Center{FXTextFlag::VerticalCenter};
    const FXTextFlags Bottom{FXTextFlag::Bottom};
    EXPECT_EQ(TextBlockOffset(Center, IntMax, IntMin), IntMax);
    EXPECT_EQ(TextBlockOffset(Bottom, IntMax, IntMin), IntMax);
    EXPECT_EQ(TextBlockOffset(Bottom, IntMin, IntMax), IntMin);
    const auto Boxes = TextLineBoxes({0, IntMax - 10, 10, IntMax}, {}, {IntMax, IntMax});
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[0], (TRect{0, IntMax - 10, 10, IntMax}));
    EXPECT_EQ(Boxes[1], (TRect{0, IntMax, 10, IntMax}));
}

TEST(OutsideNumbers, CornerDiametersStayWithinWhatTheRectangleShows) {
    // Twice the longer side already bends a whole side into one arc; beyond, the arcs only
    // grow past what the renderer can flatten.
    const RoundedRect Wide = VisibleCorners(RoundedRect({10, 10, 130, 70}, IntMax));
    EXPECT_EQ(Wide.RoundTL, 240);
    EXPECT_EQ(Wide.RoundBR, 240);
    const RoundedRect Mixed = VisibleCorners([] {
        RoundedRect R({0, 0, 40, 20}, 8);
        R.RoundTR = IntMin;
        R.RoundBL = 1000;
        return R;
    }());
    EXPECT_EQ(Mixed.RoundTL, 8) << "a diameter that fits is kept";
    EXPECT_EQ(Mixed.RoundTR, IntMin) << "a negative diameter draws a square corner as it is";
    EXPECT_EQ(Mixed.RoundBL, 80);
    EXPECT_EQ(VisibleCorners(RoundedRect({IntMin, 0, IntMax, 1}, IntMax)).RoundTL, IntMax);
    EXPECT_EQ(VisibleCorners(RoundedRect({0, 0, 0, 0}, 5)).RoundTL, 0);
    // Diameters from two sizes are their mean, also at the limits.
    EXPECT_EQ(RoundedRect({}, IntMax, IntMax).RoundTL, IntMax);
    EXPECT_EQ(RoundedRect({}, IntMin, IntMin).RoundTL, IntMin);
    EXPECT_EQ(RoundedRect({}, -3, 0).RoundTL, -1) << "toward zero";
    // Rough parts of the largest corners stay inside the integer range.
    const float Pens[] = {0.0f, 2.0f, 1e31f, std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
    for (const float Pen : Pens)
        for (const TRect& Part : RoundRectRoughParts(RoundedRect({0, 0, 10, 10}, IntMax), Pen))
            EXPECT_LE(Part.Left, Part.Right) << Pen;
    // The shape's bitmap grows by the pen, as far as an int reaches; NaN is no pen.
    EXPECT_EQ(ShapeBitmapBounds({0, 0, 10, 10}, 1e31f), (TRect{-IntMax, -IntMax, IntMax, IntMax}));
    EXPECT_EQ(ShapeBitmapBounds({0, 0, 10, 10}, Pens[4]), (TRect{0, 0, 10, 10}));
    EXPECT_EQ(ShapeBitmapBounds({0, 0, 10, 10}, 2.7f), (TRect{-2, -2, 12, 12}));
}

TEST(OutsideNumbers, RectangleGeometrySaturates) {
    const TRect Huge{IntMin, IntMin, IntMax, IntMax};
    EXPECT_EQ(Huge.Width(), IntMax);
    EXPECT_EQ((TRect{IntMax, 0, IntMin, 0}).Width(), IntMin) << "inside out stays negative";
    EXPECT_EQ(Huge.CenterPoint(), (TPoint{-1, -1}));
    EXPECT_EQ((TRect{0, 0, 10, 10}).Inflated(IntMin),
              (TRect{IntMax, IntMax, IntMin + 10, IntMin + 10}));
    EXPECT_EQ((TRect{0, 0, 10, 10}).Inflated(IntMax), (TRect{-IntMax, -IntMax, IntMax, IntMax}));
    EXPECT_EQ((TRect{IntMax - 5, 0, IntMax, 10}).Offset(10, IntMin),
              (TRect{IntMax, IntMin, IntMax, IntMin + 10}));
    EXPECT_EQ(TRect::Bounds(IntMax - 5, IntMin, 10, -1),
              (TRect{IntMax - 5, IntMin, IntMax, IntMin}));
}
