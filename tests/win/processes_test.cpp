#include "syslib/processes.h"
#include "tests/win/waiting_program.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

using tesk::TProcess;

using WaitingChild = testing_support::WaitingProgram;

// The result points into the list, so the list must outlive it and stay unchanged. A PID that is
// not there gives null.
const TProcess* Find(const std::vector<TProcess>& list, int pid) {
    auto found =
        std::find_if(list.begin(), list.end(), [&](const TProcess& p) { return p.PID == pid; });
    return found == list.end() ? nullptr : &*found;
}

TEST(Processes, ListDescribesEveryRunningCopyAndKillEndsOne) {
    WaitingChild first;
    WaitingChild second;
    ASSERT_NE(first.Pid(), 0);
    ASSERT_NE(second.Pid(), 0);

    const std::vector<TProcess> list = tesk::GetProcessList();
    const TProcess* self = Find(list, static_cast<int>(GetCurrentProcessId()));
    ASSERT_NE(self, nullptr);
    wchar_t ownPath[MAX_PATH];
    GetModuleFileNameW(nullptr, ownPath, MAX_PATH);
    // Compares the files themselves, as the same path may be spelled in different ways.
    EXPECT_TRUE(std::filesystem::equivalent(self->FileName, ownPath));
    EXPECT_EQ(self->Module, std::filesystem::path(ownPath).filename().wstring());
    EXPECT_GE(self->Threads, 1);

    const TProcess* a = Find(list, first.Pid());
    const TProcess* b = Find(list, second.Pid());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Two copies of one program have separate entries with the same module name, told apart by
    // PID.
    EXPECT_EQ(a->Module, b->Module);
    EXPECT_EQ(a->ParentPID, static_cast<int>(GetCurrentProcessId()));
    EXPECT_EQ(_wcsicmp(std::filesystem::path(a->FileName).filename().c_str(), L"cmd.exe"), 0)
        << a->FileName;

    a->KillProcess();
    // KillProcess may return before the process is gone, so the child gets up to 15 seconds.
    EXPECT_TRUE(first.EndsWithin(15000));
    EXPECT_FALSE(second.EndsWithin(0)) << "only the named PID ends";
    // The earlier list is a snapshot and would still show the first child. Its handle is open
    // here, yet an ended process must not be listed.
    const std::vector<TProcess> after = tesk::GetProcessList();
    EXPECT_EQ(Find(after, first.Pid()), nullptr);
    EXPECT_NE(Find(after, second.Pid()), nullptr);
}

// A file named like the system's tool, in the current folder, must not run in its place.
TEST(Processes, KillUsesTheSystemsTaskKillNotOnePlantedInTheCurrentFolder) {
    namespace fs = std::filesystem;
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const fs::path folder = fs::temp_directory_path() / L"velmar planted";
    fs::create_directories(folder);
    // Any program that ends nothing will do.
    fs::copy_file(fs::path(self).parent_path() / L"tools" / L"timeout.exe",
                  folder / L"taskkill.exe", fs::copy_options::overwrite_existing);
    WaitingChild child;
    TProcess process;
    // The PID is the only field filled in, so killing must not depend on the others.
    process.PID = child.Pid();
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    SetCurrentDirectoryW(folder.c_str());
    process.KillProcess();
    // Restored before any check, so that a failure does not affect later tests, and because
    // Windows does not remove a folder that is current.
    SetCurrentDirectoryW(previous);
    // Had the planted program run, the child would survive the wait and this would be false; its
    // destructor then ends it.
    const bool ended = child.EndsWithin(15000);
    EXPECT_TRUE(ended);
    std::error_code ignored; // the prefix is thrown away after the run
    fs::remove_all(folder, ignored);
}

TEST(Processes, TaskKillGetsThePidInQuotesAndForceOnlyToKill) {
    EXPECT_EQ(tesk::TaskKillParameters(4711, false), L"/PID \"4711\"");
    EXPECT_EQ(tesk::TaskKillParameters(4711, true), L"/PID \"4711\" /F");
    // Zero gets no special treatment in the text.
    EXPECT_EQ(tesk::TaskKillParameters(0, true), L"/PID \"0\" /F");
}

TEST(Processes, IconsComeOnlyFromExistingFiles) {
    wchar_t ownPath[MAX_PATH];
    GetModuleFileNameW(nullptr, ownPath, MAX_PATH);

    TProcess missing;
    // FileName is an ordinary field, so icons can be asked for without a live process.
    missing.FileName = L"C:\\nowhere\\absent.exe";
    EXPECT_EQ(missing.GetIcon(), nullptr);

    TProcess shell;
    shell.FileName = L"C:\\windows\\system32\\shell32.dll";
    std::unique_ptr<tesk::TIcon> icon = shell.GetIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->Empty());
    EXPECT_TRUE(icon->Transparent);

    tesk::TIcon target;
    // A location is a path, a comma and an icon index. A missing file returns false and leaves the
    // target as it was.
    EXPECT_FALSE(tesk::ExtractIconFromLocation(L"C:\\nowhere\\absent.exe,1", target));
    EXPECT_TRUE(target.Empty()) << "a missing file leaves the icon alone";
    const std::wstring shell32 = L"C:\\windows\\system32\\shell32.dll";
    // Windows' own icon functions read a negative number as a resource ID; here it selects the
    // first icon instead.
    EXPECT_TRUE(tesk::ExtractIconFromLocation(shell32 + L",-4", target)) << "negative means 0";
    EXPECT_FALSE(target.Empty());
    // An existing file counts even when it holds no icon of its own.
    EXPECT_TRUE(tesk::ExtractIconFromLocation(std::wstring(ownPath), target));
}

TEST(Processes, SavedIconFileLoadsBackWithItsSize) {
    tesk::TIcon icon;
    ASSERT_TRUE(tesk::ExtractIconFromLocation(L"C:\\windows\\system32\\shell32.dll,3", icon));
    ICONINFO info{};
    // GetIconInfo hands out bitmaps that the caller must delete, here and for the loaded icon
    // below.
    ASSERT_TRUE(GetIconInfo(icon.Handle(), &info));
    BITMAP shape{};
    GetObjectW(info.hbmMask, sizeof(shape), &shape);
    DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    // The deleted handle is tested only for null. Without a colour bitmap the mask holds two
    // images stacked, so 64 rows mean an icon 32 high.
    const int height = info.hbmColor ? shape.bmHeight : shape.bmHeight / 2;

    const std::filesystem::path file = std::filesystem::temp_directory_path() / L"saved-icon.ico";
    icon.SaveToFile(file.wstring());
    HICON loaded = static_cast<HICON>(
        LoadImageW(nullptr, file.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
    ASSERT_NE(loaded, nullptr);
    ICONINFO back{};
    ASSERT_TRUE(GetIconInfo(loaded, &back));
    BITMAP backShape{};
    GetObjectW(back.hbmColor ? back.hbmColor : back.hbmMask, sizeof(backShape), &backShape);
    EXPECT_EQ(backShape.bmWidth, shape.bmWidth);
    EXPECT_EQ(backShape.bmHeight, height);
    DeleteObject(back.hbmMask);
    if (back.hbmColor)
        DeleteObject(back.hbmColor);
    DestroyIcon(loaded);
    std::filesystem::remove(file);

    // With no icon to write, saving must throw and not leave an empty file without notice.
    tesk::TIcon empty;
    EXPECT_THROW(empty.SaveToFile(file.wstring()), std::runtime_error);
}

} // namespace
