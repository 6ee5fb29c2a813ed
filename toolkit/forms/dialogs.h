#pragma once
// The toolkit's message and choice dialogs. A dialog is a plain object: set its properties,
// call Execute, read the answer. Each run builds a fresh dialog window laid out as title,
// wrapped message, optional standard icon and a footer row of buttons, shows it modally over
// its parent form (dimmed and dragged along), and frees it again.

#include <windows.h>

#include "platform/dialog_results.h"
#include "platform/forms.h"
#include "platform/graphics_objects.h"
#include "syslib/set.h"
#include "toolkit/base/types.h"
#include "toolkit/forms/dialog_form.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace quill {

class FXButton;
class FXPanel;
class FXBaseDialog;

enum class FXDialogKind { None, Information, Error, Question, Success, Warning, Star };
enum class FXDialogFlag : unsigned {
    ParentCenter,
    ParentSmoke,
    AllowMove,
    MoveParent,
    ScreenCenter,
    GetParentActive,
    GetParentMain
};
using FXDialogFlags = tesk::TSet<FXDialogFlag>;
using TButtonLabelsArray = std::array<std::wstring, 12>;

struct FXDialogButtonInfo {
    std::wstring Text;
    std::wstring FontIcon;
    bool Highlight = false;
    int Tag = 0;
};

// Window properties of a shown dialog with a title or message: on its window, and on the
// controls of the title and the message, whose window texts are those.
constexpr wchar_t DialogWindowProp[] = L"FXDialog";
constexpr wchar_t DialogMessageProp[] = L"FXDialogMessage";
constexpr wchar_t DialogTitleProp[] = L"FXDialogTitle";

const TButtonLabelsArray& DefaultButtonLabels();
// The modal result a standard button answers with.
platform::TModalResult ModalResultOf(platform::TMsgDlgBtn Button);

// The window of one dialog run; a press on its bare surface drags it.
class FXDialogComponentForm : public FXDialogForm {
public:
    FXDialogComponentForm(platform::TComponent* AOwner, FXBaseDialog* ADialog);
    FXBaseDialog* Dialog() const { return FDialog; }
    void WndProc(platform::TMessage& Message) override;

private:
    FXBaseDialog* FDialog;
};

class FXBaseDialog {
public:
    FXBaseDialog();
    explicit FXBaseDialog(platform::TForm* AParent);
    FXBaseDialog(const FXBaseDialog&) = delete;
    FXBaseDialog& operator=(const FXBaseDialog&) = delete;
    virtual ~FXBaseDialog();

    platform::TForm* GetParent() const { return FParent; }
    void SetParent(platform::TForm* Value) { FParent = Value; }
    FXDialogFlags GetFlags() const { return FFlags; }
    void SetFlags(FXDialogFlags Value) { FFlags = Value; }
    platform::TSize GetContentPadding() const { return FContentPadding; }
    void SetContentPadding(platform::TSize Value) { FContentPadding = Value; }
    bool GetTitlebarIcon() const { return FTitlebarIcon; }
    void SetTitlebarIcon(bool Value) { FTitlebarIcon = Value; }
    bool GetTitlebarClose() const { return FTitlebarClose; }
    void SetTitlebarClose(bool Value) { FTitlebarClose = Value; }
    const std::wstring& GetTitlebarText() const { return FFormCaption; }
    void SetTitlebarText(const std::wstring& Value) { FFormCaption = Value; }

    // The window while a run is in progress, else null.
    FXDialogComponentForm* Form() const { return FForm; }
    // Called with the window of each run once it is built, before it is shown.
    std::function<void(FXDialogComponentForm& Form)> OnBuilt;

protected:
    virtual void ExecuteDialog();
    virtual void ResolveParent();
    virtual void BuildForm();
    virtual platform::TModalResult ShowForm();
    virtual void AfterShow() {}
    virtual void FreeForm();
    virtual platform::TSize GetContentSize();
    virtual TRect GetContentBounds();

    // The height the window lacks to fit the work area (0 when it fits), set by BuildForm.
    int FOverflow = 0;
    std::wstring FFormCaption;
    bool FTitlebarIcon = false;
    bool FTitlebarClose = false;
    platform::TForm* FParent = nullptr;
    FXDialogFlags FFlags{FXDialogFlag::ParentCenter, FXDialogFlag::ParentSmoke,
                         FXDialogFlag::MoveParent, FXDialogFlag::GetParentActive};
    platform::TSize FContentPadding{20, 5};
    FXDialogComponentForm* FForm = nullptr;
    platform::TForm* FActualParent = nullptr;
    TRect FActualClient;
    TRect FActualContents;
    TRect FUnusedContents;

private:
    // The window of a run without a parent; with one, the parent owns it.
    std::unique_ptr<FXDialogComponentForm> FOwnedForm;
    platform::TLiveness FFormLife;
};

class FXButtonedDialog : public FXBaseDialog {
public:
    using FXBaseDialog::FXBaseDialog;

    int ClickedButton() const { return FClickedButton; }
    int ButtonCount() const { return static_cast<int>(FButtons.size()); }
    void AddButton(const std::wstring& Text, const std::wstring& FontIcon, bool Highlighed,
                   int Tag);
    void RemoveButton(int Index);
    void ClearButtons() { FButtons.clear(); }
    FXDialogButtonInfo GetButton(int Index) const { return FButtons.at(Index); }
    void SetButton(int Index, const FXDialogButtonInfo& Value) { FButtons.at(Index) = Value; }

    int GetButtonDefault() const { return FButtonDefault; }
    void SetButtonDefault(int Value) { FButtonDefault = Value; }
    int GetButtonCancel() const { return FButtonCancel; }
    void SetButtonCancel(int Value) { FButtonCancel = Value; }
    int GetButtonSpacing() const { return FButtonSpacing; }
    void SetButtonSpacing(int Value) { FButtonSpacing = Value; }
    int GetButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int Value) { FButtonWidth = Value; }
    int GetButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int Value) { FButtonHeight = Value; }
    FXLayout GetButtonAlignment() const { return FButtonAlignment; }
    void SetButtonAlignment(FXLayout Value) { FButtonAlignment = Value; }
    bool GetButtonDynamicSizing() const { return FButtonDynamicSizing; }
    void SetButtonDynamicSizing(bool Value) { FButtonDynamicSizing = Value; }

    // The buttons of the current run, in the order of adding.
    const std::vector<FXButton*>& Buttons() const { return FButtonControls; }

protected:
    void BuildForm() override;
    platform::TSize GetContentSize() override;
    virtual void ButtonClicked(int Index);
    virtual platform::TSize GetBodySize();
    int ButtonWidthOf(int Index);
    int ButtonsWidth();

    std::vector<FXDialogButtonInfo> FButtons;
    int FButtonDefault = -1;
    int FButtonCancel = -1;
    int FButtonSpacing = 10;
    int FButtonWidth = 110;
    int FButtonHeight = 35;
    FXLayout FButtonAlignment = FXLayout::Ending;
    bool FButtonDynamicSizing = false;
    FXPanel* FPanelOfButtons = nullptr;
    int FClickedButton = -1;
    int FClickedButtonTag = 0;

private:
    void PlaceButtons();
    void HandleKey(WORD& Key);
    std::vector<FXButton*> FButtonControls;
};

class FXHeaderedDialog : public FXButtonedDialog {
public:
    FXHeaderedDialog();
    explicit FXHeaderedDialog(platform::TForm* AParent);

    const std::wstring& GetTitle() const { return FTitle; }
    void SetTitle(const std::wstring& Value) { FTitle = Value; }
    const std::wstring& GetText() const { return FText; }
    void SetText(const std::wstring& Value) { FText = Value; }
    platform::TFont& TitleFont() { return FTitleFont; }
    platform::TFont& TextFont() { return FTextFont; }

protected:
    void BuildForm() override;
    platform::TSize GetBodySize() override;

    std::wstring FTitle;
    std::wstring FText;
    platform::TFont FTitleFont;
    platform::TFont FTextFont;

private:
    void InitFonts();
    // The message shortened to its first Lines lines at Width, ending in an ellipsis.
    std::wstring CutText(int Width, int Lines);
    int TextLineCount(int Width);
    // The height the message was measured at.
    int FMeasuredTextHeight = 0;
};

class FXModalDialog : public FXHeaderedDialog {
public:
    using FXHeaderedDialog::FXHeaderedDialog;

    platform::TMsgDlgButtons GetButtons() const { return FStandardButtons; }
    void SetButtons(platform::TMsgDlgButtons Value) { FStandardButtons = Value; }
    TButtonLabelsArray& ButtonLabels() { return FButtonLabels; }

    // The modal result of the clicked button; closed without a click, that of the set's
    // Cancel, No or Close button, or -1 when it has none of them.
    int Execute();

private:
    platform::TMsgDlgButtons FStandardButtons{platform::TMsgDlgBtn::mbOK};
    TButtonLabelsArray FButtonLabels = DefaultButtonLabels();
};

class FXIconDialog : public FXHeaderedDialog {
public:
    using FXHeaderedDialog::FXHeaderedDialog;

    FXDialogKind GetKind() const { return FKind; }
    void SetKind(FXDialogKind Value) { FKind = Value; }
    int GetIconSize() const { return FIconSize; }
    void SetIconSize(int Value) { FIconSize = Value; }

    // The index of the clicked button; closed without a click, ButtonCancel (-1 when unset).
    int Execute();

protected:
    void BuildForm() override;
    platform::TSize GetBodySize() override;
    TRect GetContentBounds() override;

private:
    FXDialogKind FKind = FXDialogKind::Information;
    int FIconSize = 50;
};

// Among the forms the application owns, the visible one that is the active window.
platform::TForm* GetActiveVisibleForm();
int ShowModalMessage(const std::wstring& Title, const std::wstring& Text,
                     platform::TMsgDlgButtons Buttons);

// The theme manager's error dialog and halt question shown as toolkit dialogs.
void UseToolkitErrorDialogs();

} // namespace quill
