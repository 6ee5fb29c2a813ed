#include <windows.h>

#include "syslib/windows_runtime.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <shobjidl.h>
#include <wincodec.h>

#include <thread>

namespace {

std::string Hex(HRESULT Result) {
    char Text[16];
    std::snprintf(Text, sizeof Text, "0x%08lX", static_cast<unsigned long>(Result));
    return Text;
}

// The test main starts this thread as the program starts its UI thread.
TEST(UIThreadApartment, IsSingleThreaded) {
    APTTYPE Type{};
    APTTYPEQUALIFIER Qualifier{};
    ASSERT_HRESULT_SUCCEEDED(CoGetApartmentType(&Type, &Qualifier));
    EXPECT_TRUE(Type == APTTYPE_MAINSTA || Type == APTTYPE_STA) << "apartment type " << Type;
}

// The known-folder list, the imaging component and the blur's pictures each ask for a
// single-threaded apartment on the thread they run on; on the UI thread they join its own.
TEST(UIThreadApartment, SingleThreadedComUsersJoinIt) {
    const HRESULT Joined = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    EXPECT_TRUE(Joined == S_OK || Joined == S_FALSE) << Hex(Joined);
    if (SUCCEEDED(Joined))
        CoUninitialize();

    IKnownFolderManager* Folders = nullptr;
    ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_KnownFolderManager, nullptr,
                                              CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&Folders)));
    KNOWNFOLDERID* Ids = nullptr;
    UINT Count = 0;
    EXPECT_HRESULT_SUCCEEDED(Folders->GetFolderIds(&Ids, &Count));
    EXPECT_GT(Count, 0u);
    CoTaskMemFree(Ids);
    Folders->Release();

    IWICImagingFactory* Imaging = nullptr;
    ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr,
                                              CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&Imaging)));
    Imaging->Release();
}

// Below Windows 8 there is no Windows Runtime and plain COM gives the same apartment.
TEST(UIThreadApartment, HoldsTheWindowsRuntimeFromWindows8On) {
    using TGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    auto GetVersion = reinterpret_cast<TGetVersion>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    OSVERSIONINFOW Version{};
    Version.dwOSVersionInfoSize = sizeof(Version);
    GetVersion(&Version);
    EXPECT_EQ(tesk::WindowsRuntimeStarted(),
              Version.dwMajorVersion * 100 + Version.dwMinorVersion >= 602);
}

// The apartment a thread is in, or the error that says it has none.
std::string ApartmentOf() {
    APTTYPE Type{};
    APTTYPEQUALIFIER Qualifier{};
    const HRESULT Result = CoGetApartmentType(&Type, &Qualifier);
    if (FAILED(Result))
        return "none";
    return Type == APTTYPE_MTA ? "multi" : "single";
}

// A thread gets a single-threaded apartment for the scope's length; one that has an
// apartment already keeps it, also after the scope, which must not end what it did not start.
TEST(WindowsRuntimeScope, GivesTheThreadItsApartmentForItsLength) {
    const struct {
        const char* Name;
        DWORD Before; // COINIT_* of the thread before the scope, or ~0: none
        HRESULT Result;
        const char* During;
        const char* After;
    } Cases[] = {
        {"fresh thread", ~0u, S_OK, "single", "none"},
        {"single-threaded already", COINIT_APARTMENTTHREADED, S_FALSE, "single", "single"},
        {"multi-threaded already", COINIT_MULTITHREADED, RPC_E_CHANGED_MODE, "multi", "multi"},
    };
    for (const auto& C : Cases) {
        std::thread([&C] {
            const bool Own = C.Before != ~0u;
            if (Own) {
                ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, C.Before));
            }
            {
                const tesk::TWindowsRuntimeScope Scope;
                EXPECT_EQ(Hex(Scope.Result()), Hex(C.Result)) << C.Name;
                EXPECT_EQ(ApartmentOf(), C.During) << C.Name;
            }
            EXPECT_EQ(ApartmentOf(), C.After) << C.Name;
            if (Own)
                CoUninitialize();
        }).join();
    }
}

} // namespace
