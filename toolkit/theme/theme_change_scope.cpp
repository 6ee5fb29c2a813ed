/*
 * Keeps one process-wide set of reached components behind an open flag: nested scopes add to the
 * set, and only the scope that found the flag clear resets both when it ends.
 */
#include "toolkit/theme/theme_change_scope.h"

#include <unordered_set>

namespace quill {

namespace {

// The UI thread's change; themes change on that thread only.
std::unordered_set<const IFXComponent*>& ReachedSet() {
    static std::unordered_set<const IFXComponent*> Set;
    return Set;
}
bool ChangeOpen = false;

} // namespace

FXThemeChangeScope::FXThemeChangeScope(const IFXComponent* Self) : FOpened(!ChangeOpen) {
    ChangeOpen = true;
    if (Self)
        ReachedSet().insert(Self);
}

FXThemeChangeScope::~FXThemeChangeScope() {
    if (!FOpened)
        return;
    ChangeOpen = false;
    ReachedSet().clear();
}

bool FXThemeChangeScope::Reached(const IFXComponent* Component) {
    return ReachedSet().contains(Component);
}

} // namespace quill
