// The connection pool: parameters, pools per parameter set, limits, waits,
// lifetimes and validation, on a manual clock and a polled timer service.
#include "data/engine/CRConnectionPool.h"

#include "tests/data/engine/EngineTestSupport.h"
#include "tests/data/engine/TestDriver.h"

#include "data/engine/Win32Timer.h"
#include "platform/rtl/Clock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Makes every connection the pool asks for a TTestConnection on the fixture's server and counts
// how many were made, so tests can tell a reused connection from a new one.
class TTestPoolManager : public TCRConnectionPoolManager {
public:
    explicit TTestPoolManager(TTestServer& server) : server_(server) {}

    // Copies user name, password and server from the parameter set, then connects before counting.
    // If Connect throws, the unique_ptr deletes the connection and created stays unchanged.
    // Ownership passes to the caller only on success.
    TCRConnection* CreateNewConnector(TConnectionPool* pool, const TCRConnectionParameters& params) override
    {
        auto connection = std::make_unique<TTestConnection>(server_);
        connection->Pool = pool;
        connection->SetUsername(params.Username);
        connection->SetPassword(params.Password);
        connection->SetServer(params.Server);
        connection->Connect("");
        ++created;
        return connection.release();
    }

    // Count of connections that connected; tests compare it before and after GetConnection to
    // prove reuse.
    int created = 0;

private:
    // Held by reference, so the server must outlive the manager; TPoolFixture declares the server
    // first to guarantee that.
    TTestServer& server_;
};

TCRConnectionParameters Params(int maxPoolSize = 100, int lifetime = 0)
{
    TCRConnectionParameters params;
    params.Username = "trader";
    params.Password = "Secret";
    params.Server = "db.example";
    params.MaxPoolSize = maxPoolSize;
    params.ConnectionLifetime = lifetime;
    return params;
}

// Member order matters: the manual clock and the polled timer service are installed before the
// manager exists. Reverse destruction removes the manager and server before either is uninstalled.
struct TPoolFixture {
    ManualClock clock;
    ScopedClock scopedClock{clock};
    TPolledTimerService timers;
    ScopedTimerService scopedTimers{timers};
    TTestServer server;
    TTestPoolManager manager{server};
};

}  // namespace

// User and server names compare case-insensitively, the password case-sensitively, and any size or
// lifetime difference makes the sets unequal. Each case is checked in both directions, so Equals
// must be symmetric.
TEST(TCRConnectionParameters, EqualsIgnoresTheCaseOfNamesButNotOfThePassword)
{
    const TCRConnectionParameters base = Params();
    EXPECT_FALSE(base.Equals(nullptr));
    const struct {
        const char* name;
        std::function<void(TCRConnectionParameters&)> change;
        bool equal;
    } cases[] = {
        {"same", [](TCRConnectionParameters&) {}, true},
        {"user name case", [](TCRConnectionParameters& p) { p.Username = "TRADER"; }, true},
        {"server case", [](TCRConnectionParameters& p) { p.Server = "DB.Example"; }, true},
        {"password case", [](TCRConnectionParameters& p) { p.Password = "secret"; }, false},
        {"user name", [](TCRConnectionParameters& p) { p.Username = "admin"; }, false},
        {"minimum size", [](TCRConnectionParameters& p) { p.MinPoolSize = 1; }, false},
        {"maximum size", [](TCRConnectionParameters& p) { p.MaxPoolSize = 5; }, false},
        {"lifetime", [](TCRConnectionParameters& p) { p.ConnectionLifetime = 1000; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCRConnectionParameters other = Params();
        c.change(other);
        EXPECT_EQ(base.Equals(&other), c.equal);
        EXPECT_EQ(other.Equals(&base), c.equal);
    }
}

TEST(TCRConnectionParameters, AssignsItsSixFields)
{
    TCRConnectionParameters source = Params(7, 1234);
    source.MinPoolSize = 2;
    TCRConnectionParameters copy;
    copy.Assign(&source);
    EXPECT_TRUE(copy.Equals(&source));
    EXPECT_EQ(copy.Password, "Secret");
    EXPECT_EQ(copy.MinPoolSize, 2);
    TPersistent other;
    // Assigning a parameter set into an unrelated TPersistent is rejected with EConvertError.
    EXPECT_THROW(other.Assign(&source), EConvertError);
}

// "TRADER" finds the pool made for "trader", while a password differing only in case gets a second
// pool, so the count is 2.
TEST(TCRConnectionPoolManager, SharesAPoolBetweenEqualParameters)
{
    TPoolFixture f;
    TCRConnectionParameters upper = Params();
    upper.Username = "TRADER";
    TCRConnectionParameters otherPassword = Params();
    otherPassword.Password = "SECRET";
    TConnectionPool* pool = f.manager.GetConnectionPool(Params());
    EXPECT_EQ(f.manager.GetConnectionPool(upper), pool);
    EXPECT_NE(f.manager.GetConnectionPool(otherPassword), pool);
    EXPECT_EQ(f.manager.PoolCount(), 2);
    // The pool keeps its own copy.
    EXPECT_EQ(pool->Params().Username, "trader");
    // The pool's validation timer runs every 30000 ms; the validation test below steps the clock
    // to match it.
    EXPECT_EQ(pool->Timer().Interval(), 30000u);
    f.manager.InternalClear();
    EXPECT_EQ(f.manager.PoolCount(), 0);
}

TEST(TConnectionPool, ReusesReturnedConnections)
{
    TPoolFixture f;
    TCRConnection* first = f.manager.InternalGetConnection(Params());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->GetConnected());
    EXPECT_EQ(first->GetUsername(), "trader");
    TConnectionPool* pool = first->Pool;
    EXPECT_EQ(pool->TakenCount(), 1);
    // A handler installed by the borrower must not travel back into the pool; ReturnConnection
    // clears it.
    first->OnError = [](const Exception&, bool&, bool&) {};
    f.manager.ReturnConnection(first);
    EXPECT_FALSE(first->OnError);
    EXPECT_EQ(pool->TakenCount(), 0);
    EXPECT_EQ(pool->PooledCount(), 1);
    EXPECT_EQ(f.manager.InternalGetConnection(Params()), first);
    EXPECT_EQ(f.manager.created, 1);
    TCRConnection* second = f.manager.InternalGetConnection(Params());
    EXPECT_NE(second, first);
    EXPECT_EQ(f.manager.created, 2);
    f.manager.ReturnConnection(first);
    f.manager.ReturnConnection(second);
    EXPECT_EQ(pool->PooledCount(), 2);
    // Handed out last in, first out.
    EXPECT_EQ(pool->GetConnection(), second);
    pool->FreeConnection(second);
}

// With MaxPoolSize 1, the second request waits for a slot and then throws. The failed wait leaves
// TakenCount at 1 and takes no slot.
TEST(TConnectionPool, WaitsThirtySecondsForAFreeSlotAndThenFails)
{
    TPoolFixture f;
    TConnectionPool* pool = f.manager.GetConnectionPool(Params(1));
    TCRConnection* first = pool->GetConnection();
    const uint64_t before = f.clock.Ticks();
    ExpectError([&] { (void)pool->GetConnection(); }, "Maximum connections reached in pool");
    // Exactly 30000 ticks passed on the manual clock, so the wait is measured on the installed
    // clock, not real time.
    EXPECT_EQ(f.clock.Ticks() - before, 30000u);
    EXPECT_EQ(pool->TakenCount(), 1);
    // Once the first is back, the next one proceeds at once.
    pool->FreeConnection(first);
    const uint64_t again = f.clock.Ticks();
    EXPECT_EQ(pool->GetConnection(), first);
    EXPECT_EQ(f.clock.Ticks(), again);
    pool->FreeConnection(first);
}

// Runs without the fixture's manual clock. The timeout is set to its maximum so the waiting thread
// blocks until a connection is freed.
TEST(TConnectionPool, AWaitingThreadGetsTheConnectionThatComesBack)
{
    TTestServer server;
    TTestPoolManager manager(server);
    const uint32_t savedTimeout = ConnectionWaitTimeout;
    ConnectionWaitTimeout = 0xFFFFFFFFu;  // no time limit: the wait needs no clock
    TConnectionPool* pool = manager.GetConnectionPool(Params(1));
    TCRConnection* first = pool->GetConnection();
    TCRConnection* taken = nullptr;
    // Whether the thread starts before or after FreeConnection, the single slot means it must end
    // up with the freed connection.
    std::thread waiter([&] { taken = pool->GetConnection(); });
    pool->FreeConnection(first);
    waiter.join();
    // Restored before the expectations run, so a failing check cannot leave the unlimited wait in
    // place for later tests.
    ConnectionWaitTimeout = savedTimeout;
    EXPECT_EQ(taken, first);
    EXPECT_EQ(pool->TakenCount(), 1);
    pool->FreeConnection(taken);
}

TEST(TConnectionPool, KeepsOnlyConnectionsWithinTheirLifetime)
{
    TPoolFixture f;
    TConnectionPool* pool = f.manager.GetConnectionPool(Params(100, 1000));
    TCRConnection* young = pool->GetConnection();
    pool->FreeConnection(young);
    EXPECT_EQ(pool->PooledCount(), 1);
    TCRConnection* again = pool->GetConnection();
    EXPECT_EQ(again, young);
    // One tick past the 1000 ms lifetime. The validation test shows that an age exactly equal to
    // the lifetime still counts as live.
    f.clock.Advance(1001);
    EXPECT_FALSE(pool->IsLive(again));
    pool->FreeConnection(again);  // too old: freed
    EXPECT_EQ(pool->PooledCount(), 0);
    EXPECT_EQ(f.server.disconnects, 1);
}

// Ticks start at 0xFFFFFF00. At 0x100000100 the age is 0x200 = 512, under 1000, so the connection
// is live. At 0x100000400 the age is 0x500 = 1280, so it is not. The age must stay correct across
// the 2^32 boundary.
TEST(TConnectionPool, MeasuresAgesAcrossTheWrapOfTheTickCounter)
{
    TPoolFixture f;
    TConnectionPool* pool = f.manager.GetConnectionPool(Params(100, 1000));
    f.clock.SetTicks(0xFFFFFF00ull);
    TCRConnection* connection = pool->GetConnection();
    f.clock.SetTicks(0x100000100ull);  // 512 ms later, past the wrap
    EXPECT_TRUE(pool->IsLive(connection));
    f.clock.SetTicks(0x100000400ull);
    EXPECT_FALSE(pool->IsLive(connection));
    pool->FreeConnection(connection);
}

// An invalid connection is freed on return instead of pooled. An idle one that became invalid is
// skipped and freed by GetConnection, so a, b and c make three creations.
TEST(TConnectionPool, FreesConnectionsTheDriverMarkedInvalid)
{
    TPoolFixture f;
    TConnectionPool* pool = f.manager.GetConnectionPool(Params());
    TCRConnection* a = pool->GetConnection();
    TCRConnection* b = pool->GetConnection();
    a->IsValid = false;
    pool->FreeConnection(a);  // freed at once
    EXPECT_EQ(pool->PooledCount(), 0);
    pool->FreeConnection(b);
    b->IsValid = false;  // failed while idle
    TCRConnection* c = pool->GetConnection();
    EXPECT_EQ(f.manager.created, 3);  // b was skipped and freed
    EXPECT_EQ(pool->PooledCount(), 0);
    pool->FreeConnection(c);
}

// The server's connect error reaches the caller unchanged, and the slot it reserved is released.
// With MaxPoolSize 1, the next request therefore needs no wait.
TEST(TConnectionPool, AFailedConnectLeavesThePoolUsable)
{
    TPoolFixture f;
    TConnectionPool* pool = f.manager.GetConnectionPool(Params(1));
    f.server.connectError = "Access denied for user 'trader'";
    ExpectError([&] { (void)pool->GetConnection(); }, "Access denied for user 'trader'");
    EXPECT_EQ(pool->TakenCount(), 0);
    f.server.connectError.clear();
    const uint64_t before = f.clock.Ticks();
    TCRConnection* connection = pool->GetConnection();
    EXPECT_EQ(f.clock.Ticks(), before);  // no wait: the slot was given back
    pool->FreeConnection(connection);
}

// The pool is made at t=0 with a 40000 ms lifetime. old is taken at 0; fresh and broken at 20000.
// At 30000 only broken fails validation. At 60000 old is 60000 old and goes, while fresh, at
// exactly 40000, stays. At 90000 fresh goes. Ages count from creation, not from the return to the
// pool.
TEST(TConnectionPool, ValidationEveryThirtySecondsFreesStaleAndBrokenConnections)
{
    TPoolFixture f;
    TConnectionPool* pool = f.manager.GetConnectionPool(Params(100, 40000));
    TCRConnection* old = pool->GetConnection();
    f.clock.Advance(20000);
    TCRConnection* fresh = pool->GetConnection();
    TCRConnection* broken = pool->GetConnection();
    pool->FreeConnection(old);
    pool->FreeConnection(fresh);
    pool->FreeConnection(broken);
    broken->SetConnected(false);  // CheckIsValid fails for it now
    EXPECT_EQ(pool->PooledCount(), 3);
    f.clock.Advance(10000);
    EXPECT_EQ(f.timers.ProcessTimers(), 1);  // 30 s after the pool was made
    EXPECT_EQ(pool->PooledCount(), 2);       // the broken one went
    f.clock.Advance(30000);                  // old is 60 s old now, fresh exactly 40 s: still live
    EXPECT_EQ(f.timers.ProcessTimers(), 1);
    EXPECT_EQ(pool->PooledCount(), 1);
    f.clock.Advance(30000);  // fresh is 70 s old
    EXPECT_EQ(f.timers.ProcessTimers(), 1);
    EXPECT_EQ(pool->PooledCount(), 0);
}

// The static Clear acts on the installed manager: it does nothing when none is set, and otherwise
// drops the pools and frees their idle connections.
TEST(TCRConnectionPoolManager, TheProcessManagerIsClearedThroughTheClass)
{
    TPoolFixture f;
    TCRConnectionPoolManager::Clear();  // none installed: nothing happens
    auto* manager = new TTestPoolManager(f.server);
    SetConnectionPoolManager(manager);
    EXPECT_EQ(ConnectionPoolManager(), manager);
    TCRConnection* connection = manager->InternalGetConnection(Params());
    manager->ReturnConnection(connection);
    EXPECT_EQ(manager->PoolCount(), 1);
    TCRConnectionPoolManager::Clear();
    EXPECT_EQ(manager->PoolCount(), 0);
    EXPECT_EQ(f.server.disconnects, 1);  // the idle connection was freed with its pool
    SetConnectionPoolManager(nullptr);
    EXPECT_EQ(ConnectionPoolManager(), nullptr);
}
