// Fuzz target: any text converted as a component's text form to XML. A line
// the converter does not know ends in its assertion with the stream left as
// it was; nothing may crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "chart/engine/TeeProcs.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 8192) {
        return 0;
    }
    TMemoryStream stream;
    stream.WriteBuffer(data, static_cast<std::int64_t>(size));
    try {
        ConvertTextToXML(stream, (size & 1) != 0);
    } catch (const EAssertionFailed&) {
        // A line that is no part of the text form: refused, stream untouched.
        if (stream.Size() != static_cast<std::int64_t>(size)) {
            __builtin_trap();
        }
    }
    return 0;
}
