#include "toolkit/controls/scrollbar_math.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace quill;

namespace {

FXScrollbarLayout Bar(std::int64_t Position, int PageSize = 1) {
    FXScrollbarLayout L;
    L.Client = {0, 0, 12, 225};
    L.Position = Position;
    L.PageSize = PageSize;
    return L;
}

} // namespace

TEST(ScrollbarLayout, ButtonsAndThumbOfTheDefaultBar) {
    const FXScrollbarRects R = ScrollbarRects(Bar(0));
    EXPECT_EQ(R.DrawRect, (TRect{0, 0, 12, 225}));
    EXPECT_EQ(R.Button1, (TRect{0, 0, 12, 12}));
    EXPECT_EQ(R.Button2, (TRect{0, 213, 12, 225}));
    EXPECT_EQ(R.Roundness, 6);
    EXPECT_EQ(R.SliderSize, 3);
    struct {
        std::int64_t Position;
        int Top;
    } const Cases[] = {{0, 15}, {50, 89}, {100, 164}, {150, 164}, {-20, 15}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Position);
        EXPECT_EQ(ScrollbarRects(Bar(C.Position)).SliderRect, (TRect{3, C.Top, 9, C.Top + 40}));
    }
}

TEST(ScrollbarLayout, ThumbLengthFollowsThePageSizeButNotBelowTwenty) {
    struct {
        int PageSize, Custom, Length;
    } const Cases[] = {{1, 0, 40},  {10, 0, 20},  {11, 0, 20}, {20, 0, 37},
                       {50, 0, 94}, {10, 60, 60}, {0, 0, 40}};
    for (const auto& C : Cases) {
        FXScrollbarLayout L = Bar(0, C.PageSize);
        L.CustomSize = C.Custom;
        SCOPED_TRACE(C.PageSize);
        EXPECT_EQ(ScrollbarRects(L).SliderRect.Height(), C.Length);
    }
    // The page is a share of the range wherever the range starts.
    EXPECT_EQ(ThumbLength(189, 0, 50, 1000, 1100), 94);
}

TEST(ScrollbarLayout, HorizontalBarIsTheVerticalOneTurned) {
    FXScrollbarLayout L = Bar(100);
    L.Client = {0, 0, 225, 12};
    L.Orientation = FXOrientation::Horizontal;
    const FXScrollbarRects R = ScrollbarRects(L);
    EXPECT_EQ(R.Button1, (TRect{0, 0, 12, 12}));
    EXPECT_EQ(R.Button2, (TRect{213, 0, 225, 12}));
    EXPECT_EQ(R.SliderRect, (TRect{164, 3, 204, 9}));
    EXPECT_EQ(ThumbStart(R, L.Orientation), 164);
}

TEST(ScrollbarLayout, WithoutButtonsTheThumbUsesTheirPlace) {
    FXScrollbarLayout L = Bar(100);
    L.EnableButtons = false;
    const FXScrollbarRects R = ScrollbarRects(L);
    EXPECT_EQ(R.SliderRect, (TRect{3, 176, 9, 216}));
    EXPECT_EQ(DragPosition(R, 176, 0, 100), 100);
    EXPECT_EQ(DragPosition(R, 3, 0, 100), 0);
}

TEST(ScrollbarDrag, TheThumbFollowsTheMouseAndLandsOnTheEnds) {
    const FXScrollbarRects R = ScrollbarRects(Bar(0));
    // Grabbed in its middle (20 px in) and carried to the track's end, where the thumb's
    // trailing edge meets it, or beyond.
    for (int Mouse : {204 - 20, 204, 300})
        EXPECT_EQ(DragPosition(R, Mouse - 20, 0, 100), 100) << Mouse;
    for (int Edge : {15, 0, -50})
        EXPECT_EQ(DragPosition(R, Edge, 0, 100), 0) << Edge;
    // Every position maps back to the thumb place the layout gives it: no drift.
    for (std::int64_t P = 0; P <= 100; ++P) {
        const int Top = ScrollbarRects(Bar(P)).SliderRect.Top;
        EXPECT_EQ(DragPosition(R, Top, 0, 100), P) << P;
    }
    // With more positions than pixels, every pixel of the track puts the thumb right there.
    FXScrollbarLayout Long = Bar(0);
    Long.Max = 1000;
    const FXScrollbarRects LR = ScrollbarRects(Long);
    for (int Edge = LR.TrackStart; Edge <= LR.TrackStart + LR.Travel; ++Edge) {
        Long.Position = DragPosition(LR, Edge, 0, 1000);
        EXPECT_EQ(ScrollbarRects(Long).SliderRect.Top, Edge) << Edge;
    }
}

TEST(ScrollbarDrag, DegenerateTracksAndRanges) {
    // Shorter than its thumb: the thumb has no room to move, and the position is Min.
    FXScrollbarLayout Short = Bar(60);
    Short.Client = {0, 0, 12, 50};
    const FXScrollbarRects R = ScrollbarRects(Short);
    EXPECT_EQ(R.Travel, 0);
    EXPECT_EQ(R.SliderRect.Top, R.TrackStart);
    EXPECT_EQ(DragPosition(R, 30, 0, 100), 0);
    const FXScrollbarRects Full = ScrollbarRects(Bar(0));
    EXPECT_EQ(DragPosition(Full, 100, 7, 7), 7);
    EXPECT_EQ(DragPosition(Full, 100, 9, 3), 9);
    const auto Big = std::numeric_limits<std::int64_t>::max() / 2;
    EXPECT_EQ(DragPosition(Full, 164, -Big, Big), Big);
    EXPECT_EQ(GetPercentageCustom(5, 5, 5), 0);
    EXPECT_EQ(GetPercentageCustom(-10, 0, 100), 0);
    EXPECT_DOUBLE_EQ(GetPercentageCustom(30, 10, 110), 0.2);
}
