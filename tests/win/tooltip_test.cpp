/*
 * Checks the theme tooltips from measuring and painting to appearing under the mouse. Sizes from
 * CalcHintRect are compared with what DrawTextW measures in the same font. For painting, a probe
 * class draws the tooltip into a memory bitmap and reads back pixels or text ink, so nothing on
 * the screen can interfere; ActivateHint comes first because it gives the window the size that the
 * bitmap takes. The last test follows the hint window class from the theme to a form and on to a
 * real hover.
 */
#include <windows.h>

#include "platform/application.h"
#include "platform/forms.h"
#include "platform/hint_window.h"
#include "platform/plain_panel.h"
#include "syslib/win_handles.h"
#include "tests/win/text_ink.h"
#include "tests/win/ui_test_support.h"
#include "toolkit/drawing/graphics.h"
#include "toolkit/forms/form.h"
#include "toolkit/forms/tooltip.h"
#include "toolkit/theme/colors.h"
#include "toolkit/theme/theme_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace quill;
using platform::Create;
using platform::TComponent;
using testing_support::Distance;
using testing_support::PumpUntil;

namespace {

// A tooltip whose painting can be read back from a bitmap.
template <class Base>
class TProbeTip : public Base {
public:
    using Base::Base;
    using Base::DropShadow;
    // The tooltip is painted anew for each pixel asked for, so a change of its colors shows in the
    // next call.
    TColor PaintedAt(int X, int Y) {
        return Painted([&](HDC DC, int, int) { return GetPixel(DC, X, Y) & 0xFFFFFF; });
    }
    // The painted text: pixels nearer the text colour than the background.
    testing_support::TInk PaintedInk() {
        const TColor Ink = ColorToRGB(GetContrastTextColor(this->BackColor));
        const TColor Back = ColorToRGB(this->BackColor);
        // Smoothed glyph edges lie between the two colors, so a pixel counts as ink when it is
        // strictly nearer the text color. A tie counts as background.
        return Painted([&](HDC DC, int W, int H) {
            return testing_support::TInk(W, H, [&](int X, int Y) {
                const TColor C = GetPixel(DC, X, Y) & 0xFFFFFF;
                return Distance(C, Ink) < Distance(C, Back);
            });
        });
    }
    // The height of a line of text in the tooltip's font.
    int LineHeight() {
        // Selected is declared after DC and is therefore destroyed first, while the device context
        // still exists.
        const tesk::TMemoryDc DC(nullptr);
        const tesk::TSelectObject Selected(DC.Dc(), this->Font().GetHandle());
        return TextLineHeight(DC.Dc(), L"Line");
    }

private:
    // Paints the tooltip into a bitmap of its size and reads it with Read(DC, W, H).
    template <class F>
    auto Painted(F&& Read) {
        // The bitmap gets the window's current size, so the tooltip must have been activated with
        // its rectangle before this is called.
        const int W = this->GetWidth(), H = this->GetHeight();
        HDC Screen = GetDC(nullptr);
        HDC DC = CreateCompatibleDC(Screen);
        // Made from the screen's context on purpose: a new memory context holds a monochrome
        // bitmap, and one compatible with it would lose the colors.
        HBITMAP Bitmap = CreateCompatibleBitmap(Screen, W, H);
        HGDIOBJ Old = SelectObject(DC, Bitmap);
        this->Paint(DC);
        // Read has to take what it needs from the DC before it returns, since the bitmap and the
        // DC are deleted right after.
        auto Result = Read(DC, W, H);
        // The old bitmap goes back in first, because a bitmap that is still selected into a DC
        // cannot be deleted.
        SelectObject(DC, Old);
        DeleteObject(Bitmap);
        DeleteDC(DC);
        ReleaseDC(nullptr, Screen);
        return Result;
    }
};

// Puts the light theme back in its destructor, so this also happens when a failed ASSERT leaves
// the test early.
struct TThemeScope {
    ~TThemeScope() { ThemeManager->SetDarkThemeMode(FXDarkSetting::ForceLight); }
};

} // namespace

TEST(Tooltip, MeasuresWithItsPaddingAndBorderAndWrapsLongHints) {
    TComponent Owner(nullptr);
    auto* Tip = Create<FXLightTooltip>(&Owner);
    const std::wstring Long = L"A hint that is a good deal wider than the room it is given";
    // The text as the platform measures it in the tooltip's font.
    auto Measured = [&](const std::wstring& Text, int MaxWidth) {
        HDC DC = CreateCompatibleDC(nullptr);
        HGDIOBJ Old = SelectObject(DC, Tip->Font().GetHandle());
        RECT R{0, 0, MaxWidth, 0};
        // DT_CALCRECT only adjusts the rectangle and draws nothing. DT_NOPREFIX keeps an ampersand
        // as an ordinary character with its full width.
        DrawTextW(DC, Text.c_str(), -1, &R, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(DC, Old);
        DeleteDC(DC);
        return R;
    };
    const RECT OneLine = Measured(L"Short", 400);
    const TRect Short = Tip->CalcHintRect(400, L"Short", nullptr);
    // Each side has 7 of padding and 2 of border, so the width grows by 18. Above and below it is
    // 5 and 2, so the height grows by 14.
    EXPECT_EQ(Short.Width(), OneLine.right + 2 * (7 + 2));
    EXPECT_EQ(Short.Height(), OneLine.bottom + 2 * (5 + 2));
    const TRect Wrapped = Tip->CalcHintRect(100, Long, nullptr);
    EXPECT_LE(Wrapped.Width(), 100 + 18);
    // Taking off the 14 of vertical padding and border leaves the height of the text alone, which
    // must be at least three lines.
    EXPECT_GE(Wrapped.Height() - 14, 3 * OneLine.bottom) << "wrapped over several lines";
    Tip->BorderThickness = 0;
    // The border is read at each call: without it only the padding remains, 2 * 7 = 14.
    EXPECT_EQ(Tip->CalcHintRect(400, L"Short", nullptr).Width(), OneLine.right + 14);
}

TEST(Tooltip, PaintsItsThemeBackgroundFrameAndReadableText) {
    TComponent Owner(nullptr);
    for (bool Dark : {false, true}) {
        // The base pointer serves the calls that both kinds share. The typed pointers are needed
        // because PaintedAt comes from the probe template, not from the tooltip's base.
        FXCustomTooltip* Tip;
        TProbeTip<FXLightTooltip>* Light = nullptr;
        TProbeTip<FXDarkTooltip>* DarkTip = nullptr;
        if (Dark)
            Tip = DarkTip = Create<TProbeTip<FXDarkTooltip>>(&Owner);
        else
            Tip = Light = Create<TProbeTip<FXLightTooltip>>(&Owner);
        const auto& Colors = *ThemeManager->FSystemToolTip;
        EXPECT_EQ(Tip->BackColor, Dark ? Colors.GetDarkBackGround() : Colors.GetLightBackGround());
        EXPECT_EQ(Tip->BorderColor,
                  Dark ? Colors.GetDarkBackGroundInterior() : Colors.GetLightBackGroundInterior());
        Tip->ActivateHint({300, 300, 460, 340}, L"Hint");
        auto At = [&](int X, int Y) {
            return Dark ? DarkTip->PaintedAt(X, Y) : Light->PaintedAt(X, Y);
        };
        // The point lies inside the 2 pixel border but left of the text, which starts at 7 + 2 =
        // 9, so it shows plain background.
        EXPECT_LE(Distance(At(6, 20), ColorToRGB(Tip->BackColor)), 2) << "inside the frame";
        EXPECT_LE(Distance(At(80, 1), ColorToRGB(Tip->BorderColor)), 2) << "the frame";
        // On a page of the theme's background the tooltip's edge shows all round, deeper on
        // the lower right.
        const TColor Page = Dark ? Colors.GetDarkBackGround() : Colors.GetLightBackGround();
        const int W = Tip->GetWidth(), H = Tip->GetHeight();
        // Takes one point on each of the four outer edges, away from the corners.
        for (TPoint P : {TPoint{80, 0}, TPoint{0, 20}, TPoint{80, H - 1}, TPoint{W - 1, 20}})
            EXPECT_GT(Distance(At(P.X, P.Y), ColorToRGB(Page)), 40) << P.X << "," << P.Y;
        EXPECT_GT(Distance(At(80, H - 1), ColorToRGB(Page)), Distance(At(80, 0), ColorToRGB(Page)))
            << "the shadow side";
        // The text is in the colour that reads on the background.
        const TColor Ink = ColorToRGB(GetContrastTextColor(Tip->BackColor));
        bool Found = false;
        // Searches the area where the text begins and stops at the first hit. The limit of 60
        // allows for smoothed glyphs that never reach the full text color.
        for (int X = 9; X < 40 && !Found; ++X)
            for (int Y = 8; Y < 32 && !Found; ++Y)
                Found = Distance(At(X, Y), Ink) < 60;
        EXPECT_TRUE(Found) << (Dark ? "dark" : "light");
        Tip->HideHint();
    }
}

TEST(Tooltip, AMeasuredHintIsPaintedWholeInsideItsTextBox) {
    TComponent Owner(nullptr);
    auto* Tip = Create<TProbeTip<FXLightTooltip>>(&Owner);
    const int Line = Tip->LineHeight();
    struct Case {
        std::wstring Hint;
        int MaxWidth;
    };
    const Case Cases[] = {
        {L"Shown on hover", 400},
        {L"A hint that is a good deal wider than the room it is given and so takes lines", 200},
        // The word is wider than the room: the platform widens the window to it.
        {L"Supercalifragilisticexpialidocious word", 100},
        {L"Removes the program\rand every file it put on this computer", 150},
    };
    for (const Case& C : Cases) {
        // The window gets exactly the measured size, so the checks below hold only if measuring
        // and painting break the lines alike.
        const TRect R = Tip->CalcHintRect(C.MaxWidth, C.Hint, nullptr);
        Tip->ActivateHint(TRect::Bounds(300, 300, R.Width(), R.Height()), C.Hint);
        const testing_support::TInk Ink = Tip->PaintedInk();
        const TRect Box = Tip->TextRect(R.Width(), R.Height());
        EXPECT_FALSE(Ink.Outside(Box)) << C.MaxWidth;
        // Steps through the text box in whole lines; a negative result means that no dots end that
        // line, so the hint was not cut short.
        for (int Top = Box.Top; Top + Line <= Box.Bottom; Top += Line)
            EXPECT_LT(Ink.DotsAt(Top, Top + Line, false), 0) << C.MaxWidth << " at " << Top;
        // Ink in the lowest line shows that the measured height has no empty line left over.
        EXPECT_GE(Ink.Right(Box.Bottom - Line, Box.Bottom), 0) << "the last line is shown";
        Tip->HideHint();
    }
}

TEST(Tooltip, AHintTooLongForItsWindowEndsInDotsInsideItsTextBox) {
    TComponent Owner(nullptr);
    auto* Tip = Create<TProbeTip<FXDarkTooltip>>(&Owner);
    const std::wstring Long = L"A hint that is a good deal wider than the room it is given";
    for (int Height : {32, 44}) {
        Tip->ActivateHint({300, 300, 420, 300 + Height}, Long);
        const testing_support::TInk Ink = Tip->PaintedInk();
        const TRect Box = Tip->TextRect(120, Height);
        EXPECT_FALSE(Ink.Outside(Box)) << Height;
        // Has to stop the test on failure: without ink the search below would run up to the top of
        // the box and test an empty band.
        ASSERT_GE(Ink.Right(Box.Top, Box.Bottom), 0) << "text is painted";
        // The last painted line is the lowest band of ink.
        int Bottom = Box.Bottom;
        // Moves up one row at a time while a row has no ink, for which Right gives a negative
        // value.
        while (Bottom > Box.Top && Ink.Right(Bottom - 1, Bottom) < 0)
            --Bottom;
        const int Line = Tip->LineHeight();
        // The band is one line high and is clipped to the box, since less than a full line may lie
        // above its lowest ink.
        EXPECT_TRUE(Ink.EndsInDots(std::max(Box.Top, Bottom - Line), Bottom)) << Height;
        Tip->HideHint();
    }
}

TEST(Tooltip, ShadowOnlyWhenAskedAndNoSystemBorder) {
    TComponent Owner(nullptr);
    auto* Shadowed = Create<FXDarkTooltip>(&Owner);
    auto* Flat = Create<FXDarkTooltip>(&Owner);
    Flat->ShowShadow = false;
    for (FXCustomTooltip* Tip : {Shadowed, Flat}) {
        Tip->ActivateHint({300, 300, 400, 330}, L"x");
        // The shadow is a style of the window class, shared by the windows of that class, so it is
        // read from the class and not from the window.
        const LONG_PTR ClassStyle = GetClassLongPtrW(Tip->Handle(), GCL_STYLE);
        EXPECT_EQ((ClassStyle & CS_DROPSHADOW) != 0, Tip->ShowShadow);
        EXPECT_EQ(GetWindowLongPtrW(Tip->Handle(), GWL_STYLE) & WS_BORDER, 0);
        // Without this style the tooltip could take the activation away from the window the user
        // is working in.
        EXPECT_NE(GetWindowLongPtrW(Tip->Handle(), GWL_EXSTYLE) & WS_EX_NOACTIVATE, 0);
        Tip->HideHint();
    }
}

TEST(Tooltip, FormsPickTheThemesTooltipAndHoverShowsTheHint) {
    TThemeScope Restore;
    TComponent Owner(nullptr);
    auto* Form = Create<FXForm>(&Owner);
    ThemeManager->SetDarkThemeMode(FXDarkSetting::ForceDark);
    Form->UpdateTheme(false);
    // The hint class is one setting for the whole platform, changed here by the form's
    // UpdateTheme. The switch back to light therefore decides which tooltip the hover below must
    // show.
    EXPECT_EQ(platform::HintWindowClass(), std::type_index(typeid(FXDarkTooltip)));
    ThemeManager->SetDarkThemeMode(FXDarkSetting::ForceLight);
    Form->UpdateTheme(false);
    EXPECT_EQ(platform::HintWindowClass(), std::type_index(typeid(FXLightTooltip)));

    Form->SetBounds(100, 100, 400, 300);
    Form->Show();
    auto* Panel = Create<platform::TPanel>(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(20, 20, 100, 60);
    auto* Plain = Create<platform::TPanel>(Form);
    Plain->SetParent(Form);
    Plain->SetBounds(200, 20, 100, 60);
    Panel->SetHint(L"Shown on hover");
    Panel->SetShowHint(true);
    // The condition never holds, so this just gives the new windows 50 ms to handle their
    // messages.
    PumpUntil([] { return false; }, 50);

    POINT Over{50, 40};
    // Hints are looked up by screen position, so the point is converted from the panel's client
    // area first.
    ClientToScreen(Panel->Handle(), &Over);
    EXPECT_EQ(platform::HintControlAt(Over), Panel);
    POINT Elsewhere{50, 40};
    ClientToScreen(Plain->Handle(), &Elsewhere);
    EXPECT_EQ(platform::HintControlAt(Elsewhere), nullptr) << "no ShowHint there";

    SetCursorPos(Over.x, Over.y);
    // Tells the hint code about the move directly, so the test does not depend on a mouse message
    // arriving after SetCursorPos.
    platform::HintMouseMoved();
    ASSERT_TRUE(PumpUntil([] { return platform::ShownHintWindow() != nullptr; }, 3000));
    platform::THintWindow* Shown = platform::ShownHintWindow();
    // The hint has to come from the light class that the form chose last, not from the dark one
    // set before it.
    EXPECT_NE(dynamic_cast<FXLightTooltip*>(Shown), nullptr);
    EXPECT_EQ(Shown->HintText(), L"Shown on hover");
    RECT R{};
    GetWindowRect(Shown->Handle(), &R);
    EXPECT_GT(R.top, Over.y) << "below the cursor";

    // HintMouseMoved is not called this time: the hint has to go away without being told that the
    // cursor has left.
    SetCursorPos(Elsewhere.x, Elsewhere.y);
    EXPECT_TRUE(PumpUntil([] { return platform::ShownHintWindow() == nullptr; }, 2000));
    // The window is hidden and not destroyed, so the pointer taken above is used once more to
    // check it.
    EXPECT_FALSE(IsWindowVisible(Shown->Handle()));
}
