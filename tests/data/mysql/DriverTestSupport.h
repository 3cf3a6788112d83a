// Shared helpers of the live tests of the MySQL driver and components:
// driver connections and connection components for the private test server, a scratch
// database of a unique name, and every row of a query as variants.
#pragma once

#include "data/mysql/MyAccess.h"
#include "data/mysql/MyClasses.h"
#include "platform/rtl/Format.h"
#include "tests/support/TestServer.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace drivertest {

// A name unique to this process and call, so that tests running in parallel
// against the same server never meet.
inline std::string UniqueName(const std::string& prefix)
{
    static std::atomic<int> counter{0};
    return prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

// A driver connection with the server's login values, not yet connected.
inline std::unique_ptr<TMySQLConnection> NewConnection(const TestServer& server, const std::string& database = "")
{
    auto connection = std::make_unique<TMySQLConnection>();
    connection->SetServer(server.host);
    connection->SetUsername(server.user);
    connection->SetPassword(server.password);
    connection->SetProp(prPort, Variant(server.port));
    if (!database.empty())
        connection->SetProp(prDatabase, Variant(AnsiString(database)));
    return connection;
}

// A connection component with the server's login values and no login
// prompt, not yet connected.
inline std::unique_ptr<TMyConnection> NewMyConnection(const TestServer& server, const std::string& database = "")
{
    auto connection = std::make_unique<TMyConnection>(nullptr);
    connection->SetServer(server.host);
    connection->SetUsername(server.user);
    connection->SetPassword(server.password);
    connection->SetPort(server.port);
    connection->SetLoginPrompt(false);
    connection->SetDatabase(database);
    return connection;
}

// Every row of a query, read through the driver's record set.
inline std::vector<std::vector<Variant>> Rows(TMySQLConnection& connection, const AnsiString& sql, bool fetchAll = true)
{
    TMySQLRecordset recordSet;
    recordSet.SetConnection(&connection);
    recordSet.SetSQL(sql);
    recordSet.SetFetchAll(fetchAll);
    recordSet.Open();
    std::vector<std::vector<Variant>> rows;
    void* record = recordSet.AllocRecBuf();
    recordSet.SetToBegin();
    for (;;) {
        recordSet.GetNextRecord(record);
        if (recordSet.GetEOF())
            break;
        std::vector<Variant> row;
        for (int i = 1; i <= recordSet.Fields().Count(); ++i) {
            // Blobs come back as their bytes in a string.
            if (recordSet.IsBlobFieldType(recordSet.Fields().GetItems(i - 1)->DataType) &&
                !recordSet.GetNull(i, record))
                row.push_back(Variant(recordSet.GetBlob(i, record)->GetAsString()));
            else
                row.push_back(recordSet.GetFieldAsVariant(i, record));
        }
        rows.push_back(std::move(row));
    }
    recordSet.FreeRecBuf(record);
    recordSet.Close();
    return rows;
}

inline Variant Value(TMySQLConnection& connection, const AnsiString& sql)
{
    const auto rows = Rows(connection, sql);
    return rows.empty() || rows[0].empty() ? Variant() : rows[0][0];
}

// Calls `done` until it answers true; false when it still has not after
// two minutes, which only a hang takes.
inline bool WaitUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Ends link `id` from `killer`, as a restarted server ends every idle link,
// and waits until the server has let it go: by then the link's end has
// reached its client's socket.
inline void KillLink(TMySQLConnection& killer, int64_t id)
{
    killer.ExecStatement("KILL " + IntToStr(id));
    EXPECT_TRUE(WaitUntil([&] {
        return VarToStr(Value(killer,
                              "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + IntToStr(id))) == "0";
    })) << "link "
        << id << " outlived its KILL";
}

// A database of its own, created on a connection of its own and dropped at
// the end.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const TestServer& server) : name_(UniqueName("mg_drv")), admin_(NewConnection(server))
    {
        admin_->Connect("");
        admin_->ExecStatement("CREATE DATABASE " + name_);
    }
    ~ScratchDatabase()
    {
        try {
            if (!admin_->GetConnected())
                admin_->Connect("");
            admin_->ExecStatement("DROP DATABASE IF EXISTS " + name_);
        } catch (const Exception&) {
            // Clean-up only: a test that lost its server has failed already.
        }
    }
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    [[nodiscard]] const std::string& Name() const { return name_; }
    TMySQLConnection& Admin() { return *admin_; }

private:
    std::string name_;
    std::unique_ptr<TMySQLConnection> admin_;
};

}  // namespace drivertest
