// Fuzz target: the server-version decoder, which reads the version text of
// any greeting. A text it cannot read raises EConvertError, nothing else.
#include "data/mysql/MyCall.h"

#include "platform/rtl/Exception.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int major = 0, minor = 0, release = 0;
    try {
        DecodeVersion(text, major, minor, release);
    } catch (const EConvertError&) {
        // Refused input is an expected answer here; only a crash is a finding.
    } catch (const std::exception& e) {
        std::fprintf(stderr, "unexpected exception: %s\n", e.what());
        std::abort();
    }
    return 0;
}
