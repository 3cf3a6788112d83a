// The MySQL lexer's hooks and lists.
#include "data/mysql/MyParser.h"

#include "platform/rtl/StringList.h"

// The list is created on first use and never deleted, so the reference stays valid for as long as
// the process runs.
const TStringList& MyParserSymbolLexems()
{
    // Built once and never changed, so lexers on any thread may share it.
    static const TStringList* const list = [] {
        auto* l = new TStringList;
        // Symbol codes run from 1 to 8, and keyword codes start at 9, so a symbol code never
        // clashes with a keyword code.
        FillLexemList(*l, {{"*", 1}, {"=", 2}, {":", 3}, {",", 4}, {".", 5}, {" :=", 6}, {"/", 7}, {";", 8}});
        return l;
    }();
    return *list;
}

const TStringList& MyParserKeywordLexems()
{
    static const TStringList* const list = [] {
        auto* l = new TStringList;
        // Each keyword takes its code from the lx constants, which number the keywords
        // alphabetically from 9. The order of this list therefore does not change any code.
        FillLexemList(*l, {{"SELECT", lxSELECT},
                           {"SHOW", lxSHOW},
                           {"FROM", lxFROM},
                           {"WHERE", lxWHERE},
                           {"ORDER", lxORDER},
                           {"BY", lxBY},
                           {"CHARSET", lxCHARSET},
                           {"COLUMNS", lxCOLUMNS},
                           {"GROUP", lxGROUP},
                           {"PRIVILEGES", lxPRIVILEGES},
                           {"PROCEDURE", lxPROCEDURE},
                           {"FUNCTION", lxFUNCTION},
                           {"IS", lxIS},
                           {"AS", lxAS},
                           {"AND", lxAND},
                           {"OR", lxOR},
                           {"CREATE", lxCREATE},
                           {"REPLACE", lxREPLACE},
                           {"INTO", lxINTO},
                           {"UPDATE", lxUPDATE},
                           {"DELETE", lxDELETE},
                           {"INSERT", lxINSERT},
                           {"HAVING", lxHAVING},
                           {"LIMIT", lxLIMIT},
                           {"LOCK", lxLOCK},
                           {"FOR", lxFOR},
                           {"DESC", lxDESC},
                           {"DESCRIBE", lxDESCRIBE},
                           {"USE", lxUSE},
                           {"IGNORE", lxIGNORE},
                           {"FORCE", lxFORCE},
                           {"CROSS", lxCROSS},
                           {"JOIN", lxJOIN},
                           {"INNER", lxINNER},
                           {"STRAIGHT_JOIN", lxSTRAIGHT_JOIN},
                           {"LEFT", lxLEFT},
                           {"NATURAL", lxNATURAL},
                           {"RIGHT", lxRIGHT}});
        return l;
    }();
    return *list;
}

TMyParser::TMyParser(const AnsiString& text) : TParser(text)
{
    // Both lists are the shared, process-wide ones, so building a parser costs no list
    // construction after the first.
    SetSymbolLexems(&MyParserSymbolLexems());
    SetKeywordLexems(&MyParserKeywordLexems());
    CommentBegin = "/*";
    CommentEnd = "*/";
    // BY is not listed: the clause lists only the first word of ORDER BY and GROUP BY.
    ClauseLexems = {lxWHERE, lxGROUP, lxHAVING, lxORDER, lxLIMIT, lxPROCEDURE, lxFOR, lxLOCK};
}

bool TMyParser::IsSymbol(char c) const
{
    // With "$" not counted as a symbol, and IsAlpha below accepting it, text such as "$x1" is read
    // as one name instead of a symbol followed by "x1".
    return c != '$' && TParser::IsSymbol(c);
}

bool TMyParser::IsAlpha(char c) const
{
    return TParser::IsAlpha(c) || c == '$';
}

bool TMyParser::IsStringQuote(char c) const
{
    // Both quote kinds delimit string literals. The backquote is handled apart, as an identifier
    // quote.
    return c == '\'' || c == '"';
}

void TMyParser::ToRightQuote(char c)
{
    // The scan stops at the first unescaped closing quote or past the end of the text. For 'it\'s'
    // the backslash makes the loop step over the quote that follows it.
    while (pos_ <= textLength_ && CharAt(pos_) != c) {
        // An escaped character, the quote included, does not end the string.
        if (CharAt(pos_) == '\\')
            ++pos_;
        ++pos_;
    }
    // A backslash as the last character steps pos_ two past the end. The clamp brings it back to
    // textLength_ + 1, one past the last character.
    if (pos_ > textLength_ + 1)
        pos_ = textLength_ + 1;
}

bool TMyParser::IsIdentQuote(char c) const
{
    return c == '`';
}

bool TMyParser::IsInlineComment(int32_t p) const
{
    // "#" starts a comment wherever it appears.
    if (CharAt(p) == '#')
        return true;
    // "--" counts only when a blank follows it, so "a--1" stays an expression and is not a
    // comment.
    return p + 3 <= textLength_ && CharAt(p) == '-' && CharAt(p + 1) == '-' && CharAt(p + 2) == ' ';
}
