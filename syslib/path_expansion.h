#pragma once
// Path tokens: "shell:" + a shell folder's name and %NAME% environment
// variables, expanded from lookups handed in, plus safe file names.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tesk {

// The value of a variable, or "" when it has none (absent or empty).
using TEnvironmentLookup = std::function<std::wstring(const std::wstring& name)>;

// The two shell folder keys, read in order: 0 all users, 1 this user.
inline constexpr const wchar_t* ShellFolderKeys[] = {
    L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\",
    L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\",
};

// Reads ShellFolderKeys by index.
struct TShellFolderSource {
    std::function<std::vector<std::wstring>(int key)> ValueNames;
    // "" when the value is missing or cannot be read as a string.
    std::function<std::wstring(int key, const std::wstring& name)> ReadValue;
};

// Pairs percent signs left to right, each closing sign opening the next
// token. Each token with a value is replaced where it stands, so values are
// never expanded again; a replaced token's closing sign is used up, so the
// token it opens (the text between two variables) is looked up but stays.
std::wstring ReplaceEnvironmentVariables(const std::wstring& path,
                                         const TEnvironmentLookup& environment);

// Without "shell:" in the path (exact case) the source is never asked.
std::wstring ReplaceShellFolders(const std::wstring& path, const TShellFolderSource& folders);

std::wstring ReplacePathVariables(const std::wstring& path, const TShellFolderSource& folders,
                                  const TEnvironmentLookup& environment);

enum TUserFolder : std::uint8_t {
    ufUserProfile,
    ufAppData,
    ufLocalAppData,
    ufPersonal,
    ufMyPictures,
    ufDesktop,
    ufMyMusic,
    ufMyVideo,
    ufNetHood,
    ufRecent,
    ufStartMenu,
    ufStartup,
    ufDownloads,
    ufPrograms
};

inline constexpr wchar_t UserShellFoldersKey[] =
    L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell "
    L"Folders";

// The value under UserShellFoldersKey that names the folder; "" (the key's
// default value) for ufUserProfile and for indexes outside the enumeration.
std::wstring UserFolderValueName(TUserFolder folder);

inline constexpr std::array<wchar_t, 10> ForbiddenFileNameChars = {L'/',  L'\0', L'|', L'<', L'>',
                                                                   L'\\', L'?',  L'"', L':', L'*'};

// Each forbidden character becomes "_"; the length never changes.
std::wstring ReplaceForbiddenChars(const std::wstring& fileName);

// Whether the name, joined to a folder, can only name an entry of that
// folder: not empty, no forbidden or control character and no "..".
bool IsPlainFileName(const std::wstring& name);

} // namespace tesk
