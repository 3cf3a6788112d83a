// The named-pipe transport of the MySQL protocol.
//
// Opens "\\host\pipe\name" through the platform's pipe calls (on this system
// a local pipe is the server's Unix-domain socket; see platform/net). A busy
// pipe is waited for and retried up to 100 times. The time-out is only
// stored: pipes get no receive time-out.
#pragma once

#include "data/mysql/MySqlVio.h"
#include "platform/net/NamedPipe.h"
#include "platform/rtl/Strings.h"

class TMySqlVioPipe : public TMySqlVio {
public:
    // The most bytes one WriteFile call is given.
    static constexpr int MaxWriteChunk = 65535;
    static constexpr int MaxBusyAttempts = 100;

    TMySqlVioPipe(AnsiString host, int port, AnsiString pipeName);
    ~TMySqlVioPipe() override;

    int GetTimeout() override { return Timeout; }
    void SetTimeout(int seconds) override { Timeout = seconds; }
    int ReadNoWait(std::uint8_t* bytes, int offset, int count) override;
    int WriteNoWait(const std::uint8_t* bytes, int offset, int count) override;
    void Connect() override;
    void Close() override;
    [[nodiscard]] bool IsOpen() const override { return Handle != INVALID_PIPE_HANDLE; }
    [[nodiscard]] TMySqlReadAhead* ReadAhead() override { return &readAhead_; }

    // "\\" + host + "\pipe\" + name, as Connect opens it.
    [[nodiscard]] AnsiString PipePath() const;

    TPipeHandle Handle = INVALID_PIPE_HANDLE;
    AnsiString Host;
    int Port;
    AnsiString PipeName;
    int Timeout = 0;

protected:
    // A peek at the pipe (PeerClosed asks only with nothing read ahead, and
    // never of a closed handle).
    [[nodiscard]] bool PeekEnded() override;

private:
    [[noreturn]] void RaisePipeError(int code, unsigned systemError) const;

    TMySqlReadAhead readAhead_;
};
