// Toolkit dialogs under Wine: layout figures, the answers of clicks, keys and closing, the
// parent's dimming and centring, the work-area limit, a parent freed during the run, and the
// theme manager's error dialog and halt question.

#include <windows.h>

#include <oleacc.h>

#include "platform/application.h"
#include "tests/win/ui_test_support.h"
#include "toolkit/controls/button.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/standard_icon.h"
#include "toolkit/controls/text_box.h"
#include "toolkit/forms/dialogs.h"
#include "toolkit/forms/form.h"
#include "toolkit/theme/theme_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace quill;
using platform::Create;
using platform::TMsgDlgBtn;
using testing_support::PumpUntil;

namespace {

// Reads the window's own DC, so it sees what is painted at that moment. The mask strips the high
// byte; a failed GetPixel, for example on a clipped point, returns CLR_INVALID and comes out as
// white.
COLORREF ClientPixel(HWND Wnd, int X, int Y) {
    HDC DC = GetDC(Wnd);
    COLORREF C = GetPixel(DC, X, Y);
    ReleaseDC(Wnd, DC);
    return C & 0xFFFFFF;
}

// Forces one of the two looks so that the system's own setting cannot change the expected colours;
// TearDown is what hands the choice back to Auto.
void SetTheme(bool Dark) {
    ThemeManager->SetDarkThemeMode(Dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
}

// Runs Act once the dialog's window is up and settled, from the modal loop.
class TAnswer {
public:
    // Must exist before Execute is called, because Execute blocks and the timer can tick only from
    // the loop inside it. The dialog is held by reference, so declare the answer after it.
    TAnswer(FXBaseDialog& Dialog, std::function<void(FXDialogComponentForm&)> Act)
        : FDialog(Dialog), FAct(std::move(Act)) {
        FTimer = platform::Application().StartTimer(30, [this] { Tick(); });
    }
    // Covers a run that ended before Act was due; otherwise a later tick would call into a
    // destroyed object.
    ~TAnswer() { platform::Application().StopTimer(FTimer); }

private:
    void Tick() {
        FXDialogComponentForm* Form = FDialog.Form();
        // The counter comes last in the condition, so ticks count only while the form exists and
        // is visible. Four such ticks return and the fifth acts, about 150 ms after the window is
        // up.
        if (!Form || !Form->GetVisible() || ++FTicks < 5)
            return;
        // Stopped before Act runs, since Act may end the dialog or pump messages and a second tick
        // must not answer again.
        platform::Application().StopTimer(FTimer);
        FAct(*Form);
    }
    FXBaseDialog& FDialog;
    std::function<void(FXDialogComponentForm&)> FAct;
    UINT_PTR FTimer = 0;
    int FTicks = 0;
};

// Index follows the order of Buttons(), which for standard buttons is the order of the set and not
// the order the caller listed them in.
void Click(FXButtonedDialog& Dialog, int Index) {
    Dialog.Buttons().at(Index)->Click();
}

// Posted rather than sent, so the key is fetched by the modal loop like a typed one. It goes to
// the focused control if that lies within this dialog, otherwise to the form itself, so focus left
// in another window cannot swallow it.
void Key(FXDialogComponentForm& Form, WORD Code) {
    HWND Focus = GetFocus();
    HWND Target = Focus && GetAncestor(Focus, GA_ROOT) == Form.Handle() ? Focus : Form.Handle();
    PostMessageW(Target, WM_KEYDOWN, Code, 1);
}

// Posting lets the calling Act return before the close is handled, so the form is not torn down
// beneath it.
void CloseBox(FXDialogComponentForm& Form) {
    PostMessageW(Form.Handle(), WM_CLOSE, 0, 0);
}

// Each test gets a fresh fixture and so a fresh Owner. Dialogs are locals of the test body and are
// gone before TearDown frees the parents they point to.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Application().Initialize();
        SetTheme(false);
    }
    void TearDown() override {
        // The forms go first, so the theme changes below have no test windows left to repaint.
        Owner.reset();
        SetTheme(false);
        ThemeManager->SetDarkThemeMode(FXDarkSetting::Auto);
    }
    // The form belongs to Owner and the caller must not delete it. Its size, 700 by 460 at 100,
    // 80, is what the pixel positions in the tests rely on.
    FXForm* NewParent() {
        auto* F = Create<FXForm>(Owner.get());
        F->SetBounds(100, 80, 700, 460);
        F->Show();
        // The condition never holds, so this pumps messages for the full 100 ms and lets the form
        // paint.
        PumpUntil([] { return false; }, 100);
        return F;
    }
    std::unique_ptr<platform::TComponent> Owner = std::make_unique<platform::TComponent>(nullptr);
};

} // namespace

TEST_F(Dialogs, DefaultMessageHasOneAccentOkButtonAndIsCentredOverItsDimmedParent) {
    // The dark theme gives a flat grey background of 0x20 per channel, from which the dimmed value
    // below is worked out.
    SetTheme(true);
    FXForm* Parent = NewParent();
    // A loaded machine may take longer than the settling pause to paint the parent.
    PumpUntil([&] { return ClientPixel(Parent->Handle(), 20, 440) == 0x202020u; }, 3000);
    const COLORREF Bg = ClientPixel(Parent->Handle(), 20, 440);
    ASSERT_EQ(Bg, 0x202020u);
    FXModalDialog Dialog(Parent);
    COLORREF Dimmed = 0;
    TRect Client, Bounds, ButtonBox;
    int Count = 0;
    bool Accent = false;
    std::wstring Caption;
    TAnswer Answer(Dialog, [&](FXDialogComponentForm& Form) {
        // Everything is read inside the run, because the form and its buttons no longer exist once
        // Execute returns.
        Dimmed = ClientPixel(Parent->Handle(), 20, 440);
        Client = Form.GetClientRect();
        Bounds = Form.BoundsRect();
        Count = Dialog.ButtonCount();
        FXButton* Ok = Dialog.Buttons().at(0);
        Accent = Ok->GetButtonKind() == FXButtonKind::Accent;
        Caption = Ok->GetText();
        POINT TopLeft{0, 0};
        // The button's position is relative to its own parent, which need not be the form, so its
        // corner is mapped into the form's client coordinates before the margins are measured.
        MapWindowPoints(Ok->Handle(), Form.Handle(), &TopLeft, 1);
        ButtonBox = {TopLeft.x, TopLeft.y, TopLeft.x + Ok->GetWidth(), TopLeft.y + Ok->GetHeight()};
        Click(Dialog, 0);
    });
    EXPECT_EQ(Dialog.Execute(), platform::mrOk);
    EXPECT_EQ(Count, 1);
    EXPECT_TRUE(Accent);
    EXPECT_EQ(Caption, L"Ok");
    EXPECT_EQ(Client.Width(), 440);
    EXPECT_EQ(Client.Height(), 100);
    EXPECT_EQ(ButtonBox.Width(), 110);
    EXPECT_EQ(ButtonBox.Height(), 35);
    // With a client area of 440 by 100, the 110 by 35 button spans x 320 to 430 and y 55 to 90,
    // leaving 10 pixels on the right and at the bottom.
    EXPECT_EQ(Client.Width() - ButtonBox.Right, 10);
    EXPECT_EQ(Client.Height() - ButtonBox.Bottom, 10);
    // A dialog 440 wide over the parent at 100 with width 700 would stand at 100 + 260 / 2 = 230.
    EXPECT_EQ(Bounds.Left, Parent->GetLeft() + (Parent->GetWidth() - Bounds.Width()) / 2);
    EXPECT_EQ(Bounds.Top, Parent->GetTop() + (Parent->GetHeight() - Bounds.Height()) / 2);
    // Dimming leaves 105 parts of 255: 32 * 105 / 255 is 13 in whole numbers, and one step either
    // way is allowed for rounding.
    EXPECT_NEAR(int(GetRValue(Dimmed)), 0x20 * 105 / 255, 1);
    EXPECT_EQ(Dialog.Form(), nullptr) << "the window goes with the run";
    EXPECT_EQ(Parent->ComponentCount(), 2) << "only the parent's own title bar and smoke stay";
    // Time for the dimming to go away before the same pixel is compared with its value from before
    // the run.
    PumpUntil([] { return false; }, 400);
    EXPECT_EQ(ClientPixel(Parent->Handle(), 20, 440), Bg);
}

TEST_F(Dialogs, StandardButtonSetsAnswerByClickKeyAndClose) {
    FXForm* Parent = NewParent();
    using Act = std::function<void(FXModalDialog&, FXDialogComponentForm&)>;
    // The numbers are the Windows dialog answers: 6 yes, 7 no, 2 cancel, 8 close. Escape or
    // closing gives the answer of the negative button in the set: No, Cancel or Close. With OK
    // alone, closing yields -1, which stands for no button.
    const struct {
        const char* Name;
        platform::TMsgDlgButtons Buttons;
        Act Do;
        int Expected;
    } Cases[] = {
        {"Yes", {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, [](auto& D, auto&) { Click(D, 0); }, 6},
        {"No", {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, [](auto& D, auto&) { Click(D, 1); }, 7},
        {"Enter",
         {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo},
         [](auto&, auto& F) { Key(F, VK_RETURN); },
         6},
        {"Escape",
         {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo},
         [](auto&, auto& F) { Key(F, VK_ESCAPE); },
         7},
        {"Close", {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, [](auto&, auto& F) { CloseBox(F); }, 7},
        {"CloseCancel",
         {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel},
         [](auto&, auto& F) { CloseBox(F); },
         2},
        {"CloseOk", {TMsgDlgBtn::mbOK}, [](auto&, auto& F) { CloseBox(F); }, -1},
        {"EscapeClose",
         {TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbClose},
         [](auto&, auto& F) { Key(F, VK_ESCAPE); },
         8},
    };
    for (const auto& C : Cases) {
        FXModalDialog Dialog(Parent);
        Dialog.SetButtons(C.Buttons);
        Dialog.SetText(L"Continue?");
        // C and Dialog are captured by reference; both outlive Execute, which is the only time the
        // lambda runs.
        TAnswer Answer(Dialog, [&](FXDialogComponentForm& F) { C.Do(Dialog, F); });
        EXPECT_EQ(Dialog.Execute(), C.Expected) << C.Name;
    }
    // A click earlier does not answer for a later close.
    FXModalDialog Dialog(Parent);
    // The same dialog object runs twice, first giving 6 from the click and then 7 from closing. A
    // result kept from the first run would show up as 6 in the second.
    Dialog.SetButtons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
    {
        TAnswer Answer(Dialog, [&](FXDialogComponentForm&) { Click(Dialog, 0); });
        ASSERT_EQ(Dialog.Execute(), 6);
    }
    TAnswer Answer(Dialog, [&](FXDialogComponentForm& F) { CloseBox(F); });
    EXPECT_EQ(Dialog.Execute(), 7);
}

TEST_F(Dialogs, WindowTitleIsTheHeadingUnlessTheCallerGaveOne) {
    FXForm* Parent = NewParent();
    // Title and caption are set separately. The window's text takes the caption if there is one
    // and falls back to the title, while the drawn strip never falls back.
    const struct {
        const wchar_t* Title;
        const wchar_t* TitlebarText;
        const wchar_t* Expected;
    } Cases[] = {
        {L"Help", L"", L"Help"},
        {L"Error", L"Gallery dialog", L"Gallery dialog"},
        {L"", L"", L""},
    };
    for (const auto& C : Cases) {
        FXModalDialog Dialog(Parent);
        Dialog.SetTitle(C.Title);
        Dialog.SetText(L"Some words.");
        Dialog.SetTitlebarText(C.TitlebarText);
        // The starting value matches no expected text, so a read that never happened cannot pass
        // for the empty title of the last case.
        wchar_t Text[64] = L"unread";
        std::wstring StripCaption = L"unread", Name = L"unread";
        long Role = 0;
        TAnswer Answer(Dialog, [&](FXDialogComponentForm& F) {
            GetWindowTextW(F.Handle(), Text, 64);
            StripCaption = F.GetCaption();
            IAccessible* Object = nullptr;
            // Asks for the accessible object of the client area, the same route an assistive
            // program takes, so name and role are checked as such a program receives them.
            AccessibleObjectFromWindow(F.Handle(), static_cast<DWORD>(OBJID_CLIENT),
                                       __uuidof(IAccessible), reinterpret_cast<void**>(&Object));
            if (Object) {
                VARIANT Self{}, Answer{};
                // VT_I4 with the value 0 left by the initialiser is CHILDID_SELF: the question is
                // about the window itself and not one of its children.
                Self.vt = VT_I4;
                BSTR Said = nullptr;
                Object->get_accName(Self, &Said);
                // An object without a name may leave the BSTR null, which counts as an empty name
                // here; SysFreeString accepts null too.
                Name = Said ? Said : L"";
                SysFreeString(Said);
                Object->get_accRole(Self, &Answer);
                Role = Answer.lVal;
                Object->Release();
            }
            CloseBox(F);
        });
        Dialog.Execute();
        EXPECT_STREQ(Text, C.Expected) << C.Title;
        EXPECT_EQ(Name, C.Expected) << "what a screen reader reads";
        EXPECT_EQ(Role, ROLE_SYSTEM_DIALOG);
        EXPECT_EQ(StripCaption, C.TitlebarText) << "the strip still draws only the caption given";
    }
}

TEST_F(Dialogs, ButtonsWriteInTheThemesFormFont) {
    // The theme manager is shared by all tests and TearDown resets only the dark setting, so the
    // font has to be saved here and put back by the test.
    const std::wstring Face = ThemeManager->GetFormFont();
    const int Height = ThemeManager->GetFormFontHeight();
    ThemeManager->SetFormFont(L"Liberation Serif");
    ThemeManager->SetFormFontHeight(-17);
    // Created after the font change, so the buttons are built with the new font already in force.
    FXModalDialog Dialog;
    std::wstring Seen;
    int SeenHeight = 0;
    TAnswer Answer(Dialog, [&](FXDialogComponentForm&) {
        Seen = Dialog.Buttons().at(0)->TextFont().GetName();
        SeenHeight = Dialog.Buttons().at(0)->TextFont().GetHeight();
        Click(Dialog, 0);
    });
    Dialog.Execute();
    // Restored before the checks, which use only the copies taken during the run.
    ThemeManager->SetFormFont(Face);
    ThemeManager->SetFormFontHeight(Height);
    EXPECT_EQ(Seen, L"Liberation Serif");
    EXPECT_EQ(SeenHeight, -17);
}

TEST_F(Dialogs, NoAndCancelHighlightNothingAndLabelsFollowTheSetOrder) {
    FXForm* Parent = NewParent();
    FXModalDialog Dialog(Parent);
    // Cancel is listed first, yet the labels come out as No, Cancel: a set does not remember the
    // order of listing. Index 1 in the click below is therefore Cancel.
    Dialog.SetButtons({TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo});
    std::vector<std::wstring> Labels;
    int Accents = 0;
    TAnswer Answer(Dialog, [&](FXDialogComponentForm&) {
        for (FXButton* B : Dialog.Buttons()) {
            Labels.push_back(B->GetText());
            // The comparison adds 1 for each accent button, so 0 at the end means that no button
            // was highlighted.
            Accents += B->GetButtonKind() == FXButtonKind::Accent;
        }
        Click(Dialog, 1);
    });
    EXPECT_EQ(Dialog.Execute(), platform::mrCancel);
    EXPECT_EQ(Labels, (std::vector<std::wstring>{L"No", L"Cancel"}));
    EXPECT_EQ(Accents, 0);
}

TEST_F(Dialogs, IconDialogAnswersTheIndexAndPlacesItsIcon) {
    FXForm* Parent = NewParent();
    // Pick -1 stands for closing the window, which must answer -1; 0 to 2 click that button and
    // must get the same index back.
    for (int Pick = -1; Pick < 3; ++Pick) {
        FXIconDialog Dialog(Parent);
        Dialog.SetKind(FXDialogKind::Warning);
        Dialog.SetTitle(L"Three ways");
        Dialog.SetText(L"Pick one.");
        for (const wchar_t* T : {L"One", L"Two", L"Three"})
            Dialog.AddButton(T, L"", false, 0);
        TRect IconBox, TitleBox;
        TAnswer Answer(Dialog, [&](FXDialogComponentForm& F) {
            for (int I = 0; I < F.ComponentCount(); ++I) {
                // A component that is not a control gives null, and the casts below then give null
                // as well, so it is skipped without a separate test.
                auto* C = dynamic_cast<platform::TControl*>(F.Components(I));
                // Title and text are both text boxes. The width test keeps the first one found,
                // which is the title, and ignores the later one.
                if (dynamic_cast<FXStandardIcon*>(C))
                    IconBox = C->BoundsRect();
                else if (dynamic_cast<FXTextBox*>(C) && TitleBox.Width() == 0)
                    TitleBox = C->BoundsRect();
            }
            if (Pick < 0)
                CloseBox(F);
            else
                Click(Dialog, Pick);
        });
        EXPECT_EQ(Dialog.Execute(), Pick);
        EXPECT_EQ(IconBox.Width(), 50);
        EXPECT_EQ(IconBox.Height(), 50);
        // The icon is 50 wide and a gap of 10 follows before the title, hence 60 between the two
        // left edges.
        EXPECT_EQ(IconBox.Left, TitleBox.Left - 60);
        EXPECT_EQ(IconBox.Top, TitleBox.Top);
    }
}

TEST_F(Dialogs, MessageWidensInStepsOfFiftyAndStaysInsideTheWorkArea) {
    FXForm* Parent = NewParent();
    RECT Work;
    // The work area leaves out the taskbar; it is the limit for the whole window, frame included,
    // and not just for the client area.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &Work, 0);
    std::wstring Word = L"wrapping words ";
    std::wstring Medium, Huge;
    // The word is 15 characters long, so Medium has 600 characters and Huge 45000. That is why a
    // size above 10000 picks out Huge further down.
    for (int I = 0; I < 40; ++I)
        Medium += Word;
    for (int I = 0; I < 3000; ++I)
        Huge += Word;
    const struct {
        const wchar_t* Name;
        std::wstring Text;
    } Cases[] = {{L"short", L"One line."}, {L"medium", Medium}, {L"huge", Huge}};
    for (const auto& C : Cases) {
        FXModalDialog Dialog(Parent);
        Dialog.SetText(C.Text);
        TRect Client, Text, Footer;
        RECT Window{};
        TAnswer Answer(Dialog, [&](FXDialogComponentForm& F) {
            Client = F.GetClientRect();
            GetWindowRect(F.Handle(), &Window);
            for (int I = 0; I < F.ComponentCount(); ++I) {
                auto* Ctl = dynamic_cast<platform::TControl*>(F.Components(I));
                if (dynamic_cast<FXTextBox*>(Ctl))
                    Text = Ctl->BoundsRect();
                else if (dynamic_cast<FXPanel*>(Ctl))
                    Footer = Ctl->BoundsRect();
            }
            Click(Dialog, 0);
        });
        ASSERT_EQ(Dialog.Execute(), platform::mrOk) << C.Name;
        // Side margins take 40 in all: the narrowest client width of 440 leaves 400 for the text.
        const int Content = Client.Width() - 40;
        // Steps of 50 from 130 reach 430, 480 and so on up to 980; the next, 1030, is over the
        // limit and becomes 1000. Neither 400 nor 1000 lies on a step, so the check below names
        // both apart from the remainder test.
        EXPECT_GE(Content, 400) << C.Name;
        EXPECT_LE(Content, 1000) << C.Name;
        // Widened from the button row's 130 in steps of 50, never below 400.
        EXPECT_TRUE(Content == 400 || (Content - 130) % 50 == 0 || Content == 1000) << C.Name;
        EXPECT_LE(Text.Bottom, Footer.Top) << C.Name << ": the text stays above the footer";
        EXPECT_LE(Window.bottom - Window.top, Work.bottom - Work.top) << C.Name;
        if (C.Text == L"One line.") {
            EXPECT_EQ(Content, 400);
        }
        if (C.Text.size() > 10000) {
            EXPECT_EQ(Content, 1000);
        }
    }
}

TEST_F(Dialogs, ParentFreedWhileItsDialogIsUpEndsTheRunOnce) {
    FXForm* Parent = NewParent();
    FXModalDialog Dialog(Parent);
    Dialog.SetButtons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
    // Frees the parent from inside the dialog's own modal loop. The lambda touches neither the
    // parent nor the form afterwards, as both may be gone.
    TAnswer Answer(Dialog, [&](FXDialogComponentForm&) { Owner->FreeComponent(Parent); });
    // The run ends with the answer that closing a Yes/No dialog gives. Parent dangles from here
    // on, so the checks use only Dialog and Owner.
    EXPECT_EQ(Dialog.Execute(), platform::mrNo);
    EXPECT_EQ(Dialog.Form(), nullptr);
    // The parent was Owner's only component, so zero shows that nothing of the dialog was left
    // behind in Owner.
    EXPECT_EQ(Owner->ComponentCount(), 0);
}

TEST_F(Dialogs, OverAPlainFormNothingIsDimmedAndWithoutParentItIsOnTheScreenCentre) {
    // A plain platform form instead of the toolkit's form class: the dialog is centred on it all
    // the same, but the pixel must not change.
    auto* Plain = Create<platform::TForm>(Owner.get());
    Plain->SetBounds(50, 50, 700, 460);
    Plain->Show();
    PumpUntil([] { return false; }, 100);
    const COLORREF Before = ClientPixel(Plain->Handle(), 10, 10);
    FXModalDialog Dialog(Plain);
    COLORREF During = 0;
    TRect Bounds;
    TAnswer Answer(Dialog, [&](FXDialogComponentForm& F) {
        During = ClientPixel(Plain->Handle(), 10, 10);
        Bounds = F.BoundsRect();
        Click(Dialog, 0);
    });
    EXPECT_EQ(Dialog.Execute(), platform::mrOk);
    EXPECT_EQ(During, Before);
    EXPECT_EQ(Bounds.Left, Plain->GetLeft() + (Plain->GetWidth() - Bounds.Width()) / 2);

    FXModalDialog Alone;
    Alone.SetFlags({FXDialogFlag::ParentCenter});
    // Starts as a real form, so the null check passes only if the lambda ran and the dialog did
    // not adopt Plain, which is still open, as its parent.
    platform::TForm* Resolved = Plain;
    TAnswer Centred(Alone, [&](FXDialogComponentForm& F) {
        Resolved = F.GetParentForm();
        Bounds = F.BoundsRect();
        Click(Alone, 0);
    });
    EXPECT_EQ(Alone.Execute(), platform::mrOk);
    EXPECT_EQ(Resolved, nullptr);
    RECT Work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &Work, 0);
    // Halving odd sizes loses half a pixel on either side, hence the tolerance of 1.
    EXPECT_NEAR(Bounds.Left + Bounds.Width() / 2, (Work.left + Work.right) / 2, 1);
    EXPECT_NEAR(Bounds.Top + Bounds.Height() / 2, (Work.top + Work.bottom) / 2, 1);
}

TEST_F(Dialogs, ErrorDialogAndHaltQuestionAreToolkitDialogs) {
    FXForm* Parent = NewParent();
    Parent->SetFocus();
    // The two hooks live in the shared theme manager and are replaced by the next call, so they
    // are kept here and put back at the end of the test.
    auto Saved = ThemeManager->ErrorDialog;
    auto SavedConfirm = ThemeManager->ConfirmDialog;
    UseToolkitErrorDialogs();
    std::vector<std::wstring> Labels;
    // Neither a button index nor the -1 of a closed dialog, so an unset result is recognised.
    int Escaped = -2;
    {
        // Closed by Escape, the error dialog answers "Close".
        UINT_PTR Timer = 0;
        // The hook creates its dialog internally, so there is no object to give to TAnswer. A
        // timer finds the form through the active window instead and stops itself on its first
        // tick, which makes it fire once.
        Timer = platform::Application().StartTimer(300, [&] {
            platform::Application().StopTimer(Timer);
            HWND Active = GetActiveWindow();
            auto* F =
                dynamic_cast<FXDialogComponentForm*>(platform::TWinControl::FromHandle(Active));
            ASSERT_NE(F, nullptr);
            auto* D = dynamic_cast<FXButtonedDialog*>(F->Dialog());
            for (FXButton* B : D->Buttons())
                Labels.push_back(B->GetText());
            Key(*F, VK_ESCAPE);
        });
        Escaped = ThemeManager->ErrorDialog(
            L"Application error", L"Broken.",
            {{L"Close", 0, true}, {L"Copy", L'\xE8C8', false}, {L"Halt", L'\xECE4', false}});
    }
    // Escape answers index 0, the position of Close in the list passed in.
    EXPECT_EQ(Escaped, 0);
    EXPECT_EQ(Labels, (std::vector<std::wstring>{L"Close", L"Copy", L"Halt"}));
    // Starts true so that the false checked below can come only from the hook's return value.
    bool Halt = true;
    {
        UINT_PTR Timer = 0;
        Timer = platform::Application().StartTimer(300, [&] {
            platform::Application().StopTimer(Timer);
            // SC_CLOSE is the command the title bar's close button and the system menu send, so
            // this takes the user's route instead of posting WM_CLOSE directly.
            PostMessageW(GetActiveWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
        });
        Halt = ThemeManager->ConfirmDialog(L"Are you sure?", L"Halt?");
    }
    EXPECT_FALSE(Halt) << "closing the halt question does not halt";
    ThemeManager->ErrorDialog = Saved;
    ThemeManager->ConfirmDialog = SavedConfirm;
}

TEST_F(Dialogs, MovingTheDialogDragsItsParentAlongCentredOnIt) {
    FXForm* Parent = NewParent();
    FXModalDialog Dialog(Parent);
    TRect Moved;
    TAnswer Answer(Dialog, [&](FXDialogComponentForm& F) {
        // SetWindowPos delivers its notifications before it returns, so the parent has been
        // dragged and the bounds on the next line are final.
        SetWindowPos(F.Handle(), nullptr, F.GetLeft() + 40, F.GetTop() + 30, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Moved = F.BoundsRect();
        Click(Dialog, 0);
    });
    // Taken before Execute; the answer is already armed but cannot move anything until the modal
    // loop dispatches its timer.
    const int Left = Parent->GetLeft(), Top = Parent->GetTop();
    ASSERT_EQ(Dialog.Execute(), platform::mrOk);
    EXPECT_EQ(Parent->GetLeft(), Left + 40);
    EXPECT_EQ(Parent->GetTop(), Top + 30);
    // For a dialog 440 wide the left edge goes from 230 to 270, its centre is at 490, and 490 -
    // 350 is 140, the parent's new left edge.
    EXPECT_EQ(Moved.Left + Moved.Width() / 2 - Parent->GetWidth() / 2, Parent->GetLeft());

    // A maximised parent stays put and the dialog snaps back to its centre.
    Parent->SetWindowState(platform::TWindowState::wsMaximized);
    PumpUntil([] { return false; }, 100);
    TRect Snapped;
    // The first answer is still in scope but stopped its timer when it acted, so only this one
    // reacts to the second run.
    TAnswer Again(Dialog, [&](FXDialogComponentForm& F) {
        SetWindowPos(F.Handle(), nullptr, F.GetLeft() + 40, F.GetTop() + 30, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Snapped = F.BoundsRect();
        Click(Dialog, 0);
    });
    ASSERT_EQ(Dialog.Execute(), platform::mrOk);
    EXPECT_EQ(Snapped.Left, Parent->GetLeft() + (Parent->GetWidth() - Snapped.Width()) / 2);
}

namespace {

// The bounding box of what differs from Back by more than a little in Area of a window.
TRect InkIn(HWND Wnd, const TRect& Area, COLORREF Back) {
    // Starts inside out so that the first differing pixel sets all four edges. If nothing differs,
    // the result stays inverted, with Left beyond Right.
    TRect Ink{Area.Right, Area.Bottom, Area.Left, Area.Top};
    HDC DC = GetDC(Wnd);
    for (int Y = Area.Top; Y < Area.Bottom; ++Y)
        for (int X = Area.Left; X < Area.Right; ++X)
            if (testing_support::Distance(GetPixel(DC, X, Y) & 0xFFFFFF, Back) > 40)
                Ink = {std::min(Ink.Left, X), std::min(Ink.Top, Y), std::max(Ink.Right, X + 1),
                       std::max(Ink.Bottom, Y + 1)};
    ReleaseDC(Wnd, DC);
    return Ink;
}

// The application's icon (the test program has none of its own) as it shows over Back.
std::vector<COLORREF> ReferenceIcon(int Size, COLORREF Back) {
    HDC Screen = GetDC(nullptr);
    HDC DC = CreateCompatibleDC(Screen);
    // Made compatible with the screen and not with the new memory DC, which starts with a
    // monochrome bitmap and would yield one without colours.
    HBITMAP Bitmap = CreateCompatibleBitmap(Screen, Size, Size);
    HGDIOBJ Old = SelectObject(DC, Bitmap);
    HBRUSH Brush = CreateSolidBrush(Back);
    RECT All{0, 0, Size, Size};
    FillRect(DC, &All, Brush);
    auto* Icon =
        static_cast<HICON>(LoadImageW(nullptr, IDI_APPLICATION, IMAGE_ICON, Size, Size, 0));
    DrawIconEx(DC, 0, 0, Icon, Size, Size, 0, nullptr, DI_NORMAL);
    std::vector<COLORREF> Pixels;
    // Row by row from the top, the same order in which the test collects the title bar's pixels;
    // the two vectors are compared element by element.
    for (int Y = 0; Y < Size; ++Y)
        for (int X = 0; X < Size; ++X)
            Pixels.push_back(GetPixel(DC, X, Y) & 0xFFFFFF);
    DestroyIcon(Icon);
    DeleteObject(Brush);
    // A bitmap must not be deleted while selected into a DC, so the old one goes back first.
    SelectObject(DC, Old);
    DeleteObject(Bitmap);
    DeleteDC(DC);
    ReleaseDC(nullptr, Screen);
    return Pixels;
}

} // namespace

TEST_F(Dialogs, TitlebarIconShowsTheApplicationIconLeftOfTheCaptionInEitherTheme) {
    for (bool Dark : {false, true}) {
        for (bool Icon : {false, true}) {
            SCOPED_TRACE(std::string(Dark ? "dark" : "light") + (Icon ? ", icon" : ", no icon"));
            SetTheme(Dark);
            // Each of the four rounds adds a parent created under its own theme; the earlier ones
            // stay in Owner until TearDown.
            FXForm* Parent = NewParent();
            FXModalDialog Dialog(Parent);
            Dialog.SetTitlebarText(L"Iiii");
            Dialog.SetTitlebarIcon(Icon);
            TRect Box, Caption, Bar;
            COLORREF Back = 0;
            std::vector<COLORREF> Drawn;
            TAnswer Answer(Dialog, [&](FXDialogComponentForm& F) {
                TCustomTitleBarPanel* Panel = F.TitleBarControl();
                HWND Wnd = Panel->Handle();
                Bar = {0, 0, Panel->GetWidth(), Panel->GetHeight()};
                // 16 pixels at 96 DPI, 10 from the left, centred on the bar's height.
                const int Size = std::lround(16 * Panel->Scale());
                Box = TRect::Bounds(std::lround(10 * Panel->Scale()), (Bar.Bottom - Size) / 2, Size,
                                    Size);
                // Sampled at the bar's corner, left of the icon and caption, so the reference icon
                // is drawn over exactly the colour the bar has.
                Back = ClientPixel(Wnd, 2, 2);
                // The caption's first letter, right of wherever the icon may stand.
                Caption = InkIn(Wnd, {Box.Right + 1, 0, Bar.Right / 2, Bar.Bottom}, Back);
                // Without an icon the caption may start inside the icon's place, so the search
                // begins at the left edge instead.
                if (!Icon)
                    Caption = InkIn(Wnd, {0, 0, Bar.Right / 2, Bar.Bottom}, Back);
                for (int Y = Box.Top; Y < Box.Bottom; ++Y)
                    for (int X = Box.Left; X < Box.Right; ++X)
                        Drawn.push_back(ClientPixel(Wnd, X, Y));
                Click(Dialog, 0);
            });
            Dialog.Execute();
            if (!Icon) {
                // At 96 DPI the caption starts near 12 without an icon. With one, the icon ends at
                // 26 and the caption has to start between 32 and 36.
                EXPECT_NEAR(Caption.Left, 12, 2) << "the caption keeps its place";
                EXPECT_NE(Drawn, ReferenceIcon(Box.Width(), Back));
                continue;
            }
            EXPECT_GE(Caption.Left, Box.Right + 6) << "the caption moves right of the icon";
            EXPECT_LE(Caption.Left, Box.Right + 10);
            // The icon in its own colours, the same over either bar.
            EXPECT_EQ(Drawn, ReferenceIcon(Box.Width(), Back));
        }
    }
}

TEST_F(Dialogs, AResizedDialogStaysCentredOnItsParentWhileItFollowsIt) {
    FXForm* Parent = NewParent();
    const TRect ParentBounds = Parent->BoundsRect();
    const struct {
        const char* Name;
        bool MoveParent;
    } Cases[] = {{"following its parent", true}, {"not following", false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        FXModalDialog Dialog(Parent);
        // Replaces the default flags with a set that still centres and dims but does not tie the
        // parent's position to the dialog.
        if (!C.MoveParent)
            Dialog.SetFlags({FXDialogFlag::ParentCenter, FXDialogFlag::ParentSmoke,
                             FXDialogFlag::GetParentActive});
        TRect Before, After;
        RECT Window{};
        TAnswer Answer(Dialog, [&](FXDialogComponentForm& F) {
            Before = F.BoundsRect();
            // Odd amounts change the parity of the size, so the halving has to round the same way
            // as the check: a width of 440 becomes 561, and 139 / 2 gives 69.
            F.SetBounds(F.GetLeft(), F.GetTop(), F.GetWidth() + 121, F.GetHeight() + 81);
            After = F.BoundsRect();
            GetWindowRect(F.Handle(), &Window);
            Click(Dialog, 0);
        });
        Dialog.Execute();
        EXPECT_EQ(After.Width(), Before.Width() + 121);
        EXPECT_EQ(After.Height(), Before.Height() + 81);
        // Compares the system's rectangle with the form's own record, which could drift apart when
        // the form is moved again in the middle of a resize.
        EXPECT_EQ((TRect{Window.left, Window.top, Window.right, Window.bottom}), After)
            << "the window is where the form says it is";
        if (C.MoveParent) {
            EXPECT_EQ(After.Left, Parent->GetLeft() + (Parent->GetWidth() - After.Width()) / 2);
            EXPECT_EQ(After.Top, Parent->GetTop() + (Parent->GetHeight() - After.Height()) / 2);
        } else {
            // Without the tie the resize keeps the top left corner, so the dialog grows to the
            // right and downwards and is no longer centred.
            EXPECT_EQ(After.Left, Before.Left);
            EXPECT_EQ(After.Top, Before.Top);
        }
        EXPECT_EQ(Parent->BoundsRect(), ParentBounds) << "the parent stays where it is";
    }
}
