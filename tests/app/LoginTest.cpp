// The way in: the disclaimer, the login window against the command-server
// double (remembered credentials, Enter in the password box, session ids,
// the LOGIN reply's table and the order of what follows a good login,
// password recovery), the version check against the patch database and the
// CHECK-VERSION record, and the new-user window with its reply.
#include "app/login.h"
#include "app/MainFormSrc.h"
#include "app/ParameterList.h"
#include "app/Startup.h"
#include "app/newUser.h"
#include "app/server_DM.h"
#include "data/local/Query.h"
#include "forms/AboutForm.h"
#include "forms/ContactForm.h"
#include "forms/DisclaimerForm.h"
#include "forms/FormSupport.h"
#include "forms/RulesForm.h"
#include "forms/WaitForm.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Random.h"
#include "platform/services/Shell.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/Image.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/Timer.h"
#include "skin/SUIButton.h"
#include "skin/SUIDialog.h"
#include "skin/SUIEdit.h"
#include "skin/SUIForm.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUIMemo.h"
#include "skin/SUIMgr.h"
#include "skin/SUIStatusBar.h"
#include "skin/SUITitleBar.h"
#include "tests/app/ProgramFixture.h"
#include "tests/app/ScriptedDatabaseLinks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

namespace {

using commandserver::PairList;
using commandserver::Record;

// The one box an administrator without a database account of his own sees.
constexpr const char* kNoPermission =
    "Marrowgate|You do not have permission to connect to the server - please contact the system administrator";

// The bytes as hexadecimal digits.
AnsiString Hex(const std::string& bytes)
{
    // Each byte gives two digits, high half first: for example 'p' (0x70) gives "70". The cast to
    // unsigned char keeps bytes above 127 from shifting in as negative values.
    static const char digits[] = "0123456789ABCDEF";
    AnsiString hex;
    for (const char c : bytes) {
        hex += digits[static_cast<unsigned char>(c) >> 4];
        hex += digits[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

// Each test gets a created program from the base fixture; the helpers read the local event log
// through the main window's query and rewrite the patch database's version table.
class LoginTest : public TCreatedProgramTest {
protected:
    // The main window's first showing, as the application's Run does it.
    void ShowMainWindow() { MainForm->Show(); }

    // The event log's descriptions, oldest first.
    std::vector<std::string> LogLines()
    {
        // Uses the main window's spare query, closing it first since it may be left open, and
        // closing it again afterwards.
        TQuery* query = MainForm->miscQuery;
        query->Close();
        query->SQL()->SetText("select location, description from log_tbl order by log_id");
        query->Open();
        std::vector<std::string> lines;
        for (; !query->Eof(); query->Next())
            lines.push_back(query->FieldByName("location")->AsString() + " " +
                            query->FieldByName("description")->AsString());
        query->Close();
        return lines;
    }

    // Replaces the patch database's rows by (major, minor, active, patch,
    // days ago) rows.
    void PatchRows(const std::vector<std::tuple<int, int, int, std::string, int>>& rows)
    {
        // All existing rows go first, so the table holds exactly the rows given.
        PatchSql("delete from version_tbl");
        // daysAgo sets creation_date to that many days before now, so a larger value is an earlier
        // row: {1, 80, 1, "p", 5} is older than {2, 0, 1, "p", 1}. The patch bytes are sent as hex
        // digits and turned back by unhex, so any byte, quotes and zero included, reaches the
        // column unchanged.
        for (const auto& [major, minor, active, patch, daysAgo] : rows)
            PatchSql(CFormat("insert into version_tbl (major_version, minor_version, username, active, patch_exe, "
                             "creation_date) values (%d, %d, 'testadmin', %d, unhex('%s'), now() - interval %d day)",
                             major, minor, active, Hex(patch), daysAgo));
    }

    // Update.exe in the program folder, where the version check is expected to start it and where
    // the CHECK-VERSION record writes the patch.
    std::string UpdaterPath() const { return (folder / "Update.exe").string(); }
};

}  // namespace

// --- Disclaimer -------------------------------------------------------------------------------

TEST_F(LoginTest, TheDisclaimerShowsUnlessAcceptedBefore)
{
    // Only the stored text "1" counts as accepted; "0", an empty text and no row at all each show
    // the disclaimer.
    const struct {
        const char* stored;  // nullptr: no setting
        bool shown;
    } cases[] = {{"1", false}, {"0", true}, {"", true}, {nullptr, true}};
    for (const auto& c : cases) {
        // Removes the setting before each case so the case starts with nothing stored, then stores
        // its own value if it has one.
        localDM->miscQuery->Close();
        localDM->miscQuery->SQL()->SetText("delete from local_resource_tbl where resource_name='disclaimer'");
        localDM->miscQuery->ExecSQL();
        if (c.stored != nullptr)
            localDM->SetLocalResource("disclaimer", c.stored);
        int shown = 0;
        // The hook counts showings and cancels, so nothing is accepted during this test.
        OnModal[DisclaimerForm] = [&] {
            ++shown;
            DisclaimerForm->SetModalResult(mrCancel);
        };
        DisclaimerForm->CheckDisclaimer();
        EXPECT_EQ(shown, c.shown ? 1 : 0) << (c.stored != nullptr ? c.stored : "absent");
    }
}

TEST_F(LoginTest, AcceptStoresTheSettingAndTheTitleBarStoresNothing)
{
    // Closing the window neither accepts nor rejects: the setting stays absent, which
    // GetLocalResource reports as "NULL", and the program keeps running.
    OnModal[DisclaimerForm] = [] { DisclaimerForm->Close(); };
    DisclaimerForm->CheckDisclaimer();
    EXPECT_EQ(localDM->GetLocalResource("disclaimer"), "NULL");
    EXPECT_FALSE(Application->Terminated());

    // Accept ends the modal run with mrOk and stores "1".
    OnModal[DisclaimerForm] = [] { DisclaimerForm->suiButton1->Click(); };
    DisclaimerForm->CheckDisclaimer();
    EXPECT_EQ(DisclaimerForm->ModalResult(), mrOk);
    EXPECT_EQ(localDM->GetLocalResource("disclaimer"), "1");
    EXPECT_FALSE(Application->Terminated());
}

TEST_F(LoginTest, RejectingTheDisclaimerEndsTheProgramBeforeAnyLogin)
{
    // Reject is pressed; the login window gets an empty hook so that, were it shown, it would not
    // wait for input.
    OnModal[DisclaimerForm] = [] { DisclaimerForm->suiButton2->Click(); };
    OnModal[LoginForm] = [] {};
    ShowMainWindow();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(MainForm->loggedIn);
    EXPECT_TRUE(MainForm->AlphaBlend());
    // No request was posted, so the login never ran.
    EXPECT_TRUE(Bodies().empty());
    // Rejecting stores nothing either.
    EXPECT_EQ(localDM->GetLocalResource("disclaimer"), "NULL");
}

TEST_F(LoginTest, TheInformationWindowsHaveTheirCaptionsSizesAndCloseWithOk)
{
    struct {
        TForm* form;
        const char* caption;
        int width;
        int height;
        TFormBorderStyle border;
        TPosition position;
    } cases[] = {
        {DisclaimerForm, "Disclaimer", 479, 510, bsDialog, poDesktopCenter},
        {RulesForm, "Contact Us", 746, 838, bsSizeable, poDesktopCenter},
        {ContactForm, "Contact Us", 453, 486, bsDialog, poMainFormCenter},
        {AboutForm, "About Us", 480, 486, bsDialog, poMainFormCenter},
    };
    // Each window's client size, border style and position come from its form file.
    for (const auto& c : cases) {
        EXPECT_EQ(c.form->Caption(), c.caption);
        EXPECT_EQ(c.form->ClientWidth(), c.width) << c.caption;
        EXPECT_EQ(c.form->ClientHeight(), c.height) << c.caption;
        EXPECT_EQ(c.form->BorderStyle(), c.border) << c.caption;
        EXPECT_EQ(c.form->Position(), c.position) << c.caption;
        // The picture that carries the window's text, above its buttons.
        TPicture* picture = FormComponent<TsuiImagePanel>(c.form, "suiImagePanel1", "test")->Picture();
        EXPECT_EQ(picture->Width(), c.width) << c.caption;
        EXPECT_EQ(picture->Height(), c.height - 50) << c.caption;
    }
    EXPECT_EQ(DisclaimerForm->suiButton1->Caption(), "Accept");
    EXPECT_EQ(DisclaimerForm->suiButton2->Caption(), "Reject");
    // Each window's close button is its suiButton2; clicking it in the modal run must end that run
    // with mrOk.
    for (const auto& pair : {std::pair<TForm*, TsuiButton*>{RulesForm, RulesForm->suiButton2},
                             {ContactForm, ContactForm->suiButton2},
                             {AboutForm, AboutForm->suiButton2}}) {
        TsuiButton* close = pair.second;
        EXPECT_EQ(close->Caption(), "Close");
        OnModal[pair.first] = [close] { close->Click(); };
        EXPECT_EQ(pair.first->ShowModal(), mrOk) << pair.first->Caption();
    }
}

TEST_F(LoginTest, TheHelpMenuOpensTheInformationWindows)
{
    // Each hook records its window and closes it with mrOk, so the menu items run one after
    // another.
    std::vector<TCustomForm*> shown;
    for (TCustomForm* form : std::vector<TCustomForm*>{RulesForm, ContactForm, AboutForm})
        OnModal[form] = [&shown, form] {
            shown.push_back(form);
            form->SetModalResult(mrOk);
        };
    MainForm->Rules1->Click();
    MainForm->ContactUs1->Click();
    MainForm->About1->Click();
    // The order of the record matches the order of the clicks, one window per menu item.
    EXPECT_EQ(shown, (std::vector<TCustomForm*>{RulesForm, ContactForm, AboutForm}));
}

// --- Login ------------------------------------------------------------------------------------

TEST_F(LoginTest, TheSeededMemberLogsInAndTheMainWindowShows)
{
    // The disclaimer is marked accepted so the login window is the first one shown.
    AcceptDisclaimerBefore();
    // What each step had done when the success was logged.
    bool shownAtSuccess = false;
    bool loggedInAtSuccess = false;
    std::size_t requestsAtSuccess = 0;
    // Installing a null sink hands back the one in place; the wrapper below calls it after its
    // snapshot, so the entries are still written.
    TEventLogSink writer = SetEventLogSink(nullptr);
    SetEventLogSink([&](int type, const AnsiString& location, const AnsiString& description, std::uint8_t verbose) {
        // The success entry is the one whose description ends in "success."; at that moment the
        // wrapper records the window flag, the login flag and the number of posted requests.
        if (description.ends_with("success.")) {
            shownAtSuccess = MainForm->windowShown;
            loggedInAtSuccess = MainForm->loggedIn;
            requestsAtSuccess = Bodies().size();
        }
        writer(type, location, description, verbose);
    });
    LoginAs("testmember", "memberpass1");
    ShowMainWindow();

    const TMainForm& m = *MainForm;
    EXPECT_TRUE(m.loggedIn);
    EXPECT_FALSE(m.AlphaBlend());
    EXPECT_TRUE(m.Visible());
    EXPECT_FALSE(Application->Terminated());
    EXPECT_EQ(m.username, "testmember");
    EXPECT_EQ(m.password, "memberpass1");
    EXPECT_EQ(m.userId, "2");
    EXPECT_EQ(m.userType, 0);
    EXPECT_EQ(m.mgEnabled, 1);
    EXPECT_EQ(m.mt4Enabled, 0);
    EXPECT_TRUE(m.connected);
    EXPECT_TRUE(m.windowShown);
    EXPECT_TRUE(m.statusText.starts_with(" Last Update "));
    EXPECT_EQ(m.StatusBar->Panels()->Items(1)->Text(), m.statusText);
    EXPECT_EQ(LoginForm->ModalResult(), mrOk);
    EXPECT_FALSE(LoginForm->Visible());
    EXPECT_TRUE(launches->Requests().empty());

    // Steps 8 to 11 in order: initialised, then logged in, then logged,
    // then the preferences asked for.
    EXPECT_TRUE(shownAtSuccess);
    EXPECT_TRUE(loggedInAtSuccess);
    // The initialisation asked for the members, tickets, service settings
    // and strategies; its closing refresh posted nothing, as the session
    // counts as logged in only after it.
    EXPECT_EQ(requestsAtSuccess, 5U);
    // Each command puts its fields in its own order, and the bodies are compared as whole strings,
    // so the order matters.
    const std::vector<std::string> expected = {
        "command=login&username=testmember&session_id=" + m.sessionId + "&password=memberpass1&reconnect_flag=0",
        "username=testmember&session_id=" + m.sessionId + "&command=list-users-logged-in",
        "username=testmember&session_id=" + m.sessionId + "&command=LIST-ALL-TICKETS&duration=24",
        "command=get-system-settings&username=testmember&session_id=" + m.sessionId,
        "session_id=" + m.sessionId + "&command=get-strategy-list&username=testmember",
        "command=get-user-preferences&username=testmember&session_id=" + m.sessionId};
    EXPECT_EQ(Bodies(), expected);
    // The preferences reply landed in the local settings.
    EXPECT_EQ(localDM->GetLocalResource("LocalCurrency"), "GBP");

    const std::vector<std::string> log = LogLines();
    // Exactly two log entries: the attempt and the success. Their line numbers are matched as any
    // digits.
    ASSERT_EQ(log.size(), 2U);
    EXPECT_TRUE(
        std::regex_match(log[0], std::regex(R"(TLoginForm::loginButtonClick\(\d+\) Attempting to login: testmember)")))
        << log[0];
    EXPECT_TRUE(
        std::regex_match(log[1], std::regex(R"(TLoginForm::CommandLogin\(\d+\) Login \[testmember\] success\.)")))
        << log[1];
    // One click sound, played from the program folder's sounds folder.
    EXPECT_EQ(sounds->Calls(), std::vector<std::string>{"play " + (folder / "sounds" / "highclick_btn.wav").string()});
}

TEST_F(LoginTest, AnEventLogThatCannotBeWrittenNeitherStopsTheLoginNorRepeatsItsNotice)
{
    AcceptDisclaimerBefore();
    // Every write of the log fails.
    LocalSql("create temp trigger log_refused before insert on log_tbl begin select raise(fail, 'database or disk "
             "is full'); end");
    // The notice goes to standard error, which is captured around the whole login.
    testing::internal::CaptureStderr();
    LoginAs("testmember", "memberpass1");
    ShowMainWindow();
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(MainForm->loggedIn);
    EXPECT_TRUE(MainForm->windowShown);
    ASSERT_FALSE(Bodies().empty());
    EXPECT_TRUE(Bodies()[0].starts_with("command=login&username=testmember&")) << Bodies()[0];
    const std::string notice = "The event log could not be written (" + localDM->StoreFile() +
                               ": database or disk is full); the program goes on, but its events are not kept.";
    std::size_t reported = 0;
    // Counts every place the notice appears; several log writes fail during the login, and the
    // notice must appear once.
    for (std::size_t at = err.find(notice); at != std::string::npos; at = err.find(notice, at + 1))
        ++reported;
    EXPECT_EQ(reported, 1u) << err;
    // The status bar keeps its own text and adds the notice after two spaces.
    EXPECT_EQ(MainForm->StatusBar->Panels()->Items(1)->Text(), MainForm->statusText + "  " + notice);
    // The failed log writes show no dialog.
    EXPECT_TRUE(DialogTexts().empty());
    // With the trigger gone the log is read again: it is empty, so nothing was written while the
    // trigger stood.
    LocalSql("drop trigger log_refused");
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(LoginTest, RememberedCredentialsFillTheWindowAndTickingStoresThem)
{
    AcceptDisclaimerBefore();
    // Nothing remembered: empty and unticked.
    OnModal[LoginForm] = [] {
        EXPECT_EQ(LoginForm->usernameEdit->Text(), "");
        EXPECT_EQ(LoginForm->passwordEdit->Text(), "");
        EXPECT_FALSE(LoginForm->savePasswordCB->Checked());
        LoginForm->usernameEdit->SetText("testmember");
        LoginForm->passwordEdit->SetText("wrong");
        LoginForm->savePasswordCB->SetChecked(true);
        LoginForm->loginButton->Click();
        LoginForm->Close();
    };
    MainForm->Show();
    // The credentials are stored when the box is ticked, even though that login failed.
    EXPECT_EQ(localDM->GetLocalResource("username"), "testmember");
    EXPECT_EQ(localDM->GetLocalResource("password"), "wrong");

    // Remembered: both filled and ticked; unticking keeps what was stored.
    MainForm->Hide();
    OnModal[LoginForm] = [] {
        EXPECT_EQ(LoginForm->usernameEdit->Text(), "testmember");
        EXPECT_EQ(LoginForm->passwordEdit->Text(), "wrong");
        EXPECT_TRUE(LoginForm->savePasswordCB->Checked());
        LoginForm->savePasswordCB->SetChecked(false);
        LoginForm->passwordEdit->SetText("memberpass1");
        LoginForm->loginButton->Click();
    };
    MainForm->Show();
    EXPECT_TRUE(MainForm->loggedIn);
    // Unticking the box did not overwrite or remove the stored password.
    EXPECT_EQ(localDM->GetLocalResource("password"), "wrong");
}

TEST_F(LoginTest, EnterInThePasswordBoxLogsIn)
{
    AcceptDisclaimerBefore();
    OnModal[LoginForm] = [] {
        LoginForm->usernameEdit->SetText("testmember");
        LoginForm->passwordEdit->SetText("memberpass1");
        // The focus goes to the password box first, so the Enter key sent through the window
        // system lands there.
        LoginForm->passwordEdit->SetFocus();
        keybd_event(VK_RETURN, 0, 0, 0);
        keybd_event(VK_RETURN, 0, KEYEVENTF_KEYUP, 0);
    };
    ShowMainWindow();
    EXPECT_TRUE(MainForm->loggedIn);
    // A login request was posted, so Enter started the login.
    ASSERT_FALSE(Bodies().empty());
    EXPECT_TRUE(Bodies()[0].starts_with("command=login&username=testmember&"));
}

TEST_F(LoginTest, ClosingTheLoginWindowEndsTheProgramAndTheMainWindowNeverShows)
{
    AcceptDisclaimerBefore();
    OnModal[LoginForm] = [] { LoginForm->Close(); };
    ShowMainWindow();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(MainForm->loggedIn);
    EXPECT_TRUE(MainForm->AlphaBlend());
    // The main window stays fully transparent because it never finished its first showing.
    EXPECT_EQ(MainForm->AlphaBlendValue(), 0);
    EXPECT_TRUE(Bodies().empty());
}

TEST_F(LoginTest, EveryTryMakesANewSessionIdOfFourNumbers)
{
    AcceptDisclaimerBefore();
    // Every login fails, so the window stays open and the button can be clicked again in the loop.
    Server().ForceLoginResult(-1);
    std::set<std::string> ids;
    for (int i = 0; i < 12; ++i) {
        // Each try sets the test clock to a different time, so the ids cannot match merely by
        // being made at the same moment.
        clock.SetUnixMillis(1767225600000 + static_cast<std::int64_t>(i) * 7919000);
        LoginForm->usernameEdit->SetText("testmember");
        LoginForm->loginButton->Click();
        const std::string body = Server().RequestLog().back().body;
        std::smatch match;
        // The id is everything between "session_id=" and the next "&" in the last request's body.
        ASSERT_TRUE(std::regex_search(body, match, std::regex("session_id=([^&]*)&"))) << body;
        const std::string id = match[1];
        // Four numbers joined by "-", each 0 or one to six digits with no leading zero, e.g.
        // "0-123456-7-42".
        EXPECT_TRUE(std::regex_match(id, std::regex(R"((0|[1-9]\d{0,5})(-(0|[1-9]\d{0,5})){3})"))) << id;
        EXPECT_EQ(id, MainForm->sessionId);
        ids.insert(id);
    }
    // Twelve tries give twelve distinct ids.
    EXPECT_EQ(ids.size(), 12U);
}

TEST(RandomIntTest, ZeroGivesZeroAndOtherwiseAValueBelowN)
{
    // Zero gives zero, and this is checked before any seeding.
    EXPECT_EQ(RandomInt(0), 0);
    // Seeding with 7, every value of 1000 draws must lie in 0..999999.
    CSRand(7);
    for (int i = 0; i < 1000; ++i) {
        const int v = RandomInt(1000000);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 1000000);
    }
    // Seeding again with the same value repeats the same first draw.
    CSRand(7);
    const int first = RandomInt(1000000);
    CSRand(7);
    EXPECT_EQ(RandomInt(1000000), first);
}

TEST_F(LoginTest, TheServersRefusalsShowTheirDialogsAndLeaveTheWindowOpen)
{
    AcceptDisclaimerBefore();
    const std::string invalid =
        "Invalid Login|The login details that you provided were incorrect.  Either the username or the password is "
        "incorrect.  Please go back and try again.\n\nIf you have forgotten your login details please click on the "
        "'Forgot Password' button.";
    const std::string connection =
        "Connection Problem|The system could not connect to the Brantor server.  Please ensure your internet "
        "connection is working correctly and try again.\n\nIf the problem persists please contact our support team "
        "for further assistance.";
    const std::string rejected = "Server Error|Session ID / Username has been rejected!";

    // -1: a wrong password.
    LoginForm->usernameEdit->SetText("testmember");
    LoginForm->passwordEdit->SetText("not it");
    LoginForm->loginButton->Click();
    // -2: the server cannot reach its database.
    Server().ForceLoginResult(-2);
    // Forced -2 with the same fields, so only the forced result differs from the first try.
    LoginForm->loginButton->Click();
    Server().ForceLoginResult(0);
    // account_status -1: a disabled account.
    TMyQuery query(nullptr);
    query.SetConnection(serverDM->MyConnection);
    query.SQL()->SetText("update user_tbl set account_status=0 where username='testmember'");
    query.Execute();
    LoginForm->passwordEdit->SetText("memberpass1");
    LoginForm->loginButton->Click();

    EXPECT_EQ(Dialogs(), (std::vector<std::string>{invalid, connection, rejected}));
    // Only the "Server Error" box is informational; the other two are errors.
    for (const TDialogRequest& request : dialogs->Requests())
        EXPECT_EQ(request.type, request.caption == "Server Error" ? mtInformation : mtError);
    EXPECT_FALSE(MainForm->loggedIn);
    EXPECT_FALSE(MainForm->windowShown);
    EXPECT_EQ(LoginForm->ModalResult(), mrNone);
    std::vector<std::string> log;
    for (const std::string& line : LogLines())
        if (line.starts_with("TLoginForm::"))
            log.push_back(line);
    // Each try logs its attempt and then its failure, so the failures are entries 1, 3 and 5.
    ASSERT_EQ(log.size(), 6U);
    EXPECT_NE(log[1].find("Login [testmember] failed because invalid login details provided"), std::string::npos);
    EXPECT_NE(log[3].find("Login [testmember] failed because system is unable to connect to server"),
              std::string::npos);
    EXPECT_NE(log[5].find("Login [testmember] failed because invalid session ID provided"), std::string::npos);
}

TEST_F(LoginTest, EachMissingFieldOfTheLoginReplyNamesItself)
{
    // A full reply; each case drops one of its fields and keeps the rest in order.
    const std::vector<std::pair<std::string, std::string>> full = {{"result", "0"},      {"user_id", "007"},
                                                                   {"user_type", "1"},   {"account_status", "1"},
                                                                   {"mt4_enabled", "1"}, {"mg_enabled", "0"}};
    const struct {
        const char* missing;
        const char* text;
    } cases[] = {{"result", "login result not provided: "},        {"user_id", "user id not provided: "},
                 {"user_type", "user type not provided: "},        {"account_status", "account status not provided: "},
                 {"mt4_enabled", "account status not provided: "}, {"mg_enabled", "account status not provided: "}};
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const auto& pair : full)
            if (pair.first != c.missing)
                pairs.push_back(pair);
        // PairList makes the reply value from the pairs; the expected dialog ends with that whole
        // value.
        const std::string value = PairList(pairs);
        dialogs->Clear();
        // The reply is handed straight to the dispatcher, as the server's LOGIN record would be.
        serverDM->DispatchCommand("LOGIN", value);
        // mt4_enabled and mg_enabled, when missing, both report "account status not provided", as
        // the expected texts say.
        EXPECT_EQ(Dialogs(), std::vector<std::string>{"Marrowgate|" + std::string(c.text) + value}) << c.missing;
        EXPECT_FALSE(MainForm->loggedIn);
    }
    // The values read before the missing one are kept, as decimal texts.
    EXPECT_EQ(MainForm->userId, "7");
    EXPECT_EQ(MainForm->userType, 1);
    EXPECT_EQ(MainForm->mt4Enabled, 1);
}

TEST_F(LoginTest, ANonNumericValueRaisesIntoTheDispatcher)
{
    // Each round makes one field "one"; the conversion error is not caught inside the dispatcher,
    // so it leaves DispatchCommand.
    for (const char* name : {"result", "user_id", "user_type", "account_status", "mt4_enabled", "mg_enabled"}) {
        std::vector<std::pair<std::string, std::string>> pairs = {{"result", "0"},      {"user_id", "2"},
                                                                  {"user_type", "0"},   {"account_status", "1"},
                                                                  {"mt4_enabled", "0"}, {"mg_enabled", "1"}};
        for (auto& pair : pairs)
            if (pair.first == name)
                pair.second = "one";
        EXPECT_THROW(serverDM->DispatchCommand("LOGIN", PairList(pairs)), EConvertError) << name;
    }
    EXPECT_FALSE(MainForm->loggedIn);
}

TEST_F(LoginTest, PasswordRecoverySendsTheAddressOnlyWhenOneIsGiven)
{
    // Each Answer gives the dialog double its reply to the next input box: a cancelled box with an
    // address, then an accepted one with nothing typed; neither sends anything.
    dialogs->Answer(mrCancel, "member@example.test");
    LoginForm->passwordLabel->Click();
    dialogs->Answer(mrOk, "");
    LoginForm->passwordLabel->Click();
    EXPECT_TRUE(Bodies().empty());
    EXPECT_EQ(dialogs->Requests().size(), 2U);
    // The first request is the input box with its caption and prompt; the skinned input dialog's
    // buttons read "Re-Send" and "Cancel".
    EXPECT_EQ(dialogs->Requests()[0].kind, TDialogKind::InputQuery);
    EXPECT_EQ(dialogs->Requests()[0].caption, "Username / Password Recovery");
    EXPECT_EQ(dialogs->Requests()[0].text, "Please Enter Your Account Email Address:");
    EXPECT_EQ(LoginForm->InputDialog->ButtonOKCaption(), "Re-Send");
    EXPECT_EQ(LoginForm->InputDialog->ButtonCancelCaption(), "Cancel");

    dialogs->Clear();
    // An accepted box with an address posts the request, and the server double queues one mail of
    // that kind.
    dialogs->Answer(mrOk, "member@example.test");
    LoginForm->passwordLabel->Click();
    EXPECT_EQ(Bodies(), std::vector<std::string>{"command=resend-password&email=member@example.test"});
    ASSERT_EQ(Server().Outbox().size(), 1U);
    EXPECT_EQ(Server().Outbox()[0].kind, "resend-password");
    // Two requests this time: the input box and, after it, the confirmation.
    ASSERT_EQ(dialogs->Requests().size(), 2U);
    EXPECT_EQ(dialogs->Requests()[1].caption, "Account Details Sent");
    EXPECT_EQ(dialogs->Requests()[1].text,
              "The system has attempted to resend your login\ndetails to the email account specified.  Please\ncheck "
              "your mail box to reclaim your login\ndetails.  If you encounter any problems please\ncontact support.");
}

// --- Skin ---------------------------------------------------------------------------------------

// The components of `form` that are of class T.
template <class T>
std::vector<T*> ComponentsOf(TComponent* form)
{
    // Looks only at the components the form owns, by their index, and keeps those whose dynamic
    // type is T or derives from it.
    std::vector<T*> found;
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto* component = dynamic_cast<T*>(form->Components(i)))
            found.push_back(component);
    return found;
}

TEST_F(LoginTest, EveryWindowHasOneSkinnedFrameAndThemeManagerOnTheMainWindowsTheme)
{
    // Every window below is compared with the main window's file theme, so it must exist.
    TsuiFileTheme* theme = MainWindowFileTheme();
    ASSERT_NE(theme, nullptr);
    const struct {
        TForm* form;
        const char* frame;
        const char* caption;
        bool closeOnly;
    } cases[] = {
        {LoginForm, "suiLoginForm", "Login", true},       {NewUserForm, "suiForm1", "New User", true},
        {DisclaimerForm, "suiForm1", "Disclaimer", true}, {RulesForm, "suiForm1", "Contact Us", false},
        {ContactForm, "suiForm1", "Contact Us", true},    {AboutForm, "suiForm1", "About Us", true},
    };
    // Each window must have exactly one skinned frame, with the name, caption and theme given;
    // windows marked closeOnly have just a close button on the title bar.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        const std::vector<TsuiForm*> frames = ComponentsOf<TsuiForm>(c.form);
        ASSERT_EQ(frames.size(), 1U);
        TsuiForm* frame = frames[0];
        EXPECT_EQ(frame->Name(), c.frame);
        EXPECT_EQ(frame->Caption(), c.caption);
        EXPECT_EQ(c.form->Caption(), c.caption);
        EXPECT_EQ(frame->UIStyle(), FromThemeFile);
        EXPECT_EQ(frame->FileTheme(), theme);
        if (c.closeOnly) {
            ASSERT_EQ(frame->TitleBarButtons()->Count(), 1);
            EXPECT_EQ(frame->TitleBarButtons()->Items(0)->ButtonType(), suiClose);
        }
        // Every skinned component takes the main window's theme.
        for (int i = 0; i < c.form->ComponentCount(); ++i) {
            TComponent* component = c.form->Components(i);
            if (!IsHasProperty(component, "FileTheme"))
                continue;
            EXPECT_EQ(GetObjectProp(component, "FileTheme"), theme) << component->Name();
            EXPECT_EQ(GetOrdProp(component, "UIStyle"), static_cast<std::int64_t>(FromThemeFile)) << component->Name();
        }
        // One theme manager, listing components of the window only.
        const std::vector<TsuiThemeManager*> managers = ComponentsOf<TsuiThemeManager>(c.form);
        ASSERT_EQ(managers.size(), 1U);
        TsuiThemeMgrCompList* list = managers[0]->CompList();
        ASSERT_GT(list->Count(), 0);
        EXPECT_EQ(list->Strings(0), c.frame);
        for (int i = 0; i < list->Count(); ++i)
            EXPECT_NE(c.form->FindComponent(list->Strings(i)), nullptr) << list->Strings(i);
    }
    TsuiThemeMgrCompList* login = LoginForm->suiThemeManager1->CompList();
    // The login window's manager lists exactly its frame and its two dialogs, in this order.
    EXPECT_EQ(login->CommaText(), "suiLoginForm,MessageDialog,InputDialog");
}

TEST_F(LoginTest, TheFramesCloseButtonEndsTheModalRunWithoutAButtonHandler)
{
    // The disclaimer closed by its title bar: nothing stored, the program
    // goes on.
    OnModal[DisclaimerForm] = [] { DisclaimerForm->suiForm1->TitleBar()->Buttons()->Items(0)->DoClick(); };
    DisclaimerForm->CheckDisclaimer();
    // The modal run ends with mrCancel, and nothing is stored.
    EXPECT_EQ(DisclaimerForm->ModalResult(), mrCancel);
    EXPECT_EQ(localDM->GetLocalResource("disclaimer"), "NULL");
    EXPECT_FALSE(Application->Terminated());
    // The login window closed by its title bar: the program ends unseen.
    AcceptDisclaimerBefore();
    // The same close button on the login window's frame ends the program before any request is
    // posted.
    OnModal[LoginForm] = [] { LoginForm->suiLoginForm->TitleBar()->Buttons()->Items(0)->DoClick(); };
    ShowMainWindow();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(MainForm->loggedIn);
    EXPECT_TRUE(Bodies().empty());
}

TEST_F(LoginTest, TheEditsCheckBoxAndDialogsAreSkinned)
{
    // The classes the form files make (FormComponent checks them by class).
    EXPECT_EQ(LoginForm->usernameEdit->ClassName(), "TsuiEdit");
    EXPECT_EQ(LoginForm->passwordEdit->ClassName(), "TsuiMaskEdit");
    EXPECT_EQ(LoginForm->savePasswordCB->ClassName(), "TsuiCheckBox");
    EXPECT_EQ(LoginForm->savePasswordCB->Caption(), "");
    // The message dialogs have one button, "OK", which ends their run with mrOk; the dialog's
    // buttons are counted from 1.
    EXPECT_EQ(LoginForm->MessageDialog->ButtonCount(), 1);
    EXPECT_EQ(LoginForm->MessageDialog->ButtonCaption(1), "OK");
    EXPECT_EQ(LoginForm->MessageDialog->ButtonModalResult(1), mrOk);
    EXPECT_EQ(LoginForm->InputDialog->ButtonOKCaption(), "Re-Send");
    EXPECT_EQ(LoginForm->InputDialog->ButtonCancelCaption(), "Cancel");
    // All four plain text boxes of the new-user window use the skinned edit; both password boxes
    // mask with '*'.
    for (TsuiEdit* edit :
         {NewUserForm->usernameEdit, NewUserForm->forenameEdit, NewUserForm->surnameEdit, NewUserForm->emailEdit})
        EXPECT_EQ(edit->ClassName(), "TsuiEdit") << edit->Name();
    for (TsuiMaskEdit* edit : {NewUserForm->passwordEdit, NewUserForm->password2Edit}) {
        EXPECT_EQ(edit->ClassName(), "TsuiMaskEdit") << edit->Name();
        EXPECT_EQ(edit->PasswordChar(), '*') << edit->Name();
    }
    EXPECT_EQ(NewUserForm->MessageDialog->ButtonCount(), 1);
    EXPECT_EQ(NewUserForm->MessageDialog->ButtonCaption(1), "OK");
}

TEST_F(LoginTest, ARefusalShowsTheSkinnedMessageBoxInTheMainWindowsTheme)
{
    AcceptDisclaimerBefore();
    // The dialog double now shows real windows, so the modal script sees the message box itself.
    dialogs->SetShowWindows(true);
    std::vector<std::string> seen;
    // An ASSERT failing inside the script only leaves the script; the count of seen boxes below
    // then fails the test.
    SetModalScript([&seen](TCustomForm& form) {
        auto* box = dynamic_cast<TfrmMsg*>(&form);
        ASSERT_NE(box, nullptr) << form.ClassName();
        seen.push_back(box->suiForm1->Caption() + "|" + box->lbl->Caption());
        EXPECT_EQ(box->suiForm1->FileTheme(), MainWindowFileTheme());
        EXPECT_TRUE(box->Image1->Visible());
        const std::vector<TsuiButton*> buttons = ComponentsOf<TsuiButton>(box);
        ASSERT_EQ(buttons.size(), 1U);
        EXPECT_EQ(buttons[0]->Caption(), "OK");
        // Clicking the one OK button ends the box's modal run, so the login handler continues.
        buttons[0]->Click();
    });
    LoginForm->usernameEdit->SetText("testmember");
    LoginForm->passwordEdit->SetText("not it");
    LoginForm->loginButton->Click();
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_TRUE(seen[0].starts_with("Invalid Login|The login details that you provided were incorrect."));
    // The double still records the request, of error type, alongside the real window.
    EXPECT_EQ(dialogs->Requests().size(), 1U);
    EXPECT_EQ(dialogs->Requests()[0].type, mtError);
}

TEST_F(LoginTest, TheLinkChangesColourUnderTheMouse)
{
    EXPECT_EQ(LoginForm->passwordLabel->Font()->Color(), clSkyBlue);
    EXPECT_EQ(LoginForm->passwordLabel->Caption(), "Forgot Password?");
    // The mouse handlers are called with no sender, as they do not use it; entering turns the link
    // fuchsia and leaving restores sky blue.
    LoginForm->passwordLabelMouseEnter(nullptr);
    EXPECT_EQ(LoginForm->passwordLabel->Font()->Color(), clFuchsia);
    LoginForm->passwordLabelMouseLeave(nullptr);
    EXPECT_EQ(LoginForm->passwordLabel->Font()->Color(), clSkyBlue);
    EXPECT_EQ(LoginForm->Caption(), "Login");
    EXPECT_EQ(LoginForm->Width(), 369);
    EXPECT_EQ(LoginForm->Height(), 392);
    EXPECT_EQ(LoginForm->passwordEdit->PasswordChar(), '*');
}

// --- Version check ------------------------------------------------------------------------------

TEST_F(LoginTest, TheEarliestActiveRowDecidesAndOnlyANewerOneStartsTheUpdater)
{
    using Rows = std::vector<std::tuple<int, int, int, std::string, int>>;
    // The cases that start nothing come first: starting the updater ends
    // the program, and the later cases only add launches.
    const struct {
        // rows are the patch database's rows, update whether the updater must be started.
        Rows rows;
        bool update;
    } cases[] = {
        {{}, false},
        {{{0, 99, 1, "p", 1}}, false},
        {{{1, 80, 1, "p", 1}}, false},
        {{{1, 82, 1, "p", 1}}, false},
        // The earliest active row decides, even when a later one is newer.
        {{{1, 80, 1, "p", 5}, {2, 0, 1, "p", 1}}, false},
        // A withdrawn row is not looked at.
        {{{3, 0, 0, "p", 5}, {1, 82, 1, "p", 1}}, false},
        {{{1, 83, 1, "p", 1}}, true},
        {{{2, 0, 1, "p", 1}}, true},
        {{{1, 83, 1, "p", 5}, {1, 0, 1, "p", 1}}, true},
    };
    // An account with the desktop service, so the initialisation goes on.
    MainForm->mgEnabled = 1;
    // The case index is traced so a failing case can be found by its place in the list.
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(index++);
        // The client is version 1.82. Only the earliest active row is compared: 1.83 or 2.0 start
        // the updater, while 0.99, 1.80 and 1.82 do not. A withdrawn row is skipped, and a newer
        // active row written later does not count.
        PatchRows(c.rows);
        const std::size_t before = launches->Requests().size();
        // Both flags are reset before each case so this case alone decides what they read
        // afterwards.
        MainForm->windowShown = false;
        MainForm->connected = false;
        // With no update, the initialisation runs and sets both flags; with an update, neither is
        // set.
        LoginForm->CheckVersionAndStart();
        if (c.update) {
            ASSERT_EQ(launches->Requests().size(), before + 1);
            const TLaunchRequest& launch = launches->Requests().back();
            EXPECT_EQ(launch.verb, "open");
            EXPECT_EQ(launch.file, folder.string() + "/Update.exe");
            // The updater gets the client's own version, major and minor as two arguments.
            EXPECT_EQ(launch.parameters, "1 82");
            EXPECT_EQ(launch.directory, "");
            EXPECT_EQ(launch.showCommand, 5);
            EXPECT_TRUE(Application->Terminated());
            EXPECT_FALSE(MainForm->windowShown);
            EXPECT_FALSE(MainForm->connected);
        } else {
            EXPECT_EQ(launches->Requests().size(), before);
            EXPECT_FALSE(Application->Terminated());
            EXPECT_TRUE(MainForm->connected);
            EXPECT_TRUE(MainForm->windowShown);
        }
    }
}

// The member is told why the program goes; when the updater does not start,
// a message names the file and the reason, and the program ends with a
// non-zero exit code instead of vanishing.
TEST_F(LoginTest, AnUpdaterThatCannotBeStartedIsNamedWithTheReasonAndTheProgramEndsNonZero)
{
    // One active row newer than 1.82, so every call below tries to start the updater.
    PatchRows({{1, 83, 1, "p", 1}});
    MainForm->mgEnabled = 1;
    const std::string why = "A newer version of Marrowgate (1.83) is required; this is version 1.82.";
    const std::string path = UpdaterPath();
    // A started updater ends the program; the wait window told what
    // happens while it was started.
    LoginForm->CheckVersionAndStart();
    ASSERT_EQ(launches->Requests().size(), 1U);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(Application->ExitCode(), 0);
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_FALSE(WaitForm->Visible());
    // The wait window is hidden again, but its text stays: the reason, then the path of the
    // updater being started.
    EXPECT_EQ(WaitForm->messageLabel->Text(), why + "\n\nStarting the updater " + path + " ...");
    // The location, with its line, then the text.
    EXPECT_TRUE(std::regex_match(LogLines().back(), std::regex("TLoginForm::StartUpdater\\(\\d+\\) .*")))
        << LogLines().back();
    // The last log entry holds the reason and the path with its arguments.
    EXPECT_TRUE(LogLines().back().ends_with(") " + why + " Started the updater " + path + " with the arguments 1 82."));

    const std::pair<std::uintptr_t, const char*> failures[] = {
        {SE_ERR_FNF, "the file does not exist"},
        {SE_ERR_ACCESSDENIED, "it may not be run (permission denied)"},
        {ERROR_BAD_FORMAT, "it is not a program this computer can run"},
    };
    // Each failure code given by the launch double gets its own reason text in the dialog and in
    // the log.
    for (const auto& [result, reason] : failures) {
        SCOPED_TRACE(reason);
        launches->Result = result;
        // The exit code and dialogs are reset each round, so a round cannot pass on what the
        // previous one left.
        Application->SetExitCode(0);
        dialogs->Clear();
        MainForm->windowShown = false;
        LoginForm->CheckVersionAndStart();
        // A failed start ends with a non-zero exit code.
        EXPECT_EQ(Application->ExitCode(), kUpdateFailedExitCode);
        EXPECT_EQ(Dialogs(), std::vector<std::string>{"Update Failed|" + why + "\n\nThe updater\n" + path +
                                                      "\ncould not be started: " + reason +
                                                      ".\n\nMarrowgate ends now.  Please install the new version "
                                                      "yourself, or contact our support team for further assistance."});
        EXPECT_FALSE(WaitForm->Visible());
        EXPECT_FALSE(MainForm->windowShown);
        EXPECT_TRUE(
            LogLines().back().ends_with(") " + why + " The updater " + path + " could not be started: " + reason + "."))
            << LogLines().back();
    }
}

// The real launcher with the program folder's Update.exe: missing, not
// executable, no program, and a stand-in that writes its arguments.
TEST_F(LoginTest, TheUpdaterInTheProgramFolderIsStartedOrItsFailureShown)
{
    PatchRows({{1, 83, 1, "p", 1}});
    MainForm->mgEnabled = 1;
    // The launcher that really starts processes replaces the double, which is no longer used, so
    // its pointer is cleared.
    SetProcessLauncher(MakeSpawnProcessLauncher());
    launches = nullptr;
    const std::filesystem::path updater = UpdaterPath();
    const struct {
        const char* name;
        std::function<void()> prepare;
        const char* reason;  // nullptr: started
    } cases[] = {
        {"missing", [] {}, "the file does not exist"},
        {"not executable",
         [&] {
             // A shell script with read and write rights for the owner only, so starting it is
             // refused.
             std::ofstream(updater) << "#!/bin/sh\nexit 0\n";
             std::filesystem::permissions(updater,
                                          std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
         },
         "it may not be run (permission denied)"},
        {"no program",
         [&] {
             // Executable rights but content that is neither a script nor a program, so it cannot
             // be run.
             std::ofstream(updater) << "MZ this is not a program here";
             std::filesystem::permissions(updater, std::filesystem::perms::owner_all);
         },
         "it is not a program this computer can run"},
        {"the stand-in",
         [&] {
             std::ofstream(updater) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << (folder / "args.tmp").string()
                                    << "\"\nmv \"" << (folder / "args.tmp").string() << "\" \""
                                    << (folder / "args.txt").string() << "\"\n";
             std::filesystem::permissions(updater, std::filesystem::perms::owner_all);
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        Application->SetExitCode(0);
        dialogs->Clear();
        LoginForm->CheckVersionAndStart();
        if (c.reason != nullptr) {
            ASSERT_EQ(DialogTexts().size(), 1U);
            EXPECT_NE(DialogTexts()[0].find(updater.string() + "\ncould not be started: " + c.reason + "."),
                      std::string::npos)
                << DialogTexts()[0];
            EXPECT_EQ(Application->ExitCode(), kUpdateFailedExitCode);
        } else {
            EXPECT_TRUE(DialogTexts().empty());
            EXPECT_EQ(Application->ExitCode(), 0);
            // The stand-in got the client's own version.
            for (int i = 0; i < 3000 && !std::filesystem::exists(folder / "args.txt"); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::ifstream in(folder / "args.txt");
            std::stringstream arguments;
            arguments << in.rdbuf();
            // One argument per line from printf, "1" then "82": the client's own version.
            EXPECT_EQ(arguments.str(), "1\n82\n");
        }
        // Each case, started or not, ends the program.
        EXPECT_TRUE(Application->Terminated());
    }
}

TEST_F(LoginTest, AnUpdateAtLoginStillCompletesTheLoginSteps)
{
    AcceptDisclaimerBefore();
    // One newer active row, so the version check after the login starts the updater.
    PatchRows({{1, 83, 1, "p", 1}});
    LoginAs("testmember", "memberpass1");
    ShowMainWindow();
    ASSERT_EQ(launches->Requests().size(), 1U);
    EXPECT_EQ(launches->Requests()[0].parameters, "1 82");
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(MainForm->loggedIn);
    EXPECT_FALSE(MainForm->windowShown);
    // Two posted requests, not the six of a full start-up, because the initialisation never runs
    // once the updater starts.
    EXPECT_EQ(Bodies().size(), 2U);
}

TEST_F(LoginTest, AFailedVersionCheckLeavesTheLoginStandingWithoutInitialisation)
{
    AcceptDisclaimerBefore();
    // The patch connection points at a database that does not exist, so the version check cannot
    // read its rows.
    serverDM->patchConnection->SetDatabase("no_such_database");
    LoginAs("testmember", "memberpass1");
    ShowMainWindow();
    EXPECT_TRUE(MainForm->loggedIn);
    EXPECT_FALSE(MainForm->windowShown);
    EXPECT_FALSE(MainForm->connected);
    EXPECT_TRUE(launches->Requests().empty());
    // The same two requests as when the updater starts; the failed check starts nothing and ends
    // nothing.
    EXPECT_EQ(Bodies().size(), 2U);
    EXPECT_FALSE(Application->Terminated());
}

// An administrator whose database account is missing: the service takes the
// login, the program cannot reach the database with it. The permission
// message is the start-up's end: one box, no step of the initialisation after
// it (no members online, no tickets, no settings, no strategies, no
// preferences asked for), the main window never shown, the program ended.
// (Its session is logged out by the program's own end, below.)
TEST_F(LoginTest, ThePermissionMessageEndsTheStartUp)
{
    AcceptDisclaimerBefore();
    // A new administrator in the server's user table, with no database account of his own.
    Sql("insert into user_tbl set user_type=1, forename='New', surname='Admin', username='newadmin', "
        "password='newadmin1', account_status=1, mg_enabled=1, mt4_enabled=0");
    // A local ticket written before the login; it stays, so the start-up did not touch the local
    // tickets.
    LocalSql("insert into ticket_tbl (ticket_id, state) values (77, 'LIVE')");
    LoginAs("newadmin", "newadmin1");
    ShowMainWindow();
    ASSERT_TRUE(Application->Terminated());
    // The permission box is the only dialog.
    EXPECT_EQ(Dialogs(), std::vector<std::string>{kNoPermission});
    // Only the login request was posted.
    EXPECT_EQ(Bodies(), std::vector<std::string>{"command=login&username=newadmin&session_id=" + MainForm->sessionId +
                                                 "&password=newadmin1&reconnect_flag=0"});
    EXPECT_EQ(LocalRows("select ticket_id from ticket_tbl", {"ticket_id"}), std::vector<std::string>{"77"});
    EXPECT_FALSE(MainForm->loggedIn);
    EXPECT_FALSE(MainForm->windowShown);
    EXPECT_FALSE(MainForm->MessageTimer->Enabled());
    EXPECT_TRUE(MainForm->AlphaBlend());
    // Not logged as a good login.
    for (const std::string& line : LogLines())
        EXPECT_FALSE(line.starts_with("TLoginForm::CommandLogin")) << line;
}

// A login the service accepted keeps its member online there until it is
// logged out: a program that ends after it, whatever ended it, logs the
// session out once (the end of the program's own run, RunMarrowgate), and
// one whose login was refused logs out nothing. Each case runs the whole
// program as its main does.
TEST_F(LoginTest, AProgramThatEndsAfterTheServiceAcceptedItsLoginLogsTheSessionOutOnce)
{
    AcceptDisclaimerBefore();
    // The new administrator is accepted but has no database account; the seeded administrator is
    // disabled, so his login is refused.
    Sql("insert into user_tbl set user_type=1, forename='New', surname='Admin', username='newadmin', "
        "password='newadmin1', account_status=1, mg_enabled=1, mt4_enabled=0");
    Sql("update user_tbl set account_status=0 where username='testadmin'");
    // Who is logged in on the server, read over another client's connection.
    const auto online = [this] {
        return OtherClientRows("select username from user_tbl where login_status=1 order by user_id", {"username"});
    };
    const struct {
        const char* how;
        const char* user;
        const char* password;
        bool closeMainWindow;  // the user closes the main window after the login
        bool accepted;
        const char* box;  // the one box shown, if any is checked
    } cases[] = {
        {"the program ends itself after the login", "newadmin", "newadmin1", false, true, kNoPermission},
        {"the user closes the main window, which logs out", "testmember", "memberpass1", true, true, nullptr},
        {"the login is refused and its window closed", "testadmin", "adminpass1", false, false,
         "Server Error|Session ID / Username has been rejected!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const std::size_t before = Bodies().size();
        const std::size_t dialogsBefore = Dialogs().size();
        std::vector<std::string> onlineAfterLogin;
        // The modal script acts only on the login window: it types the credentials and clicks the
        // button, records who is online at once, and then either queues a close of the main window
        // or closes a refused login's window.
        const int status = RunWholeProgram([&](TCustomForm& form) {
            if (&form != LoginForm)
                return;
            LoginForm->usernameEdit->SetText(c.user);
            LoginForm->passwordEdit->SetText(c.password);
            LoginForm->loginButton->Click();
            onlineAfterLogin = online();
            if (c.closeMainWindow)
                PostMessageA(MainForm->Handle(), WM_CLOSE, 0, 0);
            if (!c.accepted)
                LoginForm->Close();
        });
        // Every case exits with status 0.
        EXPECT_EQ(status, 0);
        const std::vector<std::string> bodies = BodiesSince(before);
        ASSERT_FALSE(bodies.empty());
        const std::string login = "command=login&username=" + std::string(c.user) + "&session_id=";
        ASSERT_TRUE(bodies[0].starts_with(login)) << bodies[0];
        // The session id is cut out of the login body, from the end of "session_id=" to the next
        // "&": "...&session_id=1-2-3-4&password=..." gives "1-2-3-4".
        const std::string session = bodies[0].substr(login.size(), bodies[0].find('&', login.size()) - login.size());
        // Counts every logout posted since this case began, to make sure it is logged out once.
        const auto logouts = std::count_if(bodies.begin(), bodies.end(),
                                           [](const std::string& body) { return body.starts_with("command=logout"); });
        if (c.accepted) {
            EXPECT_EQ(onlineAfterLogin, std::vector<std::string>{c.user});
            // The last request is the logout, with the same session id as the login.
            EXPECT_EQ(bodies.back(), "command=logout&username=" + std::string(c.user) + "&session_id=" + session);
            EXPECT_EQ(logouts, 1);
        } else {
            EXPECT_TRUE(onlineAfterLogin.empty());
            // A refused login posts only itself.
            EXPECT_EQ(bodies.size(), 1U);
        }
        if (c.box != nullptr) {
            // Only the dialogs of this case are compared, counted from where the case began.
            const std::vector<std::string> dialogs = Dialogs();
            EXPECT_EQ(
                std::vector<std::string>(dialogs.begin() + static_cast<std::ptrdiff_t>(dialogsBefore), dialogs.end()),
                std::vector<std::string>{c.box});
        }
        // Whatever happened, nobody is left online on the server once the program has ended.
        EXPECT_TRUE(online().empty());
    }
}

TEST_F(LoginTest, AnExpertAdvisorOnlyAccountClosesTheLoginWindowItself)
{
    // The modal result is cleared first, so mrOk afterwards can only come from the reply's
    // handling.
    LoginForm->SetModalResult(mrNone);
    // An account with mt4_enabled 1 and mg_enabled 0.
    serverDM->DispatchCommand("LOGIN", PairList({{"result", "0"},
                                                 {"user_id", "3"},
                                                 {"user_type", "0"},
                                                 {"account_status", "1"},
                                                 {"mt4_enabled", "1"},
                                                 {"mg_enabled", "0"}}));
    EXPECT_EQ(LoginForm->ModalResult(), mrOk);
    EXPECT_TRUE(MainForm->loggedIn);
    EXPECT_TRUE(MainForm->windowShown);
    EXPECT_EQ(MainForm->mt4Enabled, 1);
    EXPECT_EQ(MainForm->mgEnabled, 0);
}

TEST_F(LoginTest, WhenTheWindowWasShownBeforeOnlyTheTimersRestart)
{
    // The window already counts as shown, so the version check does not run the initialisation
    // again and only restarts the two timers.
    MainForm->windowShown = true;
    LoginForm->CheckVersionAndStart();
    EXPECT_TRUE(MainForm->connected);
    EXPECT_TRUE(MainForm->disconnectTimer->Enabled());
    EXPECT_TRUE(MainForm->MessageTimer->Enabled());
}

// The CHECK-VERSION record's initialisation ends at the permission message
// as the login's does: one box, no step after it, no timer started.
TEST_F(LoginTest, TheCheckVersionRecordsStartUpEndsAtThePermissionMessage)
{
    // The same account without a database account, set up on the main window by hand instead of
    // through a login.
    MainForm->username = "newadmin";
    MainForm->password = "newadmin1";
    MainForm->userType = 1;
    MainForm->mgEnabled = 1;
    // The record's result 0 with no update runs the initialisation, which stops at the permission
    // box.
    serverDM->DispatchCommand("CHECK-VERSION", PairList({{"result", "0"}, {"version_update", "0"}}));
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(Dialogs(), std::vector<std::string>{kNoPermission});
    // The initialisation posted nothing before ending the program.
    EXPECT_TRUE(Bodies().empty());
    EXPECT_FALSE(MainForm->windowShown);
    EXPECT_FALSE(MainForm->disconnectTimer->Enabled());
    EXPECT_FALSE(MainForm->MessageTimer->Enabled());
}

TEST_F(LoginTest, TheCheckVersionRecord)
{
    AcceptDisclaimerBefore();
    LoginAs("testmember", "memberpass1");
    ShowMainWindow();
    ASSERT_TRUE(MainForm->loggedIn);
    // The record is queued for the member on the server double, and a refresh post brings it back
    // in the reply, whose handling dispatches it.
    const auto deliver = [&](const std::string& value) {
        Server().Inject("testmember", Record("CHECK-VERSION", value));
        serverDM->PostCommand(serverDM->Endpoint, CFormat("command=refresh&username=%s&session_id=%s",
                                                          MainForm->username, MainForm->sessionId));
    };

    // -1: the dialog and nothing else.
    MainForm->windowShown = false;
    // The frame is disabled first so that its re-enabling by the -1 result shows.
    LoginForm->suiLoginForm->SetEnabled(false);
    dialogs->Clear();
    deliver(PairList({{"result", "-1"}, {"version_update", "1"}}));
    EXPECT_TRUE(LoginForm->suiLoginForm->Enabled());
    EXPECT_EQ(Dialogs(), std::vector<std::string>{"Version Check Failed|The version check could not be completed."});
    EXPECT_FALSE(MainForm->windowShown);
    EXPECT_TRUE(launches->Requests().empty());

    // Missing fields.
    dialogs->Clear();
    // A record without result is reported as "login result not provided", and one without
    // version_update names that field; each dialog ends with the whole value.
    deliver(PairList({{"version_update", "1"}}));
    deliver(PairList({{"result", "0"}}));
    EXPECT_EQ(Dialogs(),
              (std::vector<std::string>{"Marrowgate|login result not provided: " + PairList({{"version_update", "1"}}),
                                        "Marrowgate|version_update not provided: " + PairList({{"result", "0"}})}));

    // 0: the initialisation again, and the disconnect timer.
    MainForm->disconnectTimer->SetEnabled(false);
    deliver(PairList({{"result", "0"}, {"version_update", "0"}}));
    EXPECT_TRUE(MainForm->windowShown);
    EXPECT_TRUE(MainForm->disconnectTimer->Enabled());
    EXPECT_TRUE(launches->Requests().empty());

    // 1: the newest published patch written byte for byte and started with
    // "1"; a higher withdrawn one is ignored.
    std::string patch = "#!/bin/sh\n";
    for (int i = 0; i < 256; ++i)
        patch += static_cast<char>(i);
    // The row for 1.95 is the newest active one; the 2.0 row is withdrawn and skipped, and the
    // 1.90 row is older.
    PatchRows({{1, 90, 1, "old", 3}, {1, 95, 1, patch, 2}, {2, 0, 0, "withdrawn", 1}});
    deliver(PairList({{"result", "0"}, {"version_update", "1"}}));
    ASSERT_EQ(launches->Requests().size(), 1U);
    EXPECT_EQ(launches->Requests()[0].file, folder.string() + "/Update.exe");
    // A downloaded patch is started with the single argument "1", not the client's version.
    EXPECT_EQ(launches->Requests()[0].parameters, "1");
    EXPECT_EQ(launches->Requests()[0].showCommand, 5);
    EXPECT_EQ(WaitForm->messageLabel->Text(),
              "A newer version of Marrowgate is required; the latest patch has been downloaded to\n" + UpdaterPath() +
                  ".\n\nStarting the updater " + UpdaterPath() + " ...");
    EXPECT_TRUE(Application->Terminated());
    std::ifstream written(folder / "Update.exe", std::ios::binary);
    std::stringstream bytes;
    bytes << written.rdbuf();
    EXPECT_EQ(bytes.str(), patch);
    const auto perms = std::filesystem::status(folder / "Update.exe").permissions();
    // The written file is made executable for its owner.
    EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
    EXPECT_FALSE(WaitForm->Visible());
}

TEST_F(LoginTest, ACheckVersionRecordWithoutAPublishedPatchFailsAndGoesOn)
{
    AcceptDisclaimerBefore();
    LoginAs("testmember", "memberpass1");
    ShowMainWindow();
    // The only row is withdrawn, so there is no published patch to download.
    PatchRows({{2, 0, 0, "withdrawn", 1}});
    MainForm->windowShown = false;
    dialogs->Clear();
    Server().Inject("testmember", Record("CHECK-VERSION", PairList({{"result", "0"}, {"version_update", "1"}})));
    serverDM->PostCommand(serverDM->Endpoint, CFormat("command=refresh&username=%s&session_id=%s", MainForm->username,
                                                      MainForm->sessionId));
    EXPECT_TRUE(launches->Requests().empty());
    // No file was written.
    EXPECT_FALSE(std::filesystem::exists(folder / "Update.exe"));
    EXPECT_EQ(Dialogs(), std::vector<std::string>{"Version Check Failed|The version check could not be completed."});
    // The initialisation still ran after the failure dialog.
    EXPECT_TRUE(MainForm->windowShown);
    EXPECT_FALSE(WaitForm->Visible());
    EXPECT_FALSE(Application->Terminated());
}

// The patch's read refused by the patch database: the error leaves the
// reply's handling (the program's error box says it), and the wait window
// the download showed goes with it rather than stay over the login.
TEST_F(LoginTest, APatchDownloadThatFailsTakesItsWaitWindowAway)
{
    AcceptDisclaimerBefore();
    LoginAs("testmember", "memberpass1");
    ShowMainWindow();
    PatchRows({{1, 95, 1, "patch", 1}});
    MainForm->windowShown = false;
    // Scripted links on the patch connection to the same host and port; statements matching
    // "select patch_exe" are refused with the given code and text.
    TScriptedDatabaseLinks links(serverDM->patchConnection, Db().host, Db().port);
    links.refuse = "select patch_exe";
    links.refusalCode = 1146;
    links.refusal = "Table 'version_tbl' doesn't exist";
    Server().Inject("testmember", Record("CHECK-VERSION", PairList({{"result", "0"}, {"version_update", "1"}})));
    // The refusal leaves the reply's handling as an exception thrown out of PostCommand.
    EXPECT_THROW(serverDM->PostCommand(serverDM->Endpoint, CFormat("command=refresh&username=%s&session_id=%s",
                                                                   MainForm->username, MainForm->sessionId)),
                 Exception);
    // The download's wait text stays set, but the window itself is hidden.
    EXPECT_EQ(WaitForm->messageLabel->Text(), "Please wait latest patch downloading...");
    EXPECT_FALSE(WaitForm->Visible());
    EXPECT_TRUE(launches->Requests().empty());
    EXPECT_FALSE(Application->Terminated());
}

// --- New user -----------------------------------------------------------------------------------

TEST_F(LoginTest, TheNewUserFormListsEveryProblemInOrder)
{
    const std::string intro = "Form Validation Error|The system has detected input errors in the form.  Please address "
                              "the problems listed below and try again.\n\n";
    // Each case fills all six boxes; errors is the expected list after the shared introduction.
    const struct {
        const char* forename;
        const char* surname;
        const char* email;
        const char* user;
        const char* password;
        const char* password2;
        const char* errors;
    } cases[] = {
        {"", "", "", "", "", "",
         "o    Forename not provided\no    Surname not provided\no    Email address not provided\no    Username not "
         "provided\no    Username must be at least 6 characters in length.\no    Password not provided\no    Password "
         "must be at least 6 characters in length.\n"},
        {"Ann", "Lee", "a@b.test", "abcde", "secret1", "secret1",
         "o    Username must be at least 6 characters in length.\n"},
        {"Ann", "Lee", "a@b.test", "abcdef", "secreT", "secret",
         "o    The passwords do not match.  Please re-type your "
         "password.\n"},
        {"Ann", "Lee", "a@b.test", "abcdef", "12345", "12345",
         "o    Password must be at least 6 characters in length.\n"},
    };
    for (const auto& c : cases) {
        NewUserForm->forenameEdit->SetText(c.forename);
        NewUserForm->surnameEdit->SetText(c.surname);
        NewUserForm->emailEdit->SetText(c.email);
        NewUserForm->usernameEdit->SetText(c.user);
        NewUserForm->passwordEdit->SetText(c.password);
        NewUserForm->password2Edit->SetText(c.password2);
        dialogs->Clear();
        NewUserForm->suiButton1->Click();
        EXPECT_EQ(Dialogs(), std::vector<std::string>{intro + c.errors});
        // The boxes keep what was typed after the errors are shown.
        EXPECT_EQ(NewUserForm->usernameEdit->Text(), c.user);
    }
    // No case posted anything.
    EXPECT_TRUE(Bodies().empty());
}

TEST_F(LoginTest, CreateAccountPostsTheFieldsAndReportsEachResult)
{
    const auto fill = [](const char* user) {
        NewUserForm->forenameEdit->SetText("Ann");
        NewUserForm->surnameEdit->SetText("Lee Smith");
        NewUserForm->emailEdit->SetText("ann@example.test");
        NewUserForm->usernameEdit->SetText(user);
        NewUserForm->passwordEdit->SetText("secret1");
        NewUserForm->password2Edit->SetText("secret1");
    };
    // A new account: success closes the window.
    fill("annlee");
    NewUserForm->SetModalResult(mrNone);
    NewUserForm->suiButton1->Click();
    // The fields go into the body unchanged, the space in the surname included.
    EXPECT_EQ(Bodies(), std::vector<std::string>{"command=create-user&username=annlee&password=secret1&forename=Ann&"
                                                 "surname=Lee Smith&email=ann@example.test"});
    EXPECT_EQ(Dialogs(), std::vector<std::string>{"Account Successfully Created|Your account has been successfully "
                                                  "created and you are nearly ready to start!"});
    // Success ends the window's modal run with mrOk.
    EXPECT_EQ(NewUserForm->ModalResult(), mrOk);

    const struct {
        // The first refusal comes from the double itself: "annlee" was created above, so it
        // answers -1.
        int forced;  // 0: the double decides (the name is taken: -1)
        const char* dialog;
    } refusals[] = {
        {0, "Username Already Taken|The system has detected that the username or email address you selected is "
            "already being used by someone else.  Please choose another username and try again.\n\nHint: You might "
            "want to append a number to the end of the username - i.e. 'joebloggs1')"},
        {-2, "Invalid Email Address|The system encountered a problem whilst trying to create your user account.  The "
             "system could not successfully send you an email using the address you provided.  Please try again."},
        {-3, "Failed To Create Account|The system encountered a problem whilst trying to create your user account.  "
             "Please try again."},
    };
    for (const auto& r : refusals) {
        Server().ForceCreateAccountResult(r.forced);
        dialogs->Clear();
        NewUserForm->SetModalResult(mrNone);
        fill("annlee");
        NewUserForm->suiButton1->Click();
        EXPECT_EQ(Dialogs(), std::vector<std::string>{r.dialog});
        // Every refusal leaves the window open with what was typed.
        EXPECT_EQ(NewUserForm->ModalResult(), mrNone);
        EXPECT_EQ(NewUserForm->usernameEdit->Text(), "annlee");
    }
    // A reply without a result, and one that is no number.
    dialogs->Clear();
    // A reply without result is reported with its whole value; a result that is no number leaves
    // the dispatcher as a conversion error.
    serverDM->DispatchCommand("CREATE-ACCOUNT", PairList({{"reason", "x"}}));
    EXPECT_EQ(Dialogs(),
              std::vector<std::string>{"Marrowgate|new user result not provided: " + PairList({{"reason", "x"}})});
    EXPECT_THROW(serverDM->DispatchCommand("CREATE-ACCOUNT", PairList({{"result", "ok"}})), EConvertError);
    // Any positive result counts as success.
    NewUserForm->SetModalResult(mrNone);
    // 5 counts as success just as 1 would.
    serverDM->DispatchCommand("CREATE-ACCOUNT", PairList({{"result", "5"}}));
    EXPECT_EQ(NewUserForm->ModalResult(), mrOk);
}

TEST_F(LoginTest, TheNewUserWindowOpensFromTheLoginWindowEmptyAndCancels)
{
    // A leftover text, so the check below shows that the window empties its boxes when it opens.
    NewUserForm->usernameEdit->SetText("left over");
    bool emptied = false;
    OnModal[NewUserForm] = [&] {
        emptied = NewUserForm->usernameEdit->Text().empty() && NewUserForm->emailEdit->Text().empty();
        // suiButton2 cancels, ending the modal run with mrCancel.
        NewUserForm->suiButton2->Click();
    };
    // The login window's suiButton2 opens the new-user window.
    LoginForm->suiButton2->Click();
    EXPECT_TRUE(emptied);
    EXPECT_EQ(NewUserForm->ModalResult(), mrCancel);
    EXPECT_EQ(NewUserForm->Caption(), "New User");
    const std::string click = "play " + (folder / "sounds" / "highclick_btn.wav").string();
    // Two click sounds, one for each of the two buttons pressed.
    EXPECT_EQ(sounds->Calls(), (std::vector<std::string>{click, click}));
    // Opening and cancelling the window post nothing.
    EXPECT_TRUE(Bodies().empty());
}
