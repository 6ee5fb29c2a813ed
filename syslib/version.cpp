/*
 * Turns version text into four numbers, orders versions and writes them back as text. Parse picks
 * one separator for the whole text and passes each piece through ToPart, which either returns a
 * 32-bit value or throws. CompareTo decides by the first part that differs, so later parts count
 * only when all earlier ones are equal.
 */
#include "syslib/version.h"

namespace tesk {

namespace {

std::uint32_t ToPart(const std::wstring& piece) {
    std::uint64_t value = 0;
    bool valid = !piece.empty();
    for (wchar_t c : piece) {
        // Testing the range before multiplying keeps value at ten digits or so, far from
        // overflowing 64 bits however long the piece is.
        if (c < L'0' || c > L'9' || value > 0xFFFFFFFFull) {
            valid = false;
            break;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - L'0');
    }
    if (!valid || value > 0xFFFFFFFFull)
        throw EConvertError(L"'" + piece + L"' is not a valid integer value");
    return static_cast<std::uint32_t>(value);
}

} // namespace

void TVersion::Parse(const std::wstring& from) {
    Clear();
    wchar_t separator = 0;
    // The first candidate found wins, wherever it stands: "1-2.3" splits at the dot, and its piece
    // "1-2" then throws.
    for (wchar_t candidate : {L'.', L',', L'-'})
        if (from.find(candidate) != std::wstring::npos) {
            separator = candidate;
            break;
        }
    std::uint32_t* parts[] = {&Major, &Minor, &Maintenance, &Build};
    std::size_t start = 0;
    for (std::uint32_t* part : parts) {
        std::size_t end = separator ? from.find(separator, start) : std::wstring::npos;
        *part = ToPart(from.substr(start, end == std::wstring::npos ? end : end - start));
        // Without a further separator this was the last piece, and the remaining parts keep the
        // zero from Clear. A trailing separator, as in "1.", leads to an empty piece, which
        // throws.
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
}

int TVersion::CompareTo(const TVersion& version) const {
    const std::uint32_t mine[] = {Major, Minor, Maintenance, Build};
    const std::uint32_t theirs[] = {version.Major, version.Minor, version.Maintenance,
                                    version.Build};
    for (int i = 0; i < 4; ++i)
        if (mine[i] != theirs[i])
            return mine[i] > theirs[i] ? 1 : -1;
    return 0;
}

std::wstring TVersion::ToString(wchar_t separator) const {
    return std::to_wstring(Major) + separator + std::to_wstring(Minor) + separator +
           std::to_wstring(Maintenance) + separator + std::to_wstring(Build);
}

} // namespace tesk
