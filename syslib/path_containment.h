#pragma once
// Whether a path lies inside a folder, however either is spelled: letter
// case (beyond ASCII too), short 8.3 names, "." and ".." parts, forward
// slashes and final backslashes all name the same place.

#include <string>

namespace tesk {

// True when the path lies anywhere below the folder. False for a folder that
// is empty or not a full path (a relative one would depend on the current folder).
bool PathLiesInside(const std::wstring& path, const std::wstring& folder);

} // namespace tesk
