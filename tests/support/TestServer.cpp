#include "tests/support/TestServer.h"

#include <cstdlib>
#include <cstring>

namespace {
const char* Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}
}  // namespace

std::optional<TestServer> FindTestServer()
{
    TestServer server;
    server.host = Env("MG_TEST_DB_HOST");
    server.port = std::atoi(Env("MG_TEST_DB_PORT"));
    server.socket = Env("MG_TEST_DB_SOCKET");
    server.user = Env("MG_TEST_DB_USER");
    server.password = Env("MG_TEST_DB_PASSWORD");
    if (server.host.empty() || server.port <= 0 || server.user.empty())
        return std::nullopt;
    return server;
}

bool RunningUnderCI()
{
    return std::strcmp(Env("CI"), "true") == 0;
}
