#pragma once
// Answers the message boxes a thread shows, as a user would, and keeps the
// text of the last one: a test sees whether a box came up and what it said. Toolkit
// dialogs (marked with a window property) are answered with Enter.

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace testing_support {

class MessageBoxAnswerer {
public:
    MessageBoxAnswerer(DWORD threadId, std::wstring& text)
        : FText(text), FThread([this, threadId] {
              while (!FStop) {
                  EnumThreadWindows(threadId, &MessageBoxAnswerer::Visit,
                                    reinterpret_cast<LPARAM>(this));
                  Sleep(20);
              }
          }) {}
    ~MessageBoxAnswerer() {
        FStop = true;
        FThread.join();
    }

private:
    static BOOL CALLBACK Visit(HWND window, LPARAM self) {
        auto* answerer = reinterpret_cast<MessageBoxAnswerer*>(self);
        if (GetPropW(window, L"FXDialog"))
            return answerer->AnswerToolkitDialog(window);
        wchar_t className[32] = L"";
        GetClassNameW(window, className, 32);
        if (std::wstring(className) != L"#32770")
            return TRUE;
        wchar_t text[1024] = L"";
        // The text control's identifier: Windows uses 0xFFFF, Wine 100.
        if (!GetDlgItemTextW(window, 0xFFFF, text, 1024))
            GetDlgItemTextW(window, 100, text, 1024);
        if (!text[0])
            return TRUE; // not filled in yet
        answerer->FText = text;
        PostMessageW(window, WM_COMMAND, IDOK, 0);
        return FALSE;
    }
    BOOL AnswerToolkitDialog(HWND window) {
        HWND message = nullptr;
        EnumChildWindows(
            window,
            [](HWND child, LPARAM found) {
                if (!GetPropW(child, L"FXDialogMessage"))
                    return TRUE;
                *reinterpret_cast<HWND*>(found) = child;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&message));
        wchar_t text[4096] = L"";
        if (!message || !GetWindowTextW(message, text, 4096))
            return TRUE; // not filled in yet
        FText = text;
        PostMessageW(window, WM_KEYDOWN, VK_RETURN, 1);
        return FALSE;
    }
    std::atomic<bool> FStop{false};
    std::wstring& FText; // written before the box is answered, read after the join
    std::thread FThread;
};

} // namespace testing_support
