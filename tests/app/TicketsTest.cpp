// The tickets of the main window, in a temporary program folder on the
// manual clock: the list pages of the four order tabs and the completed
// tab's totals, the ticket download, the ticket notices and the
// announcements in the chat rooms.
#include "AppTestPaths.h"
#include "app/MainFormSrc.h"
#include "app/ParameterList.h"
#include "app/Utils.h"
#include "app/local_DM.h"
#include "chart/Chart.h"
#include "data/local/Query.h"
#include "forms/FormAddTicket.h"
#include "forms/StatusForm.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/CppWebBrowser.h"
#include "platform/vcl/HtmlView.h"
#include "platform/vcl/Image.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/TrayIcon.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIEdit.h"
#include "skin/SUIMemo.h"
#include "skin/SUIPageControl.h"
#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One local ticket; the fields the pages read.
struct TTicket {
    int id = 1;
    const char* state = "PENDING";
    const char* tradeType = "BUY MARKET ORDER";
    const char* entry = "1.2345";
    const char* target1 = "1.2375";
    const char* target2 = "";
    const char* target3 = "";
    const char* stop = "1.2315";
    const char* exit = "";
    // Written to target_count; it decides how many of the three target columns the pages show as
    // prices. Columns beyond the count appear as dashes even when they hold text.
    int targets = 1;
    int strategyId = 1;
    const char* strategyName = "Trend Rider";
    // Written to external_ticket_id. A nonzero value makes the pending page show the automated
    // picture with "AUTOMATED TRADE", and 0 shows the manual one, as the pips test with external 4
    // shows.
    int external = 0;
    int beta = 0;
    // The time fields hold packed file dates from DateTimeToFileDate, or small integers used only
    // as ordering keys. A creation value of 1 is what the deleted page prints as "Undefined".
    std::int32_t expiry = 0;
    std::int32_t created = 0;
    std::int32_t updated = 0;
    std::int32_t entered = 0;
    std::int32_t exited = 0;
};

// Each test starts with an empty ticket table, four known strategies and a fixed local clock. The
// helpers insert rows through the form's own query, read the pages the form writes into the
// program folder, and cut them into rows of cells.
class TicketPagesTest : public TCreatedProgramTest {
protected:
    void SetUp() override
    {
        // The base setup may skip the test or fail fatally; going on would act on a form that was
        // never made ready.
        TCreatedProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // 2026-03-31 10:00:00 local time.
        SetLocalNow(EncodeDateTime(2026, 3, 31, 10, 0, 0, 0));
        MainForm->RestructureDatabaseCheck();
        Exec("delete from ticket_tbl");
        Exec("delete from strategy_tbl");
        // Strategy 2's name holds double quotes so the filters can prove it is bound as a
        // parameter. Strategy 3 is the only beta one. Strategy 4 is the one whose tickets never
        // list, as the filter test shows.
        LocalStrategy(1, "Trend Rider", 1, 0);
        LocalStrategy(2, "Say \"when\"", 1, 0);
        LocalStrategy(3, "Beta One", 1, 1);
        LocalStrategy(4, "Retired", 0, 0);
    }

    // Packs a local time the same way the program stores ticket times, so expected cells and
    // bounds can be computed exactly. The packed form keeps seconds only to two-second steps,
    // which is why the boundary tests step back by two seconds.
    static std::int32_t FileDate(int year, int month, int day, int hour, int minute, int second)
    {
        return DateTimeToFileDate(EncodeDateTime(year, month, day, hour, minute, second, 0));
    }

    // Reuses the form's miscQuery; closing it first drops any result set a previous Open left
    // behind.
    void Exec(const AnsiString& sql)
    {
        TQuery* query = MainForm->miscQuery;
        query->Close();
        query->SQL()->SetText(sql);
        query->ExecSQL();
    }

    // Every column is bound by name rather than pasted into the text, so quotes or markup in a
    // value reach the table unchanged. The currency pair is always EURUSD here.
    void Add(const TTicket& t)
    {
        TQuery* query = MainForm->miscQuery;
        query->Close();
        query->SQL()->SetText(
            "insert into ticket_tbl (ticket_id, currency_pair, state, trade_type, entry_price, target_price1, "
            "target_price2, target_price3, stop_loss_price, exit_price, expiry_date, creation_date, last_updated, "
            "entry_date, exit_date, strategy_id, strategy_name, target_count, external_ticket_id, beta_flag) values "
            "(:id, 'EURUSD', :state, :type, :entry, :t1, :t2, :t3, :stop, :exit, :expiry, :created, :updated, "
            ":entered, :exited, :sid, :sname, :targets, :external, :beta)");
        // The integer columns go through SetAsInteger and the text columns through SetAsString;
        // the two arrays together cover every parameter the statement names.
        const std::pair<const char*, int> numbers[] = {
            {"id", t.id},           {"expiry", t.expiry},   {"created", t.created},
            {"updated", t.updated}, {"entered", t.entered}, {"exited", t.exited},
            {"sid", t.strategyId},  {"targets", t.targets}, {"external", t.external},
            {"beta", t.beta}};
        for (const auto& [name, value] : numbers)
            query->ParamByName(name)->SetAsInteger(value);
        const std::pair<const char*, const char*> texts[] = {
            {"state", t.state}, {"type", t.tradeType}, {"entry", t.entry}, {"t1", t.target1},        {"t2", t.target2},
            {"t3", t.target3},  {"stop", t.stop},      {"exit", t.exit},   {"sname", t.strategyName}};
        for (const auto& [name, value] : texts)
            query->ParamByName(name)->SetAsString(value);
        query->ExecSQL();
    }

    // Binary mode keeps the CR LF line ends the page writer emits, which Rows and the
    // byte-for-byte comparisons depend on. A missing file reads as an empty string.
    std::string Read(const std::string& file)
    {
        std::ifstream in(folder / file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Each results page begins with a verbatim copy of resources/<kind>-results-header.html, so
    // this is both the expected page for an empty table and the offset where the rows start.
    std::string Header(const char* kind) { return Read(std::string("resources/") + kind + "-results-header.html"); }

    // The rows written after the header, each as its lines (CR LF cut).
    std::vector<std::vector<std::string>> Rows(const std::string& file, const char* kind)
    {
        const std::string page = Read(file);
        const std::string header = Header(kind);
        // A page that does not start with its header is a failure, but parsing still continues
        // from the header's length so the rest of the test can report more.
        EXPECT_EQ(page.substr(0, header.size()), header);
        std::vector<std::vector<std::string>> rows;
        std::size_t at = header.size();
        // Every line must end in CR LF. A line starting "<TR" opens a new row, the closing "</TR>"
        // is dropped, and any other line becomes a cell of the open row. Lines before the first
        // "<TR" are ignored.
        while (at < page.size()) {
            const std::size_t end = page.find("\r\n", at);
            if (end == std::string::npos) {
                ADD_FAILURE() << "a line without CR LF";
                break;
            }
            const std::string line = page.substr(at, end - at);
            if (line.starts_with("<TR"))
                rows.emplace_back();
            else if (line != "</TR>" && !rows.empty())
                rows.back().push_back(line);
            // Skips the two bytes of CR LF so the next search starts on the next line.
            at = end + 2;
        }
        return rows;
    }

    // Every plain cell the pages write has exactly this shape, so expected rows can be built from
    // bare values.
    static std::string Cell(const std::string& value) { return "<TD class='data'>" + value + "</TD>"; }

    // The folder ends with "/" while the pictures follow with "resources\\" and a name. That mixed
    // separator is what the pages contain, and the comparisons are exact.
    std::string Folder() const { return folder.string() + "/"; }
    std::string Picture(const char* name) const { return Folder() + "resources\\" + name; }
};

// The factor is ten to the number of digits after the last point: "1.2.34" has two, giving 100.
// Without a point the table expects 100 for "150" and 1 for "7"; an empty string or a trailing
// point gives 1.
TEST(PriceScaleFactorTest, TenToThePowerOfTheDigitsAfterTheLastPoint)
{
    const std::pair<const char*, double> cases[] = {
        {"1.2345", 10000}, {"110.25", 100}, {"1.3", 10}, {"150", 100},       {".5", 10},
        {"", 1},           {"7", 1},        {"1.", 1},   {"1.1234567", 1e7}, {"1.2.34", 100},
    };
    for (const auto& [price, scale] : cases)
        EXPECT_EQ(TMainForm::PriceScaleFactor(price), scale) << price;
}

// With no tickets each page equals its header exactly, every counter label reads 0, and the
// percentage reads "0%" with no trades to divide by.
TEST_F(TicketPagesTest, NoRowsLeaveTheHeaderCopyAndZeroTotals)
{
    MainForm->WritePendingPage();
    MainForm->WriteLivePage();
    MainForm->WriteDeletedPage();
    MainForm->WriteCompletedPage();
    EXPECT_EQ(Read("pending-tickets.html"), Header("pending"));
    EXPECT_EQ(Read("live-tickets.html"), Header("live"));
    EXPECT_EQ(Read("deleted-tickets.html"), Header("deleted"));
    EXPECT_EQ(Read("completed-tickets.html"), Header("completed"));
    // Writing the pending page also points its browser at the written file, by a forward-slash
    // path.
    EXPECT_EQ(MainForm->pendingBrowser->LocationURL(), AnsiToWide(Folder() + "pending-tickets.html"));
    EXPECT_EQ(MainForm->totalLabel->Caption(), "0 pips");
    for (TLabel* label :
         {MainForm->winningLabel, MainForm->losingLabel, MainForm->breakLabel, MainForm->totalTradesLabel})
        EXPECT_EQ(label->Caption(), "0") << label->Name();
    EXPECT_EQ(MainForm->percentageLabel->Caption(), "0%");
}

TEST_F(TicketPagesTest, APendingRowCellByCell)
{
    Add({.id = 7, .expiry = FileDate(2026, 4, 2, 17, 30, 4)});
    MainForm->WritePendingPage();
    const auto rows = Rows("pending-tickets.html", "pending");
    ASSERT_EQ(rows.size(), 1U);
    // Fifteen cells in order: id, manual picture (external 0), strategy, pair, direction picture
    // with type, entry, then target 1 and its pips. (1.2375 − 1.2345) × 10000 = 30. Targets 2 and
    // 3 and their pips are dashes because targets is 1. Then the stop loss and its pips, (1.2345 −
    // 1.2315) × 10000 = 30, and the expiry shown as the time alone.
    const std::vector<std::string> expected = {
        Cell("7"),
        "<TD class='data'><img border=0 src='" + Picture("manual.png") + "' alt='MANUAL TRADE'></TD>",
        Cell("Trend Rider"),
        Cell("EURUSD"),
        "<TD class='data' valign=center><table width=100% align=left border=0 cellpadding=0 cellspacing=0><TR><TD "
        "width=30><img border=0 src='" +
            Picture("up.png") + "'></TD><TD class='data' align=center>BUY MARKET ORDER</TD></TR></table></TD>",
        Cell("1.2345"),
        Cell("1.2375"),
        Cell("30"),
        Cell("-"),
        Cell("-"),
        Cell("-"),
        Cell("-"),
        Cell("1.2315"),
        Cell("30"),
        Cell("17:30:04"),
    };
    EXPECT_EQ(rows[0], expected);
}

TEST_F(TicketPagesTest, PendingAndLivePips)
{
    // Sell 1.2345 to 1.2315 is 30, as a buy's 30 (no offset either way); a
    // buy whose entry has one digit scales by 10.
    Add({.id = 1, .tradeType = "SELL MARKET ORDER", .target1 = "1.2315", .stop = "1.2375", .expiry = 3});
    // Entry "1.3" has one decimal, so the factor is 10: (1.3050 − 1.3) × 10 = 0.05, which rounds
    // to 0.
    Add({.id = 2, .entry = "1.3", .target1 = "1.3050", .expiry = 2});
    // A type that is not a sell still gets the up picture. Target 2 gives (1.2400 − 1.2345) ×
    // 10000 = 55, and target 3 gives 155.
    Add({.id = 3,
         .tradeType = "LONG (buy)",
         .target2 = "1.2400",
         .target3 = "1.2500",
         .targets = 3,
         .external = 4,
         .expiry = 1});
    MainForm->WritePendingPage();
    const auto rows = Rows("pending-tickets.html", "pending");
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0][0], Cell("1")) << "ordered by expiry, latest first";
    EXPECT_EQ(rows[0][7], Cell("30"));
    EXPECT_EQ(rows[0][13], Cell("30")) << "stop loss of a sell: (S - E) x F";
    EXPECT_NE(rows[0][4].find(Picture("down.png")), std::string::npos);
    EXPECT_EQ(rows[1][7], Cell("0")) << "0.05 of a pip";
    EXPECT_EQ(rows[2][1],
              "<TD class='data'><img border=0 src='" + Picture("automated.png") + "' alt='AUTOMATED TRADE'></TD>");
    EXPECT_NE(rows[2][4].find(Picture("up.png")), std::string::npos);
    // Cells 8 to 11 are target 2, its pips, target 3 and its pips.
    EXPECT_EQ(std::vector<std::string>(rows[2].begin() + 8, rows[2].begin() + 12),
              (std::vector<std::string>{Cell("1.2400"), Cell("55"), Cell("1.2500"), Cell("155")}));

    // The live page scales every cell by the entry: 1.3 against 1.3050 is
    // still 0, and the row ends with the entry and update dates.
    Exec("update ticket_tbl set state='LIVE', entry_date=" + IntToStr(FileDate(2026, 3, 30, 8, 5, 0)) +
         ", last_updated=" + IntToStr(FileDate(2026, 3, 31, 9, 0, 0)));
    // All three rows are now LIVE with an entry and an update time. The live page keeps the expiry
    // order and ends each row with those two times in a two-digit-year format.
    MainForm->WriteLivePage();
    const auto live = Rows("live-tickets.html", "live");
    ASSERT_EQ(live.size(), 3U);
    EXPECT_EQ(live[0][7], Cell("30"));
    EXPECT_EQ(live[1][7], Cell("0"));
    // Live rows have sixteen cells: the pending fifteen less the expiry, plus entry date and last
    // update at indexes 14 and 15.
    EXPECT_EQ(live[0][14], Cell("30/03/26 08:05:00"));
    EXPECT_EQ(live[0][15], Cell("31/03/26 09:00:00"));
}

// Every pips cell of the pending and live pages is the distance in whole
// pips to the nearest, half away from zero: buys and sells, gains and
// losses, pairs of 1 to 6 places; the figures the ticket window shows.
TEST_F(TicketPagesTest, EveryPipsCellRoundsToTheNearestWholePip)
{
    // One ticket with three targets and a stop, and the four pips cells expected for them, as
    // text.
    struct TCase {
        const char* type;
        const char* entry;
        const char* targets[3];
        const char* stop;
        const char* pips[4];  // targets 1 to 3, stop loss
    };
    // Worked examples: 150.80 to 150.55 is 0.25 × 100 = 25; 2350.50 to 2351.50 is 1.00 × 100 =
    // 100; 161.455 to 161.205 is 0.25 × 1000 = 250; and 1.300050 to 1.300000 is 0.00005 × 1e6 =
    // 50. A buy target below the entry gives −40.
    const TCase cases[] = {
        // GBP / USD, 4 places.
        {"SELL MARKET ORDER", "1.2700", {"1.2660", "1.2620", "1.2580"}, "1.2725", {"40", "80", "120", "25"}},
        // USD / JPY, 2 places.
        {"SELL STOP ORDER", "150.80", {"150.55", "150.30", "150.05"}, "151.00", {"25", "50", "75", "20"}},
        {"BUY LIMIT ORDER", "150.80", {"151.05", "151.30", "151.55"}, "150.60", {"25", "50", "75", "20"}},
        // A precision-2 pair that is no yen pair.
        {"BUY MARKET ORDER", "2350.50", {"2351.50", "2352.50", "2353.50"}, "2350.00", {"100", "200", "300", "50"}},
        // 1, 3, 5 and 6 places.
        {"BUY STOP ORDER", "2350.5", {"2360.5", "2370.5", "2380.5"}, "2345.5", {"100", "200", "300", "50"}},
        {"SELL LIMIT ORDER", "161.455", {"161.205", "160.955", "160.705"}, "161.555", {"250", "500", "750", "100"}},
        {"BUY MARKET ORDER", "1.23456", {"1.23556", "1.23656", "1.23756"}, "1.23406", {"100", "200", "300", "50"}},
        {"SELL MARKET ORDER", "1.300050", {"1.300000", "1.299950", "1.299900"}, "1.300070", {"50", "100", "150", "20"}},
        // Targets on the losing side and a stop loss on the winning side:
        // negative figures, rounded the same way.
        {"BUY MARKET ORDER", "1.2700", {"1.2660", "1.2700", "1.2740"}, "1.2725", {"-40", "0", "40", "-25"}},
        {"SELL MARKET ORDER", "1.2700", {"1.2740", "1.2700", "1.2660"}, "1.2675", {"-40", "0", "40", "-25"}},
    };
    // Ids run from 1 and the expiry is 1000 − id, so the latest expiry comes first and row i holds
    // case i with id i + 1.
    int id = 0;
    for (const TCase& c : cases) {
        ++id;
        Add({.id = id,
             .tradeType = c.type,
             .entry = c.entry,
             .target1 = c.targets[0],
             .target2 = c.targets[1],
             .target3 = c.targets[2],
             .stop = c.stop,
             .targets = 3,
             // Listed in the order of the table (latest expiry first).
             .expiry = 1000 - id});
    }
    // The live pass reuses the same rows, only moved to LIVE, so both pages must show the same
    // pips for each case.
    for (const char* kind : {"pending", "live"}) {
        SCOPED_TRACE(kind);
        if (kind[0] == 'p') {
            MainForm->WritePendingPage();
        } else {
            Exec("update ticket_tbl set state='LIVE', entry_date=" + IntToStr(FileDate(2026, 3, 30, 8, 5, 0)) +
                 ", last_updated=" + IntToStr(FileDate(2026, 3, 31, 9, 0, 0)));
            MainForm->WriteLivePage();
        }
        const auto rows = Rows(std::string(kind) + "-tickets.html", kind);
        // The row count must match before indexing, or a missing row would index past the end.
        ASSERT_EQ(rows.size(), std::size(cases));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TCase& c = cases[i];
            SCOPED_TRACE(std::string(c.type) + " " + c.entry);
            EXPECT_EQ(rows[i][0], Cell(std::to_string(i + 1)));
            EXPECT_EQ(rows[i][5], Cell(c.entry));
            // Indexes 7, 9, 11 and 13 are the pips cells of targets 1 to 3 and of the stop loss.
            EXPECT_EQ((std::vector<std::string>{rows[i][7], rows[i][9], rows[i][11], rows[i][13]}),
                      (std::vector<std::string>{Cell(c.pips[0]), Cell(c.pips[1]), Cell(c.pips[2]), Cell(c.pips[3])}));
        }
    }
}

TEST_F(TicketPagesTest, StrategyTypeAndStatusFilters)
{
    Add({.id = 1});
    Add({.id = 2, .strategyId = 2, .strategyName = "Say \"when\""});
    Add({.id = 3, .strategyId = 3, .strategyName = "Beta One", .beta = 1});
    // Ticket 3 belongs to the beta strategy and ticket 4 to the one that never lists. Ticket 5's
    // strategy 9 has no row at all, so the join with strategy_tbl drops it.
    Add({.id = 4, .strategyId = 4, .strategyName = "Retired"});
    Add({.id = 5, .strategyId = 9, .strategyName = "Nowhere"});
    const auto ids = [this] {
        std::vector<std::string> found;
        for (const auto& row : Rows("pending-tickets.html", "pending"))
            found.push_back(row[0]);
        std::sort(found.begin(), found.end());
        return found;
    };
    // Filling the combo boxes also writes the pending page, which ids reads back without a
    // separate write. Only tickets 1 and 2 show, since the page keeps active, non-beta strategies
    // that exist.
    MainForm->FillStrategyComboBoxes();
    EXPECT_EQ(ids(), (std::vector<std::string>{Cell("1"), Cell("2")}));
    // A name with quotes is bound, not pasted: it finds its ticket.
    MainForm->pendingStrategyCB->SetItemIndex(MainForm->pendingStrategyCB->Items()->IndexOf("Say \"when\""));
    // Choosing a strategy by its name and writing the page keeps only that strategy's ticket; the
    // quoted name is matched through a bound parameter.
    MainForm->WritePendingPage();
    EXPECT_EQ(ids(), std::vector<std::string>{Cell("2")});
    // The beta tickets.
    MainForm->pendingStrategyTypeCB->SetItemIndex(1);
    // Strategy type index 1 selects the beta tickets. Refilling the boxes rewrites the page under
    // that filter, leaving ticket 3.
    MainForm->FillStrategyComboBoxes();
    EXPECT_EQ(ids(), std::vector<std::string>{Cell("3")});
}

// Each page runs its statement as written, the order clause on its one time
// column; the strategy condition, bound, comes in front of the join.
TEST_F(TicketPagesTest, EachPageRunsItsStatementAsWritten)
{
    // The statement each query last ran (a bound value shows as "?").
    std::vector<std::string> run;
    // Calls the page writer through a member pointer, then records the statement its query last
    // ran, with bound values shown as "?".
    const auto write = [&run](void (TMainForm::*writer)(), TQuery* query) {
        (MainForm->*writer)();
        run.push_back(query->FinalSQL());
    };
    // 7 days and 1 month back from 31 March 2026 10:00:00.
    const std::int32_t weekAgo = FileDate(2026, 3, 24, 10, 0, 0);
    // One month back lands on the last day of the shorter month at the same time, not on an
    // overflowed day.
    const std::int32_t monthAgo = FileDate(2026, 2, 28, 10, 0, 0);
    // As the expected statements show, dateCB bounds the deleted page's last_updated and
    // liveDateCB bounds the completed page's entry_date. Index 1 means seven days and index 3 one
    // month. liveStrategyTypeCB 1 turns the live page to beta tickets; pending and live have no
    // time bound.
    MainForm->dateCB->SetItemIndex(1);
    MainForm->liveDateCB->SetItemIndex(3);
    MainForm->liveStrategyTypeCB->SetItemIndex(1);
    write(&TMainForm::WritePendingPage, MainForm->pendingQuery);
    write(&TMainForm::WriteLivePage, MainForm->liveQuery);
    write(&TMainForm::WriteDeletedPage, MainForm->deletedQuery);
    write(&TMainForm::WriteCompletedPage, MainForm->completedQuery);
    // The doubled spaces are part of the statements the form builds, and the comparison is exact.
    const std::vector<std::string> expected = {
        "select t.* from ticket_tbl as t, strategy_tbl as s where t.state='PENDING' and t.strategy_id=s.strategy_id "
        "and s.status=1  AND t.beta_flag = '0'  order by t.expiry_date desc",
        "select t.* from ticket_tbl as t, strategy_tbl as s where t.state='LIVE' and t.strategy_id=s.strategy_id and "
        "s.status=1  AND t.beta_flag = '1'  order by t.expiry_date desc",
        "select t.* from ticket_tbl as t, strategy_tbl as s where t.state='DELETED' AND t.last_updated >= " +
            std::to_string(weekAgo) +
            " and s.strategy_id=t.strategy_id and s.status=1  AND t.beta_flag = '0'  order by t.last_updated desc",
        "select t.* from ticket_tbl as t, strategy_tbl as s where t.state='COMPLETED' AND t.entry_date >= " +
            std::to_string(monthAgo) +
            " and t.strategy_id=s.strategy_id and s.status=1 AND t.beta_flag = '0'  order by t.entry_date desc",
    };
    EXPECT_EQ(run, expected);
    run.clear();
    // Once a strategy is chosen, the pending statement gains a bound "t.strategy_name=?" placed
    // before the join condition.
    MainForm->FillStrategyComboBoxes();
    MainForm->pendingStrategyCB->SetItemIndex(MainForm->pendingStrategyCB->Items()->IndexOf("Trend Rider"));
    write(&TMainForm::WritePendingPage, MainForm->pendingQuery);
    EXPECT_EQ(run.back(), "select t.* from ticket_tbl as t, strategy_tbl as s where t.state='PENDING' and "
                          "t.strategy_name=?  and t.strategy_id=s.strategy_id and s.status=1  AND t.beta_flag = '0'  "
                          "order by t.expiry_date desc");
}

TEST_F(TicketPagesTest, TheCancelledPageGoesBackByDaysAndCalendarMonths)
{
    // Now is 31 March 10:00: "1 day" reaches 30 March 10:00, "1 month" the
    // last day of February at the same time.
    Add({.id = 1, .state = "DELETED", .created = 1, .updated = FileDate(2026, 3, 30, 10, 0, 0)});
    // Ticket 1 sits exactly one day back and is kept, since the bound is ">=". Ticket 2 is the
    // nearest earlier stored time, two seconds before, and falls out. Tickets 3 and 4 test the
    // month bound the same way.
    Add({.id = 2, .state = "DELETED", .created = 1, .updated = FileDate(2026, 3, 30, 9, 59, 58)});
    Add({.id = 3, .state = "DELETED", .created = 1, .updated = FileDate(2026, 2, 28, 10, 0, 0)});
    Add({.id = 4, .state = "DELETED", .created = 1, .updated = FileDate(2026, 2, 28, 9, 59, 58)});
    const auto ids = [this] {
        std::vector<std::string> found;
        for (const auto& row : Rows("deleted-tickets.html", "deleted"))
            found.push_back(row[0]);
        return found;
    };
    // Index 0 is one day and index 3 one month, so the pages list tickets 1, then 1 to 3, by
    // last_updated descending.
    MainForm->dateCB->SetItemIndex(0);
    MainForm->WriteDeletedPage();
    EXPECT_EQ(ids(), std::vector<std::string>{Cell("1")});
    MainForm->dateCB->SetItemIndex(3);
    MainForm->WriteDeletedPage();
    EXPECT_EQ(ids(), (std::vector<std::string>{Cell("1"), Cell("2"), Cell("3")}));
    const auto rows = Rows("deleted-tickets.html", "deleted");
    // A deleted row has twelve cells. The exit cell is a dash, the creation date is cell 10, and
    // the last update is cell 11, shown with a four-digit year.
    ASSERT_EQ(rows[0].size(), 12U);
    EXPECT_EQ(rows[0][7], Cell("-"));
    EXPECT_EQ(rows[0][10], Cell("Undefined")) << "a creation date that is no date";
    EXPECT_EQ(rows[0][11], Cell("30/03/2026 10:00:00"));
}

// Totals worked through: pips are 30 + 30 + 0 × 5 + 1 − 1 + 50 − 20 = 90. There are four wins (1,
// 2, 8, 10), two losses (9, 11) and five break-evens. The percentage is 4 of 11, which is 36.36%.
TEST_F(TicketPagesTest, CompletedResultsDurationsAndTotals)
{
    // Each trade entered at 10:00 on a day of its own (the page lists the
    // latest entry first); the exit as (hour, minute) of that day, or no date.
    struct TCase {
        // The ticket before the loop sets its state, entry and exit times.
        TTicket ticket;
        int exitHour;
        // An exit hour below 0 stores 0 as the exit date, which the page shows as "Undefined" and
        // which gives a "0 Hours" duration.
        int exitMinute;
        const char* colour;
        const char* picture;
        int pips;
        const char* duration;
    };
    // The scale comes from the entry's decimals, 10000 here. Exit 1.23447 on a buy is −0.3 pips,
    // rounding to 0. Exit 1.23455 is +0.5, rounding to 1 for the buy and to −1 for the sell. Exit
    // 9:00 against entry 10:00 gives "-60 minutes".
    const TCase cases[] = {
        // A buy that gained: a little above 30 in binary, 30 pips.
        {{.id = 1, .tradeType = "BUY LIMIT ORDER", .exit = "1.2375"}, 10, 30, "#BCF6BB", "up.png", 30, "30 minutes"},
        // A sell that gained.
        {{.id = 2, .tradeType = "SELL MARKET ORDER", .entry = "1.2375", .exit = "1.2345"},
         13,
         30,
         "#BCF6BB",
         "up.png",
         30,
         "3.5 hours"},
        // Equal prices: break-even whatever the direction.
        {{.id = 3, .tradeType = "SELL STOP ORDER", .exit = "1.2345"}, 9, 0, "#DADAF0", "even.png", 0, "-60 minutes"},
        // 0.3 of a pip lost or won breaks even, buy or sell.
        {{.id = 4, .exit = "1.23447"}, -1, 0, "#DADAF0", "even.png", 0, "0 Hours"},
        {{.id = 5, .tradeType = "SELL MARKET ORDER", .exit = "1.23453"}, 10, 0, "#DADAF0", "even.png", 0, "0 minutes"},
        {{.id = 6, .exit = "1.23453"}, 10, 0, "#DADAF0", "even.png", 0, "0 minutes"},
        {{.id = 7, .tradeType = "SELL MARKET ORDER", .exit = "1.23447"}, 10, 0, "#DADAF0", "even.png", 0, "0 minutes"},
        // Half a pip is a whole one, away from zero: a win and a loss.
        {{.id = 8, .exit = "1.23455"}, 10, 0, "#BCF6BB", "up.png", 1, "0 minutes"},
        {{.id = 9, .tradeType = "SELL MARKET ORDER", .exit = "1.23455"}, 10, 0, "#FFD6D4", "down.png", -1, "0 minutes"},
        // A buy that gained 50 is 50, one that lost 20 at 2 places is -20.
        {{.id = 10, .entry = "1.0850", .exit = "1.0900"}, 10, 0, "#BCF6BB", "up.png", 50, "0 minutes"},
        {{.id = 11, .entry = "155.20", .exit = "155.00"}, 10, 0, "#FFD6D4", "down.png", -20, "0 minutes"},
    };
    for (const TCase& c : cases) {
        TTicket t = c.ticket;
        t.state = "COMPLETED";
        // Ticket id n enters on day 28 − n, so the page's newest-entry-first order matches the
        // table order.
        const int day = 28 - t.id;
        t.entered = FileDate(2026, 3, day, 10, 0, 0);
        t.exited = c.exitHour < 0 ? 0 : FileDate(2026, 3, day, c.exitHour, c.exitMinute, 0);
        Add(t);
    }
    MainForm->WriteCompletedPage();
    const auto rows = Rows("completed-tickets.html", "completed");
    ASSERT_EQ(rows.size(), std::size(cases));
    std::vector<std::string> starts;
    // Rows drops the "<TR" lines that carry the colour, so they are read again here. getline
    // splits on "\n" and leaves the "\r" on each line, hence the expected trailing "\r".
    std::istringstream lines(Read("completed-tickets.html").substr(Header("completed").size()));
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("<TR"))
            starts.push_back(line);
    ASSERT_EQ(starts.size(), std::size(cases));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.ticket.id);
        EXPECT_EQ(starts[i], std::string("<TR valign=center bgcolor='") + c.colour + "'>\r");
        // Completed rows have fifteen cells: entry date at 9, exit date at 10, duration at 11 and
        // the result picture with its pips at 14.
        ASSERT_EQ(rows[i].size(), 15U);
        EXPECT_EQ(rows[i][0], Cell(std::to_string(c.ticket.id)));
        EXPECT_EQ(rows[i][11], Cell(c.duration));
        EXPECT_EQ(rows[i][14], "<TD class='data' valign=center><table align=left border=0 cellpadding=0 "
                               "cellspacing=0><TR><TD><img border=0 src='" +
                                   Picture(c.picture) + "'></TD><TD width=40 class='data' align=right>" +
                                   std::to_string(c.pips) + "</TD></TR></table></TD>");
    }
    EXPECT_EQ(rows[0][9], Cell("27/03/2026 10:00:00"));
    EXPECT_EQ(rows[0][10], Cell("27/03/2026 10:30:00"));
    EXPECT_EQ(rows[3][10], Cell("Undefined"));
    // The labels are set by the same page write, from the pips each row showed.
    EXPECT_EQ(MainForm->totalLabel->Caption(), "90 pips");
    EXPECT_EQ(MainForm->winningLabel->Caption(), "4");
    EXPECT_EQ(MainForm->losingLabel->Caption(), "2");
    EXPECT_EQ(MainForm->breakLabel->Caption(), "5");
    EXPECT_EQ(MainForm->totalTradesLabel->Caption(), "11");
    EXPECT_EQ(MainForm->percentageLabel->Caption(), "36.36%");
    // The charts count each ticket as the page does.
    int charted = 0;
    // TicketResultPoints must count each ticket as the page does; its sum over the same cases
    // gives the page's 90.
    for (const TCase& c : cases)
        charted += TMainForm::TicketResultPoints(c.ticket.tradeType, c.ticket.entry, c.ticket.exit);
    EXPECT_EQ(charted, 90);
}

TEST_F(TicketPagesTest, ValuesAreEscapedAndAnUnopenablePageIsReported)
{
    Exec("update strategy_tbl set name='<b>&' where strategy_id=1");
    Add({.id = 1, .tradeType = "BUY <i>", .strategyName = "<b>&"});
    // The markup in the strategy name and trade type must reach the page escaped: "&" becomes
    // "&amp;", and "<" and ">" become "&lt;" and "&gt;".
    MainForm->WritePendingPage();
    const auto rows = Rows("pending-tickets.html", "pending");
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0][2], Cell("&lt;b&gt;&amp;"));
    EXPECT_NE(rows[0][4].find("align=center>BUY &lt;i&gt;</TD>"), std::string::npos);

    // A folder where the page should be: the message, no rows.
    std::filesystem::remove(folder / "live-tickets.html");
    // The browser leaves the page before a directory takes the file's name, so opening it for
    // writing fails.
    MainForm->liveBrowser->Navigate(AnsiString("about:blank"));
    // The failure shows a dialog ending in "Error opening: " and the path; the recorded dialogs
    // hold the caption and the text joined by "|".
    std::filesystem::create_directory(folder / "live-tickets.html");
    MainForm->WriteLivePage();
    ASSERT_FALSE(Dialogs().empty());
    EXPECT_TRUE(Dialogs().back().ends_with("|Error opening: " + Folder() + "live-tickets.html")) << Dialogs().back();
}

// --- Ticket download -----------------------------------------------------------------------------

std::string List(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    // Encodes the pairs in the command reply format through commandserver::PairList. Repeated keys
    // such as "t" stay in order, and the download handler walks them one by one.
    return commandserver::PairList(pairs);
}

// A listed ticket with every key; `without` drops one, `with` replaces one.
std::string ListedTicket(int id, const std::string& without = "",
                         const std::vector<std::pair<std::string, std::string>>& with = {})
{
    // Every value is text as the server sends it. Expiry comes in year-first form and creation in
    // day-first form. "NULL" and empty values stand for no date. "it's" is an exit price with an
    // apostrophe, which must be stored unchanged. Type "0" maps to PENDING.
    std::vector<std::pair<std::string, std::string>> fields = {
        {"beta_flag", "0"},
        {"trade_id", std::to_string(id)},
        {"type", "0"},
        {"currency_pair", "GBPUSD"},
        {"expiry_date", "2026-04-02 17:30:04"},
        {"trade_type", "SELL LIMIT ORDER"},
        {"entry_price", "1.5000"},
        {"target_price1", "1.4950"},
        {"target_price2", "1.4900"},
        {"target_price3", ""},
        {"stop_loss_price", "1.5050"},
        {"creation_date", "30/03/2026 8:00:00"},
        {"last_update", "NULL"},
        {"entry_date", ""},
        {"exit_date", "NULL"},
        {"exit_price", "it's"},
        {"strategy_id", "1"},
        {"strategy_name", "Trend Rider"},
        {"target_count", "2"},
        {"external_ticket_id", "0"},
        {"external_mt4_ticket_id", "12"},
        {"external_mt4_bar_id", "34"},
    };
    std::vector<std::pair<std::string, std::string>> kept;
    // A field named by without is left out. Values in with replace only keys already listed;
    // unlike Notice, no new key is ever added.
    for (auto& field : fields) {
        if (field.first == without)
            continue;
        for (const auto& [name, value] : with)
            if (name == field.first)
                field.second = value;
        kept.push_back(field);
    }
    return List(kept);
}

// Adds the pages-rebuilt record and readers for the stored rows and the status window's lines to
// the page fixture.
class TicketDownloadTest : public TicketPagesTest {
protected:
    void SetUp() override
    {
        TicketPagesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The form calls RebuildHook with each page name it rebuilds. The tests compare this list,
        // so clear it before the step being measured.
        MainForm->RebuildHook = [this](const char* what) { rebuilt.emplace_back(what); };
    }

    // One string per row, the selected columns joined by "|", ordered by ticket_id.
    std::vector<std::string> Stored(const char* fields = "ticket_id, state, strategy_name")
    {
        std::vector<std::string> rows;
        TQuery* query = MainForm->miscQuery;
        query->Close();
        query->SQL()->SetText(AnsiString("select ") + fields + " from ticket_tbl order by ticket_id");
        query->Open();
        // The loop reads every field with AsString, so integers, empty text and zeros all compare
        // as text.
        for (; !query->Eof(); query->Next()) {
            std::string row;
            for (int i = 0; i < query->FieldCount(); ++i)
                row += (i == 0 ? "" : "|") + std::string(query->Fields()->Fields(i)->AsString());
            rows.push_back(row);
        }
        query->Close();
        return rows;
    }

    std::vector<std::string> StatusLines()
    {
        std::vector<std::string> lines;
        for (int i = 0; i < StatusForm->messageEdit->Lines()->Count(); ++i)
            lines.push_back(StatusForm->messageEdit->Lines()->Strings(i));
        return lines;
    }

    std::vector<std::string> rebuilt;
};

// A reply with only "result" stores nothing, yet rebuilds all five views and marks the tickets as
// listed. The first download also writes an empty "Added Ticket" line before the final status
// line.
TEST_F(TicketDownloadTest, OnlyResultRebuildsThePagesAndReleasesTheWait)
{
    MainForm->CommandListAllTickets("LIST-ALL-TICKETS", List({{"result", "1"}}));
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(rebuilt, (std::vector<std::string>{"pending", "live", "cancelled", "completed", "performance"}));
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"--> Added Ticket:  -- Currency Pair: ",
                                                       "--> All Tickets Successfully Processed."}));
    EXPECT_TRUE(MainForm->ticketsListed);
    // A later complete list writes no progress lines.
    MainForm->CommandListAllTickets("LIST-ALL-TICKETS", List({{"t", ListedTicket(5)}, {"result", "1"}}));
    // The second complete list still stores ticket 5 but adds no status lines: progress lines
    // appear only until a list has completed.
    EXPECT_EQ(StatusLines().size(), 2U);
    EXPECT_EQ(Stored(), std::vector<std::string>{"5|PENDING|Trend Rider"});
}

// Ticket 3 arrives with type "3" and beta 1 and lacks external_mt4_bar_id.
TEST_F(TicketDownloadTest, EveryColumnAsReceived)
{
    MainForm->CommandListAllTickets(
        "LIST-ALL-TICKETS",
        List({{"t", ListedTicket(3, "external_mt4_bar_id", {{"type", "3"}, {"beta_flag", "1"}})}, {"result", "1"}}));
    // Type 3 stores as COMPLETED. Both date forms become file dates, and "NULL" and empty dates
    // become 0. The apostrophe survives in exit_price, and the missing bar id is stored as −1.
    EXPECT_EQ(Stored("ticket_id, currency_pair, state, trade_type, entry_price, target_price1, target_price2, "
                     "target_price3, stop_loss_price, expiry_date, creation_date, last_updated, entry_date, "
                     "exit_date, exit_price, strategy_id, strategy_name, target_count, external_ticket_id, "
                     "external_mt4_ticket_id, external_mt4_bar_id, beta_flag"),
              std::vector<std::string>{"3|GBPUSD|COMPLETED|SELL LIMIT ORDER|1.5000|1.4950|1.4900||1.5050|" +
                                       std::to_string(FileDate(2026, 4, 2, 17, 30, 4)) + "|" +
                                       std::to_string(FileDate(2026, 3, 30, 8, 0, 0)) +
                                       "|0|0|0|it's|1|Trend Rider|2|0|12|-1|1"});
    EXPECT_EQ(MainForm->countLabel->Caption(), "1");
}

TEST_F(TicketDownloadTest, TheWalkStopsAtResultOrAMissingKey)
{
    // "result" first: the tickets after it are not read.
    MainForm->CommandListAllTickets("LIST-ALL-TICKETS",
                                    List({{"result", "1"}, {"t", ListedTicket(1)}, {"t", ListedTicket(2)}}));
    // A "result" before any ticket ends the walk, so the tickets listed after it are never read.
    EXPECT_TRUE(Stored().empty());
    rebuilt.clear();
    // The tenth of twenty lacks its strategy name: nine stored, no rebuild.
    std::vector<std::pair<std::string, std::string>> pairs;
    // Ticket 10 lacks strategy_name. Tickets 1 to 9 are stored, the walk stops there, and no page
    // is rebuilt.
    for (int id = 1; id <= 20; ++id)
        pairs.emplace_back("t", ListedTicket(id, id == 10 ? "strategy_name" : ""));
    pairs.emplace_back("result", "1");
    // Cleared so the check below shows that an interrupted walk leaves the flag unset.
    MainForm->ticketsListed = false;
    MainForm->CommandListAllTickets("LIST-ALL-TICKETS", List(pairs));
    EXPECT_EQ(Stored().size(), 9U);
    EXPECT_TRUE(rebuilt.empty());
    EXPECT_FALSE(MainForm->ticketsListed);
    EXPECT_EQ(StatusLines().back(), "--> Added Ticket: 10 -- Currency Pair: GBPUSD");
}

TEST_F(TicketDownloadTest, DuplicatesUnknownTypesAndBareColumnsThatAreNoNumbers)
{
    // Ticket 8 arrives twice, and the second copy replaces the first. Ticket 9 has an unknown
    // type. Tickets 10 and 11 carry text that is not a number in integer columns.
    MainForm->CommandListAllTickets("LIST-ALL-TICKETS",
                                    List({{"t", ListedTicket(8)},
                                          {"t", ListedTicket(8, "", {{"strategy_name", "Second"}})},
                                          {"t", ListedTicket(9, "", {{"type", "4"}})},
                                          {"t", ListedTicket(10, "", {{"target_count", "2; drop table ticket_tbl"}})},
                                          {"t", ListedTicket(11, "", {{"strategy_id", "1 or 1=1"}})},
                                          {"result", "1"}}));
    // Only the replacing 8 and ticket 9 remain; the unknown type is stored as its bare number,
    // "4". The rows whose integer columns were not numbers are not stored.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"8|PENDING|Second", "9|4|Trend Rider"}));
    // The count label reads 3 although two rows remain, after the duplicate replaced its twin.
    EXPECT_EQ(MainForm->countLabel->Caption(), "3");
    // An unknown type raises this dialog but does not stop the walk; the list still completes.
    EXPECT_TRUE(Dialogs().back().ends_with("|CommandListAllTickets: Unkown ticket type")) << Dialogs().back();
    EXPECT_TRUE(MainForm->ticketsListed);
}

TEST_F(TicketDownloadTest, AThousandTicketsAreAllStoredAndAReplyWithoutResultIsIgnored)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int id = 1; id <= 1000; ++id)
        pairs.emplace_back("t", ListedTicket(id));
    pairs.emplace_back("result", "1");
    MainForm->CommandListAllTickets("LIST-ALL-TICKETS", List(pairs));
    EXPECT_EQ(Stored().size(), 1000U);
    // A thousand tickets in one reply are all stored without the application being told to end.
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(MainForm->ticketsListed);
    rebuilt.clear();
    // Without "result" the reply is ignored: nothing is stored and nothing is rebuilt.
    MainForm->CommandListAllTickets("LIST-ALL-TICKETS", List({{"t", ListedTicket(2000)}}));
    EXPECT_EQ(Stored().size(), 1000U);
    EXPECT_TRUE(rebuilt.empty());
}

TEST_F(TicketDownloadTest, TheRequestedDurationFollowsTheLastDownload)
{
    const TDateTime now = Now();
    // The duration fits whole 28-day spans plus one: 27 days back gives 1, 28 gives 2, and 365
    // gives 13 + 1 = 14. A future date gives 1. No stored date, text that is not a number, or the
    // value "1" all give 24.
    const std::pair<AnsiString, const char*> cases[] = {
        {"NULL", "24"},
        {IntToStr(DateTimeToFileDate(IncDay(now, -27))), "1"},
        {IntToStr(DateTimeToFileDate(IncDay(now, -28))), "2"},
        {IntToStr(DateTimeToFileDate(IncDay(now, -365))), "14"},
        {IntToStr(DateTimeToFileDate(IncDay(now, 3))), "1"},
        {"garbage", "24"},
        {"1", "24"},
    };
    for (const auto& [last, duration] : cases) {
        SCOPED_TRACE(last);
        // Each case starts from a store with one ticket and the given last refresh value, or none.
        Exec("delete from local_resource_tbl where resource_name='ticket_last_refresh_date'");
        if (last != "NULL")
            localDM->SetLocalResource("ticket_last_refresh_date", last);
        Add({.id = 1});
        // Bodies records every request body sent; the one at index seen is this call's.
        const std::size_t seen = Bodies().size();
        // Mode 1 sends a LIST-ALL-TICKETS request with the computed duration.
        MainForm->RequestAllTickets(1);
        ASSERT_GT(Bodies().size(), seen);
        EXPECT_TRUE(Bodies()[seen].ends_with("&command=LIST-ALL-TICKETS&duration=" + std::string(duration)))
            << Bodies()[seen];
        // The first download starts from an empty store and fresh pages.
        EXPECT_EQ(Stored().empty(), std::string(duration) == "24");
        // Every request stamps the refresh date with now, whatever the duration. Only duration 24
        // empties the store first, as the check above shows.
        EXPECT_EQ(localDM->GetLocalResource("ticket_last_refresh_date"), IntToStr(DateTimeToFileDate(now)));
        Exec("delete from ticket_tbl");
    }
    const std::size_t seen = Bodies().size();
    // Mode 0 neither sends a request nor touches the stored refresh date afterwards.
    MainForm->RequestAllTickets(0);
    EXPECT_EQ(Bodies().size(), seen) << "mode 0 sends nothing";
}

TEST_F(TicketDownloadTest, DeleteAllLocalTicketsAsksFirst)
{
    Add({.id = 1});
    // One ticket on each order page, written before the deletion.
    Add({.id = 2,
         .state = "LIVE",
         .updated = FileDate(2026, 3, 30, 8, 0, 0),
         .entered = FileDate(2026, 3, 30, 8, 0, 0)});
    Add({.id = 3, .state = "DELETED", .created = 1, .updated = FileDate(2026, 3, 30, 8, 0, 0)});
    Add({.id = 4,
         .state = "COMPLETED",
         .exit = "1.2395",
         .entered = FileDate(2026, 3, 30, 8, 0, 0),
         .exited = FileDate(2026, 3, 30, 9, 0, 0)});
    // Every order page starts with one row, and the completed buy from 1.2345 to 1.2395 shows 50
    // pips.
    const std::pair<const char*, const char*> pages[] = {{"pending-tickets.html", "pending"},
                                                         {"live-tickets.html", "live"},
                                                         {"deleted-tickets.html", "deleted"},
                                                         {"completed-tickets.html", "completed"}};
    MainForm->WritePendingPage();
    MainForm->WriteLivePage();
    MainForm->WriteDeletedPage();
    MainForm->WriteCompletedPage();
    for (const auto& [file, kind] : pages)
        EXPECT_EQ(Rows(file, kind).size(), 1U) << file;
    EXPECT_EQ(MainForm->totalLabel->Caption(), "50 pips");
    rebuilt.clear();
    localDM->SetLocalResource("ticket_last_refresh_date", "123");
    Exec("insert into automated_strategy_tbl (strategy_id, name) values (1, 'Feed')");
    // Counts rows with RecordCount on miscQuery and closes it again, so later statements start
    // from a closed query.
    const auto count = [](const char* table) {
        TQuery* query = MainForm->miscQuery;
        query->Close();
        query->SQL()->SetText(AnsiString("select * from ") + table);
        query->Open();
        const int n = query->RecordCount();
        query->Close();
        return n;
    };
    // Refusing the question leaves the tickets, the automated strategies, the refresh date and the
    // pages untouched.
    dialogs->Answer(IDNO);
    MainForm->DeleteAllLocalTickets1Click(nullptr);
    EXPECT_EQ(count("ticket_tbl"), 4);
    EXPECT_EQ(count("automated_strategy_tbl"), 1);
    EXPECT_EQ(localDM->GetLocalResource("ticket_last_refresh_date"), "123");
    EXPECT_TRUE(rebuilt.empty());
    // Accepting empties both tables and sets the refresh date to "NULL". All five views are
    // rebuilt, so the pages are bare headers and the totals return to zero.
    dialogs->Answer(IDYES);
    MainForm->DeleteAllLocalTickets1Click(nullptr);
    // The four pages are rewritten at once: no rows, no totals left.
    EXPECT_EQ(rebuilt, (std::vector<std::string>{"pending", "live", "cancelled", "completed", "performance"}));
    for (const auto& [file, kind] : pages)
        EXPECT_EQ(Read(file), Header(kind)) << file;
    EXPECT_EQ(MainForm->totalLabel->Caption(), "0 pips");
    EXPECT_EQ(MainForm->totalTradesLabel->Caption(), "0");
    EXPECT_EQ(count("ticket_tbl"), 0);
    EXPECT_EQ(count("automated_strategy_tbl"), 0);
    EXPECT_EQ(localDM->GetLocalResource("ticket_last_refresh_date"), "NULL");
    EXPECT_EQ(Dialogs().back(), "Delete Tickets From Local DB|Are you really sure you want to delete all tickets?");
}

// --- Ticket notices ------------------------------------------------------------------------------

std::string Notice(const std::string& idKey, int id, int state,
                   const std::vector<std::pair<std::string, std::string>>& extra = {})
{
    // An add notice, keyed by "trade", carries exit_date "NULL". An update notice, keyed by
    // "ticket_id", carries exit_price 1.2360 instead. Both name strategy 3, whose local beta flag
    // the stored row takes.
    std::vector<std::pair<std::string, std::string>> fields = {
        {"result", "0"},
        {idKey, std::to_string(id)},
        {"state", std::to_string(state)},
        {"currency_pair", "EURUSD"},
        {"expiry_date", "2/4/2026 17:30:04"},
        {"trade_type", "BUY MARKET ORDER"},
        {"entry", "1.2345"},
        {"target1", "1.2375"},
        {"target2", "1.2400"},
        {"target3", "1.2500"},
        {"sl", "1.2315"},
        {"entry_date", ""},
        {idKey == "trade" ? "exit_date" : "exit_price", idKey == "trade" ? "NULL" : "1.2360"},
        {"strategy_id", "3"},
        {"strategy_name", "Beta One"},
        {"target_count", "3"},
        {"external_ticket_id", "0"},
    };
    // A key of the list takes the value given; any other is added.
    for (const auto& field : extra) {
        // Keys already listed take the new value; other keys are appended at the end.
        const auto same = std::find_if(fields.begin(), fields.end(),
                                       [&field](const auto& listed) { return listed.first == field.first; });
        if (same != fields.end())
            same->second = field.second;
        else
            fields.push_back(field);
    }
    return List(fields);
}

// The window counts as shown, ticket sounds are on, and bringing the window to front is off. Each
// test can turn these off again.
class TicketNoticeTest : public TicketDownloadTest {
protected:
    void SetUp() override
    {
        TicketDownloadTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Without this the notices would take the minimised path and change the tray timer and the
        // chosen page.
        MainForm->windowShown = true;
        localDM->SetLocalResource("PlayTicketSound", "1");
        localDM->SetLocalResource("BringToFront", "0");
    }

    // Counts calls to play the message sound, the one a ticket notice plays.
    std::size_t MessageSounds()
    {
        return static_cast<std::size_t>(std::count(sounds->Calls().begin(), sounds->Calls().end(),
                                                   "play " + (folder / "sounds" / "message.wav").string()));
    }
};

TEST_F(TicketNoticeTest, AnAddedTicketReplacesItsRowAndIsAnnounced)
{
    MainForm->CreateChatPages();
    // Stored ticket 40 has another strategy name, so the notice's row must replace it rather than
    // sit beside it.
    Add({.id = 40, .strategyName = "Old"});
    MainForm->CommandAddTicket("ADD-TICKET", Notice("trade", 40, 0));
    // The notice's strategy name wins and beta_flag comes from local strategy 3. Missing
    // external_mt4 ids are stored as −1. Creation and update take now, and the "NULL" exit date is
    // stored as 0.
    EXPECT_EQ(Stored("ticket_id, state, strategy_name, beta_flag, external_mt4_ticket_id, external_mt4_bar_id, "
                     "creation_date, last_updated, exit_date"),
              std::vector<std::string>{"40|PENDING|Beta One|1|-1|-1|" + std::to_string(DateTimeToFileDate(Now())) +
                                       "|" + std::to_string(DateTimeToFileDate(Now())) + "|0"});
    // A pending ticket rebuilds only the pending page.
    EXPECT_EQ(rebuilt, std::vector<std::string>{"pending"});
    // The announcement names the strategy and calls it manual because external_ticket_id is 0.
    EXPECT_NE(Read("General_.html").find("New Pending Order: Beta One (Manual Strategy)"), std::string::npos);
    EXPECT_EQ(MessageSounds(), 1U);
    // An expert advisor's ticket (MT4 id 0 or more) stays silent.
    MainForm->CommandAddTicket("ADD-TICKET", Notice("trade", 41, 1, {{"external_mt4_ticket_id", "0"}}));
    // With external_mt4_ticket_id 0 no sound plays; state 1 rebuilds the live page.
    EXPECT_EQ(MessageSounds(), 1U);
    EXPECT_EQ(rebuilt.back(), "live");
}

TEST_F(TicketNoticeTest, StatesWithoutAnAnnouncementAndUnknownOnes)
{
    MainForm->CreateChatPages();
    const std::string before = Read("Trading_Signals.html");
    // States 2 and 3 store DELETED and COMPLETED, add nothing to the signals room and rebuild no
    // page.
    for (int state : {2, 3}) {
        MainForm->CommandAddTicket("ADD-TICKET", Notice("trade", 50 + state, state));
        EXPECT_EQ(Read("Trading_Signals.html"), before) << state;
    }
    EXPECT_TRUE(rebuilt.empty());
    // Unknown state 7 is stored as the bare number, with a dialog.
    MainForm->CommandAddTicket("ADD-TICKET", Notice("trade", 57, 7));
    EXPECT_TRUE(Dialogs().back().ends_with("|CommandAddTicket: Unkown ticket type"));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"52|DELETED|Beta One", "53|COMPLETED|Beta One", "57|7|Beta One"}));
    // The update's twin messages: the conversion, then the template.
    const std::size_t shown = Dialogs().size();
    // An unknown state on an update raises two dialogs, one spelled "Unknown" and one "Unkown".
    MainForm->CommandUpdateTicket("UPDATE-TICKET", Notice("ticket_id", 57, 9));
    ASSERT_EQ(Dialogs().size(), shown + 2);
    EXPECT_TRUE(Dialogs()[shown].ends_with("|CommandUpdateTicket: Unknown ticket type"));
    EXPECT_TRUE(Dialogs()[shown + 1].ends_with("|CommandUpdateTicket: Unkown ticket type"));
    // Without "result": the message, nothing stored.
    MainForm->CommandAddTicket("ADD-TICKET", "");
    // An empty reply lacks "result"; the handler reports it and stores nothing.
    EXPECT_TRUE(Dialogs().back().ends_with("|add ticket result not provided: "));
}

TEST_F(TicketNoticeTest, UpdatesKeepTheExitDateUnlessSentAndUnknownIdsChangeNothing)
{
    const std::int32_t exited = FileDate(2026, 3, 30, 12, 0, 0);
    Add({.id = 60, .state = "LIVE", .exited = exited});
    // The update notice carries no exit_date, so the stored exit date stays.
    MainForm->CommandUpdateTicket("UPDATE-TICKET", Notice("ticket_id", 60, 3));
    EXPECT_EQ(Stored("ticket_id, state, exit_price, exit_date"),
              std::vector<std::string>{"60|COMPLETED|1.2360|" + std::to_string(exited)});
    // An update rebuilds the four order pages, never the performance view, and plays the sound.
    EXPECT_EQ(rebuilt, (std::vector<std::string>{"pending", "live", "cancelled", "completed"}));
    EXPECT_EQ(MessageSounds(), 1U);
    // A sent exit_date in day-first form replaces the stored one.
    MainForm->CommandUpdateTicket("UPDATE-TICKET", Notice("ticket_id", 60, 3, {{"exit_date", "31/3/2026 9:00:00"}}));
    EXPECT_EQ(Stored("exit_date"), std::vector<std::string>{std::to_string(FileDate(2026, 3, 31, 9, 0, 0))});
    // An id not stored: no row, no sound, still four rebuilt pages.
    rebuilt.clear();
    // An unknown id inserts nothing, yet still plays the sound and rebuilds four pages. Later
    // tests use this to force a full refresh.
    MainForm->CommandUpdateTicket("UPDATE-TICKET", Notice("ticket_id", 61, 1));
    EXPECT_EQ(Stored("ticket_id"), std::vector<std::string>{"60"});
    EXPECT_EQ(MessageSounds(), 2U);
    EXPECT_EQ(rebuilt.size(), 4U);
}

TEST_F(TicketNoticeTest, WhileMinimisedTheTwinsCallForAttentionDifferently)
{
    // Notices arrive only for a logged-in user.
    MainForm->loggedIn = true;
    // Minimised: the window is not shown, and a chat room other than the first and a tab other
    // than the first are chosen.
    MainForm->windowShown = false;
    MainForm->topicEdit->SetItemIndex(2);
    MainForm->PagesControl->SetActivePageIndex(3);
    MainForm->trayTimer->SetEnabled(true);
    // An add notice stops the tray blinking and switches to the first room and the first tab.
    MainForm->CommandAddTicket("ADD-TICKET", Notice("trade", 70, 2));
    EXPECT_FALSE(MainForm->trayTimer->Enabled());
    EXPECT_EQ(MainForm->topicEdit->ItemIndex(), 0);
    EXPECT_EQ(MainForm->PagesControl->GetActivePageIndex(), 0);
    // An update notice starts the tray timer blinking. With BringToFront 0 the window stays
    // hidden.
    MainForm->CommandUpdateTicket("UPDATE-TICKET", Notice("ticket_id", 70, 2));
    EXPECT_TRUE(MainForm->trayTimer->Enabled());
    EXPECT_FALSE(MainForm->windowShown) << "BringToFront 0";
    // Absent or no number: 0, and the handler goes on.
    Exec("delete from local_resource_tbl where resource_name='PlayTicketSound'");
    // With no PlayTicketSound resource and BringToFront not a number, both read as 0: no sound, no
    // restore, and no exception.
    localDM->SetLocalResource("BringToFront", "yes");
    EXPECT_NO_THROW(MainForm->CommandAddTicket("ADD-TICKET", Notice("trade", 71, 2)));
    EXPECT_EQ(MessageSounds(), 2U);
    // BringToFront 1 restores the window on a notice.
    localDM->SetLocalResource("BringToFront", "1");
    MainForm->CommandAddTicket("ADD-TICKET", Notice("trade", 72, 2));
    EXPECT_TRUE(MainForm->windowShown) << "restored from the tray";
    MainForm->loggedIn = false;
}

// The window the program minimised into the tray, brought back from outside
// (the desktop's restore: wmctrl -a, a pager, a task list) is shown as the
// tray icon's double click shows it: a ticket notice then leaves the page
// and the room the user chose, and the tray icon does not blink.
TEST_F(TicketNoticeTest, ANoticeAfterTheDesktopRestoredTheWindowFromTheTrayLeavesThePage)
{
    MainForm->loggedIn = true;
    MainForm->windowShown = false;
    MainForm->Show();
    Application->ProcessMessages();
    // Minimising the shown window hides it into the tray, as the assertions check.
    MainForm->SetWindowState(wsMinimized);
    Application->ProcessMessages();
    ASSERT_FALSE(MainForm->Visible()) << "hidden in the tray";
    ASSERT_FALSE(MainForm->windowShown);
    // A restore sent from outside the program must leave the form visible and marked as shown, so
    // later notices take the shown path.
    PostMessageA(MainForm->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    Application->ProcessMessages();
    EXPECT_TRUE(MainForm->Visible());
    EXPECT_TRUE(MainForm->windowShown);
    MainForm->topicEdit->SetItemIndex(2);
    MainForm->PagesControl->SetActivePageIndex(2);
    ASSERT_EQ(MainForm->topicEdit->ItemIndex(), 2);
    MainForm->CommandAddTicket("ADD-TICKET", Notice("trade", 90, 2));
    MainForm->CommandUpdateTicket("UPDATE-TICKET", Notice("ticket_id", 90, 2));
    EXPECT_EQ(MainForm->topicEdit->ItemIndex(), 2);
    EXPECT_EQ(MainForm->PagesControl->GetActivePageIndex(), 2);
    EXPECT_FALSE(MainForm->trayTimer->Enabled());
    MainForm->loggedIn = false;
}

TEST_F(TicketNoticeTest, AFailedInsertKeepsTheOldRow)
{
    Add({.id = 80, .strategyName = "Kept"});
    // The trigger aborts every insert into ticket_tbl, so the notice's insert throws.
    Exec("create trigger refuse_insert before insert on ticket_tbl begin select raise(abort, 'refused'); end");
    // The throw reaches the caller, and stored ticket 80 must remain as it was.
    EXPECT_ANY_THROW(MainForm->CommandAddTicket("ADD-TICKET", Notice("trade", 80, 0)));
    Exec("drop trigger refuse_insert");
    EXPECT_EQ(Stored(), std::vector<std::string>{"80|PENDING|Kept"});
    // A strategy missing locally: beta_flag 0.
    MainForm->CommandAddTicket("ADD-TICKET", Notice("trade", 81, 2));
    // Ticket 81 took beta 1 from strategy 3. Once that strategy row is gone, ticket 82 gets 0.
    Exec("delete from strategy_tbl where strategy_id=3");
    MainForm->CommandAddTicket("ADD-TICKET", Notice("trade", 82, 2));
    EXPECT_EQ(Stored("ticket_id, beta_flag"), (std::vector<std::string>{"80|0", "81|1", "82|0"}));
}

// A notice brings each page it touches up to date with its one ticket:
// after every run of notices the four pages and the completed totals are
// what a whole rebuild writes, byte for byte (the rows, their order among
// equal times, the filters, the durations), also after the ticket list,
// the selectors or the clock changed under them.
TEST_F(TicketNoticeTest, EveryPageANoticeTouchesIsWhatAWholeRebuildWrites)
{
    // Several tickets share this expiry so the order among equal times is tested.
    const std::int32_t expiry = FileDate(2026, 4, 2, 17, 30, 4);
    // Measured from the clock at the moment of each call, so tickets set up later follow a clock
    // the runs move.
    const auto daysAgo = [](int days) { return DateTimeToFileDate(IncDay(Now(), -days)); };
    // Tickets 10 to 13 are live, 20 to 22 deleted and 30 to 33 completed, at different ages. This
    // lets the week and month bounds and the strategy filters decide which rows each page shows.
    const TTicket stored[] = {
        {.id = 1, .expiry = expiry},
        {.id = 2, .strategyId = 2, .strategyName = "Say \"when\"", .expiry = expiry},
        {.id = 3, .expiry = FileDate(2026, 4, 1, 9, 0, 0)},
        {.id = 4, .strategyId = 3, .strategyName = "Beta One", .beta = 1, .expiry = expiry},
        {.id = 5, .strategyId = 4, .strategyName = "Retired", .expiry = expiry},
        {.id = 10, .state = "LIVE", .expiry = expiry, .entered = daysAgo(1)},
        {.id = 11, .state = "LIVE", .strategyId = 2, .expiry = expiry, .entered = daysAgo(1)},
        {.id = 12, .state = "LIVE", .tradeType = "SELL MARKET ORDER", .entered = daysAgo(2)},
        {.id = 13, .state = "LIVE", .strategyId = 2, .entered = daysAgo(3)},
        {.id = 20, .state = "DELETED", .updated = daysAgo(1)},
        {.id = 21, .state = "DELETED", .strategyId = 2, .updated = daysAgo(6)},
        {.id = 22, .state = "DELETED", .updated = daysAgo(8)},
        {.id = 30, .state = "COMPLETED", .exit = "1.2375", .entered = daysAgo(2), .exited = daysAgo(1)},
        {.id = 31, .state = "COMPLETED", .exit = "1.2300", .entered = daysAgo(10), .exited = daysAgo(9)},
        {.id = 32, .state = "COMPLETED", .exit = "1.2400", .entered = daysAgo(40), .exited = daysAgo(39)},
        {.id = 33, .state = "COMPLETED", .exit = "1.2345", .entered = daysAgo(29), .exited = daysAgo(28)},
    };
    for (const TTicket& ticket : stored)
        Add(ticket);
    // Fills the strategy boxes so the run that chooses "Trend Rider" can find it by name.
    MainForm->FillStrategyComboBoxes();
    const std::vector<std::pair<std::string, std::string>> trendRider = {{"strategy_id", "1"},
                                                                         {"strategy_name", "Trend Rider"}};
    // Puts strategy 1 in front of the extra fields; Notice replaces the listed strategy keys with
    // them.
    const auto with = [&trendRider](std::vector<std::pair<std::string, std::string>> more) {
        more.insert(more.begin(), trendRider.begin(), trendRider.end());
        return more;
    };
    const auto add = [](int id, int state, const std::vector<std::pair<std::string, std::string>>& extra) {
        MainForm->CommandAddTicket("ADD-TICKET", Notice("trade", id, state, extra));
    };
    const auto update = [](int id, int state, const std::vector<std::pair<std::string, std::string>>& extra) {
        MainForm->CommandUpdateTicket("UPDATE-TICKET", Notice("ticket_id", id, state, extra));
    };
    TsuiComboBox* const strategies[] = {MainForm->pendingStrategyCB, MainForm->liveStrategyCB,
                                        MainForm->cancelledStrategyCB, MainForm->completedStrategyCB};
    // Each run sends notices. Afterwards the pages and totals they left must equal what writing
    // all four pages again produces.
    const struct {
        const char* what;
        std::function<void()> notices;
    } runs[] = {
        {"a pending ticket added after those of its expiry time",
         [&] {
             // Ticket 6 shares the expiry of tickets 1, 2, 4 and 5, and ticket 7 that of ticket 3,
             // so both must fall in place by ticket number.
             add(6, 0, trendRider);
             add(7, 0, with({{"expiry_date", "1/4/2026 9:00:00"}}));
         }},
        {"an added ticket replaces a stored one of another state, on every page after the next update",
         [&] {
             // Ticket 30 is stored as completed; adding it as live replaces that row. Only the
             // live page rebuilds at once, and the update of unknown id 999 then rebuilds all
             // four.
             add(30, 1, trendRider);
             update(999, 0, trendRider);
         }},
        {"updates move tickets between the pages, among equal times by ticket number",
         [&] {
             // Pending to live, live to deleted, and live to completed. The completed ones get
             // entry dates and exits with a gain and a break-even, which change the totals.
             update(1, 1, trendRider);
             update(10, 2, trendRider);
             update(11, 3, with({{"entry_date", "30/3/2026 10:00:00"}, {"exit_price", "1.2300"}}));
             update(12, 3, with({{"entry_date", "31/3/2026 9:00:00"}, {"exit_price", "1.2345"}}));
         }},
        {"a ticket leaves the pages for a beta or retired strategy, or an unknown state",
         [&] {
             // The beta strategy, the retired one and unknown state 7 each take a ticket off every
             // page it was on.
             update(3, 0, {{"strategy_id", "3"}, {"strategy_name", "Beta One"}});
             update(13, 1, {{"strategy_id", "4"}, {"strategy_name", "Retired"}});
             update(20, 7, trendRider);
         }},
        {"one strategy chosen on every tab",
         [&] {
             for (TsuiComboBox* box : strategies)
                 box->SetItemIndex(box->Items()->IndexOf("Trend Rider"));
             // The pages are written after the choice, so each run starts from pages filtered to
             // "Trend Rider".
             MainForm->WritePendingPage();
             MainForm->WriteLivePage();
             MainForm->WriteDeletedPage();
             MainForm->WriteCompletedPage();
             add(8, 0, {{"strategy_id", "2"}, {"strategy_name", "Say \"when\""}});
             update(2, 1, {{"strategy_id", "2"}, {"strategy_name", "Say \"when\""}});
             update(7, 2, trendRider);
         }},
        {"every strategy chosen again, without a rebuild",
         [&] {
             // The boxes return to every strategy with no page written, so the update's pages must
             // follow the new choice.
             for (TsuiComboBox* box : strategies)
                 box->SetItemIndex(0);
             update(6, 1, trendRider);
         }},
        {"three days on: the durations leave older tickets behind",
         [&] {
             // Three days later the week and month bounds leave some tickets behind; the update
             // must drop them as a rebuild would.
             SetLocalNow(EncodeDateTime(2026, 4, 3, 10, 0, 0, 0));
             update(8, 2, trendRider);
         }},
        {"a ticket and a strategy changed in the store by other hands",
         [&] {
             // The name and the status change in the store behind the form's back. The unknown-id
             // update then makes the pages reflect them.
             Exec("update ticket_tbl set strategy_name='Renamed' where ticket_id=2");
             Exec("update strategy_tbl set status=0 where strategy_id=2");
             update(999, 0, trendRider);
         }},
        {"the clock set back: older tickets are within the durations again",
         [&] {
             // With the clock moved back, tickets outside the bounds fall inside again.
             SetLocalNow(EncodeDateTime(2026, 3, 20, 10, 0, 0, 0));
             update(999, 0, trendRider);
         }},
    };
    // The four pages as bytes and the six completed labels, in a fixed order for comparison.
    const auto shown = [this] {
        return std::vector<std::string>{Read("pending-tickets.html"),          Read("live-tickets.html"),
                                        Read("deleted-tickets.html"),          Read("completed-tickets.html"),
                                        MainForm->totalLabel->Caption(),       MainForm->winningLabel->Caption(),
                                        MainForm->losingLabel->Caption(),      MainForm->breakLabel->Caption(),
                                        MainForm->totalTradesLabel->Caption(), MainForm->percentageLabel->Caption()};
    };
    // The pages as the ticket download leaves them.
    MainForm->CommandListAllTickets("LIST-ALL-TICKETS", List({{"result", "1"}}));
    // The download reply with only "result" is sent first, so the runs start from fully rebuilt
    // pages.
    for (const auto& run : runs) {
        run.notices();
        const std::vector<std::string> updated = shown();
        // Rewriting after the snapshot gives the whole rebuild to compare against.
        MainForm->WritePendingPage();
        MainForm->WriteLivePage();
        MainForm->WriteDeletedPage();
        MainForm->WriteCompletedPage();
        EXPECT_EQ(updated, shown()) << run.what;
    }
    // Every page still lists tickets at the end.
    for (const char* kind : {"pending", "live", "deleted", "completed"})
        EXPECT_FALSE(Rows(std::string(kind) + "-tickets.html", kind).empty()) << kind;
}

// The Pending Orders tab shown, scrolled down a long page: an update that
// changes a row in its middle, and not its length, shows what a whole
// rebuild shows, where the user left the page.
TEST_F(TicketNoticeTest, TheShownPageShowsAChangedRowWhereTheUserLeftIt)
{
    const TDateTime first = EncodeDateTime(2026, 4, 1, 0, 0, 0, 0);
    // 450 pending tickets, one minute apart in expiry, make a page longer than 256 KiB.
    for (int id = 1; id <= 450; ++id)
        Add({.id = id, .expiry = DateTimeToFileDate(IncMinute(first, id))});
    MainForm->loggedIn = true;
    MainForm->Show();
    // Tab index 1 shows the pending browser, which must be loaded and scrollable.
    MainForm->PagesControl->SetActivePageIndex(1);
    MainForm->CommandListAllTickets("LIST-ALL-TICKETS", List({{"result", "1"}}));
    Application->ProcessMessages();
    TCppWebBrowser* browser = MainForm->pendingBrowser;
    // The view is scrolled well down; the position must survive the update.
    browser->ScrollTo(0, 3000);
    ASSERT_EQ(browser->ScrollTop(), 3000);
    // Selecting all and reading the text gives what the browser shows, after pending messages are
    // handled.
    const auto shownText = [browser] {
        Application->ProcessMessages();
        browser->SelectAll();
        return WideToAnsi(browser->SelectedText());
    };
    const std::string before = shownText();
    // Target 1 goes from 1.2375 to 1.2390, the same length, and its pips from 30 to 45, still two
    // digits. The expiry is the ticket's own, so the row keeps its place and the file keeps its
    // length.
    MainForm->CommandUpdateTicket("UPDATE-TICKET",
                                  Notice("ticket_id", 225, 0,
                                         {{"strategy_id", "1"},
                                          {"strategy_name", "Trend Rider"},
                                          {"expiry_date", FormatDateTime("d/m/yyyy h:nn:ss", IncMinute(first, 225))},
                                          {"target1", "1.2390"},
                                          {"target2", ""},
                                          {"target3", ""},
                                          {"target_count", "1"}}));
    // The page is long: the browser reads again only pieces of a file it
    // read before.
    ASSERT_GT(Read("pending-tickets.html").size(), 256U * 1024);
    const std::string updated = shownText();
    EXPECT_TRUE(updated != before) << "the change shows";
    EXPECT_NE(updated.find("1.2390"), std::string::npos);
    // The scroll position is unchanged by the reload.
    EXPECT_EQ(browser->ScrollTop(), 3000);
    MainForm->WritePendingPage();
    EXPECT_TRUE(updated == shownText()) << "as a whole rebuild shows it";
    MainForm->loggedIn = false;
}

// Tickets of one time are listed by number, whatever order they were stored
// in, and a ticket a notice changes keeps its place among them.
TEST_F(TicketNoticeTest, TicketsOfOneTimeKeepTheirOrderAcrossANotice)
{
    const std::int32_t expiry = FileDate(2026, 4, 2, 17, 30, 4);
    // Four tickets with one expiry are inserted out of numeric order; ticket 1 is earlier and
    // ticket 8 later.
    for (const int id : {5, 3, 9, 7})
        Add({.id = id, .expiry = expiry});
    Add({.id = 1, .expiry = FileDate(2026, 4, 1, 9, 0, 0)});
    Add({.id = 8, .expiry = FileDate(2026, 4, 3, 9, 0, 0)});
    const auto ids = [this] {
        std::vector<std::string> found;
        for (const auto& row : Rows("pending-tickets.html", "pending"))
            found.push_back(row[0]);
        return found;
    };
    // Expiry descending puts 8 first and 1 last, with 3, 5, 7 and 9 in numeric order between them.
    const std::vector<std::string> listed = {Cell("8"), Cell("3"), Cell("5"), Cell("7"), Cell("9"), Cell("1")};
    MainForm->CommandListAllTickets("LIST-ALL-TICKETS", List({{"result", "1"}}));
    EXPECT_EQ(ids(), listed);
    // Updating 5 and then 3 with the same expiry must leave both in their numeric places.
    for (const char* id : {"5", "3"})
        MainForm->CommandUpdateTicket("UPDATE-TICKET", Notice("ticket_id", std::stoi(id), 0,
                                                              {{"strategy_id", "1"},
                                                               {"strategy_name", "Trend Rider"},
                                                               {"expiry_date", "2/4/2026 17:30:04"},
                                                               {"target1", "1.2390"}}));
    const std::string updated = Read("pending-tickets.html");
    EXPECT_EQ(ids(), listed);
    // Row 1 is ticket 3; cell 6 is its target 1.
    EXPECT_EQ(Rows("pending-tickets.html", "pending")[1][6], Cell("1.2390"));
    MainForm->WritePendingPage();
    // The incremental page must equal a full rewrite byte for byte.
    EXPECT_TRUE(updated == Read("pending-tickets.html")) << "as a whole rebuild writes it";
}

// --- Announcements in the chat rooms -------------------------------------------------------------

class TicketAnnouncementTest : public TicketDownloadTest {
protected:
    // Creates the room pages, records each room's starting bytes, and replaces the four order
    // templates with a small one, so only the filled placeholders differ.
    void SetUp() override
    {
        TicketDownloadTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Must come before reading the heads; Added returns what grew after these bytes.
        MainForm->CreateChatPages();
        for (const char* room : kRooms)
            heads.push_back(Read(room));
        // A small template of our own, in both line-end styles.
        for (const char* name : {"pending", "live", "deleted", "completed"})
            Write(std::string("resources/") + name + "-order-template.html", kTemplate);
    }

    void Write(const std::string& file, const std::string& text)
    {
        std::ofstream out(folder / file, std::ios::binary | std::ios::trunc);
        out << text;
    }

    // What each room page gained.
    std::vector<std::string> Added()
    {
        // Each room's bytes past its recorded head, in the order of kRooms.
        std::vector<std::string> added;
        for (std::size_t i = 0; i < std::size(kRooms); ++i)
            added.push_back(Read(kRooms[i]).substr(heads[i].size()));
        return added;
    }

    // The room pages the program writes, in the order the tests expect; index 0 is the signals
    // room.
    static constexpr const char* kRooms[] = {"Trading_Signals.html", "General_.html", "Fundamentals_News.html",
                                             "Technical_Analysis.html"};
    // The first line ends in CR LF and the others in LF only. The filled result has CR LF on every
    // line, which shows the filler rewrites the line ends.
    static constexpr const char* kTemplate =
        "<P>$$strategy_name$$|$$method$$|$$currency_pair$$|$$trade$$|$$trade_type$$|$$order_type$$</P>\r\n"
        "<P>$$ep$$|$$sl$$|$$tp1$$|$$tp2$$|$$tp3$$|$$exit_price$$</P>\n<P>$$expiry$$|$$last_update$$</P>\n";
    std::vector<std::string> heads;
};

TEST_F(TicketAnnouncementTest, EveryRoomGetsTheFilledTemplate)
{
    // The name carries markup and a placeholder. external 3 marks the ticket automated and targets
    // 2 hides target 3.
    Add({.id = 5,
         .state = "LIVE",
         .target2 = "1.2400",
         .targets = 2,
         .strategyName = "A&B <x> $$ep$$",
         .external = 3,
         .expiry = FileDate(2026, 4, 2, 17, 30, 4)});
    MainForm->WriteTicketPage(5, "resources\\live-order-template.html");
    // The name is escaped, and its "$$ep$$" comes out as the entry price. target 3 shows "-", the
    // empty exit stays empty, and last_updated 0 reads "Undefined".
    const std::string expected = "<P>A&amp;B &lt;x&gt; 1.2345|Automated Strategy|EURUSD|5|BUY MARKET ORDER|LIVE</P>\r\n"
                                 "<P>1.2345|1.2315|1.2375|1.2400|-|</P>\r\n<P>02/04/2026 17:30:04|Undefined</P>\r\n";
    EXPECT_EQ(Added(), std::vector<std::string>(std::size(kRooms), expected));
    // An announcement starts the chat timer and shows the flicker panel.
    EXPECT_TRUE(MainForm->chatTimer->Enabled());
    EXPECT_TRUE(MainForm->flickerPanel->Visible());
    // Again: appended once more.
    MainForm->WriteTicketPage(5, "resources\\live-order-template.html");
    // Writing the same ticket again appends a second copy; nothing is replaced.
    EXPECT_EQ(Added()[1], expected + expected);
}

TEST_F(TicketAnnouncementTest, CompletedColours)
{
    // marks gives the expected colour of targets 1 to 3 and of the exit, in that order: g for
    // green, r for red.
    struct TCase {
        const char* tradeType;
        const char* exit;
        const char* marks;  // tp1 tp2 tp3 exit: g or r
    };
    // Targets 1.2375, 1.2400, 1.2500 from an entry at 1.2345.
    const TCase cases[] = {
        {"BUY MARKET ORDER", "1.2375", "grrg"},
        {"BUY MARKET ORDER", "1.2345", "rrrr"},
        {"LONG (buy)", "1.2450", "ggrg"},
        {"long (buy)", "1.2450", "rrgr"},
        {"SELL MARKET ORDER", "1.2375",
         "ggg"
         "r"},
        {"SELL MARKET ORDER", "", "rrrr"},
    };
    // A buy exit at target 1 marks it and the exit green; an exit at the entry is all red. "LONG
    // (buy)" counts as a buy but "long (buy)" does not, so the direction test is case-sensitive. A
    // sell with no exit is all red.
    int id = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.tradeType) + " " + c.exit);
        ++id;
        // Each case is a new completed ticket with three targets and the case's direction and
        // exit.
        Add({.id = id,
             .state = "COMPLETED",
             .tradeType = c.tradeType,
             .target2 = "1.2400",
             .target3 = "1.2500",
             .exit = c.exit,
             .targets = 3});
        // Only what this case appended to the signals room is examined.
        const std::size_t before = Added()[0].size();
        MainForm->WriteTicketPage(id, "resources\\completed-order-template.html");
        const std::string added = Added()[0].substr(before);
        const std::string prices[] = {"1.2375", "1.2400", "1.2500", c.exit};
        std::string line = "<P>1.2345|1.2315";
        // Entry and stop stay plain; each target and the exit are wrapped in bold with their
        // colour.
        for (int i = 0; i < 4; ++i)
            line += std::string("|<B><font color='") + (c.marks[i] == 'g' ? "green" : "red") + "'>" + prices[i] +
                    "</font></B>";
        EXPECT_NE(added.find(line + "</P>\r\n"), std::string::npos) << added;
    }
    // The branch goes by the exact path: another case fills the plain way.
    Write("resources/Completed-order-template.html", kTemplate);
    const std::size_t before = Added()[0].size();
    // The colouring is chosen by the exact template path; this capitalised path fills the plain
    // way with uncoloured prices.
    MainForm->WriteTicketPage(1, "resources\\Completed-order-template.html");
    EXPECT_NE(Added()[0].substr(before).find("<P>1.2345|1.2315|1.2375|1.2400|1.2500|1.2375</P>"), std::string::npos);
}

// A completed ticket shows only the targets it had: those beyond its count
// read "-" without a mark (as on the live and pending cards), even when the
// columns hold prices; the ones it had keep their figure and colour.
TEST_F(TicketAnnouncementTest, CompletedTargetsBeyondTheCountShowADashWithoutColour)
{
    struct TCase {
        int targets;
        const char* cells;  // tp1|tp2|tp3
    };
    // A buy from 1.2345 that left at 1.2450: targets 1.2375 and 1.2400 met,
    // 1.2500 missed.
    const TCase cases[] = {
        {1, "<B><font color='green'>1.2375</font></B>|-|-"},
        {2, "<B><font color='green'>1.2375</font></B>|<B><font color='green'>1.2400</font></B>|-"},
        {3, "<B><font color='green'>1.2375</font></B>|<B><font color='green'>1.2400</font></B>|"
            "<B><font color='red'>1.2500</font></B>"},
    };
    // One ticket per target count, all buys exiting at 1.2450 with the same three target prices
    // stored.
    int id = 100;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.targets);
        ++id;
        Add({.id = id,
             .state = "COMPLETED",
             .target2 = "1.2400",
             .target3 = "1.2500",
             .exit = "1.2450",
             .targets = c.targets});
        const std::size_t before = Added()[0].size();
        MainForm->WriteTicketPage(id, "resources\\completed-order-template.html");
        const std::string added = Added()[0].substr(before);
        // Targets within the count are coloured by whether 1.2450 reached them; those beyond it
        // read a bare "-". The gaining exit stays green.
        EXPECT_NE(added.find(std::string("<P>1.2345|1.2315|") + c.cells +
                             "|<B><font color='green'>1.2450</font></B></P>\r\n"),
                  std::string::npos)
            << added;
    }
    // The shipped card: a ticket with one target whose other two columns hold
    // prices shows "-" for them and no red at all.
    std::filesystem::copy_file(std::filesystem::path(MG_RESOURCES_DIR) / "completed-order-template.html",
                               folder / "resources" / "completed-order-template.html",
                               std::filesystem::copy_options::overwrite_existing);
    // The shipped completed card, copied over the small template, must also dash targets 2 and 3
    // of ticket 101 and show no red.
    const std::size_t before = Added()[0].size();
    MainForm->WriteTicketPage(101, "resources\\completed-order-template.html");
    const std::string card = Added()[0].substr(before);
    EXPECT_NE(card.find("<TD>Target 2</TD><TD>-</TD>"), std::string::npos) << card;
    EXPECT_NE(card.find("<TD>Target 3</TD><TD>-</TD>"), std::string::npos) << card;
    EXPECT_EQ(card.find("red"), std::string::npos) << card;
}

TEST_F(TicketAnnouncementTest, NothingForUnknownTicketsBarIdsOrUnreadableTemplates)
{
    // Ticket 99 is not stored, so nothing is written.
    MainForm->WriteTicketPage(99, "resources\\pending-order-template.html");
    Add({.id = 1});
    // A bar id other than −1 suppresses the announcement.
    Exec("update ticket_tbl set external_mt4_bar_id=5");
    MainForm->WriteTicketPage(1, "resources\\pending-order-template.html");
    std::filesystem::remove(folder / "resources" / "deleted-order-template.html");
    Exec("update ticket_tbl set external_mt4_bar_id=-1");
    // With the bar id back to −1, the missing template file still writes nothing.
    MainForm->WriteTicketPage(1, "resources\\deleted-order-template.html");
    // None of the three attempts reached any room, and the chat timer stayed off.
    EXPECT_EQ(Added(), std::vector<std::string>(std::size(kRooms), ""));
    EXPECT_FALSE(MainForm->chatTimer->Enabled());
}

TEST_F(TicketAnnouncementTest, NoRoomsAndAnUnopenablePage)
{
    Add({.id = 1});
    // A room page that is a folder: the message, later rooms get nothing.
    std::filesystem::remove(folder / "Fundamentals_News.html");
    // The third room's page is replaced by a directory, so opening it fails.
    std::filesystem::create_directory(folder / "Fundamentals_News.html");
    MainForm->WriteTicketPage(1, "resources\\pending-order-template.html");
    EXPECT_TRUE(Dialogs().back().ends_with("|Error opening: " + Folder() + "Fundamentals_News.html"));
    // Rooms before the failing one were written; the one after it was not, and the timer was not
    // started.
    EXPECT_FALSE(Read("General_.html").substr(heads[1].size()).empty());
    EXPECT_EQ(Read("Technical_Analysis.html"), heads[3]);
    EXPECT_FALSE(MainForm->chatTimer->Enabled());
    // No rooms: nothing written, the view still reloaded.
    MainForm->topicEdit->Items()->Clear();
    // With the room list cleared there is nothing to write, but the timer still starts, so the
    // view reloads.
    MainForm->WriteTicketPage(1, "resources\\pending-order-template.html");
    EXPECT_EQ(Read("Technical_Analysis.html"), heads[3]);
    EXPECT_TRUE(MainForm->chatTimer->Enabled());
}

// --- The chat view through a day --------------------------------------------------------------------

namespace {

// Pictures and style sheets from the program folder, as the browser reads them.
class TFileHost final : public THtmlViewHost {
public:
    // Feeds the layout engine files named by URL from the program folder; a file that cannot be
    // opened reports false.
    bool LoadResource(const AnsiString& url, std::string& bytes) override
    {
        std::ifstream in(NativePath(FileUrlToPath(url)), std::ios::binary);
        if (!in)
            return false;
        std::stringstream text;
        text << in.rdbuf();
        bytes = text.str();
        return true;
    }
    // Clicks are ignored; this host serves only resources for drawing.
    void AnchorClicked(const AnsiString&) override {}
};

}  // namespace

// The signals room grown as the program grows it: each line and each
// ticket card laid out alone, and the view the same, pixel for pixel, as
// the room's page laid out whole (the engine's own way, in one document).
TEST_F(TicketDownloadTest, TheChatViewGrownLineByLineShowsTheRoomsPageLaidOutWhole)
{
    MainForm->CreateChatPages();
    Exec("insert into user_tbl (username, name, type, user_id) values ('alice', 'Alice', '0', 17)");
    Exec("insert into user_tbl (username, name, type, user_id) values ('boss', 'Boss', '1', 3)");
    Add({.id = 1, .state = "LIVE", .target2 = "1.2400", .targets = 2});
    Add({.id = 2, .state = "COMPLETED", .tradeType = "SELL LIMIT ORDER", .exit = "1.2300"});
    Add({.id = 3, .state = "PENDING", .strategyName = "Scalper <x>"});
    const char* const cards[] = {"resources\\live-order-template.html", "resources\\completed-order-template.html",
                                 "resources\\pending-order-template.html"};
    // CppWebBrowser1 is the view the test measures.
    TCppWebBrowser* view = MainForm->CppWebBrowser1;
    const std::string room = "Trading_Signals.html";
    // The comparison document is laid out at this same client size.
    const int width = view->ClientWidth();
    const int height = view->ClientHeight();
    // What the view paints against the room's page laid out whole (the
    // engine's own way, in one document) and painted as the browser paints.
    TFileHost files;
    // Lays the room page out whole as one document, checks the content sizes, then paints both the
    // view and that layout into 24-bit bitmaps. The bitmaps must match byte for byte on every row.
    const auto expectShown = [&]() {
        THtmlView whole(&files);
        whole.SetOneDocument(true);
        whole.SetViewport(width, height);
        whole.Load(Read(room), AnsiString((folder / room).string()));
        // A height mismatch would make the pixel comparison meaningless, so it stops this check.
        ASSERT_EQ(view->ContentHeight(), whole.ContentHeight());
        EXPECT_EQ(view->ContentWidth(), whole.ContentWidth());
        TBitmap shown;
        shown.SetPixelFormat(pf24bit);
        shown.SetSize(width, height);
        // WM_PAINT with a device context in wParam makes the view paint into the bitmap.
        view->Perform(WM_PAINT, reinterpret_cast<WPARAM>(shown.Canvas()->Handle()), 0);
        TBitmap expected;
        expected.SetPixelFormat(pf24bit);
        expected.SetSize(width, height);
        const RECT client{0, 0, width, height};
        // The background is filled first with the page's colour, taking the view's colour as the
        // default, so both bitmaps start from the same ground.
        HBRUSH brush = CreateSolidBrush(whole.PageColor(ColorToRGB(view->Color())));
        FillRect(expected.Canvas()->Handle(), &client, brush);
        DeleteObject(brush);
        // The whole layout is drawn shifted up by the view's scroll, so the same band of content
        // lands in the bitmap.
        whole.Draw(expected.Canvas()->Handle(), 0, -view->ScrollTop(), client);
        // Each row holds width × 3 bytes of 24-bit pixels, so only the visible width is compared.
        for (int y = 0; y < height; ++y) {
            const int differs =
                std::memcmp(shown.ScanLine(y), expected.ScanLine(y), static_cast<std::size_t>(width) * 3);
            ASSERT_EQ(differs, 0) << "row " << y << " scrolled down " << view->ScrollTop();
        }
    };
    // The chat timer's tick: the view scrolled to its end and uncovered.
    const auto tick = [] {
        // The timer tick acts only for a logged-in user, so the flag is raised just for the call.
        MainForm->loggedIn = true;
        MainForm->chatTimerTimer(nullptr);
        MainForm->loggedIn = false;
    };
    // The page's head up to the body's start tag (without the line end after it).
    const std::size_t head = Read(room).size() - 2;
    // The window is not shown: the view lays a page out when asked about it.
    ASSERT_EQ(view->ContentHeight(), 16);
    // The head is the room page minus its trailing CR LF; a freshly created room page lays out as
    // 16 pixels high.
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        const std::size_t before = Read(room).size();
        // Steps 5, 15 and 25 append ticket cards 1 to 3, using the live, completed and pending
        // templates.
        if (i % 10 == 5) {
            MainForm->WriteTicketPage(i / 10 + 1, cards[i / 10]);
            // The view laid out only the head plus the newly appended bytes, not the lines written
            // before.
            EXPECT_EQ(view->LastLayoutBytes(), head + Read(room).size() - before);
            continue;
        }
        const char* const senders[] = {"alice", "boss", "carol"};
        // Senders cycle in blocks of three; steps 9, 19 and 29 come from "system".
        const AnsiString sender = i % 10 == 9 ? "system" : senders[i / 3 % 3];
        AnsiString message = "line " + IntToStr(i);
        // Step i adds i × 5 mod 31 words, giving lines of many lengths, some wrapping.
        for (int word = 0; word < i * 5 % 31; ++word)
            message += " word";
        // Steps 3, 10, 17 and 24 add a forced second line.
        if (i % 7 == 3)
            message += "<BR>and a second line";
        MainForm->AddChatLine(sender, CFormat("10:%02d:00", i), message, "Trading Signals");
        // The head and the new block: nothing of the lines before.
        EXPECT_EQ(view->LastLayoutBytes(), head + Read(room).size() - before);
        // Every fourth step ticks the timer, which hides the flicker panel and scrolls the view to
        // its end.
        if (i % 4 == 3) {
            tick();
            ASSERT_FALSE(MainForm->flickerPanel->Visible());
            // The end is content height less the view height, or 0 when the content is shorter.
            EXPECT_EQ(view->ScrollTop(), std::max(view->ContentHeight() - height, 0));
            expectShown();
        }
    }
    tick();
    // By now the content is more than twice the view height, so the scrolls below reach distinct
    // bands.
    ASSERT_GT(view->ContentHeight(), 2 * height);
    // Scrolls mid-page, a third of a screen higher, and to the top, checking each against the
    // whole layout.
    for (const int scroll : {view->ContentHeight() / 2 - 5, view->ContentHeight() / 2 - 5 - height / 3, 0}) {
        view->ScrollTo(0, scroll);
        ASSERT_EQ(view->ScrollTop(), scroll);
        expectShown();
    }
}

// --- The whole road, against the double ----------------------------------------------------------

class TicketRoadTest : public TCreatedProgramTest {
protected:
    // Same file read as the page fixture, in binary so CR LF stays.
    std::string Read(const std::string& file)
    {
        std::ifstream in(folder / file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(TicketRoadTest, ServerTicketsShowAfterLoginAndAnAddedOneWithinOneRefresh)
{
    // Inserts ticket 501 directly into the server's table, state 0, before the member logs in.
    TMyQuery query(nullptr);
    query.SetConnection(serverDM->MyConnection);
    query.SQL()->SetText("insert into ticket_tbl (ticket_id, currency_pair_id, state, trade_type, entry_price, "
                         "target_price1, stop_loss_price, expiry_date, creation_date, last_update, strategy_id, "
                         "target_count) values (501, 1, 0, 'BUY LIMIT ORDER', '1.1000', '1.1050', '1.0950', "
                         "'2026-01-02 10:00:00', now(), '2026-01-01 00:00:00', 1, 1)");
    query.Execute();
    // The login downloads the tickets, so 501 must already be on the pending page.
    AcceptDisclaimerBefore();
    LoginAs("testmember", "memberpass1");
    MainForm->Show();
    ASSERT_TRUE(MainForm->loggedIn);
    EXPECT_NE(Read("pending-tickets.html").find("<TD class='data'>501</TD>\r\n"), std::string::npos);

    // The administrator's session adds a ticket: the double queues the
    // notice, and the next refresh brings it to the Pending tab and every
    // chat room.
    ASSERT_FALSE(HttpPost(serverDM->Endpoint, "command=login&username=testadmin&session_id=9-9-9-9&password=adminpass1"
                                              "&reconnect_flag=0")
                     .empty());
    // A second session logs in as administrator and posts an add-ticket command; the reply is not
    // needed.
    static_cast<void>(HttpPost(serverDM->Endpoint,
                               "username=testadmin&session_id=9-9-9-9&command=add-ticket&trade=502&state=0&"
                               "currency_pair=EURUSD&expiry=2/1/2026 10:00:00&trade_type=SELL LIMIT ORDER&"
                               "entry=1.2000&target1=1.1950&target2=&target3=&sl=1.2050&entry_date=&strategy_id=1&"
                               "strategy_name=Trend Rider&target_count=1"));
    // One message timer tick fetches the queued notice, which adds 502 to the pending page and
    // announces it in every room.
    MainForm->MessageTimerTimer(nullptr);
    EXPECT_NE(Read("pending-tickets.html").find("<TD class='data'>502</TD>\r\n"), std::string::npos);
    for (const char* room :
         {"Trading_Signals.html", "General_.html", "Fundamentals_News.html", "Technical_Analysis.html"})
        EXPECT_NE(Read(room).find("New Pending Order: Trend Rider (Manual Strategy)"), std::string::npos) << room;
}

// A pair of two places that is no yen pair, from the ticket window to a
// member's pages: the prices with two places, the pips by the pair's scale,
// and the completed trade's result the same on the page, its totals and the
// performance charts.
TEST_F(TicketRoadTest, APrecisionTwoPairFromTheTicketWindowToTheMembersPagesTotalsAndCharts)
{
    SetLocalNow(EncodeDateTime(2026, 12, 7, 10, 0, 0, 0));
    // A two-place pair whose default targets are 100, 200 and 300 pips.
    TMyQuery pair(nullptr);
    pair.SetConnection(serverDM->MyConnection);
    pair.SQL()->SetText("insert into currency_pair_tbl (name, active, tp1, tp2, tp3, decimal_places, creation_date, "
                        "last_update) values ('XAU / USD', 1, 100, 200, 300, 2, now(), now())");
    pair.Execute();
    AcceptDisclaimerBefore();
    LoginAs("testmember", "memberpass1");
    MainForm->Show();
    ASSERT_TRUE(MainForm->loggedIn);

    // A live buy at 2350.50: the pair's default targets of 100, 200 and 300
    // pips placed on leaving the entry, a stop loss of 50 pips typed.
    OnModal[AddTicketForm] = [] {
        // Runs when the ticket window opens modally, standing in for the user's typing.
        TAddTicketForm& f = *AddTicketForm;
        f.currencyCB->SetItemIndex(f.currencyCB->Items()->IndexOf("XAU / USD"));
        f.currencyCBChange(nullptr);
        f.stateCB->SetItemIndex(1);
        f.stateCBChange(nullptr);
        f.entryEdit->SetFocus();
        f.entryEdit->SetText("2350.50");
        // Leaving the entry places the pair's default targets: 2350.50 + 100 / 100 = 2351.50, and
        // + 300 / 100 = 2353.50.
        f.targetEdit->SetFocus();
        EXPECT_EQ(f.targetEdit->Text(), "2351.50");
        EXPECT_EQ(f.target3Edit->Text(), "2353.50");
        EXPECT_EQ(f.targetPipsEdit->Text(), "100");
        EXPECT_EQ(f.target2PipsEdit->Text(), "200");
        EXPECT_EQ(f.target3PipsEdit->Text(), "300");
        // 50 pips of stop below the buy: 2350.50 − 0.50 = 2350.00.
        f.slPipsEdit->SetText("50");
        EXPECT_EQ(f.slEdit->Text(), "2350.00");
        f.tp2CB->SetChecked(true);
        f.tp3CB->SetChecked(true);
        f.okButton->Click();
    };
    // Opens the window, and the script above fills it in and confirms.
    AddTicketForm->ShowAddTicket();
    ASSERT_EQ(DialogTexts().back(), "Ticket Successfully Added");
    MainForm->MessageTimerTimer(nullptr);
    const std::string live = Read("live-tickets.html");
    const auto cells = [](std::initializer_list<const char*> values) {
        std::string text;
        for (const char* value : values)
            text += "<TD class='data'>" + std::string(value) + "</TD>\r\n";
        return text;
    };
    // Prices keep two places, and pips scale by 100 from the entry's two decimals.
    EXPECT_NE(live.find(cells({"2350.50", "2351.50", "100", "2352.50", "200", "2353.50", "300", "2350.00", "50"})),
              std::string::npos)
        << live;

    // Completed at 2352.00: 150 pips on the page, the labels and the charts.
    TMyQuery last(nullptr);
    last.SetConnection(serverDM->MyConnection);
    last.SQL()->SetText("select max(ticket_id) as id from ticket_tbl");
    last.Open();
    // The ticket just added has the largest id on the server.
    const int id = last.FieldByName("id")->AsInteger();
    // An hour later, so the completed trade has a nonzero duration.
    SetLocalNow(EncodeDateTime(2026, 12, 7, 11, 0, 0, 0));
    OnModal[AddTicketForm] = [] {
        TAddTicketForm& f = *AddTicketForm;
        EXPECT_EQ(f.entryEdit->Text(), "2350.50");
        EXPECT_EQ(f.targetPipsEdit->Text(), "100");
        EXPECT_EQ(f.slPipsEdit->Text(), "50");
        // State index 3 completes the trade, and the exit price is then typed.
        f.stateCB->SetItemIndex(3);
        f.stateCBChange(nullptr);
        f.exitPriceEdit->SetText("2352.00");
        f.okButton->Click();
    };
    AddTicketForm->ShowUpdateTicket(id);
    ASSERT_EQ(DialogTexts().back(), "Ticket Successfully Update");
    MainForm->MessageTimerTimer(nullptr);
    const std::string completed = Read("completed-tickets.html");
    // The exit 2352.00 against the entry 2350.50 gives 1.50 × 100 = 150 pips, shown with the up
    // picture.
    EXPECT_NE(completed.find(cells({"2350.50", "2352.00"}) +
                             "<TD class='data' valign=center><table align=left border=0 cellpadding=0 cellspacing=0>"
                             "<TR><TD><img border=0 src='" +
                             folder.string() +
                             "/resources\\up.png'></TD><TD width=40 class='data' "
                             "align=right>150</TD></TR></table></TD>"),
              std::string::npos)
        << completed;
    EXPECT_EQ(MainForm->totalLabel->Caption(), "150 pips");
    EXPECT_EQ(MainForm->winningLabel->Caption(), "1");
    EXPECT_EQ(MainForm->totalTradesLabel->Caption(), "1");
    // The results chart's first point and the equity curve's last point both carry the same 150.
    MainForm->DrawResultsChart();
    ASSERT_GE(MainForm->resultSeries->Count(), 1);
    EXPECT_EQ(MainForm->resultSeries->GetyValue(0), 150);
    MainForm->DrawEquityCurve();
    ASSERT_GE(MainForm->equitySeries->Count(), 1);
    EXPECT_EQ(MainForm->equitySeries->GetyValue(MainForm->equitySeries->Count() - 1), 150);
}

}  // namespace
