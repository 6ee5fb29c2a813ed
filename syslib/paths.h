#pragma once
// Folder tokens in paths.

#include <string>

namespace tesk {

std::wstring ReplacePathVariables(const std::wstring& path);

} // namespace tesk
