/*
 * Tests the PNG decoder by round trip and by refusal. Generated builds a pseudo-random source
 * image, Encode writes it as a PNG file, DecodePng reads it back, and ExpectPixels compares each
 * pixel with what Expected works out from the source, without using the decoder's own conversion.
 * Smaller tests pin down colour keys, transparency modes and skipped chunks. The refusal tests
 * cut, alter or hand-assemble files and demand an EPngError; for malformed content its text must
 * also name the problem.
 */
#include "platform/png_decoder.h"
#include "tests/unit/png_test_writer.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using platform::DecodePng;
using platform::EPngError;
using platform::TPngColorType;
using platform::TPngImageData;
using platform::TPngRGBA;
using platform::TPngTransparencyMode;
using namespace pngtest;

// Maps a sample to 0..255, rounding to nearest by adding half the divisor first. At depth 2 the
// maximum is 3, so a sample of 2 gives (2 * 255 + 1) / 3 = 170. Depth 16 fits in 32 bits, since
// 65535 * 255 is below 2^24.
std::uint8_t Scale(std::uint32_t v, int depth) {
    const std::uint32_t max = (1u << depth) - 1;
    return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
}

// Transparency is used for palette images only. A colour key of a grey or RGB source is not
// applied, so tests with such a key check their pixels directly instead of calling ExpectPixels.
TPngRGBA Expected(const TSource& s, std::uint32_t x, std::uint32_t y) {
    const int d = s.Depth;
    switch (s.ColorType) {
    case 0: {
        const std::uint8_t g = Scale(s.At(x, y, 0), d);
        return {g, g, g, 255};
    }
    case 2:
        return {Scale(s.At(x, y, 0), d), Scale(s.At(x, y, 1), d), Scale(s.At(x, y, 2), d), 255};
    case 3: {
        const std::uint32_t i = s.At(x, y, 0);
        // The tRNS body may be shorter than the palette; entries past its end are opaque.
        const std::uint8_t a = i < s.Transparency.size() ? s.Transparency[i] : 255;
        return {s.Palette[3 * i], s.Palette[3 * i + 1], s.Palette[3 * i + 2], a};
    }
    case 4: {
        const std::uint8_t g = Scale(s.At(x, y, 0), d);
        return {g, g, g, Scale(s.At(x, y, 1), d)};
    }
    default:
        return {Scale(s.At(x, y, 0), d), Scale(s.At(x, y, 1), d), Scale(s.At(x, y, 2), d),
                Scale(s.At(x, y, 3), d)};
    }
}

// The seed depends on colour type and depth alone, so the same arguments give the same image and a
// failure can be repeated.
TSource Generated(int colorType, int depth, bool interlaced, std::uint32_t w, std::uint32_t h) {
    TSource s;
    s.Width = w;
    s.Height = h;
    s.Depth = depth;
    s.ColorType = colorType;
    s.Interlaced = interlaced;
    std::uint32_t limit = (1u << depth) - 1;
    if (colorType == 3) {
        // Depth 8 would allow 256 entries but gets 200, so the palette is shorter than the index
        // range there; depth 4 gets its full 16.
        const std::uint32_t entries = std::min(limit + 1, 200u);
        for (std::uint32_t i = 0; i < entries; ++i) {
            s.Palette.insert(s.Palette.end(),
                             {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i),
                              static_cast<std::uint8_t>(i * 13 + 5)});
        }
        // Only the first half of the palette gets alpha values, so both listed and defaulted
        // alphas occur. The values wrap at 256: entry 7 has 259, stored as 3.
        for (std::uint32_t i = 0; i < entries / 2; ++i) {
            s.Transparency.push_back(static_cast<std::uint8_t>(i * 37));
        }
        // Keeps the samples valid as palette indexes. With the limit left at 255, an index of 200
        // or more would make Expected read past the palette.
        limit = entries - 1;
    }
    std::uint32_t seed = 12345u + static_cast<std::uint32_t>(colorType * 100 + depth);
    s.Samples.resize(std::size_t{w} * h * ChannelsOf(colorType));
    for (auto& v : s.Samples) {
        // A linear congruential generator that relies on unsigned wrap-around. Its lowest bits
        // repeat after short periods, so the next line drops eight of them.
        seed = seed * 1103515245u + 12345u;
        v = (seed >> 8) % (limit + 1);
    }
    return s;
}

// Sizes are asserted before the pixels are read, so the loops index only what the image holds. A
// failed ASSERT leaves this function but not the calling test.
void ExpectPixels(const TSource& s, const TPngImageData& image) {
    ASSERT_EQ(image.Header.Width, s.Width);
    ASSERT_EQ(image.Header.Height, s.Height);
    ASSERT_EQ(image.Pixels.size(), std::size_t{s.Width} * s.Height);
    for (std::uint32_t y = 0; y < s.Height; ++y) {
        for (std::uint32_t x = 0; x < s.Width; ++x) {
            const TPngRGBA want = Expected(s, x, y);
            const TPngRGBA got = image.Pixel(x, y);
            ASSERT_EQ(got, want) << "pixel " << x << "," << y << " got " << int(got.R) << " "
                                 << int(got.G) << " " << int(got.B) << " " << int(got.A);
        }
    }
}

TEST(PngDecoder, DecodesEveryColourTypeDepthAndInterlaceToRGBA) {
    const std::vector<std::pair<int, std::vector<int>>> combinations = {
        {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    // At width 3 the Adam7 pass that starts at column 4 has no pixels, and at 1x1 only the first
    // pass has any. Widths 9 and 33 leave a partly used last byte in rows of depth 1, 2 and 4.
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{1, 1}, {3, 5}, {9, 7}, {33, 17}};
    for (const auto& [colorType, depths] : combinations) {
        for (int depth : depths) {
            for (bool interlaced : {false, true}) {
                for (const auto& [w, h] : sizes) {
                    // The assertions in ExpectPixels don't know the combination, so the trace adds
                    // it to their messages.
                    SCOPED_TRACE("type " + std::to_string(colorType) + " depth " +
                                 std::to_string(depth) + (interlaced ? " Adam7 " : " ") +
                                 std::to_string(w) + "x" + std::to_string(h));
                    const TSource s = Generated(colorType, depth, interlaced, w, h);
                    const TPngImageData image = DecodePng(Encode(s));
                    EXPECT_EQ(image.Header.BitDepth, depth);
                    EXPECT_EQ(static_cast<int>(image.Header.ColorType), colorType);
                    EXPECT_EQ(image.Header.Interlaced, interlaced);
                    ExpectPixels(s, image);
                }
            }
        }
    }
}

TEST(PngDecoder, JoinsImageDataSplitOverManyChunks) {
    TSource s = Generated(6, 8, true, 40, 30);
    // Chunks of 7 bytes cut the zlib stream at arbitrary places, so the decoder has to carry its
    // inflate state from one chunk to the next or join them first.
    s.IdatSplit = 7;
    ExpectPixels(s, DecodePng(Encode(s)));
}

TEST(PngDecoder, ColourKeyIsComparedAtFullSampleDepth) {
    TSource s;
    s.Width = 3;
    s.ColorType = 2;
    s.Depth = 16;
    s.Samples = {0x1234, 0x5678, 0x9ABC, 0x1234, 0x5678, 0x9ABD, 0, 0, 0};
    // The key holds one big-endian 16-bit value per channel: 0x1234, 0x5678, 0x9ABC. It equals the
    // first pixel exactly, while the second ends in 0x9ABD.
    s.Transparency = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    const TPngImageData image = DecodePng(Encode(s));
    EXPECT_EQ(image.TransparencyMode, TPngTransparencyMode::ptmBit);
    EXPECT_EQ(image.Pixel(0, 0).A, 0);
    EXPECT_EQ(image.Pixel(1, 0).A, 255); // differs only below the top byte
    EXPECT_EQ(image.Pixel(2, 0).A, 255);

    TSource grey;
    grey.Width = 4;
    grey.ColorType = 0;
    grey.Depth = 2;
    grey.Samples = {0, 1, 2, 3};
    // The key is the raw sample 2, not its scaled value 170. Pixel 2 must therefore match before
    // scaling, and it keeps its grey level while its alpha becomes 0.
    grey.Transparency = {0, 2};
    const TPngImageData g = DecodePng(Encode(grey));
    EXPECT_EQ(g.Pixel(1, 0).A, 255);
    EXPECT_EQ(g.Pixel(2, 0), (TPngRGBA{170, 170, 170, 0}));
}

TEST(PngDecoder, ReportsTransparencyModeAndPaletteAlpha) {
    TSource s;
    s.Width = 2;
    s.ColorType = 3;
    s.Depth = 8;
    s.Palette = {10, 20, 30, 40, 50, 60};
    s.Samples = {0, 1};
    EXPECT_EQ(DecodePng(Encode(s)).TransparencyMode, TPngTransparencyMode::ptmNone);
    // One alpha for two palette entries: entry 0 becomes fully transparent and entry 1 stays at
    // 255, so alpha is only ever 0 or 255. The 128 further down is what makes the mode partial.
    s.Transparency = {0};
    const TPngImageData bit = DecodePng(Encode(s));
    EXPECT_EQ(bit.TransparencyMode, TPngTransparencyMode::ptmBit);
    EXPECT_EQ(bit.Palette[0], (TPngRGBA{10, 20, 30, 0}));
    EXPECT_EQ(bit.Palette[1], (TPngRGBA{40, 50, 60, 255}));
    s.Transparency = {255, 128};
    EXPECT_EQ(DecodePng(Encode(s)).TransparencyMode, TPngTransparencyMode::ptmPartial);
    EXPECT_EQ(DecodePng(Encode(Generated(4, 8, false, 2, 2))).TransparencyMode,
              TPngTransparencyMode::ptmPartial);
    EXPECT_EQ(DecodePng(Encode(Generated(2, 8, false, 2, 2))).TransparencyMode,
              TPngTransparencyMode::ptmNone);
}

TEST(PngDecoder, SkipsUnknownAncillaryChunks) {
    const TSource s = Generated(2, 8, false, 4, 4);
    Bytes file = Encode(s);
    Bytes extra;
    PutChunk(extra, "teXt", {'a', 0, 'b'});
    // The signature takes 8 bytes and the IHDR chunk 25: length 4, type 4, body 13 and CRC 4.
    file.insert(file.begin() + 8 + 25, extra.begin(), extra.end()); // right after IHDR
    ExpectPixels(s, DecodePng(file));
}

// Expects an EPngError whose text contains the given part, which shows that the intended check
// refused the file and not some other one. An exception of another type is not caught here and
// fails the test.
void ExpectRefused(const Bytes& file, const std::string& part) {
    try {
        DecodePng(file);
        ADD_FAILURE() << "accepted; expected an error about '" << part << "'";
    } catch (const EPngError& e) {
        EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
}

TEST(PngDecoder, RefusesEveryTruncationAndEverySingleByteChange) {
    TSource s = Generated(3, 4, true, 11, 9);
    // Several IDAT chunks put more length, type and CRC fields in the path of the cuts and changes
    // below.
    s.IdatSplit = 20;
    const Bytes file = Encode(s);
    for (std::size_t length = 0; length < file.size(); ++length) {
        // Exact-size copies so that AddressSanitizer sees any read past the end.
        const Bytes cut(file.begin(), file.begin() + length);
        EXPECT_THROW(DecodePng(cut), EPngError) << "truncated to " << length;
    }
    for (std::size_t at = 0; at < file.size(); ++at) {
        Bytes changed = file;
        // Flips a single bit. In a chunk's type or data the CRC-32 no longer matches, as it
        // detects every single-bit error; the signature and length fields lie outside the CRC and
        // need their own checks.
        changed[at] ^= 0x10;
        EXPECT_THROW(DecodePng(changed), EPngError) << "byte " << at << " changed";
    }
}

// Files whose chunks all carry valid CRCs but whose content is wrong.
TEST(PngDecoder, RefusesMalformedContentWithAClearMessage) {
    // The 4x3 RGB image behind most cases. Its scanlines take 3 * (1 + 12) = 39 bytes, which the
    // cases reuse even where their header describes something else.
    const TSource rgb = Generated(2, 8, false, 4, 3);
    const Bytes signature(platform::PngSignature, platform::PngSignature + 8);
    auto build = [&](const std::function<void(Bytes&)>& body) {
        Bytes file = signature;
        body(file);
        return file;
    };
    // The interlace method is a number apart from the source's bool flag, so that a value such as
    // 2 can be written.
    auto ihdr = [&](std::uint32_t w, std::uint32_t h, int depth, int type, int interlace = 0) {
        TSource t = rgb;
        t.Width = w;
        t.Height = h;
        t.Depth = depth;
        t.ColorType = type;
        return Header(t, interlace);
    };
    // Compresses the given scanlines properly, so an error in them can only show after inflating.
    auto idat = [&](const Bytes& raw) {
        Bytes chunk;
        PutChunk(chunk, "IDAT", Deflate(raw));
        return chunk;
    };
    const Bytes goodData = Scanlines(rgb);
    auto image = [&](const Bytes& header, const Bytes& raw) {
        return build([&](Bytes& f) {
            PutChunk(f, "IHDR", header);
            const Bytes d = idat(raw);
            f.insert(f.end(), d.begin(), d.end());
            PutChunk(f, "IEND", {});
        });
    };
    Bytes badFilter = goodData;
    // The first byte of a row is its filter type, and the highest one defined is 4.
    badFilter[0] = 5;
    // One byte short of the 39 the header calls for, inside a complete zlib stream.
    Bytes shortData(goodData.begin(), goodData.end() - 1);

    // The message is only a fragment of the expected error text, so the rest of the wording may
    // change.
    struct Case {
        const char* name;
        Bytes file;
        const char* message;
    };
    const Case cases[] = {
        {"no signature", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "signature"},
        {"zero width", image(ihdr(0, 3, 8, 2), goodData), "size"},
        {"depth 4 for RGB", image(ihdr(4, 3, 4, 2), goodData), "bit depth"},
        {"colour type 5", image(ihdr(4, 3, 8, 5), goodData), "colour type"},
        {"interlace method 2", image(ihdr(4, 3, 8, 2, 2), goodData), "interlace"},
        {"huge", image(ihdr(100000, 100000, 8, 6), goodData), "too large"},
        {"unknown filter", image(ihdr(4, 3, 8, 2), badFilter), "filter"},
        {"short image data", image(ihdr(4, 3, 8, 2), shortData), "incomplete"},
        {"IDAT not zlib", build([&](Bytes& f) {
             PutChunk(f, "IHDR", ihdr(4, 3, 8, 2));
             // A zlib stream names its method in the low four bits of the first byte, 8 for
             // deflate. Here they are 11.
             PutChunk(f, "IDAT", Bytes(40, 0xAB));
             PutChunk(f, "IEND", {});
         }),
         "corrupt"},
        {"no IEND", build([&](Bytes& f) {
             PutChunk(f, "IHDR", ihdr(4, 3, 8, 2));
             const Bytes d = idat(goodData);
             f.insert(f.end(), d.begin(), d.end());
         }),
         "truncated"},
        {"no IDAT", build([&](Bytes& f) {
             PutChunk(f, "IHDR", ihdr(4, 3, 8, 2));
             PutChunk(f, "IEND", {});
         }),
         "missing"},
        {"IHDR not first", build([&](Bytes& f) {
             PutChunk(f, "teXt", {'a', 0});
             PutChunk(f, "IHDR", ihdr(4, 3, 8, 2));
         }),
         "IHDR"},
        {"split IDAT", build([&](Bytes& f) {
             PutChunk(f, "IHDR", ihdr(4, 3, 8, 2));
             // The two pieces together form a valid stream, so the only thing wrong is the chunk
             // between them.
             const Bytes z = Deflate(goodData);
             PutChunk(f, "IDAT", Bytes(z.begin(), z.begin() + 5));
             PutChunk(f, "teXt", {'a', 0});
             PutChunk(f, "IDAT", Bytes(z.begin() + 5, z.end()));
             PutChunk(f, "IEND", {});
         }),
         "consecutive"},
        {"unknown critical chunk", build([&](Bytes& f) {
             // An upper-case first letter marks a chunk type as critical: a decoder that doesn't
             // know it must not skip it, unlike the teXt chunk above.
             PutChunk(f, "IHDR", ihdr(4, 3, 8, 2));
             PutChunk(f, "ZZZZ", {});
         }),
         "critical"},
        {"palette image without PLTE", image(ihdr(4, 3, 8, 3), Bytes(3 * 5, 0)), "palette"},
        {"palette index beyond the palette", build([&](Bytes& f) {
             PutChunk(f, "IHDR", ihdr(2, 1, 8, 3));
             PutChunk(f, "PLTE", {1, 2, 3});
             // One row: filter 0, then the indexes 0 and 1. The palette has a single entry, so
             // index 1 is out of range.
             const Bytes d = idat({0, 0, 1});
             f.insert(f.end(), d.begin(), d.end());
             PutChunk(f, "IEND", {});
         }),
         "out of range"},
        {"tRNS longer than the palette", build([&](Bytes& f) {
             // Two alpha values for a single palette entry. The file ends after them, so the
             // refusal must not wait for image data.
             PutChunk(f, "IHDR", ihdr(2, 1, 8, 3));
             PutChunk(f, "PLTE", {1, 2, 3});
             PutChunk(f, "tRNS", {0, 0});
         }),
         "tRNS"},
        {"PLTE in a grey image", build([&](Bytes& f) {
             PutChunk(f, "IHDR", ihdr(2, 1, 8, 0));
             PutChunk(f, "PLTE", {1, 2, 3});
         }),
         "palette"},
        {"chunk length beyond 2^31", build([&](Bytes& f) {
             PutChunk(f, "IHDR", ihdr(4, 3, 8, 2));
             // Written by hand because PutChunk takes the length from its data. The length is
             // 2^31, one more than PNG allows.
             f.insert(f.end(), {0x80, 0, 0, 0, 'I', 'D', 'A', 'T', 0, 0, 0, 0});
         }),
         "length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(c.file, c.message);
    }
}

} // namespace
