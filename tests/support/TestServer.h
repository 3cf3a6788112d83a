// Where the private MariaDB server of the test run listens.
//
// tools/test starts the server and passes its address through the
// environment. A test that needs it begins with MG_REQUIRE_TEST_SERVER():
// run by hand without a server it is skipped; under CI a missing server is a
// failure, so a broken start can never pass for a green run.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

struct TestServer {
    std::string host;
    int port = 0;
    std::string socket;
    std::string user;
    std::string password;
};

// The server named by MG_TEST_DB_HOST, _PORT, _SOCKET, _USER and _PASSWORD,
// or nothing when they are not set.
std::optional<TestServer> FindTestServer();
bool RunningUnderCI();
// A loopback port on which nothing listens (it was free a moment ago): a
// connection there is refused, as by a halted server.
int DeadPort();

#define MG_REQUIRE_TEST_SERVER(server)                                                                                 \
    std::optional<TestServer> server##_found = FindTestServer();                                                       \
    if (!server##_found) {                                                                                             \
        if (RunningUnderCI())                                                                                          \
            FAIL() << "no test server under CI: MG_TEST_DB_* are unset";                                               \
        GTEST_SKIP() << "skipped: no test server";                                                                     \
    }                                                                                                                  \
    const TestServer& server = *server##_found
