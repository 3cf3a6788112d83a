/*
 * Tests swap the clock that GetTickCount, Sleep, CurrentUnixTime and the sync primitives read.
 * ScopedClock installs a clock for its scope and puts the previous one back when the scope ends,
 * so scopes nest. A ManualClock moves only when the test calls Advance, SetTicks or SetUnixMillis,
 * or when a sleep or a timed wait passes its time on it, so timeouts run without real waiting.
 * ScaledClock runs from real time at a multiple of its rate, and TEvent and TCriticalSection are
 * checked for signalling, reset modes and reentry.
 */
#include "platform/rtl/Clock.h"
#include "platform/rtl/Sync.h"

#include <gtest/gtest.h>

#include <thread>

TEST(ManualClock, StandsStillUntilAdvanced)
{
    ManualClock clock;
    ScopedClock use(clock);
    const uint32_t start = GetTickCount();
    const int64_t wall = CurrentClock().UnixMillis();
    EXPECT_EQ(GetTickCount(), start);
    clock.Advance(2500);
    EXPECT_EQ(GetTickCount(), start + 2500);
    EXPECT_EQ(CurrentClock().UnixMillis(), wall + 2500);
}

TEST(ManualClock, SleepAdvancesTimeWithoutWaiting)
{
    ManualClock clock;
    ScopedClock use(clock);
    for (int i = 0; i < 41; ++i)
        Sleep(250);
    // Each Sleep(250) advances the manual clock instead of blocking, so 41 calls add 10250 to
    // Ticks and the same amount to SleptMillis.
    EXPECT_EQ(clock.Ticks(), 41u * 250u);
    EXPECT_EQ(clock.SleptMillis(), 41u * 250u);
}

TEST(ManualClock, TickCountWrapsAt32Bits)
{
    ManualClock clock;
    ScopedClock use(clock);
    // 0xFFFFFFFF - 99 is 0xFFFFFF9C; 200 later the count is 2^32 + 100, and GetTickCount keeps
    // only the low 32 bits, giving 100.
    clock.SetTicks(0xFFFFFFFFull - 99);
    const uint32_t before = GetTickCount();
    clock.Advance(200);
    const uint32_t after = GetTickCount();
    EXPECT_EQ(before, 0xFFFFFF9Cu);
    EXPECT_EQ(after, 100u);
    // Unsigned differences stay right across the wrap.
    EXPECT_EQ(static_cast<uint32_t>(after - before), 200u);
}

TEST(ManualClock, UnixTimeFollowsTheWallClock)
{
    ManualClock clock;
    ScopedClock use(clock);
    // 1569149088999 ms is 999 ms past a whole second, so CurrentUnixTime drops them and gives
    // 1569149088; at -1 ms, rounding toward zero would give 0, which is why the result must be -1.
    clock.SetUnixMillis(1569149088999);
    EXPECT_EQ(CurrentUnixTime(), 1569149088);
    clock.SetUnixMillis(-1);
    EXPECT_EQ(CurrentUnixTime(), -1);  // floors, as time() would before 1970
}

// The real clock run faster: ticks and the wall clock move `rate` times as
// fast as real time, from the real values at the start; sleeps and waits
// never end before their scaled time.
TEST(ScaledClock, RunsRateTimesAsFastFromTheRealTime)
{
    ScaledClock clock(1000);
    RealClock real;
    // The real reading is taken after the scaled clock is made, so the scaled wall clock may lag
    // it by at most a second.
    EXPECT_LE(real.UnixMillis() - 1000, clock.UnixMillis());
    const uint64_t ticks = clock.Ticks();
    const int64_t unix = clock.UnixMillis();
    clock.Sleep(5000);
    EXPECT_GE(clock.Ticks() - ticks, 5000U);
    EXPECT_GE(clock.UnixMillis() - unix, 5000);
    std::mutex mutex;
    std::condition_variable cv;
    std::unique_lock lock(mutex);
    // A predicate that already holds makes WaitUntil return true at once, however long the
    // timeout.
    EXPECT_TRUE(clock.WaitUntil(lock, cv, 600000, [] { return true; }));
    const uint64_t before = clock.Ticks();
    // A predicate that never holds makes WaitUntil return false, and only after at least 3000
    // scaled milliseconds have passed.
    EXPECT_FALSE(clock.WaitUntil(lock, cv, 3000, [] { return false; }));
    EXPECT_GE(clock.Ticks() - before, 3000U);
}

TEST(ScopedClock, RestoresThePreviousClock)
{
    Clock* real = &CurrentClock();
    {
        ManualClock outer;
        ScopedClock useOuter(outer);
        {
            ManualClock inner;
            ScopedClock useInner(inner);
            EXPECT_EQ(&CurrentClock(), &inner);
        }
        EXPECT_EQ(&CurrentClock(), &outer);
    }
    EXPECT_EQ(&CurrentClock(), real);
}

TEST(TEvent, StartsSignalledAndResetsItselfAfterAWait)
{
    ManualClock clock;
    ScopedClock use(clock);
    TEvent event;
    EXPECT_EQ(event.WaitFor(30000), wrSignaled);
    EXPECT_EQ(clock.Ticks(), 0u) << "a signalled wait takes no time";
    EXPECT_EQ(event.WaitFor(30000), wrTimeout);
    EXPECT_EQ(clock.Ticks(), 30000u) << "the timeout passes on the manual clock";
    event.SetEvent();
    EXPECT_EQ(event.WaitFor(30000), wrSignaled);
}

TEST(TEvent, ManualResetStaysSignalled)
{
    ManualClock clock;
    ScopedClock use(clock);
    // Built unsignalled with manual reset: once set, the event satisfies every wait until
    // ResetEvent clears it.
    TEvent event(false, true);
    EXPECT_EQ(event.WaitFor(10), wrTimeout);
    event.SetEvent();
    EXPECT_EQ(event.WaitFor(10), wrSignaled);
    EXPECT_EQ(event.WaitFor(10), wrSignaled);
    event.ResetEvent();
    EXPECT_EQ(event.WaitFor(10), wrTimeout);
}

TEST(TEvent, WakesAWaiterOnAnotherThread)
{
    TEvent event(false);
    std::thread setter([&] { event.SetEvent(); });
    // The setter may run before or after the wait begins; either way the wait must end signalled.
    EXPECT_EQ(event.WaitFor(INFINITE), wrSignaled);
    setter.join();
}

TEST(TCriticalSection, IsReentrantOnOneThread)
{
    TCriticalSection section;
    section.Enter();
    section.Enter();
    // TryEnter on the owning thread succeeds as a third entry, so three Leave calls balance the
    // two Enter calls and the TryEnter.
    EXPECT_TRUE(section.TryEnter());
    section.Leave();
    section.Leave();
    section.Leave();
}
