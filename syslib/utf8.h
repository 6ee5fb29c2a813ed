#pragma once
// UTF-8 to and from wide text, without the operating system: exception texts,
// which are narrow, shown in a wide user interface, and the other way round.

#include <string>
#include <string_view>

namespace tesk {

// Each malformed sequence becomes U+FFFD, as the system's own conversion does.
std::wstring Widen(std::string_view text);
// Unpaired surrogates (and, where wchar_t is wider, values beyond Unicode) become U+FFFD.
std::string Narrow(std::wstring_view text);

} // namespace tesk
