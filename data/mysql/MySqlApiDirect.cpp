// The direct client API: each operation maps onto the session and its
// result sets, and protocol errors become the session's error.
#include "data/mysql/MySqlApiDirect.h"

#include "data/mysql/MySqlBind.h"
#include "data/mysql/MySqlException.h"
#include "data/mysql/MySqlResultSet.h"
#include "data/mysql/MySqlSession.h"
#include "platform/rtl/Exception.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Unit name passed with every assertion raised in this file, so a failure names this module.
constexpr const char* kMySqlApiDirectUnit = "MySqlApiDirect";

// A connection handle is the session object made by mysql_init. A null handle raises an assertion
// instead of setting an error, because there is no session to hold the error.
TMySqlSession& SessionOf(PMYSQL mysql)
{
    Assert(mysql != nullptr, "no connection handle: call mysql_init first", kMySqlApiDirectUnit);
    return *static_cast<TMySqlSession*>(mysql);
}

// A result handle is the result set made by mysql_use_result. A null handle raises an assertion
// rather than returning an error.
TMySqlResultSet& ResultOf(PMYSQL_RES result)
{
    Assert(result != nullptr, "no result handle", kMySqlApiDirectUnit);
    return *static_cast<TMySqlResultSet*>(result);
}

// The failure of a check on the row path, kept out of the callers' way:
// they run for every field of every row.
[[noreturn]] void Fail(const char* text)
{
    FailDirectRowAccess(text);
}

// A row handle is the row binds that mysql_fetch_row returned. Null, which is what the end of rows
// or a fetch error gives, raises EAssertionFailed through the cold Fail path instead of being
// dereferenced.
inline TMySqlBinds& RowOf(PMYSQL_ROW row)
{
    if (row == nullptr) [[unlikely]]
        Fail("no row: mysql_fetch_row gave none");
    return *static_cast<TMySqlBinds*>(row);
}

// Checks the row first, then the column index against the number of binds. With three binds, i = 2
// gives the last one and i = 3 fails.
inline const TMySqlBind& BindOf(PMYSQL_ROW row, std::uint32_t i)
{
    TMySqlBinds& binds = RowOf(row);
    if (i >= binds.Binds.size()) [[unlikely]]
        Fail("column index out of range");
    return binds.Binds[i];
}

// Run before each command, so that mysql_errno afterwards reports only that command's failure. A
// success leaves error 0, empty text and the not-sent flag false.
void ClearError(TMySqlSession& session)
{
    session.ErrorCode = 0;
    session.ErrorMessage.clear();
    session.ErrorNotSent = false;
}

// Copies the code, text and not-sent flag of a protocol exception onto the session. Callers catch
// only EMySqlException, so every other exception passes through with the session's error still
// cleared.
void StoreError(TMySqlSession& session, const EMySqlException& e)
{
    session.ErrorCode = e.ErrorCode();
    session.ErrorMessage = e.Message();
    session.ErrorNotSent = e.NotSent();
}

// Shared by every operation the direct protocol lacks. Being noreturn lets the non-void stubs
// below end without a return statement.
[[noreturn]] void NotAvailable(const char* operation)
{
    throw EAssertionFailed(std::string(operation) + " is not available with the direct protocol", kMySqlApiDirectUnit);
}

}  // namespace

std::uint32_t TMySQLAPIDirect::mysql_num_fields(PMYSQL_RES result)
{
    return static_cast<std::uint32_t>(ResultOf(result).FieldCount());
}

void* TMySQLAPIDirect::mysql_fetch_field_direct(PMYSQL_RES, std::uint32_t)
{
    NotAvailable("mysql_fetch_field_direct");
}

// The column count of the session's last query, as read with its reply. It is not taken from any
// result set.
std::uint32_t TMySQLAPIDirect::mysql_field_count(PMYSQL mysql)
{
    return static_cast<std::uint32_t>(SessionOf(mysql).FieldCount);
}

std::int64_t TMySQLAPIDirect::mysql_affected_rows(PMYSQL mysql)
{
    return SessionOf(mysql).AffectedRows;
}
std::int64_t TMySQLAPIDirect::mysql_insert_id(PMYSQL mysql)
{
    return SessionOf(mysql).InsertId;
}
std::uint32_t TMySQLAPIDirect::mysql_errno(PMYSQL mysql)
{
    return static_cast<std::uint32_t>(SessionOf(mysql).ErrorCode);
}
AnsiString TMySQLAPIDirect::mysql_error(PMYSQL mysql)
{
    return SessionOf(mysql).ErrorMessage;
}
bool TMySQLAPIDirect::_mysql_error_not_sent(PMYSQL mysql)
{
    return SessionOf(mysql).ErrorNotSent;
}
AnsiString TMySQLAPIDirect::mysql_info(PMYSQL mysql)
{
    return SessionOf(mysql).Info;
}
std::uint32_t TMySQLAPIDirect::mysql_thread_id(PMYSQL mysql)
{
    return static_cast<std::uint32_t>(SessionOf(mysql).ThreadId);
}

// The handle is checked first, so a null one gives the assertion. A valid one always gives
// NotSupportedException.
AnsiString TMySQLAPIDirect::mysql_character_set_name(PMYSQL mysql)
{
    SessionOf(mysql);
    throw NotSupportedException("mysql_character_set_name is not supported with the direct protocol");
}

// The argument is ignored, so each call allocates a new session. The caller owns it until
// mysql_close.
PMYSQL TMySQLAPIDirect::mysql_init(PMYSQL)
{
    return new TMySqlSession();
}

PMYSQL TMySQLAPIDirect::mysql_real_connect(PMYSQL mysql, const char* host, const char* user, const char* passwd,
                                           const char* db, std::uint32_t port, const char* pipeName,
                                           std::uint32_t clientFlag)
{
    // Null strings become empty strings. On success the same handle comes back; a protocol failure
    // returns nullptr with the error stored on the session. Other exceptions, such as a refused
    // socket, still reach the caller.
    TMySqlSession& session = SessionOf(mysql);
    ClearError(session);
    try {
        session.Connect(host ? host : "", user ? user : "", passwd ? passwd : "", db ? db : "", static_cast<int>(port),
                        pipeName ? pipeName : "", static_cast<std::int32_t>(clientFlag));
        return mysql;
    } catch (const EMySqlException& e) {
        StoreError(session, e);
        return nullptr;
    }
}

void TMySQLAPIDirect::mysql_close(PMYSQL mysql)
{
    // The address is taken so that the session can be deleted at the end, after Close and the
    // detaching of its result.
    TMySqlSession* session = &SessionOf(mysql);
    try {
        session->Close();
    } catch (const EMySqlException&) {
        // The link is gone either way.
    }
    if (session->CurrentResult) {
        // The result outlives its session only as an empty handle.
        session->CurrentResult->Clear();
        session->CurrentResult = nullptr;
    }
    // The handle is freed here and must not be passed to any later call.
    delete session;
}

// Returns 0, or the failing code, which is also stored as the session's error.
int TMySQLAPIDirect::mysql_select_db(PMYSQL mysql, const char* db)
{
    TMySqlSession& session = SessionOf(mysql);
    ClearError(session);
    try {
        session.SelectDb(db ? db : "");
        return 0;
    } catch (const EMySqlException& e) {
        StoreError(session, e);
        return e.ErrorCode();
    }
}

// The query is copied into the instance's shared buffer under lock_ and sent from there. Only the
// send holds the lock; the reply is read after the guard's scope ends, so other connections can
// send while this one waits.
int TMySQLAPIDirect::mysql_real_query(PMYSQL mysql, const char* query, std::uint32_t length)
{
    TMySqlSession& session = SessionOf(mysql);
    ClearError(session);
    // A link the server closed is made anew before the shared buffer is
    // taken, so that no other connection waits on the login.
    session.BeginCommand(scQuery);
    try {
        {
            std::lock_guard guard(lock_);
            // The buffer only grows. A 100-byte query after a 4000-byte one reuses the 4000 bytes
            // and sends just the first 100.
            if (queryBuffer_.size() < length)
                queryBuffer_.resize(length);
            // With a zero length nothing is read from query, so a null pointer with length 0 is
            // never dereferenced.
            if (length > 0)
                std::memcpy(queryBuffer_.data(), query, length);
            session.SendCommand(scQuery, queryBuffer_.data(), static_cast<int>(length), true);
        }
        // Reads the reply outside the lock. Its failure is stored like a send failure.
        session.ReadQueryResult();
        return 0;
    } catch (const EMySqlException& e) {
        StoreError(session, e);
        return e.ErrorCode();
    }
}

int TMySQLAPIDirect::mysql_kill(PMYSQL mysql, std::uint32_t pid)
{
    TMySqlSession& session = SessionOf(mysql);
    ClearError(session);
    try {
        // The process id is narrowed to a signed 32-bit value for the session's Kill.
        session.Kill(static_cast<std::int32_t>(pid));
        return 0;
    } catch (const EMySqlException& e) {
        StoreError(session, e);
        return e.ErrorCode();
    }
}

int TMySQLAPIDirect::mysql_ping(PMYSQL mysql)
{
    TMySqlSession& session = SessionOf(mysql);
    ClearError(session);
    // The failure is the session's error, as after any other command: the
    // caller must see a lost link as lost, never as error 0.
    try {
        session.Ping();
        return 0;
    } catch (const EMySqlException& e) {
        StoreError(session, e);
        return e.ErrorCode();
    }
}

AnsiString TMySQLAPIDirect::mysql_get_server_info(PMYSQL mysql)
{
    return SessionOf(mysql).ServerVersion;
}
// A fixed text, also stored as ClientVersion by CheckMySQLLib.
AnsiString TMySQLAPIDirect::mysql_get_client_info()
{
    return "4.1.3 Direct";
}
AnsiString TMySQLAPIDirect::mysql_get_host_info(PMYSQL mysql)
{
    return SessionOf(mysql).HostInfo;
}

PMYSQL_RES TMySQLAPIDirect::mysql_use_result(PMYSQL mysql)
{
    TMySqlSession& session = SessionOf(mysql);
    // A query with no columns, where both Fields is empty and FieldCount is not positive, gives
    // nullptr with no error set.
    if (session.Fields.empty() && session.FieldCount <= 0)
        return nullptr;
    // Any status other than msGetResult, such as msUseResult while an earlier result is still
    // being read, gives CR_COMMANDS_OUT_OF_SYNC on the session and nullptr.
    if (session.Status != msGetResult) {
        StoreError(session, EMySqlException(CR_COMMANDS_OUT_OF_SYNC));
        return nullptr;
    }
    // The new set becomes the session's current result. Status msUseResult makes a second call
    // fail the check above until mysql_free_result ends this one.
    auto* result = new TMySqlResultSet(&session);
    session.CurrentResult = result;
    session.Fields.clear();
    session.Status = msUseResult;
    return result;
}

// The value is only read. Every option returns 0, including unknown ones, which the default case
// ignores.
int TMySQLAPIDirect::mysql_options(PMYSQL mysql, TMySqlOption option, int& value)
{
    TMySqlSession& session = SessionOf(mysql);
    switch (option) {
    case MYSQL_OPT_CONNECT_TIMEOUT: session.ConnectTimeoutSeconds = value; break;
    // Asked for at login, used when the server offers it.
    case MYSQL_OPT_COMPRESS: session.ClientFlags |= CLIENT_COMPRESS; break;
    case MYSQL_OPT_NAMED_PIPE: session.Protocol = MYSQL_PROTOCOL_PIPE; break;
    // Only the low byte is kept; for example 0x103 gives protocol 3.
    case MYSQL_OPT_PROTOCOL: session.Protocol = static_cast<MYSQL_PROTOCOL_TYPE>(value & 0xFF); break;
    case MYSQL_OPT_READ_TIMEOUT:
    // Both timeouts set the same CommandTimeout, so the option set last wins.
    case MYSQL_OPT_WRITE_TIMEOUT: session.CommandTimeout = value; break;
    // A value of 0 allows old passwords; any other value forbids them.
    case MYSQL_SECURE_AUTH: session.AllowOldPasswords = value == 0; break;
    default: break;
    }
    return 0;
}

void TMySQLAPIDirect::mysql_free_result(PMYSQL_RES result)
{
    // The result set goes whatever draining the rest of the result raises:
    // a protocol error is kept as the session's error, anything else (a
    // malformed packet) still reaches the caller, but never leaks the set.
    std::unique_ptr<TMySqlResultSet> resultSet(&ResultOf(result));
    // The session may be null, in which case only the set itself is cleared and freed.
    TMySqlSession* session = resultSet->Session();
    // Declared after the unique_ptr, so it is destroyed first on every exit, including a
    // non-protocol exception. It unlinks the session's current result only if that still points at
    // this set, and only then is the set deleted.
    struct TDetach {
        TMySqlSession* session;
        TMySqlResultSet* resultSet;
        ~TDetach()
        {
            if (session && session->CurrentResult == resultSet)
                session->CurrentResult = nullptr;
        }
    } detach{session, resultSet.get()};
    try {
        // The set is cleared first. The session's FreeQuery runs only when the set still has a
        // session.
        resultSet->Clear();
        if (session)
            session->FreeQuery();
    } catch (const EMySqlException& e) {
        if (session)
            StoreError(*session, e);
    }
}

PMYSQL_ROW TMySQLAPIDirect::mysql_fetch_row(PMYSQL_RES result)
{
    TMySqlResultSet& resultSet = ResultOf(result);
    try {
        // Returns nullptr both at the end of rows and on a protocol error. The error goes to the
        // session, if there is one, where mysql_errno tells the two apart.
        return resultSet.Read();
    } catch (const EMySqlException& e) {
        if (TMySqlSession* session = resultSet.Session())
            StoreError(*session, e);
        return nullptr;
    }
}

unsigned long* TMySQLAPIDirect::mysql_fetch_lengths(PMYSQL_RES)
{
    // Lengths come from _mysql_fetch_lengths instead, which reads them from the current row's
    // binds.
    NotAvailable("mysql_fetch_lengths");
}
int TMySQLAPIDirect::mysql_server_init(int, char**, char**)
{
    NotAvailable("mysql_server_init");
}
void TMySQLAPIDirect::mysql_server_end()
{
    NotAvailable("mysql_server_end");
}
PMYSQL_STMT TMySQLAPIDirect::mysql_prepare(PMYSQL, const char*, std::uint32_t)
{
    NotAvailable("mysql_prepare");
}
int TMySQLAPIDirect::mysql_execute(PMYSQL_STMT)
{
    NotAvailable("mysql_execute");
}
std::uint32_t TMySQLAPIDirect::mysql_param_count(PMYSQL_STMT)
{
    NotAvailable("mysql_param_count");
}
int TMySQLAPIDirect::mysql_bind_param(PMYSQL_STMT, PMYSQL_BIND)
{
    NotAvailable("mysql_bind_param");
}
int TMySQLAPIDirect::mysql_bind_result(PMYSQL_STMT, PMYSQL_BIND)
{
    NotAvailable("mysql_bind_result");
}
int TMySQLAPIDirect::mysql_stmt_close(PMYSQL_STMT)
{
    NotAvailable("mysql_stmt_close");
}
std::uint32_t TMySQLAPIDirect::mysql_stmt_errno(PMYSQL_STMT)
{
    NotAvailable("mysql_stmt_errno");
}
AnsiString TMySQLAPIDirect::mysql_stmt_error(PMYSQL_STMT)
{
    NotAvailable("mysql_stmt_error");
}
int TMySQLAPIDirect::mysql_commit(PMYSQL)
{
    NotAvailable("mysql_commit");
}
int TMySQLAPIDirect::mysql_rollback(PMYSQL)
{
    NotAvailable("mysql_rollback");
}
int TMySQLAPIDirect::mysql_autocommit(PMYSQL, bool)
{
    NotAvailable("mysql_autocommit");
}
int TMySQLAPIDirect::mysql_fetch(PMYSQL_STMT)
{
    NotAvailable("mysql_fetch");
}
int TMySQLAPIDirect::mysql_send_long_data(PMYSQL_STMT, std::uint32_t, const char*, std::uint32_t)
{
    NotAvailable("mysql_send_long_data");
}
PMYSQL_RES TMySQLAPIDirect::mysql_prepare_result(PMYSQL_STMT)
{
    NotAvailable("mysql_prepare_result");
}
PMYSQL_RES TMySQLAPIDirect::mysql_param_result(PMYSQL_STMT)
{
    NotAvailable("mysql_param_result");
}
std::int64_t TMySQLAPIDirect::mysql_stmt_affected_rows(PMYSQL_STMT)
{
    NotAvailable("mysql_stmt_affected_rows");
}
int TMySQLAPIDirect::mysql_stmt_store_result(PMYSQL_STMT)
{
    NotAvailable("mysql_stmt_store_result");
}
bool TMySQLAPIDirect::mysql_more_results(PMYSQL)
{
    NotAvailable("mysql_more_results");
}
int TMySQLAPIDirect::mysql_next_result(PMYSQL)
{
    NotAvailable("mysql_next_result");
}

void TMySQLAPIDirect::CheckMySQLLib()
{
    // Marks the client as the direct structure version and records the fixed client text as its
    // version.
    ClientStructVer = cvDirect;
    ClientVersion = mysql_get_client_info();
}

// --- Row access -----------------------------------------------------------------------------------

void TMySQLAPIDirect::_mysql_fetch_field_direct(PMYSQL_RES result, std::uint32_t i, TMYSQL_FIELD& field)
{
    // Field metadata comes from the result set, not the session, so it stays readable while rows
    // are being fetched.
    const TMySqlFieldInfos& fields = ResultOf(result).Fields();
    // The index must be below the column count; for example, with 4 columns, i = 4 fails.
    Assert(i < fields.size(), "column index out of range", kMySqlApiDirectUnit);
    const TMySqlFieldInfo& info = fields[i];
    field.Name = info.Name;
    field.Table = info.Table;
    field.Flags = static_cast<std::uint32_t>(info.Flags);
    field.FieldType = info.FieldType;
    field.Length = CorrectFieldLen(static_cast<std::uint32_t>(info.Length));
    field.Decimals = static_cast<std::uint32_t>(info.Decimals);
}

PMYSQL_ROW TMySQLAPIDirect::_mysql_fetch_row(PMYSQL_RES result)
{
    // The same as mysql_fetch_row: nullptr at the end or on a stored error.
    return mysql_fetch_row(result);
}

bool TMySQLAPIDirect::_mysql_fetch_value_is_null(PMYSQL_ROW row, std::uint32_t i)
{
    // Raises for a null row or an index past the last column, like every accessor below.
    return BindOf(row, i).IsNull;
}

void TMySQLAPIDirect::_mysql_fetch_value_to_buff(PMYSQL_ROW row, std::uint32_t i, std::uint32_t length, void* dest,
                                                 int offset)
{
    const TMySqlBind& bind = BindOf(row, i);
    // An offset of 0 marks a value with no bytes in the row; the pointer accessor returns nullptr
    // for it. In that case, or for a zero length, dest is left untouched.
    if (bind.Offset == 0 || length == 0)
        return;
    // A copy may be shorter than the value, taking its first bytes, but never longer.
    Assert(length <= static_cast<std::uint32_t>(bind.Length), "copy longer than the value", kMySqlApiDirectUnit);
    std::memcpy(static_cast<char*>(dest) + offset, RowOf(row).Buffer.data() + bind.Offset, length);
}

void TMySQLAPIDirect::_mysql_fetch_value_to_buff(PMYSQL_ROW row, std::uint32_t i, std::uint32_t length, TBytes& dest,
                                                 int offset)
{
    // Checked before any copy: offset 4 with length 10 needs a destination of at least 14 bytes,
    // or ArgumentException is raised.
    if (static_cast<std::size_t>(offset) + length > dest.size())
        throw ArgumentException("Destination too small for the value");
    _mysql_fetch_value_to_buff(row, i, length, static_cast<void*>(dest.data()), offset);
}

void TMySQLAPIDirect::_mysql_fetch_value_to_str(PMYSQL_ROW row, std::uint32_t i, std::uint32_t length, void* dest,
                                                int offset)
{
    _mysql_fetch_value_to_buff(row, i, length, dest, offset);
    const TMySqlBind& bind = BindOf(row, i);
    // The terminator goes right after the copied bytes. When nothing was copied it lands at
    // dest[offset], giving an empty string.
    const std::uint32_t copied = (bind.Offset == 0) ? 0 : length;
    static_cast<char*>(dest)[offset + static_cast<int>(copied)] = '\0';
}

void TMySQLAPIDirect::_mysql_fetch_value_to_str(PMYSQL_ROW row, std::uint32_t i, std::uint32_t length, TBytes& dest,
                                                int offset)
{
    // The extra byte is for the terminator: offset 4 with length 10 needs 15 bytes.
    if (static_cast<std::size_t>(offset) + length + 1 > dest.size())
        throw ArgumentException("Destination too small for the value");
    _mysql_fetch_value_to_str(row, i, length, static_cast<void*>(dest.data()), offset);
}

std::span<const std::uint8_t> TMySQLAPIDirect::_mysql_fetch_value_arr(PMYSQL_ROW row, std::uint32_t i, int& offset)
{
    // Gives the whole row buffer and the value's start within it, so the caller indexes it without
    // a copy. An offset of 0 means there is no value.
    offset = BindOf(row, i).Offset;
    return RowOf(row).Buffer;
}

AnsiString TMySQLAPIDirect::_mysql_fetch_value_str(PMYSQL_ROW row, std::uint32_t i)
{
    const TMySqlBind& bind = BindOf(row, i);
    // Null and empty values both give an empty string.
    if (bind.IsNull || bind.Length == 0)
        return AnsiString();
    return AnsiString(reinterpret_cast<const char*>(RowOf(row).Buffer.data()) + bind.Offset,
                      static_cast<std::size_t>(bind.Length));
}

// Kept cold and out of line so that the inline accessors in the header stay small on the path
// taken for every field.
[[gnu::cold, gnu::noinline]] void FailDirectRowAccess(const char* text)
{
    throw EAssertionFailed(text, kMySqlApiDirectUnit);
}

// --- The process-wide instance ---------------------------------------------------------------------

TMySQLAPIDirect* MyAPIDirect = nullptr;

namespace {
// Guards directUsers and MyAPIDirect together.
std::mutex directLock;
int directUsers = 0;
}  // namespace

void InitMySqlApiDirect()
{
    std::lock_guard guard(directLock);
    // Only the first call creates the instance; later ones just count. After two calls, one
    // ShutdownMySqlApiDirect keeps the instance.
    if (directUsers++ == 0)
        MyAPIDirect = new TMySQLAPIDirect();
}

void ShutdownMySqlApiDirect()
{
    std::lock_guard guard(directLock);
    // A shutdown with no users left is ignored. Only the call that brings the count to zero frees
    // the instance and resets the pointer.
    if (directUsers == 0 || --directUsers > 0)
        return;
    delete MyAPIDirect;
    MyAPIDirect = nullptr;
}
