// Conversion between the binary form stream and its text form.
//
// Contents: binary to text | the text parser | text to binary.
#include "platform/classes/TextForm.h"

#include "platform/classes/Filer.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace {

constexpr int kMaxTextNesting = 200;
// Every line the binary-to-text side writes ends with CR LF. The parser treats CR, LF, space and
// tab all as blanks, so it reads either line ending.
constexpr const char* kLineBreak = "\r\n";

// ============================================================================
// Binary to text
// ============================================================================

// A string of code units (bytes of an ANSI string, or UTF-16 units) in quotes,
// with everything outside printable ASCII written #n.
template <class Units>
AnsiString QuoteUnits(const Units& units)
{
    // An empty sequence still needs a visible value, so it becomes two quotes.
    if (units.empty())
        return "''";
    AnsiString out;
    bool quoted = false;
    for (auto unit : units) {
        // Casting through the unit's own unsigned type keeps bytes above 127 positive, so a char
        // 0xE9 gives #233 rather than a negative number. UTF-16 units keep their value up to
        // 65535.
        const unsigned code = static_cast<std::make_unsigned_t<decltype(unit)>>(unit);
        // Only codes 32..126 go inside quotes, and a run of them shares one pair. Any other code
        // closes the run, so "it's", CR LF, "x" becomes 'it''s'#13#10'x'.
        if (code >= 32 && code < 127) {
            if (!quoted) {
                out += '\'';
                quoted = true;
            }
            out += static_cast<char>(code);
            // A quote inside the quoted run is doubled, which is how the parser reads it back as
            // one quote.
            if (code == '\'')
                out += '\'';
        } else {
            if (quoted) {
                out += '\'';
                quoted = false;
            }
            out += '#' + IntToStr(code);
        }
    }
    // Closes the last run when the sequence ends on a printable unit.
    if (quoted)
        out += '\'';
    return out;
}

AnsiString FloatText(double value, char suffix)
{
    AnsiString text;
    // NaN and the infinities are written as the words NAN, INF and -INF, which the text side reads
    // back as symbols or signed floats.
    if (std::isnan(value)) {
        text = "NAN";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-INF" : "INF";
    } else {
        char buffer[64];
        // std::to_chars with no format gives the shortest text that reads back to the same double.
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        text.assign(buffer, result.ptr);
        // A whole value such as 3.0 comes out as "3", which the parser would read as an integer,
        // so ".0" is added. "1e+20" already has an exponent and is left as it is.
        if (text.find_first_of(".eE") == AnsiString::npos)
            text += ".0";
    }
    // The suffix tells the parser the stored type, e.g. a single 2.5 becomes "2.5s".
    if (suffix != 0)
        text += suffix;
    return text;
}

// Walks a binary form stream with a TReader and appends its text to the caller's string. depth_
// counts objects and values together against kMaxTextNesting.
class BinaryToText {
public:
    BinaryToText(TStream& input, AnsiString& out) : reader_(input), out_(out) {}

    void Run()
    {
        // The signature comes first, then exactly one root object, whose children are reached by
        // recursion.
        reader_.ReadSignature();
        ConvertObject(0);
    }

private:
    void Line(int indent, const AnsiString& text)
    {
        out_.append(static_cast<size_t>(indent), ' ');
        out_ += text;
        out_ += kLineBreak;
    }

    void Enter()
    {
        // The increment comes before the test, so 200 levels are allowed and the 201st throws.
        // Each level that returns normally decrements depth_ again.
        if (++depth_ > kMaxTextNesting)
            throw EReadError("Invalid stream format");
    }

    // An object is a prefix, the class name, the name, a property list closed by a list end, then
    // a child list closed by a list end. The header shows "Name: Class", or just the class when
    // the name is empty.
    void ConvertObject(int indent)
    {
        Enter();
        int flags = 0;
        int childPos = 0;
        // The flags and child position are read so that the stream moves past the prefix. The text
        // never shows them.
        reader_.ReadPrefix(flags, childPos);
        const AnsiString className = reader_.ReadStr();
        const AnsiString name = reader_.ReadStr();
        Line(indent, "object " + (name.empty() ? className : name + ": " + className));
        while (!reader_.EndOfList())
            ConvertProperty(indent + 2);
        reader_.ReadListEnd();
        while (!reader_.EndOfList())
            ConvertObject(indent + 2);
        reader_.ReadListEnd();
        Line(indent, "end");
        --depth_;
    }

    void ConvertProperty(int indent)
    {
        // The property's value continues on the same line after " = ". Only lists, binaries and
        // collections add line breaks of their own.
        const AnsiString name = reader_.ReadStr();
        out_.append(static_cast<size_t>(indent), ' ');
        out_ += name + " = ";
        ConvertValue(indent);
        out_ += kLineBreak;
    }

    // Writes one value from the current column; nested lines are indented
    // two more than `indent`.
    void ConvertValue(int indent)
    {
        Enter();
        // NextValue only peeks at the tag. The integer, float, string and ident reads consume the
        // tag themselves, while lists, binaries, sets and collections consume it first with
        // ReadValue.
        const TValueType type = reader_.NextValue();
        switch (type) {
        case vaList: {
            reader_.ReadValue();
            out_ += '(';
            // Each element starts its own line two columns deeper, and ')' follows the last
            // element on that line, so two strings give "(", "  'a'", "  'b')".
            while (!reader_.EndOfList()) {
                out_ += kLineBreak;
                out_.append(static_cast<size_t>(indent + 2), ' ');
                ConvertValue(indent + 2);
            }
            reader_.ReadListEnd();
            out_ += ')';
            break;
        }
        case vaInt8:
        case vaInt16:
        case vaInt32:
        // All four integer widths are read into 64 bits, so the text keeps the value but not the
        // stored width.
        case vaInt64: out_ += IntToStr(reader_.ReadInt64()); break;
        case vaExtended: out_ += FloatText(reader_.ReadFloat(), 0); break;
        case vaSingle: out_ += FloatText(reader_.ReadSingle(), 's'); break;
        // A currency value is shown through its double form with the suffix c.
        case vaCurrency: out_ += FloatText(reader_.ReadCurrency().ToDouble(), 'c'); break;
        case vaDate: out_ += FloatText(reader_.ReadDate(), 'd'); break;
        case vaWString:
        // Wide and UTF-8 strings both come back as UTF-16 units, so any unit above 126 is written
        // as #n, possibly above 255.
        case vaUTF8String: out_ += QuoteUnits(reader_.ReadWideString()); break;
        case vaString:
        case vaLString: out_ += QuoteUnits(reader_.ReadString()); break;
        case vaIdent:
        case vaFalse:
        case vaTrue:
        case vaNil:
        // These five tags all become the bare word that ReadIdent returns.
        case vaNull: out_ += reader_.ReadIdent(); break;
        case vaBinary: {
            reader_.ReadValue();
            const std::string bytes = reader_.ReadBinaryBlock();
            out_ += '{';
            static const char kHex[] = "0123456789ABCDEF";
            for (size_t i = 0; i < bytes.size(); ++i) {
                // A new line starts before the first byte and after every 32 bytes (64 hex
                // digits). A 40-byte block spans two lines, and an empty block is just "{}".
                if (i % 32 == 0) {
                    out_ += kLineBreak;
                    out_.append(static_cast<size_t>(indent + 2), ' ');
                }
                const auto b = static_cast<std::uint8_t>(bytes[i]);
                out_ += kHex[b >> 4];
                out_ += kHex[b & 15];
            }
            out_ += '}';
            break;
        }
        case vaSet: {
            reader_.ReadValue();
            out_ += '[';
            bool first = true;
            for (;;) {
                // A set has no count; an empty name ends it. That is why the text side writes an
                // empty string after the last element.
                const AnsiString element = reader_.ReadStr();
                if (element.empty())
                    break;
                if (!first)
                    out_ += ", ";
                out_ += element;
                first = false;
            }
            out_ += ']';
            break;
        }
        case vaCollection: {
            reader_.ReadValue();
            out_ += '<';
            while (!reader_.EndOfList()) {
                out_ += kLineBreak;
                AnsiString header = "item";
                // An item may begin with an integer, its index, which is shown as "item [n]". The
                // item's properties then follow as an ordinary list closed by a list end.
                const TValueType next = reader_.NextValue();
                if (next == vaInt8 || next == vaInt16 || next == vaInt32 || next == vaInt64)
                    header += " [" + IntToStr(reader_.ReadInt64()) + "]";
                out_.append(static_cast<size_t>(indent + 2), ' ');
                out_ += header;
                out_ += kLineBreak;
                reader_.ReadListBegin();
                while (!reader_.EndOfList())
                    ConvertProperty(indent + 4);
                reader_.ReadListEnd();
                out_.append(static_cast<size_t>(indent + 2), ' ');
                out_ += "end";
            }
            reader_.ReadListEnd();
            out_ += '>';
            break;
        }
        // Any other tag is not one this converter knows, so the stream is rejected.
        default: throw EReadError("Invalid stream format");
        }
        --depth_;
    }

    TReader reader_;
    // Refers to the caller's string, which must outlive Run.
    AnsiString& out_;
    int depth_ = 0;
};

// ============================================================================
// The text parser
// ============================================================================

enum class Token { End, Symbol, String, Integer, Float, Char };

// Scans the text one token ahead. Next fills token_ and the field for that kind (symbol_, units_,
// integer_, float_ with floatType_, or punct_), and the accessors read the current token. Only
// symbol_ and units_ are cleared for each token, so the other fields matter only for the token
// kind that set them.
class TextParser {
public:
    // Calling Next here makes the first token ready on construction, so an empty text starts at
    // End.
    explicit TextParser(std::string_view text) : text_(text) { Next(); }

    // The message uses line_, the line the scanner has reached. After a string joined across lines
    // with '+' or a hex block, that can be later than the line where the token began.
    [[noreturn]] void Error(const AnsiString& what) const { throw EParserError(what + " on line " + IntToStr(line_)); }

    void Next()
    {
        SkipBlanks();
        tokenLine_ = line_;
        symbol_.clear();
        units_.clear();
        if (pos_ >= text_.size()) {
            token_ = Token::End;
            return;
        }
        const char c = text_[pos_];
        // After the first letter, symbols may hold digits and dots. A dotted path such as
        // Font.Name is therefore one symbol, and so are NAN, INF and INFd.
        if (IsIdentStart(c)) {
            const size_t start = pos_;
            while (pos_ < text_.size() && (IsIdentStart(text_[pos_]) || IsDigit(text_[pos_]) || text_[pos_] == '.'))
                ++pos_;
            symbol_ = AnsiString(text_.substr(start, pos_ - start));
            token_ = Token::Symbol;
        } else if (c == '\'' || c == '#') {
            ReadStringToken();
        } else if (IsDigit(c) || c == '$' ||
                   ((c == '-' || c == '+') && pos_ + 1 < text_.size() &&
                    (IsDigit(text_[pos_ + 1]) || text_[pos_ + 1] == '$'))) {
            ReadNumber();
        } else if ((c == '-' || c == '+') && (MatchesWord(pos_ + 1, "INF") || MatchesWord(pos_ + 1, "INFs") ||
                                              MatchesWord(pos_ + 1, "INFc") || MatchesWord(pos_ + 1, "INFd"))) {
            // Skips the sign and "INF" and leaves any suffix letter for ReadFloatSuffix. Unsigned
            // NAN and INF arrive as symbols and are turned into values by TextToBinary.
            pos_ += 4;
            token_ = Token::Float;
            float_ = c == '-' ? -HUGE_VAL : HUGE_VAL;
            ReadFloatSuffix();
        } else {
            // Anything else is a single character token, such as '=', ':', '(' or '{'.
            ++pos_;
            punct_ = c;
            token_ = Token::Char;
        }
    }

    [[nodiscard]] Token Kind() const { return token_; }
    [[nodiscard]] bool IsChar(char c) const { return token_ == Token::Char && punct_ == c; }
    [[nodiscard]] bool IsSymbol(std::string_view word) const
    {
        return token_ == Token::Symbol && SameText(symbol_, word);
    }
    [[nodiscard]] const AnsiString& Symbol() const { return symbol_; }
    [[nodiscard]] std::int64_t Integer() const { return integer_; }
    [[nodiscard]] double Float() const { return float_; }
    [[nodiscard]] char FloatType() const { return floatType_; }

    void CheckChar(char c) const
    {
        if (!IsChar(c))
            Error(AnsiString("'") + c + "' expected");
    }
    AnsiString TakeSymbol()
    {
        if (token_ != Token::Symbol)
            Error("Identifier expected");
        AnsiString s = symbol_;
        Next();
        return s;
    }

    // The string token as written: true for a wide string (some #n > 255).
    bool StringValue(AnsiString& ansi, WideString& wide) const
    {
        // Only a #n can give a code above 255, because quoted characters are single bytes.
        bool isWide = false;
        for (const Unit& u : units_)
            if (!u.literal && u.code > 255)
                isWide = true;
        if (!isWide) {
            // In the narrow case every unit fits a byte and is copied as it is, whether it was
            // quoted or written #n.
            ansi.clear();
            for (const Unit& u : units_)
                ansi += static_cast<char>(u.code);
            return false;
        }
        wide.clear();
        for (const Unit& u : units_) {
            // In a wide string, quoted bytes above 127 go through AnsiToWide, while #n values are
            // taken as UTF-16 units directly. A quoted byte and the same number written #n can
            // therefore give different characters here.
            if (u.literal && u.code >= 128)
                wide += AnsiToWide(std::string(1, static_cast<char>(u.code)));
            else
                wide += static_cast<char16_t>(u.code);
        }
        return true;
    }

    // Raw scanning of a binary value after its '{': hex digits up to '}'.
    std::string ReadHexBlock()
    {
        // It is called while the current token is '{', so pos_ is just past it. The scan reads raw
        // characters rather than tokens.
        std::string bytes;
        // pending holds the high digit of a byte, or -1 between bytes. Blanks may fall anywhere,
        // so "0A0B" and "0 A 0B" both give two bytes.
        int pending = -1;
        for (;;) {
            if (pos_ >= text_.size())
                Error("'}' expected");
            const char c = text_[pos_++];
            if (c == '}')
                break;
            // Newlines are counted even though they are skipped, so later errors report the right
            // line.
            if (c == '\n')
                ++line_;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                continue;
            const int digit = HexDigitValue(c);
            if (digit < 0)
                Error("Invalid binary value");
            if (pending < 0) {
                pending = digit;
            } else {
                bytes += static_cast<char>(pending * 16 + digit);
                pending = -1;
            }
        }
        // An odd number of hex digits leaves half a byte, which is rejected.
        if (pending >= 0)
            Error("Invalid binary value");
        // Loads the token after '}', as callers expect of every value.
        Next();
        return bytes;
    }

    [[nodiscard]] bool AtEnd() const { return token_ == Token::End; }

private:
    // One code unit of a string token: literal is true when it came from quoted text and false
    // when it came from a #n.
    struct Unit {
        unsigned code;
        bool literal;
    };

    static bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    bool MatchesWord(size_t at, std::string_view word) const
    {
        // The match ignores case and must be followed by the end of the text or a character that
        // cannot continue an identifier.
        if (at + word.size() > text_.size() || !SameText(text_.substr(at, word.size()), word))
            return false;
        const size_t after = at + word.size();
        return after >= text_.size() || !(IsIdentStart(text_[after]) || IsDigit(text_[after]));
    }

    void SkipBlanks()
    {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n')
                ++line_;
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                break;
            ++pos_;
        }
    }

    void ReadStringToken()
    {
        for (;;) {
            // Adjacent parts join with no blank between them, so 'a'#13#10'b' is a single token.
            if (pos_ < text_.size() && text_[pos_] == '\'') {
                ++pos_;
                for (;;) {
                    // A quoted part must close on its own line, so a bare line break inside quotes
                    // is an error.
                    if (pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r')
                        Error("Unterminated string");
                    const char c = text_[pos_++];
                    if (c == '\'') {
                        // Two quotes in a row inside quotes stand for one quote. A single quote
                        // ends the part.
                        if (pos_ < text_.size() && text_[pos_] == '\'') {
                            ++pos_;
                            units_.push_back({'\'', true});
                            continue;
                        }
                        break;
                    }
                    units_.push_back({static_cast<unsigned char>(c), true});
                }
            } else if (pos_ < text_.size() && text_[pos_] == '#') {
                ++pos_;
                unsigned code = 0;
                bool any = false;
                if (pos_ < text_.size() && text_[pos_] == '$') {
                    ++pos_;
                    // Both digit loops stop once code passes 0xFFFF, before another digit is
                    // added, so the value cannot overflow and "#65536" is reported as invalid. A
                    // '#' with no digits is also invalid.
                    while (pos_ < text_.size() && HexDigitValue(text_[pos_]) >= 0 && code <= 0xFFFF) {
                        code = code * 16 + static_cast<unsigned>(HexDigitValue(text_[pos_++]));
                        any = true;
                    }
                } else {
                    while (pos_ < text_.size() && IsDigit(text_[pos_]) && code <= 0xFFFF) {
                        code = code * 10 + static_cast<unsigned>(text_[pos_++] - '0');
                        any = true;
                    }
                }
                if (!any || code > 0xFFFF)
                    Error("Invalid string constant");
                units_.push_back({code, false});
            } else {
                // A '+' joins the next string part, possibly on the next line.
                const size_t save = pos_;
                const int saveLine = line_;
                SkipBlanks();
                if (pos_ < text_.size() && text_[pos_] == '+') {
                    ++pos_;
                    SkipBlanks();
                    if (pos_ < text_.size() && (text_[pos_] == '\'' || text_[pos_] == '#'))
                        continue;
                    Error("String expected");
                }
                pos_ = save;
                line_ = saveLine;
                break;
            }
        }
        token_ = Token::String;
    }

    void ReadNumber()
    {
        const size_t start = pos_;
        bool negative = false;
        if (text_[pos_] == '-' || text_[pos_] == '+') {
            negative = text_[pos_] == '-';
            ++pos_;
        }
        if (pos_ < text_.size() && text_[pos_] == '$') {
            ++pos_;
            std::uint64_t value = 0;
            int digits = 0;
            while (pos_ < text_.size() && HexDigitValue(text_[pos_]) >= 0) {
                // More than 16 hex digits cannot fit 64 bits.
                if (++digits > 16)
                    Error("Invalid integer value");
                value = value * 16 + static_cast<unsigned>(HexDigitValue(text_[pos_++]));
            }
            if (digits == 0)
                Error("Number expected");
            // Up to eight digits give a 32-bit pattern ("$FFFFFFFF" is -1).
            std::int64_t v = digits <= 8 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(value))
                                         : static_cast<std::int64_t>(value);
            // The sign is applied after the bit pattern is formed, so "-$FFFFFFFF" is 1 and "-$10"
            // is -16. Nine or more digits are not sign-extended, so "$0FFFFFFFF" is 4294967295.
            integer_ = negative ? -v : v;
            token_ = Token::Integer;
            return;
        }
        while (pos_ < text_.size() && IsDigit(text_[pos_]))
            ++pos_;
        bool isFloat = false;
        // A dot counts only when a digit follows it. "1." stays the integer 1, and the dot then
        // makes the check at the end of this function raise "Invalid integer value".
        if (pos_ < text_.size() && text_[pos_] == '.' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1])) {
            isFloat = true;
            ++pos_;
            while (pos_ < text_.size() && IsDigit(text_[pos_]))
                ++pos_;
        }
        // An 'e' with no digit after it (past an optional sign) is not an exponent. It is left in
        // place, and the letter then fails the integer check.
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            size_t p = pos_ + 1;
            if (p < text_.size() && (text_[p] == '+' || text_[p] == '-'))
                ++p;
            if (p < text_.size() && IsDigit(text_[p])) {
                isFloat = true;
                pos_ = p;
                while (pos_ < text_.size() && IsDigit(text_[pos_]))
                    ++pos_;
            }
        }
        std::string number(text_.substr(start, pos_ - start));
        // std::from_chars rejects a leading '+', so it is dropped. The checks below require that
        // the whole remaining text parses.
        if (!number.empty() && number[0] == '+')
            number.erase(0, 1);
        if (isFloat) {
            double value = 0;
            auto result = std::from_chars(number.data(), number.data() + number.size(), value);
            // An out-of-range result from from_chars becomes an infinity with the number's sign
            // instead of an error.
            if (result.ec == std::errc::result_out_of_range)
                value = number[0] == '-' ? -HUGE_VAL : HUGE_VAL;
            else if (result.ec != std::errc() || result.ptr != number.data() + number.size())
                Error("Invalid floating point value");
            float_ = value;
            token_ = Token::Float;
            ReadFloatSuffix();
        } else {
            std::int64_t value = 0;
            auto result = std::from_chars(number.data(), number.data() + number.size(), value);
            // A decimal integer outside the int64 range fails here with "Invalid integer value".
            if (result.ec != std::errc() || result.ptr != number.data() + number.size())
                Error("Invalid integer value");
            integer_ = value;
            token_ = Token::Integer;
            // An integer with a suffix in either case becomes a float of that type, so "5d" is the
            // date value 5.0.
            if (pos_ < text_.size() && (text_[pos_] == 's' || text_[pos_] == 'c' || text_[pos_] == 'd' ||
                                        text_[pos_] == 'S' || text_[pos_] == 'C' || text_[pos_] == 'D')) {
                float_ = static_cast<double>(value);
                token_ = Token::Float;
                ReadFloatSuffix();
            } else if (pos_ < text_.size() && (IsIdentStart(text_[pos_]) || text_[pos_] == '.')) {
                Error("Invalid integer value");
            }
        }
    }

    void ReadFloatSuffix()
    {
        floatType_ = 0;
        if (pos_ < text_.size()) {
            // OR-ing with 0x20 lowercases an ASCII letter, so 'S', 'C' and 'D' are accepted as
            // well.
            const char c = static_cast<char>(text_[pos_] | 0x20);
            // The suffix is taken only when nothing identifier-like follows it. "2.5sx" gets no
            // suffix and then fails the check below.
            if ((c == 's' || c == 'c' || c == 'd') &&
                !(pos_ + 1 < text_.size() && (IsIdentStart(text_[pos_ + 1]) || IsDigit(text_[pos_ + 1])))) {
                floatType_ = c;
                ++pos_;
            }
        }
        if (pos_ < text_.size() && (IsIdentStart(text_[pos_]) || IsDigit(text_[pos_])))
            Error("Invalid floating point value");
    }

    // Only a view is held, so the text must outlive the parser.
    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 1;
    int tokenLine_ = 1;
    Token token_ = Token::End;
    AnsiString symbol_;
    std::vector<Unit> units_;
    std::int64_t integer_ = 0;
    double float_ = 0;
    char floatType_ = 0;
    char punct_ = 0;
};

// ============================================================================
// Text to binary
// ============================================================================

class TextToBinary {
public:
    // The parser keeps a view of text, so the caller's buffer must outlive Run.
    TextToBinary(std::string_view text, TStream& output) : parser_(text), writer_(output) {}

    void Run()
    {
        // Writes the signature and one root object. After that only End may remain, so any text
        // after the last "end" is an error.
        writer_.WriteSignature();
        ConvertObject();
        if (!parser_.AtEnd())
            parser_.Error("End of file expected");
    }

private:
    void Enter()
    {
        // This is the same limit as on the binary side, but the error goes through the parser and
        // so carries a line number.
        if (++depth_ > kMaxTextNesting)
            parser_.Error("Too deeply nested");
    }

    bool AtObjectHeader() const
    {
        // IsSymbol compares without regard to case, so "OBJECT" and "Inherited" count as headers
        // too.
        return parser_.IsSymbol("object") || parser_.IsSymbol("inherited") || parser_.IsSymbol("inline");
    }

    void ConvertObject()
    {
        Enter();
        if (!AtObjectHeader())
            parser_.Error("'object' expected");
        int flags = 0;
        if (parser_.IsSymbol("inherited"))
            flags |= ffInherited;
        else if (parser_.IsSymbol("inline"))
            flags |= ffInline;
        parser_.Next();
        AnsiString name;
        // A lone symbol is the class name. With ':', the first symbol becomes the name, so
        // "Button1: TButton" gives name Button1 and class TButton.
        AnsiString className = parser_.TakeSymbol();
        if (parser_.IsChar(':')) {
            parser_.Next();
            name = className;
            className = parser_.TakeSymbol();
        }
        int childPos = 0;
        // "[n]" sets the child position flag. The 64-bit integer is narrowed to int.
        if (parser_.IsChar('[')) {
            parser_.Next();
            if (parser_.Kind() != Token::Integer)
                parser_.Error("Number expected");
            childPos = static_cast<int>(parser_.Integer());
            flags |= ffChildPos;
            parser_.Next();
            parser_.CheckChar(']');
            parser_.Next();
        }
        // Names are written with a one-byte length, so anything over 255 characters cannot be
        // stored.
        if (name.size() > 255 || className.size() > 255)
            parser_.Error("Identifier too long");
        // The class name's length byte comes where a reader looks for the
        // 0xF0 flags prefix: a length of 240 or more would be read as one.
        if (className.size() >= 0xF0)
            parser_.Error("Class name too long");
        writer_.WritePrefix(flags, childPos);
        writer_.WriteStr(className);
        writer_.WriteStr(name);
        // Properties run until "end" or a nested header. A property named end, object, inherited
        // or inline therefore cannot be written in this form.
        while (!parser_.IsSymbol("end") && !AtObjectHeader())
            ConvertProperty();
        // The property list is closed before any child is written, matching the order BinaryToText
        // reads.
        writer_.WriteListEnd();
        while (!parser_.IsSymbol("end"))
            ConvertObject();
        writer_.WriteListEnd();
        // Consumes the "end" that closes this object.
        parser_.Next();
        --depth_;
    }

    void ConvertProperty()
    {
        // Reaching End here means the object was never closed, so the error asks for 'end' rather
        // than for a name.
        if (parser_.Kind() != Token::Symbol)
            parser_.Error(parser_.AtEnd() ? AnsiString("'end' expected") : AnsiString("Identifier expected"));
        const AnsiString name = parser_.TakeSymbol();
        if (name.size() > 255)
            parser_.Error("Identifier too long");
        writer_.WriteStr(name);
        parser_.CheckChar('=');
        parser_.Next();
        ConvertValue();
    }

    void ConvertValue()
    {
        Enter();
        switch (parser_.Kind()) {
        case Token::Integer:
            writer_.WriteInteger(parser_.Integer());
            parser_.Next();
            break;
        case Token::Float:
            // The suffix picks the stored type; a float with no suffix is written with WriteFloat.
            switch (parser_.FloatType()) {
            case 's': writer_.WriteSingle(static_cast<float>(parser_.Float())); break;
            case 'c': writer_.WriteCurrency(Currency::FromDouble(parser_.Float())); break;
            case 'd': writer_.WriteDate(parser_.Float()); break;
            default: writer_.WriteFloat(parser_.Float()); break;
            }
            parser_.Next();
            break;
        case Token::String: {
            AnsiString ansi;
            WideString wide;
            // StringValue decides the kind. A string becomes wide only when some #n exceeds 255.
            if (parser_.StringValue(ansi, wide))
                writer_.WriteWideString(wide);
            else
                writer_.WriteString(ansi);
            parser_.Next();
            break;
        }
        case Token::Symbol: {
            const AnsiString ident = parser_.TakeSymbol();
            // NAN and INF stand alone or with the suffix of a single, a
            // currency or a date ("INFd"), as the binary side writes them.
            const AnsiString word = ident.substr(0, 3);
            // A suffix comes only from a four-character symbol, lowercased by OR 0x20, so "INFD"
            // gives 'd'. "NANOS" has five characters, gets no suffix and is written as an
            // identifier.
            const char suffix = ident.size() == 4 ? static_cast<char>(ident[3] | 0x20) : 0;
            if ((SameText(word, "NAN") || SameText(word, "INF")) &&
                (ident.size() == 3 || suffix == 's' || suffix == 'c' || suffix == 'd')) {
                // Only positive infinity arrives here. A signed "-INF" is already a Float token
                // from the parser.
                const double value = SameText(word, "NAN") ? std::nan("") : HUGE_VAL;
                switch (suffix) {
                case 's': writer_.WriteSingle(static_cast<float>(value)); break;
                case 'c': writer_.WriteCurrency(Currency::FromDouble(value)); break;
                case 'd': writer_.WriteDate(value); break;
                default: writer_.WriteFloat(value); break;
                }
            } else {
                if (ident.size() > 255)
                    parser_.Error("Identifier too long");
                writer_.WriteIdent(ident);
            }
            break;
        }
        case Token::Char:
            if (parser_.IsChar('[')) {
                ConvertSet();
            } else if (parser_.IsChar('(')) {
                parser_.Next();
                writer_.WriteListBegin();
                while (!parser_.IsChar(')')) {
                    // Checking for End before recursing makes an unclosed list report "')'
                    // expected" rather than a missing value.
                    if (parser_.AtEnd())
                        parser_.Error("')' expected");
                    ConvertValue();
                }
                writer_.WriteListEnd();
                parser_.Next();
            } else if (parser_.IsChar('{')) {
                // ReadHexBlock scans the raw text after '{' and moves the parser past '}'.
                const std::string bytes = parser_.ReadHexBlock();
                writer_.WriteBinary(bytes.data(), static_cast<std::int64_t>(bytes.size()));
            } else if (parser_.IsChar('<')) {
                ConvertCollection();
            } else {
                parser_.Error("Invalid property value");
            }
            break;
        // Error never returns, so this case does not fall out of the switch.
        case Token::End: parser_.Error("Property value expected");
        }
        --depth_;
    }

    // The current token is '['. An empty string written after the last element ends the set on the
    // binary side, so "[]" writes only that terminator.
    void ConvertSet()
    {
        parser_.Next();
        writer_.WriteValue(vaSet);
        if (!parser_.IsChar(']')) {
            for (;;) {
                // Elements must be symbols, so a number or string inside the brackets raises
                // "Identifier expected".
                const AnsiString element = parser_.TakeSymbol();
                if (element.empty() || element.size() > 255)
                    parser_.Error("Identifier expected");
                writer_.WriteStr(element);
                if (parser_.IsChar(']'))
                    break;
                parser_.CheckChar(',');
                parser_.Next();
            }
        }
        writer_.WriteStr("");
        // Consumes the closing ']', which the loop only looked at.
        parser_.Next();
    }

    // The form is "<", then items each written as "item", an optional "[n]", properties and "end",
    // then ">".
    void ConvertCollection()
    {
        parser_.Next();
        writer_.WriteValue(vaCollection);
        while (!parser_.IsChar('>')) {
            if (!parser_.IsSymbol("item"))
                parser_.Error("'item' expected");
            parser_.Next();
            if (parser_.IsChar('[')) {
                parser_.Next();
                if (parser_.Kind() != Token::Integer)
                    parser_.Error("Number expected");
                // The index is written before the item's list begins, where BinaryToText looks for
                // it.
                writer_.WriteInteger(parser_.Integer());
                parser_.Next();
                parser_.CheckChar(']');
                parser_.Next();
            }
            writer_.WriteListBegin();
            while (!parser_.IsSymbol("end"))
                ConvertProperty();
            writer_.WriteListEnd();
            parser_.Next();
        }
        writer_.WriteListEnd();
        // Consumes the closing '>'.
        parser_.Next();
    }

    TextParser parser_;
    TWriter writer_;
    int depth_ = 0;
};

}  // namespace

void ObjectBinaryToText(TStream& input, TStream& output)
{
    AnsiString text;
    // The whole text is built in memory and written with one call, so a malformed stream throws
    // before anything reaches output.
    BinaryToText(input, text).Run();
    output.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

void ObjectTextToBinary(TStream& input, TStream& output)
{
    // Reads from the current position to the end. A position past the end gives a negative size,
    // which is clamped to 0; the empty text then fails with "'object' expected".
    const std::int64_t size = input.Size() - input.Position();
    std::string text(static_cast<size_t>(std::max<std::int64_t>(size, 0)), '\0');
    if (size > 0)
        input.ReadBuffer(text.data(), size);
    // The converter is a temporary that ends with this statement, so the string it views is still
    // alive while it runs.
    TextToBinary(text, output).Run();
}
