// The MySQL connection pool: which parameters share a pool, and pooled
// connections against the private test server.
#include "data/mysql/MyConnectionPool.h"

#include "tests/data/mysql/DriverTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Without a server only ConnectionTimeout is set, so two such calls give equal parameters. With
// one, host, user, password and port are taken from it.
TMyConnectionParameters Params(const TestServer* server = nullptr)
{
    TMyConnectionParameters params;
    if (server) {
        params.Server = server->host;
        params.Username = server->user;
        params.Password = server->password;
        params.Port = server->port;
    }
    params.ConnectionTimeout = 15;
    return params;
}

}  // namespace

TEST(TMyConnectionParameters, DatabaseCaseAloneDoesNotSplitPools)
{
    // Equals ignores the letter case of Database, but port, Compress, Direct and the password each
    // split pools. b is rebuilt with Params before the Compress check so that each comparison
    // differs in one field only.
    TMyConnectionParameters a = Params();
    TMyConnectionParameters b = Params();
    a.Database = "Shop";
    b.Database = "shop";
    EXPECT_TRUE(a.Equals(&b));
    b.Port = 3307;
    EXPECT_FALSE(a.Equals(&b));
    b = Params();
    b.Database = "shop";
    b.Compress = true;
    EXPECT_FALSE(a.Equals(&b));
    b.Compress = false;
    b.Direct = false;
    EXPECT_FALSE(a.Equals(&b));
    // The base parameters still count.
    b.Direct = true;
    b.Password = "other";
    EXPECT_FALSE(a.Equals(&b));
}

TEST(TMyConnectionParameters, AssignCopiesEveryField)
{
    TMyConnectionParameters a = Params();
    a.Database = "db";
    a.Port = 1234;
    a.IsolationLevel = ilSerializable;
    a.Protocol = mpTCP;
    a.Embedded = true;
    a.Username = "u";
    TMyConnectionParameters b;
    // After Assign the copy compares equal, and fields outside the Equals checks, such as Username
    // and IsolationLevel, are copied too.
    b.Assign(&a);
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_EQ(b.Username, "u");
    EXPECT_EQ(b.IsolationLevel, ilSerializable);
}

TEST(TMyConnectionPoolManager, LendsConnectedConnectionsAndTakesThemBack)
{
    MG_REQUIRE_TEST_SERVER(s);
    drivertest::ScratchDatabase db(s);
    TMyConnectionParameters params = Params(&s);
    params.Database = db.Name();
    // GetConnection hands out an already connected TMySQLConnection that belongs to a pool.
    // ReturnConnection puts it back idle, so equal parameters later get the same object.
    TCRConnection* first = TMyConnectionPoolManager::GetConnection(params);
    ASSERT_NE(first, nullptr);
    auto* manager = dynamic_cast<TMyConnectionPoolManager*>(ConnectionPoolManager());
    ASSERT_NE(manager, nullptr);
    auto* mysql = dynamic_cast<TMySQLConnection*>(first);
    ASSERT_NE(mysql, nullptr);
    EXPECT_TRUE(mysql->GetConnected());
    EXPECT_EQ(VarToStr(drivertest::Value(*mysql, "SELECT DATABASE()")), db.Name());
    EXPECT_NE(first->Pool, nullptr);
    manager->ReturnConnection(first);

    // The same parameters, the database in another case: the same pool and
    // the same idle connection.
    params.Database = UpperCase(db.Name());
    TCRConnection* again = TMyConnectionPoolManager::GetConnection(params);
    EXPECT_EQ(again, first);
    EXPECT_EQ(ConnectionPoolManager(), manager);
    manager->ReturnConnection(again);

    // Another port is another pool; its connect fails and the pool survives.
    TMyConnectionParameters wrong = params;
    // Port 1 with a 2-second timeout makes the connect fail quickly. The new pool is still counted
    // even though GetConnection throws.
    wrong.Port = 1;
    wrong.ConnectionTimeout = 2;
    const int pools = manager->PoolCount();
    EXPECT_THROW((void)TMyConnectionPoolManager::GetConnection(wrong), Exception);
    EXPECT_EQ(manager->PoolCount(), pools + 1);
    // Clear is called on the base manager and removes every pool, so the count drops to zero.
    TCRConnectionPoolManager::Clear();
    EXPECT_EQ(manager->PoolCount(), 0);
}
