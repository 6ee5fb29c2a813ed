/*
 * Turns a button's kind, theme colours and measurements into palettes, rectangles and text flags,
 * and filters link addresses. The palette functions have no case for the two toggle kinds, so
 * these must pass through EffectiveButtonKind first, and DimDisabledPalette works on a palette
 * that is already filled in. LayoutButton cuts the caption area out of the body, takes the
 * chevron's share off it, and then hands the rest to SideBySide or Stacked when there is an icon.
 * Both helpers read the caption rectangle from the result being built, so it has to be final
 * before they run. No state is kept between calls.
 */
#include "toolkit/controls/button_math.h"

#include "toolkit/theme/colors.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <limits>

namespace quill {

namespace {

using platform::Saturate;
using L = long long;

// To the nearest integer, halves to the even neighbour; NaN is 0, and a value beyond the int
// range ends at its limits (a line width or scale from outside may be anything).
int RoundEven(double Value) {
    // The test comes first because clamp passes NaN through, and converting NaN to int is
    // undefined.
    if (std::isnan(Value))
        return 0;
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(std::clamp<double>(
        Value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

// Where a thing of Size starts in Room along one axis.
L OffsetIn(FXLayout Layout, L Room, L Size) {
    // Size may exceed Room; the offset is then negative and the thing sticks out. Room 10 and Size
    // 14 give -2 when centred and -4 at the end.
    if (Layout == FXLayout::Center)
        return (Room - Size) / 2;
    return Layout == FXLayout::Ending ? Room - Size : 0;
}

FXTextFlag HorizontalFlag(FXLayout Layout) {
    switch (Layout) {
    case FXLayout::Beginning:
        return FXTextFlag::Left;
    case FXLayout::Ending:
        return FXTextFlag::Right;
    default:
        return FXTextFlag::Center;
    }
}

FXTextFlag VerticalFlag(FXLayout Layout) {
    switch (Layout) {
    case FXLayout::Beginning:
        return FXTextFlag::Top;
    case FXLayout::Ending:
        return FXTextFlag::Bottom;
    default:
        return FXTextFlag::VerticalCenter;
    }
}

// The layouts below sum in 64 bits and saturate the edges, as the rectangles do.
TRect SquareAt(L Left, L Top, L Size) {
    return {Saturate(Left), Saturate(Top), Saturate(Left + Size), Saturate(Top + Size)};
}

// Places icon and caption in one row. With a caption area from 0 to 200, an icon of 20 and a
// centred caption of 60, X is (200 - 60 - 20) / 2 = 60, so an icon on the left spans 60 to 80 and
// the text 85 to 145.
void SideBySide(const FXButtonLayoutInput& In, L Size, FXButtonLayout& Out) {
    const TRect& C = Out.Caption;
    const L W = C.Width(), H = C.Height();
    L Caption = In.CaptionWidth;
    L X = C.Left;
    // A caption too wide for the room beside the icon is cut to that room, and the row starts at
    // the left edge whatever the horizontal layout.
    if (W - Size < Caption) {
        Caption = W - Size;
    } else if (In.Horizontal == FXLayout::Center) {
        X += RoundEven((W - Caption - Size) / 2.0);
    } else if (In.Horizontal == FXLayout::Ending) {
        X += W - Caption - Size;
    }
    // X already carries the horizontal layout, so the text itself starts at the left of its
    // rectangle.
    Out.Flags.Include(FXTextFlag::Left);
    const bool ImageFirst = In.ImageLayout == FXDrawLayout::Left;
    const L ImageLeft = ImageFirst ? X : X + Caption + 5;
    const L TextLeft = ImageFirst ? X + Size + 5 : X;
    const L ImageTop = C.Top + OffsetIn(In.Vertical, H, Size);
    Out.Image = SquareAt(ImageLeft, ImageTop, Size);
    // Only the horizontal edges are set; top and bottom stay those of the caption area, within
    // which the vertical flag places the text.
    Out.Text.Left = Saturate(TextLeft);
    Out.Text.Right = Saturate(TextLeft + Caption);
    Out.Flags.Include(VerticalFlag(In.Vertical));
}

// Places icon and caption one above the other. The caption's height is estimated from its one-line
// width, rounded up to whole lines: a width of 250 in an area 100 wide gives (250 + 99) / 100 = 3
// lines. An empty caption takes no height.
void Stacked(const FXButtonLayoutInput& In, L Size, FXButtonLayout& Out) {
    const TRect& C = Out.Caption;
    const L W = C.Width(), H = C.Height();
    L Lines = 0;
    if (In.CaptionWidth != 0)
        // A caption area without width still holds the caption on one line.
        Lines = W > 0 ? (In.CaptionWidth + W - 1) / W : 1;
    L Text = In.LineHeight * Lines;
    L Y = C.Top;
    if (H - Size < Text) {
        Text = H - Size;
    } else if (In.Vertical == FXLayout::Center) {
        Y += (H - Text - Size) / 2;
    } else if (In.Vertical == FXLayout::Ending) {
        Y += H - Text - Size;
    }
    const bool ImageFirst = In.ImageLayout == FXDrawLayout::Top;
    // The text keeps to the side of its rectangle that faces the icon, so a wrong line estimate
    // leaves no gap between the two.
    Out.Flags.Include(ImageFirst ? FXTextFlag::Top : FXTextFlag::Bottom);
    const L ImageTop = ImageFirst ? Y : Y + Text + 5;
    const L TextTop = ImageFirst ? Y + Size + 5 : Y;
    const L ImageLeft = C.Left + OffsetIn(In.Horizontal, W, Size);
    Out.Image = SquareAt(ImageLeft, ImageTop, Size);
    Out.Text.Top = Saturate(TextTop);
    Out.Text.Bottom = Saturate(TextTop + Text);
    Out.Flags.Include(HorizontalFlag(In.Horizontal));
}

} // namespace

// The result is never a toggle kind; Dropdown passes through and is coloured by the palettes'
// default case.
FXButtonKind EffectiveButtonKind(FXButtonKind Kind, bool Checked) {
    if (Kind == FXButtonKind::Toggle)
        return Checked ? FXButtonKind::Accent : FXButtonKind::Normal;
    if (Kind == FXButtonKind::FlatToggle)
        return Checked ? FXButtonKind::Accent : FXButtonKind::Flat;
    return Kind;
}

FXButtonPalette ButtonPalette(FXButtonKind Kind, bool Dark, const FXButtonBaseColors& Base) {
    // Signed lightness steps, mirrored between themes: a plain button's hover moves by +10 from
    // its resting colour in a dark theme and by -10 in a light one.
    const int A = Dark ? 10 : -10;
    const int B = Dark ? 5 : -5;
    const TColor I = Base.Interior, Back = Base.Back, F = Base.Fore, Ac = Base.Accent;
    FXButtonPalette P;
    // Hover shares the resting foreground; only the pressed state has one of its own.
    auto Set = [&P](TColor None, TColor Hover, TColor Press, TColor Fore, TColor ForePress) {
        P.Back[0] = None;
        P.Back[1] = Hover;
        P.Back[2] = Press;
        P.Fore[0] = P.Fore[1] = Fore;
        P.Fore[2] = ForePress;
    };
    switch (Kind) {
    case FXButtonKind::Accent:
        Set(Ac, ChangeColorLight(Ac, -A), ChangeColorLight(Ac, -A - B), Back,
            ColorBlend(Back, Ac, 100));
        break;
    case FXButtonKind::Link:
        Set(Back, ChangeColorLight(Back, A), ChangeColorLight(Back, -B), Ac,
            ChangeColorLight(Ac, -A));
        P.BorderWidth = 0;
        P.HandCursor = true;
        break;
    case FXButtonKind::Flat:
        Set(Back, ChangeColorLight(Back, A), ChangeColorLight(I, -A), F, ColorBlend(F, Back, 100));
        P.BorderWidth = 0;
        break;
    default: {
        // The resting body is moved off the interior colour, and hover starts from that moved
        // colour, while press starts from the interior itself.
        const TColor None = ChangeColorLight(I, -B);
        Set(None, ChangeColorLight(None, A), ChangeColorLight(I, -A), F, ColorBlend(F, None, 100));
        break;
    }
    }
    return P;
}

FXButtonPalette HighContrastButtonPalette(FXButtonKind Kind, bool Enabled,
                                          const FXHighContrastColors& C, TColor& Border) {
    FXButtonPalette P;
    auto Set = [&P](int State, TColor Back, TColor Fore) {
        P.Back[State] = Back;
        P.Fore[State] = Fore;
    };
    const bool Link = Kind == FXButtonKind::Link;
    P.BorderWidth = Link ? 0 : 1;
    P.HandCursor = Link;
    Border = Enabled ? C.ButtonText : C.GrayText;
    // All three states get the same pair, so a disabled button looks the same whatever its
    // interaction state.
    if (!Enabled) {
        for (int State = 0; State < 3; ++State)
            Set(State, Link ? C.Window : C.ButtonFace, C.GrayText);
        return P;
    }
    if (Kind == FXButtonKind::Accent) {
        // The accent button stands out at rest and turns plain under the pointer.
        Set(0, C.Highlight, C.HighlightText);
        Set(1, C.ButtonFace, C.ButtonText);
        Set(2, C.ButtonFace, C.ButtonText);
        return P;
    }
    Set(0, Link ? C.Window : C.ButtonFace, Link ? C.HotLight : C.ButtonText);
    Set(1, C.Highlight, C.HighlightText);
    Set(2, C.Highlight, C.HighlightText);
    return P;
}

void DimDisabledPalette(FXButtonPalette& P, TColor& Accent) {
    Accent = ColorToGrayscale(Accent);
    // The body must turn grey before the next line, which blends the caption toward the new body
    // colour. Only the resting entries change; hover and press keep theirs.
    P.Back[0] = ColorToGrayscale(P.Back[0]);
    P.Fore[0] = ColorBlend(P.Back[0], ColorToGrayscale(P.Fore[0]), 100);
}

FXButtonLayout LayoutButton(const FXButtonLayoutInput& In) {
    FXButtonLayout Out;
    // With no margin and a line width of 3 the frame is 8, so a body of 120 by 40 leaves a caption
    // area from 8 to 112 and from 8 to 32.
    const L Frame = L{In.Margin} + RoundEven(In.LineWidth) + 5;
    const TRect& M = In.Main;
    Out.Caption = {Saturate(M.Left + Frame), Saturate(M.Top + Frame), Saturate(M.Right - Frame),
                   Saturate(M.Bottom - Frame)};
    if (In.Dropdown) {
        // The chevron's strip is at least 30 wide and 5 away from the caption. In the body above,
        // with a line height of 16, it spans 82 to 112 and the caption area ends at 77.
        const L C = std::max(In.LineHeight, 30);
        Out.Indicator = Out.Caption;
        Out.Indicator.Left = Saturate(Out.Caption.Right - C);
        Out.Caption.Right = Saturate(Out.Caption.Right - C - 5);
    }
    // Without an icon the text wraps and is centred vertically whatever WordWrap and Vertical say,
    // and Image stays empty.
    if (!In.HasImage) {
        Out.Text = Out.Caption;
        Out.Flags = {FXTextFlag::WordWrap, FXTextFlag::VerticalCenter,
                     HorizontalFlag(In.Horizontal)};
        return Out;
    }
    if (In.WordWrap)
        Out.Flags.Include(FXTextFlag::WordWrap);
    // Beyond four times the button's longer side an icon shows no more than a sliver, and its
    // glyph would still be fitted and drawn whole.
    const L Longer = std::max({In.Main.Width(), In.Main.Height(), 0});
    // A line height of 18 at scale 1.25 gives 22.5, which rounds to 22; a body 120 wide would
    // allow up to 480.
    const L Size = std::min(L{RoundEven(In.LineHeight * In.ImageScale)}, 4 * Longer);
    Out.Image = Out.Text = Out.Caption;
    if (In.ImageLayout == FXDrawLayout::Left || In.ImageLayout == FXDrawLayout::Right)
        SideBySide(In, Size, Out);
    else
        Stacked(In, Size, Out);
    return Out;
}

bool IsOpenableLink(std::wstring_view URL) {
    auto StartsWith = [URL](std::wstring_view Scheme) {
        if (URL.size() <= Scheme.size())
            return false;
        for (std::size_t i = 0; i < Scheme.size(); ++i)
            if (static_cast<wchar_t>(std::towlower(URL[i])) != Scheme[i])
                return false;
        return true;
    };
    if (!StartsWith(L"http://") && !StartsWith(L"https://"))
        return false;
    // A double quote is refused as well as blanks and control characters, anywhere in the address.
    return std::none_of(URL.begin(), URL.end(),
                        [](wchar_t C) { return C <= L' ' || C == 0x7F || C == L'"'; });
}

} // namespace quill
