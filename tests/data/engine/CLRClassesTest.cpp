/*
 * Tests the .NET-style helper classes: BitConverter and Marshal for little-endian values in byte
 * arrays and raw memory, the three Encoding objects for ANSI, UTF-16 LE and UTF-8 text,
 * StringBuilder's growth rule, Buffer::BlockCopy, and MemoryStream's split between capacity and
 * length. Most tests pair a normal case with indexes or counts that run past an end, and expect
 * ArgumentException for those. Small helpers build expected byte arrays and read back only the
 * used part of a stream's buffer.
 */
#include "data/engine/CLRClasses.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Builds a byte array from a list of integers, each narrowed to its low byte, so expected bytes
// can be written as hex literals; e.g. {0x34, 0x12} gives the two bytes of 0x1234 in little-endian
// order.
TBytes Hex(std::initializer_list<int> values)
{
    TBytes bytes;
    for (int v : values)
        bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}

// Copies the characters of text into a byte array one byte per char, with no terminator; used both
// for inputs and for expected ANSI bytes.
TBytes BytesOf(std::string_view text)
{
    return TBytes(text.begin(), text.end());
}

// Returns only the first Length() bytes of the buffer, because GetBuffer() exposes the whole
// capacity; a stream of capacity 100 holding "hello" yields just those five characters.
std::string Data(const MemoryStream& stream)
{
    return std::string(stream.GetBuffer().begin(), stream.GetBuffer().begin() + stream.Length());
}

}  // namespace

// --- BitConverter ---------------------------------------------------------------

TEST(BitConverter, GetBytesIsLittleEndian)
{
    EXPECT_EQ(BitConverter::GetBytes(uint16_t{0x1234}), Hex({0x34, 0x12}));
    EXPECT_EQ(BitConverter::GetBytes(uint32_t{0x12345678}), Hex({0x78, 0x56, 0x34, 0x12}));
    // A negative value is stored in two's complement: -2 is FE followed by seven FF bytes.
    EXPECT_EQ(BitConverter::GetBytes(int64_t{-2}), Hex({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    // A double is stored as its IEEE 754 bit pattern, low byte first; 1.0 is 0x3FF0000000000000,
    // so the last two bytes are F0 3F.
    EXPECT_EQ(BitConverter::GetBytes(1.0), Hex({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
}

TEST(BitConverter, ReadersTakeTheValueAtTheIndex)
{
    // One buffer serves every reader at different offsets: at index 1, FE FF is -2 as int16 and
    // 0xFFFE unsigned; FE FF 01 00 from index 1 is the uint32 0x0001FFFE; 00 00 80 3F from index 4
    // is the float 1.0.
    const TBytes bytes = Hex({0xAA, 0xFE, 0xFF, 0x01, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00});
    EXPECT_EQ(BitConverter::ToInt16(bytes, 1), -2);
    EXPECT_EQ(BitConverter::ToUInt16(bytes, 1), 0xFFFE);
    EXPECT_EQ(BitConverter::ToInt32(bytes, 3), INT32_MIN + 1);  // 01 00 00 80
    EXPECT_EQ(BitConverter::ToUInt32(bytes, 1), 0x01FFFEu);
    EXPECT_EQ(BitConverter::ToSingle(bytes, 4), 1.0f);
    const TBytes eight = BitConverter::GetBytes(int64_t{0x0102030405060708});
    EXPECT_EQ(BitConverter::ToInt64(eight, 0), 0x0102030405060708);
    EXPECT_EQ(BitConverter::ToDouble(BitConverter::GetBytes(-2.5), 0), -2.5);
}

TEST(BitConverter, ReadingPastTheEndRaises)
{
    // Four zero bytes: an int32 at index 1 would need bytes 1..4, a double needs eight, and a
    // negative index is refused; an int16 at index 2 fits exactly in bytes 2 and 3.
    const TBytes bytes(4);
    EXPECT_THROW((void)BitConverter::ToInt32(bytes, 1), ArgumentException);
    EXPECT_THROW((void)BitConverter::ToInt16(bytes, -1), ArgumentException);
    EXPECT_THROW((void)BitConverter::ToDouble(bytes, 0), ArgumentException);
    EXPECT_NO_THROW((void)BitConverter::ToInt16(bytes, 2));
}

TEST(BitConverter, DoubleBitsRoundTrip)
{
    EXPECT_EQ(BitConverter::DoubleToInt64Bits(1.0), 0x3FF0000000000000);
    EXPECT_EQ(BitConverter::Int64BitsToDouble(0x4000000000000000), 2.0);
    // 0x7FF8000000000000 has all exponent bits set and a nonzero fraction, so it reads back as
    // NaN; NaN never equals itself, hence isnan instead of EXPECT_EQ.
    EXPECT_TRUE(std::isnan(BitConverter::Int64BitsToDouble(0x7FF8000000000000)));
}

// --- Marshal ----------------------------------------------------------------------

TEST(Marshal, ReadsAndWritesAtOffsetsInRawMemory)
{
    // The writes land at offsets 0, 1, 3 and 7 and take 1, 2, 4 and 8 bytes, so they neither
    // overlap nor leave gaps, and offsets 3 and 7 are unaligned.
    uint8_t memory[16] = {};
    Marshal::WriteByte(memory, 0, 0x11);
    Marshal::WriteInt16(memory, 1, int16_t{-2});
    Marshal::WriteInt32(memory, 3, 0x01020304);
    Marshal::WriteInt64(memory, 7, int64_t{-1});
    EXPECT_EQ(Marshal::ReadByte(memory), 0x11);
    EXPECT_EQ(Marshal::ReadInt16(memory, 1), -2);
    EXPECT_EQ(Marshal::ReadInt32(memory, 3), 0x01020304);
    EXPECT_EQ(Marshal::ReadInt64(memory, 7), -1);
    EXPECT_EQ(memory[3], 0x04);  // low byte first

    // Passing 1.0 to the 64-bit writer stores the double's bit pattern, not the integer 1, as the
    // read back of 0x3FF0000000000000 shows.
    Marshal::WriteInt64(memory, 0, 1.0);
    EXPECT_EQ(Marshal::ReadInt64(memory, 0), 0x3FF0000000000000);

    // A pointer written at the odd offset 1 must come back unchanged.
    void* pointer = &memory[5];
    Marshal::WriteIntPtr(memory, 1, pointer);
    EXPECT_EQ(Marshal::ReadIntPtr(memory, 1), pointer);
}

TEST(Marshal, AllocatesReallocatesAndFrees)
{
    // The value at offset 4 must survive growing the block from 8 to 4096 bytes, and the pointer
    // ReallocHGlobal returns replaces the old one before anything is freed.
    void* block = Marshal::AllocHGlobal(8);
    Marshal::WriteInt32(block, 4, 77);
    block = Marshal::ReallocHGlobal(block, 4096);
    EXPECT_EQ(Marshal::ReadInt32(block, 4), 77);
    Marshal::FreeHGlobal(block);
    // A zero-byte allocation is still something FreeHGlobal accepts.
    Marshal::FreeHGlobal(Marshal::AllocHGlobal(0));
}

TEST(Marshal, PtrToStringReadsALengthOrUpToTheTerminator)
{
    const char text[] = "abc\0def";
    // A positive length takes exactly that many bytes, embedded zeros included (7 gives all of
    // "abc\0def"); 0 or a negative length reads up to the first zero, giving "abc"; a null pointer
    // gives an empty string.
    EXPECT_EQ(Marshal::PtrToStringAnsi(text, 2), "ab");
    EXPECT_EQ(Marshal::PtrToStringAnsi(text, 0), "abc");
    EXPECT_EQ(Marshal::PtrToStringAnsi(text, -1), "abc");
    EXPECT_EQ(Marshal::PtrToStringAnsi(text, 7), std::string("abc\0def", 7));
    EXPECT_EQ(Marshal::PtrToStringAnsi(nullptr, 3), "");

    // UTF-16 stored at an odd address, as in a record buffer.
    uint8_t wide[9] = {0xEE, 'h', 0, 'i', 0, 0x3A, 0x04, 0, 0};
    // wide + 1 is an odd address; the bytes after it, h 00 i 00 3A 04 00 00, are the units h, i,
    // U+043A and a terminator, and with a length of 1 only h is taken.
    EXPECT_EQ(Marshal::PtrToStringUni(wide + 1), u"hi\u043A");
    EXPECT_EQ(Marshal::PtrToStringUni(wide + 1, 1), u"h");
}

TEST(Marshal, StringToHGlobalHandsOutTheStringsOwnCharacters)
{
    const AnsiString s = "text";
    // Both calls are expected to return the string's own character pointer, so the result is valid
    // only while s or w lives.
    EXPECT_EQ(Marshal::StringToHGlobalAnsi(s), s.c_str());
    const WideString w = u"wide";
    EXPECT_EQ(Marshal::StringToHGlobalUni(w), w.c_str());
}

TEST(Marshal, CopyMovesBytesBetweenArraysAndMemoryWithinBounds)
{
    const TBytes source = BytesOf("0123456789");
    char memory[8] = {};
    // Four bytes are read from index 3 of the array, "3456", into raw memory.
    Marshal::Copy(source, 3, memory, 4);
    EXPECT_EQ(std::string(memory, 4), "3456");

    TBytes target(6, '.');
    // The other direction: 3 bytes of raw memory go into target at index 2, and the dots around
    // them stay.
    Marshal::Copy("xyz", target, 2, 3);
    EXPECT_EQ(std::string(target.begin(), target.end()), "..xyz.");

    // With a count of 0, even start index 99, far past the 10-byte array, is accepted.
    Marshal::Copy(source, 99, memory, 0);  // a length of 0 copies nothing
    // Index 8 plus 3 bytes ends at 11, past the 10-byte source; index 4 plus 3 ends at 7, past the
    // 6-byte target; a negative index is refused outright.
    EXPECT_THROW(Marshal::Copy(source, 8, memory, 3), ArgumentException);
    EXPECT_THROW(Marshal::Copy("xyz", target, 4, 3), ArgumentException);
    EXPECT_THROW(Marshal::Copy(source, -1, memory, 1), ArgumentException);
}

// --- Encodings ------------------------------------------------------------------------

TEST(Encoding, TheThreeEncodingsAreDistinctObjectsOfTheirClasses)
{
    // Addresses are compared because the accessors return references; the casts then confirm the
    // dynamic types of Unicode and UTF8.
    EXPECT_NE(&Encoding::Default(), &Encoding::Unicode());
    EXPECT_NE(&Encoding::Default(), &Encoding::UTF8());
    EXPECT_NE(dynamic_cast<const UnicodeEncoding*>(&Encoding::Unicode()), nullptr);
    EXPECT_NE(dynamic_cast<const UTF8Encoding*>(&Encoding::UTF8()), nullptr);
}

TEST(Encoding, DefaultIsTheAnsiCodePageForEightBitText)
{
    const Encoding& ansi = Encoding::Default();
    const AnsiString euro = "\x80 caf\xE9";  // Windows-1252 euro sign and e acute
    EXPECT_EQ(ansi.GetBytes(euro), BytesOf(euro));
    EXPECT_EQ(ansi.GetString(BytesOf(euro)), euro);
    // GetWideString maps through the code page, so 0x80 becomes U+20AC and 0xE9 becomes U+00E9,
    // while GetString and GetBytes pass the bytes through unchanged.
    EXPECT_EQ(ansi.GetWideString(BytesOf(euro)), u"\u20AC caf\u00E9");
    // The indexed overloads take index then count: (2, 3) from "abcdef" is "cde"; a count of 0
    // accepts even index 9; index 2 with count 2 runs past "abc" and raises.
    EXPECT_EQ(ansi.GetString(BytesOf("abcdef"), 2, 3), "cde");
    EXPECT_EQ(ansi.GetString(BytesOf("abcdef"), 9, 0), "");
    EXPECT_EQ(ansi.GetWideString(BytesOf("abcdef"), 1, 2), u"bc");
    EXPECT_THROW((void)ansi.GetString(BytesOf("abc"), 2, 2), ArgumentException);
}

TEST(Encoding, DefaultGivesWideStringsAsUtf16Le)
{
    // Default encodes a WideString as UTF-16 LE rather than to the code page: A is 41 00 and
    // U+20AC is AC 20.
    EXPECT_EQ(Encoding::Default().GetBytes(WideString(u"A\u20AC")), Hex({0x41, 0, 0xAC, 0x20}));
    TBytes bytes(6, 0xEE);
    // Characters 1 and 2 of "xyz" go to byte index 1; the returned 4 is a byte count, two per
    // character, and the 0xEE sentinels at both ends stay.
    EXPECT_EQ(Encoding::Default().GetBytes(WideString(u"xyz"), 1, 2, bytes, 1), 4);
    EXPECT_EQ(bytes, Hex({0xEE, 'y', 0, 'z', 0, 0xEE}));
}

TEST(Encoding, IndexedGetBytesCopiesTheCountAndChecksBothSides)
{
    TBytes bytes(5, '.');
    // Three characters from index 1 ("ell") fill byte indexes 2..4 of five; a count of 0 allows
    // any target index; the throws cover a target too short (3 + 3 > 5) and a source too short (1
    // + 3 > 2).
    EXPECT_EQ(Encoding::Default().GetBytes(AnsiString("hello"), 1, 3, bytes, 2), 3);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "..ell");
    EXPECT_EQ(Encoding::Default().GetBytes(AnsiString("hello"), 1, 0, bytes, 99), 0);
    EXPECT_THROW(Encoding::Default().GetBytes(AnsiString("hello"), 1, 3, bytes, 3), ArgumentException);
    EXPECT_THROW(Encoding::Default().GetBytes(AnsiString("hi"), 1, 3, bytes, 0), ArgumentException);
}

TEST(UnicodeEncoding, DecodesUtf16LeToWideAndNarrowsToAnsi)
{
    const Encoding& unicode = Encoding::Unicode();
    // Seven bytes: three UTF-16 LE code units followed by a lone 'z' that forms no whole unit.
    const TBytes bytes = Hex({'a', 0, 0xAC, 0x20, 0x3A, 0x04, 'z'});
    EXPECT_EQ(unicode.GetWideString(bytes), u"a\u20AC\u043A");  // the odd byte is ignored
    EXPECT_EQ(unicode.GetString(bytes), "a\x80?");              // no Cyrillic in Windows-1252
    EXPECT_EQ(unicode.GetWideString(bytes, 2, 4), u"\u20AC\u043A");
    EXPECT_EQ(unicode.GetWideString(bytes, 2, 3), u"\u20AC");  // count / 2 characters
    EXPECT_EQ(unicode.GetWideString(bytes, 0, 0), u"");
    // (0, 4) decodes only the first two units, which narrow to "a\x80".
    EXPECT_EQ(unicode.GetString(bytes, 0, 4), "a\x80");
}

TEST(UTF8Encoding, EncodesAndDecodesInEveryOverload)
{
    const Encoding& utf8 = Encoding::UTF8();
    // An AnsiString is read through the code page first: byte E9 is U+00E9, which UTF-8 writes as
    // C3 A9.
    EXPECT_EQ(utf8.GetBytes(AnsiString("\xE9")), Hex({0xC3, 0xA9}));
    EXPECT_EQ(utf8.GetBytes(WideString(u"\u043A")), Hex({0xD0, 0xBA}));
    const TBytes bytes = Hex({'x', 0xE2, 0x82, 0xAC, 'y'});
    // E2 82 AC decodes to U+20AC; GetString narrows it to the code page byte 0x80, while
    // GetWideString keeps U+20AC.
    EXPECT_EQ(utf8.GetString(bytes), "x\x80y");
    EXPECT_EQ(utf8.GetString(bytes, 1, 3), "\x80");
    EXPECT_EQ(utf8.GetString(bytes, 1, 0), "");
    EXPECT_EQ(utf8.GetWideString(bytes), u"x\u20ACy");
    // (0, 4) covers 'x' and the three bytes of the euro sign exactly.
    EXPECT_EQ(utf8.GetWideString(bytes, 0, 4), u"x\u20AC");

    TBytes target(4, 0);
    // Two ANSI characters become three UTF-8 bytes; the return value counts bytes written, so
    // "a\xE9" at target index 1 fills bytes 1..3 of four.
    EXPECT_EQ(utf8.GetBytes(AnsiString("a\xE9"), 0, 2, target, 1), 3);
    EXPECT_EQ(target, Hex({0, 'a', 0xC3, 0xA9}));
    // Two é need four bytes but only three remain after index 1, so it raises.
    EXPECT_THROW(utf8.GetBytes(AnsiString("\xE9\xE9"), 0, 2, target, 1), ArgumentException);
}

// --- StringBuilder ------------------------------------------------------------------------

TEST(StringBuilder, GrowsToUsedPlusAddedPlusHalfTheOldCapacity)
{
    StringBuilder sb(4);
    EXPECT_EQ(sb.Capacity(), 4);
    sb.Append("abcdef");
    EXPECT_EQ(sb.Capacity(), 8);  // 0 + 6 + 4 / 2
    sb.Append('g');
    EXPECT_EQ(sb.Capacity(), 8);
    // 'h' brings the length to 8 and fills the capacity exactly; only 'i' overflows it.
    sb.Append('h');
    sb.Append('i');
    EXPECT_EQ(sb.Capacity(), 13);  // 8 + 1 + 8 / 2
    EXPECT_EQ(sb.ToString(), "abcdefghi");
    EXPECT_EQ(sb.Length(), 9);
}

TEST(StringBuilder, AppendsRepeatsBuildersAndInsertsAtZeroBasedIndexes)
{
    // The second argument does not cut the text: 2 here and 0 below still keep all of it.
    StringBuilder sb("mid", 2);
    EXPECT_EQ(sb.ToString(), "mid");
    sb.Append('-', 3).Append(StringBuilder("end", 0));
    EXPECT_EQ(sb.ToString(), "mid---end");
    // Indexes are zero-based and count the text as it is after earlier inserts: "<" at 0 shifts
    // "mid" to 1..3, so "|" at 4 falls right after it, and inserting at Length() appends.
    sb.Insert(0, "<").Insert(4, "|").Insert(sb.Length(), ">");
    EXPECT_EQ(sb.ToString(), "<mid|---end>");
    // Appending a builder to itself doubles the text, so the source is read as it was before the
    // append.
    sb.Append(sb);
    EXPECT_EQ(sb.ToString(), "<mid|---end><mid|---end>");
    // Insert accepts 0..Length() and raises on either side of that range.
    EXPECT_THROW(sb.Insert(-1, "x"), ArgumentException);
    EXPECT_THROW(sb.Insert(sb.Length() + 1, "x"), ArgumentException);
    // Appending a character zero times adds nothing: the length stays 2 × 12 = 24.
    sb.Append('x', 0);
    EXPECT_EQ(sb.Length(), 24);
}

// --- Buffer -------------------------------------------------------------------------------

TEST(Buffer, BlockCopyCopiesOverlappingRangesWithinBounds)
{
    TBytes bytes = BytesOf("abcdef");
    // Source 0..3 overlaps target 2..5; "ababcd" shows the source is copied as it was before any
    // byte changed, as with memmove.
    Buffer::BlockCopy(bytes, 0, bytes, 2, 4);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ababcd");
    // 3 + 4 = 7 exceeds the 6 bytes; a negative count is refused too.
    EXPECT_THROW(Buffer::BlockCopy(bytes, 3, bytes, 0, 4), ArgumentException);
    EXPECT_THROW(Buffer::BlockCopy(bytes, 0, bytes, 0, -1), ArgumentException);
}

// --- MemoryStream ---------------------------------------------------------------------------

TEST(MemoryStream, StartsWithTheCapacityAndNoData)
{
    // The capacity is allocated up front, so GetBuffer already has 100 bytes while Length is 0;
    // Close drops the capacity to 0.
    MemoryStream stream(100);
    EXPECT_EQ(stream.Capacity(), 100);
    EXPECT_EQ(stream.GetBuffer().size(), 100u);
    EXPECT_EQ(stream.Length(), 0);
    EXPECT_EQ(stream.Position(), 0);
    stream.Close();
    EXPECT_EQ(stream.Capacity(), 0);
}

TEST(MemoryStream, SetLengthKeepsASmallCapacityAndResizesOtherwise)
{
    struct Case {
        const char* name;
        int32_t capacity;
        int32_t length;
        int32_t capacityAfter;
    };
    const Case cases[] = {
        {"shorter within a small array", 100, 10, 100},
        {"equal", 100, 100, 100},
        {"longer than the array", 100, 70000, 70000},
        {"shorter within a large array", 70000, 10, 10},
        {"zero", 100, 0, 100},
    };
    // The buffer is cut to the new length only when the stream started large (70000) and the
    // length shrinks, and grows to exactly a longer length; a small array keeps its capacity when
    // shrunk.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStream stream(c.capacity);
        stream.SetLength(c.length);
        EXPECT_EQ(stream.Length(), c.length);
        EXPECT_EQ(stream.Capacity(), c.capacityAfter);
    }
    MemoryStream stream(4);
    EXPECT_THROW(stream.SetLength(-1), ArgumentException);
}

TEST(MemoryStream, WritesGrowTheLengthAndAdvanceThePosition)
{
    MemoryStream stream(4);
    // Four bytes from index 1 fill capacity 4 exactly; the next byte grows the capacity only to 5,
    // the length needed.
    stream.Write(BytesOf("abcdef"), 1, 4);
    EXPECT_EQ(Data(stream), "bcde");
    EXPECT_EQ(stream.Position(), 4);
    EXPECT_EQ(stream.Capacity(), 4);
    stream.WriteByte('!');
    EXPECT_EQ(Data(stream), "bcde!");
    EXPECT_EQ(stream.Capacity(), 5);
    // Writing inside the data overwrites in place and leaves Length at 5.
    stream.SetPosition(1);
    stream.Write("XY", 0, 2);
    EXPECT_EQ(Data(stream), "bXYe!");
    EXPECT_EQ(stream.Position(), 3);
    EXPECT_EQ(stream.Length(), 5);
    // Index 1 plus 2 bytes passes the end of the 2-byte source.
    EXPECT_THROW(stream.Write(BytesOf("ab"), 1, 2), ArgumentException);
}

TEST(MemoryStream, ReadIsBoundedByTheLengthNotTheCapacity)
{
    MemoryStream stream(100);
    stream.Write("hello", 0, 5);
    stream.SetPosition(1);
    TBytes out(10, '.');
    // A count of 50 is cut to the 4 bytes between position 1 and length 5, not to the 100-byte
    // capacity; the return value is the count read, placed from index 2 of out.
    EXPECT_EQ(stream.Read(out, 2, 50), 4);
    EXPECT_EQ(std::string(out.begin(), out.end()), "..ello....");
    EXPECT_EQ(stream.Position(), 5);
    // At the end Read returns 0, whereas ReadByte below raises.
    EXPECT_EQ(stream.Read(out, 0, 10), 0);

    // Shrinking the length below the position leaves nothing to read.
    stream.SetLength(2);
    EXPECT_EQ(stream.Read(out, 0, 10), 0);
    EXPECT_THROW((void)stream.ReadByte(), ArgumentException);
    stream.SetPosition(0);
    EXPECT_EQ(stream.ReadByte(), 'h');
    EXPECT_EQ(stream.ReadByte(), 'e');
    EXPECT_THROW((void)stream.ReadByte(), ArgumentException);

    stream.SetPosition(0);
    EXPECT_THROW(stream.Read(out, 9, 2), ArgumentException);  // target too small
}

TEST(MemoryStream, DataExposedByGrowingReadsAsZeros)
{
    MemoryStream stream(16);
    stream.Write("secret", 0, 6);
    // Shrinking to 0 then growing to 3 must not show the old bytes still in the buffer: the
    // regrown range reads as zeros.
    stream.SetLength(0);
    stream.SetLength(3);
    EXPECT_EQ(Data(stream), std::string(3, '\0'));

    stream.SetPosition(5);  // beyond the length: the length follows
    EXPECT_EQ(stream.Length(), 5);
    stream.Write("!", 0, 1);
    EXPECT_EQ(Data(stream), std::string(5, '\0') + "!");
    // Position 8 is past length 6; the write fills 6..7 with zeros and puts 'x' at 8.
    stream.SetPosition(8);
    stream.WriteByte('x');
    EXPECT_EQ(Data(stream), std::string(5, '\0') + "!" + std::string(2, '\0') + "x");
}

TEST(MemoryStream, SeekWorksFromEachOriginAndIsClampedToTheCapacity)
{
    struct Case {
        const char* name;
        int32_t offset;
        TSeekOrigin origin;
        int32_t position;
    };
    // Capacity 20, data "0123456789", position 4 before each seek.
    const Case cases[] = {
        {"from the beginning", 7, soBeginning, 7},
        {"from the current position", 3, soCurrent, 7},
        {"back from the current position", -3, soCurrent, 1},
        {"from the end of the data", 2, soEnd, 8},
        {"at the end of the data", 0, soEnd, 10},
        {"before the beginning", -5, soBeginning, 0},
        {"past the capacity", 50, soBeginning, 20},
    };
    // soEnd counts from the length 10, not the capacity 20; a result below 0 becomes 0 and one
    // above the capacity becomes 20, and since seeking past the length extends it, Length is the
    // larger of 10 and the new position.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStream stream(20);
        stream.Write("0123456789", 0, 10);
        stream.SetPosition(4);
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.position);
        EXPECT_EQ(stream.Position(), c.position);
        EXPECT_EQ(stream.Length(), std::max(10, c.position));
    }
}

TEST(MemoryStream, WritingFromItsOwnBufferIsSafeWhileGrowing)
{
    MemoryStream stream(4);
    stream.Write("abcd", 0, 4);
    // The source is the stream's own buffer, which this write must grow from 4 to 8; the result
    // shows the bytes are taken before the old buffer is replaced.
    stream.Write(stream.GetBuffer().data(), 0, 4);
    EXPECT_EQ(Data(stream), "abcdabcd");
}
