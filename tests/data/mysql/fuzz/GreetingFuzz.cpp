// Fuzz target: the server greeting decoder.
#include "data/mysql/MySqlPackets.h"
#include "tests/data/mysql/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ExpectOnlyProtocolErrors([&] { (void)DecodeGreeting({data, size}); });
    return 0;
}
