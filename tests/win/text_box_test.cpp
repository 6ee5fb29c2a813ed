/*
 * Checks how a text box sizes itself, paints and exposes its properties, by reading pixels and
 * counting repaints and resizes. TProbeBox counts through OnResize and the PaintBuffer override,
 * and its ink readers walk the last frame for pixels that differ clearly from the background.
 * TScene makes its host without a window, so a test sets up its boxes first and then calls Show,
 * after which there is a frame to read. TextExtent measures text separately with GDI and gives the
 * sizes to expect. The tests share the global ThemeManager, so the one that goes dark puts light
 * back.
 */
#include <windows.h>

#include "platform/application.h"
#include "platform/forms.h"
#include "tests/win/control_scene.h"
#include "toolkit/controls/text_box.h"
#include "toolkit/theme/theme_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace quill;
using platform::Create;
using platform::TComponent;
using platform::TForm;
using platform::TSize;

namespace {

constexpr TColor Gray = 0x808080;

// Sums the differences of the three channels, from 0 for equal colours to 765 for black against
// white. The casts to int let a difference go negative before abs takes it.
int Distance(TColor A, TColor B) {
    int Sum = 0;
    for (int Shift : {0, 8, 16})
        Sum += std::abs(int((A >> Shift) & 0xFF) - int((B >> Shift) & 0xFF));
    return Sum;
}

// A text box that counts its paints and resizes and reads its last frame.
class TProbeBox : public FXTextBox {
public:
    explicit TProbeBox(TComponent* AOwner) : FXTextBox(AOwner) {
        OnResize = [this](platform::TPersistent*) { ++Resizes; };
    }
    int Paints = 0;
    int Resizes = 0;
    void ResetCounts() { Paints = Resizes = 0; }
    FXSideValues* Padding() { return FPadding.get(); }

    TColor Pixel(int X, int Y) {
        return GetPixel(FrontBuffer().GetCanvas().GetHandle(), X, Y) & 0xFFFFFF;
    }
    // The bounding box of every pixel that stands out from the background.
    TRect Ink() {
        // Starts inside out, so the first ink pixel sets all four sides: a single pixel at (5, 7)
        // gives {5, 7, 6, 8}, right and bottom exclusive. With no ink it stays inside out, Left
        // above Right, which a caller can test for.
        TRect R{GetWidth(), GetHeight(), -1, -1};
        ForInk([&](int X, int Y, TColor) {
            R = {std::min(R.Left, X), std::min(R.Top, Y), std::max(R.Right, X + 1),
                 std::max(R.Bottom, Y + 1)};
        });
        return R;
    }
    // The ink pixel that stands out most: the colour the text is drawn in.
    TColor InkColor() {
        // Starts from the corner pixel, so a frame without ink returns the corner's colour. Glyph
        // edges may be blended towards the background, so the farthest pixel is the closest to the
        // true text colour.
        TColor Best = Pixel(0, 0);
        ForInk([&](int, int, TColor C) {
            if (Distance(C, Background()) > Distance(Best, Background()))
                Best = C;
        });
        return Best;
    }
    // Counts rows from the first to the last ink in columns X0 to X1 - 1, gaps included: ink on
    // rows 20 and 24 alone gives 5. Without ink Bottom stays -1 and the result is 0.
    int InkRowsIn(int X0, int X1) {
        int Top = GetHeight(), Bottom = -1;
        ForInk([&](int X, int Y, TColor) {
            if (X >= X0 && X < X1) {
                Top = std::min(Top, Y);
                Bottom = std::max(Bottom, Y);
            }
        });
        return Bottom < Top ? 0 : Bottom - Top + 1;
    }

protected:
    void PaintBuffer() override {
        ++Paints;
        FXTextBox::PaintBuffer();
    }

private:
    // The threshold of 120 leaves out faint glyph edges: on white, 0xE0E0E0 is 93 away and
    // skipped, while the disabled gray 0x808080 is 381 away and counts.
    template <class F>
    void ForInk(F Visit) {
        for (int Y = 0; Y < GetHeight(); ++Y)
            for (int X = 0; X < GetWidth(); ++X)
                if (TColor C = Pixel(X, Y); Distance(C, Background()) > 120)
                    Visit(X, Y, C);
    }
};

// Measures the text as one line, any ampersand included, in the control's own font. The old object
// is selected back before DeleteDC, so the control's font is not left selected in a DC that is
// going away, and the font itself is not deleted here.
TSize TextExtent(FXWindowsControl& Control, const std::wstring& Text) {
    HDC DC = CreateCompatibleDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, Control.TextFont().GetHandle());
    SIZE S{};
    GetTextExtentPoint32W(DC, Text.c_str(), static_cast<int>(Text.size()), &S);
    SelectObject(DC, Old);
    DeleteDC(DC);
    return {S.cx, S.cy};
}

TSize SizeOf(const platform::TControl& C) {
    return {C.GetWidth(), C.GetHeight()};
}

struct TScene : testing_support::TControlScene {
    TScene() : TControlScene({.HostColor = THostColor::Theme, .MakeWindow = false}) {}
    // Leaves the size alone, so a box that does not fit its width to its text keeps the 180 it was
    // constructed with.
    TProbeBox* Add(const std::wstring& Text) {
        auto* Box = Create<TProbeBox>(&Owner);
        Box->SetParent(Host);
        Box->SetLeft(10);
        Box->SetTop(10);
        Box->SetText(Text);
        return Box;
    }
    void Show() { Form->HandleNeeded(); }
};

} // namespace

TEST(TextBoxAutoSize, MeasuresBeforeTheWindowAndFitsTextMarginAndFrame) {
    TComponent Owner(nullptr);
    auto* Box = Create<TProbeBox>(&Owner);
    EXPECT_EQ(SizeOf(*Box), (TSize{180, 30})) << "the size after construction";
    Box->SetText(L"Uninstall Velmar Printing");
    Box->UpdateAutoSize(); // no parent and no window: measured on a memory DC
    const TSize Text = TextExtent(*Box, Box->GetText());
    ASSERT_GT(Text.cx, 50);
    EXPECT_EQ(SizeOf(*Box), Text);

    TScene S;
    Box->SetParent(S.Host);
    Box->GetInnerMarginsFill()->SetAround(3);
    Box->SetInnerMargin(4);
    S.Show();
    // The frame of 3 and the margin of 4 stand on both sides: 2 * (3 + 4) = 14. TextRect leaves
    // out only the frame, so it starts at 3 and ends at 3 + 4 + Text.cx + 4, with the margin
    // inside it.
    EXPECT_EQ(SizeOf(*Box), (TSize{Text.cx + 14, Text.cy + 14}));
    EXPECT_EQ(Box->TextRect, (TRect{3, 3, Text.cx + 11, Text.cy + 11}));
}

TEST(TextBoxAutoSize, NothingChangedGivesNoResizeAndTheSameTextNoRepaint) {
    struct Case {
        const wchar_t* Name;
        int InnerMargins, Padding, Margin;
        bool Wrap;
    };
    const Case Cases[] = {
        {L"plain", 0, 0, 0, false},
        {L"frame and margin", 3, 2, 5, false},
        {L"wrapped", 0, 0, 0, true},
        {L"wrapped with frame and margin", 3, 2, 5, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TScene S;
        TProbeBox* Box = S.Add(L"The quick brown fox jumps over the lazy dog");
        Box->SetWordWrap(C.Wrap); // first, so that the wrapped ones keep their width
        Box->GetInnerMarginsFill()->SetAround(C.InnerMargins);
        Box->Padding()->SetAround(C.Padding);
        Box->SetInnerMargin(C.Margin);
        S.Show();
        const TSize Fitted = SizeOf(*Box);
        if (C.Wrap) {
            EXPECT_EQ(Fitted.cx, 180);
        }

        Box->ResetCounts();
        // Runs twice because a pass that built on its own earlier result would add the frame again
        // each time and drift.
        Box->UpdateAutoSize();
        Box->UpdateAutoSize();
        EXPECT_EQ(Box->Resizes, 0);
        EXPECT_EQ(Box->Paints, 0);
        EXPECT_EQ(SizeOf(*Box), Fitted);

        Box->SetText(Box->GetText());
        EXPECT_EQ(Box->Paints, 0) << "the same text";
        EXPECT_EQ(Box->Resizes, 0);

        Box->SetText(Box->GetText() + L" again and again and again");
        EXPECT_EQ(Box->Resizes, 1);
        EXPECT_EQ(Box->Paints, 1) << "a new text that resizes paints once";
        Box->ResetCounts();
        Box->UpdateAutoSize();
        EXPECT_EQ(Box->Resizes, 0) << "stable after the new text too";
    }
}

TEST(TextBoxAutoSize, FollowsAlignmentWrappingFontAndEmptyText) {
    TScene S;
    TProbeBox* Client = S.Add(L"Client");
    Client->SetAlign(platform::TAlign::alClient);
    TProbeBox* Top = S.Add(L"Top");
    Top->SetAlign(platform::TAlign::alTop);
    TProbeBox* Wrapped = S.Add(L"one two three four five six seven eight nine ten eleven");
    Wrapped->SetWordWrap(true);
    TProbeBox* Empty = S.Add(L"");
    Empty->GetInnerMarginsFill()->SetAround(2);
    S.Show();

    // One line height serves for several boxes, which holds while they still share the default
    // font. The host's room is 400 by 300, and the empty box's 4 is its frame of 2 on both sides
    // of nothing.
    const TSize Line = TextExtent(*Top, L"Top");
    EXPECT_EQ(SizeOf(*Top), (TSize{400, Line.cy})) << "top keeps the width its parent gives";
    EXPECT_EQ(SizeOf(*Client), (TSize{400, 300 - Line.cy})) << "client is left alone";
    EXPECT_EQ(Wrapped->GetWidth(), 180) << "wrapping keeps the width";
    EXPECT_GE(Wrapped->GetHeight(), 2 * Line.cy);
    EXPECT_EQ(Wrapped->GetHeight() % Line.cy, 0) << "whole lines";
    EXPECT_EQ(SizeOf(*Empty), (TSize{4, 4})) << "an empty text shrinks to the frame";

    const int Before = Wrapped->GetHeight();
    // A negative height asks for a character height of 30 pixels, not a cell height. The box must
    // grow from the font change alone, as UpdateAutoSize is not called before the check.
    Wrapped->TextFont().SetHeight(-30);
    EXPECT_GT(Wrapped->GetHeight(), Before) << "a larger font grows the box";
    Wrapped->ResetCounts();
    Wrapped->UpdateAutoSize();
    EXPECT_EQ(Wrapped->Resizes, 0);
}

TEST(TextBoxPaint, InkColourFollowsThemeAccentCustomColoursAndEnabled) {
    struct Case {
        const wchar_t* Name;
        void (*Setup)(TProbeBox&);
        TColor Expected;
    };
    constexpr TColor CustomInk = 0x2050C0;
    const TColor Fore = ThemeManager->SystemColor->GetForeGround();
    const TColor Accent = ThemeManager->SystemColor->GetAccent();
    const Case Cases[] = {
        {L"theme foreground", [](TProbeBox&) {}, Fore},
        {L"font colour is never used", [](TProbeBox& B) { B.TextFont().SetColor(0x0000FF); }, Fore},
        {L"accent", [](TProbeBox& B) { B.SetUseAccentAsForeground(true); }, Accent},
        {L"custom colours",
         [](TProbeBox& B) {
             B.GetCustomColors()->SetLightForeGround(CustomInk);
             B.GetCustomColors()->SetEnabled(true);
         },
         CustomInk},
        {L"disabled", [](TProbeBox& B) { B.SetEnabled(false); }, Gray},
        {L"disabled accent",
         [](TProbeBox& B) {
             B.SetUseAccentAsForeground(true);
             B.SetEnabled(false);
         },
         Gray},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TScene S;
        TProbeBox* Box = S.Add(L"IIII");
        // Letters this large have strokes wide enough to hold pixels in the unblended text colour,
        // which the narrow tolerance of 12 needs.
        Box->TextFont().SetHeight(-40);
        S.Show();
        // Applied after Show, so each change must repaint the box by itself for the new colour to
        // reach the frame.
        C.Setup(*Box);
        EXPECT_LE(Distance(Box->InkColor(), C.Expected), 12)
            << std::hex << Box->InkColor() << " for " << C.Expected;
        EXPECT_EQ(Box->Pixel(0, 0), ThemeManager->SystemColor->GetBackGround());
    }
}

TEST(TextBoxPaint, AccentAndHoverNeitherResizeNorRelayoutAndHoverDoesNotRepaint) {
    TScene S;
    TProbeBox* Box = S.Add(L"Accent");
    S.Show();
    const TRect Layout = Box->TextRect;
    Box->ResetCounts();
    Box->SetUseAccentAsForeground(true);
    EXPECT_EQ(Box->Paints, 1);
    EXPECT_EQ(Box->Resizes, 0);
    EXPECT_EQ(Box->TextRect, Layout);

    Box->ResetCounts();
    Box->SetInteractionState(FXControlState::Hover);
    Box->SetInteractionState(FXControlState::Press);
    Box->SetInteractionState(FXControlState::None);
    EXPECT_EQ(Box->Paints, 0);
}

TEST(TextBoxPaint, LayoutsPlaceTheText) {
    const FXLayout All[] = {FXLayout::Beginning, FXLayout::Center, FXLayout::Ending};
    for (FXLayout H : All)
        for (FXLayout V : All) {
            SCOPED_TRACE(testing::Message() << "horizontal " << int(H) << ", vertical " << int(V));
            TScene S;
            TProbeBox* Box = S.Add(L"Hxxxxxh");
            // With auto size on, the box would shrink to its text and all nine placements would
            // look the same.
            Box->SetAutoSize(false);
            // At some small sizes Wine's stand-in faces advance well past their ink.
            Box->TextFont().SetHeight(-24);
            Box->SetBounds(10, 10, 300, 120);
            Box->SetLayoutHorizontal(H);
            Box->SetLayoutVertical(V);
            S.Show();
            const TRect Ink = Box->Ink();
            ASSERT_LT(Ink.Left, Ink.Right);
            // H, x and h have no descenders, so the ink ends at the baseline, above the bottom of
            // the line. The vertical checks therefore allow more slack, 6 rows about the centre of
            // 60, than the horizontal ones, 3 columns about 150.
            const int X = (Ink.Left + Ink.Right) / 2, Y = (Ink.Top + Ink.Bottom) / 2;
            switch (H) {
            case FXLayout::Beginning:
                EXPECT_LE(Ink.Left, 3);
                break;
            case FXLayout::Center:
                EXPECT_NEAR(X, 150, 3);
                break;
            case FXLayout::Ending:
                EXPECT_GE(Ink.Right, 296);
                break;
            }
            switch (V) {
            case FXLayout::Beginning:
                EXPECT_LE(Ink.Top, 12);
                break;
            case FXLayout::Center:
                EXPECT_NEAR(Y, 60, 6);
                break;
            case FXLayout::Ending:
                EXPECT_GE(Ink.Bottom, 110);
                break;
            }
        }
}

TEST(TextBoxPaint, EllipsisEndsAClippedTextWithDots) {
    TScene S;
    TProbeBox* Cut = S.Add(L"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    TProbeBox* Dots = S.Add(Cut->GetText());
    for (TProbeBox* Box : {Cut, Dots}) {
        Box->SetAutoSize(false);
        Box->TextFont().SetHeight(-24);
        Box->SetWidth(150);
        Box->SetHeight(40);
    }
    Dots->SetTop(60);
    Dots->SetElipsis(true);
    S.Show();
    // Without trimming the letters run into the right edge; trimmed, the last ink before the
    // edge is the low row of dots.
    const int Right = Dots->Ink().Right;
    // Letters cut at the edge still show more than 10 rows of ink, while dots show at most 5.
    // Right is exclusive, so Right - 4 to Right covers the last four columns up to the ink's end;
    // an empty frame has Right at -1, counts 0 rows and fails the check for more than 0.
    EXPECT_GT(Cut->InkRowsIn(140, 150), 10);
    EXPECT_LE(Right, 150);
    EXPECT_GT(Dots->InkRowsIn(Right - 4, Right), 0);
    EXPECT_LE(Dots->InkRowsIn(Right - 4, Right), 5);
}

TEST(TextBoxPaint, AcceleratorCharacterIsUnderlinedOnlyWhenShown) {
    TScene S;
    TProbeBox* Plain = S.Add(L"&Hello");
    TProbeBox* Accel = S.Add(L"&Hello");
    Accel->SetTop(60);
    Accel->SetShowAccelChar(true);
    for (TProbeBox* Box : {Plain, Accel})
        Box->TextFont().SetHeight(-30);
    S.Show();
    const TRect P = Plain->Ink(), A = Accel->Ink();
    EXPECT_LT(A.Width(), P.Width()) << "the ampersand is drawn only without ShowAccelChar";
    EXPECT_GT(A.Bottom, P.Bottom) << "the underline lies below the letters";
    EXPECT_EQ(Plain->GetWidth(), Accel->GetWidth()) << "the extent counts the text as written";
}

TEST(TextBoxPaint, DarkThemeRepaintsInItsColours) {
    TScene S;
    TProbeBox* Box = S.Add(L"IIII");
    Box->TextFont().SetHeight(-40);
    S.Show();
    ThemeManager->SetDarkThemeMode(FXDarkSetting::ForceDark);
    S.Host->SetColor(ThemeManager->SystemColor->GetBackGround());
    S.Host->UpdateTheme(true);
    // These checks are EXPECT because a failing ASSERT would leave the test before the light theme
    // is restored for the tests that follow.
    EXPECT_EQ(Box->Pixel(0, 0), 0x202020u);
    EXPECT_LE(Distance(Box->InkColor(), 0xFFFFFF), 12);
    ThemeManager->SetDarkThemeMode(FXDarkSetting::ForceLight);
}

TEST(TextBoxProperties, ReachableByNameAndRefuseBadLayouts) {
    TComponent Owner(nullptr);
    auto* Box = Create<FXTextBox>(&Owner);
    using platform::GetPropValue;
    using platform::SetPropValue;
    EXPECT_EQ(std::get<std::wstring>(*GetPropValue(*Box, L"Text")), L"Hello World");
    EXPECT_EQ(std::get<bool>(*GetPropValue(*Box, L"AutoSize")), true);
    EXPECT_EQ(std::get<bool>(*GetPropValue(*Box, L"TabStop")), false);
    // Enumerations pass through the property system as ordinals: 1 is Center here, and the 2 set
    // below is Ending.
    EXPECT_EQ(std::get<long long>(*GetPropValue(*Box, L"LayoutVertical")), 1);
    EXPECT_TRUE(SetPropValue(*Box, L"Text", std::wstring(L"Named")));
    EXPECT_TRUE(SetPropValue(*Box, L"LayoutHorizontal", 2LL));
    EXPECT_TRUE(SetPropValue(*Box, L"InnerMargin", 6LL));
    EXPECT_TRUE(SetPropValue(*Box, L"Elipsis", true));
    EXPECT_TRUE(SetPropValue(*Box, L"CustomColors.Enabled", true));
    EXPECT_TRUE(SetPropValue(*Box, L"FocusFlags", 1LL));
    EXPECT_EQ(Box->GetText(), L"Named");
    EXPECT_EQ(Box->GetLayoutHorizontal(), FXLayout::Ending);
    EXPECT_EQ(Box->GetInnerMargin(), 6);
    EXPECT_TRUE(Box->GetElipsis());
    EXPECT_TRUE(Box->GetCustomColors()->GetEnabled());
    EXPECT_TRUE(Box->GetFocusFlags().Contains(FXFocusFlag::CatchTab));
    // The call reports success even for 7, so the refusal shows only in the layout, which keeps
    // its default.
    EXPECT_TRUE(SetPropValue(*Box, L"LayoutVertical", 7LL));
    EXPECT_EQ(Box->GetLayoutVertical(), FXLayout::Center) << "no such layout";
    for (const wchar_t* Name : {L"UseAccentAsForeground", L"WordWrap", L"ShowAccelChar", L"HitTest",
                                L"Transparent", L"Opacity", L"Align"})
        EXPECT_TRUE(GetPropValue(*Box, Name).has_value()) << Name;
}
