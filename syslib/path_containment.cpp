#include "syslib/path_containment.h"

#include "syslib/case_fold.h"
#include "syslib/files.h"

#include <windows.h>

#include <optional>
#include <vector>

namespace tesk {

namespace {

bool IsFullPath(const std::wstring& path) {
    if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\')
        return true;
    return path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
}

std::optional<std::wstring> FullPath(std::wstring path) {
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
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

// Component by component, as the system's own long-name lookup has a fixed
// buffer under some implementations and overruns it on long paths.
std::wstring LongName(const std::wstring& parent, const std::wstring& component) {
    if (component.find(L'~') == std::wstring::npos ||
        component.find_first_of(L"*?") != std::wstring::npos)
        return component;
    const std::wstring candidate = parent + L"\\" + component;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileExW(candidate.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return component;
    FindClose(search);
    return found.cFileName;
}

std::vector<std::wstring> Components(const std::wstring& fullPath) {
    const bool unc = fullPath.rfind(L"\\\\", 0) == 0;
    // The root ("C:", or a server and its share) has no short name.
    const size_t rootParts = unc ? 2 : 1;
    std::wstring walked = unc ? L"\\\\?\\UNC" : L"\\\\?\\";
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (start <= fullPath.size()) {
        size_t end = fullPath.find(L'\\', start);
        if (end == std::wstring::npos)
            end = fullPath.size();
        std::wstring part = fullPath.substr(start, end - start);
        if (!part.empty()) {
            if (parts.size() >= rootParts)
                part = LongName(walked, part);
            walked += (parts.empty() && !unc ? L"" : L"\\") + part;
            parts.push_back(part);
        }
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
    if (outer.empty() || inner.size() <= outer.size())
        return false;
    for (size_t i = 0; i < outer.size(); ++i)
        if (!EqualIgnoringCase(inner[i], outer[i]))
            return false;
    return true;
}

} // namespace tesk
