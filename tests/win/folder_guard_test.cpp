#include "syslib/folder_guard.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives an empty string when the lookup fails. The no-verify flag asks for the path even if the
// folder is not on disk.
std::wstring KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path)
        result = path;
    // The system allocates the string and the caller frees it, after a failed lookup too; a null
    // pointer is accepted.
    CoTaskMemFree(path);
    return result;
}

std::wstring WindowsFolder() {
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    return windows;
}

// Every path the known folder manager gives, asked one after the other.
std::vector<std::wstring> ListedOneByOne() {
    std::vector<std::wstring> paths;
    IKnownFolderManager* manager = nullptr;
    if (FAILED(CoCreateInstance(CLSID_KnownFolderManager, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&manager))))
        return paths;
    KNOWNFOLDERID* ids = nullptr;
    UINT count = 0;
    if (SUCCEEDED(manager->GetFolderIds(&ids, &count)) && ids) {
        for (UINT i = 0; i < count; ++i) {
            IKnownFolder* known = nullptr;
            PWSTR path = nullptr;
            if (SUCCEEDED(manager->GetFolder(ids[i], &known)) &&
                SUCCEEDED(known->GetPath(KF_FLAG_DONT_VERIFY, &path)) && path)
                paths.emplace_back(path);
            CoTaskMemFree(path);
            if (known)
                known->Release();
        }
        CoTaskMemFree(ids);
    }
    manager->Release();
    return paths;
}

bool Mentions(const std::wstring& reason, const std::wstring& words) {
    return reason.find(words) != std::wstring::npos;
}

TEST(FolderRemovalGuard, RefusesSystemAndUserFoldersUnderAnyName) {
    const std::wstring windows = WindowsFolder();
    wchar_t profile[MAX_PATH];
    GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH);
    const fs::path temporary = fs::temp_directory_path();
    const fs::path programFiles = L"C:\\Program Files";
    // Starts out empty, so if no short name is written the entry below is an empty path, which
    // must be refused anyway.
    wchar_t shortName[MAX_PATH] = L"";
    GetShortPathNameW(programFiles.c_str(), shortName, MAX_PATH);

    // Besides the protected folders themselves, the list holds paths that name no full location
    // (empty, relative), bare roots, and a parent: for a profile C:\Users\me that is C:\Users.
    const std::wstring refused[] = {
        L"",
        L"Velmar Printing",
        L"C:\\",
        L"\\\\server\\share\\",
        windows,
        profile,
        fs::path(profile).parent_path().wstring(),
        programFiles.wstring(),
        shortName,
        temporary.wstring(),
        fs::path(profile).wstring() + L"\\Desktop",
        fs::path(profile).wstring() + L"\\AppData",
    };
    for (const std::wstring& folder : refused)
        EXPECT_NE(tesk::FolderRemovalRefusal(folder), L"") << folder;

    // Being below a refused folder is not enough for a refusal: Program Files, the temporary
    // folder and AppData are all refused above, yet an application's folder inside them may go.
    const std::wstring allowed[] = {
        (programFiles / L"Velmar Printing").wstring(),
        (temporary / L"Velmar Printing").wstring(),
        fs::path(profile).wstring() + L"\\AppData\\Roaming\\Velmar Software\\Velmar Printing",
        KnownFolder(FOLDERID_LocalAppData) + L"\\Programs\\Velmar Printing",
    };
    for (const std::wstring& folder : allowed)
        EXPECT_EQ(tesk::FolderRemovalRefusal(folder), L"") << folder;
}

// The lookups are spread over threads: none may be lost or land on another folder's place.
TEST(FolderRemovalGuard, ProtectsEveryListedKnownFolderUnderItsOwnName) {
    const std::vector<std::wstring> listed = ListedOneByOne();
    ASSERT_GT(listed.size(), 20u);
    const std::vector<std::wstring> folders = tesk::MachineProtectedLocations().Folders;
    for (const std::wstring& path : listed)
        EXPECT_NE(std::find(folders.begin(), folders.end(), path), folders.end()) << path;
}

TEST(FolderRemovalGuard, RefusesEachKindOfHostileLocationWithItsReason) {
    const std::wstring windows = WindowsFolder();
    const std::wstring savedSearches = KnownFolder(FOLDERID_SavedSearches);
    ASSERT_NE(savedSearches, L"") << "the system names no saved searches folder";
    const struct {
        std::wstring Folder;
        const wchar_t* Reason;
    } cases[] = {
        {L"\\\\localhost\\C$\\Windows", L"is a network path"},
        {L"\\\\127.0.0.1\\c$\\users", L"is a network path"},
        {L"\\\\localhost\\C$\\Program Files\\Velmar Printing", L"is a network path"},
        {L"\\\\.\\C:\\Program Files\\Velmar Printing", L"is a device path"},
        {windows + L"\\System32\\drivers", L"lies inside the Windows folder"},
        {windows + L"\\Velmar Printing", L"lies inside the Windows folder"},
        {KnownFolder(FOLDERID_ProgramData) + L"\\Microsoft\\Crypto",
         L"lies inside Windows' shared data folder"},
        // Only the known folder manager's list has it.
        {savedSearches, L"is or contains the protected folder"},
    };
    // The reason has to quote the folder exactly as it was passed in, so a path rewritten on the
    // way to the check would fail here.
    for (const auto& c : cases) {
        const std::wstring reason = tesk::FolderRemovalRefusal(c.Folder);
        EXPECT_TRUE(Mentions(reason, L"\"" + c.Folder + L"\"")) << c.Folder << ": " << reason;
        EXPECT_TRUE(Mentions(reason, c.Reason)) << c.Folder << ": " << reason;
    }
}

TEST(FolderRemovalGuard, RefusesFoldersOnDrivesThatAreNoLocalDisk) {
    const DWORD drives = GetLogicalDrives();
    wchar_t missing = 0;
    // Bit 0 of the mask stands for A, so D is bit 3. The search runs down from Z and stops at the
    // first clear bit: with only C and Z in use it picks Y.
    for (wchar_t letter = L'Z'; letter >= L'D' && !missing; --letter)
        if (!(drives & (1u << (letter - L'A'))))
            missing = letter;
    ASSERT_NE(missing, 0) << "every drive letter is taken";
    const std::wstring folder = std::wstring(1, missing) + L":\\Velmar Printing";
    EXPECT_TRUE(Mentions(tesk::FolderRemovalRefusal(folder), L"which is not a local disk"))
        << folder;
}

// A user of this machine who is not the one running the tests.
class OtherUser : public testing::Test {
protected:
    // SetUp and TearDown share this path, so the key deleted is the one created. It lies under
    // HKEY_LOCAL_MACHINE, so the tests need the right to write there.
    static constexpr const wchar_t* Key = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\"
                                          L"ProfileList\\S-1-5-21-1000-2000-3000-4242";

    void SetUp() override {
        HKEY key = nullptr;
        // The 64-bit view is named explicitly because a 32-bit build would otherwise be redirected
        // to a separate copy of SOFTWARE.
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, Key, 0, nullptr, 0,
                                  KEY_WRITE | KEY_WOW64_64KEY, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // As the system writes it: with a variable to expand.
        const std::wstring image = L"%SystemDrive%\\Users\\Änne Velmar";
        // The size is in bytes and counts the terminating null, hence the added one before
        // multiplying.
        RegSetValueExW(key, L"ProfileImagePath", 0, REG_EXPAND_SZ,
                       reinterpret_cast<const BYTE*>(image.c_str()),
                       DWORD((image.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    // Must name the same registry view as SetUp, or the planted profile would stay on the machine
    // after the run.
    void TearDown() override { RegDeleteKeyExW(HKEY_LOCAL_MACHINE, Key, KEY_WOW64_64KEY, 0); }
};

TEST_F(OtherUser, NothingInTheirProfileMayGoWhateverTheLetterCase) {
    // Built in the test body, after SetUp has written the profile key, so the planted user can be
    // among the locations.
    const tesk::TRemovalGuard machine(tesk::MachineProtectedLocations());
    wchar_t drive[MAX_PATH];
    GetEnvironmentVariableW(L"SystemDrive", drive, MAX_PATH);
    // The registry value holds %SystemDrive% unexpanded while these paths hold its value, so they
    // match only if the guard expands the variable.
    const std::wstring users = std::wstring(drive) + L"\\Users\\";
    const std::wstring refused[] = {
        users + L"Änne Velmar",
        users + L"Änne Velmar\\Documents\\Taxes 2024",
        users + L"änne velmar\\AppData\\Local\\Programs\\Velmar Printing",
        users + L"ÄNNE VELMAR\\Desktop",
    };
    for (const std::wstring& folder : refused) {
        const std::wstring reason = tesk::MachineFolderRemovalRefusal(folder, machine);
        EXPECT_TRUE(Mentions(reason, L"another user's profile")) << folder << ": " << reason;
    }
    // Ignoring letter case must not extend to ignoring accents: Anne and Änne are different
    // folders.
    EXPECT_EQ(tesk::MachineFolderRemovalRefusal(users + L"Anne Velmar\\x", machine), L"");
    // This user's own profile stays open for per-user installs.
    EXPECT_EQ(tesk::MachineFolderRemovalRefusal(
                  KnownFolder(FOLDERID_LocalAppData) + L"\\Programs\\Velmar Printing", machine),
              L"");
}

// Each part adds 12 characters and the last may overshoot: 1000 gives 84 parts, or 1008
// characters, while 30000 gives exactly 2500 parts.
std::wstring LongTail(size_t length) {
    std::wstring tail;
    while (tail.size() < length)
        tail += L"\\Velmar part";
    return tail;
}

// Paths up to the system's limit get an answer. The long-name lookup that
// overran a fixed buffer needed a long path that exists, so one is made.
TEST(FolderRemovalGuard, AnswersForPathsUpToTheLengthLimit) {
    const std::wstring programs = L"C:\\Program Files\\Velmar Printing";
    EXPECT_EQ(tesk::FolderRemovalRefusal(programs + LongTail(1000)), L"");
    EXPECT_EQ(tesk::FolderRemovalRefusal(programs + LongTail(30000)), L"");
    EXPECT_TRUE(Mentions(tesk::FolderRemovalRefusal(WindowsFolder() + LongTail(30000)),
                         L"lies inside the Windows folder"));

    const std::wstring base = (fs::temp_directory_path() / L"velmar long").wstring();
    std::wstring existing = base;
    CreateDirectoryW(base.c_str(), nullptr);
    // CreateDirectoryW makes only the last folder of a path, so the chain grows one level at a
    // time. The prefix lifts the classic path limit, and the loop ends between 2100 and 2111
    // characters.
    while (existing.size() < 2100) {
        existing += L"\\Velmar part";
        CreateDirectoryW((L"\\\\?\\" + existing).c_str(), nullptr);
    }
    ASSERT_NE(GetFileAttributesW((L"\\\\?\\" + existing).c_str()), INVALID_FILE_ATTRIBUTES);
    // The second path goes on below the existing chain with folders that were never made. It stays
    // under 32767 characters: at most 2111 plus 28008.
    for (const std::wstring& folder : {existing, existing + LongTail(28000)}) {
        const std::wstring reason = tesk::FolderRemovalRefusal(folder);
        // Where the system cannot tell the real location of a long path, it is kept.
        EXPECT_TRUE(reason.empty() || Mentions(reason, L"really is cannot be told")) << reason;
    }
    // With an error code given, a failed removal is ignored instead of throwing. The prefix is
    // needed again to reach the deep levels.
    std::error_code ignored;
    fs::remove_all(L"\\\\?\\" + base, ignored);
}

} // namespace
