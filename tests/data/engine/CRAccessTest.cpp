// The driver interfaces: connection errors and reconnects, numbered
// properties, parameter descriptions, and record sets that execute and
// fetch lazily in blocks (through the in-memory test driver).
#include "tests/data/engine/TestDriver.h"

#include "tests/data/engine/EngineTestSupport.h"

#include "platform/rtl/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// "select n" returns the numbers 1..count with their squares.
TTestResult Numbers(int count)
{
    TTestResult result;
    // n and its square are 4-byte integers and label is text of size 20; tests read field 1, which
    // is n, so field numbers start at 1.
    result.columns = {{"n", dcInt32, 4}, {"square", dcInt32, 4}, {"label", dcExtString, 4, 20}};
    for (int i = 1; i <= count; ++i)
        result.rows.push_back({Variant(i), Variant(i * i), Variant("row " + std::to_string(i))});
    return result;
}

// Sets up a server that answers one SQL text with a given result (60 rows of Numbers by default),
// a connection opened to it, and a record set bound to both but not opened, so each test can set
// properties before Open.
struct TFixture {
    TTestServer server;
    // connection is built from server, so server has to be declared first to be constructed before
    // it.
    TTestConnection connection{server};
    TTestRecordSet records;

    explicit TFixture(const AnsiString& sql = "select n", TTestResult result = Numbers(60))
    {
        server.Add(sql, std::move(result));
        connection.SetConnected(true);
        records.SetConnection(&connection);
        records.SetSQL(sql);
    }

    // The n values of the records walked forward from the current place.
    std::vector<int> WalkForward()
    {
        std::vector<int> values;
        // The record buffer comes from the record set and goes back through FreeRecBuf even if a
        // fetch throws midway, which the fetch-error test relies on.
        std::unique_ptr<void, std::function<void(void*)>> buffer(records.AllocRecBuf(),
                                                                 [this](void* b) { records.FreeRecBuf(b); });
        // EOF is checked after each move and before reading, so the buffer is never read once the
        // walk has passed the last record.
        for (;;) {
            records.GetNextRecord(buffer.get());
            if (records.GetEOF())
                break;
            values.push_back(records.GetFieldAsVariant(1, buffer.get()).AsInteger());
        }
        return values;
    }
};

// Passes only if action throws EAssertionFailed from the CRAccess unit with exactly the given
// text; a normal return is recorded as a failure, and any other exception leaves the helper and
// fails the test.
void ExpectAssertion(const std::function<void()>& action, const std::string& text)
{
    try {
        action();
        ADD_FAILURE() << "no assertion failure: " << text;
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Text(), text);
        EXPECT_EQ(e.Unit(), "CRAccess");
    }
}

// Inclusive list from..to; empty when from > to.
std::vector<int> Range(int from, int to)
{
    std::vector<int> values;
    for (int i = from; i <= to; ++i)
        values.push_back(i);
    return values;
}

}  // namespace

TEST(TCRConnection, TakesItsTimeAndSettings)
{
    // The manual clock, installed for this scope, makes the connection's creation time a known
    // tick count.
    ManualClock clock;
    ScopedClock scoped(clock);
    clock.SetTicks(123456);
    TTestServer server;
    TTestConnection connection(server);
    EXPECT_EQ(connection.ConnectionTime, 123456u);
    EXPECT_FALSE(connection.GetConnected());
    EXPECT_TRUE(connection.IsValid);
    EXPECT_EQ(connection.Pool, nullptr);
    connection.SetUsername("trader");
    connection.SetPassword("secret");
    connection.SetServer("db.example");
    EXPECT_EQ(connection.GetUsername(), "trader");
    EXPECT_EQ(connection.GetServer(), "db.example");
    EXPECT_TRUE(connection.SetProp(prAutoCommit, Variant(true)));
    EXPECT_TRUE(connection.SetProp(prConvertEOL, Variant(true)));
    EXPECT_TRUE(connection.AutoCommit());
    EXPECT_TRUE(connection.ConvertEOL());
    EXPECT_TRUE(connection.IsCaseSensitive());
    Variant value;
    // Refused property numbers raise an assertion whose text is the number itself, as 1234 shows;
    // prAutoCommit can be set but not read through GetProp, so AutoCommit() is the reader.
    ExpectAssertion([&] { connection.SetProp(1234, Variant(1)); }, "1234");
    ExpectAssertion([&] { connection.GetProp(prAutoCommit, value); }, "5");
    connection.SetConnected(true);
    EXPECT_TRUE(connection.GetConnected());
    connection.SetConnected(false);
    // The one disconnect counted comes from this explicit SetConnected(false).
    EXPECT_EQ(server.disconnects, 1);
}

TEST(TCRConnection, ReconnectsWhenTheHandlerAsksToTryAgain)
{
    TTestServer server;
    TTestConnection connection(server);
    connection.SetConnected(true);
    const Exception error("Server has gone away");
    std::vector<std::string> seen;
    // The handler clears fail and asks for a retry; DoError then disconnects and connects again,
    // so the server counts a second connect and one disconnect, and the caller's fail comes back
    // false.
    connection.OnError = [&](const Exception& e, bool& fail, bool& tryAgain) {
        seen.push_back(e.Message());
        fail = false;
        tryAgain = true;
    };
    bool fail = true;
    connection.DoError(error, fail);
    EXPECT_FALSE(fail);
    EXPECT_TRUE(connection.ReconnectSucceeded());
    EXPECT_EQ(server.connects, 2);
    EXPECT_EQ(server.disconnects, 1);
    EXPECT_TRUE(connection.GetConnected());
    EXPECT_FALSE(connection.InProcessError());
    EXPECT_EQ(seen, std::vector<std::string>{"Server has gone away"});
}

TEST(TCRConnection, AFailedReconnectIsReportedAndSwallowed)
{
    TTestServer server;
    TTestConnection connection(server);
    connection.SetConnected(true);
    // tryAgain is set but fail is not cleared; connectError then makes the reconnect itself fail.
    connection.OnError = [](const Exception&, bool&, bool& tryAgain) { tryAgain = true; };
    bool connectedDuringReport = false;
    // The report runs while the connection still counts as connected; its own exception does not
    // leave DoError, and afterwards the connection is closed and fail stays true.
    connection.OnReconnectError = [&] {
        connectedDuringReport = connection.GetConnected();
        throw Exception("the report itself fails");
    };
    server.connectError = "Cannot connect";
    bool fail = true;
    connection.DoError(Exception("lost"), fail);
    EXPECT_TRUE(fail);
    EXPECT_FALSE(connection.ReconnectSucceeded());
    EXPECT_TRUE(connectedDuringReport);
    EXPECT_FALSE(connection.GetConnected());
    EXPECT_FALSE(connection.InProcessError());
}

TEST(TCRConnection, AnErrorDuringTheReconnectStartsNoSecondOne)
{
    TTestServer server;
    TTestConnection connection(server);
    connection.SetConnected(true);
    int handlerCalls = 0;
    // Both the outer error and the one raised inside the reconnect report reach OnError, yet the
    // nested retry starts no further reconnect, as the single disconnect shows.
    connection.OnError = [&](const Exception&, bool&, bool& tryAgain) {
        ++handlerCalls;
        tryAgain = true;
    };
    // The reconnect reports an error of its own through DoError.
    connection.OnReconnectError = [&] {
        bool fail = true;
        connection.DoError(Exception("nested"), fail);
    };
    server.connectError = "down";
    bool fail = true;
    connection.DoError(Exception("lost"), fail);
    EXPECT_EQ(handlerCalls, 2);
    EXPECT_EQ(server.disconnects, 1);  // one reconnect attempt only
}

TEST(TCRConnection, WithoutTryAgainNothingIsReconnected)
{
    TTestServer server;
    TTestConnection connection(server);
    connection.SetConnected(true);
    // With no OnError handler tryAgain stays false, so fail is left true and the server sees only
    // the first connect.
    bool fail = true;
    connection.DoError(Exception("syntax error"), fail);
    EXPECT_TRUE(fail);
    EXPECT_EQ(server.connects, 1);
    EXPECT_FALSE(connection.ReconnectSucceeded());
}

TEST(TParamDesc, TracksNullAndHoldsObjectsByReference)
{
    TParamDesc param;
    // A fresh parameter is null with unknown type; any value that is neither empty nor Null clears
    // null, even 0.
    EXPECT_TRUE(param.GetNull());
    EXPECT_EQ(param.GetDataType(), dcUnknown);
    param.SetValue(Variant(0));
    EXPECT_FALSE(param.GetNull());
    param.SetValue(Variant());
    EXPECT_TRUE(param.GetNull());
    param.SetValue(Variant::Null());
    EXPECT_TRUE(param.GetNull());
    param.SetValue(Variant("x"));
    // SetNull(true) also drops the stored value, leaving it empty rather than just flagged.
    param.SetNull(true);
    EXPECT_TRUE(param.GetNull());
    EXPECT_TRUE(VarIsEmpty(param.GetValue()));
    EXPECT_EQ(param.GetObject(), nullptr);
    auto* blob = new TBlob;
    // The object is held as a by-reference variant, which counts as not null; once a plain value
    // replaces it, GetObject asserts, and the test releases blob itself.
    param.SetObject(blob);
    EXPECT_FALSE(param.GetNull());
    EXPECT_EQ(param.GetValue().VarType(), varByRef);
    EXPECT_EQ(param.GetObject(), blob);
    param.SetValue(Variant(5));
    ExpectAssertion([&] { (void)param.GetObject(); }, "Parameter value is not an object");
    blob->Release();
    param.SetDataType(dcInt32);
    param.SetSize(4);
    param.SetParamType(pdInputOutput);
    // Clear resets the data type but keeps the size and the parameter type.
    param.Clear();
    EXPECT_EQ(param.GetDataType(), dcUnknown);
    EXPECT_EQ(param.GetSize(), 4);
    EXPECT_EQ(param.GetParamType(), pdInputOutput);
}

TEST(TCRCommand, KeepsParametersAndProperties)
{
    TTestCommand command;
    for (const char* name : {"Id", "Name", "Price"})
        command.AddParam()->SetName(name);
    // Lookup by name ignores case ("name", "PRICE"); FindParam returns null for a missing name,
    // while ParamByName asserts.
    EXPECT_EQ(command.GetParamCount(), 3);
    EXPECT_EQ(command.FindParam("name"), command.GetParam(1));
    EXPECT_EQ(command.FindParam("missing"), nullptr);
    EXPECT_EQ(command.Params().ParamByName("PRICE"), command.GetParam(2));
    ExpectAssertion([&] { (void)command.Params().ParamByName("missing"); }, "Parameter not found");
    // Deleting index 0 shifts the rest down; an index out of range raises EListError.
    command.DeleteParam(0);
    EXPECT_EQ(command.GetParam(0)->GetName(), "Name");
    EXPECT_THROW(command.DeleteParam(5), EListError);
    command.ClearParams();
    EXPECT_EQ(command.GetParamCount(), 0);

    Variant value;
    EXPECT_TRUE(command.GetProp(prParamCheck, value));
    EXPECT_FALSE(value.AsBoolean());
    EXPECT_TRUE(command.GetProp(prExecuting, value));
    EXPECT_FALSE(value.AsBoolean());
    EXPECT_TRUE(command.SetProp(prAutoCommit, Variant(true)));
    EXPECT_TRUE(command.AutoCommit());
    EXPECT_TRUE(command.SetProp(prParamCheck, Variant(true)));  // the driver accepts it
    // prExecuting can be read but not set, and the assertion text is again the property number.
    ExpectAssertion([&] { command.SetProp(prExecuting, Variant(true)); }, "24");
    ExpectAssertion([&] { command.GetProp(77, value); }, "77");
}

TEST(TCRRecordSet, OpensWithTheFirstBlockAndFetchesMoreWhileMovingForward)
{
    TFixture f;
    f.records.Open();
    EXPECT_EQ(f.records.CommandType, ctCursor);
    EXPECT_EQ(f.records.Fields().Count(), 3);
    // Open runs the query once and one fetch, which brings the first block of 25 rows.
    EXPECT_EQ(f.records.fetchCalls, 1);
    EXPECT_EQ(f.records.GetRecordCount(), 25);
    EXPECT_EQ(f.server.log, std::vector<std::string>{"select n"});
    f.records.SetToBegin();
    // WalkForward fetches as it runs out of rows in memory; the 60 rows arrive in blocks of 25, 25
    // and 10.
    EXPECT_EQ(f.WalkForward(), Range(1, 60));
    EXPECT_EQ(f.records.GetRecordCount(), 60);
    EXPECT_EQ(f.records.fetchCalls, 4);  // three blocks, then one that brings nothing
    // Back again through the rows in memory.
    void* buffer = f.records.AllocRecBuf();
    // Stepping back from the end stays in memory; record numbers start at 1, so the last row is
    // 60.
    f.records.GetPriorRecord(buffer);
    EXPECT_EQ(f.records.GetFieldAsVariant(1, buffer).AsInteger(), 60);
    EXPECT_EQ(f.records.GetRecordNo(), 60);
    f.records.FreeRecBuf(buffer);
}

TEST(TCRRecordSet, FetchingOnContinuesWithTheFirstRowThatPassesTheFilter)
{
    TFixture f;
    // Only n above 23 that is a multiple of 5 passes; the first block holds 1..25, so 25 is its
    // only match, and reaching 30 takes the second fetch.
    f.records.OnFilterRecord = [](TData* sender, void* recBuf) {
        const int n = sender->GetFieldAsVariant(1, recBuf).AsInteger();
        return n > 23 && n % 5 == 0;
    };
    f.records.Open();
    f.records.SetToBegin();
    void* buffer = f.records.AllocRecBuf();
    f.records.GetNextRecord(buffer);
    EXPECT_EQ(f.records.GetFieldAsVariant(1, buffer).AsInteger(), 25);
    f.records.GetNextRecord(buffer);
    EXPECT_EQ(f.records.GetFieldAsVariant(1, buffer).AsInteger(), 30);  // from the second block
    EXPECT_EQ(f.records.fetchCalls, 2);
    f.records.FreeRecBuf(buffer);
    EXPECT_EQ(f.WalkForward(), (std::vector<int>{35, 40, 45, 50, 55, 60}));
}

TEST(TCRRecordSet, FetchAllReadsEveryRowWhenOpening)
{
    TFixture f;
    // With prFetchAll, Open keeps fetching until a fetch brings nothing: the same four calls as a
    // full walk, all made during Open.
    EXPECT_TRUE(f.records.SetProp(prFetchAll, Variant(true)));
    Variant value;
    EXPECT_TRUE(f.records.GetProp(prFetchAll, value));
    EXPECT_TRUE(value.AsBoolean());
    f.records.Open();
    EXPECT_EQ(f.records.GetRecordCount(), 60);
    EXPECT_EQ(f.records.fetchCalls, 4);
}

TEST(TCRRecordSet, AOneWayRecordSetDropsPassedRowsAndCannotGoBack)
{
    TFixture f;
    // Blocks of 10, one way: after 12 moves the block 11..20 is in memory and the first has been
    // dropped, yet the record count still reports the 20 rows read.
    f.records.SetProp(prUniDirectional, Variant(true));
    f.records.SetProp(prFetchRows, Variant(10));
    f.records.Open();
    f.records.SetToBegin();
    void* buffer = f.records.AllocRecBuf();
    for (int i = 0; i < 12; ++i)
        f.records.GetNextRecord(buffer);
    EXPECT_EQ(f.records.GetFieldAsVariant(1, buffer).AsInteger(), 12);
    EXPECT_EQ(f.records.GetRecordNo(), 12);
    EXPECT_EQ(f.records.GetRecordCount(), 20);  // rows read, though only the current block is kept
    // Moving back is refused: the record set goes straight to BOF with no current item, though row
    // 11 is still in memory.
    f.records.GetPriorRecord(buffer);
    EXPECT_TRUE(f.records.GetBOF());
    EXPECT_EQ(f.records.CurrentItem(), NoItem);
    f.records.FreeRecBuf(buffer);
    // Forward again from the rows still in memory.
    EXPECT_EQ(f.WalkForward(), Range(11, 60));
}

TEST(TCRRecordSet, IndexFieldNamesOnAPartlyReadRecordSetReadEverythingFirst)
{
    TFixture f;
    f.records.Open();
    EXPECT_EQ(f.records.GetRecordCount(), 25);
    // Setting an index on a partly read set first fetches the remaining 35 rows, then orders by
    // square descending, so a walk from the start yields 60 down to 1.
    EXPECT_TRUE(f.records.SetProp(prIndexFieldNames, Variant("square DESC")));
    EXPECT_EQ(f.records.GetRecordCount(), 60);
    f.records.SetToBegin();
    std::vector<int> expected = Range(1, 60);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(f.WalkForward(), expected);
}

TEST(TCRRecordSet, AStatementDescribesNoFieldsAndFetchesNothing)
{
    TTestResult update;
    // A result with an affected-row count and no columns stands for a statement: Open describes no
    // fields, fetches nothing and hands the count to the command.
    update.rowsAffected = 3;
    TFixture f("update t set a = 1", update);
    f.records.Open();
    EXPECT_EQ(f.records.CommandType, ctStatement);
    EXPECT_FALSE(f.records.RowsReturn());
    EXPECT_EQ(f.records.Fields().Count(), 0);
    EXPECT_EQ(f.records.Command().RowsAffected, 3);
    EXPECT_EQ(f.records.GetRecordCount(), 0);
}

TEST(TCRRecordSet, PreparingAQueryDescribesItsFieldsBeforeItRuns)
{
    TFixture f;
    // Prepare describes the fields without sending the query, so the server log stays empty; Close
    // keeps the description while prepared, and UnPrepare drops it.
    f.records.Prepare();
    EXPECT_TRUE(f.records.Prepared());
    EXPECT_TRUE(f.records.Command().GetPrepared());
    EXPECT_EQ(f.records.Fields().Count(), 3);
    EXPECT_TRUE(f.server.log.empty());
    f.records.Open();
    f.records.Close();
    EXPECT_EQ(f.records.Fields().Count(), 3);  // prepared: kept
    f.records.UnPrepare();
    EXPECT_FALSE(f.records.Command().GetPrepared());
    EXPECT_EQ(f.records.Fields().Count(), 0);
}

TEST(TCRRecordSet, ExecutionAndFetchErrorsReachTheCaller)
{
    TTestResult broken = Numbers(10);
    // executeError makes Open fail with the driver's message and leaves the record set inactive.
    broken.executeError = "Table 't' doesn't exist";
    TFixture f("select broken", broken);
    ExpectError([&] { f.records.Open(); }, "Table 't' doesn't exist");
    EXPECT_FALSE(f.records.Active());

    TTestResult lossy = Numbers(60);
    // The first block of 25 arrives whole; the second breaks after 5 more rows, which stay, giving
    // 30.
    lossy.failAfterRows = 30;
    TFixture g("select lossy", lossy);
    g.records.Open();
    g.records.SetToBegin();
    ExpectError([&] { (void)g.WalkForward(); }, "Lost connection during fetch");
    EXPECT_EQ(g.records.GetRecordCount(), 30);  // the rows read before stay

    TFixture h("select n", Numbers(3));
    h.connection.SetConnected(false);
    // Opening on a closed connection fails with the driver's "Not connected" message.
    ExpectError([&] { h.records.Open(); }, "Not connected");
}

TEST(TCRRecordSet, RefilteringBeforeAnyRowWasReadLeavesTheEndOpen)
{
    TTestResult none = Numbers(0);
    TFixture f("select none", none);
    f.records.Open();
    // With no row fetched yet, refiltering keeps EOF false so a later move can still look for
    // rows; once a move has hit the end, refiltering keeps EOF true.
    f.records.SetFilterText("n > 1");
    f.records.FilterUpdated();
    EXPECT_EQ(f.records.GetRecordCount(), 0);
    EXPECT_FALSE(f.records.GetEOF());
    // A null buffer is enough for GetNextRecord to reach the end of an empty result.
    f.records.GetNextRecord(nullptr);
    EXPECT_TRUE(f.records.GetEOF());
    f.records.FilterUpdated();
    EXPECT_TRUE(f.records.GetEOF());  // the end was hit before
}

TEST(TCRRecordSet, ConvertsLineEndsWhenItsConnectionDoes)
{
    TFixture f;
    // The record set follows its connection's prConvertEOL setting and answers false when it has
    // no connection.
    EXPECT_FALSE(f.records.NeedConvertEOL());
    f.connection.SetProp(prConvertEOL, Variant(true));
    EXPECT_TRUE(f.records.NeedConvertEOL());
    TTestRecordSet bare;
    EXPECT_FALSE(bare.NeedConvertEOL());
}

TEST(TCRRecordSet, HandlesItsPropertyNumbers)
{
    TFixture f;
    // Each of these properties is stored in the public field of the same name.
    EXPECT_TRUE(f.records.SetProp(prLongStrings, Variant(false)));
    EXPECT_TRUE(f.records.SetProp(prFlatBuffers, Variant(false)));
    EXPECT_TRUE(f.records.SetProp(prEnableEmptyStrings, Variant(true)));
    EXPECT_FALSE(f.records.LongStrings);
    EXPECT_FALSE(f.records.FlatBuffers);
    EXPECT_TRUE(f.records.EnableEmptyStrings);
    Variant value;
    // Connection properties such as prAutoCommit, and reading prFetchRows, are refused with the
    // property number as text.
    ExpectAssertion([&] { f.records.SetProp(prAutoCommit, Variant(true)); }, "5");
    ExpectAssertion([&] { f.records.GetProp(prFetchRows, value); }, "21");
    // The command is the driver's, made on first need and owned.
    auto* other = new TTestCommand;
    f.records.SetCommand(other);
    // GetCommand returns the command that SetCommand was given.
    EXPECT_EQ(f.records.GetCommand(), other);
}

TEST(TCRRecordSet, ADriverThatFetchesBackwardsReadsBlocksBeforeTheFirstRow)
{
    // A driver that reads the result from its end: its first block is the
    // last rows, and moving back fetches earlier ones. (Record numbers are
    // not kept right by it; only the values are looked at.)
    class TBackwardRecordSet : public TTestRecordSet {
    public:
        // Reporting that it can fetch back makes the record set call Fetch(true) when moving
        // before the first row in memory.
        bool CanFetchBack() const override { return true; }
        // Each call records its direction; next is the highest value not yet produced, starting at
        // 5, and at 0 nothing is left, so Fetch returns false.
        bool Fetch(bool fetchBack) override
        {
            directions.push_back(fetchBack);
            if (next < 1)
                return false;
            // The block holds the two rows before those read so far, in
            // order, and goes in front of them.
            const int count = std::min(2, next);
            // Every block has room for two records even when only one is filled; each record is
            // initialized and its complex fields created before field 1 is set.
            const TBlockHandle block = BlockManager().AllocBlock(2);
            for (int i = 0; i < count; ++i) {
                void* record = BlockManager().GetRecordPtr(BlockManager().ItemOf(block, i));
                InitRecord(record);
                CreateComplexFields(record, true);
                PutFieldAsVariant(1, record, Variant(next - count + 1 + i));
            }
            next -= count;
            // LinkBlockItems links the block as if it were the whole list, so the old ends are
            // saved and the list cleared first; then the new last item is joined to the old first
            // and the old last becomes the list's last again, putting the block in front.
            const TItemHandle oldFirst = firstItem_;
            const TItemHandle oldLast = lastItem_;
            firstItem_ = lastItem_ = NoItem;
            LinkBlockItems(block, count);
            if (oldFirst != NoItem) {
                Header(lastItem_).Next = oldFirst;
                Header(oldFirst).Prev = lastItem_;
                lastItem_ = oldLast;
            }
            return true;
        }
        std::vector<bool> directions;
        int next = 5;
    };
    TTestServer server;
    // The server's result is empty; every row comes from the overridden Fetch.
    server.Add("select n", Numbers(0));
    TTestConnection connection(server);
    connection.SetConnected(true);
    TBackwardRecordSet records;
    records.SetConnection(&connection);
    records.SetSQL("select n");
    records.Open();  // the first fetch reads 5 and 4
    // From the end, each GetPriorRecord past the first row in memory fetches back, so the values
    // come out 5 down to 1, and the final fetch that returns false ends in BOF.
    records.SetToEnd();
    std::vector<int> values;
    void* buffer = records.AllocRecBuf();
    for (;;) {
        records.GetPriorRecord(buffer);
        if (records.GetBOF())
            break;
        values.push_back(records.GetFieldAsVariant(1, buffer).AsInteger());
    }
    records.FreeRecBuf(buffer);
    EXPECT_EQ(values, (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(records.directions, (std::vector<bool>{false, true, true, true}));
}
