// The administration windows of signals, strategies, broadcast e-mail and
// versions against the command-server double and its private databases:
// the statements they build, what the server keeps, the requests posted
// and the messages shown.
#include "forms/AddStrategyForm.h"
#include "forms/BroadcastEmailForm.h"
#include "forms/FormAddTicket.h"
#include "forms/SignalAdminForm.h"
#include "forms/StrategyAdminForm.h"
#include "forms/UploadPatchForm.h"
#include "forms/VersionManagerForm.h"

#include "app/MainFormSrc.h"
#include "app/server_DM.h"
#include "data/mysql/MyAccess.h"
#include "platform/db/Field.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/CheckListBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/FileDialogForm.h"
#include "platform/vcl/FilterComboBox.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/Menus.h"
#include "skin/SUIButton.h"
#include "skin/SUICheckListBox.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIEdit.h"
#include "skin/SUIMemo.h"
#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

using commandserver::AddPair;

// Each test starts from a created program logged in on the command-server double as testadmin with
// session 1-2-3-4, the main form's userId set to "1", and a mark on the posted request bodies so
// that a test sees only the requests its own steps post.
class AdminWindowsTest : public TCreatedProgramTest {
protected:
    // The base SetUp runs first; when it skips the test or fails fatally, the login and the rest
    // are left out, so a skipped or broken program is never driven.
    void SetUp() override
    {
        TCreatedProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LogInOnTheDouble("testadmin", "1-2-3-4", "adminpass1");
        // The windows write this id into what they store: the strategy added below comes back with
        // creator_user_id 1, and a ticket with user_id=1 lists testadmin as its author.
        MainForm->userId = "1";
        // The count of bodies already posted, the login's included, so NewBodies starts after
        // them.
        firstRequest = Bodies().size();
    }

    // Runs a statement with no parameters on the data module's server connection, the database the
    // windows read and write.
    void Sql(const AnsiString& sql) { serverDM->MyConnection->ExecSQL(sql, {}); }

    // Reads rows from the given connection as strings, each row's listed fields joined by '|', as
    // in "1|C:\feeds\a.csv".
    std::vector<std::string> Rows(TMyConnection* connection, const AnsiString& sql,
                                  std::initializer_list<const char*> fields)
    {
        return ServerRows(connection, sql, fields);
    }

    // The texts of the dialogs the program has shown, oldest first; dialogs->Clear() starts the
    // list afresh.
    std::vector<std::string> Texts() { return DialogTexts(); }

    // Only the request bodies posted since SetUp.
    std::vector<std::string> NewBodies() { return BodiesSince(firstRequest); }

    // Index into the request bodies of the first one posted after the login.
    std::size_t firstRequest = 0;
};

// --- Signal administration -----------------------------------------------------------------

TEST_F(AdminWindowsTest, SignalListStatementsByStateAndPeriod)
{
    // For each case the two boxes are set and RefreshSignals rebuilds the statement: the period
    // index picks 1, 7, 14, 28 or 84 days, and the state index 4 drops the state test so every
    // state is listed.
    TSignalAdminForm& f = *SignalAdminForm;
    struct Case {
        int state;
        int period;
        const char* text;
    };
    // The 14-day case comes after the 84-day one, so the text is checked after a move back down
    // the period list as well as up it.
    const Case cases[] = {
        {0, 0,
         "select t.*, s.name as 'strategy_name' from ticket_tbl as t, strategy_tbl as s where "
         "t.strategy_id=s.strategy_id and state=0  AND t.last_update >= DATE_SUB( now(), INTERVAL 1 DAY)  order by "
         "state, creation_date"},
        {1, 1,
         "select t.*, s.name as 'strategy_name' from ticket_tbl as t, strategy_tbl as s where "
         "t.strategy_id=s.strategy_id and state=1  AND t.last_update >= DATE_SUB( now(), INTERVAL 7 DAY)  order by "
         "state, creation_date"},
        {3, 3,
         "select t.*, s.name as 'strategy_name' from ticket_tbl as t, strategy_tbl as s where "
         "t.strategy_id=s.strategy_id and state=3  AND t.last_update >= DATE_SUB( now(), INTERVAL 28 DAY)  order by "
         "state, creation_date"},
        {4, 4,
         "select t.*, s.name as 'strategy_name' from ticket_tbl as t, strategy_tbl as s where "
         "t.strategy_id=s.strategy_id  AND t.last_update >= DATE_SUB( now(), INTERVAL 84 DAY)  order by state, "
         "creation_date"},
        {2, 2,
         "select t.*, s.name as 'strategy_name' from ticket_tbl as t, strategy_tbl as s where "
         "t.strategy_id=s.strategy_id and state=2  AND t.last_update >= DATE_SUB( now(), INTERVAL 14 DAY)  order by "
         "state, creation_date"},
    };
    for (const Case& c : cases) {
        f.stateCB->SetItemIndex(c.state);
        f.durationCB->SetItemIndex(c.period);
        f.RefreshSignals();
        // The SQL list's text ends each line with CR LF, hence the appended "\r\n"; the doubled
        // spaces around AND are part of the built text.
        EXPECT_EQ(std::string(f.signalQuery->SQL()->Text()), std::string(c.text) + "\r\n");
    }
}

TEST_F(AdminWindowsTest, SignalListFiltersByAgeAndFillsItsCalculatedFields)
{
    // The last number is how many days before now last_update is set; %% leaves a single % for
    // MySQL's DATE_FORMAT once CFormat has filled the numbers in.
    const char* const insert = "insert into ticket_tbl set user_id=%d, currency_pair_id=%d, state=%d, strategy_id=1, "
                               "trade_type='BUY MARKET ORDER', creation_date=now(), last_update=DATE_FORMAT(now() - "
                               "interval %d day, '%%Y-%%m-%%d %%H:%%i:%%s')";
    // A live ticket (state 1) by user 1 on pair 1, last updated 3 days ago: inside 7 days.
    Sql(CFormat(insert, 1, 1, 1, 3));
    // A live ticket by user 2 on pair 3, last updated 10 days ago: outside 7 days, inside 14.
    Sql(CFormat(insert, 2, 3, 1, 10));
    // A state-2 ticket updated now, whose user 99 and pair 99 are not on the server.
    Sql(CFormat(insert, 99, 99, 2, 0));
    TSignalAdminForm& f = *SignalAdminForm;
    OnModal[SignalAdminForm] = [&f] {
        // Shown with every state; the period stays "1 Day".
        EXPECT_EQ(f.stateCB->ItemIndex(), 4);
        // Every state and one day: only the ticket updated now is inside the period, so one row.
        EXPECT_EQ(f.signalQuery->RecordCount(), 1);
        f.stateCB->SetItemIndex(1);
        f.durationCB->SetItemIndex(1);
        // One change handler serves both boxes; here it is called with the period box as sender.
        f.stateCBChange(f.durationCB);
        // LIVE within 7 days: only the 3-day-old ticket by user 1.
        ASSERT_EQ(f.signalQuery->RecordCount(), 1);
        EXPECT_EQ(f.signalQuery->FieldByName("calc_author")->AsString(), "testadmin");
        EXPECT_EQ(f.signalQuery->FieldByName("calc_state")->AsString(), "LIVE");
        EXPECT_EQ(f.signalQuery->FieldByName("calc_currency_pair")->AsString(), "EUR / USD");
        EXPECT_EQ(f.signalQuery->FieldByName("strategy_name")->AsString(), "Trend Rider");
        // The server keeps last_update as text; the date-time field reads it.
        EXPECT_GT(f.signalQuery->FieldByName("last_update")->AsDateTime(), EncodeDate(2020, 1, 1));
        EXPECT_TRUE(f.signalQuery->FieldByName("expiry_date")->IsNull());
        f.durationCB->SetItemIndex(2);
        f.stateCBChange(f.durationCB);
        // 14 days takes in both live tickets, the 3-day and the 10-day one.
        EXPECT_EQ(f.signalQuery->RecordCount(), 2);
        EXPECT_TRUE(f.updateButton->Enabled());
        // A ticket whose pair and user are gone shows empty names.
        f.stateCB->SetItemIndex(2);
        f.stateCBChange(f.stateCB);
        // State 2 within 14 days: the ticket of user 99.
        ASSERT_EQ(f.signalQuery->RecordCount(), 1);
        EXPECT_EQ(f.signalQuery->FieldByName("calc_author")->AsString(), "");
        EXPECT_EQ(f.signalQuery->FieldByName("calc_currency_pair")->AsString(), "");
        EXPECT_EQ(f.signalQuery->FieldByName("calc_state")->AsString(), "DELETED");
        // Nothing completed: only Add Ticket stays usable.
        f.stateCB->SetItemIndex(3);
        f.stateCBChange(f.stateCB);
        EXPECT_FALSE(f.updateButton->Enabled());
        EXPECT_FALSE(f.viewButton->Enabled());
        EXPECT_TRUE(f.addButton->Enabled());
        // This button closes the window with mrOk, which is checked once the click on the main
        // form's menu returns.
        f.suiButton4->Click();
    };
    // The window is shown modally; the script above runs while it is up.
    MainForm->SignalManager1->Click();
    EXPECT_EQ(f.ModalResult(), mrOk);
    // Closing the window closes its query.
    EXPECT_FALSE(f.signalQuery->Active());
}

// Add Ticket on an empty list and UpdateTicket of a ticket the change moves
// in the list's order: the list is run again whole (UpdateTicket and View
// Ticket follow it) and the ticket just added or updated stays selected, so
// the next UpdateTicket opens that ticket.
TEST_F(AdminWindowsTest, TheSignalListKeepsTheTicketJustAddedOrUpdatedSelected)
{
    // Tickets carry the program's time as their last update; the list
    // compares it with the server's.
    clock.SetUnixMillis(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    // The program's own strategy table is given the single strategy 1, and the server's tickets
    // are removed, so the list opens empty.
    LocalSql("delete from strategy_tbl");
    LocalStrategy(1, "Trend Rider", 1, 0);
    Sql("delete from ticket_tbl");
    TSignalAdminForm& f = *SignalAdminForm;
    TAddTicketForm& t = *AddTicketForm;
    // The ticket entry window's script: the state chosen, a valid BUY LIMIT
    // ticket, OK.
    int state = 0;
    OnModal[AddTicketForm] = [&] {
        t.stateCB->SetItemIndex(state);
        t.stateCBChange(t.stateCB);
        t.typeCB->SetItemIndex(2);
        t.typeCBChange(t.typeCB);
        t.entryEdit->SetText("1.2500");
        t.targetEdit->SetText("1.2550");
        t.target2Edit->SetText("1.2600");
        t.target3Edit->SetText("1.2650");
        t.slEdit->SetText("1.2470");
        t.okButton->Click();
    };
    // The selection is the query's current record; its ticket_id names the selected ticket.
    const auto selected = [&f] { return f.signalQuery->FieldByName("ticket_id")->AsInteger(); };
    // The current record's 1-based position in the list.
    const auto row = [&f] { return f.signalQuery->RecNo(); };
    std::vector<std::string> seen;
    int live = 0;
    int pending = 0;
    OnModal[SignalAdminForm] = [&] {
        EXPECT_EQ(f.signalQuery->RecordCount(), 0);
        EXPECT_FALSE(f.updateButton->Enabled());
        EXPECT_FALSE(f.viewButton->Enabled());
        // A live ticket on the empty list: the buttons come on, its row selected.
        state = 1;
        f.addButton->Click();
        // The id the ticket window gave the ticket it just added.
        live = t.LastAddedTicketId();
        EXPECT_TRUE(f.updateButton->Enabled());
        EXPECT_TRUE(f.viewButton->Enabled());
        EXPECT_EQ(selected(), live);
        // It was made an hour before the next.
        Sql(CFormat("update ticket_tbl set creation_date=now() - interval 1 hour where ticket_id=%d", live));
        // A pending ticket lists first, and is selected there.
        state = 0;
        f.addButton->Click();
        pending = t.LastAddedTicketId();
        EXPECT_NE(pending, live);
        EXPECT_EQ(f.signalQuery->RecordCount(), 2);
        // State 0 sorts before state 1, so the new pending ticket is row 1 of 2 and is the one
        // selected.
        EXPECT_EQ(row(), 1);
        EXPECT_EQ(selected(), pending);
        // Cancelled: no ticket added, the selection stays.
        OnModal[AddTicketForm] = [&t] { t.cancelButton->Click(); };
        f.addButton->Click();
        EXPECT_EQ(selected(), pending);
        // The pending ticket made live moves after the older live one; the
        // selection follows it.
        OnModal[AddTicketForm] = [&] {
            seen.push_back("updating " + std::to_string(t.ticketId));
            t.stateCB->SetItemIndex(1);
            t.stateCBChange(t.stateCB);
            t.okButton->Click();
        };
        f.updateButton->Click();
        // Both tickets now have state 1; the live one was created an hour earlier, so the updated
        // ticket moves from row 1 to row 2.
        EXPECT_EQ(row(), 2);
        EXPECT_EQ(selected(), pending);
        // The next UpdateTicket opens that same ticket.
        OnModal[AddTicketForm] = [&] {
            seen.push_back("opened " + std::to_string(t.ticketId));
            t.cancelButton->Click();
        };
        f.updateButton->Click();
        EXPECT_EQ(selected(), pending);
        f.suiButton4->Click();
    };
    dialogs->Clear();
    // This button also opens the signal window; its script above drives the whole exchange.
    MainForm->ticketButton->Click();
    EXPECT_EQ(seen,
              (std::vector<std::string>{"updating " + std::to_string(pending), "opened " + std::to_string(pending)}));
    // Other dialog texts may come in between, so only those reporting a saved ticket are kept; the
    // update's text reads "Update" as the window shows it.
    std::vector<std::string> saved;
    for (const std::string& text : Texts())
        if (text.starts_with("Ticket Successfully"))
            saved.push_back(text);
    EXPECT_EQ(saved, (std::vector<std::string>{"Ticket Successfully Added", "Ticket Successfully Added",
                                               "Ticket Successfully Update"}));
    // On the server both tickets end live, the pending one made live by the update.
    EXPECT_EQ(Rows(serverDM->MyConnection, "select ticket_id, state from ticket_tbl order by ticket_id",
                   {"ticket_id", "state"}),
              (std::vector<std::string>{std::to_string(live) + "|1", std::to_string(pending) + "|1"}));
}

// --- Strategy administration ---------------------------------------------------------------

TEST_F(AdminWindowsTest, AStrategyIsStoredAsTypedAndItsModesShowTheirButtons)
{
    TAddStrategyForm& f = *AddStrategyForm;
    // A quote and a backslash in the name and path test that the stored row matches what was
    // typed, character for character.
    const AnsiString name = "Range \"Breakout\" \\ v2";
    const AnsiString path = "C:\\feeds\\a.csv";
    OnModal[AddStrategyForm] = [&] {
        EXPECT_TRUE(f.addButton->Visible());
        EXPECT_TRUE(f.cancelButton->Visible());
        EXPECT_FALSE(f.updateButton->Visible());
        EXPECT_FALSE(f.closeButton->Visible());
        // A new strategy opens with status and beta at index 1 and the data-feed box disabled
        // until Automated is ticked.
        EXPECT_EQ(f.statusCB->ItemIndex(), 1);
        EXPECT_EQ(f.betaCB->ItemIndex(), 1);
        EXPECT_FALSE(f.datafeedEdit->Enabled());
        f.addButton->Click();
        EXPECT_EQ(Texts(), std::vector<std::string>{"You must provide a name for this strategy"});
        f.nameEdit->SetText(name);
        f.descriptionMemo->SetText("it's \"fine\"");
        f.mt4CB->SetItemIndex(1);
        f.automatedCB->SetChecked(true);
        // Setting Checked does not run the click handler here, so it is called by hand to enable
        // the feed box and Browse.
        f.automatedCBClick(f.automatedCB);
        EXPECT_TRUE(f.datafeedEdit->Enabled());
        EXPECT_TRUE(f.browseButton->Enabled());
        f.datafeedEdit->SetText(path);
        // The file is not there: a warning; No keeps the window and the path.
        f.addButton->Click();
        // The first request is the missing-name message; the second is the warning about the
        // missing file.
        ASSERT_EQ(dialogs->Requests().size(), 2U);
        EXPECT_EQ(dialogs->Requests()[1].type, mtWarning);
        EXPECT_NE(dialogs->Requests()[1].text.find(path), AnsiString::npos);
        EXPECT_EQ(f.ModalResult(), mrNone);
        EXPECT_EQ(f.datafeedEdit->Text(), path);
        // Queues Yes as the answer to the next question, so the second Add goes through the
        // warning.
        dialogs->Answer(mrYes);
        f.addButton->Click();
    };
    StrategyAdminForm->FormShow(nullptr);
    StrategyAdminForm->suiButton2->Click();
    EXPECT_EQ(Texts().back(), "Record Added");
    // Four texts: the name message, the warning answered No, the warning answered Yes, and "Record
    // Added".
    EXPECT_EQ(Texts().size(), 4U);
    // The fixture's strategies are 1 and 2, so the one just added is the only row above 2.
    const auto rows = Rows(serverDM->MyConnection, "select * from strategy_tbl where strategy_id > 2",
                           {"strategy_id", "name", "description", "type", "status", "isBeta", "creator_user_id",
                            "mt4_enabled", "isAutomated", "datafeed_file"});
    ASSERT_EQ(rows.size(), 1u);
    // The id is the text before the first '|'.
    const std::string id = rows[0].substr(0, rows[0].find('|'));
    // Type 0, status 1, beta 1, creator 1 (the userId set in SetUp), MT4 1 and automated 1, with
    // name, description and path as typed.
    EXPECT_EQ(rows[0], id + "|" + std::string(name) + "|it's \"fine\"|0|1|1|1|1|1|" + std::string(path));
    // The list shows it with its type's name.
    ASSERT_TRUE(StrategyAdminForm->strategyQuery->Locate("strategy_id", Variant(std::stoi(id)), {}));
    // Type 0 shows as "Scalping" in the list's calculated field.
    EXPECT_EQ(StrategyAdminForm->strategyQuery->FieldByName("calc_type")->AsString(), "Scalping");

    // View: the values, every box disabled, only Close.
    OnModal[AddStrategyForm] = [&] {
        EXPECT_EQ(f.nameEdit->Text(), name);
        EXPECT_EQ(f.datafeedEdit->Text(), path);
        EXPECT_TRUE(f.automatedCB->Checked());
        EXPECT_FALSE(f.strategyPanel->Enabled());
        EXPECT_TRUE(f.closeButton->Visible());
        EXPECT_FALSE(f.addButton->Visible());
        EXPECT_FALSE(f.cancelButton->Visible());
        EXPECT_FALSE(f.updateButton->Visible());
        f.closeButton->Click();
    };
    // Opens the strategy at the list's current record in view mode.
    StrategyAdminForm->suiButton4->Click();

    // Edit: Update writes the same values back; then Add starts with the
    // MT4 choice of the last strategy.
    OnModal[AddStrategyForm] = [&] {
        EXPECT_TRUE(f.updateButton->Visible());
        EXPECT_TRUE(f.cancelButton->Visible());
        f.typeCB->SetItemIndex(1);
        // The feed file is still missing, so the warning comes again and is answered Yes.
        dialogs->Answer(mrYes);
        f.updateButton->Click();
    };
    StrategyAdminForm->suiButton3->Click();
    EXPECT_EQ(Texts().back(), "Record Updated");
    EXPECT_EQ(Rows(serverDM->MyConnection, "select * from strategy_tbl where strategy_id=" + AnsiString(id),
                   {"type", "datafeed_file"}),
              std::vector<std::string>{"1|" + std::string(path)});
    OnModal[AddStrategyForm] = [&] {
        // The new strategy's MT4 box takes the last strategy's choice, while the name starts
        // empty.
        EXPECT_EQ(f.mt4CB->ItemIndex(), 1);
        EXPECT_EQ(f.nameEdit->Text(), "");
    };
    StrategyAdminForm->suiButton2->Click();
}

// Another administrator saves the strategy while this window has it open:
// this Update is refused and writes nothing, the other change stays, and the
// window shows the strategy as it now stands, which a second Update saves.
TEST_F(AdminWindowsTest, AnUpdateOfAStrategyChangedSinceItWasLoadedIsRefused)
{
    TAddStrategyForm& f = *AddStrategyForm;
    const AnsiString row = "select * from strategy_tbl where strategy_id=1";
    OnModal[AddStrategyForm] = [&] {
        EXPECT_EQ(f.descriptionMemo->Text(), "Test strategy, live signals.");
        // Writes through a second connection after the window has read the strategy, as another
        // administrator would.
        OtherClientSql("update strategy_tbl set description='Written by A.' where strategy_id=1");
        f.descriptionMemo->SetText("Written by B.");
        f.updateButton->Click();
        // The refused Update leaves the window open.
        EXPECT_EQ(f.ModalResult(), mrNone);
        EXPECT_EQ(Rows(serverDM->MyConnection, row, {"description"}), std::vector<std::string>{"Written by A."});
        // The window has read the strategy again and shows the other administrator's description.
        EXPECT_EQ(f.descriptionMemo->Text(), "Written by A.");
        f.typeCB->SetItemIndex(0);
        // This Update starts from the reloaded values, so it saves and closes the window with
        // mrOk.
        f.updateButton->Click();
    };
    // Opens strategy 1 modally; the script above runs inside.
    f.ShowStrategy(1, 1);
    EXPECT_EQ(f.ModalResult(), mrOk);
    // The other administrator's description is kept and the second Update's type 0 is saved with
    // it.
    EXPECT_EQ(Rows(serverDM->MyConnection, row, {"description", "type"}), std::vector<std::string>{"Written by A.|0"});
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "The strategy Trend Rider was changed on the server after this window loaded it, so your "
                           "changes were not saved.\n\nThe window now shows the strategy as it is on the server: "
                           "make your change again if it still applies.",
                           "Record Updated"}));
}

// Only an automated strategy with a path to a file that is not there is
// warned about.
TEST_F(AdminWindowsTest, TheStrategyEditorWarnsOfAMissingDataFeedFile)
{
    TAddStrategyForm& f = *AddStrategyForm;
    // An empty file that exists: an automated strategy pointing at it is not warned about.
    const std::string present = (folder / "present.csv").string();
    std::ofstream(present) << "";
    const struct {
        bool automated;
        std::string path;
        bool warned;
    } cases[] = {
        {true, present, false},
        {true, "", false},
        {false, (folder / "absent.csv").string(), false},
        {true, (folder / "absent.csv").string(), true},
    };
    // A name is given once so that the name check passes and only the feed check decides.
    f.nameEdit->SetText("Feed Check");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case is run once answered No and once Yes; only a warned case asks, so the answer
        // is queued only then.
        for (const int answer : {mrNo, mrYes}) {
            dialogs->Clear();
            if (c.warned)
                dialogs->Answer(answer);
            f.automatedCB->SetChecked(c.automated);
            f.datafeedEdit->SetText(c.path);
            // Passes unless warned and answered No: the absent file with automated ticked and No
            // gives false, with Yes true.
            EXPECT_EQ(f.ValidateStrategy(), !c.warned || answer == mrYes);
            EXPECT_EQ(dialogs->Requests().size(), c.warned ? 1U : 0U);
            // Whatever the answer, the path in the box is left as typed.
            EXPECT_EQ(f.datafeedEdit->Text(), c.path);
        }
    }
}

TEST_F(AdminWindowsTest, StrategiesAreDisabledAndEnabled)
{
    TStrategyAdminForm& f = *StrategyAdminForm;
    f.FormShow(nullptr);
    // The buttons act on the list's current record, here strategy 2.
    ASSERT_TRUE(f.strategyQuery->Locate("strategy_id", Variant(2), {}));
    // Disables strategy 2: its status on the server becomes 0.
    f.suiButton5->Click();
    EXPECT_EQ(Rows(serverDM->MyConnection, "select status from strategy_tbl where strategy_id=2", {"status"}),
              std::vector<std::string>{"0"});
    EXPECT_EQ(Texts(), std::vector<std::string>{"Strategy has been disabled"});
    ASSERT_TRUE(f.strategyQuery->Locate("strategy_id", Variant(2), {}));
    // Enables it again: status 1.
    f.suiButton6->Click();
    EXPECT_EQ(Rows(serverDM->MyConnection, "select status from strategy_tbl where strategy_id=2", {"status"}),
              std::vector<std::string>{"1"});
    EXPECT_EQ(Texts().back(), "Strategy has been enabled");
    // A strategy removed since the list was read: said in words, and the
    // list read again without it.
    ASSERT_TRUE(f.strategyQuery->Locate("strategy_id", Variant(2), {}));
    const std::string name = f.strategyQuery->FieldByName("name")->AsString();
    // Removed on the server while the list still shows it.
    Sql("delete from strategy_tbl where strategy_id=2");
    dialogs->Clear();
    f.suiButton5->Click();
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"The strategy " + name + " is no longer on the server: it was not disabled."});
    // The list has been read again and strategy 2 is gone from it.
    EXPECT_FALSE(f.strategyQuery->Locate("strategy_id", Variant(2), {}));
    // With an empty list nothing happens.
    Sql("delete from strategy_tbl");
    // The list is read again empty, so the disable button has no current record to act on.
    f.strategyQuery->Refresh();
    dialogs->Clear();
    f.suiButton5->Click();
    EXPECT_TRUE(Texts().empty());
    // Closes the window; its query is closed with it.
    f.suiButton7->Click();
    EXPECT_FALSE(f.strategyQuery->Active());
}

// --- Broadcast e-mail ----------------------------------------------------------------------

TEST_F(AdminWindowsTest, BroadcastSendsTheTickedTargetsAndReportsTheRecipients)
{
    TBroadcastEmailForm& f = *BroadcastEmailForm;
    OnModal[BroadcastEmailForm] = [&] {
        EXPECT_EQ(f.optionsList->Items()->Count(), 5);
        // The list's texts are kept as they are, trailing space included.
        EXPECT_EQ(f.optionsList->Items()->Strings(2), "Send To MT4 Enabled Accounts ");
        f.subjectEdit->SetText("Fish & chips");
        f.messageEdit->SetText("Salt & vinegar & more");
        // With no target ticked the send is refused.
        f.suiButton1->Click();
        EXPECT_EQ(Texts(), std::vector<std::string>{"Please ensure you have populated all fields and then try again!"});
        f.optionsList->SetChecked(0, true);
        // Targets 0 and 3 ticked; the request below carries target=17 for them.
        f.optionsList->SetChecked(3, true);
        f.suiButton1->Click();
    };
    MainForm->BroadcastEmail1->Click();
    // The subject's '&' is sent as typed, while each '&' in the message is sent as "and".
    EXPECT_EQ(NewBodies(), std::vector<std::string>{"username=testadmin&session_id=1-2-3-4&command=BROADCAST-EMAIL&"
                                                    "target=17&subject=Fish & chips&message=Salt and vinegar and more&"
                                                    "EOF=1"});
    // The double's reply reports two recipients.
    EXPECT_EQ(Texts().back(), "Successfully Emailed [ 2 ] recipients.");
    // After a successful send the send button stays disabled until the next opening.
    EXPECT_FALSE(f.suiButton1->Enabled());
    EXPECT_EQ(f.ModalResult(), mrOk);

    // The next opening starts empty, with the ticks kept and the buttons back.
    OnModal[BroadcastEmailForm] = [&] {
        EXPECT_EQ(f.subjectEdit->Text(), "");
        EXPECT_EQ(f.messageEdit->Text(), "");
        EXPECT_TRUE(f.optionsList->Checked(3));
        EXPECT_TRUE(f.suiButton1->Enabled());
        f.suiButton2->Click();
    };
    // Clears the boxes and shows the window again; the script above closes it with the second
    // button.
    f.ResetForm();
}

TEST_F(AdminWindowsTest, BroadcastReplyMessages)
{
    struct Case {
        std::string value;
        std::string message;
        bool enabled;
    };
    const Case cases[] = {
        {AddPair("", "other", "1"), "Email failed: " + AddPair("", "other", "1"), true},
        {AddPair("", "result", "-1"), "Failed To Send Email ( " + AddPair("", "result", "-1") + " )", true},
        {AddPair("", "result", "12"), "Successfully Emailed [ 12 ] recipients.", false},
    };
    // The send button is disabled before each reply so the reply's effect shows: a failure enables
    // it again, a success leaves it disabled.
    for (const Case& c : cases) {
        dialogs->Clear();
        BroadcastEmailForm->suiButton1->SetEnabled(false);
        // The reply handler is called directly with the command name and the reply's value text,
        // as AddPair builds it.
        TBroadcastEmailForm::CommandBroadcastEmail("BROADCAST-EMAIL", c.value);
        EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(BroadcastEmailForm->suiButton1->Enabled(), c.enabled);
    }
}

// --- Versions ------------------------------------------------------------------------------

TEST_F(AdminWindowsTest, TheUploadProposesTheVersionAfterTheHighest)
{
    struct Case {
        std::vector<std::pair<int, int>> rows;
        int major;
        int minor;
    };
    // The next version is the highest row's minor plus one: {1.81, 1.90, 2.0} gives 2.1 rather
    // than 1.91, and an empty table gives 0.1.
    const Case cases[] = {
        {{{1, 81}, {1, 82}}, 1, 83},
        {{}, 0, 1},
        {{{1, 81}, {1, 90}, {2, 0}}, 2, 1},
    };
    for (const Case& c : cases) {
        PatchSql("delete from version_tbl");
        for (const auto& [major, minor] : c.rows)
            PatchSql(CFormat("insert into version_tbl set major_version=%d, minor_version=%d, active=1", major, minor));
        // A leftover file name, to show that opening the window clears it.
        UploadPatchForm->fileEdit->SetText("x");
        UploadPatchForm->FormShow(nullptr);
        EXPECT_EQ(UploadPatchForm->majorEdit->GetValue(), c.major);
        EXPECT_EQ(UploadPatchForm->minorEdit->GetValue(), c.minor);
        EXPECT_EQ(UploadPatchForm->fileEdit->Text(), "");
    }
}

TEST_F(AdminWindowsTest, APatchOfEveryByteIsStoredIdentically)
{
    const std::filesystem::path file = folder / "patch.exe";
    std::string bytes;
    // Three MiB of bytes; as 7 is odd, i*7 runs through all 256 values in each block of 256, so
    // every byte value occurs, zero and quote characters included.
    for (int i = 0; i < 3 * 1024 * 1024; ++i)
        bytes.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    TUploadPatchForm& f = *UploadPatchForm;
    OnModal[UploadPatchForm] = [&] {
        f.suiButton1->Click();
        // No file given: a message, and the window stays.
        EXPECT_EQ(Texts(), std::vector<std::string>{"Please specify patch file."});
        f.fileEdit->SetText(folder.string() + "/missing.exe");
        f.suiButton1->Click();
        // A file that cannot be read ends in the failure message under its own caption.
        EXPECT_EQ(Texts().back(), "Failed to add patch to the database.");
        EXPECT_EQ(dialogs->Requests().back().caption, "Patch Upload Failure");
        f.fileEdit->SetText(file.string());
        f.suiButton1->Click();
    };
    VersionManagerForm->FormShow(nullptr);
    // Opens the upload window, which proposes 1.83 after the fixture's highest version on the
    // patch database.
    VersionManagerForm->suiButton1->Click();
    EXPECT_EQ(f.ModalResult(), mrOk);
    TMyQuery query(nullptr);
    query.SetConnection(serverDM->patchConnection);
    query.SQL()->SetText("select * from version_tbl where minor_version=83");
    query.Open();
    ASSERT_EQ(query.RecordCount(), 1);
    EXPECT_EQ(query.FieldByName("major_version")->AsInteger(), 1);
    EXPECT_EQ(query.FieldByName("username")->AsString(), "testadmin");
    EXPECT_EQ(query.FieldByName("active")->AsInteger(), 1);
    // The stored bytes are compared whole with what was written.
    EXPECT_TRUE(query.FieldByName("patch_exe")->AsString() == bytes);
    // The list shows it: withdrawn and published again.
    ASSERT_TRUE(VersionManagerForm->versionQuery->Locate("minor_version", Variant(83), {}));
    // Disables the located version; the list's row shows active 0.
    VersionManagerForm->suiButton2->Click();
    EXPECT_EQ(Texts().back(), "Disabled");
    EXPECT_EQ(VersionManagerForm->versionQuery->FieldByName("active")->AsInteger(), 0);
    // Enables it again: active 1.
    VersionManagerForm->suiButton4->Click();
    EXPECT_EQ(Texts().back(), "Enabled");
    EXPECT_EQ(VersionManagerForm->versionQuery->FieldByName("active")->AsInteger(), 1);
}

// A version removed by another administrator since the list was read:
// Disable and Enable say so in words rather than "Disabled" or "Enabled",
// and the list is read again without it.
TEST_F(AdminWindowsTest, AVersionRemovedSinceTheListWasReadIsNotCalledDisabledOrEnabled)
{
    TVersionManagerForm& f = *VersionManagerForm;
    struct Case {
        TsuiButton* button;
        const char* text;
    };
    // Both buttons are run on a version that was read into the list and then removed from the
    // server.
    const Case cases[] = {
        {f.suiButton2, "The version 1.84 is no longer on the server: it was not disabled."},
        {f.suiButton4, "The version 1.84 is no longer on the server: it was not enabled."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case inserts version 1.84 afresh, since the case before removed it.
        PatchSql("insert into version_tbl set major_version=1, minor_version=84, active=1");
        f.FormShow(nullptr);
        ASSERT_TRUE(f.versionQuery->Locate("minor_version", Variant(84), {}));
        PatchSql("delete from version_tbl where minor_version=84");
        dialogs->Clear();
        c.button->Click();
        EXPECT_EQ(Texts(), std::vector<std::string>{c.text});
        EXPECT_FALSE(f.versionQuery->Locate("minor_version", Variant(84), {}));
    }
}

// --- Browse: the open dialog ---------------------------------------------------------------

TEST_F(AdminWindowsTest, BrowseChoosesAFileOfTheWindowsTypesInTheOpenDialog)
{
    // Two CSV files whose extensions differ in case, a text file, a patch and a file with no
    // extension.
    const std::filesystem::path feeds = folder / "feeds";
    std::filesystem::create_directory(feeds);
    for (const char* name : {"EURUSD.csv", "GBPUSD.CSV", "notes.txt", "patch-1.83.exe", "readme"})
        std::ofstream(feeds / name) << name;
    const AnsiString feedsPath = Utf8ToAnsi(feeds.string());
    // Runs pending messages so that the synthetic keys reach the dialog before the next check.
    auto settle = [] { Application->ProcessMessages(); };
    auto key = [&](BYTE vk) {
        keybd_event(vk, 0, 0, 0);
        keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
        settle();
    };
    // Sends each character as a Unicode key down and up, then Enter; the cast through unsigned
    // char keeps a byte above 127 from turning negative in wScan.
    auto type = [&](const AnsiString& text) {
        for (char ch : text) {
            INPUT in[2] = {};
            for (int i = 0; i < 2; ++i) {
                in[i].type = INPUT_KEYBOARD;
                in[i].ki.wScan = static_cast<unsigned char>(ch);
                in[i].ki.dwFlags = KEYEVENTF_UNICODE | (i == 1 ? KEYEVENTF_KEYUP : 0);
            }
            SendInput(2, in, sizeof(INPUT));
        }
        key(VK_RETURN);
    };
    // The captions of the file list's rows, in order.
    auto rows = [](TFileDialogForm& d) {
        std::vector<AnsiString> out;
        for (int i = 0; i < d.FileList->Items()->Count(); ++i)
            out.push_back(d.FileList->Items()->Item(i)->Caption());
        return out;
    };

    struct TCase {
        const char* name;
        std::function<void()> browse;
        std::function<AnsiString()> box;
        std::vector<AnsiString> types;
        std::vector<AnsiString> listed;
        bool nextType;  // the second type chosen by the keyboard
        std::vector<AnsiString> listedThen;
        AnsiString chosen;
    };
    TUploadPatchForm& upload = *UploadPatchForm;
    TAddStrategyForm& strategy = *AddStrategyForm;
    // The patch window offers only its exe type; the strategy editor opens on text files, then
    // Down moves to CSV, which lists both CSV files whatever the case of their extension.
    const TCase cases[] = {
        {"the patch upload window",
         [&] { upload.suiButton2->Click(); },
         [&] { return upload.fileEdit->Text(); },
         {"exe"},
         {"patch-1.83.exe"},
         false,
         {},
         "patch-1.83.exe"},
        {"the strategy editor",
         [&] {
             strategy.automatedCB->SetChecked(true);
             strategy.automatedCBClick(strategy.automatedCB);
             strategy.browseButtonClick(strategy.browseButton);
         },
         [&] { return strategy.datafeedEdit->Text(); },
         {"Text files (*.txt)", "CSV Files (*.csv)"},
         {"notes.txt"},
         true,
         {"EURUSD.csv", "GBPUSD.CSV"},
         "GBPUSD.CSV"},
    };
    dialogs->SetShowWindows(true);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        int shown = 0;
        // The script runs for the modal form that Browse shows; it must be the file dialog, and it
        // is counted so that exactly one is shown.
        SetModalScript([&](TCustomForm& form) {
            auto* d = dynamic_cast<TFileDialogForm*>(&form);
            ASSERT_NE(d, nullptr);
            ++shown;
            settle();
            EXPECT_EQ(d->Caption(), "Open");
            std::vector<AnsiString> types;
            for (int i = 0; i < d->FilterBox->Items()->Count(); ++i)
                types.push_back(d->FilterBox->Items()->Strings(i));
            EXPECT_EQ(types, c.types);
            // Typing the folder and Enter moves the dialog into it; the folder it reports ends
            // with '/'.
            type(feedsPath);
            EXPECT_EQ(d->Folder(), feedsPath + "/");
            EXPECT_EQ(rows(*d), c.listed);
            if (c.nextType) {
                key(VK_TAB);  // from the name box to the types
                key(VK_DOWN);
                EXPECT_EQ(rows(*d), c.listedThen);
                // Focus goes back to the name box so the file name typed next lands there.
                d->FileNameEdit->SetFocus();
            }
            type(c.chosen);
        });
        c.browse();
        EXPECT_EQ(shown, 1);
        // The box receives the folder, a '/', and the chosen name.
        EXPECT_EQ(c.box(), feedsPath + "/" + c.chosen);
    }
}

TEST_F(AdminWindowsTest, AnInsertTheServerRefusesKeepsTheUploadWindowOpen)
{
    const std::filesystem::path file = folder / "patch.exe";
    std::ofstream(file, std::ios::binary) << "MZ";
    // minor_version narrowed to tinyint, so a minor of 1000 is out of its range and the server
    // refuses the insert.
    PatchSql("alter table version_tbl modify minor_version tinyint not null default 0");
    TUploadPatchForm& f = *UploadPatchForm;
    f.FormShow(nullptr);
    f.minorEdit->SetValue(1000);
    f.fileEdit->SetText(file.string());
    // Cleared first so the check below shows what the click itself left.
    f.SetModalResult(mrNone);
    f.suiButton1->Click();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Failed to add patch to the database."});
    // The refused insert leaves the window open, with the failure message as the only text.
    EXPECT_EQ(f.ModalResult(), mrNone);
}

}  // namespace
