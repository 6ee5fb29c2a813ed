/*
 * Converts between UTF-8 and wide strings without ever failing: whatever is malformed on either
 * side comes out as U+FFFD. Both directions go through single code points, which the two Append
 * overloads write out in the target encoding. They check nothing, so Widen and Narrow must replace
 * surrogates and values past U+10FFFF before calling them.
 */
#include "syslib/utf8.h"

#include <cstdint>
#include <type_traits>

namespace tesk {

namespace {

constexpr char32_t Replacement = 0xFFFD;

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

void Append(std::wstring& result, char32_t c) {
    // Where wchar_t has 16 bits, code points from U+10000 need a surrogate pair: U+1F600 less
    // 0x10000 is 0xF600, giving D83D and DE00. A wider wchar_t takes the code point whole.
    if constexpr (sizeof(wchar_t) == 2) {
        if (c >= 0x10000) {
            c -= 0x10000;
            result += static_cast<wchar_t>(0xD800 + (c >> 10));
            result += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
            return;
        }
    }
    result += static_cast<wchar_t>(c);
}

void Append(std::string& result, char32_t c) {
    if (c < 0x80) {
        result += static_cast<char>(c);
    } else if (c < 0x800) {
        result += static_cast<char>(0xC0 | (c >> 6));
        result += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        result += static_cast<char>(0xE0 | (c >> 12));
        result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        result += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        result += static_cast<char>(0xF0 | (c >> 18));
        result += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        result += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::wstring Widen(std::string_view text) {
    std::wstring result;
    // Enough for any input, as no sequence yields more wide units than it has bytes.
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i++]);
        if (lead < 0x80) {
            result += static_cast<wchar_t>(lead);
            continue;
        }
        // The allowed range of the second byte rules out overlong forms,
        // surrogates and values beyond U+10FFFF.
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        char32_t c = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 1;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 2;
            c = lead & 0x0F;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 3;
            c = lead & 0x07;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            Append(result, Replacement);
            continue;
        }
        // A truncated sequence is replaced once, and the byte that broke it read afresh.
        bool complete = true;
        for (std::size_t n = 0; n < length; ++n) {
            const auto next = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
            const bool fits =
                i < text.size() && (n == 0 ? next >= low && next <= high : IsContinuation(next));
            // The index stays on the byte that didn't fit, so E2 82 41 gives one U+FFFD followed
            // by "A", and no valid character is swallowed.
            if (!fits) {
                complete = false;
                break;
            }
            c = (c << 6) | (next & 0x3F);
            ++i;
        }
        Append(result, complete ? c : Replacement);
    }
    return result;
}

std::string Narrow(std::wstring_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Going through the unsigned type prevents sign extension where wchar_t is signed.
        auto c = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i]));
        // A high surrogate counts only with a low one right after it: D83D DE00 joins to U+1F600
        // and both units are consumed. A lone half falls to the branch below.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            c = Replacement;
        }
        Append(result, c);
    }
    return result;
}

} // namespace tesk
