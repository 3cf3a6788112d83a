// The connection component over the in-memory test driver: connecting and
// disconnecting with the login values, the events, the login rules,
// transactions, and what a fatal or ordinary server error does.
#include "data/engine/DBAccess.h"

#include "tests/data/engine/TestDAConnection.h"

#include "data/engine/Daconsts.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// `server` is declared first so it exists when `connection` is built from it.
struct ConnectionFixture {
    TTestServer server;
    TTestDAConnection connection{server};
};

}  // namespace

TEST(TCustomDAConnection, ConnectsWithTheLoginValuesAndRunsTheEventsInOrder)
{
    ConnectionFixture f;
    f.connection.SetUsername("trader");
    f.connection.SetPassword("secret");
    f.connection.SetServer("db.local");
    // Each event appends to the connection's own list, so the final check shows all four events in
    // firing order.
    f.connection.BeforeConnect = TNotifyEvent::FromFunction([&](TObject*) { f.connection.events.push_back("before"); });
    f.connection.AfterConnect = TNotifyEvent::FromFunction([&](TObject*) { f.connection.events.push_back("after"); });
    f.connection.BeforeDisconnect =
        TNotifyEvent::FromFunction([&](TObject*) { f.connection.events.push_back("before close"); });
    f.connection.AfterDisconnect =
        TNotifyEvent::FromFunction([&](TObject*) { f.connection.events.push_back("after close"); });

    f.connection.Connect();
    ASSERT_TRUE(f.connection.Connected());
    EXPECT_EQ(f.connection.Driver()->GetUsername(), "trader");
    EXPECT_EQ(f.connection.Driver()->GetPassword(), "secret");
    EXPECT_EQ(f.connection.Driver()->GetServer(), "db.local");
    // AutoCommit is on in the driver by default.
    EXPECT_TRUE(f.connection.Driver()->AutoCommit());

    f.connection.Disconnect();
    EXPECT_FALSE(f.connection.Connected());
    EXPECT_EQ(f.connection.events, (std::vector<std::string>{"before", "after", "before close", "after close"}));
    // One connect reached the server for the whole open and close.
    EXPECT_EQ(f.server.connects, 1);
}

TEST(TCustomDAConnection, SameLoginValueKeepsTheConnectionAndADifferentOneClosesIt)
{
    ConnectionFixture f;
    f.connection.SetUsername("trader");
    f.connection.Connect();
    // Setting the same value keeps the connection open. "Trader" differs only in case, yet it
    // still counts as a change and closes the connection.
    f.connection.SetUsername("trader");
    EXPECT_TRUE(f.connection.Connected());
    f.connection.SetUsername("Trader");
    EXPECT_FALSE(f.connection.Connected());
    EXPECT_EQ(f.connection.Username(), "Trader");
}

TEST(TCustomDAConnection, FailedConnectPassesTheErrorAndStaysClosed)
{
    ConnectionFixture f;
    f.server.connectError = "Access denied";
    EXPECT_THROW(f.connection.Connect(), Exception);
    EXPECT_FALSE(f.connection.Connected());
}

// Each block gets a fresh fixture so no login state carries over. The test driver's dialog answers
// false unless dialogAnswer is set.
TEST(TCustomDAConnection, LoginRulesDecideWhetherTheDialogRuns)
{
    {
        SCOPED_TRACE("no prompt: connects even with an empty password");
        ConnectionFixture f;
        f.connection.Connect();
        EXPECT_EQ(f.connection.dialogRuns, 0);
        EXPECT_TRUE(f.connection.Connected());
    }
    {
        SCOPED_TRACE("prompt answered: the dialog connects");
        ConnectionFixture f;
        f.connection.SetLoginPrompt(true);
        f.connection.dialogAnswer = true;
        f.connection.Connect();
        EXPECT_EQ(f.connection.dialogRuns, 1);
        EXPECT_TRUE(f.connection.Connected());
    }
    {
        SCOPED_TRACE("prompt cancelled at run time: a silent abort");
        ConnectionFixture f;
        f.connection.SetLoginPrompt(true);
        EXPECT_THROW(f.connection.Connect(), EAbort);
        EXPECT_FALSE(f.connection.Connected());
    }
    {
        SCOPED_TRACE("prompt cancelled in design mode: the error text");
        ConnectionFixture f;
        f.connection.SetLoginPrompt(true);
        // In design mode a cancelled prompt becomes an EDatabaseError with text, not the silent
        // EAbort seen at run time.
        f.connection.IncludeState(csDesigning);
        try {
            f.connection.Connect();
            FAIL() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), "Cannot connect to database.");
        }
    }
}

TEST(TCustomDAConnection, TransactionsFollowTheMarkerAndAutoCommit)
{
    ConnectionFixture f;
    try {
        // A transaction needs an open connection.
        f.connection.StartTransaction();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Operation is not allowed when the connection is closed");
    }
    f.connection.Connect();
    f.connection.StartTransaction();
    EXPECT_TRUE(f.connection.InTransaction());
    // Starting a transaction turns the driver's AutoCommit off. Rollback turns it back on.
    EXPECT_FALSE(f.connection.Driver()->AutoCommit());
    try {
        f.connection.StartTransaction();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "User transaction is already in progress.");
    }
    f.connection.Rollback();
    EXPECT_FALSE(f.connection.InTransaction());
    EXPECT_TRUE(f.connection.Driver()->AutoCommit());

    // Commit does not check that a transaction is open.
    f.connection.Commit();
    // The log shows Commit sent to the server even though no transaction was open.
    EXPECT_EQ(f.server.log, (std::vector<std::string>{"start transaction", "rollback", "commit"}));
}

TEST(TCustomDAConnection, DisconnectCommitsAnOpenTransaction)
{
    ConnectionFixture f;
    f.connection.Connect();
    f.connection.StartTransaction();
    f.connection.Disconnect();
    EXPECT_FALSE(f.connection.InTransaction());
    // Closing with a transaction open commits it, and InTransaction is cleared.
    EXPECT_EQ(f.server.log, (std::vector<std::string>{"start transaction", "commit"}));
}

TEST(TCustomDAConnection, AutoCommitAndConvertEOLReachTheDriver)
{
    ConnectionFixture f;
    f.connection.Connect();
    f.connection.SetAutoCommit(false);
    f.connection.SetConvertEOL(true);
    // Both settings reach the live driver at once, without a reconnect.
    EXPECT_FALSE(f.connection.Driver()->AutoCommit());
    EXPECT_TRUE(f.connection.Driver()->ConvertEOL());
}

TEST(TCustomDAConnection, ServerErrorsByKind)
{
    {
        SCOPED_TRACE("ordinary error: reported, still connected");
        ConnectionFixture f;
        f.connection.Connect();
        // The flags are inputs and outputs. Each case sets them to the opposite of what it
        // expects, so the check proves the code wrote them.
        bool fail = true;
        bool reconnect = true;
        int reported = 0;
        f.connection.OnError = TDAConnectionErrorEvent::FromFunction(
            [&](TObject*, const EDAError& e, bool&) { reported += e.ErrorCode() == 1064 ? 1 : 0; });
        f.connection.RaiseServerError(1064, fail, reconnect);
        EXPECT_EQ(reported, 1);
        // An ordinary error such as 1064 clears Reconnect even when it came in true. It leaves
        // Fail set, and the connection stays open.
        EXPECT_FALSE(reconnect);
        EXPECT_TRUE(fail);
        EXPECT_TRUE(f.connection.Connected());
    }
    {
        SCOPED_TRACE("fatal error outside a transaction: the driver reconnects");
        ConnectionFixture f;
        f.connection.Connect();
        bool fail = true;
        bool reconnect = false;
        f.connection.RaiseServerError(kLostLink, fail, reconnect);
        // A lost link outside a transaction asks the driver to reconnect, and the connection
        // counts as connected.
        EXPECT_TRUE(reconnect);
        EXPECT_TRUE(f.connection.Connected());
    }
    {
        SCOPED_TRACE("fatal error inside a transaction: closes quietly");
        ConnectionFixture f;
        f.connection.Connect();
        f.connection.StartTransaction();
        bool fail = true;
        bool reconnect = true;
        f.connection.RaiseServerError(kLostLink, fail, reconnect);
        EXPECT_FALSE(reconnect);
        // Inside a transaction the same error sets Reconnect to false and closes the connection,
        // and InTransaction ends.
        EXPECT_FALSE(f.connection.Connected());
        EXPECT_FALSE(f.connection.InTransaction());
        // The open transaction is neither committed nor rolled back on a lost link.
        EXPECT_EQ(f.server.log, (std::vector<std::string>{"start transaction"}));
    }
    {
        SCOPED_TRACE("OnError clears Fail");
        ConnectionFixture f;
        f.connection.Connect();
        f.connection.OnError =
            TDAConnectionErrorEvent::FromFunction([](TObject*, const EDAError&, bool& fail) { fail = false; });
        bool fail = true;
        bool reconnect = false;
        // The handler's change to Fail reaches the caller's flag.
        f.connection.RaiseServerError(1064, fail, reconnect);
        EXPECT_FALSE(fail);
    }
}

TEST(TCustomDAConnection, SecondErrorWhileDisconnectingDoesNotDisconnectAgain)
{
    ConnectionFixture f;
    f.connection.Connect();
    f.connection.StartTransaction();
    int nested = 0;
    // A second fatal error raised from BeforeDisconnect, while the first one is closing the
    // connection, must not start another close.
    f.connection.BeforeDisconnect = TNotifyEvent::FromFunction([&](TObject*) {
        ++nested;
        bool fail = true;
        bool reconnect = false;
        f.connection.RaiseServerError(kLostLink, fail, reconnect);
    });
    bool fail = true;
    bool reconnect = false;
    f.connection.RaiseServerError(kLostLink, fail, reconnect);
    EXPECT_EQ(nested, 1);
    EXPECT_FALSE(f.connection.Connected());
    // Only one close reached the server, and the nested handler ran only once.
    EXPECT_EQ(f.server.disconnects, 1);
}

TEST(TCustomDAConnection, AssignCopiesTheLoginValuesAndOptions)
{
    ConnectionFixture f;
    TTestServer otherServer;
    TTestDAConnection other(otherServer);
    f.connection.SetUsername("u");
    f.connection.SetPassword("p");
    f.connection.SetServer("s");
    f.connection.SetAutoCommit(false);
    f.connection.PoolingOptions()->MaxPoolSize = 7;
    f.connection.Options()->KeepDesignConnected = false;
    // Assign copies login values, AutoCommit, pooling and options across connections that use
    // different servers.
    other.Assign(&f.connection);
    EXPECT_EQ(other.Username(), "u");
    EXPECT_EQ(other.Password(), "p");
    EXPECT_EQ(other.Server(), "s");
    EXPECT_FALSE(other.AutoCommit());
    EXPECT_EQ(other.PoolingOptions()->MaxPoolSize, 7);
    EXPECT_FALSE(other.Options()->KeepDesignConnected);
}

TEST(TCustomDAConnection, CatalogueListsAreEmptyInTheBase)
{
    ConnectionFixture f;
    TStringList list;
    // The stale entry proves the base clears the list instead of appending to it.
    list.Add("stale");
    f.connection.GetTableNames(list);
    EXPECT_EQ(list.Count(), 0);
}

TEST(SetCursor, CallsTheHookOnlyWhenSet)
{
    // With no hook set, SetCursor does nothing observable.
    SetCursor(1);
    int seen = 0;
    SetCursorProc = [&](int32_t value) { seen = value; };
    SetCursor(-11);
    SetCursorProc = nullptr;
    EXPECT_EQ(seen, -11);
    EXPECT_EQ(MacroChar, '&');
}

TEST(TCustomDAConnection, ClosingEndsDisconnectedWhenAClientFailsFatally)
{
    ConnectionFixture f;
    TObject client;
    int32_t code = kLostLink;
    // The registered client is told of each connect and close. It throws only while closing, with
    // whatever code `code` holds at that moment.
    f.connection.RegisterClient(&client, TConnectChangeEvent::FromFunction([&](TObject*, bool connecting) {
        if (!connecting)
            throw EDAError(code, "lost");
    }));
    f.connection.Connect();
    f.connection.Disconnect();
    // A lost-link error from a client during Disconnect is absorbed, and the connection still ends
    // closed.
    EXPECT_FALSE(f.connection.Connected());

    // An ordinary error of a client reaches the caller.
    code = 1064;
    f.connection.Connect();
    // An ordinary error is rethrown from Disconnect. The client is unregistered before the
    // fixture's connection is destroyed.
    EXPECT_THROW(f.connection.Disconnect(), EDAError);
    f.connection.UnRegisterClient(&client);
}
