#include "app/wizard_window.h"

#include "app/app_state.h"
#include "app/running_product.h"
#include "app/uninstall_steps.h"
#include "platform/application.h"
#include "syslib/files.h"
#include "syslib/utf8.h"
#include "syslib/win_handles.h"
#include "toolkit/controls/icon_view.h"
#include "toolkit/controls/image.h"
#include "toolkit/forms/title_bar_panel.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

namespace uninstaller {

using platform::TAlign;
using namespace quill;

namespace {

// The live form, set by its constructor and cleared by its destructor. The free functions at the
// end and posted calls go through it, so they find nullptr rather than a freed form.
TUninstaller* TheWizard = nullptr;

// What a row of the window table creates. A new value needs its own case in CreateComponent, whose
// result is used unchecked.
enum class TKind {
    TitleBar,
    Image,
    Layout,
    Button,
    TextBox,
    CheckBox,
    IconView,
    StringsList,
    Progress
};

// Text settings beyond the font.
enum TTextFlag : unsigned {
    NoFlags = 0,
    // Single bits, so that settings combine: WordWrap | GrowsToText is 1 + 32 = 33.
    WordWrap = 1,
    CentredText = 2,
    TopText = 4,
    AutoSize = 8,
    Semibold = 16,
    GrowsToText = 32, // at least its design height, taller when its text needs it
};

struct TPlace {
    int Left, Top, Width, Height;
};

struct TSides {
    int Left, Top, Right, Bottom;
};

// Kind decides which fields count: layouts, the title bar and the progress bar ignore Text, and a
// strings list takes it as its first item.
struct TComponentRow {
    const wchar_t* Name;
    TKind Kind;
    const wchar_t* Parent; // nullptr: the form
    TAlign Align;
    TPlace Place;
    TSides Margins;
    // On a page this is its page number, which ShowPage compares with CurrentPage; on a button it
    // tells NavClicker whether the press means Next.
    long long Tag;
    const wchar_t* Text; // caption, or the glyphs of an icon, or a picture resource
    int FontHeight;      // 0: the form's font
    unsigned Flags;
};

constexpr TSides NoMargins{0, 0, 0, 0};
constexpr TAlign alNone = TAlign::alNone, alTop = TAlign::alTop, alBottom = TAlign::alBottom,
                 alLeft = TAlign::alLeft, alRight = TAlign::alRight, alClient = TAlign::alClient;

// The window, as it reads at design time (the title bar strip is placed by the form itself):
// parents before their children, and within one parent the order in which the aligned children
// stack.
// clang-format off
// Name, class, parent, alignment, design bounds, margins (left, top, right, bottom), Tag,
// text (or glyphs, or picture resource), font height, text settings.
const TComponentRow WindowComponents[] = {
    {L"TitleBarPanel1", TKind::TitleBar, nullptr, alNone, {0, 0, 734, 22}, NoMargins, 0, nullptr, 0, NoFlags},
    {L"Cover_Image", TKind::Image, nullptr, alLeft, {8, 25, 225, 433}, {8, 3, 3, 3}, 0, L"COVER", 0, NoFlags},
    {L"Main_Container", TKind::Layout, nullptr, alClient, {256, 42, 458, 399}, {20, 20, 20, 20}, 0, nullptr, 0, NoFlags},
    {L"Buttons_Container", TKind::Layout, L"Main_Container", alBottom, {0, 364, 458, 35}, {0, 5, 0, 0}, 0, nullptr, 0, NoFlags},
    {L"Navigation_Next", TKind::Button, L"Buttons_Container", alRight, {318, 0, 140, 35}, NoMargins, NextButtonTag, L"Uninstall", 21, NoFlags},
    {L"Panels_Container", TKind::Layout, L"Main_Container", alClient, {0, 0, 458, 359}, NoMargins, 0, nullptr, 0, NoFlags},
    {L"Page_Uninstall", TKind::Layout, L"Panels_Container", alClient, {0, 0, 458, 359}, NoMargins, PageTag(TPage::Uninstall), nullptr, 0, NoFlags},
    {L"FXIconView3", TKind::IconView, L"Page_Uninstall", alTop, {0, 0, 458, 60}, NoMargins, 0, L"\uE107", 0, NoFlags},
    {L"FXTextBox2", TKind::TextBox, L"Page_Uninstall", alTop, {0, 65, 458, 30}, {0, 5, 0, 0}, 0, L"Uninstalling....", 24, CentredText},
    {L"Label21", TKind::TextBox, L"Page_Uninstall", alNone, {16, 173, 60, 18}, NoMargins, 0, L"| Prepare", -13, AutoSize},
    {L"Label22", TKind::TextBox, L"Page_Uninstall", alNone, {153, 173, 80, 18}, NoMargins, 0, L"| Delete Files", -13, AutoSize},
    {L"Label23", TKind::TextBox, L"Page_Uninstall", alNone, {305, 173, 100, 18}, NoMargins, 0, L"| Remove Records", -13, AutoSize},
    {L"Uninstall_Progress", TKind::Progress, L"Page_Uninstall", alNone, {17, 206, 423, 20}, NoMargins, 0, nullptr, 0, NoFlags},
    {L"Page_Success", TKind::Layout, L"Panels_Container", alClient, {0, 0, 458, 359}, NoMargins, PageTag(TPage::Success), nullptr, 0, NoFlags},
    {L"FXLayout8", TKind::Layout, L"Page_Success", alTop, {0, 0, 458, 50}, NoMargins, 0, nullptr, 0, NoFlags},
    {L"FXIconView4", TKind::IconView, L"FXLayout8", alLeft, {0, 0, 45, 50}, NoMargins, 0, L"\uEA3A\uE73E", 0, NoFlags},
    {L"FXTextBox12", TKind::TextBox, L"FXLayout8", alClient, {45, 0, 413, 50}, NoMargins, 0, L"The application was successfully uninstalled", 24, Semibold},
    {L"FXTextBox13", TKind::TextBox, L"Page_Success", alTop, {0, 55, 458, 69}, {0, 5, 0, 0}, 0, L"The application has been successfully removed from your computer! You may now close this window", 24, WordWrap | GrowsToText},
    {L"Page_Processes", TKind::Layout, L"Panels_Container", alClient, {0, 0, 458, 359}, NoMargins, PageTag(TPage::Processes), nullptr, 0, NoFlags},
    {L"FXLayout5", TKind::Layout, L"Page_Processes", alTop, {0, 0, 458, 50}, NoMargins, 0, nullptr, 0, NoFlags},
    {L"FXIconView2", TKind::IconView, L"FXLayout5", alLeft, {0, 0, 45, 50}, NoMargins, 0, L"\uF259", 0, NoFlags},
    {L"FXTextBox4", TKind::TextBox, L"FXLayout5", alClient, {45, 0, 413, 50}, NoMargins, 0, L"The following processes need to be closed", 24, Semibold},
    {L"FXTextBox10", TKind::TextBox, L"Page_Processes", alTop, {0, 55, 458, 69}, {0, 5, 0, 0}, 0, L"The following processes are interrupting the installation. Please save any work you may have, and close the applications.", 24, WordWrap | GrowsToText},
    {L"Navigation_Terminate", TKind::Button, L"Page_Processes", alBottom, {125, 274, 208, 35}, {125, 0, 125, 50}, 5, L"Terminate All", 21, NoFlags},
    {L"Process_Status", TKind::TextBox, L"Page_Processes", alBottom, {0, 240, 458, 24}, {0, 0, 0, 10}, 0, L"", 18, CentredText},
    {L"Process_Names", TKind::StringsList, L"Page_Processes", alClient, {10, 134, 438, 130}, {10, 10, 10, 10}, 0, L"application.exe", 22, NoFlags},
    {L"Page_Error", TKind::Layout, L"Panels_Container", alClient, {0, 0, 458, 359}, NoMargins, PageTag(TPage::Error), nullptr, 0, NoFlags},
    {L"FXLayout7", TKind::Layout, L"Page_Error", alTop, {0, 0, 458, 50}, NoMargins, 0, nullptr, 0, NoFlags},
    {L"FXIconView1", TKind::IconView, L"FXLayout7", alLeft, {0, 0, 45, 50}, NoMargins, 0, L"\uEA39", 0, NoFlags},
    {L"FXTextBox1", TKind::TextBox, L"FXLayout7", alClient, {45, 0, 413, 50}, NoMargins, 0, L"The uninstallation process has failed", 24, Semibold},
    {L"FXTextBox14", TKind::TextBox, L"Page_Error", alTop, {0, 55, 458, 69}, {0, 5, 0, 0}, 0, L"Try checking if any of the files are open and close them if they are. Then retry the uninstall process. If that still doesn't work, please restart your computer and try again.", 24, WordWrap | GrowsToText},
    {L"Error_Reason", TKind::TextBox, L"Page_Error", alClient, {0, 134, 458, 225}, {0, 10, 0, 0}, 0, L"", 18, WordWrap | TopText},
    {L"Page_Welcome", TKind::Layout, L"Panels_Container", alClient, {0, 0, 458, 359}, NoMargins, PageTag(TPage::Welcome), nullptr, 0, NoFlags},
    {L"FXLayout1", TKind::Layout, L"Page_Welcome", alTop, {0, 0, 458, 70}, NoMargins, 0, nullptr, 0, NoFlags},
    {L"Installer_Logo", TKind::Image, L"FXLayout1", alLeft, {0, 0, 80, 70}, NoMargins, 0, L"LOGO", 0, NoFlags},
    {L"Program_title", TKind::TextBox, L"FXLayout1", alClient, {80, 0, 378, 70}, NoMargins, 0, L"Welcome to %S uninstaller", 24, WordWrap},
    {L"Program_Install_Description", TKind::TextBox, L"Page_Welcome", alTop, {0, 75, 458, 75}, {0, 5, 0, 0}, 0, L"This application will help you uninstall this program from your computer and automatically remove any leftover files. To continue press uninstall.", 24, WordWrap | TopText},
    {L"Option_RemoveProgramData", TKind::CheckBox, L"Page_Welcome", alTop, {0, 175, 458, 30}, {0, 25, 0, 0}, 0, L"Remove leftover program data", 21, NoFlags},
};
// clang-format on

constexpr wchar_t FormCaption[] = L"%S Uninstaller";
constexpr wchar_t TextFontName[] = L"Segoe UI";
constexpr wchar_t SemiboldFontName[] = L"Segoe UI Semibold";
constexpr wchar_t CheckFontName[] = L"Segoe Fluent Icons";
constexpr int WindowWidth = 734, WindowHeight = 461;
constexpr unsigned UninstallTickMs = 750;
constexpr float SlideSeconds = 0.5f;
// A path on the error page takes two lines at most, so the reason stays within the page.
constexpr std::size_t ErrorPagePathLength = 100;
// Terminate All ends the copies a moment later: looked at twice a second for five seconds.
constexpr unsigned ProcessRefreshMs = 500;
constexpr int ProcessRefreshes = 10;

// The bar before the step: 0, 33, 67 and 100 once all have run.
FXPercent StepPercent(int stepIndex) {
    return static_cast<FXPercent>(std::lround(static_cast<double>(stepIndex) / StepCount * 100.0));
}

// The files step fills the bar between its neighbours' marks, short of the next.
int FilesPercent(std::size_t removed, std::size_t counted) {
    const int from = static_cast<int>(StepPercent(1));
    const int to = static_cast<int>(StepPercent(2));
    if (counted == 0)
        return from;
    const double share = std::min(1.0, static_cast<double>(removed) / static_cast<double>(counted));
    return std::min(to - 1, from + static_cast<int>(share * (to - from)));
}

std::wstring WithProductName(const std::wstring& pattern, const std::wstring& name) {
    const std::size_t at = pattern.find(L"%S");
    if (at == std::wstring::npos)
        return pattern;
    return pattern.substr(0, at) + name + pattern.substr(at + 2);
}

// Drawn larger than its pixels, a picture looks soft: above 96 DPI the one of twice the size
// is drawn down instead.
std::wstring PictureForScreen(const wchar_t* resource) {
    tesk::TClientDc screen(nullptr);
    const int dpi = screen.Dc() ? GetDeviceCaps(screen.Dc(), LOGPIXELSY) : USER_DEFAULT_SCREEN_DPI;
    return dpi > USER_DEFAULT_SCREEN_DPI ? std::wstring(resource) + L"_2X" : std::wstring(resource);
}

// A picture linked into the program; tests run without it and show none.
void LoadPicture(CImage& image, const wchar_t* resource) {
    HMODULE module = GetModuleHandleW(nullptr);
    const std::wstring name = PictureForScreen(resource);
    if (FindResourceW(module, name.c_str(), RT_RCDATA) == nullptr)
        return;
    image.GetPicture().LoadFromResourceName(module, name);
}

void SetGlyphs(FXIconSelect& icon, const wchar_t* glyphs) {
    icon.SetTo(FXIconType::SegoeIcon, true);
    icon.SetSelectSegoe(glyphs);
}

void ApplyFont(platform::TFont& font, const TComponentRow& row) {
    font.SetName((row.Flags & Semibold) != 0 ? SemiboldFontName : TextFontName);
    if (row.FontHeight != 0)
        font.SetHeight(row.FontHeight);
}

platform::TControl* CreateComponent(TUninstaller& form, const TComponentRow& row) {
    switch (row.Kind) {
    case TKind::TitleBar:
        return platform::Create<FXTitleBarPanel>(&form);
    case TKind::Image: {
        auto* image = platform::Create<CImage>(&form);
        image->SetDrawMode(TDrawMode::CenterFit);
        LoadPicture(*image, row.Text);
        return image;
    }
    case TKind::Layout:
        return platform::Create<layout::FXLayout>(&form);
    case TKind::Button: {
        auto* button = platform::Create<FXButton>(&form);
        button->SetText(row.Text);
        button->SetLineWidth(3);
        button->GetImage()->SetEnabled(false);
        return button;
    }
    case TKind::TextBox: {
        auto* box = platform::Create<FXTextBox>(&form);
        box->SetText(row.Text);
        box->SetWordWrap((row.Flags & WordWrap) != 0);
        if ((row.Flags & CentredText) != 0)
            box->SetLayoutHorizontal(FXLayout::Center);
        if ((row.Flags & TopText) != 0)
            box->SetLayoutVertical(FXLayout::Beginning);
        box->SetAutoSize((row.Flags & AutoSize) != 0);
        return box;
    }
    case TKind::CheckBox: {
        auto* box = platform::Create<FXCheckBox>(&form);
        box->SetText(row.Text);
        box->SetChecked(true);
        box->GetImage()->SetEnabled(false);
        box->SetImageScale(1.5f);
        box->IconFont().SetName(CheckFontName);
        box->IconFont().SetHeight(-21);
        box->SetAutomaticCursorPointer(false);
        return box;
    }
    case TKind::IconView: {
        auto* view = platform::Create<FXIconView>(&form);
        SetGlyphs(*view->GetImage(), row.Text);
        return view;
    }
    case TKind::StringsList: {
        auto* list = platform::Create<FXLinearStringsList>(&form);
        list->SetItems({row.Text});
        list->SetItemWidth(150);
        list->GetItemMargins()->SetAround(5);
        list->SetWrap(true);
        list->SetSpacingRow(8);
        list->SetSpacingColumn(8);
        list->SetCanDeselect(true);
        list->SetNoOutOfBoundsDraw(true);
        return list;
    }
    case TKind::Progress: {
        auto* bar = platform::Create<FXProgress>(&form);
        bar->SetValue(0);
        return bar;
    }
    }
    return nullptr;
}

void PlaceComponent(platform::TControl& control, platform::TWinControl& parent,
                    const TComponentRow& row) {
    control.SetParent(&parent);
    control.SetBounds(row.Place.Left, row.Place.Top, row.Place.Width, row.Place.Height);
    const TSides& sides = row.Margins;
    if (auto* windowsControl = dynamic_cast<FXWindowsControl*>(&control)) {
        FXSideValues* margins = windowsControl->GetMarginsFill();
        margins->SetLeft(sides.Left);
        margins->SetTop(sides.Top);
        margins->SetRight(sides.Right);
        margins->SetBottom(sides.Bottom);
        ApplyFont(windowsControl->TextFont(), row);
    } else if (sides.Left != 0 || sides.Top != 0 || sides.Right != 0 || sides.Bottom != 0) {
        control.GetMargins()->SetBounds(sides.Left, sides.Top, sides.Right, sides.Bottom);
        control.SetAlignWithMargins(true);
    }
    control.SetAlign(row.Align);
    // A description cut off is worse than a page a little lower: the longer ones wrap to more
    // lines than their box holds in some faces.
    if ((row.Flags & GrowsToText) != 0) {
        control.GetConstraints()->SetMinHeight(row.Place.Height);
        static_cast<FXTextBox&>(control).SetAutoSize(true);
    }
}

// A page is named by its heading, the first text on it.
std::wstring PageHeading(const platform::TWinControl& page) {
    for (platform::TControl* child : page.ControlList()) {
        if (auto* box = dynamic_cast<FXTextBox*>(child))
            return box->GetText();
        if (auto* inner = dynamic_cast<platform::TWinControl*>(child))
            if (std::wstring heading = PageHeading(*inner); !heading.empty())
                return heading;
    }
    return {};
}

template <typename T>
T* Find(const TUninstaller& form, const wchar_t* name) {
    return dynamic_cast<T*>(form.FindComponent(name));
}

} // namespace

TUninstaller::TUninstaller(platform::TComponent* owner, TRun& run) : FXForm(owner), FRun(run) {
    TheWizard = this;
    SetName(L"Uninstaller");
    SetCaption(FormCaption);
    SetBorderStyle(platform::TFormBorderStyle::bsSingle);
    SetBorderIcons(platform::biSystemMenu);
    SetPosition(platform::TPosition::poScreenCenter);
    GetFont().SetName(TextFontName);
    GetFont().SetHeight(-16);
    CustomTitleBar().SystemHeight = false;
    CustomTitleBar().Height = 22;
    // Under the form's own title bar the whole window is client area.
    SetBounds(0, 0, WindowWidth, WindowHeight);
    BuildComponents();
    BindComponents();
    OnCloseQuery = [this](platform::TPersistent* sender, bool& canClose) {
        FormCloseQuery(sender, canClose);
    };
    OnClose = [this](platform::TPersistent*, platform::TCloseAction&) { FClosed = true; };
}

TUninstaller::~TUninstaller() {
    FClosing = true;
    StopStep();
    // A slide still running must not write Left into pages being freed.
    if (PanelAnimate)
        PanelAnimate->Stop();
    if (UninstallTick)
        UninstallTick->SetEnabled(false);
    if (ProcessRefresh)
        ProcessRefresh->SetEnabled(false);
    if (TheWizard == this)
        TheWizard = nullptr;
}

void TUninstaller::BuildComponents() {
    for (const TComponentRow& row : WindowComponents) {
        platform::TControl* control = CreateComponent(*this, row);
        control->SetName(row.Name);
        control->SetTag(row.Tag);
        platform::TWinControl* parent =
            row.Parent ? Find<platform::TWinControl>(*this, row.Parent) : this;
        PlaceComponent(*control, *parent, row);
    }

    UninstallTick = platform::Create<platform::TTimer>(this);
    UninstallTick->SetName(L"UninstallTick");
    UninstallTick->SetEnabled(false);
    UninstallTick->SetInterval(UninstallTickMs);
    UninstallTick->OnTimer = [this](platform::TPersistent* sender) { UninstallTickTimer(sender); };

    ProcessRefresh = platform::Create<platform::TTimer>(this);
    ProcessRefresh->SetName(L"ProcessRefresh");
    ProcessRefresh->SetEnabled(false);
    ProcessRefresh->SetInterval(ProcessRefreshMs);
    ProcessRefresh->OnTimer = [this](platform::TPersistent* sender) {
        ProcessRefreshTimer(sender);
    };

    PanelAnimate = platform::Create<FXIntAnim>(this);
    PanelAnimate->SetName(L"PanelAnimate");
    PanelAnimate->SetDuration(SlideSeconds);
    PanelAnimate->SetKind(FXAnimationKind::ReverseExpo);
    PanelAnimate->SetLatencyAdjustments(true);
    PanelAnimate->SetStartFromCurrent(true);
    PanelAnimate->SetPropertyName(L"Left");
    PanelAnimate->SetStartValue(0);
    PanelAnimate->SetEndValue(0);
    PanelAnimate->OnStart = [this](platform::TPersistent* sender) { PanelAnimateStart(sender); };
    PanelAnimate->OnFinish = [this](platform::TPersistent* sender) { PanelAnimateFinish(sender); };
}

void TUninstaller::BindComponents() {
    Navigation_Next = Find<FXButton>(*this, L"Navigation_Next");
    Navigation_Terminate = Find<FXButton>(*this, L"Navigation_Terminate");
    Panels_Container = Find<layout::FXLayout>(*this, L"Panels_Container");
    Option_RemoveProgramData = Find<FXCheckBox>(*this, L"Option_RemoveProgramData");
    Process_Names = Find<FXLinearStringsList>(*this, L"Process_Names");
    Uninstall_Progress = Find<FXProgress>(*this, L"Uninstall_Progress");
    Error_Reason = Find<FXTextBox>(*this, L"Error_Reason");
    Process_Status = Find<FXTextBox>(*this, L"Process_Status");
    // The only button of the window with an icon.
    SetGlyphs(*Navigation_Terminate->GetImage(), L"\uEA39");
    Navigation_Next->SetDefault(true);
    SetCloseOnEscape(true);
    SetReadingTabOrder();
    Navigation_Next->OnClick = [this](platform::TPersistent* sender) { NavClicker(sender); };
    Navigation_Terminate->OnClick = [this](platform::TPersistent* sender) {
        Navigation_TerminateClick(sender);
    };
}

// Tab follows reading order: a page's controls, top to bottom, before the button below them.
void TUninstaller::SetReadingTabOrder() {
    Panels_Container->SetTabOrder(0);
    Process_Names->SetTabOrder(Navigation_Terminate->GetTabOrder());
}

// The page's main button takes the focus, so that Return, Space and Escape work at once; a
// page without one leaves the focus on the form.
void TUninstaller::FocusMainButton() {
    if (Navigation_Next->CanFocus())
        SetActiveControl(Navigation_Next);
}

void TUninstaller::FormCreate(platform::TPersistent*) {
    const TAppInfo& info = FRun.AppInfo;
    SetCaption(WithProductName(FormCaption, info.AppName));
    Find<FXTextBox>(*this, L"Program_title")
        ->SetText(WithProductName(L"Welcome to %S uninstaller", info.AppName));
    Option_RemoveProgramData->SetVisible(tesk::FolderExists(info.AppDataPath));
    Option_RemoveProgramData->SetChecked(info.RemoveProgramData);
    ShowPage(FRun.StartPage);
}

void TUninstaller::FormCloseQuery(platform::TPersistent*, bool& canClose) {
    canClose = true;
    // Whatever closes the window from here on has already been asked for.
    FClosing = true;
    if (PanelAnimate)
        PanelAnimate->Stop();
    // Nothing may be deleted once the window has gone.
    StopStep();
    if (!FRun.Finishing)
        FinishApplication(FRun);
}

void TUninstaller::NavClicker(platform::TPersistent* sender) {
    auto* component = dynamic_cast<platform::TComponent*>(sender);
    if (component && component->GetTag() == NextButtonTag)
        NavigateNext();
}

void TUninstaller::NavigateNext() {
    ShowPage(NextPage(FRun.CurrentPage));
}

TPage TUninstaller::NextPage(TPage current) {
    switch (current) {
    case TPage::Welcome:
        return TPage::Uninstall;
    case TPage::Processes:
        if (!ProductRunning())
            return TPage::Uninstall;
        ShowProductStillRunning();
        return TPage::None;
    case TPage::Success:
    case TPage::Error:
        FRun.CloseAfterFinish = true;
        FinishIfCloseRequested(FRun);
        return TPage::None;
    default:
        return static_cast<TPage>(static_cast<int>(current) + 1);
    }
}

void TUninstaller::ShowPage(TPage page) {
    // Asked again for the page on screen: nothing to slide in.
    if (page == TPage::None || page == FRun.CurrentPage || FClosing)
        return;
    if (page == TPage::Uninstall && ProductRunning()) {
        Process_Names->SetItems({ProductExecutableName(FRun.AppInfo)});
        Process_Status->SetText(L"");
        ShowPage(TPage::Processes);
        return;
    }
    if (page == TPage::Welcome)
        Option_RemoveProgramData->SetChecked(FRun.AppInfo.RemoveProgramData);
    if (page == TPage::Uninstall) {
        FRun.AppInfo.RemoveProgramData = Option_RemoveProgramData->GetChecked();
        ProcessRefresh->SetEnabled(false);
        UninstallTick->SetEnabled(true);
    }
    if (page == TPage::Error)
        Error_Reason->SetText(
            tesk::WithShortQuotedPaths(FRun.UninstallErrorReason(), ErrorPagePathLength));
    platform::TWinControl* leaving = nullptr;
    platform::TWinControl* showing = nullptr;
    for (platform::TControl* child : Panels_Container->ControlList()) {
        auto* windowed = dynamic_cast<platform::TWinControl*>(child);
        if (!windowed)
            continue;
        if (windowed->GetTag() == PageTag(FRun.CurrentPage))
            leaving = windowed;
        else if (windowed->GetTag() == PageTag(page))
            showing = windowed;
        else
            windowed->Hide();
    }
    FRun.CurrentPage = page;
    const unsigned bit = 1u << static_cast<unsigned>(page);
    Navigation_Next->SetVisible((NextVisiblePages & bit) != 0);
    Navigation_Next->SetText((NextClosePages & bit) != 0       ? L"Close"
                             : (NextUninstallPages & bit) != 0 ? L"Uninstall"
                                                               : L"Next");
    if (showing)
        AnimatePage(showing, leaving);
}

void TUninstaller::AnimatePage(platform::TWinControl* newPage, platform::TWinControl* oldPage) {
    newPage->BringToFront();
    if (auto* pageLayout = dynamic_cast<layout::FXLayout*>(newPage))
        pageLayout->GetPaddingFill()->SetAround(5);
    newPage->SetAlign(TAlign::alNone);
    newPage->SetBounds(Panels_Container->GetWidth(), 0, Panels_Container->GetWidth(),
                       Panels_Container->GetHeight());
    newPage->Show();
    // A screen reader reads the page that came by its heading.
    newPage->SetCaption(PageHeading(*newPage));
    AnnounceAccessible(*newPage, EVENT_SYSTEM_ALERT);
    FLeavingPage = oldPage;
    // Before the slide, so that a second click cannot navigate again meanwhile.
    Navigation_Next->SetEnabled(false);
    PanelAnimate->SetComponent(newPage);
    PanelAnimate->Start();
}

void TUninstaller::PanelAnimateStart(platform::TPersistent*) {
    Navigation_Next->SetEnabled(false);
}

void TUninstaller::PanelAnimateFinish(platform::TPersistent*) {
    Navigation_Next->SetEnabled(true);
    if (auto* page = dynamic_cast<platform::TControl*>(PanelAnimate->GetComponent()))
        page->SetAlign(TAlign::alClient);
    if (FLeavingPage)
        FLeavingPage->Hide();
    FLeavingPage = nullptr;
    FocusMainButton();
}

bool TUninstaller::ProductRunning() {
    const std::vector<tesk::TProcess> copies = RunningProductCopies(FRun.AppInfo);
    if (copies.empty())
        return false;
    FRun.RunningProcess = copies.front();
    return true;
}

void TUninstaller::Navigation_TerminateClick(platform::TPersistent*) {
    for (const tesk::TProcess& process : RunningProductCopies(FRun.AppInfo))
        process.KillProcess();
    Process_Status->SetText(L"Closing " + ProductExecutableName(FRun.AppInfo) + L"...");
    FRefreshesLeft = ProcessRefreshes;
    ProcessRefresh->SetEnabled(false);
    ProcessRefresh->SetEnabled(true);
}

void TUninstaller::ProcessRefreshTimer(platform::TPersistent*) {
    if (ProductRunning()) {
        if (--FRefreshesLeft > 0)
            return;
        ProcessRefresh->SetEnabled(false);
        ShowProductStillRunning();
        return;
    }
    ProcessRefresh->SetEnabled(false);
    Process_Names->SetItems({});
    Process_Status->SetText(L"Nothing needs to be closed now: press Next.");
}

void TUninstaller::ShowProductStillRunning() {
    const std::wstring name = ProductExecutableName(FRun.AppInfo);
    Process_Names->SetItems({name});
    Process_Status->SetText(name + L" is still running: close it or press Terminate All.");
}

void TUninstaller::UninstallFinished() {
    UninstallTick->SetEnabled(false);
    if (GetVisible())
        ShowPage(FRun.UninstallError ? TPage::Error : TPage::Success);
    if (FRun.CloseAfterFinish)
        PostClose();
}

void TUninstaller::UninstallTickTimer(platform::TPersistent*) {
    // Stopped while a step runs; its outcome starts the ticks again.
    UninstallTick->SetEnabled(false);
    Uninstall_Progress->SetValue(StepPercent(FRun.StepIndex));
    ++FRun.StepIndex;
    if (FRun.StepIndex > StepCount) {
        UninstallFinished();
        return;
    }
    const TStep step = Steps[static_cast<std::size_t>(FRun.StepIndex - 1)];
    switch (StepAction(FRun, step)) {
    case TStepAction::Run:
        StartStep(step);
        return;
    case TStepAction::Skip:
        StepDone(step, TStepOutcome::Skipped());
        return;
    case TStepAction::End:
        UninstallFinished();
        return;
    }
}

void TUninstaller::StartStep(TStep step) {
    // The last worker has handed over its outcome; it may still be on its way out.
    FStepWorker.reset();
    const platform::TLiveness life = Liveness();
    TStepControl control;
    control.Cancel = &FCancel;
    if (step == TStep::Folders) {
        FFilesPercent = static_cast<int>(Uninstall_Progress->GetValue());
        control.Progress = [this, life](std::size_t removed, std::size_t counted) {
            ShowFilesProgress(life, removed, counted);
        };
    }
    // The worker has its own copy of the product; the run is only touched on this thread.
    FStepWorker = std::make_unique<platform::TThread>(
        [this, life, step, info = FRun.AppInfo, control](platform::TThread&) {
            TStepOutcome outcome;
            try {
                outcome = PerformStep(info, step, control);
            } catch (const std::exception& error) {
                outcome = TStepOutcome::Failed(tesk::Widen(error.what()));
            }
            platform::TThread::Synchronize(life, [&] { StepDone(step, outcome); });
        });
    FStepWorker->Start();
}

void TUninstaller::StepDone(TStep step, const TStepOutcome& outcome) {
    FRun.Record(step, outcome);
    if (!FClosing)
        UninstallTick->SetEnabled(true);
}

// On the step's threads. Only a percentage the bar has not shown yet goes to
// the UI thread, which shows the latest.
void TUninstaller::ShowFilesProgress(const platform::TLiveness& life, std::size_t removed,
                                     std::size_t counted) {
    const int percent = FilesPercent(removed, counted);
    int shown = FFilesPercent.load();
    do {
        if (percent <= shown)
            return;
    } while (!FFilesPercent.compare_exchange_weak(shown, percent));
    platform::TThread::Synchronize(life, [this] {
        Uninstall_Progress->SetValue(static_cast<FXPercent>(FFilesPercent.load()));
    });
}

void TUninstaller::StopStep() {
    if (!FStepWorker)
        return;
    FCancel = true;
    // Serving the worker's calls meanwhile, its outcome among them.
    FStepWorker->WaitFor();
}

// FClosing lets only the first request through. The close is posted so that the handler asking for
// it can return first, and the posted call looks at TheWizard again because the form may be gone
// by then.
void TUninstaller::PostClose() {
    if (FClosing)
        return;
    FClosing = true;
    platform::Application().PostCall([] {
        if (TheWizard)
            TheWizard->Close();
    });
}

void CloseWizard() {
    if (TheWizard)
        TheWizard->PostClose();
}

HWND WizardWindowHandle() {
    return TheWizard != nullptr && TheWizard->HandleAllocated() ? TheWizard->Handle() : nullptr;
}

TUninstaller* Wizard() {
    return TheWizard;
}

void RunWizard(TRun& run) {
    platform::TApplication& app = platform::Application();
    app.Initialize();
    TUninstaller* form = nullptr;
    {
        platform::TLoadingScope loading(app);
        form = platform::Create<TUninstaller>(&app, run);
    }
    form->FormCreate(form);
    form->Show();
    // Until the window has closed; the form is not the application's main form, so a run
    // inside a test process leaves the application able to go on.
    while (!form->Closed() && app.HandleMessage()) {
    }
    form->Release();
}

} // namespace uninstaller
