/*
 * Checks the MySQL lexer TMyParser by running it over short SQL texts and comparing the (code,
 * text) pairs it yields. The Lex helper sets the two omit flags before the first GetNext call and
 * keeps calling GetNext until it returns lcEnd, so lcEnd never appears in a result. Keywords come
 * back as their lx codes in upper case. Characters found in the symbol list come back with that
 * list's code, and any other character comes back as lcSymbol. Names, numbers, strings, blanks and
 * comments come back as their lc codes. The last test only asks the parser which codes end a FROM
 * list.
 */
#include "data/mysql/MyParser.h"

#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Lexemes = std::vector<std::pair<int32_t, std::string>>;

// Both flags default to true, so most tests see neither blanks nor comments. Passing false keeps
// those lexemes in the output.
Lexemes Lex(const std::string& text, bool omitBlank = true, bool omitComment = true)
{
    TMyParser parser(text);
    parser.OmitBlank = omitBlank;
    parser.OmitComment = omitComment;
    Lexemes out;
    AnsiString lexem;
    // The same AnsiString is reused on every call, and each call overwrites it with the text of
    // the lexeme it returns.
    for (int32_t code = parser.GetNext(lexem); code != lcEnd; code = parser.GetNext(lexem))
        out.emplace_back(code, lexem);
    return out;
}

}  // namespace

TEST(TMyParser, KeywordsComeBackWithTheirCodesInUpperCase)
{
    EXPECT_EQ(Lex("select * from t where a = 1 order by b limit 5"), (Lexemes{{lxSELECT, "SELECT"},
                                                                              {1, "*"},
                                                                              {lxFROM, "FROM"},
                                                                              {lcIdent, "t"},
                                                                              {lxWHERE, "WHERE"},
                                                                              {lcIdent, "a"},
                                                                              {2, "="},
                                                                              {lcNumber, "1"},
                                                                              {lxORDER, "ORDER"},
                                                                              {lxBY, "BY"},
                                                                              {lcIdent, "b"},
                                                                              {lxLIMIT, "LIMIT"},
                                                                              {lcNumber, "5"}}));
    // Case in the source does not matter for keywords, and the underscore is part of the word.
    EXPECT_EQ(Lex("StRaIgHt_JoIn")[0].first, lxSTRAIGHT_JOIN);
}

TEST(TMyParser, TheListsCarryTheirCodes)
{
    const TStringList& symbols = MyParserSymbolLexems();
    const TStringList& keywords = MyParserKeywordLexems();
    // These counts pin both lists, so adding a keyword or symbol means changing them here.
    EXPECT_EQ(symbols.Count(), 8);
    EXPECT_EQ(keywords.Count(), 38);
    // Each entry's Objects slot holds its code, so IndexOf followed by IntFromObject maps a text
    // to its code, for example DESCRIBE to 18.
    EXPECT_EQ(IntFromObject(keywords.Objects(keywords.IndexOf("DESCRIBE"))), 18);
    EXPECT_EQ(IntFromObject(symbols.Objects(symbols.IndexOf(" :="))), 6);
    // Sorted byte by byte: the entry with the leading blank comes first.
    EXPECT_EQ(symbols.Strings(0), " :=");
}

TEST(TMyParser, AssignmentIsAColonAndAnEqualsSign)
{
    // "@" is not in the symbol list, so it comes back as plain lcSymbol. ":=" is split into its
    // two listed characters, codes 3 and 2.
    EXPECT_EQ(Lex("@a := 1"), (Lexemes{{lcSymbol, "@"}, {lcIdent, "a"}, {3, ":"}, {2, "="}, {lcNumber, "1"}}));
    EXPECT_EQ(Lex("a.b, c; d / e"), (Lexemes{{lcIdent, "a"},
                                             {5, "."},
                                             {lcIdent, "b"},
                                             {4, ","},
                                             {lcIdent, "c"},
                                             {8, ";"},
                                             {lcIdent, "d"},
                                             {7, "/"},
                                             {lcIdent, "e"}}));
}

TEST(TMyParser, HashAndDashDashBlankStartLineComments)
{
    // Both "#" and "-- " run only to the end of their line, so the identifier on the next line is
    // still seen.
    EXPECT_EQ(Lex("a # note\nb -- other\nc"), (Lexemes{{lcIdent, "a"}, {lcIdent, "b"}, {lcIdent, "c"}}));
    const Lexemes kept = Lex("a # note\nb", true, false);
    ASSERT_EQ(kept.size(), 3u);
    // A comment lexeme takes the blanks skipped before it.
    EXPECT_EQ(kept[1], (std::pair<int32_t, std::string>{lcComment, " # note"}));
    // Two dashes followed by a letter are two symbols and an identifier.
    EXPECT_EQ(Lex("a--b"), (Lexemes{{lcIdent, "a"}, {lcSymbol, "-"}, {lcSymbol, "-"}, {lcIdent, "b"}}));
    EXPECT_EQ(Lex("/* block */ x"), (Lexemes{{lcIdent, "x"}}));
}

TEST(TMyParser, ADashDashBlankAtTheVeryEndIsNoComment)
{
    // "-- " starts two characters before the end: p + 3 exceeds the length.
    EXPECT_EQ(Lex("a -- "), (Lexemes{{lcIdent, "a"}, {lcSymbol, "-"}, {lcSymbol, "-"}}));
    // With one more character after "-- ", the rest of the text is a comment and only "a" remains.
    EXPECT_EQ(Lex("a -- x"), (Lexemes{{lcIdent, "a"}}));
}

TEST(TMyParser, EscapedQuotesStayInsideStrings)
{
    // The string lexeme drops the outer quotes but keeps the backslashes, and an escaped quote
    // does not end it.
    EXPECT_EQ(Lex(R"(x = 'it\'s' and y = "say \"hi\"")"), (Lexemes{{lcIdent, "x"},
                                                                   {2, "="},
                                                                   {lcString, R"(it\'s)"},
                                                                   {lxAND, "AND"},
                                                                   {lcIdent, "y"},
                                                                   {2, "="},
                                                                   {lcString, R"(say \"hi\")"}}));
    // A backslash as the last character does not run past the text.
    EXPECT_EQ(Lex("'abc\\")[0].first, lcString);
}

TEST(TMyParser, BackquotedWordsAreIdentifiersNotKeywords)
{
    // The backquotes stay in the text, and a backquoted keyword or a name containing a blank is
    // one identifier.
    EXPECT_EQ(Lex("select `order` from `my table`"),
              (Lexemes{{lxSELECT, "SELECT"}, {lcIdent, "`order`"}, {lxFROM, "FROM"}, {lcIdent, "`my table`"}}));
}

TEST(TMyParser, DollarSignsBelongToIdentifiers)
{
    // A leading dollar sign and one inside a name both stay in the identifier, while "+" is a
    // plain lcSymbol.
    EXPECT_EQ(Lex("$total + a$b"), (Lexemes{{lcIdent, "$total"}, {lcSymbol, "+"}, {lcIdent, "a$b"}}));
}

TEST(TMyParser, ParametersAndBlanksForClauseEditing)
{
    // Even with blanks kept, "=:" splits into two symbols, and ":" is not joined to the name after
    // it.
    EXPECT_EQ(Lex("a=:p", false), (Lexemes{{lcIdent, "a"}, {2, "="}, {3, ":"}, {lcIdent, "p"}}));
    // The run of two spaces gives a single lcBlank lexeme, which makes three lexemes in all.
    const Lexemes withBlanks = Lex("a  b", false);
    ASSERT_EQ(withBlanks.size(), 3u);
    EXPECT_EQ(withBlanks[1].first, lcBlank);
}

TEST(TMyParser, ClauseCodesAreTheEightThatEndAFromList)
{
    // IsClauseLexem looks only at the code, so an empty text is enough.
    TMyParser parser("");
    for (int32_t code : {lxWHERE, lxGROUP, lxHAVING, lxORDER, lxLIMIT, lxPROCEDURE, lxFOR, lxLOCK})
        EXPECT_TRUE(parser.IsClauseLexem(code)) << code;
    for (int32_t code : {lxSELECT, lxFROM, lxBY, lxJOIN})
        EXPECT_FALSE(parser.IsClauseLexem(code)) << code;
}
