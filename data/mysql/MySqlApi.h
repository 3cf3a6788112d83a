// The client API: the operations of the MySQL C client interface as virtual
// methods, through which the MySQL driver classes reach a server.
//
// Three implementations exist, one process-wide instance each:
//   - MyAPIDirect (MySqlApiDirect.h): the in-process protocol; the default;
//   - MyAPIClient: forwards to an outside client library ("libmysql.dll"),
//     loaded at run time through the platform's dynamic-library layer;
//   - MyAPIEmbedded: forwards to an outside embedded-server library
//     ("libmysqld.dll"), started with its data and base folders.
// Handles are untyped: a connection is a TMySqlSession for the direct API
// and the library's own MYSQL structure otherwise; a result is a
// TMySqlResultSet or the library's MYSQL_RES; a row is the result's row
// binds or the library's MYSQL_ROW.
//
// Contents
//   1. Handles, options, versions and the field record
//   2. TMySQLAPI
//   3. TMySQLAPIClient and TMySQLAPIEmbedded
//   4. The process-wide instances
#pragma once

#include "data/engine/CLRClasses.h"
#include "platform/rtl/DynLib.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Strings.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// --- 1. Handles, options, versions and the field record --------------------------------
using PMYSQL = void*;
using PMYSQL_RES = void*;
using PMYSQL_ROW = void*;
using PMYSQL_STMT = void*;
using PMYSQL_BIND = void*;

enum TMySqlOption {
    MYSQL_OPT_CONNECT_TIMEOUT = 0,
    MYSQL_OPT_COMPRESS = 1,
    MYSQL_OPT_NAMED_PIPE = 2,
    MYSQL_INIT_COMMAND = 3,
    MYSQL_READ_DEFAULT_FILE = 4,
    MYSQL_READ_DEFAULT_GROUP = 5,
    MYSQL_SET_CHARSET_DIR = 6,
    MYSQL_SET_CHARSET_NAME = 7,
    MYSQL_OPT_LOCAL_INFILE = 8,
    MYSQL_OPT_PROTOCOL = 9,
    MYSQL_SHARED_MEMORY_BASE_NAME = 10,
    MYSQL_OPT_READ_TIMEOUT = 11,
    MYSQL_OPT_WRITE_TIMEOUT = 12,
    MYSQL_OPT_USE_RESULT = 13,
    MYSQL_OPT_USE_REMOTE_CONNECTION = 14,
    MYSQL_OPT_USE_EMBEDDED_CONNECTION = 15,
    MYSQL_OPT_GUESS_CONNECTION = 16,
    MYSQL_SET_CLIENT_IP = 17,
    MYSQL_SECURE_AUTH = 18,
};

// The layout of the client library's structures: cvDirect for the
// in-process protocol, else by the library's version.
enum TClientStructVer { cvDirect = 0, cv3 = 1, cv4 = 2, cv410 = 3, cv411 = 4 };

// The column description handed to the driver classes.
struct TMYSQL_FIELD {
    AnsiString Name;
    AnsiString Table;
    std::uint32_t Flags = 0;
    std::uint8_t FieldType = 0;
    std::uint32_t Length = 0;
    std::uint32_t Decimals = 0;
};

// Lengths of 0x10000 and more are reported as 65535.
[[nodiscard]] std::uint32_t CorrectFieldLen(std::uint64_t length);

// Replaces the library file name of both library-based APIs when not empty.
extern AnsiString MySQLClientLibrary;

// --- 2. TMySQLAPI -------------------------------------------------------------------------
class TMySQLAPI : public TObject {
public:
    TMySQLAPI() = default;
    TMySQLAPI(const TMySQLAPI&) = delete;
    TMySQLAPI& operator=(const TMySQLAPI&) = delete;

    // The operations of the C interface. In this base class each raises the
    // runtime's abstract-method error.
    virtual std::uint32_t mysql_num_fields(PMYSQL_RES result);
    virtual void* mysql_fetch_field_direct(PMYSQL_RES result, std::uint32_t fieldNumber);
    virtual std::uint32_t mysql_field_count(PMYSQL mysql);
    virtual std::int64_t mysql_affected_rows(PMYSQL mysql);
    virtual std::int64_t mysql_insert_id(PMYSQL mysql);
    virtual std::uint32_t mysql_errno(PMYSQL mysql);
    virtual AnsiString mysql_error(PMYSQL mysql);
    virtual AnsiString mysql_info(PMYSQL mysql);
    virtual std::uint32_t mysql_thread_id(PMYSQL mysql);
    virtual AnsiString mysql_character_set_name(PMYSQL mysql);
    virtual PMYSQL mysql_init(PMYSQL mysql);
    virtual PMYSQL mysql_real_connect(PMYSQL mysql, const char* host, const char* user, const char* passwd,
                                      const char* db, std::uint32_t port, const char* unixSocket,
                                      std::uint32_t clientFlag);
    virtual void mysql_close(PMYSQL mysql);
    virtual int mysql_select_db(PMYSQL mysql, const char* db);
    virtual int mysql_real_query(PMYSQL mysql, const char* query, std::uint32_t length);
    virtual int mysql_kill(PMYSQL mysql, std::uint32_t pid);
    virtual int mysql_ping(PMYSQL mysql);
    virtual AnsiString mysql_get_server_info(PMYSQL mysql);
    virtual AnsiString mysql_get_client_info();
    virtual AnsiString mysql_get_host_info(PMYSQL mysql);
    virtual PMYSQL_RES mysql_use_result(PMYSQL mysql);
    virtual int mysql_options(PMYSQL mysql, TMySqlOption option, int& value);
    virtual void mysql_free_result(PMYSQL_RES result);
    virtual PMYSQL_ROW mysql_fetch_row(PMYSQL_RES result);
    virtual unsigned long* mysql_fetch_lengths(PMYSQL_RES result);
    virtual int mysql_server_init(int argc, char** argv, char** groups);
    virtual void mysql_server_end();
    virtual PMYSQL_STMT mysql_prepare(PMYSQL mysql, const char* query, std::uint32_t length);
    virtual int mysql_execute(PMYSQL_STMT stmt);
    virtual std::uint32_t mysql_param_count(PMYSQL_STMT stmt);
    virtual int mysql_bind_param(PMYSQL_STMT stmt, PMYSQL_BIND bind);
    virtual int mysql_bind_result(PMYSQL_STMT stmt, PMYSQL_BIND bind);
    virtual int mysql_stmt_close(PMYSQL_STMT stmt);
    virtual std::uint32_t mysql_stmt_errno(PMYSQL_STMT stmt);
    virtual AnsiString mysql_stmt_error(PMYSQL_STMT stmt);
    virtual int mysql_commit(PMYSQL mysql);
    virtual int mysql_rollback(PMYSQL mysql);
    virtual int mysql_autocommit(PMYSQL mysql, bool mode);
    virtual int mysql_fetch(PMYSQL_STMT stmt);
    virtual int mysql_send_long_data(PMYSQL_STMT stmt, std::uint32_t parameter, const char* data, std::uint32_t length);
    virtual PMYSQL_RES mysql_prepare_result(PMYSQL_STMT stmt);
    virtual PMYSQL_RES mysql_param_result(PMYSQL_STMT stmt);
    virtual std::int64_t mysql_stmt_affected_rows(PMYSQL_STMT stmt);
    virtual int mysql_stmt_store_result(PMYSQL_STMT stmt);
    virtual bool mysql_more_results(PMYSQL mysql);
    virtual int mysql_next_result(PMYSQL mysql);

    // Library management: here the library is always there.
    virtual bool LoadedMySQLLib() { return true; }
    virtual void LoadMySQLLib() {}
    virtual void FreeMySQLLib() {}
    // Reads the client version and picks the structure layout from it:
    // 3.x cv3, 4.0 cv4, 4.1.0 cv410, 4.1.1 and later 4.x and 5.x cv411; any
    // other version raises Exception "Invalid client version".
    virtual void CheckMySQLLib();

    // Row access over the library's structures (the direct API overrides these).
    virtual void _mysql_fetch_field_direct(PMYSQL_RES result, std::uint32_t i, TMYSQL_FIELD& field);
    virtual PMYSQL_ROW _mysql_fetch_row(PMYSQL_RES result);
    virtual void _mysql_fetch_lengths(PMYSQL_RES result, std::vector<std::uint32_t>& lengths);
    virtual bool _mysql_fetch_value_is_null(PMYSQL_ROW row, std::uint32_t i);
    virtual const char* _mysql_fetch_value_ptr(PMYSQL_RES result, PMYSQL_ROW row, std::uint32_t i);
    virtual void _mysql_fetch_value_to_buff(PMYSQL_ROW row, std::uint32_t i, std::uint32_t length, void* dest,
                                            int offset);
    virtual void _mysql_fetch_value_to_buff(PMYSQL_ROW row, std::uint32_t i, std::uint32_t length, TBytes& dest,
                                            int offset);
    virtual void _mysql_fetch_value_to_str(PMYSQL_ROW row, std::uint32_t i, std::uint32_t length, void* dest,
                                           int offset);
    virtual void _mysql_fetch_value_to_str(PMYSQL_ROW row, std::uint32_t i, std::uint32_t length, TBytes& dest,
                                           int offset);
    // The bytes the value lies in and its offset there.
    virtual std::span<const std::uint8_t> _mysql_fetch_value_arr(PMYSQL_ROW row, std::uint32_t i, int& offset);
    virtual AnsiString _mysql_fetch_value_str(PMYSQL_ROW row, std::uint32_t i);

    // Whether the connection's last error is known to have stopped its
    // command before anything of it reached a server that could run it
    // (EMySqlException::NotSent). A client library does not tell: false.
    virtual bool _mysql_error_not_sent(PMYSQL mysql);

    // Receive and send time-out of a connection (only for cvDirect, cv410 and
    // cv411): 0 means one year.
    void SetTimeout(PMYSQL mysql, int seconds);

    AnsiString ClientVersion;
    TClientStructVer ClientStructVer = cvDirect;

protected:
    // The library's current row and the lengths of its values, read by the
    // value operations of the library-based APIs.
    PMYSQL_RES lastResult_ = nullptr;
};

// --- 3. TMySQLAPIClient and TMySQLAPIEmbedded ---------------------------------------------
class TMySQLAPIClient : public TMySQLAPI {
public:
    // Entries, in the order of the operations (mysql_num_fields first).
    static constexpr int EntryCount = 46;
    static const std::array<const char*, EntryCount> EntryNames;

    ~TMySQLAPIClient() override;

    [[nodiscard]] virtual AnsiString GetLibraryName() const;
    // The text the not-linked stub raises for a missing entry.
    [[nodiscard]] virtual AnsiString NotLinkedMessage() const;
    // Raises NotLinkedMessage(): what a missing entry does when called.
    [[noreturn]] void GetNotLinkProc() const;

    bool LoadedMySQLLib() override { return module_ != nullptr; }
    void LoadMySQLLib() override;
    void FreeMySQLLib() override;
    void CheckMySQLLib() override;

    std::uint32_t mysql_num_fields(PMYSQL_RES result) override;
    void* mysql_fetch_field_direct(PMYSQL_RES result, std::uint32_t fieldNumber) override;
    std::uint32_t mysql_field_count(PMYSQL mysql) override;
    std::int64_t mysql_affected_rows(PMYSQL mysql) override;
    std::int64_t mysql_insert_id(PMYSQL mysql) override;
    std::uint32_t mysql_errno(PMYSQL mysql) override;
    AnsiString mysql_error(PMYSQL mysql) override;
    AnsiString mysql_info(PMYSQL mysql) override;
    std::uint32_t mysql_thread_id(PMYSQL mysql) override;
    AnsiString mysql_character_set_name(PMYSQL mysql) override;
    PMYSQL mysql_init(PMYSQL mysql) override;
    PMYSQL mysql_real_connect(PMYSQL mysql, const char* host, const char* user, const char* passwd, const char* db,
                              std::uint32_t port, const char* unixSocket, std::uint32_t clientFlag) override;
    void mysql_close(PMYSQL mysql) override;
    int mysql_select_db(PMYSQL mysql, const char* db) override;
    int mysql_real_query(PMYSQL mysql, const char* query, std::uint32_t length) override;
    int mysql_kill(PMYSQL mysql, std::uint32_t pid) override;
    int mysql_ping(PMYSQL mysql) override;
    AnsiString mysql_get_server_info(PMYSQL mysql) override;
    AnsiString mysql_get_client_info() override;
    AnsiString mysql_get_host_info(PMYSQL mysql) override;
    PMYSQL_RES mysql_use_result(PMYSQL mysql) override;
    int mysql_options(PMYSQL mysql, TMySqlOption option, int& value) override;
    void mysql_free_result(PMYSQL_RES result) override;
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

    // The error GetLastError gave when loading failed.
    unsigned LastLoadError = 0;

protected:
    // Calls entry `index` as a C function of type `Fn`, or the stub when missing.
    template <typename Fn, typename... Args>
    auto Call(int index, Args... args);

    std::array<void*, EntryCount> entries_{};
    HMODULE module_ = nullptr;
};

class TMySQLAPIEmbedded : public TMySQLAPIClient {
public:
    [[nodiscard]] AnsiString GetLibraryName() const override;
    [[nodiscard]] AnsiString NotLinkedMessage() const override;
    // Finds the data and base folders, checks them, loads the library and
    // starts the embedded server.
    void LoadMySQLLib() override;
    void FreeMySQLLib() override;

    // The ini files read for datadir and basedir, in order.
    static const std::array<const char*, 2> IniFiles;
};

// --- 4. The process-wide instances ---------------------------------------------------------
// Created by InitMySqlApi and freed by ShutdownMySqlApi; calls are counted,
// so the pair may be used by several start-up paths.
extern TMySQLAPIClient* MyAPIClient;
extern TMySQLAPIEmbedded* MyAPIEmbedded;
void InitMySqlApi();
void ShutdownMySqlApi();
