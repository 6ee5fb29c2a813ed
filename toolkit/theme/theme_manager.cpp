/*
 * Holds the application's theme state and turns a change of theme, accent or high contrast into
 * new palettes and a re-theme of the open forms. Such changes end in UpdateSettings, which reloads
 * the fonts, recomputes the palettes and only then walks the forms, so that they read finished
 * colors. While the mode is Auto, a timer polls the system's light or dark setting. Application
 * exceptions take a separate path, through HandleException to the dialog hooks. FXToolkitScope
 * creates the manager and publishes it through ThemeManager.
 */
#include <windows.h>

#include "toolkit/theme/theme_manager.h"

#include "platform/application.h"
#include "platform/forms.h"
#include "syslib/process_boundary.h"
#include "syslib/utf8.h"
#include "toolkit/theme/theme_change_scope.h"
#include "toolkit/theme/theme_system.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace quill {

namespace {

constexpr UINT MONITOR_INTERVAL = 100;

TColor ResolveSystemColor(int Index) {
    return GetSysColor(Index);
}

// Rethrows to get at the exception, so Error must not be null. Anything not derived from
// std::exception gets the fixed text.
std::wstring MessageOf(std::exception_ptr Error) {
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception& E) {
        return tesk::Widen(E.what());
    } catch (...) {
        return L"Unknown error";
    }
}

void CopyToClipboard(const std::wstring& Text) {
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    // One more for the terminating zero that CF_UNICODETEXT needs: 5 characters take 12 bytes.
    const SIZE_T Bytes = (Text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL Memory = GlobalAlloc(GMEM_MOVEABLE, Bytes)) {
        if (void* Target = GlobalLock(Memory)) {
            memcpy(Target, Text.c_str(), Bytes);
            GlobalUnlock(Memory);
            // On success the system owns the memory, so it is freed here only when the call fails.
            if (!SetClipboardData(CF_UNICODETEXT, Memory))
                GlobalFree(Memory);
        } else {
            GlobalFree(Memory);
        }
    }
    CloseClipboard();
}

// The window the confirmation belongs to: the active one when it is visible.
HWND ActiveVisibleWindow() {
    HWND Active = GetActiveWindow();
    return Active && IsWindowVisible(Active) ? Active : nullptr;
}

void PlatformErrorBox(const std::wstring& Text) {
    // Without an owner window, MB_TASKMODAL still disables the thread's top-level windows while
    // the box is up.
    MessageBoxW(ActiveVisibleWindow(), Text.c_str(), L"Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

bool PlatformConfirm(const std::wstring& Title, const std::wstring& Text) {
    return MessageBoxW(ActiveVisibleWindow(), Text.c_str(), Title.c_str(),
                       MB_YESNO | MB_ICONWARNING) == IDYES;
}

// A task dialog with the buttons as given; a plain message box where comctl32 has none.
int PlatformErrorDialog(const std::wstring& Title, const std::wstring& Text,
                        const std::vector<FXErrorDialogButton>& Buttons) {
    using TTaskDialogIndirect = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
    // Looked up at run time because older comctl32 versions lack the function, and a static import
    // would then keep the program from starting. The library is never released, so the cached
    // pointer stays valid.
    static const auto Show = reinterpret_cast<TTaskDialogIndirect>(reinterpret_cast<void*>(
        GetProcAddress(LoadLibraryW(L"comctl32.dll"), "TaskDialogIndirect")));
    if (Show == nullptr) {
        MessageBoxW(ActiveVisibleWindow(), Text.c_str(), Title.c_str(), MB_OK | MB_ICONERROR);
        // Index 0 is the first button, which ShowException takes as Close.
        return 0;
    }
    std::vector<TASKDIALOG_BUTTON> Items;
    int Default = 0;
    for (std::size_t Index = 0; Index < Buttons.size(); ++Index) {
        // Ids start at 100 to stay clear of standard ones such as IDCANCEL (2). The item keeps
        // only a pointer to the caption, so Buttons must stay unchanged until the dialog returns.
        Items.push_back({static_cast<int>(100 + Index), Buttons[Index].Caption.c_str()});
        if (Buttons[Index].Highlighted)
            Default = static_cast<int>(100 + Index);
    }
    TASKDIALOGCONFIG Config{};
    Config.cbSize = sizeof(Config);
    Config.hwndParent = ActiveVisibleWindow();
    Config.pszWindowTitle = Title.c_str();
    Config.pszMainIcon = TD_ERROR_ICON;
    Config.pszContent = Text.c_str();
    Config.cButtons = static_cast<UINT>(Items.size());
    Config.pButtons = Items.data();
    Config.nDefaultButton = Default;
    int Clicked = 0;
    if (FAILED(Show(&Config, &Clicked, nullptr, nullptr)))
        throw std::runtime_error("The task dialog could not be shown");
    // Back to an index: 101 gives 1, the second button. An id below 100 belongs to none of the
    // given buttons and gives -1.
    return Clicked >= 100 ? Clicked - 100 : -1;
}

} // namespace

// FXColorSets: the role color of the theme in force.
TColor FXColorSets::GetRoleColor(int Role) const {
    return GetRoleColor(Role, ThemeManager->GetDarkTheme());
}

// FXThemeManager

FXThemeManager::FXThemeManager() {
    // Comes first because a start in high contrast makes UpdateColors read system colors before
    // this constructor ends.
    SetSystemColorResolver(ResolveSystemColor);
    FDesigning = IsDesignerStyle();
    FDarkTheme = FDesigning ? false : GetAppsUseDarkTheme();
    FDarkThemeMode = FXDarkSetting::Auto;
    FAutoAccentColor = true;
    FLegacyFontColor = false;
    FHandleApplicationExceptions = true;
    FExceptionDisplayHalt = true;
    LastUpdate = std::chrono::steady_clock::now();
    LoadFontSettings();
    FHighContrast = ReadHighContrast();

    // The palettes must exist before UpdateColors, which writes through these pointers, and each
    // set before the one-theme object built from it.
    SystemColorSet = std::make_unique<FXCompleteColorSets>();
    SystemColor = std::make_unique<FXCompleteColorSet>(*SystemColorSet, FDarkTheme);
    SystemGrayControl = std::make_unique<FXSingleColorStateSets>();
    SystemAccentInteractStates =
        std::make_unique<FXSingleColorStateSet>(*SystemGrayControl, FDarkTheme);
    FSystemToolTip = std::make_unique<FXCompleteColorSets>();
    // Not UpdateSettings: the fonts are loaded already, and FXToolkitScope publishes the manager
    // only after this constructor returns, so no form is told yet.
    UpdateColors();

    ErrorDialog = PlatformErrorDialog;
    ConfirmDialog = PlatformConfirm;
    ErrorBox = PlatformErrorBox;

    if (!FDesigning)
        FRegistryMonitor = platform::Application().StartTimer(MONITOR_INTERVAL, [this] {
            if (FDarkThemeMode == FXDarkSetting::Auto)
                UpdateThemeInformation();
        });
}

FXThemeManager::~FXThemeManager() {
    // The timer's callback holds this, so it must stop before the object goes. Current gives null
    // when no application is left.
    if (platform::TApplication* App = platform::TApplication::Current())
        App->StopTimer(FRegistryMonitor);
}

void FXThemeManager::Assign(const platform::TPersistent* Source) {
    // Table order matters here too: writing AccentColor turns the automatic accent off, and
    // AutoAccentColor after it restores the source's choice.
    if (auto* From = dynamic_cast<const FXThemeManager*>(Source)) {
        platform::AssignPublished(*this, *From);
        return;
    }
    platform::TPersistent::Assign(Source);
}

const platform::TPropertyTable& FXThemeManager::ClassProperties() {
    using C = FXThemeManager;
    using platform::Property;
    // The fonts come after the accent: every accent write reloads the font settings, and a
    // copy by name is to end with the source's fonts.
    static const platform::TPropertyTable Table(
        &platform::TPersistent::ClassProperties(),
        {Property(L"DarkTheme", &C::GetDarkTheme, &C::SetDarkTheme),
         Property(L"DarkThemeMode", &C::GetDarkThemeMode, &C::SetDarkThemeMode),
         Property(L"HandleApplicationExceptions", &C::GetHandleApplicationExceptions,
                  &C::SetHandleApplicationExceptions),
         Property(L"ExceptionDisplayHalt", &C::GetExceptionDisplayHalt,
                  &C::SetExceptionDisplayHalt),
         Property(L"AccentColor", &C::GetAccentColor, &C::SetAccentColor),
         Property(L"AutoAccentColor", &C::GetAutoAccentColor, &C::SetAutoAccentColor),
         Property(L"FormFont", &C::GetFormFont, &C::SetFormFont),
         Property(L"FormFontHeight", &C::GetFormFontHeight, &C::SetFormFontHeight),
         Property(L"LargeFontHeight", &C::GetLargeFontHeight, &C::SetLargeFontHeight),
         Property(L"IconFont", &C::GetIconFont, &C::SetIconFont),
         Property(L"Designing", &C::GetDesigning)});
    return Table;
}

// Leaves the mode alone, so under Auto the next timer tick puts the system's value back.
void FXThemeManager::SetDarkTheme(bool Value) {
    if (FDarkTheme == Value)
        return;
    FDarkTheme = Value;
    UpdateSettings();
}

void FXThemeManager::SetDarkThemeMode(FXDarkSetting Value) {
    // A number written by name may name no mode at all.
    if (Value != FXDarkSetting::Auto && Value != FXDarkSetting::ForceDark &&
        Value != FXDarkSetting::ForceLight)
        return;
    FDarkThemeMode = Value;
    // Auto keeps the present theme for the moment; a later timer tick brings in the system's.
    const bool Wanted = Value == FXDarkSetting::ForceDark    ? true
                        : Value == FXDarkSetting::ForceLight ? false
                                                             : FDarkTheme;
    SetDarkTheme(Wanted);
}

void FXThemeManager::SetAccentColor(TColor Value) {
    // Cleared before the update, or UpdateColors would replace Value with the system accent. In
    // high contrast the value is stored but not shown until the scheme ends.
    FAutoAccentColor = false;
    FAccentColor = Value;
    UpdateSettings();
}

void FXThemeManager::SetAutoAccentColor(bool Value) {
    FAutoAccentColor = Value;
    // Switching off needs no update: the accent last in force simply stays.
    if (Value)
        UpdateSettings();
}

void FXThemeManager::LoadFontSettings() {
    FFormFont = L"Segoe UI";
    FIconFont.clear();
    // The first installed font wins; with neither, the icon font name stays empty.
    for (const wchar_t* Name : {L"Segoe Fluent Icons", L"Segoe MDL2 Assets"})
        if (FontInstalled(Name)) {
            FIconFont = Name;
            break;
        }
    FFormFontHeight = 22;
    FLargeFontHeight = -20;
}

void FXThemeManager::UpdateThemeInformation() {
    // Applies the system setting whatever the mode; the timer checks for Auto before it calls.
    const bool System = GetAppsUseDarkTheme();
    if (System != FDarkTheme)
        SetDarkTheme(System);
}

bool FXThemeManager::ReadHighContrast() const {
    // A forced value wins even in the designer, which otherwise never counts as high contrast.
    if (FForcedHighContrast)
        return *FForcedHighContrast;
    return !FDesigning && GetHighContrastOn();
}

void FXThemeManager::ForceHighContrast(std::optional<bool> Value) {
    FForcedHighContrast = Value;
    UpdateHighContrast();
}

void FXThemeManager::UpdateHighContrast() {
    const bool On = ReadHighContrast();
    // With the state still on, the colors decide: moving from one contrast scheme to another
    // leaves On true but must still re-theme. With it off both times, no colors are read.
    if (On == FHighContrast && (!On || LoadHighContrastColors() == FHighContrastColors))
        return;
    FHighContrast = On;
    UpdateSettings();
}

// Every palette a control copies gets a system colour, so that no derived shade is left.
void FXThemeManager::LoadHighContrastPalette() {
    const FXHighContrastColors C = FHighContrastColors = LoadHighContrastColors();
    // Tells UpdateColors that the standard palettes were overwritten and need rebuilding once the
    // scheme ends.
    FHighContrastPalette = true;
    // Light and dark get the same values, so the result does not depend on FDarkTheme.
    for (FXCompleteColorSets* Set : {SystemColorSet.get(), FSystemToolTip.get()}) {
        Set->SetAccent(C.Highlight);
        Set->SetLightBackGround(C.Window);
        Set->SetDarkBackGround(C.Window);
        Set->SetLightForeGround(C.WindowText);
        Set->SetDarkForeGround(C.WindowText);
    }
    SystemColorSet->SetLightBackGroundInterior(C.ButtonFace);
    SystemColorSet->SetDarkBackGroundInterior(C.ButtonFace);
    // A tooltip's border.
    FSystemToolTip->SetLightBackGroundInterior(C.WindowText);
    FSystemToolTip->SetDarkBackGroundInterior(C.WindowText);
    SystemColor->LoadFrom(*SystemColorSet, FDarkTheme);
    SystemGrayControl->SetAccent(C.Highlight);
    SystemGrayControl->SetLightNone(C.ButtonText);
    SystemGrayControl->SetDarkNone(C.ButtonText);
    for (auto Set : {&FXSingleColorStateSets::SetLightHover, &FXSingleColorStateSets::SetLightPress,
                     &FXSingleColorStateSets::SetDarkHover, &FXSingleColorStateSets::SetDarkPress})
        (SystemGrayControl.get()->*Set)(C.Highlight);
    SystemAccentInteractStates->LoadColors(C.Highlight, C.Highlight, C.Highlight);
}

// The palettes as they were before any high-contrast scheme wrote into them.
void FXThemeManager::LoadStandardPalette() {
    SystemColorSet->Assign(FXCompleteColorSets());
    FSystemToolTip->Assign(FXCompleteColorSets());
    SystemGrayControl->Assign(FXSingleColorStateSets());
}

void FXThemeManager::UpdateColors() {
    if (FHighContrast) {
        LoadHighContrastPalette();
        return;
    }
    // Rebuilds only on the first update after a scheme ends. Doing it each time would discard
    // colors written into the sets since.
    if (std::exchange(FHighContrastPalette, false))
        LoadStandardPalette();
    SystemColor->LoadFrom(*SystemColorSet, FDarkTheme);
    if (FAutoAccentColor)
        FAccentColor = GetSystemAccentColor(true);
    // Set after LoadFrom, which read from a set still carrying the previous accent.
    SystemColor->SetAccent(FAccentColor);
    SystemColorSet->SetAccent(FAccentColor);
    SystemGrayControl->SetAccent(FAccentColor);
    // In the order none, hover, press: the accent itself, then shifted by 25 and by -25.
    SystemAccentInteractStates->LoadColors(FAccentColor, ChangeColorLight(FAccentColor, 25),
                                           ChangeColorLight(FAccentColor, -25));
}

void FXThemeManager::UpdateSettings() {
    LastUpdate = std::chrono::steady_clock::now();
    LoadFontSettings();
    UpdateColors();
    NotifyUpdate();
}

void FXThemeManager::NotifyUpdate() {
    platform::TApplication& App = platform::Application();
    // A re-theme may free forms (its own or others), so the walk keeps a watch on each.
    std::vector<std::pair<platform::TForm*, platform::TLiveness>> Live;
    // Collected first, since forms opening or closing during the walk would shift the indices.
    for (int Index = 0; Index < App.FormCount(); ++Index)
        Live.emplace_back(App.Forms(Index), App.Forms(Index)->Liveness());
    // One change for all forms: a control that one form owns and another shows re-themes once.
    FXThemeChangeScope Change;
    for (auto& [Form, Life] : Live) {
        // Alive is asked first: an earlier form's re-theme may have freed this one, and Form would
        // then dangle.
        if (!Life.Alive() || Form->IsDestroying())
            continue;
        if (auto* Themed = dynamic_cast<IFXComponent*>(Form))
            platform::Guarded([Themed] { Themed->UpdateTheme(true); });
    }
}

void FXThemeManager::MeasuredUpdateSettings() {
    // Calls too soon are dropped, not queued: after an update at 0 s, one at 0.4 s does nothing
    // and one at 1 s runs.
    if (std::chrono::steady_clock::now() - LastUpdate >= std::chrono::seconds(1))
        UpdateSettings();
}

void FXThemeManager::ShowException(const std::exception& E) {
    ShowException(tesk::Widen(E.what()));
}

void FXThemeManager::ShowException(const std::wstring& Message) {
    // The order fixes what Choice means: 0 Close, 1 Copy, 2 Halt. Halt goes last so that leaving
    // it out moves no other index.
    std::vector<FXErrorDialogButton> Buttons = {{L"Close", 0, true}, {L"Copy", L'\xE8C8', false}};
    if (FExceptionDisplayHalt)
        Buttons.push_back({L"Halt", L'\xECE4', false});

    int Choice = -1;
    bool Halt = false;
    try {
        MessageBeep(MB_ICONERROR);
        Choice = ErrorDialog(L"Application error", Message, Buttons);
        // The flag is tested again so that a dialog hook returning 2 cannot halt when Halt is not
        // allowed.
        if (Choice == 2 && FExceptionDisplayHalt)
            Halt = ConfirmDialog(
                L"Are you sure?",
                L"Are you sure you want to halt the application? Data may be lost or corrupted.");
    } catch (...) {
        ErrorBox(L"Could not display error.\r" + MessageOf(std::current_exception()));
        return;
    }
    if (Choice == 1)
        CopyToClipboard(Message);
    else if (Halt)
        tesk::EndProcess(1);
}

void FXThemeManager::HandleException(std::exception_ptr Error) {
    const std::wstring Message = MessageOf(Error);
    // The flag picks the dialog only; with it off, the message still appears in the plain box.
    if (FHandleApplicationExceptions)
        ShowException(Message);
    else
        ErrorBox(Message);
}

void InstallApplicationErrorHandler() {
    platform::Application().OnException = [](std::exception_ptr Error) {
        // Looked up on each call instead of captured, so the handler never holds a pointer that
        // could outlive the manager.
        if (ThemeManager)
            ThemeManager->HandleException(Error);
    };
}

void RemoveApplicationErrorHandler() {
    platform::Application().OnException = nullptr;
}

// Constant-initialized, so code in other static constructors can test it and find no manager.
constinit FXThemeManagerAccess ThemeManager;

void FXThemeManagerAccess::NotStarted() {
    throw std::logic_error("The toolkit is used outside its start-up scope");
}

FXToolkitScope::FXToolkitScope() {
    // A second scope throws before touching the global, and as its destructor then never runs, the
    // first scope's manager stays published.
    if (ThemeManager)
        throw std::logic_error("The toolkit is started already");
    FThemeManager = std::make_unique<FXThemeManager>();
    // Published once fully built, and before the error handler that relies on it. If the manager's
    // constructor throws, the global stays empty.
    ThemeManager.FInstance = FThemeManager.get();
    if (!FThemeManager->GetDesigning()) {
        AllowProcessDarkMode();
        InstallApplicationErrorHandler();
    }
}

FXToolkitScope::~FXToolkitScope() {
    if (!FThemeManager->GetDesigning())
        RemoveApplicationErrorHandler();
    // Cleared before the member is destroyed, so nothing reaches a dying manager through the
    // global.
    ThemeManager.FInstance = nullptr;
}

} // namespace quill
