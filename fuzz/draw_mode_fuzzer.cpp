// Picture placement by draw mode and by the general settings with arbitrary rectangles, sizes,
// insets, spacings and divisors, the inflation of draw rectangles, and the corners and rough
// parts of rounded rectangles: no undefined behaviour, Tile within its cap, no inflation that
// turns a rectangle inside out, and no corner beyond twice the longer side.
#include "fuzz/fuzz_input.h"
#include "toolkit/drawing/graphics_math.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzInput In(Data, Size);
    const auto R = In.TakeRect<quill::TRect>();
    const int W = In.Take<int>();
    const int H = In.Take<int>();
    const auto Mode = static_cast<quill::TDrawMode>(In.Take<std::uint8_t>() % 9);
    const int Inset = In.Take<int>();
    const auto Rects = quill::GetDrawModeRects(R, W, H, Mode, Inset);
    if (Rects.size() > quill::MAX_TILES || ((W <= 0 || H <= 0) && !Rects.empty()))
        std::abort();

    quill::TPlacement P;
    const auto Flags = In.Take<std::uint8_t>();
    P.Size = static_cast<quill::TPlacementSize>(Flags % 4);
    P.CenterX = (Flags & 4) != 0;
    P.CenterY = (Flags & 8) != 0;
    P.Tile = (Flags & 16) != 0;
    P.CenterDivisor = In.Take<int>();
    P.Spacing = In.Take<int>();
    P.Inset = Inset;
    const auto Placed = quill::PlaceGraphic(R, W, H, P);
    if (Placed.size() > quill::MAX_TILES || ((W <= 0 || H <= 0) && !Placed.empty()))
        std::abort();

    const int By = In.Take<int>();
    const quill::TRect Grown = quill::InflateDrawRect(quill::NormalizedRect(R), By);
    if (Grown.Left > Grown.Right || Grown.Top > Grown.Bottom)
        std::abort();

    quill::RoundedRect Shape(R, 0);
    Shape.RoundTL = In.Take<int>();
    Shape.RoundTR = In.Take<int>();
    Shape.RoundBL = In.Take<int>();
    Shape.RoundBR = In.Take<int>();
    const quill::RoundedRect Visible = quill::VisibleCorners(Shape);
    const long long Longer = std::max(static_cast<long long>(R.Right) - R.Left,
                                      static_cast<long long>(R.Bottom) - R.Top);
    for (const int D : {Visible.RoundTL, Visible.RoundTR, Visible.RoundBL, Visible.RoundBR})
        if (D > 0 && D > 2 * Longer)
            std::abort();
    (void)quill::RoundRectRoughParts(Shape, In.Take<float>());
    (void)quill::RoundRectRoughParts(Visible, 1.0f);
    return 0;
}
