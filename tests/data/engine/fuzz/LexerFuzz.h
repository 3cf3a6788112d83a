// The contract of the SQL lexers under fuzzing, shared by the base lexer's
// target and the MySQL lexer's.
//
// The first byte chooses the lexer's settings; the rest is the text. Every
// GetNext must answer a known code (the base codes, or a symbol or keyword
// code up to `lastCode`) and move forward (only the end may stand still),
// positions must stay inside the text, and an unknown character must raise
// the lexer's exception and leave the position where it was.
#pragma once

#include "data/engine/CRParser.h"

#include "platform/rtl/Exception.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace lexerfuzz {

inline void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

template <class Parser>
void Run(const uint8_t* data, size_t size, int32_t lastCode)
{
    if (size == 0)
        return;
    const uint8_t flags = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    Parser parser(text);
    parser.OmitBlank = flags & 1;
    parser.OmitComment = flags & 2;
    parser.Uppercase = flags & 4;
    parser.QuotedString = flags & 8;
    const auto length = static_cast<int32_t>(text.size());
    const auto known = [lastCode](int32_t code) {
        return code == lcEnd || code == lcSymbol || code == lcIdent || code == lcNumber || code == lcString ||
               code == lcBlank || code == lcComment || (code >= 1 && code <= lastCode);
    };
    for (size_t step = 0; step <= text.size() + 1; ++step) {
        const int32_t before = parser.CurrPos();
        AnsiString lexem;
        int32_t code;
        try {
            code = parser.GetNext(lexem);
        } catch (const EAssertionFailed&) {
            Check(false);
            return;
        } catch (const Exception&) {
            // An unknown character: the position stays at it.
            const auto c = static_cast<unsigned char>(parser.CurrChar());
            Check(c < 9 || c == 11 || c == 12 || (c > 13 && c < 32) || c == 127);
            return;
        }
        Check(known(code));
        Check(parser.PrevPos() == before);
        Check(parser.CurrPos() >= before && parser.CurrPos() <= length);
        Check(lexem.size() <= text.size());
        if (code == lcEnd) {
            Check(parser.CurrPos() == length);
            return;
        }
        Check(parser.CurrPos() > before);
    }
    Check(false);  // more lexemes than characters
}

}  // namespace lexerfuzz
