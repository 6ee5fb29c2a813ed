#pragma once
// The dimming overlay of a toolkit form: a child window over the whole client area that takes
// every click and key meant for the form's controls and shows the form's picture, taken when
// the dimming starts, darkened towards black by its alpha. It draws the darkening itself, so
// it needs no layered child window and shows the same wherever it runs.

#include <windows.h>

#include "platform/bitmap.h"
#include "platform/win_control.h"

namespace quill {

class FXSmoke : public platform::TCustomControl {
public:
    explicit FXSmoke(platform::TComponent* AOwner);

    // 0 (clear) to 255 (black); the form fades it between 0 and 150.
    int GetAlphaBlendValue() const { return FAlpha; }
    // Stores and repaints at once, so that each step of a fade reaches the screen.
    void SetAlphaBlendValue(int Value);
    // Takes the picture of the parent's client area that the overlay darkens.
    void CaptureParent();
    // Covers the parent's client area and lies above its other children.
    void CoverParent();
    bool CanFocus() const override;

    void WndProc(platform::TMessage& Message) override;

protected:
    void Paint(HDC DC) override;

private:
    void WMEraseBkgnd(platform::TMessage& Message);
    void WMSetCursor(platform::TMessage& Message);
    int FAlpha = 150;
    platform::TBitmap FPicture;
};

} // namespace quill
