// Fuzz target: the scanners that read a statement the client sends, the
// LOCAL INFILE file names (which decide what file may leave the machine)
// and the client character set a SET statement names. Any text must scan
// without a crash or hang; every name comes out of the statement's bytes.
#include "data/mysql/MySqlSession.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view statement(reinterpret_cast<const char*>(data), size);
    std::size_t total = 0;
    for (const AnsiString& name : LocalInfileNames(statement))
        total += name.size();
    if (total > statement.size())
        __builtin_trap();
    if (CharsetSetBy(statement).size() > statement.size())
        __builtin_trap();
    return 0;
}
