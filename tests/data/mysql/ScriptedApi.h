// The in-process client API with links that talk to scripted server bytes
// instead of a socket, for tests and fuzz targets of the driver classes.
#pragma once

#include "data/mysql/MySqlApiDirect.h"
#include "data/mysql/MySqlNet.h"
#include "data/mysql/MySqlSession.h"
#include "tests/data/mysql/ScriptedVio.h"

#include <memory>

// Each link made (mysql_init) reads the bytes of Script as the server's.
class ScriptedApi : public TMySQLAPIDirect {
public:
    Bytes Script;

    PMYSQL mysql_init(PMYSQL) override
    {
        auto* session = new TMySqlSession();
        session->Protocol = MYSQL_PROTOCOL_MEMORY;
        session->Net->SetVio(std::make_unique<ScriptedVio>(Script));
        return session;
    }
};
