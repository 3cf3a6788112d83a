// Fuzz target: the text form parser, then the binary it produced read back
// as text. Malformed text must fail with an exception, never crash or hang.
#include "platform/classes/TextForm.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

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
    // Whatever the parser accepted converts back to text, and that text
    // to the same binary.
    binary.SetPosition(0);
    TStringStream out;
    ObjectBinaryToText(binary, out);
    out.SetPosition(0);
    TMemoryStream again;
    ObjectTextToBinary(out, again);
    if (again.Size() != binary.Size() ||
        std::memcmp(again.Memory(), binary.Memory(), static_cast<std::size_t>(binary.Size())) != 0)
        __builtin_trap();
    return 0;
}
