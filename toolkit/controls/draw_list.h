#pragma once
// Owner-drawn item lists with their own scrolling. FXDrawList keeps a count of items, each with
// a rectangle in content coordinates, a visible and a selected flag; it scrolls with two owned
// scrollbars (the wheel animated), tracks hover and selection, navigates by keys and paints the
// items in view. FXCustomLinearDrawList places items of one size in wrapping lines.

#include <windows.h>

#include "platform/canvas.h"
#include "toolkit/controls/draw_list_math.h"
#include "toolkit/controls/scrollbar.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/motion/animation_controller.h"
#include "toolkit/theme/colors.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quill {

class FXDrawListScrollBar : public FXScrollbar {
public:
    using FXScrollbar::FXScrollbar;
};

using FXDrawListOnDraw = std::function<void(platform::TPersistent* Sender, int AIndex, TRect ARect,
                                            platform::TCanvas& Canvas)>;

class FXDrawList : public FXWindowsControl {
public:
    using TRectSet = FXShownItem;

    explicit FXDrawList(platform::TComponent* AOwner);
    ~FXDrawList() override;

    TRect DrawRect;

    // Published.
    FXColorSets* GetCustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    FXBackgroundColor GetBackgroundColor() const { return FBackground; }
    void SetBackgroundColor(FXBackgroundColor Value);
    FXBackgroundColor GetBackgroundColorItems() const { return FBackgroundItems; }
    void SetBackgroundColorItems(FXBackgroundColor Value);
    const std::wstring& GetNoItemsOutputText() const { return FNoItemsOutputText; }
    void SetNoItemsOutputText(const std::wstring& Value);
    bool GetShowScrollbars() const { return FShowScrollbars; }
    void SetShowScrollbars(bool Value);
    bool GetNoOutOfBoundsDraw() const { return FNoOutOfBoundsDraw; }
    void SetNoOutOfBoundsDraw(bool Value) { FNoOutOfBoundsDraw = Value; }
    int GetScrollExtendX() const { return FExtendX; }
    void SetScrollExtendX(int Value);
    int GetScrollExtendY() const { return FExtendY; }
    void SetScrollExtendY(int Value);
    bool GetHandleScrolling() const { return FHandleScrolling; }
    void SetHandleScrolling(bool Value) { FHandleScrolling = Value; }
    bool GetScrollAnimation() const { return FScrollAnimation; }
    void SetScrollAnimation(bool Value) { FScrollAnimation = Value; }
    int GetOpacityHover() const { return FOpacityHover; }
    void SetOpacityHover(int Value);
    int GetOpacitySelected() const { return FOpacitySelected; }
    void SetOpacitySelected(int Value);
    bool GetMultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value) { FMultiSelect = Value; }
    bool GetCanDeselect() const { return FCanDeselect; }
    void SetCanDeselect(bool Value) { FCanDeselect = Value; }
    bool GetDefaultDraw() const { return FDefaultDraw; }
    void SetDefaultDraw(bool Value);

    // Public.
    int GetItemCount() const { return static_cast<int>(FItemRects.size()); }
    void SetItemCount(int Value);
    int GetItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    int GetItemIndexHover() const { return FItemIndexHover; }
    void SetItemIndexHover(int Value);
    // Out-of-range indices read as false and are not written.
    bool GetItemSelected(int Index) const;
    void SetItemSelected(int Index, bool Value);
    bool GetItemVisible(int Index) const;
    void SetItemVisible(int Index, bool Value);
    void SetVisibility(const std::vector<int>& Items, bool Visible, bool Clear);
    void ClearHidden();
    void ClearSelection();
    void SelectAll();
    int SelectedItemCount() const;
    std::vector<int> GetSelectedItems() const;
    void ResetView();
    TPoint ItemHoverLocalPosition() const { return FItemHoverLocalPosition; }
    const std::vector<TRectSet>& VisibleList() const { return FVisibleList; }

    virtual TRect GetItemRect(int Index) const;
    virtual TRect GetItemDisplayRect(int Index) const;
    virtual bool GetInBounds(int Index) const;
    virtual TColor GetItemColor(int Index) const;
    // The text colour of an item: the highlight's text on a highlighted item in high contrast.
    TColor GetItemTextColor(int Index) const;

    FXDrawListScrollBar& VertScroll() const { return *FVertScroll; }
    FXDrawListScrollBar& HorzScroll() const { return *FHorzScroll; }
    FXIntAnim& AnimY() const { return *FAnimY; }
    FXIntAnim& AnimX() const { return *FAnimX; }
    const FXCompleteColorSet& DrawColors() const { return *FDrawColors; }

    FXDrawListOnDraw OnDrawItem;
    FXDrawListOnDraw OnBeforeDrawItem;
    platform::TNotifyEvent OnItemClick;
    platform::TNotifyEvent OnItemDoubleClick;
    platform::TNotifyEvent OnItemHover;
    platform::TNotifyEvent OnItemSelect;

    platform::TRect GetClientRect() const override;
    TColor Background() override;
    void WndProc(platform::TMessage& Message) override;

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    // The scroll ranges from the items' rectangles; they decide which bars show.
    void UpdateScrollRanges();

    void PaintBuffer() override;
    void UpdateRects() override;
    void UpdateColors() override;
    void Sized() override;
    void InteractionStateChanged(FXControlState AState) override;
    void HandleKeyDown(bool& CanHandle, WORD Key, platform::TShiftState Shift) override;
    void MouseMove(platform::TShiftState Shift, int X, int Y) override;
    void MouseDown(platform::TMouseButton Button, platform::TShiftState Shift, int X,
                   int Y) override;
    void Click() override;
    bool DoMouseWheel(platform::TShiftState Shift, int WheelDelta, TPoint MousePos) override;

    long AccessibleRole() override { return ROLE_SYSTEM_LIST; }
    // The items, as simple elements named by AccessibleItemName.
    std::vector<FXAccessibleChild> AccessibleChildren() override;

    // Hooks of the kinds of list.
    virtual void DrawItem(int Index, TRect ARect, platform::TCanvas& Canvas);
    virtual std::wstring AccessibleItemName(int) const { return {}; }
    virtual void ItemVisibilityChanged() {}

    // Content-coordinate rectangles; their length is the item count.
    std::vector<TRect> FItemRects;
    std::vector<bool> FItemVisible;
    std::vector<bool> FItemSelected;
    std::unique_ptr<FXCompleteColorSet> FDrawColors;

private:
    bool HighContrastItem(int Index) const;
    void HideItem(int Index);
    void PlaceScrollbars();
    void RefreshVisibleList();
    void ScrollIntoView();
    void StopAnimations();
    void Scrolled();
    // Hit-tests the rows drawn last; true when the hovered item changed.
    bool UpdateHover(int X, int Y);
    void ScrollBy(FXScrollbar& Bar, FXIntAnim& Anim, int Distance);
    void MoveToItem(int Target, bool Extend);
    void DoubleClicked();
    TPoint ScrollOffset() const;
    bool ValidIndex(int Index) const { return Index >= 0 && Index < GetItemCount(); }
    int FirstVisible(int Step) const;

    std::unique_ptr<FXColorSets> FCustomColors;
    bool FNoOutOfBoundsDraw = true;
    std::vector<TRectSet> FVisibleList;
    FXBackgroundColor FBackground = FXBackgroundColor::Background;
    FXBackgroundColor FBackgroundItems = FXBackgroundColor::Content;
    int FItemIndex = -1;
    int FItemIndexHover = -1;
    bool FMultiSelect = false;
    bool FCanDeselect = false;
    bool FDefaultDraw = true;
    std::wstring FNoItemsOutputText;
    FXDrawListScrollBar* FVertScroll = nullptr;
    FXDrawListScrollBar* FHorzScroll = nullptr;
    bool FShowScrollbars = true;
    bool FHandleScrolling = true;
    bool FScrollAnimation = true;
    int FExtendX = 100;
    int FExtendY = 100;
    FXIntAnim* FAnimX = nullptr;
    FXIntAnim* FAnimY = nullptr;
    TPoint FItemHoverLocalPosition;
    int FOpacityHover = 35;
    int FOpacitySelected = 75;
    bool FKeyboardNavigation = true;
};

class FXCustomLinearDrawList : public FXDrawList {
public:
    explicit FXCustomLinearDrawList(platform::TComponent* AOwner);

    FXOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(FXOrientation Value) { StoreLayout(FOrientation, Value); }
    int GetItemWidth() const { return FItemWidth; }
    void SetItemWidth(int Value);
    int GetItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value);
    bool GetWrap() const { return FWrap; }
    void SetWrap(bool Value) { StoreLayout(FWrap, Value); }
    int GetSpacingRow() const { return FSpacingRow; }
    void SetSpacingRow(int Value) { StoreLayout(FSpacingRow, Value); }
    int GetSpacingColumn() const { return FSpacingColumn; }
    void SetSpacingColumn(int Value) { StoreLayout(FSpacingColumn, Value); }
    FXContentJustify GetJustifyContent() const { return FJustifyContent; }
    void SetJustifyContent(FXContentJustify Value) { StoreLayout(FJustifyContent, Value); }
    bool GetFullLine() const { return FFullLine; }
    void SetFullLine(bool Value) { StoreLayout(FFullLine, Value); }
    TPoint GetActualSize() const { return FActualSize; }

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void UpdateRects() override;
    void ScaleChanged(float Scaling) override;
    void ItemVisibilityChanged() override { StandardUpdateLayout(); }

private:
    template <class T>
    void StoreLayout(T& Field, T Value) {
        if (Field == Value)
            return;
        Field = Value;
        StandardUpdateLayout();
    }

    FXOrientation FOrientation = FXOrientation::Vertical;
    int FItemWidth = 150;
    int FItemHeight = 100;
    bool FWrap = true;
    int FSpacingRow = 8;
    int FSpacingColumn = 8;
    FXContentJustify FJustifyContent = FXContentJustify::Start;
    bool FFullLine = false;
    TPoint FActualSize;
};

} // namespace quill
