// Time of one Redraw of a 458 x 359 container with ten transparent children, and the
// buffer reallocations it causes.
//   redraw_bench [ROUNDS]

#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

#include "platform/application.h"
#include "platform/forms.h"
#include "syslib/windows_runtime.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/drawing/graphics.h"
#include "toolkit/theme/colors.h"
#include "toolkit/theme/theme_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace quill;
using platform::Create;

namespace {

class TContainer : public FXContainerWindowsControl {
public:
    using FXContainerWindowsControl::FXContainerWindowsControl;

protected:
    // The background goes down before the inherited painting, which would otherwise be covered by
    // it.
    void PaintBuffer() override {
        SetColor(0xF3F3F3);
        PaintBackground(true);
        FXContainerWindowsControl::PaintBuffer();
    }
};

// What a typical control paints: its background picture and an anti-aliased shape.
bool NoShape = true;

// Reads NoShape at each paint, so main switches the same ten children from one pass to the next
// without creating them again.
class TChild : public FXWindowsControl {
public:
    using FXWindowsControl::FXWindowsControl;

protected:
    void PaintBuffer() override {
        PaintBackground(false);
        if (NoShape) {
            FXWindowsControl::PaintBuffer();
            return;
        }
        // Alpha 200 of 255 lets about a fifth of the background painted above show through, so the
        // shape has to be blended with it.
        auto brush = NewARGBBrush(ColorToARGB(0xD77800, 200));
        GDIRoundRect(Buffer().GetHandle(), RoundedRect(ClientRect(), 10), brush.get(), nullptr);
        FXWindowsControl::PaintBuffer();
    }
};

// Subtracts the ticks as integers before converting to double. At 10,000,000 ticks a second, a
// difference of 25,000 gives 2.5 ms.
double Ms(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER freq) {
    return double(to.QuadPart - from.QuadPart) * 1000.0 / double(freq.QuadPart);
}

} // namespace

int main(int argc, char** argv) {
    const tesk::TWindowsRuntimeScope Runtime;
    const quill::FXToolkitScope Toolkit;
    // At least 10 rounds, also for text that reads as 0, so the sorted list below is never empty.
    int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    platform::TApplication& app = platform::Application();
    app.Initialize();
    auto* form = app.CreateForm<platform::TForm>();
    form->SetClientSize(480, 380);
    auto* container = Create<TContainer>(form);
    container->SetParent(form);
    container->SetBounds(0, 0, 458, 359);
    for (int i = 0; i < 10; ++i) {
        // The form is the owner, the container the parent. Columns are 85 apart and children 100
        // wide, so neighbours in a row share 15 pixels; child 6 sits at 95, 170.
        auto* child = Create<TChild>(form);
        child->SetParent(container);
        // Two rows of five that overlap their neighbours, so siblings feed backgrounds too.
        child->SetBounds(10 + (i % 5) * 85, 20 + (i / 5) * 150, 100, 120);
    }
    form->Show();
    app.ProcessMessages();

    std::printf("Redraw of a 458x359 container with 10 transparent children, %d rounds\n", rounds);
    // First the pipeline alone (children paint only their background picture), then with
    // an anti-aliased shape in every child.
    for (bool shape : {false, true}) {
        NoShape = !shape;
        // Untimed redraws after the switch of NoShape; buffers they allocate stay out of the count
        // taken next.
        for (int i = 0; i < 20; ++i)
            container->Redraw();
        // The counter belongs to the class, not to one control, so the pass is measured as a
        // difference from this value.
        long allocations = FXWindowsControl::BufferAllocations();
        LARGE_INTEGER freq;
        QueryPerformanceFrequency(&freq);
        std::vector<double> times;
        times.reserve(static_cast<size_t>(rounds));
        for (int i = 0; i < rounds; ++i) {
            LARGE_INTEGER a, b;
            QueryPerformanceCounter(&a);
            container->Redraw();
            QueryPerformanceCounter(&b);
            times.push_back(Ms(a, b, freq));
            // Runs after the second counter reading, so message handling adds nothing to the
            // times, though buffers allocated in it still count.
            app.ProcessMessages();
        }
        long reallocations = FXWindowsControl::BufferAllocations() - allocations;
        // One ascending sort serves all four figures: with 300 rounds the median is index 150 and
        // p90 index 270; with 10 rounds p90 is index 9, the maximum itself.
        std::sort(times.begin(), times.end());
        std::printf("%s: median %.3f ms, p90 %.3f ms, min %.3f ms, max %.3f ms, "
                    "buffer reallocations %ld\n",
                    shape ? "children with a rounded shape" : "children with background only",
                    times[times.size() / 2], times[times.size() * 9 / 10], times.front(),
                    times.back(), reallocations);
    }
    return 0;
}
