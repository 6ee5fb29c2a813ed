#pragma once
// PNG decoding over zlib's inflate, free of any operating system. Every image,
// whatever its colour type, depth and interlacing, is expanded to 8-bit
// straight (not premultiplied) RGBA rows, top row first.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace platform {

// A damaged, truncated or unsupported file; the message says what is wrong.
class EPngError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TPngColorType : std::uint8_t {
    Grayscale = 0,
    RGB = 2,
    Palette = 3,
    GrayscaleAlpha = 4,
    RGBAlpha = 6,
};

// None: every pixel opaque. Bit: pixels are either opaque or fully clear (a
// colour key, or a palette whose alphas are only 0 and 255). Partial: any alpha.
enum class TPngTransparencyMode { ptmNone, ptmBit, ptmPartial };

struct TPngHeader {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::uint8_t BitDepth = 0;
    TPngColorType ColorType = TPngColorType::Grayscale;
    bool Interlaced = false;
};

struct TPngRGBA {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    std::uint8_t A = 0;
    constexpr bool operator==(const TPngRGBA&) const = default;
};

struct TPngImageData {
    TPngHeader Header;
    // Palette entries with their tRNS alpha (255 where tRNS has none).
    std::vector<TPngRGBA> Palette;
    TPngTransparencyMode TransparencyMode = TPngTransparencyMode::ptmNone;
    std::vector<TPngRGBA> Pixels; // Width * Height

    const TPngRGBA& Pixel(std::uint32_t x, std::uint32_t y) const {
        return Pixels[static_cast<std::size_t>(y) * Header.Width + x];
    }
};

// Images whose decoded pixels would exceed this many are refused, so that a
// small file claiming huge dimensions cannot exhaust memory.
inline constexpr std::uint64_t MaxPngPixels = std::uint64_t{1} << 26;

inline constexpr std::uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Throws EPngError for anything that is not a complete, valid PNG.
TPngImageData DecodePng(std::span<const std::uint8_t> file);

} // namespace platform
