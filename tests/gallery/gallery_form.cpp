// A toolkit form in a second window: its own title bar with the caption, the caption buttons
// and three buttons of its own (a star, "Help" and a disabled bin) in the theme's colours, a
// few controls, and the smoke, which dims the whole window from 2.5 s to 4.5 s after it is
// shown. Prints "fxform LEFT TOP WIDTH HEIGHT" (its window on the screen) once shown,
// "fxform button N" when its own button N is clicked, and "fxform closed" when it closes.

#include <windows.h>

#include "platform/application.h"
#include "platform/timer.h"
#include "tests/gallery/gallery_page.h"
#include "toolkit/controls/layout.h"
#include "toolkit/controls/progress_bar.h"
#include "toolkit/controls/text_box.h"
#include "toolkit/drawing/glyphs.h"
#include "toolkit/forms/form.h"

#include <cstdio>

using namespace quill;
using platform::Create;

namespace {

constexpr int SmokeOnMs = 2500;
constexpr int SmokeOffMs = 4500;

void Report(FXForm* Form) {
    RECT R;
    GetWindowRect(Form->Handle(), &R);
    std::printf("fxform %ld %ld %ld %ld\n", R.left, R.top, R.right - R.left, R.bottom - R.top);
    std::fflush(stdout);
}

void AddContent(FXForm* Form) {
    auto* Content = Create<layout::FXLayout>(Form);
    Content->SetParent(Form);
    Content->SetAlign(platform::TAlign::alClient);
    Content->SetBackgroundColor(FXBackgroundColor::Content);
    Content->GetMarginsFill()->SetAround(12);

    auto* Heading = Create<FXTextBox>(Form);
    Heading->SetParent(Content);
    Heading->SetText(L"A toolkit form");
    Heading->SetBounds(16, 12, 300, 40);
    Heading->TextFont().SetHeight(-24);

    auto* Text = Create<FXTextBox>(Form);
    Text->SetParent(Content);
    Text->SetText(L"Drag it by its title bar; close it with the box or Alt+F4.");
    Text->SetWordWrap(true);
    Text->SetBounds(16, 60, 440, 48);

    auto* Bar = Create<FXProgress>(Form);
    Bar->SetParent(Content);
    Bar->SetBounds(16, 120, 360, 20);
    Bar->SetValue(60);
}

void AddTitleBarButtons(FXForm* Form) {
    TTitleBarButtons* Own = Form->TitleBarControl()->GetCustomButtons();
    for (const std::wstring& Caption : {std::wstring(1, glyph::FavoriteStar), std::wstring(L"Help"),
                                        std::wstring(1, glyph::Delete)}) {
        TTitleBarButtonItem* Item = Own->Add();
        Item->SetCaption(Caption);
        Item->OnClick = [Item](platform::TPersistent*) {
            std::printf("fxform button %d\n", Item->Index());
            std::fflush(stdout);
        };
    }
    Own->Items(1)->SetWidth(56);
    Own->Items(2)->SetEnabled(false);
}

void OpenForm(platform::TForm* Owner) {
    auto* Form = Create<FXForm>(Owner);
    Form->SetCaption(L"Toolkit form");
    Form->SetBounds(770, 100, 500, 325);
    Form->SetDefaultConstraints(true);
    AddContent(Form);
    AddTitleBarButtons(Form);
    Form->OnClose = [](platform::TPersistent*, platform::TCloseAction&) {
        std::printf("fxform closed\n");
        std::fflush(stdout);
    };
    auto* On = Create<platform::TTimer>(Form);
    On->SetInterval(SmokeOnMs);
    On->OnTimer = [Form, On](platform::TPersistent*) {
        On->SetEnabled(false);
        Form->SetSmokeEffect(true);
    };
    auto* Off = Create<platform::TTimer>(Form);
    Off->SetInterval(SmokeOffMs);
    Off->OnTimer = [Form, Off](platform::TPersistent*) {
        Off->SetEnabled(false);
        Form->SetSmokeEffect(false);
    };
    Form->Show();
    Report(Form);
}

void Build(gallery::TPageContext& Context) {
    auto* Note = Create<FXTextBox>(Context.Form);
    Note->SetParent(Context.Host);
    Note->SetText(L"The toolkit form opens in a window of its own.");
    Note->SetLeft(20);
    Note->SetTop(20);
    // After the loading bracket and the gallery's own window, so that it opens above it.
    platform::TForm* Owner = Context.Form;
    platform::Application().PostCall([Owner] { OpenForm(Owner); });
}

gallery::TPageRegistration Registration("form", Build);

} // namespace
