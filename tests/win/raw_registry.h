#pragma once
// The registry as tests see it: keys, names and links read and written through
// the plain Win32 and native calls, never through the layer under test.

#include <windows.h>

#include <sddl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_support {

inline void RawCreate(HKEY hive, const std::wstring& path, DWORD options = 0) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(hive, path.c_str(), 0, nullptr, options, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS)
        << path;
    RegCloseKey(key);
}

inline bool RawExists(HKEY hive, const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The names of an open key's sub-keys or values, in enumeration order.
inline std::vector<std::wstring> RawNames(HKEY key, bool values) {
    std::vector<std::wstring> names;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        const LSTATUS status =
            values ? RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr)
                   : RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    return names;
}

inline std::vector<std::wstring> RawNames(HKEY hive, const std::wstring& path, bool values) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    std::vector<std::wstring> names = RawNames(key, values);
    RegCloseKey(key);
    return names;
}

inline std::vector<std::wstring> RawSubKeys(HKEY hive, const std::wstring& path) {
    return RawNames(hive, path, false);
}

inline std::vector<std::wstring> RawValueNames(HKEY hive, const std::wstring& path) {
    return RawNames(hive, path, true);
}

inline std::wstring UserSid() {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    alignas(TOKEN_USER) BYTE buffer[256] = {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
    CloseHandle(token);
    wchar_t* text = nullptr;
    ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text);
    std::wstring sid = text ? text : L"";
    LocalFree(text);
    return sid;
}

// A registry link at path in HKEY_CURRENT_USER to target, also there.
inline void PlantRegistryLink(const std::wstring& path, const std::wstring& target) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << path;
    // The kernel's name of the target, stored without a terminating zero.
    const std::wstring full = L"\\Registry\\User\\" + UserSid() + L"\\" + target;
    LSTATUS status = RegSetValueExW(key, L"SymbolicLinkValue", 0, REG_LINK,
                                    reinterpret_cast<const BYTE*>(full.c_str()),
                                    static_cast<DWORD>(full.size() * sizeof(wchar_t)));
    RegCloseKey(key);
    ASSERT_EQ(status, ERROR_SUCCESS);
}

// The key itself, a link or not, is there.
inline bool KeyExistsAsIs(HKEY hive, const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(hive, path.c_str(), REG_OPTION_OPEN_LINK, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Clean-up that never follows a link: every key is deleted through its own handle.
inline void DeleteKeyAsIs(HKEY hive, const std::wstring& path) {
    using TDeleteKey = LONG(NTAPI*)(HANDLE);
    static const auto deleteKey = reinterpret_cast<TDeleteKey>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDeleteKey")));
    HKEY key = nullptr;
    if (RegOpenKeyExW(hive, path.c_str(), REG_OPTION_OPEN_LINK, KEY_ALL_ACCESS, &key) !=
        ERROR_SUCCESS)
        return;
    const std::vector<std::wstring> children = RawNames(key, false);
    for (const std::wstring& child : children)
        DeleteKeyAsIs(key, child);
    deleteKey(key);
    RegCloseKey(key);
}

} // namespace testing_support
