#pragma once
// Writes GIF files for tests and the gallery: a global palette, frames with their place,
// delay, disposal and transparent index, and an optional loop count. The image data is
// LZW-coded with literal codes only (a clear code before the table would widen the codes),
// which every decoder reads and which needs no compressor.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace giftest {

using Bytes = std::vector<std::uint8_t>;

struct TRGB {
    std::uint8_t R = 0, G = 0, B = 0;
};

enum class TDisposal : std::uint8_t { None = 1, Background = 2, Previous = 3 };

struct TFrame {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int DelayCentiseconds = 10;
    TDisposal Disposal = TDisposal::None;
    int TransparentIndex = -1;         // -1: none
    std::vector<std::uint8_t> Indices; // Width * Height palette indices, rows top first
};

struct TGif {
    int Width = 0, Height = 0;
    std::vector<TRGB> Palette;    // at most 256 entries
    std::optional<int> LoopCount; // NETSCAPE2.0 extension; 0 loops for ever
    std::vector<TFrame> Frames;
};

inline void PutLE16(Bytes& Out, int V) {
    Out.push_back(static_cast<std::uint8_t>(V & 0xFF));
    Out.push_back(static_cast<std::uint8_t>((V >> 8) & 0xFF));
}

// 9-bit codes (minimum code size 8), least significant bit first, in sub-blocks.
inline void PutImageData(Bytes& Out, const std::vector<std::uint8_t>& Indices) {
    constexpr unsigned Clear = 256, End = 257;
    constexpr int LiteralsPerClear = 250; // the table stays below 512 entries: 9-bit codes
    Bytes Packed;
    unsigned long long Bits = 0;
    int Count = 0;
    auto Emit = [&](unsigned Code) {
        Bits |= static_cast<unsigned long long>(Code) << Count;
        Count += 9;
        while (Count >= 8) {
            Packed.push_back(static_cast<std::uint8_t>(Bits & 0xFF));
            Bits >>= 8;
            Count -= 8;
        }
    };
    for (std::size_t i = 0; i < Indices.size(); ++i) {
        if (i % LiteralsPerClear == 0)
            Emit(Clear);
        Emit(Indices[i]);
    }
    Emit(End);
    if (Count > 0)
        Packed.push_back(static_cast<std::uint8_t>(Bits & 0xFF));
    Out.push_back(8);
    for (std::size_t i = 0; i < Packed.size(); i += 255) {
        const std::size_t N = std::min<std::size_t>(255, Packed.size() - i);
        Out.push_back(static_cast<std::uint8_t>(N));
        Out.insert(Out.end(), Packed.begin() + static_cast<std::ptrdiff_t>(i),
                   Packed.begin() + static_cast<std::ptrdiff_t>(i + N));
    }
    Out.push_back(0);
}

inline Bytes Encode(const TGif& Gif) {
    Bytes Out = {'G', 'I', 'F', '8', '9', 'a'};
    PutLE16(Out, Gif.Width);
    PutLE16(Out, Gif.Height);
    int SizeBits = 0; // the table holds 2^(SizeBits + 1) entries
    while ((2u << SizeBits) < Gif.Palette.size() && SizeBits < 7)
        ++SizeBits;
    Out.push_back(static_cast<std::uint8_t>(0x80 | 0x70 | SizeBits));
    Out.push_back(0); // background index
    Out.push_back(0); // aspect ratio
    for (unsigned i = 0; i < (2u << SizeBits); ++i) {
        const TRGB C = i < Gif.Palette.size() ? Gif.Palette[i] : TRGB{};
        Out.insert(Out.end(), {C.R, C.G, C.B});
    }
    if (Gif.LoopCount) {
        const char* App = "NETSCAPE2.0";
        Out.insert(Out.end(), {0x21, 0xFF, 11});
        Out.insert(Out.end(), App, App + 11);
        Out.insert(Out.end(), {3, 1});
        PutLE16(Out, *Gif.LoopCount);
        Out.push_back(0);
    }
    for (const TFrame& F : Gif.Frames) {
        const bool Keyed = F.TransparentIndex >= 0;
        Out.insert(Out.end(), {0x21, 0xF9, 4});
        Out.push_back(static_cast<std::uint8_t>((static_cast<int>(F.Disposal) << 2) | Keyed));
        PutLE16(Out, F.DelayCentiseconds);
        Out.push_back(static_cast<std::uint8_t>(Keyed ? F.TransparentIndex : 0));
        Out.push_back(0);
        Out.push_back(0x2C);
        PutLE16(Out, F.Left);
        PutLE16(Out, F.Top);
        PutLE16(Out, F.Width);
        PutLE16(Out, F.Height);
        Out.push_back(0); // no local palette, not interlaced
        PutImageData(Out, F.Indices);
    }
    Out.push_back(0x3B);
    return Out;
}

} // namespace giftest
