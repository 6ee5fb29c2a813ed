/*
 * Holds a decoded PNG and turns it into bitmaps. The loads end in LoadFromBuffer, which decodes
 * and passes the result to Replace. Draw and DrawTransparent use the bitmap that Premultiplied
 * builds on first need and keeps, while AssignTo works from the straight pixels. The cache mirrors
 * FImage, so code that changes a loaded image must also reset it.
 */
#include <windows.h>

#include "platform/png_picture.h"

namespace platform {

void TPngImage::Replace(TPngImageData image) {
    FImage = std::move(image);
    // Dropped before Changed, so that a redraw it sets off builds a bitmap of the new image.
    FPremultiplied.reset();
    Changed();
}

void TPngImage::LoadFromBuffer(std::span<const std::uint8_t> data) {
    // Decoding comes first: if it throws, Replace is not reached.
    Replace(DecodePng(data));
}

void TPngImage::LoadFromFile(const std::wstring& fileName) {
    LoadFromBuffer(ReadGraphicFile(fileName));
}

void TPngImage::LoadFromResourceName(HINSTANCE instance, const std::wstring& name) {
    LoadFromBuffer(FindResourceBytes(instance, name.c_str()));
}

void TPngImage::LoadFromResourceID(HINSTANCE instance, int id) {
    LoadFromBuffer(FindResourceBytes(instance, MAKEINTRESOURCEW(id)));
}

void TPngImage::AssignTo(TBitmap& bitmap) const {
    const bool opaque = FImage.TransparencyMode == TPngTransparencyMode::ptmNone;
    // Emptied first, so the format changes while there are no old pixels.
    bitmap.SetSize(0, 0);
    bitmap.SetPixelFormat(opaque ? TPixelFormat::pf24bit : TPixelFormat::pf32bit);
    bitmap.SetAlphaFormat(opaque ? TAlphaFormat::afIgnored : TAlphaFormat::afDefined);
    bitmap.SetSize(GetWidth(), GetHeight());
    const int bytes = opaque ? 3 : 4;
    for (int y = 0; y < GetHeight(); ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < GetWidth(); ++x, row += bytes) {
            const TPngRGBA& p = Pixel(x, y);
            row[0] = p.B;
            row[1] = p.G;
            row[2] = p.R;
            if (!opaque) {
                row[3] = p.A;
            }
        }
    }
}

TBitmap& TPngImage::Premultiplied() {
    if (!FPremultiplied) {
        auto bitmap = std::make_unique<TBitmap>(GetWidth(), GetHeight(), TPixelFormat::pf32bit);
        bitmap->SetAlphaFormat(TAlphaFormat::afPremultiplied);
        for (int y = 0; y < GetHeight(); ++y) {
            std::uint8_t* row = bitmap->ScanLine(y);
            for (int x = 0; x < GetWidth(); ++x, row += 4) {
                const TPngRGBA& p = Pixel(x, y);
                // Integer division rounds down: 200 at alpha 128 gives 100.
                row[0] = static_cast<std::uint8_t>(p.B * p.A / 255);
                row[1] = static_cast<std::uint8_t>(p.G * p.A / 255);
                row[2] = static_cast<std::uint8_t>(p.R * p.A / 255);
                row[3] = p.A;
            }
        }
        FPremultiplied = std::move(bitmap);
    }
    return *FPremultiplied;
}

void TPngImage::Draw(TCanvas& canvas, const TRect& rect) {
    if (!GetEmpty()) {
        Premultiplied().Draw(canvas, rect);
    }
}

void TPngImage::DrawTransparent(TCanvas& canvas, const TRect& rect, std::uint8_t opacity) {
    if (!GetEmpty()) {
        Premultiplied().DrawTransparent(canvas, rect, opacity);
    }
}

std::unique_ptr<TGraphic> TPngImage::Clone() const {
    auto copy = std::make_unique<TPngImage>();
    // The cache is not copied; the clone builds its own when drawn.
    copy->FImage = FImage;
    copy->FTransparent = FTransparent;
    return copy;
}

} // namespace platform
