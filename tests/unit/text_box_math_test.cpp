#include "toolkit/controls/text_box_math.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

using namespace quill;
using platform::TAlign;
using platform::TSize;

namespace {

using F = FXTextFlag;

// A text box without a window: its frame (inner margins and padding), its text as a width in
// pixels, and a measure that wraps into lines of 16 pixels as the real one does.
struct TBox {
    TSize Size{180, 30};
    int Inner = 0;   // inner margins on every side (client rectangle)
    int Padding = 0; // padding on every side (content rectangle)
    int Margin = 0;  // the text box's own inner margin
    bool Wrap = false;
    int TextWidth = 100;
    TAlign Align = TAlign::alNone;
    platform::TSizeConstraintValues Constraints;

    TRect Content() const { return InsetRect(TRect{0, 0, Size.cx, Size.cy}, Inner + Padding); }
    // Unwrapped text is one 16 pixel line whatever the box size. Wrapped text depends on the
    // current width, so its height can change after a resize.
    TSize Measure() const {
        if (!Wrap)
            return {TextWidth, 16};
        const int Room = InsetRect(Content(), Margin).Width();
        // Rounds up to whole lines: 500 pixels in a room of 176 give (500 + 175) / 176 = 3. A room
        // of zero or less must not reach the division, so each pixel of text then counts as a
        // line.
        const int Lines = Room > 0 ? (TextWidth + Room - 1) / Room : TextWidth;
        return {Room, Lines * 16};
    }
    // Only calculates. An empty result means the size already fits, and Pass is what applies a new
    // one.
    std::optional<TSize> Target() const {
        return AutoSizeTarget({Size, Content(), Measure(), Margin, Align, Constraints});
    }
    // One auto-size pass; true when it resized.
    bool Pass() {
        const std::optional<TSize> T = Target();
        if (T)
            Size = *T;
        return T.has_value();
    }
};

} // namespace

TEST(TextBoxFlags, FollowTheProperties) {
    struct Case {
        bool Wrap, Ellipsis, Accel;
        FXLayout H, V;
        FXTextFlags Expected;
    };
    const Case Cases[] = {
        {false, false, false, FXLayout::Beginning, FXLayout::Center, {F::Left, F::VerticalCenter}},
        {true,
         false,
         false,
         FXLayout::Center,
         FXLayout::Beginning,
         {F::WordWrap, F::NoClip, F::Center, F::Top}},
        {false,
         true,
         false,
         FXLayout::Ending,
         FXLayout::Ending,
         {F::TrimCutoff, F::Right, F::Bottom}},
        {false,
         false,
         true,
         FXLayout::Beginning,
         FXLayout::Beginning,
         {F::ShowAccelChar, F::Left, F::Top}},
        {true,
         true,
         true,
         FXLayout::Ending,
         FXLayout::Center,
         {F::WordWrap, F::NoClip, F::TrimCutoff, F::ShowAccelChar, F::Right, F::VerticalCenter}},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(TextBoxFlags(C.Wrap, C.Ellipsis, C.Accel, C.H, C.V).Bits(), C.Expected.Bits())
            << C.Wrap << C.Ellipsis << C.Accel << int(C.H) << int(C.V);
}

TEST(TextBoxAutoSize, FitsTheTextAndTheNextPassFindsNothingToDo) {
    struct Case {
        int Inner, Padding, Margin;
        bool Wrap;
        TSize Expected;
    };
    const Case Cases[] = {
        {0, 0, 0, false, {100, 16}}, // text extent, no frame
        {2, 0, 0, false, {104, 20}}, // the inner margins are frame
        {2, 3, 0, false, {110, 26}}, // and so is the padding
        {0, 0, 5, false, {110, 26}}, // the margin is kept free around the text
        {2, 3, 5, false, {120, 36}},
        {0, 0, 0, true, {180, 16}}, // wrapped: the width stays, the lines give the height
        {0, 0, 10, true, {180, 36}},
        {4, 3, 10, true, {180, 50}},
    };
    // Traced for the last row: the frame takes 7 pixels a side and the margin 10, so 180 leaves a
    // room of 146. The 100 pixel text fits on one line, and 16 + 20 + 14 gives the height of 50.
    for (const Case& C : Cases) {
        TBox Box;
        Box.Inner = C.Inner;
        Box.Padding = C.Padding;
        Box.Margin = C.Margin;
        Box.Wrap = C.Wrap;
        EXPECT_TRUE(Box.Pass());
        EXPECT_EQ(Box.Size, C.Expected) << C.Inner << "/" << C.Padding << "/" << C.Margin;
        // A target that differed from the size just applied would make the real control resize
        // without end.
        for (int Repeat = 0; Repeat < 3; ++Repeat)
            EXPECT_FALSE(Box.Pass())
                << "pass " << Repeat << " resized to " << Box.Size.cx << " x " << Box.Size.cy;
    }
}

TEST(TextBoxAutoSize, WrappedTextWiderThanTheBoxTakesMoreLines) {
    TBox Box;
    Box.Wrap = true;
    Box.TextWidth = 500;
    Box.Margin = 2;
    ASSERT_TRUE(Box.Pass());
    // The margin of 2 leaves a room of 176, so 500 pixels need three lines, plus 4 pixels of
    // margin.
    EXPECT_EQ(Box.Size, (TSize{180, 3 * 16 + 4}));
    EXPECT_FALSE(Box.Pass());
}

TEST(TextBoxAutoSize, EmptyTextShrinksToTheFrame) {
    TBox Box;
    Box.Inner = 3;
    Box.TextWidth = 0;
    EXPECT_EQ(AutoSizeTarget({Box.Size, Box.Content(), {0, 0}, 0, TAlign::alNone, {}}),
              (TSize{6, 6}));
}

TEST(TextBoxAutoSize, AlignmentKeepsTheSidesTheParentSets) {
    struct Case {
        TAlign Align;
        std::optional<TSize> Expected;
    };
    // The box starts at 180 x 30 and the text is 100 x 16. A side the alignment dictates keeps its
    // old value, so alTop changes only the height, and alClient leaves nothing to resize.
    const Case Cases[] = {
        {TAlign::alNone, TSize{100, 16}},   {TAlign::alTop, TSize{180, 16}},
        {TAlign::alBottom, TSize{180, 16}}, {TAlign::alLeft, TSize{100, 30}},
        {TAlign::alRight, TSize{100, 30}},  {TAlign::alClient, std::nullopt},
    };
    for (const Case& C : Cases) {
        TBox Box;
        Box.Align = C.Align;
        EXPECT_EQ(Box.Target(), C.Expected) << int(C.Align);
    }
}

TEST(TextBoxAutoSize, ConstraintsApplyBeforeComparing) {
    TBox Box;
    Box.Constraints.MinWidth = 120;
    Box.Constraints.MaxHeight = 12;
    ASSERT_TRUE(Box.Pass());
    // The text alone asks for 100 x 16. Comparing that raw size with 120 x 12 would request a
    // resize on each pass.
    EXPECT_EQ(Box.Size, (TSize{120, 12}));
    EXPECT_FALSE(Box.Pass()) << "a constrained size must not be asked for again";
}

TEST(TextBoxAutoSize, HugeMarginsEndAtTheIntLimits) {
    // The right edge is 10 - INT_MAX, which equals INT_MIN + 11 and still fits an int. The
    // rectangle comes out inverted instead of being corrected.
    EXPECT_EQ(InsetRect({0, 0, 10, 10}, INT_MAX),
              (TRect{INT_MAX, INT_MAX, INT_MIN + 11, INT_MIN + 11}));
    TBox Box;
    Box.Margin = INT_MAX;
    // Twice the margin plus the text exceeds an int, so the width stops at INT_MAX instead of
    // wrapping to a negative number.
    const std::optional<TSize> T = Box.Target();
    ASSERT_TRUE(T);
    EXPECT_EQ(T->cx, INT_MAX);
    Box.Margin = INT_MIN;
    EXPECT_EQ(Box.Target(), (TSize{0, 0})) << "no negative size";
}
