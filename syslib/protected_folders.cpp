#include "syslib/protected_folders.h"

#include "syslib/case_fold.h"
#include "syslib/files.h"

#include <string_view>

namespace tesk {

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool IsDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool IsDriveRoot(std::wstring_view text) {
    return text.size() >= 3 && IsDriveLetter(text[0]) && text[1] == L':' && IsSeparator(text[2]);
}

// "\\x\" with either separator, for the prefixes "\\?\" and "\\.\".
bool HasPrefix(std::wstring_view text, wchar_t marker) {
    return text.size() >= 4 && IsSeparator(text[0]) && IsSeparator(text[1]) && text[2] == marker &&
           IsSeparator(text[3]);
}

// A colon past the drive is a stream: "C:\Windows::$INDEX_ALLOCATION" opens C:\Windows.
bool IsForbiddenInName(wchar_t c) {
    return c < 32 || c == L'<' || c == L'>' || c == L'|' || c == L'"' || c == L'*' || c == L'?' ||
           c == L':';
}

bool HasLongPathPrefix(std::wstring_view path) {
    return path.size() >= 4 && path[0] == L'\\' && path[1] == L'\\' && path[2] == L'?' &&
           path[3] == L'\\';
}

// Gives at least one part, even for empty text. Doubled or trailing separators produce empty
// parts, which ResolveParts drops later.
std::vector<std::wstring> SplitParts(std::wstring_view text) {
    std::vector<std::wstring> parts;
    std::wstring part;
    for (wchar_t c : text) {
        if (IsSeparator(c)) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

struct TParsedPath {
    TPathKind Kind = TPathKind::Relative;
    std::wstring Root; // "X:" or "\\server\share"
    std::vector<std::wstring> Parts;
};

// The parts below the root as the file system resolves them; false when they
// climb above the root.
bool ResolveParts(const std::vector<std::wstring>& raw, std::vector<std::wstring>& kept) {
    // Taken by value because the loop trims it.
    for (std::wstring part : raw) {
        if (part == L".")
            continue;
        if (part == L"..") {
            // Nothing is left to step out of: in C:\a\..\.. the first ".." removes "a" and the
            // second ends here.
            if (kept.empty())
                return false;
            kept.pop_back();
            continue;
        }
        // The file system drops trailing dots and spaces: "Windows. " is "Windows".
        while (!part.empty() && (part.back() == L'.' || part.back() == L' '))
            part.pop_back();
        if (!part.empty())
            kept.push_back(part);
    }
    return true;
}

// Expects text that passed IsDriveRoot, so the first three characters exist and the first is a
// letter.
TParsedPath ParseLocal(std::wstring_view rest) {
    TParsedPath parsed;
    // Runs on the raw text before ".." is resolved, so C:\a*\..\b is malformed although the part
    // with the "*" would drop out.
    if (ForbiddenCharacterAt(rest) != std::wstring_view::npos) {
        parsed.Kind = TPathKind::Malformed;
        return parsed;
    }
    const std::vector<std::wstring> raw = SplitParts(rest.substr(3));
    // Kind is still Relative at this point, which is how a path that climbs above its drive is
    // reported.
    if (!ResolveParts(raw, parsed.Parts))
        return parsed;
    parsed.Kind = TPathKind::Local;
    // Clearing bit 0x20 turns a lowercase ASCII letter into uppercase: "c" (0x63) becomes "C"
    // (0x43). It holds for letters alone.
    parsed.Root = std::wstring(1, wchar_t(rest[0] & ~0x20)) + L":";
    return parsed;
}

bool IsShareName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..")
        return false;
    for (wchar_t c : name)
        if (IsForbiddenInName(c))
            return false;
    return true;
}

TParsedPath ParseNetwork(std::wstring_view rest) {
    TParsedPath parsed;
    parsed.Kind = TPathKind::Network;
    std::vector<std::wstring> raw = SplitParts(rest.substr(2));
    // Server and share must be real names for the path to have a spelling; a server
    // named "?" or "." would read back as a prefix, a local or a device path.
    if (raw.size() < 2 || !IsShareName(raw[0]) || !IsShareName(raw[1]))
        return parsed;
    parsed.Root = L"\\\\" + raw[0] + L"\\" + raw[1];
    raw.erase(raw.begin(), raw.begin() + 2);
    if (!ResolveParts(raw, parsed.Parts))
        parsed.Root.clear();
    return parsed;
}

TParsedPath Parse(std::wstring_view path) {
    TParsedPath device;
    device.Kind = TPathKind::Device;
    if (HasPrefix(path, L'.'))
        return device;
    // The NT object namespace, which some calls accept as it is.
    if (path.size() >= 4 && IsSeparator(path[0]) && path[1] == L'?' && path[2] == L'?' &&
        IsSeparator(path[3]))
        return device;
    if (HasPrefix(path, L'?')) {
        // Written with a slash it is no long-path prefix but a device path, as "\\.\" is.
        if (!HasLongPathPrefix(path))
            return device;
        // The long-path prefix: "\\?\C:\x" is C:\x, "\\?\UNC\s\h" is \\s\h;
        // "\\?\C:" alone and "\\?\Volume{...}" name volumes.
        const std::wstring_view rest = path.substr(4);
        if (rest.size() >= 4 && EqualIgnoringCase(rest.substr(0, 3), L"UNC") &&
            IsSeparator(rest[3]))
            return ParseNetwork(L"\\\\" + std::wstring(rest.substr(4)));
        return IsDriveRoot(rest) ? ParseLocal(rest) : device;
    }
    if (IsDriveRoot(path))
        return ParseLocal(path);
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        // "\\?" and "\\." without a further separator still reach devices.
        if (path.size() == 3 && (path[2] == L'?' || path[2] == L'.'))
            return device;
        return ParseNetwork(path);
    }
    return {};
}

std::wstring TreeRefusal(const std::wstring& folder, const std::wstring& normalized,
                         const TProtectedTree& tree, const std::wstring& protectedTree) {
    const std::wstring named = tree.Label + L" " + QuotedPath(tree.Path) + L".";
    // Equality is tested first because PathIsWithin is also true for equal paths and would report
    // "lies inside".
    if (EqualIgnoringCase(normalized, protectedTree))
        return QuotedPath(folder) + L" is " + named;
    if (PathIsWithin(normalized, protectedTree))
        return QuotedPath(folder) + L" lies inside " + named;
    // The arguments are swapped here to find a protected tree below the folder.
    if (PathIsWithin(protectedTree, normalized))
        return QuotedPath(folder) + L" contains " + named;
    return {};
}

} // namespace

TPathKind ClassifyPath(const std::wstring& path) {
    return Parse(path).Kind;
}

std::size_t ForbiddenCharacterAt(std::wstring_view path) {
    // "\\?\" is the one place a "?" belongs.
    const std::size_t start = HasLongPathPrefix(path) ? 4 : 0;
    // One colon is accepted, at the second position after any prefix: index 1 in C:\x, index 5 in
    // \\?\C:\x.
    for (std::size_t i = start; i < path.size(); ++i)
        if (IsForbiddenInName(path[i]) && !(path[i] == L':' && i == start + 1))
            return i;
    return std::wstring_view::npos;
}

std::wstring NormalizeAbsolutePath(const std::wstring& path) {
    const TParsedPath parsed = Parse(path);
    if ((parsed.Kind != TPathKind::Local && parsed.Kind != TPathKind::Network) ||
        parsed.Root.empty())
        return {};
    std::wstring result = parsed.Root;
    for (const std::wstring& part : parsed.Parts)
        result += L"\\" + part;
    // Two characters mean a bare drive such as "C:", as a network root is longer. The backslash
    // makes it the root and not the drive's current folder.
    if (result.size() == 2)
        result += L'\\';
    return result;
}

bool IsRootPath(const std::wstring& normalizedPath) {
    if (normalizedPath.size() == 3 && normalizedPath[1] == L':')
        return true;
    if (normalizedPath.rfind(L"\\\\", 0) == 0) {
        size_t separators = 0;
        // Counts separators after the leading two: \\server\share has one and is a root,
        // \\server\share\x has two and is not.
        for (size_t i = 2; i < normalizedPath.size(); ++i)
            separators += normalizedPath[i] == L'\\';
        return separators <= 1;
    }
    return false;
}

bool PathIsWithin(const std::wstring& inner, const std::wstring& outer) {
    // An empty outer path would otherwise match any path.
    if (outer.empty() || inner.size() < outer.size())
        return false;
    if (!EqualIgnoringCase(std::wstring_view(inner).substr(0, outer.size()), outer))
        return false;
    // A shared beginning is not enough: C:\Windows2 starts with C:\Windows, but the next character
    // is "2", not a separator. A drive root already ends in its backslash, so there the next
    // character is not tested.
    return inner.size() == outer.size() || outer.back() == L'\\' || inner[outer.size()] == L'\\';
}

TRemovalGuard::TRemovalGuard(const TProtectedLocations& locations) {
    for (const TProtectedTree& tree : locations.Trees) {
        // Entries that are empty or relative give no spelling to compare with and protect nothing.
        std::wstring normalized = NormalizeAbsolutePath(tree.Path);
        if (!normalized.empty())
            FTrees.push_back({tree, std::move(normalized)});
    }
    for (const std::wstring& folder : locations.Folders) {
        std::wstring normalized = NormalizeAbsolutePath(folder);
        if (!normalized.empty())
            FFolders.push_back({folder, std::move(normalized)});
    }
}

// The first reason found is returned. The switch lets local paths alone through, so the normalized
// path below is not empty.
std::wstring TRemovalGuard::Refusal(const std::wstring& folder) const {
    switch (ClassifyPath(folder)) {
    case TPathKind::Relative:
        return QuotedPath(folder) + L" is not an absolute path.";
    case TPathKind::Malformed:
        return QuotedPath(folder) + L" has characters that no folder path may have.";
    case TPathKind::Network:
        return QuotedPath(folder) + L" is a network path.";
    case TPathKind::Device:
        return QuotedPath(folder) + L" is a device path.";
    case TPathKind::Local:
        break;
    }
    const std::wstring normalized = NormalizeAbsolutePath(folder);
    if (IsRootPath(normalized))
        return QuotedPath(folder) + L" is the root of a drive.";
    // Trees come before single folders, so a folder that touches both is refused with the tree's
    // label.
    for (const TTree& tree : FTrees) {
        std::wstring refusal = TreeRefusal(folder, normalized, tree.Tree, tree.Normalized);
        if (!refusal.empty())
            return refusal;
    }
    // Tested in one direction: with C:\Data\Docs protected, C:\Data and C:\Data\Docs are refused,
    // while C:\Data\Docs\App may go.
    for (const TFolder& protectedFolder : FFolders)
        if (PathIsWithin(protectedFolder.Normalized, normalized))
            return QuotedPath(folder) + L" is or contains the protected folder " +
                   QuotedPath(protectedFolder.Path) + L".";
    return {};
}

std::wstring FolderRemovalRefusal(const std::wstring& folder,
                                  const TProtectedLocations& locations) {
    // Normalizes the locations again on each call; for many folders, keep one TRemovalGuard.
    return TRemovalGuard(locations).Refusal(folder);
}

} // namespace tesk
