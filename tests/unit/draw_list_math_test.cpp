#include "toolkit/controls/draw_list_math.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quill;

namespace {

FXLinearPlacement StringsList(TRect Client) {
    FXLinearPlacement P;
    P.Client = Client;
    P.ItemHeight = 40;
    // The gap between lines is not set here, so the 48 px pitch expected below (40 + 8) relies on
    // a default from the toolkit.
    P.FullLine = true;
    return P;
}

} // namespace

TEST(DrawListPlacement, FullLinesAreRowsFortyHighEightApart) {
    std::vector<TRect> Rects(4);
    const std::vector<bool> Visible(4, true);
    const TPoint Size = PlaceItems(StringsList({0, 0, 338, 238}), Rects, Visible);
    // The returned size is that of one item, not of the whole content; ContentExtent gives the
    // latter.
    EXPECT_EQ(Size, (TPoint{338, 40}));
    for (int I = 0; I < 4; ++I)
        EXPECT_EQ(Rects[I], TRect::Bounds(0, 48 * I, 338, 40)) << I;
}

TEST(DrawListPlacement, AnEmptyClientStillGivesEveryItemItsOwnLine) {
    // A negative width is treated as 0, and lines still advance: the third starts at 2 * 48 = 96.
    for (TRect Client : {TRect{0, 0, 0, 100}, TRect{0, 0, -20, 100}}) {
        std::vector<TRect> Rects(3);
        PlaceItems(StringsList(Client), Rects, std::vector<bool>(3, true));
        EXPECT_EQ(Rects[2].Top, 96);
        EXPECT_EQ(Rects[2].Width(), 0);
    }
}

TEST(DrawListPlacement, HiddenItemsKeepTheirPlaceAndTakeNone) {
    // The odd starting values show that a hidden item's rectangle is left as it was, so it must
    // not be read as a position.
    std::vector<TRect> Rects(3, TRect{1, 2, 3, 4});
    PlaceItems(StringsList({0, 0, 100, 200}), Rects, {true, false, true});
    EXPECT_EQ(Rects[1], (TRect{1, 2, 3, 4}));
    EXPECT_EQ(Rects[2].Top, 48);
}

TEST(DrawListPlacement, JustificationSharesTheFreeSpaceOfALine) {
    // 350 wide, items 100 with 8 apart: three a line, 34 px free.
    struct {
        FXContentJustify Justify;
        int Left0, Left1, Width;
    } const Cases[] = {
        {FXContentJustify::Start, 0, 108, 100},       {FXContentJustify::Center, 17, 125, 100},
        {FXContentJustify::Ending, 34, 142, 100},     {FXContentJustify::SpaceBetween, 0, 125, 100},
        {FXContentJustify::SpaceAround, 6, 125, 100}, {FXContentJustify::SpaceEvenly, 8, 124, 100},
        {FXContentJustify::Stretch, 0, 119, 111},
    };
    // SpaceBetween adds 34 / 2 = 17 to the gap: 100 + 8 + 17 = 125. SpaceEvenly makes four shares
    // of 8, so the second item starts at 8 + 108 + 8 = 124. Stretch widens each item by 34 / 3 =
    // 11.
    for (const auto& C : Cases) {
        FXLinearPlacement P;
        P.Client = {0, 0, 350, 500};
        P.ItemWidth = 100;
        P.ItemHeight = 50;
        P.Justify = C.Justify;
        std::vector<TRect> Rects(4);
        PlaceItems(P, Rects, std::vector<bool>(4, true));
        SCOPED_TRACE(static_cast<int>(C.Justify));
        EXPECT_EQ(Rects[0].Left, C.Left0);
        EXPECT_EQ(Rects[1].Left, C.Left1);
        EXPECT_EQ(Rects[0].Width(), C.Width);
        // The lone fourth item takes the offset of a full line: with Ending it starts at 34, not
        // at 250.
        EXPECT_EQ(Rects[3], TRect::Bounds(C.Left0, 58, C.Width, 50)) << "the next line";
    }
    // With full lines there is nothing to share.
    FXLinearPlacement Full = StringsList({0, 0, 350, 500});
    Full.Justify = FXContentJustify::Center;
    std::vector<TRect> Rects(1);
    PlaceItems(Full, Rects, {true});
    EXPECT_EQ(Rects[0], TRect::Bounds(0, 0, 350, 40));
}

TEST(DrawListPlacement, HorizontalFlowFillsColumns) {
    FXLinearPlacement P;
    P.Client = {0, 0, 500, 220};
    P.Orientation = FXOrientation::Horizontal;
    P.ItemWidth = 100;
    P.ItemHeight = 100;
    std::vector<TRect> Rects(3);
    PlaceItems(P, Rects, std::vector<bool>(3, true));
    // Two items need 208 of the 220 px height; a third would need 316, so it opens the next
    // column.
    EXPECT_EQ(Rects[1], TRect::Bounds(0, 108, 100, 100));
    EXPECT_EQ(Rects[2], TRect::Bounds(108, 0, 100, 100));
    P.ItemWidth = 0;
    std::vector<TRect> Kept(1, TRect{1, 2, 3, 4});
    PlaceItems(P, Kept, {true});
    EXPECT_EQ(Kept[0], (TRect{1, 2, 3, 4})) << "no size, no placing";
}

TEST(DrawListScrolling, RangeShownItemsAndNavigation) {
    // 1000 - 250 + 100 = 850. Content shorter than the view counts as 0 rather than -50, which
    // leaves 100 in the last case.
    EXPECT_EQ(ScrollMaximum(1000, 250, 100, 0, 0), 850);
    EXPECT_EQ(ScrollMaximum(200, 250, 100, 0, 777), 777) << "fits at 0: the old range stays";
    EXPECT_EQ(ScrollMaximum(200, 250, 100, 5, 777), 100);

    std::vector<TRect> Rects(1000);
    std::vector<bool> Visible(1000, true);
    PlaceItems(StringsList({0, 0, 338, 238}), Rects, Visible);
    EXPECT_EQ(ContentExtent(Rects, Visible), (TPoint{338, 48 * 999 + 40}));
    // Hiding row 11 after the layout leaves a hole at 528. The view from 500 to 738 then meets
    // rows 10, 12, 13, 14 and 15.
    Visible[11] = false;
    const auto Shown = ShownItems(Rects, Visible, {0, 0, 338, 238}, {0, 500});
    ASSERT_EQ(Shown.size(), 5u) << "the rows in view, not the item count";
    EXPECT_EQ(Shown[0].Index, 10);
    EXPECT_EQ(Shown[0].Rectangle.Top, 480 - 500);
    EXPECT_EQ(Shown[1].Index, 12) << "hidden items are skipped";

    // The search starts beside the given index and stays put when nothing lies further on; -1
    // serves as "before the first".
    EXPECT_EQ(NearestVisible(Visible, 10, 1), 12);
    EXPECT_EQ(NearestVisible(Visible, -1, 1), 0);
    EXPECT_EQ(NearestVisible(Visible, 0, -1), 0);
    EXPECT_EQ(NearestVisible(Visible, 999, 1), 999);
    // A page ends at the last item that still fits with the starting one: row 4 ends at 232, row 5
    // at 280, past 238.
    EXPECT_EQ(PageAway(Rects, Visible, 0, 1, 238), 4);
    EXPECT_EQ(PageAway(Rects, Visible, 20, -1, 238), 16);
    EXPECT_EQ(PageAway(Rects, Visible, 998, 1, 238), 999);
    EXPECT_EQ(PageAway(Rects, Visible, -1, 1, 238), 0);
}
