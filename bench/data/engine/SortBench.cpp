// Sorting a million records by (integer, text) in the record store against
// its limit: std::stable_sort of equivalent structs with the same
// comparison (the integer, then the text under the same collation).
//
// The keys repeat (a thousand integers), so the text decides often and the
// collation is part of both sides' cost. Each iteration sorts a freshly
// filled, unsorted list; filling is not timed.
#include "bench/data/engine/BenchStore.h"

#include "platform/rtl/Collation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 1000000;

struct Source {
    std::vector<int32_t> keys;
    std::vector<std::string> names;
};

const Source& Rows()
{
    static const Source source = [] {
        Source s;
        s.keys.reserve(kRecords);
        s.names.reserve(kRecords);
        uint32_t state = 12345;
        auto next = [&] {
            state = state * 1103515245u + 12345u;
            return state >> 8;
        };
        static const char* const kPairs[] = {"EURUSD", "GBPJPY", "AUDCAD", "USDCHF", "eurgbp", "NZDUSD"};
        for (int i = 0; i < kRecords; ++i) {
            s.keys.push_back(static_cast<int32_t>(next() % 1000));
            s.names.push_back(std::string(kPairs[next() % 6]) + "-" + std::to_string(next() % 10000));
        }
        return s;
    }();
    return source;
}

class TSortData : public TBenchStore {
public:
    TSortData() : TBenchStore({{"Key", dcInt32, 4, 0}, {"Name", dcString, 21, 20}})
    {
        const Source& source = Rows();
        void* buffer = AllocRecBuf();
        for (int i = 0; i < kRecords; ++i) {
            InitRecord(buffer);
            PutField(1, buffer, &source.keys[static_cast<size_t>(i)]);
            PutField(2, buffer, source.names[static_cast<size_t>(i)].c_str());
            AppendRecord(buffer);
        }
        FreeRecBuf(buffer);
    }
};

struct Row {
    int32_t key;
    char name[21];
};

void BM_RecordStoreSortIntText(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto* data = new TSortData;
        state.ResumeTiming();
        data->SetIndexFieldNames("Key; Name");
        state.PauseTiming();
        delete data;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_StableSortStructsIntText(benchmark::State& state)
{
    const Source& source = Rows();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Row> rows(kRecords);
        for (int i = 0; i < kRecords; ++i) {
            rows[static_cast<size_t>(i)].key = source.keys[static_cast<size_t>(i)];
            std::strcpy(rows[static_cast<size_t>(i)].name, source.names[static_cast<size_t>(i)].c_str());
        }
        state.ResumeTiming();
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            if (a.key != b.key)
                return a.key < b.key;
            return AnsiCompareStr(a.name, b.name) < 0;
        });
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

}  // namespace

BENCHMARK(BM_RecordStoreSortIntText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StableSortStructsIntText)->Unit(benchmark::kMillisecond)->Iterations(3);
