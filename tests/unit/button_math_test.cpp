/*
 * Checks button colours and geometry as pure arithmetic: plain values go in, and the palettes,
 * rectangles and text flags that come back are compared with fixed numbers. A palette holds three
 * states, index 0 at rest, 1 under the pointer and 2 pressed. ButtonPalette builds one from a
 * theme's base colours, DimDisabledPalette then changes it in place, and HighContrastButtonPalette
 * builds one from system colours instead. LayoutButton turns one input struct into the whole
 * layout. The tests share constants and a starting input but no changing state, so their order
 * does not matter.
 */
#include "toolkit/controls/button_math.h"

#include "toolkit/theme/colors.h"

#include <gtest/gtest.h>

#include <set>

using namespace quill;

namespace {

// Stands before Light and Dark because both copy it, and constants at namespace scope are
// initialised in the order they are written.
const TColor AccentBlue = MakeColor(50, 170, 255);
// The values are positional: interior, background, foreground, accent. The literals keep red in
// the low byte, so 0x1B1B1A is red 26, green 27, blue 27; that one step is why expected captions
// below can differ between channels.
const FXButtonBaseColors Light{0xFBFBFB, 0xF3F3F3, 0x1B1B1A, AccentBlue};
const FXButtonBaseColors Dark{0x2B2B2B, 0x202020, 0xFFFFFF, AccentBlue};

TColor Grey(int V) {
    return MakeColor(V, V, V);
}

// Starting point for the layout tests. With the default frame of 8 px on each side, 140 x 35
// leaves a caption area of 124 x 19. Each caller gets its own copy and changes just the fields its
// case is about.
FXButtonLayoutInput Input140x35() {
    FXButtonLayoutInput In;
    In.Main = {0, 0, 140, 35};
    In.LineHeight = 20;
    In.CaptionWidth = 40;
    return In;
}

} // namespace

// The body moves in opposite directions in the two themes: hover is 10 darker in light and 10
// lighter in dark. Clamping comes before that step: 251 + 5 stops at 255, then 255 - 10 gives 245.
// The pressed caption is blended toward the resting body, not the pressed one: flat dark gives 255
// - 223 * 100 / 255 = 168, measured from body 32. Flat dark presses to 33, the same value as the
// normal kind, although it rests at 32.
TEST(ButtonPalette, BodyAndCaptionOfEachKindAndTheme) {
    struct {
        const char* Name;
        FXButtonKind Kind;
        bool Dark;
        TColor Back[3];
        TColor Fore[3];
        double Border;
        bool Hand;
    } const Cases[] = {
        // Light: the interior lightened by 5 clamps at white; the press caption is the
        // foreground 100/255 of the way to the body.
        {"normal light",
         FXButtonKind::Normal,
         false,
         {Grey(255), Grey(245), Grey(255)},
         {0x1B1B1A, 0x1B1B1A, MakeColor(115, 116, 116)},
         1.0,
         false},
        {"normal dark",
         FXButtonKind::Normal,
         true,
         {Grey(38), Grey(48), Grey(33)},
         {0xFFFFFF, 0xFFFFFF, MakeColor(170, 170, 170)},
         1.0,
         false},
        {"accent light",
         FXButtonKind::Accent,
         false,
         {AccentBlue, MakeColor(60, 180, 255), MakeColor(65, 185, 255)},
         {0xF3F3F3, 0xF3F3F3, MakeColor(168, 215, 247)},
         1.0,
         false},
        {"accent dark",
         FXButtonKind::Accent,
         true,
         {AccentBlue, MakeColor(40, 160, 245), MakeColor(35, 155, 240)},
         {0x202020, 0x202020, MakeColor(39, 86, 119)},
         1.0,
         false},
        {"link light",
         FXButtonKind::Link,
         false,
         {Grey(243), Grey(233), Grey(248)},
         {AccentBlue, AccentBlue, MakeColor(60, 180, 255)},
         0,
         true},
        {"flat dark",
         FXButtonKind::Flat,
         true,
         {Grey(32), Grey(42), Grey(33)},
         {0xFFFFFF, 0xFFFFFF, MakeColor(168, 168, 168)},
         0,
         false},
        {"drop-down as normal",
         FXButtonKind::Dropdown,
         true,
         {Grey(38), Grey(48), Grey(33)},
         {0xFFFFFF, 0xFFFFFF, MakeColor(170, 170, 170)},
         1.0,
         false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The flag and the base colours must name the same theme. The flag picks the direction of
        // the hover and press steps, while the colours supply the values they start from.
        const FXButtonPalette P = ButtonPalette(C.Kind, C.Dark, C.Dark ? Dark : Light);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(P.Back[i], C.Back[i]) << "background of state " << i;
            EXPECT_EQ(P.Fore[i], C.Fore[i]) << "foreground of state " << i;
        }
        EXPECT_EQ(P.BorderWidth, C.Border);
        EXPECT_EQ(P.HandCursor, C.Hand);
    }
}

// A toggle has no palette of its own in these tests: it is first mapped to a plain kind, and the
// two toggle kinds differ only when unchecked.
TEST(ButtonPalette, TogglesFollowCheckedAndDisabledDims) {
    EXPECT_EQ(EffectiveButtonKind(FXButtonKind::Toggle, true), FXButtonKind::Accent);
    EXPECT_EQ(EffectiveButtonKind(FXButtonKind::Toggle, false), FXButtonKind::Normal);
    EXPECT_EQ(EffectiveButtonKind(FXButtonKind::FlatToggle, true), FXButtonKind::Accent);
    EXPECT_EQ(EffectiveButtonKind(FXButtonKind::FlatToggle, false), FXButtonKind::Flat);
    // The checked flag must not affect a kind that is not a toggle.
    EXPECT_EQ(EffectiveButtonKind(FXButtonKind::Link, true), FXButtonKind::Link);

    // The accent kind disabled: the accent's mean 158, the caption 243 dimmed toward it.
    FXButtonPalette P = ButtonPalette(FXButtonKind::Accent, false, Light);
    // A copy, because DimDisabledPalette writes the grey accent back through its second argument.
    // The mean is (50 + 170 + 255) / 3 = 158 after truncation.
    TColor Accent = AccentBlue;
    DimDisabledPalette(P, Accent);
    EXPECT_EQ(Accent, Grey(158));
    EXPECT_EQ(P.Back[0], Grey(158));
    // The caption moves 52 of the 85 steps from 243 to 158, about 61 percent of the way, so it
    // stays readable against the body.
    EXPECT_EQ(P.Fore[0], Grey(191));
    // The normal kind in light: a white body and a caption of 166.
    P = ButtonPalette(FXButtonKind::Normal, false, Light);
    // Accent is already grey from the call above; the normal kind's body and caption do not depend
    // on it. The caption covers about the same 61 percent, from roughly 27 toward 255.
    DimDisabledPalette(P, Accent);
    EXPECT_EQ(P.Back[0], Grey(255));
    EXPECT_EQ(P.Fore[0], Grey(166));
}

TEST(ButtonLayout, CaptionAreaAndIndicator) {
    FXButtonLayoutInput In = Input140x35();
    FXButtonLayout L = LayoutButton(In);
    EXPECT_EQ(L.Caption, (TRect{8, 8, 132, 27})) << "margin 0 + line width 3 + 5";
    EXPECT_EQ(L.Text, L.Caption);
    EXPECT_EQ(L.Flags,
              (FXTextFlags{FXTextFlag::WordWrap, FXTextFlag::VerticalCenter, FXTextFlag::Center}));

    In.Margin = 2;
    In.LineWidth = 2.5; // rounds to the even 2
    // The inset is now 2 + 2 + 5 = 9. Rounding 2.5 up to 3 would give 10 and fail here.
    EXPECT_EQ(LayoutButton(In).Caption, (TRect{9, 9, 131, 26}));

    // A reference line below 30 px still gets a 30 px chevron area.
    In = Input140x35();
    In.Dropdown = true;
    L = LayoutButton(In);
    // The chevron takes 30 px from the right edge of the caption area, 132 - 30 = 102, and the
    // caption ends 5 px before it at 97.
    EXPECT_EQ(L.Indicator, (TRect{102, 8, 132, 27}));
    EXPECT_EQ(L.Caption, (TRect{8, 8, 97, 27}));
    // Above 30 the line height itself sets the width: 132 - 40 = 92, and the caption again stops 5
    // px short.
    In.LineHeight = 40;
    L = LayoutButton(In);
    EXPECT_EQ(L.Indicator.Left, 92);
    EXPECT_EQ(L.Caption.Right, 87);
}

// Of the three settings changed here only the horizontal one reaches the flags. Wrapping stays on
// though WordWrap is false, and the text stays centred vertically though Vertical is Ending.
TEST(ButtonLayout, WithoutIconTheCaptionWrapsAndCentresWhateverTheSettings) {
    FXButtonLayoutInput In = Input140x35();
    In.WordWrap = false;
    In.Vertical = FXLayout::Ending;
    In.Horizontal = FXLayout::Beginning;
    EXPECT_EQ(LayoutButton(In).Flags,
              (FXTextFlags{FXTextFlag::WordWrap, FXTextFlag::VerticalCenter, FXTextFlag::Left}));
}

// Icon and caption are aligned as a block of s plus the caption width; the 5 px gap is left out of
// that sum. Centred: (124 - 65) / 2 = 29.5 becomes 30, so the icon starts at 38 and the text at 38
// + 25 + 5 = 68. Because the gap is not counted, a block at the right end runs 5 px past the area,
// to 137 instead of 132. An icon taller than the 19 px area also overhangs it, as in 2 to 27.
TEST(ButtonLayout, IconBesideTheCaption) {
    // W = 124, H = 19, icon s = 25 (20 x 1.25).
    struct {
        const char* Name;
        FXDrawLayout Side;
        FXLayout Horizontal, Vertical;
        int CaptionWidth;
        TRect Image, Text;
        FXTextFlag VerticalFlag;
    } const Cases[] = {
        {"left, centred",
         FXDrawLayout::Left,
         FXLayout::Center,
         FXLayout::Center,
         40,
         {38, 5, 63, 30},
         {68, 8, 108, 27},
         FXTextFlag::VerticalCenter},
        {"right, ending",
         FXDrawLayout::Right,
         FXLayout::Ending,
         FXLayout::Ending,
         40,
         {112, 2, 137, 27},
         {67, 8, 107, 27},
         FXTextFlag::Bottom},
        {"left, beginning, top",
         FXDrawLayout::Left,
         FXLayout::Beginning,
         FXLayout::Beginning,
         40,
         {8, 8, 33, 33},
         {38, 8, 78, 27},
         FXTextFlag::Top},
        {"squeezed to W - s from the left edge",
         FXDrawLayout::Left,
         FXLayout::Ending,
         FXLayout::Center,
         200,
         {8, 5, 33, 30},
         {38, 8, 137, 27},
         FXTextFlag::VerticalCenter},
        {"no caption: the icon centred alone",
         FXDrawLayout::Left,
         FXLayout::Center,
         FXLayout::Center,
         0,
         {58, 5, 83, 30},
         {88, 8, 88, 27},
         FXTextFlag::VerticalCenter},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        FXButtonLayoutInput In = Input140x35();
        In.HasImage = true;
        In.ImageLayout = C.Side;
        In.Horizontal = C.Horizontal;
        In.Vertical = C.Vertical;
        // A width of 200 is cut to 124 - 25 = 99. The block then fills the whole of W, so Ending
        // and Beginning would start at the same place.
        In.CaptionWidth = C.CaptionWidth;
        const FXButtonLayout L = LayoutButton(In);
        EXPECT_EQ(L.Image, C.Image);
        EXPECT_EQ(L.Text, C.Text);
        EXPECT_EQ(L.Flags, (FXTextFlags{FXTextFlag::WordWrap, FXTextFlag::Left, C.VerticalFlag}));
    }
}

// The text keeps the full width 8 to 92 and only its height varies, so horizontal alignment of the
// caption is left to the flags. Lines are the caption width over 84, rounded up: 100 needs two, 40
// px. A width of 400 needs five, 100 px, which is cut to 84 - 25 = 59. Half pixels fall downward
// here: (84 - 45) / 2 = 19.5 puts the icon at 8 + 19 = 27.
TEST(ButtonLayout, IconAboveOrBelowTheCaption) {
    // A 100 x 100 button: W = H = 84; s = 25, one line of 20 px for a caption of 40 px.
    struct {
        const char* Name;
        FXDrawLayout Side;
        FXLayout Horizontal, Vertical;
        int CaptionWidth;
        TRect Image, Text;
        FXTextFlags Flags;
    } const Cases[] = {
        {"top, centred",
         FXDrawLayout::Top,
         FXLayout::Center,
         FXLayout::Center,
         40,
         {37, 27, 62, 52},
         {8, 57, 92, 77},
         {FXTextFlag::Top, FXTextFlag::Center}},
        {"bottom, ending",
         FXDrawLayout::Bottom,
         FXLayout::Ending,
         FXLayout::Ending,
         40,
         {67, 72, 92, 97},
         {8, 47, 92, 67},
         {FXTextFlag::Bottom, FXTextFlag::Right}},
        {"two lines",
         FXDrawLayout::Top,
         FXLayout::Beginning,
         FXLayout::Beginning,
         100,
         {8, 8, 33, 33},
         {8, 38, 92, 78},
         {FXTextFlag::Top, FXTextFlag::Left}},
        {"cut to H - s from the top",
         FXDrawLayout::Top,
         FXLayout::Center,
         FXLayout::Ending,
         400,
         {37, 8, 62, 33},
         {8, 38, 92, 97},
         {FXTextFlag::Top, FXTextFlag::Center}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        FXButtonLayoutInput In;
        In.Main = {0, 0, 100, 100};
        In.LineHeight = 20;
        // Unlike the icon beside the caption, this setting shows in the result: none of the
        // expected flags contains WordWrap.
        In.WordWrap = false;
        In.HasImage = true;
        In.ImageLayout = C.Side;
        In.Horizontal = C.Horizontal;
        In.Vertical = C.Vertical;
        In.CaptionWidth = C.CaptionWidth;
        const FXButtonLayout L = LayoutButton(In);
        EXPECT_EQ(L.Image, C.Image);
        EXPECT_EQ(L.Text, C.Text);
        EXPECT_EQ(L.Flags, C.Flags);
    }
}

// The line count depends on the caption width divided by W, which has no answer at 0 and a
// meaningless one below it. Both widths must still give one line, so the text height stays usable.
TEST(ButtonLayout, StackedIconInACaptionAreaWithoutWidth) {
    FXButtonLayoutInput In;
    In.Main = {0, 0, 16, 100}; // the frame leaves W = 0
    In.LineHeight = 20;
    In.CaptionWidth = 30;
    In.HasImage = true;
    In.ImageLayout = FXDrawLayout::Top;
    FXButtonLayout L = LayoutButton(In);
    EXPECT_EQ(L.Text.Height(), 20) << "one line";
    In.Main = {0, 0, 10, 100}; // negative width
    L = LayoutButton(In);
    EXPECT_EQ(L.Text.Height(), 20);
}

// The scheme is compared without regard to case and must be followed by "://" and something more.
// "httpsx" shows that a matching beginning is not enough, and a leading space is refused rather
// than trimmed. Spaces, quotes and line breaks inside the address are refused too.
TEST(ButtonLink, OnlyWebAddressesAreOpened) {
    struct {
        const wchar_t* URL;
        bool Opened;
    } const Cases[] = {
        {L"https://example.org/help", true},
        {L"HTTP://example.org", true},
        {L"http://", false},
        {L"", false},
        {L"file:///C:/Windows/System32/calc.exe", false},
        {L"C:\\Windows\\notepad.exe", false},
        {L"mailto:a@b.c", false},
        {L"javascript:alert(1)", false},
        {L"ms-settings:", false},
        {L"https://example.org/a b", false},
        {L"https://example.org/\"x", false},
        {L"https://example.org/\nx", false},
        {L" https://example.org", false},
        {L"httpsx://example.org", false},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(IsOpenableLink(C.URL), C.Opened) << "'" << testing::PrintToString(C.URL) << "'";
}

TEST(ButtonPalette, HighContrastUsesOnlySystemColoursAndKeepsEveryEdgeButTheLinks) {
    // Distinct values, so each role is told apart.
    FXHighContrastColors S;
    S.Window = 1, S.WindowText = 2, S.ButtonFace = 3, S.ButtonText = 4, S.Highlight = 5;
    S.HighlightText = 6, S.GrayText = 7, S.HotLight = 8;
    const std::set<TColor> System = {1, 2, 3, 4, 5, 6, 7, 8};
    for (FXButtonKind Kind : {FXButtonKind::Normal, FXButtonKind::Accent, FXButtonKind::Dropdown,
                              FXButtonKind::Link, FXButtonKind::Flat})
        for (bool Enabled : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "kind " << int(Kind) << " enabled " << Enabled);
            TColor Border = 0;
            const FXButtonPalette P = HighContrastButtonPalette(Kind, Enabled, S, Border);
            for (int State = 0; State < 3; ++State) {
                // Membership shows that no colour was computed. Lightening by 5 adds to each
                // channel, so 1 would turn into 0x050506 and fall outside the set.
                EXPECT_TRUE(System.count(P.Back[State]));
                EXPECT_TRUE(System.count(P.Fore[State]));
                EXPECT_NE(P.Back[State], P.Fore[State]) << "state " << State;
            }
            // The border colour comes back through the last argument and is set for links as well,
            // although their border width is 0.
            EXPECT_EQ(Border, Enabled ? S.ButtonText : S.GrayText);
            EXPECT_EQ(P.BorderWidth, Kind == FXButtonKind::Link ? 0 : 1);
            // The checks after this block expect a reaction to the pointer, which a disabled
            // button must not have, so that case stops here.
            if (!Enabled) {
                EXPECT_EQ(P.Fore[0], S.GrayText);
                EXPECT_EQ(P.Fore[1], S.GrayText) << "no feedback on a disabled button";
                continue;
            }
            EXPECT_NE(P.Back[1], P.Back[0]) << "the pointer shows";
            EXPECT_EQ(P.Back[2], P.Back[1]);
        }
    // Needed only to receive the border colour; the two calls below are about the palette.
    TColor Border = 0;
    EXPECT_EQ(HighContrastButtonPalette(FXButtonKind::Link, true, S, Border).Fore[0], S.HotLight);
    EXPECT_EQ(HighContrastButtonPalette(FXButtonKind::Accent, true, S, Border).Back[0],
              S.Highlight);
}
