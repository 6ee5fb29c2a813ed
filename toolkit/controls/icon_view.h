#pragma once
// A buffered control that shows one icon descriptor as a square in the theme's foreground or
// accent colour.

#include "toolkit/core/windows_control.h"
#include "toolkit/drawing/icon_select.h"
#include "toolkit/theme/colors.h"

#include <memory>

namespace quill {

class FXIconView : public FXWindowsControl {
public:
    explicit FXIconView(platform::TComponent* AOwner);
    ~FXIconView() override;

    // Published.
    FXColorSets* GetCustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    bool GetUseAccentAsForeground() const { return FUseAccentAsForeground; }
    void SetUseAccentAsForeground(bool Value);
    FXIconSelect* GetImage() const { return FImage.get(); }
    void SetImage(FXIconSelect* Value);
    double GetScale() const { return FScale; }
    void SetScale(double Value);
    FXLayout GetLayoutHorizontal() const { return FHorizLayout; }
    void SetLayoutHorizontal(FXLayout Value);
    FXLayout GetLayoutVertical() const { return FVertLayout; }
    void SetLayoutVertical(FXLayout Value);

    TRect GetIconRect() const { return IconRect; }
    const FXCompleteColorSet& DrawColors() const { return *FDrawColors; }
    TColor Background() override { return FDrawColors->GetBackGround(); }

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void UpdateColors() override;
    void UpdateRects() override;
    void PaintBuffer() override;
    void ScaleChanged(float Scaling) override;
    void InteractionStateChanged(FXControlState AState) override;
    long AccessibleRole() override { return ROLE_SYSTEM_GRAPHIC; }

private:
    TRect DrawRect;
    TRect IconRect;
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    std::unique_ptr<FXColorSets> FCustomColors;
    bool FUseAccentAsForeground = false;
    double FScale = 1.0;
    std::unique_ptr<FXIconSelect> FImage;
    FXLayout FVertLayout = FXLayout::Center;
    FXLayout FHorizLayout = FXLayout::Center;
};

} // namespace quill
