// The hover transition of a 140 x 35 button on a shown form: the mouse enters and leaves,
// each time a transition of ten steps blends the body and caption, and every redraw made
// while a transition runs (one per step: buffer, screen, controls above) is timed. Reports
// the median, the 90th percentile and the longest of them.
//   button_bench [ROUNDS]

#include <windows.h>

#include "bench/bench_clock.h"

#include "platform/application.h"
#include "platform/forms.h"
#include "syslib/windows_runtime.h"
#include "toolkit/controls/button.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/theme/theme_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace quill;
using platform::Create;

namespace {

class TTimedButton : public FXButton {
public:
    using FXButton::FXButton;
    std::vector<double> Frames;
    std::vector<double> Paints;
    using FXButton::Redraw;
    void Redraw(FXRedrawFlags Flags) override {
        const bool Timed = AnimationRunning();
        const double T0 = NowMs();
        FXButton::Redraw(Flags);
        if (Timed)
            Frames.push_back(NowMs() - T0);
    }

protected:
    void PaintBuffer() override {
        const bool Timed = AnimationRunning();
        const double T0 = NowMs();
        FXButton::PaintBuffer();
        if (Timed)
            Paints.push_back(NowMs() - T0);
    }
};

void Settle(platform::TApplication& App, const TTimedButton& Button) {
    const double Until = NowMs() + 2000;
    while (Button.AnimationRunning() && NowMs() < Until)
        App.ProcessMessages();
}

double Percentile(std::vector<double> V, double P) {
    std::sort(V.begin(), V.end());
    return V[std::min(V.size() - 1, static_cast<size_t>(P * double(V.size())))];
}

} // namespace

int main(int argc, char** argv) {
    const tesk::TWindowsRuntimeScope Runtime;
    const quill::FXToolkitScope Toolkit;
    const int Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    platform::TApplication& App = platform::Application();
    App.Initialize();
    auto* Form = App.CreateForm<platform::TForm>();
    Form->SetClientSize(300, 120);
    auto* Host = Create<FXContainerWindowsControl>(Form);
    Host->SetParent(Form);
    Host->SetBounds(0, 0, 300, 120);
    Host->SetColor(0xF3F3F3);
    auto* Button = Create<TTimedButton>(Form);
    Button->SetParent(Host);
    Button->SetBounds(80, 40, 140, 35);
    Button->SetText(L"Next");
    Form->Show();
    App.ProcessMessages();

    int Transitions = 0;
    for (int i = 0; i < Rounds; ++i) {
        for (UINT Message : {platform::CM_MOUSEENTER, platform::CM_MOUSELEAVE}) {
            Button->Perform(Message);
            Transitions += Button->AnimationRunning();
            Settle(App, *Button);
        }
    }
    const std::vector<double>& F = Button->Frames;
    if (F.empty()) {
        std::printf("no transition frames\n");
        return 1;
    }
    std::printf("button hover transition: %d transitions, %zu frames\n", Transitions, F.size());
    std::printf("redraw per frame: median %.3f ms, 90%% %.3f ms, longest %.3f ms\n",
                Percentile(F, 0.5), Percentile(F, 0.9), *std::max_element(F.begin(), F.end()));
    std::printf("of which the paint into the buffer: median %.3f ms\n",
                Percentile(Button->Paints, 0.5));
    return 0;
}
