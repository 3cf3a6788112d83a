// The MySQL connection pool; see MyConnectionPool.h.
#include "data/mysql/MyConnectionPool.h"

#include "data/mysql/MySqlApi.h"
#include "data/mysql/MySqlApiDirect.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Exception.h"

#include <memory>
#include <mutex>

// MySQL-only fields are copied only when the destination is itself a TMyConnectionParameters; the
// base call then copies the common fields for any destination.
void TMyConnectionParameters::AssignTo(TPersistent* dest)
{
    if (auto* target = dynamic_cast<TMyConnectionParameters*>(dest)) {
        target->Database = Database;
        target->Port = Port;
        target->ConnectionTimeout = ConnectionTimeout;
        target->IsolationLevel = IsolationLevel;
        target->Compress = Compress;
        target->Protocol = Protocol;
        target->Embedded = Embedded;
        target->Direct = Direct;
    }
    TCRConnectionParameters::AssignTo(dest);
}

bool TMyConnectionParameters::Equals(const TCRConnectionParameters* other) const
{
    // The base fields are checked first, so two MySQL parameter sets that differ there are unequal
    // whatever their MySQL fields hold.
    if (!TCRConnectionParameters::Equals(other))
        return false;
    const auto* my = dynamic_cast<const TMyConnectionParameters*>(other);
    if (!my)
        return true;
    // Only the database name is compared without case: "Shop" and "SHOP" match, while a port of
    // 3306 against 3307 does not.
    return SameText(Database, my->Database) && Port == my->Port && ConnectionTimeout == my->ConnectionTimeout &&
           IsolationLevel == my->IsolationLevel && Compress == my->Compress && Protocol == my->Protocol &&
           Embedded == my->Embedded && Direct == my->Direct;
}

TMySQLAPI* ChooseMySQLAPI(bool embedded, bool direct)
{
    // Only the embedded server and the outside client library need the library-backed instances. A
    // direct connection that is not embedded never creates them.
    if (embedded || !direct) {
        static std::once_flag started;
        // call_once makes InitMySqlApi run once per process, so its user count rises by one from
        // here however many connections are made.
        std::call_once(started, [] { InitMySqlApi(); });
        if (embedded)
            return MyAPIEmbedded;
        return MyAPIClient;
    }
    return DefaultMySQLAPI();
}

TCRConnection* TMyConnectionPoolManager::GetConnection(const TMyConnectionParameters& params)
{
    // With no manager yet, or one made for another driver, a new MySQL manager is installed first,
    // so InternalGetConnection always runs on a TMyConnectionPoolManager.
    TCRConnectionPoolManager* manager = ConnectionPoolManager();
    if (!dynamic_cast<TMyConnectionPoolManager*>(manager)) {
        manager = new TMyConnectionPoolManager;
        SetConnectionPoolManager(manager);
    }
    return manager->InternalGetConnection(params);
}

TCRConnection* TMyConnectionPoolManager::CreateNewConnector(TConnectionPool* pool,
                                                            const TCRConnectionParameters& params)
{
    // The reference cast throws std::bad_cast when the parameters are not MySQL ones.
    const auto& my = dynamic_cast<const TMyConnectionParameters&>(params);
    // The unique_ptr destroys the connection if a property setter or Connect throws; release hands
    // ownership to the caller only after a successful connect.
    auto connection = std::make_unique<TMySQLConnection>();
    connection->Pool = pool;
    connection->SetProp(prDatabase, Variant(my.Database));
    connection->SetProp(prConnectionTimeout, Variant(my.ConnectionTimeout));
    connection->SetProp(prPort, Variant(my.Port));
    connection->SetProp(prIsolationLevel, Variant(static_cast<int>(my.IsolationLevel)));
    connection->SetProp(prMySQLAPI, Variant::FromObject(ChooseMySQLAPI(my.Embedded, my.Direct)));
    connection->SetProp(prCompress, Variant(my.Compress));
    connection->SetProp(prProtocol, Variant(static_cast<int>(my.Protocol)));
    // StopWait runs on both the failing and the succeeding path, so every StartWait is matched
    // once.
    StartWait();
    try {
        connection->SetUsername(my.Username);
        connection->SetPassword(my.Password);
        connection->SetServer(my.Server);
        connection->Connect("");
    } catch (...) {
        StopWait();
        throw;
    }
    StopWait();
    return connection.release();
}
