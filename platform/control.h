#pragma once
// Controls: bounds, parent and children, alignment, anchors, margins, constraints, state,
// mouse and keyboard. Graphic controls paint on their parent; windowed controls
// (platform/win_control.h) are child windows.

#include <windows.h>

#include "platform/align.h"
#include "platform/component.h"
#include "platform/graphics_objects.h"
#include "platform/types.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

class TControl;
class TWinControl;
class TForm;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftFlag : unsigned {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64
};
using TShiftState = unsigned;

using TMouseEvent =
    std::function<void(TPersistent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TPersistent* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TPersistent* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TPersistent* Sender, wchar_t& Key)>;
// MousePos is in screen coordinates; set Handled to keep the turn from the parent.
using TMouseWheelEvent = std::function<void(TPersistent* Sender, TShiftState Shift, int WheelDelta,
                                            TPoint MousePos, bool& Handled)>;

// A window message as a control sees it.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// Notifications that controls send to themselves (not Win32 messages).
enum : UINT {
    CM_BASE = WM_APP + 0x3000,
    CM_ENABLEDCHANGED,
    CM_VISIBLECHANGED,
    CM_COLORCHANGED,
    CM_FONTCHANGED,
    CM_MOUSEENTER,
    CM_MOUSELEAVE,
    CN_KEYDOWN, // a key before dialog-key processing; Result 1 = handled
    CN_KEYUP,
};

// The toolkit's own window messages; forms pass them on to all children.
constexpr UINT WM_TOOLKIT_FIRST = 1536;
constexpr UINT WM_TOOLKIT_LAST = 2036;

enum TControlStyleFlag : unsigned {
    csAcceptsControls = 1,
    csCaptureMouse = 2,
    csOpaque = 4,
    csClickEvents = 8,
};

class TMargins : public TPersistent {
public:
    explicit TMargins(TControl* AControl = nullptr) : FControl(AControl) {}
    int GetLeft() const { return FValues.Left; }
    int GetTop() const { return FValues.Top; }
    int GetRight() const { return FValues.Right; }
    int GetBottom() const { return FValues.Bottom; }
    void SetLeft(int Value) { Change({Value, FValues.Top, FValues.Right, FValues.Bottom}); }
    void SetTop(int Value) { Change({FValues.Left, Value, FValues.Right, FValues.Bottom}); }
    void SetRight(int Value) { Change({FValues.Left, FValues.Top, Value, FValues.Bottom}); }
    void SetBottom(int Value) { Change({FValues.Left, FValues.Top, FValues.Right, Value}); }
    void SetBounds(int ALeft, int ATop, int ARight, int ABottom) {
        Change({ALeft, ATop, ARight, ABottom});
    }
    const TMarginValues& Values() const { return FValues; }
    void Assign(const TPersistent* Source) override;
    TNotifyEvent OnChange;

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

private:
    void Change(TMarginValues v);
    TControl* FControl;
    TMarginValues FValues;
};

class TSizeConstraints : public TPersistent {
public:
    int GetMinWidth() const { return FValues.MinWidth; }
    int GetMinHeight() const { return FValues.MinHeight; }
    int GetMaxWidth() const { return FValues.MaxWidth; }
    int GetMaxHeight() const { return FValues.MaxHeight; }
    void SetMinWidth(int Value) { Set(FValues.MinWidth, Value); }
    void SetMinHeight(int Value) { Set(FValues.MinHeight, Value); }
    void SetMaxWidth(int Value) { Set(FValues.MaxWidth, Value); }
    void SetMaxHeight(int Value) { Set(FValues.MaxHeight, Value); }
    const TSizeConstraintValues& Values() const { return FValues; }
    void Assign(const TPersistent* Source) override;
    TNotifyEvent OnChange;

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

private:
    void Set(int& field, int Value);
    TSizeConstraintValues FValues;
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* GetParent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);

    int GetLeft() const { return FLeft; }
    int GetTop() const { return FTop; }
    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return TRect::Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
    // The area children are placed in, in the control's own coordinates.
    virtual TRect GetClientRect() const { return {0, 0, FWidth, FHeight}; }
    int ClientWidth() const { return GetClientRect().Width(); }
    int ClientHeight() const { return GetClientRect().Height(); }

    TAlign GetAlign() const { return FAlign; }
    void SetAlign(TAlign Value);
    bool GetAlignWithMargins() const { return FAlignWithMargins; }
    void SetAlignWithMargins(bool Value);
    TMargins* GetMargins() const { return FMargins.get(); }
    void SetMargins(TMargins* Value) { FMargins->Assign(Value); }
    TAnchors GetAnchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value);
    TSizeConstraints* GetConstraints() const { return FConstraints.get(); }
    void SetConstraints(TSizeConstraints* Value) { FConstraints->Assign(Value); }

    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible here and in every parent up to a top-level window.
    bool Showing() const;
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    TColor GetColor() const { return FColor; } // 0x00BBGGRR
    void SetColor(TColor Value);
    bool GetParentColor() const { return FParentColor; }
    void SetParentColor(bool Value) { FParentColor = Value; }
    // A system cursor id (IDC_ARROW, IDC_HAND, ...), as a number.
    int GetCursor() const { return FCursor; }
    void SetCursor(int Value) { FCursor = Value; }
    const std::wstring& GetHint() const { return FHint; }
    void SetHint(const std::wstring& Value) { FHint = Value; }
    bool GetShowHint() const { return FShowHint; }
    void SetShowHint(bool Value) { FShowHint = Value; }
    // A change of the font is told to the control as CM_FONTCHANGED.
    TFont& GetFont() { return FFont; }
    void SetFont(const TFont& Value) { FFont.Assign(Value); }
    const std::wstring& GetCaption() const { return FCaption; }
    virtual void SetCaption(const std::wstring& Value) { FCaption = Value; }
    unsigned ControlStyle() const { return FControlStyle; }
    void RequestAlignFromMargins();

    virtual void Invalidate();
    void Repaint();
    // Destruction has begun for this control, an owner or a parent of it: parts of the
    // object may be gone, so it paints nothing, invalidates nothing and fires no events.
    bool Departing() const;
    TPoint ClientToScreen(TPoint P) const;
    TPoint ScreenToClient(TPoint P) const;
    // The origin of this control's own coordinates in its window (graphic controls) or 0.
    virtual TPoint WindowOrigin() const { return {}; }
    LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    // The form this control lies on, or null.
    TForm* GetParentForm() const;
    // Moves the control last (first) in its parent's child list and its window to the top
    // (bottom), so it lies and paints above (below) its siblings.
    virtual void BringToFront();
    virtual void SendToBack();
    // Offers a wheel turn to this control, then to each parent until one handles it.
    bool MouseWheelHandler(bool Horizontal, TShiftState Shift, int WheelDelta, TPoint MousePos);
    // Scales by M / D, rounded: bounds and constraints (not a form's own) and the font's
    // height and pixels per inch (so its size in points stays), then calls ScaleChanged;
    // parents first. A ratio that is not positive scales nothing.
    virtual void ChangeScale(int M, int D);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelEvent OnMouseHWheel;

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

    // Messages reach controls here; subclasses handle what they need and call the inherited
    // one for the rest.
    virtual void WndProc(TMessage& Message);

protected:
    virtual void Click();
    virtual void Resize();
    virtual void Paint(HDC) {}
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    // True when the turn was used; otherwise the parent is offered it.
    virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
    virtual bool DoMouseHWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
    // The capture was taken away during a press (the press is already forgotten), so a drag
    // must end here: no button-up may follow.
    virtual void MouseCaptureLost() {}
    // The screen's pixels per inch changed by this factor.
    virtual void ScaleChanged(float) {}
    virtual void DefaultHandler(TMessage& Message);
    // Asks the parent to lay its children out again.
    void RequestAlign();
    void UpdateBoundsFields(int ALeft, int ATop, int AWidth, int AHeight);

    unsigned FControlStyle = csCaptureMouse | csClickEvents;
    TWinControl* FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    bool FMouseInControl = false;
    bool FPressed = false;

private:
    friend class TWinControl;
    TAlign FAlign = TAlign::alNone;
    bool FAlignWithMargins = false;
    std::unique_ptr<TMargins> FMargins;
    std::unique_ptr<TSizeConstraints> FConstraints;
    TAnchors FAnchors = DefaultAnchors;
    // Where the control was placed and the parent's client size then; anchoring works from
    // these so repeated resizes do not drift.
    TRect FAnchorBase;
    TSize FAnchorParentSize;
    bool FPlacedByParent = false;
    void UpdateAnchorBase();
    void PlaceByParent(const TRect& R);
    void ScaleFont(int M, int D);

    using TMessageHandler = void (TControl::*)(TMessage&);
    // The handler of a message, or null for those only DefaultHandler serves.
    static TMessageHandler HandlerFor(UINT Msg);
    void ButtonDown(const TMessage& Message, TMouseButton Button);
    void ButtonUp(const TMessage& Message, TMouseButton Button);
    void WMLButtonDown(TMessage& Message);
    void WMLButtonDblClk(TMessage& Message);
    void WMRButtonDown(TMessage& Message);
    void WMMButtonDown(TMessage& Message);
    void WMLButtonUp(TMessage& Message);
    void WMRButtonUp(TMessage& Message);
    void WMMButtonUp(TMessage& Message);
    void WMMouseMove(TMessage& Message);
    void CMMouseEnter(TMessage& Message);
    void CMMouseLeave(TMessage& Message);
    // Color or font: the control shows it on its next paint.
    void CMAppearanceChanged(TMessage& Message);
    bool FVisible = true;
    bool FEnabled = true;
    bool FParentColor = false;
    TColor FColor = 0xF0F0F0;
    int FCursor = 0;
    std::wstring FHint;
    bool FShowHint = false;
    std::wstring FCaption;
    TFont FFont;
};

// Paints on its parent's window, inside its own bounds.
class TGraphicControl : public TControl {
public:
    using TControl::TControl;
    ~TGraphicControl() override;
    void Invalidate() override;
    TPoint WindowOrigin() const override { return {FLeft, FTop}; }

protected:
    friend class TWinControl;
};

TShiftState KeyboardShiftState();
TShiftState MouseShiftState(WPARAM WParam);

} // namespace platform
