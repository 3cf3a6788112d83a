// The theme pack file: byte layout of what the writer writes, what the
// reader makes of it, the magic test, and damaged packs refused.
#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "skin/SUIThemeFile.h"
#include "tests/skin/SkinTest.h"

#include <cstring>
#include <functional>
#include <tuple>

namespace {

// --- Expected bytes, built field by field ---------------------------------------

std::string U32(std::uint32_t v)
{
    // Writes a 32-bit value little-endian, low byte first: 24 gives the bytes 0x18, 0, 0, 0.
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
            static_cast<char>(v >> 24)};
}

std::string Header()
{
    // The 24-byte header: the 12-byte zero-padded magic and three 32-bit values, the last of which
    // (at byte 20) is where the first record starts, as the damaged-pack test shows by moving it.
    return std::string("Tessrow_TB\0\0", 12) + U32(24) + U32(1) + U32(24);
}

// A record at `offset` with its data behind it.
std::string Record(const std::string& name, int kind, std::uint32_t offset, const std::string& data)
{
    // A record header is 77 bytes: the name cut or zero-padded to 64 bytes, the kind byte at 64,
    // then the data's offset at 65, its size at 69 and the next record's offset at 73. A record at
    // 24 with 4 data bytes puts its data at 101 and the next record at 105.
    std::string r = name.substr(0, 64);
    r.resize(64, '\0');
    r += static_cast<char>(kind);
    r += U32(offset + 77) + U32(static_cast<std::uint32_t>(data.size())) +
         U32(offset + 77 + static_cast<std::uint32_t>(data.size()));
    return r + data;
}

std::string EndRecord()
{
    // The end record is 77 zero bytes apart from the kind byte 2 at position 64.
    std::string r(77, '\0');
    r[64] = 2;
    return r;
}

// A pack of the given records (name, kind, data) in that order.
std::string Pack(const std::vector<std::tuple<std::string, int, std::string>>& entries)
{
    // Each record's offset is the number of bytes already built, so records follow one another
    // with no gap; with no entries the pack is the 101 bytes of header and end record.
    std::string bytes = Header();
    for (const auto& [name, kind, data] : entries)
        bytes += Record(name, kind, static_cast<std::uint32_t>(bytes.size()), data);
    return bytes + EndRecord();
}

// Overwrites 4 bytes at `at` with a little-endian value; the damaged-pack cases use it to corrupt
// offsets and sizes.
void PutU32(std::string& bytes, std::size_t at, std::uint32_t v)
{
    const std::string le = U32(v);
    bytes.replace(at, 4, le);
}

}  // namespace

// --- Writer -------------------------------------------------------------------------

TEST(TsuiThemeFileWriter, AnEmptyThemeIsTheHeaderAndTheEndRecord)
{
    TTempFile target("pack");
    TsuiThemeFileWriter writer(target.Name());
    writer.Save();
    const std::string bytes = ReadAll(target.Name());
    // 24 header bytes plus the 77-byte end record.
    EXPECT_EQ(bytes.size(), 101u);
    EXPECT_EQ(bytes, Header() + EndRecord());
}

TEST(TsuiThemeFileWriter, WritesFilesThenStringsThenIntegersThenBooleans)
{
    TTempFile picture("bmp");
    const std::string pictureBytes(1000, 'x');
    WriteAll(picture.Name(), pictureBytes);
    TTempFile target("pack");
    {
        TsuiThemeFileWriter writer(target.Name());
        writer.AddBool("ButtonTransparentBool", true);
        writer.AddInteger("FormBorderColor", 0x00C82C00);
        writer.AddStr("Author", "a=b");
        writer.AddFile("ButtonImage", picture.Name());
        writer.AddInteger("TitleBarButtonRightOffsetInt", -2);
        writer.Save();
    }
    const std::string bytes = ReadAll(target.Name());
    // The records come out by kind, whatever order they were added in: files (0), strings (3),
    // integers (1) in the order added, then booleans (2). -2 is stored as 0xFFFFFFFE and true as
    // the byte 1.
    EXPECT_EQ(bytes, Pack({{"ButtonImage", 0, pictureBytes},
                           {"Author", 3, "a=b"},
                           {"FormBorderColor", 1, U32(0x00C82C00)},
                           {"TitleBarButtonRightOffsetInt", 1, U32(0xFFFFFFFE)},
                           {"ButtonTransparentBool", 2, std::string(1, '\1')}}));
    // The file entry's record at 24, its data at 101, the next record at 1101.
    std::uint32_t dataOffset = 0, next = 0;
    // The data offset is read at 24 + 65 and the next record's offset at 24 + 73: 24 + 77 = 101,
    // and 101 + 1000 = 1101.
    std::memcpy(&dataOffset, bytes.data() + 24 + 65, 4);
    std::memcpy(&next, bytes.data() + 24 + 73, 4);
    EXPECT_EQ(dataOffset, 101u);
    EXPECT_EQ(next, 1101u);
}

// A 64-character name fills the name field with no zero after it; a longer name is cut to the same
// 64 characters, so the pack holds two records under one name and the reader serves the first, 1.
TEST(TsuiThemeFileWriter, NamesAreCutTo64CharactersAndFilledWithoutTerminator)
{
    const std::string name64(64, 'N');
    TTempFile target("pack");
    {
        TsuiThemeFileWriter writer(target.Name());
        writer.AddInteger(name64, 1);
        writer.AddInteger(name64 + "TooLong", 2);
        writer.Save();
    }
    const std::string bytes = ReadAll(target.Name());
    EXPECT_EQ(bytes, Pack({{name64, 1, U32(1)}, {name64, 1, U32(2)}}));
    TsuiThemeFileReader reader(target.Name());
    EXPECT_EQ(reader.GetInteger(name64), 1);
}

// The second name differs only in case; both records keep the names as given, but each holds the
// first file's bytes.
TEST(TsuiThemeFileWriter, AFileNameAddedTwiceEmbedsTheFirstFileTwice)
{
    TTempFile first("bmp");
    TTempFile second("bmp");
    WriteAll(first.Name(), "first");
    WriteAll(second.Name(), "second");
    TTempFile target("pack");
    {
        TsuiThemeFileWriter writer(target.Name());
        writer.AddFile("ButtonImage", first.Name());
        writer.AddFile("BUTTONIMAGE", second.Name());
        writer.Save();
    }
    EXPECT_EQ(ReadAll(target.Name()), Pack({{"ButtonImage", 0, "first"}, {"BUTTONIMAGE", 0, "first"}}));
}

// The first writer is never saved, so its destructor writes the pack; the second saved, so its
// destructor leaves the file as it finds it.
TEST(TsuiThemeFileWriter, TheDestructorSavesOnlyWhenNoSaveSucceeded)
{
    TTempFile target("pack");
    {
        TsuiThemeFileWriter writer(target.Name());
        writer.AddInteger("A", 1);
    }
    EXPECT_EQ(ReadAll(target.Name()), Pack({{"A", 1, U32(1)}}));
    {
        TsuiThemeFileWriter writer(target.Name());
        writer.Save();
        // Replaced behind the writer's back: a saved writer leaves it alone.
        WriteAll(target.Name(), "changed");
    }
    EXPECT_EQ(ReadAll(target.Name()), "changed");
}

// A missing picture makes Save raise EFOpenError and a target in a missing folder makes it raise
// EFCreateError; neither writer has saved, so each destructor retries and the error must stay
// inside it for the test to reach SUCCEED.
TEST(TsuiThemeFileWriter, ErrorsReachSaveButNeverLeaveTheDestructor)
{
    TTempFile target("pack");
    {
        TsuiThemeFileWriter writer(target.Name());
        writer.AddFile("ButtonImage", TempFolder() + "no-such-folder/picture.bmp");
        EXPECT_THROW(writer.Save(), EFOpenError);
    }  // the destructor tries again and swallows the error
    {
        TsuiThemeFileWriter writer(TempFolder() + "no-such-folder/theme.sui");
        EXPECT_THROW(writer.Save(), EFCreateError);
    }
    SUCCEED();
}

// --- Reader -------------------------------------------------------------------------

TEST(TsuiThemeFileReader, ServesEntriesByNameWithoutRegardToCase)
{
    TTempFile target("pack");
    // The pack holds two integers whose names differ only in case, a boolean stored as the byte 2
    // and a record of unknown kind 9.
    WriteAll(target.Name(), Pack({{"ButtonImage", 0, "BMbytes"},
                                  {"Author", 3, "a=b=c"},
                                  {"FormBorderColor", 1, U32(0x00C82C00)},
                                  {"formbordercolor", 1, U32(7)},
                                  {"Negative", 1, U32(0xFFFFFFFE)},
                                  {"ButtonTransparentBool", 2, std::string(1, '\2')},
                                  {"Off", 2, std::string(1, '\0')},
                                  {"Unknown", 9, "zz"}}));
    TsuiThemeFileReader reader(target.Name());
    EXPECT_EQ(reader.GetInteger("FormBorderColor"), 0x00C82C00);
    EXPECT_EQ(reader.GetInteger("FORMBORDERCOLOR"), 0x00C82C00);  // the first of a name wins
    EXPECT_EQ(reader.GetInteger("Negative"), -2);
    // Absent names give -1 for an integer, false for a boolean, an empty string and a null file.
    EXPECT_EQ(reader.GetInteger("Absent"), -1);
    // The byte 2 still reads as true.
    EXPECT_TRUE(reader.GetBool("ButtonTransparentBool"));
    EXPECT_FALSE(reader.GetBool("Off"));
    EXPECT_FALSE(reader.GetBool("Absent"));
    EXPECT_EQ(reader.GetStr("Author"), "a=b=c");
    EXPECT_EQ(reader.GetStr("Absent"), "");
    EXPECT_EQ(reader.GetFile("Absent"), nullptr);
    TMemoryStream* picture = reader.GetFile("buttonimage");
    ASSERT_NE(picture, nullptr);
    picture->SetPosition(3);
    EXPECT_EQ(reader.GetFile("ButtonImage")->Position(), 0);  // rewound on every request
    EXPECT_EQ(std::string(static_cast<const char*>(picture->Memory()), 7), "BMbytes");
    // The boolean list keeps "name=value" with the stored byte, 2, not a normalised 1.
    EXPECT_EQ(reader.Bools()[0], "ButtonTransparentBool=2");
    EXPECT_EQ(reader.Files().Count(), 1);  // the unknown kind adds nothing
}

TEST(TsuiThemeFileReader, WhatTheWriterWritesReadsBack)
{
    TTempFile picture("bmp");
    WriteAll(picture.Name(), std::string("\0\1\2\3", 4));
    TTempFile target("pack");
    {
        TsuiThemeFileWriter writer(target.Name());
        writer.AddFile("TabControlTabImage", picture.Name());
        writer.AddInteger("FormRoundCornerInt", 13);
        writer.AddBool("ButtonTransparentBool", true);
        writer.AddStr("Title", "Slate");
    }
    // No Save was called; the pack read back is the one the writer's destructor wrote.
    TsuiThemeFileReader reader(target.Name());
    EXPECT_EQ(reader.GetInteger("FormRoundCornerInt"), 13);
    EXPECT_TRUE(reader.GetBool("ButtonTransparentBool"));
    EXPECT_EQ(reader.GetStr("Title"), "Slate");
    ASSERT_NE(reader.GetFile("TabControlTabImage"), nullptr);
    EXPECT_EQ(reader.GetFile("TabControlTabImage")->Size(), 4);
}

TEST(TsuiThemeFileReader, AFirstEndRecordIsAnEmptyTheme)
{
    TsuiThemeFileReader reader;
    const std::string bytes = Pack({});
    // Load reads a pack from a memory buffer rather than from a file.
    reader.Load(bytes.data(), bytes.size());
    EXPECT_EQ(reader.Integers().Count() + reader.Files().Count() + reader.Bools().Count() + reader.Strings().Count(),
              0);
}

TEST(TsuiThemeFileReader, RefusesDamagedPacks)
{
    // Each case damages its own copy of the good pack; Load must raise EReadError with the
    // skin-file message and leave no integer or string loaded.
    const std::string good = Pack({{"A", 1, U32(5)}, {"B", 3, "text"}});
    // Offsets: record A at 24, its data at 101; record B at 105, data at 182;
    // the end record at 186.
    struct TCase {
        const char* name;
        std::function<void(std::string&)> damage;
    };
    const std::vector<TCase> cases = {
        {"shorter than the header", [](std::string& b) { b.resize(20); }},
        {"first record outside", [](std::string& b) { PutU32(b, 20, 1000); }},
        {"first record cut short", [](std::string& b) { b.resize(60); }},
        {"data outside", [](std::string& b) { PutU32(b, 24 + 69, 100000); }},
        {"data offset outside", [](std::string& b) { PutU32(b, 24 + 65, 0xFFFFFFF0); }},
        {"integer beyond the end",
         [](std::string& b) {
             // Record B becomes an integer with a declared size of 0 whose data offset sits 2
             // bytes before the end, so reading its 4 bytes would run past the buffer even though
             // the declared size fits.
             PutU32(b, 105 + 65, static_cast<std::uint32_t>(b.size()) - 2);
             PutU32(b, 105 + 69, 0);
             b[105 + 64] = 1;
         }},
        {"next record backwards", [](std::string& b) { PutU32(b, 105 + 73, 24); }},
        {"next record on itself", [](std::string& b) { PutU32(b, 105 + 73, 105); }},
        {"next record outside", [](std::string& b) { PutU32(b, 105 + 73, 0x7FFFFFFF); }},
        {"end record missing", [](std::string& b) { b.resize(186); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        c.damage(bytes);
        TsuiThemeFileReader reader;
        try {
            reader.Load(bytes.data(), bytes.size());
            ADD_FAILURE() << "loaded";
        } catch (const EReadError& e) {
            EXPECT_STREQ(e.what(), "Invalid skin file for Tessrow!");
        }
        // A refused pack leaves nothing partly loaded.
        EXPECT_EQ(reader.Integers().Count() + reader.Strings().Count(), 0);
    }
    TsuiThemeFileReader reader;
    // The undamaged pack loads, so each refusal above comes from its damage alone.
    reader.Load(good.data(), good.size());
    EXPECT_EQ(reader.GetInteger("A"), 5);
}

TEST(TsuiThemeFileReader, AMissingFileRaisesTheOpenError)
{
    // The constructor that takes a path opens the file at once, so a missing file raises
    // EFOpenError there.
    EXPECT_THROW({ TsuiThemeFileReader reader(TempFolder() + "no-such-theme.sui"); }, EFOpenError);
}

// --- Magic test -----------------------------------------------------------------

TEST(IsSUIThemeFile, ComparesTheTextBeforeTheFirstZeroOfTwelveBytes)
{
    struct TCase {
        const char* name;
        std::string bytes;
        bool expected;
    };
    // The first 12 bytes must be present and the text before their first zero must equal the
    // magic; bytes after that zero are not compared.
    const std::vector<TCase> cases = {
        {"a pack", Pack({}), true},
        {"just the magic", std::string("Tessrow_TB\0\0", 12), true},
        {"anything after the zero", std::string("Tessrow_TB\0X", 12), true},
        {"no zero after the magic", std::string("Tessrow_TBXY", 12), false},
        {"eleven bytes", std::string("Tessrow_TB\0", 11), false},
        {"another magic", std::string("Tessrow_TA\0\0", 12), false},
        {"empty", std::string(), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTempFile file("sui");
        WriteAll(file.Name(), c.bytes);
        EXPECT_EQ(IsSUIThemeFile(file.Name()), c.expected);
    }
    // A missing path and a folder both give false.
    EXPECT_FALSE(IsSUIThemeFile(TempFolder() + "no-such-theme.sui"));
    EXPECT_FALSE(IsSUIThemeFile(TempFolder()));
}
