#pragma once
// Folder tokens in paths, resolved from this process's environment and the
// registry's shell folder keys, and the user's shell folders by index.

#include "syslib/path_expansion.h"

#include <string>

namespace tesk {

// "shell:" tokens first, then %NAME% tokens; unresolvable tokens stay.
std::wstring ReplacePathVariables(const std::wstring& path);
std::wstring ReplaceShellFolders(const std::wstring& path);
std::wstring ReplaceEnvironmentVariables(const std::wstring& path);

// The folder's path, or "" when its value is missing.
std::wstring GetUserShellFolder(TUserFolder folder);

// "" for a variable that is absent or empty.
std::wstring EnvironmentValue(const std::wstring& name);

// The machine's, then the user's "Shell Folders" key.
TShellFolderSource RegistryShellFolders();

} // namespace tesk
