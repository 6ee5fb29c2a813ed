// One scroll step of a strings list of 10,000 rows (350 x 250, the scrollbar's small change):
// the time from setting the position until the new frame is on the window, as a median, and
// what the list holds in memory: private bytes for lists of 1,000 and 100,000 rows, their
// growth over many scroll steps, and the rows it keeps for hit tests.
//   list_bench [STEPS]

#include <windows.h>

#include "bench/bench_clock.h"

#include <psapi.h>

#include "platform/application.h"
#include "platform/forms.h"
#include "syslib/windows_runtime.h"
#include "toolkit/controls/linear_strings_list.h"
#include "toolkit/theme/theme_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace quill;
using platform::Create;

namespace {

long long PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX Counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&Counters),
                         sizeof(Counters));
    // Wine leaves PrivateUsage at 0; the committed page-file bytes are the same figure there.
    return static_cast<long long>(std::max(Counters.PrivateUsage, Counters.PagefileUsage));
}

struct TScene {
    platform::TComponent Owner{nullptr};
    platform::TForm* Form = Create<platform::TForm>(&Owner);
    FXLinearStringsList* List = Create<FXLinearStringsList>(&Owner);
    explicit TScene(int Rows) {
        Form->SetClientSize(400, 300);
        List->SetBounds(10, 10, 350, 250);
        List->SetParent(Form);
        std::vector<std::wstring> Items;
        Items.reserve(Rows);
        for (int I = 0; I < Rows; ++I)
            Items.push_back(L"Process " + std::to_wstring(I) + L".exe");
        List->SetItems(Items);
        Form->Show();
        platform::Application().ProcessMessages();
    }
    // One step down (or up at the end), served until its paint has reached the window.
    void Step() {
        FXScrollbar& Bar = List->VertScroll();
        const std::int64_t Next = Bar.GetPosition() + Bar.GetSmallChange();
        Bar.SetPosition(Next > Bar.GetMax() ? 0 : Next);
        UpdateWindow(List->Handle());
    }
};

} // namespace

int main(int argc, char** argv) {
    const tesk::TWindowsRuntimeScope Runtime;
    const quill::FXToolkitScope Toolkit;
    const int Steps = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;
    platform::Application().Initialize();
    ThemeManager->SetDarkThemeMode(FXDarkSetting::ForceLight);

    std::vector<double> Times;
    long long Growth = 0;
    std::size_t Kept = 0;
    {
        TScene Scene(10000);
        for (int I = 0; I < 20; ++I)
            Scene.Step();
        const long long Before = PrivateBytes();
        for (int I = 0; I < Steps; ++I) {
            const double A = NowMs();
            Scene.Step();
            Times.push_back(NowMs() - A);
        }
        Growth = PrivateBytes() - Before;
        Kept = Scene.List->VisibleList().size();
    }
    std::sort(Times.begin(), Times.end());
    std::printf("scroll step, 10000 rows: median %.3f ms, 90th percentile %.3f ms (%d steps)\n",
                Times[Times.size() / 2], Times[Times.size() * 9 / 10], Steps);
    std::printf("rows kept for hit tests: %zu; private bytes grown over the steps: %lld\n", Kept,
                Growth);

    auto Footprint = [](int Rows) {
        const long long Before = PrivateBytes();
        auto Scene = std::make_unique<TScene>(Rows);
        for (int I = 0; I < 50; ++I)
            Scene->Step();
        return PrivateBytes() - Before;
    };
    const long long Small = Footprint(1000);
    const long long Large = Footprint(100000);
    std::printf("private bytes of a list: %lld with 1000 rows, %lld with 100000 rows "
                "(%.1f bytes a row, the strings included)\n",
                Small, Large, double(Large - Small) / 99000.0);
    return 0;
}
