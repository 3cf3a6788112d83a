// The local database and query components as the program uses them on
// "local_db": the folder made on connect, the after-connect event, queries
// found by database name, statements in the store's dialect, parameters,
// field access and refresh.
#include "data/local/Query.h"
#include "data/local/Database.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Each instance registers a database named "local_db" whose path param points into a fresh
// temporary folder, and deletes that folder on destruction, so every test starts from an empty
// store.
class TLocalDb {
public:
    TLocalDb()
    {
        // The process id and this counter, which grows with each construction, keep stores apart
        // between parallel test processes and between the cases of one test, such as the refresh
        // table that builds a new fixture for each case.
        static int counter = 0;
        folder_ = std::filesystem::temp_directory_path() /
                  ("mg-localdb-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        // Queries find this object by its name: they set "local_db" too, and Session->FindDatabase
        // returns this instance even when asked for "LOCAL_DB".
        database = std::make_unique<TDatabase>(nullptr);
        database->SetDatabaseName("local_db");
        // Params are cleared first so that only these four entries apply; the "path=" entry puts
        // the store file in folder_/Database/, where the first test finds local_db.sqlite.
        database->Params()->Clear();
        database->Params()->Add("DEFAULT DRIVER=PARADOX");
        database->Params()->Add("ENABLE BCD=FALSE");
        database->Params()->Add("LOCAL SHARE=FALSE");
        database->Params()->Add("path=" + folder_.string() + "/Database/");
    }
    ~TLocalDb()
    {
        // The database is released before remove_all, so nothing still refers to the folder when
        // it is deleted.
        database.reset();
        std::filesystem::remove_all(folder_);
    }

    // A query on "local_db" with the statement.
    std::unique_ptr<TQuery> Query(const AnsiString& sql)
    {
        // The query has no owner and is returned unopened, so the caller owns it and chooses Open
        // or ExecSQL.
        auto query = std::make_unique<TQuery>(nullptr);
        query->SetDatabaseName("local_db");
        query->SQL()->SetText(sql);
        return query;
    }
    // The database need not be opened first: several tests call this on a database they never
    // opened, so the query connects it as needed. The temporary query is destroyed at the end of
    // the statement.
    void Exec(const AnsiString& sql) { Query(sql)->ExecSQL(); }

    // This is public so that tests can set AfterConnect, open and close the store, and switch it
    // to a memory copy.
    std::unique_ptr<TDatabase> database;

private:
    std::filesystem::path folder_;
};

TEST(TDatabase, ConnectsToItsFileInTheDatabaseFolderAndRaisesAfterConnect)
{
    TLocalDb db;
    int connects = 0;
    db.database->AfterConnect = TNotifyEvent::FromFunction([&](TObject*) { ++connects; });
    EXPECT_EQ(Session->FindDatabase("LOCAL_DB"), db.database.get());
    db.database->Open();
    EXPECT_TRUE(db.database->Connected());
    // One Open raises AfterConnect exactly once.
    EXPECT_EQ(connects, 1);
    // The file name is the path param's folder plus the database name and ".sqlite".
    EXPECT_TRUE(db.database->FileName().ends_with("/Database/local_db.sqlite"));
    EXPECT_TRUE(FileExists(db.database->FileName()));
    db.database->Close();
    EXPECT_FALSE(db.database->Connected());
}

TEST(TDatabase, OnAMemoryCopyNothingReachesTheFile)
{
    TLocalDb db;
    db.database->Open();
    db.Exec("create table t (a INTEGER)");
    db.database->Close();
    // The switch is made while the database is closed and takes effect on the next Open, which
    // works on a copy of the file held in memory.
    db.database->SetMemoryCopy(true);
    db.database->Open();
    db.Exec("create table u (a INTEGER)");
    auto tables = db.Query("select count(*) as n from sqlite_master");
    tables->Open();
    // The count is 2 because the copy holds t from the file and u, which was created in the copy.
    EXPECT_EQ(tables->FieldByName("n")->AsInteger(), 2);
    tables->Close();
    db.database->Close();
    db.database->SetMemoryCopy(false);
    db.database->Open();
    // The query was closed, not unprepared, across the reconnect: it runs
    // on the file now, not on the copy.
    tables->Open();
    // The count is now 1: only t is on disk, so u never left the copy.
    EXPECT_EQ(tables->FieldByName("n")->AsInteger(), 1);
}

TEST(SetAsideStoreFile, KeepsTheFileUnderTheDateWithItsJournalAndNeverOverAnother)
{
    // The fixed clock, installed by ScopedClock for the whole test, keeps the date in stem equal
    // to the one SetAsideStoreFile puts into the names it makes.
    ManualClock clock;
    ScopedClock scoped(clock);
    TLocalDb db;
    db.database->Open();
    db.Exec("create table t (a INTEGER)");
    db.database->Close();
    const AnsiString file = db.database->FileName();
    // For a given day the stem is the store's folder plus "local_db-damaged-" and the date as
    // yyyy-mm-dd; the kept file adds ".sqlite", or "-2.sqlite", "-3.sqlite" for later ones that
    // day.
    const AnsiString stem =
        NativePath(ExtractFilePath(file)) + "local_db-damaged-" + FormatDateTime("yyyy-mm-dd", Now());
    // A journal is written beside the store to show that it moves together with the store file.
    std::ofstream(NativePath(file + "-journal")) << "journal";

    const AnsiString kept = SetAsideStoreFile(file);
    EXPECT_EQ(kept, stem + ".sqlite");
    EXPECT_FALSE(FileExists(file));
    EXPECT_FALSE(FileExists(file + "-journal"));
    EXPECT_TRUE(FileExists(kept));
    EXPECT_TRUE(FileExists(kept + "-journal"));

    // A second one the same day gets a number; the first stays as it was.
    db.database->Open();
    db.database->Close();
    EXPECT_EQ(SetAsideStoreFile(file), stem + "-2.sqlite");
    db.database->Open();
    db.database->Close();
    EXPECT_EQ(SetAsideStoreFile(file), stem + "-3.sqlite");
    EXPECT_TRUE(FileExists(kept + "-journal"));
    // No file, nothing moved.
    EXPECT_EQ(SetAsideStoreFile(file), "");
}

TEST(TQuery, RunsTheStoresStatementsAndReadsFieldsByName)
{
    TLocalDb db;
    // The values are in double quotes, which in this dialect are text literals and not column
    // names.
    db.Exec("CREATE TABLE local_resource_tbl (resource_name TEXT, resource_value TEXT, user_id INTEGER)");
    db.Exec(
        "insert into local_resource_tbl (resource_name, resource_value, user_id) values (\"disclaimer\", \"1\", -1)");
    db.Exec(
        "insert into local_resource_tbl (resource_name, resource_value, user_id) values (\"username\", \"bob\", -1)");
    auto query = db.Query("select * from local_resource_tbl where resource_name=\"username\"");
    query->Open();
    EXPECT_EQ(query->RecordCount(), 1);
    EXPECT_EQ(query->FieldByName("resource_value")->AsString(), "bob");
    EXPECT_EQ(query->FieldByName("user_id")->AsInteger(), -1);
    query->Close();
    query->SQL()->SetText("update local_resource_tbl set resource_value=\"alice\" where resource_name=\"username\"");
    query->ExecSQL();
    // RowsAffected reports the rows changed by the last ExecSQL.
    EXPECT_EQ(query->RowsAffected(), 1);
    query->SQL()->SetText("select * from local_resource_tbl order by resource_name");
    query->Open();
    EXPECT_EQ(query->RecordCount(), 2);
    std::vector<std::string> values;
    // With the rows ordered by resource_name, "disclaimer" comes before "username", so the values
    // read are "1" and then the updated "alice".
    for (query->First(); !query->Eof(); query->Next())
        values.push_back(query->FieldByName("resource_value")->AsString());
    EXPECT_EQ(values, (std::vector<std::string>{"1", "alice"}));
}

TEST(TQuery, BindsNamedParametersForTextWithQuotesAndDates)
{
    TLocalDb db;
    // The quoted "log_tbl.db" is created here, yet the statements below use log_tbl, so the
    // dialect maps the quoted name to log_tbl. log_id AUTOINC numbers the rows 1, 2.
    db.Exec("CREATE TABLE \"log_tbl.db\" ( log_id AUTOINC, event_type INTEGER, verbose INTEGER, location CHAR(255), "
            "description BLOB(200,1), creation_date TIMESTAMP, PRIMARY KEY (log_id) )");
    auto insert = db.Query("insert into log_tbl (event_type, location, description, verbose, creation_date) values "
                           "( 4, \"TserverDM::MyConnectionError(1331)\", :desc, 0, :date )");
    const TDateTime when = EncodeDateTime(2026, 12, 7, 9, 5, 0, 0);
    // Backticks and both kinds of quote come back unchanged because the text is bound as a
    // parameter and never spliced into the SQL.
    insert->ParamByName("desc")->SetAsMemo("say `hi` and it's \"fine\"");
    insert->ParamByName("date")->SetAsDateTime(when);
    insert->ExecSQL();
    // Running the same insert twice reuses the bound values, which gives two rows and makes the
    // last log_id 2.
    insert->ExecSQL();
    auto select = db.Query("select * from log_tbl order by log_id");
    select->Open();
    ASSERT_EQ(select->RecordCount(), 2);
    select->Last();
    EXPECT_EQ(select->FieldByName("log_id")->AsInteger(), 2);
    EXPECT_EQ(select->FieldByName("location")->AsString(), "TserverDM::MyConnectionError(1331)");
    EXPECT_EQ(select->FieldByName("description")->AsString(), "say `hi` and it's \"fine\"");
    EXPECT_EQ(select->FieldByName("creation_date")->AsDateTime(), when);
}

TEST(TQuery, RefreshReadsRowsWrittenSinceAndKeepsTheStatement)
{
    TLocalDb db;
    db.Exec("CREATE TABLE user_tbl (username TEXT, name TEXT, type TEXT, user_id INTEGER)");
    auto users = db.Query("select * from user_tbl");
    users->Open();
    EXPECT_EQ(users->RecordCount(), 0);
    // user_id is given as the text "7" and reads back as the integer 7.
    db.Exec("insert into user_tbl (username, name, type, user_id) values (\"bob\", \"Bob B\", \"0\", \"7\")");
    // Refresh reruns the same statement, so the row inserted after Open becomes visible without
    // setting the SQL again.
    users->Refresh();
    EXPECT_EQ(users->RecordCount(), 1);
    EXPECT_EQ(users->FieldByName("user_id")->AsInteger(), 7);
}

// A grid's view of a dataset: a window of five rows through a data link.
class TFiveRowView : public TDataLink {
public:
    // A buffer count of 5 gives the link a five-record window. The source is owned by the view and
    // points at the dataset handed in.
    explicit TFiveRowView(TDataSet* dataSet)
    {
        source_.SetDataSet(dataSet);
        SetBufferCount(5);
        SetDataSource(&source_);
    }
    // Detaching here runs before source_ is destroyed, because members outlive the destructor
    // body, so the link never refers to a source that no longer exists.
    ~TFiveRowView() override { SetDataSource(nullptr); }
    // The id of the top row.
    int TopId()
    {
        // The active slot is saved, moved to slot 0 (the top of the window) to read its id, and
        // then restored, so the dataset's current row is back where it was for later checks.
        const int active = ActiveRecord();
        SetActiveRecord(0);
        const int id = DataSet()->FieldByName("id")->AsInteger();
        SetActiveRecord(active);
        return id;
    }

private:
    TDataSource source_{nullptr};
};

TEST(TQuery, RefreshKeepsTheCurrentRowAndTheRowsInView)
{
    // Rows 1..20 in a view of five rows; `place` is where the user stood
    // ("end": the last row, "10": row 10 with 6..10 in view, "1": the first
    // row), then the table changes and the query is refreshed. With a key
    // the same row stays current, else (or when it is gone) the same place,
    // at most the new count; the view keeps its top row while the current
    // row's place in it can be kept.
    const struct {
        const char* name;
        bool keyed;
        const char* place;
        const char* change;
        // current is the id of the current row after Refresh; top is the id at the top of the
        // five-row view.
        int current;
        int top;
    } cases[] = {
        {"keyed, at the end, rows added", true, "end", "insert into t (id) values (21), (22), (23)", 20, 16},
        {"unkeyed, at the end, rows added", false, "end", "insert into t (id) values (21), (22), (23)", 20, 16},
        {"keyed, rows added before", true, "10", "insert into t (id) values (-1), (0)", 10, 6},
        {"unkeyed, rows added before", false, "10", "insert into t (id) values (-1), (0)", 8, 4},
        {"keyed, rows removed before", true, "10", "delete from t where id <= 3", 10, 6},
        {"unkeyed, rows removed before", false, "10", "delete from t where id <= 3", 13, 9},
        {"keyed, the current row removed", true, "10", "delete from t where id = 10", 11, 6},
        {"keyed, rows removed after", true, "10", "delete from t where id > 10", 10, 6},
        {"unkeyed, at the end, the last rows removed", false, "end", "delete from t where id >= 18", 17, 13},
        {"unkeyed, more rows removed than stood before", false, "10", "delete from t where id >= 4", 3, 1},
        {"keyed, at the first row, rows added", true, "1", "insert into t (id) values (21)", 1, 1},
        {"unkeyed, nothing changed", false, "10", "update t set name = 'x'", 10, 6},
    };
    // Each case builds its own store and query, so no change carries over from one case to the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLocalDb db;
        db.Exec(c.keyed ? "create table t (id INTEGER PRIMARY KEY, name TEXT)"
                        : "create table t (id INTEGER, name TEXT)");
        for (int id = 1; id <= 20; ++id)
            db.Exec("insert into t (id, name) values (" + std::to_string(id) + ", 'n')");
        auto query = db.Query("select * from t order by id");
        query->Open();
        // The view is attached before the moves, so its window follows them. Last leaves id 20 at
        // the bottom with top 16; First then MoveBy(9) reaches id 10 with 6..10 in view.
        TFiveRowView view(query.get());
        if (std::string(c.place) == "end") {
            query->Last();
        } else {
            query->First();
            query->MoveBy(std::stoi(c.place) - 1);
        }
        db.Exec(c.change);
        // Worked examples from the table: unkeyed with -1 and 0 added keeps place 10, which is now
        // id 8, and top place 6, which is id 4. Unkeyed with ids >= 4 deleted leaves 3 rows, so
        // the place is capped at 3 and the top is id 1. Keyed with id 10 deleted moves to place
        // 10, which is now id 11.
        query->Refresh();
        EXPECT_EQ(query->FieldByName("id")->AsInteger(), c.current);
        EXPECT_EQ(view.TopId(), c.top);
    }
}

TEST(TQuery, RefreshOfARowSetThatEmptiedOrFilledAgain)
{
    TLocalDb db;
    db.Exec("create table t (id INTEGER, name TEXT)");
    db.Exec("insert into t (id) values (1), (2), (3)");
    auto query = db.Query("select * from t order by id");
    query->Open();
    query->Last();
    db.Exec("delete from t");
    query->Refresh();
    EXPECT_TRUE(query->IsEmpty());
    // An emptied result reports RecNo 0. After a refill, Refresh puts the current row on the first
    // row, id 4.
    EXPECT_EQ(query->RecNo(), 0);
    db.Exec("insert into t (id) values (4), (5)");
    query->Refresh();
    EXPECT_EQ(query->FieldByName("id")->AsInteger(), 4);
}

TEST(TQuery, ErrorsOfTheStoreReachTheCaller)
{
    TLocalDb db;
    db.Exec("CREATE TABLE ticket_tbl (ticket_id INTEGER)");
    db.Exec("alter table ticket_tbl add strategy_id INTEGER");
    // Adding the same column twice raises EDatabaseError, the error the store's failure reaches
    // the caller as.
    EXPECT_THROW(db.Exec("alter table ticket_tbl add strategy_id INTEGER"), EDatabaseError);
    auto orphan = std::make_unique<TQuery>(nullptr);
    orphan->SetDatabaseName("no_such_db");
    orphan->SQL()->SetText("select 1");
    try {
        orphan->Open();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        // The error for an unknown database comes from Open and names the database as the query
        // gave it.
        EXPECT_EQ(e.Message(), "Database no_such_db not found");
    }
}

}  // namespace
