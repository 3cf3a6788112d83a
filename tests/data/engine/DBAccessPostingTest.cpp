// Posting edits through statements: the statements and parameter values the
// driver receives for insert, update and delete, the row-count checks, the
// row refresh and the two whole-dataset refresh modes, the optimistic check,
// the update SQL component, and the WHERE insertion.
#include "data/engine/DBAccess.h"

#include "tests/data/engine/TestDAConnection.h"
#include "tests/data/engine/TestDADataSet.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/Field.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives each test a test server, a connection bound to it, and a dataset on that connection whose
// select text the server answers with the given rows. Statements the dataset sends are checked
// against the server's log and its last parameter list, so a statement a test expects to run is
// added to the server first, written with ? markers where the named parameters stood.
struct PostingFixture {
    TTestServer server;
    TTestDAConnection connection{server};
    TTestDADataSet dataSet;

    // The default rows are ids 1 and 2 with names a and b; after Open the current row is id 1,
    // which the edit, refresh and check tests rely on.
    explicit PostingFixture(std::vector<std::vector<Variant>> rows = {{Variant(1), S("a")}, {Variant(2), S("b")}})
    {
        server.Add("select * from people", Rows(rows));
        dataSet.SetConnection(&connection);
        dataSet.SQL()->SetText("select * from people");
    }
    // The destructor body runs before any member is destroyed, so the dataset drops its connection
    // while the connection and the server still exist.
    ~PostingFixture() { dataSet.SetConnection(nullptr); }

    // The statements run after the dataset's own select.
    std::vector<std::string> Posted() const { return {server.log.begin() + 1, server.log.end()}; }
};

// Walks from First until Eof, so it leaves the dataset past its last row; any call made after it
// starts from there.
std::vector<int> Ids(TDataSet& dataSet)
{
    std::vector<int> ids;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        ids.push_back(dataSet.FieldByName("id")->AsInteger());
    return ids;
}

// Turns the outcome into one string so cases can compare it: the message of an Exception, or the
// literal 'no error' when the action returns. Exceptions of other types still propagate.
template <class F>
std::string ErrorOf(F&& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "no error";
}

}  // namespace

// The named markers :id and :name reach the driver as ?, and their values follow in marker order,
// 3 then c. RowsAffected reports the 1 from the server's answer, and the appended row lands after
// ids 1 and 2.
TEST(TCustomDADataSetPosting, InsertRunsTheInsertStatementWithTheNewValues)
{
    PostingFixture f;
    f.server.Add("insert into people (id, name) values (?, ?)", Statement(1));
    f.dataSet.SQLInsert()->SetText("insert into people (id, name) values (:id, :name)");
    f.dataSet.Open();
    f.dataSet.Append();
    f.dataSet.FieldByName("id")->SetAsInteger(3);
    f.dataSet.FieldByName("name")->SetAsString("c");
    f.dataSet.Post();
    EXPECT_EQ(f.Posted(), (std::vector<std::string>{"insert into people (id, name) values (?, ?)"}));
    EXPECT_EQ(f.server.params.back(), (std::vector<Variant>{Variant(3), S("c")}));
    EXPECT_EQ(f.dataSet.RowsAffected(), 1);
    EXPECT_EQ(Ids(f.dataSet), (std::vector<int>{1, 2, 3}));
}

// :old_id takes the row's value from before the edit: id goes from 1 to 10, so the parameters are
// 10, z, 1.
TEST(TCustomDADataSetPosting, UpdateTakesOldValuesThroughTheOldPrefix)
{
    PostingFixture f;
    f.server.Add("update people set id = ?, name = ? where id = ?", Statement(1));
    f.dataSet.SQLUpdate()->SetText("update people set id = :id, name = :name where id = :old_id");
    f.dataSet.Open();
    f.dataSet.Edit();
    f.dataSet.FieldByName("id")->SetAsInteger(10);
    f.dataSet.FieldByName("name")->SetAsString("z");
    f.dataSet.Post();
    EXPECT_EQ(f.Posted(), (std::vector<std::string>{"update people set id = ?, name = ? where id = ?"}));
    EXPECT_EQ(f.server.params.back(), (std::vector<Variant>{Variant(10), S("z"), Variant(1)}));
}

// Here the row has a real column OLD_ID, and :old_id binds to it by name instead of taking the old
// value of id: the edited 78 is sent, not the 77 read from the server nor id 1.
TEST(TCustomDADataSetPosting, AFieldNamedWithTheOldPrefixGivesItsCurrentValue)
{
    std::vector<FieldSpec> columns = kPeople;
    columns.push_back({"OLD_ID", dcInt32, 4});
    PostingFixture f;
    // Adding the select text again before Open makes the server answer with this three-column row.
    f.server.Add("select * from people", Rows({{Variant(1), S("a"), Variant(77)}}, columns));
    f.server.Add("update people set name = ? where id = ?", Statement(1));
    f.dataSet.SQLUpdate()->SetText("update people set name = :name where id = :old_id");
    f.dataSet.Open();
    f.dataSet.Edit();
    f.dataSet.FieldByName("OLD_ID")->SetAsInteger(78);
    f.dataSet.Post();
    EXPECT_EQ(f.server.params.back(), (std::vector<Variant>{S("a"), Variant(78)}));
}

// :1 names the first field, id; Next moves to id 2, so 2 is bound and only row 1 remains.
TEST(TCustomDADataSetPosting, NumberedParametersNameFieldsByNumber)
{
    PostingFixture f;
    f.server.Add("delete from people where id = ?", Statement(1));
    f.dataSet.SQLDelete()->SetText("delete from people where id = :1");
    f.dataSet.Open();
    f.dataSet.Next();
    f.dataSet.Delete();
    EXPECT_EQ(f.server.params.back(), (std::vector<Variant>{Variant(2)}));
    EXPECT_EQ(Ids(f.dataSet), (std::vector<int>{1}));
}

// StrictUpdate turns a row count of 0 or 2 into an error carrying that count. A count of -1
// passes, and with StrictUpdate off even 0 passes.
TEST(TCustomDADataSetPosting, RowCountsOtherThanOneFailUnderStrictUpdate)
{
    struct Case {
        const char* name;
        int32_t rows;
        bool strict;
        const char* error;
    };
    const Case cases[] = {
        {"none", 0, true, "Update failed. Found 0 records."},
        {"two", 2, true, "Update failed. Found 2 records."},
        {"one", 1, true, "no error"},
        {"unknown count", -1, true, "no error"},
        {"none, not strict", 0, false, "no error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PostingFixture f;
        f.server.Add("update people set name = ? where id = ?", Statement(c.rows));
        f.dataSet.SQLUpdate()->SetText("update people set name = :name where id = :old_id");
        f.dataSet.Options()->StrictUpdate = c.strict;
        f.dataSet.Open();
        f.dataSet.Edit();
        f.dataSet.FieldByName("name")->SetAsString("z");
        EXPECT_EQ(ErrorOf([&] { f.dataSet.Post(); }), c.error);
        // A refused Post leaves the dataset in edit mode with the new value, and Cancel ends that
        // edit before the next case builds a fresh fixture.
        if (std::string(c.error) != "no error") {
            // The row keeps its edit.
            EXPECT_EQ(f.dataSet.State(), dsEdit);
            EXPECT_EQ(f.dataSet.FieldByName("name")->AsString(), "z");
            f.dataSet.Cancel();
        }
    }
}

// :nope matches no field, so Post stops before any statement is sent, which is why the server
// holds no update text. Cancel ends the edit that the failed Post leaves open.
TEST(TCustomDADataSetPosting, AParameterWithoutAFieldIsRefused)
{
    PostingFixture f;
    f.dataSet.SQLUpdate()->SetText("update people set name = :name where id = :nope");
    f.dataSet.Open();
    f.dataSet.Edit();
    EXPECT_EQ(ErrorOf([&] { f.dataSet.Post(); }), "Not found field corresponding parameter nope.");
    f.dataSet.Cancel();
}

// The handler sees the statement types and the parameters before execution. On the first Post it
// leaves :nope untouched, and the unmatched parameter fails for having no type, not for having no
// field as in the previous test. Once the handler sets it to 5, the update runs with the unchanged
// name a and 5.
TEST(TCustomDADataSetPosting, BeforeUpdateExecuteMayFillParametersButNotLeaveTypesOpen)
{
    PostingFixture f;
    f.server.Add("update people set name = ? where id = ?", Statement(1));
    f.dataSet.SQLUpdate()->SetText("update people set name = :name where id = :nope");
    std::string seen;
    bool fill = false;
    f.dataSet.BeforeUpdateExecute =
        TUpdateExecuteEvent::FromFunction([&](TDataSet*, TStatementTypes types, TParams* params) {
            seen = types.Contains(stUpdate) ? "update" : "other";
            if (fill)
                params->ParamByName("nope")->SetAsInteger(5);
        });
    f.dataSet.Open();
    f.dataSet.Edit();
    EXPECT_EQ(ErrorOf([&] { f.dataSet.Post(); }), "Unknown type of parameter nope.");
    EXPECT_EQ(seen, "update");
    fill = true;
    EXPECT_EQ(ErrorOf([&] { f.dataSet.Post(); }), "no error");
    EXPECT_EQ(f.server.params.back(), (std::vector<Variant>{S("a"), Variant(5)}));
}

// roAfterUpdate makes the dataset run SQLRefresh, bound from the posted row, right after the
// update. The server's Z! replaces the posted z in the current row and, as First shows, in the
// stored row too.
TEST(TCustomDADataSetPosting, RefreshAfterUpdateReadsTheRowBack)
{
    PostingFixture f;
    f.server.Add("update people set name = ? where id = ?", Statement(1));
    f.server.Add("select name from people where id = ?", Rows({{S("Z!")}}, {{"name", dcString, 21, 20}}));
    f.dataSet.SQLUpdate()->SetText("update people set name = :name where id = :old_id");
    f.dataSet.SQLRefresh()->SetText("select name from people where id = :id");
    f.dataSet.SetRefreshOptions({roAfterUpdate});
    f.dataSet.Open();
    f.dataSet.Edit();
    f.dataSet.FieldByName("name")->SetAsString("z");
    f.dataSet.Post();
    EXPECT_EQ(f.Posted(), (std::vector<std::string>{"update people set name = ? where id = ?",
                                                    "select name from people where id = ?"}));
    EXPECT_EQ(f.dataSet.FieldByName("name")->AsString(), "Z!");
    f.dataSet.First();
    EXPECT_EQ(f.dataSet.FieldByName("name")->AsString(), "Z!");
}

// RefreshRecord binds :id from the current row, 1, and copies the answer into it. When the server
// then answers with no rows for id 2, the refresh raises with the count 0 and the row is also
// removed, leaving only id 1.
TEST(TCustomDADataSetPosting, RefreshRecordReplacesTheRowOrRemovesAVanishedOne)
{
    PostingFixture f;
    f.server.Add("select * from people where id = ?", Rows({{Variant(1), S("fresh")}}));
    f.dataSet.SQLRefresh()->SetText("select * from people where id = :id");
    f.dataSet.Open();
    f.dataSet.RefreshRecord();
    EXPECT_EQ(f.dataSet.FieldByName("name")->AsString(), "fresh");
    EXPECT_EQ(f.server.params.back(), (std::vector<Variant>{Variant(1)}));

    f.server.Add("select * from people where id = ?", Rows({}));
    f.dataSet.Next();
    EXPECT_EQ(ErrorOf([&] { f.dataSet.RefreshRecord(); }), "Refresh failed. Found 0 records.");
    EXPECT_EQ(Ids(f.dataSet), (std::vector<int>{1}));
}

// The stCheck statement reads the row back and compares it with the current values: a matching a
// gives true, and a different name raises. Text of blanks only returns false.
TEST(TCustomDADataSetPosting, TheOptimisticCheckFindsAChangedRow)
{
    PostingFixture f;
    f.server.Add("select name from people where id = ?", Rows({{S("a")}}, {{"name", dcString, 21, 20}}));
    f.dataSet.Open();
    EXPECT_TRUE(f.dataSet.PerformSQL("select name from people where id = :id", {stCheck}));
    f.server.Add("select name from people where id = ?", Rows({{S("other")}}, {{"name", dcString, 21, 20}}));
    EXPECT_EQ(ErrorOf([&] { f.dataSet.PerformSQL("select name from people where id = :id", {stCheck}); }),
              "Record was changed by another user.");
    EXPECT_FALSE(f.dataSet.PerformSQL("  ", {stCheck}));
}

TEST(TCustomDADataSetPosting, QuickRefreshUpdatesExactKeysAndAppendsTheRest)
{
    PostingFixture f({{Variant(1), S("a")}, {Variant(3), S("c")}, {Variant(5), S("e")}});
    // 3 changed; 4 is new: it goes before its nearest match 5, which stays
    // as it is; 9 matches nothing and goes last.
    f.server.Add("select * from people where changed",
                 Rows({{Variant(3), S("C")}, {Variant(4), S("d")}, {Variant(9), S("i")}}));
    f.dataSet.Open();
    // RowsAffected counts the three rows the refresh read. Each listed entry is the id followed by
    // the name.
    EXPECT_TRUE(f.dataSet.PerformSQL("select * from people where changed", {stRefreshQuick}));
    EXPECT_EQ(f.dataSet.RowsAffected(), 3);
    std::vector<std::string> rows;
    for (f.dataSet.First(); !f.dataSet.Eof(); f.dataSet.Next())
        rows.push_back(f.dataSet.FieldByName("id")->AsString() + f.dataSet.FieldByName("name")->AsString());
    EXPECT_EQ(rows, (std::vector<std::string>{"1a", "3C", "4d", "5e", "9i"}));
}

TEST(TCustomDADataSetPosting, CheckDeletedRemovesRowsTheServerNoLongerHas)
{
    PostingFixture f({{Variant(1), S("a")}, {Variant(2), S("b")}, {Variant(3), S("c")}});
    f.server.Add("select id from people", Rows({{Variant(1)}, {Variant(3)}}, {{"id", dcInt32, 4}}));
    f.dataSet.Open();
    // Rows whose id is missing from the answer are removed, here id 2; the other rows keep their
    // order.
    f.dataSet.PerformSQL("select id from people", {stRefreshCheckDeteted});
    EXPECT_EQ(Ids(f.dataSet), (std::vector<int>{1, 3}));
}

// The ninth spec flag marks id as the key. Only body is edited; the unchanged BLOB still sends its
// stored bytes, and :id binds the key value 1.
TEST(TCustomDADataSetPosting, BlobAndMemoFieldsTravelAsSharedObjects)
{
    const std::vector<FieldSpec> columns = {
        {"id", dcInt32, 4, 0, 0, false, false, false, true},
        {"body", dcMemo, 4},
        {"data", dcBlob, 4},
    };
    PostingFixture f;
    f.server.Add("select * from people", Rows({{Variant(1), S("text"), S("\x01\x02")}}, columns));
    f.server.Add("update docs set body = ?, data = ? where id = ?", Statement(1));
    f.dataSet.SQLUpdate()->SetText("update docs set body = :body, data = :data where id = :id");
    f.dataSet.Open();
    f.dataSet.Edit();
    f.dataSet.FieldByName("body")->SetAsString("new text");
    f.dataSet.Post();
    EXPECT_EQ(f.server.params.back(), (std::vector<Variant>{S("new text"), S("\x01\x02"), Variant(1)}));
}

// The last spec flag hides notes, so it has no field in the dataset. Its parameter is still filled
// from the stored record, and Post sends the update even though no field was edited.
TEST(TCustomDADataSetPosting, AHiddenMemoColumnStillFillsItsParameter)
{
    PostingFixture f;
    f.server.Add("select * from people", Rows({{Variant(1), S("a"), S("hidden text")}},
                                              {{"id", dcInt32, 4, 0, 0, false, false, false, true},
                                               {"name", dcString, 21, 20},
                                               {"notes", dcMemo, 4, 0, 0, false, false, false, false, true}}));
    f.server.Add("update people set notes = ? where id = ?", Statement(1));
    f.dataSet.SQLUpdate()->SetText("update people set notes = :notes where id = :id");
    f.dataSet.Open();
    // The column exists in the record set only.
    ASSERT_EQ(f.dataSet.FindField("notes"), nullptr);
    f.dataSet.Edit();
    f.dataSet.Post();
    EXPECT_EQ(f.server.params.back(), (std::vector<Variant>{S("hidden text"), Variant(1)}));
}

// With an update object assigned, its statements replace the dataset's own. Delete runs DeleteSQL
// and never sends the dataset's SQLDelete text, which the server does not know. ExecSQL(ukModify)
// runs ModifySQL at once for the current row, without Edit or Post.
TEST(TCustomDADataSetPosting, TheUpdateObjectSuppliesTheStatements)
{
    PostingFixture f;
    f.server.Add("delete from people where id = ?", Statement(1));
    f.server.Add("update people set name = ? where id = ?", Statement(1));
    TCustomDAUpdateSQL update(nullptr);
    update.DeleteSQL()->SetText("delete from people where id = :old_id");
    update.ModifySQL()->SetText("update people set name = :name where id = :id");
    f.dataSet.SQLDelete()->SetText("never run");
    f.dataSet.SetUpdateObject(&update);
    EXPECT_EQ(update.DataSet(), &f.dataSet);
    f.dataSet.Open();
    update.ExecSQL(ukModify);
    f.dataSet.Delete();
    EXPECT_EQ(f.Posted(),
              (std::vector<std::string>{"update people set name = ? where id = ?", "delete from people where id = ?"}));
    // Giving the update object to another dataset moves it, so the first dataset no longer has
    // one; other drops it before the test ends.
    TTestDADataSet other;
    other.SetUpdateObject(&update);
    EXPECT_EQ(f.dataSet.UpdateObject(), nullptr);
    EXPECT_EQ(update.DataSet(), &other);
    other.SetUpdateObject(nullptr);
}

// The text already uses ? markers. Only the two outside quotes and comments are bound, to 10 from
// x and w from y in list order. The text reaches the driver unchanged, and the call returns the
// server's count of 3.
TEST(TCustomDADataSetPosting, ExecuteStatementBindsOnlyMarkersOutsideLiteralsAndComments)
{
    PostingFixture f;
    const AnsiString text = "update t set a = ?, b = '?', \"c?\" = 1 /* ? */ where d = ? // ?";
    f.server.Add(text, Statement(3));
    TParams params;
    params.CreateParam(ftInteger, "x", ptInput)->SetAsInteger(10);
    params.CreateParam(ftString, "y", ptInput)->SetAsString("w");
    EXPECT_EQ(f.dataSet.PSExecuteStatement(text, &params), 3);
    EXPECT_EQ(f.server.log.back(), text);
    EXPECT_EQ(f.server.params.back(), (std::vector<Variant>{Variant(10), S("w")}));
}

// An existing outer WHERE is wrapped in parentheses and joined with AND, placed before ORDER BY or
// GROUP BY; without one, a new line and WHERE are added. A WHERE inside a subquery does not count,
// and a trailing line comment gets a line break before the closing parenthesis so the comment
// cannot swallow it. A blank condition or a statement without SELECT comes back unchanged.
TEST(AddWhereCondition, InsertsTheConditionIntoTheWhereClause)
{
    struct Case {
        const char* name;
        const char* sql;
        const char* condition;
        const char* result;
    };
    const Case cases[] = {
        {"before order by", "SELECT * FROM t WHERE a=1 ORDER BY b", "b>2",
         "SELECT * FROM t WHERE (a=1) AND b>2  ORDER BY b"},
        {"at the end", "SELECT * FROM t WHERE a=1", "b>2", "SELECT * FROM t WHERE (a=1) AND b>2 "},
        {"no where", "SELECT * FROM t", "x=1", "SELECT * FROM t\r\nWHERE x=1 "},
        {"no where, before group by", "SELECT a FROM t GROUP BY a", "x=1", "SELECT a FROM t\r\nWHERE x=1  GROUP BY a"},
        {"where in a subquery", "SELECT * FROM t WHERE a IN (SELECT b FROM u WHERE c=1)", "x=1",
         "SELECT * FROM t WHERE (a IN (SELECT b FROM u WHERE c=1)) AND x=1 "},
        {"subquery without outer where", "SELECT * FROM (SELECT * FROM u WHERE c=1 ORDER BY c) s", "x=1",
         "SELECT * FROM (SELECT * FROM u WHERE c=1 ORDER BY c) s\r\nWHERE x=1 "},
        {"trailing line comment", "SELECT * FROM t WHERE a=1 -- note", "x=1",
         "SELECT * FROM t WHERE (a=1 -- note\r\n) AND x=1 "},
        {"line comment before order by", "SELECT * FROM t WHERE a=1 -- note\r\nORDER BY b", "x=1",
         "SELECT * FROM t WHERE (a=1 -- note\r\n) AND x=1 \r\nORDER BY b"},
        {"blank condition", "SELECT * FROM t", "   ", "SELECT * FROM t"},
        {"no select", "UPDATE t SET a=1", "x=1", "UPDATE t SET a=1"},
    };
    // The lexer factory makes a fresh test SQL parser for each text it is given.
    const TParserClass lexer = [](const AnsiString& text) { return std::make_unique<TTestSQLParser>(text); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AddWhereCondition(c.sql, c.condition, lexer, false, kWhereCode, kSelectCode), c.result);
    }
}

// QuickOpen opens the dataset with FetchRows set to 1 and counts nestings. The inner Restore only
// lowers the count, the last one closes the dataset and puts back 50, and one Restore more fails
// an assertion.
TEST(TDADataSetUtils, QuickOpenNestsAndOnlyTheLastRestoreRestores)
{
    PostingFixture f;
    f.server.Add("select * from people", Rows({{Variant(1), S("a")}, {Variant(2), S("b")}}));
    f.dataSet.SetFetchRows(50);
    TDADataSetUtils utils;
    utils.QuickOpen(&f.dataSet);
    EXPECT_TRUE(f.dataSet.Active());
    EXPECT_EQ(f.dataSet.FetchRows(), 1);
    utils.QuickOpen(&f.dataSet);
    utils.Restore();
    EXPECT_TRUE(f.dataSet.Active());
    EXPECT_EQ(f.dataSet.FetchRows(), 1);
    utils.Restore();
    EXPECT_FALSE(f.dataSet.Active());
    EXPECT_EQ(f.dataSet.FetchRows(), 50);
    EXPECT_THROW(utils.Restore(), EAssertionFailed);
}

// With StrictUpdate off, a refresh that finds no row removes it without an error, leaving id 2.
// With RemoveOnRefresh also off, a second refresh that finds no row leaves the current row in
// place.
TEST(TCustomDADataSetPosting, WithoutStrictUpdateAVanishedRowLeavesQuietly)
{
    PostingFixture f;
    f.server.Add("select * from people where id = ?", Rows({}));
    f.dataSet.SQLRefresh()->SetText("select * from people where id = :id");
    f.dataSet.Options()->StrictUpdate = false;
    f.dataSet.Open();
    f.dataSet.RefreshRecord();
    EXPECT_EQ(Ids(f.dataSet), (std::vector<int>{2}));
    f.dataSet.Options()->RemoveOnRefresh = false;
    f.dataSet.RefreshRecord();
    EXPECT_EQ(Ids(f.dataSet), (std::vector<int>{2}));
}
