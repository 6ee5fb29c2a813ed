/*
 * Checks how an earlier installation is found from its uninstall record in the registry. The tests
 * write real records for a made-up product under the current user's hive, the machine's hive or
 * both, then compare what ReadPreviousInstall returns. SetString and MakeRecord build on SetValue,
 * and the fixture deletes both records around each test, since the registry is state they all
 * share. Writing under HKEY_LOCAL_MACHINE needs administrator rights.
 */
#include <windows.h>

#include "app/install_discovery.h"

#include <gtest/gtest.h>

namespace {

using namespace uninstaller;
using tesk::TVersion;

const wchar_t Product[] = L"Discovery Test Product";
const std::wstring RecordKey =
    std::wstring(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + Product;

// Creates the key if it is missing and opens it otherwise, so repeated calls add values to one
// record or overwrite them. A null name makes the key alone. A failed ASSERT returns from this
// helper only, and the calling test goes on.
void SetValue(HKEY hive, const wchar_t* name, DWORD kind, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(hive, RecordKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    if (name)
        RegSetValueExW(key, name, 0, kind, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

void SetString(HKEY hive, const wchar_t* name, const std::wstring& text) {
    // The size is in bytes and counts the terminating zero, as REG_SZ expects.
    SetValue(hive, name, REG_SZ, text.c_str(),
             static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void MakeRecord(HKEY hive, const std::wstring& location, const std::wstring& version) {
    SetString(hive, L"InstallLocation", location);
    SetString(hive, L"DisplayVersion", version);
}

class InstallDiscovery : public ::testing::Test {
protected:
    // Clearing first removes records left behind by a run that was cut short.
    void SetUp() override { TearDown(); }
    void TearDown() override {
        // Deleting a key that isn't there just returns an error, which is ignored. RegDeleteKeyW
        // refuses keys with subkeys, so records made here must hold values only.
        RegDeleteKeyW(HKEY_CURRENT_USER, RecordKey.c_str());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, RecordKey.c_str());
    }
};

TEST_F(InstallDiscovery, PerUserRecordWinsOverPerMachine) {
    MakeRecord(HKEY_LOCAL_MACHINE, L"C:\\Machine\\", L"9.9");
    MakeRecord(HKEY_CURRENT_USER, L"C:\\User\\", L"1.2.3.4");
    TPreviousInstall install = ReadPreviousInstall(Product, TInstallSupport::Both);
    EXPECT_TRUE(install.Exists);
    EXPECT_TRUE(install.UserInstall());
    EXPECT_EQ(install.InstallPath, L"C:\\User\\");
    EXPECT_EQ(install.Version, TVersion(1, 2, 3, 4));

    // Asking for the machine kind alone must pass over the user's record, which is still there.
    install = ReadPreviousInstall(Product, TInstallSupport::AllUser);
    EXPECT_TRUE(install.Exists);
    EXPECT_EQ(install.Kind, TInstallSupport::AllUser);
    EXPECT_EQ(install.InstallPath, L"C:\\Machine\\");
    EXPECT_EQ(install.Version, TVersion(9, 9, 0, 0));
}

TEST_F(InstallDiscovery, KindIsWhereTheRecordWasLookedForLast) {
    // With Both, the user's hive is tried first and the machine's last, so a search that finds
    // nothing ends with Kind at AllUser.
    TPreviousInstall none = ReadPreviousInstall(Product, TInstallSupport::Both);
    EXPECT_FALSE(none.Exists);
    EXPECT_EQ(none.Kind, TInstallSupport::AllUser);
    EXPECT_EQ(none.InstallPath, L"");
    EXPECT_TRUE(none.Version.IsEmpty());

    MakeRecord(HKEY_LOCAL_MACHINE, L"C:\\Machine\\", L"2");
    TPreviousInstall machine = ReadPreviousInstall(Product, TInstallSupport::Both);
    EXPECT_TRUE(machine.Exists);
    EXPECT_EQ(machine.Kind, TInstallSupport::AllUser);
    EXPECT_FALSE(machine.UserInstall());
    EXPECT_EQ(machine.InstallPath, L"C:\\Machine\\");

    // The machine record exists, but a search limited to the user must neither find it nor report
    // its path.
    TPreviousInstall userOnly = ReadPreviousInstall(Product, TInstallSupport::ThisUser);
    EXPECT_FALSE(userOnly.Exists);
    EXPECT_EQ(userOnly.Kind, TInstallSupport::ThisUser);
    EXPECT_EQ(userOnly.InstallPath, L"");
}

TEST_F(InstallDiscovery, DisplayVersionIsParsedOrLeftAtZero) {
    struct Case {
        const wchar_t* text;
        TVersion expected;
    };
    // Missing parts count as zero and a comma works like a dot. Text that doesn't parse in full
    // gives no partial result: 2.0.1-beta yields zero, not 2.0.1.
    const Case cases[] = {
        {L"1.11", {1, 11, 0, 0}},
        {L"3,2", {3, 2, 0, 0}},
        {L"7", {7, 0, 0, 0}},
        {L"2.0.1-beta", {}},
        {L"", {}},
        {L"v1.0", {}},
    };
    for (const Case& c : cases) {
        MakeRecord(HKEY_CURRENT_USER, L"C:\\P\\", c.text);
        TPreviousInstall install = ReadPreviousInstall(Product, TInstallSupport::Both);
        EXPECT_TRUE(install.Exists) << c.text;
        EXPECT_EQ(install.InstallPath, L"C:\\P\\") << c.text;
        EXPECT_EQ(install.Version.ToString(), c.expected.ToString()) << c.text;
    }
    // Parsing itself still raises.
    TVersion v;
    // The reader must therefore catch this error itself, because a bad DisplayVersion still has to
    // give an existing install.
    EXPECT_THROW(v.Parse(L"2.0.1-beta"), tesk::EConvertError);
}

TEST_F(InstallDiscovery, ValuesOfTheWrongKindOrShapeGiveDefaults) {
    SetValue(HKEY_CURRENT_USER, nullptr, 0, nullptr, 0); // the key alone
    TPreviousInstall bare = ReadPreviousInstall(Product, TInstallSupport::Both);
    EXPECT_TRUE(bare.Exists);
    EXPECT_EQ(bare.InstallPath, L"");
    EXPECT_TRUE(bare.Version.IsEmpty());

    const DWORD number = 5;
    SetValue(HKEY_CURRENT_USER, L"InstallLocation", REG_DWORD, &number, sizeof number);
    // These bytes are the UTF-16 text 1.2 with its terminator, so only the REG_BINARY type can be
    // the reason for refusing them.
    const BYTE bytes[] = {'1', 0, '.', 0, '2', 0, 0, 0};
    SetValue(HKEY_CURRENT_USER, L"DisplayVersion", REG_BINARY, bytes, sizeof bytes);
    TPreviousInstall wrong = ReadPreviousInstall(Product, TInstallSupport::Both);
    EXPECT_TRUE(wrong.Exists);
    EXPECT_EQ(wrong.InstallPath, L"");
    EXPECT_TRUE(wrong.Version.IsEmpty());

    // 3 + 32768 = 32771 characters, so a reader with a fixed buffer of 32K characters would cut
    // the path or fail.
    const std::wstring longPath = L"C:\\" + std::wstring(32 * 1024, L'p');
    SetString(HKEY_CURRENT_USER, L"InstallLocation", longPath);
    // Stored without its terminating zero.
    SetValue(HKEY_CURRENT_USER, L"DisplayVersion", REG_SZ, L"4.5", 3 * sizeof(wchar_t));
    TPreviousInstall odd = ReadPreviousInstall(Product, TInstallSupport::Both);
    EXPECT_EQ(odd.InstallPath, longPath);
    // The value holds just 3 * 2 = 6 bytes, so the reader has to end the text by the stored size
    // instead of looking for a zero.
    EXPECT_EQ(odd.Version, TVersion(4, 5, 0, 0));
}

TEST(InstallRecord, LocationFollowsTheKindOfInstall) {
    std::wstring key, hive;
    // The last argument picks the hive, true for the current user. The hive comes back as its name
    // in text, not as a handle.
    GetUninstallRecord(key, hive, L"Velmar Printing", true);
    EXPECT_EQ(key, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmar Printing");
    EXPECT_EQ(hive, L"HKEY_CURRENT_USER");
    GetUninstallRecord(key, hive, L"Velmar Printing", false);
    EXPECT_EQ(hive, L"HKEY_LOCAL_MACHINE");
}

} // namespace
