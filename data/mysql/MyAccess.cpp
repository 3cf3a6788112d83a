// The MySQL components; see MyAccess.h.
//
// Contents
//   1. TMyConnectionOptions
//   2. TMyConnection
//   3. TMyCommand
//   4. Free functions
#include "data/mysql/MyAccess.h"

#include "data/mysql/MyCall.h"
#include "data/mysql/MyConnectionPool.h"
#include "data/mysql/MyParser.h"
#include "data/mysql/MySQLMonitor.h"
#include "data/mysql/MySqlApi.h"
#include "data/mysql/Myconsts.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DatabaseError.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

#include <memory>

namespace {

const char* const kUnit = "MyAccess";

// A database name without its backquotes; "mysql" for none.
AnsiString PlainName(const AnsiString& name)
{
    if (name.empty())
        return "mysql";
    if (name.size() >= 2 && name.front() == '`' && name.back() == '`')
        return name.substr(1, name.size() - 2);
    return name;
}

}  // namespace

std::function<TClass()> DefConnectDialogClassProc;

// =============================================================================
// 1. TMyConnectionOptions
// =============================================================================

TMyConnectionOptions::TMyConnectionOptions(TMyConnection* owner) : TDAConnectionOptions(owner), myOwner_(owner) {}

TMySQLAPI* TMyConnectionOptions::API() const
{
    return ChooseMySQLAPI(embedded_, direct_);
}

void TMyConnectionOptions::SetAPI()
{
    if (myOwner_ && myOwner_->IMyConnection())
        myOwner_->IMyConnection()->SetProp(prMySQLAPI, Variant::FromObject(API()));
}

void TMyConnectionOptions::SetCompress(bool value)
{
    if (myOwner_)
        myOwner_->CheckInactive();
    compress_ = value;
    if (myOwner_ && myOwner_->IMyConnection())
        myOwner_->IMyConnection()->SetProp(prCompress, Variant(value));
}

void TMyConnectionOptions::SetProtocol(TMyProtocol value)
{
    if (myOwner_)
        myOwner_->CheckInactive();
    protocol_ = value;
    if (myOwner_ && myOwner_->IMyConnection())
        myOwner_->IMyConnection()->SetProp(prProtocol, Variant(static_cast<int>(value)));
}

void TMyConnectionOptions::SetNumericType(TDANumericType value)
{
    if (myOwner_)
        myOwner_->CheckInactive();
    numericType_ = value;
    if (myOwner_ && myOwner_->IMyConnection())
        myOwner_->IMyConnection()->SetProp(prNumericType, Variant(static_cast<int>(value)));
}

void TMyConnectionOptions::SetEmbedded(bool value)
{
    if (myOwner_)
        myOwner_->CheckInactive();
    embedded_ = value;
    SetAPI();
}

void TMyConnectionOptions::SetDirect(bool value)
{
    if (myOwner_)
        myOwner_->CheckInactive();
    direct_ = value;
    SetAPI();
}

void TMyConnectionOptions::AssignTo(TPersistent* dest)
{
    TDAConnectionOptions::AssignTo(dest);
    if (auto* target = dynamic_cast<TMyConnectionOptions*>(dest)) {
        target->SetCompress(compress_);
        target->SetProtocol(protocol_);
    }
}

// =============================================================================
// 2. TMyConnection
// =============================================================================

TMyConnection::TMyConnection(TComponent* owner)
    : TCustomDAConnection(owner), myOptions_(new TMyConnectionOptions(this))
{
    command_ = new TMyCommand(nullptr);
    command_->SetConnection(this);
}

TMyConnection::~TMyConnection()
{
    delete command_;
    command_ = nullptr;
    try {
        Disconnect();
    } catch (const Exception&) {
    }
    FreeIConnection();
    delete myOptions_;
}

void TMyConnection::CheckInactive()
{
    if (!Connected())
        return;
    if (HasState(csDesigning) || HasState(csUpdating))
        Close();
    else
        DatabaseError(LoadMyString(SConnectionOpen), this);
}

void TMyConnection::SetDatabase(const AnsiString& value)
{
    if (value == database_)
        return;
    database_ = value;
    if (iMyConnection_)
        iMyConnection_->SetProp(prDatabase, Variant(value));
}

void TMyConnection::SetPort(int32_t value)
{
    if (value == port_)
        return;
    port_ = value;
    if (iMyConnection_)
        iMyConnection_->SetProp(prPort, Variant(value));
}

void TMyConnection::SetConnectionTimeout(int32_t value)
{
    if (value == connectionTimeout_)
        return;
    connectionTimeout_ = value;
    if (iMyConnection_)
        iMyConnection_->SetProp(prConnectionTimeout, Variant(value));
}

void TMyConnection::SetIsolationLevel(TMyIsolationLevel value)
{
    if (value == isolationLevel_)
        return;
    isolationLevel_ = value;
    if (iMyConnection_)
        iMyConnection_->SetProp(prIsolationLevel, Variant(static_cast<int>(value)));
}

void TMyConnection::SetOptions(TMyConnectionOptions* value)
{
    myOptions_->Assign(value);
}

void TMyConnection::DoConnect()
{
    myOptions_->SetAPI();
    TCustomDAConnection::DoConnect();
}

void TMyConnection::CreateIConnection()
{
    if (IConnection())
        return;
    TMySQLConnection* connection = GetMySQLConnection();
    connection->GetMySQLConnection = [this] { return GetMySQLConnection(); };
    connection->ReturnMySQLConnection = [this](TMySQLConnection* c) { ReturnMySQLConnection(c); };
    SetIConnection(connection);
}

void TMyConnection::SetIConnection(TCRConnection* connection)
{
    TCustomDAConnection::SetIConnection(connection);
    iMyConnection_ = dynamic_cast<TMySQLConnection*>(connection);
}

TMySQLConnection* TMyConnection::GetMySQLConnection()
{
    TMySQLConnection* connection = nullptr;
    if (!Pooling()) {
        auto made = std::make_unique<TMySQLConnection>();
        made->SetProp(prDatabase, Variant(database_));
        made->SetProp(prConnectionTimeout, Variant(connectionTimeout_));
        made->SetProp(prPort, Variant(port_));
        made->SetProp(prIsolationLevel, Variant(static_cast<int>(isolationLevel_)));
        made->SetProp(prMySQLAPI, Variant::FromObject(myOptions_->API()));
        made->SetProp(prCompress, Variant(myOptions_->Compress()));
        made->SetProp(prProtocol, Variant(static_cast<int>(myOptions_->Protocol())));
        connection = made.release();
    } else {
        TMyConnectionParameters params;
        params.MinPoolSize = PoolingOptions()->MinPoolSize;
        params.MaxPoolSize = PoolingOptions()->MaxPoolSize;
        params.ConnectionLifetime = PoolingOptions()->ConnectionLifetime;
        params.Username = Username();
        params.Server = Server();
        params.Password = Password();
        params.Database = database_;
        params.Port = port_;
        params.ConnectionTimeout = connectionTimeout_;
        params.IsolationLevel = isolationLevel_;
        params.Compress = myOptions_->Compress();
        params.Protocol = myOptions_->Protocol();
        params.Embedded = myOptions_->Embedded();
        params.Direct = myOptions_->Direct();
        connection = static_cast<TMySQLConnection*>(TMyConnectionPoolManager::GetConnection(params));
    }
    connection->SetProp(prNumericType, Variant(static_cast<int>(myOptions_->NumericType())));
    connection->SetProp(prAutoCommit, Variant(AutoCommit()));
    connection->SetProp(prConvertEOL, Variant(ConvertEOL()));
    if (iMyConnection_ && !Pooling())
        connection->Assign(*iMyConnection_);
    return connection;
}

void TMyConnection::ReturnMySQLConnection(TMySQLConnection* connection)
{
    if (connection->Pool && ConnectionPoolManager())
        ConnectionPoolManager()->ReturnConnection(connection);
    else
        delete connection;
}

TCRCommand* TMyConnection::CreateICommand()
{
    return new TMySQLCommand;
}

TCustomDASQL* TMyConnection::CreateSQL()
{
    auto* command = new TMyCommand(nullptr);
    command->SetConnection(this);
    return command;
}

TClass TMyConnection::SQLMonitorClass()
{
    return TMySQLMonitor::StaticClass();
}

bool TMyConnection::IsFatalError(const EDAError& e)
{
    if (const auto* my = dynamic_cast<const EMyError*>(&e))
        return my->ErrorCode() == 2013 || my->ErrorCode() == 2006;
    return TCustomDAConnection::IsFatalError(e);
}

int32_t TMyConnection::Ping()
{
    Connect();
    Assert(iMyConnection_ != nullptr, "No driver connection", kUnit);
    TMySQLAPI& api = *iMyConnection_->MySQLAPI();
    api.SetTimeout(iMyConnection_->MySQL(), connectionTimeout_);
    return api.mysql_ping(iMyConnection_->MySQL());
}

Variant TMyConnection::ExecSQL(const AnsiString& text, const std::vector<Variant>& params)
{
    if (params.empty()) {
        Connect();
        Assert(iMyConnection_ != nullptr, "No driver connection", kUnit);
        TMySQLAPI& api = *iMyConnection_->MySQLAPI();
        api.SetTimeout(iMyConnection_->MySQL(), connectionTimeout_);
        iMyConnection_->Check(
            api.mysql_real_query(iMyConnection_->MySQL(), text.data(), static_cast<uint32_t>(text.size())));
        // A result nobody asked for is read to its end and dropped.
        if (void* result = api.mysql_use_result(iMyConnection_->MySQL()))
            api.mysql_free_result(result);
        return Variant::Null();
    }
    command_->SQL()->SetText("");
    command_->SQL()->SetText(text);
    command_->SetCommandTimeout(connectionTimeout_);
    for (int i = 0; i < command_->ParamCount(); ++i)
        command_->Params()->Items(i)->SetValue(static_cast<size_t>(i) < params.size() ? params[static_cast<size_t>(i)]
                                                                                     : Variant::Null());
    command_->Execute(1);
    return Variant::Null();
}

AnsiString TMyConnection::GetCharset()
{
    Connect();
    Assert(iMyConnection_ != nullptr, "No driver connection", kUnit);
    Variant value;
    iMyConnection_->GetProp(prCharset, value);
    return value.AsString();
}

AnsiString TMyConnection::GetServerVersion()
{
    Connect();
    Assert(iMyConnection_ != nullptr, "No driver connection", kUnit);
    return iMyConnection_->ServerVer();
}

AnsiString TMyConnection::GetClientVersion()
{
    if (myOptions_->Direct() && !myOptions_->Embedded())
        return "4.1.3 Direct";
    if (!Connected() || !iMyConnection_) {
        TMySQLConnection temporary;
        temporary.SetProp(prMySQLAPI, Variant::FromObject(myOptions_->API()));
        return temporary.GetClientVer();
    }
    return iMyConnection_->GetClientVer();
}

int32_t TMyConnection::GetThreadId()
{
    Connect();
    Assert(iMyConnection_ != nullptr, "No driver connection", kUnit);
    return static_cast<int32_t>(iMyConnection_->MySQLAPI()->mysql_thread_id(iMyConnection_->MySQL()));
}

AnsiString TMyConnection::GetExecuteInfo()
{
    Connect();
    Assert(iMyConnection_ != nullptr, "No driver connection", kUnit);
    return iMyConnection_->MySQLAPI()->mysql_info(iMyConnection_->MySQL());
}

void TMyConnection::FillList(const AnsiString& sql, TStrings& list, int column)
{
    Connect();
    Assert(iMyConnection_ != nullptr, "No driver connection", kUnit);
    TMySQLRecordset recordSet;
    recordSet.SetConnection(iMyConnection_);
    recordSet.SetSQL(sql);
    recordSet.SetFetchAll(true);
    recordSet.FlatBuffers = false;
    recordSet.Open();
    void* record = recordSet.AllocRecBuf();
    try {
        recordSet.SetToBegin();
        for (;;) {
            recordSet.GetNextRecord(record);
            if (recordSet.GetEOF())
                break;
            const int fieldNo = column + 1;
            if (recordSet.IsBlobFieldType(recordSet.Fields().GetItems(column)->DataType))
                list.Add(recordSet.GetBlob(fieldNo, record)->GetAsString());
            else
                list.Add(VarToStr(recordSet.GetFieldAsVariant(fieldNo, record)));
        }
    } catch (...) {
        recordSet.FreeRecBuf(record);
        throw;
    }
    recordSet.FreeRecBuf(record);
}

void TMyConnection::GetTableNames(TStrings& list)
{
    list.Clear();
    FillList("SHOW tables", list, 0);
}

void TMyConnection::GetDatabaseNames(TStrings& list)
{
    list.Clear();
    const AnsiString saved = database_;
    const bool wasConnected = Connected();
    if (!wasConnected)
        SetDatabase("");
    try {
        FillList("SHOW databases", list, 0);
    } catch (...) {
        if (!wasConnected) {
            Disconnect();
            SetDatabase(saved);
        }
        throw;
    }
    if (!wasConnected) {
        Disconnect();
        SetDatabase(saved);
    }
}

void TMyConnection::GetStoredProcNames(TStrings& list)
{
    list.Clear();
    const AnsiString saved = database_;
    const bool wasConnected = Connected();
    if (!wasConnected)
        SetDatabase("");
    auto restore = [&] {
        if (!wasConnected)
            Disconnect();
        SetDatabase(saved);
    };
    try {
        Connect();
        int major = 0, minor = 0, release = 0;
        DecodeVersion(iMyConnection_->ServerVer(), major, minor, release);
        if (major >= 5) {
            AnsiString sql;
            if (major == 5 && minor == 0 && release == 0)
                sql = "SELECT * FROM mysql.proc";
            else
                // The database name is a literal, escaped, never spliced in.
                sql = "SELECT * FROM mysql.proc WHERE db = " + EscapeAndQuoteStr(PlainName(saved));
            FillList(sql, list, 1);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// =============================================================================
// 3. TMyCommand
// =============================================================================

TMyCommand::TMyCommand(TComponent* owner) : TCustomDASQL(owner)
{
    Macros()->SetParserClass([](const AnsiString& text) { return std::make_unique<TMyParser>(text); });
}

void TMyCommand::CreateICommand()
{
    TCustomDASQL::CreateICommand();
    if (!ICommand())
        SetICommand(new TMySQLCommand);
    if (ICommand())
        ICommand()->SetProp(prCommandTimeout, Variant(commandTimeout_));
}

void TMyCommand::SetCommandTimeout(int32_t value)
{
    if (value == commandTimeout_)
        return;
    commandTimeout_ = value;
    if (ICommand())
        ICommand()->SetProp(prCommandTimeout, Variant(value));
}

std::unique_ptr<TParser> TMyCommand::CreateParser(const AnsiString& text)
{
    return std::make_unique<TMyParser>(text);
}

void TMyCommand::AssembleSQL()
{
    TCustomDASQL::AssembleSQL();
}

void TMyCommand::Prepare()
{
    CheckConnection();
    TMyConnection* connection = Connection();
    if (connection && connection->Options()->Direct())
        DatabaseError(LoadMyString(SPrepareNotSupportedD), this);
    if (connection && connection->IMyConnection() && !connection->IMyConnection()->GetIsClient41())
        DatabaseError(LoadMyString(SPrepareNotSupportedC), this);
    TCustomDASQL::Prepare();
}

void TMyCommand::Execute(int32_t iters)
{
    CheckConnection();
    if (ICommand())
        ICommand()->SetProp(prCommandTimeout, Variant(commandTimeout_));
    {
        TMySQLMonitor::TNativeHook hook(IMyCommand());
        TCustomDASQL::Execute(iters);
    }
    if (ICommand())
        ICommand()->SetCursorState(csInactive);
    insertId_ = 0;
    if (TMyConnection* connection = Connection(); connection && connection->IMyConnection()) {
        Variant id;
        connection->IMyConnection()->GetProp(prLastInsertId, id);
        insertId_ = id.AsInt64();
    }
}

void TMyCommand::AssignTo(TPersistent* dest)
{
    TCustomDASQL::AssignTo(dest);
    if (auto* target = dynamic_cast<TMyCommand*>(dest))
        target->AfterExecute = AfterExecute;
}

// =============================================================================
// 4. Free functions
// =============================================================================

void GetDatabasesList(TMyConnection* connection, TStrings& list)
{
    if (connection)
        connection->GetDatabaseNames(list);
}

void GetTablesList(TMyConnection* connection, TStrings& list)
{
    if (connection)
        connection->GetTableNames(list);
}

AnsiString TableNamesFromList(const TStrings& list)
{
    AnsiString result;
    for (int i = 0; i < list.Count(); ++i) {
        if (i > 0)
            result += ", ";
        result += BracketIfNeed(list[i]);
    }
    return result;
}

void TableNamesToList(const AnsiString& text, TStrings& list)
{
    list.Clear();
    const AnsiString trimmed = Trim(text);
    size_t start = 0;
    for (size_t i = 0; i <= trimmed.size(); ++i) {
        if (i == trimmed.size() || trimmed[i] == ',' || trimmed[i] == ';') {
            const AnsiString piece = UnbracketIfPossible(Trim(trimmed.substr(start, i - start)));
            if (!piece.empty())
                list.Add(piece);
            start = i + 1;
        }
    }
}

TMySQLCommand* MyCommandOf(TMyCommand* command)
{
    return command ? command->IMyCommand() : nullptr;
}
