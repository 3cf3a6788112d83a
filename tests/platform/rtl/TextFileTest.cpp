/*
 * Tests the text-mode layer on its own and through TTextFile. TextModeDecode, TTextModeDecoder and
 * TextModeEncode are checked first. Then files are opened in a TempDir and their bytes compared
 * with TempDir::ReadAll. Decoding turns CR LF into LF and stops at Ctrl-Z, encoding puts CR before
 * each LF, and the binary modes pass bytes through untouched. Reading tests share ReadFile, which
 * writes the input, drains it with GetC and checks the end state. Later tests cover mode parsing
 * and errno on failure, path conversion, and write errors seen at Flush, Close or Write.
 */
#include "platform/rtl/TextFile.h"

#include "tests/platform/rtl/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Everything GetC delivers until the end.
std::string ReadAllChars(TTextFile& file)
{
    std::string text;
    // GetC returns -1 at the end; every other value is kept as one byte of text, so a NUL in the
    // file survives.
    for (int c = file.GetC(); c != -1; c = file.GetC())
        text += static_cast<char>(c);
    return text;
}

// Every call reuses the name in.txt, so each call overwrites the previous input. If Open fails,
// the marker text makes the caller's comparison fail instead of dereferencing null.
std::string ReadFile(const TempDir& dir, std::string_view bytes, std::string_view mode)
{
    const std::string name = dir.File("in.txt");
    TempDir::WriteAll(name, bytes);
    auto file = TTextFile::Open(name, mode);
    EXPECT_NE(file, nullptr);
    if (!file)
        return "<not opened>";
    std::string text = ReadAllChars(*file);
    // A read that stopped early on an error fails here even when the text matched.
    EXPECT_TRUE(file->Eof());
    EXPECT_FALSE(file->Error());
    return text;
}

}  // namespace

TEST(TextMode, DecodeTurnsCrLfIntoLfAndStopsAtCtrlZ)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"CR LF", "a\r\nb\r\n", "a\nb\n"},
        {"lone LF stays", "a\nb", "a\nb"},
        {"lone CR stays", "a\rb", "a\rb"},
        {"CR at the end stays", "a\r", "a\r"},
        {"CR CR LF", "a\r\r\n", "a\r\n"},
        {"LF CR", "a\n\rb", "a\n\rb"},
        {"Ctrl-Z ends the text", std::string("ab\x1A\r\ncd", 7), "ab"},
        {"CR before Ctrl-Z stays", "a\r\x1A", "a\r"},
        {"Ctrl-Z first",
         "\x1A"
         "abc",
         ""},
        {"NUL is data", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextModeDecode(c.bytes), c.text);
        // Fed in two pieces at every split point, the result is the same.
        for (size_t split = 0; split <= c.bytes.size(); ++split) {
            TTextModeDecoder decoder;
            std::string text;
            decoder.Decode(std::string_view(c.bytes).substr(0, split), false, text);
            decoder.Decode(std::string_view(c.bytes).substr(split), true, text);
            EXPECT_EQ(text, c.text) << "split at " << split;
        }
    }
}

TEST(TextMode, DecoderKeepsAPendingCrUntilItSeesTheNextByte)
{
    TTextModeDecoder decoder;
    std::string text;
    // A CR at the end of a non-final piece is withheld, since the next piece may begin with LF; an
    // empty non-final piece keeps it withheld.
    decoder.Decode("a\r", false, text);
    EXPECT_EQ(text, "a");
    decoder.Decode("", false, text);
    EXPECT_EQ(text, "a");
    decoder.Decode("\nb\r", false, text);
    EXPECT_EQ(text, "a\nb");
    // The final call releases the withheld CR as data, even with no bytes.
    decoder.Decode("", true, text);
    EXPECT_EQ(text, "a\nb\r");
    EXPECT_FALSE(decoder.Ended());
    // After a final call the decoder still takes input; the Ctrl-Z then ends it and later bytes
    // add nothing.
    decoder.Decode("\x1A", true, text);
    EXPECT_TRUE(decoder.Ended());
    decoder.Decode("more", true, text);
    EXPECT_EQ(text, "a\nb\r");
}

TEST(TextMode, EncodePutsCrBeforeEveryLf)
{
    EXPECT_EQ(TextModeEncode(""), "");
    EXPECT_EQ(TextModeEncode("a\nb"), "a\r\nb");
    // An existing CR is not taken as part of a line end, so CR LF becomes CR CR LF, the inverse of
    // the decode case CR CR LF.
    EXPECT_EQ(TextModeEncode("a\r\n"), "a\r\r\n");
    EXPECT_EQ(TextModeEncode("\n\n"), "\r\n\r\n");
    EXPECT_EQ(TextModeEncode("a\rb"), "a\rb");
}

TEST(TTextFile, TextReadTranslatesAndBinaryReadDoesNot)
{
    TempDir dir;
    // The input holds CR LF, a lone CR, LF then CR LF, and a trailing CR; "r" and "rt" must agree
    // and "rb" returns the bytes unchanged.
    const std::string bytes = "a\r\nb\rc\n\r\nd\r";
    EXPECT_EQ(ReadFile(dir, bytes, "r"), "a\nb\rc\n\nd\r");
    EXPECT_EQ(ReadFile(dir, bytes, "rt"), "a\nb\rc\n\nd\r");
    EXPECT_EQ(ReadFile(dir, bytes, "rb"), bytes);
    const std::string withCtrlZ("log\r\n\x1Ahidden", 12);
    EXPECT_EQ(ReadFile(dir, withCtrlZ, "r"), "log\n");
    EXPECT_EQ(ReadFile(dir, withCtrlZ, "rb"), withCtrlZ);
}

TEST(TTextFile, CrLfAcrossTheReadBufferIsStillOneLineEnd)
{
    TempDir dir;
    // Place CR LF pairs and lone CRs around every multiple of 4 KiB, so that
    // whatever the read chunk size, some pair straddles a boundary.
    std::string bytes;
    std::string expected;
    while (bytes.size() < 70000) {
        // boundary is the next multiple of 4096 above the current size and the filler stops one
        // byte short, so CR sits just before it and LF just after. From size 0 the filler is 4095,
        // CR at 4095 and LF at 4096, then "\rz" brings the size to 4099. The next filler is 8192 -
        // 4099 - 1 = 4092, so the next CR sits at 8191.
        const size_t boundary = (bytes.size() / 4096 + 1) * 4096;
        const std::string filler(boundary - bytes.size() - 1, 'x');
        bytes += filler + "\r\n" + "\rz";
        expected += filler + "\n" + "\rz";
    }
    EXPECT_EQ(ReadFile(dir, bytes, "r"), expected);
    // The one-shot decoder must give the same text as the buffered file read.
    EXPECT_EQ(TextModeDecode(bytes), expected);
}

TEST(TTextFile, TextWriteTurnsLfIntoCrLf)
{
    TempDir dir;
    const std::string name = dir.File("out.html");
    {
        auto file = TTextFile::Open(name, "w");
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->PutS("<p>\n"));
        EXPECT_EQ(file->PutC('\n'), '\n');
        EXPECT_EQ(file->PutC(0x1E9), 0xE9);  // only the low byte is written
        // Write reports the 4 bytes it was given, not the 5 that reach the file.
        EXPECT_EQ(file->Write("a\r\nb", 4), 4u);
        EXPECT_TRUE(file->Close());
        // A second Close fails, and so does writing to the closed file.
        EXPECT_FALSE(file->Close());
        EXPECT_FALSE(file->PutS("late"));
    }
    EXPECT_EQ(TempDir::ReadAll(name), "<p>\r\n\r\n\xE9"
                                      "a\r\r\nb");
    {
        auto file = TTextFile::Open(name, "wb");
        ASSERT_NE(file, nullptr);
        // "wb" truncates and translates nothing, so only these bytes remain.
        file->PutS("a\nb\r\n");
    }
    EXPECT_EQ(TempDir::ReadAll(name), "a\nb\r\n");
}

TEST(TTextFile, PrintFWritesCFormattedTextInTextMode)
{
    TempDir dir;
    const std::string name = dir.File("page.html");
    {
        auto file = TTextFile::Open(name, "a");
        ASSERT_NE(file, nullptr);
        // A lone '%' in page markup stays literal.
        EXPECT_EQ(file->PrintF("<table width=100% border=0>\n"), 28);
        // PrintF counts text before CR is added: the line above returns 28 though 29 bytes reach
        // the file. Here "EURUSD 1.26%\n" gives 13, with 1.2561 rounded to two places and %%
        // giving one percent sign.
        EXPECT_EQ(file->PrintF("%s %.2f%%\n", "EURUSD", 1.2561), 13);
    }
    EXPECT_EQ(TempDir::ReadAll(name), "<table width=100% border=0>\r\nEURUSD 1.26%\r\n");
}

TEST(TTextFile, LargeWritesArriveWhole)
{
    TempDir dir;
    const std::string name = dir.File("big.txt");
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "line " + std::to_string(i) + "\n";
    {
        auto file = TTextFile::Open(name, "wt");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->Write(text.data(), text.size()), text.size());
    }
    EXPECT_EQ(TempDir::ReadAll(name), TextModeEncode(text));
    auto file = TTextFile::Open(name, "r");
    ASSERT_NE(file, nullptr);
    // The buffer has ten spare bytes so that any excess from Read would show; resize keeps only
    // what Read reports.
    std::string back(text.size() + 10, '\0');
    back.resize(file->Read(back.data(), back.size()));
    EXPECT_EQ(back, text);
    EXPECT_TRUE(file->Eof());
}

TEST(TTextFile, AppendCreatesAMissingFileAndAddsAtTheEnd)
{
    TempDir dir;
    const std::string name = dir.File("feed.log");
    for (const char* line : {"one\n", "two\n"}) {
        auto file = TTextFile::Open(name, "a");
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->PutS(line));
        // Reading a write-only file sets the error flag, not the end flag.
        EXPECT_EQ(file->GetC(), -1);  // "a" is for writing only
        EXPECT_TRUE(file->Error());
        EXPECT_FALSE(file->Eof());
    }
    // Each open in "a" adds after the previous content instead of truncating.
    EXPECT_EQ(TempDir::ReadAll(name), "one\r\ntwo\r\n");
    {
        auto file = TTextFile::Open(name, "ab");
        ASSERT_NE(file, nullptr);
        file->PutS("three\n");
    }
    EXPECT_EQ(TempDir::ReadAll(name), "one\r\ntwo\r\nthree\n");
}

TEST(TTextFile, AppendPlusReadsFromTheBeginningAndWritesAtTheEnd)
{
    TempDir dir;
    const std::string name = dir.File("page.html");
    TempDir::WriteAll(name, "head\r\n\x1A");
    {
        auto file = TTextFile::Open(name, "a+");
        ASSERT_NE(file, nullptr);
        std::string line;
        // In "a+" reading starts at the beginning, and ReadLine drops the CR LF.
        EXPECT_TRUE(file->ReadLine(line));
        EXPECT_EQ(line, "head");
        EXPECT_TRUE(file->PutS("body\n"));
        EXPECT_TRUE(file->Flush());
        EXPECT_EQ(file->GetC(), -1);  // reading goes on from the end
        EXPECT_TRUE(file->Eof());
    }
    // The Ctrl-Z that ended the file was removed on opening.
    EXPECT_EQ(TempDir::ReadAll(name), "head\r\nbody\r\n");

    // A missing file is created; binary mode leaves a final Ctrl-Z alone.
    const std::string other = dir.File("new.bin");
    auto created = TTextFile::Open(other, "a+");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetC(), -1);
    // Destroying the file object before the check shows the file exists on disk though nothing was
    // written.
    created.reset();
    EXPECT_TRUE(std::filesystem::exists(other));
    TempDir::WriteAll(other, "x\x1A");
    auto binary = TTextFile::Open(other, "a+b");
    ASSERT_NE(binary, nullptr);
    // The file is only opened and destroyed, and the trailing Ctrl-Z must still be there
    // afterwards.
    binary.reset();
    EXPECT_EQ(TempDir::ReadAll(other), "x\x1A");
}

TEST(TTextFile, ReadLineSplitsAtLfAndKeepsALastLineWithoutOne)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        const char* mode;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"empty file", "", "r", {}},
        {"CR LF lines", "a\r\nb\r\n", "r", {"a", "b"}},
        {"last line without end", "a\r\nb", "r", {"a", "b"}},
        {"blank lines", "\r\n\r\nx", "r", {"", "", "x"}},
        {"lone CR stays in the line", "a\rb\r\n", "r", {"a\rb"}},
        {"binary keeps CR", "a\r\nb", "rb", {"a\r", "b"}},
        {"stops at Ctrl-Z",
         "a\r\nb\x1A"
         "c\r\n",
         "r",
         {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir::WriteAll(dir.File("lines"), c.bytes);
        auto file = TTextFile::Open(dir.File("lines"), c.mode);
        ASSERT_NE(file, nullptr);
        std::vector<std::string> lines;
        // line starts with other text to show that the failing ReadLine at the end leaves it
        // empty.
        std::string line = "stale";
        while (file->ReadLine(line))
            lines.push_back(line);
        EXPECT_EQ(line, "");
        EXPECT_EQ(lines, c.lines);
        EXPECT_TRUE(file->Eof());
    }
}

TEST(TTextFile, EofIsSetByTheReadThatMeetsTheEnd)
{
    TempDir dir;
    TempDir::WriteAll(dir.File("one"), "x");
    auto file = TTextFile::Open(dir.File("one"), "r");
    ASSERT_NE(file, nullptr);
    // Eof stays false after the only byte is read; only the GetC that finds nothing sets it.
    EXPECT_FALSE(file->Eof());
    EXPECT_EQ(file->GetC(), 'x');
    EXPECT_FALSE(file->Eof());
    EXPECT_EQ(file->GetC(), -1);
    EXPECT_TRUE(file->Eof());
    EXPECT_EQ(file->GetC(), -1);
    EXPECT_EQ(file->PutC('y'), -1);  // "r" is for reading only
    EXPECT_TRUE(file->Error());
}

TEST(TTextFile, OpenFailsLikeFopen)
{
    TempDir dir;
    TempDir::WriteAll(dir.File("exists"), "x");
    struct Case {
        const char* name;
        std::string path;
        const char* mode;
        int error;
    };
    const Case cases[] = {
        {"missing file for reading", dir.File("missing"), "r", ENOENT},
        {"missing folder for writing", dir.File("none/f"), "w", ENOENT},
        {"folder", dir.Path(), "r", EISDIR},
        {"empty mode", dir.File("exists"), "", EINVAL},
        {"unknown mode", dir.File("exists"), "x", EINVAL},
        {"unknown flag", dir.File("exists"), "rc", EINVAL},
        {"text and binary", dir.File("exists"), "rtb", EINVAL},
        {"repeated flag", dir.File("exists"), "rbb", EINVAL},
        {"read plus", dir.File("exists"), "r+", EINVAL},
        {"write plus", dir.File("exists"), "w+", EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // errno is reset before each case so a value left by an earlier case cannot pass.
        errno = 0;
        EXPECT_EQ(TTextFile::Open(c.path, c.mode), nullptr);
        EXPECT_EQ(errno, c.error);
    }
    // None of the refused opens changed the existing file.
    EXPECT_EQ(TempDir::ReadAll(dir.File("exists")), "x");
}

TEST(TTextFile, WindowsStylePathsAreConverted)
{
    TempDir dir;
    std::filesystem::create_directory(dir.File("pages"));
    {
        // The name uses backslashes, one doubled, and the byte 0xE9. The expected file lies under
        // pages/ and has each 0xE9 written as the two bytes C3 A9. So separators become slashes
        // and the name is re-encoded.
        auto file = TTextFile::Open(dir.Path() + "\\pages\\\\r\xE9sum\xE9.html", "w");
        ASSERT_NE(file, nullptr);
        file->PutS("x\n");
    }
    EXPECT_EQ(TempDir::ReadAll(dir.File("pages/r\xC3\xA9sum\xC3\xA9.html")), "x\r\n");
}

TEST(TTextFile, AFailedWriteIsReported)
{
    // /dev/full opens for writing but refuses every write for lack of space, which reaches each
    // error path; without it the test is skipped.
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    {
        // Small writes sit in the buffer; the failure shows at Flush.
        auto file = TTextFile::Open("/dev/full", "w");
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->PutS("short\n"));
        EXPECT_FALSE(file->Flush());
        EXPECT_TRUE(file->Error());
    }
    {
        auto file = TTextFile::Open("/dev/full", "w");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->PutC('x'), 'x');
        // Close must report that flushing the one buffered byte failed.
        EXPECT_FALSE(file->Close());
    }
    {
        // A write larger than the buffer fails within the call.
        auto file = TTextFile::Open("/dev/full", "wb");
        ASSERT_NE(file, nullptr);
        const std::string big(100000, 'x');
        EXPECT_LT(file->Write(big.data(), big.size()), big.size());
        // After the failure, PutS fails as well and the error flag stays set.
        EXPECT_FALSE(file->PutS(big));
        EXPECT_TRUE(file->Error());
    }
}
