// The main window's performance charts on its own local store and the manual
// clock: a ticket's result in points, the weekly, monthly and yearly windows
// of the results and drawdown charts, the equity curve's days, the type and
// strategy filters, nothing while initialising, an empty store; and the
// Performance tab drawn headless after a login, through mouse clicks on its
// tabs, with its pictures kept as test artefacts.
#include "app/MainFormSrc.h"
#include "app/Utils.h"
#include "chart/Chart.h"
#include "chart/TeeTools.h"
#include "data/local/Query.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/PngFile.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Application.h"
#include "platform/win/Display.h"
#include "platform/win/User.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIPageControl.h"
#include "skin/SUITabControl.h"
#include "tests/app/ProgramFixture.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One point of a series: its label and value.
struct TChartPoint {
    std::string label;
    double value = 0;
    bool operator==(const TChartPoint&) const = default;
};

void PrintTo(const TChartPoint& point, std::ostream* out)
{
    *out << "{" << point.label << ", " << point.value << "}";
}

std::string Day(int year, int month, int day)
{
    return DateToStr(EncodeDate(year, month, day));
}

std::int32_t FileDate(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    return DateTimeToFileDate(EncodeDateTime(year, month, day, hour, minute, second, 0));
}

TEST(TicketResultPointsTest, BuysGainUpwardsEverythingElseDownwards)
{
    struct Case {
        const char* type;
        const char* entry;
        const char* exit;
        int points;
    };
    const Case cases[] = {
        {"SELL MARKET ORDER", "1.2500", "1.2400", 100},
        {"BUY LIMIT ORDER", "1.2500", "1.2400", -100},
        {"BUY MARKET ORDER", "1.2345", "1.2375", 30},
        {"BUY STOP ORDER", "1.2345", "1.2375", 30},
        {"LONG (buy)", "1.2345", "1.2375", 30},
        {"SELL LIMIT ORDER", "1.2345", "1.2375", -30},
        {"SELL STOP ORDER", "1.2345", "1.2375", -30},
        // Only the exact names are buys.
        {"buy market order", "1.2345", "1.2375", -30},
        {"BUY MARKET ORDER ", "1.2345", "1.2375", -30},
        {"", "1.2345", "1.2375", -30},
        // Two decimals for a yen pair: one point is 0.01.
        {"BUY MARKET ORDER", "110.25", "110.75", 50},
        {"BUY MARKET ORDER", "155.20", "155.00", -20},
        {"SELL STOP ORDER", "150.80", "150.55", 25},
        // Two for a pair that is no yen pair, one, three, five and six.
        {"BUY MARKET ORDER", "2350.50", "2352.00", 150},
        {"SELL MARKET ORDER", "2350.5", "2360.5", -100},
        {"BUY LIMIT ORDER", "161.205", "161.455", 250},
        {"SELL MARKET ORDER", "1.23456", "1.23356", 100},
        {"BUY MARKET ORDER", "1.300000", "1.300050", 50},
        // As on the completed page: whole pips to the nearest, half away
        // from zero, for a gain and a loss alike.
        {"BUY MARKET ORDER", "1.0850", "1.0900", 50},
        {"SELL MARKET ORDER", "1.2700", "1.2660", 40},
        {"BUY MARKET ORDER", "1.2345", "1.23455", 1},
        {"SELL MARKET ORDER", "1.2345", "1.23455", -1},
        {"BUY MARKET ORDER", "1.2345", "1.23453", 0},
        // The scale is the entry's digits, as on the completed page.
        {"BUY MARKET ORDER", "1.25", "1.2400", -1},
        {"SELL MARKET ORDER", "", "1.2400", -1},
        {"SELL MARKET ORDER", "abc", "", 0},
        // Far beyond an int: kept at its ends.
        {"BUY MARKET ORDER", "-2147483648", "2147483647", INT_MAX},
        {"SELL MARKET ORDER", "-2147483648", "2147483647", INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TMainForm::TicketResultPoints(c.type, c.entry, c.exit), c.points)
            << c.type << " " << c.entry << " -> " << c.exit;
}

class PerformanceChartsTest : public TCreatedProgramTest {
protected:
    void SetUp() override
    {
        TCreatedProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetLocalNow(EncodeDateTime(2026, 4, 10, 10, 0, 0, 0));
        MainForm->RestructureDatabaseCheck();
        LocalSql("delete from ticket_tbl");
        LocalSql("delete from strategy_tbl");
        LocalStrategy(1, "Trend Rider", 1, 0);
        LocalStrategy(2, "O'Brien's Breakout", 1, 0);
        LocalStrategy(3, "Beta One", 1, 1);
        LocalStrategy(4, "Retired", 0, 0);
        LocalStrategy(5, "Retired Beta", 0, 1);
        MainForm->FillStrategyComboBoxes();
    }

    // A ticket of the strategy (its name as the ticket carries it) entered
    // then, with `points` of result: a buy from 1.0000.
    void Ticket(int strategyId, const AnsiString& strategyName, std::int32_t entered, int points,
                const char* state = "COMPLETED", int beta = 0)
    {
        static int id = 1;
        TQuery* query = MainForm->miscQuery;
        query->Close();
        query->SQL()->SetText(
            "insert into ticket_tbl (ticket_id, currency_pair, state, trade_type, entry_price, exit_price, "
            "entry_date, strategy_id, strategy_name, beta_flag) values (:id, 'EURUSD', :state, 'BUY MARKET ORDER', "
            "'1.0000', :exit, :entered, :sid, :sname, :beta)");
        query->ParamByName("id")->SetAsInteger(id++);
        query->ParamByName("state")->SetAsString(state);
        query->ParamByName("exit")->SetAsString(CFormat("%.4f", (10000 + points) / 10000.0));
        query->ParamByName("entered")->SetAsInteger(entered);
        query->ParamByName("sid")->SetAsInteger(strategyId);
        query->ParamByName("sname")->SetAsString(strategyName);
        query->ParamByName("beta")->SetAsInteger(beta);
        query->ExecSQL();
    }
    void Live(std::int32_t entered, int points) { Ticket(1, "Trend Rider", entered, points); }

    // The series' points; every one must be blue.
    static std::vector<TChartPoint> Points(TChartSeries* series)
    {
        std::vector<TChartPoint> points;
        for (int i = 0; i < series->Count(); ++i) {
            EXPECT_EQ(series->InternalColor(i), static_cast<TColor>(0xFF0000)) << i;
            points.push_back({series->GetXLabel(i), series->GetyValue(i)});
        }
        return points;
    }

    static void Choose(TsuiComboBox* box, const AnsiString& text)
    {
        const int index = box->Items()->IndexOf(text);
        ASSERT_GE(index, 0) << text;
        box->SetItemIndex(index);
    }

    ScopedTimeZone zone_{"Europe/London"};
};

// --- The results chart ---------------------------------------------------------------------------

TEST_F(PerformanceChartsTest, MonthlyWindowsEndOnTheirLastDayAndReachThisMonth)
{
    Live(FileDate(2026, 1, 1, 0, 0, 0), 10);
    Live(FileDate(2026, 1, 31, 23, 59, 58), 20);
    Live(FileDate(2026, 2, 1, 0, 0, 0), 40);
    Live(FileDate(2026, 2, 28, 23, 59, 58), -5);
    Live(FileDate(2026, 3, 31, 12, 0, 0), 7);
    Choose(MainForm->resultsPeriodCB, "Monthly Results");
    MainForm->DrawResultsChart();
    EXPECT_EQ(Points(MainForm->resultSeries),
              (std::vector<TChartPoint>{
                  {Day(2026, 1, 1), 30}, {Day(2026, 2, 1), 35}, {Day(2026, 3, 1), 7}, {Day(2026, 4, 1), 0}}));
}

TEST_F(PerformanceChartsTest, WeeklyWindowsRunMondayToSundayAndKeepLaterZeroBars)
{
    // 10 April 2026 is a Friday; its week starts on Monday 6 April.
    Live(FileDate(2026, 3, 15, 23, 59, 58), 12);  // Sunday: the week of 9 March
    Live(FileDate(2026, 3, 16, 0, 0, 0), -4);     // Monday
    Live(FileDate(2026, 3, 22, 18, 0, 0), -6);
    Live(FileDate(2026, 4, 6, 9, 0, 0), 3);
    MainForm->resultsPeriodCB->SetItemIndex(0);
    MainForm->DrawResultsChart();
    EXPECT_EQ(Points(MainForm->resultSeries), (std::vector<TChartPoint>{{Day(2026, 3, 9), 12},
                                                                        {Day(2026, 3, 16), -10},
                                                                        {Day(2026, 3, 23), 0},
                                                                        {Day(2026, 3, 30), 0},
                                                                        {Day(2026, 4, 6), 3}}));
}

TEST_F(PerformanceChartsTest, YearlyWindowsKeepAnEmptyYearBetween)
{
    Live(FileDate(2024, 12, 31, 23, 59, 58), 25);
    Live(FileDate(2026, 1, 1, 0, 0, 0), -40);
    Choose(MainForm->resultsPeriodCB, "Yearly Results");
    MainForm->DrawResultsChart();
    EXPECT_EQ(Points(MainForm->resultSeries),
              (std::vector<TChartPoint>{{Day(2024, 1, 1), 25}, {Day(2025, 1, 1), 0}, {Day(2026, 1, 1), -40}}));
}

TEST_F(PerformanceChartsTest, LeadingEmptyWindowsOfAStrategyAreSkipped)
{
    // The type's first ticket is in January; the strategy's own start in March.
    Live(FileDate(2026, 1, 5), 10);
    Ticket(2, "O'Brien's Breakout", FileDate(2026, 3, 2), 15);
    Ticket(2, "O'Brien's Breakout", FileDate(2026, 3, 3), -15);
    Ticket(2, "O'Brien's Breakout", FileDate(2026, 4, 2), 8);
    Choose(MainForm->resultsPeriodCB, "Monthly Results");
    Choose(MainForm->resultsStrategyCB, "O'Brien's Breakout");
    // A name with an apostrophe is bound, so it draws (and through the
    // selector's own event).
    MainForm->resultsStrategyCBChange(nullptr);
    EXPECT_EQ(Points(MainForm->resultSeries), (std::vector<TChartPoint>{{Day(2026, 4, 1), 8}}));

    Choose(MainForm->resultsStrategyCB, "Trend Rider");
    MainForm->DrawResultsChart();
    EXPECT_EQ(Points(MainForm->resultSeries),
              (std::vector<TChartPoint>{
                  {Day(2026, 1, 1), 10}, {Day(2026, 2, 1), 0}, {Day(2026, 3, 1), 0}, {Day(2026, 4, 1), 0}}));
}

TEST_F(PerformanceChartsTest, TheLastDayOfAPeriodAddsTheWindowThatStartsTomorrow)
{
    struct Case {
        TDateTime now;
        const char* period;
        std::vector<TChartPoint> points;
    };
    Live(FileDate(2025, 12, 29, 10, 0, 0), 5);  // Monday
    const Case cases[] = {
        // Sunday 4 January 2026: the week from Monday 5 January is added.
        {EncodeDateTime(2026, 1, 4, 10, 0, 0, 0), "Weekly Results", {{Day(2025, 12, 29), 5}, {Day(2026, 1, 5), 0}}},
        // Saturday: no week of tomorrow.
        {EncodeDateTime(2026, 1, 3, 23, 59, 0, 0), "Weekly Results", {{Day(2025, 12, 29), 5}}},
        // 31 December: the month and year of tomorrow.
        {EncodeDateTime(2025, 12, 31, 8, 0, 0, 0), "Monthly Results", {{Day(2025, 12, 1), 5}, {Day(2026, 1, 1), 0}}},
        {EncodeDateTime(2025, 12, 31, 8, 0, 0, 0), "Yearly Results", {{Day(2025, 1, 1), 5}, {Day(2026, 1, 1), 0}}},
        {EncodeDateTime(2025, 12, 30, 8, 0, 0, 0), "Monthly Results", {{Day(2025, 12, 1), 5}}},
    };
    for (const Case& c : cases) {
        SetLocalNow(c.now);
        Choose(MainForm->resultsPeriodCB, c.period);
        MainForm->resultsPeriodCBChange(nullptr);
        EXPECT_EQ(Points(MainForm->resultSeries), c.points) << c.period << " " << DateTimeToStr(c.now);
    }
}

// --- The drawdown chart ----------------------------------------------------------------------------

TEST_F(PerformanceChartsTest, DrawdownBarsAreTheLossesOfEachPeriod)
{
    Live(FileDate(2026, 1, 10), 80);  // a positive first total still starts the chart
    Live(FileDate(2026, 2, 10), -100);
    Live(FileDate(2026, 2, 11), -50);
    Live(FileDate(2026, 4, 1), 30);
    Live(FileDate(2026, 4, 2), -30);
    MainForm->drawdownPeriodCB->SetItemIndex(0);
    MainForm->DrawDrawdownChart();
    EXPECT_EQ(Points(MainForm->drawdownSeries),
              (std::vector<TChartPoint>{
                  {Day(2026, 1, 1), 0}, {Day(2026, 2, 1), 150}, {Day(2026, 3, 1), 0}, {Day(2026, 4, 1), 0}}));
    Choose(MainForm->drawdownPeriodCB, "Yearly Results");
    MainForm->drawdownPeriodCBChange(nullptr);
    EXPECT_EQ(Points(MainForm->drawdownSeries), (std::vector<TChartPoint>{{Day(2026, 1, 1), 70}}));
    Choose(MainForm->drawdownStrategyCB, "O'Brien's Breakout");
    MainForm->drawdownStrategyCBChange(nullptr);
    EXPECT_EQ(MainForm->drawdownSeries->Count(), 0);
}

// --- The equity curve -----------------------------------------------------------------------------

TEST_F(PerformanceChartsTest, EquityDaysRunFromOneMinutePastMidnightToTwoSecondsBeforeTheEnd)
{
    SetLocalNow(EncodeDateTime(2026, 3, 10, 10, 0, 0, 0));
    Live(FileDate(2026, 3, 5, 0, 0, 30), 1000);  // in no day at all
    Live(FileDate(2026, 3, 6, 23, 59, 58), 100);
    Live(FileDate(2026, 3, 8, 0, 1, 0), -30);
    Live(FileDate(2026, 3, 9, 0, 0, 58), 500);  // in no day either
    MainForm->DrawEquityCurve();
    EXPECT_EQ(Points(MainForm->equitySeries), (std::vector<TChartPoint>{{Day(2026, 3, 6), 100},
                                                                        {Day(2026, 3, 7), 100},
                                                                        {Day(2026, 3, 8), 70},
                                                                        {Day(2026, 3, 9), 70},
                                                                        {Day(2026, 3, 10), 70}}));
    // The strategy selector filters the days' tickets, not the first day.
    Ticket(2, "O'Brien's Breakout", FileDate(2026, 3, 9, 12, 0, 0), 9);
    Choose(MainForm->equityStrategyCB, "O'Brien's Breakout");
    MainForm->equityStrategyCBChange(nullptr);
    EXPECT_EQ(Points(MainForm->equitySeries), (std::vector<TChartPoint>{{Day(2026, 3, 9), 9}, {Day(2026, 3, 10), 9}}));
}

// --- Filters, initialising, an empty store, the active page ----------------------------------------

TEST_F(PerformanceChartsTest, TheTypeSelectorChoosesBetaOrLiveTicketsOfActiveStrategies)
{
    Ticket(1, "Trend Rider", FileDate(2026, 4, 1), 7);
    Ticket(3, "Beta One", FileDate(2026, 4, 2), 50, "COMPLETED", 1);
    Ticket(5, "Retired Beta", FileDate(2026, 4, 3), 999, "COMPLETED", 1);  // strategy not active
    Ticket(4, "Retired", FileDate(2026, 4, 3), 333);                       // strategy not active
    Ticket(3, "Beta One", FileDate(2026, 4, 4), 4000, "LIVE", 1);          // not completed
    Ticket(1, "Trend Rider", FileDate(2026, 4, 4), 2000, "DELETED");
    Choose(MainForm->resultsPeriodCB, "Yearly Results");
    MainForm->DrawResultsChart();
    EXPECT_EQ(Points(MainForm->resultSeries), (std::vector<TChartPoint>{{Day(2026, 1, 1), 7}}));
    MainForm->resultsStrategyTypeCB->SetItemIndex(1);
    EXPECT_EQ(MainForm->resultsStrategyTypeCB->Text(), "Beta  (Under Review )");
    MainForm->resultsStrategyTypeCBChange(nullptr);
    EXPECT_EQ(Points(MainForm->resultSeries), (std::vector<TChartPoint>{{Day(2026, 1, 1), 50}}));
    MainForm->equityStrategyTypeCB->SetItemIndex(1);
    MainForm->DrawEquityCurve();
    EXPECT_EQ(Points(MainForm->equitySeries), (std::vector<TChartPoint>{{Day(2026, 4, 2), 50},
                                                                        {Day(2026, 4, 3), 50},
                                                                        {Day(2026, 4, 4), 50},
                                                                        {Day(2026, 4, 5), 50},
                                                                        {Day(2026, 4, 6), 50},
                                                                        {Day(2026, 4, 7), 50},
                                                                        {Day(2026, 4, 8), 50},
                                                                        {Day(2026, 4, 9), 50},
                                                                        {Day(2026, 4, 10), 50}}));
}

TEST_F(PerformanceChartsTest, NothingIsTouchedWhileInitialising)
{
    Live(FileDate(2026, 4, 1), 7);
    for (TChartSeries* series : {MainForm->resultSeries, MainForm->drawdownSeries, MainForm->equitySeries})
        series->Add(42, "kept", clRed);
    MainForm->initialising = true;
    MainForm->RefreshPerformanceChart();
    MainForm->DrawResultsChart();
    MainForm->DrawDrawdownChart();
    MainForm->DrawEquityCurve();
    MainForm->ChartPCClick(nullptr);
    MainForm->initialising = false;
    for (TChartSeries* series : {MainForm->resultSeries, MainForm->drawdownSeries, MainForm->equitySeries}) {
        ASSERT_EQ(series->Count(), 1) << series->Name();
        EXPECT_EQ(series->GetXLabel(0), "kept");
    }
}

TEST_F(PerformanceChartsTest, AnEmptyStoreClearsEveryChartSilently)
{
    // Tickets that are not completed count for nothing.
    Ticket(1, "Trend Rider", FileDate(2026, 4, 1), 7, "LIVE");
    for (TChartSeries* series : {MainForm->resultSeries, MainForm->drawdownSeries, MainForm->equitySeries})
        series->Add(42, "old", clRed);
    MainForm->DrawResultsChart();
    MainForm->DrawDrawdownChart();
    MainForm->DrawEquityCurve();
    EXPECT_EQ(MainForm->resultSeries->Count(), 0);
    EXPECT_EQ(MainForm->drawdownSeries->Count(), 0);
    EXPECT_EQ(MainForm->equitySeries->Count(), 0);
    EXPECT_TRUE(Dialogs().empty());
}

TEST_F(PerformanceChartsTest, AnUndecodableEntryDateDoesNotHideTheChart)
{
    Live(0, 500);  // sorts first; no date
    Live(FileDate(2026, 4, 9), 6);
    MainForm->DrawEquityCurve();
    EXPECT_EQ(Points(MainForm->equitySeries), (std::vector<TChartPoint>{{Day(2026, 4, 9), 6}, {Day(2026, 4, 10), 6}}));
}

TEST_F(PerformanceChartsTest, TheRefreshDrawsTheChartOfTheActivePage)
{
    Live(FileDate(2026, 4, 9), 6);
    TMainForm& m = *MainForm;
    // The Equity Curve page is the one the window starts with.
    ASSERT_NE(m.ChartPC->ActivePage(), nullptr);
    EXPECT_EQ(m.ChartPC->ActivePage()->Caption(), "Equity Curve");
    struct Case {
        int page;
        TChartSeries* drawn;
    };
    const Case cases[] = {{2, m.equitySeries}, {0, m.resultSeries}, {1, m.drawdownSeries}};
    for (const Case& c : cases) {
        for (TChartSeries* series : {m.resultSeries, m.drawdownSeries, m.equitySeries})
            series->Clear();
        m.ChartPC->SetActivePageIndex(c.page);
        std::vector<std::string> rebuilt;
        m.RebuildHook = [&](const char* what) { rebuilt.push_back(what); };
        m.RefreshPerformanceChart();
        m.RebuildHook = nullptr;
        EXPECT_EQ(rebuilt, std::vector<std::string>{"performance"});
        for (TChartSeries* series : {m.resultSeries, m.drawdownSeries, m.equitySeries})
            EXPECT_EQ(series->Count() > 0, series == c.drawn) << c.page << " " << series->Name();
    }
}

TEST_F(PerformanceChartsTest, TheChartsAreTheFormFilesOwn)
{
    TMainForm& m = *MainForm;
    struct Case {
        TChart* chart;
        const char* title;
        const char* axisTitle;
        TChartSeries* series;
    };
    const Case cases[] = {
        {m.Chart1, "Trading Results", "Pips Won (Profit)", m.resultSeries},
        {m.Chart3, "Maximum Drawdown", "Drawdown (Pips)", m.drawdownSeries},
        {m.Chart2, "Equity Curve", "Profit", m.equitySeries},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.chart->Title()->Text()->Count(), 1);
        EXPECT_EQ(c.chart->Title()->Text()->Strings(0), c.title);
        EXPECT_EQ(c.chart->LeftAxis()->Title()->Caption(), c.axisTitle);
        EXPECT_EQ(c.chart->ColorPaletteIndex(), 6);
        ASSERT_EQ(c.chart->SeriesCount(), 1);
        EXPECT_EQ(c.chart->Series(0), c.series);
        ASSERT_EQ(c.chart->Tools().Count(), 1);
        auto* band = dynamic_cast<TGridBandTool*>(c.chart->Tools().Items(0));
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(band->Band1()->Color(), static_cast<TColor>(15329769));
        EXPECT_EQ(band->Band2()->Color(), clWhite);
        EXPECT_EQ(band->Axis(), c.chart->LeftAxis());
    }
    EXPECT_EQ(m.resultSeries->ClassName(), "TBarSeries");
    EXPECT_EQ(m.drawdownSeries->ClassName(), "TBarSeries");
    EXPECT_EQ(m.equitySeries->ClassName(), "TAreaSeries");
    EXPECT_EQ(m.resultsPeriodCB->Text(), "Weekly Results");
    EXPECT_EQ(m.drawdownPeriodCB->Text(), "Monthly Results");
}

// --- The Performance tab, drawn -----------------------------------------------------------------------

// Dispatches everything pending now.
void Pump()
{
    MSG message;
    for (int round = 0; round < 5; ++round)
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
}

// A left click on tab `index` of a skinned page control, as the mouse makes it.
void ClickTab(TsuiPageControl* pages, int index)
{
    Pump();
    TsuiTabControlTopPanel* strip = pages->TopPanel();
    int x = strip->LeftMargin();
    for (int i = 0; i < index; ++i)
        x += strip->TabWidth(i);
    ASSERT_GT(strip->TabWidth(index), 0) << pages->Name() << " " << index;
    const POINT p = strip->ClientToScreen({x + strip->TabWidth(index) / 2, strip->TabHeight() / 2});
    SetCursorPos(p.x, p.y);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    Pump();
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    Pump();
}

// The blue (0xFF0000) pixels of the window's picture inside the control,
// the picture saved as `png` on the way.
int BluePixels(TWinControl* window, TWinControl* inside, const char* png)
{
    Pump();
    HBITMAP shot = CurrentDisplay().Screenshot(window->Handle());
    if (shot == nullptr)
        return -1;
    EXPECT_TRUE(SavePngFile(shot, png));
    RECT frame{};
    GetWindowRect(window->Handle(), &frame);
    const POINT origin = inside->ClientToScreen({0, 0});
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    int blue = 0;
    for (int y = 0; y < inside->Height(); ++y)
        for (int x = 0; x < inside->Width(); ++x)
            blue += GetPixel(dc, origin.x - frame.left + x, origin.y - frame.top + y) == 0xFF0000 ? 1 : 0;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(shot);
    return blue;
}

TEST_F(PerformanceChartsTest, ThePerformanceTabDrawsTheThreeChartsFromCompletedTickets)
{
    AcceptDisclaimerBefore();
    LoginAs("testmember", "memberpass1");
    MainForm->Show();
    ASSERT_TRUE(MainForm->loggedIn);
    ASSERT_FALSE(MainForm->initialising);
    // The login's strategy list holds Trend Rider (id 1, live, active).
    // Every fifth day from Monday 2 February to 19 March, winning and losing
    // in turn: February nets -90, March -60.
    for (int i = 0; i < 10; ++i)
        Live(DateTimeToFileDate(IncDay(EncodeDateTime(2026, 2, 2, 9, 0, 0, 0), 5 * i)), i % 2 == 0 ? 120 : -150);
    TMainForm& m = *MainForm;
    m.resultsPeriodCB->SetItemIndex(0);
    ClickTab(m.PagesControl, 5);
    ASSERT_EQ(m.PagesControl->ActivePage(), m.performanceTB);
    ASSERT_EQ(m.ChartPC->ActivePage()->Caption(), "Equity Curve");
    EXPECT_GT(m.equitySeries->Count(), 0);
    EXPECT_GT(BluePixels(&m, m.Chart2, "performance_tab_equity_curve.png"),
              m.Chart2->Width() * m.Chart2->Height() / 10);

    ClickTab(m.ChartPC, 0);
    ASSERT_EQ(m.ChartPC->ActivePage()->Caption(), "Results");
    EXPECT_EQ(m.resultSeries->Count(), 10);  // the weeks from 2 February to the one of 6 April
    EXPECT_GT(BluePixels(&m, m.Chart1, "performance_tab_results.png"), m.Chart1->Width() * m.Chart1->Height() / 50);

    ClickTab(m.ChartPC, 1);
    ASSERT_EQ(m.ChartPC->ActivePage()->Caption(), "Drawdown");
    EXPECT_EQ(Points(m.drawdownSeries),
              (std::vector<TChartPoint>{{Day(2026, 2, 1), 90}, {Day(2026, 3, 1), 60}, {Day(2026, 4, 1), 0}}));
    EXPECT_GT(BluePixels(&m, m.Chart3, "performance_tab_drawdown.png"), m.Chart3->Width() * m.Chart3->Height() / 50);
}

}  // namespace

namespace {

// Where a control is in its parent and how large.
struct TBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TBounds&) const = default;
};

void PrintTo(const TBounds& b, std::ostream* out)
{
    *out << "(" << b.left << ", " << b.top << ") " << b.width << " x " << b.height;
}

TBounds BoundsOf(const TControl* control)
{
    return {control->Left(), control->Top(), control->Width(), control->Height()};
}

// The pages of the performance tab (a page control inside the main page
// control) and their anchored charts follow the window's size when it is
// maximised and come back to the same bounds when it is restored, the page
// shown and those hidden alike.
TEST_F(PerformanceChartsTest, TheChartPagesFollowTheWindowWhenItIsMaximisedAndRestored)
{
    AcceptDisclaimerBefore();
    LoginAs("testmember", "memberpass1");
    // A screen that holds the window's design size (on a smaller one the
    // window opens cut to the work area).
    static_cast<THeadlessDisplay&>(CurrentDisplay()).SetMonitors({TMonitor{{0, 0, 1600, 1000}, {0, 0, 1600, 1000}}});
    MainForm->Show();
    ASSERT_TRUE(MainForm->loggedIn);
    TMainForm& m = *MainForm;
    ClickTab(m.PagesControl, 5);
    ASSERT_EQ(m.PagesControl->ActivePage(), m.performanceTB);
    TChart* const charts[] = {m.Chart1, m.Chart3, m.Chart2};
    // As the window first shows, at the size its form file gives its
    // content, each chart has the bounds the form file gives it, inside its
    // sheet (the frame's bars squeezed the content for a while before).
    for (TChart* chart : charts) {
        EXPECT_EQ(BoundsOf(chart), (TBounds{0, 40, 1280, 660})) << chart->Name();
        EXPECT_LE(chart->Top() + chart->Height(), chart->Parent()->Height()) << chart->Name();
    }
    // Smaller than the screen (1024 x 768), so that maximising grows it, and
    // no smaller than the window's least size.
    m.SetBounds(20, 20, 960, 600);
    Pump();
    ASSERT_EQ(m.Width(), 960);
    for (int shown = 0; shown < 3; ++shown) {
        SCOPED_TRACE(shown);
        ClickTab(m.ChartPC, shown);
        Pump();
        const TBounds form = BoundsOf(&m);
        std::vector<TBounds> before{BoundsOf(m.ChartPC)};
        for (TChart* chart : charts)
            before.insert(before.end(), {BoundsOf(chart->Parent()), BoundsOf(chart)});

        SendMessageA(m.Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        Pump();
        ASSERT_EQ(m.WindowState(), wsMaximized);
        const int dw = m.Width() - form.width;
        const int dh = m.Height() - form.height;
        ASSERT_GT(dw, 0);
        ASSERT_GT(dh, 0);
        const TBounds pages = BoundsOf(m.ChartPC);
        EXPECT_EQ(pages.width, before[0].width + dw);
        EXPECT_EQ(pages.height, before[0].height + dh);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(charts[i]->Name());
            const TBounds sheet = BoundsOf(charts[i]->Parent());
            const TBounds chart = BoundsOf(charts[i]);
            const TBounds& sheetBefore = before[1 + 2 * i];
            const TBounds& chartBefore = before[2 + 2 * i];
            EXPECT_EQ(sheet.width, sheetBefore.width + dw);
            EXPECT_EQ(sheet.height, sheetBefore.height + dh);
            // Anchored on all four sides: the chart keeps its place and its
            // distances to the sheet's right and bottom edges.
            EXPECT_EQ(chart,
                      (TBounds{chartBefore.left, chartBefore.top, chartBefore.width + dw, chartBefore.height + dh}));
        }

        SendMessageA(m.Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
        Pump();
        ASSERT_EQ(m.WindowState(), wsNormal);
        EXPECT_EQ(BoundsOf(&m), form);
        std::vector<TBounds> after{BoundsOf(m.ChartPC)};
        for (TChart* chart : charts)
            after.insert(after.end(), {BoundsOf(chart->Parent()), BoundsOf(chart)});
        EXPECT_EQ(after, before);
    }
}

}  // namespace
