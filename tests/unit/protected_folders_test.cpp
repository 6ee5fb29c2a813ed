#include "syslib/protected_folders.h"

#include <gtest/gtest.h>

namespace {

using tesk::FolderRemovalRefusal;
using tesk::NormalizeAbsolutePath;

TEST(ProtectedFolders, NormalizesAbsolutePathsAndRejectsTheRest) {
    const struct {
        const wchar_t* Input;
        const wchar_t* Expected;
    } cases[] = {
        {L"c:\\Program Files\\Velmar Printing\\", L"C:\\Program Files\\Velmar Printing"},
        {L"C:/Apps//Velmar/./x/..", L"C:\\Apps\\Velmar"},
        {L"C:\\Windows. \\", L"C:\\Windows"},
        {L"C:\\", L"C:\\"},
        {L"c:\\.\\..\\", L""},
        {L"C:\\a\\..\\..\\b", L""},
        {L"\\\\?\\C:\\Apps\\Velmar", L"C:\\Apps\\Velmar"},
        {L"\\\\?\\UNC\\server\\share\\x", L"\\\\server\\share\\x"},
        {L"\\\\server\\share\\", L"\\\\server\\share"},
        {L"//server/share/apps/v", L"\\\\server\\share\\apps\\v"},
        {L"\\\\.\\PhysicalDrive0", L""},
        {L"\\\\?\\Volume{1234}\\x", L""},
        {L"\\\\server", L""},
        {L"\\\\server\\..\\x", L""},
        {L"", L""},
        {L"Velmar Printing", L""},
        {L"C:Velmar", L""},
        {L"\\Program Files\\Velmar", L""},
        {L"..\\..\\Windows", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeAbsolutePath(c.Input), c.Expected) << c.Input;
}

TEST(ProtectedFolders, RefusesRootsProtectedFoldersAndTheirAncestors) {
    const std::vector<std::wstring> protectedFolders = {
        L"C:\\windows",
        L"C:\\Program Files",
        L"C:\\users\\ann",
        L"C:\\users\\ann\\AppData\\Roaming",
        L"C:\\users\\ann\\Documents\\",
        L"relative entries are ignored",
    };
    const wchar_t* refused[] = {
        L"",
        L"relative\\folder",
        L"C:\\",
        L"c:/",
        L"\\\\server\\share",
        L"\\\\server\\share\\",
        L"C:\\Windows",
        L"c:\\WINDOWS\\",
        L"C:\\Windows.",
        L"C:\\Apps\\..\\Windows",
        L"C:\\Program Files\\",
        L"C:\\Users",
        L"C:\\users\\ann",
        L"C:\\users\\ann\\AppData",
        L"C:\\users\\ann\\documents",
        L"\\\\?\\C:\\Users",
    };
    for (const wchar_t* folder : refused)
        EXPECT_FALSE(FolderRemovalRefusal(folder, protectedFolders).empty()) << folder;

    const wchar_t* allowed[] = {
        L"C:\\Program Files\\Velmar Printing\\",
        L"C:\\Program Files\\Velmar Printing",
        L"C:\\users\\ann\\AppData\\Roaming\\Velmar Software\\Velmar Printing",
        L"C:\\users\\ann\\Documents\\Velmar",
        L"C:\\users\\anna",
        L"C:\\Windows2",
        L"D:\\Velmar",
        L"\\\\server\\share\\Velmar",
    };
    for (const wchar_t* folder : allowed)
        EXPECT_EQ(FolderRemovalRefusal(folder, protectedFolders), L"") << folder;
}

TEST(ProtectedFolders, WithinComparesWholePartsIgnoringCase) {
    EXPECT_TRUE(tesk::PathIsWithin(L"C:\\Users\\Ann\\Desktop", L"c:\\users"));
    EXPECT_TRUE(tesk::PathIsWithin(L"C:\\Users", L"C:\\USERS"));
    EXPECT_TRUE(tesk::PathIsWithin(L"C:\\Users", L"C:\\"));
    EXPECT_FALSE(tesk::PathIsWithin(L"C:\\UsersX", L"C:\\Users"));
    EXPECT_FALSE(tesk::PathIsWithin(L"C:\\Use", L"C:\\Users"));
    EXPECT_FALSE(tesk::PathIsWithin(L"C:\\Users", L""));
}

} // namespace
