// The server data module on the MySQL server: its components, the
// service-wide settings and their "(undefined)" rule, the connection events
// (also against a server that is gone) and the keep-alive check. Each test
// works on private databases made from the test schema.
#include "app/server_DM.h"

#include "app/Deployment.h"
#include "app/ParameterList.h"
#include "app/Utils.h"
#include "data/engine/DBAccess.h"
#include "data/mysql/MyAccess.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Timer.h"
#include "tests/app/LocalStoreFixture.h"
#include "tests/app/RecordingHost.h"
#include "tests/support/CommandDouble.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every event the module logs, as "type location description".
class TEventTrace {
public:
    TEventTrace()
    {
        previous_ =
            SetEventLogSink([this](int type, const AnsiString& location, const AnsiString& description, std::uint8_t) {
                lines.push_back(std::to_string(type) + " " + location + " " + description);
            });
    }
    ~TEventTrace() { SetEventLogSink(std::move(previous_)); }
    TEventTrace(const TEventTrace&) = delete;
    TEventTrace& operator=(const TEventTrace&) = delete;

    std::vector<std::string> lines;

private:
    TEventLogSink previous_;
};

// A server that accepts every connection and closes it at once, without a
// word of the protocol.
class TDeadServer {
public:
    TDeadServer()
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(fd_, 8) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            for (;;) {
                const int client = accept(fd_, nullptr, nullptr);
                if (client < 0)
                    return;
                close(client);
            }
        });
    }
    ~TDeadServer()
    {
        shutdown(fd_, SHUT_RDWR);
        thread_.join();
        close(fd_);
    }
    TDeadServer(const TDeadServer&) = delete;
    TDeadServer& operator=(const TDeadServer&) = delete;

    [[nodiscard]] int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// A module whose connections point at the double's private databases.
class ServerDMDatabaseTest : public TCommandDoubleTest {
protected:
    ServerDMDatabaseTest() : TCommandDoubleTest(false) {}

    void SetUp() override
    {
        TCommandDoubleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        module = std::make_unique<TserverDM>(nullptr);
        module->Host = &host;
        for (TMyConnection* connection : {module->MyConnection, module->patchConnection}) {
            connection->SetServer(Db().host);
            connection->SetPort(Db().port);
            connection->SetUsername(Db().user);
            connection->SetPassword(Db().password);
        }
        module->MyConnection->SetDatabase(Double().SignalDb());
        module->patchConnection->SetDatabase(Double().PatchDb());
    }

    // The rows of one service-wide setting, as "user_id value" texts.
    std::vector<std::string> Rows(const AnsiString& name)
    {
        TMyQuery query(nullptr);
        query.SetConnection(module->MyConnection);
        query.SQL()->SetText("select user_id, resource_value from resource_tbl where resource_name=:name");
        query.ParamByName("name")->SetAsString(name);
        query.Open();
        std::vector<std::string> rows;
        for (; !query.Eof(); query.Next())
            rows.push_back(query.FieldByName("user_id")->AsString() + " " +
                           query.FieldByName("resource_value")->AsString());
        return rows;
    }

    TRecordingHost host;
    std::unique_ptr<TserverDM> module;
};

TEST(TserverDM, ComponentsCarryTheFixedNamesAndTheDeploymentValues)
{
    TserverDM module(nullptr);
    EXPECT_EQ(serverDM, &module);
    EXPECT_EQ(module.MyConnection->Database(), "brantor_signal_db");
    EXPECT_EQ(module.patchConnection->Database(), "brantor_patch_db");
    EXPECT_FALSE(module.MyConnection->LoginPrompt());
    EXPECT_FALSE(module.patchConnection->LoginPrompt());
    EXPECT_FALSE(module.MyConnection->Connected());
    EXPECT_EQ(module.miscQuery->SQL()->Text(), "select * from user_tbl\r\n");
    EXPECT_EQ(module.keepAliveQuery->SQL()->Text(), "select now()\r\n");
    EXPECT_EQ(module.keepAliveQuery->Connection(), module.MyConnection);
    EXPECT_EQ(module.patchQuery->Connection(), module.patchConnection);
    EXPECT_EQ(module.keepAliveTimer->Interval(), 10000u);
    EXPECT_TRUE(module.keepAliveTimer->Enabled());
    EXPECT_EQ(module.ChannelPort, 20000);
    EXPECT_EQ(module.LastNoticeId, -1);
    EXPECT_EQ(module.FindComponent("MyConnection"), module.MyConnection);
    EXPECT_EQ(module.FindComponent("keepAliveTimer"), module.keepAliveTimer);
}

TEST(TserverDM, EveryQueryHasABoundedCommandTimeout)
{
    TserverDM module(nullptr);
    for (TMyQuery* query : {module.miscQuery, module.keepAliveQuery, module.patchQuery}) {
        SCOPED_TRACE(query->Name());
        EXPECT_EQ(query->CommandTimeout(), 30);
    }
}

TEST_F(ServerDMDatabaseTest, BothLinksNameTheirCharacterSetWhenTheyConnect)
{
    module->MyConnection->ExecSQL("SET GLOBAL log_output = 'TABLE'", {});
    module->MyConnection->ExecSQL("SET GLOBAL general_log = 'ON'", {});
    module->MyConnection->Disconnect();
    for (TMyConnection* connection : {module->MyConnection, module->patchConnection}) {
        SCOPED_TRACE(connection->Name());
        connection->Connect();
        EXPECT_EQ(connection->GetCharset(), "latin1");
        TMyQuery log(nullptr);
        log.SetConnection(connection);
        log.SQL()->SetText("SELECT COUNT(*) AS n FROM mysql.general_log WHERE thread_id = CONNECTION_ID() "
                           "AND argument = 'SET NAMES latin1'");
        log.Open();
        EXPECT_EQ(log.FieldByName("n")->AsInteger(), 1);
    }
}

TEST_F(ServerDMDatabaseTest, SettingsFollowTheUndefinedRule)
{
    EXPECT_EQ(module->GetServerResource("mg_setting"), "(undefined)");
    EXPECT_TRUE(module->SetServerResource("mg_setting", "1"));
    EXPECT_EQ(Rows("mg_setting"), std::vector<std::string>{"-1 1"});
    // The second write updates the row and its date.
    module->MyConnection->ExecSQL(
        "update resource_tbl set creation_date='2001-01-01 00:00:00' where resource_name='mg_setting'", {});
    EXPECT_TRUE(module->SetServerResource("mg_setting", "0"));
    EXPECT_EQ(Rows("mg_setting"), std::vector<std::string>{"-1 0"});
    EXPECT_EQ(module->GetServerResource("mg_setting"), "0");
    TMyQuery query(nullptr);
    query.SetConnection(module->MyConnection);
    query.SQL()->SetText("select year(creation_date) as y from resource_tbl where resource_name='mg_setting'");
    query.Open();
    EXPECT_GT(query.FieldByName("y")->AsInteger(), 2001);
    // A user's own row of the same name is not a service-wide setting.
    module->MyConnection->ExecSQL(
        "insert into resource_tbl set user_id=7, resource_name='mg_personal', resource_value='x'", {});
    EXPECT_EQ(module->GetServerResource("mg_personal"), "(undefined)");
}

// A setting is written by its name, whatever the server's table allows: on
// one that lets a name have several rows (left by an earlier fault) a write
// sets them all and adds none, so every reader gets what was saved; a value
// that reads "(undefined)" is a value like any other.
TEST_F(ServerDMDatabaseTest, AWriteSetsEveryRowOfItsNameAndAddsNone)
{
    module->MyConnection->ExecSQL("alter table resource_tbl drop index resource_tbl_name", {});
    module->MyConnection->ExecSQL("insert into resource_tbl set user_id=-1, resource_name='greeting_message', "
                                  "resource_value='(undefined)'",
                                  {});
    for (const char* value : {"(undefined)", "Hello", "Hello"}) {
        SCOPED_TRACE(value);
        EXPECT_TRUE(module->SetServerResource("greeting_message", value));
        EXPECT_EQ(Rows("greeting_message"),
                  (std::vector<std::string>{std::string("-1 ") + value, std::string("-1 ") + value}));
    }
    EXPECT_TRUE(module->SetServerResource("mg_new", "(undefined)"));
    EXPECT_TRUE(module->SetServerResource("mg_new", "set"));
    EXPECT_EQ(Rows("mg_new"), std::vector<std::string>{"-1 set"});
}

// The rows an update matched, changed or not, on the module's link: the
// server's own count (the link asks for found rows), which the held saves
// of the editors and the settings' writes go by, whatever language the
// server words its notes in.
TEST_F(ServerDMDatabaseTest, AnUpdateCountsTheRowsItMatchedThoughItChangesNothing)
{
    struct Case {
        const char* sql;
        int matched;
    };
    const Case cases[] = {
        {"update resource_tbl set resource_value=resource_value where resource_name='trading_status'", 1},
        {"update resource_tbl set resource_value='1' where resource_name='trading_status'", 1},
        {"update resource_tbl set creation_date=creation_date where user_id=-1", 2},
        {"update resource_tbl set resource_value='x' where resource_name='no such setting'", 0},
    };
    module->MyConnection->Connect();
    module->MyConnection->ExecSQL("set lc_messages='de_DE'", {});
    for (const Case& c : cases) {
        module->miscQuery->Close();
        module->miscQuery->SQL()->SetText(c.sql);
        module->miscQuery->Execute();
        EXPECT_EQ(module->miscQuery->RowsAffected(), c.matched) << c.sql;
    }
    EXPECT_TRUE(module->SetServerResource("trading_status", "1"));
    EXPECT_EQ(Rows("trading_status"), std::vector<std::string>{"-1 1"});
}

TEST_F(ServerDMDatabaseTest, AwkwardTextsSurviveAWriteAndARead)
{
    struct TCase {
        const char* name;
        const char* value;
    };
    const TCase cases[] = {
        {"double quotes", "say \"hello\""},
        {"apostrophes", "it's Bob's"},
        {"ampersands", "a & b && c"},
        {"line breaks", "line one\r\nline two\r\n"},
        {"backslashes", "C:\\path\\n\\"},
        // Backslashes before quotes and before each other are kept: what
        // the server holds is read back as stored.
        {"backslash double quote", "say \\\"hi\\\""},
        {"backslash apostrophe", "it\\'s"},
        {"double backslash", "a\\\\b"},
        {"trailing backslash", "ends\\"},
        {"everything", "\\\"x\\' & \r\n\\\\ \\"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(module->SetServerResource("greeting_message", c.value));
        EXPECT_EQ(module->GetServerResource("greeting_message"), c.value);
    }
    EXPECT_EQ(Rows("greeting_message").size(), 1u);
    // A backslash before a quote cannot end the literal early.
    EXPECT_TRUE(module->SetServerResource("greeting_message", "\\\"; drop table resource_tbl; --"));
    EXPECT_EQ(Rows("greeting_message").size(), 1u);
    // A name that escaping changes is found again by its second write.
    EXPECT_TRUE(module->SetServerResource("it's \"odd\"", "1"));
    EXPECT_TRUE(module->SetServerResource("it's \"odd\"", "2"));
    EXPECT_EQ(Rows("it's \"odd\""), std::vector<std::string>{"-1 2"});
}

TEST_F(ServerDMDatabaseTest, ConnectingIsLogged)
{
    TEventTrace trace;
    module->MyConnection->Connect();
    EXPECT_EQ(trace.lines, std::vector<std::string>{"2 TserverDM::MyConnectionAfterConnect(1324) MSSQL Server "
                                                    "Connection Successfully Connected."});
    // The patch connection has no events.
    module->patchConnection->Connect();
    EXPECT_EQ(trace.lines.size(), 1u);
}

TEST_F(ServerDMDatabaseTest, AnErrorReconnectsOnceAndLogsBoth)
{
    module->MyConnection->Connect();
    TEventTrace trace;
    bool fail = true;
    module->MyConnectionError(module->MyConnection, EDAError(2006, "gone"), fail);
    EXPECT_TRUE(module->MyConnection->Connected());
    EXPECT_EQ(trace.lines, (std::vector<std::string>{
                               "4 TserverDM::MyConnectionError(1331) MSSQL Server Connection Error.",
                               "2 TserverDM::MyConnectionAfterConnect(1324) MSSQL Server Connection Successfully "
                               "Connected."}));
}

const std::vector<std::string> kFailedReconnect = {
    "4 TserverDM::MyConnectionError(1331) MSSQL Server Connection Error.",
    "4 TserverDM::MyConnectionError(1331) MSSQL Server Connection Error.",
    "4 TserverDM::MyConnectionError(1340) MSSQL Server - Failed on attempting to reconnect!"};

TEST_F(ServerDMDatabaseTest, ADeadServerEndsTheReconnectAfterOneTry)
{
    TDeadServer dead;
    module->MyConnection->SetPort(dead.Port());
    module->MyConnection->SetConnectionTimeout(5);
    TEventTrace trace;
    // The error of the first connect starts one reconnect; the reconnect's
    // own error is logged but starts no further one, and the first error
    // reaches the caller.
    EXPECT_THROW(module->MyConnection->Connect(), EDAError);
    EXPECT_FALSE(module->MyConnection->Connected());
    EXPECT_EQ(trace.lines, kFailedReconnect);
    // The guard is down again: the next error reconnects again.
    trace.lines.clear();
    EXPECT_THROW(module->MyConnection->Connect(), EDAError);
    EXPECT_EQ(trace.lines, kFailedReconnect);
}

TEST_F(ServerDMDatabaseTest, ARefusingServerEndsTheReconnectAfterOneTry)
{
    module->MyConnection->SetPassword("not the password");
    TEventTrace trace;
    EXPECT_THROW(module->MyConnection->Connect(), EDAError);
    EXPECT_EQ(trace.lines, kFailedReconnect);
}

TEST_F(ServerDMDatabaseTest, ConnectionEventsBecomeRowsOfTheLocalLog)
{
    TLocalStoreFixture local;
    module->MyConnection->SetPassword("not the password");
    EXPECT_THROW(module->MyConnection->Connect(), EDAError);
    module->MyConnection->SetPassword(Db().password);
    module->MyConnection->Connect();
    TQuery log(nullptr);
    log.SetDatabaseName("local_db");
    log.SQL()->SetText("select event_type, location from log_tbl order by log_id");
    log.Open();
    std::vector<std::string> rows;
    for (; !log.Eof(); log.Next())
        rows.push_back(log.FieldByName("event_type")->AsString() + " " + log.FieldByName("location")->AsString());
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "4 TserverDM::MyConnectionError(1331)", "4 TserverDM::MyConnectionError(1331)",
                        "4 TserverDM::MyConnectionError(1340)", "2 TserverDM::MyConnectionAfterConnect(1324)"}));
}

TEST_F(ServerDMDatabaseTest, ARefusedConnectIsTheCallersAlone)
{
    // No server on the port: the transport's error is no server error, so
    // the connection's error event does not run.
    module->MyConnection->SetPort(DeadPort());
    TEventTrace trace;
    EXPECT_THROW(module->MyConnection->Connect(), Exception);
    EXPECT_TRUE(trace.lines.empty());
}

TEST_F(ServerDMDatabaseTest, CheckConnectionPingsAndShowsTheTime)
{
    TEventTrace trace;
    module->CheckConnection();
    EXPECT_TRUE(module->keepAliveQuery->Active());
    ASSERT_EQ(host.Count("ping "), 1u);
    EXPECT_GT(host.calls.back().size(), 5u);
    EXPECT_EQ(trace.lines.size(), 1u);  // the connect
}

TEST_F(ServerDMDatabaseTest, AFailedCheckIsLoggedAndTheReconnectErrorReachesTheCaller)
{
    TDeadServer dead;
    module->MyConnection->SetPort(dead.Port());
    TEventTrace trace;
    EXPECT_THROW(module->CheckConnection(), EDAError);
    EXPECT_EQ(host.Count("ping "), 0u);
    ASSERT_GE(trace.lines.size(), 4u);
    EXPECT_EQ(trace.lines[3], "4 TserverDM::CheckConnection(1301) Keep alive timer failed - PING caused an assert.");
}

TEST_F(ServerDMDatabaseTest, TheTimerChecksOnlyForAnAdministratorWithTheSocketChannel)
{
    struct TCase {
        const char* name;
        int userType;
        bool socket;
        std::size_t pings;
    };
    const TCase cases[] = {
        {"member", 0, true, 0},
        {"administrator without the channel", 1, false, 0},
        {"administrator with the channel", 1, true, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        host.calls.clear();
        host.userType = c.userType;
        module->SocketConnected = c.socket;
        module->keepAliveTimerTimer(module->keepAliveTimer);
        EXPECT_EQ(host.Count("ping "), c.pings);
        EXPECT_TRUE(module->keepAliveTimer->Enabled());
    }
}

// What the module writes is what the command server hands out: the settings
// reply carries the stored texts, and UnescapeStoredText gives back what was set.
TEST_F(ServerDMDatabaseTest, TheServerHandsOutTheSettingsAsWritten)
{
    const AnsiString greeting = "Welcome & \"good\" luck\r\nit's Monday";
    EXPECT_TRUE(module->SetServerResource("trading_status", "1"));
    EXPECT_TRUE(module->SetServerResource("greeting_message", greeting));

    std::vector<AnsiString> replies;
    module->ReplyHandlers["GET-SYSTEM-SETTINGS"] = [&](const AnsiString&, const AnsiString& value) {
        replies.push_back(value);
    };
    module->ReplyHandlers["LOGIN"] = [](const AnsiString&, const AnsiString&) {};
    module->Endpoint = Server().HostText() + kCommandPath;
    module->PostCommand(module->Endpoint,
                        "command=login&username=testadmin&session_id=1-2-3-4&password=adminpass1&reconnect_flag=0");
    module->PostCommand(module->Endpoint, "command=get-system-settings&username=testadmin&session_id=1-2-3-4");
    ASSERT_EQ(replies.size(), 1u);
    AnsiString status;
    AnsiString message;
    EXPECT_EQ(GetParameter(replies[0], "trading_status", status), 0);
    EXPECT_EQ(GetParameter(replies[0], "greeting_message", message), 0);
    EXPECT_EQ(status, "1");
    EXPECT_EQ(UnescapeStoredText(message), greeting);
}

}  // namespace
