/*
 * Packs a set of enumeration members into one 64-bit word, so that union, difference and
 * intersection are single bit operations on values copied freely.
 */
#pragma once
// Sets over small enumerations, as every layer's option and flag sets are.

#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace tesk {

// A set over an enumeration whose members are numbered from 0.
template <typename E>
class TSet {
    static_assert(std::is_enum_v<E>);

public:
    constexpr TSet() = default;
    // Deliberately not explicit: a single member converts to a set, so it can stand on the right
    // of +, - or *.
    constexpr TSet(E Member) : FBits(Bit(Member)) {}
    constexpr TSet(std::initializer_list<E> Members) {
        for (E Member : Members)
            FBits |= Bit(Member);
    }
    constexpr bool Contains(E Member) const { return (FBits & Bit(Member)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr TSet& Include(E Member) {
        FBits |= Bit(Member);
        return *this;
    }
    constexpr TSet& Exclude(E Member) {
        FBits &= ~Bit(Member);
        return *this;
    }
    constexpr TSet operator+(TSet Other) const { return FromBits(FBits | Other.FBits); }
    constexpr TSet operator-(TSet Other) const { return FromBits(FBits & ~Other.FBits); }
    constexpr TSet operator*(TSet Other) const { return FromBits(FBits & Other.FBits); }
    constexpr std::uint64_t Bits() const { return FBits; }
    // Takes the word as it is, including bits that match no member; such bits count in Empty and
    // in comparisons.
    static constexpr TSet FromBits(std::uint64_t Bits) {
        TSet Result;
        Result.FBits = Bits;
        return Result;
    }
    constexpr bool operator==(const TSet&) const = default;

private:
    // Members must be numbered 0 to 63, since a shift by 64 or more is undefined. Member 3 gives
    // the mask 8.
    static constexpr std::uint64_t Bit(E Member) {
        return std::uint64_t{1} << static_cast<unsigned>(Member);
    }
    std::uint64_t FBits = 0;
};

} // namespace tesk
