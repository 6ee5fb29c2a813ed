#pragma once
// The PNG image as a graphic: decoded by our own decoder, drawn with its
// alpha through a premultiplied 32-bit bitmap and AlphaBlend.

#include <windows.h>

#include "platform/bitmap.h"
#include "platform/picture.h"
#include "platform/png_decoder.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

class TPngImage : public TGraphic {
public:
    TPngImage() = default;

    // Each load either replaces the image or, on EPngError (a damaged or
    // truncated file) or EInvalidGraphic (no file, no resource), keeps it.
    void LoadFromBuffer(std::span<const std::uint8_t> data) override;
    void LoadFromFile(const std::wstring& fileName);
    // An RCDATA resource of the module.
    void LoadFromResourceName(HINSTANCE instance, const std::wstring& name);
    void LoadFromResourceID(HINSTANCE instance, int id);

    int GetWidth() const override { return static_cast<int>(FImage.Header.Width); }
    int GetHeight() const override { return static_cast<int>(FImage.Header.Height); }
    const TPngHeader& GetHeader() const { return FImage.Header; }
    TPngTransparencyMode GetTransparencyMode() const { return FImage.TransparencyMode; }
    // True when any pixel is not fully opaque.
    bool GetTransparent() const override {
        return FImage.TransparencyMode != TPngTransparencyMode::ptmNone;
    }
    bool SupportsPartialTransparency() const override { return true; }
    // Palette entries with their alpha; empty unless the image is paletted.
    const std::vector<TPngRGBA>& GetPalette() const { return FImage.Palette; }
    // Straight RGBA, 8 bits a channel, whatever the file's depth.
    const TPngRGBA& Pixel(int x, int y) const {
        return FImage.Pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    }

    // The plain conversion: a 24-bit bitmap for an opaque image, else a 32-bit
    // one with straight alpha (afDefined).
    void AssignTo(TBitmap& bitmap) const;

    void Draw(TCanvas& canvas, const TRect& rect) override;
    void DrawTransparent(TCanvas& canvas, const TRect& rect, std::uint8_t opacity) override;
    std::unique_ptr<TGraphic> Clone() const override;

private:
    void Replace(TPngImageData image);
    TBitmap& Premultiplied();

    TPngImageData FImage;
    std::unique_ptr<TBitmap> FPremultiplied; // made on first draw
};

} // namespace platform
