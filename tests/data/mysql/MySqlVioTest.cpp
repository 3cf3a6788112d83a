/*
 * Tests for the retry rules of the base transport's Read and Write and for the TMySqlReadAhead
 * buffer. ListedVio overrides only the single-transfer calls ReadNoWait and WriteNoWait, taking
 * from a queue how many bytes each call moves. A test can thus script partial transfers and
 * failures, then check the total moved, the number of calls and the pauses recorded by a
 * ManualClock. Read stops short after one 10 ms pause when a receive gives nothing, while Write
 * retries failed transfers with 10 ms pauses and gives up at the third failure.
 */
#include "data/mysql/MySqlVio.h"

#include "platform/rtl/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace {

// A transport whose single transfers follow a list: each entry is how many
// bytes that call moves (0 = the call fails).
class ListedVio : public TMySqlVio {
public:
    // Transfer size for each call in turn; an empty queue or an entry of 0 makes the call move
    // nothing.
    std::deque<int> reads;
    std::deque<int> writes;
    // 1000 'r' bytes handed out by reads; readPos is how far they have been used.
    std::string source = std::string(1000, 'r');
    std::string sink;
    int readCalls = 0;
    int writeCalls = 0;
    std::size_t readPos = 0;

    int GetTimeout() override { return 0; }
    void SetTimeout(int) override {}
    void Connect() override {}
    void Close() override {}
    int ReadNoWait(std::uint8_t* bytes, int offset, int count) override
    {
        ++readCalls;
        // Each entry is capped at the count asked and is used up even when larger, so {3, 4, 100}
        // serves a 10-byte read as 3 + 4 + 3.
        const int n = reads.empty() ? 0 : std::min(reads.front(), count);
        if (!reads.empty())
            reads.pop_front();
        std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(readPos), n, bytes + offset);
        readPos += static_cast<std::size_t>(n);
        return n;
    }
    int WriteNoWait(const std::uint8_t* bytes, int offset, int count) override
    {
        ++writeCalls;
        const int n = writes.empty() ? 0 : std::min(writes.front(), count);
        if (!writes.empty())
            writes.pop_front();
        sink.append(reinterpret_cast<const char*>(bytes) + offset, static_cast<std::size_t>(n));
        return n;
    }
};

}  // namespace

// Offset 2 makes the data start at buffer[2], so buffer[1] stays 0; there is no pause because
// every call moved bytes.
TEST(TMySqlVio, ReadCollectsPartialTransfersUntilTheCountIsReached)
{
    ManualClock clock;
    ScopedClock use(clock);
    ListedVio vio;
    vio.reads = {3, 4, 100};
    std::vector<std::uint8_t> buffer(12);
    EXPECT_EQ(vio.Read(buffer.data(), 2, 10), 10);
    EXPECT_EQ(vio.readCalls, 3);
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(buffer[2], 'r');
    EXPECT_EQ(clock.SleptMillis(), 0u);
}

// With {3, 0, 5}, the empty second receive ends Read after one 10 ms pause, so the 5 is never
// taken: two calls, 3 bytes.
TEST(TMySqlVio, AReceiveGivingNothingEndsTheReadShortAfterOnePause)
{
    ManualClock clock;
    ScopedClock use(clock);
    ListedVio vio;
    vio.reads = {3, 0, 5};
    std::vector<std::uint8_t> buffer(10);
    EXPECT_EQ(vio.Read(buffer.data(), 0, 10), 3);
    EXPECT_EQ(vio.readCalls, 2);
    EXPECT_EQ(clock.SleptMillis(), 10u);
}

// With {0, 5, 0, 5} the sequence is fail, pause, 5 bytes, fail, pause, 5 bytes: all 10 written,
// with two 10 ms pauses.
TEST(TMySqlVio, WriteRetriesFailedTransfersWithAPause)
{
    ManualClock clock;
    ScopedClock use(clock);
    ListedVio vio;
    vio.writes = {0, 5, 0, 5};
    const std::string data = "0123456789";
    EXPECT_EQ(vio.Write(reinterpret_cast<const std::uint8_t*>(data.data()), 0, 10), 10);
    EXPECT_EQ(vio.sink, data);
    EXPECT_EQ(clock.SleptMillis(), 20u);
}

// With {0, 2, 0, 2, 0, 2}, progress does not reset the failure count. The third failure, on call
// 5, ends Write with 4 bytes and only two pauses, none after the last failure.
TEST(TMySqlVio, TheThirdFailureInOneWriteEndsItEvenWithProgressBetween)
{
    ManualClock clock;
    ScopedClock use(clock);
    ListedVio vio;
    vio.writes = {0, 2, 0, 2, 0, 2};
    const std::string data = "0123456789";
    EXPECT_EQ(vio.Write(reinterpret_cast<const std::uint8_t*>(data.data()), 0, 10), 4);
    EXPECT_EQ(vio.writeCalls, 5);
    EXPECT_EQ(clock.SleptMillis(), 20u);
}

// A count of zero or less returns 0 before any transfer, so the null buffer is never touched.
TEST(TMySqlVio, AWriteOfNothingMakesNoTransfer)
{
    ListedVio vio;
    EXPECT_EQ(vio.Write(nullptr, 0, 0), 0);
    EXPECT_EQ(vio.Write(nullptr, 0, -5), 0);
    EXPECT_EQ(vio.writeCalls, 0);
}

TEST(TMySqlReadAhead, ServesSmallReadsFromOneReceive)
{
    TMySqlReadAhead readAhead;
    int receives = 0;
    const std::string wire = "abcdefghij";
    auto receive = [&](std::uint8_t* dest, int count) {
        ++receives;
        const int n = std::min<int>(count, static_cast<int>(wire.size()));
        std::copy_n(wire.begin(), n, dest);
        return n;
    };
    std::uint8_t out[8] = {};
    // The receive is asked for at least 10 bytes, since it returned all ten; the 6 left over are
    // served from the buffer with no second receive.
    EXPECT_EQ(readAhead.Read(out, 4, receive), 4);
    EXPECT_EQ(std::string(out, out + 4), "abcd");
    EXPECT_EQ(readAhead.Buffered(), 6);
    // Asking for 8 with 6 buffered returns just those 6 and does not top up with another receive.
    EXPECT_EQ(readAhead.Read(out, 8, receive), 6);
    EXPECT_EQ(std::string(out, out + 6), "efghij");
    EXPECT_EQ(receives, 1);
}

// A read of twice Capacity goes straight to receive with the full count. A negative or zero result
// from receive gives 0.
TEST(TMySqlReadAhead, LargeReadsBypassTheBufferAndFailuresGiveZero)
{
    TMySqlReadAhead readAhead;
    int lastAsked = 0;
    std::vector<std::uint8_t> big(TMySqlReadAhead::Capacity * 2);
    EXPECT_EQ(readAhead.Read(big.data(), static_cast<int>(big.size()),
                             [&](std::uint8_t*, int count) {
                                 lastAsked = count;
                                 return count;
                             }),
              static_cast<int>(big.size()));
    EXPECT_EQ(lastAsked, static_cast<int>(big.size()));
    EXPECT_EQ(readAhead.Read(big.data(), 4, [](std::uint8_t*, int) { return -1; }), 0);
    EXPECT_EQ(readAhead.Read(big.data(), 4, [](std::uint8_t*, int) { return 0; }), 0);
}
