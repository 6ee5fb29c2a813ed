#pragma once
// The custom title bar of a toolkit form: the form's settings for it (TCustomTitleBar), the
// strip that draws the caption and the caption buttons in the title bar's colours
// (TCustomTitleBarPanel), and the toolkit's themed panel on it (FXTitleBarPanel). The form
// makes its whole window client area and answers the hit tests, so dragging, double clicks,
// Alt+Space and Alt+F4 work as with a system caption, also where no compositor draws one.

#include <windows.h>

#include "platform/win_control.h"
#include "toolkit/base/types.h"
#include "toolkit/theme/colors.h"

#include <memory>

namespace quill {

class TCustomTitleBarPanel;

struct TCustomTitleBar {
    bool Enabled = false;
    // The system draws its caption buttons and colours and picks the height; a toolkit form
    // turns all three off and draws its own.
    bool ShowSystemButtons = true;
    bool SystemColors = true;
    bool SystemHeight = true;
    int Height = 32;
    TCustomTitleBarPanel* Control = nullptr;
    FXTitleBarColors Colors = GetTitleBarColors(0xF3F3F3, 0x1B1B1A);
};

// Which caption button lies at a point of the strip.
enum class TTitleBarButton { None, Minimize, Maximize, Close };

class TCustomTitleBarPanel : public platform::TCustomControl {
public:
    explicit TCustomTitleBarPanel(platform::TComponent* AOwner);

    // Caption buttons the platform panel draws besides close, minimise and maximise: none
    // are built; the published name is kept for forms that set it.
    int GetCustomButtons() const { return FCustomButtons; }
    void SetCustomButtons(int Value) { FCustomButtons = Value; }

    // Button boxes, right to left: close, then maximise and minimise when the form has them.
    TRect ButtonRect(TTitleBarButton Button) const;
    TTitleBarButton ButtonAt(TPoint P) const;
    TTitleBarButton HotButton() const { return FHot; }
    TTitleBarButton PressedButton() const { return FPressed; }

    platform::TNotifyEvent OnPaint;

    void WndProc(platform::TMessage& Message) override;

    // At 96 DPI; the box, its glyph and the caption's inset grow with the form's scale.
    static constexpr int ButtonWidth = 46;
    int ScaledButtonWidth() const { return Scaled(ButtonWidth); }
    float Scale() const { return FScale; }

protected:
    void Paint(HDC DC) override;
    void MouseDown(platform::TMouseButton Button, platform::TShiftState Shift, int X,
                   int Y) override;
    void MouseUp(platform::TMouseButton Button, platform::TShiftState Shift, int X, int Y) override;
    void MouseMove(platform::TShiftState Shift, int X, int Y) override;
    void MouseCaptureLost() override;
    void ScaleChanged(float Scaling) override;
    // The form whose title bar this is, or null.
    platform::TWinControl* HostWindow() const;

private:
    void WMNcHitTest(platform::TMessage& Message);
    void WMEraseBkgnd(platform::TMessage& Message);
    void CMMouseLeave(platform::TMessage& Message);
    void WMSize(platform::TMessage& Message);
    int Scaled(int Value) const;
    bool HasButton(TTitleBarButton Button) const;
    const TCustomTitleBar* Bar() const;
    void DrawButton(HDC DC, TTitleBarButton Button, const FXTitleBarColors& Colors);
    void SetHot(TTitleBarButton Button);
    void PressButton(TTitleBarButton Button);
    TTitleBarButton FHot = TTitleBarButton::None;
    TTitleBarButton FPressed = TTitleBarButton::None;
    int FCustomButtons = 0;
    float FScale = 1.0f;
};

class FXTitleBarPanel : public TCustomTitleBarPanel, public IFXControl, public IFXComponent {
public:
    explicit FXTitleBarPanel(platform::TComponent* AOwner);
    ~FXTitleBarPanel() override;

    // Kept equal to (0, 0, Width, Height).
    TRect DrawRect;

    FXColorSets* GetCustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    const FXCompleteColorSet& DrawColors() const { return *FDrawColors; }

    void Redraw() override { Invalidate(); }
    bool IsContainer() override { return true; }
    void UpdateTheme(bool UpdateChildren) override;
    TColor Background() override { return FDrawColors->GetBackGround(); }

    void WndProc(platform::TMessage& Message) override;

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

private:
    void LoadColors();
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    std::unique_ptr<FXColorSets> FCustomColors;
};

// The title bar of a form when it hosts one (the form implements this so that the panel
// finds its settings without knowing the form classes).
class ITitleBarHost {
public:
    virtual ~ITitleBarHost() = default;
    virtual const TCustomTitleBar& TitleBar() const = 0;
};

} // namespace quill
