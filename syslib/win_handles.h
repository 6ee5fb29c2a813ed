#pragma once
// Scope guards for Win32 resources: each gives its resource back on every way
// out of the scope, exceptions included. Move-only; a moved-from guard owns nothing.

#include <windows.h>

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

} // namespace tesk
