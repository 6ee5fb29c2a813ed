#include "toolkit/forms/title_bar_panel.h"

#include "platform/forms.h"
#include "platform/message_params.h"
#include "syslib/win_handles.h"
#include "toolkit/core/theme_propagation.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/drawing/glyphs.h"
#include "toolkit/drawing/graphics.h"
#include "toolkit/theme/theme_manager.h"

namespace quill {

using platform::TMessage;

// ---- TCustomTitleBarPanel ----

TCustomTitleBarPanel::TCustomTitleBarPanel(platform::TComponent* AOwner)
    : platform::TCustomControl(AOwner) {
    SetBounds(0, 0, 300, 32);
    GetFont().SetName(L"Segoe UI");
    GetFont().SetHeight(-12);
}

int TCustomTitleBarPanel::Scaled(int Value) const {
    return static_cast<int>(Value * FScale + 0.5f);
}

void TCustomTitleBarPanel::ScaleChanged(float Scaling) {
    platform::TCustomControl::ScaleChanged(Scaling);
    FScale *= Scaling;
    Invalidate();
}

platform::TWinControl* TCustomTitleBarPanel::HostWindow() const {
    return GetParent();
}

const TCustomTitleBar* TCustomTitleBarPanel::Bar() const {
    if (const auto* Host = dynamic_cast<const ITitleBarHost*>(GetParent()))
        return &Host->TitleBar();
    return nullptr;
}

bool TCustomTitleBarPanel::HasButton(TTitleBarButton Button) const {
    const auto* Form = dynamic_cast<const platform::TForm*>(GetParent());
    if (!Form || Button == TTitleBarButton::None)
        return false;
    const platform::TBorderIcons Icons = Form->GetBorderIcons();
    const platform::TFormBorderStyle Style = Form->GetBorderStyle();
    if (!(Icons & platform::biSystemMenu))
        return false;
    const bool Boxes = Style == platform::TFormBorderStyle::bsSizeable ||
                       Style == platform::TFormBorderStyle::bsSingle;
    switch (Button) {
    case TTitleBarButton::Close:
        return true;
    case TTitleBarButton::Maximize:
        return Boxes && (Icons & platform::biMaximize);
    case TTitleBarButton::Minimize:
        return Boxes && (Icons & platform::biMinimize);
    case TTitleBarButton::None:
        break;
    }
    return false;
}

TRect TCustomTitleBarPanel::ButtonRect(TTitleBarButton Button) const {
    if (!HasButton(Button))
        return {};
    int Right = GetWidth();
    for (TTitleBarButton B :
         {TTitleBarButton::Close, TTitleBarButton::Maximize, TTitleBarButton::Minimize}) {
        if (!HasButton(B))
            continue;
        if (B == Button)
            return {Right - ScaledButtonWidth(), 0, Right, GetHeight()};
        Right -= ScaledButtonWidth();
    }
    return {};
}

TTitleBarButton TCustomTitleBarPanel::ButtonAt(TPoint P) const {
    for (TTitleBarButton B :
         {TTitleBarButton::Close, TTitleBarButton::Maximize, TTitleBarButton::Minimize}) {
        const TRect R = ButtonRect(B);
        if (P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom)
            return B;
    }
    return TTitleBarButton::None;
}

void TCustomTitleBarPanel::DrawButton(HDC DC, TTitleBarButton Button, const FXTitleBarColors& C) {
    const TRect R = ButtonRect(Button);
    if (R.Right <= R.Left)
        return;
    const bool Active = GetParent() && GetForegroundWindow() == GetAncestor(Handle(), GA_ROOT);
    TColor Back = Active ? C.ButtonBackgroundColor : C.ButtonInactiveBackgroundColor;
    TColor Fore = Active ? C.ButtonForegroundColor : C.ButtonInactiveForegroundColor;
    if (FPressed == Button && FHot == Button) {
        Back = C.ButtonPressedBackgroundColor;
        Fore = C.ButtonPressedForegroundColor;
    } else if (FHot == Button) {
        Back = C.ButtonHoverBackgroundColor;
        Fore = C.ButtonHoverForegroundColor;
    }
    FillSolid(DC, R, Back);
    wchar_t Glyph = glyph::ChromeClose;
    if (Button == TTitleBarButton::Minimize)
        Glyph = glyph::ChromeMinimize;
    else if (Button == TTitleBarButton::Maximize)
        Glyph =
            IsZoomed(GetAncestor(Handle(), GA_ROOT)) ? glyph::ChromeRestore : glyph::ChromeMaximize;
    // The system's cross is about 10 pixels across at 96 DPI, its other glyphs smaller.
    DrawGlyph(DC, R, Glyph, -Scaled(Button == TTitleBarButton::Close ? 12 : 10), Fore);
}

void TCustomTitleBarPanel::Paint(HDC DC) {
    const TCustomTitleBar Defaults;
    const TCustomTitleBar* B = Bar();
    const FXTitleBarColors& C = B ? B->Colors : Defaults.Colors;
    const int W = GetWidth(), H = GetHeight();
    if (W <= 0 || H <= 0)
        return;
    // One frame, put on the screen at once, so hovering a button does not flicker.
    const tesk::TMemoryDc Memory(DC);
    tesk::TGdiObject<HBITMAP> Frame(CreateCompatibleBitmap(DC, W, H));
    tesk::TSelectObject Selected(Memory.Dc(), Frame.Get());
    const bool Active = GetForegroundWindow() == GetAncestor(Handle(), GA_ROOT);
    FillSolid(Memory.Dc(), {0, 0, W, H}, Active ? C.BackgroundColor : C.InactiveBackgroundColor);
    int TextRight = W;
    for (TTitleBarButton Button :
         {TTitleBarButton::Close, TTitleBarButton::Maximize, TTitleBarButton::Minimize}) {
        if (HasButton(Button)) {
            DrawButton(Memory.Dc(), Button, C);
            TextRight = ButtonRect(Button).Left;
        }
    }
    if (platform::TWinControl* Host = HostWindow()) {
        const std::wstring Caption = Host->GetCaption();
        tesk::TSelectObject Font(Memory.Dc(), GetFont().GetHandle());
        SetBkMode(Memory.Dc(), TRANSPARENT);
        SetTextColor(Memory.Dc(),
                     ColorToRGB(Active ? C.ForegroundColor : C.InactiveForegroundColor) & 0xFFFFFF);
        RECT Text{Scaled(12), 0, TextRight - Scaled(8), H};
        DrawTextW(Memory.Dc(), Caption.c_str(), static_cast<int>(Caption.size()), &Text,
                  DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    BitBlt(DC, 0, 0, W, H, Memory.Dc(), 0, 0, SRCCOPY);
    if (OnPaint)
        OnPaint(this);
}

void TCustomTitleBarPanel::SetHot(TTitleBarButton Button) {
    if (Button == FHot)
        return;
    FHot = Button;
    Invalidate();
}

void TCustomTitleBarPanel::MouseMove(platform::TShiftState Shift, int X, int Y) {
    platform::TCustomControl::MouseMove(Shift, X, Y);
    SetHot(ButtonAt({X, Y}));
}

void TCustomTitleBarPanel::MouseDown(platform::TMouseButton Button, platform::TShiftState Shift,
                                     int X, int Y) {
    platform::TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != platform::TMouseButton::mbLeft)
        return;
    FPressed = ButtonAt({X, Y});
    SetHot(FPressed);
    Invalidate();
}

void TCustomTitleBarPanel::MouseUp(platform::TMouseButton Button, platform::TShiftState Shift,
                                   int X, int Y) {
    platform::TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != platform::TMouseButton::mbLeft)
        return;
    const TTitleBarButton Pressed = std::exchange(FPressed, TTitleBarButton::None);
    Invalidate();
    if (Pressed != TTitleBarButton::None && Pressed == ButtonAt({X, Y}))
        PressButton(Pressed);
}

void TCustomTitleBarPanel::MouseCaptureLost() {
    FPressed = TTitleBarButton::None;
    Invalidate();
}

void TCustomTitleBarPanel::PressButton(TTitleBarButton Button) {
    HWND Root = GetAncestor(Handle(), GA_ROOT);
    WPARAM Command = SC_CLOSE;
    if (Button == TTitleBarButton::Minimize)
        Command = SC_MINIMIZE;
    else if (Button == TTitleBarButton::Maximize)
        Command = IsZoomed(Root) ? SC_RESTORE : SC_MAXIMIZE;
    // Through the system command, as a system caption button does, so that Alt+F4 and the
    // close box take one path.
    PostMessageW(Root, WM_SYSCOMMAND, Command, 0);
}

void TCustomTitleBarPanel::WMNcHitTest(TMessage& m) {
    const TPoint Screen = platform::PointOf(m.LParam);
    POINT P{Screen.X, Screen.Y};
    ::ScreenToClient(Handle(), &P);
    // Outside the buttons the form answers, as a caption.
    m.Result = ButtonAt({P.x, P.y}) == TTitleBarButton::None ? HTTRANSPARENT : HTCLIENT;
}

void TCustomTitleBarPanel::WMEraseBkgnd(TMessage& m) {
    m.Result = 1;
}

void TCustomTitleBarPanel::CMMouseLeave(TMessage& m) {
    SetHot(TTitleBarButton::None);
    platform::TCustomControl::WndProc(m);
}

void TCustomTitleBarPanel::WMSize(TMessage& m) {
    // The buttons keep to the right edge, so a resize moves everything drawn.
    platform::TCustomControl::WndProc(m);
    Invalidate();
}

void TCustomTitleBarPanel::WndProc(TMessage& m) {
    using C = TCustomTitleBarPanel;
    static constexpr platform::TMessageRoute<void (C::*)(TMessage&)> Routes[] = {
        {WM_NCHITTEST, &C::WMNcHitTest},
        {WM_ERASEBKGND, &C::WMEraseBkgnd},
        {platform::CM_MOUSELEAVE, &C::CMMouseLeave},
        {WM_SIZE, &C::WMSize},
    };
    if (!platform::RouteMessage(*this, Routes, m))
        platform::TCustomControl::WndProc(m);
}

// ---- FXTitleBarPanel ----

FXTitleBarPanel::FXTitleBarPanel(platform::TComponent* AOwner) : TCustomTitleBarPanel(AOwner) {
    FCustomColors = std::make_unique<FXColorSets>(this, false);
    FDrawColors = std::make_unique<FXCompleteColorSet>();
    DrawRect = {0, 0, GetWidth(), GetHeight()};
    if (ThemeManager && !ThemeManager->GetFormFont().empty())
        GetFont().SetName(ThemeManager->GetFormFont());
    LoadColors();
}

FXTitleBarPanel::~FXTitleBarPanel() {
    Destroying();
    DestroyHandle();
    DestroyComponents();
}

void FXTitleBarPanel::LoadColors() {
    if (ThemeManager)
        ThemeManager->LoadColorSet(*FDrawColors);
    const bool Dark = ThemeManager && ThemeManager->GetDarkTheme();
    if (GetEnabled() && FCustomColors->GetEnabled()) {
        FDrawColors->SetAccent(FCustomColors->GetAccent());
        FDrawColors->SetBackGround(Dark ? FCustomColors->GetDarkBackGround()
                                        : FCustomColors->GetLightBackGround());
        FDrawColors->SetForeGround(Dark ? FCustomColors->GetDarkForeGround()
                                        : FCustomColors->GetLightForeGround());
    }
    if (!GetEnabled())
        FDrawColors->SetForeGround(0x808080);
}

void FXTitleBarPanel::UpdateTheme(bool UpdateChildren) {
    FXThemeWalk Walk(this);
    LoadColors();
    DrawRect = {0, 0, GetWidth(), GetHeight()};
    Invalidate();
    if (UpdateChildren)
        Walk.HandOn(*this);
}

void FXTitleBarPanel::WndProc(TMessage& m) {
    TCustomTitleBarPanel::WndProc(m);
    if (m.Msg == WM_SIZE)
        DrawRect = {0, 0, GetWidth(), GetHeight()};
    PassToolkitMessageDown(*this, m);
}

const platform::TPropertyTable& FXTitleBarPanel::ClassProperties() {
    using C = FXTitleBarPanel;
    static const platform::TPropertyTable Table(
        &platform::TWinControl::ClassProperties(),
        {platform::Property(L"CustomColors", &C::GetCustomColors, &C::SetCustomColors),
         platform::Property(L"CustomButtons", &C::GetCustomButtons, &C::SetCustomButtons)});
    return Table;
}

} // namespace quill
