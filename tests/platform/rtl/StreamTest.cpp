/*
 * Checks that the stream classes follow one set of rules. TMemoryStream, TStringStream and
 * TFileStream seek past the end freely and answer -1 without moving for a target before the start
 * or one that overflows. They read nothing at or beyond the end and fill any gap left by a write
 * past the end with zero bytes. Read and Write report how much moved, while ReadBuffer,
 * WriteBuffer, CopyFrom and the little-endian helpers raise EReadError or EWriteError on a short
 * transfer. File streams are also checked for open modes, Windows-style names and the messages of
 * failed opens, on files in a TempDir.
 */
#include "platform/rtl/Stream.h"

#include "platform/rtl/Exception.h"
#include "tests/platform/rtl/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

namespace {

// Copies all Size() bytes from Memory(), whatever the position.
std::string Bytes(TMemoryStream& stream)
{
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// Goes through WriteBuffer so that a short write raises instead of passing silently; the position
// is left at the end of what was written.
TMemoryStream& Write(TMemoryStream& stream, std::string_view text)
{
    stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    return stream;
}

// Reads at most 64 bytes from the current position and shrinks the string to the count Read
// returned.
std::string ReadRest(TStream& stream)
{
    std::string text(64, '\0');
    text.resize(static_cast<size_t>(stream.Read(text.data(), 64)));
    return text;
}

}  // namespace

TEST(TStream, OldOriginNamesAreTheNewOnes)
{
    // The older origin names have the same values, so either may be passed to Seek.
    EXPECT_EQ(soFromBeginning, soBeginning);
    EXPECT_EQ(soFromCurrent, soCurrent);
    EXPECT_EQ(soFromEnd, soEnd);
}

TEST(TMemoryStream, SeekAnswersTheNewPositionOrMinusOneBeforeTheBeginning)
{
    struct Case {
        const char* name;
        std::int64_t start;
        std::int64_t offset;
        TSeekOrigin origin;
        std::int64_t answer;
        std::int64_t position;
    };
    // The stream holds 10 bytes.
    const Case cases[] = {
        {"from beginning", 7, 3, soBeginning, 3, 3},
        {"from current", 4, 3, soCurrent, 7, 7},
        {"back from current", 4, -4, soCurrent, 0, 0},
        {"from end", 4, -2, soEnd, 8, 8},
        {"exactly the end", 0, 0, soEnd, 10, 10},
        {"past the end", 0, 5, soEnd, 15, 15},
        {"far past the end", 0, 1000, soBeginning, 1000, 1000},
        {"negative from beginning", 4, -1, soBeginning, -1, 4},
        {"before beginning from current", 4, -5, soCurrent, -1, 4},
        {"before beginning from end", 4, -11, soEnd, -1, 4},
        {"overflow", 4, INT64_MAX, soCurrent, -1, 4},
    };
    // Every case starts from 10 bytes: "from end" gives 10 - 2 = 8, while 4 + INT64_MAX cannot be
    // represented, so it answers -1 and the position stays 4. Seeking never changes Size, even to
    // 1000.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream stream;
        Write(stream, "0123456789");
        stream.SetPosition(c.start);
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.answer);
        EXPECT_EQ(stream.Position(), c.position);
        EXPECT_EQ(stream.Size(), 10);
    }
}

TEST(TMemoryStream, ReadingAtOrPastTheEndGivesNothing)
{
    TMemoryStream stream;
    Write(stream, "abc");
    char buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, 8), 0);  // position is at the end after writing
    stream.SetPosition(1);
    EXPECT_EQ(stream.Read(buffer, 8), 2);
    EXPECT_EQ(std::string(buffer, 2), "bc");
    stream.SetPosition(50);
    EXPECT_EQ(stream.Read(buffer, 8), 0);
    // Reading beyond the end leaves the position where it was set.
    EXPECT_EQ(stream.Position(), 50);
    stream.SetPosition(0);
    // A negative or zero count reads nothing and does not move the position.
    EXPECT_EQ(stream.Read(buffer, -3), 0);
    EXPECT_EQ(stream.Read(buffer, 0), 0);
    EXPECT_EQ(stream.Position(), 0);
}

TEST(TMemoryStream, WritingPastTheEndFillsTheGapWithZeros)
{
    TMemoryStream stream;
    Write(stream, "ab");
    // Seeking 3 beyond the end of 2 bytes puts the position at 5; the next write then fills bytes
    // 2 to 4 with zeros.
    stream.Seek(3, soEnd);
    Write(stream, "cd");
    EXPECT_EQ(Bytes(stream), std::string("ab\0\0\0cd", 7));
    EXPECT_EQ(stream.Position(), 7);
    stream.SetPosition(1);
    Write(stream, "XY");  // overwrites inside, size unchanged
    // XY replaces bytes 1 and 2, so the b and the first zero are overwritten.
    EXPECT_EQ(Bytes(stream), std::string("aXY\0\0cd", 7));
    // A negative count writes nothing and returns 0.
    EXPECT_EQ(stream.Write("z", -1), 0);
    EXPECT_EQ(stream.Size(), 7);
}

TEST(TMemoryStream, SetSizeShrinkingPullsThePositionBackToTheEnd)
{
    struct Case {
        const char* name;
        std::int64_t position;
        std::int64_t newSize;
        std::int64_t expectedPosition;
        std::string expectedBytes;
    };
    // Shrinking below the position clamps it to the new size, 8 to 4. Growing adds zero bytes and
    // keeps the position unless it lies beyond the new size, so 20 becomes 15.
    const Case cases[] = {
        {"shrink below position", 8, 4, 4, "0123"},
        {"shrink above position", 2, 4, 2, "0123"},
        {"shrink to nothing", 5, 0, 0, ""},
        {"grow keeps position", 3, 12, 3, std::string("0123456789\0\0", 12)},
        {"position past end, grow", 20, 15, 15, std::string("0123456789\0\0\0\0\0", 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream stream;
        Write(stream, "0123456789");
        stream.SetPosition(c.position);
        stream.SetSize(c.newSize);
        EXPECT_EQ(stream.Position(), c.expectedPosition);
        EXPECT_EQ(Bytes(stream), c.expectedBytes);
    }
    TMemoryStream stream;
    // A negative size raises EStreamError.
    EXPECT_THROW(stream.SetSize(-1), EStreamError);
}

TEST(TMemoryStream, ClearEmptiesAndRewinds)
{
    TMemoryStream stream;
    Write(stream, "abc");
    stream.Clear();
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(stream.Position(), 0);
}

TEST(TStream, ReadBufferAndWriteBufferRaiseOnAShortTransfer)
{
    TMemoryStream stream;
    Write(stream, "abc");
    stream.SetPosition(1);
    char buffer[4];
    try {
        // From position 1 only 2 of the 3 bytes remain, so ReadBuffer raises with the fixed
        // message.
        stream.ReadBuffer(buffer, 3);
        ADD_FAILURE() << "no exception";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Stream read error");
    }
    stream.SetPosition(0);
    stream.ReadBuffer(buffer, 3);
    stream.ReadBuffer(buffer, 0);  // nothing asked, nothing raised
    EXPECT_EQ(std::string(buffer, 3), "abc");
}

TEST(TStream, CopyFromZeroCopiesTheWholeSourceFromItsBeginning)
{
    TMemoryStream source;
    Write(source, "hello world");
    source.SetPosition(6);  // ignored: a count of 0 rewinds first
    TMemoryStream target;
    Write(target, ">");
    // The count returned is the source's whole size, 11, and the bytes go in after the target's
    // own ">".
    EXPECT_EQ(target.CopyFrom(source, 0), 11);
    EXPECT_EQ(Bytes(target), ">hello world");
    EXPECT_EQ(source.Position(), 11);

    // A positive count copies from where the source stands.
    source.SetPosition(6);
    TMemoryStream part;
    EXPECT_EQ(part.CopyFrom(source, 5), 5);
    EXPECT_EQ(Bytes(part), "world");

    // More than the source holds raises.
    source.SetPosition(6);
    TMemoryStream tooMuch;
    // Only 5 bytes remain after position 6, so asking for 6 raises.
    EXPECT_THROW(tooMuch.CopyFrom(source, 6), EReadError);

    TMemoryStream empty;
    TMemoryStream fromEmpty;
    EXPECT_EQ(fromEmpty.CopyFrom(empty, 0), 0);
    // A negative count copies nothing and returns 0.
    EXPECT_EQ(fromEmpty.CopyFrom(source, -4), 0);
}

TEST(TStream, CopyFromMovesLargeStreamsThroughItsBuffer)
{
    // 200 KiB + 17 is odd, so it is no multiple of any power-of-two buffer size and the last chunk
    // is partial. The byte pattern i * 31 + 7 changes from byte to byte, so a reordered or dropped
    // chunk would show.
    std::string big(200 * 1024 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 31 + 7);
    TStringStream source(big);
    TMemoryStream target;
    EXPECT_EQ(target.CopyFrom(source, 0), static_cast<std::int64_t>(big.size()));
    EXPECT_EQ(Bytes(target), big);
}

TEST(TStream, LittleEndianIntegersRoundTrip)
{
    TMemoryStream stream;
    stream.WriteUInt8(0xAB);
    stream.WriteUInt16LE(0x1234);
    stream.WriteUInt32LE(0xDEADBEEF);
    stream.WriteUInt64LE(0x0102030405060708ULL);
    // Each value is written least significant byte first, so 0x1234 becomes 34 12.
    EXPECT_EQ(Bytes(stream), std::string("\xAB\x34\x12\xEF\xBE\xAD\xDE"
                                         "\x08\x07\x06\x05\x04\x03\x02\x01",
                                         15));
    stream.SetPosition(0);
    EXPECT_EQ(stream.ReadUInt8(), 0xAB);
    EXPECT_EQ(stream.ReadUInt16LE(), 0x1234);
    EXPECT_EQ(stream.ReadUInt32LE(), 0xDEADBEEFU);
    EXPECT_EQ(stream.ReadUInt64LE(), 0x0102030405060708ULL);
    // After the 15 bytes are read back the position is at the end, so one more byte raises.
    EXPECT_THROW(stream.ReadUInt8(), EReadError);
}

TEST(TStringStream, ReadsAndWritesItsString)
{
    TStringStream stream("hello");
    // A TStringStream built from a string starts at position 0, unlike a TMemoryStream that has
    // just been written to.
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_EQ(stream.ReadString(2), "he");
    EXPECT_EQ(stream.ReadString(100), "llo");
    EXPECT_EQ(stream.ReadString(1), "");
    stream.SetPosition(1);
    // Writing inside the string overwrites in place, while writing at its end extends it.
    stream.WriteString("EL");
    EXPECT_EQ(stream.DataString(), "hELlo");
    stream.Seek(0, soEnd);
    stream.WriteString(" there");
    EXPECT_EQ(stream.DataString(), "hELlo there");
    stream.SetSize(3);
    EXPECT_EQ(stream.DataString(), "hEL");
    // Shrinking to 3 pulls the position from 11 back to 3.
    EXPECT_EQ(stream.Position(), 3);
    stream.SetPosition(-1);
    // A negative count gives an empty string.
    EXPECT_EQ(stream.ReadString(-5), "");
}

TEST(TFileStream, CreateWritesAndOpenReadsBack)
{
    TempDir dir;
    const std::string name = dir.File("data.bin");
    {
        // fmCreate creates or empties the file and opens it for writing.
        TFileStream file(name, fmCreate);
        file.WriteBuffer("hello", 5);
        EXPECT_EQ(file.Size(), 5);
        EXPECT_EQ(file.FileName(), name);
    }
    {
        TFileStream file(name, fmOpenRead | fmShareDenyNone);
        EXPECT_EQ(file.Size(), 5);
        EXPECT_EQ(ReadRest(file), "hello");
        // A stream opened with fmOpenRead answers 0 to Write instead of raising.
        EXPECT_EQ(file.Write("x", 1), 0);  // opened for reading only
    }
    {
        // Opening for writing keeps the contents; creating empties them.
        TFileStream file(name, fmOpenWrite | fmShareExclusive);
        // fmOpenWrite starts at position 0, so J replaces the h.
        file.WriteBuffer("J", 1);
    }
    EXPECT_EQ(TempDir::ReadAll(name), "Jello");
    {
        // Share flags combine with the mode by bitwise or.
        TFileStream file(name, fmCreate | fmShareDenyWrite);
        EXPECT_EQ(file.Size(), 0);
    }
    EXPECT_EQ(TempDir::ReadAll(name), "");
}

TEST(TFileStream, SeekingSizingAndTheGapBehaveAsInMemory)
{
    TempDir dir;
    TFileStream file(dir.File("f"), fmCreate);
    file.WriteBuffer("ab", 2);
    // Seeking 3 past the 2-byte end gives 5, and the next write leaves a zero-filled gap, as in
    // memory.
    EXPECT_EQ(file.Seek(3, soEnd), 5);
    file.WriteBuffer("cd", 2);
    EXPECT_EQ(file.Size(), 7);
    EXPECT_EQ(TempDir::ReadAll(dir.File("f")), std::string("ab\0\0\0cd", 7));
    // A target before the start answers -1, and the position stays at 7.
    EXPECT_EQ(file.Seek(-1, soBeginning), -1);
    EXPECT_EQ(file.Position(), 7);
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, 4), 0);
    // Shrinking from 7 to 4 pulls the position back to 4; growing to 6 later zero-fills bytes 4
    // and 5 and keeps position 1.
    file.SetSize(4);
    EXPECT_EQ(file.Position(), 4);
    EXPECT_EQ(file.Size(), 4);
    file.SetPosition(1);
    file.SetSize(6);
    EXPECT_EQ(file.Position(), 1);
    EXPECT_EQ(TempDir::ReadAll(dir.File("f")), std::string("ab\0\0\0\0", 6));
}

TEST(TFileStream, OpenAndCreateFailuresNameTheFileAndTheReason)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string fileName;
        std::uint16_t mode;
        bool create;
        std::string message;
    };
    const std::string missing = dir.File("missing.txt");
    // The name keeps its backslash, and the expected message quotes it as given rather than in
    // native form.
    const std::string inMissingFolder = dir.File("nofolder\\new.txt");
    // Each message is "Cannot open file" or "Cannot create file", then the quoted name, then the
    // system's text for the error; access mode 3 is rejected with Invalid argument.
    const Case cases[] = {
        {"open a missing file", missing, fmOpenRead | fmShareDenyNone, false,
         "Cannot open file \"" + missing + "\". No such file or directory"},
        {"open a folder", dir.Path(), fmOpenRead, false, "Cannot open file \"" + dir.Path() + "\". Is a directory"},
        {"create in a missing folder", inMissingFolder, fmCreate, true,
         "Cannot create file \"" + inMissingFolder + "\". No such file or directory"},
        {"create over a folder", dir.Path(), fmCreate, true,
         "Cannot create file \"" + dir.Path() + "\". Is a directory"},
        {"bad access mode", missing, 3, false, "Cannot open file \"" + missing + "\". Invalid argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Each handler checks that the exception type agrees with the case's create flag.
            TFileStream file(c.fileName, c.mode);
            ADD_FAILURE() << "no exception";
        } catch (const EFCreateError& e) {
            EXPECT_TRUE(c.create);
            EXPECT_EQ(e.Message(), c.message);
        } catch (const EFOpenError& e) {
            EXPECT_FALSE(c.create);
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(TFileStream, WindowsStylePathsAreConverted)
{
    TempDir dir;
    std::filesystem::create_directory(dir.File("sub"));
    // Doubled backslashes, as the program joins folder and name, and a
    // Windows-1252 name that is stored as UTF-8.
    const std::string windowsName = dir.Path() + "\\\\sub\\caf\xE9.txt";
    {
        TFileStream file(windowsName, fmCreate);
        file.WriteBuffer("x", 1);
    }
    // The file is found under its native name: the doubled backslashes become one slash, and the
    // byte 0xE9 becomes 0xC3 0xA9.
    EXPECT_EQ(TempDir::ReadAll(dir.File("sub/caf\xC3\xA9.txt")), "x");
}

TEST(TFileStream, AShortWriteIsReportedAndRaises)
{
    // Every write to /dev/full fails for lack of space; the case is skipped where that device is
    // absent or not writable.
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    TFileStream full("/dev/full", fmOpenWrite);
    char data[100] = {};
    // Write reports the short count rather than raising.
    EXPECT_LT(full.Write(data, sizeof data), 100);
    try {
        full.WriteBuffer(data, sizeof data);
        ADD_FAILURE() << "no exception";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), "Stream write error");
    }
    TMemoryStream source;
    source.WriteBuffer(data, sizeof data);
    // CopyFrom raises when its writes to the target fall short.
    EXPECT_THROW(full.CopyFrom(source, 0), EWriteError);
}

TEST(TMemoryStream, LoadsAndSavesFilesAndStreams)
{
    TempDir dir;
    TMemoryStream stream;
    Write(stream, "file body");
    stream.SetPosition(4);  // saving ignores the position
    stream.SaveToFile(dir.File("out.dat"));
    EXPECT_EQ(TempDir::ReadAll(dir.File("out.dat")), "file body");

    TMemoryStream loaded;
    Write(loaded, "previous contents, longer");
    loaded.SetPosition(20);
    // LoadFromFile replaces the whole contents; position 20 lies beyond the new size 9 and ends at
    // 9.
    loaded.LoadFromFile(dir.File("out.dat"));
    EXPECT_EQ(Bytes(loaded), "file body");
    EXPECT_EQ(loaded.Position(), 9);  // kept, within the new size

    TStringStream text("abc");
    text.SetPosition(2);  // loading reads the whole source
    TMemoryStream copy;
    // LoadFromStream reads the whole source from its start, ignoring its position 2, and rewinds
    // the target to 0.
    copy.LoadFromStream(text);
    EXPECT_EQ(Bytes(copy), "abc");
    EXPECT_EQ(copy.Position(), 0);
    // Loading a stream from itself leaves its bytes unchanged.
    copy.LoadFromStream(copy);
    EXPECT_EQ(Bytes(copy), "abc");

    TMemoryStream target;
    Write(target, "<");
    // SaveToStream writes the whole contents at the target's position, after its "<".
    copy.SaveToStream(target);
    EXPECT_EQ(Bytes(target), "<abc");

    // A failed load raises EFOpenError and leaves the previous contents in place.
    EXPECT_THROW(loaded.LoadFromFile(dir.File("absent")), EFOpenError);
    EXPECT_EQ(Bytes(loaded), "file body");
}
