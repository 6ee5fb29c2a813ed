/*
 * Expands the tokens in a path using lookups supplied by the caller, and checks or repairs file
 * names. ReplacePathVariables runs both expansions in a fixed order, shell folders and then
 * environment variables. A token without a value stays in the text as written. The file-name
 * functions share one list of forbidden characters.
 */
#include "syslib/path_expansion.h"

#include <algorithm>

namespace tesk {

namespace {

// Changes A to Z one for one, so the length stays the same and a position in the lowered copy is
// valid in the original.
std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

// Searches the lowered copy but copies from the original, so text outside the matches keeps its
// case. Inserted text is not searched again. The pattern must not be empty, or the search would
// never advance.
std::wstring ReplaceAllFolded(const std::wstring& text, const std::wstring& pattern,
                              const std::wstring& replacement) {
    const std::wstring folded = Lower(text);
    const std::wstring key = Lower(pattern);
    std::wstring result;
    std::size_t start = 0;
    for (std::size_t at; (at = folded.find(key, start)) != std::wstring::npos;
         start = at + key.size())
        result.append(text, start, at - start).append(replacement);
    return result.append(text, start, std::wstring::npos);
}

const wchar_t ShellPrefix[] = L"shell:";

} // namespace

std::wstring ReplaceEnvironmentVariables(const std::wstring& path,
                                         const TEnvironmentLookup& environment) {
    // Each token is replaced where it stands; searching the result instead
    // would find a token that an earlier value brought in.
    std::wstring result;
    std::size_t copied = 0; // input before this is in the result
    std::size_t position = 0;
    for (;;) {
        const std::size_t opening = path.find(L'%', position);
        if (opening == std::wstring::npos)
            break;
        const std::size_t closing = path.find(L'%', opening + 1);
        if (closing == std::wstring::npos)
            break;
        const std::wstring name = path.substr(opening + 1, closing - opening - 1);
        const std::wstring value = name.empty() ? std::wstring() : environment(name);
        // A token whose opening sign a replacement took has nothing left to replace.
        if (!value.empty() && opening >= copied) {
            result.append(path, copied, opening - copied).append(value);
            copied = closing + 1;
        }
        // The closing sign is tried again as an opening one. In "5%-%A%" the first token is "-",
        // which normally has no value; stepping past its closing sign would miss %A%.
        position = closing;
    }
    return result.append(path, copied, std::wstring::npos);
}

std::wstring ReplaceShellFolders(const std::wstring& path, const TShellFolderSource& folders) {
    if (path.find(ShellPrefix) == std::wstring::npos)
        return path;
    std::wstring result = path;
    // Key 0 goes first, so its value wins where both keys have one. An empty value leaves the
    // token in place for key 1 to fill.
    for (int key = 0; key < 2; ++key)
        for (const std::wstring& name : folders.ValueNames(key)) {
            const std::wstring token = ShellPrefix + Lower(name);
            // Checked before reading, so a value is fetched only for a name that occurs in the
            // path.
            if (Lower(result).find(token) == std::wstring::npos)
                continue;
            const std::wstring folder = folders.ReadValue(key, Lower(name));
            if (!folder.empty())
                result = ReplaceAllFolded(result, token, folder);
        }
    return result;
}

std::wstring ReplacePathVariables(const std::wstring& path, const TShellFolderSource& folders,
                                  const TEnvironmentLookup& environment) {
    // Shell folders go first so that a %NAME% inside a folder's value is expanded as well.
    return ReplaceEnvironmentVariables(ReplaceShellFolders(path, folders), environment);
}

std::wstring UserFolderValueName(TUserFolder folder) {
    // Indexed by TUserFolder, so the order here must match the enumeration.
    static const wchar_t* const names[] = {
        L"",
        L"AppData",
        L"Local AppData",
        L"Personal",
        L"My Pictures",
        L"Desktop",
        L"My Music",
        L"My Video",
        L"NetHood",
        L"Recent",
        L"Start Menu",
        L"Startup",
        L"{374DE290-123F-4565-9164-39C4925E467B}",
        L"Programs",
    };
    const auto index = static_cast<std::size_t>(folder);
    // A number cast to the enumeration can lie past the table's end; it gets the empty name.
    return index < std::size(names) ? names[index] : L"";
}

std::wstring ReplaceForbiddenChars(const std::wstring& fileName) {
    std::wstring result = fileName;
    for (wchar_t& c : result)
        if (std::find(ForbiddenFileNameChars.begin(), ForbiddenFileNameChars.end(), c) !=
            ForbiddenFileNameChars.end())
            c = L'_';
    return result;
}

bool IsPlainFileName(const std::wstring& name) {
    // Two dots are refused anywhere, so "a..b" fails too.
    if (name.empty() || name.find(L"..") != std::wstring::npos)
        return false;
    return std::none_of(name.begin(), name.end(), [](wchar_t c) {
        // Control characters such as a tab are refused here although ReplaceForbiddenChars leaves
        // them, so a name it has treated can still fail this test.
        return c < L' ' || std::find(ForbiddenFileNameChars.begin(), ForbiddenFileNameChars.end(),
                                     c) != ForbiddenFileNameChars.end();
    });
}

} // namespace tesk
