// BMP reader: any input either gives a bitmap that writes and reads back to
// the same file, or a clean error. Never a crash or a read outside the data.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/gdi/BmpFile.h"
#include "platform/gdi/Gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    HBITMAP bitmap = ReadBmp(std::span<const std::uint8_t>(data, size), error);
    if (bitmap == nullptr) {
        if (error.empty())
            std::abort();
        return 0;
    }
    const std::vector<std::uint8_t> written = WriteBmp(bitmap);
    HBITMAP again = ReadBmp(written, error);
    if (again == nullptr || WriteBmp(again) != written)
        std::abort();
    DeleteObject(again);
    DeleteObject(bitmap);
    return 0;
}
