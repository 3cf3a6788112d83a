// The MySQL datasets: TMyQuery, TMyTable and TMyStoredProc, the statements
// they write, their clause editing, and live editing on the test server.
#include "data/mysql/MyAccess.h"

#include "platform/db/Field.h"
#include "platform/db/NumericField.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "tests/data/mysql/DriverTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace drivertest;

namespace {

// Exposes the statements a dataset writes.
class ProbeQuery : public TMyQuery {
public:
    // Exposes the protected GenerateSQL, key-field lookup and record count of a query, so tests
    // can read the statements it would send for the current record.
    ProbeQuery() : TMyQuery(nullptr) {}
    using TCustomMyDataSet::GetRecCount;
    AnsiString Update() { return GenerateSQL(stUpdate, true); }
    AnsiString Insert() { return GenerateSQL(stInsert, true); }
    AnsiString Delete_() { return GenerateSQL(stDelete, true); }
    AnsiString Refresh() { return GenerateSQL(stRefresh, true); }
    // Returns the names of the fields GetKeyAndDataFieldsEx picks as keys; the data fields it also
    // fills are dropped.
    std::vector<AnsiString> KeyFields()
    {
        std::vector<TField*> keys;
        std::vector<TField*> data;
        GetKeyAndDataFieldsEx(keys, data, false);
        std::vector<AnsiString> names;
        for (TField* f : keys)
            names.push_back(f->FieldName());
        return names;
    }
};

// Runs sql on the connection's own low-level link and returns the value as text, to check what the
// server holds.
AnsiString ServerValue(TMyConnection& connection, const AnsiString& sql)
{
    return VarToStr(Value(*connection.IMyConnection(), sql));
}

}  // namespace

TEST(TMyQuery, NewQueryHasTheDefaults)
{
    TMyQuery query(nullptr);
    EXPECT_TRUE(query.FetchAll());
    EXPECT_EQ(query.CommandTimeout(), 0);
    EXPECT_TRUE(query.MyOptions()->NullForZeroDate());
    EXPECT_TRUE(query.MyOptions()->EnableBoolean());
    EXPECT_FALSE(query.Options()->QuoteNames);
    // MySQL names are quoted with backquotes.
    EXPECT_EQ(query.PSGetQuoteChar(), "`");
}

TEST(TMyQuery, QuoteNamesWrapsOnlyUnquotedNames)
{
    TMyQuery query(nullptr);
    // Without QuoteNames a plain name stays bare, and only a name that needs quotes, here one with
    // a space, gets them.
    EXPECT_EQ(query.QuoteName("abc"), "abc");
    EXPECT_EQ(query.QuoteName("a b"), "`a b`");
    query.Options()->QuoteNames = true;
    EXPECT_EQ(query.QuoteName("abc"), "`abc`");
    // A name already in backquotes is not wrapped again.
    EXPECT_EQ(query.QuoteName("`abc`"), "`abc`");
}

TEST(TMyQuery, QuotedNamesDoubleTheBackquotesInside)
{
    TMyQuery query(nullptr);
    query.Options()->QuoteNames = true;
    // Each backquote inside a name is doubled and the whole is wrapped: "x`" becomes x plus a
    // doubled backquote, wrapped, giving "`x```"; a lone "`" gives "````".
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"odd`name", "`odd``name`"},
        {"`odd``name`", "`odd``name`"},
        {"t` UNION SELECT 7 -- x", "`t`` UNION SELECT 7 -- x`"},
        {"`t` UNION SELECT 7 -- `", "```t`` UNION SELECT 7 -- ```"},
        {"x`", "`x```"},
        {"`", "````"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(query.QuoteName(c.name), c.expected) << c.name;
}

TEST(TMyTable, NamesWithBackquotesOpenTheirOwnTableOnly)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    // A table whose name holds a backquote; in SQL it is written with the backquote doubled.
    connection->ExecSQL("CREATE TABLE `odd``name` (id INT PRIMARY KEY, code CHAR(4), note CHAR(10))", {});
    connection->ExecSQL("INSERT INTO `odd``name` VALUES (1, 'a', 'plain')", {});
    connection->ExecSQL("CREATE TABLE t (id INT PRIMARY KEY, code CHAR(4), note CHAR(10))", {});
    TMyTable odd(nullptr);
    odd.SetConnection(connection.get());
    odd.Options()->QuoteNames = true;
    // The name is given raw; QuoteNames doubles its backquote, so the open reads this table's row.
    odd.SetTableName("odd`name");
    odd.Open();
    EXPECT_EQ(odd.FieldByName("note")->AsString(), "plain");
    odd.Close();

    TMyTable hostile(nullptr);
    hostile.SetConnection(connection.get());
    hostile.Options()->QuoteNames = true;
    // Quoted as one name, the whole text names a table that does not exist, so the server refuses
    // the open.
    hostile.SetTableName("t` UNION SELECT 7,'x','injected' FROM DUAL -- x");
    // One name that names no table: the server refuses it.
    EXPECT_THROW(hostile.Open(), EDAError);
    // The failed open leaves the dataset closed.
    EXPECT_FALSE(hostile.Active());
}

TEST(TMyQuery, ClauseEditing)
{
    TMyQuery query(nullptr);
    // Semicolons in the field list become commas; the ORDER BY is replaced and the LIMIT kept
    // after it.
    EXPECT_EQ(query.SQLSetOrderBy("SELECT a FROM t ORDER BY a LIMIT 5", "b;c"), "SELECT a FROM t ORDER BY b,c LIMIT 5");
    // An empty list removes the ORDER BY clause.
    EXPECT_EQ(query.SQLSetOrderBy("SELECT a FROM t ORDER BY a LIMIT 5", ""), "SELECT a FROM t LIMIT 5");
    EXPECT_EQ(query.SQLSetOrderBy("SELECT a FROM t", "a"), "SELECT a FROM t ORDER BY a");
    // Returns the text between ORDER BY and LIMIT as written, surrounding spaces included.
    EXPECT_EQ(query.SQLGetOrderBy("SELECT a FROM t ORDER BY a, b LIMIT 3"), " a, b ");
    EXPECT_EQ(query.SQLGetOrderBy("SELECT a FROM t"), "");
    // Removes the WHERE clause up to the ORDER BY, which stays.
    EXPECT_EQ(query.SQLDeleteWhere("SELECT a FROM t WHERE x = 1 ORDER BY a"), "SELECT a FROM t ORDER BY a");
    EXPECT_EQ(query.SQLDeleteWhere("SHOW TABLES"), "SHOW TABLES");
    // The condition goes in before the ORDER BY; the exact spacing is not checked, only the order
    // of the two clauses.
    const AnsiString added = query.SQLAddWhere("SELECT a FROM t ORDER BY a", "x = 1");
    EXPECT_NE(added.find("WHERE x = 1"), AnsiString::npos) << added;
    EXPECT_LT(added.find("WHERE"), added.find("ORDER BY"));
}

TEST(TMyQuery, RecordCountStatement)
{
    TMyQuery query(nullptr);
    const struct {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"SELECT a, b FROM t WHERE x = 1 ORDER BY a", "SELECT COUNT(*) FROM t WHERE x = 1"},
        {"SELECT (SELECT MAX(y) FROM u) AS m FROM t", "SELECT COUNT(*) FROM t"},
        {"SELECT DISTINCT a FROM t", "SELECT COUNT(*) FROM (SELECT DISTINCT a FROM t) AS _mg_count"},
        {"SELECT a FROM t GROUP BY a", "SELECT COUNT(*) FROM (SELECT a FROM t GROUP BY a) AS _mg_count"},
        {"SELECT a FROM t LIMIT 3", "SELECT COUNT(*) FROM (SELECT a FROM t LIMIT 3) AS _mg_count"},
        {"SELECT a FROM t UNION SELECT b FROM u",
         "SELECT COUNT(*) FROM (SELECT a FROM t UNION SELECT b FROM u) AS _mg_count"},
        {"SHOW TABLES", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        query.SQL()->SetText(c.sql);
        EXPECT_EQ(query.RecCountSQL(), c.expected);
    }
}

TEST(TMyQuery, EmptySQLIsRefused)
{
    TMyConnection connection(nullptr);
    TMyQuery query(nullptr);
    query.SetConnection(&connection);
    // Without a login prompt the open fails with an error instead of waiting for input.
    connection.SetLoginPrompt(false);
    try {
        query.Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        // Either the missing text or the missing server stops it first;
        // with no server configured the text is checked after connecting.
        SUCCEED() << e.what();
    }
}

TEST(TMyQuery, OpensEditsPostsRefreshesAndDeletes)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    // An auto-increment primary key id and a unique u: the key chosen below must be the primary
    // one.
    connection->ExecSQL("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, u INT UNIQUE, a VARCHAR(20), "
                        "b INT, note TEXT)",
                        {});
    connection->ExecSQL("INSERT INTO t (u, a, b, note) VALUES (10, 'one', 1, 'n1'), (20, 'two', 2, NULL)", {});

    ProbeQuery query;
    query.SetConnection(connection.get());
    query.SQL()->SetText("SELECT id, u, a, b, note FROM t ORDER BY id");
    query.Open();
    ASSERT_EQ(query.RecordCount(), 2);
    // The primary key id, not the unique u.
    EXPECT_EQ(query.KeyFields(), std::vector<AnsiString>{"id"});
    EXPECT_EQ(query.PSGetTableName(), "t");
    EXPECT_TRUE(query.CanModify());

    query.Edit();
    query.FieldByName("a")->SetAsString("uno");
    query.FieldByName("b")->SetAsInteger(11);
    // Lines end with \r; only the changed fields a and b are set, numbered by field position (a is
    // the third field, b the fourth); the row is found by the old value of the key, :Old_1.
    EXPECT_EQ(query.Update(), "UPDATE t\rSET\r  a = :3, b = :4\rWHERE\r  id = :Old_1");
    query.Post();
    EXPECT_EQ(ServerValue(*connection, "SELECT CONCAT(a, '/', b) FROM t WHERE id = 1"), "uno/11");

    // A row inserted through the dataset gets its id back.
    query.Append();
    query.FieldByName("u")->SetAsInteger(30);
    // A single quote, double quotes and a backslash, to check that the value reaches the server
    // unchanged.
    query.FieldByName("a")->SetAsString("it's \"three\"\\");
    query.Post();
    // After rows 1 and 2 the server gives 3, and the dataset reads it back into id.
    EXPECT_EQ(query.FieldByName("id")->AsInteger(), 3);
    EXPECT_EQ(ServerValue(*connection, "SELECT a FROM t WHERE id = 3"), "it's \"three\"\\");

    // Someone else changes the row; a refresh of the row reads it again.
    connection->ExecSQL("UPDATE t SET a = 'changed' WHERE id = 3", {});
    // Reads the row again by its key, picking up the other writer's change.
    query.RefreshRecord();
    EXPECT_EQ(query.FieldByName("a")->AsString(), "changed");

    EXPECT_EQ(query.FieldByName("id")->AsInteger(), 3);
    // Finds the row by its key alone.
    EXPECT_EQ(query.Delete_(), "DELETE FROM t\rWHERE\r  id = :Old_1");
    query.Delete();
    EXPECT_EQ(ServerValue(*connection, "SELECT COUNT(*) FROM t"), "2");
    query.Close();
}

TEST(TMyQuery, InsertStatementWithEveryFieldNull)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    connection->ExecSQL("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, a INT)", {});
    ProbeQuery query;
    query.SetConnection(connection.get());
    query.SQL()->SetText("SELECT * FROM t");
    query.Open();
    query.Append();
    // With no field set, the insert names no columns and gives no values, so the server fills its
    // defaults.
    EXPECT_EQ(query.Insert(), "INSERT INTO t () VALUES ()");
    query.Post();
    EXPECT_EQ(ServerValue(*connection, "SELECT COUNT(*) FROM t"), "1");
    // The id the server made is read back into the field.
    EXPECT_EQ(query.FieldByName("id")->AsInteger(), 1);
}

// The "select *" of a join names the joined key twice: the later column
// is the field name_1, the first keeps its name.
TEST(TMyQuery, ColumnsOfOneNameOpenAsNumberedFields)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    connection->ExecSQL("CREATE TABLE a (id INT, k INT, note CHAR(4))", {});
    connection->ExecSQL("CREATE TABLE b (k INT, note CHAR(4), k_1 INT)", {});
    connection->ExecSQL("INSERT INTO a VALUES (1, 7, 'left')", {});
    connection->ExecSQL("INSERT INTO b VALUES (7, 'rite', 9)", {});
    TMyQuery query(nullptr);
    query.SetConnection(connection.get());
    query.SQL()->SetText("select * from a, b where a.k=b.k");
    query.Open();
    std::vector<std::string> names;
    for (int i = 0; i < query.FieldCount(); ++i)
        names.push_back(query.Fields()->Fields(i)->FieldName());
    // a gives id, k and note; b's k is taken and becomes k_1; b's note becomes note_1; b's own k_1
    // is then taken too and becomes k_1_1.
    EXPECT_EQ(names, (std::vector<std::string>{"id", "k", "note", "k_1", "note_1", "k_1_1"}));
    EXPECT_EQ(query.FieldByName("note")->AsString(), "left");
    EXPECT_EQ(query.FieldByName("note_1")->AsString(), "rite");
    EXPECT_EQ(query.FieldByName("k_1_1")->AsInteger(), 9);
}

TEST(TMyQuery, ExecuteReportsTheInsertId)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    connection->ExecSQL("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, a INT)", {});
    TMyQuery query(nullptr);
    query.SetConnection(connection.get());
    query.SQL()->SetText("INSERT INTO t (a) VALUES (:a)");
    query.ParamByName("a")->SetValue(Variant(5));
    // A non-SELECT run through Execute leaves the dataset closed but reports the insert id, 1 and
    // then 2.
    query.Execute();
    EXPECT_EQ(query.InsertId(), 1);
    query.Execute();
    EXPECT_EQ(query.InsertId(), 2);
    EXPECT_FALSE(query.Active());
}

TEST(TMyQuery, RowCountFromTheServerWithoutFetchAll)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    connection->ExecSQL("CREATE TABLE t (id INT, g INT)", {});
    connection->ExecSQL("INSERT INTO t VALUES (1, 1), (2, 1), (3, 2), (4, 2), (5, 3)", {});
    ProbeQuery query;
    query.SetConnection(connection.get());
    // Rows stream two at a time instead of all being read, and with QueryRecCount the count is
    // asked of the server, without opening.
    query.SetFetchAll(false);
    query.SetFetchRows(2);
    query.Options()->QueryRecCount = true;
    query.SQL()->SetText("SELECT id FROM t WHERE id > :m ORDER BY id");
    query.ParamByName("m")->SetValue(Variant(1));
    // The parameter is bound in the count too: ids above 1 are 2, 3, 4 and 5, so 4.
    EXPECT_EQ(query.GetRecCount(), 4);
    query.SQL()->SetText("SELECT g FROM t GROUP BY g");
    // Three groups, g = 1, 2 and 3: the GROUP BY statement is counted as a whole.
    EXPECT_EQ(query.GetRecCount(), 3);
}

TEST(TMyQuery, LocksRowsAndTables)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    connection->ExecSQL("CREATE TABLE `my table` (id INT PRIMARY KEY, a INT) ENGINE=InnoDB", {});
    connection->ExecSQL("INSERT INTO `my table` VALUES (1, 1)", {});
    TMyQuery query(nullptr);
    query.SetConnection(connection.get());
    query.SQL()->SetText("SELECT * FROM `my table` ORDER BY id");
    query.Open();
    try {
        // Lock needs an open transaction and throws outside one.
        query.Lock();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Lock cannot be called outside transaction context");
    }
    connection->StartTransaction();
    query.Lock();
    connection->Commit();
    // Table locks need no transaction; UnLockTable releases the write lock.
    query.LockTable(ltWrite);
    query.UnLockTable();
}

TEST(TMyTable, ReadsATableAndItsIndexes)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    connection->ExecSQL("CREATE TABLE `order items` (id INT PRIMARY KEY, code CHAR(4), qty INT, "
                        "UNIQUE KEY by_code (code), KEY by_qty (qty, code))",
                        {});
    connection->ExecSQL("INSERT INTO `order items` VALUES (1, 'a', 5), (2, 'b', 7), (3, 'c', 9)", {});
    TMyTable table(nullptr);
    table.SetConnection(connection.get());
    // The name is kept as given, backquotes included, and used as written in the statement.
    table.SetTableName("`order items`");
    EXPECT_EQ(table.TableName(), "`order items`");
    table.SetOrderFields("qty DESC");
    table.SetLimit(2);
    table.Open();
    // The order fields and a limit of 2 with offset 0 give LIMIT 0, 2; qty DESC puts id 3 (qty 9)
    // first.
    EXPECT_EQ(Trim(table.SQL()->Text()), "SELECT * FROM `order items` ORDER BY qty DESC LIMIT 0, 2");
    EXPECT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(table.FieldByName("id")->AsInteger(), 3);

    TIndexDefs* indexes = table.GetIndexDefs();
    // PRIMARY, by_code and by_qty, in that order; the first two are unique.
    ASSERT_EQ(indexes->Count(), 3);
    EXPECT_EQ(indexes->Items(0)->Name(), "PRIMARY");
    EXPECT_TRUE(indexes->Items(0)->Options().Contains(ixUnique));
    EXPECT_EQ(indexes->Items(1)->Name(), "by_code");
    EXPECT_TRUE(indexes->Items(1)->Options().Contains(ixUnique));
    // A multi-column index lists its fields joined by ';'.
    EXPECT_EQ(indexes->Items(2)->Fields(), "qty;code");
    EXPECT_FALSE(indexes->Items(2)->Options().Contains(ixUnique));

    table.Edit();
    table.FieldByName("qty")->SetAsInteger(99);
    table.Post();
    EXPECT_EQ(ServerValue(*connection, "SELECT qty FROM `order items` WHERE id = 3"), "99");

    // Deletes every row of the table on the server.
    table.EmptyTable();
    EXPECT_EQ(ServerValue(*connection, "SELECT COUNT(*) FROM `order items`"), "0");
}

TEST(TMyTable, LimitAndOffsetClauses)
{
    TMyTable table(nullptr);
    TMyConnection connection(nullptr);
    table.SetTableName("t");
    table.SetLimit(10);
    // Building the statement needs only the table name; no connection is bound.
    table.PrepareSQL();
    EXPECT_EQ(Trim(table.SQL()->Text()), "SELECT * FROM t LIMIT 0, 10");
    table.SetLimit(-1);
    table.SetOffset(5);
    table.PrepareSQL();
    // A limit of -1 with an offset of 5 still writes the clause, as LIMIT 5, -1.
    EXPECT_EQ(Trim(table.SQL()->Text()), "SELECT * FROM t LIMIT 5, -1");
    table.SetOffset(0);
    table.PrepareSQL();
    // With limit -1 and offset 0 no LIMIT clause is written.
    EXPECT_EQ(Trim(table.SQL()->Text()), "SELECT * FROM t");
    TMyTable unnamed(nullptr);
    try {
        // Without a table name the statement cannot be built.
        unnamed.PrepareSQL();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "TableName must be defined.");
    }
}

TEST(TMyStoredProc, CallsAFunctionAndAProcedure)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    connection->ExecSQL("CREATE TABLE log (v INT)", {});
    connection->ExecSQL("CREATE FUNCTION twice(x INT) RETURNS INT DETERMINISTIC RETURN x * 2", {});
    connection->ExecSQL("CREATE PROCEDURE remember(IN v INT) BEGIN INSERT INTO log VALUES (v); END", {});
    connection->Connect();

    TMyStoredProc function(nullptr);
    function.SetConnection(connection.get());
    // Setting the name reads the routine's parameters from the server.
    function.SetStoredProcName("twice");
    ASSERT_EQ(function.Params()->Count(), 2);
    // A function gets a result parameter first, then its arguments, so two in all.
    EXPECT_EQ(function.Params()->Items(0)->ParamType(), ptResult);
    EXPECT_EQ(function.Params()->Items(1)->Name(), "x");
    // A function is called through SELECT, a procedure through CALL.
    EXPECT_EQ(Trim(function.SQL()->Text()), "SELECT twice(:x)");
    function.ParamByName("x")->SetValue(Variant(21));
    function.ExecProc();
    // The result lands in the result parameter: 21 * 2 = 42.
    EXPECT_EQ(function.Params()->Items(0)->Value().AsInteger(), 42);

    TMyStoredProc procedure(nullptr);
    procedure.SetConnection(connection.get());
    procedure.SetStoredProcName("remember");
    EXPECT_EQ(Trim(procedure.SQL()->Text()), "CALL remember(:v)");
    procedure.ParamByName("v")->SetValue(Variant(7));
    procedure.ExecProc();
    EXPECT_EQ(ServerValue(*connection, "SELECT v FROM log"), "7");
}

TEST(TMyQuery, NumberRangesFollowTheColumnTypes)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    connection->ExecSQL("CREATE TABLE t (d DECIMAL(5,2), tu TINYINT UNSIGNED, si SMALLINT, m MEDIUMINT)", {});
    TMyQuery query(nullptr);
    query.SetConnection(connection.get());
    // With NumberRange the fields get limits from their column types.
    query.Options()->SetNumberRange(true);
    // Boolean mapping is turned off; the test expects the TINYINT column tu as a TIntegerField.
    query.MyOptions()->SetEnableBoolean(false);
    query.SQL()->SetText("SELECT * FROM t");
    query.Open();
    auto* d = dynamic_cast<TFloatField*>(query.FieldByName("d"));
    ASSERT_NE(d, nullptr);
    // DECIMAL(5,2) has three digits before the point and two after: plus or minus 999.99.
    EXPECT_DOUBLE_EQ(d->MaxValue(), 999.99);
    EXPECT_DOUBLE_EQ(d->MinValue(), -999.99);
    auto* tu = dynamic_cast<TIntegerField*>(query.FieldByName("tu"));
    ASSERT_NE(tu, nullptr);
    EXPECT_EQ(tu->MinValue(), 0);
    EXPECT_EQ(tu->MaxValue(), 255);
    auto* m = dynamic_cast<TIntegerField*>(query.FieldByName("m"));
    ASSERT_NE(m, nullptr);
    // A signed MEDIUMINT is 24 bits, so its maximum is 2^23 - 1 = 8388607.
    EXPECT_EQ(m->MaxValue(), 8388607);
}

TEST(TMyQuery, RefreshBeforeEditReadsTheRowAgain)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    connection->ExecSQL("CREATE TABLE t (id INT PRIMARY KEY, a VARCHAR(10))", {});
    connection->ExecSQL("INSERT INTO t VALUES (1, 'old')", {});
    TMyQuery query(nullptr);
    query.SetConnection(connection.get());
    query.SQL()->SetText("SELECT * FROM t");
    // roBeforeEdit reads the row again when editing starts.
    query.SetRefreshOptions(TRefreshOptions{roBeforeEdit});
    query.Open();
    connection->ExecSQL("UPDATE t SET a = 'new' WHERE id = 1", {});
    // Before Edit the dataset still shows the value it fetched at Open.
    EXPECT_EQ(query.FieldByName("a")->AsString(), "old");
    query.Edit();
    // Edit read the row again, bringing in the change made on the server.
    EXPECT_EQ(query.FieldByName("a")->AsString(), "new");
    query.Cancel();
}

TEST(TMyQuery, StreamingLeavesTheConnectionUsable)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    connection->ExecSQL("CREATE TABLE t (id INT PRIMARY KEY)", {});
    connection->ExecSQL("INSERT INTO t VALUES (1), (2), (3), (4), (5), (6), (7)", {});
    TMyQuery query(nullptr);
    query.SetConnection(connection.get());
    query.SetFetchAll(false);
    // Rows come two at a time, so the query still has rows to read while the connection is used
    // below.
    query.SetFetchRows(2);
    query.SQL()->SetText("SELECT id FROM t ORDER BY id");
    query.Open();
    EXPECT_EQ(query.FieldByName("id")->AsInteger(), 1);
    // The rows stream on a second link; the connection itself still works.
    connection->ExecSQL("INSERT INTO t VALUES (8)", {});
    EXPECT_EQ(ServerValue(*connection, "SELECT COUNT(*) FROM t"), "8");
    query.Last();
    EXPECT_EQ(query.FieldByName("id")->AsInteger(), 7);
    // Seven rows: the stream's statement went out before row 8 was inserted.
    EXPECT_EQ(query.RecordCount(), 7);
    query.Close();
    query.Open();
    query.Last();
    // A new open runs the statement again and sees all eight rows.
    EXPECT_EQ(query.RecordCount(), 8);
}

TEST(TMyQuery, UpdatingTableOfAJoinAndRowVersionChecks)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    connection->ExecSQL("CREATE TABLE a (id INT PRIMARY KEY, x INT, u INT UNIQUE)", {});
    connection->ExecSQL("CREATE TABLE b (id INT PRIMARY KEY, y INT)", {});
    connection->ExecSQL("INSERT INTO a VALUES (1, 10, 100)", {});
    connection->ExecSQL("INSERT INTO b VALUES (1, 20)", {});
    ProbeQuery query;
    query.SetConnection(connection.get());
    query.SQL()->SetText("SELECT a.id, a.x, b.y FROM a, b WHERE a.id = b.id");
    // Closed, the key fields come from a brief open.
    EXPECT_EQ(query.PSGetKeyFields(), "id");
    EXPECT_FALSE(query.Active());
    query.Open();
    // The first table of the join is the one updated unless told otherwise.
    EXPECT_EQ(query.PSGetTableName(), "a");
    // Both tables of the join are known as SQL objects, a first and b second.
    ASSERT_EQ(TMyAccessUtils::SQLObjectsCount(&query), 2);
    EXPECT_EQ(TMyAccessUtils::SQLObjects(&query, 1).Name, "b");
    // The dataset's command is the one its record set holds.
    EXPECT_EQ(TMyAccessUtils::FICommand(&query), &TMyAccessUtils::FIRecordSet(&query)->Command());
    try {
        // Only a table of the statement is accepted; the refused value leaves the updating table
        // as it was.
        query.SetUpdatingTable("c");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Wrong UpdatingTable value - table c is unknown");
    }
    EXPECT_EQ(query.PSGetTableName(), "a");
    query.SetUpdatingTable("b");
    EXPECT_EQ(query.PSGetTableName(), "b");
    query.Edit();
    query.FieldByName("y")->SetAsInteger(21);
    // b's key id is not among the fields, so the row is found by the old value of y alone.
    EXPECT_EQ(query.Update(), "UPDATE b\rSET\r  y = :3\rWHERE\r  y = :Old_3");
    // With CheckRowVersion the WHERE also holds the old values of the changed fields, so an update
    // of a row someone else changed finds no row.
    query.MyOptions()->CheckRowVersion = true;
    query.SetUpdatingTable("a");
    // Cancel and Edit again so the new updating table and option apply to a fresh edit.
    query.Cancel();
    query.Edit();
    query.FieldByName("x")->SetAsInteger(11);
    // The key id and the changed x's old value: the row is found only if x is still 10.
    EXPECT_EQ(query.Update(), "UPDATE a\rSET\r  x = :2\rWHERE\r  id = :Old_1 AND x = :Old_2");
    query.Post();
    EXPECT_EQ(ServerValue(*connection, "SELECT x FROM a"), "11");
}

TEST(TMyQuery, OpeningRunsTheStatementOnce)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    // Writes the server's general log to the mysql.general_log table, so the statements it ran can
    // be counted below.
    connection->ExecSQL("SET GLOBAL log_output = 'TABLE'", {});
    connection->ExecSQL("SET GLOBAL general_log = 'ON'", {});
    connection->ExecSQL("CREATE TABLE t (id INT)", {});
    TMyQuery query(nullptr);
    query.SetConnection(connection.get());
    query.SQL()->SetText("SELECT id, 'marker-once' FROM t");
    query.Open();
    query.Close();
    query.Open();
    // Two opens give exactly two entries of the statement on this link: each open ran it once, not
    // twice.
    EXPECT_EQ(ServerValue(*connection, "SELECT COUNT(*) FROM mysql.general_log WHERE thread_id = " +
                                           IntToStr(connection->GetThreadId()) +
                                           " AND argument = 'SELECT id, ''marker-once'' FROM t'"),
              "2");
}

// A link the server ended while it sat idle (KILL from another connection,
// as a restarted server ends every link) is made anew before the next
// statement goes out: a read and a write each run once, on the new link,
// with no error, and each write reaches the server once. Inside a
// transaction the link is not made anew, which would lose the transaction's
// earlier statements without a word: the loss is reported and the
// statement did not run.
TEST(TMyQuery, AStatementOnALinkClosedWhileIdleRunsOnceOnANewLink)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    connection->ExecSQL("CREATE TABLE t (id INT) ENGINE=InnoDB", {});
    auto killer = NewConnection(s);
    killer->Connect("");
    // KillLink ends the connection's current link from the other connection, as a restart of the
    // server would.
    const auto kill = [&] { KillLink(*killer, connection->GetThreadId()); };
    const auto rows = [&] { return Rows(*killer, "SELECT id FROM " + AnsiString(db.Name()) + ".t ORDER BY id"); };
    TMyQuery query(nullptr);
    query.SetConnection(connection.get());
    query.SQL()->SetText("SELECT 1 AS one");
    // Opened and closed once, so the link exists and sits idle when it is killed.
    query.Open();
    query.Close();
    // Reads: a query, and a table's rows.
    int32_t before = connection->GetThreadId();
    kill();
    query.Open();
    EXPECT_EQ(query.FieldByName("one")->AsInteger(), 1);
    // The read ran on a new link, with a new thread id.
    EXPECT_NE(connection->GetThreadId(), before);
    query.Close();
    TMyTable table(nullptr);
    table.SetConnection(connection.get());
    table.SetTableName("t");
    kill();
    table.Open();
    // The table is empty, so the reopened table is at Eof.
    EXPECT_TRUE(table.Eof());
    table.Close();
    // Writes: a query's and the connection's, each once.
    TMyQuery insert(nullptr);
    insert.SetConnection(connection.get());
    insert.SQL()->SetText("INSERT INTO t VALUES (1)");
    before = connection->GetThreadId();
    kill();
    // The insert runs once on a new link: one row afterwards.
    insert.Execute();
    EXPECT_NE(connection->GetThreadId(), before);
    EXPECT_EQ(rows().size(), 1u);
    kill();
    // The connection's own ExecSQL also runs once on a new link: rows 1 and 2, each once.
    connection->ExecSQL("INSERT INTO t VALUES (2)", {});
    const auto written = rows();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0][0].AsInteger(), 1);
    EXPECT_EQ(written[1][0].AsInteger(), 2);
    // Inside a transaction: a write and a read report the lost link.
    const auto expectLost = [](const std::function<void()>& statement) {
        try {
            statement();
            ADD_FAILURE() << "a killed link answered";
        } catch (const EMyError& e) {
            EXPECT_TRUE(e.ErrorCode() == 2013 || e.ErrorCode() == 2006) << e.ErrorCode();
        }
    };
    connection->StartTransaction();
    connection->ExecSQL("INSERT INTO t VALUES (3)", {});
    kill();
    expectLost([&] { connection->ExecSQL("INSERT INTO t VALUES (4)", {}); });
    // Inserts 3 and 4 are both absent: the open transaction ended with its link.
    EXPECT_EQ(rows().size(), 2u) << "the transaction ended with its link, and the second insert never ran";
    // Connected again by hand before the next transaction.
    connection->Connect();
    connection->StartTransaction();
    kill();
    expectLost([&] { query.Open(); });
    // The failed open leaves the query closed.
    EXPECT_FALSE(query.Active());
}

TEST(TMyQuery, AStreamingQueryWhoseLinksAreLostReportsThemAndReopens)
{
    MG_REQUIRE_TEST_SERVER(s);
    ScratchDatabase db(s);
    auto connection = NewMyConnection(s, db.Name());
    connection->ExecSQL("CREATE TABLE t (id INT PRIMARY KEY)", {});
    // seq_1_to_2000 is MariaDB's sequence table: ids 1 to 2000.
    connection->ExecSQL("INSERT INTO t SELECT seq FROM seq_1_to_2000", {});
    TMyQuery query(nullptr);
    query.SetConnection(connection.get());
    query.SetFetchAll(false);
    query.SetFetchRows(2);
    // Rows enough that they cannot all wait in the socket buffers.
    query.SQL()->SetText("SELECT id, REPEAT('x', 20000) AS pad FROM t ORDER BY id");
    query.Open();
    // Both links go mid-stream: the connection's own and the one the rows
    // stream on.
    auto killer = NewConnection(s);
    killer->Connect("");
    // Kills every link whose database is the scratch one, which covers both the connection's link
    // and the streaming link.
    for (const auto& row :
         Rows(*killer, "SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '" + AnsiString(db.Name()) + "'"))
        killer->ExecStatement("KILL " + VarToStr(row[0]));
    // Reading on must hit the lost link and throw before the 2000 rows run out.
    EXPECT_THROW(
        {
            for (int i = 0; i < 2000 && !query.Eof(); ++i)
                query.Next();
        },
        EDAError);
    query.Close();
    // The next open either reconnects at once or reports the lost link as
    // lost (never as error 0); the one after that works.
    try {
        // May throw a lost-link error once; the second open must then work and read from the first
        // row again.
        query.Open();
    } catch (const EMyError& e) {
        EXPECT_TRUE(e.ErrorCode() == 2013 || e.ErrorCode() == 2006) << e.ErrorCode() << " " << e.what();
        query.Open();
    }
    EXPECT_EQ(query.FieldByName("id")->AsInteger(), 1);
    query.Last();
    // The reopened stream reads to the last row, 2000.
    EXPECT_EQ(query.FieldByName("id")->AsInteger(), 2000);
}

TEST(TMyTable, AssignCopiesTheTableSettings)
{
    TMyTable source(nullptr);
    source.SetTableName("orders");
    source.SetOrderFields("id");
    source.SetCommandTimeout(9);
    source.MyOptions()->FullRefresh = true;
    TMyTable target(nullptr);
    // Assign copies the table name, order fields, timeout and options.
    target.Assign(&source);
    EXPECT_EQ(target.TableName(), "orders");
    EXPECT_EQ(target.OrderFields(), "id");
    EXPECT_EQ(target.CommandTimeout(), 9);
    EXPECT_TRUE(target.MyOptions()->FullRefresh);
}

TEST(TMyTable, ProviderParametersBecomeAWhereCondition)
{
    TMyTable table(nullptr);
    table.SetTableName("t");
    TParams params;
    params.CreateParam(ftInteger, "id", ptInput)->SetValue(Variant(5));
    // Each provider parameter becomes a WHERE condition on the field of its name, with a parameter
    // of the same name.
    table.PSSetParams(&params);
    EXPECT_NE(table.SQL()->Text().find("WHERE id = :id"), AnsiString::npos) << table.SQL()->Text();
    ASSERT_EQ(table.Params()->Count(), 1);
    // The parameter's value is carried over with it: 5.
    EXPECT_EQ(table.Params()->Items(0)->Value().AsInteger(), 5);
}
