// Picture placement by draw mode with arbitrary rectangles, sizes and insets: no undefined
// behaviour, and Tile within its cap.
#include "fuzz/fuzz_input.h"
#include "toolkit/graphics_math.h"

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
    return 0;
}
