#pragma once
// A persistent part of a control (its margins, its icon, its items) that knows its owner.

#include "platform/component.h"

namespace quill {

class FXPersistent : public platform::TPersistent {
public:
    explicit FXPersistent(platform::TPersistent* AOwner) : Owner(AOwner) {}
    platform::TPersistent* Owner;
};

} // namespace quill
