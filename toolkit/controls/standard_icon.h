#pragma once
// A buffered control that draws one of the standard status symbols (check mark, error cross,
// question mark, information, warning, star) on a coloured disc.

#include "toolkit/core/windows_control.h"
#include "toolkit/theme/colors.h"

#include <memory>

namespace quill {

enum class FXStandardIconType { None, Checkmark, Error, Question, Information, Warning, Star };

class FXStandardIcon : public FXWindowsControl {
public:
    explicit FXStandardIcon(platform::TComponent* AOwner);

    // Published.
    FXColorSets* GetCustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    FXSideValues* GetPaddingFill() const { return FPadding.get(); }
    void SetPaddingFill(FXSideValues* Value) { FPadding->Assign(Value); }
    bool GetProportional() const { return FProportional; }
    void SetProportional(bool Value);
    bool GetUseAccentColor() const { return FUseAccentColor; }
    void SetUseAccentColor(bool Value);
    FXStandardIconType GetSelectedIcon() const { return FIcon; }
    void SetSelectedIcon(FXStandardIconType Value);
    // Percent of the content width.
    int GetPenWidth() const { return FPenWidth; }
    void SetPenWidth(int Value);

    // A proportional icon stays square: a new width wins, else a new height.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    TColor Background() override { return FDrawColors->GetBackGround(); }
    const FXColorSet& DrawColors() const { return *FDrawColors; }

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void UpdateColors() override;
    void UpdateRects() override;
    void PaintBuffer() override;
    void InteractionStateChanged(FXControlState) override {}
    long AccessibleRole() override { return ROLE_SYSTEM_GRAPHIC; }

private:
    void PaintSymbol(platform::TCanvas& Canvas, const TRect& Content);
    void PaintText(HDC DC, const TRect& Content, const std::wstring& Text);
    void PaintStar(platform::TCanvas& Canvas, const TRect& Content);

    TRect DrawRect;
    TRect MainRect;
    FXStandardIconType FIcon = FXStandardIconType::Checkmark;
    int FPenWidth = 10;
    std::unique_ptr<FXColorSet> FDrawColors;
    std::unique_ptr<FXColorSets> FCustomColors;
    bool FProportional = true;
    bool FUseAccentColor = false;
};

// The disc colour of an icon when the accent is not used (clNone for None).
TColor StandardIconDiscColor(FXStandardIconType Icon);

} // namespace quill
