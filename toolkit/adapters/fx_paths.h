#pragma once
// The toolkit's own path expansion: "shell:" and %NAME% tokens and the
// user's shell folders, as in the system library, read through FXRegistry.

#include "syslib/path_expansion.h"

#include <string>

namespace quill {

using tesk::TUserFolder;
using enum tesk::TUserFolder;

std::wstring ReplacePathVariables(const std::wstring& path);
std::wstring ReplaceShellFolders(const std::wstring& path);
std::wstring ReplaceEnvironmentVariables(const std::wstring& path);
std::wstring GetUserShellFolder(TUserFolder folder);

} // namespace quill
