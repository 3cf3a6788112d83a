// Fuzz target: the error packet decoder and the end-packet test.
#include "data/mysql/MySqlPackets.h"
#include "tests/data/mysql/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)IsEndPacket({data, size});
    (void)IsErrorPacket({data, size});
    ExpectOnlyProtocolErrors([&] { (void)DecodeErrorPacket({data, size}); });
    return 0;
}
