#pragma once
// The system's settings and services the theme manager reads: the light or dark theme, the
// accent colour, scrolling, the Windows version, installed fonts, the registry values they
// come from, and screen captures.

#include "platform/font_stand_in.h"
#include "toolkit/base/types.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class TBitmap;
} // namespace platform

namespace quill {

bool GetAppsUseDarkTheme();
// The system's high-contrast setting is on.
bool GetHighContrastOn();
TColor GetSystemAccentColor(bool Lighten);
int GetWheelScrollLines();
int GetWheelScrollAmount(int Delta, int PageSize);
float GetWindowsVersion();
std::uint32_t GetWindowsBuild();
bool IsDesignerStyle();
std::int64_t GetFileSizeOf(const std::wstring& FileName);

void ShellOpen(const std::wstring& FileName, const std::wstring& Parameters = L"");

// Sizes Bitmap to the desktop (Index -2), the primary monitor (-1) or monitor Index and copies
// that part of the screen into it; an unknown monitor leaves it empty.
void CaptureMonitor(platform::TBitmap& Bitmap, int Index);
// A copy of the image of the top-level window titled Title; null when there is none.
std::unique_ptr<platform::TBitmap> CaptureWindow(const std::wstring& Title);

// Lets system-drawn parts of the process follow the dark theme where the system supports it;
// does nothing where uxtheme lacks the needed exports.
void AllowProcessDarkMode();

// The one place the toolkit reads the system's settings from (HKEY_CURRENT_USER, read-only).
std::optional<std::uint32_t> ReadUserDWord(const wchar_t* Key, const wchar_t* Name);
std::optional<std::wstring> ReadUserString(const wchar_t* Key, const wchar_t* Name);

using platform::FontInstalled;

} // namespace quill
