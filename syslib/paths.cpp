#include "syslib/paths.h"

#include <windows.h>

namespace tesk {

std::wstring ReplacePathVariables(const std::wstring& path) {
    DWORD size = ExpandEnvironmentStringsW(path.c_str(), nullptr, 0);
    std::wstring result(size, L'\0');
    size = ExpandEnvironmentStringsW(path.c_str(), result.data(), size);
    if (size == 0)
        return path;
    result.resize(size - 1);
    return result;
}

} // namespace tesk
