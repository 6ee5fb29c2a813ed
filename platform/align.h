#pragma once
// Child alignment and anchoring on plain rectangles, so the rules are testable without windows.

#include "platform/types.h"
#include "syslib/set.h"

#include <vector>

namespace platform {

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// The parent's sides a child keeps its distance to when the parent is resized.
enum class TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = tesk::TSet<TAnchorKind>;
constexpr TAnchors DefaultAnchors{TAnchorKind::akLeft, TAnchorKind::akTop};

struct TMarginValues {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    constexpr bool operator==(const TMarginValues&) const = default;
};

// A zero maximum means "no limit".
struct TSizeConstraintValues {
    int MinWidth = 0;
    int MinHeight = 0;
    int MaxWidth = 0;
    int MaxHeight = 0;
    constexpr bool operator==(const TSizeConstraintValues&) const = default;
};

struct TAlignItem {
    TAlign Align = TAlign::alNone;
    TRect Bounds;
    bool Visible = true;
    bool AlignWithMargins = false;
    TMarginValues Margins;
    TSizeConstraintValues Constraints;
};

// Width and height after constraints; never negative.
TSize ConstrainSize(int width, int height, const TSizeConstraintValues& constraints);

// Places the visible aligned items inside Client: top, bottom, left, right, then client, in
// list (creation) order within each group. alNone and hidden items keep their bounds.
// Returns the space left over after all aligned items.
TRect AlignRects(TRect client, std::vector<TAlignItem>& items);

// Bounds of an alNone child after its parent's client area changed size.
TRect AnchorRect(TRect bounds, TAnchors anchors, TSize oldParent, TSize newParent);

} // namespace platform
