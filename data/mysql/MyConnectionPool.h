// MyConnectionPool: the MySQL side of the engine's connection pool: the
// parameters that tell two pooled MySQL connections apart, and the pool
// manager that makes a new, connected driver connection when a pool has no
// idle one.
#pragma once

#include "data/engine/CRConnectionPool.h"
#include "data/mysql/MyClasses.h"

class TMyConnectionParameters : public TCRConnectionParameters {
    MG_CLASS(TMyConnectionParameters, TCRConnectionParameters)

    AnsiString Database;
    int32_t Port = 0;
    int32_t ConnectionTimeout = 0;
    TMyIsolationLevel IsolationLevel = ilReadCommitted;
    bool Compress = false;
    TMyProtocol Protocol = mpDefault;
    bool Embedded = false;
    bool Direct = true;

    // The base fields, then (for MySQL parameters) the database ignoring
    // case and every other field exactly.
    [[nodiscard]] bool Equals(const TCRConnectionParameters* other) const override;

protected:
    void AssignTo(TPersistent* dest) override;
};

// The client API object for the Embedded and Direct options: the embedded
// server, else the in-process protocol, else the outside client library.
[[nodiscard]] TMySQLAPI* ChooseMySQLAPI(bool embedded, bool direct);

class TMyConnectionPoolManager : public TCRConnectionPoolManager {
public:
    // A connection from the process's manager, which is made on first use
    // (replacing a manager of another driver).
    [[nodiscard]] static TCRConnection* GetConnection(const TMyConnectionParameters& params);

    // A new TMySQLConnection of the pool, connected with the parameters.
    [[nodiscard]] TCRConnection* CreateNewConnector(TConnectionPool* pool,
                                                    const TCRConnectionParameters& params) override;
};
