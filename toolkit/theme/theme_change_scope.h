#pragma once
// One theme change, as a set of the components it reached. The theme manager opens one
// around all forms and core's walk one around each re-theme; whichever opens first closes
// it, so a component handed the same change again is known to have had it.

#include "toolkit/base/types.h"

namespace quill {

class FXThemeChangeScope {
public:
    // Opens a change unless one is open already; marks Self (when given) as reached.
    explicit FXThemeChangeScope(const IFXComponent* Self = nullptr);
    ~FXThemeChangeScope();
    FXThemeChangeScope(const FXThemeChangeScope&) = delete;
    FXThemeChangeScope& operator=(const FXThemeChangeScope&) = delete;

    static bool Reached(const IFXComponent* Component);

private:
    bool FOpened;
};

} // namespace quill
