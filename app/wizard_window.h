#pragma once
// The wizard window of an interactive run: a cover on the left and five pages on the right,
// one shown at a time, each sliding in from the right; one button leads from page to page.

#include <windows.h>

#include "toolkit/controls/button.h"
#include "toolkit/controls/check_box.h"
#include "toolkit/controls/layout.h"
#include "toolkit/controls/linear_strings_list.h"
#include "toolkit/controls/progress_bar.h"
#include "toolkit/forms/form.h"
#include "toolkit/motion/animation_controller.h"

#include "platform/timer.h"

#include <cstdint>

namespace uninstaller {

// Page numbers, the pages' Tags.
constexpr std::uint8_t PageNone = 0;
constexpr std::uint8_t PageWelcome = 1;
constexpr std::uint8_t PageProcesses = 2;
constexpr std::uint8_t PageUninstall = 3;
constexpr std::uint8_t PageSuccess = 4;
constexpr std::uint8_t PageError = 5;

// Masks over the page number: pages with the button, pages where it reads "Close" or
// "Uninstall".
constexpr unsigned NextVisiblePages = 0x36;
constexpr unsigned NextClosePages = 0x30;
constexpr unsigned NextUninstallPages = 0x02;
constexpr int NextButtonTag = 2;

class TUninstaller : public quill::FXForm {
public:
    explicit TUninstaller(platform::TComponent* AOwner);
    ~TUninstaller() override;

    // Components the routines use, found by name once the form is built.
    quill::FXButton* Navigation_Next = nullptr;
    quill::FXButton* Navigation_Terminate = nullptr;
    quill::layout::FXLayout* Panels_Container = nullptr;
    quill::FXCheckBox* Option_RemoveProgramData = nullptr;
    quill::FXLinearStringsList* Process_Names = nullptr;
    quill::FXProgress* Uninstall_Progress = nullptr;
    platform::TTimer* UninstallTick = nullptr;
    quill::FXIntAnim* PanelAnimate = nullptr;

    void FormCreate(platform::TPersistent* Sender);
    void FormCloseQuery(platform::TPersistent* Sender, bool& CanClose);
    void NavClicker(platform::TPersistent* Sender);
    void Navigation_TerminateClick(platform::TPersistent* Sender);
    void UninstallTickTimer(platform::TPersistent* Sender);
    void PanelAnimateStart(platform::TPersistent* Sender);
    void PanelAnimateFinish(platform::TPersistent* Sender);

    void NavigateNext();
    std::uint8_t NextPage(std::uint8_t Current);
    void ShowPage(std::uint8_t Page);
    void AnimatePage(platform::TWinControl* NewPage, platform::TWinControl* OldPage);
    bool ProductRunning();
    void UninstallFinished();

    // The one way the window closes from inside a handler: a close posted for later.
    void PostClose();
    bool Closing() const { return FClosing; }
    bool Closed() const { return FClosed; }

private:
    void BuildComponents();
    void BindComponents();
    void SetReadingTabOrder();
    void FocusMainButton();
    bool FClosing = false;
    bool FClosed = false;
};

bool WizardShown();
void CloseWizard();
// The owner for messages shown while the wizard is up; none before.
HWND WizardWindowHandle();
// The wizard of this run, or none.
TUninstaller* Wizard();
// Shows the wizard and runs its message loop until it closes.
void RunWizard();

} // namespace uninstaller
