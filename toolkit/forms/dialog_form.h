#pragma once
// The form behind the toolkit dialogs: centred on its parent form, dimming the parent while it
// is shown modally, and dragging the parent along when the user moves the dialog.

#include "toolkit/forms/form.h"

namespace quill {

class FXDialogForm : public FXCustomForm {
public:
    explicit FXDialogForm(platform::TComponent* AOwner);

    platform::TForm* GetParentForm() const { return FParentForm; }
    void SetParentForm(platform::TForm* Value);
    bool GetAutoCenter() const { return FAutoCenter; }
    void SetAutoCenter(bool Value) { FAutoCenter = Value; }
    bool GetAutoSmoke() const { return FAutoSmoke; }
    void SetAutoSmoke(bool Value) { FAutoSmoke = Value; }
    bool GetAutoMoveParent() const { return FAutoMoveParent; }
    void SetAutoMoveParent(bool Value) { FAutoMoveParent = Value; }

    // Dims the parent before showing and clears it afterwards, on every way out; a parent
    // destroyed meanwhile is left alone.
    platform::TModalResult ShowModal();
    void CenterOnParent();

    void WndProc(platform::TMessage& Message) override;
    // Screen readers read a dialog's text as it appears.
    long AccessibleRole() override { return ROLE_SYSTEM_DIALOG; }

protected:
    void CreateParams(TCreateParams& Params) override;
    bool CanMove(TPoint& NewPosition) override;
    // While the dialog follows its parent, it stays centred on it at its new size.
    bool CanResize(TRect& NewBounds) override;

private:
    bool AutoFollow() const;
    // Where the dialog stands centred on its parent at a size.
    TPoint CentreOnParent(int Width, int Height) const;
    bool ParentOutOfNormalPlace() const;

    bool FAutoCenter = true;
    bool FAutoSmoke = true;
    bool FAutoMoveParent = true;
    platform::TForm* FParentForm = nullptr;
    platform::TLiveness FParentLife;
    bool FCanMoveParent = false;
    bool FCentering = false;
};

} // namespace quill
