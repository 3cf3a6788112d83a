// The ticket routines and the ticket entry window against the command-server
// double, its private signal database and a temporary local store: the
// statements sent to the server byte for byte, the rows read back, the
// add-ticket and update-ticket posts and the notices the double queues for
// every login, the event log entries, and the window's price and pips
// exchange, validation, expiry buttons and modes.
#include "forms/FormAddTicket.h"
#include "platform/vcl/EditBalloon.h"

#include "app/MainFormSrc.h"
#include "app/Utils.h"
#include "app/local_DM.h"
#include "app/server_DM.h"
#include "data/local/Query.h"
#include "data/mysql/MyAccess.h"
#include "data/mysql/MySQLMonitor.h"
#include "platform/db/Field.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/PngFile.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/DateTimePicker.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Beeper.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Display.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIEdit.h"
#include "skin/SUIForm.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUIMemo.h"
#include "tests/app/Keystrokes.h"
#include "tests/app/LocalStoreFixture.h"
#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Gives the text of the chosen item, or an empty string when the box has no choice (ItemIndex -1).
// The update and view checks use it to see which strategy and pair the window picked for a loaded
// ticket.
std::string SelectedOf(TsuiComboBox* box)
{
    return box->ItemIndex() < 0 ? std::string() : std::string(box->Items()->Strings(box->ItemIndex()));
}

// One event-log entry as the fixture's sink received it. Locations() turns each into "type
// location verbose", for example "1 TAddTicketForm::AddTicket(708) 1", and the tests compare those
// strings and the descriptions.
struct TLogged {
    int type;
    std::string location;
    std::string description;
    int verbose;
};

// Fixture for the ticket routines. SetUp fixes the clock, logs two users in on the command-server
// double and seeds two local strategies with an empty local ticket table. It then records two
// things: the window's event-log entries and every traced statement that names a table. Later
// fixtures build on it for the window and for keyboard input.
class AddTicketTest : public TCreatedProgramTest {
protected:
    void SetUp() override
    {
        TCreatedProgramTest::SetUp();
        // Stops when the base setup skipped or failed, because every later step uses MainForm and
        // the connections it creates.
        if (IsSkipped() || HasFatalFailure())
            return;
        // 7 December 2026 09:05 local time.
        SetNow(EncodeDateTime(2026, 12, 7, 9, 5, 0, 0));
        // Two sessions on the double, so each add or update has a second login to queue its notice
        // for. The posts in these tests carry the testadmin name and session.
        LogInOnTheDouble("testmember", "5-6-7-8", "memberpass1");
        LogInOnTheDouble("testadmin", "1-2-3-4", "adminpass1");
        // This id is written as user_id=1 in the insert and update statements the tests expect.
        MainForm->userId = "1";
        // Strategy 1 is active with beta_flag 0; strategy 2 has beta_flag 1. The historical-ticket
        // test expects that flag copied into the local ticket row.
        LocalSql("delete from strategy_tbl");
        LocalSql("insert into strategy_tbl (strategy_id, name, status, type, beta_flag) values (1, 'Trend Rider', 1, "
                 "1, 0)");
        LocalSql("insert into strategy_tbl (strategy_id, name, status, type, beta_flag) values (2, 'Scalper Beta', "
                 "1, 0, 1)");
        // The local ticket table starts empty, so any row a test reads back there comes from the
        // routine under test.
        LocalSql("delete from ticket_tbl");
        // Marks how many request bodies the double already holds, the logins included, so
        // NewBodies() returns only what the tests cause.
        firstRequest = Bodies().size();
        // The window's own events (the connection's are not its).
        previousSink = SetEventLogSink(
            [this](int type, const AnsiString& location, const AnsiString& description, std::uint8_t verbose) {
                // rfind with position 0 is a prefix test. Only locations beginning
                // "TAddTicketForm::" are kept, so connection and program entries do not shift the
                // indexes the tests read.
                if (location.rfind("TAddTicketForm::", 0) == 0)
                    events.push_back({type, location, description, verbose});
            });
        // The monitor sees the SQL the program's connection runs. Tests index into `statements`,
        // so its order is the order in which the statements were traced.
        monitor = std::make_unique<TMySQLMonitor>(nullptr);
        monitor->OnSQL = TOnSQLEvent::FromFunction([this](TObject*, const AnsiString& text, TDATraceFlag flag) {
            // Only text traced with tfMisc that mentions "_tbl" is kept, which leaves the table
            // statements and drops the other trace lines.
            if (flag == tfMisc && text.find("_tbl") != AnsiString::npos)
                statements.push_back(text);
        });
        monitor->TraceFlags = TDATraceFlags{tfMisc};
        // Activated only after the flags are set, so the first statement is already traced with
        // them.
        monitor->SetActive(true);
    }

    void TearDown() override
    {
        // The monitor's callback captures `this`, so it is destroyed before the fixture's members
        // and the base teardown.
        monitor.reset();
        // The sink saved in SetUp is restored only if it is still held. The full-store test moves
        // it back itself and empties the optional, so it is not restored twice.
        if (previousSink)
            SetEventLogSink(std::move(*previousSink));
        TCreatedProgramTest::TearDown();
    }

    // DateTimeToUnixTime gives whole seconds; the clock takes milliseconds, hence the factor 1000.
    // Now() in the tests then reads this fixed time, for example 7 December 2026 09:05 from SetUp.
    void SetNow(TDateTime now) { clock.SetUnixMillis(static_cast<int64_t>(DateTimeToUnixTime(now)) * 1000); }

    void LocalSql(const AnsiString& sql)
    {
        // The same miscQuery object is reused for every local statement, so it is closed before
        // its text is replaced.
        MainForm->miscQuery->Close();
        MainForm->miscQuery->SQL()->SetText(sql);
        MainForm->miscQuery->ExecSQL();
    }

    // Runs on the program's own server connection with no parameters. The tests use it to change
    // pairs, strategies or tickets between steps.
    void ServerSql(const AnsiString& sql) { serverDM->MyConnection->ExecSQL(sql, {}); }

    // One string per row, with the asked fields joined by '|'. An empty field shows as nothing
    // between two bars, as the expected "0|...||1" rows show.
    std::vector<std::string> ServerRows(const AnsiString& sql, std::initializer_list<const char*> fields)
    {
        return TProgramTest::ServerRows(serverDM->MyConnection, sql, fields);
    }

    // The request bodies sent since firstRequest. Seed in UpdateTicketTest moves that mark, so
    // only the update's posts are counted there.
    std::vector<std::string> NewBodies() { return BodiesSince(firstRequest); }

    // The notices the double holds for a session, by one refresh of its own.
    std::string RefreshAs(const std::string& user, const std::string& session)
    {
        // Sent straight to the double's endpoint with the given user and session, not through the
        // program. This lets a test read what the double queued for the member as well as for the
        // admin.
        return HttpPost(serverDM->Endpoint, "command=refresh&username=" + user + "&session_id=" + session);
    }

    // The texts of the message boxes shown since the last dialogs->Clear(), in order.
    std::vector<std::string> Texts() { return DialogTexts(); }

    std::vector<std::string> Locations()
    {
        std::vector<std::string> shown;
        for (const TLogged& event : events)
            shown.push_back(std::to_string(event.type) + " " + event.location + " " + std::to_string(event.verbose));
        return shown;
    }

    // A live EUR / USD ticket as the window would add it.
    bool AddLive(int state, bool live, int externalTicketId = -1, int mt4Ticket = -1, int mt4Bar = -1)
    {
        // "1.25" and "1.26" are typed short on purpose: the first test expects them written with
        // the pair's four places, as 1.2500 and 1.2600.
        return AddTicketForm->AddTicket(1, "Trend Rider", EncodeDateTime(2026, 12, 7, 9, 5, 0, 0), "EUR / USD",
                                        EncodeDate(2026, 12, 8), EncodeTime(14, 0, 0, 0), EncodeDate(2026, 12, 7),
                                        EncodeTime(8, 0, 0, 0), state, "BUY LIMIT ORDER", "1.25", "1.2550", "1.26",
                                        "1.2650", "1.2470", 3, externalTicketId, mt4Ticket, mt4Bar, live);
    }

    int LastTicketId()
    {
        // max() returns one row even on an empty table, but its value is then null and is no
        // number for std::stoi. Call this only after a ticket was inserted.
        const auto rows = ServerRows("select max(ticket_id) as id from ticket_tbl", {"id"});
        return std::stoi(rows.at(0));
    }

    // Index into Bodies() of the first request a test caused; see SetUp and Seed.
    std::size_t firstRequest = 0;
    std::vector<TLogged> events;
    std::vector<std::string> statements;
    // The sink that was active before SetUp installed its own. It is empty after a test restores
    // it by hand.
    std::optional<TEventLogSink> previousSink;
    std::unique_ptr<TMySQLMonitor> monitor;
};

// --- Adding --------------------------------------------------------------------------------

TEST_F(AddTicketTest, ALiveTicketIsInsertedPostedAndQueuedForEveryLogin)
{
    // State 0 (pending) as a live ticket: the server row, the post and the notices are checked,
    // and no local row.
    ASSERT_TRUE(AddLive(0, true));
    const int id = LastTicketId();
    // At least the pair lookup and the insert. The lookup must come first because the insert needs
    // its currency_pair_id and decimal places.
    ASSERT_GE(statements.size(), 2u);
    // The pair is looked up by name in double quotes and only while active. The inactive-pair
    // refusal below comes from this statement.
    EXPECT_EQ(statements[0],
              "select currency_pair_id, decimal_places from currency_pair_tbl where name=\"EUR / USD\" and active=1");
    // Prices are padded to the pair's four places (1.26 becomes '1.2600'). The expiry is written
    // day/month/year with unpadded hour, minute and second ('8/12/2026 14:0:0'). last_update is
    // the passed 09:05 and creation_date is the server's now().
    EXPECT_EQ(statements[1],
              "insert into ticket_tbl set user_id=1, currency_pair_id=1, state=0, trade_type='BUY LIMIT ORDER', "
              "entry_price='1.2500', target_price1='1.2550', target_price2='1.2600', target_price3='1.2650', "
              "stop_loss_price='1.2470', expiry_date='8/12/2026 14:0:0', creation_date=now(), "
              "last_update=\"7/12/2026 9:5:0\", strategy_id=1, target_count=3, live_ticket=1, external_ticket_id=-1, "
              "external_mt4_ticket_id=-1, external_mt4_bar_id=-1");
    // trade=%d carries the new row's id so the notice can name it. automated=0 matches
    // external_ticket_id=-1; the duplicate test shows automated=1 for an external id of 12.
    // exit_date is 0 for a ticket without an exit.
    EXPECT_EQ(NewBodies(),
              std::vector<std::string>{CFormat(
                  "username=testadmin&session_id=1-2-3-4&currency_pair=EUR / USD&state=0&trade_type=BUY LIMIT ORDER&"
                  "entry=1.2500&target1=1.2550&target2=1.2600&target3=1.2650&sl=1.2470&trade=%d&expiry=8/12/2026 "
                  "14:0:0&entry_date=7/12/2026 8:0:0&exit_date=0&strategy_id=1&strategy_name=Trend Rider&"
                  "target_count=3&automated=0&live_ticket=1&external_ticket_id=-1&external_mt4_bar_id=-1&"
                  "external_mt4_ticket_id=-1&command=add-ticket",
                  id)});
    // The server keeps the dates in its own year-first form.
    EXPECT_EQ(ServerRows(CFormat("select * from ticket_tbl where ticket_id=%d", id),
                         {"state", "expiry_date", "last_update", "entry_date", "live_ticket"}),
              std::vector<std::string>{"0|2026-12-08 14:00:00|2026-12-07 09:05:00||1"});
    // The live ticket reaches the local table only by the notice.
    EXPECT_TRUE(LocalRows("select * from ticket_tbl", {"ticket_id"}).empty());
    // The notice names the ticket by the length of its id then the id. For id 42 this is
    // "5:trade:2:42:".
    const std::string trade = CFormat("5:trade:%d:%d:", std::to_string(id).size(), id);
    // Both logins are checked, the member's too, so the notice does not only reach the session
    // that sent the post.
    for (const auto& [user, session] : {std::pair{"testmember", "5-6-7-8"}, std::pair{"testadmin", "1-2-3-4"}}) {
        const std::string notices = RefreshAs(user, session);
        EXPECT_NE(notices.find("ADD-TICKET"), std::string::npos) << user;
        EXPECT_NE(notices.find(trade), std::string::npos) << user << "\n" << notices;
    }
    // Three entries, the first and last with verbose 1. The middle one is the success entry
    // checked below.
    EXPECT_EQ(Locations(),
              (std::vector<std::string>{"1 TAddTicketForm::AddTicket(708) 1", "1 TAddTicketForm::AddTicket(731) 0",
                                        "1 TAddTicketForm::AddTicket(909) 0"}));
    // The description lists only part of the ticket, with the prices already padded to four
    // places.
    EXPECT_EQ(events[0].description, "Adding new ticket to Server:currency_pair_id=1, state=0, trade_type='BUY LIMIT "
                                     "ORDER', entry_price=1.2500, target_price1=1.2550, stop_loss_price=1.2470, "
                                     "live_ticket=1, MT4 Ticket ID=-1, MT4 Bar ID=-1");
    // The id appears after "[ " with a space, e.g. "[ 17]" for ticket 17.
    EXPECT_EQ(events[1].description, CFormat("Successfully created ticket on server [ %d]", id));
}

TEST_F(AddTicketTest, AFullStoreStopsNeitherTheTicketNorItsPost)
{
    // The module's own writer again, on a store without room.
    SetEventLogSink(std::move(*previousSink));
    // Emptied so TearDown does not restore the moved-from sink a second time.
    previousSink.reset();
    // The local store is filled until no room is left. Every later event-log write then fails.
    ASSERT_TRUE(FillLocalStore(*localDM));
    // Standard error is captured so the number of failure lines can be counted after both adds.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(AddLive(0, true));
    const int first = LastTicketId();
    // A second add, state 1, while the store is still full. The failure must not be reported
    // again.
    ASSERT_TRUE(AddLive(1, true));
    const std::string err = testing::internal::GetCapturedStderr();

    // Both posts went out although the event log failed around each of them.
    const std::vector<std::string> bodies = NewBodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_NE(bodies[0].find(CFormat("&trade=%d&", first)), std::string::npos) << bodies[0];
    EXPECT_NE(bodies[1].find(CFormat("&trade=%d&", LastTicketId())), std::string::npos) << bodies[1];
    // Both server rows exist, in order, with the states 0 and 1 that were passed.
    EXPECT_EQ(ServerRows(CFormat("select * from ticket_tbl where ticket_id>=%d order by ticket_id", first),
                         {"state", "live_ticket"}),
              (std::vector<std::string>{"0|1", "1|1"}));
    // Said once: one message box, one line on standard error.
    const std::vector<std::string> texts = Texts();
    // One message box for two adds, so the failure is announced once and not per write.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].starts_with("The local store " + localDM->StoreFile() +
                                     " cannot be written (database or disk is full)."))
        << texts[0];
    // Counts each occurrence of the line by searching again one character past the last hit, so
    // every separate report is counted.
    std::size_t reported = 0;
    for (std::size_t at = err.find("The event log could not be written"); at != std::string::npos;
         at = err.find("The event log could not be written", at + 1))
        ++reported;
    EXPECT_EQ(reported, 1u) << err;
}

TEST_F(AddTicketTest, NamesDecimalsAndTheLiveEntryDate)
{
    struct Case {
        const char* pair;
        int state;
        const char* type;
        const char* entry;
        // The expected server row: state, trade_type, entry_price and entry_date.
        const char* stored;  // state, trade_type, entry_price, entry_date
    };
    // A type given as a digit is stored by name: "1" as SELL MARKET ORDER and "5" as SELL STOP
    // ORDER. State 4 is stored as 1. The entry date is written for states 4 and 1 but left empty
    // for state 0.
    const Case cases[] = {
        {"EUR / USD", 4, "1", "1.25", "1|SELL MARKET ORDER|1.2500|2026-12-07 08:00:00"},
        {"USD / JPY", 0, "SELL MARKET ORDER", "110.5", "0|SELL MARKET ORDER|110.50|"},
        {"EUR / USD", 1, "5", "1.2", "1|SELL STOP ORDER|1.2000|2026-12-07 08:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair);
        // Every price is the same typed text. Only the entry is compared, with its own padding:
        // "1.2" becomes 1.2000 on a four-place pair and "110.5" becomes 110.50 on the two-place
        // yen pair.
        ASSERT_TRUE(AddTicketForm->AddTicket(
            1, "Trend Rider", Now(), c.pair, EncodeDate(2027, 3, 5), EncodeTime(14, 0, 0, 0), EncodeDate(2026, 12, 7),
            EncodeTime(8, 0, 0, 0), c.state, c.type, c.entry, c.entry, c.entry, c.entry, c.entry, 1, -1, -1, -1, true));
        // Each case reads the newest row, so the cases must add in order and one ticket each.
        EXPECT_EQ(ServerRows(CFormat("select * from ticket_tbl where ticket_id=%d", LastTicketId()),
                             {"state", "trade_type", "entry_price", "entry_date"}),
                  std::vector<std::string>{c.stored});
    }
    // The yen pair wrote 2 decimals and the expiry of 5 March 2027 14:00.
    EXPECT_NE(statements.end(), std::find_if(statements.begin(), statements.end(), [](const std::string& s) {
                  return s.find("entry_price='110.50'") != std::string::npos &&
                         s.find("expiry_date='5/3/2027 14:0:0'") != std::string::npos;
              }));
    // The first post is the EUR / USD case with state 4: the post too carries state=1 and the
    // type's name, not the digit "1".
    EXPECT_NE(NewBodies().at(0).find("&state=1&trade_type=SELL MARKET ORDER&"), std::string::npos);
}

// Both routines write prices with the pair's own decimal places (1 to 6):
// the server row and the add-ticket post alike; a pair whose places are
// outside 1 to 6 falls back on its name. The seeded pairs write as before.
TEST_F(AddTicketTest, PricesAreWrittenWithThePairsDecimalPlaces)
{
    struct Case {
        const char* pair;
        // Only rows with places of 0 or more are inserted; -1 cases use the seeded row.
        int places;  // -1: a seeded pair
        const char* typed;
        const char* written;
    };
    // Worked cases: 2 places turns "2350.5" into 2350.50, 1 place turns "28.25" into 28.2, and 6
    // places pad "1.2" to 1.200000. Extra typed zeros are cut back ("2350.5000" to 2350.50). For
    // places 0 and 9 the name decides: NOK / JPY writes 2 places (14.12) and NOK / SEK writes 4
    // (1.0123).
    const Case cases[] = {
        {"EUR / USD", -1, "1.25", "1.2500"},   {"USD / JPY", -1, "110.5", "110.50"},
        {"XAU / USD", 2, "2350.5", "2350.50"}, {"XAG / USD", 1, "28.25", "28.2"},
        {"EUR / JPY", 3, "161.2", "161.200"},  {"GBP / CHF", 5, "1.1", "1.10000"},
        {"BTC / EUR", 6, "1.2", "1.200000"},   {"XAU / EUR", 2, "2350.5000", "2350.50"},
        {"NOK / JPY", 0, "14.123", "14.12"},   {"NOK / SEK", 9, "1.0123456", "1.0123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair);
        // The pair is inserted as active with the case's places, before AddTicket looks it up by
        // name.
        if (c.places >= 0)
            ServerSql(
                CFormat("insert into currency_pair_tbl (name, active, decimal_places, creation_date, last_update) "
                        "values ('%s', 1, %d, now(), now())",
                        c.pair, c.places));
        ASSERT_TRUE(AddTicketForm->AddTicket(1, "Trend Rider", Now(), c.pair, EncodeDate(2027, 3, 5),
                                             EncodeTime(14, 0, 0, 0), EncodeDate(2026, 12, 7), EncodeTime(8, 0, 0, 0),
                                             1, "BUY MARKET ORDER", c.typed, c.typed, c.typed, c.typed, c.typed, 3, -1,
                                             -1, -1, true));
        const int id = LastTicketId();
        const std::string w = c.written;
        // A lambda so the same read can be repeated after the update. exit_price stays empty until
        // a completed update writes it.
        const auto prices = [&] {
            return ServerRows(
                CFormat("select * from ticket_tbl where ticket_id=%d", id),
                {"entry_price", "target_price1", "target_price2", "target_price3", "stop_loss_price", "exit_price"});
        };
        EXPECT_EQ(prices(), std::vector<std::string>{w + "|" + w + "|" + w + "|" + w + "|" + w + "|"});
        // The add-ticket post uses the same padded text as the server row for the entry, the three
        // targets and the stop loss.
        EXPECT_NE(NewBodies().back().find("&entry=" + w + "&target1=" + w + "&target2=" + w + "&target3=" + w +
                                          "&sl=" + w + "&"),
                  std::string::npos)
            << NewBodies().back();
        // Completed at the same typed price: the exit too.
        ASSERT_TRUE(AddTicketForm->UpdateTicket(id, 1, Now(), c.pair, EncodeDate(2027, 3, 5), EncodeTime(14, 0, 0, 0),
                                                EncodeDate(2026, 12, 7), EncodeTime(8, 0, 0, 0), Now(), Now(), 3,
                                                "BUY MARKET ORDER", c.typed, c.typed, c.typed, c.typed, c.typed,
                                                c.typed, 3, -1, -1, -1, true));
        EXPECT_EQ(prices(), std::vector<std::string>{w + "|" + w + "|" + w + "|" + w + "|" + w + "|" + w});
        // The places are counted from the written text: "110.50" has size 6 and its point at 3, so
        // 6 - 3 - 1 = 2.
        EXPECT_EQ(AddTicketForm->PriceDecimalsOf(c.pair), static_cast<int>(w.size() - w.find('.') - 1));
    }
}

TEST_F(AddTicketTest, AHistoricalTicketGoesToTheLocalTableWithFileDatesAndIsNotPosted)
{
    // A non-live add with state 4 and type "3". The strategy name contains quotes and is stored as
    // given. The expiry date already carries 14:30 and the expiry time 01:00 does not appear in
    // the stored expiry; the external ids 7, 8 and 9 are kept.
    ASSERT_TRUE(AddTicketForm->AddTicket(2, "Scalper 'Beta'", EncodeDateTime(2026, 12, 7, 9, 5, 0, 0), "EUR / USD",
                                         EncodeDateTime(2026, 12, 8, 14, 30, 0, 0), EncodeTime(1, 0, 0, 0),
                                         EncodeDate(2026, 12, 7), EncodeTime(8, 0, 0, 0), 4, "3", "1.3", "1.29", "1.28",
                                         "1.27", "1.31", 2, 7, 8, 9, false));
    // The id is read from the server, so the historical ticket is also inserted there before its
    // local copy.
    const int id = LastTicketId();
    // No post at all: a non-live ticket tells no member.
    EXPECT_TRUE(NewBodies().empty());
    // Locally the state and type are names (LIVE, SELL LIMIT ORDER), the dates are file dates, and
    // exit_date is 0 with an empty exit_price. beta_flag 1 comes from strategy 2's local row.
    EXPECT_EQ(
        LocalRows(
            "select * from ticket_tbl",
            {"ticket_id",           "currency_pair", "state",         "trade_type",         "entry_price",
             "target_price1",       "target_price2", "target_price3", "stop_loss_price",    "expiry_date",
             "creation_date",       "last_updated",  "entry_date",    "exit_date",          "exit_price",
             "strategy_id",         "strategy_name", "target_count",  "external_ticket_id", "external_mt4_ticket_id",
             "external_mt4_bar_id", "live_ticket",   "beta_flag"}),
        std::vector<std::string>{CFormat(
            "%d|EUR / USD|LIVE|SELL LIMIT ORDER|1.3000|1.2900|1.2800|1.2700|1.3100|%d|%d|%d|%d|0||2|Scalper "
            "'Beta'|2|7|8|9|0|1",
            id, DateTimeToFileDate(EncodeDateTime(2026, 12, 8, 14, 30, 0, 0)),
            DateTimeToFileDate(EncodeDateTime(2026, 12, 7, 9, 5, 0, 0)),
            DateTimeToFileDate(EncodeDateTime(2026, 12, 7, 9, 5, 0, 0)), DateTimeToFileDate(EncodeDate(2026, 12, 7)))});
    // The third entry differs from the live case: the local insert is logged instead of the post.
    EXPECT_EQ(Locations(),
              (std::vector<std::string>{"1 TAddTicketForm::AddTicket(708) 1", "1 TAddTicketForm::AddTicket(731) 0",
                                        "1 TAddTicketForm::AddTicket(788) 1"}));
    EXPECT_EQ(events[2].description,
              CFormat("Adding 'Historical' ticket to local database:Ticket ID=%d, Currency=EUR / USD, Ticket "
                      "State=LIVE, Trade Type=SELL LIMIT ORDER, EP=1.3000, TP1=1.2900, SL=1.3100, Strategy ID=2, MT4 "
                      "TicketID=8, MT4 Bar ID=9, Live Trade=0)",
                      id));
}

TEST_F(AddTicketTest, RefusalsWriteNothing)
{
    // No local strategy row.
    EXPECT_FALSE(AddTicketForm->AddTicket(5, "Gone", Now(), "EUR / USD", Now(), Now(), Now(), Now(), 0, "0", "1.2",
                                          "1.3", "1.3", "1.3", "1.1", 1, -1, -1, -1, true));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to find strategy_tbl record - contact support"});
    // An inactive pair, with a quote that reaches the server as typed.
    ServerSql("update currency_pair_tbl set active=0 where name='GBP / USD'");
    // The second name contains double quotes. The expected statement shows them escaped with
    // backslashes, so the whole text is one name and no pair matches.
    for (const char* pair : {"GBP / USD", "EUR\" or \"1\"=\"1"}) {
        EXPECT_FALSE(AddTicketForm->AddTicket(1, "Trend Rider", Now(), pair, Now(), Now(), Now(), Now(), 0, "0", "1.2",
                                              "1.3", "1.3", "1.3", "1.1", 1, -1, -1, -1, true));
    }
    EXPECT_EQ(statements.back(), "select currency_pair_id, decimal_places from currency_pair_tbl where name=\"EUR\\\" "
                                 "or \\\"1\\\"=\\\"1\" and active=1");
    // Both pair refusals log type 4 at the same location, and nothing else is logged.
    EXPECT_EQ(Locations(),
              (std::vector<std::string>{"4 TAddTicketForm::AddTicket(608) 0", "4 TAddTicketForm::AddTicket(608) 0"}));
    EXPECT_EQ(events[0].description, "Could not obtain current pair rec for currency [ GBP / USD]");
    // Neither refusal reached the insert.
    EXPECT_EQ(ServerRows("select count(*) as n from ticket_tbl", {"n"}), std::vector<std::string>{"0"});
    EXPECT_TRUE(NewBodies().empty());
}

TEST_F(AddTicketTest, TheDuplicateGuardRefusesADataFeedTicketPostedBefore)
{
    // Without external ids no test is made: the same ticket twice is added twice.
    ASSERT_TRUE(AddLive(0, false, -1, -1, 0));
    ASSERT_TRUE(AddLive(0, false, 0, -1, -1));
    EXPECT_EQ(statements.end(), std::find_if(statements.begin(), statements.end(), [](const std::string& s) {
                  return s.rfind("select ticket_id from ticket_tbl", 0) == 0;
              }));
    // The first ticket with mt4 ticket 3456 and bar 78, which the next add repeats.
    ASSERT_TRUE(AddLive(0, true, 12, 3456, 78));
    // Cleared so the index and the event below belong to the refused add alone.
    events.clear();
    statements.clear();
    EXPECT_FALSE(AddLive(0, true, 13, 3456, 78));
    // The lookup uses the mt4 ticket, the bar and the strategy, not external_ticket_id. A
    // different external id of 13 is still refused as the same ticket.
    EXPECT_EQ(statements.at(1), "select ticket_id from ticket_tbl where external_mt4_ticket_id=3456 and "
                                "external_mt4_bar_id=78 and strategy_id=1");
    EXPECT_EQ(Locations(), std::vector<std::string>{"4 TAddTicketForm::AddTicket(658) 0"});
    EXPECT_EQ(events[0].description, "TICKET DISCARDED: Add Ticket [automatedTicketId=13 | MT4 Ticket ID=3456] has "
                                     "already been posted (this ticket already exists in the DB)");
    // The automated flag of the first post.
    EXPECT_NE(NewBodies().back().find("&automated=1&live_ticket=1&external_ticket_id=12&external_mt4_bar_id=78&"
                                      "external_mt4_ticket_id=3456&"),
              std::string::npos);
    // Three rows: the two added without a lookup and the first of the pair; the repeat wrote
    // nothing.
    EXPECT_EQ(ServerRows("select count(*) as n from ticket_tbl", {"n"}), std::vector<std::string>{"3"});
}

TEST_F(AddTicketTest, TheNewIdIsTheInsertsOwnEvenWhenAnotherClientInsertsRightAfter)
{
    // Another client's insert lands right after this one, before any read-back.
    SetEventLogSink([this](int type, const AnsiString& location, const AnsiString& description, std::uint8_t verbose) {
        if (location.rfind("TAddTicketForm::", 0) != 0)
            return;
        // The first event comes right after the insert.
        if (events.empty())
            OtherClientSql("insert into ticket_tbl set trade_type='OTHER'");
        events.push_back({type, location, description, verbose});
    });
    // Non-live, so a local copy is written too and shows which id the routine took.
    ASSERT_TRUE(AddLive(0, false));
    const auto mine = ServerRows("select ticket_id from ticket_tbl where trade_type='BUY LIMIT ORDER'", {"ticket_id"});
    ASSERT_EQ(mine.size(), 1u);
    // The other client's row is the newest, one above this ticket's id. Reading max(ticket_id) at
    // this point would have picked the wrong row.
    EXPECT_EQ(LastTicketId(), std::stoi(mine[0]) + 1);
    // The local copy carries the insert's own id, not the largest one.
    EXPECT_EQ(LocalRows("select * from ticket_tbl", {"ticket_id"}), mine);
    EXPECT_EQ(events.at(1).description, "Successfully created ticket on server [ " + mine[0] + "]");
}

// --- Updating ------------------------------------------------------------------------------

class UpdateTicketTest : public AddTicketTest {
protected:
    // A ticket on the server (live flag as given) and its local copy.
    int Seed(bool live)
    {
        // EXPECT and not ASSERT: googletest's ASSERT macros need a function returning void. The
        // add is non-live, so a local copy exists to be updated.
        EXPECT_TRUE(AddLive(0, false));
        const int id = LastTicketId();
        // Only the server's flag is changed; the local copy stays as the non-live add wrote it.
        ServerSql(CFormat("update ticket_tbl set live_ticket=%d where ticket_id=%d", live ? 1 : 0, id));
        events.clear();
        statements.clear();
        // Resets the recordings so each test sees only the update's statements, events and posts.
        firstRequest = Bodies().size();
        return id;
    }

    // The fixed arguments: last update 9 Dec 2026 10:30:15, expiry 10 Dec 11:00, entry 8 Dec
    // 07:06:05 and exit 9 Dec 10:20. The type is "2", which is stored as BUY LIMIT ORDER. The
    // prices in order are entry 1.3, exit 1.35, the given first target, 1.33, 1.34 and stop loss
    // 1.29, with two targets.
    bool Update(int id, int state, const AnsiString& target1)
    {
        return AddTicketForm->UpdateTicket(
            id, 1, EncodeDateTime(2026, 12, 9, 10, 30, 15, 0), "EUR / USD", EncodeDate(2026, 12, 10),
            EncodeTime(11, 0, 0, 0), EncodeDate(2026, 12, 8), EncodeTime(7, 6, 5, 0), EncodeDate(2026, 12, 9),
            EncodeTime(10, 20, 0, 0), state, "2", "1.3", "1.35", target1, "1.33", "1.34", "1.29", 2, -1, -1, -1, true);
    }

    std::string LocalTicket(int id)
    {
        // at(0) throws when the local row is missing, which ends the check there.
        return LocalRows(CFormat("select * from ticket_tbl where ticket_id=%d", id),
                         {"state", "trade_type", "entry_price", "target_price1", "stop_loss_price", "exit_date",
                          "exit_price", "target_count"})
            .at(0);
    }
};

TEST_F(UpdateTicketTest, TheTargetTextDecidesWhichPricesAreWritten)
{
    struct Case {
        const char* target1;
        const char* server;  // entry_price, target_price1 on the server afterwards
        const char* local;   // the local row afterwards
        const char* serverLine;
        const char* localLine;
    };
    // The exact text "0" leaves every server price as seeded. "0.0000" writes the prices with a
    // zero first target. Locally both leave the seeded prices. Only "1.32" changes the prices on
    // both sides, while the local exit price 1.3500 is written in every case.
    const Case cases[] = {
        {"0", "1.2500|1.2550", "PENDING|BUY LIMIT ORDER|1.2500|1.2550|1.2470|0|1.3500|2", "1083", "1155"},
        {"0.0000", "1.3000|0.0000", "PENDING|BUY LIMIT ORDER|1.2500|1.2550|1.2470|0|1.3500|2", "1056", "1155"},
        {"1.32", "1.3000|1.3200", "PENDING|BUY LIMIT ORDER|1.3000|1.3200|1.2900|0|1.3500|2", "1056", "1130"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target1);
        const int id = Seed(false);
        // State 0 each time; the local row keeps PENDING.
        ASSERT_TRUE(Update(id, 0, c.target1));
        EXPECT_EQ(
            ServerRows(CFormat("select * from ticket_tbl where ticket_id=%d", id), {"entry_price", "target_price1"}),
            std::vector<std::string>{c.server});
        EXPECT_EQ(LocalTicket(id), c.local);
        EXPECT_EQ(Locations(),
                  (std::vector<std::string>{std::string("1 TAddTicketForm::UpdateTicket(") + c.serverLine + ") 1",
                                            std::string("1 TAddTicketForm::UpdateTicket(") + c.localLine + ") 1"}));
        // Seed(false) made the server row non-live, so no update-ticket post is sent.
        EXPECT_TRUE(NewBodies().empty());
    }
    // The last case's entry. The last update appears in backticks, day first with unpadded parts.
    EXPECT_EQ(events.back().description,
              "Updated Trade Ticket in local database:ticket_id=" + std::to_string(LastTicketId()) +
                  ", MT4 BAR ID=-1, Last Update=`9/12/2026 10:30:15`");
}

TEST_F(UpdateTicketTest, StatementsOfBothForms)
{
    const int id = Seed(false);
    // Target "0": the statement without prices. Note the two spaces after trade_type where the
    // price list would go.
    ASSERT_TRUE(Update(id, 1, "0"));
    // State 4 is written as state=1, as on adding, and the local state becomes LIVE.
    ASSERT_TRUE(Update(id, 4, "1.32"));
    std::vector<std::string> updates;
    for (const std::string& s : statements)
        if (s.rfind("update", 0) == 0)
            updates.push_back(s);
    EXPECT_EQ(
        updates,
        (std::vector<std::string>{
            CFormat("update ticket_tbl set user_id=1, currency_pair_id=1, state=1, trade_type='BUY LIMIT ORDER',  "
                    "expiry_date='10/12/2026 11:0:0', last_update=\"9/12/2026 10:30:15\", target_count=2, "
                    "external_mt4_bar_id=-1 , entry_date=\"8/12/2026 7:6:5\" where ticket_id=%d",
                    id),
            CFormat("update ticket_tbl set user_id=1, currency_pair_id=1, state=1, trade_type='BUY LIMIT ORDER', "
                    "entry_price='1.3000', target_price1='1.3200', target_price2='1.3300', "
                    "target_price3='1.3400', stop_loss_price='1.2900', expiry_date='10/12/2026 11:0:0', "
                    "last_update=\"9/12/2026 10:30:15\", target_count=2, external_mt4_bar_id=-1 , "
                    "entry_date=\"8/12/2026 7:6:5\" where ticket_id=%d",
                    id)}));
    // The update first reads live_ticket by id, which decides whether a post follows.
    EXPECT_EQ(statements.front(), CFormat("select live_ticket from ticket_tbl where ticket_id=%d", id));
    EXPECT_EQ(LocalTicket(id), "LIVE|BUY LIMIT ORDER|1.3000|1.3200|1.2900|0|1.3500|2");
}

TEST_F(UpdateTicketTest, CompletedWritesTheExitOnTheServerAndLastUpdateLocally)
{
    // The server row is live, so the completed update is posted.
    const int id = Seed(true);
    ASSERT_TRUE(Update(id, 3, "1.32"));
    // The exit date and price go to the server, with last_update at 10:30:15.
    EXPECT_EQ(ServerRows(CFormat("select * from ticket_tbl where ticket_id=%d", id),
                         {"state", "exit_date", "exit_price", "last_update"}),
              std::vector<std::string>{"3|2026-12-09 10:20:00|1.3500|2026-12-09 10:30:15"});
    // Locally exit_date holds the last-update time 10:30:15 as a file date, not the exit time
    // 10:20.
    EXPECT_EQ(LocalTicket(id), CFormat("COMPLETED|BUY LIMIT ORDER|1.3000|1.3200|1.2900|%d|1.3500|2",
                                       DateTimeToFileDate(EncodeDateTime(2026, 12, 9, 10, 30, 15, 0))));
    // A short post with only the ticket id; the members fetch the ticket from it.
    EXPECT_EQ(NewBodies(),
              std::vector<std::string>{
                  CFormat("command=update-ticket&username=testadmin&session_id=1-2-3-4&ticket_id=%d&automated=0", id)});
    const std::string notices = RefreshAs("testmember", "5-6-7-8");
    EXPECT_NE(notices.find("UPDATE-TICKET"), std::string::npos);
    EXPECT_EQ(Locations().back(), "1 TAddTicketForm::UpdateTicket(1209) 0");
}

TEST_F(UpdateTicketTest, AMissingTicketOrPairIsLoggedAndRefused)
{
    const int id = Seed(false);
    // An id with no row, given mt4 ticket 77: the live lookup adds that id to its condition.
    EXPECT_FALSE(AddTicketForm->UpdateTicket(id + 100, 1, Now(), "EUR / USD", Now(), Now(), Now(), Now(), Now(), Now(),
                                             0, "0", "1", "1", "1", "1", "1", "1", 1, -1, 77, 5, false));
    EXPECT_EQ(statements.back(), CFormat("select live_ticket from ticket_tbl where ticket_id=%d AND "
                                         "external_mt4_ticket_id=77",
                                         id + 100));
    // An existing ticket with an unknown pair is refused at the pair lookup, after the live
    // lookup.
    EXPECT_FALSE(AddTicketForm->UpdateTicket(id, 1, Now(), "XXX / YYY", Now(), Now(), Now(), Now(), Now(), Now(), 0,
                                             "0", "1", "1", "1", "1", "1", "1", 1, -1, -1, -1, false));
    // One type-4 entry for each refusal, at two locations.
    EXPECT_EQ(Locations(), (std::vector<std::string>{"4 TAddTicketForm::UpdateTicket(953) 0",
                                                     "4 TAddTicketForm::UpdateTicket(981) 0"}));
    EXPECT_EQ(events[0].description,
              CFormat("Could not obtain record to update for ticket ID [ %d ] - MT4 Ticket ID [ 77 ]", id + 100));
}

// --- The window ----------------------------------------------------------------------------

class TicketWindowTest : public AddTicketTest {
protected:
    TAddTicketForm& F() { return *AddTicketForm; }

    // Add mode, the pair and type chosen, without running the window.
    void Prepare(int pair, int type)
    {
        // Add mode offers only Pending and Live. Tests that need Completed append Deleted and
        // Completed so that index 3 is Completed.
        F().stateCB->Items()->Clear();
        F().stateCB->Items()->Add("Pending");
        F().stateCB->Items()->Add("Live");
        F().InitialiseTicketForm();
        F().FillStrategyCombo(-1);
        // The refusals read the mode from this caption: the expiry test switches to update mode by
        // setting "Update Ticket".
        F().okButton->SetCaption("Add Ticket");
        F().currencyCB->SetItemIndex(pair);
        // Must follow SetItemIndex: it reads the chosen pair to set the price masks and pipFactor.
        F().SetCurrencyDecimals();
        // In these tests the even type indexes are buys and the odd ones sells; index 2 is stored
        // as BUY LIMIT ORDER.
        F().typeCB->SetItemIndex(type);
    }

    // Sets the text and calls the box's exit handler directly, as leaving the box would. Any box
    // other than the entry and targets is taken as the stop loss.
    void Type(TsuiNumberEdit* edit, const char* text)
    {
        edit->SetText(text);
        if (edit == F().entryEdit)
            F().entryEditExit(edit);
        else if (edit == F().targetEdit)
            F().targetEditExit(edit);
        else if (edit == F().target2Edit)
            F().target2EditExit(edit);
        else if (edit == F().target3Edit)
            F().target3EditExit(edit);
        else
            F().slEditExit(edit);
    }
};

TEST_F(TicketWindowTest, PipsAndPricesBothWays)
{
    struct Case {
        int pair;  // 0 EUR / USD (4 places), 2 USD / JPY (2 places)
        int type;
        const char* entry;
        const char* pips;    // typed into the first target's pips box
        const char* target;  // target 1 then
        const char* slPips;
        const char* stop;
    };
    // Worked rows: a four-place pip is 0.0001, so 1.2500 plus 50 pips is 1.2550 and 30 stop-loss
    // pips below is 1.2470. A two-place pip is 0.01, so 110.50 plus 50 is 111.00. Sells mirror
    // this: the target below, the stop loss above.
    const Case cases[] = {
        {0, 2, "1.2500", "50", "1.2550", "30", "1.2470"},
        {0, 3, "1.2500", "50", "1.2450", "30", "1.2530"},
        {2, 0, "110.50", "50", "111.00", "25", "110.25"},
        {2, 1, "110.50", "50", "110.00", "25", "110.75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pair) + "/" + std::to_string(c.type));
        Prepare(c.pair, c.type);
        F().entryEdit->SetText(c.entry);
        // Setting the pips text alone moves the price; no exit handler is needed.
        F().targetPipsEdit->SetText(c.pips);
        EXPECT_EQ(F().targetEdit->Text(), c.target);
        F().slPipsEdit->SetText(c.slPips);
        EXPECT_EQ(F().slEdit->Text(), c.stop);
        // And back: the price left gives the pips.
        F().targetPipsEdit->SetText("1");
        Type(F().targetEdit, c.target);
        EXPECT_EQ(F().targetPipsEdit->Text(), c.pips);
        Type(F().slEdit, c.stop);
        EXPECT_EQ(F().slPipsEdit->Text(), c.slPips);
    }
}

// Pips are whole and exact: a price left is first brought to the pair's
// places, half away from zero on its decimal text, and the distance is
// counted in those places, with no binary fraction in between.
TEST_F(TicketWindowTest, PipsOfAPriceLeftAreWholeAndExact)
{
    Prepare(0, 0);
    F().entryEdit->SetText("1.2500");
    // A marker value that the exit handler must overwrite.
    F().targetPipsEdit->SetText("7");
    // 1.255 - 1.25 in binary is 49.99999999... pips: 50, the price stays.
    Type(F().targetEdit, "1.2550");
    EXPECT_EQ(F().targetPipsEdit->Text(), "50");
    EXPECT_EQ(F().targetEdit->Text(), "1.2550");
    // Between two pips: the nearer one, a half away from the entry.
    struct Case {
        const char* typed;
        const char* shown;
        const char* pips;
    };
    // The typed text is rounded at its fifth decimal: 1.25505 goes up to 1.2551 (51 pips) and
    // 1.255049999 stays at 1.2550 (50), which a rounding of the binary value would not promise.
    for (const Case& c : {Case{"1.25509", "1.2551", "51"}, Case{"1.25504", "1.2550", "50"},
                          Case{"1.25505", "1.2551", "51"}, Case{"1.255049999", "1.2550", "50"}}) {
        SCOPED_TRACE(c.typed);
        F().targetPipsEdit->SetText("7");
        Type(F().targetEdit, c.typed);
        EXPECT_EQ(F().targetEdit->Text(), c.shown);
        EXPECT_EQ(F().targetPipsEdit->Text(), c.pips);
    }
    // A stop loss on the wrong side gives negative pips and no refusal.
    Type(F().slEdit, "1.2600");
    EXPECT_EQ(F().slPipsEdit->Text(), "-100");
    EXPECT_TRUE(Texts().empty());
}

TEST_F(TicketWindowTest, PairsOutsideOneToSixPlacesAndNoPairAtAll)
{
    // Places of 0 and 8. The window keeps both as stored, unlike the routines, which fall back on
    // the name outside 1 to 6.
    ServerSql("update currency_pair_tbl set decimal_places=0 where currency_pair_id=1");
    ServerSql("update currency_pair_tbl set decimal_places=8 where currency_pair_id=2");
    Prepare(0, 0);
    EXPECT_EQ(F().entryEdit->Mask(), "0");
    EXPECT_EQ(F().pipFactor, 1);
    // With no decimals a pip is 1: 125 plus 5 pips is 130.
    F().entryEdit->SetText("125");
    F().targetPipsEdit->SetText("5");
    EXPECT_EQ(F().targetEdit->Text(), "130");
    // The second pair in the box has 8 places, so its mask has 8 zeros and pipFactor is 1e8.
    Prepare(1, 0);
    EXPECT_EQ(F().exitPriceEdit->Mask(), "0.00000000");
    EXPECT_EQ(F().pipFactor, 1e8);
    // No pair: the pips handlers change nothing and divide by nothing.
    F().currencyCB->SetItemIndex(-1);
    F().SetCurrencyDecimals();
    EXPECT_EQ(F().pipFactor, 0);
    F().entryEdit->SetText("1.2500");
    F().targetPipsEdit->SetText("50");
    F().slPipsEdit->SetText("20");
    EXPECT_EQ(F().targetEdit->Value(), 0);
    EXPECT_EQ(F().slEdit->Value(), 0);
    Type(F().targetEdit, "1.3000");
    Type(F().slEdit, "1.2000");
    // The pips boxes keep the values set above; the price exits left them alone.
    EXPECT_EQ(F().targetPipsEdit->Text(), "50");
    EXPECT_EQ(F().slPipsEdit->Text(), "20");
    EXPECT_TRUE(Texts().empty());
}

TEST_F(TicketWindowTest, LeavingTheEntryPlacesTheDefaultTargets)
{
    Prepare(0, 0);  // EUR / USD: 30, 60, 90 pips
    // Leaving the entry places the three targets at 30, 60 and 90 pips above it and puts the stop
    // loss at the entry itself.
    Type(F().entryEdit, "1.2500");
    EXPECT_EQ(F().targetEdit->Text(), "1.2530");
    EXPECT_EQ(F().target2Edit->Text(), "1.2560");
    EXPECT_EQ(F().target3Edit->Text(), "1.2590");
    EXPECT_EQ(F().targetPipsEdit->Text(), "30");
    EXPECT_EQ(F().target3PipsEdit->Text(), "90");
    EXPECT_EQ(F().slEdit->Text(), "1.2500");
    // Targets already on the right side stay; a stop loss above a long
    // entry is pulled to it.
    F().slEdit->SetText("1.2600");
    // With the entry at 1.2510 the first target 1.2530 is still above it and stays, its pips
    // recomputed to 20. The stop loss is pulled to 1.2510, 0 pips.
    Type(F().entryEdit, "1.2510");
    EXPECT_EQ(F().targetEdit->Text(), "1.2530");
    EXPECT_EQ(F().slEdit->Text(), "1.2510");
    EXPECT_EQ(F().slPipsEdit->Text(), "0");
    EXPECT_EQ(F().targetPipsEdit->Text(), "20");
    // A short order below the entry.
    Prepare(2, 1);  // USD / JPY: 25, 50, 75 pips
    // A sell: 110.50 minus 25 pips is 110.25, minus 75 is 109.75.
    Type(F().entryEdit, "110.50");
    EXPECT_EQ(F().targetEdit->Text(), "110.25");
    EXPECT_EQ(F().target3Edit->Text(), "109.75");
}

TEST_F(TicketWindowTest, ARefusedTargetTakesThePriceOfItsOwnPipsBox)
{
    Prepare(0, 0);
    Type(F().entryEdit, "1.2500");
    // Below a long entry: refused, and the box is set again from its own 60 pips, 1.2500 + 0.0060
    // = 1.2560.
    Type(F().target2Edit, "1.2400");
    EXPECT_EQ(Texts(), std::vector<std::string>{"ERROR: The target price can not be less than the entry\nwhen "
                                                "creating a LONG order.  Please fix and try again.\n\nTarget Price "
                                                "2: 1.2400\nEntry Price: 1.2500"});
    EXPECT_EQ(F().target2Edit->Text(), "1.2560");
    EXPECT_EQ(F().target2PipsEdit->Text(), "60");
    EXPECT_EQ(F().targetEdit->Text(), "1.2530");
    // Clears the first refusal so the second is compared alone.
    dialogs->Clear();
    // Now a sell with the same entry. A first target above it is refused and put back from its 30
    // pips, 1.2500 - 0.0030 = 1.2470.
    F().typeCB->SetItemIndex(1);
    Type(F().targetEdit, "1.2600");
    EXPECT_EQ(Texts(), std::vector<std::string>{"ERROR: The target price can not be more than the entry\nwhen "
                                                "creating a SHORT order.  Please fix and try again.\n\nTarget Price "
                                                "1: 1.2600\nEntry Price: 1.2500"});
    EXPECT_EQ(F().targetEdit->Text(), "1.2470");
}

TEST_F(TicketWindowTest, TheSevenRefusalsInOrder)
{
    Prepare(0, 0);
    // As in add mode, where no entry date is known, so Completed is refused below.
    F().hasEntryDate = false;
    // The text of the refusal, or "" when the ticket passes.
    const auto refusal = [&]() -> std::string {
        dialogs->Clear();
        const int result = F().ValidateTicket();
        const auto shown = Texts();
        EXPECT_EQ(result, shown.empty() ? 0 : -1);
        return shown.empty() ? std::string() : shown.back();
    };
    const auto begins = [](const std::string& text, const std::string& start) {
        return text.substr(0, start.size()) == start;
    };
    // Each step below fixes only what the previous refusal named, so the order of the checks is
    // what is tested.
    EXPECT_PRED2(begins, refusal(), "The system has detected that either the Entry Price or Target Price\nor Stop");
    F().entryEdit->SetText("1.2500");
    F().targetEdit->SetText("1.2400");
    F().slEdit->SetText("1.2400");
    // Completed is offered in update mode only.
    F().stateCB->Items()->Add("Deleted");
    F().stateCB->Items()->Add("Completed");
    // Index 3 is Completed, which is refused while hasEntryDate is false.
    F().stateCB->SetItemIndex(3);
    EXPECT_PRED2(begins, refusal(), "You can not put this ticket into the COMPLETED state because it was never\nin");
    F().stateCB->SetItemIndex(0);
    EXPECT_PRED2(begins, refusal(), "You are creating a LONG order, but the target price\nis less than the entry");
    F().typeCB->SetItemIndex(1);
    F().targetEdit->SetText("1.2600");
    EXPECT_PRED2(begins, refusal(), "You are creating a SHORT order, but the target price\nis more than the entry");
    F().typeCB->SetItemIndex(0);
    // One minute before the clock, 09:04, which the message shows with the date.
    F().timeDT->SetDateTime(Now() - 1.0 / 1440);
    EXPECT_EQ(refusal(), "The expiry Date / Time is in the past - please update so it is in the future.\n\nExpiry: "
                         "07/12/2026 09:04:00\nNow: 07/12/2026 09:05:00");
    // rb2 moves the expiry 5 minutes past now, out of the past.
    F().rb2Click(nullptr);
    F().tp2CB->SetChecked(true);
    // A second target below the first one on a buy.
    F().target2Edit->SetText("1.2590");
    EXPECT_EQ(refusal(), "You are creating a LONG order, but there is an issue with the\ntarget profit settings.  TP2 "
                         "is less than TP - please\nresolve the problem and try again.\n\nTarget Price 2: "
                         "1.2590\nTarget Price 1: 1.2600");
    F().target2Edit->SetText("1.2700");
    // The third target is switched on with its box still 0.0000, which is below the second.
    F().tp3CB->SetChecked(true);
    EXPECT_EQ(refusal(), "You are creating a LONG order, but there is an issue with the\ntarget profit settings.  TP3 "
                         "is less than TP2 - please\nresolve the problem and try again.\n\nTarget Price 3: "
                         "0.0000\nTarget Price 2: 1.2700");
    // A sell with the stop loss still 1.2400 below the entry: the stop-loss refusal comes before
    // any target order is checked.
    F().typeCB->SetItemIndex(1);
    F().targetEdit->SetText("1.2400");
    F().target2Edit->SetText("1.2300");
    F().target3Edit->SetText("1.2350");
    EXPECT_PRED2(begins, refusal(), "You are creating a SHORT order, but the stop loss\nis not more than the entry");
    F().slEdit->SetText("1.2600");
    // On the sell, the third target 1.2350 lies above the second, 1.2300.
    EXPECT_EQ(refusal(), "You are creating a SHORT order, but there is an issue with the\ntarget profit settings.  "
                         "TP3 is more than TP2  - please\nresolve the problem and try again.\n\nTarget Price 3: "
                         "1.2350\nTarget Price 2: 1.2300");
    F().target2Edit->SetText("1.2450");
    EXPECT_EQ(refusal(), "You are creating a SHORT order, but there is an issue with the\ntarget profit settings.  "
                         "TP2 is more than TP  - please\nresolve the problem and try again.\n\nTarget Price 2: "
                         "1.2450\nTarget Price 1: 1.2400");
    F().target2Edit->SetText("1.2300");
    F().target3Edit->SetText("1.2200");
    // Completed again, now allowed because hasEntryDate is true, but the exit price is still 0.
    F().stateCB->SetItemIndex(3);
    F().hasEntryDate = true;
    EXPECT_EQ(refusal(), "You have not specified the exit price.\n\nExit Price: 0.0000");
    F().exitPriceEdit->SetText("1.2450");
    // All checks pass: an empty text and a return of 0.
    EXPECT_EQ(refusal(), "");
}

TEST_F(TicketWindowTest, ExpiryButtonsOnTheClock)
{
    // Ten minutes before midnight, so the buttons cross into the next day.
    SetNow(EncodeDateTime(2026, 12, 7, 23, 50, 0, 0));
    Prepare(0, 0);
    // rb4 sets 15 minutes ahead: the time box reads 00:05 while the date box still shows the 7th,
    // and the check below accepts it.
    F().rb4Click(nullptr);
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", F().dateDT->DateTime()), "07/12/2026 23:50");
    EXPECT_EQ(FormatDateTime("hh:nn", F().timeDT->DateTime()), "00:05");
    F().entryEdit->SetText("1.25");
    F().targetEdit->SetText("1.26");
    F().slEdit->SetText("1.24");
    EXPECT_EQ(F().ValidateTicket(), 0);
    // rb1 sets the expiry to now: the date box holds the day alone and the time box reads 23:50.
    F().rb1Click(nullptr);
    EXPECT_EQ(F().dateDT->DateTime(), EncodeDate(2026, 12, 7));
    EXPECT_EQ(FormatDateTime("hh:nn", F().timeDT->DateTime()), "23:50");
    // A minute ago: refused for Pending, in add and update mode alike, and
    // accepted for Live.
    F().timeDT->SetDateTime(Now() - 1.0 / 1440);
    EXPECT_EQ(F().ValidateTicket(), -1);
    // Index 1 is Live, which is not held to the expiry.
    F().stateCB->SetItemIndex(1);
    EXPECT_EQ(F().ValidateTicket(), 0);
    F().stateCB->SetItemIndex(0);
    // The same state in update mode: still refused.
    F().okButton->SetCaption("Update Ticket");
    EXPECT_EQ(F().ValidateTicket(), -1);
    // Pointers to member handlers: rb2 gives 5 minutes ahead (23:55) and rb3 gives 10 (00:00).
    for (auto [click, minutes] :
         {std::pair{&TAddTicketForm::rb2Click, "23:55"}, {&TAddTicketForm::rb3Click, "00:00"}}) {
        (F().*click)(nullptr);
        EXPECT_EQ(FormatDateTime("hh:nn", F().timeDT->DateTime()), minutes);
    }
}

TEST_F(TicketWindowTest, AddedThroughTheWindowAndQueuedForEveryLogin)
{
    // Runs while the window is modal; ShowAddTicket returns when the window closes.
    OnModal[AddTicketForm] = [this] {
        EXPECT_EQ(F().suiForm1->Caption(), "Add Ticket");
        EXPECT_TRUE(F().okButton->Visible());
        EXPECT_TRUE(F().cancelButton->Visible());
        EXPECT_FALSE(F().closeButton->Visible());
        EXPECT_EQ(F().stateCB->Items()->Count(), 2);
        EXPECT_EQ(F().strategyCB->Items()->Strings(0), "Trend Rider");
        EXPECT_EQ(F().currencyCB->Items()->Strings(0), "EUR / USD");
        EXPECT_TRUE(F().pendingPanel->Visible());
        EXPECT_EQ(F().orderMemo->Text(), "A BUY market order in which the broker is to execute the order at the best "
                                         "price currently available.");
        // Setting the index in code does not run the change handler, so it is called by hand.
        // Index 2 is stored as BUY LIMIT ORDER.
        F().typeCB->SetItemIndex(2);
        F().typeCBChange(nullptr);
        F().stateCB->SetItemIndex(1);
        F().stateCBChange(nullptr);
        EXPECT_TRUE(F().livePanel->Visible());
        EXPECT_FALSE(F().pendingPanel->Visible());
        // The entry typed, then the focus moved on: its exit places the
        // default targets.
        F().entryEdit->SetFocus();
        F().entryEdit->SetText("1.2500");
        F().targetEdit->SetFocus();
        EXPECT_EQ(F().targetEdit->Text(), "1.2530");
        EXPECT_EQ(F().target2PipsEdit->Text(), "60");
        // The stop loss starts at the entry, which OK refuses: 20 pips below.
        F().slPipsEdit->SetText("20");
        F().okButton->Click();
    };
    F().ShowAddTicket();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Ticket Successfully Added"});
    EXPECT_EQ(F().ModalResult(), mrOk);
    const int id = LastTicketId();
    // target_count is 1 with only the first target switched on, while the second and third prices
    // are still written.
    EXPECT_EQ(ServerRows(CFormat("select * from ticket_tbl where ticket_id=%d", id),
                         {"state", "trade_type", "entry_price", "target_price1", "target_price3", "stop_loss_price",
                          "target_count", "live_ticket"}),
              std::vector<std::string>{"1|BUY LIMIT ORDER|1.2500|1.2530|1.2590|1.2480|1|1"});
    // The window's own entry comes before the routine's.
    EXPECT_EQ(Locations().front(), "1 TAddTicketForm::okButtonClick(1235) 0");
    for (const auto& [user, session] : {std::pair{"testmember", "5-6-7-8"}, std::pair{"testadmin", "1-2-3-4"}})
        EXPECT_NE(RefreshAs(user, session).find("ADD-TICKET"), std::string::npos) << user;
}

TEST_F(TicketWindowTest, AFailedAddSaysSoAndKeepsTheWindowOpen)
{
    OnModal[AddTicketForm] = [this] {
        // Live, so the add would be posted.
        F().stateCB->SetItemIndex(1);
        F().stateCBChange(nullptr);
        Type(F().entryEdit, "1.2500");
        F().slPipsEdit->SetText("20");
        // No strategy chosen: nothing is written.
        F().strategyCB->SetItemIndex(-1);
        F().okButton->Click();
        EXPECT_EQ(Texts(), std::vector<std::string>{"Please choose the strategy of this ticket."});
        F().strategyCB->SetItemIndex(0);
        // The pair made inactive meanwhile: AddTicket refuses.
        ServerSql("update currency_pair_tbl set active=0 where currency_pair_id=1");
        dialogs->Clear();
        F().okButton->Click();
        EXPECT_EQ(Texts(), std::vector<std::string>{"The ticket could not be added - the event log tells why."});
        // mrNone keeps the window open for another try.
        EXPECT_EQ(F().ModalResult(), mrNone);
        F().cancelButton->Click();
    };
    F().ShowAddTicket();
    EXPECT_EQ(F().ModalResult(), mrOk);
    // The last event is the pair refusal from AddTicket.
    EXPECT_EQ(Locations().back(), "4 TAddTicketForm::AddTicket(608) 0");
    EXPECT_EQ(ServerRows("select count(*) as n from ticket_tbl", {"n"}), std::vector<std::string>{"0"});
}

TEST_F(TicketWindowTest, UpdateAndViewLoadTheTicket)
{
    // State 1 (Live) with three targets.
    ASSERT_TRUE(AddLive(1, true));
    const int id = LastTicketId();
    // The ticket's strategy is disabled since: it stays the ticket's own.
    ServerSql("update strategy_tbl set status=0 where strategy_id=1");
    OnModal[AddTicketForm] = [this] {
        EXPECT_EQ(F().suiForm1->Caption(), "Update Ticket");
        EXPECT_EQ(F().okButton->Caption(), "Update Ticket");
        EXPECT_EQ(SelectedOf(F().strategyCB), "Trend Rider");
        EXPECT_EQ(SelectedOf(F().currencyCB), "EUR / USD");
        EXPECT_EQ(F().stateCB->ItemIndex(), 1);
        EXPECT_EQ(F().typeCB->ItemIndex(), 2);
        EXPECT_EQ(F().entryEdit->Text(), "1.2500");
        // The pips are recomputed from the stored prices: 1.2550 - 1.2500 is 50 and 1.2500 -
        // 1.2470 is 30.
        EXPECT_EQ(F().targetPipsEdit->Text(), "50");
        EXPECT_EQ(F().slPipsEdit->Text(), "30");
        EXPECT_TRUE(F().tp3CB->Checked());
        // An entry date is stored, so Completed is allowed below.
        EXPECT_TRUE(F().hasEntryDate);
        EXPECT_EQ(F().dateDT->DateTime(), EncodeDate(2026, 12, 8));
        EXPECT_EQ(F().entryDateLabel->Caption(), "07/12/2026");
        EXPECT_EQ(F().entryTimeLabel->Caption(), "08:00:00");
        EXPECT_EQ(F().exitPriceEdit->Text(), "0.0000");
        // Index 3 is Completed, with the exit price typed.
        F().stateCB->SetItemIndex(3);
        F().exitPriceEdit->SetText("1.2555");
        F().okButton->Click();
    };
    F().ShowUpdateTicket(id);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Ticket Successfully Update"});
    const auto row =
        ServerRows(CFormat("select * from ticket_tbl where ticket_id=%d", id), {"state", "exit_price", "exit_date"});
    ASSERT_EQ(row.size(), 1u);
    // Only the first 18 characters: state, exit price and the start of the exit date.
    EXPECT_EQ(row[0].substr(0, 18), "3|1.2555|2026-12-0");

    // Its pair made inactive since stays its own too.
    ServerSql("update currency_pair_tbl set active=0 where currency_pair_id=1");
    OnModal[AddTicketForm] = [this] {
        EXPECT_EQ(F().suiForm1->Caption(), "View Ticket");
        EXPECT_EQ(SelectedOf(F().currencyCB), "EUR / USD");
        EXPECT_FALSE(F().okButton->Visible());
        EXPECT_FALSE(F().cancelButton->Visible());
        EXPECT_TRUE(F().closeButton->Visible());
        // The main window is disabled while the view window is open.
        EXPECT_FALSE(F().mainForm->Enabled());
        EXPECT_TRUE(F().exitPanel->Visible());
        F().closeButton->Click();
    };
    F().ShowViewTicket(id);
    EXPECT_EQ(F().ModalResult(), mrOk);
}

// Another administrator saves the ticket while this window has it open: this
// window's Update is refused, says when and by whom, writes nothing and
// tells no member; the other change stays, and the window shows the ticket
// as it now stands, which a second Update saves.
TEST_F(TicketWindowTest, AnUpdateOfATicketChangedSinceItWasLoadedIsRefused)
{
    ASSERT_TRUE(AddLive(0, true));
    const int id = LastTicketId();
    // The same select is used before and after the other client's change.
    const AnsiString row = CFormat("select * from ticket_tbl where ticket_id=%d", id);
    // Counts the posts up to here, so the refused Update can be shown to post nothing.
    const std::size_t posted = NewBodies().size();
    OnModal[AddTicketForm] = [&] {
        EXPECT_EQ(F().targetEdit->Text(), "1.2550");
        // Another connection changes the first target, the user and last_update. The refusal names
        // that time and that user.
        OtherClientSql(CFormat("update ticket_tbl set target_price1='1.2577', user_id=2, "
                               "last_update='2026-12-07 09:06:30' where ticket_id=%d",
                               id));
        F().stateCB->SetItemIndex(2);
        // The first Update: refused, and the window stays open.
        F().okButton->Click();
        EXPECT_TRUE(F().Visible());
        // The other change stands and state 2 was not written.
        EXPECT_EQ(ServerRows(row, {"state", "target_price1"}), std::vector<std::string>{"0|1.2577"});
        EXPECT_EQ(NewBodies().size(), posted);
        // The window now shows the server's values: target 1.2577 and state Pending.
        EXPECT_EQ(F().targetEdit->Text(), "1.2577");
        EXPECT_EQ(F().stateCB->ItemIndex(), 0);
        F().stateCB->SetItemIndex(2);
        // The second Update, from the reloaded values, saves.
        F().okButton->Click();
    };
    F().ShowUpdateTicket(id);
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           CFormat("Ticket %d was changed on the server after this window loaded it (at 2026-12-07 "
                                   "09:06:30, by testmember), so your changes were not saved.\n\nThe window now shows "
                                   "the ticket as it is on the server: make your change again if it still applies.",
                                   id),
                           "Ticket Successfully Update"}));
    // State 2 from the window with the other client's target.
    EXPECT_EQ(ServerRows(row, {"state", "target_price1"}), std::vector<std::string>{"2|1.2577"});
    EXPECT_EQ(NewBodies().size(), posted + 1);
    EXPECT_EQ(NewBodies().back(),
              CFormat("command=update-ticket&username=testadmin&session_id=1-2-3-4&ticket_id=%d&automated=0", id));
    const std::vector<std::string> locations = Locations();
    // Exactly one refusal entry, from the first Update.
    EXPECT_EQ(std::count(locations.begin(), locations.end(), "4 TAddTicketForm::UpdateTicket(1084) 0"), 1);
}

// An automated strategy's update of the ticket runs while the window's
// Update waits (for timers, for its post): it is held to no window's row,
// so both land, the window's first, and nothing is refused.
TEST_F(TicketWindowTest, AnAutomatedUpdateRunWhileTheWindowsUpdateWaitsLandsToo)
{
    ASSERT_TRUE(AddLive(0, true));
    const int id = LastTicketId();
    // Counts timer runs; the increment makes only the first run do the update.
    int automated = 0;
    bool automatedSaved = false;
    // Starts true, so the expectation below shows the call really set it false.
    bool automatedBroadcastFailed = true;
    // A 1 ms timer, enabled just before OK is clicked, so the automated update fires while the
    // window's Update is waiting.
    TTimer tick(nullptr);
    tick.SetEnabled(false);
    tick.SetInterval(1);
    tick.SetOnTimer(TNotifyEvent::FromFunction([&](TObject*) {
        // Disabled first, so the timer does not fire again during the long update.
        tick.SetEnabled(false);
        if (automated++ > 0)
            return;
        // The automated update completes the ticket with external ticket 7, state 3 and exit price
        // 1.2580.
        automatedSaved = F().UpdateTicket(id, 1, Now(), "EUR / USD", EncodeDate(2026, 12, 8), EncodeTime(14, 0, 0, 0),
                                          EncodeDate(2026, 12, 7), EncodeTime(8, 0, 0, 0), EncodeDate(2026, 12, 7),
                                          EncodeTime(9, 30, 0, 0), 3, "2", "1.25", "1.2580", "1.2550", "1.26", "1.2650",
                                          "1.2470", 3, 7, -1, -1, true);
        // Read at once, before the window's Update continues and can change it.
        automatedBroadcastFailed = F().BroadcastFailed;
    }));
    OnModal[AddTicketForm] = [&] {
        F().stateCB->SetItemIndex(2);
        tick.SetEnabled(true);
        F().okButton->Click();
    };
    F().ShowUpdateTicket(id);
    EXPECT_EQ(automated, 1);
    EXPECT_TRUE(automatedSaved);
    EXPECT_FALSE(automatedBroadcastFailed);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Ticket Successfully Update"});
    EXPECT_EQ(F().ModalResult(), mrOk);
    // The automated state 3 and exit stand, so the window's state 2 landed first.
    EXPECT_EQ(ServerRows(CFormat("select * from ticket_tbl where ticket_id=%d", id), {"state", "exit_price"}),
              std::vector<std::string>{"3|1.2580"});
    const std::vector<std::string> locations = Locations();
    EXPECT_EQ(std::count(locations.begin(), locations.end(), "4 TAddTicketForm::UpdateTicket(1084) 0"), 0);
    std::size_t updates = 0;
    // Counts update-ticket commands in the double's request log. count() is checked before at(),
    // which would throw for a request without a command.
    for (const TDoubleRequest& request : Server().RequestLog())
        updates += request.fields.count("command") != 0 && request.fields.at("command") == "update-ticket" ? 1 : 0;
    // One post for each of the two updates.
    EXPECT_EQ(updates, 2U);
}

// A ticket whose row the window could not load (its pair is gone, so the
// join found none) has nothing to save: Update is refused, writes nothing
// and tells no member.
TEST_F(TicketWindowTest, AnUpdateOfATicketTheWindowDidNotLoadIsRefused)
{
    ASSERT_TRUE(AddLive(0, true));
    const int id = LastTicketId();
    // No pair with id 999 exists, so the window's join finds no row when it loads.
    ServerSql(CFormat("update ticket_tbl set currency_pair_id=999 where ticket_id=%d", id));
    const std::size_t posted = NewBodies().size();
    OnModal[AddTicketForm] = [&] {
        // The window is filled by hand, since it loaded nothing.
        F().FillStrategyCombo(-1);
        F().currencyCB->SetItemIndex(0);
        F().SetCurrencyDecimals();
        F().typeCB->SetItemIndex(2);
        F().stateCB->SetItemIndex(0);
        Type(F().entryEdit, "1.2500");
        F().slPipsEdit->SetText("20");
        F().okButton->Click();
        // Still open after the refusal.
        EXPECT_TRUE(F().Visible());
        F().cancelButton->Click();
    };
    F().ShowUpdateTicket(id);
    EXPECT_EQ(Texts(), std::vector<std::string>{CFormat("Ticket %d could not be read from the server when this window "
                                                        "opened, so there is nothing to save: close the window and "
                                                        "open it again.",
                                                        id)});
    EXPECT_EQ(ServerRows(CFormat("select * from ticket_tbl where ticket_id=%d", id), {"currency_pair_id", "state"}),
              std::vector<std::string>{"999|0"});
    EXPECT_EQ(NewBodies().size(), posted);
}

// An Update that changes nothing still finds its row: the server counts the
// row matched although no value changed, and the save is no refusal, with
// the server's notes in any language.
TEST_F(TicketWindowTest, AnUpdateThatChangesNothingIsSaved)
{
    ASSERT_TRUE(AddLive(0, true));
    const int id = LastTicketId();
    const AnsiString row = CFormat("select * from ticket_tbl where ticket_id=%d", id);
    const std::initializer_list<const char*> columns = {"user_id",     "state",       "entry_price", "target_price1",
                                                        "expiry_date", "last_update", "target_count"};
    const std::vector<std::string> before = ServerRows(row, columns);
    // Changes the server's message language for the session; the save must not depend on the
    // wording of the server's notes.
    ServerSql("set lc_messages='de_DE'");
    // OK at once, with the loaded values unchanged.
    OnModal[AddTicketForm] = [&] { F().okButton->Click(); };
    F().ShowUpdateTicket(id);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Ticket Successfully Update"});
    // With the clock still at 09:05, the update writes the same last_update the add wrote, so
    // every column stays equal.
    EXPECT_EQ(ServerRows(row, columns), before);
    const std::vector<std::string> locations = Locations();
    EXPECT_EQ(std::count(locations.begin(), locations.end(), "4 TAddTicketForm::UpdateTicket(1084) 0"), 0);
}

// The window as it paints in update mode: the skinned frame's title bar, the
// Completed panel and the inputs (saved as a picture where MG_SHOT_DIR names
// a folder).
TEST_F(TicketWindowTest, TheWindowPaintsInItsSkin)
{
    // State 3, so the window opens with the Completed panel shown.
    ASSERT_TRUE(AddLive(3, true));
    const int id = LastTicketId();
    std::set<COLORREF> colours;
    COLORREF title = 0;
    COLORREF body = 0;
    OnModal[AddTicketForm] = [&] {
        // Lets the skinned frame paint before the screenshot is taken.
        for (int i = 0; i < 20; ++i)
            Application->ProcessMessages();
        HBITMAP shot = CurrentDisplay().Screenshot(F().Handle());
        ASSERT_NE(shot, nullptr);
        if (const char* dir = std::getenv("MG_SHOT_DIR"))
            EXPECT_TRUE(SavePngFile(shot, std::string(dir) + "/ticket-window.png"));
        // A memory DC lets GetPixel read the bitmap. The previous object is selected back before
        // the DC and the bitmap are deleted.
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, shot);
        BITMAP info{};
        GetObject(shot, sizeof info, &info);
        // Samples every third pixel in both directions.
        for (int y = 0; y < info.bmHeight; y += 3)
            for (int x = 0; x < info.bmWidth; x += 3)
                colours.insert(GetPixel(dc, x, y));
        // A point in the title bar, 12 pixels down at the middle, and one in the body at its left
        // edge.
        title = GetPixel(dc, info.bmWidth / 2, 12);
        body = GetPixel(dc, 4, info.bmHeight / 2);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(shot);
        EXPECT_TRUE(F().exitPanel->Visible());
    };
    F().ShowUpdateTicket(id);
    // More than ten colours, so the window is not one flat fill.
    EXPECT_GT(colours.size(), 10u);
    EXPECT_NE(title, body);
}

// --- Typed through the keyboard ------------------------------------------------------------

// The window as an administrator drives it: keys typed into the focused
// box, Tab to leave it, Enter for its marked button; what it shows, what it
// refuses and what reaches the server's ticket_tbl.
class TicketKeysTest : public TicketWindowTest {
protected:
    void SetUp() override
    {
        TicketWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A pair of five places beside the seeded ones of four and two.
        ServerSql("insert into currency_pair_tbl (name, active, tp1, tp2, tp3, decimal_places, creation_date, "
                  "last_update) values ('EUR / CHF', 1, 150, 300, 450, 5, now(), now())");
    }

    // Three message passes, enough for a key or click to reach its handlers in these tests.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            Application->ProcessMessages();
    }

    static void Press(BYTE vk)
    {
        // Key down then key up through the window system, as a real key arrives.
        keybd_event(vk, 0, 0, 0);
        keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
        Settle();
    }

    // The characters as the keyboard sends them, one at a time.
    static void Keys(const char* text)
    {
        // One character per pass, so each key handler runs before the next key.
        for (const char* c = text; *c != '\0'; ++c) {
            QueueCharacters({c, 1});
            Settle();
        }
    }

    // Typed into the box once it has the focus (which selects its text),
    // then Tab.
    static void TypeInto(TWinControl* box, const char* text)
    {
        // Focusing selects the text, so the typed characters replace it.
        box->SetFocus();
        Settle();
        Keys(text);
        // Tab leaves the box, which runs its exit handler.
        Press(VK_TAB);
    }

    // Enter presses Add Ticket: the messages it brought; a window it left
    // open is cancelled.
    std::vector<std::string> EnterForOk()
    {
        dialogs->Clear();
        Press(VK_RETURN);
        std::vector<std::string> answer = Texts();
        // A window left open is cancelled, so ShowAddTicket returns.
        if (F().ModalResult() == mrNone)
            F().cancelButton->Click();
        return answer;
    }

    // What OK answered: the ticket added with the prices shown, or refused
    // with `refusal` and nothing written.
    void ExpectAddedOrRefused(const std::vector<std::string>& answer, const std::string& refusal, int before,
                              const char* shown)
    {
        if (refusal.empty()) {
            EXPECT_EQ(answer, std::vector<std::string>{"Ticket Successfully Added"});
            // ASSERT is allowed here because the function returns void; it stops the check before
            // the new row is read.
            ASSERT_EQ(Tickets(), before + 1);
            EXPECT_EQ(Prices(LastTicketId()), shown);
        } else {
            EXPECT_EQ(answer, std::vector<std::string>{refusal});
            EXPECT_EQ(Tickets(), before) << "a refused ticket is written";
        }
    }

    // The text on the clipboard pasted with Ctrl+V into the box once it has
    // the focus (which selects its text), then Tab.
    static void PasteInto(TWinControl* box, const char* text)
    {
        // The clipboard is replaced with the given text before the paste.
        ClipboardStore().Clear();
        ClipboardStore().SetText(text);
        box->SetFocus();
        Settle();
        // Ctrl is held across the V key so the box gets Ctrl+V.
        keybd_event(VK_CONTROL, 0, 0, 0);
        Press('V');
        keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
        Settle();
        Press(VK_TAB);
    }

    // The prices shown: entry, targets 1..3, stop loss.
    std::string Shown()
    {
        return std::string(F().entryEdit->Text()) + "|" + std::string(F().targetEdit->Text()) + "|" +
               std::string(F().target2Edit->Text()) + "|" + std::string(F().target3Edit->Text()) + "|" +
               std::string(F().slEdit->Text());
    }

    std::string PipsShown()
    {
        return std::string(F().targetPipsEdit->Text()) + "|" + std::string(F().target2PipsEdit->Text()) + "|" +
               std::string(F().target3PipsEdit->Text()) + "|" + std::string(F().slPipsEdit->Text());
    }

    std::string Prices(int id)
    {
        const auto rows =
            ServerRows(CFormat("select * from ticket_tbl where ticket_id=%d", id),
                       {"entry_price", "target_price1", "target_price2", "target_price3", "stop_loss_price"});
        // Empty when the row is gone.
        return rows.empty() ? std::string() : rows[0];
    }

    // Every column the window could change but the time of the change.
    std::string Row(int id)
    {
        const auto rows =
            ServerRows(CFormat("select * from ticket_tbl where ticket_id=%d", id), {"ticket_id",
                                                                                    "user_id",
                                                                                    "currency_pair_id",
                                                                                    "state",
                                                                                    "trade_type",
                                                                                    "entry_price",
                                                                                    "target_price1",
                                                                                    "target_price2",
                                                                                    "target_price3",
                                                                                    "stop_loss_price",
                                                                                    "expiry_date",
                                                                                    "creation_date",
                                                                                    "strategy_id",
                                                                                    "target_count",
                                                                                    "live_ticket",
                                                                                    "external_ticket_id",
                                                                                    "external_mt4_ticket_id",
                                                                                    "external_mt4_bar_id",
                                                                                    "entry_date",
                                                                                    "exit_date",
                                                                                    "exit_price"});
        return rows.empty() ? std::string() : rows[0];
    }

    int Tickets() { return std::stoi(ServerRows("select count(*) as n from ticket_tbl", {"n"}).at(0)); }

    static std::string Values(std::initializer_list<std::pair<const char*, const char*>> shown)
    {
        // Builds the value lines of a refusal: a blank line, then one line per pair.
        // Values({{"Entry Price", "0.0000"}}) gives "\n\nEntry Price: 0.0000".
        std::string text = "\n";
        for (const auto& [label, value] : shown)
            text += std::string("\n") + label + ": " + value;
        return text;
    }
};

// The refusal texts without their value lines; each case adds those with Values.
const std::string kLongTargetLeft =
    "ERROR: The target price can not be less than the entry\nwhen creating a LONG order.  Please fix and try again.";
const std::string kShortTargetLeft =
    "ERROR: The target price can not be more than the entry\nwhen creating a SHORT order.  Please fix and try again.";
const std::string kZero = "The system has detected that either the Entry Price or Target Price\nor Stop Loss is set "
                          "to 0.  Please ensure you have set all values.";
const std::string kBelowZero = "The system has detected that either the Entry Price or Target Price\nor Stop Loss is "
                               "below 0.  Please ensure you have set all values.";
const std::string kLongTargetAtEntry = "You are creating a LONG order, but the target price\nis the same as the entry "
                                       "price.  The target price must\nbe higher than the entry price.  Please go "
                                       "back and\nfix the problem.";
const std::string kLongStopLoss = "You are creating a LONG order, but the stop loss\nis not less than the entry "
                                  "price.  The stop loss must\nbe lower than the entry price.  Please go back and\nfix "
                                  "the problem.";
const std::string kShortStopLoss = "You are creating a SHORT order, but the stop loss\nis not more than the entry "
                                   "price.  The stop loss must\nbe higher than the entry price.  Please go back "
                                   "and\nfix the problem.";
const std::string kPast = "The expiry Date / Time is in the past - please update so it is in the future.";

// Entries typed on a pip, between two pips, with letters, a minus, zero and
// prices that end up below zero, for buys and sells on pairs of 2, 4 and 5
// places: a typed price is brought to the pair's places when it is left
// (half away from zero), the targets follow from that entry, a refusal
// names the values it compared as they are shown, and a refused ticket
// writes nothing.
TEST_F(TicketKeysTest, TypedEntriesOnPairsOfTwoFourAndFivePlaces)
{
    struct Case {
        const char* pair;
        int type;  // 0 BUY, 1 SELL
        const char* entry;
        const char* target;  // typed into target 1 after the entry ("" none)
        const char* slPips;  // typed into the stop loss's pips box ("" none)
        bool pastExpiry;
        const char* shown;     // entry | targets 1..3 | stop loss, before OK
        const char* pips;      // targets 1..3 | stop loss
        std::string leftText;  // the box shown on leaving the target ("" none)
        std::string okText;    // the refusal on Enter ("" the ticket is added)
    };
    // Worked cases: 1.23456 rounds to 1.2346 (half away from zero), giving targets 1.2376, 1.2406,
    // 1.2436 and stop loss 1.2326 at 20 pips. 110.505 rounds up to 110.51, 110.504 down to 110.50.
    // On five places 1.234565 becomes 1.23457 and 1.2345649 becomes 1.23456. A sell from 0.0020
    // puts its first target at 0.0020 - 0.0030 = -0.0010.
    const Case cases[] = {
        {"EUR / USD", 0, "1.2346", "", "20", false, "1.2346|1.2376|1.2406|1.2436|1.2326", "30|60|90|20", "", ""},
        {"EUR / USD", 0, "1.23456", "", "20", false, "1.2346|1.2376|1.2406|1.2436|1.2326", "30|60|90|20", "", ""},
        {"EUR / USD", 1, "1.23454", "", "20", false, "1.2345|1.2315|1.2285|1.2255|1.2365", "30|60|90|20", "", ""},
        {"USD / JPY", 0, "110.505", "", "20", false, "110.51|110.76|111.01|111.26|110.31", "25|50|75|20", "", ""},
        {"USD / JPY", 1, "110.504", "", "20", false, "110.50|110.25|110.00|109.75|110.70", "25|50|75|20", "", ""},
        {"EUR / CHF", 0, "1.234565", "", "20", false, "1.23457|1.23607|1.23757|1.23907|1.23437", "150|300|450|20", "",
         ""},
        {"EUR / CHF", 1, "1.2345649", "", "20", false, "1.23456|1.23306|1.23156|1.23006|1.23476", "150|300|450|20", "",
         ""},
        // Letters and a minus do not get into a price box.
        {"EUR / USD", 0, "1.2x34y56", "", "20", false, "1.2346|1.2376|1.2406|1.2436|1.2326", "30|60|90|20", "", ""},
        {"EUR / CHF", 1, "-1.2345", "", "20", false, "1.23450|1.23300|1.23150|1.23000|1.23470", "150|300|450|20", "",
         ""},
        // Zero, and a price that rounds to it: nothing follows from it.
        {"EUR / USD", 0, "0.00004", "", "", false, "0.0000|0.0000|0.0000|0.0000|0.0000", "0|0|0|0", "",
         kZero + Values({{"Entry Price", "0.0000"}, {"Target Price 1", "0.0000"}, {"Stop Loss", "0.0000"}})},
        // A sell whose default targets fall below zero.
        {"EUR / USD", 1, "0.0020", "", "20", false, "0.0020|-0.0010|-0.0040|-0.0070|0.0040", "30|60|90|20", "",
         kBelowZero + Values({{"Entry Price", "0.0020"}, {"Target Price 1", "-0.0010"}, {"Stop Loss", "0.0040"}})},
        {"USD / JPY", 0, "110.5", "", "20", true, "110.50|110.75|111.00|111.25|110.30", "25|50|75|20", "",
         kPast + Values({{"Expiry", "07/12/2026 09:04:00"}, {"Now", "07/12/2026 09:05:00"}})},
        // No stop loss set: it stays at the entry.
        {"EUR / USD", 0, "1.23456", "", "", false, "1.2346|1.2376|1.2406|1.2436|1.2346", "30|60|90|0", "",
         kLongStopLoss + Values({{"Stop Loss", "1.2346"}, {"Entry Price", "1.2346"}})},
        {"EUR / CHF", 1, "1.23456", "", "", false, "1.23456|1.23306|1.23156|1.23006|1.23456", "150|300|450|0", "",
         kShortStopLoss + Values({{"Stop Loss", "1.23456"}, {"Entry Price", "1.23456"}})},
        // A target typed between two pips at the entry: 0 pips, refused on OK.
        {"EUR / USD", 0, "1.2346", "1.23456", "20", false, "1.2346|1.2346|1.2406|1.2436|1.2326", "0|60|90|20", "",
         kLongTargetAtEntry + Values({{"Target Price 1", "1.2346"}, {"Entry Price", "1.2346"}})},
        // Targets typed on the wrong side: refused when left, with the
        // values compared, and put back by their pips.
        {"EUR / USD", 0, "1.2346", "1.23404", "20", false, "1.2346|1.2376|1.2406|1.2436|1.2326", "30|60|90|20",
         kLongTargetLeft + Values({{"Target Price 1", "1.2340"}, {"Entry Price", "1.2346"}}), ""},
        {"USD / JPY", 1, "110.50", "110.555", "20", false, "110.50|110.25|110.00|109.75|110.70", "25|50|75|20",
         kShortTargetLeft + Values({{"Target Price 1", "110.56"}, {"Entry Price", "110.50"}}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pair) + (c.type == 0 ? " BUY " : " SELL ") + c.entry + " " + c.target);
        // Tickets before the case, so a refusal can be shown to write nothing.
        const int before = Tickets();
        std::vector<std::string> onEntry;
        std::vector<std::string> onTarget;
        std::vector<std::string> onOk;
        std::string shown;
        std::string pips;
        OnModal[AddTicketForm] = [&] {
            // The pair is found by name, and its change handler is called by hand to set places
            // and defaults.
            F().currencyCB->SetItemIndex(F().currencyCB->Items()->IndexOf(c.pair));
            F().currencyCBChange(nullptr);
            F().typeCB->SetItemIndex(c.type);
            F().typeCBChange(nullptr);
            if (c.pastExpiry)
                F().timeDT->SetDateTime(Now() - 1.0 / 1440);
            TypeInto(F().entryEdit, c.entry);
            // Leaving the entry must show no box in any case.
            onEntry = Texts();
            if (*c.target != '\0')
                TypeInto(F().targetEdit, c.target);
            // Recorded even when no target was typed, as an empty list.
            onTarget = Texts();
            // Clears the target's box, so only the texts of OK are compared.
            dialogs->Clear();
            if (*c.slPips != '\0')
                TypeInto(F().slPipsEdit, c.slPips);
            shown = Shown();
            pips = PipsShown();
            onOk = EnterForOk();
        };
        F().ShowAddTicket();
        // Clears what OK left, so the next case starts empty.
        dialogs->Clear();
        EXPECT_EQ(onEntry, std::vector<std::string>{}) << "leaving the entry";
        EXPECT_EQ(onTarget, c.leftText.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.leftText});
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(pips, c.pips);
        ExpectAddedOrRefused(onOk, c.okText, before, c.shown);
    }
}

// Keys and pastes into the price and pips boxes (a pair of four places, a
// buy): a comma where the decimal point belongs is the point, typed or
// pasted; a key or a paste a box refuses beeps and leaves its text as it
// was, never another number. A target's pips take no minus; the stop
// loss's may be below 0 (a stop loss past the entry, which OK refuses by
// name). What the window shows is what is stored.
TEST_F(TicketKeysTest, KeysAndPastesAreShownAndStoredAsTheyAreOrRefusedWithABeep)
{
    // A clipboard kept in memory for the pastes.
    SetClipboardStore(std::make_unique<TMemoryClipboard>());
    auto recording = std::make_unique<TRecordingBeeper>();
    // A reference kept before ownership moves to SetBeeper, to count the beeps later.
    TRecordingBeeper& beeper = *recording;
    SetBeeper(std::move(recording));
    // The order must match the boxes array below, which the enum values index.
    enum TBox { entry, target1, target1Pips, slPips };
    struct TInput {
        TBox box;
        bool paste;  // else typed
        const char* text;
    };
    struct Case {
        const char* name;
        std::vector<TInput> inputs;  // each into the box it focuses, then Tab
        const char* shown;
        const char* pips;
        size_t beeps;
        std::string okText;  // "" the ticket is added as shown
    };
    // Worked cases: a second comma beeps once and is dropped, leaving 1,2345 as 1.2345. The pasted
    // "1,234.5" is refused whole, so the entry stays 1.2345. A typed "-40" loses the minus and
    // gives 40 pips, 1.2385, while a pasted "-40" changes nothing. Stop-loss pips of -20 give
    // 1.2345 + 0.0020 = 1.2365, refused at OK.
    const Case cases[] = {
        {"an entry typed with a comma",
         {{entry, false, "1,2345"}, {slPips, false, "20"}},
         "1.2345|1.2375|1.2405|1.2435|1.2325",
         "30|60|90|20",
         0,
         ""},
        {"an entry pasted with a comma",
         {{entry, true, "1,2345"}, {slPips, false, "20"}},
         "1.2345|1.2375|1.2405|1.2435|1.2325",
         "30|60|90|20",
         0,
         ""},
        {"a target pasted with a comma",
         {{entry, false, "1.2345"}, {target1, true, "1,2400"}, {slPips, false, "20"}},
         "1.2345|1.2400|1.2405|1.2435|1.2325",
         "55|60|90|20",
         0,
         ""},
        {"a second separator typed into the entry",
         {{entry, false, "1,23,45"}, {slPips, false, "20"}},
         "1.2345|1.2375|1.2405|1.2435|1.2325",
         "30|60|90|20",
         1,
         ""},
        {"a pasted entry with a thousands comma",
         {{entry, false, "1.2345"}, {entry, true, "1,234.5"}, {slPips, false, "20"}},
         "1.2345|1.2375|1.2405|1.2435|1.2325",
         "30|60|90|20",
         1,
         ""},
        {"a minus typed into a target's pips",
         {{entry, false, "1.2345"}, {target1Pips, false, "-40"}, {slPips, false, "20"}},
         "1.2345|1.2385|1.2405|1.2435|1.2325",
         "40|60|90|20",
         1,
         ""},
        {"a minus pasted into a target's pips",
         {{entry, false, "1.2345"}, {target1Pips, true, "-40"}, {slPips, false, "20"}},
         "1.2345|1.2375|1.2405|1.2435|1.2325",
         "30|60|90|20",
         1,
         ""},
        {"a comma typed into the stop loss's pips",
         {{entry, false, "1.2345"}, {slPips, false, "2,0"}},
         "1.2345|1.2375|1.2405|1.2435|1.2325",
         "30|60|90|20",
         1,
         ""},
        {"a minus typed into the stop loss's pips",
         {{entry, false, "1.2345"}, {slPips, false, "-20"}},
         "1.2345|1.2375|1.2405|1.2435|1.2365",
         "30|60|90|-20",
         0,
         kLongStopLoss + Values({{"Stop Loss", "1.2365"}, {"Entry Price", "1.2345"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = Tickets();
        std::string shown;
        std::string pips;
        std::size_t beeps = 0;
        std::vector<std::string> onOk;
        OnModal[AddTicketForm] = [&] {
            F().currencyCB->SetItemIndex(F().currencyCB->Items()->IndexOf("EUR / USD"));
            F().currencyCBChange(nullptr);
            // Only the beeps of this case are counted.
            const std::size_t beepsBefore = beeper.Beeps().size();
            for (const TInput& input : c.inputs) {
                // Built for each input, from the window's current boxes.
                TWinControl* const boxes[] = {F().entryEdit, F().targetEdit, F().targetPipsEdit, F().slPipsEdit};
                if (input.paste)
                    PasteInto(boxes[input.box], input.text);
                else
                    TypeInto(boxes[input.box], input.text);
            }
            beeps = beeper.Beeps().size() - beepsBefore;
            shown = Shown();
            pips = PipsShown();
            onOk = EnterForOk();
        };
        F().ShowAddTicket();
        dialogs->Clear();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(pips, c.pips);
        EXPECT_EQ(beeps, c.beeps);
        ExpectAddedOrRefused(onOk, c.okText, before, c.shown);
    }
    // The replacements are taken back after the last case.
    SetBeeper(nullptr);
    SetClipboardStore(nullptr);
}

// The spin buttons and the Down arrow stop at a target's least value of 0
// (its price then stands at the entry); the stop loss's pips go on below it.
TEST_F(TicketKeysTest, TheDownButtonAndTheDownArrowStopAtATargetsLeastValue)
{
    struct Case {
        const char* name;
        // A pointer to member, so each case names its pips box.
        TsuiSpinEdit* TAddTicketForm::*box;
        bool button;  // else the Down arrow
        const char* pips;
        const char* shown;
    };
    // Each pips box starts at 1 and gets three steps down. A target stops at 0, its price at the
    // entry 1.2345. The stop loss goes on to -2, which puts its price at 1.2345 + 0.0002 = 1.2347.
    const Case cases[] = {
        {"target 1, the down button", &TAddTicketForm::targetPipsEdit, true, "0|60|90|0",
         "1.2345|1.2345|1.2405|1.2435|1.2345"},
        {"target 2, the Down arrow", &TAddTicketForm::target2PipsEdit, false, "30|0|90|0",
         "1.2345|1.2375|1.2345|1.2435|1.2345"},
        {"target 3, the down button", &TAddTicketForm::target3PipsEdit, true, "30|60|0|0",
         "1.2345|1.2375|1.2405|1.2345|1.2345"},
        {"the stop loss, the down button", &TAddTicketForm::slPipsEdit, true, "30|60|90|-2",
         "1.2345|1.2375|1.2405|1.2435|1.2347"},
        {"the stop loss, the Down arrow", &TAddTicketForm::slPipsEdit, false, "30|60|90|-2",
         "1.2345|1.2375|1.2405|1.2435|1.2347"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string pips;
        std::string shown;
        OnModal[AddTicketForm] = [&] {
            F().currencyCB->SetItemIndex(F().currencyCB->Items()->IndexOf("EUR / USD"));
            F().currencyCBChange(nullptr);
            TypeInto(F().entryEdit, "1.2345");
            TsuiSpinEdit* box = F().*c.box;
            // Set to 1, so without a floor three steps would reach -2.
            box->SetText("1");
            box->SetFocus();
            Settle();
            for (int i = 0; i < 3; ++i) {
                if (c.button) {
                    // The centre of the spin button in screen coordinates, clicked with real mouse
                    // events.
                    TControl* down = box->Button()->DownButton();
                    const POINT at = down->ClientToScreen({down->Width() / 2, down->Height() / 2});
                    SetCursorPos(at.x, at.y);
                    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
                    Settle();
                    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
                    Settle();
                } else {
                    Press(VK_DOWN);
                }
            }
            pips = PipsShown();
            shown = Shown();
            F().cancelButton->Click();
        };
        F().ShowAddTicket();
        EXPECT_EQ(pips, c.pips);
        EXPECT_EQ(shown, c.shown);
    }
}

// What the update window shows is what is stored, and an update writes what
// it shows: a change of state alone, or no change at all, leaves every
// price on the server as it was; a ticket stored with its targets at its
// entry shows them there and is refused, not moved.
TEST_F(TicketKeysTest, AnUpdateWritesWhatTheWindowShowsAndTheWindowShowsWhatIsStored)
{
    struct Seeded {
        const char* pair;
        const char* type;
        const char* prices;  // entry | targets 1..3 | stop loss
        const char* pips;
        int targets;
    };
    // Pending tickets of each pair and of buys and sells. The one-target ticket stores 0.0000 for
    // the unused targets and shows them with 0 pips.
    const Seeded seeded[] = {
        {"EUR / USD", "BUY MARKET ORDER", "1.2346|1.2376|1.2406|1.2436|1.2326", "30|60|90|20", 3},
        {"USD / JPY", "SELL LIMIT ORDER", "110.50|110.25|110.00|109.75|110.70", "25|50|75|20", 3},
        {"EUR / CHF", "BUY STOP ORDER", "1.23457|1.23607|1.23757|1.23907|1.23437", "150|300|450|20", 3},
        // One target: the other two never set.
        {"EUR / USD", "SELL STOP ORDER", "1.2346|1.2316|0.0000|0.0000|1.2366", "30|0|0|20", 1},
    };
    for (const Seeded& t : seeded) {
        SCOPED_TRACE(t.pair);
        std::vector<std::string> p;
        // Splits the price text at each '|'. The last piece has no bar, so the loop empties `rest`
        // and ends.
        for (std::string rest = t.prices; !rest.empty();) {
            const auto bar = rest.find('|');
            p.push_back(rest.substr(0, bar));
            rest = bar == std::string::npos ? "" : rest.substr(bar + 1);
        }
        // State 0 with the given number of targets, from the split prices.
        ASSERT_TRUE(AddTicketForm->AddTicket(1, "Trend Rider", Now(), t.pair, EncodeDate(2026, 12, 8),
                                             EncodeTime(14, 0, 0, 0), Now(), Now(), 0, t.type, p[0], p[1], p[2], p[3],
                                             p[4], t.targets, -1, -1, -1, true));
        const int id = LastTicketId();
        // The full row before any window save, compared after each one.
        const std::string stored = Row(id);

        // Opened and saved unchanged: nothing changes.
        std::string shown;
        std::string pips;
        OnModal[AddTicketForm] = [&] {
            shown = Shown();
            pips = PipsShown();
            // Enter with nothing changed presses Update Ticket.
            Press(VK_RETURN);
        };
        dialogs->Clear();
        F().ShowUpdateTicket(id);
        EXPECT_EQ(Texts(), std::vector<std::string>{"Ticket Successfully Update"});
        EXPECT_EQ(shown, t.prices);
        EXPECT_EQ(pips, t.pips);
        // Every column but last_update is as it was.
        EXPECT_EQ(Row(id), stored);

        // An expiry moved into the past is refused, in update mode too.
        OnModal[AddTicketForm] = [&] {
            // The time one minute back on today's date.
            F().timeDT->SetDateTime(Now() - 1.0 / 1440);
            F().dateDT->SetDateTime(DateOf(Now()));
            Press(VK_RETURN);
            // Enter was refused, so the window is still open and is cancelled.
            F().cancelButton->Click();
        };
        dialogs->Clear();
        F().ShowUpdateTicket(id);
        EXPECT_EQ(Texts(), std::vector<std::string>{
                               kPast + Values({{"Expiry", "07/12/2026 09:04:00"}, {"Now", "07/12/2026 09:05:00"}})});
        EXPECT_EQ(Row(id), stored);

        // The state alone changed to Live: the prices stay.
        OnModal[AddTicketForm] = [&] {
            // Only the state changes; the change handler is called by hand.
            F().stateCB->SetItemIndex(1);
            F().stateCBChange(nullptr);
            Press(VK_RETURN);
        };
        dialogs->Clear();
        F().ShowUpdateTicket(id);
        EXPECT_EQ(Texts(), std::vector<std::string>{"Ticket Successfully Update"});
        EXPECT_EQ(Prices(id), t.prices);
        // State 1 stored while the prices stay.
        EXPECT_EQ(ServerRows(CFormat("select * from ticket_tbl where ticket_id=%d", id), {"state"}),
                  std::vector<std::string>{"1"});
    }

    // Stored with no distance at all (as a price between two pips once
    // saved it): shown as stored, refused on OK, and left as it is.
    ASSERT_TRUE(AddTicketForm->AddTicket(1, "Trend Rider", Now(), "EUR / USD", EncodeDate(2026, 12, 8),
                                         EncodeTime(14, 0, 0, 0), Now(), Now(), 0, "BUY MARKET ORDER", "1.2346",
                                         "1.2346", "1.2346", "1.2346", "1.2346", 3, -1, -1, -1, true));
    const int flat = LastTicketId();
    const std::string stored = Row(flat);
    std::string shown;
    std::string pips;
    OnModal[AddTicketForm] = [&] {
        shown = Shown();
        pips = PipsShown();
        F().stateCB->SetItemIndex(1);
        F().stateCBChange(nullptr);
        Press(VK_RETURN);
        // Enter was refused, so the window is cancelled.
        F().cancelButton->Click();
    };
    dialogs->Clear();
    F().ShowUpdateTicket(flat);
    EXPECT_EQ(shown, "1.2346|1.2346|1.2346|1.2346|1.2346");
    EXPECT_EQ(pips, "0|0|0|0");
    EXPECT_EQ(Texts(), std::vector<std::string>{kLongTargetAtEntry +
                                                Values({{"Target Price 1", "1.2346"}, {"Entry Price", "1.2346"}})});
    EXPECT_EQ(Row(flat), stored);
}

// Enter leaves no box: OK first leaves the price box that still has the
// focus, as Tab would, so nothing is checked against values not yet worked
// out; when that refuses a price or moves another one shown, nothing is
// saved and the administrator sees the prices first. The box's own price
// rounded is shown, and OK goes on with it.
TEST_F(TicketKeysTest, EnterInAPriceBoxLeavesItBeforeAnythingIsChecked)
{
    std::vector<std::vector<std::string>> said;
    std::vector<std::string> shown;
    // Focuses a box and types without leaving it, then presses Enter. A null box presses Enter
    // where the focus already is.
    const auto enter = [&](TWinControl* box, const char* text) {
        if (box != nullptr) {
            box->SetFocus();
            Settle();
            Keys(text);
        }
        dialogs->Clear();
        Press(VK_RETURN);
        said.push_back(Texts());
        shown.push_back(Shown());
    };
    OnModal[AddTicketForm] = [&] {
        // rb4 puts the expiry 15 minutes ahead, so no step is refused as past.
        F().rb4Click(nullptr);
        enter(F().entryEdit, "1.23456");    // the targets placed, nothing saved
        enter(nullptr, "");                 // again: the stop loss at the entry is refused
        enter(F().targetEdit, "1.23404");   // refused on the wrong side, put back
        enter(F().target2Edit, "1.24064");  // rounded to 1.2406, and OK checks it
        enter(F().slPipsEdit, "20");        // from a pips box too: saved
    };
    F().ShowAddTicket();
    // The fourth step rounds the second target to 1.2406, its value already, so OK goes on and
    // refuses the stop loss at the entry again.
    const std::vector<std::vector<std::string>> expectedSaid = {
        {},
        {kLongStopLoss + Values({{"Stop Loss", "1.2346"}, {"Entry Price", "1.2346"}})},
        {kLongTargetLeft + Values({{"Target Price 1", "1.2340"}, {"Entry Price", "1.2346"}})},
        {kLongStopLoss + Values({{"Stop Loss", "1.2346"}, {"Entry Price", "1.2346"}})},
        {"Ticket Successfully Added"},
    };
    EXPECT_EQ(said, expectedSaid);
    const std::vector<std::string> expectedShown = {
        "1.2346|1.2376|1.2406|1.2436|1.2346", "1.2346|1.2376|1.2406|1.2436|1.2346",
        "1.2346|1.2376|1.2406|1.2436|1.2346", "1.2346|1.2376|1.2406|1.2436|1.2346",
        "1.2346|1.2376|1.2406|1.2436|1.2326"};
    EXPECT_EQ(shown, expectedShown);
    ASSERT_EQ(Tickets(), 1);
    EXPECT_EQ(Prices(LastTicketId()), "1.2346|1.2376|1.2406|1.2436|1.2326");
}

// A price box left by a click on Update Ticket, pressed and let go through
// the window system as the mouse does: the exit price typed as a live
// ticket is completed is rounded to the pair's places and the one click
// saves it; a target refused on leaving still saves nothing.
TEST_F(TicketKeysTest, OneClickOnTheButtonLeavesThePriceBoxAndActs)
{
    // A live sell on the two-place pair, state 1.
    ASSERT_TRUE(AddTicketForm->AddTicket(1, "Trend Rider", Now(), "USD / JPY", EncodeDate(2026, 12, 8),
                                         EncodeTime(14, 0, 0, 0), Now(), Now(), 1, "SELL LIMIT ORDER", "110.50",
                                         "110.25", "110.00", "109.75", "110.70", 3, -1, -1, -1, true));
    const int id = LastTicketId();
    // Button down and up with no pass between: one click, which also takes the focus from the
    // price box.
    const auto clickOk = [this] {
        const POINT p = F().okButton->ClientToScreen({F().okButton->Width() / 2, F().okButton->Height() / 2});
        SetCursorPos(p.x, p.y);
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        Settle();
    };
    struct TCase {
        const char* name;
        TsuiNumberEdit* TAddTicketForm::*box;
        const char* typed;
        std::vector<std::string> said;
        const char* shown;   // in the box after the click
        const char* stored;  // the exit price on the server; empty: the row unchanged
    };
    // 110.1111 is rounded to 110.11 and saved. 110.7777 rounds to 110.78, above the sell's entry,
    // so it is refused and put back to 110.25 from its pips.
    const TCase cases[] = {
        {"the exit price rounded and saved",
         &TAddTicketForm::exitPriceEdit,
         "110.1111",
         {"Ticket Successfully Update"},
         "110.11",
         "110.11"},
        {"a target on the wrong side refused, nothing saved",
         &TAddTicketForm::targetEdit,
         "110.7777",
         {kShortTargetLeft + Values({{"Target Price 1", "110.78"}, {"Entry Price", "110.50"}})},
         "110.25",
         ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stored = Row(id);
        std::string shown;
        OnModal[AddTicketForm] = [&] {
            // Completed, so the exit price box is offered.
            F().stateCB->SetItemIndex(3);
            F().stateCBChange(nullptr);
            Settle();
            TsuiNumberEdit* box = F().*c.box;
            box->SetFocus();
            Settle();
            Keys(c.typed);
            dialogs->Clear();
            clickOk();
            shown = std::string(box->Text());
            // A refused click leaves the window open; it is cancelled so ShowUpdateTicket returns.
            if (F().ModalResult() == mrNone)
                F().cancelButton->Click();
        };
        F().ShowUpdateTicket(id);
        EXPECT_EQ(Texts(), c.said);
        EXPECT_EQ(shown, c.shown);
        // An empty stored text means the whole row must be unchanged.
        if (*c.stored == '\0')
            EXPECT_EQ(Row(id), stored);
        else
            EXPECT_EQ(ServerRows(CFormat("select * from ticket_tbl where ticket_id=%d", id), {"exit_price"}),
                      std::vector<std::string>{c.stored});
    }
}

// A minus refused in a target's pips box is seen as well as heard: a
// balloon at the box says what it takes until the next key.
TEST_F(TicketKeysTest, AMinusRefusedInATargetsPipsShowsABalloonAtTheBox)
{
    std::string said;
    HWND at = nullptr;
    bool goneAtTheNextKey = false;
    std::string pips;
    OnModal[AddTicketForm] = [&] {
        TypeInto(F().entryEdit, "1.2345");
        F().targetPipsEdit->SetFocus();
        Settle();
        // A minus in a target's pips box is refused and shows the balloon.
        Keys("-");
        if (HWND balloon = TEditBalloon::Window()) {
            char text[128] = "";
            GetWindowTextA(balloon, text, sizeof text);
            said = TEditBalloon::Title() + ": " + text;
            at = TEditBalloon::Box();
        }
        // The next key closes the balloon and is typed as usual.
        Keys("4");
        goneAtTheNextKey = TEditBalloon::Window() == nullptr;
        pips = std::string(F().targetPipsEdit->Text());
        F().cancelButton->Click();
    };
    F().ShowAddTicket();
    EXPECT_EQ(said, "Unacceptable Character: You can only type a number of 0 or more here.");
    EXPECT_EQ(at, F().targetPipsEdit->Handle());
    EXPECT_TRUE(goneAtTheNextKey);
    // Only the 4 got in; the minus did not.
    EXPECT_EQ(pips, "4");
}

}  // namespace

// The server takes the ticket, but the command server cannot be reached to
// tell the members: an added ticket is taken back and the window stays open
// for another try; an update stays stored and Update again tells them.
TEST_F(TicketWindowTest, AnAddOrUpdateTheMembersCannotBeToldOfIsSaidAndTheWindowStaysOpen)
{
    OnModal[AddTicketForm] = [this] {
        F().stateCB->SetItemIndex(1);
        F().stateCBChange(nullptr);
        Type(F().entryEdit, "1.2500");
        F().slPipsEdit->SetText("20");
        // The double answers with an error status, so the members cannot be told.
        Server().SetFault(TCommandServer::TFault::ErrorStatus);
        F().okButton->Click();
        EXPECT_EQ(Texts(), std::vector<std::string>{"The ticket was not added: the server cannot be reached.  Please "
                                                    "try again when the connection is back."});
        EXPECT_EQ(F().ModalResult(), mrNone);
        // No row remains: the added ticket was taken back.
        EXPECT_EQ(ServerRows("select count(*) as n from ticket_tbl", {"n"}), std::vector<std::string>{"0"});
        Server().SetFault(TCommandServer::TFault::None);
        dialogs->Clear();
        // The same window tries again with the fault cleared.
        F().okButton->Click();
        EXPECT_EQ(Texts(), std::vector<std::string>{"Ticket Successfully Added"});
    };
    F().ShowAddTicket();
    EXPECT_EQ(F().ModalResult(), mrOk);
    EXPECT_EQ(ServerRows("select count(*) as n from ticket_tbl", {"n"}), std::vector<std::string>{"1"});

    const int id = LastTicketId();
    dialogs->Clear();
    OnModal[AddTicketForm] = [this] {
        F().stateCB->SetItemIndex(2);
        // The connection is cut during the update; the row stays stored.
        Server().SetFault(TCommandServer::TFault::Cut);
        F().okButton->Click();
        EXPECT_EQ(Texts(), std::vector<std::string>{"The ticket was updated, but the members were not told: the "
                                                    "server cannot be reached.  Please press Update again when the "
                                                    "connection is back."});
        EXPECT_EQ(F().ModalResult(), mrNone);
        Server().SetFault(TCommandServer::TFault::None);
        dialogs->Clear();
        // The second Update posts the notice that failed before.
        F().okButton->Click();
        EXPECT_EQ(Texts(), std::vector<std::string>{"Ticket Successfully Update"});
    };
    F().ShowUpdateTicket(id);
    EXPECT_EQ(F().ModalResult(), mrOk);
    // State 2 from the window's first Update, kept through the failed post.
    EXPECT_EQ(ServerRows(CFormat("select * from ticket_tbl where ticket_id=%d", id), {"state"}),
              std::vector<std::string>{"2"});
    std::size_t updates = 0;
    for (const TDoubleRequest& request : Server().RequestLog())
        updates += request.fields.count("command") != 0 && request.fields.at("command") == "update-ticket" ? 1 : 0;
    // The failed one and the one of the second Update; none sent on its own.
    EXPECT_EQ(updates, 2U);
}
