// The peer: the same fetches through MariaDB's C client library, reading
// every field's length and bytes. Row by row (mysql_use_result) pairs with
// DirectUseResult; the whole result held (mysql_store_result) pairs with
// the driver's FetchAll and TMyQuery, which hold it too. TMyQuery turns every
// value into its type as it opens, so its fair peer is MariaDbStoreResultTyped:
// the stored result turned into typed values as a user of the C library
// would write it (integers and doubles parsed, dates decoded into the same
// TDateTime, strings copied). MariaDbStoreResult reads the text only.
#include "bench/data/mysql/BenchServer.h"
#include "platform/rtl/DateTime.h"

#include <benchmark/benchmark.h>

#include <mysql.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum TPeerRead { prText, prTyped };

// One field's value in its type.
struct TTypedValue {
    bool null = true;
    std::int64_t integer = 0;
    double real = 0;
    TDateTime when = 0;
    std::string text;
};

int Digits(const char* text, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS", as the server sends them; zero for
// a date the calendar does not have ("0000-00-00").
TDateTime ParseDateTime(const char* text, unsigned long length)
{
    TDateTime value = 0;
    if (length < 10)
        return value;
    const int hour = length >= 19 ? Digits(text + 11, 2) : 0;
    const int minute = length >= 19 ? Digits(text + 14, 2) : 0;
    const int second = length >= 19 ? Digits(text + 17, 2) : 0;
    if (!TryEncodeDateTime(Digits(text, 4), Digits(text + 5, 2), Digits(text + 8, 2), hour, minute, second, 0, value))
        return 0;
    return value;
}

// The field's text turned into its type; every value's bytes are then read
// as the other side reads its typed fields.
std::uint64_t ReadTyped(const MYSQL_FIELD& field, const char* value, unsigned long length, TTypedValue& slot)
{
    slot.null = value == nullptr;
    if (slot.null)
        return 0;
    switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        slot.integer = std::strtoll(value, nullptr, 10);
        return ReadValue(reinterpret_cast<const char*>(&slot.integer), sizeof(slot.integer));
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        slot.real = std::strtod(value, nullptr);
        return ReadValue(reinterpret_cast<const char*>(&slot.real), sizeof(slot.real));
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        slot.when = ParseDateTime(value, length);
        return ReadValue(reinterpret_cast<const char*>(&slot.when), sizeof(slot.when));
    default: slot.text.assign(value, length); return ReadValue(slot.text.data(), slot.text.size());
    }
}

void MariaDbFetch(benchmark::State& state, bool store, TPeerRead read = prText)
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
        const MYSQL_FIELD* fields = mysql_fetch_fields(result);
        std::vector<TTypedValue> values(columns);
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            const unsigned long* lengths = mysql_fetch_lengths(result);
            for (unsigned i = 0; i < columns; ++i) {
                if (read == prTyped)
                    checksum += ReadTyped(fields[i], row[i], lengths[i], values[i]);
                else if (row[i])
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
void MariaDbStoreResultTyped(benchmark::State& state)
{
    MariaDbFetch(state, true, prTyped);
}
BENCHMARK(MariaDbUseResult)->Apply(FetchRuns);
BENCHMARK(MariaDbStoreResult)->Apply(FetchRuns);
BENCHMARK(MariaDbStoreResultTyped)->Apply(FetchRuns);

}  // namespace
