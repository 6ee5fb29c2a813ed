#pragma once
// Bitmaps: 24- and 32-bit device-independent sections with direct pixel
// access, or device-dependent ones in the screen's format; each has a canvas
// on a memory DC made on first use.

#include <windows.h>

#include "platform/canvas.h"
#include "platform/picture.h"

#include <cstdint>
#include <memory>

namespace platform {

enum class TPixelFormat { pfDevice, pf24bit, pf32bit };

// How the fourth byte of 32-bit pixels is read when drawing: not at all,
// as straight alpha, or as alpha that the colours are already multiplied by.
enum class TAlphaFormat { afIgnored, afDefined, afPremultiplied };

enum class TBitmapHandleType { bmDIB, bmDDB };

// Where the colour that a transparent bitmap leaves out comes from.
enum class TTransparentMode { tmAuto, tmFixed };

// Also persistent, so a bitmap property can be read, written and copied by name.
class TBitmap : public TGraphic, public TPersistent {
public:
    TBitmap();
    TBitmap(int width, int height, TPixelFormat format = TPixelFormat::pf32bit);
    ~TBitmap() override;

    // Copies size, format, alpha format, transparency and pixels.
    void Assign(const TBitmap& source);
    // Another bitmap, or nothing (empties the bitmap).
    void Assign(const TPersistent* source) override;
    std::unique_ptr<TGraphic> Clone() const override;

    int GetWidth() const override { return FWidth; }
    int GetHeight() const override { return FHeight; }
    void SetWidth(int width) { SetSize(width, FHeight); }
    void SetHeight(int height) { SetSize(FWidth, height); }
    // The pixels at the top left are kept, new ones are zero. Negative sizes
    // count as 0. The same size does nothing (no new allocation).
    void SetSize(int width, int height);

    TPixelFormat GetPixelFormat() const { return FPixelFormat; }
    // Converts the pixels; pfDevice makes a device-dependent bitmap.
    void SetPixelFormat(TPixelFormat format);
    TAlphaFormat GetAlphaFormat() const { return FAlphaFormat; }
    // Only says how pixels are read; they are not converted.
    void SetAlphaFormat(TAlphaFormat format);
    TBitmapHandleType GetHandleType() const {
        return FPixelFormat == TPixelFormat::pfDevice ? TBitmapHandleType::bmDDB
                                                      : TBitmapHandleType::bmDIB;
    }

    // Null while the bitmap is empty.
    HBITMAP GetHandle() const { return FHandle; }
    TCanvas& GetCanvas();

    // Row y (0 is the top row) of a device-independent bitmap, after pending
    // GDI drawing has finished; a device-dependent bitmap becomes a 32-bit
    // one first. Rows are stored bottom-up, so ScanLine(y + 1) lies
    // ScanLineStride() bytes (a negative number) from ScanLine(y).
    std::uint8_t* ScanLine(int y);
    int ScanLineStride() const;
    // Bytes of one row, padded to a multiple of 4.
    int BytesPerScanLine() const;

    TTransparentMode GetTransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode mode);
    // With tmAuto the colour of the bottom-left pixel.
    TColor GetTransparentColor();
    // Switches to tmFixed.
    void SetTransparentColor(TColor color);

    bool SupportsPartialTransparency() const override {
        return FPixelFormat == TPixelFormat::pf32bit && FAlphaFormat != TAlphaFormat::afIgnored;
    }
    void Draw(TCanvas& canvas, const TRect& rect) override;
    void DrawTransparent(TCanvas& canvas, const TRect& rect, std::uint8_t opacity) override;

    // Number of bitmaps allocated by SetSize and SetPixelFormat so far, for
    // checks that buffers are not remade needlessly.
    static long AllocationCount();

private:
    class TBitmapCanvas;
    friend class TBitmapCanvas;

    void Reallocate(int width, int height, TPixelFormat format);
    void BlendInto(TCanvas& canvas, const TRect& rect, std::uint8_t opacity, bool perPixel);
    void NotifyCanvasChanged() { Changed(); }

    int FWidth = 0;
    int FHeight = 0;
    TPixelFormat FPixelFormat = TPixelFormat::pfDevice;
    TAlphaFormat FAlphaFormat = TAlphaFormat::afIgnored;
    TTransparentMode FTransparentMode = TTransparentMode::tmAuto;
    TColor FTransparentColor = clDefault;
    HBITMAP FHandle = nullptr;
    std::uint8_t* FBits = nullptr; // bottom row first; null for a DDB
    std::unique_ptr<TBitmapCanvas> FCanvas;
};

} // namespace platform
