#include "toolkit/controls/button_math.h"

#include "toolkit/theme/colors.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace quill {

namespace {

// To the nearest integer, halves to the even neighbour.
int RoundEven(double Value) {
    return static_cast<int>(std::nearbyint(Value));
}

// Where a thing of Size starts in Room along one axis.
int OffsetIn(FXLayout Layout, int Room, int Size) {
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

void SideBySide(const FXButtonLayoutInput& In, int Size, FXButtonLayout& Out) {
    const TRect& C = Out.Caption;
    const int W = C.Width(), H = C.Height();
    int Caption = In.CaptionWidth;
    int X = C.Left;
    if (W - Size < Caption) {
        Caption = W - Size;
    } else if (In.Horizontal == FXLayout::Center) {
        X += RoundEven((W - Caption - Size) / 2.0);
    } else if (In.Horizontal == FXLayout::Ending) {
        X += W - Caption - Size;
    }
    Out.Flags.Include(FXTextFlag::Left);
    if (In.ImageLayout == FXDrawLayout::Left) {
        Out.Image.Left = X;
        Out.Text.Left = X + Size + 5;
    } else {
        Out.Text.Left = X;
        Out.Image.Left = X + Caption + 5;
    }
    Out.Image.Right = Out.Image.Left + Size;
    Out.Text.Right = Out.Text.Left + Caption;
    Out.Image.Top = C.Top + OffsetIn(In.Vertical, H, Size);
    Out.Image.Bottom = Out.Image.Top + Size;
    Out.Flags.Include(VerticalFlag(In.Vertical));
}

void Stacked(const FXButtonLayoutInput& In, int Size, FXButtonLayout& Out) {
    const TRect& C = Out.Caption;
    const int W = C.Width(), H = C.Height();
    int Lines = 0;
    if (In.CaptionWidth != 0)
        // A caption area without width still holds the caption on one line.
        Lines = W > 0 ? (In.CaptionWidth + W - 1) / W : 1;
    int Text = In.LineHeight * Lines;
    int Y = C.Top;
    if (H - Size < Text) {
        Text = H - Size;
    } else if (In.Vertical == FXLayout::Center) {
        Y += (H - Text - Size) / 2;
    } else if (In.Vertical == FXLayout::Ending) {
        Y += H - Text - Size;
    }
    if (In.ImageLayout == FXDrawLayout::Top) {
        Out.Flags.Include(FXTextFlag::Top);
        Out.Image.Top = Y;
        Out.Text.Top = Y + Size + 5;
    } else {
        Out.Flags.Include(FXTextFlag::Bottom);
        Out.Text.Top = Y;
        Out.Image.Top = Y + Text + 5;
    }
    Out.Image.Bottom = Out.Image.Top + Size;
    Out.Text.Bottom = Out.Text.Top + Text;
    Out.Image.Left = C.Left + OffsetIn(In.Horizontal, W, Size);
    Out.Image.Right = Out.Image.Left + Size;
    Out.Flags.Include(HorizontalFlag(In.Horizontal));
}

} // namespace

FXButtonKind EffectiveButtonKind(FXButtonKind Kind, bool Checked) {
    if (Kind == FXButtonKind::Toggle)
        return Checked ? FXButtonKind::Accent : FXButtonKind::Normal;
    if (Kind == FXButtonKind::FlatToggle)
        return Checked ? FXButtonKind::Accent : FXButtonKind::Flat;
    return Kind;
}

FXButtonPalette ButtonPalette(FXButtonKind Kind, bool Dark, const FXButtonBaseColors& Base) {
    const int A = Dark ? 10 : -10;
    const int B = Dark ? 5 : -5;
    const TColor I = Base.Interior, Back = Base.Back, F = Base.Fore, Ac = Base.Accent;
    FXButtonPalette P;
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
        const TColor None = ChangeColorLight(I, -B);
        Set(None, ChangeColorLight(None, A), ChangeColorLight(I, -A), F, ColorBlend(F, None, 100));
        break;
    }
    }
    return P;
}

void DimDisabledPalette(FXButtonPalette& P, TColor& Accent) {
    Accent = ColorToGrayscale(Accent);
    P.Back[0] = ColorToGrayscale(P.Back[0]);
    P.Fore[0] = ColorBlend(P.Back[0], ColorToGrayscale(P.Fore[0]), 100);
}

FXButtonLayout LayoutButton(const FXButtonLayoutInput& In) {
    FXButtonLayout Out;
    const int Frame = In.Margin + RoundEven(In.LineWidth) + 5;
    Out.Caption = {In.Main.Left + Frame, In.Main.Top + Frame, In.Main.Right - Frame,
                   In.Main.Bottom - Frame};
    if (In.Dropdown) {
        const int C = std::max(In.LineHeight, 30);
        Out.Indicator = Out.Caption;
        Out.Indicator.Left = Out.Caption.Right - C;
        Out.Caption.Right -= C + 5;
    }
    if (!In.HasImage) {
        Out.Text = Out.Caption;
        Out.Flags = {FXTextFlag::WordWrap, FXTextFlag::VerticalCenter,
                     HorizontalFlag(In.Horizontal)};
        return Out;
    }
    if (In.WordWrap)
        Out.Flags.Include(FXTextFlag::WordWrap);
    const int Size = RoundEven(In.LineHeight * In.ImageScale);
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
    return std::none_of(URL.begin(), URL.end(),
                        [](wchar_t C) { return C <= L' ' || C == 0x7F || C == L'"'; });
}

} // namespace quill
