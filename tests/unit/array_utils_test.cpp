/*
 * Checks the static array helpers for integers and wide strings: sorting, shuffling, editing,
 * searching and the handling of bad indexes. The helpers that edit work in place on the vector
 * they are given, so in the long editing test each expected value depends on all the calls before
 * it. The random generators have fixed seeds, which makes a failure repeatable.
 */
#include "syslib/array_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

using Ints = tesk::TArrayUtils<int>;
using Strings = tesk::TArrayUtils<std::wstring>;

TEST(ArrayUtils, SortOrdersByThreeWayComparisonForManyShapes) {
    std::mt19937 random(7);
    for (int length : {0, 1, 2, 3, 10, 257}) {
        for (int round = 0; round < 5; ++round) {
            std::vector<int> values(length);
            for (int& v : values)
                v = static_cast<int>(random() % 8); // many duplicates
            std::vector<int> expected = values;
            std::sort(expected.begin(), expected.end(), std::greater<>());
            // The comparer is reversed, so the result must be descending like the std::greater
            // reference. Equal integers cannot be told apart, so the test does not require a
            // stable sort.
            Ints::Sort(values, [](int a, int b) { return a < b ? 1 : (a > b ? -1 : 0); });
            EXPECT_EQ(values, expected) << "length " << length;
        }
    }
    std::vector<std::wstring> words{L"pear", L"apple", L"fig"};
    Strings::SortGeneric(words);
    EXPECT_EQ(words, (std::vector<std::wstring>{L"apple", L"fig", L"pear"}));
}

TEST(ArrayUtils, SortWithAComparerThatIsNoOrderStaysInsideTheArray) {
    std::vector<int> values(100);
    for (int i = 0; i < 100; ++i)
        values[i] = i;
    // Claims that each element comes before any other, even before itself. A sort that trusts the
    // comparer to stop its scan could run past the ends. No order is expected, only that all the
    // values 0 to 99 are still there.
    Ints::Sort(values, [](int, int) { return -1; });
    std::sort(values.begin(), values.end());
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(values[i], i);
}

TEST(ArrayUtils, ShuffleIsAPermutationAndLeavesShortArraysAlone) {
    std::mt19937 random(1);
    std::vector<int> one{5};
    Ints::Shuffle(one, random);
    EXPECT_EQ(one, std::vector<int>{5});
    // The values 0, 3, 6 up to 147 are distinct, so a changed order cannot go unnoticed.
    std::vector<int> values = Ints::Build(50, [](int i) { return i * 3; });
    std::vector<int> original = values;
    Ints::Shuffle(values, random);
    EXPECT_NE(values, original);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, original);
}

TEST(ArrayUtils, EditingOperations) {
    std::vector<int> values{1, 2, 3, 4};
    // The target is the index the element has afterwards: the 1 goes from the front to index 3,
    // and the next call brings it back to index 1.
    Ints::Move(values, 0, 3);
    EXPECT_EQ(values, (std::vector<int>{2, 3, 4, 1}));
    Ints::Move(values, 3, 1);
    EXPECT_EQ(values, (std::vector<int>{2, 1, 3, 4}));
    Ints::Switch(values, 0, 3);
    EXPECT_EQ(values, (std::vector<int>{4, 1, 3, 2}));
    Ints::Flip(values);
    EXPECT_EQ(values, (std::vector<int>{2, 3, 1, 4}));

    // Adding returns the new index, or -1 when a unique value is already there. AddValue without a
    // value appends a zero.
    EXPECT_EQ(Ints::AddValueUnique(values, 3), -1);
    EXPECT_EQ(Ints::AddValueUnique(values, 9), 4);
    EXPECT_EQ(Ints::AddValue(values), 5);
    EXPECT_EQ(values.back(), 0);
    // An index of -1, the same number that stands for no index above, is ignored, so six elements
    // remain.
    Ints::Delete(values, -1);
    EXPECT_EQ(Ints::Count(values), 6);
    Ints::DeleteValue(values, 3);
    Ints::DeleteValue(values, 77); // absent: nothing happens
    EXPECT_EQ(values, (std::vector<int>{2, 1, 4, 9, 0}));
    Ints::Insert(values, 0, 8);
    EXPECT_EQ(Ints::Shift(values), 8);
    EXPECT_EQ(Ints::Pop(values), 0);
    EXPECT_EQ(values, (std::vector<int>{2, 1, 4, 9}));
    // Gives the index of the first match, here the 4 at index 2, not the larger 9 after it.
    EXPECT_EQ(Ints::GetIndex(values, [](int v) { return v > 3; }), 2);
    EXPECT_TRUE(Ints::ContainsAny(values, {7, 9}));
    EXPECT_FALSE(Ints::ContainsAny(values, {7, 8}));
    EXPECT_TRUE(Ints::CheckEquality(Ints::Concat({2, 1}, {4, 9}), values));
    EXPECT_FALSE(Ints::CheckEquality({2, 1, 4}, values));
}

TEST(ArrayUtils, OutOfRangeIsAnErrorNotAnOverrun) {
    std::vector<int> empty;
    EXPECT_THROW(Ints::Pop(empty), std::out_of_range);
    EXPECT_THROW(Ints::Shift(empty), std::out_of_range);
    std::vector<int> values{1, 2};
    // With two elements, index 2 is just past the end and has to throw, unlike the -1 that Delete
    // accepts.
    EXPECT_THROW(Ints::Delete(values, 2), std::out_of_range);
    EXPECT_THROW(Ints::Switch(values, 0, -2), std::out_of_range);
    volatile int beyondTheEnd = 3; // opaque, or the optimiser warns about the refused insert
    EXPECT_THROW(Ints::Insert(values, beyondTheEnd, 0), std::out_of_range);
    // The refused calls must leave the vector as it was.
    EXPECT_EQ(values, (std::vector<int>{1, 2}));
}

} // namespace
