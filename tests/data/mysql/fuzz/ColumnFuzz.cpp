// Fuzz target: the column description decoder, in each layout.
#include "data/mysql/MySqlPackets.h"
#include "tests/data/mysql/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool protocol41 = (data[0] & 1) != 0;
    const bool longFlag = (data[0] & 2) != 0;
    ExpectOnlyProtocolErrors([&] { (void)DecodeColumn({data + 1, size - 1}, protocol41, longFlag); });
    return 0;
}
