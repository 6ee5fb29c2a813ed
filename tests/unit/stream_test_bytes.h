#pragma once
// Component stream bytes for the tests: finding a name in them, patching a length, and a
// stream's refusal checked for its message.

#include "platform/component_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace stream_test {

using TBytes = std::vector<std::uint8_t>;

// A way to damage a good stream, and what the refusal says.
struct TDamage {
    const char* Damage;
    std::function<void(TBytes&)> Apply;
    const char* Message;
};

// Where the UTF-8 text starts, the first time, at or after From.
inline std::size_t Find(const TBytes& Bytes, const std::string& Text, std::size_t From = 0) {
    for (std::size_t i = From; i + Text.size() <= Bytes.size(); ++i)
        if (std::memcmp(Bytes.data() + i, Text.data(), Text.size()) == 0)
            return i;
    ADD_FAILURE() << Text << " not in the stream";
    return 0;
}

inline void Put32(TBytes& Bytes, std::size_t At, std::uint32_t V) {
    for (int i = 0; i < 4; ++i)
        Bytes[At + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(V >> (8 * i));
}

inline std::uint32_t Get32(const TBytes& Bytes, std::size_t At) {
    std::uint32_t V = 0;
    for (int i = 0; i < 4; ++i)
        V |= std::uint32_t{Bytes[At + static_cast<std::size_t>(i)]} << (8 * i);
    return V;
}

// Load must refuse Good as Damage leaves it, saying where, and leave the stream's position.
inline void ExpectRefused(const TBytes& Good, const TDamage& Damage,
                          const std::function<void(platform::TStream&)>& Load) {
    SCOPED_TRACE(Damage.Damage);
    TBytes Bad = Good;
    Damage.Apply(Bad);
    platform::TMemoryStream S(Bad);
    try {
        Load(S);
        ADD_FAILURE() << "loaded";
    } catch (const platform::EReadError& E) {
        const std::string What = E.what();
        EXPECT_NE(What.find(Damage.Message), std::string::npos) << What;
        EXPECT_NE(What.find("(at byte "), std::string::npos) << What;
    }
    EXPECT_EQ(S.GetPosition(), 0u);
}

} // namespace stream_test
