#pragma once
// Whether a path names an existing file or folder. Windows only; the units that
// need no operating system ask through lookups handed in instead.

#include <string>

namespace tesk {

#ifdef _WIN32
// A file, not a folder.
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
#endif

} // namespace tesk
