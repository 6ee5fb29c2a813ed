/*
 * Ties a dialog to a parent form. ShowModal dims the parent and picks the position mode,
 * WM_SHOWWINDOW centres the dialog, and from then on CanMove turns a move of the dialog into a
 * move of the parent. FCentering marks the dialog's own centring so that it does not drag the
 * parent, and FParentLife tells whether the raw parent pointer may still be used.
 */
#include "toolkit/forms/dialog_form.h"

#include "platform/application.h"

#include <utility>

namespace quill {

namespace {

platform::TForm* ActiveForm() {
    return dynamic_cast<platform::TForm*>(platform::TWinControl::FromHandle(GetActiveWindow()));
}

} // namespace

FXDialogForm::FXDialogForm(platform::TComponent* AOwner) : FXCustomForm(AOwner) {
    SetParentForm(dynamic_cast<platform::TForm*>(AOwner));
}

// Pointer and liveness are replaced together; the pointer alone cannot show that the form behind
// it has been destroyed.
void FXDialogForm::SetParentForm(platform::TForm* Value) {
    FParentForm = Value;
    FParentLife = Value ? Value->Liveness() : platform::TLiveness();
}

// An owner form that has no window yet is passed over for the active form. The dialog itself is
// ruled out, since a window cannot own itself.
void FXDialogForm::CreateParams(TCreateParams& Params) {
    FXCustomForm::CreateParams(Params);
    // Stays above the form it belongs to.
    if (auto* Owner = dynamic_cast<platform::TForm*>(GetOwner()); Owner && Owner->HandleAllocated())
        Params.WndParent = Owner->Handle();
    else if (platform::TForm* Active = ActiveForm(); Active && Active != this)
        Params.WndParent = Active->Handle();
}

// A parent at left 100 and 800 wide puts a 400 wide dialog at 300. The caller must have checked
// that the parent is alive.
TPoint FXDialogForm::CentreOnParent(int Width, int Height) const {
    return {FParentForm->GetLeft() + (FParentForm->GetWidth() - Width) / 2,
            FParentForm->GetTop() + (FParentForm->GetHeight() - Height) / 2};
}

void FXDialogForm::CenterOnParent() {
    if (!FParentForm || !FParentLife.Alive())
        return;
    const TPoint Place = CentreOnParent(GetWidth(), GetHeight());
    // The former value is put back rather than false, so a nested call does not end the guard of
    // the outer one.
    const bool Was = std::exchange(FCentering, true);
    SetBounds(Place.X, Place.Y, GetWidth(), GetHeight());
    FCentering = Was;
}

platform::TModalResult FXDialogForm::ShowModal() {
    auto* Parent = FParentLife.Alive() ? dynamic_cast<FXCustomForm*>(FParentForm) : nullptr;
    const bool Dim = FAutoSmoke && Parent;
    if (FAutoCenter)
        SetPosition(FParentForm ? platform::TPosition::poDesigned
                                : platform::TPosition::poScreenCenter);
    // The parent may own this form and go while it is shown, taking the form with it.
    const platform::TLiveness ParentLife = FParentLife;
    // The guard carries its own pointer and liveness because the dialog's members may be gone by
    // the time it runs.
    struct TClearSmoke {
        FXCustomForm* Parent;
        platform::TLiveness Life;
        ~TClearSmoke() {
            if (Parent && Life.Alive())
                Parent->SetSmokeEffect(false);
        }
    } Clear{nullptr, ParentLife};
    if (Dim) {
        Parent->SetSmokeEffect(true);
        Clear.Parent = Parent;
    }
    return platform::TForm::ShowModal();
}

// FCanMoveParent stays false until the dialog has been shown, so placing it beforehand leaves the
// parent where it is.
bool FXDialogForm::AutoFollow() const {
    return GetVisible() && FAutoMoveParent && FCanMoveParent && FAutoCenter && FParentForm &&
           FParentLife.Alive();
}

bool FXDialogForm::ParentOutOfNormalPlace() const {
    if (!FParentForm->HandleAllocated())
        return false;
    WINDOWPLACEMENT Place{};
    Place.length = sizeof(Place);
    if (!GetWindowPlacement(FParentForm->Handle(), &Place))
        return false;
    if (Place.showCmd == SW_SHOWMAXIMIZED)
        return true;
    const RECT& N = Place.rcNormalPosition;
    const int L = FParentForm->GetLeft(), T = FParentForm->GetTop();
    const int R = L + FParentForm->GetWidth(), B = T + FParentForm->GetHeight();
    // Both edges of an axis must differ: a normal place of 100 to 900 against an actual 0 to 960
    // counts as out of place, while 100 to 960 does not.
    return (L != N.left && R != N.right) || (T != N.top && B != N.bottom);
}

bool FXDialogForm::CanMove(TPoint& NewPosition) {
    const bool Result = FXCustomForm::CanMove(NewPosition);
    if (FCentering || !AutoFollow())
        return Result;
    // A maximised or otherwise displaced parent is not dragged; the dialog returns to its centre
    // and the move is refused.
    if (ParentOutOfNormalPlace()) {
        CenterOnParent();
        return false;
    }
    // The reverse of CentreOnParent: a 400 wide dialog moving to 320 has its centre at 520, which
    // puts an 800 wide parent at 120.
    const int CenterX = NewPosition.X + GetWidth() / 2;
    const int CenterY = NewPosition.Y + GetHeight() / 2;
    const int Left = CenterX - FParentForm->GetWidth() / 2;
    const int Top = CenterY - FParentForm->GetHeight() / 2;
    if (Left != FParentForm->GetLeft() || Top != FParentForm->GetTop())
        FParentForm->SetBounds(Left, Top, FParentForm->GetWidth(), FParentForm->GetHeight());
    return Result;
}

bool FXDialogForm::CanResize(TRect& NewBounds) {
    const bool Result = FXCustomForm::CanResize(NewBounds);
    // Centred for the size it is getting, not the one it had.
    if (Result && !FCentering && AutoFollow()) {
        const TPoint Place = CentreOnParent(NewBounds.Width(), NewBounds.Height());
        NewBounds = TRect::Bounds(Place.X, Place.Y, NewBounds.Width(), NewBounds.Height());
    }
    return Result;
}

void FXDialogForm::WndProc(platform::TMessage& Message) {
    // Centring comes before the inherited handling so the dialog appears in place, and following
    // is switched on after it. Hiding switches it off again.
    if (Message.Msg == WM_SHOWWINDOW && Message.WParam && FAutoCenter && FParentForm &&
        GetPosition() == platform::TPosition::poDesigned)
        CenterOnParent();
    FXCustomForm::WndProc(Message);
    if (Message.Msg == WM_SHOWWINDOW)
        FCanMoveParent = Message.WParam != 0;
}

} // namespace quill
