// The private server that tools/test starts is up and speaks the protocol.
#include "tests/support/TestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads the server's first packet: 3-byte length, sequence number, payload.
std::vector<uint8_t> ReadGreeting(int fd)
{
    // A ten-second receive timeout keeps a server that never speaks from hanging the test: recv
    // then fails, the function returns an empty vector, and ExpectGreeting reports no greeting.
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    uint8_t header[4];
    size_t got = 0;
    // recv may hand back fewer bytes than asked for, so the header and then the payload are each
    // read in a loop until complete; an error, a timeout or a closed link gives an empty result.
    while (got < sizeof header) {
        ssize_t n = recv(fd, header + got, sizeof header - got, 0);
        if (n <= 0)
            return {};
        got += static_cast<size_t>(n);
    }
    // The length is three little-endian bytes; header[3], the sequence number, is read but not
    // used. For example, bytes 5a 00 00 ask for a 90-byte payload.
    size_t length = header[0] | (header[1] << 8) | (header[2] << 16);
    std::vector<uint8_t> payload(length);
    got = 0;
    while (got < length) {
        ssize_t n = recv(fd, payload.data() + got, length - got, 0);
        if (n <= 0)
            return {};
        got += static_cast<size_t>(n);
    }
    return payload;
}

void ExpectGreeting(const std::vector<uint8_t>& payload)
{
    ASSERT_FALSE(payload.empty()) << "no greeting from the server";
    EXPECT_EQ(payload[0], 10) << "protocol version";
    // The version text follows the protocol byte and ends at its NUL, where this constructor
    // stops.
    std::string version(reinterpret_cast<const char*>(payload.data() + 1));
    EXPECT_NE(version.find("MariaDB"), std::string::npos) << version;
}

}  // namespace

TEST(TestServer, GreetsOverTcp)
{
    MG_REQUIRE_TEST_SERVER(server);
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server.port));
    ASSERT_EQ(inet_pton(AF_INET, server.host.c_str(), &address.sin_addr), 1) << server.host;
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    ExpectGreeting(ReadGreeting(fd));
    close(fd);
}

TEST(TestServer, GreetsOverItsSocket)
{
    MG_REQUIRE_TEST_SERVER(server);
    ASSERT_FALSE(server.socket.empty());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating NUL, which the memcpy below copies along
    // (size() + 1).
    ASSERT_LT(server.socket.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, server.socket.c_str(), server.socket.size() + 1);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    ExpectGreeting(ReadGreeting(fd));
    close(fd);
}
