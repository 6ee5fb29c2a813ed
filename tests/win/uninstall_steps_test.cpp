#include "app/app_state.h"
#include "app/uninstall_steps.h"
#include "syslib/app_registration.h"
#include "syslib/paths.h"
#include "syslib/registry_core.h"
#include "tests/win/raw_registry.h"
#include "tests/win/waiting_program.h"

#include <windows.h>

#include <objbase.h>
#include <winternl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace uninstaller;
using testing_support::RunningCopy;

// Tests that fill AppInfo by hand use this key; those that go through LoadRecord or LoadAppInfo
// use the next one. Clear deletes both.
const wchar_t RecordPath[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmar Printing Steps Test";
// The record LoadAppInfo reads.
const wchar_t ProductRecordPath[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmar Printing";

// Missing parent folders are made first, since a file stream does not create them. The stream is a
// temporary, so the file is closed again when the statement ends and no handle of the test's own
// blocks a later delete.
void WriteFile(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "data";
}

// Any failure to open counts as absent, a refused access included. A registry link is followed to
// its target, so this cannot tell a link from the key it leads to.
bool KeyExists(HKEY hive, const std::wstring& path, REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Creates the missing keys along the path as well, and merely opens a key that exists. The 64-bit
// view is named so that a 32-bit build writes where the tests later look.
void CreateKey(HKEY hive, const std::wstring& path) {
    HKEY key = nullptr;
    RegCreateKeyExW(hive, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr,
                    &key, nullptr);
    RegCloseKey(key);
}

// Creates the key when it is not there yet. The size is in bytes and includes the terminator:
// "yes" is stored as (3 + 1) * 2 = 8 bytes, and an empty text still as 2.
void SetValue(HKEY hive, const std::wstring& path, const wchar_t* name, DWORD kind,
              const std::wstring& text) {
    HKEY key = nullptr;
    RegCreateKeyExW(hive, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr,
                    &key, nullptr);
    RegSetValueExW(key, name, 0, kind, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

// A sub-key whose name holds a zero: the Win32 calls cannot open it by name,
// so a tree delete through them fails, as it does for such keys on Windows.
class HiddenSubKey {
public:
    // The parent key must exist already. Its handle stays open for the object's life because the
    // sub-key is opened relative to it; the sub-key's own handle is closed at once, and the key
    // stays in the registry without it.
    explicit HiddenSubKey(const std::wstring& parent) {
        RegOpenKeyExW(HKEY_CURRENT_USER, parent.c_str(), 0, KEY_ALL_ACCESS, &FParent);
        HANDLE key = Open();
        FCreated = key != nullptr;
        CloseHandle(key);
    }
    // The sub-key has to go before the fixture's TearDown, whose tree delete would fail on it too.
    // A local object in the test body meets this order, since it is destroyed before TearDown
    // runs.
    ~HiddenSubKey() {
        if (HANDLE key = Open()) {
            NtFunction<NTSTATUS(NTAPI*)(HANDLE)>("NtDeleteKey")(key);
            CloseHandle(key);
        }
        RegCloseKey(FParent);
    }
    bool Created() const { return FCreated; }

private:
    // Looks the native call up by name. The library is loaded in every Windows process, so asking
    // for its module handle is enough and nothing has to be freed.
    template <typename TFunction>
    static TFunction NtFunction(const char* name) {
        return reinterpret_cast<TFunction>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
    }
    // Opened, or created when it is not there yet; nullptr when neither works.
    HANDLE Open() {
        using TCreate = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, ULONG,
                                         PUNICODE_STRING, ULONG, PULONG);
        // Three characters and no terminator. The native string carries its length in bytes, here
        // 6, so the zero in the middle is part of the name, whereas a Win32 call would stop after
        // the "a".
        wchar_t name[] = {L'a', L'\0', L'b'};
        UNICODE_STRING text{sizeof name, sizeof name, name};
        OBJECT_ATTRIBUTES attributes;
        InitializeObjectAttributes(&attributes, &text, 0, FParent, nullptr);
        HANDLE key = nullptr;
        // The same call opens an existing key or creates a missing one, which lets the constructor
        // and the destructor share it. Zero is the success status; any other value is taken as
        // failure.
        if (NtFunction<TCreate>("NtCreateKey")(&key, KEY_ALL_ACCESS, &attributes, 0, nullptr, 0,
                                               nullptr) != 0)
            return nullptr;
        return key;
    }
    HKEY FParent = nullptr;
    bool FCreated = false;
};

// Open as a running program keeps its files: they cannot be deleted meanwhile.
HANDLE HoldOpen(const fs::path& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                       nullptr);
}

// Numbers beside the steps' own do nothing.
void RunSteps(TRun& run) {
    for (int step = 0; step <= StepCount + 1; ++step)
        UninstallStep(run, step);
}

// What a run makes of its steps' outcomes: the first fault gives the reason, a
// refusal is remembered, and only a clean last step after no fault is a success.
TEST(RunOutcomes, FirstFaultGivesTheReasonAndOnlyACleanRunSucceeds) {
    using TOutcomes = std::vector<std::pair<TStep, TStepOutcome>>;
    const TStepOutcome ok = TStepOutcome::Ok(), skipped = TStepOutcome::Skipped();
    const TStep shortcut = TStep::ShortcutAndIdentity, folders = TStep::Folders,
                record = TStep::Record;
    const struct {
        const char* Label;
        TOutcomes Outcomes;
        bool Error, Success, Refused;
        std::wstring Reason;
    } cases[] = {
        {"clean", {{shortcut, ok}, {folders, ok}, {record, ok}}, false, true, false, L""},
        {"not at the record yet", {{shortcut, ok}, {folders, ok}}, false, false, false, L""},
        {"two failures",
         {{shortcut, TStepOutcome::Failed(L"a")},
          {folders, TStepOutcome::Failed(L"b")},
          {record, skipped}},
         true,
         false,
         false,
         L"a"},
        {"refused",
         {{shortcut, TStepOutcome::Refused(L"r")}, {folders, skipped}, {record, skipped}},
         true,
         false,
         true,
         L"r"},
        {"record fails",
         {{shortcut, ok}, {folders, ok}, {record, TStepOutcome::Failed(L"k")}},
         true,
         false,
         false,
         L"k"},
        {"a failure before a clean record",
         {{shortcut, TStepOutcome::Failed(L"a")}, {folders, ok}, {record, ok}},
         true,
         false,
         false,
         L"a"},
    };
    for (const auto& c : cases) {
        TRun run;
        for (const auto& [step, outcome] : c.Outcomes)
            run.Record(step, outcome);
        EXPECT_EQ(run.UninstallError, c.Error) << c.Label;
        EXPECT_EQ(run.UninstallSuccess, c.Success) << c.Label;
        EXPECT_EQ(run.RemovalRefused(), c.Refused) << c.Label;
        EXPECT_EQ(run.UninstallErrorReason(), c.Reason) << c.Label;
        EXPECT_EQ(run.OutcomeOf(record).has_value(), c.Outcomes.size() == 3) << c.Label;
    }
}

// What the outcomes so far leave the next step to do, in either mode: a
// failure lets the files go but keeps the record; a refusal ends it all.
TEST(RunOutcomes, OneRuleDecidesWhatEachStepDoes) {
    using TAction = TStepAction;
    const struct {
        const char* Label;
        std::vector<std::pair<TStep, TStepOutcome>> Before;
        TStep Next;
        TAction Expected;
    } cases[] = {
        {"first step", {}, TStep::ShortcutAndIdentity, TAction::Run},
        {"after a clean step",
         {{TStep::ShortcutAndIdentity, TStepOutcome::Ok()}},
         TStep::Folders,
         TAction::Run},
        {"files after a failed first step",
         {{TStep::ShortcutAndIdentity, TStepOutcome::Failed(L"held")}},
         TStep::Folders,
         TAction::Run},
        {"record after a failed first step",
         {{TStep::ShortcutAndIdentity, TStepOutcome::Failed(L"held")},
          {TStep::Folders, TStepOutcome::Ok()}},
         TStep::Record,
         TAction::Skip},
        {"record after failed files",
         {{TStep::ShortcutAndIdentity, TStepOutcome::Ok()},
          {TStep::Folders, TStepOutcome::Failed(L"left")}},
         TStep::Record,
         TAction::Skip},
        {"record after clean steps",
         {{TStep::ShortcutAndIdentity, TStepOutcome::Ok()}, {TStep::Folders, TStepOutcome::Ok()}},
         TStep::Record,
         TAction::Run},
        {"files after a refusal",
         {{TStep::ShortcutAndIdentity, TStepOutcome::Refused(L"r")}},
         TStep::Folders,
         TAction::End},
        {"record after a refusal of the files",
         {{TStep::ShortcutAndIdentity, TStepOutcome::Ok()},
          {TStep::Folders, TStepOutcome::Refused(L"r")}},
         TStep::Record,
         TAction::End},
    };
    for (const auto& c : cases) {
        TRun run;
        for (const auto& [step, outcome] : c.Before)
            run.Record(step, outcome);
        EXPECT_EQ(StepAction(run, c.Next), c.Expected) << c.Label;
    }
}

// An installation in the test prefix: folders, data, desktop shortcut and a
// record with sub-keys.
class UninstallSteps : public ::testing::Test {
protected:
    void SetUp() override {
        FRun = TRun{};
        FBase = fs::temp_directory_path() / L"velmar steps";
        Clear();
        FInstall = FBase / L"Velmar Printing";
        FData = FBase / L"AppData" / L"Velmar Printing";
        for (int i = 0; i < 30; ++i)
            WriteFile(FInstall / (L"sub" + std::to_wstring(i % 4)) /
                      (std::to_wstring(i) + L".dll"));
        WriteFile(FInstall / L"VelPrint.exe");
        SetFileAttributesW((FInstall / L"VelPrint.exe").c_str(), FILE_ATTRIBUTE_READONLY);
        WriteFile(FData / L"settings.ini");
        FShortcut = tesk::GetUserShellFolder(tesk::ufDesktop) + L"\\Velmar Printing.lnk";
        ASSERT_FALSE(FShortcut.empty());
        WriteFile(FShortcut);
        CreateKey(HKEY_CURRENT_USER, std::wstring(RecordPath) + L"\\Sub\\Deeper");

        FRun.AppInfo.AppName = L"Velmar Printing";
        FRun.AppInfo.InstallPath = FInstall.wstring() + L"\\";
        FRun.AppInfo.AppDataPath = FData.wstring();
        FRun.AppInfo.UserInstall = true;
        FRun.AppInfo.AppModelUninstallUnregister = true;
        FRun.AppInfo.RegistryRecord = RecordPath;
        FRun.AppInfo.RegistryHIVE = L"HKEY_CURRENT_USER";
        FRun.AppInfo.RemoveProgramData = true;
    }
    void TearDown() override { Clear(); }
    void Clear() {
        std::error_code ignored;
        SetFileAttributesW(FShortcut.c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove(FShortcut, ignored);
        for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
            for (const wchar_t* record : {RecordPath, ProductRecordPath})
                RegDeleteTreeW(hive, record);
        if (fs::exists(FBase))
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(FBase))
                SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(FBase, ignored);
    }
    // The product's own record, read as the program reads it at start.
    void LoadRecord(const std::wstring& installLocation, DWORD kind = REG_SZ) {
        SetValue(HKEY_CURRENT_USER, ProductRecordPath, L"InstallLocation", kind, installLocation);
        LoadAppInfo(FRun);
        FRun.AppInfo.AppDataPath = FData.wstring();
        FRecord = ProductRecordPath;
    }
    bool RecordExists() const { return KeyExists(HKEY_CURRENT_USER, FRecord, KEY_WOW64_64KEY); }
    // A refused run: it failed, and the shortcut, both folders and the record are all still there.
    void ExpectNothingTouched(const std::wstring& label) {
        EXPECT_TRUE(FRun.UninstallError) << label;
        EXPECT_FALSE(FRun.UninstallSuccess) << label;
        EXPECT_TRUE(FRun.RemovalRefused()) << label;
        EXPECT_TRUE(fs::exists(FShortcut)) << label;
        EXPECT_TRUE(fs::exists(FInstall / L"VelPrint.exe")) << label;
        EXPECT_TRUE(fs::exists(FData / L"settings.ini")) << label;
        EXPECT_TRUE(RecordExists()) << label;
    }
    // A run that had no folder to remove: the rest is removed all the same.
    void ExpectRestRemoved(const std::wstring& label) {
        EXPECT_FALSE(FRun.UninstallError) << label << ": " << FRun.UninstallErrorReason();
        EXPECT_TRUE(FRun.UninstallSuccess) << label;
        EXPECT_FALSE(fs::exists(FShortcut)) << label;
        EXPECT_FALSE(fs::exists(FData)) << label;
        EXPECT_FALSE(RecordExists()) << label;
    }
    TRun FRun;
    fs::path FBase, FInstall, FData;
    std::wstring FShortcut;
    std::wstring FRecord = RecordPath;
};

TEST_F(UninstallSteps, RemoveShortcutFoldersAndRecordWithItsSubKeys) {
    RunSteps(FRun);
    EXPECT_FALSE(FRun.UninstallError);
    EXPECT_TRUE(FRun.UninstallSuccess);
    EXPECT_FALSE(fs::exists(FShortcut));
    EXPECT_FALSE(fs::exists(FInstall));
    EXPECT_FALSE(fs::exists(FData));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, RecordPath, KEY_WOW64_64KEY));
}

TEST_F(UninstallSteps, KeepingProgramDataLeavesTheDataFolder) {
    FRun.AppInfo.RemoveProgramData = false;
    FRun.AppInfo.InstallPath = FInstall.wstring(); // stored without the trailing backslash
    RunSteps(FRun);
    EXPECT_TRUE(FRun.UninstallSuccess);
    EXPECT_FALSE(fs::exists(FInstall));
    EXPECT_TRUE(fs::exists(FData / L"settings.ini"));
}

TEST_F(UninstallSteps, MachineRecordIsDeletedFromThe64BitView) {
    CreateKey(HKEY_LOCAL_MACHINE, std::wstring(RecordPath) + L"\\Sub");
    FRun.AppInfo.UserInstall = false;
    FRun.AppInfo.RegistryHIVE = L"HKEY_LOCAL_MACHINE";
    RunSteps(FRun);
    EXPECT_TRUE(FRun.UninstallSuccess);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, RecordPath, KEY_WOW64_64KEY));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, RecordPath, KEY_WOW64_64KEY)) << "other hive kept";
}

TEST_F(UninstallSteps, FileInUseFailsTheRunAndKeepsTheRecordForARetry) {
    const fs::path held = FInstall / L"sub1" / L"1.dll";
    HANDLE handle = HoldOpen(held);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    RunSteps(FRun);
    EXPECT_TRUE(FRun.UninstallError);
    EXPECT_FALSE(FRun.UninstallSuccess);
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(FInstall / L"VelPrint.exe")) << "it shows the folder is the product's";
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, RecordPath, KEY_WOW64_64KEY));
    EXPECT_EQ(FRun.UninstallErrorReason(), L"\"" + held.wstring() + L"\" could not be deleted: " +
                                               tesk::SystemErrorText(ERROR_SHARING_VIOLATION));
    CloseHandle(handle);

    SetUp();
    RunSteps(FRun);
    EXPECT_TRUE(FRun.UninstallSuccess);
    EXPECT_FALSE(fs::exists(FInstall));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, RecordPath, KEY_WOW64_64KEY));
}

TEST_F(UninstallSteps, FileFreedShortlyAfterwardsIsStillRemoved) {
    // As the executable of the uninstaller that has just handed over to this copy.
    const fs::path held = FInstall / L"uninstaller.exe";
    WriteFile(held);
    HANDLE handle = HoldOpen(held);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    std::thread release([handle] {
        Sleep(700);
        CloseHandle(handle);
    });
    RunStep(FRun, TStep::Folders);
    release.join();
    EXPECT_FALSE(FRun.UninstallError);
    EXPECT_FALSE(fs::exists(FInstall));
}

TEST_F(UninstallSteps, UnsafeInstallLocationsDeleteNothing) {
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring profile = tesk::EnvironmentValue(L"USERPROFILE");
    const std::wstring locations[] = {
        L"C:\\",
        windows,
        profile,
        fs::path(profile).parent_path().wstring(),
        L"Velmar Printing",
        L"\\\\server\\share\\",
        FBase.wstring() + L"\\..\\..",
    };
    for (const std::wstring& location : locations) {
        SetUp();
        FRun.AppInfo.InstallPath = location;
        RunSteps(FRun);
        ExpectNothingTouched(location);
        EXPECT_NE(FRun.UninstallErrorReason(), L"") << location;
    }
}

TEST_F(UninstallSteps, UnsafeDataFolderIsRefusedBeforeAnythingIsTouched) {
    const std::wstring appData = tesk::EnvironmentValue(L"APPDATA");
    ASSERT_NE(appData, L"");
    const fs::path canary = fs::path(appData) / L"velmar steps canary.txt";
    WriteFile(canary);
    FRun.AppInfo.AppDataPath = appData;
    RunSteps(FRun);
    ExpectNothingTouched(appData);
    EXPECT_TRUE(fs::exists(canary));
    fs::remove(canary);
}

TEST_F(UninstallSteps, FolderThatIsNotTheProductsIsRefusedBeforeAnythingIsTouched) {
    const fs::path taxes = FBase / L"Taxes 2024";
    WriteFile(taxes / L"return.pdf");
    const fs::path fake = FBase / L"Velmar Printing Old";
    fs::create_directories(fake / L"VelPrint.exe"); // a folder, not the executable
    for (const fs::path& folder : {taxes, fake}) {
        FRun = TRun{};
        FRun.AppInfo.InstallPath = folder.wstring() + L"\\";
        FRun.AppInfo.AppName = L"Velmar Printing";
        FRun.AppInfo.AppDataPath = FData.wstring();
        FRun.AppInfo.UserInstall = true;
        FRun.AppInfo.RegistryRecord = RecordPath;
        FRun.AppInfo.RegistryHIVE = L"HKEY_CURRENT_USER";
        FRun.AppInfo.RemoveProgramData = true;
        RunSteps(FRun);
        ExpectNothingTouched(folder.wstring());
        EXPECT_TRUE(fs::exists(taxes / L"return.pdf"));
        EXPECT_TRUE(fs::is_directory(fake / L"VelPrint.exe"));
        EXPECT_EQ(FRun.UninstallErrorReason(),
                  L"The install folder \"" + folder.wstring() +
                      L"\\\" does not hold Velmar Printing: nothing was removed.");
    }
}

TEST_F(UninstallSteps, FolderIsTheProductsByItsExecutableOrByItsName) {
    const fs::path renamed = FBase / L"Printing Tools";
    const fs::path named = FBase / L"old" / L"VELMAR printing"; // beside no other copy
    for (const fs::path& folder : {renamed, named}) {
        SetUp();
        WriteFile(folder / (folder == named ? L"readme.txt" : L"VelPrint.exe"));
        FRun.AppInfo.InstallPath = folder.wstring();
        RunSteps(FRun);
        ExpectRestRemoved(folder.wstring());
        EXPECT_FALSE(fs::exists(folder)) << folder;
    }
}

TEST_F(UninstallSteps, LocationThatNamesNoFolderIsSkippedAndTheRestIsRemoved) {
    const fs::path file = FBase / L"Velmar Printing.txt";
    const std::wstring locations[] = {
        L"",
        file.wstring(),
        (FBase / L"Velmar Printing Gone").wstring() + L"\\",
    };
    for (const std::wstring& location : locations) {
        SetUp();
        WriteFile(file);
        FRun.AppInfo.InstallPath = location;
        RunSteps(FRun);
        ExpectRestRemoved(location);
        EXPECT_TRUE(fs::exists(file)) << location;
        EXPECT_TRUE(fs::exists(FInstall / L"VelPrint.exe")) << "not the record's folder";
    }
}

TEST_F(UninstallSteps, EmptyOrMissingRecordValueLetsTheRecordGo) {
    LoadRecord(L"");
    EXPECT_EQ(FRun.AppInfo.InstallPath, L"");
    EXPECT_EQ(FRun.AppInfo.ExeLocation, L"");
    RunSteps(FRun);
    ExpectRestRemoved(L"empty");

    SetUp();
    CreateKey(HKEY_CURRENT_USER, ProductRecordPath);
    LoadAppInfo(FRun);
    FRun.AppInfo.AppDataPath = FData.wstring();
    RunSteps(FRun);
    ExpectRestRemoved(L"missing");
}

TEST_F(UninstallSteps, QuotedAndExpandableRecordValuesNameTheFolder) {
    SetEnvironmentVariableW(L"VELMAR_STEPS_BASE", FBase.c_str());
    const struct {
        std::wstring Stored;
        DWORD Kind;
        std::wstring Expected;
    } cases[] = {
        {L"\"" + FInstall.wstring() + L"\\\"", REG_SZ, FInstall.wstring() + L"\\"},
        {L"%VELMAR_STEPS_BASE%\\Velmar Printing", REG_EXPAND_SZ, FInstall.wstring()},
        {L"\"%VELMAR_STEPS_BASE%\\Velmar Printing\"", REG_EXPAND_SZ, FInstall.wstring()},
    };
    for (const auto& c : cases) {
        SetUp();
        LoadRecord(c.Stored, c.Kind);
        EXPECT_EQ(FRun.AppInfo.InstallPath, c.Expected) << c.Stored;
        EXPECT_EQ(FRun.AppInfo.ExeLocation, (FInstall / L"VelPrint.exe").wstring()) << c.Stored;
        RunSteps(FRun);
        ExpectRestRemoved(c.Stored);
        EXPECT_FALSE(fs::exists(FInstall)) << c.Stored;
    }
    // Not of the expandable kind: the text is the folder's name as it stands.
    SetUp();
    LoadRecord(L"%VELMAR_STEPS_BASE%\\Velmar Printing");
    RunSteps(FRun);
    ExpectNothingTouched(L"REG_SZ with a variable");
    SetEnvironmentVariableW(L"VELMAR_STEPS_BASE", nullptr);
}

TEST_F(UninstallSteps, LocationsOfNoFolderFormAreRefusedWithNothingTouched) {
    const std::wstring install = FInstall.wstring();
    const struct {
        std::wstring Stored;
        std::wstring Fault;
    } cases[] = {
        {install + L"\\*", L"holds a wildcard"},
        {L"\"" + install + L"\\sub?\"", L"holds a wildcard"},
        {install + L":stream", L"names a stream"},
        {install + L"\\a|b", L"holds \"|\", which no folder name holds"},
        {L"Velmar Printing", L"is not an absolute path"},
    };
    for (const auto& c : cases) {
        SetUp();
        LoadRecord(c.Stored);
        RunSteps(FRun);
        ExpectNothingTouched(c.Stored);
        std::wstring shown = c.Stored;
        if (shown.front() == L'"')
            shown = shown.substr(1, shown.size() - 2);
        EXPECT_EQ(FRun.UninstallErrorReason(), L"The install location \"" + shown + L"\" " +
                                                   c.Fault + L": nothing was removed.");
    }
}

TEST_F(UninstallSteps, OverlongRecordValueIsReadAndRefused) {
    // The start of a real folder: cut at any length, the path must not reach it.
    const std::wstring stored = FInstall.wstring() + L"\\" + std::wstring(100 * 1024, L'a');
    LoadRecord(stored);
    EXPECT_EQ(FRun.AppInfo.InstallPath, stored);
    RunSteps(FRun);
    ExpectNothingTouched(L"100 KB");
    const std::wstring reason = FRun.UninstallErrorReason();
    EXPECT_EQ(reason.rfind(L"The install location \"" + FInstall.wstring(), 0), 0u) << reason;
    EXPECT_NE(reason.find(L"..." + std::wstring(129, L'a') +
                          L"\" is longer than 32,767 characters: nothing was removed."),
              std::wstring::npos)
        << reason;
    EXPECT_LT(reason.size(), 400u);
}

TEST_F(UninstallSteps, RecordThatStaysFailsTheRunWithItsReason) {
    HiddenSubKey hidden(RecordPath);
    ASSERT_TRUE(hidden.Created());
    RunSteps(FRun);
    EXPECT_TRUE(FRun.UninstallError);
    EXPECT_FALSE(FRun.UninstallSuccess);
    EXPECT_FALSE(fs::exists(FInstall)) << "the folders went before";
    EXPECT_TRUE(RecordExists());
    const std::wstring start = L"The uninstall record \"HKEY_CURRENT_USER\\" +
                               std::wstring(RecordPath) + L"\" could not be deleted: ";
    EXPECT_EQ(FRun.UninstallErrorReason().rfind(start, 0), 0u) << FRun.UninstallErrorReason();
    EXPECT_GT(FRun.UninstallErrorReason().size(), start.size()) << "the system's text follows";
}

TEST_F(UninstallSteps, LinkInTheRecordGoesAsALinkAndItsTargetStays) {
    const std::wstring canary = L"Software\\VelmarStepsCanary";
    CreateKey(HKEY_CURRENT_USER, canary + L"\\Inner");
    SetValue(HKEY_CURRENT_USER, canary, L"alive", REG_SZ, L"yes");
    testing_support::PlantRegistryLink(std::wstring(RecordPath) + L"\\Sub\\Link", canary);
    ASSERT_TRUE(KeyExists(HKEY_CURRENT_USER, std::wstring(RecordPath) + L"\\Sub\\Link\\Inner",
                          KEY_WOW64_64KEY))
        << "the link leads to the canary";
    RunSteps(FRun);
    EXPECT_TRUE(FRun.UninstallSuccess) << FRun.UninstallErrorReason();
    EXPECT_FALSE(testing_support::KeyExistsAsIs(HKEY_CURRENT_USER, RecordPath));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, canary + L"\\Inner", KEY_WOW64_64KEY));
    testing_support::DeleteKeyAsIs(HKEY_CURRENT_USER, RecordPath);
    testing_support::DeleteKeyAsIs(HKEY_CURRENT_USER, canary);
}

TEST_F(UninstallSteps, ShortcutThatCannotBeDeletedFailsTheRun) {
    HANDLE handle = HoldOpen(FShortcut);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_NO_THROW(RunStep(FRun, TStep::ShortcutAndIdentity));
    CloseHandle(handle);
    EXPECT_TRUE(FRun.UninstallError);
    const std::wstring start =
        L"The desktop shortcut \"" + FShortcut + L"\" could not be deleted: ";
    EXPECT_EQ(FRun.UninstallErrorReason().rfind(start, 0), 0u) << FRun.UninstallErrorReason();
    RunStep(FRun, TStep::Folders);
    RunStep(FRun, TStep::Record);
    EXPECT_FALSE(FRun.UninstallSuccess);
    EXPECT_FALSE(fs::exists(FInstall)) << "later steps still run";
    EXPECT_TRUE(RecordExists()) << "but the record stays";
}

TEST_F(UninstallSteps, ReadOnlyShortcutIsDeleted) {
    SetFileAttributesW(FShortcut.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    RunSteps(FRun);
    ExpectRestRemoved(L"read-only shortcut");
    EXPECT_FALSE(fs::exists(FInstall));
}

TEST_F(UninstallSteps, RunningProductRefusesTheRemovalBeforeAnythingIsTouched) {
    FRun.AppInfo.ExeLocation = (FInstall / L"VelPrint.exe").wstring();
    RunningCopy product(FRun.AppInfo.ExeLocation);
    RunningCopy upperCase(FInstall / L"sub0" / L"VELPRINT.EXE");
    RunningCopy elsewhere(FBase / L"Other Printing" / L"VelPrint.exe");
    ASSERT_TRUE(product.Running() && upperCase.Running() && elsewhere.Running());
    RunSteps(FRun);
    ExpectNothingTouched(L"running");
    EXPECT_TRUE(fs::exists(FInstall / L"sub3" / L"3.dll"));
    const auto [low, high] = std::minmax(product.Pid(), upperCase.Pid());
    EXPECT_EQ(FRun.UninstallErrorReason(), L"\"" + FRun.AppInfo.ExeLocation +
                                               L"\" is running (processes " + std::to_wstring(low) +
                                               L", " + std::to_wstring(high) +
                                               L"): close it and try again. Nothing was removed.");

    // Once the product has ended the same installation goes; a program of its
    // name outside the install folder is not the product.
    product.End();
    upperCase.End();
    const TAppInfo installation = FRun.AppInfo;
    FRun = TRun{};
    FRun.AppInfo = installation;
    RunSteps(FRun);
    ExpectRestRemoved(L"ended");
    EXPECT_FALSE(fs::exists(FInstall));
    EXPECT_TRUE(elsewhere.Running());
}

TEST_F(UninstallSteps, ReasonsNamePathsWithoutTheLongPathPrefix) {
    const fs::path taxes = FBase / L"Taxes 2024";
    WriteFile(taxes / L"return.pdf");
    FRun.AppInfo.InstallPath = L"\\\\?\\" + taxes.wstring();
    RunSteps(FRun);
    ExpectNothingTouched(L"not the product's");
    EXPECT_EQ(FRun.UninstallErrorReason(),
              L"The install folder \"" + taxes.wstring() +
                  L"\" does not hold Velmar Printing: nothing was removed.");

    SetUp();
    FRun.AppInfo.InstallPath = L"\\\\?\\" + FInstall.wstring() + L"\\";
    const fs::path held = FInstall / L"sub1" / L"1.dll";
    HANDLE handle = HoldOpen(held);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    RunSteps(FRun);
    CloseHandle(handle);
    EXPECT_TRUE(fs::exists(held));
    EXPECT_EQ(
        FRun.UninstallErrorReason().rfind(L"\"" + held.wstring() + L"\" could not be deleted: ", 0),
        0u)
        << FRun.UninstallErrorReason();
}

TEST_F(UninstallSteps, IdentityRegistrationOfAPerUserInstallIsRemoved) {
    tesk::TAppRegistration registration;
    registration.SetAppUserModelID(L"Velmar.Tests.Steps");
    registration.SetAppName(FRun.AppInfo.AppName);
    registration.SetAppExecutable(L"C:\\windows\\system32\\notepad.exe");
    registration.RegisterApp(false);
    ASSERT_TRUE(registration.Registered(false));

    FRun.AppInfo.AppModelID = L"Velmar.Tests.Steps";
    RunStep(FRun, TStep::ShortcutAndIdentity);
    EXPECT_FALSE(FRun.UninstallError);
    EXPECT_FALSE(registration.RegisteredAny());
    EXPECT_FALSE(fs::exists(registration.ShortcutPath(false)));
}

} // namespace
