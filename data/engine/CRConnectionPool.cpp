// The connection pool; see CRConnectionPool.h.
#include "data/engine/CRConnectionPool.h"

#include "data/engine/CRAccess.h"
#include "data/engine/Daconsts.h"
#include "data/engine/Win32Timer.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Collation.h"
#include "platform/rtl/Exception.h"

#include <algorithm>
#include <mutex>

namespace {

const char* const kCRConnectionPoolUnit = "CRConnectionPool";

// A function-local static holds the process's manager: it is empty until SetConnectionPoolManager
// installs one, and the manager it holds is freed at static destruction when the process ends.
std::unique_ptr<TCRConnectionPoolManager>& ManagerSlot()
{
    static std::unique_ptr<TCRConnectionPoolManager> manager;
    return manager;
}

}  // namespace

// 30000 ms, so GetConnection waits up to 30 seconds for a free slot.
uint32_t ConnectionWaitTimeout = 30000;

// --- TCRConnectionParameters ----------------------------------------------------------------

bool TCRConnectionParameters::Equals(const TCRConnectionParameters* other) const
{
    // A null other gives false. Username and server ignore case but the password does not, so
    // "Scott"/"pw" and "SCOTT"/"pw" share a pool while "pw" and "PW" get separate pools.
    return other && MinPoolSize == other->MinPoolSize && MaxPoolSize == other->MaxPoolSize &&
           ConnectionLifetime == other->ConnectionLifetime && AnsiSameText(Username, other->Username) &&
           AnsiSameText(Server, other->Server) && Password == other->Password;
}

void TCRConnectionParameters::AssignTo(TPersistent* dest)
{
    auto* target = dynamic_cast<TCRConnectionParameters*>(dest);
    // A destination of another class is left to the base AssignTo.
    if (!target) {
        TPersistent::AssignTo(dest);
        return;
    }
    target->MinPoolSize = MinPoolSize;
    target->MaxPoolSize = MaxPoolSize;
    target->Username = Username;
    target->Server = Server;
    target->Password = Password;
    target->ConnectionLifetime = ConnectionLifetime;
}

// --- TCRConnectionPoolManager ---------------------------------------------------------------

TCRConnectionPoolManager::~TCRConnectionPoolManager()
{
    // The qualified call runs this class's InternalClear, since a derived override is already gone
    // during destruction.
    TCRConnectionPoolManager::InternalClear();
}

TConnectionPool* TCRConnectionPoolManager::GetConnectionPool(const TCRConnectionParameters& params)
{
    // A linear search, so each distinct parameter set maps to the first pool created for it.
    for (const auto& pool : pools_) {
        if (pool->Params().Equals(&params))
            return pool.get();
    }
    pools_.push_back(std::make_unique<TConnectionPool>(this, params));
    return pools_.back().get();
}

TCRConnection* TCRConnectionPoolManager::InternalGetConnection(const TCRConnectionParameters& params)
{
    return GetConnectionPool(params)->GetConnection();
}

void TCRConnectionPoolManager::InternalClear()
{
    // Destroying each pool stops its timer and frees its idle connections before the list is
    // emptied.
    for (auto& pool : pools_)
        pool.reset();
    pools_.clear();
}

void TCRConnectionPoolManager::ReturnConnection(TCRConnection* connection)
{
    // Clearing OnError keeps the returning borrower's handler from being called after the
    // connection is lent again.
    connection->OnError = nullptr;
    Assert(connection->Pool != nullptr, "The connection came from no pool", kCRConnectionPoolUnit);
    connection->Pool->FreeConnection(connection);
}

void TCRConnectionPoolManager::Clear()
{
    if (TCRConnectionPoolManager* manager = ConnectionPoolManager())
        manager->InternalClear();
}

TCRConnectionPoolManager* ConnectionPoolManager()
{
    return ManagerSlot().get();
}

void SetConnectionPoolManager(TCRConnectionPoolManager* manager)
{
    ManagerSlot().reset(manager);
}

// --- TConnectionPool ---------------------------------------------------------------------------

TConnectionPool::TConnectionPool(TCRConnectionPoolManager* manager, const TCRConnectionParameters& params)
    : manager_(manager)
{
    // The pool's own copy, of the caller's class.
    params_.reset(static_cast<TCRConnectionParameters*>(params.ClassType()->Create()));
    // params_ was created from the caller's class, so a driver's extra fields survive the copy.
    // The const_cast only suits Assign's non-const parameter.
    params_->Assign(const_cast<TCRConnectionParameters*>(&params));
    timer_ = std::make_unique<TWin32Timer>(nullptr);
    timer_->SetInterval(30000);
    // Every 30 seconds the timer calls ValidateConnectors on this pool.
    timer_->SetOnTimer(TNotifyEvent::Bind<&TConnectionPool::ValidateConnectors>(this));
}

TConnectionPool::~TConnectionPool()
{
    // The timer goes first so validation cannot run while the idle connections are being freed.
    timer_.reset();
    for (auto& connection : pooled_)
        connection.reset();
    pooled_.clear();
}

TCRConnection* TConnectionPool::GetConnection()
{
    // The wait happens before the lock. A timeout raises the maximum-connections error, and a
    // failed wait is a consistency failure.
    switch (gate_.WaitForSlot(ConnectionWaitTimeout)) {
    case TPoolGate::pwSignaled: break;
    case TPoolGate::pwTimeout: DataError(DaMessage(TDaMessage::SMaxConnectionsReached));
    case TPoolGate::pwFailed: Assert(false, "Waiting for a free connection failed", kCRConnectionPoolUnit);
    }
    std::lock_guard lock(gate_);
    // The slot is counted as taken up front. Both a throwing CreateNewConnector and a null result
    // undo the count and re-signal.
    ++takenCount_;
    TCRConnection* result = nullptr;
    try {
        // Idle connections are taken from the back, most recently returned first. Invalid ones are
        // freed when `connection` goes out of scope. With idle [A valid, B invalid], B is freed
        // and A is lent.
        while (!result) {
            if (pooled_.empty()) {
                result = manager_->CreateNewConnector(this, *params_);
                break;
            }
            std::unique_ptr<TCRConnection> connection = std::move(pooled_.back());
            pooled_.pop_back();
            if (connection->IsValid)
                result = connection.release();
        }
    } catch (...) {
        --takenCount_;
        gate_.SignalSlot();
        throw;
    }
    if (!result) {
        --takenCount_;
        gate_.SignalSlot();
    } else if (takenCount_ < params_->MaxPoolSize) {
        gate_.SignalSlot();
    }
    return result;
}

void TConnectionPool::FreeConnection(TCRConnection* connection)
{
    std::lock_guard lock(gate_);
    --takenCount_;
    // A connection already idle is not listed twice, but the count still drops.
    const bool listed =
        std::any_of(pooled_.begin(), pooled_.end(), [&](const auto& pooled) { return pooled.get() == connection; });
    if (!listed) {
        if (IsLive(connection) && connection->IsValid)
            pooled_.emplace_back(connection);
        else
            delete connection;
    }
    if (takenCount_ < params_->MaxPoolSize)
        gate_.SignalSlot();
}

bool TConnectionPool::IsLive(const TCRConnection* connection) const
{
    const auto lifetime = params_->ConnectionLifetime;
    if (lifetime == 0)
        return true;
    // The tick counter wraps after 49.7 days; the unsigned difference
    // stays right across the wrap.
    const uint32_t age = GetTickCount() - connection->ConnectionTime;
    // Across the wrap, a ConnectionTime of 4294967000 and a tick of 200 give an age of 496.
    return age <= static_cast<uint32_t>(lifetime);
}

void TConnectionPool::ValidateConnectors(TObject*)
{
    std::lock_guard lock(gate_);
    // Walking backwards keeps lower indices valid after each erase, which also frees the
    // connection. A CheckIsValid that throws counts as not kept.
    for (size_t i = pooled_.size(); i-- > 0;) {
        TCRConnection* connection = pooled_[i].get();
        bool keep = false;
        try {
            keep = IsLive(connection) && connection->CheckIsValid();
        } catch (...) {
            // A connection whose check fails outright does not work.
        }
        if (!keep)
            pooled_.erase(pooled_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}
