// The in-process client API with links that talk to scripted server bytes
// instead of a socket, for tests and fuzz targets of the driver classes.
#pragma once

#include "data/mysql/MySqlApiDirect.h"
#include "data/mysql/MySqlNet.h"
#include "data/mysql/MySqlSession.h"
#include "tests/data/mysql/ScriptedVio.h"

#include <deque>
#include <memory>
#include <vector>

// Each link made (mysql_init) reads the bytes of the next of Links as the
// server's, and of Script once they are spent. With Links, what each link
// sent is kept in Sent, in the order the links were made.
class ScriptedApi : public TMySQLAPIDirect {
public:
    Bytes Script;
    std::vector<Bytes> Links;
    std::deque<Bytes> Sent;

    PMYSQL mysql_init(PMYSQL) override
    {
        auto* session = new TMySqlSession();
        session->Protocol = MYSQL_PROTOCOL_MEMORY;
        const std::size_t link = made_++;
        auto vio = std::make_unique<ScriptedVio>(link < Links.size() ? Links[link] : Script);
        if (!Links.empty())
            vio->mirror = &Sent.emplace_back();
        session->Net->SetVio(std::move(vio));
        return session;
    }

private:
    std::size_t made_ = 0;
};
