#include "syslib/parameters.h"

#include <gtest/gtest.h>

namespace {

using tesk::TParameters;

TParameters Words(const wchar_t* commandLine) {
    return TParameters(commandLine, L"C:\\u.exe");
}

TEST(Parameters, SplitsAtControlCharactersAndSpacesWithQuotesGrouping) {
    struct Case {
        const wchar_t* commandLine;
        std::vector<std::wstring> expected;
    };
    // A quote only switches grouping on or off and is dropped, wherever it stands in a word: a"b
    // c"d is the single word "ab cd". A missing closing quote lets the word run to the end.
    const Case cases[] = {
        {L"u.exe", {}},
        {L"\"C:\\Program Files\\u.exe\" -silent", {L"-silent"}},
        {L"u.exe  -a\t-b\r\n-c", {L"-a", L"-b", L"-c"}},
        {L"u.exe \"a b\" -x", {L"a b", L"-x"}},
        {L"u.exe a\"b c\"d", {L"ab cd"}},
        {L"u.exe \"unterminated quote", {L"unterminated quote"}},
        {L"u.exe -a \"\" -b", {L"-a"}},   // an empty word ends the list
        {L"u.exe \\\"x\\\"", {L"\\x\\"}}, // no escape character
        {L"", {}},
    };
    for (const Case& c : cases) {
        TParameters p = Words(c.commandLine);
        ASSERT_EQ(p.Count(), static_cast<int>(c.expected.size())) << c.commandLine;
        // Parameters count from 1, the expected words from 0.
        for (int i = 0; i < p.Count(); ++i)
            EXPECT_EQ(p.ParameterAt(i + 1), c.expected[i]) << c.commandLine;
    }
}

TEST(Parameters, IndexZeroIsTheModuleAndOutOfRangeIsEmpty) {
    TParameters p = Words(L"ignored.exe -a");
    EXPECT_EQ(p.ParameterAt(0), L"C:\\u.exe");
    EXPECT_EQ(p.ParameterAt(2), L"");
    EXPECT_EQ(p.ParameterAt(-1), L"");
}

TEST(Parameters, LeadingSlashOrDoubleDashBecomesOneDashOnlyOnce) {
    TParameters p = Words(L"u.exe /start //x a/b --silent ---x /-x -- a--b");
    const std::vector<std::wstring> expected = {L"-start", L"-/x", L"a/b", L"-silent",
                                                L"--x",    L"--x", L"-",   L"a--b"};
    ASSERT_EQ(p.Count(), static_cast<int>(expected.size()));
    for (int i = 1; i <= p.Count(); ++i)
        EXPECT_EQ(p.ParameterAt(i), expected[i - 1]) << i;
}

TEST(Parameters, OptionMatching) {
    struct Case {
        const wchar_t* commandLine;
        const wchar_t* name;
        int index;
    };
    const Case cases[] = {
        {L"u.exe /start", L"start", 1},
        {L"u.exe -START", L"start", 1},
        {L"u.exe start", L"start", -1},
        {L"u.exe --silent", L"silent", 1},
        {L"u.exe --SILENT", L"silent", 1},
        {L"u.exe ---silent", L"silent", -1},
        {L"u.exe --", L"", -1},
        {L"u.exe - -", L"", -1},
        {L"u.exe -x /SiLeNt", L"silent", 2},
        {L"u.exe -ad -ad", L"ad", 1},
        {L"u.exe -auto-delete", L"ad", -1},
        {L"u.exe -Ä", L"ä", -1}, // only ASCII letters are folded
    };
    for (const Case& c : cases) {
        TParameters p = Words(c.commandLine);
        EXPECT_EQ(p.ParameterIndex(c.name), c.index) << c.commandLine << " / " << c.name;
        EXPECT_EQ(p.ParameterGiven(c.name), c.index != -1) << c.commandLine;
    }
}

TEST(Parameters, JoinedParametersQuoteWordsWithSpacesAndPassSlashesAsDashes) {
    EXPECT_EQ(Words(L"u.exe \"a b\" -x").JoinedParameters(), L"\"a b\" -x");
    EXPECT_EQ(Words(L"u.exe /silent /ad").JoinedParameters(), L"-silent -ad");
    // Handed on as the option it was read as, not as a word the copy would ignore.
    EXPECT_EQ(Words(L"u.exe --silent --ad").JoinedParameters(), L"-silent -ad");
    EXPECT_EQ(Words(L"u.exe").JoinedParameters(), L"");
    EXPECT_EQ(Words(L"u.exe \"say \"\"hi\"\" x\"").JoinedParameters(), L"\"say hi x\"");
}

TEST(Parameters, JoinedParametersSplitBackIntoTheSameWords) {
    // Splitting happens at control characters too, so joining must quote for them as well as for
    // spaces: an unquoted a, tab, b would come back as two words.
    const std::vector<std::vector<std::wstring>> cases = {
        {L"a\tb"},
        {L"a b", L"-x"},
        {L"line\r\nbreak", L"-y"},
        {L"\x01", L"\x1F\x20"},
        {L"trailing\t", L"\vleading"},
        {L"/slash", L"plain", L"\x21\x7F\xA0"},
    };
    for (const auto& words : cases) {
        std::wstring commandLine = L"u.exe";
        for (const std::wstring& word : words)
            commandLine += L" \"" + word + L"\"";
        const TParameters original = Words(commandLine.c_str());
        ASSERT_EQ(original.Count(), static_cast<int>(words.size())) << commandLine;
        const std::wstring joined = original.JoinedParameters();
        const TParameters copy = Words((L"u.exe " + joined).c_str());
        ASSERT_EQ(copy.Count(), original.Count()) << joined;
        // The comparison is with the first split, not with the source words, because "/slash"
        // already reads "-slash" after it.
        for (int i = 1; i <= copy.Count(); ++i)
            EXPECT_EQ(copy.ParameterAt(i), original.ParameterAt(i)) << joined;
    }
}

} // namespace
