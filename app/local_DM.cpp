// The local data module: store, settings, members query and event log writer.
#include "app/local_DM.h"

#include "app/Utils.h"
#include "data/local/Database.h"
#include "data/local/Query.h"
#include "data/local/SQLiteAccess.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Params.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"

// Set by the constructor before the store opens; the destructor clears it only while it still
// points at that module, so a module made later keeps its own pointer.
TlocalDM* localDM = nullptr;

namespace {

// The tables that come with the installation, at their first columns; the
// schema check adds the rest. Kept only when the store is new.
const char* const kInstalledTables[] = {
    "CREATE TABLE ticket_tbl (ticket_id INTEGER, currency_pair CHAR(64), state CHAR(32), trade_type CHAR(32), "
    "entry_price CHAR(32), target_price1 CHAR(32), target_price2 CHAR(32), target_price3 CHAR(32), "
    "stop_loss_price CHAR(32), expiry_date INTEGER, creation_date INTEGER, last_updated INTEGER, "
    "entry_date INTEGER, exit_date INTEGER, exit_price CHAR(32), beta_flag INTEGER)",
    // Not unique: a ticket is replaced by deleting and inserting it.
    "CREATE INDEX ticket_tbl_ticket_id ON ticket_tbl(ticket_id)",
    // Several rows may share a name (a write under a name whose value reads
    // "NULL" inserts another).
    "CREATE TABLE local_resource_tbl (resource_name CHAR(255), resource_value TEXT, user_id INTEGER)",
    "CREATE TABLE user_tbl (username CHAR(64), name CHAR(255), type CHAR(16), user_id INTEGER)",
};

// The tables made by the upgrade, in the store's own dialect.
const char* const kLotSizeTable =
    "CREATE TABLE \"lotsize_tbl.db\" ( lotsize_id             AUTOINC, currency_symbol        CHAR(32), "
    "currency_name          CHAR(128), lotsize                CHAR(32), euro_exchange_rate          CHAR(32), "
    "last_update            INTEGER, PRIMARY KEY (lotsize_id) )";
const char* const kAutomatedStrategyTable =
    "CREATE TABLE \"automated_strategy_tbl.db\" ( automated_strategy_id             AUTOINC, name              "
    "                CHAR(128), datafeed_file                              CHAR(255), datafeed_last_refresh     "
    "        INTEGER, file_last_update                       INTEGER, server_last_update                     "
    "INTEGER, ticket_id                              INTEGER, strategy_id                              INTEGER, "
    "PRIMARY KEY (automated_strategy_id) )";
// The event log's table; WriteLogEvent fills event_type, verbose, location, description (bound as
// a memo) and creation_date (bound as a date and time).
const char* const kLogTable =
    "CREATE TABLE \"log_tbl.db\" ( log_id                                 AUTOINC, event_type                   "
    "          INTEGER, verbose                                INTEGER, location                               "
    "CHAR(255), description                            BLOB(200,1), creation_date                          "
    "TIMESTAMP, PRIMARY KEY (log_id) )";
const char* const kStrategyTable =
    "CREATE TABLE \"strategy_tbl.db\" ( strategy_id                            INTEGER, name                      "
    "             CHAR(128), status                                 INTEGER, type                                 "
    "  INTEGER, beta_flag                              INTEGER, PRIMARY KEY (strategy_id) )";

// One upgrade step: its marker, and the table it makes or the column of
// ticket_tbl it adds (a column step when `column` is set).
struct TSchemaStep {
    // Name of the local_resource_tbl row that, once it reads anything but "NULL", keeps the step
    // from running again.
    const char* marker;
    // The table SchemaHas looks for when the statement raises.
    const char* table;
    // Null for a step that makes a table, which makes SchemaHas look in sqlite_master instead of
    // the table's columns.
    const char* column;
    // Run at most once per store, after which the marker is written.
    const char* statement;
};

// Run in this order by UpgradeSchema: three entries (column null) make tables, the other seven add
// columns to ticket_tbl.
const TSchemaStep kColumnSteps[] = {
    {"strategy_id", "ticket_tbl", "strategy_id", "alter table ticket_tbl add strategy_id INTEGER"},
    {"strategy_name", "ticket_tbl", "strategy_name", "alter table ticket_tbl add strategy_name CHAR(128)"},
    {"target_count", "ticket_tbl", "target_count", "alter table ticket_tbl add target_count INTEGER"},
    {"lotsize_tbl", "lotsize_tbl", nullptr, kLotSizeTable},
    {"automated_strategy_tbl", "automated_strategy_tbl", nullptr, kAutomatedStrategyTable},
    {"ticket_tbl.external_ticket_id", "ticket_tbl", "external_ticket_id",
     "alter table ticket_tbl add external_ticket_id INTEGER"},
    {"ticket_tbl.external_mt4_bar_id", "ticket_tbl", "external_mt4_bar_id",
     "alter table ticket_tbl add external_mt4_bar_id INTEGER"},
    {"ticket_tbl.external_mt4_ticket_id", "ticket_tbl", "external_mt4_ticket_id",
     "alter table ticket_tbl add external_mt4_ticket_id INTEGER"},
    {"ticket_tbl.live_ticket", "ticket_tbl", "live_ticket", "alter table ticket_tbl add live_ticket INTEGER"},
    {"log_tbl", "log_tbl", nullptr, kLogTable},
};

// Closing first lets a query left open by an earlier select take new SQL; errors from ExecSQL go
// to the caller.
void Run(TQuery* query, const AnsiString& statement)
{
    query->Close();
    query->SQL()->SetText(statement);
    query->ExecSQL();
}

// Whether the store already has the table (or, with `column`, the table's
// column); false when the store cannot tell.
bool SchemaHas(TQuery* query, const char* table, const char* column)
{
    try {
        query->Close();
        if (column != nullptr) {
            query->SQL()->SetText("select count(*) as n from pragma_table_info(:table) where name=:column");
            query->ParamByName("column")->SetAsString(column);
        } else {
            query->SQL()->SetText("select count(*) as n from sqlite_master where type='table' and name=:table");
        }
        query->ParamByName("table")->SetAsString(table);
        query->Open();
        // count(*) yields exactly one row, so n is there even when nothing matched.
        const bool found = query->FieldByName("n")->AsInteger() > 0;
        query->Close();
        return found;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

TlocalDM::TlocalDM(TComponent* owner) : TDataModule(owner)
{
    Database = New<TDatabase>(this);
    Database->SetName("Database");
    Database->SetDatabaseName("local_db");
    Database->SetDriverName("STANDARD");
    Database->SetSessionName("Default");
    // Bound before OpenStore runs, so DatabaseAfterConnect runs inside this constructor.
    Database->AfterConnect = TNotifyEvent::Bind<&TlocalDM::DatabaseAfterConnect>(this);
    miscQuery = New<TQuery>(this);
    miscQuery->SetName("miscQuery");
    miscQuery->SetDatabaseName("local_db");
    usersQuery = New<TQuery>(this);
    usersQuery->SetName("usersQuery");
    usersQuery->SetDatabaseName("local_db");
    usersQuery->SQL()->SetText("select * from user_tbl");
    usersSource = New<TDataSource>(this);
    usersSource->SetName("usersSource");
    usersSource->SetDataSet(usersQuery);
    // Already set while the store opens below, so code run from the after-connect event can find
    // the module through localDM.
    localDM = this;

    Database->Close();
    Session->NetFileDir = ProgramFolder();
    Session->PrivateDir = ProgramFolder();
    Database->Params()->Clear();
    Database->Params()->Add("DEFAULT DRIVER=PARADOX");
    Database->Params()->Add("ENABLE BCD=FALSE");
    Database->Params()->Add("LOCAL SHARE=FALSE");
    Database->Params()->Add("path=" + ProgramFolder() + "Database\\");
    // An SQLite error that means "cannot be written" first gets the once-only message; every
    // SQLite error then passes on as EDatabaseError with the store's file in front, and any other
    // exception passes on unchanged.
    SetEventLogSink([this](int type, const AnsiString& location, const AnsiString& description, std::uint8_t verbose) {
        try {
            WriteLogEvent(type, location, description, verbose);
        } catch (const ESQLiteError& error) {
            if (error.Unwritable())
                ReportUnwritable(error.Message());
            throw EDatabaseError(StoreFile() + ": " + error.Message());
        }
    });
    // Last, so that the folders, parameters and event-log writer are in place when the
    // after-connect event runs.
    OpenStore();
}

AnsiString TlocalDM::StoreFile() const
{
    return AnsiString(NativePath(Database->FileName()));
}

void TlocalDM::OpenStore()
{
    // Checked on a connection of its own before Database opens, so damage found here is set aside
    // before the main connection uses the file.
    const AnsiString damage = StoreDamage();
    if (!damage.empty())
        SetAsideDamagedStore(damage);
    try {
        Database->Open();
    } catch (const ESQLiteError& error) {
        // The schema check met a damaged page the quick check passed, or
        // could not write its steps.
        Database->Close();
        if (error.Damaged()) {
            SetAsideDamagedStore(error.Message());
            // The moved file leaves no store behind, so this Open makes a new one whose
            // after-connect event creates the installed tables; its errors are not caught here.
            Database->Open();
        } else if (error.Unwritable()) {
            OpenMemoryCopy(error.Message());
        } else {
            // Any other failure leaves the constructor.
            throw;
        }
        // The write probe below is skipped on these paths.
        return;
    }
    TSQLiteConnection* connection = Database->SQLiteConnection();
    // With no SQLite connection the reason is "" and no probe runs; a non-empty reason switches to
    // a memory copy even though opening succeeded.
    const AnsiString reason = connection != nullptr ? connection->WriteProbe() : AnsiString();
    if (!reason.empty())
        OpenMemoryCopy(reason);
}

AnsiString TlocalDM::StoreDamage() const
{
    const AnsiString file = Database->FileName();
    // No file yet (first start) gives nothing to check.
    if (file.empty() || !FileExists(file))
        return AnsiString();
    TSQLiteConnection check;
    try {
        check.Connect(file);
        const AnsiString findings = check.QuickCheck();
        // QuickCheck's "ok" means sound; any other text is its findings and goes into the message.
        return findings == "ok" ? AnsiString() : findings;
    } catch (const ESQLiteError& error) {
        // Only a damage error counts: a locked or unreadable file gives "", and the Open in
        // OpenStore meets that error itself.
        return error.Damaged() ? AnsiString(error.Message()) : AnsiString();
    }
}

void TlocalDM::SetAsideDamagedStore(const AnsiString& reason)
{
    // SetAsideStoreFile gives the name the file is kept under, or "" when it could not be moved.
    const AnsiString kept = SetAsideStoreFile(Database->FileName());
    if (kept.empty()) {
        ShowMessage("The local store " + StoreFile() + " is damaged (" + reason +
                    ") and could not be moved aside.\n\nMove the file out of its folder (keep it for support), "
                    "then start the program again.");
        // The user is told before this raises, and the raise ends OpenStore and the constructor.
        throw EDatabaseError("The local store " + StoreFile() + " is damaged: " + reason);
    }
    ShowMessage("The local store " + StoreFile() + " is damaged and cannot be used (" + reason +
                ").\n\nIt has been kept as " + kept +
                " for support, and a new store has been started. Your tickets and lists come again from the "
                "server when you log in; the settings kept on this computer (a remembered login, your "
                "preferences) have to be made again.");
}

void TlocalDM::OpenMemoryCopy(const AnsiString& reason)
{
    Database->Close();
    // Close comes first because the memory mode takes effect at the next Open; it is set before
    // ReportUnwritable so that the message picks the memory-copy wording.
    Database->SetMemoryCopy(true);
    ReportUnwritable(reason);
    Database->Open();
}

void TlocalDM::ReportUnwritable(const AnsiString& reason)
{
    // One message per module, however many settings or log writes fail afterwards.
    if (unwritableReported_)
        return;
    unwritableReported_ = true;
    const AnsiString what = "The local store " + StoreFile() + " cannot be written (" + reason + ").\n\n";
    // With a memory copy nothing of the session is kept; without one, later writes may be lost.
    if (Database->MemoryCopy())
        ShowMessage(what +
                    "The program goes on with a copy of it in memory: the settings, log entries and tickets of "
                    "this session are not kept. Make the folder and the file writable (or free some disk space), "
                    "then start the program again.");
    else
        ShowMessage(what +
                    "The program goes on, but what it stores from now on (settings, log entries, tickets) may be "
                    "lost. Free some disk space (or make the folder and the file writable), then start the "
                    "program again.");
}

TlocalDM::~TlocalDM()
{
    // Removed first, so that no event logged during or after destruction reaches this module's
    // writer.
    SetEventLogSink(nullptr);
    if (localDM == this)
        localDM = nullptr;
}

void TlocalDM::DatabaseAfterConnect(TObject*)
{
    // A new store gets the installed tables first.
    miscQuery->Close();
    // local_resource_tbl's presence marks a store that is not new.
    miscQuery->SQL()->SetText("select count(*) as n from sqlite_master where name='local_resource_tbl'");
    miscQuery->Open();
    const bool fresh = miscQuery->FieldByName("n")->AsInteger() == 0;
    miscQuery->Close();
    // All four installed statements run, in order, only when that table is absent; a store that
    // has it gets none of them.
    if (fresh) {
        for (const char* statement : kInstalledTables) {
            miscQuery->SQL()->SetText(statement);
            miscQuery->ExecSQL();
        }
    }
    // Empty until the main window sets it, so a connect before then only creates the installed
    // tables.
    if (RestructureDatabaseCheck)
        RestructureDatabaseCheck();
}

void TlocalDM::UpgradeSchema(TQuery* resetQuery)
{
    // Defaults of "1" through SetLocalResource, whose false answer (store closed or unwritable) is
    // ignored here.
    for (const char* setting : {"BringToFront", "MinimisedWarningSound"})
        if (GetLocalResource(setting) == "NULL")
            SetLocalResource(setting, "1");

    const auto runStep = [this](const TSchemaStep& step) {
        // A marker that reads anything but "NULL" (normally "defined") skips the step.
        if (GetLocalResource(step.marker) != "NULL")
            return;
        bool done = false;
        try {
            Run(miscQuery, step.statement);
            done = true;
        } catch (const std::exception&) {
            // A column or table that is already there counts as done.
            done = SchemaHas(miscQuery, step.table, step.column);
        }
        // Otherwise the step runs again at the next start.
        if (done)
            SetLocalResource(step.marker, "defined");
    };
    for (const TSchemaStep& step : kColumnSteps)
        runStep(step);

    // The downloaded tickets are cleared once, so that the next download
    // fetches them all again.
    if (GetLocalResource("ticket_tbl.beta_flag") == "NULL") {
        bool done = false;
        try {
            // Run on the caller's resetQuery, not on miscQuery.
            Run(resetQuery, "delete from ticket_tbl");
            Run(resetQuery, "delete from automated_strategy_tbl");
            // Without this row, GetLocalResource reads "NULL" for the refresh date.
            Run(resetQuery, "delete from local_resource_tbl where resource_name = 'ticket_last_refresh_date'");
            // Reached only when all three deletes ran; a failure part way repeats all three at the
            // next start, for example when automated_strategy_tbl was never made.
            done = true;
        } catch (const std::exception&) {
            // Tried again at the next start.
        }
        if (done)
            SetLocalResource("ticket_tbl.beta_flag", "defined");
    }

    // Comes after the clearing, so the strategy table is made on a store whose tickets are already
    // cleared.
    runStep({"strategy_tbl", "strategy_tbl", nullptr, kStrategyTable});

    // Inserted directly with the value "0", not through SetLocalResource, so an unwritable store
    // raises here instead of answering false.
    for (const char* setting : {"DebugMode", "PlayChatSound"})
        if (GetLocalResource(setting) == "NULL")
            Run(miscQuery, AnsiString("insert into local_resource_tbl ( resource_name, resource_value, user_id ) "
                                      "values ('") +
                               setting + "', '0', -1)");
}

AnsiString TlocalDM::GetLocalResource(const AnsiString& name)
{
    // A closed store reads like a missing row, so a caller cannot tell the two apart; neither can
    // it tell a stored value "NULL" from a missing row.
    if (!Database->Connected())
        return "NULL";
    miscQuery->Close();
    // Ordering by rowid makes the first inserted of several rows with this name the one read.
    miscQuery->SQL()->SetText("select * from local_resource_tbl where resource_name=:name order by rowid");
    miscQuery->ParamByName("name")->SetAsString(name);
    miscQuery->Open();
    if (miscQuery->RecordCount() == 0)
        return "NULL";
    // After Open the current record is the first row.
    return miscQuery->FieldByName("resource_value")->AsString();
}

void TlocalDM::InTransaction(const std::function<void()>& work)
{
    Database->StartTransaction();
    try {
        work();
    } catch (...) {
        // The work's error is the one to report.
        try {
            // Errors from the rollback are swallowed so that the work's own exception is the one
            // passed on.
            Database->Rollback();
        } catch (...) {
        }
        throw;
    }
    // Reached only when the work returned; an error from the commit passes to the caller as it is.
    Database->Commit();
}

bool TlocalDM::SetLocalResource(const AnsiString& name, const AnsiString& value)
{
    if (!Database->Connected())
        return false;
    // Read before miscQuery's SQL is replaced, since GetLocalResource uses the same query.
    const AnsiString current = GetLocalResource(name);
    miscQuery->Close();
    // A row whose value is "NULL" counts as missing, so another row of that name is inserted; an
    // update changes every row of the name.
    if (current == "NULL")
        miscQuery->SQL()->SetText(
            "insert into local_resource_tbl (resource_name, resource_value, user_id) values (:name, :value, -1)");
    else
        miscQuery->SQL()->SetText("update local_resource_tbl set resource_value=:value where resource_name=:name");
    miscQuery->ParamByName("name")->SetAsString(name);
    miscQuery->ParamByName("value")->SetAsString(value);
    try {
        miscQuery->ExecSQL();
    } catch (const ESQLiteError& error) {
        // Only "cannot be written" becomes false; every other error passes to the caller.
        if (!error.Unwritable())
            throw;
        ReportUnwritable(error.Message());
        return false;
    }
    return true;
}

void TlocalDM::RefreshUsers()
{
    usersQuery->Close();
    // Setting the SQL again puts back the full members select, whatever other SQL the query held.
    usersQuery->SQL()->SetText("select * from user_tbl");
    usersQuery->Open();
}

void TlocalDM::WriteLogEvent(int type, const AnsiString& location, const AnsiString& description, std::uint8_t verbose)
{
    miscQuery->Close();
    // Type and verbose are written into the text and location goes between double quotes; for type
    // 3, location "Login(120)" and verbose 0 the values read ( 3, "Login(120)", :desc, 0, :date ).
    miscQuery->SQL()->SetText(CFormat("insert into log_tbl (event_type, location, description, verbose, "
                                      "creation_date) values ( %d, \"%s\", :desc, %d, :date )",
                                      type, location, static_cast<int>(verbose)));
    // The local time of the write, not of the event's cause.
    miscQuery->ParamByName("date")->SetAsDateTime(Now());
    miscQuery->ParamByName("desc")->SetAsMemo(description);
    miscQuery->ExecSQL();
    // Refreshed only when the main window has set its query and it is open; an error from ExecSQL
    // above skips this and goes to the sink's handler.
    if (MainLogQuery != nullptr && MainLogQuery->Active())
        MainLogQuery->Refresh();
}
