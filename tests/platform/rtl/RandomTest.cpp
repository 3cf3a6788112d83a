/*
 * Checks the platform generator behind Random, RandomFloat, RandSeed, SetRandSeed and Randomize,
 * which share one state across threads, and the separate generator behind CSRand and CRand. The
 * tests cover range and spread, repeatable sequences from a seed, saving and restoring the state
 * mid-sequence, seeding from a replaceable clock, and concurrent draws that neither repeat nor
 * lose states. Each test that seeds the platform generator holds a SavedSeed, so the global state
 * is the same afterwards.
 */
#include "platform/rtl/Random.h"

#include "platform/rtl/Clock.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

// Restores the platform generator's state so tests do not disturb each other.
class SavedSeed {
public:
    // RandSeed returns the current state rather than the last seed given, so restoring it resumes
    // the sequence where it stood. Copying is deleted so that the state is put back only once.
    SavedSeed() : seed_(RandSeed()) {}
    ~SavedSeed() { SetRandSeed(seed_); }
    SavedSeed(const SavedSeed&) = delete;
    SavedSeed& operator=(const SavedSeed&) = delete;

private:
    uint32_t seed_;
};

TEST(Random, StaysInRangeAndCoversIt)
{
    SavedSeed saved;
    SetRandSeed(12345);
    // k = 1 must always give 0, and 0x7FFFFFFF is the largest int range.
    const int ranges[] = {1, 2, 3, 7, 1000, 7774444, 0x7FFFFFFF};
    for (const int k : ranges) {
        SCOPED_TRACE(k);
        int lowest = k;
        int highest = -1;
        for (int i = 0; i < 20000; ++i) {
            const int r = Random(k);
            ASSERT_GE(r, 0);
            ASSERT_LT(r, k);
            lowest = std::min(lowest, r);
            highest = std::max(highest, r);
        }
        // For k up to 7, every value is expected among 20000 draws; for k = 7, each value is drawn
        // about 2857 times.
        if (k <= 7) {
            EXPECT_EQ(lowest, 0);
            EXPECT_EQ(highest, k - 1);
        } else {
            // 20000 draws land in the lowest and the highest tenth of the range.
            EXPECT_LT(lowest, k / 10);
            // Integer division sets the margins: k = 1000, for example, needs a draw below 100 and
            // one above 900.
            EXPECT_GT(highest, k - k / 10);
        }
    }
}

TEST(Random, NonPositiveRangeGivesZero)
{
    // Ranges that are not positive give 0, with no seed set beforehand.
    EXPECT_EQ(Random(0), 0);
    EXPECT_EQ(Random(-5), 0);
    EXPECT_EQ(Random(INT32_MIN), 0);
}

TEST(Random, IsRoughlyUniform)
{
    SavedSeed saved;
    SetRandSeed(99);
    int counts[10] = {};
    const int draws = 100000;
    for (int i = 0; i < draws; ++i)
        ++counts[Random(10)];
    for (const int count : counts) {
        // Expected 10000 with a standard deviation near 95.
        EXPECT_GT(count, 9500);
        EXPECT_LT(count, 10500);
    }
}

TEST(Random, SameSeedGivesSameSequence)
{
    SavedSeed saved;
    SetRandSeed(7774444);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i)
        first.push_back(Random(1000));
    SetRandSeed(7774444);
    std::vector<int> second;
    for (int i = 0; i < 50; ++i)
        second.push_back(Random(1000));
    EXPECT_EQ(first, second);

    SetRandSeed(7774445);
    std::vector<int> other;
    for (int i = 0; i < 50; ++i)
        other.push_back(Random(1000));
    EXPECT_NE(first, other);
}

TEST(Random, RandSeedCapturesTheStateMidSequence)
{
    SavedSeed saved;
    SetRandSeed(1);
    for (int i = 0; i < 17; ++i)
        (void)Random(100);
    // Random and RandomFloat advance the same state, so replaying from the saved state repeats
    // both.
    const uint32_t state = RandSeed();
    const int a = Random(1000000);
    const double b = RandomFloat();
    SetRandSeed(state);
    EXPECT_EQ(Random(1000000), a);
    EXPECT_EQ(RandomFloat(), b);
}

TEST(Random, FloatIsInUnitIntervalWithFineResolution)
{
    SavedSeed saved;
    SetRandSeed(3);
    double sum = 0;
    bool sawTinyFraction = false;
    for (int i = 0; i < 10000; ++i) {
        const double r = RandomFloat();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        sum += r;
        // More than 32 bits: some value has bits below 2^-32.
        if (r * 0x1p32 != static_cast<double>(static_cast<uint64_t>(r * 0x1p32)))
            sawTinyFraction = true;
    }
    // The mean of 10000 uniform draws has a standard deviation near 0.0029, so 0.02 is about seven
    // of them.
    EXPECT_NEAR(sum / 10000, 0.5, 0.02);
    EXPECT_TRUE(sawTinyFraction);
}

TEST(Random, RandomizeSeedsFromTheClock)
{
    SavedSeed saved;
    ManualClock clock;
    // ScopedClock installs the manual clock for Randomize until it goes out of scope; the time
    // changes only through Advance.
    ScopedClock scoped(clock);
    Randomize();
    const uint32_t first = RandSeed();
    Randomize();
    EXPECT_EQ(RandSeed(), first);  // the clock stood still
    clock.Advance(1);
    Randomize();
    EXPECT_NE(RandSeed(), first);
}

TEST(Random, ConcurrentCallersGetDistinctDraws)
{
    SavedSeed saved;
    SetRandSeed(0);
    constexpr int kThreads = 4;
    constexpr int kDraws = 5000;
    std::vector<std::vector<int>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&results, t] {
            for (int i = 0; i < kDraws; ++i)
                results[static_cast<size_t>(t)].push_back(Random(0x7FFFFFFF));
        });
    for (auto& thread : threads)
        thread.join();
    // Every state is visited once, so the draws are as distinct as a single
    // thread's: 20000 draws from 2^31 values collide only by chance.
    std::set<int> distinct;
    for (const auto& r : results)
        distinct.insert(r.begin(), r.end());
    // The expected number of chance collisions among 20000 draws from 2^31 values is about 20000^2
    // / 2^32, near 0.09, so a margin of 5 is ample.
    EXPECT_GT(distinct.size(), static_cast<size_t>(kThreads * kDraws - 5));
    // Replaying the whole sequence from the seed yields the same multiset.
    SetRandSeed(0);
    std::multiset<int> replay;
    for (int i = 0; i < kThreads * kDraws; ++i)
        replay.insert(Random(0x7FFFFFFF));
    std::multiset<int> drawn;
    for (const auto& r : results)
        drawn.insert(r.begin(), r.end());
    // Equal multisets show that across the threads no state was drawn twice or skipped.
    EXPECT_EQ(drawn, replay);
}

TEST(CRandom, GivesThirtyOneBits)
{
    CSRand(2024);
    int32_t highest = 0;
    bool sawAbove32767 = false;
    for (int i = 0; i < 10000; ++i) {
        const int32_t r = CRand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, CRandMax);
        highest = std::max(highest, r);
        sawAbove32767 = sawAbove32767 || r > 32767;
    }
    // A value above 32767 shows that CRand gives more than 15 bits, and the highest draw must come
    // within 1 percent of CRandMax.
    EXPECT_TRUE(sawAbove32767);
    EXPECT_GT(highest, CRandMax - CRandMax / 100);
}

TEST(CRandom, IsDeterministicForASeedAndIndependentOfTheOther)
{
    CSRand(42);
    std::vector<int32_t> first;
    for (int i = 0; i < 20; ++i) {
        first.push_back(CRand());
        (void)Random(10);  // the platform generator runs on its own state
    }
    CSRand(42);
    std::vector<int32_t> second;
    for (int i = 0; i < 20; ++i)
        second.push_back(CRand());
    EXPECT_EQ(first, second);
    CSRand(43);
    // A neighbouring seed must change even the first value.
    EXPECT_NE(CRand(), first[0]);
}

TEST(CRandom, SessionIdPiecesStayBelowTheirBound)
{
    // Session ids are four values below 1000000 taken as CRand() % n.
    CSRand(1);
    std::set<int32_t> values;
    for (int i = 0; i < 1000; ++i) {
        const int32_t v = CRand() % 1000000;
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 1000000);
        values.insert(v);
    }
    // 1000 values from a million expect about 0.5 chance collisions, so more than 990 distinct
    // values is a loose bound.
    EXPECT_GT(values.size(), 990u);
}

}  // namespace
