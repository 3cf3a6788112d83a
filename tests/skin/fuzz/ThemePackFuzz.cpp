// Theme packs from untrusted bytes: the reader either loads them or refuses
// them with an exception; it never reads outside the bytes or loops.
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "skin/SUIThemeFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        TsuiThemeFileReader reader;
        reader.Load(data, size);
        for (int i = 0; i < reader.Files().Count(); ++i)
            (void)reader.GetFile(reader.Files()[i]);
        (void)reader.GetInteger("ButtonTransparentBool");
        (void)reader.GetBool("ButtonTransparentBool");
        (void)reader.GetStr("Name");
    } catch (const Exception&) {
        // Refused input is an expected answer here; only a crash is a finding.
    }
    return 0;
}
