// MyAccess: the MySQL components that forms and data modules use, over the
// dataset engine's components and the driver classes of MyClasses:
// TMyConnection (login values, options, the choice of client API, pooling,
// Ping, ExecSQL and catalogue lists) and TMyCommand (SQL that returns no
// rows, with the last insert id).
//
// Contents
//   1. TMyConnectionOptions
//   2. TMyConnection
//   3. TMyCommand
//   4. TMyDataSetOptions, TCustomMyDataSet, TMyQuery, TMyUpdateSQL
//   5. TMyTable and TMyStoredProc
//   6. Free functions
//
// Ownership: a connection owns its options, its internal command and (unless
// a pool lent it) its driver connection; a command owns its driver command;
// a dataset owns its MySQL options and a table its index definitions.
#pragma once

#include "data/engine/DBAccess.h"
#include "data/mysql/MyClasses.h"

#include "platform/db/FieldDefs.h"

#include <functional>

class TCustomMyDataSet;
class TMyConnection;
class TMyCommand;
class TMySQLAPI;

// =============================================================================
// 1. TMyConnectionOptions
// =============================================================================

class TMyConnectionOptions : public TDAConnectionOptions {
    MG_CLASS(TMyConnectionOptions, TDAConnectionOptions)

    explicit TMyConnectionOptions(TMyConnection* owner = nullptr);

    [[nodiscard]] bool Compress() const { return compress_; }
    [[nodiscard]] TMyProtocol Protocol() const { return protocol_; }
    [[nodiscard]] bool Embedded() const { return embedded_; }
    [[nodiscard]] bool Direct() const { return direct_; }
    [[nodiscard]] TDANumericType NumericType() const { return numericType_; }
    // Each refuses an open connection outside design mode ("Cannot perform
    // this operation on an open connection"), then stores and passes the
    // value to the driver connection.
    void SetCompress(bool value);
    void SetProtocol(TMyProtocol value);
    void SetNumericType(TDANumericType value);
    void SetEmbedded(bool value);
    void SetDirect(bool value);
    // Hands the chosen client API object to the owner's driver connection.
    void SetAPI();
    // The client API object these options choose.
    [[nodiscard]] TMySQLAPI* API() const;

protected:
    // Copies Compress and Protocol (not Embedded, Direct or NumericType).
    void AssignTo(TPersistent* dest) override;

private:
    // Refuses an open owner (CheckInactive); the owner's driver connection.
    TMySQLConnection* CheckedDriver();

    TMyConnection* myOwner_;
    bool compress_ = false;
    TMyProtocol protocol_ = mpDefault;
    bool embedded_ = false;
    bool direct_ = true;
    TDANumericType numericType_ = ntFloat;
};

// =============================================================================
// 2. TMyConnection
// =============================================================================

// Every link asks the server for found rows (CLIENT_FOUND_ROWS, see
// TMySQLConnection::Connect): the rows an UPDATE affected, as a query's
// RowsAffected gives them, are the rows its condition matched, whether or
// not their values changed. The count comes in the server's reply itself,
// so it does not depend on the language the server words its notes in;
// the program's saves held to a loaded row rely on it.
class TMyConnection : public TCustomDAConnection {
    MG_CLASS(TMyConnection, TCustomDAConnection)

    explicit TMyConnection(TComponent* owner);
    ~TMyConnection() override;
    static void Publish(TPublisher<TMyConnection>& p);

    [[nodiscard]] const AnsiString& Database() const { return database_; }
    // A different name (case-sensitive) is stored and, on an open link,
    // selected at once; the connection stays open.
    void SetDatabase(const AnsiString& value);
    [[nodiscard]] int32_t Port() const { return port_; }
    void SetPort(int32_t value);
    [[nodiscard]] int32_t ConnectionTimeout() const { return connectionTimeout_; }
    void SetConnectionTimeout(int32_t value);
    [[nodiscard]] TMyIsolationLevel IsolationLevel() const { return isolationLevel_; }
    void SetIsolationLevel(TMyIsolationLevel value);
    [[nodiscard]] TMyConnectionOptions* Options() const { return myOptions_; }
    void SetOptions(TMyConnectionOptions* value);
    [[nodiscard]] bool Embedded() const { return myOptions_->Embedded(); }
    void SetEmbedded(bool value) { myOptions_->SetEmbedded(value); }

    // The driver connection, typed; none before the first connect.
    [[nodiscard]] TMySQLConnection* IMyConnection() const { return iMyConnection_; }

    // Connects, then pings the server with ConnectionTimeout; 0 when it
    // answered. A broken link's error reaches the caller.
    int32_t Ping();
    // No values: sends the text at once as one query (":" means nothing).
    // With values: through the internal command, surplus values ignored and
    // missing ones Null. The result is always Null.
    Variant ExecSQL(const AnsiString& text, const std::vector<Variant>& params) override;
    [[nodiscard]] AnsiString GetCharset();
    [[nodiscard]] AnsiString GetServerVersion();
    // "4.1.3 Direct" with the default options, without connecting.
    [[nodiscard]] AnsiString GetClientVersion();
    [[nodiscard]] int32_t GetThreadId();
    [[nodiscard]] AnsiString GetExecuteInfo();
    void GetTableNames(TStrings& list) override;
    void GetDatabaseNames(TStrings& list) override;
    // The procedures and functions of the connection's database (servers
    // of version 5 and later).
    void GetStoredProcNames(TStrings& list) override;

    [[nodiscard]] TCRCommand* CreateICommand() override;
    [[nodiscard]] TCRRecordSet* CreateIRecordSet() override;
    [[nodiscard]] TCustomDASQL* CreateSQL() override;
    [[nodiscard]] TCustomDADataSet* CreateDataSet() override;
    [[nodiscard]] TClass SQLMonitorClass() override;

    // A new driver connection with this component's values (or one from the
    // pool); the caller owns it.
    [[nodiscard]] TMySQLConnection* GetMySQLConnection();
    // Back to its pool, or freed.
    void ReturnMySQLConnection(TMySQLConnection* connection);

    // Refuses changes of an open connection outside design mode.
    void CheckInactive();

protected:
    void DoConnect() override;
    // Only a host's dialog class (DefConnectDialogClassProc); none by default.
    [[nodiscard]] TCustomConnectDialog* CreateConnectDialog() override;
    void CreateIConnection() override;
    void SetIConnection(TCRConnection* connection) override;
    [[nodiscard]] bool CommitOnDisconnect() override { return false; }
    [[nodiscard]] bool NeedPrompt() override { return LoginPrompt(); }
    // Codes 2013 (lost during a query) and 2006 (server gone) are fatal.
    [[nodiscard]] bool IsFatalError(const EDAError& e) override;

private:
    // Runs a catalogue query on the driver connection; the first (or the
    // given) column of each row goes to the list.
    void FillList(const AnsiString& sql, TStrings& list, int column);

    AnsiString database_;
    int32_t port_ = 3306;
    int32_t connectionTimeout_ = 15;
    TMyIsolationLevel isolationLevel_ = ilReadCommitted;
    TMyConnectionOptions* myOptions_;
    TMySQLConnection* iMyConnection_ = nullptr;
    TMyCommand* command_ = nullptr;
};

// Set by a host that offers a login dialog of its own; nothing sets it here.
extern std::function<TClass()> DefConnectDialogClassProc;

// =============================================================================
// 3. TMyCommand
// =============================================================================

class TMyCommand : public TCustomDASQL {
    MG_CLASS(TMyCommand, TCustomDASQL)

    explicit TMyCommand(TComponent* owner);
    static void Publish(TPublisher<TMyCommand>& p);
    void SetMyConnection(TMyConnection* value) { SetConnection(value); }

    [[nodiscard]] TMyConnection* Connection() const { return dynamic_cast<TMyConnection*>(TCustomDASQL::Connection()); }
    [[nodiscard]] int32_t CommandTimeout() const { return commandTimeout_; }
    void SetCommandTimeout(int32_t value);
    // The id the last INSERT generated (0 when it generated none).
    [[nodiscard]] int64_t InsertId() const { return insertId_; }
    [[nodiscard]] TMySQLCommand* IMyCommand() const { return dynamic_cast<TMySQLCommand*>(ICommand()); }

    void Execute(int32_t iters) override;
    using TCustomDASQL::Execute;
    void AssembleSQL() override;
    // Refused with the direct protocol and with clients older than 4.1.
    void Prepare();

protected:
    void AssignTo(TPersistent* dest) override;
    [[nodiscard]] std::unique_ptr<TParser> CreateParser(const AnsiString& text) override;
    void CreateICommand() override;

private:
    int32_t commandTimeout_ = 0;
    int64_t insertId_ = 0;
};

// =============================================================================
// 4. TMyDataSetOptions, TCustomMyDataSet, TMyQuery, TMyUpdateSQL
// =============================================================================

// The MySQL options of a dataset (the engine's own stay in Options()).
class TMyDataSetOptions : public TPersistent {
    MG_CLASS(TMyDataSetOptions, TPersistent)

    explicit TMyDataSetOptions(TCustomMyDataSet* owner = nullptr) : owner_(owner) {}

    // Fields outside the updating table, and auto-increment fields, are
    // read-only.
    bool SetFieldsReadOnly = false;
    // A refresh runs the whole query again; key detection uses every field.
    bool FullRefresh = false;
    // UPDATE and DELETE compare every field, not only the keys.
    bool CheckRowVersion = false;
    [[nodiscard]] bool FieldsAsString() const { return fieldsAsString_; }
    [[nodiscard]] bool NullForZeroDate() const { return nullForZeroDate_; }
    [[nodiscard]] bool EnableBoolean() const { return enableBoolean_; }
    // Only while the dataset is closed; passed to the record set.
    void SetFieldsAsString(bool value);
    void SetNullForZeroDate(bool value);
    void SetEnableBoolean(bool value);

protected:
    void AssignTo(TPersistent* dest) override;

private:
    // Sets an option the record set keeps as property `prop`; only while the
    // dataset is closed. `reshapesFields`: the option changes the field defs.
    void SetRecordSetOption(bool& field, int prop, bool value, bool reshapesFields);

    TCustomMyDataSet* owner_;
    bool fieldsAsString_ = false;
    bool nullForZeroDate_ = true;
    bool enableBoolean_ = true;
};

using TMyUpdateExecuteEvent = TUpdateExecuteEvent;
enum TLockType { ltRead, ltReadLocal, ltWrite, ltWriteLowPriority };
enum TLockRecordType { lrImmediately, lrDelayed };

// The MySQL dataset: backquoted names, the statements that write an edited
// row back and read it again, locks, the row count, keys from the column
// flags, and the last insert id.
class TCustomMyDataSet : public TCustomDADataSet {
    MG_CLASS(TCustomMyDataSet, TCustomDADataSet)

    explicit TCustomMyDataSet(TComponent* owner);
    ~TCustomMyDataSet() override;

    [[nodiscard]] TMyConnection* Connection() const
    {
        return dynamic_cast<TMyConnection*>(TCustomDADataSet::Connection());
    }
    [[nodiscard]] TMyDataSetOptions* MyOptions() const { return myOptions_; }
    [[nodiscard]] TMySQLRecordset* IMyRecordSet() const { return dynamic_cast<TMySQLRecordset*>(IRecordSet()); }

    [[nodiscard]] int32_t CommandTimeout() const { return commandTimeout_; }
    void SetCommandTimeout(int32_t value);
    // The id the last INSERT generated, read after Execute.
    [[nodiscard]] int64_t InsertId() const { return insertId_; }
    [[nodiscard]] const AnsiString& UpdatingTable() const { return updatingTable_; }
    // "Wrong UpdatingTable value - table %s is unknown" for a table the
    // open result does not know.
    void SetUpdatingTable(const AnsiString& value);

    void Execute() override;
    void Prepare() override;
    [[nodiscard]] AnsiString QuoteName(const AnsiString& name) override;
    [[nodiscard]] AnsiString PSGetTableName() override;
    [[nodiscard]] AnsiString PSGetQuoteChar() override { return "`"; }
    // The platform's key fields, else those of the server's column flags
    // (a closed dataset opens briefly for them).
    [[nodiscard]] AnsiString PSGetKeyFields() override;

    // "LOCK TABLES <updating table> READ|READ LOCAL|WRITE|LOW_PRIORITY WRITE".
    void LockTable(TLockType lockType);
    void UnLockTable();
    // Locks the current row inside a transaction (FOR UPDATE or LOCK IN
    // SHARE MODE).
    void Lock(TLockRecordType lockType = lrImmediately);

    // The statement of a kind for the updating table (empty without one).
    [[nodiscard]] virtual AnsiString GenerateSQL(TStatementType statementType, bool modifiedFieldsOnly);
    // The keys and writable fields of the updating table.
    void GetKeyAndDataFieldsEx(std::vector<TField*>& keyFields, std::vector<TField*>& dataFields,
                               bool forceUseAllKeyFields);

    [[nodiscard]] AnsiString SQLAddWhere(const AnsiString& sql, const AnsiString& condition) override;
    [[nodiscard]] AnsiString SQLDeleteWhere(const AnsiString& sql) override;
    [[nodiscard]] AnsiString SQLSetOrderBy(const AnsiString& sql, const AnsiString& fields) override;
    [[nodiscard]] AnsiString SQLGetOrderBy(const AnsiString& sql) override;
    // The row count statement of a query (see GetRecCount).
    [[nodiscard]] AnsiString RecCountSQL();

protected:
    void CreateIRecordSet() override;
    void SetIRecordSet(TData* value) override;
    [[nodiscard]] std::unique_ptr<TParser> CreateParser(const AnsiString& text) override;
    void OpenCursor(bool infoQuery = false) override;
    void InternalOpen() override;
    void InternalClose() override;
    void InternalExecute() override;
    // With roBeforeEdit the row is read again from the server first.
    void InternalBeforeEdit() override;
    [[nodiscard]] bool GetCanModify() override;
    [[nodiscard]] int32_t GetRecCount() override;
    [[nodiscard]] AnsiString GetInsertSQL() override;
    [[nodiscard]] AnsiString GetDeleteSQL() override;
    [[nodiscard]] AnsiString GetUpdateSQL() override;
    [[nodiscard]] AnsiString GetRefreshSQL() override;
    void GetKeyAndDataFields(std::vector<TField*>& keyFields, std::vector<TField*>& dataFields) override;
    void GetIdentityField() override;
    void CheckUpdateQuery() override;
    // The engine's values, then the MySQL options and the command time-out.
    void AssignTo(TPersistent* dest) override;
    using TCustomDADataSet::GetFieldType;
    [[nodiscard]] TFieldType GetFieldType(uint16_t dataType) override;
    void SetNumberRange(TField* field, const TFieldDesc& fieldDesc) override;

    // The table of the statements a dataset writes itself (a table
    // component names it; a query's comes from its result).
    friend class TMyAccessUtils;
    [[nodiscard]] virtual bool IsTableComponent() const { return false; }
    [[nodiscard]] const TSQLObject* UpdatingObject();
    [[nodiscard]] AnsiString GenerateSQLforUpdTable(const TSQLObject& object, const std::vector<TField*>& keyFields,
                                                    const std::vector<TField*>& dataFields,
                                                    TStatementType statementType, bool modifiedFieldsOnly);
    void PerformLockSQL(const AnsiString& text, TStatementTypes types);
    [[nodiscard]] TMySQLFieldDesc* MyFieldDesc(TField* field);

    int32_t updatingIndex_ = -1;
    TSQLObject tableObject_;  // the table component's own object

private:
    [[nodiscard]] bool FieldModified(TField* field);
    // The update object's statement, else the dataset's own list (macros
    // expanded), else the generated one.
    [[nodiscard]] AnsiString PostingSQL(const AnsiString& objectText, const TStringList& own,
                                        TStatementType statementType);
    [[nodiscard]] AnsiString WhereCondition(const std::vector<TField*>& keyFields,
                                            const std::vector<TField*>& dataFields, bool forceUseAll,
                                            bool modifiedFieldsOnly, bool forRefresh, const TSQLObject& object);
    [[nodiscard]] AnsiString ParamName(TField* field);
    void ApplyMyProps();

    TMyDataSetOptions* myOptions_;
    AnsiString updatingTable_;
    AnsiString cachedTableName_;
    TField* identityField_ = nullptr;
    bool hasWritableColumn_ = false;
    int32_t commandTimeout_ = 0;
    int64_t insertId_ = 0;
};

// Access to a MySQL dataset's internals for the other units of the client.
class TMyAccessUtils {
public:
    TMyAccessUtils() = delete;

    static void GetKeyAndDataFields(TCustomMyDataSet* dataSet, std::vector<TField*>& keyFields,
                                    std::vector<TField*>& dataFields, bool forceUseAllKeyFields)
    {
        dataSet->GetKeyAndDataFieldsEx(keyFields, dataFields, forceUseAllKeyFields);
    }
    [[nodiscard]] static AnsiString GenerateSQLforUpdTable(TCustomMyDataSet* dataSet, const TSQLObject& object,
                                                           const std::vector<TField*>& keyFields,
                                                           const std::vector<TField*>& dataFields,
                                                           TStatementType statementType, bool modifiedFieldsOnly)
    {
        return dataSet->GenerateSQLforUpdTable(object, keyFields, dataFields, statementType, modifiedFieldsOnly);
    }
    [[nodiscard]] static TMySQLRecordset* FIRecordSet(TCustomMyDataSet* dataSet) { return dataSet->IMyRecordSet(); }
    [[nodiscard]] static TMySQLCommand* FICommand(TCustomMyDataSet* dataSet)
    {
        return dataSet->IMyRecordSet() ? &dataSet->IMyRecordSet()->Command() : nullptr;
    }
    [[nodiscard]] static TMySQLCommand* FICommand(TMyCommand* command);
    [[nodiscard]] static int SQLObjectsCount(TCustomMyDataSet* dataSet)
    {
        return dataSet->IMyRecordSet() ? static_cast<int>(dataSet->IMyRecordSet()->SQLObjects().size()) : 0;
    }
    [[nodiscard]] static const TSQLObject& SQLObjects(TCustomMyDataSet* dataSet, int index)
    {
        return dataSet->IMyRecordSet()->SQLObjects().at(static_cast<size_t>(index));
    }
    [[nodiscard]] static const AnsiString& UpdatingTable(TCustomMyDataSet* dataSet) { return dataSet->UpdatingTable(); }
    static void SetUpdatingTable(TCustomMyDataSet* dataSet, const AnsiString& value)
    {
        dataSet->SetUpdatingTable(value);
    }
};

class TMyQuery : public TCustomMyDataSet {
    MG_CLASS(TMyQuery, TCustomMyDataSet)

    explicit TMyQuery(TComponent* owner) : TCustomMyDataSet(owner) {}
    static void Publish(TPublisher<TMyQuery>& p);

    // Typed for publishing.
    void SetMyConnection(TMyConnection* value) { SetConnection(value); }
};

// The engine's update-SQL component for MySQL datasets.
class TMyUpdateSQL : public TCustomDAUpdateSQL {
    MG_CLASS(TMyUpdateSQL, TCustomDAUpdateSQL)

    explicit TMyUpdateSQL(TComponent* owner) : TCustomDAUpdateSQL(owner) {}
};

// =============================================================================
// 5. TMyTable and TMyStoredProc
// =============================================================================

// One table, optionally sorted and limited: "SELECT * FROM name [ORDER BY
// ...] [LIMIT offset, limit]".
class TCustomMyTable : public TCustomMyDataSet {
    MG_CLASS(TCustomMyTable, TCustomMyDataSet)

    explicit TCustomMyTable(TComponent* owner);
    ~TCustomMyTable() override;

    [[nodiscard]] const AnsiString& TableName() const { return tableName_; }
    // Closes; the name is stored trimmed and unquoted; the SQL is made again.
    void SetTableName(const AnsiString& value);
    [[nodiscard]] const AnsiString& OrderFields() const { return orderFields_; }
    void SetOrderFields(const AnsiString& value);
    [[nodiscard]] int32_t Limit() const { return limit_; }
    void SetLimit(int32_t value);
    [[nodiscard]] int32_t Offset() const { return offset_; }
    void SetOffset(int32_t value);
    // The indexes of the table, read with SHOW INDEX while connected.
    [[nodiscard]] TIndexDefs* GetIndexDefs();

    // "TableName must be defined." without a name; an empty SQL becomes the
    // table's SELECT.
    void PrepareSQL();
    void Execute() override;
    // "TRUNCATE TABLE" with the quoted name, through the connection.
    void EmptyTable();
    [[nodiscard]] AnsiString PSGetTableName() override { return tableName_; }
    void PSSetCommandText(const AnsiString& text) override;
    // Parameters of another number make the SQL anew with a condition
    // "name = :name" for each of them.
    void PSSetParams(TParams* params) override;
    [[nodiscard]] AnsiString GenerateSQL(TStatementType statementType, bool modifiedFieldsOnly) override;

protected:
    [[nodiscard]] bool IsTableComponent() const override { return true; }
    // The dataset's values, then the order, the table and the master link.
    void AssignTo(TPersistent* dest) override;
    void OpenCursor(bool infoQuery = false) override;

private:
    void UpdateIndexDefs();

    AnsiString tableName_;
    AnsiString orderFields_;
    int32_t limit_ = -1;
    int32_t offset_ = 0;
    TIndexDefs* indexDefs_;
};

class TMyTable : public TCustomMyTable {
    MG_CLASS(TMyTable, TCustomMyTable)

    explicit TMyTable(TComponent* owner) : TCustomMyTable(owner) {}
    static void Publish(TPublisher<TMyTable>& p);
    void SetMyConnection(TMyConnection* value) { SetConnection(value); }
};

// Calls a stored procedure or function: its parameters are read from the
// server's catalogue; a function's result is the first parameter.
class TCustomMyStoredProc : public TCustomMyDataSet {
    MG_CLASS(TCustomMyStoredProc, TCustomMyDataSet)

    explicit TCustomMyStoredProc(TComponent* owner);

    [[nodiscard]] const AnsiString& StoredProcName() const { return storedProcName_; }
    void SetStoredProcName(const AnsiString& value);
    // "StoredProcName must be defined." without a name; an empty SQL becomes
    // the routine's CALL or SELECT with its parameters.
    void PrepareSQL();
    void Execute() override;
    void ExecProc() { Execute(); }
    // PrepareSQL, then the dataset's (refused with the direct protocol).
    void Prepare() override;
    void PSSetCommandText(const AnsiString& text) override;

protected:
    void CreateIRecordSet() override;
    void OpenCursor(bool infoQuery = false) override;
    // The dataset's values, the routine's name, then the values of the
    // parameters the target has by the same name and type.
    void AssignTo(TPersistent* dest) override;

private:
    AnsiString storedProcName_;
};

class TMyStoredProc : public TCustomMyStoredProc {
    MG_CLASS(TMyStoredProc, TCustomMyStoredProc)

    explicit TMyStoredProc(TComponent* owner) : TCustomMyStoredProc(owner) {}
    static void Publish(TPublisher<TMyStoredProc>& p);
    void SetMyConnection(TMyConnection* value) { SetConnection(value); }
};

// Fills `params` from the catalogue description of routine `name` and
// answers its call statement in `sql`.
void CreateProcCall(TMyConnection* connection, TDAParams* params, const AnsiString& name, AnsiString& sql);

// =============================================================================
// 6. Free functions
// =============================================================================

void GetDatabasesList(TMyConnection* connection, TStrings& list);
void GetTablesList(TMyConnection* connection, TStrings& list);
// The names, each quoted where needed, joined by ", ".
[[nodiscard]] AnsiString TableNamesFromList(const TStrings& list);
// The names of a ","- or ";"-separated text, trimmed and unquoted.
void TableNamesToList(const AnsiString& text, TStrings& list);
// The driver command of a command component (for the monitor and tools).
[[nodiscard]] TMySQLCommand* MyCommandOf(TMyCommand* command);

// Registers the components for form streaming (counted: each init needs its
// shutdown); the shutdown also clears the MySQL connection pools.
void MyAccessInit();
void MyAccessShutdown();
