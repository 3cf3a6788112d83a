// A private command-server double for one test: its own databases, made from
// the test schema on the run's private MariaDB, and its own loopback port.
// Tests that use it link mg_command_server.
//
//   MG_REQUIRE_TEST_SERVER(db);
//   TPrivateCommandServer server(db);
//   ... post to server->HostText() ...
#pragma once

#include "tests/support/TestServer.h"
#include "tools/command-server/CommandServer.h"

#include <unistd.h>

#include <atomic>
#include <string>

class TPrivateCommandServer
{
public:
    explicit TPrivateCommandServer(const TestServer& db, bool ping = true)
    {
        static std::atomic<int> counter{0};
        const std::string prefix =
            "mgcs_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
        TCommandServerOptions options;
        options.dbHost = db.host;
        options.dbPort = db.port;
        options.dbSocket = db.socket;
        options.dbUser = db.user;
        options.dbPassword = db.password;
        options.signalDb = prefix + "_signal";
        options.patchDb = prefix + "_patch";
        options.schemaFile = MG_COMMAND_SERVER_SCHEMA;
        options.dropDatabasesOnStop = true;
        options.ping = ping;
        server_ = std::make_unique<TCommandServer>(options);
        server_->Start();
    }
    TCommandServer* operator->() { return server_.get(); }
    TCommandServer& operator*() { return *server_; }

private:
    std::unique_ptr<TCommandServer> server_;
};
