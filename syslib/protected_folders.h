#pragma once
// Which folders a recursive delete may take: never a root, a system folder
// or a user's own folders, whatever an uninstall record says.

#include <string>
#include <vector>

namespace tesk {

// An absolute path in one spelling: separators as "\", no empty, "." or ".."
// parts, no trailing dots or spaces in a part, no trailing separator (but for
// a drive root "X:\"), drive letter and "\\?\" prefixes as the file system
// sees them. Empty when the path is not absolute ("X:\..." or
// "\\server\share\..."), names a device, or climbs above its root.
std::wstring NormalizeAbsolutePath(const std::wstring& path);

// True for "X:\" and "\\server\share" (normalized).
bool IsRootPath(const std::wstring& normalizedPath);

// True when `inner` is `outer` or lies below it (both normalized; letter case ignored).
bool PathIsWithin(const std::wstring& inner, const std::wstring& outer);

// Empty when the folder may be deleted; otherwise why not. The folder is
// refused when it is not absolute, is a drive or share root, or is or
// contains one of the protected folders.
std::wstring FolderRemovalRefusal(const std::wstring& folder,
                                  const std::vector<std::wstring>& protectedFolders);

} // namespace tesk
