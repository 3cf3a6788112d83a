// The MySQL driver of the dataset engine; see MyClasses.h.
//
// Contents
//   1. Names
//   2. TMySQLConnection
//   3. TMySQLCommand and literals
//   4. Stored routines (CreateProcCall)
//   5. TMySQLRecordset: columns and the tables of the query
//   6. TMySQLRecordset: executing, fetching and reading values
#include "data/mysql/MyClasses.h"

#include "data/mysql/MyCall.h"
#include "data/mysql/MyParser.h"
#include "data/mysql/MySqlApiDirect.h"
#include "data/mysql/MySqlBind.h"
#include "data/mysql/MySqlSession.h"
#include "data/mysql/Myconsts.h"
#include "platform/db/DatabaseError.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Numeric.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// Unit name passed with each Assert and EAssertionFailed raised in this file.
const char* const kMyClassesUnit = "MyClasses";

// Decimal texts to and from the server always use ".".
const TFormatSettings& Invariant()
{
    // Built once, on the first call; static initialization makes concurrent first calls share one
    // object.
    static const TFormatSettings settings = [] {
        TFormatSettings s;
        s.DecimalSeparator = '.';
        s.ThousandSeparator = ',';
        return s;
    }();
    return settings;
}

// Writes the value's bytes with memcpy, so a record offset need not be aligned for T.
template <typename T>
void StoreAt(uint8_t* dest, T value)
{
    std::memcpy(dest, &value, sizeof(T));
}

}  // namespace

// call_once runs InitMySqlApiDirect once across all threads before the pointer is first handed
// out; later calls only return it.
TMySQLAPI* DefaultMySQLAPI()
{
    static std::once_flag started;
    std::call_once(started, [] { InitMySqlApiDirect(); });
    return MyAPIDirect;
}

// =============================================================================
// 1. Names
// =============================================================================

namespace {

bool IsQuoteChar(char c)
{
    return c == '`' || c == '"' || c == '\'';
}

// Whether the name is one quoted name: it begins and ends with the same
// quote character and holds that character inside only doubled, so that
// text such as `a` ; `b` does not pass for a quoted name.
bool IsBracketPresent(std::string_view name)
{
    // A dot passes the Assert only inside an enclosed name, so a qualified name must be split with
    // FindDot first. For example "`a``b`" counts as one quoted name, while "`a`b`" does not,
    // because its inner backtick is not doubled.
    const bool enclosed = name.size() >= 2 && IsQuoteChar(name.front()) && name.front() == name.back();
    Assert(name.find('.') == std::string_view::npos || enclosed,
           "In func IsBracketPresent delimited values not allowed", kMyClassesUnit);
    if (!enclosed)
        return false;
    const std::string_view inner = name.substr(1, name.size() - 2);
    for (size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != name.front())
            continue;
        // A quote that is the last inner character, or is not followed by a second one, ends the
        // name early.
        if (i + 1 >= inner.size() || inner[i + 1] != name.front())
            return false;
        // Skips the second quote of the doubled pair so it is not read as a new one.
        ++i;
    }
    return true;
}

// Letters, digits and _ # $ @ are plain; any other byte, a space or a byte above 0x7F included,
// makes the name need quotes.
bool IsPlainNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '#' ||
           c == '$' || c == '@';
}

// One pair of enclosing quotes is stripped before the test: "`my table`" gives true, "`orders`"
// and "orders" give false. A doubled inner quote is not plain, so such a name always keeps its
// quotes, and an empty name gives false.
bool IsBracketNeeds(std::string_view name)
{
    if (IsBracketPresent(name))
        name = name.substr(1, name.size() - 2);
    else
        Assert(name.find('.') == std::string_view::npos, "In func IsBracketNeeds delimited values not allowed",
               kMyClassesUnit);
    for (const char c : name) {
        if (!IsPlainNameChar(c))
            return true;
    }
    return false;
}

// Splits at the first "." that is not inside quotes.
size_t FindDot(std::string_view name)
{
    // quote holds the open quote character, or 0 outside quotes. In "`db.x`.t" the first dot is
    // skipped and 6 is returned; an unclosed quote hides every later dot and gives npos.
    char quote = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (IsQuoteChar(c)) {
            quote = c;
        } else if (c == '.') {
            return i;
        }
    }
    return std::string_view::npos;
}

// The quotes come off only where the inner text needs none: "`orders`" gives orders, while "`my
// table`" is returned unchanged.
AnsiString UnbracketPart(std::string_view part)
{
    if (IsBracketPresent(part) && !IsBracketNeeds(part))
        return AnsiString(part.substr(1, part.size() - 2));
    return AnsiString(part);
}

}  // namespace

// A qualified name is split at the first unquoted dot and each side is handled on its own with
// backticks and without force, whatever quotes and force were passed; the right side may split
// again. For example "db.my table" becomes db.`my table`.
AnsiString BracketIfNeed(const AnsiString& name, char leftQuote, char rightQuote, bool force)
{
    const size_t dot = FindDot(name);
    if (dot != std::string_view::npos) {
        return BracketIfNeed(name.substr(0, dot), '`', '`', false) + "." +
               BracketIfNeed(name.substr(dot + 1), '`', '`', false);
    }
    // A name that is already one quoted name comes back unchanged, even with force.
    if (IsBracketPresent(name))
        return name;
    if (force || IsBracketNeeds(name)) {
        // A closing quote inside the name is doubled, so that it cannot end
        // the quoted name early.
        AnsiString inner;
        for (const char c : name) {
            inner += c;
            if (c == rightQuote)
                inner += c;
        }
        return AnsiString(1, leftQuote) + inner + AnsiString(1, rightQuote);
    }
    return name;
}

// Unlike BracketIfNeed, this never splits at dots: the whole text becomes one backtick-quoted name
// unless it already is one. For example a.b gives `a.b`, and a`b gives `a``b`.
AnsiString QuoteWholeName(const AnsiString& name)
{
    bool quoted = name.size() >= 2 && name.front() == '`' && name.back() == '`';
    for (size_t i = 1; quoted && i + 1 < name.size(); ++i) {
        if (name[i] != '`')
            continue;
        // An inner backtick must be doubled, and the pair must end before the closing backtick;
        // "`a`b`" fails here and gets wrapped again.
        if (i + 2 >= name.size() || name[i + 1] != '`')
            quoted = false;
        ++i;
    }
    if (quoted)
        return name;
    AnsiString out = "`";
    for (const char c : name) {
        out += c;
        if (c == '`')
            out += c;
    }
    return out + "`";
}

AnsiString BracketIfNeed(const AnsiString& name, bool force)
{
    return BracketIfNeed(name, '`', '`', force);
}

// Each part between unquoted dots is unquoted where possible and the parts are joined again with
// dots: "`db`.`my table`" gives db.`my table`.
AnsiString UnbracketIfPossible(const AnsiString& name)
{
    AnsiString result;
    std::string_view rest = name;
    for (;;) {
        const size_t dot = FindDot(rest);
        result += UnbracketPart(rest.substr(0, dot));
        if (dot == std::string_view::npos)
            break;
        result += '.';
        rest.remove_prefix(dot + 1);
    }
    return result;
}

// Only the first unquoted dot separates the database, and the table side is unquoted part by part.
// A name without a dot clears database.
void UnbracketIfPossible(const AnsiString& name, AnsiString& database, AnsiString& table)
{
    const size_t dot = FindDot(name);
    if (dot == std::string_view::npos) {
        database.clear();
        table = UnbracketPart(name);
        return;
    }
    database = UnbracketPart(std::string_view(name).substr(0, dot));
    table = UnbracketIfPossible(name.substr(dot + 1));
}

AnsiString UnbracketIfPossible(const AnsiString& name, AnsiString& database)
{
    AnsiString table;
    UnbracketIfPossible(name, database, table);
    return table;
}

// The database is written only when it is set and differs from the default, compared
// case-sensitively. With the default "shop", ("shop", "orders") gives orders and ("log", "my t")
// gives log.`my t`.
AnsiString GenerateTableName(const AnsiString& database, const AnsiString& table, const AnsiString& defaultDatabase)
{
    if (!database.empty() && database != defaultDatabase)
        return BracketIfNeed(database) + "." + BracketIfNeed(table);
    return BracketIfNeed(table);
}

// Returns TableName as stored; DescribeFields may have replaced an alias there with the real table
// name.
AnsiString GenerateTableName(const TMySQLFieldDesc& field)
{
    return field.TableName;
}

// Type codes 249 to 252 count as large; non-binary columns with these codes become dcMemo in
// ConvertMySQLTypeToInternalFormat.
bool IsLargeDataTypeUsed(const TMySQLFieldDesc& field)
{
    return field.MySQLType >= FIELD_TYPE_TINY_BLOB && field.MySQLType <= FIELD_TYPE_BLOB;
}

bool IsLargeDataTypeUsed(const TParamDesc& param)
{
    return param.GetDataType() == dcBlob || param.GetDataType() == dcMemo;
}

// =============================================================================
// 2. TMySQLConnection
// =============================================================================

TMySQLConnection::TMySQLConnection() : api_(DefaultMySQLAPI()) {}

TMySQLConnection::~TMySQLConnection()
{
    try {
        TMySQLConnection::Disconnect();
    } catch (...) {
        // A destructor must not throw; the link is gone either way.
    }
}

// The argument is not used; every setting comes from the members. A connected object returns at
// once, and any failure closes the handle again before rethrowing, so a failed Connect leaves
// mysql_ null and connected_ false.
void TMySQLConnection::Connect(const AnsiString&)
{
    if (connected_)
        return;
    serverVer_.clear();
    api_->CheckMySQLLib();
    try {
        // A handle without a finished connect is closed first, so each attempt starts from a fresh
        // mysql_init.
        if (mysql_)
            Disconnect();
        Assert(mysql_ == nullptr, "MySQL handle still open", kMyClassesUnit);
        mysql_ = api_->mysql_init(nullptr);
        Check(mysql_);
        int timeout = connectionTimeout_;
        Check(api_->mysql_options(mysql_, MYSQL_OPT_CONNECT_TIMEOUT, timeout));
        // A 4.1 client gets the protocol as a number and it must lie from mpTCP to mpMemory. An
        // older client can only be asked for a named pipe; other protocols leave its default.
        if (protocol_ != mpDefault) {
            if (GetIsClient41()) {
                if (protocol_ < mpTCP || protocol_ > mpMemory)
                    DatabaseError("Wrong protocol");
                int value = protocol_;
                Check(api_->mysql_options(mysql_, MYSQL_OPT_PROTOCOL, value));
            } else if (protocol_ == mpPipe) {
                int value = 0;
                Check(api_->mysql_options(mysql_, MYSQL_OPT_NAMED_PIPE, value));
            }
        }
        uint32_t flags = 0x2;  // found rows
        if (GetIsClient41())
            flags |= 0x10000;  // multiple statements
        if (compress_)
            flags |= 0x20;
        // An empty server name connects to localhost.
        const AnsiString host = server_.empty() ? AnsiString("localhost") : server_;
        Check(api_->mysql_real_connect(mysql_, host.c_str(), username_.c_str(), password_.c_str(), database_.c_str(),
                                       static_cast<uint32_t>(port_), nullptr, flags));
        connected_ = true;
        if (dynamic_cast<TMySQLAPIDirect*>(api_)) {
            // A link the server closed while it sat idle is made anew before
            // the next statement goes out, where the engine's error handling
            // would make it anew after the loss (a connection component's,
            // outside a transaction), so that statement goes out once, on
            // the new link, and reports nothing.
            static_cast<TMySqlSession*>(mysql_)->MayReopenLink = [this] {
                // Evaluated before each statement, so it follows OnError and the transaction state
                // as they change. Inside a transaction a lost link is never reopened, since a new
                // link would not carry that transaction.
                return static_cast<bool>(OnError) && !inTransaction_;
            };
        }
        // Only the major number is kept: "5.7.30-log" gives 5, and text before the dot that is no
        // number gives 0. Without a dot the earlier value stays.
        serverVer_ = api_->mysql_get_server_info(mysql_);
        const size_t dot = serverVer_.find('.');
        if (dot != AnsiString::npos)
            serverPrimaryVer_ = StrToIntDef(serverVer_.substr(0, dot), 0);
        // A new link starts at the server's level, so the next StartTransaction sends the level
        // again.
        isolationLevelSent_ = false;
    } catch (...) {
        Disconnect();
        throw;
    }
}

// The members are reset before mysql_close, so the object is disconnected even if the close
// throws, and a second Disconnect closes nothing.
void TMySQLConnection::Disconnect()
{
    void* handle = mysql_;
    mysql_ = nullptr;
    connected_ = false;
    inTransaction_ = false;
    if (handle)
        api_->mysql_close(handle);
}

// Runs one statement through a temporary command on the text path, with the connection timeout as
// its command timeout; failures go through this connection's Check and DoError.
void TMySQLConnection::ExecStatement(const AnsiString& sql)
{
    TMySQLCommand command;
    command.SetConnection(this);
    command.SetSQL(sql);
    command.CommandTimeout = connectionTimeout_;
    command.Execute(1);
}

// The isolation statement goes out once per link, before the first BEGIN; READ COMMITTED sends
// nothing. inTransaction_ becomes true only after BEGIN succeeded.
void TMySQLConnection::StartTransaction()
{
    if (!isolationLevelSent_) {
        switch (isolationLevel_) {
        case ilReadUnCommitted: ExecStatement("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"); break;
        case ilRepeatableRead: ExecStatement("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"); break;
        case ilSerializable: ExecStatement("SET TRANSACTION ISOLATION LEVEL SERIALIZABLE"); break;
        case ilReadCommitted:
            // The server's own level stays.
            break;
        }
        isolationLevelSent_ = true;
    }
    ExecStatement("BEGIN");
    inTransaction_ = true;
}

// The flag is cleared before the statement, so it is false whether or not COMMIT succeeds.
void TMySQLConnection::Commit()
{
    inTransaction_ = false;
    ExecStatement("COMMIT");
}

void TMySQLConnection::Rollback()
{
    inTransaction_ = false;
    ExecStatement("ROLLBACK");
}

// A missing API or handle counts as invalid without a round trip; otherwise the ping decides. The
// result is also kept in IsValid.
bool TMySQLConnection::CheckIsValid()
{
    IsValid = api_ && mysql_ && api_->mysql_ping(mysql_) == 0;
    return IsValid;
}

// While connected, the server switches at once, but an empty name is only stored; otherwise the
// next Connect uses the name. A failing mysql_select_db has already changed database_.
void TMySQLConnection::SetDatabase(const AnsiString& name)
{
    if (name == database_)
        return;
    database_ = name;
    if (connected_ && !name.empty())
        Check(api_->mysql_select_db(mysql_, name.c_str()));
}

// Returns true for each property handled here and passes the rest to the base class. Protocol,
// port, compression and timeout take effect at the next Connect; prMySQLAPI must hold a TMySQLAPI
// object, or the Assert fails.
bool TMySQLConnection::SetProp(int prop, const Variant& value)
{
    switch (prop) {
    case prDatabase: SetDatabase(value.AsString()); return true;
    case prConnectionTimeout: connectionTimeout_ = value.AsInteger(); return true;
    case prPort: port_ = value.AsInteger(); return true;
    case prCompress: compress_ = value.AsBoolean(); return true;
    case prIsolationLevel: isolationLevel_ = static_cast<TMyIsolationLevel>(value.AsInteger()); return true;
    case prMySQLAPI: {
        auto* api = dynamic_cast<TMySQLAPI*>(value.AsObject());
        Assert(api != nullptr, "MySQLAPI must be a client API object", kMyClassesUnit);
        api_ = api;
        return true;
    }
    case prProtocol: protocol_ = static_cast<TMyProtocol>(value.AsInteger()); return true;
    case prNumericType: numericType_ = static_cast<TDANumericType>(value.AsInteger()); return true;
    default: return TCRConnection::SetProp(prop, value);
    }
}

bool TMySQLConnection::GetProp(int prop, Variant& value)
{
    switch (prop) {
    case prDatabase: value = Variant(database_); return true;
    case prConnectionTimeout: value = Variant(connectionTimeout_); return true;
    case prPort: value = Variant(port_); return true;
    // mysql_insert_id gives the last AUTO_INCREMENT value on this link; while not connected, the
    // value is 0.
    case prLastInsertId: value = Variant(static_cast<int64_t>(mysql_ ? api_->mysql_insert_id(mysql_) : 0)); return true;
    case prCompress: value = Variant(compress_); return true;
    case prCharset: value = Variant(CharacterSetName()); return true;
    default: return TCRConnection::GetProp(prop, value);
    }
}

// Needs an open handle; the Assert fails otherwise.
AnsiString TMySQLConnection::CharacterSetName()
{
    Assert(mysql_ != nullptr, "Not connected", kMyClassesUnit);
    if (dynamic_cast<TMySQLAPIDirect*>(api_)) {
        // The in-process protocol logs in without naming a character set:
        // the link uses the server's default, which the greeting names,
        // until a statement sets another.
        return static_cast<TMySqlSession*>(mysql_)->Charset;
    }
    return api_->mysql_character_set_name(mysql_);
}

bool TMySQLConnection::CharsetIsUtf8()
{
    // Any name starting with "utf8", in any case, counts, so utf8mb4 does as well; without a
    // handle the answer is false.
    return mysql_ && SameText(CharacterSetName().substr(0, 4), "utf8");
}

// Without a handle the default-constructed rules come back. The rules are read fresh on each call,
// so a mode or character set changed by an earlier statement is seen by the next literal.
TMyLiteralRules TMySQLConnection::LiteralRules()
{
    TMyLiteralRules rules;
    if (!mysql_)
        return rules;
    // Only the in-process protocol sees the server's status flags.
    if (dynamic_cast<TMySQLAPIDirect*>(api_)) {
        auto& session = *static_cast<TMySqlSession*>(mysql_);
        // The client character set is asked once per link, and only while the session is ready for
        // a statement, so the query is not sent while another result is still being read.
        if (!session.CharsetKnown && session.Status == msReady)
            AskClientCharset();
        rules.NoBackslashEscapes = (session.ServerStatus & SERVER_STATUS_NO_BACKSLASH_ESCAPES) != 0;
    }
    rules.Charset = CharacterSetName();
    return rules;
}

void TMySQLConnection::AskClientCharset()
{
    // Once per link, and again only after SET NAMES DEFAULT. A server that
    // cannot answer (or a link that is gone, which the next statement
    // reports) leaves the greeting's character set.
    auto& session = *static_cast<TMySqlSession*>(mysql_);
    // Set before the query, so a server that cannot answer is not asked again for every literal.
    session.CharsetKnown = true;
    static constexpr std::string_view kAsk = "SELECT @@character_set_client";
    if (api_->mysql_real_query(mysql_, kAsk.data(), static_cast<uint32_t>(kAsk.size())) != 0)
        return;
    void* result = api_->mysql_use_result(mysql_);
    if (result == nullptr)
        return;
    // Only the first row is read; the value is kept in lower case, and a NULL leaves the
    // greeting's character set.
    if (void* row = api_->mysql_fetch_row(result); row != nullptr && !api_->_mysql_fetch_value_is_null(row, 0))
        session.Charset = LowerCase(api_->_mysql_fetch_value_str(row, 0));
    api_->mysql_free_result(result);
}

// Copies settings only: no handle, connection state, server version or transaction state.
// QuerySwapConnection uses it to set up a second link like this one.
void TMySQLConnection::Assign(const TMySQLConnection& source)
{
    connectionTimeout_ = source.connectionTimeout_;
    server_ = source.server_;
    username_ = source.username_;
    password_ = source.password_;
    database_ = source.database_;
    port_ = source.port_;
    compress_ = source.compress_;
    isolationLevel_ = source.isolationLevel_;
    OnError = source.OnError;
    protocol_ = source.protocol_;
    api_ = source.api_;
    numericType_ = source.numericType_;
}

// When the library is not loaded, it is loaded only to read its version and freed again, so the
// call leaves the library as it found it.
AnsiString TMySQLConnection::GetClientVer()
{
    if (!api_->LoadedMySQLLib()) {
        api_->CheckMySQLLib();
        AnsiString version = api_->ClientVersion;
        api_->FreeMySQLLib();
        return version;
    }
    return api_->mysql_get_client_info();
}

// Client structure versions cv410 and cv411 count as 4.1; multiple statements and the protocol
// option depend on this.
bool TMySQLConnection::GetIsClient41() const
{
    Assert(api_ != nullptr, "No MySQL client API", kMyClassesUnit);
    return api_->ClientStructVer == cv410 || api_->ClientStructVer == cv411;
}

// The code and text come from the link, or 0 and "Not connected" without a handle; the third flag
// is set without a handle or when the library reports the error as not sent. DoError may clear
// fail, and Abort then runs instead of the throw.
void TMySQLConnection::MySQLError()
{
    const auto code = static_cast<int32_t>(mysql_ ? api_->mysql_errno(mysql_) : 0);
    const AnsiString text = mysql_ ? api_->mysql_error(mysql_) : AnsiString("Not connected");
    EMyError e(code, text, !mysql_ || api_->_mysql_error_not_sent(mysql_));
    bool fail = true;
    DoError(e, fail);
    if (fail)
        throw e;
    Abort();
}

void TMySQLConnection::MySQLStmtError(void* stmt)
{
    EMyError e(static_cast<int32_t>(api_->mysql_stmt_errno(stmt)), api_->mysql_stmt_error(stmt));
    bool fail = true;
    DoError(e, fail);
    if (fail)
        throw e;
    Abort();
}

void TMySQLConnection::Check(const void* result)
{
    if (!result)
        MySQLError();
}

void TMySQLConnection::Check(int result)
{
    if (result != 0)
        MySQLError();
}

// Looks at the link's error number for calls that report failure only there, such as
// mysql_use_result returning null; without a handle nothing is checked.
void TMySQLConnection::Check()
{
    if (mysql_ && api_->mysql_errno(mysql_) != 0)
        MySQLError();
}

void TMySQLConnection::CheckStmt(void* stmt, int result)
{
    if (result != 0)
        MySQLStmtError(stmt);
}

// =============================================================================
// 3. TMySQLCommand and literals
// =============================================================================

TMySQLCommand::~TMySQLCommand()
{
    try {
        Unprepare();
    } catch (const Exception&) {
        // A destructor must not throw; the statement goes with the link.
    }
}

// The same value returns at once, so the base class is not told twice. connection_typed_ is the
// typed view every call here uses, null for a null connection.
void TMySQLCommand::SetConnection(TCRConnection* value)
{
    if (value == connection_)
        return;
    TCRCommand::SetConnection(value);
    connection_typed_ = dynamic_cast<TMySQLConnection*>(value);
    Assert(value == nullptr || connection_typed_ != nullptr, "Not a MySQL connection", kMyClassesUnit);
}

// Clears the cut parts, so the next BuildText cuts the new text.
void TMySQLCommand::SetSQL(const AnsiString& value)
{
    TCRCommand::SetSQL(value);
    sqlParts_.clear();
    partsCut_ = false;
}

// prParamCheck is accepted and ignored, and GetProp always reports it as false.
bool TMySQLCommand::SetProp(int prop, const Variant& value)
{
    switch (prop) {
    case prParamCheck: return true;
    case prCommandTimeout: CommandTimeout = value.AsInteger(); return true;
    default: return TCRCommand::SetProp(prop, value);
    }
}

bool TMySQLCommand::GetProp(int prop, Variant& value)
{
    switch (prop) {
    case prParamCheck: value = Variant(false); return true;
    // A count of -1 is reported as 0.
    case prRowsAffected: value = Variant(rowsAffected_ == -1 ? 0 : rowsAffected_); return true;
    default: return TCRCommand::GetProp(prop, value);
    }
}

void TMySQLCommand::Check(const void* result)
{
    Assert(connection_typed_ != nullptr, "Connection not set", kMyClassesUnit);
    connection_typed_->Check(result);
}

void TMySQLCommand::Check(int result)
{
    Assert(connection_typed_ != nullptr, "Connection not set", kMyClassesUnit);
    connection_typed_->Check(result);
}

void TMySQLCommand::Check()
{
    Assert(connection_typed_ != nullptr, "Connection not set", kMyClassesUnit);
    connection_typed_->Check();
}

// Prepares through the client library's mysql_prepare; prepared_ is set only after Check has
// passed the statement handle.
void TMySQLCommand::Prepare()
{
    if (prepared_)
        return;
    Assert(connection_typed_ != nullptr && connection_typed_->MySQL() != nullptr, "Connection not open",
           kMyClassesUnit);
    stmt_ = connection_typed_->MySQLAPI()->mysql_prepare(connection_typed_->MySQL(), sql_.data(),
                                                         static_cast<uint32_t>(sql_.size()));
    Check(stmt_);
    prepared_ = true;
}

// The state is cleared before the close, so a close that throws still leaves the command
// unprepared.
void TMySQLCommand::Unprepare()
{
    if (!prepared_)
        return;
    prepared_ = false;
    void* stmt = stmt_;
    stmt_ = nullptr;
    if (connection_typed_ && stmt)
        connection_typed_->MySQLAPI()->mysql_stmt_close(stmt);
}

// A command whose cursor is not csInactive returns without running, so a result must be freed and
// the state reset before the next Execute. After success the state is csExecuted when the
// statement produced columns, meaning rows wait on the link. AfterExecute hears of both success
// and failure. The argument is not used.
void TMySQLCommand::Execute(int32_t)
{
    if (cursorState_ != csInactive)
        return;
    try {
        Assert(connection_typed_ != nullptr && connection_typed_->MySQL() != nullptr, "Connection not open",
               kMyClassesUnit);
        TMySQLAPI& api = *connection_typed_->MySQLAPI();
        // The command timeout is set on the link before each statement.
        api.SetTimeout(connection_typed_->MySQL(), CommandTimeout);
        executing_ = true;
        if (prepared_)
            ExecutePrepared();
        else
            ExecuteText();
        executing_ = false;
        // mysql_field_count is nonzero only for a statement that returns columns, such as a
        // SELECT.
        cursorState_ = api.mysql_field_count(connection_typed_->MySQL()) != 0 ? csExecuted : csInactive;
    } catch (...) {
        executing_ = false;
        if (AfterExecute)
            AfterExecute(false);
        throw;
    }
    if (AfterExecute)
        AfterExecute(true);
}

void TMySQLCommand::CutSQL()
{
    // The text is cut at the positions of the "?" lexemes, so that what lies
    // between them goes to the server exactly as written; a "?" inside a
    // string, a quoted name or a comment is no marker.
    sqlParts_.clear();
    // Blanks and comments are skipped and strings come whole, so a "?" inside them never arrives
    // as its own lexeme.
    TMyParser parser(sql_);
    parser.OmitBlank = true;
    parser.OmitComment = true;
    parser.QuotedString = true;
    AnsiString lexem;
    int32_t start = 0;
    for (;;) {
        const int32_t code = parser.GetNext(lexem);
        if (code == lcEnd)
            break;
        if (lexem == "?") {
            // For "a=? and b=?" the parts are "a=", " and b=" and an empty last part. There is
            // always one more part than markers.
            const int32_t at = parser.CurrPos() - 1;
            sqlParts_.push_back(sql_.substr(static_cast<size_t>(start), static_cast<size_t>(at - start)));
            start = at + 1;
        }
    }
    // The text after the last marker, possibly empty, is always the final part.
    sqlParts_.push_back(sql_.substr(static_cast<size_t>(start)));
    partsCut_ = true;
}

// Without parameters, or without any "?" in the text, the SQL goes as written. A "?" found only
// inside a string leaves one part and no substitution. The reserve allows for escaping that
// doubles each parameter's size.
AnsiString TMySQLCommand::BuildText()
{
    if (params_.Count() == 0 || sql_.find('?') == AnsiString::npos)
        return sql_;
    if (!partsCut_)
        CutSQL();
    size_t total = 0;
    for (int i = 0; i < params_.Count(); ++i)
        total += static_cast<size_t>(std::max(params_.GetItems(i)->GetSize(), 0));
    AnsiString text;
    text.reserve(sql_.size() + 2 * total);
    text += sqlParts_[0];
    // The literal rules are read once for the whole text.
    const TMyLiteralRules rules = connection_typed_ ? connection_typed_->LiteralRules() : TMyLiteralRules{};
    int next = 0;
    for (size_t part = 1; part < sqlParts_.size(); ++part) {
        // Result parameters take no marker and are skipped; the other parameters fill the markers
        // in list order, not by name.
        while (next < params_.Count() && params_.GetItems(next)->GetParamType() == pdResult)
            ++next;
        // More markers than parameters: the list's own index error.
        const TParamDesc& param = *params_.GetItems(next++);
        AppendParamLiteral(text, param, rules);
        text += sqlParts_[part];
    }
    return text;
}

// BeforeSend sees the exact text sent, with every literal in place.
void TMySQLCommand::ExecuteText()
{
    TMySQLAPI& api = *connection_typed_->MySQLAPI();
    void* handle = connection_typed_->MySQL();
    const AnsiString text = BuildText();
    if (BeforeSend)
        BeforeSend(text);
    Check(api.mysql_real_query(handle, text.data(), static_cast<uint32_t>(text.size())));
    // A result left unread would block the next statement on this link; mysql_free_result reads
    // the rest and drops it.
    if (!ResultExpected) {
        // A result nobody asked for is read to its end and dropped.
        if (void* result = api.mysql_use_result(handle))
            api.mysql_free_result(result);
    }
    // For a SELECT the library reports its own value here, which GetProp then passes on unchanged.
    rowsAffected_ = static_cast<int32_t>(api.mysql_affected_rows(handle));
}

void TMySQLCommand::ExecutePrepared()
{
    // Only client libraries prepare; their bind layout belongs to them, so
    // this path sends the statement with its values as literals too.
    TMySQLAPI& api = *connection_typed_->MySQLAPI();
    // The statement's marker count must equal the number of parameters in the list, result
    // parameters included.
    Assert(api.mysql_param_count(stmt_) == static_cast<uint32_t>(params_.Count()), "Parameter count mismatch",
           kMyClassesUnit);
    connection_typed_->CheckStmt(stmt_, api.mysql_execute(stmt_));
    rowsAffected_ = static_cast<int32_t>(api.mysql_stmt_affected_rows(stmt_));
}

namespace {

// The multibyte character sets whose second bytes reach down into ASCII,
// where backslash and the quotes lie.
enum class TMbSet { None, Big5, Gbk, Sjis, Gb18030 };

// Names are compared case-insensitively, and cp932 is treated as sjis; any other set gets no
// multibyte handling, byte by byte.
TMbSet MbSetOf(const AnsiString& charset)
{
    if (SameText(charset, "big5"))
        return TMbSet::Big5;
    if (SameText(charset, "gbk"))
        return TMbSet::Gbk;
    if (SameText(charset, "sjis") || SameText(charset, "cp932"))
        return TMbSet::Sjis;
    if (SameText(charset, "gb18030"))
        return TMbSet::Gb18030;
    return TMbSet::None;
}

bool InRange(uint8_t c, uint8_t low, uint8_t high)
{
    return c >= low && c <= high;
}

// Lead byte ranges per set; a byte outside them starts no multibyte character.
bool IsLeadByte(TMbSet set, uint8_t c)
{
    switch (set) {
    case TMbSet::Big5: return InRange(c, 0xA1, 0xF9);
    case TMbSet::Gbk:
    case TMbSet::Gb18030: return InRange(c, 0x81, 0xFE);
    case TMbSet::Sjis: return InRange(c, 0x81, 0x9F) || InRange(c, 0xE0, 0xFC);
    case TMbSet::None: break;
    }
    return false;
}

// The length of the whole multibyte character at `at`, or 0 when the bytes
// there are no such character.
size_t MbCharLength(TMbSet set, std::string_view text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
    // Fewer than two bytes left, or no lead byte, gives 0. A lead byte with a second byte in range
    // gives 2, and GB18030 also takes its four-byte form of digit, lead byte, digit. For example,
    // in GBK the bytes 0xD5 0x5C give 2, so that 0x5C, a backslash, is copied instead of escaped.
    const size_t left = text.size() - at;
    if (left < 2 || !IsLeadByte(set, byte(0)))
        return 0;
    const uint8_t second = byte(1);
    switch (set) {
    case TMbSet::Big5: return InRange(second, 0x40, 0x7E) || InRange(second, 0xA1, 0xFE) ? 2 : 0;
    case TMbSet::Gbk: return InRange(second, 0x40, 0x7E) || InRange(second, 0x80, 0xFE) ? 2 : 0;
    case TMbSet::Sjis: return InRange(second, 0x40, 0x7E) || InRange(second, 0x80, 0xFC) ? 2 : 0;
    case TMbSet::Gb18030:
        if (InRange(second, 0x40, 0x7E) || InRange(second, 0x80, 0xFE))
            return 2;
        if (left >= 4 && InRange(second, 0x30, 0x39) && InRange(byte(2), 0x81, 0xFE) && InRange(byte(3), 0x30, 0x39))
            return 4;
        return 0;
    case TMbSet::None: break;
    }
    return 0;
}

}  // namespace

// Returns the text as one single-quoted literal: O'Neil gives 'O\'Neil', or 'O''Neil' when the
// server has backslash escapes off.
AnsiString EscapeAndQuoteStr(std::string_view text, const TMyLiteralRules& rules)
{
    const TMbSet set = MbSetOf(rules.Charset);
    AnsiString out;
    out.reserve(text.size() * 2 + 2);
    out += '\'';
    size_t i = 0;
    while (i < text.size()) {
        // A whole character of a multibyte set goes as it is: a backslash
        // before its second byte would join the lead byte instead.
        if (const size_t length = set == TMbSet::None ? 0 : MbCharLength(set, text, i)) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        const char c = text[i++];
        // With backslash escapes off, a backslash is an ordinary character; only the single quote
        // is doubled, and every other byte goes as it is.
        if (rules.NoBackslashEscapes) {
            if (c == '\'')
                out += "''";
            else
                out += c;
            continue;
        }
        if (set != TMbSet::None && IsLeadByte(set, static_cast<uint8_t>(c))) {
            // A lead byte without its second byte: escaped, so that it cannot
            // take the next byte of the literal for its own.
            out += '\\';
            out += c;
            continue;
        }
        // NUL, newline, carriage return and 0x1A get their backslash letter forms; both quotes and
        // the backslash get a backslash before them.
        switch (c) {
        case '\0': out += "\\0"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\x1A': out += "\\Z"; break;
        case '"':
        case '\'':
        case '\\':
            out += '\\';
            out += c;
            break;
        default: out += c;
        }
    }
    out += '\'';
    return out;
}

namespace {

// Two digits of the value modulo 100, with a leading zero: 7 gives "07".
void AppendTwo(AnsiString& out, int value)
{
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

// The year is padded to at least four digits by the %.4d precision, so year 5 gives "0005-".
void AppendDate(AnsiString& out, double value)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    out += Format("%.4d-", year);
    AppendTwo(out, month);
    out += '-';
    AppendTwo(out, day);
}

// Milliseconds are dropped, not rounded.
void AppendTime(AnsiString& out, double value)
{
    int hour = 0, minute = 0, second = 0, ms = 0;
    DecodeTime(value, hour, minute, second, ms);
    AppendTwo(out, hour);
    out += ':';
    AppendTwo(out, minute);
    out += ':';
    AppendTwo(out, second);
}

// Wide strings become UTF-8 on a utf8 link and ANSI text otherwise; every other variant goes
// through AsString.
AnsiString TextOf(const Variant& value, bool utf8)
{
    if (value.VarType() == varOleStr) {
        const WideString wide = value.AsWideString();
        return utf8 ? AnsiString(WideToUtf8(wide)) : WideToAnsi(wide);
    }
    return value.AsString();
}

}  // namespace

// Appends one parameter as SQL text: numbers and booleans bare, dates and times as quoted texts,
// and everything else through EscapeAndQuoteStr with the link's rules.
void AppendParamLiteral(AnsiString& out, const TParamDesc& param, const TMyLiteralRules& rules)
{
    const bool utf8 = SameText(rules.Charset.substr(0, 4), "utf8");
    const Variant value = param.GetValue();
    // A parameter marked null, or holding a clear variant, is NULL whatever its type.
    if (param.GetNull() || VarIsClear(value)) {
        out += "NULL";
        return;
    }
    switch (param.GetDataType()) {
    case dcFloat:
    case dcDouble: {
        const double d = value.AsDouble();
        // NaN and infinities have no SQL literal and go as NULL.
        if (!std::isfinite(d)) {
            out += "NULL";
            return;
        }
        // The shortest text that reads back as the same double.
        char buffer[32];
        // Locale-free: 0.1 gives "0.1", 1e300 gives "1e+300". The buffer covers the longest double
        // text.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
        out.append(buffer, result.ptr);
        return;
    }
    case dcDate:
        out += '\'';
        AppendDate(out, value.AsDate());
        out += '\'';
        return;
    case dcTime: {
        // The value is a fraction of a day, rounded to whole seconds and written without padding;
        // hours may pass 24. For example, 1.5 days gives '36:0:0' and -0.25 gives '-6:0:0'.
        const int64_t seconds = Round(value.AsDate() * 86400.0);
        int64_t magnitude = seconds;
        if (seconds < 0) {
            out += "'-";
            magnitude = -seconds;
        } else {
            out += '\'';
        }
        const int64_t total = magnitude;
        out += IntToStr(total / 3600) + ":" + IntToStr(total % 3600 / 60) + ":" + IntToStr(total % 60) + "'";
        return;
    }
    // Date and time come from the same value; the time keeps whole seconds only.
    case dcDateTime:
        out += '\'';
        AppendDate(out, value.AsDate());
        out += ' ';
        AppendTime(out, value.AsDate());
        out += '\'';
        return;
    case dcBoolean: out += value.AsBoolean() ? '1' : '0'; return;
    // The invariant settings put "." before the decimals, whatever the locale.
    case dcCurrency: out += CurrToStr(value.AsCurrency(), Invariant()); return;
    case dcFmtBCD: out += BcdToStr(value.AsBcd(), Invariant()); return;
    case dcInt8:
    case dcInt16:
    case dcInt32:
    case dcInt64:
    case dcUInt16:
    case dcUInt32:
        // Converted, never copied: a text that is no number must not reach
        // the statement unquoted.
        out += IntToStr(value.AsInt64());
        return;
    default: break;
    }
    // Text and bytes of every other kind: an escaped, quoted literal.
    if ((value.VarType() & varByRef) != 0) {
        if (auto* blob = dynamic_cast<TBlob*>(value.AsObject())) {
            blob->Defrag();
            const AnsiString data = blob->GetAsString();
            out += EscapeAndQuoteStr(data, rules);
            return;
        }
    }
    // A byte array goes as its raw bytes, escaped but not converted to any character set.
    if (value.IsArray() && (value.VarType() & varTypeMask) == varByte) {
        const std::vector<uint8_t>& bytes = value.Bytes();
        out += EscapeAndQuoteStr(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), rules);
        return;
    }
    out += EscapeAndQuoteStr(TextOf(value, utf8), rules);
}

// =============================================================================
// 4. Stored routines
// =============================================================================

namespace {

// The type word is matched whole and case-insensitively: "int" gives dcInt32, and DECIMAL maps to
// dcFloat. An unknown word throws with the whole list in the message.
uint16_t RoutineParamType(const AnsiString& word, const AnsiString& list)
{
    static const struct {
        const char* name;
        uint16_t type;
    } kTypes[] = {
        {"TINYINT", dcInt8},  {"SMALLINT", dcInt16},     {"MEDIUMINT", dcInt32},   {"INT", dcInt32},
        {"INTEGER", dcInt32}, {"BIGINT", dcInt64},       {"DOUBLE", dcFloat},      {"FLOAT", dcFloat},
        {"DECIMAL", dcFloat}, {"CHAR", dcString},        {"VARCHAR", dcString},    {"DATE", dcDate},
        {"TIME", dcTime},     {"TIMESTAMP", dcDateTime}, {"DATETIME", dcDateTime}, {"YEAR", dcDateTime},
        {"TINYBLOB", dcBlob}, {"BLOB", dcBlob},          {"MEDIUMBLOB", dcBlob},   {"LONGBLOB", dcBlob},
        {"TINYTEXT", dcMemo}, {"TEXT", dcMemo},          {"MEDIUMTEXT", dcMemo},   {"LONGTEXT", dcMemo},
        {"ENUM", dcString},   {"SET", dcString},
    };
    const AnsiString upper = UpperCase(word);
    for (const auto& entry : kTypes) {
        if (upper == entry.name)
            return entry.type;
    }
    throw Exception("Unknown column type \"" + word + "\" in \"" + list + "\"");
}

// Reads "[IN|OUT|INOUT] name type[(size)] ..." entries (or, for the result,
// the type alone) into new descriptions.
void ParseParamList(TParamDescs& params, const AnsiString& list, bool isResult, const AnsiString& routine)
{
    // For "IN a INT, OUT b VARCHAR(20)" two descriptions are added: a as input dcInt32, and b as
    // output dcString of size 20. Each description is added to params before its checks run.
    TMyParser parser(list);
    parser.OmitBlank = true;
    parser.OmitComment = true;
    AnsiString lexem;
    int32_t code = parser.GetNext(lexem);
    while (code != lcEnd) {
        auto* param = new TParamDesc;
        params.Add(param);
        // Appended to each Assert message so it names the list and the routine.
        const AnsiString context = " in " + list + ", Name = " + routine;
        if (isResult) {
            param->SetParamType(pdResult);
            param->SetName("Result");
        } else {
            const AnsiString upper = UpperCase(lexem);
            TParamDirection direction = pdInput;
            // Without a direction word the parameter is input, and the lexeme already read is its
            // name.
            bool hadDirection = true;
            if (upper == "IN")
                direction = pdInput;
            else if (upper == "OUT")
                direction = pdOutput;
            else if (upper == "INOUT")
                direction = pdInputOutput;
            else
                hadDirection = false;
            if (hadDirection)
                code = parser.GetNext(lexem);
            param->SetParamType(direction);
            Assert(code == lcIdent, (lexem + context).c_str(), kMyClassesUnit);
            param->SetName(UnbracketIfPossible(lexem));
            code = parser.GetNext(lexem);
        }
        // Besides an identifier, any positive lexeme code also passes as a type word.
        Assert(code == lcIdent || code > 0, (lexem + context).c_str(), kMyClassesUnit);
        param->SetDataType(RoutineParamType(lexem, list));
        code = parser.GetNext(lexem);
        // Numbers in parentheses set the size of a string, and turn TINYINT into dcBoolean
        // whatever the number, so TINYINT(4) becomes boolean too; DECIMAL(10,2) keeps dcFloat.
        if (lexem == "(") {
            code = parser.GetNext(lexem);
            while (code != lcEnd && lexem != ")") {
                if (code == lcNumber) {
                    if (param->GetDataType() == dcString)
                        param->SetSize(StrToIntDef(lexem, 0));
                    else if (param->GetDataType() == dcInt8)
                        param->SetDataType(dcBoolean);
                }
                code = parser.GetNext(lexem);
            }
            if (code != lcEnd)
                code = parser.GetNext(lexem);
        }
        // Character sets, collations and the like up to the next entry.
        while (code != lcEnd && lexem != ",")
            code = parser.GetNext(lexem);
        if (code != lcEnd)
            code = parser.GetNext(lexem);
        // For a function's result only the first type is read.
        if (isResult)
            break;
    }
}

}  // namespace

// Connects if needed. Only servers of major version 5 or later are looked up; on older ones, or
// when the routine is not found, it is treated as a procedure. A function f(a INT) gives "SELECT
// f(:a)", and a procedure p(IN x INT, OUT y INT) gives "CALL p(:x, :y)".
AnsiString TMySQLConnection::CreateProcCall(bool needDescribe, TParamDescs& params, const AnsiString& name)
{
    Connect("");
    bool isFunction = false;
    AnsiString returns;
    AnsiString paramList;
    if (serverPrimaryVer_ >= 5) {
        TMySQLRecordset recordSet;
        recordSet.SetConnection(this);
        // Fetching all keeps this lookup on the main link, since ExecCommand takes a second link
        // only when not fetching all.
        recordSet.FlatBuffers = false;
        recordSet.LongStrings = true;
        recordSet.SetFetchAll(true);
        // The routine is looked up by an escaped literal, in this
        // connection's database only.
        AnsiString routine;
        AnsiString db;
        UnbracketIfPossible(name, db, routine);
        if (db.empty())
            db = database_;
        const TMyLiteralRules rules = LiteralRules();
        // Name and database go in as escaped literals under the link's own rules; without any
        // database the lookup compares with DATABASE().
        recordSet.SetSQL(
            "SELECT type, returns, param_list FROM mysql.proc WHERE name = " + EscapeAndQuoteStr(routine, rules) +
            " AND db = " + (db.empty() ? AnsiString("DATABASE()") : EscapeAndQuoteStr(db, rules)));
        recordSet.Open();
        void* record = recordSet.AllocRecBuf();
        try {
            recordSet.SetToBegin();
            recordSet.GetNextRecord(record);
            if (!recordSet.GetEOF()) {
                // Exactly one row must match; the routine's name is the message when the Assert
                // fails.
                Assert(recordSet.GetRecordCount() == 1, name.c_str(), kMyClassesUnit);
                // A NULL column reads as empty text; a blob-typed column is read from its blob,
                // any other through its variant.
                auto text = [&](int fieldNo) {
                    if (recordSet.GetNull(fieldNo, record))
                        return AnsiString();
                    if (recordSet.IsBlobFieldType(recordSet.Fields().GetItems(fieldNo - 1)->DataType))
                        return recordSet.GetBlob(fieldNo, record)->GetAsString();
                    return VarToStr(recordSet.GetFieldAsVariant(fieldNo, record));
                };
                // The type is compared case-insensitively, so only FUNCTION makes a function; any
                // other value is treated as a procedure.
                isFunction = SameText(text(1), "FUNCTION");
                returns = text(2);
                paramList = text(3);
            }
        } catch (...) {
            recordSet.FreeRecBuf(record);
            throw;
        }
        recordSet.FreeRecBuf(record);
        recordSet.Close();
    }
    if (needDescribe) {
        params.Clear();
        if (isFunction)
            ParseParamList(params, returns, true, name);
        ParseParamList(params, paramList, false, name);
    }
    AnsiString text = (isFunction ? "SELECT " : "CALL ") + BracketIfNeed(name) + "(";
    bool first = true;
    // For a function the result description comes first, so the loop starts at index 1.
    for (int i = isFunction ? 1 : 0; i < params.Count(); ++i) {
        const TParamDesc& param = *params.GetItems(i);
        if (param.GetParamType() == pdResult)
            continue;
        if (!first)
            text += ", ";
        first = false;
        // A named parameter becomes ":name" and an unnamed one "?".
        text += param.GetName().empty() ? AnsiString("?") : ":" + param.GetName();
    }
    return text + ")";
}

// =============================================================================
// 5. TMySQLRecordset: columns and the tables of the query
// =============================================================================

bool ConvertMySQLTypeToInternalFormat(uint8_t mysqlType, uint32_t length, bool isBinary, bool isUnsigned,
                                      bool enableBoolean, TDANumericType numericType, uint16_t& dataType, bool& fixed)
{
    // Returns false for a code it does not know and leaves dataType alone then; fixed is true only
    // for FIELD_TYPE_STRING.
    fixed = false;
    switch (mysqlType) {
    case FIELD_TYPE_DECIMAL:
    case FIELD_TYPE_NEWDECIMAL:
        // ntBCD gives dcCurrency, ntFmtBCD gives dcFmtBCD, and any other setting gives dcFloat.
        dataType = numericType == ntBCD ? dcCurrency : numericType == ntFmtBCD ? dcFmtBCD : dcFloat;
        return true;
    case FIELD_TYPE_TINY:
        // Display length 1 becomes boolean only with enableBoolean. An unsigned TINY widens to
        // dcUInt16 so that 0 to 255 fits.
        dataType = length == 1 && enableBoolean ? dcBoolean : isUnsigned ? dcUInt16 : dcInt8;
        return true;
    case FIELD_TYPE_SHORT: dataType = isUnsigned ? dcUInt16 : dcInt16; return true;
    case FIELD_TYPE_LONG: dataType = isUnsigned ? dcUInt32 : dcInt32; return true;
    case FIELD_TYPE_FLOAT:
    case FIELD_TYPE_DOUBLE: dataType = dcFloat; return true;
    // A NULL-typed column is read as text and marked read-only in DescribeFields.
    case FIELD_TYPE_NULL: dataType = dcString; return true;
    case FIELD_TYPE_TIMESTAMP:
    case FIELD_TYPE_DATETIME: dataType = dcDateTime; return true;
    case FIELD_TYPE_LONGLONG: dataType = dcInt64; return true;
    case FIELD_TYPE_INT24: dataType = dcInt32; return true;
    case FIELD_TYPE_DATE:
    case FIELD_TYPE_NEWDATE: dataType = dcDate; return true;
    case FIELD_TYPE_TIME: dataType = dcTime; return true;
    case FIELD_TYPE_YEAR: dataType = dcUInt16; return true;
    case 16:  // BIT
        dataType = dcBoolean;
        return true;
    case FIELD_TYPE_ENUM:
    case FIELD_TYPE_SET:
    case FIELD_TYPE_VAR_STRING:
    case 15:  // VARCHAR
        dataType = dcString;
        return true;
    case FIELD_TYPE_TINY_BLOB:
    case FIELD_TYPE_MEDIUM_BLOB:
    case FIELD_TYPE_LONG_BLOB:
    case FIELD_TYPE_BLOB: dataType = isBinary ? dcBlob : dcMemo; return true;
    case FIELD_TYPE_STRING:
        dataType = dcString;
        fixed = true;
        return true;
    default: return false;
    }
}

TMySQLRecordset::TMySQLRecordset()
{
    // Rows read per Fetch block.
    FetchRows = 25;
}

// The result is freed after Close, so any second link is released too.
TMySQLRecordset::~TMySQLRecordset()
{
    Close();
    try {
        FreeResult();
    } catch (const Exception&) {
        // A destructor must not throw; what is left of the result goes with it.
    }
}

// ResultExpected makes ExecuteText leave the result on the link, for ExecCommand to open.
TCRCommand* TMySQLRecordset::CreateCommand()
{
    auto* command = new TMySQLCommand;
    command->ResultExpected = true;
    return command;
}

void TMySQLRecordset::SetCommand(TCRCommand* value)
{
    Assert(value == nullptr || dynamic_cast<TMySQLCommand*>(value) != nullptr, "Not a MySQL command", kMyClassesUnit);
    TCRRecordSet::SetCommand(value);
}

bool TMySQLRecordset::SetProp(int prop, const Variant& value)
{
    switch (prop) {
    case prFieldsAsString: FieldsAsString = value.AsBoolean(); return true;
    case prNullForZeroDate: NullForZeroDate = value.AsBoolean(); return true;
    case prIsStoredProc: IsStoredProc = value.AsBoolean(); return true;
    case prEnableBoolean: EnableBoolean = value.AsBoolean(); return true;
    case prUseSwapConnection: UseSwapConnection = value.AsBoolean(); return true;
    // Passed straight to the command, which sets it on the link before each statement.
    case prCommandTimeout: Command().CommandTimeout = value.AsInteger(); return true;
    default: return TCRRecordSet::SetProp(prop, value);
    }
}

bool TMySQLRecordset::GetProp(int prop, Variant& value)
{
    switch (prop) {
    case prFieldsAsString: value = Variant(FieldsAsString); return true;
    case prNullForZeroDate: value = Variant(NullForZeroDate); return true;
    case prEnableBoolean: value = Variant(EnableBoolean); return true;
    default: return TCRRecordSet::GetProp(prop, value);
    }
}

// While rows stream, errors are those of the second link, whatever link the
// command was pointed at meanwhile.
void TMySQLRecordset::Check(const void* result)
{
    if (swapSecond_)
        swapSecond_->Check(result);
    else
        Command().Check(result);
}

void TMySQLRecordset::Check(int result)
{
    if (swapSecond_)
        swapSecond_->Check(result);
    else
        Command().Check(result);
}

void TMySQLRecordset::Check()
{
    if (swapSecond_)
        swapSecond_->Check();
    else
        Command().Check();
}

// Recordsets here cannot be prepared; the call always raises.
void TMySQLRecordset::InternalPrepare()
{
    DatabaseError(LoadMyString(SPrepareNotSupported));
}

// A cleared command type makes the next open describe the columns again.
void TMySQLRecordset::InternalUnPrepare()
{
    ClearSQLObjects();
    CommandType = ctUnknown;
}

// A stored procedure call never counts as returning rows here, whatever its command type.
bool TMySQLRecordset::RowsReturn() const
{
    return !IsStoredProc && CommandType == ctCursor;
}

bool TMySQLRecordset::GetNull(int fieldNo, const void* recBuf)
{
    if (!TCRRecordSet::GetNull(fieldNo, recBuf))
        return false;
    // A blob written after the row was read is not null, whatever its
    // null byte still says.
    if (!IsBlobFieldType(Fields().GetItems(fieldNo - 1)->DataType))
        return true;
    return GetNullByBlob(fieldNo, const_cast<void*>(recBuf));
}

// The name is normalized as follows: the database is dropped when it is the connection's, quotes
// come off where not needed, and the text is upper-cased. Each entry is then tested by name, then
// by alias, in list order. With database shop, "`shop`.`orders`" and "orders" both give ORDERS.
int TMySQLRecordset::GetSQLObjectIndex(const AnsiString& name, bool& isAlias)
{
    isAlias = false;
    TMySQLConnection* connection = Connection();
    if (!connection)
        return -1;
    AnsiString database;
    AnsiString table;
    UnbracketIfPossible(name, database, table);
    const AnsiString upper = UpperCase(UnbracketIfPossible(GenerateTableName(database, table, connection->Database())));
    for (size_t i = 0; i < sqlObjects_.size(); ++i) {
        if (sqlObjects_[i].UpperName == upper)
            return static_cast<int>(i);
        if (!sqlObjects_[i].UpperAlias.empty() && sqlObjects_[i].UpperAlias == upper) {
            isAlias = true;
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A new entry keeps the name as given, with its upper-case form and no alias.
int TMySQLRecordset::AddSQLObjectIfNeed(const AnsiString& name)
{
    bool isAlias = false;
    const int index = GetSQLObjectIndex(name, isAlias);
    if (index >= 0)
        return index;
    TSQLObject object;
    object.Name = name;
    object.UpperName = UpperCase(name);
    sqlObjects_.push_back(std::move(object));
    return static_cast<int>(sqlObjects_.size()) - 1;
}

// Builds one field description per result column, then reads the FROM list and replaces aliases
// with table names. For "SELECT o.id FROM orders o" the field ends with TableName orders and
// ActualName orders.id.
void TMySQLRecordset::DescribeFields()
{
    Assert(result_ != nullptr, "No result to describe", kMyClassesUnit);
    TMySQLAPI& api = *Connection()->MySQLAPI();
    const uint32_t count = api.mysql_num_fields(result_);
    for (uint32_t i = 0; i < count; ++i) {
        TMYSQL_FIELD column;
        api._mysql_fetch_field_direct(result_, i, column);
        const bool isBinary = (column.Flags & BINARY_FLAG) != 0;
        const bool isUnsigned = (column.Flags & UNSIGNED_FLAG) != 0;
        const bool isLarge = column.FieldType >= FIELD_TYPE_TINY_BLOB && column.FieldType <= FIELD_TYPE_BLOB;
        uint16_t dataType = dcUnknown;
        bool fixed = false;
        // FieldsAsString turns every column into a string except the blobs, which keep their own
        // type.
        if (FieldsAsString && !isLarge) {
            dataType = dcString;
        } else if (!ConvertMySQLTypeToInternalFormat(column.FieldType, column.Length, isBinary, isUnsigned,
                                                     EnableBoolean, Connection()->NumericType(), dataType, fixed)) {
            throw EAssertionFailed("Unknown MySQL datatype (" + IntToStr(column.FieldType) + ")", kMyClassesUnit);
        }
        uint32_t length = column.Length;
        // Without LongStrings, a string longer than 256 becomes a memo.
        if (dataType == dcString && !LongStrings && length > 256)
            dataType = dcMemo;
        // A string too long for an inline slot is held on the string heap.
        if (dataType == dcString && ((!FlatBuffers && (length == 0 || length >= 32)) || length >= 0xFFFF))
            dataType = dcExtString;

        auto* field = new TMySQLFieldDesc;
        // FieldNo counts from 1; ActualFieldNo is the 0-based column in the server's row, which
        // ReadRow reads by.
        field->FieldNo = static_cast<uint16_t>(i + 1);
        field->ActualFieldNo = static_cast<uint16_t>(i);
        field->Fixed = fixed;
        field->Name = column.Name;
        // The table name the server gives, which may be an alias, is recorded as an entry that is
        // its own alias; ReadSQLObjects then corrects it from the FROM list.
        if (!column.Table.empty()) {
            field->ActualName = column.Table + "." + column.Name;
            const int index = AddSQLObjectIfNeed(column.Table);
            sqlObjects_[static_cast<size_t>(index)].Alias = column.Table;
            sqlObjects_[static_cast<size_t>(index)].UpperAlias = UpperCase(column.Table);
        } else {
            field->ActualName = column.Name;
        }
        field->TableName = column.Table;
        field->DataType = dataType;
        field->MySQLType = column.FieldType;
        field->IsUnsigned = isUnsigned;
        field->IsPrimaryKey = (column.Flags & PRI_KEY_FLAG) != 0;
        field->IsAutoIncrement = (column.Flags & AUTO_INCREMENT_FLAG) != 0;
        field->IsBinary = isBinary;
        field->Required = (column.Flags & NOT_NULL_FLAG) != 0;
        field->ReadOnly = column.FieldType == FIELD_TYPE_NULL;
        // Set when any of the key bits tested here is on.
        field->IsKey = (column.Flags & (0x4000 | MULTIPLE_KEY_FLAG | UNIQUE_KEY_FLAG | PRI_KEY_FLAG)) != 0;
        // Capped at 0xFFFE so that a string's Size of length plus 1 still fits in 16 bits.
        const auto len16 = static_cast<uint16_t>(std::min<uint32_t>(length, 0xFFFE));
        switch (dataType) {
        case dcString:
            field->Length = len16;
            // The slot holds the characters and a closing NUL: VARCHAR(20) gives Length 20 and
            // Size 21.
            field->Size = static_cast<uint16_t>(len16 + 1);
            break;
        case dcInt8:
        case dcInt16:
        case dcUInt16:
        // Written as int16 in ReadValues, boolean included.
        case dcBoolean: field->Size = 2; break;
        case dcInt32:
        case dcUInt32:
        case dcBlob:
        // A blob or memo slot holds the 4-byte handle of its blob object, read back in ReadValues.
        case dcMemo: field->Size = 4; break;
        case dcFloat:
        case dcCurrency:
            field->Size = 8;
            field->Length = len16;
            field->Scale = static_cast<uint16_t>(column.Decimals);
            break;
        case dcDate:
        case dcTime:
        case dcDateTime:
            field->Size = 8;
            field->Length = len16;
            break;
        case dcInt64: field->Size = 8; break;
        case dcExtString:
            // The slot holds the string heap handle that ReadValues stores.
            field->Size = 4;
            field->Length = len16;
            break;
        case dcFmtBCD:
            // At least 34 bytes, or the length plus one if larger.
            field->Size = static_cast<uint16_t>(std::max<uint32_t>(34, len16 + 1u));
            field->Length = len16;
            field->Scale = static_cast<uint16_t>(column.Decimals);
            break;
        // The description is not yet in Fields(), so it is deleted here before the throw.
        default: delete field; throw EAssertionFailed("Unknown data type of a MySQL column", kMyClassesUnit);
        }
        Fields().Add(field);
    }
    // Runs after every column has recorded its table, so the FROM list can correct those entries.
    ReadSQLObjects();
    for (int i = 0; i < Fields().Count(); ++i) {
        auto* field = static_cast<TMySQLFieldDesc*>(Fields().GetItems(i));
        if (field->TableName.empty())
            continue;
        const AnsiString upper = UpperCase(field->TableName);
        for (const TSQLObject& object : sqlObjects_) {
            if (!object.UpperAlias.empty() && object.UpperAlias == upper) {
                field->TableName = object.Name;
                field->ActualName = object.Name + "." + field->Name;
                break;
            }
        }
    }
}

// For a SELECT, reads the tables after FROM with their aliases. Other statements only get, for
// SHOW COLUMNS or DESC, the Type column's length set to 256, and a memo type without LongStrings.
void TMySQLRecordset::ReadSQLObjects()
{
    TMyParser parser(Command().GetSQL());
    parser.OmitBlank = false;
    parser.OmitComment = true;
    AnsiString lexem;
    int32_t code = 0;
    bool select = false;
    bool show = false;
    bool columns = false;
    bool desc = false;
    // The scan stops at the first SELECT; COLUMNS counts only after SHOW.
    while ((code = parser.GetNext(lexem)) != lcEnd) {
        if (code == lxSELECT) {
            select = true;
            break;
        }
        if (code == lxSHOW)
            show = true;
        else if (code == lxCOLUMNS && show)
            columns = true;
        else if (code == lxDESC || code == lxDESCRIBE)
            desc = true;
    }
    if (!select) {
        if (columns || desc) {
            for (int i = 0; i < Fields().Count(); ++i) {
                TFieldDesc* field = Fields().GetItems(i);
                if (SameText(field->Name, "Type")) {
                    field->Length = 256;
                    if (!LongStrings) {
                        field->DataType = dcMemo;
                        field->Size = 4;
                    }
                }
            }
        }
        return;
    }
    // Without FROM there is no table list to read.
    if (parser.ToLexem(lxFROM) != lxFROM)
        return;
    // Blanks are kept by the parser because a blank ends a table name; this skips them when
    // reading on.
    auto skipBlanks = [&] {
        do
            code = parser.GetNext(lexem);
        while (code == lcBlank);
    };
    for (;;) {
        skipBlanks();
        AnsiString name;
        // Lexemes are joined until a blank, comma, semicolon or the end, so "shop.orders" and "`my
        // db`.t" each make one name.
        while (code != lcEnd && code != lcBlank && !lexem.empty() && lexem[0] != ',' && lexem[0] != ';') {
            name += lexem;
            code = parser.GetNext(lexem);
        }
        AnsiString alias;
        // An alias follows a blank, either after AS or directly as an identifier: "orders AS o"
        // and "orders o" both give o.
        if (code == lcBlank) {
            skipBlanks();
            if (code == lxAS) {
                skipBlanks();
                if (code == lcIdent)
                    alias = lexem;
                skipBlanks();
            } else if (code == lcIdent) {
                alias = lexem;
                skipBlanks();
            }
        }
        // An empty name ends the list.
        if (name.empty())
            break;
        AnsiString database;
        AnsiString table;
        UnbracketIfPossible(name, database, table);
        // Only the part after the last dot stays as the table name.
        const size_t dot = table.rfind('.');
        if (dot != AnsiString::npos)
            table = table.substr(dot + 1);
        Assert(!table.empty(), "TableName cannot be empty", kMyClassesUnit);
        const AnsiString fullName = database.empty() ? table : database + "." + table;
        alias = UnbracketIfPossible(alias);
        int index;
        // Without an alias, the entry for the table, which DescribeFields made its own alias,
        // loses that alias.
        if (alias.empty()) {
            index = AddSQLObjectIfNeed(table);
            sqlObjects_[static_cast<size_t>(index)].Alias.clear();
            sqlObjects_[static_cast<size_t>(index)].UpperAlias.clear();
        } else {
            // With an alias, the entry found or made for the alias takes the real table name.
            index = AddSQLObjectIfNeed(alias);
            TSQLObject& object = sqlObjects_[static_cast<size_t>(index)];
            object.Name = table;
            object.UpperName = UpperCase(table);
            object.Alias = alias;
            object.UpperAlias = UpperCase(alias);
        }
        sqlObjects_[static_cast<size_t>(index)].FullName = fullName;
        // Only a comma goes on to another table; anything else ends the list.
        if (lexem != ",")
            break;
    }
}

// =============================================================================
// 6. TMySQLRecordset: executing, fetching and reading values
// =============================================================================

void TMySQLRecordset::QuerySwapConnection()
{
    // While rows stream, the link carries nothing else, so the command is moved to a second link
    // and the main one stays free. A command with a cursor already executed keeps its link, and a
    // swap already in place fails the Assert.
    TMySQLCommand& command = Command();
    if (command.GetCursorState() == csExecuted)
        return;
    Assert(swapConnection_ == nullptr, "Swap connection already taken", kMyClassesUnit);
    TMySQLConnection* main = command.Connection();
    Assert(main != nullptr, "Connection not set", kMyClassesUnit);
    main->MySQLAPI()->SetTimeout(main->MySQL(), command.CommandTimeout);
    // The main link is pinged with the command timeout, so a dead link fails here before a second
    // link is made.
    main->Check(main->MySQLAPI()->mysql_ping(main->MySQL()));
    swapConnection_ = main;
    command.SetConnection(nullptr);
    TMySQLConnection* second = nullptr;
    if (main->GetMySQLConnection) {
        // GetMySQLConnection and ReturnMySQLConnection must be set together or not at all.
        Assert(static_cast<bool>(main->ReturnMySQLConnection), "ReturnMySQLConnection not set", kMyClassesUnit);
        second = main->GetMySQLConnection();
    } else {
        Assert(!main->ReturnMySQLConnection, "ReturnMySQLConnection set alone", kMyClassesUnit);
        second = new TMySQLConnection;
        second->Assign(*main);
    }
    swapSecond_ = second;
    command.SetConnection(second);
    second->Connect("");
    // The second link opens its own transaction when the main one is in a transaction.
    if (main->InTransaction())
        second->StartTransaction();
}

// The command goes back to the main link; the second link is disconnected and then either
// returned, marked not valid, or deleted. The fields are cleared first, so a second call does
// nothing.
void TMySQLRecordset::ReleaseSwapConnection()
{
    if (!swapConnection_)
        return;
    TMySQLCommand& command = Command();
    TMySQLConnection* second = swapSecond_;
    TMySQLConnection* main = swapConnection_;
    swapConnection_ = nullptr;
    swapSecond_ = nullptr;
    command.SetConnection(main);
    if (second && second != main) {
        second->Disconnect();
        if (main->ReturnMySQLConnection) {
            second->IsValid = false;
            main->ReturnMySQLConnection(second);
        } else {
            delete second;
        }
    }
}

// During a swap, setting either of the two links changes nothing; any other link frees the result
// and ends the swap first.
void TMySQLRecordset::SetConnection(TCRConnection* value)
{
    if (swapConnection_) {
        if (value == swapConnection_ || value == swapSecond_)
            return;
        FreeResult();
    }
    TCRRecordSet::SetConnection(value);
}

// The result is freed through the command's current link, which during a swap is the second link
// that made it, and only then is the swap released, since the release disconnects that link.
void TMySQLRecordset::FreeResult()
{
    void* result = result_;
    result_ = nullptr;
    if (result) {
        TMySQLConnection* connection = Command().Connection();
        Assert(connection != nullptr, "Connection not set", kMyClassesUnit);
        connection->MySQLAPI()->mysql_free_result(result);
    }
    ReleaseSwapConnection();
}

// A second link is taken only when rows are streamed rather than all fetched, and
// UseSwapConnection is set.
void TMySQLRecordset::ExecCommand()
{
    if (!GetFetchAll() && UseSwapConnection)
        QuerySwapConnection();
    try {
        TCRRecordSet::ExecCommand();
        TMySQLConnection& connection = *Connection();
        // A null result with no error number means the statement returned no rows.
        if (!result_) {
            result_ = connection.MySQLAPI()->mysql_use_result(connection.MySQL());
            Check();
        }
        // A statement without rows gives up the second link at once.
        if (!result_) {
            CommandType = ctStatement;
            ReleaseSwapConnection();
        } else {
            CommandType = ctCursor;
        }
        if (CommandType != ctCursor)
            Command().SetCursorState(csInactive);
    } catch (...) {
        FreeResult();
        Command().SetCursorState(csInactive);
        throw;
    }
}

// On failure the result is freed and the cursor reset, so the next Execute is not skipped.
void TMySQLRecordset::InternalOpen()
{
    try {
        TCRRecordSet::InternalOpen();
    } catch (...) {
        FreeResult();
        Command().SetCursorState(csInactive);
        throw;
    }
}

// Resets the command type, so the next open describes the columns again.
void TMySQLRecordset::InternalClose()
{
    FreeResult();
    Command().SetCursorState(csInactive);
    CommandType = ctUnknown;
}

void TMySQLRecordset::InternalInitFields()
{
    // Row lengths are read afresh for the new column list.
    lengths_.clear();
    switch (CommandType) {
    case ctUnknown:
        // Executed once for its column list; the open executes it again.
        try {
            QuerySwapConnection();
            Command().Execute(1);
            TMySQLConnection& connection = *Connection();
            result_ = connection.MySQLAPI()->mysql_use_result(connection.MySQL());
            Check();
            if (result_)
                DescribeFields();
        } catch (...) {
            FreeResult();
            Command().SetCursorState(csInactive);
            throw;
        }
        // The rows are dropped and the cursor reset, so the open's own Execute runs.
        FreeResult();
        Command().SetCursorState(csInactive);
        break;
    case ctStatement: break;
    case ctCursor: DescribeFields(); break;
    }
}

// All remaining rows are fetched first, so the end is the last row.
void TMySQLRecordset::SetToEnd()
{
    FetchAll();
    TCRRecordSet::SetToEnd();
}

namespace {

// An optional "-" and decimal digits, accumulated without a range check.
int64_t ParseInteger(const char* p, uint32_t length)
{
    const char* end = p + length;
    bool negative = false;
    if (p < end && *p == '-') {
        negative = true;
        ++p;
    } else if (p < end && *p == '+') {
        ++p;
    }
    uint64_t value = 0;
    for (; p < end; ++p) {
        const auto digit = static_cast<unsigned>(*p - '0');
        if (digit > 9)
            break;
        value = value * 10 + digit;
    }
    // Negation is done unsigned, then cast back: "-5" gives -5, "+7" gives 7, "12x" gives 12, and
    // an empty text gives 0.
    return static_cast<int64_t>(negative ? 0 - value : value);
}

// "1.5e3" gives 1500. Text left over, or any error other than range, raises EConvertError: "12abc"
// raises.
double ParseFloat(const char* p, uint32_t length)
{
    double value = 0;
    const char* begin = p;
    const char* end = p + length;
    // Skipped because from_chars does not accept a leading plus.
    if (begin < end && *begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec != std::errc() || result.ptr != end) {
        // Out of range is passed to strtod, which gives a huge or tiny value instead of an error.
        if (result.ec == std::errc::result_out_of_range)
            return std::strtod(AnsiString(p, length).c_str(), nullptr);
        throw EConvertError("'" + AnsiString(p, length) + "' is not a valid floating point value");
    }
    return value;
}

// A run of `count` digits at `p`, or -1 when one of them is no digit.
int Digits(std::string_view text, size_t at, size_t count)
{
    // For example, Digits("2024-05-06", 5, 2) gives 5; running past the end gives -1.
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        const auto digit = static_cast<unsigned>(text[at + i] - '0');
        if (digit > 9)
            return -1;
        value = value * 10 + static_cast<int>(digit);
    }
    return value;
}

// 69 gives 2069 and 70 gives 1970.
int FullYear(int twoDigits)
{
    return twoDigits < 70 ? 2000 + twoDigits : 1900 + twoDigits;
}

}  // namespace

// Stores a date or time as a double; a value that does not decode becomes null or a fixed value.
void TMySQLRecordset::ReadDate(const TMySQLFieldDesc& field, std::string_view text, uint8_t* dest, uint8_t& isNull)
{
    int year = -1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    double value = 0;
    bool ok = false;
    if (field.MySQLType == FIELD_TYPE_TIME) {
        const size_t colon = text.find(':');
        const size_t hoursLength = colon == std::string_view::npos ? text.size() : colon;
        // At most four hour characters pass, the sign included.
        if (hoursLength > 4)
            DatabaseError(Format("Wrong time format. Field %s, value %s", field.Name, AnsiString(text)));
        const bool negative = !text.empty() && text[0] == '-';
        // "-838:59:59" gives 838 hours, and minutes and seconds at positions 5 and 8; "12:30:00"
        // gives 0.5 + 1800/86400.
        const int hours = static_cast<int>(std::abs(ParseInteger(text.data(), static_cast<uint32_t>(hoursLength))));
        const int minutes = Digits(text, hoursLength + 1, 2);
        const int seconds = Digits(text, hoursLength + 4, 2);
        if (minutes >= 0 && seconds >= 0) {
            // Hours may pass 24; the sign is applied to the whole value.
            value = hours / 24.0 + (minutes * 60 + seconds) / 86400.0;
            if (negative)
                value = -value;
            ok = true;
        }
    } else {
        // DATETIME is read as 19 characters and DATE as 10; a TIMESTAMP is read by its display
        // length.
        int layout = 19;  // YYYY-MM-DD HH:NN:SS
        if (field.MySQLType == FIELD_TYPE_DATE || field.MySQLType == FIELD_TYPE_NEWDATE)
            layout = 10;
        else if (field.MySQLType == FIELD_TYPE_TIMESTAMP) {
            layout = field.Length;
            // Fractional seconds: the first 19 characters hold the value.
            if (layout > 19)
                layout = 19;
        }
        switch (layout) {
        case 2: year = FullYear(Digits(text, 0, 2)); break;
        case 4:
            year = FullYear(Digits(text, 0, 2));
            month = Digits(text, 2, 2);
            break;
        case 6:
            year = FullYear(Digits(text, 0, 2));
            month = Digits(text, 2, 2);
            day = Digits(text, 4, 2);
            break;
        case 8:
            year = Digits(text, 0, 4);
            month = Digits(text, 4, 2);
            day = Digits(text, 6, 2);
            break;
        case 10:
            // A length-10 TIMESTAMP is compact YYMMDDHHNN, while a DATE of 10 is YYYY-MM-DD.
            if (field.MySQLType == FIELD_TYPE_TIMESTAMP) {
                year = FullYear(Digits(text, 0, 2));
                month = Digits(text, 2, 2);
                day = Digits(text, 4, 2);
                hour = Digits(text, 6, 2);
                minute = Digits(text, 8, 2);
            } else {
                year = Digits(text, 0, 4);
                month = Digits(text, 5, 2);
                day = Digits(text, 8, 2);
            }
            break;
        case 12:
            year = FullYear(Digits(text, 0, 2));
            month = Digits(text, 2, 2);
            day = Digits(text, 4, 2);
            hour = Digits(text, 6, 2);
            minute = Digits(text, 8, 2);
            second = Digits(text, 10, 2);
            break;
        case 14:
            year = Digits(text, 0, 4);
            month = Digits(text, 4, 2);
            day = Digits(text, 6, 2);
            hour = Digits(text, 8, 2);
            minute = Digits(text, 10, 2);
            second = Digits(text, 12, 2);
            break;
        case 19:
            year = Digits(text, 0, 4);
            month = Digits(text, 5, 2);
            day = Digits(text, 8, 2);
            hour = Digits(text, 11, 2);
            minute = Digits(text, 14, 2);
            second = Digits(text, 17, 2);
            break;
        default: DatabaseError("Invalid FIELD_TYPE_TIMESTAMP Field.Length (" + IntToStr(field.Length) + ")");
        }
        // Any part that was no digits is -1 here; a zero date such as 0000-00-00 fails in
        // TryEncodeDateTime.
        if (year >= 0 && month >= 0 && day >= 0 && hour >= 0 && minute >= 0 && second >= 0) {
            ok = TryEncodeDateTime(year, month, day, hour, minute, second, 0, value);
        }
    }
    if (!ok) {
        // With NullForZeroDate, an undecodable value becomes null; otherwise the fixed value below
        // is stored.
        if (NullForZeroDate) {
            isNull = 1;
            return;
        }
        value = -693593.0;
    }
    StoreAt<double>(dest, value);
}

// Reads one row into record; at the end of the rows it checks for an error, frees the result,
// which also releases any second link, and returns false.
bool TMySQLRecordset::ReadRow(uint8_t* record)
{
    TMySQLConnection& connection = *Connection();
    TMySQLAPI& api = *connection.MySQLAPI();
    void* row = api._mysql_fetch_row(result_);
    if (!row) {
        Check();
        FreeResult();
        return false;
    }
    const size_t count = fieldList_.size();
    values_.resize(count);
    if (directRows_) {
        // The in-process protocol's row is its binds: each value's place in
        // the row's bytes is read from them directly, without a call per
        // value through the client API.
        const auto& binds = *static_cast<const TMySqlBinds*>(row);
        // Each value's place is checked against the row's bytes; a null value points nowhere.
        Assert(static_cast<size_t>(binds.Count()) >= count, "Row shorter than its columns", kMyClassesUnit);
        const auto* base = reinterpret_cast<const char*>(binds.Buffer.data());
        const size_t size = binds.Buffer.size();
        for (size_t i = 0; i < count; ++i) {
            const TMySqlBind& bind = binds[fieldList_[i]->ActualFieldNo];
            const auto offset = static_cast<size_t>(std::max(bind.Offset, 0));
            const auto length = static_cast<size_t>(std::max(bind.Length, 0));
            if (!bind.IsNull && offset + length > size) [[unlikely]]
                Assert(false, "Value outside its row", kMyClassesUnit);
            values_[i] = {bind.IsNull ? nullptr : base + offset, static_cast<uint32_t>(length), bind.IsNull};
        }
    } else {
        // The client library gives one length per server column, indexed by ActualFieldNo.
        api._mysql_fetch_lengths(result_, lengths_);
        Assert(lengths_.size() >= count, "Row shorter than its columns", kMyClassesUnit);
        for (size_t i = 0; i < count; ++i) {
            const auto column = static_cast<uint32_t>(fieldList_[i]->ActualFieldNo);
            if (api._mysql_fetch_value_is_null(row, column)) {
                values_[i] = {nullptr, 0, true};
                continue;
            }
            int offset = 0;
            const std::span<const uint8_t> bytes = api._mysql_fetch_value_arr(row, column, offset);
            values_[i] = {reinterpret_cast<const char*>(bytes.data()) + offset, lengths_[column], false};
        }
    }
    // Zeroing clears the null flags before the complex fields get fresh handles, which ReadValues
    // then fills.
    std::memset(record, 0, static_cast<size_t>(RecordSize()));
    if (HasComplexFields())
        CreateComplexFields(record, true);
    // Null flags are one byte per field after the data area, in fieldList_ order.
    uint8_t* nulls = record + DataSize();
    try {
        ReadValues(record, nulls);
    } catch (...) {
        if (HasComplexFields())
            FreeComplexFields(record, true);
        throw;
    }
    return true;
}

void TMySQLRecordset::ReadValues(uint8_t* record, uint8_t* nulls)
{
    const size_t count = fieldList_.size();
    for (size_t i = 0; i < count; ++i) {
        const TMySQLFieldDesc& field = *fieldList_[i];
        const TRawValue& value = values_[i];
        if (value.isNull) {
            nulls[i] = 1;
            continue;
        }
        const char* p = value.data;
        const uint32_t length = value.length;
        uint8_t* dest = record + field.Offset;
        switch (field.DataType) {
        case dcString: {
            // Longer text is cut to Size minus 1 bytes and closed with NUL: Size 21 keeps 20
            // bytes.
            const uint32_t n = std::min<uint32_t>(length, field.Size - 1u);
            std::memcpy(dest, p, n);
            dest[n] = 0;
            break;
        }
        case dcInt8:
        case dcInt16:
        // Every small integer kind is stored in 16 bits, matching its Size of 2.
        case dcUInt16: StoreAt<int16_t>(dest, static_cast<int16_t>(ParseInteger(p, length))); break;
        case dcInt32:
        case dcUInt32: StoreAt<int32_t>(dest, static_cast<int32_t>(ParseInteger(p, length))); break;
        case dcInt64: StoreAt<int64_t>(dest, ParseInteger(p, length)); break;
        case dcBoolean:
            // Any nonzero byte in a BIT value gives 1.
            if (field.MySQLType == 16) {
                // A BIT value comes as raw bytes.
                bool set = false;
                for (uint32_t k = 0; k < length; ++k)
                    set = set || p[k] != 0;
                StoreAt<int16_t>(dest, set ? 1 : 0);
            } else {
                StoreAt<int16_t>(dest, ParseInteger(p, length) != 0 ? 1 : 0);
            }
            break;
        case dcFloat: StoreAt<double>(dest, ParseFloat(p, length)); break;
        case dcCurrency: StoreAt<int64_t>(dest, StrToCurr(std::string_view(p, length), Invariant()).Raw()); break;
        case dcFmtBCD: {
            const TBcd value = StrToBcd(std::string_view(p, length), Invariant());
            TBcd normalized{};
            // Normalized to the field's precision and scale; when that fails, the parsed value is
            // stored unchanged.
            if (!NormalizeBcd(value, normalized, field.Length, field.Scale))
                normalized = value;
            std::memcpy(dest, &normalized, sizeof normalized);
            break;
        }
        case dcDate:
        case dcTime:
        // ReadDate may set the field's null flag itself.
        case dcDateTime: ReadDate(field, std::string_view(p, length), dest, nulls[i]); break;
        case dcBlob:
        case dcMemo: {
            uint32_t slot = 0;
            std::memcpy(&slot, dest, sizeof slot);
            // The slot holds the handle CreateComplexFields made; an empty value leaves the blob
            // empty.
            auto* blob = dynamic_cast<TBlob*>(TSharedObject::FromHandle(TObjectHandle{slot}));
            Assert(blob != nullptr, "Blob field without its blob", kMyClassesUnit);
            if (length > 0)
                blob->Write(0, length, p);
            break;
        }
        case dcExtString: {
            // The text is copied to the string heap, and the slot keeps the heap handle.
            const THeapBuf buf = StringHeap().AllocStr(p, false, static_cast<int32_t>(length));
            StoreAt<uint32_t>(dest, static_cast<uint32_t>(buf));
            break;
        }
        default: throw EAssertionFailed("Unknown data type of a MySQL column", kMyClassesUnit);
        }
    }
}

// Reads up to FetchRows rows into one new block. No columns raises an error; no result, or OnFetch
// cancelling, gives false.
bool TMySQLRecordset::Fetch(bool)
{
    if (Fields().Count() == 0) {
        FreeResult();
        DatabaseError(LoadMyString(SNoResultSet));
    }
    if (!result_)
        return false;
    bool cancel = false;
    if (OnFetch)
        OnFetch(true, cancel);
    if (cancel)
        return false;
    // Read on each call, since the connection's API may change.
    directRows_ = dynamic_cast<TMySQLAPIDirect*>(Connection()->MySQLAPI()) != nullptr;
    // The descriptors may have been made anew since the last block.
    fieldList_.clear();
    for (int i = 0; i < Fields().Count(); ++i)
        fieldList_.push_back(static_cast<TMySQLFieldDesc*>(Fields().GetItems(i)));
    // Unidirectional: rows already passed are freed before the next block comes in.
    if (UniDirectional) {
        // Rows already passed are dropped before the next block comes in.
        for (TItemHandle item = firstItem_; item != NoItem;) {
            const TItemHandle next = Header(item).Next;
            if (HasComplexFields())
                FreeComplexFields(BlockManager().GetRecordPtr(item), true);
            BlockManager().FreeItem(item);
            item = next;
        }
        firstItem_ = lastItem_ = currentItem_ = NoItem;
    }
    // At least one row per block; the block count is capped at 0xFFFF.
    const int rows = std::max(FetchRows, 1);
    const TBlockHandle block = BlockManager().AllocBlock(static_cast<uint16_t>(std::min(rows, 0xFFFF)));
    int used = 0;
    try {
        for (; used < rows; ++used) {
            uint8_t* record = BlockManager().GetRecordPtr(BlockManager().ItemOf(block, used));
            if (!ReadRow(record))
                break;
        }
    } catch (...) {
        // Rows read before the error are linked and kept; the result is freed and the end is
        // marked.
        LinkBlockItems(block, used);
        FreeResult();
        eof_ = true;
        throw;
    }
    LinkBlockItems(block, used);
    if (OnFetch)
        OnFetch(false, cancel);
    // False when no row was read, in which case ReadRow has already freed the result.
    return used > 0;
}
