// The base control's own abilities: a rounded card in the accent colour on a transparent
// background, opacity over a sibling and over the host, and text in the theme's colour.

#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

#include "tests/gallery/gallery_caption.h"
#include "tests/gallery/gallery_page.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/drawing/graphics.h"
#include "toolkit/theme/colors.h"
#include "toolkit/theme/theme_manager.h"

using namespace quill;
using platform::Create;

namespace {

// Colours hold red in the lowest byte, then green, then blue, so 0x0000FF is red and not blue.
constexpr TColor SwatchRed = 0x0000FF;
constexpr TColor GlassGreen = 0x00FF00;

TColor ThemeBackground() {
    return ThemeManager->SystemColor->GetBackGround();
}

// A rounded rectangle in the accent colour with centred white text. The background is painted
// first in the parent's colour, so the corners left outside the rounding blend into what surrounds
// the card.
class TCard : public FXWindowsControl {
public:
    using FXWindowsControl::FXWindowsControl;
    std::wstring Text;

protected:
    void PaintBuffer() override {
        SetColor(GetParentBackgroundColor(ThemeBackground()));
        PaintBackground(false);
        HDC dc = Buffer().GetHandle();
        auto brush = NewARGBBrush(ColorToARGB(ThemeManager->GetAccentColor()));
        GDIRoundRect(dc, RoundedRect(ContentRect(), 16), brush.get(), nullptr);
        SelectObject(dc, FTextFont.GetHandle());
        // Without the transparent mode the text would be drawn on boxes of the DC's background
        // colour, over the accent fill.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, clWhite);
        DrawTextRect(dc, ContentRect(), Text, {FXTextFlag::Center, FXTextFlag::VerticalCenter});
        FXWindowsControl::PaintBuffer();
    }
};

class TSwatch : public FXWindowsControl {
public:
    TSwatch(platform::TComponent* AOwner, TColor AColor)
        : FXWindowsControl(AOwner), FFill(AColor) {}

protected:
    void PaintBuffer() override {
        PaintBackground(false);
        RECT r{0, 0, GetWidth(), GetHeight()};
        HDC dc = Buffer().GetHandle();
        // The stock DC_BRUSH paints in the colour set here, so there is no brush to create or
        // delete.
        SetDCBrushColor(dc, FFill);
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        FXWindowsControl::PaintBuffer();
    }

private:
    TColor FFill;
};

// Every control gets the form as its owner and the host as its parent, so nothing is deleted here.
void Build(gallery::TPageContext& Context) {
    platform::TForm* form = Context.Form;
    auto* card = Create<TCard>(form);
    card->SetParent(Context.Host);
    card->SetBounds(20, 20, 200, 140);
    card->Text = L"Quill";
    card->TextFont().SetHeight(-28);

    auto* red = Create<TSwatch>(form, SwatchRed);
    red->SetParent(Context.Host);
    red->SetBounds(260, 20, 80, 80);

    // Half-transparent green over the red swatch and the host.
    auto* glass = Create<TSwatch>(form, GlassGreen);
    glass->SetParent(Context.Host);
    // Overlaps the red swatch in the 40 by 40 square from 300,60 to 340,100; the rest lies over
    // the host, so both blends can be seen side by side.
    glass->SetBounds(300, 60, 120, 80);
    glass->SetOpacity(50);

    auto* label = Create<gallery::TThemeCaption>(form);
    label->SetParent(Context.Host);
    label->SetBounds(20, 200, 440, 40);
    label->Text = L"The quick brown fox jumps over the lazy dog";
}

// Built before main runs. The name is the one TOptions starts with, so this page opens when no
// --page is given.
gallery::TPageRegistration Registration("base", Build);

} // namespace
