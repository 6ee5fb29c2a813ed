/*
 * Docks children to the edges of a parent and moves anchored ones when the parent is resized,
 * using rectangle arithmetic alone. AlignRects hands each visible item of a group to PlaceOne,
 * which sizes it and shrinks the space the next one sees, so the order of calls decides the
 * layout. AnchorRect applies one rule per axis through AnchorAxis. Sums are taken in long long and
 * narrowed by Saturate at the end.
 */
#include "platform/align.h"

#include <algorithm>
#include <limits>

namespace platform {

TSize ConstrainSize(int width, int height, const TSizeConstraintValues& c) {
    if (c.MaxWidth > 0 && width > c.MaxWidth)
        width = c.MaxWidth;
    // The minimum comes after the maximum and so wins a conflict: width 50 with MaxWidth 30 and
    // MinWidth 40 becomes 30, then 40.
    if (width < c.MinWidth)
        width = c.MinWidth;
    if (c.MaxHeight > 0 && height > c.MaxHeight)
        height = c.MaxHeight;
    if (height < c.MinHeight)
        height = c.MinHeight;
    // Matters only for a negative minimum; a minimum of 0 has already lifted a negative size.
    return {std::max(width, 0), std::max(height, 0)};
}

namespace {

void PlaceOne(TRect& space, TAlignItem& item) {
    using L = long long;
    const TMarginValues m = item.AlignWithMargins ? item.Margins : TMarginValues{};
    // Goes negative when the margins exceed the space; ConstrainSize then raises it to the minimum
    // or 0.
    const L spaceWidth = L{space.Right} - space.Left - m.Left - m.Right;
    const L spaceHeight = L{space.Bottom} - space.Top - m.Top - m.Bottom;
    L w = L{item.Bounds.Right} - item.Bounds.Left;
    L h = L{item.Bounds.Bottom} - item.Bounds.Top;
    L left = item.Bounds.Left;
    L top = item.Bounds.Top;
    switch (item.Align) {
    case TAlign::alTop:
    case TAlign::alBottom:
        w = spaceWidth;
        break;
    case TAlign::alLeft:
    case TAlign::alRight:
        h = spaceHeight;
        break;
    case TAlign::alClient:
        w = spaceWidth;
        h = spaceHeight;
        break;
    case TAlign::alNone:
        return;
    }
    // Constrained before placing, since bottom and right items find their near edge from the final
    // size.
    const TSize size = ConstrainSize(Saturate(w), Saturate(h), item.Constraints);
    switch (item.Align) {
    case TAlign::alTop:
        left = L{space.Left} + m.Left;
        top = L{space.Top} + m.Top;
        // With Top 0, a height of 30 and margins of 5, the item starts at 5 and the space at 40.
        // The cap at Bottom keeps an oversized item from turning the space inside out.
        space.Top = Saturate(std::min<L>(space.Bottom, top + size.cy + m.Bottom));
        break;
    case TAlign::alBottom:
        left = L{space.Left} + m.Left;
        top = L{space.Bottom} - m.Bottom - size.cy;
        space.Bottom = Saturate(std::max<L>(space.Top, top - m.Top));
        break;
    case TAlign::alLeft:
        left = L{space.Left} + m.Left;
        top = L{space.Top} + m.Top;
        space.Left = Saturate(std::min<L>(space.Right, left + size.cx + m.Right));
        break;
    case TAlign::alRight:
        left = L{space.Right} - m.Right - size.cx;
        top = L{space.Top} + m.Top;
        space.Right = Saturate(std::max<L>(space.Left, left - m.Left));
        break;
    // The space is not reduced, so several client items overlap.
    case TAlign::alClient:
        left = L{space.Left} + m.Left;
        top = L{space.Top} + m.Top;
        break;
    case TAlign::alNone:
        break;
    }
    item.Bounds = {Saturate(left), Saturate(top), Saturate(left + size.cx),
                   Saturate(top + size.cy)};
}

} // namespace

TRect AlignRects(TRect client, std::vector<TAlignItem>& items) {
    static constexpr TAlign order[] = {TAlign::alTop, TAlign::alBottom, TAlign::alLeft,
                                       TAlign::alRight, TAlign::alClient};
    // One pass per group: top and bottom items take the full width, and left and right ones share
    // the height between them.
    for (TAlign group : order)
        for (TAlignItem& item : items)
            if (item.Visible && item.Align == group)
                PlaceOne(client, item);
    return client;
}

namespace {

void AnchorAxis(int& start, int& end, bool nearSide, bool farSide, int oldLen, int newLen) {
    const long long delta = static_cast<long long>(newLen) - oldLen;
    if (nearSide && farSide) {
        // The length absorbs the change but stops at zero: 10 to 30 with delta -50 ends at 10.
        end = Saturate(std::max<long long>(start, end + delta));
    } else if (farSide) {
        start = Saturate(start + delta);
        end = Saturate(end + delta);
    } else if (!nearSide && oldLen > 0) {
        // Neither side: keep the centre at the same proportion of the parent.
        const long long size = static_cast<long long>(end) - start;
        // Twice the centre, which avoids losing a half. For 10 to 30 in a parent growing from 100
        // to 200, 40 scales to 80 and the new start is (80 - 20) / 2 = 30.
        const long long centre2 = static_cast<long long>(start) * 2 + size;
        long long scaled = 0;
        long long quotient = 0;
        // Only a centre and a parent both near the limits overflow; they scale in floating point.
        if (__builtin_mul_overflow(centre2, static_cast<long long>(newLen), &scaled))
            quotient = static_cast<long long>(
                std::clamp(static_cast<double>(centre2) * newLen / oldLen, -0x1p62, 0x1p62));
        else
            quotient = scaled / oldLen;
        const long long newStart = (quotient - size) / 2;
        start = Saturate(newStart);
        end = Saturate(newStart + size);
    }
}

} // namespace

TRect AnchorRect(TRect b, TAnchors anchors, TSize oldParent, TSize newParent) {
    using enum TAnchorKind;
    AnchorAxis(b.Left, b.Right, anchors.Contains(akLeft), anchors.Contains(akRight), oldParent.cx,
               newParent.cx);
    AnchorAxis(b.Top, b.Bottom, anchors.Contains(akTop), anchors.Contains(akBottom), oldParent.cy,
               newParent.cy);
    return b;
}

} // namespace platform
