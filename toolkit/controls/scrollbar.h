#pragma once
// The toolkit's scrollbar: a pill-shaped track, a rounded thumb and two arrow buttons over a
// 64-bit position. It is dragged, stepped by its buttons (with auto-repeat) or by "+" and
// "-", and while the mouse is away it shrinks to a thin thumb and fades its track out.

#include <windows.h>

#include "platform/timer.h"
#include "toolkit/controls/scrollbar_math.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/motion/animation_controller.h"
#include "toolkit/theme/colors.h"

#include <cstdint>
#include <memory>

namespace quill {

class FXScrollbar : public FXWindowsControl {
public:
    explicit FXScrollbar(platform::TComponent* AOwner);
    ~FXScrollbar() override;

    TRect DrawRect;
    TRect SliderRect;
    TRect Button1;
    TRect Button2;

    // Published.
    FXCompleteColorSets* GetCustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXCompleteColorSets* Value) { FCustomColors->Assign(Value); }
    FXOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(FXOrientation Value);
    std::int64_t GetPosition() const { return FPosition; }
    void SetPosition(std::int64_t Value);
    std::int64_t GetMin() const { return FMin; }
    void SetMin(std::int64_t Value);
    std::int64_t GetMax() const { return FMax; }
    void SetMax(std::int64_t Value);
    int GetSmallChange() const { return FSmallChange; }
    void SetSmallChange(int Value);
    bool GetAnimation() const { return FAnimation; }
    void SetAnimation(bool Value) { FAnimation = Value; }
    bool GetMinimised() const { return FMinimised; }
    void SetMinimised(bool Value);
    int GetCustomScrollbarSize() const { return FCustomScrollBarHeight; }
    void SetCustomScrollbarSize(int Value);
    int GetPageSize() const { return FPageSize; }
    void SetPageSize(int Value);
    bool GetEnableButtons() const { return FEnableButtons; }
    void SetEnableButtons(bool Value);
    bool GetAutoMinimise() const { return FAutoMinimise; }
    void SetAutoMinimise(bool Value) { FAutoMinimise = Value; }
    bool GetPreferLeftSide() const { return FPreferLeftSide; }
    void SetPreferLeftSide(bool Value);

    platform::TNotifyEvent OnChange;
    platform::TNotifyEvent OnChangeValue;

    double GetPercentage() const { return GetPercentageCustom(FPosition); }
    double GetPercentageCustom(std::int64_t Value) const;

    const FXCompleteColorSet& DrawColors() const { return *FDrawColors; }
    // The thumb's length along the track.
    int ThumbLength() const { return FScrollBarHeight; }
    bool Dragging() const { return FPressInitiated; }
    // The track's fade, 0 (hidden) to 255.
    int FadeValue() const { return FAnim->GetCurrentValue(); }
    const FXIntAnim& FadeAnimation() const { return *FAnim; }
    // The thumb as painted: cut to half its thickness while minimised.
    TRect PaintedThumb() const;

    TColor Background() override { return FDrawColors->GetBackGround(); }

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void PaintBuffer() override;
    void UpdateRects() override;
    void UpdateColors() override;
    void ScaleChanged(float Scaling) override;
    void InteractionStateChanged(FXControlState AState) override;
    long AccessibleRole() override { return ROLE_SYSTEM_SCROLLBAR; }
    void MouseDown(platform::TMouseButton Button, platform::TShiftState Shift, int X,
                   int Y) override;
    void MouseUp(platform::TMouseButton Button, platform::TShiftState Shift, int X, int Y) override;
    void MouseMove(platform::TShiftState Shift, int X, int Y) override;
    void MouseCaptureLost() override;
    void KeyPress(wchar_t& Key) override;

private:
    void UserPosition(std::int64_t Value);
    void StepButton(bool Increase);
    void RepeaterTick();
    void EndDrag();
    // Which button is under the mouse, and the drag's new position.
    void TrackMouse(int X, int Y);
    void ShrinkIfLeft(bool Inside);
    void DrawArrows(HDC DC);
    int AlongTrack(int X, int Y) const;

    std::unique_ptr<FXCompleteColorSets> FCustomColors;
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    FXOrientation FOrientation = FXOrientation::Vertical;
    int FRoundness = 0;
    std::int64_t FPosition = 0;
    std::int64_t FMin = 0;
    std::int64_t FMax = 100;
    int FSmallChange = 1;
    int FScrollBarHeight = 90;
    int FCustomScrollBarHeight = 0;
    int FPageSize = 1;
    int FSliderSpacing = 3;
    bool FEnableButtons = true;
    platform::TTimer* FRepeater = nullptr;
    bool FAutoMinimise = true;
    int FSliderSize = 0;
    bool FMinimised = true;
    bool FPreferLeftSide = false;
    bool FAnimation = true;
    FXIntAnim* FAnim = nullptr;
    bool FPressInitiated = false;
    // Where along the thumb the drag took hold of it, so the thumb keeps that spot under the
    // mouse.
    int FGrabOffset = 0;
    FXScrollbarRects FRects;
    bool Contains1 = false;
    bool Contains2 = false;
};

} // namespace quill
