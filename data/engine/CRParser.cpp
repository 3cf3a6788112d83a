// The SQL lexer; see CRParser.h.
#include "data/engine/CRParser.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StringList.h"

#include <algorithm>

namespace {

// Unit name reported by the Assert checks in this file.
const char* const kCRParserUnit = "CRParser";

bool IsLowerAscii(char c)
{
    return c >= 'a' && c <= 'z';
}

// Answers 0 for a null or empty list. GetNext probes symbol lengths only up to this value, so with
// 0 it looks nothing up and every symbol character comes back as lcSymbol.
int32_t MaxEntryLength(const TStringList* list)
{
    int32_t longest = 0;
    if (list) {
        for (int i = 0; i < list->Count(); ++i)
            longest = std::max(longest, static_cast<int32_t>(list->Strings(i).size()));
    }
    return longest;
}

}  // namespace

// --- Shared lists and free functions ------------------------------------------------

void FillLexemList(TStringList& list, std::initializer_list<TLexemEntry> entries)
{
    // Each code is stored as the entry's object through ObjectFromInt, and ListCode reads it back
    // with IntFromObject.
    for (const TLexemEntry& entry : entries)
        list.AddObject(entry.text, ObjectFromInt(entry.code));
    // Sorting is required because FindLexemIndex binary-searches the list in CRCmpStrings order,
    // so the order of the entries passed in does not matter.
    list.CustomSort(CRCmpStrings);
}

const TStringList& ParserSymbolLexems()
{
    // C++ runs this initializer once, also across threads. The list is never deleted, so the
    // returned reference stays valid for the whole run.
    static const TStringList* const list = [] {
        auto* l = new TStringList;
        FillLexemList(*l, {{"!", 1},  {"\"", 2}, {"#", 3},   {"$", 4},  {"%", 5},  {"&", 6},  {"'", 7},
                           {"(", 8},  {")", 9},  {"*", 10},  {"+", 11}, {",", 12}, {"-", 13}, {".", 14},
                           {"/", 15}, {":", 16}, {";", 17},  {"<", 18}, {"=", 19}, {">", 20}, {"?", 21},
                           {"@", 22}, {"[", 23}, {"\\", 24}, {"]", 25}, {"^", 26}, {"_", 27}, {"`", 28}});
        return l;
    }();
    return *list;
}

const TStringList& ParserKeywordLexems()
{
    // Keywords are matched against whole identifiers, so no longest length is cached for this
    // list.
    static const TStringList* const list = [] {
        auto* l = new TStringList;
        FillLexemList(*l, {{"AND", 29}, {"NOT", 30}, {"OR", 31}});
        return l;
    }();
    return *list;
}

int32_t PosEx(std::string_view subStr, std::string_view s, int32_t offset)
{
    // The 64-bit arithmetic keeps the size difference from wrapping when subStr is longer than s.
    // An offset past the last place a match could start answers 0 without searching.
    if (subStr.empty() || offset < 1 ||
        static_cast<int64_t>(offset) > static_cast<int64_t>(s.size()) - static_cast<int64_t>(subStr.size()) + 1)
        return 0;
    const size_t found = s.find(subStr, static_cast<size_t>(offset - 1));
    return found == std::string_view::npos ? 0 : static_cast<int32_t>(found) + 1;
}

int CRCmpStrings(TStringList* list, int index1, int index2)
{
    return CompareStr(list->Strings(index1), list->Strings(index2));
}

// --- TParser ----------------------------------------------------------------------------

TParser::TParser(const AnsiString& text) : DecSeparator(FormatSettings().DecimalSeparator)
{
    // The setters are used so that the longest symbol length is computed along with the list.
    SetSymbolLexems(&ParserSymbolLexems());
    SetKeywordLexems(&ParserKeywordLexems());
    SetText(text);
}

void TParser::SetText(const AnsiString& text)
{
    text_ = text;
    // The cap keeps 1-based positions plus small look-ahead offsets (pos_ + 1, start + length)
    // within int32_t. Bytes past the cap are never read.
    textLength_ = static_cast<int32_t>(std::min<size_t>(text_.size(), INT32_MAX - 8));
    ToBegin();
}

void TParser::ToBegin()
{
    pos_ = prevPos_ = prevPrevPos_ = 1;
    currLine_ = prevLine_ = 0;
    currBegLine_ = prevBegLine_ = 1;
}

void TParser::SetSymbolLexems(const TStringList* list)
{
    symbolLexems_ = list;
    // Cached so that each symbol lexeme does not rescan the list. Changing the list only through
    // this setter keeps the two in step.
    maxSymbolLength_ = MaxEntryLength(list);
}

void TParser::SetKeywordLexems(const TStringList* list)
{
    keywordLexems_ = list;
}

bool TParser::IsBlank(char c) const
{
    return c == 9 || c == 10 || c == 13 || c == 32;
}

bool TParser::IsSymbol(char c) const
{
    const auto u = static_cast<unsigned char>(c);
    // The cast keeps bytes from 128 up out of these ranges, so IsAlpha reads them as letters
    // instead.
    return (u >= 33 && u <= 47) || (u >= 58 && u <= 64) || (u >= 91 && u <= 94) || u == 96 || (u >= 123 && u <= 126);
}

bool TParser::IsAlpha(char c) const
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 128;
}

bool TParser::IsNumber(char c) const
{
    return c >= '0' && c <= '9';
}

bool TParser::IsStringQuote(char c) const
{
    return c == '\'' || c == '"';
}

void TParser::ToRightQuote(char c)
{
    // Callers step past the opening quote first. With no matching character the position ends at
    // textLength_ + 1, where CharAt answers 0.
    while (pos_ <= textLength_ && CharAt(pos_) != c)
        ++pos_;
}

bool TParser::IsIdentQuote(char) const
{
    return false;
}

bool TParser::IsInlineComment(int32_t p) const
{
    // Example: in "a//" the slashes at 2 have nothing after them (2 + 2 > 3), so they are read as
    // two "/" symbols and not as a comment.
    return CharAt(p) == '/' && CharAt(p + 1) == '/' && p + 2 <= textLength_;
}

void TParser::CountLine(char c)
{
    // A CR LF pair is counted at its LF.
    if (c == '\n' || (c == '\r' && CharAt(pos_ + 1) != '\n')) {
        // Example: in "a\r\nb" the CR at 2 is followed by LF and is not counted. The LF at 3
        // raises the line to 1, and the line starts at 4, where "b" is.
        ++currLine_;
        currBegLine_ = pos_ + 1;
    }
}

int32_t TParser::ListCode(const TStringList* list, int32_t index) const
{
    const auto code = static_cast<int32_t>(IntFromObject(list->Objects(index)));
    // A code below 1 would collide with lcEnd or with the negative lexeme classes.
    Assert(code >= 1, "Lexeme list entry without a code", kCRParserUnit);
    return code;
}

int32_t TParser::FindLexemIndex(int32_t start, int32_t length, const TStringList* list) const
{
    if (!list || length <= 0 || start < 1 || start + length - 1 > textLength_)
        return -1;
    const std::string_view slice(text_.data() + start - 1, static_cast<size_t>(length));
    int low = 0;
    int high = list->Count() - 1;
    int found = -1;
    while (low <= high) {
        // On a match the search keeps going left, so among equal entries the lowest index is
        // found.
        const int mid = (low + high) / 2;
        const AnsiString entry = list->Strings(mid);
        const size_t common = std::min(entry.size(), slice.size());
        int result = 0;
        // Only the slice is raised to upper case, and entries are compared as stored. result is
        // the entry byte minus the slice byte, taken as unsigned values.
        for (size_t i = 0; i < common && result == 0; ++i) {
            char c = slice[i];
            if (IsLowerAscii(c))
                c = static_cast<char>(c - 'a' + 'A');
            result = static_cast<unsigned char>(entry[i]) - static_cast<unsigned char>(c);
        }
        if (result == 0)
            result = slice.size() < entry.size() ? 1 : (slice.size() == entry.size() ? 0 : -1);
        if (result >= 0) {
            if (result == 0)
                found = mid;
            high = mid - 1;
        } else {
            low = mid + 1;
        }
    }
    return found;
}

int32_t TParser::SkipBlanksAndComments(AnsiString& lexem)
{
    // The blanks and comments passed form one slice of the text, from
    // `sliceStart` to the position.
    int32_t sliceStart = 0;
    auto slice = [&] {
        return sliceStart == 0
                   ? AnsiString()
                   : text_.substr(static_cast<size_t>(sliceStart - 1), static_cast<size_t>(pos_ - sliceStart));
    };
    for (;;) {
        while (IsBlank(CurrChar())) {
            if (sliceStart == 0)
                sliceStart = pos_;
            CountLine(CurrChar());
            ++pos_;
        }
        // When blanks are returned, each run of blanks is its own lcBlank lexeme, and a comment
        // after it is read by the next call.
        if (!OmitBlank && sliceStart != 0) {
            lexem = slice();
            return lcBlank;
        }
        // The skipped text, possibly empty, is still handed back with lcEnd.
        if (pos_ > textLength_) {
            lexem = slice();
            return lcEnd;
        }
        bool commentTaken = false;
        if (IsInlineComment(pos_)) {
            if (sliceStart == 0)
                sliceStart = pos_;
            // The scan stops before the line break so that it is read, and counted as a line, as a
            // blank on the next pass.
            while (pos_ <= textLength_ && CurrChar() != '\r' && CurrChar() != '\n')
                ++pos_;
            commentTaken = true;
        } else if (!CommentBegin.empty() && textLength_ - pos_ + 1 >= static_cast<int32_t>(CommentBegin.size()) &&
                   text_.compare(static_cast<size_t>(pos_ - 1), CommentBegin.size(), CommentBegin) == 0) {
            if (sliceStart == 0)
                sliceStart = pos_;
            // The end delimiter is looked for after the whole opening one, so
            // that "/*/" does not close itself.
            const int32_t end = PosEx(CommentEnd, text_, pos_ + static_cast<int32_t>(CommentBegin.size()));
            pos_ = end == 0 ? textLength_ + 1 : end + static_cast<int32_t>(CommentEnd.size());
            commentTaken = true;
        }
        // With OmitComment true, the loop goes on and the slice keeps growing. If OmitBlank is
        // false, the next pass returns it as lcBlank with the comment text included.
        if (commentTaken && !OmitComment) {
            lexem = slice();
            return lcComment;
        }
        // GetNext never passes this 1 on. The position is at the first character of a real lexeme.
        if (!commentTaken)
            return 1;
    }
}

int32_t TParser::GetNext(AnsiString& lexem)
{
    // These are saved before blanks and comments are skipped, so PrevPos includes them and Back()
    // reads them again.
    prevPrevPos_ = prevPos_;
    prevPos_ = pos_;
    prevLine_ = currLine_;
    prevBegLine_ = currBegLine_;

    const int32_t skipped = SkipBlanksAndComments(lexem);
    if (skipped != 1)
        return skipped;

    const int32_t start = pos_;
    const char c = CurrChar();
    int32_t code = 0;
    // '_' is not a symbol, so it starts identifiers. A character that is not a symbol, letter,
    // digit or '_' raises below; this covers control characters other than the blanks, and DEL.
    if (!IsSymbol(c)) {
        if (IsAlpha(c) || c == '_') {
            code = lcIdent;
            while (IsAlpha(CurrChar()) || IsNumber(CurrChar()) || CurrChar() == '_')
                ++pos_;
        } else if (IsNumber(c)) {
            code = lcNumber;
            while (IsNumber(CurrChar()))
                ++pos_;
            // A digit must follow the separator. With '.' as separator, "3.14" is one number,
            // while "3.x" gives the number "3" and then the symbol ".".
            if (CurrChar() == DecSeparator && IsNumber(NextChar())) {
                ++pos_;
                while (IsNumber(CurrChar()))
                    ++pos_;
            }
        } else {
            throw Exception("Parser: The unknown symbol '" + AnsiString(1, c) + "'  $" +
                            IntToHex(static_cast<int>(static_cast<unsigned char>(c)), 4));
        }
        lexem = text_.substr(static_cast<size_t>(start - 1), static_cast<size_t>(pos_ - start));
    } else if (IsStringQuote(c) || IsIdentQuote(c)) {
        const bool ident = !IsStringQuote(c);
        const bool keepQuotes = ident || QuotedString;
        code = ident ? lcIdent : lcString;
        // Example: for 'ab' with QuotedString false, from is 2 and the closing quote is found at
        // 4. The lexeme is "ab" and the position ends at 5.
        const int32_t from = keepQuotes ? start : start + 1;
        ++pos_;
        ToRightQuote(c);
        int32_t to = pos_;
        // A string with no closing quote runs to the end of the text.
        if (pos_ <= textLength_) {
            if (keepQuotes)
                to = pos_ + 1;
            ++pos_;
        }
        lexem = text_.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from));
    } else {
        // The longest run of symbol characters that the symbol list holds;
        // runs longer than every entry cannot match and are not looked up.
        code = lcSymbol;
        // If no length matches, one character is consumed and comes back as lcSymbol, with itself
        // as the lexeme.
        int32_t bestEnd = start + 1;
        lexem.assign(1, c);
        // Longer matches overwrite shorter ones, and a length that misses does not stop the probe,
        // so a two-character entry is found even when its first character has no entry of its own.
        for (int32_t length = 1; length <= maxSymbolLength_; ++length) {
            const int32_t index = FindLexemIndex(start, length, symbolLexems_);
            if (index >= 0) {
                code = ListCode(symbolLexems_, index);
                lexem = symbolLexems_->Strings(index);
                bestEnd = start + length;
            }
            if (!IsSymbol(CharAt(start + length)))
                break;
        }
        pos_ = bestEnd;
    }

    if (code == lcIdent) {
        // An identifier's lexeme is the text it was read from, quotes
        // included, so a quoted name never matches a keyword.
        const int32_t index = FindLexemIndex(start, pos_ - start, keywordLexems_);
        if (index >= 0) {
            code = ListCode(keywordLexems_, index);
            if (Uppercase)
                lexem = UpperCase(lexem);
        }
    }
    Assert(code != 0, "Lexeme without a code", kCRParserUnit);
    return code;
}

int32_t TParser::GetNextEx(AnsiString& lexem, int32_t& code)
{
    code = GetNext(lexem);
    return code;
}

int32_t TParser::GetNextCode()
{
    AnsiString lexem;
    return GetNext(lexem);
}

int32_t TParser::ToLexem(int32_t code)
{
    // The loop stops at lcEnd even when code never appears, so it always ends. The position ends
    // just after the last lexeme read.
    int32_t current;
    do {
        current = GetNextCode();
    } while (current != code && current != lcEnd);
    return current;
}

bool TParser::IsClauseLexem(int32_t code) const
{
    // ClauseLexems starts empty in this class.
    Assert(!ClauseLexems.empty(), "The lexer has no clause codes", kCRParserUnit);
    return std::find(ClauseLexems.begin(), ClauseLexems.end(), code) != ClauseLexems.end();
}
