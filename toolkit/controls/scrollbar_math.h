#pragma once
// The arithmetic of the scrollbar that needs no window: where the buttons and the thumb lie,
// and which position a dragged thumb stands for. Both use one travel, so the thumb follows
// the mouse exactly.

#include "toolkit/base/types.h"

#include <cstdint>

namespace quill {

// (Value - Min) / (Max - Min), 0 for an empty range; a value below Min counts as Min.
double GetPercentageCustom(std::int64_t Value, std::int64_t Min, std::int64_t Max);

struct FXScrollbarLayout {
    TRect Client;
    FXOrientation Orientation = FXOrientation::Vertical;
    bool EnableButtons = true;
    int SliderSpacing = 3;
    // A fixed thumb length, 0 for one from the page size.
    int CustomSize = 0;
    int PageSize = 1;
    std::int64_t Min = 0;
    std::int64_t Max = 100;
    std::int64_t Position = 0;
};

struct FXScrollbarRects {
    TRect DrawRect;
    TRect Button1;
    TRect Button2;
    TRect SliderRect;
    int Roundness = 0;
    // Half the thumb's thickness: the thumb of a minimised bar.
    int SliderSize = 0;
    // Where the thumb's leading edge stands at Min, and how far it moves up to Max.
    int TrackStart = 0;
    int Travel = 0;
};

// The thumb's length along the track, before it is placed.
int ThumbLength(int Track, int CustomSize, int PageSize, std::int64_t Min, std::int64_t Max);

FXScrollbarRects ScrollbarRects(const FXScrollbarLayout& Layout);

// The thumb's leading edge on the track axis (y for a vertical bar, x for a horizontal one).
int ThumbStart(const FXScrollbarRects& Rects, FXOrientation Orientation);

// The position whose thumb the layout puts at ThumbEdge (or the next one past it), kept in
// Min..Max; Min when the thumb cannot move.
std::int64_t DragPosition(const FXScrollbarRects& Rects, int ThumbEdge, std::int64_t Min,
                          std::int64_t Max);

} // namespace quill
