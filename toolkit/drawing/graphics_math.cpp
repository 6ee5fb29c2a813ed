/*
 * Computes the geometry, line breaking and pixel arithmetic behind the drawing helpers without
 * touching a device context: measuring comes in as a callback and pixels as plain memory. For
 * text, a caller wraps or trims lines through its width function, counts the lines that fit and
 * turns their heights into boxes. For pictures, a draw mode becomes a placement and the placement
 * a list of rectangles, which can then be inflated, flipped and filtered by area. Edges are mostly
 * worked out in 64 bits and saturated to int at the end. The functions share no state, so the
 * order of calls matters only where one result feeds another.
 */
#include "toolkit/drawing/graphics_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quill {

namespace {

constexpr wchar_t CR = L'\r';
constexpr wchar_t LF = L'\n';

using platform::Saturate;

// The edges arrive as 64-bit sums, so one beyond the int range is pinned to the nearest limit
// instead of wrapping round to the opposite side.
TRect SaturatedRect(long long L, long long T, long long R, long long B) {
    return {Saturate(L), Saturate(T), Saturate(R), Saturate(B)};
}

// The search resumes behind the inserted text, so a With that contains What is not replaced again.
// What must not be empty, as an empty string is found at any position.
void ReplaceAll(std::wstring& Text, const std::wstring& What, const std::wstring& With) {
    for (std::size_t Pos = Text.find(What); Pos != std::wstring::npos;
         Pos = Text.find(What, Pos + With.size()))
        Text.replace(Pos, What.size(), With);
}

} // namespace

// Breaks greedily: a word goes on the current line while the summed widths stay within Rect's
// width, and a word itself is never split. With 3 units per character and a width of 10, "ab cd"
// measures 9 for "ab " and 6 for "cd"; 15 exceeds 10, so the lines are "ab " and "cd". Only the
// width of Rect counts, and the result holds at least one line, even for empty text.
std::vector<std::wstring> WrapTextLines(const TTextWidthFunc& TextWidth, const std::wstring& Text,
                                        const TRect& Rect) {
    std::wstring Source = Text;
    ReplaceAll(Source, std::wstring{LF, CR}, std::wstring{CR});
    // From here on CR is the only line break left, which the word loops below rely on.
    std::replace(Source.begin(), Source.end(), LF, CR);

    // Words split at every space; each but the last keeps its space.
    std::vector<std::wstring> Spaced;
    for (std::size_t Start = 0;;) {
        const std::size_t Space = Source.find(L' ', Start);
        if (Space == std::wstring::npos) {
            Spaced.push_back(Source.substr(Start));
            break;
        }
        // The space stays with its word, so it is measured too: a word can wrap because of its
        // trailing space alone. Two spaces in a row yield a word that is just a space.
        Spaced.push_back(Source.substr(Start, Space - Start + 1));
        Start = Space + 1;
    }

    // Every CR becomes a word of its own.
    std::vector<std::wstring> Words;
    for (std::wstring& Word : Spaced) {
        std::size_t Break;
        while ((Break = Word.find(CR)) != std::wstring::npos) {
            if (Break > 0)
                Words.push_back(Word.substr(0, Break));
            Words.emplace_back(1, CR);
            Word.erase(0, Break + 1);
        }
        // The remainder can be empty, as after a CR at the very end, so TextWidth must accept an
        // empty string. "a" followed by CR gives the lines "a" and "".
        Words.push_back(std::move(Word));
    }

    std::vector<std::wstring> Lines(1);
    // Measured widths are summed in 64 bits: a measure may answer anything.
    long long W = 0;
    const int Room = Rect.Width();
    for (const std::wstring& Word : Words) {
        if (Word.size() == 1 && Word[0] == CR) {
            Lines.emplace_back();
            W = 0;
            continue;
        }
        const long long Width = TextWidth(Word);
        if (Room < W + Width) {
            Lines.emplace_back();
            W = 0;
        }
        Lines.back() += Word;
        W += Width;
    }
    return Lines;
}

// The distance from the box's top to the text block, negative when a centred or bottom-aligned
// block is taller than the box. For a height of 100 and a block of 30, centring gives 35 and
// Bottom gives 70. With both flags set the centre wins, since 100 - (35 + 30) is 35 again. Halves
// round to even in the default rounding mode.
int TextBlockOffset(FXTextFlags Flags, int Height, int Sum) {
    long long Y = 0;
    if (Flags.Contains(FXTextFlag::VerticalCenter))
        Y = static_cast<long long>(std::nearbyint(Height / 2.0 - Sum / 2.0));
    if (Flags.Contains(FXTextFlag::Bottom))
        Y = static_cast<long long>(Height) - (Y + Sum);
    return Saturate(Y);
}

// Stacks one box per line, in order and without gaps, each as wide as R. The boxes are not clipped
// to R, so lines that do not fit lie above or below it.
std::vector<TRect> TextLineBoxes(const TRect& R, FXTextFlags Flags,
                                 const std::vector<int>& LineHeights) {
    long long Sum = 0;
    for (int H : LineHeights)
        Sum += H;
    const long long Height = static_cast<long long>(R.Bottom) - R.Top;
    long long Y = TextBlockOffset(Flags, Saturate(Height), Saturate(Sum));
    std::vector<TRect> Boxes;
    Boxes.reserve(LineHeights.size());
    for (int H : LineHeights) {
        const long long Top = R.Top + Y;
        Boxes.push_back(SaturatedRect(R.Left, Top, R.Right, Top + H));
        Y += H;
    }
    return Boxes;
}

// Auto turns into wrapping only when the text is strictly wider than the box; text of exactly the
// box's width stays on one line.
FXTextFlags ResolveAutoWrap(FXTextFlags Flags, int TextWidth, int BoxWidth) {
    if (Flags.Contains(FXTextFlag::Auto) && TextWidth > BoxWidth)
        Flags.Include(FXTextFlag::WordWrap);
    return Flags;
}

// Dots take precedence when both flags are set. Any other trim flag gives None here, which makes
// TrimTextLine return the line as it is.
TTextTrim TextTrimOf(FXTextFlags Flags) {
    if (Flags.Contains(FXTextFlag::TrimDots))
        return TTextTrim::Dots;
    if (Flags.Contains(FXTextFlag::TrimCharacter))
        return TTextTrim::Character;
    return TTextTrim::None;
}

namespace {

// The first half of a UTF-16 pair; cutting right after one would leave half a character.
bool IsHighSurrogate(wchar_t C) {
    return C >= 0xD800 && C <= 0xDBFF;
}

// The first Count characters of Line, one fewer when that would split a surrogate pair.
std::wstring WholePrefix(const std::wstring& Line, std::size_t Count) {
    if (Count > 0 && Count < Line.size() && IsHighSurrogate(Line[Count - 1]))
        --Count;
    return Line.substr(0, Count);
}

// Trailing spaces go first so that the dots follow the last word directly. For a prefix of nothing
// but spaces the search gives npos, and npos + 1 wraps to 0, so the whole prefix is erased.
std::wstring WithDots(std::wstring Prefix) {
    Prefix.erase(Prefix.find_last_not_of(L' ') + 1);
    return Prefix + TRIM_DOTS;
}

} // namespace

// More says that text follows this line, so it is cut or given dots even when it fits by itself.
// Without More, a line no wider than Room comes back unchanged.
std::wstring TrimTextLine(const TTextWidthFunc& TextWidth, const std::wstring& Line, int Room,
                          TTextTrim Trim, bool More) {
    if (Trim == TTextTrim::None || (!More && (Line.empty() || TextWidth(Line) <= Room)))
        return Line;
    // Candidates are measured in their final form, dots included, so the room the dots take is
    // accounted for during the search.
    auto Cut = [&](std::size_t Count) {
        std::wstring Prefix = WholePrefix(Line, Count);
        return Trim == TTextTrim::Dots ? WithDots(std::move(Prefix)) : Prefix;
    };
    // Widths grow with the prefix: the longest one that fits is found by halving.
    std::size_t Low = 0, High = More ? Line.size() : Line.size() - 1;
    while (Low < High) {
        // Mid is rounded up. With Low 3 and High 4, rounding down would pick 3 again and the loop
        // would never end.
        const std::size_t Mid = Low + (High - Low + 1) / 2;
        if (TextWidth(Cut(Mid)) <= Room)
            Low = Mid;
        else
            High = Mid - 1;
    }
    // Low can still be 0 without that cut having been measured, so the result is checked once more
    // below. It may shrink to an empty string.
    std::wstring Result = Cut(Low);
    // Not even the dots fit: as many of them as do.
    while (!Result.empty() && TextWidth(Result) > Room)
        Result.pop_back();
    return Result;
}

// Counts whole lines from the top and stops at the first that does not fit: heights 10, 10, 10 in
// 25 give 2. The first line counts even when it is too tall, so a non-empty list never gives 0.
std::size_t FittingLineCount(const std::vector<int>& LineHeights, int Height) {
    long long Sum = 0;
    std::size_t Count = 0;
    while (Count < LineHeights.size() && Sum + LineHeights[Count] <= Height)
        Sum += LineHeights[Count++];
    return std::max<std::size_t>(Count, std::min<std::size_t>(LineHeights.size(), 1));
}

// Grows the font until the text reaches the width or the height, then shrinks it step by step
// until both fit. Heights are negative, so decrementing enlarges. With a text 10 wide per unit, a
// Width of 155 and ample Height, growth stops at -16 (160) and the way back ends at -15 (150).
// Extent is called once per step, so it should be cheap.
int FindFontHeightToFit(const std::function<TTextExtent(int FontHeight)>& Extent, int Width,
                        int Height) {
    // A renderer caps its font size, after which the extent stays the same however far the
    // height goes; growth stops there, and at the largest height GDI takes.
    constexpr int LARGEST = -32767;
    // Neighbouring heights can measure the same because of rounding, so a single repeat does not
    // prove that a cap is reached; a run of this many does.
    constexpr int LEVELLED = 64;
    int FontHeight = -10;
    TTextExtent E;
    TTextExtent Last{-1, -1};
    int Unchanged = 0;
    do {
        --FontHeight;
        E = Extent(FontHeight);
        Unchanged = E.Width == Last.Width && E.Height == Last.Height ? Unchanged + 1 : 0;
        Last = E;
    } while (E.Width < Width && E.Height < Height && FontHeight > LARGEST && Unchanged < LEVELLED);
    // The bound at 1 ends the loop for text that fits at no size, so the returned height is not
    // proof that the text fits.
    do {
        ++FontHeight;
        E = Extent(FontHeight);
    } while (!(E.Width <= Width && E.Height <= Height) && FontHeight < 1);
    return FontHeight;
}

std::vector<TRect> GetDrawModeRects(const TRect& Rect, int GraphicWidth, int GraphicHeight,
                                    TDrawMode Mode, int Inset) {
    TPlacement Placement = DrawModePlacement(Mode);
    Placement.Inset = Inset;
    return PlaceGraphic(Rect, GraphicWidth, GraphicHeight, Placement);
}

// Normal leaves the placement at its defaults. A CenterDivisor of 2 splits the spare or
// overflowing space evenly, while 3 puts one third of it before the graphic: a 200-wide picture
// filling a 100-wide box starts at (100 - 200) / 3 = -33.
TPlacement DrawModePlacement(TDrawMode Mode) {
    TPlacement P;
    auto Centred = [&P](TPlacementSize Size, int Divisor) {
        P.Size = Size;
        P.CenterX = P.CenterY = true;
        P.CenterDivisor = Divisor;
    };
    switch (Mode) {
    case TDrawMode::Fill:
        P.Size = TPlacementSize::Fill;
        break;
    case TDrawMode::Fit:
        P.Size = TPlacementSize::Fit;
        break;
    case TDrawMode::Stretch:
        P.Size = TPlacementSize::Stretch;
        break;
    case TDrawMode::Center:
        Centred(TPlacementSize::Original, 2);
        break;
    case TDrawMode::CenterFill:
        Centred(TPlacementSize::Fill, 2);
        break;
    case TDrawMode::Center3Fill:
        Centred(TPlacementSize::Fill, 3);
        break;
    case TDrawMode::CenterFit:
        Centred(TPlacementSize::Fit, 2);
        break;
    case TDrawMode::Normal:
        break;
    case TDrawMode::Tile:
        P.Tile = true;
        break;
    }
    return P;
}

// Works in three steps: size the graphic, position it, then emit one rectangle or a grid of tiles.
// Rectangles are not clipped to Box. A graphic without positive width and height gives an empty
// list, which also protects the divisions below.
std::vector<TRect> PlaceGraphic(const TRect& Box, int GraphicWidth, int GraphicHeight,
                                const TPlacement& Placement) {
    std::vector<TRect> Result;
    if (GraphicWidth <= 0 || GraphicHeight <= 0)
        return Result;
    using L = long long;
    const L W = GraphicWidth;
    const L H = GraphicHeight;
    const L Left = Box.Left;
    const L Top = Box.Top;
    const L w = static_cast<L>(Box.Right) - Box.Left;
    const L h = static_cast<L>(Box.Bottom) - Box.Top;

    // Scaled sizes stay below 2^63 (an extent below 2^32 times an int ratio): they fit 64 bits.
    L SizedW = W, SizedH = H;
    const double k = static_cast<double>(w) / W * H; // the height at the box's width
    switch (Placement.Size) {
    case TPlacementSize::Original:
        break;
    case TPlacementSize::Stretch:
        SizedW = w;
        SizedH = h;
        break;
    case TPlacementSize::Fit:
    case TPlacementSize::Fill: {
        const bool Fill = Placement.Size == TPlacementSize::Fill;
        SizedW = w;
        SizedH = h;
        // Fill takes the larger of the two scales and Fit the smaller. A 200x100 graphic in a
        // 100x100 box has k = 50: Fill sees 50 < 100 and takes the box's height, giving 200x100,
        // while Fit keeps the width and gives 100x50.
        if (Fill ? k < h : k > h)
            SizedW = static_cast<L>(std::trunc(static_cast<double>(h) / H * W));
        else
            SizedH = static_cast<L>(std::trunc(k));
        break;
    }
    }
    // Beyond 2^36 every edge saturates anyway; the bound keeps the tile sums within 64 bits.
    constexpr L LARGEST = L{1} << 36;
    SizedW = std::min(SizedW, LARGEST);
    SizedH = std::min(SizedH, LARGEST);
    const L Divisor = Placement.CenterDivisor != 0 ? Placement.CenterDivisor : 2;
    const L X = Left + (Placement.CenterX ? (w - SizedW) / Divisor : 0);
    const L Y = Top + (Placement.CenterY ? (h - SizedH) / Divisor : 0);

    const L Inset = Placement.Inset;
    // The inset is applied after the layout, to each rectangle on its own, so it opens gaps
    // between tiles without changing their step. More than half the size turns a rectangle inside
    // out.
    auto Add = [&](L RL, L RT, L RR, L RB) {
        Result.push_back(SaturatedRect(RL + Inset, RT + Inset, RR - Inset, RB - Inset));
    };
    // Besides the untiled case, this catches sizes that truncated to zero, or came from an empty
    // box, before they are used as a tile step.
    if (!Placement.Tile || SizedW <= 0 || SizedH <= 0) {
        Add(X, Y, X + SizedW, Y + SizedH);
        return Result;
    }
    // Enough tiles to reach the box's right and bottom edges, at least one; a tiny graphic
    // over a huge box would need billions of them, so they stop at MAX_TILES.
    const L StepX = SizedW + std::max(Placement.Spacing, 0);
    const L StepY = SizedH + std::max(Placement.Spacing, 0);
    // Division rounded up: a box 100 wide with tiles of 30 from its left edge needs (100 + 29) /
    // 30 = 4 columns, the last ending at 120. A start left of the box adds its overhang to the
    // distance to cover.
    const L Columns = std::max<L>(1, (w - (X - Left) + StepX - 1) / StepX);
    const L Rows = std::max<L>(1, (h - (Y - Top) + StepY - 1) / StepY);
    for (L Row = 0; Row < Rows && Result.size() < MAX_TILES; ++Row)
        for (L Column = 0; Column < Columns && Result.size() < MAX_TILES; ++Column) {
            const L TX = X + Column * StepX;
            const L TY = Y + Row * StepY;
            Add(TX, TY, TX + SizedW, TY + SizedH);
        }
    return Result;
}

// A negative By shrinks: 0 to 10 by -6 would give 6 to 4, so both edges become 5. Inflate before
// FlipDrawRect, because an axis whose ends are already swapped can be mistaken for one shrunk past
// nothing.
TRect InflateDrawRect(const TRect& R, int By) {
    using L = long long;
    auto Axis = [By](L Low, L High, L& NewLow, L& NewHigh) {
        NewLow = Low - By;
        NewHigh = High + By;
        if (NewLow > NewHigh) // shrunk past nothing: an empty line in the middle
            NewLow = NewHigh = Low + (High - Low) / 2;
    };
    L NL, NT, NR, NB;
    Axis(R.Left, R.Right, NL, NR);
    Axis(R.Top, R.Bottom, NT, NB);
    return SaturatedRect(NL, NT, NR, NB);
}

// Mirroring is expressed by swapped edges, so the result can have a negative width or height. Code
// that needs ordered edges passes it through NormalizedRect.
TRect FlipDrawRect(const TRect& R, bool FlipX, bool FlipY) {
    TRect F = R;
    if (FlipX)
        std::swap(F.Left, F.Right);
    if (FlipY)
        std::swap(F.Top, F.Bottom);
    return F;
}

TRect NormalizedRect(const TRect& R) {
    return {std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right),
            std::max(R.Top, R.Bottom)};
}

// Normalizes only for the test; the rectangles returned keep their flipped edges, their order and
// any duplicates. Area is used as given, so its edges should be in order.
std::vector<TRect> RectsReaching(const std::vector<TRect>& Rects, const TRect& Area) {
    std::vector<TRect> Result;
    for (const TRect& R : Rects)
        if (RectsIntersect(NormalizedRect(R), Area))
            Result.push_back(R);
    return Result;
}

namespace {

// A pen's width in whole pixels, truncated or rounded up; none for NaN or below zero, and
// at most the largest int for a width no int holds.
int WholePenWidth(float PenWidth, bool RoundUp) {
    // Written as a negation because every comparison with NaN is false, so NaN lands here as well.
    if (!(PenWidth > 0))
        return 0;
    // As a float the largest int rounds up to 2^31, which no int holds; >= keeps that value away
    // from the cast, whose result would be undefined.
    if (PenWidth >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(RoundUp ? std::ceil(PenWidth) : PenWidth);
}

} // namespace

// The width is truncated, so a pen of 2.9 inflates the bounds by 2 and one below 1 leaves them
// unchanged.
TRect ShapeBitmapBounds(const TRect& Bounds, float PenWidth) {
    return Bounds.Inflated(WholePenWidth(PenWidth, false));
}

// Caps each corner diameter at twice the longer side: a 40x20 shape limits them to 80, so 1000 and
// 5000 both become 80. The caller's shape is left alone, and a rectangle with reversed edges gives
// a limit of 0.
RoundedRect VisibleCorners(const RoundedRect& Shape) {
    const TRect& R = Shape.Rect;
    const long long Longer = std::max(static_cast<long long>(R.Right) - R.Left,
                                      static_cast<long long>(R.Bottom) - R.Top);
    const int Limit = Saturate(2 * std::max(Longer, 0LL));
    RoundedRect Result = Shape;
    for (int* D : {&Result.RoundTL, &Result.RoundTR, &Result.RoundBL, &Result.RoundBR})
        *D = std::min(*D, Limit);
    return Result;
}

// Lists the areas holding the pen's stroke or, without a pen, just the rounded corners; the plain
// interior is left out. Without a pen, a top-left diameter of 10 gives a Band of 2 and a Reach of
// 7, so its square runs from Left - 2 to Left + 5. On small shapes the parts can overlap, so work
// done per part must tolerate pixels that come up twice.
std::vector<TRect> RoundRectRoughParts(const RoundedRect& Shape, float PenWidth) {
    const TRect& R = Shape.Rect;
    const long long P = WholePenWidth(PenWidth, true);
    const long long Band = P / 2 + 2;
    // A corner square reaches one radius in, plus the pen and a pixel of margin.
    auto Reach = [&](int D) { return D > 0 ? (static_cast<long long>(D) + 1) / 2 + Band : 0; };
    const long long Top = std::max(Reach(Shape.RoundTL), Reach(Shape.RoundTR));
    const long long Bottom = std::max(Reach(Shape.RoundBL), Reach(Shape.RoundBR));
    auto Part = [](long long L, long long T, long long Right, long long B) {
        return TRect{Saturate(L), Saturate(T), Saturate(Right), Saturate(B)};
    };
    std::vector<TRect> Parts;
    if (P > 0) {
        // The pen's band all round: a top and a bottom strip tall enough for the corners,
        // and the two sides between them.
        const long long TopEdge = R.Top + std::max(Top, Band);
        const long long BottomEdge = R.Bottom - std::max(Bottom, Band);
        Parts.push_back(Part(R.Left - Band, R.Top - Band, R.Right + Band, TopEdge));
        Parts.push_back(Part(R.Left - Band, BottomEdge, R.Right + Band, R.Bottom + Band));
        Parts.push_back(Part(R.Left - Band, TopEdge, R.Left + Band, BottomEdge));
        Parts.push_back(Part(R.Right - Band, TopEdge, R.Right + Band, BottomEdge));
    } else {
        // X and Y are the outer corner, and DX and DY point into the shape. From the right or
        // bottom the square extends towards smaller coordinates, hence the min and max.
        auto Corner = [&](int D, long long X, long long Y, int DX, int DY) {
            if (D > 0)
                Parts.push_back(Part(std::min(X, X + DX * Reach(D)), std::min(Y, Y + DY * Reach(D)),
                                     std::max(X, X + DX * Reach(D)),
                                     std::max(Y, Y + DY * Reach(D))));
        };
        Corner(Shape.RoundTL, R.Left - Band, R.Top - Band, 1, 1);
        Corner(Shape.RoundTR, R.Right + Band, R.Top - Band, -1, 1);
        Corner(Shape.RoundBL, R.Left - Band, R.Bottom + Band, 1, -1);
        Corner(Shape.RoundBR, R.Right + Band, R.Bottom + Band, -1, -1);
    }
    // When the top and bottom strips meet, the sides between them have no height left and are
    // dropped here.
    Parts.erase(std::remove_if(Parts.begin(), Parts.end(),
                               [](const TRect& Part) { return Part.IsEmpty(); }),
                Parts.end());
    return Parts;
}

// Averages each Factor x Factor block into one pixel, channel by channel and rounded to nearest.
// Source must hold Width * Factor by Height * Factor pixels without row padding. In premultiplied
// pixels no colour exceeds its alpha, and as all channels are rounded alike the averages keep that
// rule.
void DownsamplePixels(const std::uint32_t* Source, int Width, int Height, int Factor,
                      std::uint32_t* Dest) {
    const int SourceWidth = Width * Factor;
    const unsigned Count = static_cast<unsigned>(Factor * Factor);
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X) {
            unsigned Sum[4] = {0, 0, 0, 0};
            for (int SY = 0; SY < Factor; ++SY) {
                const std::uint32_t* Row =
                    Source + static_cast<std::ptrdiff_t>(Y * Factor + SY) * SourceWidth;
                for (int SX = 0; SX < Factor; ++SX) {
                    const std::uint32_t P = Row[X * Factor + SX];
                    for (int C = 0; C < 4; ++C)
                        Sum[C] += (P >> (8 * C)) & 0xFF;
                }
            }
            std::uint32_t Result = 0;
            for (int C = 0; C < 4; ++C)
                Result |= ((Sum[C] + Count / 2) / Count) << (8 * C);
            Dest[static_cast<std::ptrdiff_t>(Y) * Width + X] = Result;
        }
}

// Source over destination for premultiplied pixels. Half-opaque red 0x80800000 on white has Keep =
// 127, each destination channel becomes 127, and the sum is 0xFFFF7F7F. Source must really be
// premultiplied: a colour above its alpha could carry into the neighbouring channel.
void BlendPremultipliedRow(const std::uint32_t* Source, std::uint32_t* Dest, int Count) {
    for (int X = 0; X < Count; ++X) {
        const std::uint32_t S = Source[X];
        const std::uint32_t Keep = 255 - (S >> 24);
        const std::uint32_t D = Dest[X];
        // Two channels at a time; (v + 128 + ((v + 128) >> 8)) >> 8 is v / 255 rounded.
        std::uint32_t RB = (D & 0x00FF00FFu) * Keep + 0x00800080u;
        RB = ((RB + ((RB >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        std::uint32_t AG = ((D >> 8) & 0x00FF00FFu) * Keep + 0x00800080u;
        AG = (AG + ((AG >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
        // A premultiplied channel is at most its alpha, so no sum passes 255.
        Dest[X] = S + RB + AG;
    }
}

// The result starts from the origin and uses only Rect's size, moved inwards so that a centred pen
// stays inside. For a width of 100, a thickness of 3 gives edges 1 and 99, and a thickness of 4
// gives 2 and 99.
TRect FrameBorderRect(const TRect& Rect, int Thickness) {
    const int E = Thickness / 2;
    const long long F = Thickness % 2 == 0 ? Thickness / 2 - 1 : Thickness / 2;
    return {E, E, Saturate(Rect.Width() - F), Saturate(Rect.Height() - F)};
}

// Returns an odd number of weights with the centre in the middle, so callers find the reach as
// size / 2. The reach is at most 50 pixels however large the radius; a radius of 1 leaves five
// weights.
std::vector<double> GaussianKernel(double Radius) {
    // A radius of zero (or less) is the limit of ever narrower kernels: the pixel itself.
    if (!(Radius > 0))
        return {1.0};
    constexpr int Reach = 50;
    std::vector<double> K(2 * Reach + 1);
    double Sum = 0;
    for (int I = -Reach; I <= Reach; ++I) {
        const double X = I / Radius;
        K[I + Reach] = std::exp(-X * X / 2);
        Sum += K[I + Reach];
    }
    for (double& Weight : K)
        Weight /= Sum;

    // Drop the tails that together weigh less than half a step of one byte.
    int J = Reach;
    double Tail = 0;
    while (Tail < 1.0 / 510 && J > 1) {
        Tail += 2 * K[J + Reach];
        --J;
    }
    std::vector<double> Kernel(K.begin() + (Reach - J), K.begin() + (Reach + J + 1));
    Sum = 0;
    for (double Weight : Kernel)
        Sum += Weight;
    // Cutting the tails removed some weight; without scaling back to a sum of 1 the picture would
    // darken.
    for (double& Weight : Kernel)
        Weight /= Sum;
    // The blur truncates its sums to int, so a flat area of 200 that adds up to 199.9999999 would
    // drop to 199. This small surplus lifts such sums back over the whole number.
    Kernel[J] += 0.000001;
    return Kernel;
}

// Blurs in place in two passes, rows and then columns, which costs two short sums per pixel
// instead of one over a whole square. Pixels are 3 bytes each, and Stride is the distance in bytes
// between rows, padding included.
void GaussianBlurPixels(std::uint8_t* Pixels, int Width, int Height, std::ptrdiff_t Stride,
                        double Radius) {
    if (Pixels == nullptr || Width <= 0 || Height <= 0)
        return;
    const std::vector<double> Kernel = GaussianKernel(Radius);
    const int J = static_cast<int>(Kernel.size() / 2);

    // Convolves Count pixels spaced Step bytes apart, edge pixels repeated beyond the ends.
    std::vector<std::uint8_t> Line;
    auto Convolve = [&](std::uint8_t* First, int Count, std::ptrdiff_t Step) {
        // The line is copied first because the results overwrite the very pixels that later sums
        // still need.
        Line.resize(static_cast<std::size_t>(Count) * 3);
        for (int I = 0; I < Count; ++I)
            for (int C = 0; C < 3; ++C)
                Line[I * 3 + C] = First[I * Step + C];
        for (int I = 0; I < Count; ++I) {
            double Sum[3] = {0, 0, 0};
            for (int D = -J; D <= J; ++D) {
                const int Source = std::clamp(I + D, 0, Count - 1);
                for (int C = 0; C < 3; ++C)
                    Sum[C] += Kernel[D + J] * Line[Source * 3 + C];
            }
            for (int C = 0; C < 3; ++C)
                First[I * Step + C] =
                    static_cast<std::uint8_t>(std::clamp(static_cast<int>(Sum[C]), 0, 255));
        }
    };
    for (int Y = 0; Y < Height; ++Y)
        Convolve(Pixels + Y * Stride, Width, 3);
    for (int X = 0; X < Width; ++X)
        Convolve(Pixels + X * 3, Height, Stride);
}

std::wstring BooleanToString(bool Value) {
    return Value ? L"true" : L"false";
}

// Empty text gives no parts at all, while text without the separator gives itself as the single
// part. Empty parts are kept: "a,," split at "," gives "a", "" and "".
std::vector<std::wstring> SplitString(const std::wstring& Text, const std::wstring& Separator) {
    std::vector<std::wstring> Parts;
    if (Text.empty())
        return Parts;
    std::wstring Rest = Text;
    // An empty separator occurs nowhere.
    for (std::size_t Pos;
         !Separator.empty() && (Pos = Rest.find(Separator)) != std::wstring::npos;) {
        Parts.push_back(Rest.substr(0, Pos));
        // Only the first character of the separator goes with the part before it.
        Rest.erase(0, Pos + 1);
    }
    Parts.push_back(Rest);
    return Parts;
}

} // namespace quill
