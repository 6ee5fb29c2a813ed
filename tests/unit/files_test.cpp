#include "syslib/files.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// A file system that knows a few entries by their full long-path form.
struct TFakeEntries {
    std::map<std::wstring, std::wstring> Names;
    std::vector<std::wstring> Asked;

    tesk::TEntryNameLookup Lookup() {
        // The callback holds a pointer to this object, so the object must outlive it. An empty
        // answer means there is no such entry.
        return [this](const std::wstring& path) {
            Asked.push_back(path);
            const auto found = Names.find(path);
            return found == Names.end() ? std::wstring() : found->second;
        };
    }
};

TEST(LongPathName, ExpandsEachExistingPartBelowTheRootOfALocalOrNetworkPath) {
    TFakeEntries entries;
    // The second key already contains the expanded first part: each lookup has to build on the
    // names found so far.
    entries.Names = {
        {L"\\\\?\\C:\\PROGRA~1", L"Program Files"},
        {L"\\\\?\\C:\\Program Files\\VELMAR~1", L"Velmar Printing"},
        {L"\\\\?\\C:\\gone\\PROGRA~1", L"must not be asked"},
        {L"\\\\?\\C:\\a*", L"a wildcard's match"},
        // Server and share are the root: a search cannot name them.
        {L"\\\\?\\UNC\\server", L"SERVER"},
        {L"\\\\?\\UNC\\server\\share", L"SHARE"},
        {L"\\\\?\\UNC\\server\\share\\APPS~1", L"Apps"},
        {L"\\\\?\\UNC\\server\\share\\Apps\\VELMAR~1", L"Velmar Printing"},
    };
    // A part without an entry, such as "bin", is kept as written, and so is a trailing backslash.
    const struct {
        const wchar_t* Path;
        const wchar_t* Long;
    } cases[] = {
        {L"C:\\PROGRA~1\\VELMAR~1\\bin", L"C:\\Program Files\\Velmar Printing\\bin"},
        {L"C:\\PROGRA~1\\", L"C:\\Program Files\\"},
        {L"C:\\gone\\PROGRA~1", L"C:\\gone\\PROGRA~1"},
        {L"C:\\a*\\PROGRA~1", L"C:\\a*\\PROGRA~1"},
        {L"C:\\", L"C:\\"},
        {L"\\\\server\\share\\APPS~1\\VELMAR~1\\x", L"\\\\server\\share\\Apps\\Velmar Printing\\x"},
        {L"\\\\server\\share", L"\\\\server\\share"},
        {L"\\\\server", L"\\\\server"},
        {L"relative\\PROGRA~1", L"relative\\PROGRA~1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::LongPathName(c.Path, entries.Lookup()), c.Long) << c.Path;
    // The queries from all cases are checked together, since a needless lookup may leave the
    // resulting path unchanged.
    for (const std::wstring& asked : entries.Asked) {
        EXPECT_NE(asked, L"\\\\?\\C:\\gone\\PROGRA~1") << "asked below a part that is not there";
        EXPECT_EQ(asked.find(L'*'), std::wstring::npos) << "searched with a wildcard";
        EXPECT_NE(asked, L"\\\\?\\UNC\\server\\share") << "looked up the root";
    }
}

TEST(QuotedPath, CutsAPathTooLongForAMessage) {
    EXPECT_EQ(tesk::QuotedPath(L"C:\\Apps"), L"\"C:\\Apps\"");
    const std::wstring longest(260, L'a');
    EXPECT_EQ(tesk::QuotedPath(longest), L"\"" + longest + L"\"");
    // Too long: the root and the file name stay, the middle goes.
    const std::wstring tooLong = L"C:\\" + std::wstring(300, L'a') + L"\\file 3.dll";
    EXPECT_EQ(tesk::QuotedPath(tooLong), L"\"C:\\" + std::wstring(125, L'a') + L"..." +
                                             std::wstring(118, L'a') + L"\\file 3.dll\"");
}

TEST(MiddleShortened, LeavesOutTheMiddleOfALongPathInsideAMessage) {
    const struct {
        std::wstring Message;
        std::size_t Length;
        std::wstring Shown;
    } cases[] = {
        {L"\"C:\\Apps\\x.dll\" could not be deleted.", 20,
         L"\"C:\\Apps\\x.dll\" could not be deleted."},
        {L"\"C:\\Apps\\Velmar\\x.dll\" is open.", 14, L"\"C:\\Ap...\\x.dll\" is open."},
        {L"\"C:\\aaaaaaaaaa\" is or contains \"C:\\bbbbbbbbbb\".", 9,
         L"\"C:\\...aaa\" is or contains \"C:\\...bbb\"."},
        {L"No quotes at all, however long it is.", 3, L"No quotes at all, however long it is."},
        {L"An unclosed \"C:\\aaaaaaaa", 4, L"An unclosed \"C:\\aaaaaaaa"},
        {L"\"\" empty", 0, L"\"\" empty"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::WithShortQuotedPaths(c.Message, c.Length), c.Shown) << c.Message;
    EXPECT_EQ(tesk::MiddleShortened(L"abcdef", 2), L"..");
}

TEST(QuotedPath, NamesThePathWithoutTheLongPathPrefix) {
    const struct {
        std::wstring Path;
        std::wstring Shown;
    } cases[] = {
        {L"\\\\?\\C:\\Program Files\\Velmar", L"C:\\Program Files\\Velmar"},
        {L"\\\\?\\c:\\", L"c:\\"},
        {L"\\\\?\\UNC\\srv\\share\\Velmar", L"\\\\srv\\share\\Velmar"},
        {L"\\\\?\\unc\\srv\\share", L"\\\\srv\\share"},
        // No form the user would write: shown as they are.
        {L"\\\\?\\Volume{0a1b}\\Velmar", L"\\\\?\\Volume{0a1b}\\Velmar"},
        {L"\\\\?\\C:", L"\\\\?\\C:"},
        {L"\\\\?\\UNCserver\\share", L"\\\\?\\UNCserver\\share"},
        {L"\\\\.\\C:\\Velmar", L"\\\\.\\C:\\Velmar"},
        {L"\\\\srv\\share", L"\\\\srv\\share"},
        {L"C:\\x\\\\?\\C:\\y", L"C:\\x\\\\?\\C:\\y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::QuotedPath(c.Path), L"\"" + c.Shown + L"\"") << c.Path;
    // The length that is cut is the length shown.
    const std::wstring longest = L"C:\\" + std::wstring(257, L'a');
    EXPECT_EQ(tesk::QuotedPath(L"\\\\?\\" + longest), L"\"" + longest + L"\"");
}

} // namespace
