#pragma once
// The arithmetic of the draw lists that needs no window: placing fixed-size items in lines that
// wrap, the scroll range their content asks for, and which items show in the client area.

#include "toolkit/base/types.h"

#include <cstdint>
#include <vector>

namespace quill {

// How the free space of a line of list items is shared out.
enum class FXContentJustify {
    Start,
    Center,
    SpaceBetween,
    SpaceAround,
    SpaceEvenly,
    Ending,
    Stretch
};

struct FXLinearPlacement {
    TRect Client;
    FXOrientation Orientation = FXOrientation::Vertical;
    int ItemWidth = 150;
    int ItemHeight = 100;
    int SpacingRow = 8;
    int SpacingColumn = 8;
    FXContentJustify Justify = FXContentJustify::Start;
    bool FullLine = false;
};

// The start offset, the extra gap between items and the extra item length of a line.
struct FXLineJustify {
    int Start = 0;
    int Gap = 0;
    int Extra = 0;
};

FXLineJustify JustifyLine(FXContentJustify Justify, int Free, int PerLine);

// Places every visible item in index order; hidden items keep their rectangles. Answers the
// size of one item (the extra length included); nothing is placed for an item size <= 0.
TPoint PlaceItems(const FXLinearPlacement& Placement, std::vector<TRect>& Rects,
                  const std::vector<bool>& Visible);

// The new maximum of a scrollbar: content beyond the client plus Extend, or the old maximum
// while the content fits and the bar stands at 0.
std::int64_t ScrollMaximum(int ContentEdge, int ClientSize, int Extend, std::int64_t Position,
                           std::int64_t OldMax);

// The largest right and bottom edges of the visible items, (0, 0) for none.
TPoint ContentExtent(const std::vector<TRect>& Rects, const std::vector<bool>& Visible);

struct FXShownItem {
    int Index = -1;
    TRect Rectangle;
};

// The visible items whose display rectangle (moved by the scroll offset) meets the client
// rectangle, in index order, with that rectangle.
std::vector<FXShownItem> ShownItems(const std::vector<TRect>& Rects,
                                    const std::vector<bool>& Visible, const TRect& Client,
                                    TPoint Scroll);

// The nearest visible item before (Step -1) or after (Step 1) From, or From when there is none.
int NearestVisible(const std::vector<bool>& Visible, int From, int Step);

// The visible item about a page of Page pixels away from From along the flow of lines: the
// farthest one not more than a page on, and at least the nearest one.
int PageAway(const std::vector<TRect>& Rects, const std::vector<bool>& Visible, int From, int Step,
             int Page);

} // namespace quill
