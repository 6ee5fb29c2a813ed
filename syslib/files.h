#pragma once
// Whether a path names an existing file or folder, and the full and long-path
// forms of a path. The tests are Windows only; the units that need no
// operating system ask through lookups handed in instead.

#include <string>

namespace tesk {

#ifdef _WIN32
// A file, not a folder.
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
// The full path the system makes of the path, at any length; "" when it cannot.
std::wstring FullPathName(const std::wstring& path);
#endif
// The prefix that lifts the path length limit. It also turns off the parsing
// of "." and "..", so it goes on full paths only; a prefixed path stays as it is.
std::wstring ExtendedPath(const std::wstring& fullPath);

} // namespace tesk
