/*
 * Turns a recorded install location into a path and says whether it can name a folder at all. The
 * raw value goes through CleanInstallLocation first, and InstallLocationFault then judges the
 * cleaned text. The remaining functions take a folder's last part, compare names and join a file
 * name to a folder.
 */
#include "syslib/install_location.h"

#include "syslib/case_fold.h"
#include "syslib/protected_folders.h"

namespace tesk {

namespace {

// What is wrong with a character ForbiddenCharacterAt found.
std::wstring CharacterFault(wchar_t c) {
    if (c < 0x20)
        return L"holds a control character";
    if (c == L'*' || c == L'?')
        return L"holds a wildcard";
    if (c == L':')
        return L"names a stream";
    return std::wstring(L"holds \"") + c + L"\", which no folder name holds";
}

} // namespace

std::wstring CleanInstallLocation(const std::wstring& value, bool expandable,
                                  const TEnvironmentLookup& environment) {
    if (value.size() > MaxPathLength)
        return value;
    // Expanding first means that quotes brought in by a variable's value are removed too. The size
    // test below keeps a lone quote from counting as both ends.
    std::wstring result = expandable ? ReplaceEnvironmentVariables(value, environment) : value;
    if (result.size() >= 2 && result.front() == L'"' && result.back() == L'"')
        result = result.substr(1, result.size() - 2);
    return result;
}

std::wstring InstallLocationFault(const std::wstring& location) {
    if (location.empty())
        return {};
    // Needed after cleaning as well, since expansion can make a short value too long.
    if (location.size() > MaxPathLength)
        return L"is longer than 32,767 characters";
    // Checked before the path's form, so "a*b" is reported for its wildcard and not as a relative
    // path.
    const std::size_t forbidden = ForbiddenCharacterAt(location);
    if (forbidden != std::wstring::npos)
        return CharacterFault(location[forbidden]);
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
    // For "C:\Apps\Tool" this gives "Tool"; roots have already returned.
    return normalized.substr(normalized.rfind(L'\\') + 1);
}

bool SameName(const std::wstring& a, const std::wstring& b) {
    return EqualIgnoringCase(a, b);
}

std::wstring PathInFolder(const std::wstring& folder, const std::wstring& fileName) {
    // Joining to an empty folder would give "\name", a path at the root of the current drive.
    if (folder.empty())
        return {};
    const bool separated = folder.back() == L'\\' || folder.back() == L'/';
    return folder + (separated ? L"" : L"\\") + fileName;
}

} // namespace tesk
