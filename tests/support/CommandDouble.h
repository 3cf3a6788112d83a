// A private command-server double for one test: its own databases, made from
// the test schema on the run's private MariaDB, and its own loopback port.
// Tests that use it link mg_command_server and compile CommandDouble.cpp.
//
//   MG_REQUIRE_TEST_SERVER(db);
//   TPrivateCommandServer server(db);
//   ... post to server->HostText() ...
#pragma once

#include "tests/support/TestServer.h"
#include "tools/command-server/CommandServer.h"

#include <unistd.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

// The test schema in this checkout (tests/support/CommandDouble.cpp, which
// each program that uses the double compiles).
std::string CommandServerSchemaFile();

class TPrivateCommandServer {
public:
    explicit TPrivateCommandServer(const TestServer& db, bool ping = true)
    {
        static std::atomic<int> counter{0};
        const std::string prefix = "mgcs_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
        TCommandServerOptions options;
        options.dbHost = db.host;
        options.dbPort = db.port;
        options.dbSocket = db.socket;
        options.dbUser = db.user;
        options.dbPassword = db.password;
        options.signalDb = prefix + "_signal";
        options.patchDb = prefix + "_patch";
        options.schemaFile = CommandServerSchemaFile();
        options.dropDatabasesOnStop = true;
        options.ping = ping;
        signalDb_ = options.signalDb;
        patchDb_ = options.patchDb;
        server_ = std::make_unique<TCommandServer>(options);
        server_->Start();
    }
    // The private databases' names.
    [[nodiscard]] const std::string& SignalDb() const { return signalDb_; }
    [[nodiscard]] const std::string& PatchDb() const { return patchDb_; }
    TCommandServer* operator->() { return server_.get(); }
    TCommandServer& operator*() { return *server_; }

private:
    std::string signalDb_;
    std::string patchDb_;
    std::unique_ptr<TCommandServer> server_;
};

// A fixture whose tests each get a private double; skipped without the test
// database (a failure under CI).
class TCommandDoubleTest : public ::testing::Test {
protected:
    explicit TCommandDoubleTest(bool ping = true) : ping_(ping) {}

    void SetUp() override
    {
        const std::optional<TestServer> db = FindTestServer();
        if (!db) {
            if (RunningUnderCI())
                FAIL() << "no test server under CI: MG_TEST_DB_* are unset";
            GTEST_SKIP() << "skipped: no test server";
        }
        db_ = *db;
        double_ = std::make_unique<TPrivateCommandServer>(*db, ping_);
    }

    TCommandServer& Server() { return **double_; }
    TPrivateCommandServer& Double() { return *double_; }
    // The database server the double keeps its state on.
    const TestServer& Db() const { return db_; }

private:
    bool ping_;
    TestServer db_;
    std::unique_ptr<TPrivateCommandServer> double_;
};
