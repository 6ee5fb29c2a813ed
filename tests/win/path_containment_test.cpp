/*
 * Checks that PathLiesInside judges whether a file lies below a folder by the place meant and not
 * by the spelling. One test creates a real folder tree and tries many spellings of it; the other
 * passes very long paths that exist nowhere on disk.
 */
#include "syslib/path_containment.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Works in place on the counted buffer and also converts letters beyond ASCII, which the folder
// name needs.
std::wstring Upper(std::wstring text) {
    CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::wstring ForwardSlashes(std::wstring text) {
    for (wchar_t& c : text)
        if (c == L'\\')
            c = L'/';
    return text;
}

TEST(PathContainment, TheSameFolderIsRecognisedUnderEverySpelling) {
    const fs::path base = fs::temp_directory_path() / L"Velmar Contain";
    const fs::path folder = base / L"\u00c4rger Ordner mit langem Namen";
    const fs::path self = folder / L"bin" / L"uninstaller.exe";
    // The tree has to exist, because Windows can give a short name only for a path that is really
    // there.
    fs::create_directories(self.parent_path());
    std::ofstream(self) << "image";
    const std::wstring f = folder.wstring();
    wchar_t shortName[MAX_PATH] = L"";
    GetShortPathNameW(f.c_str(), shortName, MAX_PATH);
    ASSERT_NE(std::wstring(shortName), f) << "the test needs a short name that differs";

    // Inside tells whether the executable lies anywhere below Folder. The executable's own path is
    // no folder around it, and an empty or relative one contains nothing.
    const struct {
        std::wstring Folder;
        bool Inside;
    } cases[] = {
        {f, true},
        {f + L"\\", true},
        {Upper(f), true}, // "\u00c4" against "\u00e4" too
        {ForwardSlashes(f) + L"/", true},
        {(base / L"bin" / L".." / L"." / folder.filename()).wstring(), true},
        {shortName, true},
        {L"\\\\?\\" + f, true},
        {base.wstring(), true}, // anywhere below
        {f + L"\\bin", true},
        {f.substr(0, f.size() - 3), false}, // a prefix of the name is another folder
        {f + L" 2", false},
        {self.wstring(), false},
        {(folder / L"bin" / L"other").wstring(), false},
        {L"", false},
        {L"Velmar Contain", false}, // relative: it would depend on the current folder
        {L"Q:\\" + folder.filename().wstring(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::PathLiesInside(self.wstring(), c.Folder), c.Inside) << c.Folder;
    // The executable's own path may be spelled oddly too.
    EXPECT_TRUE(tesk::PathLiesInside(ForwardSlashes(Upper(self.wstring())), f));
    fs::remove_all(base);
}

TEST(PathContainment, LongAndHugePathsAreJudgedWithoutFault) {
    // The deep path goes far past MAX_PATH and must still match. The 100000 characters below
    // exceed even the roughly 32767 that Windows accepts, and must give a plain false.
    const std::wstring deep = L"C:\\velmar\\" + std::wstring(2000, L'a') + L"\\u.exe";
    EXPECT_TRUE(tesk::PathLiesInside(deep, L"C:\\velmar"));
    EXPECT_FALSE(
        tesk::PathLiesInside(L"C:\\velmar\\u.exe", L"C:\\velmar\\" + std::wstring(100000, L'~')));
}

} // namespace
