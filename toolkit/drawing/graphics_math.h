#pragma once
// The geometry and pixel arithmetic behind the drawing helpers: text wrapping and line
// placement over a measuring callback, picture placement by draw mode, the Gaussian blur
// kernel and its convolution. Nothing here touches a device context.

#include "toolkit/base/types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quill {

enum class TDrawMode {
    Fill,
    Fit,
    Stretch,
    Center,
    CenterFill,
    Center3Fill,
    CenterFit,
    Normal,
    Tile
};

// The width of a piece of text in the current font.
using TTextWidthFunc = std::function<int(const std::wstring&)>;

// Breaks Text into lines no wider than Rect (CR, LF and LF CR start new lines; words are
// separated by spaces, which stay at the end of their word).
std::vector<std::wstring> WrapTextLines(const TTextWidthFunc& TextWidth, const std::wstring& Text,
                                        const TRect& Rect);

// The vertical offset of a block of lines of total height Sum inside a box of height Height.
int TextBlockOffset(FXTextFlags Flags, int Height, int Sum);

// The boxes of wrapped lines inside R, one per line height, top to bottom.
std::vector<TRect> TextLineBoxes(const TRect& R, FXTextFlags Flags,
                                 const std::vector<int>& LineHeights);

// Flags after the automatic rule: Auto adds WordWrap when the text is wider than the box.
FXTextFlags ResolveAutoWrap(FXTextFlags Flags, int TextWidth, int BoxWidth);

// The trimming the text drawing does itself: text that does not fit is cut after its last
// whole character, and with Dots (TrimDots, which wins over TrimCharacter) ends in TRIM_DOTS.
// The other trimming flags are the platform's.
enum class TTextTrim { None, Character, Dots };
TTextTrim TextTrimOf(FXTextFlags Flags);
inline constexpr const wchar_t* TRIM_DOTS = L"...";

// Line cut to Room. More says that text not shown follows the line, which then ends in dots
// even when it fits. Spaces before the dots are dropped; a surrogate pair is never split.
std::wstring TrimTextLine(const TTextWidthFunc& TextWidth, const std::wstring& Line, int Room,
                          TTextTrim Trim, bool More = false);

// How many lines from the first fit whole into Height; at least one of any, so that a box
// lower than a line still shows the start of the text.
std::size_t FittingLineCount(const std::vector<int>& LineHeights, int Height);

// Grows the font from height -10 while the text fits, then shrinks it until it fits again or
// the height reaches 1. Extent(height) measures the text with that font height. Growth also
// stops at height -32767 and once the extent has stayed the same for 64 heights in a row.
struct TTextExtent {
    int Width = 0;
    int Height = 0;
};
int FindFontHeightToFit(const std::function<TTextExtent(int FontHeight)>& Extent, int Width,
                        int Height);

// Where a graphic of GraphicWidth x GraphicHeight is drawn inside Rect. Edges beyond the int
// range end at its limits; Tile gives at most MAX_TILES rectangles.
constexpr std::size_t MAX_TILES = std::size_t{1} << 20;
std::vector<TRect> GetDrawModeRects(const TRect& Rect, int GraphicWidth, int GraphicHeight,
                                    TDrawMode Mode, int Inset);

// The general placement of a graphic in a box: how it is sized, how much of the room left
// over (or overhanging) goes before it on each axis, whether it repeats, and an inset. Sizes
// keep the graphic's aspect (Fit: inside the box, Fill: covering it) from the top-left corner.
enum class TPlacementSize { Original, Stretch, Fit, Fill };
struct TPlacement {
    TPlacementSize Size = TPlacementSize::Original;
    bool CenterX = false;
    bool CenterY = false;
    int CenterDivisor = 2; // 1/Divisor of the spare room goes before the graphic
    bool Tile = false;     // repeat to the box's right and bottom edges, counts rounded up
    int Spacing = 0;       // between tiles
    int Inset = 0;         // every rectangle shrunk by it on all sides
};
TPlacement DrawModePlacement(TDrawMode Mode);
// Empty for a graphic without pixels.
std::vector<TRect> PlaceGraphic(const TRect& Box, int GraphicWidth, int GraphicHeight,
                                const TPlacement& Placement);

// R grown by By on every side; shrinking stops at an empty rectangle on R's centre lines, so
// a large negative value never turns the rectangle inside out (which would mirror a drawing).
TRect InflateDrawRect(const TRect& R, int By);
// R with its left and right (top and bottom) edges swapped: drawn mirrored.
TRect FlipDrawRect(const TRect& R, bool FlipX, bool FlipY);
// R with its edges in order, as drawn on screen.
TRect NormalizedRect(const TRect& R);
// The rectangles that reach into Area (edges in any order).
std::vector<TRect> RectsReaching(const std::vector<TRect>& Rects, const TRect& Area);

// The transparent bitmap a shape is rendered into: its bounds B grown by the whole pen width
// on every side (PenWidth 0 without a pen). Line shapes pass the box of their two points.
TRect ShapeBitmapBounds(const TRect& Bounds, float PenWidth);

// Shape with each corner diameter at most twice the rectangle's longer side, which already
// bends a whole side into one arc; larger ones (from outside, up to the integer limits) only
// make arcs the renderer cannot flatten.
RoundedRect VisibleCorners(const RoundedRect& Shape);

// The parts of a rounded rectangle whose edges do not fall on whole pixels: its rounded
// corners and, with a pen, the band the pen covers along every side.
std::vector<TRect> RoundRectRoughParts(const RoundedRect& Shape, float PenWidth);

// Averages each Factor x Factor block of premultiplied 32-bit pixels of Source (Width *
// Factor by Height * Factor, rows packed) into one pixel of Dest (Width by Height, rows packed).
void DownsamplePixels(const std::uint32_t* Source, int Width, int Height, int Factor,
                      std::uint32_t* Dest);

// Blends Count premultiplied 32-bit pixels of Source (no channel above its alpha) over Dest,
// each channel becoming source + dest * (255 - source alpha) / 255, rounded to nearest.
void BlendPremultipliedRow(const std::uint32_t* Source, std::uint32_t* Dest, int Count);

// The rectangle a frame border of Thickness is drawn on, from the canvas origin.
TRect FrameBorderRect(const TRect& Rect, int Thickness);

// The normalised weights of the Gaussian blur of Radius (an odd count, centre in the middle).
std::vector<double> GaussianKernel(double Radius);

// Blurs 24-bit pixels in place: rows of Width pixels, Stride bytes apart.
void GaussianBlurPixels(std::uint8_t* Pixels, int Width, int Height, std::ptrdiff_t Stride,
                        double Radius);

// "true" or "false".
std::wstring BooleanToString(bool Value);
// The parts of Text between occurrences of Separator; an empty Text gives no parts.
std::vector<std::wstring> SplitString(const std::wstring& Text, const std::wstring& Separator);

} // namespace quill
