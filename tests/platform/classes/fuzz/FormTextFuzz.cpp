// Fuzz target: the text form parser, then the binary it produced read back
// as text. Malformed text must fail with an exception, never crash or hang.
#include "platform/classes/TextForm.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TStringStream in(text);
    TMemoryStream binary;
    try {
        ObjectTextToBinary(in, binary);
    } catch (const Exception&) {
        return 0;
    }
    // Whatever the parser accepted converts back to text.
    binary.SetPosition(0);
    TStringStream out;
    ObjectBinaryToText(binary, out);
    return 0;
}
