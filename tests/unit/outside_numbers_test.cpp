// Numbers that arrive from outside (stream values, user settings, measured text) at the ends
// of their ranges: each is refused or clamped instead of reaching undefined behaviour.

#include "platform/component.h"
#include "syslib/registry_keys.h"
#include "toolkit/controls/button_math.h"
#include "toolkit/controls/draw_list_math.h"
#include "toolkit/controls/progress_bar_math.h"
#include "toolkit/controls/scrollbar_math.h"
#include "toolkit/drawing/graphics_math.h"
#include "toolkit/material/blur_math.h"
#include "toolkit/menus/popup_menu_math.h"
#include "toolkit/motion/animation_steps.h"
#include "toolkit/theme/colors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

using namespace quill;

namespace {

constexpr int IntMax = std::numeric_limits<int>::max();
constexpr int IntMin = std::numeric_limits<int>::min();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

} // namespace

// NaN compares false with both ends of a range, so its result has to be pinned separately from the
// infinities, which clamp to the nearer end.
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
    // Adding IntMax to a channel such as 0x10 would overflow an int; each channel has to stop at
    // 255, and at 0 in the other direction.
    EXPECT_EQ(ChangeColorLight(0x102030, IntMax), 0xFFFFFFu);
    EXPECT_EQ(ChangeColorLight(0x102030, IntMin), 0u);
    EXPECT_EQ(ChangeColorLight(0x000000, 255), 0xFFFFFFu);
    EXPECT_EQ(ChangeColorLight(0xFFFFFF, -255), 0u);
}

TEST(OutsideNumbers, IntegerPropertyFromAnyDouble) {
    using platform::EConvertError;
    using platform::detail::FromPropValue;
    // The last value is 2^63, one more than the largest 64-bit integer. For values with no integer
    // equivalent the conversion throws instead of clamping.
    for (const double D : {1e300, -1e300, NaN, Inf, -Inf, 9223372036854775808.0})
        EXPECT_THROW(FromPropValue<TColor>(platform::TPropValue{D}), EConvertError) << D;
    EXPECT_EQ(FromPropValue<TColor>(platform::TPropValue{255.4}), 255u);
    EXPECT_EQ(FromPropValue<int>(platform::TPropValue{-2.5}), -3) << "halves away from zero";
    // The lower end is not symmetrical: -2^63 is itself a valid 64-bit integer and has to pass,
    // though +2^63 throws.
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
    // Amounts are scaled by 10,000. 9e14 becomes 9e18, which still fits below about 9.22e18, while
    // 1e15 would become 1e19 and is clamped. NaN has no nearer end and becomes 0.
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
    // Heights are passed as negative numbers, so a request for -60 measures 40 by 40, the same as
    // one for -40.
    auto Capped = [&](int FontHeight) {
        ++Calls;
        const int Size = std::min(-FontHeight, 40);
        return TTextExtent{Size, Size};
    };
    const int Height = FindFontHeightToFit(Capped, 1000, 1000);
    // The search may stop at any height from 40 px up, since they all measure alike. The bound on
    // the calls is what proves that it notices the standstill and does not walk on towards the
    // box.
    EXPECT_LE(Height, -40);
    EXPECT_LT(Calls, 200);
    // An extent that keeps growing still ends at the largest height GDI takes.
    auto Slow = [](int FontHeight) { return TTextExtent{-FontHeight, 1}; };
    EXPECT_EQ(FindFontHeightToFit(Slow, IntMax, IntMax), -32766);
}

TEST(OutsideNumbers, DrawModeRectsSaturateAtTheIntegerLimits) {
    const TRect Huge{IntMin, IntMin, IntMax, IntMax};
    // With Fit, the width of 2^32 - 1 at 2:1 gives a height of 2147483647, and IntMin plus that is
    // -1. With CenterFill, a height of 10 makes the picture 10 * IntMax wide, so both sides
    // saturate. Stretch with an inset of IntMax yields an inside-out rectangle, which is passed on
    // as it is.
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
        // Has to stop the test, because the next line reads the first element.
        ASSERT_EQ(Rects.size(), 1u) << static_cast<int>(C.Mode);
        EXPECT_EQ(Rects[0], C.Expected) << static_cast<int>(C.Mode);
    }
    // Filling this rectangle with 1 by 1 tiles would take about 2^64 of them, so the count is
    // capped. Tiles run along the top row first, which puts the last one MAX_TILES - 1 to the
    // right of the corner.
    const auto Tiles = GetDrawModeRects(Huge, 1, 1, TDrawMode::Tile, 0);
    EXPECT_EQ(Tiles.size(), MAX_TILES);
    EXPECT_EQ(Tiles.back(),
              (TRect{IntMin + int{MAX_TILES} - 1, IntMin, IntMin + int{MAX_TILES}, IntMin + 1}));
}

TEST(OutsideNumbers, TextAlignmentSaturates) {
    const FXTextFlags Center{FXTextFlag::VerticalCenter};
    const FXTextFlags Bottom{FXTextFlag::Bottom};
    // The difference is 2^32 - 1. Half of it, rounded down, is exactly IntMax, so centring is
    // right only if the difference is not clamped before it is halved.
    EXPECT_EQ(TextBlockOffset(Center, IntMax, IntMin), IntMax);
    EXPECT_EQ(TextBlockOffset(Bottom, IntMax, IntMin), IntMax);
    EXPECT_EQ(TextBlockOffset(Bottom, IntMin, IntMax), IntMin);
    // The first line ends at the integer limit after 10 of its IntMax units. The second starts
    // where the first ended and is therefore empty, but it still gets a box.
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
    // Each corner is limited separately: with a longer side of 40 the limit is 80, which touches
    // only the 1000.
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
    // The sum of the two sizes lies outside the int range although their mean does not.
    EXPECT_EQ(RoundedRect({}, IntMin, IntMin).RoundTL, IntMin);
    EXPECT_EQ(RoundedRect({}, -3, 0).RoundTL, -1) << "toward zero";
    // Rough parts of the largest corners stay inside the integer range.
    const float Pens[] = {0.0f, 2.0f, 1e31f, std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
    // An edge that wrapped around would land on the wrong side of its partner, which is what Left
    // <= Right detects.
    for (const float Pen : Pens)
        for (const TRect& Part : RoundRectRoughParts(RoundedRect({0, 0, 10, 10}, IntMax), Pen))
            EXPECT_LE(Part.Left, Part.Right) << Pen;
    // The shape's bitmap grows by the pen, as far as an int reaches; NaN is no pen.
    EXPECT_EQ(ShapeBitmapBounds({0, 0, 10, 10}, 1e31f), (TRect{-IntMax, -IntMax, IntMax, IntMax}));
    EXPECT_EQ(ShapeBitmapBounds({0, 0, 10, 10}, Pens[4]), (TRect{0, 0, 10, 10}));
    // The pen is cut to whole pixels, 2.7 to 2, before it widens every side.
    EXPECT_EQ(ShapeBitmapBounds({0, 0, 10, 10}, 2.7f), (TRect{-2, -2, 12, 12}));
}

TEST(OutsideNumbers, RectangleGeometrySaturates) {
    const TRect Huge{IntMin, IntMin, IntMax, IntMax};
    EXPECT_EQ(Huge.Width(), IntMax);
    EXPECT_EQ((TRect{IntMax, 0, IntMin, 0}).Width(), IntMin) << "inside out stays negative";
    // The middle of the two limits is -0.5 and rounds down to -1, unlike the mean of two corner
    // sizes, which goes toward zero.
    EXPECT_EQ(Huge.CenterPoint(), (TPoint{-1, -1}));
    // Only the edges that leave the range are clamped: 0 - IntMin is one too large and becomes
    // IntMax, while IntMin + 10 is exact.
    EXPECT_EQ((TRect{0, 0, 10, 10}).Inflated(IntMin),
              (TRect{IntMax, IntMax, IntMin + 10, IntMin + 10}));
    EXPECT_EQ((TRect{0, 0, 10, 10}).Inflated(IntMax), (TRect{-IntMax, -IntMax, IntMax, IntMax}));
    // Both edges saturate separately, so the rectangle does not keep its size: left and right meet
    // at IntMax and the width drops from 5 to 0.
    EXPECT_EQ((TRect{IntMax - 5, 0, IntMax, 10}).Offset(10, IntMin),
              (TRect{IntMax, IntMin, IntMax, IntMin + 10}));
    EXPECT_EQ(TRect::Bounds(IntMax - 5, IntMin, 10, -1),
              (TRect{IntMax - 5, IntMin, IntMax, IntMin}));
}

TEST(OutsideNumbers, ButtonLayoutSaturates) {
    const TRect Button{0, 0, 140, 35};
    const struct {
        const char* Name;
        FXButtonLayoutInput In;
        TRect Caption, Image, Text, Indicator;
    } Cases[] = {
        {"a line width no int holds",
         {.Main = Button, .LineWidth = 1e10},
         {IntMax, IntMax, IntMin + 136, IntMin + 31},
         {},
         {IntMax, IntMax, IntMin + 136, IntMin + 31},
         {}},
        {"a NaN line width is none",
         {.Main = Button, .LineWidth = NaN},
         {5, 5, 135, 30},
         {},
         {5, 5, 135, 30},
         {}},
        {"the lowest margin",
         {.Main = Button, .Margin = IntMin},
         {IntMin + 8, IntMin + 8, IntMax, IntMax},
         {},
         {IntMin + 8, IntMin + 8, IntMax, IntMax},
         {}},
        {"an image scale no screen shows: four times the longer side",
         {.Main = Button,
          .LineHeight = 20,
          .CaptionWidth = 50,
          .HasImage = true,
          .ImageScale = 1e9},
         {8, 8, 132, 27},
         {8, -262, 568, 298},
         {573, 8, 137, 27},
         {}},
        {"a caption as wide as an int above its image",
         {.Main = {0, 0, 140, 100},
          .LineHeight = 20,
          .CaptionWidth = IntMax,
          .HasImage = true,
          .ImageLayout = FXDrawLayout::Top},
         {8, 8, 132, 92},
         {57, 8, 82, 33},
         {8, 38, 132, 97},
         {}},
        {"a drop-down with the tallest line",
         {.Main = Button, .Dropdown = true, .LineHeight = IntMax},
         {8, 8, IntMin + 128, 27},
         {},
         {8, 8, IntMin + 128, 27},
         {IntMin + 133, 8, 132, 27}},
    };
    for (const auto& C : Cases) {
        const FXButtonLayout L = LayoutButton(C.In);
        EXPECT_EQ(L.Caption, C.Caption) << C.Name;
        EXPECT_EQ(L.Image, C.Image) << C.Name;
        EXPECT_EQ(L.Text, C.Text) << C.Name;
        EXPECT_EQ(L.Indicator, C.Indicator) << C.Name;
    }
}

TEST(OutsideNumbers, MenuPlacementAndSizesSaturate) {
    const TRect Work{0, 0, 1000, 700};
    // Larger than any area: its top-left corner shows, with no flip that wraps round.
    const FXMenuPlacement Huge = PlaceMenu({IntMax, IntMax}, {IntMin, IntMin}, {IntMax, IntMax},
                                           {IntMin, IntMin, IntMax, IntMax});
    EXPECT_EQ(Huge.TopLeft, (TPoint{0, 0}));
    EXPECT_TRUE(Huge.Upwards);
    EXPECT_EQ(PlaceSubmenu({IntMin, 0, IntMax, 10}, IntMax, {215, 81}, Work), (TPoint{785, 619}));
    const struct {
        int V;
        TSize Normal, Expected;
    } Frames[] = {
        {IntMax, {215, 1}, {IntMax, IntMax}},
        {IntMin, {215, 1}, {IntMin, IntMin}},
        {50, {IntMin, 100}, {-1073741799, 50}},
    };
    for (const auto& F : Frames)
        EXPECT_EQ(OpeningFrameSize(FXAnimateSelection::Square, F.V, F.Normal), F.Expected) << F.V;
    EXPECT_EQ(ItemExtent(IntMax, IntMax, true, 0, IntMax), IntMax);
    EXPECT_EQ(ItemExtent(IntMin, IntMin, false, IntMin, 0), IntMin);
}

TEST(OutsideNumbers, ProgressRectsSaturate) {
    FXProgressLayout InsideOut;
    InsideOut.Client = {IntMax, 0, IntMin, 10};
    InsideOut.Value = 50;
    const FXProgressRects R = ProgressRects(InsideOut);
    EXPECT_EQ(R.FilledRect, (TRect{IntMax, 3, IntMax, 7})) << "no track, no fill";
    EXPECT_EQ(R.LineRect, (TRect{IntMax, 4, IntMin, 6}));

    FXProgressLayout Running;
    Running.Indeterminate = true;
    for (const FXOrientation O : {FXOrientation::Horizontal, FXOrientation::Vertical}) {
        Running.Orientation = O;
        Running.Client = {100, 100, 300, 300};
        Running.Offset = Running.InterSize = IntMax;
        const TRect Far = ProgressRects(Running).FilledRect;
        EXPECT_EQ(O == FXOrientation::Horizontal ? Far.Left : Far.Top, IntMax);
        EXPECT_EQ(O == FXOrientation::Horizontal ? Far.Right : Far.Bottom, IntMax);
        Running.Client = {-100, -100, 300, 300};
        Running.Offset = IntMin;
        const TRect Before = ProgressRects(Running).FilledRect;
        EXPECT_EQ(O == FXOrientation::Horizontal ? Before.Left : Before.Top, IntMin);
    }
    // A segment beyond the end restarts instead of wrapping round to the far side.
    const FXSegmentState S = NextSegment({IntMax, 0, 0}, 300);
    EXPECT_EQ(S.Offset, -137);
    EXPECT_EQ(S.InterSize, 137);
    EXPECT_EQ(S.LengthState, 1);
}

TEST(OutsideNumbers, BlurAreasAtTheIntegerLimits) {
    // Blocks wider than the image: the patch is the whole image.
    EXPECT_EQ(BlurPatchArea({0, 0, 10, 10}, {0, 0, 100, 100}, 0, IntMax), (TRect{0, 0, 100, 100}));
    EXPECT_EQ(BlurPatchArea({IntMin, IntMin, IntMax, IntMax}, {IntMin, IntMin, IntMax, IntMax}, 40,
                            IntMax),
              (TRect{IntMin, IntMin, IntMax, IntMax}));
    // An offset that points past every source pixel copies none.
    for (const TPoint Offset : {TPoint{IntMin, 0}, TPoint{0, IntMin}, TPoint{IntMax, IntMax}}) {
        TPixelImage Image(4, 4, 1);
        Image.CopyArea(TPixelImage(4, 4, 2), {IntMin, IntMin, IntMax, IntMax}, Offset);
        EXPECT_EQ(Image.Pixels, std::vector<std::uint32_t>(16, 1)) << Offset.X << "," << Offset.Y;
    }
}

TEST(OutsideNumbers, StepsSaturate) {
    EXPECT_EQ(StepAfterSlowHandler(5, 100, std::numeric_limits<long long>::max(), 1), 98);
    EXPECT_EQ(StepAfterSlowHandler(0, IntMin, 100, 10), IntMin) << "no step to land on";
    FXIntAniRun Run;
    for (const auto& [Start, Delta, Expected] :
         {std::tuple{IntMax, IntMax, IntMax}, {IntMin, IntMin, IntMin}, {IntMin, IntMax, -1}}) {
        Run.StartValue = Start;
        Run.DeltaValue = Delta;
        EXPECT_EQ(IntAniValue(Run, 1.0), Expected) << Start << "+" << Delta;
    }
    // Without a duration the end value comes at once, ending at the int limits too.
    struct TNoClock : IFXStepClock {
        TimePoint Now() override { return {}; }
        void SleepUntil(TimePoint) override {}
    } Clock;
    Run.Plan.Duration = 0;
    Run.StartValue = Run.DeltaValue = IntMax;
    EXPECT_EQ(RunIntAni(Run, Clock), IntMax);
}

TEST(OutsideNumbers, ListsAndScrollbarSaturate) {
    FXLinearPlacement P;
    P.Client = {0, 0, IntMax, IntMax};
    P.ItemWidth = P.ItemHeight = P.SpacingColumn = IntMax;
    std::vector<TRect> Rects(2);
    EXPECT_EQ(PlaceItems(P, Rects, {true, true}), (TPoint{IntMax, IntMax}));
    EXPECT_EQ(Rects[0], (TRect{0, 0, IntMax, IntMax}));
    EXPECT_EQ(Rects[1], (TRect{0, IntMax, IntMax, IntMax})) << "the next line lies beyond";
    EXPECT_EQ(JustifyLine(FXContentJustify::SpaceAround, IntMax, IntMax).Start, 0);
    EXPECT_EQ(JustifyLine(FXContentJustify::SpaceEvenly, IntMin, IntMax).Start, -1);

    EXPECT_EQ(ScrollMaximum(IntMax, IntMin, 0, 0, 7), 4294967295LL);
    EXPECT_EQ(NearestVisible({true, true}, IntMax, 1), IntMax);
    EXPECT_EQ(NearestVisible({true, true}, IntMin, -1), IntMin);
    EXPECT_EQ(PageAway({{0, IntMin, 10, IntMin + 10}, {0, 0, 10, IntMax}}, {true, true}, 0, 1, 100),
              1)
        << "at least the nearest";
    const std::vector<TRect> One{{0, 0, 10, 10}};
    EXPECT_TRUE(ShownItems(One, {true}, {0, 0, 100, 100}, {IntMin, 0}).empty());
    ASSERT_EQ(ShownItems(One, {true}, {0, 0, 100, 100}, {-5, 0}).size(), 1u);

    FXScrollbarLayout L;
    L.Client = {0, 0, 10, 100};
    L.SliderSpacing = IntMax;
    const FXScrollbarRects R = ScrollbarRects(L);
    EXPECT_EQ(R.Travel, 0);
    EXPECT_EQ(R.TrackStart, IntMax);
    FXScrollbarRects Track;
    Track.TrackStart = 10;
    Track.Travel = 100;
    EXPECT_EQ(DragPosition(Track, IntMin, 0, 1000), 0);
    Track.TrackStart = -10;
    EXPECT_EQ(DragPosition(Track, IntMax, 0, 1000), 1000);
}

TEST(OutsideNumbers, WrappingAndFramesSaturate) {
    // Words as wide as an int each take a line of their own.
    const auto Widest = [](const std::wstring&) { return IntMax; };
    EXPECT_EQ(WrapTextLines(Widest, L"a b c", {0, 0, 100, 10}),
              (std::vector<std::wstring>{L"", L"a ", L"b ", L"c"}));
    EXPECT_EQ(FrameBorderRect({0, 0, IntMax, IntMax}, -2), (TRect{-1, -1, IntMax, IntMax}));
}
