// Dialogs through the dialog service: scripted answers, what is recorded,
// the default answers, and MessageBoxA routed through the service.
#include "platform/vcl/Dialogs.h"

#include "platform/win/User.h"
#include "tests/platform/win/WinTest.h"

namespace {

class DialogsTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        DialogsInit();
        SetDialogsTitle("Marrowgate");
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        SetDialogsTitle("");
        WinTest::TearDown();
    }
};

}  // namespace

TEST_F(DialogsTest, ScriptedAnswersAreGivenInTurnAndRequestsRecorded)
{
    TScopedDialogs dialogs;
    dialogs->Answer(mrCancel);
    dialogs->Answer(mrYes);
    EXPECT_EQ(MessageDlg("Delete record?", mtConfirmation, mbOKCancel), mrCancel);
    EXPECT_EQ(MessageDlg("Save changes?", mtWarning, mbYesNoCancel), mrYes);
    ShowMessage("Record Not Found!");
    const auto& r = dialogs->Requests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].kind, TDialogKind::MessageDlg);
    EXPECT_EQ(r[0].caption, "Confirm");
    EXPECT_EQ(r[0].text, "Delete record?");
    EXPECT_TRUE(r[0].buttons.Contains(mbCancel));
    EXPECT_EQ(r[1].caption, "Warning");
    EXPECT_EQ(r[2].kind, TDialogKind::ShowMessage);
    EXPECT_EQ(r[2].caption, "Marrowgate");
    EXPECT_EQ(r[2].text, "Record Not Found!");
    EXPECT_EQ(dialogs->Pending(), 0u);
}

TEST_F(DialogsTest, WithoutAnAnswerTheDefaultButtonAnswers)
{
    TScopedDialogs dialogs;
    struct TCase {
        const char* name;
        TDialogRequest request;
        int expected;
    };
    TDialogRequest yesNo;
    yesNo.kind = TDialogKind::MessageBox;
    yesNo.flags = MB_YESNO | MB_DEFBUTTON2;
    TDialogRequest okOnly;
    okOnly.flags = MB_OK | MB_ICONHAND;
    TDialogRequest abortIgnore;
    abortIgnore.kind = TDialogKind::MessageDlg;
    abortIgnore.buttons = mbAbortIgnore;
    TDialogRequest yesNoCancel;
    yesNoCancel.kind = TDialogKind::MessageDlg;
    yesNoCancel.buttons = mbYesNoCancel;
    const TCase cases[] = {
        {"MessageBox with the second button the default", yesNo, IDNO},
        {"MessageBox OK", okOnly, IDOK},
        {"MessageDlg without OK or Yes: the first", abortIgnore, mrAbort},
        {"MessageDlg: Yes before the others", yesNoCancel, mrYes},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dialogs->Ask(c.request).result, c.expected);
    }
}

TEST_F(DialogsTest, MessageBoxAOfTheWindowSystemGoesThroughTheService)
{
    TScopedDialogs dialogs;
    dialogs->Answer(IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Continue?", "Multiplier", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Failed TO Load DLL", "", MB_ICONHAND | MB_TASKMODAL), IDOK);
    const auto& r = dialogs->Requests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, TDialogKind::MessageBox);
    EXPECT_EQ(r[0].caption, "Multiplier");
    EXPECT_EQ(r[1].flags, 8208u);
    EXPECT_EQ(r[1].text, "Failed TO Load DLL");
    EXPECT_EQ(MessageBox("Sure?", "Question", MB_OKCANCEL), IDOK);
}

TEST_F(DialogsTest, InputQueryReplacesTheValueOnlyOnOk)
{
    TScopedDialogs dialogs;
    dialogs->Answer(mrOk, "bob");
    dialogs->Answer(mrCancel, "ignored");
    AnsiString name = "alice";
    EXPECT_TRUE(InputQuery("Login", "Name:", name));
    EXPECT_EQ(name, "bob");
    EXPECT_FALSE(InputQuery("Login", "Name:", name));
    EXPECT_EQ(name, "bob");
    EXPECT_EQ(dialogs->Requests()[0].value, "alice");
    EXPECT_EQ(dialogs->Requests()[0].text, "Name:");
    dialogs->Answer(mrCancel);
    EXPECT_EQ(InputBox("Lots", "How many?", "1"), "1");
    EXPECT_EQ(InputBox("Lots", "How many?", "2"), "2");  // nobody answers: OK, unchanged
}

TEST_F(DialogsTest, TheWindowServiceNeverBlocksOnTheHeadlessDisplay)
{
    // No script: the default service answers at once with the default button.
    EXPECT_EQ(MessageDlg("Delete record?", mtConfirmation, mbOKCancel), mrOk);
    EXPECT_EQ(MessageBoxA(nullptr, "Quit?", "", MB_YESNO | MB_DEFBUTTON2), IDNO);
    AnsiString value = "x";
    EXPECT_TRUE(InputQuery("c", "p", value));
    EXPECT_EQ(value, "x");
}
