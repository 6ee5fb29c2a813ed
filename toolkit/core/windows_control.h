#pragma once
// The base of every toolkit control: a child window that paints into its own back buffer,
// keeps the last finished frame, and builds its transparent background from its parent's
// frame and the frames of the siblings below it (those before it in the parent's list).

#include <windows.h>

#include "platform/bitmap.h"
#include "platform/graphics_objects.h"
#include "platform/win_control.h"
#include "toolkit/base/persistent.h"
#include "toolkit/base/types.h"
#include "toolkit/core/accessible.h"
#include "toolkit/core/context_menu.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace quill {

enum class FXRedrawFlag { RedrawBuffer, Paint, Invalidate, UpdateChildren, UpdateAbove, Force };
using FXRedrawFlags = TSet<FXRedrawFlag>;

enum class FXFocusFlag { CatchTab, CatchLeft, CatchUp, CatchRight, CatchDown };
using FXFocusFlags = TSet<FXFocusFlag>;

class FXWindowsControl;

using FXControlOnPaint = std::function<void(platform::TPersistent* Sender)>;

// Assign copies every published property by name from another FXAssignPersistent.
class FXAssignPersistent : public FXPersistent {
public:
    using FXPersistent::FXPersistent;
    void Assign(const platform::TPersistent* Source) override;
};

class FXSideValues : public FXPersistent {
public:
    explicit FXSideValues(platform::TPersistent* AOwner = nullptr);

    int GetLeft() const { return FLeft; }
    int GetTop() const { return FTop; }
    int GetRight() const { return FRight; }
    int GetBottom() const { return FBottom; }
    int GetAround() const { return FAround; }
    int GetHorizontal() const { return FHorizontal; }
    int GetVertical() const { return FVertical; }
    void SetLeft(int Value) { Store(FLeft, Value); }
    void SetTop(int Value) { Store(FTop, Value); }
    void SetRight(int Value) { Store(FRight, Value); }
    void SetBottom(int Value) { Store(FBottom, Value); }
    void SetAround(int Value) { Store(FAround, Value); }
    void SetHorizontal(int Value) { Store(FHorizontal, Value); }
    void SetVertical(int Value) { Store(FVertical, Value); }

    int AbsoluteLeft() const { return FLeft + FHorizontal + FAround; }
    int AbsoluteRight() const { return FRight + FHorizontal + FAround; }
    int AbsoluteTop() const { return FTop + FVertical + FAround; }
    int AbsoluteBottom() const { return FBottom + FVertical + FAround; }
    TRect RectangleInflate(const TRect& R) const;
    TRect RectangleExpand(const TRect& R) const;
    void ScaleChanged(float Scaling);

    platform::TNotifyEvent OnChange;

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    virtual void Changed();
    void AssignTo(platform::TPersistent* Dest) const override;

private:
    void Store(int& Field, int Value);
    int FLeft = 0, FTop = 0, FRight = 0, FBottom = 0;
    int FAround = 0, FHorizontal = 0, FVertical = 0;
};

class FXPointGeneric : public FXAssignPersistent {
public:
    using FXAssignPersistent::FXAssignPersistent;
    virtual int GetX() const = 0;
    virtual int GetY() const = 0;
    virtual void SetX(int Value) = 0;
    virtual void SetY(int Value) = 0;
    TPoint GetPoint() const { return {GetX(), GetY()}; }
    void SetPoint(TPoint P) {
        SetX(P.X);
        SetY(P.Y);
    }
    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }
};

// Views of a control's Width/Height and Left/Top; they keep no values of their own.
class FXControlSize : public FXPointGeneric {
public:
    explicit FXControlSize(platform::TControl* AParent)
        : FXPointGeneric(AParent), FParent(AParent) {}
    int GetX() const override { return FParent->GetWidth(); }
    int GetY() const override { return FParent->GetHeight(); }
    void SetX(int Value) override { FParent->SetWidth(Value); }
    void SetY(int Value) override { FParent->SetHeight(Value); }

private:
    platform::TControl* FParent;
};

class FXControlPosition : public FXPointGeneric {
public:
    explicit FXControlPosition(platform::TControl* AParent)
        : FXPointGeneric(AParent), FParent(AParent) {}
    int GetX() const override { return FParent->GetLeft(); }
    int GetY() const override { return FParent->GetTop(); }
    void SetX(int Value) override { FParent->SetLeft(Value); }
    void SetY(int Value) override { FParent->SetTop(Value); }
    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

private:
    platform::TControl* FParent;
};

class FXCustomControl : public platform::TCustomControl {
public:
    using platform::TCustomControl::TCustomControl;
};

class FXWindowsControl : public FXCustomControl,
                         public IFXControl,
                         public IFXComponent,
                         public FXAccessibleSource {
public:
    explicit FXWindowsControl(platform::TComponent* AOwner);
    ~FXWindowsControl() override;

    // Published.
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool GetInvisible() const { return FOpacity == 0; }
    void SetInvisible(bool Value);
    FXPercent GetOpacity() const { return FOpacity; }
    void SetOpacity(FXPercent Value);
    TRect GetAbsoluteRect() const { return {0, 0, GetWidth(), GetHeight()}; }
    platform::TRect GetClientRect() const override;
    TRect ClientRect() const { return GetClientRect(); }
    TRect ContentRect() const { return GetContentRect(); }
    FXSideValues* GetInnerMarginsFill() const { return FInnerMargins.get(); }
    void SetInnerMarginsFill(FXSideValues* Value) { FInnerMargins->Assign(Value); }
    FXSideValues* GetMarginsFill() const { return FMargins.get(); }
    void SetMarginsFill(FXSideValues* Value) { FMargins->Assign(Value); }
    FXControlSize* GetSize() const { return FSize.get(); }
    void SetSize(FXControlSize* Value) { FSize->Assign(Value); }
    FXControlPosition* GetPosition() const { return FPosition.get(); }
    void SetPosition(FXControlPosition* Value) { FPosition->Assign(Value); }
    platform::TFont& TextFont() { return FTextFont; }
    const platform::TFont* GetTextFont() const { return &FTextFont; }
    void SetTextFont(const platform::TFont* Value) { FTextFont.Assign(Value); }
    bool GetHitTest() const { return FHitTest; }
    void SetHitTest(bool Value) { FHitTest = Value; }
    FXFocusFlags GetFocusFlags() const { return FFocusFlags; }
    void SetFocusFlags(FXFocusFlags Value) { FFocusFlags = Value; }
    bool GetAutoFocusLine() const { return FAutoFocusLine; }
    void SetAutoFocusLine(bool Value) { FAutoFocusLine = Value; }
    // The menu a right-button release opens; not owned, and forgotten once it is freed.
    FXContextMenu* GetPopupMenu() const;
    void SetPopupMenu(FXContextMenu* Value);
    bool GetBufferedComponent() const { return FBufferedComponent; }
    void SetBufferedComponent(bool Value) { FBufferedComponent = Value; }

    FXControlState GetInteractionState() const { return FInteraction; }
    void SetInteractionState(FXControlState Value) { ChangeInteractionState(Value, false, true); }
    FXControlState PreviousInteractionState() const { return FPreviousInteraction; }
    // The canvas of the back buffer, where content is painted.
    platform::TCanvas& Buffer();

    FXControlOnPaint OnPaint;
    FXControlOnPaint OnPaintBuffer;
    std::chrono::system_clock::time_point LastDraw;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // Also redraw the transparent siblings whose picture depends on the new order.
    void BringToFront() override;
    void SendToBack() override;
    void Inflate(int ALeft, int ATop, int AWidth, int AHeight);
    void CenterInParent();
    TColor GetParentBackgroundColor(TColor Default) const;
    void Invalidate() override;
    std::vector<FXWindowsControl*> GetControlsAbove() const;
    std::vector<platform::TControl*> GetChildControls() const { return ControlList(); }
    std::vector<platform::TComponent*> GetChildComponents() const;
    void AllocateHandles();
    void DrawTo(HDC ACanvas, const TRect& Destination);
    void DrawTo(const TRect& Client, HDC ACanvas, const TRect& Destination);

    // Redraw of IFXControl: Redraw(true).
    void Redraw() override { Redraw(true); }
    virtual void Redraw(bool RedrawAbove);
    virtual void Redraw(FXRedrawFlags Flags);
    virtual void RedrawChildren();
    virtual void RedrawControlsAbove();
    bool IsContainer() override { return false; }
    TColor Background() override { return GetColor(); }
    void UpdateTheme(bool UpdateChildren) override;

    bool IsCreated() const { return FCreated; }
    FXPercent EffectiveOpacity() const;
    // Buffer reallocations of all toolkit controls so far.
    static long BufferAllocations();

    void WndProc(platform::TMessage& Message) override;
    // The caption is the window text, which tools read as the control's name.
    void SetCaption(const std::wstring& Value) override;
    platform::TWinControl& AccessibleControl() override { return *this; }

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    // Hooks, in the order subclasses know them.
    virtual void PaintBufferToCanvas();
    virtual void PaintBuffer();
    virtual void UpdateRects() {}
    virtual void UpdateColors() {}
    virtual void Sized();
    virtual void Moved() {}
    virtual void InnerMarginsUpdated();
    virtual void PaddingUpdated();
    // Redraw, unless only the place changed and the frame does not depend on it; either way
    // the transparent controls above the new place are redrawn (SetBounds leaves them to it).
    virtual void BoundsUpdated();
    virtual void DrawBackground(platform::TBitmap& Background, bool OnlyFill);
    virtual void ComponentCreated();
    virtual void UpdateFocusRect();
    virtual void FontUpdate() { Redraw(); }
    virtual void OpenPopupMenu(int X, int Y);
    void ScaleChanged(float Scaling) override;
    virtual void HandleKeyDown(bool& CanHandle, WORD Key, platform::TShiftState Shift);
    virtual void HandleKeyUp(bool& CanHandle, WORD Key, platform::TShiftState Shift);
    virtual void FocusChanged(bool AFocused);
    virtual TRect GetContentRect() const;
    virtual void InteractionStateChanged(FXControlState AState);

    void PaintBackground(bool OnlyFill);
    bool IsReadyForUpdate() const;
    bool IsUnavailable() const;
    void StandardUpdateDraw();
    void StandardUpdateLayout();
    void StandardUpdateComplete();
    void ChangeInteractionState(FXControlState AState, bool Force, bool SavePrevious);
    void RedrawControls(std::vector<platform::TControl*> Controls);
    bool FocusLineVisible() const;
    virtual TColor FocusLineColor();
    // This control or a container between it and its form is hidden.
    bool HiddenInForm() const;
    bool FrontBufferFits();
    // The front buffer has the control's size and shows nothing of what lay behind it at
    // another place: no picture behind it, or the same picture here.
    bool FrameFitsPlace();
    // After a change of order among the siblings (Before: the parent's list before it),
    // redraws the transparent siblings over this control, and this one, from the lowest place
    // where the order of those overlapping it changed.
    void RestackChanged(const std::vector<platform::TControl*>& Before);
    void ResizeBuffers();
    void ClearBuffer();
    // Hidden in its form, a control and those within it keep no frame.
    void ReleaseFrames();
    // The frame, which the screen, children and siblings read. A redraw paints it in place:
    // they read it only after the redraw, so a second buffer would only double the memory.
    platform::TBitmap& FrontBuffer() { return FBuffer; }
    platform::TBitmap& BackBuffer() { return FBuffer; }

    void CreateWnd() override;
    void AlignControls(platform::TRect& Rect) override;
    void Paint(HDC DC) override;
    void MouseDown(platform::TMouseButton Button, platform::TShiftState Shift, int X,
                   int Y) override;
    void MouseUp(platform::TMouseButton Button, platform::TShiftState Shift, int X, int Y) override;

    bool FBufferedComponent = true;
    TRect FFocusRect;
    bool FAutoFocusLine = false;
    bool FHasEnteredTab = false;
    FXControlState FInteraction = FXControlState::None;
    FXControlState FPreviousInteraction = FXControlState::None;
    bool FCreated = false;
    FXPercent FOpacity = 100;
    // The picture of what lies behind the control, kept by transparent controls only (an
    // opaque one is filled with its colour): a move compares it, a fading paint blends over it.
    platform::TBitmap FBackground;
    platform::TFont FTextFont;
    FXFocusFlags FFocusFlags;
    bool FHitTest = true;
    bool FTransparent = true;
    bool FDoubleClickInProgress = false;
    std::unique_ptr<FXSideValues> FInnerMargins;
    std::unique_ptr<FXSideValues> FMargins;
    std::unique_ptr<FXSideValues> FPadding;
    std::unique_ptr<FXControlSize> FSize;
    std::unique_ptr<FXControlPosition> FPosition;
    platform::TBitmap FBuffer;
    // The last frame was painted over the picture of what lies behind the control.
    bool FFrameShowsBehind = false;

private:
    // The PopupMenu property holds the menu's component.
    platform::TComponent* GetPopupMenuProperty() const { return MenuAsProperty(GetPopupMenu()); }
    void SetPopupMenuProperty(platform::TComponent* Value) {
        SetPopupMenu(MenuFromProperty(Value));
    }

    void WMPaint(platform::TMessage& Message);
    void WMNcHitTest(platform::TMessage& Message);
    void WMSize(platform::TMessage& Message);
    void WMMove(platform::TMessage& Message);
    void CMVisibleChanged(platform::TMessage& Message);
    void CMEnabledChanged(platform::TMessage& Message);
    void CMAppearanceChanged(platform::TMessage& Message);
    void CMMouseEnter(platform::TMessage& Message);
    void CMMouseLeave(platform::TMessage& Message);
    void CNKey(platform::TMessage& Message);
    void WMLButtonDblClk(platform::TMessage& Message);
    void WMSetFocus(platform::TMessage& Message);
    void WMKillFocus(platform::TMessage& Message);
    void WMDpiChangedAfterParent(platform::TMessage& Message);
    void WMGetObject(platform::TMessage& Message);

    HDC FPaintDC = nullptr; // the window canvas while a paint message is served
    FXContextMenu* FPopupMenu = nullptr;
    platform::TLiveness FPopupMenuLife;
};

class FXContainerWindowsControl : public FXWindowsControl {
public:
    explicit FXContainerWindowsControl(platform::TComponent* AOwner);
    FXSideValues* GetPaddingFill() const { return FPadding.get(); }
    void SetPaddingFill(FXSideValues* Value) { FPadding->Assign(Value); }
    using FXWindowsControl::Redraw;
    void Redraw(bool RedrawAbove) override { FXWindowsControl::Redraw(RedrawAbove); }
    long AccessibleRole() override { return ROLE_SYSTEM_GROUPING; }

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }
};

// Toolkit messages (WM_TOOLKIT_FIRST..LAST) go on to each direct child of Parent.
void PassToolkitMessageDown(platform::TWinControl& Parent, const platform::TMessage& Message);

// A control's position in its parent's child list, which is also its window's stacking
// order among its siblings (-1 without a parent).
int StackingPosition(const platform::TControl* Control);
// Sorts bottom to top by StackingPosition; ComponentIndex only orders within one owner.
void SortControlsByStacking(std::vector<platform::TControl*>& Controls);

} // namespace quill
