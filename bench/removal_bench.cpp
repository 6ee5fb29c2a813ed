// Removal throughput: the same generated tree deleted by the uninstaller's
// file step and by "cmd /c rd /s /q", alternately, in one prefix.
//   removal_bench.exe FOLDER [ROUNDS] [FOLDERS] [FILES_PER_FOLDER]
// What one file costs, the folder delete's and each request's share:
//   removal_bench.exe --probe FOLDER [FILES]

#include "bench/bench_clock.h"
#include "bench/bench_files.h"

#include "app/app_state.h"
#include "app/uninstall_steps.h"
#include "syslib/folder_delete.h"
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

extern "C" LONG NTAPI NtQueryObject(HANDLE, ULONG, PVOID, ULONG, PULONG);
extern "C" LONG NTAPI NtSetInformationFile(HANDLE, PVOID, PVOID, ULONG, ULONG);
extern "C" LONG NTAPI NtQueryInformationFile(HANDLE, PVOID, PVOID, ULONG, ULONG);

namespace {

// Folders in two levels (about the square root of the count at the top), files spread evenly.
void Generate(const std::wstring& root, int folders, int filesPerFolder) {
    CreateDirectoryW(root.c_str(), nullptr);
    const int top = std::max(1, static_cast<int>(std::sqrt(double(folders))));
    for (int f = 0; f < folders; ++f) {
        const std::wstring parent = root + L"\\group " + std::to_wstring(f % top);
        CreateDirectoryW(parent.c_str(), nullptr);
        const std::wstring folder = parent + L"\\component " + std::to_wstring(f);
        CreateDirectoryW(folder.c_str(), nullptr);
        for (int i = 0; i < filesPerFolder; ++i)
            WriteComponentFile(folder + L"\\file " + std::to_wstring(i) + L".dat");
    }
}

double RunCommand(const std::wstring& commandLine) {
    std::wstring command = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    const double start = NowMs();
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &info))
        return -1;
    WaitForSingleObject(info.hProcess, INFINITE);
    const double elapsed = NowMs() - start;
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return elapsed;
}

double StepTwo(const std::wstring& folder) {
    uninstaller::TRun run;
    run.AppInfo.InstallPath = folder;
    run.AppInfo.RemoveProgramData = false;
    const double start = NowMs();
    const uninstaller::TStepOutcome outcome =
        uninstaller::RunStep(run, uninstaller::TStep::Folders);
    const double elapsed = NowMs() - start;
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

void GenerateFlat(const std::wstring& folder, int files) {
    CreateDirectoryW(folder.c_str(), nullptr);
    for (int i = 0; i < files; ++i)
        WriteComponentFile(folder + L"\\file " + std::to_wstring(i) + L".dat");
}

// Microseconds a file for `step` over every file of a flat folder.
template <typename TStep>
double PerFile(int files, TStep step) {
    const double start = NowMs();
    for (int i = 0; i < files; ++i)
        step(i);
    return (NowMs() - start) * 1000.0 / files;
}

// The folder delete on a flat folder, then the calls it makes for a file
// one by one, each over all files, so that each one's share shows.
int Probe(const std::wstring& base, int files) {
    CreateDirectoryW(base.c_str(), nullptr);
    const std::wstring whole = base + L"\\whole";
    GenerateFlat(whole, files);
    const double start = NowMs();
    const size_t left = tesk::DeleteFolderTree(whole).LeftCount;
    const double wholeUs = (NowMs() - start) * 1000.0 / files;
    // The same files in folders of 20, as in the removal's tree.
    const std::wstring tree = base + L"\\tree";
    Generate(tree, files / 20, 20);
    const double treeStart = NowMs();
    tesk::DeleteFolderTree(tree);
    const double treeUs = (NowMs() - treeStart) * 1000.0 / files;

    const std::wstring steps = base + L"\\steps";
    GenerateFlat(steps, files);
    std::vector<HANDLE> handles(files);
    std::vector<wchar_t> name(4096);
    const double openUs = PerFile(files, [&](int i) {
        handles[i] = CreateFileW((steps + L"\\file " + std::to_wstring(i) + L".dat").c_str(),
                                 DELETE | SYNCHRONIZE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    });
    // Under Wine this also hands the file's descriptor to the process, so
    // that the close, not the server, frees the file's blocks.
    const double fileIdUs = PerFile(files, [&](int i) {
        ULONG_PTR ioStatus[2] = {};
        LARGE_INTEGER id{};
        NtQueryInformationFile(handles[i], ioStatus, &id, sizeof(id),
                               6 /* FileInternalInformation */);
    });
    const double objectNameUs = PerFile(files, [&](int i) {
        ULONG needed = 0;
        NtQueryObject(handles[i], 1 /* ObjectNameInformation */, name.data(),
                      ULONG(name.size() * sizeof(wchar_t)), &needed);
    });
    const double fileNameUs = PerFile(files, [&](int i) {
        GetFileInformationByHandleEx(handles[i], FileNameInfo, name.data(),
                                     DWORD(name.size() * sizeof(wchar_t)));
    });
    const double dispositionUs = PerFile(files, [&](int i) {
        FILE_DISPOSITION_INFO disposition{TRUE};
        SetFileInformationByHandle(handles[i], FileDispositionInfo, &disposition,
                                   sizeof(disposition));
    });
    const double closeUs = PerFile(files, [&](int i) { CloseHandle(handles[i]); });
    // The same files opened for deletion on close, the disposition folded into the open.
    GenerateFlat(steps, files);
    const double openOnCloseUs = PerFile(files, [&](int i) {
        handles[i] = CreateFileW(
            (steps + L"\\file " + std::to_wstring(i) + L".dat").c_str(), DELETE | SYNCHRONIZE,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    });
    // Whether the system lets that deletion be cancelled before the close
    // (FileDispositionInformationEx, do not delete, on close), as a check
    // that finds a link would need.
    ULONG keep = 0x8;
    ULONG_PTR ioStatus[2] = {};
    const LONG cancel = NtSetInformationFile(handles[0], ioStatus, &keep, sizeof(keep), 64);
    const double closeOnCloseUs = PerFile(files, [&](int i) { CloseHandle(handles[i]); });
    const bool kept = Exists(steps + L"\\file 0.dat");
    DeleteFileW((steps + L"\\file 0.dat").c_str());
    std::wprintf(
        L"%d files: the folder delete %.1f us a file (%zu left), in folders of 20 "
        L"%.1f; open %.1f, file id %.1f, name by handle (object name) %.1f, file name information "
        L"%.1f, delete disposition %.1f, close %.1f; open with delete-on-close %.1f, "
        L"its close %.1f us a file; cancelling that deletion: status 0x%08lX, the file "
        L"%ls\n",
        files, wholeUs, left, treeUs, openUs, fileIdUs, objectNameUs, fileNameUs, dispositionUs,
        closeUs, openOnCloseUs, closeOnCloseUs, static_cast<unsigned long>(cancel),
        kept ? L"stayed" : L"was deleted");
    RemoveDirectoryW(steps.c_str());
    RemoveDirectoryW(base.c_str());
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const tesk::TWindowsRuntimeScope Runtime;
    const quill::FXToolkitScope Toolkit;
    if (argc < 2) {
        std::fputws(L"usage: removal_bench FOLDER [ROUNDS] [FOLDERS] [FILES_PER_FOLDER]\n", stderr);
        return 2;
    }
    if (std::wstring(argv[1]) == L"--probe" && argc > 2)
        return Probe(argv[2], argc > 3 ? _wtoi(argv[3]) : 5000);
    const std::wstring base = argv[1];
    const int rounds = argc > 2 ? _wtoi(argv[2]) : 5;
    const int folders = argc > 3 ? _wtoi(argv[3]) : 1000;
    const int files = argc > 4 ? _wtoi(argv[4]) : 20;
    CreateDirectoryW(base.c_str(), nullptr);
    // What starting the command interpreter costs by itself.
    const double cmdStart = RunCommand(L"cmd /c exit");
    // The guard gathers the machine's protected folders once per run; under
    // Wine that first call may wait seconds for COM. Timed apart from the delete.
    const double guardStart = NowMs();
    tesk::FolderRemovalRefusal(base);
    const double guardFirst = NowMs() - guardStart;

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
