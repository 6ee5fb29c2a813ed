#pragma once
// One theme change re-themes every control once. Each UpdateTheme walks within the change
// that the theme manager's notification of all forms (or the first UpdateTheme) opened, so
// a control handed the change again, as a child, as an owned component or from another
// form, is not re-themed a second time.

#include "platform/win_control.h"
#include "toolkit/base/types.h"
#include "toolkit/theme/theme_change_scope.h"

namespace quill {

class FXThemeWalk {
public:
    // Opens a walk unless one is open already; marks Self (when given) as reached.
    explicit FXThemeWalk(const IFXComponent* Self = nullptr) : FChange(Self) {}

    // Re-themes Parent's children, then (when given) the components Owner owns, each that
    // the walk has not reached yet. A child reached before its parent only repaints, so that
    // its background picture shows the parent's new frame; owned components reached already
    // are left alone.
    void HandOn(const platform::TWinControl& Parent, const platform::TComponent* Owner = nullptr);

private:
    FXThemeChangeScope FChange;
};

} // namespace quill
