// A three-term filter over a million records in the record store against
// SQLite's in-memory WHERE on the same rows: count the records for which
// Price > 50 AND Qty <> 0 AND Name = 'EUR*' holds (the equality of texts is
// a pattern match; SQLite's GLOB is the same case-sensitive match).
#include "bench/data/engine/BenchStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 1000000;
// Two of the six pairs start with EUR, so the name term keeps about a third of the rows.
const char* const kPairs[] = {"EURUSD", "GBPJPY", "AUDCAD", "USDCHF", "EURGBP", "NZDUSD"};

struct Source {
    std::vector<double> prices;
    std::vector<int32_t> qtys;
    std::vector<const char*> names;
};

// Built once on first use and then shared, so the record store and SQLite load the very same
// million rows; both call it before their timed loops.
const Source& Rows()
{
    static const Source source = [] {
        Source s;
        uint32_t state = 777;
        // Linear congruential step in 32-bit unsigned arithmetic, which wraps modulo 2^32; the
        // shift drops the low 8 bits.
        auto next = [&] {
            state = state * 1103515245u + 12345u;
            return state >> 8;
        };
        for (int i = 0; i < kRecords; ++i) {
            // Price takes 0.00 to 99.99 in steps of 0.01, so Price > 50 holds for 4999 of the 10
            // 000 values.
            s.prices.push_back(static_cast<double>(next() % 10000) / 100.0);
            // Qty is 0 to 4, so Qty <> 0 holds for four of five values. With even draws, about 0.5
            // x 0.8 x 1/3 of the rows match, some 133 000.
            s.qtys.push_back(static_cast<int32_t>(next() % 5));
            s.names.push_back(kPairs[next() % 6]);
        }
        return s;
    }();
    return source;
}

class TFilterData : public TBenchStore {
public:
    TFilterData()
        : TBenchStore(
              {{"Id", dcInt32, 4, 0}, {"Price", dcFloat, 8, 0}, {"Qty", dcInt32, 4, 0}, {"Name", dcString, 11, 10}})
    {
        const Source& source = Rows();
        // One record buffer serves every row; InitRecord resets it before the fields are written.
        void* buffer = AllocRecBuf();
        for (int i = 0; i < kRecords; ++i) {
            const auto n = static_cast<size_t>(i);
            InitRecord(buffer);
            // Field numbers count from 1 in the order the fields were declared: Id, Price, Qty,
            // Name.
            PutField(1, buffer, &i);
            PutField(2, buffer, &source.prices[n]);
            PutField(3, buffer, &source.qtys[n]);
            PutField(4, buffer, source.names[n]);
            AppendRecord(buffer);
        }
        FreeRecBuf(buffer);
    }
};

void BM_RecordStoreFilter3Terms(benchmark::State& state)
{
    TFilterData data;
    int32_t count = 0;
    for (auto _ : state) {
        // Setting and applying the filter are both timed; GetRecordCount then gives the number of
        // records that pass.
        data.SetFilterText("Price > 50 AND Qty <> 0 AND Name = 'EUR*'");
        data.FilterUpdated();
        count = data.GetRecordCount();
        benchmark::DoNotOptimize(count);
        // The filter is cleared outside the timing, so each iteration applies it afresh to the
        // unfiltered store.
        state.PauseTiming();
        data.SetFilterText("");
        state.ResumeTiming();
    }
    state.counters["matches"] = count;
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void Exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error);
        sqlite3_free(error);
    }
}

void BM_SqliteWhere3Terms(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    Exec(db, "CREATE TABLE t(id INTEGER, price REAL, qty INTEGER, name TEXT)");
    // All million inserts run in one transaction and are committed once.
    Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?, ?, ?)", -1, &insert, nullptr);
    const Source& source = Rows();
    for (int i = 0; i < kRecords; ++i) {
        const auto n = static_cast<size_t>(i);
        sqlite3_bind_int(insert, 1, i);
        sqlite3_bind_double(insert, 2, source.prices[n]);
        sqlite3_bind_int(insert, 3, source.qtys[n]);
        // SQLITE_STATIC lets SQLite use the pointer without copying it; the names point into the
        // kPairs literals, which last the whole run.
        sqlite3_bind_text(insert, 4, source.names[n], -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(db, "COMMIT");
    sqlite3_stmt* query = nullptr;
    // Prepared once; each iteration only steps it for the single count row and resets it,
    // mirroring the store's repeated filter.
    sqlite3_prepare_v2(db, "SELECT count(*) FROM t WHERE price > 50 AND qty <> 0 AND name GLOB 'EUR*'", -1, &query,
                       nullptr);
    int count = 0;
    for (auto _ : state) {
        sqlite3_step(query);
        count = sqlite3_column_int(query, 0);
        sqlite3_reset(query);
        benchmark::DoNotOptimize(count);
    }
    state.counters["matches"] = count;
    state.SetItemsProcessed(state.iterations() * kRecords);
    sqlite3_finalize(query);
    sqlite3_close(db);
}

}  // namespace

BENCHMARK(BM_RecordStoreFilter3Terms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteWhere3Terms)->Unit(benchmark::kMillisecond);
