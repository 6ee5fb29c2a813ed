/*
 * Checks the way from a raw install location to a folder path that can be used: the value is
 * cleaned of quotes and variables, then judged by a function that returns the fault as text, or an
 * empty string when there is none. Further tests take a folder's own name from its path, compare
 * names without regard to case and join a file name to a folder. A fake environment keeps the
 * results independent of the machine.
 */
#include "syslib/install_location.h"

#include <gtest/gtest.h>

namespace {

using tesk::CleanInstallLocation;
using tesk::InstallLocationFault;

// Any other name yields an empty string, which the cleaning treats as unset: %UNSET% then stays in
// the text as written.
std::wstring Environment(const std::wstring& name) {
    if (name == L"LOCALAPPDATA")
        return L"C:\\Users\\ann\\AppData\\Local";
    if (name == L"QUOTED")
        return L"\"C:\\Apps\"";
    return L"";
}

TEST(InstallLocation, CleaningRemovesOnePairOfQuotesAndExpandsOnlyTheExpandableKind) {
    // A pair needs two quotes, so a lone quote or an opening one without its partner is kept. Of
    // two nested pairs only the outer goes.
    const struct {
        const wchar_t* Value;
        bool Expandable;
        const wchar_t* Expected;
    } cases[] = {
        {L"\"C:\\Program Files\\Velmar Printing\\\"", false,
         L"C:\\Program Files\\Velmar Printing\\"},
        {L"\"\"C:\\Apps\"\"", false, L"\"C:\\Apps\""},
        {L"\"C:\\Apps", false, L"\"C:\\Apps"},
        {L"\"", false, L"\""},
        {L"\"\"", false, L""},
        {L"", true, L""},
        {L"%LOCALAPPDATA%\\Programs\\Velmar Printing", true,
         L"C:\\Users\\ann\\AppData\\Local\\Programs\\Velmar Printing"},
        {L"%LOCALAPPDATA%\\Programs", false, L"%LOCALAPPDATA%\\Programs"},
        {L"%UNSET%\\Velmar Printing", true, L"%UNSET%\\Velmar Printing"},
        // Quotes a variable brings in are surrounding quotes as well.
        {L"%QUOTED%", true, L"C:\\Apps"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanInstallLocation(c.Value, c.Expandable, Environment), c.Expected) << c.Value;
}

TEST(InstallLocation, OverlongValueIsNeitherExpandedNorAccepted) {
    // The value is 102,417 characters long. It comes back unchanged, quotes included, and the
    // fault names its length although it is no absolute path either.
    const std::wstring huge = L"\"%LOCALAPPDATA%\\" + std::wstring(100 * 1024, L'a') + L"\"";
    const std::wstring cleaned = CleanInstallLocation(huge, true, Environment);
    EXPECT_EQ(cleaned, huge);
    EXPECT_EQ(InstallLocationFault(cleaned), L"is longer than 32,767 characters");

    // The three characters of "C:\" and MaxPathLength - 3 letters make exactly the longest
    // accepted path; one more letter tips it over.
    const std::wstring longest = L"C:\\" + std::wstring(tesk::MaxPathLength - 3, L'a');
    EXPECT_EQ(InstallLocationFault(longest), L"");
    EXPECT_EQ(InstallLocationFault(longest + L"a"), L"is longer than 32,767 characters");
}

TEST(InstallLocation, FormsNoFolderHasAreFaults) {
    const struct {
        const wchar_t* Location;
        const wchar_t* Fault;
    } cases[] = {
        {L"", L""},
        {L"C:\\Program Files\\Velmar Printing\\", L""},
        {L"c:/apps/velmar", L""},
        {L"\\\\server\\share\\Velmar Printing", L""},
        {L"\\\\?\\C:\\Apps\\Velmar Printing", L""},
        {L"\\\\?\\UNC\\server\\share\\Velmar", L""},
        {L"C:\\Apps\\%UNSET%", L""},
        {L"Velmar Printing", L"is not an absolute path"},
        {L"%UNSET%\\Velmar Printing", L"is not an absolute path"},
        {L"\\Apps\\Velmar", L"is not an absolute path"},
        {L"C:Apps", L"is not an absolute path"},
        {L"C:\\..\\Apps", L"is not an absolute path"},
        {L".\\Velmar Printing", L"is not an absolute path"},
        {L"C:\\", L"is the root of a drive or share"},
        {L"\\\\server\\share\\", L"is the root of a drive or share"},
        {L"C:\\Apps\\*", L"holds a wildcard"},
        {L"C:\\Apps\\Velmar?", L"holds a wildcard"},
        {L"\\\\?\\C:\\Apps\\*", L"holds a wildcard"},
        {L"C:\\Apps\\Velmar:stream", L"names a stream"},
        {L"C:\\Apps\\Velmar::$DATA", L"names a stream"},
        {L"\\\\?\\C:\\Apps:x", L"names a stream"},
        {L"C:\\Apps\\a<b", L"holds \"<\", which no folder name holds"},
        {L"C:\\Apps\\a>b", L"holds \">\", which no folder name holds"},
        {L"C:\\Apps\\a|b", L"holds \"|\", which no folder name holds"},
        {L"\"C:\\Apps\"\\x", L"holds \"\"\", which no folder name holds"},
        {L"C:\\Apps\\a\tb", L"holds a control character"},
        {L"C:\\Apps\\Velmar\n", L"holds a control character"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstallLocationFault(c.Location), c.Fault) << c.Location;
    // The explicit length of 11 keeps the null character and the b behind it; as a plain literal
    // the path would end at the a and have no fault.
    EXPECT_EQ(InstallLocationFault(std::wstring(L"C:\\Apps\\a\0b", 11)),
              L"holds a control character");
}

TEST(InstallLocation, FolderNameAndTheFileInsideIt) {
    EXPECT_EQ(tesk::FolderOwnName(L"C:\\Apps\\Velmar Printing\\"), L"Velmar Printing");
    // Trailing dots and spaces do not count towards the name. The cases that follow have no own
    // name: a path ending in "..", the root of a share and a relative path.
    EXPECT_EQ(tesk::FolderOwnName(L"C:\\Apps\\Velmar Printing. "), L"Velmar Printing");
    EXPECT_EQ(tesk::FolderOwnName(L"C:\\Velmar Printing\\.."), L"");
    EXPECT_EQ(tesk::FolderOwnName(L"\\\\server\\Velmar Printing"), L"");
    EXPECT_EQ(tesk::FolderOwnName(L"Velmar Printing"), L"");

    EXPECT_TRUE(tesk::SameName(L"VELMAR printing", L"Velmar Printing"));
    EXPECT_FALSE(tesk::SameName(L"Velmar Printing 2", L"Velmar Printing"));
    EXPECT_FALSE(tesk::SameName(L"Velmar Printin", L"Velmar Printing"));

    EXPECT_EQ(tesk::PathInFolder(L"C:\\V", L"VelPrint.exe"), L"C:\\V\\VelPrint.exe");
    EXPECT_EQ(tesk::PathInFolder(L"C:\\V\\", L"VelPrint.exe"), L"C:\\V\\VelPrint.exe");
    EXPECT_EQ(tesk::PathInFolder(L"C:/V/", L"VelPrint.exe"), L"C:/V/VelPrint.exe");
    // An empty folder gives an empty path, not one that starts at the root of the current drive.
    EXPECT_EQ(tesk::PathInFolder(L"", L"VelPrint.exe"), L"");
}

} // namespace
