// Opening a popup menu on a shown form: from the call to the first painted frame (items
// measured, the picture behind taken and blurred, the frame painted and the window shown),
// with the blurred background and flat. Each round closes the menu again. Reports the median,
// the 90th percentile and the longest opening.
//   menu_bench [ROUNDS]

#include <windows.h>

#include "bench/bench_clock.h"

#include "platform/application.h"
#include "platform/forms.h"
#include "syslib/windows_runtime.h"
#include "toolkit/menus/popup_menu.h"
#include "toolkit/theme/theme_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace quill;
using platform::Create;

namespace {

double Percentile(std::vector<double> V, double P) {
    std::sort(V.begin(), V.end());
    return V[std::min(V.size() - 1, static_cast<size_t>(P * double(V.size())))];
}

FXPopupMenu* MakeMenu(platform::TForm* Form, bool Flat) {
    auto* Menu = Create<FXPopupMenu>(Form);
    Menu->SetFlatMenu(Flat);
    for (const wchar_t* Text : {L"Open", L"Save", L"-", L"Small", L"Large", L"More", L"Close"})
        Menu->GetItems()->AddNew()->SetText(Text);
    Menu->GetMenuItem(1)->SetShortcut(L"Ctrl+S");
    Menu->GetMenuItem(3)->SetRadioItem(true);
    Menu->GetMenuItem(3)->SetChecked(true);
    Menu->GetMenuItem(5)->GetItems()->AddNew()->SetText(L"Sub");
    return Menu;
}

void Report(const char* Name, const std::vector<double>& T) {
    std::printf("%s: %zu openings, median %.3f ms, 90%% %.3f ms, longest %.3f ms\n", Name, T.size(),
                Percentile(T, 0.5), Percentile(T, 0.9), *std::max_element(T.begin(), T.end()));
}

} // namespace

int main(int argc, char** argv) {
    const tesk::TWindowsRuntimeScope Runtime;
    const quill::FXToolkitScope Toolkit;
    const int Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    platform::TApplication& App = platform::Application();
    App.Initialize();
    auto* Form = App.CreateForm<platform::TForm>();
    Form->SetBounds(100, 100, 600, 400);
    Form->Show();
    App.ProcessMessages();

    for (bool Flat : {false, true}) {
        FXPopupMenu* Menu = MakeMenu(Form, Flat);
        std::vector<double> Times;
        for (int i = 0; i < Rounds; ++i) {
            const double T0 = NowMs();
            Menu->PopupAtPoint({200 + i % 50, 150});
            Times.push_back(NowMs() - T0);
            if (!Menu->IsOpen()) {
                std::printf("the menu did not open\n");
                return 1;
            }
            Menu->CloseMenu(false);
            App.ProcessMessages();
        }
        Report(Flat ? "flat menu" : "blurred menu", Times);
    }
    return 0;
}
