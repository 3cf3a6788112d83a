/*
 * Tests for the TCP MySQL transport against a loopback listener. Connect sets TCP_NODELAY and a
 * receive timeout taken from GetTimeout, which is 30 seconds by default. Read and Write move bytes
 * at an offset in the caller's buffer, and Close resets Socket and Connected. Further tests cover
 * error codes 2003 and 2005 with their messages, the defaults for an empty host and port, the
 * assertions raised by a second Connect or Close, and PeerClosed. ReceiveTimeoutOf reads
 * SO_RCVTIMEO back from the socket to see what the transport applied.
 */
#include "data/mysql/MySqlVioTcp.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"
#include "tests/platform/net/LoopbackListener.h"

#include <gtest/gtest.h>

#include <netinet/tcp.h>
#include <poll.h>
#include <sys/time.h>

namespace {

// Reads back the socket's SO_RCVTIMEO; a failing getsockopt is recorded as a test failure, and a
// zeroed timeval is returned.
timeval ReceiveTimeoutOf(TSocket socket)
{
    timeval timeout{};
    socklen_t size = sizeof timeout;
    EXPECT_EQ(::getsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, &size), 0);
    return timeout;
}

}  // namespace

TEST(TMySqlVioTcp, ConnectsAndSetsTheSocketUpForTheProtocol)
{
    LoopbackListener listener;
    TMySqlVioTcp vio("127.0.0.1", listener.Port());
    EXPECT_EQ(vio.GetTimeout(), 30);
    vio.Connect();
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    EXPECT_EQ(vio.Connected, 1);
    EXPECT_NE(vio.Socket, INVALID_SOCKET);
    EXPECT_EQ(ReceiveTimeoutOf(vio.Socket).tv_sec, 30);
    int noDelay = 0;
    socklen_t size = sizeof noDelay;
    ASSERT_EQ(::getsockopt(vio.Socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
    EXPECT_EQ(noDelay, 1);

    const std::uint8_t hello[] = {'h', 'e', 'l', 'l', 'o'};
    // Offset 1 and count 4 send "ello", skipping the first byte of the buffer.
    EXPECT_EQ(vio.Write(hello, 1, 4), 4);
    char received[8] = {};
    EXPECT_EQ(::recv(peer, received, sizeof received, 0), 4);
    EXPECT_EQ(std::string(received, 4), "ello");

    ASSERT_EQ(::send(peer, "abcdef", 6, 0), 6);
    std::uint8_t in[8] = {};
    // Two reads, at offsets 0 and 2, together fill the six bytes in order.
    EXPECT_EQ(vio.Read(in, 0, 2), 2);
    EXPECT_EQ(vio.Read(in, 2, 4), 4);
    EXPECT_EQ(std::string(in, in + 6), "abcdef");

    vio.Close();
    EXPECT_EQ(vio.Socket, INVALID_SOCKET);
    EXPECT_EQ(vio.Connected, 0);
    ::close(peer);
}

// SetTimeout before Connect has no socket to act on, so Connect applies the stored 7 seconds.
// After that, every change reaches the socket at once, a large value and zero included.
TEST(TMySqlVioTcp, ATimeOutSetBeforeConnectIsAppliedAtTheEndOfConnect)
{
    LoopbackListener listener;
    TMySqlVioTcp vio("127.0.0.1", listener.Port());
    vio.SetTimeout(7);
    EXPECT_EQ(vio.Socket, INVALID_SOCKET);
    vio.Connect();
    EXPECT_EQ(ReceiveTimeoutOf(vio.Socket).tv_sec, 7);
    vio.SetTimeout(31536000);
    EXPECT_EQ(ReceiveTimeoutOf(vio.Socket).tv_sec, 31536000);
    vio.SetTimeout(0);
    EXPECT_EQ(ReceiveTimeoutOf(vio.Socket).tv_sec, 0);
    vio.Close();
}

// SetTimeout compares the new value with the stored one, not with the socket. Asking for the
// current 30 therefore skips the socket call, and the 5000 ms set directly (5 seconds) stays.
TEST(TMySqlVioTcp, SettingTheCurrentTimeOutAgainDoesNothing)
{
    LoopbackListener listener;
    TMySqlVioTcp vio("127.0.0.1", listener.Port());
    vio.Connect();
    // Changed behind the transport's back: an unchanged SetTimeout leaves it.
    ASSERT_EQ(SocketSetReceiveTimeout(vio.Socket, 5000), 0);
    vio.SetTimeout(30);
    EXPECT_EQ(ReceiveTimeoutOf(vio.Socket).tv_sec, 5);
    vio.Close();
}

// With a 20 ms receive timeout and only 3 of the 8 bytes sent, Read pauses once for 10 ms on the
// manual clock and returns the 3 bytes.
TEST(TMySqlVioTcp, AReceiveThatTimesOutReturnsShortAfterOnePause)
{
    ManualClock clock;
    ScopedClock use(clock);
    LoopbackListener listener;
    TMySqlVioTcp vio("127.0.0.1", listener.Port());
    vio.Connect();
    const int peer = listener.Accept();
    ASSERT_EQ(SocketSetReceiveTimeout(vio.Socket, 20), 0);
    ASSERT_EQ(::send(peer, "abc", 3, 0), 3);
    std::uint8_t in[8] = {};
    EXPECT_EQ(vio.Read(in, 0, 8), 3);
    EXPECT_EQ(clock.SleptMillis(), 10u);
    vio.Close();
    ::close(peer);
}

// A port taken from a listener that was then destroyed has nothing listening, so the connect is
// refused. The message carries the host and the system error number in parentheses.
TEST(TMySqlVioTcp, ARefusedPortRaisesSocketException2003)
{
    std::uint16_t port;
    {
        LoopbackListener listener;
        port = listener.Port();
    }
    TMySqlVioTcp vio("127.0.0.1", port);
    try {
        vio.Connect();
        FAIL() << "connected";
    } catch (const SocketException& e) {
        EXPECT_EQ(e.ErrorCode(), 2003);
        // The text a user is shown when the database cannot be reached.
        EXPECT_EQ(e.Message(), "Can't connect to MySQL server on '127.0.0.1' (111)");
    }
    // A failed Connect leaves no socket behind and Connected at 0.
    EXPECT_EQ(vio.Socket, INVALID_SOCKET);
    EXPECT_EQ(vio.Connected, 0);
}

// A name that cannot be resolved raises 2005, with 0 in parentheses.
TEST(TMySqlVioTcp, AnUnknownHostRaisesSocketException2005)
{
    TMySqlVioTcp vio("no-such-host.invalid", 3306);
    try {
        vio.Connect();
        FAIL() << "connected";
    } catch (const SocketException& e) {
        EXPECT_EQ(e.ErrorCode(), 2005);
        EXPECT_EQ(e.Message(), "Unknown MySQL Server Host 'no-such-host.invalid' (0)");
    }
    EXPECT_EQ(vio.Socket, INVALID_SOCKET);
}

// The empty host becomes localhost and port 0 becomes 3306 even when Connect then fails, which is
// why the checks sit outside the try.
TEST(TMySqlVioTcp, EmptyHostAndPortTakeTheDefaults)
{
    TMySqlVioTcp vio("", 0);
    try {
        vio.Connect();
        vio.Close();
    } catch (const SocketException&) {
        // Nothing listens on 3306 here; the defaults were still filled in.
    }
    EXPECT_EQ(vio.Host, "localhost");
    EXPECT_EQ(vio.Port, 3306);
}

// Closing with no connection raises an assertion tagged with the unit name MySqlVioTcp rather than
// doing nothing.
TEST(TMySqlVioTcp, ClosingAClosedTransportIsAnAssertion)
{
    TMySqlVioTcp vio("127.0.0.1", 1);
    try {
        vio.Close();
        FAIL() << "closed";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Unit(), "MySqlVioTcp");
    }
}

TEST(TMySqlVioTcp, ConnectingAnOpenTransportIsAnAssertion)
{
    LoopbackListener listener;
    TMySqlVioTcp vio("127.0.0.1", listener.Port());
    vio.Connect();
    EXPECT_THROW(vio.Connect(), EAssertionFailed);
    vio.Close();
}

// With no socket, Write and ReadNoWait return 0 instead of raising.
TEST(TMySqlVioTcp, WritingWithoutASocketMovesNothing)
{
    TMySqlVioTcp vio("127.0.0.1", 1);
    const std::uint8_t byte = 1;
    EXPECT_EQ(vio.Write(&byte, 0, 1), 0);
    std::uint8_t in = 0;
    EXPECT_EQ(vio.ReadNoWait(&in, 0, 1), 0);
}

// PeerClosed follows the same rules here as for the pipe transport: waiting bytes, read-ahead
// bytes or end of stream make it true.
TEST(TMySqlVioTcp, PeerClosedSeesBytesWaitingReadAheadOrNotAndTheEndOfTheStream)
{
    LoopbackListener listener;
    TMySqlVioTcp vio("127.0.0.1", listener.Port());
    EXPECT_FALSE(vio.PeerClosed());
    vio.Connect();
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    EXPECT_FALSE(vio.PeerClosed());
    // Bytes nobody asked for: an error packet a server sends as it ends the link.
    ASSERT_EQ(::send(peer, "abc", 3, 0), 3);
    std::uint8_t in[3] = {};
    ASSERT_EQ(vio.Read(in, 0, 1), 1);
    EXPECT_TRUE(vio.PeerClosed());  // read ahead
    ASSERT_EQ(vio.Read(in, 1, 2), 2);
    EXPECT_FALSE(vio.PeerClosed());
    ::close(peer);
    // The end of the stream arrives; a read would see it, and so does the look.
    pollfd waiting{vio.Socket, POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 20000), 1);
    EXPECT_TRUE(vio.PeerClosed());
    EXPECT_TRUE(vio.PeerClosed());
    vio.Close();
    EXPECT_FALSE(vio.PeerClosed());
}
