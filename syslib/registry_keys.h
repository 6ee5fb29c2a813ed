#pragma once
// The registry layer's own rules, free of the operating system: hive names,
// key paths, access masks and how typed values are stored.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tesk {

// A predefined root key as its numeric handle value (sign-extended as
// Windows declares it), so the rules can be used without <windows.h>.
using THive = std::uintptr_t;

constexpr THive MakeHive(std::uint32_t value) {
    return static_cast<THive>(static_cast<std::intptr_t>(static_cast<std::int32_t>(value)));
}

inline constexpr THive HiveClassesRoot = MakeHive(0x80000000u);
inline constexpr THive HiveCurrentUser = MakeHive(0x80000001u);
inline constexpr THive HiveLocalMachine = MakeHive(0x80000002u);
inline constexpr THive HiveUsers = MakeHive(0x80000003u);
inline constexpr THive HivePerformanceData = MakeHive(0x80000004u);
inline constexpr THive HiveCurrentConfig = MakeHive(0x80000005u);
inline constexpr THive HiveDynData = MakeHive(0x80000006u);

// The canonical name of the hive's row, "Unknown" for any other handle.
std::wstring HiveToString(THive hive);
// Exact, case-sensitive lookup of any accepted name; Hive is left alone
// when the text names no hive.
bool StringToHiveEx(const std::wstring& text, THive& hive);
THive StringToHive(const std::wstring& text, THive defaultHive);

enum class TRegistryMode { Unloaded, Windows32, Windows64, Automatic };

inline constexpr std::uint32_t AccessRead = 0x20019;  // KEY_READ
inline constexpr std::uint32_t AccessWrite = 0x20006; // KEY_WRITE
inline constexpr std::uint32_t AccessFull = 0xF003F;  // KEY_ALL_ACCESS
inline constexpr std::uint32_t ViewFlag32 = 0x200;    // KEY_WOW64_32KEY
inline constexpr std::uint32_t ViewFlag64 = 0x100;    // KEY_WOW64_64KEY

// The flag every access mask gets in the given mode.
std::uint32_t ViewFlag(TRegistryMode mode);

// Which leading hive names a key path may carry.
enum class THiveNames {
    AllNames,      // every name of the table, compared after upper-casing
    CanonicalOnly, // the five long names of the common hives, exact case
};

struct TResolvedKey {
    THive Hive = HiveCurrentUser;
    std::wstring SubKey; // inside the hive, ending in "\" unless it is empty
};

// Resolves "[Computer\][HIVE\]sub\key[\]". Without a recognised hive name
// (or with automaticHive off) the path lies in defaultHive.
TResolvedKey ResolveKeyPath(const std::wstring& path, THive defaultHive, bool automaticHive,
                            THiveNames names = THiveNames::AllNames);

// The sub-key path as the platform opens it: no trailing "\" ("" is the root).
std::wstring OpenablePath(const std::wstring& subKey);

// Splits a sub-key path (trailing "\" ignored) at its last "\" into the
// parent path and the key's own name; one component has the root as parent.
void SplitKeyPath(const std::wstring& subKey, std::wstring& parent, std::wstring& name);

// Sub-key paths compared as the registry compares key names: trailing "\"
// ignored and letter case folded (for the Latin, Greek and Cyrillic letters;
// any other character compares exactly).
bool SameKeyPath(const std::wstring& a, const std::wstring& b);
// Whether path lies strictly below ancestor ("" is the hive root, above every
// key); rest then gets the path from ancestor down to it, without "\" at
// either end.
bool KeyPathBelow(const std::wstring& path, const std::wstring& ancestor, std::wstring& rest);
// Whether a key can be given this name beside itself: one component, not empty.
bool IsSiblingName(const std::wstring& name);

// Value kinds, ordered as the layer reports them.
enum class TRegDataType {
    rdUnknown,
    rdString,
    rdExpandString,
    rdInteger,
    rdBinary,
    rdIntegerBE,
    rdLink,
    rdMultiString,
    rdInt64
};

// The Windows value kinds by number.
inline constexpr std::uint32_t KindNone = 0;
inline constexpr std::uint32_t KindString = 1;
inline constexpr std::uint32_t KindExpandString = 2;
inline constexpr std::uint32_t KindBinary = 3;
inline constexpr std::uint32_t KindDword = 4;
inline constexpr std::uint32_t KindDwordBigEndian = 5;
inline constexpr std::uint32_t KindLink = 6;
inline constexpr std::uint32_t KindMultiString = 7;
inline constexpr std::uint32_t KindQword = 11;

TRegDataType DataTypeOfKind(std::uint32_t kind);

// Days since 30 December 1899, the time of day as the fraction.
struct TDateTime {
    double Value = 0.0;
    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double value) : Value(value) {}
    bool operator==(const TDateTime&) const = default;
};
struct TDate : TDateTime {
    using TDateTime::TDateTime;
};
struct TTime : TDateTime {
    using TDateTime::TDateTime;
};

// A fixed-point amount with four decimals, held as the amount times 10000.
struct TCurrency {
    std::int64_t Scaled = 0;
    // Rounds to the nearest ten-thousandth, ties to even. NaN gives 0; amounts beyond the
    // 64-bit range give its nearest end.
    static TCurrency FromAmount(double amount);
    double Amount() const { return static_cast<double>(Scaled) / 10000.0; }
    bool operator==(const TCurrency&) const = default;
};

// Raised by the registry layer; the text is the platform's explanation.
class ERegistryException : public std::runtime_error {
public:
    explicit ERegistryException(const std::wstring& message, long errorCode = 0);
    const std::wstring& Message() const { return FMessage; }
    long ErrorCode() const { return FErrorCode; }

private:
    std::wstring FMessage;
    long FErrorCode;
};

using TBytes = std::vector<std::uint8_t>;

// Stored forms. The decoders raise ERegistryException for a value of the
// wrong kind or size; valueName only goes into the message.
TBytes EncodeString(const std::wstring& value); // with its terminating zero
TBytes EncodeInteger(std::int32_t value);
TBytes EncodeDouble(double value);
TBytes EncodeCurrency(TCurrency value);

// Text up to the first zero or the end of the data (an odd last byte is
// dropped), for REG_SZ and REG_EXPAND_SZ.
std::wstring DecodeString(std::uint32_t kind, const TBytes& data, const std::wstring& valueName);
std::int32_t DecodeInteger(std::uint32_t kind, const TBytes& data, const std::wstring& valueName);
double DecodeDouble(std::uint32_t kind, const TBytes& data, const std::wstring& valueName);
TCurrency DecodeCurrency(std::uint32_t kind, const TBytes& data, const std::wstring& valueName);

// Text of any kind: strings as they are, DWORDs and QWORDs as unsigned
// decimals (big-endian DWORDs read big-endian), everything else as upper-case
// hexadecimal byte pairs separated by spaces. Empty data gives "".
std::wstring ValueAsText(std::uint32_t kind, const TBytes& data);

} // namespace tesk
