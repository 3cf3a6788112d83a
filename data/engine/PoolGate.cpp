// The lock and free-slot event of a connection pool; see PoolGate.h.
#include "data/engine/PoolGate.h"

#include "platform/rtl/Sync.h"

struct TPoolGate::TImpl {
    TEvent freeEvent{true, false};  // auto-reset, created signalled
    TCriticalSection lock;
};

TPoolGate::TPoolGate() : impl_(std::make_unique<TImpl>()) {}

TPoolGate::~TPoolGate() = default;

TPoolGate::TWait TPoolGate::WaitForSlot(uint32_t timeoutMs)
{
    switch (impl_->freeEvent.WaitFor(timeoutMs)) {
    case wrSignaled:
    case wrAbandoned: return pwSignaled;
    case wrTimeout: return pwTimeout;
    default: return pwFailed;
    }
}

void TPoolGate::SignalSlot()
{
    impl_->freeEvent.SetEvent();
}

void TPoolGate::lock()
{
    impl_->lock.Enter();
}

void TPoolGate::unlock()
{
    impl_->lock.Leave();
}
