// Scripted transports under a database connection of the program.
#include "tests/app/ScriptedDatabaseLinks.h"

#include "data/mysql/MyAccess.h"
#include "data/mysql/MyClasses.h"
#include "data/mysql/MySqlApiDirect.h"
#include "data/mysql/MySqlException.h"
#include "data/mysql/MySqlSession.h"
#include "data/mysql/MySqlVioTcp.h"
#include "platform/net/Socket.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Variant.h"

#include <algorithm>
#include <cstring>

// The client API whose links are TLinks.
class TScriptedDatabaseLinks::TApi : public TMySQLAPIDirect {
public:
    TApi(TScriptedDatabaseLinks& owner, AnsiString where, int on) : script(owner), host(std::move(where)), port(on) {}

    PMYSQL mysql_init(PMYSQL) override;

    TScriptedDatabaseLinks& script;
    AnsiString host;
    int port;
    std::vector<TLink*> open;
};

// A real link to the server, with what the script puts on top.
class TScriptedDatabaseLinks::TLink : public TMySqlVioTcp {
public:
    explicit TLink(TApi& api) : TMySqlVioTcp(api.host, api.port), api_(api) {}

    void Connect() override
    {
        if (api_.script.serverDown)
            throw SocketException(GetError(CR_CONN_HOST_ERROR, Host, 111), CR_CONN_HOST_ERROR);
        TMySqlVioTcp::Connect();
        api_.open.push_back(this);
    }
    void Close() override
    {
        std::erase(api_.open, this);
        TMySqlVioTcp::Close();
    }
    [[nodiscard]] std::unique_ptr<TMySqlVio> Another() const override { return std::make_unique<TLink>(api_); }
    [[nodiscard]] bool PeerClosed() override { return ended_ || TMySqlVioTcp::PeerClosed(); }

    // Each call is one whole packet: a command, or a part of the login.
    int Write(const std::uint8_t* bytes, int offset, int count) override
    {
        TScriptedDatabaseLinks& script = api_.script;
        const std::string packet(reinterpret_cast<const char*>(bytes + offset), static_cast<std::size_t>(count));
        const bool query = packet.size() > 4 && packet[4] == scQuery;
        const std::string statement = query ? packet.substr(5) : std::string();
        // A link the server ended takes the bytes, and nobody reads them.
        if (ended_)
            return count;
        if (query && !script.refuse.empty() && statement.find(script.refuse) != std::string::npos) {
            // The error packet answering the command (its number + 1), in
            // the layout of the protocol the session speaks.
            const auto size = static_cast<std::uint32_t>(3 + script.refusal.size());
            reply_ = {static_cast<char>(size),
                      static_cast<char>(size >> 8),
                      static_cast<char>(size >> 16),
                      static_cast<char>(packet[3] + 1),
                      '\xff',
                      static_cast<char>(script.refusalCode),
                      static_cast<char>(script.refusalCode >> 8)};
            reply_ += script.refusal;
            return count;
        }
        const int written = TMySqlVioTcp::Write(bytes, offset, count);
        if (query)
            script.reached.push_back(statement);
        if (query && !script.cutAfter.empty() && statement.find(script.cutAfter) != std::string::npos) {
            script.cutAfter.clear();
            script.serverDown = true;
            cut_ = true;
        }
        return written;
    }
    int ReadNoWait(std::uint8_t* bytes, int offset, int count) override
    {
        if (!reply_.empty()) {
            const int n = std::min(count, static_cast<int>(reply_.size()));
            std::memcpy(bytes + offset, reply_.data(), static_cast<std::size_t>(n));
            reply_.erase(0, static_cast<std::size_t>(n));
            return n;
        }
        if (cut_) {
            // The server's reply arrives: it has run the statement. Then the
            // link dies before the client reads it.
            std::uint8_t lost[256];
            static_cast<void>(TMySqlVioTcp::ReadNoWait(lost, 0, sizeof lost));
            cut_ = false;
            End();
        }
        if (ended_)
            return 0;
        return TMySqlVioTcp::ReadNoWait(bytes, offset, count);
    }

    // The server ends the link.
    void End()
    {
        ended_ = true;
        SocketShutdown(Socket);
    }

private:
    TApi& api_;
    bool ended_ = false;
    bool cut_ = false;
    std::string reply_;
};

PMYSQL TScriptedDatabaseLinks::TApi::mysql_init(PMYSQL)
{
    auto* session = new TMySqlSession();
    session->Protocol = MYSQL_PROTOCOL_MEMORY;
    session->Net->SetVio(std::make_unique<TLink>(*this));
    return session;
}

TScriptedDatabaseLinks::TScriptedDatabaseLinks(TMyConnection* connection, const AnsiString& host, int port)
    : api_(std::make_unique<TApi>(*this, host, port)), connection_(connection)
{
    // The process's in-process client API is these links' while they are
    // scripted (a connection takes it at each connect); the connection's
    // present link goes, so that its next one is of these.
    static_cast<void>(DefaultMySQLAPI());
    previous_ = MyAPIDirect;
    MyAPIDirect = api_.get();
    connection_->Close();
}

TScriptedDatabaseLinks::~TScriptedDatabaseLinks()
{
    serverDown = false;
    connection_->Close();
    MyAPIDirect = previous_;
}

void TScriptedDatabaseLinks::EndLinks()
{
    for (TLink* link : api_->open)
        link->End();
}

int TScriptedDatabaseLinks::Reached(std::string_view text) const
{
    return static_cast<int>(std::count_if(reached.begin(), reached.end(), [text](const std::string& statement) {
        return statement.find(text) != std::string::npos;
    }));
}
