// Fuzz target: the binary form reader, into the test component classes and
// through the binary-to-text converter. Malformed input must fail with an
// exception, never crash or hang.
#include "tests/platform/classes/TestComponents.h"

#include "platform/classes/TextForm.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = (RegisterTestClasses(), true);
    (void)registered;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        TTestForm form(nullptr);
        TStringStream stream(bytes);
        ReadComponentFromStream(stream, &form);
    } catch (const Exception&) {
        // Refused input is an expected answer here; only a crash is a finding.
    }
    try {
        TStringStream in(bytes);
        TStringStream out;
        ObjectBinaryToText(in, out);
    } catch (const Exception&) {
        // Refused input is an expected answer here; only a crash is a finding.
    }
    return 0;
}
