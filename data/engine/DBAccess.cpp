// DBAccess: the connection component, its options, the engine error class
// and the unit globals.
#include "data/engine/DBAccess.h"

#include "data/engine/CRAccess.h"
#include "data/engine/CRConnectionPool.h"
#include "data/engine/Daconsts.h"
#include "data/engine/MemDS.h"
#include "data/engine/MemData.h"
#include "data/engine/CRParser.h"
#include "data/engine/DASQLMonitor.h"
#include "platform/classes/Registry.h"
#include "platform/db/DatabaseError.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

// --- Unit globals ----------------------------------------------------------------------

bool ChangeCursor = true;
char MacroChar = '&';
std::function<void(int32_t)> SetCursorProc;

void SetCursor(int32_t value)
{
    if (SetCursorProc)
        SetCursorProc(value);
}

// --- Options ---------------------------------------------------------------------------

void TDAConnectionOptions::AssignTo(TPersistent* dest)
{
    if (auto* target = dynamic_cast<TDAConnectionOptions*>(dest))
        target->KeepDesignConnected = KeepDesignConnected;
    else
        inherited::AssignTo(dest);
}

void TPoolingOptions::AssignTo(TPersistent* dest)
{
    if (auto* target = dynamic_cast<TPoolingOptions*>(dest)) {
        target->MaxPoolSize = MaxPoolSize;
        target->MinPoolSize = MinPoolSize;
        target->ConnectionLifetime = ConnectionLifetime;
    } else {
        inherited::AssignTo(dest);
    }
}

// --- Connection: life ------------------------------------------------------------------

TCustomDAConnection::TCustomDAConnection(TComponent* owner) : TCustomConnection(owner)
{
    SetLoginPrompt(true);
    // CreateOptions is virtual; a descendant that adds driver options
    // replaces this object from its own constructor.
    options_ = CreateOptions();
    poolingOptions_ = new TPoolingOptions();
}

TCustomDAConnection::~TCustomDAConnection()
{
    // Closing may fail on a lost link; the component goes away regardless.
    try {
        Disconnect();
    } catch (const Exception&) {
    }
    ClearRefs();
    FreeIConnection();
    delete poolingOptions_;
    delete options_;
}

bool TCustomDAConnection::GetConnected()
{
    return iConnection_ != nullptr && iConnection_->GetConnected();
}

// --- Connection: login values ----------------------------------------------------------

void TCustomDAConnection::SetUsername(const AnsiString& value)
{
    if (value == username_)
        return;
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
    autoCommit_ = value;
    if (iConnection_ != nullptr)
        iConnection_->SetProp(prAutoCommit, Variant(value));
}

void TCustomDAConnection::SetConvertEOL(bool value)
{
    convertEOL_ = value;
    if (iConnection_ != nullptr)
        iConnection_->SetProp(prConvertEOL, Variant(value));
}

void TCustomDAConnection::SetPooling(bool value)
{
    if (value == pooling_)
        return;
    Disconnect();
    FreeIConnection();
    pooling_ = value;
}

void TCustomDAConnection::AssignTo(TPersistent* dest)
{
    auto* target = dynamic_cast<TCustomDAConnection*>(dest);
    if (target == nullptr) {
        inherited::AssignTo(dest);
        return;
    }
    target->SetUsername(username_);
    target->SetPassword(password_);
    target->SetServer(server_);
    target->SetLoginPrompt(LoginPrompt());
    target->SetPoolingOptions(poolingOptions_);
    target->SetPooling(pooling_);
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
    if (value == connectDialog_)
        return;
    if (connectDialog_ != nullptr) {
        connectDialog_->RemoveFreeNotification(this);
        if (connectDialog_->Connection() == this)
            connectDialog_->SetConnection(nullptr);
    }
    connectDialog_ = value;
    if (connectDialog_ != nullptr) {
        connectDialog_->FreeNotification(this);
        connectDialog_->SetConnection(this);
    }
}

void TCustomDAConnection::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation == opRemove && component == connectDialog_)
        connectDialog_ = nullptr;
}

TCustomConnectDialog* TCustomDAConnection::CreateConnectDialog()
{
    return new TCustomConnectDialog(nullptr);
}

bool TCustomDAConnection::ExecuteConnectDialog()
{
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
    iConnection_ = connection;
    if (connection == nullptr)
        return;
    connection->OnError = [this](const Exception& e, bool& fail, bool& reconnect) { DoError(e, fail, reconnect); };
    connection->OnReconnectError = [this] { Disconnect(); };
    for (TCustomDASQL* sql : sqls_) {
        sql->CheckICommand();
        if (sql->ICommand() != nullptr)
            sql->ICommand()->SetConnection(connection);
    }
}

void TCustomDAConnection::RegisterClient(TObject* client, const TConnectChangeEvent& connectEvent)
{
    inherited::RegisterClient(client, connectEvent);
    if (auto* sql = dynamic_cast<TCustomDASQL*>(client))
        sqls_.push_back(sql);
}

void TCustomDAConnection::UnRegisterClient(TObject* client)
{
    inherited::UnRegisterClient(client);
    const auto it = std::find(sqls_.begin(), sqls_.end(), client);
    if (it != sqls_.end())
        sqls_.erase(it);
}

void TCustomDAConnection::ClearRefs()
{
    while (!sqls_.empty())
        sqls_.front()->SetConnection(nullptr);
}

TCustomDASQL* TCustomDAConnection::CreateSQL()
{
    auto* sql = new TCustomDASQL(nullptr);
    sql->SetConnection(this);
    return sql;
}

void TCustomDAConnection::FreeIConnection()
{
    if (iConnection_ == nullptr)
        return;
    if (iConnection_->Pool != nullptr && ConnectionPoolManager() != nullptr)
        ConnectionPoolManager()->ReturnConnection(iConnection_);
    else
        delete iConnection_;
    SetIConnection(nullptr);
}

// --- Connection: connecting ------------------------------------------------------------

bool TCustomDAConnection::NeedPrompt()
{
    const bool designing = HasState(csDesigning);
    const bool wanted = LoginPrompt() || (designing && (username_.empty() || password_.empty()));
    const bool fromStream = HasState(csLoading) || StreamedConnected();
    return wanted && (!designing || !fromStream);
}

void TCustomDAConnection::SetConnected(bool value)
{
    if (GetConnected() == value)
        return;
    std::exception_ptr pending;
    if (!value) {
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
        if (options_->KeepDesignConnected || HasState(csDesigning))
            SetStreamedConnected(value);
    } else if (value) {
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
            transactionMarker_.clear();
        } catch (...) {
            BeforeDisconnect = beforeDisconnect;
            throw;
        }
        BeforeDisconnect = beforeDisconnect;
    }
    if (pending)
        std::rethrow_exception(pending);
}

void TCustomDAConnection::PerformConnect(bool retry)
{
    if (HasState(csLoading)) {
        SetStreamedConnected(true);
        return;
    }
    if (GetConnected())
        return;
    if (!retry && BeforeConnect.Assigned())
        BeforeConnect(this);
    DoConnect();
    SendConnectEvent(true);
    if (AfterConnect.Assigned())
        AfterConnect(this);
}

TClass TCustomDAConnection::SQLMonitorClass()
{
    return TCustomDASQLMonitor::StaticClass();
}

void TCustomDAConnection::DoConnect()
{
    int32_t messageID = 0;
    TCustomDASQLMonitor::DBConnect(SQLMonitorClass(), this, messageID, true);
    CreateIConnection();
    if (iConnection_ == nullptr)
        DatabaseError(DaMessage(TDaMessage::SCannotConnect), this);
    StartWait();
    try {
        iConnection_->SetUsername(username_);
        iConnection_->SetPassword(password_);
        iConnection_->SetServer(server_);
        iConnection_->SetProp(prAutoCommit, Variant(autoCommit_));
        iConnection_->SetProp(prConvertEOL, Variant(convertEOL_));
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
            if (iConnection_->Pool != nullptr && ConnectionPoolManager() != nullptr) {
                ConnectionPoolManager()->ReturnConnection(iConnection_);
                SetIConnection(nullptr);
            } else {
                iConnection_->Disconnect();
            }
        }
        TCustomDASQLMonitor::DBDisconnect(SQLMonitorClass(), this, messageID, false);
    } catch (...) {
        if (!pending)
            pending = std::current_exception();
    }
    if (!pending)
        return;
    try {
        std::rethrow_exception(pending);
    } catch (const EDAError& e) {
        if (!(HasState(csDestroying) && IsFatalError(e)))
            throw;
    }
}

void TCustomDAConnection::Loaded()
{
    TComponent::Loaded();
    try {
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
    if (!GetConnected())
        DatabaseError(DaMessage(TDaMessage::SConnectionIsClosed), this);
    if (InTransaction())
        DatabaseError(DaMessage(TDaMessage::STransactionInProgress), this);
    int32_t messageID = 0;
    TCustomDASQLMonitor::TRStart(SQLMonitorClass(), this, messageID, true);
    iConnection_->StartTransaction();
    transactionMarker_ = "Local";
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
    const auto trace = commit ? &TCustomDASQLMonitor::TRCommit : &TCustomDASQLMonitor::TRRollback;
    int32_t messageID = 0;
    trace(SQLMonitorClass(), this, messageID, true);
    if (commit)
        iConnection_->Commit();
    else
        iConnection_->Rollback();
    transactionMarker_.clear();
    iConnection_->SetProp(prAutoCommit, Variant(autoCommit_));
    trace(SQLMonitorClass(), this, messageID, false);
}

void TCustomDAConnection::ApplyUpdates()
{
    const auto cachedClients = [this] {
        std::vector<TMemDataSet*> result;
        for (int i = 0; i < DataSetCount(); ++i) {
            auto* dataSet = dynamic_cast<TMemDataSet*>(DataSets(i));
            if (dataSet != nullptr && dataSet->Active() && dataSet->CachedUpdates())
                result.push_back(dataSet);
        }
        return result;
    };
    StartTransaction();
    try {
        for (TMemDataSet* dataSet : cachedClients())
            dataSet->ApplyUpdates();
        Commit();
    } catch (...) {
        Rollback();
        throw;
    }
    for (TMemDataSet* dataSet : cachedClients())
        dataSet->CommitUpdates();
}

// --- Connection: errors ----------------------------------------------------------------

void TCustomDAConnection::DoError(const Exception& e, bool& fail, bool& reconnect)
{
    int32_t messageID = 0;
    TCustomDASQLMonitor::DBError(SQLMonitorClass(), e, messageID, true);
    const auto* daError = dynamic_cast<const EDAError*>(&e);
    if (daError != nullptr && OnError.Assigned())
        OnError(this, *daError, fail);
    const bool fatal = daError != nullptr && IsFatalError(*daError);
    reconnect = GetConnected() && !InTransaction() && fatal;
    if (reconnect) {
        for (int i = 0; i < DataSetCount(); ++i) {
            auto* dataSet = dynamic_cast<TMemDataSet*>(DataSets(i));
            if (dataSet != nullptr && dataSet->GetPrepared()) {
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
    if (inProcessError_)
        return;
    if (!reconnect && fatal) {
        inProcessError_ = true;
        try {
            Disconnect();
        } catch (const Exception&) {
        }
        inProcessError_ = false;
    }
}

// --- Connection: catalogue -------------------------------------------------------------

void TCustomDAConnection::GetTableNames(TStrings& list)
{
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

// --- Parameters ------------------------------------------------------------------------

TDAParam::TDAParam(TCollection* collection) : TParam(collection) {}

TDAParam::~TDAParam()
{
    FreeObject();
}

void TDAParam::CreateObject()
{
    Assert(paramObject_ == nullptr, "Parameter already holds an object", "DBAccess");
    if (IsBlobDataType())
        paramObject_ = new TBlob(false);
}

void TDAParam::FreeObject()
{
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
    if (object != nullptr)
        MarkBound();
}

void TDAParam::MarkBound()
{
    TParam::SetAsVariant(Variant(AnsiString("Object")));
}

TBlob* TDAParam::Blob()
{
    auto* blob = dynamic_cast<TBlob*>(paramObject_);
    Assert(blob != nullptr, "Parameter holds no blob", "DBAccess");
    return blob;
}

void TDAParam::SetDataType(TFieldType value)
{
    if (value == GetDataType())
        return;
    if (IsObjectDataType())
        FreeObject();
    TParam::SetDataType(value);
    if (IsObjectDataType(value))
        CreateObject();
}

AnsiString TDAParam::GetAsString()
{
    if (IsBlobDataType())
        return Blob()->GetAsString();
    const TFieldType type = GetDataType();
    if ((type == ftDate || type == ftDateTime) && !GetIsNull())
        return DateToStr(AsDateTime());
    return TParam::GetAsString();
}

void TDAParam::SetAsString(const AnsiString& value)
{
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
    if (IsBlobDataType())
        return Variant(Blob()->GetAsString());
    return TParam::GetAsVariant();
}

void TDAParam::SetAsVariant(const Variant& value)
{
    if (IsBlobDataType()) {
        Blob()->SetAsString(VarIsNull(value) || VarIsEmpty(value) ? AnsiString() : value.AsString());
        MarkBound();
    } else {
        TParam::SetAsVariant(value);
    }
}

void TDAParam::SetText(const AnsiString& value)
{
    if (IsBlobDataType())
        SetAsVariant(Variant(value));
    else
        TParam::SetText(value);
}

bool TDAParam::GetIsNull()
{
    if (IsBlobDataType())
        return paramObject_ == nullptr || Blob()->GetSize() == 0;
    return TParam::GetIsNull();
}

void TDAParam::Clear()
{
    if (IsBlobDataType() && paramObject_ != nullptr)
        Blob()->Clear();
    else
        TParam::Clear();
}

void TDAParam::LoadFromStream(TStream& stream, TFieldType blobType)
{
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
    if (GetDataType() == ftUnknown)
        SetDataType(ftBlob);
    return IsBlobDataType() ? Blob() : nullptr;
}

TBlob* TDAParam::GetAsMemoRef()
{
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
    SetRawDataType(type);
    SetParamObject(blob);
    if (blob != nullptr)
        blob->Release();
}

void TDAParam::SetBlobData(const uint8_t* data, int count)
{
    SetAsBlob(count > 0 ? AnsiString(reinterpret_cast<const char*>(data), static_cast<size_t>(count)) : AnsiString());
}

void TDAParam::Assign(TPersistent* source)
{
    if (auto* param = dynamic_cast<TDAParam*>(source)) {
        AssignParam(param);
        SetSize(param->GetSize());
        SetParamObject(param->ParamObject());
        return;
    }
    if (auto* param = dynamic_cast<TParam*>(source)) {
        AssignParam(param);
        return;
    }
    TParam::Assign(source);
}

void TDAParam::Assign(const TStrings& lines)
{
    SetAsMemo(lines.Text());
}

void TDAParam::AssignParam(TParam* param)
{
    if (param == nullptr)
        return;
    auto* daParam = dynamic_cast<TDAParam*>(param);
    SetDataType(param->GetDataType());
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
    SetName(param->Name());
    if (ParamType() == ptUnknown)
        SetParamType(param->ParamType());
}

TDAParams::TDAParams(TPersistent* owner) : TParams(owner, TDAParam::StaticClass()) {}

TDAParam* TDAParams::CreateParam(TFieldType fieldType, const AnsiString& name, TParamType paramType)
{
    auto* param = static_cast<TDAParam*>(TParams::CreateParam(ftUnknown, name, paramType));
    param->SetDataType(fieldType);
    return param;
}

// --- SQL command component -------------------------------------------------------------

TCustomDASQL::TCustomDASQL(TComponent* owner) : TComponent(owner)
{
    sql_ = new TStringList();
    sql_->OnChange = [this](TStrings*) { SQLChanged(); };
    params_ = new TDAParams(this);
    macros_ = new TMacros(this);
    CreateICommand();
}

TCustomDASQL::~TCustomDASQL()
{
    try {
        UnPrepare();
    } catch (const Exception&) {
    }
    if (connection_ != nullptr)
        connection_->UnRegisterClient(this);
    delete macros_;
    delete params_;
    delete sql_;
    delete iCommand_;
}

void TCustomDASQL::CreateICommand()
{
    SetICommand(connection_ != nullptr ? connection_->CreateICommand() : nullptr);
}

void TCustomDASQL::FreeICommand()
{
    delete iCommand_;
    iCommand_ = nullptr;
    SetICommand(nullptr);
}

void TCustomDASQL::SetICommand(TCRCommand* command)
{
    iCommand_ = command;
    if (command == nullptr)
        return;
    command->SetConnection(connection_ != nullptr ? connection_->IConnection() : nullptr);
    command->SetSQL(finalSQL_);
    command->SetProp(prAutoCommit, Variant(autoCommit_));
    command->AfterExecute = [this](bool result) { DoAfterExecute(result); };
    Variant driverParses;
    if (!(command->GetProp(prParamCheck, driverParses) && driverParses.AsBoolean()))
        WriteParams(false);
}

void TCustomDASQL::CheckICommand()
{
    if (connection_ == nullptr)
        return;
    std::unique_ptr<TCRCommand> probe(connection_->CreateICommand());
    if (iCommand_ != nullptr && probe != nullptr) {
        const TCRCommand& current = *iCommand_;
        const TCRCommand& wanted = *probe;
        if (typeid(current) == typeid(wanted))
            return;
    }
    FreeICommand();
    SetICommand(probe.release());
}

void TCustomDASQL::CheckConnection()
{
    if (connection_ == nullptr)
        DatabaseError(DaMessage(TDaMessage::SConnectionNotDefined), this);
    if (!connection_->Connected())
        connection_->Connect();
    if (iCommand_ != nullptr)
        iCommand_->SetConnection(connection_->IConnection());
}

void TCustomDASQL::SetConnection(TCustomDAConnection* value)
{
    if (value == connection_)
        return;
    UnPrepare();
    if (connection_ != nullptr)
        connection_->UnRegisterClient(this);
    connection_ = value;
    if (connection_ != nullptr) {
        connection_->RegisterClient(this, TConnectChangeEvent::Bind<&TCustomDASQL::ConnectChange>(this));
        CheckICommand();
    }
    if (iCommand_ != nullptr)
        iCommand_->SetConnection(connection_ != nullptr ? connection_->IConnection() : nullptr);
}

void TCustomDASQL::ConnectChange(TObject*, bool connecting)
{
    if (!connecting)
        UnPrepare();
}

void TCustomDASQL::SetSQL(const TStrings& lines)
{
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
    UnPrepare();
    macros_->Scan(sql_->Text());
    AssembleSQL();
}

void TCustomDASQL::MacroChanged(TMacro*)
{
    AssembleSQL();
}

void TCustomDASQL::SetParamCheck(bool value)
{
    paramCheck_ = value;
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
    AnsiString text = TrimRight(sql_->Text());
    if (macros_->Count() > 0)
        macros_->Expand(text);
    return text;
}

std::unique_ptr<TParser> TCustomDASQL::CreateParser(const AnsiString& text)
{
    return std::make_unique<TParser>(text);
}

AnsiString TCustomDASQL::ParseSQL(TDAParams& params)
{
    const char openQuote = '"';
    const char closeQuote = '"';
    std::unique_ptr<TParser> parser = CreateParser(finalSQL_);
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
            if (lexeme != ":" || code == lcString) {
                result += source();
                continue;
            }
            AnsiString copied = source();
            code = parser->GetNext(lexeme);
            AnsiString name;
            if (code != lcEnd && lexeme == "@") {
                copied += source();
                name = "@";
                code = parser->GetNext(lexeme);
            }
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
            if (name.size() >= 2 && name.front() == openQuote && name.back() == closeQuote)
                name = name.substr(1, name.size() - 2);
            params.CreateParam(ftUnknown, name, ptUnknown);
            result += "?";
        }
    } catch (...) {
        params.EndUpdate();
        throw;
    }
    params.EndUpdate();
    return result;
}

void TCustomDASQL::AssembleSQL()
{
    finalSQL_ = GetFinalSQL();
    if (!paramCheck_ && !HasState(csDesigning)) {
        if (iCommand_ != nullptr)
            iCommand_->SetSQL(finalSQL_);
        return;
    }
    TDAParams parsed(nullptr);
    finalSQL_ = ParseSQL(parsed);
    for (int i = 0; i < parsed.Count(); ++i) {
        if (TDAParam* old = params_->FindParam(parsed[i]->Name())) {
            // The value survives; the name is written as the new text has it.
            const AnsiString name = parsed[i]->Name();
            parsed[i]->Assign(old);
            parsed[i]->SetName(name);
        }
    }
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
        TParamDesc* desc = i < iCommand_->GetParamCount() ? iCommand_->GetParam(i) : iCommand_->AddParam();
        desc->SetName(param->Name());
        const uint16_t dataType = GetDataType(param->DataType());
        desc->SetDataType(dataType);
        desc->SetParamType(static_cast<TParamDirection>(param->ParamType()));
        if (!writeValue)
            continue;
        if (param->IsObjectDataType()) {
            desc->SetNull(param->IsNull());
            if (!param->IsNull())
                desc->SetObject(param->ParamObject());
            continue;
        }
        Variant value = param->Value();
        if (param->DataType() == ftDate && !VarIsClear(value))
            value = Variant(static_cast<int32_t>(std::floor(value.AsDouble())));
        else if ((dataType == dcBytes || dataType == dcVarBytes || dataType == dcBlob) && value.VarType() == varString) {
            const AnsiString bytes = value.AsString();
            value = Variant::FromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        }
        desc->SetValue(value);
    }
    while (iCommand_->GetParamCount() > params_->Count())
        iCommand_->DeleteParam(iCommand_->GetParamCount() - 1);
}

void TCustomDASQL::ReadParams()
{
    if (iCommand_ == nullptr)
        return;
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
    if (Prepared())
        return;
    CheckConnection();
    int32_t messageID = 0;
    TCustomDASQLMonitor::SQLPrepare(connection_->SQLMonitorClass(), this, finalSQL_, params_, messageID, true);
    iCommand_->Prepare();
    TCustomDASQLMonitor::SQLPrepare(connection_->SQLMonitorClass(), this, finalSQL_, params_, messageID, false);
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
    return iCommand_ != nullptr && iCommand_->GetProp(prExecuting, value) && value.AsBoolean();
}

int32_t TCustomDASQL::RowsAffected() const
{
    Variant value;
    return iCommand_ != nullptr && iCommand_->GetProp(prRowsAffected, value) ? value.AsInteger() : 0;
}

void TCustomDASQL::Execute(int32_t iters)
{
    if (Executing())
        return;
    CheckConnection();
    if (iCommand_ == nullptr)
        DatabaseError(DaMessage(TDaMessage::SConnectionNotDefined), this);
    int32_t messageID = 0;
    const TClass monitorClass = connection_->SQLMonitorClass();
    TCustomDASQLMonitor::SQLExecute(monitorClass, this, finalSQL_, params_, AnsiString(), messageID, true);
    StartWait();
    try {
        WriteParams(true);
        iCommand_->Execute(iters);
    } catch (...) {
        StopWait();
        throw;
    }
    StopWait();
    TCustomDASQLMonitor::SQLExecute(monitorClass, this, finalSQL_, params_, AnsiString(), messageID, false);
}

void TCustomDASQL::DoAfterExecute(bool result)
{
    if (result)
        ReadParams();
    if (AfterExecute.Assigned())
        AfterExecute(this, result);
}

void TCustomDASQL::AssignTo(TPersistent* dest)
{
    auto* target = dynamic_cast<TCustomDASQL*>(dest);
    if (target == nullptr) {
        inherited::AssignTo(dest);
        return;
    }
    target->SetConnection(connection_);
    target->SetParamCheck(paramCheck_);
    target->SQL()->SetText(sql_->Text());
    target->Macros()->Assign(macros_);
    target->Params()->Assign(params_);
    target->Debug = Debug;
    target->SetAutoCommit(autoCommit_);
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
    SetLabelSet(lsEnglish);
}

void TCustomConnectDialog::SetLabelSet(TLabelSet value)
{
    labelSet_ = value;
    if (value == lsCustom)
        return;
    for (int i = 0; i < 6; ++i)
        labels_[i] = LabelTexts[value][i];
}

void TCustomConnectDialog::SetLabelText(TLabelText which, const WideString& value)
{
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
        connection_->SetUsername(oldUsername);
        connection_->SetPassword(oldPassword);
        connection_->SetServer(oldServer);
    }
    return result;
}
