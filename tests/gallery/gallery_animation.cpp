// Animations: a panel that slides in and out by its Left, on the page slide's curve, and one
// square for each step curve going to and fro in its lane, all driven by controllers.

#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

#include "tests/gallery/gallery_page.h"
#include "toolkit/controls/text_box.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/drawing/graphics.h"
#include "toolkit/motion/animation_controller.h"
#include "toolkit/theme/colors.h"
#include "toolkit/theme/theme_manager.h"

using namespace quill;
using platform::Create;

namespace {

// An accent-coloured shape, rounded by Round, with white text.
class TAccentShape : public FXWindowsControl {
public:
    using FXWindowsControl::FXWindowsControl;
    std::wstring Text;
    int Round = 0;

protected:
    void PaintBuffer() override {
        SetColor(GetParentBackgroundColor(ThemeManager->SystemColor->GetBackGround()));
        PaintBackground(false);
        HDC dc = Buffer().GetHandle();
        auto brush = NewARGBBrush(ColorToARGB(ThemeManager->GetAccentColor()));
        if (Round > 0) {
            GDIRoundRect(dc, RoundedRect(ClientRect(), Round), brush.get(), nullptr);
        } else {
            RECT r{0, 0, GetWidth(), GetHeight()};
            SetDCBrushColor(dc, ThemeManager->GetAccentColor());
            FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        }
        if (!Text.empty()) {
            SelectObject(dc, FTextFont.GetHandle());
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, clWhite);
            DrawTextRect(dc, ClientRect(), Text, {FXTextFlag::Center, FXTextFlag::VerticalCenter});
        }
        FXWindowsControl::PaintBuffer();
    }
};

FXTextBox* AddText(gallery::TPageContext& Context, const std::wstring& Text, int Left, int Top) {
    auto* Box = Create<FXTextBox>(Context.Form);
    Box->SetParent(Context.Host);
    Box->SetText(Text);
    Box->SetLeft(Left);
    Box->SetTop(Top);
    return Box;
}

FXIntAnim* Animate(gallery::TPageContext& Context, FXWindowsControl* Target, int From, int To) {
    auto* Anim = Create<FXIntAnim>(Context.Form);
    Anim->SetComponent(Target);
    Anim->SetPropertyName(L"Left");
    Anim->SetStartValue(From);
    Anim->SetEndValue(To);
    Anim->SetLoop(true);
    Anim->SetLoopInverse(true);
    Anim->SetLatencyAdjustments(true);
    return Anim;
}

void AddSlidingPanel(gallery::TPageContext& Context) {
    auto* Panel = Create<TAccentShape>(Context.Form);
    Panel->SetParent(Context.Host);
    Panel->SetBounds(520, 70, 200, 120);
    Panel->Text = L"Sliding panel";
    Panel->Round = 16;
    // The wizard's page slide, made to come and go.
    FXIntAnim* Slide = Animate(Context, Panel, 520, 40);
    Slide->SetKind(FXAnimationKind::ReverseExpo);
    Slide->SetDuration(1.5f);
    Slide->SetSteps(60);
    Slide->Start();
}

struct TLane {
    const wchar_t* Name;
    FXAnimationKind Kind;
    int From, To;
};

// Each lane keeps its square between x = 160 and 720, overshoots and swings included.
constexpr TLane Lanes[] = {
    {L"Linear", FXAnimationKind::Linear, 160, 700},
    {L"Exponential", FXAnimationKind::Exponential, 160, 700},
    {L"ReverseExpo", FXAnimationKind::ReverseExpo, 160, 700},
    {L"Random", FXAnimationKind::Random, 160, 700},
    {L"Spring", FXAnimationKind::Spring, 250, 690},
    {L"Sinus", FXAnimationKind::Sinus, 160, 700},
    {L"SinusArc", FXAnimationKind::SinusArc, 160, 700},
    {L"Wobbly", FXAnimationKind::Wobbly, 430, 690},
    {L"Pulse", FXAnimationKind::Pulse, 160, 700},
};

void AddLanes(gallery::TPageContext& Context) {
    for (int i = 0; i < static_cast<int>(std::size(Lanes)); ++i) {
        const TLane& Lane = Lanes[i];
        const int Top = 220 + i * 32;
        AddText(Context, Lane.Name, 20, Top - 2);
        auto* Square = Create<TAccentShape>(Context.Form);
        Square->SetParent(Context.Host);
        Square->SetBounds(Lane.From, Top, 16, 16);
        FXIntAnim* Anim = Animate(Context, Square, Lane.From, Lane.To);
        Anim->SetKind(Lane.Kind);
        Anim->SetDuration(2);
        // Ten steps a second: each one moves a window, and the page has nine.
        Anim->SetSteps(20);
        Anim->Start();
    }
}

void Build(gallery::TPageContext& Context) {
    FXTextBox* Heading = AddText(Context, L"Animations", 20, 14);
    Heading->TextFont().SetHeight(-28);
    AddSlidingPanel(Context);
    AddLanes(Context);
}

gallery::TPageRegistration Registration("animation", Build);

} // namespace
