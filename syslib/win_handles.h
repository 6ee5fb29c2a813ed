#pragma once
// Scope guards for Win32 resources: each gives its resource back on every way
// out of the scope, exceptions included. Move-only; a moved-from guard owns nothing.

#include <windows.h>

#include <objbase.h>

#include <utility>

namespace tesk {

// One owned value and the call that gives it back; Empty marks "nothing owned".
template <typename T, auto Close, T Empty = T{}>
class TUniqueHandle {
public:
    TUniqueHandle() = default;
    explicit TUniqueHandle(T value) : FValue(value) {}
    TUniqueHandle(TUniqueHandle&& other) noexcept : FValue(other.Release()) {}
    TUniqueHandle& operator=(TUniqueHandle&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    ~TUniqueHandle() { Reset(); }

    T Get() const { return FValue; }
    explicit operator bool() const { return FValue != Empty; }
    // For calls that hand out a new resource through a pointer: frees the old one first.
    T* Put() {
        Reset();
        return &FValue;
    }
    T Release() { return std::exchange(FValue, Empty); }
    void Reset(T value = Empty) {
        if (FValue != Empty)
            Close(FValue);
        FValue = value;
    }

private:
    T FValue = Empty;
};

namespace handles {
inline void CloseRegKey(HKEY key) {
    RegCloseKey(key);
}
inline void CloseKernelHandle(HANDLE handle) {
    CloseHandle(handle);
}
inline void CloseFind(HANDLE search) {
    FindClose(search);
}
inline void DeleteGdiObject(HGDIOBJ object) {
    DeleteObject(object);
}
inline void DeleteMemoryDc(HDC dc) {
    DeleteDC(dc);
}
} // namespace handles

using TRegKey = TUniqueHandle<HKEY, handles::CloseRegKey>;
// Most kernel handles: nullptr when absent.
using THandle = TUniqueHandle<HANDLE, handles::CloseKernelHandle>;
// Handles that fail as INVALID_HANDLE_VALUE: files from CreateFile, searches
// from FindFirstFile, snapshots. (A template argument cannot be the result of
// a cast to a pointer, hence a class of its own.)
template <auto Close>
class TInvalidValueHandle {
public:
    TInvalidValueHandle() = default;
    explicit TInvalidValueHandle(HANDLE handle) : FHandle(handle) {}
    TInvalidValueHandle(TInvalidValueHandle&& other) noexcept : FHandle(other.Release()) {}
    TInvalidValueHandle& operator=(TInvalidValueHandle&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    ~TInvalidValueHandle() { Reset(); }

    HANDLE Get() const { return FHandle; }
    explicit operator bool() const { return FHandle != INVALID_HANDLE_VALUE; }
    HANDLE Release() { return std::exchange(FHandle, INVALID_HANDLE_VALUE); }
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (FHandle != INVALID_HANDLE_VALUE && FHandle != nullptr)
            Close(FHandle);
        FHandle = handle;
    }

private:
    HANDLE FHandle = INVALID_HANDLE_VALUE;
};

using TFileHandle = TInvalidValueHandle<handles::CloseKernelHandle>;
using TFindHandle = TInvalidValueHandle<handles::CloseFind>;

// A pen, brush, font, bitmap or region this code created and must delete.
template <typename TObject>
using TGdiObject = TUniqueHandle<TObject, handles::DeleteGdiObject>;

// BeginPaint ... EndPaint for one WM_PAINT. Dc() is null when BeginPaint failed.
class TPaintDc {
public:
    explicit TPaintDc(HWND window) : FWindow(window), FDc(BeginPaint(window, &FPaint)) {}
    TPaintDc(const TPaintDc&) = delete;
    TPaintDc& operator=(const TPaintDc&) = delete;
    ~TPaintDc() {
        if (FDc)
            EndPaint(FWindow, &FPaint);
    }

    HDC Dc() const { return FDc; }
    const PAINTSTRUCT& Paint() const { return FPaint; }

private:
    HWND FWindow;
    PAINTSTRUCT FPaint{};
    HDC FDc;
};

// A DC that ReleaseDC gives back, taken by one of the two kinds below.
class TReleasedDc {
public:
    TReleasedDc(const TReleasedDc&) = delete;
    TReleasedDc& operator=(const TReleasedDc&) = delete;
    ~TReleasedDc() {
        if (FDc)
            ReleaseDC(FWindow, FDc);
    }

    HDC Dc() const { return FDc; }

protected:
    TReleasedDc(HWND window, HDC dc) : FWindow(window), FDc(dc) {}

private:
    HWND FWindow;
    HDC FDc;
};

// GetDC ... ReleaseDC: the client area's DC, or the screen's for a null window.
class TClientDc : public TReleasedDc {
public:
    explicit TClientDc(HWND window) : TReleasedDc(window, GetDC(window)) {}
};

// GetWindowDC ... ReleaseDC: the whole window's DC, frame included.
class TWindowDc : public TReleasedDc {
public:
    explicit TWindowDc(HWND window) : TReleasedDc(window, GetWindowDC(window)) {}
};

// Selects an object into a DC and puts the previous one back on exit, so the
// object can be deleted afterwards (a selected one cannot). Not for regions:
// selecting one copies it and gives back no previous object.
class TSelectObject {
public:
    TSelectObject(HDC dc, HGDIOBJ object)
        : FDc(dc), FPrevious(dc && object ? SelectObject(dc, object) : nullptr) {
        if (FPrevious == HGDI_ERROR)
            FPrevious = nullptr;
    }
    TSelectObject(const TSelectObject&) = delete;
    TSelectObject& operator=(const TSelectObject&) = delete;
    ~TSelectObject() {
        if (FPrevious)
            SelectObject(FDc, FPrevious);
    }

    // Whether the selection took place.
    explicit operator bool() const { return FPrevious != nullptr; }

private:
    HDC FDc;
    HGDIOBJ FPrevious;
};

// CreateCompatibleDC ... DeleteDC: a memory DC like the given one (the screen's for null).
class TMemoryDc : public TUniqueHandle<HDC, handles::DeleteMemoryDc> {
public:
    TMemoryDc() = default;
    explicit TMemoryDc(HDC like)
        : TUniqueHandle<HDC, handles::DeleteMemoryDc>(CreateCompatibleDC(like)) {}

    HDC Dc() const { return Get(); }
};

// COM for the calling thread in a single-threaded apartment, for a scope. A thread that is
// in an apartment already (the UI thread's, made by TWindowsRuntimeScope) keeps it; the
// scope then only takes and gives back a reference to it, and ends nothing when the thread
// is in another kind of apartment.
class TComScope {
public:
    TComScope() : FResult(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    TComScope(const TComScope&) = delete;
    TComScope& operator=(const TComScope&) = delete;
    ~TComScope() {
        if (SUCCEEDED(FResult))
            CoUninitialize();
    }

    // S_OK, S_FALSE when the thread had the apartment already, RPC_E_CHANGED_MODE when
    // it is in a multithreaded one.
    HRESULT Result() const { return FResult; }

private:
    HRESULT FResult;
};

// One reference to a COM object, released with its holder.
template <class T>
class TComPtr {
public:
    TComPtr() = default;
    TComPtr(const TComPtr&) = delete;
    TComPtr& operator=(const TComPtr&) = delete;
    TComPtr(TComPtr&& other) noexcept : FPtr(std::exchange(other.FPtr, nullptr)) {}
    TComPtr& operator=(TComPtr&& other) noexcept {
        if (this != &other)
            Reset(std::exchange(other.FPtr, nullptr));
        return *this;
    }
    ~TComPtr() { Reset(); }

    T* Get() const { return FPtr; }
    T* operator->() const { return FPtr; }
    explicit operator bool() const { return FPtr != nullptr; }
    // For the calls that hand out a reference through a T**: releases the old one first.
    T** Put() {
        Reset();
        return &FPtr;
    }
    void Reset(T* value = nullptr) {
        if (FPtr)
            FPtr->Release();
        FPtr = value;
    }

private:
    T* FPtr = nullptr;
};

// Gives a variable a value for a scope and puts the one it had back on every way out.
// Life, when given, tells whether the variable's owner is still there: a scope that may
// free it (a handler, a click) leaves the memory alone once it has gone.
struct TAlwaysThere {
    bool Alive() const { return true; }
};

template <typename T, typename TLife = TAlwaysThere>
class TRestoreOnExit {
public:
    TRestoreOnExit(T& variable, T during, TLife life = {})
        : FVariable(variable), FBefore(variable), FLife(std::move(life)) {
        FVariable = std::move(during);
    }
    TRestoreOnExit(const TRestoreOnExit&) = delete;
    TRestoreOnExit& operator=(const TRestoreOnExit&) = delete;
    ~TRestoreOnExit() {
        if (FLife.Alive())
            FVariable = std::move(FBefore);
    }

private:
    T& FVariable;
    T FBefore;
    TLife FLife;
};

} // namespace tesk
