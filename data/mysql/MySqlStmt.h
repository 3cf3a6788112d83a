// A server-side prepared statement of the in-process protocol: prepare,
// bind parameters and results, execute, fetch binary rows, close.
//
// The client API in direct mode refuses prepared statements, so nothing in
// the program reaches this class; it keeps the statement exchange of the
// earliest 4.1 servers (a prepare reply of status, id and counts followed by
// column descriptions in the 4.0 layout), which no current server speaks.
//
// Ownership: the statement owns its result set, which owns the result binds
// handed to BindResult; parameter binds stay the caller's.
#pragma once

#include "data/mysql/MyCall.h"
#include "data/mysql/MySqlBind.h"
#include "platform/rtl/Object.h"

#include <cstdint>
#include <memory>

class TMySqlSession;
class TMySqlResultSet;

class TMySqlStmt : public TObject {
public:
    explicit TMySqlStmt(TMySqlSession* session);
    ~TMySqlStmt() override;
    TMySqlStmt(const TMySqlStmt&) = delete;
    TMySqlStmt& operator=(const TMySqlStmt&) = delete;

    void Prepare(const std::uint8_t* query, int length);
    // 2029 when not prepared, 2032 when the statement takes no parameters.
    void BindParams(TMySqlBinds* binds);
    // 2029 when not prepared, 2000 when the statement gives no columns.
    void BindResult(std::unique_ptr<TMySqlBinds> binds);
    void Execute();
    // 0 for a row, 100 when there are no more.
    int Fetch();
    void FreeResult();
    // Drains, then closes the statement on the server (no reply awaited).
    void Close();

    [[nodiscard]] TMySqlResultSet* Result() const { return result_.get(); }

    TMySqlSession* Session;
    std::int32_t StatementId = 0;
    bool Prepared = false;
    int ParamCount = 0;
    int ColumnCount = 0;
    TMySqlFieldInfos Fields;
    TMySqlBinds* ParamBinds = nullptr;  // not owned
    bool NewParamsBound = false;
    std::int64_t AffectedRows = 0;

private:
    void WriteParameterValues();

    std::unique_ptr<TMySqlResultSet> result_;
};
