// Toolkit forms at the monitor's DPI: laid out for 96 DPI, a form and its controls grow
// with the DPI when the window is made. Run it in a prefix whose LogPixels is 144 too.

#include <windows.h>

#include "platform/application.h"
#include "tests/win/ui_test_support.h"
#include "toolkit/controls/text_box.h"
#include "toolkit/forms/form.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace quill;
using platform::Create;

namespace {

// Gives the vertical DPI of the screen DC. Windows reports 96 here to a process that isn't
// DPI-aware, so the first test calls it only after setting the awareness.
int SystemDpi() {
    HDC Screen = GetDC(nullptr);
    const int Dpi = GetDeviceCaps(Screen, LOGPIXELSY);
    ReleaseDC(nullptr, Screen);
    return Dpi;
}

// Measures in pixels with the font the box holds now, so the result already includes scaling. The
// old font goes back into the DC before release, because a font can't be deleted while a DC still
// has it selected.
SIZE TextExtent(FXTextBox& Box, const std::wstring& Text) {
    HDC DC = GetDC(Box.Handle());
    HGDIOBJ Old = SelectObject(DC, Box.TextFont().GetHandle());
    SIZE S{};
    GetTextExtentPoint32W(DC, Text.c_str(), static_cast<int>(Text.size()), &S);
    SelectObject(DC, Old);
    ReleaseDC(Box.Handle(), DC);
    return S;
}

} // namespace

TEST(FormDpi, AWizardSizedFormAndItsTextGrowWithTheDpi) {
    // What the program's manifest declares; Windows then scales nothing for it.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    // Comes after the awareness call, because the awareness of a process has to be settled before
    // it makes windows.
    platform::Application().Initialize();
    const int Dpi = SystemDpi();
    // The prefix's DPI, when the run says which it should be.
    if (const char* Expected = std::getenv("EXPECTED_DPI")) {
        // An assertion, so a run at the wrong DPI stops here. Text that is no number becomes 0 in
        // atoi and fails too.
        ASSERT_EQ(Dpi, std::atoi(Expected));
    }
    auto Owner = std::make_unique<platform::TComponent>(nullptr);
    auto* Form = Create<FXForm>(Owner.get());
    // Set before the window exists, so these are 96 DPI units. At 144 DPI they must come out as
    // 1101 x 692.
    Form->SetBounds(40, 40, 734, 461);
    const std::wstring Words = L"Velmar Printing will be removed from this computer.";
    auto* Text = Create<FXTextBox>(Form);
    Text->SetParent(Form);
    Text->SetText(Words);
    Text->SetBounds(20, 60, 400, 30);
    // The box sizes itself to its text, which is why only its left edge is compared exactly below;
    // width and height need only hold the measured text.
    Text->SetAutoSize(true);
    Form->Show();
    // The condition is never true, so pumping ends only at the limit of 200.
    testing_support::PumpUntil([] { return false; }, 200);

    RECT Client;
    GetClientRect(Form->Handle(), &Client);
    // The client area, not the window rectangle, has to match the scaled bounds.
    EXPECT_EQ(Client.right, MulDiv(734, Dpi, 96));
    EXPECT_EQ(Client.bottom, MulDiv(461, Dpi, 96));
    // Literal numbers check the result without MulDiv: 734 * 1.5 is 1101, and 461 * 1.5 is 691.5,
    // which rounds up to 692.
    if (Dpi == 144) {
        EXPECT_EQ(Client.right, 1101);
        EXPECT_EQ(Client.bottom, 692);
    }
    EXPECT_EQ(Form->GetTitlebarHeight(), MulDiv(32, Dpi, 96));
    TCustomTitleBarPanel* Bar = Form->TitleBarControl();
    EXPECT_EQ(Bar->GetHeight(), Form->GetTitlebarHeight());
    // The sign has to survive scaling: -12 becomes -18 at 144 DPI. In GDI a negative height is the
    // character height, a positive one the cell height.
    EXPECT_EQ(Bar->GetFont().GetHeight(), MulDiv(-12, Dpi, 96)) << "the caption's font";
    EXPECT_EQ(Bar->ButtonRect(TTitleBarButton::Close).Width(), MulDiv(46, Dpi, 96));
    EXPECT_EQ(Text->GetLeft(), MulDiv(20, Dpi, 96));
    const SIZE Extent = TextExtent(*Text, Words);
    EXPECT_GE(Text->GetWidth(), Extent.cx) << "the text is not cut off";
    EXPECT_GE(Text->GetHeight(), Extent.cy);
    EXPECT_EQ(Text->TextFont().GetHeight(), MulDiv(22, Dpi, 96)) << "the font grew with the DPI";
    platform::TFont Unscaled;
    // A copy at the design height of 22 shows what the same text measures unscaled; the box's own
    // font stays as it is.
    Unscaled.Assign(Text->TextFont());
    Unscaled.SetHeight(22);
    HDC Screen = GetDC(nullptr);
    HGDIOBJ Old = SelectObject(Screen, Unscaled.GetHandle());
    SIZE At96{};
    GetTextExtentPoint32W(Screen, Words.c_str(), static_cast<int>(Words.size()), &At96);
    SelectObject(Screen, Old);
    ReleaseDC(nullptr, Screen);
    // Font heights are whole pixels and hinted, so the text needn't grow exactly in proportion.
    // The slack is 3 pixels at 96 and 144 DPI, 4 at 192.
    EXPECT_NEAR(Extent.cy, MulDiv(At96.cy, Dpi, 96), 2 + Dpi / 96);

    auto* Centred = Create<FXForm>(Owner.get());
    Centred->SetPosition(platform::TPosition::poScreenCenter);
    Centred->SetBounds(0, 0, 734, 461);
    Centred->Show();
    RECT Area{}, Window{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &Area, 0);
    GetWindowRect(Centred->Handle(), &Window);
    // Midpoints may differ by 1 because halving drops a remainder. At 144 DPI, centring by the
    // design width would miss by about (1101 - 734) / 2 = 183 pixels.
    EXPECT_NEAR((Window.left + Window.right) / 2, (Area.left + Area.right) / 2, 1)
        << "centred at the size it has, not at its design size";
    EXPECT_NEAR((Window.top + Window.bottom) / 2, (Area.top + Area.bottom) / 2, 1);
}

// Needs no second monitor: it records the sizes at the present DPI, sends the message Windows
// would send, and expects each recorded size to double.
TEST(FormDpi, MovingToAMonitorWithAnotherDpiScalesTheTitleBarAndTheControls) {
    platform::Application().Initialize();
    auto Owner = std::make_unique<platform::TComponent>(nullptr);
    auto* Form = Create<FXForm>(Owner.get());
    Form->SetBounds(40, 40, 400, 300);
    auto* Text = Create<FXTextBox>(Form);
    Text->SetParent(Form);
    Text->SetBounds(20, 60, 200, 30);
    Form->Show();
    const int Dpi = Form->GetPixelsPerInch();
    const int Bar = Form->GetTitlebarHeight(), Left = Text->GetLeft();
    const int Font = Text->TextFont().GetHeight();
    const int CaptionFont = Form->TitleBarControl()->GetFont().GetHeight();
    const int CloseBox = Form->TitleBarControl()->ButtonRect(TTitleBarButton::Close).Width();
    const int NewDpi = Dpi * 2;
    // Stands in for the window rectangle that Windows proposes with the message: same corner,
    // twice the size.
    RECT Suggested{40, 40, 40 + Form->GetWidth() * 2, 40 + Form->GetHeight() * 2};
    // SendMessageW returns only after the form has handled the message, so the checks can follow
    // without pumping. The two words of wParam carry the horizontal and vertical DPI, here equal.
    SendMessageW(Form->Handle(), WM_DPICHANGED, MAKEWPARAM(NewDpi, NewDpi),
                 reinterpret_cast<LPARAM>(&Suggested));
    EXPECT_EQ(Form->GetPixelsPerInch(), NewDpi);
    EXPECT_EQ(Form->GetTitlebarHeight(), Bar * 2);
    EXPECT_EQ(Form->TitleBarControl()->GetHeight(), Bar * 2);
    EXPECT_EQ(Form->TitleBarControl()->GetFont().GetHeight(), CaptionFont * 2);
    EXPECT_EQ(Form->TitleBarControl()->ButtonRect(TTitleBarButton::Close).Width(), CloseBox * 2);
    EXPECT_EQ(Text->GetLeft(), Left * 2);
    EXPECT_EQ(Text->TextFont().GetHeight(), Font * 2);
    RECT Client;
    GetClientRect(Form->Handle(), &Client);
    // The client area is as wide as the whole window, so no side border may take width from it.
    EXPECT_EQ(Client.right, Suggested.right - Suggested.left);
}

TEST(FormDpi, TheTitleBarsIconAndOwnButtonsGrowWithTheDpi) {
    platform::Application().Initialize();
    auto Owner = std::make_unique<platform::TComponent>(nullptr);
    auto* Form = Create<FXForm>(Owner.get());
    Form->SetBounds(40, 40, 500, 300);
    Form->CustomTitleBar().ShowIcon = true;
    TCustomTitleBarPanel* Bar = Form->TitleBarControl();
    // The first button keeps its default width, expected as 46 at 96 DPI; the second sets 60
    // before the form is shown, so that is a design size too.
    Bar->GetCustomButtons()->Add()->SetCaption(L"Help");
    Bar->GetCustomButtons()->Add()->SetWidth(60);
    Form->Show();
    const int Dpi = Form->GetPixelsPerInch();
    // Computes each expected size from its 96 DPI value, so one set of checks serves both DPIs: an
    // icon of 16 is 24 at 144 and 48 at 288.
    auto Check = [&](int At) {
        SCOPED_TRACE(At);
        EXPECT_EQ(Bar->IconRect().Width(), MulDiv(16, At, 96));
        EXPECT_EQ(Bar->IconRect().Height(), MulDiv(16, At, 96));
        EXPECT_EQ(Bar->IconRect().Left, MulDiv(10, At, 96));
        EXPECT_EQ(Bar->CustomButtonRect(0).Width(), MulDiv(46, At, 96));
        EXPECT_EQ(Bar->CustomButtonRect(1).Width(), MulDiv(60, At, 96));
        // The last custom button ends exactly where the minimise button starts, with no gap or
        // overlap after rounding.
        EXPECT_EQ(Bar->CustomButtonRect(1).Right, Bar->ButtonRect(TTitleBarButton::Minimize).Left);
        EXPECT_EQ(Bar->CustomButtonRect(0).Height(), Form->GetTitlebarHeight());
    };
    Check(Dpi);
    RECT Suggested{40, 40, 40 + Form->GetWidth() * 2, 40 + Form->GetHeight() * 2};
    SendMessageW(Form->Handle(), WM_DPICHANGED, MAKEWPARAM(Dpi * 2, Dpi * 2),
                 reinterpret_cast<LPARAM>(&Suggested));
    Check(Dpi * 2);
}
