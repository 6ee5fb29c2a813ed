#include "toolkit/menus/popup_menu_math.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quill;

namespace {

constexpr FXMenuEntry Item{};
constexpr FXMenuEntry Separator{true, true, true};
constexpr FXMenuEntry Disabled{false, false, true};
constexpr FXMenuEntry Hidden{false, true, false};

TEST(MenuKeyboardWalk, ReachesOnlyEnabledVisibleItemsAndStopsAtTheEnds) {
    const std::vector<FXMenuEntry> Entries{Disabled, Item,   Separator, Disabled,
                                           Item,     Hidden, Item,      Disabled};
    struct Case {
        int From, Direction, Expected;
    } Cases[] = {
        {-1, 1, 1},  // from nothing, the first selectable
        {-1, -1, 6}, // or the last
        {1, 1, 4},   // over the separator and the disabled item
        {4, 1, 6},   // over the hidden one
        {6, 1, 6},   // the last stays: no wrap-around, the disabled tail is never reached
        {1, -1, 1},  // the first stays: the disabled head is never reached
        {6, -1, 4},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(NextSelectable(Entries, C.From, C.Direction), C.Expected)
            << "from " << C.From << " by " << C.Direction;
    EXPECT_EQ(FirstSelectable(Entries), 1);
    EXPECT_EQ(LastSelectable(Entries), 6);

    const std::vector<FXMenuEntry> Nothing{Separator, Disabled, Hidden};
    EXPECT_EQ(FirstSelectable(Nothing), -1);
    EXPECT_EQ(NextSelectable(Nothing, -1, 1), -1);
    EXPECT_EQ(NextSelectable({}, -1, -1), -1);
}

TEST(MenuPlacement, OpensInwardAndStaysOnTheWorkArea) {
    const TRect Work{0, 0, 1000, 700};
    const TSize Size{215, 116};
    struct Case {
        const char* Name;
        TPoint Drop, Cursor;
        TPoint Expected;
        bool Upwards;
    } Cases[] = {
        {"room everywhere", {100, 100}, {100, 100}, {100, 100}, false},
        {"right edge: back from the cursor", {900, 100}, {900, 100}, {685, 100}, false},
        {"bottom edge: above the cursor", {100, 650}, {100, 650}, {100, 534}, true},
        {"corner", {990, 690}, {990, 690}, {775, 574}, true},
        {"left of the area", {-50, 100}, {-50, 100}, {0, 100}, false},
        {"above the area", {100, -20}, {100, -20}, {100, 0}, false},
        // A drop point below a button, the cursor on the button: flipped above the cursor.
        {"drop-down at the bottom", {300, 660}, {320, 640}, {300, 524}, true},
        // Flipped back from a cursor near the left edge it would leave the area: pushed in instead.
        {"flip would leave the left", {800, 100}, {100, 100}, {785, 100}, false},
    };
    for (const Case& C : Cases) {
        const FXMenuPlacement P = PlaceMenu(C.Drop, C.Cursor, Size, Work);
        EXPECT_EQ(P.TopLeft, C.Expected) << C.Name;
        EXPECT_EQ(P.Upwards, C.Upwards) << C.Name;
        EXPECT_GE(P.TopLeft.X, Work.Left) << C.Name;
        EXPECT_LE(P.TopLeft.X + Size.cx, Work.Right) << C.Name;
        EXPECT_LE(P.TopLeft.Y + Size.cy, Work.Bottom) << C.Name;
    }
    // Larger than the area: its top-left corner shows.
    EXPECT_EQ(PlaceMenu({50, 50}, {50, 50}, {1200, 900}, Work).TopLeft, (TPoint{0, 0}));
    // A work area that does not start at 0 (a task bar on the left or top).
    EXPECT_EQ(PlaceMenu({10, 10}, {10, 10}, Size, {40, 30, 1000, 700}).TopLeft, (TPoint{40, 30}));
}

TEST(MenuPlacement, SubmenuOverlapsItsParentAndFlipsWhenTheRightHasNoRoom) {
    const TRect Work{0, 0, 1000, 700};
    const TSize Size{215, 81};
    EXPECT_EQ(PlaceSubmenu({100, 100, 315, 300}, 150, Size, Work), (TPoint{305, 150}));
    // No room on the right: it opens to the left, overlapping the parent by the same 10.
    EXPECT_EQ(PlaceSubmenu({700, 100, 915, 300}, 150, Size, Work), (TPoint{495, 150}));
    // Near the bottom: moved up so that it stays on the area.
    EXPECT_EQ(PlaceSubmenu({100, 500, 315, 690}, 660, Size, Work), (TPoint{305, 619}));
    // No room on either side: kept on the area.
    EXPECT_EQ(PlaceSubmenu({0, 0, 1000, 300}, 10, {400, 81}, Work), (TPoint{600, 10}));
}

TEST(MenuOpening, PlansAndFramesPerAnimationType) {
    const TSize Normal{250, 116};
    const FXOpeningPlan Linear = OpeningPlan(FXAnimateSelection::Linear, Normal);
    EXPECT_TRUE(Linear.Animated);
    EXPECT_EQ(Linear.StartValue, 14); // 116 div 8
    EXPECT_EQ(Linear.EndValue, 116);
    EXPECT_EQ(Linear.Duration, 10u);
    EXPECT_EQ(Linear.Steps, 10);
    EXPECT_FALSE(OpeningPlan(FXAnimateSelection::Instant, Normal).Animated);
    const FXOpeningPlan Fade = OpeningPlan(FXAnimateSelection::Opacity, Normal);
    EXPECT_EQ(Fade.StartValue, 0);
    EXPECT_EQ(Fade.EndValue, 255);
    EXPECT_EQ(Fade.Duration, 0u) << "the animation's own default";

    EXPECT_EQ(OpeningFrameSize(FXAnimateSelection::Linear, 58, Normal), (TSize{250, 58}));
    // Square: the width follows the height from 50 up to the full width.
    EXPECT_EQ(OpeningFrameSize(FXAnimateSelection::Square, 58, Normal), (TSize{150, 58}));
    EXPECT_EQ(OpeningFrameSize(FXAnimateSelection::Square, 116, Normal), Normal);
    EXPECT_EQ(OpeningFrameSize(FXAnimateSelection::Square, 1, Normal), (TSize{51, 1}));
    EXPECT_EQ(OpeningFrameSize(FXAnimateSelection::Opacity, 3, Normal), Normal);
    EXPECT_EQ(OpeningFrameSize(FXAnimateSelection::Square, 5, {100, 0}), (TSize{100, 0}))
        << "an empty menu divides by nothing";
    EXPECT_EQ(OpeningAlpha(FXAnimateSelection::Opacity, 128), 128);
    EXPECT_EQ(OpeningAlpha(FXAnimateSelection::Opacity, 300), 255);
    EXPECT_EQ(OpeningAlpha(FXAnimateSelection::Linear, 3), 255);
}

TEST(MenuItemColumns, CaptionStartAndExtent) {
    struct Case {
        bool Check, IconColumn, Icon;
        int X;
    } Cases[] = {
        {false, false, false, 20}, {true, false, false, 55}, {false, true, true, 55},
        {false, true, false, 55},  {true, true, false, 55},  {true, true, true, 90},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(ItemTextX(C.Check, C.IconColumn, C.Icon), C.X)
            << C.Check << C.IconColumn << C.Icon;
    EXPECT_EQ(ItemExtent(20, 100, false, 0, 16), 160) << "caption and the shortcut's 40";
    EXPECT_EQ(ItemExtent(20, 100, false, 30, 16), 190);
    EXPECT_EQ(ItemExtent(20, 100, true, 30, 16), 176) << "arrow instead of the shortcut";
    EXPECT_EQ(HoverAlpha(true, false), 40);
    EXPECT_EQ(HoverAlpha(false, true), 40);
    EXPECT_EQ(HoverAlpha(false, false), 20);
    EXPECT_EQ(HoverAlpha(true, true), 20);
}

TEST(MenuRadioGroup, RunOfAdjacentRadioItems) {
    const std::vector<bool> IsRadio{true, true, false, true, true, true, false};
    EXPECT_EQ(RadioGroupAround(IsRadio, 0), (std::pair{0, 1}));
    EXPECT_EQ(RadioGroupAround(IsRadio, 4), (std::pair{3, 5}));
    EXPECT_EQ(RadioGroupAround(IsRadio, 2), (std::pair{2, 2})) << "no radio item";
    EXPECT_EQ(RadioGroupAround(IsRadio, 9), (std::pair{9, 9})) << "out of range";
}

TEST(MenuClosing, FlagByWhatTheItemDoes) {
    const FXCloseFlags Defaults;
    EXPECT_TRUE(ChainClosesAfterExecute(Defaults, true, true)) << "OnClick wins";
    EXPECT_FALSE(ChainClosesAfterExecute(Defaults, false, true)) << "a check keeps it open";
    EXPECT_TRUE(ChainClosesAfterExecute(Defaults, false, false));
    const FXCloseFlags Inverted{true, false, false};
    EXPECT_FALSE(ChainClosesAfterExecute(Inverted, true, false));
    EXPECT_TRUE(ChainClosesAfterExecute(Inverted, false, true));
    EXPECT_FALSE(ChainClosesAfterExecute(Inverted, false, false));
}

TEST(MenuCorners, OutsideTheRoundedShapeOnlyInTheCorners) {
    const int W = 215, H = 116, D = 29;
    for (auto [X, Y] : {std::pair{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}, {3, 3}, {1, 5}})
        EXPECT_TRUE(OutsideRoundedCorners(X, Y, W, H, D)) << X << "," << Y;
    for (auto [X, Y] :
         {std::pair{4, 4}, {14, 0}, {0, 14}, {W / 2, 0}, {0, H / 2}, {W - 15, 0}, {W / 2, H / 2}})
        EXPECT_FALSE(OutsideRoundedCorners(X, Y, W, H, D)) << X << "," << Y;
    EXPECT_TRUE(OutsideRoundedCorners(-1, 5, W, H, D));
    EXPECT_FALSE(OutsideRoundedCorners(0, 0, W, H, 0)) << "no radius, no corners";
}

TEST(MenuCorners, ShapeMirrorsBothWaysWhateverTheDiameter) {
    struct Case {
        int W, H, D;
    } Cases[] = {
        {215, 116, 29}, // the menu's own
        {40, 20, 30},   // wider than the shorter side
        {20, 40, 30},   // the same on end
        {29, 29, 29},   // as wide as both sides
        {10, 7, 29},    // wider than both
        {7, 3, 1000},   {1, 1, 29},
    };
    for (const Case& C : Cases) {
        for (int Y = 0; Y < C.H; ++Y)
            for (int X = 0; X < C.W; ++X) {
                const bool Outside = OutsideRoundedCorners(X, Y, C.W, C.H, C.D);
                ASSERT_EQ(OutsideRoundedCorners(C.W - 1 - X, Y, C.W, C.H, C.D), Outside)
                    << C.W << "x" << C.H << " d" << C.D << " at " << X << "," << Y;
                ASSERT_EQ(OutsideRoundedCorners(X, C.H - 1 - Y, C.W, C.H, C.D), Outside)
                    << C.W << "x" << C.H << " d" << C.D << " at " << X << "," << Y;
            }
        // However large the corners, they never reach the middle.
        EXPECT_FALSE(OutsideRoundedCorners(C.W / 2, C.H / 2, C.W, C.H, C.D))
            << C.W << "x" << C.H << " d" << C.D;
    }
}

// Every part of every item, named, so that a failure says which one moved.
void ExpectRects(const FXMenuItemRects& Got, const FXMenuItemRects& Want, size_t Index) {
    const std::pair<const char*, const TRect FXMenuItemRects::*> Parts[] = {
        {"row", &FXMenuItemRects::Row},           {"line", &FXMenuItemRects::Line},
        {"hover", &FXMenuItemRects::Hover},       {"mark", &FXMenuItemRects::Mark},
        {"icon", &FXMenuItemRects::Icon},         {"caption", &FXMenuItemRects::Caption},
        {"shortcut", &FXMenuItemRects::Shortcut}, {"arrow", &FXMenuItemRects::Arrow}};
    for (const auto& [Name, Part] : Parts) {
        const TRect& G = Got.*Part;
        const TRect& W = Want.*Part;
        EXPECT_EQ(G, W) << "item " << Index << ", " << Name << ": got {" << G.Left << ", " << G.Top
                        << ", " << G.Right << ", " << G.Bottom << "}";
    }
}

TEST(MenuItemGeometry, ItemsToRectangles) {
    // A check column (item 3) and an icon column; the sub-menu's own check flag makes no
    // column and no mark. The hidden item takes no place. Arrow 16 wide, surface 300 wide.
    const std::vector<FXMenuItemMetrics> Items{
        {.TextWidth = 60, .ShortcutWidth = 40},
        {.Separator = true},
        {.Visible = false, .Checkable = true, .HasIcon = true, .TextWidth = 500},
        {.Checkable = true, .HasIcon = true, .TextWidth = 100},
        {.HasSubItems = true, .Checkable = true, .TextWidth = 150},
    };
    // The widest item, the sub-menu: caption at 55, 150, gap 20, arrow 16, margin 20.
    const int W = 261;
    const FXMenuItemRects Expected[] = {
        {.Row = {10, 5, W, 40},
         .Hover = {10, 7, 290, 38},
         .Mark = {20, 5, 40, 40},
         .Caption = {55, 5, 116, 40},
         .Shortcut = {239, 5, 280, 40}},
        {.Line = {10, 40, 290, 41}},
        {},
        {.Row = {10, 41, W, 76},
         .Hover = {10, 43, 290, 74},
         .Mark = {20, 41, 40, 76},
         .Icon = {55, 41, 75, 76},
         .Caption = {90, 41, 191, 76}},
        {.Row = {10, 76, W, 111},
         .Hover = {10, 78, 290, 109},
         .Caption = {55, 76, 206, 111},
         .Arrow = {264, 76, 280, 111}},
    };
    const FXMenuLayout Layout = LayOutMenuItems(Items, 16, 300, 0);
    EXPECT_EQ(Layout.Width, W) << "every row reaches the widest item, also the first ones";
    EXPECT_EQ(Layout.Height, 116);
    ASSERT_EQ(Layout.Items.size(), Items.size());
    for (size_t i = 0; i < Items.size(); ++i)
        ExpectRects(Layout.Items[i], Expected[i], i);
}

TEST(MenuItemGeometry, IconsWithoutACheckColumnAndTheLevelsWidth) {
    // Without a check column an icon takes the first place and every caption follows it; a
    // sub-menu's check flag makes no column.
    const std::vector<FXMenuItemMetrics> Items{{.HasIcon = true, .TextWidth = 10},
                                               {.TextWidth = 10},
                                               {.HasSubItems = true, .Checkable = true}};
    const FXMenuLayout Narrow = LayOutMenuItems(Items, 16, 215, 0);
    EXPECT_EQ(Narrow.Width, MenuMinWidth);
    EXPECT_EQ(Narrow.Items[0].Icon, (TRect{20, 5, 40, 40}));
    EXPECT_EQ(Narrow.Items[0].Caption, (TRect{55, 5, 66, 40}));
    EXPECT_EQ(Narrow.Items[1].Caption, (TRect{55, 40, 66, 75}));
    EXPECT_TRUE(Narrow.Items[1].Icon.IsEmpty());
    EXPECT_TRUE(Narrow.Items[1].Shortcut.IsEmpty()) << "no shortcut text, no place for one";

    // A level that was wider keeps its width while it lives.
    const FXMenuLayout Kept = LayOutMenuItems(Items, 16, 400, 400);
    EXPECT_EQ(Kept.Width, 400);
    EXPECT_EQ(Kept.Items[1].Row, (TRect{10, 40, 400, 75}));

    const FXMenuLayout Empty = LayOutMenuItems({}, 16, 215, 0);
    EXPECT_EQ(Empty.Width, 0);
    EXPECT_EQ(Empty.Height, 2 * MenuEdge);
}

} // namespace
