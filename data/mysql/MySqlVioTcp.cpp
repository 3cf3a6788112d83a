// TCP transport: connect, time-outs and single transfers over the socket layer.
#include "data/mysql/MySqlVioTcp.h"

#include "data/mysql/MySqlException.h"
#include "platform/rtl/Exception.h"

TMySqlVioTcp::TMySqlVioTcp(AnsiString host, int port) : Host(std::move(host)), Port(port) {}

TMySqlVioTcp::~TMySqlVioTcp()
{
    // A transport dropped while open (a failed handshake, say) still frees its socket.
    if (Socket != INVALID_SOCKET)
        SocketClose(Socket);
}

void TMySqlVioTcp::SetTimeout(int seconds)
{
    if (seconds == Timeout)
        return;
    Timeout = seconds;
    if (Socket != INVALID_SOCKET)
        ApplyTimeout();
}

void TMySqlVioTcp::ApplyTimeout()
{
    const std::uint64_t milliseconds = Timeout > 0 ? static_cast<std::uint64_t>(Timeout) * 1000 : 0;
    if (SocketSetReceiveTimeout(Socket, milliseconds) != 0)
        RaiseLastOSError(WSAGetLastError());
}

int TMySqlVioTcp::ReadNoWait(std::uint8_t* bytes, int offset, int count)
{
    return readAhead_.Read(bytes + offset, count,
                           [this](std::uint8_t* dest, int size) { return SocketRecv(Socket, dest, size); });
}

int TMySqlVioTcp::WriteNoWait(const std::uint8_t* bytes, int offset, int count)
{
    const int sent = SocketSend(Socket, bytes + offset, count);
    return sent == SOCKET_ERROR ? 0 : sent;
}

int TMySqlVioTcp::Write(const std::uint8_t* bytes, int offset, int count)
{
    if (Socket == INVALID_SOCKET)
        return 0;
    return TMySqlVio::Write(bytes, offset, count);
}

bool TMySqlVioTcp::PeekEnded()
{
    return SocketPeek(Socket) != SOCKET_ERROR || WSAGetLastError() != WSAEWOULDBLOCK;
}

void TMySqlVioTcp::Connect()
{
    Assert(Socket == INVALID_SOCKET, "Connect called on an open socket; Close it first", "MySqlVioTcp");
    if (!WinSockStarted()) {
        const int started = WSAStartup(0x0101);
        if (started != 0)
            throw SocketException(GetError(CR_CONN_HOST_ERROR, Host, started), started);
    }
    if (Port == 0)
        Port = 3306;
    if (Host.empty())
        Host = "localhost";
    Socket = SocketOpenTcp();
    // No socket to be had: the number stays the one callers have always
    // seen here; the text says what happened.
    if (Socket == INVALID_SOCKET)
        throw SocketException(GetError(CR_SOCKET_CREATE_ERROR, WSAGetLastError()), CR_UNKNOWN_HOST);
    try {
        std::uint32_t address = 0;
        if (!SocketResolveIPv4(Host, address))
            throw SocketException(GetError(CR_UNKNOWN_HOST, Host, 0), CR_UNKNOWN_HOST);
        if (SocketConnect(Socket, address, static_cast<std::uint16_t>(Port)) != 0 &&
            WSAGetLastError() != WSAEWOULDBLOCK)
            throw SocketException(GetError(CR_CONN_HOST_ERROR, Host, WSAGetLastError()), CR_CONN_HOST_ERROR);
        fastsend();
        keepalive(true);
        // The time-out may have been set before there was a socket to apply it to.
        const int timeout = Timeout;
        Timeout = -1;
        SetTimeout(timeout);
        Connected = 1;
    } catch (...) {
        Connected = 0;
        SocketClose(Socket);
        Socket = INVALID_SOCKET;
        throw;
    }
}

void TMySqlVioTcp::Close()
{
    Assert(Socket != INVALID_SOCKET, "Close called on a socket that is not open", "MySqlVioTcp");
    SocketShutdown(Socket);
    SocketClose(Socket);
    Socket = INVALID_SOCKET;
    Connected = 0;
    readAhead_.Reset();
}

int TMySqlVioTcp::fastsend()
{
    // Windows refuses the zero-length IP_TOS probe that came first and so
    // always reached TCP_NODELAY; here the option is set directly.
    return SocketSetNoDelay(Socket, true) == 0 ? 0 : -1;
}

int TMySqlVioTcp::keepalive(bool on)
{
    return SocketSetKeepAlive(Socket, on);
}
