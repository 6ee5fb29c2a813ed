#include "syslib/files.h"

#include "syslib/case_fold.h"

#include <string_view>

namespace tesk {

namespace {

// Enough of a path to recognise it; a record may hold one of any length.
constexpr std::size_t ShownPathLength = 260;

// The length of the root, "X:" or "\\server\share"; npos when no part can
// follow one.
std::size_t RootLength(const std::wstring& fullPath) {
    // The root leaves out the separator: "C:\a" gives 2, while "C:" and "C:a" have no root here.
    if (fullPath.size() >= 3 && fullPath[1] == L':' && fullPath[2] == L'\\')
        return 2;
    if (fullPath.rfind(L"\\\\", 0) != 0)
        return std::wstring::npos;
    // For "\\server\share\a" the separators lie at 8 and 14, so the root is the first 14
    // characters. A share with nothing after it gives npos.
    const std::size_t server = fullPath.find(L'\\', 2);
    return server == std::wstring::npos ? server : fullPath.find(L'\\', server + 1);
}

} // namespace

std::wstring ExtendedPath(const std::wstring& fullPath) {
    // Must come first, since an extended path also begins with two backslashes and would be taken
    // for a network path.
    if (fullPath.rfind(L"\\\\?\\", 0) == 0)
        return fullPath;
    // "\\server\share" becomes "\\?\UNC\server\share".
    if (fullPath.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + fullPath.substr(2);
    return L"\\\\?\\" + fullPath;
}

// Replaces each part by the name the lookup returns, from the root down. After the first part that
// is not found, the rest is copied unchanged, as nothing can be looked up below it.
std::wstring LongPathName(const std::wstring& fullPath, const TEntryNameLookup& lookup) {
    const std::size_t root = RootLength(fullPath);
    if (root == std::wstring::npos)
        return fullPath;
    std::wstring result = fullPath.substr(0, root);
    // The parts found so far, without the empty ones of doubled separators.
    std::wstring found = result;
    bool finding = true;
    // The <= lets a trailing separator yield one last empty part, so "C:\a\" keeps its final
    // backslash.
    for (std::size_t start = root + 1; start <= fullPath.size();) {
        std::size_t end = fullPath.find(L'\\', start);
        if (end == std::wstring::npos)
            end = fullPath.size();
        std::wstring part = fullPath.substr(start, end - start);
        start = end + 1;
        if (finding && !part.empty()) {
            // A wildcard would match some other entry, so such a part counts as not found without
            // a lookup.
            const std::wstring name = part.find_first_of(L"*?") == std::wstring::npos
                                          ? lookup(ExtendedPath(found + L"\\" + part))
                                          : std::wstring();
            finding = !name.empty();
            if (finding) {
                part = name;
                found += L"\\" + name;
            }
        }
        result += L"\\" + part;
    }
    return result;
}

std::wstring ShownPath(const std::wstring& path) {
    const std::wstring_view prefix = L"\\\\?\\";
    if (path.rfind(prefix, 0) != 0)
        return path;
    const std::wstring_view rest = std::wstring_view(path).substr(prefix.size());
    const wchar_t letter = static_cast<wchar_t>(rest.empty() ? 0 : rest[0] | 0x20);
    const bool driveLetter =
        letter >= L'a' && letter <= L'z' && rest.size() >= 3 && rest[1] == L':' && rest[2] == L'\\';
    if (driveLetter)
        return std::wstring(rest);
    if (EqualIgnoringCase(rest.substr(0, 4), L"UNC\\"))
        return L"\\\\" + std::wstring(rest.substr(4));
    return path;
}

std::wstring QuotedPath(const std::wstring& path) {
    const std::wstring shown = ShownPath(path);
    return L"\"" + MiddleShortened(shown, ShownPathLength) + L"\"";
}

std::wstring MiddleShortened(const std::wstring& text, std::size_t length) {
    constexpr std::wstring_view Gap = L"...";
    if (text.size() <= length)
        return text;
    if (length <= Gap.size())
        return std::wstring(Gap.substr(0, length));
    const std::size_t kept = length - Gap.size();
    const std::size_t head = kept / 2;
    return text.substr(0, head) + std::wstring(Gap) + text.substr(text.size() - (kept - head));
}

std::wstring WithShortQuotedPaths(const std::wstring& message, std::size_t length) {
    std::wstring result;
    std::size_t at = 0;
    for (;;) {
        const std::size_t open = message.find(L'"', at);
        const std::size_t close =
            open == std::wstring::npos ? std::wstring::npos : message.find(L'"', open + 1);
        if (close == std::wstring::npos)
            return result + message.substr(at);
        result += message.substr(at, open + 1 - at) +
                  MiddleShortened(message.substr(open + 1, close - open - 1), length) + L"\"";
        at = close + 1;
    }
}

} // namespace tesk

// In the portable library, so that portable units with a Windows part can use it too.
#ifdef _WIN32
#include "syslib/filled_buffer.h"
#include "syslib/win_handles.h"

#include <windows.h>

namespace tesk {

// Any failure to read the attributes, such as denied access, also counts as no file.
bool FileExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
    if (path.empty())
        return false;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so without the first test
    // a missing path would pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring FullPathName(const std::wstring& path) {
    return FilledBuffer([&path](wchar_t* buffer, DWORD size) {
        return GetFullPathNameW(path.c_str(), size, buffer, nullptr);
    });
}

std::wstring ExecutablePath() {
    return FilledBuffer(
        [](wchar_t* buffer, DWORD size) { return GetModuleFileNameW(nullptr, buffer, size); });
}

std::wstring LongPathName(const std::wstring& fullPath) {
    return LongPathName(fullPath, [](const std::wstring& extendedPath) -> std::wstring {
        WIN32_FIND_DATAW found{};
        const TFindHandle search(FindFirstFileExW(extendedPath.c_str(), FindExInfoBasic, &found,
                                                  FindExSearchNameMatch, nullptr, 0));
        // An empty name tells the walk that the entry was not found.
        return search ? found.cFileName : L"";
    });
}

} // namespace tesk
#endif
