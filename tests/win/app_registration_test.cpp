#include "syslib/app_registration.h"
#include "syslib/registry.h"

#include <windows.h>

#include <objbase.h>
#include <propkey.h>
#include <propvarutil.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using tesk::TAppRegistration;
using tesk::TWinBoolean;

// This names both the registry subkey and the icon file, so two runs at once under one user would
// disturb each other.
const wchar_t TestID[] = L"Velmar.Tests.Registration";
const wchar_t Notepad[] = L"C:\\windows\\system32\\notepad.exe";

// What ReadLink found in a shortcut. IconIndex starts at -1, so a link that could not be read
// differs from one that names icon 0.
struct TLink {
    std::wstring Target, Arguments, Description, IconFile, ID;
    int IconIndex = -1;
};

// Loads the shortcut file into a shell link object and copies its fields out. COM must already be
// initialised on this thread, which SetUp does. On failure the defaults come back, so the caller's
// comparisons fail instead of this helper.
TLink ReadLink(const std::wstring& path) {
    TLink result;
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return result;
    IPersistFile* file = nullptr;
    link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (file && SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
        wchar_t text[MAX_PATH] = L"";
        // SLGP_RAWPATH returns the path as stored, with environment variables left unexpanded, so
        // the test sees what was really written.
        link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
        result.Target = text;
        link->GetArguments(text, MAX_PATH);
        result.Arguments = text;
        link->GetDescription(text, MAX_PATH);
        result.Description = text;
        // The buffer still holds the description. Without this reset, an icon query that writes
        // nothing would report the description as the icon file.
        text[0] = 0;
        link->GetIconLocation(text, MAX_PATH, &result.IconIndex);
        result.IconFile = text;
        IPropertyStore* properties = nullptr;
        link->QueryInterface(IID_IPropertyStore, reinterpret_cast<void**>(&properties));
        PROPVARIANT value;
        PropVariantInit(&value);
        // A property that is absent can still be reported as success with an empty variant, so the
        // type is checked before the string pointer is used.
        if (properties && SUCCEEDED(properties->GetValue(PKEY_AppUserModel_ID, &value)) &&
            value.vt == VT_LPWSTR)
            result.ID = value.pwszVal;
        // Frees the string that GetValue allocated, after its text was copied into the result. It
        // may also run when GetValue failed or was not called, because PropVariantInit left a
        // valid empty value.
        PropVariantClear(&value);
        if (properties)
            properties->Release();
    }
    if (file)
        file->Release();
    link->Release();
    return result;
}

// Searches the raw bytes of the file for the text in UTF-16 with the low byte first, so L"V" is
// looked for as 56 00. It matches anywhere in the file and without a terminator. A file that
// cannot be opened reads as empty and gives false for non-empty text.
bool LinkFileHolds(const std::wstring& path, const std::wstring& text) {
    std::ifstream in(fs::path(path), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string utf16;
    for (wchar_t c : text) {
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    return bytes.find(utf16) != std::string::npos;
}

class AppRegistration : public ::testing::Test {
protected:
    // The shell link is made in the apartment the test main gave this thread, the program's.
    void SetUp() override {
        FApp.SetAppUserModelID(TestID);
        FApp.SetAppName(L"Velmar Tests: Notes/Pad");
        FApp.SetAppExecutable(Notepad);
        FApp.UnRegisterAll();
    }
    void TearDown() override { FApp.UnRegisterAll(); }
    TAppRegistration FApp;
    tesk::TWinRegistry FRegistry;
};

// Follows one full cycle for the current user: nothing registered, then shortcut, key and icon
// file in place, then all three gone again.
TEST_F(AppRegistration, RegistersShortcutKeyAndIconThenRemovesThemAll) {
    FApp.SetAppDescription(L"Notes for tests");
    FApp.SetAppLaunchArguments(L"-quiet \"a b\"");
    const std::wstring shortcut = FApp.ShortcutPath(false);
    // The colon and the slash each become an underscore, while the spaces stay.
    EXPECT_EQ(fs::path(shortcut).filename().wstring(), L"Velmar Tests_ Notes_Pad.lnk");
    const std::wstring key = FApp.RegistryClassKey(false);
    EXPECT_EQ(key,
              std::wstring(L"HKEY_CURRENT_USER\\Software\\Classes\\AppUserModelId\\") + TestID);
    EXPECT_FALSE(FApp.RegisteredAny());

    FApp.RegisterApp(false);
    EXPECT_TRUE(FApp.Registered(false));
    EXPECT_FALSE(FApp.Registered(true));
    EXPECT_TRUE(FApp.RegisteredAny());
    const TLink link = ReadLink(shortcut);
    // Windows paths ignore case, so the comparison does too.
    EXPECT_EQ(_wcsicmp(link.Target.c_str(), Notepad), 0) << link.Target;
    EXPECT_EQ(link.Arguments, L"-quiet \"a b\"");
    EXPECT_EQ(link.Description, L"Notes for tests");
    // Wine does not read the property back; the saved link must hold it.
    EXPECT_TRUE(link.ID == TestID || LinkFileHolds(shortcut, TestID)) << link.ID;
    const std::wstring icon = FApp.IconFilePath();
    EXPECT_EQ(fs::path(icon).filename().wstring(), std::wstring(TestID) + L".ico");
    EXPECT_EQ(fs::path(icon).parent_path().filename().wstring(), L"ActionCenter");
    EXPECT_TRUE(fs::exists(icon));
    EXPECT_EQ(_wcsicmp(link.IconFile.c_str(), icon.c_str()), 0) << link.IconFile;
    // The icon lies in a file of its own, so its index is 0 and not the -1 of an unread link.
    EXPECT_EQ(link.IconIndex, 0);
    EXPECT_EQ(FRegistry.GetStringValue(key, L"DisplayName"), L"Velmar Tests: Notes/Pad");
    EXPECT_EQ(FRegistry.GetStringValue(key, L"IconUri"), icon);
    EXPECT_FALSE(FRegistry.GetValueExists(key, L"ShowInSettings")) << "default leaves it unset";

    // WinFalse writes a 0. Going back to WinDefault neither writes nor deletes the value, so the 0
    // survives the next registration.
    FApp.SetAppShowInSettings(TWinBoolean::WinFalse);
    FApp.RegisterApp(false);
    EXPECT_EQ(FRegistry.GetIntValue(key, L"ShowInSettings"), 0);
    FApp.SetAppShowInSettings(TWinBoolean::WinDefault);
    FApp.RegisterApp(false);
    EXPECT_EQ(FRegistry.GetIntValue(key, L"ShowInSettings"), 0) << "an existing value stays";

    FApp.UnRegisterAll();
    EXPECT_FALSE(fs::exists(shortcut));
    EXPECT_FALSE(FRegistry.KeyExists(key));
    EXPECT_FALSE(fs::exists(icon));
    // Only the application's own icon file may go. The folder around it has to stay.
    EXPECT_TRUE(fs::is_directory(fs::path(icon).parent_path()));
    EXPECT_FALSE(FApp.RegisteredAny());
}

TEST_F(AppRegistration, IconChoiceFollowsExplicitPathOrNone) {
    // The text after the comma is the icon index: this splits into the file shell32.dll and index
    // 2.
    FApp.SetAppIconPath(L"C:\\windows\\system32\\shell32.dll,2");
    FApp.RegisterApp(false);
    TLink link = ReadLink(FApp.ShortcutPath(false));
    EXPECT_EQ(_wcsicmp(link.IconFile.c_str(), L"C:\\windows\\system32\\shell32.dll"), 0);
    EXPECT_EQ(link.IconIndex, 2);

    FApp.SetAppIconPath(L"");
    // The first test names no icon path and still gets an icon made, so having none also takes
    // this switch. Registering again must then clear the icon that the previous registration put
    // into the link.
    FApp.SetWantsAppIconPath(false);
    FApp.RegisterApp(false);
    link = ReadLink(FApp.ShortcutPath(false));
    EXPECT_EQ(link.IconFile, L"");
    EXPECT_FALSE(FRegistry.GetValueExists(FApp.RegistryClassKey(false), L"IconUri"));
}

// With only the Registry option the key is written but no shortcut. Registered wants both and
// answers false, yet UnRegisterAll still removes the half that exists.
TEST_F(AppRegistration, HalfRegistrationCountsAsNoneButIsRemoved) {
    FApp.SetRegistrationOptions({tesk::TRegistrationOption::Registry});
    FApp.RegisterApp(false);
    EXPECT_FALSE(fs::exists(FApp.ShortcutPath(false)));
    EXPECT_TRUE(FRegistry.KeyExists(FApp.RegistryClassKey(false)));
    EXPECT_FALSE(FApp.Registered(false));
    FApp.UnRegisterAll();
    EXPECT_FALSE(FRegistry.KeyExists(FApp.RegistryClassKey(false)));

    // Without an application name the executable's file name, extension included, names the
    // shortcut: notepad.exe gives notepad.exe.lnk.
    TAppRegistration unnamed;
    unnamed.SetAppUserModelID(TestID);
    unnamed.SetAppExecutable(Notepad);
    EXPECT_EQ(fs::path(unnamed.ShortcutPath(false)).filename().wstring(), L"notepad.exe.lnk");
    // Searching for this part of the path leaves the drive open, as Windows need not be installed
    // on C.
    EXPECT_NE(unnamed.ShortcutPath(true).find(L"\\ProgramData\\Microsoft\\Windows\\Start Menu\\"
                                              L"Programs\\notepad.exe.lnk"),
              std::wstring::npos);
}

TEST_F(AppRegistration, EmptyIdentityRaisesItsText) {
    TAppRegistration empty;
    empty.SetAppName(L"Velmar Tests");
    // The unary plus turns each lambda into a plain function pointer. Each lambda has a type of
    // its own, and the list needs one common type.
    for (auto call : {+[](TAppRegistration& r) { r.RegisterApp(false); },
                      +[](TAppRegistration& r) { r.UnRegisterApp(true); },
                      +[](TAppRegistration& r) { r.UnRegisterAll(); }}) {
        try {
            call(empty);
            // Reached only when the call returned normally, so a missing exception is reported as
            // a failure.
            ADD_FAILURE() << "no error";
        } catch (const tesk::EAppRegistrationError& error) {
            EXPECT_STREQ(error.what(), "App User Model ID is empty.");
        }
    }
}

// The identity becomes part of the icon's file name, so one with path parts could make registering
// write, or unregistering delete, a file outside the ActionCenter folder. Such identities must be
// refused before anything is touched.
TEST_F(AppRegistration, IdentityThatCouldLeaveTheIconFolderIsRefused) {
    wchar_t localAppData[MAX_PATH] = L"";
    ASSERT_NE(GetEnvironmentVariableW(L"LOCALAPPDATA", localAppData, MAX_PATH), 0u);
    // Where "..\\..\\evil.ico" below the ActionCenter folder lands.
    const fs::path planted = fs::path(localAppData) / L"Microsoft\\Windows\\evil.ico";
    fs::create_directories(planted.parent_path());
    std::ofstream(planted) << "keep";
    const std::wstring shortcut = FApp.ShortcutPath(false);
    // Covers climbing up, a bare parent folder, a separator, a drive prefix, a control character
    // and a wildcard.
    for (const wchar_t* id : {L"..\\..\\evil", L"..", L"a/b", L"C:evil", L"a\tb", L"a*b"}) {
        FApp.SetAppUserModelID(id);
        // Asking for the path gives an empty string, whereas registering and unregistering raise
        // an error.
        EXPECT_EQ(FApp.IconFilePath(), L"") << id;
        for (bool unregister : {false, true}) {
            try {
                unregister ? FApp.UnRegisterApp(false) : FApp.RegisterApp(false);
                ADD_FAILURE() << "no error for " << id;
            } catch (const tesk::EAppRegistrationError& error) {
                EXPECT_STREQ(error.what(), "App User Model ID is not valid.") << id;
            }
        }
        EXPECT_TRUE(fs::exists(planted)) << id;
        EXPECT_FALSE(fs::exists(shortcut)) << id;
    }
    // TearDown unregisters through this same object, so it needs an accepted identity again.
    FApp.SetAppUserModelID(TestID);
    fs::remove(planted);
}

// Unsets or replaces a variable and works in an empty folder of its own,
// putting both back when it ends.
class TVariableChange {
public:
    TVariableChange(const wchar_t* name, const wchar_t* value)
        : FFolder(fs::temp_directory_path() / L"velmar-registration-cwd"), FName(name) {
        // A result of 0 is taken as unset. The destructor then passes null, which deletes the
        // variable instead of leaving it empty.
        FHadValue = GetEnvironmentVariableW(name, FOldValue, MAX_PATH) != 0;
        GetCurrentDirectoryW(MAX_PATH, FOldFolder);
        // Removes what an earlier broken run left, since a test may demand that the folder is
        // empty.
        fs::remove_all(FFolder);
        fs::create_directories(FFolder);
        SetCurrentDirectoryW(FFolder.c_str());
        SetEnvironmentVariableW(name, value);
    }
    ~TVariableChange() {
        SetEnvironmentVariableW(FName, FHadValue ? FOldValue : nullptr);
        // Must come before the removal, because Windows does not delete a folder that is the
        // current directory of a process.
        SetCurrentDirectoryW(FOldFolder);
        // With an error code remove_all reports failure without throwing. An exception leaving a
        // destructor would end the program.
        std::error_code ignored;
        fs::remove_all(FFolder, ignored);
    }
    const fs::path FFolder;

private:
    // Only the pointer is kept, so the name must outlive the object. The tests pass literals.
    const wchar_t* FName;
    bool FHadValue = false;
    wchar_t FOldValue[MAX_PATH] = L"";
    wchar_t FOldFolder[MAX_PATH] = L"";
};

TEST_F(AppRegistration, UnknownLocalAppDataGivesNoIconAndCreatesNothingHere) {
    // Null unsets the variable. The relative value would resolve against the current directory,
    // which is the empty folder here. The cast gives both list elements the same type.
    for (const wchar_t* value : {static_cast<const wchar_t*>(nullptr), L"relative"}) {
        const TVariableChange change(L"LOCALAPPDATA", value);
        EXPECT_EQ(FApp.IconFilePath(), L"");
        // Registration still succeeds without the icon folder. It only leaves out the icon, both
        // in the key and in the link.
        FApp.RegisterApp(false);
        EXPECT_TRUE(FApp.Registered(false));
        EXPECT_FALSE(FRegistry.GetValueExists(FApp.RegistryClassKey(false), L"IconUri"));
        EXPECT_EQ(ReadLink(FApp.ShortcutPath(false)).IconFile, L"");
        FApp.UnRegisterApp(false);
        EXPECT_FALSE(FApp.RegisteredAny());
        // The message reads the first folder entry. It is evaluated only when the check fails, and
        // then there is an entry to read.
        EXPECT_TRUE(fs::is_empty(change.FFolder))
            << fs::begin(fs::directory_iterator(change.FFolder))->path();
    }
}

// Windows leaves an unknown variable unexpanded, so "%systemdrive%\..." would be a path relative
// to the current directory. The planted file lies exactly there and must survive.
TEST_F(AppRegistration, UnknownSystemDriveLeavesFilesHereAlone) {
    const TVariableChange change(L"SystemDrive", nullptr);
    EXPECT_EQ(FApp.ShortcutPath(true), L"");
    const fs::path planted = change.FFolder / L"%systemdrive%\\ProgramData\\Microsoft\\Windows\\"
                                              L"Start Menu\\Programs\\Velmar Tests_ Notes_Pad.lnk";
    fs::create_directories(planted.parent_path());
    std::ofstream(planted) << "keep";
    // Unregistering without a known place does nothing and raises no error, while registering
    // below reports that it failed.
    FApp.UnRegisterApp(true);
    EXPECT_TRUE(fs::exists(planted));
    try {
        FApp.RegisterApp(true);
        ADD_FAILURE() << "no error";
    } catch (const tesk::EAppRegistrationError& error) {
        EXPECT_STREQ(error.what(), "Failed to register application in start menu.");
    }
}

TEST(CurrentAppRegistration, SpeaksForTheRunningProcess) {
    tesk::TCurrentAppRegistration& current = tesk::CurrentAppRegistration();
    wchar_t own[MAX_PATH];
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    EXPECT_EQ(current.GetAppExecutable(), own);
    current.SetAppExecutable(L"C:\\elsewhere.exe");
    EXPECT_EQ(current.GetAppExecutable(), own);
    EXPECT_EQ(current.GetAppName(), fs::path(own).filename().wstring());
    // Wine reports no identity for a process, so the file name stands in.
    const std::wstring id = current.GetAppUserModelID();
    EXPECT_TRUE(id == fs::path(own).filename().wstring() || !id.empty()) << id;
}

} // namespace
