// Keeps a file open without delete sharing, as a running program keeps its
// files, until the given number of seconds has passed or the "release" file
// beside it appears: hold_file.exe FILE SECONDS

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fputws(L"usage: hold_file FILE SECONDS\n", stderr);
        return 2;
    }
    HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fwprintf(stderr, L"cannot open %ls\n", argv[1]);
        return 1;
    }
    const std::wstring release = std::wstring(argv[1]) + L".release";
    std::fputws(L"holding\n", stdout);
    std::fflush(stdout);
    const ULONGLONG end = GetTickCount64() + ULONGLONG(_wtoi(argv[2])) * 1000;
    while (GetTickCount64() < end && GetFileAttributesW(release.c_str()) == INVALID_FILE_ATTRIBUTES)
        Sleep(50);
    CloseHandle(file);
    DeleteFileW(release.c_str());
    return 0;
}
