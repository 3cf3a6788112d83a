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

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

class AutomatedStrategyTest : public TCreatedProgramTest {
protected:
    void SetUp() override
    {
        TCreatedProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetNow(EncodeDateTime(2026, 12, 7, 9, 5, 0, 0));
        LogInOnTheDouble("testadmin", "1-2-3-4", "adminpass1");
        MainForm->userType = 1;
        MainForm->userId = "1";
        LocalSql("delete from automated_strategy_tbl");
        previousSink = SetEventLogSink(
            [this](int type, const AnsiString& location, const AnsiString& description, std::uint8_t verbose) {
                if (location.rfind("TMainForm::", 0) == 0)
                    events.push_back(std::to_string(type) + " " + std::to_string(verbose) + " " + description);
                else if (location.rfind("TAddTicketForm::", 0) == 0)
                    ticketEvents.push_back(description);
            });
        monitor = std::make_unique<TMySQLMonitor>(nullptr);
        monitor->OnSQL = TOnSQLEvent::FromFunction([this](TObject*, const AnsiString& text, TDATraceFlag flag) {
            if (flag == tfMisc && text.find("_tbl") != AnsiString::npos)
                statements.push_back(text);
        });
        monitor->TraceFlags = TDATraceFlags{tfMisc};
        monitor->SetActive(true);
        feed = folder / "feed.csv";
    }

    void TearDown() override
    {
        monitor.reset();
        if (previousSink)
            SetEventLogSink(std::move(*previousSink));
        TCreatedProgramTest::TearDown();
    }

    void SetNow(TDateTime now) { clock.SetUnixMillis(static_cast<int64_t>(DateTimeToUnixTime(now)) * 1000); }

    void LocalSql(const AnsiString& sql)
    {
        MainForm->miscQuery->Close();
        MainForm->miscQuery->SQL()->SetText(sql);
        MainForm->miscQuery->ExecSQL();
    }

    void AddRow(const std::string& file, int lastRefresh)
    {
        LocalSql("insert into automated_strategy_tbl (name, datafeed_file, datafeed_last_refresh, file_last_update, "
                 "server_last_update, ticket_id, strategy_id) values ('Trend Rider', '" +
                 file + "', " + std::to_string(lastRefresh) + ", -1, -1, -1, 1)");
    }

    std::optional<TEventLogSink> previousSink;
    std::unique_ptr<TMySQLMonitor> monitor;
    std::vector<std::string> events;
    std::vector<std::string> ticketEvents;
    std::vector<std::string> statements;
    std::filesystem::path feed;
};

}  // namespace

TEST_F(AutomatedStrategyTest, NoStrategiesLogsEntryOneAndInDebugModeTheEnd)
{
    for (const char* debug : {"0", "1"}) {
        SCOPED_TRACE(debug);
        events.clear();
        localDM->SetLocalResource("DebugMode", debug);
        MainForm->ProcessAutomatedStrategies();
        std::vector<std::string> expected{
            "4 1 No strategies found - this implies that no strategies are currently enabled!"};
        if (debug[0] == '1')
            expected.push_back("4 1 Processing Complete");
        EXPECT_EQ(events, expected);
    }
    EXPECT_TRUE(statements.empty());
}

TEST_F(AutomatedStrategyTest, AnUnchangedFileSendsNothingToTheServer)
{
    localDM->SetLocalResource("DebugMode", "1");
    std::ofstream(feed) << "1,2,EURUSD,1,0,1,2,3,4,5,6,7,x\n";
    const std::int32_t age = FileAge(feed.string());
    AddRow(feed.string(), age);
    MainForm->ProcessAutomatedStrategies();
    EXPECT_EQ(events, (std::vector<std::string>{"4 1 Step 1", "4 1 Step 2", "4 1 Step 3",
                                                "1 1 Checking [Trend Rider] - FileAge(" + std::to_string(age) +
                                                    ") <= ServerAge(" + std::to_string(age) + ")",
                                                "4 1 Processing Complete"}));
    EXPECT_TRUE(statements.empty());

    // A missing file is passed over without an entry.
    events.clear();
    LocalSql("delete from automated_strategy_tbl");
    AddRow((folder / "missing.csv").string(), -1);
    MainForm->ProcessAutomatedStrategies();
    EXPECT_EQ(events, (std::vector<std::string>{"4 1 Step 1", "4 1 Processing Complete"}));
    EXPECT_TRUE(statements.empty());
}

TEST_F(AutomatedStrategyTest, AnUnreadableLastRecordIsLoggedAndTheAgeKept)
{
    localDM->SetLocalResource("DebugMode", "0");
    std::ofstream(feed) << "1,2,EURUSD\n1,2,EURUSD,1,0,1,2,3,4,5,6,7,x\n";
    AddRow(feed.string(), -1);
    MainForm->ProcessAutomatedStrategies();
    EXPECT_EQ(events, (std::vector<std::string>{"1 1 Identified new trade [Trend Rider]",
                                                "4 1 Unable to obtain last record for [Trend Rider] - File [" +
                                                    feed.string() + "]"}));
    EXPECT_EQ(
        TProgramTest::LocalRows("select datafeed_last_refresh from automated_strategy_tbl", {"datafeed_last_refresh"}),
        std::vector<std::string>{std::to_string(FileAge(feed.string()))});
    EXPECT_TRUE(statements.empty());
}

TEST_F(AutomatedStrategyTest, TheTimerLogsAFailedPassAndStartsAgain)
{
    localDM->SetLocalResource("DebugMode", "not a number");
    AddRow((folder / "missing.csv").string(), -1);
    MainForm->AutomatedStrategy->SetEnabled(false);
    MainForm->AutomatedStrategyTimer(nullptr);
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].rfind("4 1 ProcessAutomatedStrategies(Assert): ", 0), 0U) << events[0];
    EXPECT_TRUE(MainForm->AutomatedStrategy->Enabled());

    // Only an administrator's client processes.
    events.clear();
    MainForm->userType = 0;
    MainForm->AutomatedStrategy->SetEnabled(false);
    MainForm->AutomatedStrategyTimer(nullptr);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(MainForm->AutomatedStrategy->Enabled());
}

TEST_F(AutomatedStrategyTest, ANewTradeReachesTheTicketRoutinesWithItsLiveFlag)
{
    localDM->SetLocalResource("DebugMode", "0");
    LocalSql("delete from strategy_tbl");
    LocalSql("insert into strategy_tbl (strategy_id, name, status, type, beta_flag) values (1, 'Trend Rider', 1, 1, "
             "0)");
    LocalSql("delete from ticket_tbl");
    serverDM->MyConnection->ExecSQL("delete from ticket_tbl where strategy_id=1", {});
    const TDateTime now = Now();
    const auto nowUnix = static_cast<std::int32_t>(DateTimeToUnixTime(now));
    struct Case {
        int secondsBefore;
        int live;
    };
    for (const Case c : {Case{121, 0}, Case{100, 1}}) {
        SCOPED_TRACE(c.secondsBefore);
        events.clear();
        LocalSql("delete from automated_strategy_tbl");
        const std::int32_t bar = nowUnix - c.secondsBefore;
        const std::int32_t ticket = bar + 7;
        std::ofstream(feed) << ticket << "," << bar << ",EURUSD,1,0,1.3345,50,1.3395,30,1.3315,1.335,5.0,now\n";
        AddRow(feed.string(), -1);
        MainForm->ProcessAutomatedStrategies();
        ASSERT_EQ(events.size(), 6U);
        const std::int32_t barDate = DateTimeToFileDate(UnixTimeToDateTime(bar));
        EXPECT_EQ(events[0], "1 1 Identified new trade [Trend Rider]");
        EXPECT_EQ(events[1].rfind("1 0 Processing new trade [Trend Rider] - LocalLastBarTime (" +
                                      std::to_string(barDate) + ") > ServerLastBarTime (",
                                  0),
                  0U)
            << events[1];
        EXPECT_EQ(events[2], "1 0 Active Trade Found [Trend Rider] - Trade Bar ID [" + std::to_string(barDate) +
                                 "], MT4 Bar ID [" + std::to_string(bar) + "], Ticket State [1]");
        EXPECT_EQ(events[3].rfind("1 0 --> Adding Ticket [Trend Rider] - CurrentTime(", 0), 0U) << events[3];
        EXPECT_NE(events[3].find("seconds delayed.  Live Flag = " + std::to_string(c.live)), std::string::npos)
            << events[3];
        if (c.live == 1)
            EXPECT_NE(events[3].find(") = 100 seconds delayed."), std::string::npos) << events[3];
        EXPECT_EQ(events[4].rfind("1 1 --> Adding Ticket:CurrentTime(", 0), 0U) << events[4];
        EXPECT_NE(events[4].find("BarTime(MT4 " + std::to_string(bar) + " = C++ " + std::to_string(barDate)),
                  std::string::npos)
            << events[4];
        EXPECT_EQ(events[5], "1 0 Successfully Processed Ticket [Trend Rider] - Updating Server last update.");
        EXPECT_EQ(TProgramTest::ServerRows(serverDM->MyConnection,
                                           CFormat("select live_ticket, entry_price from ticket_tbl where "
                                                   "external_mt4_ticket_id=%d",
                                                   ticket),
                                           {"live_ticket", "entry_price"}),
                  std::vector<std::string>{std::to_string(c.live) + "|1.3345"});
        EXPECT_EQ(TProgramTest::ServerRows(serverDM->MyConnection,
                                           "select automated_signal_id from strategy_tbl where strategy_id=1",
                                           {"automated_signal_id"}),
                  std::vector<std::string>{std::to_string(barDate)});

        // The same file again: unchanged, nothing more.
        events.clear();
        MainForm->ProcessAutomatedStrategies();
        EXPECT_TRUE(events.empty());
    }

    // A bar older than the server's newest ticket: entry 21 and no ticket.
    events.clear();
    LocalSql("delete from automated_strategy_tbl");
    const std::int32_t oldBar = nowUnix - 600;
    std::ofstream(feed) << oldBar + 3 << "," << oldBar << ",EURUSD,1,0,1.3345,50,1.3395,30,1.3315,1.335,5.0,old\n";
    AddRow(feed.string(), -1);
    MainForm->ProcessAutomatedStrategies();
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[1], CFormat("4 0 Trade Discarded [Trend Rider] - LocalLastBarTime (%d) > ServerLastBarTime (%d) - "
                                 "old bar received (MT4 Bar ID = %d)",
                                 DateTimeToFileDate(UnixTimeToDateTime(oldBar)),
                                 DateTimeToFileDate(UnixTimeToDateTime(nowUnix - 100)), oldBar));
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
    const std::int32_t entryDate = DateTimeToFileDate(EncodeDateTime(2026, 12, 7, 8, 0, 0, 0));
    for (const auto& [id, type] : std::vector<std::pair<int, const char*>>{
             {501, "SELL MARKET ORDER"}, {502, "SELL MARKET ORDER"}, {503, "BUY MARKET ORDER"}})
        LocalSql(CFormat("insert into ticket_tbl (ticket_id, entry_date, entry_price, trade_type, strategy_id, "
                         "external_mt4_ticket_id) values (%d, %d, '83.12', '%s', 1, 0)",
                         id, entryDate, type));
    serverDM->MyConnection->ExecSQL("delete from ticket_tbl where strategy_id=1", {});
    const auto bar = static_cast<std::int32_t>(DateTimeToUnixTime(Now())) - 30;
    // The pair's "jpy" in any case means two places for the entry price text.
    std::ofstream(feed) << bar + 5 << "," << bar << ",USDjpy,3,1,83.1204,50,82.62,30,83.42,82.9,2.0,closed\n";
    AddRow(feed.string(), -1);
    MainForm->ProcessAutomatedStrategies();
    const std::int32_t barDate = DateTimeToFileDate(UnixTimeToDateTime(bar));
    ASSERT_EQ(events.size(), 8U);
    EXPECT_EQ(events[3], CFormat("1 0 Searching For Ticket [Trend Rider] - External Ticket ID = %d, Entry "
                                 "Price=83.12, Trade Type=SELL MARKET ORDER, Strategy ID=1",
                                 DateTimeToFileDate(UnixTimeToDateTime(bar + 5))));
    EXPECT_EQ(events[4], "1 0 Record Not Found: Searching Again For Ticket [Trend Rider] - Entry Price=83.12, Trade "
                         "Type=SELL MARKET ORDER, Strategy ID=1");
    EXPECT_EQ(events[5].rfind("1 0 Updating Ticket [Trend Rider] - CurrentTime(", 0), 0U) << events[5];
    EXPECT_NE(events[5].find(CFormat("BarTime(%d = ", barDate)), std::string::npos) << events[5];
    EXPECT_NE(events[5].find("Live Flag = 1"), std::string::npos) << events[5];
    EXPECT_EQ(events[6].rfind("1 1 --> Adding Ticket:CurrentTime(", 0), 0U) << events[6];
    // The routine was given the highest matching ticket, which the server does not hold.
    ASSERT_FALSE(ticketEvents.empty());
    EXPECT_NE(ticketEvents[0].find("ticket ID [ 502 ]"), std::string::npos) << ticketEvents[0];

    // No match at all: entry 16.
    events.clear();
    LocalSql("delete from ticket_tbl");
    LocalSql("delete from automated_strategy_tbl");
    AddRow(feed.string(), -1);
    MainForm->ProcessAutomatedStrategies();
    ASSERT_EQ(events.size(), 7U);
    EXPECT_EQ(events[5], "4 0 Record Not Found: Discarding Ticket [Trend Rider]");
}
