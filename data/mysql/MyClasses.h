// MyClasses: the MySQL driver of the dataset engine. Its connection,
// command and record set implement the engine's driver interfaces
// (CRAccess.h) over the client API (MySqlApi.h), by default the in-process
// protocol.
//
// Parameters never reach the server as binds: the command writes each value
// into the statement text as a MySQL literal at the place of its "?" marker
// and sends the finished text as one query. The record set maps the
// result's column types onto engine type codes and converts each row's text
// values straight into the record store, one block of FetchRows rows at a
// time. A record set opened without FetchAll streams its rows on a second
// link, so that the main connection stays usable meanwhile.
//
// Contents
//   1. Errors, enumerations and property numbers
//   2. Names: quoting, unquoting, qualified table names
//   3. TMySQLConnection
//   4. TMySQLCommand and literals
//   5. TMySQLFieldDesc, TSQLObject and TMySQLRecordset
//
// Ownership: a connection owns its client handle (not its API object); a
// record set owns its command; a command does not own its connection.
#pragma once

#include "data/engine/CRAccess.h"
#include "data/engine/DBAccess.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class TMySQLAPI;

// =============================================================================
// 1. Errors, enumerations and property numbers
// =============================================================================

// A MySQL error: ErrorCode is the server's or client's error number, the
// message the text exactly as the client API reports it. NotSent: nothing
// of the statement it stopped reached a server that could run it (no link,
// or one the server had already ended; EMySqlException::NotSent); false
// when it may have (a link lost after the statement went out).
class EMyError : public EDAError {
public:
    EMyError(int32_t errorCode, const AnsiString& message, bool notSent = false)
        : EDAError(errorCode, message), notSent_(notSent)
    {}
    [[nodiscard]] bool NotSent() const { return notSent_; }

private:
    bool notSent_;
};

enum TMyIsolationLevel : uint8_t { ilReadCommitted, ilReadUnCommitted, ilRepeatableRead, ilSerializable };
enum TMyProtocol : uint8_t { mpDefault, mpTCP, mpSocket, mpPipe, mpMemory };

// Driver property numbers of the MySQL driver.
inline constexpr int prDatabase = 1000;           // connection: text
inline constexpr int prConnectionTimeout = 1001;  // connection: seconds
inline constexpr int prPort = 1002;               // connection: TCP port
inline constexpr int prLastInsertId = 1004;       // connection: 64-bit, read only
inline constexpr int prFieldsAsString = 1005;     // record set: bool
inline constexpr int prNullForZeroDate = 1006;    // record set: bool
inline constexpr int prCompress = 1007;           // connection: bool
inline constexpr int prIsolationLevel = 1008;     // connection: TMyIsolationLevel ordinal
inline constexpr int prCharset = 1009;            // connection: text, read only
inline constexpr int prMySQLAPI = 1010;           // connection: the TMySQLAPI object
inline constexpr int prProtocol = 1011;           // connection: TMyProtocol ordinal
inline constexpr int prIsStoredProc = 1012;       // record set: bool
inline constexpr int prNumericType = 1013;        // connection: TDANumericType ordinal
inline constexpr int prEnableBoolean = 1014;      // record set: bool
inline constexpr int prUseSwapConnection = 1015;  // record set: bool
inline constexpr int prCommandTimeout = 1016;     // command and record set: seconds

// The process-wide API object a new connection starts with: the in-process
// protocol, started on first use.
[[nodiscard]] TMySQLAPI* DefaultMySQLAPI();

// =============================================================================
// 2. Names
// =============================================================================

// `name` (or each part of a dotted name) in backquotes when it holds a
// character other than an ASCII letter or digit, "_", "#", "$" or "@", or
// always with `force`; a name already quoted is returned as it is.
[[nodiscard]] AnsiString BracketIfNeed(const AnsiString& name, bool force = false);
// The name in backquotes as one name, backquotes inside doubled; a name
// that already is one backquoted name stays as it is.
[[nodiscard]] AnsiString QuoteWholeName(const AnsiString& name);
[[nodiscard]] AnsiString BracketIfNeed(const AnsiString& name, char leftQuote, char rightQuote, bool force);
// Each dotted part loses its quotes when it does not need them.
[[nodiscard]] AnsiString UnbracketIfPossible(const AnsiString& name);
// The unquoted table part; `database` gets the database part ("" for none).
AnsiString UnbracketIfPossible(const AnsiString& name, AnsiString& database);
void UnbracketIfPossible(const AnsiString& name, AnsiString& database, AnsiString& table);
// "db.table" when the database is given and differs from the default one,
// else the table; each part quoted where needed.
[[nodiscard]] AnsiString GenerateTableName(const AnsiString& database, const AnsiString& table,
                                           const AnsiString& defaultDatabase);
class TMySQLFieldDesc;
[[nodiscard]] AnsiString GenerateTableName(const TMySQLFieldDesc& field);
// The four BLOB and TEXT column types.
[[nodiscard]] bool IsLargeDataTypeUsed(const TMySQLFieldDesc& field);
[[nodiscard]] bool IsLargeDataTypeUsed(const TParamDesc& param);

// =============================================================================
// 3. TMySQLConnection
// =============================================================================

// How the server reads a quoted literal on one link: in its character set
// (in big5, sjis, cp932, gbk and gb18030 a character's second byte may be a
// backslash or a quote) and, with NoBackslashEscapes, with backslash as an
// ordinary character.
struct TMyLiteralRules {
    AnsiString Charset = "latin1";
    bool NoBackslashEscapes = false;
};

class TMySQLConnection;
using TGetMySQLConnection = std::function<TMySQLConnection*()>;
using TReturnMySQLConnection = std::function<void(TMySQLConnection*)>;

class TMySQLConnection : public TCRConnection {
public:
    TMySQLConnection();
    ~TMySQLConnection() override;

    // Opens the link with the options set before; the connect string is
    // not used. A failure leaves the connection closed. The link asks for
    // found rows: an UPDATE's affected count is the rows it matched.
    void Connect(const AnsiString& connectString) override;
    void Disconnect() override;
    // Sends the isolation statement once per link, then BEGIN.
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    // Pings the server.
    [[nodiscard]] bool CheckIsValid() override;
    bool SetProp(int prop, const Variant& value) override;
    bool GetProp(int prop, Variant& value) override;
    [[nodiscard]] bool IsCaseSensitive() const override { return false; }

    // Stores a different name and, on an open link, selects it at once.
    void SetDatabase(const AnsiString& name);
    // Runs one statement (no parameters) with ConnectionTimeout as its time-out.
    void ExecStatement(const AnsiString& sql);
    // Copies the login values and options, not the link.
    void Assign(const TMySQLConnection& source);
    [[nodiscard]] AnsiString GetClientVer();
    // Whether the API's client structures are those of a 4.1 library (the
    // in-process protocol is not).
    [[nodiscard]] bool GetIsClient41() const;
    // Raise the API's current error as EMyError (or EAbort when the error
    // handler clears `fail`).
    [[noreturn]] void MySQLError();
    [[noreturn]] void MySQLStmtError(void* stmt);
    void Check(const void* result);
    void Check(int result);
    void Check();
    void CheckStmt(void* stmt, int result);

    // The call of a stored routine: "CALL name(:a, :b)" or, for a function,
    // "SELECT name(...)". With needDescribe the parameters are read from
    // the catalogue of the connection's database.
    [[nodiscard]] AnsiString CreateProcCall(bool needDescribe, TParamDescs& params, const AnsiString& name);

    // Whether wide text is sent as UTF-8 (a UTF-8 character set on the
    // link) rather than as Windows-1252.
    [[nodiscard]] bool CharsetIsUtf8();
    [[nodiscard]] AnsiString CharacterSetName();
    // How the server reads literals on this link now (defaults when not
    // connected). The first call on a link whose character set is not sure
    // asks the server for it.
    [[nodiscard]] TMyLiteralRules LiteralRules();

    [[nodiscard]] TMySQLAPI* MySQLAPI() const { return api_; }
    [[nodiscard]] void* MySQL() const { return mysql_; }
    [[nodiscard]] const AnsiString& Database() const { return database_; }
    [[nodiscard]] const AnsiString& ServerVer() const { return serverVer_; }
    [[nodiscard]] int32_t ServerPrimaryVer() const { return serverPrimaryVer_; }
    [[nodiscard]] bool InTransaction() const { return inTransaction_; }
    [[nodiscard]] TDANumericType NumericType() const { return numericType_; }
    [[nodiscard]] int32_t ConnectionTimeout() const { return connectionTimeout_; }
    [[nodiscard]] int32_t Port() const { return port_; }
    [[nodiscard]] bool Compress() const { return compress_; }
    [[nodiscard]] TMyProtocol Protocol() const { return protocol_; }
    [[nodiscard]] TMyIsolationLevel IsolationLevel() const { return isolationLevel_; }

    // Set by the connection component: a second link for streaming record
    // sets, and where it goes back.
    TGetMySQLConnection GetMySQLConnection;
    TReturnMySQLConnection ReturnMySQLConnection;

private:
    // Reads the link's character_set_client into the in-process session.
    void AskClientCharset();

    TMySQLAPI* api_;
    void* mysql_ = nullptr;
    AnsiString database_;
    int32_t port_ = 0;
    bool compress_ = false;
    int32_t connectionTimeout_ = 15;
    TMyIsolationLevel isolationLevel_ = ilReadCommitted;
    bool isolationLevelSent_ = false;
    TMyProtocol protocol_ = mpDefault;
    TDANumericType numericType_ = ntFloat;
    AnsiString serverVer_;
    int32_t serverPrimaryVer_ = 0;
    bool inTransaction_ = false;
};

// =============================================================================
// 4. TMySQLCommand and literals
// =============================================================================

class TMySQLCommand : public TCRCommand {
public:
    TMySQLCommand() = default;
    ~TMySQLCommand() override;

    // Server-side preparation needs a client library that prepares.
    void Prepare() override;
    void Unprepare() override;
    [[nodiscard]] bool GetPrepared() const override { return prepared_; }
    // Writes the parameters into the text and sends it; does nothing while
    // the command's result is still being read.
    void Execute(int32_t iters) override;
    void SetConnection(TCRConnection* value) override;
    void SetSQL(const AnsiString& value) override;
    [[nodiscard]] TCursorState GetCursorState() const override { return cursorState_; }
    void SetCursorState(TCursorState value) override { cursorState_ = value; }
    bool SetProp(int prop, const Variant& value) override;
    bool GetProp(int prop, Variant& value) override;

    void Check(const void* result);
    void Check(int result);
    void Check();

    // The statement text as it goes to the server, parameters written in.
    [[nodiscard]] AnsiString BuildText();

    [[nodiscard]] TMySQLConnection* Connection() const { return connection_typed_; }
    [[nodiscard]] int32_t RowsAffected() const { return rowsAffected_; }
    int32_t CommandTimeout = 0;
    // True when a record set owns the command and reads the result itself.
    bool ResultExpected = false;
    // Called with the final text just before it is sent (the SQL monitor).
    std::function<void(const AnsiString&)> BeforeSend;

private:
    void ExecuteText();
    void ExecutePrepared();
    void CutSQL();

    TMySQLConnection* connection_typed_ = nullptr;
    TCursorState cursorState_ = csInactive;
    int32_t rowsAffected_ = -1;
    std::vector<AnsiString> sqlParts_;
    bool partsCut_ = false;
    bool prepared_ = false;
    void* stmt_ = nullptr;
};

// The text as a quoted MySQL literal, read character by character in the
// rules' character set. Normally NUL, LF, CR and Ctrl-Z become backslash
// escapes, quotes and backslashes are escaped with a backslash, and so is a
// lone lead byte of a multibyte set; with NoBackslashEscapes only the
// apostrophe is escaped, by doubling it.
[[nodiscard]] AnsiString EscapeAndQuoteStr(std::string_view text, const TMyLiteralRules& rules = {});
// Appends the literal of a parameter value to `out`. Wide text is encoded
// to UTF-8 on a UTF-8 link, else to Windows-1252.
void AppendParamLiteral(AnsiString& out, const TParamDesc& param, const TMyLiteralRules& rules = {});

// =============================================================================
// 5. TMySQLFieldDesc, TSQLObject and TMySQLRecordset
// =============================================================================

class TMySQLFieldDesc : public TFieldDesc {
public:
    uint8_t MySQLType = 0;
    bool IsUnsigned = false;
    bool IsPrimaryKey = false;
    bool IsAutoIncrement = false;
    bool IsBinary = false;
};

// A table named in the query's FROM clause.
struct TSQLObject {
    AnsiString Name;      // the table's own name
    AnsiString Alias;     // the name the server reports the columns under
    AnsiString FullName;  // as written in FROM, with its database
    AnsiString UpperName;
    AnsiString UpperAlias;
};

// The engine type of a MySQL column; false for a type that has none.
bool ConvertMySQLTypeToInternalFormat(uint8_t mysqlType, uint32_t length, bool isBinary, bool isUnsigned,
                                      bool enableBoolean, TDANumericType numericType, uint16_t& dataType, bool& fixed);

class TMySQLRecordset : public TCRRecordSet {
public:
    TMySQLRecordset();
    ~TMySQLRecordset() override;

    [[nodiscard]] TCRCommand* CreateCommand() override;
    void SetCommand(TCRCommand* value) override;
    // While rows stream on the second link, the main connection given
    // again changes nothing; another one ends the streaming first.
    void SetConnection(TCRConnection* value) override;
    void ExecCommand() override;
    bool Fetch(bool fetchBack) override;
    [[nodiscard]] bool RowsReturn() const override;
    bool SetProp(int prop, const Variant& value) override;
    bool GetProp(int prop, Variant& value) override;
    void SetToEnd() override;
    [[nodiscard]] bool GetNull(int fieldNo, const void* recBuf) override;

    void Check(const void* result);
    void Check(int result);
    void Check();

    [[nodiscard]] TMySQLCommand& Command() { return static_cast<TMySQLCommand&>(*GetCommand()); }
    [[nodiscard]] TMySQLConnection* Connection() { return Command().Connection(); }

    // --- Tables of the query -------------------------------------------------------
    void ClearSQLObjects() { sqlObjects_.clear(); }
    // The entry of a table or alias name, or -1.
    [[nodiscard]] int GetSQLObjectIndex(const AnsiString& name, bool& isAlias);
    int AddSQLObjectIfNeed(const AnsiString& name);
    [[nodiscard]] const std::vector<TSQLObject>& SQLObjects() const { return sqlObjects_; }

    bool NullForZeroDate = true;
    bool FieldsAsString = false;
    bool EnableBoolean = true;
    bool IsStoredProc = false;
    bool UseSwapConnection = true;

protected:
    void InternalPrepare() override;
    void InternalUnPrepare() override;
    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFields() override;

private:
    void QuerySwapConnection();
    void ReleaseSwapConnection();
    void FreeResult();
    void DescribeFields();
    void ReadSQLObjects();
    // Reads one row into `record`; false at the end of the rows.
    bool ReadRow(uint8_t* record);
    void ReadValues(uint8_t* record, uint8_t* nulls);
    void ReadDate(const TMySQLFieldDesc& field, std::string_view text, uint8_t* dest, uint8_t& isNull);

    TMySQLConnection* swapConnection_ = nullptr;  // the main link while swapped
    TMySQLConnection* swapSecond_ = nullptr;      // the link the rows stream on
    void* result_ = nullptr;
    std::vector<TSQLObject> sqlObjects_;
    std::vector<uint32_t> lengths_;
    // Per field: its descriptor, and where its value of the current row
    // lies.
    struct TRawValue {
        const char* data;
        uint32_t length;
        bool isNull;
    };
    std::vector<TMySQLFieldDesc*> fieldList_;
    std::vector<TRawValue> values_;
    bool directRows_ = false;
};
