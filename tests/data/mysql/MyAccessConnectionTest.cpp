// TMyConnection, TMyCommand and the MySQL monitor, against the private
// test server where they need one.
#include "data/mysql/MyAccess.h"

#include "data/engine/CRConnectionPool.h"
#include "data/mysql/MySQLMonitor.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "tests/data/mysql/DriverTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace drivertest;

namespace {

AnsiString Query(TMyConnection& connection, const AnsiString& sql)
{
    return VarToStr(Value(*connection.IMyConnection(), sql));
}

class FatalProbe : public TMyConnection {
public:
    FatalProbe() : TMyConnection(nullptr) {}
    bool Fatal(const EDAError& e) { return IsFatalError(e); }
};

}  // namespace

TEST(TMyConnection, NewComponentHasTheDefaults)
{
    TMyConnection connection(nullptr);
    EXPECT_EQ(connection.Port(), 3306);
    EXPECT_EQ(connection.ConnectionTimeout(), 15);
    EXPECT_EQ(connection.IsolationLevel(), ilReadCommitted);
    EXPECT_TRUE(connection.Options()->Direct());
    EXPECT_FALSE(connection.Options()->Compress());
    EXPECT_FALSE(connection.Options()->Embedded());
    EXPECT_EQ(connection.Options()->Protocol(), mpDefault);
    EXPECT_EQ(connection.Options()->NumericType(), ntFloat);
    EXPECT_TRUE(connection.LoginPrompt());
    EXPECT_FALSE(connection.Pooling());
    EXPECT_EQ(connection.GetClientVersion(), "4.1.3 Direct");
    EXPECT_FALSE(connection.Connected());
}

TEST(TMyConnection, OnlyLostLinksAreFatal)
{
    FatalProbe probe;
    EXPECT_FALSE(probe.Fatal(EMyError(1045, "Access denied")));
    EXPECT_TRUE(probe.Fatal(EMyError(2006, "MySQL server has gone away")));
    EXPECT_TRUE(probe.Fatal(EMyError(2013, "Lost connection to MySQL server during query")));
    EXPECT_FALSE(probe.Fatal(EDAError(2013, "not a MySQL error")));
}

TEST(TMyConnection, ConnectsSwitchesDatabaseAndPings)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase first(s);
    ScratchDatabase second(s);
    auto connection = NewMyConnection(s, first.Name());
    connection->Connect();
    ASSERT_TRUE(connection->Connected());
    EXPECT_EQ(Query(*connection, "SELECT DATABASE()"), first.Name());
    EXPECT_EQ(connection->Ping(), 0);
    connection->SetDatabase(second.Name());
    EXPECT_TRUE(connection->Connected());
    EXPECT_EQ(Query(*connection, "SELECT DATABASE()"), second.Name());
    EXPECT_FALSE(connection->GetServerVersion().empty());
    EXPECT_GT(connection->GetThreadId(), 0);
    EXPECT_EQ(connection->GetCharset().substr(0, 4) == "utf8" || connection->GetCharset() == "latin1", true);
}

TEST(TMyConnection, OptionsCannotChangeOnAnOpenConnection)
{
    MG_REQUIRE_TEST_SERVER(s);
    auto connection = NewMyConnection(s);
    connection->Connect();
    try {
        connection->Options()->SetCompress(true);
        FAIL() << "changed an option of an open connection";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Cannot perform this operation on an open connection");
    }
    EXPECT_FALSE(connection->Options()->Compress());
    connection->Disconnect();
    connection->Options()->SetCompress(true);
    connection->Connect();
    EXPECT_EQ(Query(*connection, "SELECT LENGTH(REPEAT('x', 70000))"), "70000");
}

TEST(TMyConnection, ExecSQLWithAndWithoutValues)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    connection->ExecSQL("CREATE TABLE t (a INT, b VARCHAR(20))", {});
    // Without values a colon means nothing.
    connection->ExecSQL("INSERT INTO t VALUES (1, ':b')", {});
    EXPECT_TRUE(VarIsNull(connection->ExecSQL("INSERT INTO t VALUES (:a, :b)", {Variant(2)})));
    connection->ExecSQL("INSERT INTO t VALUES (:a, :b)", {Variant(3), Variant(AnsiString("x'y")), Variant(9)});
    // A query's rows are read and dropped, leaving the link usable.
    connection->ExecSQL("SELECT * FROM t", {});
    const auto rows = Rows(*connection->IMyConnection(), "SELECT a, b FROM t ORDER BY a");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(VarToStr(rows[0][1]), ":b");
    EXPECT_TRUE(VarIsNull(rows[1][1]));
    EXPECT_EQ(VarToStr(rows[2][1]), "x'y");
}

TEST(TMyConnection, TransactionsThroughTheComponent)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    connection->ExecSQL("CREATE TABLE t (id INT) ENGINE=InnoDB", {});
    connection->StartTransaction();
    EXPECT_TRUE(connection->InTransaction());
    connection->ExecSQL("INSERT INTO t VALUES (1)", {});
    connection->Rollback();
    EXPECT_EQ(Query(*connection, "SELECT COUNT(*) FROM t"), "0");
    connection->StartTransaction();
    connection->ExecSQL("INSERT INTO t VALUES (1)", {});
    // Disconnecting rolls an open transaction back.
    connection->Disconnect();
    connection->Connect();
    EXPECT_EQ(Query(*connection, "SELECT COUNT(*) FROM t"), "0");
}

TEST(TMyConnection, LostLinkIsFatalAndTheNextUseReconnects)
{
    MG_REQUIRE_TEST_SERVER(s);
    auto connection = NewMyConnection(s);
    connection->Connect();
    const int32_t before = connection->GetThreadId();
    auto killer = NewConnection(s);
    killer->Connect("");
    killer->ExecStatement("KILL " + IntToStr(before));
    try {
        connection->ExecSQL("SELECT 1", {});
        FAIL() << "a killed link answered";
    } catch (const EMyError& e) {
        EXPECT_TRUE(e.ErrorCode() == 2013 || e.ErrorCode() == 2006) << e.ErrorCode();
    }
    connection->ExecSQL("SELECT 1", {});
    EXPECT_TRUE(connection->Connected());
    EXPECT_NE(connection->GetThreadId(), before);
}

TEST(TMyConnection, CatalogueLists)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    connection->ExecSQL("CREATE TABLE alpha (id INT)", {});
    connection->ExecSQL("CREATE TABLE beta (id INT)", {});
    connection->ExecSQL("CREATE PROCEDURE p1() BEGIN END", {});
    connection->ExecSQL("CREATE FUNCTION f1() RETURNS INT RETURN 1", {});
    TStringList tables;
    GetTablesList(connection.get(), tables);
    ASSERT_EQ(tables.Count(), 2);
    EXPECT_EQ(tables[0], "alpha");
    EXPECT_EQ(tables[1], "beta");
    TStringList procs;
    connection->GetStoredProcNames(procs);
    procs.Sort();
    ASSERT_EQ(procs.Count(), 2);
    EXPECT_EQ(procs[0], "f1");
    EXPECT_EQ(procs[1], "p1");
    EXPECT_TRUE(connection->Connected());

    // A closed connection lists the databases without selecting its own,
    // and is closed again afterwards with its database name kept.
    connection->Disconnect();
    connection->SetDatabase("mg_no_such_database");
    TStringList databases;
    GetDatabasesList(connection.get(), databases);
    EXPECT_GE(databases.IndexOf(db.Name()), 0);
    EXPECT_FALSE(connection->Connected());
    EXPECT_EQ(connection->Database(), "mg_no_such_database");
}

TEST(TMyConnection, PoolingLendsTheLinkAndTakesItBack)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    connection->SetPooling(true);
    connection->Connect();
    TMySQLConnection* lent = connection->IMyConnection();
    ASSERT_NE(lent, nullptr);
    EXPECT_NE(lent->Pool, nullptr);
    EXPECT_EQ(Query(*connection, "SELECT DATABASE()"), db.Name());
    connection->Disconnect();
    connection->Connect();
    EXPECT_EQ(connection->IMyConnection(), lent);
    connection->Disconnect();
    TCRConnectionPoolManager::Clear();
}

TEST(TMyCommand, InsertIdAndRowsAffected)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    connection->ExecSQL("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, v INT)", {});
    TMyCommand command(nullptr);
    command.SetCommandTimeout(5);
    command.SetConnection(connection.get());
    command.SQL()->SetText("INSERT INTO t (v) VALUES (:v)");
    command.ParamByName("v")->SetValue(Variant(10));
    command.Execute();
    EXPECT_EQ(command.InsertId(), 1);
    command.Execute();
    EXPECT_EQ(command.InsertId(), 2);
    EXPECT_EQ(command.RowsAffected(), 1);
    EXPECT_EQ(command.IMyCommand()->CommandTimeout, 5);
    command.SQL()->SetText("UPDATE t SET v = 11");
    command.Execute();
    EXPECT_EQ(command.InsertId(), 0);
    EXPECT_EQ(command.RowsAffected(), 2);
}

TEST(TMyCommand, PrepareIsRefusedWithTheDirectProtocol)
{
    MG_REQUIRE_TEST_SERVER(s);
    auto connection = NewMyConnection(s);
    TMyCommand command(nullptr);
    command.SetConnection(connection.get());
    command.SQL()->SetText("SELECT 1");
    try {
        command.Prepare();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Prepare/UnPrepare is not supported by Options.Direct = True now");
    }
}

TEST(TMySQLMonitor, ReportsTheSentTextWithMisc)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    connection->ExecSQL("CREATE TABLE t (a VARCHAR(10))", {});
    TMySQLMonitor monitor(nullptr);
    TMySQLMonitor second(nullptr);
    EXPECT_EQ(TMySQLMonitor::GetMonitor(), &monitor);
    EXPECT_EQ(monitor.GetCaption(), "Kelvark");
    std::vector<std::pair<AnsiString, TDATraceFlag>> seen;
    struct Sink {
        std::vector<std::pair<AnsiString, TDATraceFlag>>* seen;
        void OnSQL(TObject*, const AnsiString& text, TDATraceFlag flag) { seen->emplace_back(text, flag); }
    } sink{&seen};
    monitor.OnSQL = TOnSQLEvent::Bind<&Sink::OnSQL>(&sink);
    monitor.TraceFlags = TDATraceFlags{tfQExecute};
    monitor.SetActive(true);

    TMyCommand command(nullptr);
    command.SetConnection(connection.get());
    command.SQL()->SetText("INSERT INTO t VALUES (:a)");
    command.ParamByName("a")->SetValue(Variant(AnsiString("it's")));
    command.Execute();
    for (const auto& entry : seen)
        EXPECT_NE(entry.second, tfMisc);

    seen.clear();
    monitor.TraceFlags = TDATraceFlags{tfQExecute, tfMisc};
    command.Execute();
    int misc = 0;
    for (const auto& entry : seen) {
        if (entry.second == tfMisc) {
            ++misc;
            EXPECT_EQ(entry.first, "INSERT INTO t VALUES ('it\\'s')");
        }
    }
    EXPECT_EQ(misc, 1);

    // A dataset's statements are reported the same way.
    seen.clear();
    TMyQuery query(nullptr);
    query.SetConnection(connection.get());
    query.SQL()->SetText("SELECT a FROM t WHERE a = :a");
    query.ParamByName("a")->SetValue(Variant(AnsiString("it's")));
    query.Open();
    misc = 0;
    for (const auto& entry : seen) {
        if (entry.second == tfMisc) {
            ++misc;
            EXPECT_EQ(entry.first, "SELECT a FROM t WHERE a = 'it\\'s'");
        }
    }
    EXPECT_EQ(misc, 1);
    query.Close();
    monitor.SetActive(false);
}

TEST(TMyConnection, PublishesItsLoginValues)
{
    TMyConnection connection(nullptr);
    const TPropInfo* database = GetPropInfo(&connection, "Database");
    ASSERT_NE(database, nullptr);
    SetStrProp(&connection, *database, "shop");
    EXPECT_EQ(connection.Database(), "shop");
    const TPropInfo* port = GetPropInfo(&connection, "Port");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(GetOrdProp(&connection, *port), 3306);
    EXPECT_TRUE(IsPublishedProp(&connection, "LoginPrompt"));
    TMyQuery query(nullptr);
    const TPropInfo* link = GetPropInfo(&query, "Connection");
    ASSERT_NE(link, nullptr);
    SetObjectProp(&query, *link, &connection);
    EXPECT_EQ(query.Connection(), &connection);
    EXPECT_TRUE(IsPublishedProp(&query, "SQL"));
    EXPECT_TRUE(IsPublishedProp(&query, "Active"));
    query.SetConnection(nullptr);
}

TEST(MyAccess, RegistersTheComponentsForForms)
{
    MyAccessInit();
    EXPECT_EQ(GetClass("TMyQuery"), TMyQuery::StaticClass());
    EXPECT_EQ(GetClass("TMyConnection"), TMyConnection::StaticClass());
    EXPECT_EQ(GetClass("TMyStoredProc"), TMyStoredProc::StaticClass());
    MyAccessShutdown();
    EXPECT_EQ(GetClass("TMyQuery"), nullptr);
    TMyTable table(nullptr);
    EXPECT_TRUE(IsPublishedProp(&table, "TableName"));
    TMyCommand command(nullptr);
    EXPECT_TRUE(IsPublishedProp(&command, "CommandTimeout"));
}
