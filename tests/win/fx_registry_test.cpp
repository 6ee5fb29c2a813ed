/*
 * Tests the toolkit's registry wrapper against the real registry: hive names, error codes, key
 * operations and the message boxes that errors raise. The fixture clears its test keys before and
 * after each test and holds a wrapper with messages turned off. Raw helpers prepare keys and check
 * results, so the wrapper isn't judged by its own answers alone. Tests that expect a box run the
 * action on a second thread while the calling thread reads and closes the box.
 */
#include <windows.h>

#include "tests/win/raw_registry.h"
#include "toolkit/adapters/fx_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

using namespace quill;
using testing_support::RawCreate;
using testing_support::RawExists;
using testing_support::RawSubKeys;

const wchar_t TestRoot[] = L"Software\\ToolkitRegistryTest";

std::wstring Under(const std::wstring& rest) {
    return std::wstring(TestRoot) + L"\\" + rest;
}

class ToolkitRegistry : public ::testing::Test {
protected:
    // Cleaning first removes keys left by a run that broke off. Messages are off because a box
    // would block the test thread with nobody to close it.
    void SetUp() override {
        TearDown();
        Reg.SetErrorMessage(false);
    }
    void TearDown() override {
        // Results are ignored, as the keys are usually absent. Both hives are cleared because the
        // tests write to both.
        for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            RegDeleteTreeW(hive, TestRoot);
            RegDeleteKeyW(hive, TestRoot);
        }
        // A real key named HKLM below the current user, made by the test of short hive names.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"HKLM");
        RegDeleteKeyW(HKEY_CURRENT_USER, L"HKLM");
    }
    FXRegistry Reg;
};

TEST_F(ToolkitRegistry, OnlyTheFiveLongHiveNamesInExactCase) {
    RawCreate(HKEY_LOCAL_MACHINE, Under(L"K"));
    EXPECT_TRUE(Reg.KeyExists(L"HKEY_LOCAL_MACHINE\\" + Under(L"K")));
    EXPECT_TRUE(Reg.KeyExists(L"Computer\\HKEY_LOCAL_MACHINE\\" + Under(L"K")));
    // The hive name must match in case; otherwise no such key is found, although K exists in the
    // machine hive.
    EXPECT_FALSE(Reg.KeyExists(L"hkey_local_machine\\" + Under(L"K")));
    EXPECT_FALSE(Reg.KeyExists(L"HKEY_MACHINE\\" + Under(L"K")));
    // A short name is a sub-key of the default hive.
    RawCreate(HKEY_CURRENT_USER, L"HKLM\\" + Under(L"K"));
    EXPECT_TRUE(Reg.KeyExists(L"HKLM\\" + Under(L"K")));
    EXPECT_TRUE(Reg.KeyExists(L"HKEY_USERS\\.DEFAULT"));
    // The failed lookups above count as plain answers, not as errors.
    EXPECT_EQ(Reg.GetLastError(), reNone);
}

TEST_F(ToolkitRegistry, ErrorsSetLastErrorByTheirKind) {
    RawCreate(HKEY_CURRENT_USER, TestRoot);
    HKEY key = nullptr;
    RegOpenKeyExW(HKEY_CURRENT_USER, TestRoot, 0, KEY_SET_VALUE, &key);
    // The size is in bytes: the digit and its terminator are two wide characters, so 4.
    RegSetValueExW(key, L"sz", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"1"), 4);
    RegCloseKey(key);

    // Writing doesn't create a missing key; it fails and leaves the registry as it was.
    Reg.WriteIntValue(Under(L"missing"), L"v", 1);
    EXPECT_EQ(Reg.GetLastError(), reAccessDenied);
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, Under(L"missing")));
    // A string value read as a number gives 0, so only the last error tells this from a stored 0.
    EXPECT_EQ(Reg.GetIntValue(TestRoot, L"sz"), 0);
    EXPECT_EQ(Reg.GetLastError(), reReadError);
    // A successful call resets the error left by the one before.
    EXPECT_EQ(Reg.GetStringValue(TestRoot, L"sz"), L"1");
    EXPECT_EQ(Reg.GetLastError(), reNone);

    // A rename whose copy cannot be made: below a volatile key only volatile keys live.
    RawCreate(HKEY_CURRENT_USER, Under(L"Volatile"), REG_OPTION_VOLATILE);
    RawCreate(HKEY_CURRENT_USER, Under(L"Volatile\\Old"), REG_OPTION_VOLATILE);
    RawCreate(HKEY_CURRENT_USER, Under(L"Volatile\\Old\\Sub"), REG_OPTION_VOLATILE);
    EXPECT_FALSE(Reg.RenameKey(Under(L"Volatile\\Old"), L"New"));
    EXPECT_EQ(Reg.GetLastError(), reKeyNoExist);
    // The old key survives with its sub-key, so a failed copy loses nothing.
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, Under(L"Volatile\\Old\\Sub")));
    // Missing keys and values are no errors.
    EXPECT_EQ(Reg.GetStringValue(Under(L"missing"), L"x"), L"");
    EXPECT_EQ(Reg.GetLastError(), reNone);
}

TEST_F(ToolkitRegistry, DeleteKeyAndQuickRegWork) {
    RawCreate(HKEY_LOCAL_MACHINE, Under(L"Tree\\a\\b"));
    EXPECT_TRUE(Reg.DeleteKey(L"HKEY_LOCAL_MACHINE\\" + Under(L"Tree")));
    EXPECT_FALSE(RawExists(HKEY_LOCAL_MACHINE, Under(L"Tree")));
    // Only the named tree goes; its parent stays.
    EXPECT_TRUE(RawExists(HKEY_LOCAL_MACHINE, TestRoot));

    EXPECT_TRUE(FXQuickReg::CreateKey(TestRoot));
    EXPECT_TRUE(FXQuickReg::CreateKey(Under(L"Q")));
    EXPECT_TRUE(FXQuickReg::KeyExists(Under(L"Q")));
    EXPECT_TRUE(FXQuickReg::RenameKey(Under(L"Q"), L"R"));
    EXPECT_FALSE(FXQuickReg::KeyExists(Under(L"Q")));
    // Written through the instance and read through the static calls: both take a path without a
    // hive name as one below the current user.
    Reg.WriteValue(Under(L"R"), L"s", L"text");
    EXPECT_TRUE(FXQuickReg::GetValueExists(Under(L"R"), L"s"));
    EXPECT_EQ(FXQuickReg::GetStringValue(Under(L"R"), L"s"), L"text");
    EXPECT_TRUE(FXQuickReg::DeleteValue(Under(L"R"), L"s"));
    EXPECT_FALSE(FXQuickReg::GetValueExists(Under(L"R"), L"s"));
    EXPECT_TRUE(FXQuickReg::DeleteKey(Under(L"R")));
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, Under(L"R")));

    // The 32-bit and 64-bit views share this part of the current user's hive, so the raw check
    // finds the key whichever view made it.
    Reg.SetNewRegistryMode(rmWindows64);
    EXPECT_EQ(Reg.GetRegistryMode(), rmWindows64);
    EXPECT_TRUE(Reg.CreateKey(Under(L"View")));
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, Under(L"View")));
}

// Closes the message boxes a thread shows until it is done; the first one's text.
std::wstring CloseMessageBoxesOf(DWORD threadId, const std::atomic<bool>& done) {
    std::wstring first = L"(no message box)";
    bool seen = false;
    // At most 600 rounds of 50 ms, about 30 seconds, so an action that never ends can't keep this
    // loop going.
    for (int attempt = 0; attempt < 600 && !done; ++attempt) {
        HWND found = nullptr;
        // Looks only at the worker thread's windows, so dialogs of other threads are left alone.
        // #32770 is the system's dialog class, and returning FALSE stops at the first visible
        // match.
        EnumThreadWindows(
            threadId,
            [](HWND window, LPARAM result) {
                wchar_t name[16] = {};
                GetClassNameW(window, name, 16);
                if (std::wstring(name) != L"#32770" || !IsWindowVisible(window))
                    return TRUE;
                *reinterpret_cast<HWND*>(result) = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&found));
        if (found) {
            wchar_t text[256] = {};
            GetDlgItemTextW(found, 0xFFFF, text, 256);
            // The same box may be found again before it has closed, and later ones may follow;
            // only the first text that isn't empty is kept.
            if (!seen && text[0]) {
                first = text;
                seen = true;
            }
            // Posted rather than sent, so this thread doesn't wait on the box's handling; the
            // command acts like a click on OK.
            PostMessageW(found, WM_COMMAND, IDOK, 0);
        }
        Sleep(50);
    }
    return first;
}

// Runs the action on its own thread, closing any message box it shows.
template <typename TAction>
std::wstring MessageBoxTextOf(TAction action) {
    // Zero means the worker hasn't started yet, as no thread has the ID 0.
    std::atomic<DWORD> threadId{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        threadId = GetCurrentThreadId();
        action();
        done = true;
    });
    // The ID must be known before its windows can be searched.
    while (threadId == 0)
        Sleep(1);
    std::wstring text = CloseMessageBoxesOf(threadId, done);
    // The worker uses the locals and the action by reference, so it has to end before they go
    // away.
    worker.join();
    return text;
}

TEST_F(ToolkitRegistry, MessageBoxOnlyWhileErrorMessageIsOn) {
    FXRegistry shown;
    // Messages are on by default, unlike in the fixture's instance.
    EXPECT_TRUE(shown.GetErrorMessage());
    RawCreate(HKEY_CURRENT_USER, TestRoot);
    HKEY key = nullptr;
    RegOpenKeyExW(HKEY_CURRENT_USER, TestRoot, 0, KEY_SET_VALUE, &key);
    RegSetValueExW(key, L"sz", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"1"), 4);
    RegCloseKey(key);

    EXPECT_EQ(MessageBoxTextOf([&] { shown.WriteIntValue(Under(L"missing"), L"v", 1); }),
              L"Windows Registry Error: Access Denied");
    EXPECT_EQ(shown.GetLastError(), reAccessDenied);
    EXPECT_EQ(MessageBoxTextOf([&] { shown.GetIntValue(TestRoot, L"sz"); }),
              L"Windows Registry Error: Cannot read from the Windows Registry");
    EXPECT_EQ(shown.GetLastError(), reReadError);

    shown.SetErrorMessage(false);
    // The box is gone but the error code must still be set.
    EXPECT_EQ(MessageBoxTextOf([&] { shown.WriteIntValue(Under(L"missing"), L"v", 1); }),
              L"(no message box)");
    EXPECT_EQ(shown.GetLastError(), reAccessDenied);
}

TEST_F(ToolkitRegistry, RefusedMovesAndRenamesSetLastErrorAndWriteNothing) {
    RawCreate(HKEY_CURRENT_USER, Under(L"Src\\child"));
    const std::wstring source = L"HKEY_CURRENT_USER\\" + Under(L"Src");
    struct Case {
        const wchar_t* what;
        std::function<bool()> action;
        TRegistryError error;
    };
    // The first case differs from the source only in letter case, a trailing backslash and the
    // left-out hive name, yet must count as the same key. The refused copies and moves give
    // reAccessDenied, the refused renames reKeyNoExist.
    const Case cases[] = {
        {L"move onto itself", [&] { return Reg.MoveKey(source, Under(L"src\\"), true); },
         reAccessDenied},
        {L"copy inside", [&] { return Reg.CopyKey(source, Under(L"Src\\child\\x")); },
         reAccessDenied},
        {L"copy to nothing", [&] { return Reg.CopyKey(source, L""); }, reAccessDenied},
        {L"rename to nothing", [&] { return Reg.RenameKey(source, L""); }, reKeyNoExist},
        {L"rename to a path", [&] { return Reg.RenameKey(source, L"a\\b"); }, reKeyNoExist},
    };
    for (const Case& c : cases) {
        // Besides proving that the source survived the case before, this successful call resets
        // the last error, so each case starts from reNone.
        EXPECT_TRUE(Reg.KeyExists(source));
        ASSERT_EQ(Reg.GetLastError(), reNone);
        EXPECT_FALSE(c.action()) << c.what;
        EXPECT_EQ(Reg.GetLastError(), c.error) << c.what;
    }
    // Neither a copy nor the x below child was left behind.
    EXPECT_EQ(RawSubKeys(HKEY_CURRENT_USER, TestRoot), (std::vector<std::wstring>{L"Src"}));
    EXPECT_EQ(RawSubKeys(HKEY_CURRENT_USER, Under(L"Src")), (std::vector<std::wstring>{L"child"}));
    EXPECT_TRUE(RawSubKeys(HKEY_CURRENT_USER, Under(L"Src\\child")).empty());

    // The same refusals with messages on show the text belonging to each error code.
    FXRegistry shown;
    EXPECT_EQ(MessageBoxTextOf([&] { shown.MoveKey(source, Under(L"Src"), true); }),
              L"Windows Registry Error: Access Denied");
    EXPECT_EQ(MessageBoxTextOf([&] { shown.RenameKey(source, L""); }),
              L"Windows Registry Error: The specified key does not exist");
    EXPECT_EQ(shown.GetLastError(), reKeyNoExist);
}

} // namespace
