#pragma once
// Forms: top-level windows, shown modeless or modal, closed through a close query.

#include <windows.h>

#include "platform/controls.h"
#include "platform/dialogs.h"

namespace platform {

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
enum class TPosition { poDesigned, poScreenCenter, poMainFormCenter };

using TCloseEvent = std::function<void(TPersistent* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TPersistent* Sender, bool& CanClose)>;

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    void SetCaption(const std::wstring& Value) override;
    TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value) { FBorderStyle = Value; }
    TPosition GetPosition() const { return FPosition; }
    void SetPosition(TPosition Value) { FPosition = Value; }
    // Sizes the window so that its client area gets this size.
    void SetClientSize(int AWidth, int AHeight);
    TRect GetClientRect() const override;

    void Show();
    void Hide();
    // Shows the form modal: other windows of the thread are disabled and messages are served
    // until ModalResult is set (and the close query agrees) or the form closes.
    TModalResult ShowModal();
    TModalResult GetModalResult() const { return FModalResult; }
    // While modal, also wakes the modal loop (a sent message alone does not).
    void SetModalResult(TModalResult Value);
    bool IsModal() const { return FModal; }

    // Asks OnCloseQuery, then OnClose decides: hide (default), free later, or minimise.
    // Closing the main form ends the application.
    void Close();
    virtual bool CloseQuery();
    // Frees the form once the messages now waiting have been served.
    void Release();

    TWinControl* GetActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* Value);
    // Moves the focus to the next (or previous) focusable control in tab order.
    void SelectNext(TWinControl* Current, bool GoForward);
    std::vector<TWinControl*> FocusOrder() const;

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnDestroy;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;

private:
    friend class TWinControl;
    TWinControl* FActiveControl = nullptr;
    TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
    TPosition FPosition = TPosition::poDesigned;
    TModalResult FModalResult = mrNone;
    bool FModal = false;
    bool FClosedByClose = false;
    bool FReleasing = false;
};

// Posted to a form by Release.
constexpr UINT CM_RELEASE = CM_BASE + 0x40;

} // namespace platform
