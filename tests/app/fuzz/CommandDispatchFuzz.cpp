// Fuzz target: the command server's reply as the program handles it. The
// body is cut into records and every record dispatched, through the refresh
// cycle and its notices (numeric or not, new or old command ids) to the
// handlers, which read every field. The first byte chooses whether the main
// window is still initialising.
#include "tests/app/fuzz/ServerFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    TFuzzHost host;
    host.initialising = (data[0] & 1) != 0;
    TserverDM& module = FuzzModule(host);
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    SplitCommandRecords(body, [&](std::string_view record) {
        AnsiString command;
        AnsiString value;
        if (ParseCommandRecord(AnsiString(record), command, value) == 0)
            DispatchExpectingOnlyConversionErrors(module, command, value);
    });
    module.Host = nullptr;
    return 0;
}
