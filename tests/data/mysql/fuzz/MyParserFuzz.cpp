// Feeds arbitrary text to the MySQL lexer.
//
// The first byte chooses the lexer's settings; the rest is the text. Every
// GetNext must answer a known code (the base codes, or the MySQL symbols and
// keywords up to WHERE) and move forward (only the end may stand still),
// positions must stay inside the text, and an unknown character must raise
// the lexer's exception and leave the position where it was.
#include "data/mysql/MyParser.h"

#include "platform/rtl/Exception.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool KnownCode(int32_t code)
{
    return code == lcEnd || code == lcSymbol || code == lcIdent || code == lcNumber || code == lcString ||
           code == lcBlank || code == lcComment || (code >= 1 && code <= lxWHERE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    TMyParser parser(text);
    parser.OmitBlank = flags & 1;
    parser.OmitComment = flags & 2;
    parser.Uppercase = flags & 4;
    parser.QuotedString = flags & 8;
    const auto length = static_cast<int32_t>(text.size());
    for (size_t step = 0; step <= text.size() + 1; ++step) {
        const int32_t before = parser.CurrPos();
        AnsiString lexem;
        int32_t code;
        try {
            code = parser.GetNext(lexem);
        } catch (const EAssertionFailed&) {
            Check(false);
            return 0;
        } catch (const Exception&) {
            // An unknown character: the position stays at it.
            const auto c = static_cast<unsigned char>(parser.CurrChar());
            Check(c < 9 || c == 11 || c == 12 || (c > 13 && c < 32) || c == 127);
            return 0;
        }
        Check(KnownCode(code));
        Check(parser.PrevPos() == before);
        Check(parser.CurrPos() >= before && parser.CurrPos() <= length);
        Check(lexem.size() <= text.size());
        if (code == lcEnd) {
            Check(parser.CurrPos() == length);
            return 0;
        }
        Check(parser.CurrPos() > before);
    }
    Check(false);  // more lexemes than characters
    return 0;
}
