// The connection pool: idle driver connections kept for reuse, one pool per
// distinct set of connection parameters.
//
// A pool lends at most MaxPoolSize connections at once; a caller that finds
// none free waits for one to come back (ConnectionWaitTimeout, on the
// runtime library's clock) and then fails with "Maximum connections reached
// in pool". A connection returned after its ConnectionLifetime, or one its
// driver marked invalid, is freed instead of kept, and every 30 seconds a
// timer frees the idle connections that have grown too old or no longer
// work. Drivers supply the connections through a pool manager's
// CreateNewConnector; the process has one manager.
//
// The pool may be used from several threads: its lists and counter change
// only under its lock, and the wait for a free slot happens before the lock
// is taken. Validation runs from the pool's timer.
//
// Ownership: a pool owns its idle connections, its timer and its copy of the
// parameters; the manager owns its pools; a lent connection belongs to the
// borrower until it goes back through ReturnConnection.
#pragma once

#include "data/engine/PoolGate.h"
#include "platform/classes/Persistent.h"

#include <cstdint>
#include <memory>
#include <vector>

class TCRConnection;
class TConnectionPool;
class TWin32Timer;

// How long GetConnection waits for a free slot, in milliseconds.
extern uint32_t ConnectionWaitTimeout;

// What tells two pools apart. Drivers derive their own, adding fields to
// Equals and AssignTo.
class TCRConnectionParameters : public TPersistent {
    MG_CLASS(TCRConnectionParameters, TPersistent)

    int32_t MinPoolSize = 0;    // compared, nothing more
    int32_t MaxPoolSize = 100;  // connections lent out at once
    AnsiString Username;
    AnsiString Server;
    AnsiString Password;
    int32_t ConnectionLifetime = 0;  // milliseconds; 0 keeps connections for ever

    // The sizes and lifetime equal, user name and server equal ignoring
    // case, the password equal exactly. False for none.
    [[nodiscard]] virtual bool Equals(const TCRConnectionParameters* other) const;

protected:
    // Copies the six fields into another parameters object.
    void AssignTo(TPersistent* dest) override;
};

class TCRConnectionPoolManager : public TObject {
public:
    TCRConnectionPoolManager() = default;
    ~TCRConnectionPoolManager() override;
    TCRConnectionPoolManager(const TCRConnectionPoolManager&) = delete;
    TCRConnectionPoolManager& operator=(const TCRConnectionPoolManager&) = delete;

    // A new driver connection for the pool, its Pool set, connected with
    // the parameters.
    [[nodiscard]] virtual TCRConnection* CreateNewConnector(TConnectionPool* pool,
                                                            const TCRConnectionParameters& params) = 0;
    // A connection from the pool of these parameters.
    [[nodiscard]] virtual TCRConnection* InternalGetConnection(const TCRConnectionParameters& params);
    // Frees every pool.
    virtual void InternalClear();
    // Takes a lent connection back into the pool it came from (its error
    // handler cleared).
    virtual void ReturnConnection(TCRConnection* connection);

    // The first pool whose parameters equal these; a new one when none does.
    [[nodiscard]] TConnectionPool* GetConnectionPool(const TCRConnectionParameters& params);
    [[nodiscard]] int PoolCount() const { return static_cast<int>(pools_.size()); }

    // Clears the process's manager, when there is one.
    static void Clear();

private:
    std::vector<std::unique_ptr<TConnectionPool>> pools_;
};

// The process's pool manager, or none; it is freed when the process ends.
[[nodiscard]] TCRConnectionPoolManager* ConnectionPoolManager();
// Installs the process's manager, taking it over; a previous one is freed.
void SetConnectionPoolManager(TCRConnectionPoolManager* manager);

class TConnectionPool : public TObject {
public:
    // A pool for a copy of `params` (of the same class).
    TConnectionPool(TCRConnectionPoolManager* manager, const TCRConnectionParameters& params);
    ~TConnectionPool() override;
    TConnectionPool(const TConnectionPool&) = delete;
    TConnectionPool& operator=(const TConnectionPool&) = delete;

    // An idle valid connection, or a new one from the manager. Waits for a
    // free slot when MaxPoolSize connections are lent out; raises
    // "Maximum connections reached in pool" when none comes in time. A
    // failing CreateNewConnector passes its exception on and leaves the
    // pool as it was.
    [[nodiscard]] TCRConnection* GetConnection();
    // Takes a lent connection back: kept when it is live and valid, else
    // freed.
    void FreeConnection(TCRConnection* connection);
    // Whether the connection is younger than ConnectionLifetime (always, for
    // a lifetime of 0). Ages are measured on the wrapping tick counter.
    [[nodiscard]] bool IsLive(const TCRConnection* connection) const;
    // The timer's event: frees the idle connections that are no longer
    // live or fail CheckIsValid.
    void ValidateConnectors(TObject* sender);

    [[nodiscard]] const TCRConnectionParameters& Params() const { return *params_; }
    [[nodiscard]] int32_t TakenCount() const { return takenCount_; }
    [[nodiscard]] int PooledCount() const { return static_cast<int>(pooled_.size()); }
    [[nodiscard]] TWin32Timer& Timer() { return *timer_; }

private:
    int32_t takenCount_ = 0;
    std::vector<std::unique_ptr<TCRConnection>> pooled_;
    std::unique_ptr<TWin32Timer> timer_;
    TPoolGate gate_;  // the lock, and the event signalled while a slot is free
    std::unique_ptr<TCRConnectionParameters> params_;
    TCRConnectionPoolManager* manager_;
};
