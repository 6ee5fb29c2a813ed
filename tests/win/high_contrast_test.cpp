/*
 * Paints a button, a checked check box and a progress bar in a real window after replacing eight
 * system colours with a black scheme, then compares pixels of their finished frames with that
 * scheme. Each test starts from a shown form that has had time to paint, and switches high
 * contrast either by forcing it on the theme manager or by storing the flags and sending the form
 * the settings message. System colours, stored flags and the theme manager outlive a test, so the
 * fixture puts them back afterwards.
 */
#include <windows.h>

#include "platform/application.h"
#include "tests/win/ui_test_support.h"
#include "toolkit/controls/button.h"
#include "toolkit/controls/check_box.h"
#include "toolkit/controls/progress_bar.h"
#include "toolkit/forms/form.h"
#include "toolkit/forms/smoke.h"
#include "toolkit/theme/theme_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <vector>

using namespace quill;
using platform::Create;
using platform::TComponent;
using testing_support::PumpUntil;

namespace {

// The colours of the "High Contrast Black" scheme, by system colour index.
const std::array<std::pair<int, COLORREF>, 8> BlackScheme = {{
    {COLOR_WINDOW, RGB(0, 0, 0)},
    {COLOR_WINDOWTEXT, RGB(255, 255, 255)},
    {COLOR_BTNFACE, RGB(0, 0, 0)},
    {COLOR_BTNTEXT, RGB(255, 255, 255)},
    {COLOR_HIGHLIGHT, RGB(26, 235, 255)},
    {COLOR_HIGHLIGHTTEXT, RGB(0, 0, 0)},
    {COLOR_GRAYTEXT, RGB(63, 242, 63)},
    {COLOR_HOTLIGHT, RGB(255, 255, 0)},
}};

constexpr const wchar_t* HighContrastKey = L"Control Panel\\Accessibility\\HighContrast";

// SetSysColors changes the colour for the whole session, not just this process. The assertion
// returns from this helper alone, so after a failure the calling loop still goes on to the next
// colour.
void SetSystemColour(int Index, COLORREF Value) {
    ASSERT_TRUE(SetSysColors(1, &Index, &Value));
}

// The flags are stored as decimal text whose lowest bit means "on": 127 is odd and switches high
// contrast on, 126 switches it off. The size is in bytes and includes the terminating null, so
// three digits take (3 + 1) * 2 = 8.
void StoreHighContrastFlags(const wchar_t* Flags) {
    RegSetKeyValueW(HKEY_CURRENT_USER, HighContrastKey, L"Flags", REG_SZ, Flags,
                    static_cast<DWORD>((wcslen(Flags) + 1) * sizeof(wchar_t)));
}

// Reads a control's last finished frame.
template <class T>
class TRead : public T {
public:
    using T::T;
    // The mask keeps the three colour bytes. Outside the bitmap GetPixel returns CLR_INVALID,
    // which the mask would turn into white, so X and Y must lie inside the frame.
    TColor Pixel(int X, int Y) {
        return GetPixel(this->FrontBuffer().GetCanvas().GetHandle(), X, Y) & 0xFFFFFF;
    }
    // Row by row, so pixel (X, Y) sits at Y * width + X. Comparing two frames therefore compares
    // both size and position.
    std::vector<TColor> Frame() {
        std::vector<TColor> All;
        for (int Y = 0; Y < this->GetHeight(); ++Y)
            for (int X = 0; X < this->GetWidth(); ++X)
                All.push_back(Pixel(X, Y));
        return All;
    }
    // The share of the frame painted exactly in one of Colours (edges of text and rounded
    // corners are blends).
    double ShareIn(const std::set<TColor>& Colours) {
        const std::vector<TColor> All = Frame();
        int In = 0;
        for (TColor C : All)
            In += Colours.count(C) != 0;
        // A control without area gives 0.0 / 0.0, a NaN, which fails the >= checks instead of
        // passing them.
        return double(In) / double(All.size());
    }
    int Count(TColor Colour) {
        int N = 0;
        for (TColor C : Frame())
            N += C == Colour;
        return N;
    }
};

class HighContrast : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Application().Initialize();
        for (auto [Index, Value] : BlackScheme) {
            // The old colour has to be read before the next line overwrites it, or TearDown would
            // restore the black scheme.
            Saved.push_back({Index, GetSysColor(Index)});
            SetSystemColour(Index, Value);
        }
        Form = Create<FXForm>(Owner.get());
        Form->SetBounds(40, 40, 420, 260);
        Button = Create<TRead<FXButton>>(Form);
        Button->SetParent(Form);
        Button->SetBounds(20, 60, 140, 35);
        Box = Create<TRead<FXCheckBox>>(Form);
        Box->SetChecked(true);
        Box->SetParent(Form);
        Box->SetBounds(20, 110, 200, 30);
        Bar = Create<TRead<FXProgress>>(Form);
        Bar->SetAnimations(false);
        Bar->SetValue(50);
        Bar->SetParent(Form);
        Bar->SetBounds(20, 160, 300, 20);
        Form->Show();
        Settle();
    }
    void TearDown() override {
        // The controls go before the colours and the setting change back, so they do not react to
        // the restoring. Form, Button, Box and Bar must not be used after this.
        Owner.reset();
        // The stored setting goes first, so that following the system again means "off".
        RegDeleteKeyValueW(HKEY_CURRENT_USER, HighContrastKey, L"Flags");
        ThemeManager->ForceHighContrast(std::nullopt);
        for (auto [Index, Value] : Saved)
            SetSystemColour(Index, Value);
    }
    static void Settle() {
        // The condition is never met, so the pump runs for its full limit and pending paints and
        // animations get their time.
        PumpUntil([] { return false; }, 300);
    }
    // The set merges equal entries: three blacks and two whites leave five distinct colours out of
    // eight.
    static std::set<TColor> Scheme() {
        std::set<TColor> All;
        for (auto [Index, Value] : BlackScheme)
            All.insert(Value);
        return All;
    }
    // The colour of the first pixel of the button's middle row that is not the window's.
    TColor ButtonEdge() {
        for (int X = 0; X < Button->GetWidth() / 2; ++X)
            if (Button->Pixel(X, Button->GetHeight() / 2) != RGB(0, 0, 0))
                return Button->Pixel(X, Button->GetHeight() / 2);
        // Black here means that no edge was found, which fails the tests that expect a white one.
        return RGB(0, 0, 0);
    }

    std::vector<std::pair<int, COLORREF>> Saved;
    std::unique_ptr<TComponent> Owner = std::make_unique<TComponent>(nullptr);
    FXForm* Form = nullptr;
    TRead<FXButton>* Button = nullptr;
    TRead<FXCheckBox>* Box = nullptr;
    TRead<FXProgress>* Bar = nullptr;
};

} // namespace

TEST_F(HighContrast, ControlsPaintInSystemColoursWithEdgesAndTurningItOffRestoresTheLook) {
    // SetUp has already replaced the system colours, so these frames show the ordinary look with
    // the black scheme in place but nothing forced yet. The end of the test compares with them
    // pixel by pixel.
    const std::vector<TColor> Normal[] = {Button->Frame(), Box->Frame(), Bar->Frame()};

    ThemeManager->ForceHighContrast(true);
    Settle();
    EXPECT_TRUE(ThemeManager->GetHighContrast());
    EXPECT_EQ(Form->GetColor(), RGB(0, 0, 0));
    EXPECT_GE(Button->ShareIn(Scheme()), 0.9);
    EXPECT_GE(Box->ShareIn(Scheme()), 0.9);
    EXPECT_GE(Bar->ShareIn(Scheme()), 0.9);
    // Face and window are both black: only the border in the button text shows the edge.
    EXPECT_EQ(ButtonEdge(), RGB(255, 255, 255));
    EXPECT_EQ(Button->Pixel(12, Button->GetHeight() / 2), RGB(0, 0, 0)) << "the face";
    EXPECT_GT(Box->Count(RGB(26, 235, 255)), 40) << "the checked box in the highlight";
    EXPECT_GT(Bar->Count(RGB(26, 235, 255)), 100) << "the done part in the highlight";
    EXPECT_GT(Bar->Count(RGB(255, 255, 255)), 100) << "the track in the window text";

    // Under the pointer the button shows the highlight at once, without a blend on the way.
    SendMessageW(Button->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(70, 17));
    // There is no Settle before this read: SendMessageW returns once the message is handled, so a
    // blend still under way would fail the exact comparison.
    EXPECT_EQ(Button->Pixel(12, Button->GetHeight() / 2), RGB(26, 235, 255));
    // The pointer has to leave again, or the hover look would spoil the comparison with the normal
    // frames below.
    SendMessageW(Button->Handle(), WM_MOUSELEAVE, 0, 0);
    Settle();

    ThemeManager->ForceHighContrast(false);
    Settle();
    EXPECT_EQ(Button->Frame(), Normal[0]);
    EXPECT_EQ(Box->Frame(), Normal[1]);
    EXPECT_EQ(Bar->Frame(), Normal[2]);
}

TEST_F(HighContrast, FollowsTheSettingAndTheSystemColoursAsTheSystemReportsThem) {
    // Wine keeps no high-contrast state: the stored setting and the message stand in for it.
    StoreHighContrastFlags(L"127");
    SendMessageW(Form->Handle(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    EXPECT_TRUE(ThemeManager->GetHighContrast());
    Settle();
    EXPECT_EQ(ButtonEdge(), RGB(255, 255, 255));

    // A new colour reaches every window as WM_SYSCOLORCHANGE.
    SetSystemColour(COLOR_HIGHLIGHT, RGB(255, 0, 255));
    Settle();
    EXPECT_EQ(ThemeManager->HighContrastColors().Highlight, RGB(255, 0, 255));
    EXPECT_GT(Bar->Count(RGB(255, 0, 255)), 100);
    // No pixel may keep the old highlight, which shows that the bar was repainted as a whole with
    // the new colour.
    EXPECT_EQ(Bar->Count(RGB(26, 235, 255)), 0);

    StoreHighContrastFlags(L"126");
    SendMessageW(Form->Handle(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    EXPECT_FALSE(ThemeManager->GetHighContrast());
    Settle();
    EXPECT_EQ(Form->GetColor(), ThemeManager->GetDarkTheme() ? 0x202020u : 0xF3F3F3u);
}

TEST_F(HighContrast, TheFormDrawsNoCrossFadeNoDimmingAndNoSeeThroughWindow) {
    // Fading is allowed explicitly, so that zero fade steps can only come from high contrast and
    // not from a switched-off animation.
    Form->SetAllowThemeChangeAnimation(true);
    ThemeManager->ForceHighContrast(true);
    EXPECT_EQ(Form->LastFadeSteps(), 0) << "the background changed, yet it did not fade";
    EXPECT_EQ(GetWindowLongPtrW(Form->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    EXPECT_EQ(Form->CustomTitleBar().Colors.ButtonHoverBackgroundColor, RGB(26, 235, 255));
    EXPECT_EQ(Form->CustomTitleBar().Colors.ForegroundColor, RGB(255, 255, 255));

    Form->SetSmokeEffect(true);
    EXPECT_TRUE(Form->Smoke()->GetVisible()) << "it still takes the clicks";
    EXPECT_EQ(Form->Smoke()->GetAlphaBlendValue(), 0);
    Form->SetSmokeEffect(false);
    EXPECT_FALSE(Form->Smoke()->GetVisible());

    ThemeManager->ForceHighContrast(false);
    EXPECT_NE(GetWindowLongPtrW(Form->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED, 0) << "Mica is back";
}
