/*
 * Checks how layouts and panels pick their background, place children, follow the mouse and take
 * up a theme change. The fixture builds a form with a red host, and each test adds controls that
 * the form owns but that may sit at any depth. TCounting wraps a control's paint, colour and
 * message hooks, counts them and passes on to the real code. Colours are read either from a
 * control's front buffer or from its repainted window. The theme manager is shared between tests,
 * so the fixture sets it before and after each one.
 */
#include <windows.h>

#include "platform/application.h"
#include "platform/forms.h"
#include "toolkit/controls/layout.h"
#include "toolkit/controls/panel.h"
#include "toolkit/core/theme_propagation.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/theme/theme_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace quill;
using platform::Create;
using platform::TComponent;
using platform::TForm;
namespace layouts = quill::layout;

namespace {

// Colours keep red in the low byte, as GetPixel returns them, so 0x0000FF is red and not blue.
constexpr TColor Red = 0x0000FF, Green = 0x00FF00;

// Counts its theme loads and content paints, and reads its last frame.
template <class Base>
class TCounting : public Base {
public:
    using Base::Base;
    int Paints = 0;
    int ColorUpdates = 0;
    // Toolkit messages in order of arrival. Nothing clears the list, so a test that compares it
    // whole also shows that none came earlier.
    std::vector<UINT> Toolkit;

    // Reads the control's own front buffer, so the form need not be shown. The mask drops the high
    // byte; a point outside the bitmap gives CLR_INVALID, which the mask turns into 0xFFFFFF.
    TColor Pixel(int X, int Y) {
        return GetPixel(this->FrontBuffer().GetCanvas().GetHandle(), X, Y) & 0xFFFFFF;
    }
    // Notes messages from WM_TOOLKIT_FIRST to WM_TOOLKIT_LAST, both ends included, before the base
    // class handles them. Other messages go through unrecorded.
    void WndProc(platform::TMessage& m) override {
        if (m.Msg >= platform::WM_TOOLKIT_FIRST && m.Msg <= platform::WM_TOOLKIT_LAST)
            Toolkit.push_back(m.Msg);
        Base::WndProc(m);
    }

protected:
    void UpdateColors() override {
        ++ColorUpdates;
        Base::UpdateColors();
    }
    void PaintBuffer() override {
        ++Paints;
        Base::PaintBuffer();
    }
};

using TLayout = TCounting<layouts::FXLayout>;

// A transparent child that paints nothing of its own: its frame is what lies behind it.
class TGlass : public TCounting<FXWindowsControl> {
public:
    using TCounting::TCounting;

protected:
    // The background has to come first: the base class paints over it, and TCounting adds one to
    // Paints on the way.
    void PaintBuffer() override {
        PaintBackground(false);
        TCounting::PaintBuffer();
    }
};

// An opaque surface in one colour, for the layouts to stand on.
class THost : public FXContainerWindowsControl {
public:
    using FXContainerWindowsControl::FXContainerWindowsControl;

protected:
    void PaintBuffer() override {
        PaintBackground(true);
        FXContainerWindowsControl::PaintBuffer();
    }
};

// A form that hands a theme change on as the toolkit's forms do: to its children, then to
// everything it owns.
struct TThemedForm : TForm, IFXComponent {
    using TForm::TForm;
    // The walk object is made even when UpdateChildren is false; in that case nothing is handed
    // on.
    void UpdateTheme(bool UpdateChildren) override {
        FXThemeWalk Walk(this);
        if (UpdateChildren)
            Walk.HandOn(*this, this);
    }
};

// RDW_UPDATENOW paints before RedrawWindow returns, so the pixel is current without pumping
// messages. The window must be visible, because a hidden one has no pixels to read; callers show
// the form first.
TColor WindowPixel(platform::TWinControl* Control, int X, int Y) {
    HWND Wnd = Control->Handle();
    RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    HDC DC = GetDC(Wnd);
    COLORREF C = GetPixel(DC, X, Y);
    ReleaseDC(Wnd, DC);
    return C & 0xFFFFFF;
}

// Forces one of the two modes instead of Auto, so that the expected colours do not depend on the
// desktop's own setting.
void SetTheme(bool Dark) {
    ThemeManager->SetDarkThemeMode(Dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
}

// Owner holds the form, and the form owns the host and whatever Add creates. Form and Host are
// plain pointers into that tree and are valid only until Owner is reset or Build runs again.
class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override { SetTheme(false); }
    // The controls go first, so that the theme changes below no longer reach them.
    void TearDown() override {
        Owner.reset();
        SetTheme(false);
        ThemeManager->SetDarkThemeMode(FXDarkSetting::Auto);
    }

    // A form with a red host covering it; the form owns every control.
    void Build() {
        // A second Build in the same test frees the earlier form with everything on it, which lets
        // a loop start each case with new controls.
        Owner = std::make_unique<TComponent>(nullptr);
        Form = Create<TThemedForm>(Owner.get());
        Form->SetClientSize(300, 200);
        Host = Create<THost>(Form);
        Host->SetParent(Form);
        Host->SetBounds(0, 0, 300, 200);
        Host->SetColor(Red);
    }
    // Parent decides where the control lies, while its owner is always Form. The two can differ,
    // and the theme tests rely on that. Bounds are left, top, width and height within the parent.
    template <class T>
    T* Add(platform::TWinControl* Parent, platform::TRect Bounds) {
        T* C = Create<T>(Form);
        C->SetParent(Parent);
        C->SetBoundsRect(Bounds);
        return C;
    }

    std::unique_ptr<TComponent> Owner;
    TThemedForm* Form = nullptr;
    THost* Host = nullptr;
};

} // namespace

TEST_F(LayoutTest, FillsWithTheChosenThemeColourOrShowsItsParent) {
    using BC = FXBackgroundColor;
    // Expected is the colour at a point of the layout that no child covers. Red stands for the
    // host behind it and appears only in the case that is transparent without KeepSolid.
    struct Case {
        bool Dark;
        BC Colour;
        bool Transparent, KeepSolid;
        TColor Expected;
    } Cases[] = {
        {true, BC::Content, false, false, 0x2B2B2B},
        {true, BC::Background, false, false, 0x202020},
        {false, BC::Content, false, false, 0xFBFBFB},
        {false, BC::Background, false, false, 0xF3F3F3},
        {true, BC::Content, true, true, 0x2B2B2B}, // its own colour, not the parent's
        {false, BC::Background, true, true, 0xF3F3F3},
        {true, BC::Content, true, false, Red}, // plain transparent: the parent shows through
    };
    for (const Case& K : Cases) {
        // The theme is set before Build, so the controls of this case are created under it and
        // need no later change.
        SetTheme(K.Dark);
        Build();
        auto* L = Add<TLayout>(Host, platform::TRect::Bounds(20, 20, 100, 60));
        L->SetBackgroundColor(K.Colour);
        L->SetTransparent(K.Transparent);
        L->SetKeepSolid(K.KeepSolid);
        Form->HandleNeeded();
        // The child is added after the handles exist. It covers 10 to 30 in both directions, so
        // the layout's probe at (50, 40) lies clear of it.
        auto* Glass = Add<TGlass>(L, platform::TRect::Bounds(10, 10, 20, 20));
        const std::string Where = "dark " + std::to_string(K.Dark) + " content " +
                                  std::to_string(K.Colour == BC::Content) + " transparent " +
                                  std::to_string(K.Transparent) + " solid " +
                                  std::to_string(K.KeepSolid);
        EXPECT_EQ(L->Pixel(50, 40), K.Expected) << Where;
        EXPECT_EQ(Glass->Pixel(5, 5), K.Expected) << Where << ": a transparent child shows it";
        // In the plain transparent case the layout's own background is not what shows, so there is
        // nothing to compare.
        if (K.Expected != Red) {
            EXPECT_EQ(L->Background(), K.Expected) << Where << ": what children ask for";
        }
    }
}

TEST_F(LayoutTest, DisabledKeepsItsBackgroundWithAGrayForegroundAndCustomColoursApply) {
    Build();
    auto* L = Add<TLayout>(Host, platform::TRect::Bounds(0, 0, 100, 60));
    Form->HandleNeeded();
    EXPECT_EQ(L->DrawColors().GetForeGround(), DEFAULT_LIGHT_FOREGROUND_COLOR);
    // Only the foreground turns gray; the pixel read below shows that the light background stays.
    L->SetEnabled(false);
    EXPECT_EQ(L->DrawColors().GetForeGround(), 0x808080u);
    EXPECT_EQ(L->Pixel(50, 30), DEFAULT_LIGHT_BACKGROUND_COLOR);
    L->SetEnabled(true);
    EXPECT_EQ(L->DrawColors().GetForeGround(), DEFAULT_LIGHT_FOREGROUND_COLOR);

    // Edits of enabled custom colours show at once; a disabled layout takes the theme's.
    L->GetCustomColors()->SetEnabled(true);
    // The pixel is read straight after the setter, without pumping messages, so the change must
    // repaint the buffer at once.
    L->GetCustomColors()->SetLightBackGround(Green);
    EXPECT_EQ(L->Pixel(50, 30), Green);
    L->SetEnabled(false);
    EXPECT_EQ(L->Pixel(50, 30), DEFAULT_LIGHT_BACKGROUND_COLOR);
}

TEST_F(LayoutTest, HoverAndPressChangeTheStateWithoutARepaint) {
    Build();
    auto* L = Add<TLayout>(Host, platform::TRect::Bounds(0, 0, 100, 60));
    Form->HandleNeeded();
    // The count is taken once the handle exists, so that paints made during creation are not
    // charged to the mouse messages.
    const int Before = L->Paints;
    HWND W = L->Handle();
    // SendMessageW returns after the window procedure has run, so the state can be read on the
    // next line.
    SendMessageW(W, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(L->GetInteractionState(), FXControlState::Hover);
    SendMessageW(W, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(L->GetInteractionState(), FXControlState::Press);
    SendMessageW(W, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    SendMessageW(W, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(L->GetInteractionState(), FXControlState::None);
    EXPECT_EQ(L->Paints, Before);
}

TEST_F(LayoutTest, ChildrenArePlacedInsideMarginsInnerMarginsAndPadding) {
    Build();
    auto* L = Add<TLayout>(Host, platform::TRect::Bounds(0, 0, 200, 100));
    auto* Fill = Add<TGlass>(L, platform::TRect::Bounds(0, 0, 5, 5));
    auto* Loose = Add<TGlass>(L, platform::TRect::Bounds(3, 4, 5, 6));
    // A margin of 10 on each side turns the 200 by 100 layout into 180 by 80 at (10, 10).
    Fill->GetMarginsFill()->SetAround(10);
    Fill->SetAlign(platform::TAlign::alClient);
    EXPECT_EQ(Fill->BoundsRect(), platform::TRect::Bounds(10, 10, 180, 80));
    // Padding adds to the margin: 10 + 5 = 15 at each side, which leaves 170 by 70.
    L->GetPaddingFill()->SetAround(5);
    EXPECT_EQ(Fill->BoundsRect(), platform::TRect::Bounds(15, 15, 170, 70));
    // Only the left side moves, from 15 to 19, and the width drops by the same 4 to 166, so the
    // right edge stays at 185.
    L->GetInnerMarginsFill()->SetLeft(4);
    EXPECT_EQ(Fill->BoundsRect(), platform::TRect::Bounds(19, 15, 166, 70));
    EXPECT_EQ(Loose->BoundsRect(), platform::TRect::Bounds(3, 4, 5, 6)) << "alNone keeps its place";
}

TEST_F(LayoutTest, AutoSizeFitsTheChildrenAndTheirMargins) {
    Build();
    auto* L = Add<TLayout>(Host, platform::TRect::Bounds(0, 0, 200, 150));
    L->GetPaddingFill()->SetAround(5);
    auto* Top = Add<TGlass>(L, platform::TRect::Bounds(0, 0, 10, 30));
    Top->SetAlign(platform::TAlign::alTop);
    auto* Next = Add<TGlass>(L, platform::TRect::Bounds(0, 0, 10, 40));
    Next->GetMarginsFill()->SetBottom(3);
    Next->SetAlign(platform::TAlign::alTop);
    auto* Bottom = Add<TGlass>(L, platform::TRect::Bounds(0, 0, 10, 10));
    Bottom->SetAlign(platform::TAlign::alBottom);
    L->SetAutoSize(true);
    // 5 padding, 30, 40 and 3 margin, the bottom row of 10, 5 padding.
    EXPECT_EQ(L->GetHeight(), 93);
    EXPECT_EQ(L->GetWidth(), 200) << "rows span the width they are given";
    // The bottom row ends at the padding of the fitted height: 93 - 5 - 10 = 78. Its width is 200
    // less 5 on each side.
    EXPECT_EQ(Bottom->BoundsRect(), platform::TRect::Bounds(5, 78, 190, 10));
}

TEST_F(LayoutTest, PanelTakesTheThemeColourAndDrawsItsAccentBar) {
    SetTheme(true);
    Build();
    auto* P = Add<quill::FXPanel>(Host, platform::TRect::Bounds(0, 0, 120, 100));
    auto* Inner = Add<TGlass>(P, platform::TRect::Bounds(60, 20, 20, 20));
    P->SetAccentLine(true);
    Form->Show();
    const TColor Accent = P->DrawColors().GetAccent() & 0xFFFFFF;
    // If the accent equalled the background, the probes below could not tell the bar from the
    // panel.
    ASSERT_NE(Accent, 0x202020u);
    EXPECT_EQ(P->Background(), 0x202020u);
    EXPECT_EQ(Inner->Pixel(5, 5), 0x202020u) << "a toolkit child shows the panel's colour";
    // The points come in pairs just inside and just outside the bar. On this 120 by 100 panel x 11
    // and 16 are on it and 9 and 19 are not; y 12 and 87 are on it and 8 and 91 are not.
    struct Probe {
        int X, Y;
        bool OnBar;
    } Probes[] = {{11, 50, true}, {16, 50, true},  {13, 12, true}, {13, 87, true},
                  {9, 50, false}, {19, 50, false}, {13, 8, false}, {13, 91, false}};
    for (const Probe& At : Probes)
        EXPECT_EQ(WindowPixel(P, At.X, At.Y), At.OnBar ? Accent : 0x202020u) << At.X << "," << At.Y;

    // x 27 lay beyond the bar at its first width, where x 19 was already off it.
    P->SetAccentLineWidth(20);
    EXPECT_EQ(WindowPixel(P, 27, 50), Accent);
    P->SetBackgroundColor(FXBackgroundColor::Content);
    EXPECT_EQ(P->Background(), 0x2B2B2Bu);
    EXPECT_EQ(WindowPixel(P, 100, 50), 0x2B2B2Bu);
    // The panel loses 40 in height and the lower end of the bar moves up with it: it lay between y
    // 87 and 91, and now lies between 48 and 52.
    P->SetHeight(60);
    EXPECT_EQ(WindowPixel(P, 13, 48), Accent) << "the bar follows a resize";
    EXPECT_EQ(WindowPixel(P, 13, 52), 0x2B2B2Bu);
    P->SetAccentLine(false);
    EXPECT_EQ(WindowPixel(P, 13, 30), 0x2B2B2Bu);

    // 1536 and 2036 are the two ends of the passed range, 1535 and 2037 their neighbours outside
    // it.
    for (UINT Msg : {1535u, 1536u, 2036u, 2037u})
        SendMessageW(P->Handle(), Msg, 0, 0);
    EXPECT_EQ(Inner->Toolkit, (std::vector<UINT>{1536, 2036})) << "toolkit messages pass on";
}

TEST_F(LayoutTest, ThemeChangeReachesEveryControlOnceAtAnyDepth) {
    Build();
    auto* Outer = Add<TLayout>(Host, platform::TRect::Bounds(0, 0, 300, 200));
    auto* Middle = Add<TLayout>(Outer, platform::TRect::Bounds(10, 10, 200, 150));
    Middle->SetBackgroundColor(FXBackgroundColor::Content);
    auto* Inner = Add<TLayout>(Middle, platform::TRect::Bounds(10, 10, 150, 100));
    Inner->SetTransparent(true);
    auto* Glass = Add<TGlass>(Inner, platform::TRect::Bounds(10, 10, 40, 40));
    auto* Panel = Add<quill::FXPanel>(Outer, platform::TRect::Bounds(220, 10, 70, 70));
    auto* InPanel = Add<TGlass>(Panel, platform::TRect::Bounds(5, 5, 20, 20));
    Form->Show();
    // Two lists are needed because the two TCounting instantiations share no base class that holds
    // the counters.
    std::vector<TCounting<layouts::FXLayout>*> Layouts{Outer, Middle, Inner};
    std::vector<TCounting<FXWindowsControl>*> Others{Glass, InPanel};
    // Showing the form has already painted the controls and may have loaded colours, so counting
    // starts from zero here.
    for (auto* C : Layouts)
        C->Paints = C->ColorUpdates = 0;
    for (auto* C : Others)
        C->Paints = C->ColorUpdates = 0;

    // Every control can be reached both as a child of its parent and as a component the form owns.
    // A count of 1 shows that the second way does not update or paint it again.
    SetTheme(true);
    for (auto* C : Layouts) {
        EXPECT_EQ(C->ColorUpdates, 1) << C->GetLeft();
        EXPECT_EQ(C->Paints, 1) << C->GetLeft();
    }
    for (auto* C : Others) {
        EXPECT_EQ(C->ColorUpdates, 1);
        EXPECT_EQ(C->Paints, 1);
    }
    // The glass lies on a transparent layout, so the colour comes from Middle, one level further
    // back, which uses Content.
    EXPECT_EQ(Glass->Pixel(5, 5), 0x2B2B2Bu) << "painted after its parents, in the new colours";
    EXPECT_EQ(InPanel->Pixel(5, 5), 0x202020u);
}

TEST_F(LayoutTest, ThemeChangeRepaintsAControlReachedBeforeItsParent) {
    Build();
    // The first form owns a control that a later form shows: the first form's walk reaches
    // it before the layout it lies on has its new colours.
    auto* Later = Create<TThemedForm>(Owner.get());
    Later->SetClientSize(200, 100);
    auto* L = Create<TLayout>(Later);
    L->SetParent(Later);
    L->SetBounds(0, 0, 200, 100);
    // Add makes the first form the owner of the glass, while its parent L belongs to the later
    // form.
    auto* Glass = Add<TGlass>(L, platform::TRect::Bounds(10, 10, 20, 20));
    Later->HandleNeeded();
    ASSERT_EQ(Glass->Pixel(5, 5), DEFAULT_LIGHT_BACKGROUND_COLOR);
    Glass->ColorUpdates = 0;

    SetTheme(true);
    // The colours must still load just once. Paints is not checked here, because being reached
    // before the parent may cost a further paint.
    EXPECT_EQ(Glass->ColorUpdates, 1);
    EXPECT_EQ(Glass->Pixel(5, 5), DEFAULT_DARK_BACKGROUND_COLOR);
}

TEST_F(LayoutTest, PublishedPropertiesAreReachableByName) {
    Build();
    auto* L = Add<TLayout>(Host, platform::TRect::Bounds(0, 0, 100, 60));
    auto* P = Add<quill::FXPanel>(Host, platform::TRect::Bounds(0, 0, 100, 60));
    EXPECT_EQ(platform::GetPropValue(*L, L"Width"), platform::TPropValue(100LL));
    // A path may go through a sub-object with a dot, as in PaddingFill.Around. The cases run in
    // order on the same two controls, so each value stays set for those after it.
    struct Case {
        platform::TPersistent* Target;
        const wchar_t* Path;
        platform::TPropValue Value;
    } Cases[] = {
        {L, L"BackgroundColor", 1LL},
        {L, L"KeepSolid", true},
        {L, L"AutoSize", false},
        {L, L"Transparent", true},
        {L, L"CustomColors.Enabled", true},
        {L, L"FocusFlags", 3LL},
        {L, L"PaddingFill.Around", 2LL},
        {L, L"TabOrder", 0LL},
        {P, L"AccentLine", true},
        {P, L"AccentLineWidth", 12LL},
        {P, L"BackgroundColor", 1LL},
        {P, L"ShowCaption", true},
        {P, L"ParentColor", false},
        {P, L"CustomColors.DarkBackGroundInterior", 0x102030LL},
    };
    for (const Case& K : Cases) {
        EXPECT_TRUE(platform::SetPropValue(*K.Target, K.Path, K.Value)) << K.Path;
        EXPECT_EQ(platform::GetPropValue(*K.Target, K.Path), K.Value) << K.Path;
    }
    // Typed getters confirm that the values reached the controls and were not merely stored under
    // a name. The number given for FocusFlags is taken as a set of flags.
    EXPECT_TRUE(L->GetFocusFlags().Contains(FXFocusFlag::CatchLeft));
    EXPECT_EQ(P->GetAccentLineWidth(), 12);
}
