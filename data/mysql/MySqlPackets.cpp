// Decoders of the MySQL wire structures over byte spans.
#include "data/mysql/MySqlPackets.h"

#include "data/mysql/MySqlBind.h"
#include "data/mysql/MySqlException.h"
#include "platform/rtl/ByteOrder.h"
#include "platform/rtl/Exception.h"

#include <algorithm>
#include <cstring>

// --- 1. TMySqlPacketReader ------------------------------------------------------

void RaiseMalformedPacket()
{
    // Declared [[noreturn]] in the header, so callers such as Need and the decoders may treat
    // every path through it as ending the read.
    throw EMySqlException(CR_MALFORMED_PACKET);
}

TMySqlPacketReader::TMySqlPacketReader(TByteSpan body, int position) : body_(body), position_(position)
{
    // A position equal to the body's size is allowed and leaves nothing to read. A negative
    // position, or one past the end, raises 2027 before any read.
    if (position_ < 0 || static_cast<std::size_t>(position_) > body_.size())
        RaiseMalformedPacket();
}

void TMySqlPacketReader::Need(int count) const
{
    // A negative count raises as well, so no caller can move the position backwards. With nothing
    // left, only a count of 0 passes.
    if (count < 0 || count > Remaining())
        RaiseMalformedPacket();
}

std::uint8_t TMySqlPacketReader::ReadByte()
{
    Need(1);
    return body_[static_cast<std::size_t>(position_++)];
}

std::uint16_t TMySqlPacketReader::ReadUInt16()
{
    Need(2);
    const std::uint8_t* p = body_.data() + position_;
    position_ += 2;
    return ReadLE16(p);
}

std::int16_t TMySqlPacketReader::ReadInt16()
{
    // The same two bytes as ReadUInt16, reinterpreted: 0xFF 0xFF gives -1, not 65535.
    return static_cast<std::int16_t>(ReadUInt16());
}

std::int32_t TMySqlPacketReader::ReadInt24()
{
    Need(3);
    const std::uint8_t* p = body_.data() + position_;
    position_ += 3;
    // A 24-bit value is at most 0xFFFFFF, so the int32 result is never negative; unlike ReadInt16,
    // it is not sign-extended.
    return static_cast<std::int32_t>(ReadLE24(p));
}

std::int32_t TMySqlPacketReader::ReadInt32()
{
    Need(4);
    const std::uint8_t* p = body_.data() + position_;
    position_ += 4;
    return static_cast<std::int32_t>(ReadLE32(p));
}

std::int64_t TMySqlPacketReader::ReadInt64()
{
    // Unlike the other reads, this one raises ArgumentException rather than 2027 when the body is
    // too short. ReadDouble and the 254 length marker inherit that.
    if (Remaining() < 8)
        throw ArgumentException("Cannot read 8 bytes: the packet ends first");
    const std::uint64_t value = ReadLE64(body_.data() + position_);
    position_ += 8;
    return static_cast<std::int64_t>(value);
}

double TMySqlPacketReader::ReadDouble()
{
    const std::int64_t bits = ReadInt64();
    double value;
    // The eight bytes are taken as the double's bit pattern, unchanged.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::int64_t TMySqlPacketReader::ReadFieldLength()
{
    const std::uint8_t marker = ReadByte();
    // After 254, the 8-byte value is signed, so a length above INT64_MAX comes back negative; the
    // callers' length < 0 checks catch it.
    switch (marker) {
    case 251: return NullLength;
    case 252: return ReadUInt16();
    case 253: return ReadInt24();
    case 254: return ReadInt64();
    case 255: throw ArgumentException("Invalid length-coded marker 255");
    default: return marker;
    }
}

AnsiString TMySqlPacketReader::ReadString()
{
    const std::uint8_t* start = body_.data() + position_;
    const auto left = static_cast<std::size_t>(Remaining());
    // memchr is not called when nothing remains, because start may then point one past the body.
    const void* zero = left > 0 ? std::memchr(start, 0, left) : nullptr;
    const std::size_t length = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - start) : left;
    // With a terminator the position moves past it: "abc\0" gives "abc" and moves 4. Without one,
    // the rest of the body is taken and the position ends at the size.
    position_ += static_cast<int>(length) + (zero ? 1 : 0);
    return AnsiString(reinterpret_cast<const char*>(start), length);
}

AnsiString TMySqlPacketReader::ReadString(int length)
{
    const TByteSpan bytes = ReadBytes(length);
    return AnsiString(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

AnsiString TMySqlPacketReader::ReadLengthCodedString()
{
    const std::int64_t length = ReadFieldLength();
    if (length == NullLength)
        return AnsiString();
    // Checked against Remaining before the narrowing cast, so the int keeps the 64-bit value.
    if (length < 0 || length > Remaining())
        RaiseMalformedPacket();
    return ReadString(static_cast<int>(length));
}

TByteSpan TMySqlPacketReader::ReadBytes(int count)
{
    Need(count);
    // The result is a view into the body, not a copy; it stays valid only as long as the body's
    // bytes do.
    const TByteSpan bytes = body_.subspan(static_cast<std::size_t>(position_), static_cast<std::size_t>(count));
    position_ += count;
    return bytes;
}

void TMySqlPacketReader::Skip(int count)
{
    Need(count);
    position_ += count;
}

void TMySqlPacketReader::ExpectEnd() const
{
    if (Remaining() != 0)
        RaiseMalformedPacket();
}

// --- 2. Length-coded integers ------------------------------------------------------

int FieldLengthSize(std::int64_t n)
{
    // 251 needs three bytes because values 251 to 254 are markers: 250 → 1, 251 → 3, 0xFFFF → 3,
    // 0x10000 → 4. Any negative n falls through to 9.
    if (n >= 0 && n < 251)
        return 1;
    if (n >= 0 && n < 0x10000)
        return 3;
    if (n >= 0 && n < 0x1000000)
        return 4;
    return 9;
}

void AppendFieldLength(std::vector<std::uint8_t>& out, std::int64_t n)
{
    // The unsigned copy makes the shifts below give the two's-complement bytes of a negative n.
    const auto value = static_cast<std::uint64_t>(n);
    int bytes;
    switch (FieldLengthSize(n)) {
    case 1: out.push_back(static_cast<std::uint8_t>(n)); return;
    case 3:
        out.push_back(252);
        bytes = 2;
        break;
    case 4:
        out.push_back(253);
        bytes = 3;
        break;
    default:
        out.push_back(254);
        bytes = 8;
        break;
    }
    // Low byte first; for example, 300 appends 252, 0x2C, 0x01.
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// --- 3. Packet kinds -----------------------------------------------------------------

TMySqlGreeting DecodeGreeting(TByteSpan body)
{
    TMySqlPacketReader reader(body);
    TMySqlGreeting greeting;
    greeting.ProtocolVersion = reader.ReadByte();
    if (greeting.ProtocolVersion != 10)
        throw EMySqlException(CR_VERSION_ERROR, GetError(CR_VERSION_ERROR, greeting.ProtocolVersion, 10));
    greeting.ServerVersion = reader.ReadString();
    greeting.ThreadId = reader.ReadInt32();
    // The first eight scramble bytes. Position p, taken next, is the filler byte after them.
    const TByteSpan head = reader.ReadBytes(8);
    std::copy(head.begin(), head.end(), greeting.Scramble.begin());
    const int p = reader.Position();
    reader.Skip(1);
    const int size = static_cast<int>(body.size());
    // Capabilities occupy p+1 and p+2, so they need a body of at least p+3 bytes.
    if (size >= p + 3)
        greeting.ServerCapabilities = reader.ReadInt16();
    if (size >= p + 18) {
        greeting.ServerCharset = reader.ReadByte();
        greeting.ServerStatus = reader.ReadUInt16();
        // The charset is at p+3 and the status at p+4 and p+5. The thirteen filler bytes run from
        // p+6 to p+18, so the reader restarts at p+19. The min keeps the constructor from raising
        // when the body ends exactly at p+18.
        reader = TMySqlPacketReader(body, std::min(p + 19, size));
    }
    // The rest of the scramble follows the thirteen filler bytes; older
    // servers stop before it, and then only the first eight bytes exist.
    if (size >= p + 31) {
        // Bytes p+19 to p+30 hold scramble bytes 8-19, hence the p+31 bound. When the body is
        // between p+3 and p+18 bytes, the reader was not moved, but this branch is not reached
        // either.
        const TByteSpan tail = reader.ReadBytes(12);
        std::copy(tail.begin(), tail.end(), greeting.Scramble.begin() + 8);
        greeting.FullScramble = true;
    }
    return greeting;
}

TMySqlOkPacket DecodeOkPacket(TByteSpan body, bool protocol41, bool withStatus)
{
    TMySqlPacketReader reader(body);
    // The leading 0 is read as a length-coded value; any other first value, including the NULL
    // marker, raises 2027.
    if (reader.ReadFieldLength() != 0)
        RaiseMalformedPacket();
    TMySqlOkPacket ok;
    ok.AffectedRows = reader.ReadFieldLength();
    ok.InsertId = reader.ReadFieldLength();
    if (protocol41 || withStatus) {
        ok.HasStatus = true;
        ok.ServerStatus = reader.ReadUInt16();
    }
    if (protocol41)
        ok.WarningCount = reader.ReadUInt16();
    // The message is optional, but once it is read nothing may follow it.
    if (!reader.AtEnd())
        ok.Info = reader.ReadLengthCodedString();
    reader.ExpectEnd();
    return ok;
}

bool IsErrorPacket(TByteSpan body)
{
    return !body.empty() && body[0] == 255;
}

TMySqlErrorPacket DecodeErrorPacket(TByteSpan body)
{
    TMySqlPacketReader reader(body);
    if (reader.ReadByte() != 255)
        RaiseMalformedPacket();
    TMySqlErrorPacket error;
    error.Code = reader.ReadUInt16();
    // The text runs to a zero byte or to the body's end; the zero, if any, is not part of the
    // message.
    error.Message = reader.ReadString();
    return error;
}

bool IsEndPacket(TByteSpan body)
{
    // 254 is also the 8-byte length marker, and a row value using it needs at least 9 bytes. So a
    // short body starting with 254 is taken as the end of rows.
    return !body.empty() && body.size() < 9 && body[0] == 254;
}

namespace {

// One length-coded value of a column description, as its bytes.
TByteSpan ColumnValue(TMySqlPacketReader& reader)
{
    // The NULL marker gives an empty span, which TextOf turns into an empty string. LittleEndian
    // on an empty span raises 2027.
    const std::int64_t length = reader.ReadFieldLength();
    if (length == NullLength)
        return {};
    if (length < 0 || length > reader.Remaining())
        RaiseMalformedPacket();
    return reader.ReadBytes(static_cast<int>(length));
}

AnsiString TextOf(TByteSpan bytes)
{
    return AnsiString(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

int LittleEndian(TByteSpan bytes, std::size_t at, int count)
{
    // Raises when the requested bytes pass the span's end. For example, the 4.1 block must have at
    // least 10 bytes for the decimals read at offset 8.
    if (at + static_cast<std::size_t>(count) > bytes.size())
        RaiseMalformedPacket();
    int value = 0;
    // Built from the highest byte down: {0x34, 0x12} gives 0x1234. A count of 1 returns the byte
    // itself.
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

}  // namespace

TMySqlFieldInfo DecodeColumn(TByteSpan body, bool protocol41, bool longFlag)
{
    TMySqlPacketReader reader(body);
    if (protocol41) {
        const AnsiString db = TextOf(ColumnValue(reader));
        const AnsiString table = TextOf(ColumnValue(reader));
        const AnsiString orgTable = TextOf(ColumnValue(reader));
        const AnsiString name = TextOf(ColumnValue(reader));
        const AnsiString orgName = TextOf(ColumnValue(reader));
        const TByteSpan block = ColumnValue(reader);
        reader.ExpectEnd();
        // Fixed offsets within the block: charset 0-1, length 2-4, type 5, flags 6-7, decimals
        // 8-9. Any bytes beyond offset 9 are ignored.
        const int charsetNr = LittleEndian(block, 0, 2);
        const int length = LittleEndian(block, 2, 3);
        const int fieldType = LittleEndian(block, 5, 1);
        const int flags = LittleEndian(block, 6, 2);
        const int decimals = LittleEndian(block, 8, 2);
        return MySqlFieldInfo(name, orgName, table, orgTable, db, AnsiString(), length, decimals, 0, flags, charsetNr,
                              static_cast<std::uint8_t>(fieldType));
    }
    const AnsiString table = TextOf(ColumnValue(reader));
    const AnsiString name = TextOf(ColumnValue(reader));
    // In the 4.0 layout, length and type are separate length-coded values; only their first 3
    // bytes and first byte are used. The table name also fills the underlying-table argument.
    const int length = LittleEndian(ColumnValue(reader), 0, 3);
    const int fieldType = LittleEndian(ColumnValue(reader), 0, 1);
    const TByteSpan flagBlock = ColumnValue(reader);
    reader.ExpectEnd();
    // With longFlag, the flags take two bytes and the decimals sit at byte 2; without it, the
    // flags take one byte and the decimals sit at byte 1.
    const int flags = longFlag ? LittleEndian(flagBlock, 0, 2) : LittleEndian(flagBlock, 0, 1);
    const int decimals = longFlag ? LittleEndian(flagBlock, 2, 1) : LittleEndian(flagBlock, 1, 1);
    return MySqlFieldInfo(name, AnsiString(), table, table, AnsiString(), AnsiString(), length, decimals, 0, flags, 0,
                          static_cast<std::uint8_t>(fieldType));
}

namespace {

// A value's length from its length-coded prefix at `pos`; advances `pos`
// past the prefix. 251 is null. An 8-byte length uses its low 32 bits.
int ValueLength(TByteSpan row, std::size_t& pos, bool& isNull)
{
    if (pos >= row.size())
        RaiseMalformedPacket();
    const std::uint8_t marker = row[pos++];
    isNull = false;
    switch (marker) {
    case 251: isNull = true; return 0;
    // pos moves before LittleEndian checks the bounds, but a failed check raises, so the moved pos
    // is never used. For example, 252 0x10 0x01 gives 272.
    case 252: pos += 2; return LittleEndian(row, pos - 2, 2);
    case 253: pos += 3; return LittleEndian(row, pos - 3, 3);
    case 254: {
        if (pos + 8 > row.size())
            RaiseMalformedPacket();
        // The low 32 bits are read as two 16-bit halves, each of which fits an int, and joined
        // unsigned. The high four bytes are skipped unexamined; a result above 0x7FFFFFFF raises.
        const std::uint32_t low = static_cast<std::uint32_t>(LittleEndian(row, pos, 2)) |
                                  (static_cast<std::uint32_t>(LittleEndian(row, pos + 2, 2)) << 16);
        pos += 8;
        if (low > 0x7FFFFFFFu)
            RaiseMalformedPacket();
        return static_cast<int>(low);
    }
    case 255: throw ArgumentException("Invalid length-coded marker 255");
    default: return marker;
    }
}

void PlaceNull(TMySqlBind& bind)
{
    bind.IsNull = true;
    bind.Offset = 0;
    bind.Length = 0;
}

void PlaceValue(TByteSpan row, std::size_t& pos, int length, TMySqlBind& bind)
{
    // Callers leave pos at most row.size(), so the subtraction cannot wrap.
    if (static_cast<std::size_t>(length) > row.size() - pos)
        RaiseMalformedPacket();
    bind.IsNull = false;
    bind.Offset = static_cast<int>(pos);
    bind.Length = length;
    pos += static_cast<std::size_t>(length);
}

}  // namespace

void DecodeTextRow(TByteSpan row, TMySqlBinds& binds)
{
    const std::uint8_t* bytes = row.data();
    const std::size_t size = row.size();
    std::size_t pos = 0;
    for (TMySqlBind& bind : binds.Binds) {
        // 256 marks a row that ended before this column: it takes neither fast path, and
        // ValueLength then raises 2027.
        const unsigned marker = pos < size ? bytes[pos] : 256u;
        // Most values are shorter than 251 bytes: a one-byte length.
        if (marker < 251) [[likely]] {
            const std::size_t length = marker;
            ++pos;
            // pos was below size before the increment, so size - pos does not wrap.
            if (length > size - pos) [[unlikely]]
                RaiseMalformedPacket();
            bind.IsNull = false;
            bind.Offset = static_cast<int>(pos);
            bind.Length = static_cast<int>(length);
            pos += length;
            continue;
        }
        if (marker == 251) {
            ++pos;
            PlaceNull(bind);
            continue;
        }
        // Longer values: the position goes through a copy, so that the
        // loop's own stays in a register.
        std::size_t at = pos;
        bool isNull;
        const int length = ValueLength(row, at, isNull);
        if (isNull)
            PlaceNull(bind);
        else
            PlaceValue(row, at, length, bind);
        pos = at;
    }
    // Leftover bytes raise, so a row with more values than binds fails here; one with fewer fails
    // in the loop.
    if (pos != row.size())
        RaiseMalformedPacket();
    // Every bind's Offset counts from the start of row.
    binds.Buffer = row;
}

void DecodeBinaryRow(TByteSpan row, const TMySqlFieldInfos& fields, TMySqlBinds& binds)
{
    const int count = binds.Count();
    if (static_cast<int>(fields.size()) < count)
        RaiseMalformedPacket();
    // The null bits start at bit 2, so count + 2 bits are rounded up to whole bytes: 6 columns fit
    // in 1 byte, and 7 columns need 2.
    const std::size_t bitmapSize = static_cast<std::size_t>((count + 9) / 8);
    // Byte 0 is passed over unread; values begin right after the bitmap.
    if (row.size() < 1 + bitmapSize)
        RaiseMalformedPacket();
    std::size_t pos = 1 + bitmapSize;
    std::size_t bitmapByte = 1;
    unsigned mask = 4;
    for (int i = 0; i < count; ++i) {
        TMySqlBind& bind = binds[i];
        bind.FieldType = fields[static_cast<std::size_t>(i)].FieldType;
        const bool isNull = (row[bitmapByte] & mask) != 0;
        mask <<= 1;
        // After bit 7, the mask returns to bit 0 of the next byte. Since count + 2 ≤ 8 ×
        // bitmapSize, bitmapByte never passes the bitmap.
        if (mask > 0x80) {
            mask = 1;
            ++bitmapByte;
        }
        if (isNull) {
            PlaceNull(bind);
            continue;
        }
        int length;
        // These types have fixed widths, INT24 included at 4 bytes; every other type carries a
        // length-coded prefix.
        switch (bind.FieldType) {
        case FIELD_TYPE_TINY: length = 1; break;
        case FIELD_TYPE_SHORT:
        case FIELD_TYPE_YEAR: length = 2; break;
        case FIELD_TYPE_LONG:
        case FIELD_TYPE_FLOAT:
        case FIELD_TYPE_INT24: length = 4; break;
        case FIELD_TYPE_DOUBLE:
        case FIELD_TYPE_LONGLONG: length = 8; break;
        default: {
            bool lengthIsNull;
            length = ValueLength(row, pos, lengthIsNull);
            if (lengthIsNull) {
                PlaceNull(bind);
                // This continue belongs to the for loop, so PlaceValue is skipped for a value
                // whose length prefix is the NULL marker.
                continue;
            }
        }
        }
        PlaceValue(row, pos, length, bind);
    }
    if (pos != row.size())
        RaiseMalformedPacket();
    binds.Buffer = row;
}
