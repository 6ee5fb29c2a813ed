#pragma once
// Which folders a recursive delete may take: never a root, a network or device
// path, a system folder or a user's own folders, whatever an uninstall record says.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

enum class TPathKind {
    Relative,  // no drive or share, or climbs above its root
    Malformed, // characters or a stream name that no folder path has
    Local,     // "X:\..."
    Network,   // "\\server\share\...", also as "\\?\UNC\..."
    Device,    // "\\.\...", "\??\...", volume and other object names
};

TPathKind ClassifyPath(const std::wstring& path);

// Where the path first holds a character that no folder path has: a control
// character, a wildcard, one of < > | ", or a colon past the drive's (which
// names a stream). After a "\\?\" prefix the path starts again. npos when none.
std::size_t ForbiddenCharacterAt(std::wstring_view path);

// An absolute path in one spelling: separators as "\", no empty, "." or ".."
// parts, no trailing dots or spaces in a part, no trailing separator (but for
// a drive root "X:\"), drive letter and "\\?\" prefixes as the file system
// sees them. Empty unless the path is Local or Network.
std::wstring NormalizeAbsolutePath(const std::wstring& path);

// True for "X:\" and "\\server\share" (normalized).
bool IsRootPath(const std::wstring& normalizedPath);

// True when `inner` is `outer` or lies below it (both normalized; letter
// case ignored as the file system ignores it).
bool PathIsWithin(const std::wstring& inner, const std::wstring& outer);

// A folder that nothing may be deleted inside of, e.g. the Windows folder.
struct TProtectedTree {
    std::wstring Path;
    std::wstring Label; // what it is, for the reason: "the Windows folder"
};

struct TProtectedLocations {
    // Neither these nor a folder that holds one may go; what lies below them may.
    std::vector<std::wstring> Folders;
    // Neither these, nor anything in them, nor a folder that holds one may go.
    std::vector<TProtectedTree> Trees;
};

// The locations with their paths brought into one spelling once, to judge
// any number of folders by.
class TRemovalGuard {
public:
    explicit TRemovalGuard(const TProtectedLocations& locations);

    // Empty when the folder may be deleted; otherwise why not, naming the
    // folder. Refused: anything but a local absolute path, a drive root, a
    // folder inside a protected tree, and a folder that is or contains a
    // protected one.
    std::wstring Refusal(const std::wstring& folder) const;

private:
    // Each as given, for the reason, and normalized, for the comparison;
    // those that normalize to nothing are left out.
    struct TFolder {
        std::wstring Path;
        std::wstring Normalized;
    };
    struct TTree {
        TProtectedTree Tree;
        std::wstring Normalized;
    };

    std::vector<TTree> FTrees;
    std::vector<TFolder> FFolders;
};

// The same for one folder.
std::wstring FolderRemovalRefusal(const std::wstring& folder, const TProtectedLocations& locations);

} // namespace tesk
