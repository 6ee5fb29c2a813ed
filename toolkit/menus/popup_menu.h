#pragma once
// The themed popup menu: a context and drop-down menu with nested sub-menus. Each open level
// is a borderless, always-on-top window that never takes the activation from the form it
// opened over; its items are painted on a blur material showing the blurred screen that lay
// behind the window when it opened. While a menu is open, its keys come through a keyboard hook of
// the UI thread, and a click anywhere outside the open levels, or the activation leaving the
// window that was active when it opened, closes the chain. UI thread only.

#include <windows.h>

#include "platform/bitmap.h"
#include "platform/component_stream.h"
#include "platform/forms.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/drawing/icon_select.h"
#include "toolkit/material/blur_material.h"
#include "toolkit/menus/popup_menu_math.h"
#include "toolkit/motion/int_ani.h"
#include "toolkit/theme/colors.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quill {

class FXPopupComponent;
class FXPopupItem;
class FXPopupMenu;
class FXPopupWindow;
class FXPopupSurface;
struct FXMenuFonts;

using TOnBeforePopup =
    std::function<void(platform::TPersistent* Sender, bool& CanPopup, TPoint& Point)>;
using TOnItemClick =
    std::function<void(platform::TPersistent* Sender, FXPopupComponent* Item, int Index)>;

// The toolkit's plain component base.
class FXComponent : public platform::TComponent {
public:
    using platform::TComponent::TComponent;
};

// The sub-items of a container, in order. The items are components of the list's owner.
class FXPopupItems : public FXPersistent {
public:
    explicit FXPopupItems(FXComponent* AOwner);

    int Count() const { return static_cast<int>(FItems.size()); }
    FXPopupItem* Item(int Index) const { return FItems.at(static_cast<size_t>(Index)); }
    // The first item whose Text is AText exactly, or -1.
    int IndexOf(const std::wstring& AText) const;
    int IndexOfItem(const FXPopupItem* AItem) const;
    // Appends the item and makes the list's owner its owner.
    void Add(FXPopupItem* AItem);
    FXPopupItem* AddNew();
    // Out of range does nothing. Without AndFree the item stays a component of the owner.
    void Delete(int Index, bool AndFree);
    // Without AndFree the list is emptied and the items stay components of the owner.
    void Clear(bool AndFree);
    const std::vector<FXPopupItem*>& List() const { return FItems; }

    // The list as streamed ("Item"): a count, then each item signed, as a component.
    void WriteItems(platform::TWriter& Writer) const;
    // Appends the items read; what a refused stream had read so far stays in the list.
    void ReadItems(platform::TReader& Reader);

private:
    friend class FXPopupContainer;
    FXComponent* FOwnerComponent;
    std::vector<FXPopupItem*> FItems;
};

// An entry with sub-items.
class FXPopupContainer : public FXComponent, public platform::IStreamedData {
public:
    explicit FXPopupContainer(platform::TComponent* AOwner);
    ~FXPopupContainer() override;

    const std::wstring& GetText() const { return FText; }
    void SetText(const std::wstring& Value) { FText = Value; }
    const std::wstring& GetHint() const { return FHint; }
    void SetHint(const std::wstring& Value) { FHint = Value; }
    bool GetAutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }
    bool GetChecked() const { return FChecked; }
    // Checking a radio item unchecks the radio items next to it in the same list.
    void SetChecked(bool Value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    bool GetIsDefault() const { return FDefault; }
    void SetIsDefault(bool Value) { FDefault = Value; }
    bool GetRadioItem() const { return FRadioItem; }
    void SetRadioItem(bool Value) { FRadioItem = Value; }
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    FXIconSelect* GetImage() const { return FImage.get(); }
    void SetImage(FXIconSelect* Value) { FImage->Assign(Value); }
    FXPopupItems* GetItems() const { return FItems.get(); }
    const std::wstring& GetShortcut() const { return FShortCut; }
    void SetShortcut(const std::wstring& Value) { FShortCut = Value; }
    bool GetIsSeparator() const { return FText == L"-"; }
    void SetIsSeparator(bool Value);
    const TRect& Bounds() const { return FBounds; }

    int GetMenuItemCount() const { return FItems->Count(); }
    FXPopupItem* GetMenuItem(int Index) const { return FItems->Item(Index); }
    bool HasSubItems() const { return FItems->Count() > 0; }
    // The own index in the owner's items, -1 when the owner is no container.
    int GetMenuIndex() const;

    // This entry with its published properties and all its sub-items, as a component stream.
    void SaveToStream(platform::TStream& AStream) const;
    // Replaces the properties and sub-items by those of a stream SaveToStream wrote from an
    // entry of the same class. A damaged stream, or one of another class, throws
    // platform::EReadError and leaves the entry and the stream's position as they were.
    void LoadFromStream(platform::TStream& AStream);

    void WriteData(platform::TWriter& Writer) const override;
    bool ReadData(std::wstring_view Name, platform::TReader& Reader) override;

    platform::TNotifyEvent OnClick;
    platform::TNotifyEvent OnHover;
    platform::TNotifyEvent OnCheck;

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    std::wstring FText;
    std::wstring FHint;
    bool FAutoCheck = false;
    bool FChecked = false;
    bool FEnabled = true;
    bool FDefault = false;
    bool FRadioItem = false;
    bool FVisible = true;
    std::unique_ptr<FXIconSelect> FImage;
    std::unique_ptr<FXPopupItems> FItems;
    std::wstring FShortCut;
    TRect FBounds;

    // Takes the properties and sub-items of Read, an entry of the same class just loaded.
    virtual void TakeLoaded(FXPopupContainer& Read);

private:
    void UncheckRadioNeighbours();
};

// An entry that can open its own level.
class FXPopupComponent : public FXPopupContainer, public IFXComponent {
public:
    explicit FXPopupComponent(platform::TComponent* AOwner);
    ~FXPopupComponent() override;

    // Frees the window too with FreeMem (later, when one of the chain's handlers is running).
    void CloseMenu(bool FreeMem);
    void CloseWindowsBackwards();
    void CloseWindowsForward(bool CloseSelf);
    bool IsContainer() { return true; }
    void UpdateTheme(bool UpdateChildren) override;
    TColor Background() const { return FDrawColors->GetBackGround(); }
    TColor DrawAccent() const { return FDrawColors->GetAccent(); }

    FXColorSets* GetCustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value);
    bool GetFlatMenu() const { return FFlatMenu; }
    void SetFlatMenu(bool Value) { FFlatMenu = Value; }
    FXAnimateSelection GetAnimationType() const { return FAnimType; }
    void SetAnimationType(FXAnimateSelection Value) { FAnimType = Value; }
    bool GetEnableBorder() const { return FEnableBorder; }
    void SetEnableBorder(bool Value) { FEnableBorder = Value; }
    bool GetEnableRadius() const { return FEnableRadius; }
    void SetEnableRadius(bool Value) { FEnableRadius = Value; }

    // The level's window is shown.
    bool IsOpen() const;
    FXPopupWindow* Window() const { return FForm; }
    FXPopupSurface* Surface() const { return FGlassBlur; }
    FXPopupComponent* ParentPopup() const { return FParentPopup; }
    FXPopupMenu* ParentMenu() const { return FParentMenu; }
    // The first sub-item whose level is open.
    FXPopupItem* OpenSubmenu() const;
    int HoverIndex() const { return FHoverOver; }
    TSize NormalSize() const { return {NormalWidth, NormalHeight}; }
    TPoint DropPoint() const { return FDropPoint; }
    bool Animating() const;

    // Input, as the level's window gets it (points in the surface's client coordinates).
    // True when the key was used.
    bool HandleKey(WORD Key);
    void MouseMoveAt(TPoint P);
    void MousePress();
    void MouseRelease();
    void MouseEntered();
    // Executing item Index: check, close as the root's flags say, then the events.
    void ExecuteItem(int Index);
    void OpenSubmenuOf(int Index);
    // Measures the items in Fonts with Canvas's device context (a memory one without a
    // canvas), gives them their rows and the level its normal size.
    FXMenuLayout MeasureItems(platform::TCanvas* Canvas, FXMenuFonts& Fonts, int Width);
    // Paints the items over the surface's background, Width wide.
    void PaintItems(platform::TCanvas& Canvas, int Width);

protected:
    // Shows the level with its top-left at Point (screen), placed on the work area.
    void ShowAt(TPoint Point, bool Submenu);
    FXCloseFlags RootCloseFlags() const;
    void CopyFrom(const FXPopupComponent& Level);
    void TakeLoaded(FXPopupContainer& Read) override;

    std::unique_ptr<TIntAni> FAnim;
    FXAnimateSelection FAnimType = FXAnimateSelection::Linear;
    FXPopupComponent* FParentPopup = nullptr;
    FXPopupMenu* FParentMenu = nullptr;
    int NormalHeight = 0;
    int NormalWidth = 0;
    TPoint FDropPoint;
    FXPopupWindow* FForm = nullptr;
    FXPopupSurface* FGlassBlur = nullptr;
    std::unique_ptr<FXColorSets> FCustomColors;
    std::unique_ptr<FXColorSet> FDrawColors;
    int FHoverOver = -1;
    bool FItemPressed = false;
    bool FFlatMenu = false;
    bool FEnableRadius = true;
    bool FEnableBorder = true;

private:
    friend class FXPopupMenu;
    void CreateLevelWindow();
    void ThemeBlur();
    // Places the first frame, runs Placed, then starts the animation.
    void StartOpening(const FXMenuPlacement& Place, TSize Normal,
                      const std::function<void()>& Placed);
    void StopOpening();
    void FreeWindow();
    void SetHover(int Index);
    std::vector<FXMenuEntry> Entries() const;
    FXPopupComponent* ColorSource();
    static bool HighContrast();
    platform::TFont FFont;
    platform::TFont FIconFont;
    bool FOpening = false;
};

// An entry of a menu; the class of every sub-item.
class FXPopupItem : public FXPopupComponent {
public:
    explicit FXPopupItem(platform::TComponent* AOwner);
    ~FXPopupItem() override;
};

// The menu placed on a form.
class FXPopupMenu : public FXPopupComponent, public FXContextMenu {
public:
    explicit FXPopupMenu(platform::TComponent* AOwner);
    ~FXPopupMenu() override;

    void Popup(int X, int Y);
    void PopupAtCursor();
    void PopupAtPoint(TPoint Point) override;
    platform::TComponent& MenuComponent() override { return *this; }

    bool GetCloseOnCheck() const { return FCloseOnCheck; }
    void SetCloseOnCheck(bool Value) { FCloseOnCheck = Value; }
    bool GetCloseOnExecute() const { return FCloseOnExecute; }
    void SetCloseOnExecute(bool Value) { FCloseOnExecute = Value; }
    bool GetCloseOnNoExecuteClick() const { return FCloseOnNoExecuteClick; }
    void SetCloseOnNoExecuteClick(bool Value) { FCloseOnNoExecuteClick = Value; }

    platform::TNotifyEvent OnPopup;
    TOnBeforePopup OnBeforePopup;
    TOnItemClick OnItemClick;

    // The open root menu of the thread, if any.
    static FXPopupMenu* OpenMenu();
    // The deepest open level of the chain.
    FXPopupComponent* DeepestOpenLevel();
    // A press at a screen point: outside every open level it closes the chain.
    void PressedAt(TPoint ScreenPoint);
    // The window that was active when the menu opened is no longer active: the chain closes.
    void CheckOwnerActive();
    // Runs Call after the window procedures now on the stack have returned, unless the menu
    // is gone by then.
    void Defer(std::function<void()> Call);

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

private:
    friend class FXPopupComponent;
    void ChainOpened();
    void ChainClosed();
    bool FCloseOnCheck = false;
    bool FCloseOnExecute = true;
    bool FCloseOnNoExecuteClick = true;
    HWND FOwnerWindow = nullptr;
    UINT_PTR FWatch = 0;
};

// The window of one level.
class FXPopupWindow : public platform::TForm {
public:
    explicit FXPopupWindow(platform::TComponent* AOwner);
    ~FXPopupWindow() override;
    // Below 255 the window becomes layered for the time; at 255 it is a plain window again:
    // where there is no compositor every update of a layered or shaped window is costly.
    void SetAlpha(std::uint8_t Alpha);
    // Shown without activation, on top.
    void ShowInactive();
    void WndProc(platform::TMessage& Message) override;
    static constexpr int CornerDiameter = 29;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;

private:
    std::uint8_t FAlpha = 255;
};

// The blur material filling a level's window: the blurred screen behind the window, taken
// anew at each opening, tinted (the plain background for a flat menu), with the items painted
// over it. The window stays a plain rectangle: its rounded corners show the unblurred picture
// of what lay behind them, pixel for pixel. It never takes the focus from the form.
class FXPopupSurface : public FXBlurMaterial {
public:
    FXPopupSurface(platform::TComponent* AOwner, FXPopupComponent* ALevel);
    // Takes what lies on the screen under Area (screen coordinates), where the hidden window
    // is about to show, and repaints. The open levels of the chain it may overlap (Levels)
    // show in its picture, as any other window would.
    void CaptureBehind(const TRect& Area, const std::vector<HWND>& Levels);
    // The picture behind at a point of the surface (black when there is none).
    TColor BehindPixel(int X, int Y) const;
    void SetFlat(bool Value);
    bool HasCapture() const { return !FBehind.Empty(); }
    bool CanFocus() const override { return false; }
    TColor Pixel(int X, int Y);

protected:
    void PaintBuffer() override;
    void MouseMove(platform::TShiftState Shift, int X, int Y) override;
    void MouseDown(platform::TMouseButton Button, platform::TShiftState Shift, int X,
                   int Y) override;
    void MouseUp(platform::TMouseButton Button, platform::TShiftState Shift, int X, int Y) override;
    void WndProc(platform::TMessage& Message) override;

private:
    void CutCorners();
    FXPopupComponent* FLevel;
    TPixelImage FBehind; // as it was, for the corners
};

} // namespace quill
