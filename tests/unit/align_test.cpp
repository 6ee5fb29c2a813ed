/*
 * Checks how children are laid out in a parent rectangle and how a child follows a parent that
 * changes size, with plain rectangles and no windows. The alignment tests build a vector of items,
 * let AlignRects rewrite the bounds in place and read them back from the same vector; the return
 * value is the space left over. AnchorRect keeps nothing between calls: it gets the old bounds,
 * the anchored sides and both parent sizes, and returns the new bounds. The last two tests repeat
 * this at the limits of int, where results have to saturate.
 */
#include "platform/align.h"

#include <gtest/gtest.h>

#include <limits>

using namespace platform;
using enum platform::TAnchorKind;

namespace {

// Margins count only when withMargins is set too. Visibility and constraints keep their defaults
// here, and the tests that need others set them afterwards.
TAlignItem Item(TAlign a, TRect b, TMarginValues m = {}, bool withMargins = false) {
    TAlignItem i;
    i.Align = a;
    i.Bounds = b;
    i.Margins = m;
    i.AlignWithMargins = withMargins;
    return i;
}

} // namespace

TEST(AlignRects, GroupsGoTopBottomLeftRightClientWhateverTheCreationOrder) {
    // Created client first, then right, left, bottom, top: placement still follows the groups.
    std::vector<TAlignItem> items{
        Item(TAlign::alClient, TRect::Bounds(0, 0, 10, 10)),
        Item(TAlign::alRight, TRect::Bounds(0, 0, 30, 10)),
        Item(TAlign::alLeft, TRect::Bounds(0, 0, 20, 10)),
        Item(TAlign::alBottom, TRect::Bounds(0, 0, 10, 15)),
        Item(TAlign::alTop, TRect::Bounds(0, 0, 10, 25)),
    };
    // Top and bottom take 25 and 15 rows over the full width first, which leaves rows 25 to 85 for
    // left and right. The client item fills what remains but does not consume it, so the returned
    // rectangle equals its bounds.
    TRect rest = AlignRects({0, 0, 200, 100}, items);
    EXPECT_EQ(items[4].Bounds, (TRect{0, 0, 200, 25}));
    EXPECT_EQ(items[3].Bounds, (TRect{0, 85, 200, 100}));
    EXPECT_EQ(items[2].Bounds, (TRect{0, 25, 20, 85}));
    EXPECT_EQ(items[1].Bounds, (TRect{170, 25, 200, 85}));
    EXPECT_EQ(items[0].Bounds, (TRect{20, 25, 170, 85}));
    EXPECT_EQ(rest, (TRect{20, 25, 170, 85}));
}

TEST(AlignRects, SameGroupStacksInCreationOrderAndMarginsKeepChildrenApart) {
    TMarginValues m{5, 4, 3, 2};
    std::vector<TAlignItem> items{
        Item(TAlign::alTop, TRect::Bounds(0, 0, 1, 10), m, true),
        Item(TAlign::alTop, TRect::Bounds(0, 0, 1, 20), m, true),
        Item(TAlign::alTop, TRect::Bounds(0, 0, 1, 20), m, false), // margins ignored
        Item(TAlign::alClient, TRect::Bounds(0, 0, 1, 1), m, true),
    };
    // The margins are left 5, top 4, right 3, bottom 2. The first item spans 14 to 24 and its
    // bottom margin moves the free edge to 26; the second starts at 26 + 4 = 30 and frees 52; the
    // third ignores its margins and starts right there. The client then gets 72 + 4 = 76 to 110 -
    // 2 = 108.
    AlignRects({10, 10, 110, 110}, items);
    EXPECT_EQ(items[0].Bounds, (TRect{15, 14, 107, 24}));
    EXPECT_EQ(items[1].Bounds, (TRect{15, 30, 107, 50}));
    EXPECT_EQ(items[2].Bounds, (TRect{10, 52, 110, 72}));
    EXPECT_EQ(items[3].Bounds, (TRect{15, 76, 107, 108}));
}

TEST(AlignRects, HiddenAndUnalignedItemsKeepTheirBoundsAndTakeNoSpace) {
    TRect free = TRect::Bounds(300, 40, 50, 50);
    std::vector<TAlignItem> items{
        Item(TAlign::alTop, TRect::Bounds(7, 7, 7, 30)),
        Item(TAlign::alNone, free),
        Item(TAlign::alClient, TRect::Bounds(0, 0, 1, 1)),
    };
    // A hidden top item must not push the client down by its 30 rows.
    items[0].Visible = false;
    AlignRects({0, 0, 100, 100}, items);
    EXPECT_EQ(items[0].Bounds, TRect::Bounds(7, 7, 7, 30));
    EXPECT_EQ(items[1].Bounds, free);
    EXPECT_EQ(items[2].Bounds, (TRect{0, 0, 100, 100}));
}

TEST(AlignRects, ExhaustedSpaceGivesEmptyNeverNegativeSizes) {
    TMarginValues m{10, 10, 10, 10};
    std::vector<TAlignItem> items{
        Item(TAlign::alLeft, TRect::Bounds(0, 0, 80, 5)),
        Item(TAlign::alRight, TRect::Bounds(0, 0, 80, 5)),
        Item(TAlign::alClient, TRect::Bounds(0, 0, 5, 5), m, true),
    };
    // The left item leaves 20 of 100 columns for a right item that wants 80, and the test asks
    // only that its width is not negative. The client's vertical margins need 20 of 15 rows, which
    // must give height 0 and not -5.
    AlignRects({0, 0, 100, 15}, items);
    EXPECT_EQ(items[0].Bounds, (TRect{0, 0, 80, 15}));
    EXPECT_GE(items[1].Bounds.Width(), 0);
    EXPECT_EQ(items[2].Bounds.Width(), 0);
    EXPECT_EQ(items[2].Bounds.Height(), 0);
}

TEST(AlignRects, ConstraintsLimitAlignedSizesAndKeepRightEdgesInPlace) {
    std::vector<TAlignItem> items{
        Item(TAlign::alRight, TRect::Bounds(0, 0, 10, 10)),
        Item(TAlign::alClient, TRect::Bounds(0, 0, 10, 10)),
    };
    items[0].Constraints.MinWidth = 25;
    items[1].Constraints.MaxWidth = 40;
    items[1].Constraints.MaxHeight = 30;
    // The right item asks for 10 but must be at least 25 wide, so its left edge moves out to 75
    // while the right edge stays at 100. The client is offered 75 by 100 and is cut to 40 by 30
    // from its top left corner.
    AlignRects({0, 0, 100, 100}, items);
    EXPECT_EQ(items[0].Bounds, (TRect{75, 0, 100, 100}));
    EXPECT_EQ(items[1].Bounds, (TRect{0, 0, 40, 30}));
}

TEST(AnchorRect, FollowsTheAnchoredSides) {
    TRect b = TRect::Bounds(10, 20, 30, 40);
    // The parent grows by 60 and 30. Right and bottom anchors shift the child by that much, from
    // 10, 20 to 70, 50; opposite anchors stretch it instead, from 30 by 40 to 90 by 70.
    TSize from{100, 100}, to{160, 130};
    struct Case {
        TAnchors anchors;
        TRect expected;
    } cases[] = {
        {{akLeft, akTop}, b},
        {{akRight, akBottom}, TRect::Bounds(70, 50, 30, 40)},
        {{akLeft, akRight, akTop, akBottom}, TRect::Bounds(10, 20, 90, 70)},
        // No side: the centre keeps its proportion (x 25 of 100 -> 40 of 160, y 40 -> 52).
        {{}, TRect::Bounds(25, 32, 30, 40)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnchorRect(b, c.anchors, from, to), c.expected) << c.anchors.Bits();
    // Shrinking below the child's size never turns it inside out.
    TRect squeezed = AnchorRect(b, {akLeft, akRight}, from, {10, 100});
    // The parent loses 90 columns and the child has just 30, so plain arithmetic would give a
    // width of -60.
    EXPECT_GE(squeezed.Width(), 0);
}

// The parent spans the whole int range, so even its width does not fit an int. For the top item
// the left edge is Min + Max = -1 and the right edge Max - Max = 0; its bottom 9 plus a margin of
// Max would overflow, so the remaining space starts at Max.
TEST(AlignRects, EdgesAndMarginsNearTheIntegerLimitsSaturate) {
    constexpr int Max = std::numeric_limits<int>::max();
    constexpr int Min = std::numeric_limits<int>::min();
    const TMarginValues huge{Max, Max, Max, Max};
    const struct {
        TAlign align;
        TMarginValues margins;
        TRect expected;
        TRect rest;
    } cases[] = {
        {TAlign::alClient, {}, {Min, Min, -1, -1}, {Min, Min, Max, Max}}, // width capped at Max
        {TAlign::alTop, huge, {-1, -1, 0, 9}, {Min, Max, Max, Max}},
        {TAlign::alBottom, huge, {-1, -10, 0, 0}, {Min, Min, Max, Min}},
        {TAlign::alLeft, {Min, Min, Min, Min}, {Min, Min, Min, Min}, {Min, Min, Max, Max}},
        {TAlign::alRight, huge, {-10, -1, 0, 0}, {Min, Min, Min, Max}},
    };
    for (const auto& c : cases) {
        std::vector<TAlignItem> items{Item(c.align, TRect::Bounds(0, 0, 10, 10), c.margins, true)};
        EXPECT_EQ(AlignRects({Min, Min, Max, Max}, items), c.rest) << static_cast<int>(c.align);
        EXPECT_EQ(items[0].Bounds, c.expected) << static_cast<int>(c.align);
    }
}

TEST(AnchorRect, ParentsNearTheIntegerLimitsSaturate) {
    constexpr int Max = std::numeric_limits<int>::max();
    constexpr int Min = std::numeric_limits<int>::min();
    // Stretching by Max would put the right edge at twice Max, so it has to stop at Max.
    EXPECT_EQ(AnchorRect({0, 0, Max, Max}, {akLeft, akTop, akRight, akBottom}, {0, 0}, {Max, Max}),
              (TRect{0, 0, Max, Max}));
    EXPECT_EQ(AnchorRect({Min, Min, 0, 0}, {akRight, akBottom}, {Max, Max}, {Min, Min}),
              (TRect{Min, Min, Min, Min}));
    // Neither side: the centre keeps its proportion even when the scaling overflows 64 bits.
    EXPECT_EQ(AnchorRect({Max - 2, Max - 2, Max, Max}, {}, {1, 1}, {Max, Max}),
              (TRect{Max, Max, Max, Max}));
    // An ordinary case beside the extreme ones: the centre 15 of 100 becomes 30 of 200, and half
    // the size of 10 is taken off again, which gives 25.
    EXPECT_EQ(AnchorRect({10, 10, 20, 20}, {}, {100, 100}, {200, 200}), (TRect{25, 25, 35, 35}));
}
