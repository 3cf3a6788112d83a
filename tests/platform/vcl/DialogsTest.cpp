// Dialogs through the dialog service: scripted answers, what is recorded,
// the default answers, and MessageBoxA routed through the service.
#include "platform/vcl/Dialogs.h"

#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/win/User.h"
#include "tests/platform/win/WinTest.h"

namespace {

// Fixture that puts the dialog service on top of WinTest, so each test starts with the service
// initialised and a known dialogs title.
class DialogsTest : public WinTest {
protected:
    void SetUp() override
    {
        // WinTest::SetUp runs first so the window layer is in place before DialogsInit; the title
        // set next is the caption ShowMessage uses.
        WinTest::SetUp();
        DialogsInit();
        SetDialogsTitle("Marrowgate");
    }
    void TearDown() override
    {
        // Teardown runs in reverse order of SetUp, and the title goes back to empty so the next
        // test does not inherit it.
        DialogsShutdown();
        SetDialogsTitle("");
        WinTest::TearDown();
    }
};

}  // namespace

TEST_F(DialogsTest, ScriptedAnswersAreGivenInTurnAndRequestsRecorded)
{
    // TScopedDialogs installs a scripting service for its lifetime; the answers queued on it are
    // handed out first in, first out.
    TScopedDialogs dialogs;
    dialogs->Answer(mrCancel);
    dialogs->Answer(mrYes);
    // The first dialog asked takes the first queued answer, mrCancel; the next takes mrYes.
    EXPECT_EQ(MessageDlg("Delete record?", mtConfirmation, mbOKCancel), mrCancel);
    EXPECT_EQ(MessageDlg("Save changes?", mtWarning, mbYesNoCancel), mrYes);
    // ShowMessage asks no question, yet it is still recorded, as the third request.
    ShowMessage("Record Not Found!");
    const auto& r = dialogs->Requests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].kind, TDialogKind::MessageDlg);
    // The MessageDlg caption comes from the dialog type: mtConfirmation gives "Confirm" and
    // mtWarning gives "Warning". ShowMessage instead takes the title set in SetUp.
    EXPECT_EQ(r[0].caption, "Confirm");
    EXPECT_EQ(r[0].text, "Delete record?");
    EXPECT_TRUE(r[0].buttons.Contains(mbCancel));
    EXPECT_EQ(r[1].caption, "Warning");
    EXPECT_EQ(r[2].kind, TDialogKind::ShowMessage);
    EXPECT_EQ(r[2].caption, "Marrowgate");
    EXPECT_EQ(r[2].text, "Record Not Found!");
    // Both scripted answers were consumed, so nothing is left queued.
    EXPECT_EQ(dialogs->Pending(), 0u);
}

// With no queued answer, Ask falls back to the most cautious button: No over Yes, Cancel over OK,
// and Abort among Abort/Retry/Ignore. InputQuery gets Cancel.
TEST_F(DialogsTest, WithoutAnAnswerTheMostCautiousButtonAnswers)
{
    TScopedDialogs dialogs;
    struct TCase {
        const char* name;
        TDialogRequest request;
        int expected;
    };
    // MessageBox requests give their buttons as Win32 MB_ flags and expect ID replies. MessageDlg
    // requests give a button set and expect mr replies.
    TDialogRequest yesNo;
    yesNo.kind = TDialogKind::MessageBox;
    yesNo.flags = MB_YESNO;
    TDialogRequest okOnly;
    okOnly.flags = MB_OK | MB_ICONHAND;
    TDialogRequest okCancel;
    okCancel.flags = MB_OKCANCEL;
    TDialogRequest abortRetry;
    // MB_DEFBUTTON2 makes Retry the box's default button, yet the expected reply is still Abort,
    // because the cautious answer does not follow the default.
    abortRetry.flags = MB_ABORTRETRYIGNORE | MB_DEFBUTTON2;
    TDialogRequest input;
    input.kind = TDialogKind::InputQuery;
    input.value = "kept";
    TDialogRequest abortIgnore;
    abortIgnore.kind = TDialogKind::MessageDlg;
    abortIgnore.buttons = mbAbortIgnore;
    TDialogRequest yesNoCancel;
    yesNoCancel.kind = TDialogKind::MessageDlg;
    yesNoCancel.buttons = mbYesNoCancel;
    const TCase cases[] = {
        {"MessageBox Yes/No: No", yesNo, IDNO},
        {"MessageBox OK: OK", okOnly, IDOK},
        {"MessageBox OK/Cancel: Cancel", okCancel, IDCANCEL},
        {"MessageBox Abort/Retry/Ignore: Abort, whatever the default", abortRetry, IDABORT},
        {"MessageDlg Abort/Ignore: Abort", abortIgnore, mrAbort},
        {"MessageDlg Yes/No/Cancel: Cancel", yesNoCancel, mrCancel},
        {"InputQuery: Cancel", input, mrCancel},
    };
    for (const TCase& c : cases) {
        // SCOPED_TRACE adds the case name to any failure inside the loop, which shows which case
        // failed.
        SCOPED_TRACE(c.name);
        // Ask is called straight on the scripting service; with nothing queued, each call gets the
        // fallback answer.
        EXPECT_EQ(dialogs->Ask(c.request).result, c.expected);
    }
}

TEST_F(DialogsTest, MessageBoxAOfTheWindowSystemGoesThroughTheService)
{
    TScopedDialogs dialogs;
    // Only one answer is queued. The first MessageBoxA takes it, and the second finds the queue
    // empty and gets IDOK, since its flags name no buttons other than OK (MB_OK is zero).
    dialogs->Answer(IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Continue?", "Multiplier", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Failed TO Load DLL", "", MB_ICONHAND | MB_TASKMODAL), IDOK);
    const auto& r = dialogs->Requests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, TDialogKind::MessageBox);
    EXPECT_EQ(r[0].caption, "Multiplier");
    // 8208 is MB_ICONHAND (16) plus MB_TASKMODAL (8192), so the flags are recorded exactly as
    // passed.
    EXPECT_EQ(r[1].flags, 8208u);
    EXPECT_EQ(r[1].text, "Failed TO Load DLL");
    // The three-argument MessageBox goes the same route; with the queue empty, MB_OKCANCEL falls
    // back to IDCANCEL.
    EXPECT_EQ(MessageBox("Sure?", "Question", MB_OKCANCEL), IDCANCEL);

    // The application's message boxes go the same way.
    dialogs->Answer(IDYES);
    // MessageBoxHandler returns a callable taking text, caption and flags. It takes the queued
    // IDYES, and its request is recorded last.
    EXPECT_EQ(MessageBoxHandler()("Really?", "Marrowgate", MB_YESNO), IDYES);
    EXPECT_EQ(dialogs->Requests().back().text, "Really?");
}

TEST_F(DialogsTest, InputQueryReplacesTheValueOnlyOnOk)
{
    TScopedDialogs dialogs;
    // Each Answer pairs a result with a value. The value reaches the caller's string only when the
    // result is mrOk.
    dialogs->Answer(mrOk, "bob");
    dialogs->Answer(mrCancel, "ignored");
    AnsiString name = "alice";
    // InputQuery returns true only for mrOk, and then it writes the scripted value over name.
    EXPECT_TRUE(InputQuery("Login", "Name:", name));
    EXPECT_EQ(name, "bob");
    // The mrCancel answer leaves name as it was, so "ignored" never reaches it.
    EXPECT_FALSE(InputQuery("Login", "Name:", name));
    EXPECT_EQ(name, "bob");
    // The request records the value as it stood before the dialog, and it holds the prompt, not
    // the caption, as its text.
    EXPECT_EQ(dialogs->Requests()[0].value, "alice");
    EXPECT_EQ(dialogs->Requests()[0].text, "Name:");
    dialogs->Answer(mrCancel);
    // InputBox returns its default argument when cancelled, whether by the queued mrCancel or
    // because the queue is empty.
    EXPECT_EQ(InputBox("Lots", "How many?", "1"), "1");
    EXPECT_EQ(InputBox("Lots", "How many?", "2"), "2");  // nobody answers: cancelled
}

TEST_F(DialogsTest, TheWindowServiceNeverBlocksOnTheHeadlessDisplay)
{
    // No script: the default service answers at once, cautiously.
    EXPECT_EQ(MessageDlg("Delete record?", mtConfirmation, mbOKCancel), mrCancel);
    // No script is installed, so the default service answers at once, with the same cautious
    // choice: MB_YESNO gives IDNO.
    EXPECT_EQ(MessageBoxA(nullptr, "Quit?", "", MB_YESNO), IDNO);
    ShowMessage("Record Not Found!");
    AnsiString value = "x";
    // InputQuery returns false and leaves value untouched.
    EXPECT_FALSE(InputQuery("c", "p", value));
    EXPECT_EQ(value, "x");
    // For MB_YESNOCANCEL the fallback is IDCANCEL, because Cancel ranks above No.
    EXPECT_EQ(MessageBoxHandler()("Sure?", "", MB_YESNOCANCEL), IDCANCEL);
}

TEST_F(DialogsTest, FileDialogsTakeTheScriptedFileAndAddTheDefaultExtension)
{
    TScopedDialogs dialogs;
    TComponent owner(nullptr);
    // The dialog is created with owner as its component owner, and the test never deletes it.
    auto* open = New<TOpenDialog>(&owner);
    // The filter is a sequence of description|pattern pairs; FilterIndex counts the pairs from 1,
    // so 2 selects the CSV pair.
    open->SetFilter("Text files (*.txt)|*.TXT|CSV Files (*.csv)|*.CSV");
    // DefaultExt is given without a dot. The chosen name "C:\data\prices" has no extension, so
    // Execute returns "C:\data\prices.csv".
    open->SetDefaultExt("csv");
    int shown = 0;
    int closed = 0;
    // Each counter is bumped once per Execute that shows the dialog.
    open->OnShow = TNotifyEvent::FromFunction([&](TObject*) { ++shown; });
    open->OnClose = TNotifyEvent::FromFunction([&](TObject*) { ++closed; });
    TDialogAnswer chosen;
    chosen.result = mrOk;
    chosen.value = "C:\\data\\prices";
    chosen.filterIndex = 2;
    dialogs->Answer(chosen);
    ASSERT_TRUE(open->Execute());
    EXPECT_EQ(open->FileName(), "C:\\data\\prices.csv");
    EXPECT_EQ(open->FilterIndex(), 2);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(closed, 1);
    const TDialogRequest& r = dialogs->Requests().back();
    EXPECT_EQ(r.kind, TDialogKind::OpenFile);
    // With no title set, the open dialog's caption is "Open", and the filter string is passed on
    // unchanged.
    EXPECT_EQ(r.caption, "Open");
    EXPECT_EQ(r.filter, "Text files (*.txt)|*.TXT|CSV Files (*.csv)|*.CSV");

    // Cancelled, or nobody answering: false, the name kept.
    dialogs->Answer(mrCancel, "other.csv");
    // The cancelled answer's file name is thrown away. The second call finds no answer, also
    // returns false, and FileName stays as before.
    EXPECT_FALSE(open->Execute());
    EXPECT_FALSE(open->Execute());
    EXPECT_EQ(open->FileName(), "C:\\data\\prices.csv");

    auto* save = New<TSaveDialog>(&owner);
    // The save dialog has no DefaultExt set, so "report.txt" comes back exactly as scripted.
    dialogs->Answer(mrOk, "report.txt");
    ASSERT_TRUE(save->Execute());
    EXPECT_EQ(save->FileName(), "report.txt");
    EXPECT_EQ(dialogs->Requests().back().caption, "Save As");
    EXPECT_EQ(dialogs->Requests().back().kind, TDialogKind::SaveFile);
}

TEST_F(DialogsTest, TheColourDialogTakesTheScriptedColour)
{
    TScopedDialogs dialogs;
    TComponent owner(nullptr);
    auto* dialog = New<TColorDialog>(&owner);
    // The request carries the starting colour, clRed. The scripted clBlue replaces it only because
    // the result is mrOk.
    dialog->SetColor(clRed);
    TDialogAnswer chosen;
    chosen.result = mrOk;
    chosen.color = clBlue;
    // Execute leaves this custom colour list alone, so it still holds its one entry afterwards.
    dialog->CustomColors()->Add("ColorA=808022");
    dialogs->Answer(chosen);
    ASSERT_TRUE(dialog->Execute());
    EXPECT_EQ(dialog->Color(), clBlue);
    EXPECT_EQ(dialogs->Requests().back().color, clRed);
    // With the queue empty, Execute returns false and keeps the colour from the last successful
    // run.
    EXPECT_FALSE(dialog->Execute());  // nobody answers: cancelled
    EXPECT_EQ(dialog->Color(), clBlue);
    EXPECT_EQ(dialog->CustomColors()->Count(), 1);
}

TEST_F(DialogsTest, ARequestsOwnWindowRunsOnlyWhereWindowsAreShown)
{
    int runs = 0;
    TDialogRequest request;
    request.kind = TDialogKind::InputQuery;
    request.value = "before";
    // window is a callable standing in for a real dialog; it returns its answer directly, and runs
    // counts how often it is called.
    request.window = [&runs]() {
        ++runs;
        return TDialogAnswer{mrOk, "typed"};
    };

    // Headless, the window service answers cautiously without the window.
    TDialogAnswer answer = DialogService().Ask(request);
    EXPECT_EQ(answer.result, mrCancel);
    EXPECT_EQ(answer.value, "before");
    EXPECT_EQ(runs, 0);

    // A script answers in its place, unless the test asks for the window.
    TScopedDialogs dialogs;
    // Under a script, the queued answer replaces the window, so runs stays 0.
    dialogs->Answer(mrOk, "scripted");
    answer = DialogService().Ask(request);
    EXPECT_EQ(answer.value, "scripted");
    EXPECT_EQ(runs, 0);
    // With SetShowWindows(true) the window runs and its answer wins. The queued mrCancel is not
    // consumed, so Pending stays 1.
    dialogs->SetShowWindows(true);
    dialogs->Answer(mrCancel);
    answer = DialogService().Ask(request);
    EXPECT_EQ(answer.result, mrOk);
    EXPECT_EQ(answer.value, "typed");
    EXPECT_EQ(runs, 1);
    // The request is recorded either way; the queued answer stays.
    EXPECT_EQ(dialogs->Requests().size(), 2u);
    EXPECT_EQ(dialogs->Pending(), 1u);
}
