#include "syslib/utf8.h"

#include "syslib/convert_error.h"

#include <gtest/gtest.h>

namespace {

using tesk::Narrow;
using tesk::Widen;

TEST(Utf8, WidensEveryEncodedLength) {
    EXPECT_EQ(Widen(""), L"");
    EXPECT_EQ(Widen("Cannot assign"), L"Cannot assign");
    EXPECT_EQ(Widen("\xC3\xA9\xE2\x82\xAC"), L"\u00E9\u20AC");
    const std::wstring clef = Widen("\xF0\x9D\x84\x9E");
    if constexpr (sizeof(wchar_t) == 2)
        EXPECT_EQ(clef, (std::wstring{wchar_t(0xD834), wchar_t(0xDD1E)}));
    else
        EXPECT_EQ(clef, std::wstring(1, wchar_t(0x1D11E)));
}

// Latin-1 bytes, overlong forms, encoded surrogates and values past U+10FFFF
// are no text; each bad run becomes one replacement and the rest survives.
TEST(Utf8, ReplacesMalformedSequences) {
    EXPECT_EQ(Widen("caf\xE9!"), L"caf\uFFFD!");
    EXPECT_EQ(Widen("\xC0\xAF"), L"\uFFFD\uFFFD");
    EXPECT_EQ(Widen("\xED\xA0\x80"), L"\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(Widen("\xF4\x90\x80\x80"), L"\uFFFD\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(Widen("\xE2\x82"), L"\uFFFD");
    EXPECT_EQ(Widen("\xE2\x82x"), L"\uFFFDx");
    EXPECT_EQ(Widen("\x80"), L"\uFFFD");
}

TEST(Utf8, NarrowsAndRoundTrips) {
    EXPECT_EQ(Narrow(L"plain"), "plain");
    EXPECT_EQ(Narrow(L"\u00E9\u20AC"), "\xC3\xA9\xE2\x82\xAC");
    const std::string clef = "\xF0\x9D\x84\x9E";
    EXPECT_EQ(Narrow(Widen(clef)), clef);
    EXPECT_EQ(Narrow(std::wstring(1, wchar_t(0xD834)) + L"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(Narrow(std::wstring(1, wchar_t(0xDD1E))), "\xEF\xBF\xBD");
}

// Raised from narrow and from wide text alike; both forms say the same.
TEST(Utf8, ConvertErrorCarriesBothForms) {
    const tesk::EConvertError narrow("caf\xC3\xA9");
    EXPECT_EQ(narrow.Message(), L"caf\u00E9");
    const tesk::EConvertError wide(L"caf\u00E9");
    EXPECT_STREQ(wide.what(), "caf\xC3\xA9");
}

} // namespace
