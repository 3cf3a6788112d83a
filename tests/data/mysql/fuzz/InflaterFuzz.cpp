// Fuzz target: the inflater of compressed packets against zlib's one-call
// inflate, over any bytes and announced length: both accept or refuse, and
// what they inflate is the same.
#include "data/mysql/MySqlInflater.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes announce the inflated length.
    const std::size_t length = 1 + (static_cast<std::size_t>(data[0]) << 8 | data[1]);
    const std::uint8_t* source = data + 2;
    const std::size_t sourceLength = size - 2;
    std::vector<std::uint8_t> expected(length);
    auto inflated = static_cast<uLongf>(length);
    const bool ok = uncompress(expected.data(), &inflated, source, static_cast<uLong>(sourceLength)) == Z_OK &&
                    inflated == static_cast<uLongf>(length);
    static TMySqlInflater inflater;  // reused, as a connection does
    std::vector<std::uint8_t> dest(length);
    if (inflater.Inflate(source, sourceLength, dest.data(), length) != ok)
        std::abort();
    if (ok && std::memcmp(dest.data(), expected.data(), length) != 0)
        std::abort();
    return 0;
}
