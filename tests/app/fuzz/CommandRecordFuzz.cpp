// Reply bodies from the network: cutting, parsing and reading every field
// must never crash, hang or read outside the text.
#include "app/CommandRecord.h"
#include "app/ParameterList.h"
#include "tests/app/MessageRecorder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const TMessageRecorder quiet(nullptr);
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    SplitCommandRecords(body, [](std::string_view record) {
        AnsiString command;
        AnsiString value;
        if (ParseCommandRecord(record, command, value) != 0)
            return;
        AnsiString field;
        GetParameter(value, "result", field);
        AnsiString name;
        for (int index = 0; index < 4; ++index)
            GetParameterAt(value, index, name, field);
        AnsiString copy = value;
        AddParameter(copy, command, field);
    });
    // The whole input as a list, too.
    AnsiString value;
    GetParameter(body, "command_id", value);
    return 0;
}
