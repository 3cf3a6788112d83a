// TMyQuery opening a million rows of ten mixed columns (FetchAll, the
// program's setting) into the record store, then walking every row through
// the dataset. The peer is MariaDbStoreResult in MariaDbClientBench.cpp.
#include "bench/data/mysql/BenchServer.h"
#include "data/mysql/MyAccess.h"
#include "platform/db/Field.h"
#include "platform/rtl/StringList.h"

#include <benchmark/benchmark.h>

namespace {

void MyQueryFetchAll(benchmark::State& state)
{
    const auto server = FindBenchServer();
    if (!server) {
        state.SkipWithError(NoServerMessage);
        return;
    }
    std::string error;
    if (!PrepareBenchTable(*server, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    TMyConnection connection(nullptr);
    connection.SetServer(server->host);
    connection.SetUsername(server->user);
    connection.SetPassword(server->password);
    connection.SetPort(static_cast<int32_t>(server->port));
    connection.SetConnectionTimeout(600);
    connection.SetLoginPrompt(false);
    connection.Connect();
    const bool walk = state.range(0) != 0;
    std::int64_t rows = 0;
    std::uint64_t checksum = 0;
    for (auto _ : state) {
        TMyQuery query(nullptr);
        query.SetConnection(&connection);
        query.SQL()->SetText(BenchQuery);
        query.Open();
        if (walk) {
            // Every row through the dataset, every field asked whether null.
            const int fields = query.Fields()->Count();
            for (query.First(); !query.Eof(); query.Next()) {
                for (int i = 0; i < fields; ++i)
                    checksum += query.Fields()->Fields(i)->IsNull() ? 0 : 1;
            }
        }
        rows += query.RecordCount();
        query.Close();
    }
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(rows);
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(MyQueryFetchAll)->ArgName("walk")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
