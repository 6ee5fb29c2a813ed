#pragma once
// The guard that keeps a recursive delete away from roots, network and device
// paths, system folders and the users' own folders, as this machine names them.

#include "syslib/protected_folders.h"

#include <string>

namespace tesk {

// What no delete may touch on this machine, gathered now: every known folder
// the system lists, the Windows folder, Windows' shared data, and the profiles
// of all users (those of other users as whole trees).
TProtectedLocations MachineProtectedLocations();

// Empty when the folder may be deleted; otherwise why not. Judges the folder
// under every name it has here (short names expanded, links along the way
// resolved) and refuses one that is not on a local disk.
std::wstring MachineFolderRemovalRefusal(const std::wstring& folder, const TRemovalGuard& guard);

// The same with this machine's locations, gathered and normalized once per process.
std::wstring FolderRemovalRefusal(const std::wstring& folder);

} // namespace tesk
