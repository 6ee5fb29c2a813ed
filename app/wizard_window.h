#pragma once
// The wizard window of an interactive run: a cover on the left and five pages on the right,
// one shown at a time, each sliding in from the right; one button leads from page to page.

#include <windows.h>

#include "toolkit/controls/button.h"
#include "toolkit/controls/check_box.h"
#include "toolkit/controls/layout.h"
#include "toolkit/controls/linear_strings_list.h"
#include "toolkit/controls/progress_bar.h"
#include "toolkit/controls/text_box.h"
#include "toolkit/forms/form.h"
#include "toolkit/motion/animation_controller.h"

#include "app/app_state.h"
#include "platform/thread.h"
#include "platform/timer.h"

#include <atomic>
#include <cstddef>
#include <memory>

namespace uninstaller {

// A page's Tag is its number.
constexpr long long PageTag(TPage page) {
    return static_cast<long long>(page);
}

// Masks over the page number: pages with the button, pages where it reads "Close" or
// "Uninstall".
constexpr unsigned NextVisiblePages = 0x36;
constexpr unsigned NextClosePages = 0x30;
constexpr unsigned NextUninstallPages = 0x02;
constexpr int NextButtonTag = 2;

class TUninstaller : public quill::FXForm {
public:
    TUninstaller(platform::TComponent* owner, TRun& run);
    ~TUninstaller() override;

    // Components the routines use, found by name once the form is built.
    quill::FXButton* Navigation_Next = nullptr;
    quill::FXButton* Navigation_Terminate = nullptr;
    quill::layout::FXLayout* Panels_Container = nullptr;
    quill::FXCheckBox* Option_RemoveProgramData = nullptr;
    quill::FXLinearStringsList* Process_Names = nullptr;
    quill::FXProgress* Uninstall_Progress = nullptr;
    quill::FXTextBox* Error_Reason = nullptr;
    quill::FXTextBox* Process_Status = nullptr;
    platform::TTimer* UninstallTick = nullptr;
    // Looks again, after Terminate All, until the copies have ended or it gives up.
    platform::TTimer* ProcessRefresh = nullptr;
    quill::FXIntAnim* PanelAnimate = nullptr;

    void FormCreate(platform::TPersistent* sender);
    void FormCloseQuery(platform::TPersistent* sender, bool& canClose);
    void NavClicker(platform::TPersistent* sender);
    void Navigation_TerminateClick(platform::TPersistent* sender);
    void UninstallTickTimer(platform::TPersistent* sender);
    void PanelAnimateStart(platform::TPersistent* sender);
    void PanelAnimateFinish(platform::TPersistent* sender);

    void NavigateNext();
    TPage NextPage(TPage current);
    void ShowPage(TPage page);
    void AnimatePage(platform::TWinControl* newPage, platform::TWinControl* oldPage);
    bool ProductRunning();
    void UninstallFinished();
    // The processes page as the product runs now: the list, and the line under it.
    void ShowProductStillRunning();
    void ProcessRefreshTimer(platform::TPersistent* sender);

    // The one way the window closes from inside a handler: a close posted for later.
    void PostClose();
    bool Closing() const { return FClosing; }
    bool Closed() const { return FClosed; }
    // A step runs on its worker now.
    bool StepRunning() const { return FStepWorker && !FStepWorker->Finished(); }

private:
    void BuildComponents();
    void BindComponents();
    void StartStep(TStep step);
    void StepDone(TStep step, const TStepOutcome& outcome);
    void ShowFilesProgress(const platform::TLiveness& life, std::size_t removed,
                           std::size_t counted);
    // Stops the step that runs after the file in hand, and waits for its outcome.
    void StopStep();
    void SetReadingTabOrder();
    void FocusMainButton();
    TRun& FRun;
    std::unique_ptr<platform::TThread> FStepWorker;
    std::atomic<bool> FCancel{false};
    // The progress the files have reached, raised from the step's threads.
    std::atomic<int> FFilesPercent{0};
    // The page the slide covers, hidden once it has.
    platform::TWinControl* FLeavingPage = nullptr;
    int FRefreshesLeft = 0;
    bool FClosing = false;
    bool FClosed = false;
};

// Closes the wizard of the run, when there is one, once the handler now running has returned.
void CloseWizard();
// The owner for messages shown while the wizard is up; none before.
HWND WizardWindowHandle();
// The wizard of this run, or none.
TUninstaller* Wizard();
// Shows the wizard of the run and runs its message loop until it closes.
void RunWizard(TRun& run);

} // namespace uninstaller
