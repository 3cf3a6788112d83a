// The SQL monitor: the texts it sends to its sinks for connects,
// transactions, statements with parameters and errors, and which sinks hear
// what. The outside programs are absent; fakes stand in for them.
#include "data/engine/DASQLMonitor.h"

#include "tests/data/engine/TestDAConnection.h"

#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The test connection is pointed at this class through StaticClass, and GetMonitor finds the live
// monitor by the same class.
class TTestSQLMonitor : public TCustomDASQLMonitor {
    MG_CLASS(TTestSQLMonitor, TCustomDASQLMonitor)
    explicit TTestSQLMonitor(TComponent* owner) : TCustomDASQLMonitor(owner) {}
};

// Records every statement text sent to the client, in order, so a test can compare the whole
// sequence.
class TFakeSQLMonitorClient : public ISQLMonitorClient {
public:
    void AddStatement(const AnsiString& text) override { statements.push_back(text); }
    std::vector<std::string> statements;
};

// A before-event gets a fresh id from ++lastID, so the first is 1. Every other trace point returns
// the MessageID it was given. A test can therefore see whether the after-event carries back the id
// handed out before it.
class TFakeDBMonitor : public IDBMonitor {
public:
    int32_t OnEvent(const TDBMonitorEvent& event) override
    {
        events.push_back(event);
        return event.TracePoint == tpBeforeEvent ? ++lastID : event.MessageID;
    }
    void SetCaption(const AnsiString& value) override { caption = value; }
    AnsiString GetVersion() override { return "1"; }
    std::vector<TDBMonitorEvent> events;
    AnsiString caption;
    int32_t lastID = 0;
};

// The user name and server make up the "trader@db" part of the monitor's texts. OnSQL collects
// every text the monitor reports, in order.
struct MonitorFixture {
    TTestServer server;
    TTestDAConnection connection{server};
    TTestSQLMonitor monitor{nullptr};
    std::vector<std::string> onSQL;

    MonitorFixture()
    {
        connection.monitorClass = TTestSQLMonitor::StaticClass();
        connection.SetUsername("trader");
        connection.SetServer("db");
        monitor.OnSQL = TOnSQLEvent::FromFunction(
            [this](TObject*, const AnsiString& text, TDATraceFlag) { onSQL.push_back(text); });
    }
};

}  // namespace

TEST(TCustomDASQLMonitor, OnSQLHearsConnectTransactionsAndStatements)
{
    MonitorFixture f;
    TTestResult done;
    // The result is registered under the text with a `?` marker, because the :id parameter reaches
    // the driver as a marker.
    f.server.Add("delete from t where id = ?", done);
    f.connection.Connect();
    f.connection.StartTransaction();
    f.connection.Commit();
    TCustomDASQL sql(nullptr);
    sql.SetConnection(&f.connection);
    sql.SQL()->SetText("delete from t where id = :id");
    sql.ParamByName("id")->SetAsInteger(5);
    sql.ParamByName("id")->SetParamType(ptInput);
    sql.Execute();
    // The statement is detached before the connection disconnects and before `sql` is destroyed.
    sql.SetConnection(nullptr);
    f.connection.Disconnect();
    // A statement's text is the executed text, then one line per parameter:
    // name(type,direction)=value, a space and CRLF. Here that is ":id(Integer,IN)=5 ".
    EXPECT_EQ(f.onSQL, (std::vector<std::string>{"Connect: trader@db", "Start: trader@db", "Commit: trader@db",
                                                 "delete from t where id = ?\r\n:id(Integer,IN)=5 \r\n",
                                                 "Disconnect: trader@db"}));
}

TEST(TCustomDASQLMonitor, SinksFollowOptionsAndTraceFlags)
{
    MonitorFixture f;
    TFakeSQLMonitorClient client;
    TFakeDBMonitor db;
    f.monitor.SetSQLMonitorClient(&client);
    f.monitor.SetDBMonitor(&db);
    // Attaching a DB monitor sets its caption.
    EXPECT_EQ(db.caption, "DataAccess");
    // Only connect and error texts pass the trace flags, so Start and Rollback never reach the
    // client.
    f.monitor.TraceFlags = TDATraceFlags{tfConnect, tfError};
    f.connection.Connect();
    bool fail = true;
    bool reconnect = false;
    f.connection.RaiseServerError(1064, fail, reconnect);
    f.connection.StartTransaction();
    f.connection.Rollback();
    EXPECT_EQ(client.statements, (std::vector<std::string>{"Connect: trader@db", "Error: server error"}));
    ASSERT_GE(db.events.size(), 2u);
    EXPECT_EQ(db.events[0].EventType, etConnect);
    EXPECT_EQ(db.events[0].Description, "Username=trader\r\nServer=db");
    // The id the monitor gave before the event comes back after it.
    EXPECT_EQ(db.events[1].TracePoint, tpAfterEvent);
    // The before-event is sent with id 0. The id 1 the fake returned comes back on the
    // after-event.
    EXPECT_EQ(db.events[0].MessageID, 0);
    EXPECT_EQ(db.events[1].MessageID, 1);

    client.statements.clear();
    // With only these two options set, the disconnect text does not reach the client.
    f.monitor.SetOptions(TMonitorOptions{moDialog, moCustom});
    f.connection.Disconnect();
    EXPECT_TRUE(client.statements.empty());
}

TEST(TCustomDASQLMonitor, HandledNamesAndParameterTexts)
{
    MonitorFixture f;
    f.monitor.SetOptions(TMonitorOptions{moHandled});
    f.connection.SetName("Conn");
    TCustomDASQL sql(nullptr);
    sql.SetName("Cmd");
    sql.SetConnection(&f.connection);
    // The handle has the form " [Cmd$…; Conn$…] ". The parts after each $ are not checked, only
    // the start, the separator and the end.
    const AnsiString handle = f.monitor.GetCompHandle(&sql);
    EXPECT_EQ(handle.substr(0, 6), " [Cmd$");
    EXPECT_NE(handle.find("; Conn$"), AnsiString::npos);
    EXPECT_EQ(handle.substr(handle.size() - 2), "] ");

    sql.SQL()->SetText("select :s, :n, :b, :d");
    sql.ParamByName("s")->SetAsString("ab");
    sql.ParamByName("b")->SetAsBlob("xyz");
    sql.ParamByName("d")->SetParamType(ptOutput);
    // Each parameter line shows what is known. A string gets its length, String[2]. A null is
    // <NULL>. A blob gets its size, <BLOB:3>. An output parameter is marked OUT without a type.
    EXPECT_EQ(f.monitor.ParamsText(sql.Params()),
              ":s(String[2])='ab' \r\n:n=<NULL> \r\n:b(Blob)=<BLOB:3> \r\n:d(OUT)=<NULL> \r\n");
    sql.SetConnection(nullptr);
}

TEST(TCustomDASQLMonitor, TheBaseClassAndInactiveMonitorsHearNothing)
{
    MonitorFixture f;
    TCustomDASQLMonitor base(nullptr);
    // The base class is never found as a monitor, even with an instance alive.
    EXPECT_EQ(TCustomDASQLMonitor::GetMonitor(TCustomDASQLMonitor::StaticClass()), nullptr);
    // An inactive monitor is not found and hears nothing of the connect. Reactivating makes it
    // found again.
    f.monitor.SetActive(false);
    EXPECT_EQ(TCustomDASQLMonitor::GetMonitor(TTestSQLMonitor::StaticClass()), nullptr);
    f.connection.Connect();
    EXPECT_TRUE(f.onSQL.empty());
    f.monitor.SetActive(true);
    EXPECT_EQ(TCustomDASQLMonitor::GetMonitor(TTestSQLMonitor::StaticClass()), &f.monitor);
}
