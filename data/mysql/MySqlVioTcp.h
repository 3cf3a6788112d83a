// The TCP/IP transport of the MySQL protocol.
//
// Connects with a blocking connect (there is no connect time-out; the
// session's time-out limits receives only), switches Nagle's delay off and
// keep-alive on, and applies the receive time-out to the socket whenever it
// changes. Failures to connect raise `SocketException` with the client error
// number (2003, 2005) and that error's text with the host and the system's
// error number filled in, the text a user is shown; they are deliberately not
// MySQL errors, so the client API lets them through to its caller.
#pragma once

#include "data/mysql/MySqlVio.h"
#include "platform/net/Socket.h"
#include "platform/rtl/Strings.h"

class TMySqlVioTcp : public TMySqlVio {
public:
    TMySqlVioTcp(AnsiString host, int port);
    ~TMySqlVioTcp() override;

    int GetTimeout() override { return Timeout; }
    // Stores a changed value; on an open socket it becomes the receive time-out.
    void SetTimeout(int seconds) override;
    int ReadNoWait(std::uint8_t* bytes, int offset, int count) override;
    int WriteNoWait(const std::uint8_t* bytes, int offset, int count) override;
    void Connect() override;
    // The socket must be open.
    void Close() override;
    [[nodiscard]] bool IsOpen() const override { return Socket != INVALID_SOCKET; }
    [[nodiscard]] TMySqlReadAhead* ReadAhead() override { return &readAhead_; }
    int Write(const std::uint8_t* bytes, int offset, int count) override;

    // TCP_NODELAY on: 0, or -1 when the option cannot be set.
    int fastsend();
    int keepalive(bool on);

    AnsiString Host;
    int Port;
    int Timeout = 30;
    TSocket Socket = INVALID_SOCKET;
    int Connected = 0;

protected:
    // A peek at the socket (PeerClosed asks only with nothing read ahead,
    // and never of a closed socket, whose writes already fail).
    [[nodiscard]] bool PeekEnded() override;

private:
    void ApplyTimeout();

    TMySqlReadAhead readAhead_;
};
