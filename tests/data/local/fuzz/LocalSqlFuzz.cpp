// The local dialect rewriter takes statements built from received text: it
// must never crash or hang, whatever the quotes and comments.
#include "data/local/LocalSql.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const AnsiString out = TranslateLocalSql(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)out;
    return 0;
}
