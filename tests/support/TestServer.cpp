/*
 * Reads the test database server's address from the MG_TEST_DB_* variables, tells whether CI is
 * running, and finds a free loopback port.
 */
#include "tests/support/TestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {
// An unset variable reads as an empty string, so callers never see null.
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
    // A port that atoi cannot parse gives 0 and means no server; socket and password may stay
    // empty.
    if (server.host.empty() || server.port <= 0 || server.user.empty())
        return std::nullopt;
    return server;
}

bool RunningUnderCI()
{
    // Only the exact value "true" counts.
    return std::strcmp(Env("CI"), "true") == 0;
}

int DeadPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes the kernel pick a free port, which getsockname reads back; after close nothing
    // listens there, and any failure returns 0.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}
