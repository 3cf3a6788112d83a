// The in-process protocol against the private MariaDB server of the test run.
#include "data/mysql/MySqlApiDirect.h"
#include "data/mysql/MySqlException.h"
#include "data/mysql/MySqlResultSet.h"
#include "data/mysql/MySqlSession.h"
#include "platform/net/NamedPipe.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "tests/platform/rtl/TempDir.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Names of accounts and databases unique to this process, so that tests
// running in parallel against the same server never meet.
std::string UniqueName(const std::string& prefix)
{
    // The atomic counter keeps names distinct within the process even across threads, and the pid
    // keeps them distinct between processes.
    static std::atomic<int> counter{0};
    return prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

// One connection through the direct client API.
class Link {
public:
    // api_ is declared before handle_, so it is bound first; handle_'s initializer depends on it.
    // Reordering the members would call through an unbound reference.
    Link() : api_(*MyAPIDirectScope::Api()), handle_(api_.mysql_init(nullptr)) {}
    ~Link()
    {
        // mysql_init can yield a null handle, and closing is skipped then.
        if (handle_)
            api_.mysql_close(handle_);
    }
    // Copying would give two Links the same handle, and each would close it.
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // A scope that keeps the process-wide API alive for the test's length.
    struct MyAPIDirectScope {
        static TMySQLAPIDirect* Api()
        {
            // A function-local static runs InitMySqlApiDirect once, on the first call, and C++
            // guarantees that first run happens once even under concurrent calls. Every later call
            // just returns MyAPIDirect.
            static bool started = [] {
                InitMySqlApiDirect();
                return true;
            }();
            (void)started;
            return MyAPIDirect;
        }
    };

    bool Connect(const TestServer& server, const std::string& user, const std::string& password,
                 const std::string& database = "", std::uint32_t flags = 0)
    {
        // An empty database string is passed as "", not null, and the port comes from the test
        // server.
        return api_.mysql_real_connect(handle_, server.host.c_str(), user.c_str(), password.c_str(), database.c_str(),
                                       static_cast<std::uint32_t>(server.port), nullptr, flags) != nullptr;
    }
    void ConnectRoot(const TestServer& server, const std::string& database = "", std::uint32_t flags = 0)
    {
        // A gtest ASSERT here returns only from this helper, so a test continues after a failed
        // connect unless the failure is checked again.
        ASSERT_TRUE(Connect(server, server.user, server.password, database, flags)) << Error();
    }
    int Query(const std::string& sql)
    {
        // Returns the API's result code, 0 on success; tests compare it directly with server and
        // client error numbers.
        return api_.mysql_real_query(handle_, sql.c_str(), static_cast<std::uint32_t>(sql.size()));
    }
    void Exec(const std::string& sql) { ASSERT_EQ(Query(sql), 0) << sql << ": " << Error(); }
    // Every row of a query, each value as text ("NULL" for null).
    std::vector<std::vector<std::string>> Rows(const std::string& sql)
    {
        std::vector<std::vector<std::string>> rows;
        EXPECT_EQ(Query(sql), 0) << sql << ": " << Error();
        // use_result streams rows from the connection. They must all be fetched or the result
        // freed before the next command, as the out-of-sync checks further down rely on.
        PMYSQL_RES result = api_.mysql_use_result(handle_);
        if (!result)
            return rows;
        const std::uint32_t columns = api_.mysql_num_fields(result);
        while (PMYSQL_ROW row = api_.mysql_fetch_row(result)) {
            std::vector<std::string> values;
            for (std::uint32_t i = 0; i < columns; ++i)
                values.push_back(api_._mysql_fetch_value_is_null(row, i) ? "NULL"
                                                                         : api_._mysql_fetch_value_str(row, i));
            rows.push_back(values);
        }
        // A null row ends both a finished read and a failed one, so errno is checked to tell the
        // two apart.
        EXPECT_EQ(api_.mysql_errno(handle_), 0u) << Error();
        api_.mysql_free_result(result);
        return rows;
    }
    std::string Value(const std::string& sql)
    {
        const auto rows = Rows(sql);
        return rows.empty() || rows[0].empty() ? std::string("<none>") : rows[0][0];
    }
    std::string Error() { return std::to_string(api_.mysql_errno(handle_)) + " " + api_.mysql_error(handle_); }
    std::uint32_t Errno() { return api_.mysql_errno(handle_); }

    TMySQLAPIDirect& Api() { return api_; }
    PMYSQL Handle() { return handle_; }
    // The handle is treated as the session object itself; the tests that reach past the C API go
    // through this cast.
    TMySqlSession& Session() { return *static_cast<TMySqlSession*>(handle_); }

private:
    TMySQLAPIDirect& api_;
    PMYSQL handle_;
};

// A database of its own, dropped at the end.
class LiveScratchDatabase {
public:
    // name_ is declared before admin_, so the unique name exists before the admin connection
    // creates the database.
    explicit LiveScratchDatabase(const TestServer& server) : name_(UniqueName("mg_mysql"))
    {
        admin_.ConnectRoot(server);
        admin_.Exec("CREATE DATABASE " + name_);
    }
    // Query, not Exec, avoids asserting in a destructor, and IF EXISTS tolerates a database that
    // was never created. admin_ is destroyed only after this body runs, so the connection is still
    // open for the DROP.
    ~LiveScratchDatabase() { admin_.Query("DROP DATABASE IF EXISTS " + name_); }
    [[nodiscard]] const std::string& Name() const { return name_; }
    Link& Admin() { return admin_; }

private:
    std::string name_;
    Link admin_;
};

// An account of its own, dropped at the end.
class ScratchUser {
public:
    // admin must outlive the ScratchUser. In the tests, admin is declared first, so it is
    // destroyed last.
    ScratchUser(Link& admin, const std::string& identified) : admin_(admin), name_(UniqueName("mg_user"))
    {
        // identified is appended verbatim; an empty string creates an account with no password.
        admin_.Exec("CREATE USER '" + name_ + "'@'%' " + identified);
    }
    ~ScratchUser() { admin_.Query("DROP USER IF EXISTS '" + name_ + "'@'%'"); }
    [[nodiscard]] const std::string& Name() const { return name_; }

private:
    Link& admin_;
    std::string name_;
};

}  // namespace

// --- Logging in -------------------------------------------------------------------------------

TEST(MySqlLive, NativeEmptyAndWrongPasswords)
{
    MG_REQUIRE_TEST_SERVER(server);
    Link admin;
    admin.ConnectRoot(server);
    ScratchUser native(admin, "IDENTIFIED BY 'n4t1ve pass'");
    ScratchUser empty(admin, "");

    Link withPassword;
    ASSERT_TRUE(withPassword.Connect(server, native.Name(), "n4t1ve pass")) << withPassword.Error();
    // CURRENT_USER reports the matched account, whose host part is the '%' used at creation.
    EXPECT_EQ(withPassword.Value("SELECT CURRENT_USER()"), native.Name() + "@%");

    Link withoutPassword;
    ASSERT_TRUE(withoutPassword.Connect(server, empty.Name(), "")) << withoutPassword.Error();
    EXPECT_EQ(withoutPassword.Value("SELECT 1"), "1");

    Link wrong;
    EXPECT_FALSE(wrong.Connect(server, native.Name(), "not it"));
    // A wrong password fails at login with 1045, and the message names the account.
    EXPECT_EQ(wrong.Errno(), 1045u);
    EXPECT_NE(wrong.Api().mysql_error(wrong.Handle()).find("Access denied for user '" + native.Name() + "'"),
              std::string::npos)
        << wrong.Error();
}

TEST(MySqlLive, OldPasswordsLogInOnlyWithoutSecureAuth)
{
    MG_REQUIRE_TEST_SERVER(server);
    Link admin;
    admin.ConnectRoot(server);
    // The global setting is saved here so it can be restored after the test changes it.
    const std::string secureAuth = admin.Value("SELECT @@GLOBAL.secure_auth");
    // old_passwords applies only while the account is created, so that account gets the old
    // scheme. It is switched back at once so later accounts do not.
    admin.Exec("SET SESSION old_passwords=1");
    ScratchUser old(admin, "IDENTIFIED BY 'old secret'");
    admin.Exec("SET SESSION old_passwords=0");
    EXPECT_EQ(admin.Value("SELECT plugin FROM mysql.user WHERE user='" + old.Name() + "'"), "mysql_old_password");

    admin.Exec("SET GLOBAL secure_auth=0");
    // The connection must allow the old scheme itself: a server asking for
    // it is not enough.
    Link unasked;
    const bool unaskedConnected = unasked.Connect(server, old.Name(), "old secret");
    const std::uint32_t unaskedErrno = unasked.Errno();
    const std::string unaskedError = unasked.Error();
    // The value 0 is passed to MYSQL_SECURE_AUTH so the client permits the old scheme on this
    // handle only.
    int allow = 0;
    Link accepted;
    accepted.Api().mysql_options(accepted.Handle(), MYSQL_SECURE_AUTH, allow);
    const bool connected = accepted.Connect(server, old.Name(), "old secret");
    const std::string acceptedError = accepted.Error();
    Link refusedPassword;
    refusedPassword.Api().mysql_options(refusedPassword.Handle(), MYSQL_SECURE_AUTH, allow);
    const bool wrongAccepted = refusedPassword.Connect(server, old.Name(), "other");
    const std::uint32_t wrongErrno = refusedPassword.Errno();

    admin.Exec("SET GLOBAL secure_auth=1");
    Link refused;
    refused.Api().mysql_options(refused.Handle(), MYSQL_SECURE_AUTH, allow);
    const bool secureConnected = refused.Connect(server, old.Name(), "old secret");
    admin.Exec("SET GLOBAL secure_auth=" + secureAuth);

    // Every outcome was captured in locals before the checks, so the global secure_auth is
    // restored even when an expectation fails.
    EXPECT_FALSE(unaskedConnected);
    EXPECT_EQ(unaskedErrno, 2049u) << unaskedError;
    EXPECT_TRUE(connected) << acceptedError;
    if (connected) {
        EXPECT_EQ(accepted.Value("SELECT 2+2"), "4");
    }
    EXPECT_FALSE(wrongAccepted);
    EXPECT_EQ(wrongErrno, 1045u);
    EXPECT_FALSE(secureConnected);
    EXPECT_EQ(refused.Errno(), 1251u) << refused.Error();
}

TEST(MySqlLive, ARefusedPortRaisesSocketException2003)
{
    MG_REQUIRE_TEST_SERVER(server);
    TestServer closed = server;
    closed.port = 1;  // nothing listens on tcpmux
    Link link;
    try {
        // A refused TCP connect surfaces as a thrown SocketException rather than a false return
        // from Connect.
        link.Connect(closed, server.user, server.password);
        FAIL() << "connected";
    } catch (const SocketException& e) {
        EXPECT_EQ(e.ErrorCode(), 2003);
    }
}

TEST(MySqlLive, ConnectsWithADatabaseAndSelectsAnother)
{
    MG_REQUIRE_TEST_SERVER(server);
    LiveScratchDatabase db(server);
    Link link;
    link.ConnectRoot(server, db.Name());
    EXPECT_EQ(link.Value("SELECT DATABASE()"), db.Name());
    EXPECT_EQ(link.Api().mysql_select_db(link.Handle(), "mysql"), 0);
    EXPECT_EQ(link.Value("SELECT DATABASE()"), "mysql");
    // mysql_select_db returns the error number itself, and errno keeps it.
    EXPECT_EQ(link.Api().mysql_select_db(link.Handle(), "no_such_database_here"), 1049);
    EXPECT_EQ(link.Errno(), 1049u);
    EXPECT_EQ(link.Api().mysql_get_host_info(link.Handle()), server.host + " via TCP/IP");
    EXPECT_NE(link.Api().mysql_get_server_info(link.Handle()).find("MariaDB"), std::string::npos);
    EXPECT_EQ(link.Api().mysql_ping(link.Handle()), 0);
}

// --- Queries and result sets ---------------------------------------------------------------------

TEST(MySqlLive, QueriesResultSetsAndErrors)
{
    MG_REQUIRE_TEST_SERVER(server);
    LiveScratchDatabase db(server);
    Link link;
    link.ConnectRoot(server, db.Name());
    link.Exec("CREATE TABLE t (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, name VARCHAR(40), price DECIMAL(10,2), "
              "born DATE, note MEDIUMTEXT)");
    link.Exec("INSERT INTO t (name, price, born, note) VALUES ('ann', 1.50, '2001-02-03', NULL), "
              "('bob', NULL, NULL, ''), ('\xDCmlaut \xE9t\xE9', 99999999.99, '1999-12-31', REPEAT('x', 70000))");
    TMySQLAPIDirect& api = link.Api();
    // A single multi-row INSERT counts all three rows. The insert id is the first generated id, 1,
    // not the last.
    EXPECT_EQ(api.mysql_affected_rows(link.Handle()), 3);
    EXPECT_EQ(api.mysql_insert_id(link.Handle()), 1);
    EXPECT_EQ(api.mysql_info(link.Handle()), "Records: 3  Duplicates: 0  Warnings: 0");

    const auto rows = link.Rows("SELECT id, name, price, born, note FROM t ORDER BY id");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "ann", "1.50", "2001-02-03", "NULL"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"2", "bob", "NULL", "NULL", ""}));
    EXPECT_EQ(rows[2][1], "\xDCmlaut \xE9t\xE9");  // Windows-1252 text comes back byte for byte
    // A 70000-byte value returns intact, longer than 65535 bytes.
    EXPECT_EQ(rows[2][4], std::string(70000, 'x'));

    ASSERT_EQ(link.Query("SELECT id, name FROM t"), 0);
    PMYSQL_RES result = api.mysql_use_result(link.Handle());
    ASSERT_NE(result, nullptr);
    TMYSQL_FIELD field;
    api._mysql_fetch_field_direct(result, 0, field);
    EXPECT_EQ(field.Name, "id");
    EXPECT_EQ(field.Table, "t");
    EXPECT_EQ(field.FieldType, 3);
    EXPECT_NE(field.Flags & 0x0002, 0u);  // primary key
    // A second use_result while the rows are unread is out of sync.
    EXPECT_EQ(api.mysql_use_result(link.Handle()), nullptr);
    EXPECT_EQ(link.Errno(), 2014u);
    // So is a query; freeing the result drains the rows.
    EXPECT_EQ(link.Query("SELECT 1"), 2014);
    api.mysql_free_result(result);
    EXPECT_EQ(link.Value("SELECT COUNT(*) FROM t"), "3");

    EXPECT_EQ(link.Query("SELEKT 1"), 1064);
    EXPECT_NE(api.mysql_error(link.Handle()).find("You have an error in your SQL syntax"), std::string::npos);
    EXPECT_EQ(link.Query("SELECT * FROM no_such_table"), 1146);
    EXPECT_EQ(api.mysql_error(link.Handle()), "Table '" + db.Name() + ".no_such_table' doesn't exist");
    // After an OK reply there is no result.
    link.Exec("DO 1");
    // A statement with an OK reply and no rows yields no result set, and the connection stays
    // usable.
    EXPECT_EQ(api.mysql_use_result(link.Handle()), nullptr);
    EXPECT_EQ(link.Value("SELECT 'still here'"), "still here");
}

TEST(MySqlLive, AResultReadWholeAndOneRowAtATime)
{
    MG_REQUIRE_TEST_SERVER(server);
    Link link;
    link.ConnectRoot(server);
    TMySqlSession& session = link.Session();
    // This goes through TMySqlSession directly, below the C API.
    session.Query("SELECT seq, seq * 2 FROM mysql.seq_1_to_2500");
    TMySqlResultSet whole(&session);
    // ReadRows pulls every row into memory first, so the session is back to msReady before any
    // Read and Seek can move anywhere.
    whole.ReadRows();
    EXPECT_EQ(whole.GetRowCount(), 2500);
    EXPECT_EQ(session.Status, msReady);
    int count = 0;
    while (TMySqlBinds* binds = whole.Read()) {
        ++count;
        EXPECT_EQ((*binds)[1].GetInt64(), 2 * (*binds)[0].GetInt64());
    }
    EXPECT_EQ(count, 2500);
    // Seek is zero-based, so 2499 is the last row, whose seq is 2500.
    whole.Seek(2499);
    EXPECT_EQ(whole.Read()->Binds[0].GetString(), "2500");

    session.Query("SELECT seq FROM mysql.seq_1_to_2500");
    TMySqlResultSet stream(&session);
    int streamed = 0;
    // Without ReadRows the rows are streamed; the count is known and the session freed only once
    // the last row is read, and Seek then throws.
    while (stream.Read())
        ++streamed;
    EXPECT_EQ(streamed, 2500);
    EXPECT_EQ(stream.GetRowCount(), 2500);
    EXPECT_EQ(session.Status, msReady);
    EXPECT_THROW(stream.Seek(0), NotSupportedException);
}

TEST(MySqlLive, FoundRowsChangesTheAffectedCount)
{
    MG_REQUIRE_TEST_SERVER(server);
    LiveScratchDatabase db(server);
    db.Admin().Exec("CREATE TABLE " + db.Name() + ".t (v INT)");
    db.Admin().Exec("INSERT INTO " + db.Name() + ".t VALUES (1), (1), (2)");
    Link changed;
    changed.ConnectRoot(server, db.Name());
    // Only the row holding 2 actually changes, so the default count is 1. CLIENT_FOUND_ROWS counts
    // all three matched rows.
    changed.Exec("UPDATE t SET v = 1");
    EXPECT_EQ(changed.Api().mysql_affected_rows(changed.Handle()), 1);
    Link found;
    found.ConnectRoot(server, db.Name(), CLIENT_FOUND_ROWS);
    found.Exec("UPDATE t SET v = 1");
    EXPECT_EQ(found.Api().mysql_affected_rows(found.Handle()), 3);
}

TEST(MySqlLive, TheCompressOptionCompresses)
{
    MG_REQUIRE_TEST_SERVER(server);
    Link compressed;
    int unused = 0;
    // The same compression is asked for through an option instead of a connect flag; the integer
    // argument carries no meaning here.
    EXPECT_EQ(compressed.Api().mysql_options(compressed.Handle(), MYSQL_OPT_COMPRESS, unused), 0);
    compressed.ConnectRoot(server);
    EXPECT_TRUE(compressed.Session().Net->Compress);
    EXPECT_EQ(compressed.Rows("SHOW SESSION STATUS LIKE 'Compression'").at(0).at(1), "ON");
    EXPECT_EQ(compressed.Value("SELECT LENGTH(REPEAT('xy', 40000))"), "80000");
}

TEST(MySqlLive, CompressionOnAndOff)
{
    MG_REQUIRE_TEST_SERVER(server);
    Link plain;
    plain.ConnectRoot(server);
    EXPECT_EQ(plain.Rows("SHOW SESSION STATUS LIKE 'Compression'").at(0).at(1), "OFF");

    Link compressed;
    compressed.ConnectRoot(server, "", CLIENT_COMPRESS);
    EXPECT_TRUE(compressed.Session().Net->Compress);
    EXPECT_EQ(compressed.Rows("SHOW SESSION STATUS LIKE 'Compression'").at(0).at(1), "ON");
    // Rows larger than the server's compressed packets, and many small ones.
    const auto big = compressed.Rows("SELECT REPEAT('ab', 60000), seq FROM mysql.seq_1_to_20");
    ASSERT_EQ(big.size(), 20u);
    EXPECT_EQ(big[19][0].size(), 120000u);
    EXPECT_EQ(big[19][1], "20");
    const auto many = compressed.Rows("SELECT seq, CONCAT('row ', seq) FROM mysql.seq_1_to_30000");
    ASSERT_EQ(many.size(), 30000u);
    EXPECT_EQ(many[29999][1], "row 30000");
    // A query larger than one packet buffer goes out compressed too.
    std::string longQuery = "SELECT LENGTH('" + std::string(100000, 'q') + "')";
    EXPECT_EQ(compressed.Value(longQuery), "100000");
}

// --- LOCAL INFILE -----------------------------------------------------------------------------

TEST(MySqlLive, LocalInfileOverSeveralPacketsAndAMissingFile)
{
    MG_REQUIRE_TEST_SERVER(server);
    LiveScratchDatabase db(server);
    TempDir dir;
    const std::string path = dir.File("lines.txt");
    std::string content;
    for (int i = 0; i < 5000; ++i)
        content += std::to_string(i) + "\tline number " + std::to_string(i) + "\n";
    // More than five 8192-byte blocks, so the file is sent over several packets in both modes.
    ASSERT_GT(content.size(), 8192u * 5);
    TempDir::WriteAll(path, content);

    // Each pass opens a new connection, first plain and then with compression, and recreates the
    // table so the counts start from zero.
    for (std::uint32_t flags : {0u, static_cast<std::uint32_t>(CLIENT_COMPRESS)}) {
        SCOPED_TRACE(flags ? "compressed" : "plain");
        Link link;
        link.ConnectRoot(server, db.Name(), flags);
        link.Exec("DROP TABLE IF EXISTS text_lines");
        link.Exec("CREATE TABLE text_lines (n INT, text VARCHAR(40))");
        link.Exec("LOAD DATA LOCAL INFILE '" + path + "' INTO TABLE text_lines");
        EXPECT_EQ(link.Api().mysql_affected_rows(link.Handle()), 5000);
        EXPECT_EQ(link.Value("SELECT COUNT(*) FROM text_lines"), "5000");
        EXPECT_EQ(link.Value("SELECT text FROM text_lines WHERE n = 4999"), "line number 4999");

        const std::string missing = dir.File("missing.txt");
        // A missing local file throws EFOpenError out of Query. The connection stays usable and
        // the table keeps its 5000 rows.
        EXPECT_THROW(link.Query("LOAD DATA LOCAL INFILE '" + missing + "' INTO TABLE text_lines"), EFOpenError);
        EXPECT_EQ(link.Value("SELECT COUNT(*) FROM text_lines"), "5000");
    }
}

// --- Transports and time-outs ---------------------------------------------------------------------

TEST(MySqlLive, ThePipeTransportOverTheServersSocket)
{
    MG_REQUIRE_TEST_SERVER(server);
    if (server.socket.empty())
        GTEST_SKIP() << "the server has no socket";
    // The pipe folder is set to the socket's directory, and the socket's file name becomes the
    // pipe name. The folder is reset before the ASSERT so a failed connect does not leave it set
    // for other tests.
    SetPipeFolder(ExtractFileDir(server.socket));
    Link link;
    int pipe = 0;
    link.Api().mysql_options(link.Handle(), MYSQL_OPT_NAMED_PIPE, pipe);
    const std::string pipeName = ExtractFileName(server.socket);
    const bool connected =
        link.Api().mysql_real_connect(link.Handle(), "LOCALHOST", server.user.c_str(), server.password.c_str(), "", 0,
                                      pipeName.c_str(), 0) != nullptr;
    SetPipeFolder("");
    ASSERT_TRUE(connected) << link.Error();
    EXPECT_EQ(link.Api().mysql_get_host_info(link.Handle()), "LOCALHOST via pipes");
    EXPECT_EQ(link.Value("SELECT @@socket"), server.socket);
    EXPECT_EQ(link.Rows("SELECT seq FROM mysql.seq_1_to_1000").size(), 1000u);
}

TEST(MySqlLive, ACommandTimeOutIsALostConnection)
{
    MG_REQUIRE_TEST_SERVER(server);
    Link link;
    link.ConnectRoot(server);
    // A time-out of 1 is set against a three-second SLEEP, so the read gives up first and reports
    // a lost connection.
    link.Api().SetTimeout(link.Handle(), 1);
    EXPECT_EQ(link.Query("SELECT SLEEP(3)"), 2013);
    EXPECT_EQ(link.Api().mysql_error(link.Handle()), "Lost connection to MySQL server during query");
}

TEST(MySqlLive, KillEndsAnotherConnection)
{
    MG_REQUIRE_TEST_SERVER(server);
    Link victim;
    victim.ConnectRoot(server);
    // The thread id from the handshake matches the server's CONNECTION_ID.
    const std::uint32_t id = victim.Api().mysql_thread_id(victim.Handle());
    EXPECT_EQ(victim.Value("SELECT CONNECTION_ID()"), std::to_string(id));
    Link killer;
    killer.ConnectRoot(server);
    EXPECT_EQ(killer.Api().mysql_kill(killer.Handle(), id), 0) << killer.Error();
    const int result = victim.Query("SELECT 1");
    // After the kill, either 2013 or 1927 is accepted from the next query.
    EXPECT_TRUE(result == 2013 || result == 1927) << victim.Error();
    const int ping = victim.Api().mysql_ping(victim.Handle());
    EXPECT_TRUE(ping == 2013 || ping == 2006) << ping;
    // errno follows the last call, so it equals the code that ping returned.
    EXPECT_EQ(victim.Errno(), static_cast<std::uint32_t>(ping));
}
