/*
 * Turns the bytes of a PNG into RGBA pixels. Run checks the signature, then WalkChunks verifies
 * the chunks and hands them to handlers that fill FImage and note what has been seen. The IDAT
 * bodies are kept as spans into the caller's bytes, which must therefore outlive the call. Once
 * the walk is over, ExpectedRawSize derives the byte count from the header, InflateImageData
 * produces exactly that many bytes, and Expand unfilters the rows and converts their pixels.
 * Errors found on the way throw through Fail, so a partly decoded image is not returned.
 */
#include "platform/png_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

namespace {

[[noreturn]] void Fail(const std::string& why) {
    throw EPngError("Invalid PNG image: " + why);
}

std::uint32_t ReadBE32(const std::uint8_t* p) {
    // The bytes are widened before the shift, since a byte of 0x80 or more shifted by 24 would not
    // fit an int. The bytes 0, 0, 1, 0 give 256.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

std::uint16_t ReadBE16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

// Packs four letters in the order ReadBE32 reads them, so chunk types compare as integers: "IHDR"
// is 0x49484452. The fifth array element is the terminating zero.
constexpr std::uint32_t ChunkId(const char (&name)[5]) {
    return (std::uint32_t(std::uint8_t(name[0])) << 24) |
           (std::uint32_t(std::uint8_t(name[1])) << 16) |
           (std::uint32_t(std::uint8_t(name[2])) << 8) | std::uint32_t(std::uint8_t(name[3]));
}

std::string ChunkName(const std::uint8_t* type) {
    return std::string(reinterpret_cast<const char*>(type), 4);
}

bool IsLetter(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int Channels(TPngColorType type) {
    switch (type) {
    case TPngColorType::Grayscale:
    case TPngColorType::Palette:
        return 1;
    case TPngColorType::GrayscaleAlpha:
        return 2;
    case TPngColorType::RGB:
        return 3;
    case TPngColorType::RGBAlpha:
        return 4;
    }
    return 0;
}

// Header refuses what fails here, so Sample and To8 meet just the depths 1, 2, 4, 8 and 16, and
// samples smaller than a byte occur in one-channel images alone.
bool ValidDepth(TPngColorType type, int depth) {
    switch (type) {
    case TPngColorType::Grayscale:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case TPngColorType::Palette:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case TPngColorType::RGB:
    case TPngColorType::GrayscaleAlpha:
    case TPngColorType::RGBAlpha:
        return depth == 8 || depth == 16;
    }
    return false;
}

// Places a pass in the image: its pixel i of row r lies at X0 + i * DX, Y0 + r * DY.
struct TPass {
    std::uint32_t X0, Y0, DX, DY;
};

constexpr TPass Adam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
// An image without interlacing is one pass over all pixels, so the same loops serve both kinds.
constexpr TPass Progressive[1] = {{0, 0, 1, 1}};

// Pixels of a pass along one axis: positions start, start + step, ... below size.
std::uint32_t PassExtent(std::uint32_t size, std::uint32_t start, std::uint32_t step) {
    // The test keeps the unsigned subtraction from wrapping. Size 10, start 4, step 8 gives 13 / 8
    // = 1, the pixel at 4; size 4 gives none.
    return size > start ? (size - start + step - 1) / step : 0;
}

std::size_t RowBytes(std::uint32_t width, int bitsPerPixel) {
    // Rounds up to whole bytes: 10 pixels of 1 bit take 17 / 8 = 2. The product needs 64 bits, as
    // 2^26 pixels of 64 bits make 2^32.
    return static_cast<std::size_t>((std::uint64_t{width} * bitsPerPixel + 7) / 8);
}

// Picks the neighbour closest to a + b - c, where a is left, b above and c above left; ties go to
// a, then b. For 10, 20, 12 the estimate is 18, the distances are 8, 2 and 6, and the result is
// 20.
std::uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return static_cast<std::uint8_t>(a);
    }
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// Undoes the row filter in place; prev is the already unfiltered row above
// (all zeros for the first row of a pass).
void Unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prev, std::size_t size,
              std::size_t bpp) {
    // Filters work on bytes, not samples, and sums wrap modulo 256: 250 + 10 is stored as 4. bpp
    // is the distance to the matching byte of the pixel to the left.
    switch (filter) {
    case 0:
        break;
    case 1:
        // The first pixel has no left neighbour and stays as it is. The loop must ascend, because
        // it adds bytes that are already restored.
        for (std::size_t i = bpp; i < size; ++i) {
            row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
        }
        break;
    case 2:
        for (std::size_t i = 0; i < size; ++i) {
            row[i] = static_cast<std::uint8_t>(row[i] + prev[i]);
        }
        break;
    case 3:
        for (std::size_t i = 0; i < size; ++i) {
            const int left = i >= bpp ? row[i - bpp] : 0;
            // The sum is an int, so its ninth bit survives the halving: 200 and 100 average to
            // 150, where a byte sum would give 22.
            row[i] = static_cast<std::uint8_t>(row[i] + ((left + prev[i]) >> 1));
        }
        break;
    case 4:
        for (std::size_t i = 0; i < size; ++i) {
            const int left = i >= bpp ? row[i - bpp] : 0;
            // With left and upLeft both 0, Paeth returns the byte above, so the first pixel is
            // predicted from the row above alone.
            const int upLeft = i >= bpp ? prev[i - bpp] : 0;
            row[i] = static_cast<std::uint8_t>(row[i] + Paeth(left, prev[i], upLeft));
        }
        break;
    default:
        Fail("unknown row filter " + std::to_string(filter));
    }
}

// Owns zlib's state, so that it is freed also when Fail throws during inflation. Copying is
// disabled because two owners would end the same stream.
struct TInflater {
    z_stream Stream{};
    TInflater() {
        if (inflateInit(&Stream) != Z_OK) {
            Fail("the decompressor could not be started");
        }
    }
    ~TInflater() { inflateEnd(&Stream); }
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;
};

// Inflates the concatenated IDAT data until `expected` bytes have come out.
// The buffer grows with the data actually decompressed, never ahead of it.
std::vector<std::uint8_t> InflateImageData(const std::vector<std::span<const std::uint8_t>>& parts,
                                           std::size_t expected) {
    TInflater inflater;
    z_stream& zs = inflater.Stream;
    // Starts with at most 64 KiB, so a short file that claims a large image does not get the full
    // buffer at once.
    std::vector<std::uint8_t> raw(std::min<std::size_t>(expected, 1 << 16));
    std::size_t produced = 0;
    bool ended = false;
    for (const auto& part : parts) {
        // zlib declares its input pointer non-const but does not write through it. The size fits
        // uInt, since WalkChunks limits a chunk to 31 bits.
        zs.next_in = const_cast<Bytef*>(part.data());
        zs.avail_in = static_cast<uInt>(part.size());
        while (zs.avail_in > 0 && produced < expected && !ended) {
            if (produced == raw.size()) {
                // Doubles up to the expected size: 150000 bytes are reached through 65536 and
                // 131072. This may move the buffer, which is why next_out is set again before each
                // inflate.
                raw.resize(std::min(expected, raw.size() * 2));
            }
            // avail_out is narrower than size_t on 64-bit systems; the cap keeps the cast exact.
            const std::size_t room = std::min<std::size_t>(raw.size() - produced, 1u << 30);
            zs.next_out = raw.data() + produced;
            zs.avail_out = static_cast<uInt>(room);
            const int result = inflate(&zs, Z_NO_FLUSH);
            // inflate lowers avail_out by what it wrote, so the difference is the number of new
            // bytes.
            produced += room - zs.avail_out;
            if (result == Z_STREAM_END) {
                ended = true;
            } else if (result != Z_OK) {
                Fail("the compressed image data is corrupt");
            }
        }
        // A stream may span several IDAT chunks, so the end of a part ends nothing by itself;
        // zlib's state carries over to the next.
        if (produced == expected || ended) {
            break;
        }
    }
    // Past this check raw holds exactly the expected bytes, which is why Expand can walk it
    // without testing its offset.
    if (produced < expected) {
        Fail("the image data is incomplete");
    }
    return raw;
}

// Decodes one file, once: Run moves the finished image out of the object.
class TDecoder {
public:
    explicit TDecoder(std::span<const std::uint8_t> file) : FFile(file) {}

    TPngImageData Run() {
        if (FFile.size() < sizeof(PngSignature) ||
            std::memcmp(FFile.data(), PngSignature, sizeof(PngSignature)) != 0) {
            Fail("the PNG signature is missing");
        }
        WalkChunks();
        // The expected size depends on the header and the conversion on palette and colour key, so
        // all chunks must have been read by now.
        Expand(InflateImageData(FImageData, ExpectedRawSize()));
        return std::move(FImage);
    }

private:
    std::span<const std::uint8_t> FFile;
    TPngImageData FImage;
    bool FHaveHeader = false;
    bool FHavePalette = false;
    // Tells whether FKey counts. The key alone cannot, because 0 is a colour like any other.
    bool FHaveTransparency = false;
    std::uint16_t FKey[3] = {0, 0, 0}; // colour key of grey and RGB images
    std::vector<std::span<const std::uint8_t>> FImageData;

    void WalkChunks() {
        std::size_t pos = sizeof(PngSignature);
        bool idatEnded = false;
        for (;;) {
            // A chunk has 12 bytes besides its data: length, type and CRC, four each. pos never
            // passes the end, so the subtraction cannot wrap. A file without IEND ends up here
            // too.
            if (FFile.size() - pos < 12) {
                Fail("the file is truncated");
            }
            const std::uint8_t* at = FFile.data() + pos;
            const std::uint32_t length = ReadBE32(at);
            const std::uint8_t* type = at + 4;
            if (length > 0x7FFFFFFFu) {
                Fail("chunk length out of range");
            }
            if (!IsLetter(type[0]) || !IsLetter(type[1]) || !IsLetter(type[2]) ||
                !IsLetter(type[3])) {
                Fail("invalid chunk type");
            }
            // Compares with what is left instead of adding length to pos, which could overflow a
            // 32-bit size_t. It must precede the reads of the data and the CRC behind it.
            if (FFile.size() - pos - 12 < length) {
                Fail("the file is truncated in chunk " + ChunkName(type));
            }
            const std::uint8_t* data = at + 8;
            const std::uint32_t storedCrc = ReadBE32(data + length);
            // The CRC covers type and data but not the length field, hence the start at type and
            // the 4 extra bytes. The inner call yields zlib's starting value.
            const auto crc =
                static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), type, 4 + length));
            if (crc != storedCrc) {
                Fail("CRC error in chunk " + ChunkName(type));
            }
            // Moves on before the chunk is handled; an IHDR with 13 bytes of data takes pos from 8
            // to 33.
            pos += 12 + std::size_t{length};

            const std::uint32_t id = ReadBE32(type);
            const std::span<const std::uint8_t> body(data, length);
            if (!FHaveHeader && id != ChunkId("IHDR")) {
                Fail("the first chunk is not IHDR");
            }
            // Any other chunk after the first IDAT closes the run, even one that is otherwise
            // skipped.
            if (id != ChunkId("IDAT") && !FImageData.empty()) {
                idatEnded = true;
            }
            if (id == ChunkId("IHDR")) {
                Header(body);
            } else if (id == ChunkId("PLTE")) {
                Palette(body);
            } else if (id == ChunkId("tRNS")) {
                Transparency(body);
            } else if (id == ChunkId("IDAT")) {
                if (idatEnded) {
                    Fail("the IDAT chunks are not consecutive");
                }
                if (FImage.Header.ColorType == TPngColorType::Palette && !FHavePalette) {
                    Fail("the palette is missing");
                }
                FImageData.push_back(body);
            } else if (id == ChunkId("IEND")) {
                if (FImageData.empty()) {
                    Fail("the image data is missing");
                }
                return;
            } else if ((type[0] & 0x20) == 0) {
                // 0x20 is the lower-case bit of an ASCII letter. An upper-case first letter marks
                // a chunk the decoder must understand; others, such as tEXt, are passed over.
                Fail("unknown critical chunk " + ChunkName(type));
            }
        }
    }

    void Header(std::span<const std::uint8_t> body) {
        if (FHaveHeader) {
            Fail("more than one IHDR chunk");
        }
        if (body.size() != 13) {
            Fail("IHDR has the wrong length");
        }
        TPngHeader& h = FImage.Header;
        h.Width = ReadBE32(body.data());
        h.Height = ReadBE32(body.data() + 4);
        h.BitDepth = body[8];
        const std::uint8_t colorType = body[9];
        if (h.Width == 0 || h.Height == 0 || h.Width > 0x7FFFFFFFu || h.Height > 0x7FFFFFFFu) {
            Fail("image size out of range");
        }
        // Leaves 0, 2, 3, 4 and 6, the declared enumerators, so the cast below is always one of
        // them.
        if (colorType > 6 || colorType == 1 || colorType == 5) {
            Fail("unknown colour type " + std::to_string(colorType));
        }
        h.ColorType = static_cast<TPngColorType>(colorType);
        if (!ValidDepth(h.ColorType, h.BitDepth)) {
            Fail("bit depth " + std::to_string(h.BitDepth) + " is not allowed for colour type " +
                 std::to_string(colorType));
        }
        if (body[10] != 0 || body[11] != 0) {
            Fail("unknown compression or filter method");
        }
        if (body[12] > 1) {
            Fail("unknown interlace method");
        }
        h.Interlaced = body[12] == 1;
        // The product needs 64 bits: 65536 x 65536 would wrap to 0 in 32. An image of 8192 x 8192
        // is exactly at the limit and accepted.
        if (std::uint64_t{h.Width} * h.Height > MaxPngPixels) {
            Fail("the image is too large");
        }
        FHaveHeader = true;
        // The mode follows from the colour type without a look at the pixels, so it is ptmPartial
        // even if all alphas are 255. Transparency refuses tRNS for these types and cannot change
        // it.
        if (h.ColorType == TPngColorType::GrayscaleAlpha ||
            h.ColorType == TPngColorType::RGBAlpha) {
            FImage.TransparencyMode = TPngTransparencyMode::ptmPartial;
        }
    }

    void Palette(std::span<const std::uint8_t> body) {
        const TPngColorType type = FImage.Header.ColorType;
        if (FHavePalette || !FImageData.empty() || FHaveTransparency) {
            Fail("misplaced PLTE chunk");
        }
        if (type == TPngColorType::Grayscale || type == TPngColorType::GrayscaleAlpha) {
            Fail("a grey image must not have a palette");
        }
        // Three bytes make an entry, and a paletted image may not have more than its depth can
        // address: 4 at 2 bits, 16 at 4 bits.
        const std::size_t entries = body.size() / 3;
        if (body.size() % 3 != 0 || entries == 0 || entries > 256 ||
            (type == TPngColorType::Palette &&
             entries > (std::size_t{1} << FImage.Header.BitDepth))) {
            Fail("PLTE has the wrong length");
        }
        FHavePalette = true;
        if (type != TPngColorType::Palette) {
            return; // a suggestion for viewers with few colours; not needed here
        }
        FImage.Palette.resize(entries);
        for (std::size_t i = 0; i < entries; ++i) {
            FImage.Palette[i] = {body[3 * i], body[3 * i + 1], body[3 * i + 2], 255};
        }
    }

    void Transparency(std::span<const std::uint8_t> body) {
        const TPngColorType type = FImage.Header.ColorType;
        if (FHaveTransparency || !FImageData.empty()) {
            Fail("misplaced tRNS chunk");
        }
        FHaveTransparency = true;
        switch (type) {
        case TPngColorType::Palette: {
            if (!FHavePalette) {
                Fail("tRNS comes before PLTE");
            }
            // Fewer entries than the palette has are fine; the rest keep the alpha of 255 that
            // Palette gave them.
            if (body.size() > FImage.Palette.size()) {
                Fail("tRNS has more entries than the palette");
            }
            bool partial = false;
            bool clear = false;
            for (std::size_t i = 0; i < body.size(); ++i) {
                FImage.Palette[i].A = body[i];
                partial = partial || (body[i] != 0 && body[i] != 255);
                clear = clear || body[i] == 0;
            }
            // One alpha in between decides for ptmPartial: 0 and 255 give ptmBit, 0 and 128
            // ptmPartial, 255 alone ptmNone.
            FImage.TransparencyMode = partial ? TPngTransparencyMode::ptmPartial
                                      : clear ? TPngTransparencyMode::ptmBit
                                              : TPngTransparencyMode::ptmNone;
            break;
        }
        case TPngColorType::Grayscale:
            if (body.size() != 2) {
                Fail("tRNS has the wrong length");
            }
            // The key stays in the file's own sample range, because Convert compares it before
            // scaling to 8 bits.
            FKey[0] = ReadBE16(body.data());
            FImage.TransparencyMode = TPngTransparencyMode::ptmBit;
            break;
        case TPngColorType::RGB:
            if (body.size() != 6) {
                Fail("tRNS has the wrong length");
            }
            for (int c = 0; c < 3; ++c) {
                FKey[c] = ReadBE16(body.data() + 2 * c);
            }
            FImage.TransparencyMode = TPngTransparencyMode::ptmBit;
            break;
        case TPngColorType::GrayscaleAlpha:
        case TPngColorType::RGBAlpha:
            Fail("tRNS is not allowed for an image with an alpha channel");
        }
    }

    int BitsPerPixel() const { return Channels(FImage.Header.ColorType) * FImage.Header.BitDepth; }

    std::span<const TPass> Passes() const {
        if (FImage.Header.Interlaced) {
            return Adam7;
        }
        return Progressive;
    }

    // Adds one filter byte per row. An empty pass has no rows in the data, so it adds nothing: an
    // interlaced 1 x 1 grey image of 8 bits needs 2 bytes. Expand must skip the same passes, or
    // its offsets would drift.
    std::size_t ExpectedRawSize() const {
        const TPngHeader& h = FImage.Header;
        std::uint64_t total = 0;
        for (const TPass& pass : Passes()) {
            const std::uint32_t w = PassExtent(h.Width, pass.X0, pass.DX);
            const std::uint32_t rows = PassExtent(h.Height, pass.Y0, pass.DY);
            if (w > 0 && rows > 0) {
                total += std::uint64_t{rows} * (1 + RowBytes(w, BitsPerPixel()));
            }
        }
        return static_cast<std::size_t>(total);
    }

    static std::uint8_t To8(std::uint32_t sample, int depth) {
        // The factor is 255 divided by the largest sample, so full intensity stays full: 3 * 85
        // and 15 * 17 are both 255.
        switch (depth) {
        case 1:
            return static_cast<std::uint8_t>(sample * 255);
        case 2:
            return static_cast<std::uint8_t>(sample * 85);
        case 4:
            return static_cast<std::uint8_t>(sample * 17);
        case 8:
            return static_cast<std::uint8_t>(sample);
        default:
            // Adding half the divisor rounds to nearest: 32768 becomes 128. The largest sum,
            // 16744192, fits in 32 bits.
            return static_cast<std::uint8_t>((sample * 255 + 32767) / 65535);
        }
    }

    // Sample number `index` of a row, counting channels of all pixels.
    static std::uint32_t Sample(const std::uint8_t* row, std::size_t index, int depth) {
        if (depth == 8) {
            return row[index];
        }
        if (depth == 16) {
            return ReadBE16(row + 2 * index);
        }
        // Small samples are packed from the high bit down. At depth 2, sample 5 starts at bit 10,
        // so it is in byte 1 with a shift of 8 - 2 - 2 = 4.
        const std::size_t bit = index * depth;
        const int shift = 8 - depth - static_cast<int>(bit & 7);
        return (row[bit >> 3] >> shift) & ((1u << depth) - 1);
    }

    // Converts one pixel of an unfiltered row. x counts within the row of the pass, which in an
    // interlaced image is not the image column.
    TPngRGBA Convert(const std::uint8_t* row, std::uint32_t x) const {
        const TPngHeader& h = FImage.Header;
        const int depth = h.BitDepth;
        const std::size_t first = std::size_t{x} * Channels(h.ColorType);
        switch (h.ColorType) {
        case TPngColorType::Grayscale: {
            const std::uint32_t v = Sample(row, first, depth);
            const std::uint8_t g = To8(v, depth);
            const bool keyed = FHaveTransparency && v == (FKey[0] & ((1u << depth) - 1));
            return {g, g, g, static_cast<std::uint8_t>(keyed ? 0 : 255)};
        }
        case TPngColorType::RGB: {
            std::uint32_t v[3];
            for (int c = 0; c < 3; ++c) {
                v[c] = Sample(row, first + c, depth);
            }
            // Compares unscaled samples: at 16 bits, colours that To8 would make equal are still
            // told apart.
            const bool keyed =
                FHaveTransparency && v[0] == FKey[0] && v[1] == FKey[1] && v[2] == FKey[2];
            return {To8(v[0], depth), To8(v[1], depth), To8(v[2], depth),
                    static_cast<std::uint8_t>(keyed ? 0 : 255)};
        }
        case TPngColorType::Palette: {
            const std::uint32_t index = Sample(row, first, depth);
            // The depth can address more entries than the palette has: with 3 colours at 2 bits,
            // index 3 is caught here.
            if (index >= FImage.Palette.size()) {
                Fail("palette index out of range");
            }
            return FImage.Palette[index];
        }
        case TPngColorType::GrayscaleAlpha: {
            const std::uint8_t g = To8(Sample(row, first, depth), depth);
            return {g, g, g, To8(Sample(row, first + 1, depth), depth)};
        }
        case TPngColorType::RGBAlpha:
            return {To8(Sample(row, first, depth), depth),
                    To8(Sample(row, first + 1, depth), depth),
                    To8(Sample(row, first + 2, depth), depth),
                    To8(Sample(row, first + 3, depth), depth)};
        }
        return {};
    }

    // Takes the buffer by value because the rows are unfiltered in place.
    void Expand(std::vector<std::uint8_t> raw) {
        const TPngHeader& h = FImage.Header;
        FImage.Pixels.assign(std::size_t{h.Width} * h.Height, TPngRGBA{});
        // Below 8 bits per pixel the division gives 0, and the filters then look back one whole
        // byte. RGBA of 16 bits gives 8.
        const std::size_t bpp = std::max(1, BitsPerPixel() / 8);
        std::size_t offset = 0;
        for (const TPass& pass : Passes()) {
            const std::uint32_t w = PassExtent(h.Width, pass.X0, pass.DX);
            const std::uint32_t rows = PassExtent(h.Height, pass.Y0, pass.DY);
            if (w == 0 || rows == 0) {
                continue;
            }
            const std::size_t rowBytes = RowBytes(w, BitsPerPixel());
            // Filtering starts afresh in each pass, so its first row sees zeros above and not the
            // last row of the pass before.
            const std::vector<std::uint8_t> zeros(rowBytes, 0);
            const std::uint8_t* prev = zeros.data();
            for (std::uint32_t r = 0; r < rows; ++r) {
                std::uint8_t* row = raw.data() + offset + 1;
                Unfilter(raw[offset], row, prev, rowBytes, bpp);
                const std::uint32_t y = pass.Y0 + r * pass.DY;
                for (std::uint32_t i = 0; i < w; ++i) {
                    const std::uint32_t x = pass.X0 + i * pass.DX;
                    // Spreads the pass over the image: in the second Adam7 pass, pixel 1 of row 0
                    // lands at x = 4 + 8 = 12, y = 0.
                    FImage.Pixels[std::size_t{y} * h.Width + x] = Convert(row, i);
                }
                // Points into raw, which is not resized here, at bytes Unfilter has already
                // restored, as the next row needs them.
                prev = row;
                offset += 1 + rowBytes;
            }
        }
    }
};

} // namespace

// The result owns its pixels and palette, so the file's bytes can go once this returns.
TPngImageData DecodePng(std::span<const std::uint8_t> file) {
    return TDecoder(file).Run();
}

} // namespace platform
