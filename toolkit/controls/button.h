#pragma once
// The toolkit's push button: a rounded body in colours derived from the theme, a caption, an
// optional icon and, by kind, a drop-down chevron or link styling. Hover and press changes
// blend over a short transition. Besides plain clicks it toggles, opens a drop-down menu or a
// web link, repeats while held, shows a temporary state caption and sets its form's modal
// result.

#include <windows.h>

#include "platform/timer.h"
#include "toolkit/controls/button_math.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/drawing/icon_select.h"
#include "toolkit/drawing/shape_mask.h"
#include "toolkit/theme/colors.h"

#include <functional>
#include <memory>
#include <string>

namespace quill {

enum class FXDetailType { None, Underline, Outline };

using FXBeforeModalResult = std::function<void(platform::TPersistent* Sender, bool& SendModal)>;

class FXCustomButton : public FXWindowsControl {
public:
    explicit FXCustomButton(platform::TComponent* AOwner);
    ~FXCustomButton() override;

    TRect DrawRect;
    TRect MainRect;
    TRect CaptionRect;
    TRect IndicatorRect;
    TRect ImageRect;
    TRect TextRect;

    FXCompleteColorSets* GetCustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXCompleteColorSets* Value) { FCustomColors->Assign(Value); }
    FXColorStateSets* GetCustomButtonColors() const { return FCustomButtonColors.get(); }
    void SetCustomButtonColors(FXColorStateSets* Value) { FCustomButtonColors->Assign(Value); }
    const FXCompleteColorSet& DrawColors() const { return *FDrawColors; }
    const FXColorStateSet& ButtonColors() const { return *FButtonColors; }
    FXSideValues* GetPaddingFill() const { return FPadding.get(); }
    void SetPaddingFill(FXSideValues* Value) { FPadding->Assign(Value); }

    const std::wstring& GetText() const { return FText; }
    void SetText(const std::wstring& Value);
    bool GetChecked() const { return FChecked; }
    void SetChecked(bool Value);
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    FXIconSelect* GetImage() const { return FImage.get(); }
    void SetImage(FXIconSelect* Value);
    double GetImageScale() const { return FImageScale; }
    void SetImageScale(double Value);
    FXDrawLayout GetImageLayout() const { return FImageLayout; }
    void SetImageLayout(FXDrawLayout Value);
    FXLayout GetLayoutVertical() const { return FVertLayout; }
    void SetLayoutVertical(FXLayout Value);
    FXLayout GetLayoutHorizontal() const { return FHorizLayout; }
    void SetLayoutHorizontal(FXLayout Value);
    bool GetAutomaticCursorPointer() const { return FAutomaticMouseCursor; }
    void SetAutomaticCursorPointer(bool Value) { FAutomaticMouseCursor = Value; }
    bool GetCancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    bool GetDefault() const { return FDefault; }
    void SetDefault(bool Value) { FDefault = Value; }
    bool IsButton() const override { return true; }
    bool IsDefaultButton() const override { return FDefault; }
    bool IsCancelButton() const override { return FCancel; }
    FXButtonKind GetButtonKind() const { return FButtonKind; }
    void SetButtonKind(FXButtonKind Value);
    int GetRoundness() const { return FRoundness; }
    void SetRoundness(int Value);
    double BorderWidth() const { return FBorderWidth; }
    const std::wstring& GetHyperLinkURL() const { return FHyperLinkURL; }
    void SetHyperLinkURL(const std::wstring& Value) { FHyperLinkURL = Value; }
    FXContextMenu* GetDropDown() const { return FDropDown; }
    void SetDropDown(FXContextMenu* Value) { FDropDown = Value; }
    int GetMargin() const { return FMargin; }
    void SetMargin(int Value);
    const std::wstring& GetStateText() const { return FStateText; }
    void SetStateText(const std::wstring& Value);
    FXIconSelect* GetStateImage() const { return FStateImage.get(); }
    void SetStateImage(FXIconSelect* Value);
    bool GetStateEnabled() const { return FStateEnabled; }
    void SetStateEnabled(bool Value);
    int GetStateDuration() const { return FStateDuration; }
    void SetStateDuration(int Value);
    bool GetAutoStateToggle() const { return FAutoStateToggle; }
    void SetAutoStateToggle(bool Value) { FAutoStateToggle = Value; }
    bool GetRepeatWhenPressed() const { return FRepeatWhenPressed; }
    void SetRepeatWhenPressed(bool Value) { FRepeatWhenPressed = Value; }
    int GetModalResult() const { return FModalResult; }
    void SetModalResult(int Value) { FModalResult = Value; }
    bool GetAnimation() const { return FAnimation; }
    void SetAnimation(bool Value) { FAnimation = Value; }
    double GetLineWidth() const { return FLineWidth; }
    void SetLineWidth(double Value);
    FXDetailType GetDetail() const { return FDetail; }
    void SetDetail(FXDetailType Value);
    bool GetLeftAccentPill() const { return FLeftAccentPill; }
    void SetLeftAccentPill(bool Value);
    bool GetShowText() const { return FShowText; }
    void SetShowText(bool Value);
    bool GetAutomaticCheck() const { return FAutomaticCheck; }
    void SetAutomaticCheck(bool Value) { FAutomaticCheck = Value; }

    // The Tag of the first checked button among the parent's controls, else this one's own.
    int GetCheckedTag() const;
    // The caption and icon in force: the state's while the state is on.
    const std::wstring& CurrentText() const { return FStateEnabled ? FStateText : FText; }
    FXIconSelect& CurrentImage() const { return FStateEnabled ? *FStateImage : *FImage; }
    bool AnimationRunning() const { return FAnimationRunning; }
    int AnimationPosition() const { return FAnimPos; }
    int ArrowOffset() const { return FArrowOffset; }
    FXTextFlags TextDrawFlags() const { return FTextDrawFlags; }
    // The colours the body and caption are painted in now, the transition's blend included.
    TColor PaintBackColor() const;
    TColor PaintForeColor() const;
    platform::TTimer& StateTimer() const { return *FAutoStopState; }
    platform::TTimer& RepeatTimer() const { return *FAutoRepeat; }

    // What opens an address the link kind may open, and what tells whether this process runs
    // elevated; replaceable so that checks open nothing.
    static std::function<void(const std::wstring& URL)> ShellOpen;
    static std::function<bool()> ProcessElevated;

    platform::TNotifyEvent OnCheck;
    platform::TNotifyEvent OnOpenLink;
    platform::TNotifyEvent OnDropDown;
    FXBeforeModalResult OnBeforeModalResult;

    void Click() override;
    TColor Background() override;
    void WndProc(platform::TMessage& Message) override;
    long AccessibleRole() override { return ROLE_SYSTEM_PUSHBUTTON; }
    long AccessibleState() override;
    std::wstring AccessibleDefaultAction() override { return L"Press"; }
    void DoAccessibleDefaultAction() override { Click(); }

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    // The DropDown property holds the menu's component.
    platform::TComponent* GetDropDownProperty() const { return MenuAsProperty(FDropDown); }
    void SetDropDownProperty(platform::TComponent* Value) { FDropDown = MenuFromProperty(Value); }
    void PaintBuffer() override;
    void UpdateRects() override;
    void UpdateColors() override;
    void UpdateHighContrastColors();
    TColor FocusLineColor() override;
    void ScaleChanged(float Scaling) override;
    void InteractionStateChanged(FXControlState AState) override;
    void FontUpdate() override;
    void KeyDown(WORD& Key, platform::TShiftState Shift) override;
    void KeyUp(WORD& Key, platform::TShiftState Shift) override;
    void KeyPress(wchar_t& Key) override;
    void MouseDown(platform::TMouseButton Button, platform::TShiftState Shift, int X,
                   int Y) override;
    void MouseUp(platform::TMouseButton Button, platform::TShiftState Shift, int X, int Y) override;
    void MouseCaptureLost() override;
    // Kind Dropdown with a menu set: where the menu opens, at a screen point below the button.
    virtual void OpenDropDownMenu(TPoint ScreenPoint);
    // Kind Link: hands the address to the shell when it is a web address and the process is
    // not elevated; true when it was handed on.
    bool OpenLink(const std::wstring& URL);

private:
    void WMKeyDown(platform::TMessage& Message);
    void WMChar(platform::TMessage& Message);
    void WMLoopProbe(platform::TMessage& Message);
    void WMKillFocus(platform::TMessage& Message);
    void CMEnabledChanged(platform::TMessage& Message);
    void StartTransition();
    void RepeatTick();
    bool RepeatMayGoOn() const;
    void StopRepeat();
    void ApplyModalResult();
    // Height of the reference line and width of the current caption, in the font.
    int LineHeight();
    int CaptionWidth();
    // The body's shapes are drawn once per geometry; each frame only colours them.
    struct TBodyShape {
        int Width = 0, Height = 0;
        TRect Draw;
        int Roundness = 0;
        FXDetailType Detail = FXDetailType::None;
        double Border = 0, Line = 0;
        bool operator==(const TBodyShape&) const = default;
    };
    TBodyShape BodyShape() const;
    void BuildBodyMasks();
    void DrawBody(TColor Back);

    std::unique_ptr<FXCompleteColorSets> FCustomColors;
    std::unique_ptr<FXColorStateSets> FCustomButtonColors;
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    std::unique_ptr<FXColorStateSet> FButtonColors;
    std::wstring FText;
    bool FChecked = false;
    bool FWordWrap = true;
    std::unique_ptr<FXIconSelect> FImage;
    double FImageScale = 1.25;
    FXDrawLayout FImageLayout = FXDrawLayout::Left;
    FXLayout FVertLayout = FXLayout::Center;
    FXLayout FHorizLayout = FXLayout::Center;
    bool FAutomaticMouseCursor = true;
    bool FCancel = false;
    bool FDefault = false;
    FXButtonKind FButtonKind = FXButtonKind::Normal;
    FXTextFlags FTextDrawFlags;
    int FRoundness = 10;
    double FBorderWidth = 1.0;
    std::wstring FHyperLinkURL;
    FXContextMenu* FDropDown = nullptr;
    int FMargin = 0;
    std::wstring FStateText;
    std::unique_ptr<FXIconSelect> FStateImage;
    bool FStateEnabled = false;
    int FStateDuration = 1000;
    std::unique_ptr<platform::TTimer> FAutoStopState;
    bool FAutoStateToggle = false;
    bool FAnimationRunning = false;
    int FAnimPos = 0;
    std::unique_ptr<platform::TTimer> FAutoRepeat;
    bool FRepeatWhenPressed = false;
    int FModalResult = 0;
    bool FAnimation = true;
    double FLineWidth = 3.0;
    FXDetailType FDetail = FXDetailType::None;
    bool FLeftAccentPill = false;
    bool FShowText = true;
    int FArrowOffset = 0;
    bool FAutomaticCheck = true;
    // A click of the repeat timer is running; a message loop inside it (a modal window) ends
    // the repeat.
    TBodyShape FBodyShape;
    bool FBodyBuilt = false;
    FXShapeMask FUnderlineMask;
    FXShapeMask FFillMask;
    FXShapeMask FBorderMask;
    bool FRepeatClicking = false;
    bool FRepeatCancelled = false;
};

class FXButton : public FXCustomButton {
public:
    using FXCustomButton::FXCustomButton;

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }
};

} // namespace quill
