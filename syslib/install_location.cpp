#include "syslib/install_location.h"

#include "syslib/case_fold.h"
#include "syslib/protected_folders.h"

namespace tesk {

namespace {

bool HasLongPathPrefix(const std::wstring& path) {
    return path.size() >= 4 && path[0] == L'\\' && path[1] == L'\\' && path[2] == L'?' &&
           path[3] == L'\\';
}

} // namespace

std::wstring CleanInstallLocation(const std::wstring& value, bool expandable,
                                  const TEnvironmentLookup& environment) {
    if (value.size() > MaxPathLength)
        return value;
    std::wstring result = expandable ? ReplaceEnvironmentVariables(value, environment) : value;
    if (result.size() >= 2 && result.front() == L'"' && result.back() == L'"')
        result = result.substr(1, result.size() - 2);
    return result;
}

std::wstring InstallLocationFault(const std::wstring& location) {
    if (location.empty())
        return {};
    if (location.size() > MaxPathLength)
        return L"is longer than 32,767 characters";
    // "\\?\" is the one place a "?" belongs; after it the path starts again.
    const std::size_t start = HasLongPathPrefix(location) ? 4 : 0;
    for (std::size_t i = start; i < location.size(); ++i) {
        const wchar_t c = location[i];
        if (c < 0x20)
            return L"holds a control character";
        if (c == L'*' || c == L'?')
            return L"holds a wildcard";
        if (c == L'<' || c == L'>' || c == L'|' || c == L'"')
            return std::wstring(L"holds \"") + c + L"\", which no folder name holds";
        // Past the drive's colon, a colon names a stream of a file.
        if (c == L':' && i != start + 1)
            return L"names a stream";
    }
    const std::wstring normalized = NormalizeAbsolutePath(location);
    if (normalized.empty())
        return L"is not an absolute path";
    if (IsRootPath(normalized))
        return L"is the root of a drive or share";
    return {};
}

std::wstring FolderOwnName(const std::wstring& folder) {
    const std::wstring normalized = NormalizeAbsolutePath(folder);
    if (normalized.empty() || IsRootPath(normalized))
        return {};
    return normalized.substr(normalized.rfind(L'\\') + 1);
}

bool SameName(const std::wstring& a, const std::wstring& b) {
    return EqualIgnoringCase(a, b);
}

std::wstring PathInFolder(const std::wstring& folder, const std::wstring& fileName) {
    if (folder.empty())
        return {};
    const bool separated = folder.back() == L'\\' || folder.back() == L'/';
    return folder + (separated ? L"" : L"\\") + fileName;
}

} // namespace tesk
