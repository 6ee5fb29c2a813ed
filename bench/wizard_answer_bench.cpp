// How fast the wizard answers while it removes a large product: from the Uninstall page to
// the success page, another thread sends the window WM_NULL every few milliseconds, as the
// system does to tell whether a window still responds, and the longest answer is reported.
//   wizard_answer_bench [FILES]   (100000 by default, in folders of 100)

#include <windows.h>

#include "bench/bench_clock.h"
#include "bench/bench_files.h"

#include "app/app_state.h"
#include "app/wizard_window.h"
#include "platform/application.h"
#include "syslib/windows_runtime.h"
#include "toolkit/theme/theme_manager.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace uninstaller;

namespace {

std::wstring MakeInstall(int Files) {
    wchar_t Temp[MAX_PATH];
    GetTempPathW(MAX_PATH, Temp);
    const std::wstring Root = std::wstring(Temp) + L"answer bench";
    CreateDirectoryW(Root.c_str(), nullptr);
    const std::wstring Install = Root + L"\\" + ProductName;
    CreateDirectoryW(Install.c_str(), nullptr);
    WriteComponentFile(Install + L"\\" + ProductExecutable);
    for (int I = 0; I < Files; ++I) {
        const std::wstring Folder = Install + L"\\component " + std::to_wstring(I / 100);
        if (I % 100 == 0)
            CreateDirectoryW(Folder.c_str(), nullptr);
        WriteComponentFile(Folder + L"\\file " + std::to_wstring(I) + L".dat");
    }
    return Install;
}

struct TAnswers {
    std::vector<double> Ms;
    int Unanswered = 0;
};

// Pings the window until Stop is set; each answer's wait in ms.
void Ping(HWND Window, const std::atomic<bool>& Stop, std::atomic<bool>& Stopped,
          TAnswers& Answers) {
    while (!Stop) {
        const double T0 = NowMs();
        DWORD_PTR Result = 0;
        if (!SendMessageTimeoutW(Window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &Result))
            ++Answers.Unanswered;
        Answers.Ms.push_back(NowMs() - T0);
        Sleep(5);
    }
    Stopped = true;
}

} // namespace

int main(int Count, char** Arguments) {
    const int Files = Count > 1 ? std::atoi(Arguments[1]) : 100000;
    tesk::TWindowsRuntimeScope Runtime;
    quill::FXToolkitScope Toolkit;
    std::printf("making %d files...\n", Files);
    const std::wstring Install = MakeInstall(Files);

    TRun Run;
    Run.AppInfo.AppName = ProductName;
    Run.AppInfo.InstallPath = Install;
    Run.AppInfo.ExeLocation = Install + L"\\" + ProductExecutable;
    Run.AppInfo.UserInstall = true;
    platform::TApplication& App = platform::Application();
    App.Initialize();
    TUninstaller* Form = nullptr;
    {
        platform::TLoadingScope Loading(App);
        Form = platform::Create<TUninstaller>(&App, Run);
    }
    Form->FormCreate(Form);
    Form->Show();

    std::atomic<bool> Stop{false}, Stopped{false};
    TAnswers Answers;
    std::thread Pinger(Ping, Form->Handle(), std::cref(Stop), std::ref(Stopped), std::ref(Answers));
    const double T0 = NowMs();
    Form->ShowPage(TPage::Uninstall);
    int BarValues = 0;
    float LastBar = 0;
    while (Run.CurrentPage != TPage::Success && Run.CurrentPage != TPage::Error &&
           App.HandleMessage()) {
        const float Bar = Form->Uninstall_Progress->GetValue();
        if (Bar > 33 && Bar < 67 && Bar != LastBar)
            ++BarValues;
        LastBar = Bar;
    }
    const double Took = NowMs() - T0;
    Stop = true;
    // Answering until the last ping is in: a join alone would leave it waiting.
    while (!Stopped)
        App.ProcessMessages();
    Pinger.join();
    Form->Close();

    std::vector<double> Sorted = Answers.Ms;
    std::sort(Sorted.begin(), Sorted.end());
    const auto At = [&](double Share) {
        return Sorted.empty() ? 0.0 : Sorted[std::size_t(Share * double(Sorted.size() - 1))];
    };
    std::printf("removal of %d files: %.0f ms, %s\n", Files, Took,
                Run.UninstallSuccess ? "removed" : "FAILED");
    std::printf("bar values between 33 and 67: %d\n", BarValues);
    std::printf("WM_NULL pings: %zu, unanswered: %d\n", Answers.Ms.size(), Answers.Unanswered);
    std::printf("answer: median %.2f ms, 99th %.2f ms, longest %.2f ms\n", At(0.5), At(0.99),
                Sorted.empty() ? 0.0 : Sorted.back());
    return Run.UninstallSuccess && Answers.Unanswered == 0 ? 0 : 1;
}
