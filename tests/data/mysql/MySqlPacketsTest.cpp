/*
 * Tests the stand-alone packet codecs: length-coded integers, TMySqlPacketReader's bounded reads,
 * and the decoders for greeting, OK, error and end packets, column descriptions, and text and
 * binary rows. Every decoder is given a packet body without its 4-byte header. Reads that run past
 * the body raise MySQL error 2027. Some bad markers, 8-byte reads and double reads raise
 * ArgumentException instead. Row decoders record each value as an offset and length into the
 * binds' shared buffer, which holds the whole row.
 */
#include "data/mysql/MySqlPackets.h"

#include "data/mysql/MySqlBind.h"
#include "data/mysql/MySqlException.h"
#include "tests/data/mysql/ScriptedVio.h"

#include <gtest/gtest.h>

namespace {

// The greeting of a MariaDB 10.11 server, with scramble "01234567" +
// "89abcdefghij", capabilities 0xF7FE, character set 8 and status 2.
Bytes MariaDbGreeting()
{
    // The thread id is 2a 00 00 00 = 42. The scramble comes in two parts, 8 bytes and then 12
    // bytes, each ended by a zero byte. fe f7 are the low capability bytes, followed by charset 08
    // and status 02 00.
    return Concat({Hex("0a"), Text("5.5.5-10.11.19-MariaDB"), Hex("00"), Hex("2a 00 00 00"), Text("01234567"),
                   Hex("00 fe f7 08 02 00 ff 81 15 00 00 00 00 00 00 07 00 00 00"), Text("89abcdefghij"), Hex("00"),
                   Text("mysql_native_password"), Hex("00")});
}

}  // namespace

// --- Length-coded integers ----------------------------------------------------------

TEST(LengthCodedInteger, EncodesAndDecodesEachWidth)
{
    const struct {
        const char* name;
        std::int64_t value;
        const char* hex;
    } cases[] = {
        {"zero", 0, "00"},
        {"largest one-byte value", 250, "fa"},
        {"251 needs the 2-byte form", 251, "fc fb 00"},
        {"largest 2-byte value", 65535, "fc ff ff"},
        {"smallest 3-byte value", 65536, "fd 00 00 01"},
        {"largest 3-byte value", 16777215, "fd ff ff ff"},
        {"smallest 8-byte value", 16777216, "fe 00 00 00 01 00 00 00 00"},
        {"negative values are sign-extended", -2, "fe fe ff ff ff ff ff ff ff"},
    };
    // 251 cannot take one byte because fb is the null marker; it becomes fc plus 2 bytes. -2
    // becomes fe plus its 8-byte two's complement.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes encoded;
        AppendFieldLength(encoded, c.value);
        EXPECT_EQ(encoded, Hex(c.hex));
        // FieldLengthSize has to agree with the number of bytes AppendFieldLength wrote.
        EXPECT_EQ(FieldLengthSize(c.value), static_cast<int>(encoded.size()));
        TMySqlPacketReader reader(encoded);
        EXPECT_EQ(reader.ReadFieldLength(), c.value);
        EXPECT_TRUE(reader.AtEnd());
    }
}

TEST(LengthCodedInteger, MarkerNullAndBadMarkers)
{
    const Bytes nullMarker = Hex("fb");
    // A lone fb decodes to NullLength rather than a number.
    EXPECT_EQ(TMySqlPacketReader(nullMarker).ReadFieldLength(), NullLength);
    const Bytes bad = Hex("ff");
    // The marker ff and a short 8-byte length throw ArgumentException, but a short 2-byte length
    // gives 2027.
    EXPECT_THROW(TMySqlPacketReader(bad).ReadFieldLength(), ArgumentException);
    const Bytes shortWide = Hex("fe 01 02 03");
    EXPECT_THROW(TMySqlPacketReader(shortWide).ReadFieldLength(), ArgumentException);
    const Bytes shortTwo = Hex("fc 01");
    ExpectMySqlError(2027, [&] { (void)TMySqlPacketReader(shortTwo).ReadFieldLength(); });
}

TEST(TMySqlPacketReader, StringsEndAtAZeroByteOrTheEndOfTheBody)
{
    const Bytes body = Concat({Text("abc"), Hex("00"), Text("rest")});
    TMySqlPacketReader reader(body);
    EXPECT_EQ(reader.ReadString(), "abc");
    EXPECT_EQ(reader.ReadString(), "rest");
    EXPECT_TRUE(reader.AtEnd());
    // At the end of the body, ReadString returns an empty string instead of throwing.
    EXPECT_EQ(reader.ReadString(), "");
}

TEST(TMySqlPacketReader, ReadsPastTheEndAreMalformed)
{
    const Bytes body = Hex("01 02 03");
    TMySqlPacketReader reader(body);
    // The failed 4-byte read does not advance the reader, so the 3-byte read that follows still
    // sees 01 02 03.
    ExpectMySqlError(2027, [&] { (void)reader.ReadInt32(); });
    EXPECT_EQ(reader.ReadInt24(), 0x030201);
    ExpectMySqlError(2027, [&] { (void)reader.ReadByte(); });
    // Fresh readers are used here, so each short read starts from byte 0.
    EXPECT_THROW((void)TMySqlPacketReader(body).ReadInt64(), ArgumentException);
    EXPECT_THROW((void)TMySqlPacketReader(body).ReadDouble(), ArgumentException);
    ExpectMySqlError(2027, [&] { (void)TMySqlPacketReader(body).ReadString(4); });
}

// --- Greeting -------------------------------------------------------------------------

TEST(DecodeGreeting, ReadsAMariaDbGreeting)
{
    const TMySqlGreeting greeting = DecodeGreeting(MariaDbGreeting());
    EXPECT_EQ(greeting.ProtocolVersion, 10);
    EXPECT_EQ(greeting.ServerVersion, "5.5.5-10.11.19-MariaDB");
    EXPECT_EQ(greeting.ThreadId, 42);
    // The two scramble parts are joined into 20 bytes, and FullScramble is set only when the
    // 12-byte tail is present.
    EXPECT_EQ(std::string(greeting.Scramble.begin(), greeting.Scramble.end()), "0123456789abcdefghij");
    EXPECT_TRUE(greeting.FullScramble);
    // 16 bits, sign-extended.
    EXPECT_EQ(greeting.ServerCapabilities, static_cast<std::int32_t>(0xFFFFF7FE));
    EXPECT_EQ(greeting.ServerCharset, 8);
    EXPECT_EQ(greeting.ServerStatus, 2);
}

TEST(DecodeGreeting, ReadsOnlyWhatAShortGreetingHolds)
{
    const struct {
        const char* name;
        Bytes body;
        std::int32_t capabilities;
        int status;
        bool fullScramble;
    } cases[] = {
        {"ends after the filler", Concat({Hex("0a 33 2e 32 33 00 07 00 00 00"), Text("abcdefgh"), Hex("00")}), 0, 2,
         false},
        {"capabilities only", Concat({Hex("0a 34 00 07 00 00 00"), Text("abcdefgh"), Hex("00 2c 00")}), 0x2c, 2, false},
        {"status but no scramble tail",
         Concat({Hex("0a 34 00 07 00 00 00"), Text("abcdefgh"), Hex("00 2c a0 08 00 00"), Bytes(12, 0)}),
         static_cast<std::int32_t>(0xFFFFA02C), 0, false},
        {"scramble tail one byte short",
         Concat({Hex("0a 34 00 07 00 00 00"), Text("abcdefgh"), Hex("00 2c a0 08 00 00"), Bytes(13, 0),
                 Text("12345678901")}),
         static_cast<std::int32_t>(0xFFFFA02C), 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TMySqlGreeting greeting = DecodeGreeting(c.body);
        EXPECT_EQ(greeting.ServerCapabilities, c.capabilities);
        EXPECT_EQ(greeting.ServerStatus, c.status);
        EXPECT_EQ(greeting.FullScramble, c.fullScramble);
        EXPECT_EQ(std::string(greeting.Scramble.begin(), greeting.Scramble.begin() + 8), "abcdefgh");
    }
}

TEST(DecodeGreeting, RejectsOtherProtocolsAndTruncatedGreetings)
{
    try {
        (void)DecodeGreeting(Hex("09 34 00"));
        ADD_FAILURE() << "no exception";
    } catch (const EMySqlException& e) {
        EXPECT_EQ(e.ErrorCode(), 2007);
        EXPECT_EQ(e.Message(), "Protocol mismatch. Server Version = 9 Client Version = 10");
    }
    const struct {
        const char* name;
        const char* hex;
    } truncated[] = {
        {"empty", ""},
        {"version without end", "0a 35 2e 35"},
        {"thread id cut", "0a 35 00 01 02"},
        {"scramble cut", "0a 35 00 01 02 03 04 61 62 63"},
        {"no filler", "0a 35 00 01 02 03 04 61 62 63 64 65 66 67 68"},
    };
    for (const auto& c : truncated) {
        SCOPED_TRACE(c.name);
        ExpectMySqlError(2027, [&] { (void)DecodeGreeting(Hex(c.hex)); });
    }
}

// --- OK packets -------------------------------------------------------------------------

TEST(DecodeOkPacket, DecodesEachLayout)
{
    const struct {
        const char* name;
        const char* hex;
        bool protocol41;
        bool withStatus;
        TMySqlOkPacket expected;
    } cases[] = {
        {"4.0 without status: info follows the insert id",
         "00 01 02 03 61 62 63",
         false,
         false,
         {1, 2, false, 0, 0, "abc"}},
        {"4.0 with status", "00 05 00 02 00", false, true, {5, 0, true, 2, 0, ""}},
        {"4.0 with status and info",
         "00 fc e8 03 07 22 00 0a 52 6f 77 73 3a 20 31 30 30 30",
         false,
         true,
         {1000, 7, true, 0x22, 0, "Rows: 1000"}},
        {"early 4.1: status and warnings", "00 01 00 02 00 03 00", true, false, {1, 0, true, 2, 3, ""}},
        {"early 4.1 with info", "00 00 00 02 00 00 00 02 68 69", true, true, {0, 0, true, 2, 0, "hi"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TMySqlOkPacket ok = DecodeOkPacket(Hex(c.hex), c.protocol41, c.withStatus);
        EXPECT_EQ(ok.AffectedRows, c.expected.AffectedRows);
        EXPECT_EQ(ok.InsertId, c.expected.InsertId);
        EXPECT_EQ(ok.HasStatus, c.expected.HasStatus);
        EXPECT_EQ(ok.ServerStatus, c.expected.ServerStatus);
        EXPECT_EQ(ok.WarningCount, c.expected.WarningCount);
        EXPECT_EQ(ok.Info, c.expected.Info);
    }
}

TEST(DecodeOkPacket, RejectsMalformedPackets)
{
    const struct {
        const char* name;
        const char* hex;
    } cases[] = {
        {"not an OK packet", "01 00 00"},
        {"status cut", "00 00 00 02"},
        {"info longer than the packet", "00 00 00 02 00 05 61 62"},
        {"trailing bytes after the info", "00 00 00 02 00 01 61 62"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case decodes as 4.0 with status, so each failure comes from the layout itself and
        // ends in 2027.
        ExpectMySqlError(2027, [&] { (void)DecodeOkPacket(Hex(c.hex), false, true); });
    }
}

// --- Error and end packets -------------------------------------------------------------------

TEST(DecodeErrorPacket, ReadsNumberAndText)
{
    const struct {
        const char* name;
        Bytes body;
        int code;
        const char* message;
    } cases[] = {
        {"text to the end", Concat({Hex("ff 7a 04"), Text("Table 'x.y' doesn't exist")}), 1146,
         "Table 'x.y' doesn't exist"},
        {"text to a zero byte", Concat({Hex("ff 15 04"), Text("Access denied"), Hex("00"), Text("junk")}), 1045,
         "Access denied"},
        {"no text", Hex("ff e3 04"), 1251, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(IsErrorPacket(c.body));
        const TMySqlErrorPacket error = DecodeErrorPacket(c.body);
        EXPECT_EQ(error.Code, c.code);
        EXPECT_EQ(error.Message, c.message);
    }
    // A body too short for the code, or one not starting with ff, is 2027. An empty body is not an
    // error packet.
    ExpectMySqlError(2027, [] { (void)DecodeErrorPacket(Hex("ff 01")); });
    ExpectMySqlError(2027, [] { (void)DecodeErrorPacket(Hex("00 01 02")); });
    EXPECT_FALSE(IsErrorPacket(Hex("")));
}

TEST(IsEndPacket, IsShortAndStartsWith254)
{
    // An end packet starts with fe and is shorter than 9 bytes.
    EXPECT_TRUE(IsEndPacket(Hex("fe")));
    EXPECT_TRUE(IsEndPacket(Hex("fe 00 00 02 00")));
    EXPECT_FALSE(IsEndPacket(Hex("fe 00 00 00 00 00 00 00 00")));  // 9 bytes: a row with a long value
    EXPECT_FALSE(IsEndPacket(Hex("00")));
    EXPECT_FALSE(IsEndPacket(Hex("")));
}

// --- Column descriptions ---------------------------------------------------------------------

TEST(DecodeColumn, DecodesTheFourZeroLayouts)
{
    // table "t", name "id", length 11, type LONG, flags 0x4203, decimals 0.
    const Bytes longFlags = Hex("01 74 02 69 64 03 0b 00 00 01 03 03 03 42 00");
    // The last argument selects 2-byte flags. The numeric type gains NUM_FLAG. OrgTable takes the
    // table name, and OrgName and Db stay empty, since this layout has no such fields.
    TMySqlFieldInfo info = DecodeColumn(longFlags, false, true);
    EXPECT_EQ(info.Table, "t");
    EXPECT_EQ(info.OrgTable, "t");
    EXPECT_EQ(info.Name, "id");
    EXPECT_EQ(info.OrgName, "");
    EXPECT_EQ(info.Db, "");
    EXPECT_EQ(info.Length, 11);
    EXPECT_EQ(info.FieldType, FIELD_TYPE_LONG);
    EXPECT_EQ(info.Flags, 0x4203 | NUM_FLAG);
    EXPECT_EQ(info.Decimals, 0);
    EXPECT_EQ(info.CharsetNr, 0);

    // One flag byte and the decimals after it; a string column is not numeric.
    const Bytes shortFlags = Hex("00 01 73 03 14 00 00 01 fd 02 01 05");
    info = DecodeColumn(shortFlags, false, false);
    EXPECT_EQ(info.Table, "");
    EXPECT_EQ(info.Name, "s");
    EXPECT_EQ(info.Length, 20);
    EXPECT_EQ(info.FieldType, FIELD_TYPE_VAR_STRING);
    EXPECT_EQ(info.Flags, 1);
    EXPECT_EQ(info.Decimals, 5);
}

TEST(DecodeColumn, DecodesTheEarlyFourOneLayout)
{
    // db, table, org table, name, org name, then charset 8, length 255,
    // type VAR_STRING, flags 0x0001, decimals 0x001f.
    const Bytes body = Hex("02 64 62 01 74 02 74 30 01 61 02 61 30 0a 08 00 ff 00 00 fd 01 00 1f 00");
    const TMySqlFieldInfo info = DecodeColumn(body, true, true);
    EXPECT_EQ(info.Db, "db");
    EXPECT_EQ(info.Table, "t");
    EXPECT_EQ(info.OrgTable, "t0");
    EXPECT_EQ(info.Name, "a");
    EXPECT_EQ(info.OrgName, "a0");
    EXPECT_EQ(info.CharsetNr, 8);
    EXPECT_EQ(info.Length, 255);
    EXPECT_EQ(info.FieldType, FIELD_TYPE_VAR_STRING);
    EXPECT_EQ(info.Flags, 1);
    EXPECT_EQ(info.Decimals, 0x1f);
    // Def and MaxLength are not in the body, so they keep their empty and zero values.
    EXPECT_EQ(info.Def, "");
    EXPECT_EQ(info.MaxLength, 0);
}

TEST(DecodeColumn, RejectsMalformedDescriptions)
{
    const struct {
        const char* name;
        const char* hex;
        bool protocol41;
    } cases[] = {
        {"length value too short", "01 74 02 69 64 02 0b 00 01 03 03 03 42 00", false},
        {"flags value too short", "01 74 02 69 64 03 0b 00 00 01 03 01 03", false},
        {"null length", "01 74 02 69 64 fb 01 03 03 03 42 00", false},
        {"name longer than the packet", "01 74 09 69 64", false},
        {"trailing byte", "01 74 02 69 64 03 0b 00 00 01 03 03 03 42 00 00", false},
        {"fixed block too short", "00 00 00 01 61 00 05 08 00 ff 00 00", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectMySqlError(2027, [&] { (void)DecodeColumn(Hex(c.hex), c.protocol41, true); });
    }
}

// --- Rows -------------------------------------------------------------------------------

TEST(DecodeTextRow, PlacesEachValueInItsBind)
{
    // "1", NULL, "" and a 300-byte value with a 2-byte length.
    const Bytes row = Concat({Hex("01 31 fb 00 fc 2c 01"), Bytes(300, 'x')});
    TMySqlBinds binds(4);
    DecodeTextRow(row, binds);
    EXPECT_FALSE(binds[0].IsNull);
    // Offsets index into the whole row: "1" starts at byte 1, and the 300-byte value starts at 7,
    // after 01 31 fb 00 fc 2c 01.
    EXPECT_EQ(binds[0].Offset, 1);
    EXPECT_EQ(binds[0].Length, 1);
    EXPECT_TRUE(binds[1].IsNull);
    // A null value keeps offset 0 and length 0.
    EXPECT_EQ(binds[1].Offset, 0);
    EXPECT_EQ(binds[1].Length, 0);
    // A value of length 0 is not null.
    EXPECT_FALSE(binds[2].IsNull);
    EXPECT_EQ(binds[2].Length, 0);
    EXPECT_EQ(binds[3].Offset, 7);
    EXPECT_EQ(binds[3].Length, 300);
    EXPECT_EQ(binds.Buffer.size(), row.size());
    EXPECT_EQ(binds[0].GetString(), "1");
}

TEST(DecodeTextRow, AnEightByteLengthUsesItsLowHalfAndSkipsAllEight)
{
    // The fe length spans 8 bytes. Its low half 02 00 00 00 gives length 2, so the value starts at
    // 1 + 8 = 9.
    const Bytes row = Hex("fe 02 00 00 00 ff ff ff ff 61 62 01 63");
    TMySqlBinds binds(2);
    DecodeTextRow(row, binds);
    EXPECT_EQ(binds[0].Offset, 9);
    EXPECT_EQ(binds[0].Length, 2);
    EXPECT_EQ(binds[1].GetString(), "c");
}

TEST(DecodeTextRow, RejectsRowsThatDoNotMatchTheirColumns)
{
    const struct {
        const char* name;
        const char* hex;
        int columns;
    } cases[] = {
        {"value past the end", "05 61 62", 1},
        {"too few values", "01 61", 2},
        {"trailing bytes", "01 61 01 62", 1},
        {"length cut", "fc 01", 1},
        {"length beyond 2 GB", "fe 00 00 00 80 00 00 00 00", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMySqlBinds binds(c.columns);
        ExpectMySqlError(2027, [&] { DecodeTextRow(Hex(c.hex), binds); });
    }
    TMySqlBinds binds(1);
    // A leading ff is a bad length marker, so the row fails with ArgumentException instead of
    // 2027.
    EXPECT_THROW(DecodeTextRow(Hex("ff"), binds), ArgumentException);
}

TEST(DecodeBinaryRow, ReadsTheNullBitmapAndFixedWidths)
{
    TMySqlFieldInfos fields(4);
    fields[0].FieldType = FIELD_TYPE_LONG;
    fields[1].FieldType = FIELD_TYPE_VAR_STRING;
    fields[2].FieldType = FIELD_TYPE_TINY;
    fields[3].FieldType = FIELD_TYPE_LONGLONG;
    // Header, bitmap (column 2 null: bit 2 + 2 = 0x10), LONG 7, "hi", LONGLONG -1.
    const Bytes row = Hex("00 10 07 00 00 00 02 68 69 ff ff ff ff ff ff ff ff");
    TMySqlBinds binds(4);
    DecodeBinaryRow(row, fields, binds);
    EXPECT_EQ(binds[0].GetInt64(), 7);
    EXPECT_EQ(binds[1].GetString(), "hi");
    EXPECT_TRUE(binds[2].IsNull);
    EXPECT_EQ(binds[3].GetInt64(), -1);
    // Each bind takes its field type from the matching column description.
    EXPECT_EQ(binds[3].FieldType, FIELD_TYPE_LONGLONG);

    TMySqlBinds short_(4);
    // The LONG needs 4 bytes after the bitmap, but only 07 00 remain.
    ExpectMySqlError(2027, [&] { DecodeBinaryRow(Hex("00 00 07 00"), fields, short_); });
}
