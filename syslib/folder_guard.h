#pragma once
// The guard that keeps a recursive delete away from roots, system folders and
// the user's own folders, as this machine names them.

#include <string>
#include <vector>

namespace tesk {

// The folders no delete may take or contain on this machine, for this user.
std::vector<std::wstring> ProtectedFolders();

// Empty when the folder may be deleted here; otherwise why not. Also judges
// the folder's real location, with short names and links along the way resolved.
std::wstring FolderRemovalRefusal(const std::wstring& folder);

} // namespace tesk
