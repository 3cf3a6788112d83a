// The user administration window against the private signal database: the
// list at opening, the ten orders of the search with their statements as
// the server received them and their live results, the calculated columns,
// and disabling and enabling accounts.
#include "forms/FormUserAdmin.h"

#include "app/MainFormSrc.h"
#include "app/server_DM.h"
#include "data/mysql/MyAccess.h"
#include "forms/addUser.h"
#include "platform/db/Field.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIEdit.h"
#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Fixture on top of TCreatedProgramTest that seeds four accounts and three subscriptions before
// each test; its helpers read the form's own query (Listed, Select) or ask the server directly
// (ServerValue), and Show runs a script against the open window.
class UserAdminFormTest : public TCreatedProgramTest {
protected:
    void SetUp() override
    {
        TCreatedProgramTest::SetUp();
        // A skipped or failed base setup leaves no usable database, so the seeding statements
        // below must not run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The form compares this name with the selected account to refuse disabling the logged-in
        // account; DisablingAndEnablingAccounts shows that the comparison is case-sensitive.
        MainForm->username = "testadmin";
        // Four accounts whose columns order differently, one of them without
        // a forename; two current subscriptions and an expired one.
        Sql("update user_tbl set login_count=3, creation_date='2011-01-01 10:00:00', referrer_code='' "
            "where user_id=1");
        // Status 2 makes the calculated status read "Unknown" and keeps this account out of the
        // subscription order, which requires account_status=1.
        Sql("update user_tbl set account_status=2, login_count=1, creation_date='2009-01-01 10:00:00', "
            "referrer_code='beta' where user_id=2");
        // The NULL forename fails every `forename like "%...%"` test, so ghost1 appears in the
        // opening list but in no search result. Its type 2 reads "Unknown" and its mt4_enabled of
        // 2 reads as empty text.
        Sql("insert into user_tbl set user_id=3, user_type=2, forename=NULL, surname='Nobody', username='ghost1', "
            "account_status=1, login_count=5, creation_date='2012-01-01 10:00:00', referrer_code='zeta', "
            "mt4_enabled=2, mg_enabled=0");
        // Status 0 reads "Disabled"; login count 9, creation year 2010 and referrer 'alpha' set
        // alice99's place in each order of the search.
        Sql("insert into user_tbl set user_id=4, user_type=0, forename='Alice', surname='Zed', username='alice99', "
            "session_id='s-4', account_status=0, login_count=9, creation_date='2010-01-01 10:00:00', "
            "referrer_code='alpha', mt4_enabled=1, mg_enabled=0");
        // The only subscription that is both active and current, so user 1 is the one account the
        // subscription order returns.
        Sql("insert into subscribed_service_tbl set user_id=1, currency_pair_id=2, status=1, "
            "expiry_date=now() + interval 10 day");
        // Active but expired: it is still shown in the expiry column, but it does not count for
        // the subscription order.
        Sql("insert into subscribed_service_tbl set user_id=4, currency_pair_id=2, status=1, "
            "expiry_date='2011-03-05 12:00:00'");
        // Current but with status 0, so it is ignored and ghost1's expiry column reads
        // "Undefined".
        Sql("insert into subscribed_service_tbl set user_id=3, currency_pair_id=2, status=0, "
            "expiry_date=now() + interval 10 day");
    }

    // A column of the list, row by row.
    static std::vector<std::string> Listed(const char* column)
    {
        TMyQuery* query = UserAdminForm->userQuery;
        std::vector<std::string> values;
        for (query->First(); !query->Eof(); query->Next())
            values.push_back(query->FieldByName(column)->AsString());
        // Rewinding leaves the cursor on a real row instead of past the end, so later clicks act
        // on the first row rather than on none. Any earlier Select is lost.
        query->First();
        return values;
    }

    // Uses its own query on the server connection, so the result reflects the database itself and
    // not the form's cached list. Only the first field of the current row is returned.
    static std::string ServerValue(const AnsiString& sql)
    {
        TMyQuery query(nullptr);
        query.SetConnection(serverDM->MyConnection);
        query.SQL()->SetText(sql);
        query.Open();
        return query.Fields()->Fields(0)->AsString();
    }

    // Leaves the form's cursor on the matching row, which is the row the Edit, View, Disable and
    // Enable buttons act on.
    static void Select(const char* username)
    {
        TMyQuery* query = UserAdminForm->userQuery;
        for (query->First(); !query->Eof(); query->Next())
            if (query->FieldByName("username")->AsString() == username)
                return;
        // FAIL() returns only from Select. The caller goes on, with the cursor past the last row.
        FAIL() << username << " not listed";
    }

    void Show(std::function<void()> script)
    {
        // The script is registered under the form before ShowModal, so it acts on the window while
        // it is open; assertions inside it stop only the script.
        OnModal[UserAdminForm] = std::move(script);
        UserAdminForm->ShowModal();
    }
};

TEST_F(UserAdminFormTest, TheWindowAsItsFormFileMakesIt)
{
    TUserAdminForm& form = *UserAdminForm;
    EXPECT_EQ(form.Caption(), "User Administration");
    EXPECT_EQ(form.ClientWidth(), 1312);
    EXPECT_EQ(form.ClientHeight(), 643);
    EXPECT_EQ(form.suiPanel1->Caption(), "User Search");
    // Asserted first because the lookups at indexes 7 and 9 need at least ten entries. Index 7
    // adds `mg_enabled=1`, 8 adds `mt4_enabled=1` and 9 selects the subscribers, as
    // TheTenOrdersOfTheSearch checks.
    ASSERT_EQ(form.orderCB->Items()->Count(), 10);
    EXPECT_EQ(form.orderCB->Items()->Strings(7), "Marrowgate Enabled");
    EXPECT_EQ(form.orderCB->Items()->Strings(9), "Subscription Expirey");
    EXPECT_EQ(form.orderCB->Text(), "Username");
    const char* const titles[] = {"User ID",
                                  "User Type",
                                  "Forename",
                                  "Surname",
                                  "Username",
                                  "Account Status",
                                  "Login Count",
                                  "Creation Date",
                                  "Last Login Date",
                                  "Referrer",
                                  "MG Granted",
                                  "MT4 Granted",
                                  "Subscription Expirey"};
    // Asserted first because the loop below reads all 13 titles.
    ASSERT_EQ(form.suiDBGrid1->Columns()->Count(), 13);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(form.suiDBGrid1->Columns()->Items(i)->Title()->Caption(), titles[i]);
    const std::pair<TControl*, const char*> buttons[] = {
        {form.suiButton1, "Search"},    {form.suiButton2, "Add User"},     {form.suiButton3, "Edit User"},
        {form.suiButton4, "View User"}, {form.suiButton5, "Disable User"}, {form.suiButton6, "Enable User"},
        {form.suiButton7, "Close"}};
    for (const auto& [button, caption] : buttons)
        EXPECT_EQ(button->Caption(), caption);
}

// The opening list holds every account, the one without a forename first;
// the calculated columns read the type, status, permissions and the latest
// active subscription (expired or not).
TEST_F(UserAdminFormTest, TheOpeningListAndItsCalculatedColumns)
{
    // Opening the window must clear this text, as the script checks.
    UserAdminForm->usernameEdit->SetText("left over");
    Show([] {
        EXPECT_EQ(UserAdminForm->usernameEdit->Text(), "");
        EXPECT_EQ(Listed("username"), (std::vector<std::string>{"ghost1", "alice99", "testadmin", "testmember"}));
        // alice99's type 0 reads "Member" and ghost1's type 2 reads "Unknown".
        EXPECT_EQ(Listed("calc_UserType"), (std::vector<std::string>{"Unknown", "Member", "Administrator", "Member"}));
        EXPECT_EQ(Listed("calc_AccountStatus"),
                  (std::vector<std::string>{"Enabled", "Disabled", "Enabled", "Unknown"}));
        // An unrecognised mt4 value gives empty text here, where the status column gives
        // "Unknown".
        EXPECT_EQ(Listed("calc_mt4_enabled"), (std::vector<std::string>{"", "Enabled", "Enabled", "Disabled"}));
        EXPECT_EQ(Listed("calc_mg_enabled"), (std::vector<std::string>{"Disabled", "Disabled", "Enabled", "Enabled"}));
        const std::vector<std::string> expiry = Listed("calc_expirey_date");
        ASSERT_EQ(expiry.size(), 4u);
        EXPECT_EQ(expiry[0], "Undefined");
        // The expired subscription is still shown, as day/month/year with the time.
        EXPECT_EQ(expiry[1], "05/03/2011 12:00:00");
        // This date is relative to now(), so the expected text is formatted by the server in the
        // same pattern instead of being computed on the client.
        EXPECT_EQ(expiry[2], ServerValue("select date_format(expiry_date, '%d/%m/%Y %H:%i:%s') from "
                                         "subscribed_service_tbl where user_id=1"));
        EXPECT_EQ(expiry[3], ServerValue("select date_format(expiry_date, '%d/%m/%Y %H:%i:%s') from "
                                         "subscribed_service_tbl where user_id=2"));
        UserAdminForm->suiButton7->Click();
    });
    // Close ends the modal run with mrOk and closes the list's query.
    EXPECT_EQ(UserAdminForm->ModalResult(), mrOk);
    EXPECT_FALSE(UserAdminForm->userQuery->Active());
}

TEST_F(UserAdminFormTest, TheTenOrdersOfTheSearch)
{
    // An empty search text becomes `"%%"` in the statement. The head stops inside the surname
    // pattern, and each tail starts with its closing `%"`, so an empty surname sits between them.
    const std::string head =
        "select * from user_tbl where username like \"%%\" and forename like \"%%\" and surname like \"%";
    struct Case {
        const char* tail;
        std::vector<std::string> ids;
    };
    // ghost1 (id 3) is in no case because of its NULL forename. For example, login_count desc
    // gives 4 (9 logins), 1 (3) and 2 (1), and creation_date asc gives 2 (2009), 4 (2010) and 1
    // (2011).
    const Case cases[] = {
        {"%\" order by username asc", {"4", "1", "2"}},
        {"%\" order by user_id asc", {"1", "2", "4"}},
        {"%\" order by forename, surname", {"4", "1", "2"}},
        {"%\" order by account_status", {"4", "1", "2"}},
        {"%\" order by login_count desc", {"4", "1", "2"}},
        {"%\" order by creation_date asc", {"2", "4", "1"}},
        {"%\" order by referrer_code asc", {"1", "4", "2"}},
        {"%\" and mg_enabled=1 order by user_id asc", {"1", "2"}},
        {"%\" and mt4_enabled=1 order by user_id asc", {"1", "4"}},
    };
    Show([&] {
        for (int index = 0; index < 10; ++index) {
            SCOPED_TRACE(index);
            UserAdminForm->orderCB->SetItemIndex(index);
            // A fresh log for each index, so each search holds only the statements from its own
            // click.
            TServerStatementLog log;
            UserAdminForm->suiButton1->Click();
            const std::vector<std::string> statements = log.Statements("select * from user_tbl where");
            // An ASSERT inside the script returns from the whole lambda, which skips the remaining
            // indexes.
            ASSERT_EQ(statements.size(), 1u);
            if (index < 9) {
                EXPECT_EQ(statements[0], head + cases[index].tail);
                EXPECT_EQ(Listed("user_id"), cases[index].ids);
                continue;
            }
            // The enabled accounts with a current active subscription: the
            // member's account status is 2, so only the administrator.
            const std::vector<std::string> subscribers =
                log.Statements("select distinct(user_id) from subscribed_service_tbl");
            // The statement is compared character for character, including the double space before
            // "and".
            EXPECT_EQ(subscribers, std::vector<std::string>{"select distinct(user_id) from subscribed_service_tbl "
                                                            "where expiry_date >= now()  and status=1"});
            // The expected id clause is built on the server in the same " user_id=N" form joined
            // by " or ", because the set of subscribers also depends on the base fixture's data.
            const std::string ids = ServerValue(
                "select group_concat(concat(' user_id=', user_id) separator ' or ') from (select distinct(user_id) "
                "from subscribed_service_tbl where expiry_date >= now()  and status=1) as s");
            EXPECT_EQ(statements[0], head + "%\" and (" + ids + ") and account_status=1 order by user_id");
            EXPECT_EQ(Listed("user_id"), std::vector<std::string>{"1"});
        }
    });
}

TEST_F(UserAdminFormTest, NoCurrentSubscriberGivesAnEmptyList)
{
    // With no subscription left, the clause becomes `( user_id=-1)`, which matches no row here.
    // The result is an empty list and no dialog.
    Sql("delete from subscribed_service_tbl");
    Show([this] {
        UserAdminForm->orderCB->SetItemIndex(9);
        TServerStatementLog log;
        UserAdminForm->suiButton1->Click();
        EXPECT_EQ(log.Statements("select * from user_tbl where"),
                  std::vector<std::string>{"select * from user_tbl where username like \"%%\" and forename like "
                                           "\"%%\" and surname like \"%%\" and ( user_id=-1) and account_status=1 "
                                           "order by user_id"});
        EXPECT_TRUE(Listed("user_id").empty());
        EXPECT_TRUE(Dialogs().empty());
    });
}

// The texts match anywhere; "%" and "_" stay wildcards; quotes are escaped.
TEST_F(UserAdminFormTest, SearchTexts)
{
    struct Case {
        const char* username;
        const char* forename;
        const char* surname;
        const char* statement;  // the part between the pieces
        std::vector<std::string> ids;
    };
    // "TEST" still finds the lower-case names, "_" matches any one character (so "a_i" finds
    // alice99), and ghost1 stays hidden even when searched by name. Double and single quotes reach
    // the server with a backslash before them.
    const Case cases[] = {
        {"", "es", "", "username like \"%%\" and forename like \"%es%\" and surname like \"%", {"1", "2"}},
        {"TEST", "", "", "username like \"%TEST%\" and forename like \"%%\" and surname like \"%", {"1", "2"}},
        {"a_i", "", "", "username like \"%a_i%\" and forename like \"%%\" and surname like \"%", {"4"}},
        {"ghost", "", "", "username like \"%ghost%\" and forename like \"%%\" and surname like \"%", {}},
        {"a\"b", "", "it's", "username like \"%a\\\"b%\" and forename like \"%%\" and surname like \"%it\\'s", {}},
    };
    Show([&] {
        // Index 1 orders by user_id, so each case's ids are expected in ascending order.
        UserAdminForm->orderCB->SetItemIndex(1);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.username);
            UserAdminForm->usernameEdit->SetText(c.username);
            UserAdminForm->forenameEdit->SetText(c.forename);
            UserAdminForm->surnameEdit->SetText(c.surname);
            TServerStatementLog log;
            UserAdminForm->suiButton1->Click();
            EXPECT_EQ(log.Statements("select * from user_tbl where"),
                      std::vector<std::string>{std::string("select * from user_tbl where ") + c.statement +
                                               "%\" order by user_id asc"});
            EXPECT_EQ(Listed("user_id"), c.ids);
        }
    });
}

TEST_F(UserAdminFormTest, DisablingAndEnablingAccounts)
{
    // A non-empty session id shows that disabling clears it; the expected result is "0|" at the
    // end of the test.
    Sql("update user_tbl set session_id='s-1' where user_id=1");
    Show([&] {
        // The own account is refused in the same letter case only.
        Select("testadmin");
        // Refused: the status stays 1 and the "own account" dialog is shown.
        UserAdminForm->suiButton5->Click();
        EXPECT_EQ(ServerValue("select account_status from user_tbl where user_id=1"), "1");
        // With only the case changed, the same account is no longer treated as one's own, and the
        // disable goes through.
        MainForm->username = "TESTADMIN";
        TServerStatementLog log;
        Select("testadmin");
        UserAdminForm->suiButton5->Click();
        Select("alice99");
        UserAdminForm->suiButton6->Click();
        EXPECT_EQ(
            log.Statements("update user_tbl"),
            (std::vector<std::string>{"update user_tbl set session_id='', account_status=0 where username='testadmin'",
                                      "update user_tbl set session_id='', account_status=1 where username='alice99'"}));
        // The list is read again in opening order: alice99 is now "Enabled" and testadmin
        // "Disabled".
        EXPECT_EQ(Listed("calc_AccountStatus"),
                  (std::vector<std::string>{"Enabled", "Enabled", "Disabled", "Unknown"}));
    });
    EXPECT_EQ(ServerValue("select concat(account_status, '|', session_id) from user_tbl where user_id=1"), "0|");
    EXPECT_EQ(ServerValue("select concat(account_status, '|', session_id) from user_tbl where user_id=4"), "1|");
    EXPECT_EQ(Dialogs(), (std::vector<std::string>{"Marrowgate|You can not disable your own account!",
                                                   "Marrowgate|Account Disabled", "Marrowgate|Account Enabled"}));
}

TEST_F(UserAdminFormTest, AFailedStatusChangeIsReported)
{
    // The server refuses every change of an account.
    Sql("create trigger refuse_user_update before update on user_tbl for each row "
        "signal sqlstate '45000' set message_text = 'refused'");
    Show([&] {
        Select("alice99");
        UserAdminForm->suiButton6->Click();
        // After the failure the list still holds all four accounts, and alice99's status stays 0.
        EXPECT_EQ(Listed("user_id").size(), 4u);
    });
    EXPECT_EQ(Dialogs(), std::vector<std::string>{"Marrowgate|Failed to set user sttaus - SQL failed."});
    EXPECT_EQ(ServerValue("select account_status from user_tbl where user_id=4"), "0");
}

// An account gone since the list was read (another administrator's Add User
// left its placeholder row, then was cancelled): Enable and Disable say so in
// words, change nothing and read the list again without it. An account that
// holds the status already matched its row: the change is made, as any
// other. With no account listed the buttons do nothing.
TEST_F(UserAdminFormTest, AStatusChangeOfAnAccountThatIsGoneSaysSo)
{
    const struct {
        TsuiButton* button;
        const char* done;
    } cases[] = {{UserAdminForm->suiButton6, "enabled"}, {UserAdminForm->suiButton5, "disabled"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.done);
        // Dialogs accumulate over the test, so they are cleared for each case.
        dialogs->Clear();
        // Inserted through another client before the window opens, so the opening list holds five
        // rows including this one.
        OtherClientSql("insert into user_tbl set username='__tmp_4711', creation_date=now()");
        Show([&] {
            Select("__tmp_4711");
            // Deleted behind the form's back after it has been selected, so the click acts on a
            // row that no longer exists on the server.
            OtherClientSql("delete from user_tbl where username='__tmp_4711'");
            c.button->Click();
            const std::vector<std::string> listed = Listed("username");
            EXPECT_EQ(listed.size(), 4u);
            EXPECT_EQ(std::count(listed.begin(), listed.end(), "__tmp_4711"), 0);
        });
        EXPECT_EQ(Dialogs(), std::vector<std::string>{"Marrowgate|The account __tmp_4711 is no longer on the "
                                                      "server: it was not " +
                                                      std::string(c.done) + "."});
    }

    dialogs->Clear();
    Show([&] {
        // ghost1 is already at status 1. Enabling still runs and reports "Account Enabled".
        Select("ghost1");
        UserAdminForm->suiButton6->Click();
    });
    EXPECT_EQ(ServerValue("select account_status from user_tbl where username='ghost1'"), "1");
    EXPECT_EQ(Dialogs(), std::vector<std::string>{"Marrowgate|Account Enabled"});

    dialogs->Clear();
    Show([&] {
        UserAdminForm->usernameEdit->SetText("nobody by this name");
        // A name that matches nothing leaves the list empty, so Disable and Enable have no row:
        // they send no update and show no dialog.
        UserAdminForm->suiButton1->Click();
        ASSERT_TRUE(Listed("user_id").empty());
        TServerStatementLog log;
        UserAdminForm->suiButton5->Click();
        UserAdminForm->suiButton6->Click();
        EXPECT_TRUE(log.Statements("update user_tbl").empty());
    });
    EXPECT_TRUE(Dialogs().empty());
}

// The editor opens on the selected row's id and the list is refreshed with
// the search in force; an empty list asks for user 0.
TEST_F(UserAdminFormTest, TheEditorOpensOnTheSelectedUser)
{
    std::vector<int> opened;
    // Records the id the editor was opened for and closes it at once, so each click returns to the
    // list.
    OnModal[AddUserForm] = [&] {
        opened.push_back(AddUserForm->UserId());
        AddUserForm->closeButton->Click();
    };
    Show([&] {
        // Index 8 keeps only accounts with mt4_enabled=1, which here are users 1 and 4.
        UserAdminForm->orderCB->SetItemIndex(8);
        UserAdminForm->suiButton1->Click();
        Select("alice99");
        UserAdminForm->suiButton4->Click();
        // Changed while no editor is open, so the refresh after the next editor drops alice99 from
        // the mt4 order.
        Sql("update user_tbl set mt4_enabled=0 where user_id=4");
        Select("testadmin");
        UserAdminForm->suiButton3->Click();
        EXPECT_EQ(Listed("user_id"), std::vector<std::string>{"1"});
        UserAdminForm->usernameEdit->SetText("nobody-has-this");
        UserAdminForm->suiButton1->Click();
        dialogs->Clear();
        // With an empty list, Edit shows "User record not found!", and `opened` gains no third
        // entry.
        UserAdminForm->suiButton3->Click();
        EXPECT_EQ(Dialogs(), std::vector<std::string>{"Marrowgate|User record not found!"});
    });
    EXPECT_EQ(opened, (std::vector<int>{4, 1}));
}

}  // namespace
