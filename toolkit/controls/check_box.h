#pragma once
// The toolkit's check box: a caption beside a box drawn from icon-font glyphs in the accent
// colour, checked, unchecked or grayed, with a check mark drawn stroke by stroke when the box
// becomes checked and an optional icon between box and caption.

#include <windows.h>

#include "platform/timer.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/drawing/icon_select.h"
#include "toolkit/theme/colors.h"

#include <memory>
#include <string>

namespace quill {

enum class FXCheckBoxState { Checked, Unchecked, Grayed };

class FXCheckBox : public FXWindowsControl {
public:
    explicit FXCheckBox(platform::TComponent* AOwner);
    ~FXCheckBox() override;

    // Layout of the last UpdateRects.
    TRect DrawRect;
    TRect IconRect;
    TRect TextRect;
    TRect ImageRect;

    // Published.
    FXColorSets* GetCustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    // The font of the box glyphs; a change lays the control out again.
    platform::TFont& IconFont() { return FIconFont; }
    const platform::TFont* GetIconFont() const { return &FIconFont; }
    void SetIconFont(const platform::TFont* Value) { FIconFont.Assign(Value); }
    bool GetAllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value);
    FXCheckBoxState GetState() const { return FState; }
    void SetState(FXCheckBoxState Value);
    int GetTextSpacing() const { return FTextSpacing; }
    void SetTextSpacing(int Value);
    // True for Checked and Grayed.
    bool GetChecked() const { return FState != FXCheckBoxState::Unchecked; }
    void SetChecked(bool Value);
    bool GetAutomaticCursorPointer() const { return FAutomaticMouseCursor; }
    void SetAutomaticCursorPointer(bool Value) { FAutomaticMouseCursor = Value; }
    const std::wstring& GetText() const { return FText; }
    void SetText(const std::wstring& Value);
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    FXIconSelect* GetImage() const { return FImage.get(); }
    void SetImage(FXIconSelect* Value);
    float GetImageScale() const { return FImageScale; }
    void SetImageScale(float Value);
    FXDrawLayout GetLayout() const { return FLayout; }
    void SetLayout(FXDrawLayout Value);
    bool GetAnimationEnabled() const { return FAnimationEnabled; }
    void SetAnimationEnabled(bool Value);

    // After a user toggle (click, Space or Enter).
    platform::TNotifyEvent OnChange;
    // After every change of the state.
    platform::TNotifyEvent OnChangeValue;

    // Progress of the check-mark animation, 0 to 100.
    int AnimationStatus() const { return FAnimationStatus; }
    bool Animating() const { return FAnimateTimer->GetEnabled(); }
    const FXCompleteColorSet& DrawColors() const { return *FDrawColors; }
    const FXSingleColorStateSet& IconAccentColors() const { return *FIconAccentColors; }
    FXLayout TextLayout() const { return FTextLayout; }
    TColor Background() override { return FDrawColors->GetBackGround(); }

    void WndProc(platform::TMessage& Message) override;

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void PaintBuffer() override;
    void UpdateRects() override;
    void UpdateColors() override;
    void ScaleChanged(float Scaling) override;
    void Click() override;
    long AccessibleRole() override { return ROLE_SYSTEM_CHECKBUTTON; }
    long AccessibleState() override;
    std::wstring AccessibleDefaultAction() override { return GetChecked() ? L"Uncheck" : L"Check"; }
    void DoAccessibleDefaultAction() override { Click(); }
    void KeyPress(wchar_t& Key) override;
    void MouseMove(platform::TShiftState Shift, int X, int Y) override;

    // One step of the check-mark animation (the timer's tick).
    void AnimationStep();

private:
    // One step of the user's cycle, then OnChange.
    void Toggle();
    int BoxGlyphWidth();
    int ImageSize();
    void PaintCaption(HDC DC);
    void PaintBox(HDC DC, TColor Accent);
    void PaintCheckMark(HDC DC);
    void PaintGrayedBar(HDC DC);
    void ApplyCursor(int Cursor);

    platform::TFont FIconFont;
    bool FAllowGrayed = false;
    FXCheckBoxState FState = FXCheckBoxState::Unchecked;
    int FTextSpacing = 6;
    std::unique_ptr<FXColorSets> FCustomColors;
    std::unique_ptr<FXSingleColorStateSet> FIconAccentColors;
    std::wstring FText;
    bool FAutomaticMouseCursor = true;
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    bool FWordWrap = true;
    bool FAnimationEnabled = true;
    int FAnimationStatus = 100;
    platform::TTimer* FAnimateTimer = nullptr; // owned as a component
    std::unique_ptr<FXIconSelect> FImage;
    float FImageScale = 1.5f;
    FXDrawLayout FLayout = FXDrawLayout::Left;
    FXLayout FTextLayout = FXLayout::Beginning;
    bool FKeyRepeating = false; // the character being served comes from a held key
};

} // namespace quill
