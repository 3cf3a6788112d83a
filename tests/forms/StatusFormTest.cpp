// The progress and wait windows: their steps on the manual clock, the Exit
// button, the wait message, and the theme they take from the main window.
#include <gtest/gtest.h>

#include "forms/FormSupport.h"
#include "forms/StatusForm.h"
#include "forms/WaitForm.h"
#include "platform/rtl/Clock.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/Display.h"
#include "platform/win/HeadlessDisplay.h"
#include "platform/win/User.h"
#include "skin/SUIButton.h"
#include "skin/SUIForm.h"
#include "skin/SUIMemo.h"
#include "skin/SUIMgr.h"
#include "skin/SUIProgressBar.h"
#include "skin/SkinInit.h"

#include <memory>

namespace {

// Each test on a fresh headless display and a manual clock, with the
// application, the skin library and the windows' form files. As in the
// program, the windows are not the main form: closing them hides them.
class SecondaryFormsTest : public ::testing::Test {
protected:
    // Installs a fresh headless display before WinInit, so each test starts from a display with no
    // windows left over from the one before.
    void SetUp() override
    {
        SetDisplay(std::make_unique<THeadlessDisplay>());
        WinInit();
        // Start is split out of SetUp so that a test can rebuild the forms, skin and main form on
        // the same display without calling WinShutdown.
        Start();
    }
    void Start()
    {
        // The order matters: the form support comes first, then the skin library, then the
        // secondary-form setup, and only then the main form.
        FormsInit();
        SkinInit();
        SecondaryFormsInit();
        // The main form is created before any secondary window, so it stays the application's main
        // form and closing the status or wait window only hides it.
        Application->CreateForm(&mainForm);
    }
    // Shuts down in the reverse order of SetUp and Start, ending with the window layer that SetUp
    // started.
    void TearDown() override
    {
        SecondaryFormsShutdown();
        SkinShutdown();
        FormsShutdown();
        WinShutdown();
    }

    // CreateForm writes the new window into the global StatusForm, and the helper returns that
    // global so tests can hold a local pointer to it.
    TStatusForm* MakeStatus()
    {
        Application->CreateForm(&StatusForm);
        return StatusForm;
    }

    // The manual clock does not really sleep. It adds every requested sleep to SleptMillis, which
    // is how the tests measure the pause when the bar is full.
    ManualClock clock;
    // Declared after clock, so it is built after it and destroyed before it. The manual clock is
    // therefore the active clock for the whole life of the fixture.
    ScopedClock scopedClock{clock};
    // Filled in by CreateForm in Start. The theme tests give this form ownership of a file theme.
    TForm* mainForm = nullptr;
};

}  // namespace

// --- The progress window ---------------------------------------------------------------

TEST_F(SecondaryFormsTest, TheProgressWindowIsMadeFromItsFormFile)
{
    TStatusForm* form = MakeStatus();
    EXPECT_EQ(form->Width(), 350);
    EXPECT_EQ(form->Height(), 406);
    EXPECT_EQ(form->BorderStyle(), bsDialog);
    EXPECT_EQ(form->Caption(), "");
    EXPECT_EQ(form->messageEdit->Color(), clCream);
    EXPECT_EQ(form->CloseButton->Caption(), "Exit");
    EXPECT_EQ(form->ProgressBar->Orientation(), suiHorizontal);
    EXPECT_TRUE(form->ProgressBar->ShowCaption());
    EXPECT_FALSE(form->Visible());
}

TEST_F(SecondaryFormsTest, StartEmptiesTheLinesResetsTheBarAndShowsTheWindow)
{
    TStatusForm* form = MakeStatus();
    // Leaves a line in the memo and puts the bar at a non-default position and maximum, so the
    // checks below show that Start clears and resets both.
    form->AddLine("left over");
    form->ProgressBar->SetPosition(70);
    form->ProgressBar->SetMax(300);
    // The second argument sets CloseWhenDone. Start shows the window at once and does not sleep.
    form->Start("System Initialisation...", true);
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(form->CloseWhenDone());
    EXPECT_EQ(form->messageEdit->Text(), "") << "the text argument is not shown";
    EXPECT_EQ(form->ProgressBar->Min(), 0);
    EXPECT_EQ(form->ProgressBar->Max(), 100);
    EXPECT_EQ(form->ProgressBar->Position(), 0);
    EXPECT_EQ(clock.SleptMillis(), 0u);
}

TEST_F(SecondaryFormsTest, AddLineAppendsOneLineEach)
{
    TStatusForm* form = MakeStatus();
    form->Start("", false);
    form->AddLine("Checking the database...");
    form->AddLine("Configuration completed.");
    ASSERT_EQ(form->messageEdit->Lines()->Count(), 2);
    EXPECT_EQ(form->messageEdit->Lines()->Strings(0), "Checking the database...");
    EXPECT_EQ(form->messageEdit->Lines()->Strings(1), "Configuration completed.");
}

TEST_F(SecondaryFormsTest, AFullStepWaitsHalfASecondAndClosesWhenAsked)
{
    TStatusForm* form = MakeStatus();
    form->Start("", true);
    // A step that reaches the top of the bar sleeps for 500 ms, enables Exit and, because
    // CloseWhenDone was set, closes the window with mrOk.
    form->Step(100);
    EXPECT_EQ(form->ProgressBar->Position(), 100);
    EXPECT_EQ(clock.SleptMillis(), 500u);
    EXPECT_TRUE(form->CloseButton->Enabled());
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_FALSE(form->Visible());
}

TEST_F(SecondaryFormsTest, WithoutCloseWhenDoneTheFullWindowStaysWithItsExitButton)
{
    TStatusForm* form = MakeStatus();
    form->Start("", false);
    // Exit is disabled first so the test can show that reaching the top turns it back on even when
    // the window stays open.
    form->CloseButton->SetEnabled(false);
    form->Step(100);
    EXPECT_EQ(clock.SleptMillis(), 500u);
    EXPECT_TRUE(form->CloseButton->Enabled());
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->ModalResult(), mrNone);
}

TEST_F(SecondaryFormsTest, StepsBelowTheTopDoNothingElseAndAnOvershootIsClamped)
{
    TStatusForm* form = MakeStatus();
    form->Start("", true);
    // Three steps of 30 reach 90 without a pause. The fourth would reach 120, is clamped to 100
    // and is the only step that sleeps.
    for (int i = 0; i < 3; ++i)
        form->Step(30);
    EXPECT_EQ(form->ProgressBar->Position(), 90);
    EXPECT_EQ(clock.SleptMillis(), 0u);
    EXPECT_TRUE(form->Visible());
    form->Step(30);
    EXPECT_EQ(form->ProgressBar->Position(), 100);
    EXPECT_EQ(clock.SleptMillis(), 500u);
    EXPECT_FALSE(form->Visible());
}

TEST_F(SecondaryFormsTest, AStepAtAFullBarWaitsAndClosesAgain)
{
    TStatusForm* form = MakeStatus();
    form->Start("", true);
    form->Step(100);
    // Shows the window again and clears its modal result so that a second close can be seen.
    form->Show();
    form->SetModalResult(mrNone);
    // A zero step on a bar that is already full counts as reaching the top again: a second 500 ms
    // pause, for a total of 1000 ms, and a second close.
    form->Step(0);
    EXPECT_EQ(form->ProgressBar->Position(), 100);
    EXPECT_EQ(clock.SleptMillis(), 1000u);
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_FALSE(form->Visible());
}

TEST_F(SecondaryFormsTest, ExitEndsTheApplicationAtAnyTime)
{
    // Runs once on an untouched window and once after work has started. Each round ends by tearing
    // down and rebuilding the application, because Exit leaves it terminated.
    for (bool started : {false, true}) {
        SCOPED_TRACE(started ? "while working" : "before any work");
        TStatusForm* form = MakeStatus();
        if (started) {
            form->Start("", false);
            form->Step(40);
        }
        form->CloseButton->Click();
        EXPECT_TRUE(Application->Terminated());
        EXPECT_EQ(form->ModalResult(), mrOk);
        EXPECT_FALSE(form->Visible());
        // A fresh application for the next round.
        SecondaryFormsShutdown();
        // WinShutdown is left out, so the headless display from SetUp stays in place for the
        // second round and for TearDown.
        SkinShutdown();
        FormsShutdown();
        Start();
    }
}

TEST_F(SecondaryFormsTest, AMouseClickOnExitEndsTheApplication)
{
    TStatusForm* form = MakeStatus();
    form->Start("", false);
    TsuiButton* exit = form->CloseButton;
    // Converts the centre of the button from client to screen coordinates so that the synthetic
    // mouse events land on Exit.
    const POINT p = exit->ClientToScreen({exit->Width() / 2, exit->Height() / 2});
    SetCursorPos(p.x, p.y);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    Application->ProcessMessages();
    // Pressing the button alone does nothing. The click, and with it the application's
    // termination, only happens when the button is released over it.
    EXPECT_FALSE(Application->Terminated());
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    Application->ProcessMessages();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(form->Visible());
}

// --- The wait window -----------------------------------------------------------------------

TEST_F(SecondaryFormsTest, ShowWaitShowsTheMessageAndASecondOneReplacesIt)
{
    Application->CreateForm(&WaitForm);
    TWaitForm* form = WaitForm;
    EXPECT_EQ(form->Width(), 304);
    EXPECT_EQ(form->Height(), 91);
    // The wait window stays above other windows and has no border icons, so the user has no
    // title-bar button to close it with.
    EXPECT_EQ(form->FormStyle(), fsStayOnTop);
    EXPECT_TRUE(form->BorderIcons().Empty());
    EXPECT_FALSE(form->Visible());
    form->ShowWait("Downloading the update...");
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->messageLabel->Text(), "Downloading the update...");
    // A second ShowWait on a window that is already visible only replaces the label text.
    form->ShowWait("Uploading the patch...");
    EXPECT_EQ(form->messageLabel->Text(), "Uploading the patch...");
    form->SetVisible(false);
    EXPECT_FALSE(form->Visible());
}

// --- The theme ---------------------------------------------------------------------------------

TEST_F(SecondaryFormsTest, TheWindowsTakeTheMainWindowsFileTheme)
{
    // The theme is owned by the main form and must carry this component name, because
    // MainWindowFileTheme finds it there.
    auto* theme = New<TsuiFileTheme>(mainForm);
    theme->SetName("suiFileTheme1");
    ASSERT_EQ(MainWindowFileTheme(), theme);
    // Both windows are created after the theme exists, so each picks up the main form's theme as
    // it is built.
    TStatusForm* status = MakeStatus();
    Application->CreateForm(&WaitForm);
    for (TsuiFileTheme* used : {status->messageEdit->FileTheme(), status->ProgressBar->FileTheme(),
                                status->CloseButton->FileTheme(), WaitForm->messageLabel->FileTheme()})
        EXPECT_EQ(used, theme);
    EXPECT_EQ(status->CloseButton->UIStyle(), FromThemeFile);
    EXPECT_EQ(WaitForm->messageLabel->UIStyle(), FromThemeFile);
    EXPECT_EQ(status->suiForm1->FileTheme(), theme);
    EXPECT_EQ(WaitForm->suiForm1->FileTheme(), theme);
}

TEST_F(SecondaryFormsTest, BothWindowsCarryASkinnedFrame)
{
    TStatusForm* status = MakeStatus();
    Application->CreateForm(&WaitForm);
    // Runs the same frame checks on the status window and on the wait window, with each window's
    // name in the trace.
    for (TForm* form : {static_cast<TForm*>(status), static_cast<TForm*>(WaitForm)}) {
        SCOPED_TRACE(form->Name().c_str());
        // Looks up the frame by its component name on the form; the third argument is the context
        // given to the lookup.
        auto* frame = FormComponent<TsuiForm>(form, "suiForm1", "test");
        EXPECT_TRUE(frame->Working());
        EXPECT_EQ(frame->UIStyle(), FromThemeFile);
        EXPECT_EQ(frame->Align(), alClient);
        EXPECT_EQ(frame->Parent(), form);
        // The frame turns a single border into a dialog border, and once the window is shown it
        // removes the system caption, because the frame draws its own title bar.
        EXPECT_EQ(form->BorderStyle(), bsDialog) << "a single border becomes a dialog border under the frame";
        form->Show();
        Application->ProcessMessages();
        EXPECT_EQ(GetWindowLong(form->Handle(), GWL_STYLE) & WS_CAPTION, 0);
        EXPECT_TRUE(frame->TitleBar()->Visible());
    }
    // The controls sit inside the frame, below its title bar.
    EXPECT_EQ(status->messageEdit->Parent(), status->suiForm1);
    EXPECT_GE(status->messageEdit->Top(), status->suiForm1->TitleBar()->Height());
    // The status window's frame has four title-bar buttons. The wait window, which has no border
    // icons, has only one, and that one is hidden.
    EXPECT_EQ(status->suiForm1->TitleBar()->Buttons()->Count(), 4);
    // No border icons: no title buttons either.
    TsuiTitleBarButtons* buttons = WaitForm->suiForm1->TitleBar()->Buttons();
    ASSERT_EQ(buttons->Count(), 1);
    EXPECT_FALSE(buttons->Items(0)->Visible());
    EXPECT_EQ(WaitForm->messageLabel->Parent(), WaitForm->suiForm1);
}

TEST_F(SecondaryFormsTest, WithoutAMainWindowThemeTheWindowsDrawInDeepBlue)
{
    TStatusForm* status = MakeStatus();
    // With no theme on the main form, the controls keep FromThemeFile with no file theme and take
    // their colours from the built-in DeepBlue theme.
    EXPECT_EQ(status->ProgressBar->FileTheme(), nullptr);
    EXPECT_EQ(status->ProgressBar->UIStyle(), FromThemeFile);
    EXPECT_EQ(status->ProgressBar->Color(), GetInsideThemeColor(DeepBlue, SUI_THEME::ControlBackgroundColor));
}
