/*
 * Works on plain std::vector values with int indexes, where -1 means "not found". The searches by
 * value or condition all end in the finder form of GetIndex, and both sorts end in QuickSort.
 * Operations that change an array do so in place, while Build, CreateCopy and Concat return a new
 * one. Positions that must exist are checked by CheckIndex before anything is touched, so a bad
 * index throws std::out_of_range and leaves the array as it was. The only state kept between calls
 * is the random generator of the one-argument Shuffle.
 */
#pragma once
// Static operations on dynamic arrays, shared by the toolkit's lists of
// strings, numbers, controls, menu items and dialog buttons.

#include <algorithm>
#include <functional>
#include <random>
#include <stdexcept>
#include <vector>

namespace tesk {

template <typename T>
class TArrayUtils {
public:
    using TArray = std::vector<T>;
    using TFinder = std::function<bool(const T&)>;
    using TComparer = std::function<int(const T&, const T&)>;

    // Calls valueAt once for each index in ascending order; a zero or negative length gives an
    // empty array.
    static TArray Build(int length, const std::function<T(int)>& valueAt) {
        TArray result;
        result.reserve(std::max(length, 0));
        for (int i = 0; i < length; ++i)
            result.push_back(valueAt(i));
        return result;
    }

    static bool Contains(const TArray& values, const T& value) {
        return GetIndex(values, value) != -1;
    }
    static bool Contains(const TArray& values, const TFinder& finder) {
        return GetIndex(values, finder) != -1;
    }
    // False when either array is empty. Each candidate costs a linear search, so the time grows
    // with the product of both lengths.
    static bool ContainsAny(const TArray& values, const TArray& candidates) {
        for (const T& candidate : candidates)
            if (Contains(values, candidate))
                return true;
        return false;
    }
    static bool CheckEquality(const TArray& a, const TArray& b) { return a == b; }

    static TArray CreateCopy(const TArray& values) { return values; }
    static void CopyTo(const TArray& source, TArray& destination) { destination = source; }

    static int GetIndex(const TArray& values, const T& value) {
        return GetIndex(values, [&value](const T& item) { return item == value; });
    }
    // Gives the first match, so of several equal elements the one with the lowest index is found.
    static int GetIndex(const TArray& values, const TFinder& finder) {
        for (size_t i = 0; i < values.size(); ++i)
            if (finder(values[i]))
                return static_cast<int>(i);
        return -1;
    }

    // The size is read again on every pass, but action holds a reference into the array and must
    // not add or remove elements while using it.
    static void ForEach(TArray& values, const std::function<void(T&, int)>& action) {
        for (size_t i = 0; i < values.size(); ++i)
            action(values[i], static_cast<int>(i));
    }

    // Quicksort around the middle element; compare gives -1, 0 or 1.
    static void Sort(TArray& values, const TComparer& compare) {
        if (values.size() > 1)
            QuickSort(values, 0, static_cast<int>(values.size()) - 1, compare);
    }
    // Needs only operator<; two elements of which neither is less than the other count as equal.
    static void SortGeneric(TArray& values) {
        Sort(values, [](const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); });
    }

    static void Flip(TArray& values) { std::reverse(values.begin(), values.end()); }

    // The target counts positions after the removal, so the item ends up at index "to" itself:
    // moving 0 to 2 in a, b, c, d gives b, c, a, d. A target outside the array is clamped to the
    // nearest end, while a bad source throws.
    static void Move(TArray& values, int from, int to) {
        CheckIndex(values, from);
        T item = std::move(values[from]);
        values.erase(values.begin() + from);
        to = std::clamp(to, 0, static_cast<int>(values.size()));
        values.insert(values.begin() + to, std::move(item));
    }
    static void Switch(TArray& values, int a, int b) {
        CheckIndex(values, a);
        CheckIndex(values, b);
        std::swap(values[a], values[b]);
    }

    // Fisher-Yates from the last element down.
    template <typename TRandom>
    static void Shuffle(TArray& values, TRandom& random) {
        // Both ends of the range are included, so an element may stay where it is; leaving out i
        // itself would make some orders impossible.
        for (int i = static_cast<int>(values.size()) - 1; i > 0; --i) {
            std::uniform_int_distribution<int> pick(0, i);
            std::swap(values[i], values[pick(random)]);
        }
    }
    static void Shuffle(TArray& values) {
        // One generator per thread, seeded at its first use, so threads can shuffle different
        // arrays without a lock.
        static thread_local std::mt19937 random{std::random_device{}()};
        Shuffle(values, random);
    }

    static void AddValue(TArray& values, const T& value) { values.push_back(value); }
    // Appends a default-constructed element and returns its index.
    static int AddValue(TArray& values) {
        values.emplace_back();
        return static_cast<int>(values.size()) - 1;
    }
    // The two arrays must be different objects, because the inserted range may not point into the
    // vector that grows.
    static void AddValues(TArray& values, const TArray& more) {
        values.insert(values.end(), more.begin(), more.end());
    }
    // The new element's index, or -1 when the value was already there.
    static int AddValueUnique(TArray& values, const T& value) {
        if (Contains(values, value))
            return -1;
        values.push_back(value);
        return static_cast<int>(values.size()) - 1;
    }
    static TArray Concat(const TArray& a, const TArray& b) {
        TArray result = a;
        AddValues(result, b);
        return result;
    }
    static void Insert(TArray& values, int index, const T& value) {
        // An index equal to the size is allowed here and appends, which is why CheckIndex is not
        // used.
        if (index < 0 || index > static_cast<int>(values.size()))
            throw std::out_of_range("array index out of range");
        values.insert(values.begin() + index, value);
    }
    static void Delete(TArray& values, int index) {
        // Accepting the "not found" result lets DeleteValue pass on a failed search without a
        // check of its own.
        if (index == -1)
            return;
        CheckIndex(values, index);
        values.erase(values.begin() + index);
    }
    static void DeleteValue(TArray& values, const T& value) {
        Delete(values, GetIndex(values, value));
    }

    static T Pop(TArray& values) {
        // For an empty array the index is -1, so this throws instead of reading a missing element.
        CheckIndex(values, static_cast<int>(values.size()) - 1);
        T item = std::move(values.back());
        values.pop_back();
        return item;
    }
    static T Shift(TArray& values) {
        CheckIndex(values, 0);
        T item = std::move(values.front());
        values.erase(values.begin());
        return item;
    }

    static void SetLength(TArray& values, int length) { values.resize(std::max(length, 0)); }
    static int Count(const TArray& values) { return static_cast<int>(values.size()); }

private:
    static void CheckIndex(const TArray& values, int index) {
        if (index < 0 || index >= static_cast<int>(values.size()))
            throw std::out_of_range("array index out of range");
    }

    // Not stable: equal elements may change their order.
    static void QuickSort(TArray& values, int low, int high, const TComparer& compare) {
        while (low < high) {
            int i = low;
            int j = high;
            // A copy, since the swaps below may move the middle element. For 3, 1, 2 the pivot is
            // 1: the first pass swaps 3 and 1 and leaves i = 1, j = 0, then the loop sorts the
            // rest, 3, 2.
            const T pivot = values[low + (high - low) / 2];
            while (i <= j) {
                // The bounds keep a comparer that is not a strict order inside the array.
                while (i < high && compare(values[i], pivot) < 0)
                    ++i;
                while (j > low && compare(values[j], pivot) > 0)
                    --j;
                if (i <= j) {
                    // Elements equal to the pivot are swapped too, so both indexes move on and the
                    // loop ends even when all elements are equal.
                    std::swap(values[i], values[j]);
                    ++i;
                    --j;
                }
            }
            // Only the left part recurses; the right part is handled by the next turn of the outer
            // loop.
            if (low < j)
                QuickSort(values, low, j, compare);
            low = i;
        }
    }
};

} // namespace tesk
