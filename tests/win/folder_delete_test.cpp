#include "syslib/folder_delete.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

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
// Started through Wine's start program, never from this process: once this
// process has started a Unix program, Wine here may see a screen of 0 x 0
// pixels, and every window made later shrinks to the smallest window size.
void RunHostTool(const wchar_t* tool, std::initializer_list<fs::path> paths) {
    std::wstring command = L"start.exe /unix " + std::wstring(tool);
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

// Waits until the host has made the link.
bool WaitForLink(const fs::path& link) {
    for (int i = 0; i < 500; ++i, Sleep(10))
        if (GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES)
            return true;
    return false;
}

// A Unix symbolic link made by the host, as an installer or a user on the
// Linux side would make it; `relative` stores the target relative to the link.
bool PlantHostLink(const fs::path& link, const fs::path& target, bool relative = false) {
    RunHostTool(relative ? L"/bin/ln -sr" : L"/bin/ln -s", {target, link});
    return WaitForLink(link);
}

// The Windows path of a Unix path of the host.
fs::path WindowsPathOfHost(const std::string& unixPath) {
    using TDosName = wchar_t*(CDECL*)(const char*);
    const auto dosName = reinterpret_cast<TDosName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    wchar_t* name = dosName(unixPath.c_str());
    fs::path path = name ? fs::path(name) : fs::path();
    HeapFree(GetProcessHeap(), 0, name);
    return path;
}

// A folder of the host outside the Wine prefix: beside it, below the run's
// own scratch folder.
fs::path OutsideThePrefix(const wchar_t* name) {
    char* unix = WineUnixName()(fs::temp_directory_path().c_str());
    std::string path = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    const size_t prefix = path.rfind("/prefix/");
    if (prefix == std::string::npos)
        return {};
    return WindowsPathOfHost(path.substr(0, prefix)) / name;
}

std::string ReadText(const fs::path& path) {
    std::ifstream file(path);
    std::string text;
    std::getline(file, text);
    return text;
}

// A directory link: under Wine a Unix symbolic link, which Wine shows as a
// directory carrying the reparse-point attribute.
bool PlantDirectoryLink(const fs::path& link, const fs::path& target) {
    if (!WineUnixName())
        return CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
    return PlantHostLink(link, target) &&
           (GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Paths of any length.
std::wstring Long(const fs::path& path) {
    return L"\\\\?\\" + fs::absolute(path).wstring();
}

bool Exists(const std::wstring& longPath) {
    return GetFileAttributesW(longPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void CreateFileAt(const std::wstring& longPath) {
    HANDLE file = CreateFileW(longPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << longPath.size();
    CloseHandle(file);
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
            RunHostTool(L"/bin/rm -rf", {FRoot});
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

    tesk::TFolderDeleteResult result;
    EXPECT_NO_THROW(result = tesk::DeleteFolderTree(tree.wstring()));
    ASSERT_EQ(result.LeftCount, 1u);
    ASSERT_EQ(result.Left.size(), 1u);
    EXPECT_EQ(result.Left[0].Path, tree.wstring() + L"\\sub\\held.txt");
    EXPECT_FALSE(result.Left[0].IsLink);
    EXPECT_EQ(result.Left[0].Error, unsigned(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(fs::exists(tree / L"sub" / L"held.txt"));
    EXPECT_FALSE(fs::exists(tree / L"sub" / L"free too.txt"));
    EXPECT_FALSE(fs::exists(tree / L"free.txt"));
    EXPECT_FALSE(fs::exists(tree / L"other"));
    CloseHandle(held);

    EXPECT_EQ(tesk::DeleteFolderTree(tree.wstring()).LeftCount, 0u);
    EXPECT_FALSE(fs::exists(tree));
}

// The files of a folder are shared out among threads: every one is taken
// once, and every one that stays is reported once, past the listed ones too.
TEST_F(FolderDelete, ReportsEachFileThatStaysInALargeFolderOnce) {
    const fs::path tree = FRoot / L"large";
    std::vector<HANDLE> held;
    std::vector<std::wstring> expected;
    for (int i = 0; i < 400; ++i) {
        const fs::path file = tree / (L"file " + std::to_wstring(i));
        WriteFile(file);
        if (i % 4 != 0)
            continue;
        held.push_back(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
        ASSERT_NE(held.back(), INVALID_HANDLE_VALUE);
        expected.push_back(file.wstring());
    }

    const tesk::TFolderDeleteResult result = tesk::DeleteFolderTree(tree.wstring());
    for (HANDLE handle : held)
        CloseHandle(handle);
    EXPECT_EQ(result.LeftCount, expected.size());
    ASSERT_EQ(result.Left.size(), tesk::TFolderDeleteResult::MaxListed);
    std::vector<std::wstring> reported;
    for (const tesk::TLeftItem& item : result.Left) {
        EXPECT_EQ(item.Error, unsigned(ERROR_SHARING_VIOLATION)) << item.Path;
        reported.push_back(item.Path);
    }
    std::sort(reported.begin(), reported.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(std::adjacent_find(reported.begin(), reported.end()), reported.end());
    EXPECT_TRUE(std::includes(expected.begin(), expected.end(), reported.begin(), reported.end()));
    size_t remaining = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(tree)) {
        EXPECT_TRUE(std::binary_search(expected.begin(), expected.end(), entry.path().wstring()))
            << entry.path();
        ++remaining;
    }
    EXPECT_EQ(remaining, expected.size());
}

// What stays is reported in the order the walk meets it, whichever thread
// met it: a folder's files as listed, then its folders in turn, a folder
// that cannot go after what it held.
TEST_F(FolderDelete, ReportsWhatStaysInTheOrderTheWalkMeetsIt) {
    const fs::path tree = FRoot / L"ordered";
    std::vector<HANDLE> held;
    std::vector<fs::path> kept;
    const auto hold = [&](const fs::path& path, DWORD flags) {
        held.push_back(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, flags, nullptr));
        kept.push_back(path);
    };
    for (const wchar_t* folder : {L"", L"a", L"a\\deep", L"b", L"c", L"c\\busy\\inner"})
        for (int i = 0; i < 24; ++i) {
            const fs::path file = tree / folder / (L"file " + std::to_wstring(i));
            WriteFile(file);
            if (i % 7 == 3)
                hold(file, 0);
        }
    fs::create_directories(tree / L"b" / L"busy");
    hold(tree / L"b" / L"busy", FILE_FLAG_BACKUP_SEMANTICS);
    for (HANDLE handle : held)
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);

    // The expected order, by a listing of the same folders.
    std::vector<std::wstring> expected;
    const auto walk = [&](const auto& self, const fs::path& folder) -> void {
        std::vector<fs::path> folders;
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW((folder / L"*").c_str(), &found);
        ASSERT_NE(search, INVALID_HANDLE_VALUE);
        do {
            const fs::path path = folder / found.cFileName;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (found.cFileName[0] != L'.')
                    folders.push_back(path);
            } else if (std::find(kept.begin(), kept.end(), path) != kept.end()) {
                expected.push_back(path.wstring());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
        for (const fs::path& below : folders) {
            self(self, below);
            if (std::find(kept.begin(), kept.end(), below) != kept.end())
                expected.push_back(below.wstring());
        }
    };
    walk(walk, tree);
    ASSERT_EQ(expected.size(), kept.size());

    const tesk::TFolderDeleteResult result = tesk::DeleteFolderTree(tree.wstring());
    for (HANDLE handle : held)
        CloseHandle(handle);
    std::vector<std::wstring> reported;
    for (const tesk::TLeftItem& item : result.Left)
        reported.push_back(item.Path);
    EXPECT_EQ(reported, expected);
    EXPECT_EQ(result.LeftCount, expected.size());
    EXPECT_FALSE(fs::exists(tree / L"a" / L"deep" / L"file 0"));
}

TEST_F(FolderDelete, NeverEntersOrRemovesTheTargetOfADirectoryLink) {
    const fs::path outside = FRoot / L"outside";
    WriteFile(outside / L"precious.txt", "keep me");
    const fs::path emptyOutside = FRoot / L"empty outside";
    fs::create_directories(emptyOutside);
    const fs::path tree = FRoot / L"install";
    WriteFile(tree / L"VelPrint.exe");
    ASSERT_TRUE(PlantDirectoryLink(tree / L"linked", outside));
    WriteFile(tree / L"sub" / L"beside the link.txt");
    ASSERT_TRUE(PlantDirectoryLink(tree / L"sub" / L"linked empty", emptyOutside));
    const fs::path linkedRoot = FRoot / L"linked root";
    ASSERT_TRUE(PlantDirectoryLink(linkedRoot, outside));

    const tesk::TFolderDeleteResult inTree = tesk::DeleteFolderTree(tree.wstring());
    const tesk::TFolderDeleteResult asRoot = tesk::DeleteFolderTree(linkedRoot.wstring());
    EXPECT_FALSE(fs::exists(tree / L"VelPrint.exe"));
    EXPECT_FALSE(fs::exists(tree / L"sub" / L"beside the link.txt"));
    // Wine cannot remove a link from the Windows side: it stays, and so does
    // the folder holding it, for the caller to see that something remains.
    EXPECT_EQ(Exists(Long(tree / L"linked")), WineUnixName() != nullptr);
    EXPECT_TRUE(fs::is_directory(emptyOutside));
    EXPECT_EQ(ReadText(outside / L"precious.txt"), "keep me");
    if (WineUnixName()) {
        // Reported as links, each where the listing found it.
        ASSERT_EQ(inTree.Left.size(), 2u);
        EXPECT_EQ(inTree.Left[0].Path + inTree.Left[1].Path,
                  (tree / L"linked").wstring() + (tree / L"sub" / L"linked empty").wstring());
        ASSERT_EQ(asRoot.Left.size(), 1u);
        EXPECT_EQ(asRoot.Left[0].Path, linkedRoot.wstring());
        for (const tesk::TLeftItem& item : {inTree.Left[0], inTree.Left[1], asRoot.Left[0]})
            EXPECT_TRUE(item.IsLink && item.IsFolder) << item.Path;
    } else {
        EXPECT_EQ(inTree.LeftCount + asRoot.LeftCount, 0u);
    }
}

// Under Wine a file link opens as its target, and deleting through that
// handle deletes the target: the links must stay, be reported, and every
// target keep its content and its read-only state.
TEST_F(FolderDelete, LeavesFileLinksThatLeadElsewhereAndTheirTargetsAlone) {
    if (!WineUnixName())
        GTEST_SKIP() << "the links are made by the host";
    const fs::path outside = OutsideThePrefix(L"folder delete outside");
    ASSERT_FALSE(outside.empty());
    fs::create_directories(outside);
    const fs::path hostFile = outside / L"host file.txt";
    WriteFile(hostFile, "host");
    const fs::path victim = FRoot / L"victim";
    WriteFile(victim / L"notes.txt", "victim");
    WriteFile(victim / L"locked.txt", "locked");
    SetFileAttributesW((victim / L"locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    const fs::path tree = FRoot / L"install";
    WriteFile(tree / L"bin" / L"beside.dll");
    WriteFile(tree / L"bin" / L"real.txt", "real");
    struct TLink {
        fs::path Link, Target;
        bool Relative;
    };
    const TLink links[] = {
        {tree / L"bin" / L"notes.txt", hostFile, false}, // out of the prefix
        {tree / L"bin" / L"relative.txt", victim / L"notes.txt",
         true},                                                   // into C:\ by a relative target
        {tree / L"read-only.txt", victim / L"locked.txt", false}, // listed as read-only
        {tree / L"VelPrint.exe", victim / L"notes.txt", false},   // one kept for last
        {tree / L"bin" / L"same folder.txt", tree / L"bin" / L"real.txt", true},
    };
    for (const TLink& link : links)
        ASSERT_TRUE(PlantHostLink(link.Link, link.Target, link.Relative)) << link.Link;

    const tesk::TFolderDeleteResult result =
        tesk::DeleteFolderTree(tree.wstring(), {L"velprint.exe"});
    EXPECT_EQ(ReadText(hostFile), "host");
    EXPECT_EQ(ReadText(victim / L"notes.txt"), "victim");
    EXPECT_EQ(ReadText(victim / L"locked.txt"), "locked");
    EXPECT_TRUE(GetFileAttributesW((victim / L"locked.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(fs::exists(tree / L"bin" / L"beside.dll"));
    EXPECT_FALSE(fs::exists(tree / L"bin" / L"real.txt")) << "deleted under its own name";
    // The one kept for last waits for a folder with nothing else left.
    std::vector<std::wstring> reported;
    for (const tesk::TLeftItem& item : result.Left) {
        // Met after its target went under its own name, the link leads nowhere.
        const bool dangling = item.Path == (tree / L"bin" / L"same folder.txt").wstring();
        EXPECT_TRUE((item.IsLink || dangling) && !item.IsFolder) << item.Path << item.Error;
        reported.push_back(item.Path);
    }
    std::sort(reported.begin(), reported.end());
    const std::vector<std::wstring> expected = {
        (tree / L"bin" / L"notes.txt").wstring(), (tree / L"bin" / L"relative.txt").wstring(),
        (tree / L"bin" / L"same folder.txt").wstring(), (tree / L"read-only.txt").wstring()};
    EXPECT_EQ(reported, expected);
    EXPECT_EQ(result.LeftCount, expected.size());
    RunHostTool(L"/bin/rm -rf", {outside});
}

// The named files go only once nothing else is left beside them: a run that
// fails half-way keeps them, and a later one removes them with the rest.
TEST_F(FolderDelete, KeepsTheLastFilesUntilEverythingElseHasGone) {
    const fs::path tree = FRoot / L"Some Product";
    WriteFile(tree / L"VelPrint.exe");
    WriteFile(tree / L"Uninstall.exe");
    SetFileAttributesW((tree / L"Uninstall.exe").c_str(), FILE_ATTRIBUTE_READONLY);
    WriteFile(tree / L"sub" / L"VelPrint.exe"); // not directly in the folder
    WriteFile(tree / L"sub" / L"held.txt");
    const std::vector<std::wstring> last = {L"velprint.EXE", L"uninstall.exe"};
    HANDLE held = CreateFileW((tree / L"sub" / L"held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    const tesk::TFolderDeleteResult failed = tesk::DeleteFolderTree(tree.wstring(), last);
    EXPECT_TRUE(fs::exists(tree / L"VelPrint.exe"));
    EXPECT_TRUE(fs::exists(tree / L"Uninstall.exe"));
    EXPECT_FALSE(fs::exists(tree / L"sub" / L"VelPrint.exe"));
    ASSERT_EQ(failed.Left.size(), 1u) << "the kept files are no failure";
    EXPECT_EQ(failed.Left[0].Path, (tree / L"sub" / L"held.txt").wstring());
    CloseHandle(held);

    EXPECT_EQ(tesk::DeleteFolderTree(tree.wstring(), last).LeftCount, 0u);
    EXPECT_FALSE(fs::exists(tree));
}

// The count of what is there follows no link; the delete reports what it
// removed as it goes, the files that stay not among them, and ends with the total.
TEST_F(FolderDelete, CountsFilesAndReportsThoseRemovedUpToTheTotal) {
    const fs::path tree = FRoot / L"counted";
    for (int i = 0; i < 300; ++i)
        WriteFile(tree / (L"part " + std::to_wstring(i % 3)) / (std::to_wstring(i) + L".dat"));
    WriteFile(tree / L"held.txt");
    WriteFile(FRoot / L"outside" / L"a.txt");
    WriteFile(FRoot / L"outside" / L"b.txt");
    ASSERT_TRUE(PlantHostLink(tree / L"link", FRoot / L"outside"));
    EXPECT_EQ(tesk::CountFolderFiles(tree.wstring()), 301u) << "the link's files are not counted";
    EXPECT_EQ(tesk::CountFolderFiles((FRoot / L"none").wstring()), 0u);

    HANDLE held = CreateFileW((tree / L"held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::atomic<std::size_t> reports{0}, highest{0}, last{0};
    tesk::TFolderDeleteControl control;
    control.Progress = [&](std::size_t removed) {
        ++reports;
        last = removed;
        std::size_t seen = highest.load();
        while (removed > seen && !highest.compare_exchange_weak(seen, removed)) {
        }
    };
    const tesk::TFolderDeleteResult result = tesk::DeleteFolderTree(tree.wstring(), {}, control);
    CloseHandle(held);
    EXPECT_FALSE(result.Cancelled);
    EXPECT_TRUE(std::any_of(result.Left.begin(), result.Left.end(), [&](const auto& item) {
        return item.Path == (tree / L"held.txt").wstring();
    }));
    EXPECT_EQ(last.load(), 300u) << "the last report is the total";
    EXPECT_EQ(highest.load(), 300u);
    EXPECT_GT(reports.load(), 1u) << "reported as the files go";
    EXPECT_LT(reports.load(), 300u / 8) << "not for every file";
    EXPECT_TRUE(fs::exists(FRoot / L"outside" / L"a.txt"));
}

// Once cancelled, no further file is touched and no folder goes; what stayed
// is no failure of the delete.
TEST_F(FolderDelete, CancelStopsAfterTheFilesInHand) {
    const fs::path tree = FRoot / L"cancelled";
    constexpr std::size_t files = 600;
    for (std::size_t i = 0; i < files; ++i)
        WriteFile(tree / (L"part " + std::to_wstring(i % 6)) / (std::to_wstring(i) + L".dat"));
    std::atomic<bool> cancel{false};
    std::atomic<std::size_t> last{0};
    tesk::TFolderDeleteControl control;
    control.Cancel = &cancel;
    control.Progress = [&](std::size_t removed) {
        last = removed;
        if (removed >= 64)
            cancel = true;
    };
    const tesk::TFolderDeleteResult result = tesk::DeleteFolderTree(tree.wstring(), {}, control);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(result.LeftCount, 0u);
    const std::size_t remaining = tesk::CountFolderFiles(tree.wstring());
    EXPECT_EQ(remaining + last.load(), files) << "the last report tells what went";
    EXPECT_GE(remaining, files - 64 - 8) << "a few files in hand at most";
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(fs::exists(tree / (L"part " + std::to_wstring(i)))) << "no folder went";
}

TEST_F(FolderDelete, RemovesAnEmptyFolderOnly) {
    const fs::path empty = FRoot / L"empty";
    fs::create_directories(empty);
    const fs::path full = FRoot / L"full";
    WriteFile(full / L"other product" / L"settings.ini");
    EXPECT_TRUE(tesk::RemoveEmptyFolder(empty.wstring() + L"\\"));
    EXPECT_FALSE(fs::exists(empty));
    EXPECT_FALSE(tesk::RemoveEmptyFolder(full.wstring()));
    EXPECT_TRUE(fs::exists(full / L"other product" / L"settings.ini"));
    EXPECT_FALSE(tesk::RemoveEmptyFolder((FRoot / L"missing").wstring()));
    // A link to an empty folder: neither the link nor its target goes.
    const fs::path target = FRoot / L"empty target";
    fs::create_directories(target);
    ASSERT_TRUE(PlantDirectoryLink(FRoot / L"link", target));
    EXPECT_FALSE(tesk::RemoveEmptyFolder((FRoot / L"link").wstring()));
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_TRUE(Exists(Long(FRoot / L"link")));
}

// Swaps one of two folders for a link to another as soon as the delete has
// begun to empty the other, then writes down which was emptied first and
// how much of it was left at that moment. A Unix tool: Wine's own rename
// of a link moves the link's target.
const char* const SwapScript = R"(import os, sys, time
_, a, b, target, moved, result = sys.argv
def count(folder):
    try:
        return len(os.listdir(folder))
    except OSError:
        return -1
full = [count(a), count(b)]
open(result + '.ready', 'w').close()
deadline = time.time() + 60
while time.time() < deadline:
    for first in (0, 1):
        if count((a, b)[first]) < full[first]:
            other = (b, a)[first]
            os.rename(other, moved)
            os.symlink(target, other)
            with open(result + '.tmp', 'w') as f:
                f.write('%d %d' % (first, count((a, b)[first])))
            os.rename(result + '.tmp', result)
            sys.exit()
)";

bool WaitFor(const fs::path& path) {
    for (int i = 0; i < 2000 && !fs::exists(path); ++i)
        Sleep(10);
    return fs::exists(path);
}

// The delete opens each folder relative to the handle of the one above and
// checks it by its own handle; a folder listed as plain and swapped for a
// link before it is entered must not lead out of the tree. The two large
// folders are listed together; the one left for later is swapped while the
// delete empties the other.
TEST_F(FolderDelete, DoesNotFollowAFolderSwappedForALinkAfterTheListing) {
    if (!WineUnixName())
        GTEST_SKIP() << "the swap is made by a tool of Wine's host";
    const fs::path outside = FRoot / L"outside";
    WriteFile(outside / L"precious.txt", "keep me");
    const fs::path tree = FRoot / L"install";
    const fs::path big[2] = {tree / L"big a", tree / L"big b"};
    for (const fs::path& folder : big) {
        fs::create_directories(folder);
        for (int i = 0; i < 1500; ++i)
            CreateFileAt(Long(folder / (L"file " + std::to_wstring(i))));
    }
    const fs::path script = FRoot / L"swap.py";
    std::ofstream(script) << SwapScript;
    const fs::path result = FRoot / L"swapped";
    const fs::path ready = FRoot / L"swapped.ready";
    RunHostTool(L"/usr/bin/python3",
                {script, big[0], big[1], outside, FRoot / L"moved away", result});
    ASSERT_TRUE(WaitFor(ready));

    tesk::DeleteFolderTree(tree.wstring());
    ASSERT_TRUE(WaitFor(result));
    int emptiedFirst = -1;
    int leftInFirst = -1;
    std::ifstream(result) >> emptiedFirst >> leftInFirst;

    ASSERT_TRUE(emptiedFirst == 0 || emptiedFirst == 1);
    ASSERT_GT(leftInFirst, 0) << "the swap came too late to be a test";
    EXPECT_EQ(ReadText(outside / L"precious.txt"), "keep me");
    EXPECT_FALSE(fs::exists(big[emptiedFirst]));
}

// Deeper than the handles the delete keeps open, so that it comes back to
// folders it has to reopen, with folders still waiting in them, and longer
// than any path limit.
TEST_F(FolderDelete, RemovesTreesDeeperThanItKeepsHandlesFor) {
    const std::wstring tree = Long(FRoot / L"deep");
    std::wstring level = tree;
    std::vector<std::wstring> levels;
    CreateDirectoryW(level.c_str(), nullptr);
    for (int i = 0; i < 300; ++i) {
        level += L"\\d" + std::to_wstring(i);
        ASSERT_TRUE(CreateDirectoryW(level.c_str(), nullptr)) << level.size();
        levels.push_back(level);
        CreateFileAt(level + L"\\file");
        if (i % 40 == 0) {
            CreateDirectoryW((level + L"\\side").c_str(), nullptr);
            CreateFileAt(level + L"\\side\\file");
        }
    }
    ASSERT_GT(level.size(), 1000u);
    SetFileAttributesW((levels[200] + L"\\file").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(levels[150].c_str(), FILE_ATTRIBUTE_READONLY);
    const std::wstring heldPath = levels[250] + L"\\file";
    HANDLE held = CreateFileW(heldPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    tesk::DeleteFolderTree(tree);
    EXPECT_TRUE(Exists(heldPath));
    EXPECT_FALSE(Exists(levels[251]));
    for (size_t i = 0; i < levels.size(); i += 10) {
        EXPECT_FALSE(Exists(levels[i] + L"\\side")) << i;
        EXPECT_EQ(Exists(levels[i] + L"\\file"), i == 250) << i;
    }
    CloseHandle(held);

    tesk::DeleteFolderTree(tree);
    EXPECT_FALSE(Exists(tree));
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
