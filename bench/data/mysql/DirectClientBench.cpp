// Fetching a million rows of ten mixed columns through the in-process
// client API row by row, plain and compressed, reading every field's length
// and bytes. The peer is MariaDbUseResult in MariaDbClientBench.cpp. The
// server bounds the wall time, so the client's CPU time is the figure to
// compare.
#include "bench/data/mysql/BenchServer.h"
#include "data/mysql/MySqlApiDirect.h"
#include "data/mysql/MySqlSession.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// A connection through the direct API; empty when connecting failed.
class DirectLink {
public:
    // Binds to the process-wide table *MyAPIDirect, so a DirectApiScope must be alive for the
    // link's whole life. The database name is empty, so no schema is selected and queries name
    // mg_bench themselves. On a failed connect the handle is still kept so that the destructor can
    // close it.
    DirectLink(const BenchServer& server, std::uint32_t flags) : api_(*MyAPIDirect), handle_(api_.mysql_init(nullptr))
    {
        // Raises the read timeout so that reading the whole million-row result is not cut short.
        int timeout = 600;
        api_.mysql_options(handle_, MYSQL_OPT_READ_TIMEOUT, timeout);
        if (!api_.mysql_real_connect(handle_, server.host.c_str(), server.user.c_str(), server.password.c_str(), "",
                                     server.port, nullptr, flags))
            error_ = api_.mysql_error(handle_);
    }
    ~DirectLink() { api_.mysql_close(handle_); }
    [[nodiscard]] const std::string& Error() const { return error_; }
    TMySQLAPIDirect& Api() { return api_; }
    PMYSQL Handle() { return handle_; }
    // Returns true when the server accepts the statement; otherwise the client's message replaces
    // any earlier one in error_. A SELECT's rows must be taken and freed before the next Exec on
    // the same link.
    bool Exec(const std::string& sql)
    {
        if (api_.mysql_real_query(handle_, sql.c_str(), static_cast<std::uint32_t>(sql.size())) == 0)
            return true;
        error_ = api_.mysql_error(handle_);
        return false;
    }

private:
    // api_ is declared before handle_ because the constructor's initialiser list calls
    // api_.mysql_init to set handle_.
    TMySQLAPIDirect& api_;
    PMYSQL handle_;
    std::string error_;
};

// Brackets InitMySqlApiDirect and ShutdownMySqlApiDirect. DirectUseResult's scope is still open
// when ReadyBenchServer reaches PrepareBenchTable, which opens its own, so the two scopes nest.
struct DirectApiScope {
    DirectApiScope() { InitMySqlApiDirect(); }
    ~DirectApiScope() { ShutdownMySqlApiDirect(); }
};

void DirectUseResult(benchmark::State& state)
{
    // Declared before the link so that it is destroyed after it: the link closes while the API is
    // still up.
    DirectApiScope scope;
    const auto server = ReadyBenchServer(state);
    if (!server)
        return;
    // range(0) is the "compressed" argument from FetchRuns: 1 asks for CLIENT_COMPRESS, 0 for a
    // plain connection.
    DirectLink link(*server, state.range(0) ? CLIENT_COMPRESS : 0);
    if (!link.Error().empty()) {
        state.SkipWithError(link.Error().c_str());
        return;
    }
    TMySQLAPIDirect& api = link.Api();
    std::vector<std::uint32_t> lengths;
    std::int64_t rows = 0;
    std::uint64_t checksum = 0;
    // Each of the three iterations runs the query and reads the whole result. rows keeps adding up
    // across them, so three runs report 3,000,000 items.
    for (auto _ : state) {
        if (!link.Exec(BenchQuery)) {
            state.SkipWithError(link.Error().c_str());
            return;
        }
        // mysql_use_result streams rows from the server, so every row is read before the result is
        // freed.
        PMYSQL_RES result = api.mysql_use_result(link.Handle());
        const std::uint32_t columns = api.mysql_num_fields(result);
        while (PMYSQL_ROW row = api.mysql_fetch_row(result)) {
            api._mysql_fetch_lengths(result, lengths);
            for (std::uint32_t i = 0; i < columns; ++i) {
                const char* value = api._mysql_fetch_value_ptr(result, row, i);
                // A null field gives a null pointer and adds nothing to the checksum.
                if (value)
                    checksum += ReadValue(value, lengths[i]);
            }
            ++rows;
        }
        api.mysql_free_result(result);
    }
    // Keeps the summing loop from being optimised away.
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(rows);
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(DirectUseResult)->Apply(FetchRuns);

}  // namespace

bool PrepareBenchTable(const BenchServer& server, std::string& error)
{
    DirectApiScope scope;
    DirectLink link(server, 0);
    if (!link.Error().empty()) {
        error = link.Error();
        return false;
    }
    TMySQLAPIDirect& api = link.Api();
    if (!link.Exec("CREATE DATABASE IF NOT EXISTS mg_bench")) {
        error = link.Error();
        return false;
    }
    // The table is kept between runs; it is rebuilt only when incomplete.
    if (link.Exec("SELECT COUNT(*) FROM mg_bench.rows10")) {
        // This point is reached only if the count query ran, meaning the table exists. If the
        // query failed, the code falls through to rebuild the table.
        PMYSQL_RES result = api.mysql_use_result(link.Handle());
        PMYSQL_ROW row = api.mysql_fetch_row(result);
        // The table counts as complete only when the single count's text equals "1000000". A
        // missing row or any other count leads to a rebuild.
        const bool complete = row && api._mysql_fetch_value_str(row, 0) == std::to_string(BenchRows);
        // Drains whatever rows remain so that the connection is free for the next statement.
        while (api.mysql_fetch_row(result)) {
        }
        api.mysql_free_result(result);
        if (complete)
            return true;
    }
    // The statements run in order: drop, create, fill. Ids run from 1 to 1000000; for example, seq
    // 3 gives qty 3, flag 1 and a null note, because every third row's note is null.
    const char* statements[] = {
        "DROP TABLE IF EXISTS mg_bench.rows10",
        "CREATE TABLE mg_bench.rows10 (id INT NOT NULL PRIMARY KEY, qty SMALLINT, price DECIMAL(12,4), "
        "ratio DOUBLE, name VARCHAR(32), code CHAR(8), created DATETIME, day DATE, flag TINYINT, "
        "note VARCHAR(64) NULL)",
        "INSERT INTO mg_bench.rows10 SELECT seq, seq % 30000, seq * 1.2345, seq / 7, CONCAT('customer ', seq), "
        "LPAD(HEX(seq), 8, '0'), '2020-01-01 00:00:00' + INTERVAL seq SECOND, '2000-01-01' + INTERVAL (seq % 9000) "
        "DAY, "
        "seq % 2, IF(seq % 3 = 0, NULL, CONCAT('note for row ', seq)) FROM mg_bench.seq_1_to_1000000",
    };
    // The first statement that fails stops the run and reports its error. A partly filled table is
    // then caught by the count check on the next call.
    for (const char* sql : statements) {
        if (!link.Exec(sql)) {
            error = link.Error();
            return false;
        }
    }
    return true;
}
