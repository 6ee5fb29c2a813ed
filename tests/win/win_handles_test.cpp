/*
 * Checks that the owning wrappers for Windows handles, COM references and saved values give back
 * what they hold exactly when they should, also after a move or an exception. The tests keep a raw
 * copy of the handle, let the owner go out of scope and then ask the system whether the handle
 * still lives. The inner braces fix the moment of destruction, so moving a check across one
 * changes what it proves.
 */
#include <windows.h>

#include <objbase.h>

#include "syslib/win_handles.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace {

using namespace tesk;

// The call fails for a closed handle. Windows may give the same value to a new handle, so ask
// before opening anything else.
bool KernelHandleOpen(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

// With no output asked for, the query does nothing but tell whether the key handle is valid.
bool RegKeyOpen(HKEY key) {
    return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// An unnamed event that the caller owns; it touches nothing outside the process.
HANDLE NewEvent() {
    return CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

TEST(WinHandles, KernelHandleIsClosedOnceByItsLastOwner) {
    HANDLE raw = nullptr;
    {
        THandle outer;
        {
            THandle inner(NewEvent());
            raw = inner.Get();
            ASSERT_TRUE(inner);
            // The inner guard is destroyed at the next brace. It must be empty by then, or it
            // would close the handle that outer now holds.
            outer = std::move(inner);
            EXPECT_FALSE(inner);
        }
        EXPECT_TRUE(KernelHandleOpen(raw)) << "closed by a moved-from guard";
    }
    EXPECT_FALSE(KernelHandleOpen(raw));

    THandle guard(NewEvent());
    HANDLE first = guard.Get();
    // The new event is created before Reset closes the old one, so the two values differ and the
    // check on first cannot be misled by a reused value.
    guard.Reset(NewEvent());
    EXPECT_FALSE(KernelHandleOpen(first)) << "Reset left the old handle open";
    // Release gives up ownership without closing, so the test has to close this handle itself.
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
        EXPECT_FALSE(RegKeyOpen(raw));
        // The slot points into the key object, so what is opened through it belongs to key and is
        // closed at the end of the block.
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, slot), ERROR_SUCCESS);
        raw = key.Get();
    }
    EXPECT_FALSE(RegKeyOpen(raw));
}

// CreateFileW reports failure as INVALID_HANDLE_VALUE, not as null; the wrapper has to count both
// as empty.
TEST(WinHandles, FileHandleTellsFailureFromNullAndClosesTheFile) {
    EXPECT_FALSE(TFileHandle());
    EXPECT_FALSE(TFileHandle(INVALID_HANDLE_VALUE));

    wchar_t folder[MAX_PATH] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
    const std::wstring path = std::wstring(folder) + L"win_handles_test.tmp";
    {
        // The file deletes itself when its last handle closes, so its absence after the block
        // shows that the wrapper closed it.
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
        // Made from the screen DC because a fresh memory DC holds a monochrome bitmap, and one
        // made from it would be monochrome too.
        TGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen.Dc(), 4, 4));
        raw = bitmap.Get();
        ASSERT_NE(raw, nullptr);
        {
            TSelectObject selected(dc, bitmap.Get());
            EXPECT_TRUE(selected);
            EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), raw);
        }
        // GDI does not delete a bitmap that is still selected into a DC, so the original must be
        // back before the bitmap's owner goes.
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), original);
    }
    EXPECT_EQ(GetObjectType(raw), 0u) << "bitmap not deleted";

    TSelectObject none(dc, nullptr);
    EXPECT_FALSE(none);
    DeleteDC(dc);
}

TEST(WinHandles, MemoryDcIsDeletedOnEveryWayOut) {
    HDC kept = nullptr;
    {
        TMemoryDc moved;
        {
            TMemoryDc dc(nullptr);
            kept = dc.Dc();
            ASSERT_EQ(GetObjectType(kept), static_cast<DWORD>(OBJ_MEMDC));
            moved = std::move(dc);
            EXPECT_FALSE(dc);
        }
        EXPECT_EQ(GetObjectType(kept), static_cast<DWORD>(OBJ_MEMDC)) << "freed when moved";
    }
    EXPECT_EQ(GetObjectType(kept), 0u);

    HDC thrown = nullptr;
    EXPECT_THROW(
        {
            TMemoryDc dc(nullptr);
            thrown = dc.Dc();
            throw std::runtime_error("drawing failed");
        },
        std::runtime_error);
    // Without this a constructor that failed would pass the next check, since GetObjectType also
    // gives 0 for a null handle.
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(GetObjectType(thrown), 0u) << "memory DC leaked by an exception";
}

// The references an object has, seen through one more taken and given back.
ULONG References(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

TEST(WinHandles, ComPointerGivesItsReferenceBackOnEveryWayOut) {
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    const ULONG own = References(stream);
    // Hands over a reference as a creating function would, through Put. The reference is taken
    // first: for a holder that already has the stream, the count goes from own + 1 to own + 2, and
    // Put brings it back to own + 1.
    const auto share = [&](TComPtr<IStream>& holder) {
        stream->AddRef();
        *holder.Put() = stream;
    };
    {
        TComPtr<IStream> holder;
        share(holder);
        EXPECT_EQ(References(stream), own + 1);
        TComPtr<IStream> moved = std::move(holder);
        EXPECT_FALSE(holder);
        EXPECT_EQ(References(stream), own + 1) << "a move took or gave a reference";
        // Filling it anew gives the old reference back first.
        share(moved);
        EXPECT_EQ(References(stream), own + 1);
    }
    EXPECT_EQ(References(stream), own);
    EXPECT_THROW(
        {
            TComPtr<IStream> holder;
            share(holder);
            throw std::runtime_error("decoding failed");
        },
        std::runtime_error);
    EXPECT_EQ(References(stream), own) << "reference kept after an exception";
    stream->Release();
}

TEST(WinHandles, ComScopeEndsOnlyTheApartmentItMade) {
    // A thread of its own, so the test's apartment is not the one at stake.
    std::thread([] {
        APTTYPE type{};
        APTTYPEQUALIFIER qualifier{};
        {
            TComScope outer;
            EXPECT_EQ(outer.Result(), S_OK);
            {
                TComScope inner;
                // S_FALSE means COM was already running here, yet the call still counts and needs
                // its own CoUninitialize.
                EXPECT_EQ(inner.Result(), S_FALSE);
            }
            EXPECT_EQ(CoGetApartmentType(&type, &qualifier), S_OK) << "ended by the inner scope";
            EXPECT_EQ(type, APTTYPE_STA);
        }
        EXPECT_EQ(CoGetApartmentType(&type, &qualifier), CO_E_NOTINITIALIZED);

        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        {
            TComScope other;
            // A refused call is not counted, so a CoUninitialize by this scope would end the
            // apartment made by hand above.
            EXPECT_EQ(other.Result(), RPC_E_CHANGED_MODE);
        }
        EXPECT_EQ(CoGetApartmentType(&type, &qualifier), S_OK) << "ended another's apartment";
        EXPECT_EQ(type, APTTYPE_MTA);
        CoUninitialize();
    }).join();
}

TEST(WinHandles, RestoreOnExitPutsTheValueBackUnlessItsOwnerIsGone) {
    bool busy = false;
    EXPECT_THROW(
        {
            const TRestoreOnExit guard(busy, true);
            EXPECT_TRUE(busy);
            throw std::runtime_error("handler failed");
        },
        std::runtime_error);
    EXPECT_FALSE(busy) << "flag left set by an exception";

    int depth = 3;
    {
        // Outer saves 3 and sets 4, inner saves 4 and sets 5. They are destroyed in reverse order,
        // which gives 4 and then 3.
        const TRestoreOnExit outer(depth, depth + 1);
        const TRestoreOnExit inner(depth, depth + 1);
        EXPECT_EQ(depth, 5);
    }
    EXPECT_EQ(depth, 3);

    // An owner freed inside the scope: its memory is not written.
    struct Gone {
        bool Alive() const { return false; }
    };
    // The guard sets true and would put false back; Alive answers false, so true remains.
    bool freed = false;
    { const TRestoreOnExit guard(freed, true, Gone{}); }
    EXPECT_TRUE(freed);
}

} // namespace
