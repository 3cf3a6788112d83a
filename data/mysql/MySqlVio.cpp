// The blocking read and write loops shared by every transport.
#include "data/mysql/MySqlVio.h"

#include "platform/rtl/Clock.h"

#include <algorithm>
#include <cstring>

int TMySqlVio::Read(std::uint8_t* bytes, int offset, int count)
{
    int total = 0;
    while (total < count) {
        // With 10 bytes asked, a transfer of 6 followed by one of 0 pauses 10 ms and answers 6.
        const int n = ReadNoWait(bytes, offset, count - total);
        if (n <= 0) {
            // The receive failed or timed out; one short pause lets a caller
            // that retries at once not spin on a dead connection.
            Sleep(10);
            break;
        }
        total += n;
        offset += n;
    }
    return total;
}

int TMySqlVio::Write(const std::uint8_t* bytes, int offset, int count)
{
    if (count < 1)
        return 0;
    int total = 0;
    int failures = 0;
    while (total < count) {
        const int n = WriteNoWait(bytes, offset, count - total);
        if (n > 0) {
            total += n;
            offset += n;
            continue;
        }
        // Failures are counted over the whole call and not reset after progress: 0, 5, 0, 0 gives
        // up at the third failure.
        if (++failures >= 3)
            break;
        Sleep(10);
    }
    return total;
}

bool TMySqlVio::PeerClosed()
{
    if (!IsOpen())
        return false;
    // Bytes already read ahead while no reply is due mean that the server has spoken, so the link
    // counts as ended without a look at the transport.
    if (const TMySqlReadAhead* ahead = ReadAhead(); ahead != nullptr && ahead->Buffered() > 0)
        return true;
    return PeekEnded();
}

int TMySqlReadAhead::Read(std::uint8_t* dest, int count, const Receive& receive)
{
    if (count <= 0)
        return 0;
    if (start_ == end_) {
        // A request at least as large as the buffer goes straight to the transport; a negative
        // receive result becomes 0.
        if (count >= Capacity)
            return std::max(receive(dest, count), 0);
        if (!buffer_)
            buffer_ = std::make_unique<std::uint8_t[]>(Capacity);
        // One receive fills what it can. A 4-byte read that brings in 100 bytes answers 4 and
        // keeps 96 for later reads.
        const int received = receive(buffer_.get(), Capacity);
        if (received <= 0)
            return 0;
        start_ = 0;
        end_ = received;
    }
    const int taken = std::min(count, end_ - start_);
    std::memcpy(dest, buffer_.get() + start_, static_cast<std::size_t>(taken));
    start_ += taken;
    // The indices return to 0 once the buffer is drained, so the next receive fills it from its
    // start.
    if (start_ == end_)
        start_ = end_ = 0;
    return taken;
}
