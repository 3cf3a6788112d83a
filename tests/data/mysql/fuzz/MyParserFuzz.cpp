// Feeds arbitrary text to the MySQL lexer (the contract: LexerFuzz.h), whose
// symbol and keyword codes run up to WHERE.
#include "data/mysql/MyParser.h"
#include "tests/data/engine/fuzz/LexerFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lexerfuzz::Run<TMyParser>(data, size, lxWHERE);
    return 0;
}
