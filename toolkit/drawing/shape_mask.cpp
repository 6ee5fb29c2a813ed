/*
 * Build renders a shape once into a temporary 32-bit bitmap and keeps one byte per pixel as its
 * coverage; Paint mixes a colour into a target in proportion to those bytes. A size of zero or
 * less leaves the mask empty, and painting an empty mask does nothing.
 */
#include "toolkit/drawing/shape_mask.h"

#include "toolkit/theme/colors.h"

#include <algorithm>

namespace quill {

void FXShapeMask::Clear() {
    FCoverage.clear();
    FWidth = FHeight = 0;
}

void FXShapeMask::Build(int Width, int Height, const std::function<void(HDC)>& Draw) {
    Clear();
    if (Width <= 0 || Height <= 0)
        return;
    platform::TBitmap Canvas(Width, Height, platform::TPixelFormat::pf32bit);
    HDC DC = Canvas.GetCanvas().GetHandle();
    RECT All{0, 0, Width, Height};
    FillRect(DC, &All, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    Draw(DC);
    // GDI may still hold batched drawing calls, which must be finished before the pixel memory is
    // read directly.
    GdiFlush();
    FWidth = Width;
    FHeight = Height;
    FCoverage.resize(static_cast<std::size_t>(Width) * Height);
    for (int Y = 0; Y < Height; ++Y) {
        const std::uint8_t* Row = Canvas.ScanLine(Y);
        // Byte 2 of a pixel is red; white on black gives the colour channels equal values, so one
        // is enough.
        for (int X = 0; X < Width; ++X)
            FCoverage[static_cast<std::size_t>(Y) * Width + X] = Row[X * 4 + 2];
    }
}

void FXShapeMask::Paint(platform::TBitmap& Target, TColor Color) const {
    if (FCoverage.empty())
        return;
    const int Width = std::min(FWidth, Target.GetWidth());
    const int Height = std::min(FHeight, Target.GetHeight());
    const TColor C = ColorToRGB(Color);
    const int Channel[3] = {ColorBlue(C), ColorGreen(C), ColorRed(C)};
    GdiFlush();
    for (int Y = 0; Y < Height; ++Y) {
        std::uint8_t* Row = Target.ScanLine(Y);
        // Mask rows are FWidth apart even when a narrower target clips the loop.
        const std::uint8_t* Cover = FCoverage.data() + static_cast<std::size_t>(Y) * FWidth;
        for (int X = 0; X < Width; ++X) {
            const int A = Cover[X];
            if (A == 0)
                continue;
            std::uint8_t* P = Row + X * 4;
            // Adding 127 rounds to nearest: 200 over 100 at coverage 129 gives 38400 / 255 =
            // 150.6, stored as 151. The fourth byte of the pixel is left as it was.
            for (int i = 0; i < 3; ++i)
                P[i] = static_cast<std::uint8_t>((Channel[i] * A + P[i] * (255 - A) + 127) / 255);
        }
    }
}

} // namespace quill
