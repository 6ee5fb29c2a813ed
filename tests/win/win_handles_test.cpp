/*
 * Checks that the guard classes free a handle at the right moment and not twice. The raw value is
 * remembered outside the guard's scope and the system is then asked whether it is still valid.
 * Windows may give a freed value out again, so such a check has to come before anything new is
 * opened.
 */
#include <windows.h>

#include "syslib/win_handles.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using namespace tesk;

bool KernelHandleOpen(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

// With every output left out, the call does no more than test whether the key handle is valid.
bool RegKeyOpen(HKEY key) {
    return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

HANDLE NewEvent() {
    return CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

TEST(WinHandles, KernelHandleIsClosedOnceByItsLastOwner) {
    HANDLE raw = nullptr;
    {
        // Declared in the outer block so that it outlives the guard it takes the handle from.
        THandle outer;
        {
            THandle inner(NewEvent());
            raw = inner.Get();
            ASSERT_TRUE(inner);
            outer = std::move(inner);
            EXPECT_FALSE(inner);
        }
        EXPECT_TRUE(KernelHandleOpen(raw)) << "closed by a moved-from guard";
    }
    EXPECT_FALSE(KernelHandleOpen(raw));

    THandle guard(NewEvent());
    HANDLE first = guard.Get();
    // The new event is created before Reset closes the old one, so the two values differ and the
    // next check cannot hit a reused handle.
    guard.Reset(NewEvent());
    EXPECT_FALSE(KernelHandleOpen(first)) << "Reset left the old handle open";
    // Release gives up ownership without closing, which is why the test closes this handle itself.
    HANDLE released = guard.Release();
    EXPECT_FALSE(guard);
    EXPECT_TRUE(KernelHandleOpen(released));
    CloseHandle(released);
}

TEST(WinHandles, RegistryKeyFilledThroughPutIsClosed) {
    HKEY raw = nullptr;
    {
        TRegKey key;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, key.Put()),
                  ERROR_SUCCESS);
        raw = key.Get();
        EXPECT_TRUE(RegKeyOpen(raw));
        // Putting a new key in frees the one held first.
        HKEY* slot = key.Put();
        // The old key is closed by Put itself, before another is opened. The slot stays valid for
        // the open call that follows.
        EXPECT_FALSE(RegKeyOpen(raw));
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, slot), ERROR_SUCCESS);
        raw = key.Get();
    }
    EXPECT_FALSE(RegKeyOpen(raw));
}

TEST(WinHandles, FileHandleTellsFailureFromNullAndClosesTheFile) {
    EXPECT_FALSE(TFileHandle());
    // CreateFileW reports failure with this value and not with null, so the guard has to treat
    // both as empty.
    EXPECT_FALSE(TFileHandle(INVALID_HANDLE_VALUE));

    wchar_t folder[MAX_PATH] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
    const std::wstring path = std::wstring(folder) + L"win_handles_test.tmp";
    {
        // The file disappears when its last handle is closed, so its absence after the block
        // proves that the guard closed it.
        TFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        ASSERT_TRUE(file);
        EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << "file left open";
}

TEST(WinHandles, SelectedObjectIsPutBackSoItCanBeDeleted) {
    TClientDc screen(nullptr);
    ASSERT_NE(screen.Dc(), nullptr);
    const HDC dc = CreateCompatibleDC(screen.Dc());
    ASSERT_NE(dc, nullptr);
    const HGDIOBJ original = GetCurrentObject(dc, OBJ_BITMAP);
    HBITMAP raw = nullptr;
    {
        TGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen.Dc(), 4, 4));
        raw = bitmap.Get();
        ASSERT_NE(raw, nullptr);
        {
            // GDI does not delete a bitmap that is selected into a device context. The inner block
            // therefore ends the selection before the bitmap's guard is destroyed.
            TSelectObject selected(dc, bitmap.Get());
            EXPECT_TRUE(selected);
            EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), raw);
        }
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), original);
    }
    // Zero means that the handle no longer names a GDI object.
    EXPECT_EQ(GetObjectType(raw), 0u) << "bitmap not deleted";

    TSelectObject none(dc, nullptr);
    EXPECT_FALSE(none);
    DeleteDC(dc);
}

} // namespace
