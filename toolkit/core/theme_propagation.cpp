/*
 * Passes one theme change down to a parent's children and then to an owner's components. Each list
 * is copied with its liveness tokens before any entry is served, so controls freed on the way are
 * skipped. Components that the open change has reached already are not re-themed; at most they
 * repaint.
 */
#include "toolkit/core/theme_propagation.h"

#include "toolkit/core/windows_control.h"

#include <utility>
#include <vector>

namespace quill {

namespace {

void Reach(platform::TComponent* Component, bool RepaintReached) {
    auto* Themed = dynamic_cast<IFXComponent*>(Component);
    if (!Themed)
        return;
    if (!FXThemeChangeScope::Reached(Themed)) {
        Themed->UpdateTheme(true);
        return;
    }
    if (!RepaintReached)
        return;
    // Only a transparent control carries the parent's pixels in its own picture, so an opaque one
    // has nothing to refresh here.
    if (auto* Control = dynamic_cast<FXWindowsControl*>(Component);
        Control && Control->GetTransparent())
        Control->Redraw(false);
}

using TWatched = std::vector<std::pair<platform::TComponent*, platform::TLiveness>>;

// A re-theme may free controls, so each is watched while the others are served.
void ReachAll(const TWatched& List, bool RepaintReached) {
    for (const auto& [Component, Life] : List)
        if (Life.Alive() && !Component->IsDestroying())
            Reach(Component, RepaintReached);
}

} // namespace

void FXThemeWalk::HandOn(const platform::TWinControl& Parent, const platform::TComponent* Owner) {
    TWatched Children;
    for (platform::TControl* Child : Parent.ControlList())
        Children.emplace_back(Child, Child->Liveness());
    ReachAll(Children, true);
    if (!Owner)
        return;
    TWatched Owned;
    for (int Index = 0; Index < Owner->ComponentCount(); ++Index)
        Owned.emplace_back(Owner->Components(Index), Owner->Components(Index)->Liveness());
    ReachAll(Owned, false);
}

} // namespace quill
