// The floor for a program's start: one plain window of the wizard's size, filled with one
// colour (RRGGBB 0E3C90, the cover's blue) by its first paint, closed by its close box or
// after a minute, or right after that first paint with -close. Its window is named
// "Bare Window"; it needs no DLL beyond kernel32, user32 and gdi32.
//   bare_window [-close]

#include <windows.h>

#include <cwchar>

namespace {

constexpr COLORREF Fill = RGB(0x0E, 0x3C, 0x90);
bool CloseAfterPaint = false;

LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM W, LPARAM L) {
    switch (Message) {
    case WM_PAINT: {
        PAINTSTRUCT Paint;
        HDC DC = BeginPaint(Window, &Paint);
        HBRUSH Brush = CreateSolidBrush(Fill);
        FillRect(DC, &Paint.rcPaint, Brush);
        DeleteObject(Brush);
        EndPaint(Window, &Paint);
        if (CloseAfterPaint)
            PostMessageW(Window, WM_CLOSE, 0, 0);
        return 0;
    }
    case WM_TIMER:
        DestroyWindow(Window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(Window, Message, W, L);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE Instance, HINSTANCE, PWSTR Arguments, int Show) {
    CloseAfterPaint = Arguments && wcsstr(Arguments, L"-close");
    WNDCLASSW Class{};
    Class.lpfnWndProc = WindowProc;
    Class.hInstance = Instance;
    Class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    Class.lpszClassName = L"BareWindow";
    RegisterClassW(&Class);
    RECT Frame{0, 0, 734, 461};
    AdjustWindowRect(&Frame, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, FALSE);
    HWND Window =
        CreateWindowW(Class.lpszClassName, L"Bare Window", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                      CW_USEDEFAULT, CW_USEDEFAULT, Frame.right - Frame.left,
                      Frame.bottom - Frame.top, nullptr, nullptr, Instance, nullptr);
    ShowWindow(Window, Show);
    UpdateWindow(Window);
    SetTimer(Window, 1, 60000, nullptr);
    MSG Message;
    while (GetMessageW(&Message, nullptr, 0, 0) > 0) {
        TranslateMessage(&Message);
        DispatchMessageW(&Message);
    }
    return 0;
}
