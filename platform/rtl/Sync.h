// Critical section and event object, the only locks in the program (the
// connection pool and test servers use them). Waits run on the current clock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

class TCriticalSection {
public:
    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }
    bool TryEnter() { return mutex_.try_lock(); }
    // Also usable with std::lock_guard.
    void lock() { Enter(); }
    void unlock() { Leave(); }

private:
    std::recursive_mutex mutex_;
};

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

constexpr uint32_t INFINITE = 0xFFFFFFFFu;

// An event object. Auto-reset: a successful wait consumes the signal.
class TEvent {
public:
    explicit TEvent(bool initiallySignalled = true, bool manualReset = false)
        : signalled_(initiallySignalled), manualReset_(manualReset)
    {}

    TWaitResult WaitFor(uint32_t timeoutMs);
    void SetEvent();
    void ResetEvent();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_;
    bool manualReset_;
};
