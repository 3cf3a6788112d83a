// DBAccess: the engine's connection component and what goes with it: the
// engine error class EDAError, the connection and pooling options, and the
// unit globals (the macro character, the cursor hook).
//
// TCustomDAConnection does not talk to a server itself. A driver-specific
// descendant makes the driver connection (TCRConnection); this component
// hands it the login values, connects it, runs the user-level transaction and
// decides what a server error means: report it, disconnect, or let the
// driver connection reconnect its link.
//
// Ownership: the component owns its options and, unless it was lent by a
// pool, its driver connection. Clients (datasets) are not owned.
#pragma once

#include "data/engine/Macros.h"
#include "data/engine/MemDS.h"
#include "platform/classes/Set.h"
#include "platform/db/CustomConnection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Params.h"
#include "platform/rtl/Variant.h"

#include <functional>

class TBlob;
class TCRCommand;
class TCRConnection;
class TCRRecordSet;
class TCustomConnectDialog;
class TCustomDADataSet;
class TCustomDASQL;
class TCustomDAUpdateSQL;
class TParser;
class TWin32Timer;
class TStringList;
class TSharedObject;
class TStrings;

// --- Errors ----------------------------------------------------------------------------

// A server or driver error with the server's error code. Driver error
// classes derive from it.
class EDAError : public EDatabaseError {
public:
    EDAError(int32_t errorCode, const AnsiString& message) : EDatabaseError(message), errorCode_(errorCode) {}
    [[nodiscard]] int32_t ErrorCode() const { return errorCode_; }

private:
    int32_t errorCode_;
};

class TCustomDAConnection;

using TDAConnectionErrorEvent = TDelegate<void(TObject* Sender, const EDAError& E, bool& Fail)>;

// --- Unit globals ----------------------------------------------------------------------

extern bool ChangeCursor;
// The prefix of macros in SQL texts.
extern char MacroChar;
// Set by a host that shows a wait cursor; nothing here sets it.
extern std::function<void(int32_t)> SetCursorProc;
// Calls SetCursorProc when a host set it; does nothing otherwise.
void SetCursor(int32_t value);

// --- Options ---------------------------------------------------------------------------

class TDAConnectionOptions : public TPersistent {
    MG_CLASS(TDAConnectionOptions, TPersistent)

    explicit TDAConnectionOptions(TCustomDAConnection* owner = nullptr) : owner_(owner) {}

    // Whether a connection stored as connected reconnects when loaded.
    bool KeepDesignConnected = true;
    [[nodiscard]] TCustomDAConnection* Owner() const { return owner_; }

protected:
    void AssignTo(TPersistent* dest) override;

private:
    TCustomDAConnection* owner_;
};

class TPoolingOptions : public TPersistent {
    MG_CLASS(TPoolingOptions, TPersistent)

    int32_t MaxPoolSize = 100;
    int32_t MinPoolSize = 0;
    // Milliseconds; 0 = unlimited.
    int32_t ConnectionLifetime = 0;

protected:
    void AssignTo(TPersistent* dest) override;
};

// --- Connection component --------------------------------------------------------------

class TCustomDAConnection : public TCustomConnection {
    MG_CLASS(TCustomDAConnection, TCustomConnection)

    explicit TCustomDAConnection(TComponent* owner);
    ~TCustomDAConnection() override;

    void Connect() { SetConnected(true); }
    void Disconnect() { SetConnected(false); }
    void SetConnected(bool value) override;

    [[nodiscard]] const AnsiString& Username() const { return username_; }
    [[nodiscard]] const AnsiString& Password() const { return password_; }
    [[nodiscard]] const AnsiString& Server() const { return server_; }
    // A different value (case-sensitive) disconnects first; the same value
    // does nothing.
    void SetUsername(const AnsiString& value);
    void SetPassword(const AnsiString& value);
    void SetServer(const AnsiString& value);

    [[nodiscard]] bool AutoCommit() const { return autoCommit_; }
    void SetAutoCommit(bool value);
    [[nodiscard]] bool ConvertEOL() const { return convertEOL_; }
    void SetConvertEOL(bool value);
    [[nodiscard]] bool Pooling() const { return pooling_; }
    // A change disconnects and releases the driver connection.
    void SetPooling(bool value);
    [[nodiscard]] TDAConnectionOptions* Options() const { return options_; }
    void SetOptions(TDAConnectionOptions* value) { options_->Assign(value); }
    [[nodiscard]] TPoolingOptions* PoolingOptions() const { return poolingOptions_; }
    void SetPoolingOptions(TPoolingOptions* value) { poolingOptions_->Assign(value); }

    // The login dialog used when a prompt is needed; not owned.
    [[nodiscard]] TCustomConnectDialog* ConnectDialog() const { return connectDialog_; }
    void SetConnectDialog(TCustomConnectDialog* value);
    void Notification(TComponent* component, TOperation operation) override;

    [[nodiscard]] TCRConnection* IConnection() const { return iConnection_; }
    // A new driver command for this connection; the caller owns it.
    [[nodiscard]] virtual TCRCommand* CreateICommand() = 0;
    // A new driver record set for this connection; the caller owns it.
    [[nodiscard]] virtual TCRRecordSet* CreateIRecordSet() = 0;
    // A new command component on this connection, with no owner.
    [[nodiscard]] virtual TCustomDASQL* CreateSQL();
    // A new dataset on this connection, with no owner; drivers answer their
    // own dataset class.
    [[nodiscard]] virtual TCustomDADataSet* CreateDataSet();
    // Datasets are told through the client machinery; command components
    // are kept in their own list as well.
    void RegisterClient(TObject* client, const TConnectChangeEvent& connectEvent = TConnectChangeEvent()) override;
    void UnRegisterClient(TObject* client) override;
    [[nodiscard]] int SQLCount() const { return static_cast<int>(sqls_.size()); }
    [[nodiscard]] TCustomDASQL* SQLs(int index) const { return sqls_[static_cast<size_t>(index)]; }
    // Releases the driver connection: back to its pool, or freed.
    void FreeIConnection();

    // --- Transactions ---------------------------------------------------------------
    virtual void StartTransaction();
    void Commit();
    void Rollback();
    [[nodiscard]] bool InTransaction() { return GetInTransaction(); }
    // Whether the error says the link to the server was lost (the driver's
    // fatal errors): the engine then reconnects, or disconnects.
    [[nodiscard]] bool IsLinkLost(const EDAError& e) { return IsFatalError(e); }
    // Applies the cached updates of every active dataset client in one
    // transaction.
    void ApplyUpdates();

    [[nodiscard]] virtual AnsiString GetConnectString() { return AnsiString(); }
    virtual void SetConnectString(const AnsiString&) {}
    // Runs one statement at once.
    virtual Variant ExecSQL(const AnsiString& text, const std::vector<Variant>& params) = 0;
    virtual void GetTableNames(TStrings& list);
    virtual void GetDatabaseNames(TStrings& list);
    virtual void GetStoredProcNames(TStrings& list);

    TDAConnectionErrorEvent OnError;

    void Loaded() override;

    // The error handler installed into the driver connection.
    virtual void DoError(const Exception& e, bool& fail, bool& reconnect);

protected:
    void AssignTo(TPersistent* dest) override;
    void DoConnect() override;
    void DoDisconnect() override;
    [[nodiscard]] bool GetConnected() override;

    // Makes the driver connection; the base has none.
    virtual void CreateIConnection() { SetIConnection(nullptr); }
    virtual void SetIConnection(TCRConnection* connection);
    [[nodiscard]] virtual bool CommitOnDisconnect() { return true; }

public:
    // The monitor class whose active monitor hears this connection and its
    // commands.
    [[nodiscard]] virtual TClass SQLMonitorClass();

protected:
    [[nodiscard]] virtual bool NeedPrompt();
    [[nodiscard]] virtual bool IsFatalError(const EDAError&) { return false; }
    [[nodiscard]] virtual bool GetInTransaction() { return !transactionMarker_.empty(); }
    [[nodiscard]] virtual TDAConnectionOptions* CreateOptions() { return new TDAConnectionOptions(this); }
    // Runs ConnectDialog, or a temporary dialog of the connection's dialog
    // class; true when the user confirmed and the form connected.
    [[nodiscard]] virtual bool ExecuteConnectDialog();
    // A new dialog of the driver's class, with no owner.
    [[nodiscard]] virtual TCustomConnectDialog* CreateConnectDialog();

    void PerformConnect(bool retry);

    // Detaches every command component and dataset from this connection.
    void ClearRefs();
    void EndTransaction(bool commit);

private:
    friend class TDBAccessUtils;

    std::vector<TCustomDASQL*> sqls_;
    TCustomConnectDialog* connectDialog_ = nullptr;
    AnsiString username_;
    AnsiString server_;
    bool autoCommit_ = true;
    bool inProcessError_ = false;
    bool convertEOL_ = false;
    TDAConnectionOptions* options_ = nullptr;
    TPoolingOptions* poolingOptions_ = nullptr;
    bool pooling_ = false;
    TCRConnection* iConnection_ = nullptr;
    AnsiString password_;
    AnsiString transactionMarker_;
};

// --- Parameters ------------------------------------------------------------------------

// What a parameter assigned from an object holding a large object needs of
// it: its type (ftBlob, ftMemo, ftOraBlob, ftOraClob) and its contents. A
// persistent object that holds one derives from this interface too.
class ILargeObjectSource {
public:
    virtual ~ILargeObjectSource() = default;
    [[nodiscard]] virtual TFieldType DataType() const = 0;
    virtual void SaveToStream(TStream& stream) = 0;
};

// A statement parameter. Blob and memo parameters keep their value in a
// shared TBlob (ParamObject) so that large values are not copied; the
// variant then holds the text "Object" to mark the parameter bound.
class TDAParam : public TParam {
    MG_CLASS(TDAParam, TParam)

    explicit TDAParam(TCollection* collection);
    ~TDAParam() override;
    // DataType is stored unless it is an extended type ("ExtDataType").
    static void Publish(TPublisher<TDAParam>& p);

    // The shared object of a blob kind, or none. The parameter holds one
    // reference.
    [[nodiscard]] TSharedObject* ParamObject() const { return paramObject_; }
    void SetParamObject(TSharedObject* object);

    [[nodiscard]] virtual bool IsObjectDataType(TFieldType type) const { return type == ftBlob || type == ftMemo; }
    [[nodiscard]] bool IsObjectDataType() { return IsObjectDataType(GetDataType()); }
    [[nodiscard]] virtual bool IsBlobDataType(TFieldType type) const { return type == ftBlob || type == ftMemo; }
    [[nodiscard]] bool IsBlobDataType() { return IsBlobDataType(GetDataType()); }

    void SetDataType(TFieldType value) override;
    AnsiString GetAsString() override;
    void SetAsString(const AnsiString& value) override;
    WideString GetAsWideString() override;
    void SetAsWideString(const WideString& value) override;
    void SetAsBlob(const AnsiString& value) override;
    void SetAsMemo(const AnsiString& value) override;
    Variant GetAsVariant() override;
    void SetAsVariant(const Variant& value) override;
    void SetText(const AnsiString& value) override;
    bool GetIsNull() override;
    // A blob kind empties its blob and keeps it.
    void Clear() override;
    void LoadFromStream(TStream& stream, TFieldType blobType) override;

    // The blob, the type becoming blob / memo when it is still unknown.
    [[nodiscard]] virtual TBlob* GetAsBlobRef();
    [[nodiscard]] virtual TBlob* GetAsMemoRef();
    // Shares the caller's blob.
    virtual void SetAsBlobRef(TBlob* blob);
    virtual void SetAsMemoRef(TBlob* blob);
    // The bytes as single-byte text, stored as a blob.
    void SetBlobData(const uint8_t* data, int count);

    // A TDAParam source shares its blob; a large-object source
    // (ILargeObjectSource) of a blob or memo type loads its contents.
    void Assign(TPersistent* source) override;
    // "ExtDataType" for types beyond the platform's field types.
    void DefineProperties(TFiler& filer) override;
    // A string list (not a persistent object here) becomes a memo value.
    void Assign(const TStrings& lines);
    void AssignParam(TParam* param);

protected:
    virtual void CreateObject();
    virtual void FreeObject();

private:
    [[nodiscard]] TBlob* Blob();
    // Shares the caller's blob as the value of a blob kind `type`.
    void ShareBlob(TBlob* blob, TFieldType type);
    // Puts the "Object" marker into the variant: the blob holds the value.
    void MarkBound();

    TSharedObject* paramObject_ = nullptr;
};

class TDAParams : public TParams {
    MG_CLASS(TDAParams, TParams)

    explicit TDAParams(TPersistent* owner = nullptr);

    [[nodiscard]] TDAParam* Items(int index) const { return static_cast<TDAParam*>(TParams::Items(index)); }
    [[nodiscard]] TDAParam* operator[](int index) const { return Items(index); }
    [[nodiscard]] TDAParam* FindParam(std::string_view name) const
    {
        return static_cast<TDAParam*>(TParams::FindParam(name));
    }
    [[nodiscard]] TDAParam* ParamByName(std::string_view name) const
    {
        return static_cast<TDAParam*>(TParams::ParamByName(name));
    }
    // Goes through the virtual type setter so that blob kinds get their object.
    TDAParam* CreateParam(TFieldType fieldType, const AnsiString& name, TParamType paramType);
};

// --- SQL command component -------------------------------------------------------------

using TAfterExecuteEvent = TDelegate<void(TObject* Sender, bool Result)>;

// Runs SQL that returns no rows on a connection, with parameters (":name",
// handed to the driver as "?") and macros. The driver command is owned.
class TCustomDASQL : public TComponent, public TMacroOwner {
    MG_CLASS(TCustomDASQL, TComponent)

    explicit TCustomDASQL(TComponent* owner);
    ~TCustomDASQL() override;

    [[nodiscard]] TCustomDAConnection* Connection() const { return connection_; }
    virtual void SetConnection(TCustomDAConnection* value);
    // The connection statements run on: the dataset's for a dataset's
    // internal command.
    [[nodiscard]] virtual TCustomDAConnection* UsedConnection() const;
    [[nodiscard]] TStringList* SQL() const { return sql_; }
    // Takes the lines when their text differs.
    void SetSQL(const TStrings& lines);
    [[nodiscard]] TDAParams* Params() const { return params_; }
    [[nodiscard]] TMacros* Macros() const { return macros_; }
    [[nodiscard]] bool ParamCheck() const { return paramCheck_; }
    void SetParamCheck(bool value);
    [[nodiscard]] bool AutoCommit() const { return autoCommit_; }
    void SetAutoCommit(bool value);
    // The text handed to the driver (parameters replaced by "?").
    [[nodiscard]] const AnsiString& FinalSQL() const { return finalSQL_; }
    bool Debug = false;

    void Prepare();
    void UnPrepare();
    [[nodiscard]] bool Prepared() const;
    void Execute() { Execute(1); }
    virtual void Execute(int32_t iters);
    [[nodiscard]] bool Executing() const;
    [[nodiscard]] int32_t RowsAffected() const;

    [[nodiscard]] TDAParam* ParamByName(std::string_view name) const { return params_->ParamByName(name); }
    [[nodiscard]] TDAParam* FindParam(std::string_view name) const { return params_->FindParam(name); }
    [[nodiscard]] TMacro* MacroByName(std::string_view name) const { return macros_->MacroByName(name); }
    [[nodiscard]] TMacro* FindMacro(std::string_view name) const { return macros_->FindMacro(name); }
    [[nodiscard]] int ParamCount() const { return params_->Count(); }
    [[nodiscard]] int MacroCount() const { return macros_->Count(); }
    // Values of one or several ";"-separated parameters.
    [[nodiscard]] Variant ParamValues(std::string_view names) const { return params_->ParamValues(names); }
    void SetParamValues(std::string_view names, const Variant& value) { params_->SetParamValues(names, value); }
    // Takes the values of `params`' parameters by name.
    void SetParams(const TDAParams& params) { params_->AssignValues(params); }
    void SetMacros(TMacros* macros) { macros_->Assign(macros); }
    // Keeps the message loop going while the statement runs; false when
    // `timeoutSeconds` (0: no limit) passed first.
    bool WaitExecuting(int timeoutSeconds = 0);

    [[nodiscard]] TCRCommand* ICommand() const { return iCommand_; }
    // Makes sure the driver command is of the connection's class.
    void CheckICommand();
    void SetICommand(TCRCommand* command);

    // The SQL text without trailing blanks, macros expanded.
    [[nodiscard]] virtual AnsiString GetFinalSQL();
    // Makes the final SQL and the parameters from the text.
    virtual void AssembleSQL();
    // The final SQL with "?" for each parameter; `params` gets one
    // parameter per occurrence.
    [[nodiscard]] AnsiString ParseSQL(TDAParams& params);

    void MacroChanged(TMacro* macro) override;

    TAfterExecuteEvent AfterExecute;

    // The dataset whose internal command this is, or none.
    [[nodiscard]] TCustomDADataSet* DataSet() const { return dataSet_; }
    [[nodiscard]] bool DesignCreate() const { return designCreate_; }
    void SetDesignCreate(bool value) { designCreate_ = value; }
    // Sends nothing to the SQL monitor.
    bool LockDebug = false;

    void Loaded() override;
    void DefineProperties(TFiler& filer) override;
    // "ParamData" (the parameters with their values) and "MacroData" (the
    // macros); a dataset streams its command's collections under its own
    // name.
    void DefineCollections(TFiler& filer);

    // Writes the parameters (names, types, directions, and with
    // `writeValue` their values) into the driver command.
    virtual void WriteParams(bool writeValue);
    // Output values back from the driver command.
    virtual void ReadParams();

protected:
    friend class TCustomDADataSet;

    void AssignTo(TPersistent* dest) override;
    [[nodiscard]] virtual std::unique_ptr<TParser> CreateParser(const AnsiString& text);
    virtual void CreateICommand();
    void FreeICommand();
    void CheckConnection();
    void SQLChanged();
    void ConnectChange(TObject* sender, bool connecting);
    void DoAfterExecute(bool result);
    // Whether the monitor hears this command.
    [[nodiscard]] bool Traced() const;

private:
    TCustomDADataSet* dataSet_ = nullptr;
    bool designCreate_ = false;
    TCustomDAConnection* connection_ = nullptr;
    TStringList* sql_ = nullptr;
    TDAParams* params_ = nullptr;
    TMacros* macros_ = nullptr;
    bool paramCheck_ = true;
    bool autoCommit_ = true;
    TCRCommand* iCommand_ = nullptr;
    AnsiString finalSQL_;
};

// --- Master/detail link ----------------------------------------------------------------

// The link through which a detail dataset follows its master: a row change
// of the master refreshes the detail's parameters. Owned by the detail.
class TDADetailDataLink : public TDetailDataLink {
    MG_CLASS(TDADetailDataLink, TDetailDataLink)

    explicit TDADetailDataLink(TCustomDADataSet* detail = nullptr) : detail_(detail) {}
    [[nodiscard]] TDataSet* DetailDataSet() override;

protected:
    void ActiveChanged() override;
    void RecordChanged(TField* field) override;
    void CheckBrowseMode() override;

private:
    TCustomDADataSet* detail_;
};

// --- SQL dataset -----------------------------------------------------------------------

enum TStatementType {
    stQuery,
    stInsert,
    stUpdate,
    stDelete,
    stLock,
    stRefresh,
    stCheck,
    stCustom,
    stRefreshQuick,
    stRefreshCheckDeteted,
};
using TStatementTypes = TSet<TStatementType>;

enum TRefreshOption { roAfterInsert, roAfterUpdate, roBeforeEdit };
using TRefreshOptions = TSet<TRefreshOption>;

using TUpdateExecuteEvent = TDelegate<void(TDataSet* Sender, TStatementTypes StatementTypes, TParams* Params)>;
using TDataSetAfterExecuteEvent = TDelegate<void(TObject* Sender, bool Result)>;

// The options of a SQL dataset. The setters pass what the record store or
// the driver record set needs on to them.
class TDADataSetOptions : public TPersistent {
    MG_CLASS(TDADataSetOptions, TPersistent)

    explicit TDADataSetOptions(TCustomDADataSet* owner) : owner_(owner) {}

    [[nodiscard]] bool RequiredFields() const { return requiredFields_; }
    void SetRequiredFields(bool value);
    // An update or delete must touch exactly one row, a row refresh find
    // exactly one.
    bool StrictUpdate = true;
    [[nodiscard]] bool NumberRange() const { return numberRange_; }
    void SetNumberRange(bool value);
    // Asks the server for the row count at open.
    bool QueryRecCount = false;
    [[nodiscard]] bool AutoPrepare() const { return autoPrepare_; }
    // A change unprepares the dataset.
    void SetAutoPrepare(bool value);
    // Output parameters of an update statement are read back into the row.
    bool ReturnParams = false;
    [[nodiscard]] bool TrimFixedChar() const { return trimFixedChar_; }
    void SetTrimFixedChar(bool value);
    [[nodiscard]] bool LongStrings() const { return longStrings_; }
    // Only while the dataset is closed.
    void SetLongStrings(bool value);
    // A row that a row refresh no longer finds is removed.
    bool RemoveOnRefresh = true;
    [[nodiscard]] bool FlatBuffers() const { return flatBuffers_; }
    // Only while the dataset is closed.
    void SetFlatBuffers(bool value);
    // QuoteName wraps names in the dataset's quote characters.
    bool QuoteNames = false;
    // Milliseconds between a master row change and the detail refresh.
    int32_t DetailDelay = 0;

    [[nodiscard]] TCustomDADataSet* Owner() const { return owner_; }

protected:
    void AssignTo(TPersistent* dest) override;

private:
    TCustomDADataSet* owner_;
    bool requiredFields_ = true;
    bool numberRange_ = false;
    bool autoPrepare_ = false;
    bool trimFixedChar_ = true;
    bool longStrings_ = true;
    bool flatBuffers_ = false;
};

// A dataset whose rows come from a statement run on a connection. Its
// internal command keeps the SQL text, parameters and macros; its record set
// comes from the connection's driver. Edits go back to the server through
// statements (the update SQL lists, an update object, or what a driver
// generates) run on a private update query.
//
// Ownership: the dataset owns its internal command, options, master link,
// detail-delay timer, the four update-SQL lists and its update query; the
// connection and the update object are not owned.
class TCustomDADataSet : public TMemDataSet, public TMacroOwner {
    MG_CLASS(TCustomDADataSet, TMemDataSet)

    explicit TCustomDADataSet(TComponent* owner);
    ~TCustomDADataSet() override;

    // --- Connection -------------------------------------------------------------------
    [[nodiscard]] TCustomDAConnection* Connection() const { return connection_; }
    void SetConnection(TCustomDAConnection* value);
    // The connection statements run on; descendants may answer another.
    [[nodiscard]] virtual TCustomDAConnection* UsedConnection() { return connection_; }
    // "Connection is not defined." without one; connects when needed.
    virtual void CheckConnection();
    // Closes, unprepares and marks the field definitions out of date.
    virtual void Disconnect();

    // --- Statement text -----------------------------------------------------------------
    [[nodiscard]] TStringList* SQL() const;
    void SetSQL(const TStrings& lines);
    [[nodiscard]] TDAParams* Params() const;
    [[nodiscard]] TMacros* Macros() const;
    [[nodiscard]] TDAParam* ParamByName(std::string_view name) const;
    [[nodiscard]] TDAParam* FindParam(std::string_view name) const;
    [[nodiscard]] TMacro* MacroByName(std::string_view name) const;
    [[nodiscard]] TMacro* FindMacro(std::string_view name) const;
    [[nodiscard]] int ParamCount() const;
    [[nodiscard]] int MacroCount() const;
    [[nodiscard]] bool ParamCheck() const;
    void SetParamCheck(bool value);
    // The internal command.
    [[nodiscard]] TCustomDASQL* Command() const { return command_; }
    // The text handed to the driver (parameters replaced by "?").
    [[nodiscard]] const AnsiString& FinalSQL() const;

    [[nodiscard]] TStringList* SQLInsert() const { return sqlInsert_; }
    [[nodiscard]] TStringList* SQLDelete() const { return sqlDelete_; }
    [[nodiscard]] TStringList* SQLUpdate() const { return sqlUpdate_; }
    [[nodiscard]] TStringList* SQLRefresh() const { return sqlRefresh_; }
    void SetSQLInsert(const TStrings& lines) { AssignLines(*sqlInsert_, lines); }
    void SetSQLDelete(const TStrings& lines) { AssignLines(*sqlDelete_, lines); }
    void SetSQLUpdate(const TStrings& lines) { AssignLines(*sqlUpdate_, lines); }
    void SetSQLRefresh(const TStrings& lines) { AssignLines(*sqlRefresh_, lines); }

    [[nodiscard]] const AnsiString& FilterSQL() const { return filterSQL_; }
    // A condition added to the WHERE clause; re-opens an open dataset.
    virtual void SetFilterSQL(const AnsiString& value);

    // The text that is executed: macros expanded, the filter and the master
    // conditions added.
    [[nodiscard]] virtual AnsiString GetFinalSQL();
    // The name in the quote characters with QuoteNames on.
    [[nodiscard]] virtual AnsiString QuoteName(const AnsiString& name);
    [[nodiscard]] char OpenQuote() const { return openQuote_; }
    [[nodiscard]] char CloseQuote() const { return closeQuote_; }
    void SetQuoteChars(char open, char close)
    {
        openQuote_ = open;
        closeQuote_ = close;
    }

    // Run-time clause editing; the text before the first change is kept.
    void AddWhere(const AnsiString& condition);
    void DeleteWhere();
    void SetOrderBy(const AnsiString& fields);
    [[nodiscard]] AnsiString GetOrderBy();
    void SaveSQL();
    void RestoreSQL();
    [[nodiscard]] bool SQLSaved() const { return !savedSQL_.empty(); }
    [[nodiscard]] AnsiString GetBaseSQL();

    // The macros of the SQL text and of the four update-SQL lists.
    virtual void ScanMacros();
    void MacroChanged(TMacro* macro) override;

    // --- Running ------------------------------------------------------------------------
    void Prepare() override;
    void UnPrepare() override;
    // Opens for a statement that returns rows, else runs it.
    virtual void Execute();
    [[nodiscard]] bool Executing() const;
    [[nodiscard]] bool Fetching() const;
    [[nodiscard]] bool FetchingAll() const;
    [[nodiscard]] virtual bool Fetched();
    [[nodiscard]] int32_t RowsAffected() const { return rowsAffected_; }
    // Re-reads the current row from the server.
    void RefreshRecord();
    // Reads the rows again: opens a closed dataset, refreshes an open one
    // (the current row kept by its key).
    void ReadAgain();
    // Reads `sql` in place of the statement. An open dataset that keeps its
    // rows goes on the new statement, at its first row, only once its rows
    // have come: a read that fails leaves the statement and the rows as
    // they were. Any other dataset closes, takes the statement and opens.
    void ReadAgain(const AnsiString& sql);
    // Counts the reads that put rows in the dataset (opens and refreshes
    // that went through): what is worked out once per read of the rows
    // (a window's look-ups for its calculated fields) follows it.
    [[nodiscard]] uint32_t Reads() const { return reads_; }
    // The key fields (";"-separated) and the current row's values of them.
    void GetCurrentKeys(AnsiString& keyFields, Variant& values);

    // --- Keeping the rows shown -----------------------------------------------------------
    // A dataset that keeps its rows (a window's list, read whole) stands on
    // the rows it shows until a read has brought the next ones whole: a
    // refresh, or ReadAgain of a new statement, reads into a record set of
    // its own and takes its rows only then, so that a read that fails (the
    // server away or refusing) leaves the rows, the current one and the
    // statement as they were. Its connection closing under it (a lost link,
    // a disconnect) leaves it open on its rows when it holds every one and
    // edits none; its next read makes the link again. Off by default.
    [[nodiscard]] bool KeepsRows() const { return keepsRows_; }
    void SetKeepsRows(bool value) { keepsRows_ = value; }
    // Whether the rows shown are kept from before: since they were read, a
    // read failed or the connection closed under them. The next open, close
    // or read that goes through clears it.
    [[nodiscard]] bool RowsKept() const { return rowsKept_; }

    // --- Settings -----------------------------------------------------------------------
    [[nodiscard]] int32_t FetchRows() const { return fetchRows_; }
    void SetFetchRows(int32_t value);
    [[nodiscard]] bool FetchAll() const { return fetchAll_; }
    virtual void SetFetchAll(bool value);
    [[nodiscard]] bool UniDirectional() const { return uniDirectional_; }
    void SetUniDirectional(bool value);
    [[nodiscard]] bool ReadOnly() const { return readOnly_; }
    virtual void SetReadOnly(bool value) { readOnly_ = value; }
    [[nodiscard]] bool AutoCommit() const { return autoCommit_; }
    void SetAutoCommit(bool value);
    [[nodiscard]] TRefreshOptions RefreshOptions() const { return refreshOptions_; }
    virtual void SetRefreshOptions(TRefreshOptions value) { refreshOptions_ = value; }
    [[nodiscard]] TDADataSetOptions* Options() const { return options_; }
    void SetOptions(TDADataSetOptions* value) { options_->Assign(value); }
    bool Debug = false;
    // Sends nothing to the SQL monitor (private update queries).
    bool LockDebug = false;
    [[nodiscard]] bool DesignCreate() const { return designCreate_; }
    void SetDesignCreate(bool value) { designCreate_ = value; }

    [[nodiscard]] TCustomDAUpdateSQL* UpdateObject() const { return updateObject_; }
    void SetUpdateObject(TCustomDAUpdateSQL* value);

    // --- Master/detail ------------------------------------------------------------------
    [[nodiscard]] TDataSource* MasterSource() const;
    void SetMasterSource(TDataSource* value);
    [[nodiscard]] const AnsiString& MasterFields() const { return masterFields_; }
    void SetMasterFields(const AnsiString& value);
    [[nodiscard]] const AnsiString& DetailFields() const { return detailFields_; }
    void SetDetailFields(const AnsiString& value);
    [[nodiscard]] TDADetailDataLink* MasterLink() const { return masterLink_; }
    // A master source and both field lists set.
    [[nodiscard]] bool IsConnectedToMaster() const;
    // Called by the master link: takes the master's values and refreshes.
    void RefreshParams();
    // Re-opens with the master's current values.
    void RefreshDetail();

    // --- Fields and blobs ---------------------------------------------------------------
    [[nodiscard]] virtual TFieldDesc* GetFieldDesc(std::string_view fieldName);
    [[nodiscard]] TFieldDesc* GetFieldDesc(int fieldNo);
    [[nodiscard]] TFieldDesc* GetFieldDesc(TField* field);
    [[nodiscard]] virtual uint16_t GetDataType(std::string_view fieldName);
    [[nodiscard]] int GetFieldPrecision(std::string_view fieldName);
    [[nodiscard]] int GetFieldScale(std::string_view fieldName);
    // "Field is not BLOB." when the field holds no object.
    [[nodiscard]] TSharedObject* GetFieldObject(std::string_view fieldName);
    [[nodiscard]] TBlob* GetBlob(std::string_view fieldName);
    [[nodiscard]] std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;

    // --- Posting ------------------------------------------------------------------------
    // Runs `sql` on the update query with parameters from the current row;
    // false when the text is empty.
    virtual bool PerformSQL(const AnsiString& sql, TStatementTypes statementTypes);
    // The private update query, made on first use.
    virtual void CheckUpdateQuery();
    // The driver record set (none while a plain record list stands in for
    // it) and its command.
    [[nodiscard]] TCRRecordSet* IRecordSet() const;
    [[nodiscard]] TCRCommand* ICommand() const;
    [[nodiscard]] TCustomDADataSet* UpdateQuery() const { return updateQuery_; }

    TDataSetAfterExecuteEvent AfterExecute;
    TUpdateExecuteEvent BeforeUpdateExecute;
    TUpdateExecuteEvent AfterUpdateExecute;

    // --- Provider support ----------------------------------------------------------------
    [[nodiscard]] AnsiString PSGetTableName() override { return AnsiString(); }
    [[nodiscard]] AnsiString PSGetQuoteChar() override { return "\""; }
    [[nodiscard]] bool PSIsSQLBased() override { return true; }
    [[nodiscard]] bool PSIsSQLSupported() override { return true; }
    [[nodiscard]] bool PSInTransaction() override;
    void PSStartTransaction() override;
    void PSEndTransaction(bool commit) override;
    void PSExecute() override { Execute(); }
    // Runs `sql` with "?" markers outside literals, comments and quoted
    // names bound to `params` in order; answers the rows affected.
    int PSExecuteStatement(const AnsiString& sql, TParams* params) override;
    void PSSetCommandText(const AnsiString& commandText) override;
    void PSSetParams(TParams* params) override;
    [[nodiscard]] TParams* PSGetParams() override;
    void PSReset() override;
    bool PSUpdateRecord(TUpdateKind updateKind, TDataSet* delta) override;

    void SetActive(bool value) override;
    void Loaded() override;
    void DefineProperties(TFiler& filer) override;

protected:
    friend class TDADetailDataLink;
    friend class TCustomDASQL;
    friend class TCustomDAUpdateSQL;
    friend class TDBAccessUtils;
    friend class TCustomDAConnection;

    // --- What drivers supply or change ------------------------------------------------
    // The constructor makes the base classes' command and options (a
    // virtual call there reaches only this class); a driver's constructor
    // calls these to make its own through CreateCommand / CreateOptions.
    void RecreateCommand();
    void RecreateOptions();
    [[nodiscard]] virtual TCustomDASQL* CreateCommand();
    // The lexer the internal command finds parameters with (a driver's
    // dataset answers its own, so that its quoted names are known).
    [[nodiscard]] virtual std::unique_ptr<TParser> CreateParser(const AnsiString& text);
    [[nodiscard]] virtual TDADataSetOptions* CreateOptions() { return new TDADataSetOptions(this); }
    virtual void InternalExecute();
    [[nodiscard]] virtual int32_t GetRecCount() { return 0; }
    virtual void InternalBeforeEdit() {}
    [[nodiscard]] virtual AnsiString GetInsertSQL();
    [[nodiscard]] virtual AnsiString GetDeleteSQL();
    [[nodiscard]] virtual AnsiString GetUpdateSQL();
    [[nodiscard]] virtual AnsiString GetRefreshSQL();
    virtual void InternalRefreshRecord();
    virtual void UpdateExecute(TStatementTypes statementTypes);
    [[nodiscard]] virtual bool CanRefreshField(TField*) { return true; }
    [[nodiscard]] virtual bool NeedReturnParams() { return options_->ReturnParams; }
    virtual void AssignFieldValue(TDAParam* param, TField* field, bool old);
    virtual void GetIdentityField() {}
    // The key fields and the data fields of the row; the base takes the
    // key flags of the record set's field descriptions.
    virtual void GetKeyAndDataFields(std::vector<TField*>& keyFields, std::vector<TField*>& dataFields);
    // Hands the master's object to a detail parameter; answers whether the
    // parameter changed (the base shares it and reports no change).
    virtual bool NeedDetailRefresh(TDAParam* param, TSharedObject* object);
    // Where a refresh puts the store when it has no key to find the row by,
    // or the row is gone; recNo is the row's number before the refresh (0
    // when there was none). The base goes to the first row.
    virtual void PlaceRefreshedStore(int recNo);
    [[nodiscard]] virtual bool GetIsQuery();
    [[nodiscard]] virtual bool AssignedBeforeUpdateExecute() { return BeforeUpdateExecute.Assigned(); }
    virtual void DoBeforeUpdateExecute(TDataSet* sender, TStatementTypes types, TParams* params);
    [[nodiscard]] virtual bool AssignedAfterUpdateExecute() { return AfterUpdateExecute.Assigned(); }
    virtual void DoAfterUpdateExecute(TDataSet* sender, TStatementTypes types, TParams* params);
    // The WHERE and ORDER BY editing of a driver; the base answers empty.
    [[nodiscard]] virtual AnsiString SQLAddWhere(const AnsiString& sql, const AnsiString& condition);
    [[nodiscard]] virtual AnsiString SQLDeleteWhere(const AnsiString& sql);
    [[nodiscard]] virtual AnsiString SQLSetOrderBy(const AnsiString& sql, const AnsiString& fields);
    [[nodiscard]] virtual AnsiString SQLGetOrderBy(const AnsiString& sql);

    // --- The record store's operations ----------------------------------------------------
    void CreateIRecordSet() override;
    void SetIRecordSet(TData* value) override;
    // Makes sure the record set is of the connection's class.
    void CheckIRecordSet();
    void InternalDeferredPost() override;
    void PerformAppend() override;
    void PerformDelete() override;
    void PerformUpdate() override;

    // --- The platform's operations --------------------------------------------------------
    // Opens the statement's rows. A read that fails because the link died
    // (the server went away and came back while the connection sat idle)
    // runs once more when the connection has reconnected, outside a
    // transaction and unprepared; its second failure is reported. A
    // statement that is not a read is never run again on its own.
    void OpenCursor(bool infoQuery = false) override;
    void CloseCursor() override;
    void InternalOpen() override;
    void InternalClose() override;
    void InternalRefresh() override;
    // True while the dataset stands closed because its connection closed
    // under it (a lost link): its next Refresh opens it again.
    [[nodiscard]] bool ReopensOnRefresh() const override { return closedByConnection_; }
    void InternalEdit() override;
    void InternalPost() override;
    void DoOnNewRecord() override;
    [[nodiscard]] bool GetCanModify() override;
    int GetRecordCount() override;
    void SetStateFieldValue(TDataSetState state, TField* field, const Variant& value) override;
    [[nodiscard]] TDataSource* GetDataSource() override { return MasterSource(); }
    void AssignTo(TPersistent* dest) override;
    void Notification(TComponent* component, TOperation operation) override;

    void ConnectChange(TObject* sender, bool connecting);
    void DoAfterExecute(bool result);
    // Whether the monitor hears this dataset.
    [[nodiscard]] bool Traced();
    // Runs `body` between the monitor's before- and after-phase of an
    // execution (when the monitor hears this dataset).
    void TraceExecute(const AnsiString& sql, TDAParams* params, const AnsiString& caption,
                      const std::function<void()>& body);
    // Sets the detail parameters from the master's current row; answers
    // whether any changed.
    bool SetMasterParams(TDAParams* params);
    void RefreshDetailSQL();
    void SaveModifiedSQL(const AnsiString& text);
    void AssembleSQL();
    // Copies the update query's current row into the active row.
    void CopyReturnedRow(TStatementTypes statementTypes);
    // Writes returned parameter values into the current row.
    void ReturnParamValues(TDAParams* params);
    // stRefreshCheckDeteted: drops the rows the update query no longer has.
    void RemoveDeletedRows();
    // stRefreshQuick: takes the update query's rows in; a row with the same
    // key is updated, any other row appended.
    void MergeChangedRows();
    void CopyServerRow(TCustomDADataSet* query, TRecordBuffer returned, void* target);
    // Moves the store to the first row whose `fields` hold `values`.
    bool SeekStoreRow(const std::vector<TField*>& fields, const std::vector<Variant>& values);

private:
    // Whether the failed open runs once more: a read, on a lost link the
    // connection has made again.
    [[nodiscard]] bool RereadsAfter(const EDAError& e);
    // Reads the statement into a record set of its own, made and set up as
    // the dataset's; the record set of the rows shown stays the dataset's
    // whatever happens. Answers the new one, open; raises what stopped the
    // read, with the rows kept.
    [[nodiscard]] std::unique_ptr<TData> ReadRowsApart();
    // Whether the dataset stands on its rows as its connection closes.
    [[nodiscard]] bool StandsOnRows();
    static void AssignLines(TStringList& target, const TStrings& lines);
    void SetupUpdateSQLList(TStringList*& list);
    void CopyMasterValues();
    // Every driver property the settings map onto.
    void ApplyRecordSetProps();

    TCustomDAConnection* connection_ = nullptr;
    TCustomDASQL* command_ = nullptr;
    TDADetailDataLink* masterLink_ = nullptr;
    TWin32Timer* detailTimer_ = nullptr;
    TDADataSetOptions* options_ = nullptr;
    TCustomDAUpdateSQL* updateObject_ = nullptr;
    TCustomDADataSet* updateQuery_ = nullptr;
    TStringList* sqlInsert_ = nullptr;
    TStringList* sqlDelete_ = nullptr;
    TStringList* sqlUpdate_ = nullptr;
    TStringList* sqlRefresh_ = nullptr;
    AnsiString filterSQL_;
    AnsiString masterFields_;
    AnsiString detailFields_;
    AnsiString savedSQL_;
    int32_t fetchRows_ = 25;
    bool fetchAll_ = false;
    bool uniDirectional_ = false;
    bool readOnly_ = false;
    bool autoCommit_ = true;
    TRefreshOptions refreshOptions_;
    bool designCreate_ = false;
    bool loading_ = false;
    // Set when the connection's close closed the open dataset; cleared by
    // any open or close of its own that goes through.
    bool closedByConnection_ = false;
    bool keepsRows_ = false;
    bool rowsKept_ = false;
    // While ReadRowsApart reads: the connection closing under the read
    // leaves the rows shown to the dataset.
    bool readingApart_ = false;
    // While ReadAgain sets the statement of a dataset that keeps its rows:
    // the new text leaves it open.
    bool statementApart_ = false;
    uint32_t reads_ = 0;
    int32_t rowsAffected_ = -1;
    int32_t recordCountFromServer_ = 0;
    char openQuote_ = '"';
    char closeQuote_ = '"';
};

// --- Update SQL component --------------------------------------------------------------

// User statements that post a dataset's edits: one list per update kind
// (modify, insert, delete) and the row-refresh statement. Owns its lists.
class TCustomDAUpdateSQL : public TComponent {
    MG_CLASS(TCustomDAUpdateSQL, TComponent)

    explicit TCustomDAUpdateSQL(TComponent* owner);
    ~TCustomDAUpdateSQL() override;

    [[nodiscard]] TStringList* SQL(TUpdateKind updateKind) const;
    void SetSQL(TUpdateKind updateKind, const TStrings& lines);
    [[nodiscard]] TStringList* ModifySQL() const { return sql_[ukModify]; }
    [[nodiscard]] TStringList* InsertSQL() const { return sql_[ukInsert]; }
    [[nodiscard]] TStringList* DeleteSQL() const { return sql_[ukDelete]; }
    [[nodiscard]] TStringList* RefreshSQL() const { return refreshSQL_; }
    void SetRefreshSQL(const TStrings& lines);

    [[nodiscard]] TCustomDADataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TCustomDADataSet* value) { dataSet_ = value; }

    // Runs the kind's statement on the dataset's current row.
    void ExecSQL(TUpdateKind updateKind);
    void Apply(TUpdateKind updateKind) { ExecSQL(updateKind); }

private:
    TCustomDADataSet* dataSet_ = nullptr;
    TStringList* sql_[3] = {};
    TStringList* refreshSQL_ = nullptr;
};

// --- WHERE insertion -------------------------------------------------------------------

// Makes a lexer over a text; the WHERE insertion reads with the driver's.
using TParserClass = std::function<std::unique_ptr<TParser>(const AnsiString& text)>;

// Inserts `condition` into the WHERE clause of the SELECT in `sql`: a text
// without a WHERE gets one before the first clause that follows (ORDER BY,
// GROUP BY, ... as the lexer counts clauses), an existing condition is put
// in parentheses and joined with AND. Every line break it adds is CR LF.
[[nodiscard]] AnsiString AddWhereCondition(const AnsiString& sql, const AnsiString& condition,
                                           const TParserClass& parserClass, bool omitComment, int32_t whereCode,
                                           int32_t selectCode);

// --- Access utilities ------------------------------------------------------------------

// Opens a dataset quickly with one row and puts its settings back after.
// Calls nest on one dataset; only the outermost Restore restores.
class TDADataSetUtils {
public:
    void QuickOpen(TCustomDADataSet* dataSet, bool refresh = false);
    void Restore(bool restoreActive = true);
    void QuickOpenAndRestore(TCustomDADataSet* dataSet, bool refresh = false);

private:
    int32_t useCount_ = 0;
    TCustomDADataSet* dataSet_ = nullptr;
    bool oldActive_ = false;
    bool oldDebug_ = false;
    bool oldFetchAll_ = false;
    int32_t oldFetchRows_ = 0;
};

// Access to members that other units of the engine and the drivers need.
class TDBAccessUtils {
public:
    TDBAccessUtils() = delete;

    static void CheckConnection(TCustomDADataSet* dataSet) { dataSet->CheckConnection(); }
    [[nodiscard]] static TCustomDAConnection* UsedConnection(TCustomDADataSet* dataSet)
    {
        return dataSet->UsedConnection();
    }
    static void SetDesignCreate(TCustomDADataSet* dataSet, bool value) { dataSet->SetDesignCreate(value); }
    [[nodiscard]] static bool GetDesignCreate(TCustomDADataSet* dataSet) { return dataSet->DesignCreate(); }
    static void SetDesignCreate(TCustomDASQL* sql, bool value) { sql->SetDesignCreate(value); }
    [[nodiscard]] static bool GetDesignCreate(TCustomDASQL* sql) { return sql->DesignCreate(); }
    // A new driver record set of the connection; the caller owns it.
    [[nodiscard]] static TCRRecordSet* CreateIRecordSet(TCustomDAConnection* connection)
    {
        return connection->CreateIRecordSet();
    }
    [[nodiscard]] static TCRConnection* GetIConnection(TCustomDAConnection* connection)
    {
        return connection->IConnection();
    }
    [[nodiscard]] static TCustomDADataSet* GetUpdateQuery(TCustomDADataSet* dataSet) { return dataSet->UpdateQuery(); }
    [[nodiscard]] static bool GetLockDebug(TCustomDADataSet* dataSet) { return dataSet->LockDebug; }
    static void SetLockDebug(TCustomDADataSet* dataSet, bool value) { dataSet->LockDebug = value; }
    [[nodiscard]] static TCustomDAConnection* FOwner(TDAConnectionOptions* options) { return options->Owner(); }
    // Connects without asking for a login: what the login form does once
    // the user confirmed, since Connect would run the dialog again.
    static void InternalConnect(TCustomDAConnection* connection) { connection->PerformConnect(false); }
};

// --- Connect dialog --------------------------------------------------------------------

enum TLabelSet { lsCustom, lsEnglish, lsFrench, lsGerman, lsItalian, lsPolish, lsPortuguese, lsRussian, lsSpanish };

// Shows the login form for a dialog and answers whether the user confirmed
// (the form connects). The form belongs to the windowing layer, which
// installs this hook; without it no login can be asked for.
extern std::function<bool(TCustomConnectDialog* dialog)> ShowConnectFormProc;

// The login dialog's logic: it fills the connection's user name and server
// from the registry, lets the form ask, remembers what was entered (never the
// password) and restores the old values when the user cancels. The label
// texts are wide so that every label set keeps its own letters.
class TCustomConnectDialog : public TComponent {
    MG_CLASS(TCustomConnectDialog, TComponent)

    explicit TCustomConnectDialog(TComponent* owner);

    [[nodiscard]] TCustomDAConnection* Connection() const { return connection_; }
    void SetConnection(TCustomDAConnection* value) { connection_ = value; }
    uint16_t RetryCount = 3;
    bool KeepPassword = false;
    bool RememberLogin = true;

    [[nodiscard]] TLabelSet LabelSet() const { return labelSet_; }
    void SetLabelSet(TLabelSet value);
    // The six texts; setting one switches the label set to lsCustom.
    enum TLabelText { ltCaption, ltUsername, ltPassword, ltServer, ltConnectButton, ltCancelButton };
    [[nodiscard]] const WideString& LabelText(TLabelText which) const { return labels_[which]; }
    void SetLabelText(TLabelText which, const WideString& value);

    // Whether the user confirmed; raises "Connection is not defined."
    // without a connection.
    virtual bool Execute();
    // The registry path before "Connect\"; the base has none.
    [[nodiscard]] virtual AnsiString GetKeyPath() { return AnsiString(); }
    [[nodiscard]] virtual AnsiString GetServerStoreName() { return "Server"; }
    // The servers the form may offer; the base knows none.
    virtual void GetServerList(TStrings&) {}

    void Notification(TComponent* component, TOperation operation) override;

private:
    TCustomDAConnection* connection_ = nullptr;
    TLabelSet labelSet_ = lsEnglish;
    WideString labels_[6];
};
