#pragma once
// The arithmetic of the popup menu that needs no operating system: which entries the keyboard
// may reach, where a level opens on the work area, the frames of the opening animation, the
// columns of an item, the radio group around an item and the corners that the colour key cuts.

#include "toolkit/base/types.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace quill {

using platform::TSize;

enum class FXAnimateSelection { Instant, Opacity, Linear, Square };

// What the keyboard walk needs to know of one entry of a level.
struct FXMenuEntry {
    bool Separator = false;
    bool Enabled = true;
    bool Visible = true;
};

// Separators, disabled and hidden entries are never highlighted by the keyboard.
constexpr bool IsSelectable(const FXMenuEntry& Entry) {
    return Entry.Visible && Entry.Enabled && !Entry.Separator;
}
// The next selectable entry from Current in Direction (+1 down, -1 up); it stops at the ends,
// so Current comes back when there is none. From -1 both directions start at the ends.
int NextSelectable(std::span<const FXMenuEntry> Entries, int Current, int Direction);
// The first and the last selectable entries (Home, End); -1 when there is none.
int FirstSelectable(std::span<const FXMenuEntry> Entries);
int LastSelectable(std::span<const FXMenuEntry> Entries);

struct FXMenuPlacement {
    TPoint TopLeft;
    // It lies above the point asked for, so it grows upwards while it opens.
    bool Upwards = false;
};
// A level asked at Drop near the edge of WorkArea opens inward: back from the cursor when it
// would leave the right or bottom edge, and in any case fully on the work area (top-left wins
// when it is larger than the area).
FXMenuPlacement PlaceMenu(TPoint Drop, TPoint Cursor, TSize Size, const TRect& WorkArea);
// A sub-menu opens to the right of its parent window, 10 pixels over it, at the item's top; it
// flips to the left side when the right has no room, and stays on the work area.
TPoint PlaceSubmenu(const TRect& ParentWindow, int ItemTop, TSize Size, const TRect& WorkArea);

// The opening animation of a level of full size Normal.
struct FXOpeningPlan {
    bool Animated = false;
    int StartValue = 0;
    int EndValue = 0;
    std::uint32_t Duration = 0; // ms; 0 keeps the animation's default
    std::uint8_t Steps = 0;     // 0 keeps the animation's default
};
FXOpeningPlan OpeningPlan(FXAnimateSelection Type, TSize Normal);
// The window's size at value V (Opacity and Instant keep the full size).
TSize OpeningFrameSize(FXAnimateSelection Type, int V, TSize Normal);
// The window's alpha at value V.
std::uint8_t OpeningAlpha(FXAnimateSelection Type, int V);

// Item rows and columns.
inline constexpr int MenuItemHeight = 35;
inline constexpr int MenuEdge = 5; // above the first and below the last entry
inline constexpr int MenuMinWidth = 215;
// Where an item's caption starts.
int ItemTextX(bool CheckColumn, bool IconColumn, bool HasIcon);
// The right edge an item needs: caption, then the shortcut or the sub-menu arrow.
int ItemExtent(int TextX, int TextWidth, bool HasSubItems, int ShortcutWidth, int ArrowWidth);
// The hover brush's alpha.
constexpr std::uint8_t HoverAlpha(bool Dark, bool Pressed) {
    return (Dark && !Pressed) || (!Dark && Pressed) ? 40 : 20;
}

// The radio group around Index: the run of adjacent radio items holding it, [first, last].
std::pair<int, int> RadioGroupAround(const std::vector<bool>& IsRadio, int Index);

struct FXCloseFlags {
    bool OnCheck = false;
    bool OnExecute = true;
    bool OnNoExecuteClick = true;
};
bool ChainClosesAfterExecute(const FXCloseFlags& Flags, bool HasOnClick, bool AutoCheck);

// The pixels outside a rounded rectangle of the whole Width x Height with corner diameter
// Diameter: they take the key colour exactly, so no blend of it is left at the corners.
bool OutsideRoundedCorners(int X, int Y, int Width, int Height, int Diameter);

// ---- Item geometry ----
// Where each part of an item is drawn and the row the mouse hits, measured apart from painting.

inline constexpr int MenuRowInset = 10; // rows, separators and the hover plate keep off the sides
inline constexpr int MenuHoverTop = 2;  // the hover plate within a row, from the row's top
inline constexpr int MenuHoverBottom = 33;
inline constexpr int MenuHoverDiameter = 15;
inline constexpr int MenuMarkX = 20; // the check or radio mark
inline constexpr int MenuMarkWidth = 20;
inline constexpr int MenuIconWidth = 20;
inline constexpr int MenuTrailInset = 20; // the shortcut and the sub-menu arrow end this far in
inline constexpr int MenuSeparatorHeight = 1;

// What was measured of one item in its fonts.
struct FXMenuItemMetrics {
    bool Visible = true;
    bool Separator = false;
    bool HasSubItems = false;
    bool Checkable = false; // checked, auto-check or radio: the level gets a mark column
    bool HasIcon = false;
    int TextWidth = 0;
    int ShortcutWidth = 0;
};

// Empty rectangles for the parts an item does not have.
struct FXMenuItemRects {
    TRect Row{};  // what the mouse hits; empty for hidden items and separators
    TRect Line{}; // a separator's line
    TRect Hover{};
    TRect Mark{}; // where a check or radio mark goes; items with sub-items have none
    TRect Icon{};
    TRect Caption{};
    TRect Shortcut{};
    TRect Arrow{};
};

struct FXMenuLayout {
    std::vector<FXMenuItemRects> Items;
    int Width = 0;
    int Height = 0;
};

// The items one under another from the top edge. Width is the widest item, at least
// MenuMinWidth and never less than StartWidth (a level does not narrow while it lives); the
// rows reach it. Lines, hover plates, shortcuts and arrows follow the right edge of a surface
// SurfaceWidth wide.
FXMenuLayout LayOutMenuItems(std::span<const FXMenuItemMetrics> Items, int ArrowWidth,
                             int SurfaceWidth, int StartWidth);

} // namespace quill
