// The MySQL flavour of the SQL lexer: MySQL's quotes, comments and
// identifier characters, and its own symbol and keyword lists.
//
// The MySQL components use it to find parameters and macros, to locate the
// SELECT, FROM, WHERE, GROUP, ORDER BY and LIMIT parts of a query and to cut
// statements. Only the character hooks and the lists differ from TParser:
//   - "$" may begin and continue an identifier;
//   - strings take single or double quotes, and a backslash escapes the
//     character after it;
//   - identifiers may be quoted with backquotes;
//   - "#" and "-- " start comments that run to the end of the line.
#pragma once

#include "data/engine/CRParser.h"

class TStringList;

class TMyParser : public TParser {
public:
    explicit TMyParser(const AnsiString& text);

protected:
    // "$" is no symbol here, so that a name may begin with it.
    [[nodiscard]] bool IsSymbol(char c) const override;
    [[nodiscard]] bool IsAlpha(char c) const override;
    [[nodiscard]] bool IsStringQuote(char c) const override;
    void ToRightQuote(char c) override;
    [[nodiscard]] bool IsIdentQuote(char c) const override;
    [[nodiscard]] bool IsInlineComment(int32_t p) const override;
};

// The shared lists of the MySQL lexer, built once on first use. Symbols:
// "*" 1, "=" 2, ":" 3, "," 4, "." 5, " :=" 6 (it begins with a blank, so it
// never matches), "/" 7, ";" 8; keywords AND 9 ... WHERE 46.
[[nodiscard]] const TStringList& MyParserSymbolLexems();
[[nodiscard]] const TStringList& MyParserKeywordLexems();

// Keyword codes the MySQL components test for.
inline constexpr int32_t lxAND = 9, lxAS = 10, lxBY = 11, lxCHARSET = 12, lxCOLUMNS = 13, lxCREATE = 14, lxCROSS = 15,
                         lxDELETE = 16, lxDESC = 17, lxDESCRIBE = 18, lxFOR = 19, lxFORCE = 20, lxFROM = 21,
                         lxFUNCTION = 22, lxGROUP = 23, lxHAVING = 24, lxIGNORE = 25, lxINNER = 26, lxINSERT = 27,
                         lxINTO = 28, lxIS = 29, lxJOIN = 30, lxLEFT = 31, lxLIMIT = 32, lxLOCK = 33, lxNATURAL = 34,
                         lxOR = 35, lxORDER = 36, lxPRIVILEGES = 37, lxPROCEDURE = 38, lxREPLACE = 39, lxRIGHT = 40,
                         lxSELECT = 41, lxSHOW = 42, lxSTRAIGHT_JOIN = 43, lxUPDATE = 44, lxUSE = 45, lxWHERE = 46;
