// DBAccess: the SQL components of the dataset engine; see DBAccess.h.
//
// Contents
//   1. Unit globals and options
//   2. The connection: life, login, driver link, connecting, transactions,
//      errors, catalogue
//   3. Parameters
//   4. The SQL command component
//   5. The master/detail link
//   6. The SQL dataset: options, life, connection, statement text, settings,
//      running, refresh, master/detail, fields and blobs, posting, provider
//      support, copying and streaming
//   7. Update SQL, WHERE insertion, access utilities, connect dialog
#include "data/engine/DBAccess.h"

#include "data/engine/CRAccess.h"
#include "data/engine/CRConnectionPool.h"
#include "data/engine/CRParser.h"
#include "data/engine/DASQLMonitor.h"
#include "data/engine/Daconsts.h"
#include "data/engine/MemDS.h"
#include "data/engine/MemData.h"
#include "data/engine/Win32Timer.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Registry.h"
#include "platform/classes/Writer.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/RestoreOnExit.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/win/User.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

// =============================================================================
// 1. Unit globals and options
// =============================================================================

// --- Unit globals ----------------------------------------------------------------------

bool ChangeCursor = true;
// The character that opens a macro reference in statement text. MacroChanged builds its search
// text from it, so with '&' a macro named Part is looked for as "&PART" in the upper-cased SQL.
char MacroChar = '&';
// Hook that actually changes the cursor. It is empty until some other unit assigns it.
std::function<void(int32_t)> SetCursorProc;

// Forwards the value to SetCursorProc. With no hook assigned the call does nothing, so code in
// this unit may call it freely.
void SetCursor(int32_t value)
{
    if (SetCursorProc)
        SetCursorProc(value);
}

// --- Options ---------------------------------------------------------------------------

void TDAConnectionOptions::AssignTo(TPersistent* dest)
{
    // Only KeepDesignConnected is copied between two connection option objects. Any other
    // destination goes to the inherited AssignTo.
    if (auto* target = dynamic_cast<TDAConnectionOptions*>(dest))
        target->KeepDesignConnected = KeepDesignConnected;
    else
        inherited::AssignTo(dest);
}

void TPoolingOptions::AssignTo(TPersistent* dest)
{
    // Copies the three pool settings as plain fields, with no checks on them. Any destination that
    // is not a TPoolingOptions goes to the inherited AssignTo.
    if (auto* target = dynamic_cast<TPoolingOptions*>(dest)) {
        target->MaxPoolSize = MaxPoolSize;
        target->MinPoolSize = MinPoolSize;
        target->ConnectionLifetime = ConnectionLifetime;
    } else {
        inherited::AssignTo(dest);
    }
}

// =============================================================================
// 2. The connection
// =============================================================================

// --- Connection: life ------------------------------------------------------------------

TCustomDAConnection::TCustomDAConnection(TComponent* owner) : TCustomConnection(owner)
{
    // A new connection asks for a login by default. NeedPrompt reads this flag when the connection
    // opens.
    SetLoginPrompt(true);
    // CreateOptions is virtual; a descendant that adds driver options
    // replaces this object from its own constructor.
    options_ = CreateOptions();
    // Owned by the connection and deleted in its destructor. AssignTo hands it to another
    // connection through SetPoolingOptions.
    poolingOptions_ = new TPoolingOptions();
}

// Teardown order: close the link (errors swallowed), detach every command and dataset, then return
// or delete the driver connection. The owned option objects are freed last, because the steps
// before may still read them.
TCustomDAConnection::~TCustomDAConnection()
{
    // Closing may fail on a lost link; the component goes away regardless.
    try {
        Disconnect();
    } catch (const Exception&) {
        // A destructor must not throw.
    }
    // Runs after Disconnect, so the clients were first closed through the normal connect-change
    // path. After it no client keeps a pointer to this component.
    ClearRefs();
    FreeIConnection();
    delete poolingOptions_;
    delete options_;
}

bool TCustomDAConnection::GetConnected()
{
    // Connected means a driver connection exists and reports itself connected. Before the first
    // connect, and after FreeIConnection, the pointer is null and the answer is false.
    return iConnection_ != nullptr && iConnection_->GetConnected();
}

// --- Connection: login values ----------------------------------------------------------

void TCustomDAConnection::SetUsername(const AnsiString& value)
{
    if (value == username_)
        return;
    // The driver connection received the old value in DoConnect. Closing first makes the next
    // DoConnect hand over the new one. An equal value returns above and leaves an open link alone.
    Disconnect();
    username_ = value;
}

void TCustomDAConnection::SetPassword(const AnsiString& value)
{
    if (value == password_)
        return;
    Disconnect();
    password_ = value;
}

void TCustomDAConnection::SetServer(const AnsiString& value)
{
    if (value == server_)
        return;
    Disconnect();
    server_ = value;
}

void TCustomDAConnection::SetAutoCommit(bool value)
{
    // Unlike the login values, this does not disconnect. It is stored and pushed to a live driver
    // connection. Without one, DoConnect pushes the stored value later, and EndTransaction
    // restores it after each transaction.
    autoCommit_ = value;
    if (iConnection_ != nullptr)
        iConnection_->SetProp(prAutoCommit, Variant(value));
}

void TCustomDAConnection::SetConvertEOL(bool value)
{
    // Stored and pushed at once when a driver connection exists, otherwise applied in DoConnect.
    // CreateBlobStream reads the stored flag to decide whether memo text gets AddCR.
    convertEOL_ = value;
    if (iConnection_ != nullptr)
        iConnection_->SetProp(prConvertEOL, Variant(value));
}

void TCustomDAConnection::SetPooling(bool value)
{
    if (value == pooling_)
        return;
    // A change of pooling drops the driver connection completely rather than only closing it.
    // FreeIConnection returns a pooled one to the pool manager, and the next DoConnect creates a
    // fresh one.
    Disconnect();
    FreeIConnection();
    pooling_ = value;
}

void TCustomDAConnection::AssignTo(TPersistent* dest)
{
    // Any destination that is not a DA connection goes to the inherited AssignTo.
    auto* target = dynamic_cast<TCustomDAConnection*>(dest);
    if (target == nullptr) {
        inherited::AssignTo(dest);
        return;
    }
    // Each value goes through the target's own setter. A username, password, server or pooling
    // flag that differs therefore disconnects the target, and the pooling options are set before
    // the pooling flag.
    target->SetUsername(username_);
    target->SetPassword(password_);
    target->SetServer(server_);
    target->SetLoginPrompt(LoginPrompt());
    target->SetPoolingOptions(poolingOptions_);
    target->SetPooling(pooling_);
    // Handlers are shared, not rebound. The target calls them with itself as Sender, because each
    // call site passes its own this.
    target->OnError = OnError;
    target->SetConvertEOL(convertEOL_);
    target->SetOptions(options_);
    target->SetAutoCommit(autoCommit_);
    target->AfterConnect = AfterConnect;
    target->AfterDisconnect = AfterDisconnect;
    target->BeforeConnect = BeforeConnect;
    target->BeforeDisconnect = BeforeDisconnect;
    target->OnLogin = OnLogin;
}

// --- Connection: login dialog ---------------------------------------------------------

void TCustomDAConnection::SetConnectDialog(TCustomConnectDialog* value)
{
    // Setting the same dialog again does nothing. Without this early return, the unlink below
    // would run on the dialog just being kept.
    if (value == connectDialog_)
        return;
    // The old dialog stops sending free notifications and is unlinked only if it still points at
    // this connection. A dialog already moved to another connection keeps that link.
    if (connectDialog_ != nullptr) {
        connectDialog_->RemoveFreeNotification(this);
        if (connectDialog_->Connection() == this)
            connectDialog_->SetConnection(nullptr);
    }
    connectDialog_ = value;
    if (connectDialog_ != nullptr) {
        // The link runs both ways. The free notification lets Notification clear connectDialog_
        // when the dialog is destroyed, and the dialog's Execute needs its connection set.
        connectDialog_->FreeNotification(this);
        connectDialog_->SetConnection(this);
    }
}

void TCustomDAConnection::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    // Only the assigned dialog is tracked here. Removal of any other component is left to the
    // inherited handling.
    if (operation == opRemove && component == connectDialog_)
        connectDialog_ = nullptr;
}

TCustomConnectDialog* TCustomDAConnection::CreateConnectDialog()
{
    // The default dialog has no owner. ExecuteConnectDialog wraps it in a unique_ptr, so it lives
    // only for one Execute.
    return new TCustomConnectDialog(nullptr);
}

bool TCustomDAConnection::ExecuteConnectDialog()
{
    // An assigned dialog is used as is and re-pointed at this connection first. Otherwise a
    // temporary dialog is made. A null from CreateConnectDialog counts as a refused login, and
    // SetConnected then aborts.
    if (connectDialog_ != nullptr) {
        connectDialog_->SetConnection(this);
        return connectDialog_->Execute();
    }
    std::unique_ptr<TCustomConnectDialog> dialog(CreateConnectDialog());
    if (dialog == nullptr)
        return false;
    dialog->SetConnection(this);
    return dialog->Execute();
}

// --- Connection: driver connection -----------------------------------------------------

void TCustomDAConnection::SetIConnection(TCRConnection* connection)
{
    // Stores the pointer first, so that clients asking for IConnection() during the loops below
    // see the new one. A null pointer only clears the field.
    iConnection_ = connection;
    if (connection == nullptr)
        return;
    // Driver errors reach DoError, which can ask for a reconnect or close the link. If
    // reconnecting itself fails, the whole component is disconnected.
    connection->OnError = [this](const Exception& e, bool& fail, bool& reconnect) { DoError(e, fail, reconnect); };
    connection->OnReconnectError = [this] { Disconnect(); };
    // CheckICommand may replace a command's driver command when the new connection makes another
    // class. Only after that is the driver command pointed at the new link.
    for (TCustomDASQL* sql : sqls_) {
        sql->CheckICommand();
        if (sql->ICommand() != nullptr)
            sql->ICommand()->SetConnection(connection);
    }
    // Only DA datasets are updated; other registered datasets have no record set here.
    // CheckIRecordSet may swap the store before it is bound to the connection.
    for (int i = 0; i < DataSetCount(); ++i) {
        if (auto* dataSet = dynamic_cast<TCustomDADataSet*>(DataSets(i))) {
            dataSet->CheckIRecordSet();
            if (TCRRecordSet* recordSet = dataSet->IRecordSet())
                recordSet->SetConnection(connection);
        }
    }
}

void TCustomDAConnection::RegisterClient(TObject* client, const TConnectChangeEvent& connectEvent)
{
    // The inherited list keeps the clients that DataSets() enumerates. SQL commands are also kept
    // in sqls_, the list that SetIConnection, ClearRefs and DoError walk for commands.
    inherited::RegisterClient(client, connectEvent);
    if (auto* sql = dynamic_cast<TCustomDASQL*>(client))
        sqls_.push_back(sql);
}

void TCustomDAConnection::UnRegisterClient(TObject* client)
{
    inherited::UnRegisterClient(client);
    // Accepts any client and removes at most one matching entry from sqls_. A client that was
    // never listed there leaves sqls_ unchanged.
    const auto it = std::find(sqls_.begin(), sqls_.end(), client);
    if (it != sqls_.end())
        sqls_.erase(it);
}

void TCustomDAConnection::ClearRefs()
{
    // Loops on the front rather than iterating, because SetConnection(nullptr) makes the command
    // call UnRegisterClient, which erases it from sqls_. The loop ends only through that erase.
    while (!sqls_.empty())
        sqls_.front()->SetConnection(nullptr);
    // The same pattern for datasets. A DA dataset detaches through its own SetConnection(nullptr),
    // and any other dataset is unregistered directly. Each pass relies on the count shrinking.
    while (DataSetCount() > 0) {
        TDataSet* client = DataSets(0);
        if (auto* dataSet = dynamic_cast<TCustomDADataSet*>(client))
            dataSet->SetConnection(nullptr);
        else
            UnRegisterClient(client);
    }
}

TCustomDASQL* TCustomDAConnection::CreateSQL()
{
    // The command has no owner, so the caller owns it. PSExecuteStatement, for example, holds it
    // in a unique_ptr. It is registered with this connection through SetConnection.
    auto* sql = new TCustomDASQL(nullptr);
    sql->SetConnection(this);
    return sql;
}

TCustomDADataSet* TCustomDAConnection::CreateDataSet()
{
    // Unowned as well. CheckUpdateQuery keeps the result as the dataset's updateQuery_, which the
    // dataset's destructor deletes.
    auto* dataSet = new TCustomDADataSet(nullptr);
    dataSet->SetConnection(this);
    return dataSet;
}

void TCustomDAConnection::FreeIConnection()
{
    if (iConnection_ == nullptr)
        return;
    // A driver connection that came from a pool goes back to the manager instead of being deleted,
    // but only while a manager exists. Either way the pointer is then cleared through
    // SetIConnection.
    if (iConnection_->Pool != nullptr && ConnectionPoolManager() != nullptr)
        ConnectionPoolManager()->ReturnConnection(iConnection_);
    else
        delete iConnection_;
    SetIConnection(nullptr);
}

// --- Connection: connecting ------------------------------------------------------------

bool TCustomDAConnection::NeedPrompt()
{
    // Example: LoginPrompt false, in design mode with an empty password: wanted is true. If the
    // component is also still loading from its stream, the second test is false and no prompt is
    // shown. Outside design mode only LoginPrompt counts.
    const bool designing = HasState(csDesigning);
    const bool wanted = LoginPrompt() || (designing && (username_.empty() || password_.empty()));
    const bool fromStream = HasState(csLoading) || StreamedConnected();
    return wanted && (!designing || !fromStream);
}

// Asking for the state the connection already has does nothing, so no events fire twice.
void TCustomDAConnection::SetConnected(bool value)
{
    if (GetConnected() == value)
        return;
    std::exception_ptr pending;
    if (!value) {
        // Closing path: BeforeDisconnect, then the clients are told. A non-fatal EDAError from a
        // client is kept and raised again at the end. A fatal one is dropped, and any other
        // exception leaves this method at once.
        if (BeforeDisconnect.Assigned())
            BeforeDisconnect(this);
        try {
            SendConnectEvent(false);
        } catch (const EDAError& e) {
            if (!IsFatalError(e))
                pending = std::current_exception();
        }
    }
    // What follows runs also when closing the clients failed; the error is
    // raised again at the end.
    if (HasState(csLoading)) {
        // While streaming, only the wanted state is recorded, and Loaded applies it. Outside
        // design mode this happens only when the options keep design connections.
        if (options_->KeepDesignConnected || HasState(csDesigning))
            SetStreamedConnected(value);
    } else if (value) {
        // When a prompt is needed, this method does not call PerformConnect itself. A refused
        // dialog raises SCannotConnect in design mode or for a streamed Connected, and Abort is
        // raised in every case.
        if (NeedPrompt()) {
            if (!ExecuteConnectDialog()) {
                if (HasState(csDesigning) || StreamedConnected())
                    DatabaseError(DaMessage(TDaMessage::SCannotConnect), this);
                Abort();
            }
        } else {
            PerformConnect(false);
        }
    } else {
        // The clients were told above; the inherited close must not call
        // BeforeDisconnect a second time.
        TNotifyEvent beforeDisconnect = BeforeDisconnect;
        BeforeDisconnect = TNotifyEvent();
        try {
            try {
                // If the inherited close fails with a fatal client error, the closing steps are
                // finished here by hand: DoDisconnect and AfterDisconnect. Any other error is
                // raised again at once.
                inherited::SetConnected(false);
            } catch (const EDAError& e) {
                // A fatal error of a client while closing leaves the
                // connection closed all the same.
                if (!IsFatalError(e))
                    throw;
                DoDisconnect();
                if (AfterDisconnect.Assigned())
                    AfterDisconnect(this);
            }
            // The transaction marker is cleared only when the close got this far. A rethrown error
            // leaves it as it was.
            transactionMarker_.clear();
        } catch (...) {
            // Puts the saved handler back before any exception leaves, so a failed close does not
            // lose the user's BeforeDisconnect.
            BeforeDisconnect = beforeDisconnect;
            throw;
        }
        BeforeDisconnect = beforeDisconnect;
    }
    // Raised last, so the connection is already closed when a client's earlier closing error
    // reaches the caller.
    if (pending)
        std::rethrow_exception(pending);
}

void TCustomDAConnection::PerformConnect(bool retry)
{
    // While loading, a connect request is only recorded. Loaded opens the connection once
    // streaming is done.
    if (HasState(csLoading)) {
        SetStreamedConnected(true);
        return;
    }
    if (GetConnected())
        return;
    // On a retry, BeforeConnect is not called again. Clients hear SendConnectEvent(true) only
    // after DoConnect succeeded, so a failed connect skips both the clients and AfterConnect.
    if (!retry && BeforeConnect.Assigned())
        BeforeConnect(this);
    DoConnect();
    SendConnectEvent(true);
    if (AfterConnect.Assigned())
        AfterConnect(this);
}

TClass TCustomDAConnection::SQLMonitorClass()
{
    // Every trace call of this unit asks this class for the active monitor, and the base returns
    // the base monitor class.
    return TCustomDASQLMonitor::StaticClass();
}

void TCustomDAConnection::DoConnect()
{
    // The before-call fills messageID and the after-call passes it back, so the monitor can pair
    // the two phases of one event.
    int32_t messageID = 0;
    TCustomDASQLMonitor::DBConnect(SQLMonitorClass(), this, messageID, true);
    CreateIConnection();
    // If no driver connection could be made, SCannotConnect is raised after the before-phase was
    // traced, and no after-phase follows.
    if (iConnection_ == nullptr)
        DatabaseError(DaMessage(TDaMessage::SCannotConnect), this);
    // The wait cursor brackets the driver work, and StopWait runs on failure too. The after-trace
    // is reached only when Connect succeeded.
    StartWait();
    try {
        iConnection_->SetUsername(username_);
        iConnection_->SetPassword(password_);
        iConnection_->SetServer(server_);
        iConnection_->SetProp(prAutoCommit, Variant(autoCommit_));
        iConnection_->SetProp(prConvertEOL, Variant(convertEOL_));
        // Login values and both properties are pushed on every connect, so a value changed while
        // disconnected takes effect here.
        iConnection_->Connect(AnsiString());
    } catch (...) {
        StopWait();
        throw;
    }
    StopWait();
    TCustomDASQLMonitor::DBConnect(SQLMonitorClass(), this, messageID, false);
}

void TCustomDAConnection::DoDisconnect()
{
    std::exception_ptr pending;
    // An open transaction is ended first, committed or rolled back according to
    // CommitOnDisconnect. This is skipped while DoError closes a lost link. A failure here is
    // kept, and the disconnect still runs.
    if (InTransaction() && !inProcessError_) {
        try {
            if (CommitOnDisconnect())
                Commit();
            else
                Rollback();
        } catch (...) {
            pending = std::current_exception();
        }
    }
    try {
        int32_t messageID = 0;
        TCustomDASQLMonitor::DBDisconnect(SQLMonitorClass(), this, messageID, true);
        if (iConnection_ != nullptr) {
            // A pooled driver connection goes back to the pool and is detached. A plain one is
            // only disconnected, and the component keeps the object.
            if (iConnection_->Pool != nullptr && ConnectionPoolManager() != nullptr) {
                ConnectionPoolManager()->ReturnConnection(iConnection_);
                SetIConnection(nullptr);
            } else {
                iConnection_->Disconnect();
            }
        }
        TCustomDASQLMonitor::DBDisconnect(SQLMonitorClass(), this, messageID, false);
    } catch (...) {
        // The first error wins. A commit or rollback failure is reported in preference to a later
        // disconnect failure.
        if (!pending)
            pending = std::current_exception();
    }
    if (!pending)
        return;
    // The kept error is raised again. The one exception: a fatal EDAError while the component is
    // being destroyed is swallowed.
    try {
        std::rethrow_exception(pending);
    } catch (const EDAError& e) {
        if (!(HasState(csDestroying) && IsFatalError(e)))
            throw;
    }
}

void TCustomDAConnection::Loaded()
{
    // TComponent::Loaded is called directly, so the inherited connection's own Loaded does not run
    // here.
    TComponent::Loaded();
    try {
        // Applies the streamed Connected once loading has finished. The streamed flag is cleared
        // whether or not opening succeeds, so a failed open is not tried again later.
        if (StreamedConnected())
            SetConnected(true);
    } catch (...) {
        SetStreamedConnected(false);
        throw;
    }
    SetStreamedConnected(false);
}

// --- Connection: transactions ----------------------------------------------------------

void TCustomDAConnection::StartTransaction()
{
    // Preconditions: the connection must be open and no transaction may be running. Each violation
    // raises a database error before anything is traced.
    if (!GetConnected())
        DatabaseError(DaMessage(TDaMessage::SConnectionIsClosed), this);
    if (InTransaction())
        DatabaseError(DaMessage(TDaMessage::STransactionInProgress), this);
    int32_t messageID = 0;
    TCustomDASQLMonitor::TRStart(SQLMonitorClass(), this, messageID, true);
    iConnection_->StartTransaction();
    // The marker is set only after the driver started the transaction, so a failing
    // StartTransaction leaves none.
    transactionMarker_ = "Local";
    // Autocommit is off while the transaction runs. EndTransaction restores the component's own
    // setting, which stays untouched here.
    iConnection_->SetProp(prAutoCommit, Variant(false));
    TCustomDASQLMonitor::TRStart(SQLMonitorClass(), this, messageID, false);
}

void TCustomDAConnection::Commit()
{
    EndTransaction(true);
}

void TCustomDAConnection::Rollback()
{
    EndTransaction(false);
}

void TCustomDAConnection::EndTransaction(bool commit)
{
    if (!GetConnected())
        DatabaseError(DaMessage(TDaMessage::SConnectionIsClosed), this);
    // One body serves commit and rollback. The member-function pointer picks the matching monitor
    // call, and both phases use it.
    const auto trace = commit ? &TCustomDASQLMonitor::TRCommit : &TCustomDASQLMonitor::TRRollback;
    int32_t messageID = 0;
    trace(SQLMonitorClass(), this, messageID, true);
    if (commit)
        iConnection_->Commit();
    else
        iConnection_->Rollback();
    // The marker is cleared and autocommit restored only after the driver call succeeded. A failed
    // commit leaves both as they were.
    transactionMarker_.clear();
    iConnection_->SetProp(prAutoCommit, Variant(autoCommit_));
    trace(SQLMonitorClass(), this, messageID, false);
}

void TCustomDAConnection::ApplyUpdates()
{
    // Collects the active datasets that cache updates. It is a lambda because the list is built
    // once to apply and again to commit.
    const auto cachedClients = [this] {
        std::vector<TMemDataSet*> result;
        for (int i = 0; i < DataSetCount(); ++i) {
            auto* dataSet = dynamic_cast<TMemDataSet*>(DataSets(i));
            if (dataSet != nullptr && dataSet->Active() && dataSet->CachedUpdates())
                result.push_back(dataSet);
        }
        return result;
    };
    // StartTransaction raises if a transaction is already running, so this cannot be nested inside
    // an explicit transaction.
    StartTransaction();
    try {
        for (TMemDataSet* dataSet : cachedClients())
            dataSet->ApplyUpdates();
        Commit();
    } catch (...) {
        // Any failure rolls everything back and rethrows. The datasets keep their cached changes,
        // so the apply can be tried again.
        Rollback();
        throw;
    }
    // The caches are cleared only after the server committed. A failed commit therefore keeps
    // every dataset's pending updates.
    for (TMemDataSet* dataSet : cachedClients())
        dataSet->CommitUpdates();
}

// --- Connection: errors ----------------------------------------------------------------

void TCustomDAConnection::DoError(const Exception& e, bool& fail, bool& reconnect)
{
    int32_t messageID = 0;
    // The error reaches the monitor before the user sees it. OnError is called only for EDAError,
    // and may change fail.
    TCustomDASQLMonitor::DBError(SQLMonitorClass(), e, messageID, true);
    const auto* daError = dynamic_cast<const EDAError*>(&e);
    if (daError != nullptr && OnError.Assigned())
        OnError(this, *daError, fail);
    const bool fatal = daError != nullptr && IsFatalError(*daError);
    // A reconnect is wanted only for a fatal error on an open connection outside a transaction.
    // Example: a fatal error outside any transaction, with no prepared dataset or command, leaves
    // reconnect true.
    reconnect = GetConnected() && !InTransaction() && fatal;
    if (reconnect) {
        for (int i = 0; i < DataSetCount(); ++i) {
            auto* dataSet = dynamic_cast<TMemDataSet*>(DataSets(i));
            if (dataSet != nullptr && dataSet->GetPrepared()) {
                // Returning here also leaves the disconnect step at the end of this method unrun.
                reconnect = false;
                return;
            }
        }
        // A prepared statement would not survive a new link either.
        for (TCustomDASQL* sql : sqls_) {
            if (sql->Prepared()) {
                reconnect = false;
                return;
            }
        }
    }
    // Re-entry guard: the Disconnect below can produce driver errors that come back into DoError.
    if (inProcessError_)
        return;
    if (!reconnect && fatal) {
        // TRestoreOnExit puts the old flag back when the scope ends. While it is set, DoDisconnect
        // skips the commit or rollback, and nested errors return at the guard above.
        const TRestoreOnExit endOfError(inProcessError_);
        inProcessError_ = true;
        try {
            Disconnect();
        } catch (const Exception&) {
            // The link is lost; `e` is the error to report, not this one.
        }
    }
}

// --- Connection: catalogue -------------------------------------------------------------

void TCustomDAConnection::GetTableNames(TStrings& list)
{
    // The base has no catalogue, so each of these lists comes back empty.
    list.Clear();
}

void TCustomDAConnection::GetDatabaseNames(TStrings& list)
{
    list.Clear();
}

void TCustomDAConnection::GetStoredProcNames(TStrings& list)
{
    list.Clear();
}

// =============================================================================
// 3. Parameters
// =============================================================================

// --- Parameters ------------------------------------------------------------------------

TDAParam::TDAParam(TCollection* collection) : TParam(collection) {}

TDAParam::~TDAParam()
{
    // Releases this parameter's reference to its object.
    FreeObject();
}

void TDAParam::CreateObject()
{
    // Precondition: no object is held yet. Only blob types get one, an empty TBlob; other object
    // types start without an object.
    Assert(paramObject_ == nullptr, "Parameter already holds an object", "DBAccess");
    if (IsBlobDataType())
        paramObject_ = new TBlob(false);
}

void TDAParam::FreeObject()
{
    // The object is reference-counted, so Release drops only this parameter's share. The field is
    // cleared either way.
    if (paramObject_ != nullptr)
        paramObject_->Release();
    paramObject_ = nullptr;
}

void TDAParam::SetParamObject(TSharedObject* object)
{
    // Take the new reference first: the object may be the one held now.
    if (object != nullptr)
        object->AddRef();
    FreeObject();
    paramObject_ = object;
    // A non-null object also marks the value as bound. A null object leaves the base value as it
    // was.
    if (object != nullptr)
        MarkBound();
}

void TDAParam::MarkBound()
{
    // Writes the text "Object" into the base value, so the base class sees the parameter as
    // non-null while the real value lives in paramObject_.
    TParam::SetAsVariant(Variant(AnsiString("Object")));
}

TBlob* TDAParam::Blob()
{
    auto* blob = dynamic_cast<TBlob*>(paramObject_);
    // Callers check IsBlobDataType before calling. The assertion catches a non-blob object, or
    // none at all.
    Assert(blob != nullptr, "Parameter holds no blob", "DBAccess");
    return blob;
}

void TDAParam::SetDataType(TFieldType value)
{
    // Setting the same type does nothing, so the blob a parameter holds is not freed and made
    // again.
    if (value == GetDataType())
        return;
    // Leaving an object type frees the object, and entering one creates it. Example: ftString to
    // ftBlob frees nothing, sets the type, and CreateObject makes an empty TBlob.
    if (IsObjectDataType())
        FreeObject();
    TParam::SetDataType(value);
    if (IsObjectDataType(value))
        CreateObject();
}

AnsiString TDAParam::GetAsString()
{
    // A blob parameter reads its blob's contents. A non-null date or date-time value goes through
    // DateToStr, which gives the date part only.
    if (IsBlobDataType())
        return Blob()->GetAsString();
    const TFieldType type = GetDataType();
    if ((type == ftDate || type == ftDateTime) && !GetIsNull())
        return DateToStr(AsDateTime());
    return TParam::GetAsString();
}

void TDAParam::SetAsString(const AnsiString& value)
{
    // A blob parameter stores the text in its blob. An ftWideString parameter converts it with
    // AnsiToWide, so its value stays a wide string.
    if (IsBlobDataType()) {
        Blob()->SetAsString(value);
        MarkBound();
    } else if (GetDataType() == ftWideString) {
        SetAsWideString(AnsiToWide(value));
    } else {
        TParam::SetAsString(value);
    }
}

WideString TDAParam::GetAsWideString()
{
    if (IsBlobDataType())
        return Blob()->GetAsWideString();
    // The base value is converted by the variant, whatever type it holds.
    return TParam::GetAsVariant().AsWideString();
}

void TDAParam::SetAsWideString(const WideString& value)
{
    if (IsBlobDataType()) {
        Blob()->SetAsWideString(value);
        MarkBound();
    } else {
        TParam::SetAsVariant(Variant(value));
    }
}

void TDAParam::SetAsBlob(const AnsiString& value)
{
    // Switches the type first, so a blob object exists. From ftMemo the old memo blob is freed and
    // a new one created.
    SetDataType(ftBlob);
    Blob()->SetAsString(value);
    MarkBound();
}

void TDAParam::SetAsMemo(const AnsiString& value)
{
    SetDataType(ftMemo);
    Blob()->SetAsString(value);
    MarkBound();
}

Variant TDAParam::GetAsVariant()
{
    // A blob parameter's value is its contents as a string, not the "Object" marker in the base
    // value.
    if (IsBlobDataType())
        return Variant(Blob()->GetAsString());
    return TParam::GetAsVariant();
}

void TDAParam::SetAsVariant(const Variant& value)
{
    if (IsBlobDataType()) {
        // A null or empty variant empties the blob. The parameter is marked bound, yet GetIsNull
        // still reports true because the size is zero.
        Blob()->SetAsString(VarIsNull(value) || VarIsEmpty(value) ? AnsiString() : value.AsString());
        MarkBound();
    } else {
        TParam::SetAsVariant(value);
    }
}

void TDAParam::SetText(const AnsiString& value)
{
    // A blob parameter takes text through SetAsVariant, so the blob holds it and the parameter is
    // marked bound.
    if (IsBlobDataType())
        SetAsVariant(Variant(value));
    else
        TParam::SetText(value);
}

bool TDAParam::GetIsNull()
{
    // For blobs, null means no object or an empty one. Example: SetAsBlob with an empty string
    // leaves a TBlob of size 0, and IsNull is true.
    if (IsBlobDataType())
        return paramObject_ == nullptr || Blob()->GetSize() == 0;
    return TParam::GetIsNull();
}

void TDAParam::Clear()
{
    // A blob parameter with an object empties it and keeps the object. A blob parameter without
    // one falls through to the base Clear.
    if (IsBlobDataType() && paramObject_ != nullptr)
        Blob()->Clear();
    else
        TParam::Clear();
}

void TDAParam::LoadFromStream(TStream& stream, TFieldType blobType)
{
    // The type is set first, so a blob type has its object. The stream is rewound to 0 whatever
    // its position, and the whole stream is read.
    SetDataType(blobType);
    stream.SetPosition(0);
    if (IsBlobDataType()) {
        Blob()->LoadFromStream(stream);
        MarkBound();
    } else {
        TParam::LoadFromStream(stream, blobType);
    }
}

TBlob* TDAParam::GetAsBlobRef()
{
    // An untyped parameter becomes ftBlob, and so gets a blob object. Any other non-blob type
    // returns null rather than converting.
    if (GetDataType() == ftUnknown)
        SetDataType(ftBlob);
    return IsBlobDataType() ? Blob() : nullptr;
}

TBlob* TDAParam::GetAsMemoRef()
{
    // The memo counterpart: an untyped parameter becomes ftMemo, and other non-blob types give
    // null.
    if (GetDataType() == ftUnknown)
        SetDataType(ftMemo);
    return IsBlobDataType() ? Blob() : nullptr;
}

void TDAParam::SetAsBlobRef(TBlob* blob)
{
    ShareBlob(blob, ftBlob);
}

void TDAParam::SetAsMemoRef(TBlob* blob)
{
    ShareBlob(blob, ftMemo);
}

void TDAParam::ShareBlob(TBlob* blob, TFieldType type)
{
    // Held across FreeObject: the blob may be the one this parameter holds.
    if (blob != nullptr)
        blob->AddRef();
    FreeObject();
    // The type is written raw, before the shared blob is attached. SetParamObject then marks the
    // parameter bound when the blob is not null.
    SetRawDataType(type);
    SetParamObject(blob);
    // Drops the temporary reference taken at the top. SetParamObject took its own, so the
    // parameter keeps exactly one share.
    if (blob != nullptr)
        blob->Release();
}

void TDAParam::SetBlobData(const uint8_t* data, int count)
{
    // A count of zero or less gives an empty blob without reading data. A positive count copies
    // that many bytes, for example 3 bytes into a 3-character string.
    SetAsBlob(count > 0 ? AnsiString(reinterpret_cast<const char*>(data), static_cast<size_t>(count)) : AnsiString());
}

void TDAParam::Assign(TPersistent* source)
{
    // From another DA parameter: value, size, and the same object. Both parameters then hold one
    // blob, whose count rises by one.
    if (auto* param = dynamic_cast<TDAParam*>(source)) {
        AssignParam(param);
        SetSize(param->GetSize());
        SetParamObject(param->ParamObject());
        return;
    }
    if (auto* param = dynamic_cast<TParam*>(source)) {
        // From a plain TParam only the value, type and name come over, through AssignParam.
        AssignParam(param);
        return;
    }
    if (auto* lob = dynamic_cast<ILargeObjectSource*>(source)) {
        const TFieldType type = lob->DataType();
        // Only the four large-object types are accepted. Any other type raises
        // SDataTypeNotSupported before anything is read.
        if (type != ftBlob && type != ftMemo && type != ftOraBlob && type != ftOraClob)
            throw Exception(DaMessage(TDaMessage::SDataTypeNotSupported));
        // The object is copied through a memory stream, so the parameter gets its own blob rather
        // than sharing the source.
        TMemoryStream stream;
        lob->SaveToStream(stream);
        LoadFromStream(stream, type);
        return;
    }
    TParam::Assign(source);
}

namespace {

// A type beyond the platform's field types (a driver's own), which travels
// as its ordinal.
bool IsExtendedDataType(TFieldType type)
{
    // Masks the ordinal to its low seven bits. Example: 40 gives 40, so extended; 166 gives 38, so
    // extended; 20 gives 20, so not.
    return (static_cast<int>(type) & 0x7F) >= 38;
}

}  // namespace

void TDAParam::Publish(TPublisher<TDAParam>& p)
{
    // DataType is stored only for a known, non-extended type. Extended types travel through the
    // ExtDataType property instead, so a reader without them does not meet an unknown value.
    p.Property("DataType", &TParam::DataType, &TParam::SetDataType).Stored([](TDAParam* param) {
        const TFieldType type = param->GetDataType();
        return type != ftUnknown && !IsExtendedDataType(type);
    });
}

void TDAParam::DefineProperties(TFiler& filer)
{
    TParam::DefineProperties(filer);
    // Written only for an extended type, as the low byte of its ordinal. Reading passes the
    // integer back through SetDataType, so a blob type gets its object.
    const bool extended = IsExtendedDataType(GetDataType());
    filer.DefineProperty(
        "ExtDataType", [this](TReader& reader) { SetDataType(static_cast<TFieldType>(reader.ReadInteger())); },
        [this](TWriter& writer) { writer.WriteInteger(static_cast<int>(GetDataType()) & 0xFF); }, extended);
}

void TDAParam::Assign(const TStrings& lines)
{
    // The lines become one memo value, joined as TStrings::Text gives them.
    SetAsMemo(lines.Text());
}

void TDAParam::AssignParam(TParam* param)
{
    if (param == nullptr)
        return;
    auto* daParam = dynamic_cast<TDAParam*>(param);
    // The type comes first, so a blob type has its object before any value arrives.
    SetDataType(param->GetDataType());
    // Four cases: a null source clears; a plain source into a blob copies the variant into the
    // blob; a DA blob source only marks bound; anything else copies the base value.
    if (param->IsNull()) {
        Clear();
    } else if (IsBlobDataType() && daParam == nullptr) {
        SetAsVariant(param->GetAsVariant());
    } else if (daParam != nullptr && daParam->IsBlobDataType()) {
        // The blob itself is shared by the caller (Assign).
        MarkBound();
    } else {
        TParam::SetAsVariant(param->GetAsVariant());
    }
    // The name always follows the source. The direction is copied only when this parameter has
    // none yet.
    SetName(param->Name());
    if (ParamType() == ptUnknown)
        SetParamType(param->ParamType());
}

TDAParams::TDAParams(TPersistent* owner) : TParams(owner, TDAParam::StaticClass()) {}

TDAParam* TDAParams::CreateParam(TFieldType fieldType, const AnsiString& name, TParamType paramType)
{
    // Created untyped, then typed through TDAParam::SetDataType, so that a blob type gets its
    // TBlob.
    auto* param = static_cast<TDAParam*>(TParams::CreateParam(ftUnknown, name, paramType));
    param->SetDataType(fieldType);
    return param;
}

// =============================================================================
// 4. The SQL command component
// =============================================================================

// --- SQL command component -------------------------------------------------------------

TCustomDASQL::TCustomDASQL(TComponent* owner) : TComponent(owner)
{
    // The internal command of a dataset: the dataset hands its record set's
    // command over and hears macro changes itself.
    dataSet_ = dynamic_cast<TCustomDADataSet*>(owner);
    // Every change of the text runs SQLChanged, which rebuilds the final statement and the
    // parameter list.
    sql_ = new TStringList();
    sql_->OnChange = [this](TStrings*) { SQLChanged(); };
    params_ = new TDAParams(this);
    macros_ = new TMacros(dataSet_ != nullptr ? static_cast<TPersistent*>(dataSet_) : this);
    // True only for a command created in design mode; Loaded clears it.
    designCreate_ = HasState(csDesigning);
    // A stand-alone command creates its driver command now. A dataset's command receives the
    // record set's command through SetICommand.
    if (dataSet_ == nullptr)
        CreateICommand();
}

TCustomDASQL::~TCustomDASQL()
{
    try {
        // Unprepares before the driver command goes away. The connection is then told that this
        // client has gone.
        UnPrepare();
    } catch (const Exception&) {
        // A destructor must not throw; the statement goes with its command.
    }
    if (connection_ != nullptr)
        connection_->UnRegisterClient(this);
    delete macros_;
    delete params_;
    delete sql_;
    // Only a stand-alone command owns its driver command. A dataset's belongs to the record set.
    if (dataSet_ == nullptr)
        delete iCommand_;
}

TCustomDAConnection* TCustomDASQL::UsedConnection() const
{
    // A dataset's internal command always uses the dataset's connection, and its own connection_
    // field is not consulted.
    return dataSet_ != nullptr ? dataSet_->UsedConnection() : connection_;
}

bool TCustomDASQL::Traced() const
{
    // LockDebug suppresses tracing, as CheckUpdateQuery does for its helper dataset.
    return !LockDebug;
}

void TCustomDASQL::Loaded()
{
    inherited::Loaded();
    designCreate_ = false;
}

void TCustomDASQL::CreateICommand()
{
    TCustomDAConnection* connection = UsedConnection();
    // Without a connection the command is set to none, and SetICommand returns at once.
    SetICommand(connection != nullptr ? connection->CreateICommand() : nullptr);
}

void TCustomDASQL::FreeICommand()
{
    delete iCommand_;
    // Deletes the driver command, then lets SetICommand record that there is none.
    iCommand_ = nullptr;
    SetICommand(nullptr);
}

void TCustomDASQL::SetICommand(TCRCommand* command)
{
    // The new driver command is given the connection, the current final statement, autocommit and
    // the after-execute hook, so it matches the component.
    iCommand_ = command;
    if (command == nullptr)
        return;
    TCustomDAConnection* connection = UsedConnection();
    command->SetConnection(connection != nullptr ? connection->IConnection() : nullptr);
    command->SetSQL(finalSQL_);
    command->SetProp(prAutoCommit, Variant(autoCommit_));
    command->AfterExecute = [this](bool result) { DoAfterExecute(result); };
    Variant driverParses;
    // When the driver does not find parameters itself, the component's list is written as
    // descriptions: names, types and directions, no values.
    if (!(command->GetProp(prParamCheck, driverParses) && driverParses.AsBoolean()))
        WriteParams(false);
}

void TCustomDASQL::CheckICommand()
{
    // A dataset's command belongs to its record set.
    if (connection_ == nullptr || dataSet_ != nullptr)
        return;
    // A probe from the connection shows which driver command class it makes. If the current
    // command is of the same dynamic type it is kept, and the probe is discarded.
    std::unique_ptr<TCRCommand> probe(connection_->CreateICommand());
    if (iCommand_ != nullptr && probe != nullptr) {
        const TCRCommand& current = *iCommand_;
        const TCRCommand& wanted = *probe;
        if (typeid(current) == typeid(wanted))
            return;
    }
    // Otherwise the current one is freed and the probe becomes the command. With a null probe the
    // command ends up with none.
    FreeICommand();
    SetICommand(probe.release());
}

void TCustomDASQL::CheckConnection()
{
    // Raises SConnectionNotDefined with no connection, and opens a closed connection, which may
    // show the login prompt. Then it binds the driver command.
    TCustomDAConnection* connection = UsedConnection();
    if (connection == nullptr)
        DatabaseError(DaMessage(TDaMessage::SConnectionNotDefined), this);
    if (!connection->Connected())
        connection->Connect();
    if (iCommand_ != nullptr)
        iCommand_->SetConnection(connection->IConnection());
}

void TCustomDASQL::SetConnection(TCustomDAConnection* value)
{
    if (value == connection_)
        return;
    // Before switching, a dataset's command closes and unprepares its dataset; a stand-alone
    // command only unprepares.
    if (dataSet_ != nullptr)
        dataSet_->Disconnect();
    else
        UnPrepare();
    if (connection_ != nullptr)
        connection_->UnRegisterClient(this);
    connection_ = value;
    if (connection_ != nullptr) {
        // Registers for connect changes, then lets CheckICommand swap the driver command when the
        // new connection makes another class.
        connection_->RegisterClient(this, TConnectChangeEvent::Bind<&TCustomDASQL::ConnectChange>(this));
        CheckICommand();
    }
    // Also runs with a null connection, so the driver command never keeps the old link.
    if (iCommand_ != nullptr)
        iCommand_->SetConnection(connection_ != nullptr ? connection_->IConnection() : nullptr);
}

void TCustomDASQL::ConnectChange(TObject*, bool connecting)
{
    // Only closing matters here. When the link opens, nothing is prepared again until the next
    // Prepare or Execute.
    if (connecting)
        return;
    if (dataSet_ != nullptr)
        dataSet_->Disconnect();
    else
        UnPrepare();
}

void TCustomDASQL::SetSQL(const TStrings& lines)
{
    // Identical text is ignored, so SQLChanged does not run. BeginUpdate and EndUpdate make an
    // Assign fire one change, not one per line.
    if (lines.Text() == sql_->Text())
        return;
    sql_->BeginUpdate();
    try {
        sql_->Assign(lines);
    } catch (...) {
        sql_->EndUpdate();
        throw;
    }
    sql_->EndUpdate();
}

void TCustomDASQL::SQLChanged()
{
    if (dataSet_ != nullptr) {
        // A dataset that keeps its rows stays on them while ReadAgain reads
        // its new statement; the fields follow the new one when it opens.
        if (!dataSet_->statementApart_) {
            dataSet_->Close();
            dataSet_->UnPrepare();
        }
        // The field definitions are marked stale, so the next open builds them from the new
        // statement.
        dataSet_->FieldDefs()->SetUpdated(false);
        if (TCRCommand* command = dataSet_->ICommand())
            command->SetCursorState(csInactive);
        dataSet_->ScanMacros();
    } else {
        // A stand-alone command unprepares and scans macros from its own text only.
        UnPrepare();
        macros_->Scan(sql_->Text());
    }
    // Assembled last, after the macros are rescanned, so that the expansion sees the current macro
    // list.
    AssembleSQL();
}

void TCustomDASQL::MacroChanged(TMacro*)
{
    // A changed macro value rebuilds the final statement and, with it, the parameter list.
    AssembleSQL();
}

void TCustomDASQL::SetParamCheck(bool value)
{
    paramCheck_ = value;
    // Design mode always checks parameters. Example: ParamCheck false in design gives true here,
    // so the parameter list still follows the text.
    const bool check = value || HasState(csDesigning);
    if (iCommand_ != nullptr)
        iCommand_->SetProp(prParamCheck, Variant(check));
    if (check)
        AssembleSQL();
}

void TCustomDASQL::SetAutoCommit(bool value)
{
    autoCommit_ = value;
    if (iCommand_ != nullptr)
        iCommand_->SetProp(prAutoCommit, Variant(value));
}

AnsiString TCustomDASQL::GetFinalSQL()
{
    // Trailing blanks and line breaks are trimmed before macros are expanded, so the final text
    // never ends in the list's last line break.
    AnsiString text = TrimRight(sql_->Text());
    if (macros_->Count() > 0)
        macros_->Expand(text);
    return text;
}

std::unique_ptr<TParser> TCustomDASQL::CreateParser(const AnsiString& text)
{
    // A dataset's command parses with the dataset's parser. A stand-alone command uses the plain
    // TParser.
    if (dataSet_ != nullptr)
        return dataSet_->CreateParser(text);
    return std::make_unique<TParser>(text);
}

AnsiString TCustomDASQL::ParseSQL(TDAParams& params)
{
    // A stand-alone command uses '"' for both quotes. A dataset supplies its own opening and
    // closing characters.
    const char openQuote = dataSet_ != nullptr ? dataSet_->OpenQuote() : '"';
    const char closeQuote = dataSet_ != nullptr ? dataSet_->CloseQuote() : '"';
    std::unique_ptr<TParser> parser = CreateParser(finalSQL_);
    // Blanks are kept, so that the source text between lexemes can be copied back unchanged.
    parser->OmitBlank = false;
    parser->OmitComment = true;
    parser->Uppercase = false;
    parser->QuotedString = true;
    params.BeginUpdate();
    params.Clear();
    AnsiString result;
    result.reserve(finalSQL_.size());
    AnsiString lexeme;
    const AnsiString& text = finalSQL_;
    // The source text of the lexeme just read, blanks and comments before it
    // included, so that the output is the input but for the parameters.
    const auto source = [&] {
        return text.substr(static_cast<size_t>(parser->PrevPos()),
                           static_cast<size_t>(parser->CurrPos() - parser->PrevPos()));
    };
    try {
        for (int32_t code = parser->GetNext(lexeme); code != lcEnd; code = parser->GetNext(lexeme)) {
            // Any lexeme other than a colon, and any string literal, is copied unchanged. A colon
            // inside quotes therefore never starts a parameter.
            if (lexeme != ":" || code == lcString) {
                result += source();
                continue;
            }
            AnsiString copied = source();
            code = parser->GetNext(lexeme);
            AnsiString name;
            // ":@name" is accepted too: the "@" becomes part of the parameter name.
            if (code != lcEnd && lexeme == "@") {
                copied += source();
                name = "@";
                code = parser->GetNext(lexeme);
            }
            // A name is an identifier, a number, or another positive lexeme starting with a letter
            // or '_'. Example: ":1" gives parameter "1", while ":=" is copied as text.
            const bool isName = code == lcIdent || code == lcNumber ||
                                (code > 0 && !lexeme.empty() &&
                                 (std::isalpha(static_cast<unsigned char>(lexeme[0])) != 0 || lexeme[0] == '_'));
            if (!isName) {
                // Not a parameter: the colon and the lexeme after it stay
                // as they are ("::", ": ").
                result += copied;
                if (code != lcEnd)
                    result += source();
                continue;
            }
            name += lexeme;
            // A name wrapped in the dataset's quotes loses them, so a name read as "Order Id" with
            // its quotes gives the parameter Order Id.
            if (name.size() >= 2 && name.front() == openQuote && name.back() == closeQuote)
                name = name.substr(1, name.size() - 2);
            // Each occurrence adds one parameter and one "?". Example: "where a = :x or b = :x"
            // gives "where a = ? or b = ?" with two entries named x.
            params.CreateParam(ftUnknown, name, ptUnknown);
            result += "?";
        }
    } catch (...) {
        // Keeps BeginUpdate and EndUpdate paired when the parser fails.
        params.EndUpdate();
        throw;
    }
    params.EndUpdate();
    return result;
}

void TCustomDASQL::AssembleSQL()
{
    // A dataset's command takes the dataset's final text, with its filter and master conditions
    // added; a stand-alone command uses its own.
    finalSQL_ = dataSet_ != nullptr ? dataSet_->GetFinalSQL() : GetFinalSQL();
    // With parameter checking off outside design mode, the text goes to the driver as written. The
    // parameter list is left as it is.
    if (!paramCheck_ && !HasState(csDesigning)) {
        if (iCommand_ != nullptr)
            iCommand_->SetSQL(finalSQL_);
        return;
    }
    Variant driverParses;
    if (iCommand_ != nullptr && iCommand_->GetProp(prParamCheck, driverParses) && driverParses.AsBoolean()) {
        // The driver finds the parameters itself; the values survive by name.
        TDAParams old(nullptr);
        old.Assign(params_);
        iCommand_->SetSQL(finalSQL_);
        params_->BeginUpdate();
        params_->Clear();
        for (int i = 0; i < iCommand_->GetParamCount(); ++i) {
            const TParamDesc* desc = iCommand_->GetParam(i);
            TDAParam* param = params_->CreateParam(GetFieldTypeOf(desc->GetDataType()), desc->GetName(),
                                                   static_cast<TParamType>(desc->GetParamType()));
            // Matched by name against the previous list, so a value survives even when the
            // parameter moves in the text.
            if (TDAParam* previous = old.FindParam(desc->GetName())) {
                param->Assign(previous);
                param->SetName(desc->GetName());
            }
        }
        params_->EndUpdate();
        return;
    }
    TDAParams parsed(nullptr);
    // Parses the text; the result, with "?" markers, becomes finalSQL_ and goes to the driver.
    finalSQL_ = ParseSQL(parsed);
    for (int i = 0; i < parsed.Count(); ++i) {
        if (TDAParam* old = params_->FindParam(parsed[i]->Name())) {
            // The value survives; the name is written as the new text has it.
            const AnsiString name = parsed[i]->Name();
            parsed[i]->Assign(old);
            parsed[i]->SetName(name);
        }
    }
    // The parameter list is replaced whole by the parsed one. The driver then gets the "?" text
    // and the new descriptions.
    params_->Assign(&parsed);
    if (iCommand_ != nullptr)
        iCommand_->SetSQL(finalSQL_);
    WriteParams(false);
}

void TCustomDASQL::WriteParams(bool writeValue)
{
    if (iCommand_ == nullptr)
        return;
    for (int i = 0; i < params_->Count(); ++i) {
        TDAParam* param = params_->Items(i);
        // Descriptions are matched by position. Missing ones are added, so the driver's list grows
        // to the component's count.
        TParamDesc* desc = i < iCommand_->GetParamCount() ? iCommand_->GetParam(i) : iCommand_->AddParam();
        desc->SetName(param->Name());
        const uint16_t dataType = GetDataType(param->DataType());
        desc->SetDataType(dataType);
        desc->SetParamType(static_cast<TParamDirection>(param->ParamType()));
        // With writeValue false only name, type and direction are written, as SetICommand and
        // AssembleSQL need.
        if (!writeValue)
            continue;
        if (param->IsObjectDataType()) {
            // An object parameter passes its null flag, and its shared object only when it is not
            // null.
            desc->SetNull(param->IsNull());
            if (!param->IsNull())
                desc->SetObject(param->ParamObject());
            continue;
        }
        Variant value = param->Value();
        // Dates go to the driver as whole day numbers. Example: 45000.75 becomes 45000.
        if (param->DataType() == ftDate && !VarIsClear(value))
            value = Variant(static_cast<int32_t>(std::floor(value.AsDouble())));
        else if ((dataType == dcBytes || dataType == dcVarBytes || dataType == dcBlob) &&
                 value.VarType() == varString) {
            const AnsiString bytes = value.AsString();
            value = Variant::FromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        }
        desc->SetValue(value);
    }
    // Extra descriptions are removed from the end. Example: three descriptions and two parameters
    // leave two.
    while (iCommand_->GetParamCount() > params_->Count())
        iCommand_->DeleteParam(iCommand_->GetParamCount() - 1);
}

void TCustomDASQL::ReadParams()
{
    if (iCommand_ == nullptr)
        return;
    // Walks the shorter of the two lists. Object parameters are skipped, and only output-capable
    // or unknown directions take a value back.
    for (int i = 0; i < params_->Count() && i < iCommand_->GetParamCount(); ++i) {
        TDAParam* param = params_->Items(i);
        if (param->IsObjectDataType())
            continue;
        const TParamType direction = param->ParamType();
        if (direction == ptUnknown || direction == ptOutput || direction == ptInputOutput || direction == ptResult)
            param->SetValue(iCommand_->GetParam(i)->GetValue());
    }
}

void TCustomDASQL::Prepare()
{
    // Preparing twice does nothing.
    if (Prepared())
        return;
    // CheckConnection raises without a connection, so UsedConnection is not null after it.
    CheckConnection();
    int32_t messageID = 0;
    const TClass monitorClass = UsedConnection()->SQLMonitorClass();
    if (Traced())
        TCustomDASQLMonitor::SQLPrepare(monitorClass, this, finalSQL_, params_, messageID, true);
    // The after-phase is traced only when the driver prepare succeeds.
    iCommand_->Prepare();
    if (Traced())
        TCustomDASQLMonitor::SQLPrepare(monitorClass, this, finalSQL_, params_, messageID, false);
}

void TCustomDASQL::UnPrepare()
{
    if (Prepared())
        iCommand_->Unprepare();
}

bool TCustomDASQL::Prepared() const
{
    return iCommand_ != nullptr && iCommand_->GetPrepared();
}

bool TCustomDASQL::Executing() const
{
    Variant value;
    // A driver command that does not know prExecuting reports false.
    return iCommand_ != nullptr && iCommand_->GetProp(prExecuting, value) && value.AsBoolean();
}

int32_t TCustomDASQL::RowsAffected() const
{
    Variant value;
    // Zero when there is no driver command or it does not report prRowsAffected.
    return iCommand_ != nullptr && iCommand_->GetProp(prRowsAffected, value) ? value.AsInteger() : 0;
}

void TCustomDASQL::Execute(int32_t iters)
{
    // A call while a statement is still running returns silently.
    if (Executing())
        return;
    CheckConnection();
    if (iCommand_ == nullptr)
        DatabaseError(DaMessage(TDaMessage::SConnectionNotDefined), this);
    int32_t messageID = 0;
    const TClass monitorClass = UsedConnection()->SQLMonitorClass();
    if (Traced())
        TCustomDASQLMonitor::SQLExecute(monitorClass, this, finalSQL_, params_, AnsiString(), messageID, true);
    StartWait();
    try {
        // Values are written at execute time, inside the wait cursor, so each Execute sends the
        // current parameter values.
        WriteParams(true);
        iCommand_->Execute(iters);
    } catch (...) {
        StopWait();
        throw;
    }
    StopWait();
    if (Traced())
        TCustomDASQLMonitor::SQLExecute(monitorClass, this, finalSQL_, params_, AnsiString(), messageID, false);
}

bool TCustomDASQL::WaitExecuting(int timeoutSeconds)
{
    // Polls while pumping the message queue. A timeout of 0 waits for as long as execution lasts;
    // 2 gives up after 2000 ms.
    const uint32_t start = GetTickCount();
    while (Executing()) {
        // Unsigned subtraction survives the tick counter wrapping. Example: start 0xFFFFFF00, now
        // 0x100 gives 0x200 ms.
        if (timeoutSeconds != 0 && GetTickCount() - start >= static_cast<uint32_t>(timeoutSeconds) * 1000u)
            return false;
        MSG message{};
        if (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            // A quit message is taken off the queue but not acted on here.
            if (message.message != WM_QUIT) {
                TranslateMessage(&message);
                DispatchMessage(&message);
            }
        } else {
            // With nothing queued, the thread sleeps 1 ms instead of spinning.
            Sleep(1);
        }
    }
    return true;
}

void TCustomDASQL::DoAfterExecute(bool result)
{
    // Output values are read back only after success. AfterExecute runs in both cases and receives
    // the result.
    if (result)
        ReadParams();
    if (AfterExecute.Assigned())
        AfterExecute(this, result);
}

void TCustomDASQL::DefineProperties(TFiler& filer)
{
    inherited::DefineProperties(filer);
    // The collections are streamed through DefineCollections, which the dataset also calls for its
    // internal command.
    DefineCollections(filer);
}

void TCustomDASQL::DefineCollections(TFiler& filer)
{
    // ParamData and MacroData are written only when they have entries. Reading checks for a
    // collection value first.
    filer.DefineProperty(
        "ParamData",
        [this](TReader& reader) {
            reader.CheckValue(vaCollection);
            reader.ReadCollection(params_);
        },
        [this](TWriter& writer) { writer.WriteCollection(params_); }, params_->Count() > 0);
    filer.DefineProperty(
        "MacroData",
        [this](TReader& reader) {
            reader.CheckValue(vaCollection);
            reader.ReadCollection(macros_);
        },
        [this](TWriter& writer) { writer.WriteCollection(macros_); }, macros_->Count() > 0);
}

void TCustomDASQL::AssignTo(TPersistent* dest)
{
    auto* target = dynamic_cast<TCustomDASQL*>(dest);
    if (target == nullptr) {
        inherited::AssignTo(dest);
        return;
    }
    // The connection comes first and the text before the parameters. Setting the text rebuilds the
    // list, and the Assign after it restores the values.
    target->SetConnection(connection_);
    target->SetParamCheck(paramCheck_);
    target->SQL()->SetText(sql_->Text());
    target->Macros()->Assign(macros_);
    target->Params()->Assign(params_);
    target->Debug = Debug;
    target->SetAutoCommit(autoCommit_);
}

// =============================================================================
// 5. The master/detail link
// =============================================================================

// --- Master/detail link ----------------------------------------------------------------

TDataSet* TDADetailDataLink::DetailDataSet()
{
    return detail_;
}

void TDADetailDataLink::ActiveChanged()
{
    // Refreshes the detail's parameters only while the detail is active, not being destroyed, and
    // the link itself is active.
    if (detail_ != nullptr && detail_->Active() && !detail_->HasState(csDestroying) && Active())
        detail_->RefreshParams();
}

void TDADetailDataLink::RecordChanged(TField* field)
{
    // A change notice about a field of another dataset is ignored.
    if (field != nullptr && field->DataSet() != DataSet())
        return;
    if (detail_ == nullptr || !detail_->Active())
        return;
    // A change of one field while the detail edits is the detail's own
    // business (posting a detail row copies the master's values).
    if (field != nullptr && (detail_->State() == dsEdit || detail_->State() == dsInsert))
        return;
    // A whole-record change, or one field while the detail browses, copies the master values into
    // the parameters and may refresh the detail.
    detail_->RefreshParams();
}

void TDADetailDataLink::CheckBrowseMode()
{
    if (detail_ == nullptr || !detail_->Active())
        return;
    TDataSet* master = DataSet();
    const bool detailPending = detail_->State() == dsEdit || detail_->State() == dsInsert;
    // While the master inserts a row and the detail holds its own edit or insert, the detail's
    // pending row is left alone.
    if (master != nullptr && master->State() == dsInsert && detailPending)
        return;
    detail_->CheckBrowseMode();
}

// =============================================================================
// 6. The SQL dataset
// =============================================================================

// --- SQL dataset: options --------------------------------------------------------------

void TDADataSetOptions::SetRequiredFields(bool value)
{
    // Also sets the owner's flag and marks its field definitions stale, so the next open applies
    // it.
    requiredFields_ = value;
    if (owner_ != nullptr) {
        owner_->RequiredFields = value;
        owner_->FieldDefs()->SetUpdated(false);
    }
}

void TDADataSetOptions::SetNumberRange(bool value)
{
    numberRange_ = value;
    if (owner_ != nullptr)
        owner_->NumberRange = value;
}

void TDADataSetOptions::SetAutoPrepare(bool value)
{
    // A change of AutoPrepare unprepares the owner, so the statement is prepared again under the
    // new rule.
    if (value == autoPrepare_)
        return;
    if (owner_ != nullptr)
        owner_->UnPrepare();
    autoPrepare_ = value;
}

void TDADataSetOptions::SetTrimFixedChar(bool value)
{
    trimFixedChar_ = value;
    // Applied to the owner's store at once.
    if (owner_ != nullptr)
        owner_->Data()->TrimFixedChar = value;
}

void TDADataSetOptions::SetLongStrings(bool value)
{
    if (value == longStrings_)
        return;
    // CheckInactive raises while the owner is open; the setting applies from the next open.
    if (owner_ != nullptr)
        owner_->CheckInactive();
    longStrings_ = value;
    if (owner_ != nullptr && owner_->IRecordSet() != nullptr)
        owner_->IRecordSet()->SetProp(prLongStrings, Variant(value));
}

void TDADataSetOptions::SetFlatBuffers(bool value)
{
    if (value == flatBuffers_)
        return;
    // Same rule as LongStrings: changeable only while the owner is closed.
    if (owner_ != nullptr)
        owner_->CheckInactive();
    flatBuffers_ = value;
    if (owner_ != nullptr && owner_->IRecordSet() != nullptr)
        owner_->IRecordSet()->SetProp(prFlatBuffers, Variant(value));
}

void TDADataSetOptions::AssignTo(TPersistent* dest)
{
    auto* target = dynamic_cast<TDADataSetOptions*>(dest);
    if (target == nullptr) {
        inherited::AssignTo(dest);
        return;
    }
    // Copied through the setters, so the target's owner and record set follow as well.
    target->SetRequiredFields(requiredFields_);
    target->StrictUpdate = StrictUpdate;
    target->SetNumberRange(numberRange_);
    target->QueryRecCount = QueryRecCount;
    target->SetAutoPrepare(autoPrepare_);
    target->ReturnParams = ReturnParams;
    target->SetTrimFixedChar(trimFixedChar_);
    target->SetLongStrings(longStrings_);
    target->RemoveOnRefresh = RemoveOnRefresh;
    target->SetFlatBuffers(flatBuffers_);
    target->QuoteNames = QuoteNames;
    target->DetailDelay = DetailDelay;
}

// --- SQL dataset: life -----------------------------------------------------------------

namespace {

// The monitor's caption of a posting statement: the kinds without their
// "st" prefix, in enumeration order, joined by ",".
AnsiString StatementTypesText(TStatementTypes types)
{
    // Indexed by the statement-type ordinal. Example: {stInsert, stRefresh} gives
    // "Insert,Refresh", and an empty set gives an empty caption.
    static const char* const names[] = {"Query",   "Insert", "Update", "Delete",       "Lock",
                                        "Refresh", "Check",  "Custom", "RefreshQuick", "RefreshCheckDeteted"};
    AnsiString result;
    for (int i = stQuery; i <= stRefreshCheckDeteted; ++i) {
        if (!types.Contains(static_cast<TStatementType>(i)))
            continue;
        if (!result.empty())
            result += ",";
        result += names[i];
    }
    return result;
}

// The wait cursor for the life of a scope.
class TWaitScope {
public:
    // StartWait when the scope opens and StopWait when it closes, even when the scope is left by
    // an exception.
    TWaitScope() { StartWait(); }
    ~TWaitScope() { StopWait(); }
    TWaitScope(const TWaitScope&) = delete;
    TWaitScope& operator=(const TWaitScope&) = delete;
};

// Whether a parameter name carries the old-value prefix "OLD_" (any case).
bool HasOldPrefix(const AnsiString& name)
{
    // Example: "old_Price" has it, "OLD" is too short.
    return name.size() >= 4 && SameText(std::string_view(name).substr(0, 4), "OLD_");
}

// The names of a ";"-separated field list, trimmed, empty entries dropped.
std::vector<AnsiString> SplitFieldList(const AnsiString& list)
{
    // Example: " a ; ;b" gives a and b. An empty list gives none: the only pass reads an empty
    // name and drops it.
    std::vector<AnsiString> names;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == AnsiString::npos)
            end = list.size();
        AnsiString name = Trim(list.substr(start, end - start));
        if (!name.empty())
            names.push_back(name);
        start = end + 1;
    }
    return names;
}

bool ValuesEqual(const Variant& a, const Variant& b, bool ignoreCase)
{
    // A clear value equals only another clear value. Example: empty and 0 differ.
    if (VarIsClear(a) || VarIsClear(b))
        return VarIsClear(a) && VarIsClear(b);
    const uint16_t ka = a.VarType();
    const uint16_t kb = b.VarType();
    const bool textA = ka == varString || ka == varOleStr;
    const bool textB = kb == varString || kb == varOleStr;
    // Case is ignored only when asked and both values are text. Everything else compares with the
    // variant's ==.
    if (ignoreCase && textA && textB)
        return SameText(a.AsString(), b.AsString());
    return a == b;
}

}  // namespace

TCustomDADataSet::TCustomDADataSet(TComponent* owner) : TMemDataSet(owner)
{
    // The order matters. The command and options exist before CreateIRecordSet, because
    // SetIRecordSet reads options_ and hands the driver command to command_.
    masterLink_ = new TDADetailDataLink(this);
    SetupUpdateSQLList(sqlInsert_);
    SetupUpdateSQLList(sqlDelete_);
    SetupUpdateSQLList(sqlUpdate_);
    SetupUpdateSQLList(sqlRefresh_);
    // A driver's dataset makes its own command and options from its own
    // constructor (RecreateCommand, RecreateOptions).
    command_ = CreateCommand();
    options_ = CreateOptions();
    CreateIRecordSet();
    designCreate_ = HasState(csDesigning);
    // The detail timer starts disabled, and RefreshParams arms it only when a DetailDelay is set.
    detailTimer_ = new TWin32Timer(nullptr);
    detailTimer_->SetEnabled(false);
    detailTimer_->SetInterval(0);
    detailTimer_->SetOnTimer(TNotifyEvent::FromFunction([this](TObject*) { RefreshDetail(); }));
}

TCustomDADataSet::~TCustomDADataSet()
{
    // Destroying sets csDestroying, so Disconnect leaves the field definitions alone while the
    // dataset goes.
    Destroying();
    try {
        Close();
    } catch (const Exception&) {
        // A destructor must not throw; the dataset goes regardless.
    }
    if (connection_ != nullptr)
        connection_->UnRegisterClient(this);
    connection_ = nullptr;
    // An update object still pointing here is unlinked, so it keeps no pointer to a deleted
    // dataset.
    if (updateObject_ != nullptr && updateObject_->DataSet() == this)
        updateObject_->SetDataSet(nullptr);
    updateObject_ = nullptr;
    delete updateQuery_;
    delete detailTimer_;
    delete masterLink_;
    // The command lets go of the record set's driver command first.
    command_->SetICommand(nullptr);
    // The record set is freed after the command let go of its driver command, and before the
    // command itself is deleted.
    FreeIRecordSet();
    delete command_;
    command_ = nullptr;
    delete options_;
    options_ = nullptr;
    delete sqlInsert_;
    delete sqlDelete_;
    delete sqlUpdate_;
    delete sqlRefresh_;
}

void TCustomDADataSet::SetupUpdateSQLList(TStringList*& list)
{
    list = new TStringList();
    // A change to any update statement rescans macros over all texts.
    list->OnChange = [this](TStrings*) { ScanMacros(); };
}

void TCustomDADataSet::AssignLines(TStringList& target, const TStrings& lines)
{
    // One change notification for the whole Assign, and EndUpdate runs even when Assign fails.
    target.BeginUpdate();
    try {
        target.Assign(lines);
    } catch (...) {
        target.EndUpdate();
        throw;
    }
    target.EndUpdate();
}

TCustomDASQL* TCustomDADataSet::CreateCommand()
{
    return new TCustomDASQL(this);
}

void TCustomDADataSet::RecreateCommand()
{
    // The old command lets go of the record set's driver command first, so deleting it does not
    // touch that command.
    TCustomDASQL* old = command_;
    old->SetICommand(nullptr);
    command_ = CreateCommand();
    // Only the statement text moves to the new command. The old command's parameter values and
    // macros go with it.
    command_->SQL()->SetText(old->SQL()->Text());
    delete old;
    // The new command takes the record set's driver command.
    SetIRecordSet(Data());
}

void TCustomDADataSet::RecreateOptions()
{
    // The new options are written back through their own setters, so the owner's flags, the store
    // and the record set take the new defaults.
    TDADataSetOptions* old = options_;
    options_ = CreateOptions();
    delete old;
    // The owner's flags and the record set follow the new defaults.
    options_->SetRequiredFields(options_->RequiredFields());
    options_->SetNumberRange(options_->NumberRange());
    Data()->TrimFixedChar = options_->TrimFixedChar();
    ApplyRecordSetProps();
}

std::unique_ptr<TParser> TCustomDADataSet::CreateParser(const AnsiString& text)
{
    return std::make_unique<TParser>(text);
}

void TCustomDADataSet::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation != opRemove)
        return;
    // A destroyed update object is forgotten. A destroyed connection detaches the dataset
    // completely, through SetConnection(nullptr).
    if (component == updateObject_)
        updateObject_ = nullptr;
    if (component == connection_)
        SetConnection(nullptr);
}

// --- SQL dataset: connection -----------------------------------------------------------

TCRRecordSet* TCustomDADataSet::IRecordSet() const
{
    // Null while the store is the plain TMemData used without a connection.
    return dynamic_cast<TCRRecordSet*>(const_cast<TCustomDADataSet*>(this)->Data());
}

TCRCommand* TCustomDADataSet::ICommand() const
{
    TCRRecordSet* recordSet = IRecordSet();
    // The driver command belongs to the record set, so without one there is none.
    return recordSet != nullptr ? recordSet->GetCommand() : nullptr;
}

void TCustomDADataSet::SetConnection(TCustomDAConnection* value)
{
    if (value == connection_)
        return;
    // Closes and unprepares first, so nothing stays open on the old link.
    Disconnect();
    if (connection_ != nullptr) {
        connection_->UnRegisterClient(this);
        connection_->RemoveFreeNotification(this);
    }
    connection_ = value;
    if (connection_ != nullptr) {
        connection_->RegisterClient(this, TConnectChangeEvent::Bind<&TCustomDADataSet::ConnectChange>(this));
        connection_->FreeNotification(this);
        // CheckIRecordSet may replace the store when the new connection makes another record-set
        // class.
        CheckIRecordSet();
    }
    if (TCRRecordSet* recordSet = IRecordSet())
        recordSet->SetConnection(connection_ != nullptr ? connection_->IConnection() : nullptr);
    // The helper dataset for posting statements follows to the new connection.
    if (updateQuery_ != nullptr)
        updateQuery_->SetConnection(connection_);
}

void TCustomDADataSet::CheckConnection()
{
    // The connection in use may differ from connection_. When connection_ is empty, the dataset
    // registers with that connection once, checking the list to avoid duplicates.
    TCustomDAConnection* connection = UsedConnection();
    if (connection == nullptr)
        DatabaseError(DaMessage(TDaMessage::SConnectionNotDefined), this);
    if (!connection->Connected())
        connection->Connect();
    if (connection_ == nullptr) {
        bool listed = false;
        for (int i = 0; i < connection->DataSetCount() && !listed; ++i)
            listed = connection->DataSets(i) == this;
        if (!listed)
            connection->RegisterClient(this, TConnectChangeEvent::Bind<&TCustomDADataSet::ConnectChange>(this));
    }
    CheckIRecordSet();
    if (TCRRecordSet* recordSet = IRecordSet())
        recordSet->SetConnection(connection->IConnection());
}

void TCustomDADataSet::Disconnect()
{
    // Close, then UnPrepare. The field definitions are marked stale, except while destroying.
    Close();
    UnPrepare();
    if (!HasState(csDestroying))
        FieldDefs()->SetUpdated(false);
}

bool TCustomDADataSet::StandsOnRows()
{
    if (!keepsRows_ || !Active())
        return false;
    // A read apart stands on the rows it put aside; otherwise every row must
    // be here (no link fetches more: all were fetched at the read, or the
    // cursor is done), none of them being edited (a calculated field being
    // worked out, whose look-up lost the link, is no edit), and no
    // statement prepared on the link that goes.
    const bool allHere = !uniDirectional_ && (fetchAll_ || Fetched());
    const TDataSetState state = State();
    const bool editing = state == dsEdit || state == dsInsert || state == dsSetKey;
    return readingApart_ || (allHere && !editing && !GetPrepared() && !UpdatesPending());
}

void TCustomDADataSet::ConnectChange(TObject* sender, bool connecting)
{
    // With the rows kept, the dataset stays open when the link closes; rowsKept_ records that.
    if (!connecting && StandsOnRows()) {
        rowsKept_ = true;
        // Its record set keeps nothing of the link: the next read makes
        // one (CheckConnection). A read apart puts its rows back itself,
        // once the record set it reads into is done with the link.
        if (TCRRecordSet* recordSet = IRecordSet(); recordSet != nullptr && !readingApart_)
            recordSet->SetConnection(nullptr);
        return;
    }
    if (!connecting) {
        // (A connection tells its clients twice as it closes.)
        const bool closedHere = Active() || closedByConnection_;
        Disconnect();
        // Its user did not close it: a window's next refresh shows the data
        // again once the link is back.
        closedByConnection_ = closedHere && !HasState(csDestroying);
        return;
    }
    // A connect notice sent by a connection itself is ignored. Any other sender rebinds the record
    // set to the used connection.
    if (dynamic_cast<TCustomDAConnection*>(sender) != nullptr)
        return;
    TCustomDAConnection* connection = UsedConnection();
    Assert(IRecordSet() != nullptr && connection != nullptr && connection->IConnection() != nullptr,
           "Connect change without a record set or driver connection", "DBAccess");
    IRecordSet()->SetConnection(connection->IConnection());
}

void TCustomDADataSet::CreateIRecordSet()
{
    // A connection that makes no record set also gets the plain store.
    TCustomDAConnection* connection = UsedConnection();
    TCRRecordSet* recordSet = connection != nullptr ? connection->CreateIRecordSet() : nullptr;
    // Without a connection a plain record list stands in, so that the
    // dataset always has a store; the connection's record set replaces it.
    SetIRecordSet(recordSet != nullptr ? static_cast<TData*>(recordSet) : new TMemData);
}

void TCustomDADataSet::CheckIRecordSet()
{
    TCustomDAConnection* connection = UsedConnection();
    if (connection == nullptr)
        return;
    // A probe from the connection shows the record-set class it makes. A null probe, or a store of
    // the same dynamic type, keeps the current store.
    std::unique_ptr<TCRRecordSet> probe(connection->CreateIRecordSet());
    if (probe == nullptr)
        return;
    TData* current = Data();
    const TData& wanted = *probe;
    if (current != nullptr && typeid(*current) == typeid(wanted))
        return;
    // The probe is dropped before the store is rebuilt, so no extra record set remains.
    probe.reset();
    FreeIRecordSet();
    CreateIRecordSet();
}

void TCustomDADataSet::SetIRecordSet(TData* value)
{
    TMemDataSet::SetIRecordSet(value);
    if (value == nullptr)
        return;
    // TrimFixedChar defaults to true while no options object exists.
    value->TrimFixedChar = options_ != nullptr ? options_->TrimFixedChar() : true;
    auto* recordSet = dynamic_cast<TCRRecordSet*>(value);
    if (recordSet == nullptr) {
        // A plain store has no driver command, so the internal command is left without one.
        if (command_ != nullptr)
            command_->SetICommand(nullptr);
        return;
    }
    ApplyRecordSetProps();
    TCustomDAConnection* connection = UsedConnection();
    recordSet->SetConnection(connection != nullptr ? connection->IConnection() : nullptr);
    TCRCommand* command = recordSet->GetCommand();
    // The internal command takes the record set's command. Then autocommit is set and the hook is
    // overwritten, so execution results reach the dataset's DoAfterExecute rather than the
    // command's.
    if (command_ != nullptr)
        command_->SetICommand(command);
    command->SetProp(prAutoCommit, Variant(autoCommit_));
    command->AfterExecute = [this](bool result) { DoAfterExecute(result); };
}

void TCustomDADataSet::ApplyRecordSetProps()
{
    TCRRecordSet* recordSet = IRecordSet();
    if (recordSet == nullptr)
        return;
    // Pushes the dataset's cursor and fetch settings, and, when options exist, LongStrings and
    // FlatBuffers, to the record set.
    recordSet->SetProp(prUniDirectional, Variant(uniDirectional_));
    recordSet->SetProp(prFetchRows, Variant(fetchRows_));
    recordSet->SetProp(prFetchAll, Variant(fetchAll_));
    if (options_ != nullptr) {
        recordSet->SetProp(prLongStrings, Variant(options_->LongStrings()));
        recordSet->SetProp(prFlatBuffers, Variant(options_->FlatBuffers()));
    }
}

// --- SQL dataset: statement text -------------------------------------------------------

TStringList* TCustomDADataSet::SQL() const
{
    // Text, parameters and macros live in the internal command; the accessors below only forward
    // to it.
    return command_->SQL();
}

void TCustomDADataSet::SetSQL(const TStrings& lines)
{
    command_->SetSQL(lines);
}

TDAParams* TCustomDADataSet::Params() const
{
    return command_->Params();
}

TMacros* TCustomDADataSet::Macros() const
{
    return command_->Macros();
}

TDAParam* TCustomDADataSet::ParamByName(std::string_view name) const
{
    return command_->ParamByName(name);
}

TDAParam* TCustomDADataSet::FindParam(std::string_view name) const
{
    return command_->FindParam(name);
}

TMacro* TCustomDADataSet::MacroByName(std::string_view name) const
{
    return command_->MacroByName(name);
}

TMacro* TCustomDADataSet::FindMacro(std::string_view name) const
{
    return command_->FindMacro(name);
}

int TCustomDADataSet::ParamCount() const
{
    return command_->ParamCount();
}

int TCustomDADataSet::MacroCount() const
{
    return command_->MacroCount();
}

bool TCustomDADataSet::ParamCheck() const
{
    return command_->ParamCheck();
}

void TCustomDADataSet::SetParamCheck(bool value)
{
    command_->SetParamCheck(value);
}

const AnsiString& TCustomDADataSet::FinalSQL() const
{
    return command_->FinalSQL();
}

void TCustomDADataSet::AssembleSQL()
{
    command_->AssembleSQL();
}

AnsiString TCustomDADataSet::QuoteName(const AnsiString& name)
{
    // Returns the name unchanged when quoting is off or the name is empty.
    if (!options_->QuoteNames || name.empty())
        return name;
    // A closing quote inside the name is doubled: it must not end the
    // quoted name early.
    AnsiString quoted(1, openQuote_);
    // Example with '"' quotes: a"b becomes "a""b".
    for (const char c : name) {
        quoted += c;
        if (c == closeQuote_)
            quoted += c;
    }
    return quoted + AnsiString(1, closeQuote_);
}

bool TCustomDADataSet::IsConnectedToMaster() const
{
    // Linked only with a data source and both field lists non-empty.
    return masterLink_->DataSource() != nullptr && !masterFields_.empty() && !detailFields_.empty();
}

AnsiString TCustomDADataSet::GetFinalSQL()
{
    AnsiString text = command_->GetFinalSQL();
    // The filter condition is added to the command's text first, then the master conditions.
    if (!filterSQL_.empty())
        text = SQLAddWhere(text, filterSQL_);
    if (IsConnectedToMaster()) {
        const std::vector<AnsiString> masters = SplitFieldList(masterFields_);
        const std::vector<AnsiString> details = SplitFieldList(detailFields_);
        AnsiString condition;
        // Fields pair up by position, and extra names in the longer list are dropped. Example:
        // masters "ID;Kind", details "MasterID;Kind" give "MasterID = :ID and Kind = :Kind".
        for (size_t i = 0; i < masters.size() && i < details.size(); ++i) {
            if (!condition.empty())
                condition += " and ";
            condition += QuoteName(details[i]) + " = :" + QuoteName(masters[i]);
        }
        if (!condition.empty())
            text = SQLAddWhere(text, condition);
    }
    return text;
}

AnsiString TCustomDADataSet::SQLAddWhere(const AnsiString&, const AnsiString&)
{
    // The base versions of these four statement editors return an empty string whatever their
    // input.
    return AnsiString();
}

AnsiString TCustomDADataSet::SQLDeleteWhere(const AnsiString&)
{
    return AnsiString();
}

AnsiString TCustomDADataSet::SQLSetOrderBy(const AnsiString&, const AnsiString&)
{
    return AnsiString();
}

AnsiString TCustomDADataSet::SQLGetOrderBy(const AnsiString&)
{
    return AnsiString();
}

void TCustomDADataSet::SaveSQL()
{
    // The current text is kept so that RestoreSQL can bring it back.
    savedSQL_ = SQL()->Text();
}

void TCustomDADataSet::RestoreSQL()
{
    // Nothing happens without a saved text. After a restore the saved copy is cleared.
    if (!savedSQL_.empty()) {
        SQL()->SetText(savedSQL_);
        savedSQL_.clear();
    }
}

void TCustomDADataSet::SaveModifiedSQL(const AnsiString& text)
{
    // A result equal to the trimmed current text changes nothing.
    if (text == Trim(SQL()->Text()))
        return;
    // Only the first change saves the text, so RestoreSQL goes back to the statement as it was
    // before all of the edits.
    if (savedSQL_.empty())
        SaveSQL();
    SQL()->SetText(text);
}

void TCustomDADataSet::AddWhere(const AnsiString& condition)
{
    SaveModifiedSQL(SQLAddWhere(Trim(SQL()->Text()), condition));
}

void TCustomDADataSet::DeleteWhere()
{
    SaveModifiedSQL(SQLDeleteWhere(Trim(SQL()->Text())));
}

void TCustomDADataSet::SetOrderBy(const AnsiString& fields)
{
    SaveModifiedSQL(SQLSetOrderBy(Trim(SQL()->Text()), fields));
}

AnsiString TCustomDADataSet::GetOrderBy()
{
    return SQLGetOrderBy(Trim(SQL()->Text()));
}

AnsiString TCustomDADataSet::GetBaseSQL()
{
    // The saved original is preferred over the current text, and macros are expanded either way.
    AnsiString text = savedSQL_.empty() ? SQL()->Text() : savedSQL_;
    if (Macros()->Count() > 0)
        Macros()->Expand(text);
    return text;
}

void TCustomDADataSet::ScanMacros()
{
    // Macros are collected over the main statement and the four update statements together.
    AnsiString text = SQL()->Text();
    for (const TStringList* list : {sqlInsert_, sqlUpdate_, sqlDelete_, sqlRefresh_}) {
        if (list != nullptr)
            text += list->Text();
    }
    Macros()->Scan(text);
}

void TCustomDADataSet::MacroChanged(TMacro* macro)
{
    // While active, a macro that does not occur in the main text does not rebuild it. Example: a
    // macro used only in SQLUpdate. Pos gives 0 when the name is not found.
    if (macro != nullptr && Active() &&
        Pos(UpperCase(AnsiString(1, MacroChar) + macro->Name()), UpperCase(SQL()->Text())) == 0)
        return;
    AssembleSQL();
}

void TCustomDADataSet::SetFilterSQL(const AnsiString& value)
{
    if (value == filterSQL_)
        return;
    const bool wasActive = Active();
    // Stored trimmed, and unless loading, the dataset closes and unprepares before reassembly.
    filterSQL_ = Trim(value);
    if (!HasState(csLoading)) {
        Close();
        UnPrepare();
    }
    AssembleSQL();
    // A dataset that was open reopens. If it is filtered, the store filters again and the first
    // row becomes current.
    if (wasActive) {
        Open();
        if (Filtered()) {
            Data()->FilterUpdated();
            Resync({});
            First();
        }
    }
}

// --- SQL dataset: settings -------------------------------------------------------------

void TCustomDADataSet::SetFetchRows(int32_t value)
{
    if (value == fetchRows_)
        return;
    // Changeable only while closed. Values outside 1 to 10000 raise SInvalidFetchRows; 0, for
    // example, is refused.
    CheckInactive();
    if (value < 1 || value > 10000)
        DatabaseError(DaMessage(TDaMessage::SInvalidFetchRows), this);
    fetchRows_ = value;
    if (TCRRecordSet* recordSet = IRecordSet())
        recordSet->SetProp(prFetchRows, Variant(value));
}

void TCustomDADataSet::SetFetchAll(bool value)
{
    fetchAll_ = value;
    if (TCRRecordSet* recordSet = IRecordSet())
        recordSet->SetProp(prFetchAll, Variant(value));
    // Turning fetch-all on also turns off unidirectional mode and, while open, fetches the
    // remaining rows at once.
    if (!value)
        return;
    SetUniDirectional(false);
    if (Active()) {
        if (TCRRecordSet* recordSet = IRecordSet())
            recordSet->FetchAll();
    }
}

void TCustomDADataSet::SetUniDirectional(bool value)
{
    if (value == uniDirectional_)
        return;
    // Changeable only while closed. Unidirectional mode turns fetch-all off, and fetch-all turns
    // it off, so the two are never both on.
    CheckInactive();
    uniDirectional_ = value;
    TDataSet::SetUniDirectional(value);
    if (TCRRecordSet* recordSet = IRecordSet())
        recordSet->SetProp(prUniDirectional, Variant(value));
    if (value)
        SetFetchAll(false);
}

void TCustomDADataSet::SetAutoCommit(bool value)
{
    autoCommit_ = value;
    // Stored, and pushed to the driver command when one exists.
    if (TCRCommand* command = ICommand())
        command->SetProp(prAutoCommit, Variant(value));
}

void TCustomDADataSet::SetUpdateObject(TCustomDAUpdateSQL* value)
{
    if (value == updateObject_)
        return;
    // The old update object is unlinked, but only while it still points here.
    if (updateObject_ != nullptr) {
        updateObject_->RemoveFreeNotification(this);
        if (updateObject_->DataSet() == this)
            updateObject_->SetDataSet(nullptr);
    }
    // An update object serves one dataset; it is taken away from any other dataset first.
    if (value != nullptr && value->DataSet() != nullptr && value->DataSet() != this)
        value->DataSet()->SetUpdateObject(nullptr);
    updateObject_ = value;
    if (value != nullptr) {
        value->SetDataSet(this);
        value->FreeNotification(this);
    }
}

// --- SQL dataset: running --------------------------------------------------------------

bool TCustomDADataSet::Traced()
{
    // No tracing without a connection, since the monitor class comes from it.
    return !LockDebug && UsedConnection() != nullptr;
}

void TCustomDADataSet::Prepare()
{
    // Preparing an open or already prepared dataset does nothing.
    if (GetPrepared() || Active())
        return;
    CheckConnection();
    // Master values go into the parameters before the trace, so the monitor shows what is sent.
    if (IsConnectedToMaster() && masterLink_->DataSet() != nullptr && masterLink_->DataSet()->Active())
        SetMasterParams(Params());
    int32_t messageID = 0;
    const bool traced = Traced();
    const TClass monitorClass = traced ? UsedConnection()->SQLMonitorClass() : nullptr;
    if (traced)
        TCustomDASQLMonitor::SQLPrepare(monitorClass, this, FinalSQL(), Params(), messageID, true);
    {
        TWaitScope wait;
        // Values are written before the record set prepares, inside the wait cursor.
        command_->WriteParams(true);
        TMemDataSet::Prepare();
    }
    if (traced)
        TCustomDASQLMonitor::SQLPrepare(monitorClass, this, FinalSQL(), Params(), messageID, false);
}

void TCustomDADataSet::UnPrepare()
{
    TMemDataSet::UnPrepare();
}

void TCustomDADataSet::SetActive(bool value)
{
    // The stored Active of a dataset whose connection does not keep design
    // connections is not applied outside design mode.
    if (loading_ && !HasState(csDesigning)) {
        TCustomDAConnection* connection = UsedConnection();
        if (connection != nullptr && !connection->Options()->KeepDesignConnected)
            return;
    }
    inherited::SetActive(value);
    // Any applied change clears both flags about rows or state left behind by the connection.
    closedByConnection_ = false;
    rowsKept_ = false;
}

void TCustomDADataSet::Loaded()
{
    // SetActive reads loading_ while the inherited Loaded applies the streamed state. Both flags
    // are reset on failure too.
    loading_ = true;
    try {
        inherited::Loaded();
    } catch (...) {
        loading_ = false;
        designCreate_ = false;
        throw;
    }
    designCreate_ = false;
    loading_ = false;
}

namespace {

// Whether the statement only reads: its first word (past blanks, comments
// and opening parentheses) is SELECT, SHOW, DESC, DESCRIBE or EXPLAIN.
bool IsReadStatement(TParser& parser)
{
    // Parentheses are skipped. Example: "(select 1)" reads, "insert into t" does not, and an empty
    // statement does not.
    parser.OmitBlank = true;
    parser.OmitComment = true;
    AnsiString lexeme;
    for (int32_t code = parser.GetNext(lexeme); code != lcEnd; code = parser.GetNext(lexeme)) {
        if (lexeme == "(")
            continue;
        // A statement that starts with a string, number or symbol is not a read.
        if (code == lcString || code == lcNumber || code == lcSymbol)
            return false;
        const AnsiString word = UpperCase(lexeme);
        return word == "SELECT" || word == "SHOW" || word == "DESC" || word == "DESCRIBE" || word == "EXPLAIN";
    }
    return false;
}

}  // namespace

bool TCustomDADataSet::RereadsAfter(const EDAError& e)
{
    TCustomDAConnection* connection = UsedConnection();
    // The engine's error handler has reconnected the link by now, or
    // disconnected when it could not (or would not: a transaction or a
    // prepared statement does not survive a new link).
    if (connection == nullptr || !connection->IsLinkLost(e) || !connection->Connected() ||
        connection->InTransaction() || GetPrepared())
        return false;
    std::unique_ptr<TParser> parser = CreateParser(FinalSQL());
    return IsReadStatement(*parser);
}

void TCustomDADataSet::OpenCursor(bool infoQuery)
{
    // The connection is checked even when the dataset is already open.
    CheckConnection();
    if (Active())
        return;
    if (IsConnectedToMaster() && masterLink_->DataSet() != nullptr && masterLink_->DataSet()->Active())
        SetMasterParams(Params());
    // With QueryRecCount, the server's row count is fetched before the rows; otherwise 0.
    recordCountFromServer_ = options_->QueryRecCount ? GetRecCount() : 0;
    {
        TWaitScope wait;
        command_->WriteParams(true);
        try {
            TMemDataSet::OpenCursor(infoQuery);
        } catch (const EDAError& e) {
            // A link that died while the connection sat idle (the server
            // was restarted) fails the first statement sent on it.
            if (!RereadsAfter(e))
                throw;
            // One retry only: the cursor is closed, the values rewritten and the open repeated. A
            // second failure propagates.
            TMemDataSet::CloseCursor();
            command_->WriteParams(true);
            TMemDataSet::OpenCursor(infoQuery);
        }
    }
    // After an open, -1 marks that no statement reported affected rows.
    rowsAffected_ = -1;
}

void TCustomDADataSet::CloseCursor()
{
    TMemDataSet::CloseCursor();
}

void TCustomDADataSet::InternalOpen()
{
    // With AutoPrepare the statement is prepared on each open, which Prepare skips when already
    // prepared.
    if (options_->AutoPrepare())
        Prepare();
    // A statement Execute ran already was traced there, and so was a store
    // read apart (ReadAgain).
    TCRCommand* command = ICommand();
    if (Data()->Active() || (command != nullptr && command->GetCursorState() == csExecuted))
        TMemDataSet::InternalOpen();
    else
        TraceExecute(FinalSQL(), Params(), AnsiString(), [this] { TMemDataSet::InternalOpen(); });
    // Counts each read into the dataset.
    ++reads_;
}

void TCustomDADataSet::TraceExecute(const AnsiString& sql, TDAParams* params, const AnsiString& caption,
                                    const std::function<void()>& body)
{
    // Untraced datasets, such as the posting helper with LockDebug, run the body plainly.
    if (!Traced()) {
        body();
        return;
    }
    // Without an after-phase when the statement fails: the monitor hears
    // the error through the connection.
    const TClass monitorClass = UsedConnection()->SQLMonitorClass();
    int32_t messageID = 0;
    // Both phases share messageID, and the caption names the statement kind for posting
    // statements.
    TCustomDASQLMonitor::SQLExecute(monitorClass, this, sql, params, caption, messageID, true);
    body();
    TCustomDASQLMonitor::SQLExecute(monitorClass, this, sql, params, caption, messageID, false);
}

void TCustomDADataSet::InternalClose()
{
    TMemDataSet::InternalClose();
}

bool TCustomDADataSet::GetIsQuery()
{
    // Whether the record set returns rows; false without a record set.
    TCRRecordSet* recordSet = IRecordSet();
    return recordSet != nullptr && recordSet->RowsReturn();
}

void TCustomDADataSet::Execute()
{
    // A call while executing returns silently. An open dataset is closed before executing again.
    if (Executing())
        return;
    CheckConnection();
    if (Active())
        Close();
    TWaitScope wait;
    if (options_->AutoPrepare())
        Prepare();
    // A rows-returning statement opens the dataset, and the open traces it.
    if (GetIsQuery()) {
        Open();
        return;
    }
    // Master values go into the parameters, and the values go to the driver before the command
    // runs.
    if (IsConnectedToMaster() && masterLink_->DataSet() != nullptr && masterLink_->DataSet()->Active())
        SetMasterParams(Params());
    command_->WriteParams(true);
    InternalExecute();
    // A statement that turns out to return rows opens now. InternalOpen sees the executed cursor
    // and does not trace it a second time.
    if (GetIsQuery())
        Open();
}

void TCustomDADataSet::InternalExecute()
{
    TraceExecute(FinalSQL(), Params(), AnsiString(), [this] { IRecordSet()->ExecCommand(); });
}

void TCustomDADataSet::DoAfterExecute(bool result)
{
    // On success the output parameters and the affected row count are read back. AfterExecute runs
    // either way.
    if (result) {
        command_->ReadParams();
        Variant rows;
        if (TCRCommand* command = ICommand(); command != nullptr && command->GetProp(prRowsAffected, rows))
            rowsAffected_ = rows.AsInteger();
    }
    if (AfterExecute.Assigned())
        AfterExecute(this, result);
}

bool TCustomDADataSet::Executing() const
{
    Variant value;
    TCRCommand* command = ICommand();
    return command != nullptr && command->GetProp(prExecuting, value) && value.AsBoolean();
}

bool TCustomDADataSet::Fetching() const
{
    TCRCommand* command = ICommand();
    return command != nullptr &&
           (command->GetCursorState() == csFetching || command->GetCursorState() == csFetchingAll);
}

bool TCustomDADataSet::FetchingAll() const
{
    TCRCommand* command = ICommand();
    return command != nullptr && command->GetCursorState() == csFetchingAll;
}

// Fetched means the cursor was canceled, or is inactive while the dataset is open, which happens
// once it has finished.
bool TCustomDADataSet::Fetched()
{
    TCRCommand* command = ICommand();
    if (command == nullptr)
        return false;
    const TCursorState state = command->GetCursorState();
    return state == csCanceled || (Active() && state == csInactive);
}

int TCustomDADataSet::GetRecordCount()
{
    // Example: 1000 rows counted by the server, 200 reported by the command and 195 in the store
    // give 995.
    if (Active() && !Data()->Filtered() && options_->QueryRecCount && recordCountFromServer_ > 0) {
        Variant processed;
        int32_t rows = 0;
        if (TCRCommand* command = ICommand(); command != nullptr && command->GetProp(prRowsAffected, processed))
            rows = processed.AsInteger();
        return recordCountFromServer_ - rows + TMemDataSet::GetRecordCount();
    }
    return TMemDataSet::GetRecordCount();
}

// --- SQL dataset: refresh --------------------------------------------------------------

void TCustomDADataSet::GetKeyAndDataFields(std::vector<TField*>& keyFields, std::vector<TField*>& dataFields)
{
    // Only data fields with a field number and a visible description count. A key field that is
    // not a blob lands in both lists.
    keyFields.clear();
    dataFields.clear();
    for (TField* field : Fields()->List()) {
        if (field->FieldKind() != fkData || field->FieldNo() < 1)
            continue;
        const TFieldDesc* desc = GetFieldDesc(field);
        if (desc == nullptr || desc->Hidden)
            continue;
        if (desc->IsKey)
            keyFields.push_back(field);
        if (!Data()->IsBlobFieldType(desc->DataType))
            dataFields.push_back(field);
    }
}

void TCustomDADataSet::GetCurrentKeys(AnsiString& keyFields, Variant& values)
{
    std::vector<TField*> keys;
    std::vector<TField*> data;
    GetKeyAndDataFields(keys, data);
    // Without key fields, all non-blob fields identify the row.
    const std::vector<TField*>& used = keys.empty() ? data : keys;
    keyFields.clear();
    values = Variant();
    if (used.empty())
        return;
    for (TField* field : used) {
        if (!keyFields.empty())
            keyFields += ";";
        keyFields += field->FieldName();
    }
    // One field gives a plain value, several give an array. Example: "ID;Line" gives a two-item
    // array.
    if (used.size() == 1) {
        values = used.front()->Value();
        return;
    }
    std::vector<Variant> items;
    for (TField* field : used)
        items.push_back(field->Value());
    values = Variant::FromArray(std::move(items));
}

void TCustomDADataSet::InternalRefresh()
{
    // The current row's key, to find the row again among the new rows.
    std::vector<TField*> keys;
    std::vector<TField*> data;
    std::vector<Variant> keyValues;
    // The current row's position and key are taken before the rows are read again.
    const bool empty = IsEmpty();
    const int recNo = empty ? 0 : RecNo();
    if (!empty) {
        GetKeyAndDataFields(keys, data);
        for (TField* field : keys)
            keyValues.push_back(field->Value());
    }
    if (keepsRows_) {
        // Kept until the new rows are all here.
        rowsKept_ = true;
        // The count is taken before the read, and stored only after the new rows replace the old
        // ones.
        const int32_t recordCount = options_->QueryRecCount ? GetRecCount() : 0;
        std::unique_ptr<TData> read;
        // The rows are read into a store apart while the shown ones stay visible. TakeRowsRead
        // then installs them.
        TraceExecute("Refresh", Params(), AnsiString(), [this, &read] { read = ReadRowsApart(); });
        TakeRowsRead(std::move(read));
        recordCountFromServer_ = recordCount;
        rowsKept_ = false;
    } else {
        // Without kept rows, the store is refreshed in place inside the trace.
        recordCountFromServer_ = options_->QueryRecCount ? GetRecCount() : 0;
        TraceExecute("Refresh", Params(), AnsiString(), [this] {
            TWaitScope wait;
            command_->WriteParams(true);
            TMemDataSet::InternalRefresh();
        });
    }
    rowsAffected_ = -1;
    ++reads_;
    // The old row is found again by its key. Without keys, or when it has gone,
    // PlaceRefreshedStore chooses the row.
    if (keys.empty() || !SeekStoreRow(keys, keyValues))
        PlaceRefreshedStore(recNo);
}

std::unique_ptr<TData> TCustomDADataSet::ReadRowsApart()
{
    // CheckConnection raises without a connection, so connection is not null below.
    CheckConnection();
    TCustomDAConnection* connection = UsedConnection();
    // The shown store is taken out and kept. putBack always reinstalls it and returns the store
    // that was read.
    std::unique_ptr<TData> shown = ReleaseIRecordSet();
    const auto putBack = [&] {
        std::unique_ptr<TData> read = ReleaseIRecordSet();
        SetIRecordSet(shown.release());
        // A connection that closed under the read left nothing to keep of
        // its link.
        if (TCRRecordSet* recordSet = IRecordSet(); recordSet != nullptr && !connection->Connected())
            recordSet->SetConnection(nullptr);
        return read;
    };
    try {
        // Set up as the dataset's own: its driver settings, and the command
        // with the statement and its parameters.
        CreateIRecordSet();
        const TRestoreOnExit endOfRead(readingApart_);
        // While set, ConnectChange leaves the record set bound, and StandsOnRows reports true.
        readingApart_ = true;
        TWaitScope wait;
        command_->WriteParams(true);
        try {
            Data()->Open();
        } catch (const EDAError& e) {
            // As an open does (OpenCursor): a link found dead is made again.
            if (!RereadsAfter(e))
                throw;
            Data()->Close();
            command_->WriteParams(true);
            Data()->Open();
        }
    } catch (...) {
        // On failure the shown store comes back, and the partial read is dropped with its
        // unique_ptr.
        putBack();
        throw;
    }
    return putBack();
}

void TCustomDADataSet::ReadAgain()
{
    // Open datasets refresh, closed ones open.
    if (Active())
        Refresh();
    else
        Open();
}

void TCustomDADataSet::ReadAgain(const AnsiString& sql)
{
    // Without kept rows, or while closed, the new statement is set and opened plainly.
    if (!keepsRows_ || !Active()) {
        SQL()->SetText(sql);
        Open();
        return;
    }
    const AnsiString shownSql = SQL()->Text();
    // statementApart_ stops SQLChanged from closing and unpreparing the dataset while its text
    // changes.
    const auto setStatement = [this](const AnsiString& text) {
        const TRestoreOnExit endOfChange(statementApart_);
        statementApart_ = true;
        SQL()->SetText(text);
    };
    setStatement(sql);
    // Kept until the new statement's rows are all here.
    rowsKept_ = true;
    std::unique_ptr<TData> read;
    try {
        TraceExecute(FinalSQL(), Params(), AnsiString(), [this, &read] { read = ReadRowsApart(); });
    } catch (...) {
        // On failure the shown statement comes back, and the shown rows were never replaced.
        setStatement(shownSql);
        throw;
    }
    // The new statement's rows, as an open shows them (its fields are made
    // for its columns).
    Close();
    SetIRecordSet(read.release());
    FieldDefs()->SetUpdated(false);
    Open();
}

void TCustomDADataSet::PlaceRefreshedStore(int)
{
    // The base ignores the old record number and moves to the first row.
    InternalFirst();
}

bool TCustomDADataSet::SeekStoreRow(const std::vector<TField*>& fields, const std::vector<Variant>& values)
{
    TData* data = Data();
    void* buffer = data->AllocRecBuf();
    bool found = false;
    try {
        // A linear scan from the store's first row, leaving the store on the match. An empty store
        // gives false.
        data->SetToBegin();
        for (;;) {
            data->GetNextRecord(buffer);
            if (data->GetEOF())
                break;
            // With no fields to compare, the first row counts as a match.
            found = true;
            for (size_t i = 0; i < fields.size() && found; ++i)
                found = ValuesEqual(data->GetFieldAsVariant(fields[i]->FieldNo(), buffer), values[i], false);
            if (found)
                break;
        }
    } catch (...) {
        data->FreeRecBuf(buffer);
        throw;
    }
    data->FreeRecBuf(buffer);
    return found;
}

// --- SQL dataset: master/detail --------------------------------------------------------

TDataSource* TCustomDADataSet::MasterSource() const
{
    return masterLink_->DataSource();
}

void TCustomDADataSet::SetMasterSource(TDataSource* value)
{
    // A source leading back to this dataset raises SCircularDataLink before anything changes.
    if (value != nullptr && IsLinkedTo(value))
        DatabaseError(SCircularDataLink, this);
    masterLink_->SetDataSource(value);
    if (IsConnectedToMaster())
        RefreshDetailSQL();
}

void TCustomDADataSet::SetMasterFields(const AnsiString& value)
{
    if (value == masterFields_)
        return;
    masterFields_ = value;
    if (IsConnectedToMaster())
        RefreshDetailSQL();
}

void TCustomDADataSet::SetDetailFields(const AnsiString& value)
{
    if (value == detailFields_)
        return;
    detailFields_ = value;
    if (IsConnectedToMaster())
        RefreshDetailSQL();
}

void TCustomDADataSet::RefreshDetailSQL()
{
    // Closes, rebuilds the statement with its master conditions, and reopens only if it was open.
    const bool wasActive = Active();
    Close();
    AssembleSQL();
    if (wasActive)
        Open();
}

bool TCustomDADataSet::NeedDetailRefresh(TDAParam* param, TSharedObject* object)
{
    // Stores the master's object. The base reports no change, so object parameters never trigger a
    // refresh here.
    param->SetParamObject(object);
    return false;
}

bool TCustomDADataSet::SetMasterParams(TDAParams* params)
{
    TDataSet* master = masterLink_->DataSet();
    if (master == nullptr)
        return false;
    bool changed = false;
    for (int i = 0; i < params->Count(); ++i) {
        TDAParam* param = params->Items(i);
        // Parameters match master fields by the parameter's name, not by the field lists.
        TField* field = master->FindField(param->Name());
        if (field == nullptr)
            continue;
        param->SetDataType(field->DataType());
        if (param->IsObjectDataType()) {
            TSharedObject* object = nullptr;
            if (auto* daMaster = dynamic_cast<TMemDataSet*>(master); daMaster != nullptr && field->FieldNo() >= 1) {
                TRecordBuffer buffer = nullptr;
                if (daMaster->GetActiveRecBuf(buffer) && !field->IsNull())
                    object = daMaster->Data()->GetObject(field->FieldNo(), buffer);
            }
            if (NeedDetailRefresh(param, object))
                changed = true;
        } else {
            const bool wasEmpty = param->IsNull();
            const Variant before = param->Value();
            param->AssignField(field);
            // Example: a null parameter and a master value of 5 count as a change; 5 and 5 do not;
            // null and null do not.
            if ((wasEmpty && !field->IsNull()) || (!wasEmpty && !ValuesEqual(before, param->Value(), false)))
                changed = true;
        }
        // Every matched parameter becomes an input.
        param->SetParamType(ptInput);
    }
    return changed;
}

void TCustomDADataSet::RefreshParams()
{
    TDataSet* master = masterLink_->DataSet();
    // Nothing happens while the master is closed, absent, or entering a search key. Unchanged
    // values end here too.
    if (master == nullptr || !master->Active() || master->State() == dsSetKey)
        return;
    if (!SetMasterParams(Params()))
        return;
    if (options_->DetailDelay == 0) {
        RefreshDetail();
        return;
    }
    // Restarted on each change: the refresh runs once the master stayed on
    // a row for the delay.
    detailTimer_->SetEnabled(false);
    detailTimer_->SetInterval(static_cast<uint32_t>(options_->DetailDelay));
    detailTimer_->SetEnabled(true);
}

void TCustomDADataSet::RefreshDetail()
{
    // Stops the timer, so the delayed refresh runs once. A closed detail is not refreshed.
    detailTimer_->SetEnabled(false);
    if (!Active())
        return;
    TraceExecute("Refresh", Params(), AnsiString(), [this] {
        DisableControls();
        TWaitScope wait;
        // Controls are disabled for the refresh and enabled again even when it fails.
        try {
            command_->WriteParams(true);
            CheckBrowseMode();
            TMemDataSet::InternalRefresh();
            First();
        } catch (...) {
            EnableControls();
            throw;
        }
        EnableControls();
    });
    // The server count and affected rows are set after a successful refresh.
    recordCountFromServer_ = options_->QueryRecCount ? GetRecCount() : 0;
    rowsAffected_ = -1;
}

void TCustomDADataSet::CopyMasterValues()
{
    TDataSet* master = masterLink_->DataSet();
    if (!IsConnectedToMaster() || master == nullptr || !master->Active())
        return;
    const std::vector<AnsiString> masters = SplitFieldList(masterFields_);
    const std::vector<AnsiString> details = SplitFieldList(detailFields_);
    // Pairs fields by position. Missing fields on either side are skipped.
    for (size_t i = 0; i < masters.size() && i < details.size(); ++i) {
        TField* detailField = FindField(details[i]);
        TField* masterField = master->FindField(masters[i]);
        if (detailField != nullptr && masterField != nullptr)
            detailField->SetValue(masterField->Value());
    }
}

void TCustomDADataSet::DoOnNewRecord()
{
    // The master values are filled in before the user's OnNewRecord runs.
    CopyMasterValues();
    TMemDataSet::DoOnNewRecord();
}

// --- SQL dataset: fields and blobs -----------------------------------------------------

TFieldDesc* TCustomDADataSet::GetFieldDesc(std::string_view fieldName)
{
    return Data()->FieldByName(fieldName);
}

TFieldDesc* TCustomDADataSet::GetFieldDesc(int fieldNo)
{
    TData* data = Data();
    // Field numbers are 1-based; anything outside 1 to Count gives null.
    if (fieldNo < 1 || fieldNo > data->Fields().Count())
        return nullptr;
    return data->Fields()[fieldNo - 1];
}

TFieldDesc* TCustomDADataSet::GetFieldDesc(TField* field)
{
    return field != nullptr ? GetFieldDesc(field->FieldNo()) : nullptr;
}

uint16_t TCustomDADataSet::GetDataType(std::string_view fieldName)
{
    // The name must exist among the store's fields.
    return GetFieldDesc(fieldName)->DataType;
}

int TCustomDADataSet::GetFieldPrecision(std::string_view fieldName)
{
    const TFieldDesc* desc = GetFieldDesc(fieldName);
    // Only int32 and float fields report a precision or scale; other types give 0.
    return desc->DataType == dcInt32 || desc->DataType == dcFloat ? desc->Length : 0;
}

int TCustomDADataSet::GetFieldScale(std::string_view fieldName)
{
    const TFieldDesc* desc = GetFieldDesc(fieldName);
    return desc->DataType == dcInt32 || desc->DataType == dcFloat ? desc->Scale : 0;
}

TSharedObject* TCustomDADataSet::GetFieldObject(std::string_view fieldName)
{
    const TFieldDesc* desc = GetFieldDesc(fieldName);
    TRecordBuffer buffer = nullptr;
    // Raises SNeedBlobType for a type without objects, when there is no current record buffer, or
    // when the object is missing.
    if (!Data()->IsComplexFieldType(desc->DataType) || !GetActiveRecBuf(buffer))
        DatabaseError(DaMessage(TDaMessage::SNeedBlobType), this);
    TSharedObject* object = Data()->GetObject(desc->FieldNo, buffer);
    if (object == nullptr)
        DatabaseError(DaMessage(TDaMessage::SNeedBlobType), this);
    return object;
}

TBlob* TCustomDADataSet::GetBlob(std::string_view fieldName)
{
    auto* blob = dynamic_cast<TBlob*>(GetFieldObject(fieldName));
    if (blob == nullptr)
        DatabaseError(DaMessage(TDaMessage::SNeedBlobType), this);
    return blob;
}

std::unique_ptr<TStream> TCustomDADataSet::CreateBlobStream(TField* field, TBlobStreamMode mode)
{
    TCustomDAConnection* connection = UsedConnection();
    const bool memo = field->DataType() == ftMemo || field->DataType() == ftOraClob;
    // When reading a memo with ConvertEOL on, the current row's blob gets AddCR before the stream
    // is made.
    if ((mode == bmRead || mode == bmReadWrite) && memo && connection != nullptr && connection->ConvertEOL() &&
        field->FieldNo() >= 1) {
        TRecordBuffer buffer = nullptr;
        if (GetActiveRecBuf(buffer) && !field->IsNull()) {
            if (auto* blob = dynamic_cast<TBlob*>(Data()->GetObject(field->FieldNo(), buffer)))
                blob->AddCR();
        }
    }
    return TMemDataSet::CreateBlobStream(field, mode);
}

// --- SQL dataset: posting --------------------------------------------------------------

AnsiString TCustomDADataSet::GetInsertSQL()
{
    // These texts come from the update object; without one they are empty, and PerformSQL then
    // skips the statement.
    return updateObject_ != nullptr ? updateObject_->InsertSQL()->Text() : AnsiString();
}

AnsiString TCustomDADataSet::GetDeleteSQL()
{
    return updateObject_ != nullptr ? updateObject_->DeleteSQL()->Text() : AnsiString();
}

AnsiString TCustomDADataSet::GetUpdateSQL()
{
    return updateObject_ != nullptr ? updateObject_->ModifySQL()->Text() : AnsiString();
}

AnsiString TCustomDADataSet::GetRefreshSQL()
{
    return updateObject_ != nullptr ? updateObject_->RefreshSQL()->Text() : AnsiString();
}

bool TCustomDADataSet::GetCanModify()
{
    // Read-only or unidirectional datasets never edit. Otherwise editing needs local updates, a
    // cached-update handler or an update object.
    if (readOnly_ || uniDirectional_)
        return false;
    return LocalUpdate || (CachedUpdates() && OnUpdateRecord.Assigned()) || updateObject_ != nullptr;
}

void TCustomDADataSet::CheckUpdateQuery()
{
    // One helper dataset is created lazily from the connection. LockDebug keeps it untraced, since
    // callers trace through TraceExecute.
    if (updateQuery_ == nullptr) {
        TCustomDAConnection* connection = UsedConnection();
        if (connection == nullptr)
            DatabaseError(DaMessage(TDaMessage::SConnectionNotDefined), this);
        updateQuery_ = connection->CreateDataSet();
        updateQuery_->LockDebug = true;
    }
    // Closed for each use, with TrimFixedChar from the owner and flat buffers on.
    updateQuery_->Close();
    updateQuery_->Options()->SetTrimFixedChar(options_->TrimFixedChar());
    updateQuery_->Options()->SetFlatBuffers(true);
}

void TCustomDADataSet::UpdateExecute(TStatementTypes)
{
    // Runs the helper's Execute, which opens it when the statement returns rows.
    updateQuery_->Execute();
}

void TCustomDADataSet::AssignFieldValue(TDAParam* param, TField* field, bool old)
{
    // Object fields pass their row object. Old values are read under the dsOldValue state, and a
    // null field gives no object.
    if (param->IsObjectDataType(field->DataType())) {
        param->SetDataType(field->DataType());
        TSharedObject* object = nullptr;
        TRecordBuffer buffer = nullptr;
        if (field->FieldNo() >= 1) {
            if (old) {
                const TDataSetState state = SetTempState(dsOldValue);
                if (GetActiveRecBuf(buffer) && !Data()->GetNull(field->FieldNo(), buffer))
                    object = Data()->GetObject(field->FieldNo(), buffer);
                RestoreState(state);
            } else if (GetActiveRecBuf(buffer) && !Data()->GetNull(field->FieldNo(), buffer)) {
                object = Data()->GetObject(field->FieldNo(), buffer);
            }
        }
        param->SetParamObject(object);
        return;
    }
    // Other fields pass the old or current value.
    param->AssignFieldValue(field, old ? field->OldValue() : field->Value());
}

void TCustomDADataSet::DoBeforeUpdateExecute(TDataSet* sender, TStatementTypes types, TParams* params)
{
    if (BeforeUpdateExecute.Assigned())
        BeforeUpdateExecute(sender, types, params);
}

void TCustomDADataSet::DoAfterUpdateExecute(TDataSet* sender, TStatementTypes types, TParams* params)
{
    if (AfterUpdateExecute.Assigned())
        AfterUpdateExecute(sender, types, params);
}

void TCustomDADataSet::CopyReturnedRow(TStatementTypes types)
{
    TCustomDADataSet* source = updateQuery_;
    TRecordBuffer target = nullptr;
    // Without a current row here or a returned row there, nothing is copied.
    if (!GetActiveRecBuf(target))
        return;
    TRecordBuffer returned = nullptr;
    if (!source->GetActiveRecBuf(returned))
        return;
    TData* data = Data();
    TData* sourceData = source->Data();
    // Large objects are copied only for refresh statements.
    const bool shareObjects = types.Contains(stRefresh) || types.Contains(stRefreshQuick);
    for (TField* column : source->Fields()->List()) {
        if (column->FieldNo() < 1)
            continue;
        const TFieldDesc* columnDesc = source->GetFieldDesc(column);
        if (columnDesc == nullptr || columnDesc->HasParent())
            continue;
        // "_N" names the record-set field at index N.
        TField* field = nullptr;
        const AnsiString& name = column->FieldName();
        int index = 0;
        // Example: "_2" names the third record-set field, since GetFieldDesc counts from 1.
        if (name.size() > 1 && name[0] == '_' && TryStrToInt(name.substr(1), index)) {
            if (const TFieldDesc* desc = GetFieldDesc(index + 1))
                field = FindField(desc->Name);
        } else {
            field = FindField(name);
        }
        if (field == nullptr || field->FieldNo() < 1)
            continue;
        const uint16_t type = columnDesc->DataType;
        // Extended strings, extended bytes and variants count as plain values and are copied
        // below.
        const bool largeObject = sourceData->IsComplexFieldType(type) && type != dcVariant && type != dcExtString &&
                                 type != dcExtVarBytes && type != dcExtWideString;
        if (largeObject) {
            if (!shareObjects || !data->IsComplexFieldType(GetFieldDesc(field)->DataType))
                continue;
            TSharedObject* object = sourceData->GetNull(column->FieldNo(), returned)
                                        ? nullptr
                                        : sourceData->GetObject(column->FieldNo(), returned);
            auto* newBlob = dynamic_cast<TBlob*>(object);
            auto* oldBlob = dynamic_cast<TBlob*>(data->GetObject(field->FieldNo(), target));
            if (newBlob != nullptr && oldBlob != nullptr) {
                // The row keeps its object (and so its rollback copy while
                // editing); the returned value replaces its contents.
                oldBlob->Assign(*newBlob);
                data->SetNull(field->FieldNo(), target, newBlob->GetSize() == 0);
            } else if (newBlob == nullptr && oldBlob != nullptr) {
                oldBlob->Clear();
                data->SetNull(field->FieldNo(), target, true);
            }
            continue;
        }
        const Variant value = sourceData->GetFieldAsVariant(column->FieldNo(), returned);
        if (types.Contains(stCheck)) {
            // A check compares with the old value during edit and raises SRecordChanged on a
            // difference; nothing is written.
            const Variant current = State() == dsEdit ? field->OldValue() : field->Value();
            if (!ValuesEqual(current, value, false))
                DatabaseError(DaMessage(TDaMessage::SRecordChanged), this);
            continue;
        }
        data->PutFieldAsVariant(field->FieldNo(), target, value);
    }
}

bool TCustomDADataSet::PerformSQL(const AnsiString& sql, TStatementTypes types)
{
    // A blank statement executes nothing and reports false.
    if (Trim(sql).empty())
        return false;
    CheckUpdateQuery();
    TCustomDADataSet* query = updateQuery_;
    try {
        // Identical text is not set again, so the helper's parameters are not rebuilt.
        if (Trim(query->SQL()->Text()) != Trim(sql))
            query->SQL()->SetText(sql);
        const bool writes = types.Contains(stInsert) || types.Contains(stUpdate) || types.Contains(stDelete);
        // Autocommit applies only to writing statements, and only when the dataset's own
        // autocommit is on.
        query->SetAutoCommit(writes && autoCommit_);
        TDAParams* params = query->Params();
        TData* data = Data();
        for (int i = 0; i < params->Count(); ++i) {
            TDAParam* param = params->Items(i);
            AnsiString name = param->Name();
            bool old = HasOldPrefix(name);
            // "OLD_" means the old value, unless a field is named that literally. Example:
            // "OLD_Price" without such a field gives the old value of Price.
            if (old) {
                if (FindField(name) != nullptr)
                    old = false;
                else
                    name = name.substr(4);
            }
            int number = 0;
            // A numeric name addresses a field by number first. Example: "3" gives field 3.
            const bool numbered = TryStrToInt(name, number);
            TField* field = numbered ? FieldByNumber(number) : nullptr;
            if (field == nullptr)
                field = FindField(name);
            TFieldDesc* desc = nullptr;
            if (field == nullptr)
                desc = numbered ? GetFieldDesc(number) : data->FindField(name);
            if (field != nullptr) {
                // During an insert, old values are used only in a deferred post.
                const bool useOld = State() == dsInsert ? old && InDeferredPost() : old;
                AssignFieldValue(param, field, useOld);
            } else if (desc != nullptr && (desc->DataType == dcBlob || desc->DataType == dcMemo)) {
                // A hidden blob or memo: no platform field exists for it.
                param->SetDataType(desc->DataType == dcBlob ? ftBlob : ftMemo);
                TRecordBuffer buffer = nullptr;
                TSharedObject* object = nullptr;
                if (GetActiveRecBuf(buffer) && !data->GetNull(desc->FieldNo, buffer))
                    object = data->GetObject(desc->FieldNo, buffer);
                param->SetParamObject(object);
            } else if (TDAParam* own = FindParam(name); own != nullptr && types.Contains(stRefresh)) {
                param->Assign(own);
            } else if (!AssignedBeforeUpdateExecute()) {
                // With no match, SNoCorrespondParam is raised, unless a BeforeUpdateExecute
                // handler may fill the parameter.
                DatabaseErrorFmt(DaMessage(TDaMessage::SNoCorrespondParam), {param->Name()}, this);
            }
            param->SetParamType(ptInput);
        }
        if (AssignedBeforeUpdateExecute()) {
            DoBeforeUpdateExecute(this, types, params);
            // After the handler, a parameter still untyped raises SUnknownParamDataType.
            for (int i = 0; i < params->Count(); ++i) {
                if (params->Items(i)->DataType() == ftUnknown)
                    DatabaseErrorFmt(DaMessage(TDaMessage::SUnknownParamDataType), {params->Items(i)->Name()}, this);
            }
        }
        TraceExecute(query->FinalSQL(), params, StatementTypesText(types), [&] { UpdateExecute(types); });

        // Quick refresh and deleted-row checks have their own handling. Refresh and check need
        // exactly one row under StrictUpdate, and writes need exactly one affected row.
        if (types == TStatementTypes{stRefreshCheckDeteted}) {
            RemoveDeletedRows();
        } else if (types == TStatementTypes{stRefreshQuick}) {
            MergeChangedRows();
        } else if ((types.Contains(stRefresh) || types.Contains(stCheck)) && query->Active()) {
            rowsAffected_ = query->RecordCount();
            if (options_->StrictUpdate && rowsAffected_ != 1)
                DatabaseErrorFmt(DaMessage(TDaMessage::SRefreshFailed), {rowsAffected_}, this);
            if (rowsAffected_ > 0)
                CopyReturnedRow(types);
        } else {
            rowsAffected_ = query->RowsAffected();
            // Example: StrictUpdate with 0 rows updated raises SUpdateFailed.
            if (options_->StrictUpdate && (rowsAffected_ == 0 || rowsAffected_ > 1))
                DatabaseErrorFmt(DaMessage(TDaMessage::SUpdateFailed), {rowsAffected_}, this);
        }

        // Returned parameter values are written into the row for refreshes, or whenever
        // NeedReturnParams asks for them.
        if (NeedReturnParams() || types.Contains(stRefresh))
            ReturnParamValues(params);
        if (AssignedAfterUpdateExecute())
            DoAfterUpdateExecute(this, types, params);
    } catch (...) {
        // The helper is closed on both paths.
        query->Close();
        throw;
    }
    query->Close();
    return true;
}

void TCustomDADataSet::ReturnParamValues(TDAParams* params)
{
    TRecordBuffer buffer = nullptr;
    if (!GetActiveRecBuf(buffer))
        return;
    TData* data = Data();
    for (int i = 0; i < params->Count(); ++i) {
        TDAParam* param = params->Items(i);
        // "OLD_" parameters and fields that cannot be refreshed are skipped.
        if (HasOldPrefix(param->Name()))
            continue;
        TField* field = FindField(param->Name());
        if (field == nullptr || field->FieldNo() < 1 || !CanRefreshField(field))
            continue;
        if (param->IsObjectDataType()) {
            auto* blob = dynamic_cast<TBlob*>(param->ParamObject());
            auto* own = data->IsComplexFieldType(GetFieldDesc(field)->DataType)
                            ? dynamic_cast<TBlob*>(data->GetObject(field->FieldNo(), buffer))
                            : nullptr;
            // The row's own blob takes the returned contents unless it is the same object; a
            // missing blob clears it.
            if (own != nullptr && blob != own) {
                if (blob != nullptr)
                    own->Assign(*blob);
                else
                    own->Clear();
                data->SetNull(field->FieldNo(), buffer, param->IsNull());
            }
            continue;
        }
        if (param->IsNull()) {
            data->SetNull(field->FieldNo(), buffer, true);
            continue;
        }
        const Variant value = param->Value();
        // Plain values are written only when they differ from the row.
        if (!ValuesEqual(data->GetFieldAsVariant(field->FieldNo(), buffer), value, false))
            data->PutFieldAsVariant(field->FieldNo(), buffer, value);
    }
}

void TCustomDADataSet::RemoveDeletedRows()
{
    TCustomDADataSet* query = updateQuery_;
    std::vector<TField*> keys;
    std::vector<TField*> dataFields;
    GetKeyAndDataFields(keys, dataFields);
    const std::vector<TField*>& used = keys.empty() ? dataFields : keys;
    // Nothing is checked without identifying fields or rows.
    if (used.empty() || IsEmpty())
        return;
    AnsiString keyFields;
    for (TField* field : used)
        keyFields += (keyFields.empty() ? "" : ";") + field->FieldName();
    TMemData& store = MemData();
    void* buffer = store.AllocRecBuf();
    try {
        store.SetToBegin();
        for (;;) {
            store.GetNextRecord(buffer);
            if (store.GetEOF())
                break;
            std::vector<Variant> values;
            for (TField* field : used)
                values.push_back(store.GetFieldAsVariant(field->FieldNo(), buffer));
            const Variant key = values.size() == 1 ? values.front() : Variant::FromArray(values);
            // A store row missing from the server's result is removed. With the helper closed,
            // every row is.
            if (!query->Active() || !query->Locate(keyFields, key, TLocateOptions()))
                store.RemoveRecord();
        }
    } catch (...) {
        store.FreeRecBuf(buffer);
        throw;
    }
    store.FreeRecBuf(buffer);
    Resync({});
}

void TCustomDADataSet::MergeChangedRows()
{
    TCustomDADataSet* query = updateQuery_;
    // The number of rows the server returned; zero when the helper is closed.
    rowsAffected_ = query->Active() ? query->RecordCount() : 0;
    if (!query->Active())
        return;
    std::vector<TField*> keys;
    std::vector<TField*> dataFields;
    GetKeyAndDataFields(keys, dataFields);
    const std::vector<TField*>& used = keys.empty() ? dataFields : keys;
    AnsiString keyFields;
    for (TField* field : used)
        keyFields += (keyFields.empty() ? "" : ";") + field->FieldName();
    TMemData& store = MemData();
    TData* sourceData = query->Data();
    void* buffer = store.AllocRecBuf();
    try {
        for (query->First(); !query->Eof(); query->Next()) {
            TRecordBuffer returned = nullptr;
            query->GetActiveRecBuf(returned);
            std::vector<Variant> values;
            for (TField* field : used) {
                TField* column = query->FindField(field->FieldName());
                values.push_back(column != nullptr ? sourceData->GetFieldAsVariant(column->FieldNo(), returned)
                                                   : Variant());
            }
            // Only a row with exactly this key takes the server's values;
            // the nearest match merely says where a new row goes.
            const bool exact = !used.empty() && SeekStoreRow(used, values);
            if (exact) {
                store.GetRecord(buffer);
                CopyServerRow(query, returned, buffer);
                store.PutRecord(buffer);
                continue;
            }
            const bool before =
                !used.empty() &&
                LocateRecord(keyFields, values.size() == 1 ? values.front() : Variant::FromArray(values),
                             LocateBit(lxNearest), false);
            // A new row: the store takes the buffer's values; it is the
            // server's row already, so nothing is written back.
            store.InitRecord(buffer);
            store.CreateComplexFields(buffer, true);
            CopyServerRow(query, returned, buffer);
            // OnAppend is held back while the row is added, and restored even on failure.
            const auto onAppend = std::move(store.OnAppend);
            store.OnAppend = nullptr;
            try {
                if (before)
                    store.InsertRecord(buffer);
                else
                    store.AppendRecord(buffer);
            } catch (...) {
                store.OnAppend = onAppend;
                throw;
            }
            store.OnAppend = onAppend;
        }
    } catch (...) {
        store.FreeRecBuf(buffer);
        throw;
    }
    store.FreeRecBuf(buffer);
    Resync({});
}

void TCustomDADataSet::CopyServerRow(TCustomDADataSet* query, TRecordBuffer returned, void* target)
{
    TData* data = Data();
    TData* sourceData = query->Data();
    for (TField* column : query->Fields()->List()) {
        if (column->FieldNo() < 1)
            continue;
        TField* field = FindField(column->FieldName());
        if (field == nullptr || field->FieldNo() < 1)
            continue;
        const TFieldDesc* desc = GetFieldDesc(field);
        // Large objects are not copied; extended strings, extended bytes and variants are.
        if (data->IsComplexFieldType(desc->DataType) && desc->DataType != dcExtString &&
            desc->DataType != dcExtWideString && desc->DataType != dcExtVarBytes && desc->DataType != dcVariant)
            continue;
        data->PutFieldAsVariant(field->FieldNo(), target, sourceData->GetFieldAsVariant(column->FieldNo(), returned));
    }
}

void TCustomDADataSet::PerformAppend()
{
    if (!PerformSQL(GetInsertSQL(), {stInsert}))
        return;
    // The identity value is fetched after the insert. A refresh follows with roAfterInsert during
    // cache processing.
    GetIdentityField();
    if (refreshOptions_.Contains(roAfterInsert) && InCacheProcessing())
        InternalRefreshRecord();
}

void TCustomDADataSet::PerformUpdate()
{
    // Refreshes only when the update ran and roAfterUpdate is set.
    if (PerformSQL(GetUpdateSQL(), {stUpdate}) && refreshOptions_.Contains(roAfterUpdate))
        InternalRefreshRecord();
}

void TCustomDADataSet::PerformDelete()
{
    PerformSQL(GetDeleteSQL(), {stDelete});
}

void TCustomDADataSet::InternalRefreshRecord()
{
    PerformSQL(GetRefreshSQL(), {stRefresh});
}

void TCustomDADataSet::InternalDeferredPost()
{
    TMemDataSet::InternalDeferredPost();
    // An insert posted directly is refreshed when roAfterInsert is set.
    if (State() == dsInsert && !CachedUpdates() && refreshOptions_.Contains(roAfterInsert))
        InternalRefreshRecord();
}

void TCustomDADataSet::InternalEdit()
{
    // A driver reads the row again here when roBeforeEdit asks for it.
    InternalBeforeEdit();
    // InternalBeforeEdit runs first, then the inherited edit.
    TMemDataSet::InternalEdit();
}

void TCustomDADataSet::InternalPost()
{
    // Taken before the inherited post changes the state.
    const bool inserting = State() == dsInsert;
    TMemDataSet::InternalPost();
    TDataSet* master = masterLink_->DataSet();
    if (IsConnectedToMaster() && master != nullptr && master->Active()) {
        const TCRConnection* driver = UsedConnection() != nullptr ? UsedConnection()->IConnection() : nullptr;
        // Values compare case-insensitively when the driver is not case-sensitive.
        const bool ignoreCase = driver != nullptr && !driver->IsCaseSensitive();
        const std::vector<AnsiString> masters = SplitFieldList(masterFields_);
        const std::vector<AnsiString> details = SplitFieldList(detailFields_);
        bool belongs = true;
        for (size_t i = 0; i < masters.size() && i < details.size() && belongs; ++i) {
            TField* masterField = master->FindField(masters[i]);
            TField* detailField = FindField(details[i]);
            if (masterField != nullptr && detailField != nullptr)
                belongs = ValuesEqual(masterField->Value(), detailField->Value(), ignoreCase);
        }
        // Example: master ID 7, detail MasterID edited to 8: the row leaves this view.
        if (!belongs) {
            // The row now belongs to another master row: it leaves this view
            // (it stays on the server).
            Assert(!CachedUpdates(), "Can not use Master/Detail with CachedUpdates", "DBAccess");
            MemData().RemoveRecord();
            return;
        }
    }
    if (inserting && !CachedUpdates() && refreshOptions_.Contains(roAfterInsert)) {
        // The refreshed values are written into the store row.
        InternalRefreshRecord();
        Data()->PutRecord(ActiveBuffer());
    }
}

void TCustomDADataSet::RefreshRecord()
{
    CheckActive();
    // An edit is cancelled and then refreshed; an insert is only cancelled.
    if (State() == dsEdit) {
        Cancel();
    } else if (State() == dsInsert) {
        Cancel();
        return;
    }
    if (IsEmpty())
        return;
    UpdateCursorPos();
    try {
        InternalRefreshRecord();
    } catch (const EDatabaseError&) {
        // A row the server no longer has leaves the view first.
        if (rowsAffected_ == 0 && options_->RemoveOnRefresh) {
            MemData().RemoveRecord();
            Resync({});
        }
        throw;
    }
    // Zero rows with RemoveOnRefresh removes the row; otherwise the refreshed buffer is stored.
    if (rowsAffected_ == 0 && options_->RemoveOnRefresh) {
        MemData().RemoveRecord();
    } else {
        Data()->PutRecord(ActiveBuffer());
    }
    Resync({});
}

void TCustomDADataSet::SetStateFieldValue(TDataSetState state, TField* field, const Variant& value)
{
    // Writable large-integer fields are set through SetAsLargeInt under the temporary state, which
    // is restored on failure too.
    if (field->DataType() == ftLargeint && !field->ReadOnly()) {
        const TDataSetState saved = SetTempState(state);
        try {
            field->SetAsLargeInt(value.AsInt64());
        } catch (...) {
            RestoreState(saved);
            throw;
        }
        RestoreState(saved);
        return;
    }
    TMemDataSet::SetStateFieldValue(state, field, value);
}

// --- SQL dataset: provider support -----------------------------------------------------

bool TCustomDADataSet::PSInTransaction()
{
    TCustomDAConnection* connection = UsedConnection();
    return connection != nullptr && connection->InTransaction();
}

void TCustomDADataSet::PSStartTransaction()
{
    TCustomDAConnection* connection = UsedConnection();
    // A provider transaction starts only when the dataset and the connection both autocommit.
    if (connection != nullptr && autoCommit_ && connection->AutoCommit())
        connection->StartTransaction();
}

void TCustomDADataSet::PSEndTransaction(bool commit)
{
    TCustomDAConnection* connection = UsedConnection();
    // Ends the transaction under the same rule as the start.
    if (connection == nullptr || !autoCommit_ || !connection->AutoCommit())
        return;
    if (commit)
        connection->Commit();
    else
        connection->Rollback();
}

void TCustomDADataSet::PSSetCommandText(const AnsiString& commandText)
{
    SQL()->SetText(commandText);
}

void TCustomDADataSet::PSSetParams(TParams* params)
{
    // A null list leaves the parameters unchanged.
    if (params != nullptr)
        Params()->Assign(params);
}

TParams* TCustomDADataSet::PSGetParams()
{
    return Params();
}

void TCustomDADataSet::PSReset()
{
    // An open dataset is reopened after the inherited reset.
    inherited::PSReset();
    if (Active()) {
        Close();
        Open();
    }
}

int TCustomDADataSet::PSExecuteStatement(const AnsiString& sql, TParams* params)
{
    TCustomDAConnection* connection = UsedConnection();
    if (connection == nullptr)
        DatabaseError(DaMessage(TDaMessage::SConnectionNotDefined), this);
    std::unique_ptr<TCustomDASQL> command(connection->CreateSQL());
    command->Debug = Debug;
    // Only "?" lexemes of the statement itself are markers: one inside a
    // string literal, a comment or a quoted name is text.
    std::unique_ptr<TParser> parser = command->CreateParser(sql);
    parser->OmitBlank = false;
    parser->OmitComment = false;
    parser->Uppercase = false;
    parser->QuotedString = true;
    AnsiString text;
    text.reserve(sql.size() + 8);
    int number = 0;
    AnsiString lexeme;
    // Example: "update t set a=? where b=?" becomes "update t set a=:1 where b=:2". Markers inside
    // strings, comments or quoted names stay as text.
    for (int32_t code = parser->GetNext(lexeme); code != lcEnd; code = parser->GetNext(lexeme)) {
        const AnsiString source = sql.substr(static_cast<size_t>(parser->PrevPos()),
                                             static_cast<size_t>(parser->CurrPos() - parser->PrevPos()));
        if (lexeme == "?" && code != lcString && code != lcComment && code != lcIdent)
            text += ":" + IntToStr(++number);
        else
            text += source;
    }
    command->SQL()->SetText(text);
    // Parameters are assigned by position.
    for (int i = 0; i < command->ParamCount(); ++i) {
        TDAParam* param = command->Params()->Items(i);
        if (params != nullptr && i < params->Count())
            param->Assign(params->Items(i));
        // Each parameter is renamed to its number after Assign, which copies the source name. A
        // parameter without a direction becomes an input.
        param->SetName(IntToStr(i + 1));
        if (param->ParamType() == ptUnknown)
            param->SetParamType(ptInput);
    }
    command->Execute();
    return command->RowsAffected();
}

bool TCustomDADataSet::PSUpdateRecord(TUpdateKind updateKind, TDataSet* delta)
{
    // A handler that reports uaApplied ends the update here.
    if (OnUpdateRecord.Assigned()) {
        TUpdateAction action = uaFail;
        OnUpdateRecord(delta, updateKind, action);
        if (action == uaApplied)
            return true;
    }
    // Without an update object or a delta, the update is not applied and false is returned.
    if (updateObject_ == nullptr || delta == nullptr)
        return false;
    CheckUpdateQuery();
    updateQuery_->SQL()->SetText(updateObject_->SQL(updateKind)->Text());
    updateQuery_->SetAutoCommit(autoCommit_);
    TDAParams* params = updateQuery_->Params();
    for (int i = 0; i < params->Count(); ++i) {
        TDAParam* param = params->Items(i);
        AnsiString name = param->Name();
        // "OLD_" parameters take old values. Parameters with no matching delta field are skipped.
        const bool old = HasOldPrefix(name);
        if (old)
            name = name.substr(4);
        TField* field = delta->FindField(name);
        if (field == nullptr)
            continue;
        if (old) {
            param->AssignFieldValue(field, field->OldValue());
        } else {
            Variant value = field->NewValue();
            // An empty new value falls back to the old one.
            if (VarIsEmpty(value))
                value = field->OldValue();
            param->AssignFieldValue(field, value);
        }
    }
    updateQuery_->Execute();
    return true;
}

// --- SQL dataset: copying and streaming --------------------------------------------------

void TCustomDADataSet::AssignTo(TPersistent* dest)
{
    // The connection comes first and the text before the parameters, so the parameter values
    // survive the text change.
    inherited::AssignTo(dest);
    auto* target = dynamic_cast<TCustomDADataSet*>(dest);
    if (target == nullptr)
        return;
    target->SetConnection(connection_);
    target->SetParamCheck(ParamCheck());
    target->SQL()->SetText(SQL()->Text());
    target->SQLInsert()->SetText(sqlInsert_->Text());
    target->SQLDelete()->SetText(sqlDelete_->Text());
    target->SQLUpdate()->SetText(sqlUpdate_->Text());
    target->SQLRefresh()->SetText(sqlRefresh_->Text());
    target->SetFilterSQL(filterSQL_);
    target->Macros()->Assign(Macros());
    target->Params()->Assign(Params());
    target->Debug = Debug;
    target->SetFetchRows(fetchRows_);
    target->SetUniDirectional(uniDirectional_);
    target->SetAutoCommit(autoCommit_);
    target->SetRefreshOptions(refreshOptions_);
}

void TCustomDADataSet::DefineProperties(TFiler& filer)
{
    inherited::DefineProperties(filer);
    // Parameters and macros are streamed through the internal command.
    command_->DefineCollections(filer);
}

// =============================================================================
// 7. Update SQL, WHERE insertion, utilities, connect dialog
// =============================================================================

// --- Update SQL component --------------------------------------------------------------

TCustomDAUpdateSQL::TCustomDAUpdateSQL(TComponent* owner) : TComponent(owner)
{
    // One list per update kind, indexed by TUpdateKind, plus the refresh statement.
    for (TStringList*& list : sql_)
        list = new TStringList();
    refreshSQL_ = new TStringList();
}

TCustomDAUpdateSQL::~TCustomDAUpdateSQL()
{
    // The dataset is unlinked only while it still points here.
    if (dataSet_ != nullptr && dataSet_->UpdateObject() == this)
        dataSet_->SetUpdateObject(nullptr);
    for (TStringList* list : sql_)
        delete list;
    delete refreshSQL_;
}

TStringList* TCustomDAUpdateSQL::SQL(TUpdateKind updateKind) const
{
    return sql_[updateKind];
}

void TCustomDAUpdateSQL::SetSQL(TUpdateKind updateKind, const TStrings& lines)
{
    sql_[updateKind]->Assign(lines);
}

void TCustomDAUpdateSQL::SetRefreshSQL(const TStrings& lines)
{
    refreshSQL_->Assign(lines);
}

void TCustomDAUpdateSQL::ExecSQL(TUpdateKind updateKind)
{
    if (dataSet_ == nullptr)
        DatabaseError(DaMessage(TDaMessage::SConnectionNotDefined), this);
    // Runs through the dataset's PerformSQL as an update, whatever the kind.
    dataSet_->PerformSQL(sql_[updateKind]->Text(), {stUpdate});
}

// --- WHERE insertion -------------------------------------------------------------------

AnsiString AddWhereCondition(const AnsiString& sql, const AnsiString& condition, const TParserClass& parserClass,
                             bool omitComment, int32_t whereCode, int32_t selectCode)
{
    AnsiString result = sql;
    // A blank condition returns the statement unchanged. Without the select lexeme it is also
    // unchanged.
    if (Trim(condition).empty())
        return result;
    std::unique_ptr<TParser> parser = parserClass(sql);
    parser->OmitComment = omitComment;
    if (parser->ToLexem(selectCode) != selectCode)
        return result;
    int depth = 0;
    int32_t previousCode = lcEnd;
    bool hasWhere = false;
    size_t openAt = 0;  // 0-based: where "(" goes before the existing condition
    bool atClause = false;
    size_t clauseAt = 0;
    AnsiString lexeme;
    for (;;) {
        const int32_t code = parser->GetNext(lexeme);
        if (code == lcEnd)
            break;
        // Only a top-level WHERE counts; those inside parentheses are skipped.
        if (depth == 0 && code == whereCode) {
            hasWhere = true;
            openAt = static_cast<size_t>(parser->CurrPos() + 1);
        } else if (lexeme == "(" && code != lcString && code != lcComment) {
            ++depth;
        } else if (lexeme == ")" && code != lcString && code != lcComment) {
            --depth;
        } else if (depth == 0 && code > 0 && parser->IsClauseLexem(code)) {
            atClause = true;
            clauseAt = static_cast<size_t>(parser->PrevPos());
            break;
        }
        previousCode = code;
    }
    // A line comment before the insertion point must not swallow what
    // follows: the closing parenthesis starts a line of its own.
    const AnsiString closing = previousCode == lcComment ? AnsiString("\r\n)") : AnsiString(")");
    const AnsiString added = hasWhere ? " AND " + condition + " " : "\r\nWHERE " + condition + " ";
    if (!atClause) {
        if (hasWhere) {
            result.insert(std::min(openAt, result.size()), "(");
            return Trim(result) + closing + added;
        }
        // Example: "select * from t" with "c=2" gives "select * from t", a line break, then "WHERE
        // c=2 ".
        return Trim(result) + added;
    }
    if (hasWhere) {
        // The later insertion comes first, so openAt stays valid when "(" goes in before the old
        // condition.
        result.insert(clauseAt, closing + added);
        result.insert(std::min(openAt, result.size()), "(");
    } else {
        result.insert(clauseAt, added);
    }
    return result;
}

// --- Access utilities ------------------------------------------------------------------

void TDADataSetUtils::QuickOpen(TCustomDADataSet* dataSet, bool refresh)
{
    // Nested calls only count and must use the same dataset.
    ++useCount_;
    if (useCount_ > 1) {
        Assert(dataSet_ == dataSet, "TDADataSetUtils.QuickOpen - twice call", "DBAccess");
        return;
    }
    Assert(dataSet_ == nullptr, "TDADataSetUtils.QuickOpen - twice call", "DBAccess");
    dataSet_ = dataSet;
    // Saves the settings, then opens with one fetched row and tracing off.
    oldActive_ = dataSet->Active();
    oldDebug_ = dataSet->Debug;
    oldFetchAll_ = dataSet->FetchAll();
    oldFetchRows_ = dataSet->FetchRows();
    if (refresh || !dataSet->Active()) {
        dataSet->Debug = false;
        dataSet->SetFetchAll(false);
        dataSet->Close();
        dataSet->SetFetchRows(1);
        dataSet->Execute();
    }
}

void TDADataSetUtils::Restore(bool restoreActive)
{
    Assert(dataSet_ != nullptr && useCount_ > 0, "TDADataSetUtils.Restore without QuickOpen", "DBAccess");
    // Only the last Restore undoes. Without restoreActive, the active state and fetch rows stay as
    // they are.
    if (--useCount_ > 0)
        return;
    TCustomDADataSet* dataSet = dataSet_;
    dataSet_ = nullptr;
    dataSet->Debug = oldDebug_;
    dataSet->SetFetchAll(oldFetchAll_);
    if (restoreActive) {
        if (dataSet->FetchRows() != oldFetchRows_) {
            dataSet->Close();
            dataSet->SetFetchRows(oldFetchRows_);
        }
        dataSet->SetActive(oldActive_);
    }
}

void TDADataSetUtils::QuickOpenAndRestore(TCustomDADataSet* dataSet, bool refresh)
{
    try {
        QuickOpen(dataSet, refresh);
    } catch (...) {
        // On failure, settings are restored only if QuickOpen recorded the dataset.
        if (dataSet_ != nullptr)
            Restore(true);
        throw;
    }
    Restore(true);
}

// --- Connect dialog --------------------------------------------------------------------

std::function<bool(TCustomConnectDialog*)> ShowConnectFormProc;

namespace {

// The six texts of each label set; the custom set has none.
const char16_t* const LabelTexts[][6] = {
    {u"", u"", u"", u"", u"", u""},
    {u"Connect", u"User Name", u"Password", u"Server", u"Connect", u"Cancel"},
    {u"Ouverture de session", u"Nom utilisateur", u"Mot de passe", u"Serveur", u"Ok", u"Annuler"},
    {u"Anmeldung", u"Benutzername", u"Kennwort", u"Host-Zeichenfolge", u"Ok", u"Abbrechen"},
    {u"Connessione", u"Nome Utente", u"Parola d'ordine", u"Stringa Conn.Host", u"Ok", u"Elimina"},
    {u"Rejestracja", u"Uiytkowhik", u"Hasio", u"Opis hosta", u"Ok", u"Anuluj"},
    {u"Entrar em Sess\u00E3o", u"Nome de Utilizador", u"Senha", u"Liga\u00E7\u00E3o ao Host", u"Ok", u"Cancelar"},
    {u"\u0421\u043E\u0435\u0434\u0438\u043D\u0435\u043D\u0438\u0435", u"\u0418\u043C\u044F",
     u"\u041F\u0430\u0440\u043E\u043B\u044C", u"\u0421\u0435\u0440\u0432\u0435\u0440",
     u"\u0421\u043E\u0435\u0434\u0438\u043D\u0438\u0442\u044C", u"\u041E\u0442\u043C\u0435\u043D\u0430"},
    {u"Conectar", u"Usuario", u"Clave", u"Cadena Conexiyn", u"Ok", u"Cancelar"},
};

}  // namespace

TCustomConnectDialog::TCustomConnectDialog(TComponent* owner) : TComponent(owner)
{
    // New dialogs start with the English set.
    SetLabelSet(lsEnglish);
}

void TCustomConnectDialog::SetLabelSet(TLabelSet value)
{
    // The custom set keeps its texts; other sets take their row by value.
    labelSet_ = value;
    if (value == lsCustom)
        return;
    for (int i = 0; i < 6; ++i)
        labels_[i] = LabelTexts[value][i];
}

void TCustomConnectDialog::SetLabelText(TLabelText which, const WideString& value)
{
    // A text set while loading keeps the streamed set.
    if (!HasState(csLoading))
        labelSet_ = lsCustom;
    labels_[which] = value;
}

void TCustomConnectDialog::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation == opRemove && component == connection_)
        connection_ = nullptr;
}

bool TCustomConnectDialog::Execute()
{
    // Raises SConnectionNotDefined without a connection.
    if (connection_ == nullptr)
        DatabaseError(DaMessage(TDaMessage::SConnectionNotDefined), this);
    const AnsiString oldUsername = connection_->Username();
    const AnsiString oldPassword = connection_->Password();
    const AnsiString oldServer = connection_->Server();
    const AnsiString key = GetKeyPath() + "Connect\\" + ApplicationTitle();
    const AnsiString serverName = GetServerStoreName();
    // This program never runs inside a development environment, so the
    // design-time exceptions of the login rules never apply.
    if (RememberLogin) {
        TRegistry registry(HKEY_CURRENT_USER);
        const bool opened = registry.OpenKey(key, false);
        if (opened && registry.ValueExists("Username"))
            connection_->SetUsername(registry.ReadString("Username"));
        // The password is cleared unless KeepPassword is on and the user is unchanged, compared
        // without case.
        if (!(KeepPassword && SameText(connection_->Username(), oldUsername)))
            connection_->SetPassword(AnsiString());
        if (opened && registry.ValueExists(serverName))
            connection_->SetServer(registry.ReadString(serverName));
        registry.CloseKey();
    } else if (!(KeepPassword && SameText(connection_->Username(), oldUsername))) {
        connection_->SetPassword(AnsiString());
    }
    bool result = false;
    try {
        // Without a form hook the result is false, and the old values come back.
        result = ShowConnectFormProc ? ShowConnectFormProc(this) : false;
    } catch (...) {
        connection_->SetUsername(oldUsername);
        connection_->SetPassword(oldPassword);
        connection_->SetServer(oldServer);
        throw;
    }
    if (result && RememberLogin) {
        TRegistry registry(HKEY_CURRENT_USER);
        if (registry.OpenKey(key, true)) {
            registry.WriteString("Username", connection_->Username());
            registry.WriteString(serverName, connection_->Server());
            registry.CloseKey();
        }
        if (registry.OpenKey(GetKeyPath() + "Connect", false)) {
            // The current server is stored under name 1, others from 2. Example: {A,B,C} with B
            // current give B, A, C.
            registry.WriteString(serverName + "1", connection_->Server());
            TStringList servers;
            GetServerList(servers);
            int number = 2;
            for (int i = 0; i < servers.Count(); ++i) {
                if (!SameText(servers[i], connection_->Server()))
                    registry.WriteString(serverName + IntToStr(number++), servers[i]);
            }
            registry.CloseKey();
        }
    }
    if (!result) {
        // A refused login restores the old values.
        connection_->SetUsername(oldUsername);
        connection_->SetPassword(oldPassword);
        connection_->SetServer(oldServer);
    }
    return result;
}
