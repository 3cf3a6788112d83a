/*
 * Exercises the TParser lexer and its helper functions. Lex copies an Options set onto a parser
 * and records every lexeme up to lcEnd, so table cases compare whole lexeme sequences. Symbol
 * codes are the 1-based positions in the 28-entry symbol list, and the keywords AND, NOT and OR
 * follow as 29, 30 and 31. Other tests cover the unknown-character error, positions and line
 * counting, and the decimal separator fixed at construction. They also cover skipping ahead by
 * code, a derived lexer with identifier quotes and clause codes, FindLexemIndex, PosEx and
 * CRCmpStrings.
 */
#include "data/engine/CRParser.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Lexemes = std::vector<std::pair<int32_t, std::string>>;

// Defaults as the cases use them: blanks skipped, comments returned as lexemes, keywords
// upper-cased, and string quotes stripped.
struct Options {
    bool omitBlank = true;
    bool omitComment = false;
    bool uppercase = true;
    bool quotedString = false;
};

// Every lexeme up to and including the end.
Lexemes Lex(const std::string& text, Options options = {})
{
    TParser parser(text);
    parser.OmitBlank = options.omitBlank;
    parser.OmitComment = options.omitComment;
    parser.Uppercase = options.uppercase;
    parser.QuotedString = options.quotedString;
    Lexemes result;
    // Caps the loop at 1000 lexemes, so a lexer that never reaches lcEnd fails the comparison
    // instead of hanging.
    for (int guard = 0; guard < 1000; ++guard) {
        AnsiString lexem;
        const int32_t code = parser.GetNext(lexem);
        // The lcEnd entry is kept with its text; the "blanks only" case shows trailing blanks
        // arriving with it.
        result.emplace_back(code, lexem);
        if (code == lcEnd)
            break;
    }
    return result;
}

// A lexer with clause codes and an identifier quote, as derived lexers have.
class QuotingParser : public TParser {
public:
    // 29 and 31 are the codes of AND and OR; NOT (30) is not a clause code here.
    explicit QuotingParser(const AnsiString& text) : TParser(text) { ClauseLexems = {29, 31}; }

protected:
    // A backtick opens an identifier that keeps its quotes. An unclosed one runs to the end of the
    // text.
    bool IsIdentQuote(char c) const override { return c == '`'; }
};

}  // namespace

TEST(TParser, SplitsTextIntoLexemes)
{
    struct Case {
        const char* name;
        std::string text;
        Options options;
        Lexemes expected;
    };
    // Symbol codes count from 1 through the symbol string: '*' 10, '-' 13, '.' 14, '/' 15, ':' 16,
    // ';' 17, '=' 19, '>' 20. ">=" has no entry, so it splits into two symbols. "12." gives a
    // number and a separate "." because the separator needs a following digit. A doubled quote
    // ends one string and starts another rather than escaping.
    const Case cases[] = {
        {"empty text", "", {}, {{lcEnd, ""}}},
        {"blanks only", "  \t", {}, {{lcEnd, "  \t"}}},
        {"blanks returned",
         "a  b",
         {.omitBlank = false},
         {{lcIdent, "a"}, {lcBlank, "  "}, {lcIdent, "b"}, {lcEnd, ""}}},
        {"block comment returned",
         "x/* c */y",
         {},
         {{lcIdent, "x"}, {lcComment, "/* c */"}, {lcIdent, "y"}, {lcEnd, ""}}},
        {"block comment skipped", "x/* c */y", {.omitComment = true}, {{lcIdent, "x"}, {lcIdent, "y"}, {lcEnd, ""}}},
        // Blanks before the comment are a lexeme of their own; the comment
        // joins the blanks after it.
        {"skipped comment inside the blank lexeme",
         "x /* c */ y",
         {.omitBlank = false, .omitComment = true},
         {{lcIdent, "x"}, {lcBlank, " "}, {lcBlank, "/* c */ "}, {lcIdent, "y"}, {lcEnd, ""}}},
        {"skipped comment alone is a blank lexeme",
         "x/* c */y",
         {.omitBlank = false, .omitComment = true},
         {{lcIdent, "x"}, {lcBlank, "/* c */"}, {lcIdent, "y"}, {lcEnd, ""}}},
        {"blanks before a returned comment belong to it",
         "x  /*c*/y",
         {},
         {{lcIdent, "x"}, {lcComment, "  /*c*/"}, {lcIdent, "y"}, {lcEnd, ""}}},
        {"unterminated comment runs to the end",
         "a /* open",
         {},
         {{lcIdent, "a"}, {lcComment, " /* open"}, {lcEnd, ""}}},
        {"comment end is not taken from the opening",
         "/*/ x */y",
         {},
         {{lcComment, "/*/ x */"}, {lcIdent, "y"}, {lcEnd, ""}}},
        {"two minus signs are two symbols", "--x", {}, {{13, "-"}, {13, "-"}, {lcIdent, "x"}, {lcEnd, ""}}},
        {"line comment to the line end",
         "a // note\r\nb",
         {},
         {{lcIdent, "a"}, {lcComment, " // note"}, {lcIdent, "b"}, {lcEnd, ""}}},
        {"two slashes at the very end are symbols", "a//", {}, {{lcIdent, "a"}, {15, "/"}, {15, "/"}, {lcEnd, ""}}},
        {"decimal number", "12.5", {}, {{lcNumber, "12.5"}, {lcEnd, ""}}},
        {"separator without a digit", "12.", {}, {{lcNumber, "12"}, {14, "."}, {lcEnd, ""}}},
        {"no sign or exponent", "-1e5", {}, {{13, "-"}, {lcNumber, "1"}, {lcIdent, "e5"}, {lcEnd, ""}}},
        {"doubled quote splits a string", "'it''s'", {}, {{lcString, "it"}, {lcString, "s"}, {lcEnd, ""}}},
        {"quoted string keeps its quotes", "\"ab\"", {.quotedString = true}, {{lcString, "\"ab\""}, {lcEnd, ""}}},
        {"unterminated string", "'abc", {}, {{lcString, "abc"}, {lcEnd, ""}}},
        {"keyword upper-cased", "and", {}, {{29, "AND"}, {lcEnd, ""}}},
        {"keyword as written", "and", {.uppercase = false}, {{29, "and"}, {lcEnd, ""}}},
        {"keywords and identifiers",
         "a Or not_b NoT",
         {},
         {{lcIdent, "a"}, {31, "OR"}, {lcIdent, "not_b"}, {30, "NOT"}, {lcEnd, ""}}},
        {"brace has no entry", "{", {}, {{lcSymbol, "{"}, {lcEnd, ""}}},
        {"longest symbol run with an entry", ">=", {}, {{20, ">"}, {19, "="}, {lcEnd, ""}}},
        {"underscore starts an identifier",
         "_a1 1a",
         {},
         {{lcIdent, "_a1"}, {lcNumber, "1"}, {lcIdent, "a"}, {lcEnd, ""}}},
        {"letters above 127",
         "caf\xE9 =:p",
         {},
         {{lcIdent, "caf\xE9"}, {19, "="}, {16, ":"}, {lcIdent, "p"}, {lcEnd, ""}}},
        {"parameters and punctuation",
         "select * from t where id=:id;",
         {},
         {{lcIdent, "select"},
          {10, "*"},
          {lcIdent, "from"},
          {lcIdent, "t"},
          {lcIdent, "where"},
          {lcIdent, "id"},
          {19, "="},
          {16, ":"},
          {lcIdent, "id"},
          {17, ";"},
          {lcEnd, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lex(c.text, c.options), c.expected);
    }
}

TEST(TParser, SymbolListHoldsEverySymbolWithItsCode)
{
    // Written in ascending byte order, so position i+1 is both the expected code and the sort
    // order checked at the end.
    const std::string symbols = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`";
    ASSERT_EQ(symbols.size(), 28u);
    const TStringList& list = ParserSymbolLexems();
    ASSERT_EQ(list.Count(), 28);
    for (size_t i = 0; i < symbols.size(); ++i) {
        SCOPED_TRACE(symbols.substr(i, 1));
        const int index = list.IndexOf(symbols.substr(i, 1));
        ASSERT_GE(index, 0);
        EXPECT_EQ(IntFromObject(list.Objects(index)), static_cast<intptr_t>(i + 1));
    }
    const TStringList& keywords = ParserKeywordLexems();
    ASSERT_EQ(keywords.Count(), 3);
    EXPECT_EQ(keywords.Strings(0), "AND");
    EXPECT_EQ(keywords.Strings(1), "NOT");
    EXPECT_EQ(keywords.Strings(2), "OR");
    // Sorted byte by byte.
    for (int i = 1; i < list.Count(); ++i)
        EXPECT_LT(list.Strings(i - 1), list.Strings(i));
}

TEST(TParser, QuotedSymbolsOutsideStringsAreStringQuotes)
{
    // The quote characters are symbols, but a quote always starts a string.
    EXPECT_EQ(Lex("a'b'"), (Lexemes{{lcIdent, "a"}, {lcString, "b"}, {lcEnd, ""}}));
}

// The blank is consumed but the position stays on the unknown byte, at offset 2, so every further
// GetNext raises again. The message ends with the byte's code in hex. 0x7F is unknown as well,
// unlike bytes above 127, which the table accepts as letters.
TEST(TParser, UnknownCharacterRaisesAndStaysThere)
{
    TParser parser("a \x01 b");
    AnsiString lexem;
    EXPECT_EQ(parser.GetNext(lexem), lcIdent);
    try {
        parser.GetNext(lexem);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Parser: The unknown symbol '\x01'  $0001");
    }
    EXPECT_EQ(parser.CurrPos(), 2);
    EXPECT_EQ(parser.CurrChar(), '\x01');
    EXPECT_THROW(parser.GetNext(lexem), Exception);
    TParser del("\x7F");
    try {
        del.GetNext(lexem);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Parser: The unknown symbol '\x7F'  $007F");
    }
}

// PrevPos of "cd" is 2, where the blanks before it start, not 4. CurrPos 6 is the text length.
// Back re-reads the last lexeme, ToBegin restarts, and SetText replaces the text and starts from
// its beginning.
TEST(TParser, PositionsAreZeroBasedOffsetsOfTheLexemes)
{
    TParser parser("ab  cd");
    AnsiString lexem;
    parser.GetNext(lexem);
    EXPECT_EQ(parser.PrevPos(), 0);
    EXPECT_EQ(parser.CurrPos(), 2);
    parser.GetNext(lexem);
    EXPECT_EQ(lexem, "cd");
    EXPECT_EQ(parser.PrevPos(), 2);  // the skipped blanks count with the lexeme
    EXPECT_EQ(parser.PrevPrevPos(), 0);
    EXPECT_EQ(parser.CurrPos(), 6);
    parser.Back();
    EXPECT_EQ(parser.GetNext(lexem), lcIdent);
    EXPECT_EQ(lexem, "cd");
    parser.ToBegin();
    EXPECT_EQ(parser.GetNext(lexem), lcIdent);
    EXPECT_EQ(lexem, "ab");
    parser.SetText("x");
    EXPECT_EQ(parser.GetNext(lexem), lcIdent);
    EXPECT_EQ(lexem, "x");
    EXPECT_EQ(parser.GetNext(lexem), lcEnd);
    EXPECT_EQ(parser.CurrChar(), '\0');
}

TEST(TParser, CountsLinesWhileSkippingBlanks)
{
    TParser parser("a\r\n b\n\nc\rd");
    AnsiString lexem;
    parser.GetNext(lexem);
    EXPECT_EQ(parser.CurrLine(), 0);
    parser.GetNext(lexem);
    EXPECT_EQ(lexem, "b");
    EXPECT_EQ(parser.CurrLine(), 1);
    EXPECT_EQ(parser.PrevLine(), 0);
    EXPECT_EQ(parser.CurrCol(), 2);
    parser.GetNext(lexem);
    EXPECT_EQ(parser.CurrLine(), 3);
    parser.GetNext(lexem);
    EXPECT_EQ(lexem, "d");
    EXPECT_EQ(parser.CurrLine(), 4);
}

// The parser reads the separator when constructed: "1,5" is one number, and "2.5" stops at "2"
// even after the setting returns to '.'.
TEST(TParser, UsesTheSettingsDecimalSeparatorWhenMade)
{
    ScopedFormatSettings restore;
    FormatSettings().DecimalSeparator = ',';
    TParser parser("1,5 2.5");
    FormatSettings().DecimalSeparator = '.';
    AnsiString lexem;
    EXPECT_EQ(parser.GetNext(lexem), lcNumber);
    EXPECT_EQ(lexem, "1,5");
    EXPECT_EQ(parser.GetNext(lexem), lcNumber);
    EXPECT_EQ(lexem, "2");
}

// GetNextCode skips past "=" (19) returning only its code. ToLexem(29) advances to AND. A second
// ToLexem finds no AND after "c" and returns lcEnd.
TEST(TParser, GetNextExToLexemAndGetNextCode)
{
    TParser parser("a = b and c");
    AnsiString lexem;
    int32_t code = 0;
    EXPECT_EQ(parser.GetNextEx(lexem, code), lcIdent);
    EXPECT_EQ(code, lcIdent);
    EXPECT_EQ(parser.GetNextCode(), 19);
    EXPECT_EQ(parser.ToLexem(29), 29);
    EXPECT_EQ(parser.GetNext(lexem), lcIdent);
    EXPECT_EQ(lexem, "c");
    EXPECT_EQ(parser.ToLexem(29), lcEnd);
}

TEST(TParser, IdentifierQuotesKeepTheirQuotesAndAreNoKeywords)
{
    QuotingParser parser("`and` `x");
    AnsiString lexem;
    EXPECT_EQ(parser.GetNext(lexem), lcIdent);
    EXPECT_EQ(lexem, "`and`");
    EXPECT_EQ(parser.GetNext(lexem), lcIdent);
    EXPECT_EQ(lexem, "`x");
    EXPECT_TRUE(parser.IsClauseLexem(31));
    EXPECT_FALSE(parser.IsClauseLexem(30));
    TParser plain("x");
    // A plain TParser has no clause codes, and asking about one throws EAssertionFailed.
    EXPECT_THROW((void)plain.IsClauseLexem(1), EAssertionFailed);
}

// Positions here are 1-based ("or" starts at 1, "andx" at 8), unlike the zero-based CurrPos. The
// result is the entry's index (AND 0, NOT 1, OR 2) or -1. The length must match an entry exactly
// and stay within the text, which is 14 characters long.
TEST(TParser, FindLexemIndexComparesUpperCasedTextWithTheEntries)
{
    TParser parser("or nOt andx an");
    const TStringList* keywords = &ParserKeywordLexems();
    EXPECT_EQ(parser.FindLexemIndex(1, 2, keywords), 2);    // "or"
    EXPECT_EQ(parser.FindLexemIndex(4, 3, keywords), 1);    // "nOt"
    EXPECT_EQ(parser.FindLexemIndex(8, 4, keywords), -1);   // "andx" is longer
    EXPECT_EQ(parser.FindLexemIndex(13, 2, keywords), -1);  // "an" is shorter
    EXPECT_EQ(parser.FindLexemIndex(8, 3, keywords), 0);
    EXPECT_EQ(parser.FindLexemIndex(14, 5, keywords), -1);  // past the end
}

// Offsets and results are 1-based. Zero means not found, and an offset of 0 never matches.
TEST(PosEx, FindsFromAnOffset)
{
    struct Case {
        const char* name;
        const char* sub;
        const char* s;
        int32_t offset;
        int32_t expected;
    };
    const Case cases[] = {
        {"plain search", "b", "abcb", 1, 2},
        {"from an offset", "b", "abcb", 3, 4},
        {"offset leaves no room", "cb", "abcb", 4, 0},
        {"offset past the end", "b", "abc", 9, 0},
        {"absent", "x", "abc", 1, 0},
        {"whole string", "abc", "abc", 1, 1},
        {"offset zero", "a", "abc", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PosEx(c.sub, c.s, c.offset), c.expected);
    }
}

// Byte comparison: 'a' (0x61) sorts after 'B' (0x42), so the first result is positive.
TEST(CRCmpStrings, ComparesCaseSensitivelyByByte)
{
    TStringList list;
    list.Add("a");
    list.Add("B");
    list.Add("a");
    EXPECT_GT(CRCmpStrings(&list, 0, 1), 0);
    EXPECT_LT(CRCmpStrings(&list, 1, 0), 0);
    EXPECT_EQ(CRCmpStrings(&list, 0, 2), 0);
}
