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

#include "platform/db/CustomConnection.h"
#include "data/engine/Macros.h"
#include "platform/db/Params.h"
#include "platform/rtl/Variant.h"

#include <functional>

class TBlob;
class TCRCommand;
class TCRConnection;
class TCustomConnectDialog;
class TCustomDASQL;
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
    // A new command component on this connection, with no owner.
    [[nodiscard]] virtual TCustomDASQL* CreateSQL();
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

// A statement parameter. Blob and memo parameters keep their value in a
// shared TBlob (ParamObject) so that large values are not copied; the
// variant then holds the text "Object" to mark the parameter bound.
class TDAParam : public TParam {
    MG_CLASS(TDAParam, TParam)

    explicit TDAParam(TCollection* collection);
    ~TDAParam() override;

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

    // A TDAParam source shares its blob.
    void Assign(TPersistent* source) override;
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

protected:
    void AssignTo(TPersistent* dest) override;
    [[nodiscard]] virtual std::unique_ptr<TParser> CreateParser(const AnsiString& text);
    virtual void CreateICommand();
    void FreeICommand();
    void CheckConnection();
    virtual void WriteParams(bool writeValue);
    virtual void ReadParams();
    void SQLChanged();
    void ConnectChange(TObject* sender, bool connecting);
    void DoAfterExecute(bool result);

private:
    TCustomDAConnection* connection_ = nullptr;
    TStringList* sql_ = nullptr;
    TDAParams* params_ = nullptr;
    TMacros* macros_ = nullptr;
    bool paramCheck_ = true;
    bool autoCommit_ = true;
    TCRCommand* iCommand_ = nullptr;
    AnsiString finalSQL_;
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
