// The client API over the in-process protocol: no client library needed.
//
// Handles are `TMySqlSession` (connection), `TMySqlResultSet` (result) and
// its row binds (row). Failures of the protocol and the server's errors
// (EMySqlException) become the session's error number and text, read back
// with mysql_errno and mysql_error, exactly as a client library reports them;
// every other exception (SocketException from a refused connect, file
// errors of LOCAL INFILE, assertions) reaches the caller. Prepared
// statements, transactions by call and the embedded server are not available
// here; asking for them is an assertion failure.
//
// One instance serves every connection of the process. Its critical section
// guards the shared query buffer from encoding until the query is sent; the
// reply is read outside it. A connection is used by one thread at a time.
#pragma once

#include "data/mysql/MySqlApi.h"
#include "data/mysql/MySqlResultSet.h"
#include "platform/rtl/Sync.h"

class TMySqlSession;

class TMySQLAPIDirect : public TMySQLAPI {
public:
    std::uint32_t mysql_num_fields(PMYSQL_RES result) override;
    void* mysql_fetch_field_direct(PMYSQL_RES result, std::uint32_t fieldNumber) override;
    std::uint32_t mysql_field_count(PMYSQL mysql) override;
    std::int64_t mysql_affected_rows(PMYSQL mysql) override;
    std::int64_t mysql_insert_id(PMYSQL mysql) override;
    std::uint32_t mysql_errno(PMYSQL mysql) override;
    AnsiString mysql_error(PMYSQL mysql) override;
    AnsiString mysql_info(PMYSQL mysql) override;
    // The session's ErrorNotSent.
    bool _mysql_error_not_sent(PMYSQL mysql) override;
    std::uint32_t mysql_thread_id(PMYSQL mysql) override;
    // Raises NotSupportedException.
    AnsiString mysql_character_set_name(PMYSQL mysql) override;
    // A new session; the argument is not used.
    PMYSQL mysql_init(PMYSQL mysql) override;
    // The session, or nullptr with the error on the session.
    PMYSQL mysql_real_connect(PMYSQL mysql, const char* host, const char* user, const char* passwd, const char* db,
                              std::uint32_t port, const char* pipeName, std::uint32_t clientFlag) override;
    // Closes and frees the session.
    void mysql_close(PMYSQL mysql) override;
    int mysql_select_db(PMYSQL mysql, const char* db) override;
    int mysql_real_query(PMYSQL mysql, const char* query, std::uint32_t length) override;
    int mysql_kill(PMYSQL mysql, std::uint32_t pid) override;
    int mysql_ping(PMYSQL mysql) override;
    AnsiString mysql_get_server_info(PMYSQL mysql) override;
    // "4.1.3 Direct".
    AnsiString mysql_get_client_info() override;
    AnsiString mysql_get_host_info(PMYSQL mysql) override;
    // The rows of the last query, read one at a time; nullptr when it gave
    // none, and error 2014 when its rows are already being read.
    PMYSQL_RES mysql_use_result(PMYSQL mysql) override;
    int mysql_options(PMYSQL mysql, TMySqlOption option, int& value) override;
    void mysql_free_result(PMYSQL_RES result) override;
    // The row binds of the next row, or nullptr at the end (or on an error,
    // which mysql_errno then tells).
    PMYSQL_ROW mysql_fetch_row(PMYSQL_RES result) override;
    unsigned long* mysql_fetch_lengths(PMYSQL_RES result) override;
    int mysql_server_init(int argc, char** argv, char** groups) override;
    void mysql_server_end() override;
    PMYSQL_STMT mysql_prepare(PMYSQL mysql, const char* query, std::uint32_t length) override;
    int mysql_execute(PMYSQL_STMT stmt) override;
    std::uint32_t mysql_param_count(PMYSQL_STMT stmt) override;
    int mysql_bind_param(PMYSQL_STMT stmt, PMYSQL_BIND bind) override;
    int mysql_bind_result(PMYSQL_STMT stmt, PMYSQL_BIND bind) override;
    int mysql_stmt_close(PMYSQL_STMT stmt) override;
    std::uint32_t mysql_stmt_errno(PMYSQL_STMT stmt) override;
    AnsiString mysql_stmt_error(PMYSQL_STMT stmt) override;
    int mysql_commit(PMYSQL mysql) override;
    int mysql_rollback(PMYSQL mysql) override;
    int mysql_autocommit(PMYSQL mysql, bool mode) override;
    int mysql_fetch(PMYSQL_STMT stmt) override;
    int mysql_send_long_data(PMYSQL_STMT stmt, std::uint32_t parameter, const char* data,
                             std::uint32_t length) override;
    PMYSQL_RES mysql_prepare_result(PMYSQL_STMT stmt) override;
    PMYSQL_RES mysql_param_result(PMYSQL_STMT stmt) override;
    std::int64_t mysql_stmt_affected_rows(PMYSQL_STMT stmt) override;
    int mysql_stmt_store_result(PMYSQL_STMT stmt) override;
    bool mysql_more_results(PMYSQL mysql) override;
    int mysql_next_result(PMYSQL mysql) override;

    // Client structure version cvDirect; client version "4.1.3 Direct".
    void CheckMySQLLib() override;

    void _mysql_fetch_field_direct(PMYSQL_RES result, std::uint32_t i, TMYSQL_FIELD& field) override;
    PMYSQL_ROW _mysql_fetch_row(PMYSQL_RES result) override;
    // Called for every row and field: final and inline (below), so that a
    // caller holding this class reads a field without a call.
    void _mysql_fetch_lengths(PMYSQL_RES result, std::vector<std::uint32_t>& lengths) final;
    bool _mysql_fetch_value_is_null(PMYSQL_ROW row, std::uint32_t i) override;
    // nullptr for a null value, else the address of the value in the row.
    const char* _mysql_fetch_value_ptr(PMYSQL_RES result, PMYSQL_ROW row, std::uint32_t i) final;
    void _mysql_fetch_value_to_buff(PMYSQL_ROW row, std::uint32_t i, std::uint32_t length, void* dest,
                                    int offset) override;
    void _mysql_fetch_value_to_buff(PMYSQL_ROW row, std::uint32_t i, std::uint32_t length, TBytes& dest,
                                    int offset) override;
    void _mysql_fetch_value_to_str(PMYSQL_ROW row, std::uint32_t i, std::uint32_t length, void* dest,
                                   int offset) override;
    void _mysql_fetch_value_to_str(PMYSQL_ROW row, std::uint32_t i, std::uint32_t length, TBytes& dest,
                                   int offset) override;
    std::span<const std::uint8_t> _mysql_fetch_value_arr(PMYSQL_ROW row, std::uint32_t i, int& offset) override;
    AnsiString _mysql_fetch_value_str(PMYSQL_ROW row, std::uint32_t i) override;

private:
    TCriticalSection lock_;
    TBytes queryBuffer_;
};

// A failed check of the row access below; raises EAssertionFailed.
[[noreturn]] void FailDirectRowAccess(const char* text);

inline void TMySQLAPIDirect::_mysql_fetch_lengths(PMYSQL_RES result, std::vector<std::uint32_t>& lengths)
{
    if (result == nullptr) [[unlikely]]
        FailDirectRowAccess("no result handle");
    const TMySqlBinds* binds = static_cast<TMySqlResultSet*>(result)->RowBinds();
    // Every entry is written below: the list only changes size with the result.
    const std::size_t count = binds ? binds->Binds.size() : 0;
    if (lengths.size() != count) [[unlikely]]
        lengths.resize(count);
    std::uint32_t* out = lengths.data();
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint32_t>(binds->Binds[i].Length);
}

inline const char* TMySQLAPIDirect::_mysql_fetch_value_ptr(PMYSQL_RES, PMYSQL_ROW row, std::uint32_t i)
{
    if (row == nullptr) [[unlikely]]
        FailDirectRowAccess("no row: mysql_fetch_row gave none");
    const TMySqlBinds& binds = *static_cast<const TMySqlBinds*>(row);
    if (i >= binds.Binds.size()) [[unlikely]]
        FailDirectRowAccess("column index out of range");
    const TMySqlBind& bind = binds.Binds[i];
    if (bind.Offset == 0)
        return nullptr;
    return reinterpret_cast<const char*>(binds.Buffer.data()) + bind.Offset;
}

// The process-wide direct API: created by InitMySqlApiDirect, freed by
// ShutdownMySqlApiDirect (counted like InitMySqlApi).
extern TMySQLAPIDirect* MyAPIDirect;
void InitMySqlApiDirect();
void ShutdownMySqlApiDirect();
