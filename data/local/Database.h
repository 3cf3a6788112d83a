// The local database component and the session that finds it by name.
//
// TDatabase is the program's connection to its own store: a connection
// component of the dataset engine over the SQLite driver. Its parameters are
// kept as "NAME=value" lines; only "path=" counts, naming the folder of the
// store's file (kLocalStoreFile), which is created with its folder when
// missing. The others ("DEFAULT DRIVER=PARADOX", "ENABLE BCD=FALSE",
// "LOCAL SHARE=FALSE") are accepted and kept. The store needs no login, so
// the login prompt is never shown.
//
// TSession holds the databases by name, so that a query can name its
// database ("local_db") instead of pointing at it. Its network-file and
// private directories are kept and mean nothing to the store. The default
// session is `Session`.
//
// A store that cannot be written can be run on a copy in memory
// (SetMemoryCopy before connecting); a damaged one is moved aside with
// SetAsideStoreFile so that a new one can be made in its place.
//
// Ownership: a TDatabase is a component (its owner frees it); a session does
// not own the databases it lists.
#pragma once

#include "data/engine/DBAccess.h"

#include <vector>

class TSQLiteConnection;
class TStringList;
class TSession;

// The store's file in the folder that "path=" names.
inline constexpr const char* kLocalStoreFile = "local_db.sqlite";

class TDatabase : public TCustomDAConnection {
    MG_CLASS(TDatabase, TCustomDAConnection)

    explicit TDatabase(TComponent* owner);
    ~TDatabase() override;

    [[nodiscard]] const AnsiString& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const AnsiString& value);
    [[nodiscard]] const AnsiString& DriverName() const { return driverName_; }
    void SetDriverName(const AnsiString& value) { driverName_ = value; }
    [[nodiscard]] const AnsiString& SessionName() const { return sessionName_; }
    void SetSessionName(const AnsiString& value) { sessionName_ = value; }
    // The parameter lines; owned.
    [[nodiscard]] TStringList* Params() const { return params_; }
    // The store's file as the parameters name it ("" without "path=").
    [[nodiscard]] AnsiString FileName() const;
    // Whether the next connect opens a copy of the file in memory instead of
    // the file (set while closed).
    void SetMemoryCopy(bool value) { memoryCopy_ = value; }
    [[nodiscard]] bool MemoryCopy() const { return memoryCopy_; }
    // The driver's connection; nullptr before the first connect.
    [[nodiscard]] TSQLiteConnection* SQLiteConnection() const;

    TCRCommand* CreateICommand() override;
    TCRRecordSet* CreateIRecordSet() override;
    // Runs one statement; "?" markers take `params` in order.
    Variant ExecSQL(const AnsiString& text, const std::vector<Variant>& params) override;

protected:
    void CreateIConnection() override;
    void DoConnect() override;
    [[nodiscard]] bool NeedPrompt() override { return false; }

private:
    AnsiString databaseName_;
    AnsiString driverName_ = "STANDARD";
    AnsiString sessionName_ = "Default";
    TStringList* params_ = nullptr;
    bool memoryCopy_ = false;
};

// Moves a store's file aside, with its journal files, to
// "<name>-damaged-<yyyy-mm-dd>[-n]<extension>" in the same folder (the date
// of the one clock; n counts from 2 while the name is taken), so that it is
// kept for support. Returns the new name as a native path, or "" when the
// file could not be moved.
AnsiString SetAsideStoreFile(const AnsiString& fileName);

class TSession {
public:
    AnsiString NetFileDir;
    AnsiString PrivateDir;

    // The database of that name (ignoring case), or nullptr.
    [[nodiscard]] TDatabase* FindDatabase(std::string_view name) const;
    void AddDatabase(TDatabase* database);
    void RemoveDatabase(TDatabase* database);

private:
    std::vector<TDatabase*> databases_;
};

// The default session.
extern TSession* const Session;
