#pragma once
// What a control asks of a menu it opens: the right-click menu of every control and the menu
// of a drop-down button. The popup menu implements it, so controls need not know menus.

#include "platform/component.h"
#include "toolkit/base/types.h"

namespace quill {

class FXContextMenu {
public:
    // Opens the menu with its top left corner at a point of the screen.
    virtual void PopupAtPoint(TPoint Point) = 0;
    // The component behind the menu: its liveness, and its face as a published property.
    virtual platform::TComponent& MenuComponent() = 0;

protected:
    ~FXContextMenu() = default;
};

// A menu property travels as its component; anything else given raises EConvertError.
inline platform::TComponent* MenuAsProperty(FXContextMenu* Menu) {
    return Menu ? &Menu->MenuComponent() : nullptr;
}

inline FXContextMenu* MenuFromProperty(platform::TComponent* Value) {
    auto* Menu = dynamic_cast<FXContextMenu*>(Value);
    if (Value && !Menu)
        throw platform::EConvertError("Invalid property value");
    return Menu;
}

} // namespace quill
