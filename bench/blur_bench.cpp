// The blur material's costs, medians in ms: the blur of one 1920 x 1080 frame (wallpaper and
// screenshot settings), a rebuild of the shared images of this desktop, and one repaint of a
// 300 x 200 panel, which only copies its part of the shared image.
//   blur_bench [ROUNDS]

#include <windows.h>

#include "bench/bench_clock.h"
#include "platform/application.h"
#include "platform/forms.h"
#include "syslib/windows_runtime.h"
#include "toolkit/material/blur_material.h"
#include "toolkit/theme/theme_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace quill;

namespace {

// Sorts the samples and takes the element at index size / 2, the upper of the two middle ones for
// an even count: 20 rounds give index 10, the eleventh smallest. Rounds must be at least 1, or
// there is no element to read.
double Median(int Rounds, const std::function<void()>& Step) {
    std::vector<double> Times;
    for (int I = 0; I < Rounds; ++I) {
        const double Start = NowMs();
        Step();
        Times.push_back(NowMs() - Start);
    }
    std::sort(Times.begin(), Times.end());
    return Times[Times.size() / 2];
}

// Every pixel is opaque and the pattern varies in both directions. Red is X * 7 cut to eight bits,
// so it repeats every 256 columns: X = 100 gives 700, which leaves 188.
TPixelImage Frame() {
    TPixelImage Image(1920, 1080);
    for (int Y = 0; Y < Image.Height; ++Y)
        for (int X = 0; X < Image.Width; ++X)
            Image.At(X, Y) = 0xFF000000u | (X * 7 & 0xFF) << 16 | (Y * 3 & 0xFF) << 8 | (X ^ Y);
    return Image;
}

} // namespace

int main(int argc, char** argv) {
    // Declared first so that both scopes end last, after Owner, Form's component owner, has been
    // destroyed.
    const tesk::TWindowsRuntimeScope Runtime;
    const quill::FXToolkitScope Toolkit;
    // Text that is no number reads as 0 and is raised to 1, which keeps Median from indexing an
    // empty list.
    const int Rounds = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 20;
    platform::TApplication& App = platform::Application();
    App.Initialize();

    const TPixelImage Source = Frame();
    TPixelImage Work;
    // Each round starts from a fresh copy of Source, so no round blurs an already blurred picture.
    // The copy lies inside the timed step and counts in the figure.
    const double Wallpaper = Median(Rounds, [&] {
        Work = Source;
        FastBlurPixels(Work, 8, 10);
    });
    const double Screen = Median(Rounds, [&] {
        Work = Source;
        FastBlurPixels(Work, 3, 8);
    });
    std::printf("1920x1080 blur, wallpaper (radius 8, downscale 10): %.2f ms per frame\n",
                Wallpaper);
    std::printf("1920x1080 blur, screenshot (radius 3, downscale 8): %.2f ms per frame\n", Screen);

    FXBlurImages& Images = FXBlurImages::Shared();
    const int W = GetSystemMetrics(SM_CXVIRTUALSCREEN), H = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const double WallpaperBuild =
        Median(Rounds, [&] { Images.Rebuild(FXBlurVersion::WallpaperBlurred, {}); });
    const double ScreenBuild =
        Median(Rounds, [&] { Images.Rebuild(FXBlurVersion::Screenshot, {}); });
    std::printf("shared image rebuild of the %dx%d desktop: wallpaper %.2f ms, screen %.2f ms\n", W,
                H, WallpaperBuild, ScreenBuild);

    platform::TComponent Owner(nullptr);
    auto* Form = platform::Create<platform::TForm>(&Owner);
    Form->SetBounds(100, 100, 400, 300);
    auto* Panel = platform::Create<FXBlurMaterial>(&Owner);
    Panel->SetBounds(20, 20, 300, 200);
    Panel->SetParent(Form);
    Form->Show();
    // Handles the messages pending from Show before the timing starts, so they don't fall into the
    // first sample.
    App.ProcessMessages();
    // Takes five samples per round, so the default of 20 rounds times 100 repaints.
    const double Repaint = Median(Rounds * 5, [&] { Panel->Redraw(); });
    std::printf("repaint of a 300x200 blur panel: %.3f ms\n", Repaint);
    return 0;
}
