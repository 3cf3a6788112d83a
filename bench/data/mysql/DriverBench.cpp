// Fetching a million rows of ten mixed columns into the record store: through
// the MySQL driver's record set (FetchAll, rows converted per type, strings
// and dates in their record slots) reading every field back, and through
// TMyQuery (FetchAll, the program's setting), opened alone and walked row by
// row through the dataset. The peer is MariaDbStoreResult in
// MariaDbClientBench.cpp, which stores the same result with the C client
// library and reads every field.
#include "bench/data/mysql/BenchServer.h"
#include "data/mysql/MyAccess.h"
#include "data/mysql/MyClasses.h"
#include "platform/db/Field.h"
#include "platform/rtl/StringList.h"

#include <benchmark/benchmark.h>

namespace {

void RecordSetFetchAll(benchmark::State& state)
{
    const auto server = ReadyBenchServer(state);
    if (!server)
        return;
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

void MyQueryFetchAll(benchmark::State& state)
{
    const auto server = ReadyBenchServer(state);
    if (!server)
        return;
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
BENCHMARK(MyQueryFetchAll)
    ->ArgName("walk")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
