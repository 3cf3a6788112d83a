// POSIX implementation of the transport's socket calls.
#include "platform/net/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace {

// Only WSAStartup sets this flag, and nothing clears it.
std::atomic<bool> started{false};
// thread_local, so each thread sees only its own last failure, as WinSock's per-thread error does.
thread_local int lastSocketError = 0;

// Records errno as the thread's socket error and answers SOCKET_ERROR.
int Failed()
{
    // errno is copied at once, before any later call can overwrite it.
    lastSocketError = errno;
    return SOCKET_ERROR;
}

int SetIntOption(TSocket socket, int level, int option, int value)
{
    if (::setsockopt(socket, level, option, &value, sizeof value) != 0)
        return Failed();
    return 0;
}

}  // namespace

int WSAStartup(std::uint16_t /*version*/)
{
    started = true;
    return 0;
}

bool WinSockStarted()
{
    return started;
}

int WSAGetLastError()
{
    return lastSocketError;
}

TSocket SocketOpenTcp()
{
    // The failure is recorded directly here because this call returns INVALID_SOCKET rather than
    // SOCKET_ERROR.
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        lastSocketError = errno;
        return INVALID_SOCKET;
    }
    return socket;
}

bool SocketResolveIPv4(std::string_view host, std::uint32_t& address)
{
    const std::string name(host);
    in_addr parsed{};
    // A numeric address is taken as written without a name lookup. s_addr is already in network
    // byte order.
    if (::inet_pton(AF_INET, name.c_str(), &parsed) == 1) {
        address = parsed.s_addr;
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Hints restrict results to AF_INET, so the first ai_addr can be read as a sockaddr_in.
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return true;
}

int SocketConnect(TSocket socket, std::uint32_t address, std::uint16_t port)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = address;
    // The port goes to network byte order. For example, 3306 (0x0CEA) is stored as the bytes 0x0C,
    // 0xEA.
    target.sin_port = htons(port);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0)
        return 0;
    if (errno != EINTR)
        return Failed();
    // An interrupted connect goes on in the background; wait for its outcome.
    pollfd waiting{socket, POLLOUT, 0};
    int ready;
    do {
        ready = ::poll(&waiting, 1, -1);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return Failed();
    int error = 0;
    socklen_t size = sizeof error;
    // Once the socket is writable, SO_ERROR holds the background connect's outcome. It is copied
    // into errno so that Failed records it.
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return Failed();
    if (error != 0) {
        errno = error;
        return Failed();
    }
    return 0;
}

int SocketRecv(TSocket socket, void* buffer, int count)
{
    ssize_t received;
    do {
        received = ::recv(socket, buffer, static_cast<std::size_t>(count), 0);
    } while (received < 0 && errno == EINTR);
    // A receive time-out arrives here as a failure (EAGAIN), so the caller sees SOCKET_ERROR and
    // not 0.
    if (received < 0)
        return Failed();
    return static_cast<int>(received);
}

int SocketSend(TSocket socket, const void* buffer, int count)
{
    ssize_t sent;
    do {
        sent = ::send(socket, buffer, static_cast<std::size_t>(count), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0)
        return Failed();
    return static_cast<int>(sent);
}

int SocketPeek(TSocket socket)
{
    std::uint8_t byte = 0;
    ssize_t received;
    do {
        // One byte is peeked without blocking and without being consumed, to tell data, end of
        // stream and nothing-yet apart.
        received = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    } while (received < 0 && errno == EINTR);
    if (received == 0)
        return 0;
    if (received < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            lastSocketError = WSAEWOULDBLOCK;
            return SOCKET_ERROR;
        }
        return Failed();
    }
    int waiting = 0;
    // FIONREAD gives the full count waiting. If it fails or reports under 1, the peeked byte
    // proves at least 1.
    if (::ioctl(socket, FIONREAD, &waiting) != 0 || waiting < 1)
        waiting = 1;
    return waiting;
}

int SocketSetReceiveTimeout(TSocket socket, std::uint64_t milliseconds)
{
    timeval timeout{};
    // Worked example: 2500 ms becomes tv_sec 2 and tv_usec 500000. A value of 0 leaves a zero
    // timeval, which disables the time-out.
    timeout.tv_sec = static_cast<time_t>(milliseconds / 1000);
    timeout.tv_usec = static_cast<suseconds_t>((milliseconds % 1000) * 1000);
    if (::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0)
        return Failed();
    return 0;
}

int SocketSetNoDelay(TSocket socket, bool on)
{
    return SetIntOption(socket, IPPROTO_TCP, TCP_NODELAY, on ? 1 : 0);
}

int SocketSetKeepAlive(TSocket socket, bool on)
{
    return SetIntOption(socket, SOL_SOCKET, SO_KEEPALIVE, on ? 1 : 0);
}

int SocketShutdown(TSocket socket)
{
    // SHUT_RDWR ends both directions. The descriptor still has to be closed with SocketClose.
    if (::shutdown(socket, SHUT_RDWR) != 0)
        return Failed();
    return 0;
}

int SocketClose(TSocket socket)
{
    // close() is not retried on EINTR: on Linux the descriptor is gone either way.
    if (::close(socket) != 0)
        return Failed();
    return 0;
}
