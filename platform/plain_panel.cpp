/*
 * Paints a panel and publishes its properties. Most setters store a changed value and invalidate,
 * leaving the drawing to Paint. Paint fills the whole area, lets PaintBevels shrink the rectangle,
 * then centres the caption in what is left. While it runs, FCanvas holds the paint DC and
 * FPainting makes DrawOnWindow reuse it.
 */
#include "platform/plain_panel.h"

#include "syslib/win_handles.h"

namespace platform {

namespace {

// Gives the one-pixel DrawEdge flag for a bevel; 0 stands for no bevel and makes PaintBevels skip
// it.
UINT EdgeOf(TPanelBevel Bevel, bool Outer) {
    switch (Bevel) {
    case TPanelBevel::bvLowered:
        return Outer ? BDR_SUNKENOUTER : BDR_SUNKENINNER;
    case TPanelBevel::bvRaised:
        return Outer ? BDR_RAISEDOUTER : BDR_RAISEDINNER;
    default:
        return 0;
    }
}

} // namespace

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    // Paint covers every pixel, so nothing is erased first.
    FControlStyle |= csAcceptsControls | csOpaque;
    SetBounds(0, 0, 185, 41);
}

TCustomPanel::~TCustomPanel() {
    // These run while the object is still a panel: virtual calls reach the overrides here and
    // FCanvas is alive. In a base destructor neither would hold.
    Destroying();
    DestroyHandle();
    DestroyComponents();
}

void TCustomPanel::SetShowCaption(bool Value) {
    if (Value == FShowCaption)
        return;
    FShowCaption = Value;
    Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel Value) {
    if (Value == FBevelInner)
        return;
    FBevelInner = Value;
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TPanelBevel Value) {
    if (Value == FBevelOuter)
        return;
    FBevelOuter = Value;
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int Value) {
    // A width below 1 is ignored and the old one stays, so PaintBevels draws at least one line per
    // bevel.
    if (Value < 1 || Value == FBevelWidth)
        return;
    FBevelWidth = Value;
    Invalidate();
}

void TCustomPanel::SetParentBackground(bool Value) {
    if (Value == FParentBackground)
        return;
    FParentBackground = Value;
    Invalidate();
}

void TCustomPanel::SetParentColor(bool Value) {
    if (Value == GetParentColor())
        return;
    TCustomControl::SetParentColor(Value);
    Invalidate();
}

void TCustomPanel::SetCaption(const std::wstring& Value) {
    TCustomControl::SetCaption(Value);
    // A hidden caption is not part of the picture, so changing it needs no repaint.
    if (FShowCaption)
        Invalidate();
}

TColor TCustomPanel::PaintColor() const {
    if (GetParentColor() && GetParent())
        return GetParent()->GetColor();
    return GetColor();
}

void TCustomPanel::PaintBevels(HDC DC, RECT& R) {
    for (bool Outer : {true, false}) {
        UINT Edge = EdgeOf(Outer ? FBevelOuter : FBevelInner, Outer);
        if (!Edge)
            continue;
        // BF_ADJUST shrinks R by the line just drawn, so the next goes inside it. With both bevels
        // at width 2, 185 x 41 leaves 177 x 33.
        for (int Step = 0; Step < FBevelWidth; ++Step)
            DrawEdge(DC, &R, Edge, BF_RECT | BF_ADJUST);
    }
}

void TCustomPanel::Paint(HDC DC) {
    FCanvas.SetHandle(DC);
    FPainting = true;
    // A destructor does the reset, so an exception while drawing cannot leave FCanvas with a dead
    // DC.
    struct TDone {
        TCustomPanel* Self;
        ~TDone() {
            Self->FPainting = false;
            Self->FCanvas.SetHandle(nullptr);
        }
    } done{this};
    RECT R{0, 0, GetWidth(), GetHeight()};
    SetDCBrushColor(DC, PaintColor() & 0xFFFFFF);
    FillRect(DC, &R, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    PaintBevels(DC, R);
    if (FShowCaption && !GetCaption().empty()) {
        tesk::TSelectObject Font(DC, GetFont().GetHandle());
        SetBkMode(DC, TRANSPARENT);
        SetTextColor(DC, GetFont().GetColor() & 0xFFFFFF);
        std::wstring Text = GetCaption();
        DrawTextW(DC, Text.c_str(), static_cast<int>(Text.size()), &R,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void TCustomPanel::WndProc(TMessage& m) {
    TCustomControl::WndProc(m);
    if (m.Msg != WM_SIZE)
        return;
    if (FFullRepaint)
        Invalidate();
    Resized();
}

const TPropertyTable& TCustomPanel::ClassProperties() {
    using C = TCustomPanel;
    // Built once, on the first call, and chained to TWinControl's table. Entries use the public
    // setters, so a value set by name repaints as one set in code.
    static const TPropertyTable table(
        &TWinControl::ClassProperties(),
        {Property<C, const std::wstring&, const std::wstring&>(L"Caption", &C::GetCaption,
                                                               &C::SetCaption),
         Property(L"ShowCaption", &C::GetShowCaption, &C::SetShowCaption),
         Property(L"BevelInner", &C::GetBevelInner, &C::SetBevelInner),
         Property(L"BevelOuter", &C::GetBevelOuter, &C::SetBevelOuter),
         Property(L"BevelWidth", &C::GetBevelWidth, &C::SetBevelWidth),
         Property(L"FullRepaint", &C::GetFullRepaint, &C::SetFullRepaint),
         Property(L"ParentBackground", &C::GetParentBackground, &C::SetParentBackground),
         Property<C, bool, bool>(L"ParentColor", &C::GetParentColor, &C::SetParentColor)});
    return table;
}

} // namespace platform
