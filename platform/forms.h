#pragma once
// Forms: top-level windows, shown modeless or modal, closed through a close query.

#include <windows.h>

#include "platform/dialog_results.h"
#include "platform/win_control.h"

namespace platform {

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
enum class TPosition { poDesigned, poScreenCenter, poMainFormCenter };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TBorderIconFlag : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
// Caption buttons; a minimise or maximise box needs biSystemMenu, and bsDialog and bsNone
// show none of the two.
using TBorderIcons = unsigned;

// How far the window's frame (the desktop's glass) reaches into the client area, in pixels on
// each side, or over all of it as a sheet of glass. GDI leaves the alpha of what it draws
// there clear, so whatever paints on it must make its pixels opaque itself.
struct TGlassFrame {
    bool Enabled = false;
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool SheetOfGlass = false;
    bool operator==(const TGlassFrame&) const = default;
};

using TCloseEvent = std::function<void(TPersistent* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TPersistent* Sender, bool& CanClose)>;

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    void SetCaption(const std::wstring& Value) override;
    TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    TBorderIcons GetBorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons Value);
    // The live window's state once it exists (the user may have changed it).
    TWindowState GetWindowState() const;
    void SetWindowState(TWindowState Value);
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
    // The first button in focus order marked default (cancel) that can take the focus.
    TWinControl* DefaultButton() const;
    TWinControl* CancelButton() const;
    // Return where no other button has the focus; false when there is no default button.
    bool PressDefaultButton();
    // Escape: the cancel button, else, with CloseOnEscape, what the close box does.
    bool PressCancel();
    bool GetCloseOnEscape() const { return FCloseOnEscape; }
    void SetCloseOnEscape(bool Value) { FCloseOnEscape = Value; }

    // Suspends painting of the form and its children (WM_SETREDRAW); the outermost
    // EndUpdate repaints everything once. Unlike LockWindowUpdate it is per form and nests.
    void BeginUpdate();
    void EndUpdate();
    bool UpdatesSuspended() const { return FUpdateCount > 0; }
    int GetPixelsPerInch() const { return FPixelsPerInch; }

    const TGlassFrame& GetGlassFrame() const { return FGlassFrame; }
    void SetGlassFrame(const TGlassFrame& Value);
    // The frame reaches in now: it is enabled and the desktop composes windows.
    virtual bool GlassFrameExtended() const;
    // Whether any of Rect (client coordinates) lies on the glass.
    bool OnGlass(const TRect& Rect) const;

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnDestroy;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;

    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    virtual void Activate();
    virtual void Deactivate();

private:
    friend class TWinControl;
    TWinControl* FActiveControl = nullptr;
    TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
    TPosition FPosition = TPosition::poDesigned;
    TBorderIcons FBorderIcons = biSystemMenu | biMinimize | biMaximize;
    TWindowState FWindowState = TWindowState::wsNormal;
    int FUpdateCount = 0;
    bool FRedrawOff = false;
    int FPixelsPerInch = USER_DEFAULT_SCREEN_DPI;
    void ApplyWindowStyle();
    void ApplyGlassFrame();
    TGlassFrame FGlassFrame;
    void SuspendRedraw();
    void DpiChanged(TMessage& Message);
    TModalResult FModalResult = mrNone;
    bool FModal = false;
    bool FClosedByClose = false;
    bool FReleasing = false;
    bool FCloseOnEscape = false;
    TWinControl* FirstButton(bool (TWinControl::*Marked)() const) const;
};

// BeginUpdate ... EndUpdate of a form on every way out of a scope.
class TPaintSuspend {
public:
    explicit TPaintSuspend(TForm& AForm) : FForm(AForm) { FForm.BeginUpdate(); }
    TPaintSuspend(const TPaintSuspend&) = delete;
    TPaintSuspend& operator=(const TPaintSuspend&) = delete;
    ~TPaintSuspend() { FForm.EndUpdate(); }

private:
    TForm& FForm;
};

// Posted to a form by Release.
constexpr UINT CM_RELEASE = CM_BASE + 0x40;

} // namespace platform
