#pragma once
// Glyphs of the icon font, drawn so that they never turn into boxes: through the font when it
// is installed and has the glyph, else from built-in vector outlines, anti-aliased, at the
// same size and in the same colour. Also the font cache every glyph and icon text uses, so
// that painting never creates a font twice. UI thread only.

#include <windows.h>

#include "toolkit/base/types.h"

#include <span>
#include <string>

namespace quill {

// Code points of the icon font that the toolkit and the wizard draw.
namespace glyph {
constexpr wchar_t Checkbox = 0xE003;            // box outline
constexpr wchar_t CheckboxCheckedFill = 0xE005; // filled box with a tick cut out
constexpr wchar_t Delete = 0xE107;              // trash can
constexpr wchar_t ChevronDown = 0xE70D;
constexpr wchar_t ChevronUp = 0xE70E;
constexpr wchar_t Cancel = 0xE711;       // close cross
constexpr wchar_t FavoriteStar = 0xE734; // star outline
constexpr wchar_t CheckboxFill = 0xE73B; // filled box
constexpr wchar_t CheckboxIndeterminate = 0xE73C;
constexpr wchar_t CheckMark = 0xE73E;
constexpr wchar_t ChevronLeft = 0xE76B;
constexpr wchar_t ChevronRight = 0xE76C;
constexpr wchar_t ChromeClose = 0xE8BB;
constexpr wchar_t Copy = 0xE8C8;
constexpr wchar_t RadioBullet = 0xE915;
constexpr wchar_t ChromeMinimize = 0xE921;
constexpr wchar_t ChromeMaximize = 0xE922;
constexpr wchar_t ChromeRestore = 0xE923;
constexpr wchar_t ErrorBadge = 0xEA39; // circle with a cross
constexpr wchar_t CircleRing = 0xEA3A;
constexpr wchar_t Blocked = 0xECE4; // circle with a bar: halt
constexpr wchar_t Shield = 0xF259;
} // namespace glyph

// Where a glyph comes from on a device context.
enum class FXGlyphSource { Font, Vector, Missing };

// Draws Glyph centred (horizontally and vertically, one line) in Rect in Color, at the font
// height FontHeight (negative: character pixels; positive: cell pixels) of the font Face, or
// of the theme's icon font when Face is empty. Nothing else of the device context changes.
void DrawGlyph(HDC DC, const TRect& Rect, wchar_t Glyph, int FontHeight, TColor Color,
               const std::wstring& Face = {});

// The font when it has the glyph, else the vector outline, else the font anyway (Missing:
// neither knows the glyph, and the font's own substitute is all there is).
FXGlyphSource GlyphSource(wchar_t Glyph, const std::wstring& Face = {});
// The extent of the glyph as DrawGlyph draws it; a vector glyph fills a square of its em.
platform::TSize MeasureGlyph(wchar_t Glyph, int FontHeight, const std::wstring& Face = {});
// The font height at which the glyph fits Width x Height: from -10 the font grows while the
// glyph is smaller than the box both ways, then shrinks until it fits (or the height is -1).
// Computed once per glyph, face and box.
int GlyphHeightToFit(wchar_t Glyph, int Width, int Height, const std::wstring& Face = {});

// Every code point with a vector outline, in ascending order.
std::span<const wchar_t> VectorGlyphs();

// A font of the cache: made on first request, kept until exit, never freed by the caller.
HFONT CachedFont(const std::wstring& Face, int Height, int Weight = FW_NORMAL);
// Fonts made by the cache so far (for checks that painting makes none).
long CachedFontCount();
// Face when it is installed, else the theme's form font when that is, else the face of the
// system's default GUI font.
std::wstring TextFontFace(const std::wstring& Face);

} // namespace quill
