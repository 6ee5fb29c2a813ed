/*
 * Tests the registry layer against the real registry, with plain Win32 calls setting up the keys
 * and checking the outcome. Tests work below a root key of their own, mostly through the fixture's
 * Reg and partly through the static TQuickReg calls, and the fixture cleans that root before and
 * after each test. Helper pairs make a known tree or a canary key and later check that it is
 * intact. By default the layer reports failure through return values; after
 * SetSilenceErrors(false) the same failures raise ERegistryException, so many tests check both
 * ways. The HKEY_LOCAL_MACHINE tests need write access to that hive.
 */
#include <windows.h>

#include "syslib/registry.h"
#include "tests/win/raw_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace tesk;
using namespace testing_support;

// The registry is checked through the plain Win32 calls, never through the
// layer under test.
const wchar_t TestRoot[] = L"Software\\RegistryLayerTest";

// The result has no hive name, so it suits both the raw calls, which take the hive separately, and
// the layer, which then uses its default hive. Under(L"X") gives Software\RegistryLayerTest\X.
std::wstring Under(const std::wstring& rest) {
    return std::wstring(TestRoot) + L"\\" + rest;
}

// A failed ASSERT in a helper leaves only the helper; the calling test goes on with the failure
// recorded.
void RawSet(HKEY hive, const std::wstring& path, const std::wstring& name, DWORD kind,
            const void* data, DWORD size) {
    ASSERT_EQ(RegSetKeyValueW(hive, path.c_str(), name.c_str(), kind, data, size), ERROR_SUCCESS);
}

// Stores the terminating zero too, so "12" takes 6 bytes. Tests that want a missing zero or a
// cut-off character call RawSet with their own size.
void RawSetString(HKEY hive, const std::wstring& path, const std::wstring& name,
                  const std::wstring& text, DWORD kind = REG_SZ) {
    RawSet(hive, path, name, kind, text.c_str(),
           static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void RawSetDword(HKEY hive, const std::wstring& path, const std::wstring& name, DWORD value) {
    RawSet(hive, path, name, REG_DWORD, &value, sizeof value);
}

// Asks twice: first for kind and size, then for the data in a buffer of that size. False means
// that the key or the value could not be read; when the key cannot be opened, kind and data keep
// what they held before the call.
bool RawGet(HKEY hive, const std::wstring& path, const std::wstring& name, DWORD& kind,
            TBytes& data) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, &kind, nullptr, &size);
    data.assign(size, 0);
    if (status == ERROR_SUCCESS)
        status = RegQueryValueExW(key, name.c_str(), nullptr, &kind, data.data(), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// Lies outside TestRoot on purpose, as a place that only a link can lead to; the clean-up
// therefore has to name it separately.
const wchar_t CanaryKey[] = L"Software\\CanaryKey";
const wchar_t UninstallRecord[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmar Printing";

// A key that links must never reach: a value, and a sub-key with one.
void MakeCanary() {
    // Creating Inner also creates the canary key above it, so the two writes below find their
    // keys.
    RawCreate(HKEY_CURRENT_USER, std::wstring(CanaryKey) + L"\\Inner");
    RawSetString(HKEY_CURRENT_USER, CanaryKey, L"alive", L"yes");
    RawSetDword(HKEY_CURRENT_USER, std::wstring(CanaryKey) + L"\\Inner", L"n", 7);
}

void ExpectCanary() {
    DWORD kind = 0;
    TBytes data;
    EXPECT_TRUE(RawGet(HKEY_CURRENT_USER, CanaryKey, L"alive", kind, data));
    EXPECT_TRUE(RawGet(HKEY_CURRENT_USER, std::wstring(CanaryKey) + L"\\Inner", L"n", kind, data));
    // The exact list also catches a sub-key that was added, not only one that was lost.
    EXPECT_EQ(RawSubKeys(HKEY_CURRENT_USER, CanaryKey), (std::vector<std::wstring>{L"Inner"}));
}

// A new fixture object is built for each test, so Reg starts with default settings and a mode or
// error setting changed in one test does not reach the next.
class Registry : public ::testing::Test {
protected:
    // Cleans up first as well, because a run that was broken off may have left keys behind.
    void SetUp() override { TearDown(); }
    void TearDown() override {
        // Keys are removed through their own handles, so a link planted by a test goes away
        // without its target being touched. A key that is not there is simply skipped.
        for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
            DeleteKeyAsIs(hive, TestRoot);
        DeleteKeyAsIs(HKEY_CURRENT_USER, UninstallRecord);
        DeleteKeyAsIs(HKEY_CURRENT_USER, CanaryKey);
    }
    TWinRegistry Reg;
};

// The Computer prefix is optional, a hive name at the head of the path is taken in any case, and a
// trailing backslash is ignored.
TEST_F(Registry, PathsNameTheirHiveAsWritten) {
    RawCreate(HKEY_LOCAL_MACHINE, Under(L"X"));
    EXPECT_TRUE(Reg.KeyExists(L"Computer\\HKEY_LOCAL_MACHINE\\" + Under(L"X")));
    EXPECT_TRUE(Reg.KeyExists(L"hklm\\" + Under(L"X") + L"\\"));
    EXPECT_FALSE(Reg.KeyExists(Under(L"X"))); // no hive name: HKEY_CURRENT_USER
    // The prefix is case-sensitive: a lower-case one is a sub-key name in HKCU.
    EXPECT_FALSE(Reg.KeyExists(L"computer\\HKLM\\" + Under(L"X")));
    // Makes the literally named key, so that the same call now succeeds and shows where the path
    // really leads.
    RawCreate(HKEY_CURRENT_USER, L"computer\\HKLM\\" + Under(L"X"));
    EXPECT_TRUE(Reg.KeyExists(L"computer\\HKLM\\" + Under(L"X")));
    RegDeleteTreeW(HKEY_CURRENT_USER, L"computer");
    RegDeleteKeyW(HKEY_CURRENT_USER, L"computer");

    DWORD kind = 0;
    TBytes raw;
    ASSERT_TRUE(RawGet(HKEY_CURRENT_USER, L"Environment", L"TEMP", kind, raw));
    // HKEY_USER, without a final S, is read as HKEY_CURRENT_USER: the result must equal the raw
    // value from that hive.
    EXPECT_EQ(Reg.GetStringValue(L"HKEY_USER\\Environment", L"TEMP"),
              DecodeString(kind, raw, L"TEMP"));
    // Keeps the comparison above from passing with two empty strings.
    EXPECT_FALSE(Reg.GetStringValue(L"HKEY_USER\\Environment", L"TEMP").empty());
}

TEST_F(Registry, ManualHiveTurnsHiveNamesIntoSubKeysDefaultHiveDoesNot) {
    RawCreate(HKEY_LOCAL_MACHINE, Under(L"M"));
    // Setting a hive by hand ends the search for hive names in paths, so HKEY_CURRENT_USER becomes
    // an ordinary key name.
    Reg.SetManualHive(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(Reg.GetAutomaticHive());
    EXPECT_EQ(Reg.GetDefaultHive(), HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(Reg.KeyExists(Under(L"M")));
    EXPECT_FALSE(Reg.KeyExists(L"HKEY_CURRENT_USER\\Software")); // HKLM\HKEY_CURRENT_USER\...

    TWinRegistry byDefault;
    // A default hive is used only for paths that name none, so the path below that names
    // HKEY_CURRENT_USER is still honoured.
    byDefault.SetDefaultHive(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(byDefault.GetAutomaticHive());
    EXPECT_TRUE(byDefault.KeyExists(Under(L"M")));
    EXPECT_TRUE(byDefault.KeyExists(L"HKEY_CURRENT_USER\\Software"));
}

TEST_F(Registry, CreateKeyMakesOnlyTheLastComponent) {
    RawCreate(HKEY_CURRENT_USER, TestRoot);
    // A is missing, so B cannot be made; the next line checks that A was not created on the way
    // either.
    EXPECT_FALSE(Reg.CreateKey(L"HKEY_CURRENT_USER\\" + Under(L"A\\B")));
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, Under(L"A")));
    EXPECT_TRUE(Reg.CreateKey(L"HKCU\\" + Under(L"A")));
    EXPECT_TRUE(Reg.CreateKey(L"HKCU\\" + Under(L"A\\B\\")));
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, Under(L"A\\B")));
    EXPECT_TRUE(Reg.CreateKey(Under(L"A\\B"))); // existed before
    // The parent, Software, exists in this hive, so the test root can be made directly.
    EXPECT_TRUE(Reg.CreateKey(L"HKLM\\" + std::wstring(TestRoot)));
    EXPECT_TRUE(RawExists(HKEY_LOCAL_MACHINE, TestRoot));

    // The last name alone does not count: its parent must be there.
    RawCreate(HKEY_CURRENT_USER, L"RegistryLayerLeaf");
    // A key of the same last name exists at the root of the hive, so this is true only if the
    // lookup forgets the missing parent.
    EXPECT_FALSE(Reg.KeyExists(Under(L"Missing\\RegistryLayerLeaf")));
    EXPECT_TRUE(Reg.KeyExists(L"RegistryLayerLeaf"));
    RegDeleteKeyW(HKEY_CURRENT_USER, L"RegistryLayerLeaf");
}

TEST_F(Registry, DeleteKeyRemovesTheWholeTreeButNeverAHiveRoot) {
    RawCreate(HKEY_LOCAL_MACHINE, Under(L"T\\a\\deep"));
    RawCreate(HKEY_LOCAL_MACHINE, Under(L"T\\b"));
    RawSetDword(HKEY_LOCAL_MACHINE, Under(L"T\\a\\deep"), L"v", 1);
    Reg.SetRegistryMode(TRegistryMode::Windows64); // deletes through the view flag
    EXPECT_TRUE(Reg.DeleteKey(L"HKEY_LOCAL_MACHINE\\" + Under(L"T")));
    EXPECT_FALSE(RawExists(HKEY_LOCAL_MACHINE, Under(L"T")));
    // Only the named key and what lies below it go; the parent stays.
    EXPECT_TRUE(RawExists(HKEY_LOCAL_MACHINE, TestRoot));
    // Deleting what is no longer there gives false, as does a path whose parent is missing.
    EXPECT_FALSE(Reg.DeleteKey(L"HKEY_LOCAL_MACHINE\\" + Under(L"T")));
    EXPECT_FALSE(Reg.DeleteKey(L"HKLM\\" + Under(L"Missing\\T")));

    // Four spellings that leave no key name after the hive: the bare hive, the empty path, a
    // prefix with a trailing backslash, and a lone backslash.
    for (const wchar_t* root : {L"HKEY_CURRENT_USER", L"", L"Computer\\HKCU\\", L"\\"})
        EXPECT_FALSE(Reg.DeleteKey(root)) << root;
    // Two well-known keys show that the hive's contents are still there.
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, L"Software"));
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, L"Environment"));
}

TEST_F(Registry, TypedValuesAreStoredInTheirFormsAndReadBack) {
    RawCreate(HKEY_CURRENT_USER, TestRoot);
    const std::wstring key = L"HKCU\\" + std::wstring(TestRoot);
    // A wide literal converts to bool more readily than to std::wstring, so the REG_SZ expected
    // below also shows that the text form was chosen.
    Reg.WriteValue(key, L"s", L"text");
    Reg.WriteValue(key, L"i", std::int32_t{-7});
    Reg.WriteValue(key, L"b", true);
    Reg.WriteValue(key, L"f", 2.5);
    // The fraction is the time of day: 45000.75 is day 45000 at 18:00. Date, time and both
    // together are all stored as the 8 bytes of a double.
    Reg.WriteValue(key, L"dt", TDateTime(45000.75));
    Reg.WriteValue(key, L"d", TDate(45000.0));
    Reg.WriteValue(key, L"t", TTime(0.5));
    Reg.WriteCurrency(key, L"c", TCurrency{123456});
    // An empty name addresses the key's default value.
    Reg.WriteValue(key, L"", L"default");

    struct Stored {
        const wchar_t* name;
        DWORD kind;
        TBytes data;
    };
    const Stored stored[] = {
        {L"s", REG_SZ, EncodeString(L"text")},       {L"i", REG_DWORD, EncodeInteger(-7)},
        {L"b", REG_DWORD, EncodeInteger(1)},         {L"f", REG_BINARY, EncodeDouble(2.5)},
        {L"dt", REG_BINARY, EncodeDouble(45000.75)}, {L"d", REG_BINARY, EncodeDouble(45000.0)},
        {L"t", REG_BINARY, EncodeDouble(0.5)},       {L"c", REG_BINARY, EncodeCurrency({123456})},
        {L"", REG_SZ, EncodeString(L"default")},
    };
    // Kind and bytes are checked raw before the layer reads anything back; a mistake made alike in
    // writing and reading would otherwise cancel out.
    for (const Stored& s : stored) {
        DWORD kind = 0;
        TBytes data;
        ASSERT_TRUE(RawGet(HKEY_CURRENT_USER, TestRoot, s.name, kind, data)) << s.name;
        EXPECT_EQ(kind, s.kind) << s.name;
        EXPECT_EQ(data, s.data) << s.name;
    }
    EXPECT_EQ(Reg.GetStringValue(key, L"s"), L"text");
    EXPECT_EQ(Reg.GetStringValue(key, L""), L"default");
    EXPECT_EQ(Reg.GetIntValue(key, L"i"), -7);
    EXPECT_TRUE(Reg.GetBooleanValue(key, L"b"));
    EXPECT_EQ(Reg.GetFloatValue(key, L"f"), 2.5);
    EXPECT_EQ(Reg.GetDateTimeValue(key, L"dt"), TDateTime(45000.75));
    EXPECT_EQ(Reg.GetDateValue(key, L"d"), TDate(45000.0));
    EXPECT_EQ(Reg.GetTimeValue(key, L"t"), TTime(0.5));
    EXPECT_EQ(Reg.GetCurrencyValue(key, L"c").Scaled, 123456);
    Reg.WriteBooleanValue(key, L"b", false);
    EXPECT_FALSE(Reg.GetBooleanValue(key, L"b"));
    RawSetDword(HKEY_CURRENT_USER, TestRoot, L"b", 5);
    EXPECT_TRUE(Reg.GetBooleanValue(key, L"b")); // any non-zero value
}

TEST_F(Registry, WritersNeverCreateKeys) {
    const std::wstring missing = Under(L"Nowhere");
    // With errors silenced, as they are by default, a write to a missing key returns quietly and
    // leaves nothing behind.
    Reg.WriteValue(missing, L"s", L"x");
    Reg.WriteIntValue(missing, L"i", 1);
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, missing));
    Reg.SetSilenceErrors(false);
    EXPECT_THROW(Reg.WriteStringValue(missing, L"s", L"x"), ERegistryException);
    EXPECT_THROW(Reg.WriteFloatValue(missing, L"f", 1.0), ERegistryException);
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, missing));
    try {
        Reg.WriteIntValue(missing, L"i", 1);
    } catch (const ERegistryException& e) {
        EXPECT_FALSE(e.Message().empty());
        // The exception carries the Win32 error code, so callers can tell a missing key from other
        // failures.
        EXPECT_EQ(e.ErrorCode(), ERROR_FILE_NOT_FOUND);
    }
    // Missing keys and values are no errors for readers, and KeyExists never raises.
    EXPECT_EQ(Reg.GetStringValue(missing, L"s"), L"");
    EXPECT_EQ(Reg.GetIntValue(missing, L"i"), 0);
    EXPECT_FALSE(Reg.KeyExists(missing));
    EXPECT_FALSE(Reg.GetValueExists(missing, L"s"));
}

TEST_F(Registry, ValuesOfTheWrongKindOrSizeGiveDefaultsOrRaise) {
    RawCreate(HKEY_CURRENT_USER, TestRoot);
    const std::wstring key = TestRoot;
    RawSetString(HKEY_CURRENT_USER, TestRoot, L"sz", L"12");
    RawSetDword(HKEY_CURRENT_USER, TestRoot, L"dw", 12);
    // One byte short of a double, so it cannot be read as one.
    const std::uint8_t seven[7] = {1, 2, 3, 4, 5, 6, 7};
    RawSet(HKEY_CURRENT_USER, TestRoot, L"bin7", REG_BINARY, seven, sizeof seven);
    // A REG_DWORD with only 2 of its 4 bytes: kind and size must both fit.
    const std::uint16_t shortDword = 3;
    RawSet(HKEY_CURRENT_USER, TestRoot, L"dw2", REG_DWORD, &shortDword, sizeof shortDword);
    // The value 5 would fit into 32 bits, but a REG_QWORD is still not narrowed by GetIntValue.
    const std::uint64_t qword = 5;
    RawSet(HKEY_CURRENT_USER, TestRoot, L"qw", REG_QWORD, &qword, sizeof qword);

    // The text "12" is not parsed as a number; a value of the wrong kind gives 0, just as a
    // missing one does.
    EXPECT_EQ(Reg.GetIntValue(key, L"sz"), 0);
    EXPECT_EQ(Reg.GetStringValue(key, L"dw"), L"");
    EXPECT_EQ(Reg.GetFloatValue(key, L"bin7"), 0.0);
    EXPECT_EQ(Reg.GetCurrencyValue(key, L"dw").Scaled, 0);
    EXPECT_EQ(Reg.GetIntValue(key, L"dw2"), 0);
    EXPECT_EQ(Reg.GetIntValue(key, L"qw"), 0);
    EXPECT_FALSE(Reg.GetBooleanValue(key, L"sz"));
    EXPECT_EQ(Reg.GetDateTimeValue(key, L"sz"), TDateTime());

    Reg.SetSilenceErrors(false);
    // The same reads as above now raise, so a caller can tell a wrong kind from a real zero or
    // empty text.
    EXPECT_THROW(Reg.GetIntValue(key, L"sz"), ERegistryException);
    EXPECT_THROW(Reg.GetStringValue(key, L"dw"), ERegistryException);
    EXPECT_THROW(Reg.GetFloatValue(key, L"bin7"), ERegistryException);
    EXPECT_EQ(Reg.GetIntValue(key, L"dw"), 12); // the instance still works afterwards
}

TEST_F(Registry, StringReadsSurviveOddData) {
    RawCreate(HKEY_CURRENT_USER, TestRoot);
    const std::wstring key = TestRoot;
    RawSetString(HKEY_CURRENT_USER, TestRoot, L"empty", L"");
    // A string value without any data, not even a terminating zero.
    RawSet(HKEY_CURRENT_USER, TestRoot, L"none", REG_SZ, nullptr, 0);
    // Three characters in 6 bytes with no terminating zero: the reader must take the length from
    // the size.
    RawSet(HKEY_CURRENT_USER, TestRoot, L"open", REG_SZ, L"abc", 3 * sizeof(wchar_t));
    // Five bytes are two whole characters and half of a third; the half is dropped, which leaves
    // "ab".
    RawSet(HKEY_CURRENT_USER, TestRoot, L"odd", REG_SZ, L"abc", 5);
    // With its terminating zero this takes 65538 bytes, more than a fixed 64 KB buffer would hold.
    const std::wstring big(32 * 1024, L'z');
    RawSetString(HKEY_CURRENT_USER, TestRoot, L"big", big);
    RawSetString(HKEY_CURRENT_USER, TestRoot, L"exp", L"%TEMP%\\x", REG_EXPAND_SZ);

    EXPECT_EQ(Reg.GetStringValue(key, L"empty"), L"");
    // An empty text and a missing value read alike, so only GetValueExists tells them apart.
    EXPECT_TRUE(Reg.GetValueExists(key, L"empty"));
    EXPECT_EQ(Reg.GetStringValue(key, L"none"), L"");
    EXPECT_EQ(Reg.GetStringValue(key, L"open"), L"abc");
    EXPECT_EQ(Reg.GetStringValue(key, L"odd"), L"ab");
    EXPECT_EQ(Reg.GetStringValue(key, L"big"), big);
    EXPECT_EQ(Reg.GetStringValue(key, L"exp"), L"%TEMP%\\x"); // unexpanded
    EXPECT_EQ(Reg.GetValueAsString(key, L"exp"), L"%TEMP%\\x");
}

TEST_F(Registry, ValueKindsAndTheirTexts) {
    RawCreate(HKEY_LOCAL_MACHINE, TestRoot);
    const std::wstring key = L"HKEY_LOCAL_MACHINE\\" + std::wstring(TestRoot);
    RawSetString(HKEY_LOCAL_MACHINE, TestRoot, L"sz", L"machine");
    RawSetString(HKEY_LOCAL_MACHINE, TestRoot, L"exp", L"%X%", REG_EXPAND_SZ);
    // All bits set: GetValueAsString shows it as the signed -1, GetValueAsStringEx as the unsigned
    // 4294967295.
    RawSetDword(HKEY_LOCAL_MACHINE, TestRoot, L"dw", 0xFFFFFFFF);
    // Most significant byte first, so these bytes mean 1 * 256 = 256.
    const std::uint8_t be[4] = {0, 0, 1, 0};
    RawSet(HKEY_LOCAL_MACHINE, TestRoot, L"be", REG_DWORD_BIG_ENDIAN, be, 4);
    // 2 to the power of 40 is 1099511627776, which does not fit into 32 bits and so shows any
    // narrowing.
    const std::uint64_t qword = 1ull << 40;
    RawSet(HKEY_LOCAL_MACHINE, TestRoot, L"qw", REG_QWORD, &qword, 8);
    const std::uint8_t bin[3] = {0xDE, 0xAD, 0x01};
    RawSet(HKEY_LOCAL_MACHINE, TestRoot, L"bin", REG_BINARY, bin, 3);
    // The literal's own closing zero is the fifth character, so 10 bytes hold a, zero, b, zero,
    // zero. GetValueAsStringEx shows them as hex pairs, low byte first.
    RawSet(HKEY_LOCAL_MACHINE, TestRoot, L"multi", REG_MULTI_SZ, L"a\0b\0", 10);
    RawSet(HKEY_LOCAL_MACHINE, TestRoot, L"nil", REG_BINARY, nullptr, 0);

    // GetValueAsString gives text only for the string kinds and REG_DWORD and is empty for the
    // rest; GetValueAsStringEx also covers the other integers and shows remaining data as hex.
    struct Case {
        const wchar_t* name;
        TRegDataType type;
        const wchar_t* asString;
        const wchar_t* asStringEx;
    };
    const Case cases[] = {
        {L"sz", TRegDataType::rdString, L"machine", L"machine"},
        {L"exp", TRegDataType::rdExpandString, L"%X%", L"%X%"},
        {L"dw", TRegDataType::rdInteger, L"-1", L"4294967295"},
        {L"be", TRegDataType::rdIntegerBE, L"", L"256"},
        {L"qw", TRegDataType::rdInt64, L"", L"1099511627776"},
        {L"bin", TRegDataType::rdBinary, L"", L"DE AD 01"},
        {L"multi", TRegDataType::rdMultiString, L"", L"61 00 00 00 62 00 00 00 00 00"},
        {L"nil", TRegDataType::rdBinary, L"", L""},
        {L"missing", TRegDataType::rdUnknown, L"", L""},
    };
    // The default hive is HKEY_CURRENT_USER; the path's own hive is read.
    for (const Case& c : cases) {
        // A missing value is not an error here: its type is rdUnknown and both texts are empty.
        EXPECT_EQ(Reg.GetValueType(key, c.name), c.type) << c.name;
        EXPECT_EQ(Reg.GetValueAsString(key, c.name), c.asString) << c.name;
        EXPECT_EQ(Reg.GetValueAsStringEx(key, c.name), c.asStringEx) << c.name;
    }
}

TEST_F(Registry, ListsNamesInEnumerationOrderAndDeletesValues) {
    for (const wchar_t* name : {L"zeta", L"alpha", L"Mid"})
        RawCreate(HKEY_CURRENT_USER, Under(name));
    RawSetDword(HKEY_CURRENT_USER, TestRoot, L"one", 1);
    RawSetDword(HKEY_CURRENT_USER, TestRoot, L"two", 2);
    // Compared unsorted with the raw enumeration, so the layer must keep the system's order. The
    // size check on the next line rules out two empty lists.
    EXPECT_EQ(Reg.GetKeyNames(TestRoot), RawSubKeys(HKEY_CURRENT_USER, TestRoot));
    EXPECT_EQ(Reg.GetKeyNames(TestRoot).size(), 3u);
    std::vector<std::wstring> values = Reg.GetValueNames(TestRoot);
    // Sorted first, because for the values only the set of names matters here.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<std::wstring>{L"one", L"two"}));
    EXPECT_TRUE(Reg.GetKeyNames(Under(L"missing")).empty());
    EXPECT_TRUE(Reg.GetValueNames(Under(L"missing")).empty());

    EXPECT_TRUE(Reg.DeleteValue(TestRoot, L"one"));
    // The second delete finds nothing and says so with false.
    EXPECT_FALSE(Reg.DeleteValue(TestRoot, L"one"));
    EXPECT_FALSE(Reg.DeleteValue(Under(L"missing"), L"two"));
    EXPECT_FALSE(Reg.GetValueExists(TestRoot, L"one"));
    EXPECT_TRUE(Reg.GetValueExists(TestRoot, L"two"));
}

// A small tree: values of several kinds and a nested sub-key.
void MakeTree(HKEY hive, const std::wstring& path) {
    // One call makes the whole chain, since RegCreateKeyExW also creates the missing keys in
    // between.
    RawCreate(hive, path + L"\\child\\grand");
    RawSetString(hive, path, L"name", L"value");
    RawSetDword(hive, path, L"n", 42);
    const std::uint8_t bin[2] = {9, 8};
    RawSet(hive, path + L"\\child", L"bin", REG_BINARY, bin, 2);
    // An unnamed value of an expandable kind at the deepest level: a copy has to keep default
    // values and kinds, not just the text.
    RawSetString(hive, path + L"\\child\\grand", L"", L"deep", REG_EXPAND_SZ);
}

// Checks that the tree's contents are there, not that nothing else is. Tests that must rule out
// extra keys compare RawSubKeys as well.
void ExpectTree(HKEY hive, const std::wstring& path) {
    DWORD kind = 0;
    TBytes data;
    ASSERT_TRUE(RawGet(hive, path, L"name", kind, data)) << path;
    EXPECT_EQ(kind, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(data, EncodeString(L"value"));
    ASSERT_TRUE(RawGet(hive, path, L"n", kind, data));
    EXPECT_EQ(data, EncodeInteger(42));
    ASSERT_TRUE(RawGet(hive, path + L"\\child", L"bin", kind, data));
    EXPECT_EQ(kind, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(data, (TBytes{9, 8}));
    ASSERT_TRUE(RawGet(hive, path + L"\\child\\grand", L"", kind, data));
    EXPECT_EQ(kind, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(data, EncodeString(L"deep"));
}

TEST_F(Registry, RenameKeyMovesTheTreeToASiblingName) {
    MakeTree(HKEY_LOCAL_MACHINE, Under(L"Old"));
    // The second argument is a bare name: the key stays under the same parent and in the same
    // hive.
    EXPECT_TRUE(Reg.RenameKey(L"HKLM\\" + Under(L"Old"), L"New"));
    EXPECT_FALSE(RawExists(HKEY_LOCAL_MACHINE, Under(L"Old")));
    ExpectTree(HKEY_LOCAL_MACHINE, Under(L"New"));
    // The source was renamed away above, so this fails and must not leave an empty key under the
    // new name.
    EXPECT_FALSE(Reg.RenameKey(L"HKLM\\" + Under(L"Old"), L"Other"));
    EXPECT_FALSE(RawExists(HKEY_LOCAL_MACHINE, Under(L"Other")));

    // Onto an existing sibling: true, and neither key changes.
    RawCreate(HKEY_LOCAL_MACHINE, Under(L"Taken"));
    EXPECT_TRUE(Reg.RenameKey(L"HKLM\\" + Under(L"New"), L"Taken"));
    ExpectTree(HKEY_LOCAL_MACHINE, Under(L"New"));
    EXPECT_TRUE(RawSubKeys(HKEY_LOCAL_MACHINE, Under(L"Taken")).empty());
    // The static form does the same without an instance to set up.
    EXPECT_TRUE(TQuickReg::RenameKey(L"HKLM\\" + Under(L"Taken"), L"Free"));
    EXPECT_TRUE(RawExists(HKEY_LOCAL_MACHINE, Under(L"Free")));
}

TEST_F(Registry, CloneKeyTakesTheFirstFreeNumber) {
    MakeTree(HKEY_CURRENT_USER, Under(L"Settings"));
    RawCreate(HKEY_CURRENT_USER, Under(L"Settings(2)"));
    // The number 2 is taken by the key made above, so the clone gets 3. The result is the new
    // key's name, not its path.
    EXPECT_EQ(Reg.CloneKey(Under(L"Settings")), L"Settings(3)");
    ExpectTree(HKEY_CURRENT_USER, Under(L"Settings(3)"));
    ExpectTree(HKEY_CURRENT_USER, Under(L"Settings"));
    // The number is added to the whole name and an existing one is not counted up, so this is not
    // Settings(4).
    EXPECT_EQ(Reg.CloneKey(Under(L"Settings(3)")), L"Settings(3)(2)");
    // An empty result stands for failure, whether the parent or only the key itself is missing.
    EXPECT_EQ(Reg.CloneKey(Under(L"Missing\\Settings")), L"");
    EXPECT_EQ(Reg.CloneKey(Under(L"Absent")), L"");
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, Under(L"Absent(2)")));
}

TEST_F(Registry, MoveAndCopyKeyMergeIntoTheDestination) {
    MakeTree(HKEY_CURRENT_USER, Under(L"Src"));
    RawCreate(HKEY_CURRENT_USER, Under(L"Dst"));
    // Has the same name as a value of the source, so ExpectTree passes on the destination only if
    // the copy replaced it.
    RawSetString(HKEY_CURRENT_USER, Under(L"Dst"), L"name", L"overwritten");
    RawSetString(HKEY_CURRENT_USER, Under(L"Dst"), L"kept", L"yes");

    EXPECT_TRUE(Reg.CopyKey(L"HKCU\\" + Under(L"Src"), Under(L"Dst")));
    ExpectTree(HKEY_CURRENT_USER, Under(L"Src"));
    ExpectTree(HKEY_CURRENT_USER, Under(L"Dst"));
    DWORD kind = 0;
    TBytes data;
    // A value that the source does not have survives: the copy merges and does not clear the
    // destination first.
    EXPECT_TRUE(RawGet(HKEY_CURRENT_USER, Under(L"Dst"), L"kept", kind, data));

    // Missing parents of the destination are created.
    EXPECT_TRUE(Reg.MoveKey(L"HKCU\\" + Under(L"Src"), Under(L"Far\\Away\\"), true));
    // The last argument, true, asks for the source to be deleted once it has been copied.
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, Under(L"Src")));
    ExpectTree(HKEY_CURRENT_USER, Under(L"Far\\Away"));

    // No source: nothing copied, the destination is still created.
    EXPECT_TRUE(Reg.MoveKey(Under(L"Src"), Under(L"Empty"), true));
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, Under(L"Empty")));
    // Here even the source's parent is missing, and the move fails, unlike the one above where
    // only the last key was gone.
    EXPECT_FALSE(Reg.MoveKey(Under(L"Gone\\Src"), Under(L"Empty2"), false));

    // The destination lies in the source's hive, whatever the default.
    MakeTree(HKEY_LOCAL_MACHINE, Under(L"M"));
    // The destination names no hive and lands beside the source in HKEY_LOCAL_MACHINE; the last
    // line of the test checks that nothing reached HKEY_CURRENT_USER.
    EXPECT_TRUE(Reg.CopyKey(L"HKLM\\" + Under(L"M"), Under(L"M2")));
    ExpectTree(HKEY_LOCAL_MACHINE, Under(L"M2"));
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, Under(L"M2")));
}

TEST_F(Registry, MoveOntoAnUnwritableDestinationLeavesTheSource) {
    // The source must outlive a failed copy, so the tree is checked after the silent failure and
    // again after the raised one.
    MakeTree(HKEY_CURRENT_USER, Under(L"Src"));
    // Below a volatile key only volatile keys can be made.
    RawCreate(HKEY_CURRENT_USER, Under(L"Volatile"), REG_OPTION_VOLATILE);
    EXPECT_FALSE(Reg.MoveKey(Under(L"Src"), Under(L"Volatile\\Dst"), true));
    ExpectTree(HKEY_CURRENT_USER, Under(L"Src"));
    Reg.SetSilenceErrors(false);
    // The same failure as an exception; the source must still not be deleted on the way out.
    EXPECT_THROW(Reg.MoveKey(Under(L"Src"), Under(L"Volatile\\Dst"), true), ERegistryException);
    ExpectTree(HKEY_CURRENT_USER, Under(L"Src"));
    // Whole hives are never moved away.
    EXPECT_FALSE(Reg.MoveKey(L"HKEY_CURRENT_USER\\", Under(L"Hive"), true));
    // The refusal comes before the destination is created.
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, Under(L"Hive")));
}

TEST_F(Registry, QuickRegWritesAndReportsWhetherTheValueExists) {
    RawCreate(HKEY_CURRENT_USER, TestRoot);
    // The static writers return whether the value exists afterwards, so a missing key shows up as
    // false instead of an exception.
    EXPECT_TRUE(TQuickReg::WriteValue(TestRoot, L"flag", true));
    DWORD kind = 0;
    TBytes data;
    ASSERT_TRUE(RawGet(HKEY_CURRENT_USER, TestRoot, L"flag", kind, data));
    EXPECT_EQ(kind, static_cast<DWORD>(REG_DWORD));
    // A boolean is stored as the number 1 in a REG_DWORD, the same form that the instance's
    // WriteValue uses.
    EXPECT_EQ(data, EncodeInteger(1));
    EXPECT_TRUE(TQuickReg::GetBoolValue(TestRoot, L"flag"));
    EXPECT_TRUE(TQuickReg::WriteValue(TestRoot, L"flag", false));
    EXPECT_FALSE(TQuickReg::GetBoolValue(TestRoot, L"flag"));
    // As with the instance, a literal must be taken as text and not as a bool; reading it back as
    // "abc" shows that.
    EXPECT_TRUE(TQuickReg::WriteValue(TestRoot, L"text", L"abc"));
    EXPECT_EQ(TQuickReg::GetStringValue(TestRoot, L"text"), L"abc");
    EXPECT_TRUE(TQuickReg::WriteValue(TestRoot, L"num", std::int32_t{77}));
    EXPECT_EQ(TQuickReg::GetIntValue(TestRoot, L"num"), 77);
    // Two kinds of value on a missing key: neither write may report success.
    EXPECT_FALSE(TQuickReg::WriteValue(Under(L"missing"), L"flag", true));
    EXPECT_FALSE(TQuickReg::WriteValue(Under(L"missing"), L"text", L"abc"));

    EXPECT_TRUE(TQuickReg::ValueExists(TestRoot, L"num"));
    EXPECT_TRUE(TQuickReg::DeleteValue(TestRoot, L"num"));
    EXPECT_FALSE(TQuickReg::ValueExists(TestRoot, L"num"));
    EXPECT_TRUE(TQuickReg::CreateKey(Under(L"Q")));
    EXPECT_TRUE(TQuickReg::KeyExists(Under(L"Q")));
    EXPECT_TRUE(TQuickReg::DeleteKey(Under(L"Q")));
    EXPECT_FALSE(TQuickReg::KeyExists(Under(L"Q")));
}

TEST_F(Registry, HiveClassFunctionsAndViewMode) {
    EXPECT_EQ(TWinRegistry::HiveToString(HKEY_CURRENT_CONFIG), L"HKEY_CURRENT_CONFIG");
    // Not one of the predefined hive handles, so there is no name for it.
    EXPECT_EQ(TWinRegistry::HiveToString(reinterpret_cast<HKEY>(0x1234)), L"Unknown");
    // This function compares names in their exact case and falls back to its second argument,
    // although a path beginning with hklm is accepted.
    EXPECT_EQ(TWinRegistry::StringToHive(L"hklm", HKEY_CURRENT_USER), HKEY_CURRENT_USER);
    // The fallback differs from the expected hive, so the result can only come from the name.
    EXPECT_EQ(TWinRegistry::StringToHive(L"HKCU", HKEY_LOCAL_MACHINE), HKEY_CURRENT_USER);
    HKEY hive = HKEY_USERS;
    // On failure the variable must keep what it held, so it starts with a hive that the name could
    // not mean.
    EXPECT_FALSE(TWinRegistry::StringToHiveEx(L"Computer", hive));
    EXPECT_EQ(hive, HKEY_USERS);

    // The view is worked out on first need: the mode stays Unloaded until WinModeLoaded is called.
    EXPECT_EQ(Reg.GetRegistryMode(), TRegistryMode::Unloaded);
    EXPECT_TRUE(Reg.WinModeLoaded());
    EXPECT_EQ(Reg.GetRegistryMode(), TRegistryMode::Windows64);
    Reg.SetRegistryMode(TRegistryMode::Windows32);
    EXPECT_TRUE(Reg.WinModeLoaded());
    // A mode set by hand counts as loaded and is not replaced by the detected one.
    EXPECT_EQ(Reg.GetRegistryMode(), TRegistryMode::Windows32);
    Reg.ResetRegistryMode();
    // After a reset the mode is again the detected one, not Unloaded.
    EXPECT_EQ(Reg.GetRegistryMode(), TRegistryMode::Windows64);
    // The 64-bit view is this process's own: what it writes is seen by plain calls.
    EXPECT_TRUE(Reg.CreateKey(L"HKLM\\" + std::wstring(TestRoot)));
    Reg.WriteValue(L"HKLM\\" + std::wstring(TestRoot), L"v", L"64");
    DWORD kind = 0;
    TBytes data;
    EXPECT_TRUE(RawGet(HKEY_LOCAL_MACHINE, TestRoot, L"v", kind, data));
}

TEST_F(Registry, UninstallRecordWithALinkIsDeletedAndTheLinkTargetStays) {
    const std::wstring record = UninstallRecord;
    RawCreate(HKEY_CURRENT_USER, record + L"\\Sub");
    RawSetString(HKEY_CURRENT_USER, record, L"DisplayName", L"Velmar Printing");
    MakeCanary();
    // Sits inside the record and leads to the canary: a delete that followed it would empty a key
    // outside the record.
    PlantRegistryLink(record + L"\\Link", CanaryKey);
    // A link one level deeper whose target does not exist, so opening it the usual way fails; it
    // must still be removed.
    PlantRegistryLink(record + L"\\Sub\\Dangling", L"Software\\NoSuchKey");
    ASSERT_TRUE(RawExists(HKEY_CURRENT_USER, record + L"\\Link\\Inner")); // the link works

    TWinRegistry registry;
    registry.SetRegistryMode(TRegistryMode::Windows64);
    // With errors raised, a problem with either link ends the test with an exception instead of
    // passing as a plain false.
    registry.SetSilenceErrors(false);
    EXPECT_TRUE(registry.DeleteKey(L"HKEY_CURRENT_USER\\" + record));
    EXPECT_FALSE(KeyExistsAsIs(HKEY_CURRENT_USER, record));
    ExpectCanary();
    EXPECT_FALSE(registry.DeleteKey(L"HKEY_CURRENT_USER\\" + record)); // gone: false, no raise
}

TEST_F(Registry, DeleteKeyOfALinkDeletesTheLinkOnly) {
    MakeCanary();
    // A link to a key without sub-keys: deleting it by name would delete that key.
    RawCreate(HKEY_CURRENT_USER, Under(L"Leaf"));
    RawSetDword(HKEY_CURRENT_USER, Under(L"Leaf"), L"v", 1);
    // Three cases: a target with sub-keys, a target without any, and no target at all.
    PlantRegistryLink(Under(L"ToCanary"), CanaryKey);
    PlantRegistryLink(Under(L"ToLeaf"), Under(L"Leaf"));
    PlantRegistryLink(Under(L"Dangling"), L"Software\\NoSuchKey");
    Reg.SetSilenceErrors(false);
    for (const wchar_t* link : {L"ToCanary", L"ToLeaf", L"Dangling"}) {
        EXPECT_TRUE(Reg.DeleteKey(Under(link))) << link;
        // Looks at the link itself. RawExists would follow it and report the dangling one as gone
        // even if it were still there.
        EXPECT_FALSE(KeyExistsAsIs(HKEY_CURRENT_USER, Under(link))) << link;
    }
    ExpectCanary();
    // The target keeps its value, so only the link was deleted.
    EXPECT_EQ(RawValueNames(HKEY_CURRENT_USER, Under(L"Leaf")), (std::vector<std::wstring>{L"v"}));
}

TEST_F(Registry, CopiesNeverGoThroughALink) {
    MakeCanary();
    MakeTree(HKEY_CURRENT_USER, Under(L"Src"));
    // Hidden two levels down, so the layer has to look for links in the whole tree and not only at
    // its top.
    PlantRegistryLink(Under(L"Src\\child\\Link"), CanaryKey);

    // A copy leaves the link out, and with it everything of its target.
    EXPECT_TRUE(Reg.CopyKey(Under(L"Src"), Under(L"Copy")));
    ExpectTree(HKEY_CURRENT_USER, Under(L"Copy"));
    // The exact list shows that no sub-key named Link was made, neither as a link nor as a plain
    // copy of the target.
    EXPECT_EQ(RawSubKeys(HKEY_CURRENT_USER, Under(L"Copy\\child")),
              (std::vector<std::wstring>{L"grand"}));
    EXPECT_EQ(Reg.CloneKey(Under(L"Src")), L"Src(2)");
    EXPECT_EQ(RawSubKeys(HKEY_CURRENT_USER, Under(L"Src(2)\\child")),
              (std::vector<std::wstring>{L"grand"}));

    // Whatever deletes the source afterwards is refused before it writes.
    EXPECT_FALSE(Reg.MoveKey(Under(L"Src"), Under(L"Moved"), true));
    // Renaming is refused like the move: the copy would leave out the link, and deleting the
    // source would then lose it.
    EXPECT_FALSE(Reg.RenameKey(Under(L"Src"), L"Renamed"));
    Reg.SetSilenceErrors(false);
    EXPECT_THROW(Reg.MoveKey(Under(L"Src"), Under(L"Moved"), true), ERegistryException);
    // No destination key exists, so the refusal came before the first write and not after a
    // partial copy.
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, Under(L"Moved")));
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, Under(L"Renamed")));
    ExpectTree(HKEY_CURRENT_USER, Under(L"Src"));
    EXPECT_TRUE(KeyExistsAsIs(HKEY_CURRENT_USER, Under(L"Src\\child\\Link")));

    // A link itself is not copied at all: only its target could be.
    PlantRegistryLink(Under(L"Alias"), CanaryKey);
    // Silenced again, so that the refusals below come back as false and as an empty name.
    Reg.SetSilenceErrors(true);
    EXPECT_FALSE(Reg.CopyKey(Under(L"Alias"), Under(L"AliasCopy")));
    EXPECT_EQ(Reg.CloneKey(Under(L"Alias")), L"");
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, Under(L"AliasCopy")));
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, Under(L"Alias(2)")));
    ExpectCanary();
}

TEST_F(Registry, MovesOntoOrIntoTheSourceAreRefusedBeforeAnyWrite) {
    MakeTree(HKEY_CURRENT_USER, Under(L"Src"));
    // The same name twice in a row: moving Loop\B into Loop would bring its sub-key B down onto
    // the source.
    RawCreate(HKEY_CURRENT_USER, Under(L"Loop\\B\\B"));
    RawSetDword(HKEY_CURRENT_USER, Under(L"Loop\\B\\B"), L"v", 1);
    // Snapshots taken before the refused moves. Some rows name the hive root as destination, where
    // a copy would add its keys and values.
    const std::vector<std::wstring> hiveRoot = RawSubKeys(HKEY_CURRENT_USER, L"");
    const std::vector<std::wstring> rootValues = RawValueNames(HKEY_CURRENT_USER, L"");
    const std::vector<std::wstring> testKeys = RawSubKeys(HKEY_CURRENT_USER, TestRoot);

    struct Case {
        std::wstring source, destination;
    };
    // The first three rows are the source itself under other spellings: with a hive name, in
    // another case, with a trailing backslash. The next two lie below it, one of them not yet
    // existing, and the empty path and the lone backslash stand for the hive root.
    const Case cases[] = {
        {L"HKCU\\" + Under(L"Src"), Under(L"Src")},
        {Under(L"Src"), Under(L"src\\")},
        {L"Computer\\HKEY_CURRENT_USER\\" + Under(L"Src\\"), Under(L"SRC")},
        {Under(L"Src"), Under(L"Src\\child")},
        {Under(L"Src"), Under(L"src\\New\\Deeper\\")},
        {Under(L"Src"), L""},
        {Under(L"Src"), L"\\"},
        // The copy of Loop\B\B would land on Loop\B itself.
        {Under(L"Loop\\B"), Under(L"Loop")},
    };
    for (const Case& c : cases) {
        // Both operations refuse these rows: copying into the source's own subtree would keep
        // meeting the keys it has just made.
        EXPECT_FALSE(Reg.MoveKey(c.source, c.destination, true)) << c.destination;
        EXPECT_FALSE(Reg.CopyKey(c.source, c.destination)) << c.destination;
    }
    ExpectTree(HKEY_CURRENT_USER, Under(L"Src"));
    // The exact list shows that the missing New\Deeper destination was not begun either.
    EXPECT_EQ(RawSubKeys(HKEY_CURRENT_USER, Under(L"Src")), (std::vector<std::wstring>{L"child"}));
    EXPECT_EQ(RawSubKeys(HKEY_CURRENT_USER, Under(L"Src\\child")),
              (std::vector<std::wstring>{L"grand"}));
    EXPECT_TRUE(RawSubKeys(HKEY_CURRENT_USER, Under(L"Loop\\B\\B")).empty());
    EXPECT_TRUE(RawValueNames(HKEY_CURRENT_USER, Under(L"Loop")).empty());
    // Equal lists mean that nothing was added to the hive root or lost from it.
    EXPECT_EQ(RawSubKeys(HKEY_CURRENT_USER, L""), hiveRoot);
    EXPECT_EQ(RawValueNames(HKEY_CURRENT_USER, L""), rootValues);
    EXPECT_EQ(RawSubKeys(HKEY_CURRENT_USER, TestRoot), testKeys);

    Reg.SetSilenceErrors(false);
    try {
        Reg.MoveKey(Under(L"Src"), Under(L"Src\\child"), true);
        // Reached only when MoveKey returns normally, which would otherwise pass unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.ErrorCode(), ERROR_INVALID_PARAMETER);
        EXPECT_FALSE(e.Message().empty());
    }

    // Into an ancestor where nothing collides, and beside the source, still works.
    EXPECT_TRUE(Reg.MoveKey(Under(L"Src\\child"), Under(L"Src"), true));
    // The contents move, not the key: child's sub-key grand ends up directly under Src and child
    // itself is gone.
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, Under(L"Src\\child")));
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, Under(L"Src\\grand")));
    // Src2 begins with the text Src but is a sibling, so a test for "inside the source" must
    // compare whole key names.
    EXPECT_TRUE(Reg.CopyKey(Under(L"Src"), Under(L"Src2")));
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, Under(L"Src2\\grand")));
}

TEST_F(Registry, RenameKeyTakesOnlyOneKeyName) {
    MakeTree(HKEY_CURRENT_USER, Under(L"Old"));
    // Empty, with a path inside, with a trailing backslash, and a backslash alone: none of them is
    // a single key name.
    for (const wchar_t* name : {L"", L"Sub\\Name", L"New\\", L"\\"}) {
        EXPECT_FALSE(Reg.RenameKey(Under(L"Old"), name)) << name;
        EXPECT_FALSE(TQuickReg::RenameKey(Under(L"Old"), name)) << name;
    }
    // The same name in any case: nothing changes, and the key of that name exists.
    for (const wchar_t* name : {L"Old", L"oLD"})
        EXPECT_TRUE(Reg.RenameKey(Under(L"Old"), name)) << name;
    // One key with its first spelling: renaming to oLD neither makes a second key nor changes the
    // case.
    EXPECT_EQ(RawSubKeys(HKEY_CURRENT_USER, TestRoot), (std::vector<std::wstring>{L"Old"}));
    EXPECT_EQ(RawSubKeys(HKEY_CURRENT_USER, Under(L"Old")), (std::vector<std::wstring>{L"child"}));
    ExpectTree(HKEY_CURRENT_USER, Under(L"Old"));
    Reg.SetSilenceErrors(false);
    // With errors raised, a name that is refused throws instead of returning false.
    EXPECT_THROW(Reg.RenameKey(Under(L"Old"), L""), ERegistryException);
}

} // namespace
