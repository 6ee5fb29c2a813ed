#include "syslib/windows_runtime.h"

#include <objbase.h>

#include <atomic>
#include <cassert>

namespace tesk {

namespace {

// Scopes whose thread holds the Windows Runtime now.
std::atomic<int> RuntimeScopes{0};

// The version as the kernel reports it, which no compatibility manifest bends.
bool AtLeastWindows8() {
    using TGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    auto getVersion = reinterpret_cast<TGetVersion>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!getVersion || getVersion(&version) != 0)
        return false;
    return version.dwMajorVersion > 6 ||
           (version.dwMajorVersion == 6 && version.dwMinorVersion >= 2);
}

void WINAPI ComUninitialize() {
    CoUninitialize();
}

} // namespace

TWindowsRuntimeScope::TWindowsRuntimeScope() : FThread(GetCurrentThreadId()) {
    // combase.dll is there from Windows 8 on, and loaded by COM anyway.
    HMODULE runtime = AtLeastWindows8() ? LoadLibraryW(L"combase.dll") : nullptr;
    using TInitialize = HRESULT(WINAPI*)(int);
    auto initialize = runtime ? reinterpret_cast<TInitialize>(reinterpret_cast<void*>(
                                    GetProcAddress(runtime, "RoInitialize")))
                              : nullptr;
    auto uninitialize = runtime ? reinterpret_cast<TUninitialize>(reinterpret_cast<void*>(
                                      GetProcAddress(runtime, "RoUninitialize")))
                                : nullptr;
    if (initialize && uninitialize) {
        const int singleThreaded = 0;
        FResult = initialize(singleThreaded);
        FUninitialize = uninitialize;
        if (SUCCEEDED(FResult))
            ++RuntimeScopes;
    } else {
        FResult = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        FUninitialize = ComUninitialize;
    }
}

TWindowsRuntimeScope::~TWindowsRuntimeScope() {
    // An apartment belongs to its thread; ending it on another would end that one's.
    assert(GetCurrentThreadId() == FThread);
    if (FAILED(FResult))
        return;
    if (FUninitialize != ComUninitialize)
        --RuntimeScopes;
    FUninitialize();
}

bool WindowsRuntimeStarted() {
    return RuntimeScopes > 0;
}

} // namespace tesk
