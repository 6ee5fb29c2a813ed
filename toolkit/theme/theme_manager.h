#pragma once
// The process's theme manager: the light or dark theme in force, the accent color, the
// fonts and palettes every control copies, and the watch on the system's settings. Also the
// toolkit's handler of unhandled errors; the system settings it reads are in theme_system.h.

#include <windows.h>

#include "toolkit/theme/colors.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class TComponent;
} // namespace platform

namespace quill {

enum class FXDarkSetting { Auto, ForceDark, ForceLight };
enum class FXThemeType { Redraw, Colorization, AppTheme };
using FXThemeChange = std::function<void(platform::TComponent* Sender, FXThemeType ThemeChange,
                                         bool DarkTheme, TColor Accent)>;

// A button of the error dialog: its caption, its glyph in the icon font (0: none) and
// whether it is the highlighted one.
struct FXErrorDialogButton {
    std::wstring Caption;
    wchar_t Glyph = 0;
    bool Highlighted = false;
};

// Persistent for its published settings only: they can be read, written and copied by name.
class FXThemeManager : public platform::TPersistent {
public:
    FXThemeManager();
    ~FXThemeManager() override;

    // Palettes every control copies.
    std::unique_ptr<FXCompleteColorSets> SystemColorSet;
    std::unique_ptr<FXCompleteColorSet> SystemColor;
    std::unique_ptr<FXSingleColorStateSets> SystemGrayControl;
    std::unique_ptr<FXSingleColorStateSet> SystemAccentInteractStates;
    std::unique_ptr<FXCompleteColorSets> FSystemToolTip;
    std::chrono::steady_clock::time_point LastUpdate;

    bool GetDarkTheme() const { return FDarkTheme; }
    void SetDarkTheme(bool Value);
    FXDarkSetting GetDarkThemeMode() const { return FDarkThemeMode; }
    void SetDarkThemeMode(FXDarkSetting Value);
    bool GetHandleApplicationExceptions() const { return FHandleApplicationExceptions; }
    void SetHandleApplicationExceptions(bool Value) { FHandleApplicationExceptions = Value; }
    bool GetExceptionDisplayHalt() const { return FExceptionDisplayHalt; }
    void SetExceptionDisplayHalt(bool Value) { FExceptionDisplayHalt = Value; }
    const std::wstring& GetFormFont() const { return FFormFont; }
    void SetFormFont(const std::wstring& Value) { FFormFont = Value; }
    int GetFormFontHeight() const { return FFormFontHeight; }
    void SetFormFontHeight(int Value) { FFormFontHeight = Value; }
    int GetLargeFontHeight() const { return FLargeFontHeight; }
    void SetLargeFontHeight(int Value) { FLargeFontHeight = Value; }
    // "Segoe Fluent Icons" when installed, else "Segoe MDL2 Assets" when installed, else empty:
    // no icon font, and glyph users draw their vector outlines instead.
    const std::wstring& GetIconFont() const { return FIconFont; }
    void SetIconFont(const std::wstring& Value) { FIconFont = Value; }
    TColor GetAccentColor() const { return FAccentColor; }
    void SetAccentColor(TColor Value);
    bool GetAutoAccentColor() const { return FAutoAccentColor; }
    void SetAutoAccentColor(bool Value);
    bool GetDesigning() const { return FDesigning; }

    // High contrast in force: the system's setting, unless forced. While it is on, the
    // palettes above hold the system colours of HighContrastColors, and controls paint with
    // them alone: no blur, no translucency, no fades, every edge drawn.
    bool GetHighContrast() const { return FHighContrast; }
    const FXHighContrastColors& HighContrastColors() const { return FHighContrastColors; }
    // On or off whatever the system says (tests, tools); nullopt follows the system again.
    void ForceHighContrast(std::optional<bool> Value);
    // Reads the setting and the system colours again after the system reported a change;
    // re-themes only when what controls paint with changed, so every window may call it.
    void UpdateHighContrast();
    bool GetLegacyFontColor() const { return FLegacyFontColor; }

    void LoadColorSet(FXColorSet& ColorSet) const { ColorSet.Assign(*SystemColor); }
    void LoadColorSet(FXCompleteColorSet& ColorSet) const { ColorSet.Assign(*SystemColor); }
    void LoadColorSet(FXColorSets& ColorSet) const { ColorSet.Assign(*SystemColorSet); }
    void LoadColorSet(FXCompleteColorSets& ColorSet) const { ColorSet.Assign(*SystemColorSet); }
    TColor GetThemePrimaryColor() const { return FDarkTheme ? 0 : 0xFFFFFF; }

    void LoadFontSettings();
    void UpdateThemeInformation();
    void UpdateColors();
    void UpdateSettings();
    // Re-themes every live form of the application (whoever owns it), each in its own guard,
    // so that one failing form neither stops the others nor escapes the handler.
    void NotifyUpdate();
    // UpdateSettings, at most once per whole second (accent messages reach every form).
    void MeasuredUpdateSettings();

    // The error dialog for an error that escaped an event handler.
    void ShowException(const std::wstring& Message);
    void ShowException(const std::exception& E);
    // The application's handler of unhandled errors: the dialog above when
    // HandleApplicationExceptions, else the platform's error box.
    void HandleException(std::exception_ptr Error);

    // How the error dialog is shown; the defaults are the platform's own boxes. The dialog
    // returns the index of the clicked button and may throw when it cannot be shown.
    std::function<int(const std::wstring& Title, const std::wstring& Text,
                      const std::vector<FXErrorDialogButton>& Buttons)>
        ErrorDialog;
    std::function<bool(const std::wstring& Title, const std::wstring& Text)> ConfirmDialog;
    std::function<void(const std::wstring& Text)> ErrorBox;

    // Copies the published settings of another theme manager.
    void Assign(const platform::TPersistent* Source) override;

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

private:
    // A timer of the application, so its ticks share the guard of every other timer.
    UINT_PTR FRegistryMonitor = 0;
    bool FDarkTheme = false;
    FXDarkSetting FDarkThemeMode = FXDarkSetting::Auto;
    std::wstring FFormFont;
    std::wstring FIconFont;
    int FFormFontHeight = 0;
    int FLargeFontHeight = 0;
    TColor FAccentColor = DEFAULT_ACCENT_COLOR;
    bool FAutoAccentColor = true;
    bool FLegacyFontColor = false;
    bool FHandleApplicationExceptions = true;
    bool FExceptionDisplayHalt = true;
    bool FDesigning = false;
    bool FHighContrast = false;
    std::optional<bool> FForcedHighContrast;
    FXHighContrastColors FHighContrastColors;
    bool FHighContrastPalette = false;

    bool ReadHighContrast() const;
    void LoadHighContrastPalette();
    void LoadStandardPalette();
};

// The one theme manager of the process, there while an FXToolkitScope is. Reaching through
// it outside one is a mistake in the program's start and raises std::logic_error at once, in
// every build, rather than reading a palette that is not there; code that may run before the
// start or after the end (a control freed at exit) tests it first.
class FXThemeManagerAccess {
public:
    FXThemeManager* operator->() const {
        if (!FInstance) [[unlikely]]
            NotStarted();
        return FInstance;
    }
    explicit operator bool() const { return FInstance != nullptr; }

private:
    friend class FXToolkitScope;
    [[noreturn]] static void NotStarted();
    FXThemeManager* FInstance = nullptr;
};

extern FXThemeManagerAccess ThemeManager;

// The toolkit for the length of a program's main, made there before any form: the theme
// manager, the process's dark-mode opt-in and the application's error handler; its end
// takes the handler and the theme manager away again. There is one at a time: a second
// one while the first lives raises std::logic_error.
class FXToolkitScope {
public:
    FXToolkitScope();
    FXToolkitScope(const FXToolkitScope&) = delete;
    FXToolkitScope& operator=(const FXToolkitScope&) = delete;
    ~FXToolkitScope();

private:
    std::unique_ptr<FXThemeManager> FThemeManager;
};

// Makes the theme manager the application's handler of unhandled errors (done by the
// toolkit's scope unless designing) or takes it away again.
void InstallApplicationErrorHandler();
void RemoveApplicationErrorHandler();

} // namespace quill
