/*
 * Sizes, builds and runs modal dialogs and turns the click into an answer. ExecuteDialog fixes the
 * order: resolve the parent, build, show, free. The derived BuildForm methods first call the one
 * they extend and then add their controls: the window, the button footer, title and text, the
 * icon. The window is sized from GetContentBounds before those controls exist, so measuring and
 * building must agree on gaps. FOverflow passes the height the screen lacks on to the text, which
 * is cut to fit. The clicked index lives in the dialog object, so Execute can read it after the
 * window is gone.
 */
#include "toolkit/forms/dialogs.h"

#include "platform/application.h"
#include "syslib/win_handles.h"
#include "toolkit/controls/button.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/standard_icon.h"
#include "toolkit/controls/text_box.h"
#include "toolkit/drawing/graphics.h"
#include "toolkit/theme/theme_manager.h"

#include <algorithm>
#include <cmath>

namespace quill {

using platform::TMsgDlgBtn;
using platform::TSize;

namespace {

// The text may widen the body in steps of TextWidthStep until it reaches MaxTextWidth.
constexpr int MaxTextWidth = 1000;
constexpr int TextWidthStep = 50;
constexpr int TitleGap = 8;
constexpr int BodyGap = 25;
constexpr int TitlebarHeight = 35;
constexpr wchar_t Ellipsis[] = L"\x2026";

// A memory DC with one font selected, for measuring without a window.
class TMeasureDC {
public:
    explicit TMeasureDC(platform::TFont& Font) : FDC(nullptr), FFont(FDC.Dc(), Font.GetHandle()) {}
    HDC Handle() const { return FDC.Dc(); }
    TSize Extent(const std::wstring& Text) const {
        SIZE S{};
        GetTextExtentPoint32W(FDC.Dc(), Text.c_str(), static_cast<int>(Text.size()), &S);
        return {S.cx, S.cy};
    }

private:
    // The order of these two matters: members are built in order of declaration and destroyed in
    // reverse, so the font selection begins and ends while the DC exists.
    tesk::TMemoryDc FDC;
    tesk::TSelectObject FFont;
};

// Without a theme manager the font keeps the values it came with.
void LoadFormFont(platform::TFont& Font) {
    if (ThemeManager) {
        Font.SetName(ThemeManager->GetFormFont());
        Font.SetHeight(ThemeManager->GetFormFontHeight());
    }
}

// The work area of the monitor the dialog will stand on, in the dialog's own units.
RECT WorkAreaFor(platform::TForm* Parent) {
    // A parent that has no window yet cannot name a monitor, so the primary one is used.
    HMONITOR Monitor = Parent && Parent->HandleAllocated()
                           ? MonitorFromWindow(Parent->Handle(), MONITOR_DEFAULTTONEAREST)
                           : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO Info{};
    // GetMonitorInfoW fails unless the structure's size is filled in beforehand.
    Info.cbSize = sizeof(Info);
    if (!GetMonitorInfoW(Monitor, &Info))
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &Info.rcWork, 0);
    return Info.rcWork;
}

int DesignUnits(int Pixels) {
    HDC Screen = GetDC(nullptr);
    const int Dpi = Screen ? GetDeviceCaps(Screen, LOGPIXELSY) : USER_DEFAULT_SCREEN_DPI;
    if (Screen)
        ReleaseDC(nullptr, Screen);
    // At 144 dpi 1040 pixels become 1040 * 96 / 144 = 693 units. A missing screen DC or a zero dpi
    // counts as 96, which leaves the number unchanged.
    return MulDiv(Pixels, USER_DEFAULT_SCREEN_DPI, Dpi > 0 ? Dpi : USER_DEFAULT_SCREEN_DPI);
}

FXStandardIconType IconOf(FXDialogKind Kind) {
    switch (Kind) {
    case FXDialogKind::Information:
        return FXStandardIconType::Information;
    case FXDialogKind::Error:
        return FXStandardIconType::Error;
    case FXDialogKind::Question:
        return FXStandardIconType::Question;
    case FXDialogKind::Success:
        return FXStandardIconType::Checkmark;
    case FXDialogKind::Warning:
        return FXStandardIconType::Warning;
    case FXDialogKind::Star:
        return FXStandardIconType::Star;
    default:
        return FXStandardIconType::None;
    }
}

// Execute walks this list, so it sets the order of the buttons on screen, however the caller's set
// was put together.
constexpr TMsgDlgBtn AllButtons[] = {
    TMsgDlgBtn::mbYes,     TMsgDlgBtn::mbNo,       TMsgDlgBtn::mbOK,     TMsgDlgBtn::mbCancel,
    TMsgDlgBtn::mbAbort,   TMsgDlgBtn::mbRetry,    TMsgDlgBtn::mbIgnore, TMsgDlgBtn::mbAll,
    TMsgDlgBtn::mbNoToAll, TMsgDlgBtn::mbYesToAll, TMsgDlgBtn::mbHelp,   TMsgDlgBtn::mbClose};

// The shown window, its title and its message are marked and the texts are the boxes' window
// texts, so that tools reading windows (screen readers, test answerers) find what it says.
// Without a caption of its own the window is named by its heading, as the taskbar and Alt+Tab
// show it; the strip keeps drawing the caption alone.
void MarkTexts(FXDialogComponentForm& Form, FXTextBox* Title, FXTextBox* Message) {
    // Title or Message is null when the dialog has no such text; such a box is skipped, as is one
    // without a window.
    const auto Mark = [](FXTextBox* Box, const wchar_t* Prop, bool On) {
        if (!Box || !Box->HandleAllocated())
            return;
        if (!On) {
            RemovePropW(Box->Handle(), Prop);
            return;
        }
        SetPropW(Box->Handle(), Prop, reinterpret_cast<HANDLE>(1));
        SetWindowTextW(Box->Handle(), Box->GetText().c_str());
    };
    // The handlers are stored in the form they refer to, so the reference lasts as long as they
    // do. The box pointers are copied because the parameters end with this call.
    Form.OnShow = [=, &Form](platform::TPersistent*) {
        if (Title && Form.GetCaption().empty())
            SetWindowTextW(Form.Handle(), Title->GetText().c_str());
        Mark(Title, DialogTitleProp, true);
        Mark(Message, DialogMessageProp, true);
        // The form is marked last and unmarked first, so a tool that finds the marked window finds
        // its texts marked as well.
        SetPropW(Form.Handle(), DialogWindowProp, reinterpret_cast<HANDLE>(1));
    };
    Form.OnHide = [=, &Form](platform::TPersistent*) {
        RemovePropW(Form.Handle(), DialogWindowProp);
        Mark(Title, DialogTitleProp, false);
        Mark(Message, DialogMessageProp, false);
    };
}

} // namespace

const TButtonLabelsArray& DefaultButtonLabels() {
    // Indexed by the ordinal of TMsgDlgBtn, like the results in ModalResultOf; a change to the
    // enumeration's order has to be made in both tables.
    static const TButtonLabelsArray Labels = {L"Yes",       L"No",         L"Ok",     L"Cancel",
                                              L"Abort",     L"Retry",      L"Ignore", L"All",
                                              L"No to All", L"Yes to All", L"Help",   L"Close"};
    return Labels;
}

platform::TModalResult ModalResultOf(TMsgDlgBtn Button) {
    using namespace platform;
    static constexpr TModalResult Results[] = {mrYes,     mrNo,       mrOk,     mrCancel,
                                               mrAbort,   mrRetry,    mrIgnore, mrAll,
                                               mrNoToAll, mrYesToAll, mrHelp,   mrClose};
    // As unsigned a negative ordinal becomes a huge one, so the one comparison below rejects both
    // ends of the range.
    const auto Index = static_cast<unsigned>(Button);
    return Index < std::size(Results) ? Results[Index] : mrNone;
}

// ---- the window ----

FXDialogComponentForm::FXDialogComponentForm(platform::TComponent* AOwner, FXBaseDialog* ADialog)
    : FXDialogForm(AOwner), FDialog(ADialog) {}

void FXDialogComponentForm::WndProc(platform::TMessage& Message) {
    FXDialogForm::WndProc(Message);
    // A press on the form's own surface is passed on as a press on the caption, which lets the
    // user drag the dialog by its body. Capture has to be released first, or the system's move
    // loop does not get the mouse. The handle is tested because the inherited handling has already
    // run and may have closed the window.
    if (Message.Msg == WM_LBUTTONDOWN && HandleAllocated()) {
        ReleaseCapture();
        SendMessageW(Handle(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
    }
}

// ---- base ----

FXBaseDialog::FXBaseDialog() = default;

FXBaseDialog::FXBaseDialog(platform::TForm* AParent) : FParent(AParent) {}

FXBaseDialog::~FXBaseDialog() {
    FreeForm();
}

// The guard frees the form on an exception as well as on a normal return, and does so after
// AfterShow. A parent destroyed during the run may have taken the form along, so FForm can be
// stale once ShowForm returns; FFormLife tells.
void FXBaseDialog::ExecuteDialog() {
    struct TCleanUp {
        FXBaseDialog& Dialog;
        ~TCleanUp() {
            Dialog.FreeForm();
            Dialog.FActualParent = nullptr;
        }
    } CleanUp{*this};
    ResolveParent();
    BuildForm();
    if (OnBuilt)
        OnBuilt(*FForm);
    ShowForm();
    AfterShow();
}

// An explicit parent wins over the flags. GetParentActive is tried before GetParentMain and does
// not fall through to it: if the active window is no form, the dialog has no parent.
void FXBaseDialog::ResolveParent() {
    FActualParent = FParent;
    if (FActualParent)
        return;
    if (FFlags.Contains(FXDialogFlag::GetParentActive))
        FActualParent =
            dynamic_cast<platform::TForm*>(platform::TWinControl::FromHandle(GetActiveWindow()));
    else if (FFlags.Contains(FXDialogFlag::GetParentMain))
        FActualParent = platform::Application().GetMainForm();
}

void FXBaseDialog::BuildForm() {
    // With a parent the form belongs to it as a component, otherwise to FOwnedForm. FreeForm
    // depends on this split: FOwnedForm is set just in the second case.
    if (FActualParent) {
        FForm = platform::Create<FXDialogComponentForm>(FActualParent, this);
    } else {
        FOwnedForm = std::make_unique<FXDialogComponentForm>(nullptr, this);
        FForm = FOwnedForm.get();
    }
    // Taken at once, so that FreeForm can tell a living form from one that went with its parent.
    FFormLife = FForm->Liveness();
    FForm->SetCaption(FFormCaption);
    FForm->SetBackgroundColor(FXBackgroundColor::Content);

    TCustomTitleBar& Bar = FForm->CustomTitleBar();
    Bar.ShowIcon = FTitlebarIcon;
    Bar.SystemHeight = false;
    Bar.Height = TitlebarHeight;
    if (TCustomTitleBarPanel* Panel = FForm->TitleBarControl())
        Panel->SetHeight(TitlebarHeight);
    FForm->SetBorderIcons(FTitlebarClose ? platform::TBorderIcons{platform::biSystemMenu} : 0u);
    FForm->SetBorderStyle(platform::TFormBorderStyle::bsSingle);

    FForm->SetAutoMoveParent(FFlags.Contains(FXDialogFlag::MoveParent));
    FForm->SetAutoSmoke(FFlags.Contains(FXDialogFlag::ParentSmoke));
    FForm->SetAutoCenter(FFlags.Contains(FXDialogFlag::ParentCenter));
    // This position counts only without ParentCenter, because with automatic centring on ShowModal
    // chooses the position itself.
    if (!FFlags.Contains(FXDialogFlag::ParentCenter) && FFlags.Contains(FXDialogFlag::ScreenCenter))
        FForm->SetPosition(platform::TPosition::poScreenCenter);

    // A virtual call that measures the derived dialog's texts and buttons; it also sets
    // FMeasuredTextHeight, which the text layer needs later.
    FActualClient = GetContentBounds();
    const int Titlebar = FForm->GetTitlebarHeight();
    // The offset of the contents serves as the margin on both sides: contents of 400 x 150 at (20,
    // 20) under a title bar of 35 need a client area of 440 x 225.
    int ClientHeight = FActualClient.Height() + 2 * FActualClient.Top + Titlebar;
    const int ClientWidth = 2 * FActualClient.Left + FActualClient.Width();
    // Never taller than the screen's work area: what does not fit is taken off the body.
    const RECT Work = WorkAreaFor(FActualParent);
    const int Frame = FForm->GetHeight() - FForm->GetClientRect().Height();
    const int Room = DesignUnits(Work.bottom - Work.top) - std::max(Frame, 0);
    // A client height of 900 with room for 840 gives an overflow of 60. The window shrinks by it
    // here, and FXHeaderedDialog::BuildForm takes it off the message.
    FOverflow = std::max(ClientHeight - Room, 0);
    ClientHeight -= FOverflow;
    FForm->SetClientSize(ClientWidth, ClientHeight);

    // From here on the contents are in form coordinates, below the title bar. FUnusedContents
    // starts as the whole area and loses height from the top as controls are placed.
    FActualContents = FActualClient.Offset((FForm->GetWidth() - ClientWidth) / 2, Titlebar);
    FUnusedContents = FActualContents;
}

platform::TModalResult FXBaseDialog::ShowForm() {
    return FForm->ShowModal();
}

void FXBaseDialog::FreeForm() {
    // A parent freed during the run took the window with it.
    if (FOwnedForm)
        FOwnedForm.reset();
    else if (FForm && FFormLife.Alive())
        FForm->GetOwner()->FreeComponent(FForm);
    // A second call, such as the destructor's after a finished run, then finds nothing to free.
    FForm = nullptr;
}

// The least width of a dialog's contents; the derived dialogs widen it and supply the height.
TSize FXBaseDialog::GetContentSize() {
    return {400, 0};
}

TRect FXBaseDialog::GetContentBounds() {
    const TSize Size = GetContentSize();
    TRect R{0, 0, Size.cx, Size.cy};
    R = R.Offset(FContentPadding.cx, FContentPadding.cy);
    return R;
}

// ---- buttons ----

void FXButtonedDialog::AddButton(const std::wstring& Text, const std::wstring& FontIcon,
                                 bool Highlighed, int Tag) {
    FButtons.push_back({Text, FontIcon, Highlighed, Tag});
}

// An index outside the list is ignored.
void FXButtonedDialog::RemoveButton(int Index) {
    if (Index >= 0 && Index < ButtonCount())
        FButtons.erase(FButtons.begin() + Index);
}

// With dynamic sizing FButtonWidth is the minimum rather than the width. A 60 wide caption with an
// icon and a text height of 16 needs 60 + 20 + 25 = 105, without an icon 80. The index must be
// valid, as at() throws otherwise.
int FXButtonedDialog::ButtonWidthOf(int Index) {
    if (!FButtonDynamicSizing)
        return FButtonWidth;
    platform::TFont Font;
    LoadFormFont(Font);
    TMeasureDC DC(Font);
    const FXDialogButtonInfo& Info = FButtons.at(Index);
    int W = DC.Extent(Info.Text).cx;
    if (!Info.FontIcon.empty())
        W += static_cast<int>(std::lrint(1.25 * DC.Extent(L"Aa.").cy)) + 25;
    else
        W += 20;
    return std::max(W, FButtonWidth);
}

int FXButtonedDialog::ButtonsWidth() {
    // A gap after each button and one before the first: three buttons of 100 with a spacing of 10
    // take 340.
    if (!FButtonDynamicSizing)
        return (FButtonWidth + FButtonSpacing) * ButtonCount() + FButtonSpacing;
    int Sum = 0;
    for (int I = 0; I < ButtonCount(); ++I)
        Sum += ButtonWidthOf(I) + FButtonSpacing;
    return Sum;
}

TSize FXButtonedDialog::GetBodySize() {
    return {ButtonsWidth(), 0};
}

// The footer and the body share the width, so the wider one decides, while their heights add up.
TSize FXButtonedDialog::GetContentSize() {
    TSize Size = FXBaseDialog::GetContentSize();
    if (!FButtons.empty()) {
        Size.cx = std::max(Size.cx, ButtonsWidth());
        Size.cy = std::max(Size.cy, 2 * FButtonSpacing + FButtonHeight);
    }
    const TSize Body = GetBodySize();
    return {std::max(Size.cx, Body.cx), Size.cy + Body.cy};
}

// Both values are copied into the dialog object, where they outlast the window and its buttons.
void FXButtonedDialog::ButtonClicked(int Index) {
    FClickedButton = Index;
    FClickedButtonTag = FButtons.at(Index).Tag;
}

void FXButtonedDialog::HandleKey(WORD& Key) {
    if (Key == VK_ESCAPE) {
        // Closed without a click: the answer is the set's "no".
        Key = 0;
        // Ends the modal run with FClickedButton still at -1, which is how the Execute methods
        // recognise an answer given without a click.
        FForm->SetModalResult(platform::mrCancel);
    }
}

void FXButtonedDialog::BuildForm() {
    FXBaseDialog::BuildForm();
    // A dialog can be executed again: the answer of the previous run must not show through, and
    // the old control pointers belong to a form already freed.
    FClickedButton = -1;
    FButtonControls.clear();

    FPanelOfButtons = platform::Create<FXPanel>(FForm);
    FPanelOfButtons->SetParent(FForm);
    FPanelOfButtons->SetBackgroundColor(FXBackgroundColor::Background);
    // The same height that GetContentSize reserved; if the two differed, the footer would cover
    // the body or leave a gap.
    const int Height = 2 * FButtonSpacing + FButtonHeight;
    const TRect Client = FForm->GetClientRect();
    FPanelOfButtons->SetBounds(0, Client.Height() - Height, Client.Width(), Height);
    FPanelOfButtons->SetAlign(platform::TAlign::alBottom);

    for (int I = 0; I < ButtonCount(); ++I) {
        const FXDialogButtonInfo& Info = FButtons[I];
        auto* Button = platform::Create<FXButton>(FForm);
        Button->SetParent(FPanelOfButtons);
        Button->SetText(Info.Text);
        // The theme's face and height from the first frame, whatever the control's default.
        LoadFormFont(Button->TextFont());
        if (!Info.FontIcon.empty()) {
            Button->GetImage()->SetIconType(FXIconType::SegoeIcon);
            Button->GetImage()->SetSelectSegoe(Info.FontIcon);
        }
        if (Info.Highlight)
            Button->SetButtonKind(FXButtonKind::Accent);
        Button->SetDefault(I == FButtonDefault);
        Button->SetCancel(I == FButtonCancel);
        Button->GetMarginsFill()->SetRight(FButtonSpacing);
        // The control's tag is the button's index, not the Tag given to AddButton; ButtonClicked
        // looks that one up by the index.
        Button->SetTag(I);
        // The same result on each button, as it merely ends the modal run. Which button it was is
        // known from FClickedButton.
        Button->SetModalResult(platform::mrClose);
        Button->OnClick = [this, Button](platform::TPersistent*) {
            ButtonClicked(static_cast<int>(Button->GetTag()));
        };
        Button->OnKeyDown = [this](platform::TPersistent*, WORD& Key, platform::TShiftState) {
            HandleKey(Key);
        };
        FButtonControls.push_back(Button);
    }
    // Placing comes after the loop because it reaches the controls by index and needs the full
    // list.
    PlaceButtons();

    FForm->OnKeyDown = [this](platform::TPersistent*, WORD& Key, platform::TShiftState) {
        // Escape is dealt with first and cleared, so it cannot match the test for Enter that
        // follows.
        HandleKey(Key);
        if (Key == VK_RETURN && FButtonDefault >= 0 && FButtonDefault < ButtonCount()) {
            Key = 0;
            FButtonControls[FButtonDefault]->Click();
        }
    };
    // The focus starts on the default button, so Enter presses it.
    if (FButtonDefault >= 0 && FButtonDefault < ButtonCount())
        FForm->SetActiveControl(FButtonControls[FButtonDefault]);
}

// Row is the buttons with a gap after each. Three of 100 with a spacing of 10 make 330; in a panel
// of 500, Ending starts them at 170, which leaves 10 at the right edge. Centred with fixed sizes
// they start at 500 - (500 - 340) / 2 - 330 = 90 and end at 410, with 90 free on either side.
void FXButtonedDialog::PlaceButtons() {
    const int Width = FPanelOfButtons->GetWidth();
    int Row = 0;
    for (int I = 0; I < ButtonCount(); ++I)
        Row += ButtonWidthOf(I) + FButtonSpacing;
    int X = FButtonSpacing;
    if (FButtonAlignment == FXLayout::Ending)
        X = Width - Row;
    else if (FButtonAlignment == FXLayout::Center)
        X = Width - (Width - ButtonsWidth()) / 2 - Row;
    for (int I = 0; I < ButtonCount(); ++I) {
        const int W = ButtonWidthOf(I);
        FButtonControls[I]->SetBounds(X, FButtonSpacing, W, FButtonHeight);
        X += W + FButtonSpacing;
    }
}

// ---- title and message ----

FXHeaderedDialog::FXHeaderedDialog() {
    InitFonts();
}

FXHeaderedDialog::FXHeaderedDialog(platform::TForm* AParent) : FXButtonedDialog(AParent) {
    InitFonts();
}

// Both constructors come through here, so the two fonts have their defaults before a caller can
// adjust them.
void FXHeaderedDialog::InitFonts() {
    FTitleFont.SetName(L"Segoe UI");
    FTitleFont.SetStyle(platform::TFontStyle::fsBold);
    FTitleFont.SetSize(14);
    FTitleFont.SetColor(0);
    FTextFont.SetName(L"Segoe UI");
    FTextFont.SetSize(11);
    FTextFont.SetColor(0);
}

// Starts from the width of the buttons and grows it for the title and the text. It also refreshes
// FMeasuredTextHeight, so it has to run before BuildForm places the message.
TSize FXHeaderedDialog::GetBodySize() {
    TSize Size = FXButtonedDialog::GetBodySize();
    FMeasuredTextHeight = 0;
    if (FTitle.empty() && FText.empty())
        return Size;
    if (!FTitle.empty()) {
        // The height comes from a fixed sample rather than the title, and counts one line. The
        // title's own width matters only where it exceeds the width so far.
        TMeasureDC DC(FTitleFont);
        Size.cy += DC.Extent(L"Abc.").cy + TitleGap;
        const int W = DC.Extent(FTitle).cx;
        if (W > Size.cx)
            Size.cx = std::min(W, MaxTextWidth);
    }
    if (!FText.empty()) {
        TMeasureDC DC(FTextFont);
        const int LineHeight = DC.Extent(L"Abc.").cy;
        const auto BlockHeight = [&](int Width) {
            const TRect Box{0, 0, Width, 0};
            return LineHeight * static_cast<int>(WrapTextLines(DC.Handle(), FText, Box).size());
        };
        int X = Size.cx;
        // Widens the box until the text is at most a third as high as it is wide. With lines of
        // 20, ten lines at 400 are 200 high against 133; nine at 450 are 180 against 150; eight at
        // 500 are 160 against 166, and the search stops.
        while (X < MaxTextWidth && BlockHeight(X) > X / 3)
            X += TextWidthStep;
        if (X != Size.cx)
            Size.cx = std::min(X, MaxTextWidth);
        // The lines as drawn may be taller than the sample line; the body takes the taller.
        const FXTextFlags Flags =
            TextBoxFlags(true, false, false, FXLayout::Beginning, FXLayout::Beginning);
        const int Drawn = MeasureTextRect(DC.Handle(), {0, 0, X, 0}, FText, Flags).Height();
        // Kept for BuildForm, which subtracts FOverflow from it to learn how high the message may
        // become.
        FMeasuredTextHeight = std::max(BlockHeight(X), Drawn);
        Size.cy += FMeasuredTextHeight;
    }
    Size.cy += BodyGap;
    return Size;
}

// Returns the text unchanged if it wraps to no more than Lines lines at Width. Otherwise the
// surplus lines go and the last one kept ends in an ellipsis. A count below one is treated as one.
std::wstring FXHeaderedDialog::CutText(int Width, int Lines) {
    TMeasureDC DC(FTextFont);
    std::vector<std::wstring> Wrapped = WrapTextLines(DC.Handle(), FText, {0, 0, Width, 0});
    const size_t Keep = static_cast<size_t>(std::max(Lines, 1));
    if (Wrapped.size() <= Keep)
        return FText;
    Wrapped.resize(Keep);
    std::wstring& Last = Wrapped.back();
    // Characters are dropped until the line fits together with the ellipsis. The test for an empty
    // line ends the loop when Width is too small even for the ellipsis alone.
    while (!Last.empty() && DC.Extent(Last + Ellipsis).cx > Width)
        Last.pop_back();
    Last += Ellipsis;
    std::wstring Result;
    for (const std::wstring& Line : Wrapped)
        Result += Line;
    return Result;
}

int FXHeaderedDialog::TextLineCount(int Width) {
    TMeasureDC DC(FTextFont);
    return static_cast<int>(WrapTextLines(DC.Handle(), FText, {0, 0, Width, 0}).size());
}

// The title and then the message are placed at the top of FUnusedContents, and each moves that top
// down by its own height, so the next control starts below it.
void FXHeaderedDialog::BuildForm() {
    FXButtonedDialog::BuildForm();
    if (FTitle.empty() && FText.empty())
        return;
    FXTextBox* TitleBox = nullptr;
    FXTextBox* MessageText = nullptr;
    if (!FTitle.empty()) {
        auto* Box = TitleBox = platform::Create<FXTextBox>(FForm);
        Box->SetParent(FForm);
        Box->TextFont().Assign(FTitleFont);
        Box->SetText(FTitle);
        Box->SetLeft(FUnusedContents.Left);
        Box->SetTop(FUnusedContents.Top);
        // The height has to be settled before it is read for the next control's position.
        Box->UpdateAutoSize();
        FUnusedContents.Top += Box->GetHeight() + TitleGap;
    }
    if (!FText.empty()) {
        const int Width = FUnusedContents.Width();
        auto* Box = MessageText = platform::Create<FXTextBox>(FForm);
        Box->SetParent(FForm);
        Box->TextFont().Assign(FTextFont);
        Box->SetWordWrap(true);
        Box->SetText(FText);
        // The width is set before the automatic sizing, because the height of wrapped text follows
        // from it.
        Box->SetBounds(FUnusedContents.Left, FUnusedContents.Top, Width, Box->GetHeight());
        Box->UpdateAutoSize();
        // Too long for the screen: cut, a line at a time, until it fits above the footer.
        const int Limit = FMeasuredTextHeight - FOverflow;
        if (FOverflow > 0 && Box->GetHeight() > Limit) {
            // A first guess in proportion to the height: 20 lines that are 400 high with a limit
            // of 300 give 20 * 300 / 400 + 1 = 16. The extra line starts the search slightly too
            // high, so that no more text is cut than needed; the loop then goes down one line at a
            // time, with a single line as its last try.
            int Lines = TextLineCount(Width) * Limit / std::max(Box->GetHeight(), 1) + 1;
            for (; Box->GetHeight() > Limit && Lines >= 1; --Lines) {
                Box->SetText(CutText(Width, Lines));
                Box->UpdateAutoSize();
            }
        }
        FUnusedContents.Top += Box->GetHeight();
    }
    MarkTexts(*FForm, TitleBox, MessageText);
    FUnusedContents.Top += BodyGap;
}

// ---- the standard-button dialog ----

int FXModalDialog::Execute() {
    // The list is rebuilt from FStandardButtons on each run; without this a second Execute would
    // show the buttons twice.
    ClearButtons();
    // The first of these in the set becomes the accented default button. Yes and No highlight Yes,
    // whereas No and Cancel highlight nothing and leave the dialog without a default.
    const TMsgDlgBtn HighlightOrder[] = {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbOK, TMsgDlgBtn::mbRetry,
                                         TMsgDlgBtn::mbAll, TMsgDlgBtn::mbYesToAll};
    int Highlighted = -1;
    for (TMsgDlgBtn B : HighlightOrder)
        if (FStandardButtons.Contains(B)) {
            Highlighted = static_cast<int>(B);
            break;
        }
    // Closing without a click, or Escape, answers as this button would.
    const TMsgDlgBtn NoOrder[] = {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbClose};
    int NoButton = -1;
    for (TMsgDlgBtn B : NoOrder)
        if (FStandardButtons.Contains(B)) {
            NoButton = static_cast<int>(B);
            break;
        }
    FButtonDefault = -1;
    FButtonCancel = -1;
    for (TMsgDlgBtn B : AllButtons) {
        if (!FStandardButtons.Contains(B))
            continue;
        // The ordinal ties the tables together: it picks the label, and as the button's tag it is
        // turned into a modal result after the run.
        const int Ordinal = static_cast<int>(B);
        // ButtonCount() before the button is added is the index it is about to get.
        if (Ordinal == Highlighted)
            FButtonDefault = ButtonCount();
        if (Ordinal == NoButton)
            FButtonCancel = ButtonCount();
        AddButton(FButtonLabels[Ordinal], L"", Ordinal == Highlighted, Ordinal);
    }
    ExecuteDialog();
    // No click was made. Yes and No then answer mrNo, while a set of OK alone has no such button
    // and gives -1.
    if (FClickedButton < 0)
        return NoButton < 0 ? -1 : ModalResultOf(static_cast<TMsgDlgBtn>(NoButton));
    return ModalResultOf(static_cast<TMsgDlgBtn>(FClickedButtonTag));
}

// ---- the icon dialog ----

TSize FXIconDialog::GetBodySize() {
    const TSize Size = FXHeaderedDialog::GetBodySize();
    if (FKind == FXDialogKind::None)
        return Size;
    // Makes room for the icon and a gap of 10 beside the text, and keeps the body at least that
    // high when the text is short.
    return {Size.cx + FIconSize + 10, std::max(Size.cy, FIconSize + 10)};
}

TRect FXIconDialog::GetContentBounds() {
    TRect R = FXHeaderedDialog::GetContentBounds();
    // Moves the contents to the right of the icon. With a padding of 20 and an icon of 32 they
    // start at 62, and BuildForm steps back 42 to put the icon at 20.
    if (FKind != FXDialogKind::None)
        R = R.Offset(FIconSize + 10, 0);
    return R;
}

void FXIconDialog::BuildForm() {
    FXHeaderedDialog::BuildForm();
    if (FKind == FXDialogKind::None)
        return;
    auto* Icon = platform::Create<FXStandardIcon>(FForm);
    Icon->SetParent(FForm);
    Icon->SetSelectedIcon(IconOf(FKind));
    Icon->SetBounds(FActualContents.Left - FIconSize - 10, FActualContents.Top, FIconSize,
                    FIconSize);
}

// The answer is an index into the buttons, not a modal result as in FXModalDialog. Without a click
// it is the cancel button's index, or -1 if that is not a valid one.
int FXIconDialog::Execute() {
    ExecuteDialog();
    if (FClickedButton < 0)
        return FButtonCancel >= 0 && FButtonCancel < ButtonCount() ? FButtonCancel : -1;
    return FClickedButton;
}

// ---- routines ----

platform::TForm* GetActiveVisibleForm() {
    platform::TApplication& App = platform::Application();
    const HWND Active = GetActiveWindow();
    // Only forms that are direct components of the application are considered; when another window
    // is active the result is null, and the dialogs then look for a parent by their flags.
    for (int I = 0; I < App.ComponentCount(); ++I) {
        auto* Form = dynamic_cast<platform::TForm*>(App.Components(I));
        if (Form && Form->HandleAllocated() && Form->Handle() == Active && Form->GetVisible())
            return Form;
    }
    return nullptr;
}

// Returns the modal result of the button, or -1 when the dialog was closed without a click and the
// set has no Cancel, No or Close.
int ShowModalMessage(const std::wstring& Title, const std::wstring& Text,
                     platform::TMsgDlgButtons Buttons) {
    FXModalDialog Dialog(GetActiveVisibleForm());
    Dialog.SetTitle(Title);
    Dialog.SetText(Text);
    Dialog.SetButtons(Buttons);
    return Dialog.Execute();
}

void UseToolkitErrorDialogs() {
    // The handlers are stored in the theme manager, so it has to exist before this is called;
    // otherwise nothing is installed.
    if (!ThemeManager)
        return;
    ThemeManager->ErrorDialog = [](const std::wstring& Title, const std::wstring& Text,
                                   const std::vector<FXErrorDialogButton>& Buttons) {
        // The result is the index of the chosen button in Buttons, which is why the tags can all
        // be 0.
        FXIconDialog Dialog(GetActiveVisibleForm());
        Dialog.SetKind(FXDialogKind::Error);
        Dialog.SetTitle(Title);
        Dialog.SetText(Text);
        // The captions come from the caller, so the buttons grow to fit them.
        Dialog.SetButtonDynamicSizing(true);
        for (const FXErrorDialogButton& B : Buttons)
            Dialog.AddButton(B.Caption, B.Glyph ? std::wstring(1, B.Glyph) : L"", B.Highlighted, 0);
        // The first button is "Close": Escape and the close box answer with it.
        Dialog.SetButtonDefault(0);
        Dialog.SetButtonCancel(0);
        return Dialog.Execute();
    };
    ThemeManager->ConfirmDialog = [](const std::wstring& Title, const std::wstring& Text) {
        // Only a click on Yes confirms; Escape or the close box answers as No.
        return ShowModalMessage(Title, Text, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) ==
               platform::mrYes;
    };
}

} // namespace quill
