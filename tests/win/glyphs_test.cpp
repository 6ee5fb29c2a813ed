/*
 * Draws the toolkit's glyphs into a memory bitmap and inspects the pixels, chiefly to prove that
 * built-in outlines stand in when no icon font has the glyph. TSurface holds the bitmap and turns
 * colours into ink values; TIconFontAs swaps the theme's icon font for the length of a scope. With
 * the font name empty, the tests check position, margins, smoothing, shape and crispness of the
 * outlines. Others cover the choice between font and outline, size calculations and the fallback
 * for text fonts.
 */
#include <windows.h>

#include "toolkit/drawing/glyphs.h"
#include "toolkit/theme/theme_manager.h"
#include "toolkit/theme/theme_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace quill;

namespace {

// A white 32-bit surface; Ink(x, y) is how dark a pixel has become, 0 to 255.
class TSurface {
public:
    TSurface(int W, int H) : Width(W), Height(H) {
        BITMAPINFO Info{};
        // The negative height makes row 0 the top one, so y runs downwards as in GDI. At 32 bits a
        // row has no padding, which lets Pixel index with Y * Width + X.
        Info.bmiHeader = {sizeof(BITMAPINFOHEADER), W, -H, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        Bitmap = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
        DC = CreateCompatibleDC(nullptr);
        Old = SelectObject(DC, Bitmap);
        Clear();
    }
    ~TSurface() {
        // The bitmap must leave the DC before it can be deleted, so the order here matters.
        SelectObject(DC, Old);
        DeleteDC(DC);
        DeleteObject(Bitmap);
    }
    void Clear() {
        // GDI may hold drawing calls back in a batch; flushing finishes them before the memory is
        // touched directly.
        GdiFlush();
        std::fill_n(static_cast<std::uint32_t*>(Bits), Width * Height, 0x00FFFFFFu);
    }
    // As a TColor, red in the low byte.
    TColor Pixel(int X, int Y) const {
        GdiFlush();
        const std::uint32_t P = static_cast<const std::uint32_t*>(Bits)[Y * Width + X];
        // The bitmap keeps blue in the low byte and TColor keeps red there, so the two swap:
        // 0x00C00000 in memory becomes 0x0000C0.
        return ((P >> 16) & 0xFF) | (P & 0xFF00) | ((P & 0xFF) << 16);
    }
    int Ink(int X, int Y) const {
        const TColor P = Pixel(X, Y);
        // Taking the lowest channel makes a full colour count as full ink: for 0x0000C0 green and
        // blue are 0, which gives 255, while white gives 0.
        return 255 - std::min({P & 0xFF, (P >> 8) & 0xFF, (P >> 16) & 0xFF});
    }
    TRect InkBounds(int Threshold = 0) const {
        // Starts inside out, so the first inked pixel sets all four sides and a blank surface
        // stays empty. Right and Bottom lie one past the last inked pixel.
        TRect B{Width, Height, 0, 0};
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                if (Ink(x, y) > Threshold)
                    B = {std::min(B.Left, x), std::min(B.Top, y), std::max(B.Right, x + 1),
                         std::max(B.Bottom, y + 1)};
        return B;
    }
    // Row by row, so entry i is the pixel at (i % Width, i / Width).
    std::vector<int> Inks() const {
        std::vector<int> All;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                All.push_back(Ink(x, y));
        return All;
    }

    int Width, Height;
    HBITMAP Bitmap = nullptr;
    HDC DC = nullptr;
    HGDIOBJ Old = nullptr;
    void* Bits = nullptr;
};

// Runs a test with the theme's icon font as given, as on a system that has none.
class TIconFontAs {
public:
    // The old face is saved before the new one is set. The destructor puts it back even when a
    // failed assertion leaves the test early.
    explicit TIconFontAs(const std::wstring& Face) : Saved(ThemeManager->GetIconFont()) {
        ThemeManager->SetIconFont(Face);
    }
    ~TIconFontAs() { ThemeManager->SetIconFont(Saved); }

private:
    std::wstring Saved;
};

// Compares each channel by itself, so a large difference in one can't be hidden by the other two.
bool Near(TColor a, TColor b, int tolerance = 8) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// A box drawn where a font has no glyph: ink only on the border of its bounds.
bool IsRectangleOutline(const TSurface& S, const TRect& B) {
    auto Inked = [&](int x, int y) { return S.Ink(x, y) > 128; };
    const bool Corners = Inked(B.Left, B.Top) && Inked(B.Right - 1, B.Top) &&
                         Inked(B.Left, B.Bottom - 1) && Inked(B.Right - 1, B.Bottom - 1);
    // Only the middle half is searched for ink, which leaves room for a thick border: in a 40 x 40
    // box, columns and rows 10 to 29. A blank middle isn't enough; the four corners must be dark
    // too, so a ring doesn't count as a box.
    const int dx = B.Width() / 4, dy = B.Height() / 4;
    for (int y = B.Top + dy; y < B.Bottom - dy; ++y)
        for (int x = B.Left + dx; x < B.Right - dx; ++x)
            if (S.Ink(x, y) > 0)
                return false;
    return Corners;
}

constexpr int Em = 40;
// The glyph's em square in the surface: centred in a 60 x 60 box at (10, 10).
const TRect Box = TRect::Bounds(10, 10, 60, 60);
// The box starts at 10 and is 60 wide, so an em of 40 has (60 - 40) / 2 = 10 to spare on each side
// and starts at 20.
constexpr int EmLeft = 20, EmTop = 20;

// Listed by hand, apart from VectorGlyphs(), so that an outline missing there is noticed. A glyph
// newly used by the toolkit must be added here to be covered.
const wchar_t ToolkitGlyphs[] = {glyph::ChevronDown,
                                 glyph::FavoriteStar,
                                 glyph::Checkbox,
                                 glyph::CheckboxFill,
                                 glyph::CheckboxIndeterminate,
                                 glyph::CheckboxCheckedFill,
                                 glyph::CheckMark,
                                 glyph::Delete,
                                 glyph::CircleRing,
                                 glyph::ErrorBadge,
                                 glyph::Shield,
                                 glyph::Copy,
                                 glyph::Cancel,
                                 glyph::Blocked,
                                 glyph::RadioBullet,
                                 glyph::ChevronRight};

} // namespace

TEST(Glyphs, EveryGlyphTheToolkitDrawsHasAnOutlineLookedUpInOrder) {
    const auto Outlines = VectorGlyphs();
    // Together with the next check this demands strictly rising order: sorted and without
    // duplicates.
    EXPECT_TRUE(std::is_sorted(Outlines.begin(), Outlines.end()));
    EXPECT_EQ(std::adjacent_find(Outlines.begin(), Outlines.end()), Outlines.end());
    TIconFontAs None(L"");
    for (wchar_t Glyph : ToolkitGlyphs)
        EXPECT_EQ(GlyphSource(Glyph), FXGlyphSource::Vector) << std::hex << int(Glyph);
    // With no icon font and no outline for the letter, neither source is left.
    EXPECT_EQ(GlyphSource(L'A'), FXGlyphSource::Missing);
}

TEST(Glyphs, WithoutAnIconFontEachGlyphInksInsideItsEmAntiAliasedAndIsNoBox) {
    TIconFontAs None(L"");
    TSurface S(80, 80);
    std::vector<std::vector<int>> Seen;
    for (wchar_t Glyph : VectorGlyphs()) {
        SCOPED_TRACE(std::to_string(int(Glyph)));
        S.Clear();
        DrawGlyph(S.DC, Box, Glyph, -Em, 0x0000C0);
        const TRect B = S.InkBounds();
        ASSERT_FALSE(B.IsEmpty()) << "no ink";
        EXPECT_GE(B.Left, EmLeft);
        EXPECT_GE(B.Top, EmTop);
        EXPECT_LE(B.Right, EmLeft + Em);
        EXPECT_LE(B.Bottom, EmTop + Em);
        // Width and height are added because a glyph may be a thin line, long one way and only a
        // pixel or so the other.
        EXPECT_GE(B.Width() + B.Height(), Em / 2) << "drawn at the size asked for";
        EXPECT_FALSE(IsRectangleOutline(S, B));
        const std::vector<int> Inks = S.Inks();
        // A fully covered pixel has ink near 255 in this colour, so values from 1 to 239 come from
        // partly covered edges.
        EXPECT_TRUE(std::any_of(Inks.begin(), Inks.end(), [](int i) { return i > 0 && i < 240; }))
            << "edges are smoothed";
        // The fullest pixel has the colour asked for.
        int Darkest = 0;
        for (int i = 1; i < static_cast<int>(Inks.size()); ++i)
            if (Inks[i] > Inks[Darkest])
                Darkest = i;
        EXPECT_TRUE(Near(S.Pixel(Darkest % S.Width, Darkest / S.Width), 0x0000C0));
        // Compares the whole picture with those drawn before, which catches two characters sharing
        // one outline.
        EXPECT_EQ(std::find(Seen.begin(), Seen.end(), Inks), Seen.end()) << "same as another";
        Seen.push_back(Inks);
    }
}

TEST(Glyphs, WithoutAnIconFontEachGlyphKeepsTheFontsMarginInsideItsEm) {
    TIconFontAs None(L"");
    for (int Size : {21, 45}) {
        // Whole-number division: the margin is 1 pixel at size 21 and 2 at size 45.
        const int Margin = Size / 16;
        TSurface S(Size + 20, Size + 20);
        for (wchar_t Glyph : VectorGlyphs()) {
            SCOPED_TRACE(std::to_string(Size) + " " + std::to_string(int(Glyph)));
            S.Clear();
            DrawGlyph(S.DC, TRect::Bounds(10, 10, Size, Size), Glyph, -Size, 0);
            // Ink of 32 or less is ignored, so a faint smoothed edge may reach into the margin.
            const TRect B = S.InkBounds(32);
            EXPECT_GE(B.Left - 10, Margin);
            EXPECT_GE(B.Top - 10, Margin);
            EXPECT_LE(B.Right - 10, Size - Margin);
            EXPECT_LE(B.Bottom - 10, Size - Margin);
        }
    }
}

// Points of the em square (in fortieths) that a glyph must ink and must leave empty.
struct TShapeCase {
    wchar_t Glyph;
    std::vector<TPoint> Inked;
    std::vector<TPoint> Empty;
};

TEST(Glyphs, OutlinesHaveTheShapesTheirNamesSay) {
    TIconFontAs None(L"");
    // Em is 40, so a fortieth is one pixel. For the checkbox, (4, 20) on its left side lands on
    // surface pixel (24, 40) and must be dark, while its middle (20, 20) must stay blank.
    const TShapeCase Cases[] = {
        {glyph::Checkbox, {{4, 20}, {36, 20}, {20, 4}}, {{20, 20}, {1, 1}}},
        {glyph::CheckboxFill, {{20, 20}, {4, 20}}, {{0, 0}, {39, 39}}},
        {glyph::CheckboxCheckedFill, {{6, 6}, {34, 34}}, {{17, 26}, {0, 0}}},
        {glyph::CheckboxIndeterminate, {{20, 20}, {13, 20}}, {{20, 12}, {20, 28}}},
        {glyph::CheckMark, {{17, 28}, {10, 21}, {31, 13}}, {{20, 12}, {8, 8}}},
        {glyph::ChevronDown, {{20, 26}, {8, 15}}, {{20, 16}, {20, 34}}},
        {glyph::ChevronRight, {{26, 20}, {15, 8}}, {{16, 20}, {34, 20}}},
        {glyph::FavoriteStar, {{20, 4}}, {{20, 22}, {3, 36}, {37, 36}}},
        {glyph::Delete, {{20, 9}, {17, 22}, {20, 36}}, {{20, 22}, {3, 36}}},
        {glyph::CircleRing, {{20, 2}, {37, 20}, {2, 20}}, {{20, 20}, {2, 2}}},
        {glyph::ErrorBadge, {{20, 20}, {20, 2}}, {{20, 11}, {2, 2}}},
        {glyph::Blocked, {{20, 20}, {2, 20}}, {{28, 12}, {12, 28}}},
        {glyph::Shield, {{20, 3}, {34, 12}, {20, 36}}, {{20, 20}, {2, 37}, {37, 37}}},
        {glyph::Copy, {{35, 24}, {4, 16}, {15, 3}}, {{25, 24}, {26, 20}, {37, 3}}},
        {glyph::Cancel, {{20, 20}, {10, 10}, {30, 30}}, {{20, 8}, {8, 20}}},
        {glyph::RadioBullet, {{20, 20}}, {{8, 8}, {20, 4}}},
    };
    TSurface S(80, 80);
    for (const TShapeCase& Case : Cases) {
        SCOPED_TRACE(std::to_string(int(Case.Glyph)));
        S.Clear();
        DrawGlyph(S.DC, Box, Case.Glyph, -Em, clBlack);
        // The limits of 128 and 30 leave a band between them, so a half-covered pixel satisfies
        // neither list; points belong well inside a stroke or well clear of it.
        for (TPoint P : Case.Inked)
            EXPECT_GT(S.Ink(EmLeft + P.X, EmTop + P.Y), 128) << "inked at " << P.X << "," << P.Y;
        for (TPoint P : Case.Empty)
            EXPECT_LT(S.Ink(EmLeft + P.X, EmTop + P.Y), 30) << "empty at " << P.X << "," << P.Y;
    }
}

// The minimise line lands on whole pixels at every small size: lying across two pixel rows
// it would show as two gray lines.
TEST(Glyphs, AThinStraightLineStaysCrisp) {
    TIconFontAs None(L"");
    TSurface S(40, 40);
    for (int Size = 10; Size <= 24; ++Size) {
        SCOPED_TRACE(Size);
        S.Clear();
        DrawGlyph(S.DC, {0, 0, 40, 40}, glyph::ChromeMinimize, -Size, clBlack);
        // Searches one column through the middle of the line. A one-pixel line split evenly over
        // two rows would reach only about 128 in each, short of the 200 asked for.
        int Darkest = 0;
        for (int y = 0; y < 40; ++y)
            Darkest = std::max(Darkest, S.Ink(20, y));
        EXPECT_GT(Darkest, 200);
    }
}

TEST(Glyphs, AFontThatLacksTheGlyphGivesWayToTheOutline) {
    // A face that isn't installed yields a usable one, which then serves as a font that has
    // letters but not the cross.
    const std::wstring Text = TextFontFace(L"No such font anywhere");
    ASSERT_FALSE(Text.empty());
    EXPECT_EQ(GlyphSource(L'A', Text), FXGlyphSource::Font);
    EXPECT_EQ(GlyphSource(glyph::Cancel, Text), FXGlyphSource::Vector);
    EXPECT_EQ(TextFontFace(Text), Text) << "an installed face is kept";

    // The same cross as without any icon font, not the font's box for a missing glyph.
    TSurface ThroughFace(80, 80), Plain(80, 80);
    DrawGlyph(ThroughFace.DC, Box, glyph::Cancel, -Em, clBlack, Text);
    {
        // The inner block ends the swap at once, so the theme's own icon font is back for the
        // drawing of the letter.
        TIconFontAs None(L"");
        DrawGlyph(Plain.DC, Box, glyph::Cancel, -Em, clBlack);
    }
    // Equal pixel for pixel, as both drawings must come from the same outline.
    EXPECT_EQ(ThroughFace.Inks(), Plain.Inks());

    TSurface Letter(80, 80);
    DrawGlyph(Letter.DC, Box, L'A', -Em, clBlack, Text);
    EXPECT_FALSE(Letter.InkBounds().IsEmpty()) << "a glyph the font has is drawn by the font";
}

TEST(Glyphs, FittedHeightsAndExtents) {
    TIconFontAs None(L"");
    struct TCase {
        int Width, Height, Expected;
    };
    // The height is the smaller side, negated: 45 x 50 gives -45 and 60 x 20 gives -20. An empty
    // area gives -1 rather than 0, a height at which nothing is drawn.
    const TCase Cases[] = {{45, 50, -45}, {60, 20, -20}, {10, 10, -10}, {6, 8, -6}, {0, 0, -1}};
    for (const TCase& Case : Cases)
        EXPECT_EQ(GlyphHeightToFit(glyph::Delete, Case.Width, Case.Height), Case.Expected)
            << Case.Width << " x " << Case.Height;
    // An outline's extent is its square em, and the sign of the height makes no difference.
    EXPECT_EQ(MeasureGlyph(glyph::Delete, -45), (platform::TSize{45, 45}));
    EXPECT_EQ(MeasureGlyph(glyph::Delete, 30), (platform::TSize{30, 30}));

    // Without a glyph or a font to draw it, nothing is drawn and nothing fails.
    TSurface S(20, 20);
    DrawGlyph(S.DC, TRect{0, 0, 20, 20}, glyph::Delete, 0, clBlack);
    EXPECT_TRUE(S.InkBounds().IsEmpty());
}

TEST(Glyphs, TextFaceFallsBackToTheDefaultUIFont) {
    const std::wstring Face = TextFontFace(L"No such font anywhere");
    // Which fonts are installed depends on the machine. If the form font is there it must be
    // chosen; otherwise the missing name just mustn't come back.
    if (FontInstalled(ThemeManager->GetFormFont().c_str())) {
        EXPECT_EQ(Face, ThemeManager->GetFormFont());
    } else {
        EXPECT_NE(Face, L"No such font anywhere");
    }
    // Checked only where Calibri is absent: it must then lead to the same face as a made-up name.
    if (!FontInstalled(L"Calibri")) {
        EXPECT_EQ(TextFontFace(L"Calibri"), Face);
    }
}
