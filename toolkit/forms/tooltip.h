#pragma once
// Hint windows in the theme's tooltip colours: a framed, rounded box with the hint text in
// the colour that reads on its background. Toolkit forms make the light or the dark one the
// application's hint window class on each re-theme.

#include <windows.h>

#include "platform/hint_window.h"
#include "toolkit/base/types.h"

#include <string>

namespace quill {

inline constexpr int TooltipPaddingX = 7;
inline constexpr int TooltipPaddingY = 5;

class FXCustomTooltip : public platform::THintWindow {
public:
    explicit FXCustomTooltip(platform::TComponent* AOwner);

    bool ShowShadow = true;
    std::uint8_t BorderThickness = 2;
    TColor BorderColor = 0;
    TColor BackColor = 0xFFFFFF;

    TRect CalcHintRect(int MaxWidth, const std::wstring& AHint, void* AData) override;
    void WndProc(platform::TMessage& Message) override;
    virtual void ApplyColor() {}
    // The rectangle the text is drawn in, for a window of Width x Height.
    TRect TextRect(int Width, int Height) const;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint(HDC DC) override;
    bool DropShadow() const override { return ShowShadow; }
};

class FXLightTooltip : public FXCustomTooltip {
public:
    explicit FXLightTooltip(platform::TComponent* AOwner);
    void ApplyColor() override;
};

class FXDarkTooltip : public FXCustomTooltip {
public:
    explicit FXDarkTooltip(platform::TComponent* AOwner);
    void ApplyColor() override;
};

// Makes the tooltip of the current theme the application's hint window class.
void UseThemeTooltip(bool Dark);

} // namespace quill
