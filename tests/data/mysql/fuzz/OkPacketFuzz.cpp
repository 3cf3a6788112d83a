// Fuzz target: the OK packet decoder, in each layout.
#include "data/mysql/MySqlPackets.h"
#include "tests/data/mysql/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool protocol41 = (data[0] & 1) != 0;
    const bool withStatus = (data[0] & 2) != 0;
    ExpectOnlyProtocolErrors([&] { (void)DecodeOkPacket({data + 1, size - 1}, protocol41, withStatus); });
    return 0;
}
