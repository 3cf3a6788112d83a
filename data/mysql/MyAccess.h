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
//   4. Free functions
//
// Ownership: a connection owns its options, its internal command and (unless
// a pool lent it) its driver connection; a command owns its driver command.
#pragma once

#include "data/engine/DBAccess.h"
#include "data/mysql/MyClasses.h"

#include <functional>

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

class TMyConnection : public TCustomDAConnection {
    MG_CLASS(TMyConnection, TCustomDAConnection)

    explicit TMyConnection(TComponent* owner);
    ~TMyConnection() override;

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
    [[nodiscard]] TCustomDASQL* CreateSQL() override;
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
// 4. Free functions
// =============================================================================

void GetDatabasesList(TMyConnection* connection, TStrings& list);
void GetTablesList(TMyConnection* connection, TStrings& list);
// The names, each quoted where needed, joined by ", ".
[[nodiscard]] AnsiString TableNamesFromList(const TStrings& list);
// The names of a ","- or ";"-separated text, trimmed and unquoted.
void TableNamesToList(const AnsiString& text, TStrings& list);
// The driver command of a command component (for the monitor and tools).
[[nodiscard]] TMySQLCommand* MyCommandOf(TMyCommand* command);
