#include "toolkit/forms/title_bar_panel.h"

#include "platform/forms.h"
#include "platform/message_params.h"
#include "syslib/win_handles.h"
#include "toolkit/core/theme_propagation.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/drawing/glyphs.h"
#include "toolkit/drawing/graphics.h"
#include "toolkit/theme/theme_manager.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace quill {

using platform::TMessage;

namespace {

constexpr int IconLeft = 10;
constexpr int IconGap = 8;
constexpr int CaptionLeft = 12;
constexpr int GlyphHeight = 12;
// Where the icon font keeps its glyphs.
constexpr wchar_t PrivateUseFirst = 0xE000, PrivateUseLast = 0xF8FF;

BOOL CALLBACK TakeFirstName(HMODULE, LPCWSTR, LPWSTR Name, LONG_PTR Found) {
    auto* Icon = reinterpret_cast<std::pair<HICON, int>*>(Found);
    Icon->first = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), Name, IMAGE_ICON, Icon->second, Icon->second, 0));
    return FALSE;
}

// The program's own icon, the first in its resources when none is named MAINICON, else the
// system's application icon; at Size pixels, owned by the caller.
HICON LoadApplicationIcon(int Size) {
    HMODULE Module = GetModuleHandleW(nullptr);
    if (auto* Icon = static_cast<HICON>(LoadImageW(Module, L"MAINICON", IMAGE_ICON, Size, Size, 0)))
        return Icon;
    std::pair<HICON, int> First{nullptr, Size};
    EnumResourceNamesW(Module, RT_GROUP_ICON, TakeFirstName, reinterpret_cast<LONG_PTR>(&First));
    if (First.first)
        return First.first;
    return static_cast<HICON>(LoadImageW(nullptr, IDI_APPLICATION, IMAGE_ICON, Size, Size, 0));
}

} // namespace

// ---- TTitleBarButtonItem ----

void TTitleBarButtonItem::SetCaption(const std::wstring& Value) {
    FCaption = Value;
    Changed();
}

void TTitleBarButtonItem::SetWidth(int Value) {
    FWidth = std::max(Value, 0);
    Changed();
}

void TTitleBarButtonItem::SetEnabled(bool Value) {
    FEnabled = Value;
    Changed();
}

void TTitleBarButtonItem::SetVisible(bool Value) {
    FVisible = Value;
    Changed();
}

int TTitleBarButtonItem::Index() const {
    return FCollection ? FCollection->IndexOf(this) : -1;
}

void TTitleBarButtonItem::Changed() {
    if (FCollection)
        FCollection->Changed();
}

void TTitleBarButtonItem::Assign(const platform::TPersistent* Source) {
    const auto* From = dynamic_cast<const TTitleBarButtonItem*>(Source);
    if (!From) {
        platform::TPersistent::Assign(Source);
        return;
    }
    FCaption = From->FCaption;
    FWidth = From->FWidth;
    FEnabled = From->FEnabled;
    FVisible = From->FVisible;
    FTag = From->FTag;
    OnClick = From->OnClick;
    Changed();
}

const platform::TPropertyTable& TTitleBarButtonItem::ClassProperties() {
    using C = TTitleBarButtonItem;
    using platform::Property;
    static const platform::TPropertyTable Table(
        &platform::TPersistent::ClassProperties(),
        {Property(L"Caption", &C::GetCaption, &C::SetCaption),
         Property(L"Width", &C::GetWidth, &C::SetWidth),
         Property(L"Enabled", &C::GetEnabled, &C::SetEnabled),
         Property(L"Visible", &C::GetVisible, &C::SetVisible),
         Property(L"Tag", &C::GetTag, &C::SetTag)});
    return Table;
}

// ---- TTitleBarButtons ----

TTitleBarButtonItem* TTitleBarButtons::Insert(int Index) {
    if (Index < 0 || Index > Count())
        throw std::out_of_range("title bar button index out of range");
    auto Item = FItems.insert(FItems.begin() + Index, std::make_unique<TTitleBarButtonItem>(this));
    Changed();
    return Item->get();
}

void TTitleBarButtons::Delete(int Index) {
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("title bar button index out of range");
    FItems.erase(FItems.begin() + Index);
    Changed();
}

void TTitleBarButtons::Clear() {
    FItems.clear();
    Changed();
}

int TTitleBarButtons::IndexOf(const TTitleBarButtonItem* Item) const {
    for (int I = 0; I < Count(); ++I)
        if (FItems[static_cast<size_t>(I)].get() == Item)
            return I;
    return -1;
}

void TTitleBarButtons::Assign(const platform::TPersistent* Source) {
    if (Source == this)
        return;
    const auto* From = dynamic_cast<const TTitleBarButtons*>(Source);
    if (!From) {
        platform::TPersistent::Assign(Source);
        return;
    }
    std::vector<std::unique_ptr<TTitleBarButtonItem>> Items;
    for (const auto& Item : From->FItems) {
        Items.push_back(std::make_unique<TTitleBarButtonItem>(nullptr));
        Items.back()->Assign(Item.get());
    }
    FItems = std::move(Items);
    for (const auto& Item : FItems)
        Item->FCollection = this;
    Changed();
}

void TTitleBarButtons::Changed() {
    if (FOwner)
        FOwner->CustomButtonsChanged();
}

const platform::TPropertyTable& TTitleBarButtons::ClassProperties() {
    using C = TTitleBarButtons;
    static const platform::TPropertyTable Table(&platform::TPersistent::ClassProperties(),
                                                {platform::Property(L"Count", &C::Count)});
    return Table;
}

// ---- TCustomTitleBarPanel ----

TCustomTitleBarPanel::TCustomTitleBarPanel(platform::TComponent* AOwner)
    : platform::TCustomControl(AOwner), FCustomButtons(std::make_unique<TTitleBarButtons>(this)) {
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
    case TTitleBarButton::Custom:
        break;
    }
    return false;
}

TRect TCustomTitleBarPanel::ButtonRect(TTitleBarButton Button) const {
    if (Button == TTitleBarButton::Custom || !HasButton(Button))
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

int TCustomTitleBarPanel::SystemButtonsLeft() const {
    int Left = GetWidth();
    for (TTitleBarButton B :
         {TTitleBarButton::Close, TTitleBarButton::Maximize, TTitleBarButton::Minimize})
        if (HasButton(B))
            Left -= ScaledButtonWidth();
    return Left;
}

TRect TCustomTitleBarPanel::CustomButtonRect(int Index) const {
    if (Index < 0 || Index >= FCustomButtons->Count() ||
        !FCustomButtons->Items(Index)->GetVisible())
        return {};
    int Right = SystemButtonsLeft();
    for (int I = FCustomButtons->Count() - 1; I >= 0; --I) {
        const TTitleBarButtonItem* Item = FCustomButtons->Items(I);
        if (!Item->GetVisible())
            continue;
        const int Width = Item->GetWidth() > 0 ? Scaled(Item->GetWidth()) : ScaledButtonWidth();
        if (I == Index)
            return {Right - Width, 0, Right, GetHeight()};
        Right -= Width;
    }
    return {};
}

TCustomTitleBarPanel::TSpot TCustomTitleBarPanel::SpotAt(TPoint P) const {
    for (TTitleBarButton B :
         {TTitleBarButton::Close, TTitleBarButton::Maximize, TTitleBarButton::Minimize})
        if (ButtonRect(B).Contains(P))
            return {B, nullptr};
    for (int I = 0; I < FCustomButtons->Count(); ++I)
        if (CustomButtonRect(I).Contains(P))
            return {TTitleBarButton::Custom, FCustomButtons->Items(I)};
    return {};
}

TCustomTitleBarPanel::TSpot TCustomTitleBarPanel::LiveSpotAt(TPoint P) const {
    const TSpot Spot = SpotAt(P);
    if (Spot.Item && !Spot.Item->GetEnabled())
        return {};
    return Spot;
}

TTitleBarButton TCustomTitleBarPanel::ButtonAt(TPoint P) const {
    return SpotAt(P).Button;
}

int TCustomTitleBarPanel::CustomButtonAt(TPoint P) const {
    return FCustomButtons->IndexOf(SpotAt(P).Item);
}

void TCustomTitleBarPanel::CustomButtonsChanged() {
    // A button that went away, or can no longer be pressed, leaves no state behind.
    auto Gone = [this](const TSpot& S) {
        return S.Item && (FCustomButtons->IndexOf(S.Item) < 0 || !S.Item->GetEnabled() ||
                          !S.Item->GetVisible());
    };
    if (Gone(FHot))
        FHot = {};
    if (Gone(FPressed))
        FPressed = {};
    Invalidate();
}

TRect TCustomTitleBarPanel::IconRect() const {
    const TCustomTitleBar* B = Bar();
    if (!B || !B->ShowIcon)
        return {};
    const int Size = Scaled(IconSize);
    const int Top = (GetHeight() - Size) / 2;
    return {Scaled(IconLeft), Top, Scaled(IconLeft) + Size, Top + Size};
}

void TCustomTitleBarPanel::DrawIcon(HDC DC) {
    const TRect R = IconRect();
    if (R.Width() <= 0)
        return;
    if (FIconLoadedSize != R.Width()) {
        FIcon.SetHandle(LoadApplicationIcon(R.Width()));
        FIconLoadedSize = R.Width();
    }
    if (!FIcon.Empty())
        DrawIconEx(DC, R.Left, R.Top, FIcon.Handle(), R.Width(), R.Height(), 0, nullptr, DI_NORMAL);
}

std::pair<TColor, TColor> TCustomTitleBarPanel::ButtonColors(TSpot Spot, const FXTitleBarColors& C,
                                                             bool Active) const {
    if (FPressed == Spot && FHot == Spot)
        return {C.ButtonPressedBackgroundColor, C.ButtonPressedForegroundColor};
    if (FHot == Spot)
        return {C.ButtonHoverBackgroundColor, C.ButtonHoverForegroundColor};
    return {Active ? C.ButtonBackgroundColor : C.ButtonInactiveBackgroundColor,
            Active ? C.ButtonForegroundColor : C.ButtonInactiveForegroundColor};
}

void TCustomTitleBarPanel::DrawButton(HDC DC, TTitleBarButton Button, const FXTitleBarColors& C) {
    const TRect R = ButtonRect(Button);
    if (R.Right <= R.Left)
        return;
    const bool Active = GetParent() && GetForegroundWindow() == GetAncestor(Handle(), GA_ROOT);
    const auto [Back, Fore] = ButtonColors({Button, nullptr}, C, Active);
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

void TCustomTitleBarPanel::DrawCustomButton(HDC DC, int Index, const FXTitleBarColors& C,
                                            bool Active) {
    const TRect R = CustomButtonRect(Index);
    if (R.Width() <= 0)
        return;
    TTitleBarButtonItem* Item = FCustomButtons->Items(Index);
    auto [Back, Fore] = ButtonColors({TTitleBarButton::Custom, Item}, C, Active);
    if (!Item->GetEnabled()) {
        // Half way to the bar, so it reads as there but out of reach in either theme; high
        // contrast has its own grey for that.
        Fore = ThemeManager && ThemeManager->GetHighContrast() ? C.ButtonInactiveForegroundColor
                                                               : ColorBlend(Fore, Back, 128);
    }
    FillSolid(DC, R, Back);
    const std::wstring& Caption = Item->GetCaption();
    if (Caption.size() == 1 && Caption[0] >= PrivateUseFirst && Caption[0] <= PrivateUseLast) {
        DrawGlyph(DC, R, Caption[0], -Scaled(GlyphHeight), Fore);
        return;
    }
    // Anything else is a word, in the caption's font.
    tesk::TSelectObject Font(DC, GetFont().GetHandle());
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, ColorToRGB(Fore) & 0xFFFFFF);
    RECT Box{R.Left, R.Top, R.Right, R.Bottom};
    DrawTextW(DC, Caption.c_str(), static_cast<int>(Caption.size()), &Box,
              DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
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
    for (int I = FCustomButtons->Count() - 1; I >= 0; --I) {
        if (const TRect R = CustomButtonRect(I); R.Width() > 0) {
            DrawCustomButton(Memory.Dc(), I, C, Active);
            TextRight = R.Left;
        }
    }
    DrawIcon(Memory.Dc());
    const TRect Icon = IconRect();
    const int TextLeft = Icon.Width() > 0 ? Icon.Right + Scaled(IconGap) : Scaled(CaptionLeft);
    if (platform::TWinControl* Host = HostWindow()) {
        const std::wstring Caption = Host->GetCaption();
        tesk::TSelectObject Font(Memory.Dc(), GetFont().GetHandle());
        SetBkMode(Memory.Dc(), TRANSPARENT);
        SetTextColor(Memory.Dc(),
                     ColorToRGB(Active ? C.ForegroundColor : C.InactiveForegroundColor) & 0xFFFFFF);
        RECT Text{TextLeft, 0, TextRight - Scaled(8), H};
        DrawTextW(Memory.Dc(), Caption.c_str(), static_cast<int>(Caption.size()), &Text,
                  DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    BitBlt(DC, 0, 0, W, H, Memory.Dc(), 0, 0, SRCCOPY);
    if (OnPaint)
        OnPaint(this);
}

void TCustomTitleBarPanel::SetHot(TSpot Spot) {
    if (Spot == FHot)
        return;
    FHot = Spot;
    Invalidate();
}

void TCustomTitleBarPanel::MouseMove(platform::TShiftState Shift, int X, int Y) {
    platform::TCustomControl::MouseMove(Shift, X, Y);
    SetHot(LiveSpotAt({X, Y}));
}

void TCustomTitleBarPanel::MouseDown(platform::TMouseButton Button, platform::TShiftState Shift,
                                     int X, int Y) {
    platform::TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != platform::TMouseButton::mbLeft)
        return;
    FPressed = LiveSpotAt({X, Y});
    SetHot(FPressed);
    Invalidate();
}

void TCustomTitleBarPanel::MouseUp(platform::TMouseButton Button, platform::TShiftState Shift,
                                   int X, int Y) {
    platform::TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != platform::TMouseButton::mbLeft)
        return;
    const TSpot Pressed = std::exchange(FPressed, TSpot{});
    Invalidate();
    if (Pressed.Button == TTitleBarButton::None || !(Pressed == LiveSpotAt({X, Y})))
        return;
    if (Pressed.Button != TTitleBarButton::Custom) {
        PressButton(Pressed.Button);
        return;
    }
    // A copy, since the handler may delete its own button.
    const platform::TNotifyEvent Click = Pressed.Item->OnClick;
    if (Click)
        Click(Pressed.Item);
}

void TCustomTitleBarPanel::MouseCaptureLost() {
    FPressed = {};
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
    SetHot({});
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
