#pragma once
// The scene a control test puts its control in: a form, in a light or dark theme forced for
// the scene, with a toolkit host filling its client area. The theme is light again after it.

#include "platform/forms.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/theme/theme_manager.h"

namespace testing_support {

struct TControlScene {
    // Own: the host keeps its colour; Plain: LightBack or DarkBack; Theme: the theme's
    // background in the scene's theme.
    enum class THostColor { Own, Plain, Theme };
    struct TLook {
        bool Dark = false;
        int Width = 400;
        int Height = 300;
        THostColor HostColor = THostColor::Plain;
        // Whether the form's window is made at once.
        bool MakeWindow = true;
    };
    static constexpr platform::TColor LightBack = 0xF3F3F3, DarkBack = 0x202020;

    platform::TComponent Owner{nullptr};
    platform::TForm* Form = platform::Create<platform::TForm>(&Owner);
    quill::FXContainerWindowsControl* Host =
        platform::Create<quill::FXContainerWindowsControl>(&Owner);

    explicit TControlScene(const TLook& Look) {
        quill::ThemeManager->SetDarkThemeMode(Look.Dark ? quill::FXDarkSetting::ForceDark
                                                        : quill::FXDarkSetting::ForceLight);
        Form->SetClientSize(Look.Width, Look.Height);
        Host->SetParent(Form);
        Host->SetBounds(0, 0, Look.Width, Look.Height);
        if (Look.HostColor == THostColor::Plain)
            Host->SetColor(Look.Dark ? DarkBack : LightBack);
        else if (Look.HostColor == THostColor::Theme)
            Host->SetColor(quill::ThemeManager->SystemColor->GetBackGround());
        if (Look.MakeWindow)
            Form->HandleNeeded();
    }
    TControlScene(const TControlScene&) = delete;
    TControlScene& operator=(const TControlScene&) = delete;
    ~TControlScene() { quill::ThemeManager->SetDarkThemeMode(quill::FXDarkSetting::ForceLight); }
};

} // namespace testing_support
