#pragma once
// The Windows Runtime and COM for one thread, in a single-threaded apartment: what the UI
// thread needs for the shell link, the known folders and the imaging component. Made
// explicitly at the start of a program's main (nothing of it runs before), ended with it.

#include <windows.h>

namespace tesk {

class TWindowsRuntimeScope {
public:
    // On Windows 8 and later the Windows Runtime, below it plain COM; either way a
    // single-threaded apartment for the calling thread. A thread already in another
    // apartment keeps it, and this scope then ends nothing.
    TWindowsRuntimeScope();
    TWindowsRuntimeScope(const TWindowsRuntimeScope&) = delete;
    TWindowsRuntimeScope& operator=(const TWindowsRuntimeScope&) = delete;
    ~TWindowsRuntimeScope();

    // What the initialisation answered: S_OK, S_FALSE when the thread had this apartment
    // already, RPC_E_CHANGED_MODE when it has another one.
    HRESULT Result() const { return FResult; }

private:
    using TUninitialize = void(WINAPI*)();
    TUninitialize FUninitialize = nullptr;
    HRESULT FResult = E_FAIL;
    DWORD FThread = 0;
};

// Whether the Windows Runtime is started now, by a scope on some thread of this process.
bool WindowsRuntimeStarted();

} // namespace tesk
