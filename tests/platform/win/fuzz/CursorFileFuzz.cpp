// Cursor and icon files come from resources and files: decoding any bytes
// must never crash or read outside them.
#include <cstddef>
#include <cstdint>

#include "platform/win/CursorImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TCursorImage image;
    (void)DecodeCursorFile(data, size, image);
    return 0;
}
