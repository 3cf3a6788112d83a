// The MySQL components; see MyAccess.h.
//
// Contents
//   1. TMyConnectionOptions
//   2. TMyConnection
//   3. TMyCommand
//   4. TMyDataSetOptions and TCustomMyDataSet: opening, keys, counting
//   5. TCustomMyDataSet: the statements it writes, clauses and locks
//   6. TMyTable and TMyStoredProc
//   7. Free functions
#include "data/mysql/MyAccess.h"

#include "data/engine/DASQLMonitor.h"
#include "data/engine/Daconsts.h"
#include "data/engine/MemDS.h"
#include "data/mysql/MyCall.h"
#include "data/mysql/MyConnectionPool.h"
#include "data/mysql/MyParser.h"
#include "data/mysql/MySQLMonitor.h"
#include "data/mysql/MySqlApi.h"
#include "data/mysql/Myconsts.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Field.h"
#include "platform/db/NumericField.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <memory>
#include <type_traits>

namespace {

// Unit name handed to Assert and EAssertionFailed in this file, so a failed check reports where it
// came from.
const char* const kMyAccessUnit = "MyAccess";

// Format settings whose decimal separator is always a dot, built once on first call;
// SetNumberRange uses them so TFMTBCDField limits are written as text like "999.99" whatever the
// program's locale.
const TFormatSettings& DotDecimalSettings()
{
    static const TFormatSettings settings = [] {
        TFormatSettings s;
        s.DecimalSeparator = '.';
        return s;
    }();
    return settings;
}

// A database name without its backquotes; "mysql" for none.
AnsiString PlainName(const AnsiString& name)
{
    // An empty name maps to "mysql", so GetStoredProcNames with no database set filters mysql.proc
    // by that database.
    if (name.empty())
        return "mysql";
    // Only a name that both opens and closes with a backquote is unquoted; anything else, a lone
    // backquote included, comes back unchanged.
    if (name.size() >= 2 && name.front() == '`' && name.back() == '`') {
        // Doubled backquotes inside stand for one.
        AnsiString plain;
        // Worked example: "`my``db`" has size 8; the loop reads indices 1 to 6, appends the
        // backquote at 3, sees another at 4 and skips it, so the result is "my`db".
        for (size_t i = 1; i + 1 < name.size(); ++i) {
            plain += name[i];
            if (name[i] == '`' && i + 2 < name.size() && name[i + 1] == '`')
                ++i;
        }
        return plain;
    }
    return name;
}

// Stores a changed value and hands it to the driver connection, when there
// is one, as driver property `prop` (enumerations as their ordinals); with
// `always` an equal value is passed on too.
template <typename T>
void StoreAndPass(T& field, const T& value, TMySQLConnection* driver, int prop, bool always = false)
{
    // An equal value is ignored unless `always` is set; the connection options setters pass true,
    // so the driver is told even when the stored value already matches.
    if (value == field && !always)
        return;
    field = value;
    if (!driver)
        return;
    // Enumerations go to the driver as their int ordinal; other types are wrapped in a Variant as
    // they are.
    if constexpr (std::is_enum_v<T>)
        driver->SetProp(prop, Variant(static_cast<int>(value)));
    else
        driver->SetProp(prop, Variant(value));
}

}  // namespace

// Factory for the connect dialog's class; while it is empty, CreateConnectDialog returns null.
std::function<TClass()> DefConnectDialogClassProc;

// =============================================================================
// 1. TMyConnectionOptions
// =============================================================================

TMyConnectionOptions::TMyConnectionOptions(TMyConnection* owner) : TDAConnectionOptions(owner), myOwner_(owner) {}

// The API object is chosen from the embedded and direct flags together; each driver connection
// made in this file receives it through prMySQLAPI.
TMySQLAPI* TMyConnectionOptions::API() const
{
    return ChooseMySQLAPI(embedded_, direct_);
}

void TMyConnectionOptions::SetAPI()
{
    // With no owner or no driver connection nothing is passed on; GetMySQLConnection hands the API
    // to a driver when one is made.
    if (myOwner_ && myOwner_->IMyConnection())
        myOwner_->IMyConnection()->SetProp(prMySQLAPI, Variant::FromObject(API()));
}

// Returns the owner's driver connection after CheckInactive, which raises on an open connection
// outside design or update states, so these options change only while disconnected.
TMySQLConnection* TMyConnectionOptions::CheckedDriver()
{
    if (!myOwner_)
        return nullptr;
    myOwner_->CheckInactive();
    return myOwner_->IMyConnection();
}

// The value goes to the driver even when unchanged (always is true), after the inactivity check;
// protocol and numeric type work the same way.
void TMyConnectionOptions::SetCompress(bool value)
{
    StoreAndPass(compress_, value, CheckedDriver(), prCompress, true);
}

void TMyConnectionOptions::SetProtocol(TMyProtocol value)
{
    StoreAndPass(protocol_, value, CheckedDriver(), prProtocol, true);
}

void TMyConnectionOptions::SetNumericType(TDANumericType value)
{
    StoreAndPass(numericType_, value, CheckedDriver(), prNumericType, true);
}

// The result of CheckedDriver is dropped: the call is made for its inactivity check only; SetAPI
// then hands the newly chosen API object to any driver connection.
void TMyConnectionOptions::SetEmbedded(bool value)
{
    (void)CheckedDriver();
    embedded_ = value;
    SetAPI();
}

void TMyConnectionOptions::SetDirect(bool value)
{
    (void)CheckedDriver();
    direct_ = value;
    SetAPI();
}

// Beyond the base options, compress and protocol are copied through their setters, so the target
// must be inactive and its driver, if any, is told as well.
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

TMyConnection::TMyConnection(TComponent* owner) : TCustomDAConnection(owner), myOptions_(new TMyConnectionOptions(this))
{
    // An ownerless command kept for ExecSQL calls that carry parameters; the destructor deletes
    // it.
    command_ = new TMyCommand(nullptr);
    command_->SetConnection(this);
}

TMyConnection::~TMyConnection()
{
    // The helper command is freed first; Disconnect follows inside a try, then the driver
    // connection and the options are freed.
    delete command_;
    command_ = nullptr;
    try {
        Disconnect();
    } catch (const Exception&) {
        // A destructor must not throw; closing may fail on a lost link.
    }
    FreeIConnection();
    delete myOptions_;
}

void TMyConnection::Publish(TPublisher<TMyConnection>& p)
{
    p.Property("Database", &TMyConnection::Database, &TMyConnection::SetDatabase);
    // Published defaults: port 3306 and a connection timeout of 15; the remaining connection
    // properties come from PublishStandard.
    p.Property("Port", &TMyConnection::Port, &TMyConnection::SetPort).Default(3306);
    p.Property("ConnectionTimeout", &TMyConnection::ConnectionTimeout, &TMyConnection::SetConnectionTimeout)
        .Default(15);
    p.Property("Username", &TMyConnection::Username, &TMyConnection::SetUsername);
    p.Property("Password", &TMyConnection::Password, &TMyConnection::SetPassword);
    p.Property("Server", &TMyConnection::Server, &TMyConnection::SetServer);
    TCustomConnection::PublishStandard(p);
}

TCustomConnectDialog* TMyConnection::CreateConnectDialog()
{
    if (!DefConnectDialogClassProc)
        return nullptr;
    TClass dialogClass = DefConnectDialogClassProc();
    // A factory that returns no class, or a class whose instance is not a connect dialog, gives
    // null.
    return dialogClass ? dynamic_cast<TCustomConnectDialog*>(dialogClass->Create()) : nullptr;
}

void TMyConnection::CheckInactive()
{
    if (!Connected())
        return;
    // In design or while updating, an open connection is just closed; at run time changing a
    // connection-only setting raises SConnectionOpen instead.
    if (HasState(csDesigning) || HasState(csUpdating))
        Close();
    else
        DatabaseError(LoadMyString(SConnectionOpen), this);
}

void TMyConnection::SetDatabase(const AnsiString& value)
{
    // Connection settings reach the current driver only when they change; a driver made later
    // receives them in GetMySQLConnection.
    StoreAndPass(database_, value, iMyConnection_, prDatabase);
}

void TMyConnection::SetPort(int32_t value)
{
    StoreAndPass(port_, value, iMyConnection_, prPort);
}

void TMyConnection::SetConnectionTimeout(int32_t value)
{
    StoreAndPass(connectionTimeout_, value, iMyConnection_, prConnectionTimeout);
}

void TMyConnection::SetIsolationLevel(TMyIsolationLevel value)
{
    StoreAndPass(isolationLevel_, value, iMyConnection_, prIsolationLevel);
}

void TMyConnection::SetOptions(TMyConnectionOptions* value)
{
    myOptions_->Assign(value);
}

void TMyConnection::DoConnect()
{
    // The API is handed over before the base connects, so a change of the embedded or direct flag
    // since the driver was made applies to this connect.
    myOptions_->SetAPI();
    TCustomDAConnection::DoConnect();
}

void TMyConnection::CreateIConnection()
{
    // An existing driver connection is kept; only the first call makes one.
    if (IConnection())
        return;
    TMySQLConnection* connection = GetMySQLConnection();
    // The driver gets callbacks into this component to obtain and hand back further connections,
    // so extra ones go through the same pooling choice as the main one.
    connection->GetMySQLConnection = [this] { return GetMySQLConnection(); };
    connection->ReturnMySQLConnection = [this](TMySQLConnection* c) { ReturnMySQLConnection(c); };
    SetIConnection(connection);
}

void TMyConnection::SetIConnection(TCRConnection* connection)
{
    TCustomDAConnection::SetIConnection(connection);
    // Null when the connection is not a TMySQLConnection; the many IMyConnection() null checks in
    // this file rely on that.
    iMyConnection_ = dynamic_cast<TMySQLConnection*>(connection);
}

TMySQLConnection* TMyConnection::GetMySQLConnection()
{
    TMySQLConnection* connection = nullptr;
    // Without pooling a fresh driver is configured from this component's settings; the unique_ptr
    // frees it if a SetProp throws before release.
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
    // Set on both kinds of connection, so a pooled one also follows this component's numeric type,
    // auto-commit and end-of-line settings.
    connection->SetProp(prNumericType, Variant(static_cast<int>(myOptions_->NumericType())));
    connection->SetProp(prAutoCommit, Variant(AutoCommit()));
    connection->SetProp(prConvertEOL, Variant(ConvertEOL()));
    // Without pooling, a new driver made while one already exists takes over that driver's state
    // through Assign.
    if (iMyConnection_ && !Pooling())
        connection->Assign(*iMyConnection_);
    return connection;
}

void TMyConnection::ReturnMySQLConnection(TMySQLConnection* connection)
{
    // A connection that came from a pool goes back to the manager when there is one; any other is
    // deleted, so the caller must not use it afterwards.
    if (connection->Pool && ConnectionPoolManager())
        ConnectionPoolManager()->ReturnConnection(connection);
    else
        delete connection;
}

TCRCommand* TMyConnection::CreateICommand()
{
    return new TMySQLCommand;
}

TCRRecordSet* TMyConnection::CreateIRecordSet()
{
    return new TMySQLRecordset;
}

TCustomDADataSet* TMyConnection::CreateDataSet()
{
    auto* dataSet = new TCustomMyDataSet(nullptr);
    dataSet->SetConnection(this);
    return dataSet;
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
    // Two specific error codes of EMyError count as fatal; any other MySQL error does not, and
    // other exception kinds follow the base rule.
    if (const auto* my = dynamic_cast<const EMyError*>(&e))
        return my->ErrorCode() == 2013 || my->ErrorCode() == 2006;
    return TCustomDAConnection::IsFatalError(e);
}

int32_t TMyConnection::Ping()
{
    // Connects when needed, applies the connection timeout to the native handle, and returns
    // mysql_ping's status unchanged.
    Connect();
    Assert(iMyConnection_ != nullptr, "No driver connection", kMyAccessUnit);
    TMySQLAPI& api = *iMyConnection_->MySQLAPI();
    api.SetTimeout(iMyConnection_->MySQL(), connectionTimeout_);
    return api.mysql_ping(iMyConnection_->MySQL());
}

Variant TMyConnection::ExecSQL(const AnsiString& text, const std::vector<Variant>& params)
{
    // Without parameters the text goes as one raw query through mysql_real_query, with no macro or
    // parameter processing.
    if (params.empty()) {
        Connect();
        Assert(iMyConnection_ != nullptr, "No driver connection", kMyAccessUnit);
        TMySQLAPI& api = *iMyConnection_->MySQLAPI();
        api.SetTimeout(iMyConnection_->MySQL(), connectionTimeout_);
        // A nonzero status from the query is turned into an exception by Check before any result
        // is read.
        iMyConnection_->Check(
            api.mysql_real_query(iMyConnection_->MySQL(), text.data(), static_cast<uint32_t>(text.size())));
        // A result nobody asked for is read to its end and dropped.
        if (void* result = api.mysql_use_result(iMyConnection_->MySQL()))
            api.mysql_free_result(result);
        return Variant::Null();
    }
    // With parameters the helper command runs the text; values are matched by position, missing
    // ones become null and extra ones are ignored. Both paths return null.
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
    Assert(iMyConnection_ != nullptr, "No driver connection", kMyAccessUnit);
    Variant value;
    iMyConnection_->GetProp(prCharset, value);
    return value.AsString();
}

AnsiString TMyConnection::GetServerVersion()
{
    Connect();
    Assert(iMyConnection_ != nullptr, "No driver connection", kMyAccessUnit);
    return iMyConnection_->ServerVer();
}

AnsiString TMyConnection::GetClientVersion()
{
    // Direct mode without embedded reports a fixed text; no client library is asked.
    if (myOptions_->Direct() && !myOptions_->Embedded())
        return "4.1.3 Direct";
    if (!Connected() || !iMyConnection_) {
        // When not connected, a temporary driver given only the API object answers, so the client
        // version can be read before connecting.
        TMySQLConnection temporary;
        temporary.SetProp(prMySQLAPI, Variant::FromObject(myOptions_->API()));
        return temporary.GetClientVer();
    }
    return iMyConnection_->GetClientVer();
}

int32_t TMyConnection::GetThreadId()
{
    Connect();
    Assert(iMyConnection_ != nullptr, "No driver connection", kMyAccessUnit);
    return static_cast<int32_t>(iMyConnection_->MySQLAPI()->mysql_thread_id(iMyConnection_->MySQL()));
}

AnsiString TMyConnection::GetExecuteInfo()
{
    Connect();
    Assert(iMyConnection_ != nullptr, "No driver connection", kMyAccessUnit);
    return iMyConnection_->MySQLAPI()->mysql_info(iMyConnection_->MySQL());
}

void TMyConnection::FillList(const AnsiString& sql, TStrings& list, int column)
{
    Connect();
    Assert(iMyConnection_ != nullptr, "No driver connection", kMyAccessUnit);
    // A private record set on the current driver that reads all rows at once, with FlatBuffers
    // off.
    TMySQLRecordset recordSet;
    recordSet.SetConnection(iMyConnection_);
    recordSet.SetSQL(sql);
    recordSet.SetFetchAll(true);
    recordSet.FlatBuffers = false;
    recordSet.Open();
    // One record buffer serves every row; it is freed on both the normal and the error path.
    void* record = recordSet.AllocRecBuf();
    try {
        recordSet.SetToBegin();
        for (;;) {
            recordSet.GetNextRecord(record);
            if (recordSet.GetEOF())
                break;
            // `column` is 0-based for Fields().GetItems while the record calls take 1-based field
            // numbers: column 1 reads field number 2.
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
    // The names come from the first column of SHOW tables, connecting first if needed.
    FillList("SHOW tables", list, 0);
}

void TMyConnection::GetDatabaseNames(TStrings& list)
{
    list.Clear();
    const AnsiString saved = database_;
    const bool wasConnected = Connected();
    // When not connected, the database is cleared so the connection opened for the list has none;
    // afterwards it is closed and the saved name restored, on both paths.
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
    // Unlike GetDatabaseNames, restore sets the saved database back even when the connection was
    // already open.
    auto restore = [&] {
        if (!wasConnected)
            Disconnect();
        SetDatabase(saved);
    };
    try {
        Connect();
        int major = 0, minor = 0, release = 0;
        DecodeVersion(iMyConnection_->ServerVer(), major, minor, release);
        // A server whose major version is below 5 leaves the list empty.
        if (major >= 5) {
            AnsiString sql;
            // Exactly 5.0.0 reads every row of mysql.proc unfiltered; later versions filter by the
            // saved database. Column 1 of each row goes into the list.
            if (major == 5 && minor == 0 && release == 0)
                sql = "SELECT * FROM mysql.proc";
            else
                // The database name is a literal, escaped, never spliced in.
                sql = "SELECT * FROM mysql.proc WHERE db = " +
                      EscapeAndQuoteStr(PlainName(saved), iMyConnection_->LiteralRules());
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
    // Macros in the command's SQL are parsed with the MySQL parser.
    Macros()->SetParserClass([](const AnsiString& text) { return std::make_unique<TMyParser>(text); });
}

void TMyCommand::Publish(TPublisher<TMyCommand>& p)
{
    p.Property("Connection", &TMyCommand::Connection, &TMyCommand::SetMyConnection);
    p.Property("CommandTimeout", &TMyCommand::CommandTimeout, &TMyCommand::SetCommandTimeout).Default(0);
    p.Property("ParamCheck", &TMyCommand::ParamCheck, &TMyCommand::SetParamCheck).Default(true);
    p.Property("SQL", &TMyCommand::SQL);
}

void TMyCommand::CreateICommand()
{
    TCustomDASQL::CreateICommand();
    // When the base made no driver command, a TMySQLCommand is made here; either way it receives
    // the current timeout.
    if (!ICommand())
        SetICommand(new TMySQLCommand);
    if (ICommand())
        ICommand()->SetProp(prCommandTimeout, Variant(commandTimeout_));
}

void TMyCommand::SetCommandTimeout(int32_t value)
{
    // An unchanged value is ignored; a changed one reaches an existing driver command at once, and
    // later ones through CreateICommand or Execute.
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
    // Preparing raises in direct mode, and when the driver reports a client that is not 4.1; only
    // otherwise does the base prepare.
    if (connection && connection->Options()->Direct())
        DatabaseError(LoadMyString(SPrepareNotSupportedD), this);
    if (connection && connection->IMyConnection() && !connection->IMyConnection()->GetIsClient41())
        DatabaseError(LoadMyString(SPrepareNotSupportedC), this);
    TCustomDASQL::Prepare();
}

void TMyCommand::Execute(int32_t iters)
{
    CheckConnection();
    // The timeout is set again before every execution, so a driver command replaced since the last
    // set still uses it.
    if (ICommand())
        ICommand()->SetProp(prCommandTimeout, Variant(commandTimeout_));
    {
        // The monitor hook lives only for the base Execute; it ends at the closing brace, before
        // the cursor state is reset.
        TMySQLMonitor::TNativeHook hook(IMyCommand());
        TCustomDASQL::Execute(iters);
    }
    // Any cursor left by the statement is marked inactive.
    if (ICommand())
        ICommand()->SetCursorState(csInactive);
    // insertId_ is reset to 0 and then read from the driver's prLastInsertId, so it reflects the
    // statement just run; without a driver it stays 0.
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
    // AfterExecute is the one member copied here beyond the base's assignment.
    if (auto* target = dynamic_cast<TMyCommand*>(dest))
        target->AfterExecute = AfterExecute;
}

// =============================================================================
// 4. TMyDataSetOptions and TCustomMyDataSet: opening, keys, counting
// =============================================================================

void TMyDataSetOptions::SetRecordSetOption(bool& field, int prop, bool value, bool reshapesFields)
{
    // An equal value changes nothing, and skips the inactive check too.
    if (value == field)
        return;
    // A change needs the dataset inactive; CheckInactive decides whether that closes it or raises.
    if (owner_)
        owner_->CheckInactive();
    field = value;
    if (owner_ && owner_->IMyRecordSet())
        owner_->IMyRecordSet()->SetProp(prop, Variant(value));
    // Options that change field types mark the field definitions out of date so they are rebuilt
    // at the next open; NullForZeroDate passes false and keeps them.
    if (owner_ && reshapesFields)
        owner_->FieldDefs()->SetUpdated(false);
}

void TMyDataSetOptions::SetFieldsAsString(bool value)
{
    SetRecordSetOption(fieldsAsString_, prFieldsAsString, value, true);
}

void TMyDataSetOptions::SetNullForZeroDate(bool value)
{
    SetRecordSetOption(nullForZeroDate_, prNullForZeroDate, value, false);
}

void TMyDataSetOptions::SetEnableBoolean(bool value)
{
    SetRecordSetOption(enableBoolean_, prEnableBoolean, value, true);
}

void TMyDataSetOptions::AssignTo(TPersistent* dest)
{
    // Assigning to anything other than TMyDataSetOptions goes to TPersistent.
    auto* target = dynamic_cast<TMyDataSetOptions*>(dest);
    if (!target) {
        TPersistent::AssignTo(dest);
        return;
    }
    target->FullRefresh = FullRefresh;
    target->SetFieldsReadOnly = SetFieldsReadOnly;
    target->CheckRowVersion = CheckRowVersion;
    // The three record-set options go through their setters, so the target's record set is told
    // and its field definitions reset where needed.
    target->SetFieldsAsString(fieldsAsString_);
    target->SetNullForZeroDate(nullForZeroDate_);
    target->SetEnableBoolean(enableBoolean_);
}

TCustomMyDataSet::TCustomMyDataSet(TComponent* owner) : TCustomDADataSet(owner), myOptions_(new TMyDataSetOptions(this))
{
    // Names are quoted with backquotes; all rows are fetched by default; required-field checks are
    // off and long strings on; macros use the MySQL parser.
    SetQuoteChars('`', '`');
    SetFetchAll(true);
    Options()->SetRequiredFields(false);
    Options()->SetLongStrings(true);
    Command()->Macros()->SetParserClass([](const AnsiString& text) { return std::make_unique<TMyParser>(text); });
    // A record set the base already made receives the options now; later ones get them in
    // SetIRecordSet.
    ApplyMyProps();
}

void TMyQuery::Publish(TPublisher<TMyQuery>& p)
{
    p.Property("Connection", &TMyQuery::Connection, &TMyQuery::SetMyConnection);
    p.Property("SQL", &TMyQuery::SQL);
    // Published defaults: FetchRows 25, ReadOnly and UniDirectional false, CommandTimeout 0.
    p.Property("FetchRows", &TMyQuery::FetchRows, &TMyQuery::SetFetchRows).Default(25);
    p.Property("ReadOnly", &TMyQuery::ReadOnly, &TMyQuery::SetReadOnly).Default(false);
    p.Property("UniDirectional", &TMyQuery::UniDirectional, &TMyQuery::SetUniDirectional).Default(false);
    TDataSet::PublishStandard(p);
    p.Property("FetchAll", &TMyQuery::FetchAll, &TMyQuery::SetFetchAll);
    p.Property("UpdatingTable", &TMyQuery::UpdatingTable, &TMyQuery::SetUpdatingTable);
    p.Property("CommandTimeout", &TMyQuery::CommandTimeout, &TMyQuery::SetCommandTimeout).Default(0);
}

TCustomMyDataSet::~TCustomMyDataSet()
{
    try {
        Close();
    } catch (const Exception&) {
        // A destructor must not throw; the dataset goes regardless.
    }
    // The pointer is cleared after deletion; ApplyMyProps checks it before reading any option.
    delete myOptions_;
    myOptions_ = nullptr;
}

void TCustomMyDataSet::ApplyMyProps()
{
    TMySQLRecordset* recordSet = IMyRecordSet();
    if (!recordSet)
        return;
    // Empty strings are always enabled, and the timeout and the three options pushed on each call,
    // so a new record set matches this dataset's settings.
    recordSet->SetProp(prEnableEmptyStrings, Variant(true));
    recordSet->SetProp(prCommandTimeout, Variant(commandTimeout_));
    if (myOptions_) {
        recordSet->SetProp(prFieldsAsString, Variant(myOptions_->FieldsAsString()));
        recordSet->SetProp(prNullForZeroDate, Variant(myOptions_->NullForZeroDate()));
        recordSet->SetProp(prEnableBoolean, Variant(myOptions_->EnableBoolean()));
    }
}

void TCustomMyDataSet::CreateIRecordSet()
{
    TCustomDADataSet::CreateIRecordSet();
}

void TCustomMyDataSet::SetIRecordSet(TData* value)
{
    TCustomDADataSet::SetIRecordSet(value);
    // Every record set handed to the dataset gets the MySQL settings at once.
    ApplyMyProps();
}

std::unique_ptr<TParser> TCustomMyDataSet::CreateParser(const AnsiString& text)
{
    return std::make_unique<TMyParser>(text);
}

void TCustomMyDataSet::SetCommandTimeout(int32_t value)
{
    if (value == commandTimeout_)
        return;
    commandTimeout_ = value;
    // The timeout reaches the record set at once when one exists; otherwise ApplyMyProps passes it
    // later.
    if (TMySQLRecordset* recordSet = IMyRecordSet())
        recordSet->SetProp(prCommandTimeout, Variant(value));
}

void TCustomMyDataSet::Prepare()
{
    CheckConnection();
    TMyConnection* connection = Connection();
    // Same checks as TMyCommand::Prepare: direct mode, or a client that is not 4.1, raises before
    // the base prepares.
    if (connection && connection->Options()->Direct())
        DatabaseError(LoadMyString(SPrepareNotSupportedD), this);
    if (connection && connection->IMyConnection() && !connection->IMyConnection()->GetIsClient41())
        DatabaseError(LoadMyString(SPrepareNotSupportedC), this);
    TCustomDADataSet::Prepare();
}

void TCustomMyDataSet::Execute()
{
    TCustomDADataSet::Execute();
    // An execution that left the dataset closed records the last insert id; one that opened a
    // result keeps the previous insertId_.
    if (!Active()) {
        insertId_ = 0;
        if (TMyConnection* connection = Connection(); connection && connection->IMyConnection()) {
            Variant id;
            connection->IMyConnection()->GetProp(prLastInsertId, id);
            insertId_ = id.AsInt64();
        }
    }
}

void TCustomMyDataSet::InternalExecute()
{
    {
        // The monitor hook spans the base execution only; with no record set a null command is
        // hooked.
        TMySQLMonitor::TNativeHook hook(IMyRecordSet() ? &IMyRecordSet()->Command() : nullptr);
        TCustomDADataSet::InternalExecute();
    }
    TMySQLRecordset* recordSet = IMyRecordSet();
    // After a statement that is not a cursor, the command's cursor is marked inactive.
    if (recordSet && recordSet->CommandType != ctCursor)
        recordSet->GetCommand()->SetCursorState(csInactive);
}

void TCustomMyDataSet::InternalBeforeEdit()
{
    // With roBeforeEdit the current row is reread from the server and written into the record
    // store before editing begins; cached updates skip this.
    if (RefreshOptions().Contains(roBeforeEdit) && !CachedUpdates()) {
        UpdateCursorPos();
        InternalRefreshRecord();
        Data()->PutRecord(ActiveBuffer());
    }
    TCustomDADataSet::InternalBeforeEdit();
}

void TCustomMyDataSet::OpenCursor(bool infoQuery)
{
    // SQL of only blanks raises SEmptySQLStatement before any server call; the table and stored
    // procedure classes build their SQL before calling here.
    if (Trim(SQL()->Text()).empty())
        DatabaseError(LoadMyString(SEmptySQLStatement), this);
    TCustomDADataSet::OpenCursor(infoQuery);
}

TMySQLFieldDesc* TCustomMyDataSet::MyFieldDesc(TField* field)
{
    return dynamic_cast<TMySQLFieldDesc*>(GetFieldDesc(field));
}

const TSQLObject* TCustomMyDataSet::UpdatingObject()
{
    // A table component updates its own tableObject_; a query uses the record set's object at
    // updatingIndex_, and any index outside the list, -1 included, gives null.
    if (IsTableComponent())
        return &tableObject_;
    TMySQLRecordset* recordSet = IMyRecordSet();
    if (!recordSet || updatingIndex_ < 0 || updatingIndex_ >= static_cast<int32_t>(recordSet->SQLObjects().size()))
        return nullptr;
    return &recordSet->SQLObjects()[static_cast<size_t>(updatingIndex_)];
}

void TCustomMyDataSet::SetUpdatingTable(const AnsiString& value)
{
    const AnsiString previous = updatingTable_;
    const AnsiString trimmed = Trim(value);
    // Blank input clears the name; anything else is stored as QuoteName gives it.
    updatingTable_ = trimmed.empty() ? AnsiString() : QuoteName(trimmed);
    TMySQLRecordset* recordSet = IMyRecordSet();
    // While closed, or with no table objects, only the name is stored; InternalOpen resolves it at
    // the next open.
    if (!Active() || !recordSet || recordSet->SQLObjects().empty())
        return;
    int index = 0;
    if (!updatingTable_.empty()) {
        bool isAlias = false;
        index = recordSet->GetSQLObjectIndex(updatingTable_, isAlias);
        // An unknown name that was already the held one is dropped and the first table used;
        // otherwise the previous name is restored and SBadUpdatingTable raised.
        if (index < 0) {
            if (updatingTable_ == previous) {
                SetUpdatingTable("");
                return;
            }
            updatingTable_ = previous;
            DatabaseError(Format(LoadMyString(SBadUpdatingTable), value), this);
        }
    }
    // Index 0, the query's first table, is used when the name is blank.
    updatingIndex_ = index;
    // With SetFieldsReadOnly, every data field is made read-only and then writable again when it
    // belongs to the updating table or has no table name.
    if (!ReadOnly() && myOptions_->SetFieldsReadOnly) {
        const TSQLObject* object = UpdatingObject();
        for (TField* field : Fields()->List()) {
            if (field->FieldKind() != fkData || field->FieldNo() < 1)
                continue;
            field->SetReadOnly(true);
            const TMySQLFieldDesc* desc = MyFieldDesc(field);
            if (object && desc && (desc->TableName.empty() || SameText(desc->TableName, object->Name)))
                field->SetReadOnly(false);
        }
    }
}

void TCustomMyDataSet::InternalOpen()
{
    {
        TMySQLMonitor::TNativeHook hook(IMyRecordSet() ? &IMyRecordSet()->Command() : nullptr);
        TCustomDADataSet::InternalOpen();
    }
    // Per-open state is reset; the updating index and identityField_ are found again below.
    updatingIndex_ = -1;
    identityField_ = nullptr;
    TMySQLRecordset* recordSet = IMyRecordSet();
    if (!recordSet)
        return;
    // The result's tables are known now: the updating table is looked up
    // again; a name the result does not hold is dropped.
    bool isAlias = false;
    if (!updatingTable_.empty() && recordSet->GetSQLObjectIndex(updatingTable_, isAlias) < 0)
        updatingTable_.clear();
    // Active is set only after the open; the lookup needs the result.
    if (!recordSet->SQLObjects().empty()) {
        // A blank name selects the first object, index 0; a result without objects keeps -1, and
        // GenerateSQL then produces nothing.
        int index = 0;
        if (!updatingTable_.empty())
            index = recordSet->GetSQLObjectIndex(updatingTable_, isAlias);
        updatingIndex_ = index;
    }
    // True when any column of the result is writable; GetCanModify falls back on it.
    hasWritableColumn_ = false;
    for (int i = 0; i < recordSet->Fields().Count(); ++i) {
        if (!recordSet->Fields().GetItems(i)->ReadOnly)
            hasWritableColumn_ = true;
    }
    const TSQLObject* object = UpdatingObject();
    const std::vector<TField*> fields = Fields()->List();
    // Fields are walked from last to first, so when several auto-increment fields belong to the
    // updating table, the first of them in field order ends as identityField_.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        TField* field = *it;
        if (field->FieldKind() != fkData || field->FieldNo() < 1)
            continue;
        TMySQLFieldDesc* desc = MyFieldDesc(field);
        if (!desc)
            continue;
        // A table's field origins join the table's name and the field name; a query's join the
        // column's table and its quoted column name.
        if (IsTableComponent())
            field->SetOrigin(Format("%s.%s", tableObject_.Name, field->FieldName()));
        else
            field->SetOrigin(Format("%s.%s", desc->TableName, QuoteName(desc->Name)));
        // Fields of other tables become read-only; a field with no table name counts as the
        // updating table's, and with no updating object every field is read-only.
        if (myOptions_->SetFieldsReadOnly && !ReadOnly()) {
            const bool own = object && (desc->TableName.empty() || SameText(desc->TableName, object->Name));
            field->SetReadOnly(!own);
        }
        // Auto-increment fields are marked arAutoInc; with SetFieldsReadOnly they are read-only
        // even when they belong to the updating table.
        if (desc->IsAutoIncrement) {
            if (myOptions_->SetFieldsReadOnly)
                field->SetReadOnly(true);
            if (object && (IsTableComponent() || SameText(desc->TableName, object->Name)))
                identityField_ = field;
            field->SetAutoGenerateValue(arAutoInc);
        }
    }
    // The name is cached so PSGetTableName can still answer after the dataset closes.
    cachedTableName_ = PSGetTableName();
}

void TCustomMyDataSet::InternalClose()
{
    TCustomDADataSet::InternalClose();
    // Clearing the identity field, the record set's table objects and the index makes
    // UpdatingObject give null for a query until the next open.
    identityField_ = nullptr;
    if (TMySQLRecordset* recordSet = IMyRecordSet())
        recordSet->ClearSQLObjects();
    updatingIndex_ = -1;
}

AnsiString TCustomMyDataSet::QuoteName(const AnsiString& name)
{
    // With QuoteNames set each non-empty name is quoted whole; otherwise, and for an empty name,
    // BracketIfNeed decides.
    if (Options()->QuoteNames && !name.empty())
        return QuoteWholeName(name);
    return BracketIfNeed(name);
}

AnsiString TCustomMyDataSet::PSGetTableName()
{
    // A closed dataset answers from the name cached at the last open.
    if (!Active())
        return cachedTableName_;
    if (const TSQLObject* object = UpdatingObject())
        return object->Name;
    return updatingTable_;
}

AnsiString TCustomMyDataSet::PSGetKeyFields()
{
    // Key fields the base already knows take precedence; otherwise the MySQL key columns are
    // joined with ';', so id and code give "id;code".
    AnsiString result = TCustomDADataSet::PSGetKeyFields();
    if (!result.empty())
        return result;
    auto keyText = [this] {
        std::vector<TField*> keys;
        std::vector<TField*> data;
        GetKeyAndDataFieldsEx(keys, data, false);
        AnsiString text;
        for (TField* field : keys)
            text += (text.empty() ? "" : ";") + field->FieldName();
        return text;
    };
    // A closed dataset with a connection is opened quickly for its field information and restored
    // afterwards, also when the lookup raises.
    if (Active() || !Connection())
        return keyText();
    TDADataSetUtils utils;
    utils.QuickOpen(this);
    try {
        result = keyText();
    } catch (...) {
        utils.Restore();
        throw;
    }
    utils.Restore();
    return result;
}

bool TCustomMyDataSet::GetCanModify()
{
    if (TCustomDADataSet::GetCanModify())
        return true;
    if (ReadOnly() || UniDirectional())
        return false;
    // Any own insert, update or delete text makes the dataset modifiable even when no column of
    // the result is writable.
    if (!Trim(SQLInsert()->Text()).empty() || !Trim(SQLUpdate()->Text()).empty() || !Trim(SQLDelete()->Text()).empty())
        return true;
    return hasWritableColumn_;
}

void TCustomMyDataSet::GetKeyAndDataFields(std::vector<TField*>& keyFields, std::vector<TField*>& dataFields)
{
    GetKeyAndDataFieldsEx(keyFields, dataFields, false);
}

void TCustomMyDataSet::GetKeyAndDataFieldsEx(std::vector<TField*>& keyFields, std::vector<TField*>& dataFields,
                                             bool forceUseAllKeyFields)
{
    keyFields.clear();
    dataFields.clear();
    TMySQLRecordset* recordSet = IMyRecordSet();
    // Both lists come back empty when there are no fields or the record set has no field
    // information.
    if (Fields()->Count() == 0 || !recordSet || recordSet->Fields().Count() == 0)
        return;
    const TSQLObject* object = UpdatingObject();
    // Columns of all tables count when a query has no updating table (index -1), or when the
    // caller forces all keys on a query with FullRefresh.
    const bool all = (!IsTableComponent() && updatingIndex_ == -1) ||
                     (forceUseAllKeyFields && !IsTableComponent() && myOptions_->FullRefresh);
    for (TField* field : Fields()->List()) {
        if (field->FieldKind() != fkData || field->FieldNo() < 1)
            continue;
        TMySQLFieldDesc* desc = MyFieldDesc(field);
        // Hidden columns and fields without a MySQL description are neither keys nor data.
        if (!desc || desc->Hidden)
            continue;
        // Columns of other tables are skipped when only the updating table counts; a column with
        // no table name is kept.
        if (!all && !IsTableComponent() && object && !desc->TableName.empty() &&
            !SameText(desc->TableName, object->Name))
            continue;
        // FLOAT columns are never key fields; read-only columns are never data fields.
        if (desc->IsKey && desc->MySQLType != FIELD_TYPE_FLOAT)
            keyFields.push_back(field);
        if (!desc->ReadOnly)
            dataFields.push_back(field);
    }
    // Primary-key columns make the other key columns unnecessary.
    const bool anyPrimary =
        std::any_of(keyFields.begin(), keyFields.end(), [this](TField* f) { return MyFieldDesc(f)->IsPrimaryKey; });
    // Example: key columns id, in the primary key, and code, not in it, leave only id; with no
    // primary-key column all key columns stay.
    if (anyPrimary) {
        std::erase_if(keyFields, [this](TField* f) { return !MyFieldDesc(f)->IsPrimaryKey; });
    }
}

void TCustomMyDataSet::GetIdentityField()
{
    if (!identityField_ || !Connection() || !Connection()->IMyConnection())
        return;
    Variant id;
    Connection()->IMyConnection()->GetProp(prLastInsertId, id);
    // A last insert id of 0 leaves the field untouched.
    if (id.AsInt64() == 0)
        return;
    // The record store takes the value in its field's own kind.
    const TFieldDesc* desc = GetFieldDesc(identityField_);
    Variant value = id;
    // Example: an id of 42 for an unsigned 32-bit field is stored as uint32_t 42, a float field
    // gets 42.0, and any other non-Int64 kind gets int32_t 42.
    if (desc && desc->DataType != dcInt64) {
        if (desc->DataType == dcFloat)
            value = Variant(static_cast<double>(id.AsInt64()));
        else if (desc->DataType == dcUInt32)
            value = Variant(static_cast<uint32_t>(id.AsInt64()));
        else
            value = Variant(static_cast<int32_t>(id.AsInt64()));
    }
    // Written straight into the row being posted: the field is read-only to
    // callers, and the row is not in an editing state here.
    TRecordBuffer buffer = nullptr;
    // Nothing is written when there is no active record buffer.
    if (GetActiveRecBuf(buffer))
        Data()->PutFieldAsVariant(identityField_->FieldNo(), buffer, value);
}

void TCustomMyDataSet::AssignTo(TPersistent* dest)
{
    TCustomDADataSet::AssignTo(dest);
    if (auto* target = dynamic_cast<TCustomMyDataSet*>(dest)) {
        // Options, timeout and updating table are copied through their setters after the base
        // assignment.
        target->MyOptions()->Assign(myOptions_);
        target->SetCommandTimeout(commandTimeout_);
        target->SetUpdatingTable(updatingTable_);
    }
}

void TCustomMyDataSet::CheckUpdateQuery()
{
    TCustomDADataSet::CheckUpdateQuery();
    // The helper query, used here for counting, index listing and stored-function calls, reads all
    // rows at once.
    UpdateQuery()->SetFetchAll(true);
}

TFieldType TCustomMyDataSet::GetFieldType(uint16_t dataType)
{
    // 8- and 16-bit integers become ftSmallint, unsigned 16-bit ftWord, dcDouble ftCurrency; every
    // other kind keeps the base mapping.
    switch (dataType) {
    case dcInt8:
    case dcInt16: return ftSmallint;
    case dcUInt16: return ftWord;
    case dcBoolean: return ftBoolean;
    case dcInt64: return ftLargeint;
    case dcDouble: return ftCurrency;
    default: return TCustomDADataSet::GetFieldType(dataType);
    }
}

void TCustomMyDataSet::SetNumberRange(TField* field, const TFieldDesc& fieldDesc)
{
    const auto* desc = dynamic_cast<const TMySQLFieldDesc*>(&fieldDesc);
    // Descriptions that are not MySQL ones get the base ranges.
    if (!desc) {
        TCustomDADataSet::SetNumberRange(field, fieldDesc);
        return;
    }
    auto* integer = dynamic_cast<TIntegerField*>(field);
    // Limits are set only on integer fields; fields of other classes are left as they are.
    auto setInteger = [&](int32_t minimum, int32_t maximum) {
        if (integer) {
            integer->SetMinValue(minimum);
            integer->SetMaxValue(maximum);
        }
    };
    const bool isUnsigned = desc->IsUnsigned;
    switch (desc->MySQLType) {
    case FIELD_TYPE_DECIMAL:
    case FIELD_TYPE_NEWDECIMAL: {
        // The server's column length counts the sign and the decimal point
        // besides the digits.
        const int scale = desc->Scale;
        const int digits = desc->Length - (scale > 0 ? 1 : 0) - (desc->IsUnsigned ? 0 : 1);
        // Worked example: signed, Length 7, Scale 2 gives digits = 7 - 1 - 1 = 5 and maximum =
        // 10^(5-2) - 10^-2 = 999.99, minimum -999.99; unsigned drops the sign's 1.
        const double maximum = std::pow(10.0, digits - scale) - std::pow(10.0, -scale);
        if (auto* number = dynamic_cast<TFloatField*>(field)) {
            number->SetMaxValue(maximum);
            number->SetMinValue(-maximum);
        } else if (auto* bcd = dynamic_cast<TBCDField*>(field)) {
            bcd->SetMaxValue(Currency::FromDouble(maximum));
            bcd->SetMinValue(Currency::FromDouble(-maximum));
        } else if (auto* fmt = dynamic_cast<TFMTBCDField*>(field)) {
            fmt->SetMaxValue(FloatToStr(maximum, DotDecimalSettings()));
            fmt->SetMinValue(FloatToStr(-maximum, DotDecimalSettings()));
        } else {
            // A DECIMAL field of any other class raises an assertion failure.
            throw EAssertionFailed("DECIMAL field of another numeric class", kMyAccessUnit);
        }
        break;
    }
    // TINY ranges -128..127 signed or 0..255 unsigned; SHORT ranges -32768..32767 or 0..65535.
    case FIELD_TYPE_TINY: setInteger(isUnsigned ? 0 : -128, isUnsigned ? 255 : 127); break;
    case FIELD_TYPE_SHORT: setInteger(isUnsigned ? 0 : -32768, isUnsigned ? 65535 : 32767); break;
    case FIELD_TYPE_LONG:
        // An unsigned INT has no range an integer field can hold.
        if (integer)
            setInteger(isUnsigned ? 0 : -2147483647, isUnsigned ? 0 : 2147483647);
        break;
    case FIELD_TYPE_INT24:
        // INT24 must map to an integer field; its range is -8388608..8388607 signed or 0..16777215
        // unsigned.
        Assert(integer != nullptr, "INT24 field that is not an integer field", kMyAccessUnit);
        setInteger(isUnsigned ? 0 : -8388608, isUnsigned ? 16777215 : 8388607);
        break;
    case FIELD_TYPE_FLOAT:
    case FIELD_TYPE_DOUBLE:
        if (auto* number = dynamic_cast<TFloatField*>(field)) {
            // FLOAT and DOUBLE get the largest float or double as limits and a precision equal to
            // the column length.
            const double maximum = desc->MySQLType == FIELD_TYPE_FLOAT ? 3.402823466e+38 : 1.7976931348623157e+308;
            number->SetPrecision(desc->Length);
            number->SetMaxValue(maximum);
            number->SetMinValue(-maximum);
        }
        break;
    case FIELD_TYPE_YEAR:
        if (integer) {
            // YEAR of length 2 ranges 0..99 and of length 4 0..255; any other length fails the
            // assertion.
            Assert(desc->Length == 2 || desc->Length == 4, "YEAR of a length other than 2 or 4", kMyAccessUnit);
            setInteger(0, desc->Length == 2 ? 99 : 255);
        }
        break;
    default: break;
    }
}

AnsiString TCustomMyDataSet::RecCountSQL()
{
    // The count text starts from the final SQL with its ORDER BY removed.
    AnsiString text = SQLSetOrderBy(FinalSQL(), "");
    TMyParser parser(text);
    parser.OmitBlank = false;
    parser.OmitComment = true;
    AnsiString lexem;
    int32_t code = 0;
    int32_t selectEnd = -1;
    int32_t fromStart = -1;
    int depth = 0;
    bool derived = false;
    // Only the outermost level counts: parentheses raise the depth, so SELECT, FROM and keywords
    // inside subqueries are ignored.
    while ((code = parser.GetNext(lexem)) != lcEnd) {
        if (lexem == "(") {
            ++depth;
        } else if (lexem == ")") {
            --depth;
        } else if (code == lxSELECT && selectEnd < 0 && depth == 0) {
            selectEnd = parser.CurrPos();
        } else if (code == lxFROM && fromStart < 0 && depth == 0 && selectEnd >= 0) {
            fromStart = parser.PrevPos();
        } else if (depth == 0 &&
                   (code == lxGROUP || code == lxHAVING || code == lxLIMIT || SameText(lexem, "DISTINCT") ||
                    SameText(lexem, "DISTINCTROW") || SameText(lexem, "UNION"))) {
            derived = true;
        }
    }
    // No outer SELECT, or no FROM after it, gives an empty text, and GetRecCount answers 0.
    if (selectEnd < 0 || fromStart < 0)
        return AnsiString();
    // Grouped, distinct, limited and combined queries are counted over the
    // query itself as a derived table; a plain one is rewritten.
    if (derived)
        return "SELECT COUNT(*) FROM (" + text + ") AS _mg_count";
    // A plain query keeps everything from just before FROM: "SELECT a, b FROM t WHERE x = 1"
    // becomes "SELECT COUNT(*) FROM t WHERE x = 1"; a DISTINCT one is wrapped as a derived table
    // instead.
    const auto before = static_cast<size_t>(std::max(fromStart - 1, 0));
    return text.substr(0, static_cast<size_t>(selectEnd)) + " COUNT(*)" + text.substr(before);
}

int32_t TCustomMyDataSet::GetRecCount()
{
    // Counting runs only when rows are fetched in parts and QueryRecCount is set; a stored
    // function, whose first parameter is a result, is never counted.
    if (FetchAll() || !Options()->QueryRecCount)
        return 0;
    if (Params()->Count() > 0 && Params()->Items(0)->ParamType() == ptResult)
        return 0;
    const AnsiString text = RecCountSQL();
    if (text.empty())
        return 0;
    CheckUpdateQuery();
    TCustomDADataSet* query = UpdateQuery();
    query->SQL()->SetText(text);
    // The helper query takes this dataset's macros and parameters, so the count covers the same
    // rows.
    query->Macros()->Assign(Macros());
    query->Params()->Assign(Params());
    int32_t messageID = 0;
    // Tracing happens when a monitor of the connection's monitor class exists or Debug is set,
    // unless LockDebug is on; the monitor is told before the open and after the close.
    const bool traced = !LockDebug && (TCustomDASQLMonitor::GetMonitor(UsedConnection()->SQLMonitorClass()) || Debug);
    if (traced)
        TCustomDASQLMonitor::SQLExecute(UsedConnection()->SQLMonitorClass(), this, text, Params(), "Get RecCount",
                                        messageID, true);
    query->Open();
    // The count is the first column of the single row; a result with no columns gives 0.
    const int32_t count = query->Fields()->Count() > 0 ? query->Fields()->Fields(0)->AsInteger() : 0;
    query->Close();
    if (traced)
        TCustomDASQLMonitor::SQLExecute(UsedConnection()->SQLMonitorClass(), this, text, Params(), "Get RecCount",
                                        messageID, false);
    return count;
}

// =============================================================================
// 5. TCustomMyDataSet: the statements it writes, clauses and locks
// =============================================================================

AnsiString TCustomMyDataSet::PostingSQL(const AnsiString& objectText, const TStringList& own,
                                        TStatementType statementType)
{
    // With an update object its text is used as given; the dataset's own text has its macros
    // expanded.
    AnsiString text = UpdateObject() ? objectText : own.Text();
    if (!UpdateObject() && MacroCount() > 0)
        Macros()->Expand(text);
    // Blank text is generated, covering modified fields only except at design time.
    if (Trim(text).empty())
        text = GenerateSQL(statementType, !HasState(csDesigning));
    return text;
}

AnsiString TCustomMyDataSet::GetInsertSQL()
{
    return PostingSQL(TCustomDADataSet::GetInsertSQL(), *SQLInsert(), stInsert);
}

AnsiString TCustomMyDataSet::GetUpdateSQL()
{
    return PostingSQL(TCustomDADataSet::GetUpdateSQL(), *SQLUpdate(), stUpdate);
}

AnsiString TCustomMyDataSet::GetDeleteSQL()
{
    return PostingSQL(TCustomDADataSet::GetDeleteSQL(), *SQLDelete(), stDelete);
}

AnsiString TCustomMyDataSet::GetRefreshSQL()
{
    if (UpdateObject())
        return TCustomDADataSet::GetRefreshSQL();
    AnsiString text = Trim(SQLRefresh()->Text());
    // Refresh text starting with the word WHERE is a condition for the dataset's own SQL: "WHERE
    // id = :id" adds "id = :id" to it; "WHEREVER" is not taken since its sixth character is
    // alphanumeric.
    if (text.size() >= 5 && SameText(text.substr(0, 5), "WHERE") &&
        (text.size() == 5 || !std::isalnum(static_cast<unsigned char>(text[5]))))
        text = SQLAddWhere(SQL()->Text(), Trim(text.substr(5)));
    if (Trim(text).empty())
        text = GenerateSQL(stRefresh, !HasState(csDesigning));
    if (MacroCount() > 0)
        Macros()->Expand(text);
    return text;
}

AnsiString TCustomMyDataSet::GenerateSQL(TStatementType statementType, bool modifiedFieldsOnly)
{
    // Without an updating table (index -1) no statement is generated and the empty text is
    // returned.
    if (updatingIndex_ == -1)
        return AnsiString();
    std::vector<TField*> keyFields;
    std::vector<TField*> dataFields;
    // A refresh with FullRefresh takes the key columns of all tables; every other statement only
    // the updating table's.
    GetKeyAndDataFieldsEx(keyFields, dataFields, statementType == stRefresh && myOptions_->FullRefresh);
    const TSQLObject* object = UpdatingObject();
    Assert(object != nullptr, "Updating table out of range", kMyAccessUnit);
    return GenerateSQLforUpdTable(*object, keyFields, dataFields, statementType, modifiedFieldsOnly);
}

AnsiString TCustomMyDataSet::ParamName(TField* field)
{
    // At design time parameters are named after quoted field names; at run time after field
    // numbers, so field 3 gives ":3" and, in WHERE clauses, ":Old_3".
    if (HasState(csDesigning))
        return QuoteName(field->FieldName());
    return IntToStr(field->FieldNo());
}

bool TCustomMyDataSet::FieldModified(TField* field)
{
    // A closed dataset treats every field as modified; a read-only field never counts as modified.
    if (!Active())
        return true;
    if (field->ReadOnly())
        return false;
    const TFieldDesc* desc = GetFieldDesc(field);
    if (desc && Data()->IsBlobFieldType(desc->DataType)) {
        // A blob written during the edit keeps its earlier content as its
        // rollback copy.
        TBlob* blob = GetBlob(field->FieldName());
        return blob != nullptr && blob->CanRollback();
    }
    const Variant oldValue = field->OldValue();
    const Variant newValue = field->NewValue();
    // A clear value on one side only counts as a change; two clear values do not.
    if (VarIsClear(oldValue) || VarIsClear(newValue))
        return VarIsClear(oldValue) != VarIsClear(newValue);
    return !(oldValue == newValue);
}

AnsiString TCustomMyDataSet::WhereCondition(const std::vector<TField*>& keyFields,
                                            const std::vector<TField*>& dataFields, bool forceUseAll,
                                            bool modifiedFieldsOnly, bool forRefresh, const TSQLObject& object)
{
    std::vector<TField*> compared;
    auto isBlob = [this](TField* f) {
        const TFieldDesc* d = GetFieldDesc(f);
        return d && Data()->IsBlobFieldType(d->DataType);
    };
    // Without row-version checking, rows are found by the key fields, else by the identity field,
    // else by all non-blob data fields, of which at least one must exist.
    if (!forceUseAll) {
        if (!keyFields.empty()) {
            compared = keyFields;
        } else if (identityField_) {
            compared.push_back(identityField_);
        } else {
            Assert(!dataFields.empty(), "No fields to compare", kMyAccessUnit);
            for (TField* f : dataFields) {
                if (!isBlob(f))
                    compared.push_back(f);
            }
        }
    } else {
        // With row-version checking, the keys are joined by the first TIMESTAMP data field when
        // its old value is not null; otherwise by every non-blob data field that is not a key.
        compared = keyFields;
        TField* timestamp = nullptr;
        for (TField* f : dataFields) {
            if (MyFieldDesc(f)->MySQLType == FIELD_TYPE_TIMESTAMP) {
                timestamp = f;
                break;
            }
        }
        if (timestamp && !timestamp->OldValue().IsNull()) {
            compared.push_back(timestamp);
        } else {
            for (TField* f : dataFields) {
                if (!isBlob(f) && std::find(keyFields.begin(), keyFields.end(), f) == keyFields.end())
                    compared.push_back(f);
            }
        }
    }
    AnsiString condition;
    for (TField* field : compared) {
        const TMySQLFieldDesc* desc = MyFieldDesc(field);
        // FLOAT columns are left out of every condition.
        if (desc->MySQLType == FIELD_TYPE_FLOAT)
            continue;
        const AnsiString columnName = desc->Name.empty() ? desc->ActualName : desc->Name;
        AnsiString column;
        // Refresh conditions qualify the column with its table, or with that table's alias when
        // the query gave one; update and delete conditions use the bare column name.
        if (forRefresh) {
            AnsiString table = desc->TableName.empty() ? object.Name : desc->TableName;
            for (const TSQLObject& known : IMyRecordSet()->SQLObjects()) {
                if (SameText(known.Name, table) && !known.Alias.empty()) {
                    table = known.Alias;
                    break;
                }
            }
            column = QuoteName(table) + "." + QuoteName(columnName);
        } else {
            column = QuoteName(columnName);
        }
        // Values bind to parameters named Old_ followed by the field's parameter name.
        const AnsiString name = "Old_" + ParamName(field);
        if (!condition.empty())
            condition += " AND ";
        // With modified fields only, a clear value (the new one for a refresh, the old one
        // otherwise) is tested with IS NULL, or against '00000000' for a TIMESTAMP column, instead
        // of a parameter.
        if (modifiedFieldsOnly) {
            const Variant value = forRefresh ? field->NewValue() : field->OldValue();
            if (VarIsClear(value)) {
                condition += desc->MySQLType == FIELD_TYPE_TIMESTAMP ? column + " = '00000000'" : column + " IS NULL";
                continue;
            }
        }
        condition += column + " = :" + name;
    }
    return condition;
}

AnsiString TCustomMyDataSet::GenerateSQLforUpdTable(const TSQLObject& object, const std::vector<TField*>& keyFields,
                                                    const std::vector<TField*>& dataFields,
                                                    TStatementType statementType, bool modifiedFieldsOnly)
{
    // An unnamed object raises SBadSQLObjectName; the statement names the table by its full name
    // when it has one.
    if (object.Name.empty())
        DatabaseError(LoadMyString(SBadSQLObjectName), this);
    const AnsiString table = QuoteName(object.FullName.empty() ? object.Name : object.FullName);
    AnsiString output;
    switch (statementType) {
    case stInsert: {
        AnsiString columns;
        AnsiString values;
        for (TField* field : dataFields) {
            // Null fields are left out of the insert when only modified fields count, so their
            // columns are not named at all.
            if (modifiedFieldsOnly && field->IsNull())
                continue;
            const TMySQLFieldDesc* desc = MyFieldDesc(field);
            AnsiString column = desc->ActualName;
            const size_t dot = column.find('.');
            // A column written as "t.col" loses its prefix when t is the updating table's name.
            if (dot != AnsiString::npos && SameText(column.substr(0, dot), object.Name))
                column = column.substr(dot + 1);
            if (!columns.empty()) {
                columns += ", ";
                values += ", ";
            }
            columns += QuoteName(column);
            values += ":" + ParamName(field);
        }
        // Lines are split with carriage returns; with no column at all the text is "INSERT INTO t
        // () VALUES ()".
        if (!columns.empty())
            return Format("%sINSERT INTO %s\r  (%s)\rVALUES\r  (%s)", output, table, columns, values);
        return Format("%sINSERT INTO %s () VALUES ()", output, table);
    }
    case stUpdate: {
        AnsiString list;
        for (TField* field : dataFields) {
            if (modifiedFieldsOnly && !FieldModified(field))
                continue;
            const TMySQLFieldDesc* desc = MyFieldDesc(field);
            const AnsiString column = QuoteName(desc->Name.empty() ? desc->ActualName : desc->Name);
            if (!list.empty())
                list += ", ";
            list += column + " = :" + ParamName(field);
        }
        // When no field changed the update text is empty.
        if (list.empty())
            return output;
        // Example at run time: fields 2 and 3 with key field 1 give UPDATE t SET a = :2, b = :3
        // WHERE id = :Old_1, names as QuoteName gives them.
        return Format(
            "%sUPDATE %s\rSET\r  %s\rWHERE\r  %s", output, table, list,
            WhereCondition(keyFields, dataFields, myOptions_->CheckRowVersion, modifiedFieldsOnly, false, object));
    }
    case stDelete:
        return Format(
            "%sDELETE FROM %s\rWHERE\r  %s", output, table,
            WhereCondition(keyFields, dataFields, myOptions_->CheckRowVersion, modifiedFieldsOnly, false, object));
    case stRefresh: {
        // With FullRefresh, or a read-only dataset, the dataset's whole SQL serves as refresh
        // text.
        if (myOptions_->FullRefresh || ReadOnly())
            return SQL()->Text();
        // Data fields are selected; key fields only when there are no data fields.
        const std::vector<TField*>& fields = dataFields.empty() ? keyFields : dataFields;
        AnsiString columns;
        std::vector<std::pair<AnsiString, AnsiString>> tables;  // name, alias
        for (TField* field : fields) {
            const TMySQLFieldDesc* desc = MyFieldDesc(field);
            AnsiString tableName = desc->TableName;
            if (tableName.empty() && IsTableComponent())
                tableName = object.Name;
            AnsiString column;
            if (!tableName.empty()) {
                AnsiString alias;
                // A table's alias comes from the record set's objects when it differs from the
                // name; each table appears once in the FROM list.
                for (const TSQLObject& known : IMyRecordSet()->SQLObjects()) {
                    if (SameText(known.Name, tableName) && !known.Alias.empty() && !SameText(known.Alias, tableName))
                        alias = known.Alias;
                }
                if (std::none_of(tables.begin(), tables.end(),
                                 [&](const auto& t) { return SameText(t.first, tableName); }))
                    tables.emplace_back(tableName, alias);
                column = QuoteName(alias.empty() ? tableName : alias) + "." + QuoteName(desc->Name);
            } else {
                column = QuoteName(desc->ActualName);
            }
            // At run time each column is aliased _ and its 0-based field index: field 1 becomes
            // _0.
            if (!HasState(csDesigning))
                column += " AS _" + IntToStr(field->FieldNo() - 1);
            if (!columns.empty())
                columns += ", ";
            columns += column;
        }
        AnsiString from;
        for (const auto& [name, alias] : tables) {
            if (!from.empty())
                from += ", ";
            from += QuoteName(name) + (alias.empty() ? AnsiString() : " " + alias);
        }
        const AnsiString select = "SELECT " + columns + " FROM " + from;
        // The refresh condition, with table-qualified columns, is added to the generated SELECT.
        return SQLAddWhere(select, WhereCondition(keyFields, dataFields, false, modifiedFieldsOnly, true, object));
    }
    // Any other statement type raises SBadStatementType.
    default: DatabaseError(LoadMyString(SBadStatementType), this);
    }
}

namespace {

// Parser factory handed to AddWhereCondition.
std::unique_ptr<TParser> MakeMyParser(const AnsiString& text)
{
    return std::make_unique<TMyParser>(text);
}

bool IsBlankOrComment(int32_t code)
{
    return code == lcBlank || code == lcComment;
}

// The lexemes of a text with their 0-based start and end offsets.
struct TLexeme {
    int32_t code;
    AnsiString text;
    int32_t begin;
    int32_t end;
};

// Each lexeme's end is the parser's position after reading it and its start that end minus its
// length; starts are clamped at 0.
std::vector<TLexeme> Lexemes(const AnsiString& sql, bool omitBlank)
{
    TMyParser parser(sql);
    parser.OmitBlank = omitBlank;
    parser.OmitComment = false;
    parser.QuotedString = true;
    std::vector<TLexeme> result;
    AnsiString lexem;
    for (;;) {
        const int32_t code = parser.GetNext(lexem);
        if (code == lcEnd)
            break;
        const int32_t end = parser.CurrPos();
        result.push_back({code, lexem, end - static_cast<int32_t>(lexem.size()), end});
    }
    // Blanks and comments belong to the lexeme's own start.
    for (TLexeme& l : result)
        l.begin = std::max(l.begin, 0);
    return result;
}

// Index of the first SELECT at the outermost level, or -1.
int FirstSelect(const std::vector<TLexeme>& lexemes)
{
    for (size_t i = 0; i < lexemes.size(); ++i) {
        if (lexemes[i].code == lxSELECT)
            return static_cast<int>(i);
    }
    return -1;
}

// The start of the run of blanks and comments before lexeme `i`.
int32_t RunStart(const std::vector<TLexeme>& lexemes, size_t i)
{
    // Example: for a WHERE preceded by a blank and a comment, the run starts at the blank, so
    // removal takes the separating whitespace too; with nothing before it, the lexeme's own start
    // is used.
    size_t j = i;
    while (j > 0 && IsBlankOrComment(lexemes[j - 1].code))
        --j;
    return j < i ? lexemes[j].begin : lexemes[i].begin;
}

}  // namespace

AnsiString TCustomMyDataSet::SQLAddWhere(const AnsiString& sql, const AnsiString& condition)
{
    // The generic helper adds the condition, using the MySQL parser and its WHERE and SELECT
    // codes.
    return AddWhereCondition(sql, condition, MakeMyParser, true, lxWHERE, lxSELECT);
}

AnsiString TCustomMyDataSet::SQLDeleteWhere(const AnsiString& sql)
{
    const std::vector<TLexeme> lexemes = Lexemes(sql, false);
    const int select = FirstSelect(lexemes);
    if (select < 0)
        return sql;
    int depth = 0;
    // Depth counts parentheses from the first SELECT, so a WHERE inside a subquery is left alone.
    for (size_t i = static_cast<size_t>(select); i < lexemes.size(); ++i) {
        if (lexemes[i].text == "(")
            ++depth;
        else if (lexemes[i].text == ")")
            --depth;
        if (depth != 0 || lexemes[i].code != lxWHERE)
            continue;
        const int32_t start = RunStart(lexemes, i);
        int32_t end = static_cast<int32_t>(sql.size());
        int inner = 0;
        // The clause ends at the blanks before the first GROUP, ORDER or LIMIT at its own level,
        // or at the end of the text; only the first outer WHERE is removed.
        for (size_t k = i + 1; k < lexemes.size(); ++k) {
            if (lexemes[k].text == "(")
                ++inner;
            else if (lexemes[k].text == ")")
                --inner;
            if (inner == 0 &&
                (lexemes[k].code == lxGROUP || lexemes[k].code == lxORDER || lexemes[k].code == lxLIMIT)) {
                end = RunStart(lexemes, k);
                break;
            }
        }
        return sql.substr(0, static_cast<size_t>(start)) + sql.substr(static_cast<size_t>(end));
    }
    return sql;
}

AnsiString TCustomMyDataSet::SQLSetOrderBy(const AnsiString& sql, const AnsiString& fields)
{
    // Field lists use ';' between names; they become commas, so "a;b" is written as "a,b".
    const AnsiString list = StringReplace(fields, ";", ",", rfReplaceAll);
    const std::vector<TLexeme> lexemes = Lexemes(sql, false);
    const int select = FirstSelect(lexemes);
    if (select < 0)
        return sql;
    int depth = 0;
    for (size_t i = static_cast<size_t>(select); i + 2 < lexemes.size(); ++i) {
        if (lexemes[i].text == "(")
            ++depth;
        else if (lexemes[i].text == ")")
            --depth;
        // An ORDER BY is recognised only as ORDER, one blank lexeme, then BY; a comment between
        // them is not.
        if (depth != 0 || lexemes[i].code != lxORDER || lexemes[i + 1].code != lcBlank || lexemes[i + 2].code != lxBY)
            continue;
        int32_t end = static_cast<int32_t>(sql.size());
        // The old list runs to the blanks before LIMIT, or to the end of the text.
        for (size_t k = i + 3; k < lexemes.size(); ++k) {
            if (lexemes[k].code == lxLIMIT) {
                end = RunStart(lexemes, k);
                break;
            }
        }
        // An empty list removes the clause with the blanks before it, keeping any LIMIT that
        // follows.
        if (list.empty())
            return sql.substr(0, static_cast<size_t>(RunStart(lexemes, i))) + sql.substr(static_cast<size_t>(end));
        // The new list starts after BY and one following blank when there is one.
        const int32_t listStart =
            lexemes[i + 2].end + (i + 3 < lexemes.size() && lexemes[i + 3].code == lcBlank ? 1 : 0);
        return sql.substr(0, static_cast<size_t>(listStart)) + list + sql.substr(static_cast<size_t>(end));
    }
    if (list.empty())
        return sql;
    // No ORDER BY: it goes after the last lexeme that is not a blank or a
    // comment.
    size_t last = lexemes.size();
    while (last > 0 && IsBlankOrComment(lexemes[last - 1].code))
        --last;
    const auto at = static_cast<size_t>(last > 0 ? lexemes[last - 1].end : 0);
    const AnsiString head = sql.substr(0, at);
    // A query spread over several lines gets a carriage return before the appended clause.
    const AnsiString separator = head.find('\r') != AnsiString::npos ? AnsiString("\r ") : AnsiString();
    return head + separator + " ORDER BY " + list + sql.substr(at);
}

AnsiString TCustomMyDataSet::SQLGetOrderBy(const AnsiString& sql)
{
    // Blanks are dropped here, so ORDER and BY need only be adjacent lexemes.
    const std::vector<TLexeme> lexemes = Lexemes(sql, true);
    const int select = FirstSelect(lexemes);
    if (select < 0)
        return AnsiString();
    for (size_t i = static_cast<size_t>(select); i + 1 < lexemes.size(); ++i) {
        if (lexemes[i].code != lxORDER || lexemes[i + 1].code != lxBY)
            continue;
        int32_t end = static_cast<int32_t>(sql.size());
        for (size_t k = i + 2; k < lexemes.size(); ++k) {
            if (lexemes[k].code == lxGROUP || lexemes[k].code == lxLIMIT) {
                end = RunStart(lexemes, k);
                break;
            }
        }
        // The returned text starts right after BY, so it keeps its leading whitespace, and runs to
        // GROUP, LIMIT or the end.
        const int32_t start = lexemes[i + 1].end;
        return sql.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
    }
    return AnsiString();
}

void TCustomMyDataSet::PerformLockSQL(const AnsiString& text, TStatementTypes types)
{
    // StrictUpdate is off only while the lock statement runs and is restored on both paths.
    const bool strict = Options()->StrictUpdate;
    Options()->StrictUpdate = false;
    try {
        PerformSQL(text, types);
    } catch (...) {
        Options()->StrictUpdate = strict;
        throw;
    }
    Options()->StrictUpdate = strict;
}

void TCustomMyDataSet::LockTable(TLockType lockType)
{
    CheckActive();
    const TSQLObject* object = UpdatingObject();
    // A dataset without an updating table locks nothing and returns quietly.
    if (!object)
        return;
    // Locking a table requires all rows to be fetched.
    if (!FetchAll())
        DatabaseError(LoadMyString(SLockTableVsFetchAll), this);
    CheckConnection();
    // Indexed by the lock type's ordinal, in this order.
    static const char* const kinds[] = {" READ", " READ LOCAL", " WRITE", " LOW_PRIORITY WRITE"};
    // The name is quoted: a table name is never spliced in as written.
    PerformLockSQL("LOCK TABLES " + BracketIfNeed(object->FullName.empty() ? object->Name : object->FullName, true) +
                       kinds[lockType],
                   {stCustom});
}

void TCustomMyDataSet::UnLockTable()
{
    CheckConnection();
    PerformLockSQL("UNLOCK TABLES", {stCustom});
}

void TCustomMyDataSet::Lock(TLockRecordType lockType)
{
    CheckActive();
    if (!FetchAll())
        DatabaseError(LoadMyString(SLockVsFetchAll), this);
    if (!Connection() || !Connection()->InTransaction())
        DatabaseError(LoadMyString(SMustBeInTransaction), this);
    // The row lock reuses the refresh statement without ORDER BY: everything from just before FROM
    // is kept and the select list replaced by NULL.
    const AnsiString refresh = SQLSetOrderBy(GetRefreshSQL(), "");
    const std::vector<TLexeme> lexemes = Lexemes(refresh, false);
    const int select = FirstSelect(lexemes);
    int32_t fromStart = -1;
    for (size_t i = select < 0 ? lexemes.size() : static_cast<size_t>(select); i < lexemes.size(); ++i) {
        if (lexemes[i].code == lxFROM) {
            fromStart = lexemes[i].begin;
            break;
        }
    }
    // A refresh text with no SELECT, or no FROM after it, raises SLockWOSelect.
    if (select < 0 || fromStart < 0)
        DatabaseError(LoadMyString(SLockWOSelect), this);
    const auto before = static_cast<size_t>(std::max(fromStart - 1, 0));
    // Example: "SELECT a FROM t WHERE id = :Old_1" becomes "SELECT NULL FROM t WHERE id = :Old_1
    // FOR UPDATE"; lrImmediately chooses FOR UPDATE, any other type LOCK IN SHARE MODE.
    PerformLockSQL("SELECT NULL" + refresh.substr(before) +
                       (lockType == lrImmediately ? " FOR UPDATE" : " LOCK IN SHARE MODE"),
                   {stLock});
}

// =============================================================================
// 6. TMyTable and TMyStoredProc
// =============================================================================

void TMyTable::Publish(TPublisher<TMyTable>& p)
{
    p.Property("TableName", &TMyTable::TableName, &TMyTable::SetTableName);
    p.Property("OrderFields", &TMyTable::OrderFields, &TMyTable::SetOrderFields);
    // Limit -1 with Offset 0 are the defaults, and together they add no LIMIT clause.
    p.Property("Limit", &TMyTable::Limit, &TMyTable::SetLimit).Default(-1);
    p.Property("Offset", &TMyTable::Offset, &TMyTable::SetOffset).Default(0);
    p.Property("ReadOnly", &TMyTable::ReadOnly, &TMyTable::SetReadOnly).Default(false);
    p.Property("Connection", &TMyTable::Connection, &TMyTable::SetMyConnection);
    p.Property("FetchRows", &TMyTable::FetchRows, &TMyTable::SetFetchRows).Default(25);
    TDataSet::PublishStandard(p);
    p.Property("FetchAll", &TMyTable::FetchAll, &TMyTable::SetFetchAll);
    p.Property("CommandTimeout", &TMyTable::CommandTimeout, &TMyTable::SetCommandTimeout).Default(0);
}

void TMyStoredProc::Publish(TPublisher<TMyStoredProc>& p)
{
    p.Property("StoredProcName", &TMyStoredProc::StoredProcName, &TMyStoredProc::SetStoredProcName);
    p.Property("Connection", &TMyStoredProc::Connection, &TMyStoredProc::SetMyConnection);
    p.Property("SQL", &TMyStoredProc::SQL);
    p.Property("FetchRows", &TMyStoredProc::FetchRows, &TMyStoredProc::SetFetchRows).Default(25);
    TDataSet::PublishStandard(p);
    p.Property("FetchAll", &TMyStoredProc::FetchAll, &TMyStoredProc::SetFetchAll).Default(false);
    p.Property("CommandTimeout", &TMyStoredProc::CommandTimeout, &TMyStoredProc::SetCommandTimeout).Default(0);
}

TCustomMyTable::TCustomMyTable(TComponent* owner) : TCustomMyDataSet(owner), indexDefs_(new TIndexDefs(this)) {}

TCustomMyTable::~TCustomMyTable()
{
    try {
        Close();
    } catch (const Exception&) {
        // A destructor must not throw; the table goes regardless.
    }
    delete indexDefs_;
}

void TCustomMyTable::SetTableName(const AnsiString& value)
{
    // Closing and clearing SQL make PrepareSQL build the statement for the new table at the next
    // open.
    Close();
    tableName_ = UnbracketIfPossible(Trim(value));
    AnsiString database;
    AnsiString table;
    // The name is split into database and table; the object's name and alias are the table part,
    // its full name the whole text.
    UnbracketIfPossible(tableName_, database, table);
    tableObject_ = TSQLObject{};
    tableObject_.Name = table;
    tableObject_.Alias = table;
    tableObject_.FullName = tableName_;
    tableObject_.UpperName = UpperCase(table);
    tableObject_.UpperAlias = UpperCase(table);
    SQL()->Clear();
    indexDefs_->SetUpdated(false);
}

void TCustomMyTable::SetOrderFields(const AnsiString& value)
{
    const AnsiString trimmed = Trim(value);
    if (trimmed == orderFields_)
        return;
    orderFields_ = trimmed;
    const bool wasActive = Active();
    // SQL is kept while loading, so streamed SQL survives; an active table is reopened with the
    // new order.
    if (!HasState(csLoading))
        SQL()->Clear();
    if (wasActive) {
        Close();
        Open();
    }
}

void TCustomMyTable::SetLimit(int32_t value)
{
    // Limit and offset close the table and clear SQL so the next open builds a new statement.
    Close();
    limit_ = value;
    SQL()->Clear();
}

void TCustomMyTable::SetOffset(int32_t value)
{
    Close();
    offset_ = value;
    SQL()->Clear();
}

void TCustomMyTable::PrepareSQL()
{
    if (tableName_.empty())
        DatabaseError(DaMessage(TDaMessage::STableNameNotDefined), this);
    // SQL already set, for instance by PSSetParams, is used as it is; only blank SQL is built.
    if (!Trim(SQL()->Text()).empty())
        return;
    AnsiString text = "SELECT * FROM " + QuoteName(tableName_);
    if (!orderFields_.empty())
        text += " ORDER BY " + orderFields_;
    // Example: Limit 20 with Offset 0 appends " LIMIT 0, 20"; both at their defaults append
    // nothing.
    if (limit_ != -1 || offset_ != 0)
        text += " LIMIT " + IntToStr(offset_) + ", " + IntToStr(limit_);
    SQL()->SetText(text);
}

void TCustomMyTable::OpenCursor(bool infoQuery)
{
    // The statement is built before the dataset checks it for emptiness.
    PrepareSQL();
    TCustomMyDataSet::OpenCursor(infoQuery);
}

void TCustomMyTable::Execute()
{
    PrepareSQL();
    TCustomMyDataSet::Execute();
}

AnsiString TCustomMyTable::GenerateSQL(TStatementType statementType, bool modifiedFieldsOnly)
{
    std::vector<TField*> keyFields;
    std::vector<TField*> dataFields;
    // A table always uses its own object, and a refresh forces all key fields.
    GetKeyAndDataFieldsEx(keyFields, dataFields, statementType == stRefresh);
    return GenerateSQLforUpdTable(tableObject_, keyFields, dataFields, statementType, modifiedFieldsOnly);
}

void TCustomMyTable::AssignTo(TPersistent* dest)
{
    TCustomMyDataSet::AssignTo(dest);
    if (auto* target = dynamic_cast<TCustomMyTable*>(dest)) {
        // Order fields are set before the table name; SetTableName then clears SQL once more.
        target->SetOrderFields(orderFields_);
        target->SetTableName(tableName_);
        target->SetMasterSource(MasterSource());
        target->SetMasterFields(MasterFields());
        target->SetDetailFields(DetailFields());
    }
}

void TCustomMyTable::PSSetCommandText(const AnsiString& text)
{
    if (!text.empty())
        SetTableName(text);
}

void TCustomMyTable::PSSetParams(TParams* params)
{
    // When the incoming parameter count differs, SQL is rebuilt with one equality per parameter:
    // parameters a and b give "a = :a AND b = :b".
    if (params && params->Count() != Params()->Count()) {
        SQL()->Clear();
        AnsiString condition;
        for (int i = 0; i < params->Count(); ++i) {
            const AnsiString& name = params->Items(i)->Name();
            if (!condition.empty())
                condition += " AND ";
            condition += name + " = :" + name;
        }
        PrepareSQL();
        if (!condition.empty())
            AddWhere(condition);
    }
    TCustomMyDataSet::PSSetParams(params);
}

void TCustomMyTable::EmptyTable()
{
    if (tableName_.empty())
        DatabaseError(DaMessage(TDaMessage::STableNameNotDefined), this);
    CheckConnection();
    // Passing one null value sends the statement through the helper command rather than the raw
    // query path; an active table is refreshed afterwards.
    Connection()->ExecSQL("TRUNCATE TABLE " + BracketIfNeed(tableName_, true), {Variant::Null()});
    if (Active())
        Refresh();
}

TIndexDefs* TCustomMyTable::GetIndexDefs()
{
    // Each read of the index definitions queries the server again when connected.
    UpdateIndexDefs();
    return indexDefs_;
}

void TCustomMyTable::UpdateIndexDefs()
{
    // Without an open connection or a table name the previous definitions stay as they are.
    if (!Connection() || !Connection()->Connected() || Trim(tableName_).empty())
        return;
    indexDefs_->Clear();
    CheckUpdateQuery();
    auto* query = dynamic_cast<TCustomMyDataSet*>(UpdateQuery());
    if (!query)
        return;
    const bool enableBoolean = query->MyOptions()->EnableBoolean();
    try {
        // EnableBoolean is off for the helper query while SHOW INDEX runs, and its earlier setting
        // is put back afterwards.
        query->MyOptions()->SetEnableBoolean(false);
        query->SQL()->SetText("SHOW INDEX FROM " + BracketIfNeed(tableName_));
        query->Open();
        // SHOW INDEX gives one row per column: an index on a and b becomes one definition with
        // fields "a;b"; a Non_unique of 0 adds ixUnique.
        for (query->First(); !query->Eof(); query->Next()) {
            const AnsiString name = query->FieldByName("Key_name")->AsString();
            TIndexDef* index = nullptr;
            for (int i = 0; i < indexDefs_->Count(); ++i) {
                if (SameText(indexDefs_->Items(i)->Name(), name))
                    index = indexDefs_->Items(i);
            }
            if (!index) {
                index = indexDefs_->AddIndexDef();
                index->SetName(name);
            }
            const AnsiString column = query->FieldByName("Column_name")->AsString();
            index->SetFields(index->Fields().empty() ? column : index->Fields() + ";" + column);
            if (query->FieldByName("Non_unique")->AsInteger() == 0) {
                TIndexOptions options = index->Options();
                options.Include(ixUnique);
                index->SetOptions(options);
            }
        }
    } catch (const Exception&) {
        // The definitions keep what was read.
    }
    try {
        query->Close();
        query->MyOptions()->SetEnableBoolean(enableBoolean);
    } catch (const Exception&) {
        // The helper query is only put back for its next use; the index
        // definitions are complete already.
    }
    // Marked up to date even when reading stopped early.
    indexDefs_->SetUpdated(true);
}

TCustomMyStoredProc::TCustomMyStoredProc(TComponent* owner) : TCustomMyDataSet(owner)
{
    // Both the constructor and CreateIRecordSet mark the record set as a stored procedure, so one
    // made later is marked too.
    if (TMySQLRecordset* recordSet = IMyRecordSet())
        recordSet->SetProp(prIsStoredProc, Variant(true));
}

void TCustomMyStoredProc::CreateIRecordSet()
{
    TCustomMyDataSet::CreateIRecordSet();
    if (TMySQLRecordset* recordSet = IMyRecordSet())
        recordSet->SetProp(prIsStoredProc, Variant(true));
}

void TCustomMyStoredProc::SetStoredProcName(const AnsiString& value)
{
    if (value == storedProcName_)
        return;
    SQL()->Clear();
    storedProcName_ = Trim(value);
    // The call text is built at once only with an open connection and a name; otherwise PrepareSQL
    // builds it later.
    if (Connection() && Connection()->Connected() && !storedProcName_.empty())
        PrepareSQL();
}

void TCustomMyStoredProc::AssignTo(TPersistent* dest)
{
    TCustomMyDataSet::AssignTo(dest);
    auto* target = dynamic_cast<TCustomMyStoredProc*>(dest);
    if (!target)
        return;
    target->SetStoredProcName(storedProcName_);
    for (int i = 0; i < Params()->Count(); ++i) {
        TDAParam* own = Params()->Items(i);
        TDAParam* theirs = target->FindParam(own->Name());
        // A value is copied only to a target parameter of the same name and the same data type.
        if (theirs && theirs->DataType() == own->DataType())
            theirs->Assign(own);
    }
}

void TCustomMyStoredProc::PSSetCommandText(const AnsiString& text)
{
    if (!text.empty())
        SetStoredProcName(text);
}

void TCustomMyStoredProc::PrepareSQL()
{
    CheckConnection();
    // Existing SQL is kept; SetStoredProcName clears it to force a rebuild.
    if (!Trim(SQL()->Text()).empty())
        return;
    if (storedProcName_.empty())
        DatabaseError(DaMessage(TDaMessage::SStoredProcNotDefined), this);
    AnsiString sql;
    CreateProcCall(Connection(), Params(), storedProcName_, sql);
    // The result parameter is not in the text: it is kept aside while the
    // text's parameters are rebuilt, then put back first.
    struct {
        bool found = false;
        TFieldType dataType = ftUnknown;
        int size = 0;
        AnsiString name;
    } result;
    for (int i = 0; i < Params()->Count(); ++i) {
        TDAParam* param = Params()->Items(i);
        if (param->ParamType() == ptResult) {
            result.found = true;
            result.dataType = param->DataType();
            result.size = param->Size();
            result.name = param->Name();
        }
    }
    SQL()->SetText(sql);
    // The result parameter is recreated with its type, name and size and moved to index 0, where
    // Execute and GetRecCount look for it.
    if (result.found) {
        TDAParam* param = Params()->CreateParam(result.dataType, result.name, ptResult);
        param->SetSize(result.size);
        param->SetIndex(0);
    }
}

void TCustomMyStoredProc::Prepare()
{
    PrepareSQL();
    TCustomMyDataSet::Prepare();
}

void TCustomMyStoredProc::OpenCursor(bool infoQuery)
{
    PrepareSQL();
    TCustomMyDataSet::OpenCursor(infoQuery);
}

void TCustomMyStoredProc::Execute()
{
    PrepareSQL();
    TDAParam* result =
        Params()->Count() > 0 && Params()->Items(0)->ParamType() == ptResult ? Params()->Items(0) : nullptr;
    // Without a result parameter the call runs as an ordinary execution.
    if (!result) {
        TCustomMyDataSet::Execute();
        return;
    }
    // A function answers one row: its first column is the result.
    CheckUpdateQuery();
    TCustomDADataSet* query = UpdateQuery();
    query->SQL()->SetText(SQL()->Text());
    // Parameters are copied into the helper query by name.
    for (int i = 0; i < query->Params()->Count(); ++i) {
        if (TDAParam* own = FindParam(query->Params()->Items(i)->Name()))
            query->Params()->Items(i)->Assign(own);
    }
    query->Open();
    // An empty result gives Null; each result parameter receives the first column of the first
    // row.
    const Variant value = query->IsEmpty() ? Variant::Null() : query->Fields()->Fields(0)->Value();
    query->Close();
    for (int i = 0; i < Params()->Count(); ++i) {
        if (Params()->Items(i)->ParamType() == ptResult)
            Params()->Items(i)->SetValue(value);
    }
}

void CreateProcCall(TMyConnection* connection, TDAParams* params, const AnsiString& name, AnsiString& sql)
{
    // A missing connection raises SConnectionNotDefined; otherwise it is connected so the driver
    // can describe the procedure.
    if (!connection)
        throw Exception(DaMessage(TDaMessage::SConnectionNotDefined));
    connection->Connect();
    TMySQLConnection* driver = connection->IMyConnection();
    Assert(driver != nullptr, "No driver connection", kMyAccessUnit);
    TParamDescs descs;
    // The driver builds the call text and fills descs with each parameter's direction, type, name,
    // value and size.
    sql = driver->CreateProcCall(true, descs, name);
    if (!params)
        return;
    for (int i = 0; i < descs.Count(); ++i) {
        const TParamDesc& desc = *descs.GetItems(i);
        TParamType type = ptUnknown;
        // Any direction other than the four mapped raises an assertion failure.
        switch (desc.GetParamType()) {
        case pdInput: type = ptInput; break;
        case pdOutput: type = ptOutput; break;
        case pdInputOutput: type = ptInputOutput; break;
        case pdResult: type = ptResult; break;
        default:
            throw EAssertionFailed("Invalid value in ConvertCRParamTypeToBDE(const Value: TParamDirection): TParamType",
                                   kMyAccessUnit);
        }
        const TFieldType fieldType = GetFieldTypeOf(desc.GetDataType());
        TDAParam* param = params->FindParam(desc.GetName());
        // Existing parameters keep their values and get direction, type, name and size updated;
        // new ones also take the value from the description.
        const bool created = param == nullptr;
        if (created)
            param = params->CreateParam(fieldType, desc.GetName(), type);
        param->SetParamType(type);
        if (param->DataType() != fieldType)
            param->SetDataType(fieldType);
        param->SetName(desc.GetName());
        if (created)
            param->SetValue(desc.GetValue());
        param->SetSize(desc.GetSize());
    }
}

// =============================================================================
// 7. Free functions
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
        // Names are joined with ", " after BracketIfNeed.
        result += BracketIfNeed(list[i]);
    }
    return result;
}

void TableNamesToList(const AnsiString& text, TStrings& list)
{
    list.Clear();
    const AnsiString trimmed = Trim(text);
    size_t start = 0;
    // Commas and semicolons both separate names; each piece is trimmed and passed through
    // UnbracketIfPossible, and empty pieces are dropped, so "a,,b" gives two entries.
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
    // A null command gives null.
    return command ? command->IMyCommand() : nullptr;
}

TMySQLCommand* TMyAccessUtils::FICommand(TMyCommand* command)
{
    return MyCommandOf(command);
}

namespace {

// Count of MyAccessInit calls not yet matched by MyAccessShutdown.
int myAccessUsers = 0;

// The classes a form may name.
std::array<TClass, 7> StreamedClasses()
{
    // These seven classes are registered and unregistered as one set.
    return {TMyConnection::StaticClass(), TMyQuery::StaticClass(),   TMyTable::StaticClass(),
            TMyStoredProc::StaticClass(), TMyCommand::StaticClass(), TMyUpdateSQL::StaticClass(),
            TMySQLMonitor::StaticClass()};
}

}  // namespace

void MyAccessInit()
{
    // Only the first caller registers the classes.
    if (myAccessUsers++ > 0)
        return;
    for (TClass cls : StreamedClasses())
        RegisterClass(cls);
}

void MyAccessShutdown()
{
    // A shutdown with no matching init does nothing; the classes are unregistered only by the last
    // one.
    if (myAccessUsers == 0 || --myAccessUsers > 0)
        return;
    for (TClass cls : StreamedClasses())
        UnRegisterClass(cls);
    // The shared pools are cleared only when the current pool manager is the MySQL one.
    if (dynamic_cast<TMyConnectionPoolManager*>(ConnectionPoolManager()))
        TCRConnectionPoolManager::Clear();
}
