// The abstract client API and its two library-backed implementations.
//
// Contents
//   1. Base class: abstract operations, version check, time-outs
//   2. Row access over a client library's structures
//   3. TMySQLAPIClient: loading and forwarding
//   4. TMySQLAPIEmbedded: folders, loading and server start
//   5. The process-wide instances
#include "data/mysql/MySqlApi.h"

#include "data/mysql/MyCall.h"
#include "data/mysql/Myconsts.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/TextFile.h"

#include <cstring>
#include <fstream>
#include <mutex>

// When set, this name overrides the default library file for both the client and the embedded
// instance.
AnsiString MySQLClientLibrary;

std::uint32_t CorrectFieldLen(std::uint64_t length)
{
    // Lengths at or above 65536 are clamped: 70000 becomes 65535, while 300 stays 300.
    return length >= 0x10000 ? 65535u : static_cast<std::uint32_t>(length);
}

// --- 1. Base class ---------------------------------------------------------------------------

namespace {

[[noreturn]] void AbstractCall()
{
    throw EAbstractError("Abstract Error");
}

}  // namespace

// Each base operation from here to mysql_next_result only throws EAbstractError, so an API object
// reaching one has no working implementation of it.
std::uint32_t TMySQLAPI::mysql_num_fields(PMYSQL_RES)
{
    AbstractCall();
}
void* TMySQLAPI::mysql_fetch_field_direct(PMYSQL_RES, std::uint32_t)
{
    AbstractCall();
}
std::uint32_t TMySQLAPI::mysql_field_count(PMYSQL)
{
    AbstractCall();
}
std::int64_t TMySQLAPI::mysql_affected_rows(PMYSQL)
{
    AbstractCall();
}
std::int64_t TMySQLAPI::mysql_insert_id(PMYSQL)
{
    AbstractCall();
}
std::uint32_t TMySQLAPI::mysql_errno(PMYSQL)
{
    AbstractCall();
}
AnsiString TMySQLAPI::mysql_error(PMYSQL)
{
    AbstractCall();
}
AnsiString TMySQLAPI::mysql_info(PMYSQL)
{
    AbstractCall();
}
std::uint32_t TMySQLAPI::mysql_thread_id(PMYSQL)
{
    AbstractCall();
}
AnsiString TMySQLAPI::mysql_character_set_name(PMYSQL)
{
    AbstractCall();
}
PMYSQL TMySQLAPI::mysql_init(PMYSQL)
{
    AbstractCall();
}
PMYSQL TMySQLAPI::mysql_real_connect(PMYSQL, const char*, const char*, const char*, const char*, std::uint32_t,
                                     const char*, std::uint32_t)
{
    AbstractCall();
}
void TMySQLAPI::mysql_close(PMYSQL)
{
    AbstractCall();
}
int TMySQLAPI::mysql_select_db(PMYSQL, const char*)
{
    AbstractCall();
}
int TMySQLAPI::mysql_real_query(PMYSQL, const char*, std::uint32_t)
{
    AbstractCall();
}
int TMySQLAPI::mysql_kill(PMYSQL, std::uint32_t)
{
    AbstractCall();
}
int TMySQLAPI::mysql_ping(PMYSQL)
{
    AbstractCall();
}
AnsiString TMySQLAPI::mysql_get_server_info(PMYSQL)
{
    AbstractCall();
}
AnsiString TMySQLAPI::mysql_get_client_info()
{
    AbstractCall();
}
AnsiString TMySQLAPI::mysql_get_host_info(PMYSQL)
{
    AbstractCall();
}
PMYSQL_RES TMySQLAPI::mysql_use_result(PMYSQL)
{
    AbstractCall();
}
int TMySQLAPI::mysql_options(PMYSQL, TMySqlOption, int&)
{
    AbstractCall();
}
void TMySQLAPI::mysql_free_result(PMYSQL_RES)
{
    AbstractCall();
}
PMYSQL_ROW TMySQLAPI::mysql_fetch_row(PMYSQL_RES)
{
    AbstractCall();
}
unsigned long* TMySQLAPI::mysql_fetch_lengths(PMYSQL_RES)
{
    AbstractCall();
}
int TMySQLAPI::mysql_server_init(int, char**, char**)
{
    AbstractCall();
}
void TMySQLAPI::mysql_server_end()
{
    AbstractCall();
}
PMYSQL_STMT TMySQLAPI::mysql_prepare(PMYSQL, const char*, std::uint32_t)
{
    AbstractCall();
}
int TMySQLAPI::mysql_execute(PMYSQL_STMT)
{
    AbstractCall();
}
std::uint32_t TMySQLAPI::mysql_param_count(PMYSQL_STMT)
{
    AbstractCall();
}
int TMySQLAPI::mysql_bind_param(PMYSQL_STMT, PMYSQL_BIND)
{
    AbstractCall();
}
int TMySQLAPI::mysql_bind_result(PMYSQL_STMT, PMYSQL_BIND)
{
    AbstractCall();
}
int TMySQLAPI::mysql_stmt_close(PMYSQL_STMT)
{
    AbstractCall();
}
std::uint32_t TMySQLAPI::mysql_stmt_errno(PMYSQL_STMT)
{
    AbstractCall();
}
AnsiString TMySQLAPI::mysql_stmt_error(PMYSQL_STMT)
{
    AbstractCall();
}
int TMySQLAPI::mysql_commit(PMYSQL)
{
    AbstractCall();
}
int TMySQLAPI::mysql_rollback(PMYSQL)
{
    AbstractCall();
}
int TMySQLAPI::mysql_autocommit(PMYSQL, bool)
{
    AbstractCall();
}
int TMySQLAPI::mysql_fetch(PMYSQL_STMT)
{
    AbstractCall();
}
int TMySQLAPI::mysql_send_long_data(PMYSQL_STMT, std::uint32_t, const char*, std::uint32_t)
{
    AbstractCall();
}
PMYSQL_RES TMySQLAPI::mysql_prepare_result(PMYSQL_STMT)
{
    AbstractCall();
}
PMYSQL_RES TMySQLAPI::mysql_param_result(PMYSQL_STMT)
{
    AbstractCall();
}
std::int64_t TMySQLAPI::mysql_stmt_affected_rows(PMYSQL_STMT)
{
    AbstractCall();
}
int TMySQLAPI::mysql_stmt_store_result(PMYSQL_STMT)
{
    AbstractCall();
}
bool TMySQLAPI::mysql_more_results(PMYSQL)
{
    AbstractCall();
}
int TMySQLAPI::mysql_next_result(PMYSQL)
{
    AbstractCall();
}

void TMySQLAPI::CheckMySQLLib()
{
    // The reported version string decides which field structure the library uses.
    ClientVersion = mysql_get_client_info();
    int major = 0, minor = 0, release = 0;
    DecodeVersion(ClientVersion, major, minor, release);
    // Examples: "3.23.58" gives cv3, "4.0.20" gives cv4, "4.1.0" gives cv410, "4.1.7" gives cv411,
    // any 5.x gives cv411, and "6.0.1" throws.
    if (major == 3)
        ClientStructVer = cv3;
    else if (major == 4 && minor == 0)
        ClientStructVer = cv4;
    else if (major == 4)
        ClientStructVer = release > 0 ? cv411 : cv410;
    else if (major == 5)
        ClientStructVer = cv411;
    else
        throw Exception(LoadMyString(SInvalidClientVersion));
}

void TMySQLAPI::SetTimeout(PMYSQL mysql, int seconds)
{
    // cv3 and cv4 clients leave the time-outs untouched.
    if (ClientStructVer != cvDirect && ClientStructVer != cv410 && ClientStructVer != cv411)
        return;
    // A zero time-out is not passed on; it becomes the fixed large value 31536000 seconds. The
    // same value is used for both reads and writes.
    int value = seconds == 0 ? 31536000 : seconds;
    mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, value);
    mysql_options(mysql, MYSQL_OPT_WRITE_TIMEOUT, value);
}

// --- 2. Row access over a client library's structures -------------------------------------------

namespace {

// The library's column structure, by client version (native types, as the
// library was built for this system).
struct MysqlField3 {
    // Each of these structures must match the library's column structure for its version member by
    // member, because CopyField reads the library's memory through it.
    char* name;
    char* table;
    char* def;
    int type;
    unsigned int length;
    unsigned int max_length;
    unsigned int flags;
    unsigned int decimals;
};

struct MysqlField4 {
    char* name;
    char* table;
    char* org_table;
    char* db;
    char* def;
    unsigned long length;
    unsigned long max_length;
    unsigned int flags;
    unsigned int decimals;
    int type;
};

struct MysqlField410 {
    char* name;
    char* org_name;
    char* table;
    char* org_table;
    char* db;
    char* def;
    unsigned long length;
    unsigned long max_length;
    unsigned int name_length, org_name_length, table_length, org_table_length, db_length, def_length;
    unsigned int flags;
    unsigned int decimals;
    unsigned int charsetnr;
    int type;
};

struct MysqlField411 {
    char* name;
    char* org_name;
    char* table;
    char* org_table;
    char* db;
    char* catalog;
    char* def;
    unsigned long length;
    unsigned long max_length;
    unsigned int name_length, org_name_length, table_length, org_table_length, db_length, catalog_length, def_length;
    unsigned int flags;
    unsigned int decimals;
    unsigned int charsetnr;
    int type;
};

template <typename Field>
void CopyField(const void* raw, TMYSQL_FIELD& field)
{
    // A null name or table becomes an empty string. The type keeps only its low 8 bits, and the
    // length is clamped by CorrectFieldLen.
    const auto* source = static_cast<const Field*>(raw);
    field.Name = source->name ? source->name : "";
    field.Table = source->table ? source->table : "";
    field.Flags = source->flags;
    field.FieldType = static_cast<std::uint8_t>(source->type);
    field.Length = CorrectFieldLen(source->length);
    field.Decimals = source->decimals;
}

const char* const* RowPointers(PMYSQL_ROW row)
{
    // A row is an array of column value pointers. A null pointer marks an SQL NULL.
    return static_cast<const char* const*>(row);
}

}  // namespace

void TMySQLAPI::_mysql_fetch_field_direct(PMYSQL_RES result, std::uint32_t i, TMYSQL_FIELD& field)
{
    const void* raw = mysql_fetch_field_direct(result, i);
    // Any other structure version, cvDirect included, throws; this path serves only the
    // library-backed versions.
    switch (ClientStructVer) {
    case cv3: CopyField<MysqlField3>(raw, field); break;
    case cv4: CopyField<MysqlField4>(raw, field); break;
    case cv410: CopyField<MysqlField410>(raw, field); break;
    case cv411: CopyField<MysqlField411>(raw, field); break;
    default: throw Exception(LoadMyString(SInvalidClientVersion));
    }
}

PMYSQL_ROW TMySQLAPI::_mysql_fetch_row(PMYSQL_RES result)
{
    // The result is remembered so that _mysql_fetch_value_arr can look up the byte lengths of the
    // current row.
    lastResult_ = result;
    return mysql_fetch_row(result);
}

void TMySQLAPI::_mysql_fetch_lengths(PMYSQL_RES result, std::vector<std::uint32_t>& lengths)
{
    const unsigned long* source = mysql_fetch_lengths(result);
    const std::uint32_t count = mysql_num_fields(result);
    // The vector always ends with one entry per column. If the library returns no lengths, every
    // entry stays 0.
    lengths.assign(count, 0);
    for (std::uint32_t i = 0; source && i < count; ++i)
        lengths[i] = static_cast<std::uint32_t>(source[i]);
}

bool TMySQLAPI::_mysql_fetch_value_is_null(PMYSQL_ROW row, std::uint32_t i)
{
    return RowPointers(row)[i] == nullptr;
}

const char* TMySQLAPI::_mysql_fetch_value_ptr(PMYSQL_RES, PMYSQL_ROW row, std::uint32_t i)
{
    return RowPointers(row)[i];
}

void TMySQLAPI::_mysql_fetch_value_to_buff(PMYSQL_ROW row, std::uint32_t i, std::uint32_t length, void* dest,
                                           int offset)
{
    const char* value = RowPointers(row)[i];
    // Nothing is copied for a NULL value or a zero length. This raw-pointer form does not check
    // the size of dest.
    if (value && length > 0)
        std::memcpy(static_cast<char*>(dest) + offset, value, length);
}

void TMySQLAPI::_mysql_fetch_value_to_buff(PMYSQL_ROW row, std::uint32_t i, std::uint32_t length, TBytes& dest,
                                           int offset)
{
    // Example: with a 10-byte dest and an offset of 4, a length of 6 fits exactly, while a length
    // of 7 throws.
    if (static_cast<std::size_t>(offset) + length > dest.size())
        throw ArgumentException("Destination too small for the value");
    _mysql_fetch_value_to_buff(row, i, length, static_cast<void*>(dest.data()), offset);
}

void TMySQLAPI::_mysql_fetch_value_to_str(PMYSQL_ROW row, std::uint32_t i, std::uint32_t length, void* dest, int offset)
{
    _mysql_fetch_value_to_buff(row, i, length, dest, offset);
    // The terminator is written at offset + length even when nothing was copied, so dest needs
    // length + 1 bytes from offset.
    static_cast<char*>(dest)[offset + static_cast<int>(length)] = '\0';
}

void TMySQLAPI::_mysql_fetch_value_to_str(PMYSQL_ROW row, std::uint32_t i, std::uint32_t length, TBytes& dest,
                                          int offset)
{
    // One extra byte is needed for the terminator: an offset of 4 and a length of 6 need a dest of
    // at least 11 bytes.
    if (static_cast<std::size_t>(offset) + length + 1 > dest.size())
        throw ArgumentException("Destination too small for the value");
    _mysql_fetch_value_to_str(row, i, length, static_cast<void*>(dest.data()), offset);
}

std::span<const std::uint8_t> TMySQLAPI::_mysql_fetch_value_arr(PMYSQL_ROW row, std::uint32_t i, int& offset)
{
    // offset is always returned as 0, because the span points straight at the library's row
    // memory.
    offset = 0;
    const char* value = RowPointers(row)[i];
    // A NULL value, or a call before any _mysql_fetch_row, gives an empty span.
    if (!value || !lastResult_)
        return {};
    const unsigned long* lengths = mysql_fetch_lengths(lastResult_);
    // The library's length for the column is preferred. Only without one does strlen decide, which
    // ends the value at its first zero byte.
    return {reinterpret_cast<const std::uint8_t*>(value), lengths ? lengths[i] : std::strlen(value)};
}

AnsiString TMySQLAPI::_mysql_fetch_value_str(PMYSQL_ROW row, std::uint32_t i)
{
    int offset = 0;
    const auto bytes = _mysql_fetch_value_arr(row, i, offset);
    return AnsiString(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool TMySQLAPI::_mysql_error_not_sent(PMYSQL)
{
    // The base never reports an unsent error.
    return false;
}

// --- 3. TMySQLAPIClient ------------------------------------------------------------------------------

const std::array<const char*, TMySQLAPIClient::EntryCount> TMySQLAPIClient::EntryNames = {
    "mysql_num_fields",
    "mysql_fetch_field_direct",
    "mysql_field_count",
    "mysql_affected_rows",
    "mysql_insert_id",
    "mysql_errno",
    "mysql_error",
    "mysql_info",
    "mysql_thread_id",
    "mysql_character_set_name",
    "mysql_init",
    "mysql_real_connect",
    "mysql_close",
    "mysql_select_db",
    "mysql_real_query",
    "mysql_kill",
    "mysql_ping",
    "mysql_get_server_info",
    "mysql_get_client_info",
    "mysql_get_host_info",
    "mysql_use_result",
    "mysql_options",
    "mysql_free_result",
    "mysql_fetch_row",
    "mysql_fetch_lengths",
    "mysql_server_init",
    "mysql_server_end",
    "mysql_prepare",
    "mysql_execute",
    "mysql_param_count",
    "mysql_bind_param",
    "mysql_bind_result",
    "mysql_stmt_close",
    "mysql_stmt_errno",
    "mysql_stmt_error",
    "mysql_commit",
    "mysql_rollback",
    "mysql_autocommit",
    "mysql_fetch",
    "mysql_send_long_data",
    "mysql_prepare_result",
    "mysql_param_result",
    "mysql_stmt_affected_rows",
    "mysql_stmt_store_result",
    "mysql_more_results",
    "mysql_next_result",
};

namespace {

// Entry indexes, in EntryNames order.
enum Entry {
    // The enum order must match EntryNames one for one, because an index selects both the name
    // looked up and the entry called.
    eNumFields,
    eFetchFieldDirect,
    eFieldCount,
    eAffectedRows,
    eInsertId,
    eErrno,
    eError,
    eInfo,
    eThreadId,
    eCharacterSetName,
    eInit,
    eRealConnect,
    eClose,
    eSelectDb,
    eRealQuery,
    eKill,
    ePing,
    eGetServerInfo,
    eGetClientInfo,
    eGetHostInfo,
    eUseResult,
    eOptions,
    eFreeResult,
    eFetchRow,
    eFetchLengths,
    eServerInit,
    eServerEnd,
    ePrepare,
    eExecute,
    eParamCount,
    eBindParam,
    eBindResult,
    eStmtClose,
    eStmtErrno,
    eStmtError,
    eCommit,
    eRollback,
    eAutocommit,
    eFetch,
    eSendLongData,
    ePrepareResult,
    eParamResult,
    eStmtAffectedRows,
    eStmtStoreResult,
    eMoreResults,
    eNextResult,
};

AnsiString Text(const char* text)
{
    // A null pointer from the library becomes an empty string.
    return text ? AnsiString(text) : AnsiString();
}

}  // namespace

template <typename Fn, typename... Args>
auto TMySQLAPIClient::Call(int index, Args... args)
{
    // An entry the library did not export stays null. GetNotLinkProc then throws, so a missing
    // function fails with a message instead of a call through null.
    void* address = entries_[static_cast<std::size_t>(index)];
    if (!address)
        GetNotLinkProc();
    return reinterpret_cast<Fn*>(address)(args...);
}

TMySQLAPIClient::~TMySQLAPIClient()
{
    // The qualified call runs the client's unloading only, so mysql_server_end is not called from
    // this destructor.
    if (module_)
        TMySQLAPIClient::FreeMySQLLib();
}

AnsiString TMySQLAPIClient::GetLibraryName() const
{
    // The default is used only when MySQLClientLibrary is empty.
    return MySQLClientLibrary.empty() ? AnsiString("libmysql.dll") : MySQLClientLibrary;
}

AnsiString TMySQLAPIClient::NotLinkedMessage() const
{
    // The message names the library file, so the user knows which file to replace.
    return "MySQL API function is not linked. You should update MySQL client library (" + GetLibraryName() + ").";
}

void TMySQLAPIClient::GetNotLinkProc() const
{
    throw Exception(NotLinkedMessage());
}

void TMySQLAPIClient::LoadMySQLLib()
{
    if (module_)
        return;
    // LastLoadError is read right after LoadLibrary, so CheckMySQLLib can report the system's
    // reason for a failed load.
    module_ = LoadLibrary(GetLibraryName());
    LastLoadError = GetLastError();
    if (!module_)
        return;
    // Every entry is looked up once at load. Functions the library lacks stay null and fail only
    // when they are called.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        entries_[i] = GetProcAddress(module_, EntryNames[i]);
}

void TMySQLAPIClient::FreeMySQLLib()
{
    if (module_)
        FreeLibrary(module_);
    // The pointers are reset even when no library was loaded, so each entry reads as not linked
    // until the next load.
    module_ = nullptr;
    entries_.fill(nullptr);
}

void TMySQLAPIClient::CheckMySQLLib()
{
    LoadMySQLLib();
    if (!module_)
        throw EOSError("MySQL client library couldn't be loaded. Please place " + GetLibraryName() +
                           " file to system folder (included to PATH) or to the folder with executable unit of "
                           "main program.",
                       LastLoadError);
    // The version check needs mysql_get_client_info, so it must come after a successful load.
    TMySQLAPI::CheckMySQLLib();
}

std::uint32_t TMySQLAPIClient::mysql_num_fields(PMYSQL_RES r)
{
    return Call<unsigned(void*)>(eNumFields, r);
}
void* TMySQLAPIClient::mysql_fetch_field_direct(PMYSQL_RES r, std::uint32_t n)
{
    return Call<void*(void*, unsigned)>(eFetchFieldDirect, r, n);
}
std::uint32_t TMySQLAPIClient::mysql_field_count(PMYSQL m)
{
    return Call<unsigned(void*)>(eFieldCount, m);
}
std::int64_t TMySQLAPIClient::mysql_affected_rows(PMYSQL m)
{
    // The library's unsigned 64-bit count is reinterpreted as signed, so the all-ones value comes
    // back as -1.
    return static_cast<std::int64_t>(Call<unsigned long long(void*)>(eAffectedRows, m));
}
std::int64_t TMySQLAPIClient::mysql_insert_id(PMYSQL m)
{
    return static_cast<std::int64_t>(Call<unsigned long long(void*)>(eInsertId, m));
}
std::uint32_t TMySQLAPIClient::mysql_errno(PMYSQL m)
{
    return Call<unsigned(void*)>(eErrno, m);
}
AnsiString TMySQLAPIClient::mysql_error(PMYSQL m)
{
    return Text(Call<const char*(void*)>(eError, m));
}
AnsiString TMySQLAPIClient::mysql_info(PMYSQL m)
{
    return Text(Call<const char*(void*)>(eInfo, m));
}
std::uint32_t TMySQLAPIClient::mysql_thread_id(PMYSQL m)
{
    return static_cast<std::uint32_t>(Call<unsigned long(void*)>(eThreadId, m));
}
AnsiString TMySQLAPIClient::mysql_character_set_name(PMYSQL m)
{
    return Text(Call<const char*(void*)>(eCharacterSetName, m));
}
PMYSQL TMySQLAPIClient::mysql_init(PMYSQL m)
{
    return Call<void*(void*)>(eInit, m);
}
PMYSQL TMySQLAPIClient::mysql_real_connect(PMYSQL m, const char* host, const char* user, const char* passwd,
                                           const char* db, std::uint32_t port, const char* unixSocket,
                                           std::uint32_t clientFlag)
{
    return Call<void*(void*, const char*, const char*, const char*, const char*, unsigned, const char*, unsigned long)>(
        eRealConnect, m, host, user, passwd, db, port, unixSocket, static_cast<unsigned long>(clientFlag));
}
void TMySQLAPIClient::mysql_close(PMYSQL m)
{
    Call<void(void*)>(eClose, m);
}
int TMySQLAPIClient::mysql_select_db(PMYSQL m, const char* db)
{
    return Call<int(void*, const char*)>(eSelectDb, m, db);
}
int TMySQLAPIClient::mysql_real_query(PMYSQL m, const char* q, std::uint32_t length)
{
    return Call<int(void*, const char*, unsigned long)>(eRealQuery, m, q, static_cast<unsigned long>(length));
}
int TMySQLAPIClient::mysql_kill(PMYSQL m, std::uint32_t pid)
{
    return Call<int(void*, unsigned long)>(eKill, m, static_cast<unsigned long>(pid));
}
int TMySQLAPIClient::mysql_ping(PMYSQL m)
{
    return Call<int(void*)>(ePing, m);
}
AnsiString TMySQLAPIClient::mysql_get_server_info(PMYSQL m)
{
    return Text(Call<const char*(void*)>(eGetServerInfo, m));
}
AnsiString TMySQLAPIClient::mysql_get_client_info()
{
    return Text(Call<const char*()>(eGetClientInfo));
}
AnsiString TMySQLAPIClient::mysql_get_host_info(PMYSQL m)
{
    return Text(Call<const char*(void*)>(eGetHostInfo, m));
}
PMYSQL_RES TMySQLAPIClient::mysql_use_result(PMYSQL m)
{
    return Call<void*(void*)>(eUseResult, m);
}
int TMySQLAPIClient::mysql_options(PMYSQL m, TMySqlOption option, int& value)
{
    // The option value is passed by address, and the library reads it through that pointer.
    return Call<int(void*, int, const void*)>(eOptions, m, static_cast<int>(option), static_cast<const void*>(&value));
}
void TMySQLAPIClient::mysql_free_result(PMYSQL_RES r)
{
    Call<void(void*)>(eFreeResult, r);
}
PMYSQL_ROW TMySQLAPIClient::mysql_fetch_row(PMYSQL_RES r)
{
    return Call<void*(void*)>(eFetchRow, r);
}
unsigned long* TMySQLAPIClient::mysql_fetch_lengths(PMYSQL_RES r)
{
    return Call<unsigned long*(void*)>(eFetchLengths, r);
}
int TMySQLAPIClient::mysql_server_init(int argc, char** argv, char** groups)
{
    return Call<int(int, char**, char**)>(eServerInit, argc, argv, groups);
}
void TMySQLAPIClient::mysql_server_end()
{
    Call<void()>(eServerEnd);
}
PMYSQL_STMT TMySQLAPIClient::mysql_prepare(PMYSQL m, const char* q, std::uint32_t length)
{
    return Call<void*(void*, const char*, unsigned long)>(ePrepare, m, q, static_cast<unsigned long>(length));
}
int TMySQLAPIClient::mysql_execute(PMYSQL_STMT s)
{
    return Call<int(void*)>(eExecute, s);
}
std::uint32_t TMySQLAPIClient::mysql_param_count(PMYSQL_STMT s)
{
    return static_cast<std::uint32_t>(Call<unsigned long(void*)>(eParamCount, s));
}
int TMySQLAPIClient::mysql_bind_param(PMYSQL_STMT s, PMYSQL_BIND b)
{
    // The library returns a one-byte status here, which is widened to int.
    return Call<char(void*, void*)>(eBindParam, s, b);
}
int TMySQLAPIClient::mysql_bind_result(PMYSQL_STMT s, PMYSQL_BIND b)
{
    return Call<char(void*, void*)>(eBindResult, s, b);
}
int TMySQLAPIClient::mysql_stmt_close(PMYSQL_STMT s)
{
    return Call<char(void*)>(eStmtClose, s);
}
std::uint32_t TMySQLAPIClient::mysql_stmt_errno(PMYSQL_STMT s)
{
    return Call<unsigned(void*)>(eStmtErrno, s);
}
AnsiString TMySQLAPIClient::mysql_stmt_error(PMYSQL_STMT s)
{
    return Text(Call<const char*(void*)>(eStmtError, s));
}
int TMySQLAPIClient::mysql_commit(PMYSQL m)
{
    return Call<char(void*)>(eCommit, m);
}
int TMySQLAPIClient::mysql_rollback(PMYSQL m)
{
    return Call<char(void*)>(eRollback, m);
}
int TMySQLAPIClient::mysql_autocommit(PMYSQL m, bool mode)
{
    return Call<char(void*, char)>(eAutocommit, m, static_cast<char>(mode));
}
int TMySQLAPIClient::mysql_fetch(PMYSQL_STMT s)
{
    return Call<int(void*)>(eFetch, s);
}
int TMySQLAPIClient::mysql_send_long_data(PMYSQL_STMT s, std::uint32_t parameter, const char* data,
                                          std::uint32_t length)
{
    return Call<char(void*, unsigned, const char*, unsigned long)>(eSendLongData, s, parameter, data,
                                                                   static_cast<unsigned long>(length));
}
PMYSQL_RES TMySQLAPIClient::mysql_prepare_result(PMYSQL_STMT s)
{
    return Call<void*(void*)>(ePrepareResult, s);
}
PMYSQL_RES TMySQLAPIClient::mysql_param_result(PMYSQL_STMT s)
{
    return Call<void*(void*)>(eParamResult, s);
}
std::int64_t TMySQLAPIClient::mysql_stmt_affected_rows(PMYSQL_STMT s)
{
    return static_cast<std::int64_t>(Call<unsigned long long(void*)>(eStmtAffectedRows, s));
}
int TMySQLAPIClient::mysql_stmt_store_result(PMYSQL_STMT s)
{
    return Call<int(void*)>(eStmtStoreResult, s);
}
bool TMySQLAPIClient::mysql_more_results(PMYSQL m)
{
    // Any nonzero byte means more results follow.
    return Call<char(void*)>(eMoreResults, m) != 0;
}
int TMySQLAPIClient::mysql_next_result(PMYSQL m)
{
    return Call<int(void*)>(eNextResult, m);
}

// --- 4. TMySQLAPIEmbedded ------------------------------------------------------------------------------

const std::array<const char*, 2> TMySQLAPIEmbedded::IniFiles = {"my.ini", "C:\\my.cnf"};

namespace {

// The value of `key` in `[section]` of an ini file, or "" (names compared
// without case, as the system's ini reader does).
AnsiString IniValue(const AnsiString& file, std::string_view section, std::string_view key)
{
    // A missing or unreadable file yields "", the same as a missing key.
    std::ifstream in(NativePath(file));
    if (!in)
        return AnsiString();
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        const AnsiString trimmed = Trim(line);
        // Blank lines and lines starting with ";" or "#" are skipped.
        if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#')
            continue;
        if (trimmed.front() == '[') {
            const std::size_t end = trimmed.find(']');
            // A header without "]" closes the current section. For "[ Server ]" the name between
            // the brackets is trimmed to "Server", which matches "server".
            inSection = end != std::string::npos && SameText(Trim(trimmed.substr(1, end - 1)), section);
            continue;
        }
        const std::size_t equals = trimmed.find('=');
        // The first matching key in the section wins. For "datadir = d:\data" the value is
        // "d:\data".
        if (inSection && equals != std::string::npos && SameText(Trim(trimmed.substr(0, equals)), key))
            return Trim(trimmed.substr(equals + 1));
    }
    return AnsiString();
}

// The ini file's place: a bare name lives in the program folder.
AnsiString IniPath(const AnsiString& name)
{
    // "my.ini" has no folder, so it is looked for beside the program. "C:\my.cnf" is used as
    // written.
    return ExtractFilePath(name).empty() ? ProgramFolder() + name : name;
}

}  // namespace

AnsiString TMySQLAPIEmbedded::GetLibraryName() const
{
    return MySQLClientLibrary.empty() ? AnsiString("libmysqld.dll") : MySQLClientLibrary;
}

AnsiString TMySQLAPIEmbedded::NotLinkedMessage() const
{
    return "MySQL API function is not linked. You should update MySQL Embedded Server library (" + GetLibraryName() +
           ").";
}

void TMySQLAPIEmbedded::LoadMySQLLib()
{
    if (module_)
        return;
    // The program's file name without extension is tried as an ini section first.
    const AnsiString programName = ChangeFileExt(ExtractFileName(ExeName()), "");
    AnsiString dataDir;
    AnsiString baseDir;
    // The files are tried in IniFiles order. Within each file the sections are tried in the order
    // program name, "embedded", "server". The first section with a datadir also supplies basedir,
    // which may stay empty there, and the search then stops.
    for (const char* iniFile : IniFiles) {
        const AnsiString path = IniPath(iniFile);
        for (const AnsiString& section : {programName, AnsiString("embedded"), AnsiString("server")}) {
            dataDir = IniValue(path, section, "datadir");
            if (!dataDir.empty()) {
                baseDir = IniValue(path, section, "basedir");
                break;
            }
        }
        if (!dataDir.empty() || !baseDir.empty())
            break;
    }
    // The defaults fill in whatever the ini files left empty.
    if (dataDir.empty())
        dataDir = "c:/mysql/data";
    if (baseDir.empty())
        baseDir = "c:\\mysql";
    // The folders and the error message file are checked before the library is loaded, so any of
    // these failures leaves module_ null.
    if (!DirectoryExists(dataDir))
        throw Exception(Format(LoadMyString(SDataDirNotFound), dataDir));
    if (!DirectoryExists(baseDir))
        throw Exception(Format(LoadMyString(SBaseDirNotFound), baseDir));
    const AnsiString errorMessages = IncludeTrailingPathDelimiter(baseDir) + "share\\english\\errmsg.sys";
    if (!FileExists(errorMessages))
        throw Exception(Format(LoadMyString(SErrMsgNotFound), errorMessages));

    TMySQLAPIClient::LoadMySQLLib();
    // A failed load returns quietly; CheckMySQLLib then raises the load error.
    if (!module_)
        return;  // CheckMySQLLib reports it

    // The server keeps pointers to its arguments for as long as it runs.
    static std::string argument0 = "ignored";
    static std::string group0 = "embedded", group1 = "server", group2;
    // The program-name group is refreshed on every load, while the static arrays keep pointing at
    // the same strings.
    group2 = programName;
    static char* arguments[] = {argument0.data(), nullptr};
    // The group list is null-terminated after its three names, and argv holds a single argument.
    static char* groups[] = {group0.data(), group1.data(), nullptr, nullptr};
    groups[2] = group2.data();
    // A result of 1 from the server start is treated as failure.
    if (mysql_server_init(1, arguments, groups) == 1)
        throw Exception(LoadMyString(SEServInitErr));
}

void TMySQLAPIEmbedded::FreeMySQLLib()
{
    // mysql_server_end runs only if it was linked, because calling a missing entry would throw
    // through Call.
    if (module_ && entries_[eServerEnd])
        mysql_server_end();
    TMySQLAPIClient::FreeMySQLLib();
}

// --- 5. The process-wide instances -----------------------------------------------------------------

TMySQLAPIClient* MyAPIClient = nullptr;
// Both instances are created together by InitMySqlApi and deleted together by ShutdownMySqlApi.
TMySQLAPIEmbedded* MyAPIEmbedded = nullptr;

namespace {
std::mutex instanceLock;
// Counts InitMySqlApi calls not yet balanced by ShutdownMySqlApi. The lock guards it together with
// both instance pointers.
int instanceUsers = 0;
}  // namespace

void InitMySqlApi()
{
    std::lock_guard guard(instanceLock);
    // Only the first call creates the instances; later calls just count. After Init, Init and one
    // Shutdown, both instances still exist.
    if (instanceUsers++ > 0)
        return;
    MyAPIClient = new TMySQLAPIClient();
    MyAPIEmbedded = new TMySQLAPIEmbedded();
}

void ShutdownMySqlApi()
{
    std::lock_guard guard(instanceLock);
    // A Shutdown while the count is already zero is ignored. Only the call that brings the count
    // to zero deletes the instances.
    if (instanceUsers == 0 || --instanceUsers > 0)
        return;
    delete MyAPIEmbedded;
    delete MyAPIClient;
    MyAPIEmbedded = nullptr;
    // The pointers are reset, so code testing them sees no instance after shutdown.
    MyAPIClient = nullptr;
}
