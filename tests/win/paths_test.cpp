/*
 * Checks how path texts with %NAME% and shell: tokens are replaced, and how a user's shell folders
 * are looked up. The expected results come from values that the tests put into this process's
 * environment or into the registry, or from Windows' own expansion. TScopedValue restores each
 * registry value when its scope ends, and the environment test deletes its variables itself.
 */
#include <windows.h>

#include "syslib/paths.h"

#include <gtest/gtest.h>

namespace {

using namespace tesk;

// The values under this key may hold unexpanded variables such as %USERPROFILE%, which is why the
// tests write them as REG_EXPAND_SZ. The shell: tokens use the two keys that follow.
const wchar_t UserShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const wchar_t UserFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const wchar_t MachineFolders[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Windows' own expansion serves as the reference. The returned length counts the terminating null,
// so one character is taken off; on failure the text comes back as it was.
std::wstring Expanded(const std::wstring& text) {
    wchar_t buffer[4096];
    DWORD length = ExpandEnvironmentStringsW(text.c_str(), buffer, 4096);
    return length ? std::wstring(buffer, length - 1) : text;
}

// Sets a registry string for one test and puts the old state back afterwards.
class TScopedValue {
public:
    TScopedValue(HKEY hive, const wchar_t* key, const wchar_t* name, const wchar_t* text,
                 DWORD kind = REG_SZ)
        : FHive(hive), FKey(key), FName(name) {
        // Creates the key if it is not there and keeps the handle open, since the destructor
        // restores the value through it.
        RegCreateKeyExW(hive, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &FHandle, nullptr);
        // Goes in as the buffer's capacity, 4096 bytes, and comes out as the length of the old
        // value. That length is kept with the old type, so the value can be written back byte for
        // byte.
        DWORD size = sizeof FOld;
        FHadValue = RegQueryValueExW(FHandle, name, nullptr, &FOldKind,
                                     reinterpret_cast<BYTE*>(FOld), &size) == ERROR_SUCCESS;
        FOldSize = size;
        // A null text asks for the value to be absent during the test.
        if (text)
            RegSetValueExW(FHandle, name, 0, kind, reinterpret_cast<const BYTE*>(text),
                           static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
        else
            RegDeleteValueW(FHandle, name);
    }
    ~TScopedValue() {
        if (FHadValue)
            RegSetValueExW(FHandle, FName, 0, FOldKind, reinterpret_cast<const BYTE*>(FOld),
                           FOldSize);
        else
            RegDeleteValueW(FHandle, FName);
        RegCloseKey(FHandle);
    }

private:
    HKEY FHive;
    const wchar_t* FKey;
    const wchar_t* FName;
    HKEY FHandle = nullptr;
    bool FHadValue = false;
    DWORD FOldKind = 0;
    DWORD FOldSize = 0;
    wchar_t FOld[2048] = {};
};

TEST(Paths, EnvironmentTokensUseThisProcessEnvironment) {
    SetEnvironmentVariableW(L"REG_PATHS_SET", L"C:\\Set");
    SetEnvironmentVariableW(L"REG_PATHS_EMPTY", L"");
    // The value looks like a token itself. Replacement is a single pass, so the inner
    // %REG_PATHS_SET% must come out untouched.
    SetEnvironmentVariableW(L"REG_PATHS_PCT", L"%REG_PATHS_SET%");
    // Long enough to overrun a small fixed buffer, yet within the 32767 characters Windows allows
    // for a variable.
    const std::wstring big(20000, L'b');
    SetEnvironmentVariableW(L"REG_PATHS_BIG", big.c_str());
    EXPECT_EQ(ReplaceEnvironmentVariables(L"%reg_paths_set%\\x"), L"C:\\Set\\x");
    // A variable that is set but empty is treated like a missing one: the token stays in the text.
    EXPECT_EQ(ReplaceEnvironmentVariables(L"%REG_PATHS_EMPTY%\\x"), L"%REG_PATHS_EMPTY%\\x");
    EXPECT_EQ(ReplaceEnvironmentVariables(L"%REG_PATHS_ABSENT%"), L"%REG_PATHS_ABSENT%");
    EXPECT_EQ(ReplaceEnvironmentVariables(L"%REG_PATHS_PCT%"), L"%REG_PATHS_SET%");
    EXPECT_EQ(ReplaceEnvironmentVariables(L"%REG_PATHS_BIG%"), big);
    // The text between the two percent signs names no variable, so nothing is replaced and no sign
    // is lost.
    EXPECT_EQ(ReplaceEnvironmentVariables(L"50% of %"), L"50% of %");
    EXPECT_EQ(ReplacePathVariables(L"%TEMP%\\"), Expanded(L"%TEMP%\\"));
    EXPECT_EQ(ReplacePathVariables(L"%SYSTEMROOT%"), Expanded(L"%SYSTEMROOT%"));
    EXPECT_EQ(EnvironmentValue(L"REG_PATHS_EMPTY"), L"");
    // A null value deletes the variable, so later tests in this process do not see it.
    for (const wchar_t* name :
         {L"REG_PATHS_SET", L"REG_PATHS_EMPTY", L"REG_PATHS_PCT", L"REG_PATHS_BIG"})
        SetEnvironmentVariableW(name, nullptr);
}

TEST(Paths, ShellTokensComeFromBothShellFolderKeys) {
    TScopedValue user(HKEY_CURRENT_USER, UserFolders, L"RegTest Folder", L"C:\\UserFolder");
    TScopedValue mine(HKEY_CURRENT_USER, UserFolders, L"RegTest Mine", L"C:\\Mine");
    TScopedValue machine(HKEY_LOCAL_MACHINE, MachineFolders, L"RegTest Common",
                         L"C:\\CommonFolder");
    // The same name as in the user's key but with another folder: the machine's entry must win.
    TScopedValue both(HKEY_LOCAL_MACHINE, MachineFolders, L"RegTest Folder", L"C:\\Machine");
    // Makes the value absent first and remembers the old state. The DWORD written below through a
    // separate handle is then undone by the same destructor.
    TScopedValue number(HKEY_CURRENT_USER, UserFolders, L"RegTest Number", nullptr);
    const DWORD five = 5;
    HKEY key = nullptr;
    RegOpenKeyExW(HKEY_CURRENT_USER, UserFolders, 0, KEY_SET_VALUE, &key);
    RegSetValueExW(key, L"RegTest Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&five), 4);
    RegCloseKey(key);

    EXPECT_EQ(ReplaceShellFolders(L"shell:RegTest Common\\Programs\\"),
              L"C:\\CommonFolder\\Programs\\");
    // The folder name is matched without regard to case, but the shell: prefix is not, as the
    // SHELL: check further down shows.
    EXPECT_EQ(ReplaceShellFolders(L"shell:regtest common\\Programs\\"),
              L"C:\\CommonFolder\\Programs\\");
    EXPECT_EQ(ReplaceShellFolders(L"shell:RegTest Folder"), L"C:\\Machine");
    // Both kinds of token in one text: the folder is replaced while the unknown variable stays.
    EXPECT_EQ(ReplacePathVariables(L"shell:RegTest Mine\\%REG_PATHS_NONE%"),
              L"C:\\Mine\\%REG_PATHS_NONE%");
    EXPECT_EQ(ReplaceShellFolders(L"SHELL:RegTest Common"), L"SHELL:RegTest Common");
    // The value exists but is a number and not a string, so the token is left as if there were
    // none.
    EXPECT_EQ(ReplaceShellFolders(L"shell:RegTest Number\\x"), L"shell:RegTest Number\\x");
    EXPECT_EQ(ReplaceShellFolders(L"shell:RegTest Nothing\\x"), L"shell:RegTest Nothing\\x");
}

TEST(Paths, UserShellFoldersAreReadAndExpanded) {
    EXPECT_EQ(GetUserShellFolder(ufUserProfile), Expanded(L"%USERPROFILE%"));
    // Without this, the check above would also pass if neither side had been expanded.
    EXPECT_NE(GetUserShellFolder(ufUserProfile), L"%USERPROFILE%");

    // Downloads is stored under a GUID as its value name, unlike Desktop and Programs below.
    TScopedValue downloads(HKEY_CURRENT_USER, UserShellFolders,
                           L"{374DE290-123F-4565-9164-39C4925E467B}", L"%USERPROFILE%\\Downloads",
                           REG_EXPAND_SZ);
    EXPECT_EQ(GetUserShellFolder(ufDownloads), Expanded(L"%USERPROFILE%\\Downloads"));
    {
        TScopedValue desktop(HKEY_CURRENT_USER, UserShellFolders, L"Desktop",
                             L"%USERPROFILE%\\RegTest Desktop", REG_EXPAND_SZ);
        EXPECT_EQ(GetUserShellFolder(ufDesktop), Expanded(L"%USERPROFILE%\\RegTest Desktop"));
    }
    {
        // With the value deleted the answer is an empty string, not some default folder.
        TScopedValue programs(HKEY_CURRENT_USER, UserShellFolders, L"Programs", nullptr);
        EXPECT_EQ(GetUserShellFolder(ufPrograms), L"");
    }
    // 200 lies outside the known folders and must give an empty string as well.
    EXPECT_EQ(GetUserShellFolder(static_cast<TUserFolder>(200)), L"");
}

} // namespace
