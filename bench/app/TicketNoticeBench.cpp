// A ticket notice on a member's client, headless, after a busy week: the
// main window shown on the Discussion tab, the four order pages written, and
// each chat room's page holding the ticket cards of that week (about 1.3 a
// ticket: every ticket added, some updated). One run is an ADD-TICKET of a
// pending ticket at the top of the Pending Orders page, then its
// UPDATE-TICKET to live, each handled as the refresh cycle hands it over and
// the window's messages processed after it; the next run adds the same
// ticket again (its row replaced), so the local store keeps its size.
//
//   TicketNotice/tickets:N   N tickets in the local store, in every state,
//                            over the last six days: CPU per added and
//                            updated ticket
//   TicketNoticeOnPendingOrders/tickets:N
//                            the same with the Pending Orders tab shown:
//                            the page the notices change is read again
//                            (its file read whole first), the rows that
//                            changed read into the table the view keeps,
//                            and the table laid out and drawn again
//
//   OpenPendingOrders/tickets:N
//                            the first opening of Pending Orders listing N
//                            tickets, to its first painted screen, and the
//                            heap it adds ("held MB")
//   NoticeOnAllPendingOrders/tickets:N
//                            a notice while Pending Orders, listing all N
//                            tickets, is shown
//   NoticeOnNamedPendingOrders/tickets:N/named:1
//                            the same with the strategy of the tickets and
//                            of the notice named beyond ASCII ("Trend
//                            Rider" with a diaeresis on its i, byte 0xEF
//                            on the page, which the program writes in
//                            Windows-1252; named:0, in ASCII), the
//                            notice's ticket listed as the others are:
//                            the processor time until the program is idle
//                            again (RunUntilIdle), what it lays out in
//                            the background included
//
// Goals (bench/run-all): the notice with 1,000 tickets costs at most 1.5
// times the one with 10, and at most 20 ms; the figure on the Pending
// Orders tab is shown without a goal. The first opening of Pending Orders
// with 1,000 tickets listed costs at most 1.5 times the one with 10, at most
// 100 ms, and adds at most 20 MB; a notice while it is shown at most 1.5
// times the one with 10 and at most 20 ms, and so with the name beyond
// ASCII, until the program is idle again. No server is needed.
#include "AppBench.h"
#include "app/MainFormSrc.h"
#include "app/ParameterList.h"
#include "app/Startup.h"
#include "app/local_DM.h"
#include "data/local/Query.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "platform/services/Shell.h"
#include "platform/services/Sound.h"
#include "platform/vcl/Application.h"
#include "platform/win/Display.h"
#include "platform/win/HeadlessDisplay.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIPageControl.h"

#include "platform/vcl/CppWebBrowser.h"
#include "platform/vcl/HtmlView.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <unistd.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kNoticeId = 900000;
// One of as many digits as the listed tickets' numbers (1000 on).
constexpr int kListedNoticeId = 9999;

// The name of the notices' strategy (the first), as the local store has it.
AnsiString noticeStrategy = "Trend Rider";

// The notice's parameter list of `pairs`.
AnsiString Notice(std::initializer_list<std::pair<const char*, AnsiString>> pairs)
{
    AnsiString list;
    for (const auto& [key, value] : pairs)
        AddParameter(list, key, value);
    return list;
}

AnsiString DateText(TDateTime when)
{
    return FormatDateTime("d/m/yyyy h:nn:ss", when);
}

// The local strategies of the tickets: two listed ones and a beta one.
void StoreStrategies()
{
    LocalSql(
        "insert into strategy_tbl (strategy_id, name, status, type, beta_flag) values (1, 'Trend Rider', 1, 1, 0)");
    LocalSql(
        "insert into strategy_tbl (strategy_id, name, status, type, beta_flag) values (2, 'Scalper Beta', 1, 1, 1)");
    LocalSql(
        "insert into strategy_tbl (strategy_id, name, status, type, beta_flag) values (3, 'Range Keeper', 1, 1, 0)");
}

// Each room's page: its head, then `cards` copies of one ticket's card as
// WriteTicketPage appends it.
void FillRooms(int cards)
{
    MainForm->CreateChatPages();
    const AnsiString room = MainForm->ChatPagePath(MainForm->topicEdit->Items()->Strings(0));
    const auto read = [](const AnsiString& path) {
        std::ifstream in(NativePath(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string head = read(room);
    MainForm->WriteTicketPage(1000, "resources\\pending-order-template.html");
    const std::string card = read(room).substr(head.size());
    std::string page = head;
    page.reserve(head.size() + card.size() * static_cast<std::size_t>(cards));
    for (int n = 0; n < cards; ++n)
        page += card;
    for (int index = 0; index < MainForm->topicEdit->Items()->Count(); ++index) {
        std::ofstream out(NativePath(MainForm->ChatPagePath(MainForm->topicEdit->Items()->Strings(index))),
                          std::ios::binary | std::ios::trunc);
        out << page;
    }
}

// The program with `tickets` local tickets, its main window shown on the
// tab of that index (0, Discussion; 1, Pending Orders) as a logged-in
// member sees it.
class TNoticeProgram {
public:
    // `strategy`: the first strategy's name, in Windows-1252.
    TNoticeProgram(int tickets, int tab, const char* state = nullptr, const AnsiString& strategy = "Trend Rider")
        : folder_(fs::temp_directory_path() / ("mg notice bench " + std::to_string(getpid())))
    {
        MakeProgramFolder(folder_);
        SetProgramFolder(folder_.string() + "/");
        SetSoundPlayer(std::make_unique<TRecordingSoundPlayer>());
        SetProcessLauncher(std::make_unique<TRecordingProcessLauncher>());
        auto display = std::make_unique<THeadlessDisplay>();
        display_ = display.get();
        SetDisplay(std::move(display));
        StartProgram();
        CreateApplicationObjects();
        MainForm->RegisterCommandHandlers();
        MainForm->RestructureDatabaseCheck();
        LocalSql("delete from ticket_tbl");
        LocalSql("delete from strategy_tbl");
        StoreStrategies();
        // A busy week: the tickets over the last six days.
        StoreTickets(tickets, 6 * 24 * 60 / tickets, state);
        noticeStrategy = strategy;
        LocalSql("update strategy_tbl set name = '" + strategy + "' where strategy_id = 1");
        LocalSql("update ticket_tbl set strategy_name = '" + strategy + "' where strategy_id = 1");
        localDM->SetLocalResource("PlayTicketSound", "1");
        localDM->SetLocalResource("BringToFront", "0");
        FillRooms(tickets * 4 / 3);
        MainForm->loggedIn = true;
        MainForm->windowShown = true;
        MainForm->Show();
        MainForm->FillStrategyComboBoxes();
        MainForm->PagesControl->SetActivePageIndex(tab);
        MainForm->topicEditChange(nullptr);
        Application->ProcessMessages();
    }
    ~TNoticeProgram()
    {
        MainForm->loggedIn = false;
        StopProgram();
        SetProgramFolder("");
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    TNoticeProgram(const TNoticeProgram&) = delete;
    TNoticeProgram& operator=(const TNoticeProgram&) = delete;

    // The loop left alone until it idles for 200 ms (its thread takes less
    // than 10 ms of processor time in them): the pages laid out while it
    // idles are whole. (Nothing is asked of the browsers: a question lays
    // out the page of one not shown.)
    static void Settle()
    {
        using Clock = std::chrono::steady_clock;
        Clock::time_point since = Clock::now();
        double cpu = ThreadCpuSeconds();
        for (;;) {
            Application->ProcessMessages();
            usleep(2000);
            if (Clock::now() - since < std::chrono::milliseconds(200))
                continue;
            if (ThreadCpuSeconds() - cpu < 0.01)
                return;
            since = Clock::now();
            cpu = ThreadCpuSeconds();
        }
    }

    // The loop run until it finds nothing to do: no message, nothing to
    // paint, no timer due or set to run once soon (the layout's and the
    // read-ahead's steps); it waits for its timers meanwhile, as it does.
    // (At most five seconds.)
    static void RunUntilIdle()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        const int seen = display_->Idles();
        bool idle = false;
        display_->SetIdleHandler([&idle, seen] {
            idle = display_->Idles() != seen;
            return idle;
        });
        while (!idle && std::chrono::steady_clock::now() < until)
            Application->HandleMessage();
        display_->SetIdleHandler(nullptr);
    }

    // The pending ticket added, then updated to live. `asListed`: a ticket
    // whose row is as wide as the listed ones' in every column (a number of
    // as many digits, one target), so that it leaves the columns' widths
    // as they are.
    static void AddThenUpdate(bool asListed = false)
    {
        const TDateTime now = Now();
        const auto notice = [&](const char* idKey, int state) {
            return Notice({{"result", "1"},
                           {idKey, IntToStr(asListed ? kListedNoticeId : kNoticeId)},
                           {"state", IntToStr(state)},
                           {"currency_pair", "EURUSD"},
                           {"expiry_date", DateText(IncDay(now, 3))},
                           {"trade_type", "BUY LIMIT ORDER"},
                           {"entry", "1.2345"},
                           {"target1", "1.2375"},
                           {"target2", asListed ? "" : "1.2405"},
                           {"target3", ""},
                           {"sl", "1.2315"},
                           {"entry_date", state == 0 ? AnsiString() : DateText(now)},
                           {"exit_date", ""},
                           {"exit_price", ""},
                           {"strategy_id", "1"},
                           {"strategy_name", noticeStrategy},
                           {"target_count", asListed ? "1" : "2"},
                           {"external_ticket_id", "0"}});
        };
        MainForm->CommandAddTicket("ADD-TICKET", notice("trade", 0));
        Application->ProcessMessages();
        MainForm->CommandUpdateTicket("UPDATE-TICKET", notice("ticket_id", 1));
        Application->ProcessMessages();
    }

private:
    fs::path folder_;
    static inline THeadlessDisplay* display_ = nullptr;
};

void RunNotices(benchmark::State& state, int tab)
{
    TNoticeProgram program(static_cast<int>(state.range(0)), tab);
    // Once before: the first notice lays the new pages out. Then the loop
    // left to lay out the rest of the rooms' pages while it idles, as it
    // does after a start: what it lays out then is no notice's, and the
    // notices would take a share of it that grows with how long they take.
    TNoticeProgram::AddThenUpdate();
    TNoticeProgram::Settle();
    for (auto _ : state)
        TNoticeProgram::AddThenUpdate();
}

void TicketNotice(benchmark::State& state)
{
    RunNotices(state, 0);
}

void TicketNoticeOnPendingOrders(benchmark::State& state)
{
    RunNotices(state, 1);
}

// The first opening of Pending Orders listing all N tickets: the page
// written while the Discussion tab is shown (the control reads it but lays
// it out when it shows), then its tab chosen and the window
// painted, to the first painted screen. The heap it adds then: "held MB";
// and once the loop has laid out the rest while it idles: "laid out whole
// MB".
void OpenPendingOrders(benchmark::State& state)
{
    TNoticeProgram program(static_cast<int>(state.range(0)), 0, "PENDING");
    double held = 0;
    double whole = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The tab shown with its header alone, so that the page's rows are
        // new to its browser, then left for the Discussion tab.
        MainForm->ResetPendingPage();
        MainForm->PagesControl->SetActivePageIndex(1);
        MainForm->Update();
        TNoticeProgram::Settle();
        MainForm->PagesControl->SetActivePageIndex(0);
        MainForm->WritePendingPage();
        TNoticeProgram::Settle();
        const double before = HeapInUse();
        state.ResumeTiming();
        MainForm->PagesControl->SetActivePageIndex(1);
        // Painted now, before the loop lays out the rest while it idles.
        MainForm->Update();
        state.PauseTiming();
        held = HeapInUse() - before;
        // And once the rest is laid out.
        TNoticeProgram::Settle();
        whole = HeapInUse() - before;
        state.ResumeTiming();
    }
    state.counters["held MB"] = held / (1024.0 * 1024.0);
    state.counters["laid out whole MB"] = whole / (1024.0 * 1024.0);
}

// A notice while Pending Orders, listing all N tickets, is shown.
void NoticeOnAllPendingOrders(benchmark::State& state)
{
    TNoticeProgram program(static_cast<int>(state.range(0)), 1, "PENDING");
    TNoticeProgram::AddThenUpdate();
    for (auto _ : state) {
        state.PauseTiming();
        TNoticeProgram::Settle();
        state.ResumeTiming();
        TNoticeProgram::AddThenUpdate();
    }
}

// The same on a page of a strategy named beyond ASCII, to the program
// idle again. The notice's row is as wide as the others' in every column:
// one that widens a column has every row laid out again, while the program
// idles, with any name.
void NoticeOnNamedPendingOrders(benchmark::State& state)
{
    TNoticeProgram program(static_cast<int>(state.range(0)), 1, "PENDING",
                           state.range(1) != 0 ? "Trend R\xEF"
                                                 "der"
                                               : "Trend Rider");
    TNoticeProgram::AddThenUpdate(true);
    TNoticeProgram::Settle();
    for (auto _ : state) {
        TNoticeProgram::AddThenUpdate(true);
        TNoticeProgram::RunUntilIdle();
    }
}

BENCHMARK(OpenPendingOrders)->ArgName("tickets")->Arg(10)->Arg(1000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(NoticeOnAllPendingOrders)
    ->ArgName("tickets")
    ->Arg(10)
    ->Arg(1000)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(NoticeOnNamedPendingOrders)
    ->ArgNames({"tickets", "named"})
    ->Args({10, 1})
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(TicketNotice)->ArgName("tickets")->Arg(10)->Arg(1000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(TicketNoticeOnPendingOrders)
    ->ArgName("tickets")
    ->Arg(10)
    ->Arg(1000)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
