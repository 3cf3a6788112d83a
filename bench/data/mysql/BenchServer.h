// What the MySQL client benchmarks share: the server from MG_TEST_DB_* and
// the table they read. Each client lives in its own file, because the peer
// library's header declares the same C names as the in-process client.
#pragma once

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

struct BenchServer {
    std::string host;
    unsigned port = 0;
    std::string user;
    std::string password;
};

inline std::optional<BenchServer> FindBenchServer()
{
    const char* host = std::getenv("MG_TEST_DB_HOST");
    const char* port = std::getenv("MG_TEST_DB_PORT");
    const char* user = std::getenv("MG_TEST_DB_USER");
    const char* password = std::getenv("MG_TEST_DB_PASSWORD");
    if (!host || !port || !user)
        return std::nullopt;
    return BenchServer{host, static_cast<unsigned>(std::atoi(port)), user, password ? password : ""};
}

inline constexpr const char* NoServerMessage =
    "no server: start one with tools/test-server and export its MG_TEST_DB_* variables";

// One million rows of ten columns of mixed types, some of them null.
inline constexpr int BenchRows = 1000000;
inline constexpr const char* BenchQuery = "SELECT * FROM mg_bench.rows10";

// What a program does with a field it reads: every byte of the value, and its
// length. Both clients read their values through this.
inline std::uint64_t ReadValue(const char* value, std::size_t length)
{
    std::uint64_t sum = length;
    for (std::size_t i = 0; i < length; ++i)
        sum += static_cast<unsigned char>(value[i]);
    return sum;
}

// Bytes the heap hands out now; the difference across an open is the memory
// a held result takes.
inline double HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// How each client's fetch runs: plain and compressed, three whole results
// each, wall time with the process's CPU time beside it.
inline void FetchRuns(benchmark::internal::Benchmark* bench)
{
    bench->ArgName("compressed")
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
}

// Creates the benchmark table once (through the in-process client); false
// with a message when the server cannot be reached.
bool PrepareBenchTable(const BenchServer& server, std::string& error);

// The server with its table ready; none, and the benchmark skipped with the
// reason, when there is no server or the table cannot be made.
inline std::optional<BenchServer> ReadyBenchServer(benchmark::State& state)
{
    auto server = FindBenchServer();
    if (!server) {
        state.SkipWithError(NoServerMessage);
        return std::nullopt;
    }
    std::string error;
    if (!PrepareBenchTable(*server, error)) {
        state.SkipWithError(error.c_str());
        return std::nullopt;
    }
    return server;
}
