// The in-memory record store against its limit, a std::vector of plain
// structs: append a million records of five mixed fields (an integer, a
// float, a short string, a date-time and a heap string), then walk them
// forward and back reading every field.
#include "bench/data/engine/BenchStore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 1000000;

// Names and notes cycle with i % 4, so the pattern repeats every four records.
const char* const kNames[] = {"EURUSD", "GBPJPY", "AUDCAD", "USDCHF"};
const char* const kNotes[] = {"pending order", "live", "completed with profit", "deleted by admin"};

class TBenchData : public TBenchStore {
public:
    // The note field is declared with size 4 and length 40, and ReadFields reads it into 41 bytes;
    // the pair field's 21 bytes for 20 characters match Row::pair.
    TBenchData()
        : TBenchStore({{"id", dcInt32, 4, 0},
                       {"price", dcFloat, 8, 10},
                       {"pair", dcString, 21, 20},
                       {"created", dcDateTime, 8, 0},
                       {"note", dcExtString, 4, 40}})
    {}
};

struct Row {
    int32_t id;
    double price;
    char pair[21];
    double created;
    std::string note;
};

void Fill(TBenchData& data)
{
    // One buffer serves every record; InitRecord clears it before each row's five fields are put.
    void* buffer = data.AllocRecBuf();
    for (int i = 0; i < kRecords; ++i) {
        data.InitRecord(buffer);
        const double price = 1.0 + i * 1e-6;
        // The second term cycles every 86 400 records; i = 90 000 adds 3600 x 1000 = 3 600 000 to
        // the constant base.
        const double msecs = (693594.0 + 40000.0) * 86400000.0 + (i % 86400) * 1000.0;
        data.PutField(1, buffer, &i);
        data.PutField(2, buffer, &price);
        // Text fields are passed as the string pointer itself, numbers by address.
        data.PutField(3, buffer, kNames[i % 4]);
        data.PutField(4, buffer, &msecs);
        data.PutField(5, buffer, kNotes[i % 4]);
        data.AppendRecord(buffer);
    }
    data.FreeRecBuf(buffer);
}

void FillRows(std::vector<Row>& rows)
{
    // Reserving the full count keeps the vector from regrowing, so only the row writes are
    // measured.
    rows.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        Row row;
        row.id = i;
        row.price = 1.0 + i * 1e-6;
        std::strcpy(row.pair, kNames[i % 4]);
        // Cycles with i % 86400 like Fill's msecs; i = 90 000 gives 40000 + 3600 / 86400, about
        // 40000.0417.
        row.created = 40000.0 + (i % 86400) / 86400.0;
        row.note = kNotes[i % 4];
        // Moved in, so the note string is not copied a second time.
        rows.push_back(std::move(row));
    }
}

// Copies each of the five fields out of the record buffer; blank is written by every call but
// never read.
void ReadFields(TBenchData& data, const void* buffer)
{
    int32_t id;
    double price;
    char pair[21];
    double created;
    char note[41];
    bool blank;
    data.GetField(1, buffer, &id, sizeof id, blank);
    data.GetField(2, buffer, &price, sizeof price, blank);
    data.GetField(3, buffer, pair, sizeof pair, blank);
    data.GetField(4, buffer, &created, sizeof created, blank);
    data.GetField(5, buffer, note, sizeof note, blank);
    benchmark::DoNotOptimize(id);
    benchmark::DoNotOptimize(price);
    benchmark::DoNotOptimize(pair);
    benchmark::DoNotOptimize(created);
    benchmark::DoNotOptimize(note);
}

void ReadRow(const Row& row)
{
    int32_t id = row.id;
    double price = row.price;
    char pair[21];
    std::memcpy(pair, row.pair, sizeof pair);
    double created = row.created;
    char note[41];
    // Caps the note at 40 characters like the store field. The longest note, 'completed with
    // profit', has 21, so nothing is cut.
    const size_t n = std::min(row.note.size(), sizeof note - 1);
    std::memcpy(note, row.note.data(), n);
    note[n] = '\0';
    benchmark::DoNotOptimize(id);
    benchmark::DoNotOptimize(price);
    benchmark::DoNotOptimize(pair);
    benchmark::DoNotOptimize(created);
    benchmark::DoNotOptimize(note);
}

void BM_RecordStoreAppend(benchmark::State& state)
{
    for (auto _ : state) {
        // Construction, filling and destruction of the store all fall inside the timing, as the
        // vector's allocation and freeing do in BM_VectorAppend.
        TBenchData data;
        Fill(data);
        benchmark::DoNotOptimize(data.GetRecordCount());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_VectorAppend(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<Row> rows;
        FillRows(rows);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_RecordStoreWalk(benchmark::State& state)
{
    TBenchData data;
    Fill(data);
    // Allocated once outside the timed loop and refilled by each Get call.
    void* buffer = data.AllocRecBuf();
    for (auto _ : state) {
        // Reads forward from the start until EOF, then back from where that stopped until BOF.
        // Each record is read once each way, hence kRecords * 2 items.
        data.SetToBegin();
        for (data.GetNextRecord(buffer); !data.GetEOF(); data.GetNextRecord(buffer))
            ReadFields(data, buffer);
        for (data.GetPriorRecord(buffer); !data.GetBOF(); data.GetPriorRecord(buffer))
            ReadFields(data, buffer);
    }
    data.FreeRecBuf(buffer);
    state.SetItemsProcessed(state.iterations() * kRecords * 2);
}

void BM_VectorWalk(benchmark::State& state)
{
    std::vector<Row> rows;
    FillRows(rows);
    for (auto _ : state) {
        for (const Row& row : rows)
            ReadRow(row);
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            ReadRow(*it);
    }
    state.SetItemsProcessed(state.iterations() * kRecords * 2);
}

}  // namespace

BENCHMARK(BM_RecordStoreAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordStoreWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorWalk)->Unit(benchmark::kMillisecond);
