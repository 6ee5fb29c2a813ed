#pragma once
// Whether a path lies inside a folder, however either is spelled: letter
// case (beyond ASCII too), short 8.3 names, "." and ".." parts, forward
// slashes and final backslashes all name the same place.

#include <functional>
#include <string>

namespace tesk {

// How the system spells a path out; the units that need no operating system
// are handed these instead of asking it.
struct TPathSpelling {
    // The full path the system makes of a full path ("" when it cannot).
    std::function<std::wstring(const std::wstring&)> FullPath;
    // A full path with its existing parts under their long names.
    std::function<std::wstring(const std::wstring&)> LongPath;
};

// True when the path lies anywhere below the folder. False for a folder that
// is empty or not a full path (a relative one would depend on the current folder).
bool PathLiesInside(const std::wstring& path, const std::wstring& folder,
                    const TPathSpelling& spelling);
#ifdef _WIN32
// The same, asking this system.
bool PathLiesInside(const std::wstring& path, const std::wstring& folder);
#endif

} // namespace tesk
