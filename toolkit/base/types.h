#pragma once
// The value types and enumerations several controls share; a control's own enumerations are
// in its header. Nothing here needs the operating system, so every unit (and the native
// tests) can include it.

#include "platform/types.h"
#include "syslib/set.h"

#include <cstdint>

namespace quill {

using platform::TColor;
// 0xAARRGGBB, as GDI+ takes it.
using TARGB = std::uint32_t;
// A percentage, 0 to 100.
using FXPercent = float;

using platform::clBlack;
using platform::clNone;
using platform::clWhite;

using TPoint = platform::TPoint;
using TRect = platform::TRect;

using tesk::TSet;

enum class FXLayout { Beginning, Center, Ending };

enum class FXTextFlag {
    WordWrap,
    Top,
    VerticalCenter,
    Bottom,
    Left,
    Center,
    Right,
    Auto,
    NoClip,
    HotkeyChars,
    ShowAccelChar,
    TrimCutoff,
    TrimDots,
    TrimCharacter,
    TrimWord,
    TrimPath,
};
using FXTextFlags = TSet<FXTextFlag>;

// The text flags that place text along a layout, across and down. A value out of range (set
// through a property as a number) places it as the system does by default, at the start.
constexpr FXTextFlag HorizontalTextFlag(FXLayout Layout) {
    switch (Layout) {
    case FXLayout::Center:
        return FXTextFlag::Center;
    case FXLayout::Ending:
        return FXTextFlag::Right;
    case FXLayout::Beginning:
        break;
    }
    return FXTextFlag::Left;
}
constexpr FXTextFlag VerticalTextFlag(FXLayout Layout) {
    switch (Layout) {
    case FXLayout::Center:
        return FXTextFlag::VerticalCenter;
    case FXLayout::Ending:
        return FXTextFlag::Bottom;
    case FXLayout::Beginning:
        break;
    }
    return FXTextFlag::Top;
}

enum class FXDrawLayout { Left, Top, Right, Bottom };

enum class FXOrientation { Horizontal, Vertical };

// Which theme colour a container fills with: the window background or the content surface.
enum class FXBackgroundColor { Background, Content };

enum class FXControlState { None, Hover, Press };

// A rectangle with four corner diameters. The last field is carried along but never drawn.
struct RoundedRect {
    TRect Rect;
    int RoundTL = 0;
    int RoundTR = 0;
    int RoundBL = 0;
    int RoundBR = 0;
    int Reserved = 0;

    constexpr RoundedRect() = default;
    constexpr RoundedRect(TRect ARect, int Size)
        : Rect(ARect), RoundTL(Size), RoundTR(Size), RoundBL(Size), RoundBR(Size) {}
    constexpr RoundedRect(TRect ARect, int X, int Y)
        : RoundedRect(ARect, static_cast<int>((static_cast<long long>(X) + Y) / 2)) {}
};

// What the toolkit asks of anything that re-themes itself (controls, forms, menus).
class IFXComponent {
public:
    virtual void UpdateTheme(bool UpdateChildren) = 0;

protected:
    ~IFXComponent() = default;
};

// What the toolkit asks of anything that paints like a control.
class IFXControl {
public:
    virtual bool IsContainer() = 0;
    virtual TColor Background() = 0;
    virtual void Redraw() = 0;

protected:
    ~IFXControl() = default;
};

} // namespace quill
