// Packet framing, splitting, joining and compression over one transport.
//
// Contents
//   1. Construction and buffer state
//   2. Writers
//   3. Readers
//   4. Sending (plain and compressed)
//   5. Receiving (plain and compressed)
#include "data/mysql/MySqlNet.h"

#include "data/mysql/MySqlException.h"
#include "platform/rtl/ByteOrder.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

// Unit name given to every Assert in this file, so a failed check says where it came from.
constexpr const char* kMySqlNetUnit = "MySqlNet";

// Packets of this size or less are always sent stored.
constexpr int MinCompressLength = 50;

// Writes the low 24 bits of value, least significant byte first; higher bits are dropped, so
// 0x123456 becomes 56 34 12 and 0x1000000 becomes 00 00 00.
void Store24(std::uint8_t* p, int value)
{
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
    p[2] = static_cast<std::uint8_t>(value >> 16);
}

// Reads the three-byte length fields that Store24 writes into packet and compressed-packet
// headers.
int Load24(const std::uint8_t* p)
{
    return static_cast<int>(ReadLE24(p));
}

// Steps a one-byte sequence number; both the packet counter and the compressed-packet counter
// advance through it.
std::uint8_t Next(std::uint8_t sequence)
{
    return static_cast<std::uint8_t>(sequence + 1);  // 255 wraps to 0
}

}  // namespace

// --- 1. Construction and buffer state --------------------------------------------------

TMySqlNet::TMySqlNet() : buffer_(BufferLength), compressedInput_(100) {}

TMySqlNet::~TMySqlNet()
{
    // Close can throw, and an exception leaving a destructor would end the program, so anything it
    // raises is dropped here.
    try {
        Close();
    } catch (...) {
        // A transport that was never opened refuses to close; it is freed anyway.
    }
}

void TMySqlNet::Clear()
{
    // The buffer keeps header room at its start; writers append after it, and WriteHeader fills it
    // in when the packet goes out.
    buffer_.SetLength(NET_HEADER_SIZE);
    buffer_.SetPosition(NET_HEADER_SIZE);
}

void TMySqlNet::NewCommand()
{
    // Each command numbers its packets from 0 on both counters, and CheckSequence expects the
    // replies to continue that numbering.
    PacketNumber = 0;
    CompressedPacketNumber = 0;
    Clear();
}

void TMySqlNet::SetVio(std::unique_ptr<TMySqlVio> vio)
{
    // The old transport is closed only after the new one is in place, and only if it is still
    // open; readAhead_ is taken from the new transport, or cleared when there is none.
    std::unique_ptr<TMySqlVio> previous = std::move(vio_);
    vio_ = std::move(vio);
    readAhead_ = vio_ ? vio_->ReadAhead() : nullptr;
    if (previous && previous->IsOpen())
        previous->Close();
}

bool TMySqlNet::PeerClosed()
{
    if (!vio_)
        return false;
    if (compressedInput_.Length() > compressedInput_.Position())
        return true;
    return vio_->PeerClosed();
}

void TMySqlNet::Close()
{
    buffer_.Close();
    compressedInput_.Close();
    // readAhead_ comes from the transport, so it is cleared before the transport is released.
    readAhead_ = nullptr;
    // vio_ is moved out first, so it is empty afterwards even when the transport's Close throws.
    std::unique_ptr<TMySqlVio> vio = std::move(vio_);
    if (vio && vio->IsOpen())
        vio->Close();
}

// --- 2. Writers -----------------------------------------------------------------------

void TMySqlNet::WriteByte(std::uint8_t value)
{
    buffer_.WriteByte(value);
}

void TMySqlNet::WriteInt16(std::int16_t value)
{
    // Little-endian by hand: -2 is written as FE FF.
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    buffer_.Write(bytes, 0, 2);
}

void TMySqlNet::WriteInt24(std::int32_t value)
{
    std::uint8_t bytes[3];
    Store24(bytes, value);
    buffer_.Write(bytes, 0, 3);
}

void TMySqlNet::WriteInt32(std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    buffer_.Write(bytes, 0, 4);
}

void TMySqlNet::WriteInt64(std::int64_t value)
{
    // These two writers copy the value's bytes in the host's byte order.
    buffer_.Write(&value, 0, 8);
}

void TMySqlNet::WriteDouble(double value)
{
    buffer_.Write(&value, 0, 8);
}

void TMySqlNet::WriteString(std::string_view text)
{
    buffer_.Write(text.data(), 0, static_cast<std::int32_t>(text.size()));
    buffer_.WriteByte(0);
}

void TMySqlNet::Fill(std::uint8_t value, int count)
{
    for (int i = 0; i < count; ++i)
        buffer_.WriteByte(value);
}

void TMySqlNet::WriteFieldLength(std::int64_t n)
{
    // AppendFieldLength builds the length-encoded form in a temporary, which is then appended
    // whole.
    TBytes encoded;
    AppendFieldLength(encoded, n);
    buffer_.Write(encoded.data(), 0, static_cast<std::int32_t>(encoded.size()));
}

// Appends one part of a body; if the packet is sent here, its header announces announcedLength
// bytes. Bytes go into the buffer up to BufferLength. While everything fits and the length is
// non-zero, the packet waits for Send or a later call. Otherwise the header and the buffered head
// go out now, and the rest is written from data without copying, so a body much larger than the
// buffer is never held whole.
void TMySqlNet::AppendPart(int announcedLength, const std::uint8_t* data, int size)
{
    // Writes land at the position, so a position short of the length would overwrite bytes already
    // written.
    Assert(buffer_.Length() >= NET_HEADER_SIZE && buffer_.Position() == buffer_.Length(),
           "body written out of order: nothing may follow a write that flushed", kMySqlNetUnit);
    // room is clamped at 0 because other writers may already have grown the buffer past
    // BufferLength.
    const int room = std::max(BufferLength - buffer_.Length(), 0);
    const int buffered = std::min(room, size);
    buffer_.Write(data, 0, buffered);
    if (buffered == size && announcedLength != 0)
        return;
    // The part does not fit (or is the empty packet ending a body of an exact
    // multiple of the part size): send the header and the buffered head now,
    // and the rest straight from the caller's bytes.
    WriteHeader(announcedLength);
    RealSend(buffer_.GetBuffer().data(), 0, buffer_.Length());
    // After the flush the buffer is back to header room, ready for the next part's packet.
    Clear();
    if (size > buffered)
        RealSend(data, buffered, size - buffered);
}

// Splits the body into packets of at most MaxPacketLength (M) bytes. With 10 bytes already
// buffered and count 2M: the first part is M-10 and goes out as a full packet, and total drops
// from 2M+10 to M+10. The second part is a full M. The last AppendPart gets the remaining 10 and
// leaves them buffered for Send. With count 2M-10, total reaches 0, and AppendPart(0, ...) sends
// the empty packet that ends an exact multiple.
void TMySqlNet::WriteBytes(const std::uint8_t* bytes, int offset, int count)
{
    // A count of zero or less makes no packet, not even an empty one.
    if (count <= 0)
        return;
    const std::uint8_t* data = bytes + offset;
    int current = buffer_.Length() - NET_HEADER_SIZE;
    std::int64_t total = static_cast<std::int64_t>(current) + count;
    // announcedLength is the whole body so far (current plus count), because a flush in AppendPart
    // also sends the bytes buffered earlier.
    if (total < MaxPacketLength) {
        AppendPart(static_cast<int>(total), data, count);
        return;
    }
    do {
        const int part = MaxPacketLength - current;
        AppendPart(MaxPacketLength, data, part);
        data += part;
        total -= part + current;
        current = 0;
    } while (total >= MaxPacketLength);
    AppendPart(static_cast<int>(total), data, static_cast<int>(total));
}

// --- 3. Readers -----------------------------------------------------------------------

template <typename Read>
auto TMySqlNet::ReadAtPosition(Read read)
{
    // Each read runs a TMySqlPacketReader over Body() from the buffer's position and stores back
    // where it stopped, so the buffer position is the one cursor that all readers share.
    TMySqlPacketReader reader(Body(), buffer_.Position());
    auto value = read(reader);
    buffer_.SetPosition(reader.Position());
    return value;
}

void TMySqlNet::ReadBytes(std::uint8_t* dest, int offset, int count)
{
    const TByteSpan bytes = ReadAtPosition([count](TMySqlPacketReader& r) { return r.ReadBytes(count); });
    // Skips memcpy for an empty span, whose data pointer may be null.
    if (!bytes.empty())
        std::memcpy(dest + offset, bytes.data(), bytes.size());
}

std::uint8_t TMySqlNet::ReadByte()
{
    return ReadAtPosition([](TMySqlPacketReader& r) { return r.ReadByte(); });
}
std::int16_t TMySqlNet::ReadInt16()
{
    return ReadAtPosition([](TMySqlPacketReader& r) { return r.ReadInt16(); });
}
std::uint16_t TMySqlNet::ReadUInt16()
{
    return ReadAtPosition([](TMySqlPacketReader& r) { return r.ReadUInt16(); });
}
std::int32_t TMySqlNet::ReadInt24()
{
    return ReadAtPosition([](TMySqlPacketReader& r) { return r.ReadInt24(); });
}
std::int32_t TMySqlNet::ReadInt32()
{
    return ReadAtPosition([](TMySqlPacketReader& r) { return r.ReadInt32(); });
}
std::int64_t TMySqlNet::ReadInt64()
{
    return ReadAtPosition([](TMySqlPacketReader& r) { return r.ReadInt64(); });
}
double TMySqlNet::ReadDouble()
{
    return ReadAtPosition([](TMySqlPacketReader& r) { return r.ReadDouble(); });
}
AnsiString TMySqlNet::ReadString()
{
    return ReadAtPosition([](TMySqlPacketReader& r) { return r.ReadString(); });
}
AnsiString TMySqlNet::ReadString(int length)
{
    return ReadAtPosition([length](TMySqlPacketReader& r) { return r.ReadString(length); });
}
std::int64_t TMySqlNet::ReadFieldLength()
{
    return ReadAtPosition([](TMySqlPacketReader& r) { return r.ReadFieldLength(); });
}

void TMySqlNet::ReadError()
{
    const int start = buffer_.Position();
    // ReadByte consumes the byte even when it is not 255; Receive, ReceiveInPlace and
    // ReceiveBuffer call this only after seeing 255 at the start of the body.
    if (ReadByte() != 255)
        return;
    // The packet is decoded from the marker byte onward, and the position is moved to the end so
    // no reader sees its bytes again.
    const TMySqlErrorPacket error = DecodeErrorPacket(Body().subspan(static_cast<std::size_t>(start)));
    buffer_.SetPosition(buffer_.Length());
    throw EMySqlException(error.Code, error.Message);
}

// --- 4. Sending -------------------------------------------------------------------------

void TMySqlNet::WriteHeader(int bodyLength)
{
    // The position is saved and restored, so writing the header at send time does not move the
    // cursor.
    const int position = buffer_.Position();
    if (buffer_.Length() < NET_HEADER_SIZE)
        buffer_.SetLength(NET_HEADER_SIZE);
    std::uint8_t* p = buffer_.GetBuffer().data();
    // The body length goes in the first three bytes and the sequence number in the fourth; the
    // counter then advances for the next packet.
    Store24(p, bodyLength);
    p[3] = PacketNumber;
    PacketNumber = Next(PacketNumber);
    buffer_.SetPosition(position);
}

void TMySqlNet::Send()
{
    // An empty buffer sends nothing; SendEmpty is the way to send a zero-length packet.
    if (buffer_.Length() > NET_HEADER_SIZE) {
        WriteHeader(buffer_.Length() - NET_HEADER_SIZE);
        RealSend(buffer_.GetBuffer().data(), 0, buffer_.Length());
        Clear();
    }
    // In compressed mode the inner numbering continues from the compressed counter, which RealSend
    // advanced once per compressed packet.
    if (Compress)
        PacketNumber = CompressedPacketNumber;
}

void TMySqlNet::SendEmpty()
{
    Assert(buffer_.Length() == NET_HEADER_SIZE, "SendEmpty with a body in the buffer", kMySqlNetUnit);
    WriteHeader(0);
    RealSend(buffer_.GetBuffer().data(), 0, NET_HEADER_SIZE);
    if (Compress)
        PacketNumber = CompressedPacketNumber;
}

void TMySqlNet::RealSend(const std::uint8_t* bytes, int offset, int count)
{
    Assert(vio_ != nullptr, "no transport: SetVio before sending", kMySqlNetUnit);
    if (!Compress) {
        // In plain mode a short write raises CR_SERVER_LOST.
        if (vio_->Write(bytes, offset, count) != count)
            throw EMySqlException(CR_SERVER_LOST);
        return;
    }
    constexpr int Header = NET_HEADER_SIZE + COMP_HEADER_SIZE;
    const std::uint8_t* data = bytes + offset;
    int payload = count;
    int uncompressedLength = 0;
    // Only bodies over MinCompressLength are tried with zlib. The capacity count/5 + count + 12
    // leaves room for data that does not shrink; for example, 1000 bytes get 1212. The compressed
    // form is kept only when it is no longer than the input.
    if (count > MinCompressLength) {
        const auto capacity = static_cast<uLongf>(count / 5 + count + 12);
        compressedScratch_.resize(Header + capacity);
        uLongf compressedLength = capacity;
        if (compress(compressedScratch_.data() + Header, &compressedLength, data, static_cast<uLong>(count)) == Z_OK &&
            compressedLength <= static_cast<uLongf>(count)) {
            payload = static_cast<int>(compressedLength);
            uncompressedLength = count;
        }
    }
    // An uncompressed length of 0 in the header marks a stored payload; otherwise it is the size
    // the payload inflates to. For example, 40 bytes go out stored with lengths 40 and 0, and 1000
    // bytes compressed to 300 go out with 300 and 1000.
    if (uncompressedLength == 0) {
        compressedScratch_.resize(static_cast<std::size_t>(Header + count));
        std::memcpy(compressedScratch_.data() + Header, data, static_cast<std::size_t>(count));
    }
    // Each RealSend call makes one compressed packet, so a flush in AppendPart that makes two
    // calls sends two.
    std::uint8_t* header = compressedScratch_.data();
    Store24(header, payload);
    header[3] = CompressedPacketNumber;
    CompressedPacketNumber = Next(CompressedPacketNumber);
    Store24(header + 4, uncompressedLength);
    const int total = Header + payload;
    if (vio_->Write(compressedScratch_.data(), 0, total) != total)
        throw EMySqlException(CR_SERVER_LOST);
}

// --- 5. Receiving ------------------------------------------------------------------------

void TMySqlNet::CheckSequence(std::uint8_t received, const char* where)
{
    // The counter advances even on a mismatch, and the compressed counter is set equal to it, so
    // later packets and the next command continue from the same number.
    const std::uint8_t expected = PacketNumber;
    PacketNumber = Next(PacketNumber);
    CompressedPacketNumber = PacketNumber;
    if (received != expected)
        throw EMySqlException(ER_NET_PACKETS_OUT_OF_ORDER,
                              Format("%s: Net packets out of order: received[%d], expected[%d]", where,
                                     static_cast<int>(received), static_cast<int>(expected)));
}

int TMySqlNet::ReceiveHeader()
{
    Assert(vio_ != nullptr, "no transport: SetVio before receiving", kMySqlNetUnit);
    RealReceive(header_.data(), 0, NET_HEADER_SIZE);
    // In compressed mode the sequence is checked on the compressed headers in
    // ReceiveCompressedPackets, not on the inner packets.
    if (!Compress)
        CheckSequence(header_[3], "ReceiveHeader");
    return Load24(header_.data());
}

// Takes one packet straight from bytes already read (read-ahead or decompressed input) when all of
// it is there and it is not a full-size part. It returns false before consuming or changing
// anything, so the general path in Receive starts over the same bytes.
template <typename Skip>
bool TMySqlNet::ReceiveInPlace(TByteSpan unread, Skip skip)
{
    if (unread.size() < NET_HEADER_SIZE)
        return false;
    const int length = Load24(unread.data());
    // A full-size part would need joining with the parts after it, which only the general path
    // does.
    if (length >= MaxPacketLength || unread.size() - NET_HEADER_SIZE < static_cast<std::size_t>(length))
        return false;
    // The steps of the general path below, without a transfer per part.
    // Setting the length leaves the position at 0.
    buffer_.SetPosition(0);
    skip(NET_HEADER_SIZE);
    if (!Compress) {
        // Matches CheckSequence, but the call (which throws here) is made only when the numbers
        // differ.
        if (unread[3] != PacketNumber) [[unlikely]]
            CheckSequence(unread[3], "ReceiveHeader");
        PacketNumber = Next(PacketNumber);
        CompressedPacketNumber = PacketNumber;
    }
    buffer_.SetLength(length);
    std::uint8_t* body = buffer_.GetBuffer().data();
    if (length > 0)
        std::memcpy(body, unread.data() + NET_HEADER_SIZE, static_cast<std::size_t>(length));
    skip(length);
    // The error is raised after its bytes are skipped, so the input stays at the start of the next
    // packet.
    if (length > 0 && body[0] == 255)
        ReadError();
    return true;
}

void TMySqlNet::Receive()
{
    if (!Compress) {
        if (readAhead_ && ReceiveInPlace(readAhead_->Unread(), [this](int count) { readAhead_->Skip(count); }))
            return;
    } else {
        const int position = compressedInput_.Position();
        const int unread = compressedInput_.Length() - position;
        if (unread > 0 &&
            ReceiveInPlace(TByteSpan(compressedInput_.GetBuffer().data() + position, static_cast<std::size_t>(unread)),
                           [this](int count) { compressedInput_.SetPosition(compressedInput_.Position() + count); }))
            return;
    }
    // General path: headers and bodies are read part by part until a part shorter than
    // MaxPacketLength (M) ends the packet. Parts M, M and 5 give a body of 2M+5; parts M, M and 0
    // give 2M.
    buffer_.SetPosition(0);
    int total = 0;
    int length;
    do {
        length = ReceiveHeader();
        // A server may announce parts without end; past the largest packet a
        // client accepts, the body would no longer fit the counters.
        if (static_cast<std::int64_t>(total) + length > MaxAllowedPacket)
            throw EMySqlException(2020);
        // The buffer is grown before each read, so the part lands after the bytes already joined.
        buffer_.SetLength(total + length);
        RealReceive(buffer_.GetBuffer().data(), total, length);
        total += length;
    } while (length == MaxPacketLength);
    buffer_.SetPosition(0);
    // An empty packet has no first byte to test.
    if (total > 0 && buffer_.GetBuffer()[0] == 255)
        ReadError();
}

void TMySqlNet::ReceiveBuffer(TBytes& bytes)
{
    const int length = ReceiveHeader();
    // A full-size part would need the joining that Receive does, which this single read into bytes
    // does not do.
    if (length == MaxPacketLength)
        throw ArgumentException("Cannot retrieve huge data in FetchAll mode");
    bytes.resize(static_cast<std::size_t>(length));
    RealReceive(bytes.data(), 0, length);
    if (length > 0 && bytes[0] == 255) {
        // The error packet is copied into the net buffer because ReadError decodes from there.
        buffer_.SetLength(0);
        buffer_.SetPosition(0);
        buffer_.Write(bytes.data(), 0, length);
        buffer_.SetPosition(0);
        ReadError();
    }
}

void TMySqlNet::RealReceive(std::uint8_t* dest, int offset, int count)
{
    Assert(vio_ != nullptr, "no transport: SetVio before receiving", kMySqlNetUnit);
    if (count <= 0)
        return;
    if (!Compress) {
        if (vio_->Read(dest, offset, count) != count)
            throw EMySqlException(CR_SERVER_LOST);
        return;
    }
    // In compressed mode the request is served first from decompressed bytes left over.
    const int unread = compressedInput_.Length() - compressedInput_.Position();
    const int taken = std::min(count, std::max(unread, 0));
    if (taken > 0) {
        std::memcpy(dest + offset, compressedInput_.GetBuffer().data() + compressedInput_.Position(),
                    static_cast<std::size_t>(taken));
        compressedInput_.SetPosition(compressedInput_.Position() + taken);
        if (taken == count)
            return;
    }
    // Reaching here means every left-over byte was taken, so ReceiveCompressedPackets may discard
    // the input and refill it from 0; the rest of the request then sits at its start.
    const int missing = count - taken;
    ReceiveCompressedPackets(missing);
    Assert(compressedInput_.Length() >= missing, "compressed packets ended before the data asked for", kMySqlNetUnit);
    std::memcpy(dest + offset + taken, compressedInput_.GetBuffer().data(), static_cast<std::size_t>(missing));
    compressedInput_.SetPosition(missing);
    // Input that is fully read is emptied, so the next call goes straight to the transport.
    if (missing == compressedInput_.Length()) {
        compressedInput_.SetLength(0);
        compressedInput_.SetPosition(0);
    }
}

void TMySqlNet::ReceiveCompressedPackets(int missing)
{
    compressedInput_.SetLength(0);
    compressedInput_.SetPosition(0);
    int added;
    do {
        constexpr int Header = NET_HEADER_SIZE + COMP_HEADER_SIZE;
        if (vio_->Read(compressedHeader_.data(), 0, Header) != Header)
            throw EMySqlException(CR_SERVER_LOST);
        CheckSequence(compressedHeader_[3], "ReceiveCompHeader");
        const int payload = Load24(compressedHeader_.data());
        const int uncompressedLength = Load24(compressedHeader_.data() + 4);
        const int at = compressedInput_.Length();
        // The larger of the two lengths is checked, so neither the stored read nor the inflated
        // size takes the input past MaxAllowedPacket.
        if (static_cast<std::int64_t>(at) + std::max(payload, uncompressedLength) > MaxAllowedPacket)
            throw EMySqlException(2020);
        // A non-zero uncompressed length means a zlib payload, inflated onto the end of the input
        // and required to give exactly that many bytes; zero means a stored payload, read in as it
        // is.
        if (uncompressedLength > 0) {
            compressedScratch_.resize(static_cast<std::size_t>(payload));
            if (vio_->Read(compressedScratch_.data(), 0, payload) != payload)
                throw EMySqlException(CR_SERVER_LOST);
            compressedInput_.SetLength(at + uncompressedLength);
            if (!inflater_.Inflate(compressedScratch_.data(), static_cast<std::size_t>(payload),
                                   compressedInput_.GetBuffer().data() + at,
                                   static_cast<std::size_t>(uncompressedLength)))
                throw EMySqlException(ER_NET_UNCOMPRESS_ERROR);
            added = uncompressedLength;
        } else {
            compressedInput_.SetLength(at + payload);
            if (vio_->Read(compressedInput_.GetBuffer().data(), at, payload) != payload)
                throw EMySqlException(CR_SERVER_LOST);
            added = payload;
        }
        // A compressed packet may end inside an inner packet: keep reading
        // until the data asked for is here, and while chunks come full-size.
    } while (added == MaxPacketLength || compressedInput_.Length() < missing);
}
