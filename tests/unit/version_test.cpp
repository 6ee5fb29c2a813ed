/*
 * Checks how TVersion reads text into four unsigned parts, orders two versions and prints them
 * back. Most results are compared through ToString or the parts themselves, including the parts a
 * failed Parse leaves behind. The tests share no objects, so they can run in any order.
 */
#include "syslib/version.h"

#include <gtest/gtest.h>

namespace {

using tesk::EConvertError;
using tesk::TVersion;

TEST(Version, ParsePicksTheFirstSeparatorKindPresentAndKeepsFourParts) {
    struct Case {
        const wchar_t* text;
        TVersion expected;
    };
    const Case cases[] = {
        {L"1.11", {1, 11, 0, 0}},
        {L"3,2", {3, 2, 0, 0}},
        {L"7", {7, 0, 0, 0}},
        {L"4-5-6", {4, 5, 6, 0}},
        {L"1.2.3.4.x", {1, 2, 3, 4}}, // a fifth piece is never converted
        {L"4294967295.0", {4294967295u, 0, 0, 0}},
        {L"007.010", {7, 10, 0, 0}},
    };
    for (const Case& c : cases) {
        TVersion v(c.text);
        EXPECT_EQ(v.ToString(), c.expected.ToString()) << c.text;
    }
}

TEST(Version, PieceThatIsNoWholeNumberRaisesAfterClearing) {
    // In "1.2,3" the dot is the separator, which leaves "2,3" as a piece that is no number.
    // 4294967296 is one more than a part can hold.
    for (const wchar_t* text :
         {L"2.0.1-beta", L"", L"1..2", L"1.", L"1.2,3", L" 1", L"+1", L"4294967296", L"1.x"}) {
        TVersion v(9, 9, 9, 9);
        EXPECT_THROW(v.Parse(text), EConvertError) << text;
        EXPECT_NE(v.Maintenance, 9u) << text; // cleared before the pieces are read
    }
    TVersion v;
    try {
        v.Parse(L"2.0.1-beta");
        ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError& e) {
        // The dot wins as separator, so the dash stays inside the third piece, and the message
        // quotes that piece instead of the whole text.
        EXPECT_EQ(e.Message(), L"'1-beta' is not a valid integer value");
    }
    EXPECT_EQ(v.Major, 2u); // parts read before the bad piece stay
}

TEST(Version, ComparisonGoesPartByPart) {
    const TVersion a(1, 2, 3, 4);
    EXPECT_EQ(a.CompareTo(TVersion(1, 2, 3, 4)), 0);
    EXPECT_EQ(a.CompareTo(TVersion(1, 2, 3, 5)), -1);
    // The second part decides, 2 against 3, so the larger 3 and 4 behind it don't count.
    EXPECT_EQ(a.CompareTo(TVersion(1, 3, 0, 0)), -1);
    EXPECT_EQ(a.CompareTo(TVersion(0, 9, 9, 9)), 1);
    // Read as signed 32-bit, 4294967295 would be -1 and the order would flip.
    EXPECT_EQ(TVersion(4294967295u, 0, 0, 0).CompareTo(TVersion(1, 0, 0, 0)), 1);
    EXPECT_TRUE(a.NewerThan(TVersion(1, 2, 2, 99)));
    EXPECT_FALSE(a.NewerThan(a));
    EXPECT_TRUE(a.OlderThan(TVersion(2, 0, 0, 0)));
    EXPECT_FALSE(a.OlderThan(a));
    EXPECT_TRUE(a == TVersion(L"1.2.3.4"));
    EXPECT_TRUE(a != TVersion(L"1.2.3"));
}

TEST(Version, EmptyClearAndText) {
    EXPECT_TRUE(TVersion().IsEmpty());
    EXPECT_TRUE(TVersion::Empty.IsEmpty());
    TVersion v = TVersion::Create(L"10,0,19045,2");
    EXPECT_FALSE(v.IsEmpty());
    EXPECT_EQ(v.ToString(), L"10.0.19045.2");
    EXPECT_EQ(v.ToString(L'-'), L"10-0-19045-2");
    v.Clear();
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_EQ(v.ToString(), L"0.0.0.0");
    EXPECT_EQ(TVersion::Create(5, 6, 7, 8).ToString(L','), L"5,6,7,8");
}

} // namespace
