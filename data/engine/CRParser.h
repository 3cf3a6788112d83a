// The SQL lexer: splits SQL text, filter expressions and macro text into
// lexemes with codes.
//
// `TParser` reads its text from left to right. Each GetNext answers a code:
// one of the negative lexeme classes below, 0 at the end, or the positive
// code of an entry of the symbol or keyword list the lexer was given. Derived
// lexers (the filter lexer, the MySQL lexer) change only the character
// classes, through the virtual hooks, and the lists.
//
// The shared symbol and keyword lists are built once, on first use, and never
// change afterwards, so lexers on several threads may share them.
//
// Positions inside the lexer are 1-based, as the text is counted; the
// accessors CurrPos, PrevPos and PrevPrevPos answer 0-based offsets.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/Strings.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

class TStringList;

// Lexeme classes.
inline constexpr int32_t lcEnd = 0;
inline constexpr int32_t lcSymbol = -102;  // a symbol character with no list entry
inline constexpr int32_t lcIdent = -103;   // identifier or quoted identifier, not a keyword
inline constexpr int32_t lcNumber = -105;
inline constexpr int32_t lcString = -106;
inline constexpr int32_t lcBlank = -107;    // only when OmitBlank is false
inline constexpr int32_t lcComment = -108;  // only when OmitComment is false

class TParser : public TObject {
public:
    explicit TParser(const AnsiString& text);
    TParser(const TParser&) = delete;
    TParser& operator=(const TParser&) = delete;

    // Replaces the text and starts again at its beginning.
    void SetText(const AnsiString& text);
    [[nodiscard]] const AnsiString& Text() const { return text_; }
    // Back to the beginning: positions 1, line counters 0.
    void ToBegin();
    // The lexeme just read will be read again.
    void Back() { pos_ = prevPos_; }

    // Reads the next lexeme into `lexem` and answers its code. An unknown
    // character raises Exception "Parser: The unknown symbol '<c>'  $<hex>"
    // and leaves the position at that character.
    int32_t GetNext(AnsiString& lexem);
    // code := GetNext(lexem); answers it as well.
    int32_t GetNextEx(AnsiString& lexem, int32_t& code);
    // GetNext without the text.
    int32_t GetNextCode();
    // Reads until `code` or the end, and answers the last code read.
    int32_t ToLexem(int32_t code);
    // Whether `code` starts a clause; a lexer without clause codes fails a
    // consistency check.
    [[nodiscard]] bool IsClauseLexem(int32_t code) const;

    // 0-based: just after the last lexeme; where it began (the blanks and
    // comments skipped before it included); where the one before began.
    [[nodiscard]] int32_t CurrPos() const { return pos_ - 1; }
    [[nodiscard]] int32_t PrevPos() const { return prevPos_ - 1; }
    [[nodiscard]] int32_t PrevPrevPos() const { return prevPrevPos_ - 1; }
    // Lines are counted from 0 while blanks are skipped (a CR LF pair, a
    // lone LF or a lone CR ends a line); columns from the line's start.
    [[nodiscard]] int32_t CurrLine() const { return currLine_; }
    [[nodiscard]] int32_t PrevLine() const { return prevLine_; }
    [[nodiscard]] int32_t CurrCol() const { return pos_ - currBegLine_; }
    [[nodiscard]] int32_t PrevCol() const { return prevPos_ - prevBegLine_; }

    // The character at the position / after it, or 0 past the end.
    [[nodiscard]] char CurrChar() const { return CharAt(pos_); }
    [[nodiscard]] char NextChar() const { return CharAt(pos_ + 1); }

    // Binary search of a sorted lexeme list for the text slice at 1-based
    // `start`: the lowest index whose entry equals the slice with its
    // letters a-z raised to upper case, or -1.
    [[nodiscard]] int32_t FindLexemIndex(int32_t start, int32_t length, const TStringList* list) const;

    // Settings, read by every GetNext.
    bool OmitBlank = true;      // runs of blanks are skipped, not returned
    bool OmitComment = false;   // comments are returned as lcComment lexemes
    bool Uppercase = true;      // keywords come back in upper case
    bool QuotedString = false;  // string lexemes keep their quotes
    char DecSeparator;          // the settings' decimal separator when made

protected:
    // Character classes. The base classes: blanks TAB, LF, CR and space;
    // symbols 33-47, 58-64, 91-94, 96 and 123-126 (not the underscore);
    // letters A-Z, a-z and every code from 128; digits 0-9; string quotes
    // ' and "; no identifier quote.
    [[nodiscard]] virtual bool IsBlank(char c) const;
    [[nodiscard]] virtual bool IsSymbol(char c) const;
    [[nodiscard]] virtual bool IsAlpha(char c) const;
    [[nodiscard]] virtual bool IsNumber(char c) const;
    [[nodiscard]] virtual bool IsStringQuote(char c) const;
    // Moves the position to the next `c` at or after it, or just past the
    // end of the text.
    virtual void ToRightQuote(char c);
    [[nodiscard]] virtual bool IsIdentQuote(char c) const;
    // Two slashes at `p` with at least one character after them.
    [[nodiscard]] virtual bool IsInlineComment(int32_t p) const;

    // Lists are sorted with CRCmpStrings, hold upper-case entries, carry
    // their codes (at least 1) as the entries' objects, and are not owned.
    void SetSymbolLexems(const TStringList* list);
    void SetKeywordLexems(const TStringList* list);
    [[nodiscard]] const TStringList* SymbolLexems() const { return symbolLexems_; }
    [[nodiscard]] const TStringList* KeywordLexems() const { return keywordLexems_; }

    [[nodiscard]] char CharAt(int32_t p) const
    {
        return p >= 1 && p <= textLength_ ? text_[static_cast<size_t>(p - 1)] : '\0';
    }

    AnsiString text_;
    int32_t textLength_ = 0;
    int32_t pos_ = 1;
    std::vector<int32_t> ClauseLexems;
    AnsiString CommentBegin = "/*";
    AnsiString CommentEnd = "*/";

private:
    // Skips blanks and comments; answers a blank or comment lexeme, the end,
    // or 1 to go on classifying at the position.
    int32_t SkipBlanksAndComments(AnsiString& lexem);
    void CountLine(char c);
    [[nodiscard]] int32_t ListCode(const TStringList* list, int32_t index) const;

    const TStringList* symbolLexems_ = nullptr;
    const TStringList* keywordLexems_ = nullptr;
    int32_t maxSymbolLength_ = 0;
    int32_t prevPos_ = 1;
    int32_t prevPrevPos_ = 1;
    int32_t currLine_ = 0;
    int32_t prevLine_ = 0;
    int32_t currBegLine_ = 1;
    int32_t prevBegLine_ = 1;
};

// The shared lists of the base lexer. Symbols: ! " # $ % & ' ( ) * + , - . /
// : ; < = > ? @ [ \ ] ^ _ ` with codes 1 to 28; keywords AND 29, NOT 30,
// OR 31.
[[nodiscard]] const TStringList& ParserSymbolLexems();
[[nodiscard]] const TStringList& ParserKeywordLexems();

// 1-based position of the first `subStr` in `s` at or after `offset`; 0 when
// there is none or `offset` leaves no room for it. `subStr` is never empty.
[[nodiscard]] int32_t PosEx(std::string_view subStr, std::string_view s, int32_t offset = 1);
// The order of the lexeme lists: the two lines compared byte by byte,
// case-sensitive and locale-free (negative, 0, positive).
[[nodiscard]] int CRCmpStrings(TStringList* list, int index1, int index2);
// Builds a lexeme list from (text, code) pairs and sorts it with CRCmpStrings.
struct TLexemEntry {
    const char* text;
    int32_t code;
};
void FillLexemList(TStringList& list, std::initializer_list<TLexemEntry> entries);
