#include <windows.h>

#include "toolkit/theme_manager.h"

#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/forms.h"
#include "syslib/process_boundary.h"
#include "syslib/utf8.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <climits>

namespace quill {

namespace {

constexpr const wchar_t* PERSONALIZE_KEY =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t* DWM_KEY = L"Software\\Microsoft\\Windows\\DWM";
constexpr const wchar_t* DESKTOP_KEY = L"Control Panel\\Desktop";
constexpr UINT MONITOR_INTERVAL = 100;

TColor ResolveSystemColor(int Index) {
    return GetSysColor(Index);
}

bool FontInstalled(const wchar_t* Name) {
    HDC DC = GetDC(nullptr);
    LOGFONTW Font{};
    Font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(Font.lfFaceName, Name, LF_FACESIZE);
    bool Found = false;
    EnumFontFamiliesExW(
        DC, &Font,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM Param) -> int {
            *reinterpret_cast<bool*>(Param) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&Found), 0);
    ReleaseDC(nullptr, DC);
    return Found;
}

// Rethrowing is the way to get at the type behind an exception_ptr. Error must not be null.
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
    // Opening fails while another window holds the clipboard; the copy is then silently dropped.
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    // Counts the terminating null that CF_UNICODETEXT needs: three characters take 8 bytes.
    const SIZE_T Bytes = (Text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL Memory = GlobalAlloc(GMEM_MOVEABLE, Bytes)) {
        if (void* Target = GlobalLock(Memory)) {
            memcpy(Target, Text.c_str(), Bytes);
            GlobalUnlock(Memory);
            // On success the system owns the memory and it must not be freed here; on failure it
            // is still ours.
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
    // Looked up once and kept; the library is never unloaded, so the pointer stays valid.
    static const auto Show = reinterpret_cast<TTaskDialogIndirect>(reinterpret_cast<void*>(
        GetProcAddress(LoadLibraryW(L"comctl32.dll"), "TaskDialogIndirect")));
    if (Show == nullptr) {
        MessageBoxW(ActiveVisibleWindow(), Text.c_str(), Title.c_str(), MB_OK | MB_ICONERROR);
        // The message box has just an OK button, reported as the first button's index.
        return 0;
    }
    std::vector<TASKDIALOG_BUTTON> Items;
    int Default = 0;
    for (std::size_t Index = 0; Index < Buttons.size(); ++Index) {
        // Ids start at 100 to stay clear of the standard ones such as IDCANCEL. The item borrows
        // the caption's pointer, so Buttons must stay unchanged until the dialog closes.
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
    // ShowException catches this and falls back to ErrorBox.
    if (FAILED(Show(&Config, &Clicked, nullptr, nullptr)))
        throw std::runtime_error("The task dialog could not be shown");
    // Back to an index into Buttons: 102 becomes 2, and a standard id such as IDCANCEL becomes -1.
    return Clicked >= 100 ? Clicked - 100 : -1;
}

struct TVersionInfo {
    DWORD Major = 0, Minor = 0, Build = 0;
};

TVersionInfo WindowsVersion() {
    static const TVersionInfo Info = [] {
        TVersionInfo Result;
        RTL_OSVERSIONINFOW Version{};
        Version.dwOSVersionInfoSize = sizeof(Version);
        using TRtlGetVersion = LONG(WINAPI*)(RTL_OSVERSIONINFOW*);
        const auto Get = reinterpret_cast<TRtlGetVersion>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
        if (Get && Get(&Version) == 0)
            Result = {Version.dwMajorVersion, Version.dwMinorVersion, Version.dwBuildNumber};
        return Result;
    }();
    return Info;
}

} // namespace

// Registry

std::optional<std::uint32_t> ReadUserDWord(const wchar_t* Key, const wchar_t* Name) {
    HKEY Handle;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Key, 0, KEY_READ, &Handle) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD Type = 0, Value = 0, Size = sizeof(Value);
    const LSTATUS Status =
        RegQueryValueExW(Handle, Name, nullptr, &Type, reinterpret_cast<BYTE*>(&Value), &Size);
    RegCloseKey(Handle);
    if (Status != ERROR_SUCCESS || Type != REG_DWORD || Size != sizeof(Value))
        return std::nullopt;
    return Value;
}

std::optional<std::wstring> ReadUserString(const wchar_t* Key, const wchar_t* Name) {
    HKEY Handle;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Key, 0, KEY_READ, &Handle) != ERROR_SUCCESS)
        return std::nullopt;
    std::optional<std::wstring> Result;
    DWORD Type = 0, Size = 0;
    if (RegQueryValueExW(Handle, Name, nullptr, &Type, nullptr, &Size) == ERROR_SUCCESS &&
        (Type == REG_SZ || Type == REG_EXPAND_SZ)) {
        std::wstring Text(Size / sizeof(wchar_t) + 1, L'\0');
        DWORD Bytes = static_cast<DWORD>(Text.size() * sizeof(wchar_t));
        if (RegQueryValueExW(Handle, Name, nullptr, &Type, reinterpret_cast<BYTE*>(Text.data()),
                             &Bytes) == ERROR_SUCCESS) {
            Text.resize(Bytes / sizeof(wchar_t));
            // Stored strings may or may not carry their terminator.
            while (!Text.empty() && Text.back() == L'\0')
                Text.pop_back();
            Result = std::move(Text);
        }
    }
    RegCloseKey(Handle);
    return Result;
}

// System settings

bool GetAppsUseDarkTheme() {
    const auto Value = ReadUserDWord(PERSONALIZE_KEY, L"AppsUseLightTheme");
    return Value.has_value() && *Value != 1;
}

TColor GetSystemAccentColor(bool Lighten) {
    TColor Result = DEFAULT_SYSTEM_ACCENT;
    if (const auto Value = ReadUserDWord(DWM_KEY, L"AccentColor"))
        Result = *Value % 0xFF000000u;
    if (Lighten)
        Result = ChangeColorLight(Result, 50);
    return Result;
}

int GetWheelScrollLines() {
    const auto Text = ReadUserString(DESKTOP_KEY, L"WheelScrollLines");
    if (!Text || Text->empty() || Text->size() > 10)
        return 3;
    std::size_t Pos = 0;
    bool Negative = false;
    if ((*Text)[0] == L'-' || (*Text)[0] == L'+') {
        Negative = (*Text)[0] == L'-';
        Pos = 1;
    }
    if (Pos == Text->size())
        return 3;
    long long Value = 0;
    for (; Pos < Text->size(); ++Pos) {
        const wchar_t C = (*Text)[Pos];
        if (C < L'0' || C > L'9')
            return 3;
        Value = Value * 10 + (C - L'0');
    }
    Value = Negative ? -Value : Value;
    if (Value < INT_MIN || Value > INT_MAX)
        return 3;
    return static_cast<int>(Value);
}

int GetWheelScrollAmount(int Delta, int PageSize) {
    if (Delta == 0)
        return 0;
    const int Sign = Delta > 0 ? -1 : 1;
    const int Lines = GetWheelScrollLines();
    return Lines == -1 ? Sign * PageSize : Sign * Lines * 25;
}

float GetWindowsVersion() {
    const TVersionInfo V = WindowsVersion();
    return static_cast<float>(V.Major) + static_cast<float>(V.Minor) / 10.0f;
}

std::uint32_t GetWindowsBuild() {
    return WindowsVersion().Build;
}

// This platform has no style manager, so the designer's style is never active.
bool IsDesignerStyle() {
    return false;
}

std::int64_t GetFileSizeOf(const std::wstring& FileName) {
    WIN32_FIND_DATAW Data;
    HANDLE Find = FindFirstFileW(FileName.c_str(), &Data);
    if (Find == INVALID_HANDLE_VALUE)
        return -1;
    FindClose(Find);
    return (static_cast<std::int64_t>(Data.nFileSizeHigh) << 32) | Data.nFileSizeLow;
}

void ShellOpen(const std::wstring& FileName, const std::wstring& Parameters) {
    ShellExecuteW(nullptr, L"open", FileName.c_str(),
                  Parameters.empty() ? nullptr : Parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

namespace {

void CopyScreenPart(platform::TBitmap& Bitmap, HDC Source, int X, int Y, int Width, int Height) {
    Bitmap.SetPixelFormat(platform::TPixelFormat::pf32bit);
    Bitmap.SetSize(std::max(Width, 0), std::max(Height, 0));
    if (Width <= 0 || Height <= 0)
        return;
    platform::TCanvas& Canvas = Bitmap.GetCanvas();
    Canvas.Changing();
    BitBlt(Canvas.GetHandle(), 0, 0, Width, Height, Source, X, Y, SRCCOPY | CAPTUREBLT);
    Canvas.Changed();
}

} // namespace

void CaptureMonitor(platform::TBitmap& Bitmap, int Index) {
    RECT Area{};
    if (Index == -2) {
        Area = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
        Area.right = Area.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
        Area.bottom = Area.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    } else if (Index == -1) {
        Area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    } else {
        struct TSearch {
            int Wanted, Seen = 0;
            RECT Found{};
        } Search{Index};
        EnumDisplayMonitors(
            nullptr, nullptr,
            [](HMONITOR, HDC, LPRECT Rect, LPARAM Param) -> BOOL {
                auto* S = reinterpret_cast<TSearch*>(Param);
                if (S->Seen++ != S->Wanted)
                    return TRUE;
                S->Found = *Rect;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&Search));
        Area = Search.Found;
    }
    HDC Screen = GetDC(nullptr);
    CopyScreenPart(Bitmap, Screen, Area.left, Area.top, Area.right - Area.left,
                   Area.bottom - Area.top);
    ReleaseDC(nullptr, Screen);
}

std::unique_ptr<platform::TBitmap> CaptureWindow(const std::wstring& Title) {
    HWND Window = FindWindowW(nullptr, Title.c_str());
    RECT Bounds;
    if (!Window || !GetWindowRect(Window, &Bounds))
        return nullptr;
    auto Result = std::make_unique<platform::TBitmap>();
    HDC Source = GetWindowDC(Window);
    CopyScreenPart(*Result, Source, 0, 0, Bounds.right - Bounds.left, Bounds.bottom - Bounds.top);
    ReleaseDC(Window, Source);
    return Result;
}

void AllowProcessDarkMode() {
    const TVersionInfo V = WindowsVersion();
    if (V.Major != 10 || V.Minor != 0 || V.Build < 17763)
        return;
    HMODULE UxTheme = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!UxTheme)
        return;
    auto Ordinal = [UxTheme](WORD Number) {
        return reinterpret_cast<void*>(GetProcAddress(UxTheme, MAKEINTRESOURCEA(Number)));
    };
    // 135 allows dark mode for the application (a Boolean before 18362, a mode number from
    // it on, 1 = allow); 104 refreshes the color policy; 132, 133 and 137 are the rest of the
    // family and show that the exports are the ones meant.
    void* SetPreferredAppMode = Ordinal(135);
    void* RefreshPolicy = Ordinal(104);
    if (SetPreferredAppMode && RefreshPolicy && Ordinal(132) && Ordinal(133) && Ordinal(137)) {
        using TSetMode = int(WINAPI*)(int);
        reinterpret_cast<TSetMode>(SetPreferredAppMode)(V.Build >= 18362 ? 1 : TRUE);
        reinterpret_cast<void(WINAPI*)()>(RefreshPolicy)();
    }
    // The library stays loaded: the system keeps calling into what it was told.
}

// FXColorSets: the role color of the theme in force.
TColor FXColorSets::GetRoleColor(int Role) const {
    // Needs a live ThemeManager; the overload with an explicit dark flag is the one to use before
    // the manager is published.
    return GetRoleColor(Role, ThemeManager->GetDarkTheme());
}

// FXThemeManager

FXThemeManager::FXThemeManager() {
    SetSystemColorResolver(ResolveSystemColor);
    FDesigning = IsDesignerStyle();
    // A designer is kept in the light theme, and gets no timer below to change that.
    FDarkTheme = FDesigning ? false : GetAppsUseDarkTheme();
    FDarkThemeMode = FXDarkSetting::Auto;
    FAutoAccentColor = true;
    FLegacyFontColor = false;
    FHandleApplicationExceptions = true;
    FExceptionDisplayHalt = true;
    LastUpdate = std::chrono::steady_clock::now();
    LoadFontSettings();

    SystemColorSet = std::make_unique<FXCompleteColorSets>();
    SystemColor = std::make_unique<FXCompleteColorSet>(*SystemColorSet, FDarkTheme);
    SystemGrayControl = std::make_unique<FXSingleColorStateSets>();
    SystemAccentInteractStates =
        std::make_unique<FXSingleColorStateSet>(*SystemGrayControl, FDarkTheme);
    // Dereferences the four colour objects made above, so it cannot move up. UpdateSettings is not
    // used here, as it would also walk the forms.
    UpdateColors();
    FSystemToolTip = std::make_unique<FXCompleteColorSets>();

    ErrorDialog = PlatformErrorDialog;
    ConfirmDialog = PlatformConfirm;
    ErrorBox = PlatformErrorBox;

    // The callback holds this, so the destructor has to stop the timer. Forced modes leave the
    // timer running but ignore its ticks.
    if (!FDesigning)
        FRegistryMonitor = platform::Application().StartTimer(MONITOR_INTERVAL, [this] {
            if (FDarkThemeMode == FXDarkSetting::Auto)
                UpdateThemeInformation();
        });
}

FXThemeManager::~FXThemeManager() {
    // This runs during static destruction, when there may be no current application any more.
    if (platform::TApplication* App = platform::TApplication::Current())
        App->StopTimer(FRegistryMonitor);
}

// Leaves FDarkThemeMode alone, so in Auto the next timer tick brings back the system's setting.
void FXThemeManager::SetDarkTheme(bool Value) {
    if (FDarkTheme == Value)
        return;
    FDarkTheme = Value;
    UpdateSettings();
}

void FXThemeManager::SetDarkThemeMode(FXDarkSetting Value) {
    FDarkThemeMode = Value;
    // Auto keeps the present theme for the moment: going from ForceDark to Auto on a light system
    // stays dark until the next tick compares the two.
    const bool Wanted = Value == FXDarkSetting::ForceDark    ? true
                        : Value == FXDarkSetting::ForceLight ? false
                                                             : FDarkTheme;
    SetDarkTheme(Wanted);
}

void FXThemeManager::SetAccentColor(TColor Value) {
    // Must be off before UpdateSettings, or UpdateColors would replace the given colour with the
    // system accent.
    FAutoAccentColor = false;
    FAccentColor = Value;
    UpdateSettings();
}

void FXThemeManager::SetAutoAccentColor(bool Value) {
    FAutoAccentColor = Value;
    // Switching off keeps the last accent, so nothing has to be redrawn.
    if (Value)
        UpdateSettings();
}

void FXThemeManager::LoadFontSettings() {
    FFormFont = L"Segoe UI";
    FIconFont.clear();
    // The first installed font in this order wins; with neither present FIconFont stays empty.
    for (const wchar_t* Name : {L"Segoe Fluent Icons", L"Segoe MDL2 Assets"})
        if (FontInstalled(Name)) {
            FIconFont = Name;
            break;
        }
    FFormFontHeight = 22;
    FLargeFontHeight = -20;
}

void FXThemeManager::UpdateThemeInformation() {
    const bool System = GetAppsUseDarkTheme();
    if (System != FDarkTheme)
        SetDarkTheme(System);
}

void FXThemeManager::UpdateColors() {
    SystemColor->LoadFrom(*SystemColorSet, FDarkTheme);
    if (FAutoAccentColor)
        FAccentColor = GetSystemAccentColor(true);
    // Set after the load above, so this accent replaces whatever the load put there.
    SystemColor->SetAccent(FAccentColor);
    SystemColorSet->SetAccent(FAccentColor);
    SystemGrayControl->SetAccent(FAccentColor);
    SystemAccentInteractStates->LoadColors(FAccentColor, ChangeColorLight(FAccentColor, 25),
                                           ChangeColorLight(FAccentColor, -25));
}

// Colours must be complete before NotifyUpdate, because the forms take them over during the walk.
// The time stamp also holds back MeasuredUpdateSettings.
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
    for (int Index = 0; Index < App.FormCount(); ++Index)
        Live.emplace_back(App.Forms(Index), App.Forms(Index)->Liveness());
    for (auto& [Form, Life] : Live) {
        if (!Life.Alive() || Form->IsDestroying())
            continue;
        if (auto* Themed = dynamic_cast<IFXComponent*>(Form))
            platform::Guarded([Themed] { Themed->UpdateTheme(true); });
    }
}

// Calls within a second of the last update, whatever caused it, are dropped and not postponed:
// after an update at 0 s, a call at 0.4 s does nothing and one at 1 s runs.
void FXThemeManager::MeasuredUpdateSettings() {
    if (std::chrono::steady_clock::now() - LastUpdate >= std::chrono::seconds(1))
        UpdateSettings();
}

void FXThemeManager::ShowException(const std::exception& E) {
    ShowException(tesk::Widen(E.what()));
}

void FXThemeManager::ShowException(const std::wstring& Message) {
    // The order fixes the meaning of Choice below: 0 closes, 1 copies, 2 halts. Halt comes last so
    // that leaving it out does not shift the others.
    std::vector<FXErrorDialogButton> Buttons = {{L"Close", 0, true}, {L"Copy", L'\xE8C8', false}};
    if (FExceptionDisplayHalt)
        Buttons.push_back({L"Halt", L'\xECE4', false});

    int Choice = -1;
    bool Halt = false;
    try {
        MessageBeep(MB_ICONERROR);
        Choice = ErrorDialog(L"Application error", Message, Buttons);
        if (Choice == 2 && FExceptionDisplayHalt)
            Halt = ConfirmDialog(
                L"Are you sure?",
                L"Are you sure you want to halt the application? Data may be lost or corrupted.");
    } catch (...) {
        // Reports why the dialog failed, then returns, so neither copying nor halting follows.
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
    if (FHandleApplicationExceptions)
        ShowException(Message);
    else
        ErrorBox(Message);
}

void InstallApplicationErrorHandler() {
    platform::Application().OnException = [](std::exception_ptr Error) {
        // Reads the global at the time of the exception, so the handler holds no pointer that
        // could outlive the manager.
        if (ThemeManager)
            ThemeManager->HandleException(Error);
    };
}

void RemoveApplicationErrorHandler() {
    platform::Application().OnException = nullptr;
}

namespace {

// Created before any form and kept until exit.
struct TThemeManagerHolder {
    std::unique_ptr<FXThemeManager> Instance;
    TThemeManagerHolder() {
        Instance = std::make_unique<FXThemeManager>();
        // Published before the handler is installed, which does nothing while the global is null.
        ThemeManager = Instance.get();
        if (!Instance->GetDesigning()) {
            AllowProcessDarkMode();
            InstallApplicationErrorHandler();
        }
    }
    ~TThemeManagerHolder() {
        if (!Instance->GetDesigning())
            RemoveApplicationErrorHandler();
        // Instance is destroyed after this body, so the manager's own destructor runs with the
        // global already null.
        ThemeManager = nullptr;
    }
};

} // namespace

// A constant initialiser takes effect before any constructor of a static object runs, so it cannot
// overwrite the pointer Holder stores.
FXThemeManager* ThemeManager = nullptr;

namespace {
TThemeManagerHolder Holder;
}

} // namespace quill
