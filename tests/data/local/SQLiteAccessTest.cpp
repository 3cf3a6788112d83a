// The local store's SQLite driver: opening the file, the statements of the
// local schema, literals, parameters, field types and fetching in blocks;
// the quick check of a damaged file, the write probe and the copy in memory.
#include "data/local/SQLiteAccess.h"
#include "tests/support/FileFaults.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// A database file in a folder of its own, removed afterwards.
class TLocalStore {
public:
    // The connection's server is the path of the store file. Connecting creates the Database
    // folder and the file, as the first test checks.
    TLocalStore()
    {
        static int counter = 0;
        folder_ = std::filesystem::temp_directory_path() /
                  ("mg-local-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        connection.SetServer(folder_.string() + "/Database/local.sqlite");
        connection.SetConnected(true);
    }
    ~TLocalStore()
    {
        // The connection is closed before remove_all deletes the folder that holds its file.
        connection.SetConnected(false);
        std::filesystem::remove_all(folder_);
    }

    // Every row of a query as texts ("(null)" for null).
    std::vector<std::vector<std::string>> Rows(const AnsiString& sql, int fetchRows = 2)
    {
        TSQLiteRecordSet records;
        records.SetConnection(&connection);
        records.SetSQL(sql);
        records.FetchRows = fetchRows;
        records.Open();
        std::vector<std::vector<std::string>> rows;
        // buffer is declared after records, so it is destroyed first and its deleter calls
        // FreeRecBuf while records still exists, even if a step below throws.
        std::unique_ptr<void, std::function<void(void*)>> buffer(records.AllocRecBuf(),
                                                                 [&](void* b) { records.FreeRecBuf(b); });
        for (;;) {
            records.GetNextRecord(buffer.get());
            // EOF is checked after each fetch, so the fetch that finds no row ends the loop before
            // any field of that row is read.
            if (records.GetEOF())
                break;
            std::vector<std::string> row;
            // GetFieldAsVariant numbers fields from 1, while Fields()[i] below counts from 0.
            for (int field = 1; field <= records.Fields().Count(); ++field) {
                const Variant value = records.GetFieldAsVariant(field, buffer.get());
                row.push_back(VarIsNull(value) ? "(null)" : value.AsString());
            }
            rows.push_back(row);
        }
        // Types and keys are taken before Close and kept in members, because tests read them after
        // Rows returns.
        lastTypes.clear();
        lastKeys.clear();
        for (int i = 0; i < records.Fields().Count(); ++i) {
            lastTypes.push_back(records.Fields()[i]->DataType);
            if (records.Fields()[i]->IsKey)
                lastKeys.push_back(records.Fields()[i]->Name);
        }
        records.Close();
        return rows;
    }

    TSQLiteConnection connection;
    // These are the data type codes of the last result's fields, in column order.
    std::vector<uint16_t> lastTypes;
    // The names of the key fields of the last result.
    std::vector<std::string> lastKeys;

private:
    std::filesystem::path folder_;
};

using TRows = std::vector<std::vector<std::string>>;

TEST(TSQLiteConnection, CreatesTheFolderAndTheFile)
{
    TLocalStore store;
    EXPECT_TRUE(store.connection.GetConnected());
    EXPECT_TRUE(FileExists(store.connection.FileName()));
    store.connection.ExecSQL("create table t (a INTEGER)");
    store.connection.SetConnected(false);
    store.connection.SetConnected(true);
    // The table survives the reconnect, so the store is the file on disk and not the connection.
    EXPECT_EQ(store.Rows("select count(*) from t"), (TRows{{"0"}}));
}

TEST(TSQLiteConnection, AnUnopenableFileRaises)
{
    TSQLiteConnection connection;
    // No folder can be created under /proc, so connecting throws and the connection stays
    // disconnected.
    connection.SetServer("/proc/no-such-folder/x.sqlite");
    EXPECT_THROW(connection.SetConnected(true), ESQLiteError);
    EXPECT_FALSE(connection.GetConnected());
}

TEST(TSQLiteConnection, SchemaStatementsRunAndRepeatingThemRaises)
{
    TLocalStore store;
    store.connection.ExecSQL("CREATE TABLE ticket_tbl (ticket_id INTEGER, currency_pair TEXT, state TEXT)");
    store.connection.ExecSQL("alter table ticket_tbl add strategy_name CHAR(128)");
    try {
        store.connection.ExecSQL("alter table ticket_tbl add strategy_name CHAR(128)");
        ADD_FAILURE() << "adding an existing column did not raise";
    } catch (const ESQLiteError& e) {
        // The message is SQLite's own text, passed through unchanged.
        EXPECT_EQ(e.Message(), "duplicate column name: strategy_name");
    }
    // This is a schema statement in the older style, with AUTOINC, BLOB(200,1) and a quoted name
    // ending in ".db"; it runs, and a second run raises because the table exists.
    const char* log = "CREATE TABLE \"log_tbl.db\" ( log_id                                 AUTOINC, event_type      "
                      "                       INTEGER, verbose                                INTEGER, location   "
                      "                            CHAR(255), description                            BLOB(200,1), "
                      "creation_date                          TIMESTAMP, PRIMARY KEY (log_id) )";
    store.connection.ExecSQL(log);
    EXPECT_THROW(store.connection.ExecSQL(log), ESQLiteError);
}

TEST(TSQLiteRecordSet, AutoIncrementKeysFillThemselves)
{
    TLocalStore store;
    store.connection.ExecSQL("CREATE TABLE \"lotsize_tbl.db\" ( lotsize_id AUTOINC, currency_symbol CHAR(32), "
                             "last_update INTEGER, PRIMARY KEY (lotsize_id) )");
    store.connection.ExecSQL("insert into lotsize_tbl (currency_symbol, last_update) values ( \"EUR\", \"12\")");
    store.connection.ExecSQL("insert into lotsize_tbl (currency_symbol, last_update) values ( \"USD\", \"13\")");
    EXPECT_EQ(store.Rows("select * from lotsize_tbl"), (TRows{{"1", "EUR", "12"}, {"2", "USD", "13"}}));
    // AUTOINC and INTEGER read as dcInt32 and CHAR(32) reads as dcString. last_update, inserted as
    // the text "12", reads back as 12.
    EXPECT_EQ(store.lastTypes, (std::vector<uint16_t>{dcInt32, dcString, dcInt32}));
}

TEST(TSQLiteRecordSet, KeyFieldsAreAWholePrimaryKeyReadStraightFromItsTable)
{
    TLocalStore store;
    store.connection.ExecSQL("CREATE TABLE \"log_tbl.db\" ( log_id AUTOINC, event_type INTEGER, "
                             "PRIMARY KEY (log_id) )");
    store.connection.ExecSQL("create table pair (a INTEGER, b INTEGER, c TEXT, primary key (a, b))");
    store.connection.ExecSQL("create table plain (a INTEGER, c TEXT)");
    store.connection.ExecSQL("insert into log_tbl (event_type) values (1)");
    store.connection.ExecSQL("insert into pair (a, b, c) values (1, 2, 'x')");
    store.connection.ExecSQL("insert into plain (a, c) values (1, 'x')");
    const struct {
        const char* sql;
        std::vector<std::string> keys;
    } cases[] = {
        {"select * from log_tbl order by log_id", {"log_id"}},
        {"select event_type, log_id from log_tbl", {"log_id"}},
        {"select * from pair", {"a", "b"}},
        {"select a, c from pair", {}},  // half a key tells no rows apart
        {"select * from plain", {}},    // rows told apart by their row id only
        {"select log_id + 0 as id from log_tbl", {}},
        {"select max(log_id) from log_tbl", {}},
        {"select l.log_id, p.a, p.b from log_tbl l, pair p", {"log_id", "a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        store.Rows(c.sql);
        EXPECT_EQ(store.lastKeys, c.keys);
    }
}

TEST(TSQLiteRecordSet, DoubleQuotesAreTextNeverAColumn)
{
    TLocalStore store;
    store.connection.ExecSQL("CREATE TABLE lotsize_tbl (currency_symbol CHAR(32), lotsize CHAR(32))");
    store.connection.ExecSQL("insert into lotsize_tbl (currency_symbol, lotsize) values (\"lotsize\", \"0\")");
    store.connection.ExecSQL("insert into lotsize_tbl (currency_symbol, lotsize) values (\"EUR\", \"EUR\")");
    // If "lotsize" named the column, the row EUR/EUR would match, because its two columns are
    // equal. Only the row whose symbol is the text "lotsize" comes back, so double quotes are
    // text.
    EXPECT_EQ(store.Rows("select currency_symbol from lotsize_tbl where currency_symbol=\"lotsize\""),
              (TRows{{"lotsize"}}));
}

TEST(TSQLiteRecordSet, IntegerColumnsMatchTextComparisons)
{
    TLocalStore store;
    store.connection.ExecSQL("CREATE TABLE strategy_tbl (strategy_id INTEGER, name CHAR(128), beta_flag INTEGER)");
    store.connection.ExecSQL(
        "insert into strategy_tbl (strategy_id, name, beta_flag) values (\"1\", \"Trend Rider\", \"0\")");
    store.connection.ExecSQL(
        "insert into strategy_tbl (strategy_id, name, beta_flag) values (\"2\", \"Scalper\", \"1\")");
    // strategy_id and beta_flag were inserted as quoted text, yet the text '0' and the number 2
    // both match them.
    EXPECT_EQ(store.Rows("select * from strategy_tbl where beta_flag = '0' order by name"),
              (TRows{{"1", "Trend Rider", "0"}}));
    EXPECT_EQ(store.Rows("select name from strategy_tbl where strategy_id=2"), (TRows{{"Scalper"}}));
}

TEST(TSQLiteRecordSet, FetchesInBlocksAndTypesExpressionsFromTheirValues)
{
    TLocalStore store;
    store.connection.ExecSQL("create table n (v INTEGER)");
    for (int i = 1; i <= 7; ++i)
        store.connection.ExecSQL("insert into n (v) values (" + std::to_string(i) + ")");
    // Seven rows read in blocks of three all arrive; none is lost or repeated at a block edge.
    EXPECT_EQ(store.Rows("select v from n", 3).size(), 7u);
    EXPECT_EQ(store.Rows("select max(v), 'x' || v, v * 0.5, null from n where v = 7"),
              (TRows{{"7", "x7", "3.5", "(null)"}}));
    // Without a declared column, each expression's type comes from its value: max over INTEGER
    // gives dcInt64, concatenation gives dcExtString, v * 0.5 gives dcDouble, and a bare null
    // gives dcExtString.
    EXPECT_EQ(store.lastTypes, (std::vector<uint16_t>{dcInt64, dcExtString, dcDouble, dcExtString}));
    EXPECT_TRUE(store.Rows("select v from n where v > 100").empty());
}

TEST(TSQLiteCommand, BindsNamedParametersAndCountsRows)
{
    TLocalStore store;
    store.connection.ExecSQL("CREATE TABLE log_tbl ( log_id AUTOINC, event_type INTEGER, verbose INTEGER, location "
                             "CHAR(255), description BLOB(200,1), creation_date TIMESTAMP, PRIMARY KEY (log_id) )");
    TSQLiteCommand command;
    command.SetConnection(&store.connection);
    command.SetSQL("insert into log_tbl (event_type, location, description, verbose, creation_date) values ( 4, "
                   "\"TserverDM::MyConnectionError(1331)\", :desc, 0, :date )");
    TParamDesc* description = command.AddParam();
    // Parameters are named without the colon that marks them in the SQL.
    description->SetName("desc");
    description->SetValue(Variant(AnsiString("it's \"quoted\": caf\xe9")));
    TParamDesc* date = command.AddParam();
    date->SetName("date");
    date->SetValue(Variant::FromDate(46000.5));
    command.Execute(1);
    EXPECT_EQ(command.RowsAffected, 1);
    // Only the date is set to null for the second run; the description keeps its value, as the
    // second row shows.
    date->SetNull(true);
    command.Execute(1);
    EXPECT_EQ(store.Rows("select log_id, location, description, creation_date from log_tbl"),
              (TRows{{"1", "TserverDM::MyConnectionError(1331)", "it's \"quoted\": caf\xe9",
                      Variant::FromDate(46000.5).AsString()},
                     {"2", "TserverDM::MyConnectionError(1331)", "it's \"quoted\": caf\xe9", "(null)"}}));
    // AUTOINC gives dcInt32, CHAR(255) dcString, BLOB(200,1) dcMemo and TIMESTAMP dcDateTime.
    EXPECT_EQ(store.lastTypes, (std::vector<uint16_t>{dcInt32, dcString, dcMemo, dcDateTime}));
}

TEST(TSQLiteCommand, ErrorsCarrySQLitesMessage)
{
    TLocalStore store;
    TSQLiteCommand command;
    command.SetConnection(&store.connection);
    command.SetSQL("delete from no_such_tbl");
    try {
        command.Execute(1);
        ADD_FAILURE() << "no error";
    } catch (const ESQLiteError& e) {
        EXPECT_EQ(e.Message(), "no such table: no_such_tbl");
    }
    command.SetSQL("select 1; select 2");
    // Two statements in one command raise, as does a command with no connection set.
    EXPECT_THROW(command.Execute(1), ESQLiteError);
    TSQLiteCommand unconnected;
    unconnected.SetSQL("select 1");
    EXPECT_THROW(unconnected.Execute(1), ESQLiteError);
}

// --- A damaged file, one that takes no write, a copy in memory ---------------------------------

TEST(ESQLiteError, TellsDamageFromAFileThatTakesNoWrite)
{
    struct Case {
        int code;  // SQLite's primary result code
        bool damaged;
        bool unwritable;
    };
    // Each code is classed as damaged, as unwritable or as neither; none in this table is both.
    const Case cases[] = {{11, true, false}, {26, true, false}, {8, false, true}, {13, false, true},
                          {10, false, true}, {14, false, true}, {3, false, true}, {5, false, false},
                          {1, false, false}, {19, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const ESQLiteError error(c.code, "x");
        EXPECT_EQ(error.Damaged(), c.damaged);
        EXPECT_EQ(error.Unwritable(), c.unwritable);
    }
}

TEST(TSQLiteConnection, TheQuickCheckFindsACutFileAGarbageHeaderAndAGarbagePage)
{
    enum class Harm { None, CutInHalf, GarbageHeader, GarbagePage };
    for (const Harm harm : {Harm::None, Harm::CutInHalf, Harm::GarbageHeader, Harm::GarbagePage}) {
        SCOPED_TRACE(static_cast<int>(harm));
        TLocalStore store;
        // About twenty pages, nearly all of them rows of t.
        store.connection.ExecSQL("create table t (a INTEGER, b TEXT)");
        store.connection.ExecSQL("begin");
        for (int i = 0; i < 400; ++i)
            store.connection.ExecSQL("insert into t values (" + IntToStr(i) + ", '" + std::string(200, 'x') + "')");
        store.connection.ExecSQL("commit");
        const std::filesystem::path file = NativePath(store.connection.FileName());
        store.connection.SetConnected(false);
        // pages counts the file's 4096-byte blocks; at least ten are needed so that half the file
        // and the middle page both lie past the first page.
        const std::uintmax_t pages = std::filesystem::file_size(file) / 4096;
        ASSERT_GE(pages, 10u);
        switch (harm) {
        case Harm::None: break;
        // Cutting keeps the first half of the blocks, the header harm overwrites the first 100
        // bytes, and the page harm overwrites one whole block in the middle.
        case Harm::CutInHalf: std::filesystem::resize_file(file, pages / 2 * 4096); break;
        case Harm::GarbageHeader: Overwrite(file, 0, 100); break;
        case Harm::GarbagePage: Overwrite(file, pages / 2 * 4096, 4096); break;
        }
        store.connection.SetConnected(true);
        bool damaged = false;
        try {
            const AnsiString findings = store.connection.QuickCheck();
            // Damage can surface either as QuickCheck findings other than "ok" or as an error
            // thrown on reading that reports Damaged(); both count.
            damaged = findings != "ok";
        } catch (const ESQLiteError& error) {
            damaged = error.Damaged();
        }
        EXPECT_EQ(damaged, harm != Harm::None);
    }
}

TEST(TSQLiteConnection, TheWriteProbeTellsAStoreThatTakesNoWriteAndLeavesNothing)
{
    TLocalStore store;
    store.connection.ExecSQL("create table t (a INTEGER)");
    // An empty result means the write went through. Otherwise the result is SQLite's message, as
    // with query_only switched on below.
    EXPECT_EQ(store.connection.WriteProbe(), "");
    store.connection.ExecSQL("PRAGMA query_only = 1");
    EXPECT_EQ(store.connection.WriteProbe(), "attempt to write a readonly database");
    store.connection.ExecSQL("PRAGMA query_only = 0");
    // Only t is listed, so the probe left no table behind, and the insert after it shows that
    // writes work again.
    EXPECT_EQ(store.Rows("select name from sqlite_master"), (TRows{{"t"}}));
    store.connection.ExecSQL("insert into t values (1)");
}

TEST(TSQLiteConnection, AMemoryCopyReadsTheFileAndWritesNothingBack)
{
    TLocalStore store;
    store.connection.ExecSQL("create table t (a INTEGER)");
    store.connection.ExecSQL("insert into t values (1)");
    const AnsiString file = store.connection.FileName();
    store.connection.SetConnected(false);
    const std::string before = ReadBytes(NativePath(file));

    store.connection.SetMemoryCopy(true);
    store.connection.SetConnected(true);
    // The memory copy keeps the file's name, though it reads the file only on connect.
    EXPECT_EQ(store.connection.FileName(), file);
    EXPECT_EQ(store.Rows("select a from t"), (TRows{{"1"}}));
    store.connection.ExecSQL("insert into t values (2)");
    EXPECT_EQ(store.connection.WriteProbe(), "");
    EXPECT_EQ(store.Rows("select count(*) from t"), (TRows{{"2"}}));
    store.connection.SetConnected(false);
    // The file's bytes are unchanged after the insert, the probe and the disconnect, so nothing
    // was written back.
    EXPECT_EQ(ReadBytes(NativePath(file)), before);

    // Without a file the copy starts empty, and no file is made.
    std::filesystem::remove(NativePath(file));
    store.connection.SetConnected(true);
    EXPECT_TRUE(store.Rows("select name from sqlite_master").empty());
    store.connection.ExecSQL("create table u (a INTEGER)");
    store.connection.SetConnected(false);
    EXPECT_FALSE(FileExists(file));
    // The flag is switched off again so that the fixture's destructor closes an ordinary
    // connection.
    store.connection.SetMemoryCopy(false);
}

}  // namespace
