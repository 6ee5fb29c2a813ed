/*
 * Keeps the picture of a control in an off-screen bitmap and copies it to the window, so that
 * transparent controls can show what lies behind them. Changes of property, theme, state or place
 * mostly end in Redraw, which paints the buffer, shows it, and then refreshes the transparent
 * children and the siblings above, because those copy pixels from it. WM_PAINT normally copies the
 * finished buffer again, with graphic children and the focus line on top. Lower controls must
 * therefore be drawn before higher ones. Messages enter through WndProc, whose handlers call the
 * base class themselves.
 */
#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

#include "toolkit/core/windows_control.h"

#include "platform/forms.h"
#include "platform/message_params.h"
#include "syslib/win_handles.h"
#include "toolkit/core/theme_propagation.h"
#include "toolkit/drawing/graphics.h"
#include "toolkit/theme/colors.h"
#include "toolkit/theme/theme_manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace quill {

using platform::Property;
using platform::TPropertyTable;

namespace {

// One count for all controls: it goes up when ResizeBuffers changes a bitmap size, but not when
// ReleaseFrames empties the bitmaps.
long Allocations = 0;

bool SamePixels(platform::TBitmap& A, platform::TBitmap& B) {
    if (A.GetWidth() != B.GetWidth() || A.GetHeight() != B.GetHeight() ||
        A.GetPixelFormat() != B.GetPixelFormat())
        return false;
    // A bitmap without width has no pixels, and no scan lines to read.
    if (A.GetWidth() == 0 || A.GetHeight() == 0)
        return true;
    // Width and pixel format are equal by now, so one row length holds for both bitmaps.
    const auto bytes = static_cast<std::size_t>(A.BytesPerScanLine());
    for (int y = 0; y < A.GetHeight(); ++y)
        if (std::memcmp(A.ScanLine(y), B.ScanLine(y), bytes) != 0)
            return false;
    return true;
}

// Turns a system colour into the actual one, as the focus line's pen is built from colour values.
// The low byte of a system colour is the index that GetSysColor takes; other colours pass
// unchanged.
TColor ResolvedColor(TColor C) {
    if (IsSystemColor(C))
        return GetSysColor(static_cast<int>(C & 0xFF));
    return C;
}

} // namespace

// ---- FXAssignPersistent, FXSideValues, FXPointGeneric ----

void FXAssignPersistent::Assign(const platform::TPersistent* Source) {
    // A source of this family is copied through its published properties, so a property missing
    // from the table is not copied. Other sources go to the base class.
    if (auto* s = dynamic_cast<const FXAssignPersistent*>(Source)) {
        platform::AssignPublished(*this, *s);
        return;
    }
    FXPersistent::Assign(Source);
}

FXSideValues::FXSideValues(platform::TPersistent* AOwner) : FXPersistent(AOwner) {}

// Setting the value a field already has raises no OnChange, which spares the owner a realign and a
// repaint.
void FXSideValues::Store(int& Field, int Value) {
    if (Field == Value)
        return;
    Field = Value;
    Changed();
}

void FXSideValues::Changed() {
    if (OnChange)
        OnChange(this);
}

// Moves each side inward. With absolute values of 5 all round, {0, 0, 100, 50} becomes {5, 5, 95,
// 45}. The result is not clamped, so sides wider than the rectangle give one with right below
// left.
TRect FXSideValues::RectangleInflate(const TRect& R) const {
    return {R.Left + AbsoluteLeft(), R.Top + AbsoluteTop(), R.Right - AbsoluteRight(),
            R.Bottom - AbsoluteBottom()};
}

// The reverse of RectangleInflate with the same values: {5, 5, 95, 45} becomes {0, 0, 100, 50}
// again.
TRect FXSideValues::RectangleExpand(const TRect& R) const {
    return {R.Left - AbsoluteLeft(), R.Top - AbsoluteTop(), R.Right + AbsoluteRight(),
            R.Bottom + AbsoluteBottom()};
}

// Scales the raw fields and truncates toward zero, then notifies once for all seven. A side of 5
// scaled by 1.5 is 7.5 and is stored as 7; scaling that by two thirds gives 4, so scaling down
// again need not restore the old value.
void FXSideValues::ScaleChanged(float Scaling) {
    for (int* v : {&FLeft, &FTop, &FRight, &FBottom, &FAround, &FHorizontal, &FVertical})
        *v = static_cast<int>(std::trunc(*v * Scaling));
    Changed();
}

// Writes the fields directly rather than through the setters, so the target notifies once, after
// all its values agree. It notifies even when nothing differed, so an OnChange handler has to cope
// with a call that brings no change.
void FXSideValues::AssignTo(platform::TPersistent* Dest) const {
    if (auto* d = dynamic_cast<FXSideValues*>(Dest)) {
        d->FLeft = FLeft;
        d->FTop = FTop;
        d->FRight = FRight;
        d->FBottom = FBottom;
        d->FAround = FAround;
        d->FHorizontal = FHorizontal;
        d->FVertical = FVertical;
        d->Changed();
        return;
    }
    FXPersistent::AssignTo(Dest);
}

const TPropertyTable& FXSideValues::ClassProperties() {
    static const TPropertyTable table(
        &platform::TPersistent::ClassProperties(),
        {Property(L"Top", &FXSideValues::GetTop, &FXSideValues::SetTop),
         Property(L"Left", &FXSideValues::GetLeft, &FXSideValues::SetLeft),
         Property(L"Bottom", &FXSideValues::GetBottom, &FXSideValues::SetBottom),
         Property(L"Right", &FXSideValues::GetRight, &FXSideValues::SetRight),
         Property(L"Around", &FXSideValues::GetAround, &FXSideValues::SetAround),
         Property(L"Horizontal", &FXSideValues::GetHorizontal, &FXSideValues::SetHorizontal),
         Property(L"Vertical", &FXSideValues::GetVertical, &FXSideValues::SetVertical)});
    return table;
}

const TPropertyTable& FXPointGeneric::ClassProperties() {
    static const TPropertyTable table(
        &platform::TPersistent::ClassProperties(),
        {Property(L"X", &FXPointGeneric::GetX, &FXPointGeneric::SetX),
         Property(L"Y", &FXPointGeneric::GetY, &FXPointGeneric::SetY)});
    return table;
}

const TPropertyTable& FXControlPosition::ClassProperties() {
    static const TPropertyTable table(
        &FXPointGeneric::ClassProperties(),
        {Property(L"Point", &FXControlPosition::GetPoint, &FXControlPosition::SetPoint)});
    return table;
}

// The index in the parent's list, where a higher index lies further up. Without a parent, or when
// the list does not hold the control, the answer is -1.
int StackingPosition(const platform::TControl* Control) {
    platform::TWinControl* parent = Control->GetParent();
    if (!parent)
        return -1;
    const auto& list = parent->ControlList();
    auto it = std::find(list.begin(), list.end(), Control);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Orders from the bottom up. The positions are only comparable among children of one parent;
// controls at -1 come first and keep their order among themselves.
void SortControlsByStacking(std::vector<platform::TControl*>& Controls) {
    std::stable_sort(Controls.begin(), Controls.end(),
                     [](auto* a, auto* b) { return StackingPosition(a) < StackingPosition(b); });
}

// ---- FXWindowsControl ----

FXWindowsControl::FXWindowsControl(platform::TComponent* AOwner) : FXCustomControl(AOwner) {
    FCreated = false;
    FBufferedComponent = true;
    FAutoFocusLine = false;
    FOpacity = 100;
    FTransparent = true;
    FHitTest = true;
    // Alignment takes margins into account from the start, but they are zero until Margins or
    // MarginsFill is set.
    platform::TControl::SetAlignWithMargins(true);
    GetMargins()->SetBounds(0, 0, 0, 0);
    FInnerMargins = std::make_unique<FXSideValues>(this);
    // A change of the inner margins alters the client rectangle, so the children are realigned
    // before the control updates its own layout and picture.
    FInnerMargins->OnChange = [this](platform::TPersistent*) {
        Realign();
        InnerMarginsUpdated();
    };
    FMargins = std::make_unique<FXSideValues>(this);
    // Only a change of the absolute values reaches the platform margins: an Assign that
    // leaves them as they were must not undo margins set directly (Assign copies Margins
    // before MarginsFill).
    FMargins->OnChange = [this,
                          pushed = platform::TMarginValues{}](platform::TPersistent*) mutable {
        const platform::TMarginValues v{FMargins->AbsoluteLeft(), FMargins->AbsoluteTop(),
                                        FMargins->AbsoluteRight(), FMargins->AbsoluteBottom()};
        if (v == pushed)
            return;
        pushed = v;
        GetMargins()->SetBounds(v.Left, v.Top, v.Right, v.Bottom);
    };
    FPadding = std::make_unique<FXSideValues>(this);
    FPadding->OnChange = [this](platform::TPersistent*) {
        Realign();
        PaddingUpdated();
    };
    FTextFont.SetName(L"Segoe UI");
    FTextFont.SetHeight(ThemeManager ? ThemeManager->GetFormFontHeight() : -15);
    // Connected after the default name and height are set, so that setting them does not call
    // FontUpdate on a control still under construction.
    FTextFont.OnChange = [this] { FontUpdate(); };
    SetTabStop(true);
    SetParentColor(false);
    FControlStyle |= platform::csCaptureMouse | platform::csOpaque;
    FSize = std::make_unique<FXControlSize>(this);
    FPosition = std::make_unique<FXControlPosition>(this);
    for (platform::TBitmap* b : {&FBuffer, &FBackground})
        b->SetPixelFormat(platform::TPixelFormat::pf32bit);
    ResizeBuffers();
}

FXWindowsControl::~FXWindowsControl() {
    // Workers holding this control's liveness see it dead from here on.
    Destroying();
    // The window goes while the buffers, margins and fonts still exist, because members are
    // destroyed only after this body. Messages sent during its destruction therefore still find
    // them.
    DestroyHandle();
    DestroyComponents();
}

long FXWindowsControl::BufferAllocations() {
    return Allocations;
}

platform::TCanvas& FXWindowsControl::Buffer() {
    return BackBuffer().GetCanvas();
}

// The rectangles nest: the absolute rectangle less the inner margins is the client rectangle, and
// that less the padding is the content rectangle. A change of inner margins therefore moves the
// content too.
platform::TRect FXWindowsControl::GetClientRect() const {
    return FInnerMargins->RectangleInflate(GetAbsoluteRect());
}

TRect FXWindowsControl::GetContentRect() const {
    return FPadding->RectangleInflate(GetClientRect());
}

// The children are laid out in a copy reduced by the padding, so the caller's rectangle stays as
// it was.
void FXWindowsControl::AlignControls(platform::TRect& Rect) {
    TRect inner = FPadding->RectangleInflate(Rect);
    FXCustomControl::AlignControls(inner);
}

void FXWindowsControl::SetTransparent(bool Value) {
    if (Value == FTransparent)
        return;
    FTransparent = Value;
    Redraw();
}

// A value outside 0 to 100 is ignored, not clamped: 120 leaves the opacity as it was.
void FXWindowsControl::SetOpacity(FXPercent Value) {
    // Written so that NaN, which fails every comparison, is refused too.
    if (!(Value >= 0 && Value <= 100) || Value == FOpacity)
        return;
    FOpacity = Value;
    StandardUpdateDraw();
}

// Invisibility is kept as opacity 0, with no memory of the earlier value. Turning it off therefore
// gives 100, whatever the opacity was before.
void FXWindowsControl::SetInvisible(bool Value) {
    if (Value == GetInvisible())
        return;
    FOpacity = Value ? 0.0f : 100.0f;
    StandardUpdateDraw();
}

// Multiplies the own opacity by the parent's: 50 inside a parent of 50 gives 25. Ancestors above
// the parent count only while the parent is transparent; an opaque parent contributes just its own
// opacity and ends the climb.
FXPercent FXWindowsControl::EffectiveOpacity() const {
    if (auto* p = dynamic_cast<FXWindowsControl*>(GetParent())) {
        FXPercent P = p->GetTransparent() ? p->EffectiveOpacity() : p->GetOpacity();
        return (P / 100) * FOpacity;
    }
    return FOpacity;
}

// Property setters may run during loading or before there is a window. The StandardUpdate methods
// then do nothing, and ComponentCreated does the work when the window is made.
bool FXWindowsControl::IsReadyForUpdate() const {
    return !IsLoading() && GetParent() && HandleAllocated();
}

bool FXWindowsControl::IsUnavailable() const {
    return Departing() || !GetParent();
}

void FXWindowsControl::StandardUpdateDraw() {
    if (IsReadyForUpdate())
        Redraw();
}

void FXWindowsControl::StandardUpdateLayout() {
    if (IsReadyForUpdate()) {
        UpdateRects();
        Redraw();
    }
}

// The widest of the three updates: colours, then rectangles, then the picture, since painting may
// use both. StandardUpdateLayout leaves out the colours, and StandardUpdateDraw the rectangles as
// well.
void FXWindowsControl::StandardUpdateComplete() {
    if (IsReadyForUpdate()) {
        UpdateColors();
        UpdateRects();
        Redraw();
    }
}

// ---- the redraw pipeline ----

void FXWindowsControl::ResizeBuffers() {
    int w = std::max(GetWidth(), 0);
    int h = std::max(GetHeight(), 0);
    // Only a transparent control needs a second bitmap for what lies behind it; an opaque one
    // keeps that bitmap at zero size to save memory.
    const bool Behind = FTransparent;
    // With both sizes right the old bitmaps stay, so a redraw without a size change allocates
    // nothing.
    if (FBuffer.GetWidth() == w && FBuffer.GetHeight() == h &&
        FBackground.GetWidth() == (Behind ? w : 0) && FBackground.GetHeight() == (Behind ? h : 0))
        return;
    FBuffer.SetSize(w, h);
    FBackground.SetSize(Behind ? w : 0, Behind ? h : 0);
    ++Allocations;
}

// Lays the control's colour under whatever PaintBuffer draws, so no pixels of the previous frame
// shine through where it draws nothing.
void FXWindowsControl::ClearBuffer() {
    platform::TBitmap& back = BackBuffer();
    if (back.GetWidth() == 0 || back.GetHeight() == 0)
        return;
    FillSolid(back.GetCanvas().GetHandle(), {0, 0, back.GetWidth(), back.GetHeight()}, GetColor());
}

void FXWindowsControl::PaintBuffer() {
    if (OnPaintBuffer)
        OnPaintBuffer(this);
}

// The children are included even when the siblings above are not, because a transparent child
// holds a copy of this control's pixels.
void FXWindowsControl::Redraw(bool RedrawAbove) {
    FXRedrawFlags flags{FXRedrawFlag::RedrawBuffer, FXRedrawFlag::Paint,
                        FXRedrawFlag::UpdateChildren};
    if (RedrawAbove)
        flags.Include(FXRedrawFlag::UpdateAbove);
    Redraw(flags);
}

void FXWindowsControl::Redraw(FXRedrawFlags Flags) {
    // Not even forced: subclass parts may already be gone.
    if (Departing())
        return;
    // Force skips all these conditions, for example to build a picture before there is a window.
    // Without it, a hidden or loading control costs no painting.
    if (!Flags.Contains(FXRedrawFlag::Force) &&
        (!FBufferedComponent || !GetParent() || IsLoading() || !HandleAllocated() ||
         HiddenInForm()))
        return;
    // A paint handler may free the control; nothing of it is touched after that.
    const platform::TLiveness alive = Liveness();
    if (Flags.Contains(FXRedrawFlag::RedrawBuffer)) {
        ResizeBuffers();
        ClearBuffer();
        // Reset before painting, because only PaintBackground can say that the new frame contains
        // what lies behind. A painter that does not call it leaves a frame that BoundsUpdated may
        // keep when the control moves.
        FFrameShowsBehind = false;
        PaintBuffer();
        if (!alive.Alive())
            return;
    }
    // Without a window there is nothing to show yet, even when forced.
    if (HandleAllocated()) {
        if (Flags.Contains(FXRedrawFlag::Paint))
            PaintBufferToCanvas();
        if (!alive.Alive())
            return;
        if (Flags.Contains(FXRedrawFlag::Invalidate))
            Invalidate();
    }
    // Runs after the own buffer is finished, since the children read it through DrawBackground. In
    // the other order they would show the previous frame.
    if (Flags.Contains(FXRedrawFlag::UpdateChildren))
        RedrawChildren();
    if (Flags.Contains(FXRedrawFlag::UpdateAbove))
        RedrawControlsAbove();
    LastDraw = std::chrono::system_clock::now();
}

void FXWindowsControl::RedrawChildren() {
    RedrawControls(ControlList());
}

void FXWindowsControl::RedrawControlsAbove() {
    std::vector<FXWindowsControl*> above = GetControlsAbove();
    RedrawControls(std::vector<platform::TControl*>(above.begin(), above.end()));
}

// Takes the list by value, so sorting does not reorder the parent's own list.
void FXWindowsControl::RedrawControls(std::vector<platform::TControl*> Controls) {
    // From the bottom up, because a transparent control copies the siblings below it. Were an
    // upper one drawn first, it would keep the old picture of a lower one.
    SortControlsByStacking(Controls);
    for (platform::TControl* c : Controls) {
        auto* fx = dynamic_cast<FXWindowsControl*>(c);
        // An opaque control shows nothing of what is behind it and can keep its picture. While
        // designing, hidden controls are redrawn too. Redraw(false) does not spread to siblings
        // further up, so the caller's list must hold all that need it.
        if (fx && fx->FTransparent && (fx->GetVisible() || fx->IsDesigning()) &&
            fx->GetWidth() > 0 && fx->GetHeight() > 0)
            fx->Redraw(false);
    }
}

// Siblings after this one in the parent's list lie above it. Those whose bounds overlap are
// returned, opaque and hidden ones included; RedrawControls filters them later.
std::vector<FXWindowsControl*> FXWindowsControl::GetControlsAbove() const {
    std::vector<FXWindowsControl*> result;
    if (!GetParent())
        return result;
    platform::TRect mine = BoundsRect();
    const auto& list = GetParent()->ControlList();
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end())
        return result;
    for (++it; it != list.end(); ++it) {
        auto* fx = dynamic_cast<FXWindowsControl*>(*it);
        if (fx && platform::RectsIntersect(fx->BoundsRect(), mine))
            result.push_back(fx);
    }
    return result;
}

std::vector<platform::TComponent*> FXWindowsControl::GetChildComponents() const {
    std::vector<platform::TComponent*> result;
    for (int i = 0; i < ComponentCount(); ++i)
        result.push_back(Components(i));
    return result;
}

// What lies behind is kept in FBackground as well as copied into the buffer. PaintBufferToCanvas
// needs it clean under a translucent frame, and FrameFitsPlace compares it with the view at a new
// place.
void FXWindowsControl::PaintBackground(bool OnlyFill) {
    FFrameShowsBehind = FTransparent && !OnlyFill;
    if (!FFrameShowsBehind) {
        DrawBackground(FBuffer, true);
        return;
    }
    DrawBackground(FBackground, false);
    if (FBackground.GetWidth() > 0 && FBackground.GetHeight() > 0)
        BitBlt(Buffer().GetHandle(), 0, 0, FBackground.GetWidth(), FBackground.GetHeight(),
               FBackground.GetCanvas().GetHandle(), 0, 0, SRCCOPY);
}

// Builds the view from the bottom up: the own colour, then the parent's picture or colour, then
// the lower siblings. The target is a parameter, so FrameFitsPlace can render a trial view without
// touching FBackground.
void FXWindowsControl::DrawBackground(platform::TBitmap& Bg, bool OnlyFill) {
    if (IsLoading() || Bg.GetWidth() == 0 || Bg.GetHeight() == 0)
        return;
    HDC dc = Bg.GetCanvas().GetHandle();
    const TRect all{0, 0, Bg.GetWidth(), Bg.GetHeight()};
    FillSolid(dc, all, GetColor());
    if (OnlyFill || !FTransparent)
        return;
    platform::TRect B = BoundsRect();
    platform::TWinControl* parent = GetParent();
    if (auto* p = dynamic_cast<FXWindowsControl*>(parent)) {
        platform::TRect I;
        if (platform::IntersectRect(I, p->GetClientRect(), B)) {
            // The parent's buffer covers its whole window, so I is read where it lies.
            platform::TBitmap& front = p->FrontBuffer();
            BitBlt(dc, I.Left - B.Left, I.Top - B.Top, I.Width(), I.Height(),
                   front.GetCanvas().GetHandle(), I.Left, I.Top, SRCCOPY);
        }
    } else if (auto* i = dynamic_cast<IFXControl*>(parent)) {
        FillSolid(dc, all, i->Background());
    }
    if (!parent)
        return;
    // Siblings before this one in the parent's list lie below it; the list ends at this one.
    for (platform::TControl* c : parent->ControlList()) {
        if (c == this)
            break;
        auto* s = dynamic_cast<FXWindowsControl*>(c);
        if (!s || !s->GetVisible())
            continue;
        platform::TRect S = s->BoundsRect();
        platform::TRect J;
        if (!platform::IntersectRect(J, S, B))
            continue;
        // The overlap is moved into the sibling's coordinates to read and into this control's to
        // write. For S {10, 10, 60, 60} and B {30, 30, 80, 80}, J is {30, 30, 60, 60}, read from
        // {20, 20, 50, 50} and drawn to {0, 0, 30, 30}. DrawTo also brings in the sibling's
        // opacity and its visible children.
        s->DrawTo(J.Offset(-S.Left, -S.Top), dc, J.Offset(-B.Left, -B.Top));
    }
}

void FXWindowsControl::DrawTo(HDC ACanvas, const TRect& Destination) {
    DrawTo(ClientRect(), ACanvas, Destination);
}

void FXWindowsControl::DrawTo(const TRect& Client, HDC ACanvas, const TRect& Destination) {
    TRect CR = ClientRect();
    platform::TBitmap& front = FrontBuffer();
    if (front.GetWidth() > 0 && front.GetHeight() > 0) {
        // The buffer itself holds the frame at full strength; opacity is applied only when it is
        // copied somewhere, here and in PaintBufferToCanvas.
        const std::uint8_t alpha = PercentToAlpha(EffectiveOpacity());
        HDC source = front.GetCanvas().GetHandle();
        // Fully opaque and unscaled, the blend is a plain copy.
        if (alpha == 255 && Client.Width() == Destination.Width() &&
            Client.Height() == Destination.Height())
            BitBlt(ACanvas, Destination.Left, Destination.Top, Destination.Width(),
                   Destination.Height(), source, Client.Left, Client.Top, SRCCOPY);
        else
            CopyRectWithOpacity(ACanvas, Destination, source, Client, alpha);
    }
    // Children have buffers of their own and are missing from this control's frame, so they are
    // drawn over it. Each draws its own children in the same way.
    for (platform::TControl* c : ControlList()) {
        auto* child = dynamic_cast<FXWindowsControl*>(c);
        if (!child || !child->GetVisible())
            continue;
        TRect C = child->BoundsRect();
        platform::TRect dummy;
        if (!platform::IntersectRect(dummy, C, Client))
            continue;
        C = {std::max(C.Left, CR.Left), std::max(C.Top, CR.Top), std::min(C.Right, CR.Right),
             std::min(C.Bottom, CR.Bottom)};
        if (C.IsEmpty())
            continue;
        TRect D = C.Offset(Destination.Left - Client.Left, Destination.Top - Client.Top);
        TRect S = C.Offset(-C.Left, -C.Top);
        child->DrawTo(S, ACanvas, D);
    }
}

// The line needs the focus and FHasEnteredTab together. FocusChanged sets that flag when the focus
// arrives and MouseDown clears it, so a click takes the line away while the focus stays.
bool FXWindowsControl::FocusLineVisible() const {
    return FAutoFocusLine && Focused() && FHasEnteredTab && !IsDesigning();
}

TColor FXWindowsControl::FocusLineColor() {
    return ThemeManager ? ThemeManager->SystemColor->GetForeGround() : clBlack;
}

// Leaves two pixels free at the right and bottom, of which PaintBufferToCanvas gives one back: a
// client area of 100 by 30 gives {0, 0, 98, 28}, drawn as {0, 0, 99, 29}.
void FXWindowsControl::UpdateFocusRect() {
    TRect r = ClientRect();
    FFocusRect = {r.Left, r.Top, r.Right - 2, r.Bottom - 2};
}

void FXWindowsControl::PaintBufferToCanvas() {
    if (!HandleAllocated() || Departing())
        return;
    // A window that cannot show gets its frame from its first WM_PAINT; copying it now
    // would cost a device context of the window for nothing (most of a form's start).
    if (FPaintDC || IsWindowVisible(FHandle)) {
        HDC dc = FPaintDC;
        // Outside WM_PAINT the control gets a device context of its own; the optional keeps it
        // until the end of this block, when all drawing is done.
        std::optional<tesk::TClientDc> own;
        if (!dc)
            dc = own.emplace(FHandle).Dc();
        if (FBufferedComponent) {
            platform::TBitmap& front = FrontBuffer();
            int w = front.GetWidth(), h = front.GetHeight();
            std::uint8_t alpha = PercentToAlpha(EffectiveOpacity());
            if (w > 0 && h > 0) {
                if (alpha == 255) {
                    BitBlt(dc, 0, 0, w, h, front.GetCanvas().GetHandle(), 0, 0, SRCCOPY);
                } else {
                    // A translucent frame is put together off screen and reaches the window in one
                    // copy. Blended straight onto the window it would mix with the pixels of the
                    // last paint and grow denser each time.
                    platform::TBitmap temp(GetWidth(), GetHeight(),
                                           platform::TPixelFormat::pf32bit);
                    HDC t = temp.GetCanvas().GetHandle();
                    // The base under the blend is the saved view behind the control if the frame
                    // shows one, otherwise the control's plain colour.
                    if (FFrameShowsBehind)
                        BitBlt(t, 0, 0, FBackground.GetWidth(), FBackground.GetHeight(),
                               FBackground.GetCanvas().GetHandle(), 0, 0, SRCCOPY);
                    else
                        FillSolid(t, {0, 0, GetWidth(), GetHeight()}, GetColor());
                    CopyRectWithOpacity(t, {0, 0, w, h}, front.GetCanvas().GetHandle(),
                                        {0, 0, w, h}, alpha);
                    BitBlt(dc, 0, 0, GetWidth(), GetHeight(), t, 0, 0, SRCCOPY);
                }
            }
        }
        // Graphic children have no window of their own: the frame just shown covered them.
        PaintControls(dc, RECT{0, 0, GetWidth(), GetHeight()});
        if (FocusLineVisible()) {
            UpdateFocusRect();
            TRect R{FFocusRect.Left, FFocusRect.Top, FFocusRect.Right + 1, FFocusRect.Bottom + 1};
            // In high contrast every control draws its edge, and a ring on it would not show.
            if (ThemeManager && ThemeManager->GetHighContrast())
                R = R.Inflated(-3);
            auto pen = NewARGBPen(ColorToARGB(ResolvedColor(FocusLineColor()), 255), 2.0f);
            GDIRoundRect(dc, RoundedRect(R, 8), nullptr, pen.get());
        }
    }
    // Raised even when the window is not visible and nothing was copied. It comes last, as its
    // handler may free the control.
    if (OnPaint)
        OnPaint(this);
}

// The topmost control, which has no parent, is not asked. A form not yet shown therefore does not
// stop its controls from preparing their pictures.
bool FXWindowsControl::HiddenInForm() const {
    for (const platform::TControl* C = this; C->GetParent(); C = C->GetParent())
        if (!C->GetVisible())
            return true;
    return false;
}

// Sets FPaintDC for the time of the paint, so that PaintBufferToCanvas draws into the given
// context instead of fetching one from the window.
void FXWindowsControl::Paint(HDC DC) {
    FXCustomControl::Paint(DC);
    // Hidden controls keep no picture; one shown by a path that did not redraw it gets its
    // picture now rather than an empty frame.
    if (FBufferedComponent && !FrontBufferFits())
        Redraw(FXRedrawFlags{FXRedrawFlag::RedrawBuffer});
    // The paint DC was null before and is null again on every way out.
    const tesk::TRestoreOnExit Painting(FPaintDC, DC);
    PaintBufferToCanvas();
}

// Shows the existing buffer at once and also queues a WM_PAINT, without erasing, which would
// flicker. It does not paint a new frame as long as the buffer fits; for changed content call
// Redraw.
void FXWindowsControl::Invalidate() {
    if (IsLoading() || !GetVisible() || !HandleAllocated() || Departing())
        return;
    PaintBufferToCanvas();
    InvalidateRect(FHandle, nullptr, FALSE);
}

// ---- bounds ----

void FXWindowsControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    bool changed =
        ALeft != GetLeft() || ATop != GetTop() || AWidth != GetWidth() || AHeight != GetHeight();
    // While loading, only the platform learns the new bounds; no picture is made for a place that
    // may still change.
    if (!changed || IsLoading()) {
        FXCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
        return;
    }
    // Must be read before the base class moves the control, because the controls above are found
    // by its current bounds.
    std::vector<FXWindowsControl*> before = GetControlsAbove();
    FXCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // Controls above both places are refreshed once, after this one, by BoundsUpdated.
    const std::vector<FXWindowsControl*> after = GetControlsAbove();
    std::erase_if(before, [&after](FXWindowsControl* c) {
        return std::find(after.begin(), after.end(), c) != after.end();
    });
    // These controls covered the old place but not the new one, and still show this control in
    // their pictures. BoundsUpdated would not reach them.
    RedrawControls(std::vector<platform::TControl*>(before.begin(), before.end()));
    BoundsUpdated();
}

void FXWindowsControl::BoundsUpdated() {
    // The window carries its pixels along: a frame that does not depend on the place is
    // kept, and only the transparent controls above the new place need a new picture.
    if (FrameFitsPlace())
        RedrawControlsAbove();
    else
        Redraw();
}

// Negative sizes count as 0, as in ResizeBuffers; otherwise such a control would never seem to fit
// and would be repainted again and again.
bool FXWindowsControl::FrontBufferFits() {
    platform::TBitmap& front = FrontBuffer();
    return front.GetWidth() == std::max(GetWidth(), 0) &&
           front.GetHeight() == std::max(GetHeight(), 0);
}

// The cheap tests come first: a wrong size needs a new frame, and a frame without the view behind
// fits at any place.
bool FXWindowsControl::FrameFitsPlace() {
    if (!FrontBufferFits())
        return false;
    if (!FFrameShowsBehind)
        return true;
    // Renders the view at the new place and compares it with the saved one. Over a plain parent
    // colour, for instance, they are equal and the move needs no repaint of this control.
    platform::TBitmap behind(FBackground.GetWidth(), FBackground.GetHeight(),
                             FBackground.GetPixelFormat());
    DrawBackground(behind, false);
    return SamePixels(behind, FBackground);
}

// The order is copied before the change, as RestackChanged needs both orders to find out whose
// picture is affected.
void FXWindowsControl::BringToFront() {
    std::vector<platform::TControl*> before;
    if (GetParent())
        before = GetParent()->ControlList();
    FXCustomControl::BringToFront();
    RestackChanged(before);
}

void FXWindowsControl::SendToBack() {
    std::vector<platform::TControl*> before;
    if (GetParent())
        before = GetParent()->ControlList();
    FXCustomControl::SendToBack();
    RestackChanged(before);
}

void FXWindowsControl::RestackChanged(const std::vector<platform::TControl*>& Before) {
    if (!GetParent())
        return;
    const platform::TRect mine = BoundsRect();
    // Keeps this control and the toolkit siblings that overlap it; changes of order among the
    // others cannot alter a picture here.
    auto overlapping = [&](const std::vector<platform::TControl*>& List) {
        std::vector<platform::TControl*> result;
        for (platform::TControl* c : List)
            if (c == this || (dynamic_cast<FXWindowsControl*>(c) &&
                              platform::RectsIntersect(c->BoundsRect(), mine)))
                result.push_back(c);
        return result;
    };
    const std::vector<platform::TControl*> before = overlapping(Before);
    const std::vector<platform::TControl*> after = overlapping(GetParent()->ControlList());
    // Below the first difference every picture shows the same siblings as before.
    auto first = std::mismatch(before.begin(), before.end(), after.begin(), after.end()).second;
    // If the order was A, this, B and becomes A, B, this, the lists first differ at the second
    // entry. B, which no longer has this control beneath it, and this control are redrawn, while A
    // is left alone.
    RedrawControls(std::vector<platform::TControl*>(first, after.end()));
}

// The first two values move the corner out and the last two are added to the size. To grow by 5 on
// each side, pass 5, 5, 10, 10.
void FXWindowsControl::Inflate(int ALeft, int ATop, int AWidth, int AHeight) {
    SetBounds(GetLeft() - ALeft, GetTop() - ATop, GetWidth() + AWidth, GetHeight() + AHeight);
}

// Whole-number division drops a half pixel: 50 wide in a parent of 101 gives a left of 25. A
// control larger than its parent gets a negative position, such as -25 for 150 in 100.
void FXWindowsControl::CenterInParent() {
    if (auto* p = GetParent())
        SetBounds((p->GetWidth() - GetWidth()) / 2, (p->GetHeight() - GetHeight()) / 2, GetWidth(),
                  GetHeight());
}

TColor FXWindowsControl::GetParentBackgroundColor(TColor Default) const {
    if (auto* i = dynamic_cast<IFXControl*>(GetParent()))
        return i->Background();
    return Default;
}

// Creates the own window first, then goes down through the toolkit children, so each child finds
// its parent's window ready.
void FXWindowsControl::AllocateHandles() {
    HandleNeeded();
    for (platform::TControl* c : ControlList())
        if (auto* fx = dynamic_cast<FXWindowsControl*>(c))
            fx->AllocateHandles();
}

// ---- hooks ----

void FXWindowsControl::Sized() {
    if (!IsLoading())
        UpdateRects();
}

void FXWindowsControl::InnerMarginsUpdated() {
    Resize();
    UpdateRects();
    StandardUpdateDraw();
}

void FXWindowsControl::PaddingUpdated() {
    InnerMarginsUpdated();
}

// Called by CreateWnd. Updates asked for before the window existed were dropped, so colours,
// rectangles and picture are all worked out here.
void FXWindowsControl::ComponentCreated() {
    UpdateColors();
    UpdateRects();
    Redraw();
}

// X and Y are client coordinates, as MouseUp hands them over, while PopupAtPoint expects a point
// of the screen.
void FXWindowsControl::OpenPopupMenu(int X, int Y) {
    FXContextMenu* Menu = GetPopupMenu();
    if (!Menu || !HandleAllocated())
        return;
    POINT P{X, Y};
    ::ClientToScreen(FHandle, &P);
    Menu->PopupAtPoint({P.x, P.y});
}

FXContextMenu* FXWindowsControl::GetPopupMenu() const {
    return FPopupMenuLife.Alive() ? FPopupMenu : nullptr;
}

// The control does not own the menu. The pointer is stored together with the menu's liveness, so
// GetPopupMenu returns null once the menu is freed; read it through that method, not from the
// field.
void FXWindowsControl::SetPopupMenu(FXContextMenu* Value) {
    FPopupMenu = Value;
    FPopupMenuLife = Value ? Value->MenuComponent().Liveness() : platform::TLiveness{};
}

void FXWindowsControl::ScaleChanged(float Scaling) {
    // The font height is rounded to the nearest whole number, while the side values are truncated:
    // -15 scaled by 1.25 is -18.75 and becomes -19.
    FTextFont.SetHeight(static_cast<int>(std::nearbyint(FTextFont.GetHeight() * Scaling)));
    FInnerMargins->ScaleChanged(Scaling);
    FMargins->ScaleChanged(Scaling);
    FPadding->ScaleChanged(Scaling);
    UpdateRects();
}

// A key named in FFocusFlags clears CanHandle, and CNKey then keeps it from the base class. Keys
// other than Tab and the arrows are not affected.
void FXWindowsControl::HandleKeyDown(bool& CanHandle, WORD Key, platform::TShiftState) {
    if (FFocusFlags.Empty())
        return;
    FXFocusFlag flag;
    switch (Key) {
    case VK_TAB:
        flag = FXFocusFlag::CatchTab;
        break;
    case VK_LEFT:
        flag = FXFocusFlag::CatchLeft;
        break;
    case VK_UP:
        flag = FXFocusFlag::CatchUp;
        break;
    case VK_RIGHT:
        flag = FXFocusFlag::CatchRight;
        break;
    case VK_DOWN:
        flag = FXFocusFlag::CatchDown;
        break;
    default:
        return;
    }
    if (FFocusFlags.Contains(flag))
        CanHandle = false;
}

void FXWindowsControl::HandleKeyUp(bool&, WORD, platform::TShiftState) {}

// Invalidate is enough, because the focus line is drawn over the copied frame and is not part of
// the buffer.
void FXWindowsControl::FocusChanged(bool AFocused) {
    if (FAutoFocusLine) {
        FHasEnteredTab = AFocused;
        Invalidate();
    }
}

void FXWindowsControl::InteractionStateChanged(FXControlState) {
    Redraw();
}

// Force repeats the notification for an unchanged state. FInteraction is set before
// InteractionStateChanged runs, so the redraw started there already sees the new state.
void FXWindowsControl::ChangeInteractionState(FXControlState AState, bool Force,
                                              bool SavePrevious) {
    if (AState == FInteraction && !Force)
        return;
    if (SavePrevious)
        FPreviousInteraction = FInteraction;
    FInteraction = AState;
    InteractionStateChanged(AState);
}

void FXWindowsControl::UpdateTheme(bool UpdateChildren) {
    // Opened before any other work, so this control counts as reached and is not re-themed again
    // if the same change comes back to it through its owner or another form.
    FXThemeWalk Walk(this);
    UpdateColors();
    UpdateRects();
    if (!UpdateChildren) {
        // The children are not re-themed here, but the transparent ones still repaint over the new
        // frame.
        Redraw(false);
        return;
    }
    // The children repaint as they re-theme, after this frame: once each, in new colours.
    Redraw(FXRedrawFlags{FXRedrawFlag::RedrawBuffer, FXRedrawFlag::Paint});
    // Passed as both parent and owner, so components without a window that this control owns are
    // re-themed as well.
    Walk.HandOn(*this, this);
}

void FXWindowsControl::CreateWnd() {
    FXCustomControl::CreateWnd();
    FCreated = true;
    ComponentCreated();
}

void FXWindowsControl::MouseDown(platform::TMouseButton Button, platform::TShiftState Shift, int X,
                                 int Y) {
    FXCustomControl::MouseDown(Button, Shift, X, Y);
    // Only a hovered control can become pressed. After CMEnabledChanged the state is None, so a
    // click has no effect on it until the mouse enters again.
    if (Button == platform::TMouseButton::mbLeft && FInteraction == FXControlState::Hover)
        SetInteractionState(FXControlState::Press);
    // Only a control a user can act on takes the focus from a click, as from Tab.
    if (FInteraction == FXControlState::Press && GetTabStop() && CanFocus() && !Focused())
        SetFocus();
    // Comes after SetFocus, whose WM_SETFOCUS runs FocusChanged and sets the flag. Cleared any
    // earlier, it would be set again and a click would show the focus line.
    FHasEnteredTab = false;
    if (FAutoFocusLine)
        Redraw();
}

void FXWindowsControl::MouseUp(platform::TMouseButton Button, platform::TShiftState Shift, int X,
                               int Y) {
    FXCustomControl::MouseUp(Button, Shift, X, Y);
    FDoubleClickInProgress = false;
    // If the mouse left while the button was down, CMMouseLeave has already set None, and that
    // must not turn back into Hover.
    if (FInteraction == FXControlState::Press)
        SetInteractionState(FXControlState::Hover);
    if (Button == platform::TMouseButton::mbRight)
        OpenPopupMenu(X, Y);
}

// ---- messages ----

void FXWindowsControl::WMPaint(platform::TMessage&) {
    // PaintBufferToCanvas paints the graphic children too, under the focus line.
    tesk::TPaintDc paint(FHandle);
    Paint(paint.Dc());
}

// With hit testing off, HTTRANSPARENT lets the mouse reach the window below in the same thread.
// While designing, the control stays reachable so that it can be selected.
void FXWindowsControl::WMNcHitTest(platform::TMessage& m) {
    if (FHitTest || IsDesigning())
        FXCustomControl::WndProc(m);
    else
        m.Result = HTTRANSPARENT;
}

void FXWindowsControl::WMSize(platform::TMessage& m) {
    FXCustomControl::WndProc(m);
    Sized();
}

void FXWindowsControl::WMMove(platform::TMessage& m) {
    FXCustomControl::WndProc(m);
    Moved();
}

// A hidden control gives its bitmaps back to save memory. In design mode it keeps them, since
// RedrawControls draws hidden controls there.
void FXWindowsControl::CMVisibleChanged(platform::TMessage& m) {
    FXCustomControl::WndProc(m);
    if (IsDesigning())
        return;
    if (GetVisible())
        Redraw();
    else
        ReleaseFrames();
}

void FXWindowsControl::ReleaseFrames() {
    // The paint that shows it again makes a frame anew.
    FBuffer.SetSize(0, 0);
    FBackground.SetSize(0, 0);
    FFrameShowsBehind = false;
    // The children cannot be seen without this control, so their frames go too. An empty buffer
    // fails FrontBufferFits, and that is how Paint knows to build a new one.
    for (platform::TControl* child : ControlList())
        if (auto* fx = dynamic_cast<FXWindowsControl*>(child))
            fx->ReleaseFrames();
}

void FXWindowsControl::CMEnabledChanged(platform::TMessage& m) {
    FXCustomControl::WndProc(m);
    AnnounceAccessible(*this, EVENT_OBJECT_STATECHANGE);
    // Clears a hover or press that the control had before the change, in both directions, so it
    // does not look active after being disabled.
    SetInteractionState(FXControlState::None);
    if (FBufferedComponent) {
        UpdateTheme(false);
        Redraw();
    }
}

// No repaint: controls repaint when their own state changes.
void FXWindowsControl::CMAppearanceChanged(platform::TMessage&) {}

void FXWindowsControl::CMMouseEnter(platform::TMessage& m) {
    // The state changes first, so whatever the platform does with the message already finds the
    // control hovered. CMMouseLeave follows the same order.
    SetInteractionState(FXControlState::Hover);
    FXCustomControl::WndProc(m);
}

void FXWindowsControl::CMMouseLeave(platform::TMessage& m) {
    SetInteractionState(FXControlState::None);
    FXCustomControl::WndProc(m);
}

// Both key messages come here. Unless HandleKeyDown refuses the key, the base class handles it; a
// refused key gets the result 0 and goes no further.
void FXWindowsControl::CNKey(platform::TMessage& m) {
    bool canHandle = true;
    const WORD Key = platform::KeyOf(m.WParam);
    if (m.Msg == platform::CN_KEYDOWN)
        HandleKeyDown(canHandle, Key, platform::KeyboardShiftState());
    else
        HandleKeyUp(canHandle, Key, platform::KeyboardShiftState());
    if (canHandle)
        FXCustomControl::WndProc(m);
    else
        m.Result = 0;
}

void FXWindowsControl::WMLButtonDblClk(platform::TMessage& m) {
    // Set before the base class handles the message, so code reached from there can tell a double
    // click from a single one. MouseUp clears it.
    FDoubleClickInProgress = true;
    FXCustomControl::WndProc(m);
}

void FXWindowsControl::WMSetFocus(platform::TMessage& m) {
    FXCustomControl::WndProc(m);
    AnnounceAccessible(*this, EVENT_OBJECT_FOCUS);
    FocusChanged(true);
}

void FXWindowsControl::WMKillFocus(platform::TMessage& m) {
    FXCustomControl::WndProc(m);
    FocusChanged(false);
}

// Windows sends this to child windows after the parent has dealt with a new DPI, so the rectangles
// are worked out anew before the picture.
void FXWindowsControl::WMDpiChangedAfterParent(platform::TMessage& m) {
    FXCustomControl::WndProc(m);
    UpdateRects();
    Redraw();
}

void FXWindowsControl::WMGetObject(platform::TMessage& m) {
    if (!AnswerGetObject(m, *this))
        FXCustomControl::WndProc(m);
}

void FXWindowsControl::SetCaption(const std::wstring& Value) {
    // An unchanged caption returns early, so assistive tools hear of a new name only when there is
    // one.
    if (Value == GetCaption())
        return;
    FXCustomControl::SetCaption(Value);
    AnnounceAccessible(*this, EVENT_OBJECT_NAMECHANGE);
}

void FXWindowsControl::WndProc(platform::TMessage& m) {
    using C = FXWindowsControl;
    // The handlers listed here call FXCustomControl::WndProc directly when the platform should act
    // too. Calling this class's WndProc instead would route the same message to them again without
    // end.
    static constexpr platform::TMessageRoute<void (C::*)(platform::TMessage&)> Routes[] = {
        {WM_PAINT, &C::WMPaint},
        {WM_NCHITTEST, &C::WMNcHitTest},
        {WM_SIZE, &C::WMSize},
        {WM_MOVE, &C::WMMove},
        {platform::CM_VISIBLECHANGED, &C::CMVisibleChanged},
        {platform::CM_ENABLEDCHANGED, &C::CMEnabledChanged},
        {platform::CM_COLORCHANGED, &C::CMAppearanceChanged},
        {platform::CM_FONTCHANGED, &C::CMAppearanceChanged},
        {platform::CM_MOUSEENTER, &C::CMMouseEnter},
        {platform::CM_MOUSELEAVE, &C::CMMouseLeave},
        {platform::CN_KEYDOWN, &C::CNKey},
        {platform::CN_KEYUP, &C::CNKey},
        {WM_LBUTTONDBLCLK, &C::WMLButtonDblClk},
        {WM_SETFOCUS, &C::WMSetFocus},
        {WM_KILLFOCUS, &C::WMKillFocus},
        {WM_DPICHANGED_AFTERPARENT, &C::WMDpiChangedAfterParent},
        {WM_GETOBJECT, &C::WMGetObject},
    };
    if (platform::RouteMessage(*this, Routes, m))
        return;
    FXCustomControl::WndProc(m);
    PassToolkitMessageDown(*this, m);
}

void PassToolkitMessageDown(platform::TWinControl& Parent, const platform::TMessage& m) {
    if (m.Msg < platform::WM_TOOLKIT_FIRST || m.Msg > platform::WM_TOOLKIT_LAST)
        return;
    // Runs over a copy, so a child that changes the parent's list while handling the message does
    // not disturb the loop. Toolkit controls pass the message on from their own WndProc, which
    // takes it down the whole tree.
    for (platform::TControl* c : std::vector<platform::TControl*>(Parent.ControlList()))
        c->Perform(m.Msg, m.WParam, m.LParam);
}

// AbsoluteRect and ContentRect have no setter and are read-only. Font stands for the toolkit's own
// text font, so assigning it goes through SetTextFont.
const TPropertyTable& FXWindowsControl::ClassProperties() {
    using C = FXWindowsControl;
    // Align, Anchors, Margins, Left, Enabled and the rest come from the platform's tables.
    static const TPropertyTable table(
        &platform::TWinControl::ClassProperties(),
        {Property(L"Transparent", &C::GetTransparent, &C::SetTransparent),
         Property(L"Invisible", &C::GetInvisible, &C::SetInvisible),
         Property(L"Opacity", &C::GetOpacity, &C::SetOpacity),
         Property(L"AbsoluteRect", &C::GetAbsoluteRect), Property(L"ContentRect", &C::ContentRect),
         Property(L"InnerMarginsFill", &C::GetInnerMarginsFill, &C::SetInnerMarginsFill),
         Property(L"MarginsFill", &C::GetMarginsFill, &C::SetMarginsFill),
         Property(L"Size", &C::GetSize, &C::SetSize),
         Property(L"Position", &C::GetPosition, &C::SetPosition),
         Property(L"PopupMenu", &C::GetPopupMenuProperty, &C::SetPopupMenuProperty),
         Property(L"Font", &C::GetTextFont, &C::SetTextFont)});
    return table;
}

// ---- FXContainerWindowsControl ----

FXContainerWindowsControl::FXContainerWindowsControl(platform::TComponent* AOwner)
    : FXWindowsControl(AOwner) {
    FControlStyle |= platform::csAcceptsControls;
    // Set directly, as there is no window to redraw yet. The next ResizeBuffers drops the
    // background bitmap that the base constructor sized for a transparent control.
    FTransparent = false;
    // A container is nothing a user acts on; the controls inside it take the focus.
    SetTabStop(false);
}

const TPropertyTable& FXContainerWindowsControl::ClassProperties() {
    using C = FXContainerWindowsControl;
    // The base class has padding as well but does not publish it; only containers offer it as a
    // property.
    static const TPropertyTable table(
        &FXWindowsControl::ClassProperties(),
        {Property(L"PaddingFill", &C::GetPaddingFill, &C::SetPaddingFill)});
    return table;
}

} // namespace quill
