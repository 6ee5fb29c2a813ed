/*
 * Checks the expansion of paths that hold environment variables in percent signs or shell folder
 * tokens, and the rules for file names and user folder value names. The environment and the folder
 * keys are fakes that log what they are asked for, so the tests can check the lookups as well as
 * the resulting text. Shell folders are replaced before environment variables, because a folder's
 * value may itself hold a variable.
 */
#include "syslib/path_expansion.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace tesk;

// An environment that, like the real one, finds names without regard to case.
struct TFakeEnvironment {
    // Names have to be given in upper case, since a lookup converts the name it is asked for and
    // then searches for an exact match.
    TFakeEnvironment(std::initializer_list<std::pair<const std::wstring, std::wstring>> values)
        : Values(values) {}
    std::map<std::wstring, std::wstring> Values;
    // Holds the names in the order and spelling in which they were asked for, before the change to
    // upper case.
    std::vector<std::wstring> Asked;

    // The returned function refers to this object, which must therefore outlive it.
    TEnvironmentLookup Lookup() {
        return [this](const std::wstring& name) {
            Asked.push_back(name);
            std::wstring upper = name;
            for (wchar_t& c : upper)
                c = static_cast<wchar_t>(towupper(c));
            auto found = Values.find(upper);
            // A missing name and an empty value give the same result, so %EMPTY% stays in a path
            // just as %NOPE% does.
            return found == Values.end() ? std::wstring() : found->second;
        };
    }
};

TEST(PathEnvironment, PercentSignsPairLeftToRight) {
    TFakeEnvironment env({{L"APPDATA", L"C:\\Users\\u\\AppData\\Roaming"},
                          {L"TEMP", L"C:\\T"},
                          {L"A", L"a"},
                          {L"B", L"b"},
                          {L"PCT", L"%TEMP%"},
                          {L"BRACKET", L"[%B%]"},
                          {L"EMPTY", L""}});
    struct Case {
        const wchar_t* path;
        const wchar_t* expanded;
    };
    // In %NOPE%A% the name NOPE has no value, so its closing sign is free to open %A%, and "%NOPE"
    // followed by "a" remains. After a token that was replaced, as in x%A%y%, the sign is used up
    // and the last one stays alone.
    const Case cases[] = {
        {L"%appdata%\\X", L"C:\\Users\\u\\AppData\\Roaming\\X"},
        {L"%APPDATA%\\X", L"C:\\Users\\u\\AppData\\Roaming\\X"},
        {L"%TEMP%\\%TEMP%", L"C:\\T\\C:\\T"},
        {L"%Temp%\\%TEMP%", L"C:\\T\\C:\\T"},
        {L"100%", L"100%"},
        {L"%", L"%"},
        {L"%%", L"%%"},
        {L"%NOPE%\\x", L"%NOPE%\\x"},
        {L"%EMPTY%\\x", L"%EMPTY%\\x"},
        {L"%PCT%\\x", L"%TEMP%\\x"}, // a value is not expanded again
        // nor does a later token replace a copy of itself that a value brought in
        {L"%PCT%\\%TEMP%", L"%TEMP%\\C:\\T"},
        {L"%BRACKET%\\%B%", L"[%B%]\\b"},
        {L"%A%%B%", L"ab"},
        {L"%NOPE%A%", L"%NOPEa"}, // the closing sign opens the next token
        {L"x%A%y%", L"xay%"},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceEnvironmentVariables(c.path, env.Lookup()), c.expanded) << c.path;
}

TEST(PathEnvironment, TextBetweenVariablesIsTriedAsAName) {
    TFakeEnvironment env({{L"A", L"a"}, {L"B", L"b"}});
    EXPECT_EQ(ReplaceEnvironmentVariables(L"%A%\\%B%", env.Lookup()), L"a\\b");
    // The backslash is asked for because it stands between the closing sign of %A% and the opening
    // sign of %B%.
    EXPECT_EQ(env.Asked, (std::vector<std::wstring>{L"A", L"\\", L"B"}));
    // The replaced token took the sign that opened the text between.
    TFakeEnvironment slash({{L"A", L"a"}, {L"B", L"b"}, {L"\\", L"!"}});
    // Even with a value for the backslash the result is the same: %A% was replaced together with
    // its closing sign, so the text between no longer has a sign in front of it.
    EXPECT_EQ(ReplaceEnvironmentVariables(L"%A%\\%B%", slash.Lookup()), L"a\\b");
    env.Asked.clear();
    ReplaceEnvironmentVariables(L"no tokens", env.Lookup());
    ReplaceEnvironmentVariables(L"%%", env.Lookup()); // the empty name has no value
    EXPECT_TRUE(env.Asked.empty());
}

// Two shell folder keys: 0 for all users, 1 for this user.
struct TFakeFolders {
    // The index is the key number. Each key is a list of pairs, which keeps the values in the
    // order written.
    std::vector<std::pair<std::wstring, std::wstring>> Keys[2];
    // Counts calls for the names of either key, so a test can tell that the folders were not
    // consulted at all.
    int Listings = 0;
    std::vector<std::wstring> Reads;

    // Both functions refer to this object, so it has to live as long as the source is in use.
    TShellFolderSource Source() {
        TShellFolderSource source;
        source.ValueNames = [this](int key) {
            ++Listings;
            std::vector<std::wstring> names;
            for (const auto& value : Keys[key])
                names.push_back(value.first);
            return names;
        };
        // Only the stored name is converted to lower case. A caller that asks in mixed case finds
        // nothing, which makes the replacements below depend on lower-case requests.
        source.ReadValue = [this](int key, const std::wstring& name) {
            Reads.push_back(name);
            for (const auto& value : Keys[key]) {
                std::wstring lower = value.first;
                for (wchar_t& c : lower)
                    c = static_cast<wchar_t>(towlower(c));
                if (lower == name)
                    return value.second;
            }
            // An unknown name looks like a value that is empty, and in both cases the token stays
            // in the path.
            return std::wstring();
        };
        return source;
    }
};

TEST(PathShellFolders, TokensAreReplacedByTheFolders) {
    TFakeFolders folders;
    folders.Keys[0] = {{L"Common Desktop", L"C:\\Users\\Public\\Desktop"},
                       {L"Start Menu", L"C:\\Machine\\Start"},
                       {L"Broken", L""}};
    folders.Keys[1] = {{L"Start Menu", L"C:\\User\\Start"},
                       {L"AppData", L"C:\\User\\Roaming"},
                       {L"Startup", L"C:\\User\\Startup"}};
    struct Case {
        const wchar_t* path;
        const wchar_t* replaced;
    };
    // A token is matched without regard to case, and each occurrence is replaced. In the last case
    // the upper-case SHELL: is replaced too, because the lower-case "shell:" further on is enough
    // to start the search.
    const Case cases[] = {
        {L"shell:AppData\\Programs\\", L"C:\\User\\Roaming\\Programs\\"},
        {L"shell:appdata\\Programs\\", L"C:\\User\\Roaming\\Programs\\"},
        {L"x;shell:AppData;shell:APPDATA", L"x;C:\\User\\Roaming;C:\\User\\Roaming"},
        {L"shell:AppDataX", L"C:\\User\\RoamingX"}, // a substring match
        {L"shell:Common Desktop\\a.lnk", L"C:\\Users\\Public\\Desktop\\a.lnk"},
        {L"shell:Start Menu", L"C:\\Machine\\Start"}, // the all-users key comes first
        {L"shell:Broken\\x", L"shell:Broken\\x"},     // no value: the token stays
        {L"shell:Nothing", L"shell:Nothing"},
        {L"SHELL:AppData;shell:", L"C:\\User\\Roaming;shell:"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceShellFolders(c.path, folders.Source()), c.replaced) << c.path;
    // Values are read by the lower-case name, and only when the path asks for them.
    folders.Reads.clear();
    // "Start Menu" shares its beginning with this name but is not part of the path, so it must not
    // be read.
    ReplaceShellFolders(L"shell:Startup", folders.Source());
    EXPECT_EQ(folders.Reads, (std::vector<std::wstring>{L"startup"}));
}

TEST(PathShellFolders, WithoutTheExactPrefixNothingIsRead) {
    TFakeFolders folders;
    folders.Keys[1] = {{L"AppData", L"C:\\User\\Roaming"}};
    // Here "shell:" does not occur in lower case, so the path is returned before a key is even
    // listed.
    EXPECT_EQ(ReplaceShellFolders(L"SHELL:AppData\\x", folders.Source()), L"SHELL:AppData\\x");
    EXPECT_EQ(ReplaceShellFolders(L"%APPDATA%\\x", folders.Source()), L"%APPDATA%\\x");
    EXPECT_EQ(folders.Listings, 0);
    EXPECT_TRUE(folders.Reads.empty());
}

TEST(PathVariables, ShellFoldersFirstThenTheEnvironment) {
    TFakeFolders folders;
    // The folder's value brings in a variable. In the reverse order %USERPROFILE% would appear
    // only after the environment had been searched, and would stay in the result.
    folders.Keys[1] = {{L"Start Menu", L"%USERPROFILE%\\Start Menu"}};
    TFakeEnvironment env({{L"USERPROFILE", L"C:\\users\\u"}});
    EXPECT_EQ(ReplacePathVariables(L"shell:Start Menu\\Programs\\", folders.Source(), env.Lookup()),
              L"C:\\users\\u\\Start Menu\\Programs\\");
}

TEST(PathNames, ForbiddenCharactersBecomeUnderscores) {
    EXPECT_EQ(ReplaceForbiddenChars(L"Velmar: Printing/Pro"), L"Velmar_ Printing_Pro");
    EXPECT_EQ(ReplaceForbiddenChars(L"Velmar Printing (x64) v1.0"), L"Velmar Printing (x64) v1.0");
    const std::wstring all(ForbiddenFileNameChars.begin(), ForbiddenFileNameChars.end());
    // Ties the number of underscores expected below to the size of the set: ten forbidden
    // characters, each replaced by exactly one underscore, so the length of a name does not
    // change.
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(ReplaceForbiddenChars(all + L"ok"), L"__________ok");
    EXPECT_EQ(ReplaceForbiddenChars(L""), L"");
}

TEST(PathNames, PlainFileNamesCannotLeaveTheirFolder) {
    for (const wchar_t* name :
         {L"Velmar.Printing.Uninstaller", L"notepad.exe", L"a.b c", L".x", L"x.", L"\u00E9\u00A0"})
        EXPECT_TRUE(IsPlainFileName(name)) << name;
    // These are strings rather than pointers because the last holds a null character, which needs
    // an explicit length. Two dots in a row are refused even inside a name such as "a..b", while a
    // single dot at either end passes above.
    for (const std::wstring& name :
         {std::wstring(L""), std::wstring(L".."), std::wstring(L"a..b"),
          std::wstring(L"..\\..\\evil"), std::wstring(L"a/b"), std::wstring(L"C:evil"),
          std::wstring(L"a\tb"), std::wstring(L"\x1F"), std::wstring(L"a*b"), std::wstring(L"a?b"),
          std::wstring(L"a|b"), std::wstring(L"<a>"), std::wstring(L"a\"b"),
          std::wstring(L"a\0b", 3)})
        EXPECT_FALSE(IsPlainFileName(name)) << name;
}

TEST(PathNames, UserFoldersNameTheirValues) {
    const wchar_t* const expected[] = {
        L"",
        L"AppData",
        L"Local AppData",
        L"Personal",
        L"My Pictures",
        L"Desktop",
        L"My Music",
        L"My Video",
        L"NetHood",
        L"Recent",
        L"Start Menu",
        L"Startup",
        L"{374DE290-123F-4565-9164-39C4925E467B}",
        L"Programs",
    };
    // The position in the list is the number of the folder, so a folder inserted in the middle of
    // the enumeration would shift the names after it and fail here.
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(UserFolderValueName(static_cast<TUserFolder>(i)), expected[i]) << i;
    // A number past the last folder, up to the largest a byte can hold, gives an empty name, as
    // the number 0 does.
    EXPECT_EQ(UserFolderValueName(static_cast<TUserFolder>(14)), L"");
    EXPECT_EQ(UserFolderValueName(static_cast<TUserFolder>(255)), L"");
    EXPECT_EQ(sizeof(TUserFolder), 1u);
    EXPECT_EQ(static_cast<int>(ufDesktop), 5);
    EXPECT_EQ(static_cast<int>(ufPrograms), 13);
}

} // namespace
