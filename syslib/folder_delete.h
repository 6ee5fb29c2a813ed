#pragma once
// Deleting a folder with everything below it, and the guard that keeps such a
// delete away from roots, system folders and the user's own folders.

#include <string>
#include <vector>

namespace tesk {

// Deletes the folder: contents before folders, read-only files made writable
// first, items that cannot be removed skipped. A junction, directory link or
// mount point is removed as a link, never entered. Raises
// std::invalid_argument only when the path itself is unusable: empty,
// malformed, not an existing folder.
void DeleteFolderTree(const std::wstring& folder);

// The folders no delete may take or contain on this machine, for this user.
std::vector<std::wstring> ProtectedFolders();

// Empty when the folder may be deleted here; otherwise why not. Also judges
// the folder's real location, with short names and links along the way resolved.
std::wstring FolderRemovalRefusal(const std::wstring& folder);

} // namespace tesk
