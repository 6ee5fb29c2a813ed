/*
 * Sums are formed in long long and brought back to int by Saturate, so extreme margins stop at the
 * limits instead of overflowing. AutoSizeTarget treats what lies around the measured rectangle as
 * a fixed frame and adds the text and both margins to it.
 */
#include "toolkit/controls/text_box_math.h"

namespace quill {

using platform::Saturate;
using platform::TAlign;
using platform::TSize;

FXTextFlags TextBoxFlags(bool WordWrap, bool Ellipsis, bool ShowAccelChar, FXLayout Horizontal,
                         FXLayout Vertical) {
    FXTextFlags Flags;
    if (WordWrap)
        Flags = Flags + FXTextFlags{FXTextFlag::WordWrap, FXTextFlag::NoClip};
    if (Ellipsis)
        Flags.Include(FXTextFlag::TrimCutoff);
    if (ShowAccelChar)
        Flags.Include(FXTextFlag::ShowAccelChar);
    Flags.Include(HorizontalTextFlag(Horizontal));
    Flags.Include(VerticalTextFlag(Vertical));
    return Flags;
}

TRect InsetRect(const TRect& Rect, int Margin) {
    const long long M = Margin;
    return {Saturate(Rect.Left + M), Saturate(Rect.Top + M), Saturate(Rect.Right - M),
            Saturate(Rect.Bottom - M)};
}

std::optional<TSize> AutoSizeTarget(const FXAutoSizeInput& Input) {
    if (Input.Align == TAlign::alClient)
        return std::nullopt;
    // With a size of 180 and a measured width of 170 the frame is 10; a text of 64 with margin 3
    // then needs 64 + 6 + 10 = 80.
    const long long FrameWidth =
        0LL + Input.Size.cx - (0LL + Input.Measured.Right - Input.Measured.Left);
    const long long FrameHeight =
        0LL + Input.Size.cy - (0LL + Input.Measured.Bottom - Input.Measured.Top);
    const long long Margins = 2LL * Input.Margin;
    int Width = Saturate(Input.Text.cx + Margins + FrameWidth);
    int Height = Saturate(Input.Text.cy + Margins + FrameHeight);
    if (Input.Align == TAlign::alTop || Input.Align == TAlign::alBottom)
        Width = Input.Size.cx;
    if (Input.Align == TAlign::alLeft || Input.Align == TAlign::alRight)
        Height = Input.Size.cy;
    const TSize Target = platform::ConstrainSize(Width, Height, Input.Constraints);
    // Returning nothing for an unchanged size lets repeated auto sizing come to rest.
    if (Target == Input.Size)
        return std::nullopt;
    return Target;
}

} // namespace quill
