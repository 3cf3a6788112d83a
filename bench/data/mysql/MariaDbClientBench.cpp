// The peer: the same fetch through MariaDB's C client library, reading the
// whole result with mysql_store_result and touching every field.
#include "bench/data/mysql/BenchServer.h"

#include <benchmark/benchmark.h>

#include <mysql.h>

#include <cstring>

namespace {

void MariaDbStoreResult(benchmark::State& state)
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
    for (auto _ : state) {
        if (mysql_real_query(mysql, BenchQuery, std::strlen(BenchQuery)) != 0) {
            state.SkipWithError(mysql_error(mysql));
            break;
        }
        MYSQL_RES* result = mysql_store_result(mysql);
        const unsigned columns = mysql_num_fields(result);
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            const unsigned long* lengths = mysql_fetch_lengths(result);
            for (unsigned i = 0; i < columns; ++i)
                checksum += lengths[i] + (row[i] && lengths[i] ? static_cast<unsigned char>(row[i][0]) : 0);
            ++rows;
        }
        mysql_free_result(result);
    }
    mysql_close(mysql);
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(rows);
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(MariaDbStoreResult)
    ->ArgName("compressed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
