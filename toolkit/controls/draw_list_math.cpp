#include "toolkit/controls/draw_list_math.h"

#include <algorithm>

namespace quill {

FXLineJustify JustifyLine(FXContentJustify Justify, int Free, int PerLine) {
    FXLineJustify J;
    PerLine = std::max(PerLine, 1);
    switch (Justify) {
    case FXContentJustify::Center:
        J.Start = Free / 2;
        break;
    case FXContentJustify::Ending:
        J.Start = Free;
        break;
    case FXContentJustify::SpaceBetween:
        J.Gap = PerLine > 1 ? Free / (PerLine - 1) : 0;
        break;
    case FXContentJustify::SpaceAround:
        if (PerLine > 1) {
            J.Start = Free / (2 * PerLine - 1);
            J.Gap = (Free - 2 * J.Start) / (PerLine - 1);
        }
        break;
    case FXContentJustify::SpaceEvenly:
        J.Start = Free / (PerLine + 1);
        J.Gap = J.Start;
        break;
    case FXContentJustify::Stretch:
        J.Extra = Free / PerLine;
        break;
    case FXContentJustify::Start:
        break;
    }
    return J;
}

TPoint PlaceItems(const FXLinearPlacement& P, std::vector<TRect>& Rects,
                  const std::vector<bool>& Visible) {
    if (P.ItemWidth <= 0 || P.ItemHeight <= 0)
        return {P.ItemWidth, P.ItemHeight};
    const bool Vertical = P.Orientation == FXOrientation::Vertical;
    const TRect& C = P.Client;
    const int Avail = Vertical ? C.Width() : C.Height();
    int Size = Vertical ? P.ItemWidth : P.ItemHeight;
    int Spacing = Vertical ? P.SpacingColumn : P.SpacingRow;
    if (P.FullLine) {
        Size = std::max(Avail, 0);
        Spacing = 0;
    }
    // A full line on an empty client has no length: it still holds one item per line.
    const int Pitch = Size + Spacing;
    const int PerLine = Pitch > 0 ? std::max(1, (Avail + Spacing) / Pitch) : 1;
    const int Used = std::max(0, Pitch * PerLine - Spacing);
    // Full lines and Start share out nothing.
    const int Free = P.FullLine ? 0 : Avail - Used;
    const FXLineJustify J = JustifyLine(P.Justify, Free, PerLine);
    TPoint Actual{P.ItemWidth, P.ItemHeight};
    if (Vertical)
        Actual.X = Size + J.Extra;
    else
        Actual.Y = Size + J.Extra;
    const int Length = Size + J.Extra;
    const int Advance = Length + Spacing + J.Gap;
    TPoint Pen = Vertical ? TPoint{C.Left + J.Start, C.Top} : TPoint{C.Left, C.Top + J.Start};
    int InLine = 0;
    for (std::size_t I = 0; I < Rects.size(); ++I) {
        if (I < Visible.size() && !Visible[I])
            continue;
        ++InLine;
        if (Vertical) {
            Rects[I] = TRect::Bounds(Pen.X, Pen.Y, Length, P.ItemHeight);
            Pen.X += Advance;
            if (C.Right < Pen.X + Length || (P.FullLine && InLine >= PerLine)) {
                Pen.X = C.Left + J.Start;
                Pen.Y += P.ItemHeight + P.SpacingRow;
                InLine = 0;
            }
        } else {
            Rects[I] = TRect::Bounds(Pen.X, Pen.Y, P.ItemWidth, Length);
            Pen.Y += Advance;
            if (C.Bottom < Pen.Y + Length || (P.FullLine && InLine >= PerLine)) {
                Pen.Y = C.Top + J.Start;
                Pen.X += P.ItemWidth + P.SpacingColumn;
                InLine = 0;
            }
        }
    }
    return Actual;
}

std::int64_t ScrollMaximum(int ContentEdge, int ClientSize, int Extend, std::int64_t Position,
                           std::int64_t OldMax) {
    const int Beyond = std::max(0, ContentEdge - ClientSize);
    if (Beyond > 0 || Position > 0)
        return static_cast<std::int64_t>(Beyond) + Extend;
    return OldMax;
}

TPoint ContentExtent(const std::vector<TRect>& Rects, const std::vector<bool>& Visible) {
    TPoint Edge{0, 0};
    for (std::size_t I = 0; I < Rects.size(); ++I) {
        if (I < Visible.size() && !Visible[I])
            continue;
        Edge.X = std::max(Edge.X, Rects[I].Right);
        Edge.Y = std::max(Edge.Y, Rects[I].Bottom);
    }
    return Edge;
}

std::vector<FXShownItem> ShownItems(const std::vector<TRect>& Rects,
                                    const std::vector<bool>& Visible, const TRect& Client,
                                    TPoint Scroll) {
    std::vector<FXShownItem> Shown;
    for (std::size_t I = 0; I < Rects.size(); ++I) {
        if (I < Visible.size() && !Visible[I])
            continue;
        const TRect R = Rects[I].Offset(-Scroll.X, -Scroll.Y);
        if (platform::RectsIntersect(R, Client))
            Shown.push_back({static_cast<int>(I), R});
    }
    return Shown;
}

int NearestVisible(const std::vector<bool>& Visible, int From, int Step) {
    const int Count = static_cast<int>(Visible.size());
    for (int I = From + Step; I >= 0 && I < Count; I += Step)
        if (Visible[I])
            return I;
    return From;
}

int PageAway(const std::vector<TRect>& Rects, const std::vector<bool>& Visible, int From, int Step,
             int Page) {
    int Best = NearestVisible(Visible, From, Step);
    if (From < 0 || From >= static_cast<int>(Rects.size()) || Best == From)
        return Best;
    const TRect& Here = Rects[From];
    for (int I = Best; I >= 0 && I < static_cast<int>(Rects.size()); I += Step) {
        if (!Visible[I])
            continue;
        const int Distance = Step > 0 ? Rects[I].Bottom - Here.Bottom : Here.Top - Rects[I].Top;
        if (Distance > Page)
            break;
        Best = I;
    }
    return Best;
}

} // namespace quill
