// The local store's driver: the dataset engine's connection, command and
// record set over one SQLite database file.
//
// Statements pass through the dialect rewriter (LocalSql.h) before SQLite
// sees them. Texts are Windows-1252 on our side and UTF-8 in the file.
// Parameters bind by name (":desc", ":date"): text, integers, floating
// values, date-times (as their TDateTime number) and bytes; a null
// parameter binds NULL.
//
// Field types come from the declared column types:
//   INTEGER (any type with "INT")      -> 32-bit integer (BIGINT: 64-bit)
//   CHAR(n), VARCHAR(n)                -> string of n characters
//   TEXT, BLOB(n,1) and other memos    -> memo
//   TIMESTAMP, DATETIME, DATE, TIME    -> date-time (a TDateTime number)
//   REAL, FLOAT, DOUBLE, NUMERIC       -> floating value
//   BLOB                               -> blob
// A column without a declared type (an expression) takes its type from the
// first row's value. Reading is lenient: SQLite converts a stored value to
// the field's type. A column read straight from a table is a key field when
// it belongs to the table's primary key and the result holds the whole key.
//
// Errors raise ESQLiteError (an EDatabaseError) with SQLite's message; adding
// a column or creating a table that exists raises like any other error.
//
// A connection can also run on a copy of its file in memory (SetMemoryCopy):
// the program's way on with a store it cannot write. Nothing written then
// reaches the file.
//
// Ownership: the connection owns the database handle; a command owns its
// prepared statement; a record set owns its command.
#pragma once

#include "data/engine/CRAccess.h"
#include "platform/rtl/Exception.h"

struct sqlite3;
struct sqlite3_stmt;

class ESQLiteError : public EDatabaseError {
public:
    ESQLiteError(int errorCode, const AnsiString& message) : EDatabaseError(message), ErrorCode(errorCode) {}
    // The file is not a sound database (a damaged page, a foreign header).
    [[nodiscard]] bool Damaged() const;
    // The file cannot take a write: read-only file or folder, no room, an
    // input/output failure, a journal that cannot be made.
    [[nodiscard]] bool Unwritable() const;
    int ErrorCode;
};

class TSQLiteConnection : public TCRConnection {
public:
    ~TSQLiteConnection() override;

    // Opens the database file: `connectString` when given, else the server
    // name (SetServer). The file's folder and the file are created when
    // missing.
    void Connect(const AnsiString& connectString) override;
    void Disconnect() override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    [[nodiscard]] bool CheckIsValid() override { return connected_; }
    [[nodiscard]] bool IsCaseSensitive() const override { return false; }

    // Runs one statement without a result (in the local dialect).
    void ExecSQL(const AnsiString& sql);
    // SQLite's quick check of the open file: "ok", or its findings joined by
    // "; ". Raises when the check cannot run (a file that is no database).
    [[nodiscard]] AnsiString QuickCheck();
    // Whether the file takes a write: "" when it does, else SQLite's reason.
    // The probe's change is rolled back; nothing is left in the file.
    [[nodiscard]] AnsiString WriteProbe();
    // While set (before connecting), Connect opens a database in memory
    // holding a copy of the file as it stands (an empty one when the file is
    // missing or cannot be read); the file itself is only read.
    void SetMemoryCopy(bool value) { memoryCopy_ = value; }
    [[nodiscard]] bool MemoryCopy() const { return memoryCopy_; }
    [[nodiscard]] sqlite3* Handle() const { return db_; }
    [[nodiscard]] const AnsiString& FileName() const { return fileName_; }

private:
    void ConnectToMemoryCopy(const AnsiString& fileName);

    sqlite3* db_ = nullptr;
    AnsiString fileName_;
    bool memoryCopy_ = false;
};

class TSQLiteCommand : public TCRCommand {
public:
    ~TSQLiteCommand() override;

    // Translates and prepares the statement.
    void Prepare() override;
    void Unprepare() override;
    [[nodiscard]] bool GetPrepared() const override { return stmt_ != nullptr; }
    // Binds the parameters and runs the statement to its first row (a query)
    // or to its end (any other statement).
    void Execute(int32_t iters) override;
    [[nodiscard]] TCursorState GetCursorState() const override { return cursorState_; }
    void SetCursorState(TCursorState value) override { cursorState_ = value; }
    bool SetProp(int prop, const Variant& value) override;
    // Answers prRowsAffected too.
    bool GetProp(int prop, Variant& value) override;
    void SetSQL(const AnsiString& value) override;

    // Whether the executed statement stands on a row.
    [[nodiscard]] bool HasRow() const { return hasRow_; }
    // Steps to the next row.
    void Step();
    [[nodiscard]] sqlite3_stmt* Statement() const { return stmt_; }
    [[nodiscard]] int ColumnCount() const;
    int32_t RowsAffected = 0;

private:
    [[nodiscard]] sqlite3* Db() const;
    void Bind();
    [[noreturn]] void Fail(int code) const;

    sqlite3_stmt* stmt_ = nullptr;
    TCursorState cursorState_ = csInactive;
    bool hasRow_ = false;
};

class TSQLiteRecordSet : public TCRRecordSet {
public:
    ~TSQLiteRecordSet() override;

    [[nodiscard]] TCRCommand* CreateCommand() override { return new TSQLiteCommand; }
    [[nodiscard]] TSQLiteCommand& Command() { return static_cast<TSQLiteCommand&>(*GetCommand()); }
    void ExecCommand() override;
    // Reads the next FetchRows rows into one block.
    bool Fetch(bool fetchBack) override;

protected:
    void InternalInitFields() override;
    void InternalClose() override;
};

class TSQLiteAccess : public TCRAccess {
public:
    [[nodiscard]] TCRConnection* CreateConnection() override { return new TSQLiteConnection; }
};
