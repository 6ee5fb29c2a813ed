// Removal throughput: the same generated tree deleted by the uninstaller's
// file step and by "cmd /c rd /s /q", alternately, in one prefix.
//   removal_bench.exe FOLDER [ROUNDS] [FOLDERS] [FILES_PER_FOLDER]

#include "app/app_state.h"
#include "app/uninstall_steps.h"
#include "syslib/folder_guard.h"
#include "syslib/windows_runtime.h"
#include "toolkit/theme/theme_manager.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// Folders in two levels (about the square root of the count at the top), files spread evenly.
void Generate(const std::wstring& root, int folders, int filesPerFolder) {
    CreateDirectoryW(root.c_str(), nullptr);
    const int top = std::max(1, static_cast<int>(std::sqrt(double(folders))));
    const char content[] = "Velmar Printing component file\r\n";
    for (int f = 0; f < folders; ++f) {
        const std::wstring parent = root + L"\\group " + std::to_wstring(f % top);
        CreateDirectoryW(parent.c_str(), nullptr);
        const std::wstring folder = parent + L"\\component " + std::to_wstring(f);
        CreateDirectoryW(folder.c_str(), nullptr);
        for (int i = 0; i < filesPerFolder; ++i) {
            const std::wstring file = folder + L"\\file " + std::to_wstring(i) + L".dat";
            HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
            DWORD written = 0;
            WriteFile(handle, content, sizeof(content) - 1, &written, nullptr);
            CloseHandle(handle);
        }
    }
}

double RunCommand(const std::wstring& commandLine) {
    std::wstring command = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    const double start = Now();
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &info))
        return -1;
    WaitForSingleObject(info.hProcess, INFINITE);
    const double elapsed = Now() - start;
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return elapsed;
}

double StepTwo(const std::wstring& folder) {
    uninstaller::TRun run;
    run.AppInfo.InstallPath = folder;
    run.AppInfo.RemoveProgramData = false;
    const double start = Now();
    const uninstaller::TStepOutcome outcome =
        uninstaller::RunStep(run, uninstaller::TStep::Folders);
    const double elapsed = Now() - start;
    // A refused or failed step deletes little or nothing: its time would mean nothing.
    if (!outcome.Succeeded()) {
        std::wprintf(L"step 2 failed for %ls: %ls\n", folder.c_str(), outcome.Reason.c_str());
        std::exit(1);
    }
    return elapsed;
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const tesk::TWindowsRuntimeScope Runtime;
    const quill::FXToolkitScope Toolkit;
    if (argc < 2) {
        std::fputws(L"usage: removal_bench FOLDER [ROUNDS] [FOLDERS] [FILES_PER_FOLDER]\n", stderr);
        return 2;
    }
    const std::wstring base = argv[1];
    const int rounds = argc > 2 ? _wtoi(argv[2]) : 5;
    const int folders = argc > 3 ? _wtoi(argv[3]) : 1000;
    const int files = argc > 4 ? _wtoi(argv[4]) : 20;
    CreateDirectoryW(base.c_str(), nullptr);
    // What starting the command interpreter costs by itself.
    const double cmdStart = RunCommand(L"cmd /c exit");
    // The guard gathers the machine's protected folders once per run; under
    // Wine that first call may wait seconds for COM. Timed apart from the delete.
    const double guardStart = Now();
    tesk::FolderRemovalRefusal(base);
    const double guardFirst = Now() - guardStart;

    std::vector<double> ours, rd, ratios;
    for (int round = 0; round < rounds; ++round) {
        const std::wstring a = base + L"\\tree a" + std::to_wstring(round);
        const std::wstring b = base + L"\\tree b" + std::to_wstring(round);
        Generate(a, folders, files);
        Generate(b, folders, files);
        // The removal takes only a folder that holds the product.
        CloseHandle(CreateFileW((a + L"\\VelPrint.exe").c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        double oursTime, rdTime;
        // Alternate which goes first, so neither always meets a warmer cache.
        if (round % 2 == 0) {
            oursTime = StepTwo(a);
            rdTime = RunCommand(L"cmd /c rd /s /q \"" + b + L"\"");
        } else {
            rdTime = RunCommand(L"cmd /c rd /s /q \"" + b + L"\"");
            oursTime = StepTwo(a);
        }
        if (Exists(a) || Exists(b))
            std::fwprintf(stderr, L"round %d: a tree was not removed (ours %d, rd %d)\n", round,
                          Exists(a), Exists(b));
        ours.push_back(oursTime);
        rd.push_back(rdTime);
        ratios.push_back(oursTime / rdTime);
        std::wprintf(L"round %d: step 2 %.0f ms, rd /s /q %.0f ms, ratio %.3f\n", round, oursTime,
                     rdTime, oursTime / rdTime);
        std::fflush(stdout);
    }
    std::wprintf(L"tree: %d files in %d folders (+%d group folders)\n", folders * files, folders,
                 std::max(1, static_cast<int>(std::sqrt(double(folders)))));
    std::wprintf(L"median: step 2 %.0f ms, rd /s /q %.0f ms (cmd start alone %.0f ms), "
                 L"ratio %.3f; the guard's first check %.0f ms\n",
                 Median(ours), Median(rd), cmdStart, Median(ratios), guardFirst);
    RemoveDirectoryW(base.c_str());
    return 0;
}
