// The program from its start to ready, headless, with 10,000 tickets in the
// local store (two years of them, every state, three strategies): the
// start-up (the platform, the libraries and the thirty windows and data
// modules), the login through the login window against an in-process
// command-server double on the private MariaDB server, and the
// initialisation to its end. Then one refresh tick with nothing queued (the
// double answers a PING only), counted in the CPU time of the program's
// thread (the double's own threads are not the client's).
//
// Each run starts from a fresh copy of one prepared program folder. Goals:
// ready within 1 s, the tick within 2 ms of CPU; each benchmark reports the
// median of ten runs. The start-to-ready counters give the program thread's
// CPU time, the time it slept (the progress window's two full-bar pauses of
// 500 ms belong to every initialisation) and the wall time without them.
// Needs the MG_TEST_DB_* variables of tools/test-server.
#include "AppBench.h"
#include "CommandServerPaths.h"
#include "app/Deployment.h"
#include "app/MainFormSrc.h"
#include "app/Startup.h"
#include "app/local_DM.h"
#include "app/login.h"
#include "app/server_DM.h"
#include "data/local/Query.h"
#include "data/mysql/MyAccess.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "platform/services/Shell.h"
#include "platform/services/Sound.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/Display.h"
#include "platform/win/HeadlessDisplay.h"
#include "skin/SUIButton.h"
#include "skin/SUIEdit.h"
#include "tools/command-server/CommandServer.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kTickets = 10000;

std::optional<TCommandServerOptions> DoubleOptions()
{
    const char* host = std::getenv("MG_TEST_DB_HOST");
    const char* port = std::getenv("MG_TEST_DB_PORT");
    const char* user = std::getenv("MG_TEST_DB_USER");
    if (host == nullptr || port == nullptr || user == nullptr)
        return std::nullopt;
    TCommandServerOptions options;
    options.dbHost = host;
    options.dbPort = std::atoi(port);
    options.dbSocket = std::getenv("MG_TEST_DB_SOCKET") != nullptr ? std::getenv("MG_TEST_DB_SOCKET") : "";
    options.dbUser = user;
    options.dbPassword = std::getenv("MG_TEST_DB_PASSWORD") != nullptr ? std::getenv("MG_TEST_DB_PASSWORD") : "";
    const std::string prefix = "mgbench_" + std::to_string(getpid());
    options.signalDb = prefix + "_signal";
    options.patchDb = prefix + "_patch";
    options.schemaFile = MG_COMMAND_SERVER_SCHEMA;
    options.dropDatabasesOnStop = true;
    options.ping = true;
    return options;
}

// The headless platform and recording outside services, then the program's
// own start-up and objects, its server module on the double.
void StartOnTheDouble(TCommandServer& server, const TCommandServerOptions& options)
{
    SetDisplay(std::make_unique<THeadlessDisplay>());
    StartProgram();
    CreateApplicationObjects();
    serverDM->Endpoint = server.HostText() + kCommandPath;
    for (TMyConnection* connection : {serverDM->MyConnection, serverDM->patchConnection}) {
        connection->SetServer(options.dbHost);
        connection->SetPort(options.dbPort);
        connection->SetUsername(options.dbUser);
        connection->SetPassword(options.dbPassword);
    }
    serverDM->MyConnection->SetDatabase(options.signalDb);
    serverDM->patchConnection->SetDatabase(options.patchDb);
}

// The prepared folder: its store upgraded, the disclaimer accepted, the last
// download a day ago (so the login keeps the stored tickets) and the
// tickets, one every 105 minutes back from now over two years.
void PrepareStore(TCommandServer& server, const TCommandServerOptions& options, const fs::path& folder)
{
    MakeProgramFolder(folder);
    SetProgramFolder(folder.string() + "/");
    StartOnTheDouble(server, options);
    MainForm->RestructureDatabaseCheck();
    localDM->SetLocalResource("disclaimer", "1");
    localDM->SetLocalResource("ticket_last_refresh_date", IntToStr(DateTimeToFileDate(IncDay(Now(), -1))));
    // A third strategy on the server, so the login lists three.
    serverDM->MyConnection->ExecSQL(
        "insert into strategy_tbl (strategy_id, name, description, status, type, creator_user_id, creation_date, "
        "isBeta, mt4_enabled, isAutomated, datafeed_file, automated_signal_id) values (3, 'Range Keeper', "
        "'Bench strategy.', 1, 1, 1, NOW(), 0, 0, 0, '', -1)",
        {});
    StoreTickets(kTickets, 105);
    StopProgram();
}

// The real clock, counting what the program's thread sleeps: the progress
// window's two full-bar pauses of 500 ms are part of every initialisation.
class TCountingClock final : public Clock {
public:
    uint64_t Ticks() override { return real_.Ticks(); }
    int64_t UnixMillis() override { return real_.UnixMillis(); }
    void Sleep(uint32_t milliseconds) override
    {
        slept_ += milliseconds;
        real_.Sleep(milliseconds);
    }
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t milliseconds,
                   const std::function<bool()>& ready) override
    {
        return real_.WaitUntil(lock, cv, milliseconds, ready);
    }
    [[nodiscard]] uint64_t Slept() const { return slept_; }

private:
    RealClock real_;
    std::atomic<uint64_t> slept_{0};
};

// The double, the prepared program folder and the outside services for one
// benchmark; each run copies the folder afresh.
class TBenchProgram {
public:
    explicit TBenchProgram(const TCommandServerOptions& options)
        : options_(options), server_(options),
          base_(fs::temp_directory_path() / ("mg bench " + std::to_string(getpid()))), prepared_(base_ / "prepared"),
          run_(base_ / "run")
    {
        server_.Start();
        SetSoundPlayer(std::make_unique<TRecordingSoundPlayer>());
        SetProcessLauncher(std::make_unique<TRecordingProcessLauncher>());
        PrepareStore(server_, options_, prepared_);
    }
    ~TBenchProgram()
    {
        std::error_code ignored;
        fs::remove_all(base_, ignored);
        SetProgramFolder("");
    }

    // From the start-up to the end of the initialisation, logging in through
    // the login window; false when the login did not get there.
    bool StartToReady()
    {
        fs::remove_all(run_);
        fs::copy(prepared_, run_, fs::copy_options::recursive);
        SetProgramFolder(run_.string() + "/");
        StartOnTheDouble(server_, options_);
        // The user types the account into the login window and clicks Login.
        SetModalScript([](TCustomForm& form) {
            if (&form != LoginForm)
                return;
            LoginForm->usernameEdit->SetText("testmember");
            LoginForm->passwordEdit->SetText("memberpass1");
            LoginForm->loginButton->Click();
        });
        MainForm->Show();
        return MainForm->loggedIn && !MainForm->initialising;
    }

    // Counts the PING replies from now on, each handled as before.
    void CountPings()
    {
        auto handler = serverDM->ReplyHandlers["PING"];
        serverDM->ReplyHandlers["PING"] = [this, handler](const AnsiString& command, const AnsiString& value) {
            ++pings_;
            handler(command, value);
        };
    }

    // One refresh tick; false when it saw no PING.
    bool Tick()
    {
        const int before = pings_;
        MainForm->MessageTimerTimer(nullptr);
        return pings_ == before + 1;
    }

    static void Stop()
    {
        MainForm->loggedIn = false;  // no logout on the way out
        ClearModalScript();
        StopProgram();
    }

private:
    TCommandServerOptions options_;
    TCommandServer server_;
    fs::path base_;
    fs::path prepared_;
    fs::path run_;
    int pings_ = 0;
};

constexpr const char* kNoServer = "no server: start one with tools/test-server and export its MG_TEST_DB_* variables";

// Wall time from the start-up to ready (the manual time), with the program
// thread's CPU time and the time it slept beside it.
void BM_StartToReady(benchmark::State& state)
{
    const std::optional<TCommandServerOptions> options = DoubleOptions();
    if (!options) {
        state.SkipWithError(kNoServer);
        return;
    }
    TBenchProgram program(*options);
    TCountingClock clock;
    ScopedClock scoped(clock);
    for (auto _ : state) {
        const uint64_t sleptBefore = clock.Slept();
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = ThreadCpuSeconds();
        const bool ready = program.StartToReady();
        const double cpu = ThreadCpuSeconds() - startCpu;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ready) {
            state.SkipWithError("the login did not reach the end of the initialisation");
            break;
        }
        state.SetIterationTime(wall);
        const auto slept = static_cast<double>(clock.Slept() - sleptBefore);
        state.counters["cpu_ms"] = cpu * 1e3;
        state.counters["slept_ms"] = slept;
        state.counters["ready_less_sleeps_ms"] = wall * 1e3 - slept;
        TBenchProgram::Stop();
    }
}

// One refresh tick with nothing queued, in the program thread's CPU time,
// once the window has been drawn.
void BM_RefreshTick(benchmark::State& state)
{
    const std::optional<TCommandServerOptions> options = DoubleOptions();
    if (!options) {
        state.SkipWithError(kNoServer);
        return;
    }
    TBenchProgram program(*options);
    if (!program.StartToReady()) {
        state.SkipWithError("the login did not reach the end of the initialisation");
        return;
    }
    program.CountPings();
    // The message loop draws the new window before the first timer tick.
    Application->ProcessMessages();
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        const bool pinged = program.Tick();
        state.SetIterationTime(ThreadCpuSeconds() - start);
        if (!pinged) {
            state.SkipWithError("the tick saw no PING");
            break;
        }
    }
    TBenchProgram::Stop();
}

BENCHMARK(BM_StartToReady)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RefreshTick)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace
