#pragma once
// Layout containers: a buffered surface in the theme's window or content colour that holds
// other controls and lets its transparent children show it. The unit has a namespace of its
// own because the toolkit's alignment enumeration is also called FXLayout.

#include "toolkit/core/windows_control.h"
#include "toolkit/theme/colors.h"

#include <memory>

namespace quill::layout {

class FXCustomLayout : public FXContainerWindowsControl {
public:
    explicit FXCustomLayout(platform::TComponent* AOwner);
    ~FXCustomLayout() override;

    // The client rectangle, kept by UpdateRects.
    TRect DrawRect;

    FXColorSets* GetCustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    FXBackgroundColor GetBackgroundColor() const { return FBackground; }
    void SetBackgroundColor(FXBackgroundColor Value);
    bool GetKeepSolid() const { return FKeepSolid; }
    void SetKeepSolid(bool Value);
    const FXCompleteColorSet& DrawColors() const { return *FDrawColors; }

    bool IsContainer() override { return true; }
    // The colour the layout fills with, which its children see behind them.
    TColor Background() override { return FillColor(); }

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void PaintBuffer() override;
    void UpdateRects() override;
    void UpdateColors() override;
    // A layout neither reacts to nor repaints on hover and press.
    void InteractionStateChanged(FXControlState) override {}

    TColor FillColor() const;

    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    std::unique_ptr<FXColorSets> FCustomColors;
    bool FKeepSolid = false;
    FXBackgroundColor FBackground = FXBackgroundColor::Background;
};

class FXLayout : public FXCustomLayout {
public:
    using FXCustomLayout::FXCustomLayout;

    // Sizes the layout to hold its visible children with their margins.
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void AlignControls(platform::TRect& Rect) override;
    void Loaded() override;

private:
    void AdjustSize();
    bool FAutoSize = false;
    bool FAdjusting = false;
};

} // namespace quill::layout
