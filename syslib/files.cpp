#include "syslib/files.h"

namespace tesk {

std::wstring ExtendedPath(const std::wstring& fullPath) {
    if (fullPath.rfind(L"\\\\?\\", 0) == 0)
        return fullPath;
    if (fullPath.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + fullPath.substr(2);
    return L"\\\\?\\" + fullPath;
}

} // namespace tesk

// In the portable library, so that portable units with a Windows part can use it too.
#ifdef _WIN32
#include <windows.h>

namespace tesk {

bool FileExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
    if (path.empty())
        return false;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring FullPathName(const std::wstring& path) {
    std::wstring result(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(result.size()),
                                              result.data(), nullptr);
        if (length == 0 || length > 65536) // far beyond any path: not believed
            return {};
        if (length < result.size()) {
            result.resize(length);
            return result;
        }
        result.resize(length); // the size asked for counts the terminator
    }
}

} // namespace tesk
#endif
