#pragma once
// Whether a path names an existing file or folder, the full, long-path and
// long-name forms of a path, and a path as a message shows it. The tests are
// Windows only; the units that need no operating system ask through lookups
// handed in instead.

#include <cstddef>
#include <functional>
#include <string>

namespace tesk {

#ifdef _WIN32
// A file, not a folder.
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
// The full path the system makes of the path, at any length; "" when it cannot.
std::wstring FullPathName(const std::wstring& path);
// The file this program runs from, at any length; "" when it cannot be told.
std::wstring ExecutablePath();
#endif
// The prefix that lifts the path length limit. It also turns off the parsing
// of "." and "..", so it goes on full paths only; a prefixed path stays as it is.
std::wstring ExtendedPath(const std::wstring& fullPath);

// The name under which the file system keeps the entry at a full path given
// with the long-path prefix; "" when there is no such entry.
using TEntryNameLookup = std::function<std::wstring(const std::wstring& extendedPath)>;

// The full path ("X:\..." or "\\server\share\...") with each existing part
// below its root under its long name. The root stays as written, and so does
// every part from the first one that is not found on (nothing below it can
// be). A part with a wildcard counts as not found: a search would take it as
// a pattern and could answer with another entry's name.
std::wstring LongPathName(const std::wstring& fullPath, const TEntryNameLookup& lookup);
#ifdef _WIN32
// The same, asking the file system part by part: its own long-name lookup has
// a fixed buffer under some implementations and overruns it on long paths.
std::wstring LongPathName(const std::wstring& fullPath);
#endif

// The path as the user writes it: "\\?\C:\x" as "C:\x", "\\?\UNC\srv\share"
// as "\\srv\share". Other prefixed paths have no such form and stay as they are.
std::wstring ShownPath(const std::wstring& path);

// The shown path in double quotes for a message; one longer than a message
// can show is cut to 260 characters in its middle.
std::wstring QuotedPath(const std::wstring& path);

// The text at most `length` characters long, its middle left out for "...":
// a path keeps its root and its file name.
std::wstring MiddleShortened(const std::wstring& text, std::size_t length);
// The message with each quoted text longer than `length` characters, a path
// as QuotedPath puts it in, shortened in its middle.
std::wstring WithShortQuotedPaths(const std::wstring& message, std::size_t length);

} // namespace tesk
