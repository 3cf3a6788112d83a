// The transport seam of the MySQL protocol: an object that moves raw bytes.
//
// `TMySqlVio` is the abstract transport. Its two blocking loops, `Read` and
// `Write`, are what the packet layer calls; a concrete transport supplies the
// single-call operations underneath (`ReadNoWait`, `WriteNoWait`) and its own
// connect, close and time-out. A short answer from either loop is not an
// error here: it means the connection failed or timed out, and the packet
// layer turns it into "Lost connection" (2013). Tests drive the whole client
// through a scripted transport of their own.
#pragma once

#include "platform/rtl/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class TMySqlReadAhead;

class TMySqlVio : public TObject {
public:
    // Seconds a receive may wait; 0 waits for ever.
    virtual int GetTimeout() = 0;
    virtual void SetTimeout(int seconds) = 0;
    // One transfer of at most `count` bytes at `bytes + offset`; the number
    // moved, 0 on failure, time-out or end of stream.
    virtual int ReadNoWait(std::uint8_t* bytes, int offset, int count) = 0;
    virtual int WriteNoWait(const std::uint8_t* bytes, int offset, int count) = 0;
    virtual void Connect() = 0;
    virtual void Close() = 0;
    // Whether Close has something to close. A transport whose connect failed
    // is still owned by the net, which must not close it again.
    [[nodiscard]] virtual bool IsOpen() const { return true; }
    // The read-ahead buffer whose unread bytes the packet layer may take in
    // place, as `Read` would hand them out; nullptr when every read goes to
    // the transport. It lives as long as the transport.
    [[nodiscard]] virtual TMySqlReadAhead* ReadAhead() { return nullptr; }
    // Looks, without waiting, whether the other side has ended the link:
    // the end of the stream, a failed link, or bytes waiting (read ahead or
    // not), which between two commands can only be what a server sends as
    // it ends a link, the error packet of a killed connection or of a
    // shutdown. Asked only when no byte is due. False when nothing says so,
    // on a transport that is not open, and always for a transport that
    // cannot look, which then goes on as before. Here: bytes read ahead,
    // else PeekEnded.
    [[nodiscard]] virtual bool PeerClosed();
    // A transport of the same kind to the same place, not connected, for a
    // link made anew; nullptr (the default) when the session makes its own
    // from its settings, as it does for TCP and pipes.
    [[nodiscard]] virtual std::unique_ptr<TMySqlVio> Another() const { return nullptr; }

    // Reads until `count` bytes arrived or a transfer gives none; answers the
    // total. A transfer giving none while bytes are missing costs one 10 ms
    // pause before the loop gives up.
    virtual int Read(std::uint8_t* bytes, int offset, int count);
    // Writes until `count` bytes left or three transfers (over the whole
    // call) moved nothing; each failure but the last is followed by a 10 ms
    // pause. Answers the total; `count` below 1 writes nothing.
    virtual int Write(const std::uint8_t* bytes, int offset, int count);

protected:
    // The transport's own look at the open link for PeerClosed, with
    // nothing read ahead: the end of the stream, a failure or bytes
    // waiting. False (the default) for a transport that cannot look.
    [[nodiscard]] virtual bool PeekEnded() { return false; }
};

// Read-ahead for stream transports. The packet layer reads every packet as a
// 4-byte header and then its body; served straight from the socket that
// would be two system calls per row. This keeps whatever one receive brought
// beyond the request and serves later reads from it, so a stream of small
// packets costs one call per buffer-full. Requests at least as large as the
// buffer bypass it. It changes no result: a read still answers what is
// available now, and 0 when the receive fails or times out.
class TMySqlReadAhead {
public:
    static constexpr int Capacity = 64 * 1024;
    // `receive(dest, count)` is one receive call: bytes, or 0 / negative on failure.
    using Receive = std::function<int(std::uint8_t* dest, int count)>;

    int Read(std::uint8_t* dest, int count, const Receive& receive);
    // The bytes received and not read yet; `Skip` marks the first `count` of
    // them read, as a `Read` of that many would.
    [[nodiscard]] std::span<const std::uint8_t> Unread() const
    {
        return {buffer_.get() + start_, static_cast<std::size_t>(end_ - start_)};
    }
    void Skip(int count)
    {
        start_ += count;
        if (start_ == end_)
            start_ = end_ = 0;
    }
    // Forgets buffered bytes (the connection closed).
    void Reset() { start_ = end_ = 0; }
    [[nodiscard]] int Buffered() const { return end_ - start_; }

private:
    std::unique_ptr<std::uint8_t[]> buffer_;
    int start_ = 0;
    int end_ = 0;
};
