// Colour arithmetic and opacity percentages on arbitrary values: no undefined behaviour, and
// every result a plain 0x00BBGGRR colour or a byte inside its bounds.
#include "fuzz/fuzz_input.h"
#include "toolkit/theme/colors.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzInput In(Data, Size);
    const auto Color = In.Take<quill::TColor>();
    const auto Other = In.Take<quill::TColor>();
    const int Amount = In.Take<int>();
    const float Percent = In.Take<float>();
    if (quill::ChangeColorLight(Color, Amount) > 0xFFFFFF ||
        quill::ColorBlend(Color, Other, Amount) > 0xFFFFFF ||
        quill::ColorToGrayscale(Color) > 0xFFFFFF)
        std::abort();
    const int Alpha = quill::PercentToAlpha(Percent);
    if ((Percent <= 0 && Alpha != 0) || (Percent >= 100 && Alpha != 255) ||
        (std::isnan(Percent) && Alpha != 255))
        std::abort();
    return 0;
}
