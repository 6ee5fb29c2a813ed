// A stand-in for Windows' "timeout" command, which Wine lacks: waits the
// given number of seconds ("/t N", "-t N" or just "N"; -1 waits for ever).
// Test prefixes get it in system32, so scripts run there as on Windows.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

bool IsOption(const wchar_t* word, const wchar_t* name) {
    if (word[0] != L'/' && word[0] != L'-')
        return false;
    return _wcsicmp(word + 1, name) == 0;
}

bool ParseSeconds(const wchar_t* text, long& seconds) {
    wchar_t* end = nullptr;
    seconds = std::wcstol(text, &end, 10);
    return end != text && *end == 0 && seconds >= -1 && seconds <= 99999;
}

int Usage() {
    std::fputws(L"ERROR: Invalid syntax. Usage: TIMEOUT [/T] timeout [/NOBREAK]\n", stderr);
    return 1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    long seconds = 0;
    bool haveSeconds = false;
    for (int i = 1; i < argc; ++i) {
        if (IsOption(argv[i], L"nobreak"))
            continue;
        const wchar_t* value = argv[i];
        if (IsOption(argv[i], L"t")) {
            if (++i == argc)
                return Usage();
            value = argv[i];
        }
        if (haveSeconds || !ParseSeconds(value, seconds))
            return Usage();
        haveSeconds = true;
    }
    if (!haveSeconds)
        return Usage();
    std::fwprintf(stdout, L"Waiting for %ld seconds...\n", seconds);
    std::fflush(stdout);
    Sleep(seconds < 0 ? INFINITE : static_cast<DWORD>(seconds) * 1000);
    return 0;
}
