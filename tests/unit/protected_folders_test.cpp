#include "syslib/protected_folders.h"

#include "syslib/case_fold.h"

#include <gtest/gtest.h>

namespace {

using tesk::FolderRemovalRefusal;
using tesk::NormalizeAbsolutePath;
using tesk::TPathKind;

// An empty result marks a refused path. Climbing above the root is refused, not clamped, so
// C:\a\..\..\b gives nothing, while C:/Apps//Velmar/./x/.. loses its empty part, its dot and the x
// undone by the two dots, ending as C:\Apps\Velmar.
TEST(ProtectedFolders, NormalizesAbsolutePathsAndRejectsTheRest) {
    const struct {
        const wchar_t* Input;
        // The drive letter is upper case and the other parts keep their case. A trailing backslash
        // goes, except at a drive root.
        const wchar_t* Expected;
    } cases[] = {
        {L"c:\\Program Files\\Velmar Printing\\", L"C:\\Program Files\\Velmar Printing"},
        {L"C:/Apps//Velmar/./x/..", L"C:\\Apps\\Velmar"},
        {L"C:\\Windows. \\", L"C:\\Windows"},
        {L"C:\\", L"C:\\"},
        {L"c:\\.\\..\\", L""},
        {L"C:\\a\\..\\..\\b", L""},
        {L"\\\\?\\C:\\Apps\\Velmar", L"C:\\Apps\\Velmar"},
        {L"\\\\?\\c:\\Apps", L"C:\\Apps"},
        {L"\\\\?\\UNC\\server\\share\\x", L"\\\\server\\share\\x"},
        {L"\\\\server\\share\\", L"\\\\server\\share"},
        {L"//server/share/apps/v", L"\\\\server\\share\\apps\\v"},
        {L"\\\\.\\PhysicalDrive0", L""},
        {L"\\\\?\\Volume{1234}\\x", L""},
        {L"\\\\?\\C:", L""},
        {L"\\\\server", L""},
        {L"\\\\server\\..\\x", L""},
        {L"C:\\Windows::$INDEX_ALLOCATION", L""},
        {L"C:\\Apps\\*", L""},
        {L"", L""},
        {L"Velmar Printing", L""},
        {L"C:Velmar", L""},
        {L"\\Program Files\\Velmar", L""},
        {L"..\\..\\Windows", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeAbsolutePath(c.Input), c.Expected) << c.Input;
}

// A normalized path reads back as itself, of the same kind: a server named like a prefix
// ("?", ".") would turn a network path into a local or device one on the second pass.
TEST(ProtectedFolders, NormalizingTwiceChangesNothing) {
    const wchar_t* inputs[] = {
        L"\\\\?\\UNC\\?\\D:\\Windows", L"\\\\?\\UNC\\.\\C:\\Windows", L"\\\\?\\unc\\..\\x\\y",
        L"\\\\?\\UNC\\server\\?\\x",   L"//server/share/./x/../y/",   L"\\\\?\\C:\\Apps\\Velmar. ",
    };
    for (const wchar_t* input : inputs) {
        const std::wstring once = NormalizeAbsolutePath(input);
        EXPECT_EQ(NormalizeAbsolutePath(once), once) << input;
        if (!once.empty()) {
            EXPECT_EQ(tesk::ClassifyPath(once), tesk::ClassifyPath(input)) << input;
        }
    }
    EXPECT_EQ(NormalizeAbsolutePath(L"\\\\?\\UNC\\?\\D:\\Windows"), L"");
}

TEST(ProtectedFolders, ClassifiesNetworkAndDevicePathsUnderEverySpelling) {
    const struct {
        const wchar_t* Path;
        TPathKind Kind;
    } cases[] = {
        {L"C:\\Program Files\\Velmar Printing", TPathKind::Local},
        {L"\\\\?\\C:\\Program Files", TPathKind::Local},
        {L"\\\\localhost\\C$\\Windows", TPathKind::Network},
        {L"\\\\127.0.0.1\\c$\\users", TPathKind::Network},
        {L"//server/share", TPathKind::Network},
        {L"\\\\?\\UNC\\localhost\\C$", TPathKind::Network},
        {L"\\\\?\\unc/host/share/x", TPathKind::Network},
        {L"\\\\server", TPathKind::Network},
        {L"\\\\.\\C:\\Windows", TPathKind::Device},
        {L"//./PhysicalDrive0", TPathKind::Device},
        {L"\\\\?\\Volume{0b1c}\\Apps", TPathKind::Device},
        {L"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1", TPathKind::Device},
        {L"\\\\?\\C:", TPathKind::Device},
        // Only "\\?\" exactly is the long-path prefix; with a slash it is a device path.
        {L"//?/C:/Windows", TPathKind::Device},
        {L"\\\\?/C:\\Apps", TPathKind::Device},
        {L"/\\?\\UNC\\server\\share", TPathKind::Device},
        {L"\\??\\C:\\Windows", TPathKind::Device},
        {L"\\\\.", TPathKind::Device},
        {L"C:\\Windows:stream", TPathKind::Malformed},
        {L"C:\\Apps\\a|b", TPathKind::Malformed},
        {L"C:\\Apps\\tab\there", TPathKind::Malformed},
        {L"\\Windows", TPathKind::Relative},
        {L"C:Windows", TPathKind::Relative},
        {L"C:\\..", TPathKind::Relative},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::ClassifyPath(c.Path), c.Kind) << c.Path;
}

// A machine like the ones the uninstaller meets, with this user "ann".
tesk::TProtectedLocations Machine() {
    // The first list guards a folder itself and the folders above it, but not what lies below, so
    // an application folder in Program Files can go. The second list also guards what lies below
    // and carries the words used in the reason. Entries differ from tested paths in case, and one
    // ends in a backslash, so matching must not depend on either.
    return {
        {
            L"C:\\Program Files",
            L"C:\\Users",
            L"C:\\users\\ann",
            L"C:\\users\\ann\\AppData\\Roaming",
            L"C:\\users\\ann\\AppData\\Local",
            L"C:\\users\\ann\\AppData\\Local\\Programs",
            L"C:\\users\\ann\\Documents\\",
            L"C:\\ProgramData",
            L"C:\\Users\\Änne",
            L"relative entries are ignored",
        },
        {
            {L"C:\\windows", L"the Windows folder"},
            {L"C:\\ProgramData\\Microsoft", L"the system's data folder"},
            {L"C:\\Users\\bob", L"another user's profile"},
            {L"C:\\Users\\Σοφία", L"another user's profile"},
            {L"C:\\Users\\Дарья", L"another user's profile"},
        },
    };
}

TEST(ProtectedFolders, RefusesHostileLocationsWithTheirReason) {
    const tesk::TProtectedLocations machine = Machine();
    const struct {
        const wchar_t* Folder;
        const wchar_t* Reason;
    } cases[] = {
        {L"", L"\"\" is not an absolute path."},
        {L"relative\\folder", L"is not an absolute path"},
        {L"C:\\", L"\"C:\\\" is the root of a drive."},
        {L"c:/", L"root of a drive"},
        {L"\\\\server\\share", L"\"\\\\server\\share\" is a network path."},
        {L"\\\\localhost\\C$\\Windows", L"is a network path"},
        {L"\\\\127.0.0.1\\c$\\users", L"is a network path"},
        {L"\\\\localhost\\C$\\Program Files\\Velmar Printing", L"is a network path"},
        {L"\\\\?\\UNC\\localhost\\C$\\Program Files\\Velmar", L"is a network path"},
        {L"\\\\.\\C:\\Program Files\\Velmar Printing", L"is a device path"},
        {L"\\\\?\\Volume{0b1c}\\Velmar Printing", L"is a device path"},
        {L"//?/C:/Apps/Velmar", L"is a device path"},
        {L"C:\\Windows::$INDEX_ALLOCATION", L"no folder path may have"},
        {L"C:\\Windows", L"\"C:\\Windows\" is the Windows folder \"C:\\windows\"."},
        {L"c:\\WINDOWS\\", L"is the Windows folder"},
        {L"C:\\Windows.", L"is the Windows folder"},
        {L"C:\\Apps\\..\\Windows", L"is the Windows folder"},
        {L"C:\\Windows\\System32\\drivers",
         L"\"C:\\Windows\\System32\\drivers\" lies inside the Windows folder \"C:\\windows\"."},
        {L"C:\\windows\\Velmar Printing", L"lies inside the Windows folder"},
        {L"\\\\?\\C:\\Windows\\Temp\\Velmar", L"lies inside the Windows folder"},
        {L"C:\\ProgramData\\Microsoft\\Crypto", L"lies inside the system's data folder"},
        {L"C:\\ProgramData\\microsoft\\Velmar Printing", L"lies inside the system's data folder"},
        {L"C:\\ProgramData", L"\"C:\\ProgramData\" contains the system's data folder"},
        {L"C:\\Users\\bob", L"is another user's profile \"C:\\Users\\bob\"."},
        {L"C:\\users\\BOB\\Documents\\Taxes 2024", L"lies inside another user's profile"},
        {L"C:\\Users\\bob\\AppData\\Local\\Programs\\Velmar Printing",
         L"lies inside another user's profile"},
        {L"C:\\Users", L"contains another user's profile"},
        {L"C:\\Program Files\\", L"is or contains the protected folder \"C:\\Program Files\"."},
        {L"C:\\users\\ann", L"is or contains the protected folder"},
        {L"C:\\users\\ann\\AppData", L"is or contains the protected folder"},
        {L"C:\\users\\ann\\documents", L"is or contains the protected folder"},
        {L"\\\\?\\C:\\Users\\ann", L"is or contains the protected folder"},
    };
    for (const auto& c : cases) {
        const std::wstring reason = FolderRemovalRefusal(c.Folder, machine);
        EXPECT_NE(reason.find(c.Reason), std::wstring::npos)
            << "folder: " << c.Folder << "\nreason: " << reason;
    }
}

// A record may name a folder of any length; the reason shows enough of it to recognise.
TEST(ProtectedFolders, ReasonsShowALongFolderCutShort) {
    const std::wstring folder = L"C:\\Windows\\" + std::wstring(30000, L'v');
    const std::wstring reason = FolderRemovalRefusal(folder, Machine());
    // Its root and its end stay, the middle goes.
    EXPECT_EQ(reason, L"\"" + folder.substr(0, 128) + L"..." + std::wstring(129, L'v') +
                          L"\" lies inside the Windows folder \"C:\\windows\".");
}

TEST(ProtectedFolders, AllowsFoldersBelowProgramFilesAndThisUsersData) {
    const tesk::TProtectedLocations machine = Machine();
    const wchar_t* allowed[] = {
        L"C:\\Program Files\\Velmar Printing\\",
        L"C:\\Program Files\\Velmar Printing",
        L"C:\\users\\ann\\AppData\\Roaming\\Velmar Software\\Velmar Printing",
        L"C:\\users\\ann\\AppData\\Local\\Programs\\Velmar Printing",
        L"C:\\users\\ann\\Documents\\Velmar",
        L"C:\\ProgramData\\Velmar Printing",
        L"C:\\ProgramData\\Microsoft Velmar",
        L"C:\\users\\anna",
        L"C:\\users\\bobby\\Velmar",
        L"C:\\Windows2",
        L"D:\\Velmar",
    };
    for (const wchar_t* folder : allowed)
        EXPECT_EQ(FolderRemovalRefusal(folder, machine), L"") << folder;
}

TEST(ProtectedFolders, IgnoresCaseOfEveryLetterAsTheFileSystemDoes) {
    const tesk::TProtectedLocations machine = Machine();
    // The entry for Änne does not reach below that folder, while those for Σοφία and Дарья also
    // cover subfolders such as Desktop. Folding ASCII letters alone would let C:\Users\änne
    // through.
    const wchar_t* refused[] = {
        L"C:\\Users\\änne",  L"C:\\USERS\\ÄNNE",          L"C:\\users\\σοφία\\Desktop",
        L"C:\\users\\ΣΟΦΊΑ", L"C:\\users\\дарья\\Velmar", L"C:\\USERS\\ДАРЬЯ",
    };
    for (const wchar_t* folder : refused)
        EXPECT_NE(FolderRemovalRefusal(folder, machine), L"") << folder;

    EXPECT_TRUE(tesk::PathIsWithin(L"C:\\ÉCOLE\\x", L"c:\\école"));
    // Σ has two small forms, σ and ς, and both must match it. Folding single letters to lower case
    // instead would turn Σ into σ and miss the ς in οδος.
    EXPECT_TRUE(tesk::PathIsWithin(L"C:\\ΟΔΟΣ", L"C:\\οδος"));
    EXPECT_TRUE(tesk::PathIsWithin(L"C:\\ΟΔΟΣ", L"C:\\οδοσ"));
    // Letters that only look alike stay apart.
    EXPECT_FALSE(tesk::PathIsWithin(L"C:\\Anne", L"C:\\Änne"));
    EXPECT_FALSE(tesk::PathIsWithin(L"C:\\Ecole", L"C:\\École"));
    EXPECT_FALSE(tesk::PathIsWithin(L"C:\\ABC", L"C:\\АВС")); // Cyrillic
}

TEST(ProtectedFolders, WithinComparesWholeParts) {
    EXPECT_TRUE(tesk::PathIsWithin(L"C:\\Users\\Ann\\Desktop", L"c:\\users"));
    EXPECT_TRUE(tesk::PathIsWithin(L"C:\\Users", L"C:\\USERS"));
    // A drive root already ends in a backslash, so adding another before comparing would miss
    // C:\Users.
    EXPECT_TRUE(tesk::PathIsWithin(L"C:\\Users", L"C:\\"));
    EXPECT_FALSE(tesk::PathIsWithin(L"C:\\UsersX", L"C:\\Users"));
    EXPECT_FALSE(tesk::PathIsWithin(L"C:\\Use", L"C:\\Users"));
    // An empty folder holds nothing, although an empty string is a prefix of every path.
    EXPECT_FALSE(tesk::PathIsWithin(L"C:\\Users", L""));
}

// The mapping gives one character for one character, so ß stays as it is, since its usual capital
// form SS would need two. The title-case ǅ and the dotless ı still change, while a lone surrogate
// such as 0xD801 passes through untouched.
TEST(CaseFold, MapsLettersToTheirSimpleUpperCase) {
    const struct {
        wchar_t Letter;
        wchar_t Upper;
    } cases[] = {
        {L'a', L'A'},           {L'z', L'Z'},
        {L'A', L'A'},           {L'1', L'1'},
        {L'\\', L'\\'},         {L'ä', L'Ä'},
        {L'é', L'É'},           {L'ÿ', L'Ÿ'},
        {L'ā', L'Ā'},           {L'Ā', L'Ā'},
        {L'ı', L'I'},           {L'ǅ', L'Ǆ'},
        {L'ß', L'ß'},           {L'σ', L'Σ'},
        {L'ς', L'Σ'},           {L'ώ', L'Ώ'},
        {L'д', L'Д'},           {L'ё', L'Ё'},
        {L'ѡ', L'Ѡ'},           {L'ա', L'Ա'},
        {L'ⓐ', L'Ⓐ'},           {L'ａ', L'Ａ'},
        {L'\u1F80', L'\u1F88'}, {L'\u1FB3', L'\u1FBC'},
        {L'\u212A', L'\u212A'}, {wchar_t(0xD801), wchar_t(0xD801)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(tesk::SimpleUpperCase(c.Letter)), int(c.Upper)) << int(c.Letter);
}

TEST(CaseFold, UpperCaseOfAnUpperCaseLetterIsItself) {
    int changed = 0;
    // The counter is an int because a 16-bit wchar_t would wrap from 0xFFFF to 0 and never end the
    // loop.
    for (int code = 0; code <= 0xFFFF; ++code) {
        const wchar_t upper = tesk::SimpleUpperCase(wchar_t(code));
        changed += upper != wchar_t(code);
        // The assertion stops at the first bad code, which keeps a broken table from printing
        // thousands of failures.
        ASSERT_EQ(int(tesk::SimpleUpperCase(upper)), int(upper)) << code;
    }
    // Far more than ASCII and Latin-1 fold.
    EXPECT_GT(changed, 1000);
}

} // namespace
