// A page sliding in over another, as the wizard changes pages: an opaque 458 x 359 layout
// with ten transparent children that each draw an anti-aliased rounded shape has its Left
// set from 458 to 0 in 50 steps, one every 10 ms at absolute deadlines.
//   slide_bench [RUNS]
//
// A step's position counts as a painted frame when the paints it caused were served before
// the next step was due (a step that comes late leaves the paint to the next one, as a
// message loop serving an animation worker would). Every painted frame is also read back
// from the window: the page's edge must be on the screen where Left says.

#include <windows.h>

#include "bench/bench_clock.h"

#include <objidl.h>

#include <gdiplus.h>
#include <mmsystem.h>

#include "platform/application.h"
#include "platform/forms.h"
#include "syslib/windows_runtime.h"
#include "toolkit/controls/layout.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/drawing/graphics.h"
#include "toolkit/theme/colors.h"
#include "toolkit/theme/theme_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace quill;
using platform::Create;

namespace {

constexpr int PageWidth = 458;
constexpr int PageHeight = 359;
constexpr int Steps = 50;
constexpr double StepMs = 10;
constexpr TColor OldPageColor = 0xE0E0E0;
constexpr TColor NewPageColor = 0xF3F3F3;
// A row of the page that no child covers.
constexpr int FreeRow = 5;

class TRoundChild : public FXWindowsControl {
public:
    using FXWindowsControl::FXWindowsControl;
    static inline int Paints = 0;

protected:
    void PaintBuffer() override {
        ++Paints;
        PaintBackground(false);
        auto brush = NewARGBBrush(ColorToARGB(0xD77800, 200));
        GDIRoundRect(Buffer().GetHandle(), RoundedRect(ClientRect(), 10), brush.get(), nullptr);
        FXWindowsControl::PaintBuffer();
    }
};

void SleepUntil(double Deadline) {
    for (double left = Deadline - NowMs(); left > 0; left = Deadline - NowMs())
        Sleep(left > 1.5 ? 1 : 0);
}

// Fast at first, slowing at the end, as the wizard's slide.
int SlideValue(int Step) {
    double t = double(Step) / (Steps - 1);
    double eased = t >= 1 ? 1 : 1 - std::pow(2.0, -10 * t);
    return static_cast<int>(std::lround(PageWidth * (1 - eased)));
}

BOOL CALLBACK FindPending(HWND Wnd, LPARAM Pending) {
    if (GetUpdateRect(Wnd, nullptr, FALSE)) {
        *reinterpret_cast<bool*>(Pending) = true;
        return FALSE;
    }
    return TRUE;
}

bool PaintsPending(HWND Form) {
    bool pending = GetUpdateRect(Form, nullptr, FALSE) != FALSE;
    if (!pending)
        EnumChildWindows(Form, FindPending, reinterpret_cast<LPARAM>(&pending));
    return pending;
}

// The page's left edge as the window shows it, in the container's row FreeRow.
bool EdgeShown(HWND Container, int Left) {
    HDC dc = GetDC(Container);
    bool ok = true;
    if (Left > 0)
        ok = (GetPixel(dc, Left - 1, FreeRow) & 0xFFFFFF) == OldPageColor;
    if (Left < PageWidth)
        ok = ok && (GetPixel(dc, Left, FreeRow) & 0xFFFFFF) == NewPageColor;
    ReleaseDC(Container, dc);
    return ok;
}

struct TRun {
    double Total = 0;
    int Painted = 0;
    int Wrong = 0;
    double LargestGap = 0;
    double MeanStep = 0;
    double MeanMove = 0; // of MeanStep, setting Left (the rest serves the paints)
    double LongestStep = 0;
    int PagePaints = 0;
    int ChildPaints = 0;
    int Blits = 0;
};

// Front buffers copied to the screen (paint messages and redraws), and frames of the page.
int Blits = 0;
int PageFrames = 0;

// A page of the wizard: an opaque layout in a colour of its own.
layout::FXLayout* NewPage(platform::TComponent* Owner, platform::TWinControl* Parent, TColor Color,
                          int Left) {
    auto* page = Create<layout::FXLayout>(Owner);
    FXColorSets* colors = page->GetCustomColors();
    colors->SetLightBackGround(Color);
    colors->SetDarkBackGround(Color);
    colors->SetEnabled(true);
    page->SetParent(Parent);
    page->SetBounds(Left, 0, PageWidth, PageHeight);
    return page;
}

TRun Slide(platform::TForm& Form, platform::TWinControl& Container, layout::FXLayout& Page) {
    Page.SetLeft(PageWidth);
    // Whatever the last run or the showing of the form left to do is done before the clock.
    for (int i = 0; i < 10; ++i) {
        platform::Application().ProcessMessages();
        Sleep(5);
    }
    int pagePaints = PageFrames, childPaints = TRoundChild::Paints, blits = Blits;
    TRun run;
    double work = 0, moving = 0;
    double start = NowMs(), lastFrame = start;
    for (int i = 0; i < Steps; ++i) {
        double due = start + (i + 1) * StepMs;
        SleepUntil(due);
        double begin = NowMs();
        Page.SetLeft(SlideValue(i));
        moving += NowMs() - begin;
        bool last = i == Steps - 1;
        if (last || NowMs() < due + StepMs)
            platform::Application().ProcessMessages();
        double end = NowMs();
        work += end - begin;
        run.LongestStep = std::max(run.LongestStep, end - begin);
        if (!PaintsPending(Form.Handle())) {
            ++run.Painted;
            run.LargestGap = std::max(run.LargestGap, end - lastFrame);
            lastFrame = end;
            if (!EdgeShown(Container.Handle(), Page.GetLeft()))
                ++run.Wrong;
        }
    }
    run.Total = lastFrame - start;
    run.MeanStep = work / Steps;
    run.MeanMove = moving / Steps;
    run.PagePaints = PageFrames - pagePaints;
    run.ChildPaints = TRoundChild::Paints - childPaints;
    run.Blits = Blits - blits;
    return run;
}

} // namespace

int main(int argc, char** argv) {
    const tesk::TWindowsRuntimeScope Runtime;
    const quill::FXToolkitScope Toolkit;
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    platform::TApplication& app = platform::Application();
    app.Initialize();
    auto* form = app.CreateForm<platform::TForm>();
    form->SetClientSize(PageWidth, PageHeight);
    auto* container = Create<layout::FXLayout>(form);
    container->SetParent(form);
    container->SetBounds(0, 0, PageWidth, PageHeight);
    // The old page stays underneath while the new one covers it.
    NewPage(form, container, OldPageColor, 0);
    auto* page = NewPage(form, container, NewPageColor, PageWidth);
    page->OnPaintBuffer = [](platform::TPersistent*) { ++PageFrames; };
    auto countBlit = [](platform::TPersistent*) { ++Blits; };
    container->OnPaint = countBlit;
    page->OnPaint = countBlit;
    for (int i = 0; i < 10; ++i) {
        auto* child = Create<TRoundChild>(form);
        child->SetParent(page);
        child->SetBounds(10 + (i % 5) * 85, 20 + (i / 5) * 150, 100, 120);
        child->OnPaint = countBlit;
    }
    form->Show();
    app.ProcessMessages();

    timeBeginPeriod(1);
    std::printf("Slide of a 458x359 opaque page with 10 rounded children, 50 steps of 10 ms\n");
    std::vector<TRun> all;
    for (int r = 0; r < runs; ++r) {
        TRun run = Slide(*form, *container, *page);
        all.push_back(run);
        std::printf(
            "run %d: total %.1f ms, frames painted %d of %d, largest gap %.1f ms, "
            "cost per step %.2f ms (%.2f ms setting Left, longest step %.2f ms), wrong frames %d, "
            "page repaints %d, child repaints %d, frames copied to the screen %d\n",
            r + 1, run.Total, run.Painted, Steps, run.LargestGap, run.MeanStep, run.MeanMove,
            run.LongestStep, run.Wrong, run.PagePaints, run.ChildPaints, run.Blits);
    }
    timeEndPeriod(1);
    auto worst = [&all](auto Better) { return *std::min_element(all.begin(), all.end(), Better); };
    std::sort(all.begin(), all.end(),
              [](const TRun& a, const TRun& b) { return a.Total < b.Total; });
    const TRun& median = all[all.size() / 2];
    std::printf("median run: total %.1f ms, frames painted %d of %d, largest gap %.1f ms, "
                "cost per step %.2f ms\n",
                median.Total, median.Painted, Steps, median.LargestGap, median.MeanStep);
    std::printf(
        "worst of %d runs: total %.1f ms, frames painted %d, largest gap %.1f ms, "
        "wrong frames %d\n",
        runs, worst([](const TRun& a, const TRun& b) {
                  return std::abs(a.Total - 500) > std::abs(b.Total - 500);
              }).Total,
        worst([](const TRun& a, const TRun& b) { return a.Painted < b.Painted; }).Painted,
        worst([](const TRun& a, const TRun& b) { return a.LargestGap > b.LargestGap; }).LargestGap,
        worst([](const TRun& a, const TRun& b) { return a.Wrong > b.Wrong; }).Wrong);
    return 0;
}
