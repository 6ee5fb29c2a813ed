#pragma once
// Four-part version numbers such as "2.4.0.118".

#include "syslib/convert_error.h"

#include <cstdint>
#include <string>

namespace tesk {

struct TVersion {
    std::uint32_t Major = 0;
    std::uint32_t Minor = 0;
    std::uint32_t Maintenance = 0;
    std::uint32_t Build = 0;

    static const TVersion Empty;

    constexpr TVersion() = default;
    constexpr TVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t maintenance,
                       std::uint32_t build)
        : Major(major), Minor(minor), Maintenance(maintenance), Build(build) {}
    // Raises EConvertError as Parse does.
    explicit TVersion(const std::wstring& text) { Parse(text); }

    static TVersion Create(std::uint32_t major, std::uint32_t minor, std::uint32_t maintenance,
                           std::uint32_t build) {
        return TVersion(major, minor, maintenance, build);
    }
    static TVersion Create(const std::wstring& text) { return TVersion(text); }

    // Splits at ".", else ",", else "-"; at most four parts are kept. A piece
    // that is no whole decimal number raises EConvertError (the parts read
    // before it stay set).
    void Parse(const std::wstring& from);

    int CompareTo(const TVersion& version) const;
    bool NewerThan(const TVersion& version) const { return CompareTo(version) == 1; }
    bool OlderThan(const TVersion& version) const { return CompareTo(version) == -1; }
    bool operator==(const TVersion& other) const { return CompareTo(other) == 0; }
    bool operator!=(const TVersion& other) const { return CompareTo(other) != 0; }
    bool IsEmpty() const { return *this == Empty; }
    void Clear() { *this = TVersion(); }

    std::wstring ToString() const { return ToString(L'.'); }
    std::wstring ToString(wchar_t separator) const;
};

inline constexpr TVersion TVersion::Empty{};

} // namespace tesk
