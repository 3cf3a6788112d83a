// The one clock all time comes from: tick counts, the wall clock, Sleep, waits.
//
// Code never reads std::chrono or calls sleep directly; it goes through the
// current `Clock`. The real clock reads CLOCK_MONOTONIC and CLOCK_REALTIME.
// Tests install a `ManualClock`, which moves only when told to (or when code
// sleeps or waits on it), so timers and timeouts are tested without waiting.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since an arbitrary start, never going back.
    virtual uint64_t Ticks() = 0;
    // Milliseconds since 1970-01-01 00:00:00 UTC.
    virtual int64_t UnixMillis() = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
    // Waits on `cv` until `ready()` holds or `milliseconds` pass; `lock` is
    // held on entry and exit. Returns ready().
    virtual bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t milliseconds,
                           const std::function<bool()>& ready) = 0;
};

class RealClock final : public Clock {
public:
    uint64_t Ticks() override;
    int64_t UnixMillis() override;
    void Sleep(uint32_t milliseconds) override;
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t milliseconds,
                   const std::function<bool()>& ready) override;
};

// A clock that stands still until advanced. Sleeping advances it; a wait that
// is not satisfied at once advances it by the whole timeout and gives up.
class ManualClock final : public Clock {
public:
    // Starts at tick 0 and 2026-01-01 00:00:00 UTC.
    ManualClock() = default;

    uint64_t Ticks() override;
    int64_t UnixMillis() override;
    void Sleep(uint32_t milliseconds) override;
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t milliseconds,
                   const std::function<bool()>& ready) override;

    void Advance(uint64_t milliseconds);
    void SetTicks(uint64_t ticks);
    void SetUnixMillis(int64_t millis);
    // Total milliseconds slept through Sleep (not Advance).
    uint64_t SleptMillis() const;

private:
    mutable std::mutex lock_;
    uint64_t ticks_ = 0;
    int64_t unixMillis_ = 1767225600000;  // 2026-01-01T00:00:00Z
    uint64_t slept_ = 0;
};

// The real clock run `rate` times as fast from the moment it is made (both
// the ticks and the wall clock); sleeps and waits last 1/rate of their time.
// Long runs of the whole program (the long-session entry) live through
// hours of timers in minutes with it.
class ScaledClock final : public Clock {
public:
    explicit ScaledClock(uint32_t rate);

    uint64_t Ticks() override;
    int64_t UnixMillis() override;
    void Sleep(uint32_t milliseconds) override;
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t milliseconds,
                   const std::function<bool()>& ready) override;

private:
    // Real milliseconds since the start, times the rate.
    uint64_t Scaled();

    uint32_t rate_;
    uint64_t startTicks_;
    int64_t startUnixMillis_;
};

// The clock in use; the real one unless a test installed another.
Clock& CurrentClock();
// Installs `clock` (nullptr restores the real clock) and returns the previous one.
Clock* SetClock(Clock* clock);

// Installs a clock for the life of a scope.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) : previous_(SetClock(&clock)) {}
    ~ScopedClock() { SetClock(previous_); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

// Milliseconds as the platform's 32-bit tick count: wraps after 49.7 days.
uint32_t GetTickCount();
void Sleep(uint32_t milliseconds);
// Seconds since 1970-01-01 UTC, as C's time().
int64_t CurrentUnixTime();
