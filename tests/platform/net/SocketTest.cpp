/*
 * Checks the socket layer's Winsock-style calls over real loopback TCP: start-up, name resolution,
 * connecting, sending, receiving, time-outs, options and peeking. Connection pairs a client opened
 * through the layer with a raw server socket accepted from a LoopbackListener, so each side can be
 * driven or closed on its own. Failing calls answer SOCKET_ERROR and leave the errno value in
 * WSAGetLastError(), which the tests compare with errno constants.
 */
#include "platform/net/Socket.h"

#include "tests/platform/net/LoopbackListener.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <string>

namespace {

// Resolves through the layer itself and fails the running test if that does not work. The address
// is in network byte order, as the resolve test's comparison with htonl shows.
std::uint32_t Loopback()
{
    std::uint32_t address = 0;
    EXPECT_TRUE(SocketResolveIPv4("127.0.0.1", address));
    return address;
}

// A connected pair: the client through the layer, the server side accepted raw.
struct Connection {
    // Declared first, so it is listening with a known port before client connects in the
    // constructor, and it is destroyed after the destructor body has closed both ends.
    LoopbackListener listener;
    TSocket client = SocketOpenTcp();
    // Stays -1 until a connection is accepted. Tests that close the server themselves set it back
    // to -1, so the destructor does not close the descriptor a second time.
    int server = -1;

    Connection()
    {
        EXPECT_EQ(SocketConnect(client, Loopback(), listener.Port()), 0);
        server = listener.Accept();
    }
    ~Connection()
    {
        if (client != INVALID_SOCKET)
            SocketClose(client);
        if (server >= 0)
            ::close(server);
    }
};

}  // namespace

TEST(Socket, StartUpRunsOnceAndAlwaysSucceeds)
{
    EXPECT_EQ(WSAStartup(0x0101), 0);
    EXPECT_TRUE(WinSockStarted());
    // A second start-up also answers 0.
    EXPECT_EQ(WSAStartup(0x0101), 0);
}

TEST(Socket, ResolvesDottedAddressesAndLocalhost)
{
    std::uint32_t address = 0;
    ASSERT_TRUE(SocketResolveIPv4("127.0.0.1", address));
    EXPECT_EQ(address, htonl(INADDR_LOOPBACK));
    address = 0;
    ASSERT_TRUE(SocketResolveIPv4("localhost", address));
    EXPECT_EQ(address, htonl(INADDR_LOOPBACK));
}

TEST(Socket, AnUnknownHostIsNotResolved)
{
    std::uint32_t address = 0;
    // The .invalid top-level domain is reserved and never resolves, so the call must answer false.
    EXPECT_FALSE(SocketResolveIPv4("no-such-host.invalid", address));
}

TEST(Socket, SendsAndReceivesOverALoopbackConnection)
{
    Connection connection;
    ASSERT_GE(connection.server, 0);
    EXPECT_EQ(SocketSend(connection.client, "ping", 4), 4);
    char received[8] = {};
    ASSERT_EQ(::recv(connection.server, received, sizeof received, 0), 4);
    EXPECT_EQ(std::string(received, 4), "ping");

    ASSERT_EQ(::send(connection.server, "pong!", 5, 0), 5);
    char answer[8] = {};
    EXPECT_EQ(SocketRecv(connection.client, answer, sizeof answer), 5);
    EXPECT_EQ(std::string(answer, 5), "pong!");
}

TEST(Socket, AReceiveTimeOutAnswersSocketError)
{
    Connection connection;
    // A 20 ms receive time-out with nothing sent makes the receive run out instead of blocking the
    // test.
    ASSERT_EQ(SocketSetReceiveTimeout(connection.client, 20), 0);
    char buffer[4];
    EXPECT_EQ(SocketRecv(connection.client, buffer, sizeof buffer), SOCKET_ERROR);
    EXPECT_TRUE(WSAGetLastError() == EAGAIN || WSAGetLastError() == EWOULDBLOCK);
}

TEST(Socket, AClosedPeerGivesZeroBytes)
{
    Connection connection;
    ::close(connection.server);
    connection.server = -1;
    char buffer[4];
    // An orderly close by the peer reads as 0 bytes, not as an error.
    EXPECT_EQ(SocketRecv(connection.client, buffer, sizeof buffer), 0);
}

TEST(Socket, SendingToAClosedPeerFailsWithoutRaisingSigpipe)
{
    Connection connection;
    ::close(connection.server);
    connection.server = -1;
    const std::string block(65536, 'x');
    int result = 0;
    // The first sends may still be buffered; a broken pipe shows within a few.
    for (int i = 0; i < 100 && result != SOCKET_ERROR; ++i)
        result = SocketSend(connection.client, block.data(), static_cast<int>(block.size()));
    // The layer has to return the broken-pipe error rather than let SIGPIPE end the process.
    // Either EPIPE or ECONNRESET may show, depending on how far the peer's reset got.
    EXPECT_EQ(result, SOCKET_ERROR);
    EXPECT_TRUE(WSAGetLastError() == EPIPE || WSAGetLastError() == ECONNRESET);
}

TEST(Socket, ConnectingToAClosedPortIsRefused)
{
    std::uint16_t port;
    {
        LoopbackListener listener;
        port = listener.Port();
    }
    TSocket socket = SocketOpenTcp();
    ASSERT_NE(socket, INVALID_SOCKET);
    // The listener's scope has closed, so nothing listens on that port any more and the connection
    // is refused.
    EXPECT_EQ(SocketConnect(socket, Loopback(), port), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), ECONNREFUSED);
    SocketClose(socket);
}

TEST(Socket, OptionsCanBeSetOnAnOpenSocket)
{
    Connection connection;
    EXPECT_EQ(SocketSetNoDelay(connection.client, true), 0);
    EXPECT_EQ(SocketSetKeepAlive(connection.client, true), 0);
    int value = 0;
    socklen_t size = sizeof value;
    ASSERT_EQ(::getsockopt(connection.client, SOL_SOCKET, SO_KEEPALIVE, &value, &size), 0);
    EXPECT_EQ(value, 1);
    // A shutdown of a connected socket answers 0.
    EXPECT_EQ(SocketShutdown(connection.client), 0);
}

TEST(Socket, CallsOnAnInvalidSocketFail)
{
    char buffer[1];
    EXPECT_EQ(SocketRecv(INVALID_SOCKET, buffer, 1), SOCKET_ERROR);
    // The invalid socket reaches the system as a bad descriptor, giving EBADF.
    EXPECT_EQ(WSAGetLastError(), EBADF);
    EXPECT_EQ(SocketSend(INVALID_SOCKET, buffer, 1), SOCKET_ERROR);
    EXPECT_EQ(SocketSetReceiveTimeout(INVALID_SOCKET, 1000), SOCKET_ERROR);
}

namespace {

// Waits (with a bound that only a hang reaches) until the socket has
// something to say: bytes, the end of the stream or a reset.
bool Readable(int socket)
{
    pollfd waiting{socket, POLLIN, 0};
    // The 20000 ms bound is only reached if the expected event never comes.
    return ::poll(&waiting, 1, 20000) == 1;
}

}  // namespace

TEST(Socket, APeekSeesWaitingBytesTheEndAndAResetWithoutTakingOrWaiting)
{
    Connection c;
    // With nothing waiting, a peek answers at once with SOCKET_ERROR and WSAEWOULDBLOCK instead of
    // blocking.
    EXPECT_EQ(SocketPeek(c.client), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    ASSERT_EQ(::send(c.server, "abc", 3, 0), 3);
    // The wait makes sure the three bytes have arrived, since a peek does not wait for them.
    ASSERT_TRUE(Readable(c.client));
    // The peek reports 3 but takes nothing, so the receive below still gets all three bytes.
    EXPECT_EQ(SocketPeek(c.client), 3);
    char in[4] = {};
    EXPECT_EQ(SocketRecv(c.client, in, sizeof in), 3);
    EXPECT_EQ(std::string(in, 3), "abc");
    EXPECT_EQ(SocketPeek(c.client), SOCKET_ERROR);
    ::close(c.server);
    c.server = -1;
    ASSERT_TRUE(Readable(c.client));
    // An orderly end of stream peeks as 0, the same as a receive would.
    EXPECT_EQ(SocketPeek(c.client), 0);

    // A peer that resets the connection (closing with a zero linger time).
    Connection reset;
    // Turning linger on with a zero time makes close send a reset instead of an orderly end.
    const linger abort{1, 0};
    ASSERT_EQ(::setsockopt(reset.server, SOL_SOCKET, SO_LINGER, &abort, sizeof abort), 0);
    ::close(reset.server);
    reset.server = -1;
    ASSERT_TRUE(Readable(reset.client));
    EXPECT_EQ(SocketPeek(reset.client), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), ECONNRESET);
}
