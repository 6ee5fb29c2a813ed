#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

#include "toolkit/menus/popup_menu.h"

#include "platform/application.h"
#include "syslib/win_handles.h"
#include "toolkit/drawing/glyphs.h"
#include "toolkit/drawing/graphics.h"
#include "toolkit/theme/theme_manager.h"

#include <algorithm>
#include <utility>

namespace quill {

using platform::Property;
using platform::TPropertyTable;

namespace {

FXPopupMenu* GOpenMenu = nullptr;
HHOOK GKeyHook = nullptr;
HHOOK GMouseHook = nullptr;
// Window procedures of menu windows now on the stack: freeing a window waits for them.
int GMenuProcDepth = 0;

struct TMenuProcScope {
    TMenuProcScope() { ++GMenuProcDepth; }
    ~TMenuProcScope() { --GMenuProcDepth; }
    TMenuProcScope(const TMenuProcScope&) = delete;
    TMenuProcScope& operator=(const TMenuProcScope&) = delete;
};

bool IsMenuKey(WPARAM Key) {
    switch (Key) {
    case VK_RETURN:
    case VK_SPACE:
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_ESCAPE:
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK MenuKeyProc(int Code, WPARAM Key, LPARAM Flags) {
    if (Code == HC_ACTION && GOpenMenu && IsMenuKey(Key)) {
        const bool Down = (Flags & (LPARAM(1) << 31)) == 0;
        if (Down) {
            bool Used = false;
            platform::Guarded([&] {
                if (FXPopupComponent* Level = GOpenMenu->DeepestOpenLevel())
                    Used = Level->HandleKey(static_cast<WORD>(Key));
            });
            if (Used)
                return 1;
        } else {
            return 1; // its press went to the menu
        }
    }
    return CallNextHookEx(nullptr, Code, Key, Flags);
}

LRESULT CALLBACK MenuMouseProc(int Code, WPARAM Message, LPARAM Data) {
    if (Code == HC_ACTION && GOpenMenu &&
        (Message == WM_LBUTTONDOWN || Message == WM_RBUTTONDOWN || Message == WM_MBUTTONDOWN)) {
        const auto* Info = reinterpret_cast<const MSLLHOOKSTRUCT*>(Data);
        const TPoint At{Info->pt.x, Info->pt.y};
        // The hook must return at once; the menu looks at the press after it.
        platform::Application().PostCall([At] {
            if (FXPopupMenu* Menu = FXPopupMenu::OpenMenu())
                Menu->PressedAt(At);
        });
    }
    return CallNextHookEx(nullptr, Code, Message, Data);
}

TRect WorkAreaAt(TPoint P) {
    MONITORINFO Info{};
    Info.cbSize = sizeof(Info);
    HMONITOR Monitor = MonitorFromPoint(POINT{P.X, P.Y}, MONITOR_DEFAULTTONEAREST);
    if (!GetMonitorInfoW(Monitor, &Info))
        return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return {Info.rcWork.left, Info.rcWork.top, Info.rcWork.right, Info.rcWork.bottom};
}

TPoint CursorPoint() {
    POINT P{};
    GetCursorPos(&P);
    return {P.x, P.y};
}

bool DarkTheme() {
    return ThemeManager && ThemeManager->GetDarkTheme();
}

int TextWidth(HDC DC, HFONT Font, const std::wstring& Text) {
    if (Text.empty())
        return 0;
    const tesk::TSelectObject Selected(DC, Font);
    SIZE S{};
    GetTextExtentPoint32W(DC, Text.c_str(), static_cast<int>(Text.size()), &S);
    return S.cx;
}

constexpr TColor DisabledText = 0x808080;

const bool GMenuClassesRegistered = [] {
    platform::RegisterComponentClass<FXPopupItem>(L"FXPopupItem");
    platform::RegisterComponentClass<FXPopupMenu>(L"FXPopupMenu");
    return true;
}();

} // namespace

// ---- FXPopupItems ----

FXPopupItems::FXPopupItems(FXComponent* AOwner) : FXPersistent(AOwner), FOwnerComponent(AOwner) {}

int FXPopupItems::IndexOf(const std::wstring& AText) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->GetText() == AText)
            return static_cast<int>(i);
    return -1;
}

int FXPopupItems::IndexOfItem(const FXPopupItem* AItem) const {
    auto At = std::find(FItems.begin(), FItems.end(), AItem);
    return At == FItems.end() ? -1 : static_cast<int>(At - FItems.begin());
}

void FXPopupItems::Add(FXPopupItem* AItem) {
    if (!AItem || IndexOfItem(AItem) >= 0)
        return;
    platform::TComponent* Old = AItem->GetOwner();
    if (Old != FOwnerComponent) {
        if (auto* From = dynamic_cast<FXPopupContainer*>(Old)) {
            auto& List = From->GetItems()->FItems;
            List.erase(std::remove(List.begin(), List.end(), AItem), List.end());
        }
        std::unique_ptr<platform::TComponent> Moved;
        if (Old)
            Moved = Old->RemoveComponent(AItem);
        else
            Moved.reset(AItem);
        FOwnerComponent->InsertComponent(std::move(Moved));
    }
    FItems.push_back(AItem);
}

FXPopupItem* FXPopupItems::AddNew() {
    auto* Item = platform::Create<FXPopupItem>(FOwnerComponent);
    FItems.push_back(Item);
    return Item;
}

void FXPopupItems::Delete(int Index, bool AndFree) {
    if (Index < 0 || Index >= Count())
        return;
    FXPopupItem* Item = FItems[static_cast<size_t>(Index)];
    FItems.erase(FItems.begin() + Index);
    if (AndFree && Item->GetOwner() == FOwnerComponent)
        FOwnerComponent->FreeComponent(Item);
}

void FXPopupItems::Clear(bool AndFree) {
    while (Count() > 0)
        Delete(Count() - 1, AndFree);
}

void FXPopupItems::WriteItems(platform::TWriter& Writer) const {
    Writer.WriteCount(static_cast<std::uint32_t>(FItems.size()));
    for (const FXPopupItem* Item : FItems) {
        Writer.WriteSignature();
        Writer.WriteComponent(*Item);
    }
}

void FXPopupItems::ReadItems(platform::TReader& Reader) {
    const std::uint32_t Count = Reader.ReadCount();
    for (std::uint32_t i = 0; i < Count; ++i) {
        Reader.ReadSignature();
        FItems.push_back(static_cast<FXPopupItem*>(
            FOwnerComponent->InsertComponent(Reader.ReadComponent<FXPopupItem>(FOwnerComponent))));
    }
}

// ---- FXPopupContainer ----

FXPopupContainer::FXPopupContainer(platform::TComponent* AOwner)
    : FXComponent(AOwner), FImage(std::make_unique<FXIconSelect>(this)),
      FItems(std::make_unique<FXPopupItems>(this)) {
    FText = GetName();
}

FXPopupContainer::~FXPopupContainer() {
    // An item freed on its own leaves its owner's list, which would point at it otherwise.
    if (auto* Owner = dynamic_cast<FXPopupContainer*>(GetOwner());
        Owner && !Owner->IsDestroying()) {
        auto& List = Owner->FItems->FItems;
        List.erase(std::remove(List.begin(), List.end(), this), List.end());
    }
}

void FXPopupContainer::SetChecked(bool Value) {
    FChecked = Value;
    if (Value && FRadioItem)
        UncheckRadioNeighbours();
}

void FXPopupContainer::UncheckRadioNeighbours() {
    auto* Owner = dynamic_cast<FXPopupContainer*>(GetOwner());
    if (!Owner)
        return;
    const auto& List = Owner->FItems->List();
    std::vector<bool> IsRadio;
    IsRadio.reserve(List.size());
    for (FXPopupItem* Item : List)
        IsRadio.push_back(Item->FRadioItem);
    const int Index = Owner->FItems->IndexOfItem(static_cast<FXPopupItem*>(this));
    if (Index < 0)
        return;
    const auto [First, Last] = RadioGroupAround(IsRadio, Index);
    for (int i = First; i <= Last; ++i)
        if (i != Index)
            List[static_cast<size_t>(i)]->FChecked = false;
}

void FXPopupContainer::SetIsSeparator(bool Value) {
    if (Value)
        FText = L"-";
    else if (GetIsSeparator())
        FText.clear();
}

int FXPopupContainer::GetMenuIndex() const {
    auto* Owner = dynamic_cast<FXPopupContainer*>(GetOwner());
    if (!Owner)
        return -1;
    const auto& List = Owner->FItems->List();
    auto At = std::find(List.begin(), List.end(), this);
    return At == List.end() ? -1 : static_cast<int>(At - List.begin());
}

void FXPopupContainer::SaveToStream(platform::TStream& AStream) const {
    platform::SaveComponent(AStream, *this);
}

void FXPopupContainer::LoadFromStream(platform::TStream& AStream) {
    // Read into a tree of its own, so that a stream refused half-way changes nothing here.
    std::unique_ptr<platform::TComponent> Read;
    platform::ReadStream(AStream, [&](platform::TReader& Reader) {
        Reader.ReadSignature();
        Read = Reader.ReadComponent(
            nullptr, [this](const platform::TComponent& C) { return typeid(C) == typeid(*this); });
    });
    Read->EndLoading();
    TakeLoaded(static_cast<FXPopupContainer&>(*Read));
}

void FXPopupContainer::TakeLoaded(FXPopupContainer& Read) {
    FItems->Clear(true);
    platform::AssignPublished(*this, Read);
    const std::vector<FXPopupItem*> Loaded = Read.FItems->List();
    for (FXPopupItem* Item : Loaded)
        FItems->Add(Item);
}

void FXPopupContainer::WriteData(platform::TWriter& Writer) const {
    Writer.WriteDefined(L"Item", [this](platform::TWriter& W) { FItems->WriteItems(W); });
}

bool FXPopupContainer::ReadData(std::wstring_view Name, platform::TReader& Reader) {
    if (Name != L"Item")
        return false;
    FItems->ReadItems(Reader);
    return true;
}

const TPropertyTable& FXPopupContainer::ClassProperties() {
    using C = FXPopupContainer;
    static const TPropertyTable Table(
        &platform::TComponent::ClassProperties(),
        {Property(L"Text", &C::GetText, &C::SetText), Property(L"Hint", &C::GetHint, &C::SetHint),
         Property(L"Image", &C::GetImage, &C::SetImage),
         Property(L"Shortcut", &C::GetShortcut, &C::SetShortcut),
         Property(L"Enabled", &C::GetEnabled, &C::SetEnabled),
         Property(L"Checked", &C::GetChecked, &C::SetChecked),
         Property(L"AutoCheck", &C::GetAutoCheck, &C::SetAutoCheck),
         Property(L"RadioItem", &C::GetRadioItem, &C::SetRadioItem),
         Property(L"IsDefault", &C::GetIsDefault, &C::SetIsDefault),
         Property(L"Visible", &C::GetVisible, &C::SetVisible),
         Property(L"IsSeparator", &C::GetIsSeparator, &C::SetIsSeparator),
         Property(L"MenuIndex", &C::GetMenuIndex)});
    return Table;
}

// The fonts of a level: captions (the default item's in bold), shortcuts and the arrow.
struct FXMenuFonts {
    FXMenuFonts(const platform::TFont& Font, const platform::TFont& IconFont) {
        Bold.Assign(Font);
        Bold.SetStyle(platform::TFontStyle::fsBold);
        Small.Assign(Font);
        Small.SetSize(RoundToEven(Font.GetSize() * 2.5 / 3));
        Arrow.Assign(IconFont);
        Arrow.SetSize(RoundToEven(Font.GetSize() * 2.8 / 3));
        ArrowWidth = MeasureGlyph(glyph::ChevronRight, Arrow.GetHeight(), IconFont.GetName()).cx;
    }
    platform::TFont Bold;
    platform::TFont Small;
    platform::TFont Arrow;
    int ArrowWidth = 0;
};

// ---- FXPopupComponent ----

FXPopupComponent::FXPopupComponent(platform::TComponent* AOwner)
    : FXPopupContainer(AOwner), FCustomColors(std::make_unique<FXColorSets>(false)),
      FDrawColors(std::make_unique<FXColorSet>()) {
    if (auto* Menu = dynamic_cast<FXPopupMenu*>(AOwner)) {
        FAnimType = Menu->FAnimType;
        FCustomColors->Assign(Menu->FCustomColors.get());
    }
    FFont.SetName(ThemeManager ? ThemeManager->GetFormFont() : L"Segoe UI");
    FFont.SetHeight(ThemeManager ? ThemeManager->GetFormFontHeight() : 22);
    FIconFont.SetName(ThemeManager ? ThemeManager->GetIconFont() : std::wstring());
}

FXPopupComponent::~FXPopupComponent() {
    // A root menu has left the chain in its own destructor already.
    StopOpening();
    // The window and the sub-items go while this level's members still exist.
    Destroying();
    DestroyComponents();
}

bool FXPopupComponent::IsOpen() const {
    return FForm && FForm->HandleAllocated() && FForm->GetVisible();
}

bool FXPopupComponent::Animating() const {
    return FAnim && FAnim->GetRunning();
}

FXPopupItem* FXPopupComponent::OpenSubmenu() const {
    for (FXPopupItem* Item : FItems->List())
        if (Item->IsOpen())
            return Item;
    return nullptr;
}

void FXPopupComponent::SetCustomColors(FXColorSets* Value) {
    FCustomColors->Assign(Value);
    UpdateTheme(false);
}

FXCloseFlags FXPopupComponent::RootCloseFlags() const {
    if (!FParentMenu)
        return {};
    return {FParentMenu->FCloseOnCheck, FParentMenu->FCloseOnExecute,
            FParentMenu->FCloseOnNoExecuteClick};
}

std::vector<FXMenuEntry> FXPopupComponent::Entries() const {
    std::vector<FXMenuEntry> Out;
    for (FXPopupItem* Item : FItems->List())
        Out.push_back({Item->GetIsSeparator(), Item->GetEnabled(), Item->GetVisible()});
    return Out;
}

void FXPopupComponent::CreateLevelWindow() {
    FForm = platform::Create<FXPopupWindow>(this);
    FGlassBlur = platform::Create<FXPopupSurface>(FForm, this);
    FGlassBlur->SetParent(FForm);
    FGlassBlur->SetBounds(0, 0, MenuMinWidth, 0);
    ThemeBlur();
    NormalWidth = 0;
    NormalHeight = 0;
}

// The blur takes the root's custom colours, and re-themes (so repaints) with them.
void FXPopupComponent::ThemeBlur() {
    FGlassBlur->SetCustomColors((FParentMenu ? FParentMenu : this)->FCustomColors.get());
}

void FXPopupComponent::FreeWindow() {
    if (!FForm)
        return;
    if (GMenuProcDepth > 0) {
        // A handler of one of the menu's windows is still running: free it after.
        platform::Application().PostCall([Life = Liveness(), this] {
            if (Life.Alive() && !IsOpen())
                FreeWindow();
        });
        return;
    }
    FXPopupWindow* Window = std::exchange(FForm, nullptr);
    FGlassBlur = nullptr;
    FreeComponent(Window);
}

void FXPopupComponent::CloseMenu(bool FreeMem) {
    if (FForm && FForm->GetVisible()) {
        CloseWindowsForward(false);
        StopOpening();
        FForm->SetVisible(false);
        FHoverOver = -1;
        FItemPressed = false;
    }
    StopOpening();
    if (GOpenMenu == this)
        static_cast<FXPopupMenu*>(this)->ChainClosed();
    if (FreeMem)
        FreeWindow();
}

void FXPopupComponent::CloseWindowsBackwards() {
    for (FXPopupComponent* Level = this; Level; Level = Level->FParentPopup)
        Level->CloseMenu(false);
}

void FXPopupComponent::CloseWindowsForward(bool CloseSelf) {
    FXPopupItem* Sub = OpenSubmenu();
    if (CloseSelf && FForm && FForm->GetVisible()) {
        StopOpening();
        FForm->SetVisible(false);
        FHoverOver = -1;
        FItemPressed = false;
        if (GOpenMenu == this)
            static_cast<FXPopupMenu*>(this)->ChainClosed();
    }
    if (Sub)
        Sub->CloseWindowsForward(true);
}

bool FXPopupComponent::HighContrast() {
    return ThemeManager && ThemeManager->GetHighContrast();
}

FXPopupComponent* FXPopupComponent::ColorSource() {
    if (auto* Owner = dynamic_cast<FXPopupComponent*>(GetOwner()))
        return Owner;
    return nullptr;
}

void FXPopupComponent::UpdateTheme(bool UpdateChildren) {
    const bool Dark = DarkTheme();
    if (FXPopupComponent* Owner = ColorSource(); Owner && !dynamic_cast<FXPopupMenu*>(this)) {
        FAnimType = Owner->FAnimType;
        FDrawColors->Assign(Owner->FDrawColors.get());
    } else if (FCustomColors->GetEnabled() && !HighContrast()) {
        FDrawColors->LoadFrom(*FCustomColors, Dark);
    } else if (ThemeManager) {
        FDrawColors->SetBackGround(ThemeManager->SystemColor->GetBackGroundInterior());
        FDrawColors->SetForeGround(ThemeManager->SystemColor->GetForeGround());
        FDrawColors->SetAccent(HighContrast() ? ThemeManager->HighContrastColors().Highlight
                                              : ThemeManager->GetAccentColor());
    }
    if (ThemeManager) {
        FFont.SetName(ThemeManager->GetFormFont());
        FFont.SetHeight(ThemeManager->GetFormFontHeight());
        FIconFont.SetName(ThemeManager->GetIconFont());
    }
    if (FGlassBlur && !IsLoading())
        ThemeBlur();
    if (IsOpen() && UpdateChildren)
        for (FXPopupItem* Item : FItems->List())
            Item->UpdateTheme(true);
}

void FXPopupComponent::TakeLoaded(FXPopupContainer& Read) {
    // The open levels below show the items about to go.
    CloseWindowsForward(false);
    FHoverOver = -1;
    FXPopupContainer::TakeLoaded(Read);
    UpdateTheme(false);
}

void FXPopupComponent::CopyFrom(const FXPopupComponent& Level) {
    FEnableRadius = Level.FEnableRadius;
    FEnableBorder = Level.FEnableBorder;
}

void FXPopupComponent::ShowAt(TPoint Point, bool Submenu) {
    FDropPoint = Point;
    if (!FForm)
        CreateLevelWindow();
    FForm->HandleNeeded();
    FXPopupMenu* Root = FParentMenu ? FParentMenu : dynamic_cast<FXPopupMenu*>(this);
    FGlassBlur->SetFlat(Root && Root->FFlatMenu);
    FHoverOver = -1;
    FItemPressed = false;
    FXMenuFonts Fonts(FFont, FIconFont);
    MeasureItems(nullptr, Fonts, std::max(NormalWidth, MenuMinWidth));
    const TSize Size{NormalWidth, NormalHeight};
    const TRect Work = WorkAreaAt(Point);
    FXMenuPlacement Place;
    if (Submenu && FParentPopup && FParentPopup->FForm) {
        const auto& W = *FParentPopup->FForm;
        const TRect Parent = TRect::Bounds(W.GetLeft(), W.GetTop(), W.GetWidth(), W.GetHeight());
        Place.TopLeft = PlaceSubmenu(Parent, Point.Y, Size, Work);
    } else {
        Place = PlaceMenu(Point, CursorPoint(), Size, Work);
    }
    if (FGlassBlur->GetWidth() != Size.cx || FGlassBlur->GetHeight() != Size.cy)
        FGlassBlur->SetBounds(0, 0, Size.cx, Size.cy);
    if (Root == this)
        Root->ChainOpened();
    // The picture behind is taken while the window is still hidden, at every opening, and
    // painted with the window at its first frame's place.
    StartOpening(Place, Size, [&] {
        std::vector<HWND> Levels;
        for (FXPopupComponent* Level = FParentPopup; Level; Level = Level->FParentPopup)
            if (Level->FForm && Level->FForm->HandleAllocated())
                Levels.push_back(Level->FForm->Handle());
        FGlassBlur->CaptureBehind(TRect::Bounds(Place.TopLeft.X, Place.TopLeft.Y, Size.cx, Size.cy),
                                  Levels);
    });
    FForm->ShowInactive();
    FOpening = false;
}

void FXPopupComponent::StartOpening(const FXMenuPlacement& Place, TSize Normal,
                                    const std::function<void()>& Placed) {
    StopOpening();
    const FXOpeningPlan Plan = OpeningPlan(FAnimType, Normal);
    const int Bottom = Place.TopLeft.Y + Normal.cy;
    auto Apply = [this, Place, Bottom, Normal](int V) {
        if (!FForm)
            return;
        const TSize S = OpeningFrameSize(FAnimType, V, Normal);
        // Opening upwards, it grows from its bottom edge.
        const int Top = Place.Upwards ? Bottom - S.cy : Place.TopLeft.Y;
        // No see-through frames in high contrast.
        FForm->SetAlpha(HighContrast() ? 255 : OpeningAlpha(FAnimType, V));
        FForm->SetBounds(Place.TopLeft.X, Top, S.cx, S.cy);
        // The surface keeps its place on the screen, so its picture of the screen stays
        // where it belongs while the window grows upwards over it.
        if (FGlassBlur && FGlassBlur->GetTop() != Place.TopLeft.Y - Top)
            FGlassBlur->SetBounds(0, Place.TopLeft.Y - Top, Normal.cx, Normal.cy);
    };
    if (!Plan.Animated) {
        FForm->SetAlpha(255);
        FForm->SetBounds(Place.TopLeft.X, Place.TopLeft.Y, Normal.cx, Normal.cy);
        if (FGlassBlur && FGlassBlur->GetTop() != 0)
            FGlassBlur->SetBounds(0, 0, Normal.cx, Normal.cy);
        Placed();
        return;
    }
    Apply(Plan.StartValue);
    Placed();
    auto Anim = std::make_unique<TIntAni>(false, TAniKind::akIn, TAniFunctionKind::afkQuadratic,
                                          Plan.StartValue, Plan.EndValue - Plan.StartValue, nullptr,
                                          nullptr);
    TIntAni* Raw = Anim.get();
    Anim->OnSync = [this, Raw, Apply](int V) {
        // A level closed meanwhile stops its opening.
        if (!IsOpen() && !FOpening) {
            Raw->Terminate();
            return;
        }
        Apply(V);
    };
    Anim->OnDone = [this, Apply, Plan] {
        if (IsOpen())
            Apply(Plan.EndValue);
    };
    if (Plan.Duration)
        Anim->SetDuration(Plan.Duration);
    if (Plan.Steps)
        Anim->SetStep(Plan.Steps);
    Anim->SetTarget(Liveness());
    FAnim = std::move(Anim);
    // Steps that come before the window shows (the worker may be quick) belong to the opening.
    FOpening = true;
    FAnim->Start();
}

void FXPopupComponent::StopOpening() {
    FOpening = false;
    if (!FAnim)
        return;
    FAnim->Terminate();
    FAnim.reset();
}

void FXPopupComponent::OpenSubmenuOf(int Index) {
    if (Index < 0 || Index >= FItems->Count())
        return;
    FXPopupItem* Item = FItems->Item(Index);
    Item->CopyFrom(*this);
    if (!Item->HasSubItems() || Item->IsOpen() || !FGlassBlur)
        return;
    Item->FParentPopup = this;
    Item->FParentMenu = FParentMenu;
    Item->UpdateTheme(false);
    POINT P{0, Item->FBounds.Top};
    ::ClientToScreen(FGlassBlur->Handle(), &P);
    Item->ShowAt({P.x, P.y}, true);
}

void FXPopupComponent::SetHover(int Index) {
    FHoverOver = Index;
    if (FGlassBlur)
        FGlassBlur->Redraw();
}

bool FXPopupComponent::HandleKey(WORD Key) {
    const auto List = Entries();
    const bool Valid = FHoverOver >= 0 && FHoverOver < FItems->Count() &&
                       IsSelectable(List[static_cast<size_t>(FHoverOver)]);
    switch (Key) {
    case VK_RETURN:
    case VK_SPACE:
        if (!Valid)
            return true;
        if (FItems->Item(FHoverOver)->HasSubItems())
            OpenSubmenuOf(FHoverOver);
        else
            platform::Application().PostCall([Life = Liveness(), this, Index = FHoverOver] {
                if (Life.Alive())
                    ExecuteItem(Index);
            });
        return true;
    case VK_DOWN:
    case VK_UP:
        SetHover(NextSelectable(List, FHoverOver, Key == VK_DOWN ? 1 : -1));
        return true;
    case VK_HOME:
        SetHover(FirstSelectable(List));
        return true;
    case VK_END:
        SetHover(LastSelectable(List));
        return true;
    case VK_RIGHT:
        if (Valid && FItems->Item(FHoverOver)->HasSubItems()) {
            FXPopupItem* Sub = FItems->Item(FHoverOver);
            OpenSubmenuOf(FHoverOver);
            if (Sub->IsOpen())
                Sub->SetHover(FirstSelectable(Sub->Entries()));
        }
        return true;
    case VK_LEFT:
        if (FParentMenu != this)
            CloseMenu(false);
        return true;
    case VK_ESCAPE:
        CloseMenu(false);
        return true;
    default:
        return false;
    }
}

void FXPopupComponent::MouseMoveAt(TPoint P) {
    int Index = -1;
    const auto& List = FItems->List();
    for (size_t i = 0; i < List.size(); ++i) {
        FXPopupItem* Item = List[i];
        if (Item->FEnabled && Item->FVisible && !Item->GetIsSeparator() &&
            Item->FBounds.Contains(P)) {
            Index = static_cast<int>(i);
            break;
        }
    }
    if (Index == FHoverOver)
        return;
    FHoverOver = Index;
    if (Index >= 0) {
        auto Life = Liveness();
        if (FXPopupItem* Sub = OpenSubmenu())
            Sub->CloseWindowsForward(true);
        FXPopupItem* Item = List[static_cast<size_t>(Index)];
        if (auto Hover = Item->OnHover)
            Hover(Item);
        if (!Life.Alive())
            return;
        if (Index < FItems->Count() && FItems->Item(Index) == Item && Item->HasSubItems() &&
            !Item->IsOpen())
            OpenSubmenuOf(Index);
    }
    if (FGlassBlur)
        FGlassBlur->Redraw();
}

void FXPopupComponent::MousePress() {
    FItemPressed = true;
    if (FGlassBlur)
        FGlassBlur->Redraw();
}

void FXPopupComponent::MouseEntered() {
    FItemPressed = false;
    if (FGlassBlur)
        FGlassBlur->Redraw();
}

void FXPopupComponent::MouseRelease() {
    FItemPressed = false;
    if (FGlassBlur)
        FGlassBlur->Redraw();
    if (FHoverOver < 0 || FHoverOver >= FItems->Count())
        return;
    if (FItems->Item(FHoverOver)->HasSubItems()) {
        OpenSubmenuOf(FHoverOver);
        return;
    }
    // Run after the surface's window procedure has returned, so that a handler may close
    // or free the menu.
    platform::Application().PostCall([Life = Liveness(), this, Index = FHoverOver] {
        if (Life.Alive())
            ExecuteItem(Index);
    });
}

void FXPopupComponent::ExecuteItem(int Index) {
    if (Index < 0 || Index >= FItems->Count())
        return;
    FXPopupItem* Item = FItems->Item(Index);
    if (!IsSelectable({Item->GetIsSeparator(), Item->FEnabled, Item->FVisible}) ||
        Item->HasSubItems())
        return;
    const auto ItemLife = Item->Liveness();
    if (Item->FAutoCheck && !(Item->FRadioItem && Item->FChecked)) {
        Item->SetChecked(!Item->FChecked);
        if (FGlassBlur)
            FGlassBlur->Redraw();
        if (auto Check = Item->OnCheck)
            Check(Item);
        if (!ItemLife.Alive())
            return;
    }
    const bool Closes =
        ChainClosesAfterExecute(RootCloseFlags(), bool(Item->OnClick), Item->FAutoCheck);
    if (Closes)
        CloseWindowsBackwards();
    if (FParentMenu)
        if (auto ItemClick = FParentMenu->OnItemClick)
            ItemClick(FParentMenu, Item, Index);
    if (!ItemLife.Alive())
        return;
    if (auto Click = Item->OnClick)
        Click(Item);
}

FXMenuLayout FXPopupComponent::MeasureItems(platform::TCanvas* Canvas, FXMenuFonts& Fonts,
                                            int Width) {
    // Measuring alone draws nowhere: into a memory DC of its own, given back on every way out.
    tesk::TMemoryDc Measure;
    if (!Canvas)
        Measure = tesk::TMemoryDc(nullptr);
    HDC DC = Canvas ? Canvas->GetHandle() : Measure.Dc();
    const auto& List = FItems->List();
    std::vector<FXMenuItemMetrics> Metrics;
    Metrics.reserve(List.size());
    for (FXPopupItem* Item : List) {
        FXMenuItemMetrics M;
        M.Visible = Item->FVisible;
        M.Separator = Item->GetIsSeparator();
        M.HasSubItems = Item->HasSubItems();
        M.Checkable = Item->FAutoCheck || Item->FRadioItem || Item->FChecked;
        M.HasIcon = Item->FImage->GetEnabled();
        if (M.Visible && !M.Separator) {
            platform::TFont& Caption = Item->FDefault ? Fonts.Bold : FFont;
            M.TextWidth = TextWidth(DC, Caption.GetHandle(), Item->FText);
            if (!M.HasSubItems)
                M.ShortcutWidth = TextWidth(DC, Fonts.Small.GetHandle(), Item->FShortCut);
        }
        Metrics.push_back(M);
    }
    FXMenuLayout Layout = LayOutMenuItems(Metrics, Fonts.ArrowWidth, Width, NormalWidth);
    for (size_t i = 0; i < List.size(); ++i)
        List[i]->FBounds = Layout.Items[i].Row;
    NormalWidth = Layout.Width;
    NormalHeight = Layout.Height;
    return Layout;
}

void FXPopupComponent::PaintItems(platform::TCanvas& Canvas, int Width) {
    FXMenuFonts Fonts(FFont, FIconFont);
    const FXMenuLayout Layout = MeasureItems(&Canvas, Fonts, Width);
    HDC DC = Canvas.GetHandle();
    const TColor Fore = FDrawColors->GetForeGround();
    const std::wstring& IconFace = FIconFont.GetName();
    // High contrast marks the item under the pointer with the highlight itself.
    const FXHighContrastColors* System =
        HighContrast() ? &ThemeManager->HighContrastColors() : nullptr;
    auto HoverBrush =
        NewARGBBrush(System ? ColorToARGB(System->Highlight)
                            : ColorToARGB(Fore, HoverAlpha(DarkTheme(), FItemPressed)));
    SetBkMode(DC, TRANSPARENT);
    const auto& List = FItems->List();
    for (size_t i = 0; i < List.size(); ++i) {
        FXPopupItem* Item = List[i];
        const FXMenuItemRects& R = Layout.Items[i];
        if (!Item->FVisible)
            continue;
        if (Item->GetIsSeparator()) {
            GDIFillRect(DC, R.Line, Fore, 100);
            continue;
        }
        TColor Ink = Item->FEnabled ? Fore : DisabledText;
        if (System)
            Ink = !Item->FEnabled                     ? System->GrayText
                  : static_cast<int>(i) == FHoverOver ? System->HighlightText
                                                      : Fore;
        if (static_cast<int>(i) == FHoverOver)
            GDIRoundRect(DC, RoundedRect(R.Hover, MenuHoverDiameter), HoverBrush.get(), nullptr);
        if (!R.Mark.IsEmpty() && Item->FChecked) {
            const wchar_t Mark = Item->FRadioItem ? glyph::RadioBullet : glyph::CheckMark;
            DrawGlyph(DC, R.Mark, Mark,
                      GlyphHeightToFit(Mark, R.Mark.Width(), R.Mark.Height(), IconFace), Ink,
                      IconFace);
        }
        if (!R.Icon.IsEmpty()) {
            Canvas.GetFont().Assign(FIconFont);
            Canvas.GetFont().SetColor(Ink);
            Item->FImage->DrawIcon(Canvas, R.Icon);
        }
        {
            platform::TFont& Caption = Item->FDefault ? Fonts.Bold : FFont;
            const tesk::TSelectObject Selected(DC, Caption.GetHandle());
            ::SetTextColor(DC, ColorToRGB(Ink));
            DrawTextRect(DC, R.Caption, Item->FText,
                         FXTextFlags{FXTextFlag::Left, FXTextFlag::VerticalCenter});
        }
        if (!R.Shortcut.IsEmpty()) {
            const tesk::TSelectObject Selected(DC, Fonts.Small.GetHandle());
            ::SetTextColor(DC, ColorToRGB(Ink));
            DrawTextRect(DC, R.Shortcut, Item->FShortCut,
                         FXTextFlags{FXTextFlag::Right, FXTextFlag::VerticalCenter});
        }
        if (!R.Arrow.IsEmpty())
            DrawGlyph(DC, R.Arrow, glyph::ChevronRight, Fonts.Arrow.GetHeight(), Ink, IconFace);
    }
}

// ---- FXPopupItem ----

FXPopupItem::FXPopupItem(platform::TComponent* AOwner) : FXPopupComponent(AOwner) {}

FXPopupItem::~FXPopupItem() = default;

// ---- FXPopupMenu ----

FXPopupMenu::FXPopupMenu(platform::TComponent* AOwner) : FXPopupComponent(AOwner) {
    FAnimType = FXAnimateSelection::Linear;
    FParentMenu = this;
    UpdateTheme(false);
}

FXPopupMenu::~FXPopupMenu() {
    if (GOpenMenu == this)
        ChainClosed();
}

FXPopupMenu* FXPopupMenu::OpenMenu() {
    return GOpenMenu;
}

void FXPopupMenu::Popup(int X, int Y) {
    PopupAtPoint({X, Y});
}

void FXPopupMenu::PopupAtCursor() {
    PopupAtPoint(CursorPoint());
}

void FXPopupMenu::PopupAtPoint(TPoint Point) {
    bool CanPopup = true;
    if (OnBeforePopup)
        OnBeforePopup(this, CanPopup, Point);
    if (!CanPopup)
        return;
    if (IsOpen())
        CloseWindowsForward(true);
    UpdateTheme(false);
    ShowAt(Point, false);
    if (auto Popped = OnPopup)
        Popped(this);
}

FXPopupComponent* FXPopupMenu::DeepestOpenLevel() {
    if (!IsOpen())
        return nullptr;
    FXPopupComponent* Level = this;
    while (FXPopupItem* Sub = Level->OpenSubmenu())
        Level = Sub;
    return Level;
}

void FXPopupMenu::PressedAt(TPoint ScreenPoint) {
    FXPopupComponent* Deepest = DeepestOpenLevel();
    if (!Deepest)
        return;
    for (FXPopupComponent* Level = Deepest; Level; Level = Level->FParentPopup) {
        RECT R{};
        if (Level->FForm && GetWindowRect(Level->FForm->Handle(), &R) &&
            PtInRect(&R, POINT{ScreenPoint.X, ScreenPoint.Y}))
            return;
        if (Level == this)
            break;
    }
    Deepest->CloseWindowsBackwards();
}

void FXPopupMenu::CheckOwnerActive() {
    if (!FOwnerWindow || !IsOpen())
        return;
    if (IsWindow(FOwnerWindow) && GetActiveWindow() == FOwnerWindow)
        return;
    if (FXPopupComponent* Deepest = DeepestOpenLevel())
        Deepest->CloseWindowsBackwards();
}

void FXPopupMenu::Defer(std::function<void()> Call) {
    platform::Application().PostCall([Life = Liveness(), Call = std::move(Call)] {
        if (Life.Alive())
            Call();
    });
}

void FXPopupMenu::ChainOpened() {
    if (GOpenMenu && GOpenMenu != this)
        GOpenMenu->CloseWindowsForward(true);
    GOpenMenu = this;
    FOwnerWindow = GetActiveWindow();
    if (!GKeyHook)
        GKeyHook = SetWindowsHookExW(WH_KEYBOARD, MenuKeyProc, nullptr, GetCurrentThreadId());
    if (!GMouseHook)
        GMouseHook = SetWindowsHookExW(WH_MOUSE_LL, MenuMouseProc, GetModuleHandleW(nullptr), 0);
    if (!FWatch)
        FWatch = platform::Application().StartTimer(100, [Life = Liveness(), this] {
            if (Life.Alive())
                CheckOwnerActive();
        });
}

void FXPopupMenu::ChainClosed() {
    if (GOpenMenu != this)
        return;
    GOpenMenu = nullptr;
    FOwnerWindow = nullptr;
    if (GKeyHook)
        UnhookWindowsHookEx(std::exchange(GKeyHook, nullptr));
    if (GMouseHook)
        UnhookWindowsHookEx(std::exchange(GMouseHook, nullptr));
    if (FWatch)
        if (platform::TApplication* App = platform::TApplication::Current())
            App->StopTimer(std::exchange(FWatch, 0));
}

const TPropertyTable& FXPopupMenu::ClassProperties() {
    using C = FXPopupMenu;
    static const TPropertyTable Table(
        &FXPopupContainer::ClassProperties(),
        {Property(L"CustomColors", &C::GetCustomColors, &C::SetCustomColors),
         Property(L"FlatMenu", &C::GetFlatMenu, &C::SetFlatMenu),
         Property(L"AnimationType", &C::GetAnimationType, &C::SetAnimationType),
         Property(L"EnableBorder", &C::GetEnableBorder, &C::SetEnableBorder),
         Property(L"EnableRadius", &C::GetEnableRadius, &C::SetEnableRadius),
         Property(L"CloseOnCheck", &C::GetCloseOnCheck, &C::SetCloseOnCheck),
         Property(L"CloseOnExecute", &C::GetCloseOnExecute, &C::SetCloseOnExecute),
         Property(L"CloseOnNoExecuteClick", &C::GetCloseOnNoExecuteClick,
                  &C::SetCloseOnNoExecuteClick)});
    return Table;
}

// ---- FXPopupWindow ----

FXPopupWindow::FXPopupWindow(platform::TComponent* AOwner) : platform::TForm(AOwner) {
    SetBorderStyle(platform::TFormBorderStyle::bsNone);
    SetPosition(platform::TPosition::poDesigned);
    SetCaption(L"Popup Menu");
    SetBounds(0, 0, MenuMinWidth, 0);
}

FXPopupWindow::~FXPopupWindow() = default;

void FXPopupWindow::CreateParams(TCreateParams& Params) {
    platform::TForm::CreateParams(Params);
    Params.Style = WS_POPUP | WS_CLIPCHILDREN;
    Params.ExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
}

void FXPopupWindow::CreateWnd() {
    platform::TForm::CreateWnd();
    const std::uint8_t Alpha = std::exchange(FAlpha, 255);
    SetAlpha(Alpha);
}

void FXPopupWindow::SetAlpha(std::uint8_t Alpha) {
    if (Alpha == FAlpha)
        return;
    FAlpha = Alpha;
    if (!HandleAllocated())
        return;
    const LONG_PTR Style = GetWindowLongPtrW(FHandle, GWL_EXSTYLE);
    if (FAlpha < 255) {
        if (!(Style & WS_EX_LAYERED))
            SetWindowLongPtrW(FHandle, GWL_EXSTYLE, Style | WS_EX_LAYERED);
        SetLayeredWindowAttributes(FHandle, 0, FAlpha, LWA_ALPHA);
    } else if (Style & WS_EX_LAYERED) {
        SetWindowLongPtrW(FHandle, GWL_EXSTYLE, Style & ~LONG_PTR(WS_EX_LAYERED));
        RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
    }
}

void FXPopupWindow::ShowInactive() {
    HandleNeeded();
    // One call shows it on top; the visible flag then finds the window shown already.
    SetWindowPos(FHandle, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetVisible(true);
}

void FXPopupWindow::WndProc(platform::TMessage& Message) {
    TMenuProcScope Scope;
    if (Message.Msg == WM_MOUSEACTIVATE) {
        // Hover and clicks leave the focus where it is, on the form.
        Message.Result = MA_NOACTIVATE;
        return;
    }
    platform::TForm::WndProc(Message);
}

// ---- FXPopupSurface ----

FXPopupSurface::FXPopupSurface(platform::TComponent* AOwner, FXPopupComponent* ALevel)
    : FXBlurMaterial(AOwner), FLevel(ALevel) {
    SetVersion(FXBlurVersion::Screenshot);
    SetRefreshMode(FXGlassRefreshMode::Manual);
    SetTransparent(false);
    SetTabStop(false);
}

void FXPopupSurface::SetFlat(bool Value) {
    SetVersion(Value ? FXBlurVersion::None : FXBlurVersion::Screenshot);
}

void FXPopupSurface::CaptureBehind(const TRect& Area, const std::vector<HWND>& Levels) {
    FBehind = Area.IsEmpty() ? TPixelImage() : CaptureScreenPixels(Area);
    SyncroniseArea(Area, Levels);
}

TColor FXPopupSurface::BehindPixel(int X, int Y) const {
    if (X < 0 || Y < 0 || X >= FBehind.Width || Y >= FBehind.Height)
        return 0;
    const std::uint32_t P = FBehind.At(X, Y);
    return TColor(P >> 16 & 0xFF) | TColor(P & 0xFF00) | TColor(P & 0xFF) << 16;
}

TColor FXPopupSurface::Pixel(int X, int Y) {
    return GetPixel(FrontBuffer().GetCanvas().GetHandle(), X, Y) & 0xFFFFFF;
}

void FXPopupSurface::CutCorners() {
    platform::TBitmap& Back = BackBuffer();
    const int W = Back.GetWidth();
    const int H = Back.GetHeight();
    constexpr int Diameter = FXPopupWindow::CornerDiameter;
    if (FLevel->GetEnableBorder()) {
        // A pen is centred on its path: through the outer pixels' centres, one pixel in from
        // the right and bottom edges, so that the buffer keeps all four sides of it.
        auto Pen = NewARGBPen(ColorToARGB(FLevel->DrawAccent()));
        GDIRoundRect(Back.GetCanvas().GetHandle(), RoundedRect({0, 0, W - 1, H - 1}, Diameter - 1),
                     nullptr, Pen.get());
    }
    // Outside the shape, exactly what lay behind; without a picture, the plain background.
    const TColor Plain = ColorToRGB(Background());
    GdiFlush();
    const int Corner = Diameter / 2 + 1;
    for (int Y = 0; Y < H; ++Y) {
        if (Y >= Corner && Y < H - Corner)
            continue;
        auto* Row = reinterpret_cast<std::uint32_t*>(Back.ScanLine(Y));
        for (int X = 0; X < W; ++X) {
            if ((X >= Corner && X < W - Corner) || !OutsideRoundedCorners(X, Y, W, H, Diameter))
                continue;
            const TColor C = HasCapture() ? BehindPixel(X, Y) : Plain;
            Row[X] = (C & 0xFF) << 16 | (C & 0xFF00) | (C >> 16 & 0xFF);
        }
    }
}

void FXPopupSurface::PaintBuffer() {
    FXBlurMaterial::PaintBuffer();
    FLevel->PaintItems(Buffer(), GetWidth());
    if (FLevel->GetEnableRadius())
        CutCorners();
}

void FXPopupSurface::MouseMove(platform::TShiftState Shift, int X, int Y) {
    platform::TCustomControl::MouseMove(Shift, X, Y);
    FLevel->MouseMoveAt({X, Y});
}

void FXPopupSurface::MouseDown(platform::TMouseButton Button, platform::TShiftState Shift, int X,
                               int Y) {
    // Not the toolkit's press: it would take the focus.
    platform::TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button == platform::TMouseButton::mbLeft)
        FLevel->MousePress();
}

void FXPopupSurface::MouseUp(platform::TMouseButton Button, platform::TShiftState Shift, int X,
                             int Y) {
    platform::TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button == platform::TMouseButton::mbLeft)
        FLevel->MouseRelease();
}

void FXPopupSurface::WndProc(platform::TMessage& Message) {
    TMenuProcScope Scope;
    if (Message.Msg == platform::CM_MOUSEENTER)
        FLevel->MouseEntered();
    FXBlurMaterial::WndProc(Message);
}

} // namespace quill
