#pragma once
// Letter case as the file system sees it: names are compared by their upper
// case, one UTF-16 unit at a time, whatever the C locale says.

#include <string_view>

namespace tesk {

// The simple upper-case form of a BMP code point; anything else unchanged.
wchar_t SimpleUpperCase(wchar_t c);

// True when both texts have the same length and the same upper-case form.
bool EqualIgnoringCase(std::wstring_view a, std::wstring_view b);

} // namespace tesk
