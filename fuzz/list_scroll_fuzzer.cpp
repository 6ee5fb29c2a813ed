// Scrollbar layout and drag mapping, and list placement, over arbitrary sizes, ranges and
// positions: no undefined behaviour, a dragged position always inside its range, and only
// items that exist among the rows in view.
#include "fuzz/fuzz_input.h"
#include "toolkit/controls/draw_list_math.h"
#include "toolkit/controls/scrollbar_math.h"

#include <cstdlib>
#include <vector>

namespace {

// Coordinates of a screen, not of the whole integer range.
quill::TRect TakeBox(TFuzzInput& In) {
    // Sums of two 16-bit values cannot overflow an int. The extents are signed, so a box may be
    // empty or have its right edge left of its left edge.
    const int Left = In.Take<std::int16_t>(), Top = In.Take<std::int16_t>();
    return {Left, Top, Left + In.Take<std::int16_t>(), Top + In.Take<std::int16_t>()};
}

void Scrollbar(TFuzzInput& In) {
    quill::FXScrollbarLayout L;
    L.Client = TakeBox(In);
    L.Orientation = (In.Take<std::uint8_t>() & 1) ? quill::FXOrientation::Horizontal
                                                  : quill::FXOrientation::Vertical;
    L.EnableButtons = (In.Take<std::uint8_t>() & 1) != 0;
    L.SliderSpacing = In.Take<std::int8_t>();
    L.CustomSize = In.Take<std::int16_t>();
    L.PageSize = In.Take<std::int32_t>();
    // Full 64-bit values: Min may exceed Max, Position may lie outside both, and Max - Min may not
    // fit in a signed 64-bit integer.
    L.Min = In.Take<std::int64_t>();
    L.Max = In.Take<std::int64_t>();
    L.Position = In.Take<std::int64_t>();
    const quill::FXScrollbarRects R = quill::ScrollbarRects(L);
    if (R.Travel < 0)
        std::abort();
    const std::int64_t P = quill::DragPosition(R, In.Take<std::int16_t>(), L.Min, L.Max);
    // A reversed range, such as 10 to 5, holds no position, so the result is checked only when Min
    // <= Max.
    if (L.Min <= L.Max && (P < L.Min || P > L.Max))
        std::abort();
}

void Placement(TFuzzInput& In) {
    quill::FXLinearPlacement P;
    P.Client = TakeBox(In);
    P.Orientation = (In.Take<std::uint8_t>() & 1) ? quill::FXOrientation::Horizontal
                                                  : quill::FXOrientation::Vertical;
    P.ItemWidth = In.Take<std::int16_t>();
    P.ItemHeight = In.Take<std::int16_t>();
    P.SpacingRow = In.Take<std::int8_t>();
    P.SpacingColumn = In.Take<std::int8_t>();
    P.Justify = static_cast<quill::FXContentJustify>(In.Take<std::uint8_t>() % 7);
    P.FullLine = (In.Take<std::uint8_t>() & 1) != 0;
    const int Count = In.Take<std::uint8_t>();
    std::vector<quill::TRect> Rects(Count);
    std::vector<bool> Visible(Count);
    // Three byte values in four show the item. Missing bytes read as zero, so items past the end
    // of the input are hidden.
    for (int I = 0; I < Count; ++I)
        Visible[I] = (In.Take<std::uint8_t>() & 3) != 0;
    quill::PlaceItems(P, Rects, Visible);
    const quill::TPoint Scroll{In.Take<std::int16_t>(), In.Take<std::int16_t>()};
    // The index bounds are tested before Visible is read with it.
    for (const auto& Shown : quill::ShownItems(Rects, Visible, P.Client, Scroll))
        if (Shown.Index < 0 || Shown.Index >= Count || !Visible[Shown.Index])
            std::abort();
    const int From = In.Take<std::int8_t>();
    const int To = quill::PageAway(Rects, Visible, From, (From & 1) ? 1 : -1, P.Client.Height());
    // From lies between -128 and 127 and may name no item. Staying there passes even so, as with
    // Count 0; a move must land on an existing index.
    if (To != From && (To < 0 || To >= Count))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzInput In(Data, Size);
    Scrollbar(In);
    // The scrollbar part takes 43 bytes, so an input no longer than that leaves this part with
    // zeros and no items.
    Placement(In);
    return 0;
}
