#include "syslib/registry_keys.h"

#include "syslib/case_fold.h"
#include "syslib/utf8.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace tesk {

namespace {

struct THiveRow {
    THive Hive;
    std::initializer_list<const wchar_t*> Names;
};

// Searched row by row, name by name; the first name is the canonical one.
const THiveRow HiveTable[] = {
    {HiveClassesRoot, {L"HKEY_CLASSES_ROOT", L"HKCR", L"HKEY_CLASSES"}},
    {HiveCurrentUser, {L"HKEY_CURRENT_USER", L"HKCU", L"HKEY_USER"}},
    {HiveLocalMachine, {L"HKEY_LOCAL_MACHINE", L"HKLM", L"HKEY_MACHINE"}},
    {HiveUsers, {L"HKEY_USERS", L"HKU"}},
    {HiveCurrentConfig, {L"HKEY_CURRENT_CONFIG", L"HKCC", L"HKEY_CONFIG"}},
    {HivePerformanceData, {L"HKEY_PERFORMANCE_DATA", L"HKPD"}},
    {HiveDynData, {L"HKEY_DYN_DATA", L"HKEY_DD"}},
};

// Matches only the first name of a row, in exact case, and passes over the performance and dynamic
// data hives. HKLM or hkey_users therefore stays part of the sub-key path. On a miss the hive
// keeps the caller's value, which ResolveKeyPath relies on for its default.
bool CanonicalHive(const std::wstring& text, THive& hive) {
    for (const THiveRow& row : HiveTable) {
        if (row.Hive == HivePerformanceData || row.Hive == HiveDynData)
            continue;
        if (text == *row.Names.begin()) {
            hive = row.Hive;
            return true;
        }
    }
    return false;
}

std::wstring AsciiUpper(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    return text;
}

// The form in which paths are compared. Folding replaces characters one for one and only the end
// is cut, so an index into the result is also valid in the original path; KeyPathBelow depends on
// that.
std::wstring Folded(const std::wstring& path) {
    std::wstring result = path;
    while (!result.empty() && result.back() == L'\\')
        result.pop_back();
    for (wchar_t& c : result)
        c = SimpleUpperCase(c);
    return result;
}

[[noreturn]] void WrongKind(const std::wstring& valueName) {
    throw ERegistryException(L"Invalid data type for '" + valueName + L"'");
}

void Require(bool condition, const std::wstring& valueName) {
    if (!condition)
        WrongKind(valueName);
}

template <typename T>
TBytes BytesOf(T value) {
    TBytes bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// Copies bytes in the machine's own order without checking the length, so data must hold at least
// sizeof(T) bytes. Every caller tests the exact size first.
template <typename T>
T ValueOf(const TBytes& data) {
    T value;
    std::memcpy(&value, data.data(), sizeof(T));
    return value;
}

} // namespace

std::wstring HiveToString(THive hive) {
    for (const THiveRow& row : HiveTable)
        if (row.Hive == hive)
            return *row.Names.begin();
    return L"Unknown";
}

bool StringToHiveEx(const std::wstring& text, THive& hive) {
    for (const THiveRow& row : HiveTable)
        for (const wchar_t* name : row.Names)
            if (text == name) {
                hive = row.Hive;
                return true;
            }
    return false;
}

THive StringToHive(const std::wstring& text, THive defaultHive) {
    THive hive = defaultHive;
    // The result can be ignored because a failed lookup leaves the hive at the default set above.
    StringToHiveEx(text, hive);
    return hive;
}

std::uint32_t ViewFlag(TRegistryMode mode) {
    switch (mode) {
    case TRegistryMode::Windows32:
        return ViewFlag32;
    case TRegistryMode::Windows64:
        return ViewFlag64;
    // Unloaded and Automatic add no flag, leaving the choice of view to the platform.
    default:
        return 0;
    }
}

TResolvedKey ResolveKeyPath(const std::wstring& path, THive defaultHive, bool automaticHive,
                            THiveNames names) {
    std::wstring rest = path;
    // With a closing "\" in place, a lone "Computer" or a lone hive name matches just as it would
    // with a sub-key behind it. An empty path becomes "\", which OpenablePath later reduces to the
    // root.
    if (rest.empty() || rest.back() != L'\\')
        rest += L'\\';
    const std::wstring prefix = L"Computer\\";
    if (rest.compare(0, prefix.size(), prefix) == 0)
        rest.erase(0, prefix.size());
    TResolvedKey result;
    result.Hive = defaultHive;
    if (automaticHive) {
        // The first component is tested as a hive name: "Computer\hklm\Software" has become
        // "hklm\Software\", "hklm" is upper-cased and found, and "Software\" remains as the
        // sub-key. If rest is empty there is no "\" to find, but then the name is empty too and
        // matches nothing, so end is used below only when it is a real position.
        const std::size_t end = rest.find(L'\\');
        const std::wstring first = rest.substr(0, end);
        const bool found = names == THiveNames::AllNames
                               ? StringToHiveEx(AsciiUpper(first), result.Hive)
                               : CanonicalHive(first, result.Hive);
        if (found)
            rest.erase(0, end + 1);
    }
    result.SubKey = rest;
    return result;
}

std::wstring OpenablePath(const std::wstring& subKey) {
    std::wstring path = subKey;
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    return path;
}

void SplitKeyPath(const std::wstring& subKey, std::wstring& parent, std::wstring& name) {
    std::wstring path = subKey;
    // Drops one "\" at most: "A\B\C\" gives parent "A\B" and name "C", while "C" alone gives an
    // empty parent. An empty path leaves both results empty.
    if (!path.empty() && path.back() == L'\\')
        path.pop_back();
    const std::size_t last = path.rfind(L'\\');
    if (last == std::wstring::npos) {
        parent.clear();
        name = path;
    } else {
        parent = path.substr(0, last);
        name = path.substr(last + 1);
    }
}

bool SameKeyPath(const std::wstring& a, const std::wstring& b) {
    return Folded(a) == Folded(b);
}

bool KeyPathBelow(const std::wstring& path, const std::wstring& ancestor, std::wstring& rest) {
    const std::wstring below = Folded(path), above = Folded(ancestor);
    std::size_t start = 0;
    if (!above.empty()) {
        if (below.size() <= above.size() + 1 || below.compare(0, above.size(), above) != 0 ||
            below[above.size()] != L'\\')
            return false;
        start = above.size() + 1;
    }
    // Doubled or leading separators leave empty parts at the seam.
    while (start < below.size() && below[start] == L'\\')
        ++start;
    if (start >= below.size())
        return false;
    // The caller's own spelling of the rest, less its trailing "\".
    rest = path.substr(start, below.size() - start);
    return true;
}

bool IsSiblingName(const std::wstring& name) {
    return !name.empty() && name.find(L'\\') == std::wstring::npos;
}

TRegDataType DataTypeOfKind(std::uint32_t kind) {
    switch (kind) {
    case KindString:
        return TRegDataType::rdString;
    case KindExpandString:
        return TRegDataType::rdExpandString;
    case KindDword:
        return TRegDataType::rdInteger;
    case KindBinary:
        return TRegDataType::rdBinary;
    case KindDwordBigEndian:
        return TRegDataType::rdIntegerBE;
    case KindLink:
        return TRegDataType::rdLink;
    case KindMultiString:
        return TRegDataType::rdMultiString;
    case KindQword:
        return TRegDataType::rdInt64;
    // KindNone and any number not listed above end here.
    default:
        return TRegDataType::rdUnknown;
    }
}

TCurrency TCurrency::FromAmount(double amount) {
    // NaN must go first: it fails both range tests below and would reach the integer cast, whose
    // result is then undefined.
    if (std::isnan(amount))
        return TCurrency{};
    // Ties go to even under the default rounding mode: 0.03125 scales to 312.5 and is kept as 312.
    const double scaled = std::nearbyint(amount * 10000.0);
    // 2^63 is exact as a double; anything at or past it has no 64-bit value.
    constexpr double limit = 9223372036854775808.0;
    if (scaled >= limit)
        return TCurrency{std::numeric_limits<std::int64_t>::max()};
    // Exactly -2^63 still fits in 64 bits, hence the strict comparison here against >= at the
    // upper end.
    if (scaled < -limit)
        return TCurrency{std::numeric_limits<std::int64_t>::min()};
    return TCurrency{static_cast<std::int64_t>(scaled)};
}

// The base class gets the message as UTF-8 for what(), while Message() returns the wide text
// unchanged.
ERegistryException::ERegistryException(const std::wstring& message, long errorCode)
    : std::runtime_error(Narrow(message)), FMessage(message), FErrorCode(errorCode) {}

TBytes EncodeString(const std::wstring& value) {
    // Two bytes for each unit plus two for the terminator, which stays zero from this fill. "A" is
    // stored as 41 00 00 00, low byte first on any machine.
    TBytes bytes((value.size() + 1) * 2, 0);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto unit = static_cast<std::uint16_t>(value[i]);
        bytes[2 * i] = static_cast<std::uint8_t>(unit & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(unit >> 8);
    }
    return bytes;
}

TBytes EncodeInteger(std::int32_t value) {
    return BytesOf(value);
}
TBytes EncodeDouble(double value) {
    return BytesOf(value);
}
TBytes EncodeCurrency(TCurrency value) {
    return BytesOf(value.Scaled);
}

std::wstring DecodeString(std::uint32_t kind, const TBytes& data, const std::wstring& valueName) {
    Require(kind == KindString || kind == KindExpandString, valueName);
    std::wstring text;
    // Testing i + 1 keeps the read of the high byte inside the data and skips an odd last byte;
    // empty data gives an empty string.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const auto unit = static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
        if (unit == 0)
            break;
        text += unit;
    }
    return text;
}

std::int32_t DecodeInteger(std::uint32_t kind, const TBytes& data, const std::wstring& valueName) {
    Require(kind == KindDword && data.size() == 4, valueName);
    return ValueOf<std::int32_t>(data);
}

double DecodeDouble(std::uint32_t kind, const TBytes& data, const std::wstring& valueName) {
    Require(kind == KindBinary && data.size() == 8, valueName);
    return ValueOf<double>(data);
}

TCurrency DecodeCurrency(std::uint32_t kind, const TBytes& data, const std::wstring& valueName) {
    Require(kind == KindBinary && data.size() == 8, valueName);
    return TCurrency{ValueOf<std::int64_t>(data)};
}

std::wstring ValueAsText(std::uint32_t kind, const TBytes& data) {
    if (data.empty())
        return L"";
    // Passing KindString lets link data through the decoder's kind check as well.
    if (kind == KindString || kind == KindExpandString || kind == KindLink)
        return DecodeString(KindString, data, L"");
    // A DWORD of any size but four bytes falls through to the hexadecimal form below, as does a
    // QWORD not eight bytes long.
    if ((kind == KindDword || kind == KindDwordBigEndian) && data.size() == 4) {
        std::uint32_t value = ValueOf<std::uint32_t>(data);
        // Assembled by hand from the most significant byte: 00 00 01 02 gives 258.
        if (kind == KindDwordBigEndian)
            value = static_cast<std::uint32_t>(data[0]) << 24 |
                    static_cast<std::uint32_t>(data[1]) << 16 |
                    static_cast<std::uint32_t>(data[2]) << 8 | data[3];
        return std::to_wstring(value);
    }
    if (kind == KindQword && data.size() == 8)
        return std::to_wstring(ValueOf<std::uint64_t>(data));
    const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring text;
    for (std::uint8_t byte : data) {
        if (!text.empty())
            text += L' ';
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

} // namespace tesk
