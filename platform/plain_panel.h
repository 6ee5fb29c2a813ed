#pragma once
// A plain panel: a windowed container that fills itself with its colour (or its parent's,
// while ParentColor is on), draws optional bevels and, when shown, its caption centred.

#include <windows.h>

#include "platform/canvas.h"
#include "platform/win_control.h"

namespace platform {

enum class TPanelBevel { bvNone, bvLowered, bvRaised };

class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* AOwner);
    ~TCustomPanel() override;

    bool GetShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);
    TPanelBevel GetBevelInner() const { return FBevelInner; }
    void SetBevelInner(TPanelBevel Value);
    TPanelBevel GetBevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel Value);
    int GetBevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int Value);
    // Repaint the whole panel after a resize, not only the part that was uncovered.
    bool GetFullRepaint() const { return FFullRepaint; }
    void SetFullRepaint(bool Value) { FFullRepaint = Value; }
    bool GetParentBackground() const { return FParentBackground; }
    void SetParentBackground(bool Value);
    void SetParentColor(bool Value);
    void SetCaption(const std::wstring& Value) override;
    // The colour the panel fills with: its parent's while ParentColor is on, else its own.
    TColor PaintColor() const;

    // Draws on the window: the paint DC while a paint is served, else a DC of the window
    // taken for the call. Does nothing without a window.
    template <class F>
    void DrawOnWindow(F Draw);
    // The panel's drawing surface; it has a DC only inside Paint and DrawOnWindow.
    TCanvas& GetCanvas() { return FCanvas; }

    void WndProc(TMessage& Message) override;

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void Paint(HDC DC) override;
    // The window was resized (after the platform's own handling).
    virtual void Resized() {}

private:
    void PaintBevels(HDC DC, RECT& R);
    bool FShowCaption = true;
    TPanelBevel FBevelInner = TPanelBevel::bvNone;
    TPanelBevel FBevelOuter = TPanelBevel::bvRaised;
    int FBevelWidth = 1;
    bool FFullRepaint = true;
    bool FParentBackground = true;
    TCanvas FCanvas;
    bool FPainting = false;
};

template <class F>
void TCustomPanel::DrawOnWindow(F Draw) {
    if (FPainting) {
        Draw(FCanvas);
        return;
    }
    if (!HandleAllocated())
        return;
    HDC dc = GetDC(FHandle);
    FCanvas.SetHandle(dc);
    struct TRelease {
        TCustomPanel* Self;
        HDC Dc;
        ~TRelease() {
            Self->FCanvas.SetHandle(nullptr);
            ReleaseDC(Self->FHandle, Dc);
        }
    } release{this, dc};
    Draw(FCanvas);
}

class TPanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;
};

} // namespace platform
