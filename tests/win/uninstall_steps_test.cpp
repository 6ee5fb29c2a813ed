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

namespace {

namespace fs = std::filesystem;
using namespace uninstaller;

const wchar_t RecordPath[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmar Printing Steps Test";
// The record LoadAppInfo reads.
const wchar_t ProductRecordPath[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmar Printing";

void WriteFile(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "data";
}

bool KeyExists(HKEY hive, const std::wstring& path, REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void CreateKey(HKEY hive, const std::wstring& path) {
    HKEY key = nullptr;
    RegCreateKeyExW(hive, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr,
                    &key, nullptr);
    RegCloseKey(key);
}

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
    explicit HiddenSubKey(const std::wstring& parent) {
        RegOpenKeyExW(HKEY_CURRENT_USER, parent.c_str(), 0, KEY_ALL_ACCESS, &FParent);
        HANDLE key = Open();
        FCreated = key != nullptr;
        CloseHandle(key);
    }
    ~HiddenSubKey() {
        if (HANDLE key = Open()) {
            NtFunction<NTSTATUS(NTAPI*)(HANDLE)>("NtDeleteKey")(key);
            CloseHandle(key);
        }
        RegCloseKey(FParent);
    }
    bool Created() const { return FCreated; }

private:
    template <typename TFunction>
    static TFunction NtFunction(const char* name) {
        return reinterpret_cast<TFunction>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
    }
    // Opened, or created when it is not there yet; nullptr when neither works.
    HANDLE Open() {
        using TCreate = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, ULONG,
                                         PUNICODE_STRING, ULONG, PULONG);
        wchar_t name[] = {L'a', L'\0', L'b'};
        UNICODE_STRING text{sizeof name, sizeof name, name};
        OBJECT_ATTRIBUTES attributes;
        InitializeObjectAttributes(&attributes, &text, 0, FParent, nullptr);
        HANDLE key = nullptr;
        if (NtFunction<TCreate>("NtCreateKey")(&key, KEY_ALL_ACCESS, &attributes, 0, nullptr, 0,
                                               nullptr) != 0)
            return nullptr;
        return key;
    }
    HKEY FParent = nullptr;
    bool FCreated = false;
};

// The command interpreter copied to the path and run from there until it is ended.
class RunningCopy : public testing_support::WaitingProgram {
public:
    explicit RunningCopy(const fs::path& program) : WaitingProgram(Copied(program)) {}

private:
    static std::wstring Copied(const fs::path& program) {
        fs::create_directories(program.parent_path());
        SetFileAttributesW(program.c_str(), FILE_ATTRIBUTE_NORMAL);
        wchar_t system[MAX_PATH];
        GetSystemDirectoryW(system, MAX_PATH);
        CopyFileW((std::wstring(system) + L"\\cmd.exe").c_str(), program.c_str(), FALSE);
        return program.wstring();
    }
};

// Open as a running program keeps its files: they cannot be deleted meanwhile.
HANDLE HoldOpen(const fs::path& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                       nullptr);
}

void RunSteps() {
    for (int step = 0; step <= 4; ++step)
        UninstallStep(step);
}

// An installation in the test prefix: folders, data, desktop shortcut and a
// record with sub-keys.
class UninstallSteps : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppState();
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

        AppInfo.AppName = L"Velmar Printing";
        AppInfo.InstallPath = FInstall.wstring() + L"\\";
        AppInfo.AppDataPath = FData.wstring();
        AppInfo.UserInstall = true;
        AppInfo.AppModelUninstallUnregister = true;
        AppInfo.RegistryRecord = RecordPath;
        AppInfo.RegistryHIVE = L"HKEY_CURRENT_USER";
        AppInfo.RemoveProgramData = true;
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
        LoadAppInfo();
        AppInfo.AppDataPath = FData.wstring();
        FRecord = ProductRecordPath;
    }
    bool RecordExists() const { return KeyExists(HKEY_CURRENT_USER, FRecord, KEY_WOW64_64KEY); }
    // A refused run: it failed, and the shortcut, both folders and the record are all still there.
    void ExpectNothingTouched(const std::wstring& label) {
        EXPECT_TRUE(UninstallError) << label;
        EXPECT_FALSE(UninstallSuccess) << label;
        EXPECT_TRUE(RemovalRefused) << label;
        EXPECT_TRUE(fs::exists(FShortcut)) << label;
        EXPECT_TRUE(fs::exists(FInstall / L"VelPrint.exe")) << label;
        EXPECT_TRUE(fs::exists(FData / L"settings.ini")) << label;
        EXPECT_TRUE(RecordExists()) << label;
    }
    // A run that had no folder to remove: the rest is removed all the same.
    void ExpectRestRemoved(const std::wstring& label) {
        EXPECT_FALSE(UninstallError) << label << ": " << UninstallErrorReason;
        EXPECT_TRUE(UninstallSuccess) << label;
        EXPECT_FALSE(fs::exists(FShortcut)) << label;
        EXPECT_FALSE(fs::exists(FData)) << label;
        EXPECT_FALSE(RecordExists()) << label;
    }
    fs::path FBase, FInstall, FData;
    std::wstring FShortcut;
    std::wstring FRecord = RecordPath;
};

TEST_F(UninstallSteps, RemoveShortcutFoldersAndRecordWithItsSubKeys) {
    RunSteps();
    EXPECT_FALSE(UninstallError);
    EXPECT_TRUE(UninstallSuccess);
    EXPECT_FALSE(fs::exists(FShortcut));
    EXPECT_FALSE(fs::exists(FInstall));
    EXPECT_FALSE(fs::exists(FData));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, RecordPath, KEY_WOW64_64KEY));
}

TEST_F(UninstallSteps, KeepingProgramDataLeavesTheDataFolder) {
    AppInfo.RemoveProgramData = false;
    AppInfo.InstallPath = FInstall.wstring(); // stored without the trailing backslash
    RunSteps();
    EXPECT_TRUE(UninstallSuccess);
    EXPECT_FALSE(fs::exists(FInstall));
    EXPECT_TRUE(fs::exists(FData / L"settings.ini"));
}

TEST_F(UninstallSteps, MachineRecordIsDeletedFromThe64BitView) {
    CreateKey(HKEY_LOCAL_MACHINE, std::wstring(RecordPath) + L"\\Sub");
    AppInfo.UserInstall = false;
    AppInfo.RegistryHIVE = L"HKEY_LOCAL_MACHINE";
    RunSteps();
    EXPECT_TRUE(UninstallSuccess);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, RecordPath, KEY_WOW64_64KEY));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, RecordPath, KEY_WOW64_64KEY)) << "other hive kept";
}

TEST_F(UninstallSteps, FileInUseFailsTheRunAndKeepsTheRecordForARetry) {
    const fs::path held = FInstall / L"sub1" / L"1.dll";
    HANDLE handle = HoldOpen(held);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    RunSteps();
    EXPECT_TRUE(UninstallError);
    EXPECT_FALSE(UninstallSuccess);
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(FInstall / L"VelPrint.exe")) << "it shows the folder is the product's";
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, RecordPath, KEY_WOW64_64KEY));
    EXPECT_EQ(UninstallErrorReason, L"\"" + held.wstring() + L"\" could not be deleted: " +
                                        tesk::SystemErrorText(ERROR_SHARING_VIOLATION));
    CloseHandle(handle);

    ResetAppState();
    SetUp();
    RunSteps();
    EXPECT_TRUE(UninstallSuccess);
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
    UninstallStep(2);
    release.join();
    EXPECT_FALSE(UninstallError);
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
        ResetAppState();
        SetUp();
        AppInfo.InstallPath = location;
        RunSteps();
        ExpectNothingTouched(location);
        EXPECT_NE(UninstallErrorReason, L"") << location;
    }
}

TEST_F(UninstallSteps, UnsafeDataFolderIsRefusedBeforeAnythingIsTouched) {
    const std::wstring appData = tesk::EnvironmentValue(L"APPDATA");
    ASSERT_NE(appData, L"");
    const fs::path canary = fs::path(appData) / L"velmar steps canary.txt";
    WriteFile(canary);
    AppInfo.AppDataPath = appData;
    RunSteps();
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
        ResetAppState();
        AppInfo.InstallPath = folder.wstring() + L"\\";
        AppInfo.AppName = L"Velmar Printing";
        AppInfo.AppDataPath = FData.wstring();
        AppInfo.UserInstall = true;
        AppInfo.RegistryRecord = RecordPath;
        AppInfo.RegistryHIVE = L"HKEY_CURRENT_USER";
        AppInfo.RemoveProgramData = true;
        RunSteps();
        ExpectNothingTouched(folder.wstring());
        EXPECT_TRUE(fs::exists(taxes / L"return.pdf"));
        EXPECT_TRUE(fs::is_directory(fake / L"VelPrint.exe"));
        EXPECT_EQ(UninstallErrorReason,
                  L"The install folder \"" + folder.wstring() +
                      L"\\\" does not hold Velmar Printing: nothing was removed.");
    }
}

TEST_F(UninstallSteps, FolderIsTheProductsByItsExecutableOrByItsName) {
    const fs::path renamed = FBase / L"Printing Tools";
    const fs::path named = FBase / L"old" / L"VELMAR printing"; // beside no other copy
    for (const fs::path& folder : {renamed, named}) {
        ResetAppState();
        SetUp();
        WriteFile(folder / (folder == named ? L"readme.txt" : L"VelPrint.exe"));
        AppInfo.InstallPath = folder.wstring();
        RunSteps();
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
        ResetAppState();
        SetUp();
        WriteFile(file);
        AppInfo.InstallPath = location;
        RunSteps();
        ExpectRestRemoved(location);
        EXPECT_TRUE(fs::exists(file)) << location;
        EXPECT_TRUE(fs::exists(FInstall / L"VelPrint.exe")) << "not the record's folder";
    }
}

TEST_F(UninstallSteps, EmptyOrMissingRecordValueLetsTheRecordGo) {
    LoadRecord(L"");
    EXPECT_EQ(AppInfo.InstallPath, L"");
    EXPECT_EQ(AppInfo.ExeLocation, L"");
    RunSteps();
    ExpectRestRemoved(L"empty");

    SetUp();
    CreateKey(HKEY_CURRENT_USER, ProductRecordPath);
    LoadAppInfo();
    AppInfo.AppDataPath = FData.wstring();
    RunSteps();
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
        ResetAppState();
        SetUp();
        LoadRecord(c.Stored, c.Kind);
        EXPECT_EQ(AppInfo.InstallPath, c.Expected) << c.Stored;
        EXPECT_EQ(AppInfo.ExeLocation, (FInstall / L"VelPrint.exe").wstring()) << c.Stored;
        RunSteps();
        ExpectRestRemoved(c.Stored);
        EXPECT_FALSE(fs::exists(FInstall)) << c.Stored;
    }
    // Not of the expandable kind: the text is the folder's name as it stands.
    ResetAppState();
    SetUp();
    LoadRecord(L"%VELMAR_STEPS_BASE%\\Velmar Printing");
    RunSteps();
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
        ResetAppState();
        SetUp();
        LoadRecord(c.Stored);
        RunSteps();
        ExpectNothingTouched(c.Stored);
        std::wstring shown = c.Stored;
        if (shown.front() == L'"')
            shown = shown.substr(1, shown.size() - 2);
        EXPECT_EQ(UninstallErrorReason, L"The install location \"" + shown + L"\" " + c.Fault +
                                            L": nothing was removed.");
    }
}

TEST_F(UninstallSteps, OverlongRecordValueIsReadAndRefused) {
    // The start of a real folder: cut at any length, the path must not reach it.
    const std::wstring stored = FInstall.wstring() + L"\\" + std::wstring(100 * 1024, L'a');
    LoadRecord(stored);
    EXPECT_EQ(AppInfo.InstallPath, stored);
    RunSteps();
    ExpectNothingTouched(L"100 KB");
    const std::wstring reason = UninstallErrorReason;
    EXPECT_EQ(reason.rfind(L"The install location \"" + FInstall.wstring(), 0), 0u) << reason;
    EXPECT_NE(reason.find(L"...\" is longer than 32,767 characters: nothing was removed."),
              std::wstring::npos)
        << reason;
    EXPECT_LT(reason.size(), 400u);
}

TEST_F(UninstallSteps, RecordThatStaysFailsTheRunWithItsReason) {
    HiddenSubKey hidden(RecordPath);
    ASSERT_TRUE(hidden.Created());
    RunSteps();
    EXPECT_TRUE(UninstallError);
    EXPECT_FALSE(UninstallSuccess);
    EXPECT_FALSE(fs::exists(FInstall)) << "the folders went before";
    EXPECT_TRUE(RecordExists());
    const std::wstring start = L"The uninstall record \"HKEY_CURRENT_USER\\" +
                               std::wstring(RecordPath) + L"\" could not be deleted: ";
    EXPECT_EQ(UninstallErrorReason.rfind(start, 0), 0u) << UninstallErrorReason;
    EXPECT_GT(UninstallErrorReason.size(), start.size()) << "the system's text follows";
}

TEST_F(UninstallSteps, LinkInTheRecordGoesAsALinkAndItsTargetStays) {
    const std::wstring canary = L"Software\\VelmarStepsCanary";
    CreateKey(HKEY_CURRENT_USER, canary + L"\\Inner");
    SetValue(HKEY_CURRENT_USER, canary, L"alive", REG_SZ, L"yes");
    testing_support::PlantRegistryLink(std::wstring(RecordPath) + L"\\Sub\\Link", canary);
    ASSERT_TRUE(KeyExists(HKEY_CURRENT_USER, std::wstring(RecordPath) + L"\\Sub\\Link\\Inner",
                          KEY_WOW64_64KEY))
        << "the link leads to the canary";
    RunSteps();
    EXPECT_TRUE(UninstallSuccess) << UninstallErrorReason;
    EXPECT_FALSE(testing_support::KeyExistsAsIs(HKEY_CURRENT_USER, RecordPath));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, canary + L"\\Inner", KEY_WOW64_64KEY));
    testing_support::DeleteKeyAsIs(HKEY_CURRENT_USER, RecordPath);
    testing_support::DeleteKeyAsIs(HKEY_CURRENT_USER, canary);
}

TEST_F(UninstallSteps, ShortcutThatCannotBeDeletedFailsTheRun) {
    HANDLE handle = HoldOpen(FShortcut);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_NO_THROW(UninstallStep(1));
    CloseHandle(handle);
    EXPECT_TRUE(UninstallError);
    const std::wstring start =
        L"The desktop shortcut \"" + FShortcut + L"\" could not be deleted: ";
    EXPECT_EQ(UninstallErrorReason.rfind(start, 0), 0u) << UninstallErrorReason;
    UninstallStep(2);
    UninstallStep(3);
    EXPECT_FALSE(UninstallSuccess);
    EXPECT_FALSE(fs::exists(FInstall)) << "later steps still run";
}

TEST_F(UninstallSteps, ReadOnlyShortcutIsDeleted) {
    SetFileAttributesW(FShortcut.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    RunSteps();
    ExpectRestRemoved(L"read-only shortcut");
    EXPECT_FALSE(fs::exists(FInstall));
}

TEST_F(UninstallSteps, RunningProductRefusesTheRemovalBeforeAnythingIsTouched) {
    AppInfo.ExeLocation = (FInstall / L"VelPrint.exe").wstring();
    RunningCopy product(AppInfo.ExeLocation);
    RunningCopy upperCase(FInstall / L"sub0" / L"VELPRINT.EXE");
    RunningCopy elsewhere(FBase / L"Other Printing" / L"VelPrint.exe");
    ASSERT_TRUE(product.Running() && upperCase.Running() && elsewhere.Running());
    RunSteps();
    ExpectNothingTouched(L"running");
    EXPECT_TRUE(fs::exists(FInstall / L"sub3" / L"3.dll"));
    const auto [low, high] = std::minmax(product.Pid(), upperCase.Pid());
    EXPECT_EQ(UninstallErrorReason, L"\"" + AppInfo.ExeLocation + L"\" is running (processes " +
                                        std::to_wstring(low) + L", " + std::to_wstring(high) +
                                        L"): close it and try again. Nothing was removed.");

    // Once the product has ended the same installation goes; a program of its
    // name outside the install folder is not the product.
    product.End();
    upperCase.End();
    const TAppInfo installation = AppInfo;
    ResetAppState();
    AppInfo = installation;
    RunSteps();
    ExpectRestRemoved(L"ended");
    EXPECT_FALSE(fs::exists(FInstall));
    EXPECT_TRUE(elsewhere.Running());
}

TEST_F(UninstallSteps, ReasonsNamePathsWithoutTheLongPathPrefix) {
    const fs::path taxes = FBase / L"Taxes 2024";
    WriteFile(taxes / L"return.pdf");
    AppInfo.InstallPath = L"\\\\?\\" + taxes.wstring();
    RunSteps();
    ExpectNothingTouched(L"not the product's");
    EXPECT_EQ(UninstallErrorReason, L"The install folder \"" + taxes.wstring() +
                                        L"\" does not hold Velmar Printing: nothing was removed.");

    ResetAppState();
    SetUp();
    AppInfo.InstallPath = L"\\\\?\\" + FInstall.wstring() + L"\\";
    const fs::path held = FInstall / L"sub1" / L"1.dll";
    HANDLE handle = HoldOpen(held);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    RunSteps();
    CloseHandle(handle);
    EXPECT_TRUE(fs::exists(held));
    EXPECT_EQ(UninstallErrorReason.rfind(L"\"" + held.wstring() + L"\" could not be deleted: ", 0),
              0u)
        << UninstallErrorReason;
}

TEST_F(UninstallSteps, IdentityRegistrationOfAPerUserInstallIsRemoved) {
    tesk::TAppRegistration registration;
    registration.SetAppUserModelID(L"Velmar.Tests.Steps");
    registration.SetAppName(AppInfo.AppName);
    registration.SetAppExecutable(L"C:\\windows\\system32\\notepad.exe");
    registration.RegisterApp(false);
    ASSERT_TRUE(registration.Registered(false));

    AppInfo.AppModelID = L"Velmar.Tests.Steps";
    UninstallStep(1);
    EXPECT_FALSE(UninstallError);
    EXPECT_FALSE(registration.RegisteredAny());
    EXPECT_FALSE(fs::exists(registration.ShortcutPath(false)));
}

} // namespace
