/*
 * Keeps an image in a GDI bitmap that is either a device bitmap, reachable through a DC alone, or
 * a DIB section whose bytes FBits points to. Changes of size or format go through Reallocate,
 * which makes the new bitmap, copies the common top left part, swaps it into the canvas's DC and
 * then deletes the old one. The canvas is made on demand and works on the same bitmap, so GDI's
 * queued drawing is flushed before the bytes are touched directly. Drawing onto another canvas
 * picks between alpha blending, a transparent colour and a plain stretch.
 */
#include <windows.h>

#include "platform/bitmap.h"

#include "syslib/win_handles.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

// Counts bitmaps made since the program started; deleting one does not lower it.
std::atomic<long> Allocations{0};

// Every format but pf24bit counts as 32 bits. For pfDevice that is an assumption used in size
// sums, not the screen's real depth.
int BitsPerPixel(TPixelFormat format) {
    return format == TPixelFormat::pf24bit ? 24 : 32;
}

EOutOfResources NoBitmapOf(int width, int height) {
    return EOutOfResources("Out of system resources: no bitmap of " + std::to_string(width) +
                           " x " + std::to_string(height) + " pixels could be created");
}

// Rows are padded to a multiple of four bytes, as GDI lays them out: 5 pixels of 24 bits need 15
// bytes and take (120 + 31) / 32 * 4 = 16.
int RowBytes(int width, TPixelFormat format) {
    return ((width * BitsPerPixel(format) + 31) / 32) * 4;
}

// A memory DC holding one bitmap for the length of a copy.
class TScratchDC {
public:
    explicit TScratchDC(HBITMAP bitmap) : FDC(Made()), FBitmap(FDC.Dc(), bitmap) {}
    HDC Get() const { return FDC.Dc(); }

private:
    // The check comes before FBitmap is built, so nothing is selected into a DC that could not be
    // made.
    static tesk::TMemoryDc Made() {
        tesk::TMemoryDc dc(nullptr);
        if (!dc)
            throw EOutOfResources("Out of system resources: no device context could be created");
        return dc;
    }

    // The order of these two matters: FDC is built first and destroyed last, so it exists for the
    // whole life of the selection.
    tesk::TMemoryDc FDC;
    tesk::TSelectObject FBitmap;
};

} // namespace

// The canvas of a bitmap: a memory DC made on first use, with the bitmap
// selected into it; drawing on it counts as a change of the bitmap.
class TBitmap::TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap& owner) : FOwner(owner) {}
    // The original bitmap goes back in before the DC is deleted, which frees the owner's bitmap
    // for deletion. The handle is cleared last, so that the base class is not left with a deleted
    // DC.
    ~TBitmapCanvas() override {
        if (FDC != nullptr) {
            DeselectObjects();
            SelectObject(FDC, FOldBitmap);
            DeleteDC(FDC);
            SetHandleRaw(nullptr);
        }
    }

    // Null until the canvas is first used; asking does not create the DC.
    HDC ExistingDC() const { return FDC; }

    // Puts another bitmap (or none) into the DC, before the old one is deleted.
    void Rebind(HBITMAP bitmap) {
        if (FDC != nullptr) {
            // With no new bitmap the DC gets its original one back, since a DC cannot be left
            // without a bitmap.
            SelectObject(FDC, bitmap != nullptr ? bitmap : FOldBitmap);
        }
    }

    void Changed() override {
        TCanvas::Changed();
        FOwner.NotifyCanvasChanged();
    }

protected:
    void CreateHandle() override {
        FDC = CreateCompatibleDC(nullptr);
        if (FDC == nullptr) {
            throw EOutOfResources("Out of system resources: no device context could be created");
        }
        // An empty owner has nothing to select, but the DC's own bitmap is remembered all the
        // same, for Rebind and the destructor to put back.
        FOldBitmap = FOwner.FHandle != nullptr ? SelectObject(FDC, FOwner.FHandle)
                                               : GetCurrentObject(FDC, OBJ_BITMAP);
        SetHandleRaw(FDC);
    }

private:
    TBitmap& FOwner;
    HDC FDC = nullptr;
    HGDIOBJ FOldBitmap = nullptr;
};

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format) {
    Reallocate(width, height, format);
}

TBitmap::~TBitmap() {
    FCanvas.reset(); // takes the bitmap out of the DC before it is deleted
    if (FHandle != nullptr) {
        DeleteObject(FHandle);
    }
}

long TBitmap::AllocationCount() {
    return Allocations.load();
}

// Does not call Changed; that is left to the callers. If the new bitmap is refused or cannot be
// created, the old one and all fields are still as they were, because they are replaced at the
// end.
void TBitmap::Reallocate(int width, int height, TPixelFormat format) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    HBITMAP created = nullptr;
    std::uint8_t* bits = nullptr;
    // Without an area no bitmap is made: the handle stays null, while the width and height are
    // still recorded.
    if (width > 0 && height > 0) {
        // GDI sizes a bitmap's pixels in 32 bits; a larger one is refused here rather than
        // handed to a system that may wrap the size round and give too few bytes.
        const long long rowBytes =
            (static_cast<long long>(width) * BitsPerPixel(format) + 31) / 32 * 4;
        // For example, 30000 x 30000 pixels of 32 bits come to 3,600,000,000 bytes, above the
        // limit of 2,147,483,647. The sum is done in 64 bits so that it does not overflow itself.
        if (rowBytes * height > std::numeric_limits<int>::max()) {
            throw NoBitmapOf(width, height);
        }
        // A device bitmap leaves bits null, and the other methods tell the two kinds apart by
        // that. Its first contents are undefined, hence the fill with black.
        if (format == TPixelFormat::pfDevice) {
            HDC screen = GetDC(nullptr);
            created = CreateCompatibleBitmap(screen, width, height);
            ReleaseDC(nullptr, screen);
            if (created != nullptr) {
                TScratchDC dc(created);
                PatBlt(dc.Get(), 0, 0, width, height, BLACKNESS);
            }
        } else {
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = width;
            info.bmiHeader.biHeight = height; // positive: bottom row first
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = static_cast<WORD>(BitsPerPixel(format));
            info.bmiHeader.biCompression = BI_RGB;
            void* memory = nullptr;
            created = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
            bits = static_cast<std::uint8_t*>(memory);
        }
        if (created == nullptr) {
            throw NoBitmapOf(width, height);
        }
        ++Allocations;
    }

    if (FHandle != nullptr && created != nullptr) {
        const int w = std::min(width, FWidth);
        const int h = std::min(height, FHeight);
        // GDI may still hold drawing calls in its batch; they must reach the old bitmap before its
        // bytes are read.
        GdiFlush();
        if (bits != nullptr && FBits != nullptr && format == FPixelFormat) {
            // Row by row, so that the fourth byte of 32-bit pixels survives.
            const int oldRow = RowBytes(FWidth, FPixelFormat);
            const int newRow = RowBytes(width, format);
            const std::size_t bytes = std::size_t(w) * BitsPerPixel(format) / 8;
            for (int y = 0; y < h; ++y) {
                // Rows are stored bottom first, so line y sits at height - 1 - y. Growing from 2
                // to 4 rows moves the top line from stored row 1 to row 3, which keeps the picture
                // at the top left.
                std::memcpy(bits + std::size_t(height - 1 - y) * newRow,
                            FBits + std::size_t(FHeight - 1 - y) * oldRow, bytes);
            }
        } else {
            TScratchDC target(created);
            // A bitmap can be selected into one DC at a time, so when the canvas already holds the
            // old one, the copy must read from the canvas's DC.
            if (FCanvas && FCanvas->ExistingDC() != nullptr) {
                BitBlt(target.Get(), 0, 0, w, h, FCanvas->ExistingDC(), 0, 0, SRCCOPY);
            } else {
                TScratchDC source(FHandle);
                BitBlt(target.Get(), 0, 0, w, h, source.Get(), 0, 0, SRCCOPY);
            }
            GdiFlush();
        }
    }
    if (FCanvas) {
        FCanvas->Rebind(created);
    }
    if (FHandle != nullptr) {
        DeleteObject(FHandle);
    }
    FHandle = created;
    FBits = bits;
    FWidth = width;
    FHeight = height;
    FPixelFormat = format;
}

void TBitmap::SetSize(int width, int height) {
    // Clamping comes before the comparison, so a negative size on an empty 0 by 0 bitmap counts as
    // no change.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == FWidth && height == FHeight) {
        return;
    }
    Reallocate(width, height, FPixelFormat);
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == FPixelFormat) {
        return;
    }
    Reallocate(FWidth, FHeight, format);
    Changed();
}

// Changes how the fourth byte is read when blending; the pixels are not converted.
void TBitmap::SetAlphaFormat(TAlphaFormat format) {
    if (format != FAlphaFormat) {
        FAlphaFormat = format;
        Changed();
    }
}

// The same canvas serves through later changes of size and format, since Reallocate just puts the
// new bitmap into its DC.
TCanvas& TBitmap::GetCanvas() {
    if (!FCanvas) {
        FCanvas = std::make_unique<TBitmapCanvas>(*this);
    }
    return *FCanvas;
}

int TBitmap::BytesPerScanLine() const {
    return RowBytes(FWidth, FPixelFormat);
}

// Negative because the rows are stored bottom first: adding it to the address of line y gives line
// y + 1.
int TBitmap::ScanLineStride() const {
    return -BytesPerScanLine();
}

std::uint8_t* TBitmap::ScanLine(int y) {
    if (y < 0 || y >= FHeight || FHandle == nullptr) {
        throw std::out_of_range("Scan line index out of range");
    }
    // A device bitmap has no bytes to point to, so asking for a line turns it into a 32-bit one
    // for good and reports a change. The pointer returned holds until the next change of size or
    // format.
    if (FBits == nullptr) {
        SetPixelFormat(TPixelFormat::pf32bit);
    }
    GdiFlush();
    return FBits + std::size_t(FHeight - 1 - y) * BytesPerScanLine();
}

void TBitmap::SetTransparentMode(TTransparentMode mode) {
    if (mode != FTransparentMode) {
        FTransparentMode = mode;
        Changed();
    }
}

// Unless a fixed colour was set, the bottom left pixel decides, so the answer can change with the
// picture.
TColor TBitmap::GetTransparentColor() {
    if (FTransparentMode == TTransparentMode::tmFixed) {
        return FTransparentColor;
    }
    if (GetEmpty()) {
        return clDefault;
    }
    return GetCanvas().GetPixel(0, FHeight - 1);
}

// Choosing a colour also switches to the fixed mode, so the corner pixel no longer counts.
void TBitmap::SetTransparentColor(TColor color) {
    FTransparentColor = color;
    FTransparentMode = TTransparentMode::tmFixed;
    Changed();
}

void TBitmap::Assign(const TBitmap& source) {
    if (&source == this) {
        return;
    }
    if (source.FPixelFormat != FPixelFormat || source.FWidth != FWidth ||
        source.FHeight != FHeight) {
        // Going through an empty bitmap first keeps Reallocate from copying old pixels that are
        // about to be overwritten, and frees the old bitmap before the new one is made. If that
        // fails, this bitmap is left empty.
        Reallocate(0, 0, source.FPixelFormat);
        Reallocate(source.FWidth, source.FHeight, source.FPixelFormat);
    }
    if (FHandle != nullptr) {
        GdiFlush();
        if (FBits != nullptr && source.FBits != nullptr) {
            // Size and format are equal by now, so both buffers have the same layout and one copy
            // takes in the row padding too.
            std::memcpy(FBits, source.FBits, std::size_t(BytesPerScanLine()) * FHeight);
        } else {
            // A device-dependent source is reachable only through a DC; its
            // canvas is made on demand, which does not change its pixels.
            HDC from = const_cast<TBitmap&>(source).GetCanvas().GetHandle();
            BitBlt(GetCanvas().GetHandle(), 0, 0, FWidth, FHeight, from, 0, 0, SRCCOPY);
            GdiFlush();
        }
    }
    FAlphaFormat = source.FAlphaFormat;
    FTransparentMode = source.FTransparentMode;
    FTransparentColor = source.FTransparentColor;
    FTransparent = source.FTransparent;
    Changed();
}

// Null empties the bitmap; a source that is no bitmap is left to the base class.
void TBitmap::Assign(const TPersistent* source) {
    if (source == nullptr) {
        SetSize(0, 0);
        return;
    }
    if (auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
        Assign(*bitmap);
        return;
    }
    TPersistent::Assign(source);
}

std::unique_ptr<TGraphic> TBitmap::Clone() const {
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(*this);
    return copy;
}

// The opacity scales the whole picture, on top of each pixel's own alpha when perPixel is set.
// With perPixel and afDefined the bitmap must have directly reachable 32-bit pixels, as FBits is
// read four bytes at a time.
void TBitmap::BlendInto(TCanvas& canvas, const TRect& rect, std::uint8_t opacity, bool perPixel) {
    BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity, static_cast<BYTE>(perPixel ? AC_SRC_ALPHA : 0)};
    if (perPixel && FAlphaFormat == TAlphaFormat::afDefined) {
        // AlphaBlend reads premultiplied colours only.
        TBitmap premultiplied(FWidth, FHeight, TPixelFormat::pf32bit);
        GdiFlush();
        // Rows of 32-bit pixels have no padding and both bitmaps are stored bottom first, so all
        // pixels can be handled as one run.
        const std::size_t count = std::size_t(FWidth) * FHeight;
        const std::uint8_t* from = FBits;
        std::uint8_t* to = premultiplied.FBits;
        for (std::size_t i = 0; i < count; ++i, from += 4, to += 4) {
            const unsigned a = from[3];
            // A colour value of 200 with an alpha of 128 becomes 200 * 128 / 255 = 100, rounded
            // down.
            to[0] = static_cast<std::uint8_t>(from[0] * a / 255);
            to[1] = static_cast<std::uint8_t>(from[1] * a / 255);
            to[2] = static_cast<std::uint8_t>(from[2] * a / 255);
            to[3] = static_cast<std::uint8_t>(a);
        }
        AlphaBlend(canvas.GetHandle(), rect.Left, rect.Top, rect.Width(), rect.Height(),
                   premultiplied.GetCanvas().GetHandle(), 0, 0, FWidth, FHeight, blend);
        return;
    }
    AlphaBlend(canvas.GetHandle(), rect.Left, rect.Top, rect.Width(), rect.Height(),
               GetCanvas().GetHandle(), 0, 0, FWidth, FHeight, blend);
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) {
    if (GetEmpty()) {
        return;
    }
    // Per-pixel alpha goes before the transparent colour, which is ignored when both apply.
    if (SupportsPartialTransparency()) {
        BlendInto(canvas, rect, 255, true);
        return;
    }
    HDC target = canvas.GetHandle();
    if (GetTransparent()) {
        TransparentBlt(target, rect.Left, rect.Top, rect.Width(), rect.Height(),
                       GetCanvas().GetHandle(), 0, 0, FWidth, FHeight,
                       ColorToRGB(GetTransparentColor()));
        return;
    }
    // COLORONCOLOR drops surplus rows and columns when shrinking instead of combining them. The DC
    // belongs to the caller, so its former mode is put back.
    const int oldMode = SetStretchBltMode(target, COLORONCOLOR);
    StretchBlt(target, rect.Left, rect.Top, rect.Width(), rect.Height(), GetCanvas().GetHandle(), 0,
               0, FWidth, FHeight, SRCCOPY);
    SetStretchBltMode(target, oldMode);
}

// The transparent colour plays no part here. An opacity of 128 over a pixel with alpha 128 leaves
// about a quarter of its strength.
void TBitmap::DrawTransparent(TCanvas& canvas, const TRect& rect, std::uint8_t opacity) {
    if (GetEmpty()) {
        return;
    }
    BlendInto(canvas, rect, opacity, SupportsPartialTransparency());
}

} // namespace platform
