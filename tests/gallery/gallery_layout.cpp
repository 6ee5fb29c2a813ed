// Layout containers: layouts nested in the window and content colours, a transparent one
// that keeps its own colour and one that shows the host through, a disabled one whose text
// turns gray, and a panel with its accent bar.

#include <windows.h>

#include "tests/gallery/gallery_page.h"
#include "toolkit/controls/layout.h"
#include "toolkit/controls/panel.h"
#include "toolkit/drawing/graphics.h"
#include "toolkit/theme/theme_manager.h"

using namespace quill;
using platform::Create;
using platform::TAlign;
using Layout = quill::layout::FXLayout;

namespace {

// Text in the foreground colour of the container it lies on.
class TCaption : public FXWindowsControl {
public:
    using FXWindowsControl::FXWindowsControl;
    // A plain field: assigning it does not repaint the control, so Build sets it while the page is
    // being made, and a later change would need a repaint of its own.
    std::wstring Text;

protected:
    // The order matters: the background would cover the text if it came later, and the font and
    // colours must be set on the device context before the text is drawn with them.
    void PaintBuffer() override {
        PaintBackground(false);
        HDC dc = Buffer().GetHandle();
        SelectObject(dc, FTextFont.GetHandle());
        // Without this, GDI would fill the box behind the letters with its own background colour
        // and hide the container's colour.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ForeGround());
        DrawTextRect(dc, ClientRect(), Text, {FXTextFlag::Left, FXTextFlag::VerticalCenter});
        FXWindowsControl::PaintBuffer();
    }

private:
    // Asks the direct parent for its current colours, first as a layout, then as a panel, and
    // falls back on the theme for another parent or none, since a dynamic_cast of null gives null.
    // It runs on each paint, so the text follows the container's state, such as the gray of a
    // disabled layout.
    TColor ForeGround() const {
        if (auto* L = dynamic_cast<layout::FXCustomLayout*>(GetParent()))
            return L->DrawColors().GetForeGround();
        if (auto* P = dynamic_cast<FXPanel*>(GetParent()))
            return P->DrawColors().GetForeGround();
        return ThemeManager->SystemColor->GetForeGround();
    }
};

// Keeps the form, which owns each control made here, apart from the parent, which is passed per
// call and decides where the control lies. That is how layouts nest while the owner stays the
// same.
struct TBuilder {
    platform::TForm* Form;

    Layout* AddLayout(platform::TWinControl* Parent, FXBackgroundColor Colour) {
        auto* L = Create<Layout>(Form);
        L->SetParent(Parent);
        L->SetBackgroundColor(Colour);
        return L;
    }
    TCaption* AddCaption(platform::TWinControl* Parent, const wchar_t* Text) {
        auto* C = Create<TCaption>(Form);
        C->SetParent(Parent);
        C->Text = Text;
        return C;
    }
};

void Build(gallery::TPageContext& Context) {
    TBuilder B{Context.Form};
    // Content, holding a row in the window colour, holding a content cell.
    Layout* Outer = B.AddLayout(Context.Host, FXBackgroundColor::Content);
    // The padding of 10 leaves 320 x 200 of the 340 x 220 for the aligned children, Row and
    // Nested.
    Outer->SetBounds(20, 20, 340, 220);
    Outer->GetPaddingFill()->SetAround(10);
    Layout* Row = B.AddLayout(Outer, FXBackgroundColor::Background);
    // A top-aligned child keeps its own height and takes its width from the parent, so just the
    // height is given. Cell, aligned left, is given just its width in the same way.
    Row->SetHeight(80);
    Row->SetAlign(TAlign::alTop);
    Layout* Cell = B.AddLayout(Row, FXBackgroundColor::Content);
    Cell->SetWidth(100);
    Cell->GetMarginsFill()->SetAround(10);
    Cell->SetAlign(TAlign::alLeft);
    TCaption* Nested = B.AddCaption(Outer, L"Nested layouts");
    Nested->GetMarginsFill()->SetTop(10);
    // Takes the space that is left in Outer below the top-aligned Row.
    Nested->SetAlign(TAlign::alClient);

    // Solid and Clear have the same size, colour and transparency. KeepSolid is the one
    // difference, so the two show its effect side by side.
    Layout* Solid = B.AddLayout(Context.Host, FXBackgroundColor::Content);
    Solid->SetBounds(380, 20, 160, 100);
    Solid->SetTransparent(true);
    Solid->SetKeepSolid(true);
    TCaption* SolidText = B.AddCaption(Solid, L"KeepSolid");
    SolidText->SetBounds(10, 60, 140, 30);

    Layout* Clear = B.AddLayout(Context.Host, FXBackgroundColor::Content);
    Clear->SetBounds(560, 20, 160, 100);
    Clear->SetTransparent(true);
    TCaption* ClearText = B.AddCaption(Clear, L"Transparent");
    ClearText->SetBounds(10, 60, 140, 30);

    Layout* Disabled = B.AddLayout(Context.Host, FXBackgroundColor::Content);
    Disabled->SetBounds(380, 140, 340, 100);
    // Just the layout is disabled, not the caption on it. The text turns gray because TCaption
    // takes its colour from the layout's DrawColors.
    Disabled->SetEnabled(false);
    TCaption* Gray = B.AddCaption(Disabled, L"Disabled layout, gray text");
    Gray->SetBounds(10, 30, 320, 40);

    // Made directly, as TBuilder creates plain layouts. Its caption is the one that goes through
    // the FXPanel case of TCaption::ForeGround.
    auto* Panel = Create<FXPanel>(Context.Form);
    Panel->SetParent(Context.Host);
    Panel->SetBounds(20, 260, 340, 120);
    Panel->SetBackgroundColor(FXBackgroundColor::Content);
    Panel->SetAccentLine(true);
    TCaption* PanelText = B.AddCaption(Panel, L"Panel with its accent line");
    PanelText->SetBounds(30, 40, 290, 40);
}

// Runs before main and hands Build to Pages(). The order of pages from different files is not
// fixed by the language, so the page should be found by its name and not by its position.
gallery::TPageRegistration Registration("layout", Build);

} // namespace
