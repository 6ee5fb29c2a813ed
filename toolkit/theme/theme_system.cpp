#include <windows.h>

#include "toolkit/theme/theme_system.h"

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "syslib/win_handles.h"
#include "toolkit/theme/colors.h"

#include <shellapi.h>

#include <algorithm>
#include <climits>
#include <cwchar>

namespace quill {

namespace {

constexpr const wchar_t* PERSONALIZE_KEY =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t* DWM_KEY = L"Software\\Microsoft\\Windows\\DWM";
constexpr const wchar_t* DESKTOP_KEY = L"Control Panel\\Desktop";
constexpr const wchar_t* HIGH_CONTRAST_KEY = L"Control Panel\\Accessibility\\HighContrast";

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
    tesk::TRegKey Handle;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Key, 0, KEY_READ, Handle.Put()) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD Type = 0, Value = 0, Size = sizeof(Value);
    const LSTATUS Status = RegQueryValueExW(Handle.Get(), Name, nullptr, &Type,
                                            reinterpret_cast<BYTE*>(&Value), &Size);
    if (Status != ERROR_SUCCESS || Type != REG_DWORD || Size != sizeof(Value))
        return std::nullopt;
    return Value;
}

std::optional<std::wstring> ReadUserString(const wchar_t* Key, const wchar_t* Name) {
    tesk::TRegKey Handle;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Key, 0, KEY_READ, Handle.Put()) != ERROR_SUCCESS)
        return std::nullopt;
    std::optional<std::wstring> Result;
    DWORD Type = 0, Size = 0;
    if (RegQueryValueExW(Handle.Get(), Name, nullptr, &Type, nullptr, &Size) == ERROR_SUCCESS &&
        (Type == REG_SZ || Type == REG_EXPAND_SZ)) {
        std::wstring Text(Size / sizeof(wchar_t) + 1, L'\0');
        DWORD Bytes = static_cast<DWORD>(Text.size() * sizeof(wchar_t));
        if (RegQueryValueExW(Handle.Get(), Name, nullptr, &Type,
                             reinterpret_cast<BYTE*>(Text.data()), &Bytes) == ERROR_SUCCESS) {
            Text.resize(Bytes / sizeof(wchar_t));
            // Stored strings may or may not carry their terminator.
            while (!Text.empty() && Text.back() == L'\0')
                Text.pop_back();
            Result = std::move(Text);
        }
    }
    return Result;
}

// System settings

bool GetAppsUseDarkTheme() {
    const auto Value = ReadUserDWord(PERSONALIZE_KEY, L"AppsUseLightTheme");
    return Value.has_value() && *Value != 1;
}

bool GetHighContrastOn() {
    HIGHCONTRASTW Setting{};
    Setting.cbSize = sizeof(Setting);
    if (SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(Setting), &Setting, 0) &&
        (Setting.dwFlags & HCF_HIGHCONTRASTON) != 0)
        return true;
    // Wine keeps no high-contrast state of its own and always answers "off"; the setting the
    // user stored (a decimal number of the same flags) is what Windows itself starts from.
    const auto Stored = ReadUserString(HIGH_CONTRAST_KEY, L"Flags");
    if (!Stored || Stored->empty() || Stored->size() > 10)
        return false;
    wchar_t* End = nullptr;
    const unsigned long Flags = std::wcstoul(Stored->c_str(), &End, 10);
    return *End == L'\0' && (Flags & HCF_HIGHCONTRASTON) != 0;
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

// The test for running inside a form designer, by the style its editor wears; this platform
// has neither a designer nor a style manager, so the answer is false on purpose.
bool IsDesignerStyle() {
    return false;
}

std::int64_t GetFileSizeOf(const std::wstring& FileName) {
    WIN32_FIND_DATAW Data;
    const tesk::TFindHandle Find(FindFirstFileW(FileName.c_str(), &Data));
    if (!Find)
        return -1;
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
    const tesk::TClientDc Screen(nullptr);
    CopyScreenPart(Bitmap, Screen.Dc(), Area.left, Area.top, Area.right - Area.left,
                   Area.bottom - Area.top);
}

std::unique_ptr<platform::TBitmap> CaptureWindow(const std::wstring& Title) {
    HWND Window = FindWindowW(nullptr, Title.c_str());
    RECT Bounds;
    if (!Window || !GetWindowRect(Window, &Bounds))
        return nullptr;
    auto Result = std::make_unique<platform::TBitmap>();
    const tesk::TWindowDc Source(Window);
    CopyScreenPart(*Result, Source.Dc(), 0, 0, Bounds.right - Bounds.left,
                   Bounds.bottom - Bounds.top);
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

} // namespace quill
