// Fuzz target: the socket channel's byte loop. The input arrives byte by
// byte; a 0xFF byte stands for a poll that finds nothing waiting, and the
// end of the input for a channel that has gone quiet. The clock stands
// still, so the loop's pauses cost nothing. A whole record is dispatched.
#include "platform/rtl/Clock.h"
#include "tests/app/fuzz/ServerFuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ManualClock clock;
    ScopedClock useClock(clock);
    TFuzzHost host;
    TserverDM& module = FuzzModule(host);
    std::size_t at = 0;
    const auto receive = [&](char& byte) {
        if (at >= size)
            return false;
        const std::uint8_t next = data[at++];
        if (next == 0xFF)
            return false;
        byte = static_cast<char>(next);
        return true;
    };
    // Every record that comes, until the channel goes quiet.
    while (at < size) {
        AnsiString command;
        AnsiString value;
        if (TserverDM::ReadChannelRecord(receive, command, value))
            DispatchExpectingOnlyConversionErrors(module, command, value);
    }
    module.Host = nullptr;
    return 0;
}
