// Vertical text placement with arbitrary boxes and line heights: no undefined behaviour, one
// box per line.
#include "fuzz/fuzz_input.h"
#include "toolkit/drawing/graphics_math.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzInput In(Data, Size);
    const auto R = In.TakeRect<quill::TRect>();
    const auto Flags = quill::FXTextFlags::FromBits(In.Take<std::uint16_t>());
    std::vector<int> Heights(In.Take<std::uint8_t>() % 16);
    for (int& H : Heights)
        H = In.Take<int>();
    quill::TextBlockOffset(Flags, In.Take<int>(), In.Take<int>());
    if (quill::TextLineBoxes(R, Flags, Heights).size() != Heights.size())
        std::abort();
    return 0;
}
