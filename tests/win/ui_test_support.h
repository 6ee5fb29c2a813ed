#pragma once
// Helpers for tests that drive the UI thread's message loop.

#include <windows.h>

#include "platform/application.h"
#include "platform/types.h"

#include <algorithm>
#include <cstdlib>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// Serves the UI thread's messages until Done or the time is up.
template <class F>
bool PumpUntil(F done, DWORD ms) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms)
            return false;
        platform::Application().ProcessMessages();
        Sleep(1);
    }
    return true;
}

// The largest difference between two colours in any one channel.
inline int Distance(platform::TColor A, platform::TColor B) {
    int Most = 0;
    for (int Shift : {0, 8, 16})
        Most = std::max(Most, std::abs(int((A >> Shift) & 0xFF) - int((B >> Shift) & 0xFF)));
    return Most;
}

// Collects the errors that reach the application's handler while it lives.
struct TErrorCatcher {
    std::vector<std::wstring> Messages;
    // Put back whatever handler was installed (the theme manager's, in a full build).
    std::function<void(std::exception_ptr)> Previous = platform::Application().OnException;
    TErrorCatcher() {
        platform::Application().OnException = [this](std::exception_ptr e) {
            Messages.push_back(platform::TApplication::MessageOf(e));
        };
    }
    ~TErrorCatcher() { platform::Application().OnException = Previous; }
};

} // namespace testing_support
