#include <windows.h>

#include "toolkit/forms/tooltip.h"

#include "syslib/win_handles.h"
#include "toolkit/drawing/graphics.h"
#include "toolkit/theme/colors.h"
#include "toolkit/theme/theme_manager.h"

#include <algorithm>

namespace quill {

FXCustomTooltip::FXCustomTooltip(platform::TComponent* AOwner) : platform::THintWindow(AOwner) {
    Font().SetName(L"Segoe UI");
    Font().SetSize(8);
}

void FXCustomTooltip::CreateParams(TCreateParams& Params) {
    platform::THintWindow::CreateParams(Params);
    Params.Style &= ~static_cast<DWORD>(WS_BORDER);
}

namespace {

FXTextFlags HintTextFlags() {
    return {FXTextFlag::WordWrap, FXTextFlag::VerticalCenter, FXTextFlag::TrimDots};
}

} // namespace

TRect FXCustomTooltip::CalcHintRect(int MaxWidth, const std::wstring& AHint, void*) {
    const tesk::TMemoryDc DC(nullptr);
    const tesk::TSelectObject Selected(DC.Dc(), Font().GetHandle());
    RECT R{0, 0, MaxWidth, 0};
    DrawTextW(DC.Dc(), AHint.c_str(), static_cast<int>(AHint.size()), &R,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // The hint is painted wrapped by the toolkit, which counts the space after a line's last
    // word where the platform's measure does not; where that costs a line (and the dots
    // would hide words), one space more of width gives the platform's lines back.
    auto Painted = [&](int Width) {
        return MeasureTextRect(DC.Dc(), {0, 0, Width, 0}, AHint, FXTextFlag::WordWrap).Height();
    };
    int Width = R.right;
    if (!AHint.empty() && Painted(Width) > R.bottom) {
        SIZE Space{};
        GetTextExtentPoint32W(DC.Dc(), L" ", 1, &Space);
        Width += Space.cx;
    }
    const int Height = AHint.empty() ? R.bottom : std::max<int>(R.bottom, Painted(Width));
    return {0, 0, Width + 2 * (TooltipPaddingX + BorderThickness),
            Height + 2 * (TooltipPaddingY + BorderThickness)};
}

TRect FXCustomTooltip::TextRect(int Width, int Height) const {
    const int T = BorderThickness;
    return {TooltipPaddingX + T, TooltipPaddingY + T, Width - TooltipPaddingX - T,
            Height - TooltipPaddingY - T};
}

namespace {

// The frame's colour lies next to the page's own (251 on 243, 43 on 32), and no shadow is
// drawn where no compositor draws one: an edge in a quarter of the text colour, deeper on
// the lower right as a shadow falls, shows where the tooltip ends on any page.
void PaintEdge(HDC DC, const TRect& All, TColor Back) {
    const TColor Ink = ColorToRGB(GetContrastTextColor(Back));
    const TColor Edge = ColorBlend(ColorToRGB(Back), Ink, 64);
    const TColor Shadow = ColorBlend(ColorToRGB(Back), Ink, 112);
    FillSolid(DC, {All.Left, All.Top, All.Right, All.Top + 1}, Edge);
    FillSolid(DC, {All.Left, All.Top, All.Left + 1, All.Bottom}, Edge);
    FillSolid(DC, {All.Left + 1, All.Bottom - 1, All.Right, All.Bottom}, Shadow);
    FillSolid(DC, {All.Right - 1, All.Top + 1, All.Right, All.Bottom}, Shadow);
}

} // namespace

void FXCustomTooltip::Paint(HDC DC) {
    RECT Client{};
    ::GetClientRect(Handle(), &Client);
    const TRect All{0, 0, Client.right, Client.bottom};
    FillSolid(DC, All, BackColor);
    {
        // The frame fills its inside with the current brush.
        const tesk::TGdiObject<HBRUSH> Back = SolidBrush(BackColor);
        const tesk::TSelectObject Selected(DC, Back.Get());
        DrawFrameBorder(DC, All, BorderColor, BorderThickness, 5);
    }
    PaintEdge(DC, All, BackColor);
    HGDIOBJ Old = SelectObject(DC, Font().GetHandle());
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, ColorToRGB(GetContrastTextColor(BackColor)));
    DrawTextRect(DC, TextRect(All.Width(), All.Height()), HintText(), HintTextFlags());
    SelectObject(DC, Old);
}

void FXCustomTooltip::WndProc(platform::TMessage& Message) {
    if (Message.Msg == WM_NCPAINT) {
        Message.Result = 0;
        return;
    }
    platform::THintWindow::WndProc(Message);
}

FXLightTooltip::FXLightTooltip(platform::TComponent* AOwner) : FXCustomTooltip(AOwner) {
    ApplyColor();
}

void FXLightTooltip::ApplyColor() {
    if (!ThemeManager)
        return;
    BackColor = ThemeManager->FSystemToolTip->GetLightBackGround();
    BorderColor = ThemeManager->FSystemToolTip->GetLightBackGroundInterior();
}

FXDarkTooltip::FXDarkTooltip(platform::TComponent* AOwner) : FXCustomTooltip(AOwner) {
    ApplyColor();
}

void FXDarkTooltip::ApplyColor() {
    if (!ThemeManager)
        return;
    BackColor = ThemeManager->FSystemToolTip->GetDarkBackGround();
    BorderColor = ThemeManager->FSystemToolTip->GetDarkBackGroundInterior();
}

void UseThemeTooltip(bool Dark) {
    if (Dark)
        platform::SetHintWindowClass<FXDarkTooltip>();
    else
        platform::SetHintWindowClass<FXLightTooltip>();
}

} // namespace quill
