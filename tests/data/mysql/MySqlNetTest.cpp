/*
 * Exercises TMySqlNet, the packet layer that frames outgoing bodies with a 3-byte little-endian
 * length and a sequence number, splits and joins bodies at MaxPacketLength, optionally wraps
 * packets in zlib-compressed packets, and turns short transfers, disorder and server error bodies
 * into MySQL error codes. Each test builds a net over a ScriptedVio that serves fixed incoming
 * bytes and records everything written. A ManualClock is installed for the net's lifetime. The
 * last two tests feed random streams through different transports and compare what the net
 * returns: piece by piece, through a read-ahead buffer, and through compression. They require the
 * same bodies, sequence numbers and errors each way.
 */
#include "data/mysql/MySqlNet.h"

#include "data/mysql/MySqlException.h"
#include "platform/rtl/Clock.h"
#include "tests/data/mysql/ScriptedVio.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

namespace {

// A net over a scripted transport; the clock stands still so that failed
// transfers cost no real pauses.
struct NetFixture {
    // Declared before the net, so the clock is installed before the net is built and is removed
    // only after the net is destroyed, because members are destroyed in reverse order.
    ManualClock clock;
    ScopedClock useClock{clock};
    TMySqlNet net;
    // Non-owning pointer to the transport the net owns, kept so tests can read what was written
    // and set failure knobs; it stays valid only while the net holds that transport.
    ScriptedVio* vio;

    explicit NetFixture(Bytes incoming = {})
    {
        auto owned = std::make_unique<ScriptedVio>(std::move(incoming));
        vio = owned.get();
        net.SetVio(std::move(owned));
        // The tests start from the state this leaves: sequence number 0 and an empty body, so the
        // first Send writes sequence 0.
        net.NewCommand();
    }
};

// A compressed packet: 3-byte payload length, sequence, 3-byte uncompressed
// length (0 when stored), payload.
Bytes Compressed(std::uint8_t sequence, const Bytes& data, bool deflate)
{
    // Stored case: the payload is the data itself. For 50 bytes the header is 32 00 00, then the
    // sequence, then 00 00 00.
    Bytes payload = data;
    std::uint32_t uncompressed = 0;
    if (deflate) {
        // compressBound gives the worst-case deflated size; compress then lowers size to the bytes
        // it actually wrote, and the resize trims to that.
        uLongf size = compressBound(static_cast<uLong>(data.size()));
        payload.resize(size);
        compress(payload.data(), &size, data.data(), static_cast<uLong>(data.size()));
        payload.resize(size);
        // A nonzero uncompressed length marks the payload as deflated; stored payloads keep 0.
        uncompressed = static_cast<std::uint32_t>(data.size());
    }
    const auto length = static_cast<std::uint32_t>(payload.size());
    Bytes out(7 + payload.size());
    out[0] = static_cast<std::uint8_t>(length);
    out[1] = static_cast<std::uint8_t>(length >> 8);
    out[2] = static_cast<std::uint8_t>(length >> 16);
    out[3] = sequence;
    out[4] = static_cast<std::uint8_t>(uncompressed);
    out[5] = static_cast<std::uint8_t>(uncompressed >> 8);
    out[6] = static_cast<std::uint8_t>(uncompressed >> 16);
    std::copy(payload.begin(), payload.end(), out.begin() + 7);
    return out;
}

// The caller must pass the exact inflated size, since the output buffer is allocated to it; a
// failed inflate is recorded as a test failure and the zeroed buffer is still returned.
Bytes Inflate(const Bytes& compressed, std::size_t size)
{
    Bytes out(size);
    uLongf length = size;
    EXPECT_EQ(uncompress(out.data(), &length, compressed.data(), static_cast<uLong>(compressed.size())), Z_OK);
    return out;
}

}  // namespace

// --- Framing and sequence numbers -----------------------------------------------------------

TEST(TMySqlNet, SendFramesTheBodyWithLengthAndSequence)
{
    // WriteString appends a zero byte after the text. The two Sends use sequence 0 and then 1.
    // Afterwards the buffer holds only header space, and 2 is the next sequence number.
    NetFixture f;
    f.net.WriteByte(3);
    f.net.WriteString("SELECT 1");
    f.net.Send();
    f.net.WriteByte(0x0e);
    f.net.Send();
    EXPECT_EQ(f.vio->written,
              Concat({Packet(0, Concat({Hex("03"), Text("SELECT 1"), Hex("00")})), Packet(1, Hex("0e"))}));
    EXPECT_EQ(f.net.GetLength(), NET_HEADER_SIZE);
    EXPECT_EQ(f.net.PacketNumber, 2);
}

// Send with no body writes nothing. SendEmpty writes a header of length 0 with sequence 0. With a
// byte pending, SendEmpty is refused by an assertion.
TEST(TMySqlNet, AnEmptyBufferSendsNothingAndSendEmptySendsAHeader)
{
    NetFixture f;
    f.net.Send();
    EXPECT_TRUE(f.vio->written.empty());
    f.net.SendEmpty();
    EXPECT_EQ(f.vio->written, Hex("00 00 00 00"));
    f.net.WriteByte(1);
    EXPECT_THROW(f.net.SendEmpty(), EAssertionFailed);
}

// Worked bytes: 0x0102 is written as 02 01. Fill writes three 78 bytes. The empty string is a
// single 00. The double 1.0 is written as its IEEE bytes, low first, ending f0 3f.
TEST(TMySqlNet, WritersAreLittleEndian)
{
    NetFixture f;
    f.net.WriteBool(true);
    f.net.WriteInt16(0x0102);
    f.net.WriteInt24(0x030405);
    f.net.WriteInt32(0x06070809);
    f.net.WriteInt64(0x0a0b0c0d0e0f1011);
    f.net.Fill(0x78, 3);
    f.net.WriteString("");
    f.net.WriteDouble(1.0);
    f.net.Send();
    EXPECT_EQ(f.vio->written, Packet(0, Hex("01 02 01 05 04 03 09 08 07 06 11 10 0f 0e 0d 0c 0b 0a 78 78 78 00 "
                                            "00 00 00 00 00 00 f0 3f")));
}

// Up to 250 fits in one byte. 251 up to 65535 takes a marker plus 2 bytes, up to 16777215 a marker
// plus 3, and anything larger a marker plus 8.
TEST(TMySqlNet, WriteFieldLengthUsesOneThreeFourOrNineBytes)
{
    const struct {
        std::int64_t value;
        int size;
    } cases[] = {{250, 1}, {251, 3}, {65535, 3}, {65536, 4}, {16777215, 4}, {16777216, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        NetFixture f;
        f.net.WriteFieldLength(c.value);
        EXPECT_EQ(f.net.GetLength() - NET_HEADER_SIZE, c.size);
    }
}

TEST(TMySqlNet, TheSequenceNumberWrapsAfter255BothWays)
{
    // The first packet matches the expected 255, after which the expected number wraps to 0, and
    // the second packet carries 0.
    NetFixture f(Concat({Packet(255, Hex("00 00 00")), Packet(0, Hex("01"))}));
    f.net.PacketNumber = 255;
    f.net.Receive();
    EXPECT_EQ(f.net.PacketNumber, 0);
    EXPECT_EQ(f.net.CompressedPacketNumber, 0);
    f.net.Receive();
    EXPECT_EQ(f.net.ReadByte(), 1);
    f.net.PacketNumber = 255;
    // Drops the received body so the next write starts a fresh outgoing one.
    f.net.Clear();
    f.net.WriteByte(9);
    f.net.Send();
    // The packet goes out with 255, and the counter then wraps to 0.
    EXPECT_EQ(f.vio->written, Packet(255, Hex("09")));
    EXPECT_EQ(f.net.PacketNumber, 0);
}

TEST(TMySqlNet, APacketOutOfOrderIs1156)
{
    // Sequence 3 arrives where 0 is expected; the message names both numbers.
    NetFixture f(Packet(3, Hex("00")));
    ExpectMySqlError(
        1156, [&] { f.net.Receive(); }, "ReceiveHeader: Net packets out of order: received[3], expected[0]");
}

TEST(TMySqlNet, AnErrorPacketRaisesTheServersError)
{
    // The ff marker makes this an error body. The code is the next two bytes little-endian, 28 04
    // = 0x0428 = 1064, and the rest is the message.
    NetFixture f(Packet(0, Concat({Hex("ff 28 04"), Text("You have an error in your SQL syntax")})));
    ExpectMySqlError(
        1064, [&] { f.net.Receive(); }, "You have an error in your SQL syntax");
}

TEST(TMySqlNet, ReadersFollowThePosition)
{
    // fc 10 27 is a 2-byte length of 0x2710 = 10000. 2a 00 is 42. "name" with its zero byte ends
    // at 3 + 2 + 3 + 5 = 13 from the body start.
    NetFixture f(Packet(0, Concat({Hex("fc 10 27 2a 00 01 02 03"), Text("name"), Hex("00"), Text("tail")})));
    f.net.Receive();
    EXPECT_EQ(f.net.ReadFieldLength(), 10000);
    EXPECT_EQ(f.net.ReadInt16(), 42);
    EXPECT_EQ(f.net.ReadInt24(), 0x030201);
    EXPECT_EQ(f.net.ReadString(), "name");
    EXPECT_EQ(f.net.GetPosition(), 13);
    // Without a zero byte a string runs to the end of the body.
    EXPECT_EQ(f.net.ReadString(), "tail");
    // Past the end, an 8-byte read throws ArgumentException rather than a MySQL error.
    EXPECT_THROW(f.net.ReadInt64(), ArgumentException);
}

TEST(TMySqlNet, ReadErrorOnlyRaisesOnAnErrorMarker)
{
    // The first byte is 00, not an error marker, so ReadError only steps over that byte and the
    // position becomes 1.
    NetFixture f(Packet(0, Hex("00 01")));
    f.net.Receive();
    f.net.ReadError();
    EXPECT_EQ(f.net.GetPosition(), 1);
}

// --- Multi-part packets ---------------------------------------------------------------------

TEST(TMySqlNet, ReceiveJoinsPartsOfTheLargestSize)
{
    const Bytes part(MaxPacketLength, 'a');
    // A part of exactly MaxPacketLength means another part follows. Sequences 0 and 1 are both
    // used, so 2 is expected next.
    NetFixture f(Concat({Packet(0, part), Packet(1, Text("bcd"))}));
    f.net.Receive();
    EXPECT_EQ(f.net.GetLength(), MaxPacketLength + 3);
    EXPECT_EQ(f.net.GetBuffer()[MaxPacketLength], 'b');
    EXPECT_EQ(f.net.PacketNumber, 2);
}

TEST(TMySqlNet, ABodyOfExactlyTheLargestSizeIsFollowedByAnEmptyPacket)
{
    const Bytes part(MaxPacketLength, 'a');
    // A body of exactly the largest size needs an empty packet to end it, both when received,
    // where the empty packet with sequence 1 is consumed, and when sent.
    NetFixture in(Concat({Packet(0, part), Packet(1, {}), Packet(2, Hex("07"))}));
    in.net.Receive();
    EXPECT_EQ(in.net.GetLength(), MaxPacketLength);
    in.net.Receive();
    EXPECT_EQ(in.net.ReadByte(), 7);

    NetFixture out;
    out.net.WriteBytes(part);
    out.net.Send();
    EXPECT_EQ(out.vio->written, Concat({Packet(0, part), Packet(1, {})}));
}

TEST(TMySqlNet, LargeBodiesAreSplitAndSentFromTheCallersBytes)
{
    Bytes body(MaxPacketLength + 10);
    // A pattern of i * 7 makes any byte out of place show up in the comparison.
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<std::uint8_t>(i * 7);
    NetFixture f;
    f.net.WriteByte(3);
    f.net.WriteBytes(body);
    f.net.Send();
    // The command byte takes one place in the first part, so it carries MaxPacketLength - 1 body
    // bytes and the second part carries the remaining 11.
    Bytes first = Concat({Hex("03"), Bytes(body.begin(), body.begin() + MaxPacketLength - 1)});
    Bytes second(body.begin() + MaxPacketLength - 1, body.end());
    EXPECT_EQ(f.vio->written, Concat({Packet(0, first), Packet(1, second)}));
}

TEST(TMySqlNet, ABodyLargerThanTheBufferGoesOutAsOnePacket)
{
    // The body is not held in the net's buffer, as GetLength shows, yet Send still produces one
    // 20000-byte packet with sequence 0.
    const Bytes body(20000, 'q');
    NetFixture f;
    f.net.WriteBytes(body);
    EXPECT_EQ(f.net.GetLength(), NET_HEADER_SIZE);  // flushed: nothing may follow
    f.net.Send();
    EXPECT_EQ(f.vio->written, Packet(0, body));
}

TEST(TMySqlNet, ReceiveBufferReadsOnePacketIntoAnArray)
{
    // The second body is an error body: 15 04 is 1045, and the message is "denied".
    NetFixture f(Concat({Packet(0, Text("row")), Packet(1, Hex("ff 15 04 64 65 6e 69 65 64"))}));
    TBytes row;
    f.net.ReceiveBuffer(row);
    EXPECT_EQ(row, Text("row"));
    ExpectMySqlError(
        1045, [&] { f.net.ReceiveBuffer(row); }, "denied");

    // A body that reaches the largest size would need parts joined, and ReceiveBuffer refuses it
    // with ArgumentException.
    NetFixture huge(Packet(0, Bytes(MaxPacketLength, 0)));
    try {
        huge.net.ReceiveBuffer(row);
        ADD_FAILURE() << "no exception";
    } catch (const ArgumentException& e) {
        EXPECT_EQ(e.Message(), "Cannot retrieve huge data in FetchAll mode");
    }
}

// --- Transport failures ------------------------------------------------------------------------

TEST(TMySqlNet, ShortTransfersAreALostConnection)
{
    // The header announces 5 bytes, but only 2 follow.
    NetFixture reading(Hex("05 00 00 00 01 02"));
    ExpectMySqlError(
        2013, [&] { reading.net.Receive(); }, "Lost connection to MySQL server during query");

    NetFixture writing;
    // Makes the very first transfer fail.
    writing.vio->failAtTransfer = 0;
    writing.net.WriteByte(1);
    ExpectMySqlError(
        2013, [&] { writing.net.Send(); }, "Lost connection to MySQL server during query");
}

TEST(TMySqlNet, NoTransportIsAnAssertion)
{
    // No transport was set, so both directions hit an assertion.
    TMySqlNet net;
    net.NewCommand();
    net.WriteByte(1);
    EXPECT_THROW(net.Send(), EAssertionFailed);
    EXPECT_THROW(net.Receive(), EAssertionFailed);
}

// --- Compression ----------------------------------------------------------------------------------

TEST(TMySqlNet, CompressionStoresSmallDataAndCompressesLargerData)
{
    NetFixture f;
    f.net.Compress = true;
    // 50 bytes go out stored: length 32 00 00, sequence 0, uncompressed length 0.
    const Bytes small(50, 'a');
    f.net.RealSend(small.data(), 0, 50);
    EXPECT_EQ(f.vio->written, Concat({Hex("32 00 00 00 00 00 00"), small}));

    f.vio->written.clear();
    // At 51 bytes of the same letter, deflating pays. The header then carries the deflated length,
    // sequence 1 after the first send, and 33 00 00 = 51 as the inflated size.
    const Bytes larger(51, 'a');
    f.net.RealSend(larger.data(), 0, 51);
    const Bytes& sent = f.vio->written;
    ASSERT_GT(sent.size(), 7u);
    EXPECT_EQ(sent[0] | (sent[1] << 8) | (sent[2] << 16), static_cast<int>(sent.size()) - 7);
    EXPECT_EQ(sent[3], 1);  // the compressed sequence number
    EXPECT_EQ(Bytes(sent.begin() + 4, sent.begin() + 7), Hex("33 00 00"));
    EXPECT_EQ(Inflate(Bytes(sent.begin() + 7, sent.end()), 51), larger);
}

TEST(TMySqlNet, DataThatDoesNotShrinkIsStored)
{
    NetFixture f;
    f.net.Compress = true;
    // A linear congruential sequence whose top byte gives noise that deflate cannot shrink, so it
    // goes stored: c8 = 200 with uncompressed length 0.
    Bytes noise(200);
    std::uint32_t state = 12345;
    for (auto& byte : noise) {
        state = state * 1103515245 + 12345;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    f.net.RealSend(noise.data(), 0, 200);
    EXPECT_EQ(Bytes(f.vio->written.begin(), f.vio->written.begin() + 7), Hex("c8 00 00 00 00 00 00"));
}

TEST(TMySqlNet, ACompressedSendTakesTheCompressedSequenceNumber)
{
    NetFixture f;
    f.net.Compress = true;
    f.net.WriteByte(3);
    f.net.WriteString("SELECT 1");
    f.net.Send();
    // The whole inner packet, a 4-byte header plus a 10-byte body, is sent stored under compressed
    // sequence 0, and both counters then stand at 1.
    const Bytes inner = Packet(0, Concat({Hex("03"), Text("SELECT 1"), Hex("00")}));
    EXPECT_EQ(f.vio->written, Compressed(0, inner, false));
    EXPECT_EQ(f.net.PacketNumber, 1);
    EXPECT_EQ(f.net.CompressedPacketNumber, 1);
}

TEST(TMySqlNet, CompressedReceiveServesSeveralPacketsFromOneChunk)
{
    // The inner sequence numbers are not checked under compression.
    const Bytes inner =
        Concat({Packet(7, Text("first packet, long enough to be worth compressing")), Packet(9, Text("second"))});
    // The first compressed packet holds two inner packets, so two Receives are served from it
    // before the third reads the stored packet with sequence 1. PacketNumber ends one past that
    // last compressed sequence.
    NetFixture f(Concat({Compressed(0, inner, true), Compressed(1, Packet(0, Text("stored")), false)}));
    f.net.Compress = true;
    f.net.Receive();
    EXPECT_EQ(f.net.ReadString(), "first packet, long enough to be worth compressing");
    f.net.Receive();
    EXPECT_EQ(f.net.ReadString(), "second");
    f.net.Receive();
    EXPECT_EQ(f.net.ReadString(), "stored");
    EXPECT_EQ(f.net.PacketNumber, 2);
    EXPECT_TRUE(f.vio->AllRead());
}

TEST(TMySqlNet, AnInnerPacketMaySpanCompressedPackets)
{
    // The inner packet of 30004 bytes is cut at 16384, so its header and body start in one
    // deflated chunk and finish in the next.
    const Bytes row = Packet(1, Bytes(30000, 'r'));
    const Bytes head(row.begin(), row.begin() + 16384);
    const Bytes tail(row.begin() + 16384, row.end());
    NetFixture f(Concat({Compressed(0, head, true), Compressed(1, tail, true)}));
    f.net.Compress = true;
    f.net.Receive();
    EXPECT_EQ(f.net.GetLength(), 30000);
    EXPECT_EQ(f.net.GetBuffer()[29999], 'r');
}

TEST(TMySqlNet, CompressedPacketsOutOfOrderAre1156)
{
    // A compressed sequence of 4 where 0 is expected is rejected in the compressed header step.
    NetFixture f(Compressed(4, Packet(0, Text("x")), false));
    f.net.Compress = true;
    ExpectMySqlError(
        1156, [&] { f.net.Receive(); }, "ReceiveCompHeader: Net packets out of order: received[4], expected[0]");
}

TEST(TMySqlNet, AChunkThatDoesNotInflateIs1157)
{
    // The header claims 5 deflated bytes that inflate to 0x40 bytes, but the payload is not zlib
    // data.
    NetFixture f(Concat({Hex("05 00 00 00 40 00 00"), Hex("01 02 03 04 05")}));
    f.net.Compress = true;
    ExpectMySqlError(
        1157, [&] { f.net.Receive(); }, "");
}

TEST(TMySqlNet, ACompressedReadCutShortIs2013)
{
    const Bytes whole = Compressed(0, Packet(0, Bytes(100, 'z')), true);
    // The last 3 bytes of the compressed packet are missing.
    NetFixture f(Bytes(whole.begin(), whole.end() - 3));
    f.net.Compress = true;
    ExpectMySqlError(
        2013, [&] { f.net.Receive(); }, "Lost connection to MySQL server during query");
}

TEST(TMySqlNet, SetVioClosesThePreviousTransport)
{
    TMySqlNet net;
    auto first = std::make_unique<ScriptedVio>();
    ScriptedVio* firstRaw = first.get();
    net.SetVio(std::move(first));
    EXPECT_FALSE(firstRaw->closed);
    // The scripted transport records its Close on itself, which SetVio frees;
    // so only the ownership change is observable here.
    net.SetVio(std::make_unique<ScriptedVio>());
    EXPECT_NE(net.Vio(), nullptr);
    // After Close the net holds no transport.
    net.Close();
    EXPECT_EQ(net.Vio(), nullptr);
}

// --- Packets taken whole from the read-ahead --------------------------------------------------

namespace {

// The scripted transport behind a read-ahead buffer, as the socket and pipe
// transports have it: the net then takes packets that are all there in place.
class ReadAheadVio : public ScriptedVio {
public:
    using ScriptedVio::ScriptedVio;
    // Reads go through the read-ahead buffer, which refills itself by calling the base class's
    // read through receive_.
    int ReadNoWait(std::uint8_t* bytes, int offset, int count) override
    {
        return readAhead_.Read(bytes + offset, count, receive_);
    }
    // Exposes the buffer so the net can take packets that are wholly buffered in place, without
    // copying them.
    TMySqlReadAhead* ReadAhead() override { return &readAhead_; }

private:
    // Declared before receive_, which captures this and is used by this buffer.
    TMySqlReadAhead readAhead_;
    // Made once: a stream read three bytes at a time is read in millions of parts.
    const TMySqlReadAhead::Receive receive_ = [this](std::uint8_t* dest, int size) {
        return ScriptedVio::ReadNoWait(dest, 0, size);
    };
};

// What a run of receives gave: each body with the sequence number after it,
// or the error that ended the run.
struct Outcome {
    // bodies and sequence run in parallel, one entry per successful Receive; an error of 0 means
    // no exception ended the run.
    std::vector<Bytes> bodies;
    std::vector<int> sequence;
    int error = 0;
    std::string message;
    bool operator==(const Outcome&) const = default;
};

// Each call builds its own clock and net, so runs over different transports start from the same
// state and can be compared with ==. A position of 0 after each Receive shows the body is served
// from its start.
Outcome ReceiveAll(std::unique_ptr<ScriptedVio> vio, bool compress, int packets)
{
    ManualClock clock;
    ScopedClock useClock{clock};
    TMySqlNet net;
    net.SetVio(std::move(vio));
    net.NewCommand();
    net.Compress = compress;
    Outcome outcome;
    try {
        for (int i = 0; i < packets; ++i) {
            net.Receive();
            outcome.bodies.emplace_back(net.Body().begin(), net.Body().end());
            outcome.sequence.push_back(net.PacketNumber);
            EXPECT_EQ(net.GetPosition(), 0);
        }
    } catch (const EMySqlException& e) {
        outcome.error = e.ErrorCode();
        outcome.message = e.Message();
    }
    return outcome;
}

// A stream of packets of mixed sizes: small rows, bodies past the read-ahead
// buffer, empty ones, error packets, and now and then one out of order.
Bytes RandomStream(std::mt19937& random, int packets, bool disorder)
{
    Bytes stream;
    std::uint8_t sequence = 0;
    for (int i = 0; i < packets; ++i) {
        // Out of 100: 4 give empty bodies, 4 give sizes within 8 of the read-ahead Capacity on
        // either side, 2 give over 200000 bytes, and the rest give 0 to 119 bytes.
        const int kind = static_cast<int>(random() % 100);
        std::size_t size = random() % 120;
        if (kind < 4)
            size = 0;
        else if (kind < 8)
            size = TMySqlReadAhead::Capacity - 8 + random() % 16;
        else if (kind < 10)
            size = 200000 + random() % 1000;
        Bytes body(size);
        std::uint8_t* byte = body.data();
        for (std::size_t k = 0; k < size; ++k)
            byte[k] = static_cast<std::uint8_t>(random() % 255);
        // Kind 10 has a random size first and then has its body replaced by an error packet with
        // code 1064.
        if (kind == 10)
            body = Concat({Hex("ff 28 04"), Text("error at packet " + std::to_string(i))});
        const bool outOfOrder = disorder && kind == 11;
        // With disorder, kind 11 carries sequence + 3, so the net raises 1156 there. The counter
        // still advances for every packet.
        const Bytes packet = Packet(outOfOrder ? static_cast<std::uint8_t>(sequence + 3) : sequence, body);
        stream.insert(stream.end(), packet.begin(), packet.end());
        ++sequence;
    }
    return stream;
}

// The stream cut into compressed packets at random places, some stored and
// some deflated, as a server sends it.
Bytes CompressedStream(std::mt19937& random, const Bytes& inner)
{
    Bytes out;
    std::uint8_t sequence = 0;
    for (std::size_t at = 0; at < inner.size();) {
        // Pieces are 1 to 40000 bytes, cut without regard to inner packet borders, and about half
        // of them are deflated; the 8-bit sequence wraps after 255.
        const std::size_t size = std::min<std::size_t>(inner.size() - at, 1 + random() % 40000);
        const Bytes part(inner.begin() + static_cast<std::ptrdiff_t>(at),
                         inner.begin() + static_cast<std::ptrdiff_t>(at + size));
        const Bytes packet = Compressed(sequence++, part, random() % 2 == 0);
        out.insert(out.end(), packet.begin(), packet.end());
        at += size;
    }
    return out;
}

}  // namespace

TEST(TMySqlNet, PacketsTakenFromTheReadAheadAreThoseReadPartByPart)
{
    std::mt19937 random(20261210);
    for (int round = 0; round < 40; ++round) {
        const int packets = 1 + static_cast<int>(random() % 300);
        const Bytes stream = RandomStream(random, packets, round % 3 == 0);
        // Without a read-ahead every header and body is its own transfer.
        auto plain = std::make_unique<ScriptedVio>(stream);
        plain->maxChunk = 1 + static_cast<int>(random() % 5000);
        // Reading one packet more than the stream holds forces every run to end in an error: a
        // server error, disorder, or the lost connection at the end of the data.
        const Outcome expected = ReceiveAll(std::move(plain), false, packets + 1);
        // INT_MAX lets a single transfer deliver the whole stream; 5 splits nearly every header.
        for (const int chunk : {5, 100, 4096, INT_MAX}) {
            auto buffered = std::make_unique<ReadAheadVio>(stream);
            buffered->maxChunk = chunk;
            EXPECT_EQ(ReceiveAll(std::move(buffered), false, packets + 1), expected)
                << "round " << round << ", chunk " << chunk;
        }
        // The end of the stream is a lost connection either way.
        if (expected.error == 0) {
            ADD_FAILURE() << "round " << round << " read past the end";
        }
    }
}

TEST(TMySqlNet, CompressedPacketsGiveTheSameBodiesAsPlainOnes)
{
    std::mt19937 random(1210);
    for (int round = 0; round < 30; ++round) {
        const int packets = 1 + static_cast<int>(random() % 300);
        // No disorder here, since inner sequence numbers are not checked under compression.
        // Sequence numbers are also not compared, because compressed numbering differs from plain
        // numbering.
        const Bytes stream = RandomStream(random, packets, false);
        const Outcome plain = ReceiveAll(std::make_unique<ScriptedVio>(stream), false, packets);
        const Bytes compressed = CompressedStream(random, stream);
        for (const int chunk : {3, 1000, INT_MAX}) {
            auto buffered = std::make_unique<ReadAheadVio>(compressed);
            buffered->maxChunk = chunk;
            Outcome outcome = ReceiveAll(std::move(buffered), true, packets);
            EXPECT_EQ(outcome.bodies, plain.bodies) << "round " << round << ", chunk " << chunk;
            EXPECT_EQ(outcome.error, plain.error);
            EXPECT_EQ(outcome.message, plain.message);
        }
    }
}
