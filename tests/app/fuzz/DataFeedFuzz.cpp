// Data-feed files as an expert advisor (or a damaged disk) may leave them:
// any bytes read as record 1, 3 or the last one answer 0 or -1 and never
// crash. A bar id the local-time conversion refuses raises EConvertError,
// which the caller's timer logs.
#include "app/DataFeed.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "tests/app/MessageRecorder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const TMessageRecorder quiet(nullptr);
    static const TTempFile file("mg_feed");
    std::FILE* out = std::fopen(file.Name().c_str(), "wb");
    if (out == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, out) != size)
        std::abort();
    std::fclose(out);
    for (const int number : {-1, 1, 3}) {
        DataFeedRecord record;
        try {
            const int result = ReadDataFeedFile(file.Name(), number, record);
            if (result != 0 && result != -1)
                std::abort();
        } catch (const EConvertError&) {
            // A refused bar id is an expected answer.
        }
    }
    return 0;
}
