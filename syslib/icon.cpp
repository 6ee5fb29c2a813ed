/*
 * Turns an icon handle into the bytes of an .ico file. SaveToFile has ReadIconImage copy the
 * handle's bitmaps into plain row buffers, fills in the alpha bytes from the mask if none are set,
 * then builds the headers and both pixel blocks in memory and writes them with one call. Rows stay
 * bottom-up from reading to writing, so the same row index means the same line in color and mask.
 * The handle belongs to the object, which destroys it on replacement and at its own end.
 */
#include "syslib/icon.h"

#include "syslib/win_handles.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace tesk {

namespace {

// Reads a bitmap as bottom-up rows of the given bit depth, each row padded to 32 bits.
std::vector<std::uint8_t> BitmapBits(HDC dc, HBITMAP bitmap, int width, int height, int bits) {
    // Room for two colors follows the header because GetDIBits also writes a color table for a
    // 1-bit image; a bare header would be overrun.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[2];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bits);
    info.header.biCompression = BI_RGB;
    // Bits are rounded up to whole 32-bit units: 48 pixels at 1 bit give (48 + 31) / 32 = 2 units,
    // so 8 bytes a row.
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    std::vector<std::uint8_t> pixels(stride * height);
    if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                  reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) != height)
        throw std::runtime_error("The icon image cannot be read.");
    return pixels;
}

// Appends the value's bytes in memory order, which on Windows is the little-endian order the
// format wants. Calls with a literal name the type, since a bare 0 would go out as a four-byte
// int.
template <typename T>
void Put(std::vector<std::uint8_t>& out, T value) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

struct TIconImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Color; // 32-bit rows
    std::vector<std::uint8_t> Mask;  // 1-bit rows
};

TIconImage ReadIconImage(HICON icon) {
    ICONINFO iconInfo{};
    if (!GetIconInfo(icon, &iconInfo))
        throw std::runtime_error("The icon image cannot be read.");
    // The bitmaps are copies made for the caller.
    const TGdiObject<HBITMAP> maskBitmap(iconInfo.hbmMask);
    // Null for a monochrome icon, which decides the height and the way the pixels are read below.
    const TGdiObject<HBITMAP> colorBitmap(iconInfo.hbmColor);
    BITMAP maskShape{};
    GetObjectW(maskBitmap.Get(), sizeof(maskShape), &maskShape);
    TIconImage image;
    const int width = image.Width = maskShape.bmWidth;
    // A monochrome icon keeps image and mask one above the other in its mask bitmap.
    const int height = image.Height = colorBitmap ? maskShape.bmHeight : maskShape.bmHeight / 2;
    const TClientDc screen(nullptr);
    if (colorBitmap) {
        image.Color = BitmapBits(screen.Dc(), colorBitmap.Get(), width, height, 32);
        image.Mask = BitmapBits(screen.Dc(), maskBitmap.Get(), width, height, 1);
        return image;
    }
    // Drawn onto a 32-bit surface: the mask's upper half tells what is transparent.
    std::vector<std::uint8_t> both =
        BitmapBits(screen.Dc(), maskBitmap.Get(), width, 2 * height, 1);
    const size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    // Bottom-up rows put the bitmap's lower half, the image, first and the mask second. At 32 by
    // 32 the image takes bytes 0 to 127 and the mask 128 to 255.
    image.Mask.assign(both.begin() + maskStride * height, both.end());
    image.Color.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The highest bit is the leftmost pixel: x = 10 is bit 0x20 of the row's byte 1.
            const bool white = both[y * maskStride + x / 8] & (0x80 >> (x % 8));
            std::uint8_t* pixel = &image.Color[(static_cast<size_t>(y) * width + x) * 4];
            // Only blue, green and red are set. The fourth byte stays 0, so SaveToFile sees no
            // alpha and derives it from the mask.
            std::memset(pixel, white ? 0xFF : 0x00, 3);
        }
    return image;
}

} // namespace

TIcon::~TIcon() {
    SetHandle(nullptr);
}

// Passing the handle already held keeps it alive; passing null frees it and leaves the icon empty.
void TIcon::SetHandle(HICON handle) {
    if (FHandle && FHandle != handle)
        DestroyIcon(FHandle);
    FHandle = handle;
}

void TIcon::SaveToFile(const std::wstring& fileName) const {
    if (!FHandle)
        throw std::runtime_error("There is no icon to save.");
    TIconImage image = ReadIconImage(FHandle);
    const int width = image.Width;
    const int height = image.Height;
    std::vector<std::uint8_t>& color = image.Color;
    const std::vector<std::uint8_t>& mask = image.Mask;

    // Icons without an alpha channel get theirs from the mask.
    bool hasAlpha = false;
    // Alpha is the last of each pixel's four bytes. A single non-zero one means the channel is in
    // use and must be kept as it is.
    for (size_t i = 3; i < color.size(); i += 4)
        hasAlpha = hasAlpha || color[i] != 0;
    if (!hasAlpha) {
        const size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool clear = mask[y * maskStride + x / 8] & (0x80 >> (x % 8));
                color[(static_cast<size_t>(y) * width + x) * 4 + 3] = clear ? 0 : 0xFF;
            }
    }

    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = 2 * height; // image and mask
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    const DWORD imageSize = static_cast<DWORD>(sizeof(header) + color.size() + mask.size());

    std::vector<std::uint8_t> out;
    Put<std::uint16_t>(out, 0); // reserved
    Put<std::uint16_t>(out, 1); // icon
    Put<std::uint16_t>(out, 1); // one image
    // The size fields are one byte wide, and the format writes 256 as 0.
    Put<std::uint8_t>(out, static_cast<std::uint8_t>(width >= 256 ? 0 : width));
    Put<std::uint8_t>(out, static_cast<std::uint8_t>(height >= 256 ? 0 : height));
    Put<std::uint8_t>(out, 0);  // no palette
    Put<std::uint8_t>(out, 0);  // reserved
    Put<std::uint16_t>(out, 1); // planes
    Put<std::uint16_t>(out, 32);
    Put<std::uint32_t>(out, imageSize);
    // Where the image data starts: the three 16-bit fields make 6 bytes and the directory entry
    // 16, so a field added above would shift it.
    Put<std::uint32_t>(out, 6 + 16);
    Put(out, header);
    out.insert(out.end(), color.begin(), color.end());
    out.insert(out.end(), mask.begin(), mask.end());

    // The bytes are complete before the file is opened, so an icon that cannot be read leaves an
    // existing file untouched.
    const TFileHandle file(CreateFileW(fileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        throw std::runtime_error("The icon file cannot be written.");
    DWORD written = 0;
    if (!WriteFile(file.Get(), out.data(), static_cast<DWORD>(out.size()), &written, nullptr) ||
        written != out.size())
        throw std::runtime_error("The icon file cannot be written.");
}

} // namespace tesk
