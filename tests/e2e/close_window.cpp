// Test tool: waits for a shown top-level window with exactly the given title (or a toolkit
// dialog with that heading), prints its message text, and closes it as the user's OK would.
//   close_window TITLE [TIMEOUT_MS]
// Exit code 0 when a window was closed, 1 when none appeared in time.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// The static text of a standard message box.
constexpr int MessageTextId = 0xFFFF;

// The window text of the child marked with a property, empty without one.
std::wstring MarkedChildText(HWND window, const wchar_t* prop) {
    struct TSearch {
        const wchar_t* Prop;
        HWND Found = nullptr;
    } search{prop};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<TSearch*>(data);
            if (!GetPropW(child, s->Prop))
                return TRUE;
            s->Found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    wchar_t text[8192] = L"";
    if (search.Found)
        GetWindowTextW(search.Found, text, 8192);
    return text;
}

std::wstring MessageText(HWND window) {
    if (GetPropW(window, L"FXDialog"))
        return MarkedChildText(window, L"FXDialogMessage");
    wchar_t text[4096] = L"";
    GetDlgItemTextW(window, MessageTextId, text, 4096);
    return text;
}

// A shown toolkit dialog whose heading is Title.
HWND FindToolkitDialog(const wchar_t* title) {
    struct TSearch {
        const wchar_t* Title;
        HWND Found = nullptr;
    } search{title};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<TSearch*>(data);
            if (!GetPropW(window, L"FXDialog") ||
                MarkedChildText(window, L"FXDialogTitle") != s->Title)
                return TRUE;
            s->Found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2)
        return 2;
    const ULONGLONG timeout = argc > 2 ? std::wcstoul(argv[2], nullptr, 10) : 30000;
    const ULONGLONG start = GetTickCount64();
    while (GetTickCount64() - start < timeout) {
        HWND window = FindWindowW(nullptr, argv[1]);
        if (!window)
            window = FindToolkitDialog(argv[1]);
        if (window && IsWindowVisible(window)) {
            std::wstring text = MessageText(window);
            // Written as UTF-8 so the test reads it whatever the console code page.
            int size =
                WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
            std::string bytes(size > 0 ? size - 1 : 0, '\0');
            WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), size, nullptr, nullptr);
            std::fwrite(bytes.data(), 1, bytes.size(), stdout);
            std::fflush(stdout);
            PostMessageW(window, WM_CLOSE, 0, 0);
            return 0;
        }
        Sleep(50);
    }
    EnumWindows(
        [](HWND window, LPARAM) -> BOOL {
            wchar_t title[256] = L"";
            GetWindowTextW(window, title, 256);
            std::fwprintf(stderr, L"window \"%ls\" visible=%d\n", title, IsWindowVisible(window));
            return TRUE;
        },
        0);
    return 1;
}
