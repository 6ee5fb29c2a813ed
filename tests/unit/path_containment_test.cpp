#include "syslib/path_containment.h"

#include <gtest/gtest.h>

namespace {

// The system's answers for a machine with one short name: full paths come back as they
// are, "PROGRA~1" is "Program Files".
const tesk::TPathSpelling Spelling = {
    [](const std::wstring& path) { return path; },
    [](std::wstring path) {
        const std::wstring shortName = L"PROGRA~1";
        const std::size_t at = path.find(shortName);
        if (at != std::wstring::npos)
            path.replace(at, shortName.size(), L"Program Files");
        return path;
    },
};

TEST(PathContainment, JudgesTheSpellingsOfTheSamePlaceAlike) {
    const struct {
        const wchar_t* Path;
        const wchar_t* Folder;
        bool Inside;
    } cases[] = {
        {L"\\\\?\\UNC\\server\\share\\Velmar\\u.exe", L"\\\\server\\share\\velmar", true},
        {L"\\\\?\\unc\\server\\share\\Velmar\\u.exe", L"//server/share/Velmar/", true},
        {L"\\\\server\\share\\Velmar\\u.exe", L"\\\\?\\Unc\\server\\share", true},
        {L"\\\\?\\c:\\Apps\\u.exe", L"C:\\apps", true},
        {L"C:\\PROGRA~1\\Velmar\\u.exe", L"c:\\program files\\Velmar\\", true},
        {L"C:\\Apps\\\u00c4rger\\u.exe", L"C:\\APPS\\\u00e4RGER", true},
        {L"C:\\Apps\\u.exe", L"C:\\Apps\\u.exe", false}, // nothing lies inside itself
        {L"C:\\Apps2\\u.exe", L"C:\\Apps", false},
        {L"\\\\server\\share2\\u.exe", L"\\\\server\\share", false},
        {L"\\\\?\\unc\\server\\share\\u.exe", L"unc\\server\\share", false}, // relative
        {L"\\\\?\\\\\\?\\\\??\\ ", L"\\\\?\\\\\\?\\", false},                // a second prefix
        {L"\\\\?\\UNC\\?\\ \\\\?\\C:", L"\\\\?\\UNC\\?\\ ", false},          // no server
        {L"\\\\.\\C:\\Apps\\u.exe", L"\\\\.\\C:\\Apps", false}, // devices are not judged
        {L"C:\\Apps\\u.exe", L"", false},
        {L"C:\\Apps\\u.exe", L"Apps", false},
        {L"Apps\\u.exe", L"C:\\Apps", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::PathLiesInside(c.Path, c.Folder, Spelling), c.Inside)
            << c.Path << " in " << c.Folder;
}

} // namespace
