/*
 * Decides containment by comparing two paths part by part. Each is first brought to a full path
 * with backslashes and no long-path prefix, then split under its long names. If either cannot be
 * made a full path, the answer is no.
 */
#include "syslib/path_containment.h"

#include "syslib/case_fold.h"
#include "syslib/files.h"

#include <optional>
#include <vector>

namespace tesk {

namespace {

bool IsFullPath(const std::wstring& path) {
    if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\')
        return true;
    // "C:x" is refused, as it depends on the current folder of that drive.
    return path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
}

std::optional<std::wstring> FullPath(std::wstring path) {
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    // The longer prefix is tested first because it also begins with the shorter one. Erasing six
    // characters turns "\\?\UNC\server\share" into "\\server\share".
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
        path.erase(2, 6);
    else if (path.rfind(L"\\\\?\\", 0) == 0)
        path.erase(0, 4);
    if (!IsFullPath(path))
        return std::nullopt;
    std::wstring result = FullPathName(path);
    if (result.empty())
        return std::nullopt;
    return result;
}

// The parts under their long names: the root ("C:", or a server and its share) and each folder.
std::vector<std::wstring> Components(const std::wstring& fullPath) {
    const std::wstring longPath = LongPathName(fullPath);
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (start <= longPath.size()) {
        size_t end = longPath.find(L'\\', start);
        if (end == std::wstring::npos)
            end = longPath.size();
        // Skipping empty pieces makes leading and final backslashes count for nothing: "C:\Apps\"
        // gives "C:" and "Apps".
        if (end > start)
            parts.push_back(longPath.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

bool PathLiesInside(const std::wstring& path, const std::wstring& folder) {
    const std::optional<std::wstring> fullFolder = FullPath(folder);
    const std::optional<std::wstring> fullPath = FullPath(path);
    if (!fullFolder || !fullPath)
        return false;
    const std::vector<std::wstring> inner = Components(*fullPath);
    const std::vector<std::wstring> outer = Components(*fullFolder);
    // The path needs at least one part more, so a folder does not lie inside itself.
    if (outer.empty() || inner.size() <= outer.size())
        return false;
    // Whole parts are compared, so "C:\Apps2\x" is not inside "C:\Apps", though its text begins
    // that way.
    for (size_t i = 0; i < outer.size(); ++i)
        if (!EqualIgnoringCase(inner[i], outer[i]))
            return false;
    return true;
}

} // namespace tesk
