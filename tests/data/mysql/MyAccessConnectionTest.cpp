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

#include "MySqlTestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

using namespace drivertest;

namespace {

// Runs sql on the component's own low-level link through the support helper Value and returns the
// result as text, so a check sees the server state of the very session under test, such as its
// selected database.
AnsiString Query(TMyConnection& connection, const AnsiString& sql)
{
    return VarToStr(Value(*connection.IMyConnection(), sql));
}

// Subclass that reaches the protected IsFatalError, so the lost-link rule can be checked without a
// server; it has no owner.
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
    // Direct being on by default is what makes TMyCommand::Prepare refuse to run in the Prepare
    // test further down.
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

// Code 1045 is a refused login and is not fatal; 2006 and 2013 are the client's gone-away and
// lost-connection codes, and only these two count as fatal here.
TEST(TMyConnection, OnlyLostLinksAreFatal)
{
    FatalProbe probe;
    EXPECT_FALSE(probe.Fatal(EMyError(1045, "Access denied")));
    EXPECT_TRUE(probe.Fatal(EMyError(2006, "MySQL server has gone away")));
    EXPECT_TRUE(probe.Fatal(EMyError(2013, "Lost connection to MySQL server during query")));
    // Same code 2013 as above, but raised as a plain EDAError: the error must be an EMyError as
    // well as carry a lost-link code before it counts as fatal.
    EXPECT_FALSE(probe.Fatal(EDAError(2013, "not a MySQL error")));
}

TEST(TMyConnection, ConnectsSwitchesDatabaseAndPings)
{
    MG_REQUIRE_TEST_SERVER(s);
    // Two scratch databases, so the switch below lands on a database that exists and differs from
    // the first.
    ScratchDatabase first(s);
    ScratchDatabase second(s);
    auto connection = NewMyConnection(s, first.Name());
    connection->Connect();
    ASSERT_TRUE(connection->Connected());
    EXPECT_EQ(Query(*connection, "SELECT DATABASE()"), first.Name());
    EXPECT_EQ(connection->Ping(), 0);
    // Switching the database of an open connection keeps it open; SELECT DATABASE() on the same
    // link then names the second database.
    connection->SetDatabase(second.Name());
    EXPECT_TRUE(connection->Connected());
    EXPECT_EQ(Query(*connection, "SELECT DATABASE()"), second.Name());
    EXPECT_FALSE(connection->GetServerVersion().empty());
    EXPECT_GT(connection->GetThreadId(), 0);
    // Accepts any character set whose name starts with utf8 (utf8, utf8mb3, utf8mb4) or exactly
    // latin1.
    EXPECT_EQ(connection->GetCharset().substr(0, 4) == "utf8" || connection->GetCharset() == "latin1", true);
}

TEST(TMyConnection, OptionsCannotChangeOnAnOpenConnection)
{
    MG_REQUIRE_TEST_SERVER(s);
    auto connection = NewMyConnection(s);
    connection->Connect();
    try {
        // Options are locked while connected; the setter must throw before changing anything.
        connection->Options()->SetCompress(true);
        FAIL() << "changed an option of an open connection";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Cannot perform this operation on an open connection");
    }
    // The refused setter left the value as it was.
    EXPECT_FALSE(connection->Options()->Compress());
    connection->Disconnect();
    // Once disconnected, the option can be set, and the connection opens again with compression
    // on.
    connection->Options()->SetCompress(true);
    connection->Connect();
    // LENGTH of a 70000-character string built on the server answers "70000" over the compressed
    // link.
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
    // One value for two placeholders: b binds as NULL (checked in rows[1] below), and an insert
    // produces no value to return, so ExecSQL returns null.
    EXPECT_TRUE(VarIsNull(connection->ExecSQL("INSERT INTO t VALUES (:a, :b)", {Variant(2)})));
    // Three values for two placeholders: the third value is not used, and the quote in "x'y"
    // reaches the column unchanged.
    connection->ExecSQL("INSERT INTO t VALUES (:a, :b)", {Variant(3), Variant(AnsiString("x'y")), Variant(9)});
    // A query's rows are read and dropped, leaving the link usable.
    connection->ExecSQL("SELECT * FROM t", {});
    // Ordered by a, so rows 0, 1 and 2 hold the inserts with a = 1, 2 and 3.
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
    // InnoDB, so the rollback below undoes the insert; a non-transactional engine would keep the
    // row.
    connection->ExecSQL("CREATE TABLE t (id INT) ENGINE=InnoDB", {});
    connection->StartTransaction();
    EXPECT_TRUE(connection->InTransaction());
    connection->ExecSQL("INSERT INTO t VALUES (1)", {});
    connection->Rollback();
    // Read on the same link after Rollback: the inserted row is gone, so the count is 0.
    EXPECT_EQ(Query(*connection, "SELECT COUNT(*) FROM t"), "0");
    connection->StartTransaction();
    connection->ExecSQL("INSERT INTO t VALUES (1)", {});
    // Disconnecting rolls an open transaction back.
    connection->Disconnect();
    connection->Connect();
    // The reconnected link finds no row: the insert left open at Disconnect was not committed.
    EXPECT_EQ(Query(*connection, "SELECT COUNT(*) FROM t"), "0");
}

// A link that dies after its statement went out is reported lost, and the
// statement is not sent again: the server ran it at most once (the killed
// wait for the lock ends, and the server may still write the row), where an
// insert sent again would have waited for the lock and written a second
// row. The next statement runs on a new link.
TEST(TMyConnection, ALinkKilledWhileAWriteRunsIsReportedAndTheWriteIsNotSentAgain)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    connection->ExecSQL("CREATE TABLE t (v INT)", {});
    // A lock name of its own, so tests sharing the server never wait on each other's locks.
    const AnsiString lock = UniqueName("mg_lock");
    auto holder = NewConnection(s);
    holder->Connect("");
    // The holder takes the lock with a timeout of 0, so the answer "1" means it was free and is
    // now held; the insert below must then wait for it.
    ASSERT_EQ(VarToStr(Value(*holder, "SELECT GET_LOCK('" + lock + "', 0)")), "1");
    auto killer = NewConnection(s);
    killer->Connect("");
    // Taken before the statement goes out; after the loss the connection reports a different
    // thread id.
    const int32_t victim = connection->GetThreadId();
    // Kills the victim only once the process list shows it waiting in 'User lock', so the kill
    // lands while the insert is on the server, not before it was sent.
    std::thread kill([&] {
        // The insert waits for the lock: it has gone out.
        EXPECT_TRUE(WaitUntil([&] {
            return VarToStr(Value(*killer, "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " +
                                               IntToStr(victim) + " AND STATE = 'User lock'")) == "1";
        }));
        killer->ExecStatement("KILL " + IntToStr(victim));
    });
    try {
        // Waits up to 60 seconds for the held lock; the kill from the other thread ends the wait,
        // so the call must throw instead of returning.
        connection->ExecSQL("INSERT INTO t SELECT GET_LOCK('" + lock + "', 60)", {});
        ADD_FAILURE() << "a killed link answered";
    } catch (const EMyError& e) {
        // Lost (2013), or the server's own word for it (1927).
        EXPECT_TRUE(e.ErrorCode() == 2013 || e.ErrorCode() == 1927) << e.ErrorCode() << " " << e.what();
    }
    // Joined before any count, so the kill has happened and its expectations ran.
    kill.join();
    // Releases the lock so nothing is left waiting on it.
    holder->ExecStatement("DO RELEASE_LOCK('" + lock + "')");
    // Counted through the killer's link, not the test's connection, whose link was lost; the table
    // is named with its database because that link selected none.
    const auto count = [&] {
        return Value(*killer, "SELECT COUNT(*) FROM " + AnsiString(db.Name()) + ".t").AsInteger();
    };
    const int afterLoss = count();
    // 0 or 1: the killed insert ran at most once and was not sent again.
    EXPECT_LE(afterLoss, 1);
    // The next statement goes out on a new link: Connected stays true and the thread id changes.
    connection->ExecSQL("INSERT INTO t VALUES (5)", {});
    EXPECT_TRUE(connection->Connected());
    EXPECT_NE(connection->GetThreadId(), victim);
    // Exactly one more row, so the insert of 5 ran once.
    EXPECT_EQ(count(), afterLoss + 1);
}

namespace {

// A MariaDB of the test's own (tools/test-server), to be stopped and
// started again without touching the server other tests share.
class PrivateServer {
public:
    // Makes a temporary directory, starts a server in it with the test-server script and reads its
    // login from the env file the script leaves there; any failure leaves the port unset, so
    // Started reports false.
    PrivateServer()
    {
        // mkdtemp replaces the trailing XXXXXX in place with a unique suffix, so the buffer must
        // be writable.
        char dir[] = "/tmp/mg-mariadb.XXXXXX";
        if (::mkdtemp(dir) == nullptr)
            return;
        dir_ = dir;
        if (!Run("start"))
            return;
        std::ifstream env(dir_ + "/env");
        std::string line;
        while (std::getline(env, line)) {
            // Each line is name=value split at the first '='; a line without '=' gives the whole
            // line as name and an empty value, e.g. "MG_TEST_DB_PORT=3307" sets port 3307.
            const std::size_t equals = line.find('=');
            const std::string name = line.substr(0, equals);
            const std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
            if (name == "MG_TEST_DB_HOST")
                login_.host = value;
            else if (name == "MG_TEST_DB_PORT")
                login_.port = std::stoi(value);
            else if (name == "MG_TEST_DB_USER")
                login_.user = value;
            else if (name == "MG_TEST_DB_PASSWORD")
                login_.password = value;
        }
    }
    // Stops the server only when the directory was made; a failed mkdtemp leaves dir_ empty and no
    // script runs.
    ~PrivateServer()
    {
        if (!dir_.empty())
            Run("stop");
    }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // True only once a port line was read from the env file.
    [[nodiscard]] bool Started() const { return login_.port != 0; }
    [[nodiscard]] const TestServer& Login() const { return login_; }
    // Stops the server (every link it had ends) and starts it again on its
    // data and port.
    bool Restart() { return Run("halt") && Run("resume"); }

private:
    // Runs the script with the command and the directory through the shell, discarding its output;
    // true only when the exit status is 0.
    bool Run(const char* command) const
    {
        const std::string line = std::string(MG_TEST_SERVER_SCRIPT) + " " + command + " " + dir_ + " >/dev/null 2>&1";
        return std::system(line.c_str()) == 0;
    }

    std::string dir_;
    TestServer login_;
};

}  // namespace

// The server stopped and started again while the link sat idle: the next
// write runs once, on a new link, with the link's database and the
// character set a statement named on it.
TEST(TMyConnection, AfterTheServerStoppedAndStartedTheNextWriteRunsOnceOnANewLink)
{
    // The shared server stands for a MariaDB installed to start.
    MG_REQUIRE_TEST_SERVER(shared);
    (void)shared;
    PrivateServer server;
    ASSERT_TRUE(server.Started());
    {
        // The admin link is scoped so it is closed before the connection under test opens.
        auto admin = NewConnection(server.Login());
        admin->Connect("");
        admin->ExecStatement("CREATE DATABASE presend");
        admin->ExecStatement("CREATE TABLE presend.t (id INT)");
    }
    auto connection = NewMyConnection(server.Login(), "presend");
    connection->Connect();
    // The character set is named by a plain statement; after the restart the new link must still
    // report latin2, so that setting is carried over to the new link.
    connection->ExecSQL("SET NAMES latin2", {});
    const int32_t before = connection->GetThreadId();
    // Every link to this server ends here while the connection sits idle.
    ASSERT_TRUE(server.Restart());
    // The first statement after the restart: it must run once, with no error, on a new link.
    connection->ExecSQL("INSERT INTO t VALUES (1)", {});
    EXPECT_NE(connection->GetThreadId(), before);
    EXPECT_EQ(Query(*connection, "SELECT COUNT(*) FROM t"), "1");
    EXPECT_EQ(Query(*connection, "SELECT @@character_set_client"), "latin2");
    // The database the connection was opened with is selected again on the new link.
    EXPECT_EQ(Query(*connection, "SELECT DATABASE()"), "presend");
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
    // Only the two tables are listed, in the order alpha, beta; the routines are not among them.
    GetTablesList(connection.get(), tables);
    ASSERT_EQ(tables.Count(), 2);
    EXPECT_EQ(tables[0], "alpha");
    EXPECT_EQ(tables[1], "beta");
    TStringList procs;
    // Lists functions and procedures together; sorted because the order they come in is not
    // checked.
    connection->GetStoredProcNames(procs);
    procs.Sort();
    ASSERT_EQ(procs.Count(), 2);
    EXPECT_EQ(procs[0], "f1");
    EXPECT_EQ(procs[1], "p1");
    EXPECT_TRUE(connection->Connected());

    // A closed connection lists the databases without selecting its own,
    // and is closed again afterwards with its database name kept.
    connection->Disconnect();
    // A name with no database behind it: listing must not try to select it.
    connection->SetDatabase("mg_no_such_database");
    TStringList databases;
    // Opens the closed connection just long enough to list, then closes it again.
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
    // Pooling is set before Connect, so the link comes from the pool.
    connection->SetPooling(true);
    connection->Connect();
    TMySQLConnection* lent = connection->IMyConnection();
    ASSERT_NE(lent, nullptr);
    // A link lent by a pool carries a non-null Pool.
    EXPECT_NE(lent->Pool, nullptr);
    EXPECT_EQ(Query(*connection, "SELECT DATABASE()"), db.Name());
    connection->Disconnect();
    connection->Connect();
    // After Disconnect and Connect the same link object comes back from the pool.
    EXPECT_EQ(connection->IMyConnection(), lent);
    connection->Disconnect();
    // Empties the pools, so the pooled link does not outlive this test.
    TCRConnectionPoolManager::Clear();
}

TEST(TMyCommand, InsertIdAndRowsAffected)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    connection->ExecSQL("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, v INT)", {});
    TMyCommand command(nullptr);
    // Set before the command is bound; the value reaches the low-level command, checked below.
    command.SetCommandTimeout(5);
    command.SetConnection(connection.get());
    command.SQL()->SetText("INSERT INTO t (v) VALUES (:v)");
    command.ParamByName("v")->SetValue(Variant(10));
    command.Execute();
    // Auto-increment starts at 1, so the first insert reports 1 and the second 2.
    EXPECT_EQ(command.InsertId(), 1);
    command.Execute();
    EXPECT_EQ(command.InsertId(), 2);
    EXPECT_EQ(command.RowsAffected(), 1);
    EXPECT_EQ(command.IMyCommand()->CommandTimeout, 5);
    command.SQL()->SetText("UPDATE t SET v = 11");
    command.Execute();
    // An UPDATE generates no id, so InsertId reads 0.
    EXPECT_EQ(command.InsertId(), 0);
    // Both rows had v = 10 and become 11, so both count as changed: 2.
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
        // Refused before the server is contacted, because Options.Direct defaults to true.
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
    // A second monitor is created, yet GetMonitor keeps returning the first.
    TMySQLMonitor second(nullptr);
    EXPECT_EQ(TMySQLMonitor::GetMonitor(), &monitor);
    EXPECT_EQ(monitor.GetCaption(), "Kelvark");
    std::vector<std::pair<AnsiString, TDATraceFlag>> seen;
    // Adapts a member function to the monitor's event, collecting each text and flag it reports.
    struct Sink {
        std::vector<std::pair<AnsiString, TDATraceFlag>>* seen;
        void OnSQL(TObject*, const AnsiString& text, TDATraceFlag flag) { seen->emplace_back(text, flag); }
    } sink{&seen};
    monitor.OnSQL = TOnSQLEvent::Bind<&Sink::OnSQL>(&sink);
    // Only tfQExecute: the first run must report nothing flagged tfMisc.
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
    // With tfMisc added, each Execute reports one misc event carrying the text sent, values
    // inlined: it's becomes 'it\'s', the quote escaped with a backslash.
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
    // A dataset's open is reported the same way: one misc event with the parameter inlined.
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
    // Looks the property up by name through the type information, as a form loader would.
    const TPropInfo* database = GetPropInfo(&connection, "Database");
    ASSERT_NE(database, nullptr);
    SetStrProp(&connection, *database, "shop");
    EXPECT_EQ(connection.Database(), "shop");
    const TPropInfo* port = GetPropInfo(&connection, "Port");
    ASSERT_NE(port, nullptr);
    // The 3306 default read back through the published Port as an ordinal value.
    EXPECT_EQ(GetOrdProp(&connection, *port), 3306);
    EXPECT_TRUE(IsPublishedProp(&connection, "LoginPrompt"));
    TMyQuery query(nullptr);
    const TPropInfo* link = GetPropInfo(&query, "Connection");
    ASSERT_NE(link, nullptr);
    // Setting the published Connection by name links the query as SetConnection would.
    SetObjectProp(&query, *link, &connection);
    EXPECT_EQ(query.Connection(), &connection);
    EXPECT_TRUE(IsPublishedProp(&query, "SQL"));
    EXPECT_TRUE(IsPublishedProp(&query, "Active"));
    query.SetConnection(nullptr);
}

TEST(MyAccess, RegistersTheComponentsForForms)
{
    // Registers the classes by name; Shutdown unregisters them, so GetClass then returns null.
    MyAccessInit();
    EXPECT_EQ(GetClass("TMyQuery"), TMyQuery::StaticClass());
    EXPECT_EQ(GetClass("TMyConnection"), TMyConnection::StaticClass());
    EXPECT_EQ(GetClass("TMyStoredProc"), TMyStoredProc::StaticClass());
    MyAccessShutdown();
    EXPECT_EQ(GetClass("TMyQuery"), nullptr);
    // The published properties are still found after Shutdown: they do not depend on the
    // registration.
    TMyTable table(nullptr);
    EXPECT_TRUE(IsPublishedProp(&table, "TableName"));
    TMyCommand command(nullptr);
    EXPECT_TRUE(IsPublishedProp(&command, "CommandTimeout"));
}
