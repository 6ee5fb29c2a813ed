// The blur material over the desktop's wallpaper: blurred, plain, the blurred screen (which
// leaves this window out, refreshed by the timer), and the plain background of version None,
// each tinted by the theme.

#include <windows.h>

#include "tests/gallery/gallery_caption.h"
#include "tests/gallery/gallery_page.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/drawing/graphics.h"
#include "toolkit/material/blur_material.h"
#include "toolkit/theme/theme_manager.h"

using namespace quill;
using platform::Create;

namespace {

constexpr int PanelWidth = 180, PanelHeight = 160;

void Build(gallery::TPageContext& Context) {
    const struct {
        const wchar_t* Caption;
        FXBlurVersion Version;
        int X, Y;
    } Panels[] = {
        {L"WallpaperBlurred", FXBlurVersion::WallpaperBlurred, 20, 40},
        {L"Wallpaper", FXBlurVersion::Wallpaper, 220, 40},
        {L"Screenshot", FXBlurVersion::Screenshot, 20, 280},
        {L"None", FXBlurVersion::None, 220, 280},
        {L"WallpaperBlurred", FXBlurVersion::WallpaperBlurred, 560, 40},
    };
    for (const auto& P : Panels) {
        auto* Caption = Create<gallery::TThemeCaption>(Context.Form);
        Caption->SetParent(Context.Host);
        Caption->SetBounds(P.X, P.Y - 28, PanelWidth, 24);
        Caption->Text = P.Caption;
        auto* Panel = Create<FXBlurMaterial>(Context.Form);
        Panel->SetVersion(P.Version);
        // The first screenshot is taken before this window shows; the timer's next leaves it out.
        if (P.Version == FXBlurVersion::Screenshot)
            Panel->SetRefreshMode(FXGlassRefreshMode::Timer);
        Panel->SetParent(Context.Host);
        Panel->SetBounds(P.X, P.Y, PanelWidth, PanelHeight);
    }
}

gallery::TPageRegistration Registration("blur", Build);

} // namespace
