// The wizard's page slide on the wizard window itself: the pages without side effects
// (processes, success, error, welcome) are shown in turn, each sliding in from the right, and
// every slide is timed from the request to the animation's end, with the frames the page
// actually painted.
// A step counts as painted when the page painted itself at the step's place (the place is
// read inside the paint, so a frame that a later step overtook before it was drawn does not
// count); a step that leaves the page wholly outside the panel has nothing to paint.
//   wizard_window_slide_bench [ROUNDS]

#include <windows.h>

#include "bench/bench_clock.h"

#include "app/app_state.h"
#include "app/wizard_window.h"
#include "platform/application.h"
#include "syslib/windows_runtime.h"
#include "toolkit/controls/layout.h"
#include "toolkit/theme/theme_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

using namespace uninstaller;

namespace {

struct TMark {
    double At;
    int Left;
};

struct TRound {
    double Total = 0;
    double FirstStep = 0; // from the request to the first step
    double StepSpan = 0;  // from the first step to the last
    double Finish = 0;    // the finish handler: the page fills the panel, the old one goes
    size_t Steps = 0;
    size_t Painted = 0;
    size_t Positions = 0;
    double LongestGap = 0;
};

struct TSlideWatch {
    TUninstaller* Form;
    quill::layout::FXLayout* Page = nullptr;
    std::vector<TMark> Steps, Paints;
    bool Finished = false;
    double FinishStart = 0, FinishEnd = 0;

    explicit TSlideWatch(TUninstaller* AForm) : Form(AForm) {
        Form->PanelAnimate->OnStep = [this](platform::TPersistent*, int, int) {
            if (Page)
                Steps.push_back({NowMs(), Page->GetLeft()});
        };
        platform::TNotifyEvent Finish = Form->PanelAnimate->OnFinish;
        Form->PanelAnimate->OnFinish = [this, Finish](platform::TPersistent* Sender) {
            FinishStart = NowMs();
            Finish(Sender);
            FinishEnd = NowMs();
            Finished = true;
            // Served inside a wait for messages, which a posted one ends.
            PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
        };
        for (const wchar_t* Name : {L"Page_Welcome", L"Page_Processes", L"Page_Uninstall",
                                    L"Page_Success", L"Page_Error"}) {
            auto* Each = dynamic_cast<quill::layout::FXLayout*>(Form->FindComponent(Name));
            Each->OnPaint = [this, Each](platform::TPersistent*) {
                if (Each == Page)
                    Paints.push_back({NowMs(), Each->GetLeft()});
            };
        }
    }

    void WaitForSlide() {
        platform::TApplication& App = platform::Application();
        while (!Finished && App.HandleMessage()) {
        }
        App.ProcessMessages();
    }

    TRound Slide(TPage PageNumber, const wchar_t* Name) {
        Steps.clear();
        Paints.clear();
        Finished = false;
        Page = dynamic_cast<quill::layout::FXLayout*>(Form->FindComponent(Name));
        const double Start = NowMs();
        Form->ShowPage(PageNumber);
        WaitForSlide();
        TRound Round;
        Round.Total = FinishEnd - Start;
        Round.Steps = Steps.size();
        Round.Finish = FinishEnd - FinishStart;
        if (!Steps.empty()) {
            Round.FirstStep = Steps.front().At - Start;
            Round.StepSpan = Steps.back().At - Steps.front().At;
        }
        const int Outside = Form->Panels_Container->GetWidth();
        std::set<int> PaintedPlaces, Places;
        for (const TMark& Paint : Paints)
            PaintedPlaces.insert(Paint.Left);
        for (const TMark& Step : Steps) {
            Places.insert(Step.Left);
            Round.Painted += Step.Left >= Outside || PaintedPlaces.count(Step.Left) != 0;
        }
        Round.Positions = Places.size();
        for (size_t I = 1; I < Paints.size(); ++I)
            Round.LongestGap = std::max(Round.LongestGap, Paints[I].At - Paints[I - 1].At);
        Page = nullptr;
        return Round;
    }
};

// An installation that is not there: the slide needs none, and nothing can be removed.
TAppInfo NoInstallation() {
    TAppInfo Info;
    Info.AppName = ProductName;
    Info.InstallPath = L"C:\\no such folder\\Velmar Printing";
    Info.ExeLocation = Info.InstallPath + L"\\VelPrint.exe";
    Info.AppDataPath = L"C:\\no such folder\\data";
    return Info;
}

} // namespace

int main(int argc, char** argv) {
    const tesk::TWindowsRuntimeScope Runtime;
    const quill::FXToolkitScope Toolkit;
    const int Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 12;
    TRun Run;
    Run.AppInfo = NoInstallation();
    platform::TApplication& App = platform::Application();
    App.Initialize();
    TUninstaller* Form = nullptr;
    {
        platform::TLoadingScope Loading(App);
        Form = platform::Create<TUninstaller>(&App, Run);
    }
    TSlideWatch Watch(Form);
    Form->FormCreate(Form);
    Form->Show();
    Watch.WaitForSlide();

    struct TNamedPage {
        TPage Number;
        const wchar_t* Name;
    };
    const TNamedPage Cycle[] = {{TPage::Processes, L"Page_Processes"},
                                {TPage::Success, L"Page_Success"},
                                {TPage::Error, L"Page_Error"},
                                {TPage::Welcome, L"Page_Welcome"}};
    std::printf("Wizard page slide, %d rounds\n", Rounds);
    std::vector<TRound> All;
    for (int I = 0; I < Rounds; ++I) {
        const TNamedPage& Next = Cycle[I % 4];
        All.push_back(Watch.Slide(Next.Number, Next.Name));
        const TRound& R = All.back();
        std::printf(
            "%-15ls %6.1f ms (first step after %5.1f ms, steps over %5.1f ms, finish %5.1f ms), "
            "%zu steps, %zu places, %zu steps painted, longest gap between frames %.1f ms\n",
            Next.Name, R.Total, R.FirstStep, R.StepSpan, R.Finish, R.Steps, R.Positions, R.Painted,
            R.LongestGap);
    }
    std::vector<TRound> ByTotal = All;
    std::sort(ByTotal.begin(), ByTotal.end(),
              [](const TRound& A, const TRound& B) { return A.Total < B.Total; });
    size_t Fewest = All.front().Painted, Steps = All.front().Steps;
    double Gap = 0;
    for (const TRound& R : All) {
        Fewest = std::min(Fewest, R.Painted);
        Steps = std::max(Steps, R.Steps);
        Gap = std::max(Gap, R.LongestGap);
    }
    std::printf("slide_median_ms=%.1f slide_max_ms=%.1f fewest_painted=%zu of %zu "
                "longest_gap_ms=%.1f\n",
                ByTotal[ByTotal.size() / 2].Total, ByTotal.back().Total, Fewest, Steps, Gap);
    Form->Hide();
    Form->Release();
    App.ProcessMessages();
    return 0;
}
