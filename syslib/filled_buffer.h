#pragma once
// Text that a system call writes into the caller's buffer, at whatever length
// it turns out to need.

#ifdef _WIN32
#include <windows.h>

#include <functional>
#include <string>

namespace tesk {

// Far beyond the longest path (32,767) or environment value: a call that
// keeps asking for more is not believed.
inline constexpr DWORD FilledBufferLimit = 65536;

// For calls that return the length written when the text fits, and otherwise
// at least the size given: the size they need (with the terminator), or the
// size given when they cut the text short. The need may grow between calls.
// "" when the call fails (returns 0) or asks for more than the limit.
std::wstring FilledBuffer(const std::function<DWORD(wchar_t* buffer, DWORD size)>& call);

} // namespace tesk
#endif
