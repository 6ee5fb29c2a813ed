/*
 * Works out where menus open, how they grow, what the keyboard reaches and where item parts lie,
 * from its arguments alone; no state is kept between calls. Positions and extents are summed in 64
 * bits and brought back to int at the end. OpeningPlan sets the range of an animation value that
 * OpeningFrameSize and OpeningAlpha then read, so the three must agree on what it means for each
 * type. Item layout takes two passes, because a row's right edge depends on the widest item.
 */
#include "toolkit/menus/popup_menu_math.h"

#include <algorithm>
#include <cmath>

namespace quill {

int NextSelectable(std::span<const FXMenuEntry> Entries, int Current, int Direction) {
    const int Count = static_cast<int>(Entries.size());
    // An index outside the list, not just -1, enters from an end: the first entry going down, the
    // last going up. A Direction of 0 counts as down.
    if (Current < 0 || Current >= Count)
        return Direction >= 0 ? FirstSelectable(Entries) : LastSelectable(Entries);
    const int Step = Direction >= 0 ? 1 : -1;
    for (int i = Current + Step; i >= 0 && i < Count; i += Step)
        if (IsSelectable(Entries[static_cast<size_t>(i)]))
            return i;
    // Current comes back even when it is not selectable itself.
    return Current;
}

int FirstSelectable(std::span<const FXMenuEntry> Entries) {
    for (size_t i = 0; i < Entries.size(); ++i)
        if (IsSelectable(Entries[i]))
            return static_cast<int>(i);
    return -1;
}

int LastSelectable(std::span<const FXMenuEntry> Entries) {
    // The test reads i before the decrement, so the body sees Size - 1 down to 0 and an empty list
    // ends at once without using a wrapped index.
    for (size_t i = Entries.size(); i-- > 0;)
        if (IsSelectable(Entries[i]))
            return static_cast<int>(i);
    return -1;
}

namespace {

using platform::Saturate;
using L = long long;

// Keeps [Start, Start + Length) inside [Low, High); the low end wins when it does not fit.
// Sizes and areas near the int limits are summed in 64 bits and end at them.
int KeepInside(L Start, L Length, L Low, L High) {
    // The order of min and max lets Low win. In 0 to 1000, Start 900 with Length 300 gives 700;
    // with Length 1200 the high limit becomes -200 and max lifts it to 0.
    return Saturate(std::max(Low, std::min(Start, High - Length)));
}

// From Start, or, past the high end, from Flipped; a flip that would leave the low end
// gives way to Start pushed back inside.
int OpenInward(L Start, L Flipped, L Length, L Low, L High) {
    // With High 1000, Start 900, Length 200 and Flipped 700 the result is 700. Were Flipped -50,
    // Start would stay and be pushed back to 800.
    if (Start + Length > High && Flipped >= Low)
        Start = Flipped;
    return KeepInside(Start, Length, Low, High);
}

} // namespace

FXMenuPlacement PlaceMenu(TPoint Drop, TPoint Cursor, TSize Size, const TRect& WorkArea) {
    const TPoint P{
        OpenInward(Drop.X, L{Cursor.X} - Size.cx, Size.cx, WorkArea.Left, WorkArea.Right),
        OpenInward(Drop.Y, L{Cursor.Y} - Size.cy, Size.cy, WorkArea.Top, WorkArea.Bottom)};
    // Upwards is read from the final position, so it is also true for a menu that was only pushed
    // up without flipping.
    return {P, P.Y < Drop.Y};
}

TPoint PlaceSubmenu(const TRect& ParentWindow, int ItemTop, TSize Size, const TRect& WorkArea) {
    constexpr L Overlap = 10;
    // For a parent from 500 to 700, a sub-menu 200 wide and a work area ending at 800, 690 + 200
    // passes the edge, so it flips to 500 + 10 - 200 = 310 and ends at 510, again 10 over the
    // parent. Vertically it is only pushed, not flipped.
    return {OpenInward(ParentWindow.Right - Overlap, ParentWindow.Left + Overlap - Size.cx, Size.cx,
                       WorkArea.Left, WorkArea.Right),
            KeepInside(ItemTop, Size.cy, WorkArea.Top, WorkArea.Bottom)};
}

FXOpeningPlan OpeningPlan(FXAnimateSelection Type, TSize Normal) {
    switch (Type) {
    case FXAnimateSelection::Instant:
        break;
    case FXAnimateSelection::Opacity:
        // The value is the alpha here; the zeros leave duration and steps to the animation's
        // defaults.
        return {true, 0, 255, 0, 0};
    case FXAnimateSelection::Linear:
    case FXAnimateSelection::Square:
        // The value is the height here, from an eighth to the full one: 50 to 400 for a menu 400
        // high.
        return {true, Normal.cy / 8, Normal.cy, 10, 10};
    }
    return {};
}

TSize OpeningFrameSize(FXAnimateSelection Type, int V, TSize Normal) {
    switch (Type) {
    case FXAnimateSelection::Linear:
        return {Normal.cx, V};
    case FXAnimateSelection::Square: {
        // Without a height there is no share to compute, and the division below would be by zero.
        if (Normal.cy <= 0)
            return Normal;
        // The width follows the height from 50 pixels up, ending at the int limits.
        const double Share = static_cast<double>(V) / Normal.cy;
        // For a full size of 250 x 400, V = 200 gives 0.5 * 200 + 50 = 150, and V = 400 gives the
        // full 250.
        const double Width = std::trunc(Share * (Normal.cx - 50.0)) + 50;
        // Clamped before the cast, because converting a double outside the range of long long is
        // undefined.
        return {Saturate(static_cast<L>(std::clamp(Width, -1e18, 1e18))), V};
    }
    case FXAnimateSelection::Instant:
    case FXAnimateSelection::Opacity:
        break;
    }
    return Normal;
}

std::uint8_t OpeningAlpha(FXAnimateSelection Type, int V) {
    if (Type != FXAnimateSelection::Opacity)
        return 255;
    return static_cast<std::uint8_t>(std::clamp(V, 0, 255));
}

int ItemTextX(bool CheckColumn, bool IconColumn, bool HasIcon) {
    int X = CheckColumn ? 55 : 20;
    // Without a check column one icon shifts every caption to 55, so they stay aligned. With a
    // check column only the items that have an icon move, from 55 to 90.
    if (HasIcon || (IconColumn && !CheckColumn))
        X += 35;
    return X;
}

int ItemExtent(int TextX, int TextWidth, bool HasSubItems, int ShortcutWidth, int ArrowWidth) {
    // A shortcut width is ignored for an item with sub-items, just as ItemRects gives it no
    // shortcut rectangle.
    if (HasSubItems)
        return Saturate(L{TextX} + TextWidth + 20 + ArrowWidth + 20);
    return Saturate(L{TextX} + TextWidth + ShortcutWidth + 40);
}

std::pair<int, int> RadioGroupAround(const std::vector<bool>& IsRadio, int Index) {
    const int Count = static_cast<int>(IsRadio.size());
    // An index that is out of range or not a radio item comes back as its own group, so -1 gives
    // {-1, -1}; check it before using it as a subscript.
    if (Index < 0 || Index >= Count || !IsRadio[static_cast<size_t>(Index)])
        return {Index, Index};
    int First = Index;
    while (First > 0 && IsRadio[static_cast<size_t>(First - 1)])
        --First;
    int Last = Index;
    while (Last + 1 < Count && IsRadio[static_cast<size_t>(Last + 1)])
        ++Last;
    return {First, Last};
}

bool ChainClosesAfterExecute(const FXCloseFlags& Flags, bool HasOnClick, bool AutoCheck) {
    // A click handler takes precedence: an item that has one and also checks itself follows
    // OnExecute, not OnCheck.
    if (HasOnClick)
        return Flags.OnExecute;
    if (AutoCheck)
        return Flags.OnCheck;
    return Flags.OnNoExecuteClick;
}

bool OutsideRoundedCorners(int X, int Y, int Width, int Height, int Diameter) {
    if (X < 0 || Y < 0 || X >= Width || Y >= Height)
        return true;
    // A corner reaches at most to the middle of a side; the pixel's centre is folded into the
    // nearest corner, so that the shape mirrors both ways whatever the diameter.
    const double R = std::min({Diameter / 2.0, Width / 2.0, Height / 2.0});
    const double Px = std::min(X + 0.5, Width - (X + 0.5));
    const double Py = std::min(Y + 0.5, Height - (Y + 0.5));
    // Beyond R on either axis the pixel lies along a straight side. A diameter of zero or less
    // also ends here, as Px is at least 0.5, and cuts nothing.
    if (Px >= R || Py >= R)
        return false;
    const double Dx = Px - R;
    const double Dy = Py - R;
    // With diameter 15 on a large menu R is 7.5: pixel (0, 0) gives 49 + 49 = 98 > 56.25 and is
    // cut, while (2, 2) gives 50 and stays.
    return Dx * Dx + Dy * Dy > R * R;
}

// ---- Item geometry ----

namespace {

struct FXMenuColumns {
    bool Mark = false;
    bool Icon = false;
};

// Hidden items count as well, so showing or hiding one does not shift the captions of the others.
FXMenuColumns ColumnsOf(std::span<const FXMenuItemMetrics> Items) {
    FXMenuColumns Columns;
    for (const FXMenuItemMetrics& Item : Items) {
        Columns.Icon = Columns.Icon || Item.HasIcon;
        Columns.Mark = Columns.Mark || (!Item.HasSubItems && Item.Checkable);
    }
    return Columns;
}

FXMenuItemRects ItemRects(const FXMenuItemMetrics& Item, FXMenuColumns Columns, int Y,
                          int ArrowWidth, int SurfaceWidth) {
    const int Bottom = Y + MenuItemHeight;
    const int Trail = SurfaceWidth - MenuTrailInset;
    FXMenuItemRects R;
    R.Hover = {MenuRowInset, Y + MenuHoverTop, SurfaceWidth - MenuRowInset, Y + MenuHoverBottom};
    // Set for items that are not checkable too, so a filled Mark does not mean a mark is to be
    // drawn. In a level without a mark column it overlaps the caption, which also starts at 20.
    if (!Item.HasSubItems)
        R.Mark = {MenuMarkX, Y, MenuMarkX + MenuMarkWidth, Bottom};
    if (Item.HasIcon) {
        // An icon sits where a caption without one would start.
        const int IconX = ItemTextX(Columns.Mark, false, false);
        R.Icon = {IconX, Y, IconX + MenuIconWidth, Bottom};
    }
    const int X = ItemTextX(Columns.Mark, Columns.Icon, Item.HasIcon);
    R.Caption = {X, Y, X + Item.TextWidth + 1, Bottom};
    if (Item.HasSubItems)
        R.Arrow = {Trail - ArrowWidth, Y, Trail, Bottom};
    else if (Item.ShortcutWidth > 0)
        R.Shortcut = {Trail - Item.ShortcutWidth - 1, Y, Trail, Bottom};
    return R;
}

} // namespace

FXMenuLayout LayOutMenuItems(std::span<const FXMenuItemMetrics> Items, int ArrowWidth,
                             int SurfaceWidth, int StartWidth) {
    const FXMenuColumns Columns = ColumnsOf(Items);
    FXMenuLayout Layout;
    Layout.Width = StartWidth;
    // One entry per item, hidden ones included, keeps the indexes equal to those of Items; skipped
    // items keep empty rectangles and take no height.
    Layout.Items.resize(Items.size());
    int Y = MenuEdge;
    for (size_t i = 0; i < Items.size(); ++i) {
        const FXMenuItemMetrics& Item = Items[i];
        if (!Item.Visible)
            continue;
        if (Item.Separator) {
            Layout.Items[i].Line = {MenuRowInset, Y, SurfaceWidth - MenuRowInset,
                                    Y + MenuSeparatorHeight};
            Y += MenuSeparatorHeight;
            continue;
        }
        Layout.Items[i] = ItemRects(Item, Columns, Y, ArrowWidth, SurfaceWidth);
        const int X = Layout.Items[i].Caption.Left;
        const int Extent =
            ItemExtent(X, Item.TextWidth, Item.HasSubItems, Item.ShortcutWidth, ArrowWidth);
        Layout.Width = std::max({Layout.Width, Extent, MenuMinWidth});
        Y += MenuItemHeight;
    }
    // Rows wait for this second pass because Width is final only after every item has been
    // measured.
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i].Visible && !Items[i].Separator) {
            const TRect& Caption = Layout.Items[i].Caption;
            Layout.Items[i].Row = {MenuRowInset, Caption.Top, Layout.Width, Caption.Bottom};
        }
    // An item, a separator and another item give 5 + 35 + 1 + 35 + 5 = 81.
    Layout.Height = Y + MenuEdge;
    return Layout;
}

} // namespace quill
