#pragma once
// The arithmetic of the text box that needs no device context: the text flags its
// properties stand for, and the size auto size asks for once the text is measured.

#include "platform/align.h"
#include "toolkit/base/types.h"

#include <optional>

namespace quill {

FXTextFlags TextBoxFlags(bool WordWrap, bool Ellipsis, bool ShowAccelChar, FXLayout Horizontal,
                         FXLayout Vertical);

// Rect shrunk by Margin on every side (grown when negative), ending at the int limits.
TRect InsetRect(const TRect& Rect, int Margin);

struct FXAutoSizeInput {
    // The control's size now.
    platform::TSize Size;
    // The rectangle the text was measured in; the frame is whatever of Size lies around it.
    TRect Measured;
    // The text's extent, without the margin.
    platform::TSize Text;
    // Kept free around the text on every side.
    int Margin = 0;
    platform::TAlign Align = platform::TAlign::alNone;
    platform::TSizeConstraintValues Constraints;
};

// The size that fits the text into its frame, or nothing when the control keeps its size
// (the same size, or aligned to the client area). Top and bottom alignment keep the width,
// left and right the height; the constraints apply before comparing.
std::optional<platform::TSize> AutoSizeTarget(const FXAutoSizeInput& Input);

} // namespace quill
