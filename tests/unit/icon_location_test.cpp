/*
 * Checks that an icon location such as "app.exe,5" divides into a file name and an index, and that
 * text parses to a 32-bit integer or to nothing. When the text after the comma is no such integer,
 * the whole location stays the file name and the index is 0.
 */
#include "syslib/icon_location.h"

#include <gtest/gtest.h>

namespace {

TEST(IconLocation, SplitsAtTheLastCommaOfTheFileName) {
    struct Case {
        const wchar_t* location;
        const wchar_t* fileName;
        int index;
    };
    // A comma counts only behind the last slash or backslash, so C:\dir,1\app.exe stays whole.
    // Spaces around the number are dropped, while a space before the comma belongs to the name.
    const Case cases[] = {
        {L"C:\\Windows\\System32\\shell32.dll,-16", L"C:\\Windows\\System32\\shell32.dll", -16},
        {L"C:\\x\\app.exe", L"C:\\x\\app.exe", 0},
        {L"C:\\dir,1\\app.exe", L"C:\\dir,1\\app.exe", 0},
        {L"C:\\x\\app.exe, 3 ", L"C:\\x\\app.exe", 3},
        {L"C:\\x\\my app .exe ,2", L"C:\\x\\my app .exe ", 2},
        {L"C:\\x\\a,b.exe,$1F", L"C:\\x\\a,b.exe", 31},
        {L"C:\\x\\app.exe,0x10", L"C:\\x\\app.exe", 16},
        {L"C:\\x\\app.exe,abc", L"C:\\x\\app.exe,abc", 0},
        {L"C:\\x\\app.exe,", L"C:\\x\\app.exe,", 0},
        {L"C:\\x\\app.exe,99999999999", L"C:\\x\\app.exe,99999999999", 0},
        {L"app.exe,5", L"app.exe", 5},
        // the path before the comma stays as written
        {L"\\x.dll,1", L"\\x.dll", 1},
        {L"/x.dll,1", L"/x.dll", 1},
        {L"C:\\x.dll,1", L"C:\\x.dll", 1},
        {L"C:x.dll,1", L"C:x.dll", 1},
        {L"C:/x/a.dll,4", L"C:/x/a.dll", 4},
        {L"C:/dir,1/app.exe", L"C:/dir,1/app.exe", 0},
        {L"C:\\x\\\\a.dll,4", L"C:\\x\\\\a.dll", 4},
        {L"\\\\server\\share\\a.dll,-2", L"\\\\server\\share\\a.dll", -2},
        {L"", L"", 0},
    };
    for (const Case& c : cases) {
        // Both outputs start with values no case expects, so a result left unset fails the
        // comparison.
        std::wstring fileName = L"stale";
        int index = 42;
        tesk::SplitIconLocation(c.location, fileName, index);
        EXPECT_EQ(fileName, c.fileName) << c.location;
        EXPECT_EQ(index, c.index) << c.location;
    }
}

TEST(IconLocation, IntegerParseAcceptsSignsAndHexAndRejectsOverflow) {
    EXPECT_EQ(tesk::ParseInteger(L"-2147483648"), INT32_MIN);
    EXPECT_EQ(tesk::ParseInteger(L"2147483647"), INT32_MAX);
    EXPECT_EQ(tesk::ParseInteger(L"2147483648"), std::nullopt);
    // Hex covers all 32 bits as two's complement, whereas the decimal 2147483648 above is out of
    // range.
    EXPECT_EQ(tesk::ParseInteger(L"$FFFFFFFF"), -1);
    EXPECT_EQ(tesk::ParseInteger(L"+7"), 7);
    EXPECT_EQ(tesk::ParseInteger(L"-"), std::nullopt);
    EXPECT_EQ(tesk::ParseInteger(L"0x"), std::nullopt);
    EXPECT_EQ(tesk::ParseInteger(L"1 2"), std::nullopt);
}

} // namespace
