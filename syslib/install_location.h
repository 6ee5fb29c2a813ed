#pragma once
// An uninstall record's "InstallLocation" value as a folder to remove: the
// forms installers write it in, and the forms no folder can have.

#include "syslib/path_expansion.h"

#include <cstddef>
#include <string>

namespace tesk {

// The longest path the file system accepts, in characters.
inline constexpr std::size_t MaxPathLength = 32767;

// The value as a path: variables expanded when the value is of the expandable
// kind, then one pair of surrounding double quotes removed. A value longer
// than MaxPathLength is returned as it is, for InstallLocationFault to refuse.
std::wstring CleanInstallLocation(const std::wstring& value, bool expandable,
                                  const TEnvironmentLookup& environment);

// Empty when the cleaned location may name a folder to remove (also for "",
// which names none); otherwise what is wrong with it, as a phrase that
// follows the location, e.g. "is not an absolute path".
std::wstring InstallLocationFault(const std::wstring& location);

// The folder's own name, its last part (trailing separators, dots and spaces
// ignored); "" for a root or a path that is not absolute.
std::wstring FolderOwnName(const std::wstring& folder);

// Letter case ignored.
bool SameName(const std::wstring& a, const std::wstring& b);

// The file in the folder, whether or not the folder ends with a backslash.
std::wstring PathInFolder(const std::wstring& folder, const std::wstring& fileName);

} // namespace tesk
