#include "syslib/folder_delete.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const char* text = "data") {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

using TUnixName = char*(CDECL*)(const wchar_t*);

// Wine's own path translation; absent on Windows.
TUnixName WineUnixName() {
    return reinterpret_cast<TUnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
}

// Starts a Unix tool of Wine's host on Windows paths. Wine does not let a
// Windows process wait for a Unix one: callers poll for the tool's effect.
void RunHostTool(const wchar_t* tool, std::initializer_list<fs::path> paths) {
    std::wstring command = tool;
    for (const fs::path& path : paths) {
        char* name = WineUnixName()(fs::absolute(path).c_str());
        command += L" \"";
        for (const char* c = name; c && *c; ++c)
            command += static_cast<wchar_t>(static_cast<unsigned char>(*c));
        command += L"\"";
        HeapFree(GetProcessHeap(), 0, name);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        return;
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
}

// A directory link: under Wine a Unix symbolic link, which Wine shows as a
// directory carrying the reparse-point attribute.
bool PlantDirectoryLink(const fs::path& link, const fs::path& target) {
    if (!WineUnixName())
        return CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
    RunHostTool(L"Z:\\bin\\ln -s", {target, link});
    for (int i = 0; i < 500; ++i, Sleep(10)) {
        const DWORD attributes = GetFileAttributesW(link.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES)
            return attributes & FILE_ATTRIBUTE_REPARSE_POINT;
    }
    return false;
}

class FolderDelete : public ::testing::Test {
protected:
    void SetUp() override {
        FRoot = fs::temp_directory_path() / L"folder delete test";
        Clear();
        fs::create_directories(FRoot);
    }
    void TearDown() override { Clear(); }
    void Clear() {
        // Wine cannot remove a link through the Windows side.
        if (WineUnixName()) {
            if (!fs::exists(FRoot))
                return;
            RunHostTool(L"Z:\\bin\\rm -rf", {FRoot});
            for (int i = 0; i < 1000 && fs::exists(FRoot); ++i)
                Sleep(10);
            return;
        }
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(FRoot, ignored))
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(FRoot, ignored);
    }
    fs::path FRoot;
};

TEST_F(FolderDelete, RemovesNestedTreeWithReadOnlyAndHiddenItems) {
    const fs::path tree = FRoot / L"Velmar Printing";
    WriteFile(tree / L"VelPrint.exe");
    WriteFile(tree / L"a" / L"b" / L"c" / L"deep file.txt");
    WriteFile(tree / L"a" / L"read-only.dll");
    SetFileAttributesW((tree / L"a" / L"read-only.dll").c_str(), FILE_ATTRIBUTE_READONLY);
    WriteFile(tree / L"hidden.dat");
    SetFileAttributesW((tree / L"hidden.dat").c_str(),
                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
    fs::create_directories(tree / L"empty");
    fs::create_directories(tree / L"locked folder");
    SetFileAttributesW((tree / L"locked folder").c_str(), FILE_ATTRIBUTE_READONLY);
    // Deeper than the classic path limit.
    std::wstring deep = L"\\\\?\\" + tree.wstring();
    for (int i = 0; i < 30; ++i) {
        deep += L"\\long folder name " + std::to_wstring(i);
        CreateDirectoryW(deep.c_str(), nullptr);
    }
    ASSERT_GT(deep.size(), 600u);
    HANDLE file =
        CreateFileW((deep + L"\\x.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);

    tesk::DeleteFolderTree(tree.wstring() + L"\\");
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_TRUE(fs::exists(FRoot));
}

TEST_F(FolderDelete, SkipsFilesInUseAndRemovesEverythingElse) {
    const fs::path tree = FRoot / L"in use";
    WriteFile(tree / L"free.txt");
    WriteFile(tree / L"sub" / L"held.txt");
    WriteFile(tree / L"sub" / L"free too.txt");
    WriteFile(tree / L"other" / L"free.txt");
    HANDLE held = CreateFileW((tree / L"sub" / L"held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    EXPECT_NO_THROW(tesk::DeleteFolderTree(tree.wstring()));
    EXPECT_TRUE(fs::exists(tree / L"sub" / L"held.txt"));
    EXPECT_FALSE(fs::exists(tree / L"sub" / L"free too.txt"));
    EXPECT_FALSE(fs::exists(tree / L"free.txt"));
    EXPECT_FALSE(fs::exists(tree / L"other"));
    CloseHandle(held);

    tesk::DeleteFolderTree(tree.wstring());
    EXPECT_FALSE(fs::exists(tree));
}

TEST_F(FolderDelete, NeverEntersOrRemovesTheTargetOfADirectoryLink) {
    const fs::path outside = FRoot / L"outside";
    WriteFile(outside / L"precious.txt", "keep me");
    const fs::path emptyOutside = FRoot / L"empty outside";
    fs::create_directories(emptyOutside);
    const fs::path tree = FRoot / L"install";
    WriteFile(tree / L"VelPrint.exe");
    ASSERT_TRUE(PlantDirectoryLink(tree / L"linked", outside));
    fs::create_directories(tree / L"sub");
    ASSERT_TRUE(PlantDirectoryLink(tree / L"sub" / L"linked empty", emptyOutside));
    const fs::path linkedRoot = FRoot / L"linked root";
    ASSERT_TRUE(PlantDirectoryLink(linkedRoot, outside));

    tesk::DeleteFolderTree(tree.wstring());
    tesk::DeleteFolderTree(linkedRoot.wstring());
    EXPECT_FALSE(fs::exists(tree / L"VelPrint.exe"));
    EXPECT_TRUE(fs::is_directory(emptyOutside));
    std::ifstream kept(outside / L"precious.txt");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "keep me");
}

TEST_F(FolderDelete, RaisesOnlyForUnusablePaths) {
    WriteFile(FRoot / L"a file");
    const std::wstring unusable[] = {
        L"",
        (FRoot / L"a<b").wstring(),
        (FRoot / L"a\tb").wstring(),
        (FRoot / L"x:y").wstring(),
        (FRoot / L"a file").wstring(),
        (FRoot / L"missing").wstring(),
    };
    for (const std::wstring& path : unusable)
        EXPECT_THROW(tesk::DeleteFolderTree(path), std::invalid_argument) << path;
    EXPECT_TRUE(fs::exists(FRoot / L"a file"));
}

} // namespace
