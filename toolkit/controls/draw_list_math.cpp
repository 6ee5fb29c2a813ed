#include "toolkit/controls/draw_list_math.h"

#include <algorithm>

namespace quill {

using platform::Saturate;

// Sizes, spacings and client edges from outside may lie anywhere in the int range: the sums
// below run in 64 bits and every answer ends at the int limits.
FXLineJustify JustifyLine(FXContentJustify Justify, int FreeSpace, int Count) {
    long long Start = 0, Gap = 0, Extra = 0;
    const long long Free = FreeSpace;
    const long long PerLine = std::max(Count, 1);
    switch (Justify) {
    case FXContentJustify::Center:
        Start = Free / 2;
        break;
    case FXContentJustify::Ending:
        Start = Free;
        break;
    case FXContentJustify::SpaceBetween:
        Gap = PerLine > 1 ? Free / (PerLine - 1) : 0;
        break;
    case FXContentJustify::SpaceAround:
        if (PerLine > 1) {
            Start = Free / (2 * PerLine - 1);
            Gap = (Free - 2 * Start) / (PerLine - 1);
        }
        break;
    case FXContentJustify::SpaceEvenly:
        Start = Free / (PerLine + 1);
        Gap = Start;
        break;
    case FXContentJustify::Stretch:
        Extra = Free / PerLine;
        break;
    case FXContentJustify::Start:
        break;
    }
    return {Saturate(Start), Saturate(Gap), Saturate(Extra)};
}

TPoint PlaceItems(const FXLinearPlacement& P, std::vector<TRect>& Rects,
                  const std::vector<bool>& Visible) {
    if (P.ItemWidth <= 0 || P.ItemHeight <= 0)
        return {P.ItemWidth, P.ItemHeight};
    using L = long long;
    const bool Vertical = P.Orientation == FXOrientation::Vertical;
    const TRect& C = P.Client;
    const L Avail = Vertical ? C.Width() : C.Height();
    L Size = Vertical ? P.ItemWidth : P.ItemHeight;
    L Spacing = Vertical ? P.SpacingColumn : P.SpacingRow;
    if (P.FullLine) {
        Size = std::max<L>(Avail, 0);
        Spacing = 0;
    }
    // A full line on an empty client has no length: it still holds one item per line.
    const L Pitch = Size + Spacing;
    const L PerLine = Pitch > 0 ? std::max<L>(1, (Avail + Spacing) / Pitch) : 1;
    const L Used = std::max<L>(0, Pitch * PerLine - Spacing);
    // Full lines and Start share out nothing.
    const L Free = P.FullLine ? 0 : Avail - Used;
    const FXLineJustify J = JustifyLine(P.Justify, Saturate(Free), Saturate(PerLine));
    const L Length = Size + J.Extra;
    TPoint Actual{P.ItemWidth, P.ItemHeight};
    (Vertical ? Actual.X : Actual.Y) = Saturate(Length);
    const L Advance = Length + Spacing + J.Gap;
    const L LineStartX = L{C.Left} + (Vertical ? J.Start : 0);
    const L LineStartY = L{C.Top} + (Vertical ? 0 : J.Start);
    L PenX = LineStartX;
    L PenY = LineStartY;
    auto Place = [](L Left, L Top, L Width, L Height) {
        return TRect{Saturate(Left), Saturate(Top), Saturate(Left + Width), Saturate(Top + Height)};
    };
    L InLine = 0;
    for (std::size_t I = 0; I < Rects.size(); ++I) {
        if (I < Visible.size() && !Visible[I])
            continue;
        ++InLine;
        if (Vertical) {
            Rects[I] = Place(PenX, PenY, Length, P.ItemHeight);
            PenX += Advance;
            if (C.Right < PenX + Length || (P.FullLine && InLine >= PerLine)) {
                PenX = LineStartX;
                PenY += L{P.ItemHeight} + P.SpacingRow;
                InLine = 0;
            }
        } else {
            Rects[I] = Place(PenX, PenY, P.ItemWidth, Length);
            PenY += Advance;
            if (C.Bottom < PenY + Length || (P.FullLine && InLine >= PerLine)) {
                PenY = LineStartY;
                PenX += L{P.ItemWidth} + P.SpacingColumn;
                InLine = 0;
            }
        }
    }
    return Actual;
}

std::int64_t ScrollMaximum(int ContentEdge, int ClientSize, int Extend, std::int64_t Position,
                           std::int64_t OldMax) {
    const long long Beyond = std::max(0LL, 0LL + ContentEdge - ClientSize);
    if (Beyond > 0 || Position > 0)
        return Beyond + Extend;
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
        const TRect& At = Rects[I];
        const long long X = Scroll.X, Y = Scroll.Y;
        const TRect R{Saturate(At.Left - X), Saturate(At.Top - Y), Saturate(At.Right - X),
                      Saturate(At.Bottom - Y)};
        if (platform::RectsIntersect(R, Client))
            Shown.push_back({static_cast<int>(I), R});
    }
    return Shown;
}

int NearestVisible(const std::vector<bool>& Visible, int From, int Step) {
    const long long Count = static_cast<long long>(Visible.size());
    for (long long I = 0LL + From + Step; I >= 0 && I < Count; I += Step)
        if (Visible[static_cast<std::size_t>(I)])
            return static_cast<int>(I);
    return From;
}

int PageAway(const std::vector<TRect>& Rects, const std::vector<bool>& Visible, int From, int Step,
             int Page) {
    int Best = NearestVisible(Visible, From, Step);
    if (From < 0 || From >= static_cast<int>(Rects.size()) || Best == From)
        return Best;
    const TRect& Here = Rects[From];
    const long long Count = static_cast<long long>(std::min(Rects.size(), Visible.size()));
    for (long long I = Best; I >= 0 && I < Count; I += Step) {
        if (!Visible[static_cast<std::size_t>(I)])
            continue;
        const long long Distance =
            Step > 0 ? 0LL + Rects[I].Bottom - Here.Bottom : 0LL + Here.Top - Rects[I].Top;
        if (Distance > Page)
            break;
        Best = static_cast<int>(I);
    }
    return Best;
}

} // namespace quill
