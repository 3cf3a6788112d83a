// The wire structures of the MySQL protocol, as pure functions over bytes.
//
// Nothing here touches a transport: each decoder takes one packet body as a
// read-only span and either returns what it holds or raises. That keeps the
// protocol logic testable byte for byte and lets the fuzz targets call the
// very functions the session uses. Decoders check every length against the
// body before reading and refuse bodies with bytes left over where the
// layout is closed (OK packets, column descriptions, rows).
//
// Errors raised:
//   - EMySqlException 2027 "Malformed packet": a body too short for what it
//     announces, a value running past the end, or bytes left over;
//   - ArgumentException: the length marker 255, and an 8-byte read with
//     fewer than 8 bytes left;
//   - EMySqlException 2007: a greeting whose protocol version is not 10.
//
// Contents
//   1. TMySqlPacketReader: bounds-checked little-endian reads
//   2. Length-coded integers, written
//   3. Packet kinds: greeting, OK, error, end, column description, rows
#pragma once

#include "data/mysql/MyCall.h"
#include "platform/rtl/Strings.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class TMySqlBinds;

using TByteSpan = std::span<const std::uint8_t>;

// Constants of the framing, shared by the packet layer and the decoders.
inline constexpr int NET_HEADER_SIZE = 4;
inline constexpr int COMP_HEADER_SIZE = 3;
inline constexpr int BufferLength = 8192;
inline constexpr int MaxAllowedPacket = 0x40000000;
inline constexpr int MaxPacketLength = 0xFFFFFF;
inline constexpr int NullLength = -1;

// --- 1. Bounds-checked reads ------------------------------------------------
class TMySqlPacketReader {
public:
    explicit TMySqlPacketReader(TByteSpan body, int position = 0);

    [[nodiscard]] int Position() const { return position_; }
    [[nodiscard]] int Remaining() const { return static_cast<int>(body_.size()) - position_; }
    [[nodiscard]] bool AtEnd() const { return Remaining() <= 0; }

    std::uint8_t ReadByte();
    std::int16_t ReadInt16();
    std::uint16_t ReadUInt16();
    std::int32_t ReadInt24();
    std::int32_t ReadInt32();
    std::int64_t ReadInt64();  // ArgumentException with fewer than 8 bytes left
    double ReadDouble();       // the same
    // 251 gives NullLength; 252, 253, 254 a 2-, 3- or 8-byte value; 255 raises.
    std::int64_t ReadFieldLength();
    // Up to the next zero byte (consumed), or to the end when there is none.
    AnsiString ReadString();
    AnsiString ReadString(int length);
    // A length-coded string; the NULL marker gives "".
    AnsiString ReadLengthCodedString();
    TByteSpan ReadBytes(int count);
    void Skip(int count);
    // Raises 2027 when bytes are left.
    void ExpectEnd() const;

private:
    void Need(int count) const;

    TByteSpan body_;
    int position_;
};

[[noreturn]] void RaiseMalformedPacket();

// --- 2. Length-coded integers ------------------------------------------------
// n < 251: one byte; < 0x10000: 252 + 2 bytes; < 0x1000000: 253 + 3 bytes;
// otherwise 254 + 8 bytes (n sign-extended).
void AppendFieldLength(std::vector<std::uint8_t>& out, std::int64_t n);
[[nodiscard]] int FieldLengthSize(std::int64_t n);

// --- 3. Packet kinds -----------------------------------------------------------
// The server's first packet. `p` in the comments is the filler byte after the
// first eight scramble bytes; what follows it is read only when the body is
// long enough to hold it.
struct TMySqlGreeting {
    int ProtocolVersion = 0;
    AnsiString ServerVersion;
    std::int32_t ThreadId = 0;
    std::array<std::uint8_t, 20> Scramble{};
    bool FullScramble = false;            // bytes 8-19 present (body of p + 31 bytes or more)
    std::int32_t ServerCapabilities = 0;  // 16 bits, sign-extended; 0 when absent
    int ServerCharset = 0;
    int ServerStatus = 2;  // autocommit unless the greeting says otherwise
};
TMySqlGreeting DecodeGreeting(TByteSpan body);

// An OK packet, its leading 0 included. `protocol41` selects the early 4.1
// layout (status and warnings); otherwise the status is present when
// `withStatus` holds. The message is a length-coded string, when present.
struct TMySqlOkPacket {
    std::int64_t AffectedRows = 0;
    std::int64_t InsertId = 0;
    bool HasStatus = false;
    int ServerStatus = 0;
    int WarningCount = 0;
    AnsiString Info;
};
TMySqlOkPacket DecodeOkPacket(TByteSpan body, bool protocol41, bool withStatus);

// An error packet: 0xFF, the number (2 bytes), the text up to a zero byte or
// the end of the body.
struct TMySqlErrorPacket {
    int Code = 0;
    AnsiString Message;
};
[[nodiscard]] bool IsErrorPacket(TByteSpan body);
TMySqlErrorPacket DecodeErrorPacket(TByteSpan body);

// The end-of-rows packet: shorter than 9 bytes and starting with 254.
[[nodiscard]] bool IsEndPacket(TByteSpan body);

// One column description. The 4.0 layout has five values (table, name,
// length, type, flags and decimals: two flag bytes with `longFlag`, else one);
// the early 4.1 layout six (database, table, underlying table, name,
// underlying name and a fixed block).
TMySqlFieldInfo DecodeColumn(TByteSpan body, bool protocol41, bool longFlag);

// A text row: one length-coded value per column, placed into the binds
// (offset and length inside `row`; 251 is null with offset 0, length 0).
void DecodeTextRow(TByteSpan row, TMySqlBinds& binds);
// A binary row of a prepared statement: a null bitmap from byte 1 (first
// column at bit 2), then each value by its column type.
void DecodeBinaryRow(TByteSpan row, const TMySqlFieldInfos& fields, TMySqlBinds& binds);
