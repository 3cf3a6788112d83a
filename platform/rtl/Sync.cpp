/*
 * Implements TEvent's waits and signals: one mutex guards the signalled flag, and a condition
 * variable wakes waiters. Timed waits go through CurrentClock().
 */
#include "platform/rtl/Sync.h"

#include "platform/rtl/Clock.h"

TWaitResult TEvent::WaitFor(uint32_t timeoutMs)
{
    std::unique_lock lock(mutex_);
    auto ready = [this] { return signalled_; };
    if (timeoutMs == INFINITE)
        cv_.wait(lock, ready);
    else if (!CurrentClock().WaitUntil(lock, cv_, timeoutMs, ready))
        return wrTimeout;
    // The signal is cleared under the lock, so with auto-reset only one waiter gets past each
    // SetEvent.
    if (!manualReset_)
        signalled_ = false;
    return wrSignaled;
}

void TEvent::SetEvent()
{
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
    }
    if (manualReset_)
        cv_.notify_all();
    else
        cv_.notify_one();
}

void TEvent::ResetEvent()
{
    std::lock_guard lock(mutex_);
    signalled_ = false;
}
