// The font-fit search over a synthetic measuring callback whose extents come from the input
// (growing, levelling off or jumping about): it ends, and never returns a height above 1.
#include "fuzz/fuzz_input.h"
#include "toolkit/drawing/graphics_math.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzInput In(Data, Size);
    const int Width = In.Take<int>();
    const int Height = In.Take<int>();
    const int ScaleX = In.Take<std::int8_t>();
    const int ScaleY = In.Take<std::int8_t>();
    const int Cap = In.Take<std::uint16_t>();
    std::vector<quill::TTextExtent> Table(In.Take<std::uint8_t>());
    for (auto& E : Table)
        E = {In.Take<int>(), In.Take<int>()};
    long Calls = 0;
    auto Extent = [&](int FontHeight) {
        if (++Calls > 200000)
            std::abort(); // the search ought to end long before
        const long long Size = std::min<long long>(-static_cast<long long>(FontHeight), Cap);
        quill::TTextExtent E{static_cast<int>(Size * ScaleX), static_cast<int>(Size * ScaleY)};
        if (!Table.empty() && FontHeight % 7 == 0)
            E = Table[static_cast<unsigned>(-FontHeight) % Table.size()];
        return E;
    };
    if (quill::FindFontHeightToFit(Extent, Width, Height) > 1)
        std::abort();
    return 0;
}
