#include "toolkit/drawing/graphics_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace quill;

TEST(DrawModeRects, PlacementTable) {
    const TRect Box{0, 0, 200, 200};
    // Fit scales 100x50 by 2, the smaller of 200 / 100 and 200 / 50, and Fill by 4, the larger.
    // Filling leaves 200 - 400 = -200 px across: CenterFill puts half of it on the left,
    // Center3Fill a third, cut to -66.
    const struct {
        TDrawMode Mode;
        TRect Expected;
    } Cases[] = {
        {TDrawMode::Fit, {0, 0, 200, 100}},           {TDrawMode::CenterFit, {0, 50, 200, 150}},
        {TDrawMode::Fill, {0, 0, 400, 200}},          {TDrawMode::CenterFill, {-100, 0, 300, 200}},
        {TDrawMode::Center3Fill, {-66, 0, 334, 200}}, {TDrawMode::Normal, {0, 0, 100, 50}},
        {TDrawMode::Stretch, {0, 0, 200, 200}},       {TDrawMode::Center, {50, 75, 150, 125}},
    };
    for (const auto& C : Cases) {
        const auto Rects = GetDrawModeRects(Box, 100, 50, C.Mode, 0);
        ASSERT_EQ(Rects.size(), 1u);
        EXPECT_EQ(Rects[0], C.Expected) << static_cast<int>(C.Mode);
    }
    // A tall graphic: Fit takes the height, Fill the width.
    EXPECT_EQ(GetDrawModeRects(Box, 50, 100, TDrawMode::Fit, 0)[0], (TRect{0, 0, 100, 200}));
    EXPECT_EQ(GetDrawModeRects(Box, 50, 100, TDrawMode::Fill, 0)[0], (TRect{0, 0, 200, 400}));
    // The inset pulls in all four edges of the placed rectangle, so the graphic shrinks to 90x40
    // instead of just moving.
    EXPECT_EQ(GetDrawModeRects(Box, 100, 50, TDrawMode::Normal, 5)[0], (TRect{5, 5, 95, 45}));
    EXPECT_TRUE(GetDrawModeRects(Box, 0, 50, TDrawMode::Fit, 0).empty());
}

TEST(DrawModeRects, TileCoversRowByRow) {
    // Three columns are needed for 250 px, so the third tile runs on to 300: tiles keep their full
    // size and are not clipped to the box.
    const auto Tiles = GetDrawModeRects({0, 0, 250, 100}, 100, 50, TDrawMode::Tile, 0);
    ASSERT_EQ(Tiles.size(), 6u);
    EXPECT_EQ(Tiles[2], (TRect{200, 0, 300, 50}));
    EXPECT_EQ(Tiles[3], (TRect{0, 50, 100, 100}));
    EXPECT_EQ(GetDrawModeRects({0, 0, 10, 10}, 100, 50, TDrawMode::Tile, 0).size(), 1u);
}

TEST(DrawModeRects, CenterKeepsOddSizesAndTheCoverLandsInTheMiddle) {
    const TRect Box{0, 0, 200, 200};
    // 99 px are left over, half of that is cut to 49, and the right edge is 49 + 101. Halving each
    // edge separately could change the size by a pixel.
    EXPECT_EQ(GetDrawModeRects(Box, 101, 51, TDrawMode::Center, 0)[0], (TRect{49, 74, 150, 125}));
    // The leftover of -5 halves to -2, toward zero, so the left edge is 8 and the overhang is 2 px
    // on the left and 3 on the right.
    EXPECT_EQ(GetDrawModeRects({10, 10, 20, 20}, 15, 15, TDrawMode::Center, 0)[0],
              (TRect{8, 8, 23, 23}))
        << "a graphic larger than the box overhangs it evenly";
    // The wizard's cover in its column.
    EXPECT_EQ(GetDrawModeRects({0, 0, 225, 433}, 343, 615, TDrawMode::CenterFit, 0)[0],
              (TRect{0, 15, 225, 418}));
}

TEST(DrawModeRects, TilesReachTheFarEdgesOfABoxAnywhere) {
    const struct {
        TRect Box;
        std::size_t Count;
    } Cases[] = {
        {{30, 20, 280, 120}, 6},   // right of and below the origin: 3 x 2 tiles
        {{-150, -60, 100, 50}, 9}, // partly left of and above it: 3 x 3
        {{0, 0, 200, 100}, 4},     // whole tiles only
    };
    // Counts follow from the box's size, not from its far edges: the second box is 250 wide
    // although its right edge is at 100.
    for (const auto& C : Cases) {
        const auto Tiles = GetDrawModeRects(C.Box, 100, 50, TDrawMode::Tile, 0);
        ASSERT_EQ(Tiles.size(), C.Count) << C.Box.Left;
        EXPECT_EQ(Tiles.front().TopLeft(), C.Box.TopLeft());
        // The furthest edges reached show that no strip stays bare, while the checks in the loop
        // rule out surplus tiles.
        int Right = C.Box.Left, Bottom = C.Box.Top;
        for (const TRect& T : Tiles) {
            EXPECT_LT(T.Left, C.Box.Right) << "no tile starts outside the box";
            EXPECT_LT(T.Top, C.Box.Bottom);
            Right = std::max(Right, T.Right);
            Bottom = std::max(Bottom, T.Bottom);
        }
        EXPECT_GE(Right, C.Box.Right);
        EXPECT_GE(Bottom, C.Box.Bottom);
    }
}

TEST(Placement, SettingsOfTheGeneralRoutine) {
    TPlacement Third;
    Third.Size = TPlacementSize::Fill;
    Third.CenterX = Third.CenterY = true;
    // The divisor says which share of the leftover space goes before the graphic: 2 would centre
    // it, 3 puts a third there.
    Third.CenterDivisor = 3;
    EXPECT_EQ(PlaceGraphic({0, 0, 200, 200}, 100, 50, Third),
              GetDrawModeRects({0, 0, 200, 200}, 100, 50, TDrawMode::Center3Fill, 0));
    TPlacement Spaced;
    Spaced.Tile = true;
    Spaced.Spacing = 10;
    Spaced.Inset = 1;
    // Tiles advance by 40 + 10 = 50, and the inset then trims each one: 50 to 90 becomes 51 to 89.
    // A third would start at 100, outside the box.
    const auto Tiles = PlaceGraphic({0, 0, 100, 20}, 40, 20, Spaced);
    ASSERT_EQ(Tiles.size(), 2u);
    EXPECT_EQ(Tiles[1], (TRect{51, 1, 89, 19}));
    TPlacement RightAligned;
    RightAligned.CenterX = true;
    // Dividing by 1 puts all 70 free pixels on the left. CenterY stays off, so the top remains 0.
    RightAligned.CenterDivisor = 1;
    EXPECT_EQ(PlaceGraphic({0, 0, 100, 100}, 30, 30, RightAligned)[0], (TRect{70, 0, 100, 30}));
    EXPECT_TRUE(PlaceGraphic({0, 0, 100, 100}, 30, -1, RightAligned).empty());
}

TEST(DrawRects, InflationNeverTurnsARectangleInsideOut) {
    const int IntMin = std::numeric_limits<int>::min();
    // Shrinking a height of 50 by 30 on both sides would give 30 to 20, so both edges meet at 25
    // while the width still shrinks normally. In the last case the left edge is already the
    // smallest int and must stay there instead of overflowing.
    const struct {
        TRect R;
        int By;
        TRect Expected;
    } Cases[] = {
        {{0, 0, 100, 50}, -10, {10, 10, 90, 40}},   {{0, 0, 100, 50}, 5, {-5, -5, 105, 55}},
        {{0, 0, 100, 50}, -30, {30, 25, 70, 25}}, // the height collapses on its centre line
        {{10, 10, 21, 21}, -100, {15, 15, 15, 15}}, {{IntMin, 0, 0, 1}, 10, {IntMin, -10, 10, 11}},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(InflateDrawRect(C.R, C.By), C.Expected) << C.By;
    // Mirroring is stored as swapped edges, so a left edge greater than the right one is valid
    // here. NormalizedRect restores the order when the covered area matters.
    EXPECT_EQ(FlipDrawRect({1, 2, 3, 4}, true, true), (TRect{3, 4, 1, 2}));
    EXPECT_EQ(FlipDrawRect({1, 2, 3, 4}, false, true), (TRect{1, 4, 3, 2}));
    EXPECT_EQ(NormalizedRect({3, 4, 1, 2}), (TRect{1, 2, 3, 4}));
    // The second rectangle covers 20 to 30 and so meets the clip from 5 to 25. It comes back still
    // mirrored, so the drawing keeps its direction.
    const auto Reaching =
        RectsReaching({{0, 0, 10, 10}, {30, 0, 20, 10}, {50, 0, 60, 10}}, {5, 0, 25, 10});
    ASSERT_EQ(Reaching.size(), 2u) << "mirrored rectangles count by the area they cover";
    EXPECT_EQ(Reaching[1], (TRect{30, 0, 20, 10}));
}

TEST(ShapeGeometry, PenWidensTheBitmapAndFramesStartAtOrigin) {
    EXPECT_EQ(ShapeBitmapBounds({10, 20, 50, 40}, 2.0f), (TRect{8, 18, 52, 42}));
    // A pen of 2.9 counts as 2 on each side: 40 + 2 * 2 = 44.
    EXPECT_EQ(ShapeBitmapBounds({10, 20, 50, 40}, 2.9f).Width(), 44) << "the width is truncated";
    EXPECT_EQ(ShapeBitmapBounds({10, 20, 50, 40}, 0.0f), (TRect{10, 20, 50, 40}));
    // The frame keeps its size but loses its position. Left and top move in by half the pen,
    // rounded down, right and bottom by half of the pen less one: a pen of 2 gives 1 and 0, a pen
    // of 4 gives 2 and 1.
    EXPECT_EQ(FrameBorderRect({30, 30, 130, 80}, 1), (TRect{0, 0, 100, 50}));
    EXPECT_EQ(FrameBorderRect({0, 0, 100, 50}, 2), (TRect{1, 1, 100, 50}));
    EXPECT_EQ(FrameBorderRect({0, 0, 100, 50}, 3), (TRect{1, 1, 99, 49}));
    EXPECT_EQ(FrameBorderRect({0, 0, 100, 50}, 4), (TRect{2, 2, 99, 49}));
}

TEST(ShapeGeometry, RoughPartsOfRoundedRectangles) {
    const TRect R{10, 10, 110, 42};
    EXPECT_TRUE(RoundRectRoughParts(RoundedRect(R, 0), 0).empty())
        << "square fills have whole-pixel edges";
    // The order counts: the first part is the top left corner and the last the bottom right one.
    const auto Corners = RoundRectRoughParts(RoundedRect(R, 8), 0);
    ASSERT_EQ(Corners.size(), 4u);
    // Every corner arc (radius 4) lies inside its part, and no part reaches the middle.
    EXPECT_LE(Corners[0].Left, 10);
    EXPECT_GE(Corners[0].Right, 14);
    EXPECT_GE(Corners[3].Bottom, 42);
    EXPECT_LE(Corners[3].Left, 106);
    for (const TRect& Part : Corners)
        EXPECT_LT(Part.Width(), 20);
    // A pen makes the whole outline rough, but not the inside.
    const auto Outline = RoundRectRoughParts(RoundedRect(R, 8), 1);
    // The sum must stay below 100 * 32 = 3200, which one part covering the whole rectangle would
    // not.
    int Area = 0;
    for (const TRect& Part : Outline) {
        Area += Part.Width() * Part.Height();
        EXPECT_FALSE(Part.Left > 14 && Part.Right < 106 && Part.Top > 14 && Part.Bottom < 38);
    }
    EXPECT_LT(Area, R.Width() * R.Height());
}
