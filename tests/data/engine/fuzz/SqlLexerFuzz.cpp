// Feeds arbitrary text to the SQL lexer (the contract: LexerFuzz.h).
#include "tests/data/engine/fuzz/LexerFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lexerfuzz::Run<TParser>(data, size, 31);
    return 0;
}
