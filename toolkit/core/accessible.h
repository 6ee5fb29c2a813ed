#pragma once
// What a control tells assistive tools: one small COM object (IAccessible) answers for every
// toolkit window and asks its control through FXAccessibleSource, which each control
// overrides only where it differs. The object holds the control's liveness, never a pointer
// that can dangle: once the control is gone every call answers RPC_E_DISCONNECTED.

#include <windows.h>

#include <oleacc.h>

#include "platform/types.h"
#include "platform/win_control.h"

#include <string>
#include <vector>

namespace quill {

// A child of an accessible object: a window that answers for itself, or a simple element
// (a list item, a picture without a window) that its parent describes.
struct FXAccessibleChild {
    HWND Window = nullptr;
    std::wstring Name;
    long Role = ROLE_SYSTEM_GRAPHIC;
    long State = 0;
    platform::TRect Bounds; // in the parent's client coordinates
};

class FXAccessibleSource {
public:
    virtual ~FXAccessibleSource() = default;
    virtual platform::TWinControl& AccessibleControl() = 0;
    virtual long AccessibleRole() { return ROLE_SYSTEM_CLIENT; }
    // The window text, which is the caption.
    virtual std::wstring AccessibleName();
    // Focused, focusable, unavailable and invisible, read from the window.
    virtual long AccessibleState();
    // Empty: the control has no value.
    virtual std::wstring AccessibleValue() { return {}; }
    // Empty: the control has no default action.
    virtual std::wstring AccessibleDefaultAction() { return {}; }
    // Performs the default action; called later from the message loop, never inside the
    // tool's call, as a click could open a modal window or free the control.
    virtual void DoAccessibleDefaultAction() {}
    // The windowed children and, as simple elements, the windowless ones, in stacking order.
    virtual std::vector<FXAccessibleChild> AccessibleChildren();
};

// Answers WM_GETOBJECT for the client object of Source's window; false for other objects.
bool AnswerGetObject(platform::TMessage& Message, FXAccessibleSource& Source);
// Tells listening tools that something of the control's client object changed
// (EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_STATECHANGE, ...); nothing without a window.
void AnnounceAccessible(platform::TWinControl& Control, DWORD Event, LONG Child = CHILDID_SELF);
// The state bits every window shows: focused, focusable, unavailable, invisible.
long WindowAccessibleState(platform::TWinControl& Control);

} // namespace quill
