#include "toolkit/graphics_math.h"

#include <gtest/gtest.h>

using namespace quill;

TEST(DrawModeRects, PlacementTable) {
    const TRect Box{0, 0, 200, 200};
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
    EXPECT_EQ(GetDrawModeRects(Box, 100, 50, TDrawMode::Normal, 5)[0], (TRect{5, 5, 95, 45}));
    EXPECT_TRUE(GetDrawModeRects(Box, 0, 50, TDrawMode::Fit, 0).empty());
}

TEST(DrawModeRects, TileCoversRowByRow) {
    const auto Tiles = GetDrawModeRects({0, 0, 250, 100}, 100, 50, TDrawMode::Tile, 0);
    ASSERT_EQ(Tiles.size(), 6u);
    EXPECT_EQ(Tiles[2], (TRect{200, 0, 300, 50}));
    EXPECT_EQ(Tiles[3], (TRect{0, 50, 100, 100}));
    EXPECT_EQ(GetDrawModeRects({0, 0, 10, 10}, 100, 50, TDrawMode::Tile, 0).size(), 1u);
}

TEST(ShapeGeometry, PenWidensTheBitmapAndFramesStartAtOrigin) {
    EXPECT_EQ(ShapeBitmapBounds({10, 20, 50, 40}, 2.0f), (TRect{8, 18, 52, 42}));
    EXPECT_EQ(ShapeBitmapBounds({10, 20, 50, 40}, 2.9f).Width(), 44) << "the width is truncated";
    EXPECT_EQ(ShapeBitmapBounds({10, 20, 50, 40}, 0.0f), (TRect{10, 20, 50, 40}));
    EXPECT_EQ(FrameBorderRect({30, 30, 130, 80}, 1), (TRect{0, 0, 100, 50}));
    EXPECT_EQ(FrameBorderRect({0, 0, 100, 50}, 2), (TRect{1, 1, 100, 50}));
    EXPECT_EQ(FrameBorderRect({0, 0, 100, 50}, 3), (TRect{1, 1, 99, 49}));
    EXPECT_EQ(FrameBorderRect({0, 0, 100, 50}, 4), (TRect{2, 2, 99, 49}));
}

TEST(ShapeGeometry, RoughPartsOfRoundedRectangles) {
    const TRect R{10, 10, 110, 42};
    EXPECT_TRUE(RoundRectRoughParts(RoundedRect(R, 0), 0).empty())
        << "square fills have whole-pixel edges";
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
    int Area = 0;
    for (const TRect& Part : Outline) {
        Area += Part.Width() * Part.Height();
        EXPECT_FALSE(Part.Left > 14 && Part.Right < 106 && Part.Top > 14 && Part.Bottom < 38);
    }
    EXPECT_LT(Area, R.Width() * R.Height());
}
