// The wizard's page slide: a 458 x 359 page with ten children slides in from the right by an
// integer animation of its Left (0.5 s, ReverseExpo, from the current place to 0), timed
// from the first step to the last, with the frames the page painted and the longest gap
// between two of them.
// With --plain the children paint only their background picture, which shows the timing of
// the animation itself apart from the cost of drawing the shapes.
//   wizard_slide_bench [ROUNDS] [--plain]

#include <windows.h>

#include "bench/bench_clock.h"

#include <objidl.h>

#include <gdiplus.h>

#include "platform/application.h"
#include "platform/forms.h"
#include "syslib/windows_runtime.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/drawing/graphics.h"
#include "toolkit/motion/animation_controller.h"
#include "toolkit/theme/colors.h"
#include "toolkit/theme/theme_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace quill;
using platform::Create;

namespace {

// The page records when each of its frames reached the screen.
class TPage : public FXContainerWindowsControl {
public:
    using FXContainerWindowsControl::FXContainerWindowsControl;
    std::vector<double>* Frames = nullptr;

protected:
    void PaintBuffer() override {
        SetColor(0xF3F3F3);
        PaintBackground(true);
        FXContainerWindowsControl::PaintBuffer();
    }
    void PaintBufferToCanvas() override {
        FXContainerWindowsControl::PaintBufferToCanvas();
        if (Frames)
            Frames->push_back(NowMs());
    }
};

bool PlainChildren = false;

class TChild : public FXWindowsControl {
public:
    using FXWindowsControl::FXWindowsControl;

protected:
    void PaintBuffer() override {
        PaintBackground(false);
        if (PlainChildren) {
            FXWindowsControl::PaintBuffer();
            return;
        }
        auto brush = NewARGBBrush(ColorToARGB(0xD77800, 200));
        GDIRoundRect(Buffer().GetHandle(), RoundedRect(ClientRect(), 10), brush.get(), nullptr);
        FXWindowsControl::PaintBuffer();
    }
};

// The same property on an object without a window: the animation's own timing.
class TBare : public platform::TComponent {
public:
    using TComponent::TComponent;
    int GetLeft() const { return FLeft; }
    void SetLeft(int Value) { FLeft = Value; }
    static const platform::TPropertyTable& ClassProperties() {
        static const platform::TPropertyTable table(
            &TComponent::ClassProperties(),
            {platform::Property(L"Left", &TBare::GetLeft, &TBare::SetLeft)});
        return table;
    }
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

private:
    int FLeft = 458;
};

struct TRound {
    double Total;
    size_t Frames;
    size_t Steps;
    size_t Positions;
    double LongestGap;
};

TRound Slide(platform::TApplication& App, FXIntAnim& Anim, TPage& Page) {
    std::vector<double> frames, steps;
    // The easing's last steps move less than a pixel: a step that leaves Left where it was
    // has nothing to show, so frames and gaps count only while the page still moves.
    size_t positions = 0;
    double lastMove = 0;
    int lastLeft = 458;
    Page.SetLeft(458);
    App.ProcessMessages();
    Page.Frames = &frames;
    Anim.OnStep = [&](platform::TPersistent*, int, int) {
        steps.push_back(NowMs());
        if (Page.GetLeft() != lastLeft) {
            lastLeft = Page.GetLeft();
            lastMove = steps.back();
            ++positions;
        }
    };
    Anim.Start();
    while (Anim.GetStatus() != FXTaskStatus::Stopped)
        App.HandleMessage();
    Page.Frames = nullptr;
    double gap = 0;
    size_t shown = 0;
    for (size_t i = 0; i < frames.size() && frames[i] <= lastMove + 10; ++i, ++shown)
        if (i > 0)
            gap = std::max(gap, frames[i] - frames[i - 1]);
    return {steps.back() - steps.front(), shown, steps.size(), positions, gap};
}

} // namespace

int main(int argc, char** argv) {
    const tesk::TWindowsRuntimeScope Runtime;
    const quill::FXToolkitScope Toolkit;
    int rounds = 10;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--plain") == 0)
            PlainChildren = true;
        else
            rounds = std::max(1, std::atoi(argv[i]));
    }
    platform::TApplication& app = platform::Application();
    app.Initialize();
    auto* form = app.CreateForm<platform::TForm>();
    form->SetClientSize(458, 359);
    auto* page = Create<TPage>(form);
    page->SetParent(form);
    page->SetBounds(458, 0, 458, 359);
    for (int i = 0; i < 10; ++i) {
        auto* child = Create<TChild>(form);
        child->SetParent(page);
        child->SetBounds(10 + (i % 5) * 85, 20 + (i / 5) * 150, 100, 120);
    }
    auto* slide = Create<FXIntAnim>(form);
    slide->SetComponent(page);
    slide->SetPropertyName(L"Left");
    slide->SetDuration(0.5f);
    slide->SetKind(FXAnimationKind::ReverseExpo);
    slide->SetStartFromCurrent(true);
    slide->SetLatencyAdjustments(true);
    slide->SetEndValue(0);
    form->Show();
    app.ProcessMessages();

    std::printf("Slide of a 458x359 page with 10 children%s, %d rounds\n",
                PlainChildren ? " painting their background only" : " with rounded shapes", rounds);
    {
        // What one step costs the UI thread: moving the page, without the animation.
        const double t0 = NowMs();
        for (int x = 458; x > 0; x -= 10) {
            page->SetLeft(x);
            app.ProcessMessages();
        }
        std::printf("one move of the page: %.2f ms\n", (NowMs() - t0) / 46);
    }
    std::vector<TRound> all;
    for (int i = 0; i < rounds; ++i) {
        all.push_back(Slide(app, *slide, *page));
        const TRound& r = all.back();
        std::printf("round %d: %.1f ms, %zu steps, %zu positions, %zu frames painted, longest "
                    "gap while moving %.1f ms\n",
                    i + 1, r.Total, r.Steps, r.Positions, r.Frames, r.LongestGap);
    }
    {
        auto* bare = Create<TBare>(form);
        auto* alone = Create<FXIntAnim>(form);
        alone->SetComponent(bare);
        alone->SetPropertyName(L"Left");
        alone->SetDuration(0.5f);
        alone->SetKind(FXAnimationKind::ReverseExpo);
        alone->SetLatencyAdjustments(true);
        alone->SetEndValue(0);
        std::vector<double> steps;
        alone->OnStep = [&](platform::TPersistent*, int, int) { steps.push_back(NowMs()); };
        alone->Start();
        while (alone->GetStatus() != FXTaskStatus::Stopped)
            app.HandleMessage();
        std::printf("without a window: %zu steps in %.1f ms\n", steps.size(),
                    steps.back() - steps.front());
    }
    std::sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.Total < b.Total; });
    const TRound& median = all[all.size() / 2];
    size_t fewest = all.front().Frames;
    double longest = 0;
    for (const TRound& r : all) {
        fewest = std::min(fewest, r.Frames);
        longest = std::max(longest, r.LongestGap);
    }
    std::printf("median %.1f ms, fewest frames %zu, longest gap while moving %.1f ms\n",
                median.Total, fewest, longest);
    return 0;
}
