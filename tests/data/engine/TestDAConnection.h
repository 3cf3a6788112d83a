// A connection component over the in-memory test driver, for the tests of
// the connection, command and dataset components: its driver connections
// and commands come from a test server, error code kLostLink counts as
// fatal, and the login dialog is a scripted answer.
#pragma once

#include "data/engine/DBAccess.h"
#include "tests/data/engine/TestDriver.h"

#include <string>
#include <vector>

inline constexpr int32_t kLostLink = 2013;

// A connection component whose driver connections come from a test server;
// error code kLostLink counts as fatal.
class TTestDAConnection : public TCustomDAConnection {
public:
    explicit TTestDAConnection(TTestServer& server) : TCustomDAConnection(nullptr), server_(server)
    {
        SetLoginPrompt(false);
    }
    ~TTestDAConnection() override
    {
        Disconnect();
        FreeIConnection();
    }

    Variant ExecSQL(const AnsiString&, const std::vector<Variant>&) override { return Variant(); }
    TCRCommand* CreateICommand() override
    {
        auto* command = new TTestCommand;
        command->ParsesParams = driverParsesParams;
        return command;
    }
    TCRRecordSet* CreateIRecordSet() override { return new TTestRecordSet; }

    TTestConnection* Driver() { return dynamic_cast<TTestConnection*>(IConnection()); }
    void RaiseServerError(int32_t code, bool& fail, bool& reconnect)
    {
        DoError(EDAError(code, "server error"), fail, reconnect);
    }

    TClass SQLMonitorClass() override
    {
        return monitorClass != nullptr ? monitorClass : TCustomDAConnection::SQLMonitorClass();
    }

    TClass monitorClass = nullptr;
    bool dialogAnswer = false;
    // Commands made from now on find their parameters themselves.
    bool driverParsesParams = false;
    int dialogRuns = 0;
    std::vector<std::string> events;

protected:
    void CreateIConnection() override
    {
        if (IConnection() == nullptr)
            SetIConnection(new TTestConnection(server_));
    }
    bool IsFatalError(const EDAError& e) override { return e.ErrorCode() == kLostLink; }
    bool ExecuteConnectDialog() override
    {
        if (ConnectDialog() != nullptr)
            return TCustomDAConnection::ExecuteConnectDialog();
        ++dialogRuns;
        if (dialogAnswer)
            PerformConnect(false);
        return dialogAnswer;
    }

private:
    TTestServer& server_;
};
