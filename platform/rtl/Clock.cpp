/*
 * Provides three clocks and the process-wide switch between them. RealClock reads CLOCK_MONOTONIC
 * and CLOCK_REALTIME in milliseconds. ScaledClock takes both real readings when it is made and
 * multiplies the real time elapsed since then by its rate. ManualClock keeps its readings under
 * its own mutex and moves only through Sleep, WaitUntil, Advance and the setters. An atomic
 * pointer holds the installed clock, and a null pointer falls back to one RealClock built on first
 * use; GetTickCount, Sleep and CurrentUnixTime all go through CurrentClock, so installing a clock
 * redirects them at once.
 */
#include "platform/rtl/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

int64_t ReadClock(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    // Whole milliseconds; the sub-millisecond part of tv_nsec is truncated.
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

RealClock& TheRealClock()
{
    static RealClock clock;
    return clock;
}

// Null stands for the real clock; the acquire and release orderings publish an installed clock to
// the threads that read it.
std::atomic<Clock*> current{nullptr};

}  // namespace

uint64_t RealClock::Ticks()
{
    return static_cast<uint64_t>(ReadClock(CLOCK_MONOTONIC));
}
int64_t RealClock::UnixMillis()
{
    return ReadClock(CLOCK_REALTIME);
}

void RealClock::Sleep(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool RealClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t milliseconds,
                          const std::function<bool()>& ready)
{
    return cv.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
}

ScaledClock::ScaledClock(uint32_t rate)
    : rate_(rate == 0 ? 1 : rate), startTicks_(TheRealClock().Ticks()), startUnixMillis_(TheRealClock().UnixMillis())
{}

uint64_t ScaledClock::Scaled()
{
    return (TheRealClock().Ticks() - startTicks_) * rate_;
}

uint64_t ScaledClock::Ticks()
{
    // Ticks continue from the real tick value at construction, so they never fall below what the
    // real clock showed then.
    return startTicks_ + Scaled();
}

int64_t ScaledClock::UnixMillis()
{
    return startUnixMillis_ + static_cast<int64_t>(Scaled());
}

void ScaledClock::Sleep(uint32_t milliseconds)
{
    // Rounded up, so that a sleep never ends before its scaled time.
    std::this_thread::sleep_for(std::chrono::milliseconds((milliseconds + rate_ - 1) / rate_));
}

bool ScaledClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t milliseconds,
                            const std::function<bool()>& ready)
{
    // Rounded up the same way; the timeout is widened to 64 bits before the addition, so the sum
    // cannot wrap.
    return cv.wait_for(lock, std::chrono::milliseconds((uint64_t{milliseconds} + rate_ - 1) / rate_), ready);
}

uint64_t ManualClock::Ticks()
{
    std::lock_guard guard(lock_);
    return ticks_;
}

int64_t ManualClock::UnixMillis()
{
    std::lock_guard guard(lock_);
    return unixMillis_;
}

void ManualClock::Sleep(uint32_t milliseconds)
{
    std::lock_guard guard(lock_);
    ticks_ += milliseconds;
    unixMillis_ += milliseconds;
    slept_ += milliseconds;
}

// Never blocks and ignores `lock` and `cv`: an unready wait uses up its whole timeout through
// Advance, which does not add to SleptMillis.
bool ManualClock::WaitUntil(std::unique_lock<std::mutex>&, std::condition_variable&, uint32_t milliseconds,
                            const std::function<bool()>& ready)
{
    if (ready())
        return true;
    Advance(milliseconds);
    return ready();
}

void ManualClock::Advance(uint64_t milliseconds)
{
    std::lock_guard guard(lock_);
    ticks_ += milliseconds;
    unixMillis_ += static_cast<int64_t>(milliseconds);
}

void ManualClock::SetTicks(uint64_t ticks)
{
    std::lock_guard guard(lock_);
    ticks_ = ticks;
}

void ManualClock::SetUnixMillis(int64_t millis)
{
    std::lock_guard guard(lock_);
    unixMillis_ = millis;
}

uint64_t ManualClock::SleptMillis() const
{
    std::lock_guard guard(lock_);
    return slept_;
}

Clock& CurrentClock()
{
    Clock* clock = current.load(std::memory_order_acquire);
    return clock ? *clock : TheRealClock();
}

Clock* SetClock(Clock* clock)
{
    Clock* previous = current.exchange(clock, std::memory_order_acq_rel);
    return previous;
}

uint32_t GetTickCount()
{
    // Only the low 32 bits of the tick count are kept.
    return static_cast<uint32_t>(CurrentClock().Ticks());
}
void Sleep(uint32_t milliseconds)
{
    CurrentClock().Sleep(milliseconds);
}
int64_t CurrentUnixTime()
{
    int64_t ms = CurrentClock().UnixMillis();
    // Rounds toward minus infinity, as floor does, so -1 ms gives -1 s and -1000 ms also gives -1
    // s.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}
