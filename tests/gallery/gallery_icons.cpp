// Icons: an icon view of every kind, the wizard's page symbols, every standard icon, and
// every glyph with a vector outline, large and small, in the foreground and accent colours.

#include <windows.h>

#include "tests/gallery/gallery_page.h"
#include "toolkit/controls/icon_view.h"
#include "toolkit/controls/standard_icon.h"
#include "toolkit/drawing/glyphs.h"
#include "toolkit/theme/theme_manager.h"

using namespace quill;
using platform::Create;

namespace {

// The pitch of the icon rows: a 60-pixel view in each 70-pixel cell leaves a gap of 10. Column 9
// starts at 10 + 9 * 70 = 640 and is the last one used.
constexpr int Cell = 70;

// Every glyph in cells of Size, at the em Em, in rows of PerRow.
class TGlyphGrid : public FXWindowsControl {
public:
    TGlyphGrid(platform::TComponent* AOwner, int ASize, int AEm, int APerRow, bool AAccent)
        : FXWindowsControl(AOwner), Size(ASize), Em(AEm), PerRow(APerRow), Accent(AAccent) {}

protected:
    // Reads the theme's colours on each paint rather than keeping them, so a repaint after a theme
    // change comes out in the new colours. The background goes in first, then the glyphs, and the
    // base class's PaintBuffer runs last.
    void PaintBuffer() override {
        SetColor(ThemeManager->SystemColor->GetBackGround());
        PaintBackground(false);
        const TColor Ink = Accent ? ThemeManager->SystemColor->GetAccent()
                                  : ThemeManager->SystemColor->GetForeGround();
        HDC DC = Buffer().GetHandle();
        int Index = 0;
        for (wchar_t Glyph : VectorGlyphs()) {
            // Fills rows from the left. With Size 60 and PerRow 11, index 13 falls in column 2 of
            // row 1, so X is 120 and Y is 60. Nothing here checks the control's height, so the
            // bounds set in AddGrids must hold all rows.
            const int X = (Index % PerRow) * Size, Y = (Index / PerRow) * Size;
            // Em is kept positive and negated here, as in Windows font heights, where a negative
            // value means the em and not the whole line cell.
            DrawGlyph(DC, TRect::Bounds(X, Y, Size, Size), Glyph, -Em, Ink);
            ++Index;
        }
        FXWindowsControl::PaintBuffer();
    }

private:
    int Size, Em, PerRow;
    bool Accent;
};

// Paints the left half in one colour and the right half in the other. Colours are in the Windows
// order 0xBBGGRR, so 0x0000FF is red.
void FillBitmap(platform::TBitmap& Bitmap, int Width, int Height, TColor Left, TColor Right) {
    Bitmap.SetPixelFormat(platform::TPixelFormat::pf24bit);
    Bitmap.SetSize(Width, Height);
    HDC DC = Bitmap.GetCanvas().GetHandle();
    // A RECT leaves out its right edge, so sharing Width / 2 gives neither a gap nor an overlap: a
    // width of 40 splits into 0 to 19 and 20 to 39.
    RECT L{0, 0, Width / 2, Height}, R{Width / 2, 0, Width, Height};
    // The stock DC_BRUSH takes its colour from the device context, so there is no brush to create
    // or delete, but the colour must be set before each fill.
    SetDCBrushColor(DC, Left);
    FillRect(DC, &L, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    SetDCBrushColor(DC, Right);
    FillRect(DC, &R, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// Places a 60 x 60 view by cell and returns it, so that the caller changes just the property it
// wants to show. The form is the owner and the host is the parent. Column 1, row 0 gives the
// position 80, 10.
FXIconView* AddView(gallery::TPageContext& Context, int Column, int Row) {
    auto* View = Create<FXIconView>(Context.Form);
    View->SetParent(Context.Host);
    View->SetBounds(10 + Column * Cell, 10 + Row * Cell, 60, 60);
    return View;
}

void AddIconViews(gallery::TPageContext& Context) {
    AddView(Context, 0, 0)->GetImage()->SetEnabled(false);

    // Wide, Picture and Square last only until this function returns, while the views stay on the
    // page.
    platform::TBitmap Wide;
    FillBitmap(Wide, 40, 20, 0x0000FF, 0xFF0000); // red | blue, fitted to 60 x 30
    platform::TPicture Picture;
    Picture.SetGraphic(&Wide);
    auto* Image = AddView(Context, 1, 0);
    Image->GetImage()->SetSelectPicture(Picture);
    Image->GetImage()->SetIconType(FXIconType::Image);

    platform::TBitmap Square;
    FillBitmap(Square, 20, 20, 0x00C000, 0x00C000);
    auto* Bitmap = AddView(Context, 2, 0);
    Bitmap->GetImage()->SetSelectBitmap(Square);
    Bitmap->GetImage()->SetIconType(FXIconType::BitMap);

    AddView(Context, 3, 0)->GetImage()->SetIconType(FXIconType::ImageList);
    AddView(Context, 4, 0); // the default glyph, a star outline
    AddView(Context, 5, 0)->SetUseAccentAsForeground(true);

    // Each string is the symbol of one view. The second has two characters, a ring and a check
    // mark, which are handed over together and not spread over two views.
    const std::wstring Symbols[] = {{glyph::Delete},
                                    {glyph::CircleRing, glyph::CheckMark},
                                    {glyph::Shield},
                                    {glyph::ErrorBadge}};
    // Columns 0 to 5 are taken by the views above, so the four symbols land in columns 6 to 9. A
    // view added above must move this start.
    int Column = 6;
    for (const std::wstring& Text : Symbols)
        AddView(Context, Column++, 0)->GetImage()->SetSelectSegoe(Text);
}

void AddStandardIcons(gallery::TPageContext& Context) {
    const FXStandardIconType Kinds[] = {
        FXStandardIconType::None,     FXStandardIconType::Checkmark,   FXStandardIconType::Error,
        FXStandardIconType::Question, FXStandardIconType::Information, FXStandardIconType::Warning,
        FXStandardIconType::Star};
    int Column = 0;
    for (FXStandardIconType Kind : Kinds) {
        auto* Icon = Create<FXStandardIcon>(Context.Form);
        Icon->SetParent(Context.Host);
        // Column moves on here, once per icon, so that after the seven kinds it stands at 7 and
        // the accent icon below takes the next free cell, at x = 500.
        Icon->SetBounds(10 + Column++ * Cell, 10 + Cell, 60, 60);
        Icon->SetSelectedIcon(Kind);
    }
    // No kind is selected for this one: it shows the control's default icon, in the accent colour.
    auto* Accent = Create<FXStandardIcon>(Context.Form);
    Accent->SetParent(Context.Host);
    Accent->SetBounds(10 + Column * Cell, 10 + Cell, 60, 60);
    Accent->SetUseAccentColor(true);
}

// Each grid is 660 wide, which is PerRow * Size: 11 * 60 for the large one and 22 * 30 for the
// others. The large one has two rows and the small ones a single row, so each has room for 22
// glyphs. A 23rd would fall below the bounds and be cut off until the heights grow.
void AddGrids(gallery::TPageContext& Context) {
    auto* Large = Create<TGlyphGrid>(Context.Form, 60, 40, 11, false);
    Large->SetParent(Context.Host);
    Large->SetBounds(10, 160, 660, 120);
    auto* Small = Create<TGlyphGrid>(Context.Form, 30, 16, 22, false);
    Small->SetParent(Context.Host);
    Small->SetBounds(10, 290, 660, 30);
    auto* Accent = Create<TGlyphGrid>(Context.Form, 30, 20, 22, true);
    Accent->SetParent(Context.Host);
    Accent->SetBounds(10, 330, 660, 30);
}

void Build(gallery::TPageContext& Context) {
    AddIconViews(Context);
    AddStandardIcons(Context);
    AddGrids(Context);
}

// The constructor adds Build to Pages() during static initialisation, before main runs. Nothing
// outside the anonymous namespace can refer to this object, so the linker must be given the object
// file itself: from a static library it could be left out.
gallery::TPageRegistration Registration("icons", Build);

} // namespace
