/*
 * Checks the text arithmetic of the drawing code: wrapping, line placement, font height search,
 * string splitting and trimming. The functions that need a text measurement get it as a callable,
 * so the tests pass simple formulas in place of a real font and the expected results can be worked
 * out by hand. Most wrapping and trimming cases use ten pixels per character, which makes a room
 * of 100 hold exactly ten characters.
 */
#include "toolkit/drawing/graphics_math.h"

#include <gtest/gtest.h>

using namespace quill;

namespace {

// Ten pixels per character.
int Width(const std::wstring& Text) {
    return static_cast<int>(Text.size()) * 10;
}

std::vector<std::wstring> Wrap(const std::wstring& Text, int Room) {
    return WrapTextLines(Width, Text, TRect{0, 0, Room, 50});
}

using Lines = std::vector<std::wstring>;

} // namespace

TEST(WrapTextLines, BreaksAtWordsAndLineBreaks) {
    EXPECT_EQ(Wrap(L"a b", 100), (Lines{L"a b"}));
    // With its trailing space "hello big " measures exactly 100 and stays on the line, while
    // adding "world" would make 150. The space remains at the end of the first line and is not
    // dropped.
    EXPECT_EQ(Wrap(L"hello big world", 100), (Lines{L"hello big ", L"world"}));
    EXPECT_EQ(Wrap(L"one\rtwo", 1000), (Lines{L"one", L"two"}));
    EXPECT_EQ(Wrap(L"one\r\rtwo", 1000), (Lines{L"one", L"", L"two"}));
    EXPECT_EQ(Wrap(L"one\ntwo", 1000), (Lines{L"one", L"two"}));
    EXPECT_EQ(Wrap(L"one\n\rtwo", 1000), (Lines{L"one", L"two"})) << "LF CR is one break";
    EXPECT_EQ(Wrap(L"one\r\ntwo", 1000), (Lines{L"one", L"", L"two"})) << "CR LF is two";
    EXPECT_EQ(Wrap(L"a  b", 1000), (Lines{L"a  b"})) << "empty words keep their spaces";
    EXPECT_EQ(Wrap(L"ab \rcd", 1000), (Lines{L"ab ", L"cd"}));
    EXPECT_EQ(Wrap(L"", 1000), (Lines{L""}));
}

TEST(WrapTextLines, WordWiderThanBoxLeavesEmptyFirstLine) {
    // The break comes before a word that does not fit, even when the line is still empty. The 80
    // pixel word then stands whole on its own line and overflows the 30 pixel room, as words are
    // not split.
    EXPECT_EQ(Wrap(L"toolong x", 30), (Lines{L"", L"toolong ", L"x"}));
}

TEST(TextLayout, LineBoxesAndAutoWrap) {
    const TRect Box{5, 10, 105, 110};
    // Three lines of 16 make a block of 48, so (100 - 48) / 2 = 26 is added to the top of 10. The
    // third line starts 32 lower, at 68.
    const auto Centered = TextLineBoxes(Box, FXTextFlag::VerticalCenter, {16, 16, 16});
    ASSERT_EQ(Centered.size(), 3u);
    EXPECT_EQ(Centered[0], (TRect{5, 36, 105, 52}));
    EXPECT_EQ(Centered[2], (TRect{5, 68, 105, 84}));
    EXPECT_EQ(TextLineBoxes(Box, FXTextFlag::Bottom, {16, 16})[0].Top, 10 + 100 - 32);
    EXPECT_EQ(TextLineBoxes(Box, {}, {16})[0], (TRect{5, 10, 105, 26}));
    // Rounding halves to even: 50 - 12.5 = 37.5 -> 38, and 50 - 13.5 = 36.5 -> 36.
    EXPECT_EQ(TextBlockOffset(FXTextFlag::VerticalCenter, 100, 25), 38);
    EXPECT_EQ(TextBlockOffset(FXTextFlag::VerticalCenter, 100, 27), 36);

    // Auto turns into wrapping only when the text is strictly wider than the room: 101 in 100
    // wraps, 100 in 100 does not. Without Auto the width has no effect.
    EXPECT_TRUE(ResolveAutoWrap(FXTextFlag::Auto, 101, 100).Contains(FXTextFlag::WordWrap));
    EXPECT_FALSE(ResolveAutoWrap(FXTextFlag::Auto, 100, 100).Contains(FXTextFlag::WordWrap));
    EXPECT_FALSE(ResolveAutoWrap({}, 500, 100).Contains(FXTextFlag::WordWrap));
}

TEST(TextLayout, FontHeightSearch) {
    // A font of height -h is h pixels tall and 2h wide for this text.
    auto Extent = [](int H) { return TTextExtent{2 * -H, -H}; };
    // Growing stops at the first height that no longer fits strictly (-30), and the
    // shrinking step always takes at least one step back.
    EXPECT_EQ(FindFontHeightToFit(Extent, 100, 30), -29);
    // Here the width decides: height 20 gives 40, below 41, while height 21 would give 42.
    EXPECT_EQ(FindFontHeightToFit(Extent, 41, 1000), -20);
    // Nothing fits: the search stops at height 1 instead of running on.
    auto Huge = [](int) { return TTextExtent{500, 500}; };
    EXPECT_EQ(FindFontHeightToFit(Huge, 10, 10), 1);
}

TEST(StringHelpers, SplitAndBooleans) {
    // Empty text has no parts at all, whereas a separator at the end leaves an empty last part.
    EXPECT_EQ(SplitString(L"", L"\r"), (Lines{}));
    EXPECT_EQ(SplitString(L"a\rb\r\rc", L"\r"), (Lines{L"a", L"b", L"", L"c"}));
    EXPECT_EQ(SplitString(L"a\r", L"\r"), (Lines{L"a", L""}));
    // A longer separator loses only its first character, as the text is cut at p characters.
    EXPECT_EQ(SplitString(L"a--b", L"--"), (Lines{L"a", L"-b"}));
    EXPECT_EQ(SplitString(L"abc", L""), (Lines{L"abc"}));
    EXPECT_EQ(BooleanToString(true), L"true");
    EXPECT_EQ(BooleanToString(false), L"false");
}

TEST(TextTrimming, CutsAtACharacterOrEndsInDots) {
    using T = TTextTrim;
    struct Case {
        std::wstring Line;
        int Room;
        T Trim;
        // When set, a line that fits still ends in dots under Dots, but stays as it is under
        // Character.
        bool More;
        std::wstring Shown;
    };
    // A face between "ab" and "cd", as the UTF-16 pair Windows text is made of.
    const std::wstring Face{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
    // Width counts wchar_t units, so the face takes 20 pixels and the whole text 60. At 30 pixels
    // half the pair would fit, yet the cut falls back to "ab" to keep the pair whole.
    const std::wstring Emoji = L"ab" + Face + L"cd";
    const Case Cases[] = {
        {L"hello", 50, T::Dots, false, L"hello"},
        {L"hello", 50, T::Character, false, L"hello"},
        {L"hello world", 10, T::None, false, L"hello world"},
        {L"hello world", 75, T::Character, false, L"hello w"},
        {L"hello world", 80, T::Dots, false, L"hello..."},
        {L"hello world", 99, T::Dots, false, L"hello..."},
        {L"hello world", 100, T::Dots, false, L"hello w..."},
        {L"hello", 25, T::Dots, false, L".."},
        {L"hello", 0, T::Dots, false, L""},
        {L"hello", 5, T::Character, false, L""},
        {L"hello", -5, T::Dots, false, L""},
        {L"", -5, T::Dots, false, L""},
        {L"line ", 100, T::Dots, true, L"line..."},
        {L"line", 50, T::Dots, true, L"li..."},
        {L"", 100, T::Dots, true, L"..."},
        {L"line", 100, T::Character, true, L"line"},
        {Emoji, 30, T::Character, false, L"ab"},
        {Emoji, 40, T::Character, false, L"ab" + Face},
        {Emoji, 59, T::Dots, false, L"ab..."},
    };
    // For room 99 the dots take 30 and leave 69, enough for "hello ", whose trailing space goes
    // before the dots are added. Room 100 leaves 70, so the "w" fits too. A room of 25 holds just
    // two dots.
    for (const Case& C : Cases)
        EXPECT_EQ(TrimTextLine(Width, C.Line, C.Room, C.Trim, C.More), C.Shown)
            << C.Room << " " << static_cast<int>(C.Trim) << " " << C.More;

    using F = FXTextFlag;
    // Dots win when both flags are set.
    EXPECT_EQ(TextTrimOf({F::TrimDots, F::TrimCharacter}), T::Dots);
    EXPECT_EQ(TextTrimOf(F::TrimCharacter), T::Character);
    EXPECT_EQ(TextTrimOf({F::TrimCutoff, F::TrimWord, F::TrimPath}), T::None)
        << "left to the platform";
}

TEST(TextTrimming, LinesThatFitTheBoxHeight) {
    // A line counts only if it fits entirely, so 47 pixels hold two lines of 16. A list with lines
    // yields at least one, even for a negative height, and an empty list yields zero.
    EXPECT_EQ(FittingLineCount({16, 16, 16}, 48), 3u);
    EXPECT_EQ(FittingLineCount({16, 16, 16}, 47), 2u);
    EXPECT_EQ(FittingLineCount({16, 16, 16}, 10), 1u) << "the start shows in a low box";
    EXPECT_EQ(FittingLineCount({16}, -3), 1u);
    EXPECT_EQ(FittingLineCount({}, 100), 0u);
}
