#pragma once
// Deleting a folder with everything below it.

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tesk {

// Something the delete did not remove.
struct TLeftItem {
    std::wstring Path; // as a user writes it, without the long-path prefix
    bool IsFolder = false;
    // A link, or an entry that the system resolved to another place: never
    // deleted through what it leads to, so it was left in place.
    bool IsLink = false;
    unsigned long Error = 0; // the system's error code when it is no link
};

struct TFolderDeleteResult {
    static constexpr std::size_t MaxListed = 64;
    // The first MaxListed items left, in the order met.
    std::vector<TLeftItem> Left;
    std::size_t LeftCount = 0;
    // Stopped on request: what it had not reached is still there, unlisted.
    bool Cancelled = false;
};

// How a caller follows and stops a delete that runs on another thread. Both
// are used from the delete's own threads.
struct TFolderDeleteControl {
    // Called with the number of files removed so far, every few files and at
    // the end; it must be quick, since a file's thread waits for it.
    std::function<void(std::size_t removed)> Progress;
    // Once set, no further file is touched: the delete stops after the files
    // in hand, and no folder goes.
    const std::atomic<bool>* Cancel = nullptr;
};

// One sentence for a message, e.g. "The file "C:\x\a.txt" is a link to
// another place and was left in place."
std::wstring LeftItemText(const TLeftItem& item);

// Deletes the folder: contents before folders, read-only files made writable
// first, items that cannot be removed skipped and reported. A junction,
// directory link or mount point is removed as a link, never entered, and so
// is a folder swapped for one while the delete runs. An entry whose handle
// leads elsewhere than where the listing found it is left in place. Files
// named in `lastFiles` (directly in the folder, letter case ignored) go only
// after everything else in the folder has gone, and stay otherwise. No depth
// or path length is too much. Raises std::invalid_argument only when the path
// itself is unusable: empty, malformed, not an existing folder.
TFolderDeleteResult DeleteFolderTree(const std::wstring& folder,
                                     const std::vector<std::wstring>& lastFiles = {},
                                     const TFolderDeleteControl& control = {});

// The files below the folder, links not followed; 0 when it cannot be listed.
std::size_t CountFolderFiles(const std::wstring& folder);

// Removes the folder when it is empty and is itself a folder, no link. True
// when it was removed.
bool RemoveEmptyFolder(const std::wstring& folder);

} // namespace tesk
