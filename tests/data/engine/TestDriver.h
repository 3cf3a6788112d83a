// An in-memory test driver for the dataset engine: a "server" that answers
// SQL texts with scripted results, and the connection, command and record
// set that talk to it through the driver interfaces of CRAccess.
//
// A result is a list of columns and rows of variants (a query), or a row
// count (a statement), or an error raised when it runs; a query may also
// fail after a number of rows were read. The record set reads rows in blocks
// of FetchRows, as real drivers do, so lazy fetching, one-way record sets
// and fetch errors can be tested without a database.
#pragma once

#include "data/engine/CRAccess.h"
#include "tests/data/engine/EngineTestSupport.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

struct TTestResult {
    std::vector<FieldSpec> columns;  // none: a statement without rows
    std::vector<std::vector<Variant>> rows;
    int32_t rowsAffected = 0;
    AnsiString executeError;  // raised by Execute when set
    // With executeError: raised as the engine's error of this code, which
    // the connection handles first (a fatal one ends the link: it is made
    // again, or the connection closes).
    int32_t executeErrorCode = 0;
    int failAfterRows = -1;  // reading raises once this many rows were read
    AnsiString fetchError = "Lost connection during fetch";
};

class TTestServer {
public:
    void Add(const AnsiString& sql, TTestResult result) { results_[sql] = std::move(result); }
    [[nodiscard]] const TTestResult* Find(const AnsiString& sql) const;

    std::vector<std::string> log;  // statements run and transaction calls, in order
    // The parameter values of each statement run, in the order of `log`'s
    // statements: the value, a blob's text, or Null.
    std::vector<std::vector<Variant>> params;
    AnsiString connectError;  // Connect raises it when set
    bool valid = true;        // what CheckIsValid answers while connected
    int connects = 0;
    int disconnects = 0;

private:
    std::map<AnsiString, TTestResult> results_;
};

class TTestConnection : public TCRConnection {
public:
    explicit TTestConnection(TTestServer& server) : server_(server) {}
    ~TTestConnection() override { TTestConnection::Disconnect(); }

    void Connect(const AnsiString& connectString) override;
    void Disconnect() override;
    void StartTransaction() override { server_.log.push_back("start transaction"); }
    void Commit() override { server_.log.push_back("commit"); }
    void Rollback() override { server_.log.push_back("rollback"); }
    [[nodiscard]] bool CheckIsValid() override { return connected_ && server_.valid; }

    [[nodiscard]] TTestServer& Server() { return server_; }

private:
    TTestServer& server_;
};

class TTestCommand : public TCRCommand {
public:
    void Prepare() override { prepared_ = true; }
    void Unprepare() override { prepared_ = false; }
    [[nodiscard]] bool GetPrepared() const override { return prepared_; }
    // Runs the statement on the server: raises EDatabaseError when not
    // connected, for an unknown text and for a scripted error.
    void Execute(int32_t iters) override;
    [[nodiscard]] TCursorState GetCursorState() const override { return cursorState_; }
    void SetCursorState(TCursorState value) override { cursorState_ = value; }
    // The parameter-check flag is accepted and ignored, as drivers do.
    bool SetProp(int prop, const Variant& value) override;
    // Answers prRowsAffected too.
    bool GetProp(int prop, Variant& value) override;

    // The result the server gave for the SQL text (looked up without
    // running it when the record set describes fields before executing).
    [[nodiscard]] const TTestResult* Lookup() const;
    // What the last run gave: the server's result as it was then (a test
    // may script the next run's meanwhile), as a cursor keeps its rows.
    [[nodiscard]] const TTestResult* Result() const { return result_ ? &*result_ : nullptr; }
    int32_t RowsAffected = 0;
    // A driver that finds ":name" parameters in the text itself: each
    // becomes an integer input description.
    bool ParsesParams = false;
    void SetSQL(const AnsiString& value) override;

private:
    bool prepared_ = false;
    TCursorState cursorState_ = csInactive;
    std::optional<TTestResult> result_;
};

class TTestRecordSet : public TCRRecordSet {
public:
    ~TTestRecordSet() override { Close(); }

    [[nodiscard]] TCRCommand* CreateCommand() override { return new TTestCommand; }
    [[nodiscard]] TTestCommand& Command() { return static_cast<TTestCommand&>(*GetCommand()); }
    void ExecCommand() override;
    // Reads the next FetchRows rows into one block; a one-way record set
    // first drops the rows it read before.
    bool Fetch(bool fetchBack) override;

    int fetchCalls = 0;
    int rowsRead = 0;

protected:
    // Preparing learns from the server whether the text returns rows.
    void InternalPrepare() override;
    void InternalInitFields() override;
    void InternalClose() override;

private:
    void DropReadRows();
};
