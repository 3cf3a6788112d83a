// TCP sockets for the MySQL transport: POSIX sockets under WinSock's contract.
//
// The transport above was designed for WinSock 1.1: calls answer
// SOCKET_ERROR on failure, WSAGetLastError tells why, and a start-up call runs
// once per process. Here the calls are POSIX ones with what Linux adds for a
// sound client: `send` never raises SIGPIPE (MSG_NOSIGNAL), every call is
// retried when a signal interrupts it (EINTR), and the receive time-out is a
// `struct timeval`. A receive that times out answers SOCKET_ERROR like any
// other failed receive, so the caller sees "no bytes" and gives up as it did.
// Addresses are IPv4 only, as the transport asks for nothing else.
#pragma once

#include <cstdint>
#include <string_view>

using TSocket = int;
inline constexpr TSocket INVALID_SOCKET = -1;
inline constexpr int SOCKET_ERROR = -1;
// WinSock's "would block": a connect that is still under way is not a failure.
inline constexpr int WSAEWOULDBLOCK = 10035;

// Start-up is a no-op on POSIX systems; the once-only flag is kept so the
// transport can still ask whether it ran. Always answers 0.
int WSAStartup(std::uint16_t version);
[[nodiscard]] bool WinSockStarted();
// The error number (errno) of this thread's last failed socket call.
[[nodiscard]] int WSAGetLastError();

// A blocking IPv4 stream socket, closed on exec; INVALID_SOCKET on failure.
[[nodiscard]] TSocket SocketOpenTcp();
// A dotted address as written, else the first IPv4 address the host name
// resolves to, in network byte order. False when the host is unknown.
[[nodiscard]] bool SocketResolveIPv4(std::string_view host, std::uint32_t& address);
// A blocking connect with no time-out of its own: 0 or SOCKET_ERROR.
int SocketConnect(TSocket socket, std::uint32_t address, std::uint16_t port);

// Bytes moved, 0 when the peer closed the connection (receive only), or
// SOCKET_ERROR on failure or receive time-out.
int SocketRecv(TSocket socket, void* buffer, int count);
int SocketSend(TSocket socket, const void* buffer, int count);
// Looks at the receive queue without waiting and without taking anything:
// the number of bytes waiting (at least 1), 0 when the peer has closed the
// connection and nothing is left to read, or SOCKET_ERROR, with
// WSAEWOULDBLOCK when nothing waits yet and otherwise the reason the
// connection failed (reset by the peer, say).
int SocketPeek(TSocket socket);

// Receive time-out in milliseconds (0 waits for ever): 0 or SOCKET_ERROR.
int SocketSetReceiveTimeout(TSocket socket, std::uint64_t milliseconds);
int SocketSetNoDelay(TSocket socket, bool on);
int SocketSetKeepAlive(TSocket socket, bool on);

// Shuts both directions down; then closes. 0 or SOCKET_ERROR.
int SocketShutdown(TSocket socket);
int SocketClose(TSocket socket);
