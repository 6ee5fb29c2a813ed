#pragma once
// The arithmetic of the push button that needs no operating system: the body and caption
// colours of each kind and state, the rectangles of caption, icon and chevron, and which
// link addresses may be handed to the shell.

#include "toolkit/base/types.h"

#include <string_view>

namespace quill {

struct FXHighContrastColors;

enum class FXButtonKind { Normal, Accent, Toggle, FlatToggle, Dropdown, Link, Flat };

// Background and foreground per interaction state (None, Hover, Press).
struct FXButtonPalette {
    TColor Back[3] = {};
    TColor Fore[3] = {};
    double BorderWidth = 1.0;
    bool HandCursor = false;
};

// The theme colours a button's palette comes from.
struct FXButtonBaseColors {
    TColor Interior = 0;
    TColor Back = 0;
    TColor Fore = 0;
    TColor Accent = 0;
};

// A toggle kind looks like the accent kind when checked, else like its plain kind.
FXButtonKind EffectiveButtonKind(FXButtonKind Kind, bool Checked);
FXButtonPalette ButtonPalette(FXButtonKind EffectiveKind, bool Dark,
                              const FXButtonBaseColors& Base);
// A high-contrast scheme's button: system colours only, the highlight under the pointer, and a
// border on every kind but the link, so its edge shows on the window colour; a disabled one
// shows grey text. Border holds the border's colour.
FXButtonPalette HighContrastButtonPalette(FXButtonKind EffectiveKind, bool Enabled,
                                          const FXHighContrastColors& Colors, TColor& Border);
// A disabled button: grey body and a caption dimmed toward it; Accent greyed as well.
void DimDisabledPalette(FXButtonPalette& Palette, TColor& Accent);

// A line width or image scale set from outside stops here: no screen shows a wider line or a
// larger icon, and the layout and the body masks stay far from the int limits.
inline constexpr double MaxButtonLineWidth = 10000;
inline constexpr double MaxButtonImageScale = 1000;

struct FXButtonLayoutInput {
    TRect Main;
    int Margin = 0;
    double LineWidth = 3.0;
    bool Dropdown = false;
    // Height of a reference line and width of the caption, in the button's font.
    int LineHeight = 0;
    int CaptionWidth = 0;
    bool HasImage = false;
    bool WordWrap = true;
    double ImageScale = 1.25;
    FXDrawLayout ImageLayout = FXDrawLayout::Left;
    FXLayout Horizontal = FXLayout::Center;
    FXLayout Vertical = FXLayout::Center;
};

struct FXButtonLayout {
    TRect Caption;
    TRect Indicator;
    TRect Image;
    TRect Text;
    FXTextFlags Flags;
};

// The icon's side is the line height times the scale, at most four times Main's longer side.
FXButtonLayout LayoutButton(const FXButtonLayoutInput& In);

// Only web addresses (http or https, with something after the scheme, no blanks or control
// characters) are handed to the shell: anything else could start a program or open a file.
bool IsOpenableLink(std::wstring_view URL);

} // namespace quill
