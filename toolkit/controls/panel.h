/*
 * Joins the platform panel to the toolkit's theme, container and accessibility interfaces, and
 * builds a themed panel on top. Code that needs the surface colour asks Background(): the base
 * answers with its own Color, while FXPanel picks it from FDrawColors. The owned colour sets must
 * live as long as children can ask, so FXPanel's destructor takes the children down first.
 */
#pragma once
// Classic panels in the theme's colours. They do not buffer: the platform paints them, and
// an FXPanel can draw an accent bar down its left side.

#include <windows.h>

#include "platform/plain_panel.h"
#include "toolkit/base/types.h"
#include "toolkit/core/accessible.h"
#include "toolkit/theme/colors.h"

#include <memory>

namespace quill {

class FXPanelBase : public platform::TPanel,
                    public IFXControl,
                    public IFXComponent,
                    public FXAccessibleSource {
public:
    using platform::TPanel::TPanel;

    // The platform invalidation.
    void Redraw() override { Invalidate(); }
    bool IsContainer() override { return true; }
    void UpdateTheme(bool UpdateChildren) override;
    TColor Background() override { return GetColor(); }
    platform::TWinControl& AccessibleControl() override { return *this; }
    long AccessibleRole() override { return ROLE_SYSTEM_GROUPING; }

    void WndProc(platform::TMessage& Message) override;
};

class FXPanel : public FXPanelBase {
public:
    explicit FXPanel(platform::TComponent* AOwner);
    ~FXPanel() override;

    FXCompleteColorSets* GetCustomColors() const { return FCustomColors.get(); }
    // The set object itself stays the same one, so a pointer got from GetCustomColors holds until
    // the panel is destroyed.
    void SetCustomColors(FXCompleteColorSets* Value) { FCustomColors->Assign(Value); }
    FXBackgroundColor GetBackgroundColor() const { return FBackground; }
    void SetBackgroundColor(FXBackgroundColor Value);
    bool GetAccentLine() const { return FAccentLine; }
    void SetAccentLine(bool Value);
    int GetAccentLineWidth() const { return FLineWidth; }
    void SetAccentLineWidth(int Value);
    const FXCompleteColorSet& DrawColors() const { return *FDrawColors; }

    bool IsContainer() override { return true; }
    TColor Background() override;
    void UpdateTheme(bool UpdateChildren) override;
    virtual void DrawAccentLine();

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void Paint(HDC DC) override;
    void Resized() override;
    // Colours set while loading are applied once it ends.
    void Loaded() override;

private:
    void LoadColors();
    TColor ChosenColor() const;

    std::unique_ptr<FXCompleteColorSets> FCustomColors;
    // The colours in use, refilled in place by LoadColors; the custom set above is only a source
    // for them.
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    FXBackgroundColor FBackground = FXBackgroundColor::Background;
    bool FAccentLine = false;
    // Width of the accent bar, without the gap of 10 to its left.
    int FLineWidth = 8;
};

} // namespace quill
