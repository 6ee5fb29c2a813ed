// A form with a few base controls in fixed colours, for looking at and for screenshot checks.
// Prints "client X Y", the screen position of the form's client area, once it is shown.
//   toolkit_gallery [--close-after MS]

#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

#include "platform/application.h"
#include "platform/forms.h"
#include "platform/timer.h"
#include "toolkit/colors.h"
#include "toolkit/graphics.h"
#include "toolkit/windows_control.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace quill;
using platform::Create;

namespace {

constexpr TColor PanelGrey = 0xF3F3F3;
constexpr TColor CardBlue = 0xD77800; // RGB(0, 120, 215)
constexpr TColor SwatchRed = 0x0000FF;
constexpr TColor GlassGreen = 0x00FF00;

void Fill(HDC DC, const TRect& R, TColor C) {
    RECT r{R.Left, R.Top, R.Right, R.Bottom};
    SetDCBrushColor(DC, C);
    FillRect(DC, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

class TPanel : public FXContainerWindowsControl {
public:
    using FXContainerWindowsControl::FXContainerWindowsControl;

protected:
    void PaintBuffer() override {
        SetColor(PanelGrey);
        PaintBackground(true);
        FXContainerWindowsControl::PaintBuffer();
    }
};

// A rounded card with a caption, on a transparent background.
class TCard : public FXWindowsControl {
public:
    using FXWindowsControl::FXWindowsControl;
    std::wstring Text;

protected:
    void PaintBuffer() override {
        SetColor(GetParentBackgroundColor(PanelGrey));
        PaintBackground(false);
        HDC dc = Buffer().GetHandle();
        auto brush = NewARGBBrush(ColorToARGB(CardBlue));
        GDIRoundRect(dc, RoundedRect(ContentRect(), 16), brush.get(), nullptr);
        SelectObject(dc, FTextFont.GetHandle());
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
        Fill(Buffer().GetHandle(), {0, 0, GetWidth(), GetHeight()}, FFill);
        FXWindowsControl::PaintBuffer();
    }

private:
    TColor FFill;
};

class TLabelControl : public FXWindowsControl {
public:
    using FXWindowsControl::FXWindowsControl;
    std::wstring Text;

protected:
    void PaintBuffer() override {
        SetColor(PanelGrey);
        PaintBackground(false);
        HDC dc = Buffer().GetHandle();
        SelectObject(dc, FTextFont.GetHandle());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, clBlack);
        DrawTextRect(dc, ClientRect(), Text, {FXTextFlag::Left, FXTextFlag::VerticalCenter});
        FXWindowsControl::PaintBuffer();
    }
};

} // namespace

int main(int argc, char** argv) {
    int closeAfter = 0;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--close-after") == 0)
            closeAfter = std::atoi(argv[i + 1]);

    platform::TApplication& app = platform::Application();
    app.Initialize();
    auto* form = app.CreateForm<platform::TForm>();
    form->SetCaption(L"Toolkit gallery");
    form->SetBorderStyle(platform::TFormBorderStyle::bsSingle);
    form->SetBounds(40, 40, 100, 100);
    form->SetClientSize(480, 360);
    {
        platform::TLoadingScope loading(app);
        auto* panel = Create<TPanel>(form);
        panel->SetParent(form);
        panel->SetAlign(platform::TAlign::alClient);

        auto* card = Create<TCard>(form);
        card->SetParent(panel);
        card->SetBounds(20, 20, 200, 140);
        card->Text = L"Quill";
        card->TextFont().SetHeight(-28);

        auto* red = Create<TSwatch>(form, SwatchRed);
        red->SetParent(panel);
        red->SetBounds(260, 20, 80, 80);

        // Half-transparent green over the red swatch and the panel.
        auto* glass = Create<TSwatch>(form, GlassGreen);
        glass->SetParent(panel);
        glass->SetBounds(300, 60, 120, 80);
        glass->SetOpacity(50);

        auto* label = Create<TLabelControl>(form);
        label->SetParent(panel);
        label->SetBounds(20, 200, 440, 40);
        label->Text = L"The quick brown fox jumps over the lazy dog";
    }
    if (closeAfter > 0) {
        auto* timer = Create<platform::TTimer>(form);
        timer->SetInterval(static_cast<unsigned>(closeAfter));
        timer->OnTimer = [form](platform::TPersistent*) { form->Close(); };
    }
    form->OnShow = [form](platform::TPersistent*) {
        POINT origin{0, 0};
        ClientToScreen(form->Handle(), &origin);
        std::printf("client %ld %ld\n", origin.x, origin.y);
        std::fflush(stdout);
    };
    app.Run();
    return 0;
}
