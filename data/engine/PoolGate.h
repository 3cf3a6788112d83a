// The lock and the free-slot event of a connection pool.
//
// They live behind this small class, apart from the pool's own header, so
// that the pool's header stays light: only PoolGate.cpp sees the
// synchronisation objects.
#pragma once

#include <cstdint>
#include <memory>

class TPoolGate {
public:
    // The event starts signalled (a slot is free) and resets on each wait
    // that takes the signal.
    TPoolGate();
    ~TPoolGate();
    TPoolGate(const TPoolGate&) = delete;
    TPoolGate& operator=(const TPoolGate&) = delete;

    enum TWait { pwSignaled, pwTimeout, pwFailed };
    // Waits on the current clock for the free-slot signal; an abandoned
    // event counts as signalled.
    [[nodiscard]] TWait WaitForSlot(uint32_t timeoutMs);
    void SignalSlot();

    // The pool's lock; usable with std::lock_guard.
    void lock();
    void unlock();

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};
