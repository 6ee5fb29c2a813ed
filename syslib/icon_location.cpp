/*
 * Separates a file path from the icon number written after it. SplitIconLocation finds the comma
 * and lets ParseInteger judge what follows; if that is no number, the whole text counts as the
 * path. ResolveIconLocation first tries the text as an existing file, so a comma that belongs to
 * the file's name is not taken for the separator.
 */
#include "syslib/icon_location.h"

#include "syslib/files.h"

#include <cstdint>

namespace tesk {

namespace {

int DigitValue(wchar_t c, int base) {
    int value = -1;
    if (c >= L'0' && c <= L'9')
        value = c - L'0';
    else if (c >= L'a' && c <= L'f')
        value = c - L'a' + 10;
    else if (c >= L'A' && c <= L'F')
        value = c - L'A' + 10;
    // A letter in decimal text has a value of 10 or more and so fails here, just like a character
    // that is no digit.
    return value < base ? value : -1;
}

} // namespace

std::optional<int> ParseInteger(std::wstring_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == L'-' || text[0] == L'+')) {
        negative = text[0] == L'-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text[0] == L'$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 1 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (wchar_t c : text) {
        int digit = DigitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        // The limit checked after each digit keeps the value below 2^32, so this step cannot
        // overflow 64 bits.
        value = value * base + digit;
        // Hexadecimal may spell a negative number through all 32 bits.
        if (value > (base == 16 ? 0xFFFFFFFFLL : 0x80000000LL))
            return std::nullopt;
    }
    // "0xFFFFFFFF" becomes -1 here. With a minus sign the digits are a magnitude instead, and the
    // range check below applies.
    if (base == 16 && !negative)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    if (negative)
        value = -value;
    // The loop lets 2147483648 through for the sake of "-2147483648"; without the minus it is
    // refused here.
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return static_cast<int>(value);
}

void SplitIconLocation(const std::wstring& location, std::wstring& fileName, int& iconIndex) {
    size_t separator = location.find_last_of(L"\\/");
    size_t nameStart = separator == std::wstring::npos ? 0 : separator + 1;
    size_t comma = location.rfind(L',');
    fileName = location;
    iconIndex = 0;
    // A comma in a folder name is no separator: in "C:\a,b\c.dll" it stands at 4, before the
    // name's start at 7.
    if (comma == std::wstring::npos || comma < nameStart)
        return;
    std::wstring number;
    for (wchar_t c : location.substr(comma + 1))
        if (c != L' ')
            number += c;
    std::optional<int> parsed = ParseInteger(number);
    if (!parsed)
        return;
    iconIndex = *parsed;
    // Rebuilding folder + "\\" + name would drop a leading root and turn "/"
    // into "\\"; the text before the comma is that path as written.
    fileName = location.substr(0, comma);
}

#ifdef _WIN32
void ResolveIconLocation(const std::wstring& location, std::wstring& fileName, int& iconIndex) {
    if (FileExists(location)) {
        fileName = location;
        iconIndex = 0;
        return;
    }
    SplitIconLocation(location, fileName, iconIndex);
}
#endif

} // namespace tesk
