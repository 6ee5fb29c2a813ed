// Toolkit dialogs over the gallery's (plain) form, one after another: a [Yes, No] question, then
// an icon dialog of three buttons with the application's icon in its title bar, then the
// application's error dialog. Prints "dialog LEFT TOP
// WIDTH HEIGHT" (its window on the screen) once each is shown and "dialog result N" with its answer
// once it closes.

#include <windows.h>

#include "platform/application.h"
#include "platform/timer.h"
#include "tests/gallery/gallery_page.h"
#include "toolkit/forms/dialogs.h"
#include "toolkit/theme/theme_manager.h"

#include <cstdio>

using namespace quill;
using platform::Create;

namespace {

constexpr int Questions = 6;

// Reports the window's place once the dialog is up (a shown dialog marks its window).
class TReporter {
public:
    TReporter() {
        FTimer = platform::Application().StartTimer(50, [this] { Tick(); });
    }
    ~TReporter() { platform::Application().StopTimer(FTimer); }

private:
    void Tick() {
        HWND Shown = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND Window, LPARAM Found) -> BOOL {
                if (!IsWindowVisible(Window) || !GetPropW(Window, DialogWindowProp))
                    return TRUE;
                *reinterpret_cast<HWND*>(Found) = Window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&Shown));
        if (!Shown)
            return;
        platform::Application().StopTimer(FTimer);
        RECT R;
        GetWindowRect(Shown, &R);
        std::printf("dialog %ld %ld %ld %ld\n", R.left, R.top, R.right - R.left, R.bottom - R.top);
        std::fflush(stdout);
    }
    UINT_PTR FTimer = 0;
};

void Result(int Answer) {
    std::printf("dialog result %d\n", Answer);
    std::fflush(stdout);
}

void AskAll() {
    for (int I = 0; I < Questions; ++I) {
        FXModalDialog Dialog;
        Dialog.SetTitlebarText(L"Gallery dialog");
        Dialog.SetTitle(L"Remove the program?");
        Dialog.SetText(L"The program and its settings are removed from this computer. "
                       L"Press Yes to go on, No to keep it.");
        Dialog.SetButtons({platform::TMsgDlgBtn::mbYes, platform::TMsgDlgBtn::mbNo});
        TReporter Reporter;
        Result(Dialog.Execute());
    }
    FXIconDialog Icons;
    Icons.SetTitlebarText(L"Gallery dialog");
    Icons.SetTitlebarIcon(true);
    Icons.SetKind(FXDialogKind::Warning);
    Icons.SetTitle(L"Three ways");
    Icons.SetText(L"Choose one of the three buttons below.");
    Icons.AddButton(L"First", L"", true, 0);
    Icons.AddButton(L"Second", L"", false, 0);
    Icons.AddButton(L"Third", L"", false, 0);
    {
        TReporter Reporter;
        Result(Icons.Execute());
    }
    // The application's error dialog, as an error escaping a handler shows it.
    UseToolkitErrorDialogs();
    TReporter Reporter;
    Result(ThemeManager->ErrorDialog(
        L"Application error", L"Could not read the settings file.",
        {{L"Close", 0, true}, {L"Copy", L'\xE8C8', false}, {L"Halt", L'\xECE4', false}}));
}

void Build(gallery::TPageContext& Context) {
    auto* Start = Create<platform::TTimer>(Context.Form);
    Start->SetInterval(800);
    Start->OnTimer = [Start](platform::TPersistent*) {
        Start->SetEnabled(false);
        AskAll();
    };
}

gallery::TPageRegistration Registration("dialogs", Build);

} // namespace
