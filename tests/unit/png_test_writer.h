/*
 * Builds PNG files in memory from a TSource, as the input for decoder tests. Encode drives the
 * rest: Scanlines packs and filters the samples, Deflate compresses them, and PutChunk wraps each
 * part with its length and CRC. Nothing checks that the source is consistent, so Samples must hold
 * a value for each channel of each pixel. The smaller helpers can also be called directly to
 * assemble files that break the format on purpose.
 */
#pragma once
// Writes PNG files for tests: any colour type, depth and interlacing, the
// scanlines filtered with all five filters in turn, the image data deflated
// by zlib and optionally split over several IDAT chunks.

#include "platform/png_decoder.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace pngtest {

using Bytes = std::vector<std::uint8_t>;

inline void PutBE32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

// The length counts the data alone, while the CRC covers type and data but not the length, hence
// the start mark after the length. The type must have at least four characters.
inline void PutChunk(Bytes& out, const char* type, const Bytes& data) {
    PutBE32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBE32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, out.size() - start)));
}

inline Bytes Deflate(const Bytes& raw) {
    // An upper bound for the compressed size. compress2 replaces it with the real size, to which
    // the buffer is then cut.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
    out.resize(size);
    return out;
}

// A palette image has one channel, the index. Types not listed count as four channels.
inline int ChannelsOf(int colorType) {
    return colorType == 0 || colorType == 3 ? 1 : colorType == 4 ? 2 : colorType == 2 ? 3 : 4;
}

// A test image: every sample of every pixel, at the file's bit depth.
struct TSource {
    std::uint32_t Width = 1;
    std::uint32_t Height = 1;
    int Depth = 8;
    int ColorType = 6;
    bool Interlaced = false;
    std::vector<std::uint32_t> Samples; // Width * Height * channels
    Bytes Palette;                      // RGB triples
    Bytes Transparency;                 // tRNS body, when not empty
    std::size_t IdatSplit = 0;          // split the compressed data into chunks of this size

    std::uint32_t At(std::uint32_t x, std::uint32_t y, int c) const {
        // Rows run from top to bottom with interleaved channels. In an RGB image 3 wide, channel 1
        // of pixel (1, 2) is at (2 * 3 + 1) * 3 + 1 = 22. There is no range check.
        return Samples[(std::size_t{y} * Width + x) * ChannelsOf(ColorType) + c];
    }
};

// Returns the 13-byte body. The interlace argument is written instead of s.Interlaced, so callers
// can pass an invalid method. The two zeros are the compression and filter methods.
inline Bytes Header(const TSource& s, int interlace) {
    Bytes ihdr;
    PutBE32(ihdr, s.Width);
    PutBE32(ihdr, s.Height);
    ihdr.insert(ihdr.end(),
                {static_cast<std::uint8_t>(s.Depth), static_cast<std::uint8_t>(s.ColorType), 0, 0,
                 static_cast<std::uint8_t>(interlace)});
    return ihdr;
}

// Picks the neighbour closest to a + b - c, with ties going to a, then b. For a = 11, b = 8, c =
// 10 the estimate is 9 and the distances are 2, 1 and 1, so the result is 8. The order of the ties
// matters, as a decoder must predict the same byte.
inline std::uint8_t PaethPredictor(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Filtered scanlines, cycling through the five filters row by row so each is used.
inline Bytes Scanlines(const TSource& s) {
    struct Pass {
        std::uint32_t x0, y0, dx, dy;
    };
    const std::vector<Pass> passes =
        s.Interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                     : std::vector<Pass>{{0, 0, 1, 1}};
    const int channels = ChannelsOf(s.ColorType);
    const int bitsPerPixel = channels * s.Depth;
    // Filters work on bytes, not pixels: the left neighbour is one whole pixel back, or one byte
    // back when pixels are smaller than a byte.
    const std::size_t bpp = std::max(1, bitsPerPixel / 8);
    Bytes out;
    int filter = 0;
    for (const Pass& p : passes) {
        // Starts empty for each pass, because a pass is filtered like an image of its own. The
        // filter counter runs on across passes.
        Bytes prev;
        for (std::uint32_t y = p.y0; y < s.Height; y += p.dy) {
            Bytes row;
            int bitPos = 0;
            for (std::uint32_t x = p.x0; x < s.Width; x += p.dx) {
                for (int c = 0; c < channels; ++c) {
                    const std::uint32_t v = s.At(x, y, c);
                    if (s.Depth == 16) {
                        row.push_back(static_cast<std::uint8_t>(v >> 8));
                        row.push_back(static_cast<std::uint8_t>(v));
                    } else if (s.Depth == 8) {
                        row.push_back(static_cast<std::uint8_t>(v));
                    } else {
                        if (bitPos == 0) {
                            row.push_back(0);
                        }
                        // The leftmost pixel takes the highest bits. At depth 2 the samples 0, 1,
                        // 2, 3 are shifted by 6, 4, 2 and 0 and give 0x1B. Each row starts a new
                        // byte, so spare bits at its end stay zero.
                        row.back() |= static_cast<std::uint8_t>(v << (8 - s.Depth - bitPos));
                        bitPos = (bitPos + s.Depth) % 8;
                    }
                }
            }
            if (row.empty()) {
                break; // a pass without columns has no rows either
            }
            if (prev.empty()) {
                // The row above the first one counts as all zeros.
                prev.assign(row.size(), 0);
            }
            out.push_back(static_cast<std::uint8_t>(filter));
            for (std::size_t i = 0; i < row.size(); ++i) {
                const int a = i >= bpp ? row[i - bpp] : 0;
                const int b = prev[i];
                const int c = i >= bpp ? prev[i - bpp] : 0;
                const int predictor[5] = {0, a, b, (a + b) / 2, PaethPredictor(a, b, c)};
                // The difference wraps modulo 256. Predictions use the unfiltered bytes of both
                // rows, since a decoder has those restored by the time it needs them.
                out.push_back(static_cast<std::uint8_t>(row[i] - predictor[filter]));
            }
            prev = row;
            filter = (filter + 1) % 5;
        }
    }
    return out;
}

inline Bytes Encode(const TSource& s) {
    Bytes file(platform::PngSignature, platform::PngSignature + 8);
    PutChunk(file, "IHDR", Header(s, s.Interlaced ? 1 : 0));
    if (!s.Palette.empty()) {
        PutChunk(file, "PLTE", s.Palette);
    }
    if (!s.Transparency.empty()) {
        PutChunk(file, "tRNS", s.Transparency);
    }
    const Bytes z = Deflate(Scanlines(s));
    // A zlib stream is never empty, so the step is never zero and the loop ends.
    const std::size_t step = s.IdatSplit ? s.IdatSplit : z.size();
    for (std::size_t at = 0; at < z.size(); at += step) {
        PutChunk(file, "IDAT", Bytes(z.begin() + at, z.begin() + std::min(z.size(), at + step)));
    }
    PutChunk(file, "IEND", {});
    return file;
}

} // namespace pngtest
