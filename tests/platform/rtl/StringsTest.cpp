/*
 * Tests the conversion and text helpers from Strings.h: round trips between Windows-1252, UTF-16
 * and UTF-8, substitution of unmappable or malformed input, composition of decomposed letters,
 * one-based positions, trimming, case mapping, comparison, replacement and line-break
 * normalisation. Each conversion row is checked in all six directions, so every pair of encodings
 * must agree on it.
 */
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

namespace {

// One text in three encodings; each row must convert between any two of them in both directions.
struct CodePageCase {
    const char* name;
    std::string ansi;
    std::u16string wide;
    std::string utf8;
};

}  // namespace

TEST(Strings, ConvertsWindows1252BothWays)
{
    // Rows cover ASCII, letters above 0x7F, the 0x80 block whose characters map outside Latin-1, a
    // control character and an embedded NUL, which survives only because every string is built
    // with an explicit length.
    const CodePageCase cases[] = {
        {"ascii", "Marrowgate", u"Marrowgate", "Marrowgate"},
        {"latin-1 letters", "r\xE9sum\xE9", u"r\u00E9sum\u00E9", "r\xC3\xA9sum\xC3\xA9"},
        {"euro sign in the 0x80 block",
         "\x80"
         "5",
         u"\u20AC"
         "5",
         "\xE2\x82\xAC"
         "5"},
        {"curly quotes", "\x93q\x94", u"\u201Cq\u201D", "\xE2\x80\x9Cq\xE2\x80\x9D"},
        {"degree sign", "90\xB0", u"90\u00B0", "90\xC2\xB0"},
        {"column separator control char",
         std::string("a\x06"
                     "b"),
         u"a\u0006b",
         "a\x06"
         "b"},
        {"embedded NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnsiToWide(c.ansi), c.wide);
        EXPECT_EQ(WideToAnsi(c.wide), c.ansi);
        EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8);
        EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi);
        EXPECT_EQ(WideToUtf8(c.wide), c.utf8);
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide);
    }
}

TEST(Strings, UnmappableCharactersBecomeQuestionMarks)
{
    // Each character without a code page byte becomes one '?'; a character outside the BMP, two
    // UTF-16 units or four UTF-8 bytes, also yields a single '?'.
    EXPECT_EQ(WideToAnsi(u"\u4E2D\u6587"), "??");
    EXPECT_EQ(Utf8ToAnsi("\xF0\x9F\x98\x80!"), "?!");  // one character outside the BMP
}

// Text written decomposed (a letter, then its combining mark) is composed on
// its way to Windows-1252: every letter the code page has is kept, and what
// it has not is one '?' per composed character. Compatibility forms are not
// folded (composition only).
TEST(Strings, DecomposedLettersAreComposedForWindows1252)
{
    struct TCase {
        const char* name;
        std::u16string wide;
        std::string ansi;
    };
    // Rows show a mark without a composed form becoming its own '?', a composed character the code
    // page lacks becoming one '?', and a precomposed letter that composition splits apart giving
    // two.
    const TCase cases[] = {
        {"u diaeresis", u"Zu\u0308rich", "Z\xFCrich"},
        {"e acute", u"re\u0301sume\u0301", "r\xE9sum\xE9"},
        {"A ring", u"\u0041\u030A", "\xC5"},
        {"angstrom sign", u"\u212B", "\xC5"},
        {"n tilde, c cedilla", u"n\u0303c\u0327", "\xF1\xE7"},
        {"capital I circumflex", u"I\u0302", "\xCE"},
        {"y diaeresis", u"y\u0308", "\xFF"},
        {"S caron, in the 0x80 block", u"S\u030C", "\x8A"},
        {"z caron", u"z\u030C", "\x9E"},
        {"Y diaeresis", u"Y\u0308", "\x9F"},
        {"a second mark with no composed form", u"a\u0301\u0308", "\xE1?"},
        {"precomposed kept", u"\u00FC\u00E9", "\xFC\xE9"},
        {"no composed form: the mark alone is '?'", u"q\u0308", "q?"},
        {"composed outside the code page", u"u\u0308\u0301", "?"},
        {"Hangul syllable from its letters", u"\u1100\u1161", "?"},
        {"a lone mark", u"\u0301x", "?x"},
        {"ligature not folded", u"\uFB01", "?"},
        {"a letter composition takes apart", u"\u0958", "??"},
        {"ascii", u"plain text", "plain text"},
        {"euro sign", u"\u20AC5",
         "\x80"
         "5"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WideToAnsi(c.wide), c.ansi);
        // The same text must compose alike whether it arrives as UTF-16 or as UTF-8.
        EXPECT_EQ(Utf8ToAnsi(WideToUtf8(c.wide)), c.ansi);
    }
    // An embedded NUL stays, and the characters around it are composed.
    EXPECT_EQ(WideToAnsi(std::u16string(u"e\u0301\0o\u0308", 5)), std::string("\xE9\0\xF6", 3));
}

TEST(Strings, MalformedUtf8BecomesReplacementCharacters)
{
    // An invalid UTF-8 byte becomes U+FFFD while the bytes around it decode normally; a lone high
    // surrogate encodes as the UTF-8 form of U+FFFD.
    EXPECT_EQ(Utf8ToWide("a\xFF"
                         "b"),
              u"a\uFFFDb");
    EXPECT_EQ(WideToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Strings, PositionsAreOneBased)
{
    // Pos gives the 1-based index of the first match, and 0 both when the needle is absent and
    // when it is empty.
    EXPECT_EQ(Pos("EOT:0:", "abcEOT:0:"), 4);
    EXPECT_EQ(Pos("x", "abc"), 0);
    EXPECT_EQ(Pos("", "abc"), 0);
    // SubString takes a 1-based start and a count, clipping the count at the end of the text; a
    // start past the end or a zero count gives an empty string, and a start of 0 gives the same as
    // 1 here.
    EXPECT_EQ(SubString("command:5", 1, 7), "command");
    EXPECT_EQ(SubString("abc", 3, 10), "c");
    EXPECT_EQ(SubString("abc", 4, 1), "");
    EXPECT_EQ(SubString("abc", 0, 2), "ab");
    EXPECT_EQ(SubString("abc", 2, 0), "");
}

TEST(Strings, TrimsControlCharactersAndBlanks)
{
    // Trim removes blanks and control characters such as tab, CR, LF and 0x01 from both ends;
    // inner blanks stay.
    EXPECT_EQ(Trim(" \t\r\n x y \x01"), "x y");
    EXPECT_EQ(TrimLeft("  x "), "x ");
    EXPECT_EQ(TrimRight("  x \r\n"), "  x");
    EXPECT_EQ(Trim("   "), "");
    // Bytes above 0x7F are text, never trimmed.
    EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");
}

TEST(Strings, UpperCaseIsAsciiOnlyAnsiUpperCaseIsNot)
{
    // UpperCase folds only a to z; AnsiUpperCase maps through the code page, including letters in
    // the 0x80 block, and leaves bytes with no capital form unchanged.
    EXPECT_EQ(UpperCase("r\xE9sum\xE9 abc"), "R\xE9SUM\xE9 ABC");
    EXPECT_EQ(AnsiUpperCase("r\xE9sum\xE9 abc"), "R\xC9SUM\xC9 ABC");
    EXPECT_EQ(AnsiUpperCase("\x9A\x9C\x9E\xFF\xDF\xF7"), "\x8A\x8C\x8E\x9F\xDF\xF7");
    EXPECT_EQ(AnsiLowerCase("\x8A\x8C\x8E\x9F\xC0\xD7\xDE"), "\x9A\x9C\x9E\xFF\xE0\xD7\xFE");
    EXPECT_EQ(LowerCase("ABC\xC9"), "abc\xC9");
}

TEST(Strings, WideCaseMappingMayGrowTheText)
{
    // Upper-casing can lengthen the text: one sharp s becomes two letters, so the result's length
    // may differ from the input's.
    EXPECT_EQ(WideUpperCase(u"stra\u00DFe"), u"STRASSE");
    EXPECT_EQ(WideLowerCase(u"\u00C9T\u00C9"), u"\u00E9t\u00E9");
}

TEST(Strings, CompareTextIgnoresAsciiCaseOnly)
{
    // CompareText folds ASCII only, so accented letters differing in case stay unequal; CompareStr
    // compares bytes, so 'B' sorts before 'a'.
    EXPECT_EQ(CompareText("FileTheme", "filetheme"), 0);
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_GT(CompareText("abcd", "ABC"), 0);
    EXPECT_NE(CompareText("\xE9", "\xC9"), 0);
    EXPECT_TRUE(SameText(".JPG", ".jpg"));
    EXPECT_FALSE(SameText(".jpg", ".jpeg"));
    EXPECT_LT(CompareStr("B", "a"), 0);
    EXPECT_GT(CompareStr("\x80", "z"), 0);  // bytes compare unsigned
}

TEST(Strings, StringReplace)
{
    // Without rfReplaceAll only the first match is replaced; matches do not overlap and replaced
    // text is not searched again, so "aaa" becomes "aa", and an empty pattern leaves the text
    // unchanged.
    EXPECT_EQ(StringReplace("a b  c", " ", "+", rfReplaceAll), "a+b++c");
    EXPECT_EQ(StringReplace("a b c", " ", "+", 0), "a+b c");
    EXPECT_EQ(StringReplace("xAxa", "a", "-", rfReplaceAll | rfIgnoreCase), "x-x-");
    EXPECT_EQ(StringReplace("line1\r\nline2", "\r\n", "<BR>", rfReplaceAll), "line1<BR>line2");
    EXPECT_EQ(StringReplace("aaa", "aa", "a", rfReplaceAll), "aa");
    EXPECT_EQ(StringReplace("abc", "", "x", rfReplaceAll), "abc");
}

TEST(Strings, AdjustLineBreaksWritesEveryBreakOneWay)
{
    struct Case {
        const char* text;
        const char* crlf;
        const char* lf;
    };
    // CR, LF, CR LF and LF CR each count as one break, while CR CR or LF LF are two; the default
    // writes CR LF, tlbsLF writes LF, and text without breaks passes through.
    const Case cases[] = {
        {"a\nb", "a\r\nb", "a\nb"},
        {"a\r\nb", "a\r\nb", "a\nb"},
        {"a\rb", "a\r\nb", "a\nb"},
        {"a\n\rb", "a\r\nb", "a\nb"},
        {"a\n\nb", "a\r\n\r\nb", "a\n\nb"},
        {"a\r\n\r\nb\n", "a\r\n\r\nb\r\n", "a\n\nb\n"},
        {"\r\r", "\r\n\r\n", "\n\n"},
        {"no break\t", "no break\t", "no break\t"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AdjustLineBreaks(c.text), c.crlf);
        EXPECT_EQ(AdjustLineBreaks(c.text, tlbsLF), c.lf);
    }
}
