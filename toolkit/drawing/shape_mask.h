#pragma once
// The coverage of a shape, drawn once through the anti-aliased helpers and then painted in
// any colour straight into a 32-bit bitmap. A control whose colours change from frame to frame
// (a hover transition) repaints its shapes without drawing them again.

#include <windows.h>

#include "platform/bitmap.h"
#include "toolkit/base/types.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace quill {

class FXShapeMask {
public:
    // Draw paints the shape in white onto a black Width x Height device context; how white a
    // pixel ends is how much of it the shape covers.
    void Build(int Width, int Height, const std::function<void(HDC DC)>& Draw);
    void Clear();
    bool Empty() const { return FCoverage.empty(); }
    // Blends Color over the target's pixels by the coverage, from the target's origin.
    void Paint(platform::TBitmap& Target, TColor Color) const;

private:
    int FWidth = 0;
    int FHeight = 0;
    std::vector<std::uint8_t> FCoverage;
};

} // namespace quill
