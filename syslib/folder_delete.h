#pragma once
// Deleting a folder with everything below it.

#include <string>

namespace tesk {

// Deletes the folder: contents before folders, read-only files made writable
// first, items that cannot be removed skipped. A junction, directory link or
// mount point is removed as a link, never entered, and so is a folder that
// is swapped for one while the delete runs. No depth or path length is too
// much. Raises std::invalid_argument only when the path itself is unusable:
// empty, malformed, not an existing folder.
void DeleteFolderTree(const std::wstring& folder);

} // namespace tesk
