// Automated strategies: the timer's pass over automated_strategy_tbl with
// temporary data-feed files, the local store and the private signal
// database, the event log entries it writes and the tickets it reaches.
#include "app/MainFormSrc.h"
#include "app/Utils.h"
#include "app/local_DM.h"
#include "app/server_DM.h"
#include "data/local/Query.h"
#include "data/mysql/MyAccess.h"
#include "data/mysql/MySQLMonitor.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Timer.h"
#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Fixture for the automated-strategy pass. Each test starts as a logged-in administrator at a
// fixed clock with an empty automated_strategy_tbl. It collects three things for assertions: the
// main form's log entries, prefixed with type and verbose flag; the ticket form's entry texts; and
// the traced SQL texts that mention a table.
class AutomatedStrategyTest : public TCreatedProgramTest {
protected:
    void SetUp() override
    {
        // The base fixture may skip or fail the test; returning early then leaves the monitor and
        // sink uninstalled, which TearDown allows for.
        TCreatedProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Every "now" in the tests derives from this fixed clock, so the delays and the server
        // timestamps below can be checked exactly.
        SetNow(EncodeDateTime(2026, 12, 7, 9, 5, 0, 0));
        LogInOnTheDouble("testadmin", "1-2-3-4", "adminpass1");
        // TheTimerLogsAFailedPassAndStartsAgain shows that with userType 0 the timer handler
        // neither processes nor re-enables itself, so the pass needs this value of 1.
        MainForm->userType = 1;
        MainForm->userId = "1";
        // Rows from the program's own data would otherwise join every pass and add entries to the
        // expected lists.
        LocalSql("delete from automated_strategy_tbl");
        // The returned sink is kept so TearDown can restore it and so a test can chain to it to
        // have entries reach log_tbl.
        previousSink = SetEventLogSink(
            [this](int type, const AnsiString& location, const AnsiString& description, std::uint8_t verbose) {
                // rfind with position 0 is a prefix test, so only entries whose location begins
                // with "TMainForm::" are recorded, in the form "type verbose description", e.g. "4
                // 1 Step 1".
                if (location.rfind("TMainForm::", 0) == 0) {
                    events.push_back(std::to_string(type) + " " + std::to_string(verbose) + " " + description);
                    // The hook runs after the entry is recorded, so a scenario can act in the
                    // middle of a pass; entry 19 uses it to rewrite the feed file.
                    if (onEvent)
                        onEvent(description);
                } else if (location.rfind("TAddTicketForm::", 0) == 0)
                    ticketEvents.push_back(description);
            });
        // The fixture owns the monitor through the unique_ptr, so it has no owner object.
        monitor = std::make_unique<TMySQLMonitor>(nullptr);
        // Only misc trace texts naming a "_tbl" table are kept; tests assert this list stays empty
        // on passes that must not issue such statements.
        monitor->OnSQL = TOnSQLEvent::FromFunction([this](TObject*, const AnsiString& text, TDATraceFlag flag) {
            if (flag == tfMisc && text.find("_tbl") != AnsiString::npos)
                statements.push_back(text);
        });
        // The trace flags are set before the monitor is activated, limiting what it reports to
        // misc traces.
        monitor->TraceFlags = TDATraceFlags{tfMisc};
        monitor->SetActive(true);
        // The path lies in the fixture's folder; tests create, append, rename or delete it to
        // drive the pass.
        feed = folder / "feed.csv";
    }

    // Teardown runs in the reverse order of SetUp: the monitor goes first, then the program's sink
    // is restored while the program still exists, then the base fixture tears down.
    void TearDown() override
    {
        // Destroying the monitor here stops its callback, which captures this, from firing after
        // the fixture's vectors are gone.
        monitor.reset();
        // The sink is empty when SetUp returned before installing the fixture's sink.
        if (previousSink)
            SetEventLogSink(std::move(*previousSink));
        TCreatedProgramTest::TearDown();
    }

    // Strategy 1, "Trend Rider", known locally, and no tickets of it here or
    // on the server; out of debug mode, so its trades are published.
    void StrategyWithNoTickets()
    {
        // DebugMode is read by the pass, and every test sets it.
        // TheTimerLogsAFailedPassAndStartsAgain shows that a value that is not a number makes the
        // pass fail.
        localDM->SetLocalResource("DebugMode", "0");
        // The strategy row uses id 1 and the same name that AddRow writes, so the ticket routines
        // find the strategy locally.
        LocalSql("delete from strategy_tbl");
        LocalSql("insert into strategy_tbl (strategy_id, name, status, type, beta_flag) values (1, 'Trend Rider', 1, "
                 "1, 0)");
        LocalSql("delete from ticket_tbl");
        // With no server tickets for strategy 1, the first new trade sees a server last bar time
        // of 0, as the scenario table expects.
        serverDM->MyConnection->ExecSQL("delete from ticket_tbl where strategy_id=1", {});
    }

    // The clock takes milliseconds, so the whole seconds from DateTimeToUnixTime are scaled by
    // 1000.
    void SetNow(TDateTime now) { clock.SetUnixMillis(static_cast<int64_t>(DateTimeToUnixTime(now)) * 1000); }

    // Every local statement reuses the main form's miscQuery. It is closed first so that an
    // earlier statement on it does not stay open when its text is replaced.
    void LocalSql(const AnsiString& sql)
    {
        MainForm->miscQuery->Close();
        MainForm->miscQuery->SQL()->SetText(sql);
        MainForm->miscQuery->ExecSQL();
    }

    // The row's lastRefresh is compared with the file's age. Passing FileAge of the file makes the
    // pass treat the file as unchanged and stop early. Passing -1 makes the pass read the file.
    // The other update columns and ticket_id start at -1, and strategy_id is 1.
    void AddRow(const std::string& file, int lastRefresh)
    {
        LocalSql("insert into automated_strategy_tbl (name, datafeed_file, datafeed_last_refresh, file_last_update, "
                 "server_last_update, ticket_id, strategy_id) values ('Trend Rider', '" +
                 file + "', " + std::to_string(lastRefresh) + ", -1, -1, -1, 1)");
    }

    // Heard after each entry of the main window is recorded.
    std::function<void(const std::string&)> onEvent;
    // Empty until SetUp installs the fixture's sink.
    std::optional<TEventLogSink> previousSink;
    std::unique_ptr<TMySQLMonitor> monitor;
    // Main-form entries as "type verbose description".
    std::vector<std::string> events;
    // Ticket-form entries hold the description only, with no type or flag.
    std::vector<std::string> ticketEvents;
    // SQL texts gathered by the monitor's callback.
    std::vector<std::string> statements;
    std::filesystem::path feed;
};

}  // namespace

// With no automated strategy the timer's passes log entry 1 when that state
// begins, not on every tick while it lasts (in the event log nor in the
// local store), and again once a pass has found a strategy and a later one
// finds none; debug mode still ends every pass with its entry.
TEST_F(AutomatedStrategyTest, NoStrategiesIsLoggedWhenThatBeginsAndAgainOnlyAfterItHasEnded)
{
    // The text must match the program's entry exactly, both in the recorded events and in
    // log_tbl's description column.
    const std::string none = "No strategies found - this implies that no strategies are currently enabled!";
    // The entries also reach the local store, as in the program.
    SetEventLogSink([this](int type, const AnsiString& location, const AnsiString& description, std::uint8_t verbose) {
        // This sink replaces the fixture's sink for this test. It records the same way but also
        // forwards to the program's own sink, which is what writes log_tbl.
        if (location.rfind("TMainForm::", 0) == 0)
            events.push_back(std::to_string(type) + " " + std::to_string(verbose) + " " + description);
        (*previousSink)(type, location, description, verbose);
    });
    // LocalRows returns one string per row, so a single count row of 1 compares as {"1"}.
    const auto stored = [&] {
        return LocalRows("select count(*) as n from log_tbl where description='" + none + "'", {"n"});
    };
    // Each step advances the fake clock by one second and lets the message loop fire any due
    // timer. The three-tick step below yields three passes, so one pass runs per tick.
    const auto ticks = [&](int seconds) {
        for (int i = 0; i < seconds; ++i) {
            clock.Advance(1000);
            Application->ProcessMessages();
        }
    };
    // Out of debug mode no pass writes "Processing Complete", so only the none entry can appear in
    // the first minute.
    localDM->SetLocalResource("DebugMode", "0");
    MainForm->AutomatedStrategy->SetEnabled(true);
    // Sixty passes with no strategy produce one entry, not sixty.
    ticks(60);
    EXPECT_EQ(events, std::vector<std::string>{"4 1 " + none});
    EXPECT_EQ(stored(), std::vector<std::string>{"1"});

    // A strategy whose file has not changed: the state has ended, silently.
    std::ofstream(feed) << "1,2,EURUSD,1,0,1,2,3,4,5,6,7,x\n";
    // The stored refresh equals the file's age, so the pass finds a strategy, which ends the none
    // state, and has nothing to log in DebugMode 0.
    AddRow(feed.string(), FileAge(feed.string()));
    events.clear();
    ticks(5);
    EXPECT_TRUE(events.empty());

    // None again: logged once more, and in debug mode each pass ends as ever.
    LocalSql("delete from automated_strategy_tbl");
    // Debug mode makes each of the next passes end with "Processing Complete". The none entry is
    // still logged only by the first pass.
    localDM->SetLocalResource("DebugMode", "1");
    ticks(3);
    EXPECT_EQ(events, (std::vector<std::string>{"4 1 " + none, "4 1 Processing Complete", "4 1 Processing Complete",
                                                "4 1 Processing Complete"}));
    // The second none entry also reached the local store, through the chained sink.
    EXPECT_EQ(stored(), std::vector<std::string>{"2"});
    // Across all these passes no traced statement named a table.
    EXPECT_TRUE(statements.empty());
}

TEST_F(AutomatedStrategyTest, AnUnchangedFileSendsNothingToTheServer)
{
    // Debug mode exposes the step entries, which show how far the pass got before deciding the
    // file was unchanged.
    localDM->SetLocalResource("DebugMode", "1");
    std::ofstream(feed) << "1,2,EURUSD,1,0,1,2,3,4,5,6,7,x\n";
    // FileAge returns the file's packed date-time. Storing that value as the last refresh makes
    // the comparison FileAge(n) <= ServerAge(n) true, so the pass stops after Step 3.
    const std::int32_t age = FileAge(feed.string());
    AddRow(feed.string(), age);
    MainForm->ProcessAutomatedStrategies();
    EXPECT_EQ(events, (std::vector<std::string>{"4 1 Step 1", "4 1 Step 2", "4 1 Step 3",
                                                "1 1 Checking [Trend Rider] - FileAge(" + std::to_string(age) +
                                                    ") <= ServerAge(" + std::to_string(age) + ")",
                                                "4 1 Processing Complete"}));
    EXPECT_TRUE(statements.empty());
    // Nor does the command server hear of it.
    const std::size_t requests = Bodies().size();
    // The timer handler is called directly with a null sender; it runs the same pass without
    // waiting for the clock.
    MainForm->AutomatedStrategyTimer(nullptr);
    EXPECT_EQ(Bodies().size(), requests);
    EXPECT_TRUE(statements.empty());

    // A missing file is passed over; it is reported once.
    const std::string missing = (folder / "missing.csv").string();
    // Each round deletes and re-adds the row, yet only the first round reports the missing file.
    // Whatever records that report therefore outlives the row.
    for (const bool first : {true, false}) {
        events.clear();
        LocalSql("delete from automated_strategy_tbl");
        AddRow(missing, -1);
        MainForm->ProcessAutomatedStrategies();
        std::vector<std::string> expected{"4 1 Step 1", "4 1 Processing Complete"};
        // The report goes between Step 1 and "Processing Complete", with type 4 and verbose 0, so
        // it appears even out of debug mode.
        if (first)
            expected.insert(expected.begin() + 1,
                            "4 0 Data feed file [" + missing + "] of [Trend Rider] does not exist");
        EXPECT_EQ(events, expected);
        EXPECT_TRUE(statements.empty());
    }
}

// A missing or unreadable file is logged once, however many passes meet it,
// and once more when it can be read again; then it is processed as any.
TEST_F(AutomatedStrategyTest, AMissingFileIsLoggedOnceAndItsReturnToo)
{
    // Out of debug mode, only the non-debug entries below appear, which keeps the expected lists
    // short.
    localDM->SetLocalResource("DebugMode", "0");
    LocalSql("delete from ticket_tbl");
    // A missing file is reported with type 4 and its return with type 2; both have verbose 0.
    const std::string missing = "4 0 Data feed file [" + feed.string() + "] of [Trend Rider] does not exist";
    const std::string back = "2 0 Data feed file [" + feed.string() + "] of [Trend Rider] can be read again";
    // Removing the file guarantees it is missing, whatever an earlier run left in the folder.
    std::filesystem::remove(feed);
    AddRow(feed.string(), -1);
    // Three passes over the same missing file give one entry.
    for (int pass = 0; pass < 3; ++pass)
        MainForm->ProcessAutomatedStrategies();
    EXPECT_EQ(events, std::vector<std::string>{missing});

    const auto nowUnix = static_cast<std::int32_t>(DateTimeToUnixTime(Now()));
    // This is a valid 13-field record whose bar is 30 seconds before the fixed now, so the
    // returning file also yields a new trade.
    std::ofstream(feed) << nowUnix + 1 << "," << nowUnix - 30 << ",EURUSD,2,0,1.3345,50,1.3395,30,1.3315,1.335,5,x\n";
    events.clear();
    MainForm->ProcessAutomatedStrategies();
    ASSERT_GE(events.size(), 2U);
    // The return is logged before the pass goes on to the file's records.
    EXPECT_EQ(events[0], back);
    EXPECT_EQ(events[1], "1 1 Identified new trade [Trend Rider]");
    events.clear();
    // The previous pass stored the file's age, so this pass finds it unchanged and logs nothing.
    MainForm->ProcessAutomatedStrategies();
    EXPECT_TRUE(events.empty());

    // Gone again, and back again: one entry each time.
    std::filesystem::rename(feed, feed.string() + ".away");
    MainForm->ProcessAutomatedStrategies();
    MainForm->ProcessAutomatedStrategies();
    // Renaming keeps the file's modification time, so after the file comes back only its return is
    // logged; it is not read as a new trade.
    std::filesystem::rename(feed.string() + ".away", feed);
    MainForm->ProcessAutomatedStrategies();
    MainForm->ProcessAutomatedStrategies();
    EXPECT_EQ(events, (std::vector<std::string>{missing, back}));

    // A file the program may not read (not testable for a user who may
    // read anything).
    if (geteuid() != 0) {
        events.clear();
        // With no permissions the open fails, and the entry carries the system's error text,
        // "Permission denied".
        std::filesystem::permissions(feed, std::filesystem::perms::none);
        MainForm->ProcessAutomatedStrategies();
        MainForm->ProcessAutomatedStrategies();
        // Owner read and write are restored so the next pass can read the file and the fixture can
        // remove it later.
        std::filesystem::permissions(feed, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        MainForm->ProcessAutomatedStrategies();
        // Two failing passes give one "cannot be read" entry, and the readable pass logs the same
        // return entry as after a missing file.
        EXPECT_EQ(events, (std::vector<std::string>{"4 0 Data feed file [" + feed.string() +
                                                        "] of [Trend Rider] cannot be read: Permission denied",
                                                    back}));
    }
}

// The robot stops mid-write and starts again: the short line it left
// between two trades is passed over and logged once, and both trades reach
// the server.
TEST_F(AutomatedStrategyTest, ABadLineBetweenTwoTradesIsLoggedOnceAndBothTradesArePublished)
{
    // The strategy starts with no tickets locally or on the server, so every trade here counts as
    // new and is published.
    StrategyWithNoTickets();
    const auto nowUnix = static_cast<std::int32_t>(DateTimeToUnixTime(Now()));
    // The ticket is the bar plus 7. For example, bar nowUnix-100 gives ticket nowUnix-93, the
    // first value checked below. Each line has 13 fields.
    const auto trade = [](std::int32_t bar, const char* entry) {
        return std::to_string(bar + 7) + "," + std::to_string(bar) + ",EURUSD,1,0," + entry +
               ",50,1.3395,30,1.3315,1.335,5.0,x\n";
    };
    // Each change of the file is newer than the one before.
    const auto change = [&](const std::string& text) {
        // The file is opened in binary append mode, so lines are added unchanged after the earlier
        // ones.
        std::ofstream(feed, std::ios::binary | std::ios::app) << text;
        // The static counter persists across calls. Modification times are set to 4, 8, 12 seconds
        // after the real now, so each change gets a later file age than the last.
        static int step = 0;
        std::filesystem::last_write_time(feed, std::filesystem::file_time_type::clock::now() +
                                                   std::chrono::seconds(4 * ++step));
    };
    // These are the feed tickets of strategy 1's server tickets, in ascending order, so appended
    // trades show up at the end.
    const auto published = [&] {
        return TProgramTest::ServerRows(serverDM->MyConnection,
                                        "select external_mt4_ticket_id from ticket_tbl where strategy_id=1 order by "
                                        "external_mt4_ticket_id",
                                        {"external_mt4_ticket_id"});
    };
    // These are the entries reporting a line with the wrong field count.
    const auto badLineEntries = [&] {
        return std::count_if(events.begin(), events.end(),
                             [](const std::string& e) { return e.find("instead of 13") != std::string::npos; });
    };
    std::filesystem::remove(feed);
    change(trade(nowUnix - 100, "1.3345"));
    AddRow(feed.string(), -1);
    MainForm->ProcessAutomatedStrategies();
    // The first trade's ticket, nowUnix-93, is on the server.
    EXPECT_EQ(published(), std::vector<std::string>{std::to_string(nowUnix - 93)});

    change(std::to_string(nowUnix - 50) + "," + std::to_string(nowUnix - 57) + ",EURUSD,1,0,1.33\n");
    change(trade(nowUnix - 40, "1.3350"));
    events.clear();
    MainForm->ProcessAutomatedStrategies();
    // The bad line does not stop the later trade from being published.
    EXPECT_EQ(published(), (std::vector<std::string>{std::to_string(nowUnix - 93), std::to_string(nowUnix - 33)}));
    ASSERT_EQ(badLineEntries(), 1);
    EXPECT_NE(std::find(events.begin(), events.end(),
                        "4 0 Line 2 of data feed file [" + feed.string() +
                            "] of [Trend Rider] has 6 fields instead of 13 and is passed over"),
              events.end());

    // Later changes do not report it again.
    change(trade(nowUnix - 20, "1.3360"));
    events.clear();
    MainForm->ProcessAutomatedStrategies();
    // The bad line is still in the file, but only the third trade is new and nothing is reported
    // again.
    EXPECT_EQ(published().size(), 3U);
    EXPECT_EQ(badLineEntries(), 0);
}

TEST_F(AutomatedStrategyTest, AnUnreadableLastRecordIsLoggedAndTheAgeKept)
{
    localDM->SetLocalResource("DebugMode", "0");
    std::ofstream(feed) << "1,2,EURUSD\n1,2,EURUSD,1,0,1,2,3,4,5,6,7,x,y\n";
    AddRow(feed.string(), -1);
    // A new trade is identified before the lines are parsed. Then each bad line is reported, and
    // finally the missing last record is reported even though DebugMode is 0.
    MainForm->ProcessAutomatedStrategies();
    const std::string lines = "] of [Trend Rider] has %d fields instead of 13 and is passed over";
    EXPECT_EQ(events, (std::vector<std::string>{"1 1 Identified new trade [Trend Rider]",
                                                CFormat("4 0 Line 1 of data feed file [%s" + lines, feed.string(), 3),
                                                CFormat("4 0 Line 2 of data feed file [%s" + lines, feed.string(), 14),
                                                "4 1 Unable to obtain last record for [Trend Rider] - File [" +
                                                    feed.string() + "]"}));
    // The last refresh is still set to the file's age, so the next pass will treat the unreadable
    // file as unchanged.
    EXPECT_EQ(
        TProgramTest::LocalRows("select datafeed_last_refresh from automated_strategy_tbl", {"datafeed_last_refresh"}),
        std::vector<std::string>{std::to_string(FileAge(feed.string()))});
    // With no usable record, nothing named a table in the trace.
    EXPECT_TRUE(statements.empty());
}

TEST_F(AutomatedStrategyTest, TheTimerLogsAFailedPassAndStartsAgain)
{
    // A non-numeric DebugMode makes the pass fail inside the timer handler.
    localDM->SetLocalResource("DebugMode", "not a number");
    AddRow((folder / "missing.csv").string(), -1);
    // The timer starts disabled, so the Enabled check below shows the handler turned it back on
    // after the failure.
    MainForm->AutomatedStrategy->SetEnabled(false);
    MainForm->AutomatedStrategyTimer(nullptr);
    ASSERT_EQ(events.size(), 1U);
    // Only the prefix of the failure entry is checked, since the rest is the failure's own text.
    EXPECT_EQ(events[0].rfind("4 1 ProcessAutomatedStrategies(Assert): ", 0), 0U) << events[0];
    EXPECT_TRUE(MainForm->AutomatedStrategy->Enabled());

    // Only an administrator's client processes.
    events.clear();
    // A userType of 0 makes the handler do nothing: there is no entry, and the timer stays
    // disabled.
    MainForm->userType = 0;
    MainForm->AutomatedStrategy->SetEnabled(false);
    MainForm->AutomatedStrategyTimer(nullptr);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(MainForm->AutomatedStrategy->Enabled());
}

TEST_F(AutomatedStrategyTest, ANewTradeReachesTheTicketRoutinesWithItsLiveFlag)
{
    StrategyWithNoTickets();
    const TDateTime now = Now();
    const auto nowUnix = static_cast<std::int32_t>(DateTimeToUnixTime(now));
    // Each case gives how old the bar is and the live flag the pass should give the ticket.
    struct Case {
        int secondsBefore;
        int live;
    };
    // The flag is 0 at 121 seconds and 1 at 100 seconds; delayTexts below puts the cut at 120
    // seconds or less.
    for (const Case c : {Case{121, 0}, Case{100, 1}}) {
        SCOPED_TRACE(c.secondsBefore);
        events.clear();
        // Each case starts with a fresh row, whose last refresh of -1 makes the pass read the
        // file.
        LocalSql("delete from automated_strategy_tbl");
        const std::int32_t bar = nowUnix - c.secondsBefore;
        // The ticket is kept apart from the bar so the server row can be looked up by it.
        const std::int32_t ticket = bar + 7;
        std::ofstream(feed) << ticket << "," << bar << ",EURUSD,1,0,1.3345,50,1.3395,30,1.3315,1.335,5.0,now\n";
        AddRow(feed.string(), -1);
        MainForm->ProcessAutomatedStrategies();
        // In DebugMode 0 a new ticket gives exactly six entries, numbered 0 to 5 in the checks
        // below.
        ASSERT_EQ(events.size(), 6U);
        // The entries give the bar both as a packed file date and as the raw Unix time, so both
        // forms are computed.
        const std::int32_t barDate = DateTimeToFileDate(UnixTimeToDateTime(bar));
        EXPECT_EQ(events[0], "1 1 Identified new trade [Trend Rider]");
        // The server's last bar time is left unchecked here because in the second case it is the
        // first case's bar.
        EXPECT_EQ(events[1].rfind("1 0 Processing new trade [Trend Rider] - LocalLastBarTime (" +
                                      std::to_string(barDate) + ") > ServerLastBarTime (",
                                  0),
                  0U)
            << events[1];
        EXPECT_EQ(events[2], "1 0 Active Trade Found [Trend Rider] - Trade Bar ID [" + std::to_string(barDate) +
                                 "], MT4 Bar ID [" + std::to_string(bar) + "], Ticket State [1]");
        EXPECT_EQ(events[3].rfind("1 0 --> Adding Ticket [Trend Rider] - CurrentTime(", 0), 0U) << events[3];
        // Both entries give the delay in seconds with the flag. Only in the live case is the exact
        // 100-second delay checked.
        EXPECT_NE(events[3].find("seconds delayed.  Live Flag = " + std::to_string(c.live)), std::string::npos)
            << events[3];
        if (c.live == 1)
            EXPECT_NE(events[3].find(") = 100 seconds delayed."), std::string::npos) << events[3];
        // The verbose entry shows the raw bar alongside its converted file date.
        EXPECT_EQ(events[4].rfind("1 1 --> Adding Ticket:CurrentTime(", 0), 0U) << events[4];
        EXPECT_NE(events[4].find("BarTime(MT4 " + std::to_string(bar) + " = C++ " + std::to_string(barDate)),
                  std::string::npos)
            << events[4];
        EXPECT_EQ(events[5], "1 0 Successfully Processed Ticket [Trend Rider] - Updating Server last update.");
        // The server row carries the flag and the record's entry price as written.
        EXPECT_EQ(TProgramTest::ServerRows(serverDM->MyConnection,
                                           CFormat("select live_ticket, entry_price from ticket_tbl where "
                                                   "external_mt4_ticket_id=%d",
                                                   ticket),
                                           {"live_ticket", "entry_price"}),
                  std::vector<std::string>{std::to_string(c.live) + "|1.3345"});
        // After the ticket, the server strategy's automated_signal_id holds the bar's file date.
        EXPECT_EQ(TProgramTest::ServerRows(serverDM->MyConnection,
                                           "select automated_signal_id from strategy_tbl where strategy_id=1",
                                           {"automated_signal_id"}),
                  std::vector<std::string>{std::to_string(barDate)});

        // The same file again: unchanged, nothing more.
        events.clear();
        // The row's last refresh now matches the file, so the second pass logs nothing.
        MainForm->ProcessAutomatedStrategies();
        EXPECT_TRUE(events.empty());
    }

    // A bar older than the server's newest ticket: entry 21 and no ticket.
    events.clear();
    LocalSql("delete from automated_strategy_tbl");
    // The old bar is 600 seconds before now. The server's newest ticket is from the second case,
    // at nowUnix-100, as the discard entry shows.
    const std::int32_t oldBar = nowUnix - 600;
    std::ofstream(feed) << oldBar + 3 << "," << oldBar << ",EURUSD,1,0,1.3345,50,1.3395,30,1.3315,1.335,5.0,old\n";
    AddRow(feed.string(), -1);
    MainForm->ProcessAutomatedStrategies();
    // The two entries are the identified trade and its discard.
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[1], CFormat("4 0 Trade Discarded [Trend Rider] - LocalLastBarTime (%d) > ServerLastBarTime (%d) - "
                                 "old bar received (MT4 Bar ID = %d)",
                                 DateTimeToFileDate(UnixTimeToDateTime(oldBar)),
                                 DateTimeToFileDate(UnixTimeToDateTime(nowUnix - 100)), oldBar));
    // No ticket was written for the old bar's ticket number.
    EXPECT_TRUE(TProgramTest::ServerRows(
                    serverDM->MyConnection,
                    CFormat("select ticket_id from ticket_tbl where external_mt4_ticket_id=%d", oldBar + 3),
                    {"ticket_id"})
                    .empty());
}

TEST_F(AutomatedStrategyTest, AnUpdateIsMatchedByPriceAndTypeTakingTheHighestTicket)
{
    localDM->SetLocalResource("DebugMode", "0");
    LocalSql("delete from ticket_tbl");
    // This is the file date of 08:00 on the fixed day, used as each local ticket's entry date.
    const std::int32_t entryDate = DateTimeToFileDate(EncodeDateTime(2026, 12, 7, 8, 0, 0, 0));
    // There are two SELL tickets and one BUY ticket at price 83.12. All have external ticket 0, so
    // the first search by the record's ticket finds none of them.
    for (const auto& [id, type] : std::vector<std::pair<int, const char*>>{
             {501, "SELL MARKET ORDER"}, {502, "SELL MARKET ORDER"}, {503, "BUY MARKET ORDER"}})
        LocalSql(CFormat("insert into ticket_tbl (ticket_id, entry_date, entry_price, trade_type, strategy_id, "
                         "external_mt4_ticket_id) values (%d, %d, '83.12', '%s', 1, 0)",
                         id, entryDate, type));
    // The local tickets have no server counterparts, so the ticket routine works on a ticket the
    // server does not hold.
    serverDM->MyConnection->ExecSQL("delete from ticket_tbl where strategy_id=1", {});
    // A bar 30 seconds old makes the update live.
    const auto bar = static_cast<std::int32_t>(DateTimeToUnixTime(Now())) - 30;
    // The pair's "jpy" in any case means two places for the entry price text.
    std::ofstream(feed) << bar + 5 << "," << bar << ",USDjpy,3,1,83.1204,50,82.62,30,83.42,82.9,2.0,closed\n";
    AddRow(feed.string(), -1);
    MainForm->ProcessAutomatedStrategies();
    const std::int32_t barDate = DateTimeToFileDate(UnixTimeToDateTime(bar));
    // In DebugMode 0 the found update gives eight entries.
    ASSERT_EQ(events.size(), 8U);
    // The first search uses the record's ticket, converted as a Unix time to a file date, as the
    // external ticket ID.
    EXPECT_EQ(events[3], CFormat("1 0 Searching For Ticket [Trend Rider] - External Ticket ID = %d, Entry "
                                 "Price=83.12, Trade Type=SELL MARKET ORDER, Strategy ID=1",
                                 DateTimeToFileDate(UnixTimeToDateTime(bar + 5))));
    // The second search matches on price, type and strategy. Tickets 501 and 502 both match, and
    // 503 is a BUY.
    EXPECT_EQ(events[4], "1 0 Record Not Found: Searching Again For Ticket [Trend Rider] - Entry Price=83.12, Trade "
                         "Type=SELL MARKET ORDER, Strategy ID=1");
    EXPECT_EQ(events[5].rfind("1 0 Updating Ticket [Trend Rider] - CurrentTime(", 0), 0U) << events[5];
    EXPECT_NE(events[5].find(CFormat("BarTime(%d = ", barDate)), std::string::npos) << events[5];
    EXPECT_NE(events[5].find("Live Flag = 1"), std::string::npos) << events[5];
    EXPECT_EQ(events[6].rfind("1 1 --> Adding Ticket:CurrentTime(", 0), 0U) << events[6];
    // The routine was given the highest matching ticket, which the server does not hold.
    ASSERT_FALSE(ticketEvents.empty());
    // Of the two matches, the ticket form was given the higher id, 502.
    EXPECT_NE(ticketEvents[0].find("ticket ID [ 502 ]"), std::string::npos) << ticketEvents[0];

    // No match at all: entry 16.
    events.clear();
    // With no local tickets both searches fail. The pass logs the discard at position 5 of seven
    // entries.
    LocalSql("delete from ticket_tbl");
    LocalSql("delete from automated_strategy_tbl");
    AddRow(feed.string(), -1);
    MainForm->ProcessAutomatedStrategies();
    ASSERT_EQ(events.size(), 7U);
    EXPECT_EQ(events[5], "4 0 Record Not Found: Discarding Ticket [Trend Rider]");
}

namespace {

// One expected entry: written only in debug mode, or always.
struct TEntry {
    // When true, the entry appears only when DebugMode is 1; otherwise it appears in both modes.
    bool debug;
    std::string text;
};

}  // namespace

// Every entry the pass writes, with its type and verbose flag, scenario by
// scenario, in DebugMode 0 (the debug entries left out) and 1; and the pages
// rebuilt only after a pass that acted on a record.
TEST_F(AutomatedStrategyTest, TheEntriesOfEveryPathInBothModes)
{
    const std::string name = "Trend Rider";
    const TDateTime now = Now();
    const auto nowUnix = static_cast<std::int32_t>(DateTimeToUnixTime(now));
    // The pass reports the current time as a packed file date and as text, so both are computed
    // from the fixed now.
    const std::int32_t nowDate = DateTimeToFileDate(now);
    const std::string nowText = std::string(DateTimeToStr(now));
    // This converts a Unix time to the packed file date the entries print.
    const auto fileDate = [](std::int32_t unix) { return DateTimeToFileDate(UnixTimeToDateTime(unix)); };
    // The two delay texts for a bar that many seconds old.
    const auto delayTexts = [&](std::int32_t bar, int seconds) {
        const std::int32_t barDate = fileDate(bar);
        const std::string barText = std::string(DateTimeToStr(FileDateToDateTime(barDate)));
        // A delay of 120 seconds or less is live. For example, 100 gives flag 1 and 600 would give
        // 0.
        const int live = seconds <= 120 ? 1 : 0;
        // The first text follows "Adding Ticket [name] - " or "Updating Ticket". The second
        // follows "Adding Ticket:" and also gives the raw bar and its date-time conversion.
        return std::pair<std::string, std::string>{
            CFormat("CurrentTime(%d = %s) - BarTime(%d = %s) = %d seconds delayed.  Live Flag = %d", nowDate, nowText,
                    barDate, barText, seconds, live),
            CFormat("CurrentTime(%d = %s) - BarTime(MT4 %d = C++ %d = %s = MT4 = %s) = %d seconds delayed.  Live "
                    "Flag = %d",
                    nowDate, nowText, bar, barDate, barText, std::string(DateTimeToStr(UnixTimeToDateTime(bar))),
                    seconds, live)};
    };
    // The arguments fill the record's first six fields, and seven fixed fields complete the 13.
    const auto line = [](std::int32_t ticket, std::int32_t bar, const char* pair, int state, int type,
                         const char* entry) {
        return std::to_string(ticket) + "," + std::to_string(bar) + "," + pair + "," + std::to_string(state) + "," +
               std::to_string(type) + "," + entry + ",50,1.3395,30,1.3315,1.335,5.0,x\n";
    };
    // Unlike the earlier tests, this replaces the whole file each time.
    const auto writeFeed = [&](const std::string& text) { std::ofstream(feed, std::ios::binary) << text; };
    // The step entries are written only in debug mode, on every path that reads the file.
    const std::vector<TEntry> steps1to4 = {
        {true, "4 1 Step 1"}, {true, "4 1 Step 2"}, {true, "4 1 Step 3"}, {true, "4 1 Step 4"}};
    // The first value is the file's last bar date and the second the server's. The server's is 0
    // while strategy 1 has no server ticket.
    const auto processing = [&](std::int32_t fileLast, std::int32_t serverLast) {
        return TEntry{false, CFormat("1 0 Processing new trade [%s] - LocalLastBarTime (%d) > ServerLastBarTime (%d)",
                                     name, fileLast, serverLast)};
    };
    const auto active = [&](std::int32_t bar, int state) {
        return TEntry{false, CFormat("1 0 Active Trade Found [%s] - Trade Bar ID [%d], MT4 Bar ID [%d], Ticket State "
                                     "[%d]",
                                     name, fileDate(bar), bar, state)};
    };
    const TEntry identified{false, "1 1 Identified new trade [" + name + "]"};
    const TEntry succeeded{false, "1 0 Successfully Processed Ticket [" + name + "] - Updating Server last update."};
    const TEntry refresh{true, "4 1 Refresh Tickets"};
    const TEntry complete{true, "4 1 Processing Complete"};
    // This concatenates entry groups in order, so each scenario's list reads as steps, then its
    // own entries, then the closing ones.
    const auto join = [](std::initializer_list<std::vector<TEntry>> groups) {
        std::vector<TEntry> all;
        for (const auto& group : groups)
            all.insert(all.end(), group.begin(), group.end());
        return all;
    };
    // These pages must be rebuilt, in this order, after a pass that acted on a record.
    const std::vector<std::string> allPages = {"completed", "cancelled", "live", "pending"};

    // A scenario is a title, the setup run before the pass, the entries expected in DebugMode 1,
    // whether the pages were rebuilt, and the texts of dialogs shown during the pass.
    struct TScenario {
        std::string title;
        std::function<void()> prepare;
        std::vector<TEntry> entries;
        bool rebuilt;
        std::vector<std::string> dialogs;
    };
    // Bars, oldest first; the first new ticket sets the server's last bar.
    const std::int32_t barAdded = nowUnix - 100;
    const std::int32_t barKnown = nowUnix - 90;
    const std::int32_t barFound = nowUnix - 80;
    const std::int32_t barLost = nowUnix - 70;
    const std::int32_t barCut1 = nowUnix - 60;
    const std::int32_t barCut2 = nowUnix - 50;
    const std::int32_t barOld = nowUnix - 600;
    // This is the entry date given to every local ticket the scenarios insert.
    const std::int32_t localEntry = DateTimeToFileDate(EncodeDateTime(2026, 12, 7, 8, 0, 0, 0));
    // A local ticket of strategy 1, entered at 08:00.
    const auto localTicket = [&](int id, const char* price, const char* type, std::int32_t mt4Ticket) {
        // The last value is the record's ticket that a search by external ticket can match.
        LocalSql(CFormat("insert into ticket_tbl (ticket_id, entry_date, entry_price, trade_type, strategy_id, "
                         "external_mt4_ticket_id) values (%d, %d, '%s', '%s', 1, %d)",
                         id, localEntry, price, type, mt4Ticket));
    };
    // Replacing the row with a last refresh of -1 forces the next pass to read the file whatever
    // its age.
    const auto freshRow = [&] {
        LocalSql("delete from automated_strategy_tbl");
        AddRow(feed.string(), -1);
    };
    // The pass read barCut2 as the file's last bar, but after the rewrite the last record it
    // reached was barCut1, so the two dates differ.
    const std::string cutText =
        CFormat("ERROR: Processed strategy [1 ] - did not successfully process all bars in input file. "
                "file_last_bar_id = %d, record.bar_id = %d",
                fileDate(barCut2), fileDate(barCut1));
    // This is filled by entry 5's setup and read when building that scenario's expected entries.
    std::int32_t unchangedAge = 0;
    // The scenarios run in this order and share the server's tickets. Those after the new-ticket
    // scenario expect its bar, barAdded, as the server's last bar time.
    const std::vector<TScenario> scenarios = {
        {"entry 1: no strategies",
         [&] { LocalSql("delete from automated_strategy_tbl"); },
         {{false, "4 1 No strategies found - this implies that no strategies are currently enabled!"}, complete},
         false,
         {}},
        {"entry 5: the file has not changed",
         [&] {
             // The file is written and its age stored as the last refresh, so the pass finds the
             // file unchanged.
             writeFeed(line(barAdded + 7, barAdded, "EURUSD", 1, 0, "1.3345"));
             unchangedAge = FileAge(feed.string());
             LocalSql("delete from automated_strategy_tbl");
             AddRow(feed.string(), unchangedAge);
         },
         {},
         false,
         {}},
        {"entries 6 to 8: no last record",
         [&] {
             // A single 3-field line leaves the pass with no record to take as the last one.
             writeFeed("1,2,EURUSD\n");
             freshRow();
             // Without clearing the remembered line reports, the second mode would not repeat the
             // line report this scenario expects.
             MainForm->reportedFeedLines.clear();
         },
         join({steps1to4,
               {identified,
                {false, "4 0 Line 1 of data feed file [" + feed.string() + "] of [" + name +
                            "] has 3 fields instead of 13 and is passed over"},
                {false, "4 1 Unable to obtain last record for [" + name + "] - File [" + feed.string() + "]"},
                complete}}),
         false,
         {}},
        {"entries 9, 10, 12, 13, 20, 22: a new ticket",
         [&] {
             // This is the first ticket of each mode's run, taken while the server holds no
             // strategy-1 tickets, so its server last bar time is 0.
             writeFeed(line(barAdded + 7, barAdded, "EURUSD", 1, 0, "1.3345"));
             freshRow();
         },
         join({steps1to4,
               {identified,
                processing(fileDate(barAdded), 0),
                active(barAdded, 1),
                {false, "1 0 --> Adding Ticket [" + name + "] - " + delayTexts(barAdded, 100).first},
                {false, "1 1 --> Adding Ticket:" + delayTexts(barAdded, 100).second},
                succeeded,
                refresh,
                complete}}),
         true,
         {}},
        {"entry 11: a new ticket the local table holds",
         [&] {
             // A local ticket already holds this record's ticket number, so the new trade is
             // discarded. The pass still ends as a success and rebuilds the pages.
             localTicket(701, "1.3345", "BUY MARKET ORDER", barKnown + 7);
             writeFeed(line(barKnown + 7, barKnown, "EURUSD", 1, 0, "1.3345"));
             freshRow();
         },
         join({steps1to4,
               {identified,
                processing(fileDate(barKnown), fileDate(barAdded)),
                active(barKnown, 1),
                {false, CFormat("4 0 New ticket - but has already been added: Discarding Ticket: MT4 Ticket ID=%d, "
                                "StrategyID=1",
                                barKnown + 7)},
                succeeded,
                refresh,
                complete}}),
         true,
         {}},
        {"entries 14, 17, 18: an update found by its MT4 ticket",
         [&] {
             // The local ticket differs in price and type but is found by its ticket number. The
             // search text gives the record's own type, BUY MARKET ORDER, from state 3 with type
             // 0.
             localTicket(702, "1.2000", "SELL LIMIT ORDER", barFound + 7);
             writeFeed(line(barFound + 7, barFound, "EURUSD", 3, 0, "1.3345"));
             freshRow();
         },
         join({steps1to4,
               {identified,
                processing(fileDate(barFound), fileDate(barAdded)),
                active(barFound, 3),
                {false, CFormat("1 0 Searching For Ticket [%s] - External Ticket ID = %d, Entry Price=1.3345, Trade "
                                "Type=BUY MARKET ORDER, Strategy ID=1",
                                name, fileDate(barFound + 7))},
                {false, "1 0 Updating Ticket [" + name + "] - " + delayTexts(barFound, 80).first},
                {false, "1 1 --> Adding Ticket:" + delayTexts(barFound, 80).second},
                succeeded,
                refresh,
                complete}}),
         true,
         {}},
        {"entries 15, 16: an update matched by nothing",
         [&] {
             // No local ticket has this number, price or type, so both searches fail and the
             // update is discarded. The pass still counts as processed.
             writeFeed(line(barLost + 7, barLost, "EURUSD", 4, 1, "1.4444"));
             freshRow();
         },
         join({steps1to4,
               {identified,
                processing(fileDate(barLost), fileDate(barAdded)),
                active(barLost, 4),
                {false, CFormat("1 0 Searching For Ticket [%s] - External Ticket ID = %d, Entry Price=1.4444, Trade "
                                "Type=SELL MARKET ORDER, Strategy ID=1",
                                name, fileDate(barLost + 7))},
                {false, "1 0 Record Not Found: Searching Again For Ticket [" + name +
                            "] - Entry Price=1.4444, Trade Type=SELL MARKET ORDER, Strategy ID=1"},
                {false, "4 0 Record Not Found: Discarding Ticket [" + name + "]"},
                succeeded,
                refresh,
                complete}}),
         true,
         {}},
        {"entry 19: the file cut short during the pass",
         [&] {
             // There are two state-0 records, and the second one, barCut2, is the file's last bar.
             writeFeed(line(barCut1 + 7, barCut1, "EURUSD", 0, 0, "1.3345") +
                       line(barCut2 + 7, barCut2, "EURUSD", 0, 0, "1.3345"));
             freshRow();
             // The expert advisor rewrites its file while the first record is acted on.
             onEvent = [&](const std::string& text) {
                 // As soon as the first record's "Active Trade Found" entry is logged, the file is
                 // cut back to that record alone. The pass then reports the cut both as an entry
                 // and as a dialog.
                 if (text.rfind("Active Trade Found", 0) == 0)
                     writeFeed(line(barCut1 + 7, barCut1, "EURUSD", 0, 0, "1.3345"));
             };
         },
         join({steps1to4,
               {identified,
                processing(fileDate(barCut2), fileDate(barAdded)),
                active(barCut1, 0),
                {false, "4 0 " + cutText},
                succeeded,
                refresh,
                complete}}),
         true,
         {cutText}},
        {"entry 21: an old bar",
         [&] {
             // The hook set by entry 19 is removed so that this and later passes are not rewritten
             // mid-way; entry 19 sets it again in the second mode.
             onEvent = nullptr;
             // The old bar lies before the server's last bar, so it is discarded and no pages are
             // rebuilt.
             writeFeed(line(barOld + 7, barOld, "EURUSD", 1, 0, "1.3345"));
             freshRow();
         },
         join({steps1to4,
               {identified,
                {false, CFormat("4 0 Trade Discarded [%s] - LocalLastBarTime (%d) > ServerLastBarTime (%d) - old bar "
                                "received (MT4 Bar ID = %d)",
                                name, fileDate(barOld), fileDate(barAdded), barOld)},
                complete}}),
         false,
         {}},
    };

    std::vector<std::string> rebuilt;
    // The hook records each page the pass rebuilds; it is reset at the end because it captures
    // this test's local vector.
    MainForm->RebuildHook = [&](const char* what) { rebuilt.push_back(what); };
    // The ticket routines need the strategy locally.
    LocalSql("delete from strategy_tbl");
    // The strategy is inserted once and serves both modes.
    LocalSql("insert into strategy_tbl (strategy_id, name, status, type, beta_flag) values (1, 'Trend Rider', 1, 1, "
             "0)");
    // Each mode clears local and server tickets, so the scenarios meet the same server state in
    // both runs.
    for (const char* debug : {"0", "1"}) {
        SCOPED_TRACE(std::string("DebugMode ") + debug);
        localDM->SetLocalResource("DebugMode", debug);
        LocalSql("delete from ticket_tbl");
        serverDM->MyConnection->ExecSQL("delete from ticket_tbl where strategy_id=1", {});
        for (const TScenario& scenario : scenarios) {
            SCOPED_TRACE(scenario.title);
            scenario.prepare();
            events.clear();
            rebuilt.clear();
            // Dialogs from earlier passes stay in DialogTexts, so only the ones shown after this
            // point are compared.
            const std::size_t dialogsBefore = DialogTexts().size();
            MainForm->ProcessAutomatedStrategies();
            std::vector<std::string> expected;
            // Entry 5's debug entry contains the file age, known only after its setup has run, so
            // its expected list is built here rather than in the table.
            if (scenario.title.rfind("entry 5", 0) == 0) {
                // Only debug entries on this path.
                if (debug[0] == '1')
                    expected = {
                        "4 1 Step 1", "4 1 Step 2", "4 1 Step 3",
                        CFormat("1 1 Checking [%s] - FileAge(%d) <= ServerAge(%d)", name, unchangedAge, unchangedAge),
                        "4 1 Processing Complete"};
            } else {
                // Debug-only entries are dropped in DebugMode 0, and the order of the rest is
                // kept.
                for (const TEntry& entry : scenario.entries)
                    if (!entry.debug || debug[0] == '1')
                        expected.push_back(entry.text);
            }
            EXPECT_EQ(events, expected);
            EXPECT_EQ(rebuilt, scenario.rebuilt ? allPages : std::vector<std::string>{});
            const std::vector<std::string> shown = DialogTexts();
            EXPECT_EQ(std::vector<std::string>(shown.begin() + static_cast<std::ptrdiff_t>(dialogsBefore), shown.end()),
                      scenario.dialogs);
        }
    }
    // The hook captures this test's locals, so it is cleared before they go out of scope.
    MainForm->RebuildHook = nullptr;
}

// The entry price text of the searches has the places the ticket routines
// write the pair's prices with: the active pair's own decimal places; for a
// pair the server does not list, 2 with "JPY" in any case, else 4. Further
// digits are cut, not rounded.
TEST_F(AutomatedStrategyTest, JpyPairsSearchWithTwoPlaces)
{
    localDM->SetLocalResource("DebugMode", "0");
    LocalSql("delete from ticket_tbl");
    serverDM->MyConnection->ExecSQL("delete from ticket_tbl where strategy_id=1", {});
    // XAU / USD is listed with 2 places and GBP / JPY with 3. The feed writes them as XAUUSD and
    // GBPJPY, so the listed places override the defaults of 4 and 2.
    serverDM->MyConnection->ExecSQL(
        "insert into currency_pair_tbl (name, active, decimal_places) values ('XAU / USD', 1, "
        "2), ('GBP / JPY', 1, 3)",
        {});
    struct TCase {
        const char* pair;
        const char* price;
        const char* searched;
    };
    // The cases work as follows. EURUSD is unlisted, so 1.33456 is cut to 1.3345. USDJPY's 83.1249
    // is cut to 83.12. Lower-case eurJpy pads 120.5 to 120.50. GBPUSD pads 1.5 to 1.5000. The
    // listed XAUUSD cuts to 2350.56, and the listed GBPJPY keeps 190.123.
    const TCase cases[] = {
        {"EURUSD", "1.33456", "1.3345"}, {"USDJPY", "83.1249", "83.12"},    {"eurJpy", "120.5", "120.50"},
        {"GBPUSD", "1.5", "1.5000"},     {"XAUUSD", "2350.567", "2350.56"}, {"GBPJPY", "190.1234", "190.123"},
    };
    // A bar 30 seconds old keeps every case live.
    const auto bar = static_cast<std::int32_t>(DateTimeToUnixTime(Now())) - 30;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.pair);
        events.clear();
        std::ofstream(feed, std::ios::binary)
            << bar + 5 << "," << bar << "," << c.pair << ",3,1," << c.price << ",50,1,30,1,1,2.0,x\n";
        LocalSql("delete from automated_strategy_tbl");
        AddRow(feed.string(), -1);
        MainForm->ProcessAutomatedStrategies();
        ASSERT_GE(events.size(), 5U);
        // Entries 3 and 4 are the search by ticket and the search by price, and they must carry
        // the same price text.
        EXPECT_NE(events[3].find(std::string("Entry Price=") + c.searched + ", Trade Type=SELL MARKET ORDER"),
                  std::string::npos)
            << events[3];
        EXPECT_NE(events[4].find(std::string("Entry Price=") + c.searched + ", Trade Type=SELL MARKET ORDER"),
                  std::string::npos)
            << events[4];
    }
}

// The record's values reach the ticket routines in their places: the new
// ticket's row on the server, then the same ticket closed by a later record.
TEST_F(AutomatedStrategyTest, TheTicketRoutinesGetTheRecordsValuesInTheirPlaces)
{
    StrategyWithNoTickets();
    const auto nowUnix = static_cast<std::int32_t>(DateTimeToUnixTime(Now()));
    // The bar is 40 seconds old, so the new ticket is live.
    const std::int32_t bar = nowUnix - 40;
    // The record's ticket is an hour before its bar. It is converted separately as the external
    // ticket ID, so the two values differ.
    const std::int32_t mt4Ticket = bar - 3600;
    // State 1 with type 2 becomes a new BUY LIMIT ORDER, with target 150.75, stop 149.95 and one
    // target.
    std::ofstream(feed, std::ios::binary)
        << mt4Ticket << "," << bar << ",USDJPY,1,2,150.25,50,150.75,30,149.95,150.5,5.0,opened\n";
    AddRow(feed.string(), -1);
    MainForm->ProcessAutomatedStrategies();
    // ServerRows joins these columns with "|" in this order.
    const std::initializer_list<const char*> columns = {
        "strategy_id",         "state",         "trade_type",         "entry_price",
        "target_price1",       "target_price2", "target_price3",      "stop_loss_price",
        "target_count",        "live_ticket",   "external_ticket_id", "external_mt4_ticket_id",
        "external_mt4_bar_id", "entry_date",    "last_update",        "expiry_date",
        "exit_date",           "exit_price"};
    const auto serverRows = [&] {
        return TProgramTest::ServerRows(serverDM->MyConnection, "select * from ticket_tbl where strategy_id=1",
                                        columns);
    };
    // In order these are the record's ticket as a file date, the raw ticket, and the raw bar.
    const std::string ids = CFormat("|%d|%d|%d|", DateTimeToFileDate(UnixTimeToDateTime(mt4Ticket)), mt4Ticket, bar);
    // All three targets carry the single target of 150.75. The entry and last-update times are the
    // bar's, 40 seconds before now, and the expiry is the fixed now. The exit columns are empty.
    EXPECT_EQ(serverRows(),
              std::vector<std::string>{"1|1|BUY LIMIT ORDER|150.25|150.75|150.75|150.75|149.95|1|1" + ids +
                                       "2026-12-07 09:04:20|2026-12-07 09:04:20|2026-12-07 09:05:00||"});

    // The trade closes on a later bar: the local ticket of that MT4 ticket
    // (entered at 08:00) is updated with the exit price and the bar's time.
    const auto serverId = TProgramTest::ServerRows(
        serverDM->MyConnection, "select ticket_id from ticket_tbl where strategy_id=1", {"ticket_id"});
    // The local ticket must take the id of the one server ticket so the close updates that row.
    ASSERT_EQ(serverId.size(), 1U);
    // The local copy has the record's ticket number, so the later records are found by the first
    // search.
    LocalSql(CFormat("insert into ticket_tbl (ticket_id, entry_date, entry_price, trade_type, strategy_id, "
                     "external_mt4_ticket_id) values (%s, %d, '150.25', 'BUY LIMIT ORDER', 1, %d)",
                     serverId[0], DateTimeToFileDate(EncodeDateTime(2026, 12, 7, 8, 0, 0, 0)), mt4Ticket));
    // The closing bar is 20 seconds before now.
    const std::int32_t closed = nowUnix - 20;
    // State 3 records the close, with exit price 150.6.
    std::ofstream(feed, std::ios::binary | std::ios::app)
        << mt4Ticket << "," << closed << ",USDJPY,3,2,150.25,50,150.75,30,149.95,150.6,3.5,closed\n";
    // The file's age may not move within one fixed-clock second, so the last refresh is reset to
    // make the pass read the file.
    LocalSql("update automated_strategy_tbl set datafeed_last_refresh=-1");
    MainForm->ProcessAutomatedStrategies();
    const std::string closedIds =
        CFormat("|%d|%d|%d|", DateTimeToFileDate(UnixTimeToDateTime(mt4Ticket)), mt4Ticket, closed);
    // A completed ticket keeps its entry date on the server and gets the
    // exit, in the pair's places.
    EXPECT_EQ(serverRows(),
              std::vector<std::string>{"1|3|BUY LIMIT ORDER|150.25|150.75|150.75|150.75|149.95|1|1" + closedIds +
                                       "2026-12-07 09:04:20|2026-12-07 09:04:40|2026-12-07 09:05:00|2026-12-07 "
                                       "09:04:40|150.60"});

    // A live update writes the entry date found locally.
    const std::int32_t updated = nowUnix - 10;
    std::ofstream(feed, std::ios::binary | std::ios::app)
        << mt4Ticket << "," << updated << ",USDJPY,4,2,150.25,50,150.75,30,149.95,150.7,4.5,moved\n";
    // The last refresh is reset again for the same reason as before the close.
    LocalSql("update automated_strategy_tbl set datafeed_last_refresh=-1");
    MainForm->ProcessAutomatedStrategies();
    const std::vector<std::string> after = serverRows();
    ASSERT_EQ(after.size(), 1U);
    // The entry date is now the local ticket's 08:00, followed by the update bar's time as the
    // last update.
    EXPECT_NE(after[0].find(CFormat("|%d|2026-12-07 08:00:00|2026-12-07 09:04:50|", updated)), std::string::npos)
        << after[0];
}
