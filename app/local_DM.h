// The local data module: the program's own store ("local_db", an SQLite file
// in the program folder's Database folder), the local settings kept in
// local_resource_tbl, the members query, and the writer of the event log.
//
// Settings are name/value rows written with user_id -1. "NULL" stands for
// "no value": reading a name without a row, or any name while the store is
// closed, gives "NULL". Names and values are bound as parameters, so a
// remembered password or a greeting with quotes is stored as it is.
//
// While the module lives it is the event log's writer (Utils.h LogEvent):
// each event becomes a row of log_tbl, and the log view's query is
// refreshed when it is open.
//
// The store is the program's cache of the service's data plus its own
// settings and log, so a bad file never ends the program:
// - A damaged file (SQLite's quick check at the start, or a damaged page met
//   while connecting) is moved aside, kept with the date in its name for
//   support, and a new store is made; the message names both files. The
//   upgrade steps and the next download fill the new store again.
// - A file that cannot be written at the start (read-only file or folder,
//   no room for its journal) is run on a copy in memory; one message names
//   the file and what to do.
// - A write that fails later for the same reasons (a full disk) gives that
//   message once; settings writes then answer false and event-log writes
//   are dropped (LogEvent reports those once).
//
// Ownership: the module owns its database and queries (as their owner
// component); `MainLogQuery` is the main window's and is not owned.
#pragma once

#include "platform/vcl/DataModule.h"

#include <cstdint>
#include <functional>

class TDataSource;
class TDatabase;
class TQuery;

class TlocalDM : public TDataModule {
    MG_CLASS(TlocalDM, TDataModule)

    // Builds the components, points the database at the program folder's
    // Database folder and opens it; the after-connect event runs the local
    // schema check inside the construction.
    explicit TlocalDM(TComponent* owner);
    ~TlocalDM() override;

    // The store's file as a native path, for messages.
    [[nodiscard]] AnsiString StoreFile() const;
    // Tells the user, once while the module lives, that the store cannot be
    // written: the file, SQLite's reason and what to do.
    void ReportUnwritable(const AnsiString& reason);

    // The value, or "NULL" when no row has the name or the store is closed.
    // Of several rows with one name the first written is read.
    [[nodiscard]] AnsiString GetLocalResource(const AnsiString& name);
    // Inserts the row when the name reads "NULL", else updates every row of
    // that name. False (nothing written) when the store is closed or cannot
    // be written (reported once, ReportUnwritable); other errors raise.
    bool SetLocalResource(const AnsiString& name, const AnsiString& value);
    // Runs `work` in one transaction of the store: all of it or none (a
    // failure rolls back what it had written, and passes on).
    void InTransaction(const std::function<void()>& work);
    // Re-opens the members query.
    void RefreshUsers();
    // The store's upgrade steps, in order, each behind its marker row: the
    // two display settings, the seven later columns of ticket_tbl, the
    // lot-size, automated-strategy, event-log and strategy tables, the
    // one-time clearing of the downloaded tickets (on `resetQuery`) and the
    // debug and chat-sound settings. A marker is stored only once its step
    // has taken effect (the statement ran, or the column or table is there
    // already), so a step that failed runs again at the next start. The
    // settings steps raise what the store raises.
    void UpgradeSchema(TQuery* resetQuery);
    // The after-connect event of the database.
    void DatabaseAfterConnect(TObject* sender);
    // One row of log_tbl (the event log's writer).
    void WriteLogEvent(int type, const AnsiString& location, const AnsiString& description, std::uint8_t verbose);

    TDatabase* Database = nullptr;
    TQuery* miscQuery = nullptr;
    TQuery* usersQuery = nullptr;
    // The members list's source: the main window's grid shows usersQuery
    // through it.
    TDataSource* usersSource = nullptr;

    // The main window's log query, refreshed after each event; none until
    // the main window exists.
    TQuery* MainLogQuery = nullptr;

    // The local schema check, run on every connect (the main window's
    // RestructureDatabaseCheck once it exists).
    static inline std::function<void()> RestructureDatabaseCheck;

private:
    // Opens the store as the class comment tells.
    void OpenStore();
    // The quick check's findings on the store's file, or "" when it is sound
    // (or missing, or cannot be read for another reason than damage).
    [[nodiscard]] AnsiString StoreDamage() const;
    // Moves the damaged file aside and says so; raises when it cannot be
    // moved.
    void SetAsideDamagedStore(const AnsiString& reason);
    // Reconnects on a copy of the file in memory and says why.
    void OpenMemoryCopy(const AnsiString& reason);

    bool unwritableReported_ = false;
};

// The module, once created.
extern TlocalDM* localDM;
