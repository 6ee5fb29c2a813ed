#include "syslib/icon.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace tesk {

namespace {

// Reads a bitmap as bottom-up rows of the given bit depth, each row padded to 32 bits.
std::vector<std::uint8_t> BitmapBits(HDC dc, HBITMAP bitmap, int width, int height, int bits) {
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
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    std::vector<std::uint8_t> pixels(stride * height);
    if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                  reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) != height)
        throw std::runtime_error("The icon image cannot be read.");
    return pixels;
}

template <typename T>
void Put(std::vector<std::uint8_t>& out, T value) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

} // namespace

TIcon::~TIcon() {
    SetHandle(nullptr);
}

void TIcon::SetHandle(HICON handle) {
    if (FHandle && FHandle != handle)
        DestroyIcon(FHandle);
    FHandle = handle;
}

void TIcon::SaveToFile(const std::wstring& fileName) const {
    if (!FHandle)
        throw std::runtime_error("There is no icon to save.");
    ICONINFO iconInfo{};
    if (!GetIconInfo(FHandle, &iconInfo))
        throw std::runtime_error("The icon image cannot be read.");
    BITMAP maskShape{};
    GetObjectW(iconInfo.hbmMask, sizeof(maskShape), &maskShape);
    const int width = maskShape.bmWidth;
    // A monochrome icon keeps image and mask one above the other in its mask bitmap.
    const int height = iconInfo.hbmColor ? maskShape.bmHeight : maskShape.bmHeight / 2;

    std::vector<std::uint8_t> color;
    std::vector<std::uint8_t> mask;
    HDC dc = GetDC(nullptr);
    try {
        if (iconInfo.hbmColor) {
            color = BitmapBits(dc, iconInfo.hbmColor, width, height, 32);
            mask = BitmapBits(dc, iconInfo.hbmMask, width, height, 1);
        } else {
            // Drawn onto a 32-bit surface: the mask's upper half tells what is transparent.
            std::vector<std::uint8_t> both = BitmapBits(dc, iconInfo.hbmMask, width, 2 * height, 1);
            const size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
            mask.assign(both.begin() + maskStride * height, both.end());
            std::vector<std::uint8_t> image(both.begin(), both.begin() + maskStride * height);
            color.resize(static_cast<size_t>(width) * height * 4);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const bool white = image[y * maskStride + x / 8] & (0x80 >> (x % 8));
                    std::uint8_t* pixel = &color[(static_cast<size_t>(y) * width + x) * 4];
                    std::memset(pixel, white ? 0xFF : 0x00, 3);
                }
        }
    } catch (...) {
        ReleaseDC(nullptr, dc);
        DeleteObject(iconInfo.hbmMask);
        if (iconInfo.hbmColor)
            DeleteObject(iconInfo.hbmColor);
        throw;
    }
    ReleaseDC(nullptr, dc);
    DeleteObject(iconInfo.hbmMask);
    if (iconInfo.hbmColor)
        DeleteObject(iconInfo.hbmColor);

    // Icons without an alpha channel get theirs from the mask.
    bool hasAlpha = false;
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
    Put<std::uint8_t>(out, static_cast<std::uint8_t>(width >= 256 ? 0 : width));
    Put<std::uint8_t>(out, static_cast<std::uint8_t>(height >= 256 ? 0 : height));
    Put<std::uint8_t>(out, 0);  // no palette
    Put<std::uint8_t>(out, 0);  // reserved
    Put<std::uint16_t>(out, 1); // planes
    Put<std::uint16_t>(out, 32);
    Put<std::uint32_t>(out, imageSize);
    Put<std::uint32_t>(out, 6 + 16);
    Put(out, header);
    out.insert(out.end(), color.begin(), color.end());
    out.insert(out.end(), mask.begin(), mask.end());

    HANDLE file = CreateFileW(fileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("The icon file cannot be written.");
    DWORD written = 0;
    const BOOL ok = WriteFile(file, out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok || written != out.size())
        throw std::runtime_error("The icon file cannot be written.");
}

} // namespace tesk
