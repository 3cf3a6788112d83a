// The SQL dataset over the test driver: opening and fetching, executing,
// parameters and macros of the dataset, the fetch settings, the final text
// with a filter and master/detail conditions, and refreshing.
#include "data/engine/DBAccess.h"

#include "tests/data/engine/TestDAConnection.h"
#include "tests/data/engine/TestDADataSet.h"

#include "platform/db/DataSource.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Field.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Builds rows in kPeople's column order with ids 1..count and names "p<id>". For example,
// People(3) gives (1,"p1"), (2,"p2"), (3,"p3").
TTestResult People(int count)
{
    TTestResult result;
    result.columns = kPeople;
    for (int i = 1; i <= count; ++i)
        result.rows.push_back({Variant(i), Variant(AnsiString("p") + std::to_string(i))});
    return result;
}

struct DataSetFixture {
    TTestServer server;
    TTestDAConnection connection{server};
    TTestDADataSet dataSet;

    // The destructor body detaches the dataset before any member is destroyed.
    DataSetFixture() { dataSet.SetConnection(&connection); }
    ~DataSetFixture() { dataSet.SetConnection(nullptr); }
};

// Walks from the first row to Eof, so the current row ends past the last one. Callers check the
// current row before calling this.
std::vector<std::string> Names(TDataSet& dataSet)
{
    std::vector<std::string> names;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        names.push_back(dataSet.FieldByName("name")->AsString());
    return names;
}

}  // namespace

TEST(TCustomDADataSet, OpensAndFetchesTheRowsOfItsStatement)
{
    DataSetFixture f;
    f.server.Add("select * from people", People(30));
    f.dataSet.SQL()->SetText("select * from people");
    // With 10 rows per fetch, opening reads 10 of the 30 rows. Walking to the end reads the rest.
    f.dataSet.SetFetchRows(10);
    f.dataSet.Open();
    EXPECT_TRUE(f.dataSet.Active());
    EXPECT_TRUE(f.connection.Connected());
    // A select reports -1 rows affected.
    EXPECT_EQ(f.dataSet.RowsAffected(), -1);
    EXPECT_EQ(f.dataSet.FieldByName("name")->AsString(), "p1");
    auto* recordSet = dynamic_cast<TTestRecordSet*>(f.dataSet.IRecordSet());
    ASSERT_NE(recordSet, nullptr);
    EXPECT_EQ(recordSet->rowsRead, 10);
    EXPECT_EQ(Names(f.dataSet).size(), 30u);
    EXPECT_EQ(recordSet->rowsRead, 30);
    // Fetching further rows does not run the statement again.
    EXPECT_EQ(f.server.log, (std::vector<std::string>{"select * from people"}));
}

TEST(TCustomDADataSet, FetchAllReadsEveryRowAtOpen)
{
    DataSetFixture f;
    f.server.Add("select * from people", People(60));
    f.dataSet.SQL()->SetText("select * from people");
    f.dataSet.SetFetchAll(true);
    f.dataSet.Open();
    // FetchAll reads all 60 rows at open, where FetchRows alone would read only the first batch.
    EXPECT_EQ(dynamic_cast<TTestRecordSet*>(f.dataSet.IRecordSet())->rowsRead, 60);
    EXPECT_EQ(f.dataSet.RecordCount(), 60);
}

TEST(TCustomDADataSet, WithoutAConnectionOpeningFails)
{
    TTestDADataSet dataSet;
    dataSet.SQL()->SetText("select 1");
    try {
        dataSet.Open();
        FAIL() << "opened without a connection";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(AnsiString(e.Message()), "Connection is not defined.");
    }
}

TEST(TCustomDADataSet, ExecuteOpensASelectAndRunsAnythingElse)
{
    DataSetFixture f;
    f.server.Add("select * from people", People(2));
    f.server.Add("insert into people values (3, 'c')", Statement(1));
    // A statement that is not a select runs without opening the dataset and reports its row count.
    f.dataSet.SQL()->SetText("insert into people values (3, 'c')");
    f.dataSet.Execute();
    EXPECT_FALSE(f.dataSet.Active());
    EXPECT_EQ(f.dataSet.RowsAffected(), 1);

    f.dataSet.SQL()->SetText("select * from people");
    f.dataSet.Execute();
    EXPECT_TRUE(f.dataSet.Active());
    EXPECT_EQ(f.dataSet.RowsAffected(), -1);
    EXPECT_EQ(Names(f.dataSet), (std::vector<std::string>{"p1", "p2"}));
    // The select ran once: opening took the result Execute had.
    EXPECT_EQ(f.server.log, (std::vector<std::string>{"insert into people values (3, 'c')", "select * from people"}));
}

// The bounds 10000 and 1 are allowed, while 0 and 10001 are rejected with the range message.
TEST(TCustomDADataSet, FetchRowsMustBeOneToTenThousand)
{
    DataSetFixture f;
    f.dataSet.SetFetchRows(10000);
    EXPECT_EQ(f.dataSet.FetchRows(), 10000);
    for (int bad : {0, 10001}) {
        SCOPED_TRACE(bad);
        try {
            f.dataSet.SetFetchRows(bad);
            FAIL() << "accepted";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(AnsiString(e.Message()), "FetchRows must be 1..10000.");
        }
    }
    f.server.Add("select * from people", People(1));
    f.dataSet.SQL()->SetText("select * from people");
    f.dataSet.Open();
    // The current value again does nothing, even while open.
    f.dataSet.SetFetchRows(10000);
    EXPECT_THROW(f.dataSet.SetFetchRows(5), EDatabaseError);
}

TEST(TCustomDADataSet, ParametersReachTheDriverAsMarkers)
{
    DataSetFixture f;
    // The :id and :name markers reach the driver as ?, and the values are passed in their order in
    // the text: 7, then "x".
    f.server.Add("select * from people where id = ? and name <> ?", People(1));
    f.dataSet.SQL()->SetText("select * from people where id = :id and name <> :name");
    ASSERT_EQ(f.dataSet.ParamCount(), 2);
    f.dataSet.ParamByName("id")->SetAsInteger(7);
    f.dataSet.ParamByName("name")->SetAsString("x");
    f.dataSet.Open();
    ASSERT_EQ(f.server.params.size(), 1u);
    EXPECT_EQ(f.server.params[0], (std::vector<Variant>{Variant(7), Variant(AnsiString("x"))}));
}

TEST(TCustomDADataSet, MacrosAreExpandedInTheExecutedText)
{
    DataSetFixture f;
    f.server.Add("select * from people order by name", People(1));
    f.server.Add("select * from people", People(1));
    f.dataSet.SQL()->SetText("select * from people &order");
    ASSERT_EQ(f.dataSet.MacroCount(), 1);
    // The macro is written with MacroChar '&' and replaced by its value in FinalSQL.
    f.dataSet.MacroByName("order")->SetValue("order by name");
    EXPECT_EQ(f.dataSet.FinalSQL(), "select * from people order by name");
    f.dataSet.Open();
    f.dataSet.Close();
    f.dataSet.MacroByName("order")->SetActive(false);
    // A deactivated macro expands to nothing, leaving the space that stood before it.
    EXPECT_EQ(f.dataSet.FinalSQL(), "select * from people ");
}

TEST(TCustomDADataSet, MacrosOfTheUpdateStatementsAreFoundToo)
{
    DataSetFixture f;
    f.dataSet.SQL()->SetText("select * from &tab");
    f.dataSet.SQLUpdate()->SetText("update &tab set name = :name where &key");
    EXPECT_NE(f.dataSet.FindMacro("tab"), nullptr);
    EXPECT_NE(f.dataSet.FindMacro("key"), nullptr);
    // The macros of SQLUpdate are found too. `tab` occurs in both texts but counts once, so there
    // are 2 macros.
    EXPECT_EQ(f.dataSet.MacroCount(), 2);
}

TEST(TCustomDADataSet, SettingAnUnusedMacroOnAnOpenDatasetLeavesItsText)
{
    DataSetFixture f;
    f.server.Add("select * from people", People(1));
    f.dataSet.SQL()->SetText("select * from people");
    f.dataSet.SQLUpdate()->SetText("update people set x = 1 where &cond");
    f.dataSet.Open();
    // The macro occurs only in SQLUpdate, so setting it changes nothing in the select and does not
    // close the dataset.
    f.dataSet.MacroByName("cond")->SetValue("id = 1");
    EXPECT_TRUE(f.dataSet.Active());
    EXPECT_EQ(f.dataSet.FinalSQL(), "select * from people");
}

TEST(TCustomDADataSet, FinalTextCarriesTheFilterCondition)
{
    DataSetFixture f;
    f.dataSet.SQL()->SetText("SELECT * FROM people ORDER BY name");
    f.dataSet.SetFilterSQL("  id > 2 ");
    // The filter is stored trimmed.
    EXPECT_EQ(f.dataSet.FilterSQL(), "id > 2");
    // The condition is placed before ORDER BY, as CRLF "WHERE" and the condition followed by a
    // space. Together with the space before ORDER BY, that gives the double space.
    EXPECT_EQ(f.dataSet.FinalSQL(), "SELECT * FROM people\r\nWHERE id > 2  ORDER BY name");
}

TEST(TCustomDADataSet, ChangingTheFilterReopensAnOpenDataset)
{
    DataSetFixture f;
    f.server.Add("SELECT * FROM people", People(3));
    f.server.Add("SELECT * FROM people\r\nWHERE id > 1 ", People(2));
    f.dataSet.SQL()->SetText("SELECT * FROM people");
    f.dataSet.Open();
    // Changing the filter on an open dataset runs the filtered text, and the dataset stays active.
    f.dataSet.SetFilterSQL("id > 1");
    EXPECT_TRUE(f.dataSet.Active());
    EXPECT_EQ(f.server.log.back(), "SELECT * FROM people\r\nWHERE id > 1 ");
}

TEST(TCustomDADataSet, DetailFollowsItsMasterThroughParameters)
{
    DataSetFixture f;
    f.server.Add("SELECT * FROM people", People(3));
    TTestResult orders;
    // The orders result has no rows; only its columns matter for the parameters and the Append.
    orders.columns = {{"person", dcInt32, 4}, {"item", dcString, 21, 20}};
    f.server.Add("SELECT * FROM orders\r\nWHERE person = ? ", orders);
    f.dataSet.SQL()->SetText("SELECT * FROM people");
    TDataSource source(nullptr);
    source.SetDataSet(&f.dataSet);

    TTestDADataSet detail;
    detail.SetConnection(&f.connection);
    detail.SQL()->SetText("SELECT * FROM orders");
    detail.SetMasterSource(&source);
    detail.SetMasterFields("id");
    detail.SetDetailFields("person");
    // The detail condition compares the detail field with a parameter named after the master
    // field, so the one parameter is "id".
    EXPECT_EQ(detail.FinalSQL(), "SELECT * FROM orders\r\nWHERE person = ? ");
    ASSERT_EQ(detail.ParamCount(), 1);
    EXPECT_EQ(detail.Params()->Items(0)->Name(), "id");

    f.dataSet.Open();
    detail.Open();
    // The detail reads with the master's current id: 1 after opening, and 2 after the master moves
    // on.
    EXPECT_EQ(f.server.params.back(), (std::vector<Variant>{Variant(1)}));
    f.dataSet.Next();
    EXPECT_EQ(f.server.params.back(), (std::vector<Variant>{Variant(2)}));
    EXPECT_EQ(detail.RowsAffected(), -1);

    // A new detail row takes the master's key.
    detail.Append();
    // A new detail row takes the master's current id, 2, in its detail field.
    EXPECT_EQ(detail.FieldByName("person")->AsInteger(), 2);
    detail.Cancel();
    detail.Close();
    detail.SetConnection(nullptr);
}

TEST(TCustomDADataSet, MasterConditionsQuoteNamesWithQuoteNamesOn)
{
    DataSetFixture f;
    TDataSource source(nullptr);
    source.SetDataSet(&f.dataSet);
    TTestDADataSet detail;
    detail.Options()->QuoteNames = true;
    detail.SQL()->SetText("SELECT * FROM orders WHERE a = 1");
    detail.SetMasterSource(&source);
    detail.SetMasterFields("id;kind");
    detail.SetDetailFields("person;type");
    // An existing WHERE is put in parentheses and joined with AND. Each pair is written as detail
    // = :master, and pairs are joined with "and".
    EXPECT_EQ(detail.GetFinalSQL(), "SELECT * FROM orders WHERE (a = 1) AND `person` = :`id` and `type` = :`kind` ");
    // In FinalSQL the quoted :`id`-style parameters become ? markers, and the parameter names are
    // kept without quotes.
    EXPECT_EQ(detail.FinalSQL(), "SELECT * FROM orders WHERE (a = 1) AND `person` = ? and `type` = ? ");
    EXPECT_EQ(detail.Params()->Items(0)->Name(), "id");
    EXPECT_EQ(detail.Params()->Items(1)->Name(), "kind");
}

TEST(TCustomDADataSet, QuotedNamesDoubleTheClosingQuoteInside)
{
    TTestDADataSet dataSet;
    // With QuoteNames off, a name comes back as given.
    EXPECT_EQ(dataSet.QuoteName("a`b"), "a`b");
    dataSet.Options()->QuoteNames = true;
    EXPECT_EQ(dataSet.QuoteName("plain"), "`plain`");
    // With QuoteNames on, the name is put in backquotes and each backquote inside is doubled: a`b
    // becomes `a``b`. The whole text therefore stays one quoted name.
    EXPECT_EQ(dataSet.QuoteName("a`b"), "`a``b`");
    EXPECT_EQ(dataSet.QuoteName("t` UNION SELECT 1 -- "), "`t`` UNION SELECT 1 -- `");
}

TEST(TCustomDADataSet, AddWhereKeepsTheFirstSavedText)
{
    DataSetFixture f;
    f.dataSet.SQL()->SetText("SELECT * FROM t");
    f.dataSet.AddWhere("a = 1");
    // AddWhere adds a WHERE with the condition to the text.
    EXPECT_EQ(Trim(f.dataSet.SQL()->Text()), "SELECT * FROM t\r\nWHERE a = 1");
    f.dataSet.AddWhere("b = 2");
    EXPECT_TRUE(f.dataSet.SQLSaved());
    // RestoreSQL returns the text from before the first AddWhere. A later AddWhere does not
    // replace what was saved.
    f.dataSet.RestoreSQL();
    EXPECT_EQ(Trim(f.dataSet.SQL()->Text()), "SELECT * FROM t");
}

TEST(TCustomDADataSet, RefreshKeepsTheCurrentRowByItsKey)
{
    DataSetFixture f;
    f.server.Add("select * from people", People(5));
    f.dataSet.SQL()->SetText("select * from people");
    f.dataSet.Open();
    f.dataSet.Next();
    f.dataSet.Next();
    ASSERT_EQ(f.dataSet.FieldByName("id")->AsInteger(), 3);
    // Refresh runs the statement a second time and goes back to the row with id 3.
    f.dataSet.Refresh();
    EXPECT_EQ(f.dataSet.FieldByName("id")->AsInteger(), 3);
    EXPECT_EQ(f.dataSet.RowsAffected(), -1);
    EXPECT_EQ(f.server.log.size(), 2u);
}

TEST(TCustomDADataSet, ADisconnectClosesTheDataset)
{
    DataSetFixture f;
    f.server.Add("select * from people", People(1));
    f.dataSet.SQL()->SetText("select * from people");
    f.dataSet.Open();
    // Closing the connection closes a dataset that does not keep its rows. Opening it again
    // connects again.
    f.connection.Disconnect();
    EXPECT_FALSE(f.dataSet.Active());
    f.dataSet.Open();
    EXPECT_TRUE(f.dataSet.Active());
}

TEST(TCustomDADataSet, ADatasetItsLostLinkClosedIsOpenedAgainByTheNextRefresh)
{
    DataSetFixture f;
    f.server.Add("select * from people", People(3));
    f.dataSet.SQL()->SetText("select * from people");
    f.dataSet.Open();
    f.dataSet.Next();
    // The link is lost and stays away for a while: the connection closes,
    // and with it the dataset.
    f.connection.StartTransaction();
    bool fail = true;
    bool reconnect = true;
    f.connection.RaiseServerError(kLostLink, fail, reconnect);
    ASSERT_FALSE(f.connection.Connected());
    EXPECT_FALSE(f.dataSet.Active());
    f.server.connectError = "Can't connect to the server";
    // A refresh while the server is away reports that, and the next one
    // still tries.
    ExpectError([&] { f.dataSet.Refresh(); }, "Can't connect to the server");
    EXPECT_FALSE(f.dataSet.Active());
    f.server.connectError = "";
    f.dataSet.Refresh();
    EXPECT_TRUE(f.dataSet.Active());
    EXPECT_TRUE(f.connection.Connected());
    EXPECT_EQ(Names(f.dataSet), (std::vector<std::string>{"p1", "p2", "p3"}));
    // From then on a refresh is an ordinary one.
    f.dataSet.Refresh();
    EXPECT_EQ(f.dataSet.RecordCount(), 3);
}

// A dataset that keeps its rows, the server failing one read of it in each
// way: it stays open on the rows it showed, on the row it was on, with its
// statement; the next read once the server answers shows the rows read then.
TEST(TCustomDADataSet, ADatasetThatKeepsItsRowsStandsOnThemWhenAReadFails)
{
    // "some" keeps only ids above 2. So after a new statement the row with id 2 is gone, and the
    // current row is the first one, id 3. A refresh keeps id 2, which is still present.
    const AnsiString all = "select * from people";
    const AnsiString some = "select * from people where id > 2";
    const TTestResult above2 = Rows({{Variant(3), Variant(AnsiString("p3"))},
                                     {Variant(4), Variant(AnsiString("p4"))},
                                     {Variant(5), Variant(AnsiString("p5"))}});
    const struct {
        const char* name;
        // The read that fails, the statement it runs, and what stops it.
        std::function<void(TTestDADataSet&)> read;
        AnsiString statement;
        AnsiString error;
        int32_t code;
        bool serverAway;
        // What the statement gives once the server answers, and the row
        // the read then leaves current.
        TTestResult answer;
        std::vector<std::string> shown;
        int current;
    } cases[] = {
        {"a refresh the server refuses",
         [](TTestDADataSet& d) { d.ReadAgain(); },
         all,
         "Query execution was interrupted",
         0,
         false,
         People(4),
         {"p1", "p2", "p3", "p4"},
         2},
        {"a refresh that loses the link, the server away",
         [](TTestDADataSet& d) { d.ReadAgain(); },
         all,
         "Lost connection",
         kLostLink,
         true,
         People(4),
         {"p1", "p2", "p3", "p4"},
         2},
        {"a new statement the server refuses",
         [&](TTestDADataSet& d) { d.ReadAgain(some); },
         some,
         "Query execution was interrupted",
         0,
         false,
         above2,
         {"p3", "p4", "p5"},
         3},
        {"a new statement that loses the link, the server away",
         [&](TTestDADataSet& d) { d.ReadAgain(some); },
         some,
         "Lost connection",
         kLostLink,
         true,
         above2,
         {"p3", "p4", "p5"},
         3},
    };
    // Each case starts fresh: the dataset keeps its rows, reads all 3 at once, and stands on id 2.
    // `reads` records the count before the failing read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataSetFixture f;
        f.server.Add(all, People(3));
        f.dataSet.SetKeepsRows(true);
        f.dataSet.SetFetchAll(true);
        f.dataSet.ReadAgain(all);
        f.dataSet.Next();
        const uint32_t reads = f.dataSet.Reads();
        EXPECT_FALSE(f.dataSet.RowsKept());

        TTestResult failing = c.answer;
        failing.executeError = c.error;
        failing.executeErrorCode = c.code;
        // The failing result is registered for the statement the read runs. With the server away,
        // the lost link cannot be remade, so the connection stays closed.
        f.server.Add(c.statement, failing);
        if (c.serverAway)
            f.server.connectError = "Can't connect to the server";
        ExpectError([&] { c.read(f.dataSet); }, std::string(c.error));
        EXPECT_EQ(f.connection.Connected(), !c.serverAway);
        ASSERT_TRUE(f.dataSet.Active());
        EXPECT_TRUE(f.dataSet.RowsKept());
        EXPECT_EQ(f.dataSet.Reads(), reads);
        // After the failure the dataset is still on id 2, with its old rows and its old text, even
        // when the read tried a new statement.
        EXPECT_EQ(f.dataSet.FieldByName("id")->AsInteger(), 2);
        EXPECT_EQ(Trim(f.dataSet.SQL()->Text()), all);
        EXPECT_EQ(Names(f.dataSet), (std::vector<std::string>{"p1", "p2", "p3"}));

        // The server answers again, with a row more.
        f.server.connectError = "";
        // The same statement is registered again without the error, and the test expects the next
        // read to get this answer.
        f.server.Add(c.statement, c.answer);
        // Locate puts the dataset back on id 2, because Names moved it past the last row.
        ASSERT_TRUE(f.dataSet.Locate("id", Variant(2), {}));
        c.read(f.dataSet);
        EXPECT_TRUE(f.connection.Connected());
        EXPECT_FALSE(f.dataSet.RowsKept());
        EXPECT_EQ(f.dataSet.Reads(), reads + 1);
        EXPECT_EQ(Trim(f.dataSet.SQL()->Text()), c.statement);
        EXPECT_EQ(f.dataSet.FieldByName("id")->AsInteger(), c.current);
        EXPECT_EQ(Names(f.dataSet), c.shown);
    }
}

// A dataset that keeps its rows, with every row read, stays open on them as
// its connection closes (a link lost elsewhere, a disconnect); one still
// fetching, or being edited, closes as any other, and so does one that does
// not keep its rows.
TEST(TCustomDADataSet, ADatasetThatKeepsItsRowsStaysOnThemAsItsConnectionCloses)
{
    const struct {
        const char* name;
        bool keeps;
        bool fetchAll;
        bool editing;
        std::function<void(TTestDAConnection&)> close;
        bool stays;
    } cases[] = {
        {"a link lost elsewhere", true, true, false,
         [](TTestDAConnection& connection) {
             connection.StartTransaction();
             bool fail = true;
             bool reconnect = true;
             connection.RaiseServerError(kLostLink, fail, reconnect);
         },
         true},
        {"a disconnect", true, true, false, [](TTestDAConnection& connection) { connection.Disconnect(); }, true},
        {"rows still to fetch", true, false, false, [](TTestDAConnection& connection) { connection.Disconnect(); },
         false},
        {"a row being edited", true, true, true, [](TTestDAConnection& connection) { connection.Disconnect(); }, false},
        {"not keeping its rows", false, true, false, [](TTestDAConnection& connection) { connection.Disconnect(); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataSetFixture f;
        f.server.Add("select * from people", People(30));
        f.dataSet.SQL()->SetText("select * from people");
        // With 30 rows and 10 rows per fetch, a dataset without FetchAll still has rows to fetch
        // when the connection closes. That is one of the cases that closes.
        f.dataSet.SetKeepsRows(c.keeps);
        f.dataSet.SetFetchAll(c.fetchAll);
        f.dataSet.SetFetchRows(10);
        f.dataSet.Open();
        f.dataSet.Next();
        if (c.editing)
            f.dataSet.Edit();
        c.close(f.connection);
        ASSERT_FALSE(f.connection.Connected());
        // Whether the dataset stays open and whether it reports kept rows must agree in every
        // case.
        EXPECT_EQ(f.dataSet.Active(), c.stays);
        EXPECT_EQ(f.dataSet.RowsKept(), c.stays);
        if (!c.stays)
            continue;
        EXPECT_EQ(f.dataSet.FieldByName("id")->AsInteger(), 2);
        EXPECT_EQ(f.dataSet.RecordCount(), 30);
        EXPECT_EQ(Names(f.dataSet).size(), 30U);
        // A read while the server is away says so; the rows stay.
        f.server.connectError = "Can't connect to the server";
        // A read while the server is away fails with the connect error, and all 30 kept rows stay.
        ExpectError([&] { f.dataSet.ReadAgain(); }, "Can't connect to the server");
        EXPECT_TRUE(f.dataSet.RowsKept());
        EXPECT_EQ(f.dataSet.RecordCount(), 30);
        // Once it answers, the next read makes the link again.
        f.server.connectError = "";
        f.server.Add("select * from people", People(31));
        // This read connects again and shows the 31 rows the server now returns, and the rows are
        // no longer just kept.
        f.dataSet.ReadAgain();
        EXPECT_TRUE(f.connection.Connected());
        EXPECT_FALSE(f.dataSet.RowsKept());
        EXPECT_EQ(f.dataSet.RecordCount(), 31);
        // Closed by its user, it stays closed.
        f.dataSet.Close();
        f.connection.Disconnect();
        EXPECT_FALSE(f.dataSet.Active());
    }
}

// Without keeping its rows, a dataset reads a new statement as it always
// did: closed, the statement set, opened; a read that fails leaves it
// closed.
TEST(TCustomDADataSet, ReadAgainOfANewStatementClosesADatasetThatDoesNotKeepItsRows)
{
    DataSetFixture f;
    f.server.Add("select * from people", People(3));
    TTestResult refused = People(2);
    refused.executeError = "refused";
    f.server.Add("select * from people where id > 1", refused);
    f.dataSet.ReadAgain("select * from people");
    EXPECT_EQ(f.dataSet.Reads(), 1U);
    // The failed read leaves the dataset closed, with the new text in SQL. A dataset that keeps
    // its rows would put the old text back.
    ExpectError([&] { f.dataSet.ReadAgain("select * from people where id > 1"); }, "refused");
    EXPECT_FALSE(f.dataSet.Active());
    EXPECT_FALSE(f.dataSet.RowsKept());
    EXPECT_EQ(Trim(f.dataSet.SQL()->Text()), "select * from people where id > 1");
}

TEST(TCustomDADataSet, ADatasetItsUserClosedStaysClosedOnRefresh)
{
    const struct {
        const char* name;
        bool openedBefore;
        bool closeAfterTheLink;
    } cases[] = {
        {"closed by its user", true, false},
        {"never opened", false, false},
        {"closed by the link, then by its user", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataSetFixture f;
        f.server.Add("select * from people", People(3));
        f.dataSet.SQL()->SetText("select * from people");
        f.dataSet.SetName("people");
        if (c.openedBefore) {
            f.dataSet.Open();
            if (!c.closeAfterTheLink)
                f.dataSet.Close();
        }
        f.connection.Disconnect();
        if (c.closeAfterTheLink)
            f.dataSet.Close();
        // A refresh of a dataset its user closed, or never opened, fails with the closed-dataset
        // message prefixed by its name. This holds even after the link had closed it first.
        ExpectError([&] { f.dataSet.Refresh(); }, "people: Cannot perform this operation on a closed dataset");
        EXPECT_FALSE(f.dataSet.Active());
    }
}

TEST(TCustomDADataSet, GetCurrentKeysGivesTheKeyFieldsAndValues)
{
    DataSetFixture f;
    f.server.Add("select * from people", People(2));
    f.dataSet.SQL()->SetText("select * from people");
    f.dataSet.Open();
    // Last moves to the row with id 2, and the keys give the field name "id" and that value.
    f.dataSet.Last();
    AnsiString keys;
    Variant values;
    f.dataSet.GetCurrentKeys(keys, values);
    EXPECT_EQ(keys, "id");
    EXPECT_EQ(values, Variant(2));
}

TEST(TCustomDADataSet, BlobsOfTheCurrentRowAndTheirLineEnds)
{
    DataSetFixture f;
    f.server.Add("select * from docs",
                 Rows({{Variant(1), S("line1\nline2")}},
                      {{"id", dcInt32, 4, 0, 0, false, false, false, true}, {"body", dcMemo, 4}}));
    f.dataSet.SQL()->SetText("select * from docs");
    f.dataSet.Open();
    // GetBlob returns the memo as stored, with its single LF.
    EXPECT_EQ(f.dataSet.GetBlob("body")->GetAsString(), "line1\nline2");
    try {
        (void)f.dataSet.GetFieldObject("id");
        FAIL() << "an integer has no object";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(AnsiString(e.Message()), "Field is not BLOB.");
    }
    // With ConvertEOL on, a blob stream read turns LF into CRLF.
    f.connection.SetConvertEOL(true);
    std::unique_ptr<TStream> stream = f.dataSet.CreateBlobStream(f.dataSet.FieldByName("body"), bmRead);
    // The buffer is sized from the stream, so the read fills it exactly.
    AnsiString text(static_cast<size_t>(stream->Size()), '\0');
    stream->Read(text.data(), stream->Size());
    EXPECT_EQ(text, "line1\r\nline2");
}

TEST(TCustomDADataSet, ProviderCallsRunStatementsAndTransactions)
{
    DataSetFixture f;
    f.connection.Connect();
    EXPECT_TRUE(f.dataSet.PSIsSQLBased());
    EXPECT_EQ(f.dataSet.PSGetQuoteChar(), "\"");
    f.dataSet.PSStartTransaction();
    EXPECT_TRUE(f.dataSet.PSInTransaction());
    // PSEndTransaction(false) rolls back, as the server log shows.
    f.dataSet.PSEndTransaction(false);
    EXPECT_FALSE(f.dataSet.PSInTransaction());
    EXPECT_EQ(f.server.log, (std::vector<std::string>{"start transaction", "rollback"}));
    f.dataSet.PSSetCommandText("select * from people");
    EXPECT_EQ(f.dataSet.FinalSQL(), "select * from people");
    // PSGetParams returns the dataset's own Params object.
    EXPECT_EQ(f.dataSet.PSGetParams(), f.dataSet.Params());
}

TEST(TCustomDADataSet, AssignCopiesTextParametersAndSettings)
{
    DataSetFixture f;
    f.dataSet.SQL()->SetText("SELECT * FROM people WHERE id = :id");
    f.dataSet.SQLUpdate()->SetText("update people set name = :name");
    f.dataSet.ParamByName("id")->SetAsInteger(4);
    f.dataSet.SetFilterSQL("name <> ''");
    f.dataSet.SetFetchRows(7);
    f.dataSet.SetRefreshOptions({roAfterInsert});
    TTestDADataSet copy;
    copy.Assign(&f.dataSet);
    // Assign also copies the connection, so the copy is detached before it is destroyed, as the
    // fixture does for its own dataset.
    EXPECT_EQ(copy.Connection(), &f.connection);
    EXPECT_EQ(copy.SQL()->Text(), f.dataSet.SQL()->Text());
    EXPECT_EQ(copy.SQLUpdate()->Text(), f.dataSet.SQLUpdate()->Text());
    EXPECT_EQ(copy.ParamByName("id")->AsInteger(), 4);
    EXPECT_EQ(copy.FilterSQL(), "name <> ''");
    EXPECT_EQ(copy.FinalSQL(), f.dataSet.FinalSQL());
    EXPECT_EQ(copy.FetchRows(), 7);
    EXPECT_TRUE(copy.RefreshOptions().Contains(roAfterInsert));
    copy.SetConnection(nullptr);
}
