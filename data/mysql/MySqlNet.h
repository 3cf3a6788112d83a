// The packet layer of the MySQL protocol: framing, sequence numbers,
// multi-part packets, compression, error packets and typed reads and writes.
//
// Outgoing, a packet body is collected in one reusable buffer behind room
// for the 4-byte header; `Send` writes the header and hands the whole buffer
// to the transport in one write. A body larger than the buffer is written in
// one `WriteBytes` call, which sends the buffered head and then the caller's
// bytes directly, split into parts of at most 0xFFFFFF bytes; a body that is
// an exact multiple of that is ended by an empty packet.
//
// Incoming, `Receive` reads one packet (joining parts) into the same buffer,
// body only, position 0; a server error packet raises its EMySqlException.
// A packet already in the transport's read-ahead (or, compressed, in the
// inflated data) is taken from there in one step, with the same checks.
// Every packet advances the sequence number, which wraps after 255; a packet
// out of order is error 1156.
//
// With `Compress` on, whatever is sent goes out as compressed packets (each
// transport write is one; 50 bytes or less, or data that does not shrink, go
// stored), and reads are served from the inflated contents of the compressed
// packets received, which then carry the sequence check instead of the
// inner packets.
//
// Ownership: the net owns its transport from `SetVio` until `Close`.
#pragma once

#include "data/engine/CLRClasses.h"
#include "data/mysql/MySqlInflater.h"
#include "data/mysql/MySqlPackets.h"
#include "data/mysql/MySqlVio.h"
#include "platform/rtl/Object.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

class TMySqlNet : public TObject {
public:
    TMySqlNet();
    ~TMySqlNet() override;
    TMySqlNet(const TMySqlNet&) = delete;
    TMySqlNet& operator=(const TMySqlNet&) = delete;

    // --- Buffer access ----------------------------------------------------------
    [[nodiscard]] TBytes& GetBuffer() { return buffer_.GetBuffer(); }
    [[nodiscard]] int GetLength() const { return buffer_.Length(); }
    void SetLength(int length) { buffer_.SetLength(length); }
    [[nodiscard]] int GetPosition() const { return buffer_.Position(); }
    void SetPosition(int position) { buffer_.SetPosition(position); }
    // The received body (or the packet being written, header included).
    [[nodiscard]] TByteSpan Body() const { return {buffer_.GetBuffer().data(), static_cast<std::size_t>(GetLength())}; }
    // An empty body behind room for the header.
    void Clear();
    // Starts a command: both sequence numbers 0, then Clear.
    void NewCommand();

    // --- Writers (append at the position) --------------------------------------
    void WriteByte(std::uint8_t value);
    void WriteBool(bool value) { WriteByte(value ? 1 : 0); }
    void WriteInt16(std::int16_t value);
    void WriteInt24(std::int32_t value);
    void WriteInt32(std::int32_t value);
    void WriteInt64(std::int64_t value);
    void WriteDouble(double value);
    // The text's bytes and a terminating zero.
    void WriteString(std::string_view text);
    void Fill(std::uint8_t value, int count);
    // Splits and flushes as the header comment says; call Send next.
    void WriteBytes(const std::uint8_t* bytes, int offset, int count);
    void WriteBytes(const TBytes& bytes) { WriteBytes(bytes.data(), 0, static_cast<int>(bytes.size())); }
    void WriteFieldLength(std::int64_t n);

    // --- Readers (at the position, advancing it) --------------------------------
    void ReadBytes(std::uint8_t* dest, int offset, int count);
    std::uint8_t ReadByte();
    std::int16_t ReadInt16();
    std::uint16_t ReadUInt16();
    std::int32_t ReadInt24();
    std::int32_t ReadInt32();
    std::int64_t ReadInt64();
    double ReadDouble();
    AnsiString ReadString();
    AnsiString ReadString(int length);
    std::int64_t ReadFieldLength();
    // Raises the server's error when the byte at the position is 255.
    void ReadError();

    // --- Transfer -------------------------------------------------------------------
    void Send();
    void SendEmpty();
    void Receive();
    // One packet into `bytes` instead of the buffer (rows and column packets).
    void ReceiveBuffer(TBytes& bytes);
    // Reads a packet header; answers the body length.
    int ReceiveHeader();
    void RealSend(const std::uint8_t* bytes, int offset, int count);
    void RealReceive(std::uint8_t* dest, int offset, int count);
    void WriteHeader(int bodyLength);

    // --- Lifecycle ----------------------------------------------------------------
    // Closes and frees the previous transport, then owns `vio`.
    void SetVio(std::unique_ptr<TMySqlVio> vio);
    [[nodiscard]] TMySqlVio* Vio() const { return vio_.get(); }
    // Between commands: whether the server has ended the link, as far as can
    // be seen without waiting (the transport's look, or inflated bytes left
    // unread, which no command expects). False without a transport.
    [[nodiscard]] bool PeerClosed();
    // Empties both buffers; closes and frees the transport.
    void Close();

    std::uint8_t PacketNumber = 0;
    std::uint8_t CompressedPacketNumber = 0;
    bool Compress = false;

private:
    void AppendPart(int announcedLength, const std::uint8_t* data, int size);
    void ReceiveCompressedPackets(int missing);
    void CheckSequence(std::uint8_t received, const char* where);
    // Takes one whole packet of at most `MaxPacketLength - 1` bytes from
    // `unread` (the read-ahead or inflated bytes not read yet) into the
    // buffer, as `Receive` does; false, with nothing taken, when the packet
    // is not all there. `skip(count)` marks bytes read.
    template <typename Skip>
    bool ReceiveInPlace(TByteSpan unread, Skip skip);
    // Runs one bounds-checked read at the buffer's position and moves the position past it.
    template <typename Read>
    auto ReadAtPosition(Read read);

    std::unique_ptr<TMySqlVio> vio_;
    TMySqlReadAhead* readAhead_ = nullptr;  // the transport's, when it has one
    MemoryStream buffer_;
    MemoryStream compressedInput_;
    std::array<std::uint8_t, NET_HEADER_SIZE> header_{};
    std::array<std::uint8_t, NET_HEADER_SIZE + COMP_HEADER_SIZE> compressedHeader_{};
    TBytes compressedScratch_;
    TMySqlInflater inflater_;
};
