#pragma once
// The custom title bar of a toolkit form: the form's settings for it (TCustomTitleBar), the
// strip that draws the caption, the application's icon, the system's caption buttons and the
// form's own (TTitleBarButtons) in the title bar's colours (TCustomTitleBarPanel), and the
// toolkit's themed panel on it (FXTitleBarPanel). The form makes its whole window client
// area and answers the hit tests, so dragging, double clicks, Alt+Space and Alt+F4 work as
// with a system caption, also where no compositor draws one.

#include <windows.h>

#include "platform/win_control.h"
#include "syslib/icon.h"
#include "toolkit/base/types.h"
#include "toolkit/theme/colors.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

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
    // The application's icon at the caption's left.
    bool ShowIcon = false;
    TCustomTitleBarPanel* Control = nullptr;
    FXTitleBarColors Colors = GetTitleBarColors(0xF3F3F3, 0x1B1B1A);
};

// Which caption button lies at a point of the strip; Custom is one of the form's own.
enum class TTitleBarButton { None, Minimize, Maximize, Close, Custom };

class TTitleBarButtons;

// A caption button of the form's own. A caption of one icon-font character is drawn as that
// glyph, any other as a word; a hidden button takes no room, a disabled one is drawn grey and
// ignores the mouse.
class TTitleBarButtonItem : public platform::TPersistent {
public:
    explicit TTitleBarButtonItem(TTitleBarButtons* ACollection) : FCollection(ACollection) {}

    const std::wstring& GetCaption() const { return FCaption; }
    void SetCaption(const std::wstring& Value);
    // At 96 DPI; 0 is as wide as a system caption button.
    int GetWidth() const { return FWidth; }
    void SetWidth(int Value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    int GetTag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    int Index() const;

    // Sender: this item.
    platform::TNotifyEvent OnClick;

    void Assign(const platform::TPersistent* Source) override;
    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

private:
    friend class TTitleBarButtons;
    void Changed();
    TTitleBarButtons* FCollection;
    std::wstring FCaption;
    int FWidth = 0;
    bool FEnabled = true;
    bool FVisible = true;
    int FTag = 0;
};

// The form's own caption buttons, in order from left to right; together they stand left of
// the system's buttons.
class TTitleBarButtons : public platform::TPersistent {
public:
    explicit TTitleBarButtons(TCustomTitleBarPanel* AOwner) : FOwner(AOwner) {}

    TTitleBarButtonItem* Add() { return Insert(Count()); }
    // Throws std::out_of_range past the end, as Delete does for an index that has no item.
    TTitleBarButtonItem* Insert(int Index);
    void Delete(int Index);
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    TTitleBarButtonItem* Items(int Index) const { return FItems.at(Index).get(); }
    int IndexOf(const TTitleBarButtonItem* Item) const;

    // Copies the items (and their click handlers) of another collection.
    void Assign(const platform::TPersistent* Source) override;
    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

private:
    friend class TTitleBarButtonItem;
    void Changed();
    TCustomTitleBarPanel* FOwner;
    std::vector<std::unique_ptr<TTitleBarButtonItem>> FItems;
};

class TCustomTitleBarPanel : public platform::TCustomControl {
public:
    explicit TCustomTitleBarPanel(platform::TComponent* AOwner);

    TTitleBarButtons* GetCustomButtons() const { return FCustomButtons.get(); }
    void SetCustomButtons(TTitleBarButtons* Value) { FCustomButtons->Assign(Value); }

    // Button boxes, right to left: close, then maximise and minimise when the form has them,
    // then the form's own buttons.
    TRect ButtonRect(TTitleBarButton Button) const;
    // Empty for a hidden button or an index out of range.
    TRect CustomButtonRect(int Index) const;
    TTitleBarButton ButtonAt(TPoint P) const;
    // The form's own button at P, or -1.
    int CustomButtonAt(TPoint P) const;
    TTitleBarButton HotButton() const { return FHot.Button; }
    TTitleBarButton PressedButton() const { return FPressed.Button; }
    // The form's own button under the pointer, or -1.
    int HotCustomButton() const { return FCustomButtons->IndexOf(FHot.Item); }
    // Where the application's icon is drawn; empty when the title bar shows none.
    TRect IconRect() const;

    platform::TNotifyEvent OnPaint;

    void WndProc(platform::TMessage& Message) override;

    // At 96 DPI; the box, its glyph and the caption's inset grow with the form's scale.
    static constexpr int ButtonWidth = 46;
    static constexpr int IconSize = 16;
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
    friend class TTitleBarButtons;
    // A caption button: a system one, or Custom with one of the form's own (held by itself,
    // not its index, so that a change of the others does not move the state to another).
    struct TSpot {
        TTitleBarButton Button = TTitleBarButton::None;
        TTitleBarButtonItem* Item = nullptr;
        bool operator==(const TSpot&) const = default;
    };
    TSpot SpotAt(TPoint P) const;
    // The same, without a disabled button: the mouse does not reach those.
    TSpot LiveSpotAt(TPoint P) const;
    int SystemButtonsLeft() const;
    void CustomButtonsChanged();
    void WMNcHitTest(platform::TMessage& Message);
    void WMEraseBkgnd(platform::TMessage& Message);
    void CMMouseLeave(platform::TMessage& Message);
    void WMSize(platform::TMessage& Message);
    int Scaled(int Value) const;
    bool HasButton(TTitleBarButton Button) const;
    const TCustomTitleBar* Bar() const;
    // Background and glyph colour of a caption button as it is now.
    std::pair<TColor, TColor> ButtonColors(TSpot Spot, const FXTitleBarColors& Colors,
                                           bool Active) const;
    void DrawButton(HDC DC, TTitleBarButton Button, const FXTitleBarColors& Colors);
    void DrawCustomButton(HDC DC, int Index, const FXTitleBarColors& Colors, bool Active);
    void DrawIcon(HDC DC);
    void SetHot(TSpot Spot);
    void PressButton(TTitleBarButton Button);
    TSpot FHot;
    TSpot FPressed;
    std::unique_ptr<TTitleBarButtons> FCustomButtons;
    // The application's icon at the size last drawn.
    tesk::TIcon FIcon;
    int FIconLoadedSize = 0;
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
