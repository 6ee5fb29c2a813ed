// When a run starts COM and the toolkit: a start that only hands over to its copy makes
// neither (the system's first-window costs would come twice before the copy's first frame),
// and every other run has both for its windows and shell calls until the end of main.

#include <windows.h>

#include "app/app_state.h"
#include "message_box_answerer.h"
#include "test_boundary.h"
#include "toolkit/theme/theme_manager.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace uninstaller;
using testing_support::MessageBoxAnswerer;
using testing_support::TRecordingBoundary;

const wchar_t RecordPath[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmar Printing";

bool ComStarted() {
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    return CoGetApartmentType(&type, &qualifier) != CO_E_NOTINITIALIZED;
}

class UserInterfaceStart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(quill::ThemeManager);
        ASSERT_FALSE(ComStarted());
    }
    void TearDown() override {
        EndUserInterface();
        EXPECT_FALSE(quill::ThemeManager);
        EXPECT_FALSE(ComStarted());
        RegDeleteKeyExW(HKEY_CURRENT_USER, RecordPath, KEY_WOW64_64KEY, 0);
    }
    static void WriteRecord(const std::wstring& installLocation) {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, RecordPath, L"InstallLocation", REG_SZ,
                                  installLocation.c_str(),
                                  DWORD((installLocation.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
};

TEST_F(UserInterfaceStart, AHandOverStartsNeitherComNorTheToolkit) {
    const fs::path folder = fs::temp_directory_path() / L"Velmar Start";
    fs::create_directories(folder);
    const fs::path self = folder / L"uninstaller.exe";
    std::ofstream(self) << "image";
    WriteRecord(folder.wstring() + L"\\");
    {
        TRecordingBoundary boundary(L"u.exe -start", self.wstring());
        EXPECT_EQ(RunProgram(), ExitRemoved);
        EXPECT_EQ(boundary.Launches.size(), 1u);
    }
    EXPECT_FALSE(quill::ThemeManager);
    EXPECT_FALSE(ComStarted());
    fs::remove(fs::temp_directory_path() / L"uninstaller_temp.exe");
    fs::remove_all(folder);
}

TEST_F(UserInterfaceStart, ARunThatStaysHasBothUntilTheEnd) {
    WriteRecord(L"C:\\Velmar Start Nowhere\\");
    TRecordingBoundary boundary(L"u.exe -silent", L"C:\\Temp\\u.exe");
    RunProgram();
    EXPECT_TRUE(quill::ThemeManager);
    EXPECT_TRUE(ComStarted());
}

TEST_F(UserInterfaceStart, AnErrorBeforeTheHandOverStillShowsItsBox) {
    TRecordingBoundary boundary(L"u.exe", L"C:\\Temp\\u.exe");
    std::wstring shown;
    int code = 0;
    {
        MessageBoxAnswerer answerer(GetCurrentThreadId(), shown);
        code = RunProgram();
    }
    EXPECT_EQ(code, ExitNotInstalled);
    EXPECT_NE(shown.find(NotInstalledMessage), std::wstring::npos) << shown;
    EXPECT_TRUE(quill::ThemeManager) << "the box is the toolkit's, themed as in any run";
}

} // namespace
