// The text form of component streams, both directions.
#include "tests/platform/classes/TestComponents.h"

#include "platform/classes/Filer.h"
#include "platform/classes/TextForm.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

namespace {}  // namespace

TEST(TextForm, EveryValueKindSurvivesTextToBinaryToText)
{
    // The text must already be in the writer's exact form for the round trip to match byte for
    // byte. The s, c and d suffixes mark single, currency and date values. The 33-byte hex block
    // is broken as 32 bytes on one line and 1 on the next, which the writer must reproduce.
    const std::string text = "object Form1: TForm1\r\n"
                             "  Left = -3\r\n"
                             "  Wide = 100000\r\n"
                             "  Huge = 1099511627776\r\n"
                             "  Ratio = 0.1\r\n"
                             "  Whole = 2.0\r\n"
                             "  Small = 1.5s\r\n"
                             "  Money = 12.25c\r\n"
                             "  When = 45000.5d\r\n"
                             "  Caption = 'It''s'#13#10'done'\r\n"
                             "  Latin = 'caf'#233\r\n"
                             "  Unicode = #1046'!'\r\n"
                             "  Empty = ''\r\n"
                             "  Color = clBtnFace\r\n"
                             "  Visible = False\r\n"
                             "  Link = nil\r\n"
                             "  Options = [a, b]\r\n"
                             "  NoOptions = []\r\n"
                             "  Lines.Strings = (\r\n"
                             "    'one'\r\n"
                             "    'two')\r\n"
                             "  Nothing = ()\r\n"
                             "  Data = {\r\n"
                             "    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\r\n"
                             "    FF}\r\n"
                             "  NoData = {}\r\n"
                             "  Columns = <\r\n"
                             "    item\r\n"
                             "      Width = 1\r\n"
                             "    end\r\n"
                             "    item [7]\r\n"
                             "    end>\r\n"
                             "  NoColumns = <>\r\n"
                             "  object Child: TButton\r\n"
                             "  end\r\n"
                             "  object TUnnamed\r\n"
                             "  end\r\n"
                             "end\r\n";
    EXPECT_EQ(ToText(ToBinary(text)), text);
}

TEST(TextForm, BinaryLayoutOfTextValues)
{
    const std::string binary = ToBinary("object A: TB\n X = 'hi'\n Y = #300\n Z = 70000\nend");
    // Each piece is built with an explicit length because the bytes include NULs, which would end
    // a plain literal early.
    const std::string expected = std::string("TPF0\x02TB\x01"
                                             "A",
                                             9) +
                                 std::string("\x01X\x06\x02hi", 6) +
                                 std::string("\x01Y\x12\x01\x00\x00\x00\x2C\x01", 9) +
                                 std::string("\x01Z\x04\x70\x11\x01\x00", 7) + std::string(2, '\0');
    EXPECT_EQ(binary, expected);
}

TEST(TextForm, ReaderAcceptsWhatTheWriterNeverEmits)
{
    // Covers input the writer never produces: an inherited header with a child position, strings
    // joined by +, and $ hex integers, including a negated one.
    const std::string binary = ToBinary("inherited Form1: TForm1 [2]\n"
                                        "  Caption = 'long' +\n"
                                        "    ' text'\n"
                                        "  Hex = $FF\n"
                                        "  Neg = -$10\n"
                                        "  object Child: TButton\n"
                                        "  end\n"
                                        "end\n");
    // The text written back folds the joined string into one literal, prints the hex values in
    // decimal, and drops the [2] position.
    EXPECT_EQ(ToText(binary), "object Form1: TForm1\r\n"
                              "  Caption = 'long text'\r\n"
                              "  Hex = 255\r\n"
                              "  Neg = -16\r\n"
                              "  object Child: TButton\r\n"
                              "  end\r\n"
                              "end\r\n");
    // The prefix byte carries the inherited and child-position flags.
    EXPECT_EQ(static_cast<unsigned char>(binary[4]), 0xF0 | ffInherited | ffChildPos);
}

TEST(TextForm, MalformedTextNamesTheLine)
{
    struct Case {
        const char* name;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"no object", "thing A: B\nend", "'object' expected on line 1"},
        {"missing equals", "object A: B\n  Left 3\nend", "'=' expected on line 2"},
        {"missing end", "object A: B\n  Left = 3\n", "'end' expected on line 3"},
        {"unterminated string", "object A: B\n  S = 'abc\nend", "Unterminated string on line 2"},
        {"odd hex digits", "object A: B\n  D = {ABC}\nend", "Invalid binary value on line 2"},
        {"bad hex digit", "object A: B\n  D = {AZ}\nend", "Invalid binary value on line 2"},
        {"unclosed list", "object A: B\n  L = (\n 'x'\n", "')' expected on line 4"},
        {"bad set", "object A: B\n  S = [a b]\nend", "',' expected on line 2"},
        {"trailing text", "object A: B\nend\nextra", "End of file expected on line 3"},
        {"bad number", "object A: B\n  N = 12abc\nend", "Invalid integer value on line 2"},
        {"too large", "object A: B\n  N = 99999999999999999999\nend", "Invalid integer value on line 2"},
        {"collection without item", "object A: B\n  C = <\n x\n end>\nend", "'item' expected on line 3"},
        {"bad character code", "object A: B\n  S = #70000\nend", "Invalid string constant on line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only EParserError is caught. Any other exception escapes the loop and fails the test.
        try {
            (void)ToBinary(c.text);
            ADD_FAILURE() << "no error";
        } catch (const EParserError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(TextForm, ClassNamesThatWouldReadAsAFlagsPrefixAreRefused)
{
    // 239 characters: the longest class name a reader can tell from the
    // flags prefix; it survives the round trip.
    const std::string longest(239, 'T');
    const std::string text = "object A: " + longest + "\r\nend\r\n";
    EXPECT_EQ(ToText(ToBinary(text)), text);
    // Each length is tried with an object name and then without one (the EXPECT_THROW below), so
    // both header forms refuse it.
    for (const size_t length : {240u, 247u, 255u}) {
        SCOPED_TRACE(length);
        try {
            (void)ToBinary("object A: " + std::string(length, 'T') + " end");
            ADD_FAILURE() << "no error";
        } catch (const EParserError& e) {
            EXPECT_EQ(e.Message(), "Class name too long on line 1");
        }
        // Without an object name the class name stands alone: the same.
        EXPECT_THROW((void)ToBinary("object " + std::string(length, 'T') + "\nend"), EParserError);
    }
}

TEST(TextForm, InfinityAndNanKeepTheirKindThroughTheText)
{
    // A date, single or currency read as infinity or NaN writes "INFd",
    // "NANs" ...; those words read back as the same kind, not as names.
    const std::string text = "object A: B\r\n"
                             "  D = INFd\r\n"
                             "  E = -INFd\r\n"
                             "  S = NANs\r\n"
                             "  F = INF\r\n"
                             "  G = NAN\r\n"
                             "  H = INFx\r\n"
                             "end\r\n";
    const std::string binary = ToBinary(text);
    EXPECT_EQ(ToText(binary), text);
    // The second round trip checks that each value's kind survived as well as its text.
    EXPECT_EQ(ToBinary(ToText(binary)), binary);
    // A date too large for a double is infinite and comes back the same.
    const std::string huge = ToBinary("object A: B\n  D = 42079048e01615d\nend\n");
    EXPECT_EQ(ToText(huge), "object A: B\r\n  D = INFd\r\nend\r\n");
    EXPECT_EQ(ToBinary(ToText(huge)), huge);
}

TEST(TextForm, DeepNestingIsRefusedNotOverflowed)
{
    // Ten thousand unclosed opening parentheses must raise EReadError rather than exhaust the
    // stack.
    std::string text = "object A: B\n  L = ";
    for (int i = 0; i < 10000; ++i)
        text += "(";
    EXPECT_THROW((void)ToBinary(text), EReadError);

    std::string binary = "TPF0\x01"
                         "B\x01"
                         "A\x01L";
    // The binary case repeats one byte ten thousand times after the property name, so the
    // binary-to-text reader meets the same depth.
    binary += std::string(10000, '\x01');
    EXPECT_THROW((void)ToText(binary), EReadError);
}
