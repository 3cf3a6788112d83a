// The system settings window against the command-server double and its
// private signal database: what the window shows on opening, the statements
// and the request of Save, the local copy from the reply and from the
// notice that other sessions get, and the reply's missing fields.
#include "forms/SystemSettingsForm.h"

#include "app/MainFormSrc.h"
#include "app/ParameterList.h"
#include "app/Utils.h"
#include "app/local_DM.h"
#include "app/server_DM.h"
#include "data/local/Query.h"
#include "data/mysql/MyAccess.h"
#include "platform/db/Field.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIMemo.h"
#include "skin/SUIPageControl.h"
#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using commandserver::AddPair;

class SystemSettingsFormTest : public TProgramTest {
protected:
    void SetUp() override
    {
        TProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Create();
        MainForm->RegisterCommandHandlers();
        TSystemSettingsForm::ShowTradingStatus = [this] { ++statusShown; };
        // A session of the administrator on the double, without the login
        // window's own work.
        LogInOnTheDouble("testadmin", "1-2-3-4", "adminpass1");
        firstRequest = Bodies().size();
    }

    void TearDown() override
    {
        TSystemSettingsForm::ShowTradingStatus = nullptr;
        TProgramTest::TearDown();
    }

    // The service-wide rows, as "name=value", by name.
    std::vector<std::string> Rows()
    {
        TMyQuery query(nullptr);
        query.SetConnection(serverDM->MyConnection);
        query.SQL()->SetText("select resource_name, resource_value from resource_tbl where user_id=-1 "
                             "order by resource_name");
        query.Open();
        std::vector<std::string> rows;
        for (; !query.Eof(); query.Next())
            rows.push_back(query.FieldByName("resource_name")->AsString() + "=" +
                           query.FieldByName("resource_value")->AsString());
        return rows;
    }

    // The server's md5 of a text.
    static std::string Md5(const std::string& text)
    {
        TMyQuery query(nullptr);
        query.SetConnection(serverDM->MyConnection);
        query.SQL()->SetText(CFormat("select md5('%s') as digest", SqlText(text)));
        query.Open();
        return query.FieldByName("digest")->AsString();
    }

    // When the service-wide setting's row was written last, as the server
    // gives it.
    static std::string StoredAt(const char* name)
    {
        TMyQuery query(nullptr);
        query.SetConnection(serverDM->MyConnection);
        query.SQL()->SetText(
            CFormat("select creation_date from resource_tbl where user_id=-1 and resource_name='%s'", name));
        query.Open();
        return query.FieldByName("creation_date")->AsString();
    }

    // The request bodies since the set-up's login.
    std::vector<std::string> NewBodies() { return BodiesSince(firstRequest); }

    // The window shown modally, `script` run inside.
    void ShowWith(std::function<void()> script)
    {
        OnModal[SystemSettingsForm] = std::move(script);
        SystemSettingsForm->ShowModal();
    }

    std::size_t firstRequest = 0;
    int statusShown = 0;
};

TEST_F(SystemSettingsFormTest, TheWindowAsItsFormFileMakesIt)
{
    TSystemSettingsForm& form = *SystemSettingsForm;
    EXPECT_EQ(form.Caption(), "System Settings");
    EXPECT_EQ(form.Position(), poDesktopCenter);
    ASSERT_EQ(form.PageControl->GetPageCount(), 2);
    EXPECT_EQ(form.PageControl->GetPage(0)->Caption(), "Trading Settings");
    EXPECT_EQ(form.PageControl->GetPage(1)->Caption(), "Greeting Message");
    EXPECT_FALSE(form.GreetingTab->Enabled());
    ASSERT_EQ(form.tradingStatusCB->Items()->Count(), 2);
    EXPECT_EQ(form.tradingStatusCB->Items()->Strings(0), "Trading Is Currently Suspended");
    EXPECT_EQ(form.tradingStatusCB->Items()->Strings(1), "Live Trading Currently In Progress");
    EXPECT_EQ(form.suiButton1->Caption(), "Save");
    EXPECT_EQ(form.suiButton2->Caption(), "Cancel");
    for (const char* name : {"Label1", "Label2"})
        ASSERT_NE(form.FindComponent(name), nullptr) << name;
    EXPECT_EQ(static_cast<TControl*>(form.FindComponent("Label1"))->Caption(), "Tradingf Status");
    EXPECT_EQ(static_cast<TControl*>(form.FindComponent("Label2"))->Caption(),
              "This message is presented to users when they login,");
}

TEST_F(SystemSettingsFormTest, FirstOpeningShowsIndexZeroAndUndefinedAndSaveInsertsBoth)
{
    Sql("delete from resource_tbl where user_id=-1");
    SystemSettingsForm->PageControl->SetActivePage(SystemSettingsForm->GreetingTab);
    SystemSettingsForm->tradingStatusCB->SetItemIndex(1);
    ShowWith([] {
        EXPECT_EQ(SystemSettingsForm->PageControl->ActivePage(), SystemSettingsForm->TradingTab);
        EXPECT_EQ(SystemSettingsForm->tradingStatusCB->ItemIndex(), 0);
        EXPECT_EQ(SystemSettingsForm->greetingMemo->Text(), "(undefined)");
        SystemSettingsForm->suiButton1->Click();
    });
    EXPECT_EQ(SystemSettingsForm->ModalResult(), mrOk);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"greeting_message=(undefined)", "trading_status=0"}));
}

TEST_F(SystemSettingsFormTest, AStatusThatIsNoUsableIndexSelectsSuspended)
{
    for (const char* stored : {"x", "", "7", "-1", "1"}) {
        SCOPED_TRACE(stored);
        Sql("delete from resource_tbl where user_id=-1");
        Sql(CFormat("insert into resource_tbl set user_id=-1, resource_name='trading_status', resource_value='%s'",
                    stored));
        SystemSettingsForm->tradingStatusCB->SetItemIndex(1);
        SystemSettingsForm->FormShow(nullptr);
        EXPECT_EQ(SystemSettingsForm->tradingStatusCB->ItemIndex(), std::string(stored) == "1" ? 1 : 0);
    }
}

// A read that fails (the table gone) raises out of the showing: the window
// does not open, so it shows no made-up values and nothing can save them.
TEST_F(SystemSettingsFormTest, AFailedReadKeepsTheWindowShut)
{
    Sql("rename table resource_tbl to resource_tbl_away");
    bool opened = false;
    OnModal[SystemSettingsForm] = [&] { opened = true; };
    EXPECT_THROW(SystemSettingsForm->ShowModal(), Exception);
    Sql("rename table resource_tbl_away to resource_tbl");
    EXPECT_FALSE(opened);
    EXPECT_FALSE(SystemSettingsForm->Visible());
    EXPECT_TRUE(dialogs->Requests().empty());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"greeting_message=Welcome to the test service.", "trading_status=1"}));
}

// A setting is written by its name: each keeps one row, whatever it held,
// "(undefined)" included, and what a reader gets is what was saved last.
TEST_F(SystemSettingsFormTest, EachSettingKeepsOneRowThroughSaves)
{
    const char* const greetings[] = {"(undefined)", "Hello", "(undefined)", "Markets open at 8"};
    for (const char* greeting : greetings) {
        SCOPED_TRACE(greeting);
        ShowWith([&] {
            SystemSettingsForm->greetingMemo->SetText(greeting);
            SystemSettingsForm->suiButton1->Click();
        });
        EXPECT_EQ(Rows(), (std::vector<std::string>{"greeting_message=" + std::string(greeting), "trading_status=1"}));
        EXPECT_EQ(serverDM->GetServerResource("greeting_message"), greeting);
    }
    // The same value saved again finds its row although nothing changes.
    ShowWith([] { SystemSettingsForm->suiButton1->Click(); });
    EXPECT_EQ(Rows(), (std::vector<std::string>{"greeting_message=Markets open at 8", "trading_status=1"}));
}

// Another administrator saves settings while this window is open. A
// setting this window leaves alone keeps the other's value; one it changes
// that the other changed too refuses the whole Save: nothing is written,
// the window says when the other's value was stored and shows the server's
// values, and a second Save over them writes.
TEST_F(SystemSettingsFormTest, ASaveKeepsOrRefusesWhatAnotherAdministratorSavedMeanwhile)
{
    enum class Refused { Nothing, Greeting, Both };
    struct Case {
        const char* name;
        // The settings had no rows when the window opened.
        bool unstored;
        // What the other administrator stores meanwhile (nullptr: nothing).
        const char* otherStatus;
        const char* otherGreeting;
        // What this window then sets (-1, nullptr: left alone).
        int status;
        const char* greeting;
        Refused refused;
        // The rows after the first Save.
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"status only",
         false,
         nullptr,
         "From the other",
         0,
         nullptr,
         Refused::Nothing,
         {"greeting_message=From the other", "trading_status=0"}},
        {"nothing changed",
         false,
         "0",
         "From the other",
         -1,
         nullptr,
         Refused::Nothing,
         {"greeting_message=From the other", "trading_status=0"}},
        {"the same greeting stored again",
         false,
         nullptr,
         "Welcome to the test service.",
         -1,
         "Mine",
         Refused::Nothing,
         {"greeting_message=Mine", "trading_status=1"}},
        {"greeting over the other's",
         false,
         nullptr,
         "From the other",
         -1,
         "Mine",
         Refused::Greeting,
         {"greeting_message=From the other", "trading_status=1"}},
        {"status and greeting over the other's greeting",
         false,
         nullptr,
         "From the other",
         0,
         "Mine",
         Refused::Greeting,
         {"greeting_message=From the other", "trading_status=1"}},
        {"both over both",
         false,
         "0",
         "From the other",
         0,
         "Mine",
         Refused::Both,
         {"greeting_message=From the other", "trading_status=0"}},
        {"unstored, status only",
         true,
         nullptr,
         "From the other",
         1,
         nullptr,
         Refused::Nothing,
         {"greeting_message=From the other", "trading_status=1"}},
        {"unstored, greeting over the other's",
         true,
         nullptr,
         "From the other",
         -1,
         "Mine",
         Refused::Greeting,
         {"greeting_message=From the other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sql("delete from resource_tbl where user_id=-1");
        if (!c.unstored) {
            serverDM->SetServerResource("trading_status", "1");
            serverDM->SetServerResource("greeting_message", "Welcome to the test service.");
        }
        dialogs->Clear();
        std::vector<std::string> shown;
        std::string statusAt;
        std::string greetingAt;
        ShowWith([&] {
            // Stored at a time of their own, which the refusal names.
            const auto store = [&](const char* name, const char* value) {
                OtherClientSql(c.unstored ? CFormat("insert into resource_tbl set user_id=-1, resource_name='%s', "
                                                    "resource_value='%s', creation_date='2026-01-02 03:04:05'",
                                                    name, value)
                                          : CFormat("update resource_tbl set resource_value='%s', creation_date="
                                                    "'2026-01-02 03:04:05' where user_id=-1 and resource_name='%s'",
                                                    value, name));
            };
            if (c.otherStatus != nullptr)
                store("trading_status", c.otherStatus);
            if (c.otherGreeting != nullptr)
                store("greeting_message", c.otherGreeting);
            const auto edit = [&] {
                if (c.status >= 0)
                    SystemSettingsForm->tradingStatusCB->SetItemIndex(c.status);
                if (c.greeting != nullptr)
                    SystemSettingsForm->greetingMemo->SetText(c.greeting);
            };
            edit();
            SystemSettingsForm->suiButton1->Click();
            if (c.refused == Refused::Nothing)
                return;
            EXPECT_TRUE(SystemSettingsForm->Visible());
            EXPECT_EQ(Rows(), c.rows);
            shown = {IntToStr(SystemSettingsForm->tradingStatusCB->ItemIndex()),
                     SystemSettingsForm->greetingMemo->Text()};
            statusAt = " (at " + StoredAt("trading_status") + ")";
            greetingAt = " (at " + StoredAt("greeting_message") + ")";
            // The window's values are the server's now: the same change
            // again saves.
            edit();
            SystemSettingsForm->suiButton1->Click();
        });
        EXPECT_EQ(SystemSettingsForm->ModalResult(), mrOk);
        if (c.refused == Refused::Nothing) {
            EXPECT_EQ(Rows(), c.rows);
            EXPECT_TRUE(dialogs->Requests().empty());
            continue;
        }
        EXPECT_NE(greetingAt.find("03:04:05"), std::string::npos) << greetingAt;
        const std::string message =
            c.refused == Refused::Greeting
                ? "The greeting message was changed on the server after this window loaded it" + greetingAt +
                      ", so your changes were not saved.\n\nThe window now shows the greeting message as it is on "
                      "the server: make your change again if it still applies."
                : "The trading status was changed on the server after this window loaded it" + statusAt +
                      ", and so was the greeting message" + greetingAt +
                      ", so your changes were not saved.\n\nThe window now shows the trading status and the "
                      "greeting message as it is on the server: make your change again if it still applies.";
        ASSERT_EQ(dialogs->Requests().size(), 1u);
        EXPECT_EQ(dialogs->Requests()[0].text, message);
        EXPECT_EQ(shown, (std::vector<std::string>{c.otherStatus != nullptr ? c.otherStatus
                                                   : c.unstored             ? "0"
                                                                            : "1",
                                                   "From the other"}));
        const std::string status = c.status >= 0 ? std::to_string(c.status) : shown[0];
        EXPECT_EQ(Rows(), (std::vector<std::string>{"greeting_message=" + std::string(c.greeting),
                                                    "trading_status=" + status}));
    }
}

// Save stored the settings but could not tell the members: the window
// stays open, and its next Save holds to what the first one wrote, so the
// window's own write refuses nothing.
TEST_F(SystemSettingsFormTest, ASaveAfterAFailedPostHoldsToWhatTheWindowWrote)
{
    ShowWith([&] {
        SystemSettingsForm->greetingMemo->SetText("First");
        Server().SetFault(TCommandServer::TFault::ErrorStatus);
        SystemSettingsForm->suiButton1->Click();
        Server().SetFault(TCommandServer::TFault::None);
        EXPECT_EQ(SystemSettingsForm->ModalResult(), mrNone);
        EXPECT_EQ(Rows(), (std::vector<std::string>{"greeting_message=First", "trading_status=1"}));
        SystemSettingsForm->greetingMemo->SetText("Second");
        SystemSettingsForm->tradingStatusCB->SetItemIndex(0);
        SystemSettingsForm->suiButton1->Click();
    });
    EXPECT_EQ(SystemSettingsForm->ModalResult(), mrOk);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"greeting_message=Second", "trading_status=0"}));
    ASSERT_EQ(dialogs->Requests().size(), 1u);
    EXPECT_EQ(dialogs->Requests()[0].text,
              "The settings were stored, but the members were not told: the server cannot be reached.  Please apply "
              "them again when the connection is back.");
}

TEST_F(SystemSettingsFormTest, CancelWritesNothing)
{
    const std::vector<std::string> before = Rows();
    const AnsiString local = localDM->GetLocalResource("greeting_message");
    ShowWith([] {
        SystemSettingsForm->tradingStatusCB->SetItemIndex(0);
        SystemSettingsForm->greetingMemo->SetText("changed");
        SystemSettingsForm->suiButton2->Click();
    });
    EXPECT_EQ(SystemSettingsForm->ModalResult(), mrCancel);
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(localDM->GetLocalResource("greeting_message"), local);
    EXPECT_TRUE(NewBodies().empty());
}

// Save writes both rows with the exact statements, posts set-system-settings,
// and the reply's nested get-system-settings brings the saved texts into the
// local copy and the main window.
TEST_F(SystemSettingsFormTest, SaveRoundTripsAnAwkwardGreetingIntoTheLocalCopy)
{
    const AnsiString greeting = "Fish & chips, \"quoted\" and it's C:\\dir\\file\r\nsecond line\r\n";
    Sql("SET GLOBAL log_output = 'TABLE'");
    Sql("SET GLOBAL general_log = 'ON'");
    TMyQuery id(nullptr);
    id.SetConnection(serverDM->MyConnection);
    id.SQL()->SetText("select connection_id() as id");
    id.Open();
    const int thread = id.FieldByName("id")->AsInteger();

    ShowWith([&] {
        SystemSettingsForm->tradingStatusCB->SetItemIndex(0);
        SystemSettingsForm->greetingMemo->SetText(greeting);
        SystemSettingsForm->suiButton1->Click();
    });
    Sql("SET GLOBAL general_log = 'OFF'");

    TMyQuery log(nullptr);
    log.SetConnection(serverDM->MyConnection);
    log.SQL()->SetText(CFormat("select argument from mysql.general_log where thread_id=%d and command_type='Query' "
                               "and argument like '%%resource_tbl%%' order by event_time",
                               thread));
    log.Open();
    std::vector<std::string> statements;
    for (; !log.Eof(); log.Next())
        statements.push_back(log.FieldByName("argument")->AsString());
    const std::string escaped = "Fish [^] chips, \\\"quoted\\\" and it\\'s C:\\\\dir\\\\file\\nsecond line\\n";
    // Each value is read with its row's stamp, and each update holds to it;
    // the stamp of the row as the update left it is read before the commit.
    const std::string stamp = "md5(concat_ws(',', quote(resource_value)))";
    const auto row = [](const char* name) { return "resource_name=\"" + std::string(name) + "\" and user_id=-1"; };
    const std::vector<std::string> expected = {
        "select resource_value, creation_date, " + stamp +
            " as row_stamp from resource_tbl where user_id=-1 and resource_name=\"trading_status\"",
        "select resource_value, creation_date, " + stamp +
            " as row_stamp from resource_tbl where user_id=-1 and resource_name=\"greeting_message\"",
        "update resource_tbl set resource_value=\"0\", creation_date=now() where " + row("trading_status") + " and " +
            stamp + "='" + Md5("'1'") + "'",
        "select " + stamp + " as row_stamp from resource_tbl where " + row("trading_status"),
        "update resource_tbl set resource_value=\"" + escaped + "\", creation_date=now() where " +
            row("greeting_message") + " and " + stamp + "='" + Md5("'Welcome to the test service.'") + "'",
        "select " + stamp + " as row_stamp from resource_tbl where " + row("greeting_message"),
    };
    EXPECT_EQ(statements, expected);
    EXPECT_EQ(NewBodies(),
              (std::vector<std::string>{"command=set-system-settings&username=testadmin&session_id=1-2-3-4",
                                        "command=get-system-settings&username=testadmin&session_id=1-2-3-4"}));
    EXPECT_EQ(serverDM->GetServerResource("greeting_message"), greeting);
    EXPECT_EQ(localDM->GetLocalResource("trading_status"), "0");
    EXPECT_EQ(localDM->GetLocalResource("greeting_message"), greeting);
    EXPECT_EQ(statusShown, 1);
}

// A backslash typed before a quote, an apostrophe, another backslash or at
// the end reaches the local copy as typed, through the server and the reply.
TEST_F(SystemSettingsFormTest, BackslashesRoundTripThroughTheServerIntoTheLocalCopy)
{
    const AnsiString greeting = "say \\\"hi\\\", it\\'s C:\\\\share and a trailing \\";
    ShowWith([&] {
        SystemSettingsForm->tradingStatusCB->SetItemIndex(1);
        SystemSettingsForm->greetingMemo->SetText(greeting);
        SystemSettingsForm->suiButton1->Click();
    });
    EXPECT_EQ(serverDM->GetServerResource("greeting_message"), greeting);
    EXPECT_EQ(localDM->GetLocalResource("greeting_message"), greeting);
    EXPECT_EQ(localDM->GetLocalResource("trading_status"), "1");
}

TEST_F(SystemSettingsFormTest, AnotherLoginGetsTheNoticeAndRefreshesItsCopy)
{
    serverDM->SetServerResource("trading_status", "1");
    serverDM->SetServerResource("greeting_message", "Good & \"bad\" news\r\nhere");
    // This program is the member's; the administrator saves elsewhere.
    LogInOnTheDouble("testmember", "5-6-7-8", "memberpass1");
    MainForm->loggedIn = true;
    // The notices queued so far (the logins) are taken first.
    for (int i = 0; i < 5; ++i)
        serverDM->PostCommand(serverDM->Endpoint, "command=refresh&username=testmember&session_id=5-6-7-8");
    statusShown = 0;

    const std::string reply =
        HttpPost(serverDM->Endpoint, "command=set-system-settings&username=testadmin&session_id=1-2-3-4");
    EXPECT_NE(reply.find("SET-SYSTEM-SETTINGS"), std::string::npos) << reply;
    serverDM->PostCommand(serverDM->Endpoint, "command=refresh&username=testmember&session_id=5-6-7-8");
    EXPECT_EQ(localDM->GetLocalResource("trading_status"), "1");
    EXPECT_EQ(localDM->GetLocalResource("greeting_message"), "Good & \"bad\" news\r\nhere");
    EXPECT_EQ(statusShown, 1);
}

TEST_F(SystemSettingsFormTest, MissingFieldsAreReportedAndEndTheHandler)
{
    struct Case {
        const char* name;
        std::string value;
        const char* message;
        const char* status;    // the local trading_status afterwards
        const char* greeting;  // the local greeting_message afterwards
        int shown;
    };
    const Case cases[] = {
        {"no result", AddPair(AddPair("", "trading_status", "1"), "greeting_message", "hi"),
         "get system settings result error: ", "NULL", "NULL", 0},
        {"no status", AddPair(AddPair("", "result", "0"), "greeting_message", "hi"), "trading_status missing: ", "NULL",
         "NULL", 0},
        {"no greeting", AddPair(AddPair("", "result", "0"), "trading_status", "1"), "greeting_message missing: ", "1",
         "NULL", 0},
        // The reply carries the values as the server stored them: only
        // "[^]" and the line feeds are the client's own marks.
        {"all there",
         AddPair(AddPair(AddPair("", "result", "0"), "trading_status", "0"), "greeting_message", "it's [^] \"x\"\nok"),
         nullptr, "0", "it's & \"x\"\r\nok", 1},
        {"backslashes as stored",
         AddPair(AddPair(AddPair("", "result", "0"), "trading_status", "1"), "greeting_message",
                 "say \\\"hi\\\" it\\'s a\\\\b end\\"),
         nullptr, "1", "say \\\"hi\\\" it\\'s a\\\\b end\\", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        localDM->miscQuery->Close();
        localDM->miscQuery->SQL()->SetText("delete from local_resource_tbl where resource_name in "
                                           "('trading_status', 'greeting_message')");
        localDM->miscQuery->ExecSQL();
        dialogs->Clear();
        statusShown = 0;
        TSystemSettingsForm::CommandGetSystemSettings("GET-SYSTEM-SETTINGS", c.value);
        std::vector<std::string> texts;
        for (const TDialogRequest& request : dialogs->Requests())
            texts.push_back(request.text);
        if (c.message != nullptr)
            EXPECT_EQ(texts, std::vector<std::string>{std::string(c.message) + c.value});
        else
            EXPECT_TRUE(texts.empty());
        EXPECT_EQ(localDM->GetLocalResource("trading_status"), c.status);
        EXPECT_EQ(localDM->GetLocalResource("greeting_message"), c.greeting);
        EXPECT_EQ(statusShown, c.shown);
    }
}

}  // namespace
