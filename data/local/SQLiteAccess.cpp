// The SQLite driver of the local store: connection, command and record set.
#include "data/local/SQLiteAccess.h"

#include "data/local/LocalSql.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

[[noreturn]] void Raise(sqlite3* db, int code)
{
    // With a connection, the message describes its latest failure; without one, the generic text
    // for the code is used.
    const char* text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    throw ESQLiteError(code, Utf8ToAnsi(text != nullptr ? text : "SQLite error"));
}

std::string UpperCaseAscii(const char* text)
{
    // Only ASCII a to z are changed, so the bytes of any other character stay as they are.
    std::string upper = text != nullptr ? text : "";
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// The size in "CHAR(n)", or 0.
int DeclaredSize(const std::string& declared)
{
    const std::size_t open = declared.find('(');
    if (open == std::string::npos)
        return 0;
    // Reads the number after "(", so "VARCHAR(40)" gives 40. A size of 0 or less gives 0, meaning
    // no size. The cap of 65534 keeps size + 1 within uint16_t.
    return std::clamp(CAtoi(std::string_view(declared).substr(open + 1)), 0, 65534);
}

// A field's engine type and record size from a declared column type.
void TypeFromDeclaration(const std::string& declared, uint16_t& type, uint16_t& size)
{
    // These are substring tests, so order decides. "BIGINT" is tested before "INT", and "DATETIME"
    // has no "INT" and so reaches the date test.
    const auto has = [&](const char* word) { return declared.find(word) != std::string::npos; };
    if (has("BIGINT") || has("INT64")) {
        type = dcInt64;
        size = 8;
    } else if (has("INT")) {
        type = dcInt32;
        size = 4;
    } else if ((has("CHAR") || has("VARCHAR")) && DeclaredSize(declared) > 0) {
        type = dcString;
        size = static_cast<uint16_t>(DeclaredSize(declared) + 1);
    } else if (has("TEXT") || has("CLOB") || has("MEMO") || has("CHAR") || (has("BLOB") && has(","))) {
        type = dcMemo;
        size = sizeof(uint32_t);
    } else if (has("TIMESTAMP") || has("DATE") || has("TIME")) {
        type = dcDateTime;
        size = 8;
    } else if (has("REAL") || has("FLOA") || has("DOUB") || has("NUMERIC") || has("DECIMAL")) {
        type = dcDouble;
        size = 8;
    } else if (has("BLOB")) {
        type = dcBlob;
        size = sizeof(uint32_t);
    } else {
        type = dcUnknown;
        size = 0;
    }
}

// A type from a value, for columns without a declaration.
void TypeFromValue(int storage, uint16_t& type, uint16_t& size)
{
    // The storage class comes from the first row; with no row it is SQLITE_NULL, which gives
    // dcExtString.
    switch (storage) {
    case SQLITE_INTEGER:
        type = dcInt64;
        size = 8;
        break;
    case SQLITE_FLOAT:
        type = dcDouble;
        size = 8;
        break;
    case SQLITE_BLOB:
        type = dcBlob;
        size = sizeof(uint32_t);
        break;
    default:
        type = dcExtString;
        size = sizeof(uint32_t);
        break;
    }
}

AnsiString ColumnText(sqlite3_stmt* stmt, int column)
{
    // The text is fetched before its byte count, so the length is that of the UTF-8 form. Zero
    // bytes inside the text are kept.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const int length = sqlite3_column_bytes(stmt, column);
    return Utf8ToAnsi(std::string_view(text != nullptr ? text : "", static_cast<std::size_t>(length)));
}

Variant ColumnValue(sqlite3_stmt* stmt, int column, uint16_t type)
{
    switch (type) {
    case dcInt32:
        // Values outside 32 bits are clamped, so 3000000000 reads as 2147483647.
        return Variant(
            static_cast<int32_t>(std::clamp<sqlite3_int64>(sqlite3_column_int64(stmt, column), INT32_MIN, INT32_MAX)));
    case dcInt64: return Variant(static_cast<long long>(sqlite3_column_int64(stmt, column)));
    case dcDouble:
    case dcFloat: return Variant(sqlite3_column_double(stmt, column));
    // Dates are stored as doubles, the same form Bind writes for varDate.
    case dcDateTime: return Variant::FromDate(sqlite3_column_double(stmt, column));
    case dcBlob: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        const int length = sqlite3_column_bytes(stmt, column);
        return Variant(AnsiString(bytes != nullptr ? bytes : "", static_cast<std::size_t>(length)));
    }
    // Every other type, strings and memos included, is read as text.
    default: return Variant(ColumnText(stmt, column));
    }
}

// The number of columns in the primary key of a table, 0 when it has none
// of its own (rows told apart only by their row id).
int PrimaryKeySize(sqlite3* db, const char* schema, const char* table)
{
    sqlite3_stmt* stmt = nullptr;
    // ?1 is the table and ?2 the schema, as bound below. If the query cannot be prepared the
    // answer is 0, so no column is marked as a key.
    if (sqlite3_prepare_v2(db, "select count(*) from pragma_table_info(?1, ?2) where pk > 0", -1, &stmt, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(stmt);
        return 0;
    }
    sqlite3_bind_text(stmt, 1, table, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, schema, -1, SQLITE_TRANSIENT);
    const int size = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    return size;
}

// Marks the key columns of a result: the columns read straight from a table
// that belong to its primary key, when the result holds the whole of that
// key (a part of a key does not tell the rows apart).
void MarkKeyColumns(sqlite3* db, sqlite3_stmt* stmt, TFieldDescs& fields)
{
    using TTable = std::pair<std::string, std::string>;  // schema, table
    std::map<TTable, std::set<std::string>> keyParts;
    std::map<TTable, std::vector<int>> keyColumns;
    for (int column = 0; column < sqlite3_column_count(stmt) && column < fields.Count(); ++column) {
        const char* schema = sqlite3_column_database_name(stmt, column);
        const char* table = sqlite3_column_table_name(stmt, column);
        const char* origin = sqlite3_column_origin_name(stmt, column);
        if (schema == nullptr || table == nullptr || origin == nullptr)
            continue;
        int primaryKey = 0;
        if (sqlite3_table_column_metadata(db, schema, table, origin, nullptr, nullptr, nullptr, &primaryKey, nullptr) !=
                SQLITE_OK ||
            primaryKey == 0)
            continue;
        const TTable key{schema, table};
        // Names are kept in a set, so a key column selected twice counts once against the key's
        // size, while both result columns are marked.
        keyParts[key].insert(origin);
        keyColumns[key].push_back(column);
    }
    for (const auto& [table, parts] : keyParts) {
        // For a key (a, b) with only a selected, 1 differs from 2 and nothing is marked. A table
        // without a declared key answers 0, which never equals a set that is not empty.
        if (static_cast<int>(parts.size()) != PrimaryKeySize(db, table.first.c_str(), table.second.c_str()))
            continue;
        for (const int column : keyColumns[table])
            fields[column]->IsKey = true;
    }
}

}  // namespace

bool ESQLiteError::Damaged() const
{
    return ErrorCode == SQLITE_CORRUPT || ErrorCode == SQLITE_NOTADB;
}

bool ESQLiteError::Unwritable() const
{
    // These are the codes WriteProbe counts as a store that cannot be written; busy or locked
    // errors are not among them.
    return ErrorCode == SQLITE_READONLY || ErrorCode == SQLITE_FULL || ErrorCode == SQLITE_IOERR ||
           ErrorCode == SQLITE_CANTOPEN || ErrorCode == SQLITE_PERM;
}

// --- Connection ---------------------------------------------------------------------------
TSQLiteConnection::~TSQLiteConnection()
{
    TSQLiteConnection::Disconnect();
}

void TSQLiteConnection::Connect(const AnsiString& connectString)
{
    // A second Connect while connected does nothing, even when it names another file.
    if (connected_)
        return;
    // A connect string that is not empty wins over server_.
    const AnsiString fileName = connectString.empty() ? server_ : connectString;
    if (fileName.empty())
        throw ESQLiteError(SQLITE_CANTOPEN, "No database file given");
    if (memoryCopy_) {
        ConnectToMemoryCopy(fileName);
        return;
    }
    const AnsiString folder = ExtractFilePath(fileName);
    // The folder is created first so that the CREATE flag can make a new file even in a missing
    // folder.
    if (!folder.empty() && !DirectoryExists(folder))
        ForceDirectories(folder);
    sqlite3* db = nullptr;
    // NOMUTEX means SQLite does no locking for this connection, so it must not be used from two
    // threads at once.
    const int code = sqlite3_open_v2(NativePath(fileName).c_str(), &db,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        // SQLite can hand back a handle even when the open fails, so the message is read before
        // that handle is closed.
        const AnsiString reason = Utf8ToAnsi(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code));
        sqlite3_close(db);
        IsValid = false;
        throw ESQLiteError(code, reason + ": " + fileName);
    }
    // The store does not use SQLite's extended result codes; the messages
    // are what callers show.
    sqlite3_busy_timeout(db, 2000);
    // db_ is set only after a successful open with a 2000 ms busy timeout, during which a lock
    // held by another connection is retried before the call fails.
    db_ = db;
    fileName_ = fileName;
    connected_ = true;
}

void TSQLiteConnection::ConnectToMemoryCopy(const AnsiString& fileName)
{
    sqlite3* db = nullptr;
    int code =
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_close(db);
        IsValid = false;
        throw ESQLiteError(code, "Cannot make a database in memory");
    }
    // The file's pages as they stand; a file that cannot be read leaves the
    // copy empty, as a new store would start.
    sqlite3* file = nullptr;
    // The file is opened read-only so that a store that cannot be written can still be copied. A
    // missing file leaves the copy empty.
    if (FileExists(fileName) && sqlite3_open_v2(NativePath(fileName).c_str(), &file,
                                                SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(db, "main", file, "main");
        if (backup != nullptr) {
            // A page count of -1 copies every page in one step.
            sqlite3_backup_step(backup, -1);
            code = sqlite3_backup_finish(backup);
        }
        if (backup == nullptr || code != SQLITE_OK) {
            // A half-made copy is dropped for an empty one.
            sqlite3_close(db);
            db = nullptr;
            sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        }
    }
    // Closing a null handle does nothing, so the file is closed on every path.
    sqlite3_close(file);
    // fileName_ records the source file, though every write now goes only to memory.
    db_ = db;
    fileName_ = fileName;
    connected_ = true;
}

AnsiString TSQLiteConnection::QuickCheck()
{
    if (db_ == nullptr)
        throw ESQLiteError(SQLITE_MISUSE, "Not connected");
    sqlite3_stmt* stmt = nullptr;
    int code = sqlite3_prepare_v2(db_, "PRAGMA quick_check(8)", -1, &stmt, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_finalize(stmt);
        Raise(db_, code);
    }
    AnsiString findings;
    while ((code = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // Findings are joined with "; " into one text.
        findings += (findings.empty() ? "" : "; ") + Utf8ToAnsi(text != nullptr ? text : "");
    }
    sqlite3_finalize(stmt);
    if (code != SQLITE_DONE)
        Raise(db_, code);
    return findings;
}

AnsiString TSQLiteConnection::WriteProbe()
{
    if (db_ == nullptr)
        throw ESQLiteError(SQLITE_MISUSE, "Not connected");
    // A memory copy can always be written, so it answers "", which here means writable.
    if (memoryCopy_)
        return "";
    if (sqlite3_db_readonly(db_, "main") == 1)
        return Utf8ToAnsi(sqlite3_errstr(SQLITE_READONLY));
    // A table made and dropped again: the first page changes, so the journal
    // has to be made and written, as for any real write.
    // A store another program holds locked is not for that unwritable.
    AnsiString reason;
    // Only the first error that counts as unwritable is kept. A busy or locked store therefore
    // answers "".
    const auto note = [&reason](const ESQLiteError& error) {
        if (reason.empty() && error.Unwritable())
            reason = error.Message();
    };
    try {
        // begin immediate takes the write lock at once, so a file that cannot be locked for
        // writing fails here.
        ExecSQL("begin immediate");
        try {
            ExecSQL("create table mg_write_probe (x)");
        } catch (const ESQLiteError& error) {
            note(error);
        }
        // Rolls back only while the transaction is still open, so the probe table is never
        // committed.
        if (sqlite3_get_autocommit(db_) == 0)
            ExecSQL("rollback");
    } catch (const ESQLiteError& error) {
        note(error);
    }
    return reason;
}

void TSQLiteConnection::Disconnect()
{
    // sqlite3_close_v2 keeps the handle alive until every statement on it is finalized. A command
    // still holding a statement prepares it again on the next handle.
    if (db_ != nullptr)
        sqlite3_close_v2(db_);
    db_ = nullptr;
    connected_ = false;
}

void TSQLiteConnection::ExecSQL(const AnsiString& sql)
{
    if (db_ == nullptr)
        throw ESQLiteError(SQLITE_MISUSE, "Not connected");
    char* error = nullptr;
    // Each text goes through the dialect rewrite and ANSI to UTF-8 conversion. sqlite3_exec runs
    // every statement in the text, unlike a command.
    const int code = sqlite3_exec(db_, AnsiToUtf8(TranslateLocalSql(sql)).c_str(), nullptr, nullptr, &error);
    if (code != SQLITE_OK) {
        // The message that sqlite3_exec hands back has to be freed with sqlite3_free.
        const AnsiString reason = Utf8ToAnsi(error != nullptr ? error : sqlite3_errstr(code));
        sqlite3_free(error);
        throw ESQLiteError(code, reason);
    }
}

void TSQLiteConnection::StartTransaction()
{
    // A plain begin is deferred: no lock is taken until the first read or write.
    ExecSQL("begin");
}

void TSQLiteConnection::Commit()
{
    ExecSQL("commit");
}

void TSQLiteConnection::Rollback()
{
    ExecSQL("rollback");
}

// --- Command ------------------------------------------------------------------------------
TSQLiteCommand::~TSQLiteCommand()
{
    TSQLiteCommand::Unprepare();
}

sqlite3* TSQLiteCommand::Db() const
{
    // A connection of another type, or one that is closed, raises "Not connected".
    auto* connection = dynamic_cast<TSQLiteConnection*>(connection_);
    if (connection == nullptr || connection->Handle() == nullptr)
        throw ESQLiteError(SQLITE_MISUSE, "Not connected");
    return connection->Handle();
}

void TSQLiteCommand::Fail(int code) const
{
    Raise(Db(), code);
}

void TSQLiteCommand::SetSQL(const AnsiString& value)
{
    // Changed text drops the prepared statement; the same text keeps it.
    if (value != sql_)
        Unprepare();
    TCRCommand::SetSQL(value);
}

void TSQLiteCommand::Prepare()
{
    sqlite3* db = Db();
    if (stmt_ != nullptr) {
        // The same handle means the statement is already prepared, so the call does nothing.
        if (sqlite3_db_handle(stmt_) == db)
            return;
        // Prepared on a connection since closed (a closed query keeps its
        // statement): prepared again on the one open now.
        Unprepare();
    }
    const std::string text = AnsiToUtf8(TranslateLocalSql(sql_));
    const char* tail = nullptr;
    // The length is passed in, and tail is left pointing just past the first statement.
    const int code = sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()), &stmt_, &tail);
    if (code != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        Raise(db, code);
    }
    // Text holding only blanks or comments prepares without error but gives no statement.
    if (stmt_ == nullptr)
        throw ESQLiteError(SQLITE_MISUSE, "Empty statement");
    // One statement per command: only blanks and semicolons may follow.
    for (const char* rest = tail; rest != nullptr && *rest != '\0'; ++rest) {
        // "select 1;; " is accepted, but "select 1; select 2" and "select 1; -- note" are refused.
        if (*rest != ';' && std::strchr(" \t\r\n", *rest) == nullptr) {
            Unprepare();
            throw ESQLiteError(SQLITE_MISUSE, "Only one statement can be run at a time");
        }
    }
    cursorState_ = csPrepared;
}

void TSQLiteCommand::Unprepare()
{
    if (stmt_ != nullptr)
        sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    hasRow_ = false;
    cursorState_ = csInactive;
}

int TSQLiteCommand::ColumnCount() const
{
    return stmt_ != nullptr ? sqlite3_column_count(stmt_) : 0;
}

void TSQLiteCommand::Bind()
{
    // Old values are cleared, so a marker that no parameter matches binds NULL instead of an
    // earlier value.
    sqlite3_clear_bindings(stmt_);
    for (int i = 0; i < params_.Count(); ++i) {
        TParamDesc* param = params_.GetItems(i);
        // A named marker binds by name; the components hand over "?" markers,
        // which bind in order.
        const AnsiString name = ":" + param->GetName();
        // The name is tried first, so a parameter named "desc" binds ":desc".
        int index = sqlite3_bind_parameter_index(stmt_, name.c_str());
        // Otherwise parameter i binds marker i + 1, but only when that marker has no name. In "a =
        // ? and b = ?" the two parameters bind 1 and 2.
        if (index == 0 && i < sqlite3_bind_parameter_count(stmt_) &&
            sqlite3_bind_parameter_name(stmt_, i + 1) == nullptr)
            index = i + 1;
        // A parameter that matches no marker is skipped without error.
        if (index == 0)
            continue;
        Variant value = param->GetValue();
        if (value.VarType() == varByRef) {
            // Memo and blob parameters hold their value in a shared blob.
            auto* blob = dynamic_cast<TBlob*>(param->GetObject());
            value = blob != nullptr ? Variant(blob->GetAsString()) : Variant::Null();
        }
        int code = SQLITE_OK;
        // A parameter flagged null binds NULL whatever its value.
        switch (param->GetNull() ? varNull : value.VarType() & varTypeMask) {
        case varEmpty:
        case varNull: code = sqlite3_bind_null(stmt_, index); break;
        // Booleans are stored as 0 and 1.
        case varBoolean: code = sqlite3_bind_int(stmt_, index, value.AsBoolean() ? 1 : 0); break;
        case varSmallint:
        case varInteger:
        case varShortInt:
        case varByte:
        case varWord:
        case varLongWord:
        case varInt64:
        case varUInt64: code = sqlite3_bind_int64(stmt_, index, value.AsInt64()); break;
        case varSingle:
        case varDouble:
        case varCurrency:
        case varDate:
            // Dates are bound as doubles, which is the form ColumnValue reads back for dcDateTime.
            code = sqlite3_bind_double(stmt_, index, value.VarType() == varDate ? value.AsDate() : value.AsDouble());
            break;
        default:
            // Byte arrays are bound as blobs and anything else as UTF-8 text. SQLITE_TRANSIENT
            // makes SQLite keep its own copy, so the local buffers may go.
            if ((value.VarType() & varArray) != 0) {
                const std::vector<uint8_t>& bytes = value.Bytes();
                code = sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            } else {
                const std::string text = AnsiToUtf8(value.AsString());
                code = sqlite3_bind_text(stmt_, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
            break;
        }
        if (code != SQLITE_OK)
            Fail(code);
    }
}

void TSQLiteCommand::Step()
{
    const int code = sqlite3_step(stmt_);
    if (code == SQLITE_ROW) {
        hasRow_ = true;
        return;
    }
    hasRow_ = false;
    if (code != SQLITE_DONE) {
        sqlite3* db = Db();
        // The handle is read and the statement reset before raising, so the statement can be run
        // again.
        sqlite3_reset(stmt_);
        Raise(db, code);
    }
}

void TSQLiteCommand::Execute(int32_t)
{
    Prepare();
    // The reset lets a statement that ran before start over; Bind then sets fresh values.
    sqlite3_reset(stmt_);
    Bind();
    executing_ = true;
    try {
        // After the first step a query stands on its first row, which Fetch reads first.
        Step();
        // A statement without rows runs to its end at once.
        while (hasRow_ && sqlite3_column_count(stmt_) == 0)
            Step();
    } catch (...) {
        executing_ = false;
        throw;
    }
    executing_ = false;
    // The change count applies only to statements without columns; a query always reports 0.
    RowsAffected = sqlite3_column_count(stmt_) == 0 ? sqlite3_changes(Db()) : 0;
    cursorState_ = csExecuted;
    if (AfterExecute)
        AfterExecute(true);
}

bool TSQLiteCommand::SetProp(int prop, const Variant& value)
{
    // The parameter-check property is accepted without being passed on, so setting it has no
    // effect here.
    if (prop == prParamCheck)
        return true;
    return TCRCommand::SetProp(prop, value);
}

bool TSQLiteCommand::GetProp(int prop, Variant& value)
{
    if (prop == prRowsAffected) {
        value = Variant(RowsAffected);
        return true;
    }
    return TCRCommand::GetProp(prop, value);
}

// --- Record set ---------------------------------------------------------------------------
TSQLiteRecordSet::~TSQLiteRecordSet()
{
    Close();
}

void TSQLiteRecordSet::ExecCommand()
{
    TCRRecordSet::ExecCommand();
    // Decided by the statement's columns, not its rows: a select with no rows is still a cursor.
    CommandType = Command().ColumnCount() > 0 ? ctCursor : ctStatement;
}

void TSQLiteRecordSet::InternalInitFields()
{
    TSQLiteCommand& command = Command();
    sqlite3_stmt* stmt = command.Statement();
    if (stmt == nullptr)
        return;
    for (int column = 0; column < command.ColumnCount(); ++column) {
        uint16_t type = dcUnknown;
        uint16_t size = 0;
        // The declared type comes first, upper-cased so that "varchar(10)" matches. Only a missing
        // or unknown declaration falls back to the first row's storage class.
        TypeFromDeclaration(UpperCaseAscii(sqlite3_column_decltype(stmt, column)), type, size);
        if (type == dcUnknown)
            TypeFromValue(command.HasRow() ? sqlite3_column_type(stmt, column) : SQLITE_NULL, type, size);
        auto* field = new TFieldDesc;
        field->Name = Utf8ToAnsi(sqlite3_column_name(stmt, column));
        field->ActualName = field->Name;
        field->DataType = type;
        field->Size = size;
        field->Length = type == dcString ? static_cast<uint16_t>(size - 1) : 0;
        Fields().Add(field);
    }
    // Keys are marked after every field is added, since MarkKeyColumns indexes the fields by
    // column.
    MarkKeyColumns(sqlite3_db_handle(stmt), stmt, Fields());
}

void TSQLiteRecordSet::InternalClose()
{
    CommandType = ctUnknown;
    // The reset releases locks held by a query not read to its end. The statement itself is kept,
    // and Prepare reuses it.
    if (GetCommand()->GetPrepared())
        sqlite3_reset(Command().Statement());
    Command().SetCursorState(csInactive);
}

bool TSQLiteRecordSet::Fetch(bool)
{
    TSQLiteCommand& command = Command();
    // Fetches nothing for a statement without rows or once the rows are used up.
    if (CommandType != ctCursor || !command.HasRow())
        return false;
    bool cancel = false;
    if (OnFetch)
        OnFetch(true, cancel);
    if (cancel)
        return false;
    // A FetchRows below 1 counts as 1.
    const int rows = std::max<int32_t>(FetchRows, 1);
    const TBlockHandle block = BlockManager().AllocBlock(static_cast<uint16_t>(std::min(rows, 65535)));
    int used = 0;
    try {
        while (used < rows && command.HasRow()) {
            void* record = BlockManager().GetRecordPtr(BlockManager().ItemOf(block, used));
            InitRecord(record);
            CreateComplexFields(record, true);
            ++used;
            for (int column = 0; column < Fields().Count(); ++column) {
                const TFieldDesc* field = Fields()[column];
                // NULL columns are left as InitRecord set them, so they read as null.
                if (sqlite3_column_type(command.Statement(), column) != SQLITE_NULL)
                    PutFieldAsVariant(column + 1, record, ColumnValue(command.Statement(), column, field->DataType));
            }
            // Moves to the next row; an error from the step leaves through the catch below.
            command.Step();
        }
    } catch (...) {
        // The records filled before the failure are linked in, just as on the normal path.
        LinkBlockItems(block, used);
        throw;
    }
    LinkBlockItems(block, used);
    if (OnFetch)
        OnFetch(false, cancel);
    // Answers true when at least one row was read.
    return used > 0;
}
