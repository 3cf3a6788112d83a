// What an editor says when its database link fails in the middle of a save:
// what became of the save follows what the client knows of its statement
// (it went out and its reply was lost, or nothing of it reached a server
// that could run it), not the connection's state afterwards; and a read of
// the editor's own list is worded as a read. The program's database links
// run over scripted transports: real links to the private server that a
// test can cut after a statement went out, find ended before one goes out,
// answer with a refusal, or no longer make (ScriptedDatabaseLinks.h).
#include "app/MainFormSrc.h"
#include "app/server_DM.h"
#include "data/mysql/MyAccess.h"
#include "forms/AddCurrency.h"
#include "forms/FormAddTicket.h"
#include "forms/FormCurrencyAdmin.h"
#include "forms/FormUserAdmin.h"
#include "forms/StrategyAdminForm.h"
#include "forms/addUser.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIEdit.h"
#include "tests/app/ProgramFixture.h"
#include "tests/app/ScriptedDatabaseLinks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class LostLinkSaveTest : public TCreatedProgramTest {
protected:
    void SetUp() override
    {
        TCreatedProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LogInOnTheDouble("testadmin", "1-2-3-4", "adminpass1");
        MainForm->userId = "1";
    }

    // What the server holds, read on a link of its own.
    std::vector<std::string> Stored(const AnsiString& sql) { return OtherClientRows(sql, {"v"}); }

    static constexpr const char* kLost = "\n\nDetails: Lost connection to MySQL server during query";
};

}  // namespace

// Add Ticket while the link fails: the server took the insert and the link
// died before its reply, with no new link to be had, so the ticket may have
// been added and the window says so; the link was found ended before the
// insert went out, with no server to reach, so nothing was added. Nothing
// is sent again on the user's behalf; once the server is back, the next
// press adds the ticket once.
TEST_F(LostLinkSaveTest, AddTicketSaysWhatTheClientKnowsOfTheInsert)
{
    LocalSql("delete from strategy_tbl");
    LocalStrategy(1, "Trend Rider", 1, 0);
    TAddTicketForm& ticket = *AddTicketForm;
    const struct {
        const char* name;
        std::string entry;
        std::function<void(TScriptedDatabaseLinks&)> fail;
        std::string said;
        // The inserts that reached the server, and the tickets stored, by
        // the failed press.
        int reached;
        const char* stored;
        // A second press once the server is back adds it.
        bool pressAgain;
    } cases[] = {
        {"the server took the insert and the link died before its reply", "1.3100",
         [](TScriptedDatabaseLinks& links) { links.cutAfter = "insert into ticket_tbl"; },
         std::string("The ticket may have been added: the connection to the database server was lost after the "
                     "change was sent.  What you entered is still in this window: once the connection is back, see "
                     "whether the change was made before you try again.") +
             kLost,
         1, "1", false},
        {"the link was found ended before the insert went out, and no server to reach", "1.3200",
         [](TScriptedDatabaseLinks& links) {
             links.EndLinks();
             links.serverDown = true;
         },
         std::string("The ticket was not added: the database server cannot be reached.  What you entered is still "
                     "in this window: please try again when the connection is back.") +
             kLost,
         0, "0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AnsiString count = "select count(*) as v from ticket_tbl where entry_price='" + c.entry + "'";
        TScriptedDatabaseLinks links(serverDM->MyConnection, Db().host, Db().port);
        std::vector<std::string> said;
        bool open = false;
        std::string kept;
        std::vector<std::string> meanwhile;
        int inserts = -1;
        std::vector<std::string> again;
        OnModal[&ticket] = [&] {
            ticket.stateCB->SetItemIndex(1);
            ticket.stateCBChange(nullptr);
            ticket.entryEdit->SetText(c.entry);
            ticket.entryEditExit(ticket.entryEdit);
            ticket.slPipsEdit->SetText("20");
            c.fail(links);
            dialogs->Clear();
            ticket.okButton->Click();
            said = DialogTexts();
            open = ticket.ModalResult() == mrNone && ticket.Visible();
            kept = ticket.entryEdit->Text();
            inserts = links.Reached("insert into ticket_tbl");
            // The server is back; nothing goes out by itself.
            links.serverDown = false;
            meanwhile = Stored(count);
            dialogs->Clear();
            if (c.pressAgain) {
                ticket.okButton->Click();
                again = DialogTexts();
            } else {
                ticket.cancelButton->Click();
            }
        };
        ticket.ShowAddTicket();
        EXPECT_EQ(said, std::vector<std::string>{c.said});
        EXPECT_TRUE(open);
        EXPECT_EQ(kept, c.entry);
        EXPECT_EQ(inserts, c.reached);
        EXPECT_EQ(meanwhile, std::vector<std::string>{c.stored});
        if (c.pressAgain)
            EXPECT_EQ(again, std::vector<std::string>{"Ticket Successfully Added"});
        EXPECT_EQ(links.Reached("insert into ticket_tbl"), 1);
        EXPECT_EQ(Stored(count), std::vector<std::string>{"1"});
    }
}

// The user editor reads its list of currency pairs again after Add and
// Delete Currency. A read the server refuses is said as a read; after
// Delete Currency's commit, it does not say that the pair was not removed.
TEST_F(LostLinkSaveTest, TheUserEditorsListReadAgainIsWordedAsARead)
{
    TAddUserForm& user = *AddUserForm;
    TAddCurrencyForm& picker = *AddCurrencyForm;
    const auto pairs = [this] {
        return Stored("select currency_pair_id as v from subscribed_service_tbl where user_id=2 and status=1 order by "
                      "currency_pair_id");
    };
    const std::string notRead = "The list of currency pairs was not read again: the database server refused the "
                                "request.  What you entered is still in this window.\n\nDetails: Query execution was "
                                "interrupted";
    const struct {
        const char* name;
        std::function<void()> change;
        // The pair added (+) or removed (-).
        std::string pair;
    } cases[] = {
        {"Add Currency",
         [&] {
             OnModal[&picker] = [&] {
                 ASSERT_TRUE(picker.currQuery->Locate("currency_pair_id", Variant(std::string("3")), TLocateOptions{}));
                 picker.okButton->Click();
             };
             user.suiButton1->Click();
         },
         "+3"},
        {"Delete Currency",
         [&] {
             ASSERT_TRUE(user.currQuery->Locate("currency_pair_id", Variant(std::string("1")), TLocateOptions{}));
             user.suiButton3->Click();
         },
         "-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedDatabaseLinks links(serverDM->MyConnection, Db().host, Db().port);
        std::vector<std::string> said;
        OnModal[&user] = [&] {
            links.refuse = "as 'eDate' from subscribed_service_tbl";
            links.refusalCode = 1317;
            links.refusal = "Query execution was interrupted";
            dialogs->Clear();
            c.change();
            said = DialogTexts();
            links.refuse.clear();
            user.cancelButton->Click();
        };
        std::vector<std::string> expected = pairs();
        if (c.pair[0] == '+')
            expected.push_back(c.pair.substr(1));
        else
            std::erase(expected, c.pair.substr(1));
        std::sort(expected.begin(), expected.end());
        user.EditUser(2);
        EXPECT_EQ(said, std::vector<std::string>{notRead});
        EXPECT_EQ(pairs(), expected);
    }
}

// Disable and Enable of the currency, user and strategy administration
// lists while the server is away: the window says, as an editor's save does,
// that the pair, account or strategy was not changed and that the list is still shown as it
// was read; nothing reached the server. Once the server is back, the next
// press makes the change once.
TEST_F(LostLinkSaveTest, AStatusChangeInAnOutageIsSaidInWordsAndMadeOnceWhenTheServerIsBack)
{
    Sql("update currency_pair_tbl set active=0 where name='GBP / USD'");
    Sql("update user_tbl set account_status=0 where username='testmember'");
    Sql("update strategy_tbl set status=0 where name='Scalper Beta'");
    Sql("insert into user_tbl set user_type=0, forename='Alice', surname='Able', username='alice', account_status=1");
    const struct {
        const char* name;
        TCustomForm* window;
        TDataSet* list;
        const char* column;
        const char* row;
        TsuiButton* button;
        TsuiButton* close;
        const char* update;
        std::string said;
        const char* done;
        const char* stored;
        AnsiString check;
    } cases[] = {
        {"Disable of a currency pair", CurrencyAdminForm, CurrencyAdminForm->currencyQuery, "name", "USD / JPY",
         CurrencyAdminForm->suiButton5, CurrencyAdminForm->suiButton7, "update currency_pair_tbl",
         "The currency pair USD / JPY was not disabled", "Currenct Pair Disabled", "0",
         "select active as v from currency_pair_tbl where name='USD / JPY'"},
        {"Enable of a currency pair", CurrencyAdminForm, CurrencyAdminForm->currencyQuery, "name", "GBP / USD",
         CurrencyAdminForm->suiButton6, CurrencyAdminForm->suiButton7, "update currency_pair_tbl",
         "The currency pair GBP / USD was not enabled", "Currenct Pair Enabled", "1",
         "select active as v from currency_pair_tbl where name='GBP / USD'"},
        {"Disable of an account", UserAdminForm, UserAdminForm->userQuery, "username", "alice",
         UserAdminForm->suiButton5, UserAdminForm->suiButton7, "update user_tbl", "The account alice was not disabled",
         "Account Disabled", "0", "select account_status as v from user_tbl where username='alice'"},
        {"Enable of an account", UserAdminForm, UserAdminForm->userQuery, "username", "testmember",
         UserAdminForm->suiButton6, UserAdminForm->suiButton7, "update user_tbl",
         "The account testmember was not enabled", "Account Enabled", "1",
         "select account_status as v from user_tbl where username='testmember'"},
        {"Disable of a strategy", StrategyAdminForm, StrategyAdminForm->strategyQuery, "name", "Trend Rider",
         StrategyAdminForm->suiButton5, StrategyAdminForm->suiButton7, "update strategy_tbl",
         "The strategy Trend Rider was not disabled", "Strategy has been disabled", "0",
         "select status as v from strategy_tbl where name='Trend Rider'"},
        {"Enable of a strategy", StrategyAdminForm, StrategyAdminForm->strategyQuery, "name", "Scalper Beta",
         StrategyAdminForm->suiButton6, StrategyAdminForm->suiButton7, "update strategy_tbl",
         "The strategy Scalper Beta was not enabled", "Strategy has been enabled", "1",
         "select status as v from strategy_tbl where name='Scalper Beta'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedDatabaseLinks links(serverDM->MyConnection, Db().host, Db().port);
        std::vector<std::string> said;
        int rowsBefore = -1;
        int rowsKept = -1;
        int reachedWhileAway = -1;
        std::vector<std::string> meanwhile;
        std::vector<std::string> again;
        OnModal[c.window] = [&] {
            ASSERT_TRUE(c.list->Locate(c.column, Variant(std::string(c.row)), TLocateOptions{}));
            rowsBefore = c.list->RecordCount();
            links.EndLinks();
            links.serverDown = true;
            dialogs->Clear();
            c.button->Click();
            said = DialogTexts();
            rowsKept = c.list->Active() ? c.list->RecordCount() : 0;
            reachedWhileAway = links.Reached(c.update);
            links.serverDown = false;
            meanwhile = Stored(c.check);
            dialogs->Clear();
            ASSERT_TRUE(c.list->Locate(c.column, Variant(std::string(c.row)), TLocateOptions{}));
            c.button->Click();
            again = DialogTexts();
            c.close->Click();
        };
        c.window->ShowModal();
        // The connection check finds the link lost and cannot make another.
        EXPECT_EQ(said, std::vector<std::string>{c.said +
                                                 ": the database server cannot be reached.  The window still shows "
                                                 "the list as it was last read: please try again when the connection "
                                                 "is back.\n\nDetails: Can't connect to MySQL server on '" +
                                                 Db().host + "' (111)"});
        EXPECT_EQ(rowsKept, rowsBefore);
        EXPECT_EQ(reachedWhileAway, 0);
        EXPECT_NE(meanwhile, std::vector<std::string>{c.stored});
        EXPECT_EQ(again, std::vector<std::string>{c.done});
        EXPECT_EQ(links.Reached(c.update), 1);
        EXPECT_EQ(Stored(c.check), std::vector<std::string>{c.stored});
    }
}

// The user editor's Add Currency while the server is away: the candidates
// cannot be read, and the editor says so in words, once; the picker does not
// open and the editor's list stays as it was, on the pair chosen. Once the
// server is back the same press opens the picker.
TEST_F(LostLinkSaveTest, TheUserEditorsAddCurrencyInAnOutageIsSaidInWords)
{
    Sql("insert into subscribed_service_tbl set user_id=2, currency_pair_id=2, status=1, "
        "expiry_date=now() + interval 30 day, creation_date=now()");
    TAddUserForm& user = *AddUserForm;
    TAddCurrencyForm& picker = *AddCurrencyForm;
    TScriptedDatabaseLinks links(serverDM->MyConnection, Db().host, Db().port);
    int pickerShown = 0;
    OnModal[&picker] = [&] {
        ++pickerShown;
        picker.suiButton2->Click();
    };
    std::vector<std::string> said;
    int shownWhileAway = -1;
    std::string chosen;
    int rows = -1;
    std::vector<std::string> again;
    OnModal[&user] = [&] {
        user.currQuery->Last();
        links.EndLinks();
        links.serverDown = true;
        dialogs->Clear();
        user.suiButton1->Click();
        said = DialogTexts();
        shownWhileAway = pickerShown;
        chosen = user.currQuery->FieldByName("name")->AsString();
        rows = user.currQuery->RecordCount();
        links.serverDown = false;
        dialogs->Clear();
        user.suiButton1->Click();
        again = DialogTexts();
        user.cancelButton->Click();
    };
    user.EditUser(2);
    ASSERT_EQ(said.size(), 1U);
    EXPECT_TRUE(said[0].starts_with("The list of currency pairs to add was not read: the database server cannot be "
                                    "reached.  What you entered is still in this window: please try again when the "
                                    "connection is back.\n\nDetails: "))
        << said[0];
    EXPECT_EQ(shownWhileAway, 0);
    EXPECT_EQ(chosen, "GBP / USD");
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(again.empty());
    EXPECT_EQ(pickerShown, 1);
}

// Strategy Administration has no words of its own for a status change the
// server refuses: it says so as a lost link's failure is said, once, and the
// list stays as it was, on the strategy chosen; nothing was changed.
TEST_F(LostLinkSaveTest, AStrategysStatusChangeTheServerRefusesIsSaidInWords)
{
    TStrategyAdminForm& window = *StrategyAdminForm;
    TScriptedDatabaseLinks links(serverDM->MyConnection, Db().host, Db().port);
    std::vector<std::string> said;
    std::string chosen;
    OnModal[&window] = [&] {
        window.strategyQuery->Last();
        links.refuse = "update strategy_tbl";
        links.refusalCode = 1142;
        links.refusal = "UPDATE command denied to user 'testadmin'@'localhost' for table 'strategy_tbl'";
        dialogs->Clear();
        window.suiButton5->Click();
        said = DialogTexts();
        chosen = window.strategyQuery->FieldByName("name")->AsString();
        window.suiButton7->Click();
    };
    window.ShowModal();
    EXPECT_EQ(said, std::vector<std::string>{"The strategy Scalper Beta was not disabled: the database server refused "
                                             "the change.  The window still shows the list as it was last read.\n\n"
                                             "Details: UPDATE command denied to user 'testadmin'@'localhost' for "
                                             "table 'strategy_tbl'"});
    EXPECT_EQ(chosen, "Scalper Beta");
    EXPECT_EQ(links.Reached("update strategy_tbl"), 0);
    EXPECT_EQ(Stored("select concat(name, ' ', status) as v from strategy_tbl order by 1"),
              (std::vector<std::string>{"Scalper Beta 1", "Trend Rider 1"}));
}
