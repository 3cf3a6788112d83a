// Fetching a million rows of ten mixed columns into the record store: through
// the MySQL driver's record set (FetchAll, rows converted per type, strings
// and dates in their record slots) reading every field back, and through
// TMyQuery (FetchAll, the program's setting), opened alone and walked row by
// row through the dataset reading every field's value (GetData or
// AsString), plain and compressed. The peer is MariaDbStoreResultTyped in
// MariaDbClientBench.cpp, which stores the same result with the C client
// library and turns every field into its type (MariaDbStoreResult, reading
// the text only, is the second); "held MB" is the heap the open result takes
// on each side.
#include "bench/data/mysql/BenchServer.h"
#include "data/mysql/MyAccess.h"
#include "data/mysql/MyClasses.h"
#include "platform/db/Field.h"
#include "platform/rtl/StringList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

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
BENCHMARK(RecordSetFetchAll)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();

// How the TMyQuery benchmark reads the fields of every row.
enum TFieldRead { frNone, frGetData, frAsString };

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
    connection.Options()->SetCompress(state.range(1) != 0);
    connection.Connect();
    const auto read = static_cast<TFieldRead>(state.range(0));
    std::int64_t rows = 0;
    std::uint64_t checksum = 0;
    double held = 0;
    for (auto _ : state) {
        TMyQuery query(nullptr);
        query.SetConnection(&connection);
        query.SQL()->SetText(BenchQuery);
        const double before = HeapInUse();
        query.Open();
        held = HeapInUse() - before;
        if (read != frNone) {
            // Every row through the dataset, every field's value read: its
            // bytes in the field's own form, or its text.
            TFields& fields = *query.Fields();
            const int count = fields.Count();
            std::vector<TField*> list;
            int size = 0;
            for (int i = 0; i < count; ++i) {
                list.push_back(fields.Fields(i));
                size = std::max(size, list.back()->DataSize());
            }
            std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
            for (query.First(); !query.Eof(); query.Next()) {
                for (TField* field : list) {
                    if (read == frGetData) {
                        if (field->GetData(buffer.data(), false))
                            checksum += ReadValue(buffer.data(), static_cast<std::size_t>(field->DataSize()));
                    } else {
                        const AnsiString text = field->AsString();
                        checksum += ReadValue(text.data(), text.size());
                    }
                }
            }
        }
        rows += query.RecordCount();
        query.Close();
    }
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(rows);
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    state.counters["held MB"] = held / 1e6;
}
BENCHMARK(MyQueryFetchAll)
    ->ArgNames({"read", "compressed"})
    ->ArgsProduct({{frNone, frGetData, frAsString}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
