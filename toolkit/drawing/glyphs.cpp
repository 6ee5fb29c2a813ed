/*
 * Paints single icon glyphs either through a GDI font or from built-in outlines. DrawGlyph asks
 * GlyphSource which of the two applies. On the outline path a distance function is sampled at each
 * pixel centre into a coverage mask, which is cached by code point and em size, then tinted into a
 * premultiplied scratch bitmap and alpha-blended onto the target. Measuring and fitting go through
 * the same GlyphSource choice, so sizes agree with what is painted. Fonts, masks and lookup
 * results live in one function-local cache without locking, so calls must stay on one thread.
 */
#include <windows.h>

#include "toolkit/drawing/glyphs.h"

#include "toolkit/theme/colors.h"
#include "toolkit/theme/theme_manager.h"
#include "toolkit/theme/theme_system.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace quill {

namespace {

// ---- outlines: signed distances in em units (negative inside), y pointing down ----

struct V {
    double x, y;
};
V operator-(V a, V b) {
    return {a.x - b.x, a.y - b.y};
}
V operator*(V a, double k) {
    return {a.x * k, a.y * k};
}
double Dot(V a, V b) {
    return a.x * b.x + a.y * b.y;
}
double Length(V a) {
    return std::sqrt(Dot(a, a));
}

// Projects p onto the line through a and b and clamps the fraction h to the segment. For a =
// (0,0), b = (1,0), p = (2,0), h goes from 2 to 1 and the distance is 1. The ends must differ,
// because the squared length is the divisor.
double SegmentDistance(V p, V a, V b) {
    const V pa = p - a, ba = b - a;
    const double h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0, 1.0);
    return Length(pa - ba * h);
}

// A stroke with round ends and joins through the points.
double Stroke(V p, std::initializer_list<V> Points, double HalfWidth) {
    // Larger than any distance inside the em, so the first segment replaces it. At least two
    // points are needed: with one the loop never runs and the stroke stays invisible.
    double d = 1e9;
    for (auto a = Points.begin(), b = a + 1; b != Points.end(); ++a, ++b)
        d = std::min(d, SegmentDistance(p, *a, *b));
    return d - HalfWidth;
}

double Disc(V p, V Centre, double Radius) {
    return Length(p - Centre) - Radius;
}

double Ring(V p, V Centre, double Radius, double HalfWidth) {
    // The absolute value folds the disc's distance around its edge: radius 0.44 with half-width
    // 0.035 inks the band from 0.405 to 0.475.
    return std::abs(Length(p - Centre) - Radius) - HalfWidth;
}

double Box(V p, V Centre, V Half, double Radius) {
    // Half includes the rounded corners, so the box is first reduced by Radius and the radius is
    // taken off the distance again at the end.
    const V q{std::abs(p.x - Centre.x) - Half.x + Radius,
              std::abs(p.y - Centre.y) - Half.y + Radius};
    const V outside{std::max(q.x, 0.0), std::max(q.y, 0.0)};
    // The first term counts only outside the reduced box, the second only inside it. At the centre
    // of a box with Half 0.4 and Radius 0.14, q is -0.26 both ways and the result is -0.26 - 0.14
    // = -0.4, the distance to the nearest side.
    return Length(outside) + std::min(std::max(q.x, q.y), 0.0) - Radius;
}

// The stroke straddles the box edge, so the ink reaches HalfWidth beyond Half.
double BoxOutline(V p, V Centre, V Half, double Radius, double HalfWidth) {
    return std::abs(Box(p, Centre, Half, Radius)) - HalfWidth;
}

// The magnitude is the distance to the nearest edge, the sign comes from even-odd counting of the
// edges crossed by a ray towards larger x. Starting j at the last point closes the polygon.
double Polygon(V p, const std::vector<V>& Points) {
    double d = 1e9;
    bool inside = false;
    for (std::size_t i = 0, j = Points.size() - 1; i < Points.size(); j = i++) {
        const V a = Points[j], b = Points[i];
        d = std::min(d, SegmentDistance(p, a, b));
        // The first test passes only when the two ends lie on different sides of p.y, which also
        // keeps the division from meeting a.y == b.y. Pairing > with its negation counts a vertex
        // shared by two edges once.
        if ((b.y > p.y) != (a.y > p.y) && p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x)
            inside = !inside;
    }
    return inside ? -d : d;
}

double Union(double a, double b) {
    return std::min(a, b);
}
// Negating b swaps its inside and outside, so the maximum is negative only within a and outside b.
double Subtract(double a, double b) {
    return std::max(a, -b);
}

std::vector<V> StarPoints() {
    std::vector<V> Points;
    constexpr double Pi = 3.14159265358979323846;
    for (int k = 0; k < 10; ++k) {
        const double Radius = k % 2 == 0 ? 0.47 : 0.19;
        // Steps of 36 degrees starting straight up, as y points down: k = 0 gives the tip (0.5,
        // 0.07).
        const double Angle = -Pi / 2 + k * Pi / 5;
        // The centre sits at 0.54 because a five-pointed star reaches farther up than down: the
        // lowest tips end near 0.92, which leaves about equal room above and below.
        Points.push_back({0.5 + Radius * std::cos(Angle), 0.54 + Radius * std::sin(Angle)});
    }
    return Points;
}

// The shield: a pointed top, straight shoulders and sides curving to a point at the bottom.
std::vector<V> ShieldPoints() {
    std::vector<V> Right{{0.5, 0.07}, {0.86, 0.19}, {0.86, 0.47}};
    // A quadratic curve. Control has the same x as From, so the curve leaves vertically and
    // continues the straight side without a kink. Halfway, at t = 0.5, it passes (0.77, 0.7425).
    const V From{0.86, 0.47}, Control{0.86, 0.78}, To{0.5, 0.94};
    // Starts at 1 because From is already in the list; a repeated point would make an edge of zero
    // length, which SegmentDistance cannot divide by.
    for (int i = 1; i <= 10; ++i) {
        const double t = i / 10.0, u = 1 - t;
        Right.push_back({u * u * From.x + 2 * u * t * Control.x + t * t * To.x,
                         u * u * From.y + 2 * u * t * Control.y + t * t * To.y});
    }
    std::vector<V> Points = Right;
    // Mirrors the right side while walking back up. The first and last points lie on the axis x =
    // 0.5 and are left out, so that neither appears twice.
    for (auto it = Right.rbegin() + 1; it != Right.rend() - 1; ++it)
        Points.push_back({1 - it->x, it->y});
    return Points;
}

// The check box glyphs share one box so that they can be layered.
constexpr V BoxCentre{0.5, 0.5};
constexpr V BoxHalf{0.4, 0.4};
constexpr double BoxRadius = 0.14;

// Grown by half a stroke so that its outer edge coincides with that of the Checkbox outline; the
// radius grows equally to keep the corners concentric.
double FilledBox(V p, double s) {
    return Box(p, BoxCentre, {BoxHalf.x + s / 2, BoxHalf.y + s / 2}, BoxRadius + s / 2);
}

double BoxTick(V p, double s) {
    return Stroke(p, {{0.27, 0.5}, {0.43, 0.66}, {0.73, 0.34}}, s * 0.6);
}

// Two overlapping rectangles, the back one broken where the front one lies over it.
double Pair(V p, double s, V Front, V Back, V Half, double Radius) {
    const double Gap = s * 1.2;
    // Subtracting Gap enlarges the filled front box, and the back outline is cut away there, also
    // where it would show through the front one. The clear space beside the front stroke is 1.2s -
    // 0.5s = 0.7s.
    const double Behind =
        Subtract(BoxOutline(p, Back, Half, Radius, s / 2), Box(p, Front, Half, Radius) - Gap);
    return Union(BoxOutline(p, Front, Half, Radius, s / 2), Behind);
}

using TDistance = double (*)(V p, double s);

// Distance receives a point and the full stroke width, both in em units. It is a plain function
// pointer, so the table's lambdas must not capture anything.
struct TOutline {
    wchar_t Code;
    TDistance Distance;
    // Thin straight strokes only: may be moved by half a pixel to stay crisp.
    bool Snap = false;
};

// Sorted by code point.
const TOutline Outlines[] = {
    {glyph::Checkbox,
     [](V p, double s) { return BoxOutline(p, BoxCentre, BoxHalf, BoxRadius, s / 2); }},
    {glyph::CheckboxCheckedFill,
     [](V p, double s) { return Subtract(FilledBox(p, s), BoxTick(p, s)); }},
    {glyph::Delete,
     [](V p, double s) {
         const double h = s * 0.45;
         // The lid, then the handle, the tapering body that the lid closes, and two ribs.
         double d = Stroke(p, {{0.16, 0.22}, {0.84, 0.22}}, h);
         d = Union(d, Stroke(p, {{0.38, 0.22}, {0.38, 0.1}, {0.62, 0.1}, {0.62, 0.22}}, h));
         d = Union(d, Stroke(p, {{0.25, 0.22}, {0.3, 0.9}, {0.7, 0.9}, {0.75, 0.22}}, h));
         d = Union(d, Stroke(p, {{0.43, 0.36}, {0.43, 0.76}}, h));
         return Union(d, Stroke(p, {{0.57, 0.36}, {0.57, 0.76}}, h));
     }},
    {glyph::ChevronDown,
     [](V p, double s) {
         return Stroke(p, {{0.18, 0.36}, {0.5, 0.66}, {0.82, 0.36}}, s / 2);
     }},
    {glyph::ChevronUp,
     [](V p, double s) {
         return Stroke(p, {{0.18, 0.64}, {0.5, 0.34}, {0.82, 0.64}}, s / 2);
     }},
    {glyph::Cancel,
     [](V p, double s) {
         return Union(Stroke(p, {{0.2, 0.2}, {0.8, 0.8}}, s / 2),
                      Stroke(p, {{0.8, 0.2}, {0.2, 0.8}}, s / 2));
     }},
    {glyph::FavoriteStar,
     [](V p, double s) {
         // Built on first use and kept, since this function runs for every pixel.
         static const std::vector<V> Star = StarPoints();
         // The absolute value turns the filled star into an outline with the stroke centred on its
         // edge.
         return std::abs(Polygon(p, Star)) - s / 2;
     }},
    {glyph::CheckboxFill, [](V p, double s) { return FilledBox(p, s); }},
    {glyph::CheckboxIndeterminate,
     [](V p, double s) {
         // Only the bar, without a box, in the same thickness as BoxTick: it is meant to lie over
         // a box drawn separately.
         return Stroke(p, {{0.3, 0.5}, {0.7, 0.5}}, s * 0.6);
     }},
    {glyph::CheckMark,
     [](V p, double s) {
         return Stroke(p, {{0.24, 0.52}, {0.42, 0.7}, {0.78, 0.32}}, s / 2);
     }},
    {glyph::ChevronLeft,
     [](V p, double s) {
         return Stroke(p, {{0.64, 0.18}, {0.34, 0.5}, {0.64, 0.82}}, s / 2);
     }},
    {glyph::ChevronRight,
     [](V p, double s) {
         return Stroke(p, {{0.36, 0.18}, {0.66, 0.5}, {0.36, 0.82}}, s / 2);
     }},
    {glyph::ChromeClose,
     [](V p, double s) {
         const double h = s * 0.35;
         // As the font's: the cross reaches across the glyph's whole artwork.
         return Union(Stroke(p, {{0.1, 0.1}, {0.9, 0.9}}, h),
                      Stroke(p, {{0.9, 0.1}, {0.1, 0.9}}, h));
     }},
    {glyph::Copy,
     [](V p, double s) {
         return Pair(p, s, {0.62, 0.6}, {0.38, 0.4}, {0.27, 0.31}, 0.06);
     },
     true},
    {glyph::RadioBullet,
     [](V p, double) {
         // Ignores the stroke width, so the dot keeps its proportion to the em at small sizes
         // where strokes are thickened.
         return Disc(p, {0.5, 0.5}, 0.22);
     }},
    {glyph::ChromeMinimize,
     [](V p, double s) {
         return Stroke(p, {{0.22, 0.5}, {0.78, 0.5}}, s * 0.35);
     },
     true},
    {glyph::ChromeMaximize,
     [](V p, double s) {
         return BoxOutline(p, {0.5, 0.5}, {0.28, 0.28}, 0.03, s * 0.35);
     },
     true},
    {glyph::ChromeRestore,
     [](V p, double s) {
         // Pair halves the width it is given, so 0.7s yields the half-width 0.35s of the other
         // Chrome glyphs.
         return Pair(p, s * 0.7, {0.45, 0.55}, {0.55, 0.45}, {0.24, 0.24}, 0.03);
     },
     true},
    {glyph::ErrorBadge,
     [](V p, double s) {
         const double Cross = Union(Stroke(p, {{0.36, 0.36}, {0.64, 0.64}}, s / 2),
                                    Stroke(p, {{0.64, 0.36}, {0.36, 0.64}}, s / 2));
         return Union(Ring(p, {0.5, 0.5}, 0.44, s / 2), Cross);
     }},
    {glyph::CircleRing,
     [](V p, double s) {
         return Ring(p, {0.5, 0.5}, 0.44, s / 2);
     }},
    {glyph::Blocked,
     [](V p, double s) {
         // The bar ends 0.31 from the centre on each axis, about 0.438 along the diagonal, so it
         // meets the middle of the ring's stroke at 0.44.
         return Union(Ring(p, {0.5, 0.5}, 0.44, s / 2),
                      Stroke(p, {{0.19, 0.19}, {0.81, 0.81}}, s / 2));
     }},
    {glyph::Shield,
     [](V p, double s) {
         static const std::vector<V> Shape = ShieldPoints();
         return std::abs(Polygon(p, Shape)) - s / 2;
     }},
};

const TOutline* FindOutline(wchar_t Code) {
    // The binary search relies on the table's ascending order; an entry out of place could become
    // unreachable. For a code that is not listed it stops at the next higher one, hence the
    // equality test.
    auto it = std::lower_bound(std::begin(Outlines), std::end(Outlines), Code,
                               [](const TOutline& o, wchar_t c) { return o.Code < c; });
    return it != std::end(Outlines) && it->Code == Code ? it : nullptr;
}

const std::vector<wchar_t>& OutlineCodes() {
    static const std::vector<wchar_t> Codes = [] {
        std::vector<wchar_t> List;
        for (const TOutline& o : Outlines)
            List.push_back(o.Code);
        return List;
    }();
    return Codes;
}

// Stroke width as a fraction of the em: 2.24 pixels at an em of 32.
constexpr double BaseStroke = 0.07;

// The icon font draws its glyphs inside the middle seven eighths of the em; a layout sized
// for the font leaves room around an icon only if the outlines keep that margin too.
constexpr double FontArtwork = 0.875;

// How much an outline is drawn smaller about the em's centre so that it keeps the font's margin.
double ShrinkToFontArtwork(const TOutline& Outline) {
    // Keyed by code point alone, since the measurement always uses BaseStroke and so does not
    // depend on the pixel size.
    static std::map<wchar_t, double> Known;
    if (auto it = Known.find(Outline.Code); it != Known.end())
        return it->second;
    constexpr int Steps = 128;
    // The farthest ink from the centre on either axis, found by sampling a 128 x 128 grid.
    double Reach = 0;
    for (int y = 0; y < Steps; ++y)
        for (int x = 0; x < Steps; ++x) {
            const V p{(x + 0.5) / Steps, (y + 0.5) / Steps};
            if (Outline.Distance(p, BaseStroke) < 0)
                Reach = std::max({Reach, std::abs(p.x - 0.5), std::abs(p.y - 0.5)});
        }
    // Never below 1, so small glyphs are not enlarged. The ring reaches about 0.473, giving 2 *
    // 0.473 / 0.875, or about 1.08.
    const double Shrink = std::max(1.0, 2 * Reach / FontArtwork);
    return Known.emplace(Outline.Code, Shrink).first->second;
}

// Coverage of each pixel of an em x em square, 0 to 255, from the distance at its centre,
// with the outline moved by (Dx, Dy) pixels.
std::vector<std::uint8_t> RasterizeAt(const TOutline& Outline, int Em, double Dx, double Dy) {
    // Strokes stay at least about a pixel wide however small the glyph.
    const double s = std::max(BaseStroke, 1.2 / Em);
    const double Shrink = ShrinkToFontArtwork(Outline);
    std::vector<std::uint8_t> Mask(static_cast<std::size_t>(Em) * Em);
    for (int y = 0; y < Em; ++y)
        for (int x = 0; x < Em; ++x) {
            // Sampling farther from the centre by Shrink makes the outline come out smaller.
            // Subtracting Dx and Dy from the pixel position moves it right and down.
            const V p{0.5 + ((x + 0.5 - Dx) / Em - 0.5) * Shrink,
                      0.5 + ((y + 0.5 - Dy) / Em - 0.5) * Shrink};
            // Dividing by Shrink and multiplying by Em turns the distance into output pixels. An
            // edge through the pixel's centre gives 0.5, stored as 128; half a pixel inside is
            // full ink, half a pixel outside is none.
            const double Cover = std::clamp(0.5 - Outline.Distance(p, s) / Shrink * Em, 0.0, 1.0);
            Mask[static_cast<std::size_t>(y) * Em + x] =
                static_cast<std::uint8_t>(Cover * 255 + 0.5);
        }
    return Mask;
}

// How much of the mask is neither ink nor background: a thin straight stroke lying across
// two pixel rows shows as two gray lines.
double Blur(const std::vector<std::uint8_t>& Mask) {
    double Sum = 0;
    // Each term is zero at 0 and 255 and peaks in the middle, where 128 contributes 128 * 127 =
    // 16256.
    for (std::uint8_t A : Mask)
        Sum += A * (255.0 - A);
    return Sum;
}

// As a font's hinting would, a glyph of thin straight strokes is moved by half a pixel on an
// axis where that makes it clearly crisper.
std::vector<std::uint8_t> Rasterize(const TOutline& Outline, int Em) {
    // A move must lower the blur by more than a fifth, so slight gains do not shift the glyph off
    // centre.
    constexpr double ClearlyCrisper = 0.8;
    std::vector<std::uint8_t> Best = RasterizeAt(Outline, Em, 0, 0);
    if (!Outline.Snap)
        return Best;
    double BestBlur = Blur(Best);
    double Dx = 0, Dy = 0;
    // Tries down first, then right. The second trial starts from the shift kept so far, so a glyph
    // may end up moved on both axes.
    for (const auto& [x, y] : {std::pair{0.0, 0.5}, std::pair{0.5, 0.0}}) {
        const double TryX = Dx + x, TryY = Dy + y;
        std::vector<std::uint8_t> Moved = RasterizeAt(Outline, Em, TryX, TryY);
        const double MovedBlur = Blur(Moved);
        if (MovedBlur < BestBlur * ClearlyCrisper) {
            Best = std::move(Moved);
            BestBlur = MovedBlur;
            Dx = TryX;
            Dy = TryY;
        }
    }
    return Best;
}

// ---- caches: fonts, glyph presence, fitted heights, masks; a scratch bitmap to blend from ----

class TGlyphCache {
public:
    // A memory DC lets fonts be queried and measured without a window.
    TGlyphCache() : FMeasure(CreateCompatibleDC(nullptr)) {}
    // The destructor releases the handles, so a copy would release them a second time.
    TGlyphCache(const TGlyphCache&) = delete;
    TGlyphCache& operator=(const TGlyphCache&) = delete;
    // The DCs go before the objects: GDI does not delete a bitmap or font that is still selected
    // into a DC.
    ~TGlyphCache() {
        if (FScratchDC)
            DeleteDC(FScratchDC);
        if (FScratch)
            DeleteObject(FScratch);
        DeleteDC(FMeasure);
        for (auto& Entry : FFonts)
            DeleteObject(Entry.second);
    }

    HFONT Font(const std::wstring& Face, int Height, int Weight) {
        auto Key = std::make_tuple(Face, Height, Weight);
        auto it = FFonts.find(Key);
        if (it != FFonts.end())
            return it->second;
        HFONT Made = CreateFontW(Height, 0, 0, 0, Weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH, Face.c_str());
        // Counts creations only; a request answered from the map leaves it unchanged.
        ++FFontsMade;
        FFonts.emplace(Key, Made);
        return Made;
    }
    long FontsMade() const { return FFontsMade; }

    bool FontHasGlyph(const std::wstring& Face, wchar_t Glyph) {
        auto Key = std::make_pair(Face, Glyph);
        auto it = FPresence.find(Key);
        if (it != FPresence.end())
            return it->second;
        // Presence does not depend on size, so one fixed height serves and needs only one font per
        // face.
        HGDIOBJ Old = SelectObject(FMeasure, Font(Face, -16, FW_NORMAL));
        // Preset to the value that marks a nonexistent glyph, so a failed call also reads as
        // absent.
        WORD Index = 0xFFFF;
        const bool Known =
            GetGlyphIndicesW(FMeasure, &Glyph, 1, &Index, GGI_MARK_NONEXISTING_GLYPHS) == 1 &&
            Index != 0xFFFF;
        SelectObject(FMeasure, Old);
        FPresence.emplace(Key, Known);
        return Known;
    }

    SIZE FontExtent(const std::wstring& Face, int Height, wchar_t Glyph) {
        HGDIOBJ Old = SelectObject(FMeasure, Font(Face, Height, FW_NORMAL));
        SIZE Size{0, 0};
        GetTextExtentPoint32W(FMeasure, &Glyph, 1, &Size);
        SelectObject(FMeasure, Old);
        return Size;
    }

    // Font heights found by GlyphHeightToFit, keyed by resolved face, glyph, box width and box
    // height.
    std::map<std::tuple<std::wstring, wchar_t, int, int>, int> Fitted;
    // Answers of FontInstalled by face name, filled by TextFontFace.
    std::map<std::wstring, bool> Installed;

    // Masks hold coverage without colour, so one serves every colour. The reference is valid only
    // until a later call empties the map, so use it at once.
    const std::vector<std::uint8_t>& Mask(const TOutline& Outline, int Em) {
        auto Key = std::make_pair(Outline.Code, Em);
        auto it = FMasks.find(Key);
        if (it != FMasks.end())
            return it->second;
        // Emptied before the insertion, so that the entry about to be returned survives.
        if (FMasks.size() > 256)
            FMasks.clear();
        return FMasks.emplace(Key, Rasterize(Outline, Em)).first->second;
    }

    // A top-down premultiplied 32-bit bitmap of at least Width x Height in a memory DC.
    HDC Scratch(int Width, int Height, std::uint32_t** Bits) {
        // The bitmap only grows, and a missing one is requested again on the next call.
        if (Width > FScratchWidth || Height > FScratchHeight || !FScratch) {
            if (FScratch) {
                DeleteDC(FScratchDC);
                DeleteObject(FScratch);
            }
            // Each side keeps its own maximum: a request for 32 x 16 followed by 16 x 48 leaves a
            // bitmap of 32 x 48.
            FScratchWidth = std::max(Width, FScratchWidth);
            FScratchHeight = std::max(Height, FScratchHeight);
            BITMAPINFO Info{};
            Info.bmiHeader.biSize = sizeof(Info.bmiHeader);
            Info.bmiHeader.biWidth = FScratchWidth;
            // A negative height puts the top row first in memory, so row y starts at y times the
            // stride.
            Info.bmiHeader.biHeight = -FScratchHeight;
            Info.bmiHeader.biPlanes = 1;
            Info.bmiHeader.biBitCount = 32;
            Info.bmiHeader.biCompression = BI_RGB;
            void* Pixels = nullptr;
            FScratch = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Pixels, nullptr, 0);
            FScratchBits = static_cast<std::uint32_t*>(Pixels);
            FScratchDC = CreateCompatibleDC(nullptr);
            SelectObject(FScratchDC, FScratch);
        }
        // GDI batches its calls, so an earlier blend may still have to read these pixels; flush
        // before the caller writes to them directly.
        GdiFlush();
        *Bits = FScratchBits;
        return FScratch ? FScratchDC : nullptr;
    }
    // In pixels, not bytes, and possibly wider than the width last asked for.
    int ScratchStride() const { return FScratchWidth; }

private:
    HDC FMeasure;
    std::map<std::tuple<std::wstring, int, int>, HFONT> FFonts;
    long FFontsMade = 0;
    std::map<std::pair<std::wstring, wchar_t>, bool> FPresence;
    std::map<std::pair<wchar_t, int>, std::vector<std::uint8_t>> FMasks;
    HBITMAP FScratch = nullptr;
    HDC FScratchDC = nullptr;
    std::uint32_t* FScratchBits = nullptr;
    int FScratchWidth = 0;
    int FScratchHeight = 0;
};

TGlyphCache& Cache() {
    static TGlyphCache Instance;
    return Instance;
}

// Empty when no face is given and there is no theme manager; GlyphSource then goes straight to the
// outlines.
std::wstring IconFace(const std::wstring& Face) {
    if (!Face.empty())
        return Face;
    return ThemeManager ? ThemeManager->GetIconFont() : std::wstring();
}

// Outlines take the magnitude as the em whichever sign the height has: 16 and -16 both give 16
// pixels.
int EmOf(int FontHeight) {
    return std::abs(FontHeight);
}

void BlendMask(HDC DC, int X, int Y, int Em, const std::vector<std::uint8_t>& Mask, TColor Color) {
    std::uint32_t* Bits = nullptr;
    HDC Source = Cache().Scratch(Em, Em, &Bits);
    if (!Source)
        return;
    const TColor Rgb = ColorToRGB(Color);
    const std::uint32_t R = ColorRed(Rgb), G = ColorGreen(Rgb), B = ColorBlue(Rgb);
    // Read after Scratch, which may have replaced the bitmap with a wider one.
    const int Stride = Cache().ScratchStride();
    for (int y = 0; y < Em; ++y)
        for (int x = 0; x < Em; ++x) {
            const std::uint32_t A = Mask[static_cast<std::size_t>(y) * Em + x];
            // AC_SRC_ALPHA expects colours already multiplied by alpha: red 200 at coverage 128 is
            // stored as 100. Every pixel of the square is overwritten, so remains of an earlier
            // glyph need no clearing.
            Bits[static_cast<std::size_t>(y) * Stride + x] =
                (A << 24) | ((R * A / 255) << 16) | ((G * A / 255) << 8) | (B * A / 255);
        }
    BLENDFUNCTION Blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(DC, X, Y, Em, Em, Source, 0, 0, Em, Em, Blend);
}

void DrawThroughFont(HDC DC, const TRect& Rect, wchar_t Glyph, int FontHeight, TColor Color,
                     const std::wstring& Face) {
    HGDIOBJ OldFont = SelectObject(DC, Cache().Font(Face, FontHeight, FW_NORMAL));
    const COLORREF OldColor = SetTextColor(DC, ColorToRGB(Color));
    const int OldMode = SetBkMode(DC, TRANSPARENT);
    RECT R{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
    // DT_VCENTER works only together with DT_SINGLELINE. DT_NOCLIP lets a glyph larger than Rect
    // show whole.
    DrawTextW(DC, &Glyph, 1, &R, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    SetBkMode(DC, OldMode);
    SetTextColor(DC, OldColor);
    SelectObject(DC, OldFont);
}

} // namespace

FXGlyphSource GlyphSource(wchar_t Glyph, const std::wstring& Face) {
    const std::wstring Font = IconFace(Face);
    if (!Font.empty() && Cache().FontHasGlyph(Font, Glyph))
        return FXGlyphSource::Font;
    return FindOutline(Glyph) ? FXGlyphSource::Vector : FXGlyphSource::Missing;
}

platform::TSize MeasureGlyph(wchar_t Glyph, int FontHeight, const std::wstring& Face) {
    if (GlyphSource(Glyph, Face) == FXGlyphSource::Vector)
        return {EmOf(FontHeight), EmOf(FontHeight)};
    // Missing glyphs are measured through the font too, because DrawGlyph paints them that way.
    const SIZE Size = Cache().FontExtent(IconFace(Face), FontHeight, Glyph);
    return {Size.cx, Size.cy};
}

int GlyphHeightToFit(wchar_t Glyph, int Width, int Height, const std::wstring& Face) {
    // Uses the resolved face, not the argument, so a change of the theme's icon font gets entries
    // of its own.
    auto Key = std::make_tuple(IconFace(Face), Glyph, Width, Height);
    auto& Fitted = Cache().Fitted;
    if (auto it = Fitted.find(Key); it != Fitted.end())
        return it->second;
    int FontHeight = -10;
    auto Extent = [&] { return MeasureGlyph(Glyph, FontHeight, Face); };
    // Bounded, so that a glyph whose extent never grows cannot keep the loop going.
    const int Limit = std::max(Width, Height) + 10;
    // Growing means going more negative. An outline glyph in a 20 x 16 box goes from -10 to -16,
    // where its height is no longer below 16.
    for (platform::TSize e = Extent(); e.cx < Width && e.cy < Height && -FontHeight < Limit;
         e = Extent())
        --FontHeight;
    // Takes back any overshoot, and handles boxes smaller than the starting size: an outline glyph
    // in a 6 x 8 box shrinks from -10 to -6.
    for (platform::TSize e = Extent(); (e.cx > Width || e.cy > Height) && FontHeight < -1;
         e = Extent())
        ++FontHeight;
    if (Fitted.size() > 4096)
        Fitted.clear();
    Fitted.emplace(Key, FontHeight);
    return FontHeight;
}

void DrawGlyph(HDC DC, const TRect& Rect, wchar_t Glyph, int FontHeight, TColor Color,
               const std::wstring& Face) {
    const FXGlyphSource Source = GlyphSource(Glyph, Face);
    if (Source != FXGlyphSource::Vector) {
        DrawThroughFont(DC, Rect, Glyph, FontHeight, Color, IconFace(Face));
        return;
    }
    const int Em = EmOf(FontHeight);
    // An em of zero has no pixels, and rasterizing would divide by it.
    if (Em == 0)
        return;
    // An em larger than Rect gives a negative offset, so the glyph spills over both sides. With
    // Left 10, width 20 and em 16, X is 12.
    const int X = Rect.Left + (Rect.Width() - Em) / 2;
    const int Y = Rect.Top + (Rect.Height() - Em) / 2;
    // FindOutline cannot return null here, since GlyphSource answers Vector only after finding the
    // outline.
    BlendMask(DC, X, Y, Em, Cache().Mask(*FindOutline(Glyph), Em), Color);
}

// The span refers to a static vector that is not changed after it is built, so callers may keep it
// while the program runs.
std::span<const wchar_t> VectorGlyphs() {
    return OutlineCodes();
}

HFONT CachedFont(const std::wstring& Face, int Height, int Weight) {
    return Cache().Font(Face, Height, Weight);
}

long CachedFontCount() {
    return Cache().FontsMade();
}

std::wstring TextFontFace(const std::wstring& Face) {
    auto Installed = [](const std::wstring& Name) {
        auto& Known = Cache().Installed;
        auto it = Known.find(Name);
        // Each name is looked up once; an empty one is recorded as not installed without asking
        // FontInstalled.
        if (it == Known.end())
            it = Known.emplace(Name, !Name.empty() && FontInstalled(Name.c_str())).first;
        return it->second;
    };
    if (Installed(Face))
        return Face;
    if (ThemeManager && Installed(ThemeManager->GetFormFont()))
        return ThemeManager->GetFormFont();
    // Zeroed first, so the returned name is empty if GetObjectW fills nothing in.
    LOGFONTW Default{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(Default), &Default);
    return Default.lfFaceName;
}

} // namespace quill
