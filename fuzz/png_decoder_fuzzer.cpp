// Feeds arbitrary bytes to the PNG decoder: it must either decode them or
// refuse them with EPngError, never crash, overread or leak.
#include "platform/png_decoder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const platform::TPngImageData image = platform::DecodePng({data, size});
        const std::size_t pixels = std::size_t{image.Header.Width} * image.Header.Height;
        if (image.Pixels.size() != pixels || pixels == 0) {
            std::abort();
        }
    } catch (const platform::EPngError&) {
    }
    return 0;
}
