#include "platform/align.h"

namespace platform {

TSize ConstrainSize(int width, int height, const TSizeConstraintValues& c) {
    if (c.MaxWidth > 0 && width > c.MaxWidth)
        width = c.MaxWidth;
    if (width < c.MinWidth)
        width = c.MinWidth;
    if (c.MaxHeight > 0 && height > c.MaxHeight)
        height = c.MaxHeight;
    if (height < c.MinHeight)
        height = c.MinHeight;
    return {std::max(width, 0), std::max(height, 0)};
}

namespace {

void PlaceOne(TRect& space, TAlignItem& item) {
    TMarginValues m = item.AlignWithMargins ? item.Margins : TMarginValues{};
    int w = item.Bounds.Width();
    int h = item.Bounds.Height();
    int left = item.Bounds.Left;
    int top = item.Bounds.Top;
    switch (item.Align) {
    case TAlign::alTop:
    case TAlign::alBottom:
        w = space.Width() - m.Left - m.Right;
        break;
    case TAlign::alLeft:
    case TAlign::alRight:
        h = space.Height() - m.Top - m.Bottom;
        break;
    case TAlign::alClient:
        w = space.Width() - m.Left - m.Right;
        h = space.Height() - m.Top - m.Bottom;
        break;
    case TAlign::alNone:
        return;
    }
    TSize size = ConstrainSize(w, h, item.Constraints);
    switch (item.Align) {
    case TAlign::alTop:
        left = space.Left + m.Left;
        top = space.Top + m.Top;
        space.Top = std::min(space.Bottom, top + size.cy + m.Bottom);
        break;
    case TAlign::alBottom:
        left = space.Left + m.Left;
        top = space.Bottom - m.Bottom - size.cy;
        space.Bottom = std::max(space.Top, top - m.Top);
        break;
    case TAlign::alLeft:
        left = space.Left + m.Left;
        top = space.Top + m.Top;
        space.Left = std::min(space.Right, left + size.cx + m.Right);
        break;
    case TAlign::alRight:
        left = space.Right - m.Right - size.cx;
        top = space.Top + m.Top;
        space.Right = std::max(space.Left, left - m.Left);
        break;
    case TAlign::alClient:
        left = space.Left + m.Left;
        top = space.Top + m.Top;
        break;
    case TAlign::alNone:
        break;
    }
    item.Bounds = TRect::Bounds(left, top, size.cx, size.cy);
}

} // namespace

TRect AlignRects(TRect client, std::vector<TAlignItem>& items) {
    static constexpr TAlign order[] = {TAlign::alTop, TAlign::alBottom, TAlign::alLeft,
                                       TAlign::alRight, TAlign::alClient};
    for (TAlign group : order)
        for (TAlignItem& item : items)
            if (item.Visible && item.Align == group)
                PlaceOne(client, item);
    return client;
}

namespace {

void AnchorAxis(int& start, int& end, bool nearSide, bool farSide, int oldLen, int newLen) {
    int delta = newLen - oldLen;
    if (nearSide && farSide) {
        end = std::max(start, end + delta);
    } else if (farSide) {
        start += delta;
        end += delta;
    } else if (!nearSide && oldLen > 0) {
        // Neither side: keep the centre at the same proportion of the parent.
        int size = end - start;
        long long centre2 = static_cast<long long>(start) * 2 + size;
        int newStart = static_cast<int>((centre2 * newLen / oldLen - size) / 2);
        start = newStart;
        end = newStart + size;
    }
}

} // namespace

TRect AnchorRect(TRect b, TAnchors anchors, TSize oldParent, TSize newParent) {
    AnchorAxis(b.Left, b.Right, anchors & akLeft, anchors & akRight, oldParent.cx, newParent.cx);
    AnchorAxis(b.Top, b.Bottom, anchors & akTop, anchors & akBottom, oldParent.cy, newParent.cy);
    return b;
}

} // namespace platform
