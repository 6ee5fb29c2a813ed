#pragma once
// Windowed controls: a child window each, with the window procedure that serves them, tab
// order and focus, child layout and the routing of mouse and keyboard input.

#include <windows.h>

#include "platform/control.h"
#include "platform/types.h"

#include <string>
#include <vector>

namespace platform {

// The window procedure of every control and form window.
LRESULT CALLBACK ControlWindowProc(HWND, UINT, WPARAM, LPARAM);
// Registers a window class served by ControlWindowProc (once per name).
void RegisterControlClass(const wchar_t* ClassName, UINT ClassStyle);

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    void SetParent(TWinControl* AParent) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Invalidate() override;

    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded() { Handle(); }
    void DestroyHandle();
    void ChangeScale(int M, int D) override;

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int Index) const { return FControls.at(Index); }
    const std::vector<TControl*>& ControlList() const { return FControls; }

    bool GetTabStop() const { return FTabStop; }
    void SetTabStop(bool Value) { FTabStop = Value; }
    int GetTabOrder() const;
    void SetTabOrder(int Value);
    // Windowed children in tab order.
    std::vector<TWinControl*> TabList() const;

    virtual bool CanFocus() const;
    bool Focused() const;
    virtual void SetFocus();

    // A button presses itself on Return and Space while it has the focus; wherever else the
    // focus is, its form presses the default button on Return and the cancel one on Escape.
    virtual bool IsButton() const { return false; }
    virtual bool IsDefaultButton() const { return false; }
    virtual bool IsCancelButton() const { return false; }
    void PressButton() { Click(); }

    // Lays the children out inside the client area (alignment, then anchors).
    void Realign();
    void DisableAlign() { ++FAlignLevel; }
    void EnableAlign();
    // Paints the graphic children over DC (window coordinates).
    void PaintControls(HDC DC, const RECT& Area);
    // The control at a client point: the topmost visible graphic child, else this.
    TControl* ControlAtPos(TPoint P);

    void WndProc(TMessage& Message) override;
    static TWinControl* FromHandle(HWND Wnd);

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }
    void SetCaption(const std::wstring& Value) override;

protected:
    struct TCreateParams {
        DWORD Style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
        DWORD ExStyle = 0;
        HWND WndParent = nullptr;
        int X = 0, Y = 0, Width = 0, Height = 0;
        const wchar_t* ClassName = nullptr; // registered with ControlWindowProc
    };
    virtual void CreateParams(TCreateParams& Params);
    // Creates the window, then the windows of the windowed children.
    virtual void CreateWnd();
    virtual void DestroyWnd();
    // Aligns children inside Rect (client coordinates); subclasses may shrink it first.
    virtual void AlignControls(TRect& Rect);
    void DefaultHandler(TMessage& Message) override;
    // Windows of children built during a loading bracket are made once it closes.
    void Loaded() override;
    virtual void DoEnter() {}
    virtual void DoExit() {}
    virtual void KeyDown(WORD& Key, TShiftState Shift);
    virtual void KeyUp(WORD& Key, TShiftState Shift);
    virtual void KeyPress(wchar_t& Key);
    // Tab and arrow keys move the focus unless the control keeps them.
    virtual bool DialogKey(WORD Key, TShiftState Shift);

    HWND FHandle = nullptr;

public:
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

private:
    friend class TControl;
    friend class TDeferredAlign;
    friend LRESULT CALLBACK ControlWindowProc(HWND, UINT, WPARAM, LPARAM);
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    void CaptureLost(HWND NewCapture);
    // Before this window hides or turns disabled: a focus inside it goes to the form, which
    // keeps the keys working; the system would leave it on a hidden parent or on nothing.
    void ReleaseFocusToForm();
    void ChildMouseTracking(TControl* Over);

    using TMessageHandler = void (TWinControl::*)(TMessage&);
    // The handler of a message, or null for those the base control serves.
    static TMessageHandler HandlerFor(UINT Msg);
    void WMPaint(TMessage& Message);
    void WMEraseBkgnd(TMessage& Message);
    void WMNcPaint(TMessage& Message);
    void WMCaptureChanged(TMessage& Message);
    void WMWindowPosChanged(TMessage& Message);
    void RouteMouse(TMessage& Message);
    void RouteMouseWheel(TMessage& Message);
    void WMMouseLeave(TMessage& Message);
    void WMSetFocus(TMessage& Message);
    void WMKillFocus(TMessage& Message);
    void WMKeyDown(TMessage& Message);
    void WMKeyUp(TMessage& Message);
    void WMChar(TMessage& Message);
    void CNKeyDown(TMessage& Message);
    void CNKeyUp(TMessage& Message);
    void WMSetCursor(TMessage& Message);

    std::vector<TControl*> FControls;
    std::vector<TWinControl*> FTabList;
    TControl* FMouseControl = nullptr;
    // The control (this or a graphic child) whose press holds the capture.
    TControl* FCaptureControl = nullptr;
    bool FReleasingCapture = false;
    bool FTabStop = false;
    int FAlignLevel = 0;
    bool FAligning = false;
    bool FTrackingMouse = false;
};

// The alignment of a control held off for a scope, so that it runs once, at Run. When an
// exception leaves the scope before, the hold is only dropped: aligning then could throw
// again, out of a destructor.
class TDeferredAlign {
public:
    explicit TDeferredAlign(TWinControl& Control) : FControl(&Control) { Control.DisableAlign(); }
    TDeferredAlign(const TDeferredAlign&) = delete;
    TDeferredAlign& operator=(const TDeferredAlign&) = delete;
    ~TDeferredAlign() {
        if (FControl && FControl->FAlignLevel > 0)
            --FControl->FAlignLevel;
    }

    void Run() {
        TWinControl* Control = FControl;
        FControl = nullptr;
        Control->EnableAlign();
    }

private:
    TWinControl* FControl;
};

// A windowed control that paints itself through Paint.
class TCustomControl : public TWinControl {
public:
    using TWinControl::TWinControl;
};

} // namespace platform
