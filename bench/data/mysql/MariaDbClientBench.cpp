// The peer: the same fetches through MariaDB's C client library, reading
// every field's length and bytes. Row by row (mysql_use_result) pairs with
// DirectUseResult; the whole result held (mysql_store_result) pairs with
// the driver's FetchAll and TMyQuery, which hold it too.
#include "bench/data/mysql/BenchServer.h"

#include <benchmark/benchmark.h>

#include <mysql.h>

#include <cstring>

namespace {

void MariaDbFetch(benchmark::State& state, bool store)
{
    const auto server = ReadyBenchServer(state);
    if (!server)
        return;
    MYSQL* mysql = mysql_init(nullptr);
    if (state.range(0))
        mysql_options(mysql, MYSQL_OPT_COMPRESS, nullptr);
    if (!mysql_real_connect(mysql, server->host.c_str(), server->user.c_str(), server->password.c_str(), nullptr,
                            server->port, nullptr, 0)) {
        state.SkipWithError(mysql_error(mysql));
        mysql_close(mysql);
        return;
    }
    std::int64_t rows = 0;
    std::uint64_t checksum = 0;
    double held = 0;
    for (auto _ : state) {
        if (mysql_real_query(mysql, BenchQuery, std::strlen(BenchQuery)) != 0) {
            state.SkipWithError(mysql_error(mysql));
            break;
        }
        const double before = HeapInUse();
        MYSQL_RES* result = store ? mysql_store_result(mysql) : mysql_use_result(mysql);
        held = HeapInUse() - before;
        const unsigned columns = mysql_num_fields(result);
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            const unsigned long* lengths = mysql_fetch_lengths(result);
            for (unsigned i = 0; i < columns; ++i) {
                if (row[i])
                    checksum += ReadValue(row[i], lengths[i]);
            }
            ++rows;
        }
        mysql_free_result(result);
    }
    mysql_close(mysql);
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(rows);
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    if (store)
        state.counters["held MB"] = held / 1e6;
}

void MariaDbUseResult(benchmark::State& state)
{
    MariaDbFetch(state, false);
}
void MariaDbStoreResult(benchmark::State& state)
{
    MariaDbFetch(state, true);
}
BENCHMARK(MariaDbUseResult)->Apply(FetchRuns);
BENCHMARK(MariaDbStoreResult)->Apply(FetchRuns);

}  // namespace
