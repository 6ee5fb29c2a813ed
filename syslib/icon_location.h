#pragma once
// Icon locations of the form "file,index", as the shell stores them.

#include <optional>
#include <string>
#include <string_view>

namespace tesk {

// The platform's integer parse: optional sign, decimal, or hexadecimal
// after "$" or "0x". Empty when the text is no 32-bit number.
std::optional<int> ParseInteger(std::wstring_view text);

// Splits at the last comma of the file-name part (after the last "\\" or
// "/"): the text before it, as written, and the number after it, spaces
// ignored. Without a comma, or with an index that is no number, the
// location itself and 0.
void SplitIconLocation(const std::wstring& location, std::wstring& fileName, int& iconIndex);

#ifdef _WIN32
// As SplitIconLocation, unless a file of exactly that name exists.
void ResolveIconLocation(const std::wstring& location, std::wstring& fileName, int& iconIndex);
#endif

} // namespace tesk
