#include "app/wizard_window.h"

#include "app/app_state.h"
#include "app/running_product.h"
#include "app/uninstall_steps.h"
#include "platform/application.h"
#include "syslib/files.h"
#include "syslib/win_handles.h"
#include "toolkit/controls/icon_view.h"
#include "toolkit/controls/image.h"
#include "toolkit/controls/text_box.h"
#include "toolkit/forms/title_bar_panel.h"

#include <cmath>
#include <string>
#include <vector>

namespace uninstaller {

using platform::TAlign;
using namespace quill;

namespace {

TUninstaller* TheWizard = nullptr;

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

struct TComponentRow {
    const wchar_t* Name;
    TKind Kind;
    const wchar_t* Parent; // nullptr: the form
    TAlign Align;
    TPlace Place;
    TSides Margins;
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
    {L"Page_Uninstall", TKind::Layout, L"Panels_Container", alClient, {0, 0, 458, 359}, NoMargins, PageUninstall, nullptr, 0, NoFlags},
    {L"FXIconView3", TKind::IconView, L"Page_Uninstall", alTop, {0, 0, 458, 60}, NoMargins, 0, L"\uE107", 0, NoFlags},
    {L"FXTextBox2", TKind::TextBox, L"Page_Uninstall", alTop, {0, 65, 458, 30}, {0, 5, 0, 0}, 0, L"Uninstalling....", 24, CentredText},
    {L"Label21", TKind::TextBox, L"Page_Uninstall", alNone, {16, 173, 60, 18}, NoMargins, 0, L"| Prepare", -13, AutoSize},
    {L"Label22", TKind::TextBox, L"Page_Uninstall", alNone, {153, 173, 80, 18}, NoMargins, 0, L"| Delete Files", -13, AutoSize},
    {L"Label23", TKind::TextBox, L"Page_Uninstall", alNone, {305, 173, 100, 18}, NoMargins, 0, L"| Remove Records", -13, AutoSize},
    {L"Uninstall_Progress", TKind::Progress, L"Page_Uninstall", alNone, {17, 206, 423, 20}, NoMargins, 0, nullptr, 0, NoFlags},
    {L"Page_Success", TKind::Layout, L"Panels_Container", alClient, {0, 0, 458, 359}, NoMargins, PageSuccess, nullptr, 0, NoFlags},
    {L"FXLayout8", TKind::Layout, L"Page_Success", alTop, {0, 0, 458, 50}, NoMargins, 0, nullptr, 0, NoFlags},
    {L"FXIconView4", TKind::IconView, L"FXLayout8", alLeft, {0, 0, 45, 50}, NoMargins, 0, L"\uEA3A\uE73E", 0, NoFlags},
    {L"FXTextBox12", TKind::TextBox, L"FXLayout8", alClient, {45, 0, 413, 50}, NoMargins, 0, L"The application was successfully uninstalled", 24, Semibold},
    {L"FXTextBox13", TKind::TextBox, L"Page_Success", alTop, {0, 55, 458, 69}, {0, 5, 0, 0}, 0, L"The application has been successfully removed from your computer! You may now close this window", 24, WordWrap | GrowsToText},
    {L"Page_Processes", TKind::Layout, L"Panels_Container", alClient, {0, 0, 458, 359}, NoMargins, PageProcesses, nullptr, 0, NoFlags},
    {L"FXLayout5", TKind::Layout, L"Page_Processes", alTop, {0, 0, 458, 50}, NoMargins, 0, nullptr, 0, NoFlags},
    {L"FXIconView2", TKind::IconView, L"FXLayout5", alLeft, {0, 0, 45, 50}, NoMargins, 0, L"\uF259", 0, NoFlags},
    {L"FXTextBox4", TKind::TextBox, L"FXLayout5", alClient, {45, 0, 413, 50}, NoMargins, 0, L"The following processes need to be closed", 24, Semibold},
    {L"FXTextBox10", TKind::TextBox, L"Page_Processes", alTop, {0, 55, 458, 69}, {0, 5, 0, 0}, 0, L"The following processes are interrupting the installation. Please save any work you may have, and close the applications.", 24, WordWrap | GrowsToText},
    {L"Navigation_Terminate", TKind::Button, L"Page_Processes", alBottom, {125, 274, 208, 35}, {125, 0, 125, 50}, 5, L"Terminate All", 21, NoFlags},
    {L"Process_Names", TKind::StringsList, L"Page_Processes", alClient, {10, 134, 438, 130}, {10, 10, 10, 10}, 0, L"application.exe", 22, NoFlags},
    {L"Page_Error", TKind::Layout, L"Panels_Container", alClient, {0, 0, 458, 359}, NoMargins, PageError, nullptr, 0, NoFlags},
    {L"FXLayout7", TKind::Layout, L"Page_Error", alTop, {0, 0, 458, 50}, NoMargins, 0, nullptr, 0, NoFlags},
    {L"FXIconView1", TKind::IconView, L"FXLayout7", alLeft, {0, 0, 45, 50}, NoMargins, 0, L"\uEA39", 0, NoFlags},
    {L"FXTextBox1", TKind::TextBox, L"FXLayout7", alClient, {45, 0, 413, 50}, NoMargins, 0, L"The uninstallation process has failed", 24, Semibold},
    {L"FXTextBox14", TKind::TextBox, L"Page_Error", alTop, {0, 55, 458, 69}, {0, 5, 0, 0}, 0, L"Try checking if any of the files are open and close them if they are. Than retry the uninstall process. If that still doesn't work, please restart your computer and try again.", 24, WordWrap | GrowsToText},
    {L"Page_Welcome", TKind::Layout, L"Panels_Container", alClient, {0, 0, 458, 359}, NoMargins, PageWelcome, nullptr, 0, NoFlags},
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

std::wstring WithProductName(const std::wstring& Pattern, const std::wstring& Name) {
    const std::size_t At = Pattern.find(L"%S");
    if (At == std::wstring::npos)
        return Pattern;
    return Pattern.substr(0, At) + Name + Pattern.substr(At + 2);
}

// Drawn larger than its pixels, a picture looks soft: above 96 DPI the one of twice the size
// is drawn down instead.
std::wstring PictureForScreen(const wchar_t* Resource) {
    tesk::TClientDc Screen(nullptr);
    const int Dpi = Screen.Dc() ? GetDeviceCaps(Screen.Dc(), LOGPIXELSY) : USER_DEFAULT_SCREEN_DPI;
    return Dpi > USER_DEFAULT_SCREEN_DPI ? std::wstring(Resource) + L"_2X" : std::wstring(Resource);
}

// A picture linked into the program; tests run without it and show none.
void LoadPicture(CImage& Image, const wchar_t* Resource) {
    HMODULE Module = GetModuleHandleW(nullptr);
    const std::wstring Name = PictureForScreen(Resource);
    if (FindResourceW(Module, Name.c_str(), RT_RCDATA) == nullptr)
        return;
    Image.GetPicture().LoadFromResourceName(Module, Name);
}

void SetGlyphs(FXIconSelect& Icon, const wchar_t* Glyphs) {
    Icon.SetTo(FXIconType::SegoeIcon, true);
    Icon.SetSelectSegoe(Glyphs);
}

void ApplyFont(platform::TFont& Font, const TComponentRow& Row) {
    Font.SetName((Row.Flags & Semibold) != 0 ? SemiboldFontName : TextFontName);
    if (Row.FontHeight != 0)
        Font.SetHeight(Row.FontHeight);
}

platform::TControl* CreateComponent(TUninstaller& Form, const TComponentRow& Row) {
    switch (Row.Kind) {
    case TKind::TitleBar:
        return platform::Create<FXTitleBarPanel>(&Form);
    case TKind::Image: {
        auto* Image = platform::Create<CImage>(&Form);
        Image->SetDrawMode(TDrawMode::CenterFit);
        LoadPicture(*Image, Row.Text);
        return Image;
    }
    case TKind::Layout:
        return platform::Create<layout::FXLayout>(&Form);
    case TKind::Button: {
        auto* Button = platform::Create<FXButton>(&Form);
        Button->SetText(Row.Text);
        Button->SetLineWidth(3);
        Button->GetImage()->SetEnabled(false);
        return Button;
    }
    case TKind::TextBox: {
        auto* Box = platform::Create<FXTextBox>(&Form);
        Box->SetText(Row.Text);
        Box->SetWordWrap((Row.Flags & WordWrap) != 0);
        if ((Row.Flags & CentredText) != 0)
            Box->SetLayoutHorizontal(FXLayout::Center);
        if ((Row.Flags & TopText) != 0)
            Box->SetLayoutVertical(FXLayout::Beginning);
        Box->SetAutoSize((Row.Flags & AutoSize) != 0);
        return Box;
    }
    case TKind::CheckBox: {
        auto* Box = platform::Create<FXCheckBox>(&Form);
        Box->SetText(Row.Text);
        Box->SetChecked(true);
        Box->GetImage()->SetEnabled(false);
        Box->SetImageScale(1.5f);
        Box->IconFont().SetName(CheckFontName);
        Box->IconFont().SetHeight(-21);
        Box->SetAutomaticCursorPointer(false);
        return Box;
    }
    case TKind::IconView: {
        auto* View = platform::Create<FXIconView>(&Form);
        SetGlyphs(*View->GetImage(), Row.Text);
        return View;
    }
    case TKind::StringsList: {
        auto* List = platform::Create<FXLinearStringsList>(&Form);
        List->SetItems({Row.Text});
        List->SetItemWidth(150);
        List->GetItemMargins()->SetAround(5);
        List->SetWrap(true);
        List->SetSpacingRow(8);
        List->SetSpacingColumn(8);
        List->SetCanDeselect(true);
        List->SetNoOutOfBoundsDraw(true);
        return List;
    }
    case TKind::Progress: {
        auto* Bar = platform::Create<FXProgress>(&Form);
        Bar->SetValue(0);
        return Bar;
    }
    }
    return nullptr;
}

void PlaceComponent(platform::TControl& Control, platform::TWinControl& Parent,
                    const TComponentRow& Row) {
    Control.SetParent(&Parent);
    Control.SetBounds(Row.Place.Left, Row.Place.Top, Row.Place.Width, Row.Place.Height);
    const TSides& M = Row.Margins;
    if (auto* FX = dynamic_cast<FXWindowsControl*>(&Control)) {
        FXSideValues* Margins = FX->GetMarginsFill();
        Margins->SetLeft(M.Left);
        Margins->SetTop(M.Top);
        Margins->SetRight(M.Right);
        Margins->SetBottom(M.Bottom);
        ApplyFont(FX->TextFont(), Row);
    } else if (M.Left != 0 || M.Top != 0 || M.Right != 0 || M.Bottom != 0) {
        Control.GetMargins()->SetBounds(M.Left, M.Top, M.Right, M.Bottom);
        Control.SetAlignWithMargins(true);
    }
    Control.SetAlign(Row.Align);
    // A description cut off is worse than a page a little lower: the longer ones wrap to more
    // lines than their box holds in some faces.
    if ((Row.Flags & GrowsToText) != 0) {
        Control.GetConstraints()->SetMinHeight(Row.Place.Height);
        static_cast<FXTextBox&>(Control).SetAutoSize(true);
    }
}

template <typename T>
T* Find(const TUninstaller& Form, const wchar_t* Name) {
    return dynamic_cast<T*>(Form.FindComponent(Name));
}

} // namespace

TUninstaller::TUninstaller(platform::TComponent* AOwner) : FXForm(AOwner) {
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
    OnCloseQuery = [this](platform::TPersistent* Sender, bool& CanClose) {
        FormCloseQuery(Sender, CanClose);
    };
    OnClose = [this](platform::TPersistent*, platform::TCloseAction&) { FClosed = true; };
}

TUninstaller::~TUninstaller() {
    // A slide still running must not write Left into pages being freed.
    if (PanelAnimate)
        PanelAnimate->Stop();
    if (UninstallTick)
        UninstallTick->SetEnabled(false);
    if (TheWizard == this)
        TheWizard = nullptr;
}

void TUninstaller::BuildComponents() {
    for (const TComponentRow& Row : WindowComponents) {
        platform::TControl* Control = CreateComponent(*this, Row);
        Control->SetName(Row.Name);
        Control->SetTag(Row.Tag);
        platform::TWinControl* Parent =
            Row.Parent ? Find<platform::TWinControl>(*this, Row.Parent) : this;
        PlaceComponent(*Control, *Parent, Row);
    }

    UninstallTick = platform::Create<platform::TTimer>(this);
    UninstallTick->SetName(L"UninstallTick");
    UninstallTick->SetEnabled(false);
    UninstallTick->SetInterval(UninstallTickMs);
    UninstallTick->OnTimer = [this](platform::TPersistent* Sender) { UninstallTickTimer(Sender); };

    PanelAnimate = platform::Create<FXIntAnim>(this);
    PanelAnimate->SetName(L"PanelAnimate");
    PanelAnimate->SetDuration(SlideSeconds);
    PanelAnimate->SetKind(FXAnimationKind::ReverseExpo);
    PanelAnimate->SetLatencyAdjustments(true);
    PanelAnimate->SetStartFromCurrent(true);
    PanelAnimate->SetPropertyName(L"Left");
    PanelAnimate->SetStartValue(0);
    PanelAnimate->SetEndValue(0);
    PanelAnimate->OnStart = [this](platform::TPersistent* Sender) { PanelAnimateStart(Sender); };
    PanelAnimate->OnFinish = [this](platform::TPersistent* Sender) { PanelAnimateFinish(Sender); };
}

void TUninstaller::BindComponents() {
    Navigation_Next = Find<FXButton>(*this, L"Navigation_Next");
    Navigation_Terminate = Find<FXButton>(*this, L"Navigation_Terminate");
    Panels_Container = Find<layout::FXLayout>(*this, L"Panels_Container");
    Option_RemoveProgramData = Find<FXCheckBox>(*this, L"Option_RemoveProgramData");
    Process_Names = Find<FXLinearStringsList>(*this, L"Process_Names");
    Uninstall_Progress = Find<FXProgress>(*this, L"Uninstall_Progress");
    // The only button of the window with an icon.
    SetGlyphs(*Navigation_Terminate->GetImage(), L"\uEA39");
    Navigation_Next->SetDefault(true);
    Navigation_Next->OnClick = [this](platform::TPersistent* Sender) { NavClicker(Sender); };
    Navigation_Terminate->OnClick = [this](platform::TPersistent* Sender) {
        Navigation_TerminateClick(Sender);
    };
}

void TUninstaller::WndProc(platform::TMessage& Message) {
    // Enter that no control took presses the default button, as in a dialog.
    if (Message.Msg == WM_KEYDOWN && Message.WParam == VK_RETURN && Navigation_Next->GetVisible() &&
        Navigation_Next->GetEnabled()) {
        NavClicker(Navigation_Next);
        Message.Result = 0;
        return;
    }
    FXForm::WndProc(Message);
}

void TUninstaller::FormCreate(platform::TPersistent*) {
    SetCaption(WithProductName(FormCaption, AppInfo.AppName));
    Find<FXTextBox>(*this, L"Program_title")
        ->SetText(WithProductName(L"Welcome to %S uninstaller", AppInfo.AppName));
    Option_RemoveProgramData->SetVisible(tesk::FolderExists(AppInfo.AppDataPath));
    Option_RemoveProgramData->SetChecked(AppInfo.RemoveProgramData);
    ShowPage(StartPage);
}

void TUninstaller::FormCloseQuery(platform::TPersistent*, bool& CanClose) {
    CanClose = true;
    // Whatever closes the window from here on has already been asked for.
    FClosing = true;
    if (PanelAnimate)
        PanelAnimate->Stop();
    if (!Finishing)
        FinishApplication();
}

void TUninstaller::NavClicker(platform::TPersistent* Sender) {
    auto* Component = dynamic_cast<platform::TComponent*>(Sender);
    if (Component && Component->GetTag() == NextButtonTag)
        NavigateNext();
}

void TUninstaller::NavigateNext() {
    ShowPage(NextPage(CurrentPage));
}

std::uint8_t TUninstaller::NextPage(std::uint8_t Current) {
    switch (Current) {
    case PageWelcome:
        return PageUninstall;
    case PageProcesses:
        return ProductRunning() ? PageNone : PageUninstall;
    case PageSuccess:
    case PageError:
        CloseAfterFinish = true;
        FinishIfCloseRequested();
        return PageNone;
    default:
        return static_cast<std::uint8_t>(Current + 1);
    }
}

void TUninstaller::ShowPage(std::uint8_t Page) {
    // Asked again for the page on screen: nothing to slide in.
    if (Page == PageNone || Page == CurrentPage || FClosing)
        return;
    if (Page == PageUninstall && ProductRunning()) {
        Process_Names->SetItems({ProductExecutableName()});
        ShowPage(PageProcesses);
        return;
    }
    if (Page == PageWelcome)
        Option_RemoveProgramData->SetChecked(AppInfo.RemoveProgramData);
    if (Page == PageUninstall) {
        AppInfo.RemoveProgramData = Option_RemoveProgramData->GetChecked();
        UninstallTick->SetEnabled(true);
    }
    platform::TWinControl* Leaving = nullptr;
    platform::TWinControl* Showing = nullptr;
    for (platform::TControl* Child : Panels_Container->ControlList()) {
        auto* Windowed = dynamic_cast<platform::TWinControl*>(Child);
        if (!Windowed)
            continue;
        if (Windowed->GetTag() == CurrentPage)
            Leaving = Windowed;
        else if (Windowed->GetTag() == Page)
            Showing = Windowed;
        else
            Windowed->Hide();
    }
    CurrentPage = Page;
    const unsigned Bit = 1u << Page;
    Navigation_Next->SetVisible((NextVisiblePages & Bit) != 0);
    Navigation_Next->SetText((NextClosePages & Bit) != 0       ? L"Close"
                             : (NextUninstallPages & Bit) != 0 ? L"Uninstall"
                                                               : L"Next");
    if (Showing)
        AnimatePage(Showing, Leaving);
}

void TUninstaller::AnimatePage(platform::TWinControl* NewPage, platform::TWinControl* OldPage) {
    NewPage->BringToFront();
    if (auto* Layout = dynamic_cast<layout::FXLayout*>(NewPage))
        Layout->GetPaddingFill()->SetAround(5);
    NewPage->SetAlign(TAlign::alNone);
    NewPage->SetBounds(Panels_Container->GetWidth(), 0, Panels_Container->GetWidth(),
                       Panels_Container->GetHeight());
    NewPage->Show();
    PanelAnimate->SetTag(reinterpret_cast<long long>(OldPage));
    // Before the slide, so that a second click cannot navigate again meanwhile.
    Navigation_Next->SetEnabled(false);
    PanelAnimate->SetComponent(NewPage);
    PanelAnimate->Start();
}

void TUninstaller::PanelAnimateStart(platform::TPersistent*) {
    Navigation_Next->SetEnabled(false);
}

void TUninstaller::PanelAnimateFinish(platform::TPersistent*) {
    Navigation_Next->SetEnabled(true);
    if (auto* Page = dynamic_cast<platform::TControl*>(PanelAnimate->GetComponent()))
        Page->SetAlign(TAlign::alClient);
    if (auto* OldPage = reinterpret_cast<platform::TControl*>(PanelAnimate->GetTag()))
        OldPage->Hide();
}

bool TUninstaller::ProductRunning() {
    const std::vector<tesk::TProcess> Copies = RunningProductCopies();
    if (Copies.empty())
        return false;
    RunningProcess = Copies.front();
    return true;
}

void TUninstaller::Navigation_TerminateClick(platform::TPersistent*) {
    for (const tesk::TProcess& Process : RunningProductCopies())
        Process.KillProcess();
}

void TUninstaller::UninstallFinished() {
    UninstallTick->SetEnabled(false);
    if (GetVisible())
        ShowPage(UninstallError ? PageError : PageSuccess);
    if (CloseAfterFinish)
        PostClose();
}

void TUninstaller::UninstallTickTimer(platform::TPersistent*) {
    // Stopped while a step runs: a message raised inside it must not let the next one in.
    UninstallTick->SetEnabled(false);
    Uninstall_Progress->SetValue(
        static_cast<FXPercent>(std::lround(static_cast<double>(StepIndex) / 3.0 * 100.0)));
    ++StepIndex;
    if (StepIndex > 3 || UninstallError) {
        // A failed step keeps what the later ones would remove, the record above all.
        UninstallFinished();
        return;
    }
    UninstallStep(StepIndex);
    if (!FClosing)
        UninstallTick->SetEnabled(true);
}

void TUninstaller::PostClose() {
    if (FClosing)
        return;
    FClosing = true;
    platform::Application().PostCall([] {
        if (TheWizard)
            TheWizard->Close();
    });
}

bool WizardShown() {
    return TheWizard != nullptr && TheWizard->HandleAllocated() && TheWizard->GetVisible();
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

void RunWizard() {
    platform::TApplication& App = platform::Application();
    App.Initialize();
    TUninstaller* Form = nullptr;
    {
        platform::TLoadingScope Loading(App);
        Form = platform::Create<TUninstaller>(&App);
    }
    Form->FormCreate(Form);
    Form->Show();
    // Until the window has closed; the form is not the application's main form, so a run
    // inside a test process leaves the application able to go on.
    while (!Form->Closed() && App.HandleMessage()) {
    }
    Form->Release();
}

} // namespace uninstaller
