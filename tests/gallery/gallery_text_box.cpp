// Text boxes: the nine layouts on tiles, clipped, trimmed and wrapped text, auto size with an
// inner margin, an accelerator character, the accent colour and a disabled one.

#include <windows.h>

#include "tests/gallery/gallery_page.h"
#include "toolkit/controls/text_box.h"

using namespace quill;
using platform::Create;

namespace {

// Grays that stand out from the page in the light and the dark theme, so that a tile's edges can
// be seen.
constexpr TColor LightTile = 0xDCDCDC;
constexpr TColor DarkTile = 0x404040;
const wchar_t* const Sentence = L"The quick brown fox jumps over the lazy dog";

// Sets the place but not the size, so the box keeps its own sizing unless the caller goes on to
// MakeTile or sets a width.
FXTextBox* Add(gallery::TPageContext& Context, const std::wstring& Text, int Left, int Top) {
    auto* Box = Create<FXTextBox>(Context.Form);
    Box->SetParent(Context.Host);
    Box->SetText(Text);
    Box->SetLeft(Left);
    Box->SetTop(Top);
    return Box;
}

// A box that shows its own bounds, in a tile colour of each theme.
void MakeTile(FXTextBox* Box, int Width, int Height) {
    // Automatic sizing goes off first, or the box could shrink back to its text and lose the
    // bounds set next.
    Box->SetAutoSize(false);
    Box->SetBounds(Box->GetLeft(), Box->GetTop(), Width, Height);
    // A transparent box would let the page show through instead of the tile colour.
    Box->SetTransparent(false);
    Box->GetCustomColors()->SetLightBackGround(LightTile);
    Box->GetCustomColors()->SetDarkBackGround(DarkTile);
    Box->GetCustomColors()->SetEnabled(true);
}

void AddLayouts(gallery::TPageContext& Context) {
    // The same three values serve both directions: Beginning is top or left and Ending is bottom
    // or right. All, Rows and Columns must keep the same order, or the labels no longer match the
    // layouts.
    const FXLayout All[] = {FXLayout::Beginning, FXLayout::Center, FXLayout::Ending};
    const wchar_t* Rows[] = {L"Top", L"Middle", L"Bottom"};
    const wchar_t* Columns[] = {L" left", L" centre", L" right"};
    for (int Row = 0; Row < 3; ++Row)
        for (int Column = 0; Column < 3; ++Column) {
            // Row 2, column 1 gives "Bottom centre" at 20 + 138 = 158 and 70 + 2 * 70 = 210. Tiles
            // of 132 x 60 leave gaps of 6 and 10.
            FXTextBox* Box = Add(Context, std::wstring(Rows[Row]) + Columns[Column],
                                 20 + Column * 138, 70 + Row * 70);
            MakeTile(Box, 132, 60);
            Box->SetLayoutHorizontal(All[Column]);
            Box->SetLayoutVertical(All[Row]);
        }
}

void AddTrimming(gallery::TPageContext& Context) {
    // Clipped and Trimmed have the same text and size, and the text is meant to be too long for
    // 300 pixels. They differ just in the ellipsis.
    FXTextBox* Clipped = Add(Context, Sentence, 440, 70);
    MakeTile(Clipped, 300, 30);
    FXTextBox* Trimmed = Add(Context, Sentence, 440, 110);
    MakeTile(Trimmed, 300, 30);
    Trimmed->SetElipsis(true);

    // Wrapped and sized to its lines: the width stays, the height follows the text.
    FXTextBox* Wrapped =
        Add(Context, std::wstring(Sentence) + L", and then it jumps back over the dog again.", 440,
            150);
    Wrapped->SetWidth(300);
    Wrapped->SetWordWrap(true);
}

void AddVariants(gallery::TPageContext& Context) {
    FXTextBox* Heading = Add(Context, L"Text boxes", 20, 14);
    Heading->TextFont().SetHeight(-28);

    FXTextBox* Margin = Add(Context, L"Auto size with a margin", 20, 300);
    // The 10 x 10 is too small on purpose. MakeTile turns automatic sizing off, so it must be
    // turned on again afterwards; the box then grows to its text plus the margin.
    MakeTile(Margin, 10, 10);
    Margin->SetInnerMargin(10);
    Margin->SetAutoSize(true);

    // The same text twice: here the ampersand marks U as the accelerator, and in the next box it
    // is an ordinary character.
    FXTextBox* Accel = Add(Context, L"&Uninstall", 20, 360);
    Accel->SetShowAccelChar(true);
    Add(Context, L"&Uninstall", 140, 360); // the ampersand as written

    FXTextBox* Accent = Add(Context, L"Accent colour", 20, 400);
    Accent->SetUseAccentAsForeground(true);

    FXTextBox* Disabled = Add(Context, L"Disabled text", 20, 440);
    Disabled->SetEnabled(false);

    FXTextBox* Large = Add(Context, L"Large and centred", 440, 300);
    MakeTile(Large, 300, 80);
    // The font grows after the bounds are set, but the tile stays 300 x 80 because MakeTile has
    // turned automatic sizing off.
    Large->TextFont().SetHeight(-26);
    Large->SetLayoutHorizontal(FXLayout::Center);
}

// The three groups can be built in any order, as each position is fixed. The tiles end at 70 + 2 *
// 70 + 60 = 270, above the variants that start at 300.
void Build(gallery::TPageContext& Context) {
    AddVariants(Context);
    AddLayouts(Context);
    AddTrimming(Context);
}

gallery::TPageRegistration Registration("text_box", Build);

} // namespace
