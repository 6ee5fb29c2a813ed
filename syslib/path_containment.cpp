#include "syslib/path_containment.h"

#include "syslib/case_fold.h"
#include "syslib/files.h"
#include "syslib/protected_folders.h"

#include <optional>
#include <vector>

namespace tesk {

namespace {

bool IsFullPath(const std::wstring& path) {
    if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\')
        return true;
    const wchar_t drive = path.empty() ? L'\0' : static_cast<wchar_t>(path[0] | 0x20);
    return path.size() >= 3 && drive >= L'a' && drive <= L'z' && path[1] == L':' &&
           path[2] == L'\\';
}

// The prefix's letters are matched as the object manager matches names: in any case.
bool StartsWith(const std::wstring& path, std::wstring_view prefix) {
    return path.size() >= prefix.size() &&
           EqualIgnoringCase(std::wstring_view(path).substr(0, prefix.size()), prefix);
}

std::optional<std::wstring> FullPath(std::wstring path, const TPathSpelling& spelling) {
    // A device path, or one with a second long-path prefix, the system keeps as it is: its
    // parts would be compared as if they were folders.
    if (NormalizeAbsolutePath(path).empty())
        return std::nullopt;
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    if (StartsWith(path, L"\\\\?\\UNC\\"))
        path.erase(2, 6);
    else if (StartsWith(path, L"\\\\?\\"))
        path.erase(0, 4);
    if (!IsFullPath(path))
        return std::nullopt;
    std::wstring result = spelling.FullPath(path);
    if (result.empty())
        return std::nullopt;
    return result;
}

// The parts under their long names: the root ("C:", or a server and its share) and each folder.
std::vector<std::wstring> Components(const std::wstring& fullPath, const TPathSpelling& spelling) {
    const std::wstring longPath = spelling.LongPath(fullPath);
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (start <= longPath.size()) {
        size_t end = longPath.find(L'\\', start);
        if (end == std::wstring::npos)
            end = longPath.size();
        if (end > start)
            parts.push_back(longPath.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

bool PathLiesInside(const std::wstring& path, const std::wstring& folder,
                    const TPathSpelling& spelling) {
    const std::optional<std::wstring> fullFolder = FullPath(folder, spelling);
    const std::optional<std::wstring> fullPath = FullPath(path, spelling);
    if (!fullFolder || !fullPath)
        return false;
    const std::vector<std::wstring> inner = Components(*fullPath, spelling);
    const std::vector<std::wstring> outer = Components(*fullFolder, spelling);
    if (outer.empty() || inner.size() <= outer.size())
        return false;
    for (size_t i = 0; i < outer.size(); ++i)
        if (!EqualIgnoringCase(inner[i], outer[i]))
            return false;
    return true;
}

#ifdef _WIN32
bool PathLiesInside(const std::wstring& path, const std::wstring& folder) {
    const TPathSpelling system = {
        [](const std::wstring& fullPath) { return FullPathName(fullPath); },
        [](const std::wstring& fullPath) { return LongPathName(fullPath); },
    };
    return PathLiesInside(path, folder, system);
}
#endif

} // namespace tesk
