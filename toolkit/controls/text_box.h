#pragma once
// The toolkit's static text: one string in the theme's foreground (or accent) colour, aligned
// in the control, optionally wrapped, trimmed or with an accelerator character, and sized to
// its text when AutoSize is on.

#include <windows.h>

#include "toolkit/controls/text_box_math.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/theme/colors.h"

#include <memory>
#include <string>

namespace quill {

class FXCustomTextBox : public FXWindowsControl {
public:
    explicit FXCustomTextBox(platform::TComponent* AOwner);
    ~FXCustomTextBox() override;

    // Where the text is laid out: the client rectangle, as of the last UpdateRects.
    TRect TextRect;

    FXColorSets* GetCustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    const FXCompleteColorSet& DrawColors() const { return *FDrawColors; }

    const std::wstring& GetText() const { return FText; }
    void SetText(const std::wstring& Value);
    bool GetUseAccentAsForeground() const { return FUseAccentAsForeground; }
    void SetUseAccentAsForeground(bool Value);
    FXLayout GetLayoutHorizontal() const { return FHorzLayout; }
    void SetLayoutHorizontal(FXLayout Value);
    FXLayout GetLayoutVertical() const { return FVertLayout; }
    void SetLayoutVertical(FXLayout Value);
    int GetInnerMargin() const { return FInnerMargin; }
    void SetInnerMargin(int Value);
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool GetShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);
    // "Elipsis" is the published name, kept so for stored forms and property paths.
    bool GetElipsis() const { return FEllipsis; }
    void SetElipsis(bool Value);

    // Resizes the control to its text now; works before the control has a window.
    void UpdateAutoSize();
    // The flags the text is drawn and measured with.
    FXTextFlags TextFlags() const;

    TColor Background() override;

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void PaintBuffer() override;
    void UpdateRects() override;
    void UpdateColors() override;
    void Sized() override;
    void InnerMarginsUpdated() override;
    void PaddingUpdated() override;
    void FontUpdate() override;
    void InteractionStateChanged(FXControlState) override {}
    long AccessibleRole() override { return ROLE_SYSTEM_STATICTEXT; }
    long AccessibleState() override {
        return FXWindowsControl::AccessibleState() | STATE_SYSTEM_READONLY;
    }

private:
    // True when the bounds changed, which also laid the control out and redrew it.
    bool ApplyAutoSize();
    // After a change that may alter the text's extent.
    void TextExtentChanged();
    platform::TSize MeasureText(HDC DC, const TRect& Box) const;

    std::unique_ptr<FXColorSets> FCustomColors;
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    bool FUseAccentAsForeground = false;
    std::wstring FText;
    FXLayout FVertLayout = FXLayout::Center;
    FXLayout FHorzLayout = FXLayout::Beginning;
    int FInnerMargin = 0;
    bool FAutoSize = true;
    bool FWordWrap = false;
    bool FShowAccelChar = false;
    bool FEllipsis = false;
    bool FAutoSizing = false;
};

class FXTextBox : public FXCustomTextBox {
public:
    using FXCustomTextBox::FXCustomTextBox;

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }
};

} // namespace quill
