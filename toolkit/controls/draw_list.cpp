/*
 * Keeps a scrolling list of items known only by index: parallel arrays hold their rectangles in
 * content coordinates and their selected and visible flags, while event handlers supply the
 * drawing. A layout derives the scroll ranges from the visible items, places the bars, then
 * collects the items on screen. Painting shifts the rectangles by the scroll offset and rebuilds
 * that on-screen list, which hover tests read; a mouse press then acts on the hovered index, not
 * on its own coordinates. Wheel turns run animations that write the bar positions, and the bars'
 * change events lead back to a repaint. The linear list at the end fills in the rectangles that
 * the base list only reads.
 */
#include <windows.h>

#include "toolkit/controls/draw_list.h"

#include "toolkit/drawing/graphics.h"
#include "toolkit/theme/theme_manager.h"
#include "toolkit/theme/theme_system.h"

#include <algorithm>
#include <cmath>

namespace quill {

using platform::Property;
using platform::TPropertyTable;

namespace {

// Text colour of a disabled list outside high contrast. All three channels are equal, so it reads
// the same in RGB and BGR order.
constexpr TColor MiddleGray = 0x808080;

// FrameRect draws its border inside the rectangle, so neighbouring items don't paint over each
// other's edges. The temporary brush lives until the end of the statement and so outlasts the
// call.
void FrameSolid(HDC DC, const TRect& R, TColor Color) {
    const RECT Box{R.Left, R.Top, R.Right, R.Bottom};
    FrameRect(DC, &Box, SolidBrush(Color).Get());
}

// Rounds halves away from zero instead of cutting them off: 25 at a scale of 1.5 is 37.5 and
// becomes 38.
int Rounded(int Value, float Scaling) {
    return static_cast<int>(std::round(Value * Scaling));
}

} // namespace

// The order counts: the colour sets must exist before UpdateColors fills them, and the bars before
// the animations, since each animation captures the bar it moves.
FXDrawList::FXDrawList(platform::TComponent* AOwner) : FXWindowsControl(AOwner) {
    FDrawColors = std::make_unique<FXCompleteColorSet>(this);
    FCustomColors = std::make_unique<FXColorSets>(this);
    FAutoFocusLine = true;
    // The arrow keys move in the list rather than to the next control.
    FFocusFlags = {FXFocusFlag::CatchLeft, FXFocusFlag::CatchUp, FXFocusFlag::CatchRight,
                   FXFocusFlag::CatchDown};
    SetTabStop(true);
    auto MakeBar = [this](FXOrientation Orientation, int Tag) {
        auto* Bar = platform::Create<FXDrawListScrollBar>(this);
        Bar->SetOrientation(Orientation);
        // Built while its owner is being read, the bar keeps its bounds: turn them here.
        if (Orientation == FXOrientation::Horizontal && Bar->GetWidth() < Bar->GetHeight())
            Bar->SetBounds(0, 0, Bar->GetHeight(), Bar->GetWidth());
        Bar->SetTag(Tag);
        // A maximum of 0 means there is nothing to scroll: GetClientRect then reserves no band for
        // the bar and PlaceScrollbars hides it.
        Bar->SetMax(0);
        Bar->SetParent(this);
        // Ends both scroll animations, whose next step would otherwise overwrite the position the
        // bar has just been given.
        Bar->OnChange = [this](platform::TPersistent*) { StopAnimations(); };
        Bar->OnChangeValue = [this](platform::TPersistent*) { Scrolled(); };
        return Bar;
    };
    FHorzScroll = MakeBar(FXOrientation::Horizontal, 1);
    FVertScroll = MakeBar(FXOrientation::Vertical, 0);
    auto MakeAnim = [this](FXScrollbar* Bar) {
        auto* Anim = platform::Create<FXIntAnim>(this);
        Anim->SetKind(FXAnimationKind::ReverseExpo);
        Anim->SetDuration(1);
        Anim->SetLatencyAdjustments(true);
        Anim->SetLatencyCanSkipSteps(true);
        // This runs inside the worker's synchronous call: it sets the position and returns,
        // pumping no messages there.
        Anim->OnStep = [this, Anim, Bar](platform::TPersistent*, int, int) {
            // A step that arrives while the list is unavailable is dropped, and the bar stays
            // where it is.
            if (!IsUnavailable())
                Bar->SetPosition(Anim->GetCurrentValue());
        };
        return Anim;
    };
    FAnimX = MakeAnim(FHorzScroll);
    FAnimY = MakeAnim(FVertScroll);
    UpdateColors();
    SetWidth(350);
    SetHeight(250);
    PlaceScrollbars();
}

// The animations stop first because their steps write to the bars. The components are destroyed
// here, not left to the base destructor, because their handlers capture this list and use its
// members.
FXDrawList::~FXDrawList() {
    FAnimX->Stop();
    FAnimY->Stop();
    Destroying();
    DestroyHandle();
    DestroyComponents();
}

// ---- items and selection ----

void FXDrawList::SetItemCount(int Value) {
    // A negative count or the present one changes nothing, so setting the same count again keeps
    // the selection.
    if (Value < 0 || Value == GetItemCount())
        return;
    // The handlers run before the arrays are resized, with the index already at -1, so they can't
    // pick up an item that is about to go.
    if (FItemIndex != -1) {
        FItemIndex = -1;
        std::fill(FItemSelected.begin(), FItemSelected.end(), false);
        if (OnItemSelect)
            OnItemSelect(this);
    }
    if (FItemIndexHover != -1) {
        FItemIndexHover = -1;
        if (OnItemHover)
            OnItemHover(this);
    }
    // Remaining items keep their old rectangles until the next layout, but the flags start afresh:
    // after a change of count all items are visible and unselected, and hidden ones have to be
    // hidden again.
    FItemRects.resize(Value);
    FItemSelected.assign(Value, false);
    FItemVisible.assign(Value, true);
    // Hit tests before the next paint see only items that still exist.
    std::erase_if(FVisibleList, [Value](const TRectSet& S) { return S.Index >= Value; });
    StandardUpdateLayout();
}

// Makes one item the whole selection, or clears it with -1. It raises no OnItemSelect; MouseDown
// compares the index before and after and raises the event itself.
void FXDrawList::SetItemIndex(int Value) {
    if (Value == FItemIndex || Value < -1 || Value >= GetItemCount())
        return;
    std::fill(FItemSelected.begin(), FItemSelected.end(), false);
    if (Value != -1)
        FItemSelected[Value] = true;
    FItemIndex = Value;
    // ScrollIntoView works from FItemIndex, so the index must be stored first.
    ScrollIntoView();
    StandardUpdateDraw();
}

// Moves the hover without raising OnItemHover; only a hover found under the mouse by UpdateHover
// raises it.
void FXDrawList::SetItemIndexHover(int Value) {
    if (Value == FItemIndexHover || Value < -1 || Value >= GetItemCount())
        return;
    FItemIndexHover = Value;
    StandardUpdateDraw();
}

bool FXDrawList::GetItemSelected(int Index) const {
    return ValidIndex(Index) && FItemSelected[Index];
}

// Changes the flag alone. FItemIndex stays, so the current item can be unselected and a selected
// item need not be current.
void FXDrawList::SetItemSelected(int Index, bool Value) {
    if (!ValidIndex(Index))
        return;
    FItemSelected[Index] = Value;
    StandardUpdateDraw();
}

bool FXDrawList::GetItemVisible(int Index) const {
    return ValidIndex(Index) && FItemVisible[Index];
}

// Needs a valid index. A hidden item gives up selection, hover and current place together, so that
// clicks and keys don't act on something out of sight. The caller reports the change, once for a
// whole batch.
void FXDrawList::HideItem(int Index) {
    FItemVisible[Index] = false;
    FItemSelected[Index] = false;
    if (FItemIndexHover == Index)
        FItemIndexHover = -1;
    if (FItemIndex == Index)
        FItemIndex = -1;
}

void FXDrawList::SetItemVisible(int Index, bool Value) {
    if (!ValidIndex(Index) || FItemVisible[Index] == Value)
        return;
    if (Value)
        FItemVisible[Index] = true;
    else
        HideItem(Index);
    ItemVisibilityChanged();
}

// Clear shows all items before the list is applied: with Items {2, 5}, Visible false and Clear
// true, exactly 2 and 5 end up hidden, whatever was hidden before. Invalid indexes are skipped,
// and a repeated one finds its flag already set.
void FXDrawList::SetVisibility(const std::vector<int>& Items, bool Visible, bool Clear) {
    if (Clear)
        std::fill(FItemVisible.begin(), FItemVisible.end(), true);
    for (int Index : Items) {
        if (!ValidIndex(Index) || FItemVisible[Index] == Visible)
            continue;
        if (Visible)
            FItemVisible[Index] = true;
        else
            HideItem(Index);
    }
    ItemVisibilityChanged();
}

void FXDrawList::ClearHidden() {
    std::fill(FItemVisible.begin(), FItemVisible.end(), true);
    ItemVisibilityChanged();
}

void FXDrawList::ClearSelection() {
    FItemIndex = -1;
    std::fill(FItemSelected.begin(), FItemSelected.end(), false);
    StandardUpdateDraw();
}

// Copying the visible flags also takes the selection off hidden items. With no items the index
// becomes -1, the mark for none.
void FXDrawList::SelectAll() {
    for (int I = 0; I < GetItemCount(); ++I)
        FItemSelected[I] = FItemVisible[I];
    FItemIndex = GetItemCount() - 1;
    StandardUpdateDraw();
}

int FXDrawList::SelectedItemCount() const {
    return static_cast<int>(std::count(FItemSelected.begin(), FItemSelected.end(), true));
}

std::vector<int> FXDrawList::GetSelectedItems() const {
    std::vector<int> Items;
    for (int I = 0; I < GetItemCount(); ++I)
        if (FItemSelected[I])
            Items.push_back(I);
    return Items;
}

// The animations must stop first, or a running one would scroll away from the origin again at its
// next step.
void FXDrawList::ResetView() {
    StopAnimations();
    FHorzScroll->SetPosition(0);
    FVertScroll->SetPosition(0);
}

// ---- geometry ----

TPoint FXDrawList::ScrollOffset() const {
    // The bars keep 64-bit positions; the offset is narrowed to int to match the item rectangles.
    return {static_cast<int>(FHorzScroll->GetPosition()),
            static_cast<int>(FVertScroll->GetPosition())};
}

TRect FXDrawList::GetItemRect(int Index) const {
    return ValidIndex(Index) ? FItemRects[Index] : TRect{};
}

// Turns content coordinates into view coordinates: an item whose top is 300 appears at 180 when
// the list is scrolled down by 120. An invalid index gives an empty rectangle, shifted likewise.
TRect FXDrawList::GetItemDisplayRect(int Index) const {
    const TPoint Scroll = ScrollOffset();
    return GetItemRect(Index).Offset(-Scroll.X, -Scroll.Y);
}

std::vector<FXAccessibleChild> FXDrawList::AccessibleChildren() {
    std::vector<FXAccessibleChild> Items;
    // Hidden items are reported too, so a child's place in the result equals its item index.
    for (int I = 0; I < GetItemCount(); ++I) {
        FXAccessibleChild Item;
        Item.Name = AccessibleItemName(I);
        Item.Role = ROLE_SYSTEM_LISTITEM;
        Item.State = STATE_SYSTEM_SELECTABLE;
        if (GetItemSelected(I))
            Item.State |= STATE_SYSTEM_SELECTED;
        // Hidden and scrolled away are separate states: an item hidden by its flag is invisible,
        // while a visible one outside the client area is merely off screen.
        if (!GetItemVisible(I))
            Item.State |= STATE_SYSTEM_INVISIBLE;
        else if (!GetInBounds(I))
            Item.State |= STATE_SYSTEM_OFFSCREEN;
        Item.Bounds = GetItemDisplayRect(I);
        Items.push_back(std::move(Item));
    }
    return Items;
}

// The client area excludes the bars that show, so an item lying wholly behind a bar counts as out
// of bounds.
bool FXDrawList::GetInBounds(int Index) const {
    return platform::RectsIntersect(GetItemDisplayRect(Index), GetClientRect());
}

TColor FXDrawList::GetItemColor(int Index) const {
    const TColor Base = FBackgroundItems == FXBackgroundColor::Background
                            ? FDrawColors->GetBackGround()
                            : FDrawColors->GetBackGroundInterior();
    // A blend of two system colours is none; high contrast shows the highlight itself.
    if (HighContrastItem(Index))
        return ThemeManager->HighContrastColors().Highlight;
    // Selection is tested before hover, so an item that is both takes the selection's opacity.
    if (GetItemSelected(Index))
        return ColorBlend(Base, FDrawColors->GetAccent(), FOpacitySelected);
    if (Index == FItemIndexHover && Index != -1)
        return ColorBlend(Base, FDrawColors->GetAccent(), FOpacityHover);
    return Base;
}

// Background and text colour both ask this one test, so highlight and highlight text appear
// together and stay readable. It also checks ThemeManager for null, which lets both callers use
// the pointer once the answer is true.
bool FXDrawList::HighContrastItem(int Index) const {
    return ThemeManager && ThemeManager->GetHighContrast() &&
           (GetItemSelected(Index) || (Index == FItemIndexHover && Index != -1));
}

TColor FXDrawList::GetItemTextColor(int Index) const {
    return HighContrastItem(Index) ? ThemeManager->HighContrastColors().HighlightText
                                   : FDrawColors->GetForeGround();
}

// Less the band of each bar that shows: a band kept for a hidden bar left the rows short of
// the list's edge.
platform::TRect FXDrawList::GetClientRect() const {
    TRect R = FXWindowsControl::GetClientRect();
    // The null test covers calls made before the constructor has built the bars. The maximum
    // decides, not the bar's visibility, so the area is right as soon as the ranges change, before
    // PlaceScrollbars has run.
    if (FShowScrollbars && FHorzScroll && FVertScroll) {
        if (FHorzScroll->GetMax() > 0)
            R.Bottom -= FHorzScroll->GetHeight();
        if (FVertScroll->GetMax() > 0)
            R.Right -= FVertScroll->GetWidth();
    }
    return R;
}

TColor FXDrawList::Background() {
    return FBackground == FXBackgroundColor::Background ? FDrawColors->GetBackGround()
                                                        : FDrawColors->GetBackGroundInterior();
}

// ---- other setters ----

void FXDrawList::SetBackgroundColor(FXBackgroundColor Value) {
    if (Value == FBackground)
        return;
    FBackground = Value;
    StandardUpdateDraw();
}

void FXDrawList::SetBackgroundColorItems(FXBackgroundColor Value) {
    if (Value == FBackgroundItems)
        return;
    FBackgroundItems = Value;
    StandardUpdateDraw();
}

void FXDrawList::SetNoItemsOutputText(const std::wstring& Value) {
    if (Value == FNoItemsOutputText)
        return;
    FNoItemsOutputText = Value;
    // The text is painted only when the list has no items, so otherwise there is nothing to
    // redraw.
    if (GetItemCount() == 0)
        StandardUpdateDraw();
}

void FXDrawList::SetShowScrollbars(bool Value) {
    if (Value == FShowScrollbars)
        return;
    FShowScrollbars = Value;
    UpdateRects();
    StandardUpdateLayout();
}

// The extension is an input to the scroll maximum, so the ranges are computed anew at once.
void FXDrawList::SetScrollExtendX(int Value) {
    if (Value == FExtendX)
        return;
    FExtendX = Value;
    UpdateRects();
}

void FXDrawList::SetScrollExtendY(int Value) {
    if (Value == FExtendY)
        return;
    FExtendY = Value;
    UpdateRects();
}

void FXDrawList::SetOpacityHover(int Value) {
    // Clamping comes before the comparison, so setting 300 when the value is already 255 causes no
    // repaint.
    Value = std::clamp(Value, 0, 255);
    if (Value == FOpacityHover)
        return;
    FOpacityHover = Value;
    StandardUpdateDraw();
}

void FXDrawList::SetOpacitySelected(int Value) {
    Value = std::clamp(Value, 0, 255);
    if (Value == FOpacitySelected)
        return;
    FOpacitySelected = Value;
    StandardUpdateDraw();
}

void FXDrawList::SetDefaultDraw(bool Value) {
    if (Value == FDefaultDraw)
        return;
    FDefaultDraw = Value;
    StandardUpdateDraw();
}

// ---- layout and painting ----

void FXDrawList::UpdateColors() {
    // Later steps override earlier ones: theme colours first, custom colours over them, the
    // disabled text colour last. High contrast skips the custom colours, so the user's system
    // choice wins.
    if (ThemeManager)
        FDrawColors->Assign(*ThemeManager->SystemColor);
    const bool Dark = ThemeManager && ThemeManager->GetDarkTheme();
    const bool HighContrast = ThemeManager && ThemeManager->GetHighContrast();
    if (GetEnabled() && FCustomColors->GetEnabled() && !HighContrast)
        FDrawColors->LoadFrom(*FCustomColors, Dark);
    if (!GetEnabled())
        FDrawColors->SetForeGround(HighContrast ? ThemeManager->HighContrastColors().GrayText
                                                : MiddleGray);
}

// Each step needs the one before: the ranges decide which bars show, and the on-screen items
// depend on the area the bars leave and on the scroll offset. A derived list must have set the
// item rectangles before calling this.
void FXDrawList::UpdateRects() {
    DrawRect = GetClientRect();
    UpdateScrollRanges();
    PlaceScrollbars();
    RefreshVisibleList();
}

void FXDrawList::UpdateScrollRanges() {
    // Measured against the base class's full area, because this class's own GetClientRect already
    // depends on the maxima being set here.
    const TRect Client = FXWindowsControl::GetClientRect();
    const TPoint Edge = ContentExtent(FItemRects, FItemVisible);
    FHorzScroll->SetMax(ScrollMaximum(Edge.X, Client.Width(), FExtendX, FHorzScroll->GetPosition(),
                                      FHorzScroll->GetMax()));
    FVertScroll->SetMax(ScrollMaximum(Edge.Y, Client.Height(), FExtendY, FVertScroll->GetPosition(),
                                      FVertScroll->GetMax()));
}

// Works from the control's full size. The vertical bar takes the whole height and the horizontal
// one stops beside it: at a width of 350 with a 12 wide vertical bar showing, the horizontal bar
// is 338 wide.
void FXDrawList::PlaceScrollbars() {
    if (IsLoading() || !FHorzScroll || !FVertScroll)
        return;
    const bool ShowV = FShowScrollbars && FVertScroll->GetMax() > 0;
    const bool ShowH = FShowScrollbars && FHorzScroll->GetMax() > 0;
    const int VW = FVertScroll->GetWidth();
    const int HH = FHorzScroll->GetHeight();
    FVertScroll->SetBounds(GetWidth() - VW, 0, VW, GetHeight());
    FVertScroll->SetVisible(ShowV);
    FHorzScroll->SetBounds(0, GetHeight() - HH, GetWidth() - (ShowV ? VW : 0), HH);
    FHorzScroll->SetVisible(ShowH);
}

void FXDrawList::Sized() {
    FXWindowsControl::Sized();
    PlaceScrollbars();
}

// Gives hit tests the new positions without waiting for a paint.
void FXDrawList::RefreshVisibleList() {
    FVisibleList = ShownItems(FItemRects, FItemVisible, GetClientRect(), ScrollOffset());
}

void FXDrawList::PaintBuffer() {
    SetColor(Background());
    PaintBackground(false);
    platform::TCanvas& Canvas = Buffer();
    const TRect Client = GetClientRect();
    // Rebuilt in index order as the items are drawn, so later hit tests match what this paint put
    // on screen.
    FVisibleList.clear();
    for (int I = 0; I < GetItemCount(); ++I) {
        if (!FItemVisible[I])
            continue;
        const TRect Display = GetItemDisplayRect(I);
        const bool InBounds = platform::RectsIntersect(Display, Client);
        if (InBounds)
            FVisibleList.push_back({I, Display});
        // With FNoOutOfBoundsDraw off, items outside the view reach the draw handlers too, but
        // they stay off the visible list and can't be hovered.
        if (InBounds || !FNoOutOfBoundsDraw)
            DrawItem(I, Display, Canvas);
    }
    if (GetItemCount() == 0 && !FNoItemsOutputText.empty()) {
        HDC DC = Canvas.GetHandle();
        // The old font and background mode are put back afterwards, because the base class goes on
        // painting into the same buffer.
        HGDIOBJ Old = SelectObject(DC, FTextFont.GetHandle());
        SetTextColor(DC, ColorToRGB(FDrawColors->GetForeGround()));
        const int OldMode = SetBkMode(DC, TRANSPARENT);
        DrawTextRect(DC, DrawRect, FNoItemsOutputText,
                     {FXTextFlag::WordWrap, FXTextFlag::VerticalCenter, FXTextFlag::Center}, 0);
        SetBkMode(DC, OldMode);
        SelectObject(DC, Old);
    }
    // Runs last, so whatever the base class draws lies over the items.
    FXWindowsControl::PaintBuffer();
}

// The default fill covers what OnBeforeDrawItem painted inside the rectangle, while OnDrawItem
// paints on top of it. With FDefaultDraw off, the list shows neither selection nor hover itself;
// the handlers have to.
void FXDrawList::DrawItem(int Index, TRect ARect, platform::TCanvas& Canvas) {
    if (OnBeforeDrawItem)
        OnBeforeDrawItem(this, Index, ARect, Canvas);
    if (FDefaultDraw) {
        FillSolid(Canvas.GetHandle(), ARect, GetItemColor(Index));
        // Each item's edge shows where no shade sets it apart from the list.
        if (ThemeManager && ThemeManager->GetHighContrast())
            FrameSolid(Canvas.GetHandle(), ARect, ThemeManager->HighContrastColors().WindowText);
    }
    if (OnDrawItem)
        OnDrawItem(this, Index, ARect, Canvas);
}

// ---- scrolling ----

void FXDrawList::Scrolled() {
    // The rows moved under a mouse that stayed: the hover follows before the frame is drawn.
    if (GetInteractionState() != FXControlState::None && IsReadyForUpdate()) {
        // UpdateHover reads the visible list, which still holds the positions from before the
        // scroll.
        RefreshVisibleList();
        POINT P;
        if (GetCursorPos(&P) && ::ScreenToClient(Handle(), &P))
            UpdateHover(P.x, P.y);
    }
    // Repaints in either case, which is why UpdateHover's answer isn't needed above.
    StandardUpdateDraw();
}

void FXDrawList::StopAnimations() {
    FAnimX->Stop();
    FAnimY->Stop();
}

// Moves the bars just far enough: in a view 250 high, an item shown from 240 to 280 scrolls the
// list down by 30. An item already in full view moves nothing.
void FXDrawList::ScrollIntoView() {
    if (!ValidIndex(FItemIndex))
        return;
    const TRect D = GetItemDisplayRect(FItemIndex);
    const TRect C = GetClientRect();
    // The positions are set directly here, and a running animation would overwrite them.
    StopAnimations();
    auto Move = [](FXScrollbar& Bar, int By) { Bar.SetPosition(Bar.GetPosition() + By); };
    if (D.Top < C.Top)
        Move(*FVertScroll, D.Top - C.Top);
    if (D.Left < C.Left)
        Move(*FHorzScroll, D.Left - C.Left);
    if (D.Bottom > C.Bottom)
        Move(*FVertScroll, D.Bottom - C.Bottom);
    if (D.Right > C.Right)
        Move(*FHorzScroll, D.Right - C.Right);
}

void FXDrawList::ScrollBy(FXScrollbar& Bar, FXIntAnim& Anim, int Distance) {
    if (!FScrollAnimation) {
        Bar.SetPosition(Bar.GetPosition() + Distance);
        return;
    }
    const std::int64_t Start = Bar.GetPosition();
    // A new turn adds to the target of a running animation, not to the position reached so far, so
    // quick wheel turns aren't lost. With the bar at 40 on its way to 100, a further 60 aims at
    // 160, starting from 40.
    const std::int64_t From = Anim.GetRunning() ? Anim.GetEndValue() : Start;
    // The target stays within the bar's range; a resting bar already at its end therefore starts
    // no animation.
    const std::int64_t End = std::clamp(From + Distance, Bar.GetMin(), Bar.GetMax());
    if (Start == End)
        return;
    Anim.Stop();
    Anim.SetStartValue(static_cast<int>(Start));
    Anim.SetEndValue(static_cast<int>(End));
    Anim.Start();
}

bool FXDrawList::DoMouseWheel(platform::TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (!FHandleScrolling || (Shift & platform::ssCtrl))
        return FXWindowsControl::DoMouseWheel(Shift, WheelDelta, MousePos);
    const int Distance = GetWheelScrollAmount(WheelDelta, GetClientRect().Height());
    // The wheel turns sideways with Shift held, and also when there is nothing to scroll
    // vertically, so a purely horizontal list works with a plain wheel.
    if ((Shift & platform::ssShift) || FVertScroll->GetMax() == 0)
        ScrollBy(*FHorzScroll, *FAnimX, Distance);
    else
        ScrollBy(*FVertScroll, *FAnimY, Distance);
    return true;
}

// ---- mouse ----

void FXDrawList::MouseMove(platform::TShiftState Shift, int X, int Y) {
    // Repaints only when another item comes under the mouse. The base class is called afterwards,
    // so its handling finds the hover up to date.
    if (UpdateHover(X, Y))
        StandardUpdateDraw();
    FXWindowsControl::MouseMove(Shift, X, Y);
}

// Returns whether the hovered item changed and leaves the repaint to the caller. Visibility is
// checked again because the list may date from before an item was hidden. The local position is
// renewed even within the same item, whereas OnItemHover is raised only on entering an item, not
// on leaving one.
bool FXDrawList::UpdateHover(int X, int Y) {
    int Hit = -1;
    for (const TRectSet& S : FVisibleList)
        if (GetItemVisible(S.Index) && S.Rectangle.Contains({X, Y})) {
            Hit = S.Index;
            FItemHoverLocalPosition = {X - S.Rectangle.Left, Y - S.Rectangle.Top};
            break;
        }
    if (Hit == FItemIndexHover)
        return false;
    FItemIndexHover = Hit;
    if (Hit != -1 && OnItemHover)
        OnItemHover(this);
    return true;
}

void FXDrawList::InteractionStateChanged(FXControlState AState) {
    // Clears the hover before the base class reacts to the new state, and raises no OnItemHover.
    if (AState == FXControlState::None)
        FItemIndexHover = -1;
    FXWindowsControl::InteractionStateChanged(AState);
}

void FXDrawList::MouseDown(platform::TMouseButton Button, platform::TShiftState Shift, int X,
                           int Y) {
    FXWindowsControl::MouseDown(Button, Shift, X, Y);
    // -1 means the press fell on empty space. It goes on only if deselecting is allowed, and then
    // reaches SetItemIndex(-1) below, which clears the selection.
    const int Hover = FItemIndexHover;
    if (Hover == -1 && !FCanDeselect)
        return;
    auto Selected = [this] {
        if (OnItemSelect)
            OnItemSelect(this);
    };
    // Ctrl toggles one item and leaves the others as they are. The item becomes current even when
    // it was just switched off, so a following Shift press counts from it.
    if ((Shift & platform::ssCtrl) && FMultiSelect && Hover != -1) {
        FItemIndex = Hover;
        FItemSelected[Hover] = !FItemSelected[Hover];
        StandardUpdateDraw();
        Selected();
        return;
    }
    // Shift adds the range between the current and the hovered item. With item 3 current, a press
    // on 6 selects 3 to 6 without the hidden ones and makes 6 current; a next one on 2 then covers
    // 2 to 6. Flags outside the range stay.
    if ((Shift & platform::ssShift) && FMultiSelect && Hover != -1 && FItemIndex != -1) {
        if (Hover == FItemIndex)
            return;
        const int From = std::min(Hover, FItemIndex), To = std::max(Hover, FItemIndex);
        FItemIndex = Hover;
        for (int I = From; I <= To; ++I)
            if (FItemVisible[I])
                FItemSelected[I] = true;
        StandardUpdateDraw();
        Selected();
        return;
    }
    const int Old = FItemIndex;
    SetItemIndex(Hover);
    // SetItemIndex may refuse the change, so the event is tied to the index having really moved.
    if (FItemIndex != Old)
        Selected();
}

void FXDrawList::Click() {
    if (FItemIndex != -1 && OnItemClick)
        OnItemClick(this);
    FXWindowsControl::Click();
}

void FXDrawList::DoubleClicked() {
    // The current item must also be under the mouse; a double click on empty space leaves a kept
    // selection alone and raises nothing.
    if (FItemIndex != -1 && FItemIndex == FItemIndexHover && OnItemDoubleClick)
        OnItemDoubleClick(this);
}

void FXDrawList::WndProc(platform::TMessage& Message) {
    FXWindowsControl::WndProc(Message);
    // Windows sends this message in place of the second button press, and only to window classes
    // with the CS_DBLCLKS style.
    if (Message.Msg == WM_LBUTTONDBLCLK && !Departing())
        DoubleClicked();
}

// ---- keys ----

int FXDrawList::FirstVisible(int Step) const {
    // The search starts one place outside the list so that the end item itself can be found: with
    // 10 items, a step of -1 starts from 10 and comes to 9 first.
    return NearestVisible(FItemVisible, Step > 0 ? -1 : GetItemCount(), Step);
}

void FXDrawList::MoveToItem(int Target, bool Extend) {
    // An invalid target is ignored, so callers can pass on a search result without checking it.
    if (!ValidIndex(Target) || Target == FItemIndex)
        return;
    if (!Extend) {
        SetItemIndex(Target);
        return;
    }
    // Stepping onto a selected item shrinks the selection, otherwise it grows. From item 3, two
    // extending steps down select 4 and 5; a step back up finds 4 selected, drops 5 and makes 4
    // current.
    if (FItemSelected[Target]) {
        if (ValidIndex(FItemIndex))
            FItemSelected[FItemIndex] = false;
    } else {
        FItemSelected[Target] = true;
    }
    FItemIndex = Target;
    ScrollIntoView();
    StandardUpdateDraw();
}

void FXDrawList::HandleKeyDown(bool& CanHandle, WORD Key, platform::TShiftState Shift) {
    FXWindowsControl::HandleKeyDown(CanHandle, Key, Shift);
    if (!FKeyboardNavigation)
        return;
    const bool Extend = (Shift & platform::ssShift) && FMultiSelect;
    // At least 1, so that paging still has a distance to cover when the view has no height.
    const int Page = std::max(1, GetClientRect().Height());
    switch (Key) {
    case VK_ESCAPE:
        // A selection to clear keeps the key; else it is the form's (a dialog's cancel).
        if (FCanDeselect && (SelectedItemCount() > 0 || FItemIndex != -1)) {
            ClearSelection();
            CanHandle = false;
        }
        return;
    case VK_LEFT:
    case VK_UP:
        // The key is kept even when no move follows, so the arrow doesn't act elsewhere once the
        // first item is reached.
        CanHandle = false;
        // Up from the first item, or with none chosen, stays where it is.
        if (Extend || FItemIndex > 0)
            MoveToItem(NearestVisible(FItemVisible, FItemIndex, -1), Extend);
        return;
    case VK_RIGHT:
    case VK_DOWN:
        CanHandle = false;
        // With none chosen the search starts from -1, so the first press reaches the first visible
        // item.
        MoveToItem(NearestVisible(FItemVisible, FItemIndex, 1), Extend);
        return;
    case VK_HOME:
        CanHandle = false;
        MoveToItem(FirstVisible(1), Extend);
        return;
    case VK_END:
        CanHandle = false;
        MoveToItem(FirstVisible(-1), Extend);
        return;
    case VK_PRIOR:
        CanHandle = false;
        // Like Up, paging back does nothing from the first item or with none chosen.
        if (FItemIndex > 0)
            MoveToItem(PageAway(FItemRects, FItemVisible, FItemIndex, -1, Page), Extend);
        return;
    case VK_NEXT:
        CanHandle = false;
        MoveToItem(PageAway(FItemRects, FItemVisible, FItemIndex, 1, Page), Extend);
        return;
    // Letter keys have their capital's character code as virtual key. Without Ctrl, or in a
    // single-selection list, the key is left for others.
    case 'A':
        if ((Shift & platform::ssCtrl) && FMultiSelect) {
            CanHandle = false;
            SelectAll();
        }
        return;
    default:
        return;
    }
}

const TPropertyTable& FXDrawList::ClassProperties() {
    using C = FXDrawList;
    // Built on the first call, which also builds the base class's table first, so the order in
    // which source files initialise their statics doesn't matter.
    static const TPropertyTable table(
        &FXWindowsControl::ClassProperties(),
        {Property(L"CustomColors", &C::GetCustomColors, &C::SetCustomColors),
         Property(L"BackgroundColor", &C::GetBackgroundColor, &C::SetBackgroundColor),
         Property(L"BackgroundColorItems", &C::GetBackgroundColorItems,
                  &C::SetBackgroundColorItems),
         Property(L"NoItemsOutputText", &C::GetNoItemsOutputText, &C::SetNoItemsOutputText),
         Property(L"ShowScrollbars", &C::GetShowScrollbars, &C::SetShowScrollbars),
         Property(L"NoOutOfBoundsDraw", &C::GetNoOutOfBoundsDraw, &C::SetNoOutOfBoundsDraw),
         Property(L"ScrollExtendX", &C::GetScrollExtendX, &C::SetScrollExtendX),
         Property(L"ScrollExtendY", &C::GetScrollExtendY, &C::SetScrollExtendY),
         Property(L"HandleScrolling", &C::GetHandleScrolling, &C::SetHandleScrolling),
         Property(L"ScrollAnimation", &C::GetScrollAnimation, &C::SetScrollAnimation),
         Property(L"OpacityHover", &C::GetOpacityHover, &C::SetOpacityHover),
         Property(L"OpacitySelected", &C::GetOpacitySelected, &C::SetOpacitySelected),
         Property(L"MultiSelect", &C::GetMultiSelect, &C::SetMultiSelect),
         Property(L"CanDeselect", &C::GetCanDeselect, &C::SetCanDeselect),
         Property(L"DefaultDraw", &C::GetDefaultDraw, &C::SetDefaultDraw)});
    return table;
}

// ---- the linear list ----

FXCustomLinearDrawList::FXCustomLinearDrawList(platform::TComponent* AOwner) : FXDrawList(AOwner) {}

void FXCustomLinearDrawList::SetItemWidth(int Value) {
    // Sizes of zero or less are ignored and the old width stays; the height follows the same rule.
    if (Value <= 0)
        return;
    StoreLayout(FItemWidth, Value);
}

void FXCustomLinearDrawList::SetItemHeight(int Value) {
    if (Value <= 0)
        return;
    VertScroll().SetSmallChange(Value);
    StoreLayout(FItemHeight, Value);
}

void FXCustomLinearDrawList::UpdateRects() {
    FActualSize = {FItemWidth, FItemHeight};
    FXLinearPlacement P;
    P.Orientation = FOrientation;
    P.ItemWidth = FItemWidth;
    P.ItemHeight = FItemHeight;
    P.SpacingRow = FSpacingRow;
    P.SpacingColumn = FSpacingColumn;
    P.Justify = FJustifyContent;
    P.FullLine = FFullLine;
    // The items take the room the bars leave; a bar that comes or goes with them changes it,
    // and they are placed once more in what is left then.
    for (int Pass = 0; Pass < 2; ++Pass) {
        // Say the view is 350 wide and the items overflow downwards: a 12 wide bar appears, the
        // area shrinks to 338, and the second pass places the items in that. Two passes are the
        // limit, so a bar that comes and goes in turn can't loop forever.
        P.Client = GetClientRect();
        FActualSize = quill::PlaceItems(P, FItemRects, FItemVisible);
        // Must run inside the loop, since the maxima it sets are what GetClientRect uses to decide
        // which bands to take off.
        UpdateScrollRanges();
        if (GetClientRect() == P.Client)
            break;
    }
    // One small step moves by an item and its gap: a height of 30 with a spacing of 4 scrolls by
    // 34, so the next item lands where the last one was.
    HorzScroll().SetSmallChange(FItemWidth + FSpacingRow);
    VertScroll().SetSmallChange(FItemHeight + FSpacingColumn);
    FXDrawList::UpdateRects();
}

// Writes the fields directly, not through the setters, so all four are scaled before the base
// class is told. Item sizes stay at 1 or more, as the setters demand: a width of 1 at a scale of
// 0.25 rounds to 0 and is raised to 1. Spacings may become 0.
void FXCustomLinearDrawList::ScaleChanged(float Scaling) {
    FItemWidth = std::max(1, Rounded(FItemWidth, Scaling));
    FItemHeight = std::max(1, Rounded(FItemHeight, Scaling));
    FSpacingRow = Rounded(FSpacingRow, Scaling);
    FSpacingColumn = Rounded(FSpacingColumn, Scaling);
    FXDrawList::ScaleChanged(Scaling);
}

const TPropertyTable& FXCustomLinearDrawList::ClassProperties() {
    using C = FXCustomLinearDrawList;
    // ActualSize has a getter alone, because UpdateRects computes it from the placement.
    static const TPropertyTable table(
        &FXDrawList::ClassProperties(),
        {Property(L"Orientation", &C::GetOrientation, &C::SetOrientation),
         Property(L"ItemWidth", &C::GetItemWidth, &C::SetItemWidth),
         Property(L"ItemHeight", &C::GetItemHeight, &C::SetItemHeight),
         Property(L"Wrap", &C::GetWrap, &C::SetWrap),
         Property(L"SpacingRow", &C::GetSpacingRow, &C::SetSpacingRow),
         Property(L"SpacingColumn", &C::GetSpacingColumn, &C::SetSpacingColumn),
         Property(L"JustifyContent", &C::GetJustifyContent, &C::SetJustifyContent),
         Property(L"FullLine", &C::GetFullLine, &C::SetFullLine),
         Property(L"ActualSize", &C::GetActualSize)});
    return table;
}

} // namespace quill
