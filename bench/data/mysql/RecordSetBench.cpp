// Fetching a million rows of ten mixed columns into the record store through
// the MySQL driver's record set (FetchAll, rows converted per type, strings
// and dates in their record slots), then reading every field back. The peer
// is MariaDbStoreResult in MariaDbClientBench.cpp, which stores the same
// result with the C client library and reads every field.
#include "bench/data/mysql/BenchServer.h"
#include "data/mysql/MyClasses.h"

#include <benchmark/benchmark.h>

namespace {

void RecordSetFetchAll(benchmark::State& state)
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
    TMySQLConnection connection;
    connection.SetServer(server->host);
    connection.SetUsername(server->user);
    connection.SetPassword(server->password);
    connection.SetProp(prPort, Variant(static_cast<int>(server->port)));
    connection.SetProp(prConnectionTimeout, Variant(600));
    connection.Connect("");
    std::int64_t rows = 0;
    std::uint64_t checksum = 0;
    for (auto _ : state) {
        TMySQLRecordset recordSet;
        recordSet.SetConnection(&connection);
        recordSet.SetSQL(BenchQuery);
        recordSet.SetFetchAll(true);
        recordSet.FlatBuffers = false;
        recordSet.Open();
        // Every field of every row is read from its record.
        const int fields = recordSet.Fields().Count();
        void* record = recordSet.AllocRecBuf();
        recordSet.SetToBegin();
        for (;;) {
            recordSet.GetNextRecord(record);
            if (recordSet.GetEOF())
                break;
            for (int i = 1; i <= fields; ++i) {
                if (!recordSet.GetNull(i, record))
                    checksum += 1 + static_cast<const uint8_t*>(record)[recordSet.Fields().GetItems(i - 1)->Offset];
            }
            ++rows;
        }
        recordSet.FreeRecBuf(record);
        recordSet.Close();
    }
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(rows);
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(RecordSetFetchAll)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
