#pragma once
// Color encodings, color arithmetic and the color-set classes that controls embed.
// OS-free: system colors are resolved through a resolver the Windows side installs.

#include "platform/component.h"
#include "toolkit/base/types.h"

#include <span>
#include <string_view>

namespace quill {

// Palette constants.
constexpr TColor DEFAULT_ACCENT_COLOR = 0xD47800;
constexpr TColor DEFAULT_SYSTEM_ACCENT = 0xD77800;
constexpr TColor DEFAULT_LIGHT_BACKGROUND_COLOR = 0xF3F3F3;
constexpr TColor DEFAULT_LIGHT_BACKGROUND_INTERIOR = 0xFBFBFB;
constexpr TColor DEFAULT_LIGHT_FOREGROUND_COLOR = 0x1B1B1A;
constexpr TColor DEFAULT_DARK_BACKGROUND_COLOR = 0x202020;
constexpr TColor DEFAULT_DARK_BACKGROUND_INTERIOR = 0x2B2B2B;
constexpr TColor DEFAULT_DARK_FOREGROUND_COLOR = 0xFFFFFF;

// Encodings.
constexpr int ColorRed(TColor Color) {
    return static_cast<int>(Color & 0xFF);
}
constexpr int ColorGreen(TColor Color) {
    return static_cast<int>((Color >> 8) & 0xFF);
}
constexpr int ColorBlue(TColor Color) {
    return static_cast<int>((Color >> 16) & 0xFF);
}
constexpr TColor MakeColor(int R, int G, int B) {
    return static_cast<TColor>((R & 0xFF) | ((G & 0xFF) << 8) | ((B & 0xFF) << 16));
}
constexpr bool IsSystemColor(TColor Color) {
    return (Color >> 24) == 0xFF;
}

constexpr TARGB ColorToARGB(TColor Color, std::uint8_t Alpha = 255) {
    return (TARGB{Alpha} << 24) | (TARGB(ColorRed(Color)) << 16) | (TARGB(ColorGreen(Color)) << 8) |
           TARGB(ColorBlue(Color));
}
constexpr std::uint8_t GetARGBAlpha(TARGB Value) {
    return (Value >> 24) & 0xFF;
}
constexpr std::uint8_t GetARGBRed(TARGB Value) {
    return (Value >> 16) & 0xFF;
}
constexpr std::uint8_t GetARGBGreen(TARGB Value) {
    return (Value >> 8) & 0xFF;
}
constexpr std::uint8_t GetARGBBlue(TARGB Value) {
    return Value & 0xFF;
}

// round(clamp(P / 100, 0, 1) * 255), halves to the even neighbour; NaN gives 255, the
// alpha of the default opacity.
std::uint8_t PercentToAlpha(FXPercent P);

// Turns a system color (top byte 0xFF) into RGB; other values lose their top byte only.
TColor ColorToRGB(TColor Color);
using TSystemColorResolver = TColor (*)(int Index);
// The Windows build installs GetSysColor here; without a resolver system colors are black.
void SetSystemColorResolver(TSystemColorResolver Resolver);

// The system colours a high-contrast scheme paints with, resolved to RGB.
struct FXHighContrastColors {
    TColor Window = 0, WindowText = 0, ButtonFace = 0, ButtonText = 0, Highlight = 0,
           HighlightText = 0, GrayText = 0, HotLight = 0;
    bool operator==(const FXHighContrastColors&) const = default;
};
FXHighContrastColors LoadHighContrastColors();

// Arithmetic.
TColor ChangeColorLight(TColor Color, int Amount);
int GetColorBrightness(TColor Color);
TColor ColorToGrayscale(TColor Color);
TColor GetContrastTextColor(TColor Color);
TColor ColorBlend(TColor From, TColor To, int Amount);

// The colors of a form's custom title bar, derived from its background and foreground.
struct FXTitleBarColors {
    TColor BackgroundColor, InactiveBackgroundColor, ButtonBackgroundColor,
        ButtonInactiveBackgroundColor, ButtonHoverBackgroundColor, ButtonPressedBackgroundColor;
    TColor ForegroundColor, ButtonForegroundColor, ButtonHoverForegroundColor,
        InactiveForegroundColor, ButtonInactiveForegroundColor, ButtonPressedForegroundColor;
};
FXTitleBarColors GetTitleBarColors(TColor Background, TColor Foreground);
// The same in a high-contrast scheme: a button under the pointer shows the highlight, an
// inactive caption the grey text.
FXTitleBarColors GetHighContrastTitleBarColors(const FXHighContrastColors& Colors);

// The base of every color set. Owner is the component that embeds the set (not owned);
// sets created with an owner tell it to re-theme when a notifying property changes, unless
// it is being read from a form stream.
class FXPersistentColor : public platform::TPersistent {
public:
    struct TColorProperty {
        std::wstring_view Name;
        bool IsBoolean;
        TColor (*Get)(const FXPersistentColor&);
        void (*Set)(FXPersistentColor&, TColor);
    };

    IFXComponent* Owner = nullptr;

    explicit FXPersistentColor(IFXComponent* AOwner = nullptr) : Owner(AOwner) {}

    // Copies every published property of Source whose name this class also publishes,
    // through the setters, so owners are notified; other sources are refused.
    virtual void Assign(const FXPersistentColor& Source);
    void Assign(const platform::TPersistent* Source) override;
    // The published properties, in declaration order.
    virtual std::span<const TColorProperty> ColorProperties() const = 0;
    // The same, for name-based access ("CustomColors.Accent").
    const platform::TPropertyTable& Properties() const override;

protected:
    bool FEnable = false;

    bool GetEnabledValue() const { return FEnable; }
    void SetEnabledValue(bool Value);
    void NotifyOwner();
    void StoreAndNotify(TColor& Field, TColor Value);
};

// Both themes, what a user edits as a control's custom colors. The published names spell
// BackGround and ForeGround so; the fields use the plain words.
class FXColorSets : public FXPersistentColor {
public:
    explicit FXColorSets(bool FocusControl = false);
    FXColorSets(IFXComponent* AOwner, bool FocusControl = false);

    bool GetEnabled() const { return FEnable; }
    void SetEnabled(bool Value) { SetEnabledValue(Value); }
    TColor GetAccent() const { return FAccent; }
    void SetAccent(TColor Value) { StoreAndNotify(FAccent, Value); }
    TColor GetLightBackGround() const { return FLightBackground; }
    void SetLightBackGround(TColor Value) { StoreAndNotify(FLightBackground, Value); }
    TColor GetLightForeGround() const { return FLightForeground; }
    void SetLightForeGround(TColor Value) { StoreAndNotify(FLightForeground, Value); }
    TColor GetDarkBackGround() const { return FDarkBackground; }
    void SetDarkBackGround(TColor Value) { StoreAndNotify(FDarkBackground, Value); }
    TColor GetDarkForeGround() const { return FDarkForeground; }
    void SetDarkForeGround(TColor Value) { StoreAndNotify(FDarkForeground, Value); }

    // Role 0 accent, 1 foreground, 2 background, 3 interior background (complete sets
    // only, else 0), of the given theme. The one-argument form uses the theme manager's.
    virtual TColor GetRoleColor(int Role, bool DarkTheme) const;
    TColor GetRoleColor(int Role) const;

    std::span<const TColorProperty> ColorProperties() const override;

protected:
    TColor FAccent = 0;
    TColor FLightBackground = 0;
    TColor FLightForeground = 0;
    TColor FDarkBackground = 0;
    TColor FDarkForeground = 0;
};

class FXCompleteColorSets : public FXColorSets {
public:
    FXCompleteColorSets();
    explicit FXCompleteColorSets(IFXComponent* AOwner);

    TColor GetLightBackGroundInterior() const { return FLightBackgroundInterior; }
    void SetLightBackGroundInterior(TColor Value) {
        StoreAndNotify(FLightBackgroundInterior, Value);
    }
    TColor GetDarkBackGroundInterior() const { return FDarkBackgroundInterior; }
    void SetDarkBackGroundInterior(TColor Value) { StoreAndNotify(FDarkBackgroundInterior, Value); }

    TColor GetRoleColor(int Role, bool DarkTheme) const override;
    using FXColorSets::GetRoleColor;

    std::span<const TColorProperty> ColorProperties() const override;

protected:
    TColor FLightBackgroundInterior = 0;
    TColor FDarkBackgroundInterior = 0;
};

// One theme, what a control paints with.
class FXColorSet : public FXPersistentColor {
public:
    FXColorSet();
    explicit FXColorSet(IFXComponent* AOwner);
    FXColorSet(const FXColorSets& Colors, bool DarkColor);
    FXColorSet(IFXComponent* AOwner, const FXColorSets& Colors, bool DarkColor);

    TColor GetAccent() const { return FAccent; }
    void SetAccent(TColor Value) { FAccent = Value; }
    TColor GetBackGround() const { return FBackground; }
    void SetBackGround(TColor Value) { FBackground = Value; }
    TColor GetForeGround() const { return FForeground; }
    void SetForeGround(TColor Value) { FForeground = Value; }

    void LoadFrom(const FXColorSets& Colors, bool DarkColor);
    void UpdateSource() {}
    virtual TColor GetRoleColor(int Role) const;

    std::span<const TColorProperty> ColorProperties() const override;

protected:
    TColor FAccent = 0;
    TColor FBackground = 0;
    TColor FForeground = 0;
};

class FXCompleteColorSet : public FXColorSet {
public:
    FXCompleteColorSet() = default;
    explicit FXCompleteColorSet(IFXComponent* AOwner) : FXColorSet(AOwner) {}
    FXCompleteColorSet(const FXCompleteColorSets& Colors, bool DarkColor);

    TColor GetBackGroundInterior() const { return FBackgroundInterior; }
    void SetBackGroundInterior(TColor Value) { FBackgroundInterior = Value; }

    void LoadFrom(const FXCompleteColorSets& Colors, bool DarkColor);
    using FXColorSet::LoadFrom;
    TColor GetRoleColor(int Role) const override;

    std::span<const TColorProperty> ColorProperties() const override;

protected:
    TColor FBackgroundInterior = 0;
};

// One color per interaction state, both themes.
class FXSingleColorStateSets : public FXPersistentColor {
public:
    FXSingleColorStateSets();
    explicit FXSingleColorStateSets(IFXComponent* AOwner);

    bool GetEnabled() const { return FEnable; }
    void SetEnabled(bool Value) { SetEnabledValue(Value); }
    TColor GetAccent() const { return FAccent; }
    void SetAccent(TColor Value) { FAccent = Value; }
    TColor GetLightNone() const { return FLightNone; }
    void SetLightNone(TColor Value) { StoreAndNotify(FLightNone, Value); }
    TColor GetLightHover() const { return FLightHover; }
    void SetLightHover(TColor Value) { StoreAndNotify(FLightHover, Value); }
    TColor GetLightPress() const { return FLightPress; }
    void SetLightPress(TColor Value) { StoreAndNotify(FLightPress, Value); }
    TColor GetDarkNone() const { return FDarkNone; }
    void SetDarkNone(TColor Value) { StoreAndNotify(FDarkNone, Value); }
    TColor GetDarkHover() const { return FDarkHover; }
    void SetDarkHover(TColor Value) { StoreAndNotify(FDarkHover, Value); }
    TColor GetDarkPress() const { return FDarkPress; }
    void SetDarkPress(TColor Value) { StoreAndNotify(FDarkPress, Value); }

    TColor GetColor(bool DarkTheme, FXControlState State) const;

    std::span<const TColorProperty> ColorProperties() const override;

protected:
    TColor FAccent = 0;
    TColor FLightNone = 0;
    TColor FLightHover = 0;
    TColor FLightPress = 0;
    TColor FDarkNone = 0;
    TColor FDarkHover = 0;
    TColor FDarkPress = 0;
};

class FXSingleColorStateSet : public FXPersistentColor {
public:
    FXSingleColorStateSet() = default;
    FXSingleColorStateSet(TColor ANone, TColor AHover, TColor APress);
    FXSingleColorStateSet(const FXSingleColorStateSets& Colors, bool DarkTheme);

    bool GetEnabled() const { return FEnable; }
    void SetEnabled(bool Value) { SetEnabledValue(Value); }
    TColor GetAccent() const { return FAccent; }
    void SetAccent(TColor Value) { FAccent = Value; }
    TColor GetNone() const { return FNone; }
    void SetNone(TColor Value) { FNone = Value; }
    TColor GetHover() const { return FHover; }
    void SetHover(TColor Value) { FHover = Value; }
    TColor GetPress() const { return FPress; }
    void SetPress(TColor Value) { FPress = Value; }

    void LoadColors(TColor ANone, TColor AHover, TColor APress);
    // The accent is left as it is.
    void LoadColors(const FXSingleColorStateSets& Colors, bool DarkTheme);
    void CopyFrom(const FXSingleColorStateSet& FromSet);
    TColor GetColor(FXControlState AState) const;

    std::span<const TColorProperty> ColorProperties() const override;

protected:
    TColor FAccent = 0;
    TColor FNone = 0;
    TColor FHover = 0;
    TColor FPress = 0;
};

// Background and foreground per interaction state, both themes.
class FXColorStateSets : public FXPersistentColor {
public:
    FXColorStateSets();
    explicit FXColorStateSets(IFXComponent* AOwner);

    bool GetEnabled() const { return FEnable; }
    void SetEnabled(bool Value) { SetEnabledValue(Value); }
    TColor GetAccent() const { return FAccent; }
    void SetAccent(TColor Value) { FAccent = Value; }

    // Index: dark * 6 + foreground * 3 + state, the order of the fields.
    TColor GetStateColor(int Index) const { return FStates[Index]; }
    void SetStateColor(int Index, TColor Value) { StoreAndNotify(FStates[Index], Value); }

    TColor GetColor(bool DarkTheme, bool Foreground, FXControlState State) const;

    std::span<const TColorProperty> ColorProperties() const override;

protected:
    TColor FAccent = 0;
    // LightBackGround{None,Hover,Press}, LightForeGround.., DarkBackGround.., DarkForeGround..
    TColor FStates[12] = {};
};

class FXColorStateSet : public FXPersistentColor {
public:
    FXColorStateSet() = default;
    FXColorStateSet(const FXColorStateSets& AFrom, bool DarkColor);

    bool GetEnabled() const { return FEnable; }
    void SetEnabled(bool Value) { SetEnabledValue(Value); }
    TColor GetAccent() const { return FAccent; }
    void SetAccent(TColor Value) { FAccent = Value; }
    // Index: foreground * 3 + state.
    TColor GetStateColor(int Index) const { return FStates[Index]; }
    void SetStateColor(int Index, TColor Value) { FStates[Index] = Value; }

    void LoadFrom(const FXColorStateSets& AFrom, bool DarkColor);
    TColor GetColor(bool Foreground, FXControlState State) const;

    std::span<const TColorProperty> ColorProperties() const override;

protected:
    TColor FAccent = 0;
    // BackGround{None,Hover,Press}, ForeGround{None,Hover,Press}
    TColor FStates[6] = {};
};

} // namespace quill
