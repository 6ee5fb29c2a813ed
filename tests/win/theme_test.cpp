/*
 * Drives the process-wide ThemeManager through values in the current user's registry and checks
 * what reaches palettes, forms and controls. A theme test writes a value, pumps messages until the
 * manager's poll picks it up, then reads colors and the update counts of live forms. Registry and
 * manager are shared between tests, so the order matters: fixtures settle both before a test and
 * reset them after it. Further tests call the system helpers for wheel, file size and screen
 * capture directly. The last group swaps the manager's dialog callbacks for recorders and follows
 * an error to the dialog, the clipboard, the halt or the plain error box.
 */
#include <windows.h>

#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/forms.h"
#include "tests/win/test_boundary.h"
#include "tests/win/ui_test_support.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/theme/theme_manager.h"
#include "toolkit/theme/theme_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>

using namespace quill;
using testing_support::PumpUntil;
using testing_support::TErrorCatcher;

namespace {

constexpr const wchar_t* PERSONALIZE =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t* DWM = L"Software\\Microsoft\\Windows\\DWM";
constexpr const wchar_t* DESKTOP = L"Control Panel\\Desktop";

// The key is created when it is absent, so a test does not depend on what the user profile already
// holds. ASSERT_EQ returns from this helper only: a failure is recorded, but a calling test body
// runs on.
void WriteDWord(const wchar_t* Key, const wchar_t* Name, DWORD Value) {
    HKEY Handle;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Key, 0, nullptr, 0, KEY_WRITE, nullptr, &Handle,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(Handle, Name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&Value),
                   sizeof(Value));
    RegCloseKey(Handle);
}

void WriteString(const wchar_t* Key, const wchar_t* Name, const std::wstring& Value) {
    HKEY Handle;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Key, 0, nullptr, 0, KEY_WRITE, nullptr, &Handle,
                              nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and includes the terminating null, as REG_SZ expects: "5" is (1 + 1) *
    // 2 = 4 bytes.
    RegSetValueExW(Handle, Name, 0, REG_SZ, reinterpret_cast<const BYTE*>(Value.c_str()),
                   static_cast<DWORD>((Value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(Handle);
}

// A missing key or value is passed over quietly, so teardown can call this whether or not the test
// wrote the value.
void DeleteValue(const wchar_t* Key, const wchar_t* Name) {
    HKEY Handle;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Key, 0, KEY_WRITE, &Handle) == ERROR_SUCCESS) {
        RegDeleteValueW(Handle, Name);
        RegCloseKey(Handle);
    }
}

// How long the shared pump took until Done held; nothing if it never did within Limit ms.
template <typename F>
std::optional<std::chrono::milliseconds> TimedPump(F Done, DWORD Limit) {
    // The steady clock cannot jump when the system time is adjusted, which would spoil the
    // measurement.
    const auto Start = std::chrono::steady_clock::now();
    if (!testing_support::PumpUntil(Done, Limit))
        return std::nullopt;
    // The cast truncates, so 200.9 ms is reported as 200 and still meets a bound of 200.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 Start);
}

// A form of the application that counts the re-themes it is asked for.
struct CountingForm : platform::TForm, IFXComponent {
    explicit CountingForm(platform::TComponent* AOwner) : platform::TForm(AOwner) {}
    int Updates = 0;
    // The two kinds of call add different amounts, so one number tells them apart: 1 is a single
    // re-theme with children, 2 is two of them, and 101 is one of each kind.
    void UpdateTheme(bool UpdateChildren) override { Updates += UpdateChildren ? 1 : 100; }
};

// Starts each test in Auto mode with a light theme and a live form whose count is zero. TearDown
// brings the shared manager and the registry values back to fixed defaults, not to what the user
// had before.
class ThemeManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry is made light before Auto is chosen, so that a poll finds nothing to
        // change. The detour through ForceLight is needed because Auto by itself keeps the current
        // theme until the next tick; coming straight from a dark test, the fixture would start
        // dark.
        WriteDWord(PERSONALIZE, L"AppsUseLightTheme", 1);
        ThemeManager->SetDarkThemeMode(FXDarkSetting::ForceLight);
        ThemeManager->SetDarkThemeMode(FXDarkSetting::Auto);
        Form = platform::Create<CountingForm>(&platform::Application());
        // The count starts here, so updates from creating the form do not show up in the tests'
        // numbers.
        Form->Updates = 0;
    }
    void TearDown() override {
        // The application owns the form, so it would outlive the test and go on being re-themed
        // unless it is freed here. It goes first, before the mode changes below.
        platform::Application().FreeComponent(Form);
        ThemeManager->SetDarkThemeMode(FXDarkSetting::ForceLight);
        ThemeManager->SetDarkThemeMode(FXDarkSetting::Auto);
        // Setting an accent by hand turns the automatic accent off, so it has to be turned on
        // again for the tests that follow.
        ThemeManager->SetAutoAccentColor(true);
        WriteDWord(PERSONALIZE, L"AppsUseLightTheme", 1);
        DeleteValue(DWM, L"AccentColor");
        DeleteValue(DESKTOP, L"WheelScrollLines");
    }
    CountingForm* Form = nullptr;
};

} // namespace

// Wall-clock bounds: run alone, away from the other tests' load.
using ThemeManagerTiming = ThemeManagerTest;

TEST_F(ThemeManagerTiming, SystemSwitchToDarkIsNoticedWithinAPoll) {
    // Without a light start the wait below would end at once and the measured time would mean
    // nothing.
    ASSERT_FALSE(ThemeManager->GetDarkTheme());
    WriteDWord(PERSONALIZE, L"AppsUseLightTheme", 0);
    // The wait allows 1000 ms although the bound is 200, so a slow switch is reported with its
    // real time and a missing one as never noticed.
    const auto Took = TimedPump([] { return ThemeManager->GetDarkTheme(); }, 1000);
    ASSERT_TRUE(Took.has_value()) << "the switch went unnoticed";
    EXPECT_LE(Took->count(), 200);
    RecordProperty("NoticedAfterMs", static_cast<int>(Took->count()));
    // Exactly 1 means one call with UpdateChildren set. A repeated call would give 2, and one
    // without the children would add 100.
    EXPECT_EQ(Form->Updates, 1) << "every form is told once, with its children";
    EXPECT_EQ(ThemeManager->SystemColor->GetBackGround(), 0x202020u);
    EXPECT_EQ(ThemeManager->SystemColor->GetBackGroundInterior(), 0x2B2B2Bu);
    EXPECT_EQ(ThemeManager->GetThemePrimaryColor(), 0u);
    EXPECT_EQ(FXCompleteColorSets().GetRoleColor(3), 0x2B2B2Bu)
        << "role colors follow the theme in force";

    // The way back goes through the poll as well, which shows that it keeps running after its
    // first change.
    WriteDWord(PERSONALIZE, L"AppsUseLightTheme", 1);
    ASSERT_TRUE(PumpUntil([] { return !ThemeManager->GetDarkTheme(); }, 1000));
    EXPECT_EQ(ThemeManager->SystemColor->GetBackGround(), 0xF3F3F3u);
}

namespace {

// A control that takes its colour from the theme in force, as every toolkit control does.
class TThemedProbe : public FXWindowsControl {
public:
    using FXWindowsControl::FXWindowsControl;
    // Reads the control's own buffer instead of the screen, so a window lying over the form cannot
    // disturb the result. The mask clears the high byte; a failed GetPixel gives 0xFFFFFFFF and so
    // 0xFFFFFF, which matches neither background the test looks for.
    TColor Pixel() { return GetPixel(FrontBuffer().GetCanvas().GetHandle(), 4, 4) & 0xFFFFFF; }

protected:
    // The color is fetched at the moment of the call, so the control stays in the old one until
    // UpdateColors runs again after a theme change.
    void UpdateColors() override { SetColor(ThemeManager->SystemColor->GetBackGround()); }
    void PaintBuffer() override {
        // The background goes in before the base paints, so the color set in UpdateColors is what
        // Pixel finds near the corner.
        PaintBackground(true);
        FXWindowsControl::PaintBuffer();
    }
};

// A form that hands its re-themes on to its toolkit children.
struct TThemedForm : platform::TForm, IFXComponent {
    using platform::TForm::TForm;
    void UpdateTheme(bool UpdateChildren) override {
        if (!UpdateChildren)
            return;
        // Goes through the form's direct children; those that are not IFXComponent are skipped by
        // the cast. A call without UpdateChildren stops before this loop.
        for (int i = 0; i < ControlCount(); ++i)
            if (auto* Child = dynamic_cast<IFXComponent*>(Controls(i)))
                Child->UpdateTheme(true);
    }
};

} // namespace

// Waits for a painted pixel rather than for GetDarkTheme, so the whole path has to work: the poll,
// the form's UpdateTheme, the child's colors and its repaint.
TEST_F(ThemeManagerTiming, SystemSwitchRepaintsAShownFormsControlsDark) {
    auto* Shown = platform::Create<TThemedForm>(&platform::Application());
    Shown->SetBounds(10, 10, 200, 120);
    auto* Probe = platform::Create<TThemedProbe>(Shown);
    Probe->SetParent(Shown);
    Probe->SetBounds(10, 10, 80, 40);
    Shown->Show();
    // Gives the probe the light color first. The check after it rules out a probe that is dark
    // already, which would satisfy the wait without any switch.
    Probe->UpdateTheme(true);
    ASSERT_EQ(Probe->Pixel(), 0xF3F3F3u) << "light before the switch";

    WriteDWord(PERSONALIZE, L"AppsUseLightTheme", 0);
    const auto Took = TimedPump([Probe] { return Probe->Pixel() == 0x202020u; }, 1000);
    // Freed before the assertion, because a failing ASSERT leaves the test and the application
    // would keep the form. The probe goes with it, so its pointer must not be used from here on.
    platform::Application().FreeComponent(Shown);
    ASSERT_TRUE(Took.has_value()) << "the control never repainted dark";
    EXPECT_LE(Took->count(), 200);
}

namespace {

struct TFailingForm : platform::TForm, IFXComponent {
    using platform::TForm::TForm;
    // Stands for a form whose re-theme goes wrong: the error leaves UpdateTheme in the middle of
    // the manager's round over the forms.
    void UpdateTheme(bool) override { throw std::runtime_error("re-theme failed"); }
};

} // namespace

TEST_F(ThemeManagerTest, APollReThemeErrorReachesTheHandlerAndTheLaterFormsAreReThemed) {
    TErrorCatcher Errors;
    // Outside owns both forms and is destroyed when the test body ends, before TearDown changes
    // modes. If the failing form lived longer, it would throw again there.
    platform::TComponent Outside(nullptr);
    // The order of creation matters: the fixture's form comes before the failing one and Later
    // after it, so there is a witness on each side of the error.
    platform::Create<TFailingForm>(&Outside);
    auto* Later = platform::Create<CountingForm>(&Outside);
    WriteDWord(PERSONALIZE, L"AppsUseLightTheme", 0);
    ASSERT_TRUE(PumpUntil([] { return ThemeManager->GetDarkTheme(); }, 1000));
    // Comparing the whole list also proves that the failing form was asked once, since a second
    // try would add a second message.
    EXPECT_EQ(Errors.Messages, std::vector<std::wstring>{L"re-theme failed"});
    EXPECT_EQ(Form->Updates, 1);
    EXPECT_EQ(Later->Updates, 1) << "a form after the failing one, owned by another component";
}

TEST_F(ThemeManagerTest, EveryLiveFormIsToldWhoeverOwnsIt) {
    // This form has no owner at all, so it can be told only if the manager finds forms by some way
    // other than the application's components.
    auto Lone = std::make_unique<CountingForm>(nullptr);
    platform::TComponent Outside(nullptr);
    // A freed form leaves the list: telling it would touch freed memory.
    Outside.FreeComponent(platform::Create<CountingForm>(&Outside));
    // A forced mode re-themes the forms within the call, so the counts are read without pumping
    // messages.
    ThemeManager->SetDarkThemeMode(FXDarkSetting::ForceDark);
    EXPECT_EQ(Lone->Updates, 1);
    EXPECT_EQ(Form->Updates, 1);
}

TEST_F(ThemeManagerTest, ForcedModesIgnoreTheSystem) {
    ThemeManager->SetDarkThemeMode(FXDarkSetting::ForceLight);
    WriteDWord(PERSONALIZE, L"AppsUseLightTheme", 0);
    // This wait is meant to run out. Its 350 ms are well above the 200 ms within which the timing
    // test expects a poll to notice a change, so a manager that still followed the system would be
    // caught.
    EXPECT_FALSE(PumpUntil([] { return ThemeManager->GetDarkTheme(); }, 350));
    ThemeManager->SetDarkThemeMode(FXDarkSetting::ForceDark);
    EXPECT_TRUE(ThemeManager->GetDarkTheme());
    // The system is light again while the dark mode is forced. This value stays in place and is
    // what the poll finds once Auto is chosen below.
    WriteDWord(PERSONALIZE, L"AppsUseLightTheme", 1);
    EXPECT_FALSE(PumpUntil([] { return !ThemeManager->GetDarkTheme(); }, 350));
    // Back to Auto: the next tick reads the system.
    ThemeManager->SetDarkThemeMode(FXDarkSetting::Auto);
    EXPECT_TRUE(ThemeManager->GetDarkTheme());
    EXPECT_TRUE(PumpUntil([] { return !ThemeManager->GetDarkTheme(); }, 1000));
}

TEST_F(ThemeManagerTest, AccentFromTheSystemAndByHand) {
    DeleteValue(DWM, L"AccentColor");
    // With no registry value the light and the dark accent each have a built-in default.
    EXPECT_EQ(GetSystemAccentColor(false), 0xD77800u);
    EXPECT_EQ(GetSystemAccentColor(true), 0xFFAA32u);
    // The stored value carries an alpha byte, which is cut off: 0xFFD47800 is read as 0xD47800.
    // The dark accent does not follow the value and stays at its default.
    WriteDWord(DWM, L"AccentColor", 0xFFD47800);
    EXPECT_EQ(GetSystemAccentColor(false), 0xD47800u);
    EXPECT_EQ(GetSystemAccentColor(true), 0xFFAA32u);
    WriteDWord(DWM, L"AccentColor", 0x00123456);
    EXPECT_EQ(GetSystemAccentColor(false), 0x123456u) << "values without alpha stay as they are";

    ThemeManager->SetAccentColor(0x0000FF);
    EXPECT_FALSE(ThemeManager->GetAutoAccentColor());
    EXPECT_EQ(ThemeManager->SystemColor->GetAccent(), 0x0000FFu);
    EXPECT_EQ(ThemeManager->SystemColorSet->GetAccent(), 0x0000FFu);
    EXPECT_EQ(ThemeManager->SystemGrayControl->GetAccent(), 0x0000FFu);
    // Hover and press shift each channel by 0x19 and stop at the ends of the range. From 0x0000FF,
    // hover lifts the zeros to 0x19 and leaves FF alone, giving 0x1919FF; press takes FF down to
    // E6 and leaves the zeros, giving 0x0000E6.
    EXPECT_EQ(ThemeManager->SystemAccentInteractStates->GetHover(), 0x1919FFu);
    EXPECT_EQ(ThemeManager->SystemAccentInteractStates->GetPress(), 0x0000E6u);
    ThemeManager->SetAutoAccentColor(true);
    // The registry still holds 0x123456 from above. In the light theme the manager uses it
    // lightened by 50, not as it is stored.
    EXPECT_EQ(ThemeManager->GetAccentColor(), ChangeColorLight(0x123456, 50)) << "reloaded at once";

    FXCompleteColorSet Draw;
    // A color set owned by the caller receives the same accent and light colors as the manager's
    // own sets.
    ThemeManager->LoadColorSet(Draw);
    EXPECT_EQ(Draw.GetAccent(), ThemeManager->GetAccentColor());
    EXPECT_EQ(Draw.GetBackGroundInterior(), 0xFBFBFBu);
}

TEST_F(ThemeManagerTest, MeasuredUpdatesAtMostOncePerSecond) {
    // A full update starts the one-second window, so the measured call right after it falls inside
    // the window and is dropped.
    ThemeManager->UpdateSettings();
    Form->Updates = 0;
    ThemeManager->MeasuredUpdateSettings();
    EXPECT_EQ(Form->Updates, 0);
    // Sleep lets the second run out without pumping messages, so no timer tick can add an update
    // of its own. Of the two calls that follow, the first goes through and opens a new window, and
    // the second is dropped: one update in all.
    Sleep(1010);
    ThemeManager->MeasuredUpdateSettings();
    ThemeManager->MeasuredUpdateSettings();
    EXPECT_EQ(Form->Updates, 1);
}

// The manager is shared by the whole process, so these defaults hold only as long as each test
// that changes a setting puts it back.
TEST_F(ThemeManagerTest, DefaultsAfterStart) {
    EXPECT_FALSE(ThemeManager->GetDesigning());
    EXPECT_EQ(ThemeManager->GetFormFont(), L"Segoe UI");
    EXPECT_EQ(ThemeManager->GetFormFontHeight(), 22);
    EXPECT_EQ(ThemeManager->GetLargeFontHeight(), -20);
    EXPECT_EQ(ThemeManager->GetIconFont(), L"") << "Wine installs neither icon font";
    EXPECT_TRUE(ThemeManager->GetHandleApplicationExceptions());
    EXPECT_TRUE(ThemeManager->GetExceptionDisplayHalt());
    EXPECT_EQ(ThemeManager->FSystemToolTip->GetDarkBackGroundInterior(), 0x2B2B2Bu);
    // System colors resolve through GetSysColor before arithmetic.
    EXPECT_EQ(ChangeColorLight(0xFF000000 | COLOR_WINDOW, 0), GetSysColor(COLOR_WINDOW));
}

TEST_F(ThemeManagerTest, PublishedSettingsByNameAndAssign) {
    // Takes a reference to the manager behind the global's arrow operator, since the property
    // functions and Assign work on the object itself.
    FXThemeManager& Manager = *ThemeManager.operator->();
    using platform::GetPropValue;
    using platform::SetPropValue;
    using platform::TPropValue;
    // Integer properties travel as long long, hence the LL suffix: the comparison is with a
    // TPropValue that holds that type.
    EXPECT_EQ(GetPropValue(Manager, L"FormFontHeight"), TPropValue(22LL));
    EXPECT_EQ(GetPropValue(Manager, L"Designing"), TPropValue(false));
    EXPECT_FALSE(SetPropValue(Manager, L"Designing", true)) << "read only";

    EXPECT_TRUE(
        SetPropValue(Manager, L"DarkThemeMode", static_cast<long long>(FXDarkSetting::ForceDark)));
    EXPECT_TRUE(Manager.GetDarkTheme());
    EXPECT_GT(Form->Updates, 0) << "the forms are re-themed";
    // The result is true because the property exists and can be written, even though the setter
    // ignores 7 and the mode stays ForceDark. Success here does not mean that the value was taken.
    EXPECT_TRUE(SetPropValue(Manager, L"DarkThemeMode", 7LL));
    EXPECT_EQ(Manager.GetDarkThemeMode(), FXDarkSetting::ForceDark) << "no such mode";
    // Writing by name has the same effects as SetAccentColor: the automatic accent goes off and
    // the palette changes.
    EXPECT_TRUE(SetPropValue(Manager, L"AccentColor", 0x0000FFLL));
    EXPECT_EQ(GetPropValue(Manager, L"AutoAccentColor"), TPropValue(false));
    EXPECT_EQ(Manager.SystemColor->GetAccent(), 0x0000FFu);
    EXPECT_TRUE(SetPropValue(Manager, L"ExceptionDisplayHalt", false));
    EXPECT_TRUE(SetPropValue(Manager, L"FormFont", std::wstring(L"Tahoma")));
    EXPECT_TRUE(SetPropValue(Manager, L"LargeFontHeight", -30LL));
    EXPECT_EQ(Manager.GetFormFont(), L"Tahoma");
    EXPECT_EQ(Manager.GetLargeFontHeight(), -30);

    {
        // A second manager, separate from the global one. The inner block ends its life before the
        // shared settings are put back below.
        FXThemeManager Copy;
        Copy.Assign(&Manager);
        EXPECT_TRUE(Copy.GetDarkTheme());
        EXPECT_EQ(Copy.GetDarkThemeMode(), FXDarkSetting::ForceDark);
        EXPECT_FALSE(Copy.GetAutoAccentColor());
        EXPECT_EQ(Copy.GetAccentColor(), 0x0000FFu);
        EXPECT_EQ(Copy.SystemColor->GetAccent(), 0x0000FFu) << "the palette follows";
        EXPECT_EQ(Copy.SystemColor->GetBackGround(), 0x202020u);
        EXPECT_FALSE(Copy.GetExceptionDisplayHalt());
        EXPECT_EQ(Copy.GetFormFont(), L"Tahoma") << "not reloaded by the accent copied after it";
        EXPECT_EQ(Copy.GetLargeFontHeight(), -30);
        // A source of an unrelated class is refused with an exception instead of being copied in
        // part.
        FXColorSets Foreign;
        EXPECT_THROW(Copy.Assign(&Foreign), platform::EConvertError);
    }
    // The fixture's TearDown resets neither the halt flag nor the fonts, so they are put back
    // here; DefaultsAfterStart relies on both.
    Manager.SetExceptionDisplayHalt(true);
    Manager.LoadFontSettings();
}

TEST(SystemSettings, WheelLines) {
    const struct {
        const wchar_t* Text;
        int Expected;
    } Cases[] = {{L"5", 5}, {L"-1", -1}, {L"abc", 3}, {L"", 3}, {L"4x", 3}};
    // Text that is not entirely a number falls back to 3 lines, so "4x" gives 3 and not 4. The
    // value -1 is kept, as it stands for scrolling by a page.
    for (const auto& C : Cases) {
        WriteString(DESKTOP, L"WheelScrollLines", C.Text);
        EXPECT_EQ(GetWheelScrollLines(), C.Expected) << C.Text;
    }
    WriteString(DESKTOP, L"WheelScrollLines", L"-1");
    // With -1 one notch of 120 moves a whole page, here 400. The sign turns round: a positive
    // wheel delta gives a negative amount.
    EXPECT_EQ(GetWheelScrollAmount(120, 400), -400);
    EXPECT_EQ(GetWheelScrollAmount(-120, 400), 400);
    DeleteValue(DESKTOP, L"WheelScrollLines");
    // Without the value the default of 3 lines applies, and one notch moves 75, which is 25 a
    // line.
    EXPECT_EQ(GetWheelScrollAmount(120, 400), -75);
    EXPECT_EQ(GetWheelScrollAmount(-120, 400), 75);
    EXPECT_EQ(GetWheelScrollAmount(0, 400), 0);
}

TEST(SystemSettings, VersionAndFileSize) {
    EXPECT_GE(GetWindowsVersion(), 6.0f);
    wchar_t Temp[MAX_PATH];
    GetTempPathW(MAX_PATH, Temp);
    const std::wstring Name = std::wstring(Temp) + L"theme_size_test.bin";
    { std::ofstream(Name.c_str(), std::ios::binary) << std::string(1234, 'x'); }
    // The stream was a temporary and is closed by now, so its 1234 bytes have been written out
    // when the size is read.
    EXPECT_EQ(GetFileSizeOf(Name), 1234);
    DeleteFileW(Name.c_str());
    // A missing file gives -1, which cannot be taken for the 0 of an empty one.
    EXPECT_EQ(GetFileSizeOf(Name), -1);
}

TEST(SystemSettings, CapturesOfTheScreenAndAWindow) {
    platform::TBitmap Screen;
    // Index -1 captures the primary screen, whose size the two system metrics report.
    CaptureMonitor(Screen, -1);
    EXPECT_EQ(Screen.GetWidth(), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(Screen.GetHeight(), GetSystemMetrics(SM_CYSCREEN));
    // The bitmap still holds the first capture, so this also shows that an unknown monitor empties
    // it rather than leaving the old picture.
    CaptureMonitor(Screen, 99);
    EXPECT_TRUE(Screen.GetEmpty()) << "no such monitor";

    // A red window: its capture holds its size and its color.
    HWND Window =
        CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"Theme capture target", WS_POPUP | WS_VISIBLE,
                        10, 10, 120, 70, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(Window, nullptr);
    // Pending painting is done first; otherwise the window could paint itself over the red fill
    // afterwards.
    UpdateWindow(Window);
    HDC DC = GetWindowDC(Window);
    RECT All{0, 0, 120, 70};
    // A COLORREF keeps red in its lowest byte, so 0x0000FF is pure red.
    HBRUSH Red = CreateSolidBrush(0x0000FF);
    FillRect(DC, &All, Red);
    DeleteObject(Red);
    ReleaseDC(Window, DC);
    // GDI may hold drawing calls back in a batch. The flush makes sure the fill is done before the
    // capture reads the window.
    GdiFlush();
    auto Shot = CaptureWindow(L"Theme capture target");
    ASSERT_NE(Shot, nullptr);
    EXPECT_EQ(Shot->GetWidth(), 120);
    EXPECT_EQ(Shot->GetHeight(), 70);
    EXPECT_EQ(Shot->GetCanvas().GetPixel(60, 35), 0x0000FFu);
    DestroyWindow(Window);
    EXPECT_EQ(CaptureWindow(L"No window has this title 7f3a"), nullptr);
}

namespace {

// Replaces the manager's three dialog callbacks with recorders, so no real dialog opens and waits
// for a click. The members below are initialized before SetUp runs, and so they save the original
// callbacks in time.
struct ErrorDialogFixture : ::testing::Test {
    // The callbacks below capture the fixture, so the global manager gets its own back.
    decltype(ThemeManager->ErrorDialog) SavedDialog = ThemeManager->ErrorDialog;
    decltype(ThemeManager->ConfirmDialog) SavedConfirm = ThemeManager->ConfirmDialog;
    decltype(ThemeManager->ErrorBox) SavedBox = ThemeManager->ErrorBox;
    std::vector<std::vector<std::wstring>> Shown;
    std::wstring Title, Text, Box;
    // The index of the button that the dialog reports as pressed: 0 is Close, 1 is Copy and 2 is
    // Halt.
    int Answer = 0;
    bool Confirm = false;
    bool Throw = false;
    int Confirmations = 0;

    void SetUp() override {
        ThemeManager->ErrorDialog = [this](const std::wstring& T, const std::wstring& M,
                                           const std::vector<FXErrorDialogButton>& Buttons) {
            // Thrown before anything is recorded, so a failed dialog leaves Title, Text and Shown
            // as they were.
            if (Throw)
                throw std::runtime_error("no dialog today");
            Title = T;
            Text = M;
            std::vector<std::wstring> Captions;
            for (const auto& B : Buttons)
                Captions.push_back(B.Caption);
            Shown.push_back(Captions);
            return Answer;
        };
        ThemeManager->ConfirmDialog = [this](const std::wstring&, const std::wstring&) {
            ++Confirmations;
            return Confirm;
        };
        ThemeManager->ErrorBox = [this](const std::wstring& M) { Box = M; };
    }
    void TearDown() override {
        ThemeManager->SetExceptionDisplayHalt(true);
        ThemeManager->SetHandleApplicationExceptions(true);
        ThemeManager->ErrorDialog = SavedDialog;
        ThemeManager->ConfirmDialog = SavedConfirm;
        ThemeManager->ErrorBox = SavedBox;
    }
};

// Gives an empty string when the clipboard cannot be opened or holds no text. The data handle
// stays the clipboard's property, so it is unlocked but not freed.
std::wstring ClipboardText() {
    std::wstring Result;
    if (OpenClipboard(nullptr)) {
        if (HANDLE Data = GetClipboardData(CF_UNICODETEXT)) {
            Result = static_cast<const wchar_t*>(GlobalLock(Data));
            GlobalUnlock(Data);
        }
        CloseClipboard();
    }
    return Result;
}

} // namespace

TEST_F(ErrorDialogFixture, ButtonsCopyAndHalt) {
    ThemeManager->ShowException(std::runtime_error("Disk on fire"));
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Title, L"Application error");
    EXPECT_EQ(Text, L"Disk on fire");
    EXPECT_EQ(Shown[0], (std::vector<std::wstring>{L"Close", L"Copy", L"Halt"}));

    // Turning the halt display off removes the third button, while the indexes of Close and Copy
    // stay the same.
    ThemeManager->SetExceptionDisplayHalt(false);
    Answer = 1;
    ThemeManager->ShowException(L"Copied message");
    EXPECT_EQ(Shown[1], (std::vector<std::wstring>{L"Close", L"Copy"}));
    EXPECT_EQ(ClipboardText(), L"Copied message");

    ThemeManager->SetExceptionDisplayHalt(true);
    Answer = 2;
    // Halt asks for confirmation first. When that is refused, ShowException simply returns and the
    // process goes on.
    Confirm = false;
    ThemeManager->ShowException(L"Not halted");
    EXPECT_EQ(Confirmations, 1);

    Confirm = true;
    // With this boundary in place the exit arrives as a TProcessExited exception instead of ending
    // the test run. It has to exist before the confirmed halt.
    testing_support::TRecordingBoundary Boundary(L"x.exe", L"x.exe");
    try {
        ThemeManager->ShowException(L"Halted");
        ADD_FAILURE() << "Halt did not end the process";
    } catch (const testing_support::TProcessExited& Exited) {
        EXPECT_EQ(Exited.ExitCode, 1);
    }
}

TEST_F(ErrorDialogFixture, FailingDialogFallsBackToTheErrorBox) {
    Throw = true;
    ThemeManager->ShowException(L"Original");
    // The box reports why the dialog failed, after a fixed heading and a carriage return; the
    // original message does not appear in it.
    EXPECT_EQ(Box, L"Could not display error.\rno dialog today");

    Throw = false;
    // With handling turned off the message goes straight to the error box, and Shown stays empty
    // because the dialog is never recorded.
    ThemeManager->SetHandleApplicationExceptions(false);
    ThemeManager->HandleException(std::make_exception_ptr(std::runtime_error("Plain")));
    EXPECT_EQ(Box, L"Plain");
    EXPECT_TRUE(Shown.empty());
    ThemeManager->SetHandleApplicationExceptions(true);
    // The application hands escaped errors to the theme manager (other tests may have taken
    // the handler away, so it is put back first).
    InstallApplicationErrorHandler();
    // Follows the full route from the application's handler through the manager to the dialog
    // callback.
    platform::Application().HandleException(std::make_exception_ptr(std::runtime_error("Dialog")));
    EXPECT_EQ(Text, L"Dialog");
}
