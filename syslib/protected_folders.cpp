#include "syslib/protected_folders.h"

#include <cwctype>

namespace tesk {

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool IsDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

wchar_t Fold(wchar_t c) {
    if (c >= L'A' && c <= L'Z')
        return wchar_t(c + (L'a' - L'A'));
    return c < 128 ? c : static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

std::vector<std::wstring> SplitParts(const std::wstring& text) {
    std::vector<std::wstring> parts;
    std::wstring part;
    for (wchar_t c : text) {
        if (IsSeparator(c)) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

} // namespace

std::wstring NormalizeAbsolutePath(const std::wstring& path) {
    std::wstring rest = path;
    // The long-path prefix: "\\?\C:\x" is C:\x, "\\?\UNC\s\h" is \\s\h.
    if (rest.size() >= 4 && IsSeparator(rest[0]) && IsSeparator(rest[1]) &&
        (rest[2] == L'?' || rest[2] == L'.') && IsSeparator(rest[3])) {
        if (rest[2] == L'.')
            return {}; // a device
        rest = rest.substr(4);
        if (rest.size() >= 4 && Fold(rest[0]) == L'u' && Fold(rest[1]) == L'n' &&
            Fold(rest[2]) == L'c' && IsSeparator(rest[3]))
            rest = L"\\\\" + rest.substr(4);
        else if (!(rest.size() >= 2 && IsDriveLetter(rest[0]) && rest[1] == L':'))
            return {}; // a volume GUID or other object name
    }

    std::wstring root;
    std::wstring tail;
    if (rest.size() >= 3 && IsDriveLetter(rest[0]) && rest[1] == L':' && IsSeparator(rest[2])) {
        root = std::wstring(1, wchar_t(std::towupper(rest[0]))) + L":";
        tail = rest.substr(3);
    } else if (rest.size() >= 2 && IsSeparator(rest[0]) && IsSeparator(rest[1])) {
        std::vector<std::wstring> parts = SplitParts(rest.substr(2));
        // Server and share must be real names: "\\." and "\\?" name devices.
        if (parts.size() < 2 || parts[0].empty() || parts[1].empty() || parts[0] == L"." ||
            parts[0] == L"?" || parts[1] == L"." || parts[1] == L"..")
            return {};
        root = L"\\\\" + parts[0] + L"\\" + parts[1];
        for (size_t i = 2; i < parts.size(); ++i)
            tail += (i > 2 ? L"\\" : L"") + parts[i];
    } else {
        return {};
    }

    std::vector<std::wstring> kept;
    for (std::wstring part : SplitParts(tail)) {
        if (part == L".")
            continue;
        if (part == L"..") {
            if (kept.empty())
                return {};
            kept.pop_back();
            continue;
        }
        // The file system drops trailing dots and spaces: "Windows. " is "Windows".
        while (!part.empty() && (part.back() == L'.' || part.back() == L' '))
            part.pop_back();
        if (part.empty())
            continue;
        kept.push_back(part);
    }
    std::wstring result = root;
    for (const std::wstring& part : kept)
        result += L"\\" + part;
    if (result.size() == 2 && result[1] == L':')
        result += L'\\';
    return result;
}

bool IsRootPath(const std::wstring& normalizedPath) {
    if (normalizedPath.size() == 3 && normalizedPath[1] == L':')
        return true;
    if (normalizedPath.rfind(L"\\\\", 0) == 0) {
        size_t separators = 0;
        for (size_t i = 2; i < normalizedPath.size(); ++i)
            separators += normalizedPath[i] == L'\\';
        return separators <= 1;
    }
    return false;
}

bool PathIsWithin(const std::wstring& inner, const std::wstring& outer) {
    if (outer.empty() || inner.size() < outer.size())
        return false;
    for (size_t i = 0; i < outer.size(); ++i)
        if (Fold(inner[i]) != Fold(outer[i]))
            return false;
    return inner.size() == outer.size() || outer.back() == L'\\' || inner[outer.size()] == L'\\';
}

std::wstring FolderRemovalRefusal(const std::wstring& folder,
                                  const std::vector<std::wstring>& protectedFolders) {
    const std::wstring normalized = NormalizeAbsolutePath(folder);
    if (normalized.empty())
        return L"\"" + folder + L"\" is not an absolute path.";
    if (IsRootPath(normalized))
        return L"\"" + folder + L"\" is the root of a drive or share.";
    for (const std::wstring& candidate : protectedFolders) {
        const std::wstring protectedFolder = NormalizeAbsolutePath(candidate);
        if (!protectedFolder.empty() && PathIsWithin(protectedFolder, normalized))
            return L"\"" + folder + L"\" is or contains the protected folder \"" + candidate +
                   L"\".";
    }
    return {};
}

} // namespace tesk
