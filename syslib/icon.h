#pragma once
// An icon handle with an owner, and its .ico file form.

#include <windows.h>

#include <string>

namespace tesk {

class TIcon {
public:
    TIcon() = default;
    TIcon(const TIcon&) = delete;
    TIcon& operator=(const TIcon&) = delete;
    ~TIcon();

    HICON Handle() const { return FHandle; }
    // Takes ownership of the handle, freeing the one held before.
    void SetHandle(HICON handle);
    bool Empty() const { return FHandle == nullptr; }

    bool Transparent = false;

    // Writes a single-image, 32-bit .ico file; raises when there is no icon or
    // the file cannot be written.
    void SaveToFile(const std::wstring& fileName) const;

private:
    HICON FHandle = nullptr;
};

} // namespace tesk
