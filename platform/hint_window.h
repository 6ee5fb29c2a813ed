#pragma once
// Hints: the window that shows a control's Hint when the mouse rests on a control whose
// ShowHint is set, and the application-wide choice of its class. The message loop reports
// mouse moves, presses and keys; a poll of the cursor then shows the hint after HintPause,
// hides it after HintHidePause or when the mouse leaves the control. UI thread only.

#include <windows.h>

#include "platform/graphics_objects.h"
#include "platform/win_control.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

namespace platform {

class THintWindow : public TCustomControl {
public:
    explicit THintWindow(TComponent* AOwner);
    // The window's size for AHint at most MaxWidth wide, at the origin.
    virtual TRect CalcHintRect(int MaxWidth, const std::wstring& AHint, void* AData);
    // Shows AHint in Rect (screen coordinates), without taking the activation.
    virtual void ActivateHint(const TRect& Rect, const std::wstring& AHint);
    void HideHint();
    const std::wstring& HintText() const { return FHintText; }
    TFont& Font() { return FFont; }
    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint(HDC DC) override;
    // Whether the window class casts the system's drop shadow.
    virtual bool DropShadow() const { return true; }

private:
    std::wstring FHintText;
    TFont FFont;
};

using THintWindowFactory = std::function<THintWindow*(TComponent* Owner)>;

struct THintSettings {
    unsigned HintPause = 500;
    unsigned HintHidePause = 2500;
};
THintSettings& HintSettings();

// The class every hint of the application is shown in; a different class replaces the
// window of the one before.
void SetHintWindowClass(std::type_index Class, THintWindowFactory Factory);
template <class T>
void SetHintWindowClass() {
    SetHintWindowClass(typeid(T), [](TComponent* Owner) { return Create<T>(Owner); });
}
std::type_index HintWindowClass();

// Reports from the message loop.
void HintMouseMoved();
void CancelHint();
// The hint window while a hint is shown, else null.
THintWindow* ShownHintWindow();
// The control whose hint shows at a screen point: under it, or its nearest parent, that has
// ShowHint set and a hint text; null when none.
TControl* HintControlAt(POINT ScreenPoint);

} // namespace platform
