#include "syslib/registry_keys.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace tesk;

// The Computer prefix counts only in this exact case, so computer\HKLM\Software stays whole below
// the default hive, while hive names match in either case. HKEY_USER means the current user,
// unlike HKU. An unknown first part such as HKEY_MACHINEX remains in the subkey.
TEST(RegistryKeyPath, ResolvesPrefixHiveNamesAndDefaultHive) {
    struct Case {
        const wchar_t* path;
        THive hive;
        const wchar_t* subKey;
    };
    const Case cases[] = {
        {L"Computer\\HKEY_LOCAL_MACHINE\\Software\\X", HiveLocalMachine, L"Software\\X\\"},
        {L"hklm\\Software\\X", HiveLocalMachine, L"Software\\X\\"},
        {L"computer\\HKLM\\Software", HiveCurrentUser, L"computer\\HKLM\\Software\\"},
        {L"Computer\\hkcr\\.txt\\", HiveClassesRoot, L".txt\\"},
        {L"HKEY_USER\\Environment", HiveCurrentUser, L"Environment\\"},
        {L"HKU\\.DEFAULT", HiveUsers, L".DEFAULT\\"},
        {L"hkey_config\\System", HiveCurrentConfig, L"System\\"},
        {L"HKPD", HivePerformanceData, L""},
        {L"hkey_dd\\x", HiveDynData, L"x\\"},
        {L"HKEY_MACHINEX\\a", HiveCurrentUser, L"HKEY_MACHINEX\\a\\"},
        {L"Software\\Classes", HiveCurrentUser, L"Software\\Classes\\"},
        {L"", HiveCurrentUser, L"\\"},
        {L"Computer\\", HiveCurrentUser, L""},
    };
    for (const Case& c : cases) {
        TResolvedKey key = ResolveKeyPath(c.path, HiveCurrentUser, true);
        EXPECT_EQ(key.Hive, c.hive) << c.path;
        EXPECT_EQ(key.SubKey, c.subKey) << c.path;
    }
    // An empty path opens the root of the default hive.
    EXPECT_EQ(OpenablePath(ResolveKeyPath(L"", HiveLocalMachine, true).SubKey), L"");
    EXPECT_EQ(ResolveKeyPath(L"", HiveLocalMachine, true).Hive, HiveLocalMachine);
}

// The third argument decides whether a hive name in the path is read at all. With false,
// HKEY_CURRENT_USER is an ordinary key below the given hive; with true, it picks the hive and is
// cut off.
TEST(RegistryKeyPath, ManualHiveKeepsHiveNamesAsSubKeys) {
    TResolvedKey key = ResolveKeyPath(L"HKEY_CURRENT_USER\\Software", HiveLocalMachine, false);
    EXPECT_EQ(key.Hive, HiveLocalMachine);
    EXPECT_EQ(key.SubKey, L"HKEY_CURRENT_USER\\Software\\");
    key = ResolveKeyPath(L"HKEY_CURRENT_USER\\Software", HiveLocalMachine, true);
    EXPECT_EQ(key.Hive, HiveCurrentUser);
    EXPECT_EQ(key.SubKey, L"Software\\");
}

TEST(RegistryKeyPath, ToolkitNamesAreTheFiveLongOnesInExactCase) {
    const THiveNames canonical = THiveNames::CanonicalOnly;
    EXPECT_EQ(ResolveKeyPath(L"HKEY_USERS\\x", HiveCurrentUser, true, canonical).Hive, HiveUsers);
    EXPECT_EQ(
        ResolveKeyPath(L"Computer\\HKEY_CURRENT_CONFIG\\x", HiveCurrentUser, true, canonical).Hive,
        HiveCurrentConfig);
    for (const wchar_t* path : {L"HKLM\\x", L"hkey_local_machine\\x", L"HKEY_PERFORMANCE_DATA\\x",
                                L"HKEY_DYN_DATA\\x", L"HKEY_USER\\x"}) {
        TResolvedKey key = ResolveKeyPath(path, HiveCurrentUser, true, canonical);
        EXPECT_EQ(key.Hive, HiveCurrentUser) << path;
        EXPECT_EQ(key.SubKey, std::wstring(path) + L"\\") << path;
    }
}

TEST(RegistryKeyPath, SplitsAtTheLastComponent) {
    struct Case {
        const wchar_t* subKey;
        const wchar_t* parent;
        const wchar_t* name;
    };
    const Case cases[] = {
        {L"Software\\A\\B\\", L"Software\\A", L"B"},
        {L"Software\\", L"", L"Software"},
        {L"Software", L"", L"Software"},
        {L"", L"", L""},
        {L"\\", L"", L""},
    };
    for (const Case& c : cases) {
        // The junk shows that both outputs are overwritten, even when the result is empty.
        std::wstring parent = L"junk", name = L"junk";
        SplitKeyPath(c.subKey, parent, name);
        EXPECT_EQ(parent, c.parent) << c.subKey;
        EXPECT_EQ(name, c.name) << c.subKey;
    }
}

TEST(RegistryKeyPath, ComparesAsTheRegistryComparesNames) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool same;
    };
    // Backslashes at the end do not count, even two of them, but one at the start does. The signs
    // U+00D7 and U+00F7 lie 0x20 apart just as Latin-1 letter pairs do, so folding by that
    // distance alone would wrongly match them.
    const Case cases[] = {
        {L"Software\\X", L"Software\\X", true},
        {L"Software\\X", L"software\\x\\", true},
        {L"Software\\X\\", L"SOFTWARE\\X\\\\", true},
        {L"", L"\\", true},
        {L"Software\\\u00C4rger", L"software\\\u00E4RGER", true},
        {L"\u0141\u0104\u0178", L"\u0142\u0105\u00FF", true},
        {L"\u0414\u0401\u03A3", L"\u0434\u0451\u03C3", true},
        {L"Software\\X", L"Software\\X2", false},
        {L"Software\\X", L"Software", false},
        {L"Software\\X", L"\\Software\\X", false},
        {L"A\u00D7", L"A\u00F7", false}, // the signs are no letter pair
        {L"\u0100", L"\u0102", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameKeyPath(c.a, c.b), c.same) << c.a << L" ~ " << c.b;
        EXPECT_EQ(SameKeyPath(c.b, c.a), c.same) << c.b << L" ~ " << c.a;
    }
}

TEST(RegistryKeyPath, TellsWhetherAPathLiesBelowAnother) {
    struct Case {
        const wchar_t* path;
        const wchar_t* ancestor;
        const wchar_t* rest; // nullptr: not below
    };
    const Case cases[] = {
        {L"Software\\X\\Sub", L"Software\\X", L"Sub"},
        {L"software\\x\\Sub\\Deep\\", L"Software\\X\\", L"Sub\\Deep"},
        {L"Software\\X", L"", L"Software\\X"},
        {L"Software\\X", L"Software\\X", nullptr},
        {L"Software\\X\\", L"Software\\X", nullptr},
        {L"Software\\X2\\Sub", L"Software\\X", nullptr}, // a sibling sharing the prefix
        {L"Software", L"Software\\X", nullptr},
        {L"", L"", nullptr},
        {L"\\", L"", nullptr},
        // Empty parts at the seam: the rest still has no "\" at either end.
        {L"\\a", L"", L"a"},
        {L"\\\\a\\b\\\\", L"", L"a\\b"},
        {L"a\\\\b", L"a", L"b"},
        {L"a\\\\b\\c", L"A\\", L"b\\c"},
        {L"a\\\\", L"a", nullptr},
        {L"a\\\\\\", L"a", nullptr},
    };
    for (const Case& c : cases) {
        std::wstring rest = L"untouched";
        EXPECT_EQ(KeyPathBelow(c.path, c.ancestor, rest), c.rest != nullptr)
            << c.path << L" below " << c.ancestor;
        EXPECT_EQ(rest, c.rest ? c.rest : L"untouched") << c.path;
    }
}

// A backslash would make the name reach into another key. A dot is allowed because the registry
// gives it no special meaning.
TEST(RegistryKeyPath, SiblingNamesAreOneComponent) {
    for (const wchar_t* name : {L"New", L"New Name(2)", L".", L"\u00C4"})
        EXPECT_TRUE(IsSiblingName(name)) << name;
    for (const wchar_t* name : {L"", L"\\", L"A\\B", L"New\\", L"\\New"})
        EXPECT_FALSE(IsSiblingName(name)) << name;
}

TEST(RegistryHive, NamesAndLookup) {
    EXPECT_EQ(HiveToString(HiveCurrentConfig), L"HKEY_CURRENT_CONFIG");
    EXPECT_EQ(HiveToString(HiveDynData), L"HKEY_DYN_DATA");
    EXPECT_EQ(HiveToString(MakeHive(0x80000007u)), L"Unknown");
    EXPECT_EQ(HiveToString(0), L"Unknown");
    // The class function compares exactly, without upper-casing.
    EXPECT_EQ(StringToHive(L"hkcu", HiveLocalMachine), HiveLocalMachine);
    EXPECT_EQ(StringToHive(L"HKCU", HiveLocalMachine), HiveCurrentUser);
    EXPECT_EQ(StringToHive(L"HKEY_USER", HiveLocalMachine), HiveCurrentUser);
    EXPECT_EQ(StringToHive(L"HKU", HiveLocalMachine), HiveUsers);
    // Starting from a hive that neither lookup names shows that a failed lookup leaves the
    // variable alone. The trailing space is enough to fail, as nothing is trimmed.
    THive hive = HiveDynData;
    EXPECT_FALSE(StringToHiveEx(L"HKEY_CLASSES_ROOT ", hive));
    EXPECT_EQ(hive, HiveDynData);
    EXPECT_TRUE(StringToHiveEx(L"HKEY_CLASSES", hive));
    EXPECT_EQ(hive, HiveClassesRoot);
    // The handles are the sign-extended predefined values.
    EXPECT_EQ(static_cast<std::intptr_t>(HiveLocalMachine),
              static_cast<std::intptr_t>(static_cast<std::int32_t>(0x80000002u)));
}

// Only the two modes that name a width yield a bit. The others yield 0, which changes nothing when
// combined with further flags.
TEST(RegistryHive, ViewFlags) {
    EXPECT_EQ(ViewFlag(TRegistryMode::Windows32), 0x200u);
    EXPECT_EQ(ViewFlag(TRegistryMode::Windows64), 0x100u);
    EXPECT_EQ(ViewFlag(TRegistryMode::Unloaded), 0u);
    EXPECT_EQ(ViewFlag(TRegistryMode::Automatic), 0u);
}

TEST(RegistryValues, EncodingsRoundTripInTheirStoredForm) {
    EXPECT_EQ(EncodeString(L"Ab"), (TBytes{'A', 0, 'b', 0, 0, 0}));
    // In two's complement -2 is 0xFFFFFFFE, stored with the low byte first.
    EXPECT_EQ(EncodeInteger(-2), (TBytes{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(DecodeInteger(KindDword, EncodeInteger(-2), L"v"), -2);

    TBytes one = EncodeDouble(1.0);
    EXPECT_EQ(one, (TBytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    // 31 December 1899, 18:00.
    EXPECT_EQ(DecodeDouble(KindBinary, EncodeDouble(1.75), L"v"), 1.75);

    // An amount is kept as a whole number of ten-thousandths. The next row shows rounding instead
    // of truncation: -1.23456 becomes -12345.6 and then -12346.
    EXPECT_EQ(TCurrency::FromAmount(12.3456).Scaled, 123456);
    EXPECT_EQ(TCurrency::FromAmount(-1.23456).Scaled, -12346);
    EXPECT_EQ(EncodeCurrency(TCurrency{10000}), (TBytes{0x10, 0x27, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(DecodeCurrency(KindBinary, EncodeCurrency(TCurrency{-5}), L"v").Scaled, -5);
    EXPECT_EQ(TCurrency{25000}.Amount(), 2.5);
}

// Kind and size must both fit. Eight zero bytes would hold a number small enough for an integer,
// yet KindQword is refused, and a double is refused under KindQword although its size is right.
TEST(RegistryValues, DecodersRejectWrongKindsAndSizes) {
    EXPECT_THROW(DecodeInteger(KindString, EncodeString(L"1"), L"v"), ERegistryException);
    EXPECT_THROW(DecodeInteger(KindDword, TBytes{1, 0}, L"v"), ERegistryException);
    EXPECT_THROW(DecodeInteger(KindQword, TBytes(8, 0), L"v"), ERegistryException);
    EXPECT_THROW(DecodeString(KindDword, EncodeInteger(5), L"v"), ERegistryException);
    EXPECT_THROW(DecodeString(KindMultiString, EncodeString(L"a"), L"v"), ERegistryException);
    EXPECT_THROW(DecodeDouble(KindBinary, TBytes(7, 0), L"v"), ERegistryException);
    EXPECT_THROW(DecodeDouble(KindQword, TBytes(8, 0), L"v"), ERegistryException);
    EXPECT_THROW(DecodeCurrency(KindBinary, TBytes(9, 0), L"v"), ERegistryException);
    try {
        DecodeInteger(KindString, {}, L"Size");
        // Without this line the test would pass when nothing is thrown.
        ADD_FAILURE();
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), L"Invalid data type for 'Size'");
    }
}

TEST(RegistryValues, StringsEndAtTheFirstZeroOrTheData) {
    EXPECT_EQ(DecodeString(KindString, {}, L"v"), L"");
    EXPECT_EQ(DecodeString(KindString, TBytes{0, 0}, L"v"), L"");
    EXPECT_EQ(DecodeString(KindExpandString, EncodeString(L"%TEMP%"), L"v"), L"%TEMP%");
    // Without terminating zero, and with an odd byte left over.
    EXPECT_EQ(DecodeString(KindString, TBytes{'a', 0, 'b', 0}, L"v"), L"ab");
    EXPECT_EQ(DecodeString(KindString, TBytes{'a', 0, 'b'}, L"v"), L"a");
    EXPECT_EQ(DecodeString(KindString, TBytes{'a', 0, 0, 0, 'b', 0}, L"v"), L"a");
    EXPECT_EQ(DecodeString(KindString, TBytes{0xAC, 0x20}, L"v"), L"\u20AC");
    // With its terminating zero this text takes 65538 bytes, more than a 16-bit length can hold.
    const std::wstring longText(32 * 1024, L'x');
    EXPECT_EQ(DecodeString(KindString, EncodeString(longText), L"v"), longText);
}

TEST(RegistryValues, ValueAsTextForEveryKind) {
    struct Case {
        std::uint32_t kind;
        TBytes data;
        const wchar_t* text;
    };
    // Integers are shown unsigned, so the bytes of -1 read 4294967295, although DecodeInteger
    // returns a signed value. The big-endian row is 1 * 256 + 2 = 258. A multi-string is not
    // joined into text but listed as bytes, as are kinds without a text form.
    const Case cases[] = {
        {KindString, EncodeString(L"abc"), L"abc"},
        {KindLink, TBytes{'l', 0, 'k', 0}, L"lk"},
        {KindDword, EncodeInteger(-1), L"4294967295"},
        {KindDwordBigEndian, TBytes{0, 0, 1, 2}, L"258"},
        {KindQword, TBytes{0, 0, 0, 0, 1, 0, 0, 0}, L"4294967296"},
        {KindBinary, TBytes{0x00, 0xAB, 0x7F}, L"00 AB 7F"},
        {KindMultiString, TBytes{'a', 0, 0, 0, 0, 0}, L"61 00 00 00 00 00"},
        {KindNone, TBytes{1}, L"01"},
        {KindDword, TBytes{1, 2}, L"01 02"}, // wrong size: shown as bytes
        {KindBinary, {}, L""},
        {KindDword, {}, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueAsText(c.kind, c.data), c.text) << c.kind;
}

TEST(RegistryValues, KindsMapToDataTypes) {
    EXPECT_EQ(DataTypeOfKind(KindString), TRegDataType::rdString);
    EXPECT_EQ(DataTypeOfKind(KindExpandString), TRegDataType::rdExpandString);
    EXPECT_EQ(DataTypeOfKind(KindDword), TRegDataType::rdInteger);
    EXPECT_EQ(DataTypeOfKind(KindBinary), TRegDataType::rdBinary);
    EXPECT_EQ(DataTypeOfKind(KindDwordBigEndian), TRegDataType::rdIntegerBE);
    EXPECT_EQ(DataTypeOfKind(KindLink), TRegDataType::rdLink);
    EXPECT_EQ(DataTypeOfKind(KindMultiString), TRegDataType::rdMultiString);
    EXPECT_EQ(DataTypeOfKind(KindQword), TRegDataType::rdInt64);
    EXPECT_EQ(DataTypeOfKind(KindNone), TRegDataType::rdUnknown);
    // A number without a data type of its own gives rdUnknown instead of an error.
    EXPECT_EQ(DataTypeOfKind(8), TRegDataType::rdUnknown);
}

} // namespace
