#pragma once
// What the control and the windowed control units share and nobody else needs.

#include <windows.h>

#include "platform/types.h"

namespace platform {

inline TPoint PointOf(LPARAM lp) {
    return {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
}

} // namespace platform
